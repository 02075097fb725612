// The global fade of the render-state record.
#include "davade/qo3d/qorenderstate.h"

#include "davade/qo3d/qodrawcmd.h"

#include <gtest/gtest.h>

namespace {

class RenderStateFade : public ::testing::Test {
protected:
    void SetUp() override { QoRenderStateResetForTests(); }
    void TearDown() override { QoRenderStateResetForTests(); }
};

TEST_F(RenderStateFade, StoresModesAndKeepsTintWhenNoneGiven) {
    static const QoFadeRecord kSnap = {};
    QoRndrStateRecord* r = QoRndrStateGet();
    const float tint[3] = {0.25f, 0.5f, 0.75f};
    EXPECT_EQ(QoRndrSetGlobalFade(2, 1, 0.5f, tint), 1);
    r->fadeSnapshot = &kSnap;
    EXPECT_EQ(QoRndrSetGlobalFade(3, 0, 0.125f, nullptr), 1);
    EXPECT_EQ(r->fadeMode, 3);
    EXPECT_EQ(r->tintMode, 0);
    EXPECT_EQ(r->fadeAlpha, 0.125f);
    EXPECT_EQ(r->tintColour[0], 0.25f);
    EXPECT_EQ(r->tintColour[1], 0.5f);
    EXPECT_EQ(r->tintColour[2], 0.75f);
    EXPECT_EQ(r->changeCount, 2);
    EXPECT_EQ(r->fadeChangeCount, 2);
    EXPECT_EQ(r->fadeSnapshot, nullptr);
}

}  // namespace
