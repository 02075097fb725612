/*
 * Divides the screen between two players when they move apart and joins it again when they meet or
 * one view has to go. GameCam_UpdateSplit drives it: it measures how far apart the players are on
 * the screen, then runs a state machine that sets the blend weights, the dividing line, the view
 * polygons and the clip planes. GameCam_CentreSplitViews turns those weights and targets into a
 * picture offset for the players' cameras. Nearly everything is shared through GameCamState, so
 * steps depend on values that earlier steps left there. In splitState, 0 resets, 1 waits unsplit,
 * 2 is split, 3 merges into one view and 4 changes player.
 */
#include "game/flow/GameSplitView.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qorndrhelpers.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qosplitclip.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qoview.h"
#include "dovidaz/Effects/EffectSeams.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/CameraFocus.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameCamViews.h"
#include "game/hud/HudSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstring>

// Pairs a share of the glow's half width with an alpha. The widest band is the faintest and the
// narrowest the strongest.
constinit const GameSplitGlowBand kGameSplitGlow[kGameSplitGlowBands] = {
    {0.8f, 24}, {0.5f, 56}, {0.25f, 96}, {0.075f, 128}};

namespace {

constexpr float kGameSplitView_pi = 3.14159265f;
// A full turn is 65536 units, so this is 65536 / (2 pi); half a turn comes to 32768.
constexpr float kGameSplitView_toAngle = 10430.378f;  // radians to 16-bit units

float GameSplitView_clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The sine ease (sin((t - 0.5) pi) + 1) / 2 of t in 0..1.
float GameSplitView_ease(float t) {
    // Flat at both ends: 0 gives 0, 0.25 gives about 0.146, 0.5 gives 0.5 and 1 gives 1.
    return (std::sin((t - 0.5f) * kGameSplitView_pi) + 1.0f) * 0.5f;
}

// Turns p in place about (cx, cy). Both differences are taken before p is written, since each
// result needs both. Screen y grows downward, so a positive angle looks clockwise.
void GameSplitView_rotate(float* p, float cx, float cy, float angle) {
    const float c = std::cos(angle), sn = std::sin(angle);
    const float x = p[0] - cx, y = p[1] - cy;
    p[0] = cx + x * c - y * sn;
    p[1] = cy + x * sn + y * c;
}

// A vector of no length stays as it is, which avoids dividing by zero.
void GameSplitView_normalise2(float* v) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (len > 0.0f) {
        v[0] /= len;
        v[1] /= len;
    }
}

// 16-bit angle of the direction a -> b (screen fractions).
int32_t GameSplitView_lineAngle(const float* a, const float* b) {
    // The result lies within half a turn either way and is not wrapped, so the difference of two
    // such angles must be cut to 16 bits before use.
    return static_cast<int32_t>(std::atan2(b[1] - a[1], b[0] - a[0]) * kGameSplitView_toAngle);
}

// Each view keeps its player's split-view shot as a merge or a player
// change starts.
void GameSplitView_keepShots(GameCamState* s) {
    for (int32_t i = 0; i < 2; ++i) {
        s->records[i].storedEye = GameCam_SplitCameras[i].eye;
        s->records[i].storedLook = GameCam_SplitCameras[i].lookPoint;
        // Stays set until state 0 of GameCam_SplitStep clears it.
        s->records[i].mergeTarget = 1;
    }
}

// The views' records for the view mode.
void GameSplitView_buildRecords(GameCamState* s) {
    // GameView_Set writes just part of a record, so the reset is what clears old polygons, weights
    // and offsets.
    for (GameView& v : s->records)
        GameView_Reset(&v);
    if (s->viewMode == kGameViewModeInsets) {
        const float full[4] = {1.0f, 1.0f, 0.75f, 0.75f};
        const float inset[4] = {1.0f, 1.0f, 0.6875f, 0.6875f};
        GameView_Set(&s->records[0], 0.5f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, full, 0, 0, 0);
        GameView_Set(&s->records[1], 0.15f, 0.15f, 0.28f, 0.28f, 1.9f, 1.9f, inset, 0, 1, 1);
        GameView_Set(&s->records[2], 0.125f, 0.625f, 0.28f, 0.28f, 1.9f, 1.9f, inset, 0, 1, 1);
        GameView_Set(&s->records[3], 0.875f, 0.125f, 0.28f, 0.28f, 1.9f, 1.9f, inset, 0, 1, 1);
    } else if (s->viewMode == kGameViewModeSplit) {
        const float first[4] = {1.0f, 1.0f, 0.75f, 0.75f};
        const float second[4] = {1.0f, 1.0f, 0.6875f, 0.6875f};
        const float none[4] = {0.0f, 0.0f, 0.75f, 0.75f};
        // Both player views cover the whole screen here. What divides them is the polygon from
        // GameCam_ViewPolygon, not their rectangles. The last two records get no size.
        GameView_Set(&s->records[0], 0.5f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, first, 0, 0, 0);
        GameView_Set(&s->records[1], 0.5f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, second, 0, 1, 0);
        GameView_Set(&s->records[2], 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, none, 0, 0, 0);
        GameView_Set(&s->records[3], 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, none, 0, 0, 0);
    } else {
        const float quarter[4] = {0.5f, 0.5f, 0.75f, 0.75f};
        const float centres[4][2] = {
            {0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
        for (int32_t i = 0; i < kGameViewRecords; ++i)
            GameView_Set(&s->records[i], centres[i][0], centres[i][1], 0.5f, 0.5f, 0.5f, 0.5f,
                         quarter, 0, i != 0, 0);
    }
}

}  // namespace

// ---- View records -------------------------------------------------------------

void GameView_Reset(GameView* view) {
    if (!view)
        return;
    // The render target and its material are made once a run and stay.
    QoTexture* const target = view->renderTarget;
    const int32_t handle = view->targetHandle;
    QoMaterial* const material = view->material;
    // Clears the whole record, which is why the three kept members are copied out first and put
    // back afterwards.
    std::memset(static_cast<void*>(view), 0, sizeof *view);
    view->renderTarget = target;
    view->targetHandle = handle;
    view->material = material;
    view->camera = QoCameraMain;
    view->fullScreen = 1;
    // The view keeps the main camera's other settings but starts with an identity matrix, so it
    // has no placement until a camera is stored in it.
    view->camera.mtx = QoMtx{};
    for (int32_t i = 0; i < 4; ++i)
        view->camera.mtx.m[i][i] = 1.0f;
}

void GameView_Set(GameView* view, float cx, float cy, float w, float h, float dw, float dh,
                  const float factors[4], int32_t flag0, int32_t flag1, int32_t flag2) {
    if (!view)
        return;
    view->centre[0] = cx;
    view->centre[1] = cy;
    view->size[0] = w;
    view->size[1] = h;
    view->defaultSize[0] = dw;
    view->defaultSize[1] = dh;
    for (int32_t i = 0; i < 4; ++i)
        view->sizeFactors[i] = factors ? factors[i] : 0.0f;
    // Both sides must reach 1 for a view to count as full screen; a view 1 wide and 0.5 high does
    // not.
    view->fullScreen = (w >= 1.0f && h >= 1.0f) ? 1 : 0;
    view->flags[0] = flag0;
    view->secondView = static_cast<uint8_t>(flag1 != 0);
    view->kind = static_cast<uint8_t>(flag2);
    // The target starts at the view's centre and holds until GameCam_SetViewTargets moves it to
    // the player.
    view->target[0] = cx;
    view->target[1] = cy;
}

// Takes x, y pairs in screen fractions and copies them. A null list or a count out of range
// empties the polygon instead of cutting it short, so passing null and 0 is the way to clear it.
void GameView_SetPolygon(GameView* view, const float* points, int32_t count) {
    if (!view)
        return;
    if (!points || count < 0 || count > kGameViewPolygonPoints)
        count = 0;
    for (int32_t i = 0; i < count; ++i) {
        view->polygon[i][0] = points[i * 2];
        view->polygon[i][1] = points[i * 2 + 1];
    }
    view->pointCount = count;
}

void GameCam_SetViewMode(GameCamState* s, int32_t mode) {
    // Asking for the current mode again does nothing, so a running split keeps its records.
    if (!s || mode == s->viewMode)
        return;
    s->viewMode = mode;
    // A negative mode is stored, but the views and records stay as they were.
    if (mode < 0)
        return;
    if (mode <= kGameViewModeSplit) {
        s->recordCount = 2;
        // The records must be built before the targets, because GameView_CreateTargets takes the
        // texture sizes from them.
        GameSplitView_buildRecords(s);
        GameView_CreateTargets(s);
        return;
    }
    // Modes past the split mode have no player views, so those still held are given up and the
    // timers and record count go to zero.
    for (int32_t player = 0; player < kGameCamPlayers; ++player)
        if (s->playerView[player] >= 0)
            GameCam_RemovePlayerView(player);
    s->splitTimers[0] = 0.0f;
    s->splitTimers[1] = 0.0f;
    s->recordCount = 0;
}

namespace {

QoTexture* GameSplitView_target(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    return QoRndrCreateRenderTexture(width, height, 1, kQoTexUsageRenderTarget,
                                     kQoTexFormatArgbTarget, nullptr);
}

}  // namespace

void GameView_CreateTargets(GameCamState* s) {
    if (!s || s->targetsMade)
        return;
    // Targets need the device; without one nothing is made and the next mode
    // change tries again.
    if (!QoDevice || !QoDevice->device || QoScreenWidth <= 0 || QoScreenHeight <= 0)
        return;
    // Set once the device is known to be there; later calls return at the top.
    s->targetsMade = 1;
    const bool split = s->viewMode == kGameViewModeSplit;
    if (split && !s->sharedTarget)
        s->sharedTarget = GameSplitView_target(QoScreenWidth, QoScreenHeight);
    // The shared target takes one handle for every record.
    const int32_t sharedHandle = split ? QoRenderTargetAdd(s->sharedTarget) : 0;
    for (GameView& v : s->records) {
        if (v.material)
            continue;
        QoMaterial* m = QoMtlCreate(-1, 0);
        if (!m)
            continue;
        v.material = m;
        const float fw = v.size[0], fh = v.size[1];
        // In split mode the records share one screen-sized texture. Otherwise the size follows the
        // record's share, cut to whole pixels: 0.28 of a 1280 wide screen gives 358.
        QoTexture* t = split
                           ? s->sharedTarget
                           : GameSplitView_target(static_cast<int32_t>(fw * float(QoScreenWidth)),
                                                  static_cast<int32_t>(fh * float(QoScreenHeight)));
        v.renderTarget = t;
        if (t) {
            v.targetHandle = split ? sharedHandle : QoRenderTargetAdd(t);
            m->textureHandle = QoTexTableAdd(t, nullptr, 0);
        }
        // The mip bias follows the smaller screen share (none for a view of
        // no size).
        if (fw > 0.0f && fh > 0.0f)
            m->setup.filterLevel = std::fmin(1.0f / fw, 1.0f / fh);
        QoMtlUpdate(m);
    }
}

// Split mode needs one view to qualify, while the full mode needs two. GameCam_SplitStep still
// wants exactly two views before it leaves state 0 for good.
bool GameCam_IsSplitPossible(const GameCamState* s) {
    if (!s)
        return false;
    return s->viewMode == kGameViewModeInsets ||
           (s->viewMode == kGameViewModeFull && s->viewCount >= 2) ||
           (s->viewMode == kGameViewModeSplit && s->viewCount >= 1);
}

void GameCam_StartLevelViews() {
    GameCamState* s = Game_CoopCamState;
    if (!s)
        return;
    LevelData* level = WorldInfo_Current ? WorldInfo_Current->level : nullptr;
    // A level that allows splitting loses its no-split flags here, so the test further down passes
    // for it. splitAllowed is not cleared in this function, so it carries over to later calls.
    if (level && (level->flags & kLevelFlagSplitAllowed)) {
        s->splitAllowed = 1;
        level->flags &= ~(kLevelFlagNoSplit | kLevelFlagSplitB);
        // GameCam_PlayersOnScreen shrinks the players' sideways separation by this scale. At 0.69
        // they must be about 1.45 times as far apart to give the same screen distance as at 1.
        level->splitDistanceScale = 0.69f;
    }
    if (s->splitAllowed && level && level != frontEndLevel && !(level->flags & kLevelFlagNoSplit)) {
        // The front end's display list, which may ask for quarter views, is
        // not built yet: split view.
        GameCam_SetViewMode(s, kGameViewModeSplit);
        return;
    }
    GameCam_SetViewMode(s, kGameViewModeNone);
}

// Tells GameCam_UpdatePlayerViews whether the view of a player who is no longer controlled may be
// removed. It has a side effect: from state 2 it asks for the merge itself. In states 0, 1 and 4
// the answer is false and the view stays.
bool GameCam_CheckSplitEnd(GameCamState* s) {
    if (!s || Cutscene_IsPlaying(0) || s->viewMode == kGameViewModeNone)
        return false;
    if (s->splitState == 3)
        return true;
    if (s->splitState != 2)
        return false;
    for (int32_t player = 0; player < kGameCamPlayers; ++player) {
        const GameObject* c = Player_GetCharacter(player);
        if (c && !(c->charFlags & kCharFlagPlayerControlled)) {
            // Merges into the other player's view: if the player who left holds slot 1, slot 0
            // becomes the main view, otherwise slot 1.
            GameCam_StartMerge(s, GameCam_GetPlayerView(player) == 1 ? 0 : 1);
            return true;
        }
    }
    return false;
}

// Brings the views in line with who is playing. A controlled character gets a view if it has none;
// a missing character, a cutscene or a mode without views takes the view away at once.
void GameCam_UpdatePlayerViews() {
    GameCamState* s = Game_CoopCamState;
    if (!s)
        return;
    const bool cutscene = Cutscene_IsPlaying(0);
    const bool views = !cutscene && s->viewMode >= 0 && s->viewMode != kGameViewModeNone;
    for (int32_t player = 0; player < kGameCamPlayers; ++player) {
        const GameObject* c = Player_GetCharacter(player);
        const bool has = GameCam_GetPlayerView(player) >= 0;
        if (views && c) {
            if (c->charFlags & kCharFlagPlayerControlled) {
                if (!has)
                    GameCam_AddPlayerView(player, player, 1);
                continue;
            }
            if (has && !GameCam_CheckSplitEnd(s))
                continue;
        }
        if (has)
            GameCam_RemovePlayerView(player);
    }
    // Starting again from state 0 makes the next split step after the cutscene clear the old line,
    // weights and merge values.
    if (cutscene)
        s->splitState = 0;
}

// ---- The split state machine --------------------------------------------------

void GameCam_ClearBlendWeights(GameCamState* s) {
    for (int32_t i = 0; i < s->viewCount && i < kGameViewRecords; ++i)
        s->records[i].blendWeight = 0.0f;
}

// Leaves splitBlend alone on purpose of use: when a player change ends in state 2, the split
// carries on from the blend it had while its clock and threshold start over.
void GameCam_ResetSplitMeasures(GameCamState* s) {
    s->splitClock = 0.0f;
    s->splitThreshold = kGameSplitStart;
    s->mergeTimer = 0.0f;
    s->mergeWeight = 0.0f;
}

// Fills playerPoint and screenDistance, which the rest of the split step reads. Without exactly
// two views and a current world, the old values stay.
void GameCam_PlayersOnScreen(GameCamState* s) {
    const WorldInfo* world = WorldInfo_Current;
    if (s->viewCount != 2 || !world)
        return;
    // The players' body centres; merge kind 3 measures the starting player
    // from the kept merge point.
    QoVec body[2];
    for (int32_t i = 0; i < 2; ++i) {
        GameObject* c = Player_GetCharacter(i);
        body[i] = {};
        GameCam_CharFocusPoint(c, &body[i], nullptr);
        if (c && s->mergeKind == 3 && s->startingPlayer == i)
            body[i] = {s->mergePoint.x, s->mergePoint.y + c->collisionHeight * 0.5f,
                       s->mergePoint.z};
    }
    const QoCamera& cam = QoCameraMain;
    const QoVec mid = {(body[0].x + body[1].x) * 0.5f, (body[0].y + body[1].y) * 0.5f,
                       (body[0].z + body[1].z) * 0.5f};
    // Row 2 of the camera matrix is its viewing direction. It is normalised so that the dot
    // product further down gives a true length.
    QoVec forward = {cam.mtx.m[2][0], cam.mtx.m[2][1], cam.mtx.m[2][2]};
    const float fl =
        std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    if (fl > 0.0f)
        forward = {forward.x / fl, forward.y / fl, forward.z / fl};
    // Projects a world point to screen fractions, with 0 at the left and top. Clip y points up, so
    // it is flipped. For example, clip x 0.5 with w 2 gives (0.25 + 1) / 2 = 0.625. A w close to
    // zero is replaced by 1 to avoid dividing by it.
    auto toScreen = [&](const QoVec& p, float out[4]) {
        const QoVec4 in = {p.x, p.y, p.z, 1.0f};
        QoVec4 clip;
        QoCameraToClip(&cam, &clip, &in, nullptr, 1);
        const float w = std::fabs(clip.w) > 0.00001f ? clip.w : 1.0f;
        out[0] = (clip.x / w + 1.0f) * 0.5f;
        out[1] = (1.0f - clip.y / w) * 0.5f;
        out[2] = 0.0f;
        out[3] = clip.w;
    };
    if (s->screenPositions && !s->records[0].straightDivider) {
        // The sideways separation as the camera sees it, at the players'
        // midpoint, scaled by the level's split distance scale.
        const float scale = world->level ? world->level->splitDistanceScale : 1.0f;
        float screen[2][4];
        for (int32_t i = 0; i < 2; ++i) {
            QoVec rel = {body[i].x - mid.x, body[i].y - mid.y, body[i].z - mid.z};
            // The part along the view direction is removed, so both points lie at the midpoint's
            // depth and one player standing far behind the other does not split the screen by
            // depth alone.
            const float along = rel.x * forward.x + rel.y * forward.y + rel.z * forward.z;
            rel = {(rel.x - forward.x * along) * scale, (rel.y - forward.y * along) * scale,
                   (rel.z - forward.z * along) * scale};
            toScreen({mid.x + rel.x, mid.y + rel.y, mid.z + rel.z}, screen[i]);
        }
        const float dx = screen[1][0] - screen[0][0], dy = screen[1][1] - screen[0][1];
        s->screenDistance = std::sqrt(dx * dx + dy * dy);
    }
    // These are the true, unscaled positions. The dividing line and the view targets use them,
    // whichever way the distance is measured.
    for (int32_t i = 0; i < 2; ++i)
        toScreen(body[i], s->records[i].playerPoint);
    if (!s->screenPositions || s->records[0].straightDivider) {
        const float dx = s->records[1].playerPoint[0] - s->records[0].playerPoint[0];
        const float dy = s->records[1].playerPoint[1] - s->records[0].playerPoint[1];
        s->screenDistance = std::sqrt(dx * dx + dy * dy);
    }
}

// Works out how far to shift each player's picture so that the body lands on the view's target.
// The target follows the player's place in the main camera, so a shifted view shows the player
// about where the undivided picture would.
void GameCam_CentreSplitViews(GameCamState* s) {
    if (!s || s->viewMode != kGameViewModeSplit)
        return;
    for (int32_t player = 0; player < 2; ++player) {
        GameObject* c = Player_GetCharacter(player);
        const int32_t slot = GameCam_GetPlayerView(player);
        GameView* view = GameCam_GetPlayerViewRecord(slot);
        if (!c || !view)
            continue;
        const float w = view->blendWeight < 1.0f ? view->blendWeight : 1.0f;
        QoVec body = {};
        GameCam_CharFocusPoint(c, &body, nullptr);
        // This player's camera: the render camera placed by its transition
        // camera.
        QoCamera cam = QoCameraMain;
        // The matrix is replaced first and the derived matrices are then rebuilt from it;
        // projecting before the update would use the main camera's placement.
        cam.mtx = GameCam_TransitionCameras[player].renderMatrix;
        QoCameraUpdateMatrices(&cam);
        const QoVec4 in = {body.x, body.y, body.z, 1.0f};
        QoVec4 clip;
        QoCameraToClip(&cam, &clip, &in, nullptr, 1);
        if (std::fabs(clip.w) > 0.00001f) {
            clip.x /= clip.w;
            clip.y /= clip.w;
        }
        const float projected[2] = {(clip.x + 1.0f) * 0.5f, (1.0f - clip.y) * 0.5f};
        float wanted[2] = {view->target[0], view->target[1]};
        if (s->splitState == 0)
            wanted[0] = wanted[1] = 0.5f;
        const float k = w < 1.0f ? w : 1.0f;
        // The shift grows with the blend weight: at 0 the picture stays put, at 1 the body lands
        // fully on the target. A body at 0.6 with a target of 0.5 and weight 0.5 gives -0.05.
        const float o[2] = {(wanted[0] - projected[0]) * k, (wanted[1] - projected[1]) * k};
        // A merge, and the starting player's side of a player change, keep the last offset, so the
        // picture does not chase a moving target. The camera is still refreshed below.
        const bool held = s->splitState == 3 || (s->splitState == 4 && slot == s->startingPlayer);
        if (!held) {
            view->offset[0] = o[0];
            view->offset[1] = o[1];
            // The same shift in clip units: that range is 2 wide and its y points up, so (0.1,
            // -0.05) becomes (0.2, 0.1).
            view->offset2[0] = o[0] * 2.0f;
            view->offset2[1] = -o[1] * 2.0f;
        }
        view->camera = cam;
    }
}

void GameCam_CentreSplitViews() {
    if (Game_CoopCamState)
        GameCam_CentreSplitViews(Game_CoopCamState);
}

// Slides the threshold from kGameSplitStart to kGameSplitHeld while the split lasts, so the
// distance that ends a split differs from the one that began it. Must run before
// GameCam_SplitBlend, which measures from this threshold.
void GameCam_UpdateSplitDistance(GameCamState* s) {
    s->splitClock = GameSplitView_clamp(s->splitClock + GameFrameTime, 0.0f, kGameSplitClockLength);
    const float f = GameSplitView_clamp(s->splitClock / kGameSplitClockLength, 0.0f, 1.0f);
    s->splitThreshold = kGameSplitStart + (kGameSplitHeld - kGameSplitStart) * f;
    if (s->screenDistance > s->splitThreshold)
        return;
    // The players came closer than the sliding threshold, so it drops to just under their
    // distance: 0.5 gives 0.495. Once it has arrived at kGameSplitHeld it stays there, and a
    // shorter distance then brings the blend target to 0.
    if (kGameSplitHeld < s->splitThreshold)
        s->splitThreshold = s->screenDistance * 0.99f;
    else
        s->splitThreshold = kGameSplitHeld;
    const float r = GameSplitView_clamp(kGameSplitStart - s->splitThreshold, 0.0f, kGameSplitStart);
    const float t = r / (kGameSplitStart - kGameSplitHeld);
    // Sets the clock back to the time that matches the new threshold, so the next step slides on
    // from there instead of jumping.
    s->splitClock =
        t > 1.0f ? kGameSplitClockLength : kGameSplitClockLength * (t < 0.0f ? 0.0f : t);
}

void GameCam_SplitBlend(GameCamState* s) {
    const float a = GameSplitView_clamp(
        (s->screenDistance - s->splitThreshold) / kGameSplitBlendScale, 0.0f, 1.0f);
    const float target = GameSplitView_ease(a);
    if (s->splitState == 4) {
        s->splitBlend = target;
    } else {
        // Smoothing alone closes in on zero without quite reaching it. The snap below 0.01 gives
        // the exact 0 that lets state 2 end.
        s->splitBlend += (target - s->splitBlend) * FrameBlendFactors[kGameSplitBlendSmoothing];
        if (target == 0.0f && std::fabs(s->splitBlend) < 0.01f)
            s->splitBlend = 0.0f;
    }
    GameView& v0 = s->records[0];
    GameView& v1 = s->records[1];
    if (s->splitState == 3) {
        s->mergeTimer =
            GameSplitView_clamp(s->mergeTimer + GameFrameTime, 0.0f, kGameSplitMergeTime);
        // Falls along a quarter sine from 1 to 0, fast at first: halfway through the merge it is
        // about 0.29. The main view keeps full weight while the other fades.
        const float w = GameSplitView_clamp(
            1.0f - std::sin(s->mergeTimer / kGameSplitMergeTime * kGameSplitView_pi * 0.5f), 0.0f,
            1.0f);
        GameView& mainView = s->mainViewSlot == 1 ? v1 : v0;
        GameView& other = s->mainViewSlot == 1 ? v0 : v1;
        mainView.blendWeight = 1.0f;
        other.blendWeight = w;
    } else if (s->splitState == 4) {
        const int32_t start = s->startingPlayer == 1 ? 1 : 0;
        // mergeKind picks the duration: 1 uses the first, and 2, set by
        // GameCam_MarkTransitionDone, uses the second. With a length of 2 and a timer of 0.5, t is
        // 0.25 and the starting view's weight about 0.854. A length of zero counts as finished.
        const float length = s->mergeKind == 1 ? s->durations[0] : s->durations[1];
        const float t =
            length > 0.0f ? GameSplitView_clamp(s->mergeTimer / length, 0.0f, 1.0f) : 1.0f;
        s->records[start].blendWeight = 1.0f - GameSplitView_ease(t);
        if (s->mergePhase < 2)
            s->records[1 - start].blendWeight = 1.0f;
    } else {
        v0.blendWeight = s->splitBlend;
        v1.blendWeight = s->splitBlend;
    }
}

// Keeps the dividing line at right angles to the line between the players and turns it smoothly
// after them. With snap set it takes the new direction at once. Only the first line of a split
// fixes which side belongs to whom.
void GameCam_SplitLine(GameCamState* s, bool snap) {
    GameSplitGeometry& g = s->split;
    const float dx = s->records[1].playerPoint[0] - s->records[0].playerPoint[0];
    const float dy = s->records[1].playerPoint[1] - s->records[0].playerPoint[1];
    float n[2] = {dy, -dx};  // (player 2 - player 1) x screen z
    if (!(n[0] * n[0] + n[1] * n[1] > 0.0f)) {
        if (g.lineValid)
            return;  // the players meet on the screen: the line stays
        // With no earlier line to keep and the players on one spot, a vertical line is used.
        n[0] = 0.0f;
        n[1] = 1.0f;
    }
    GameSplitView_normalise2(n);
    // The line runs through the screen centre wherever the players are. Player 1 at (0.3, 0.5) and
    // player 2 at (0.7, 0.5) give n = (0, -1), a vertical line with its A end at the top.
    const float na[2] = {0.5f + n[0] * kGameSplitHalfLength, 0.5f + n[1] * kGameSplitHalfLength};
    const float nb[2] = {0.5f - n[0] * kGameSplitHalfLength, 0.5f - n[1] * kGameSplitHalfLength};
    if (!g.lineValid) {
        std::memcpy(g.keptA, na, sizeof na);
        std::memcpy(g.keptB, nb, sizeof nb);
        std::memcpy(g.a, na, sizeof na);
        std::memcpy(g.b, nb, sizeof nb);
        // Player 2 lies along (dx, dy) from player 1: its view keeps that side.
        float side[2] = {-n[1], n[0]};
        s->records[1].normal[0] = side[0];
        s->records[1].normal[1] = side[1];
        s->records[0].normal[0] = -side[0];
        s->records[0].normal[1] = -side[1];
        g.lineValid = 1;
        s->splitAngle = s->splitAngleSmoothed = GameSplitView_lineAngle(na, nb);
        return;
    }
    // Cutting the difference to a signed 16-bit value picks the shorter way round. A kept line at
    // 170 degrees and a new one at -170 differ by 340, which wraps to -20, so the line turns 20
    // degrees on.
    int32_t d = static_cast<int16_t>(
        static_cast<uint16_t>(static_cast<uint32_t>(GameSplitView_lineAngle(g.keptA, g.keptB)) -
                              static_cast<uint32_t>(GameSplitView_lineAngle(na, nb))));
    float turn = 0.0f;  // radians, toward the new line
    if (snap) {
        turn = -static_cast<float>(d) / kGameSplitView_toAngle;
    } else {
        float degrees = static_cast<float>(d) * 0.0054931640625f;
        while (degrees > 180.0f)
            degrees -= 360.0f;
        while (degrees < -180.0f)
            degrees += 360.0f;
        degrees *= FrameBlendFactors[kGameSplitLineSmoothing];
        // Converted back to whole 16-bit units, so a turn of less than one unit becomes 0 and the
        // line comes to rest.
        const int32_t units = static_cast<int32_t>(degrees * 182.04445f);
        turn = -static_cast<float>(units) / kGameSplitView_toAngle;
    }
    if (snap) {
        std::memcpy(g.keptA, na, sizeof na);
        std::memcpy(g.keptB, nb, sizeof nb);
    } else {
        GameSplitView_rotate(g.keptA, 0.5f, 0.5f, turn);
        GameSplitView_rotate(g.keptB, 0.5f, 0.5f, turn);
    }
    std::memcpy(g.a, g.keptA, sizeof g.a);
    std::memcpy(g.b, g.keptB, sizeof g.b);
    for (int32_t i = 0; i < 2; ++i) {
        // The normals turn by the same angle as the line, so each view keeps its side even when
        // the players circle each other. Normalising again stops rounding errors from building up.
        GameSplitView_rotate(s->records[i].normal, 0.0f, 0.0f, turn);
        GameSplitView_normalise2(s->records[i].normal);
    }
    s->splitAngle = GameSplitView_lineAngle(na, nb);
    s->splitAngleSmoothed = GameSplitView_lineAngle(g.a, g.b);
}

// Finds P and Q, where the line meets the screen border. If there are not exactly two such points,
// crosses is cleared and P and Q keep their last values.
bool GameCam_ClipSplitLine(GameCamState* s) {
    GameSplitGeometry& g = s->split;
    static constexpr float kEdges[4][4] = {
        {0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}};  // top, right, bottom, left
    const float sx = g.b[0] - g.a[0], sy = g.b[1] - g.a[1];
    float hits[4][3];
    int32_t count = 0;
    for (const auto& e : kEdges) {
        const float ex = e[2] - e[0], ey = e[3] - e[1];
        const float den = sx * ey - sy * ex;
        // The line runs parallel to this edge, so there is no single meeting point; the
        // neighbouring edges supply the hits.
        if (den == 0.0f)
            continue;
        const float wx = e[0] - g.a[0], wy = e[1] - g.a[1];
        const float t = (wx * ey - wy * ex) / den;  // along the segment
        const float u = (wx * sy - wy * sx) / den;  // along the edge
        if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f)
            continue;
        bool same = false;  // a line through a corner meets two edges there
        for (int32_t i = 0; i < count; ++i)
            same = same || std::fabs(hits[i][2] - t) < 1e-6f;
        if (same)
            continue;
        hits[count][0] = g.a[0] + sx * t;
        hits[count][1] = g.a[1] + sy * t;
        hits[count][2] = t;
        ++count;
    }
    if (count != 2) {
        g.crosses = 0;
        return false;
    }
    // P is the hit nearer the A end. This fixed order keeps the direction from P to Q steady from
    // step to step, whichever edges are hit.
    const int32_t first = hits[0][2] <= hits[1][2] ? 0 : 1;
    g.p[0] = hits[first][0];
    g.p[1] = hits[first][1];
    g.pParam = hits[first][2];
    g.q[0] = hits[1 - first][0];
    g.q[1] = hits[1 - first][1];
    g.qParam = hits[1 - first][2];
    g.crosses = 1;
    return true;
}

void GameCam_ViewPolygon(GameCamState* s, GameView* view) {
    const GameSplitGeometry& g = s->split;
    // The unit square clipped to the half-plane the view's normal points
    // into, through the split line: P, Q and the corners on the view's side
    // in border order.
    static constexpr float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float nx = view->normal[0], ny = view->normal[1];
    // Signed distance from the split line; zero or more means the view's own side.
    auto side = [&](const float* c) { return (c[0] - g.p[0]) * nx + (c[1] - g.p[1]) * ny; };
    // One point more than the limit, because the last point may repeat the first and is dropped
    // only after the loop.
    float out[kGameViewPolygonPoints + 1][2];
    int32_t count = 0;
    auto add = [&](float x, float y) {
        if (count > 0 && std::fabs(out[count - 1][0] - x) < 1e-6f &&
            std::fabs(out[count - 1][1] - y) < 1e-6f)
            return;
        if (count <= kGameViewPolygonPoints) {
            out[count][0] = x;
            out[count][1] = y;
            ++count;
        }
    };
    for (int32_t i = 0; i < 4; ++i) {
        const float* c0 = kCorners[i];
        const float* c1 = kCorners[(i + 1) & 3];
        const float d0 = side(c0), d1 = side(c1);
        if (d0 >= 0.0f)
            add(c0[0], c0[1]);
        // The edge changes sides, so the crossing point is added. For a vertical line at 0.5 and
        // normal (1, 0), the walk gives (0.5, 0), (1, 0), (1, 1), (0.5, 1). The distances have
        // different signs or just one is zero, so their difference is not zero.
        if ((d0 >= 0.0f) != (d1 >= 0.0f)) {
            const float t = d0 / (d0 - d1);
            add(c0[0] + (c1[0] - c0[0]) * t, c0[1] + (c1[1] - c0[1]) * t);
        }
    }
    if (count > 1 && std::fabs(out[0][0] - out[count - 1][0]) < 1e-6f &&
        std::fabs(out[0][1] - out[count - 1][1]) < 1e-6f)
        --count;
    // Fewer than three points enclose no area, so the view gets an empty polygon.
    if (count < 3 || count > kGameViewPolygonPoints)
        count = 0;
    GameView_SetPolygon(view, &out[0][0], count);
}

void GameCam_SetViewPolygons(GameCamState* s) {
    if (s->viewCount < 2 || s->recordCount < 2)
        return;
    if (s->dynamicDivider) {
        if (!s->split.crosses)
            return;  // the previous polygons stay
        GameCam_ViewPolygon(s, &s->records[0]);
        GameCam_ViewPolygon(s, &s->records[1]);
        return;
    }
    // Without a moving divider the main view takes the whole screen and the other view gets no
    // polygon.
    const float whole[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const int32_t main = s->mainViewSlot == 1 ? 1 : 0;
    GameView_SetPolygon(&s->records[main], whole, 4);
    s->records[main].target[0] = 0.5f;
    s->records[main].target[1] = 0.5f;
    GameView_SetPolygon(&s->records[1 - main], nullptr, 0);
}

void GameCam_SetViewTargets(GameCamState* s) {
    for (int32_t i = 0; i < 2; ++i) {
        GameView& v = s->records[i];
        // During a player change the targets glide instead of jumping: the starting player's in
        // phase 1, the other player's in any phase but 0.
        const bool easing = s->splitState == 4 && s->mergePhase != 0 &&
                            (i == s->startingPlayer ? s->mergePhase == 1 : true);
        if (easing) {
            // The clamp to 1 keeps a long frame from carrying the target past the player.
            const float k = GameSplitView_clamp(
                FrameBlendFactors[kGameSplitBlendSmoothing] * GameFrameTime, 0.0f, 1.0f);
            v.target[0] += (v.playerPoint[0] - v.target[0]) * k;
            v.target[1] += (v.playerPoint[1] - v.target[1]) * k;
        } else {
            v.target[0] = v.playerPoint[0];
            v.target[1] = v.playerPoint[1];
        }
    }
}

void GameCam_MergeStep(GameCamState* s) {
    if (s->splitState == 3) {
        // Uses the timer as the last step left it, because GameCam_SplitBlend moves it on later in
        // the same step. The weight therefore runs one step behind the fading view.
        s->mergeWeight = GameSplitView_clamp(
            1.0f - std::sin(s->mergeTimer / kGameSplitMergeTime * kGameSplitView_pi * 0.5f), 0.0f,
            1.0f);
        return;
    }
    // Player change: phase 1 over the first duration, 2 over the second, then 4.
    s->mergeTimer += GameFrameTime;
    // The timer is not reset between phases. With durations 0.5 and 1, phase 2 begins at 0.5 and
    // phase 4 at 1.5; a long frame can pass through both in one call.
    if (s->mergePhase == 1 && s->mergeTimer >= s->durations[0])
        s->mergePhase = 2;
    if (s->mergePhase >= 2 && s->mergePhase < 4 &&
        s->mergeTimer >= s->durations[0] + s->durations[1])
        s->mergePhase = 4;
}

// The slot serves both as record index and as player number. The character's position and body
// centre are copied, so the merge point stays where the player stood at this moment.
void GameCam_SetMainPlayer(GameCamState* s, int32_t viewSlot) {
    if (viewSlot < 0 || viewSlot > 1)
        return;
    s->mainViewSlot = viewSlot;
    s->records[viewSlot].blendWeight = 1.0f;
    if (GameObject* c = Player_GetCharacter(viewSlot)) {
        s->mergePoint = c->pos;
        GameCam_CharFocusPoint(c, &s->mergeBody, nullptr);
        s->mergePointWeight = 1.0f;
    }
}

// Does nothing unless a split is being blended. The dividing line is not turned in state 3, so it
// stays as it was when the merge began.
void GameCam_StartMerge(GameCamState* s, int32_t viewSlot) {
    if (!GameCam_IsSplitBlendActive())
        return;
    s->splitState = 3;
    s->mergeKind = 1;
    s->mergeTimer = 0.0f;
    s->mergeWeight = 1.0f;
    GameCam_SetMainPlayer(s, viewSlot);
    const int32_t main = s->mainViewSlot;
    s->records[1 - main].blendWeight = 1.0f;
    GameSplitView_keepShots(s);
}

void GameCam_StartSplitChange(GameCamState* s, int32_t viewSlot, float first, float second) {
    if (!GameCam_IsSplitBlendActive() || viewSlot < 0 || viewSlot > 1)
        return;
    // viewSlot names the view that keeps full weight through phase 1; the other player's view is
    // the one that fades.
    s->startingPlayer = 1 - viewSlot;
    GameCam_SetMainPlayer(s, s->startingPlayer);
    s->durations[0] = first;
    s->durations[1] = second;
    s->mergeTimer = 0.0f;
    s->splitState = 4;
    s->mergeKind = 1;
    s->mergePhase = 1;
    GameSplitView_keepShots(s);
}

void GameCam_MarkTransitionDone(GameCamState* s) {
    s->mergeKind = 2;
    // Phase 3 is taken only while the screen is still split. It still runs on to phase 4 once both
    // durations have passed.
    if (s->splitBlend > 0.0f)
        s->mergePhase = 3;
}

void GameCam_ClearMergeKind(GameCamState* s) { s->mergeKind = 0; }
void GameCam_ClearMergePhase(GameCamState* s) { s->mergePhase = 0; }

// Rises while the screen is divided and falls at its own rate afterwards. GameView_SplitGlowQuad
// reads it as the strength of the glow, which is how the glow fades in and out.
void GameCam_SplitTimer(GameCamState* s) {
    if (s->splitState > 1)
        s->splitTimers[0] += GameFrameTime;
    else
        s->splitTimers[0] -= kGameSplitTimerFall * GameFrameTime;
    if (s->viewMode == kGameViewModeNone)
        s->splitTimers[0] = 0.0f;
    s->splitTimers[0] = GameSplitView_clamp(s->splitTimers[0], 0.0f, kGameSplitTimerLength);
}

void GameCam_SplitStep(GameCamState* s) {
    // Comes first, because the state changes below compare this step's distance.
    GameCam_PlayersOnScreen(s);
    // Falls through to case 2 in the same call, so the line and polygons are ready in the step
    // that starts the split.
    if (s->splitState == 1 && s->splitThreshold <= s->screenDistance)
        s->splitState = 2;
    // A player change ends when the blend is gone or both durations have passed. If the players
    // are still apart, it returns to an ordinary split instead of starting again from the whole
    // screen.
    if (s->splitState == 4 && (s->splitBlend <= 0.0f || s->mergePhase == 4)) {
        if (s->splitBlend <= 0.0f) {
            s->splitState = 0;
        } else {
            GameCam_ResetSplitMeasures(s);
            s->mergeKind = 0;
            s->mergePhase = 0;
            s->startingPlayer = -1;
            s->splitState = 2;
        }
    }
    if (s->viewCount != 2)
        s->splitState = 0;
    switch (s->splitState) {
        case 0:
            GameCam_ResetSplitMeasures(s);
            s->splitClock = 0.0f;
            s->splitBlend = 0.0f;
            s->mergeKind = 0;
            s->mergePhase = 0;
            s->startingPlayer = -1;
            // Makes the next split take its line straight from the players' positions instead of
            // swinging round from the old one.
            s->split.lineValid = 0;
            s->splitThreshold = kGameSplitStart;
            s->records[0].mergeTarget = s->records[1].mergeTarget = 0;
            GameCam_ClearBlendWeights(s);
            s->splitState = 1;
            return;
        case 2:
            // The order matters: the blend needs the threshold, clipping needs the turned line,
            // and the polygons need the clipped points.
            GameCam_UpdateSplitDistance(s);
            GameCam_SplitBlend(s);
            GameCam_SplitLine(s, false);
            GameCam_ClipSplitLine(s);
            GameCam_SetViewPolygons(s);
            GameCam_SetViewTargets(s);
            if (s->splitBlend <= 0.0f)
                s->splitState = 0;
            return;
        case 3:
            GameCam_MergeStep(s);
            GameCam_ClipSplitLine(s);
            GameCam_SplitBlend(s);
            GameCam_SetViewPolygons(s);
            GameCam_SetViewTargets(s);
            if (s->mergeWeight <= 0.0f)
                s->splitState = 0;
            return;
        case 4:
            GameCam_MergeStep(s);
            GameCam_ClipSplitLine(s);
            GameCam_SplitBlend(s);
            GameCam_SetViewPolygons(s);
            GameCam_SetViewTargets(s);
            return;
        default:
            return;
    }
}

void GameCam_UpdateSplit(GameCamState* s) {
    // While paused, everything stays as the last step left it, including the clip planes.
    if (!s || Game_Paused)
        return;
    if (GameCam_IsSplitPossible(s) &&
        (s->viewMode == kGameViewModeInsets || s->viewMode == kGameViewModeSplit)) {
        GameCam_SplitStep(s);
        GameCam_SplitTimer(s);
    }
    GameSplitGeometry& g = s->split;
    g.clipPlanes = 0;
    // crosses can still be set from an earlier split, so the blend must be active as well.
    if (GameCam_IsSplitBlendActive() && g.crosses) {
        // From screen fractions to -1..1 with y up: P at (0.5, 0) becomes (0, 1) and Q at (0.5, 1)
        // becomes (0, -1).
        const float px = g.p[0] * 2.0f - 1.0f, py = 1.0f - g.p[1] * 2.0f;
        const float qx = g.q[0] * 2.0f - 1.0f, qy = 1.0f - g.q[1] * 2.0f;
        QoSplitClipSet(0, px, py, qx, qy);
        // The same line with its ends swapped, so the second view's plane runs the opposite way.
        QoSplitClipSet(1, qx, qy, px, py);
        g.clipPlanes = 1;
    }
}

void GameCam_UpdateSplit() {
    if (Game_CoopCamState)
        GameCam_UpdateSplit(Game_CoopCamState);
}

namespace {
// A camera's position: row 3 of its camera-to-world matrix.
const QoVec* GameSplitView_cameraPoint(const QoCamera* camera) {
    return reinterpret_cast<const QoVec*>(&camera->mtx.m[3][0]);
}
}  // namespace

void GameCam_SetParticleCameras() {
    // The list is rebuilt from nothing, otherwise points of views that are gone would stay in it.
    Particles_ClearCameraPoints();
    if (!GameCam_IsSplitBlendActive()) {
        Particles_AddCameraPoint(GameSplitView_cameraPoint(&QoCameraMain));
        return;
    }
    for (int32_t i = 0; i < GameCam.viewCount && i < kGameViewRecords; ++i)
        Particles_AddCameraPoint(GameSplitView_cameraPoint(&GameCam.records[i].camera));
}

// Points into GameCam, so the caller does not own the record. A slot of -1 or one past recordCount
// gives null, which callers must check.
GameView* GameCam_GetPlayerViewRecord(int32_t slot) {
    if (slot < 0 || slot >= kGameViewRecords || slot >= GameCam.recordCount)
        return nullptr;
    return &GameCam.records[slot];
}

int32_t GameCam_GetPlayerCameraMode(int32_t player) {
    const GameView* v = GameCam_GetPlayerViewRecord(GameCam_GetPlayerView(player));
    return v ? v->ownerKey : 0;
}

GameView* GameCam_FindCameraForKey(int32_t key) {
    for (int32_t i = 0; i < GameCam.viewCount && i < GameCam.recordCount && i < kGameViewRecords;
         ++i)
        if (GameCam.records[i].ownerKey == key)
            return &GameCam.records[i];
    return nullptr;
}

int32_t GameCam_GetViewForKey(int32_t key) {
    const GameView* v = GameCam_FindCameraForKey(key);
    // A missing key also gives 0, so the result alone cannot tell it from a view whose number is
    // 0.
    return v ? v->renderView : 0;
}

int32_t GameCam_GetCurrentView() {
    // With viewBase 4, index 5 is view 1. An index outside the player views gives -1.
    const int32_t view = QoViewCurrentIndex - GameCam.viewBase;
    return view >= 0 && view < GameCam.viewCount ? view : -1;
}

// With two split views exactly one view index answers true; in any other setup they all do.
bool GameCam_IsOverlayView() {
    if (GameCam.viewMode != kGameViewModeSplit || GameCam.viewCount != 2)
        return true;
    return QoViewCurrentIndex == GameCam.overlayView;
}

void GameView_ClampToSafeArea(const GameView* view, const float point[2], float out[2]) {
    if (!point || !out)
        return;
    float aspect = 1.0f;
    if (QoScreenWidth > 0 && QoScreenHeight > 0)
        aspect = static_cast<float>(QoScreenWidth) / static_cast<float>(QoScreenHeight);
    const float w = view ? view->size[0] : 1.0f, h = view ? view->size[1] : 1.0f;
    // The x margin is divided by the aspect so that both margins cover the same number of pixels:
    // at 1920 x 1080 they are 0.09 and 0.16, about 173 pixels each. Half the view's size caps them
    // for small views.
    const float mx = std::fmin(0.16f / aspect, 0.5f * w / aspect);
    const float my = std::fmin(0.16f, 0.5f * h);
    out[0] = GameSplitView_clamp(point[0], mx, 1.0f - mx);
    out[1] = GameSplitView_clamp(point[1], my, 1.0f - my);
}

// ---- Queries ------------------------------------------------------------------

namespace {

// Culled means unseen by every active view; the first view that sees the sphere ends the search.
// The test uses twice the given radius, so objects near the border are kept longer.
int32_t GameSplitView_cull(const QoVec* centre, float radius) {
    const float r = radius * 2.0f;
    if (!GameCam_IsSplitBlendActive())
        return QoCameraCullSphere(&QoCameraMain, centre, r, nullptr);
    const GameCamState& s = GameCam;
    for (int32_t i = 0; i < s.viewCount && i < kGameViewRecords; ++i)
        if (!QoCameraCullSphere(&s.records[i].camera, centre, r, nullptr))
            return 0;
    return 1;
}

}  // namespace

// The last argument is ignored, and the three variants give the same answer.
int32_t GameCam_IsSphereCulled(const QoVec* centre, float radius, float) {
    return GameSplitView_cull(centre, radius);
}
int32_t GameCam_IsSphereCulledB(const QoVec* centre, float radius, float) {
    return GameSplitView_cull(centre, radius);
}
int32_t GameCam_IsSphereCulledC(const QoVec* centre, float radius, float) {
    return GameSplitView_cull(centre, radius);
}

// Gives the corners of one glow band along the dividing line. When it returns false, out and alpha
// are left untouched.
bool GameView_SplitGlowQuad(const GameCamState* s, int32_t band, float out[8], int32_t* alpha) {
    // The timer is tested, not splitState, so the glow can linger on the last line after the split
    // has ended.
    if (!s || band < 0 || band >= kGameSplitGlowBands || s->viewMode != kGameViewModeSplit ||
        !(s->splitTimers[0] > 0.0f) || !s->split.crosses)
        return false;
    const GameSplitGeometry& g = s->split;
    const float fade = GameSplitView_clamp(s->splitTimers[0] / kGameSplitTimerLength, 0.0f, 1.0f);
    float n[2] = {-(g.q[1] - g.p[1]), g.q[0] - g.p[0]};
    GameSplitView_normalise2(n);
    const float w = kGameSplitGlowHalfWidth * kGameSplitGlow[band].fraction;
    // The corners go round the quad: P and Q on one side of the line, then Q and P on the other.
    const float pts[8] = {g.p[0] - n[0] * w, g.p[1] - n[1] * w, g.q[0] - n[0] * w,
                          g.q[1] - n[1] * w, g.q[0] + n[0] * w, g.q[1] + n[1] * w,
                          g.p[0] + n[0] * w, g.p[1] + n[1] * w};
    std::memcpy(out, pts, sizeof pts);
    if (alpha)
        *alpha = static_cast<int32_t>(static_cast<float>(kGameSplitGlow[band].alpha) * fade);
    return true;
}
