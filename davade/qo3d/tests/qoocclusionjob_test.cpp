#include "davade/qo3d/qoocclusionjob.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qojobtable.h"
#include "davade/qocore/tests/eventually.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Screen (x/z, y/z), depth z/w = 1 - 1/z: a point at z = 2 has depth 0.5 and
// farther points more.
QoMtx OcclusionJobTestPerspective() {
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[2][3] = 1.0f;
    m.m[3][3] = 0.0f;
    m.m[3][2] = -1.0f;
    return m;
}

QoOcclusionBox OcclusionJobTestBox(float x, float y, float z, float half) {
    return {{x, y, z, 0}, {half, half, half, 0}};
}

// Six objects, object 2 without a box. Returns the states of all six after
// the job ran on the given state values and quads.
struct OcclusionJobFixture {
    uint8_t states[2] = {};
    uint8_t active[1] = {0x3B};  // objects 0, 1, 3, 4, 5
    std::vector<QoOcclusionBox> boxes;
    std::vector<QoVec4> quads;
    QoOcclusionJobRecord record = {};

    OcclusionJobFixture(const uint8_t (&initial)[6], int32_t quadCount) {
        for (uint32_t i = 0; i < 6; ++i)
            states[i / 4] = uint8_t(states[i / 4] | (initial[i] << (2 * (i % 4))));
        boxes = {
            OcclusionJobTestBox(0, 0, 10, 1),    // 0: behind the quad
            OcclusionJobTestBox(30, 0, 10, 1),   // 1: on screen, beside the quad
            OcclusionJobTestBox(0, 0, 10, 1),    // 3: behind the quad
            OcclusionJobTestBox(0, 0, 10, 1),    // 4: behind the quad
            OcclusionJobTestBox(0, 0, -10, 1),   // 5: behind the eye
        };
        // Object 1 is on screen only when it is near enough: 30/z < 1.
        boxes[1].centre.z = 40;
        // Screen -0.5 to 0.5 at depth 0.5.
        for (int32_t q = 0; q < quadCount; ++q)
            quads.insert(quads.end(), {{-1, -1, 2, 1}, {1, -1, 2, 1}, {1, 1, 2, 1}, {-1, 1, 2, 1}});
        record.states = states;
        record.statesBytes = sizeof states;
        record.objectCount = 6;
        record.activeBits = active;
        record.activeBytes = sizeof active;
        record.boxes = boxes.data();
        record.boxesBytes = uint32_t(boxes.size() * sizeof(QoOcclusionBox));
        record.viewProj = OcclusionJobTestPerspective();
        record.occluders = quads.data();
        record.occludersBytes = uint32_t(quads.size() * sizeof(QoVec4));
        record.quadCount = uint32_t(quadCount);
    }
    int32_t State(uint32_t i) const { return (states[i / 4] >> (2 * (i % 4))) & 3; }
};

TEST(OcclusionJob, HidesTestedBoxesBehindAQuadOrOffScreenAndLeavesTheRest) {
    struct Case {
        const char* what;
        uint8_t initial[6];
        int32_t quads;
        int32_t expected[6];
    };
    const Case cases[] = {
        // Object 2 has no box and keeps its state; 3 and 4 keep 2 and 3.
        {"behind the quad", {1, 1, 1, 2, 3, 1}, 1, {0, 1, 1, 2, 3, 1}},
        {"no quads", {1, 1, 1, 1, 1, 1}, 0, {1, 1, 1, 1, 1, 1}},
        {"hidden already", {0, 0, 0, 0, 0, 0}, 1, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        OcclusionJobFixture f(c.initial, c.quads);
        job_occlusion(&f.record);
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(f.State(i), c.expected[i]) << c.what << " object " << i;
    }

    // A box wholly off screen is hidden even without any quad; a box nearer
    // than the quad is not hidden by it.
    const uint8_t tested[6] = {1, 1, 1, 1, 1, 1};
    OcclusionJobFixture f(tested, 1);
    f.boxes[1].centre.z = 20;               // screen x 1.5: off screen
    f.boxes[2] = OcclusionJobTestBox(0, 0, 1.5f, 0.25f);  // object 3, in front of the quad
    f.record.quadCount = 0;
    job_occlusion(&f.record);
    EXPECT_EQ(f.State(1), 0);
    EXPECT_EQ(f.State(0), 1);
    f.record.quadCount = 1;
    job_occlusion(&f.record);
    EXPECT_EQ(f.State(0), 0);
    EXPECT_EQ(f.State(3), 1);

    // Fewer boxes than active objects: the walk ends after the last box.
    OcclusionJobFixture g(tested, 1);
    g.record.boxesBytes = sizeof(QoOcclusionBox);
    job_occlusion(&g.record);
    EXPECT_EQ(g.State(0), 0);
    EXPECT_EQ(g.State(3), 1);
}

int32_t g_occlusionJobWarnings = 0;

TEST(OcclusionJob, RefusesCountsThatDoNotFitItsBuffers) {
    g_occlusionJobWarnings = 0;
    QoSetWarningHook([](const char*) { ++g_occlusionJobWarnings; });
    const uint8_t tested[6] = {1, 1, 1, 1, 1, 1};
    struct Case {
        const char* what;
        void (*spoil)(QoOcclusionJobRecord&);
    };
    const Case cases[] = {
        {"more objects than states", [](QoOcclusionJobRecord& r) { r.objectCount = 9; }},
        {"more objects than active bits", [](QoOcclusionJobRecord& r) { r.activeBytes = 0; }},
        {"more quads than corners", [](QoOcclusionJobRecord& r) { r.quadCount = 2; }},
        {"quads without a buffer", [](QoOcclusionJobRecord& r) { r.occluders = nullptr; }},
    };
    for (const Case& c : cases) {
        OcclusionJobFixture f(tested, 1);
        c.spoil(f.record);
        const int32_t before = g_occlusionJobWarnings;
        job_occlusion(&f.record);
        EXPECT_EQ(g_occlusionJobWarnings, before + 1) << c.what;
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(f.State(i), 1) << c.what << " object " << i;
    }
    job_occlusion(nullptr);
    QoSetWarningHook(nullptr);
}

// Started as the renderer starts it: found in the job table by the hash of
// its name and run by the background runner.
struct OcclusionJobTestRun {
    QoBgProcJob header;
    QoJobFunction function;
    void* record;
    std::atomic<int32_t> done{0};
};

TEST(OcclusionJobIsolated, RunsFromTheJobTableOnTheBackgroundRunner) {
    QoJobTableResetForTests();
    QoOcclusionJobRegister();
    const QoJobFunction function = QoJobFind(QoOcclusionJobHash);
    ASSERT_EQ(function, &job_occlusion);

    const uint8_t initial[6] = {1, 1, 1, 2, 3, 1};
    OcclusionJobFixture f(initial, 1);
    OcclusionJobTestRun run;
    run.header.run = [](QoBgProcJob* job) {
        auto* r = reinterpret_cast<OcclusionJobTestRun*>(job);
        r->function(r->record);
    };
    run.header.complete = [](QoBgProcJob* job) {
        reinterpret_cast<OcclusionJobTestRun*>(job)->done.store(1);
    };
    run.function = function;
    run.record = &f.record;
    ASSERT_GE(bgProcInit(), 0);
    ASSERT_EQ(bgProcPost(&run.header), 1);
    ASSERT_TRUE(eventually([&] { return run.done.load() == 1; }));
    EXPECT_TRUE(bgProcStop(2000));
    const int32_t expected[6] = {0, 1, 1, 2, 3, 1};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(f.State(i), expected[i]) << i;
    QoJobTableResetForTests();
}

}  // namespace
