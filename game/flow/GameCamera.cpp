#include "game/flow/GameCamera.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/maths/gamemaths.h"

#include <cmath>

constinit GameCamera GameCam_Main = {};
constinit float GameCam_Ease = 1.0f;
constinit uint8_t Game_CameraOverride = 0;
constinit QoMtx Game_CameraOverrideMatrix = {};
constinit uint32_t GameCam_SkipMasks[kGameCamSkipMasks] = {};

namespace {

constexpr float kGameCamera_toAngle = 10430.378f;
constexpr float kGameCamera_twoPi = 6.2831853f;

QoVec GameCamera_lerp(const QoVec& a, const QoVec& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

int32_t GameCamera_pitchTo(const QoVec& eye, const QoVec& target) {
    const float dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
    return static_cast<int32_t>(-std::atan2(dy, std::sqrt(dx * dx + dz * dz)) *
                                kGameCamera_toAngle);
}

int32_t GameCamera_yawTo(const QoVec& eye, const QoVec& target) {
    return static_cast<int32_t>(std::atan2(target.x - eye.x, target.z - eye.z) *
                                kGameCamera_toAngle);
}

// a turned from start by the fraction f of the signed shortest turn to b.
int32_t GameCamera_blendAngle(int32_t start, int32_t b, float f) {
    return start + static_cast<int32_t>(static_cast<float>(AngleDiff16(start, b)) * f);
}

void GameCamera_rotation(QoMtx* out, int32_t pitch, int32_t yaw, int32_t roll) {
    QoMtx rz, rx, ry, t;
    QoMtxSetRotZ(&rz, roll);
    QoMtxSetRotX(&rx, pitch);
    QoMtxSetRotY(&ry, yaw);
    QoMtxMul(&t, &rz, &rx);
    QoMtxMul(out, &t, &ry);
}

}  // namespace

// ---- Mode choice ---------------------------------------------------------------------

int32_t GameCam_SelectMode(const GameCamModeInputs* in) {
    if (!in)
        return CAM_DEFAULT;
    if (in->coopActive)
        return CAM_COOP;
    if ((in->menuPage == 19 || in->menuPage == 20) && in->hubDisplayShot)
        return CAM_HUBDISPLAY;
    if (in->menuPage == 13 && in->menuCamera)
        return CAM_MENUSWAY;
    if (in->extrasShop && in->menuPage == 18)
        return CAM_SHOP;
    if (in->cutMode == CAM_CUT)
        return CAM_CUT;
    if (in->cutMode < 0 && in->doorCamera)
        return CAM_DOOR;
    if (in->frameCounter == 0 && in->arrivalShot)
        return CAM_DOOR;
    if (in->titlesLevel) {
        if (in->holdCamera && in->gameVariant == 2)
            return CAM_FRONTENDHOLD;
        if (in->fixedCamera)
            return CAM_LEVELFIXED;
    }
    if (in->activePlayer && in->corridors)
        return CAM_FOLLOW;
    return CAM_DEFAULT;
}

// ---- The scripted cut ----------------------------------------------------------------

int32_t GameCam_CutStep(GameCamCut* cut, GameCamera* camera, const GameCamPad* pads,
                        int32_t padCount, float frameTime, float* blendOut) {
    if (blendOut)
        *blendOut = 0.0f;
    if (!cut || !cut->active || !camera)
        return -1;
    if (!(cut->elapsed <= cut->end || cut->waitForPlayers))
        return -1;
    const float before = cut->elapsed;
    if (!cut->endNow && cut->elapsed < cut->end)
        cut->elapsed += frameTime;
    if (cut->elapsed >= cut->end || cut->endNow) {
        cut->elapsed = cut->end;
        if (cut->waitForPlayers) {
            for (int32_t i = 0; pads && i < padCount; ++i) {
                const GameCamPad& p = pads[i];
                if (!p.present)
                    continue;
                bool skip = !p.controller || p.trigger > 0.0f;
                for (uint32_t mask : GameCam_SkipMasks)
                    skip = skip || (mask != 0 && (p.pressed & mask) != 0);
                if (skip)
                    cut->waitForPlayers = 0;
            }
            if (cut->waitForPlayers)
                return CAM_CUT;
        }
        // The cut ends: at once without a blend-out, else blending out.
        cut->active = 0;
        if (!(cut->blendOut > 0.0f)) {
            GameCam_Reset(camera);
            cut->firstFrame = 0.0f;
        } else if (blendOut) {
            *blendOut = cut->blendOut;
        }
        return -1;
    }
    if (cut->elapsed < cut->start)
        return -1;
    if (cut->start > 0.0f && before < cut->start && !(cut->blendIn > 0.0f)) {
        camera->blendDuration = camera->blendElapsed = 0.0f;
        camera->previousMode = CAM_NONE;
        cut->firstFrame = 1.0f;
    }
    return CAM_CUT;
}

// ---- The pipeline ------------------------------------------------------------------------

void GameCam_Reset(GameCamera* c) {
    QoSeamCall("GameCam_Reset");
    if (!c)
        c = &GameCam_Main;
    c->mode = CAM_NONE;
    c->blendElapsed = c->blendDuration = c->blendDelay = 0.0f;
    c->capture = 0;
    c->shakePitch = c->shakeYaw = 0.0f;
    c->tiltTime = 0.0f;
}

void GameCam_StartBlend(GameCamera* c, float duration, float delay, int32_t flag) {
    if (!c)
        return;
    c->capture = 1;
    c->blendStartEye = c->eye;
    c->blendStartTarget = c->target;
    c->blendStartPitch = c->pitch;
    c->blendStartYaw = c->yaw;
    c->blendStartRoll = c->roll;
    c->blendDuration = duration;
    c->blendElapsed = 0.0f;
    c->blendDelay = delay;
    c->blendKind = flag == 1 ? 2 : 0;
    c->blendMode = static_cast<uint8_t>(c->mode);
}

void GameCam_StepBlend(GameCamera* c, int8_t keptCorridor, uint8_t keptGroup, const QoVec* eye,
                       const QoVec* target, float blendTime, int32_t previousMode, float frameTime,
                       float* f, float* f2) {
    if (c->mode == previousMode) {
        if (c->corridor != -1 && keptCorridor != -1) {
            if ((c->corridorGroup != keptGroup || c->corridor != keptCorridor) && blendTime != 0.0f)
                GameCam_StartBlend(c, blendTime, 0.0f, 0);
        } else if (c->corridor != keptCorridor) {
            GameCam_StartBlend(c, kGameCamBlendCorridor, 0.0f, 0);
        }
    }
    if (c->capture) {
        c->capture = 0;
        c->blendEndEye = *eye;
        c->blendEndTarget = *target;
    }
    if (c->blendDuration > c->blendElapsed) {
        if (c->blendDelay > 0.0f) {
            c->blendDelay -= frameTime;
        } else {
            c->blendElapsed += frameTime;
            if (c->blendElapsed > c->blendDuration)
                c->blendElapsed = c->blendDuration;
        }
    }
    const bool running = c->blendElapsed < c->blendDuration;
    const float fraction = running ? c->blendElapsed / c->blendDuration : 0.0f;
    if (f)
        *f = fraction;
    if (f2)
        *f2 = fraction * 2.0f < 1.0f ? fraction * 2.0f : 1.0f;
    if (running) {
        c->blendedEye = GameCamera_lerp(c->blendStartEye, c->blendEndEye, fraction);
        c->blendedTarget = GameCamera_lerp(c->blendStartTarget, c->blendEndTarget, fraction);
    }
}

void GameCam_SmoothEye(GameCamera* c, const QoVec* eyeIn, const QoVec* target, float f,
                       int32_t previousMode, float frameTime) {
    const bool running = c->blendElapsed < c->blendDuration;
    QoVec eye = *eyeIn;
    const bool snap = c->mode != previousMode && !running;
    if (running)
        eye = GameCamera_lerp(c->blendedEye, eye, f);
    if (snap) {
        c->eye = eye;
    } else {
        float k = c->eyeLag * frameTime;
        k = GameCam_Ease * (k < 1.0f ? k : 1.0f);
        c->eye = GameCamera_lerp(c->eye, eye, k);
    }
    c->rawEye = eye;
    c->target = *target;
}

void GameCam_UpdateAngles(GameCamera* c, float f, int32_t previousMode, int32_t fixedPitch,
                          int32_t fixedYaw, int32_t fixedRoll, float rollLag, float frameTime) {
    int32_t pitch = fixedPitch != -1 ? fixedPitch : GameCamera_pitchTo(c->eye, c->target);
    int32_t yaw = fixedYaw != -1 ? fixedYaw : GameCamera_yawTo(c->eye, c->target);
    int32_t roll = fixedRoll != -1 ? fixedRoll : 0;
    const bool running = c->blendElapsed < c->blendDuration;
    if (running && c->blendKind == 2) {
        pitch = GameCamera_blendAngle(c->blendStartPitch, pitch, f);
        yaw = GameCamera_blendAngle(c->blendStartYaw, yaw, f);
        roll = GameCamera_blendAngle(c->blendStartRoll, roll, f);
    }
    c->wantedPitch = pitch;
    c->wantedYaw = yaw;
    c->wantedRoll = roll;
    if (c->mode != previousMode && !running) {
        c->pitch = pitch;
        c->yaw = yaw;
        c->roll = roll;
        return;
    }
    float pitchRate = c->angleLag * std::sqrt(GameCam_Ease);
    if (static_cast<int16_t>(static_cast<uint16_t>(c->pitch - pitch)) < 0) {
        GameCam_Ease += frameTime;
        if (GameCam_Ease > 1.0f) {
            GameCam_Ease = 1.0f;
            pitchRate = c->angleLag;
        }
    }
    c->pitch = AngleLerp16(c->pitch, pitch, pitchRate);
    c->yaw = fixedYaw != -1 ? fixedYaw : AngleLerp16(c->yaw, yaw, c->angleLag * GameCam_Ease);
    if (fixedRoll == -1)
        c->roll =
            AngleLerp16(c->roll, roll, (rollLag > 0.0f ? rollLag : c->angleLag) * GameCam_Ease);
    else
        c->roll = fixedRoll;
}

void GameCam_BuildMatrices(GameCamera* c, bool) {
    // No player character turns the camera with its orientation yet, and no
    // level controller object takes the camera hook.
    GameCamera_rotation(&c->viewMatrix, c->pitch + static_cast<int32_t>(c->shakePitch),
                        c->yaw + static_cast<int32_t>(c->shakeYaw), c->roll);
    c->viewMatrix.m[3][0] = c->eye.x;
    c->viewMatrix.m[3][1] = c->eye.y;
    c->viewMatrix.m[3][2] = c->eye.z;
    c->viewMatrix.m[3][3] = 1.0f;
    c->renderMatrix = c->viewMatrix;
    GameCamera_rotation(&c->steadyMatrix, c->pitch, c->yaw, c->roll);
    c->steadyMatrix.m[3][0] = c->eye.x;
    c->steadyMatrix.m[3][1] = c->eye.y;
    c->steadyMatrix.m[3][2] = c->eye.z;
    c->steadyMatrix.m[3][3] = 1.0f;
}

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
    if (GameCam.viewMode != kGameViewModeNone) {
        if (c == &GameCam_Main) {
            bool split = false;
            for (int32_t i = 0; i < 2 && i < GameCam.recordCount; ++i)
                split = split || GameCam.records[i].blendWeight != 0.0f;
            if (split && GameCam.viewCount == 2)
                c->wobbleTime = 0.0f;
        } else {
            c->wobbleTime = GameCam_Main.wobbleTime;
            c->wobbleDuration = GameCam_Main.wobbleDuration;
            c->wobbleAxis = GameCam_Main.wobbleAxis;
            c->wobbleDirection = GameCam_Main.wobbleDirection;
        }
    }
    if (c->wobbleTime > 0.0f)
        c->wobbleTime -= frameTime;
}

void GameCam_ApplyWobble(GameCamera* c) {
    const float t = c->wobbleTime, d = c->wobbleDuration;
    if (!(t > 0.0f) || !(d > 0.0f))
        return;
    const float n = 1.0f + std::trunc(d / 0.333f);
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
    const QoVec start = {eye->x, eye->y + 10.0f, eye->z};
    QoVec down = {0.0f, -30.0f, 0.0f};
    if (WorldRayCast(&start, &down, 0.0f, nullptr, 0, 31) == kWorldRayMiss)
        return;
    const float surface = start.y + down.y;
    if (eye->y < surface)
        eye->y = surface;
}

// ---- The main update ------------------------------------------------------------------

constinit int32_t GameCam_BlendState = 0;
constinit int32_t GameCam_BlendRequest = 0;
constinit uint8_t GameCam_Skip = 0;
constinit GameCamCut GameCam_CutRequest = {};

namespace {
constinit float GameCamera_clock = 0.0f;  // the game clock the menu sway reads
}  // namespace

void GameCam_UpdateMain(int32_t viewSlot) {
    if (viewSlot != 0)
        return;
    GameCamera* c = &GameCam_Main;
    const float dt = GameFrameTime;
    GameCamera_clock += dt;
    if (GameCam_BlendRequest > 0) {
        if (GameCam_BlendRequest == 1)
            GameCam_StartBlend(c, kGameCamBlendRequest, 0.0f, 0);
        --GameCam_BlendRequest;
    }
    if (GameCam_Skip) {
        GameCam_Skip = 0;
        return;
    }
    if (Cutscene_IsPlaying(0) || levelExitRequested || nextLevel) {
        c->shakePitch = c->shakeYaw = 0.0f;
        return;
    }
    const WorldInfo* world = WorldInfo_Current;
    const int32_t previous = c->mode;
    c->previousMode = static_cast<int8_t>(previous);
    const int8_t keptCorridor = c->corridor;
    const uint8_t keptGroup = c->corridorGroup;

    float cutBlendOut = 0.0f;
    GameCamModeInputs in{};
    in.coopActive = Game_CoopCameraManager && Game_CoopCameraManager->active;
    in.menuPage = ApiMenu_CurrentPageId();
    in.cutMode =
        static_cast<int8_t>(GameCam_CutStep(&GameCam_CutRequest, c, nullptr, 0, dt, &cutBlendOut));
    in.frameCounter = 1;
    in.gameVariant = 2;
    in.activePlayer = 1;
    in.corridors = world ? world->cameraCorridors : 0;
    const int32_t mode = GameCam_SelectMode(&in);
    c->mode = static_cast<int8_t>(mode);

    float blendTime = cutBlendOut > 0.0f ? cutBlendOut : kGameCamBlendDefault;
    if (mode != previous && previous != CAM_NONE) {
        if (mode == CAM_CUT)
            blendTime = GameCam_CutRequest.blendIn;
        else if (mode == CAM_MENUSWAY || previous == CAM_MENUSWAY || mode == CAM_HUBDISPLAY ||
                 previous == CAM_HUBDISPLAY)
            blendTime = kGameCamBlendMenu;
        else if (mode == CAM_SHOP || previous == CAM_SHOP)
            blendTime = kGameCamBlendShop;
        if (c->previousMode != CAM_NONE && blendTime != 0.0f)
            GameCam_StartBlend(c, blendTime, 0.0f, 0);
    }
    GameCam_BlendState = 0;
    if (mode == CAM_CUT)
        GameCam_BlendState = c->blendElapsed < c->blendDuration  ? 1
                             : GameCam_CutRequest.waitForPlayers ? 3
                                                                 : 2;

    // The mode's rule: the level's default shot until the modes' own
    // sources exist; the cut's shot in mode 2; the sway in mode 6.
    QoVec eye = world ? world->cameraEye : QoVec{0.0f, 2.0f, -5.0f};
    QoVec target = world ? world->cameraTarget : QoVec{};
    c->eyeLag = world ? world->cameraEyeLag : 5.0f;
    c->angleLag = world ? world->cameraAngleLag : 5.0f;
    int32_t fixedRoll = -1;
    if (mode == CAM_CUT) {
        eye = GameCam_CutRequest.eye;
        target = GameCam_CutRequest.target;
        if (GameCam_CutRequest.fixedLag)
            c->eyeLag = c->angleLag = 10.0f;
        if (GameCam_CutRequest.roll)
            fixedRoll = GameCam_CutRequest.roll;
    } else if (mode == CAM_MENUSWAY) {
        GameCam_MenuSway(&eye, GameCamera_clock);
    } else if (mode == CAM_FOLLOW) {
        GameCam_RaiseEye(&eye);
    }

    float f = 0.0f, f2 = 0.0f;
    GameCam_StepBlend(c, keptCorridor, keptGroup, &eye, &target, blendTime, previous, dt, &f, &f2);
    GameCam_SmoothEye(c, &eye, &target, f, previous, dt);
    GameCam_UpdateAngles(c, f, previous, -1, -1, fixedRoll, 0.0f, dt);
    GameCam_Ease = GameCam_Ease + 0.1f * dt > 1.0f ? 1.0f : GameCam_Ease + 0.1f * dt;
    if (mode == CAM_COOP)
        c->shakePitch = c->shakeYaw = 0.0f;
    GameCam_BuildMatrices(c, true);
    GameCam_UpdateWobble(c, dt);
    GameCam_ApplyWobble(c);
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            c->axes[i * 3 + j] = c->renderMatrix.m[i][j];
    QoCameraMain.mtx = c->renderMatrix;
    QoRndrSetCamera(nullptr, &QoCameraMain, 0);
}

// ---- Kept matrices -------------------------------------------------------------------

namespace {
constinit QoMtx GameCamera_kept[2] = {};
constinit int32_t GameCamera_keptCurrent = 0;
constinit uint8_t GameCamera_keptFilled = 0;
}  // namespace

void GameCam_KeepPrevMatrix() {
    GameCamera_keptCurrent ^= 1;
    GameCamera_kept[GameCamera_keptCurrent] = QoCameraMain.mtx;
    if (!GameCamera_keptFilled) {
        GameCamera_kept[GameCamera_keptCurrent ^ 1] = QoCameraMain.mtx;
        GameCamera_keptFilled = 1;
    }
}

const QoMtx* GameCam_CurrentMatrix() { return &GameCamera_kept[GameCamera_keptCurrent]; }
const QoMtx* GameCam_PreviousMatrix() { return &GameCamera_kept[GameCamera_keptCurrent ^ 1]; }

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
}
