/*
 * Sets up the engine's render views for single or shared play and supplies the callbacks that draw
 * them. GameViews_Setup clears the views, then installs either view 1 alone or one view per player
 * record, and the installed callbacks do the drawing phase by phase. Set-up stores the view base,
 * render view indices and overlay view in the camera state; the drawing side reads them back to
 * find the player, camera and divider for the view being drawn. Set-up writes through
 * Game_CoopCamState while the divider, glow and listener code reads GameCam, so the two must be
 * the same state.
 */
#include "game/flow/GameViews.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "davade/qosound/qosoundengine.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ThingManager.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameRender.h"
#include "game/flow/GameSplitView.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameCamViews.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/hud/ControlsOverlay.h"
#include "game/hud/HudSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamedraw.h"

#include <cmath>

// Nonzero moves the overlay callback from the player views to engine view 0. Only
// GameViews_SetupPlayers reads it, so a change takes effect at the next set-up.
constinit uint8_t GameViews_NoOverlay = 0;
constinit uint8_t GameViews_SplitFreeze = 0;
constinit uint8_t GameViews_SingleView = 0;
constinit int32_t GameViews_GameState = -1;
constinit uint32_t Game_MessageFlags = 0;
constinit GameViewsDebugSwitches GameViews_DebugSwitches = {};
using GameViews_Hook = void (*)();
// When set, it runs in place of GameView_SetCamera, so a hook has to set the renderer's camera
// itself.
constinit GameViews_Hook GameViews_CameraHook = nullptr;

namespace {

constexpr uint32_t kGameViews_clearFlags = 0xB00;
// The camera behind a character without a co-op camera: back and up.
constexpr float kGameViews_lookBack = 0.25f;
constexpr float kGameViews_lookUp = 2.5f;
// The whole screen in the 2-D batches' coordinates (the 640 x 224 virtual
// screen); batches take these as they are, whatever the screen mode.
constexpr float kGameViews_screenW = 640.0f;
constexpr float kGameViews_screenH = 224.0f;
constexpr int32_t kGameViews_primFormat = 0x25;  // a 2-D position and a colour

constinit QoCamera GameViews_camera = {};
// The HUD's arrow special, looked up once.
constinit QoHSpecial GameViews_arrow = {};
constinit uint8_t GameViews_arrowLooked = 0;

uint32_t GameViews_clearColour() {
    return g_gameFramework ? g_gameFramework->frameState.clearColour : 0u;
}

bool GameViews_inLevel() { return GameViews_GameState == 10 || GameViews_GameState == 11; }

bool GameViews_levelHidden() {
    const WorldInfo* w = WorldInfo_Current;
    return !w || (w->thingManager && w->thingManager->renderSuspended);
}

// View mode 1; mode 2 with a view; mode 0 with more than one.
bool GameViews_playerViewsOn(const GameCamState& s) {
    // Full mode with a single view is left out: GameViews_Setup then installs the plain single
    // view.
    return s.viewMode == kGameViewModeInsets ||
           (s.viewMode == kGameViewModeSplit && s.viewCount >= 1) ||
           (s.viewMode == kGameViewModeFull && s.viewCount > 1);
}

void GameViews_metaPhase(int32_t phase) {
    ThingMetaManager* meta = GetThingMetaManager();
    if (meta && meta->renderData)
        meta->RenderPhase(phase, meta->renderData);
}

void GameViews_viewsChanged() {
    if (ThingMetaManager* meta = GetThingMetaManager())
        meta->ViewsChanged();
}

// Only a post-effect target that belongs to one of the records is taken back; another target on
// the view is left alone. Finding the records needs the camera state, so without one the target
// stays.
void GameViews_clearView(int32_t v) {
    QoEngineView& view = QoEngineViews[v];
    view.active = 0;
    view.clearColour = 0;
    view.backgroundCount = 0;
    // A target lent during a split blend goes back.
    if (const GameCamState* s = Game_CoopCamState)
        for (const GameView& record : s->records)
            if (record.targetHandle && view.postEffectTarget == record.targetHandle)
                view.postEffectTarget = 0;
    for (int32_t p = 0; p < kQoViewPhases; ++p) {
        view.callbacks[p] = nullptr;
        view.callbackArguments[p] = nullptr;
    }
}

void GameViews_install(int32_t v, bool overlay) {
    QoEngineViewSetClear(v, kGameViews_clearFlags, GameViews_clearColour(), 1.0f);
    QoEngineView& view = QoEngineViews[v];
    view.callbacks[kGameViewPhaseMain] = GameView_RenderMain;
    view.callbacks[kGameViewPhaseHook] = GameView_RenderPhaseHook;
    view.callbacks[kGameViewPhaseSplit] = GameView_RenderSplitOverlay;
    view.callbacks[kGameViewPhaseOverlay] = overlay ? GameView_RenderOverlay : nullptr;
}

// A quad of four screen points (fractions) as two triangles, each corner
// with its own colour.
void GameViews_quad(const float pts[8], const uint32_t colours[4]) {
    QoMaterial* material = QoPrimGetDefaultMtl(&QoPrimDefaultMtl2D);
    if (!QoPrim2dBegin(kQoPrimTypeTriList, kGameViews_primFormat, material, 6, 0))
        return;
    // Both triangles share the diagonal from corner 0 to corner 2, so the corners must come in
    // order round the quad. The six indices match the six vertices announced above.
    for (int32_t i : {0, 1, 2, 0, 2, 3}) {
        QoPrimVtxColour(0, colours[i]);
        QoPrimVtxPos2D(0, pts[i * 2] * kGameViews_screenW, pts[i * 2 + 1] * kGameViews_screenH,
                       0.0f);
    }
    QoPrim2dEnd(0);
}

// The view's polygon as its engine view's background polygon (in the 2-D
// coordinates of the screen), which the view loop draws first and which cuts
// the view to its side of the split; none (null, or a polygon of fewer than
// 3 points) clears it.
void GameViews_stencilPolygon(int32_t v, const GameView* record) {
    QoEngineView& view = QoEngineViews[v];
    // The count goes to zero first and gets its value only after the points are written, so a
    // rejected polygon leaves none behind. The screen centre (0.5, 0.5) becomes (320, 112).
    view.backgroundCount = 0;
    if (!record || record->pointCount < 3 || record->pointCount > kGameViewPolygonPoints)
        return;
    for (int32_t p = 0; p < record->pointCount; ++p) {
        view.backgroundPoints[p][0] = record->polygon[p][0] * kGameViews_screenW;
        view.backgroundPoints[p][1] = record->polygon[p][1] * kGameViews_screenH;
    }
    view.backgroundCount = record->pointCount;
}

}  // namespace

int32_t GameViews_Setup() {
    GameCamState* s = Game_CoopCamState;
    QoEngineViewSetClear(0, kGameViews_clearFlags, GameViews_clearColour(), 1.0f);
    // A base kept from the last set-up is where clearing starts; after GameCam_ResetViews it is 0
    // and clearing starts at view 1. View 0 only has its clear settings renewed.
    const int32_t from = s && s->viewBase > 0 ? s->viewBase : 1;
    for (int32_t v = from; v < kQoEngineViews; ++v)
        GameViews_clearView(v);
    if (!s)
        return 1;
    s->viewBase = 1;
    if (GameViews_playerViewsOn(*s)) {
        GameViews_SingleView = 0;
        GameViews_SetupPlayers(s);
        return 1;
    }
    GameViews_install(1, true);
    GameViews_SingleView = 1;
    GameViews_viewsChanged();
    return 1;
}

void GameViews_SetupPlayers(GameCamState* s) {
    const bool blend = GameCam_IsSplitBlendActive();
    // Only the engine's views past the base can be drawn.
    int32_t count = s->viewCount;
    // With base 1, record 0 draws in engine view 1 and record 1 in engine view 2. The two limits
    // keep the loop inside both the engine views and the records.
    if (count > kQoEngineViews - s->viewBase)
        count = kQoEngineViews - s->viewBase;
    if (count > kGameViewRecords)
        count = kGameViewRecords;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t v = s->viewBase + i;
        GameView& record = s->records[i];
        record.ownerKey = static_cast<int8_t>(v);
        record.renderView = v;
        record.fullScreen = 1;
        GameViews_install(v, !GameViews_NoOverlay);
        // The stencil polygon of the second view: the first view, or every
        // view while the split blends.
        record.secondViewFlag = static_cast<uint8_t>(i == 0 || blend);
        GameViews_stencilPolygon(v, blend ? &record : nullptr);
        // The loop leaves the last view here during a blend and the first view otherwise: with
        // base 1 and two views, 2 or 1. GameView_RenderSplitOverlay draws its shared parts only in
        // that view.
        if (i == 0 || blend)
            s->overlayView = v;
        // While the split blends, the render view after this one borrows the
        // view's render target; otherwise it has none of the views'.
        const int32_t next = v + 1;
        // The last engine view has no neighbour to lend to. Writing 0 outside a blend also takes
        // back a target lent by an earlier set-up.
        if (next < kQoEngineViews)
            QoEngineViews[next].postEffectTarget = blend ? record.targetHandle : 0;
    }
    // The player views were installed without the overlay in this case, so view 0 draws it
    // instead.
    if (GameViews_NoOverlay)
        QoEngineViews[0].callbacks[kGameViewPhaseOverlay] = GameView_RenderOverlay;
    GameViews_viewsChanged();
}

void GameView_RenderMain(int32_t, void*) {
    if (GameViews_levelHidden())
        return;
    const GameCamState* s = Game_CoopCamState;
    if (s && GameViews_playerViewsOn(*s) && !GameViews_SplitFreeze) {
        if (GameViews_CameraHook)
            GameViews_CameraHook();
        else
            GameView_SetCamera();
    }
    if (Game_CoopCamState && g_gameFramework)
        static_cast<ZuboGameFramework*>(g_gameFramework)->UpdateIrradiance();
    GameViews_metaPhase(0);
}

void GameView_RenderPhaseHook(int32_t, void*) {
    GameViews_metaPhase(8);
    GameViews_metaPhase(10);
}

void GameView_SetCamera() {
    const GameCamState* s = Game_CoopCamState;
    if (!s)
        return;
    // View 0 is counted whatever its active flag, then the unbroken run of active views after it.
    // With base 1 the count must reach 2, so no camera is set unless view 1 is active.
    int32_t enabled = 0;
    while (enabled < kQoEngineViews && (enabled == 0 || QoEngineViews[enabled].active))
        ++enabled;
    if (enabled < s->viewBase + 1)
        return;
    // The main camera is the fallback: it is set unchanged when the slot has no player, record or
    // character, and it supplies everything but the matrix where only the matrix is replaced
    // below.
    GameViews_camera = QoCameraMain;
    const int32_t slot = GameCam_GetCurrentView();
    int32_t player = -1;
    for (int32_t p = 0; p < kGameCamPlayers && player < 0; ++p)
        if (slot >= 0 && GameCam_GetPlayerView(p) == slot)
            player = p;
    const GameView* record = GameCam_GetPlayerViewRecord(slot);
    GameObject* character = player >= 0 ? Player_GetCharacter(player) : nullptr;
    if (record && character) {
        if (s->viewMode == kGameViewModeSplit) {
            // The record's camera is used as it stands, so whoever fills the record must leave its
            // derived matrices current. The branches below change the matrix and therefore refresh
            // them here.
            GameViews_camera = record->camera;
            QoRndrSetViewport(record->offset[0], record->offset[1], 1.0f, 1.0f, 0);
        } else if (Game_CoopCameraManager && Game_CoopCameraManager->active) {
            // Slot 0 follows the shared game camera and the other slots their own; a slot without
            // a camera keeps the main camera's matrix.
            if (slot == 0) {
                GameViews_camera.mtx = GameCam_Main.renderMatrix;
            } else if (const GameCamRecord* cam = GameCam_GetPlayerCamera(slot)) {
                GameViews_camera.mtx = cam->camera.mtx;
            }
            QoCameraUpdateMatrices(&GameViews_camera);
        } else {
            // Behind the character: the default camera turned to its heading,
            // 0.25 back and 2.5 up.
            QoMtx turn, turned;
            QoMtxSetRotY(&turn, character->heading);
            QoMtxMul3x3(&turned, &GameViews_camera.mtx, &turn);
            // The camera is pulled back along row 2, and row 3 is its position. For a character at
            // (10, 0, 5) and a row 2 of (0, 0, 1), it lands at (10, 2.5, 4.75).
            const QoVec& at = character->pos;
            turned.m[3][0] = at.x - turned.m[2][0] * kGameViews_lookBack;
            turned.m[3][1] = at.y - turned.m[2][1] * kGameViews_lookBack + kGameViews_lookUp;
            turned.m[3][2] = at.z - turned.m[2][2] * kGameViews_lookBack;
            turned.m[3][3] = 1.0f;
            GameViews_camera.mtx = turned;
            QoCameraUpdateMatrices(&GameViews_camera);
        }
    }
    QoRndrSetCamera(nullptr, &GameViews_camera, 0);
}

void GameView_RenderSplitOverlay(int32_t, void*) {
    GameViews_metaPhase(6);
    if (GameViews_inLevel()) {
        // GameView_SetCamera may have left one view's offset and player camera in the renderer.
        // What follows is placed on the whole screen, so both are replaced first.
        QoRndrSetViewport(0.0f, 0.0f, 1.0f, 1.0f, 0);
        GameViews_camera = QoCameraMain;
        QoRndrSetCamera(nullptr, &GameViews_camera, 0);
        if (!Game_Paused && !Cutscene_IsPlaying(0))
            QoSeamCall("Cutscene_DrawHintOverlay");
        // The shared parts are drawn in one view only, so they do not appear twice. The order puts
        // the divider under the transitions and the glow over them.
        if (QoViewCurrentIndex == GameCam.overlayView) {
            if (!GameViews_levelHidden())
                GameView_DrawSplitDivider();
            // The screen transitions over both views.
            ThingMetaManager* meta = GetThingMetaManager();
            if (g_overlaySystem && meta && meta->renderData)
                g_overlaySystem->Render(7, meta->renderData);
            GameView_DrawSplitGlow();
            QoSeamCall("ScreenTransitions_EndOverlays");
        }
    }
    GameViews_metaPhase(11);
}

void GameView_RenderOverlay(int32_t, void*) {
    QoSeamCall("Framework_OverlayStep");
    if (GameViews_inLevel() && Game_Panel)
        Game_Panel->RenderOverlay(WorldInfo_Current);
    // The world's message at the HUD position (scale 0.8, colour 255, 191, 0),
    // shown once.
    if ((Game_MessageFlags & kGameMessageShow) && WorldInfo_Current &&
        WorldInfo_Current->messageRecord) {
        QoSeamCall("Hud_DrawMessage");
        // The flag is dropped only after a draw, so a message asked for before its record exists
        // stays pending. With the overlay on several views, only the first to run shows it.
        Game_MessageFlags &= ~kGameMessageShow;
    }
    if (Game_MessageFlags & kGameMessageExtraOverlay)
        QoSeamCall("Hud_ExtraOverlay");
    // The controller set-up overlay over the HUD (nothing while it is shut).
    Controls_Draw();
    GameViews_metaPhase(7);
}

namespace {

// The divider band along P-Q, `width` virtual pixels across, as `steps`
// segments: a filled strip, or (lines) its two edges and the segments'
// cross lines.
void GameViews_dividerBand(const GameSplitGeometry& g, float width, int32_t steps, bool lines) {
    const float px = g.p[0] * kGameViews_screenW, py = g.p[1] * kGameViews_screenH;
    const float qx = g.q[0] * kGameViews_screenW, qy = g.q[1] * kGameViews_screenH;
    const float dx = qx - px, dy = qy - py;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Coinciding end points would make the normal divide by zero; the negated test also turns away
    // a NaN length.
    if (!(len > 0.0f) || steps < 1)
        return;
    // The normal is taken in virtual pixels, so the width is in those pixels too. A line from
    // (0.5, 0) to (0.5, 1) has length 224 and, at width 2, an offset of (-1, 0), which puts its
    // edges at x 319 and 321.
    const float nx = -dy / len * width * 0.5f, ny = dx / len * width * 0.5f;
    QoMaterial* material = QoPrimGetDefaultMtl(&QoPrimDefaultMtl2D);
    const uint32_t black = GameView_ScreenDim(0xFF000000u);
    if (lines) {
        for (int32_t i = 0; i < steps; ++i) {
            const float t0 = float(i) / float(steps), t1 = float(i + 1) / float(steps);
            const float ax = px + dx * t0, ay = py + dy * t0, bx = px + dx * t1, by = py + dy * t1;
            // Plain black goes in because GameView_DrawLine2D dims its colour itself; passing the
            // dimmed one would halve it twice.
            GameView_DrawLine2D((ax - nx) / kGameViews_screenW, (ay - ny) / kGameViews_screenH,
                                (bx - nx) / kGameViews_screenW, (by - ny) / kGameViews_screenH,
                                0xFF000000u);
            GameView_DrawLine2D((ax + nx) / kGameViews_screenW, (ay + ny) / kGameViews_screenH,
                                (bx + nx) / kGameViews_screenW, (by + ny) / kGameViews_screenH,
                                0xFF000000u);
        }
        return;
    }
    if (!QoPrim2dBegin(kQoPrimTypeTriStrip, kGameViews_primFormat, material,
                       uint32_t(steps + 1) * 2, 0))
        return;
    // There is one more cross-section than steps, with two vertices each: 3 steps give 8 vertices.
    // The loop must include the last step to supply the number announced above.
    for (int32_t i = 0; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        const float x = px + dx * t, y = py + dy * t;
        QoPrimVtxColour(0, black);
        QoPrimVtxPos2D(0, x - nx, y - ny, 0.0f);
        QoPrimVtxColour(0, black);
        QoPrimVtxPos2D(0, x + nx, y + ny, 0.0f);
    }
    QoPrim2dEnd(0);
}

}  // namespace

// The mask removes the bit that shifts from one byte into the next. Alpha is halved like the other
// channels, so 0xFF00FF00 becomes 0x7F007F00.
uint32_t GameView_ScreenDim(uint32_t colour) {
    if (!GameViews_DebugSwitches.screenDim)
        return colour;
    // Each channel halved.
    return (colour >> 1) & 0x7F7F7F7Fu;
}

void GameView_DrawLine2D(float x0, float y0, float x1, float y1, uint32_t colour) {
    QoMaterial* material = QoPrimGetDefaultMtl(&QoPrimDefaultMtl2D);
    if (!QoPrim2dBegin(kQoPrimTypeLineList, kGameViews_primFormat, material, 2, 0))
        return;
    const uint32_t c = GameView_ScreenDim(colour);
    QoPrimVtxColour(0, c);
    QoPrimVtxPos2D(0, x0 * kGameViews_screenW, y0 * kGameViews_screenH, 0.0f);
    QoPrimVtxColour(0, c);
    QoPrimVtxPos2D(0, x1 * kGameViews_screenW, y1 * kGameViews_screenH, 0.0f);
    QoPrim2dEnd(0);
}

void GameView_DrawSplitOutline() {
    const GameCamState& s = GameCam;
    for (int32_t r = 0; r < 2; ++r) {
        const GameView& v = s.records[r];
        if (v.pointCount < 2 || v.pointCount > kGameViewPolygonPoints)
            continue;
        if (r == 1 && v.pointCount < 4)
            continue;
        const uint32_t colour = r == 0 ? 0xFF0000FFu : 0xFF00FF00u;
        for (int32_t i = 0; i < v.pointCount; ++i) {
            const float* a = v.polygon[i];
            const float* b = v.polygon[(i + 1) % v.pointCount];
            GameView_DrawLine2D(a[0], a[1], b[0], b[1], colour);
        }
    }
}

void GameView_DrawCentreLine(const GameView* view) {
    if (view)
        GameView_DrawLine2D(0.5f, 0.5f, view->target[0], view->target[1], 0xFF0000FFu);
}

void GameView_DrawSplitDividerLines() {
    if (GameCam.split.crosses)
        GameViews_dividerBand(GameCam.split, 2.0f, kGameSplitDividerSteps, true);
}

void GameView_DrawSplitDivider() {
    const GameCamState& s = GameCam;
    if (s.viewMode != kGameViewModeSplit)
        return;
    if (QoViewCurrentIndex != s.viewBase + 1)
        return;  // only over the second view
    const GameViewsDebugSwitches& d = GameViews_DebugSwitches;
    // The debug rectangle returns early and so replaces the divider. It comes before the blend
    // test, so it needs no line that crosses the screen.
    if (d.split && d.splitWord) {
        // The first view's rectangle outlined in grey.
        const GameView& v = s.records[0];
        const float x0 = v.centre[0] - v.size[0] * 0.5f, x1 = v.centre[0] + v.size[0] * 0.5f;
        const float y0 = v.centre[1] - v.size[1] * 0.5f, y1 = v.centre[1] + v.size[1] * 0.5f;
        GameView_DrawLine2D(x0, y0, x1, y0, 0x80808080u);
        GameView_DrawLine2D(x1, y0, x1, y1, 0x80808080u);
        GameView_DrawLine2D(x1, y1, x0, y1, 0x80808080u);
        GameView_DrawLine2D(x0, y1, x0, y0, 0x80808080u);
        return;
    }
    if (!GameCam_IsSplitBlendActive() || !s.split.crosses)
        return;
    const GameView& record = s.records[1];
    if (record.straightDivider) {
        // Straight: the band in three parts from border to border.
        GameViews_dividerBand(s.split, kGameSplitDividerWidth, 3, false);
        return;
    }
    GameViews_dividerBand(s.split, kGameSplitDividerWidth, kGameSplitDividerSteps, false);
    if (d.outlines) {
        GameView_DrawSplitOutline();
        GameView_DrawCentreLine(&record);
    }
}

void GameView_DrawSplitGlow() {
    GameCamState& s = GameCam;
    if (Cutscene_IsPlaying(0)) {
        // A zero timer makes GameView_SplitGlowQuad refuse its bands, so the glow does not resume
        // after the cutscene unless the timer is set again.
        s.splitTimers[0] = 0.0f;
        return;
    }
    for (int32_t band = 0; band < kGameSplitGlowBands; ++band) {
        float pts[8];
        int32_t alpha = 0;
        if (!GameView_SplitGlowQuad(&s, band, pts, &alpha))
            break;
        // The band fades in from its far edge (full alpha) to the line.
        const uint32_t a = static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu;
        const uint32_t colours[4] = {0xFFFFFFFFu, a, a, 0xFFFFFFFFu};
        GameViews_quad(pts, colours);
    }
}

bool GameCam_SetListeners() {
    const GameCamState& s = GameCam;
    const bool two = GameCam_IsSplitBlendActive() && s.viewCount >= 2 &&
                     GameCam_GetPlayerViewRecord(1) != nullptr;
    if (two) {
        QoSoundSetListener(&s.records[0].camera.mtx.m[0][0], 0);
        QoSoundSetListener(&s.records[1].camera.mtx.m[0][0], 1);
    } else {
        QoSoundSetListener(&QoCameraMain.mtx.m[0][0], 0);
        // The second listener has to be cleared once the blend is over, or sounds would still be
        // heard from the second view's last place.
        QoSoundSetListener(nullptr, 1);
    }
    QoSoundSetListener(nullptr, 2);
    QoSoundSetListener(nullptr, 3);
    return two;
}

bool GameView_DrawEdgeArrow(const GameView* view, const float point[2], int32_t convention,
                            float alpha, float out[2]) {
    if (!view || !point || view->pointCount < 3 || view->pointCount > kGameViewPolygonPoints)
        return false;
    const float cx = view->centre[0], cy = view->centre[1];
    // Maps -1..1 to screen fractions. Convention 2 already has y running down; otherwise y runs up
    // and is flipped, so (1, 1) becomes (1, 0), the top right corner.
    const float px = (point[0] + 1.0f) * 0.5f;
    const float py = convention == 2 ? (point[1] + 1.0f) * 0.5f : (1.0f - point[1]) * 0.5f;
    const float dx = px - cx, dy = py - cy;
    const int32_t n = view->pointCount;
    for (int32_t i = 0; i < n; ++i) {
        const float* a = view->polygon[i];
        const float* b = view->polygon[(i + 1) % n];
        const float ex = b[0] - a[0], ey = b[1] - a[1];
        // Cross products solve centre + t * d = a + u * e. A zero denominator means the edge is
        // parallel to the direction or has no length, or the point is the centre itself, so there
        // is no single crossing.
        const float denom = dx * ey - dy * ex;
        if (denom == 0.0f)
            continue;
        const float wx = a[0] - cx, wy = a[1] - cy;
        const float t = (wx * ey - wy * ex) / denom;  // along centre -> point
        const float u = (wx * dy - wy * dx) / denom;  // along the edge
        // With t held to 1, an edge counts only when it lies between the centre and the point. A
        // point inside the polygon along with the centre therefore gets no arrow and the function
        // returns false.
        if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f)
            continue;
        // The arrow sits 85 percent of the way to the edge. With centre (0.5, 0.5), a full-screen
        // polygon and a point at fraction (2, 0.5), the right edge gives t = 1/3 and the arrow
        // goes to (0.925, 0.5).
        const float x = cx + dx * t * 0.85f, y = cy + dy * t * 0.85f;
        if (out) {
            out[0] = x;
            out[1] = y;
        }
        if (!GameViews_arrowLooked) {
            // Set before the search, so the search runs once whatever it finds; the overlay scene
            // has to be loaded by the first arrow.
            GameViews_arrowLooked = 1;
            QoSpecialFind(Hud_OverlayScene, &GameViews_arrow, "DownArrow");
        }
        // Zero points straight down the screen, as the arguments are (dx, dy). The factor is 65536
        // / (2 * pi), so a point to the right gives about 0x4000; the mask wraps the negative
        // angles of the left side, about -0x4000 to 0xC000.
        const int32_t angle =
            static_cast<int32_t>(std::atan2(dx, dy) * 10430.378f) & 0xFFFF;  // 16-bit units
        DrawModelScreenFaded(x * 2.0f - 1.0f, 1.0f - y * 2.0f, 1.0f, 0.35f, 0.35f, 0.35f, 0, 0,
                             angle, &GameViews_arrow, 0, alpha);
        return true;
    }
    return false;
}

// ---- Resets ---------------------------------------------------------------------

void GameCam_ResetViews() {
    GameCamState* s = Game_CoopCamState ? Game_CoopCamState : &GameCam;
    s->viewCount = 0;
    // A base of 0 makes the next GameViews_Setup clear from view 1 up. The view mode is left as it
    // is; GameCam_Clear changes that as well.
    s->viewBase = 0;
    s->splitTimers[0] = s->splitTimers[1] = 0.0f;
    s->resetRequest = 0;
    s->splitState = 0;
    s->splitAllowed = 0;
    s->splitFlag = 0;
    GameCam_ClearPlayerViews();
}

void GameCam_ResetViewsAndRefresh() {
    GameCam_ResetViews();
    // The reset has to come first, because a player that still holds a view is not given a new
    // one.
    GameCam_UpdatePlayerViews();
}

void GameCam_ReleaseAllViews() {
    for (int32_t player = 0; player < kGameCamPlayers; ++player)
        if (GameCam_GetPlayerView(player) >= 0)
            GameCam_RemovePlayerView(player);
}

void GameCam_Clear(GameCamState* s) {
    GameCam_ResetViews();
    if (s && s->viewMode != kGameViewModeNone)
        GameCam_SetViewMode(s, kGameViewModeNone);
}

// The engine views and the camera state keep what set-up wrote to them; only the globals defined
// here go back.
void GameViewsResetForTests() {
    GameViews_NoOverlay = 0;
    GameViews_SplitFreeze = 0;
    GameViews_SingleView = 0;
    GameViews_GameState = -1;
    Game_MessageFlags = 0;
    GameViews_DebugSwitches = {};
    GameViews_CameraHook = nullptr;
    GameViews_camera = {};
    GameViews_arrow = {};
    GameViews_arrowLooked = 0;
}
