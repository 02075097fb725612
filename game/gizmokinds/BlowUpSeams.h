// The destructible (blow-up) objects as the character rules reach them,
// before their gizmo kind exists: each object's place, axis and kind, and
// the hits registered on it. The level's objects are a list tests fill.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct WorldInfo;

// The kind of a destructible object: its flag word.
struct BlowUpKind {
    uint32_t flags;
};
// BlowUpKind flags bit: a scream breaks objects of the kind.
constexpr uint32_t kBlowUpKindScreamBreakable = 0x10000;

struct BlowUp {
    // Registers `count` hits on the object (counted in hits).
    // Recorded: "BlowUp::Hit".
    void Hit(WorldInfo* world, int32_t count);

    QoVec position;
    QoVec axis;              // the object's axis
    const BlowUpKind* kind;  // null: none
    int32_t hits;            // hits registered so far
    uint8_t active = 0;      // the object is active
    uint8_t shown = 0;       // the object is shown
    uint8_t disabled = 0;    // the object is switched off
};

// The level's destructible objects (null: none).
extern BlowUp* BlowUps_List;
extern int32_t BlowUps_Count;

// The object nearest to `point` no further than `reach` away; null when
// there is none (or no point, or a negative reach).
BlowUp* BlowUps_FindNearest(WorldInfo* world, const QoVec* point, float reach);

void BlowUpSeamsResetForTests();
