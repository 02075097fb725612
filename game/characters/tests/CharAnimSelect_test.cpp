// The default anim handler's choices and fall timer, and the rail car's lean.
#include "game/characters/CharAnimSelect.h"
#include "game/characters/CharAnimSelectSeams.h"
#include "game/characters/tests/chargait_fixture.h"
#include "game/levels/CharWorldHookSeams.h"

#include <gtest/gtest.h>

#include <functional>

namespace chargait_test {

enum : int16_t {
    kSForce = 11,
    kSForce2 = 39,
    kSTeeter = 241,
    kSScubaUp = 418,
    kSScubaDown = 419,
};

using CharAnimSelectTest = CharGaitFixture;

TEST_F(CharAnimSelectTest, TheDefaultHandlerPicksByStateFallWaterAndStick) {
    Give({kGWalk, kGIdle, kGRun, kGTiptoe, kFall, kSForce, kSForce2, kSTeeter, kSScubaUp,
          kSScubaDown});
    const struct {
        const char* what;
        std::function<void(GameObject&, PadInput&)> set;
        int16_t want;
    } cases[] = {
        {"standing", [](GameObject&, PadInput&) {}, kGIdle},
        {"walking", [](GameObject&, PadInput& p) { p.stickMag = 3.0f; }, kGWalk},
        {"running from a run",
         [](GameObject& c, PadInput& p) {
             p.stickMag = 5.0f;
             c.anim.currentAnim = kGRun;
         },
         kGRun},
        {"the force", [](GameObject& c, PadInput&) { c.followFlags = 0x1; }, kSForce},
        {"the force with both hands", [](GameObject& c, PadInput&) { c.followFlags = 0x3; },
         kSForce2},
        {"a long fall",
         [](GameObject& c, PadInput&) {
             c.onGround = 0;
             c.fallTime = 0.5f;
         },
         kFall},
        {"falling in water",
         [](GameObject& c, PadInput&) {
             c.onGround = 0;
             c.fallTime = 0.5f;
             c.slowTime = 1.0f;
         },
         kSScubaDown},
        {"rising in water",
         [](GameObject& c, PadInput& p) {
             c.onGround = 0;
             c.fallTime = 0.5f;
             c.slowTime = 1.0f;
             p.held = kPadInputJump;
         },
         kSScubaUp},
        {"at an edge", [](GameObject& c, PadInput&) { c.teeterTime = 0.5f; }, kSTeeter},
    };
    for (const auto& c : cases) {
        ch.onGround = 1;
        ch.fallTime = ch.slowTime = ch.teeterTime = ch.spinHoldTime = 0.0f;
        ch.followFlags = 0;
        ch.anim.currentAnim = kGIdle;
        ch.heldGaitAnim = ch.heldIdleAnim = -1;
        ch.noGaitHold = 1;
        pad = {};
        c.set(ch, pad);
        CharAnim_Default(&ch);
        EXPECT_EQ(ch.anim.requestedAnim, c.want) << c.what;
    }
}

TEST_F(CharAnimSelectTest, TheFallTimerRunsOnlyWhileAFallIsRequested) {
    Give({kGIdle, kFall});
    ch.onGround = 0;
    ch.fallTime = 0.3f;
    CharAnim_Default(&ch);
    EXPECT_FLOAT_EQ(ch.fallTime, 0.3f + kDt);
    ch.onGround = 1;
    CharAnim_Default(&ch);
    EXPECT_EQ(ch.fallTime, 0.0f);
}

TEST_F(CharAnimSelectTest, ARailCarLeansByAnimOrElseByItsMatrixAndItsRidersFollow) {
    constexpr int16_t kRailsLeft = 515;
    GameObject rider = {};
    rider.anim.currentAnim = 7;
    RailCarRecord car = {};
    car.riders[0] = &rider;
    CharWorldHook_Record.railCar = &car;
    ch.world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

    car.lean = -1.0f;  // no lean anims on the model: the matrix rolls 30 degrees
    CharAnim_Special(&ch);
    EXPECT_EQ(car.riderAnims[0], 7);
    EXPECT_EQ(rider.anim.requestedAnim, kRailsLeft);
    EXPECT_NEAR(ch.world.m[0][1], 0.5f, 1e-3f);  // rolled +30 degrees (lean -1)
    EXPECT_NEAR(ch.world.m[3][1], 0.1f, 1e-3f);  // 0.2 x sin 30 degrees

    Give({kRailsLeft});
    ch.world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    CharAnim_Special(&ch);
    EXPECT_EQ(ch.anim.requestedAnim, kRailsLeft);
    EXPECT_EQ(ch.world.m[0][1], 0.0f);
    EXPECT_EQ(ch.world.m[3][1], 0.0f);
    CharWorldHook_Record.railCar = nullptr;
}

}  // namespace chargait_test
