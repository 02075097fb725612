// The default anim handler's choices and fall timer, and the rail car's lean.
#include "game/characters/CharAnimSelect.h"
#include "game/characters/CharAnimSelectSeams.h"
#include "game/characters/CharControlShared.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/tests/chargait_fixture.h"
#include "game/levels/CharWorldHookSeams.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace chargait_test {

// Anim ids these tests need beyond the shared gait ones. They are int16_t like the `want` columns,
// so ids compare without a change of type.
enum : int16_t {
    kSForce = 11,
    kSForce2 = 39,
    kSTeeter = 241,
    kSScubaUp = 418,
    kSScubaDown = 419,
};

using CharAnimSelectTest = CharGaitFixture;

TEST_F(CharAnimSelectTest, TheDefaultHandlerPicksByStateFallWaterAndStick) {
    // Puts the anims on the model. Each anim a row below expects has to be listed here, since the
    // handlers' choice can depend on what the model has, as the rail car test shows for its lean.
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
             // The shown anim is part of this row's condition: the loop resets it to idle, so a
             // stick of 5 is tested here only from a run already playing.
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
             // The one difference from the long fall above. The swimmer bit is set on the type for
             // all rows, so the bit alone must not turn a dry fall into a scuba anim.
             c.slowTime = 1.0f;
         },
         kSScubaDown},
        {"rising in water",
         [](GameObject& c, PadInput& p) {
             c.onGround = 0;
             c.fallTime = 0.5f;
             c.slowTime = 1.0f;
             // Holding jump is all that separates rising from sinking; the fall and water values
             // are the same as in the row before.
             p.held = kPadInputJump;
         },
         kSScubaUp},
        {"at an edge", [](GameObject& c, PadInput&) { c.teeterTime = 0.5f; }, kSTeeter},
    };
    // A "swimmer": slowed in water, she falls in her scuba anims.
    data.flagWords[1] = 1u << 30;
    // A row's `set` changes only the fields it cares about, so everything it may touch is put back
    // first. The handler also writes to the character, the fall timer for one, and a held gait or
    // idle left from one row could decide the next.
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

TEST_F(CharAnimSelectTest, TiptoeAndSideViewSwimmingFollowTheirOwnTypeWords) {
    constexpr int16_t kSwimIdle = 493, kSwim = 494;
    Give({kGWalk, kGIdle, kGRun, kGTiptoe, kSwimIdle, kSwim});
    const struct {
        const char* what;
        uint32_t abilities, word1, word4;
        bool sideView;
        float stick;
        int16_t want;
    } cases[] = {
        {"a creeping stick tiptoes", 0, 0, 0, false, 1.0f, kGTiptoe},
        {"\"no_tiptoe\" walks", 1u << 3, 0, 0, false, 1.0f, kGWalk},
        {"\"immune_to_explosions\" still tiptoes", 0, 1u << 8, 0, false, 1.0f, kGTiptoe},
        {"a side-view section swims", 0, 0, 0, true, 1.0f, kSwim},
        {"released there: underwater idle", 0, 0, 0, true, 0.0f, kSwimIdle},
        {"a \"diver\" swims there too", 0, 1u << 4, 0, true, 1.0f, kSwim},
        {"a \"side_view\" type walks on", 0, 0, 1u << 10, true, 1.0f, kGTiptoe},
    };
    for (const auto& c : cases) {
        // The words are numbered from 1 and the array from 0, so word1 goes to flagWords[0] and
        // word4 to flagWords[3].
        data.abilities = c.abilities;
        data.flagWords[0] = c.word1;
        data.flagWords[3] = c.word4;
        CharControlShared_Record.sideViewAnswer = c.sideView;
        ch.onGround = 1;
        ch.anim.currentAnim = kGIdle;
        ch.heldGaitAnim = ch.heldIdleAnim = -1;
        ch.noGaitHold = 1;
        pad = {};
        pad.stickMag = c.stick;
        CharAnim_Default(&ch);
        EXPECT_EQ(ch.anim.requestedAnim, c.want) << c.what;
    }
    // The side-view answer is shared beyond this fixture, and the last row leaves it true. Without
    // the reset, later tests would find themselves in a side-view section.
    CharControlSharedResetForTests();
}

TEST_F(CharAnimSelectTest, AVehiclesTurnAnimsAndSkidCompareItsYawRateInTurnsASecond) {
    constexpr int16_t kLeft = 38, kRight = 80;
    Give({kGIdle, kLeft, kRight});
    AreaData area = {};
    area.flags = kAreaFlagVehicle;
    Areas_List = &area;
    Areas_Count = 1;
    currentAreaIndex = 0;
    // With a rate of exactly one, the `turns` column reads directly as a fraction of the turn
    // rate.
    data.turnRate = data.turnRate2 = 1.0f;  // a turn a second
    const struct {
        const char* what;
        uint32_t word3;
        float speed, turns;  // turns: the yaw rate in turns a second
        int16_t want;        // -1: neither turn anim
        float skid;
    } cases[] = {
        {"turning at 0.3 of the rate", 0, 1.0f, 0.3f, -1, 0.0f},
        {"turning at 0.675 of the rate", 0, 1.0f, -0.675f, -1, 0.5f},
        {"turning left faster than the rate", 0, 1.0f, -1.2f, kLeft, 1.0f},
        {"turning right faster than the rate", 0, 1.0f, 1.2f, kRight, 1.0f},
        {"at rest: no turn anim", 0, 0.0f, 1.2f, -1, 1.0f},
        {"at rest with \"use_turnmul\"", 1u << 0, 0.0f, 1.2f, kRight, 1.0f},
        {"at rest with \"can_blend_to_shoot\"", 1u << 6, 0.0f, 1.2f, -1, 1.0f},
    };
    for (const auto& c : cases) {
        data.flagWords[2] = c.word3;
        ch.onGround = 1;
        ch.speedFraction = 1.0f;
        ch.speedXZ = c.speed;
        ch.prevHeading = 0x1000;
        // A full turn is 65536 heading units, so a yaw rate becomes one frame's heading change. If
        // kDt were a thirtieth of a second, 0.3 turns a second would be 0.3 x 65536 / 30, about
        // 655 units. Negative turns lower the heading, which is left.
        ch.heading = uint16_t(0x1000 + int32_t(std::lround(c.turns * 65536.0f * kDt)));
        // Clears the previous row's request; otherwise an old turn anim could pass for this row's
        // choice or fail a row that expects none.
        ch.anim.requestedAnim = kGIdle;
        Sfx_VolumeRecord = SfxVolumeRecord{};
        CharAnim_Vehicle(&ch);
        // These rows only rule out the two turn anims; which other anim is requested is left open.
        if (c.want < 0) {
            EXPECT_NE(ch.anim.requestedAnim, kLeft) << c.what;
            EXPECT_NE(ch.anim.requestedAnim, kRight) << c.what;
        } else {
            EXPECT_EQ(ch.anim.requestedAnim, c.want) << c.what;
        }
        // The record is emptied before each update, so this means exactly one volume call per
        // update. That includes the row with no skid, where a volume of 0 must still be sent.
        EXPECT_EQ(Sfx_VolumeRecord.calls, 1) << c.what;
        EXPECT_NEAR(Sfx_VolumeRecord.volume, c.skid, 0.01f) << c.what;
    }
    Sfx_VolumeRecord = SfxVolumeRecord{};
    // The list points at a local area, so it must not outlive this test.
    Areas_List = nullptr;
    Areas_Count = 0;
}

TEST_F(CharAnimSelectTest, TheFallTimerRunsOnlyWhileAFallIsRequested) {
    Give({kGIdle, kFall});
    ch.onGround = 0;
    ch.fallTime = 0.3f;
    CharAnim_Default(&ch);
    // One update in the air adds one frame's time to the 0.3 s already there.
    EXPECT_FLOAT_EQ(ch.fallTime, 0.3f + kDt);
    ch.onGround = 1;
    CharAnim_Default(&ch);
    // Landing sets the timer to exactly zero instead of pausing it, so the next fall is timed from
    // its own start.
    EXPECT_EQ(ch.fallTime, 0.0f);
}

TEST_F(CharAnimSelectTest, AMountsSpecialPressPicksAnExtraWheneverItRidesAtSpeed) {
    // The definition's riding anims: idle 1, slow 0, move 3, extras 1 and 1;
    // run speed 6, so the move starts at a stick of 4.5.
    const int16_t mountType = ch.typeIndex;
    // Naming the character's own type as the mount's makes the handler treat it as the mount. The
    // pointer is to a local and is cleared at the end.
    CharAnim_MountType = &mountType;
    // Idle and both extras share id 1, so a 1 at a stick of 5 means an extra, not idle. At 0.5,
    // below the 4.5 where the move starts, the special press is ignored and the slow anim 0 stays.
    const struct {
        const char* what;
        float stick;
        int16_t shown;
        bool done, press;
        int16_t want;
    } cases[] = {
        {"moving", 5.0f, 1, false, false, 3},
        {"moving, special", 5.0f, 1, false, true, 1},
        {"the slow follow-on", 5.0f, 3, true, false, 0},
        {"the slow follow-on, special", 5.0f, 3, true, true, 1},
        {"creeping, special", 0.5f, 1, false, true, 0},
    };
    for (const auto& c : cases) {
        pad = {};
        pad.stickMag = c.stick;
        pad.pressed = c.press ? kCharSpecialButton : 0u;
        ch.vel = {};
        ch.anim.currentAnim = c.shown;
        // The end flag with the move anim 3 shown is what brings on the slow follow-on; a special
        // press in that same frame takes precedence over it.
        ch.anim.flags = c.done ? kCharAnimPlayerAtEnd : 0;
        CharAnim_Vehicle(&ch);
        EXPECT_EQ(ch.anim.requestedAnim, c.want) << c.what;
    }
    CharAnim_MountType = nullptr;
}

TEST_F(CharAnimSelectTest, ARailCarLeansByAnimOrElseByItsMatrixAndItsRidersFollow) {
    constexpr int16_t kRailsLeft = 515;
    GameObject rider = {};
    rider.anim.currentAnim = 7;
    RailCarRecord car = {};
    car.riders[0] = &rider;
    // The hook's record is shared and holds the address of a local car, hence the null at the end.
    CharWorldHook_Record.railCar = &car;
    ch.world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

    car.lean = -1.0f;  // no lean anims on the model: the matrix rolls 30 degrees
    CharAnim_Special(&ch);
    // The car's record keeps the anim the rider was showing, 7, while the rider itself is asked
    // for the lean anim.
    EXPECT_EQ(car.riderAnims[0], 7);
    EXPECT_EQ(rider.anim.requestedAnim, kRailsLeft);
    EXPECT_NEAR(ch.world.m[0][1], 0.5f, 1e-3f);  // rolled +30 degrees (lean -1)
    EXPECT_NEAR(ch.world.m[3][1], 0.1f, 1e-3f);  // 0.2 x sin 30 degrees

    // From here the model has the left lean anim, and car.lean is still -1, so only the way of
    // leaning changes.
    Give({kRailsLeft});
    // The first call rolled the matrix, so it is set back to identity. The exact zeros below then
    // prove that leaning by anim leaves both the rotation and the position alone.
    ch.world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    CharAnim_Special(&ch);
    EXPECT_EQ(ch.anim.requestedAnim, kRailsLeft);
    EXPECT_EQ(ch.world.m[0][1], 0.0f);
    EXPECT_EQ(ch.world.m[3][1], 0.0f);
    CharWorldHook_Record.railCar = nullptr;
}

}  // namespace chargait_test
