/*
 * Adds the effects and helpers around the game camera: shake, judder, roll, blends, the players'
 * look control with its idle sway, the screen box and the specular override. State lives in the
 * GameCamera passed in, and a null camera means GameCam_Main in the functions that modify one.
 * Shake and roll rotate the view and render matrices in place, so those matrices must be set up
 * afresh before each step or the turns add up. GameCam_UpdateLook works differently: it only
 * leaves angles in lookAngle, which GameCam_GetYaw adds to the yaw.
 */
#include "game/levels/GameCamExtras.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qopostservices.h"
#include "davade/qo3d/qotexmatrix.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/CameraFocus.h"
#include "game/flow/GameCamClip.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/levels/CamPaths.h"
#include "game/levels/SockTable.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstdint>
#include <cstring>

constinit GameCamLookHook GameCam_LookHook = GameCam_LookModeForState;
constinit GameCamLookPadHook GameCam_LookPadHook = nullptr;
// Skips the players altogether, so none is counted and idle sway can then come only from
// GameCam_SwayPage. GameCam_LookOff instead zeroes the result after the players were counted,
// which still lets them sway.
constinit uint8_t GameCam_LookBlocked = 0;
constinit uint8_t GameCam_LookOff = 0;
constinit int32_t GameCam_SwayPage = -1;
// Context ids looked up by name at run time; -1 marks a free slot.
constinit int32_t GameCam_TargetStateExtra[3] = {-1, -1, -1};
constinit ScreenBoxFace GameCam_ScreenFaces[kScreenFaceCount] = {};
// Scales the sideways and upward parts of the corner rays of the screen box.
constinit float GameCam_ScreenAspect[2] = {1.0f, 1.0f};
constinit uint8_t GameCam_AlternateView = 0;
constinit SpecularOverride Lighting_SpecularOverride = {};

namespace {

// Angles here are 16-bit turns, 65536 to the circle, so one degree is about 182 units.
constexpr float kGameCamExtras_degree = 65536.0f / 360.0f;
constexpr float kGameCamExtras_lookX = 10.0f * kGameCamExtras_degree;
constexpr float kGameCamExtras_lookY = 15.0f * kGameCamExtras_degree;
constexpr float kGameCamExtras_swayIdle = 10.0f;
// The state-table flag (second word) of the targeting states that aim on
// their own: their look moves at twice the usual rate.
constexpr uint32_t kGameCamExtras_aimingState = 0x2000;
constexpr float kGameCamExtras_lookRate = 3.0f;
constexpr float kGameCamExtras_aimingLookRate = 6.0f;

GameCamera* GameCamExtras_cam(GameCamera* c) { return c ? c : &GameCam_Main; }

const LevelData* GameCamExtras_level() {
    const WorldInfo* world = WorldInfo_Current;
    return world ? world->level : nullptr;
}

void GameCamExtras_newGoal(GameCamera* c) {
    QoVec goal = {0.0f, static_cast<float>(Rand16()) / 65535.0f * 0.1f, 0.0f};
    QoMtx turn;
    QoMtxSetRotZ(&turn, Rand16());
    const QoVec turned = {goal.x * turn.m[0][0] + goal.y * turn.m[1][0],
                          goal.x * turn.m[0][1] + goal.y * turn.m[1][1], 0.0f};
    c->shakeGoal = {turned.x * (4.0f / 3.0f), turned.y, 0.0f};
}

// Both the camera's matrices that carry effects: the view and render ones.
template <typename F>
void GameCamExtras_eachMatrix(GameCamera* c, F&& f) {
    f(&c->viewMatrix);
    f(&c->renderMatrix);
}

// Clears the effects and look of one camera but not its position. The shake vectors keep their
// values, which is harmless to the picture because a strength of 0 cancels them.
void GameCamExtras_resetOne(GameCamera* c) {
    c->judderAmplitude = c->judderStart = 0.0f;
    c->shakeStrength = c->shakeTarget = c->shakeTime = 0.0f;
    c->shakeSpeed = 1.0f;
    c->blendDuration = c->blendElapsed = c->blendDelay = 0.0f;
    c->capture = 0;
    c->mode = c->previousMode = CAM_NONE;
    c->corridor = -1;
    c->reference = -1;
    c->shakePitch = c->shakeYaw = 0.0f;
    c->tiltTime = 0.0f;
    const LevelData* level = GameCamExtras_level();
    // A level value of 0, like having no level, selects the default of 5.
    c->posSeek = level && level->cameraSeek[0] ? level->cameraSeek[0] : 5.0f;
    c->angSeek = level && level->cameraSeek[1] ? level->cameraSeek[1] : 5.0f;
    c->rollPhase = 0;
    c->rollSpeed = c->rollAmplitude = 0.0f;
    GameCam_ClearLook(c);
}

// Maps 0 to -1 and 255 to 1. No byte gives exactly 0: the centre value 128 yields about 0.004,
// which the look code has to tolerate.
float GameCamExtras_stickAxis(uint8_t b) { return (static_cast<float>(b) - 127.5f) / 127.5f; }

// A float to a whole number of 16-bit turns: nothing for a value that is not
// finite, the nearest end of the int32 range for one beyond it.
int32_t GameCamExtras_turns(float v) {
    // Converting a float outside the integer's range is undefined in C++, so these cases are
    // settled before the cast. The upper test uses 2147483648 because a float cannot hold
    // INT32_MAX exactly.
    if (!std::isfinite(v))
        return 0;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

// ---- Shake -------------------------------------------------------------------------------

void GameCam_Shake(GameCamera* camera, float strength, float time, float speed, int32_t restart) {
    GameCamera* c = GameCamExtras_cam(camera);
    c->shakeTarget = strength;
    c->shakeTime = time;
    c->shakeSpeed = speed;
    // Without a restart the strength moves gradually to the new target and the present motion goes
    // on. With one, it starts at full strength from a fresh goal.
    if (restart) {
        c->shakeStrength = strength;
        GameCamExtras_newGoal(c);
        c->shakeVector = c->shakeGoal;
    }
}

void GameCam_UpdateShake(GameCamera* camera, float restingStrength) {
    GameCamera* c = GameCamExtras_cam(camera);
    const float dt = GameFrameTime;
    if (c->shakeTime > 0.0f)
        c->shakeTime -= dt;
    // Tested after the countdown. Once the time is used up, the strength heads for the resting
    // value, or 0, and the speed returns to 1 instead of the shake stopping dead.
    const bool timeLeft = c->shakeTime > 0.0f;
    const float target = timeLeft                 ? c->shakeTarget
                         : restingStrength > 0.0f ? restingStrength
                                                  : 0.0f;
    c->shakeStrength = SeekValue(c->shakeStrength, target, 2.0f * dt);
    // Close enough to the goal, within 0.025, a new one is chosen so that the motion never
    // settles. Both sides of the comparison are squared.
    if (QoVecDistSqrOnly(&c->shakeVector, &c->shakeGoal) <= 0.025f * 0.025f)
        GameCamExtras_newGoal(c);
    const float speed = timeLeft ? c->shakeSpeed : 1.0f;
    // Two stages of smoothing: the vector chases the goal, and the offset chases the vector at a
    // fifth of that rate, which rounds off the change of direction at each new goal.
    VecLerpFrameScaled(&c->shakeVector, &c->shakeVector, &c->shakeGoal, 10.0f * speed);
    VecLerpFrameScaled(&c->shakeOffset, &c->shakeOffset, &c->shakeVector, 2.0f * speed);
    const float s = c->shakeStrength;
    const QoVec v = {c->shakeOffset.x * s, c->shakeOffset.y * s, c->shakeOffset.z * s};
    // The strength enters twice, here and in v, so half the strength gives a quarter of the angle.
    // At strength 1 an offset of 0.1 gives 910 units, about 5 degrees.
    const int32_t ax = static_cast<int32_t>(v.y / 0.1f * s * 910.0f);
    const int32_t ay = static_cast<int32_t>(v.x / 0.1f * s * 910.0f);
    GameCamExtras_eachMatrix(c, [&](QoMtx* m) {
        QoMtxPreRotateX(m, ax);
        QoMtxPreRotateY(m, ay);
    });
}

void GameCam_ShakeStep(GameCamera* camera, float minShake) {
    GameCam_ShakeMinimum = minShake;
    GameCam_UpdateShake(camera, minShake);
}

// ---- Judder ------------------------------------------------------------------------------

void GameCam_Judder(GameCamera* camera, float amplitude, int32_t kind, const QoVec* source) {
    GameCamera* c = GameCamExtras_cam(camera);
    float a = std::fabs(amplitude);
    // A judder only replaces a weaker one. The sign of the amplitude plays no part in this; it
    // just picks the direction of the first swing.
    if (c->judderAmplitude >= a)
        return;
    if (source) {
        const float d = QoVecDistOnly(&c->eye, source);
        const LevelData* level = GameCamExtras_level();
        const float r = level && level->reflectionRange ? level->reflectionRange : 10.0f;
        // At or beyond the range the judder has no strength, but its kind is stored, so a judder
        // still running takes on the new kind. The same happens below when the reduced amplitude
        // is too weak.
        if (!(r > d)) {
            c->judderKind = static_cast<uint8_t>(kind);
            return;
        }
        // Falls off in a straight line with distance: amplitude 0.4 at distance 5 in a range of 10
        // becomes 0.2.
        a = a * (r - d) / r;
        if (c->judderAmplitude >= a) {
            c->judderKind = static_cast<uint8_t>(kind);
            return;
        }
    }
    c->judderAmplitude = c->judderStart = a;
    c->judderPhase = amplitude < 0.0f ? 1 : 0;
    c->judderKind = static_cast<uint8_t>(kind);
}

void GameCam_JudderStep(GameCamera* camera, float weight) {
    GameCamera* c = GameCamExtras_cam(camera);
    if (!(c->judderAmplitude > 0.0f)) {
        c->judderAmplitude = 0.0f;
        return;
    }
    // The phase flips on every call, so the camera swings to the other side each step, whatever
    // the frame time.
    const float sign = c->judderPhase ? -1.0f : 1.0f;
    const float angle = sign * c->judderAmplitude * weight * kGameCamJudderAngle;
    // Kind 2 nods the camera; the other kinds turn it.
    if (c->judderKind == 2)
        c->shakePitch = angle;
    else
        c->shakeYaw = angle;
    c->judderPhase ^= 1;
    // Subtracts a share of the starting amplitude, not of the present one, so the judder fades
    // evenly and ends after kGameCamJudderTime.
    c->judderAmplitude -= c->judderStart * GameFrameTime / kGameCamJudderTime;
    if (!(c->judderAmplitude > 0.0f))
        c->judderAmplitude = 0.0f;
}

void GameCam_JudderRandom(GameCamera* camera) {
    // The random bit decides only which way the first swing goes; with no source there is no loss
    // over distance.
    GameCam_Judder(camera, (Rand16() & 0x8000) ? -0.2f : 0.2f, 2, nullptr);
}

void GameCam_JudderRandomStrong(GameCamera* camera) {
    GameCam_Judder(camera, (Rand16() & 0x8000) ? -0.25f : 0.25f, 2, nullptr);
}

// ---- Blend and reset ---------------------------------------------------------------------

void GameCam_BlendFromCurrent(GameCamera* camera, float duration, float blendValue,
                              int32_t angles) {
    GameCamera* c = GameCamExtras_cam(camera);
    // A camera without a mode has no view worth blending from. The negated comparison also turns
    // away a duration that is not a number.
    if (!(duration > 0.0f) || c->mode == CAM_NONE)
        return;
    GameCam_StartBlend(c, duration, blendValue, angles);
}

void GameCam_StartBlend(GameCamera* camera, float duration, float blendValue, int32_t angles) {
    GameCamera* c = GameCamExtras_cam(camera);
    // Takes a snapshot of the present view, so this must run before the camera is moved to its new
    // place. The blended eye and target start at the same point, which avoids a jump in the first
    // frame.
    c->blendStartPitch = c->pitch;
    c->blendStartYaw = c->yaw;
    c->blendStartRoll = c->roll;
    c->blendValue = blendValue;
    c->blendDelay = blendValue;  // the camera update holds the blend this long
    c->blendElapsed = 0.0f;
    c->blendDuration = duration;
    c->blendKind = angles ? 2 : 1;
    c->blendMode = static_cast<uint8_t>(c->mode);
    c->blendStartEye = c->blendedEye = c->eye;
    c->blendStartTarget = c->blendedTarget = c->target;
    c->capture = 1;
}

void GameCam_Reset(GameCamera* camera) {
    GameCamera* c = GameCamExtras_cam(camera);
    GameCamExtras_resetOne(c);
    // The focus, cut and scripted-move requests are shared, so they are cleared whichever camera
    // was passed in.
    GameCam_FocusRequest.on = 0;
    GameCam_FocusRequest.owner = nullptr;
    GameCam_CutRequest = GameCamCut{};
    CamScript_Clear();  // the camera-cut buffer: the scripted move's record
    // Resetting the main camera takes the split and transition cameras with it; resetting another
    // one leaves the rest alone.
    if (c == &GameCam_Main) {
        for (GameCamera& s : GameCam_SplitCameras)
            GameCamExtras_resetOne(&s);
        for (GameCamera& s : GameCam_TransitionCameras)
            GameCamExtras_resetOne(&s);
    }
}

// ---- Look, yaw, roll ----------------------------------------------------------------------

void GameCam_ClearLook(GameCamera* camera) {
    GameCamera* c = GameCamExtras_cam(camera);
    c->lookAngle[0] = c->lookAngle[1] = 0.0f;
    c->smoothLook[0] = c->smoothLook[1] = 0.0f;
    c->playerLook[0] = c->playerLook[1] = 0.0f;
    c->swayTimer = 0.0f;
    c->swayTarget[0] = c->swayTarget[1] = 0.0f;
    // Full speed; idle sway lowers this value.
    c->lookBlend = 1.0f;
}

uint16_t GameCam_GetYaw(const GameCamera* camera) {
    const GameCamera* c = camera ? camera : &GameCam_Main;
    // The cast wraps the sum into one turn: a yaw of 65000 with a look of 1000 gives 66000, which
    // becomes 464.
    return static_cast<uint16_t>(c->yaw + static_cast<int32_t>(c->lookAngle[1]));
}

GameCamera* GameCam_Get(int32_t index) { return index == 0 ? &GameCam_Main : nullptr; }

void GameCam_PlaceLookPoint(GameCamera* camera) {
    GameCamera* c = GameCamExtras_cam(camera);
    QoVec forward;
    QoMtxGetZAxis(&c->viewMatrix, &forward);
    // Puts the point as far ahead as the target is, but along the view matrix's own axis, so turns
    // applied to that matrix are included.
    QoVecAddScaled(&c->lookPoint, &c->eye, &forward, QoVecDistOnly(&c->target, &c->eye));
}

void GameCam_TiltStep(GameCamera* camera) {
    GameCamera* c = GameCamExtras_cam(camera);
    if (!(c->tiltTime > 0.0f))
        return;
    // The roll is applied once more in the step that brings the time to 0 or below.
    c->tiltTime -= GameFrameTime;
    GameCam_UpdateRoll(c);
}

void GameCam_PostStep(GameCamera* camera) { GameCam_BuildScreenBox(camera); }

void GameCam_FinalStep(GameCamera* camera) { GameCam_PlaceLookPoint(camera); }

void GameCam_UpdateRoll(GameCamera* camera) {
    GameCamera* c = GameCamExtras_cam(camera);
    // The phase wraps by design; only its low 16 bits are an angle.
    c->rollPhase +=
        static_cast<uint32_t>(GameCamExtras_turns(c->rollSpeed * GameFrameTime * 65536.0f));
    const float phase = static_cast<float>(c->rollPhase & 0xFFFF) * kQoAngToRad;
    const int32_t angle =
        GameCamExtras_turns(std::sin(phase) * c->rollAmplitude * 65536.0f / 360.0f);
    GameCamExtras_eachMatrix(c, [&](QoMtx* m) { QoMtxPreRotateZ(m, angle); });
}

int32_t GameCam_SetupLookStates() {
    const int32_t id = CharContext_FindByName("Builder_Action_Target");
    if (id == kCharContextNotFound)
        return -1;
    int32_t* const slots = GameCam_TargetStateExtra;
    constexpr int32_t count = sizeof GameCam_TargetStateExtra / sizeof *GameCam_TargetStateExtra;
    // Looks through all the slots for the id before taking a free one, so repeated calls return
    // the same slot and do not fill the table.
    for (int32_t i = 0; i < count; ++i)
        if (slots[i] == id)
            return i;
    for (int32_t i = 0; i < count; ++i) {
        if (slots[i] == -1) {
            slots[i] = id;
            return i;
        }
    }
    return -1;
}

int32_t GameCam_LookModeForState(const GameObject* ch) {
    if (!ch)
        return 1;
    const int32_t id = ch->ctx.contextId;
    // Built anew on each call, so it picks up the ids as they stand now, including those added by
    // GameCam_SetupLookStates.
    const int32_t states[] = {CharContextId_Boomerang,       CharContextId_GrappleBoomerang,
                              CharContextId_GrappleCatch,    CharContextId_MixerTarget,
                              CharContextId_ShootTargetting, CharContextId_Whip_Target,
                              CharContextId_Throw_Targeting, CharContextId_SpecialMoveTargeting,
                              GameCam_TargetStateExtra[0],   GameCam_TargetStateExtra[1],
                              GameCam_TargetStateExtra[2]};
    for (int32_t s : states)
        if (Char_InContext(id, s))
            return 2;
    return 1;
}

// Averages the look input of the player-controlled characters, or of one alone, and eases the
// camera's look angles towards it. With nobody touching the controls, a slow random sway takes
// over. A smaller scale shrinks the input but speeds up the easing.
void GameCam_UpdateLook(GameCamera* camera, GameObject* only, float scale) {
    GameCamera* c = GameCamExtras_cam(camera);
    const float dt = GameFrameTime;
    const LevelData* level = GameCamExtras_level();
    const float mulX = level ? level->lookRotation[0] : 1.0f;
    const float mulY = level ? level->lookRotation[1] : 1.0f;
    c->playerLook[0] = c->playerLook[1] = 0.0f;
    float sumX = 0.0f, sumY = 0.0f, maxRate = kGameCamExtras_lookRate;
    int32_t count = 0;
    bool allIdle = true;
    if (!GameCam_LookBlocked) {
        for (GameObject* ch : PlayerCharacters) {
            if (only && ch != only)
                continue;
            if (!ch || !ch->input || !(ch->charFlags & kCharFlagPlayerControlled))
                continue;
            const int32_t mode = GameCam_LookHook ? GameCam_LookHook(ch) : 1;
            // A targeting state that aims on its own raises the rate. (The
            // character record keeps no aim values of its own: its look
            // comes from the pad like any other targeting state's.)
            if (mode == 2 &&
                (CharContext_Row(ch->ctx.contextId)->ctxFlags2 & kGameCamExtras_aimingState))
                maxRate = kGameCamExtras_aimingLookRate;
            // Starts centred, so a missing hook, or one that leaves the pad alone, reads as no
            // input.
            GameCamLookPad pad = {{128, 128, 128, 128}, 0, {0, 0}};
            if (GameCam_LookPadHook)
                GameCam_LookPadHook(ch, &pad);
            float x, y;
            if (mode == 2 && pad.digital) {
                x = pad.keys[0];
                y = pad.keys[1];
            } else {
                // Mode 2 reads the second pair of stick values, any other mode the first.
                const int32_t pair = mode == 2 ? 2 : 0;
                x = GameCamExtras_stickAxis(pad.stick[pair]);
                y = GameCamExtras_stickAxis(pad.stick[pair + 1]);
            }
            sumX += x * kGameCamExtras_lookX * mulX;
            sumY += y * kGameCamExtras_lookY * mulY;
            ++count;
            if (ch->idleTimer < kGameCamExtras_swayIdle)
                allIdle = false;
        }
    }
    // Averaging keeps several players from pushing the look past the limit of one.
    if (count > 1) {
        sumX /= static_cast<float>(count);
        sumY /= static_cast<float>(count);
    }
    if (GameCam_LookOff)
        sumX = sumY = 0.0f;
    c->playerLook[0] = sumX * scale;
    c->playerLook[1] = sumY * scale;

    // 182 units are about one degree. A centred stick gives only about 7 and 11 units at a scale
    // and level factor of 1, so it counts as still.
    const bool still =
        std::fabs(c->playerLook[0]) <= 182.0f && std::fabs(c->playerLook[1]) <= 182.0f;
    const bool sway = (still && allIdle && count > 0) ||
                      (GameCam_SwayPage >= 0 && ApiMenu_CurrentPageId() == GameCam_SwayPage);
    float wantX = c->playerLook[0], wantY = c->playerLook[1];
    if (sway) {
        // The chance is tied to the frame time: at 1/60 of a second it is about 0.0056 a frame.
        // This keeps the pace of the sway independent of the frame rate.
        c->swayTimer += dt;
        // On average 0.333 new targets a second.
        if (static_cast<float>(Rand16()) / 65536.0f < 0.333f * dt) {
            const float rx = static_cast<float>(Rand16()) / 32767.5f - 1.0f;
            const float ry = static_cast<float>(Rand16()) / 32767.5f - 1.0f;
            c->swayTarget[0] = rx * kGameCamExtras_lookX * mulX;
            c->swayTarget[1] = ry * kGameCamExtras_lookY * mulY;
        }
        // The sway grows from nothing over its first ten seconds, so after 5 seconds a target
        // counts half.
        const float ramp =
            c->swayTimer < kGameCamExtras_swayIdle ? c->swayTimer / kGameCamExtras_swayIdle : 1.0f;
        wantX = c->swayTarget[0] * ramp;
        wantY = c->swayTarget[1] * ramp;
        c->lookBlend = SeekValue(c->lookBlend, 0.075f, 3.0f * dt);
    } else {
        // Any input restarts the ramp, while lookBlend climbs back to 1 step by step so that the
        // camera does not snap to the stick.
        c->swayTimer = 0.0f;
        c->swayTarget[0] = c->swayTarget[1] = 0.0f;
        c->lookBlend = SeekValue(c->lookBlend, 1.0f, 1.5f * dt);
    }
    c->smoothLook[0] = SeekValue(c->smoothLook[0], wantX, 2.0f * kGameCamExtras_lookX * dt);
    c->smoothLook[1] = SeekValue(c->smoothLook[1], wantY, 2.0f * kGameCamExtras_lookY * dt);
    // The bracket is 1 at scale 1, 2 at scale 0.5 and 3 at scale 0, so a view with reduced look
    // returns to its resting angles faster.
    const float rate = (scale + (1.0f - scale) * 3.0f) * maxRate * c->lookBlend;
    c->lookAngle[0] = LerpFrameScaled(c->lookAngle[0], c->smoothLook[0], rate);
    c->lookAngle[1] = LerpFrameScaled(c->lookAngle[1], c->smoothLook[1], rate);
}

// ---- Screen box, weighted point ---------------------------------------------------------

void GameCam_BuildScreenBox(GameCamera* camera) {
    GameCamera* c = GameCamExtras_cam(camera);
    // Row 3 of the matrix is used as the eye position and rows 0 to 2 as the camera's axes.
    const QoMtx& m = GameCam_AlternateView ? c->viewMatrix : c->steadyMatrix;
    const QoVec eye = {m.m[3][0], m.m[3][1], m.m[3][2]};
    static constexpr float kDirs[4][2] = {
        {-0.85f, 0.85f}, {0.85f, 0.85f}, {-0.85f, -0.85f}, {0.85f, -0.85f}};
    QoVec nearC[4], farC[4];
    for (int32_t i = 0; i < 4; ++i) {
        const float x = kDirs[i][0] * GameCam_ScreenAspect[0];
        const float y = kDirs[i][1] * GameCam_ScreenAspect[1];
        // One unit forward plus the sideways and upward parts, so the near corners lie at depth 1.
        QoVec d = {x * m.m[0][0] + y * m.m[1][0] + m.m[2][0],
                   x * m.m[0][1] + y * m.m[1][1] + m.m[2][1],
                   x * m.m[0][2] + y * m.m[1][2] + m.m[2][2]};
        QoVecAdd(&nearC[i], &eye, &d);
        QoVec unit;
        QoVecNorm(&unit, &d);
        // Five units further along each ray, not five units deeper: at aspect 1 the ray is about
        // 1.56 long, which puts the far corners at a depth of about 4.2.
        QoVecAddScaled(&farC[i], &nearC[i], &unit, 5.0f);
    }
    // Corners 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right. Each
    // face lists its corners so that the cross product of its first two
    // edges points into the box.
    const QoVec* faces[6][4] = {
        {&nearC[0], &nearC[1], &nearC[3], &nearC[2]},  // near
        {&farC[0], &farC[2], &farC[3], &farC[1]},      // far
        {&nearC[0], &nearC[2], &farC[2], &farC[0]},    // left
        {&nearC[1], &farC[1], &farC[3], &nearC[3]},    // right
        {&nearC[0], &farC[0], &farC[1], &nearC[1]},    // top
        {&nearC[2], &nearC[3], &farC[3], &farC[2]},    // bottom
    };
    for (int32_t f = 0; f < kScreenFaceCount; ++f) {
        ScreenBoxFace& face = GameCam_ScreenFaces[f];
        face.centre = {};
        for (const QoVec* p : faces[f])
            QoVecAddInPlace(&face.centre, p);
        QoVecScaleInPlace(&face.centre, 0.25f);
        QoVec e1, e2, n;
        QoVecSub(&e1, faces[f][1], faces[f][0]);
        QoVecSub(&e2, faces[f][2], faces[f][1]);
        // The second edge comes first on purpose. For the near face this gives a normal pointing
        // forward, into the box; swapping the two would turn every normal outwards.
        QoVecCross(&n, &e2, &e1);
        QoVecNorm(&face.normal, &n);
    }
    // The keep-on-screen planes: near, left, right, far, top.
    static constexpr int32_t kPlaneFace[kScreenPlaneCount] = {0, 2, 3, 1, 4};
    for (int32_t p = 0; p < kScreenPlaneCount; ++p) {
        const ScreenBoxFace& face = GameCam_ScreenFaces[kPlaneFace[p]];
        GameCam_ScreenBox.planes[p].normal = face.normal;
        // With the normals pointing inwards, a point is on the inner side of a plane when its dot
        // product with the normal is at least d.
        GameCam_ScreenBox.planes[p].d = QoVecDot(&face.normal, &face.centre);
    }
    GameCam_ScreenBox.valid = (1u << kScreenPlaneCount) - 1u;
    GameCam_ScreenBox.viewYaw = static_cast<uint16_t>(c->yaw);
}

void GameCam_WeightedPoint(QoVec* out, const QoVec* a, const QoVec* b, const QoVec* ref) {
    const float da = QoVecDistOnly(ref, a), db = QoVecDistOnly(ref, b);
    // The nearer end gets the greater weight: distances 1 and 3 give t = 0.25, a quarter of the
    // way from a to b. If all three points coincide, t is 0, which avoids a division by zero.
    const float t = da + db > 0.0f ? da / (da + db) : 0.0f;
    out->x = a->x + (b->x - a->x) * t;
    out->y = a->y + (b->y - a->y) * t;
    out->z = a->z + (b->z - a->z) * t;
}

// ---- Specular override -------------------------------------------------------------------

void Lighting_SetSpecularOverride(const QoVec* direction, const QoVec4* colour) {
    SpecularOverride& s = Lighting_SpecularOverride;
    s.hasDirection = direction ? 1 : 0;
    s.hasColour = colour ? 1 : 0;
    if (direction)
        s.direction = *direction;
    if (colour)
        s.colour = *colour;
    // Passes the record's own copies, so the caller's vectors need not outlive the call. A null
    // part is handed on as null, and its old value stays in the record with its flag cleared.
    QoRndrSetSpecularLight(direction ? &s.direction.x : nullptr, colour ? &s.colour.x : nullptr);
}

void Lighting_ClearSpecularOverride() {
    Lighting_SpecularOverride.hasDirection = Lighting_SpecularOverride.hasColour = 0;
    QoRndrSetSpecularLight(nullptr, nullptr);
    QoMtx env;
    QoMtxSetIdentity(&env);
    const QoMtx& view = QoCameraCurrent->view;
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t k = 0; k < 3; ++k)
            env.m[r][k] = view.m[k][r] * 0.5f;
    env.m[3][0] = 0.5f;
    env.m[3][1] = 0.5f;
    env.m[3][2] = 0.0f;
    env.m[3][3] = 1.0f;
    QoRndrSetTextureMatrix(&env);
}

// ---- The "GAME" keyword -----------------------------------------------------------------

void GameCam_SockGameFlags(Sock* sock, QoFPar* reader) {
    // Takes one word per call, and takes it even without a sock, so the reader moves on the same
    // way in both cases. Unknown words set nothing.
    if (!reader || !QoFParGetWord(reader))
        return;
    char scratch[64];
    const char* word = QoFParWordText(reader, scratch, sizeof scratch);
    static constexpr struct {
        const char* name;
        uint32_t bit;
    } kWords[] = {{"one_player_only", 0x1}, {"two_player_only", 0x2}, {"side_view", 0x4}};
    for (const auto& w : kWords)
        if (sock && QoStrICmp(word, w.name) == 0)
            sock->sideView |= static_cast<uint8_t>(w.bit);
}

void GameCamExtrasResetForTests() {
    GameCam_LookHook = GameCam_LookModeForState;
    GameCam_LookPadHook = nullptr;
    GameCam_LookBlocked = GameCam_LookOff = 0;
    GameCam_SwayPage = -1;
    for (int32_t& s : GameCam_TargetStateExtra)
        s = -1;
    std::memset(GameCam_ScreenFaces, 0, sizeof GameCam_ScreenFaces);
    GameCam_ScreenAspect[0] = GameCam_ScreenAspect[1] = 1.0f;
    GameCam_AlternateView = 0;
    // Clears the record only; the renderer is not told, and neither the cameras nor
    // GameCam_ScreenBox are touched.
    Lighting_SpecularOverride = {};
}
