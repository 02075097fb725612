/*
 * These tests drive PholmBroadPhase, which tracks overlaps between the bounds of entities on x and
 * z and queues an event when an overlap begins or ends. The fixture owns one broad phase. Tests
 * change it by adding, moving or removing entities, then drain the queue with TakeEvents and
 * compare it with the overlaps they expect. Events pile up until drained, so a test that looks at
 * one step must first discard what earlier steps recorded. Box, ray and swept searches fill a list
 * that Gathered turns into sorted entities. The last test checks both events and searches against
 * plain tests of every box.
 */
#include "physics/dynamics/tests/world_support.h"

#include <algorithm>
#include <random>
#include <set>
#include <utility>

namespace {

// An entity whose bounds are set by the test.
struct BroadPhaseBox : Entity {
    BroadPhaseBox(const PholmVec& lo, const PholmVec& hi) : Entity(kPholmEntityWater) {
        Set(lo, hi);
    }
    // Changes only the entity's own bounds. The broad phase learns of them through MoveProxy, or
    // by removing the entity and adding it again.
    void Set(const PholmVec& lo, const PholmVec& hi) {
        min = lo;
        max = hi;
    }
    void GetBounds(PholmVec* lo, PholmVec* hi) const override {
        *lo = min;
        *hi = max;
    }
    PholmVec min, max;
};

using BroadPhasePairSet = std::set<std::pair<Entity*, Entity*>>;

// Orders the two pointers, so that (a, b) and (b, a) give one key. Events may name a pair either
// way round.
std::pair<Entity*, Entity*> BroadPhaseKey(Entity* a, Entity* b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

struct BroadPhaseTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        // Room for 64 proxies; the fullest test on this instance adds 40 boxes.
        bp = new PholmBroadPhase(64);
    }
    // Undoes SetUp in reverse, so the broad phase is gone before the base fixture clears up. A
    // test may replace bp, as long as it leaves a pointer that can be deleted here.
    void TearDown() override {
        delete bp;
        WorldTest::TearDown();
    }
    // Adding also queues a begin event for each box already overlapped, so call TakeEvents before
    // checking the events of a later step.
    BroadPhaseBox* Add(const PholmVec& lo, const PholmVec& hi) {
        auto* e = Own(new BroadPhaseBox(lo, hi));
        EXPECT_TRUE(bp->AddEntity(e));
        return e;
    }
    // A static box body with the large-body bit.
    RigidBody* AddLarge() {
        RigidBody* body = StaticBox({100.0f, 1.0f, 100.0f, 0.0f}, Pose(0.0f, -1.0f, 0.0f));
        // The bit is set before AddEntity, so the body is already marked large when it enters the
        // broad phase.
        body->stateFlags = uint8_t(body->stateFlags | kPholmBodyLarge);
        EXPECT_TRUE(bp->AddEntity(body));
        return body;
    }
    // Copies the queue before clearing it, so each call returns only what was recorded since the
    // last one.
    std::vector<PholmOverlapEvent> TakeEvents() {
        std::vector<PholmOverlapEvent> out(bp->events, bp->events + bp->EventCount());
        bp->ClearEvents();
        return out;
    }
    // Applies the events to the set of overlapping pairs, checking that each
    // begins only what is not there and ends only what is.
    void Apply(BroadPhasePairSet* set) {
        // Events are applied in the order recorded. A begin followed by an end of the same pair
        // cancels out, while the reverse order would fail the checks below.
        for (const PholmOverlapEvent& e : TakeEvents()) {
            const auto key = BroadPhaseKey(e.a, e.b);
            if (e.ended) {
                EXPECT_EQ(set->erase(key), 1u) << "an ended event for no overlap";
            } else {
                EXPECT_TRUE(set->insert(key).second) << "a second begin event";
            }
        }
    }
    // Sorts by address because the order of a search's results is not part of the test. Duplicates
    // stay in, so a proxy reported twice makes the comparison fail.
    std::vector<Entity*> Gathered(const PholmProxyList& list) {
        std::vector<Entity*> out;
        for (int i = 0; i < list.count; ++i)
            out.push_back(list.items[i]->entity);
        std::sort(out.begin(), out.end());
        return out;
    }

    PholmBroadPhase* bp = nullptr;
};

PholmVec BroadPhaseP(float x, float y, float z) { return {x, y, z, 1.0f}; }

TEST_F(BroadPhaseTest, InsertionRecordsABeginEventPerOverlapNamingTheNewProxySecond) {
    BroadPhaseBox* a = Add(BroadPhaseP(0, 0, 0), BroadPhaseP(2, 1, 2));
    BroadPhaseBox* b =
        Add(BroadPhaseP(1, 5, 1), BroadPhaseP(3, 6, 3));  // far above: still overlaps
    BroadPhaseBox* c = Add(BroadPhaseP(-1, 0, 1), BroadPhaseP(1, 1, 2));
    Add(BroadPhaseP(10, 0, 10), BroadPhaseP(11, 1, 11));
    // Drops the events of the first four boxes, so that the next batch holds only those caused by
    // d.
    TakeEvents();
    // On x and z, d spans 0.5 to 1.5 and 1.5 to 2.5. It meets a on z from 1.5 to 2, b on x from 1
    // to 1.5, and c on x from 0.5 to 1. The box at 10 is out of reach.
    BroadPhaseBox* d = Add(BroadPhaseP(0.5f, 0, 1.5f), BroadPhaseP(1.5f, 1, 2.5f));
    const std::vector<PholmOverlapEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 3u);
    std::vector<Entity*> firsts;
    for (const PholmOverlapEvent& e : events) {
        EXPECT_EQ(e.b, d);
        EXPECT_EQ(e.ended, 0);
        firsts.push_back(e.a);
    }
    std::sort(firsts.begin(), firsts.end());
    std::vector<Entity*> expected = {a, b, c};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(firsts, expected);
    EXPECT_EQ(bp->proxyCount, 5);
}

TEST_F(BroadPhaseTest, BoxSearchIgnoresHeightAndReportsLargeProxies) {
    BroadPhaseBox* low = Add(BroadPhaseP(0, 0, 0), BroadPhaseP(1, 1, 1));
    BroadPhaseBox* high = Add(BroadPhaseP(0.5f, 10, 0.5f), BroadPhaseP(1.5f, 11, 1.5f));
    Add(BroadPhaseP(5, 0, 5), BroadPhaseP(6, 1, 6));
    PholmLocalArray<PholmProxy*, 16> list;
    // The arguments are a centre and half sizes, so this searches 0 to 1 on x and z. That meets
    // low (0 to 1) and high (0.5 to 1.5), though high lies ten units up, but not the box at 5.
    EXPECT_EQ(bp->GatherBox(BroadPhaseP(0.5f, 0.5f, 0.5f), BroadPhaseP(0.5f, 0.5f, 0.5f), &list),
              2);
    std::vector<Entity*> expected = {low, high};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Gathered(list), expected);

    // A large proxy overlaps every proxy inserted after it and is in every
    // box search, however far away.
    TakeEvents();
    RigidBody* large = AddLarge();
    // One event for each of the three boxes already present, including the one at 5.
    EXPECT_EQ(TakeEvents().size(), 3u);
    BroadPhaseBox* late = Add(BroadPhaseP(50, 0, 50), BroadPhaseP(51, 1, 51));
    const std::vector<PholmOverlapEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].a, large);
    EXPECT_EQ(events[0].b, late);
    list.count = 0;
    // The search covers only -501 to -499, where no small box lies, so just the large proxy comes
    // back.
    bp->GatherBox(BroadPhaseP(-500, 0, -500), BroadPhaseP(1, 1, 1), &list);
    EXPECT_EQ(Gathered(list), std::vector<Entity*>{large});

    // Removing it ends its overlaps; a search inside another is refused.
    bp->RemoveEntity(large);
    EXPECT_EQ(large->proxy, nullptr);
    // The three early boxes and the late one each get an ended event.
    EXPECT_EQ(TakeEvents().size(), 4u);
    // Setting the flag by hand stands for a search in progress. The box searched spans -9 to 9 and
    // would otherwise find all three early boxes.
    bp->searching = 1;
    list.count = 0;
    EXPECT_EQ(bp->GatherBox(BroadPhaseP(0, 0, 0), BroadPhaseP(9, 9, 9), &list), 0);
    bp->searching = 0;
}

TEST_F(BroadPhaseTest, RayWalks) {
    BroadPhaseBox* around = Add(BroadPhaseP(-1, 0, -1), BroadPhaseP(1, 1, 1));  // holds the start
    BroadPhaseBox* ahead = Add(BroadPhaseP(3, 0, -0.5f), BroadPhaseP(4, 1, 0.5f));  // along +x
    BroadPhaseBox* side = Add(BroadPhaseP(-0.5f, 0, 3), BroadPhaseP(0.5f, 1, 4));   // along +z
    BroadPhaseBox* strip =
        Add(BroadPhaseP(-0.2f, 0, -9), BroadPhaseP(0.2f, 1, -8));  // x holds the start
    RigidBody* large = AddLarge();
    struct Case {
        PholmVec direction;
        // Passed on to GatherRay. When true, the result also holds the boxes around the start and
        // the large proxies; when false, both are left out.
        bool startInside;
        std::vector<Entity*> expected;
    };
    // The start is (0.1, 0.1) on x and z. A move of 6 on x ends at 6.1 and enters ahead at 3,
    // while a move of 2 ends at 2.1, short of it. A move of -10 on z ends at -9.9 and enters strip
    // at -8.
    const Case cases[] = {
        {BroadPhaseP(6, 0, 0), false, {ahead}},
        {BroadPhaseP(6, 0, 0), true, {around, ahead, large}},
        {BroadPhaseP(0, 0, 6), false, {side}},  // a zero x component walks z only
        {BroadPhaseP(0, 0, -10), false, {strip}},
        {BroadPhaseP(0, 0, 0), false, {}},
        {BroadPhaseP(0, 0, 0), true, {around, large}},
        {BroadPhaseP(2, 0, 0), false, {}},  // ends before reaching the next box
    };
    PholmRayQuery query;
    query.Init(BroadPhaseP(0.1f, 0.5f, 0.1f), BroadPhaseP(0, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.direction.x << "," << c.direction.z << " " << c.startInside);
        PholmLocalArray<PholmProxy*, 16> list;
        bp->GatherRay(query, c.direction, &list, c.startInside);
        std::vector<Entity*> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Gathered(list), expected);
    }
}

TEST_F(BroadPhaseTest, MovesRecordOverlapsStartingAndEnding) {
    BroadPhaseBox* fixed = Add(BroadPhaseP(0, 0, 0), BroadPhaseP(1, 1, 1));
    BroadPhaseBox* mover = Add(BroadPhaseP(3, 0, 0), BroadPhaseP(4, 1, 1));
    TakeEvents();
    struct Case {
        float x;  // the mover's new minimum on x (width 1)
        std::vector<int32_t> ended;
    };
    // The cases run in sequence, each starting where the last one left the mover. Going from 1.01
    // to -5 never rests on the fixed box, yet one begin and one end are expected, in that order.
    const Case cases[] = {
        {3.0f, {}},       // unchanged
        {0.5f, {0}},      // into the fixed box
        {1.0f, {}},       // touching still overlaps
        {1.01f, {1}},     // apart
        {-5.0f, {0, 1}},  // wholly across it: begins and ends
        {5.0f, {0, 1}},   // and back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(bp->MoveProxy(mover->proxy, BroadPhaseP(c.x, 0, 0), BroadPhaseP(c.x + 1, 1, 1)),
                  0);
        std::vector<int32_t> ended;
        for (const PholmOverlapEvent& e : TakeEvents()) {
            // A move may name the two boxes in either order, unlike an insertion.
            EXPECT_TRUE((e.a == fixed && e.b == mover) || (e.a == mover && e.b == fixed));
            ended.push_back(e.ended != 0);
        }
        EXPECT_EQ(ended, c.ended);
    }
    EXPECT_EQ(mover->proxy->yMin, 0.0f);
    PholmProxy outside;
    // This proxy is initialised but never added to the broad phase, so MoveProxy must refuse it
    // with -1.
    outside.Init(mover);
    EXPECT_EQ(bp->MoveProxy(&outside, BroadPhaseP(0, 0, 0), BroadPhaseP(1, 1, 1)), -1);
}

TEST_F(BroadPhaseTest, EventsBeyondTheCapacityAreKept) {
    delete bp;
    // TearDown deletes this smaller instance in place of the one made in SetUp.
    bp = new PholmBroadPhase(20);  // arrays for 20 proxies, room for 20 events at first
    for (int i = 0; i < 20; ++i)
        Add(BroadPhaseP(float(i) * 0.01f, 0, 0), BroadPhaseP(1, 1, 1));
    // The boxes start between 0 and 0.19 and all end at 1, so every pair overlaps: 20 x 19 / 2 =
    // 190 events, far more than the first 20 places.
    EXPECT_EQ(bp->EventCount(), 190);  // every pair of the 20
    // Add is not used here because it expects AddEntity to succeed.
    auto* extra = Own(new BroadPhaseBox(BroadPhaseP(0, 0, 0), BroadPhaseP(1, 1, 1)));
    EXPECT_FALSE(bp->AddEntity(extra));  // the arrays are full
    EXPECT_EQ(extra->proxy, nullptr);
}

// Random boxes on a half-unit grid (so that ends meet exactly) moved,
// removed and searched: the events always describe exactly the overlapping
// pairs, and the searches find what a test of every box finds.
TEST_F(BroadPhaseTest, RandomMovesKeepEventsAndSearchesExact) {
    // The fixed seed makes a failing round repeatable with the same standard library.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> grid(-20, 20);
    std::uniform_int_distribution<int> size(1, 6);
    std::uniform_real_distribution<float> real(-11.0f, 11.0f);
    const auto randomBox = [&](PholmVec* lo, PholmVec* hi) {
        *lo = BroadPhaseP(grid(rng) * 0.5f, 0, grid(rng) * 0.5f);
        *hi = BroadPhaseP(lo->x + size(rng) * 0.5f, 1, lo->z + size(rng) * 0.5f);
    };
    // The comparisons include equality, because boxes that only touch count as overlapping.
    const auto overlaps = [](const BroadPhaseBox* a, const BroadPhaseBox* b) {
        return a->min.x <= b->max.x && b->min.x <= a->max.x && a->min.z <= b->max.z &&
               b->min.z <= a->max.z;
    };
    std::vector<BroadPhaseBox*> boxes;
    for (int i = 0; i < 40; ++i) {
        PholmVec lo, hi;
        randomBox(&lo, &hi);
        boxes.push_back(Add(lo, hi));
    }
    // The begin events of the 40 insertions are still queued, so the first Apply starts the set
    // from them.
    BroadPhasePairSet tracked;
    for (int round = 0; round < 300; ++round) {
        BroadPhaseBox* b = boxes[rng() % boxes.size()];
        PholmVec lo, hi;
        if (round % 3 == 0) {
            randomBox(&lo, &hi);  // a jump anywhere
        } else {
            const float dx = float(int(rng() % 5) - 2) * 0.5f,
                        dz = float(int(rng() % 5) - 2) * 0.5f;
            lo = BroadPhaseP(b->min.x + dx, 0, b->min.z + dz);
            hi = BroadPhaseP(b->max.x + dx, 1, b->max.z + dz);
        }
        // Keeps the entity's bounds in step with the broad phase: AddEntity takes no bounds as
        // arguments, and the plain overlap test below reads min and max.
        b->Set(lo, hi);
        if (round % 50 == 49) {  // out and in again
            bp->RemoveEntity(b);
            // Applied before the box returns, so the ended events of the removal are checked apart
            // from the begin events of the insertion.
            Apply(&tracked);
            ASSERT_TRUE(bp->AddEntity(b));
        } else {
            bp->MoveProxy(b->proxy, lo, hi);
        }
        Apply(&tracked);

        BroadPhasePairSet expected;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (overlaps(boxes[i], boxes[j]))
                    expected.insert(BroadPhaseKey(boxes[i], boxes[j]));
        ASSERT_EQ(tracked, expected) << "round " << round;

        // A box search, a ray and a swept box from random places.
        const PholmVec c = BroadPhaseP(real(rng), 0, real(rng));
        const PholmVec h = BroadPhaseP(0.3f + (rng() % 8) * 0.5f, 1, 0.3f + (rng() % 8) * 0.5f);
        const PholmVec m =
            round % 4 == 0 ? BroadPhaseP(0, 0, real(rng)) : BroadPhaseP(real(rng), 0, real(rng));
        // Never added to the broad phase; it only lends its bounds to the plain overlap test.
        BroadPhaseBox probe(BroadPhaseP(c.x - h.x, 0, c.z - h.z),
                            BroadPhaseP(c.x + h.x, 1, c.z + h.z));
        PholmLocalArray<PholmProxy*, 64> list;
        bp->GatherBox(c, h, &list);
        std::vector<Entity*> inBox, onRay;
        for (BroadPhaseBox* e : boxes) {
            if (overlaps(e, &probe))
                inBox.push_back(e);
            // The segment c + t m, t in [0, 1], against the box on x and z.
            float t0 = 0.0f, t1 = 1.0f;
            const float o[2] = {c.x, c.z}, d[2] = {m.x, m.z};
            const float lo2[2] = {e->min.x, e->min.z}, hi2[2] = {e->max.x, e->max.z};
            for (int k = 0; k < 2; ++k) {
                if (d[k] == 0.0f) {
                    // With no movement on this axis there is no crossing time to divide for. The
                    // start must already lie within the box, and t0 = 2 marks a miss because t1
                    // never exceeds 1.
                    if (o[k] < lo2[k] || o[k] > hi2[k])
                        t0 = 2.0f;
                    continue;
                }
                // Times at which the segment crosses the two sides. From 0 with a move of 4, a box
                // from 1 to 2 gives 0.25 and 0.5; a negative move gives them in reverse, hence the
                // swap.
                float a = (lo2[k] - o[k]) / d[k], z = (hi2[k] - o[k]) / d[k];
                if (a > z)
                    std::swap(a, z);
                // t0 keeps the latest entry and t1 the earliest exit over both axes. The segment
                // meets the box only if t0 is not past t1.
                t0 = std::max(t0, a);
                t1 = std::min(t1, z);
            }
            if (t0 <= t1)
                onRay.push_back(e);
        }
        std::sort(inBox.begin(), inBox.end());
        std::sort(onRay.begin(), onRay.end());
        ASSERT_EQ(Gathered(list), inBox) << "round " << round;

        PholmRayQuery query;
        query.Init(c, m);
        list.count = 0;
        // The last argument is true because the plain test also counts boxes that hold the start,
        // with t0 = 0.
        bp->GatherRay(query, m, &list, true);
        ASSERT_EQ(Gathered(list), onRay) << "round " << round;

        // The swept box finds at least every box the moving box meets.
        list.count = 0;
        bp->GatherSweptBox(c, h, m, &list);
        const std::vector<Entity*> swept = Gathered(list);
        for (BroadPhaseBox* e : boxes) {
            bool meets = false;
            // Sampling 65 positions can miss a brief contact, so a box found by the search but not
            // here is no failure. Only the reverse is checked.
            for (int s = 0; s <= 64 && !meets; ++s) {
                const float t = float(s) / 64.0f;
                BroadPhaseBox at(BroadPhaseP(probe.min.x + t * m.x, 0, probe.min.z + t * m.z),
                                 BroadPhaseP(probe.max.x + t * m.x, 1, probe.max.z + t * m.z));
                meets = overlaps(e, &at);
            }
            if (meets) {
                ASSERT_TRUE(std::binary_search(swept.begin(), swept.end(), e)) << "round " << round;
            }
        }
        // After the three searches, each proxy's counter must be back at zero.
        for (BroadPhaseBox* e : boxes)
            ASSERT_EQ(e->proxy->searchCounter, 0);
    }
}

}  // namespace
