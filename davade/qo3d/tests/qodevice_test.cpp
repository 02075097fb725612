#include "davade/qo3d/qodevice.h"

#include <gtest/gtest.h>

namespace {

struct FindModeCase {
    uint32_t width, height, rate;
    int32_t index;
};

TEST(QoDisplayModes, TheNearestWidthThenHeightThenRateIsFound) {
    QoDeviceResetForTests();
    const plat::gfx::DisplayMode modes[] = {{640, 480, 60},  {800, 600, 60},  {800, 600, 75},
                                            {1024, 600, 60}, {1024, 768, 60}, {1024, 768, 75}};
    EXPECT_EQ(QoFindDisplayMode(800, 600, 60, 0), 0);  // an empty list: its count
    for (const plat::gfx::DisplayMode& m : modes)
        QoDeviceRecord.modes[QoDeviceRecord.modeCount++] = m;

    const FindModeCase cases[] = {
        {1000, 700, 70, 5},  // 1024 wide, then 768 high, then 75 Hz
        {1024, 684, 60, 4},  // the later of two heights as near
        {810, 1000, 61, 1}, {0, 0, 0, 0}, {5000, 5000, 5000, 5},
    };
    for (const FindModeCase& c : cases)
        EXPECT_EQ(QoFindDisplayMode(c.width, c.height, c.rate, 0), c.index) << c.width;
    EXPECT_EQ(QoDeviceRecord.modes[5].width, 1024u);

    // Windowed, the chosen entry takes the size asked for.
    EXPECT_EQ(QoFindDisplayMode(900, 700, 60, 1), 1);
    EXPECT_EQ(QoDeviceRecord.modes[1].width, 900u);
    EXPECT_EQ(QoDeviceRecord.modes[1].height, 700u);
    EXPECT_EQ(QoDeviceRecord.modes[1].refreshRate, 60u);
    QoDeviceResetForTests();
}

}  // namespace
