#include "davade/qo3d/qoocclusion.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A projection whose w is the world z, so the screen position is (x/z, y/z)
// and the depth w of a point is its z.
QoMtx OcclusionTestPerspective() {
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[2][3] = 1.0f;
    m.m[3][3] = 0.0f;
    return m;
}

// A quad facing the eye at depth z, spanning x0..x1 and y0..y1.
struct OcclusionTestQuad {
    QoVec c[4];
};
OcclusionTestQuad OcclusionTestFacing(float x0, float x1, float y0, float y1, float z) {
    return {{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}};
}

struct Occlusion : ::testing::Test {
    void SetUp() override {
        QoOcclusionResetForTests();
        QoCameraResetForTests();
        QoCameraCurrent->viewProj = OcclusionTestPerspective();
        QoMtxSetIdentity(&QoCameraCurrent->view);
    }
    void TearDown() override {
        QoOcclusionResetForTests();
        QoCameraResetForTests();
    }
    void Init(int32_t capacity) {
        arena.assign(size_t(capacity) * 2 * (sizeof(QoOccluder) + 16) + 64, 0);
        cursor = reinterpret_cast<uintptr_t>(arena.data());
        end = cursor + arena.size();
        QoOcclusionManagerInit(capacity, &cursor, &end);
    }
    void Add(const OcclusionTestQuad& q) { QoOcclusionAddQuad(&q.c[0], &q.c[1], &q.c[2], &q.c[3]); }
    // The filled list, prepared with the test projection.
    QoOccluderList* Prepared() {
        QoOccluderList* list = QoOcclusionMgr.fill;
        QoOccluderListPrepare(list, &QoCameraCurrent->view, &QoCameraCurrent->viewProj);
        return list;
    }

    std::vector<uint8_t> arena;
    uintptr_t cursor = 0, end = 0;
};

TEST_F(Occlusion, StartUpCarvesBothListsOrStaysOff) {
    Init(8);
    EXPECT_TRUE(QoOcclusionMgr.enabled && QoOcclusionMgr.active);
    EXPECT_EQ(QoOcclusionMgr.fill, &QoOcclusionMgr.lists[0]);
    EXPECT_EQ(QoOcclusionMgr.test, &QoOcclusionMgr.lists[1]);
    EXPECT_EQ(QoOcclusionMgr.lists[1].capacity, 8);
    EXPECT_FLOAT_EQ(QoOcclusionMgr.minFacing, 0.3f);
    EXPECT_EQ(QoOcclusionMgr.minArea, -1.0f);
    EXPECT_GT(cursor, reinterpret_cast<uintptr_t>(arena.data()));
    EXPECT_LE(cursor, end);
    const uintptr_t base = reinterpret_cast<uintptr_t>(arena.data());
    for (const QoOccluderList& list : QoOcclusionMgr.lists) {
        EXPECT_GE(reinterpret_cast<uintptr_t>(list.items), base);
        EXPECT_LE(reinterpret_cast<uintptr_t>(list.order + list.capacity), cursor);
    }

    // A block too small, or no capacity: nothing taken, occlusion off, so
    // nothing is ever stored and nothing hidden.
    for (int32_t capacity : {0, -3, 1000}) {
        QoOcclusionResetForTests();
        arena.assign(256, 0);
        cursor = reinterpret_cast<uintptr_t>(arena.data());
        end = cursor + arena.size();
        const uintptr_t start = cursor;
        QoOcclusionManagerInit(capacity, &cursor, &end);
        EXPECT_EQ(cursor, start) << capacity;
        EXPECT_FALSE(QoOcclusionMgr.enabled) << capacity;
        Add(OcclusionTestFacing(-2, 2, -2, 2, 2));
        QoOcclusionFrameSwap();
        const QoVec min = {-1, -1, 5}, max = {1, 1, 6};
        EXPECT_FALSE(QoOcclusionTestBox(&min, &max, nullptr)) << capacity;
        EXPECT_EQ(QoOcclusionMgr.testsThisFrame, 0);
    }
}

TEST_F(Occlusion, SubmissionRejectsEdgeOnTinyAndBehindTheEyeQuadsAndStopsWhenFull) {
    struct Case {
        const char* what;
        OcclusionTestQuad quad;
        float minArea;
        bool stored;
    };
    const Case cases[] = {
        {"facing", OcclusionTestFacing(-2, 2, -2, 2, 2), -1, true},
        {"edge-on", {{{1, -1, 2}, {1, -1, 4}, {1, 1, 4}, {1, 1, 2}}}, -1, false},
        {"corner behind the eye", OcclusionTestFacing(-1, 1, -1, 1, 0.0005f), -1, false},
        {"larger than the area limit", OcclusionTestFacing(-2, 2, -2, 2, 2), 0.5f, true},
        // Screen area 0.25 * 0.5 * 0.5 = 0.0625 of the screen.
        {"smaller than the area limit", OcclusionTestFacing(-0.5f, 0.5f, -0.5f, 0.5f, 2), 0.1f,
         false},
    };
    for (const Case& c : cases) {
        Init(4);
        QoOcclusionMgr.minArea = c.minArea;
        Add(c.quad);
        EXPECT_EQ(QoOcclusionMgr.fill->count, c.stored ? 1 : 0) << c.what;
        if (c.stored) {
            EXPECT_EQ(QoOcclusionMgr.fill->items[0].corners[2].w, 1.0f);
        }
    }
    // Without either filter no test is made: the corner behind the eye goes in.
    Init(2);
    QoOcclusionMgr.minFacing = 0;
    Add(OcclusionTestFacing(-1, 1, -1, 1, 0.0005f));
    Add(OcclusionTestFacing(-1, 1, -1, 1, 3));
    Add(OcclusionTestFacing(-1, 1, -1, 1, 4));  // full
    EXPECT_EQ(QoOcclusionMgr.fill->count, 2);
    EXPECT_EQ(QoOcclusionMgr.fill->items[1].corners[0].z, 3.0f);
}

TEST_F(Occlusion, PreparationSortsByFarthestDepthAndRejectsOffScreenAndBehind) {
    Init(8);
    QoOcclusionMgr.minFacing = 0;
    Add(OcclusionTestFacing(-2, 2, -2, 2, 6));                // 0: far
    Add(OcclusionTestFacing(10, 12, -1, 1, 2));               // 1: right of the screen
    Add({{{-1, -1, 3}, {1, -1, 3}, {1, 1, 5}, {-1, 1, 5}}});  // 2: w 3 to 5
    Add(OcclusionTestFacing(-1, 1, -1, 1, -1));               // 3: behind the eye
    Add(OcclusionTestFacing(-1, 1, -1, 1, 2));                // 4: nearest
    QoOccluderList* list = Prepared();
    EXPECT_EQ(list->prepared, 1);
    EXPECT_EQ(list->validCount, 3);
    const int32_t expected[] = {4, 2, 0, -1, -1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list->order[i], expected[i]) << i;
    const QoOccluder& o = list->items[2];
    EXPECT_FLOAT_EQ(o.minW, 3.0f);
    EXPECT_FLOAT_EQ(o.maxW, 5.0f);
    EXPECT_FLOAT_EQ(o.maxX, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(o.minY, -1.0f / 3.0f);
    EXPECT_FLOAT_EQ(o.screenCorners[2].x, 0.2f);
}

TEST_F(Occlusion, BoxIsHiddenOnlyWhollyBehindAndWhollyInside) {
    // Screen x 0 to 1, y -1 to 1, at depth 1.
    Init(4);
    Add(OcclusionTestFacing(0, 1, -1, 1, 1));
    QoOccluderList* list = Prepared();

    const float inside = 8 * 0.01f;  // screen x 0.01 at depth 8
    struct Case {
        const char* what;
        QoVec min, max;
        bool hidden;
    };
    const Case cases[] = {
        {"corner exactly 0.01 inside", {inside, -1, 4}, {2, 1, 8}, true},
        {"corner just under 0.01 inside", {std::nextafter(inside, 0.0f), -1, 4}, {2, 1, 8}, false},
        {"nearest corner 2 behind the quad", {1, -1, 3}, {2, 1, 8}, true},
        {"nearest corner less than 2 behind", {1, -1, 2.9f}, {2, 1, 8}, false},
        {"across the edge", {-1, -1, 4}, {2, 1, 8}, false},
        {"beside the quad", {-9, -1, 4}, {-8, 1, 8}, false},
        {"reaching behind the eye", {1, -1, -1}, {2, 1, 8}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoOccluderListTestBox(list, &c.min, &c.max, nullptr), c.hidden) << c.what;

    // The object matrix places the box: beside the quad in its own space,
    // behind it in the world.
    const QoVec min = {-9, -0.5f, 4}, max = {-8, 0.5f, 5};
    QoMtx object;
    QoMtxSetIdentity(&object);
    object.m[3][0] = 9.5f;
    EXPECT_FALSE(QoOccluderListTestBox(list, &min, &max, nullptr));
    EXPECT_TRUE(QoOccluderListTestBox(list, &min, &max, &object));

    // Either winding hides; an unprepared list hides nothing.
    Init(4);
    Add({{{0, -1, 1}, {0, 1, 1}, {1, 1, 1}, {1, -1, 1}}});
    list = Prepared();
    EXPECT_TRUE(QoOccluderListTestBox(list, &cases[0].min, &cases[0].max, nullptr));
    list->prepared = 0;
    EXPECT_FALSE(QoOccluderListTestBox(list, &cases[0].min, &cases[0].max, nullptr));
}

TEST_F(Occlusion, SphereIsHiddenWhenItsScreenCircleIsInsideAndBehind) {
    Init(4);
    Add(OcclusionTestFacing(-2, 2, -2, 2, 2));  // screen -1 to 1 at depth 2
    QoOccluderList* list = Prepared();
    struct Case {
        const char* what;
        QoVec centre;
        float radius;
        bool hidden;
    };
    const Case cases[] = {
        {"centred", {0, 0, 10}, 1, true},
        {"circle over the edge", {9.5f, 0, 10}, 1, false},  // 0.05 from the edge, r 0.1
        {"front 2 behind the quad", {0, 0, 10}, 6, true},
        {"front less than 2 behind", {0, 0, 10}, 6.5f, false},
        {"radius beyond the eye", {0, 0, 1}, 3, false},
        {"centre at the eye", {0, 0, 0}, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoOccluderListTestSphere(list, &c.centre, c.radius), c.hidden) << c.what;
}

TEST_F(Occlusion, ATestWalksAtMostAHundredOccluders) {
    // n small quads at the side of the screen, nearer than the big one that
    // hides the box: the big one is walked only while n < 100.
    for (int32_t n : {99, 100}) {
        Init(128);
        for (int32_t i = 0; i < n; ++i)
            Add(OcclusionTestFacing(-0.9f, -0.8f, -0.1f, 0.1f, 1 + 0.001f * float(i)));
        Add(OcclusionTestFacing(-4, 4, -4, 4, 2));
        QoOccluderList* list = Prepared();
        const QoVec min = {-1, -1, 6}, max = {1, 1, 7};
        EXPECT_EQ(QoOccluderListTestBox(list, &min, &max, nullptr), n < 100) << n;
        const QoVec centre = {0, 0, 10};
        EXPECT_EQ(QoOccluderListTestSphere(list, &centre, 1), n < 100) << n;
    }
}

TEST_F(Occlusion, ManagerTestsTheLastSubmissionPreparedOnDemandAndCounts) {
    Init(4);
    Add(OcclusionTestFacing(-2, 2, -2, 2, 2));
    const QoVec min = {-1, -1, 5}, max = {1, 1, 6}, centre = {0, 0, 10};
    // Still in `fill`: nothing to test against.
    EXPECT_FALSE(QoOcclusionTestBox(&min, &max, nullptr));
    QoOcclusionFrameSwap();
    EXPECT_EQ(QoOcclusionMgr.fill->count, 0);
    EXPECT_TRUE(QoOcclusionTestBox(&min, &max, nullptr));
    EXPECT_EQ(QoOcclusionMgr.test->prepared, 1);
    EXPECT_TRUE(QoOcclusionTestSphere(&centre, 1));
    const QoVec aside = {30, 0, 10};
    EXPECT_FALSE(QoOcclusionTestSphere(&aside, 1));
    EXPECT_EQ(QoOcclusionMgr.testsThisFrame, 3);
    EXPECT_EQ(QoOcclusionMgr.hitsThisFrame, 2);

    // A new camera: the list keeps its old projection until invalidated.
    QoCameraCurrent->viewProj.m[3][0] = 20.0f;  // everything moves right on screen
    EXPECT_TRUE(QoOcclusionTestBox(&min, &max, nullptr));
    QoOcclusionInvalidate();
    EXPECT_EQ(QoOcclusionMgr.test->prepared, 0);
    EXPECT_FALSE(QoOcclusionTestBox(&min, &max, nullptr));  // the quad's screen shape moved
    EXPECT_EQ(QoOcclusionMgr.test->viewProj.m[3][0], 20.0f);

    // The swap empties the new fill (the list tested until now) and the counters.
    QoOcclusionFrameSwap();
    EXPECT_EQ(QoOcclusionMgr.fill->count, 0);
    EXPECT_EQ(QoOcclusionMgr.fill->prepared, 0);
    EXPECT_EQ(QoOcclusionMgr.testsThisFrame, 0);
    EXPECT_EQ(QoOcclusionMgr.hitsThisFrame, 0);

    // Switched off: no test, no count.
    QoOcclusionMgr.active = 0;
    EXPECT_FALSE(QoOcclusionTestSphere(&centre, 1));
    EXPECT_EQ(QoOcclusionMgr.testsThisFrame, 0);
}

}  // namespace

TEST_F(Occlusion, ListOperationsCompareAndSwitches) {
    // Constructed: off, second switch on, facing 0.3, no area limit.
    EXPECT_FALSE(QoOccluderIsEnabled());
    EXPECT_EQ(QoOcclusionMgr.active, 1);
    EXPECT_FLOAT_EQ(QoOcclusionMgr.minFacing, 0.3f);
    EXPECT_EQ(QoOcclusionMgr.minArea, -1.0f);
    Init(2);
    EXPECT_TRUE(QoOccluderIsEnabled());
    EXPECT_TRUE(QoOccluderIsFullyEnabled());
    QoOccluderSetSecondEnable(0);
    EXPECT_TRUE(QoOccluderIsEnabled());
    EXPECT_FALSE(QoOccluderIsFullyEnabled());
    QoOccluderSetSecondEnable(1);
    QoOccluderSetMinSize(0.5f);
    QoOccluderSetMinArea(0.25f);
    EXPECT_EQ(QoOcclusionMgr.minFacing, 0.5f);
    EXPECT_EQ(QoOcclusionMgr.minArea, 0.25f);

    // Add writes w = 1 and unprepares; a full list stays as it is.
    QoOccluderList& list = QoOcclusionMgr.lists[0];
    const QoVec a{1, 2, 3}, b{4, 5, 6}, c{7, 8, 9}, d{10, 11, 12};
    list.prepared = 1;
    list.Add(&a, &b, &c, &d);
    list.Add(&d, &c, &b, &a);
    EXPECT_EQ(list.prepared, 0);
    EXPECT_EQ(list.items[0].corners[3].x, 10.0f);
    EXPECT_EQ(list.items[0].corners[1].w, 1.0f);
    list.prepared = 1;
    list.Add(&a, &a, &a, &a);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.prepared, 1);
    EXPECT_EQ(list.items[1].corners[0].x, 10.0f);
    list.ClearProcessed();
    EXPECT_EQ(list.prepared, 0);
    list.validCount = 2;
    list.Clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.validCount, 0);
    EXPECT_EQ(list.capacity, 2);

    // The compare: rejected last, nearer farthest corner first, equal depths
    // by index in both orders.
    QoOccluder items[3] = {};
    items[0].maxW = 5;
    items[1].maxW = 3;
    items[2].maxW = 3;
    QoOccluderList sorted = {};
    sorted.items = items;
    const struct {
        int32_t a, b, result;
    } cases[] = {{2, -1, -1}, {-1, 0, 1}, {-1, -1, 0}, {2, 0, -1},
                 {0, 2, 1},   {1, 2, -1}, {2, 1, 1},   {1, 1, 0}};
    for (const auto& k : cases)
        EXPECT_EQ(QoOccluderCompare(&sorted, k.a, k.b), k.result) << k.a << " " << k.b;
    int32_t order[3] = {2, -1, 0};
    std::sort(order, order + 3,
              [&](int32_t x, int32_t y) { return QoOccluderCompare(&sorted, x, y) < 0; });
    EXPECT_EQ(order[0], 2);
    EXPECT_EQ(order[1], 0);
    EXPECT_EQ(order[2], -1);
}
