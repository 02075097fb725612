// The snapshot object is made once; later asks re-arm it from the game's
// camera into the lower-right quarter; its draw does nothing outside phase
// 0 or without a scene.
#include "game/hud/SnapshotTarget.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qorndrtotex.h"
#include "davade/qomath/qomtx.h"
#include "game/framework/ZuboGameFramework.h"

#include <gtest/gtest.h>

namespace {

class SnapshotTargetTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        SnapshotTargetResetForTests();
        QoRndrTargetsResetForTests();
        Game_EngineCamera = nullptr;
    }
};

TEST_F(SnapshotTargetTest, TheFirstAskMakesItAndLaterAsksReArmIt) {
    SnapshotTarget* s = SnapshotTarget_Get(77);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->target, nullptr);
    EXPECT_EQ(s->target->width, kSnapshotSide);
    EXPECT_EQ(s->owner, 77u);
    EXPECT_EQ(s->settings[2], 100);
    EXPECT_EQ(s->active, 0) << "made, not yet armed";

    QoCamera camera{};
    QoMtxSetIdentity(&camera.mtx);
    camera.mtx.m[3][0] = 5.0f;
    Game_EngineCamera = &camera;
    EXPECT_EQ(SnapshotTarget_Get(99), s);
    EXPECT_EQ(QoRndrTargetsLive(), 1);
    EXPECT_EQ(s->owner, 77u) << "the owner is the first asker's";
    EXPECT_EQ(s->active, 1);
    EXPECT_EQ(s->matrix.m[3][0], 5.0f);
    EXPECT_EQ(s->rect[0], 0.75f);
    EXPECT_EQ(s->rect[3], 0.25f);
    EXPECT_EQ(s->drawSlot, 2);

    // No scene, or a phase other than 0: nothing is drawn.
    SnapshotTarget_DrawScene(77, 0);
    SnapshotTarget_DrawScene(77, 1);
    EXPECT_EQ(s->scenesDrawn, 0);
}

}  // namespace
