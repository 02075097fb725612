#include "game/characters/CharTypeAssign.h"

#include "game/characters/tests/RtlTestLights.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharModelParts.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharAnimSelect.h"
#include "game/characters/CharAppearanceSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharGait.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/customiser_fixture.h"
#include "game/frontend/ShopPendingSeams.h"
#include "game/hud/TrackedPairSeams.h"
#include "game/interactions/PlayerPads.h"
#include "game/levels/leveldata.h"

namespace {

constexpr int32_t kAssignTypes = 6;
const char* const kAssignSlotNames[] = {"None", "Head", "Body",  "Pants",
                                        "Legs", "Arms", "Hands", "Back"};

// Records of the pad table in use.
int32_t CharTypeAssignPadsInUse() {
    int32_t n = 0;
    for (const PadInput& record : PlayerPads)
        n += (record.flags & kPadInputInUse) ? 1 : 0;
    return n;
}

// Six types standing in for the level's list: 0 to 2 generic minifigures of
// group 3 (0 and 1 with parts, 2 without), 3 a plain type, 4 the whip, 5 a
// type without a model. A record to put them on.
class CharTypeAssignTest : public CustomiserFixture<kAssignTypes> {
protected:
    CharTypeAssignTest()
        : CustomiserFixture("type assignment tests", "type assignment: framework") {}

    void SetUp() override {
        CharModelsResetForTests();
        ASSERT_NO_FATAL_FAILURE(CustomiserFixture::SetUp());
        CharSysSettings settings{};
        settings.materialSlotNames = kAssignSlotNames;
        settings.materialSlotCount = 8;
        CharSys_InstallSettings(settings);
        static const char* const kNames[kAssignTypes] = {"mini_a", "mini_b", "mini_c",
                                                         "plain",  "whip",   "nomodel"};
        for (int32_t t = 0; t < kAssignTypes; ++t) {
            types[t].fileName = kNames[t];
            types[t].typeId = int16_t(t);
            types[t].nameTextId = -1;
            for (float& d : types[t].defaults)
                d = 1.0f;
            data[t] = *CharTypes_DefaultRecord();
            data[t].hitPoints = uint8_t(10 + t);
            data[t].shieldHitPoints = 7;
            data[t].layerMasks[kCharLayersDefault] = 0x1;
            if (t < 5)
                types[t].definition = Model(t);
        }
        for (int32_t t = 0; t < 3; ++t)
            data[t].group = 3;
        // Parts: type 0 "a..." textures, type 1 "b..."; type 2 has none.
        for (int32_t slot = 1; slot < 8; ++slot) {
            CharModel_SetMaterial(defs[0], slot,
                                  (std::string("a") + kAssignSlotNames[slot]).c_str());
            CharModel_SetMaterial(defs[1], slot,
                                  (std::string("b") + kAssignSlotNames[slot]).c_str());
        }
        ch.reset(new GameObject{});
        QoSeamsResetForTests();
        CharTypeAssignResetForTests();
        PlayerPadsResetForTests();
        CharResetSeamsResetForTests();
        TrackedPairSeamsResetForTests();
        CharEffectSeamsResetForTests();
        QoRandResetForTests();
        savedContexts[0] = CharContextId_PickingUpHat;
        savedContexts[1] = CharContextId_BeenTakenOver;
        savedContexts[2] = CharContextId_WallShuffle;
    }
    void TearDown() override {
        if (ch)
            Char_FreeInstances(ch.get());
        ch.reset();
        // What a test points at its own locals or sets for itself goes back
        // here, so that an assertion ending a test early leaks none of it.
        ExtraModelList_CloakType = nullptr;
        world.area = nullptr;
        CharContextId_PickingUpHat = savedContexts[0];
        CharContextId_BeenTakenOver = savedContexts[1];
        CharContextId_WallShuffle = savedContexts[2];
        CharTypeAssignResetForTests();
        PlayerPadsResetForTests();
        CharResetSeamsResetForTests();
        TrackedPairSeamsResetForTests();
        CharSysSettingsResetForTests();
        QoSeamsResetForTests();
        QoRandResetForTests();
        CustomiserFixture::TearDown();
    }

    // A seed whose four picks among the donors (0 own, then the others in
    // list order) are these.
    static uint32_t SeedFor(const int (&picks)[4], uint32_t donors = 2) {
        for (uint32_t seed = 1; seed < 100000; ++seed) {
            QoRandSetSeed(seed);
            bool match = true;
            for (int pick : picks)
                match = match && int(QoRand() % donors) == pick;
            if (match)
                return seed;
        }
        ADD_FAILURE() << "no seed";
        return 0;
    }

    std::unique_ptr<GameObject> ch;
    int32_t savedContexts[3] = {};
};

// ---- Boot tables ------------------------------------------------------------------

TEST_F(CharTypeAssignTest, InitDefaultsResetsRecordsAndFillsNamesAndHooksThenResolvesNames) {
    data[0].hitPoints = 99;
    data[0].group = 7;
    types[1].nameTextId = 42;
    const CharTypeHandler own = [](GameObject*) {};
    types[2].handler = own;
    int16_t whip = 123, missing = 123, monkey = 123;
    const CharTypeNameRow rows[] = {
        {"WHIP", &whip}, {"no_such_type", &missing}, {"mini_b", &monkey}, {nullptr, nullptr}};
    CharTypes_InitDefaults(rows);
    EXPECT_EQ(std::memcmp(&data[0], CharTypes_DefaultRecord(), sizeof(CharTypeData)), 0);
    EXPECT_EQ(data[0].group, 0xFF);
    EXPECT_EQ(data[0].hatLayer, -1);
    EXPECT_EQ(data[0].whipType, -1);
    // Locators and action overrides start at none, not at locator or anim 0.
    for (int8_t locator : data[0].singleLocators)
        EXPECT_EQ(locator, -1);
    for (int16_t action : data[0].actions)
        EXPECT_EQ(action, -1);
    // So do the other fields with a "none": no sample, bolt, weapon model,
    // item, feared type, variant, security type or locator 0 by default.
    const CharTypeData& d = data[0];
    EXPECT_EQ(d.polygonJoints[0], -1);
    EXPECT_EQ(d.extraSounds[0], -1);
    EXPECT_EQ(d.sounds[kCharSoundDie], -1);
    EXPECT_EQ(d.sounds[kCharSoundSiren], -1);
    EXPECT_EQ(d.boltType, -1);
    EXPECT_EQ(d.defaultTorpedoType, -1);
    EXPECT_EQ(d.weapon, -1);
    EXPECT_EQ(d.defaultItems[4].itemType, -1);
    EXPECT_EQ(d.defaultItems[4].flags, 0);
    EXPECT_EQ(d.fear, -1);
    EXPECT_EQ(d.riderAction, -1);
    EXPECT_EQ(d.wandSpark, -1);
    EXPECT_EQ(d.headlights[4].locator, -1);
    EXPECT_EQ(d.variant, 0xFF);
    EXPECT_EQ(d.securityType, 0xFF);
    EXPECT_EQ(d.streakColours[3], 0xFF);
    EXPECT_EQ(d.streakLocators[3][1], 0xFF);
    EXPECT_EQ(d.handLocators[1], 0xFF);
    EXPECT_EQ(d.pivotLocators[0], 0xFF);
    EXPECT_EQ(d.debrisLocators[1], 0xFF);
    EXPECT_EQ(d.awkwardLocators[3], 0xFF);
    EXPECT_EQ(d.spells[2].slot, 0xFF);
    // Fields without a "none" stay 0.
    EXPECT_EQ(d.walkSpeed, 0.0f);
    EXPECT_EQ(d.locatorTable[0], 0);
    EXPECT_EQ(d.securityAccess, 0);
    EXPECT_EQ(d.customiserIdentity, 0);
    EXPECT_EQ(types[0].nameTextId, kCharTypeDefaultNameText);
    EXPECT_EQ(types[1].nameTextId, 42);  // its own name is kept
    EXPECT_EQ(types[0].handler, &CharAction_Default);
    EXPECT_EQ(types[0].handler2, &CharAnim_Default);
    EXPECT_EQ(types[2].handler, own);
    EXPECT_EQ(whip, 4);  // names compare without case
    EXPECT_EQ(missing, -1);
    EXPECT_EQ(monkey, 1);
    // The boot's own table names the whip and the two monkeys.
    CharTypes_InitDefaults(CharTypes_NamedTypes);
    EXPECT_EQ(CharTypeId_Whip, 4);
    EXPECT_EQ(CharTypeId_Monkey, -1);
    EXPECT_EQ(CharTypeId_MonkeyNoHat, -1);
}

TEST_F(CharTypeAssignTest, InstallHooksSetsTheHooksOfEachTypeClassInOrder) {
    // Type 0 takes each class in turn; a later class replaces an earlier
    // one, and a class without an anim hook keeps the one already there.
    constexpr uint32_t kCannon = 0x800;
    const struct {
        uint32_t abilities, kindFlags;
        uint8_t group;
        CharTypeHandler action, anim;
    } cases[] = {
        {0, 0, 0xFF, CharAction_Default, CharAnim_Default},
        {kCannon, 0, 0xFF, CharAction_Cannon, CharAnim_CannonHook},
        {0, kCharTypeKindVehicle, 0xFF, CharAction_Vehicle, CharAnim_Vehicle},
        {0, kCharTypeKindBeast, 0xFF, CharAction_Beast, CharAnim_Default},
        {0, 0, 7, CharAction_Kind7, CharAnim_Default},
        {0, 0, 13, CharAction_Vehicle, CharAnim_Vehicle},
        {kCannon, kCharTypeKindVehicle, 0xFF, CharAction_Vehicle, CharAnim_Vehicle},
        {0, kCharTypeKindVehicle | kCharTypeKindBeast, 0xFF, CharAction_Beast, CharAnim_Vehicle},
        {kCannon, kCharTypeKindBeast, 7, CharAction_Kind7, CharAnim_CannonHook},
    };
    for (const auto& c : cases) {
        types[0].handler = types[0].handler2 = nullptr;
        CharTypes_InitDefaults(nullptr);
        data[0].abilities = c.abilities;
        types[0].kindFlags = c.kindFlags;
        data[0].group = c.group;
        CharTypes_InstallHooks();
        EXPECT_EQ(types[0].handler, c.action)
            << std::hex << c.abilities << " " << c.kindFlags << " " << std::dec << int(c.group);
        EXPECT_EQ(types[0].handler2, c.anim)
            << std::hex << c.abilities << " " << c.kindFlags << " " << std::dec << int(c.group);
    }
    // The special type the game names comes last, over its class.
    types[5].kindFlags = kCharTypeKindVehicle;
    const int16_t special = 5;
    CharTypes_SpecialType = &special;
    CharTypes_InstallHooks();
    EXPECT_EQ(types[5].handler, &CharAction_Special);
    EXPECT_EQ(types[5].handler2, &CharAnim_Special);
}

TEST_F(CharTypeAssignTest, SetHooksMatchesEveryFilterAndSetsOnlyWhatIsGiven) {
    CharTypes_InitDefaults(nullptr);
    types[0].kindFlags = 0x3;
    types[1].kindFlags = 0x1;
    data[0].abilities = data[1].abilities = 0x10;
    data[0].group = data[1].group = 3;
    CharTypes_SetHooks(0x3, 0x1, 0x10, 0x10, 3, CharAction_Kind7, nullptr, 9);
    EXPECT_EQ(types[0].handler, &CharAction_Default);  // kind flags differ
    EXPECT_EQ(types[1].handler, &CharAction_Kind7);
    EXPECT_EQ(types[1].handler2, &CharAnim_Default);  // null hook: kept
    EXPECT_EQ(types[1].handlerValue, 9);
    EXPECT_EQ(types[2].handler, &CharAction_Default);  // ability differs
    EXPECT_EQ(types[3].handler, &CharAction_Default);  // group differs
}

// ---- Type assignment -------------------------------------------------------------------

TEST_F(CharTypeAssignTest, RefusalLeavesTheRecordAsItWas) {
    ch->health = 3;
    ch->typeIndex = 2;
    ch->modeFlags = 0x55;
    std::vector<unsigned char> before(sizeof(GameObject));
    std::memcpy(before.data(), static_cast<void*>(ch.get()), sizeof(GameObject));
    for (int32_t id : {-1, 500, 100000, 5}) {  // out of range, and a type without a model
        Shop_PendingType = 4;
        EXPECT_EQ(Char_SetType(ch.get(), id, 1), 0) << id;
        EXPECT_EQ(std::memcmp(before.data(), static_cast<void*>(ch.get()), sizeof(GameObject)), 0)
            << id;
        EXPECT_EQ(Shop_PendingType, -1);  // the shop's pending type is cleared all the same
    }
    EXPECT_EQ(Char_SetType(nullptr, 3, 1), 0);
}

TEST_F(CharTypeAssignTest, SetTypeFillsTheRecordFromTheType) {
    AreaData area{};
    world.area = &area;
    data[3].abilities = 0x20000 | 0x8000;  // a girl, a ghost
    data[3].flagWords[0] = 0x10000;        // a crowd character
    types[3].defaults[1] = 0.4f;           // third size
    types[3].defaults[2] = -0.5f;          // foot offset
    types[3].defaults[3] = 0.6f;           // height
    types[3].defaults[4] = 2.0f;           // draw scale
    Character* body = reinterpret_cast<Character*>(uintptr_t(0x1000));
    ch->body = body;
    ch->playerIndex = 1;
    ch->ctx.ctxTimer = 5.0f;  // transient: cleared
    ASSERT_EQ(Char_SetType(ch.get(), 3, 1), 1);
    EXPECT_STREQ(ch->name, "plain");
    EXPECT_EQ(ch->type, &types[3]);
    EXPECT_EQ(ch->typeIndex, 3);
    ASSERT_NE(ch->charInst, nullptr);
    EXPECT_EQ(ch->charInst->definition, defs[3]);
    EXPECT_EQ(ch->charInst->owner, ch.get());
    EXPECT_EQ(ch->anim.instance, ch->charInst);
    EXPECT_EQ(ch->layerMask, 0x1u);
    EXPECT_EQ(ch->modeFlags, 0x4000u | 0x40u | 0x20000u);
    EXPECT_EQ(ch->playerIndex, -1);
    EXPECT_EQ(ch->ctx.contextId, -1);
    EXPECT_EQ(ch->ctx.ctxTimer, 0.0f);
    EXPECT_EQ(ch->rideIndex, 255);
    ASSERT_NE(ch->input, nullptr);
    EXPECT_EQ(CharTypeAssignPadsInUse(), 1);
    EXPECT_EQ(ch->maxHealth, 13);
    EXPECT_EQ(ch->health, 13);
    EXPECT_EQ(ch->shieldHits, 7);
    EXPECT_EQ(ch->healthLevel, 4);
    EXPECT_EQ(ch->ai.routeSetEntry, 255);
    EXPECT_EQ(ch->heldItemType, -1);  // no starting item yet (0 is an item type)
    EXPECT_EQ(ch->scale, 2.0f);
    EXPECT_EQ(ch->drawScale, 2.0f);
    EXPECT_EQ(ch->typeSizes[0], -0.5f);
    EXPECT_EQ(ch->typeSizes[1], 0.6f);
    EXPECT_EQ(ch->typeSizes[2], 0.4f);
    // The radius comes from this type's base radius even on a fresh record,
    // and the body and collision size follow it.
    EXPECT_FLOAT_EQ(ch->radius, 2.0f * 0.4f);
    EXPECT_FLOAT_EQ(ch->halfHeight, ch->radius * (0.6f + 0.5f) / (2.0f * 0.4f));
    EXPECT_FLOAT_EQ(ch->collisionRadius, ch->radius);
    EXPECT_EQ(ch->stepValue, 0.5f);
    EXPECT_EQ(ch->pos.x, 0.0f);  // the start point (none yet: the origin)
    EXPECT_EQ(ch->lastSafePos.y, ch->pos.y);
    EXPECT_EQ(ch->moveFlags3 & 0x20000u, 0x20000u);
    for (int16_t weapon : ch->weapons)  // a type naming no bolt or weapon has none
        EXPECT_EQ(weapon, -1);
    EXPECT_EQ(ch->rideBody, body);
    EXPECT_EQ(ch->idleAnim, ch->idleAnimId);  // started as the idle anim in mode 2
    EXPECT_EQ(ch->idlePrevAnim, -1);
    EXPECT_TRUE(RtlTestLights_Lit(ch.get()));
    EXPECT_EQ(QoSeamCalls("Char_AppearanceSetup"), 1);
    EXPECT_EQ(QoSeamCalls("Char_AppearanceExtraSetup"), 1);
    EXPECT_EQ(QoSeamCalls("CharBlock_Setup"), 1);
    EXPECT_EQ(QoSeamCalls("Collection_SetupCharacter"), 1);
    EXPECT_LT(QoSeamFirstCall("CharBlock_Setup"), QoSeamFirstCall("Collection_SetupCharacter"));

    // Again, without the set-up flag, in an area that forbids mode bit 0x40:
    // the old instance and input record go back, nothing leaks.
    area.flags = 0x40000;
    data[3].abilities = 0;
    data[3].flagWords[0] = 0;
    ch->moveFlags3 = 0x20000;
    ASSERT_EQ(Char_SetType(ch.get(), 3, 0), 1);
    EXPECT_EQ(ch->modeFlags, 0u);
    EXPECT_EQ(ch->moveFlags3 & 0x20000u, 0u);
    EXPECT_EQ(CharTypeAssignPadsInUse(), 1);
    EXPECT_EQ(g_charInstList.Count(), 1);
    EXPECT_EQ(QoSeamCalls("Char_AppearanceExtraSetup"), 1);
    world.area = nullptr;
}

// A type with a hat model gives its characters that hat from the start; a
// record given a type without one is bareheaded, whatever it wore before.
TEST_F(CharTypeAssignTest, ACharacterWearsItsTypesHatIfTheTypeHasOne) {
    int instance = 0;
    data[3].hatSpecial.instance = &instance;  // a loaded hat model
    ASSERT_EQ(Char_SetType(ch.get(), 3, 1), 1);
    EXPECT_EQ(ch->hat, &data[3]);
    data[3].hatSpecial.instance = nullptr;
    ASSERT_EQ(Char_SetType(ch.get(), 3, 1), 1);
    EXPECT_EQ(ch->hat, nullptr);
}

TEST_F(CharTypeAssignTest, AModelWithoutAnimsRestartsThePlayerOnTheIdleIdOrStopsIt) {
    // The models here have no anims: the player is restarted all the same,
    // on the idle id, or stopped when that is -1; the previous type's anim
    // is not left running.
    for (int16_t idle : {int16_t(12), int16_t(-1)}) {
        ch->idleAnimId = idle;
        ch->anim.currentAnim = ch->anim.startAnim = ch->anim.requestedAnim = 7;
        ch->anim.frame = 9.0f;
        ch->anim.blending = 1;
        ASSERT_EQ(Char_SetType(ch.get(), 3, 1), 1);
        EXPECT_EQ(ch->anim.currentAnim, idle);
        EXPECT_EQ(ch->anim.startAnim, idle);
        EXPECT_EQ(ch->anim.requestedAnim, idle);
        EXPECT_EQ(ch->anim.frame, 1.0f);
        EXPECT_EQ(ch->anim.blending, 0);
        EXPECT_EQ(ch->anim.flags, kCharAnimPlayerStarted);
    }
}

TEST_F(CharTypeAssignTest, AGroupWithOneOtherTypeStillMixesAndOwnPicksGiveNothing) {
    // Picks: kinds 2, 1, 7 from the other; 5, 6 own; 3, 4 from the other;
    // the layers own (the low bit of the generator alternates, so with two
    // donors the picks do too).
    Accessory(defs[1], "Hat", "hat.ghg", 3);
    QoRandSetSeed(SeedFor({1, 0, 1, 0}));
    ASSERT_EQ(Char_SetType(ch.get(), 0, 1), 1);
    const CharInst* inst = ch->charInst;
    ASSERT_NE(inst, nullptr);
    ASSERT_TRUE(inst->partOverrides);
    const char* const want[8] = {nullptr, "bHead", "bBody",  "bPants",
                                 "bLegs", "aArms", "aHands", "bBack"};
    for (int32_t slot = 1; slot < 8; ++slot) {
        EXPECT_STREQ(inst->partMaterials[slot], want[slot]) << kAssignSlotNames[slot];
        EXPECT_EQ(inst->partMeshes[slot], want[slot][0] == 'b' ? defs[1] : defs[0]);
    }
    EXPECT_EQ(ch->layerMask, 0x1u);  // the other's hat was not picked
}

TEST_F(CharTypeAssignTest, AHatAndAHairFromTheDonorShowTheHatAndHideTheHair) {
    CharModel_SetMaterial(defs[2], 1, "cHead");    // three donors: 0 (own), 1 and 2
    Accessory(defs[0], "Hair", "ownhair.ghg", 6);  // the own hair goes with the reset
    Accessory(defs[1], "Hat", "hat.ghg", 3);
    Accessory(defs[1], "Hair", "hair.ghg", 4);
    Accessory(defs[1], "Face", "face.ghg", 5);
    Accessory(defs[2], "Hair", "hair2.ghg", 4);
    data[0].layerMasks[kCharLayersDefault] = 0x1 | 0x10;
    defs[0]->defaultLayers = 0x1 | 0x40;
    const struct {
        int layerDonor;
        uint32_t mask, instMask;
    } cases[] = {
        {1, 0x1 | 0x8, 0x1 | 0x8 | 0x20},  // hat and hair: the hat shows, the hair not
        {2, 0x1 | 0x10, 0x1 | 0x10},       // hair alone shows
        {0, 0x1 | 0x10, 0x1 | 0x40},       // its own pick: its own layers
    };
    for (const auto& c : cases) {
        QoRandSetSeed(SeedFor({0, 0, 0, c.layerDonor}, 3));
        ASSERT_EQ(Char_SetType(ch.get(), 0, 1), 1);
        EXPECT_EQ(ch->layerMask, c.mask) << c.layerDonor;
        EXPECT_EQ(ch->charInst->layerMask, c.instMask) << c.layerDonor;
        EXPECT_FALSE(ch->charInst->partOverrides);  // the first three picks were its own
    }
}

TEST_F(CharTypeAssignTest, FewerThanTwoDonorsMeansNoMixing) {
    Accessory(defs[1], "Hat", "hat.ghg", 3);
    data[1].group = 4;  // type 0 alone with type 2, which has no parts
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        QoRandSetSeed(seed);
        ASSERT_EQ(Char_SetType(ch.get(), 0, 1), 1);
        EXPECT_FALSE(ch->charInst->partOverrides);
        EXPECT_EQ(ch->layerMask, 0x1u);
        EXPECT_EQ(QoRandGetSeed(), seed);  // nothing drawn
    }
}

TEST_F(CharTypeAssignTest, TheHeldModelComesWithTheWhipFlagAndTheWornOneWhenTheAreaAllows) {
    CharTypes_InitDefaults(CharTypes_NamedTypes);  // resolves "whip"
    for (int32_t t = 0; t < kAssignTypes; ++t) {
        data[t].layerMasks[kCharLayersDefault] = 0x1;
        data[t].hitPoints = 1;
    }
    data[3].flagWords[1] = kCharTypeHasWhip;
    data[3].whipType = 4;
    data[3].flagWords[3] = kCharTypeHasCloak;
    const int16_t cloak = 1;
    ExtraModelList_CloakType = &cloak;
    AreaData area{};
    world.area = &area;
    const struct {
        uint32_t areaFlags;
        uint32_t moveFlags4;
        bool worn, held;
    } cases[] = {
        {0, 0, true, true},
        {0x400, 0, false, true},
        {0x20, 0x4000000, false, false},
    };
    for (const auto& c : cases) {
        area.flags = c.areaFlags;
        ch->moveFlags4 = c.moveFlags4;
        ASSERT_EQ(Char_SetType(ch.get(), 3, 1), 1);
        EXPECT_EQ(ch->extraInsts[0].instance != nullptr, c.worn) << c.areaFlags;
        EXPECT_EQ(ch->extraInsts[1].instance != nullptr, c.held) << c.areaFlags;
        if (c.worn) {
            EXPECT_EQ(ch->extraInsts[0].instance->definition, defs[1]);
        }
        if (c.held) {
            EXPECT_EQ(ch->extraInsts[1].instance->definition, defs[4]);
        }
    }
    Char_FreeInstances(ch.get());
    EXPECT_EQ(g_charInstList.Count(), 0);
    ExtraModelList_CloakType = nullptr;
    world.area = nullptr;
}

TEST_F(CharTypeAssignTest, ATypeSwapGivesTheMainAnimPlayerTheNewInstance) {
    types[3].defaults[1] = 0.4f;  // base radius
    types[3].defaults[4] = 1.0f;  // scale
    types[0].defaults[1] = 0.25f;
    types[0].defaults[4] = 2.0f;
    ASSERT_EQ(Char_SetType(ch.get(), 3, 1), 1);
    EXPECT_FLOAT_EQ(ch->radius, 0.4f);
    ASSERT_EQ(Char_SwapCharacterType(ch.get(), 0, 3), 1);
    ASSERT_NE(ch->charInst, nullptr);
    EXPECT_EQ(ch->charInst->definition, defs[0]);
    EXPECT_EQ(ch->charInst->owner, ch.get());
    EXPECT_EQ(ch->anim.instance, ch->charInst);
    EXPECT_EQ(g_charInstList.Count(), 1);  // the old instance went back
    // The sizes are the new type's, not the old one's.
    EXPECT_FLOAT_EQ(ch->radius, 2.0f * 0.25f);
    EXPECT_FLOAT_EQ(ch->collisionRadius, ch->radius);
    // No starting item was chosen: the swap keeps none rather than item 0.
    EXPECT_EQ(ch->heldItemType, -1);
}

TEST_F(CharTypeAssignTest, CopyTypeSizesTakesTheTypesSizesAndRefreshes) {
    ASSERT_EQ(Char_SetType(ch.get(), 3, 1), 1);
    types[3].defaults[0] = 2.0f;  // mass
    types[3].defaults[1] = 0.3f;
    types[3].defaults[4] = 1.5f;
    Char_CopyTypeSizes(ch.get());
    EXPECT_EQ(ch->drawScale, 1.5f);
    EXPECT_EQ(ch->typeSizes[2], 0.3f);
    EXPECT_EQ(ch->mass, 3.0f);
    Char_CopyTypeSizes(nullptr);
}

// ---- Part overrides -----------------------------------------------------------------

TEST_F(CharTypeAssignTest, PartOverridesAreMadeFromTheModelOnFirstUse) {
    CharInst* inst = Char_NewInstance(ch.get(), defs[0]);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(CharInst_SetPartOverride(inst, 3, defs[1], "bPants"), 3);
    EXPECT_TRUE(inst->partOverrides);
    EXPECT_STREQ(inst->partMaterials[3], "bPants");
    EXPECT_EQ(inst->partMeshes[3], defs[1]);
    EXPECT_STREQ(inst->partMaterials[2], "aBody");  // from the model
    EXPECT_EQ(inst->partMeshes[2], defs[0]);
    EXPECT_EQ(inst->partMaterials[9], nullptr);
    CharModelPart parts[8];
    ASSERT_EQ(CharModel_GetParts(defs[1], parts, 8), 7);
    EXPECT_EQ(parts[0].kind, kCharPartHead);
    EXPECT_EQ(CharInst_ApplyPart(inst, &parts[6]), parts[6].slot);
    EXPECT_STREQ(inst->partMaterials[parts[6].slot], "bBack");
    for (int32_t k : {-1, CharInst::kPartOverrideSlots})
        EXPECT_EQ(CharInst_SetPartOverride(inst, k, nullptr, nullptr), -1);
    EXPECT_EQ(CharInst_SetPartOverride(nullptr, 1, nullptr, nullptr), -1);
    EXPECT_EQ(CharInst_ApplyPart(inst, nullptr), -1);
    EXPECT_EQ(CharModel_GetParts(defs[2], parts, 8), 0);
    EXPECT_EQ(CharModel_GetParts(defs[1], parts, 2), 2);
    inst->Free();
    CharSysFreeInstance(inst);
}

// ---- Layer mask -----------------------------------------------------------------------

TEST_F(CharTypeAssignTest, LayerMaskRules) {
    CharTypes_InitDefaults(nullptr);
    CharTypeData& d = data[3];
    d.hairLayer = 1;  // A
    d.capeLayer = 3;  // B
    d.hatLayer = 4;   // C
    d.backpackLayers[0] = 5;
    d.backpackLayers[1] = 6;
    d.layerMasks[kCharLayersRideHidden] = 0x100;
    CharContextId_PickingUpHat = 20;
    CharContextId_BeenTakenOver = 21;
    CharContextId_WallShuffle = 22;
    SuitRecord suit{};
    suit.layerMasks[0] = 0x1000 | 0x8;
    suit.layerMasks[1] = 0x2000 | 0x8;
    suit.layerMasks[2] = 0x4000 | 0x8;
    suit.layerMasks[4] = 0x10000 | 0x8;
    GameObject rider{};
    const CharTypeInfo vehicle{};
    enum { kNone, kHat, kTakenOver, kTakenOverAlone, kWall };
    const struct {
        uint8_t rule;
        int context;
        bool vehicle;
        const SuitRecord* suit;
        uint32_t suitFlags;
        uint8_t choice;
        uint32_t in, out;
    } cases[] = {
        {0, kNone, false, nullptr, 0, 0, 0xFFFF, 0xFFFF},
        {12, kHat, false, nullptr, 0, 0, 0xFFFF, 0xFFFF & ~0x12u},
        {12, kNone, true, nullptr, 0, 0, 0xFFFF, 0xFFFF & ~0x12u},
        {12, kNone, false, nullptr, 0, 0, 0x1, 0x1},
        {11, kNone, false, nullptr, 0, 0, 0x1, 0x11},
        {11, kHat, false, nullptr, 0, 0, 0x1, 0x11},
        {0, kNone, false, &suit, 0, 0, 0xFFFF, 0x1008},
        {0, kNone, false, &suit, 0, 1, 0xFFFF, 0x2008},  // any other choice: the remaining mask
        {0, kNone, false, &suit, 0, 7, 0xFFFF, 0x2008},
        {0, kNone, false, &suit, 0, 4, 0xFFFF, 0x10008},
        {0, kNone, false, &suit, 0x200, 2, 0xFFFF, 0x4000},  // hides layer B
        {0, kTakenOver, false, nullptr, 0, 0, 0xFFFF, 0xFFFF & ~0x160u},
        {0, kTakenOverAlone, false, nullptr, 0, 0, 0xFFFF, 0xFFFF},
        {0, kWall, false, nullptr, 0, 0, 0xFFFF, 0xFFFF & ~0x60u},
    };
    GameObject c{};
    c.type = &types[3];
    c.typeIndex = 3;
    for (const auto& k : cases) {
        d.layerRule = k.rule;
        suit.flags = k.suitFlags;
        c.custom = const_cast<SuitRecord*>(k.suit);
        c.layerChoice = k.choice;
        c.vehicleType = k.vehicle ? &vehicle : nullptr;
        c.rider = k.context == kTakenOver ? &rider : nullptr;
        c.ctx.contextId = k.context == kHat                                         ? 20
                          : k.context == kTakenOver || k.context == kTakenOverAlone ? 21
                          : k.context == kWall                                      ? 22
                                                                                    : -1;
        EXPECT_EQ(Char_GetLayerMask(k.in, &c), k.out)
            << "rule " << int(k.rule) << " context " << k.context << " choice " << int(k.choice);
    }
    CharContextId_PickingUpHat = CharContextId_BeenTakenOver = CharContextId_WallShuffle = -1;
    EXPECT_EQ(Char_GetLayerMask(0x5, nullptr), 0x5u);
}

TEST_F(CharTypeAssignTest, TheMonkeysShowLayerTwoOnlyWhileTheirPairIsFlagged) {
    CharTypes_InitDefaults(nullptr);
    types[3].fileName = "Monkey";
    types[1].fileName = "Monkey_NoHat";
    CharTypes_InitDefaults(CharTypes_NamedTypes);
    GameObject c{};
    c.type = &types[3];
    const struct {
        int16_t type;
        bool flagged, second;
        uint32_t out;
    } cases[] = {
        {3, true, false, 0x5}, {3, false, false, 0x1}, {3, true, true, 0x1},
        {1, true, false, 0x5}, {0, true, false, 0x1},  // not a monkey: left alone
    };
    for (const auto& k : cases) {
        c.typeIndex = k.type;
        TrackedPair_TestFlagged = k.flagged ? &c : nullptr;
        TrackedPair_TestSecond = k.second ? &c : nullptr;
        EXPECT_EQ(Char_GetLayerMask(k.type == 0 ? 0x1 : 0x5, &c) & 0x5u, k.out) << k.type;
    }
}

}  // namespace
