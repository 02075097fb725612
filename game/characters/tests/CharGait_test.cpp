// The gait choice and holds, the fall-or-idle step, the heavy landing,
// cowering, the cannon's anim, the beam slot copy and the vehicle anim
// helpers.
#include "game/characters/CharGait.h"
#include "game/characters/CharAnimSelect.h"
#include "game/characters/CharBeams.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/tests/chargait_fixture.h"
#include "game/flow/GameFlags.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cmath>

namespace chargait_test {

// Runs the anim-choosing helpers on one synthetic character and reads back the anim, state or
// volume they settle on. Most tests fill the fixture's character, its data and its pad by hand,
// call a single helper and compare the result with a table row. The same character serves a whole
// table, so each loop writes the fields its rows depend on before the call. The gait holds and the
// cower keep timers between calls, so their tests call the helper once per simulated frame and
// count frames. The riding and rail anims are plain functions of their arguments and need no
// fixture.
constexpr int16_t kGCower = 465;

using CharGaitTest = CharGaitFixture;

// Walk gives way to run somewhere between speeds 3.9 and 4.1, and tiptoe at 1.5 also needs the
// caller's permission. An id the model lacks is replaced by a neighbouring gait: a missing tiptoe
// and walk end at run even at 1.5, a missing run drops to walk at 5.0, and with all three missing
// the idle is left.
TEST_F(CharGaitTest, TheSpeedPicksTheGaitAndMissingAnimsFallBack) {
    Give({kGIdle, kGWalk, kGRun, kGTiptoe});
    constexpr int16_t kMissing = 800;  // ids the model lacks
    const struct {
        int16_t tiptoe, walk, run;
        float speed;
        int32_t tiptoeAllowed;
        int16_t want;
    } cases[] = {
        {kGTiptoe, kGWalk, kGRun, 1.5f, 1, kGTiptoe},
        {kGTiptoe, kGWalk, kGRun, 1.5f, 0, kGWalk},
        {kGTiptoe, kGWalk, kGRun, 3.9f, 1, kGWalk},
        {kGTiptoe, kGWalk, kGRun, 4.1f, 1, kGRun},
        {kMissing, kMissing + 1, kGRun, 1.5f, 1, kGRun},    // tiptoe -> walk -> run
        {kMissing, kGWalk, kMissing + 2, 5.0f, 1, kGWalk},  // run -> walk
        {kMissing, kMissing + 1, kMissing + 2, 5.0f, 1, kGIdle},
    };
    for (const auto& c : cases) {
        ch.moveAnims[kMoveAnimTiptoe] = c.tiptoe;
        ch.moveAnims[kMoveAnimWalk] = c.walk;
        ch.moveAnims[kMoveAnimRun] = c.run;
        Anim_PickGait(&ch, c.speed, c.tiptoeAllowed);
        EXPECT_EQ(ch.anim.requestedAnim, c.want) << c.speed << " " << c.tiptoe << " " << c.run;
    }
}

TEST_F(CharGaitTest, AStoppingRunShowsRunForATenthOfASecondUnlessHoldsAreOff) {
    for (const uint8_t off : {0, 1}) {
        ch.noGaitHold = off;
        // Both held anims go back to -1 so that the second pass doesn't start with a hold left
        // over from the first.
        ch.heldGaitAnim = ch.heldIdleAnim = -1;
        ch.anim.currentAnim = kGRun;
        int32_t framesOfRun = 0;
        for (int32_t f = 0; f < 20; ++f) {
            // The hold overwrites the request, so the idle has to be asked for again on each
            // frame.
            ch.anim.requestedAnim = kGIdle;
            Anim_HoldGait(&ch);
            if (ch.anim.requestedAnim == kGRun)
                ++framesOfRun;
            // Stands in for the anim player: what was requested this frame is what the next call
            // sees as playing. Without it the run would stay current for all 20 frames and the
            // hold would have no transition to finish.
            ch.anim.currentAnim = ch.anim.requestedAnim;
        }
        // 0.1 s at the test's frame time, to within a frame.
        const int32_t want = off ? 0 : int32_t(std::ceil(0.1f / kDt));
        EXPECT_NEAR(framesOfRun, want, 1) << int(off);
        EXPECT_EQ(ch.anim.currentAnim, kGIdle);
    }
}

TEST_F(CharGaitTest, AnIdleCharacterKeepsItsIdleBrieflyWhenItStartsToWalk) {
    ch.anim.currentAnim = kGIdle;
    ch.anim.requestedAnim = kGIdle;
    Anim_HoldGait(&ch);  // standing: the idle hold's timer is set
    ch.anim.requestedAnim = kGWalk;
    Anim_HoldGait(&ch);
    EXPECT_EQ(ch.anim.requestedAnim, kGIdle);
    int32_t f = 0;
    // The walk request above was already held for one frame, and the last call counted here is the
    // one that lets the walk through, so f equals the number of frames the idle was held. The
    // limit of 100 turns a hold that doesn't end into a failed check instead of a hang.
    while (ch.anim.requestedAnim != kGWalk && f < 100) {
        ch.anim.requestedAnim = kGWalk;
        Anim_HoldGait(&ch);
        ++f;
    }
    // 0.1 s at the test's frame time, to within a frame.
    EXPECT_NEAR(f, int32_t(std::ceil(0.1f / kDt)), 1);
}

// The second row is the drop that keeps the idle: no fall time yet, ground 0.1 below and moving
// down. Each later row changes one value of it, and that alone brings the fall anim: 0.2 s of
// falling, a height of 0.25, no ground found, or no downward speed.
TEST_F(CharGaitTest, ALowShortDropKeepsTheIdleALongFallFalls) {
    Give({kGIdle, kFall});
    const struct {
        uint8_t onGround;
        float fallTime, height, vy;
        int16_t want;
    } cases[] = {
        {1, 0.0f, 0.0f, 0.0f, kGIdle},
        {0, 0.0f, 0.1f, -1.0f, kGIdle},
        {0, 0.2f, 0.1f, -1.0f, kFall},
        {0, 0.0f, 0.25f, -1.0f, kFall},
        {0, 0.0f, kGameObjectNoGround, -1.0f, kFall},
        {0, 0.0f, 0.1f, 0.0f, kFall},
    };
    for (const auto& c : cases) {
        ch.onGround = c.onGround;
        ch.spinHoldTime = 0.0f;
        ch.fallTime = c.fallTime;
        ch.heightAboveGround = c.height;
        ch.vel.y = c.vy;
        Anim_FallOrDefault(&ch);
        EXPECT_EQ(ch.anim.requestedAnim, c.want) << c.fallTime << " " << c.height;
    }
}

// A 0.2 s fall lands heavily with the stick at rest but not with it fully pushed. The area bit
// needs neither: it forces the heavy landing after 0.1 s with the stick at 1.
TEST_F(CharGaitTest, OnlyALongFallOrAReleasedStickLandsHeavily) {
    Give({kGIdle, kFall, kFallLand});
    const struct {
        float fallTime;
        float stick;
        bool heavyBit;
        bool lands;
    } cases[] = {
        {0.1f, 1.0f, false, false},
        {0.2f, 1.0f, false, false},
        {0.2f, 0.0f, false, true},
        {0.1f, 1.0f, true, true},
    };
    for (const auto& c : cases) {
        // Starting each row with no state means that any state found after the call was entered by
        // this landing.
        ch.ctx.contextId = -1;
        ch.onGround = 1;
        // On the ground now but not the frame before: this pair is what makes the call see a
        // landing.
        ch.prevOnGround = 0;
        ch.fallTime = c.fallTime;
        pad.stickMag = c.stick;
        ch.areaFlags = c.heavyBit ? kCharAreaLandHeavily : 0;
        Char_CheckFallLanding(&ch);
        EXPECT_EQ(ch.ctx.contextId != -1, c.lands) << c.fallTime << " " << c.stick;
        // The last row sets the bit, and the check uses it up, so one mark forces one heavy
        // landing.
        EXPECT_EQ(ch.areaFlags & kCharAreaLandHeavily, 0u);
    }
}

TEST_F(CharGaitTest, ABystanderCowersFourToSixSecondsAndAgainWhileAlertsCome) {
    Give({kGIdle, kGCower});
    data.group = 10;
    ch.charFlags = kCharFlagInUse;
    ch.input = nullptr;
    ch.ai.bodyRecord.hearDistance = 5.0f;
    ch.ai.bodyRecord.minViewHeight = -1.0f;
    ch.ai.bodyRecord.maxViewHeight = 2.0f;
    // The alert needs a source that isn't null; its contents stay zeroed, as the distance comes
    // from the alert point.
    GameObject source = {};
    CharSight.mainAlert = &source;
    CharSight.mainAlertPoint = {3.0f, 0.5f, 3.0f};  // 4.24 away
    Char_CheckCower(&ch);
    ASSERT_TRUE(leap::In(&ch, CharContextId_Cower));
    EXPECT_EQ(ch.ctx.ctxAnim, kGCower);
    EXPECT_GE(ch.ctx.ctxDuration, 4.0f);
    EXPECT_LE(ch.ctx.ctxDuration, 6.0f);
    // Winding the timer to 1 s makes the restart visible: the timer counts down, so a fresh start
    // shows as timer equal to duration.
    ch.ctx.ctxTimer = 1.0f;
    Char_CheckCower(&ch);  // still alerted: starts over
    EXPECT_EQ(ch.ctx.ctxTimer, ch.ctx.ctxDuration);
    // 4 along both x and z is 5.66 away, past the hearing distance of 5, so the cower is no longer
    // renewed and can run out.
    CharSight.mainAlertPoint = {4.0f, 0.5f, 4.0f};  // out of hearing
    // Read after the restart, so it is the length the loop below counts out even if the restart
    // picked a new one.
    const float duration = ch.ctx.ctxDuration;
    int32_t frames = 0;
    while (leap::In(&ch, CharContextId_Cower) && frames < 1000) {
        Char_CheckCower(&ch);
        ++frames;
    }
    EXPECT_NEAR(float(frames) * kDt, duration, 2.0f * kDt);
    EXPECT_FALSE(leap::In(&ch, CharContextId_Cower));

    // Outside the cylinder, of another kind or a player: none.
    CharSight.mainAlertPoint = {0.0f, 3.0f, 0.0f};
    Char_CheckCower(&ch);
    EXPECT_FALSE(leap::In(&ch, CharContextId_Cower));
    // This point is 1.41 away and within the height limits, so the player index set next is the
    // one thing left to refuse the cower.
    CharSight.mainAlertPoint = {1.0f, 0.5f, 1.0f};
    ch.playerIndex = 0;
    Char_CheckCower(&ch);
    EXPECT_FALSE(leap::In(&ch, CharContextId_Cower));
}

TEST_F(CharGaitTest, TheCannonPlaysItsStatesActionAnimElseItsIdle) {
    // -1 is no anim, so the idle seen afterwards must have been requested by the call.
    ch.anim.requestedAnim = -1;
    EXPECT_EQ(CharAnim_Cannon(&ch), 0);
    EXPECT_EQ(ch.anim.requestedAnim, kGIdle);
    leap::Enter(&ch, CharContextId_Cower);
    // The flag sits on the state's row, looked up by id, and not on the character.
    CharContext_Row(CharContextId_Cower)->ctxFlags |= kCtxFlagPlaysActionAnim;
    ch.ctx.ctxAnim = kGCower;
    EXPECT_EQ(CharAnim_Cannon(&ch), kGCower);
    EXPECT_EQ(ch.anim.requestedAnim, kGCower);
}

TEST_F(CharGaitTest, TheBeamCopyPacksSlotsAndFillsEmptiesWithTheDefault) {
    // A locator of -1 marks a slot as empty, so this has to run before slots 1 and 3 are filled.
    for (CharBeamSlot& s : data.beamSlots)
        s.locator = -1;
    int dummy = 0;
    data.beamSlots[1] = {&dummy, {1, 2, 3}, 4, 0.5f, 0.5f, {5, 6, 7}, 900, 10.0f, 20, 3, nullptr};
    data.beamSlots[3].locator = 7;
    CharBeamSlot out[kCharBeamSlots] = {};
    // Without filling, used slots close up: 1 and 3 land in 0 and 1, and the count is 2. The
    // settings are copied but the running state is not, so the spin rate stays 10 while the effect
    // is null and the angle 0.
    EXPECT_EQ(Beams_CopySlots(out, &data, 0), 2);
    EXPECT_EQ(out[0].locator, 3);
    EXPECT_EQ(out[0].effect, nullptr);
    EXPECT_EQ(out[0].spinAngle, 0);
    EXPECT_EQ(out[0].spinRate, 10.0f);
    EXPECT_EQ(out[1].locator, 7);
    // With filling, slots keep their own index, so slot 1 stays at 1 and the empty slot 0 gets the
    // default beam, which still has locator -1.
    EXPECT_EQ(Beams_CopySlots(out, &data, 1), 5);
    EXPECT_EQ(out[0].locator, -1);
    EXPECT_EQ(out[0].kind, 0.82f);
    EXPECT_EQ(out[0].params[2], 2.0f);
    EXPECT_EQ(out[1].locator, 3);
    EXPECT_EQ(Beams_CopySlots(nullptr, &data, 1), 0);
}

// The volume rises from 0 at a 0.35 share of the turn rate to 1 at the full rate. For the third
// row, 1.35 / 2 is 0.675, and (0.675 - 0.35) / 0.65 gives 0.5. A turn rate of 0 has no share to
// divide out and must give silence.
TEST_F(CharGaitTest, TheVehicleSkidIsSilentBelowATurnShareAndNeverNaN) {
    ch.onGround = 1;
    ch.speedFraction = 1.0f;
    const struct {
        float turnRate, yawRate, want;
    } cases[] = {
        {1.0f, 0.3f, 0.0f},  // below 0.35 of the rate (turns a second)
        {1.0f, 1.0f, 1.0f},
        {2.0f, 1.35f, 0.5f},
        {0.0f, 0.5f, 0.0f},  // no turn rate
    };
    for (const auto& c : cases) {
        // Both turn rates get the same value, so the expected volume doesn't depend on which of
        // them is read.
        data.turnRate = data.turnRate2 = c.turnRate;
        const float v = CharAnim_SkidVolume(&ch, c.yawRate);
        EXPECT_FALSE(std::isnan(v));
        EXPECT_NEAR(v, c.want, 1e-4f) << c.turnRate << " " << c.yawRate;
    }
    ch.onGround = 0;
    EXPECT_EQ(CharAnim_SkidVolume(&ch, 1.0f), 0.0f);
}

TEST_F(CharGaitTest, APlayersVehicleSkidsOnlyInAnAreaWithFlag0x1) {
    AreaData area = {};
    Areas_List = &area;
    Areas_Count = 1;
    currentAreaIndex = 0;
    ch.onGround = 1;
    ch.speedFraction = 1.0f;
    data.turnRate = data.turnRate2 = 0.5f;
    const struct {
        uint32_t areaFlags;
        int32_t plays;
    } cases[] = {{0, 0}, {kAreaFlagVehicle, 1}};
    for (const auto& c : cases) {
        area.flags = c.areaFlags;
        // The record counts calls, so it is cleared for each row to keep one row's sound out of
        // the next.
        Sfx_VolumeRecord = SfxVolumeRecord{};
        CharAnim_Vehicle(&ch);
        EXPECT_EQ(Sfx_VolumeRecord.calls, c.plays) << c.areaFlags;
    }
    Sfx_VolumeRecord = SfxVolumeRecord{};
    // The list points at a local area, so it must be cleared before the test returns or later code
    // would follow a dead pointer.
    Areas_List = nullptr;
    Areas_Count = 0;
}

// With run speed 4, a pushed stick of 0.5 is under the slow limit of 0.6 and gives 0, 2.0 gives 1
// and 3.5 gives 3. Once anim 3 is shown and done, the same push gives 0. With the stick at rest
// the vertical speed decides: 0.6 gives 42 and -0.6 gives 43.
TEST(CharAnimMount, TheStickAndTheVelocityPickTheRidingAnim) {
    const CharRidingAnims a = {1, 0, 3, 42, 43, 1, 1};
    const struct {
        bool pushed;
        float stick, vx, vy;
        int32_t shown;
        bool done;
        int32_t want;
    } cases[] = {
        {false, 0, 0, 0.6f, 1, false, 42},  // rising at rest: forward
        {false, 0, 0, 0, 1, false, 1},     {false, 0, 1, -0.6f, 1, false, 43},
        {true, 0.5f, 1, 0, 1, false, 0},  // slow below 0.15 of run speed 4
        {true, 2.0f, 1, 0, 1, false, 1},   {true, 3.5f, 1, 0, 1, false, 3},
        {true, 3.5f, 1, 0, 3, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharAnim_MountAnim(a, c.pushed, c.stick, c.vx, c.vy, 0, 4.0f, c.shown, c.done),
                  c.want)
            << c.stick << " " << c.vy;
    // Leans up to 0.05 count as upright; beyond that the sign picks the side.
    EXPECT_EQ(CharAnim_RailLeanAnim(0.05f), 514);
    EXPECT_EQ(CharAnim_RailLeanAnim(-0.06f), 515);
    EXPECT_EQ(CharAnim_RailLeanAnim(0.06f), 516);
}

}  // namespace chargait_test
