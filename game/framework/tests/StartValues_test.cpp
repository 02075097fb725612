/*
 * Checks the values that engine and framework globals hold before start-up code touches them, and
 * the empty boot request list of a newly built framework. The first test reads process-wide
 * storage directly with no fixture to reset it, so it depends on whatever ran earlier in the same
 * process. The second needs only its own local GameFramework.
 */
#include "davade/pc/qoinput.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qofile/qofile.h"
#include "davade/qomath/qoxlane.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>

namespace {

// Values in place before any code of the program runs; tests that change
// them put them back.
TEST(StartValues, EngineStorageHoldsItsFirstValues) {
    for (const QoEngineView& v : QoEngineViews) {
        EXPECT_EQ(v.active, 0);
        EXPECT_EQ(v.clearFlags, 0xB00u);
        EXPECT_EQ(v.clearColour, 0xFF808080u);
        EXPECT_EQ(v.clearDepth, 1.0f);
        for (const auto& set : v.slots)
            for (QoDrawList* slot : set)
                EXPECT_EQ(slot, nullptr);
    }

    struct Lane {
        const QoVec4* v;
        float x;
    };
    // EXPECT_EQ compares floats exactly, so the thirds and 51sts are divided in float to get the
    // same rounding; a shortened constant such as 0.3333f would fail.
    const Lane lanes[] = {{&QoXLaneFloatMax, 3.4028235e38f},
                          {&QoXLaneFloatEpsilon, FLT_EPSILON},
                          {&QoXLaneSmall, 0.0001f},
                          {&QoXLaneIrradianceHalf, 0.5f},
                          {&QoXLaneIrradianceThird, 1.0f / 3.0f},
                          {&QoXLaneIrradiance51st, 1.0f / 51.0f}};
    for (const Lane& l : lanes) {
        EXPECT_EQ(l.v->x, l.x);
        EXPECT_EQ(l.v->y + l.v->z + l.v->w, 0.0f);
    }
    // Adding 1 to the bits of a positive finite float gives the next larger one, so this lane is
    // the float just below 1e-8f: 0x322BCC76 against 0x322BCC77.
    EXPECT_EQ(std::bit_cast<uint32_t>(QoXLaneTiny.x), 0x322BCC76u);
    EXPECT_EQ(std::bit_cast<uint32_t>(QoXLaneTiny.x) + 1, std::bit_cast<uint32_t>(1e-8f));

    // The memory managers' list is empty; the keyboard buffers are clear.
    EXPECT_EQ(MemoryManager::ManagerList().count, 0);
    for (const auto& buffer : g_qoInputDevices.keyState)
        for (uint8_t key : buffer)
            EXPECT_EQ(key, 0);
    EXPECT_EQ(g_qoInputDevices.newestKey, 0);

    // The epoch: 16:24:00 on 20 July 1979 counts 0.
    const QoFileTime epoch = {0, 24, 16, 20, 7, 0, 1979};
    // Months count from 1 here (7 is July) and the year is written in full.
    EXPECT_EQ(QoFileTimeToCount(&epoch), 0u);
}

TEST(StartValues, BootRequestListStartsEmpty) {
    GameFramework framework;
    EXPECT_EQ(framework.bootRequests.pending.count, 0);
    EXPECT_EQ(framework.bootRequests.pending.Head(), nullptr);
    EXPECT_EQ(framework.bootRequests.answered, nullptr);
}

}  // namespace
