// The guided missile's flight, hit and end on parts of the parts pool, with
// player 1's character as its target; and the thrown-part, explosion,
// missile and debris actions on a level without the specials they name.
#include "game/aiactions/MissileActions.h"

#include "game/aiactions/tests/AIActionKit.h"

#include "davade/pc/qopad.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/interactions/Rumble.h"

#include <cmath>
#include <cstdlib>

namespace {

class MissileActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        MissileActionsResetForTests();
        CharEffectSeamsResetForTests();
        RumbleResetForTests();
        savedFrame = GameFrameTime;
        GameFrameTime = kDt;
        // Player 1 stands 40 m east of the launch point; the missile sets
        // off northwards (+z), at right angles to it.
        player = Char(0, 2, {40, 0, 0});
        MakePlayer(player, 0);
        player->charFlags |= kCharFlagPlayerControlled;
        pad.enginePad = &enginePad;
        player->input = &pad;
        missile = &FlyingParts_Pool[0];
        missile->state = kFlyingPartLive;
        missile->flags = kMissileGuided;
        missile->user = player;
        missile->bytes[0] = kMissileTrail | kMissilePadPlayer1;
        missile->update = Missile_Update;
        missile->matrix.m[3][3] = 1.0f;
        Missile_TrailType = 5;
    }
    void TearDown() override {
        Parts_ResetPool();
        MissileActionsResetForTests();
        CharEffectSeamsResetForTests();
        RumbleResetForTests();
        GameFrameTime = savedFrame;
        AIActionKit::TearDown();
    }
    // One update: its age grows by the frame, then its flight.
    void Fly() {
        missile->age += kDt;
        Missile_Update(missile, 1);
    }
    static int32_t Turn(uint16_t from, uint16_t to) { return int16_t(uint16_t(to - from)); }

    GameObject* player = nullptr;
    FlyingPart* missile = nullptr;
    PadInput pad{};
    QoPad enginePad{};
    float savedFrame = 0.0f;
};

TEST_F(MissileActionsTest, TheRowsRunTheActions) {
    for (const MissileActionRow& row : kMissileActionRows) {
        const AIScriptActionDef* def = AIScript_FindAction(row.name);
        ASSERT_NE(def, nullptr) << row.name;
        EXPECT_EQ(def->fn, row.fn) << row.name;
    }
}

TEST_F(MissileActionsTest, TheMissileFliesStraightThenTurnsTowardItsTargetAtLimitedRates) {
    // For its first 0.5 s it keeps its heading and does not roll.
    int32_t n = 0;
    for (; missile->age + kDt <= kMissileHomingFrom; ++n) {
        Fly();
        EXPECT_EQ(missile->yaw, 0) << n;
        EXPECT_EQ(missile->spinRate, 0) << n;
    }
    const QoVec straight = Parts_Position(missile);
    EXPECT_NEAR(straight.z, 30.0f * missile->age, 0.05f);
    EXPECT_NEAR(straight.x, 0.0f, 1e-4f);
    // It grew in over its first 0.2 s.
    EXPECT_NEAR(std::hypot(missile->matrix.m[2][0], missile->matrix.m[2][2]), 1.0f, 1e-4f);
    // Then it homes: each update turns the yaw by at most 3 x the frame of
    // what is left and the pitch by at most 1 x; the roll runs at 240000.
    int32_t turned = 0;
    for (; missile->age < 4.0f; ++n) {
        const uint16_t yaw = missile->yaw, pitch = missile->pitch;
        const QoVec at = Parts_Position(missile);
        const float dx = player->pos.x - at.x, dz = player->pos.z - at.z;
        const int32_t want = int32_t(std::atan2(dx, dz) * kQoRadToAng);
        Fly();
        const int32_t step = std::abs(Turn(yaw, missile->yaw));
        EXPECT_LE(step, std::abs(Turn(yaw, uint16_t(want))) * kMissileYawRate * kDt + 2) << n;
        EXPECT_LE(std::abs(Turn(pitch, missile->pitch)), 0x8000 * kMissilePitchRate * kDt + 2) << n;
        EXPECT_EQ(missile->spinRate, kMissileRollRate) << n;
        turned += step;
        // Its speed stays 30.
        const QoVec v = missile->velocity;
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 30.0f, 1e-3f) << n;
    }
    EXPECT_GT(turned, 0x2000);  // it turned well round toward the player
    // The trail: one burst an update, pointing back along its flight.
    EXPECT_EQ(CharEffectSeams_Record.bursts, n);
    EXPECT_EQ(CharEffectSeams_Record.burstType, 5);
    EXPECT_NEAR(CharEffectSeams_Record.burstDirection.x, -missile->velocity.x / 30.0f, 1e-4f);
}

TEST_F(MissileActionsTest, AfterEightSecondsItStopsTurningAndItsRollSlows) {
    missile->age = kMissileHomingTo;
    missile->spinRate = kMissileRollRate;
    missile->yaw = 0x1234;
    for (int32_t n = 0; n < 30; ++n) {
        const int32_t roll = missile->spinRate;
        Fly();
        EXPECT_EQ(missile->yaw, 0x1234) << n;
        EXPECT_LT(missile->spinRate, roll) << n;
    }
    EXPECT_LT(missile->spinRate, kMissileRollRate / 2);
}

TEST_F(MissileActionsTest, AHitExplodesJuddersAndRumblesThenTheMissileFallsAsDebris) {
    Missile_ExplosionTypes[0] = 3;
    Missile_ExplosionTypes[1] = 4;
    Missile_Hit(missile, 1);
    EXPECT_EQ(CharEffectSeams_Record.effects, 2);
    EXPECT_EQ(CharEffectSeams_Record.lastType, 4);
    // Player 1's pad (its bit): briefly, then at 0.8; every player's too.
    EXPECT_EQ(Rumble_Record.weakCalls, 1);
    EXPECT_EQ(Rumble_Record.weakPad, &enginePad);
    EXPECT_FLOAT_EQ(Rumble_Record.weakSeconds, 0.2f);
    EXPECT_EQ(Rumble_Record.padCalls, 1);
    EXPECT_FLOAT_EQ(Rumble_Record.strength, 0.8f);
    EXPECT_EQ(Rumble_Record.allCalls, 1);
    EXPECT_FLOAT_EQ(Rumble_Record.allStrength, 0.7f);
    EXPECT_FLOAT_EQ(Rumble_Record.allFade, 0.1f);
    // Another reason: no pad of its own rumbles.
    Missile_Hit(missile, 2);
    EXPECT_EQ(Rumble_Record.padCalls, 1);
    EXPECT_EQ(Rumble_Record.allCalls, 2);

    Missile_End(missile);
    EXPECT_FALSE(missile->flags & kMissileGuided);
    EXPECT_TRUE(missile->flags & kPartRandomSpin);
    EXPECT_FLOAT_EQ(missile->gravity, kMissileDebrisGravity);
    const QoVec before = Parts_Position(missile);
    Fly();  // no longer guided: its flight leaves it be
    EXPECT_FLOAT_EQ(Parts_Position(missile).z, before.z);
}

TEST_F(MissileActionsTest, TheActionsWithoutTheirSpecialsDoNothing) {
    const int32_t live = Parts_CountLive();
    EXPECT_EQ(Call("AddPart", {"name=nothing", "x=1"}, nullptr), 1);
    EXPECT_EQ(Call("LaunchGuidedMissile", {"dx=1"}, nullptr), 1);
    EXPECT_EQ(Call("LaunchGuidedMissile", {"from=nothing"}, nullptr), 1);
    EXPECT_EQ(Call("AddExplosion", {"name=boom", "character=Hero"}, nullptr), 1);
    EXPECT_EQ(Parts_CountLive(), live);
    EXPECT_EQ(Rumble_Record.padCalls, 0);
}

}  // namespace
