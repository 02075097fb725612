// A light search takes nothing from the heap, with the table's grid and
// without it, with the dynamic lights taking part.
#include "tools/testsupport/qo_counting_new.h"

#include "dovidaz/Effects/RtlLights.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Counts heap allocations over 400 light searches, 200 through the bare table and 200 after its
// grid is built. The counter is first read once the table, the pool and one enabled dynamic point
// light are ready, so the vectors of the set-up stay out of the count.
TEST(RtlSearchHeap, SearchesAllocateNothing) {
    rtlResetForTests();
    std::vector<uint8_t> buffer(kRtlTableBlockSize + 64, 0);
    auto* t = reinterpret_cast<RTL_TABLE*>(buffer.data());
    t->version = kRtlVersion;
    for (int32_t i = 0; i < kRtlLights; ++i) {
        RTL_LIGHT& l = t->lights[i];
        l.type = i % 16 == 0 ? uint8_t(kRtlTypeDirectional) : uint8_t(kRtlTypePoint);
        l.position[0] = float(i % 16) * 6.0f;
        l.position[2] = float(i / 16) * 6.0f;
        l.direction[1] = -1.0f;
        l.inner = 1.0f;
        l.outer = 5.0f;
        l.multiplier = 1.0f;
        l.next = l.previous = -1;
        for (float& c : l.colour)
            c = 0.5f;
    }
    rtlSetCurrentTable(t);
    std::vector<uint8_t> pool(4096 * 16, 0);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(pool.data());
    ASSERT_GT(rtlInitDynamic(&cursor, cursor + pool.size(), 8), 0);
    const int32_t dynamic = rtlCreateDynamic();
    ASSERT_GE(dynamic, 0);
    rtlSetType(dynamic, kRtlTypePoint);
    rtlSetRange(dynamic, 1.0f, 6.0f);
    rtlEnable(dynamic, 1);

    const uint64_t before = QoCountingNewCount();
    for (int32_t pass = 0; pass < 2; ++pass) {
        // Building the grid falls inside the counted stretch, so it must allocate nothing either.
        if (pass == 1)
            rtlBuildGridInBlock(t);
        for (int32_t i = 0; i < 200; ++i) {
            RTL_LIGHTSET set;
            rtlInitLightSet(&set, 1);
            // Points lie 4.5 apart in x and lights 6 apart, so the searches meet the lights at
            // varying distances.
            const float p[3] = {float(i % 20) * 4.5f, 1.0f, float(i / 20) * 9.0f};
            const float near[3] = {p[0] + 1.0f, p[1], p[2]};
            // The dynamic light is kept 1.0 from the point, within its outer range of 6.0, for
            // each search.
            rtlSetPosition(dynamic, near);
            rtlSearchAtPoint(t, &set, p, nullptr, -1, 1.0f, 0);
        }
    }
    EXPECT_EQ(QoCountingNewCount() - before, 0u);
    rtlResetForTests();
}

}  // namespace
