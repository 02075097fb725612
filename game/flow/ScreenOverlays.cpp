#include "game/flow/ScreenOverlays.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorndrbuildpass.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qostilltex.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Framework/FadeBase.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/GameTopLevel.h"
#include "game/hud/FogAtCamera.h"
#include "game/levels/GamePause.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/leveldata.h"

#include <cmath>
#include <cstdio>

constinit GameRenderState Game_RenderState = {};
constinit CameraAspect Camera_Aspect = {0.75f, 0.75f, 0};

namespace {

constexpr float kOverlayJitter = 0.01f;
constexpr int32_t kOverlayThirdTurn = 21845;
constexpr float kOverlayAngleToRadians = 6.2831855f / 65536.0f;
constexpr float kSkyScale = 0.1f * 0.5f;
// The letterbox: the bar height as a share of the screen, the tall bar of
// a cutscene camera, the least bar, and the 1/16-unit screen.
constexpr float kLetterboxBar = 0.125f;
constexpr float kLetterboxTallBar = 0.21631205f;
constexpr float kLetterboxLeast = 0.02f;
constexpr float kLetterboxScreenH = 3616.0f;
constexpr float kLetterboxScreenW = 10260.0f;
constexpr float kLetterboxMargin = 10.0f;
constexpr float kLetterboxScreenUnitsW = 10240.0f;  // the 640-pixel width in 1/16 units
// The 2-D batches' virtual screen.
constexpr float kOverlayVirtualW = 640.0f;
constexpr float kOverlayVirtualH = 224.0f;
constexpr int32_t kOverlayPrimFormat = 0x25;
constexpr uint32_t kLetterboxColour = 0x80000000u;  // black, half transparent
constexpr int32_t kDebugBars = 257;
constexpr uint32_t kStillClearFlags = 0x500;
// The still quad's depth as a share of the near clip: a tenth beyond the
// near plane (a quad nearer than it is clipped away by the device).
constexpr float kStillDepth = 1.1f;
// The camera's near and far clip of a fresh game camera.
constexpr float kOverlayNearClip = 0.15f;
constexpr float kOverlayFarClip = 10000.0f;

uint32_t ScreenOverlays_scale(uint32_t rgb, float f) {
    const auto channel = [&](int shift) {
        const float v = float((rgb >> shift) & 0xFF) * f;
        return uint32_t(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v)) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

uint32_t ScreenOverlays_pack(const float* rgb) {
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = rgb[i] < 0.0f ? 0.0f : (rgb[i] > 1.0f ? 1.0f : rgb[i]);
    return uint32_t(c[0] * 255.0f + 0.5f) << 16 | uint32_t(c[1] * 255.0f + 0.5f) << 8 |
           uint32_t(c[2] * 255.0f + 0.5f);
}

// A rectangle of the 1/16-unit screen as two triangles of the 2-D batches.
void ScreenOverlays_rect(QoMaterial* material, float x, float y, float w, float h,
                         uint32_t colour) {
    if (!material)
        material = QoPrimGetDefaultMtl(&QoPrimDefaultMtl2D);
    if (!QoPrim2dBegin(kQoPrimTypeTriList, kOverlayPrimFormat, material, 6, 0))
        return;
    const float sx = kOverlayVirtualW / kLetterboxScreenUnitsW;
    const float sy = kOverlayVirtualH / kLetterboxScreenH;
    const float xs[4] = {x, x + w, x + w, x};
    const float ys[4] = {y, y, y + h, y + h};
    for (int32_t i : {0, 1, 2, 0, 2, 3}) {
        QoPrimVtxColour(0, colour);
        QoPrimVtxPos2D(0, xs[i] * sx, ys[i] * sy, 0.0f);
    }
    QoPrim2dEnd(0);
}

// Closes what the view has queued so far into a pass of the current view
// and phase, so that what is drawn after lies over it (within one pass every
// 2-D batch comes after every 3-D draw).
void ScreenOverlays_closePass() {
    const int32_t v = QoViewCurrentIndex;
    if (v < 0 || v >= kQoEngineViews)
        return;
    const int32_t phase = QoEngineViews[v].phase;
    QoRndrPassPlace(QoRndrPassOpen(), v, phase >= 0 && phase < kQoViewPhases ? phase : 0);
}

// The whole 2-D screen, top colour along its top edge and bottom colour
// along its bottom edge, as a clear of the view: with the cover material it
// replaces colour and depth whatever lies there (the far plane's depth, which
// everything drawn after passes), and it is closed into a pass of its own,
// under what the view draws next.
void ScreenOverlays_screen(uint32_t top, uint32_t bottom) {
    QoMaterial* material = Game_RenderState.coverMaterial;
    if (!material)
        material = QoPrimGetDefaultMtl(&QoPrimDefaultMtl2D);
    if (!QoPrim2dBegin(kQoPrimTypeTriList, kOverlayPrimFormat, material, 6, 0))
        return;
    const float xs[4] = {0.0f, kOverlayVirtualW, kOverlayVirtualW, 0.0f};
    const float ys[4] = {0.0f, 0.0f, kOverlayVirtualH, kOverlayVirtualH};
    const uint32_t colours[4] = {top, top, bottom, bottom};
    for (int32_t i : {0, 1, 2, 0, 2, 3}) {
        QoPrimVtxColour(0, colours[i]);
        QoPrimVtxPos2D(0, xs[i], ys[i], 1.0f);
    }
    QoPrim2dEnd(0);
    ScreenOverlays_closePass();
}

bool ScreenOverlays_ordinaryCamera(const GameRenderState& s) {
    return s.cameraMode == 0 && !(s.cameraModeFlags & 0x400);
}

}  // namespace

int32_t Overlay_DrawSpecials(float fade, bool noHook) {
    GameRenderState& s = Game_RenderState;
    if (!s.overlayScene)
        return 0;
    if (!noHook && s.fadeHook)
        s.fadeHook(&fade);
    if (!(fade > 0.0f))
        return 0;
    int32_t draws = 0;
    for (const QoHSpecial& special : s.overlaySpecials) {
        const QoMtx* at = special.instance ? QoSpecialGetMtx(&special) : nullptr;
        if (!at)
            continue;
        QoRndrDrawInstanceFaded(&special, at, fade);
        ++draws;
        int32_t a = QoRand16() & 0xFFFF;
        for (int32_t k = 0; k < 3; ++k) {
            QoMtx moved = *at;
            const float r = float(a) * kOverlayAngleToRadians;
            moved.m[3][0] += kOverlayJitter * std::sin(r);
            moved.m[3][1] += kOverlayJitter * std::cos(r);
            QoRndrDrawInstanceFaded(&special, &moved, fade);
            ++draws;
            a = (a + kOverlayThirdTurn) & 0xFFFF;
        }
    }
    s.overlaySpecialDraws += draws;
    return draws;
}

void Level_DrawSpecials(const QoHSpecial* specials, int32_t count) {
    if (!specials || count <= 0)
        return;
    const int32_t was = QoRndrFogSetEnable(0);
    for (int32_t i = 0; i < count; ++i)
        if (const QoMtx* at = specials[i].instance ? QoSpecialGetMtx(&specials[i]) : nullptr)
            QoSpecialDrawAt(&specials[i], at);
    QoRndrFogSetEnable(was);
}

void Level_DrawSky(const QoHSpecial* sky) {
    if (!sky || !sky->instance)
        return;
    const float k = QoCameraCurrent->farclip * kSkyScale;
    QoMtx at = {};
    at.m[0][0] = at.m[1][1] = at.m[2][2] = k;
    at.m[3][0] = QoCameraCurrent->mtx.m[3][0];
    at.m[3][1] = QoCameraCurrent->mtx.m[3][1];
    at.m[3][2] = QoCameraCurrent->mtx.m[3][2];
    at.m[3][3] = 1.0f;
    const int32_t was = QoRndrFogSetEnable(0);
    QoSpecialDrawAt(sky, &at);
    QoRndrFogSetEnable(was);
}

void Level_SetClipAndFog(const LevelData* level, const LevelClipOverride* override,
                         QoCamera* camera, uint32_t colours[2]) {
    if (!level || !camera)
        return;
    const float nearClip =
        override && override->nearClip != 0.0f ? override->nearClip : level->nearclip;
    const float farClip =
        float(override && override->farClip != 0 ? override->farClip : level->farclip);
    // A level without its distances (zero, or nonsense) keeps the camera's.
    if (nearClip > 0.0f && farClip > nearClip) {
        camera->nearclip = nearClip;
        camera->farclip = farClip;
    }
    if (!colours)
        return;
    const GameRenderState& s = Game_RenderState;
    if (ScreenOverlays_ordinaryCamera(s) && s.fadeLevel >= 1.0f) {
        // The level keeps the two colours channel by channel: red of the
        // first, red of the second, green..., as its clear colours.
        const uint8_t* c = level->backgroundColours;
        for (int32_t i = 0; i < 2; ++i)
            colours[i] = uint32_t(c[i]) << 16 | uint32_t(c[2 + i]) << 8 | uint32_t(c[4 + i]);
        return;
    }
    float fog[6];
    Hud_FogColoursAtCamera(fog);
    float f = 1.0f;
    if (s.fadeHook)
        s.fadeHook(&f);
    for (int32_t i = 0; i < 2; ++i)
        colours[i] = f != 1.0f ? ScreenOverlays_scale(ScreenOverlays_pack(fog + 3 * i), f)
                               : ScreenOverlays_pack(fog + 3 * i);
}

void Camera_SetAspect(bool wide) {
    CameraAspect& a = Camera_Aspect;
    if (!wide) {
        if (!a.locked)
            a.factor1 = a.factor2 = 0.75f;
        ApiText_SetAspect(1.0f, 1.0f);
        return;
    }
    const float ratio = GetScreenAspectRatio();
    if (!a.locked) {
        a.factor1 = 1.0f / ratio;
        a.factor2 = (a.factor1 + 0.75f) * 0.5f;
    }
    const float text = 1.3333334f / ratio;
    ApiText_SetAspect(text, text);
}

float Overlay_DrawLetterbox(bool narrow) {
    const GameRenderState& s = Game_RenderState;
    const float p = s.letterboxProgress;
    if (!(p > 0.0f))
        return 0.0f;
    float h = s.letterboxTall || Cutscene_LetterboxTall() ? kLetterboxTallBar : kLetterboxBar;
    if (narrow)
        h = (4.0f * h - 0.5f) / 3.0f;
    if (h < kLetterboxLeast)
        h = kLetterboxLeast;
    const float m = std::sin(std::fmin(p, 1.0f) * 1.5707964f) * h * kLetterboxScreenH;
    ScreenOverlays_rect(s.letterboxMaterial, -kLetterboxMargin, -kLetterboxMargin,
                        kLetterboxScreenW, m + kLetterboxMargin, kLetterboxColour);
    ScreenOverlays_rect(s.letterboxMaterial, -kLetterboxMargin, kLetterboxScreenH - m,
                        kLetterboxScreenW, m + kLetterboxMargin, kLetterboxColour);
    Cutscene_DrawLetterboxOverlay();
    return m;
}

void Overlay_DebugBarsAndGrab() {
    GameRenderState& s = Game_RenderState;
    if (s.debugBars) {
        const float w = kLetterboxScreenW / float(kDebugBars);
        for (int32_t i = 0; i < kDebugBars; ++i) {
            const uint32_t colour = 0xFF000000u | (0xFFu << (16 - 8 * (i % 3)));
            ScreenOverlays_rect(nullptr, float(i) * w, 0.0f, w, kLetterboxScreenH, colour);
        }
    }
    if (!s.grabPending)
        return;
    if (s.grabCountdown <= 0)
        s.grabCountdown = s.grabCountdownSetting;
    --s.grabCountdown;
    // The grab itself copies the frame into the still texture when one
    // exists; the still starts transparent.
    if (s.stillTexture)
        QoStillTexRequestCopy();
    s.stillAlpha = 0.0f;
    if (s.grabCountdown <= 0)
        s.grabPending = 0;
}

void StillScreen_Draw(bool clear) {
    const GameRenderState& s = Game_RenderState;
    if (clear)
        QoRndrSetViewClear(kStillClearFlags, 0xFF000000u, 1.0f);
    if (!s.stillMaterial)
        return;
    const QoCamera* c = QoCameraCurrent;
    const float d = kStillDepth * c->nearclip;
    const float sx = c->proj.m[0][0] != 0.0f ? d / c->proj.m[0][0] : d;
    const float sy = c->proj.m[1][1] != 0.0f ? d / c->proj.m[1][1] : d;
    const float fade = s.fadeLevel < 1.0f ? s.fadeLevel : 1.0f;
    // The picture's alpha, fade x 128 with 128 opaque, as the vertex alpha
    // the device blends by (255 opaque); its colours as they stand.
    const int32_t picture = int32_t(fade * 128.0f);
    const uint32_t alpha = uint32_t((picture < 0 ? 0 : picture) * 255 / 128) & 0xFF;
    if (!QoPrim3dBegin(kQoPrimTypeTriList, kOverlayPrimFormat, s.stillMaterial, &c->mtx, 6, 0, 0,
                       nullptr))
        return;
    const float xs[4] = {-sx, sx, sx, -sx}, ys[4] = {sy, sy, -sy, -sy};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    const int32_t was = QoRndrFogSetEnable(0);
    for (int32_t i : {0, 1, 2, 0, 2, 3}) {
        QoPrimVtxColourRaw(0, alpha << 24 | 0xFFFFFFu);
        QoPrimVtxUV(0, us[i], vs[i]);
        QoPrimVtxPos(0, xs[i], ys[i], d);
    }
    QoPrim3dEnd(0);
    QoRndrFogSetEnable(was);
}

void Game_RenderFadeScreen() {
    GameRenderState& s = Game_RenderState;
    // The game camera reset (and the current camera given back after: the
    // view's later steps read it).
    const QoCamera kept = *QoCameraCurrent;
    QoCamera& cam = s.camera;
    QoMtxSetIdentity(&cam.mtx);
    if (cam.nearclip <= 0.0f) {
        cam.fov = 0.75f;
        cam.nearclip = kOverlayNearClip;
        cam.farclip = kOverlayFarClip;
    }
    QoRndrSetCamera(nullptr, &cam, 0);
    // The clear: the whole screen in the fade colour, shading from the top
    // colour to the bottom one when they differ, in a pass over what the
    // view drew so far and under the overlay specials.
    ScreenOverlays_screen(s.fadeColours[0], s.fadeColours[1]);
    if (s.fadeColours[0] != s.fadeColours[1])
        ++s.fadeScreenGradients;
    ++s.fadeScreens;
    s.lastFadeClear = s.fadeColours[0];
    if (s.fadeLevel != 1.0f)
        Overlay_DrawSpecials(1.0f - s.fadeLevel, false);
    // The specials' pass is closed under the game camera they are placed for.
    ScreenOverlays_closePass();
    static QoCamera back;
    back = kept;
    QoRndrSetCamera(nullptr, &back, 0);
}

void Game_RenderPreOverlays() {
    GameRenderState& s = Game_RenderState;
    const bool fading = s.fadeLevel < 1.0f;
    const bool transition = s.transitionId != -1;
    // 1. The covered screen: the view's draws so far in a pass under it.
    if (s.covered && !transition) {
        ScreenOverlays_closePass();
        if (fading)
            Game_RenderFadeScreen();
        else
            ScreenOverlays_screen(0xFF000000u, 0xFF000000u);
    }
    // 2. The still picture.
    if (s.forcedStill != 2 && s.covered && s.stillTexture && !transition)
        StillScreen_Draw(s.clearOn != 0);
    s.clearOn = 1;
    // 3. The cover word for the next frame.
    bool covered = s.covered != 0;
    bool decided = false;
    if (s.paused && !s.pausedBefore && !transition) {
        s.grabPending = 1;
        s.grabRequested = 1;
    } else if (!s.paused && s.pausedBefore) {
        covered = false;
    }
    s.pausedBefore = s.paused;
    const bool areaFlagged = (s.areaFlags & 2) != 0;
    if (s.requestId != -1 && s.requestFlag) {
        covered = decided = true;
    } else if ((s.cameraMode == 2 && s.prevCameraMode == 1) ||
               (s.cameraMode == 1 && (areaFlagged || s.coverSwitch)) || s.cameraMode == 2 ||
               ((s.cameraModeFlags & 0x1000000) && areaFlagged)) {
        covered = decided = true;
    } else if (s.fadeLevel > 0.0f && s.fadeLevel < 1.0f) {
        covered = decided = true;
    } else if (s.paused && !s.grabPending) {
        covered = !(s.coverHook && s.coverHook() != 0);
        decided = true;
    }
    if (!decided)
        covered = s.forcedStill == 2;
    if (s.neverCover)
        covered = false;
    s.forcedStill = 0;
    s.covered = covered ? 1 : 0;
}

void Game_RenderViewScreens() {
    GameRenderState& s = Game_RenderState;
    // A running screen transition draws its own cover (the overlay system
    // draws it over the frame): the frame shows no fade screen or still
    // picture of its own under it, and is not left covered after it.
    const FadeBase* fade = Fade_GetCurrent();
    s.fadeLevel = 1.0f;
    s.transitionId = fade && fade->active ? fade->GetKind() : -1;
    const uint32_t* colour = Fade_GetColour();
    s.fadeColours[0] = s.fadeColours[1] = 0xFF000000u | (colour ? *colour : 0u);
    s.paused = Game_Paused ? 1 : 0;
    const int32_t before = s.fadeScreens;
    Game_RenderPreOverlays();
    if (s.fadeScreens != before) {
        ++s.fadeRun;
    } else if (s.fadeRun > 0) {
        char line[96];
        std::snprintf(line, sizeof line, "fade screen: %d frames in colour 0x%08x\n",
                      int(s.fadeRun), unsigned(s.lastFadeClear));
        QoDebugPrint(line);
        s.fadeRun = 0;
    }
}

void ScreenOverlaysResetForTests() {
    Game_RenderState = GameRenderState{};
    Camera_Aspect = {0.75f, 0.75f, 0};
}
