// The definition keywords read through the keyword reader into a scratch
// character type: the table and its order, the value forms of many keywords,
// the edge cases of clamps, lists and options, the headlight block, texts and
// skin groups.
#include "game/characters/CharDefKeywords.h"

#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qogametext.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundSample.h"
#include "game/builder/BuilderAbilities.h"
#include "game/characters/Boomerang.h"
#include "game/characters/CharConfig.h"
#include "game/characters/CharDefLookups.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharVariantNames.h"
#include "game/characters/MindControl.h"
#include "game/characters/Phobia.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/warekit_support.h"
#include "game/levels/CharLists.h"
#include "game/levels/ExtraModels.h"
#include "game/progress/GameplayLookups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// The expected table, spelled out by hand. The position of a name here is the index it must have
// in CharDef_Keywords, so a keyword added to or moved in that table has to be added or moved here
// at the same index. The length is compared at compile time and the spelling, upper and lower case
// included, at run time.
const char* const kKeywordOrder[] = {
    "use_model",
    "name_id",
    "name",
    "name_char",
    "mass",
    "radius",
    "miny",
    "maxy",
    "scale",
    "load_face_anims",
    "painting_only",
    "painting_never",
    "super_face",
    "super_hat_obj",
    "super_hair_obj",
    "super_head_obj",
    "super_hat_tex",
    "super_hair_tex",
    "super_head_tex",
    "super_head_front_tex",
    "super_head_back_tex",
    "super_cape_tex",
    "super_arms_tex",
    "super_hands_tex",
    "super_body_tex",
    "super_back_tex",
    "super_pants_tex",
    "super_legs_tex",
    "super_beard_tex",
    "super_glasses_left_tex",
    "super_glasses_right_tex",
    "super_skirt_tex",
    "hair_layer",
    "cape_layer",
    "hat_layer",
    "hair_layer_index",
    "cape_layer_index",
    "hat_layer_index",
    "fixed_layers",
    "crowd_character",
    "skin_group",
    "layers_default",
    "layers",
    "layers_special",
    "layers_high",
    "layers_medium",
    "layers_low",
    "layers_dead",
    "layers_refractionfix",
    "ride_layersoff",
    "super_hair_layer",
    "super_head_layer",
    "super_hat_layer",
    "super_hair_layer_index",
    "super_head_layer_index",
    "super_hat_layer_index",
    "bsa_default",
    "bsa_always",
    "anim_start",
    "anim_include",
    "collision_locator",
    "weapon_locator",
    "weapon_locator_1",
    "weapon_locator_2",
    "weapon_locator_3",
    "weapon_locator_4",
    "weapon_shoot_locator",
    "weapon_shoot_locator_1",
    "weapon_shoot_locator_2",
    "weapon_shoot_locator_3",
    "weapon_shoot_locator_4",
    "shield_locator",
    "throw_locator",
    "place_locator",
    "grapple_gun_locator",
    "grapple_locator",
    "grapple_locators",
    "extra_character_locator",
    "charplatform_locator",
    "cable_locator",
    "mixer_count_locator",
    "mixer_use_locator",
    "pivot_locator",
    "pivot_locator_1",
    "pivot_locator_2",
    "ride_locator",
    "poo_locator",
    "boost_locator",
    "tgtsight_locator",
    "head_locator",
    "rocket_locator",
    "thingy_locator",
    "helmet_locator",
    "hat_locator",
    "shadow_locators",
    "thrust_locators",
    "hand_locators",
    "streak_locators",
    "streak_1_locators",
    "streak_2_locators",
    "streak_3_locators",
    "streak_4_locators",
    "headlight_start",
    "backpack_locators",
    "splat_locators",
    "debris_locators",
    "define_locator",
    "head_joint",
    "cloak_joint",
    "cloak_joint2",
    "sfx_die",
    "sfx_hurt",
    "sfx_doomed",
    "sfx_grunt",
    "sfx_engine",
    "sfx_engine_start",
    "sfx_engine_idle",
    "sfx_shoot",
    "sfx_footstep",
    "sfx_footsteps",
    "sfx_chatter",
    "chatter_delay",
    "sfx_sword",
    "sfx_sabre",
    "sfx_punch",
    "sfx_punch_hit",
    "sfx_beepbeep",
    "sfx_phobia",
    "sfx_misc",
    "clear_sfx_misc",
    "sfx_land_normal",
    "sfx_land_lunge",
    "sfx_land_slam",
    "sfx_land_combatroll",
    "sfx_siren",
    "customisable",
    "customiser_identity",
    "alter_ego",
    "hero",
    "villain",
    "no_collision",
    "no_weapon_check",
    "smash_vehicle_proximities",
    "use_awkward_shapes",
    "throw_kill_parts_up",
    "cloak_up_angle",
    "cloak_down_angle",
    "viewrange",
    "heardistance",
    "max_viewheight",
    "min_viewheight",
    "mediumres_swapdist",
    "lowres_swapdist",
    "mediumres_swapdist_pc",
    "lowres_swapdist_pc",
    "turn_rate",
    "turn_rate_1",
    "turn_rate_2",
    "banking",
    "banking2",
    "thrust_draw_scale",
    "thrust_scale",
    "can_be_towed",
    "use_special",
    "get_torpedos",
    "dragbomb",
    "dont_tb_update",
    "explode_on_impact",
    "immune_to_explosions",
    "always_check_anims",
    "torpedo_target",
    "zap_first",
    "zap_only",
    "vehicle_explosion",
    "choke",
    "lightning",
    "levitation",
    "resist_zap",
    "ghost",
    "has_no_turn",
    "speed_up_time",
    "speedup_time",
    "slow_down_time",
    "slowdown_time",
    "jump_move_speed_scale",
    "loop_height",
    "no_tiptoe",
    "already_got_hat",
    "not_got_hat",
    "punch_weapon_out",
    "can_take_over",
    "variant_limits_take_over",
    "turning_circle",
    "slide_orientation",
    "can_use_cable",
    "extra_toggle",
    "can_flatten",
    "can_destroy_shiny",
    "flatten_die",
    "can_blend_to_shoot",
    "can_blend_to_punch",
    "supercounter_character",
    "critter",
    "tightrope_walk",
    "car_wheels",
    "cannot_take_over",
    "cannot_release_take_over",
    "auto_release_coupled_take_over",
    "is_a_girl",
    "is_a_boy",
    "icon",
    "weapon",
    "default_item",
    "clear_default_items",
    "shield_hit_points",
    "stop_speed",
    "idle_speed",
    "tiptoe_speed",
    "walk_speed",
    "run_speed",
    "hover_down_speed",
    "backwards_factor",
    "air_gravity",
    "jump_speed",
    "jump_2_speed",
    "acceleration",
    "streak",
    "streak_col",
    "hit_points",
    "furniture",
    "baddie",
    "sorn",
    "magic",
    "robot",
    "robot_heavy",
    "robot_fast",
    "cannon",
    "bounty_hunter",
    "blaster",
    "teleport",
    "zipup",
    "untargetable",
    "always_targetable",
    "orientate",
    "neutral",
    "complex_shadow",
    "complex_shadows",
    "shadow_orientation",
    "can_open_doors",
    "non_stick",
    "can_shoot_offscreen",
    "can_fire",
    "dont_rotate_coupled",
    "use_pilot_skill",
    "pilot_skill_speed",
    "pilot_skill_turn",
    "pilot_skill_lift",
    "pilot_skill_control",
    "pilot_skill_shoot",
    "bolt_type",
    "hold_bolt_type",
    "torpedo_type",
    "not_using_item_sys",
    "can_poo",
    "can_super_carry",
    "can_zap",
    "can_electrocute",
    "put_weapon_away_on_shoot",
    "always_stop_to_shoot",
    "second_shot_only",
    "no_start_punch_sfx",
    "single_jump_slam",
    "dont_draw_rider",
    "shoot_backwards",
    "fire_backwards",
    "curio",
    "curio_with_scene",
    "curio_noscenewhenplayable",
    "lift_hover",
    "side_view",
    "sync_rider_anims",
    "freeze_flash",
    "shoot_turning_circle",
    "always_regenerate_hearts",
    "always_fast_build",
    "can_always_dig",
    "can_always_fix",
    "climb_anything",
    "magnet_climb_anything",
    "can_always_magnet_climb",
    "torpedo_respawn",
    "glide_anytime",
    "can_communicate",
    "immune_to_magnets",
    "immune_to_magicpush",
    "immune_to_forcepush",
    "cannot_kill",
    "wait_for_weapon_in_out",
    "double_jump_hover",
    "no_category",
    "no_force",
    "no_magic",
    "white_flash",
    "buck_rider",
    "die_usecurrentlayers",
    "no_weapon_draw",
    "no_jump_fire",
    "hover_over_mud",
    "toggle_if_not_in_collection",
    "toggle_if_in_curio_bonus",
    "deflect_bolts_in_curio_bonus",
    "has_grapple",
    "hover_wings",
    "has_whip",
    "can_scream",
    "respawn",
    "vehicle",
    "water_vehicle",
    "floating_vehicle",
    "flying_vehicle",
    "helicopter",
    "super_turn",
    "fight_sequential",
    "sequential_fight",
    "only_active_when_taken_over",
    "dont_give_over_script_control",
    "only_animate_when_taken_over",
    "beast",
    "prefers_brawling",
    "dontpush",
    "dont_push",
    "dont_move_out_of_way",
    "dontmove",
    "dontfixtofloor",
    "no_slide",
    "builder_tester",
    "jetpack",
    "oldheadmovement",
    "marked",
    "cannotbigjump",
    "no_offpath_teleport",
    "no_kill_parts",
    "high_jump",
    "super_strength",
    "bypass_security",
    "techno",
    "hazard_protection",
    "wall_jump",
    "boomerang",
    "boomerang_target",
    "tightrope_tilt",
    "combat_roll",
    "has_scene_element",
    "dont_turn",
    "wheelie",
    "no_jump",
    "no_shoot",
    "no_punch",
    "blobshadow_size",
    "blobshadow_alpha",
    "weight",
    "stun_die_chance",
    "hover_height",
    "hover_time",
    "hover_always",
    "maxheadturn",
    "maxheadtilt",
    "headrotrate",
    "coinvalue",
    "coin_value",
    "timebaseupdate1",
    "timebaseupdate2",
    "timebaseupdate3",
    "timebaseupdate4",
    "rider_action",
    "ride_action",
    "dance_action",
    "idle_action",
    "tiptoe_action",
    "walk_action",
    "run_action",
    "turn_action",
    "special_action1",
    "special_action2",
    "pilot_skill_idle_action",
    "pilot_skill_walk_action",
    "pilot_skill_run_action",
    "pilot_skill_turn_action",
    "pilot_skill_up_action",
    "pilot_skill_down_action",
    "up_action",
    "down_action",
    "phobia",
    "phobia_area",
    "member_of",
    "awkward_shape",
    "wheel_base",
    "wheelbase",
    "deflect_bolts",
    "can_deflect_bolts",
    "hose_locators",
    "needs_paddling",
    "mind_control",
    "grabber_control",
    "float_high",
    "use_turnmul",
    "dont_trigger_vehicle_proximity",
    "wall_shuffle_face_wall",
    "DieAir_PunchChance",
    "turbo",
    "boostlength",
    "boostwait",
    "detonator_type",
    "move_on_rails",
    "swimmer",
    "diver",
    "deactivate_backtonormal",
    "ai_terrain_awkwardshape",
    "can_scare",
    "cannot_be_frozen",
    "sfx_glide_is_brolly",
    "backpack_layer",
    "torpedo_capacity",
    "mixing_ability",
    "disable_transformations",
    "bus_stop_character",
    "spelllist",
    "spell_list",
    "standard_brawler",
    "advanced_brawler",
    "super_brawler",
    "sniper_brawler",
    "drop_item_when_hit",
    "drop_item_when_stunned",
    "drop_all_items_when_killed",
    "cant_block_if_lost_item",
    "allow_coupled_ai_control",
    "coupled_ai_control_cone",
    "wandspark",
    "clear_builder_abilities",
    "builder_ability",
    "fear",
    "teacher",
    "student",
    "special_flag",
    "has_cloak",
    "force_type",
    "joined_always_allow_whip_target",
    "PholmVehicleSetup",
};

// Three listed types: 0 "Hero" (the one read), 1 "whip", 2 "Super_Small".
class CharDefKeywordsTest : public ::testing::Test {
protected:
    // Builds a small world of names that the lookup keywords can find. The name arrays are static
    // because the globals keep pointers to them after this method returns. The positions matter,
    // since the tests expect them as results: "laser" is bolt type 1, "gem" item type 1, "red"
    // whip texture 1, "gold" variant 1.
    void SetUp() override {
        for (CharTypeInfo& t : types)
            t = CharTypeInfo{};
        // The two -1 values mean no model type and no icon. A plain zero would not do, because 0
        // is a real index here, and the tests check that -1 survives a refused or skipped keyword.
        for (int32_t i = 0; i < 3; ++i) {
            types[i].fileName = kTypeNames[i];
            types[i].useModelType = -1;
            types[i].iconIndex = -1;
        }
        // The type list has to be in place before any text is read, as "alter_ego", "fear",
        // "use_model" and "super_face" turn a type's name into its index in this list.
        CharList_Set(types, 3);
        Fresh();
        static const char* const kBolts[] = {"dart", "laser"};
        BoltType_Names = kBolts;
        BoltType_NameCount = 2;
        // The two names differ in case alone. That shows the detonator lookup to be exact: "Big"
        // must give 1 and "BIG" nothing, where a lookup ignoring case would stop at entry 0 for
        // both.
        static const char* const kDetonators[] = {"big", "Big"};
        DetonatorType_Names = kDetonators;
        DetonatorType_NameCount = 2;
        // The index in this list is the slot that "define_locator" fills: "define_locator HAND_R
        // 22" must put 22 in locatorTable[1].
        static const char* const kLocators[] = {"root", "hand_r"};
        LocatorName_Names = kLocators;
        LocatorName_NameCount = 2;
        static const char* const kItems[] = {"key", "gem"};
        WareKitResetForTests();
        GizItemTypes_AttachNamesForTests(kItems, 2);
        // Here the index becomes a bit: "build" is bit 0 and "dig" bit 1, so reading both gives a
        // mask of 3.
        static const char* const kAbilities[] = {"build", "dig"};
        BuilderAbility_Names = kAbilities;
        BuilderAbility_NameCount = 2;
        static const char* const kWhips[] = {"plain", "red"};
        WhipTexture_Names = kWhips;
        WhipTexture_NameCount = 2;
        static BoomerangType kBoomerangs[3] = {};  // ended by the null name
        kBoomerangs[0].name = "Wood";
        kBoomerangs[1].name = "Steel";
        Boomerang_Types = kBoomerangs;
        static const char* const kVariants[] = {"Plain", "Gold"};
        CharVariant_Names = kVariants;
        CharVariant_NameCount = 2;
        // Every animation id starts without a name and only id 12 gets one, so an action keyword
        // that yields 12 can only have matched "walk_fast". The array is a fixture member, so it
        // lives as long as the test does.
        animNames.assign(kCharAnimIdCount, nullptr);
        animNames[12] = "walk_fast";
        CharAnimNames_Set(animNames.data(), nullptr);
        InstallSamples();
        // The game's phobia list: "ants" names layer row 12, whose key is 0x8.
        Phobia_SetList(Phobia_VariantList(2));
    }
    // Undoes the program-wide state that SetUp and the tests leave behind. Several tests count
    // from an empty list, for instance the first skin group must get number 0 and the first extra
    // model index 0, so a new global list touched by a keyword needs its reset here too.
    void TearDown() override {
        if (sounds) {
            // The sample and bucket arrays belong to the fixture, so the interface lets go of them
            // before its destructor runs. The destructor is called by hand because the object was
            // built with placement new; a delete would try to free fixture memory.
            sounds->samples = nullptr;
            sounds->buckets = nullptr;
            sounds->sampleCount = 0;
            sounds->~SoundInterface();
            SoundInterfaceResetForTests();
        }
        CharDefKeywordsResetForTests();
        CharListsResetForTests();
        GameplayLookupsResetForTests();
        WareKitResetForTests();
        BuilderAbilitiesResetForTests();
        CharDefLookupsResetForTests();
        PhobiaResetForTests();
        BoomerangResetForTests();
        CharVariantNamesResetForTests();
        ExtraModelsResetForTests();
        CharModelsResetForTests();
        QoFParResetForTests();
        QoTextResetForTests();
        ZuboapiTextResetForTests();
    }
    // Samples 0 "boom" and 1 "hiss".
    void InstallSamples() {
        // The framework pool is not needed: the interface lives in the fixture.
        sounds = ::new (soundStorage) SoundInterface;
        samples[0].name = "boom";
        samples[1].name = "hiss";
        // -1 is the end of a chain, so a bucket that no sample hashes to reads as empty. Zero
        // would wrongly lead to sample 0.
        for (int16_t& b : buckets)
            b = -1;
        // Samples are pushed on the front of their chain, so running from the last to the first
        // leaves each chain in index order. If both names shared a bucket, it would read 0, 1, -1.
        for (int16_t i = 1; i >= 0; --i) {
            // The low 8 bits of the hash pick one of the 256 buckets. The hash is taken over the
            // name in upper case, which puts "HISS" and "hiss" in the same bucket.
            int16_t& head = buckets[SoundHashStringUpper(samples[i].name) & 0xFF];
            // The old head becomes this sample's successor before the head is replaced. In the
            // other order the sample would point to itself and a walk along the chain would not
            // end.
            samples[i].next = head;
            head = i;
        }
        sounds->samples = samples;
        sounds->buckets = buckets;
        sounds->sampleCount = 2;
    }
    // A zeroed type 0 as the reader starts it (skin group none).
    void Fresh() {
        // All three records are zeroed, but the 255 markers set below go only to record 0. A test
        // that reads into record 1 or 2 and cares about such a marker sets it itself, as the skin
        // group test does.
        std::memset(data, 0, sizeof data);
        for (int32_t i = 0; i < 3; ++i)
            types[i].gameData = &data[i];
        data[0].group = 255;
        // A locator of 255 marks an awkward shape slot as free. Zero is a usable locator, so a
        // record left all zero would look as if its four slots were taken.
        for (uint8_t& l : data[0].awkwardLocators)
            l = 255;
        // The same marker for spells: "spelllist" fills the first entry whose slot is still 255.
        for (CharSpellSlot& s : data[0].spells)
            s.slot = 255;
        // These two flag words are in the type entry and not in the record, so the memset does not
        // reach them. Other fields of the entry, such as useModelType and iconIndex, keep their
        // value through this call.
        types[0].kindFlags = 0;
        types[0].flags = 0;
    }
    // Reads the text through the definition table into type index, as the
    // definition reader does.
    void Read(const std::string& text, int32_t index = 0) {
        // Starts the context that the keyword handlers write through and must come before the
        // first line. It also begins a new "seen" mask and empties the default items, while other
        // fields of the record stay, so two calls in a row add up unless Fresh is called between
        // them.
        CharConfig_BeginText(&types[index], &data[index], index, nullptr, nullptr);
        QoFPar* r = QoFParOpenText("character", text.data(), int32_t(text.size()));
        // A failed ASSERT leaves only this method and not the test that called it. The caller then
        // goes on with the record unchanged and reports further failures.
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(QoFParPushCommands(r, CharDef_Keywords), 0);
        // Only the first word of a line is looked up here; the handler takes the rest of the line
        // itself. That is why "bsa_default word name_id 9" does not change the text id. A line
        // without a word is passed over.
        while (QoFParGetLine(r))
            if (QoFParGetWord(r))
                QoFParInterpretWord(r);
        EXPECT_EQ(r->top, 0);  // every block popped its table
        QoFParClose(r);
    }

    // The order gives the indices used as results throughout: 0, 1 and 2. "whip" is also the type
    // that a bare "has_whip" ends up with, and "Super_Small" is the one for which "use_model" sets
    // an extra flag.
    static constexpr const char* kTypeNames[3] = {"Hero", "whip", "Super_Small"};
    CharTypeInfo types[3];
    // The records are kept apart from the entries and linked through gameData, so a test can look
    // at both sides of one keyword.
    CharTypeData data[3];
    std::vector<const char*> animNames;
    // Raw, suitably aligned bytes for the interface. It is constructed in place by InstallSamples
    // and destroyed in TearDown, so the storage itself runs no constructor or destructor.
    alignas(SoundInterface) unsigned char soundStorage[sizeof(SoundInterface)];
    // Null until the interface has been built, which lets TearDown skip the destructor when SetUp
    // did not get that far.
    SoundInterface* sounds = nullptr;
    SoundSample samples[2];
    // The size has to match the 0xFF mask used when the chains are built.
    int16_t buckets[256];
};

// Guards the table as a whole: its length, the order and spelling of its names, a handler for each
// name, the closing entry and the absence of duplicates.
TEST_F(CharDefKeywordsTest, TableHoldsEveryKeywordInOrder) {
    // A keyword added on one side alone stops the build here, before the loop below could read
    // past the end of the shorter list.
    static_assert(sizeof kKeywordOrder / sizeof kKeywordOrder[0] == kCharDefKeywordCount);
    for (int32_t i = 0; i < kCharDefKeywordCount; ++i) {
        ASSERT_NE(CharDef_Keywords[i].keyword, nullptr) << i;
        EXPECT_STREQ(CharDef_Keywords[i].keyword, kKeywordOrder[i]) << i;
        EXPECT_NE(CharDef_Keywords[i].handler, nullptr) << kKeywordOrder[i];
    }
    // The count leaves out the entry with a null keyword that closes the table, so that entry is
    // at index kCharDefKeywordCount.
    EXPECT_EQ(CharDef_Keywords[kCharDefKeywordCount].keyword, nullptr);
    // No keyword is listed twice (the first would hide the second).
    for (int32_t i = 0; i < kCharDefKeywordCount; ++i)
        for (int32_t j = i + 1; j < kCharDefKeywordCount; ++j)
            EXPECT_NE(QoStrICmp(kKeywordOrder[i], kKeywordOrder[j]), 0) << kKeywordOrder[i];
}

// One definition text and what it leaves in a field of the type.
struct FieldCase {
    // May hold several lines. A second line shows what a keyword does to a value that is already
    // set, as in "hero\nhero OFF".
    const char* text;
    // Gets both the record and the type entry, since keywords write to either. A double holds each
    // result exactly enough for one table to serve flags, integers and floats: a full 32-bit mask
    // fits, and so does the 49th bit of the shadow locators.
    double (*field)(const CharTypeData& d, const CharTypeInfo& t);
    // For a keyword that must change nothing, this is the value Fresh leaves or the one an earlier
    // line of the same text has set.
    double expected;
};

// Wraps an expression over d and t in a lambda without captures, which converts to the plain
// function pointer in FieldCase. The void casts keep the compiler quiet when an expression uses
// just one of the two. Commas inside a call's parentheses, as in the strcmp case, do not split the
// macro argument.
#define F(expr)                                                  \
    [](const CharTypeData& d, const CharTypeInfo& t) -> double { \
        (void)d;                                                 \
        (void)t;                                                 \
        return double(expr);                                     \
    }

const FieldCase kFieldCases[] = {
    // Flags: set, "off" clears (any case), any other word sets.
    {"hero", F(d.flagWords[1] >> 20 & 1), 1},
    // "mind_control" is what lets a type seize; "hazard_protection", the same
    // bit in the ability word, is not.
    {"mind_control", F(CharTypeData_CanMindControl(&d) != 0), 1},
    {"hazard_protection", F(CharTypeData_CanMindControl(&d) != 0), 0},
    {"hero\nhero OFF", F(d.flagWords[1] >> 20 & 1), 0},
    {"hero yes", F(d.flagWords[1] >> 20 & 1), 1},
    {"baddie", F(t.kindFlags), 0x4},
    {"blaster", F(t.kindFlags), 0x10000080},
    {"robot", F(t.kindFlags), 0x10},
    {"robot_heavy", F(t.kindFlags), 0x30},
    {"robot_fast\nrobot_fast off", F(t.kindFlags), 0},
    {"robot_fast", F(t.kindFlags), 0x50},
    {"load_face_anims", F(t.flags), kCharTypeLoadFaceAnims},
    {"is_a_girl", F(d.abilities), 1u << 17},
    {"is_a_girl\nis_a_boy", F(d.abilities), 0},
    {"already_got_hat\nnot_got_hat", F(d.abilities), 0},
    {"water_vehicle", F(d.flagWords[2] >> 13 & 1), 1},
    {"flying_vehicle", F(t.kindFlags | (d.flagWords[2] >> 14 & 1)), 0x2001},
    {"flying_vehicle\nflying_vehicle off", F(d.flagWords[2]), 0},
    {"curio_with_scene", F(d.flagWords[0] >> 11 & 1), 1},
    {"curio_with_scene off", F(d.flagWords[0] >> 11 & 1), 0},
    {"super_brawler", F(d.flagWords[4]), 3 << 2},
    {"sniper_brawler\nadvanced_brawler", F(d.flagWords[4]), 2 << 2},
    {"sniper_brawler\nsniper_brawler off", F(d.flagWords[4]), 0},
    {"hover_always off", F(d.flagWords[4]), 0x2},
    {"can_destroy_shiny off", F(d.flagWords[4]), 0x2000},
    {"marked", F(d.flagWords[1]), 0x400},
    {"special_flag", F(d.flagWords[4]), 0x200},
    {"not_using_item_sys off", F(d.flagWords[1]), 0x80000000u},
    {"can_super_carry", F(d.flagWords[1]), 0x1000},
    {"has_cloak", F(d.flagWords[3]), kCharTypeHasCloak},
    {"immune_to_forcepush", F(d.flagWords[0]), 1u << 21},
    {"shadow_orientation", F(d.abilities), 1u << 21},
    // Numbers of the type entry.
    {"mass 2.5", F(t.defaults[0]), 2.5},
    {"scale 3", F(t.defaults[4]), 3},
    {"name_id 70000", F(t.nameTextId), 4464},
    {"painting_only", F(t.paintingRule), 1},
    {"painting_never", F(t.paintingRule), 2},
    // Floats: a missing number reads as 0; some without sign, some degrees.
    {"walk_speed 3.5", F(d.walkSpeed), 3.5},
    {"walk_speed 3.5\nwalk_speed", F(d.walkSpeed), 0},
    {"air_gravity -20", F(d.gravity), -20},
    {"thrust_scale 1.5", F(d.thrustDrawScale), 1.5},
    {"lowres_swapdist_pc 40", F(d.lowSwapDistance), 40},
    {"speedup_time 0.25", F(d.speedUpTime), 0.25},
    {"hover_time -2", F(d.hoverTime), 2},
    {"weight -7.5", F(d.weight), 7.5},
    {"maxheadturn 90", F(d.headTurnLimit), 90.0f * 3.1415927f / 180.0f},
    {"cloak_down_angle -45", F(d.cloakDownAngle), -45.0f * 3.1415927f / 180.0f},
    {"hover_height -1", F(d.hoverHeight), -1},
    // Integers: bytes keep the low 8 bits.
    {"hit_points 300", F(d.hitPoints), 44},
    {"blobshadow_alpha $1FF", F(d.blobShadowAlpha), 255},
    {"chatter_delay 0x10", F(d.chatterDelay), 16},
    {"pilot_skill_turn 3.9", F(d.pilotSkill[1]), 3},
    {"pilot_skill_lift 257", F(d.pilotSkill[2]), 1},
    {"coupled_ai_control_cone 90", F(d.coupledAiControlCone), 16383},
    {"coupled_ai_control_cone -90", F(d.coupledAiControlCone), 0x10000 - 16383},
    // Layers.
    {"cape_layer 4", F(d.capeLayer), 4},
    {"layers_low 2 2 31 32", F(d.layerMasks[kCharLayersLow]), 0x80000004u},
    {"layers_high 5", F(d.layerMasks[kCharLayersLow] | d.layerMasks[kCharLayersMedium]), 0x20},
    {"layers_high 5\nlayers_medium 1", F(d.layerMasks[kCharLayersLow]), 0x2},
    {"layers_high 5\nlayers_medium 1", F(d.layerMasks[kCharLayersHigh]), 0x20},
    {"layers 1\nlayers 40", F(d.layerMasks[kCharLayersDead]), 0x2},
    {"ride_layersoff 3", F(d.layerMasks[kCharLayersRideHidden]), 0x8},
    {"backpack_layer 1 2 40 3",
     F(d.backpackLayers[0] | d.backpackLayers[1] << 8 | d.backpackLayers[2] << 16 |
       uint32_t(d.backpackLayers[3]) << 24),
     0xFFFF0201u},
    // Locators: singles -1 to 49, others (and no word) leave the field.
    {"collision_locator 12", F(d.singleLocators[kCharLocCollision]), 12},
    {"collision_locator 5\ncollision_locator 50", F(d.singleLocators[kCharLocCollision]), 5},
    {"collision_locator 5\ncollision_locator", F(d.singleLocators[kCharLocCollision]), 5},
    {"head_joint -1", F(d.singleLocators[kCharLocHeadJoint]), -1},
    {"tgtsight_locator 49", F(d.singleLocators[kCharLocTargetSight]), 49},
    {"weapon_locator_3 9", F(d.weaponLocators[2]), 9},
    {"weapon_shoot_locator 7", F(d.weaponShootLocators[0]), 7},
    {"pivot_locator_2 3", F(d.pivotLocators[1]), 3},
    {"grapple_gun_locator 8", F(d.grappleGunLocator), 8},
    {"grapple_locators 4 60", F(d.grappleLocators[0] | d.grappleLocators[1] << 8), 4},
    {"hand_locators 60 8", F(d.handLocators[0] | d.handLocators[1] << 8), 0x08FF},
    {"debris_locators 3", F(d.debrisLocators[0] | d.debrisLocators[1] << 8), 0xFF03},
    {"shadow_locators 0 49 50 -1 3", F(d.shadowLocators), double((1ull << 49) | 9)},
    {"splat_locators 1\nsplat_locators 2", F(d.splatLocators), 4},
    {"define_locator HAND_R 22", F(d.locatorTable[1]), 22},
    {"define_locator nowhere 22", F(d.locatorTable[0] | d.locatorTable[1]), 0},
    {"streak purple", F(d.streakColours[0] + d.streakColours[3]), 6},
    {"streak_col pink", F(d.streakColours[2]), 255},
    {"streak_locators 1 2 colour ORANGE extra time 2",
     F(d.streakColours[0] * 1000 + d.streakTimes[0]), 4128},
    {"streak_4_locators 1 2 time -1", F(d.streakTimes[3] + d.streakLocators[3][1]), 2},
    // Sounds.
    {"sfx_die hiss", F(d.sounds[kCharSoundDie]), 1},
    {"sfx_sabre HISS", F(d.sounds[kCharSoundSword]), 1},
    {"sfx_die hiss\nsfx_die silence", F(d.sounds[kCharSoundDie]), -1},
    {"sfx_die hiss\nsfx_die", F(d.sounds[kCharSoundDie]), 1},
    {"sfx_engine hiss move_only", F(d.sounds[kCharSoundEngine] * 100 + (d.flagWords[2] >> 5 & 1)),
     101},
    {"sfx_engine hiss move_only\nsfx_engine boom", F(d.flagWords[2]), 0},
    {"sfx_misc hiss", F(d.extraSounds[0]), 0},  // no slot holds -1: nothing
    // Actions.
    {"walk_action WALK_FAST", F(d.actions[kCharActionWalk]), 12},
    {"up_action walk_fast", F(d.actions[kCharActionUp]), 12},
    {"ride_action walk_fast\nrider_action nothing", F(d.riderAction), -1},
    // Type references.
    {"alter_ego WHIP", F(d.alterEgo), 1},
    {"fear nobody", F(d.fear), -1},
    {"customiser_identity whip", F(d.customiserIdentity), 2},
    {"customiser_identity nobody", F(d.customiserIdentity), 0},
    {"use_model whip", F(t.useModelType), 1},
    {"use_model super_small", F(t.useModelType * 100 + (d.flagWords[3] >> 25 & 1)), 201},
    // Lookups.
    {"bolt_type LASER", F(d.boltType * 10 + d.defaultBoltType), 11},
    {"hold_bolt_type laser", F(d.holdBoltType * 10 + d.defaultHoldBoltType), 11},
    {"torpedo_type", F(d.torpedoType * 10 + d.defaultTorpedoType), -11},
    {"detonator_type Big", F(d.detonatorType), 1},
    {"detonator_type BIG", F(d.detonatorType), 255},
    {"wandspark", F(d.wandSpark), -1},
    {"variant_limits_take_over gold", F(d.takeOverVariant), 1},
    {"variant_limits_take_over silver", F(d.takeOverVariant), 255},
    {"builder_ability build\nbuilder_ability DIG\nbuilder_ability fly", F(d.builderAbilities), 3},
    {"builder_ability dig\nclear_builder_abilities", F(d.builderAbilities), 0},
    {"phobia ants", F(d.phobias), 8},
    {"phobia ants\nphobia ANTS off", F(d.phobias), 0},
    {"phobia spiders", F(d.phobias), 0},
    {"phobia_area ants yes", F(d.phobiaAreas), 8},
    {"member_of south guest", F(d.membershipMask), 0x12},
    {"member_of all", F(d.membershipMask), 0x0F},
    {"member_of guest\nmember_of", F(d.membershipMask), 0},
    // Options.
    {"force_type xy", F(d.forceType), 1},
    {"force_type XY Y", F(d.forceType), 2},
    {"force_type XY Z", F(d.forceType), 0},
    {"timebaseupdate2 12.5 3", F(d.timeBaseTimes[1] * 10 + d.timeBaseSteps[1]), 128},
    {"timebaseupdate1 5", F(d.timeBaseTimes[0]), 0},
    {"wheel_base front_x -1.5 back_z -2 pivot back_to_front one_back_wheel",
     F(d.wheelFrontX * 1000 + d.wheelBackZ * 100 + d.wheelPivot * 10 + (d.flagWords[2] >> 8 & 1)),
     1500 - 200 + 40 + 1},
    {"wheelbase", F(d.abilities), 1u << 21},
    {"wheelbase one_back_wheel\nwheel_base off front_x 3",
     F(d.abilities | d.flagWords[2] | uint32_t(d.wheelFrontX)), 0},
    {"combat_roll can_get_up", F((d.abilities >> 30 & 1) | d.flagWords[0] >> 30), 3},
    {"combat_roll can_get_up\ncombat_roll off can_direct_land",
     F(d.abilities | d.flagWords[0] | d.flagWords[1]), 1},
    {"has_whip", F(d.whipType * 100 + d.whipTexture + (d.flagWords[1] >> 9 & 1) * 1000), 1105},
    {"has_whip tex red", F(d.whipTexture), 1},
    {"has_whip tex red tex unknown", F(d.whipTexture), 1},
    {"has_whip char super_small", F(d.whipType), 2},
    {"has_whip\nhas_whip off char super_small", F(d.whipType * 10 + int32_t(d.flagWords[1])), -10},
    {"boomerang wood", F(d.abilities >> 29), 1},
    {"boomerang wood\nboomerang glass", F(d.abilities + (d.boomerang ? 1 : 0)), 0},
    {"PholmVehicleSetup abcdefghijklmnopqrstuvwxyz",
     F(std::strcmp(d.vehicleSetup, "abcdefghijklmnopqrstuv")), 0},
    // Accepted and ignored: only the first word of a line is a keyword.
    {"name_id 3\nfurniture 5\nbsa_always\nanim_start x\nanim_include y\nbsa_default word name_id 9",
     F(t.nameTextId), 3},
};

#undef F

// Runs each row on its own. Lists of numbers differ in how they treat a bad one, and the rows pin
// that down: "backpack_layer 1 2 40 3" stops at 40 and leaves the last two bytes at 255, while
// "hand_locators 60 8" puts 255 in the first place and still reads the 8 into the second.
TEST_F(CharDefKeywordsTest, KeywordLinesFillTheirFields) {
    for (const FieldCase& c : kFieldCases) {
        // Without this a value from one row would show up in the next, and rows that expect 0 for
        // a refused word would depend on their place in the table.
        Fresh();
        // Fresh does not touch this field, and the "use_model" rows change it.
        types[0].useModelType = -1;
        Read(c.text);
        // The tolerance is for float fields. Whole numbers and masks differ by at least 1 when
        // they are wrong, so for them the check is as good as exact. The text is printed because
        // the row number would not be.
        EXPECT_NEAR(c.field(data[0], types[0]), c.expected, 1e-6) << c.text;
    }
}

// The "seen" mask tells which groups of values a text has given itself. The two turn rates have
// separate marks, and a time base update is marked only when both of its numbers are there.
TEST_F(CharDefKeywordsTest, TurnRatesAndTimeBaseUpdatesMarkThemselvesSeen) {
    Read("turn_rate_1 2\ntimebaseupdate4 1 2");
    EXPECT_EQ(CharConfig_Context.seen, kCharConfigSeenTurnRate | kCharConfigSeenTimeBase);
    EXPECT_FLOAT_EQ(data[0].turnRate, 2.0f);
    Read("turn_rate_2 5\ntimebaseupdate3 1");
    // Two things are checked at once. "timebaseupdate3 1" has no second number and so leaves no
    // mark, and the marks of the first text are gone because each text starts a new mask.
    EXPECT_EQ(CharConfig_Context.seen, kCharConfigSeenTurnRate2);
    EXPECT_FLOAT_EQ(data[0].turnRate2, 5.0f);
}

// Layer keywords write to the customiser block, but a layer alone does not make the block count as
// given: hasData stays 0.
TEST_F(CharDefKeywordsTest, LayerKeywordsFillTheCustomiserBlockWithoutMarkingIt) {
    Read("hair_layer 3\nhat_layer 255\nsuper_head_layer_index 7\ncape_layer 9");
    EXPECT_EQ(data[0].hairLayer, 3);
    // The record holds the layer in a signed byte, so 255 becomes -1.
    EXPECT_EQ(data[0].hatLayer, -1);
    // A reference to the live context and not a copy, so it would show the values of a later text
    // after the next Read.
    const SuperCharParts& p = CharConfig_Context.parts;
    EXPECT_EQ(p.hairLayer, 3);
    EXPECT_EQ(p.hatLayer, -1);  // the byte sign-extended
    EXPECT_EQ(p.headLayer, 7);
    EXPECT_EQ(p.hasData, 0);
    Read("super_hat_layer 300");
    // "super_hat_layer" writes the block alone and at full width, so 300 is not cut to a byte. The
    // record still has the -1 from the first text, as no Fresh came between.
    EXPECT_EQ(CharConfig_Context.parts.hatLayer, 300);
    EXPECT_EQ(data[0].hatLayer, -1);
}

// Part names may have up to 31 characters, which leaves room for the terminator in 32. A longer
// name is refused whole and not shortened.
TEST_F(CharDefKeywordsTest, CustomiserPartNamesUnder32Characters) {
    const std::string name31(31, 'n'), name32(32, 'm');
    // Both lines fail, one for its length and one for an unknown type, and a failed line does not
    // mark the block.
    Read("super_hat_obj " + name32 + "\nsuper_face nobody");
    EXPECT_EQ(CharConfig_Context.parts.hasData, 0);
    EXPECT_STREQ(CharConfig_Context.parts.hatObject, "");
    EXPECT_EQ(CharConfig_Context.parts.faceType, -1);

    // One bad line does not spoil the others: the skirt name is a character too long and stays
    // empty, while the names before it are stored and mark the block.
    Read("super_hat_obj " + name31 +
         "\nsuper_head_front_tex face\nsuper_head_back_tex nape\n"
         "super_glasses_right_tex lens\nsuper_skirt_tex " +
         name32);
    const SuperCharParts& p = CharConfig_Context.parts;
    EXPECT_EQ(p.hasData, 1);
    EXPECT_EQ(std::string(p.hatObject), name31);
    // "super_head_front_tex" fills the head texture, and the back of the head has a slot of its
    // own.
    EXPECT_STREQ(p.textures[kSuperCharTexHead], "face");
    EXPECT_STREQ(p.textures[kSuperCharTexHeadBack], "nape");
    EXPECT_STREQ(p.textures[kSuperCharTexGlassesRight], "lens");
    EXPECT_STREQ(p.textures[kSuperCharTexSkirt], "");

    Read("super_face WHIP");
    EXPECT_EQ(CharConfig_Context.parts.faceType, 1);
    EXPECT_EQ(CharConfig_Context.parts.hasData, 1);
}

// "icon" and "weapon" depend on CharConfig_Full. While it is 0 they leave their fields at the old
// value and add no model.
TEST_F(CharDefKeywordsTest, IconAndWeaponAddExtraModelsOnlyInTheFullConfiguration) {
    Read("icon hat\nweapon sword level_scene");
    EXPECT_EQ(types[0].iconIndex, -1);
    // -1 here, although Fresh zeroes the record, shows that a new text starts the weapon as none.
    EXPECT_EQ(data[0].weapon, -1);
    EXPECT_EQ(ExtraModels_Count(), 0);

    CharConfig_Full = 1;
    // A new icon name adds two models, "hat" at 0 and "hat1" at 1, so the sword comes third with
    // index 2. The icon field keeps the first of the pair.
    Read("icon hat\nweapon sword area_scene vehicle_scene");
    EXPECT_EQ(types[0].iconIndex, 0);
    EXPECT_EQ(data[0].weapon, 2);
    ASSERT_EQ(ExtraModels_Count(), 3);
    EXPECT_STREQ(ExtraModels_Name(1), "hat1");
    EXPECT_EQ(ExtraModels_Kind(1), 4);
    EXPECT_EQ(ExtraModels_Kind(2), 6);  // the last scene word wins
    // Known models are only looked up; without a word the fields stay.
    Read("icon HAT1\nweapon hat\nicon\nweapon", 1);
    // "HAT1" finds the model listed as "hat1" whatever its case. The count below stays at 3, so a
    // known icon name does not add a second model of its own.
    EXPECT_EQ(types[1].iconIndex, 1);
    EXPECT_EQ(data[1].weapon, 0);
    EXPECT_EQ(ExtraModels_Count(), 3);
    // A name the list refuses (too long) leaves -1.
    Read("weapon " + std::string(40, 'w'), 1);
    // This replaces the index 0 that the text before had stored. A refused name therefore clears
    // the field, whereas a missing name leaves it alone.
    EXPECT_EQ(data[1].weapon, -1);
}

TEST_F(CharDefKeywordsTest, DefaultItemsStartEmptyInEveryText) {
    // Fills the first and the last slot beforehand, so that the test can tell slots emptied by the
    // text from slots that were empty already.
    data[0].defaultItems[0] = {0, 1};
    data[0].defaultItems[4] = {1, 0};
    Read(
        "default_item gem always_got junk ALWAYS_GOT\ndefault_item key\ndefault_item nothing "
        "always_got");
    // "gem" is index 1 in the item names. The flag comes from "always_got", which is accepted in
    // either case, and the unknown word "junk" between the options is skipped.
    EXPECT_EQ(data[0].defaultItems[0].itemType, 1);
    EXPECT_EQ(data[0].defaultItems[0].flags, 1);
    EXPECT_EQ(data[0].defaultItems[1].itemType, 0);
    EXPECT_EQ(data[0].defaultItems[1].flags, 0);
    // A name no loaded type has waits for the level's types.
    EXPECT_EQ(data[0].defaultItems[2].itemType, kCharDefaultItemPending);
    // The option is kept for a name that is still waiting, so it is not lost when the item type is
    // found later.
    EXPECT_EQ(data[0].defaultItems[2].flags, 1);
    EXPECT_STREQ(CharDefaultItem_Name(data[0].defaultItemNames[2]), "nothing");
    for (int32_t i = 3; i < 5; ++i)
        EXPECT_EQ(data[0].defaultItems[i].itemType, -1) << i;
    // Five slots: a sixth item is ignored; a later text starts empty again.
    Read(
        "default_item key\ndefault_item key\ndefault_item key\ndefault_item key\ndefault_item "
        "key\ndefault_item gem");
    // All five are "key", index 0. Had the sixth line replaced a slot, one of them would be 1.
    for (const CharDefaultItem& item : data[0].defaultItems)
        EXPECT_EQ(item.itemType, 0);
    Read("default_item gem\nclear_default_items");
    for (const CharDefaultItem& item : data[0].defaultItems)
        EXPECT_EQ(item.itemType, -1);
    // Clearing leaves a mark of its own, because afterwards the empty slots alone could not be
    // told from a text that named no items.
    EXPECT_TRUE(CharConfig_Context.seen & kCharConfigSeenItemsCleared);
}

// The cases the keyword vocabulary singles out.
TEST_F(CharDefKeywordsTest, LayersCopiesTheDefaultMaskOverTheDetailMasks) {
    // Bits 1 and 3 make 0xA, and 40 is dropped because a mask has 32 bits. The bit 7 set for high
    // detail is lost, since "layers" overwrites that mask instead of adding to it.
    Read("layers_high 7\nlayers 1 3 40");
    for (int32_t m :
         {kCharLayersDefault, kCharLayersHigh, kCharLayersMedium, kCharLayersLow, kCharLayersDead})
        EXPECT_EQ(data[0].layerMasks[m], 0xAu) << m;
    EXPECT_EQ(data[0].layerMasks[kCharLayersRideHidden], 0u);
    // Detail masks given after "layers" keep their own values.
    Read("layers 1\nlayers_high 2");
    // "layers 1" first sets 0x2 in the five masks. "layers_high 2" then puts 0x4 in the high mask
    // and passes it on to the lower details, while the mask for the dead is outside that chain and
    // keeps 0x2.
    EXPECT_EQ(data[0].layerMasks[kCharLayersHigh], 0x4u);
    EXPECT_EQ(data[0].layerMasks[kCharLayersLow], 0x4u);
    EXPECT_EQ(data[0].layerMasks[kCharLayersDead], 0x2u);
}

// Three integers with three ways of holding a range. Each row also checks that the two fields it
// does not name remain 0.
TEST_F(CharDefKeywordsTest, ClampedIntegers) {
    struct Case {
        const char* text;
        int32_t coin, torpedoes, punch;
    };
    // The coin value is held between 0 and 10000, and 57 comes down to 50. The torpedo capacity is
    // held between 1 and 5, so 0 becomes 1. The punch chance is cut to 100 at the top, but zero or
    // less is ignored, so the 40 from the line before stays.
    const Case cases[] = {
        {"coinvalue 12345", 10000, 0, 0},
        {"coinvalue 57", 50, 0, 0},
        {"coin_value -5", 0, 0, 0},
        {"torpedo_capacity 9", 0, 5, 0},
        {"torpedo_capacity 0", 0, 1, 0},
        {"torpedo_capacity 3", 0, 3, 0},
        {"DieAir_PunchChance 40\nDieAir_PunchChance 0", 0, 0, 40},
        {"DieAir_PunchChance 40\nDieAir_PunchChance -3", 0, 0, 40},
        {"DieAir_PunchChance 250", 0, 0, 100},
    };
    for (const Case& c : cases) {
        Fresh();
        Read(c.text);
        EXPECT_EQ(data[0].coinValue, c.coin) << c.text;
        EXPECT_EQ(data[0].torpedoCapacity, c.torpedoes) << c.text;
        EXPECT_EQ(data[0].dieAirPunchChance, c.punch) << c.text;
    }
}

// Unlike "hand_locators", this list ends at the first number out of range: the 4 after the 60 is
// not read.
TEST_F(CharDefKeywordsTest, HoseLocatorsStopAtTheFirstBadWord) {
    Read("hose_locators 3 60 4");
    EXPECT_EQ(data[0].polygonJoints[0], 3);
    // The cast makes the check work for a signed byte too, where the marker would read as -1.
    for (int32_t i = 1; i < 4; ++i)
        EXPECT_EQ(uint8_t(data[0].polygonJoints[i]), 255) << i;
    // There are four places, so the fifth number is dropped and the last place holds 4.
    Read("hose_locators 1 2 3 4 5");
    EXPECT_EQ(data[0].polygonJoints[3], 4);
}

// Each line takes the first free of three slots. Levels are stored one lower than written, so
// level 2 becomes 1.
TEST_F(CharDefKeywordsTest, SpellSlotsFillInTurn) {
    // The record is laid out with three bytes per spell, and a wider field would move whatever
    // follows the array.
    static_assert(sizeof(CharSpellSlot) == 3);
    Read(
        "spelllist level 2 name mindcontrol\nspell_list name laser level 0\nspelllist\n"
        "spelllist name stormcall level 9\nspelllist name frostbind\nspelllist name dart");
    // (The fourth and later lines found no free slot.)
    const CharSpellSlot* s = data[0].spells;
    EXPECT_EQ(s[0].slot, 0);
    // 33 lies beyond the two bolt names of the fixture, so this spell name has a number of its own
    // and does not come from the bolt list.
    EXPECT_EQ(s[0].spell, 33);
    EXPECT_EQ(s[0].level, 1);
    EXPECT_EQ(s[1].slot, 1);
    // "laser" is found as a bolt type, and its index 1 serves as the spell.
    EXPECT_EQ(s[1].spell, 1);
    EXPECT_EQ(s[1].level, 255);  // level 0 stores -1
    // The bare line left slot 2 free, so the next line took it.
    EXPECT_EQ(s[2].slot, 2);
    EXPECT_EQ(s[2].spell, 35);
    EXPECT_EQ(s[2].level, 0);  // level 9 is ignored
    Fresh();
    Read("spelllist name FrostBind\nspelllist name nothing");
    // Names are matched in any case. The pointer s is still good, because Fresh rewrites the same
    // record in place.
    EXPECT_EQ(s[0].spell, 36);
    EXPECT_EQ(s[1].spell, 255);  // no bolt type of that name
}

// A slot counts as taken only once it holds a locator. A line without one still writes its mode
// and radius to the first free slot, but the next line may use that slot again.
TEST_F(CharDefKeywordsTest, AwkwardShapesTakeTheFirstFreeSlot) {
    Read("awkward_shape terrain radius -2");
    EXPECT_EQ(data[0].awkwardLocators[0], 255);
    EXPECT_EQ(data[0].awkwardModes[0], 1);
    // The radius loses its sign, so -2 is stored as 2.
    EXPECT_FLOAT_EQ(data[0].awkwardRadii[0], 2.0f);
    Read(
        "awkward_shape terrain radius -2\nawkward_shape locator 7 terrain_xz_loc\n"
        "awkward_shape locator 60 terrain_xz\nawkward_shape locator 1 terrain_xz_with_radius\n"
        "awkward_shape locator 2\nawkward_shape locator 3 terrain\nawkward_shape locator 4");
    const uint8_t* l = data[0].awkwardLocators;
    EXPECT_EQ(l[0], 7);  // the line without a locator left slot 0 free
    EXPECT_EQ(data[0].awkwardModes[0], 4);
    // The line with locator 7 gave no radius, and the 2 left behind by the line before it is gone.
    // Reusing a slot therefore starts from clean values.
    EXPECT_FLOAT_EQ(data[0].awkwardRadii[0], 0.0f);
    EXPECT_EQ(l[1], 1);  // locator 60 is out of range: slot 1 stayed free
    EXPECT_EQ(data[0].awkwardModes[1], 3);
    EXPECT_EQ(l[2], 2);
    // The four slots now hold locators 7, 1, 2 and 3, so the line with locator 4 finds no room.
    EXPECT_EQ(l[3], 3);
    EXPECT_EQ(data[0].awkwardModes[3], 1);  // the fifth shape was ignored
}

// The number in the keyword is one higher than the index: "streak_2_locators" fills entry 1 of the
// locators, colours and times.
TEST_F(CharDefKeywordsTest, StreakLocatorsWithOptions) {
    Read("streak_2_locators 5 7 col blue time 0.5");
    EXPECT_EQ(data[0].streakLocators[1][0], 5);
    EXPECT_EQ(data[0].streakLocators[1][1], 7);
    EXPECT_EQ(data[0].streakColours[1], 2);
    // Half a unit is stored as 64. The rows of the field table give 128 for 2 and 0 for -1, so the
    // time is held between 0 and 1 and scaled by 128.
    EXPECT_EQ(data[0].streakTimes[1], 64);
    Read("streak_2_locators 50 60 col");
    // A locator above 49 is replaced by 255 here, so the old 5 does not survive. Single locator
    // keywords differ and keep the old value.
    EXPECT_EQ(data[0].streakLocators[1][0], 255);
    EXPECT_EQ(data[0].streakLocators[1][1], 255);
    // "col" without a colour word stores 255 and does not leave the blue of the text before.
    EXPECT_EQ(data[0].streakColours[1], 255);
}

// A free place in the list is -1. Fresh leaves zeros, and 0 is the valid sample "boom", so without
// "clear_sfx_misc" the list looks full and nothing is added.
TEST_F(CharDefKeywordsTest, ExtraSoundsFillAfterClearing) {
    Read("clear_sfx_misc\nsfx_misc hiss\nsfx_misc boom");
    EXPECT_EQ(data[0].extraSounds[0], 1);
    EXPECT_EQ(data[0].extraSounds[1], 0);
    EXPECT_EQ(data[0].extraSounds[2], -1);
    std::string text = "clear_sfx_misc\n";
    // Six lines fill the six places. The seventh names the other sample, so it would be noticed if
    // it replaced one of them.
    for (int32_t i = 0; i < 6; ++i)
        text += "sfx_misc hiss\n";
    Read(text + "sfx_misc boom\n");  // the list is full: ignored
    for (int16_t id : data[0].extraSounds)
        EXPECT_EQ(id, 1);
    Read("clear_sfx_misc\nsfx_misc");
    EXPECT_EQ(data[0].extraSounds[0], -1);
}

TEST_F(CharDefKeywordsTest, FromTheDefaultRecordMiscSoundsFillTheListFromItsStart) {
    // The boot's default record starts the list empty (every slot -1), so
    // the first "sfx_misc" of a definition needs no "clear_sfx_misc".
    data[0] = *CharTypes_DefaultRecord();
    // Uses the default record in place of the zeroed one from Fresh, so the two lines find free
    // places at once.
    Read("sfx_misc hiss\nsfx_misc boom");
    EXPECT_EQ(data[0].extraSounds[0], 1);
    EXPECT_EQ(data[0].extraSounds[1], 0);
    EXPECT_EQ(data[0].extraSounds[2], -1);
    EXPECT_EQ(data[0].sounds[kCharSoundDie], -1);  // no sample named
}

// A type that names itself as its model ends with no model type, which keeps a later walk along
// model types from going round in a circle.
TEST_F(CharDefKeywordsTest, UseModelNamingItselfStoresMinusOne) {
    // A value other than -1 beforehand shows that the line really stores -1 and is not just
    // ignored.
    types[0].useModelType = 2;
    Read("use_model HERO");
    EXPECT_EQ(types[0].useModelType, -1);
    // The same name read for type 1 is an ordinary reference. The case turns on which index the
    // text is read for and not on the name.
    Read("use_model hero", 1);
    EXPECT_EQ(types[1].useModelType, 0);
}

// "vehicle" has two effects, a kind flag that follows "off" and a bit in the record that is set
// either way.
TEST_F(CharDefKeywordsTest, VehicleSetsItsSecondBitEvenWhenSwitchedOff) {
    // The extra bit 0 belongs to another kind and must survive, which shows that "off" clears one
    // flag and not the whole word.
    types[0].kindFlags = kCharTypeKindVehicle | 1;
    Read("vehicle off");
    EXPECT_EQ(types[0].kindFlags, 1u);
    EXPECT_EQ(data[0].flagWords[1], 0x80000000u);
    Read("vehicle\nfloating_vehicle off");
    // "floating_vehicle off" takes away the kind flag that the "vehicle" line had just set, so the
    // order of the two lines matters.
    EXPECT_EQ(types[0].kindFlags & kCharTypeKindVehicle, 0u);
    EXPECT_EQ(data[0].flagWords[2] & (1u << 13), 0u);
}

// "headlight_start" puts a second keyword table on top of the definition's until the closing
// brace. Lights are numbered from 1 to 5 in the text and from 0 to 4 in the record.
TEST_F(CharDefKeywordsTest, HeadlightBlockFillsTheSelectedLight) {
    // 6 is out of range, but the block is opened all the same so that its lines are used up. They
    // write to no light, and the line after the brace is a definition keyword again.
    Read("headlight_start 6\ncolour 1 1 1\n}\nwalk_speed 2");
    EXPECT_FLOAT_EQ(data[0].headlights[0].red, 0.0f);
    EXPECT_FLOAT_EQ(data[0].walkSpeed, 2.0f);

    // Numbers may be separated by commas as well as spaces, and leading blanks do not matter.
    Read("headlight_start 1\n colour 1, 0.5, 0\n}\nwalk_speed 3");
    const CharHeadlight& h0 = data[0].headlights[0];
    EXPECT_FLOAT_EQ(h0.red, 1.0f);
    EXPECT_FLOAT_EQ(h0.green, 0.5f);
    EXPECT_FLOAT_EQ(h0.blue, 0.0f);
    EXPECT_FLOAT_EQ(data[0].walkSpeed, 3.0f);
    // -1 means that no light is selected. A cursor left behind would let a later block with a bad
    // number write to the old light.
    EXPECT_EQ(CharConfig_HeadlightCursor, -1);

    // Inside the block only the light's keywords count; the block may run
    // to the end of the text.
    Read(
        "headlight_start 5\nlocator 12\nangle 30\nxang 90\nyrot_speed -90\nflash_on_time 0.5\n"
        "flash_on_time -1\nflash_off_time 0\nnearplane 0.1\nfalloff_start 2\nfalloff_end 9\n"
        "walk_speed 7\nlocator 50");
    const CharHeadlight& h4 = data[0].headlights[4];
    // "locator 50" came last and is one above the highest locator, so the 12 stays.
    EXPECT_EQ(h4.locator, 12);
    // The cosine is taken as the sine a quarter turn on, with 65536 units to a turn. 30 degrees
    // divided by -360 gives about -5461, so the sine is taken at 16384 + 5461 = 21845, which is
    // 120 degrees, and sin 120 equals cos 30, about 0.866.
    EXPECT_FLOAT_EQ(h4.coneCosine, QoSinAng(0x4000 - QoAngFromUnits(30.0f * 65536.0f / -360.0f)));
    // Checks the same value against the standard library, so that an error shared by the handler
    // and the line above would show. The tolerance allows for the angle being rounded to whole
    // units.
    EXPECT_NEAR(h4.coneCosine, std::cos(30.0 * 3.14159265 / 180.0), 1e-4);
    // A quarter turn is 16384 units, yet 90 degrees is stored as 16383 here and -90 as -16384 in
    // the next line. The exact numbers are expected so that a change in the conversion is noticed.
    EXPECT_EQ(h4.pitch, 16383);
    EXPECT_EQ(h4.rotationSpeed, -16384);
    // The second line with -1 is ignored and does not clear the 0.5.
    EXPECT_FLOAT_EQ(h4.flashOnTime, 0.5f);
    EXPECT_FLOAT_EQ(h4.flashOffTime, 0.0f);
    EXPECT_FLOAT_EQ(h4.nearPlane, 0.1f);
    EXPECT_FLOAT_EQ(h4.falloffStart, 2.0f);
    EXPECT_FLOAT_EQ(h4.falloffEnd, 9.0f);
    EXPECT_FLOAT_EQ(data[0].walkSpeed, 3.0f);  // unchanged by the block's line
    // The block had no closing brace. The end of the text closes it, and the selection is dropped
    // just as after a brace.
    EXPECT_EQ(CharConfig_HeadlightCursor, -1);
    // Headlight keywords outside a block are unknown words.
    Fresh();
    Read("colour 1 1 1");
    EXPECT_FLOAT_EQ(data[0].headlights[0].red, 0.0f);
}

// The first type to use a name adds it to the shared list. Later types with the same name in any
// case get the same number.
TEST_F(CharDefKeywordsTest, SkinGroupsAreSharedByName) {
    Read("skin_group Pirates");
    EXPECT_EQ(data[0].group, 0);
    // Fresh marks only record 0 as having no group. A zero left here would mean group 0, and the
    // type would count as already having one.
    data[1].group = 255;
    Read("skin_group PIRATES", 1);
    EXPECT_EQ(data[1].group, 0);
    data[2].group = 255;
    Read("skin_group Knights", 2);
    EXPECT_EQ(data[2].group, 1);
    EXPECT_EQ(CharDef_SkinGroupCount(), 2);
    EXPECT_STREQ(CharDef_SkinGroupName(1), "Knights");
    EXPECT_STREQ(CharDef_SkinGroupName(2), "");
    // A type that has a group already adds no name; a known name still counts.
    Read("skin_group Knights\nskin_group Robots\nskin_group Pirates", 2);
    // Type 2 came in with group 1. "Robots" is unknown and is not added, since the type has a
    // group, and "Pirates" is known and moves it to group 0.
    EXPECT_EQ(data[2].group, 0);
    EXPECT_EQ(CharDef_SkinGroupCount(), 2);
}

TEST_F(CharDefKeywordsTest, ATwentyFirstSkinGroupIsIgnored) {
    // Each round needs the Fresh call, because a type that has a group already does not add a new
    // name and the list would stay at one entry.
    for (int32_t i = 0; i < kCharSkinGroupsMax; ++i) {
        Fresh();
        Read("skin_group group" + std::to_string(i));
        EXPECT_EQ(data[0].group, i);
    }
    Fresh();
    Read("skin_group group20");
    // With the list full the type stays without a group and is not put in the last one.
    EXPECT_EQ(data[0].group, 255);
    EXPECT_EQ(CharDef_SkinGroupCount(), kCharSkinGroupsMax);
    // A name of 256 characters or more is kept cut to the list's room.
    CharDefKeywordsResetForTests();
    Fresh();
    // Far more than the list has room for. Such a name is shortened, unlike the customiser's part
    // names, which are refused when they are too long.
    Read("skin_group " + std::string(300, 'g'));
    EXPECT_EQ(std::strlen(CharDef_SkinGroupName(0)), size_t(kCharSkinGroupNameChars - 1));
}

// One label can have a text in several groups. "name" tries the "char" group first, and only for
// the length of its own lookup.
TEST_F(CharDefKeywordsTest, NamesPreferTheCharacterTextGroup) {
    // The text system takes its memory from this block through the bump pointer, so the block must
    // outlive each text call of the test.
    std::vector<unsigned char> region(16 * 1024);
    uintptr_t bump = reinterpret_cast<uintptr_t>(region.data());
    ASSERT_TRUE(g_zuboapiText.InitDefault(&bump, bump + region.size()));
    // Two entries of one label: the menu's first in its chain.
    QoTextEntry entries[2] = {};
    // The menu entry comes first on purpose. A lookup without a group stops there, so getting
    // "Hero" proves that the group was used.
    entries[0] = {"HERO_NAME", nullptr, "menu", "Menu Hero", nullptr, 0};
    entries[1] = {"HERO_NAME", nullptr, "char", "Hero", nullptr, 0};
    // These entries are built by hand and not loaded from a text file, so their hashes are filled
    // in here with the text system's own function.
    for (QoTextEntry& e : entries)
        e.hash = QoTextLabelHash(e.label);
    entries[0].next = &entries[1];
    QoTextTable* table = QoTextGetTable(0);
    table->entries = entries;
    table->count = 2;
    // Only the head of the chain goes in the bucket; the second entry is reached through next.
    table->buckets[QoTextBucket("HERO_NAME")] = &entries[0];

    Read("name hero_name");
    EXPECT_STREQ(types[0].nameText, "Hero");
    // The group must be put back after the lookup. If it were left on "char", the plain lookup
    // below would find "Hero" instead of "Menu Hero".
    EXPECT_EQ(QoTextGetGroup(), nullptr);
    EXPECT_STREQ(static_cast<const char*>(QoTextTableFind("HERO_NAME")), "Menu Hero");
    Read("name_char NO_SUCH_LABEL");
    // Compares the pointers: an unknown label gives the system's own text 5, and a line without a
    // label text 6. The name is thus not left null.
    EXPECT_EQ(types[0].nameText, g_zuboapiText.GetText(5));
    Read("name");
    EXPECT_EQ(types[0].nameText, g_zuboapiText.GetText(6));
}

// Goes past the keywords and calls the lookups directly. Their answers for an unknown name differ:
// -1 for most indices, 0xFFFF for item types and locator names, 0 for masks and keys, null for a
// boomerang.
TEST_F(CharDefKeywordsTest, LookupsAnswerForNamesTheyDoNotKnow) {
    EXPECT_EQ(AnimAction_FindByName("WALK_FAST"), 12);
    EXPECT_EQ(AnimAction_FindByName("?"), -1);  // the unfilled names' placeholder
    EXPECT_EQ(AnimAction_FindByName(nullptr), -1);
    EXPECT_EQ(AnimAction_FindByName("StartGrab"), 20);  // the anim table's aliases
    // With no names installed, "walk_fast" is gone, but "punch" is still found, so the built-in
    // names do not depend on the installed ones.
    CharAnimNames_Set(nullptr, nullptr);
    EXPECT_EQ(AnimAction_FindByName("walk_fast"), -1);
    EXPECT_EQ(AnimAction_FindByName("punch"), 82);

    // The second argument is what comes back for an unknown or null name.
    EXPECT_EQ(WhipTexture_FromName("RED", 7), 1);
    EXPECT_EQ(WhipTexture_FromName("blue", 7), 7);
    EXPECT_EQ(WhipTexture_FromName(nullptr, 3), 3);
    ASSERT_NE(Boomerang_FindType("steel"), nullptr);
    EXPECT_STREQ(Boomerang_FindType("steel")->name, "Steel");
    EXPECT_EQ(Boomerang_FindType("paper"), nullptr);
    EXPECT_EQ(Phobia_KeyForName("Ants"), 8);
    EXPECT_EQ(Phobia_KeyForName("bees"), 0);
    EXPECT_EQ(Phobia_KeyForName(nullptr), 0);
    // The result is a mask and not an index: "dig" is entry 1 and gives 1 << 1 = 2. An unknown
    // name gives no bits, so it can be combined with others without effect.
    EXPECT_EQ(BuilderAbility_FromName("DIG"), 2u);
    EXPECT_EQ(BuilderAbility_FromName("fly"), 0u);
    EXPECT_EQ(GizItems_FindTypeIndex(nullptr, "GEM"), 1);
    EXPECT_EQ(GizItems_FindTypeIndex(nullptr, "coin"), 0xFFFF);
    EXPECT_EQ(BoltType_FindByName("Laser", nullptr), 1);
    EXPECT_EQ(BoltType_FindByName("", nullptr), -1);
    EXPECT_EQ(DetonatorType_FindByName("big"), 0);
    EXPECT_EQ(DetonatorType_FindByName("BIG"), -1);
    EXPECT_EQ(DetonatorType_FindByName(nullptr), -1);
    // No particle types are set up here, so a real name is as unknown as a null one.
    EXPECT_EQ(Particles_FindTypeSafe(nullptr), -1);
    EXPECT_EQ(Particles_FindTypeSafe("smoke"), -1);
    EXPECT_EQ(LocatorName_Find("ROOT"), 0);
    EXPECT_EQ(LocatorName_Find("tail"), 0xFFFF);

    // Extra models: a listed name succeeds once; empty, long names and a
    // full list fail.
    EXPECT_EQ(ExtraModels_FindByName("cap"), -1);
    EXPECT_NE(ExtraModels_Add("cap", 2), 0);
    // Adding a listed name succeeds without a second entry, and the kind stays the 2 it was first
    // given. The 3 is dropped.
    EXPECT_NE(ExtraModels_Add("CAP", 3), 0);
    EXPECT_EQ(ExtraModels_Count(), 1);
    EXPECT_EQ(ExtraModels_Kind(0), 2);
    EXPECT_EQ(ExtraModels_Add("", 0), 0);
    EXPECT_EQ(ExtraModels_Add(nullptr, 0), 0);
    // The limit counts the terminator, so a name of kExtraModelNameChars letters is refused and
    // one letter fewer is accepted.
    EXPECT_EQ(ExtraModels_Add(std::string(kExtraModelNameChars, 'x').c_str(), 0), 0);
    EXPECT_NE(ExtraModels_Add(std::string(kExtraModelNameChars - 1, 'x').c_str(), 0), 0);
    // Starts from the current count, since two names are listed already. The number in each name
    // keeps them different; a repeated name would succeed without filling a place.
    for (int32_t i = ExtraModels_Count(); i < kExtraModelsMax; ++i)
        ASSERT_NE(ExtraModels_Add(("m" + std::to_string(i)).c_str(), 0), 0);
    EXPECT_EQ(ExtraModels_Add("one_more", 0), 0);
    EXPECT_EQ(ExtraModels_FindByName("one_more"), -1);
    EXPECT_STREQ(ExtraModels_Name(kExtraModelsMax), "");
    EXPECT_EQ(ExtraModels_Kind(-1), -1);
}

// With an empty context there is no type to write to, and the handlers must still take their lines
// without harm, including opening and closing a headlight block.
TEST_F(CharDefKeywordsTest, WithoutAContextNothingIsWritten) {
    // Read is not used in this test, because it would start a context for type 0. The loop below
    // is the same apart from that step.
    CharConfig_Context = {};
    const std::string text =
        "walk_speed 3\nhero\nheadlight_start 1\ncolour 1 1 1\n}\nskin_group A\n"
        "default_item key\nspelllist level 1\nsuper_hat_obj cap\n";
    QoFPar* r = QoFParOpenText("character", text.data(), int32_t(text.size()));
    ASSERT_NE(r, nullptr);
    QoFParPushCommands(r, CharDef_Keywords);
    while (QoFParGetLine(r))
        if (QoFParGetWord(r))
            QoFParInterpretWord(r);
    QoFParClose(r);
    // The skin group list and the customiser block are outside the type record, so they are
    // checked separately.
    EXPECT_EQ(CharDef_SkinGroupCount(), 0);
    EXPECT_EQ(CharConfig_Context.parts.hasData, 0);
    EXPECT_FLOAT_EQ(data[0].walkSpeed, 0.0f);
}

}  // namespace
