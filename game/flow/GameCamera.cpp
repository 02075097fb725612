/*
 * Chooses a view mode for the frame and turns it into a camera matrix. GameCam_UpdateMain picks
 * the mode by priority, takes an eye and a target from that mode's rule, and runs them through
 * blend, eye smoothing, angle smoothing, matrices, wobble and shake before the renderer gets the
 * result. The split-view and transition cameras use the same steps on their own records; a
 * transition reads the main and split cameras, so those are updated first. The cameras share
 * GameCam_Ease and the cut request. A hidden follow camera runs on through cuts to keep the
 * control yaw steady.
 */
#include "game/flow/GameCamera.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Framework/LevelController.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/ai/AIPlugs.h"
#include "game/ai/AIScriptSeams.h"
#include "game/bosses/BigBoss.h"
#include "game/bosses/BigBossManager.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/Boosts.h"
#include "game/characters/CharStateRecordSeams.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/doors.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/CamShots.h"
#include "game/flow/CameraFocus.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/ExtrasShop.h"
#include "game/flow/GameCamClip.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/GameRender.h"
#include "game/flow/GameSplitView.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameCamViews.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/FrontEndSeams.h"
#include "game/hud/HintSystem.h"
#include "game/levels/CamPaths.h"
#include "game/levels/SockChars.h"
#include "game/levels/SockSearch.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <cmath>

constinit GameCamera GameCam_Main = {};
// Scales the smoothing rates of the cameras that run the pipeline: 1 is the full lag rate, lower
// values make them follow more slowly. It climbs back to 1 in GameCam_UpdateMain and, faster, in
// GameCam_UpdateAngles.
constinit float GameCam_Ease = 1.0f;
constinit uint8_t Game_CameraOverride = 0;
constinit QoMtx Game_CameraOverrideMatrix = {};
// Button masks that end a waiting cut. One pressed bit of a mask is enough, and a zero entry
// matches nothing.
constinit uint32_t GameCam_SkipMasks[kGameCamSkipMasks] = {};

namespace {

// Radians to 16-bit angle units: 65536 / (2 x pi), so a quarter turn of 1.5708 becomes about
// 16384.
constexpr float kGameCamera_toAngle = 10430.378f;
constexpr float kGameCamera_twoPi = 6.2831853f;

QoVec GameCamera_lerp(const QoVec& a, const QoVec& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The sign is turned round so that a target above the eye gives a negative pitch: one unit ahead
// and one unit up gives about -8192, 45 degrees upward. With eye and target at the same point
// atan2 yields 0, not an error.
int32_t GameCamera_pitchTo(const QoVec& eye, const QoVec& target) {
    const float dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
    return static_cast<int32_t>(-std::atan2(dy, std::sqrt(dx * dx + dz * dz)) *
                                kGameCamera_toAngle);
}

// Yaw 0 looks along +z and +x is a quarter turn, about 16384. Targets on the -x side give negative
// yaws, so callers compare yaws through 16-bit differences rather than directly.
int32_t GameCamera_yawTo(const QoVec& eye, const QoVec& target) {
    return static_cast<int32_t>(std::atan2(target.x - eye.x, target.z - eye.z) *
                                kGameCamera_toAngle);
}

// a turned from start by the fraction f of the signed shortest turn to b.
int32_t GameCamera_blendAngle(int32_t start, int32_t b, float f) {
    // The result is not wrapped to 16 bits. From 61440 to 4096 the short turn is +8192, so half of
    // it gives 65536, which is the same direction as 0.
    return start + static_cast<int32_t>(static_cast<float>(AngleDiff16(start, b)) * f);
}

// Combines roll, then pitch, then yaw; another order would tilt the view about a different axis.
// The position is not set here: GameCam_BuildMatrices writes row 3 after each call.
void GameCamera_rotation(QoMtx* out, int32_t pitch, int32_t yaw, int32_t roll) {
    QoMtx rz, rx, ry, t;
    QoMtxSetRotZ(&rz, roll);
    QoMtxSetRotX(&rx, pitch);
    QoMtxSetRotY(&ry, yaw);
    QoMtxMul(&t, &rz, &rx);
    QoMtxMul(out, &t, &ry);
}

// Copies the upper 3x3 of the render matrix row by row, so axes[5] is m[1][2]. It has to run after
// the matrices are built and the wobble applied, or the axes would lag behind the picture.
void GameCamera_copyAxes(GameCamera* c) {
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            c->axes[i * 3 + j] = c->renderMatrix.m[i][j];
}

}  // namespace

// ---- Mode choice ---------------------------------------------------------------------

int32_t GameCam_SelectMode(const GameCamModeInputs* in) {
    // The tests run from highest to lowest priority and the first match wins, so moving one
    // changes which camera takes the view. GameCam_UpdateMain calls this twice: first with the
    // co-op, menu and shop inputs alone, then with the rest filled in.
    if (!in)
        return CAM_DEFAULT;
    if (in->coopActive)
        return CAM_COOP;
    // Without a display shot these two pages do not hold the view; the later tests still decide.
    if ((in->menuPage == 19 || in->menuPage == 20) && in->hubDisplayShot)
        return CAM_HUBDISPLAY;
    if (in->menuPage == 13 && in->menuCamera)
        return CAM_MENUSWAY;
    if (in->extrasShop && in->menuPage == 18)
        return CAM_SHOP;
    if (in->cutMode == CAM_CUT)
        return CAM_CUT;
    // A cut that is not showing is passed as -1, so the door camera has to wait until no cut is on
    // screen.
    if (in->cutMode < 0 && in->doorCamera)
        return CAM_DOOR;
    // Covers the very first frame of a level, before the frame counter has moved.
    if (in->frameCounter == 0 && in->arrivalShot)
        return CAM_DOOR;
    if (in->titlesLevel) {
        // Both title shots fall through when they are not set, so a title level can still end in
        // the follow or default camera.
        if (in->holdCamera && in->gameVariant == 2)
            return CAM_FRONTENDHOLD;
        if (in->fixedCamera)
            return CAM_LEVELFIXED;
    }
    // Following needs both a player-controlled character and a level with camera corridors;
    // lacking either, the level's default shot is used.
    if (in->activePlayer && in->corridors)
        return CAM_FOLLOW;
    return CAM_DEFAULT;
}

// ---- The scripted cut ----------------------------------------------------------------

int32_t GameCam_CutStep(GameCamCut* cut, GameCamera* camera, const GameCamPad* pads,
                        int32_t padCount, float frameTime, float* blendOut) {
    // Cleared before the early returns, so a caller that reads it after -1 sees a blend-out time
    // only on the frame a cut ends with one.
    if (blendOut)
        *blendOut = 0.0f;
    if (!cut || !cut->active || !camera)
        return -1;
    // A cut past its end stays alive only while it waits for the players.
    if (!(cut->elapsed <= cut->end || cut->waitForPlayers))
        return -1;
    // The time before this step is needed further down to spot the one frame on which the cut
    // crosses its start.
    const float before = cut->elapsed;
    if (!cut->endNow && cut->elapsed < cut->end)
        cut->elapsed += frameTime;
    if (cut->elapsed >= cut->end || cut->endNow) {
        // Pinned to the end so that a long wait adds no time. With an end of 5, a step from 4.99
        // to 5.02 is set back to 5, and GameCam_UpdateMain recognises the wait by elapsed >= end.
        cut->elapsed = cut->end;
        if (cut->waitForPlayers) {
            // A null pad list releases nothing, so a waiting cut then goes on holding. The
            // transition cameras call it that way.
            for (int32_t i = 0; pads && i < padCount; ++i) {
                const GameCamPad& p = pads[i];
                if (!p.present)
                    continue;
                // One player is enough to release the wait. A character without a controller
                // counts as a skip, since nobody could press a button for it.
                bool skip = !p.controller || p.trigger > 0.0f;
                for (uint32_t mask : GameCam_SkipMasks)
                    skip = skip || (mask != 0 && (p.pressed & mask) != 0);
                if (skip)
                    cut->waitForPlayers = 0;
            }
            // Still waiting: the shot is held at its end, and the code that ends the cut below is
            // not reached.
            if (cut->waitForPlayers)
                return CAM_CUT;
        }
        // The cut ends: at once without a blend-out, else blending out.
        cut->active = 0;
        // A hard end resets the camera and overwrites previousMode, which GameCam_UpdateMain tests
        // before starting a mode blend. Otherwise the time goes out through blendOut and the
        // caller starts the blend.
        if (!(cut->blendOut > 0.0f)) {
            GameCam_Reset(camera);
            camera->previousMode = camera->mode;  // no blend into the next shot
            cut->firstFrame = 0.0f;
        } else if (blendOut) {
            *blendOut = cut->blendOut;
        }
        return -1;
    }
    // The clock already runs before the start, but the cut is not shown yet and the normal camera
    // keeps the view.
    if (cut->elapsed < cut->start)
        return -1;
    // A hard start: with a start of 2, this is the frame that steps from 1.98 to 2.01. Dropping
    // the running blend and setting previousMode to CAM_NONE makes the view jump to the cut
    // instead of gliding there.
    if (cut->start > 0.0f && before < cut->start && !(cut->blendIn > 0.0f)) {
        camera->blendDuration = camera->blendElapsed = 0.0f;
        camera->previousMode = CAM_NONE;
        cut->firstFrame = 1.0f;
    }
    return CAM_CUT;
}

// ---- The pipeline ------------------------------------------------------------------------

void GameCam_StepBlend(GameCamera* c, int8_t keptCorridor, uint8_t keptGroup, const QoVec* eye,
                       const QoVec* target, float blendTime, int32_t previousMode, float frameTime,
                       float* f, float* f2) {
    // Corridor blends start only while the mode is unchanged; on a mode change the caller has
    // already started the blend it wants, and a second one here would replace it.
    if (c->mode == previousMode) {
        if (c->corridor != -1 && keptCorridor != -1) {
            // From one corridor to another, the time comes from the shot, and a time of 0 means no
            // blend.
            if ((c->corridorGroup != keptGroup || c->corridor != keptCorridor) && blendTime != 0.0f)
                GameCam_StartBlend(c, blendTime, 0.0f, 0);
        } else if (c->corridor != keptCorridor) {
            // Reached when at least one side is -1, so this is the camera entering or leaving the
            // corridors. Two values of -1 are equal and start nothing.
            GameCam_StartBlend(c, kGameCamBlendCorridor, 0.0f, 0);
        }
    }
    if (c->capture) {
        // A one-shot request: the blend's fixed end is this frame's shot. Later movement of the
        // shot is picked up by GameCam_SmoothEye, which mixes in the live eye.
        c->capture = 0;
        c->blendEndEye = *eye;
        c->blendEndTarget = *target;
    }
    if (c->blendDuration > c->blendElapsed) {
        // A delay is used up first. Until then the blend counts as running with its fraction
        // unchanged, so a fresh blend holds its starting shot.
        if (c->blendDelay > 0.0f) {
            c->blendDelay -= frameTime;
        } else {
            c->blendElapsed += frameTime;
            if (c->blendElapsed > c->blendDuration)
                c->blendElapsed = c->blendDuration;
        }
    }
    // On the frame the blend completes, running turns false and the fraction is 0, not 1. Code
    // that uses f must test for a running blend first, as GameCam_SmoothEye and
    // GameCam_UpdateAngles do.
    const bool running = c->blendElapsed < c->blendDuration;
    const float fraction = running ? c->blendElapsed / c->blendDuration : 0.0f;
    if (f)
        *f = fraction;
    // Runs at double speed and stays at 1 from the halfway point: 0.3 gives 0.6, 0.7 gives 1.
    if (f2)
        *f2 = fraction * 2.0f < 1.0f ? fraction * 2.0f : 1.0f;
    if (running) {
        c->blendedEye = GameCamera_lerp(c->blendStartEye, c->blendEndEye, fraction);
        c->blendedTarget = GameCamera_lerp(c->blendStartTarget, c->blendEndTarget, fraction);
    }
}

// Blends toward the live eye, then moves c->eye part of the way there. Call it after
// GameCam_StepBlend, which fills blendedEye, and before GameCam_UpdateAngles, which aims from the
// smoothed eye.
void GameCam_SmoothEye(GameCamera* c, const QoVec* eyeIn, const QoVec* target, float f,
                       int32_t previousMode, float frameTime) {
    const bool running = c->blendElapsed < c->blendDuration;
    QoVec eye = *eyeIn;
    // A mode change without a blend is a cut: the eye must jump, or the camera would be seen
    // flying between the two shots.
    const bool snap = c->mode != previousMode && !running;
    // Mixes twice, so the blend lands on the moving shot and not on the captured end. At f = 0.5
    // the eye is a quarter start, a quarter captured end and half live eye.
    if (running)
        eye = GameCamera_lerp(c->blendedEye, eye, f);
    if (snap) {
        c->eye = eye;
    } else {
        float k = c->eyeLag * frameTime;
        // The step is capped at 1 before the ease, so a long frame cannot overshoot. A lag of 5 at
        // 1/60 s moves 0.083 of the way, and half that with an ease of 0.5.
        k = GameCam_Ease * (k < 1.0f ? k : 1.0f);
        c->eye = GameCamera_lerp(c->eye, eye, k);
    }
    // rawEye keeps the eye before the lag. The target gets no lag of its own, because the angles
    // are smoothed in the next step.
    c->rawEye = eye;
    c->target = *target;
}

// Derives the wanted angles from the smoothed eye and the target, then turns the camera's own
// angles toward them. For the three fixed angles -1 means not fixed, so -1 cannot be asked for as
// an angle.
void GameCam_UpdateAngles(GameCamera* c, float f, int32_t previousMode, int32_t fixedPitch,
                          int32_t fixedYaw, int32_t fixedRoll, float rollLag, float frameTime,
                          const int32_t* rollSource) {
    int32_t pitch = fixedPitch != -1 ? fixedPitch : GameCamera_pitchTo(c->eye, c->target);
    int32_t yaw = fixedYaw != -1 ? fixedYaw : GameCamera_yawTo(c->eye, c->target);
    int32_t roll = fixedRoll != -1 ? fixedRoll : rollSource ? *rollSource : 0;
    const bool running = c->blendElapsed < c->blendDuration;
    // Blend kind 2 also turns the angles from those kept at the blend's start; with other kinds
    // they simply follow from the blended eye and the target.
    if (running && c->blendKind == 2) {
        pitch = GameCamera_blendAngle(c->blendStartPitch, pitch, f);
        yaw = GameCamera_blendAngle(c->blendStartYaw, yaw, f);
        roll = GameCamera_blendAngle(c->blendStartRoll, roll, f);
    }
    // The wanted angles are stored before the lag, so they can be told apart from the angles the
    // camera has reached.
    c->wantedPitch = pitch;
    c->wantedYaw = yaw;
    c->wantedRoll = roll;
    // The counterpart of the snap in GameCam_SmoothEye: both must jump on the same frame, or a
    // hard cut would start at the right place and then swing round.
    if (c->mode != previousMode && !running) {
        c->pitch = pitch;
        c->yaw = yaw;
        c->roll = roll;
        return;
    }
    // Pitch is slowed less than yaw and roll by taking the root of the ease: at an ease of 0.25 it
    // runs at half rate, they at a quarter.
    float pitchRate = c->angleLag * std::sqrt(GameCam_Ease);
    // The difference is wrapped to 16 bits, so its sign tells which way is shorter. It is negative
    // when the pitch must grow, which means turning downward: 100 toward 300 gives -200. The ease
    // then recovers by an extra 1 per second.
    if (static_cast<int16_t>(static_cast<uint16_t>(c->pitch - pitch)) < 0) {
        GameCam_Ease += frameTime;
        if (GameCam_Ease > 1.0f) {
            GameCam_Ease = 1.0f;
            pitchRate = c->angleLag;
        }
    }
    c->pitch = AngleLerp16(c->pitch, pitch, pitchRate);
    // A fixed yaw is taken at once, with no lag, while a fixed pitch is still smoothed on the line
    // above.
    c->yaw = fixedYaw != -1 ? fixedYaw : AngleLerp16(c->yaw, yaw, c->angleLag * GameCam_Ease);
    // A positive rollLag replaces the angle lag, which lets banking settle at its own pace. A
    // fixed roll is taken directly.
    if (fixedRoll == -1)
        c->roll =
            AngleLerp16(c->roll, roll, (rollLag > 0.0f ? rollLag : c->angleLag) * GameCam_Ease);
    else
        c->roll = fixedRoll;
}

// The hooks run first, so what they change in the angles and the eye shows in this frame's
// matrices; the render matrix they are handed is still the previous one. Callers pass hookAllowed
// as false for cameras that the level's controller object and the boss must not turn.
void GameCam_BuildMatrices(GameCamera* c, bool hookAllowed) {
    // No player character turns the camera with its orientation yet.
    if (hookAllowed && Level_ControllerObject)
        Level_ControllerObject->Camera(&c->pitch, &c->yaw, &c->roll, &c->eye, &c->renderMatrix);
    // The fight's boss may turn the camera.
    if (hookAllowed && g_BigBossManager && g_BigBossManager->boss)
        g_BigBossManager->boss->AdjustCamera(&c->pitch, &c->yaw, &c->roll, &c->eye,
                                             &c->renderMatrix, c);
    // The shake is added to a copy of the angles, never stored in pitch and yaw, so the smoothing
    // does not chase it on the next frame.
    GameCamera_rotation(&c->viewMatrix, c->pitch + static_cast<int32_t>(c->shakePitch),
                        c->yaw + static_cast<int32_t>(c->shakeYaw), c->roll);
    // Row 3 holds the position.
    c->viewMatrix.m[3][0] = c->eye.x;
    c->viewMatrix.m[3][1] = c->eye.y;
    c->viewMatrix.m[3][2] = c->eye.z;
    c->viewMatrix.m[3][3] = 1.0f;
    // The wobble later turns renderMatrix alone, which leaves viewMatrix with the shake but
    // without the wobble.
    c->renderMatrix = c->viewMatrix;
    // The same view without any shake; GameCamera_fillAuxCameras uses it while the split blend is
    // active.
    GameCamera_rotation(&c->steadyMatrix, c->pitch, c->yaw, c->roll);
    c->steadyMatrix.m[3][0] = c->eye.x;
    c->steadyMatrix.m[3][1] = c->eye.y;
    c->steadyMatrix.m[3][2] = c->eye.z;
    c->steadyMatrix.m[3][3] = 1.0f;
}

// The character itself is not looked at: any character gets the main camera, and null gets null.
GameCamera* Char_GetCamera(const GameObject* character) {
    return character ? &GameCam_Main : nullptr;
}

// Places the camera at once, with no lag, blend or hooks and with the roll cleared. The mode and a
// running blend are left as they are, and a null argument changes nothing.
void GameCam_SetLookAt(GameCamera* c, const QoVec* eye, const QoVec* target) {
    if (!c || !eye || !target)
        return;
    c->eye = c->rawEye = *eye;
    c->target = *target;
    c->pitch = GameCamera_pitchTo(*eye, *target);
    c->yaw = GameCamera_yawTo(*eye, *target);
    c->roll = 0;
    GameCam_BuildMatrices(c, false);
}

void GameCam_UpdateWobble(GameCamera* c, float frameTime) {
    // With player views in use the wobble belongs to the main camera: the others copy its time,
    // length, axis and direction on each update, so the views wobble alike. An active split blend
    // cancels it at the source.
    if (GameCam.viewMode != kGameViewModeNone) {
        if (c == &GameCam_Main) {
            if (GameCam_IsSplitBlendActive())
                c->wobbleTime = 0.0f;
        } else {
            c->wobbleTime = GameCam_Main.wobbleTime;
            c->wobbleDuration = GameCam_Main.wobbleDuration;
            c->wobbleAxis = GameCam_Main.wobbleAxis;
            c->wobbleDirection = GameCam_Main.wobbleDirection;
        }
    }
    // The time may end slightly below 0; GameCam_ApplyWobble treats that as no wobble.
    if (c->wobbleTime > 0.0f)
        c->wobbleTime -= frameTime;
}

// Turns the render matrix by a sine that fades as the time runs out. It has to follow
// GameCam_BuildMatrices, which writes the matrix anew; applied earlier, the wobble would be lost.
void GameCam_ApplyWobble(GameCamera* c) {
    const float t = c->wobbleTime, d = c->wobbleDuration;
    if (!(t > 0.0f) || !(d > 0.0f))
        return;
    // A whole number of swings, so that the angle is 0 at both ends and the view does not jump. A
    // length of 1 s gives 1 + trunc(3.003) = 4 swings.
    const float n = 1.0f + std::trunc(d / 0.333f);
    // The swing is scaled by the seconds left, so longer wobbles also start wider. With 1 s in all
    // and 0.9375 s left, the sine is at its peak and the angle is about 512 units, or 2.8 degrees.
    float angle = std::sin(kGameCamera_twoPi * n * (d - t) / d) * 546.0f * t;
    if (c->wobbleDirection)
        angle = -angle;
    QoMtx r, out;
    if (c->wobbleAxis == 0)
        QoMtxSetRotX(&r, static_cast<int>(angle));
    else if (c->wobbleAxis == 1)
        QoMtxSetRotY(&r, static_cast<int>(angle));
    else
        QoMtxSetRotZ(&r, static_cast<int>(angle));
    // Only the 3x3 part is turned and copied back, so the camera wobbles on the spot and its
    // position row is kept.
    QoMtxMul3x3(&out, &r, &c->renderMatrix);
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            c->renderMatrix.m[i][j] = out.m[i][j];
}

void GameCam_MenuSway(QoVec* eye, float t) {
    if (!eye)
        return;
    eye->x += 0.05f * std::sin(kGameCamera_twoPi * std::fmod(t, 9.321f) / 9.321f);
    eye->y += 0.025f * std::sin(kGameCamera_twoPi * std::fmod(t, 5.792f) / 5.792f);
    eye->z += 0.025f * std::sin(kGameCamera_twoPi * std::fmod(t, 7.183f) / 7.183f);
}

void GameCam_RaiseEye(QoVec* eye) {
    if (!eye)
        return;
    // The ray covers 10 units above the eye to 20 below it, so ground that has risen over the eye
    // is found as well as ground beneath it.
    const QoVec start = {eye->x, eye->y + 10.0f, eye->z};
    QoVec down = {0.0f, -30.0f, 0.0f};
    if (WorldRayCast(&start, &down, 0.0f, nullptr, 0, 31) == kWorldRayMiss)
        return;
    // The cast shortens the ray to the hit. With the eye at 1 the ray starts at 11; a hit after -8
    // puts the surface at 3 and the eye is lifted to 3. A surface below the eye changes nothing.
    const float surface = start.y + down.y;
    if (eye->y < surface)
        eye->y = surface;
}

// ---- The follow rule -------------------------------------------------------------------

constinit int32_t GameCam_SingleViewOverride = -1;

// Slides the whole shot backward when the leading characters face the camera, so there is more
// room in view in front of them. Eye and target move by the same amount on the ground plane, which
// keeps the viewing angle.
void GameCam_PullBack(GameCamera* c, const GameCamFollowPoint* points, int32_t count, float scale,
                      bool noShift, float frameTime, QoVec* eye, QoVec* target) {
    if (!c || !eye || !target || !(scale > 0.0f))
        return;
    // The reference yaw: the first character's when it leads, else the
    // second's; halfway between two leads.
    bool lead = false;
    int32_t reference = 0;
    if (points && count > 0) {
        // Half of the signed short turn is added to the first yaw, so the middle is right across
        // the wrap: 60000 and 4000 differ by 9536, giving 64768. A plain average would point the
        // opposite way.
        if (count == 2 && points[0].lead && points[1].lead) {
            lead = true;
            reference =
                points[0].facingYaw + AngleDiff16(points[0].facingYaw, points[1].facingYaw) / 2;
        } else if (points[0].lead) {
            lead = true;
            reference = points[0].facingYaw;
        } else if (count > 1 && points[1].lead) {
            lead = true;
            reference = points[1].facingYaw;
        }
    }
    float wanted = 0.0f;
    if (lead && !noShift) {
        // Nothing is wanted until the characters face more than a quarter turn away from the
        // view's heading; from there it rises to 1 when they face straight at the camera. A
        // difference of 24576 gives 0.5.
        const int32_t heading = GameCamera_yawTo(*eye, *target);
        const int32_t d = std::abs(AngleDiff16(heading, reference));
        if (d > 16384)
            wanted = static_cast<float>(d - 16384) / 16384.0f;
    }
    // Eased in two stages, and also when no character leads: wanted is then 0 and the shot drifts
    // back instead of jumping.
    c->pullBack = SeekValue(c->pullBack, wanted, frameTime);
    c->pullBackEased = LerpFrameScaled(c->pullBackEased, c->pullBack, 3.0f);
    const float dx = eye->x - target->x, dz = eye->z - target->z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // With the eye straight above the target there is no direction to move in, and the division
    // below would fail.
    if (!(length > 0.0f))
        return;
    // Dividing by the length makes the move exactly pullBackEased x scale units long. Eased 0.5
    // with scale 2 at a distance of 4 gives 0.25, and 4 x 0.25 is 1 unit back.
    const float move = c->pullBackEased * scale / length;
    eye->x += dx * move;
    eye->z += dz * move;
    target->x += dx * move;
    target->z += dz * move;
}

// Leans the camera by how fast the characters move along the view and how hard they turn. Movement
// across the view adds nothing, and moving toward the camera leans the other way.
int32_t GameCam_BankRoll(const GameCamera* c, const GameCamFollowPoint* points, int32_t count,
                         float rate) {
    if (!c || !points || count <= 0 || rate == 0.0f)
        return 0;
    const float yaw = static_cast<float>(c->yaw) / kGameCamera_toAngle;
    const float fx = std::sin(yaw), fz = std::cos(yaw);
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        // At yaw 0 the forward direction is +z. A motion of 2 along z, a turn angle of 100 and a
        // rate of 0.5 give 2 x -100 x 0.5 = -100 units.
        const float along = points[i].motion.x * fx + points[i].motion.z * fz;
        sum += along * static_cast<float>(-points[i].turnAngle);
    }
    sum *= rate;
    // The average over the players, so two characters turning together do not double the lean.
    if (count >= 2)
        sum /= static_cast<float>(count);
    return static_cast<int32_t>(sum);
}

// Keeps two thirds of the distance from the target: an eye 9 units away ends up just under 6 away,
// on the same line.
void GameCam_PullIn(QoVec* eye, const QoVec* target) {
    if (!eye || !target)
        return;
    *eye = GameCamera_lerp(*target, *eye, 0.666f);
}

// During a scripted move the eye goes a fifth of the way to the target, so 10 units become 8.
// Otherwise it is left alone.
void GameCam_PullEyeForScriptedMove(void* character, QoVec* eye, const QoVec* target) {
    if (!eye || !target || !GameCam_InScriptedMove(character))
        return;
    *eye = GameCamera_lerp(*eye, *target, 0.2f);
}

// The least shake the player's state calls for. A scripted move outranks the party power-up, and
// -1 means no minimum, which GameCam_UpdateMain uses to go on to the second player.
float GameCam_MinShakeForPlayer(void* character) {
    if (!character)
        return -1.0f;
    if (GameCam_InScriptedMove(character))
        return 1.0f;
    if (GameCam_PartyPowerUp(character))
        return 0.5f;
    return -1.0f;
}

void GameCam_ApplyBuilderLimits(const WorldInfo* world, QoVec* eye, float* eyeLag) {
    if (!eye)
        return;
    if (world && world->level && (world->level->flags2 & kLevelFlag2BuiltByBuilder)) {
        // The setting packs three yaws and four pitches into 0 to 11: the remainder by 3 picks the
        // yaw (0, 45 or -45 degrees), the quotient the pitch (0, 20, 40 or -20). Setting 7 has
        // remainder 1 and quotient 2, so yaw 0x2000 and pitch 7281. Other values give 0 for both.
        const int32_t a = Builder_CameraLimits.angleSetting;
        const int32_t yaw = (a == 1 || a == 4 || a == 7 || a == 10)   ? 0x2000
                            : (a == 2 || a == 5 || a == 8 || a == 11) ? 0xE000
                                                                      : 0;
        const int32_t pitch = (a >= 3 && a <= 5)    ? 3640
                              : (a >= 6 && a <= 8)  ? 7281
                              : (a >= 9 && a <= 11) ? 0xF1C8
                                                    : 0;
        QoMtx r;
        // Pitch first, then yaw, so the offset of 2 up and 3.75 back is tilted before it is swung
        // round.
        QoMtxSetRotX(&r, pitch);
        QoMtxRotateY(&r, yaw);
        const QoVec base = {0.0f, 2.0f, -3.75f};
        QoVec direction;
        QoVecMtxTransform(&direction, &base, &r);
        RTL_SetBuilderViewDirection(&direction);
        // The eye stays one unit inside the limits: 0 to 10 allows 1 to 9. If the limits are less
        // than 2 units apart, the range would be inverted and x is left unclamped.
        const float lo = Builder_CameraLimits.minX + 1.0f, hi = Builder_CameraLimits.maxX - 1.0f;
        if (lo <= hi)
            eye->x = eye->x < lo ? lo : eye->x > hi ? hi : eye->x;
    }
    // Runs in levels of any kind: a player pushing a builder wall overrides the eye lag taken from
    // the shot.
    for (int32_t player = 0; player < 2; ++player) {
        const GameObject* ch = PlayerCharacters[player];
        if (ch && ch->ctx.contextId == kCharStateBuilderPushWall && eyeLag)
            *eyeLag = 5.0f;
    }
    // Comes last, because the ground height has to be read at the clamped x and not at the one
    // before it.
    GameCam_RaiseEye(eye);
}

// The first half of the follow rule. With no points the eye, target and lags stay as the caller
// set them, which leaves the level's default shot, and minShake reports -1.
void GameCam_FollowShot(GameCamera* c, const GameCamFollowPoint* points, int32_t count,
                        bool modeChanged, float frameTime, QoVec* eye, QoVec* target,
                        float* blendTime, float* minShake) {
    const WorldInfo* world = WorldInfo_Current;
    if (minShake)
        *minShake = -1.0f;
    if (count <= 0)
        return;
    // The query starts from the smoothed eye of the last frame, so the camera's present place has
    // a say in the shot that comes back.
    GameCamCorridorShot shot{};
    GameCam_SockCameraShot(&c->eye, modeChanged, points, count, c, &shot);
    *eye = shot.eye;
    *target = shot.target;
    if (blendTime)
        *blendTime = shot.blendTime * 1.5f;
    // The shot's lags replace the level's. GameCam_ApplyBuilderLimits may change the eye lag
    // again, so it must come after this.
    c->eyeLag = shot.eyeLag;
    c->angleLag = shot.angleLag;
    if (minShake)
        *minShake = shot.minShake;
    GameCam_ApplyBuilderLimits(world, eye, &c->eyeLag);
    if (world)
        GameCam_PullBack(c, points, count, world->cameraPullBackScale, shot.noShift != 0, frameTime,
                         eye, target);
}

// The second half of the follow rule, for changes that have to apply to the finished eye.
void GameCam_FollowFinish(GameCamera* c, const GameCamFollowPoint* points, int32_t count,
                          bool modeChanged, void* character, QoVec* eye, const QoVec* target,
                          float* rollLag, int32_t* wantedRoll) {
    const WorldInfo* world = WorldInfo_Current;
    GameCam_PullEyeForScriptedMove(character, eye, target);
    // No banking on the frame the mode changes, because the roll is worked out from the camera's
    // yaw and that still belongs to the old shot. Setting rollLag to 1 also tells the caller that
    // a roll is wanted.
    if (world && world->cameraBankRate != 0.0f && !modeChanged && count > 0 && wantedRoll) {
        *wantedRoll = GameCam_BankRoll(c, points, count, world->cameraBankRate);
        if (rollLag)
            *rollLag = 1.0f;
    }
    // The override is used up here, so a request lasts for one follow. GameCam_GatherFollowPoints
    // has to read it before this point.
    if (GameCam_SingleViewOverride != -1)
        GameCam_PullIn(eye, target);
    GameCam_SingleViewOverride = -1;
}

// Both halves in a row. GameCam_UpdateSplitView calls them separately, as it moves the eye back in
// between.
void GameCam_Follow(GameCamera* c, const GameCamFollowPoint* points, int32_t count,
                    bool modeChanged, void* character, float frameTime, QoVec* eye, QoVec* target,
                    float* blendTime, float* minShake, float* rollLag, int32_t* wantedRoll) {
    GameCam_FollowShot(c, points, count, modeChanged, frameTime, eye, target, blendTime, minShake);
    GameCam_FollowFinish(c, points, count, modeChanged, character, eye, target, rollLag,
                         wantedRoll);
}

// Non-zero lets characters that no player controls count as follow points too.
constinit uint8_t GameCam_IncludeInactive = 0;

// Fills out with up to max points in slot order and returns how many. With only set, the other
// characters are passed over. Too few points is a normal result, which GameCam_FollowShot handles.
int32_t GameCam_GatherFollowPoints(GameCamera* c, void* only, GameCamFollowPoint* out,
                                   int32_t max) {
    const WorldInfo* world = WorldInfo_Current;
    int32_t count = 0;
    for (int32_t slot = 0; slot < kPlayerSlots && out && count < max; ++slot) {
        GameObject* ch = PlayerCharacters[slot];
        if (!ch || (only && ch != only))
            continue;
        // The first slot also counts while a blend request is pending, even if no player controls
        // it yet.
        const bool counts = (ch->charFlags & kCharFlagPlayerControlled) ||
                            GameCam_IncludeInactive || (GameCam_BlendRequest > 0 && slot == 0);
        if (!counts)
            continue;
        if (world && world->hideSwitch && (ch->charFlags & kCharFlagHidden))
            continue;
        if (GameCam_SingleViewOverride != -1 && GameCam_SingleViewOverride != slot)
            continue;
        // On frame 0 the visible flag is not asked for, so the first shot of a level can already
        // aim at the characters.
        if (world && world->frameCounter > 0 && !(ch->charFlags & kCharFlagVisible))
            continue;
        GameCamFollowPoint& p = out[count++];
        // The caller's array is not cleared, so fields not written below would otherwise hold
        // leftovers.
        p = GameCamFollowPoint{};
        GameCam_CharFocusPoint(ch, &p.focus, c ? &c->eye : nullptr);
        // The corridor query gets the position: the held one of a doomed
        // character outside a vehicle, or pulled toward a techno gizmo's
        // point by the gizmo's weight.
        p.point = ch->pos;
        CharStateRecord techno;
        if (ch->ctx.contextId == kCharStateDoomed && !ch->vehicle) {
            p.point = ch->heldPosition;
        } else if (ch->ctx.contextId == kCharStateTechno && CharState_Record(ch, &techno) &&
                   techno.weight > 0.0f) {
            QoVecLerpTo(&p.point, &p.point, &techno.point, &techno.weight);
        }
        // A character without a type never leads the camera.
        p.lead = ch->type && (ch->type->kindFlags & kCharTypeCameraLead) ? 1 : 0;
        p.facingYaw = ch->heading;
    }
    return count;
}

// ---- The main update ------------------------------------------------------------------

constinit int32_t GameCam_BlendState = 0;
// Counts updates down; the blend starts on the update that finds it at 1. A request of 3 waits for
// two updates and blends on the third.
constinit int32_t GameCam_BlendRequest = 0;
// Holds the main camera still for one update and then clears itself.
constinit uint8_t GameCam_Skip = 0;
// The one scripted cut, shared by the main and the transition cameras. Its camera field says who
// plays it, and GameCam_UpdateMain also takes a cut that names none.
constinit GameCamCut GameCam_CutRequest = {};

namespace {
constinit float GameCamera_clock = 0.0f;  // the game clock the menu sway reads
// The control yaw held through a scripted cut (GameCam_ControlYaw).
constinit uint8_t GameCamera_controlHeld = 0;
// The yaw GameCam_ControlYaw returns while the hold flag is set.
constinit int32_t GameCamera_heldYaw = 0;
// The main camera as it follows the players, kept from the last update
// without a cut and run on through the cut: the sticks' yaw meanwhile.
constinit GameCamera GameCamera_shadow = {};
// Decided once, when the hold begins: whether the kept camera was in follow mode. If not, the held
// yaw stays fixed through the cut.
constinit uint8_t GameCamera_shadowFollows = 0;
constinit float GameCamera_settleTime = 0.0f;  // seconds since the cut's blend-out ended
// The sticks' yaw comes back to the main camera within this angle of the
// kept one, or this many seconds after the cut's blend-out at the latest.
constexpr int32_t kGameCameraSettleYaw = 0x200;
constexpr float kGameCameraSettleMax = 3.0f;

// One update of the follow rule on the kept camera, through the same blend,
// smoothing and angle steps as the main camera's follow, with the shared
// ease left as the main camera has it.
void GameCamera_followShadow(const WorldInfo* world, float dt) {
    GameCamera* s = &GameCamera_shadow;
    // The mode is left unchanged, so the shared steps see no mode change: corridor blends still
    // work and the eye and angles never snap.
    const int32_t previous = s->mode;
    s->previousMode = static_cast<int8_t>(previous);
    // Read before the follow step, which can move the camera to another corridor;
    // GameCam_StepBlend compares the two.
    const int8_t keptCorridor = s->corridor;
    const uint8_t keptGroup = s->corridorGroup;
    GameCamFollowPoint points[kGameCamFollowPoints];
    const int32_t count = GameCam_GatherFollowPoints(s, nullptr, points, kGameCamFollowPoints);
    QoVec eye = world ? world->cameraEye : QoVec{0.0f, 2.0f, -5.0f};
    QoVec target = world ? world->cameraTarget : QoVec{};
    s->eyeLag = world ? world->cameraEyeLag : 5.0f;
    s->angleLag = world ? world->cameraAngleLag : 5.0f;
    float blendTime = kGameCamBlendDefault, shake = -1.0f, rollLag = -1.0f;
    int32_t roll = 0;
    // GameCam_UpdateAngles can raise the shared ease. Without saving and restoring it, the ease
    // would recover twice in one frame.
    const float ease = GameCam_Ease;
    GameCam_Follow(s, points, count, false, nullptr, dt, &eye, &target, &blendTime, &shake,
                   &rollLag, &roll);
    InteractiveDisplay_AdjustCamera(&eye, &target);
    float f = 0.0f, f2 = 0.0f;
    GameCam_StepBlend(s, keptCorridor, keptGroup, &eye, &target, blendTime, previous, dt, &f, &f2);
    GameCam_SmoothEye(s, &eye, &target, f, previous, dt);
    GameCam_UpdateAngles(s, f, previous, -1, -1, -1, rollLag > 0.0f ? rollLag : 0.0f, dt,
                         rollLag > 0.0f ? &roll : nullptr);
    GameCam_Ease = ease;
}

// The cut's shot: its eye and target, its fixed lags and roll; the hint on
// screen goes and the followed points become the level's cut-look points.
void GameCamera_cutShot(GameCamera* c, QoVec* eye, QoVec* target, int32_t* fixedRoll) {
    Hint_Dismiss();
    if (WorldInfo* world = WorldInfo_Current)
        for (int32_t i = 0; i < 2; ++i)
            if (GameCam_CutRequest.followed[i])
                world->cutLookPoints[i] = *GameCam_CutRequest.followed[i];
    GameCamCut& cut = GameCam_CutRequest;
    // The followed points are read again on each frame, so the shot moves with them. They are
    // written into the request itself and remain there if a pointer is later cleared.
    if (cut.followTarget && cut.followed[0])
        cut.target = *cut.followed[0];
    if (cut.followCamera && cut.followed[1])
        cut.eye = *cut.followed[1];
    *eye = cut.eye;
    *target = cut.target;
    if (GameCam_CutRequest.fixedLag)
        c->eyeLag = c->angleLag = 10.0f;
    // A roll of 0 counts as none: fixedRoll then stays -1 and the camera eases back to level
    // instead of being set there.
    if (GameCam_CutRequest.roll)
        *fixedRoll = GameCam_CutRequest.roll;
}

// The players' controls as a waiting cut reads them.
int32_t GameCamera_pads(GameCamPad* pads) {
    // Writes one entry for each player-controlled character, packed from the front, so the array
    // needs room for all player slots. A character without a control keeps controller at 0, which
    // GameCam_CutStep takes as a skip.
    int32_t count = 0;
    for (GameObject* ch : PlayerCharacters) {
        if (!ch || !(ch->charFlags & kCharFlagPlayerControlled))
            continue;
        GameCamPad& p = pads[count++];
        p = GameCamPad{};
        p.present = 1;
        if (const PadInput* pad = static_cast<const PadInput*>(ch->control)) {
            p.controller = 1;
            p.trigger = pad->analog;
            p.pressed = pad->pressed;
        }
    }
    return count;
}

bool GameCamera_anyActivePlayer() {
    for (const GameObject* ch : PlayerCharacters)
        if (ch && (ch->charFlags & kCharFlagPlayerControlled))
            return true;
    return false;
}

// For views that come as a finished matrix. The eye, the angles and the mode are not updated, so
// the next pipeline frame goes on from where those were left.
void GameCamera_setMatrices(GameCamera* c, const QoMtx* m) {
    c->renderMatrix = c->viewMatrix = *m;
    QoCameraMain.mtx = *m;
    QoRndrSetCamera(nullptr, &QoCameraMain, 0);
}

// The renderer's auxiliary cameras from the current render camera.
void GameCamera_fillAuxCameras(const GameCamera* c, const WorldInfo* world) {
    GameCam_AuxCameras[0] = *QoCameraCurrent;
    // While the split blend runs, this camera gets the view without shake.
    GameCam_AuxCameras[0].mtx = GameCam_IsSplitBlendActive() ? c->steadyMatrix : c->renderMatrix;
    if (!world || !world->cameraCorridors)
        return;
    GameCam_AuxCameras[1] = *QoCameraCurrent;
    GameCam_AuxCameras[1].mtx = c->renderMatrix;
    // The corridor set's distance is used when it is positive, otherwise 3 units.
    const float near = RTL_CorridorSet.nearDistance > 0.0f ? RTL_CorridorSet.nearDistance : 3.0f;
    const QoVec eye = {c->renderMatrix.m[3][0], c->renderMatrix.m[3][1], c->renderMatrix.m[3][2]};
    const float distance = QoVecDistOnly(&eye, &c->target);
    if (distance > near) {
        // Brings the eye in along the line to the target until it stands at the near distance: 12
        // units away with a distance of 3 gives a fraction of 0.25. An eye that is already closer
        // is not moved.
        const QoVec moved = GameCamera_lerp(c->target, eye, near / distance);
        GameCam_AuxCameras[1].mtx.m[3][0] = moved.x;
        GameCam_AuxCameras[1].mtx.m[3][1] = moved.y;
        GameCam_AuxCameras[1].mtx.m[3][2] = moved.z;
    }
}
}  // namespace

constinit QoCamera GameCam_AuxCameras[2] = {};

// The main camera's frame. The early returns come first, since each hands the view to something
// else or freezes it; the mode, cut and blend code below must not run on those frames.
void GameCam_UpdateMain(int32_t viewSlot) {
    if (viewSlot != 0)
        return;
    AI_SetViewCamera(&QoCameraMain);  // the creatures' visibility tests see through this view
    GameCamera* c = &GameCam_Main;
    const float dt = GameFrameTime;
    GameCamera_clock += dt;
    // Taken before anything turns the camera: it becomes the held yaw if a cut starts on this
    // frame.
    const int32_t yawBefore = c->yaw;
    if (Level_RenderState.visibility[0] < 1.0f) {
        // The level has not started: an identity camera.
        QoMtx identity;
        QoMtxSetIdentity(&identity);
        GameCamera_setMatrices(c, &identity);
        c->shakePitch = c->shakeYaw = 0.0f;
        return;
    }
    if (GameCam_BlendRequest > 0) {
        if (GameCam_BlendRequest == 1)
            GameCam_StartBlend(c, kGameCamBlendRequest, 0.0f, 0);
        --GameCam_BlendRequest;
    }
    QoMtx cutsceneMatrix;
    if (Cutscene_CameraDrivesView(&cutsceneMatrix)) {
        GameCamera_setMatrices(c, &cutsceneMatrix);
        return;
    }
    // An enabled camera script with commands drives the view.
    if (CamScript_IsEnabled() && CamScript_Record && CamScript_Record->commandCount > 0) {
        CamScript_Run(c, dt);
        GameCamera_setMatrices(c, &c->renderMatrix);
        return;
    }
    CamScript_TickSubtitles(dt);
    // Returns before the mode is touched, so the following update sees no mode change.
    if (GameCam_Skip) {
        GameCam_Skip = 0;
        return;
    }
    // The camera stays where it is while the level is being left or a cutscene plays without
    // driving the view. The shake is cleared so that it cannot stay frozen at an angle.
    if (Cutscene_IsPlaying(0) || levelExitRequested || nextLevel) {
        c->shakePitch = c->shakeYaw = 0.0f;
        Occlusion_Refresh();
        return;
    }
    const WorldInfo* world = WorldInfo_Current;
    // Two copies with different uses: GameCam_CutStep may overwrite c->previousMode to forbid a
    // blend, while the local one keeps the true last mode, which the pipeline needs to see the
    // change and snap.
    const int32_t previous = c->mode;
    c->previousMode = static_cast<int8_t>(previous);
    c->mode = CAM_NONE;
    int8_t keptCorridor = c->corridor;
    uint8_t keptGroup = c->corridorGroup;

    // The mode by priority; the cut's phases and the door camera's clock run
    // only when no menu, shop or co-op camera takes the view first.
    float cutBlendOut = 0.0f;
    GameCamModeInputs in{};
    in.coopActive = Game_CoopCameraManager && Game_CoopCameraManager->active;
    in.menuPage = ApiMenu_CurrentPageId();
    in.hubDisplayShot = HubDisplay_Shot ? 1 : 0;
    in.menuCamera = FrontEnd_MenuShot ? 1 : 0;
    in.extrasShop = world && world->extrasShop ? 1 : 0;
    // The first pass asks only about the modes that outrank a cut. The fields not set yet are 0,
    // so anything else comes out as CAM_DEFAULT and the second pass decides.
    in.cutMode = -1;
    int32_t mode = GameCam_SelectMode(&in);
    if (mode != CAM_COOP && mode != CAM_HUBDISPLAY && mode != CAM_MENUSWAY && mode != CAM_SHOP) {
        // A queued camera shot becomes the cut once the last one has ended.
        CamShot_Update();
        // A cut that names another camera is not stepped here; stepping it twice in a frame would
        // run its clock at double speed.
        const bool cutHere = !GameCam_CutRequest.camera || GameCam_CutRequest.camera == c;
        GameCamPad pads[kPlayerSlots];
        const int32_t padCount = GameCamera_pads(pads);
        in.cutMode = static_cast<int8_t>(
            cutHere ? GameCam_CutStep(&GameCam_CutRequest, c, pads, padCount, dt, &cutBlendOut)
                    : -1);
        // Taking the corridor again after a reset keeps GameCam_StepBlend from seeing a corridor
        // change and starting a blend across a hard cut.
        if (c->previousMode == CAM_NONE) {
            keptCorridor = c->corridor;  // the cut reset the camera
            keptGroup = c->corridorGroup;
        }
        DoorCamera* door = Doors_Camera;
        // The time is tested before it is reduced, so the frame that uses up the last of it still
        // shows the door camera. The clock stands still while a cut is on screen.
        if (in.cutMode < 0 && door && door->on && door->door && door->timeLeft > 0.0f) {
            door->timeLeft -= dt;
            in.doorCamera = 1;
        }
        in.arrivalShot = door && door->arrivalShot ? 1 : 0;
        in.frameCounter = world ? world->frameCounter : 0;
        in.titlesLevel = world && world->level && (world->level->flags & kLevelFlagTitles) ? 1 : 0;
        in.holdCamera = FrontEnd_HoldShot ? 1 : 0;
        in.fixedCamera = FrontEnd_FixedShot ? 1 : 0;
        in.gameVariant = GameVariant;
        in.activePlayer = GameCamera_anyActivePlayer() ? 1 : 0;
        in.corridors = world ? world->cameraCorridors : 0;
        mode = GameCam_SelectMode(&in);
    }

    // cutBlendOut is non-zero only on the frame a cut ends with a blend, so this is the time the
    // change of mode below uses.
    float blendTime = cutBlendOut > 0.0f ? cutBlendOut : kGameCamBlendDefault;
    if (mode != previous) {
        if (previous == CAM_DOOR) {
            // The door camera blends out on its own terms and is done.
            if (DoorCamera* door = Doors_Camera) {
                // With the door already gone, the time left becomes the blend's delay, so the shot
                // is held that long first. With a door the blend begins at once.
                GameCam_StartBlend(c, door->blendTime, door->door ? 0.0f : door->timeLeft, 0);
                c->blendMode = CAM_DOOR;
                door->on = 0;
                door->door = nullptr;
                door->timeLeft = 0.0f;
            }
        } else if (previous != CAM_NONE) {
            // Entering a cut uses the cut's own time even when the view comes from a menu or the
            // shop. The menu time outranks the shop time, and other changes keep the default or
            // the cut's blend-out.
            if (mode == CAM_CUT)
                blendTime = GameCam_CutRequest.blendIn;
            else if (mode == CAM_MENUSWAY || previous == CAM_MENUSWAY || mode == CAM_HUBDISPLAY ||
                     previous == CAM_HUBDISPLAY)
                blendTime = kGameCamBlendMenu;
            else if (mode == CAM_SHOP || previous == CAM_SHOP)
                blendTime = kGameCamBlendShop;
            // CAM_NONE here means the cut asked for a jump. A blend time of 0 has the same effect,
            // as the pipeline then snaps.
            if (c->previousMode != CAM_NONE && blendTime != 0.0f) {
                GameCam_StartBlend(c, blendTime, 0.0f, 0);
                // Remembers the mode being left, which is how the code below knows that a cut or
                // door shot is still blending out.
                c->blendMode = static_cast<uint8_t>(previous);
            }
        }
    }
    c->mode = static_cast<int8_t>(mode);
    const bool blending = c->blendElapsed < c->blendDuration;
    // A cut waits for the players once it is held at its end.
    const bool waiting = mode == CAM_CUT && GameCam_CutRequest.waitForPlayers &&
                         GameCam_CutRequest.elapsed >= GameCam_CutRequest.end;
    // 0: no cut or door shot; 1: blending into one; 2: showing it; 3: a cut held at its end for
    // the players; 4: blending out of one.
    GameCam_BlendState = 0;
    if (mode == CAM_CUT || mode == CAM_DOOR)
        GameCam_BlendState = blending ? 1 : waiting ? 3 : 2;
    else if (blending && (c->blendMode == CAM_CUT || c->blendMode == CAM_DOOR))
        GameCam_BlendState = 4;
    // Through a cut and its blend-out the sticks keep the yaw of the camera
    // that follows the players (run on from before the cut), or, when it
    // did not follow them, the yaw from before the cut.
    const bool cutShown = mode == CAM_CUT || (blending && c->blendMode == CAM_CUT);
    // Runs once per hold, because the flag is set just below. Done again later, it would replace
    // the held yaw with one from the cut.
    if (cutShown && !GameCamera_controlHeld) {
        GameCamera_heldYaw = yawBefore;
        GameCamera_shadowFollows = GameCamera_shadow.mode == CAM_FOLLOW ? 1 : 0;
        GameCamera_settleTime = 0.0f;
    }
    // The kept camera also runs on after the cut until the hold ends, so its yaw stays current for
    // the comparison at the end of this function.
    if ((cutShown || GameCamera_controlHeld) && GameCamera_shadowFollows) {
        GameCamera_followShadow(world, dt);
        GameCamera_heldYaw = GameCamera_shadow.yaw;
    }
    if (cutShown)
        GameCamera_controlHeld = 1;

    // The mode's rule.
    QoVec eye = world ? world->cameraEye : QoVec{0.0f, 2.0f, -5.0f};
    QoVec target = world ? world->cameraTarget : QoVec{};
    c->eyeLag = world ? world->cameraEyeLag : 5.0f;
    c->angleLag = world ? world->cameraAngleLag : 5.0f;
    int32_t fixedRoll = -1;
    float rollLag = 0.0f;
    int32_t bankRoll = 0;
    const int32_t* rollSource = nullptr;
    float followShake = -1.0f;
    // A null shot leaves the level's default eye and target in place.
    auto take = [&](const GameCamShot* shot) {
        if (shot) {
            eye = shot->eye;
            target = shot->target;
        }
    };
    switch (mode) {
        case CAM_CUT:
            GameCamera_cutShot(c, &eye, &target, &fixedRoll);
            break;
        case CAM_LEVELFIXED:
            take(FrontEnd_FixedShot);
            break;
        case CAM_DOOR: {
            if (const DoorCamera* door = Doors_Camera) {
                eye = door->eye;
                target = door->target;
                // While the door is set, the view looks at the players from the door's eye instead
                // of at the stored target.
                if (door->door)
                    GameCam_AveragePlayerFocus(&target, &c->eye);
            }
            // The corridor is looked up at the door's eye, -1 if there is none, so the camera
            // record does not keep the one it was following before.
            SockResult found;
            c->corridor = static_cast<int8_t>(
                GameCam_FindSockAtPoint(world ? world->sockSet : nullptr, &eye, -1, -1, &found)
                    ? found.sock
                    : -1);
            break;
        }
        case CAM_MENUSWAY:
            take(FrontEnd_MenuShot);
            GameCam_MenuSway(&eye, GameCamera_clock);
            break;
        case CAM_SHOP:
            if (in.menuPage == kExtrasShopPage)
                ExtrasShop_GetCamera(world ? world->extrasShop : nullptr, &eye, &target);
            break;
        case CAM_HUBDISPLAY:
            take(HubDisplay_Shot);
            if (HubDisplay_Height)
                target.y = *HubDisplay_Height;
            c->eyeLag = c->angleLag = 10.0f;
            break;
        case CAM_COOP:
            // Without a rig for this slot the level's default shot stands.
            if (Game_CoopCameraManager && Game_CoopCameraManager->records[viewSlot].activeRig) {
                const NetCamRig* rig = Game_CoopCameraManager->records[viewSlot].activeRig;
                eye = rig->cameraPos;
                target = rig->lookPoint;
            }
            break;
        case CAM_FOLLOW: {
            GameCamFollowPoint points[kGameCamFollowPoints];
            const int32_t count =
                GameCam_GatherFollowPoints(c, nullptr, points, kGameCamFollowPoints);
            // -1 means no roll was asked for. GameCam_Follow sets a positive value when it banks;
            // otherwise 0 makes GameCam_UpdateAngles use the normal angle lag and a roll of 0.
            rollLag = -1.0f;
            GameCam_Follow(c, points, count, mode != previous, nullptr, dt, &eye, &target,
                           &blendTime, &followShake, &rollLag, &bankRoll);
            if (rollLag > 0.0f)
                rollSource = &bankRoll;
            else
                rollLag = 0.0f;
            break;
        }
        default:  // 0 and 13: the level's default shot
            break;
    }

    // The pipeline.
    InteractiveDisplay_AdjustCamera(&eye, &target);
    // The order is fixed: the blend step gives the fraction and the blended eye, the eye is
    // smoothed from those, and the angles are aimed from the smoothed eye. Swapping two of them
    // would use values from the last frame.
    float f = 0.0f, f2 = 0.0f;
    GameCam_StepBlend(c, keptCorridor, keptGroup, &eye, &target, blendTime, previous, dt, &f, &f2);
    GameCam_SmoothEye(c, &eye, &target, f, previous, dt);
    GameCam_UpdateAngles(c, f, previous, -1, -1, fixedRoll, rollLag, dt, rollSource);
    // Recovers by 0.1 per second, so from 0.5 it takes five seconds to reach the full rate.
    GameCam_Ease = GameCam_Ease + 0.1f * dt > 1.0f ? 1.0f : GameCam_Ease + 0.1f * dt;
    GameCam_JudderStep(c, GameCam_IsSplitBlendActive() ? 0.0f : 1.0f);
    // Cleared before the matrices are built, since that is where the two angles are read.
    if (mode == CAM_COOP)
        c->shakePitch = c->shakeYaw = 0.0f;
    GameCam_BuildMatrices(c, true);
    GameCam_UpdateWobble(c, dt);
    GameCam_ApplyWobble(c);
    // An active power-up asks for 0.5. Otherwise the first player's value counts, and the second's
    // if the first has none. The shot can only raise it: -1 and 0.5 from the players with 0.8 from
    // the shot give 0.8.
    float minShake = 0.5f;
    if (!PowerUp_IsActive(-1)) {
        minShake = GameCam_MinShakeForPlayer(PlayerCharacters[0]);
        if (minShake < 0.0f)
            minShake = GameCam_MinShakeForPlayer(PlayerCharacters[1]);
    }
    if (minShake < followShake)
        minShake = followShake;
    if (mode != CAM_COOP)
        GameCam_ShakeStep(c, minShake);
    if (c->tiltTime > 0.0f)
        GameCam_TiltStep(c);
    // Comes after the wobble, so that the axes match the matrix that is drawn.
    GameCamera_copyAxes(c);
    c->lookPoint = c->target;
    GameCamera_fillAuxCameras(c, world);
    QoCameraMain.mtx = c->renderMatrix;
    QoRndrSetCamera(nullptr, &QoCameraMain, 0);
    Occlusion_Refresh();
    GameCam_PostStep(c);
    GameCam_UpdateSeeThrough();
    GameCam_FinalStep(c);
    // The cut keeps its camera through the blend-out, and the request is released only when
    // nothing of the cut is left on screen.
    if (GameCam_CutRequest.camera == c && GameCam_BlendState == 0 && !GameCam_CutRequest.active)
        GameCam_CutRequest.camera = nullptr;
    if (GameCamera_controlHeld && !cutShown) {
        // After the cut the sticks come back to the main camera once it
        // turns as the kept one does (or after kGameCameraSettleMax).
        GameCamera_settleTime += dt;
        // Wrapped to 16 bits so that yaws on either side of the wrap count as close: 65500 against
        // 100 gives -136, well within 512.
        const int32_t off = int16_t(uint16_t(c->yaw - GameCamera_heldYaw));
        if (!GameCamera_shadowFollows || (off < 0 ? -off : off) <= kGameCameraSettleYaw ||
            GameCamera_settleTime > kGameCameraSettleMax)
            GameCamera_controlHeld = 0;
    }
    // Refreshed from the main camera on each frame without a hold, so the copy that runs on
    // through a cut starts from the last frame before it.
    if (!GameCamera_controlHeld)
        GameCamera_shadow = *c;
    GameCam_WriteRecord(c);
}

// The yaw that stick input should be read against. It differs from the main camera's yaw only
// during a hold, so a cut does not turn a player's direction while the stick is held.
int32_t GameCam_ControlYaw() {
    return GameCamera_controlHeld ? GameCamera_heldYaw : GameCam_Main.yaw;
}

// ---- Split-view and view-transition cameras --------------------------------------------

constinit GameCamera GameCam_SplitCameras[2] = {};
// One per player slot. They hold their state between frames, so the smoothing goes on from the
// last update.
constinit GameCamera GameCam_TransitionCameras[2] = {};

// Follows one character with its own camera. The mode is always follow, so only the first update
// after another mode snaps; later ones go through the corridor blends.
void GameCam_UpdateSplitView(GameCamera* c, void* character, int32_t player) {
    if (!c || !character)
        return;
    const WorldInfo* world = WorldInfo_Current;
    const float dt = GameFrameTime;
    const int32_t previous = c->mode;
    c->previousMode = static_cast<int8_t>(previous);
    c->mode = CAM_FOLLOW;
    const int8_t keptCorridor = c->corridor;
    const uint8_t keptGroup = c->corridorGroup;
    QoVec eye = world ? world->cameraEye : QoVec{0.0f, 2.0f, -5.0f};
    QoVec target = world ? world->cameraTarget : QoVec{};
    c->eyeLag = world ? world->cameraEyeLag : 5.0f;
    c->angleLag = world ? world->cameraAngleLag : 5.0f;
    float blendTime = kGameCamBlendDefault, rollLag = -1.0f, minShake = -1.0f;
    int32_t bankRoll = 0;
    GameCamFollowPoint points[kGameCamFollowPoints];
    int32_t count = GameCam_GatherFollowPoints(c, character, points, kGameCamFollowPoints);
    if (count > 1)
        count = 1;  // the corridor query is told of this character alone
    const bool changed = c->mode != previous;
    GameCam_FollowShot(c, points, count, changed, dt, &eye, &target, &blendTime, &minShake);
    // The corridors' blend weight follows the player's view's weight.
    RTL_CorridorWeight = 1.0f;
    if (const GameView* view = GameCam_GetPlayerViewRecord(GameCam_GetPlayerView(player))) {
        // A weight of 0 gives 1, and a full weight gives the corridor set's own value: with 0.4
        // and a weight of 0.5 the result is 0.7.
        const float a = view->blendWeight;
        if (a > 0.0f)
            RTL_CorridorWeight = (1.0f - a) + RTL_CorridorSet.weights[0] * a;
    }
    // A character flagged for the split screen gets a camera that stands
    // back as the split opens.
    const GameObject* ch = static_cast<const GameObject*>(character);
    if ((ch->modeFlags & kModeFlagSplitScreen) && GameCam_IsSplitBlendActive()) {
        // Starts once the split is a quarter open. The sine turns t into a soft start: a split
        // blend of 0.75 gives t = 0.5 and k = 0.5. At a full split t is 0.75 and k about 0.85.
        float t = (GameCam.splitBlend - 0.25f) / 1.0f;
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        const float k = (std::sin((t - 0.5f) * 3.14159265f) + 1.0f) * 0.5f;
        const float distance = QoVecDistOnly(&eye, &target);
        if (distance > 0.0f) {
            // Moves the eye straight away from the target by k x pushDistance units, whatever the
            // distance is. An eye on the target has no direction and is skipped above.
            const float move = k * RTL_CorridorSet.pushDistance / distance;
            eye.x += (eye.x - target.x) * move;
            eye.y += (eye.y - target.y) * move;
            eye.z += (eye.z - target.z) * move;
        }
    }
    GameCam_FollowFinish(c, points, count, changed, character, &eye, &target, &rollLag, &bankRoll);
    float f = 0.0f, f2 = 0.0f;
    GameCam_StepBlend(c, keptCorridor, keptGroup, &eye, &target, blendTime, previous, dt, &f, &f2);
    GameCam_SmoothEye(c, &eye, &target, f, previous, dt);
    GameCam_UpdateAngles(c, f, previous, -1, -1, -1, rollLag > 0.0f ? rollLag : 0.0f, dt,
                         rollLag > 0.0f ? &bankRoll : nullptr);
    // No shake, judder or wobble on a split-view camera.
    c->shakePitch = c->shakeYaw = 0.0f;
    c->wobbleTime = 0.0f;
    // No hooks here: the level's controller object and the boss turn the main camera alone.
    GameCam_BuildMatrices(c, false);
    GameCamera_copyAxes(c);
    c->lookPoint = c->target;
    GameCam_FinalStep(c);
}

// Carries a player's view between the main camera and its split-view camera by weight. It reads
// both, so they have to be updated earlier in the frame or the view trails by one.
void GameCam_UpdateViewTransition(GameCamera* c, void* character, int32_t player,
                                  const GameCamera* main, const GameCamera* split) {
    if (!c || !character || !main || !split)
        return;
    const WorldInfo* world = WorldInfo_Current;
    const float dt = GameFrameTime;
    const int32_t previous = c->mode;
    c->previousMode = static_cast<int8_t>(previous);
    const int8_t keptCorridor = c->corridor;
    const uint8_t keptGroup = c->corridorGroup;
    // Taken before the step, so it stays true on the frame the cut ends and the blend is not
    // cleared below on that frame.
    const bool cutHere = GameCam_CutRequest.active && GameCam_CutRequest.camera == c;
    float cutBlendOut = 0.0f;
    // No pads are passed, so input cannot release a waiting cut here.
    int32_t mode =
        cutHere ? GameCam_CutStep(&GameCam_CutRequest, c, nullptr, 0, dt, &cutBlendOut) : CAM_NONE;
    if (mode == CAM_NONE)
        mode = world && world->cameraCorridors && GameCamera_anyActivePlayer() ? CAM_FOLLOW
                                                                               : CAM_DEFAULT;
    c->mode = static_cast<int8_t>(mode);
    c->eyeLag = world ? world->cameraEyeLag : 5.0f;
    c->angleLag = world ? world->cameraAngleLag : 5.0f;

    QoVec eye = world ? world->cameraEye : QoVec{0.0f, 2.0f, -5.0f};
    QoVec target = world ? world->cameraTarget : QoVec{};
    int32_t fixedRoll = -1;
    if (mode == CAM_FOLLOW) {
        // The overall split blend is a fallback; a view record's own weight replaces it.
        float w = GameCam.splitBlend;
        QoVec splitEye = split->eye, splitLook = split->lookPoint;
        const int32_t slot = GameCam_GetPlayerView(player);
        if (const GameView* view = GameCam_GetPlayerViewRecord(slot)) {
            w = view->blendWeight;
            // Merging, or changing players: the view's shot kept at the
            // start stands in for the split-view camera.
            const bool merging = GameCam.splitState == 3 && view->mergeTarget;
            // In both cases the split-view camera goes on moving or changes its character, so
            // blending toward it would drag the view along.
            const bool changing =
                GameCam.splitState == 4 && slot == GameCam.startingPlayer && GameCam.mergePhase < 2;
            if (merging || changing) {
                splitEye = view->storedEye;
                splitLook = view->storedLook;
            }
        }
        const QoVec mainEye = {main->viewMatrix.m[3][0], main->viewMatrix.m[3][1],
                               main->viewMatrix.m[3][2]};
        // Weight 0 is the main camera and 1 the split view; 0.25 stands a quarter of the way from
        // the main eye.
        eye = GameCamera_lerp(mainEye, splitEye, w);
        target = GameCamera_lerp(main->lookPoint, splitLook, w);
    } else if (mode == CAM_CUT) {
        GameCamera_cutShot(c, &eye, &target, &fixedRoll);
        // Reaching the end, or a cut that waits, counts as the transition being done, so the split
        // does not hang on a cut nobody can release here.
        if (GameCam_CutRequest.elapsed >= GameCam_CutRequest.end ||
            GameCam_CutRequest.waitForPlayers)
            GameCam_MarkTransitionDone(&GameCam);
    }
    if (!cutHere) {
        // A transition camera blends only through a cut.
        c->capture = 0;
        // Clears corridor blends from earlier frames too; the weight already makes the move
        // smooth, and a blend on top would delay it.
        c->blendDuration = c->blendElapsed = c->blendDelay = 0.0f;
    }
    float f = 0.0f, f2 = 0.0f;
    GameCam_StepBlend(c, keptCorridor, keptGroup, &eye, &target, kGameCamBlendDefault, previous, dt,
                      &f, &f2);
    GameCam_SmoothEye(c, &eye, &target, f, previous, dt);
    GameCam_UpdateAngles(c, f, previous, -1, -1, fixedRoll, 0.0f, dt);
    // The judder fades in while the split opens from 0.05 to 0.2: at 0.125 both t and the factor
    // are 0.5.
    float t = (GameCam.splitBlend - 0.05f) / 0.15f;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    GameCam_JudderStep(c, (std::sin((t - 0.5f) * 3.14159265f) + 1.0f) * 0.5f);
    GameCam_BuildMatrices(c, false);
    GameCam_UpdateWobble(c, dt);
    GameCam_ApplyWobble(c);
    GameCam_ShakeStep(c, GameCam_MinShakeForPlayer(character));
    GameCamera_copyAxes(c);
    c->lookPoint = c->target;
    GameCam_FinalStep(c);
    // The cut's camera lets go of the cut once it has settled on its wanted
    // points: both within 0.003, or 0.35 s after both came within 0.15.
    if (GameCam_CutRequest.camera == c && !GameCam_CutRequest.active &&
        !(c->blendElapsed < c->blendDuration)) {
        const float eyeOff = QoVecDistOnly(&c->eye, &eye);
        const float lookOff = QoVecDistOnly(&c->lookPoint, &target);
        // Once set, the flag stays until the cut is released, so the timer goes on even if the
        // points drift apart again. That bounds the wait when the target keeps moving.
        if (eyeOff < 0.15f && lookOff < 0.15f)
            c->settle = 1;
        if (c->settle)
            c->settleTimer += dt;
        if ((eyeOff < 0.003f && lookOff < 0.003f) || c->settleTimer >= 0.35f) {
            GameCam_CutRequest.camera = nullptr;
            c->settle = 0;
            c->settleTimer = 0.0f;
        }
    }
}

// Only players 0 and 1 have a split camera; other numbers do nothing.
void GameCam_UpdateSplitCamera(int32_t player) {
    if (player < 0 || player > 1)
        return;
    GameCam_UpdateSplitView(&GameCam_SplitCameras[player], PlayerCharacters[player], player);
}

// Call it after GameCam_UpdateMain and GameCam_UpdateSplitCamera for the same player, as it blends
// between their results.
void GameCam_UpdateTransitionCamera(int32_t player) {
    if (player < 0 || player > 1)
        return;
    GameCam_UpdateViewTransition(&GameCam_TransitionCameras[player], PlayerCharacters[player],
                                 player, &GameCam_Main, &GameCam_SplitCameras[player]);
}

// ---- Kept matrices -------------------------------------------------------------------

namespace {
// Two matrices used in turn; the index says which one is current and the other is the previous
// one.
constinit QoMtx GameCamera_kept[2] = {};
constinit int32_t GameCamera_keptCurrent = 0;
constinit uint8_t GameCamera_keptFilled = 0;
}  // namespace

// Call it once per frame: a second call would make the previous matrix equal to the current one.
// The first call fills both, so that no movement shows against an empty matrix.
void GameCam_KeepPrevMatrix() {
    GameCamera_keptCurrent ^= 1;
    GameCamera_kept[GameCamera_keptCurrent] = QoCameraMain.mtx;
    if (!GameCamera_keptFilled) {
        GameCamera_kept[GameCamera_keptCurrent ^ 1] = QoCameraMain.mtx;
        GameCamera_keptFilled = 1;
    }
}

// Points into the pair, so what it refers to becomes the previous matrix after the next keep.
// Before the first keep it is all zero.
const QoMtx* GameCam_CurrentMatrix() { return &GameCamera_kept[GameCamera_keptCurrent]; }
const QoMtx* GameCam_PreviousMatrix() { return &GameCamera_kept[GameCamera_keptCurrent ^ 1]; }

// Also clears the cut request, the hold state and the screen box, which would otherwise carry one
// test's camera into the next.
void GameCameraResetForTests() {
    GameCamera_kept[0] = GameCamera_kept[1] = QoMtx{};
    GameCamera_keptCurrent = 0;
    GameCamera_keptFilled = 0;
    GameCam_Main = GameCamera{};
    GameCam_Ease = 1.0f;
    Game_CameraOverride = 0;
    Game_CameraOverrideMatrix = {};
    for (uint32_t& mask : GameCam_SkipMasks)
        mask = 0;
    GameCam_BlendState = GameCam_BlendRequest = 0;
    GameCam_Skip = 0;
    GameCam_CutRequest = GameCamCut{};
    GameCamera_clock = 0.0f;
    GameCamera_controlHeld = 0;
    GameCamera_heldYaw = 0;
    GameCamera_shadow = GameCamera{};
    GameCamera_shadowFollows = 0;
    GameCamera_settleTime = 0.0f;
    GameCam_SingleViewOverride = -1;
    GameCam_IncludeInactive = 0;
    GameCam_AuxCameras[0] = GameCam_AuxCameras[1] = QoCamera{};
    for (int32_t i = 0; i < 2; ++i)
        GameCam_SplitCameras[i] = GameCam_TransitionCameras[i] = GameCamera{};
    GameCam_ScreenBox = ScreenBox{};
    AI_SetViewCamera(nullptr);
}
