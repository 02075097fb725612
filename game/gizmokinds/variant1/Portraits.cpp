/*
 * Renders up to two stand-alone characters into textures and places those on the HUD.
 * Portrait_Show builds the character and, the first time, a target whose draw callback is
 * Portrait_Render; Portrait_Animate advances the pose and Portrait_Draw puts the finished texture
 * on screen. All of them work on the records in Portrait_Records, which own their character and
 * target. Start-up has to come before the first Portrait_Show, and shut-down releases what the
 * records hold.
 */
#include "game/gizmokinds/variant1/Portraits.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrtotex.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharLighting.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Figures.h"
#include "game/characters/gameobject.h"
#include "game/levels/CharLists.h"

#include <cmath>

namespace {

constexpr float kPortraitFov = 1.4f;
constexpr float kPortraitNear = 1.0f;
constexpr float kPortraitFar = 10.0f;
constexpr float kPortraitRadius = 0.38f;
constexpr float kPortraitEdge = 0.55f;
constexpr float kPortraitTop = 0.34f;
constexpr int32_t kPortraitTypeLimit = 500;
constexpr float kPortraitQuadStretch = 1.4f;
constexpr float kPortraitQuadLift = 0.022f;
constexpr float kPortraitMaskDepth = 0.999f;

uint8_t g_portraitsOn = 0;

// The target is kept, so the next character shown reuses it.
void Portrait_release(PortraitRecord* p) {
    delete p->character;
    p->character = nullptr;
    p->typeIndex = -1;
}

// An unknown type, or one without data, is not refused here; Portrait_make turns the unknown type
// away.
bool Portrait_noPortrait(const CharTypeInfo* type) {
    const CharTypeData* d = type ? CharType_Data(type) : nullptr;
    return d && d->noPortrait;
}

// A stand-alone character of the type, outside the level's character list,
// parked far below the world; null for an unloaded type.
GameObject* Portrait_make(int32_t typeIndex) {
    // The range test guards the list lookup, and a failure at any step leaves the model null, so
    // nothing is allocated.
    CharTypeInfo* type =
        typeIndex >= 0 && typeIndex < kPortraitTypeLimit ? CharList_Get(typeIndex) : nullptr;
    CharModel* model = type ? CharModels_Get(nullptr, typeIndex) : nullptr;
    if (!model)
        return nullptr;
    auto* c = new GameObject{};
    c->type = type;
    c->typeIndex = int16_t(typeIndex);
    c->model = model;
    c->ctx.contextId = -1;
    c->anim.currentAnim = -1;
    c->scaleFactor = 1.0f;
    c->drawnLastFrame = 1;
    QoMtxSetIdentity(&c->world);
    // The height is held in both the position and the matrix; Portrait_Render moves the two
    // together and they must stay equal.
    c->pos = {0.0f, kPortraitParkHeight, 0.0f};
    c->world.m[3][1] = kPortraitParkHeight;
    // 0x8000 is half of the 65536-step circle, a 180 degree turn.
    c->heading = c->targetHeading = 0x8000;
    CharAnimPlayer_RandomFrame(model, &c->anim);
    return c;
}

}  // namespace

PortraitRecord Portrait_Records[2];
PortraitDrawRecord Portrait_LastDraw;

void Portraits_SetEnabled(int32_t on) { g_portraitsOn = on ? 1 : 0; }
int32_t Portraits_Enabled() { return g_portraitsOn; }

void Portraits_Startup(int32_t variant) {
    // The records are overwritten without releasing anything, so this must not run while a
    // portrait holds a character or target.
    for (PortraitRecord& p : Portrait_Records)
        p = PortraitRecord{};
    Portraits_SetEnabled(variant == 1);
}

void Portraits_Shutdown() {
    for (PortraitRecord& p : Portrait_Records) {
        Portrait_release(&p);
        QoRndrTargetDelete(p.target);
        // With the pointer cleared, a later Portrait_Show makes a new target instead of using the
        // deleted one.
        p.target = nullptr;
    }
}

void Portrait_Show(PortraitRecord* p, int32_t typeIndex) {
    if (!p)
        return;
    // Done before the comparison below, so a no-portrait type is treated exactly like -1 and
    // empties the record.
    if (typeIndex >= 0 && Portrait_noPortrait(CharList_Get(typeIndex)))
        typeIndex = -1;
    // An empty record never matches, so a type that was not loaded is tried again on each call
    // until it is.
    if (p->character && p->typeIndex == typeIndex)
        return;
    Portrait_release(p);
    if (typeIndex < 0)
        return;
    p->character = Portrait_make(typeIndex);
    if (!p->character)
        return;
    // Set only once the character exists, so a record without one always has type -1.
    p->typeIndex = typeIndex;
    p->camera[0] = 0.0f;
    p->camera[1] = 0.385f;
    p->camera[2] = -0.35f;
    p->camera[3] = 1.0f;
    if (!p->target) {
        p->target = QoRndrTargetNew(kQoRndrTargetKindTexture, kPortraitSide, kPortraitSide);
        // The callback keeps the record's address, so a record must not move while its target
        // lives.
        QoRndrTargetSetCallback(p->target, Portrait_Render, p);
    }
}

void Portrait_Animate(PortraitRecord* p, float frameTime) {
    // The animation runs at 30 frames a second: a frame time of 1/60 s advances it by half a
    // frame.
    if (p && p->character && p->character->model)
        CharAnimPlayer_Update(p->character->model, &p->character->anim, frameTime * 30.0f, 1.0f);
}

void Portrait_Render(QoRndrTarget*, void* user) {
    auto* p = static_cast<PortraitRecord*>(user);
    if (!p || !p->character)
        return;
    QoCamera cam{};
    QoMtxSetIdentity(&cam.mtx);
    cam.mtx.m[3][0] = p->camera[0];
    cam.mtx.m[3][1] = p->camera[1];
    cam.mtx.m[3][2] = p->camera[2];
    cam.fov = kPortraitFov;
    cam.nearclip = kPortraitNear;
    cam.farclip = kPortraitFar;
    cam.poolIndex = -1;
    QoCameraUpdateMatrices(&cam);
    QoCameraUpdatePlanes(&cam);
    // Copied by value, so the caller's camera can be put back after the portrait camera has
    // replaced it.
    const QoCamera saved = *QoCameraCurrent;
    QoRndrSetCamera(nullptr, &cam, 0);
    GameObject* c = p->character;
    // Lifted before the lighting update, so the character is lit at the place where it is drawn.
    c->world.m[3][1] = 0.0f;
    c->pos.y = 0.0f;
    Lighting_UpdateCharacter(c, nullptr);
    Char_Draw(c);
    c->world.m[3][1] = kPortraitParkHeight;
    c->pos.y = kPortraitParkHeight;
    QoRndrSetViewport(0.0f, 0.0f, 1.0f, 1.0f, 0);
    QoCamera back = saved;
    QoRndrSetCamera(nullptr, &back, 0);
}

// Writes 4 + 16 * 2 + 2 = 38 vertices, exactly the array's size; a change to the loop count must
// change kPortraitMaskVertices too.
void Portrait_MaskStrip(float out[kPortraitMaskVertices][2]) {
    int32_t n = 0;
    const auto put = [&](float x, float y) {
        out[n][0] = x;
        out[n][1] = y;
        ++n;
    };
    put(-kPortraitEdge, kPortraitTop);
    put(-kPortraitEdge, -kPortraitEdge);
    put(-kPortraitRadius, 0.0f);
    put(-kPortraitRadius, -kPortraitEdge);
    for (int32_t i = 1; i <= 16; ++i) {
        // Half a circle in 16 steps from left to right, each arc point paired with one straight
        // below on the bottom edge. Step 1 gives (-0.373, -0.074), step 8 the lowest point (0,
        // -0.38) and step 16 (0.38, 0).
        const float a = float(i) * 11.25f * (3.14159265f / 180.0f);
        put(-kPortraitRadius * std::cos(a), -kPortraitRadius * std::sin(a));
        put(-kPortraitRadius * std::cos(a), -kPortraitEdge);
    }
    put(kPortraitEdge, kPortraitTop);
    put(kPortraitEdge, -kPortraitEdge);
}

int32_t Portrait_Draw(PortraitRecord* p, float x, float y, float w, float h, float alpha) {
    if (!p || !p->target || !p->character)
        return 0;
    float sx = 1.0f, sy = 1.0f, ox = 0.0f, oy = 0.0f;
    QoPrimGetScreenTransform(&sx, &sy, &ox, &oy);
    PortraitDrawRecord& r = Portrait_LastDraw;
    // Half extents, then centre and depth. For w = h = 0.2 at y = 0 with scale 1 the quad spans y
    // from -0.118 to 0.162.
    const float quad[5] = {w / 2.0f, h / 2.0f * kPortraitQuadStretch, x * sx,
                           y * sy + kPortraitQuadLift, 1.0f};
    const float mask[5] = {w / 2.0f, h / 2.0f, x * sx, y * sy, kPortraitMaskDepth};
    for (int32_t i = 0; i < 5; ++i) {
        r.quad[i] = quad[i];
        r.mask[i] = mask[i];
    }
    r.alpha = alpha;
    ++r.draws;
    // The target as a quad at the HUD point (corners in strip order).
    const float corners[16] = {quad[2] - quad[0], quad[3] + quad[1], quad[4], 1.0f,
                               quad[2] + quad[0], quad[3] + quad[1], quad[4], 1.0f,
                               quad[2] - quad[0], quad[3] - quad[1], quad[4], 1.0f,
                               quad[2] + quad[0], quad[3] - quad[1], quad[4], 1.0f};
    QoRndrTargetDrawCorners(p->target, corners);
    return 1;
}

bool Portrait_IsShown(const GameObject* c) {
    // The null test matters: an empty record's null character would otherwise match a null
    // argument.
    return c && (Portrait_Records[0].character == c || Portrait_Records[1].character == c);
}

PortraitRecord* Portrait_ForType(int32_t typeIndex) {
    // If both portraits show the type, the first record wins.
    for (PortraitRecord& p : Portrait_Records)
        if (p.character && typeIndex >= 0 && p.typeIndex == typeIndex)
            return &p;
    return nullptr;
}

void PortraitsResetForTests() {
    Portraits_Shutdown();
    g_portraitsOn = 0;
    Portrait_LastDraw = PortraitDrawRecord{};
}
