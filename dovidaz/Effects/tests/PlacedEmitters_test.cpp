// The placed-emitter runtime: starting records, the slots' active and
// range-managed flags and the distance manager, on a small particle system
// with records filled as the level library's loader leaves them.
#include <gtest/gtest.h>

#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/PtlLibrary.h"

#include <cstring>
#include <vector>

namespace {

// The one library slot these tests place their records in.
constexpr int32_t kSlot = 1;

struct PlacedEmittersTest : ::testing::Test {
    // A member and not a local, because the particle system keeps its address: a test moves the
    // camera by writing here, and the next update sees it.
    QoVec camera{0.0f, 0.0f, 0.0f};

    void SetUp() override {
        ParticlesStartForTests(2);
        PtlLibraryResetForTests();
        EmitterCallsResetForTests();
        // No library is loaded, so the slot is marked as taken by hand.
        g_ptlLibrary.slots[kSlot].inUse = 1;
        Particles_SetCameraPoint(&camera);
        for (int32_t i = 1; i <= 2; ++i) {
            // A radius of zero sets no limit. A test that needs a distance rule gives its type a
            // radius afterwards.
            Particles_GetType(i)->cutOnRadius = 0.0f;
            Particles_GetType(i)->cutOffRadius = 0.0f;
        }
    }
    void TearDown() override {
        PtlLibraryResetForTests();
        ParticleSystemResetForTests();
        EmitterCallsResetForTests();
    }
    // A loaded, idle record of a type (by name) at x on the x axis.
    static PlacedEmitter& Place(int32_t index, const char* typeName, float x) {
        // Overwrites the record whatever it held. The count goes up on each call, so an index
        // should be placed once per reset.
        PlacedEmitter& p = g_ptlLibrary.placed[index];
        p = PlacedEmitter{};
        std::strncpy(p.typeName, typeName, 15);
        // A name without a type leaves -1 here while the record still counts as loaded.
        p.type = Particles_FindType(p.typeName);
        // Idle but loaded, which differs from the -1 of a free record; the runtime starts the one
        // and skips the other.
        p.handle = kPlacedNotStarted;
        p.position = {x, 0.0f, 0.0f};
        p.slot = kSlot;
        p.scale = 1.0f;
        p.switchIndex = -1;
        p.bounce = 0.9f;
        p.visibilityMask = 7;
        ++g_ptlLibrary.placedCount;
        return p;
    }
    // A handle counts as running when it is neither of the two markers and still leads to an
    // emitter.
    static bool Running(int32_t index) {
        const int32_t h = g_ptlLibrary.placed[index].handle;
        return h != -1 && h != kPlacedNotStarted && Particles_GetEmitter(h);
    }
};

TEST_F(PlacedEmittersTest, TheRadiiDecideInARangeManagedSlotOnly) {
    // The camera stands at the origin, so a record's x is its distance. The cut-off radius itself
    // is still in range: 10 runs and 11 does not.
    struct Row {
        float cutOn, cutOff, distance;
        bool ranged, runs;
    } const rows[] = {
        {5.0f, 0.0f, 3.0f, true, false},     // inside the cut-on radius
        {5.0f, 0.0f, 6.0f, true, true},      // beyond it; no cut-off radius
        {0.0f, 0.0f, 1000.0f, true, true},   // neither radius
        {0.0f, 10.0f, 11.0f, true, false},   // beyond the cut-off radius
        {0.0f, 10.0f, 10.0f, true, true},    // on it
        {5.0f, 10.0f, 3.0f, false, true},    // not range managed: whatever the distance
        {0.0f, 10.0f, 500.0f, false, true},  //
    };
    for (const Row& r : rows) {
        // Run again for each row, so that neither the record nor the range flag of the row before
        // is carried over.
        SetUp();
        ParticleType* t = Particles_GetType(1);
        t->cutOnRadius = r.cutOn;
        t->cutOffRadius = r.cutOff;
        Place(0, "test01", r.distance);
        if (r.ranged)
            Particles_ActivateRangedSlot(kSlot);
        else
            Particles_ActivateSlot(kSlot);
        EXPECT_EQ(Running(0), r.runs) << r.cutOn << " " << r.cutOff << " at " << r.distance
                                      << (r.ranged ? " ranged" : " plain");
        // Plain activation leaves the library-wide flag at 0, even for a type that has radii.
        EXPECT_EQ(g_ptlLibrary.anyRangeManaged, r.ranged ? 1 : 0);
        EXPECT_EQ(Particles_SlotRunningPlacedCount(kSlot), r.runs ? 1 : 0);
    }
}

TEST_F(PlacedEmittersTest, AStartedRecordTakesItsSettingsAndMissingOrFreeRecordsStayPut) {
    PlacedEmitter& p = Place(3, "test02", 4.0f);
    // A quarter turn, with a full circle as 0x10000.
    p.placeAngleY = 0x4000;
    p.switchMode = 1;
    p.switchIndex = 7;
    p.planeMode = 2;
    p.planeHeight = -1.5f;
    p.areaId = 12;
    p.visibilityMask = 3;
    Place(4, "missing", 0.0f);
    // The slot number matches but the handle says free. Activation has to go by the handle and
    // leave it at -1.
    g_ptlLibrary.placed[5].handle = -1;  // free
    g_ptlLibrary.placed[5].slot = kSlot;
    Particles_ActivateSlot(kSlot);
    // Asserted, because the handle is used to read the emitter next.
    ASSERT_TRUE(Running(3));
    const ParticleEmitter* e = Particles_GetEmitter(p.handle);
    EXPECT_EQ(e->type, 2);
    EXPECT_FLOAT_EQ(e->position.x, 4.0f);
    EXPECT_EQ(e->autoStop, 0);
    EXPECT_EQ(e->switchIndex, 7);
    EXPECT_EQ(e->planeMode, 2);
    EXPECT_FLOAT_EQ(e->planeHeight, -1.5f);
    EXPECT_EQ(e->areaId, 12);
    EXPECT_EQ(e->visibilityMask, 3);
    // The y turn of a quarter circle takes the placement's x axis to -z.
    EXPECT_NEAR(e->placementMatrix.m[0][2], -1.0f, 1e-4f);
    EXPECT_EQ(g_ptlLibrary.placed[4].handle, kPlacedNotStarted) << "no type of that name";
    EXPECT_EQ(g_ptlLibrary.placed[5].handle, -1);

    // Stopping the slot stops its records (their particles with them); a
    // stopped slot's records are left alone by the distance manager.
    Particles_StopSlotPlaced(kSlot);
    // Back to the idle marker and not to -1: the record stays loaded and can be started again.
    EXPECT_EQ(g_ptlLibrary.placed[3].handle, kPlacedNotStarted);
    EXPECT_EQ(Particles_EmittersInUse(), 0);
    EXPECT_EQ(g_ptlLibrary.slots[kSlot].active, 0);
    Particles_UpdatePlaced(0);
    // The record is in range, so it is the slot's cleared active flag that keeps it idle.
    EXPECT_FALSE(Running(3));
    // Restarting looks the names up again: a type that has come since runs.
    std::strcpy(g_ptlLibrary.placed[4].typeName, "test01");
    Particles_RestartAllPlaced();
    EXPECT_TRUE(Running(3));
    EXPECT_TRUE(Running(4));
    EXPECT_EQ(g_ptlLibrary.slots[kSlot].active, 1);
    // Stopping and restarting leave the count alone, and the free record 5 was never part of it.
    EXPECT_EQ(g_ptlLibrary.placedCount, 2);
}

TEST_F(PlacedEmittersTest, LeavingTheRangeReleasesAndComingBackStartsAgain) {
    // The camera starts on the record, moves to 20, beyond this radius, and comes back to 5,
    // inside it.
    Particles_GetType(1)->cutOffRadius = 10.0f;
    Place(0, "test01", 0.0f);
    Particles_ActivateRangedSlot(kSlot);
    ASSERT_TRUE(Running(0));
    camera.x = 20.0f;
    Particles_UpdatePlaced(0);
    EXPECT_EQ(g_ptlLibrary.placed[0].handle, kPlacedNotStarted);
    // Released, not stopped: its live particles finish on their own.
    EXPECT_EQ(Emitter_LastCall.releases, 1);
    EXPECT_EQ(Emitter_LastCall.stops, 0);
    camera.x = 5.0f;
    // Both updates have to reach record 0: the first lets its emitter go, the second starts a new
    // one.
    Particles_UpdatePlaced(0);
    EXPECT_TRUE(Running(0));
}

TEST_F(PlacedEmittersTest, TheManagerLooksAtSixteenRecordsAFrameAndWrapsAt512) {
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < 20; ++i)
        indices.push_back(i);
    // Seven records, 505 to 511, at the end of the table.
    for (int32_t i = 505; i < kPlacedEmitterCount; ++i)
        indices.push_back(i);
    for (int32_t i : indices)
        Place(i, "test01", 0.0f);
    // The flags are set directly, because activating the slot would start the records at once and
    // leave the manager nothing to do.
    g_ptlLibrary.slots[kSlot].active = 1;
    g_ptlLibrary.slots[kSlot].rangeManaged = 1;
    // Sixteen records from here would run to 515. The window stops at 511 instead and the rest is
    // not taken from the start, so this call looks at twelve records.
    g_ptlLibrary.placedCursor = 500;
    const auto running = [&] {
        std::vector<int32_t> on;
        for (int32_t i : indices)
            if (Running(i))
                on.push_back(i);
        return on;
    };
    Particles_UpdatePlaced(16);  // 500..511: the window ends at 512
    EXPECT_EQ(running(), std::vector<int32_t>({505, 506, 507, 508, 509, 510, 511}));
    EXPECT_EQ(g_ptlLibrary.placedCursor, 0);
    Particles_UpdatePlaced(16);  // 0..15
    // All of 0 to 15 were placed, so sixteen join the seven.
    EXPECT_EQ(running().size(), 7u + 16u);
    // Placed and in range, but one past the window, so it waits for the next call.
    EXPECT_FALSE(Running(16));
    EXPECT_EQ(g_ptlLibrary.placedCursor, 16);
}

TEST_F(PlacedEmittersTest, WithoutAFreeEmitterARecordStaysIdleAndIsTriedAgain) {
    std::vector<int32_t> held;
    // Takes emitters until a start leaves the handle at -1, which means none is free.
    for (;;) {
        int32_t h = -1;
        Particles_StartEmitter(&h, 2, 0.0f, 0.0f, 0.0f);
        if (h == -1)
            break;
        held.push_back(h);
    }
    // Without a held emitter, held.back() below would be undefined.
    ASSERT_FALSE(held.empty());
    Place(0, "test01", 0.0f);
    Particles_ActivateRangedSlot(kSlot);
    // The failed start leaves the record idle and loaded, which lets a later update try it again.
    EXPECT_EQ(g_ptlLibrary.placed[0].handle, kPlacedNotStarted);
    EXPECT_EQ(g_ptlLibrary.placedCount, 1);
    // Frees exactly one emitter for the waiting record.
    Particles_StopEmitter(&held.back());
    Particles_UpdatePlaced(0);
    EXPECT_TRUE(Running(0));
}

TEST_F(PlacedEmittersTest, AFifthCameraPointChangesNothing) {
    QoVec far[4] = {{100, 0, 0}, {200, 0, 0}, {300, 0, 0}, {400, 0, 0}};
    // Removes the fixture's camera at the origin, which would make the nearest distance 0.
    Particles_ClearCameraPoints();
    for (const QoVec& c : far)
        Particles_AddCameraPoint(&c);
    const QoVec near{1.0f, 0.0f, 0.0f};
    Particles_AddCameraPoint(&near);
    const QoVec at{0.0f, 0.0f, 0.0f};
    // The fifth point is 1 away; had it been taken, the result would be 1 and not 100.
    EXPECT_FLOAT_EQ(Particles_NearestCameraDistance(&at), 100.0f);
    // Setting a point replaces the whole list, so the near camera now counts.
    Particles_SetCameraPoint(&near);
    EXPECT_FLOAT_EQ(Particles_NearestCameraDistance(&at), 1.0f);
}

}  // namespace
