#include "davade/qo3d/qosplitscreen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SplitScreen : public ::testing::Test {
protected:
    void SetUp() override { QoSplitScreenResetForTests(); }
    void TearDown() override { QoSplitScreenResetForTests(); }

    static std::vector<std::pair<float, float>> Region(int32_t r) {
        std::vector<std::pair<float, float>> out;
        for (int32_t i = 0; i < QoSplitScreen.counts[r]; ++i)
            out.emplace_back(QoSplitScreen.regions[r][i][0], QoSplitScreen.regions[r][i][1]);
        return out;
    }
};

using SplitPoints = std::vector<std::pair<float, float>>;

TEST_F(SplitScreen, AVerticalLineCutsTheScreenIntoItsHalvesInClockwiseOrder) {
    QoSplitScreenSetLine(0.0f, 1.0f, 0.0f, -1.0f);
    EXPECT_EQ(QoSplitScreen.active, 1);
    EXPECT_FLOAT_EQ(QoSplitScreen.plane[0], 1.0f);
    EXPECT_FLOAT_EQ(QoSplitScreen.plane[1], 0.0f);
    EXPECT_FLOAT_EQ(QoSplitScreen.plane[3], 0.0f);
    EXPECT_EQ(Region(0), (SplitPoints{{-1, 1}, {0, 1}, {0, -1}, {-1, -1}}));
    EXPECT_EQ(Region(1), (SplitPoints{{0, -1}, {0, 1}, {1, 1}, {1, -1}}));
}

TEST_F(SplitScreen, LinesAtOtherAnglesKeepEveryCornerOnItsSide) {
    // A horizontal line: region 0 below it, the border points before the
    // first corner that follows a corner outside; region 1 above it, the
    // border points last as no corner follows one outside.
    QoSplitScreenSetLine(-1.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(Region(0), (SplitPoints{{-1, 0}, {1, 0}, {1, -1}, {-1, -1}}));
    EXPECT_EQ(Region(1), (SplitPoints{{-1, 1}, {1, 1}, {1, 0}, {-1, 0}}));
    // A diagonal from the top edge to the right edge cuts off the top right
    // corner.
    QoSplitScreenSetLine(0.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(Region(0), (SplitPoints{{-1, 1}, {0, 1}, {1, 0}, {1, -1}, {-1, -1}}));
    EXPECT_EQ(Region(1), (SplitPoints{{1, 0}, {0, 1}, {1, 1}}));
    // Through two corners: both belong to both regions.
    QoSplitScreenSetLine(-1.0f, 1.0f, 1.0f, -1.0f);
    EXPECT_EQ(Region(0), (SplitPoints{{-1, 1}, {-1, 1}, {1, -1}, {1, -1}, {-1, -1}}));
    EXPECT_EQ(Region(1), (SplitPoints{{-1, 1}, {1, 1}, {1, -1}, {1, -1}, {-1, 1}}));
}

TEST_F(SplitScreen, EqualPointsAndTheOffSwitchLeaveTheStateAsItWas) {
    QoSplitScreenSetLine(0.0f, 1.0f, 0.0f, -1.0f);
    const QoSplitScreenState before = QoSplitScreen;
    QoSplitScreenSetLine(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(Region(0), (SplitPoints{{-1, 1}, {0, 1}, {0, -1}, {-1, -1}}));
    EXPECT_EQ(QoSplitScreen.plane[0], before.plane[0]);
    QoSplitScreenDisabled = 1;
    QoSplitScreenSetLine(-1.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(Region(0), (SplitPoints{{-1, 1}, {0, 1}, {0, -1}, {-1, -1}}));
    QoSplitScreenResetForTests();
    QoSplitScreenDisabled = 1;
    QoSplitScreenSetLine(-1.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(QoSplitScreen.active, 0);
}

TEST_F(SplitScreen, FittingMovesOnlyTheSideBeyondEachInnerEdge) {
    QoSplitScreenSetLine(0.0f, 1.0f, 0.0f, -1.0f);
    // The left half: its inner edge runs down the screen at x = 0.
    QoSplitRect left{0, 0, 1280, 720};
    EXPECT_EQ(QoSplitScreenFitRects(QoSplitScreen.regions[0], QoSplitScreen.counts[0], &left, 1, 32,
                                    1280, 720),
              1);
    EXPECT_EQ(left.left, 0u);
    EXPECT_EQ(left.right, 640u);
    EXPECT_EQ(left.top, 0u);
    EXPECT_EQ(left.bottom, 720u);
    QoSplitRect right{0, 0, 1280, 720};
    QoSplitScreenFitRects(QoSplitScreen.regions[1], QoSplitScreen.counts[1], &right, 1, 32, 1280,
                          720);
    EXPECT_EQ(right.left, 640u);
    EXPECT_EQ(right.right, 1280u);

    // Horizontal: the bottom half's top and the top half's bottom, rounded
    // outwards to the alignment (360 -> 352 and 384).
    QoSplitScreenSetLine(-1.0f, 0.0f, 1.0f, 0.0f);
    QoSplitRect rects[2] = {{0, 0, 1280, 720}, {100, 500, 200, 700}};
    QoSplitScreenFitRects(QoSplitScreen.regions[0], QoSplitScreen.counts[0], rects, 2, 32, 1280,
                          720);
    EXPECT_EQ(rects[0].top, 352u);
    EXPECT_EQ(rects[0].bottom, 720u);
    EXPECT_EQ(rects[1].top, 500u) << "already below the line";
    QoSplitRect top{0, 0, 1280, 720};
    QoSplitScreenFitRects(QoSplitScreen.regions[1], QoSplitScreen.counts[1], &top, 1, 32, 1280,
                          720);
    EXPECT_EQ(top.top, 0u);
    EXPECT_EQ(top.bottom, 384u);
    // A rectangle wholly on the other side collapses to an empty one.
    QoSplitRect far{0, 600, 1280, 700};
    QoSplitScreenFitRects(QoSplitScreen.regions[1], QoSplitScreen.counts[1], &far, 1, 1, 1280, 720);
    EXPECT_EQ(far.bottom, far.top);
}

TEST_F(SplitScreen, ASlantedEdgeUsesItsXAtTheRectanglesTopAndBottomRows) {
    // From the top edge at x = 0 to the bottom edge at x = 0.5: the region
    // left of it is cut at the larger x, rounded up; the region right of it
    // at the smaller x, rounded down.
    QoSplitScreenSetLine(0.0f, 1.0f, 0.5f, -1.0f);
    QoSplitRect left{0, 0, 1000, 400};
    QoSplitScreenFitRects(QoSplitScreen.regions[0], QoSplitScreen.counts[0], &left, 1, 16, 1000,
                          400);
    EXPECT_EQ(left.right, 752u);  // 750 at the bottom row
    QoSplitRect right{0, 100, 1000, 400};
    QoSplitScreenFitRects(QoSplitScreen.regions[1], QoSplitScreen.counts[1], &right, 1, 16, 1000,
                          400);
    EXPECT_EQ(right.left, 560u);  // 562.5 at the top row
    // An edge passing left of the target counts there as x = 0 (alignment 0
    // counting as 1); the two border edges are skipped.
    const float edge[3][3] = {{1.0f, -1.0f, 0.0f}, {-3.0f, 1.0f, 0.0f}, {-3.0f, -1.0f, 0.0f}};
    QoSplitRect r{10, 0, 100, 100};
    EXPECT_EQ(QoSplitScreenFitRects(edge, 3, &r, 1, 0, 100, 100), 1);
    EXPECT_EQ(r.left, 10u);
    EXPECT_EQ(r.right, 100u);
}

}  // namespace
