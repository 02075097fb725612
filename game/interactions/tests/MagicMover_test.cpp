// The magic mover: the stick's dead zone and strain, the wobble, the speed
// cap and per-frame damping, the follow speeds at the near and far
// distances, the quarter turns, the keep-alive and the hum.
#include "game/interactions/MagicMover.h"

#include "davade/pc/qopad.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "dovidaz/Sound/SoundSample.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/interactions/GameSfx.h"
#include "physics/dynamics/entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr float kMoverDt = 1.0f / 30.0f;

// Every test starts from a freshly reset sound layer, a centred pad, a reset mover and an upright
// body at height 1, so a test sets just the values it is about. The memory pool and sound
// interface are real ones, because the mover's hum goes through the sound code.
class MagicMoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        SoundInterfaceResetForTests();
        GameSfxResetForTests();
        MagicMoverResetForTests();
        ASSERT_TRUE(FrameworkArenaTake(&arena, 0x400000));
        // The pool is started from the arena's cursor and end, 0x300000 bytes out of the 0x400000
        // taken, so the arena has to come first and has to outlive it.
        ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, 0x300000, 0, nullptr));
        si = new SoundInterface;
        ASSERT_TRUE(si->Init());
        savedFrameTime = GameFrameTime;
        GameFrameTime = kMoverDt;
        ch = std::make_unique<GameObject>();
        pad = QoPad{};
        // 128 is the stick's centre. A zeroed pad would read as a stick pushed fully to one side
        // on both axes.
        pad.state.sticks[0] = pad.state.sticks[1] = 128;
        input = PadInput{};
        input.enginePad = &pad;
        ch->input = &input;
        frame = MagicMoverFrame{};
        QoMtxSetIdentity(&frame.matrix);
        frame.extentX = 1.1f;
        frame.extentY = 2.0f;
        frame.extentZ = 0.5f;
        frame.marginX = frame.marginY = frame.marginZ = 0.1f;
        frame.plane = kMagicPlaneXY;
        mover.Reset();
        target = MagicMoverTarget{};
        target.gravityFactor = 1.0f;
        target.body = &body;
        SetBody({0.0f, 1.0f, 0.0f});
    }
    void TearDown() override {
        GameFrameTime = savedFrameTime;
        // Undone in the reverse order of SetUp: the sound interface goes before the memory
        // framework is reset, and the arena's block is freed after that because the pool was
        // started inside it.
        delete si;
        FrameworkMemoryResetForTests();
        std::free(reinterpret_cast<void*>(arena.base));
        SoundInterfaceResetForTests();
        GameSfxResetForTests();
    }
    // The matrix is rebuilt from identity, so placing the body also clears any rotation it had.
    void SetBody(const QoVec& at) {
        QoMtx m;
        QoMtxSetIdentity(&m);
        QoMtxSetTrans(&m, &at);
        body.SetMatrix(m);
    }
    // One frame of a character steering: Begin at the body, Control, Update.
    void Frame() {
        // Row 3 of the matrix holds the translation. Calling Begin on each frame does not drag the
        // point along with the body, since a held mover is not re-anchored.
        const QoVec at = {body.GetMatrix().m[3][0], body.GetMatrix().m[3][1],
                          body.GetMatrix().m[3][2]};
        mover.Begin(&at, &frame);
        // Control must come before Update: it leaves the run flags and input that Update then acts
        // on.
        mover.Control(ch.get(), &target, &frame, nullptr, 1.0f);
        mover.Update(kMoverDt, &frame);
    }

    FrameworkArena arena{};
    MemoryManager pool;
    SoundInterface* si = nullptr;
    float savedFrameTime = 0.0f;
    std::unique_ptr<GameObject> ch;
    QoPad pad{};
    PadInput input{};
    MagicMoverFrame frame{};
    MagicMover mover{};
    MagicMoverTarget target{};
    Entity body;
};

TEST_F(MagicMoverTest, ResetGivesTheDefaults) {
    // These two are moved off their defaults so that a Reset that skipped them would be caught;
    // SetUp has already reset the others.
    mover.strain = 0.7f;
    mover.farSpeed = 5.0f;
    mover.Reset();
    EXPECT_EQ(mover.nearDist, 1.0f);
    EXPECT_EQ(mover.farSpeed, 300.0f);
    EXPECT_EQ(mover.nearSpeed, 20.0f);
    EXPECT_EQ(mover.maxSpeed, 0.9f);
    EXPECT_EQ(mover.inputSpeed, 0.18f);
    EXPECT_EQ(mover.strain, 0.0f);
    EXPECT_EQ(mover.position.w, 1.0f);
}

TEST_F(MagicMoverTest, AStickInsideTheDeadZoneIsNoInputAndThePointSettlesOnTheBody) {
    pad.state.sticks[0] = 150;  // 0.18 of full
    pad.state.sticks[1] = 110;
    const QoVec at = {0.0f, 1.0f, 0.0f};
    mover.Begin(&at, &frame);
    mover.position.x = 0.3f;  // the point off the body
    mover.strain = 0.5f;
    // Begin ran once, before the loop, so the point's return from 0.3 to 0 comes from settling and
    // not from being anchored again.
    for (int32_t i = 0; i < 60; ++i) {
        mover.Control(ch.get(), &target, &frame, nullptr, 1.0f);
        EXPECT_TRUE(mover.runFlags & kMagicMoverNoInput);
        mover.Update(kMoverDt, &frame);
        // Frame 14 is the fifteenth update, half a second in: 0.5 - 0.6 x 0.5 = 0.2. Strain
        // reaches zero at about 0.83 seconds and must stop there, which the exact comparison after
        // the loop relies on.
        if (i == 14) {
            EXPECT_NEAR(mover.strain, 0.5f - 0.6f * 0.5f, 1e-4f) << "decays 0.6 a second";
        }
    }
    EXPECT_EQ(mover.strain, 0.0f);
    QoVec p;
    mover.GetPoint(&p);
    EXPECT_NEAR(p.x, 0.0f, 0.01f);
    EXPECT_NEAR(p.y, 1.0f, 0.01f);
}

TEST_F(MagicMoverTest, PressureButtonsSteerWhenTheStickIsStill) {
    pad.state.pressure[1] = 200;  // right
    const QoVec at = {0.0f, 1.0f, 0.0f};
    mover.Begin(&at, &frame);
    mover.Control(ch.get(), &target, &frame, nullptr, 1.0f);
    // The sticks are still centred from SetUp, so the pressure byte alone has to lift the no-input
    // flag and give a positive x.
    EXPECT_FALSE(mover.runFlags & kMagicMoverNoInput);
    EXPECT_GT(mover.input.x, 0.0f);
}

TEST_F(MagicMoverTest, AFullStickSaturatesStrainAndTheWobbleSwingsAFifthOfAUnit) {
    pad.state.sticks[0] = 255;
    mover.flags = 0;
    float lo = 1.0f, hi = -1.0f;
    for (int32_t i = 0; i < 8 * 30; ++i) {
        Frame();
        SetBody({0.0f, 1.0f, 0.0f});
        // Eight seconds are run but just the second half is sampled, by when strain has built up
        // and no longer changes the swing. The wobble then goes 0.05 either side of zero, and the
        // tolerance allows for peaks that fall between two frames.
        if (i > 4 * 30) {
            lo = std::fmin(lo, mover.wobble.y);
            hi = std::fmax(hi, mover.wobble.y);
        }
    }
    EXPECT_EQ(mover.strain, 1.0f);
    EXPECT_NEAR(lo, -0.05f, 0.003f);
    EXPECT_NEAR(hi, 0.05f, 0.003f);
    mover.flags = kMagicMoverNoWobble;
    Frame();
    EXPECT_EQ(mover.wobble.y, 0.0f);
}

TEST_F(MagicMoverTest, SpeedIsCappedAndDampingIsPerFrame) {
    for (float dt : {1.0f / 60.0f, 1.0f / 15.0f}) {
        mover.Reset();
        mover.velocity = {0.3f, 0.0f, 0.0f, 0.0f};
        mover.Update(dt, &frame);
        // 0.3 x 0.9 = 0.27 at both frame times, so the damping factor applies once per call and is
        // not scaled by dt.
        EXPECT_FLOAT_EQ(mover.velocity.x, 0.27f) << dt;
        mover.input = {5.0f, 5.0f, 0.0f, 0.0f};
        // Set by hand because Control, which would mark the mover as steered, is not called here.
        mover.runFlags = kMagicMoverSteered;
        mover.Update(dt, &frame);
        const float s = std::hypot(mover.velocity.x, mover.velocity.y);
        EXPECT_LE(s, mover.maxSpeed) << dt;
        // The cap comes before the damping, giving 0.9 x 0.9 = 0.81; the other order would leave
        // 0.9. It also limits the length of the vector and not each axis, since two axes at the
        // cap would give about 1.15.
        EXPECT_NEAR(s, mover.maxSpeed * 0.9f, 1e-5f) << dt;
    }
}

TEST_F(MagicMoverTest, FollowSpeedRisesFromNearToFar) {
    struct Case {
        float gap;
        float speed;
    } const cases[] = {
        {0.0f, 0.0f},     {0.03f, 10.0f},  {0.06f, 20.0f},
        {0.205f, 160.0f}, {0.35f, 300.0f}, {2.0f, 300.0f},
    };
    // Follow speed is linear in two pieces. Up to nearDist it climbs to nearSpeed, so 0.03 of 0.06
    // gives 10. From there it climbs to farSpeed at 0.35, so 0.205, halfway along, gives 20 + 0.5
    // x 280 = 160. The default nearDist of 1 would lie beyond that far distance.
    mover.nearDist = 0.06f;
    for (const Case& c : cases) {
        mover.position = {c.gap, 1.0f, 0.0f, 1.0f};
        mover.wobble = {0.0f, 0.0f, 0.0f, 1.0f};
        QoVec dir, vel;
        MagicMoverTarget noBody = target;
        // With no body the gap is measured from the origin, hence the point's y of 0. The whole
        // length of the velocity is checked, so a gravity term added here would show, most plainly
        // at gap 0.
        noBody.body = nullptr;
        mover.position.y = 0.0f;
        mover.Follow(&noBody, &frame, &dir, &vel, kMoverDt, nullptr);
        EXPECT_NEAR(std::hypot(vel.x, vel.y, vel.z), c.speed, 1e-3f) << c.gap;
        // Level with the body, so the follow speed lies along x and y holds nothing but the
        // gravity compensation.
        mover.position.y = 1.0f;
        mover.Follow(&target, &frame, &dir, &vel, kMoverDt, nullptr);
        EXPECT_NEAR(vel.x, c.speed, 1e-3f) << c.gap;
        EXPECT_NEAR(vel.y, 9.8f, 1e-4f) << "gravity compensation, " << c.gap;
    }
}

TEST_F(MagicMoverTest, FourTurnPressesBringTheYawBackToZero) {
    // Yaw is a 16-bit angle with 0x10000 to the circle, so each press adds 0x4000 and the fourth
    // wraps from 0xC000 to 0.
    const uint16_t want[] = {0x4000, 0x8000, 0xC000, 0};
    for (uint16_t yaw : want) {
        pad.state.pressed = kMagicMoverTurnButton;
        Frame();
        EXPECT_EQ(target.yaw, yaw);
        EXPECT_TRUE(target.flags & 1);
        pad.state.pressed = 0;
        Frame();
        EXPECT_EQ(target.yaw, yaw) << "only a press turns";
    }
    EXPECT_EQ(target.turn, 0);
}

TEST_F(MagicMoverTest, TheHeadingStepTurnsTowardTheYawAndIsNeverDone) {
    QoVec spin;
    target.yaw = 0;
    EXPECT_EQ(mover.RotateTowardYaw(&target, &spin, kMoverDt, 0.0f), 0);
    EXPECT_NEAR(std::hypot(spin.x, spin.y, spin.z), 0.0f, 1e-5f);
    target.yaw = 0x4000;
    EXPECT_EQ(mover.RotateTowardYaw(&target, &spin, kMoverDt, 0.0f), 0);
    // 0.70710677 is the sine of 45 degrees, half of the quarter turn asked for, so the step is
    // about 5.89. The sign is left open by the absolute value.
    EXPECT_NEAR(std::fabs(spin.y), 0.70710677f * 250.0f * kMoverDt, 1e-3f);
    EXPECT_NEAR(spin.x, 0.0f, 1e-5f);
    EXPECT_EQ(mover.rotateMode, 0);
}

TEST_F(MagicMoverTest, BeginReanchorsOnlyAnIdleMover) {
    const QoVec a = {0.2f, 1.0f, 0.0f};
    const QoVec b = {0.8f, 1.0f, 0.0f};
    mover.Begin(&a, &frame);
    mover.Begin(&b, &frame);
    EXPECT_FLOAT_EQ(mover.position.x, 0.2f) << "held: the point stays";
    // The hold lasts 0.1 seconds: 0.05 leaves the mover held, and the further 0.06 runs it out.
    // The next Begin then takes the new place and starts a full hold again.
    mover.Update(0.05f, &frame);
    EXPECT_TRUE(mover.IsHeld());
    mover.Update(0.06f, &frame);
    EXPECT_FALSE(mover.IsHeld());
    mover.Begin(&b, &frame);
    EXPECT_NEAR(mover.position.x, 0.8f, 1e-4f);
    EXPECT_FLOAT_EQ(mover.holdTime, 0.1f);
}

TEST_F(MagicMoverTest, TheHumPlaysOnlyWhileSteered) {
    mover.Update(kMoverDt, &frame);
    EXPECT_EQ(Sfx_PlayRecord.byId[kMagicMoverHumSfx], 0);
    // The stick is centred here, so steered means that Control ran this frame, not that the player
    // is pushing.
    Frame();
    EXPECT_EQ(Sfx_PlayRecord.byId[kMagicMoverHumSfx], 1);
}

TEST_F(MagicMoverTest, NormalisedPositionGivesZeroForAFlatExtent) {
    mover.position = {0.55f, 1.0f, 0.25f, 1.0f};
    QoVec n;
    mover.GetNormalisedPosition(&n, &frame);
    EXPECT_FLOAT_EQ(n.x, 0.5f);
    // x is 0.55 / 1.1 and z is 0.25 / 0.5, but y does not follow that quotient: height 1 against
    // an extent of 2 gives 1, not 0.5.
    EXPECT_FLOAT_EQ(n.y, 1.0f);
    EXPECT_FLOAT_EQ(n.z, 0.5f);
    frame.extentX = 0.0f;
    mover.GetNormalisedPosition(&n, &frame);
    EXPECT_EQ(n.x, 0.0f);
}

TEST_F(MagicMoverTest, TheBoxClampMovesThePointBackAStepAtATime) {
    frame.flags = kMagicFrameClamp;
    const QoVec at = {0.0f, 1.0f, 0.0f};
    mover.Begin(&at, &frame);
    // The body is put out at 1.4 with the point, so no gap between the two can account for the
    // shift. Update is not called either: the clamp is part of Control, and its 0.075 is a quarter
    // of the 0.3 overshoot.
    SetBody({1.4f, 1.0f, 0.0f});
    mover.position.x = 1.4f;  // 0.3 beyond extentX
    mover.flags = kMagicMoverStillIsInput;
    mover.Control(ch.get(), &target, &frame, nullptr, 1.0f);
    EXPECT_NEAR(mover.position.x, 1.4f - 0.075f, 1e-5f);
}

}  // namespace
