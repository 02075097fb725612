// Critter records, handles, spots, grids, phases and the small helpers.
#include "game/creatures/tests/critter_fixture.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qomath/qomtx.h"

#include <climits>
#include <cmath>
#include <set>

namespace {

QoVec SupportAt(float x, float y, float z) { return {x, y, z}; }

// ---- Setting up -------------------------------------------------------------

TEST_F(CritterTest, SetupRefusesBadZonesGroupsAndCapacities) {
    // The copy is damaged rather than the fixture's own zone, because the later rows of the table
    // and MakeSystem still need a good one. A single outline point cannot enclose an area.
    CritterZone broken = zone.zone;
    broken.pointCount = 1;
    const int32_t caps[5] = {4, 4, 4, 4, 4};
    const int32_t bad[2] = {4, -1};
    const int32_t huge[1] = {kCritterMaxListCapacity + 1};
    const struct {
        const CritterZone* zone;
        MemoryManager* pool;
        int32_t groups;
        const int32_t* caps;
    } cases[] = {
        {nullptr, &pool, 1, caps},    {&broken, &pool, 1, caps},    {&zone.zone, nullptr, 1, caps},
        {&zone.zone, &pool, 0, caps}, {&zone.zone, &pool, 5, caps}, {&zone.zone, &pool, 2, bad},
        {&zone.zone, &pool, 1, huge},
    };
    // Each row spoils one argument and keeps the others good, so a refusal can be put down to that
    // argument. A refused set-up has to leave no groups and no lists, and the same system is used
    // again for the next row.
    for (const auto& c : cases) {
        EXPECT_FALSE(CritterSystemSetup(system.get(), c.pool, c.zone, c.groups, c.caps));
        EXPECT_EQ(system->groupCount, 0);
        EXPECT_EQ(system->lists[0][0], nullptr);
    }
    // The settings survive a set-up.
    EXPECT_EQ(system->settings.attemptsPerCell, 6);

    // A capacity of zero is accepted, unlike the -1 refused above. The free places count a whole
    // group: 3 critters in each of 8 lists makes 24.
    MakeSystem({3, 0});
    EXPECT_EQ(system->groupCount, 2);
    EXPECT_EQ(system->freePlaces[0], 24);
    EXPECT_EQ(system->freePlaces[1], 0);
    EXPECT_EQ(system->home.x, 5.0f);
    EXPECT_EQ(system->home.z, 5.0f);
    // The phases start an eighth apart, so phase 3 begins at 3 * 0.125 = 0.375.
    EXPECT_EQ(system->phases[3], 0.375f);
    for (const CritterSpotRing& r : system->rings)
        EXPECT_EQ(r.enabled, 1);

    // Released lists go back to their size buckets: a second set-up of the
    // same sizes takes the same blocks again.
    auto blocks = [&] {
        std::set<const void*> b;
        for (int g = 0; g < 2; ++g)
            for (const Critter* l : system->lists[g])
                b.insert(l);
        return b;
    };
    // The addresses have to be taken before the release, which sets the list pointers to null. Two
    // groups of 8 lists give 16 different addresses, so the lists of the group with no capacity
    // have blocks of their own too.
    const std::set<const void*> before = blocks();
    EXPECT_EQ(before.size(), 16u);
    CritterSystemRelease(system.get());
    EXPECT_EQ(system->total, 0);
    EXPECT_EQ(system->lists[0][0], nullptr);
    MakeSystem({3, 0});
    EXPECT_EQ(blocks(), before);
}

TEST_F(CritterTest, GridSetupChecksItsSize) {
    MakeSystem({1});
    const struct {
        float x, z, spacing;
        int32_t columns, rows;
    } bad[] = {
        {0, 0, 0.0f, 4, 4},
        {0, 0, -1.0f, 4, 4},
        {0, 0, NAN, 4, 4},
        {NAN, 0, 1.0f, 4, 4},
        {0, 0, 1.0f, 0, 4},
        {0, 0, 1.0f, 4, -2},
        {0, 0, 1.0f, kCritterGridMaxSide + 1, 1},
    };
    // The NAN rows matter because comparisons with NaN are false: a test written as spacing <= 0
    // would let one through. Both grid kinds get the same bad sizes, and a refused lane grid must
    // be left without cells.
    for (const auto& b : bad) {
        EXPECT_FALSE(
            CritterGridSetup(&lane, system.get(), &pool, b.x, b.z, b.spacing, b.columns, b.rows));
        EXPECT_EQ(lane.cells.cells, nullptr);
        EXPECT_FALSE(CritterCountGridSetup(&counts, system.get(), &pool, b.x, b.z, b.spacing,
                                           b.columns, b.rows));
    }
    // Grids takes columns first and then rows, while Cell takes the row first. After set-up the
    // system points back at both grids.
    Grids(3, 2);
    EXPECT_EQ(system->lane, &lane);
    EXPECT_EQ(system->count, &counts);
    EXPECT_EQ(lane.cells.cellCount, 6);
}

// ---- Critters and handles ---------------------------------------------------

TEST_F(CritterTest, SpawnFillsTheListsInTurnAndStopsWhenFull) {
    MakeSystem({2});
    // The place is dirtied first, so that the checks below show which bits a spawn clears and
    // which it carries over from the previous occupant. From 0xFF it drops bits 0, 1 and 7.
    system->lists[0][1][0].flags = 0xFF;
    system->lists[0][1][0].mark = 9;
    const QoVec at = SupportAt(1, 2, 3);
    Critter* c = SpawnCritter(system.get(), 0, 1, &at, -5);
    ASSERT_EQ(c, &system->lists[0][1][0]) << "the cursor moves on before the first try";
    EXPECT_EQ(c->flags, 0x7C) << "bits 2-6 kept, the kind in bit 6";
    EXPECT_EQ(c->mark, 0);
    EXPECT_EQ(c->value, -5);
    // The target is a pointer to the system's home spot, with the coordinates also copied into the
    // critter, so both have to be checked.
    EXPECT_EQ(c->target, &system->home);
    EXPECT_EQ(c->targetX, 5.0f);
    EXPECT_EQ(c->distSq, 0.0f);
    EXPECT_EQ(c->y, 2.0f);

    // With the first spawn this fills all 16 places, two in each of 8 lists. The odd values of i
    // are 8 critters of kind 1, which with the first one makes 9; the even values from 2 to 14
    // make 7 of kind 0.
    for (int i = 1; i < 16; ++i)
        ASSERT_NE(SpawnCritter(system.get(), 0, i & 1, &at, i), nullptr) << i;
    for (int l = 0; l < kCritterLists; ++l)
        EXPECT_EQ(system->listCount[0][l], 2);
    EXPECT_EQ(system->total, 16);
    EXPECT_EQ(system->kindTotal[0], 7);
    EXPECT_EQ(system->kindTotal[1], 9);
    EXPECT_EQ(system->groupTotal[0], 16);
    EXPECT_EQ(system->freePlaces[0], 0);

    // A spawn into a full group tries the 8 lists one after another and then gives up. The totals
    // and free places must not move on that path, or they would drift away from the real list
    // counts.
    const int cursor = system->listCursor;
    EXPECT_EQ(SpawnCritter(system.get(), 0, 0, &at, 0), nullptr);
    EXPECT_EQ(system->total, 16);
    EXPECT_EQ(system->kindTotal[0], 7);
    EXPECT_EQ(system->freePlaces[0], 0);
    EXPECT_EQ(system->listCursor, cursor) << "eight moves bring it round";

    // Groups the system does not have.
    EXPECT_EQ(SpawnCritter(system.get(), 1, 0, &at, 0), nullptr);
    EXPECT_EQ(SpawnCritter(system.get(), -1, 0, &at, 0), nullptr);
    EXPECT_EQ(SpawnCritter(nullptr, 0, 0, &at, 0), nullptr);
}

TEST_F(CritterTest, InitTargetAndCounters) {
    MakeSystem({1});
    Critter c{};
    // These are the same three bits a spawn clears, so the flags must come out as zero.
    c.flags = 0x83;
    CritterInitAtOrigin(&c, system.get());
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(c.value, 0);
    EXPECT_EQ(c.flags, 0);
    const QoVec at = SupportAt(1, 0, 1);
    // 0x18000 keeps its low 16 bits, 0x8000, which read as a signed number are -32768.
    CritterInit(&c, system.get(), &at, 0x18000);
    EXPECT_EQ(c.value, -0x8000) << "the value wraps to 16 bits";

    const CritterSpot t = {4, 5};
    // From (1, 1) to (4, 5) is 3 in x and 4 in z, and 9 + 16 = 25. The squared distance is stored
    // negated, so -25 is a critter with 25 still to cover.
    CritterSetTarget(&c, &t, 1);
    EXPECT_EQ(c.target, &t);
    EXPECT_EQ(c.targetZ, 5.0f);
    EXPECT_EQ(c.flags & kCritterFlagState, kCritterFlagState);
    EXPECT_EQ(c.distSq, -25.0f);
    CritterSetTarget(&c, &t, 0);
    EXPECT_EQ(c.flags & kCritterFlagState, 0);

    system->mode = 1;
    EXPECT_EQ(CritterSystemMode(system.get()), 1);
    EXPECT_EQ(CritterSystemMode(nullptr), 0);
    EXPECT_EQ(CritterTotal(nullptr), 0);
}

// A handle is the index of its word plus one, which leaves 0 free to mean no handle. A word holds
// zero when free, a critter's address, or the mark of a critter that died.
TEST_F(CritterTest, HandlesTakeFreeWordsThenDeadOnes) {
    MakeSystem({1});
    Critter a{}, b{};
    EXPECT_EQ(CritterHandleAdd(system.get(), &a), 1);
    EXPECT_EQ(a.flags & kCritterFlagHandle, kCritterFlagHandle);
    EXPECT_EQ(CritterHandleAdd(system.get(), &b), 2);
    EXPECT_EQ(CritterHandleGet(system.get(), 2), &b);
    // The replacement rewrites the word that held b, so the handle number stays valid and now
    // leads to a.
    CritterHandleReplace(system.get(), &b, &a);
    EXPECT_EQ(CritterHandleGet(system.get(), 2), &a);
    CritterHandleReplace(system.get(), nullptr, &b);
    EXPECT_EQ(CritterHandleGet(system.get(), 3), nullptr) << "null never matches a free word";

    CritterHandleRelease(system.get(), 1);
    EXPECT_EQ(a.flags & kCritterFlagHandle, 0);
    EXPECT_EQ(CritterHandleGet(system.get(), 1), nullptr);
    // Valid handles run from 1 to kCritterHandles. Getting one outside that range gives null, and
    // releasing one must do nothing.
    for (int h : {0, -1, kCritterHandles + 1}) {
        EXPECT_EQ(CritterHandleGet(system.get(), h), nullptr);
        CritterHandleRelease(system.get(), h);
    }

    // Every word in use, one of them a critter that died.
    for (uintptr_t& w : system->handles)
        w = reinterpret_cast<uintptr_t>(&b);
    // Index 40 is handle 41. The mark is not a critter's address, so a lookup must turn it into
    // null instead of handing it out.
    system->handles[40] = kCritterHandleDied;
    EXPECT_EQ(CritterHandleGet(system.get(), 41), nullptr);
    // With no free word left, the add reuses the one marked as died. After that the table is full,
    // and the next add returns 0.
    EXPECT_EQ(CritterHandleAdd(system.get(), &a), 41);
    EXPECT_EQ(CritterHandleAdd(system.get(), &a), 0);
    // Releasing a word that holds the mark must clear it without treating it as a critter, since
    // there is none behind it whose flag could be reset.
    system->handles[7] = kCritterHandleDied;
    CritterHandleRelease(system.get(), 8);
    EXPECT_EQ(system->handles[7], 0u);
}

TEST_F(CritterTest, RetargetAndNearness) {
    MakeSystem({4, 4});
    const QoVec at = SupportAt(5, 0, 5);
    Critter* c[4];
    // Critters 0 and 1 go into group 0, critters 2 and 3 into group 1, and within each pair the
    // first is on ring 0 and the second on ring 1. The state bit and a non-zero distance are set
    // so that a retarget can be seen to reset them.
    for (int i = 0; i < 4; ++i) {
        c[i] = SpawnCritter(system.get(), i / 2, 0, &at, 0);
        c[i]->flags = uint8_t((i & 1) << kCritterRingShift | kCritterFlagState);
        c[i]->distSq = -3.0f;
    }
    // The arguments are the group, the ring to leave and the ring to go to. Only critter 2 matches
    // both group 1 and ring 0.
    RetargetCritters(system.get(), 1, 0, 2);
    EXPECT_EQ(CritterRing(c[0]), 0) << "another group";
    EXPECT_EQ(CritterRing(c[2]), 2);
    EXPECT_EQ(c[2]->flags & kCritterFlagState, 0);
    EXPECT_EQ(c[2]->distSq, 0.0f);
    EXPECT_EQ(CritterRing(c[3]), 1) << "another ring";
    // A group of -1 stands for all groups, so both critters on ring 1 move, one from each group.
    RetargetCritters(system.get(), -1, 1, 3);
    EXPECT_EQ(CritterRing(c[1]), 3);
    EXPECT_EQ(CritterRing(c[3]), 3);
    RetargetCritters(system.get(), 7, 3, 0);
    EXPECT_EQ(CritterRing(c[3]), 3) << "a group the system does not have";

    // One live critter at (5, 0, 5), the others dead.
    for (int i = 1; i < 4; ++i)
        c[i]->flags |= kCritterFlagDead;
    // The second row lies exactly at the radius and does not count, so the comparison is strict.
    // In the third, dx and dz are 0.7, both below 0.9, but the distance is about 0.99. The last
    // row puts the critter itself at a height of 20000.
    const struct {
        float x, z, r;
        float y;
        bool near;
    } cases[] = {
        {5.5f, 5.0f, 1.0f, 0.0f, true},
        {6.0f, 5.0f, 1.0f, 0.0f, false},
        {5.7f, 5.7f, 0.9f, 0.0f, false},  // inside the box, outside the circle
        {5.0f, 5.0f, 1.0f, 20000.0f, false},
    };
    for (const auto& k : cases) {
        c[0]->y = k.y;
        const QoVec p = SupportAt(k.x, 0.0f, k.z);
        EXPECT_EQ(AnyCritterNear(system.get(), &p, k.r), k.near) << k.x << " " << k.z;
    }
    // The height limit is strict as well: exactly 10000 is already out.
    c[0]->y = 10000.0f;
    const QoVec p = SupportAt(5, 0, 5);
    EXPECT_FALSE(AnyCritterNear(system.get(), &p, 1.0f)) << "y must lie within 10000";
    c[0]->y = 0.0f;
    c[0]->flags |= kCritterFlagDead;
    EXPECT_FALSE(AnyCritterNear(system.get(), &p, 1.0f));
}

// ---- Spots ------------------------------------------------------------------

TEST_F(CritterTest, RingSpotsArriveOrTarget) {
    MakeSystem({1});
    CritterSpotRing& ring = system->rings[1];
    // All the offsets are equal, so the outcome does not depend on which spot is drawn. The 7 in y
    // goes nowhere, because spots have just x and z.
    for (VuVec& o : ring.offsets)
        o.Set(0.1f, 7.0f, 0.0f, 1.0f);
    const QoVec centre = SupportAt(5, 1, 5);
    SpotRingPlace(&ring, &centre);
    EXPECT_EQ(ring.spots[15].x, 5.1f);
    EXPECT_EQ(ring.spots[15].z, 5.0f);
    EXPECT_EQ(ring.centre.y, 1.0f);

    Critter c{};
    c.flags = 1 << kCritterRingShift;
    c.x = 7.0f;
    c.z = 5.0f;
    // The result is 1 when a spot was taken as the target, 3 when the critter has arrived and 0
    // when its ring is disabled. Here the critter at x = 7 is sent to x = 5.1, and 1.9 squared is
    // stored negated.
    EXPECT_EQ(CritterPickRingSpot(&c, system.get()), 1);
    EXPECT_NEAR(c.targetX, 5.1f, 1e-6f);
    EXPECT_NEAR(c.distSq, -(1.9f * 1.9f), 1e-5f);

    c.x = 5.4f;  // 0.4 from the centre: arrived
    EXPECT_EQ(CritterPickRingSpot(&c, system.get()), 3);
    // The spots move to x = 8, which is 3 from the centre. A critter at x = 7 is 2 from the
    // centre, so walking to a spot would take it outwards, and it counts as arrived instead.
    for (VuVec& o : ring.offsets)
        o.Set(3.0f, 0.0f, 0.0f, 1.0f);
    SpotRingPlace(&ring, &centre);
    c.x = 7.0f;  // the spots lie farther out than the critter
    EXPECT_EQ(CritterPickRingSpot(&c, system.get()), 3);

    SpotRingDisable(system.get(), 1);
    EXPECT_EQ(CritterPickRingSpot(&c, system.get()), 0);
    // Ring 0 stays enabled even when it is named outright, and the calls with 4 and -1 leave it
    // alone too.
    for (int i : {0, 4, -1})
        SpotRingDisable(system.get(), i);
    EXPECT_EQ(system->rings[0].enabled, 1);

    // The ring's spot is QoRand & 15.
    QoRandSetSeed(77);
    const uint32_t r = QoRand();
    QoRandSetSeed(77);
    EXPECT_EQ(SpotListRandom(&ring), &ring.spots[r & 15]);
}

TEST_F(CritterTest, SpotListsAddCompactAndPick) {
    CritterSpotList l{};
    l.fill = {-1.0f, -2.0f};
    EXPECT_EQ(SpotListRandom(&l), nullptr) << "an empty list gives nothing";
    // The list holds 16 spots, and the seventeenth is dropped without moving the count or
    // overwriting the last place.
    for (int i = 0; i < 17; ++i)
        SpotListAdd(&l, float(i), 0.5f);
    EXPECT_EQ(l.count, 16);
    EXPECT_EQ(l.spots[15].x, 15.0f);
    // The float count runs 0.01 below the whole count: 15.99 for 16 spots, 1.99 for 2. Adding and
    // compacting both have to keep the two in step.
    EXPECT_NEAR(l.countF, 15.99f, 1e-6f);

    CritterSpotList k{};
    k.fill = {-1.0f, -2.0f};
    SpotListAdd(&k, 1.0f, 1.0f);
    SpotListAdd(&k, 2.0f, 2.0f);
    SpotListAdd(&k, 3.0f, 3.0f);
    // Marking is given just the spot, so it cannot change the list's count. The spot keeps its
    // place until the list is compacted.
    SpotMarkRemoved(&k.spots[1]);
    EXPECT_TRUE(SpotIsRemoved(&k.spots[1]));
    EXPECT_FALSE(SpotIsRemoved(&k.spots[0]));
    // Compacting keeps the order: the third spot slides into the second place, and the place it
    // leaves is overwritten with the fill spot.
    SpotListCompact(&k);
    EXPECT_EQ(k.count, 2);
    EXPECT_NEAR(k.countF, 1.99f, 1e-6f);
    EXPECT_EQ(k.spots[0].x, 1.0f);
    EXPECT_EQ(k.spots[1].x, 3.0f);
    EXPECT_EQ(k.spots[2].x, -1.0f) << "the freed place gets the fill spot";
    EXPECT_EQ(k.spots[2].z, -2.0f);

    // A float count beyond the list, and a count beyond 16, stay inside.
    k.countF = 100.0f;
    for (int i = 0; i < 20; ++i) {
        const CritterSpot* s = SpotListRandom(&k);
        EXPECT_TRUE(s == &k.spots[0] || s == &k.spots[1]);
    }
    // With the count already past the end, the add must not write at index 1000, and compacting
    // brings the count back to 16.
    k.count = 1000;
    SpotListAdd(&k, 9.0f, 9.0f);
    SpotListCompact(&k);
    EXPECT_EQ(k.count, 16);
}

// ---- Grids ------------------------------------------------------------------

TEST_F(CritterTest, LinksResetsAndCounts) {
    MakeSystem({1});
    // The ground height has to be set before the grids are made, because set-up copies it into the
    // cells' reference heights.
    system->groundHeight = 3.0f;
    Grids(4, 3);
    EXPECT_EQ(Cell(0, 0)->up, nullptr);
    EXPECT_EQ(Cell(0, 0)->left, nullptr);
    EXPECT_EQ(Cell(0, 0)->right, Cell(0, 1));
    EXPECT_EQ(Cell(0, 0)->down, Cell(1, 0));
    EXPECT_EQ(Cell(2, 3)->down, nullptr);
    EXPECT_EQ(Cell(2, 3)->right, nullptr);
    EXPECT_EQ(Cell(2, 3)->up, Cell(1, 3));
    EXPECT_EQ(Cell(2, 3)->left, Cell(2, 2));
    EXPECT_EQ(Cell(1, 2)->refHeight, 3.0f);
    EXPECT_EQ(lane.anyVisible, 1);

    // Every field the reset is responsible for gets a value other than its reset one. The cell's
    // own address serves as a non-null blocker, and the differing counts let the latch below be
    // checked per cell.
    for (int i = 0; i < 12; ++i) {
        CritterLaneCell& k = lane.cells.cells[i];
        k.until = 1.0f;
        k.steps = 3;
        k.mark = 4;
        k.blocked = &k;
        k.counters[0] = k.counters[1] = 5;
        counts.cells.cells[i].thisCount = i;
        counts.cells.cells[i].lastCount = 99;
    }
    GridResetCells(&lane);
    for (int i = 0; i < 12; ++i) {
        const CritterLaneCell& k = lane.cells.cells[i];
        EXPECT_TRUE(k.until == 0.0f && k.steps == 0 && k.mark == 0 && !k.blocked &&
                    k.counters[0] == 0 && k.counters[1] == 0)
            << i;
    }

    // The latch is given the count grid but obeys the lane grid's anyVisible. While that is 0, the
    // previous counts stay as they are.
    lane.anyVisible = 0;
    GridLatchCounts(&counts);
    EXPECT_EQ(counts.cells.cells[5].lastCount, 99) << "nothing visible: nothing latched";
    // Marking everything visible leaves upToDate at 0, whereas GridMarkVisible below leaves it at
    // 1.
    GridMarkAllVisible(&lane);
    EXPECT_EQ(lane.anyVisible, 1);
    EXPECT_EQ(lane.upToDate, 0);
    EXPECT_EQ(Cell(2, 1)->visibility, 1);
    // Latching moves the running count into lastCount and starts the running one again at zero:
    // cell 5 goes from 5 and 99 to 0 and 5.
    GridLatchCounts(&counts);
    EXPECT_EQ(counts.cells.cells[5].lastCount, 5);
    EXPECT_EQ(counts.cells.cells[5].thisCount, 0);
    counts.cells.cells[7].thisCount = 2;
    GridResetCounts(&counts);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(counts.cells.cells[i].thisCount == 0 && counts.cells.cells[i].lastCount == 0);
}

// A camera at p looking straight down (or up), 90 degrees wide.
QoCamera SupportCamera(float x, float y, float z, bool down) {
    QoCamera c{};
    // The matrix rows are the right, up and forward axes and then the position. With s = 1 forward
    // is (0, -1, 0), straight down. Flipping the sign in both rows together keeps the matrix a
    // proper rotation.
    const float s = down ? 1.0f : -1.0f;
    QoMtxSetIdentity(&c.mtx);
    c.mtx.m[1][1] = 0.0f;
    c.mtx.m[1][2] = s;
    c.mtx.m[2][1] = -s;
    c.mtx.m[2][2] = 0.0f;
    c.mtx.m[3][0] = x;
    c.mtx.m[3][1] = y;
    c.mtx.m[3][2] = z;
    // 90 degrees in radians. At this angle and an aspect of 1, the camera sees as far to each side
    // as it is high, so a height of 5 shows 5 units either way.
    c.fov = 1.5707964f;
    c.aspect = 1.0f;
    c.nearclip = 0.5f;
    c.farclip = 2000.0f;
    return c;
}

TEST_F(CritterTest, VisibilityFromTheViewFrustums) {
    MakeSystem({1});
    Grids(8, 8);
    auto visibilities = [&] {
        std::vector<int> v;
        for (int i = 0; i < 64; ++i)
            v.push_back(lane.cells.cells[i].visibility);
        return v;
    };

    // High above: every view sees every cell whole.
    const QoCamera above = SupportCamera(4, 20, 4, true);
    BuildViewFrustum(0, &above);
    // A visibility of 2 means that all the views asked for see the cell whole, 0 that none sees
    // it, and 1 is everything between. The second argument says how many frustums, counted from 0,
    // are consulted.
    GridMarkVisible(&lane, 1);
    EXPECT_EQ(visibilities(), std::vector<int>(64, 2));
    EXPECT_EQ(lane.anyVisible, 1);
    EXPECT_EQ(lane.upToDate, 1);

    // A second view looking away: each cell seen whole by one view of two.
    const QoCamera away = SupportCamera(4, 20, 4, false);
    BuildViewFrustum(1, &away);
    GridMarkVisible(&lane, 2);
    EXPECT_EQ(visibilities(), std::vector<int>(64, 1));

    // Frustum 1 still looks away from the earlier step, so now neither view sees the grid and
    // anyVisible drops to 0.
    BuildViewFrustum(0, &away);
    GridMarkVisible(&lane, 2);
    EXPECT_EQ(visibilities(), std::vector<int>(64, 0));
    EXPECT_EQ(lane.anyVisible, 0);
    GridMarkVisible(&lane, 0);
    EXPECT_EQ(visibilities(), std::vector<int>(64, 0)) << "no views see nothing";

    // Low over the left edge: x from -5.5 to 4.5 in view, so columns 0 to 3
    // whole, column 4 in part, the rest not at all.
    const QoCamera low = SupportCamera(-0.5f, 5, 4, true);
    BuildViewFrustum(0, &low);
    GridMarkVisible(&lane, 1);
    // Column 4 spans x from 4 to 5 and is cut by the edge of the view at 4.5. In z the view runs
    // from -1 to 9, which covers all 8 rows, so the result depends on the column alone.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(Cell(r, c)->visibility, c < 4 ? 2 : (c == 4 ? 1 : 0)) << r << " " << c;
}

TEST_F(CritterTest, HeightsAverageTheCellsAround) {
    MakeSystem({1});
    zone.zone.home.y = 1.5f;
    Grids(3, 2);
    // Reference heights 0..5 row by row.
    for (int i = 0; i < 6; ++i)
        lane.cells.cells[i].refHeight = float(i);
    // The corner heights are stored as h00 plus two slopes and a twist. The height at a corner is
    // h00, with dx added on the right, dz added below, and all three added on the far corner.
    GridCellHeights(&lane);
    // Cell (0, 0): h00 only itself; h10 itself and its right neighbour;
    // h01 itself and the one below; h11 the block of four.
    const CritterLaneCell* k = Cell(0, 0);
    EXPECT_EQ(k->h00, 0.0f);
    EXPECT_EQ(k->dx, 0.5f);
    EXPECT_EQ(k->dz, 1.5f);
    // The far corner averages 0, 1, 3 and 4 to 2.0. The two slopes already account for all of
    // that, so the twist comes out as 0.
    EXPECT_EQ(k->twist, 2.0f - 1.5f - 0.5f);
    // Cell (1, 1), the middle of the bottom row: h11 from itself, its right
    // neighbour, and the two above them.
    const CritterLaneCell* m = Cell(1, 1);
    // The sum of all four terms is the far corner. There is no row below, so just this cell's 4
    // and its right neighbour's 5 enter the average.
    EXPECT_EQ(m->h00 + m->dx + m->dz + m->twist, (4.0f + 5.0f) / 2.0f);
    // The near corner touches four existing cells, with heights 0, 1, 3 and 4.
    EXPECT_EQ(m->h00, (0.0f + 1.0f + 3.0f + 4.0f) / 4.0f);
    EXPECT_EQ(lane.minHeight, 0.0f);
    // The highest corner is the outer one at the bottom right, which belongs to the last cell
    // alone and is 5. The maximum carries an extra 0.1 above it, while the minimum carries no
    // margin.
    EXPECT_EQ(lane.maxHeight, 5.1f);

    // The neighbourhood helper: missing cells are left out, bad blocks read
    // nothing.
    CritterLaneCell a{}, b{};
    a.refHeight = 2.0f;
    b.refHeight = 4.0f;
    // The array is a block of three by three with the cell itself in the middle, at index 4, and
    // its right neighbour at 5. The two numbers choose which two by two block is averaged, so 0
    // and 1 are valid and 2 would reach past the array.
    const CritterLaneCell* n[9] = {nullptr, nullptr, nullptr, nullptr, &a,
                                   &b,      nullptr, nullptr, nullptr};
    EXPECT_EQ(CornerHeightAverage(n, 0, 0), 2.0f);
    EXPECT_EQ(CornerHeightAverage(n, 1, 1), 3.0f);
    EXPECT_EQ(CornerHeightAverage(n, 2, 0), 0.0f);
    EXPECT_EQ(CornerHeightAverage(n, 0, -1), 0.0f);
    // With no cell at all the count would be zero, so the result has to be 0 rather than a
    // division by it.
    const CritterLaneCell* none[9] = {};
    EXPECT_EQ(CornerHeightAverage(none, 0, 0), 0.0f);
}

TEST_F(CritterTest, CellSpotsBelowOrBeside) {
    MakeSystem({1});
    Grids(7, 3);
    // Row 1 holds the cells below row 0; column 3 is under the cell asked.
    auto fill = [&](int column, float x) { SpotListAdd(&Cell(1, column)->spots, x, 1.5f); };
    Critter c{};
    const CritterLaneCell* k = Cell(0, 3);

    // The result is 2 when no spot could be found and 1 when one was set as the target.
    EXPECT_EQ(CritterPickCellSpot(&c, 0, k), 2) << "nothing below has spots";
    EXPECT_EQ(CritterPickCellSpot(&c, 0, Cell(2, 3)), 2) << "no cell below";

    fill(6, 6.5f);  // three steps to the right
    EXPECT_EQ(CritterPickCellSpot(&c, 0, k), 1);
    EXPECT_EQ(c.targetX, 6.5f);
    fill(1, 1.5f);  // two steps to the left: nearer, so the farther is not tried
    // The pick draws random numbers, so one success proves little. Repeating it shows that the
    // farther cell is not chosen while a nearer one has spots.
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(CritterPickCellSpot(&c, 0, k), 1);
        EXPECT_EQ(c.targetX, 1.5f);
    }

    fill(3, 3.5f);
    // The down cell alone for the first block of four critters; beside it
    // too for the second.
    int beside = 0;
    // The second argument is the critter's index. Indices 0 to 3 stay with the cell straight
    // below, while 4 to 7 may also use its direct neighbours.
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(CritterPickCellSpot(&c, i & 3, k), 1);
        EXPECT_EQ(c.targetX, 3.5f);
        ASSERT_EQ(CritterPickCellSpot(&c, 4 + (i & 3), k), 1);
        beside += c.targetX != 3.5f;
    }
    EXPECT_EQ(beside, 0) << "the cells beside are empty, two steps away are not tried";
    fill(4, 4.5f);
    // Index 8 starts a new block of four and is back to the down cell alone, so the two behaviours
    // alternate by blocks.
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(CritterPickCellSpot(&c, 4, k), 1);
        beside += c.targetX == 4.5f;
        ASSERT_EQ(CritterPickCellSpot(&c, 8, k), 1);
        EXPECT_EQ(c.targetX, 3.5f);
    }
    // The bounds are wide on purpose of the check: both cells must be drawn often in 64 tries, but
    // the exact share is left open.
    EXPECT_GT(beside, 10);
    EXPECT_LT(beside, 54);

    // A blocked down cell does not count.
    Cell(1, 3)->blocked = &c;
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(CritterPickCellSpot(&c, 0, k), 1);
        EXPECT_EQ(c.targetX, 4.5f);
    }
}

TEST_F(CritterTest, RandomPointsInTheZoneOrOnItsOutline) {
    QoRandSetSeed(5);
    float out[2];
    const QoVec inside = SupportAt(5, 0, 5);
    // The point is drawn from a square, with each coordinate checked on its own against the
    // radius, so its distance from the centre may exceed 1.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(RandomPointInZone(&zone.zone, 1.0f, &inside, out));
        EXPECT_LE(std::fabs(out[0] - 5.0f), 1.0f);
        EXPECT_LE(std::fabs(out[1] - 5.0f), 1.0f);
    }
    // Far outside: three tries fail and the outline point nearest the last
    // is taken (the square's edge x = 10).
    const QoVec outside = SupportAt(30, 0, 5);
    // A false result still writes a usable point. Its z comes from the last try, hence the
    // tolerance of 1 around 5.
    EXPECT_FALSE(RandomPointInZone(&zone.zone, 1.0f, &outside, out));
    EXPECT_NEAR(out[0], 10.0f, 1e-4f);
    EXPECT_LE(std::fabs(out[1] - 5.0f), 1.0f);
    // A zero radius takes the centre itself.
    EXPECT_TRUE(RandomPointInZone(&zone.zone, 0.0f, &inside, out));
    EXPECT_EQ(out[0], 5.0f);
}

TEST_F(CritterTest, DebugGridLayout) {
    // The offsets from the corner at (100, 20) follow the scale: 356 in x at scale 1 becomes 178
    // at 0.5. The rows with 0 and 1000 columns show that extreme column counts still give a
    // position.
    const struct {
        int i, columns;
        float scale, x, z, cell;
    } cases[] = {
        {0, 1, 1.0f, 100.0f, 20.0f, 256.0f},     {4, 4, 0.5f, 278.0f, 84.0f, 128.0f},
        {2, 2, 1.0f, 456.0f, 20.0f, 128.0f},     {3, 0, 2.0f, 100.0f, 532.0f, 256.0f},
        {5, 1000, 1.0f, 456.0f, 148.0f, 128.0f},
    };
    for (const auto& k : cases) {
        float x, z, cell;
        GridItemPosition(k.i, k.columns, k.scale, &x, &z, &cell);
        EXPECT_EQ(x, k.x) << k.i;
        EXPECT_EQ(z, k.z) << k.i;
        EXPECT_EQ(cell, k.cell) << k.i;
    }
}

TEST_F(CritterDrawTest, GridSpotsAndLines) {
    MakeSystem({1});
    system->groundHeight = 2.0f;
    Grids(3, 2);
    SpotListAdd(&Cell(0, 0)->spots, 0.5f, 0.5f);
    SpotListAdd(&Cell(1, 2)->spots, 2.5f, 1.5f);
    SpotListAdd(&Cell(1, 2)->spots, 2.7f, 1.5f);
    // The marked spot keeps its place in the list but must not be drawn, so two lines are expected
    // for three spots.
    SpotMarkRemoved(&Cell(1, 2)->spots.spots[1]);
    SwarmDebugColour = 0xFF123456u;
    DrawGridSpots(&lane);
    EXPECT_EQ(Lines(), 2u);
    // A spot is drawn as an upright line reaching 0.15 below and above the ground height of 2.
    EXPECT_NEAR(Vertex(0).y, 1.85f, 1e-5f);
    EXPECT_NEAR(Vertex(1).y, 2.15f, 1e-5f);
    EXPECT_EQ(Vertex(1).x, 2.5f);
    EXPECT_EQ(Rgb(0), Converted(0xFF123456u));
    DrawGridLines(&lane);
    // A grid of 3 columns and 2 rows needs 3 lines between and around the rows and 4 for the
    // columns, on top of the 2 spot lines already there.
    EXPECT_EQ(Lines(), 2u + 3u + 4u);
    EXPECT_EQ(Rgb(0), Converted(0xFF00u));
    EXPECT_EQ(Vertex(1).z, 2.0f) << "the last line runs along z to the far edge";
    EXPECT_EQ(Vertex(1).y, 2.0f);
}

// ---- Animation and time -----------------------------------------------------

// A view matrix at (x, 0, z) looking along +z.
QoMtx SupportView(float x, float z) {
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[3][0] = x;
    m.m[3][2] = z;
    return m;
}

TEST_F(CritterTest, TimeStepAndViewLimits) {
    MakeSystem({1});
    QoMtx view = SupportView(5, 0);  // 5 behind the centre along its forward axis
    SwarmTimeScale = 0.5f;
    // The scaled step is 0.2 * 0.5 = 0.1. A result of 0 means that the time moved on, and 1 that
    // the swarm is paused or not running.
    EXPECT_EQ(SwarmTimeStep(system.get(), 1, &view, 0.2f), 0);
    EXPECT_EQ(system->step, 0.1f);
    EXPECT_EQ(system->clock, 0.1f);
    EXPECT_EQ(system->updateNow, 1);

    SwarmsPaused = true;
    EXPECT_EQ(SwarmTimeStep(system.get(), 1, &view, 0.2f), 1);
    EXPECT_EQ(system->clock, 0.1f);
    // The pause is lifted before running is cleared, so that the second refusal can come from
    // running alone.
    SwarmsPaused = false;
    system->running = 0;
    EXPECT_EQ(SwarmTimeStep(system.get(), 1, &view, 0.2f), 1);
    system->running = 1;

    // The centre is 5 away. The view range is compared with the squared distance, so 24 is too
    // short and 26 reaches the 25. The near and far limits are compared with the plain distance
    // along the view: 6 as near limit rejects 5, and a range of 0 switches that check off.
    const struct {
        float range, nearL, farL;
        bool visible;
    } cases[] = {
        {0.0f, kCritterNoLimit, kCritterNoLimit, true},
        {24.0f, kCritterNoLimit, kCritterNoLimit, false},
        {26.0f, kCritterNoLimit, kCritterNoLimit, true},
        {0.0f, 6.0f, kCritterNoLimit, false},
        {0.0f, 4.0f, 6.0f, true},
        {0.0f, kCritterNoLimit, 4.0f, false},
    };
    for (const auto& k : cases) {
        system->settings.viewRange = k.range;
        system->settings.nearLimit = k.nearL;
        system->settings.farLimit = k.farL;
        EXPECT_EQ(SwarmVisibility(system.get(), 1, &view), k.visible ? 1 : 0) << k.range;
    }
    // A second view that sees it is enough; no views see nothing.
    system->settings.farLimit = 4.0f;
    // The second view stands at z = 3, just 2 from the centre and within the far limit of 4 that
    // rejects the first.
    QoMtx views[2] = {view, SupportView(5, 3)};
    EXPECT_EQ(SwarmVisibility(system.get(), 2, views), 1);
    EXPECT_EQ(SwarmVisibility(system.get(), 0, views), 0);
    // The mark is left over from the first step and has to be cleared by hand. The far limit of 4
    // still holds, so the step goes through with a result of 0 but the swarm stays unmarked.
    system->updateNow = 0;
    EXPECT_EQ(SwarmTimeStep(system.get(), 1, &view, 0.2f), 0);
    EXPECT_EQ(system->updateNow, 0) << "not visible: not marked";
}

TEST_F(CritterTest, PhasesAdvanceAtTheirRatesAndWrap) {
    MakeSystem({1, 1});
    system->step = 0.1f;
    // The reference runs in double precision, so that its own rounding stays far below the
    // tolerance of 1e-4 over the 12 updates.
    double expected[kCritterPhases];
    for (int k = 0; k < kCritterPhases; ++k)
        expected[k] = k * 0.125;
    for (int n = 0; n < 12; ++n) {
        SwarmAdvancePhases(system.get(), 15.0f);
        for (int k = 0; k < kCritterPhases; ++k) {
            // The phases run at slightly different speeds. With these numbers phase 0 gains 0.1 *
            // 15 * 0.85 * 0.125, about 0.159, and phase 7 with its factor of 1.15 gains about
            // 0.216.
            expected[k] += 0.1 * 15.0 * (0.85 + k * 0.042857144) * 0.125;
            expected[k] -= std::floor(expected[k]);
            EXPECT_NEAR(system->phases[k], expected[k], 1e-4) << n << " " << k;
            EXPECT_LT(system->phases[k], 1.0f);
        }
    }
    // A huge step still leaves a phase below 1 at once.
    system->step = 1e30f;
    SwarmAdvancePhases(system.get(), 15.0f);
    EXPECT_LT(system->phases[0], 1.0f);
}

TEST_F(CritterTest, ActiveSlotsBlendAndSteppedSlotsCount) {
    MakeSystem({1, 1});
    // A step of zero keeps the phases at their starting eighths, which makes the expected blends
    // exact.
    system->step = 0.0f;
    CritterAnimSlot& a = system->anim[1][0];
    a.active = 1;
    a.frameCount = 4;
    // The blends are filled with rubbish, so that the checks on the reserved field and the tint
    // prove they are written on update.
    std::memset(a.blends, 0x5A, sizeof(a.blends));
    SwarmAdvancePhases(system.get(), 15.0f);
    const struct {
        int phase;
        float weight;
        int current, next;
    } blends[] = {{0, 1.0f, 0, 1}, {1, 0.5f, 0, 1}, {6, 1.0f, 3, 0}, {7, 0.5f, 3, 0}};
    // The phase times the frame count gives the position in the animation. Phase 1 is 0.125 * 4 =
    // 0.5, halfway from frame 0 to 1, and the weight is the share of the current frame. Phase 7
    // lands at 3.5, where the next frame wraps to 0.
    for (const auto& b : blends) {
        const CritterBlend& r = a.blends[b.phase];
        EXPECT_EQ(r.weight, b.weight) << b.phase;
        EXPECT_EQ(r.current, b.current) << b.phase;
        EXPECT_EQ(r.next, b.next) << b.phase;
        EXPECT_EQ(r.reserved, 0);
        EXPECT_TRUE(r.tint[0] == 128 && r.tint[1] == 128 && r.tint[2] == 128 && r.tint[3] == 32);
    }

    // Stepped at 8 frames a second: every update at a step of 0.1, one in
    // four at 1/32 (the accumulator gains 0.25 and gives up 1 when above 0),
    // every update again with the override.
    CritterAnimSlot& s = system->anim[0][1];
    s.stepped = 1;
    s.frameCount = 3;
    s.frameRate = 8.0f;
    system->step = 0.1f;
    for (int n = 1; n <= 4; ++n) {
        SwarmAdvancePhases(system.get(), 15.0f);
        EXPECT_EQ(s.frames[5], n % 3);
        // At this long step nothing is carried over, so the next part starts from an accumulator
        // of zero.
        EXPECT_EQ(s.acc, 0.0f);
    }
    system->step = 0.03125f;
    std::vector<int> advanced;
    // From 0 the accumulator rises to 0.25, the frame advances and it falls to -0.75. It then
    // climbs through -0.5 and -0.25 to 0, which is not above 0, so the next advance comes at
    // update 4.
    for (int n = 0; n < 11; ++n) {
        const int before = s.frames[0];
        SwarmAdvancePhases(system.get(), 15.0f);
        if (s.frames[0] != before)
            advanced.push_back(n);
    }
    EXPECT_EQ(advanced, (std::vector<int>{0, 4, 8}));
    // After the 11 updates the accumulator is at -0.25, and an ordinary step would just bring it
    // to 0. The advance below therefore has to come from the override.
    SwarmPhaseStepOverride = 0.1f;
    const int before = s.frames[2];
    SwarmAdvancePhases(system.get(), 15.0f);
    EXPECT_EQ(s.frames[2], (before + 1) % 3);
    // A group the system does not have is left alone.
    system->anim[2][0].stepped = 1;
    system->anim[2][0].frameRate = 10.0f;
    system->anim[2][0].frameCount = 3;
    SwarmAdvancePhases(system.get(), 15.0f);
    EXPECT_EQ(system->anim[2][0].frames[0], 0);
}

TEST_F(CritterTest, PitPhasesCountEveryThirtiethOfASecond) {
    CritterPitEffect p{};
    CritterAnimSlot& s = p.slots[1];
    // The slot's own frame rate is left at 0 and the frames still advance, because the pit counts
    // at a fixed 30 a second.
    s.stepped = 1;
    s.frameCount = 100;
    p.step = 0.033333335f;
    PitAdvancePhases(&p, 15.0f);
    PitAdvancePhases(&p, 15.0f);
    EXPECT_EQ(s.frames[0], 2);
    EXPECT_GT(p.phases[0], 0.0f);
    p.step = 0.01f;
    // Starting from 0, it gains 0.3 and drops to -0.7, then passes -0.4 and -0.1 and reaches 0.2
    // at update 3, where the frame advances again.
    std::vector<int> advanced;
    for (int n = 0; n < 8; ++n) {
        const int before = s.frames[4];
        PitAdvancePhases(&p, 15.0f);
        if (s.frames[4] != before)
            advanced.push_back(n);
    }
    // The accumulator gains 0.3 an update and gives up 1 when above 0.
    EXPECT_EQ(advanced, (std::vector<int>{0, 3, 6}));
}

TEST_F(CritterTest, FrameRatesTicksAndCotangents) {
    MakeSystem({1});
    CritterSystemSettings& k = system->settings;
    // A power of two is exact in a float, so the results can be compared exactly.
    system->step = 0.015625f;  // 1/64
    SwarmFrameRates(system.get());
    EXPECT_EQ(k.ticks, 1);
    // The ticks run at 100 a second: 100 / 64 = 1.5625, one whole tick and 0.5625 left. The second
    // call adds 1.5625 to that remainder and gets 2.125, hence 2 ticks and 0.125.
    EXPECT_EQ(k.tickFraction, 0.5625f);
    // A full turn is 65536 units, and 65536 / 64 = 1024. The 16-bit steps drop the fraction: 21845
    // / 64 is 341.3 and becomes 341.
    EXPECT_EQ(k.turnSteps[0], 1024.0f);
    EXPECT_EQ(k.turnSteps16[0], 1024);
    EXPECT_EQ(k.turnSteps16[1], 0) << "no spin rate";
    EXPECT_EQ(k.turnSteps16[2], 341);
    EXPECT_EQ(k.turnSteps16[3], 85);
    EXPECT_EQ(k.turnCots[0], CotAngle16(85));
    // An angle of zero has no finite cotangent, so 10000 stands in for it.
    EXPECT_EQ(k.turnCots[1], 10000.0f);
    EXPECT_EQ(k.turnCots[2], CotAngle16(1024));
    EXPECT_EQ(k.rateSteps[0], 0.5f / 64.0f);
    EXPECT_EQ(k.rateSteps[2], 5461.0f / 64.0f);
    SwarmFrameRates(system.get());
    EXPECT_EQ(k.ticks, 2);
    EXPECT_EQ(k.tickFraction, 0.125f);

    // Steps beyond a turn wrap to 16 bits.
    k.spinRate = 262144.0f;
    system->step = 0.25f + 1.0f / 65536.0f;
    SwarmFrameRates(system.get());
    EXPECT_EQ(k.turnSteps16[1], 4);
    EXPECT_EQ(k.turnSteps16[0], 16385);
}

TEST_F(CritterTest, RampsRiseToTheirLimits) {
    MakeSystem({1});
    system->settings.rampLimits[0] = 10;
    system->settings.rampLimits[1] = 0;
    // Each call adds 3, so three calls reach 9. The fourth would give 12 and is held at the limit
    // of 10, while a limit of 0 keeps its ramp at 0.
    for (int i = 0; i < 3; ++i)
        SwarmRampLimits(system.get(), 0.1f);
    EXPECT_NEAR(system->ramp[0], 9.0f, 1e-5f);
    EXPECT_EQ(system->ramp[1], 0.0f);
    SwarmRampLimits(system.get(), 0.1f);
    EXPECT_EQ(system->ramp[0], 10.0f);
    SwarmRampRate = 1.0f;
    SwarmRampLimits(system.get(), 0.5f);
    EXPECT_EQ(system->ramp[0], 10.0f);
}

// The engine seed whose next QoRandFloat has the given low 23 bits.
uint32_t SupportSeedFor(uint32_t bits) {
    // This solves next = seed * 1664525 + 1013904223 for the seed, modulo 2 to the 32nd, which
    // unsigned arithmetic provides. An odd number is its own inverse in the lowest 3 bits and each
    // round doubles the correct bits, so five rounds cover all 32.
    uint32_t inverse = 1664525u;
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 1664525u * inverse;
    return (bits - 1013904223u) * inverse;
}

TEST_F(CritterTest, TumbleRatesAndMatrices) {
    MakeSystem({1});
    QoRandSetSeed(SupportSeedFor(0x7FFFFFu));
    SwarmRandomTumble(system.get());
    EXPECT_EQ(system->tumbleRates[0][0], -32768.0f) << "the largest draw, 32768, wraps";
    QoRandSetSeed(SupportSeedFor(0));
    SwarmRandomTumble(system.get());
    EXPECT_EQ(system->tumbleRates[0][0], -32768.0f) << "the smallest draw";
    // Whatever was drawn, the rates have to be whole numbers within the signed 16-bit range.
    for (const float(&r)[3] : system->tumbleRates)
        for (float v : r) {
            EXPECT_GE(v, -32768.0f);
            EXPECT_LE(v, 32767.0f);
            EXPECT_EQ(v, std::trunc(v));
        }

    // The three rates cover a positive, the most negative and a small value. Multiplied by 0.5
    // they give the angles 8192, -16384 and 50 used for the expected matrix.
    system->tumbleRates[3][0] = 16384.0f;
    system->tumbleRates[3][1] = -32768.0f;
    system->tumbleRates[3][2] = 100.0f;
    SwarmTumbleMatrices(system.get(), 0.5f);
    VuMtx expected;
    const int angles[3] = {8192, -16384, 50};
    VuMtxSetRotXYZ(angles, &expected);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(system->tumble[3].m[r][c], expected.m[r][c]);
    EXPECT_EQ(system->tumble[3].m[3][3], 1.0f);
    EXPECT_EQ(system->tumble[3].m[0][3], 0.0f);
}

// ---- Other ------------------------------------------------------------------

TEST_F(CritterTest, SettingsDefaultsInFieldOrder) {
    CritterSystemSettings k;
    // The bytes make every field non-zero beforehand, so a zero afterwards was written by the
    // defaults, and a field they skip can be recognised.
    std::memset(&k, 0x7F, sizeof(k));
    CritterSettingsDefaults(&k);
    EXPECT_EQ(k.kind, 0);
    EXPECT_EQ(k.attemptsPerCell, 6);
    const float run1[] = {k.maxHeightStep, k.rayLength, k.groundOffset, k.nearLimit,  k.farLimit,
                          k.spare0,        k.countCell, k.laneCell,     k.escapeLine, k.thinning};
    const float want1[] = {0.25f, 2.0f, 0.0f, -1000.0f, -1000.0f, 0.1f, 0.5f, 0.25f, 0.0f, 0.0f};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(run1[i], want1[i]) << i;
    EXPECT_TRUE(k.group1Capacity == 0 && k.populationGroup == 0 && k.extra[0] == 0 &&
                k.extra[1] == 0 && k.rampLimits[0] == 0 && k.rampLimits[1] == 0 &&
                k.fallingCount == 0);
    EXPECT_TRUE(k.noProbe == 0 && k.cornerProbe == 0 && k.spareByte == 0);
    const float run2[] = {k.rayOffset,       k.scareLevel,      k.suckLevel,   k.spare1,
                          k.maxScare,        k.scaredSpeed,     k.normalSpeed, k.rateSettings[0],
                          k.rateSettings[1], k.rateSettings[2], k.flowTurnRate};
    const float want2[] = {1.0f,  0.5f, 0.5f,     0.5f,    50.0f,    1.5f,
                           0.33f, 0.5f, 21845.0f, 5461.0f, 262144.0f};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(run2[i], want2[i]) << i;
    EXPECT_TRUE(k.rateSteps[2] == 0.0f && k.tickFraction == 0.0f && k.ticks == 0);
    // Since the defaults leave the view range alone, whoever uses them has to set it separately.
    EXPECT_NE(k.viewRange, 0.0f) << "the view range is not written";

    // The pit defaults are checked where they differ from the swarm's: the far limit is 20 instead
    // of -1000 and spare0 is 0.25 instead of 0.1.
    CritterPitSettingsDefaults(&k);
    EXPECT_EQ(k.farLimit, 20.0f);
    EXPECT_EQ(k.spare0, 0.25f);
}

TEST_F(CritterTest, SmallHelpers) {
    const struct {
        int a, want;
    } rounds[] = {
        {-7, 4}, {0, 4}, {1, 4}, {2, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 12}, {INT_MAX, INT_MAX - 3}};
    // The result is never below 4, even for zero and negative input. For INT_MAX rounding up would
    // overflow, so the largest multiple of 4 that fits is returned.
    for (const auto& r : rounds)
        EXPECT_EQ(RoundUpBy4(r.a), r.want) << r.a;
    EXPECT_EQ(PitExtraBufferSize(), 685664);
    // There is no result to check here; the call just has to return.
    TraceHook("file.cpp", 12);

    CritterBlock b;
    b.uses = 3;
    uintptr_t cursor = 0x1003;
    // The start keeps the odd address as it is. The end is 0x1003 + 32 = 0x1023 rounded up to a
    // multiple of 16, 0x1030, and the cursor moves there for the next block.
    CarveBlock(&b, &cursor, 32);
    EXPECT_EQ(b.start, 0x1003u);
    EXPECT_EQ(b.end, 0x1030u);
    EXPECT_EQ(cursor, 0x1030u);
    EXPECT_EQ(b.uses, 0);

    CritterPointBuffer set[4];
    std::memset(set, 0x11, sizeof(set));
    PointBufferSetClear(set);
    EXPECT_TRUE(set[3].points[63].z == 0.0f && set[3].count == 0 && set[3].flags[1] == 0);
    EXPECT_EQ(set[3].user, 0x11111111) << "the user word is not the clear's";
    set[0].count = 5;
    CritterPointBuffer copy;
    PointBufferCopy(&copy, &set[0]);
    EXPECT_EQ(copy.count, 5);
    // The source's user word still holds the 0x11 bytes, so the copy does not take it over but
    // writes 0.
    EXPECT_EQ(copy.user, 0);

    CritterInfluenceRequest q{};
    q.kind = 3;
    q.b.Set(1, 2, 3, 4);
    q.values[5] = 9;
    q.options[1] = 2;
    q.amount = 7;
    CritterInfluence f{};
    f.total = 1.5f;
    // Repeating the same request overwrites the plain fields with equal values but adds the amount
    // each time: 1.5 + 7 + 7 = 15.5.
    InfluenceUpdate(&f, &q);
    InfluenceUpdate(&f, &q);
    EXPECT_EQ(f.kind, 3);
    EXPECT_EQ(f.b.w, 4.0f);
    EXPECT_EQ(f.values[5], 9);
    EXPECT_EQ(f.options[1], 2);
    EXPECT_EQ(f.total, 15.5f);

    CritterRadius r;
    CritterRadiusSet(&r, 3.0f);
    EXPECT_EQ(CritterRadiusSq(&r), 9.0f);
    int32_t word = 5;
    CritterClearWord(&word);
    EXPECT_EQ(word, 0);
}

TEST_F(CritterTest, MeshesAndTheMaterialFlag) {
    MakeSystem({1});
    EXPECT_EQ(CritterMeshFlags(system.get()), 0u);
    EXPECT_EQ(SelectMesh(system.get(), 0), nullptr);
    for (int i = 0; i < kCritterMaxMeshes; ++i) {
        CritterMesh* m = AddMesh(system.get());
        ASSERT_EQ(m, &system->meshes[i]);
        m->flags = uint32_t(10 + i);
        // Adding a mesh also selects it, because the flags read through the system are those of
        // the newest one.
        EXPECT_EQ(CritterMeshFlags(system.get()), uint32_t(10 + i));
    }
    EXPECT_EQ(AddMesh(system.get()), nullptr);
    // Selecting changes which mesh the system's flags come from: mesh 1 was given 10 + 1.
    EXPECT_EQ(SelectMesh(system.get(), 1), &system->meshes[1]);
    EXPECT_EQ(CritterMeshFlags(system.get()), 11u);
    EXPECT_EQ(SelectMesh(system.get(), 4), nullptr);
    EXPECT_EQ(CritterMeshFlags(nullptr), 0u);

    QoMaterial m{};
    EXPECT_EQ(MaterialSetFlag(&m), &m);
    EXPECT_EQ(m.passByte & 1, 1);
    EXPECT_EQ(m.sortLayer, kQoMtlLayerBlended);
    EXPECT_EQ(MaterialSetFlag(nullptr), nullptr);
}

// ---- A whole swarm ----------------------------------------------------------

// 500 critters spawned in two groups, sent between rings and animated for
// 100 steps; the digest of everything they hold.
std::vector<float> SupportRunSwarm(CritterBed* bed) {
    CritterSystem* s = bed->system.get();
    // The seed comes before everything that draws, since one extra or missing draw would shift all
    // that follow.
    QoRandSetSeed(0x5EED);
    // The groups have room for 320 and 280 critters over their 8 lists. Each receives 250, so no
    // spawn may fail.
    bed->MakeSystem({40, 35});
    bed->Grids(10, 10);
    for (int r = 0; r < kCritterRings; ++r) {
        // C++ leaves the order in which the two draws are made open, so a digest can be compared
        // with another run of the same build but not used as a fixed expected value.
        for (VuVec& o : s->rings[r].offsets)
            o.Set(QoRandFloat() * 4.0f - 2.0f, 0.0f, QoRandFloat() * 4.0f - 2.0f, 1.0f);
        const QoVec c = SupportAt(2.0f + 2.0f * float(r), 0.0f, 8.0f - 2.0f * float(r));
        SpotRingPlace(&s->rings[r], &c);
    }
    // Group and kind take turns so that each of the four combinations gets 125 critters.
    for (int i = 0; i < 500; ++i) {
        const QoVec p = SupportAt(QoRandFloat() * 10.0f, 0.0f, QoRandFloat() * 10.0f);
        EXPECT_NE(SpawnCritter(s, i % 2, (i / 2) % 2, &p, i), nullptr) << i;
    }
    // One slot blends and the other is stepped, so both ways of animating end up in the digest.
    s->anim[0][0] = {};
    s->anim[0][0].active = 1;
    s->anim[0][0].frameCount = 8;
    s->anim[1][1] = {};
    s->anim[1][1].stepped = 1;
    s->anim[1][1].frameCount = 6;
    s->anim[1][1].frameRate = 20.0f;
    RetargetCritters(s, -1, 0, 1);
    const QoMtx view = SupportView(5.0f, -10.0f);
    int arrived = 0;
    for (int step = 0; step < 100; ++step) {
        // The time step has to come first, because it sets the step that the phases and the frame
        // rates then read.
        SwarmTimeStep(s, 1, &view, 1.0f / 30.0f);
        SwarmAdvancePhases(s, 15.0f);
        SwarmFrameRates(s);
        // Every tenth step one group is sent from one ring to the next, with the groups
        // alternating. At step 30, for example, group 1 goes from ring 3 to ring 0.
        if (step % 10 == 0)
            RetargetCritters(s, step / 10 % 2, (step / 10) & 3, (step / 10 + 1) & 3);
        for (int g = 0; g < s->groupCount; ++g)
            for (int l = 0; l < kCritterLists; ++l)
                for (int i = 0; i < s->listCount[g][l]; ++i) {
                    Critter& c = s->lists[g][l][i];
                    if (CritterPickRingSpot(&c, s) == 3)
                        ++arrived;
                    // The critter covers a tenth of the way to the target it holds, and this also
                    // happens when the pick reported an arrival.
                    c.x += (c.targetX - c.x) * 0.1f;
                    c.z += (c.targetZ - c.z) * 0.1f;
                }
    }
    // The first two entries are the total and the number of arrivals, and the test below reads
    // them by position.
    std::vector<float> digest = {float(CritterTotal(s)), float(arrived), s->clock};
    for (int g = 0; g < s->groupCount; ++g)
        for (int l = 0; l < kCritterLists; ++l)
            for (int i = 0; i < s->listCount[g][l]; ++i) {
                const Critter& c = s->lists[g][l][i];
                digest.insert(digest.end(), {c.x, c.z, c.distSq, c.targetX, float(c.flags)});
            }
    digest.insert(digest.end(), s->phases, s->phases + kCritterPhases);
    for (const CritterBlend& b : s->anim[0][0].blends)
        digest.insert(digest.end(), {b.weight, float(b.current), float(b.next)});
    for (int32_t f : s->anim[1][1].frames)
        digest.push_back(float(f));
    return digest;
}

TEST(CritterSwarm, FiveHundredCrittersRepeatExactly) {
    std::vector<float> first;
    {
        // The inner block destroys the first bed before the second is built, so the runs never
        // exist side by side.
        CritterBed bed;
        first = SupportRunSwarm(&bed);
    }
    CritterBed bed;
    const std::vector<float> second = SupportRunSwarm(&bed);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(first[0], 500.0f);
    EXPECT_GT(first[1], 0.0f) << "some critters arrive";
    // Comparing bytes is stricter than comparing floats, as it tells 0 from -0. The sizes have to
    // be asserted equal first, because the length is taken from the first digest alone.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

}  // namespace
