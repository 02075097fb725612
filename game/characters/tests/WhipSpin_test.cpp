// The whip spin: its start anims, the eased speed and the recoil of its
// control function, its end after the release or in the air, the lashes at
// plain and blocking characters, and the "Whip" state's control function.

#include "game/characters/WhipSpin.h"

#include "dovidaz/Effects/CharEffectSeams.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharHits.h"
#include "game/characters/WhipStrike.h"
#include "game/characters/tests/charfight_fixture.h"
#include "game/creatures/AttackFlags.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

using charfight_test::CharFightFixture;

constexpr int16_t kWhipSpinAnimId = 780;
constexpr int16_t kWhipSpinIdleAnimId = 781;
constexpr float kWhipSpinRun = 4.0f;  // the fixture type's "run_speed"

// Adds the two spin animations and reproducible random numbers to the shared fight fixture. The
// base set-up must succeed first, because the name table written here belongs to it.
class WhipSpinTest : public CharFightFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharFightFixture::SetUp());
        // Both names must be in the table before the look-up runs, since the whip keeps the ids it
        // finds then and does not reread the table for later changes.
        names[kWhipSpinAnimId] = "whip_spin";
        names[kWhipSpinIdleAnimId] = "whip_spin_idle";
        CharAnimNames_Set(names.data(), nullptr);
        WhipAnims_Lookup();
        GameFrameTime = charleap_test::kDt;
        GameRandom_Reset();  // the lashes and the hits they give draw random numbers
    }
    void TearDown() override {
        // The whip, effect, attack and hit state is global, so it is reset here before the base
        // fixture takes its own parts down.
        WhipStrikeResetForTests();
        CharEffectSeamsResetForTests();
        AttackFlagsResetForTests();
        CharHitsResetForTests();
        CharFightFixture::TearDown();
    }
    void GiveAnims(std::initializer_list<int16_t> ids) {
        // The entries are added first and the table is built once after them.
        for (int16_t id : ids)
            AddEntry(id, 9);
        fixture->def.BuildAnimTable();
    }
    // A spinning player at the origin, facing +z, whose lashes deal damage.
    GameObject& Spinner(float stick) {
        GameObject& w = PlacePlayer(0, 0, 0.0f, 0.0f);
        w.frameFlags |= 0x80;
        // The stick must be set before the spin is entered, because the entry reads it to pick the
        // animation and the starting amount.
        pad.stickMag = stick;
        EXPECT_EQ(Whip_EnterSpin(&w), 1);
        return w;
    }
    // Spin frames with the button held until the victim is lashed (at most
    // 300); whether it was.
    bool SpinUntilLashed(GameObject& w, const GameObject& v) {
        // The frame of a lash depends on random draws, so the loop waits for the victim's mark
        // instead of counting on a fixed frame. The limit turns a spin that does not reach the
        // victim into a failed test, not an endless one.
        for (int32_t i = 0; i < 300; ++i) {
            WhipSpin_Update(&w, 1);
            if (v.actionFlags & kCharActionWhipped)
                return true;
        }
        return false;
    }
};

TEST_F(WhipSpinTest, EnterSpinPicksTheAnimByTheStick) {
    GameObject& none = PlacePlayer(1, 1, 5.0f, 0.0f);
    // Runs before the animations are added, so it covers a model without the spin: the call
    // returns 0 and the context is left alone.
    EXPECT_EQ(Whip_EnterSpin(&none), 0);  // the model has no "whip_spin"
    EXPECT_FALSE(In(none, CharContextId_Whip_Spin));

    GiveAnims({kWhipSpinAnimId, kWhipSpinIdleAnimId});
    GameObject& standing = Spinner(0.0f);
    EXPECT_TRUE(In(standing, CharContextId_Whip_Spin));
    EXPECT_EQ(standing.ctx.ctxAnim, kWhipSpinIdleAnimId);
    // This places fighter 0 again, so the checks on the standing spin have to be finished by now.
    GameObject& running = Spinner(0.6f);
    EXPECT_EQ(running.ctx.ctxAnim, kWhipSpinAnimId);
    EXPECT_FLOAT_EQ(running.actionStartSpeed, 0.6f);
}

TEST_F(WhipSpinTest, ControlEasesFromTheStartSpeedAndAddsTheFadingRecoil) {
    GiveAnims({kWhipSpinAnimId, kWhipSpinIdleAnimId});
    // The ease lasts half a second, from the starting speed to the stick's share of run speed 4.
    // Halfway, at 0.25 s, 0 toward 4 gives 2.0, and 1 toward 0 gives 0.5. In the last row the
    // recoil has half its time left, so half of -3 is added: 4 - 1.5 = 2.5.
    const struct {
        const char* what;
        float startSpeed;
        float timer;
        float stick;
        float recoilPhase;
        float expectedZ;  // along the stick yaw 0
        int16_t anim;
    } cases[] = {
        {"at the start: the start's amount", 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, kWhipSpinAnimId},
        {"half way through the ease", 0.0f, 0.25f, 1.0f, 0.0f, 2.0f, kWhipSpinAnimId},
        {"after the ease: run speed", 0.0f, 0.6f, 1.0f, 0.0f, kWhipSpinRun, kWhipSpinAnimId},
        {"stick released: eases to a stand", 1.0f, 0.25f, 0.0f, 0.0f, 0.5f, kWhipSpinIdleAnimId},
        {"recoil at half its time adds half", 0.0f, 0.6f, 1.0f, 0.1f, kWhipSpinRun - 1.5f,
         kWhipSpinAnimId},
    };
    for (const auto& c : cases) {
        GameObject& w = Spinner(c.stick);
        w.actionStartSpeed = c.startSpeed;
        w.ctx.ctxTimer = c.timer;
        w.actionPhase = c.recoilPhase;
        // The recoil vector is set in all rows, but a recoil phase of 0 adds nothing, so it shows
        // up in the last one alone.
        w.ctx.ctxPoints[0] = {0.0f, 0.0f, -3.0f};
        EXPECT_EQ(WhipSpin_Control(&w, 0, &pad, c.stick, nullptr), 1) << c.what;
        EXPECT_NEAR(w.wantedVel.z, c.expectedZ, 1e-4f) << c.what;
        EXPECT_NEAR(w.wantedVel.x, 0.0f, 1e-4f) << c.what;
        EXPECT_EQ(w.ctx.ctxAnim, c.anim) << c.what;
    }
}

TEST_F(WhipSpinTest, SpinEndsHalfASecondAfterTheReleaseOrAtOnceInTheAir) {
    GiveAnims({kWhipSpinAnimId});
    GameObject& w = Spinner(0.0f);
    w.spinHoldTime = 0.2f;
    // Fourteen frames at 1/30 s are about 0.47 s, just short of the half second. After the button
    // is held for one frame, another fourteen still do not end the spin, which shows that the
    // count went back to zero.
    for (int32_t i = 0; i < 14; ++i)
        WhipSpin_Update(&w, 0);
    EXPECT_TRUE(In(w, CharContextId_Whip_Spin));
    WhipSpin_Update(&w, 1);  // held again: the tail starts over
    for (int32_t i = 0; i < 14; ++i)
        WhipSpin_Update(&w, 0);
    EXPECT_TRUE(In(w, CharContextId_Whip_Spin));
    // Allows two frames for the end, since rounding may put the half second on either side of the
    // fifteenth.
    for (int32_t i = 0; i < 2 && In(w, CharContextId_Whip_Spin); ++i)
        WhipSpin_Update(&w, 0);
    EXPECT_FALSE(In(w, CharContextId_Whip_Spin));

    GameObject& air = Spinner(0.0f);
    air.onGround = 0;
    // In the air the remaining hold time decides: with 0.1 the spin goes on, and with 0 it stops
    // in the same frame even though the button is passed as held.
    air.spinHoldTime = 0.1f;
    WhipSpin_Update(&air, 1);
    EXPECT_TRUE(In(air, CharContextId_Whip_Spin));
    air.spinHoldTime = 0.0f;
    WhipSpin_Update(&air, 1);
    EXPECT_FALSE(In(air, CharContextId_Whip_Spin));
}

TEST_F(WhipSpinTest, ALashHitsANearCharacterAndTheWhipperRecoils) {
    GiveAnims({kWhipSpinAnimId});
    GameObject& w = Spinner(1.0f);
    GameObject& v = Place(1, 0.0f, 0.7f);
    v.modeFlags |= kModeFlagBaddie;
    ASSERT_TRUE(SpinUntilLashed(w, v));
    EXPECT_EQ(v.lastAttacker, &w);  // the whipper hit the victim, not the other way round
    EXPECT_EQ(w.lastAttacker, nullptr);
    // The loop stops in the frame of the lash, so the recoil timer is still at its full value
    // here.
    EXPECT_FLOAT_EQ(w.actionPhase, kWhipSpinRecoilTime);
    // Away from the victim, which stands ahead along +z.
    EXPECT_NEAR(w.ctx.ctxPoints[0].z, -kWhipSpinRun, 1e-3f);
    EXPECT_EQ(Sfx_PlayRecord.byId[kWhipSfxHit] >= 1, true);
    EXPECT_GE(CharEffectSeams_Record.effects, 1);
}

TEST_F(WhipSpinTest, ALashedBlockingAIBlocksAtLeastOneAndAHalfSeconds) {
    GiveAnims({kWhipSpinAnimId, charfight_test::kGuardAnim});
    GameObject& w = Spinner(1.0f);
    GameObject& v = Place(1, 0.0f, 0.7f);
    v.modeFlags |= kModeFlagBaddie;
    v.blockKinds = 0x100;
    // The victim needs a block kind and a guard animation that its model has; the unused slots are
    // set to -1. Full health afterwards shows that the lash was blocked.
    v.blockAnims[0] = charfight_test::kGuardAnim;
    v.blockAnims[1] = v.blockAnims[2] = -1;
    ASSERT_TRUE(SpinUntilLashed(w, v));
    EXPECT_EQ(v.health, 4);
    ASSERT_TRUE(In(v, CharContextId_Block));
    // The block time has a fixed least part and up to one more second, so the test checks a range.
    EXPECT_GE(v.ctx.ctxTimer, kWhipSpinLeastBlock);
    EXPECT_LE(v.ctx.ctxTimer, kWhipSpinLeastBlock + 1.0f);
    EXPECT_TRUE(v.capabilityMask & 0x8000);
    // Pushed away from the whipper.
    EXPECT_NEAR(v.vel.z, kWhipSpinRun, 1e-3f);
}

TEST_F(WhipSpinTest, WhipControlDrivesOnlyTheStrikesThatCarryTheCharacter) {
    const struct {
        const char* what;
        uint8_t mode;
        uint32_t bits;
        int32_t result;
        float x, z;  // with the heading a quarter turn (facing +x)
    } cases[] = {
        {"not driving", kWhipModeRunCrack, 0, 0, 9.0f, 9.0f},
        {"running crack without anim speeds: run speed ahead", kWhipModeRunCrack, kWhipBitDrives, 1,
         kWhipSpinRun, 0.0f},
        {"grapple swing: held still", kWhipModeGrappleSwing, kWhipBitDrives, 1, 0.0f, 0.0f},
        {"pull before finishing: held still", kWhipModeObstaclePull, kWhipBitDrives, 1, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        GameObject& w = Place(0, 0.0f, 0.0f);
        // Angles are 16-bit with a full turn at 0x10000, so 0x4000 is 90 degrees and run speed
        // comes out along x.
        w.heading = 0x4000;
        w.whipMode = c.mode;
        w.ctx.ctxBits = c.bits;
        // 9 marks the fields as untouched: it must survive where the control declines and be
        // replaced where it drives. The vertical 1.0 must survive in both, so falling is left to
        // other code.
        w.wantedVel = {9.0f, 1.0f, 9.0f};
        EXPECT_EQ(Whip_Control(&w, 0, nullptr, 0.0f, nullptr), c.result) << c.what;
        EXPECT_NEAR(w.wantedVel.x, c.x, 1e-4f) << c.what;
        EXPECT_NEAR(w.wantedVel.z, c.z, 1e-4f) << c.what;
        EXPECT_FLOAT_EQ(w.wantedVel.y, 1.0f) << c.what;
    }
}

}  // namespace
