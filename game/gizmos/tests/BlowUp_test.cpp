// The blow-up kind: its registration, its life cycle (hits, destruction,
// the respawn and its blink, the pay-out), its progress, its file section
// and the sensing and searches that aim at blow-ups.
#include "game/gizmokinds/BlowUp.h"

#include <gtest/gtest.h>

#include "davade/pc/qoreport.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/tests/sent_bolt.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/tests/blowup_world.h"
#include "game/gizmos/tests/gizfixture_support.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/levels/BlastRing.h"
#include "game/maths/gamemaths.h"
#include "game/progress/CoinDropSeams.h"
#include "game/progress/Darts.h"
#include "game/progress/GameplayLookups.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace blowup_fs = std::filesystem;

// Fixture for the blow-up tests: one test world with its manager, and a frame counter that Frame
// advances. GoogleTest builds the members before SetUp and destroys them after TearDown, so the
// world's gizmos are deleted only after the last Reset; a reset function added there must not free
// anything the manager still needs.
class BlowUpTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Puts the process-wide seams and records back to their start state. It runs on both sides of
    // a test, so a test neither inherits counts or hooks nor leaves its own behind, even when it
    // stops at a failed ASSERT.
    static void Reset() {
        BlowUpResetForTests();
        CoinDropSeamsResetForTests();
        CoinSpawnResetForTests();
        BlastRingResetForTests();
        // The builder camera record is a plain global that the proximity test writes directly, so
        // it is restored by assigning a fresh value.
        Builder_CameraRecord = BuilderCameraRecord{};
        WorldQueryResetForTests();
        QoSeamsResetForTests();
        GameRandom_Reset();
    }
    // One frame of the manager: the update, then the post-pass.
    void Frame(float dt = 0.5f) {
        // The world gets the counter's value before the increment, so the first frame is number 0
        // and `frame` is afterwards one past the frame just run. Tests that check the blink
        // therefore use frame - 1.
        blowUps.world()->frameCounter = frame++;
        // Both passes are needed: a proximity trigger that was only noted earlier breaks its
        // object in the post-pass, so a frame without PostUpdate would leave it standing.
        blowUps.manager.Update(blowUps.world(), dt);
        blowUps.manager.PostUpdate(blowUps.world(), dt);
    }
    BlowUpTestWorld blowUps;
    int32_t frame = 0;
};

TEST_F(BlowUpTest, TheKindRegistersWithItsFlagsManagerAndProgressReset) {
    GizmoTypeDesc desc = {};
    // Describing the kind writes its index, here 7, into the global table of linked kinds. The old
    // value is kept and put back on the last line; the EXPECT checks in between do not leave the
    // test early, so that line is reached.
    const int32_t saved = Gizmo_LinkedKindIndex[2];
    GizBlowUp_Describe(7, &desc);
    EXPECT_STREQ(desc.typeName, "Blowup");
    EXPECT_STREQ(desc.prefix, "");
    EXPECT_EQ(desc.word, 0);
    EXPECT_EQ(desc.callbacks.flags, 0x49C0u);
    EXPECT_EQ(desc.callbacks.createManager, BlowUps_CreateManager);
    EXPECT_EQ(desc.callbacks.progressDefaults, BlowUps_ResetProgress);
    EXPECT_EQ(Gizmo_LinkedKindIndex[2], 7);
    EXPECT_NE(BlowUp_GizmoStateReader, nullptr);
    Gizmo_LinkedKindIndex[2] = saved;
}

TEST_F(BlowUpTest, TheEditorNamesKeepTheirOrderAndValues) {
    // The expected order is written out by hand instead of being taken from the table, so a
    // renamed, moved or dropped entry shows up as a mismatch at its index.
    const char* const order[kBlowUpFlagNameCount] = {"Player Proximity",
                                                     "Vehicle Proximity",
                                                     "Set Midpos to Origin",
                                                     "Shootable",
                                                     "Punch",
                                                     "No Decal",
                                                     "Whip",
                                                     "Shiny",
                                                     "Ignore Explosion",
                                                     "Ignore Prox On Original",
                                                     "No Line Of Sight",
                                                     "Fire",
                                                     "Cannot Throw At",
                                                     "Super Vehicle",
                                                     "NoFlash",
                                                     "Don't Draw Blowup",
                                                     "No Shadow",
                                                     "Reflect",
                                                     "Create Stuff",
                                                     "Boomerang",
                                                     "Drag Bomb Only",
                                                     "Terrain",
                                                     "Torpedo",
                                                     "Sonar"};
    // Collects the union of the values. With 24 names that carry one bit each, the union can only
    // reach 0xFFFFFF, which is 24 set bits, when no two names share a bit.
    uint64_t all = 0;
    for (int32_t i = 0; i < kBlowUpFlagNameCount; ++i) {
        EXPECT_STREQ(BlowUp_FlagNames[i].name, order[i]);
        EXPECT_EQ(BlowUp_FlagByName(order[i]), BlowUp_FlagNames[i].value);
        all |= BlowUp_FlagNames[i].value;
    }
    EXPECT_EQ(all, 0xFFFFFFu) << "each of the 24 bits once";
    EXPECT_EQ(BlowUp_FlagByName("Fire"), kBlowUpFire);
    // A lookup that fails answers 0, which is no flag at all, both for a name in the wrong case
    // and for null.
    EXPECT_EQ(BlowUp_FlagByName("player proximity"), 0u) << "exact spelling";
    EXPECT_EQ(BlowUp_FlagByName(nullptr), 0u);
}

TEST_F(BlowUpTest, HitsCountDownAndOnlyTheLastBreaks) {
    // Each row gives the starting hit count and the answers of successive Hit calls. With 3 the
    // first two hits only count down, the third answers 1 because it breaks the object, and a
    // fourth answers 0 because nothing is left to break. Counts of 0 and -2 act like 1: the first
    // hit breaks.
    const struct {
        int8_t hits;
        std::vector<int32_t> answers;
    } cases[] = {{3, {0, 0, 1, 0}}, {1, {1, 0}}, {0, {1, 0}}, {-2, {1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.hits));
        BlowUp* b = blowUps.Add({0, 0, 0}, 0, c.hits);
        ASSERT_NE(b, nullptr);
        b->Init(blowUps.world());
        for (size_t i = 0; i < c.answers.size(); ++i)
            EXPECT_EQ(b->Hit(blowUps.world()), c.answers[i]) << i;
        // After the last hit the broken state shows in several places at once: the state bits, the
        // cleared active and visible flags, and output 0, which is the one named "BlownUp".
        EXPECT_TRUE(b->IsBlownUp());
        EXPECT_TRUE(b->state & kBlowUpStateDestroyed);
        EXPECT_FALSE(b->IsActive());
        EXPECT_FALSE(b->IsShown());
        EXPECT_EQ(b->GetOutput(0, 0), 1);
    }
}

TEST_F(BlowUpTest, ABrokenObjectBlinksComesBackAndPaysATenthAfterwards) {
    BlowUp* b = blowUps.Add({1, 2, 3});
    // The timing follows from 5 s at 0.5 s a frame, which is ten frames: six hidden, three
    // blinking, and the tenth brings the object back. Changing this value or the default dt of
    // Frame shifts all the loops below.
    b->data->respawnTime = 5.0f;
    b->data->coinValue = 125;
    b->data->coinCount = 2;
    b->data->coinKind = 3;
    ASSERT_EQ(b->Hit(blowUps.world()), 1);
    EXPECT_EQ(CoinSpawn_Record.itemSpawns, 1);
    // The first pay-out is the full one, value times count: 125 * 2 = 250.
    EXPECT_EQ(CoinSpawn_Record.itemAmount, 250);
    // The mark is set by the first break and outlasts the return, which is how the second break
    // knows to pay less.
    EXPECT_TRUE(b->state & kBlowUpStateReducedPay);
    // Hidden for 3 s (six frames of 0.5 s), then shown 3 frames in 6.
    for (int32_t i = 0; i < 6; ++i) {
        Frame();
        EXPECT_FALSE(b->IsShown()) << i;
    }
    for (int32_t i = 0; i < 3; ++i) {
        Frame();
        // These three frames have the numbers 6, 7 and 8, whose remainders by 6 are 0, 1 and 2, so
        // the object is shown in all of them. It stays inactive meanwhile: being visible in the
        // blink does not mean it can be hit.
        EXPECT_EQ(b->IsShown(), (frame - 1) % 6 < 3) << frame;
        EXPECT_FALSE(b->IsActive());
    }
    Frame();  // the timer runs out: it stands again
    EXPECT_TRUE(b->IsActive());
    EXPECT_TRUE(b->IsShown());
    EXPECT_FALSE(b->IsBlownUp());
    // Coming back also has to re-enter the manager's active list within the same frame, since that
    // list is where targets are looked up.
    EXPECT_TRUE(b->flags & kGizmoInActiveList) << "back in the target list";
    ASSERT_EQ(b->Hit(blowUps.world()), 1);
    // A tenth of 250 is 25, and rounding down to a multiple of 10 gives 20.
    EXPECT_EQ(CoinSpawn_Record.itemAmount, 20) << "a tenth of 250, down to a multiple of 10";
    EXPECT_EQ(CoinSpawn_Record.itemHearts, 0) << "the reduced pay-out is of kind 0";
}

TEST_F(BlowUpTest, NoFlashKeepsTheBrokenObjectVisibleAndUnblinking) {
    BlowUp* b = blowUps.Add({0, 0, 0}, kBlowUpNoFlash);
    // 3 s at 0.5 s a frame is six frames, exactly the length of the loop. Visibility is tested
    // before each frame, so the first check sees the object straight after the hit.
    b->data->respawnTime = 3.0f;
    ASSERT_EQ(b->Hit(blowUps.world()), 1);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(b->IsShown()) << i;
        Frame();
    }
    EXPECT_TRUE(b->IsActive()) << "it came back";
}

TEST_F(BlowUpTest, StateChangesFinishingAndTheOutputs) {
    BlowUp* b = blowUps.Add({0, 0, 0}, kBlowUpPunch | kBlowUpShiny | kBlowUpSonar);
    // With bit 0 of the flags set, SetFinished only answers whether the change would apply. The
    // object is still active after this call, and the same question answers 0 once the real call
    // below has finished it.
    EXPECT_EQ(b->SetFinished(1, 1), 1) << "a test on an active object";
    EXPECT_TRUE(b->IsActive());
    EXPECT_EQ(b->SetFinished(1, 0), 1);
    EXPECT_FALSE(b->IsActive());
    EXPECT_EQ(b->SetFinished(1, 1), 0);
    // The state word is overwritten as a whole, to have one bit that a change of activity must
    // clear next to two that must survive it.
    b->state = kBlowUpStateBlown | kBlowUpStatePunched | kBlowUpStatePickedUp;
    // The object was inactive, so this is a real change and answers 2. Repeating it answers 0, as
    // the bit already has that value.
    EXPECT_EQ(b->SetActive(1), 2);
    EXPECT_EQ(b->state & (kBlowUpStateBlown | kBlowUpStateDestroyed), 0) << "a change clears them";
    EXPECT_EQ(b->SetActive(1), 0);
    EXPECT_EQ(b->GetOutputCount(), 4);
    const char* names[] = {"BlownUp", "Punched", "Plugging", "BeenPickedUp"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_STREQ(b->GetOutputName(i), names[i]);
    // Valid output indices are 0 to 3. Past them the name is null and the value is 0, so a caller
    // may probe without checking the count first.
    EXPECT_EQ(b->GetOutputName(4), nullptr);
    // Outputs 1 and 3 still read 1: SetActive cleared the blown and destroyed bits but left the
    // punched and picked-up ones alone.
    EXPECT_EQ(b->GetOutput(1, 0), 1);
    EXPECT_EQ(b->GetOutput(3, 0), 1);
    EXPECT_EQ(b->GetOutput(2, 0), 0);
    EXPECT_EQ(b->GetOutput(9, 0), 0);
    // Init: "Punch" takes "Shiny" and "Sonar" off the shared data; the
    // other outputs stay.
    b->Init(blowUps.world());
    EXPECT_EQ(b->data->flags, kBlowUpPunch);
    EXPECT_TRUE(b->state & kBlowUpStatePunched);
}

// Checks ownership of the shared data: clones point at the data of their source, so deleting a
// clone must not free it, while deleting the source takes the remaining clones along.
TEST_F(BlowUpTest, RemovingASourceRemovesItsCopiesAndACopyLeavesTheDataAlone) {
    BlowUp* source = blowUps.Add({0, 0, 0}, kBlowUpShootable, 2);
    const QoVec at = {5, 0, 0};
    auto* copy = BlowUp_From(
        blowUps.manager.CloneGizmo(blowUps.world(), source, &at, 0, 0x4000, 0, nullptr));
    ASSERT_NE(copy, nullptr);
    // The pointers are compared, not the contents: a setting changed through either gizmo is seen
    // by both.
    EXPECT_EQ(copy->data, source->data);
    EXPECT_EQ(copy->itemType, -1);
    // The test sets the template link itself after cloning; it is what makes the clone an instance
    // of `source` and not a top-level gizmo.
    copy->templateGizmo = source;
    auto* second =
        BlowUp_From(blowUps.manager.CloneGizmo(blowUps.world(), source, &at, 0, 0, 0, nullptr));
    second->templateGizmo = source;
    blowUps.manager.RemoveGizmo(second, 0);
    // Reads the data through the source after one clone is gone. Had the clone freed it, this
    // would be a read of released memory.
    EXPECT_EQ(source->data->hits, 2) << "the shared data lives on";
    // After this call `source` and `copy` both point at deleted gizmos, so only the manager's
    // count may be looked at.
    blowUps.manager.RemoveGizmo(source, 0);
    EXPECT_EQ(blowUps.manager.gizmos.GetCount(), 0);
    EXPECT_EQ(blowUps.manager.CloneGizmo(blowUps.world(), nullptr, &at, 0, 0, 0, nullptr), nullptr);
}

TEST_F(BlowUpTest, ProgressKeepsFourBitsAGizmo) {
    BlowUp* a = blowUps.Add({0, 0, 0});
    BlowUp* b = blowUps.Add({3, 0, 0});
    b->data->respawnTime = 0.0f;
    ASSERT_EQ(b->Hit(blowUps.world()), 1);
    auto* record = static_cast<GizmoProgress*>(blowUps.manager.CreateProgress(blowUps.world()));
    ASSERT_NE(record, nullptr);
    // The record holds four bit arrays, and a gizmo has one bit in each at its place in the list.
    // With two gizmos, only bits 0 and 1 are in use.
    ASSERT_EQ(record->itemCount, 4);
    blowUps.manager.StoreProgress(blowUps.world(), record);
    // In list order: a is entry 0, b entry 1.
    EXPECT_EQ(record->Item(0)->GetBit(1), 0);
    // The broken object b has 0 in the first two arrays and 1 in the last two. The standing object
    // a has the opposite, as the two checks on bit 0 show for the first and last arrays.
    EXPECT_EQ(record->Item(1)->GetBit(1), 0);
    EXPECT_EQ(record->Item(2)->GetBit(1), 1);
    EXPECT_EQ(record->Item(3)->GetBit(1), 1);
    EXPECT_EQ(record->Item(0)->GetBit(0), 1);
    EXPECT_EQ(record->Item(3)->GetBit(0), 0);
    // Restoring: every gizmo starts afresh, then takes its bits.
    a->state |= kBlowUpStateBlown;
    blowUps.manager.RestoreProgress(blowUps.world(), record);
    EXPECT_TRUE(b->IsBlownUp());
    EXPECT_FALSE(b->IsActive());
    EXPECT_FALSE(a->IsBlownUp());
    EXPECT_TRUE(a->IsActive());
    // The reset: ones for the first two arrays, zeros for the others.
    BlowUps_ResetProgress(blowUps.world(), record);
    // These are the values of a standing object, so a level whose progress was reset starts with
    // its objects unbroken.
    EXPECT_EQ(record->Item(0)->GetBit(0), 1);
    EXPECT_EQ(record->Item(2)->GetBit(0), 0);
    // The caller owns the record that CreateProgress returns.
    delete record;
    // A manager without gizmos makes no record, so callers of CreateProgress must be ready for
    // null.
    BlowUpTestWorld empty;
    EXPECT_EQ(empty.manager.CreateProgress(empty.world()), nullptr);
}

TEST_F(BlowUpTest, AProximityTriggerBreaksTheObjectInThePostPass) {
    BlowUp* b = blowUps.Add({0, 0, 10}, kBlowUpPlayerProximity);
    b->data->proximityRadius = 1.0f;
    GameObject player{};
    player.playerIndex = 0;
    player.radius = 0.3f;
    player.pos = {0, 0, 5};
    // At z = 5 the player is 5 units from the object, well outside the reach of 1.0 + 0.3 = 1.3.
    BlowUps_CheckProximity(blowUps.world(), &player);
    EXPECT_FALSE(b->state & kBlowUpStateProxTriggered);
    player.pos = {0, 0, 8.8f};  // 1.2 from its middle: within 1.0 + 0.3
    BlowUps_CheckProximity(blowUps.world(), &player);
    // The check only sets the trigger bit. The object is broken by the Frame call that follows, so
    // code that runs between the two still finds it standing.
    EXPECT_TRUE(b->state & kBlowUpStateProxTriggered);
    Frame();
    EXPECT_TRUE(b->IsBlownUp());
    EXPECT_FALSE(b->flags & kGizmoInActiveList) << "only standing objects are targets";
    EXPECT_FALSE(b->state & kBlowUpStateProxListed);
}

TEST_F(BlowUpTest, ProximityRulesByKindCharacterAndBuilderMode) {
    GameObject player{};
    player.playerIndex = 0;
    player.pos = {0, 0, 0};
    GameObject walker{};  // a non-player
    walker.playerIndex = -1;
    // A case sets the object's flags, who comes near, the builder mode and whether the object is
    // an original. `source` true leaves the template null, which is what the rule for originals
    // looks at.
    struct Case {
        const char* what;
        uint64_t flags;
        GameObject* who;
        int32_t builderMode;
        bool source;
        bool triggers;
    } cases[] = {
        {"radius 0: anywhere", kBlowUpPlayerProximity, &player, 0, false, true},
        {"builder editing", kBlowUpPlayerProximity, &player, 1, false, false},
        {"builder testing", kBlowUpPlayerProximity, &player, 2, false, true},
        {"vehicle kind, player on foot", kBlowUpVehicleProximity, &player, 0, false, false},
        {"super vehicle, player on foot", kBlowUpPlayerProximity | kBlowUpSuperVehicle, &player, 0,
         false, false},
        {"shiny needs the ability", kBlowUpPlayerProximity | kBlowUpShiny, &player, 0, false,
         false},
        {"ignored on the original", kBlowUpPlayerProximity | kBlowUpIgnoreProxOnOriginal, &player,
         0, true, false},
        {"a non-player takes no part", kBlowUpPlayerProximity, &walker, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlowUpTestWorld level;
        // The object is 40 units from the character, and the proximity radius is left at its
        // default. A trigger at this distance shows that radius 0 means no limit, and that a
        // refusal comes from a rule and not from the distance.
        BlowUp* b = level.Add({0, 0, 40}, c.flags);
        if (!c.source)
            b->templateGizmo = b;  // counts as an instance
        // Mode 1 turns proximity off and mode 2 leaves it on. The mode is set again for every
        // case, because the record is global and a previous row's value would carry over.
        Builder_CameraRecord.mode = c.builderMode;
        BlowUps_CheckProximity(level.world(), c.who);
        EXPECT_EQ((b->state & kBlowUpStateProxTriggered) != 0, c.triggers);
        // The self-link only served to make the pointer non-null. It is undone before `level` goes
        // out of scope, so that the manager never deletes a gizmo that is its own template.
        b->templateGizmo = nullptr;
    }
}

TEST_F(BlowUpTest, OneSightRayAPlayerAFrameTheOldestFirst) {
    // Holds only because Reset drops the buffer: the tests share one process, and an earlier one
    // may have set it up.
    ASSERT_TRUE(BlowUps_SightBuffer == nullptr);
    // The memory is filled with 0xEE and not zeros, so the check that a fresh block reads as not
    // seen proves that the set-up clears it.
    std::vector<uint8_t> arena(kBlowUpSightBufferSize + 64, 0xEE);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    uintptr_t end = cursor + arena.size();
    // Takes the sight buffer out of the memory between cursor and end, both passed by address. It
    // is divided into blocks of 2176 bytes, one for each player slot; there are two, and slot 2
    // gives null.
    GizBlowup_InitLOS(&cursor, &end);
    ASSERT_NE(BlowUps_SightBuffer, nullptr);
    BlowUpSightBlock* block = BlowUps_SightBlockForSlot(0);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(BlowUps_SightBlockForSlot(1)) -
                  reinterpret_cast<uint8_t*>(block),
              2176);
    EXPECT_EQ(BlowUps_SightBlockForSlot(2), nullptr);
    EXPECT_FALSE(BlowUpSight_Get(block, 0)) << "cleared";

    // Three objects about 3 to 3.6 units from the player compete for the single ray. The one at 11
    // units is out of range, and the one at 40 is marked as needing no line of sight.
    BlowUp* near[3];
    for (int32_t i = 0; i < 3; ++i)
        near[i] = blowUps.Add({float(i), 0, 3});
    BlowUp* far = blowUps.Add({11, 0, 0});
    BlowUp* seeThrough = blowUps.Add({40, 0, 0}, kBlowUpNoLineOfSight);
    GameObject player{};
    player.playerIndex = 0;
    // No physics world: every ray misses, so each tested object is seen.
    for (int32_t f = 0; f < 3; ++f) {
        // Each pass gets a new frame number. Three frames with one ray each are just enough for
        // the three near objects, provided one that was just tested waits until the others have
        // had their turn.
        blowUps.world()->frameCounter = 10 + f;
        // The ray counter only grows, so the test compares it before and after the call.
        const uint32_t before = WorldRayCast_GetCount();
        BlowUps_UpdateLineOfSight(blowUps.world(), &player);
        EXPECT_EQ(WorldRayCast_GetCount() - before, 1u) << "one ray a frame";
    }
    for (BlowUp* b : near)
        EXPECT_TRUE(BlowUpSight_Get(block, b->losIndex)) << "each in turn";
    EXPECT_FALSE(BlowUpSight_Get(block, far->losIndex)) << "11 units away";
    // This object is marked as seen although all three rays went to the near ones, so the flag
    // costs no ray and ignores the distance.
    EXPECT_TRUE(BlowUpSight_Get(block, seeThrough->losIndex));
    // A non-player has no block and casts nothing.
    GameObject other{};
    other.playerIndex = -1;
    const uint32_t before = WorldRayCast_GetCount();
    BlowUps_UpdateLineOfSight(blowUps.world(), &other);
    EXPECT_EQ(WorldRayCast_GetCount(), before);
}

TEST_F(BlowUpTest, TheRaySearchFallsBackOnTheExcludedTarget) {
    const ConeBoltType cone;
    BlowUp* a = blowUps.Add({0, 0, 5}, kBlowUpShootable);
    blowUps.Add({0, 0, -5}, kBlowUpShootable);  // behind: outside the cone
    blowUps.Add({0, 0, 3});                     // not shootable
    GameObject shooter{};
    shooter.playerIndex = -1;
    const QoVec origin = {0, 0, 0}, ahead = {0, 0, 1};
    float d = 0.0f;
    // The normal starts at ones so that the zero found below must have been written by the search.
    QoVec at = {}, normal = {1, 1, 1};
    EXPECT_EQ(blowUps.manager.FindRayBlowUp(&d, &at, &normal, &shooter, &origin, &ahead, 10.0f,
                                            100.0f, 1, 0, 0),
              a);
    // The distance comes back squared: the object is 5 units ahead, which gives 25. The two limits
    // passed in are likewise the reach and its square, 10 and 100.
    EXPECT_FLOAT_EQ(d, 25.0f);
    EXPECT_FLOAT_EQ(at.z, 5.0f);
    EXPECT_EQ(normal.x, 0.0f);
    // The shooter's current aim target is normally skipped in favour of another. Here nothing else
    // qualifies, so it is returned after all, with the placeholder distance 1e9 in place of 25.
    // Callers that compare distances thus prefer any regular target.
    shooter.aimTargetObject = &a->aim;
    EXPECT_EQ(blowUps.manager.FindRayBlowUp(&d, &at, &normal, &shooter, &origin, &ahead, 10.0f,
                                            100.0f, 1, 0, 0),
              a);
    EXPECT_FLOAT_EQ(d, 1e9f) << "only the fallback qualified";
    // Only the squared limit is lowered, to 16, while the plain reach stays 10. The target at 25
    // is now refused, so the squared value decides, and it binds the fallback too.
    EXPECT_EQ(blowUps.manager.FindRayBlowUp(&d, &at, &normal, &shooter, &origin, &ahead, 10.0f,
                                            16.0f, 1, 0, 0),
              nullptr)
        << "beyond the distance";
}

TEST_F(BlowUpTest, AProjectileThatDoesNotBreakAnObjectIsDeflectedUnlessItIsFire) {
    // A bolt is turned back only by an object that survives the hit and is not marked Fire. With 3
    // hits the object survives one; with 0 the first hit breaks it and the bolt is not sent on.
    const struct {
        uint64_t flags;
        int8_t hits;
        int32_t deflections;
    } cases[] = {
        {kBlowUpShootable, 3, 1},
        {kBlowUpShootable | kBlowUpFire, 3, 0},
        {kBlowUpShootable, 0, 0},  // it breaks
    };
    for (const auto& c : cases) {
        BlowUpTestWorld level;
        BlowUp* b = level.Add({0, 0, 2}, c.flags, c.hits);
        bolt_test::SentBolt shot({0, 0, 1.4f}, {0, 0, 1.0f});
        const QoVec points[3] = {{0, 0, 1.0f}, {0, 0, 1.2f}, {0, 0, 1.4f}};
        // The sweep answers 1 in all three cases. The answer reports that something was struck,
        // not that it broke or that the bolt was deflected.
        EXPECT_EQ(level.manager.FindSweptTarget(level.world(), nullptr, points, 3, 0.1f, 0, 0,
                                                &shot.bolt, 1, 0),
                  1);
        const Bolt* off = shot.Sent();
        EXPECT_EQ(off != nullptr, c.deflections == 1) << c.flags;
        if (off) {
            // For a direction of length 1, a z below -0.7 lies within about 45 degrees of straight
            // back, which leaves room for scatter in the deflection.
            EXPECT_LT(off->direction.z, -0.7f) << "back the way it came";
        }
        EXPECT_EQ(b->IsBlownUp(), c.hits == 0);
        // A point 7 units from the object must miss, which shows that the sweep tests the points
        // given and does not answer 1 for any object in the list.
        const QoVec away[1] = {{0, 0, -5}};
        EXPECT_EQ(level.manager.FindSweptTarget(level.world(), nullptr, away, 1, 0.1f, 0, 0,
                                                &shot.bolt, 1, 0),
                  0);
    }
}

TEST_F(BlowUpTest, VolumeHitsFollowTheHitTypeRules) {
    // The hit type is weighed against the object's flags. The rows mostly come in pairs that
    // change one of the two, so a failure points at a single rule.
    const struct {
        const char* what;
        uint64_t flags;
        int32_t hitType;
        bool struck;
    } cases[] = {
        {"a plain object, any hit", 0, 1, true},
        {"an explosion passes by Ignore Explosion", kBlowUpIgnoreExplosion, 2, false},
        {"another hit does not", kBlowUpIgnoreExplosion, 1, true},
        {"shiny without a weapon needs an explosion", kBlowUpShiny, 1, false},
        {"shiny in an explosion", kBlowUpShiny, 8, true},
        {"fire needs a fire hit", kBlowUpFire, 1, false},
        {"a fire hit", kBlowUpFire, 10, true},
        {"the whip needs Whip", 0, 0, false},
        {"a whip object", kBlowUpWhip, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BlowUpTestWorld level;
        BlowUp* b = level.Add({0, 0, 0}, c.flags);
        // The point lies 0.2 from the object's middle, inside the radius of 0.3 and inside the
        // box. The geometry always passes, and only the flag rules decide the outcome.
        const QoVec point = {0.2f, 0, 0};
        const QoVec lo = {-1, -1, -1}, hi = {1, 1, 1};
        // The call returns the object it struck, or null. One hit is enough to break these
        // objects, so the result and IsBlownUp have to agree.
        EXPECT_EQ(BlowUps_HitInVolume(nullptr, &point, 1, 0.3f, &lo, &hi, nullptr, c.hitType,
                                      nullptr) == b,
                  c.struck);
        EXPECT_EQ(b->IsBlownUp(), c.struck);
    }
}

TEST_F(BlowUpTest, TheActionSearchTakesTheNearestInFrontOrFillsAnArmedList) {
    GameObject c{};
    c.playerIndex = -1;
    c.radius = 0.5f;
    c.heading = 0;  // facing +z
    BlowUp* ahead = blowUps.Add({0, 0, 2}, kBlowUpPunch);
    BlowUp* nearer = blowUps.Add({0, 0, 1}, kBlowUpPunch | kBlowUpFire);
    BlowUp* behind = blowUps.Add({0, 0, -0.5f}, kBlowUpPunch);
    // The flags in the sixth argument are required and those in the eighth exclude. The object at
    // z = 1 carries Fire and is passed over, leaving the one at z = 2 with a squared distance of
    // 4.
    EXPECT_EQ(BlowUps_FindActionTarget(&c, 5.0f, 0, 0, 0, kBlowUpPunch, 0, kBlowUpFire, nullptr),
              ahead);
    EXPECT_FLOAT_EQ(BlowUps_ActionDistSq, 4.0f);
    EXPECT_EQ(BlowUps_FindActionTarget(&c, 5.0f, 0, 0, 0, kBlowUpPunch, 0, 0, nullptr), nearer);
    // With a mask as the seventh argument, the masked flags must equal the wanted ones. Only the
    // nearer object has both Punch and Fire.
    EXPECT_EQ(BlowUps_FindActionTarget(&c, 5.0f, 0, 0, 0, kBlowUpPunch | kBlowUpFire,
                                       kBlowUpPunch | kBlowUpFire, 0, nullptr),
              nearer)
        << "the exact mask";
    // Type 2 does not ask which way the character faces, so the object half a unit behind it wins
    // over the one a unit in front.
    EXPECT_EQ(BlowUps_FindActionTarget(&c, 5.0f, 0, 0, 2, 0, 0, 0, nullptr), behind)
        << "type 2 takes the nearest at once";
    EXPECT_EQ(BlowUps_FindActionTarget(&c, 5.0f, 0, 0, 0, 0, 0, 0, behind), nullptr)
        << "only the one given, which is behind";
    BlowUp* found[2] = {};
    // Starts at 7, a number the search could not produce with room for two, so a count of 2 must
    // have been written by it.
    int32_t count = 7;
    BlowUps_ArmResultList(found, &count, 2);
    // While a list is armed, the matches go into it and the return value is null, so a caller must
    // read the list and its count. Matches beyond the capacity are dropped.
    EXPECT_EQ(BlowUps_FindActionTarget(&c, 5.0f, 0, 0, 0, 0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(count, 2) << "as many as the list holds";
    count = 7;
    EXPECT_EQ(BlowUps_FindActionTarget(&c, 5.0f, 0, 0, 0, 0, 0, 0, nullptr), nearer)
        << "the list is disarmed after one search";
    // Still 7: the second search did not touch the old list. Arming lasts for one search, so the
    // array may go out of scope afterwards.
    EXPECT_EQ(count, 7);
}

// ---- The file section ----------------------------------------------------------------

class BlowUpSectionTest : public BlowUpTest {
protected:
    void SetUp() override {
        // The base fixture is reset first and the file layers are built on top; TearDown undoes
        // them in the opposite order, with the base last.
        BlowUpTest::SetUp();
        GizDiskResetForTests();
        GizStreamResetForTests();
        BinFileResetForTests();
        QoSetWarningHook([](const char*) {});
        std::string pattern = (blowup_fs::temp_directory_path() / "qo-blowup-XXXXXX").string();
        // mkdtemp replaces the X's inside the string's own buffer and creates the directory, so
        // every test has its own root and parallel runs do not overwrite each other's files.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
    }
    void TearDown() override {
        // The set goes first, while the file and stream layers its manager may use are still in
        // their working state.
        kinds.reset();
        GizDiskResetForTests();
        GizStreamResetForTests();
        BinFileResetForTests();
        QoFileResetForTests();
        QoSetWarningHook(nullptr);
        QoReportResetForTests();
        // The overload with an error code keeps a failed clean-up from throwing out of TearDown.
        std::error_code ec;
        blowup_fs::remove_all(root, ec);
        BlowUpTest::TearDown();
    }
    // A set whose one kind is "Blowup" with its own manager.
    BlowUpManager* MakeSet() {
        // Destroys the earlier set before the next is built. Assignment alone would construct the
        // new one first, and for a moment both would exist.
        kinds.reset();
        kinds = std::make_unique<GizTestSet>(std::initializer_list<GizTestKind>{{"Blowup", ""}},
                                             &level);
        // The set comes with a manager of its own for the kind. It is deleted and its place taken
        // by a real BlowUpManager, because the entry holds just one pointer.
        delete kinds->set.kinds[0].manager;
        auto* m = new BlowUpManager(&level, 0);
        m->SetGizmoSet(&kinds->set);
        kinds->set.kinds[0].manager = m;
        // The kind is entry 0 of this small set, so the linked-kind index has to match the index 0
        // given to the manager.
        Gizmo_LinkedKindIndex[2] = 0;
        return m;
    }
    // Builds a new set, writes the body as the single section of a .giz file under the temporary
    // root, and loads it through the normal level path. Returns the result code of the load. The
    // set is new on every call, so gizmos of an earlier load never mix with the next.
    int32_t Load(const std::vector<uint8_t>& body) {
        manager = MakeSet();
        GizFixtureSection s;
        s.typeName = "Blowup";
        s.raw = true;
        s.body = body;
        GizFixture_Store(root + "/levels/t/T.giz", GizFixture_Write(kGizFileVersion, {s}, {}));
        LoadGizmoSys(&kinds->set, &level, "levels\\t\\T");
        return GizLoad_LastResult();
    }
    // Only Load sets `manager`, so this answers null in a test that has called MakeSet alone.
    BlowUp* First() { return manager ? BlowUp_From(manager->gizmos.Head()) : nullptr; }

    // One record of the version: the fields up to the version's, then the
    // common ones. sample: the v9 sample name (its length byte is n).
    static void Record(GizFixtureBytes& s, int32_t version, int8_t n = 0,
                       const std::string& sample = "") {
        // The order of the writes is the file format: the reader takes the fields by position, so
        // a field written out of place shifts everything after it.
        s.Str("barrel");
        s.Str("");  // no special
        s.Vec({1, 2, 3});
        s.I32(77);    // the stored word
        s.F32(1.5f);  // the proximity radius
        if (version >= 3)
            s.Str("");  // no spell-it gizmo
        if (version >= 4) {
            for (int i = 0; i < 9; ++i)
                s.Str("");
            // The 64 flag bits are stored as two words, the high one first.
            s.I32(0);      // flags, high
            s.I32(0x842);  // low: Player Proximity, Shootable, Punch
            s.I32(25);     // coin value
            s.U8(2);       // coin count
            s.U8(1);       // coin kind
        }
        if (version >= 5) {
            s.Str("");
            // 0xFC is 11111100 in binary. Its low three bits are 100, which is 4; the set bits
            // above them check that the reader masks the byte.
            s.U8(0xFC);  // the direction's low three bits: 4
            s.F32(0.75f);
            s.F32(0.1f);
        }
        if (version >= 6) {
            s.U8(1);
            s.U8(3);  // low bit
        }
        if (version >= 8)
            s.U16(9);
        if (version >= 9) {
            // The length byte is passed separately from the text, so a test can announce more
            // bytes than it writes.
            s.U8(uint8_t(n));
            s.Raw(sample.data(), sample.size());
        }
        if (version >= 10)
            s.F32(5.0f);
        if (version >= 12) {
            s.F32(2.0f);
            s.U8(4);
        }
        // The part common to all gizmos comes last and repeats the name and position with the same
        // values.
        s.Str("barrel");
        s.Vec({1, 2, 3});
        s.U8(0);   // shared flag
        s.U8(0);   // layer
        s.I32(0);  // saved word
        s.U8(0);   // no attachment
    }
    static std::vector<uint8_t> Section(int32_t version, int8_t n = 0,
                                        const std::string& sample = "") {
        GizFixtureBytes s;
        // A section starts with its version and its record count, here one record.
        s.I32(version);
        s.I32(1);
        Record(s, version, n, sample);
        return s.out;
    }

    WorldInfo level{};
    std::string root;
    std::unique_ptr<GizTestSet> kinds;
    BlowUpManager* manager = nullptr;
};

TEST_F(BlowUpSectionTest, EachVersionReadsItsFields) {
    // Every version from 2 up is loaded from a record written for it. A field the version does not
    // have must keep its default, which is 0 for most and -1 for the sample.
    for (int32_t version = 2; version <= 12; ++version) {
        SCOPED_TRACE(version);
        // Version 7 has the same record as version 6, 11 as 10.
        ASSERT_EQ(Load(Section(version)), kGizLoadOk);
        BlowUp* b = First();
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->data, nullptr);
        const BlowUpData& d = *b->data;
        EXPECT_STREQ(b->name, "barrel");
        EXPECT_FLOAT_EQ(b->position.z, 3.0f);
        EXPECT_EQ(d.storedWord, 77);
        EXPECT_FLOAT_EQ(d.proximityRadius, 1.5f);
        EXPECT_EQ(d.special, nullptr);
        EXPECT_EQ(d.flags, version >= 4 ? 0x842u : 0u);
        EXPECT_EQ(d.coinValue, version >= 4 ? 25u : 0u);
        EXPECT_EQ(d.coinCount, version >= 4 ? 2 : 0);
        EXPECT_EQ(d.decalDirection, version >= 5 ? 4 : 0);
        EXPECT_FLOAT_EQ(d.decalScale, version >= 5 ? 0.75f : 0.0f);
        EXPECT_EQ(d.decalPlacedB, version >= 6 ? 1 : 0);
        EXPECT_EQ(d.soundSample, version == 8 ? 9 : -1) << "v9 names its sample instead";
        EXPECT_FLOAT_EQ(d.respawnTime, version >= 10 ? 5.0f : 0.0f);
        EXPECT_FLOAT_EQ(d.blastRadius, version >= 12 ? 2.0f : 0.0f);
        EXPECT_EQ(d.hits, version >= 12 ? 4 : 0);
        EXPECT_EQ(d.hitEffects[0], -1);
        EXPECT_EQ(d.debrisParts[1], -1);
        // The armed bit follows from the Player Proximity flag, and flags are first stored in
        // version 4.
        EXPECT_EQ((b->state & kBlowUpStateProxArmed) != 0, version >= 4);
    }
}

// The gizmo is added to the list before its record is read, so it remains after the failure, with
// null data and an empty name. Code that walks the list after a load can therefore meet a blow-up
// without data.
TEST_F(BlowUpSectionTest, VersionOneFailsTheRecord) {
    Load(Section(1));
    BlowUp* b = First();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data, nullptr);
    EXPECT_STREQ(b->name, "");
}

TEST_F(BlowUpSectionTest, TheSampleNameIsBoundedByItsCountAndTheSection) {
    // A name of 5 bytes without a terminator: read whole, the fields after
    // it in place.
    ASSERT_EQ(Load(Section(12, 5, "thuds")), kGizLoadOk);
    ASSERT_NE(First(), nullptr);
    // The respawn time and hit count lie behind the name in the record. Reading one byte too many
    // or too few would turn them into other numbers.
    EXPECT_FLOAT_EQ(First()->data->respawnTime, 5.0f);
    EXPECT_EQ(First()->data->hits, 4);
    // A count past the section's end fails the record: nothing past it is
    // read.
    GizFixtureBytes s;
    s.I32(12);
    s.I32(1);
    // The header says version 12, but the record stops at the version 9 layout. Its name claims
    // 100 bytes where only "ab" and the short common part follow.
    Record(s, 9, 100, "ab");
    Load(s.out);
    ASSERT_NE(First(), nullptr);
    // The fields from the name onwards keep their defaults: no sample, and a respawn time of 0.
    EXPECT_EQ(First()->data->soundSample, -1);
    EXPECT_FLOAT_EQ(First()->data->respawnTime, 0.0f);
}

TEST_F(BlowUpSectionTest, TheSectionReadsBackWhatItWrote) {
    BlowUpManager* m = MakeSet();
    auto* b = BlowUp_From(m->AddGizmo(&level, nullptr, 0, 0));
    ASSERT_NE(b, nullptr);
    b->data = BlowUpData_New();
    // The gizmo is marked as the owner of the data just made for it; clones share such data
    // without owning it.
    b->ownsData = 1;
    std::snprintf(b->name, sizeof b->name, "urn");
    b->position = {4, 5, 6};
    BlowUpData& d = *b->data;
    // 0x12 is placed in the upper half, so a writer or reader that handles only 32 bits would lose
    // it.
    d.flags = (uint64_t(0x12) << 32) | kBlowUpNoFlash | kBlowUpWhip;
    d.storedWord = -5;
    d.proximityRadius = 0.5f;
    d.coinValue = 40;
    d.coinCount = 3;
    d.coinKind = 2;
    d.decalDirection = 5;
    d.decalScale = 1.25f;
    d.decalOffset = 0.2f;
    d.decalPlacedA = d.decalPlacedB = 1;
    d.respawnTime = 7.0f;
    d.blastRadius = 1.5f;
    d.hits = 6;
    std::vector<uint8_t> body(4096);
    // The writer fills the given buffer and GizWrite_End returns the bytes used. The buffer is
    // then cut to that length, so no unused tail becomes part of the section.
    GizWrite_Begin(body.data(), int32_t(body.size()), 0);
    m->SaveSection(nullptr, kGizFileVersion);
    const int32_t n = GizWrite_End();
    ASSERT_GT(n, 0);
    body.resize(size_t(n));
    // The version word is stored with its low byte first, so 12 appears in the first byte.
    EXPECT_EQ(body[0], 12) << "version 12 is written";

    ASSERT_EQ(Load(body), kGizLoadOk);
    BlowUp* back = First();
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "urn");
    EXPECT_FLOAT_EQ(back->position.y, 5.0f);
    const BlowUpData& e = *back->data;
    EXPECT_EQ(e.flags, d.flags);
    EXPECT_EQ(e.storedWord, -5);
    EXPECT_EQ(e.coinValue, 40u);
    EXPECT_EQ(e.coinCount, 3);
    EXPECT_EQ(e.coinKind, 2);
    EXPECT_EQ(e.decalDirection, 5);
    EXPECT_FLOAT_EQ(e.decalScale, 1.25f);
    EXPECT_EQ(e.decalPlacedA, 1);
    EXPECT_FLOAT_EQ(e.respawnTime, 7.0f);
    EXPECT_FLOAT_EQ(e.blastRadius, 1.5f);
    EXPECT_EQ(e.hits, 6);
    EXPECT_EQ(e.soundSample, -1);
}

TEST_F(BlowUpSectionTest, InstanceDataCountsOnlyAboveVersionTen) {
    BlowUpManager* m = MakeSet();
    auto* b = BlowUp_From(m->AddGizmo(&level, nullptr, 0, 0));
    // The no-coins state bit is all the instance data has to record here. It is written as the
    // byte 1, and the empty item name takes a single 0 byte, which gives the length of 2.
    b->state = kBlowUpStateNoCoins;
    std::vector<uint8_t> buffer(64);
    GizWrite_Begin(buffer.data(), int32_t(buffer.size()), 0);
    b->SaveInstanceData(nullptr);
    const int32_t n = GizWrite_End();
    ASSERT_EQ(n, 2) << "the coin byte and an empty item name";
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[1], 0);
}

}  // namespace
