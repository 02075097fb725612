/*
 * Tests the reader that turns item type text into a packed list of records, the flag word table
 * behind it, and the lookups by name and index. A shared fixture starts framework memory, sounds
 * and the global name tables, then offers a small arena whose cursor and end the loaders move.
 * Text reaches the reader from a temporary file, a pak image in memory or a plain string, and the
 * tests then check record values, arena use and refusals. Types attached through
 * GizItemTypes_AttachTextForTests stand for the area's own set, so they must be in place before a
 * load or lookup that should see them.
 */
#include "game/gizmos/Wares.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "dovidaz/Sound/SoundSample.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypes.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/tests/warekit_support.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelBorrow.h"
#include "game/progress/GameplayLookups.h"

namespace fs = std::filesystem;

namespace {

// Locator names: left_hand is 1, right_hand 2, back 3, hip 4, belt 16.
const char* const kWaresLocators[] = {"root", "left_hand", "right_hand", "back", "hip", "l5",
                                      "l6",   "l7",        "l8",         "l9",   "l10", "l11",
                                      "l12",  "l13",       "l14",        "l15",  "belt"};
// The position is the object index a record gets: sword_obj is 0 and plain_obj is 1. Other obj
// names in the text, such as copy_obj, keep their name in the record but get index -1.
const char* const kWaresObjects[] = {"sword_obj", "plain_obj"};

// Every edge case of the file is a record (or a line) of this text. The
// area already holds Lamp (torch, hold time 9) from another set.
constexpr char kWaresFixture[] = R"(; item types of the yard
item_type Sword
{
  obj sword_obj
  sword
  damage 3
  hold_time 2.5
  plug_id 0
  plug_id 16
  plug_id 17
  hold_locator
  {
    scale 3            ; before the locator line; the new locator clears it
    locator right_hand
    maya_offset 10 20 30
    maya_rot 90 45 -10
    also_occupies belt ; index 16: no bit
    also_occupies back
    also_occupies nowhere
  }
}
item_type NoObject
{
  gun
}
item_type Whip
{
  obj whip_obj
  whip
  sword
  hold_locator
  {
    locator left_hand
  }
}
item_type Lamp
{
  gun
}
item_type Copy
{
  obj copy_obj
  reference Sword
  reference Later
}
item_type Bag
{
  obj bag_obj
  smash
  putaway_locator
  {
    locator back
    offset 1 0 0
  }
  putaway_locator
  {
    locator hip
    rot 90 0 0
  }
  putaway_locator
  {
    locator root
    scale 2
  }
  putaway_locator
  {
    locator back
    scale 4
  }
  explode_proximity 2.5
  shoot_offset 1 2 3
  maya_special_offset 10 20 30
  streak_offset 1 1 1
  streak_offset 2 2 2
  streak_offset 3 3 3
}
item_type Later
{
  obj later_obj
  idle_action carry_idle
  throw_action no_such_anim
  lunge_action lunge lunge_end
  fight1_action swing
  fight2_action swing
  block3_action block
  sfx_pickup clank
  sfx_lunge_miss creak
  sfx_bash no_such_sample
  gdeb_kill no_such_particle
  pdeb_kill shard
  pdeb_kill chip
  pdeb_kill shard
  pdeb_kill chip
  from_icon_scene Hero
  bolttype a_very_long_bolt_type
  max_ammo 30
  rating 4
  lifetime 12.5
  respawn_time 7
  pickup_time 0.5
  unknown_word 1 2 3
  special_offset 1 2 3
}
item_type
item_type Plain
{
  obj plain_obj
}
)";
// Sword, NoObject, Whip, Lamp, Copy, Bag, Later, the line without a name, and Plain. Adding a
// record to the text means changing this count, the kept count and the name list in the first
// test.
constexpr int32_t kWaresFixtureLines = 9;  // item_type lines
// NoObject and the nameless line drop out. Lamp has no obj line either and stays only when the
// area's Lamp lends it an object, so a test that attaches nothing gets one fewer.
constexpr int32_t kWaresFixtureKept = 7;

// Gives each test fresh global tables and an empty arena. The names and ids set here are what the
// expected values in the tests refer to, so reordering them changes those values.
class WaresTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the pool starts, because the pool is carved out of this block through
        // the block's own cursor and end.
        ASSERT_TRUE(FrameworkArenaTake(&frameworkArena, 0x200000));
        ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &frameworkArena.cursor, &frameworkArena.end,
                                           0x100000, 0, nullptr));
        sounds = new SoundInterface;
        ASSERT_TRUE(sounds->Init());
        // The id is the order of adding, and flags is taken from sampleCount before the add raises
        // it. A record that names clank therefore reads back as 2 and creak as 0.
        for (const char* name : {"creak", "hum_lp", "clank"}) {  // ids 0, 1, 2
            SoundSample s{};
            s.name = SoundPoolStrDup(name);
            s.flags = uint32_t(sounds->sampleCount);
            sounds->AddSample(&s);
        }
        LocatorName_Names = kWaresLocators;
        LocatorName_NameCount = int32_t(std::size(kWaresLocators));
        ModelObject_Names = kWaresObjects;
        ModelObject_NameCount = 2;
        // The slot number is the animation id, and the unnamed slots stay null. carry_idle sits in
        // slot 3, so an idle_action of carry_idle is stored as 3.
        animNames.assign(kCharAnimIdCount, nullptr);
        animNames[3] = "carry_idle";
        animNames[7] = "swing";
        animNames[9] = "lunge";
        animNames[10] = "lunge_end";
        animNames[12] = "block";
        CharAnimNames_Set(animNames.data(), nullptr);
        chars[0].fileName = "Villain";
        chars[1].fileName = "Hero";
        CharList_Set(chars, 2);
        // The row number is the particle id that pdeb_kill stores: shard is 0 and chip is 1.
        std::snprintf(PartDefTable[0].name, kPartDefNameSize, "shard");
        std::snprintf(PartDefTable[1].name, kPartDefNameSize, "chip");

        // mkdtemp writes the final name over the X characters, so it needs a writable string. root
        // is set only once the directory exists.
        std::string pattern = (fs::temp_directory_path() / "qo-wares-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        // The device joins its root and the file name, so the root ends in a slash. The tests ask
        // for paths with backslashes, while Write creates the same files with forward slashes.
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        arena.assign(0x10000, 0);
        Rewind();
    }
    // Also runs when an ASSERT in SetUp fails, which is why the members start as null or empty.
    // The sound interface goes before the framework memory is reset, and the block under that
    // memory is freed after the reset.
    void TearDown() override {
        WareKitResetForTests();
        LevelBorrowResetForTests();
        delete sounds;
        SoundInterfaceResetForTests();
        FrameworkMemoryResetForTests();
        std::free(reinterpret_cast<void*>(frameworkArena.base));
        GameplayLookupsResetForTests();
        CharModelsResetForTests();
        CharListsResetForTests();
        PartDefsResetForTests();
        QoFileResetForTests();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Empties the arena by moving the pointers back; the bytes are not cleared. The cursor is
    // rounded up to a multiple of 16, so an address ending in 8 moves on by 8. A nonzero room is
    // counted from that rounded cursor, which lets a test set the free space to the byte; 0 gives
    // the whole vector.
    void Rewind(size_t room = 0) {
        cursor = (reinterpret_cast<uintptr_t>(arena.data()) + 15) & ~uintptr_t(15);
        end = room ? cursor + room : reinterpret_cast<uintptr_t>(arena.data()) + arena.size();
    }
    // Binary mode keeps the file exactly as long as the string, which the tests with a tight arena
    // count on. The unnamed stream closes at the end of the statement, so the text is on disk
    // before a load opens it.
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories(fs::path(root + "/" + rel).parent_path());
        std::ofstream(root + "/" + rel, std::ios::binary) << text;
    }
    GizItemTypeList* LoadFile(const std::string& text) {
        Write("levels/yard/PlayerItemTypes.txt", text);
        return GizItemTypes_Load("levels\\yard\\PlayerItemTypes.txt", nullptr, &cursor, &end);
    }
    // Compares names with case and accepts a null list, so a failed load shows up as a missing
    // type and not as a crash in the helper.
    static const GizItemType* Find(const GizItemTypeList* list, const char* name) {
        for (int32_t i = 0; list && i < list->count; ++i)
            if (std::strcmp(list->types[i].name, name) == 0)
                return &list->types[i];
        return nullptr;
    }

    FrameworkArena frameworkArena{};
    MemoryManager pool{"WaresTestPool"};
    SoundInterface* sounds = nullptr;
    std::vector<const char*> animNames;
    CharTypeInfo chars[2] = {};
    std::string root;
    // Backing store for the loaded lists. cursor and end point into it, so it must not be resized
    // while a test uses them or a list made from them.
    std::vector<uint8_t> arena;
    uintptr_t cursor = 0, end = 0;
};

// Moves a mask into the upper 32 bits of the 64-bit flags: Hi(0x80) is 0x8000000000.
constexpr uint64_t Hi(uint64_t word) { return word << 32; }

TEST_F(WaresTest, TheFileKeepsRecordsWithAnObjectInRoomForEveryItemTypeLine) {
    // Attached before the file is loaded, because the reader looks for an existing Lamp when it
    // meets that name.
    ASSERT_NE(GizItemTypes_AttachTextForTests("item_type Lamp\n{\nobj lamp_obj\ntorch\n"
                                              "hold_time 9\n}\n"),
              nullptr);
    const uintptr_t start = cursor, arenaEnd = end;
    const GizItemTypeList* list = LoadFile(kWaresFixture);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(end, arenaEnd);
    // A 16-byte header plus nine records, although seven are kept: room is taken per item_type
    // line, before it is known which records have an object. The text itself leaves nothing behind
    // in the arena.
    EXPECT_EQ(cursor - start, 16u + kWaresFixtureLines * sizeof(GizItemType));
    ASSERT_EQ(list->count, kWaresFixtureKept);
    const char* names[kWaresFixtureKept] = {"Sword", "Whip",  "Lamp", "Copy",
                                            "Bag",   "Later", "Plain"};
    for (int32_t i = 0; i < kWaresFixtureKept; ++i)
        EXPECT_STREQ(list->types[i].name, names[i]);

    // Flags, the bits the reader adds and the use kinds.
    struct FlagCase {
        const char* type;
        // Sword is the table's 0x1000 plus 0x4 and Hi(0x80), both added by the reader. Whip names
        // whip and sword, giving 0x4000 and 0x1000 plus 0x4, but gets Hi(0x40) in place of the
        // blade bit. Lamp is torch 0x10000 joined with gun 0x1.
        uint64_t flags;
        // A record without any flag word still has use kinds: Later has flags 0 and yet 0x29, the
        // same as Lamp.
        uint16_t useKinds;
    } flagCases[] = {
        {"Sword", 0x1004 | Hi(0x80), 0x92},   // the table's sword and the blade bit
        {"Whip", 0x5004 | Hi(0x40), 0x401},   // whip wins over the blade
        {"Lamp", 0x10001, 0x29},              // the loaded torch, then gun
        {"Copy", 0x1004 | Hi(0x80), 0x92},    // Sword's flags
        {"Bag", 0x10 | Hi(0x8000000), 0x84},  // smash; explode_proximity
        {"Later", 0, 0x29},
    };
    for (const FlagCase& c : flagCases) {
        const GizItemType* t = Find(list, c.type);
        ASSERT_NE(t, nullptr) << c.type;
        EXPECT_EQ(t->flags, c.flags) << c.type;
        EXPECT_EQ(t->useKinds, c.useKinds) << c.type;
    }

    // An already-loaded type starts from the loaded record.
    const GizItemType* lamp = Find(list, "Lamp");
    // The record in the file has no obj line, so both this name and the hold time of 9 come from
    // the area's Lamp.
    EXPECT_STREQ(lamp->objectName, "lamp_obj");
    EXPECT_EQ(lamp->holdTime, 9.0f);

    // reference: Sword's values under Copy's own name and object; a type of
    // later in the file is not found.
    const GizItemType* sword = Find(list, "Sword");
    const GizItemType* copy = Find(list, "Copy");
    EXPECT_STREQ(copy->objectName, "copy_obj");
    // copy_obj is not in the object table. Sword's index 0 must not come across with the
    // reference, or Copy would show the wrong object.
    EXPECT_EQ(copy->objectIndex, -1);
    EXPECT_EQ(sword->objectIndex, 0);
    EXPECT_EQ(copy->holdTime, 2.5f);
    EXPECT_EQ(copy->damage, 3);
    EXPECT_EQ(std::memcmp(&copy->holdLocator, &sword->holdLocator, sizeof copy->holdLocator), 0);

    // A plug id n sets bit n - 1, so ids 1 to 16 fill the 16 bits and id 16 gives 0x8000.
    EXPECT_EQ(sword->plugIds, 0x8000);  // 16 only: 0 and 17 are no plug ids
    // The distance is kept in sixteenths: 2.5 * 16 = 40.
    EXPECT_EQ(Find(list, "Bag")->explodeProximity, 40);
}

TEST_F(WaresTest, LocatorBlocks) {
    const GizItemTypeList* list = LoadFile(kWaresFixture);
    ASSERT_NE(list, nullptr);
    const GizItemLocator& hold = Find(list, "Sword")->holdLocator;
    EXPECT_EQ(hold.locator, 2);
    EXPECT_EQ(hold.scale, 1.0f);  // the scale before the locator line went with the clear
    // maya_offset 10 20 30 is divided by ten and has its z negated, which gives 1, 2, -3.
    EXPECT_FLOAT_EQ(hold.offset.x, 1.0f);
    EXPECT_FLOAT_EQ(hold.offset.y, 2.0f);
    EXPECT_FLOAT_EQ(hold.offset.z, -3.0f);
    // Angles are stored with 65536 steps to a full turn, so 90 degrees is 16384 and 45 is 8192.
    // maya_rot negates x and y and leaves the sign of z: -10 degrees is -1820.4, cut toward zero
    // to -1820.
    EXPECT_EQ(hold.rotation[0], -16384);
    EXPECT_EQ(hold.rotation[1], -8192);
    EXPECT_EQ(hold.rotation[2], -1820);  // truncated, not negated
    EXPECT_EQ(hold.flags, kGizItemLocatorOffset | kGizItemLocatorRotation);
    // Bit n stands for locator n: right_hand is 1 << 2 and back is 1 << 3, together 0xC. belt
    // would need 1 << 16, which a 16-bit mask cannot hold, and nowhere matches no locator name.
    EXPECT_EQ(hold.alsoOccupies, 0x000C);  // back, and its own right_hand; belt sets nothing
    EXPECT_EQ(Find(list, "Whip")->holdLocator.alsoOccupies, 0x0002);

    // Four put-away blocks: back, hip, root (no slot left: dropped), back
    // again (into its slot).
    const GizItemType* bag = Find(list, "Bag");
    // Several small counts are packed here: put-away locators in the lowest two bits, streak
    // offsets in the next two, fight actions from bit 4. The third streak_offset found no slot and
    // is not counted.
    EXPECT_EQ(bag->counts, 2 | 2 << 2);  // two put-away locators, two streak offsets
    const GizItemLocator& back = bag->putAwayLocators[0];
    const GizItemLocator& hip = bag->putAwayLocators[1];
    EXPECT_EQ(back.locator, 3);
    // Comes from the first back block. The later back block went into the same slot and added
    // scale 4 without wiping the offset, unlike a locator line that opens a new slot.
    EXPECT_EQ(back.offset.x, 1.0f);
    EXPECT_EQ(back.flags, kGizItemLocatorOffset);
    EXPECT_EQ(back.scale, 4.0f);
    EXPECT_EQ(back.alsoOccupies, 0x0008);
    EXPECT_EQ(hip.locator, 4);
    // Plain rot keeps the sign, where maya_rot would give -16384 for the same 90 degrees.
    EXPECT_EQ(hip.rotation[0], 16384);
    EXPECT_EQ(hip.flags, kGizItemLocatorRotation);
    EXPECT_EQ(hip.scale, 1.0f);
    EXPECT_EQ(bag->holdLocator.locator, -1);
}

TEST_F(WaresTest, KeywordsAndDefaults) {
    const GizItemTypeList* list = LoadFile(kWaresFixture);
    ASSERT_NE(list, nullptr);
    const GizItemType* bag = Find(list, "Bag");
    // shoot_offset is stored as written. maya_special_offset, checked next, is scaled by a tenth
    // with z negated, like maya_offset.
    EXPECT_EQ(bag->shootOffset.z, 3.0f);
    EXPECT_FLOAT_EQ(bag->specialOffset.x, 1.0f);
    EXPECT_FLOAT_EQ(bag->specialOffset.z, -3.0f);
    EXPECT_EQ(bag->streakOffsets[1].y, 2.0f);

    const GizItemType* later = Find(list, "Later");
    EXPECT_EQ(later->actions[kGizItemActionIdle], 3);
    // A name that is not in the animation table gives -1, and the rest of the record is still
    // read.
    EXPECT_EQ(later->actions[kGizItemActionThrow], -1);
    EXPECT_EQ(later->lungeAction[0], 9);
    EXPECT_EQ(later->lungeAction[1], 10);
    EXPECT_EQ(later->fightActions[1], 7);
    // fight1_action and fight2_action both name swing; the count covers both, so a repeated
    // animation is not merged.
    EXPECT_EQ((later->counts & kGizItemFightCountMask) >> 4, 2);
    // The digit in the keyword picks the slot: block3_action fills index 2 even though no block1
    // or block2 came before it.
    EXPECT_EQ(later->blockActions[2], 12);
    EXPECT_EQ(later->sounds[kGizItemSfxPickup], 2);
    // 0 is a real sound id, so an unset or unknown sound has to be -1.
    EXPECT_EQ(later->sounds[kGizItemSfxLungeMiss], 0);
    EXPECT_EQ(later->sounds[kGizItemSfxBash], -1);
    EXPECT_EQ(later->shatterParticles[0], -1);
    // Repeated names take a slot each, so shard appears twice as row 0.
    const int16_t parts[kGizItemShatterCount] = {0, 1, 0};  // the fourth found no slot
    EXPECT_EQ(std::memcmp(later->shatterParts, parts, sizeof parts), 0);
    EXPECT_EQ(later->iconCharacter, 1);
    // The field holds 15 characters and the terminator; the rest of the longer name is cut off.
    EXPECT_STREQ(later->boltType, "a_very_long_bol");
    EXPECT_EQ(later->maxAmmo, 30);
    EXPECT_EQ(later->rating, 4);
    EXPECT_EQ(later->lifetime, 12.5f);
    EXPECT_EQ(later->respawnTime, 7.0f);
    EXPECT_EQ(later->pickupTime, 0.5f);
    // This line follows unknown_word in the text, so the value also shows that an unknown keyword
    // is skipped without ending the record.
    EXPECT_EQ(later->specialOffset.y, 2.0f);

    // A record with an object alone holds the defaults.
    const GizItemType* plain = Find(list, "Plain");
    EXPECT_EQ(plain->objectIndex, 1);
    EXPECT_EQ(plain->holdTime, 5.0f);
    EXPECT_EQ(plain->respawnTime, 0.0f);
    EXPECT_EQ(plain->counts, 0);
    EXPECT_EQ(plain->iconCharacter, -1);
    // Unset streak offsets have all bits set, which as a float is a NaN. A NaN never equals
    // anything, itself included, so the check copies the bytes out and compares them as integers.
    uint32_t streak[6];
    std::memcpy(streak, plain->streakOffsets, sizeof streak);
    for (uint32_t word : streak)
        EXPECT_EQ(word, 0xFFFFFFFFu);
    for (const GizItemLocator* l :
         {&plain->holdLocator, &plain->putAwayLocators[0], &plain->putAwayLocators[1]}) {
        EXPECT_EQ(l->locator, -1);
        EXPECT_EQ(l->scale, 1.0f);
    }
    for (int16_t v : plain->sounds)
        EXPECT_EQ(v, -1);
    for (int16_t v : plain->moreActions)
        EXPECT_EQ(v, -1);
    for (int16_t v : plain->actions)
        EXPECT_EQ(v, -1);
}

// Values too large for their fields saturate instead of wrapping (or
// overflowing the conversion).
TEST_F(WaresTest, NumbersTooLargeForTheirFieldsSaturate) {
    // Far pushes the values past the top of their fields and Near below zero. The negative and
    // positive rotations reach both ends of the 32-bit range.
    const char* text =
        "item_type Far\n{\nobj a\nexplode_proximity 100\nhold_locator\n{\nlocator back\n"
        "maya_rot -20000000 20000000 360\n}\n"
        "damage 256\nmax_ammo 70000\nrating 2147483647\n}\n"
        "item_type Near\n{\nobj b\nexplode_proximity -3\n"
        "damage -1\nmax_ammo -256\nrating -70000\n}\n";
    const GizItemTypeList* list =
        GizItemTypes_LoadText("big", text, int32_t(std::strlen(text)), &cursor, &end);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2);
    struct Case {
        const char* what;
        uint8_t far, near;
    } cases[] = {
        {"explode_proximity", list->types[0].explodeProximity, list->types[1].explodeProximity},
        {"damage", list->types[0].damage, list->types[1].damage},
        {"max_ammo", list->types[0].maxAmmo, list->types[1].maxAmmo},
        {"rating", list->types[0].rating, list->types[1].rating},
    };
    for (const Case& c : cases) {
        // Plain narrowing to a byte would turn 256 into 0 and 70000 into 112. Below zero, -1 would
        // become 255.
        EXPECT_EQ(c.far, 255) << c.what;
        EXPECT_EQ(c.near, 0) << c.what;
    }
    // The keyword itself sets the flag, even when its distance of -3 is clamped to 0.
    EXPECT_EQ(list->types[1].flags, kGizItemFlagProximity);
    const int32_t* rot = list->types[0].holdLocator.rotation;
    // 20000000 degrees is about 3.6 billion steps, beyond int32. The limit is 2147483520, the
    // largest float below 2^31, since 2147483647 would round up to 2^31 as a float and not fit.
    // The signs are swapped because maya_rot negates x and y.
    EXPECT_EQ(rot[0], 2147483520);
    EXPECT_EQ(rot[1], -2147483520);
    // A full turn stays 65536 and is not reduced to 0.
    EXPECT_EQ(rot[2], 65536);
}

TEST_F(WaresTest, FlagWords) {
    // The whole table, row by row, in its order.
    const struct {
        const char* name;
        // A mask may share bits with another word or hold more than one: machinegun is the same
        // bit as gun, and ai_can_throw includes the 0x20 of throw.
        uint64_t mask;
    } table[] = {
        {"gun", 0x1},
        {"bash", 0x8},
        {"throw", 0x20},
        {"smash", 0x10},
        {"dig", 0x100},
        {"fix", 0x200},
        {"paddle", 0x20000},
        {"banana", 0x400000},
        {"torch", 0x10000},
        {"crank_handle", 0x400},
        {"explode", 0x40},
        {"cannot_be_put_away", Hi(0x20)},
        {"hide_inside", Hi(0x8)},
        {"metal", 0x2000000},
        {"spear", 0x2000},
        {"machinegun", 0x1},
        {"book", 0x800},
        {"supercarry", 0x4000000},
        {"whip", 0x4000},
        {"no_bounce", 0x80000000},
        {"can_destroy_shiny", Hi(0x2)},
        {"throw_cant_stun", Hi(0x80000)},
        {"sword", 0x1000},
        {"can_pickup_thrown", 0x40000000},
        {"can_throw_with_attack_button", Hi(0x40000)},
        {"ai_can_throw", 0x20000020},
        {"terrain", Hi(0x800)},
        {"cannot_snatch_off_opponent", Hi(0x2000)},
        {"cannot_whip_grab", Hi(0x1000)},
        {"no_jump_shoot", Hi(0x200)},
        {"destroy_on_impact", 0x80},
        {"combo", 0x8000},
        {"target_auto_collects", Hi(0x10000)},
        {"can_shoot_and_run", Hi(0x100)},
        {"pickup_glow", Hi(0x10)},
        {"party_cant_use", Hi(0x400)},
        {"wrong_chalice", 0x1000000},
        {"can_shoot_shiny", Hi(0x4)},
        {"pushbackactiveplayers", 0x10000000},
        {"ingredient", 0x40000},
        {"spoon", 0x80000},
        {"lightbeam", 0x100000},
        {"variable_ammo", Hi(0x8000)},
        {"immune_to_phobia", 0x200000},
        {"blacksleep", 0x800000},
        {"Perfume", Hi(0x1000000)},
        {"stun", Hi(0x20000)},
        {"deflect_bolts", Hi(0x4000)},
        {"ai_can_drop_default", Hi(0x100000)},
        {"destroy_target_impact", Hi(0x200000)},
        {"bash_when_behind", Hi(0x400000)},
        {"shake", Hi(0x2000000)},
        {"can_destroy_fire", Hi(0x4000000)},
        {"stay_out", Hi(0x10000000)},
        {"cannot_be_taken_out", Hi(0x20000000)},
        {"no_combat_roll", Hi(0x40000000)},
        {"dont_hide", Hi(0x80000000)},
    };
    std::set<std::string> names;
    int32_t rows = 0;
    for (const GizItemFlagName* row = GizItemFlagNames; row->name; ++row, ++rows) {
        names.insert(row->name);
        // Extra rows are still counted but not compared, so a longer table fails on the row count
        // below and does not read past the expected one.
        if (rows < int32_t(std::size(table))) {
            EXPECT_STREQ(row->name, table[rows].name) << "row " << rows;
            EXPECT_EQ(row->mask, table[rows].mask) << row->name;
        }
    }
    EXPECT_EQ(rows, int32_t(std::size(table)));
    // The set drops repeats, so a word listed twice makes it smaller than the table.
    EXPECT_EQ(names.size(), std::size(table));
    EXPECT_EQ(GizItemFlagNames[rows].mask, 0u);
    struct Case {
        const char* name;
        uint64_t mask;
    } cases[] = {
        {"ai_can_throw", 0x20000020},  {"SWORD", 0x1000},
        {"machinegun", 0x1},           {"perfume", Hi(0x1000000)},
        {"dont_hide", Hi(0x80000000)}, {"throw_cant_stun", Hi(0x80000)},
        {"no_bounce", 0x80000000},     {"cannot_be_put_away", Hi(0x20)},
    };
    for (const Case& c : cases) {
        // Starts with a bit that no row uses. It must survive the call, which shows that the mask
        // is joined to the flags and does not replace them. SWORD and perfume show that case is
        // ignored.
        uint64_t flags = Hi(0x1);
        EXPECT_TRUE(ItemFlags_FromName(c.name, &flags)) << c.name;
        EXPECT_EQ(flags, c.mask | Hi(0x1)) << c.name;
    }
    uint64_t flags = 0;
    EXPECT_FALSE(ItemFlags_FromName("blade", &flags));
    EXPECT_FALSE(ItemFlags_FromName(nullptr, &flags));
    EXPECT_EQ(flags, 0u);
}

TEST_F(WaresTest, FilesThatGiveNoListLeaveTheArenaEndAsItWas) {
    const uintptr_t arenaEnd = end;
    // 26 bytes long. The third case below offers 25, one too few for the text; the fourth offers
    // 126, which holds the text but not a header and record beside it.
    const std::string one = "item_type Key\n{\nobj key\n}\n";
    struct Case {
        const char* what;
        std::string text;  // empty: no file
        size_t room;       // 0: the whole arena
    } cases[] = {
        {"no file", "", 0},
        {"no item_type line", "obj key\n}\n", 0},
        {"the file does not fit", one, one.size() - 1},
        {"the records do not fit beside the file", one, one.size() + 100},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        fs::remove(root + "/levels/yard/PlayerItemTypes.txt", ec);
        Rewind(c.room);
        const uintptr_t start = cursor, caseEnd = end;
        const GizItemTypeList* list =
            c.text.empty()
                ? GizItemTypes_Load("levels\\yard\\PlayerItemTypes.txt", nullptr, &cursor, &end)
                : LoadFile(c.text);
        EXPECT_EQ(list, nullptr) << c.what;
        EXPECT_EQ(end, caseEnd) << c.what;
        // Only a file too big for the arena is checked for an untouched cursor; the other cases
        // promise just that end is put back.
        if (c.room && c.room < c.text.size()) {
            EXPECT_EQ(cursor, start) << c.what;  // refused before anything was taken
        }
    }
    Rewind();
    EXPECT_EQ(end, arenaEnd);
    // The same text loads once the whole arena is free, so the refusals above came from the lack
    // of room.
    const GizItemTypeList* list = LoadFile(one);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 1);
    EXPECT_EQ(end, arenaEnd);
}

// A pak image with one member.
std::vector<uint8_t> Wares_pak(const char* member, const std::string& text) {
    // Three header words and one entry of seven words fill the first 40 bytes, so the name starts
    // right behind them. The text starts at 128, which leaves 88 bytes for the name and its
    // terminator; a longer name would be overwritten by the text.
    const uint32_t nameAt = 12 + 28, dataAt = 64 + 64;
    std::vector<uint8_t> image(dataAt + text.size(), 0);
    const uint32_t words[10] = {
        0x12345678u, 1, uint32_t(image.size()), nameAt, dataAt, uint32_t(text.size()), 0, 0, 0, 0};
    std::memcpy(image.data(), words, sizeof words);
    std::memcpy(image.data() + nameAt, member, std::strlen(member) + 1);
    std::memcpy(image.data() + dataAt, text.data(), text.size());
    return image;
}

TEST_F(WaresTest, APakMemberIsReadInPlace) {
    // The member is stored without the leading levels directory, although the load asks for the
    // full path.
    const std::vector<uint8_t> pak = Wares_pak("yard\\PlayerItemTypes.txt", kWaresFixture);
    const uintptr_t start = cursor, arenaEnd = end;
    const GizItemTypeList* list =
        GizItemTypes_Load("levels\\yard\\PlayerItemTypes.txt", pak.data(), &cursor, &end);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, kWaresFixtureKept - 1);  // no Lamp loaded before: it has no object
    EXPECT_EQ(end, arenaEnd);
    EXPECT_EQ(cursor - start, 16u + kWaresFixtureLines * sizeof(GizItemType));
    // The pak is searched alone: a file on disk does not stand in for a
    // missing member.
    Write("levels/kiln/PlayerItemTypes.txt", kWaresFixture);
    EXPECT_EQ(GizItemTypes_Load("levels\\kiln\\PlayerItemTypes.txt", pak.data(), &cursor, &end),
              nullptr);
}

TEST_F(WaresTest, LookupsSearchTheWorldsSetsThenTheAreas) {
    // Key and Gem become the area's types 0 and 1. Key and its sounds return in the world's set
    // below, to show which one wins and that sounds are not listed twice.
    ASSERT_NE(GizItemTypes_AttachTextForTests("item_type Key\n{\nobj k\nsfx_pickup clank\n"
                                              "sfx_putdown creak\n}\n"
                                              "item_type Gem\n{\nobj g\nbash\n}\n"),
              nullptr);
    const char* text =
        "item_type KEY\n{\nobj k2\nsfx_pickup hum_lp\nsfx_shoot clank\n}\n"
        "item_type Rod\n{\nobj r\n}\n";
    const GizItemTypeList* own =
        GizItemTypes_LoadText("own", text, int32_t(std::strlen(text)), &cursor, &end);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->count, 2);
    ZuboSetCollection sets;
    ZuboSet set{};
    // The cast is needed because the set holds a writable list; AssignIndices then stores the type
    // indices in these records.
    set.playerItemTypes = const_cast<GizItemTypeList*>(own);
    ZuboSetNode node{};
    node.set = &set;
    sets.sets.InsertAfter(&node, nullptr);
    GizItemTypes_AssignIndices(set.playerItemTypes, &sets);
    EXPECT_EQ(own->types[0].typeIndex, 2);  // 0 and 1 are the area's
    EXPECT_EQ(own->types[1].typeIndex, 3);
    WorldInfo world{};
    world.zuboSets = &sets;

    // Names match without regard to case, and the world's KEY hides the area's Key. Without a
    // world only the area is searched.
    EXPECT_STREQ(GizItemTypes_FindByName(&world, "key")->objectName, "k2");
    EXPECT_STREQ(GizItemTypes_FindByName(nullptr, "key")->objectName, "k");
    EXPECT_EQ(GizItemTypes_FindByName(&world, nullptr), nullptr);
    struct IndexCase {
        const WorldInfo* world;
        const char* name;
        uint16_t index;
    } indexCases[] = {{&world, "Key", 2},       {nullptr, "Key", 0},
                      {&world, "gem", 1},       {nullptr, "rod", 0xFFFF},
                      {&world, "coin", 0xFFFF}, {&world, nullptr, 0xFFFF}};
    for (const IndexCase& c : indexCases)
        EXPECT_EQ(GizItems_FindTypeIndex(c.world, c.name), c.index) << (c.name ? c.name : "null");
    EXPECT_STREQ(GizItemTypes_FindByIndex(&world, 3)->name, "Rod");
    EXPECT_EQ(GizItemTypes_FindByIndex(nullptr, 3), nullptr);
    EXPECT_EQ(GizItemTypes_FindByIndex(&world, -1), nullptr);
    // Types that got no index carry this value, so it must not lead to a record.
    EXPECT_EQ(GizItemTypes_FindByIndex(&world, kGizItemNoTypeIndex), nullptr);

    uint64_t mask = 0;
    GizItems_AddTypesWithFlags(&world, 0x8, &mask);
    // Bit n stands for type index n. Gem, index 1, is the one type with bash (0x8), which gives 1
    // << 1.
    EXPECT_EQ(mask, 0x2u);

    // The area's sounds first, each once.
    int32_t ids[8] = {};
    int32_t count = 0;
    GizItemTypes_CollectSounds(&world, ids, &count, 8);
    // The area's Key gives clank (2) and creak (0), then the world's KEY adds hum_lp (1). Its
    // clank is already listed and is skipped.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], 0);
    EXPECT_EQ(ids[2], 1);
    count = 0;
    GizItemTypes_CollectSounds(&world, ids, &count, 2);
    EXPECT_EQ(count, 2);

    // The node lives on the stack and is destroyed before the collection, so it is unlinked first
    // to leave no dangling link in the list.
    sets.sets.Remove(&node);
}

TEST_F(WaresTest, TypeIndicesStopBelow255) {
    std::string text;
    for (int32_t i = 0; i < 256; ++i)
        text += "item_type t" + std::to_string(i) + "\n{\nobj o\n}\n";
    GizItemTypeList* list = GizItemTypes_AttachTextForTests(text.c_str());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 256);
    EXPECT_EQ(list->types[254].typeIndex, 254);
    // The 256th type stays in the list but gets no index. Looking up its index by name then gives
    // 0xFFFF, the same answer as for an unknown name.
    EXPECT_EQ(list->types[255].typeIndex, kGizItemNoTypeIndex);
    EXPECT_EQ(GizItems_FindTypeIndex(nullptr, "t254"), 254);
    EXPECT_EQ(GizItems_FindTypeIndex(nullptr, "t255"), 0xFFFF);
}

}  // namespace
