// The mixer kind: depositing in either order, splashing, the outputs and
// models, the free-play station, the ring-measured search, the section
// (versions 4 and 6, damaged names), the progress and the player-near bit.
#include "game/gizmokinds/variant1/Mixer.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qolightning.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/GUI/RigidObjects.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BuildPieces.h"
#include "game/gizmokinds/building/GizmoBuildIt.h"
#include "game/gizmokinds/variant1/PotionTable.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/giz_test_double.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/gizmos/tests/warekit_support.h"
#include "game/hud/GameMessages.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamedraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The tests build a real mixer set over a small potion table and call the gizmos, the manager and
// the free functions directly, with no character control in between. A deposit or splash changes a
// mixer's state at once, while the shown models, the timers and the player-near bit follow only
// when Frames runs the manager's Update and PostUpdate. Add fills the slots from the potion and
// then writes the type indices by hand to match the fixture's three items. The kind, the potion
// table and the world pointer are global, so SetUp resets the first two before use and TearDown
// clears them again.
constexpr float kMixerTestDt = 0.02f;

// The arenas are members because the gizmo set and the potion records live inside them: they have
// to outlast TearDown, which still works on the set.
class MixerTest : public GizmoPoolTest {
protected:
    void SetUp() override {
        GizmoPoolTest::SetUp();
        GizmoTypes_ResetForTests();
        GizmoMixerResetForTests();
        PotionTableResetForTests();
        static const GizmoTypeEntry kList[] = {{GizmoMixer_Describe, "Potion"}, {nullptr, nullptr}};
        registryArena.assign(16 * 1024, 0);
        uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena.data()) + 15) & ~uintptr_t(15);
        uintptr_t rEnd = r + 15 * 1024;
        ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kList, 0), nullptr);
        levelArena.assign(32 * 1024 + 16, 0);
        // The buffer has 16 bytes to spare, so the full 32 KB remain after rounding the start up
        // to 16.
        world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
        world.arenaEnd = world.arenaCursor + 32 * 1024;
        world.level = &level;
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
        ASSERT_NE(world.gizmos, nullptr);
        manager = GizmoMixer_GetManager(&world);
        ASSERT_NE(manager, nullptr);
        WorldInfo_Current = &world;
        GameFrameTime = kMixerTestDt;
        // The potion table: a potion of two ingredients (2 and 1), one of
        // none.
        tableArena.assign(4096, 0);
        uintptr_t c = reinterpret_cast<uintptr_t>(tableArena.data());
        uintptr_t e = c + tableArena.size();
        // With no file name the call still succeeds and hands out the records, which the test then
        // fills itself.
        ASSERT_EQ(GizmoInterfaceMixer::InitPotionTable(nullptr, nullptr, &c, &e), 1);
        MixRecipe* brew = PotionTable_Record(0);
        std::strcpy(brew->name, "Brew");
        brew->ingredientCount = 2;
        std::strcpy(brew->ingredients[0].name, "Puffball");
        brew->ingredients[0].count = 2;
        std::strcpy(brew->ingredients[1].name, "Feather");
        brew->ingredients[1].count = 1;
        // Its ingredient count is left at 0, which makes it a potion that needs no deposit.
        std::strcpy(PotionTable_Record(1)->name, "Water");
        // Items 0, 1 and 2 get type indices 1, 2 and 3. Slots only hold 1 and 2, so the third item
        // fits none.
        for (int32_t i = 0; i < 3; ++i) {
            itemTypes[i].typeIndex = uint8_t(i + 1);
            items[i].type = &itemTypes[i];
        }
    }
    void TearDown() override {
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        // The world is a member of the fixture and goes away with it, so the global must not keep
        // its address.
        WorldInfo_Current = nullptr;
        GameObjectsResetForTests();
        GizmoTypes_ResetForTests();
        GizmoMixerResetForTests();
        PotionTableResetForTests();
        // The free-play test changes this global; later tests expect story play.
        freePlay = 0;
        GizmoPoolTest::TearDown();
    }
    // A mixer of the potion (null: none) at the point; its slots take the
    // test's item type indices (Puffball 1, Feather 2).
    GizmoMixer* Add(const char* potion = "Brew", QoVec at = {}) {
        auto* m = GizmoMixer_From(manager->AddGizmo(&world, &at, 0, 0));
        if (!m)
            return nullptr;
        m->Init(&world);
        m->mix.recipe = potion ? PotionTable_Find(potion) : nullptr;
        // Copies the recipe's ingredients into slots, so the recipe must be set first. No item
        // names are attached in most tests, so the lookup finds no type indices and the loop below
        // has to supply them.
        m->FillSlots(&world);
        for (int32_t i = 0; i < 2; ++i)
            m->slots[i].typeIndex = uint16_t(i + 1);
        return m;
    }
    // Runs both halves of the manager's frame in order, Update then PostUpdate, with the same time
    // step.
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            manager->Update(&world, kMixerTestDt);
            manager->PostUpdate(&world, kMixerTestDt);
        }
    }

    WorldInfo world{};
    LevelData level{};
    GizmoMixerManager* manager = nullptr;
    std::vector<uint8_t> registryArena, levelArena, tableArena;
    GizItemType itemTypes[3] = {};
    GizItem items[3];  // Puffball, Feather, and one the potion does not list
};

TEST_F(MixerTest, TheKindDescribesItself) {
    EXPECT_EQ(manager->GetSectionVersion(), 6);
    GizmoMixer* m = Add();
    EXPECT_EQ(m->GetOutputCount(), 3);
    EXPECT_STREQ(m->GetOutputName(0), "Filled");
    EXPECT_STREQ(m->GetOutputName(1), "Mixed");
    EXPECT_STREQ(m->GetOutputName(2), "Active");
    // Indices 0 to 2 are the real outputs. Past them the name falls back to a default and the
    // value to 0, so a bad index from a level is harmless to ask for.
    EXPECT_STREQ(m->GetOutputName(3), "DEFAULT");
    EXPECT_EQ(m->GetOutput(2, 0), 1);
    EXPECT_EQ(m->GetOutput(7, 0), 0);
    GizmoTypeDesc desc = {};
    GizmoMixer_Describe(3, &desc);
    EXPECT_STREQ(desc.typeName, "Mixer");
    EXPECT_STREQ(desc.prefix, "mxr");
    EXPECT_EQ(desc.callbacks.flags, 0x83u);
}

TEST_F(MixerTest, EveryIngredientInEitherOrderCompletesOnTheLastDeposit) {
    // Puffball, Puffball, Feather; and Feather, Puffball, Puffball.
    const int32_t orders[2][3] = {{0, 0, 1}, {1, 0, 0}};
    for (const auto& order : orders) {
        // A new mixer for each order, since the one before it is already complete.
        GizmoMixer* m = Add();
        for (int32_t k = 0; k < 3; ++k) {
            GizItem* item = &items[order[k]];
            ASSERT_EQ(GizmoMixer_NeedsItem(m, item), 1) << k;
            GizmoMixer_Deposit(m, item);
            // No frame runs between the deposits, so the pulse still reads its full starting
            // value.
            EXPECT_FLOAT_EQ(m->depositPulse, 0.6f);
            // The order table holds item indices and the type index is one more: item 0 is type 1.
            EXPECT_EQ(m->lastDeposited, order[k] + 1);
            EXPECT_EQ(m->GetOutput(1, 0), k == 2 ? 1 : 0) << "mixed only on the last, " << k;
        }
        EXPECT_TRUE(m->mixFlags & kMixerComplete);
        EXPECT_EQ(m->state, kMixerMixed);
        // Nothing more is needed; the boiling model replaces the cauldron.
        EXPECT_EQ(GizmoMixer_NeedsItem(m, &items[0]), 0);
        EXPECT_EQ(m->Missing(), 0);
        // The model flags follow the state only in the manager's frame, so one must run before
        // they are read.
        Frames(1);
        EXPECT_EQ(m->cauldronShown, 0);
        EXPECT_EQ(m->boilShown, 1);
    }
}

TEST_F(MixerTest, WhatTheMixerNeeds) {
    GizmoMixer* m = Add();
    GizmoMixer* none = Add(nullptr);
    EXPECT_EQ(GizmoMixer_NeedsItem(m, &items[2]), 0);  // not listed
    EXPECT_EQ(GizmoMixer_NeedsItem(m, nullptr), 0);
    EXPECT_EQ(GizmoMixer_NeedsItem(nullptr, &items[0]), 0);
    EXPECT_EQ(GizmoMixer_NeedsItem(none, &items[0]), 0);  // no potion
    // Counts items, not slots: two Puffballs and one Feather make 3, and one Puffball put in
    // leaves 2.
    EXPECT_EQ(m->Missing(), 3);
    GizmoMixer_Deposit(m, &items[0]);
    EXPECT_EQ(m->Missing(), 2);
    // An ingredient no item type has gets 0xFFFF, which no item matches.
    GizmoMixer* unknown = Add();
    // Fills the slots a second time without Add's correction, so the result of the failed name
    // lookup stays visible.
    unknown->FillSlots(&world);
    EXPECT_EQ(unknown->slots[0].typeIndex, 0xFFFF);
}

TEST_F(MixerTest, AnUnneededItemStirsAnIdleMixerUpUntilItSettlesUpright) {
    GizmoMixer* m = Add();
    GizmoMixer_Splash(m, &items[2]);
    EXPECT_EQ(m->state, kMixerStirred);
    // 0.12 s is six frames of 0.02 s.
    EXPECT_FLOAT_EQ(m->stirTimer, 0.12f);
    Frames(1);
    // Swollen toward 1.25 and swaying while the stir timer runs.
    EXPECT_GT(m->modelScale, 1.2f);
    float stirred = 0.0f;
    // Starts at 1 for the frame already run above.
    int32_t frames = 1;
    // The state outlasts the timer until the sway has come to rest, so the loop waits for the
    // state itself; 500 frames (10 s) is the limit should it never settle.
    for (; frames < 500 && m->state == kMixerStirred; ++frames) {
        Frames(1);
        stirred += kMixerTestDt;
    }
    EXPECT_EQ(m->state, kMixerIdle);
    // Adds the one frame run before the loop, which the sum leaves out.
    EXPECT_GE(stirred + kMixerTestDt, 0.12f);
    // Both sway values rest at 0.5, the middle, where the model stands upright.
    EXPECT_FLOAT_EQ(m->stirA, 0.5f);
    EXPECT_FLOAT_EQ(m->stirB, 0.5f);
    // The frame that ends the stirring may still have drawn the model swollen; the scale and
    // matrix are checked after one idle frame.
    Frames(1);
    EXPECT_FLOAT_EQ(m->modelScale, 1.0f);
    // Upright: the wobble matrix is the placement again.
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(m->modelMatrix.m[r][c], m->placement.m[r][c], 1e-5f) << r << c;
    // A mixed mixer is not stirred.
    GizmoMixer* mixed = Add("Water");
    // With no last deposit to complete it, this potion becomes mixed in the manager's frame, so
    // one has to run before the splash.
    Frames(1);
    EXPECT_EQ(mixed->state, kMixerMixed);  // a potion without ingredients
    GizmoMixer_Splash(mixed, &items[2]);
    EXPECT_EQ(mixed->state, kMixerMixed);
}

TEST_F(MixerTest, TheFreePlayStationIsHiddenInStoryPlayAndMixedOtherwise) {
    for (int32_t free : {0, 1}) {
        freePlay = free;
        // Each pass builds a new set. The old one is destroyed first because the cursor goes back
        // to the start of the arena and the new set overwrites the same memory.
        Gizmos_DestroySet(world.gizmos);
        world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
        // The former manager went with its set, so the member has to be fetched again.
        manager = GizmoMixer_GetManager(&world);
        GizmoMixer* m = Add();
        m->mode = 1;
        void* record = manager->CreateProgress(&world);
        ASSERT_NE(record, nullptr);
        // Nothing changes between the store and the restore, so the difference between the two
        // passes comes from the station's mode and freePlay, not from the record.
        manager->StoreProgress(&world, record);
        manager->RestoreProgress(&world, record);
        EXPECT_EQ(m->Shown(), free == 1);
        EXPECT_EQ(m->Active(), free == 1);
        EXPECT_EQ(m->burstCount, free);
        Frames(1);
        // The station is mixed in both passes, even while it is hidden.
        EXPECT_EQ(m->state, kMixerMixed);
        // One burst, after the burst timer fills.
        Frames(20);
        EXPECT_EQ(m->burstCount, 0);
        // CreateProgress hands over ownership as a void pointer; it has to be cast back, since
        // deleting a void pointer is undefined.
        delete static_cast<GizmoProgress*>(record);
    }
}

TEST_F(MixerTest, ProgressKeepsActiveVisibleCompleteAndBursts) {
    // The two mixers get opposite settings, so a restore that mixed them up would show.
    GizmoMixer* a = Add();
    GizmoMixer* b = Add();
    a->mixFlags |= kMixerComplete;
    a->burstCount = 3;
    b->SetActive(0);
    b->SetVisible(0);
    auto* record = static_cast<GizmoProgress*>(manager->CreateProgress(&world));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->itemCount, 4);
    manager->StoreProgress(&world, record);
    // Wiped after the store, so the values checked below can only have come out of the record.
    a->mixFlags = 0;
    a->burstCount = 0;
    a->state = kMixerMixed;
    // Cleared by hand to show that a restore raises it again.
    manager->ringPlacement = 0;
    manager->RestoreProgress(&world, record);
    EXPECT_EQ(manager->ringPlacement, 1);
    EXPECT_TRUE(a->mixFlags & kMixerComplete);
    EXPECT_EQ(a->burstCount, 3);
    EXPECT_EQ(a->state, kMixerMixed);  // a restore keeps the state
    EXPECT_TRUE(a->Shown() && a->Active());
    EXPECT_FALSE(b->Shown() || b->Active());
    delete record;
}

TEST_F(MixerTest, WithACharacterTheNearestIsMeasuredOnTheRing) {
    // With a character the distance is taken to the ring, so the mixer one ring radius away scores
    // 0 and beats the one right at the point. Without a character it is taken to the centre and
    // the order turns round.
    GizmoMixer* under = Add("Brew", {0.0f, 0.0f, 0.0f});
    GizmoMixer* ring = Add("Brew", {kMixerRingRadius, 0.0f, 0.0f});
    const QoVec p = {};
    GameObject c{};
    float d = 0.0f;
    EXPECT_EQ(GizmoMixers_FindNearest(manager, &p, &c, &d), ring);
    EXPECT_NEAR(d, 0.0f, 1e-6f);
    EXPECT_EQ(GizmoMixers_FindNearest(manager, &p, nullptr, &d), under);
    EXPECT_FLOAT_EQ(d, 0.0f);
    // Hidden or inactive mixers are not offered to a character.
    ring->SetVisible(0);
    under->SetActive(0);
    EXPECT_EQ(GizmoMixers_FindNearest(manager, &p, &c, &d), nullptr);
    // With no mixer found the distance is set to 1e9 and not left at its former value.
    EXPECT_FLOAT_EQ(d, 1e9f);
    EXPECT_EQ(GizmoMixers_FindNearest(nullptr, &p, nullptr, &d), nullptr);
}

TEST_F(MixerTest, APlayerNearAnUnmixedMixerSetsThePlayerNearBit) {
    GameObject chars[2] = {};
    // The manager finds the characters through these globals, so the array and its count are set
    // together.
    GameObjects = chars;
    NumGameObjects = 2;
    for (GameObject& c : chars) {
        c.charFlags = kCharFlagInUse | kCharFlagActive;
        c.radius = 0.25f;
    }
    chars[0].charFlags |= kCharFlagPlayerControlled;
    // The limit is 1.2: 1.1 lies inside it and the later 1.3 outside.
    chars[0].pos = {1.1f, 0.0f, 0.0f};  // within 0.25 + 0.95
    // Stays near through the whole test, so the bit going off below also shows that this character
    // does not count.
    chars[1].pos = {0.2f, 0.0f, 0.0f};  // near, but not a player
    GizmoMixer* m = Add();
    Frames(1);
    EXPECT_TRUE(m->mixFlags & kMixerPlayerNear);
    EXPECT_GT(m->panelFade, 0.0f);
    chars[0].pos.x = 1.3f;
    Frames(1);
    EXPECT_FALSE(m->mixFlags & kMixerPlayerNear);
    // Back in range, but the mixer is now mixed, and that alone clears the bit.
    chars[0].pos.x = 0.5f;
    m->state = kMixerMixed;
    Frames(1);
    EXPECT_FALSE(m->mixFlags & kMixerPlayerNear);
}

TEST_F(MixerTest, TheSectionRoundTripsAndReadsVersionFour) {
    GizmoMixer* m = Add();
    m->angleY = 0x4000;
    m->mix.time = 12.0f;
    m->mix.zoneRadius = 2.5f;
    m->mixFlags |= kMixerZoneBound | kMixerRenews;
    m->mode = 1;
    const std::vector<uint8_t> bytes =
        GizSectionBytes_Write([&] { EXPECT_EQ(m->SaveData(nullptr), 1); });
    // Made without a potion, so the one found after the load must come from the record.
    GizmoMixer* back = Add(nullptr);
    EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return back->LoadData(&world, 6); }), 1);
    EXPECT_EQ(back->angleY, 0x4000);
    // The record holds the potion's name and the load looks it up again, so both mixers end up
    // with the same table record.
    EXPECT_EQ(back->Potion(), PotionTable_Find("Brew"));
    EXPECT_FLOAT_EQ(back->mix.time, 12.0f);
    EXPECT_FLOAT_EQ(back->mix.zoneRadius, 2.5f);
    // The mask keeps the option bits only; mixFlags also holds run-time bits that this check
    // leaves out.
    EXPECT_EQ(back->mixFlags & 0x38, kMixerZoneBound | kMixerRenews);
    EXPECT_EQ(back->mix.options, uint32_t(kMixerZoneBound | kMixerRenews));
    EXPECT_EQ(back->mode, 1);
    EXPECT_EQ(back->slots[0].deposited, 0);

    // Version 4: one more string after the name, skipped; no radius or
    // options.
    const auto v4 = [&](uint8_t nameLength) {
        return GizSectionBytes_Write([&] {
            GizWrite_Short(0x100);
            // The length counts the closing zero: 6 stands for the five letters of "Water" and the
            // zero.
            GizWrite_UChar(nameLength);
            std::string n = "Water";
            // Cuts or pads the name to one less than the length. For 100 it becomes "Water"
            // followed by 94 letters w, 99 characters before the zero.
            n.resize(nameLength > 0 ? nameLength - 1 : 0, 'w');
            GizWrite_Bytes(n.data(), int32_t(n.size()));
            if (nameLength > 0)
                GizWrite_UChar(0);
            GizWrite_String("skipped");
            GizWrite_Float(7.0f);
        });
    };
    GizmoMixer* four = Add(nullptr);
    EXPECT_EQ(GizSectionBytes_Read(v4(6), [&] { return four->LoadData(&world, 4); }), 1);
    EXPECT_EQ(four->Potion(), PotionTable_Find("Water"));
    EXPECT_FLOAT_EQ(four->mix.time, 7.0f);
    EXPECT_FLOAT_EQ(four->mix.zoneRadius, 0.0f);
    EXPECT_EQ(four->mixFlags & 0x38, 0);
    // A name longer than the reader's 64 bytes is cut and read past; the
    // fields after it still line up, and no potion has that name.
    EXPECT_EQ(GizSectionBytes_Read(v4(100), [&] { return four->LoadData(&world, 4); }), 1);
    // The mixer held "Water" from the load before, so null shows that a name not in the table
    // clears the potion.
    EXPECT_EQ(four->Potion(), nullptr);
    EXPECT_FLOAT_EQ(four->mix.time, 7.0f);
    // A record cut short is refused.
    std::vector<uint8_t> cut = v4(6);
    // Removes half of the last float's four bytes; the fields before it are still whole.
    cut.resize(cut.size() - 2);
    EXPECT_EQ(GizSectionBytes_Read(cut, [&] { return four->LoadData(&world, 4); }), 0);
    // "noPotion" is written for a mixer without one, and found by no one.
    GizmoMixer* none = Add(nullptr);
    const std::vector<uint8_t> noneBytes = GizSectionBytes_Write([&] { none->SaveData(nullptr); });
    // The angle takes two bytes and the name's length one, so the eight letters run from byte 3 to
    // byte 10.
    EXPECT_EQ(std::string(noneBytes.begin() + 3, noneBytes.begin() + 11), "noPotion");
}

TEST_F(MixerTest, TheOldLayoutTakesTheFirstPotion) {
    // Unlike the later versions, this layout carries the gizmo's own name and position in front of
    // the angle.
    const std::vector<uint8_t> bytes = GizSectionBytes_Write([&] {
        GizWrite_String("OldPot");
        const QoVec p = {1.0f, 2.0f, 3.0f};
        GizWrite_Vec3(&p);
        GizWrite_Short(0x2000);
        GizWrite_UChar(9);
        GizWrite_UChar(2);  // two dropped records
        // Each dropped record is a length, that many letters with no closing zero, and one more
        // byte; the load must step over both.
        for (int32_t i = 0; i < 2; ++i) {
            GizWrite_UChar(3);
            GizWrite_Bytes("abc", 3);
            GizWrite_UChar(1);
        }
    });
    GizmoMixer* m = Add(nullptr);
    // The 0 does not mean that the load failed here: the fields checked below are filled, unlike
    // the record cut short in the test above.
    EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return m->LoadData(&world, 2); }), 0);
    EXPECT_STREQ(m->name, "OldPot");
    EXPECT_FLOAT_EQ(m->position.z, 3.0f);
    EXPECT_EQ(m->angleY, 0x2000);
    // The layout names no potion the mixer could look up, so it gets record 0, "Brew".
    EXPECT_EQ(m->Potion(), PotionTable_Record(0));
}

TEST_F(MixerTest, AutoBuiltPilesTakeTheirPiecesFromTheNearestMixer) {
    GameHooks_Install();
    ASSERT_NE(BuildHook_PlaceInfo, nullptr);
    // 4 from the first mixer added below and about 1.1 from the second, which is therefore the one
    // chosen.
    const QoVec pile = {4.0f, 0.0f, 0.0f};
    QoVec from = {9.0f, 9.0f, 9.0f};
    uint16_t yaw = 7;
    // With an answer of 0 the source point is left as the caller had it.
    EXPECT_EQ(BuildHook_PlaceInfo(&world, &pile, &from, &yaw), 0) << "no mixer";
    EXPECT_FLOAT_EQ(from.x, 9.0f);
    Add("Brew", {0.0f, 0.0f, 0.0f});
    GizmoMixer* near = Add("Brew", {3.0f, 0.5f, 0.0f});
    near->SetYaw(0x4000);
    EXPECT_EQ(BuildHook_PlaceInfo(&world, &pile, &from, &yaw), 1);
    EXPECT_FLOAT_EQ(from.x, 3.0f);
    // The mixer's height of 0.5 plus 1.
    EXPECT_FLOAT_EQ(from.y, 1.5f);  // out of the top of the cauldron
    EXPECT_EQ(yaw, 0x4000);
    // The hooks are global, so the test that installs them removes them again.
    GameHooksResetForTests();
}

TEST_F(MixerTest, ALevelWithoutTheCauldronSpecialsLeavesTheModelsEmpty) {
    GizmoMixer* m = Add();
    manager->ResetForLoad(&world);
    for (const ZuboSpecial* s : manager->shared)
        EXPECT_EQ(s, nullptr);
    // The level has no scene specials, so the lookup by name finds nothing and both model pointers
    // stay null.
    manager->PostLoad(&world);
    EXPECT_EQ(m->cauldron, nullptr);
    EXPECT_EQ(m->boil, nullptr);
    // It brews, shows and hides as ever.
    GizmoMixer_Deposit(m, &items[0]);
    GizmoMixer_Deposit(m, &items[0]);
    GizmoMixer_Deposit(m, &items[1]);
    Frames(2);
    // The shown flags follow the mixer's state whether or not a model exists, so they can be
    // checked without one.
    EXPECT_EQ(m->boilShown, 1);
    m->SetVisible(0);
    Frames(1);
    EXPECT_EQ(m->boilShown + m->cauldronShown, 0);
}

TEST_F(MixerTest, BodiesFollowTheGamesBodyKind) {
    GizmoMixer* a = Add();
    GizmoMixer* b = Add();
    // The body kind is not set yet, so the call makes no body and the index stays -1.
    GizmoMixers_CreateBodies(&world);
    EXPECT_EQ(a->body, -1);
    GizmoMixer_BodyKind = 4;
    // Restarts the numbering, so the bodies come out as 1 and 2 in the order the mixers were
    // added.
    RigidObjectsResetForTests();
    GizmoMixers_CreateBodies(&world);
    EXPECT_EQ(a->body, 1);
    EXPECT_EQ(b->body, 2);
    EXPECT_EQ(RigidObject_Record.lastKind, 4);
    RigidObjectsResetForTests();
}

// The ingredient panels: a message for each mixer whose panel shows, and in
// it one icon of the type's model for every item still missing, stacked
// upward, the two alike first.
TEST_F(MixerTest, ThePanelShowsAnIconForEveryItemStillMissing) {
    std::vector<uint8_t> messages(sizeof(GameMessage) * (kGameMessageSlots + 1) + 64, 0);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(messages.data());
    uintptr_t end = cursor + messages.size();
    GameMessagesResetForTests();
    GameMessages_InitPerm(&cursor, &end);
    // The position in the list is the type index, so Puffball is 1 and Feather 2, matching the
    // slots Add writes. The first name only fills index 0.
    const char* const names[] = {"Zero", "Puffball", "Feather"};
    ASSERT_NE(GizItemTypes_AttachNamesForTests(names, 3), nullptr);
    // The two models, 0.2 and 0.1 high, as the level's own specials.
    QoSceneInstance instances[2] = {};
    instances[0].boundsMax = {0.0f, 0.2f, 0.0f};
    instances[1].boundsMax = {0.0f, 0.1f, 0.0f};
    // The icon's model is found by the ingredient's name with "boo_" in front, so these names must
    // agree with the potion table's.
    QoSceneSpecialEntry entries[2] = {{nullptr, "boo_Puffball", &instances[0]},
                                      {nullptr, "boo_Feather", &instances[1]}};
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    scene.specials = entries;
    scene.specialCount = 2;
    scene.instanceInfo = &info;
    ZuboSpecialList list;
    world.specialList = &list;
    ASSERT_NE(Gizmos_MakeSpecialObject(&list, &scene, "boo_Puffball", nullptr, nullptr), nullptr);
    ASSERT_NE(Gizmos_MakeSpecialObject(&list, &scene, "boo_Feather", nullptr, nullptr), nullptr);

    // Three cases: a panel half faded in, one whose fade was never raised, and a free-play
    // station, which gets no panel although its fade is full.
    GizmoMixer* shown = Add("Brew", {1.0f, 0.0f, 2.0f});
    GizmoMixer* faded = Add("Brew");
    GizmoMixer* station = Add("Brew");
    shown->panelFade = 0.5f;
    station->panelFade = 1.0f;
    station->mode = 1;
    // The test only needs a non-null draw target, so the address of a plain integer does.
    int32_t target = 0;
    manager->DrawOverlay(nullptr, kMixerTestDt);
    GameMessage* found[128];
    EXPECT_EQ(GameMessages_Find(4, -1, 0, -1, nullptr, found, nullptr), 0) << "no target";
    manager->DrawOverlay(&target, kMixerTestDt);
    ASSERT_EQ(GameMessages_Find(4, -1, 0, -1, nullptr, found, nullptr), 1);
    GameMessage* panel = found[0];
    EXPECT_EQ(panel->matchObject, shown);
    EXPECT_EQ(panel->flags, 0xD1u);
    EXPECT_FLOAT_EQ(panel->startPosition.y, 0.25f);
    EXPECT_FLOAT_EQ(panel->startScale, 0.42f);
    (void)faded;

    // Static, because the draw call is replaced by a plain function pointer: its lambda can
    // capture nothing and reaches only static storage.
    static std::vector<std::pair<const QoSceneInstance*, float>> drawn;
    const GameDrawCalls saved = GameDraw;
    GameDraw.drawFaded = [](const QoHSpecial* h, const QoMtx* m, float alpha, const QoMtx*) {
        // Keeps which model was drawn and its height, the y of the matrix's translation row.
        drawn.push_back({QoSpecialGetInstance(h), m->m[3][1]});
        EXPECT_FLOAT_EQ(alpha, 0.5f);
        return int32_t(1);
    };
    const QoVec point = {0.0f, 0.0f, 1.0f};
    auto draw = [&] {
        // Emptied before each draw, so the second result does not include the first one's icons.
        drawn.clear();
        panel->onDraw(nullptr, panel, &point, 0.42f);
        std::vector<const QoSceneInstance*> which;
        for (const auto& d : drawn)
            which.push_back(d.first);
        return which;
    };
    using Icons = std::vector<const QoSceneInstance*>;
    EXPECT_EQ(draw(), (Icons{&instances[0], &instances[0], &instances[1]}));
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_LT(drawn[0].second, drawn[1].second) << "stacked upward";
    // The message is not made again: its draw callback reads the slots at the time it draws, so
    // the icon goes as soon as the item is in.
    GizmoMixer_Deposit(shown, &items[0]);
    EXPECT_EQ(draw(), (Icons{&instances[0], &instances[1]}));
    // The lambda stays in the global table until this puts the real calls back.
    GameDraw = saved;
    // The list, the scene and the message memory are local to this test, so the world and the
    // globals have to let go of them before it returns.
    world.specialList = nullptr;
    list.Clear();
    WareKitResetForTests();
    GameMessagesResetForTests();
}

// The piece an auto-built pile is placing flies out of the nearest mixer: a
// bolt joins the mixer's source point to where the piece has got to; the
// game's draw hook lets the mixers draw it only for a pile being auto-built.
TEST_F(MixerTest, APileBeingAutoBuiltDrawsItsPieceFlyingFromTheMixer) {
    Add("Brew", {3.0f, 0.5f, 0.0f});
    GizmoBuildIt build;
    build.items = GizBuildItArray::Create(2);
    ASSERT_NE(build.items, nullptr);
    QoMtxSetIdentity(&build.items->items[1]->endPose);
    build.items->items[1]->endPose.m[3][0] = 5.0f;
    build.items->items[1]->endPose.m[3][1] = 1.5f;
    // One piece is in place, so the piece in flight is the one at index 1, whose end pose is set
    // above.
    build.placed = 1;
    build.pileCentre = {4.0f, 0.0f, 0.0f};
    build.pieceDuration = 0.3f;
    build.options = kBuildItAutoBuild;
    GameHooks_Install();
    ASSERT_NE(BuildHook_Draw, nullptr);
    // An answer of 1 means that the mixers have taken over the drawing, even on a frame without a
    // bolt, as in the second case, where the timer equals the piece's duration.
    struct Case {
        uint8_t beingBuilt;
        float timer;
        int32_t answer;
        int32_t bolts;
    } const cases[] = {{0, 0.15f, 0, 0}, {1, 0.3f, 1, 0}, {1, 0.15f, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        // The queue is never emptied by a frame here, so each case starts its own count.
        QoLightningCount = 0;
        build.beingBuilt = c.beingBuilt;
        build.pieceTimer = c.timer;
        EXPECT_EQ(BuildHook_Draw(nullptr, &build, 0), c.answer);
        ASSERT_EQ(QoLightningCount, c.bolts);
    }
    // Half way (t 0.5) from (3, 1.5, 0) to (5, 1.5, 0).
    const QoLightningBolt& bolt = QoLightningQueue[0];
    EXPECT_FLOAT_EQ(bolt.start[0], 3.0f);
    // The source is 1 above the mixer's height of 0.5, the same point the piles take their pieces
    // from.
    EXPECT_FLOAT_EQ(bolt.start[1], 1.5f);
    // 3 + 0.5 * (5 - 3) = 4.
    EXPECT_FLOAT_EQ(bolt.end[0], 4.0f);
    // The lower three bytes are a fixed colour; the top byte may vary, so only its upper bound is
    // checked.
    EXPECT_EQ(bolt.colour & 0x00FFFFFFu, 0xF0u);
    EXPECT_LE(bolt.colour >> 24, 127u);
    QoLightningCount = 0;
    // Without mixers the pile draws its pieces itself.
    build.beingBuilt = 1;
    // The hook finds the mixers through this global, so clearing it stands for a level without
    // them.
    WorldInfo_Current = nullptr;
    EXPECT_EQ(BuildHook_Draw(nullptr, &build, 0), 0);
    WorldInfo_Current = &world;
    // Deleted and nulled while the pile still exists, so that nothing run for it afterwards can
    // follow the freed pointer.
    delete build.items;
    build.items = nullptr;
    GameHooksResetForTests();
}

}  // namespace
