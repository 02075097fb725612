/*
 * Draws target markers, ribbons, a rope and screen rectangles through GameDraw, and helps place
 * messages and project points. Markers depend on shared state: SetMarkerModels fills the two slots
 * and restarts the pulse, UpdateMarkers advances spin and pulse by the frame time, and
 * DrawPulsingMarkers reads both. The two ribbon calls share one vertex builder, and
 * RibbonSwapWidths carries a request to the next DrawRibbonFromSettings call. ProjectToPlayerView
 * can also change the current camera.
 */
#include "game/maths/gamemarkers.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoprimshape.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "game/characters/CharRecords.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameCamViews.h"
#include "game/hud/GameMessages.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gamemtx.h"
#include "game/maths/gameprobe.h"

#include <algorithm>
#include <cmath>

namespace {

// A marker height exactly equal to this tells DrawPulsingMarkers to draw nothing.
constexpr float kGameMarkersNoGround = 2000000.0f;
constexpr float kGameMarkersStartPeriod = 0.5f;
constexpr float kGameMarkersDiagonal = 0.70710677f;

// The ribbon's vertices (start, then the points) and its colour.
int32_t GameMarkers_ribbonVertices(const QoVec* start, const RibbonPointRecord* pts, int n,
                                   int alphaByte, QoVec4* verts, uint32_t* colour) {
    // The callers' arrays hold kRibbonMaxPoints + 1 vertices, so capping the points here leaves
    // room for the start. Points past the cap are dropped.
    const int32_t k = std::min(n, kRibbonMaxPoints);
    const QoVec origin = start ? *start : QoVec{0.0f, 0.0f, 0.0f};
    verts[0] = {origin.x, origin.y, origin.z, 1.0f};
    for (int32_t i = 0; i < k; ++i)
        verts[i + 1] = {pts[i].x, pts[i].y, pts[i].z, 1.0f};
    // The alpha byte dims the colour instead of going into its top byte, which stays 0x80: a
    // channel of 200 at alpha 128 becomes 100. The first point colours the whole ribbon.
    const float f = float(alphaByte) * (1.0f / 255.0f);
    const uint32_t blue = uint32_t(int32_t(float(pts[0].colour[0]) * f)) & 0xFFu;
    const uint32_t green = uint32_t(int32_t(float(pts[0].colour[1]) * f)) & 0xFFu;
    const uint32_t red = uint32_t(int32_t(float(pts[0].colour[2]) * f)) & 0xFFu;
    *colour = 0x80000000u | red << 16 | green << 8 | blue;
    return k + 1;
}

}  // namespace

constinit TargetMarker TargetMarkers[2] = {};
constinit MarkerPulseRecord MarkerPulse = {0.0f, kGameMarkersStartPeriod};
constinit int32_t RibbonSwapWidths = 0;

void SetMarkerModels(const char* nameA, float periodA, const char* nameB, float periodB,
                     float pulsePeriod) {
    const char* names[2] = {nameA, nameB};
    const float periods[2] = {periodA, periodB};
    for (int32_t i = 0; i < 2; ++i) {
        TargetMarker& marker = TargetMarkers[i];
        if (!names[i]) {
            // Clearing sets the spin period to 0, which makes UpdateMarkers pass over this slot.
            marker = {};
            continue;
        }
        QoSpecialFind(ThingsScene, &marker.model, names[i]);
        marker.spinPeriod = periods[i];
        // A random starting angle keeps the two markers from being tied to the same position.
        marker.spinAngle = uint16_t(Rand16());
    }
    // A period of 0 or less keeps the one already set, though the pulse still restarts.
    if (pulsePeriod > 0.0f)
        MarkerPulse.period = pulsePeriod;
    MarkerPulse.time = 0.0f;
}

void SetMarkerModelsFromPermData() {
    SetMarkerModels("target", kMarkerSpinPeriodA, "targetb", kMarkerSpinPeriodB,
                    kMarkerPulsePeriod);
}

void UpdateMarkers() {
    for (TargetMarker& marker : TargetMarkers) {
        if (marker.spinPeriod == 0.0f)
            continue;
        // A full turn is 65536 steps, so a period of 2 seconds and a frame of 1/64 second give
        // 512. The cast to 16 bits below wraps the angle at a full turn.
        const int32_t step = int32_t(1.0f / marker.spinPeriod * 65536.0f * GameFrameTime);
        marker.spinAngle = uint16_t(marker.spinAngle + step);
    }
    MarkerPulse.time += GameFrameTime;
    // The loop copes with a frame longer than a period. Without the period check, a period of 0
    // would keep it running forever.
    if (GameFrameTime > 0.0f && MarkerPulse.period > 0.0f)
        while (MarkerPulse.time > MarkerPulse.period)
            MarkerPulse.time -= MarkerPulse.period;
}

float MarkerPulse_Factor() {
    const float phase = MarkerPulse.period > 0.0f ? MarkerPulse.time / MarkerPulse.period : 0.0f;
    // Swings between 0.6 and 1.0: the phase 0.25 gives a sine of 1 and so 1.0, and 0.75 gives 0.6.
    return QoSinAng(int(phase * 65536.0f)) * 0.2f + 0.8f;
}

void DrawPulsingMarkers(const WorldInfo* w, const QoVec* pos, int rotX, int rotZ, float alpha,
                        float scale, int specialA, int specialB) {
    if (!pos || pos->y == kGameMarkersNoGround || !(scale > 0.0f))
        return;
    const float drawAlpha = MarkerPulse_Factor() * alpha;
    const int specials[2] = {specialA, specialB};
    for (int32_t i = 0; i < 2; ++i) {
        const TargetMarker& marker = TargetMarkers[i];
        const QoHSpecial* special = GameDraw_Special(w, specials[i], &marker.model);
        if (!special)
            continue;
        QoMtx m;
        QoMtxSetRotY(&m, marker.spinAngle);
        if (rotZ != 0)
            QoMtxRotateZ(&m, rotZ);
        if (rotX != 0)
            QoMtxRotateX(&m, rotX);
        if (scale != 1.0f)
            QoMtxScale3x3(&m, scale);
        // The position is written last, straight into the matrix, so the turns and the scale above
        // cannot move it.
        m.m[3][0] = pos->x;
        m.m[3][1] = pos->y;
        m.m[3][2] = pos->z;
        GameDraw.drawFaded(special, &m, drawAlpha, nullptr);
    }
}

void DrawRibbonFromPoints(const QoVec* start, const RibbonPointRecord* pts, int n, QoMaterial* m,
                          float width, float startWidth, float endWidth, float p1, float p2,
                          int alphaByte, float p3) {
    // Two points are required even though the start adds a vertex of its own.
    if (n < 2 || !pts)
        return;
    QoVec4 verts[kRibbonMaxPoints + 1];
    uint32_t colour = 0;
    const int32_t count = GameMarkers_ribbonVertices(start, pts, n, alphaByte, verts, &colour);
    const float drawWidth = width > 0.0f ? width : 0.5f;
    GameDraw.ribbon(verts, count, 3, startWidth, endWidth, drawWidth, m, colour, p1, p2, p3);
}

int DrawRibbonFromSettings(const QoVec* start, const RibbonPointRecord* pts, int n,
                           const RibbonSettings* s, float p1, float p2, int alphaByte) {
    // Read and cleared before the checks, so a refused draw uses up the request too. A refusal
    // returns the old flag rather than a fixed 0.
    const int32_t swap = RibbonSwapWidths;
    RibbonSwapWidths = 0;
    if (n < 2 || !pts || !s)
        return swap;
    QoVec4 verts[kRibbonMaxPoints + 1];
    uint32_t colour = 0;
    const int32_t count = GameMarkers_ribbonVertices(start, pts, n, alphaByte, verts, &colour);
    const float startWidth = swap ? s->endWidth : s->startWidth;
    const float endWidth = swap ? s->startWidth : s->endWidth;
    return GameDraw.ribbon(verts, count, 3, startWidth, endWidth, s->width, s->material, colour, p1,
                           p2, s->lastParameter);
}

void DrawRope(const QoVec* from, const QoVec* to, float fraction, QoMaterial* m) {
    if (!m)
        m = RopeMaterial;
    if (!from || !to)
        return;
    constexpr float u = kRopeHalfWidth;
    const QoVec d = {to->x - from->x, to->y - from->y, to->z - from->z};
    // Clamping the fraction draws the rope part of the way from `from`, and no further than `to`.
    const float length =
        std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * std::min(std::max(fraction, 0.0f), 1.0f);
    // One side is 2 * u wide and spans 1 across the texture, while 4 * u of length spans 1 along
    // it. A half-width of 0.5 and a length of 6 give 3.
    const float along = length / (4.0f * u);
    // The first corner comes again at the end to close the four sides, with texture coordinate 4
    // instead of 0 so that the last side is not mapped backwards.
    constexpr float corners[5][2] = {{-u, u}, {u, u}, {u, -u}, {-u, -u}, {-u, u}};
    QoPrimVertex verts[10];
    for (int32_t i = 0; i < 5; ++i) {
        const float cx = corners[i][0], cz = corners[i][1];
        const float nx = cx > 0.0f ? kGameMarkersDiagonal : -kGameMarkersDiagonal;
        const float nz = cz > 0.0f ? kGameMarkersDiagonal : -kGameMarkersDiagonal;
        verts[2 * i] = {cx, 0.0f, cz, nx, 0.0f, nz, kRopeColour, float(i), 0.0f};
        verts[2 * i + 1] = {cx, length, cz, nx, 0.0f, nz, kRopeColour, float(i), along};
    }
    uint16_t ax = 0, az = 0;
    // Angles come from the full offset d, so a fraction of 0 does not lose the direction. The box
    // is built along +y and turned onto it.
    DirToAnglesXZ(&d, &ax, &az);
    QoMtx mtx;
    MtxSetRotZ16(&mtx, az);
    MtxRotateX16(&mtx, ax);
    mtx.m[3][0] = from->x;
    mtx.m[3][1] = from->y;
    mtx.m[3][2] = from->z;
    GameDraw.strip(verts, 10, &mtx, m);
}

void DrawScreenRectNormalised(float x, float y, float w, float h, uint32_t c, QoMaterial* m,
                              int align, float scale) {
    const float width = w * scale;
    const float height = h * scale;
    // Bits 1 and 4 place the rectangle vertically, 2 and 8 horizontally. Bit 4 without 1 makes y
    // the bottom edge, neither centres it, and otherwise y is the top; likewise bit 8 without 2
    // makes x the right edge. The shifts leave the top left corner in x and y.
    if ((align & 5) == 4)
        y += height;
    else if ((align & 5) == 0)
        y += height / 2.0f;
    if ((align & 10) == 8)
        x -= width;
    else if ((align & 10) == 0)
        x -= width / 2.0f;
    // Maps -1..1 to 0..10240 across and, with y pointing up, 1..-1 to 0..3584 down: x = 0 gives
    // 5120 and y = 1 gives 0. Sizes are halved because the range is 2 wide.
    GameDraw.texRect(int32_t((x + 1.0f) / 2.0f * 10240.0f),
                     int32_t((2.0f - (y + 1.0f)) / 2.0f * 3584.0f),
                     int32_t(width * 10240.0f / 2.0f), int32_t(height * 3584.0f / 2.0f), c, m);
}

GameMessage* ShowCharacterMessage(const GameObject* c, const char* t, uint32_t colour, int value,
                                  float size, float lift) {
    if (!c)
        return nullptr;
    GameMessageRequest request = GameMessageDefaultRequest;
    const WorldInfo* world = WorldInfo_Current;
    const float s = world && world->level ? world->level->messageScale : 1.0f;
    const GameObject* character = c;
    // The message moves to the linked object when that has the redirect type; -1 turns this off.
    if (c->linked && Game_MessageRedirectType != -1 &&
        c->linked->typeIndex == Game_MessageRedirectType)
        character = c->linked;
    QoVec position;
    Char_GetMessageAnchor(character, &position, 0.05f);
    position.y += lift;
    request.text = t;
    // Points at a local variable, so the pointer is valid just until this function returns.
    request.position = &position;
    // Red is the lowest byte, the reverse of the ribbon colours: 0x80FF4020 gives red 0x20, green
    // 0x40, blue 0xFF and alpha 0x80.
    request.red = uint8_t(colour);
    request.green = uint8_t(colour >> 8);
    request.blue = uint8_t(colour >> 16);
    request.alpha = uint8_t(colour >> 24);
    request.justification = uint8_t(value);
    request.kind = 3;
    request.scale = s * 2.0f * size;
    request.flags = 0x1087;
    request.lifetime = 0.0f;
    return GameMessages_Add(&request);
}

void SetCameraAspectFromDisplay() {
    if (!QoCameraCurrent)
        return;
    // The camera keeps height over width, hence the reciprocal; 0.75 is a 4:3 screen.
    QoCameraCurrent->aspect = Game_WidescreenSetting() ? 1.0f / GetScreenAspectRatio() : 0.75f;
}

int ProjectToPlayerView(const GameObject* c, const QoVec* p, float a, QoVec* out, float* depthOut) {
    QoCamera* camera = QoCameraCurrent;
    if (!camera)
        return 0;
    if (c && GameCam_IsSplitBlendActive()) {
        const GameCamRecord* record =
            GameCam_GetPlayerCamera(GameCam_GetPlayerView(c->playerIndex));
        if (record && &record->camera != camera) {
            // The whole record is copied over the current camera, so its own pool index is saved
            // and put back. The new view stays in place after the return.
            const int32_t poolIndex = camera->poolIndex;
            *camera = record->camera;
            camera->poolIndex = poolIndex;
        }
    }
    if (p && Camera_ProjectPoint(p, a, out, depthOut, camera))
        return 1;
    // A failed projection or a null point clears the outputs, but with no current camera they are
    // left as they were.
    if (out)
        *out = {0.0f, 0.0f, 0.0f};
    if (depthOut)
        *depthOut = 0.0f;
    return 0;
}

void GameMarkersResetForTests() {
    for (TargetMarker& marker : TargetMarkers)
        marker = {};
    MarkerPulse = {0.0f, kGameMarkersStartPeriod};
    RibbonSwapWidths = 0;
}
