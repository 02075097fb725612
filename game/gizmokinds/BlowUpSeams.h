// The destructible (blow-up) objects as the character rules reach them,
// before their gizmo kind exists: each object's place, axis and kind, and
// the hits registered on it. The level's objects are a list tests fill.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct WorldInfo;

// The kind (definition) of a destructible object, which copies of the
// object share: its flag word and its decal.
struct BlowUpKind {
    uint32_t flags;
    QoHSpecial decalSpecial = {};  // the decal drawn once blown up; empty: none
    // Bits 0 to 2: the decal direction code; bits 3 and 4 set by every
    // placement (kept by the gizmo file).
    mutable uint32_t decalWord = 0;
    float decalSize = 0.0f;
    float decalLift = 0.0f;  // how far the decal keeps from the surface
};
// BlowUpKind flags bits: no decal is left; a scream breaks objects of the kind.
constexpr uint32_t kBlowUpKindNoDecal = 0x1;
constexpr uint32_t kBlowUpKindScreamBreakable = 0x10000;
// Bits the item code reads: shiny and fire kinds need an item that can
// destroy them; an item strike or throw needs its bits; no throw at all.
constexpr uint32_t kBlowUpKindShiny = 0x100;
constexpr uint32_t kBlowUpKindFire = 0x100000;
constexpr uint32_t kBlowUpKindStrikeable = 0x800;
constexpr uint32_t kBlowUpKindThrowable = 0x840;
constexpr uint32_t kBlowUpKindNoThrow = 0x200000;
constexpr uint32_t kBlowUpDecalDirMask = 0x7;
constexpr uint32_t kBlowUpDecalPlaced = 0x18;

struct BlowUp {
    // Registers `count` hits on the object (counted in hits); the hit that
    // brings the count to hitsToBreak blows it up, and in a level built by
    // the builder its decal is placed at once (unless its kind has "No
    // Decal"). Recorded: "BlowUp::Hit".
    void Hit(WorldInfo* world, int32_t count);

    QoVec position = {};
    QoVec axis = {};                   // the object's axis
    const BlowUpKind* kind = nullptr;  // null: none
    int32_t hits = 0;                  // hits registered so far
    uint8_t active = 0;                // the object is active
    uint8_t shown = 0;                 // the object is shown
    uint8_t disabled = 0;              // the object is switched off
    uint8_t blownUp = 0;               // the object is blown up
    int32_t hitsToBreak = 1;
    // The decal: the middle point the rays start from, where the decal lies,
    // its tilt and heading (16-bit angles), its spin (a 16-bit value) and
    // what is added to the kind's decal size.
    QoVec middle = {};
    QoVec decalPosition = {};
    uint32_t decalTilt = 0;
    uint32_t decalHeading = 0;
    uint32_t decalSpin = 0;
    float decalSizeOffset = 0.0f;
    // Its vertical extent above position (the item strike tests the overlap
    // with the striker) and whether an item strike has hit it.
    float height = 0.0f;
    uint8_t struck = 0;
};

// The struck bit a whip's blow sets.
constexpr uint8_t kBlowUpStruckByWhip = 0x4;

// The level's destructible objects (null: none).
extern BlowUp* BlowUps_List;
extern int32_t BlowUps_Count;

// The object nearest to `point` no further than `reach` away; null when
// there is none (or no point, or a negative reach).
BlowUp* BlowUps_FindNearest(WorldInfo* world, const QoVec* point, float reach);

// The state byte of a blow-up gizmo (a class gizmo of the kind
// Gizmo_LinkedKindIndex[2]), read through the reader the kind installs; 0
// without a reader or gizmo. Bit 1 (kBlowUpStateBlown): blown up.
class GizmoBase;
constexpr uint8_t kBlowUpStateBlown = 0x2;
using BlowUpStateReader = uint8_t (*)(const GizmoBase* gizmo);
extern BlowUpStateReader BlowUp_GizmoStateReader;
uint8_t BlowUp_GizmoState(const GizmoBase* gizmo);

// Plays the break effect of a blow-up gizmo at a position (null gizmo: the
// default break effect). Recorded: "BlowUp_PlayBreakEffect", the calls, the
// last gizmo and position.
void BlowUp_PlayBreakEffect(const GizmoBase* gizmo, const QoVec* position);
struct BlowUpBreakRecord {
    int32_t calls;
    const GizmoBase* gizmo;
    QoVec position;
};
extern BlowUpBreakRecord BlowUp_BreakRecord;

// What BlowUpManager::HitArea (RubbleKeeper.h) was last asked: "BlowUp_HitArea"
// in the seam log; the calls, the manager and the arguments; it answers
// `answer` objects hit.
struct GameObject;
class BlowUpManager;
struct BlowUpHitAreaRecord {
    int32_t calls;
    int32_t answer;
    const BlowUpManager* manager;
    GameObject* attacker;
    QoVec point;
    int32_t count;
    float radius;
    QoVec boxMin;
    QoVec boxMax;
    void* item;
    int32_t hitKind;
    void* extra;
};
extern BlowUpHitAreaRecord BlowUp_HitAreaRecord;

void BlowUpSeamsResetForTests();
