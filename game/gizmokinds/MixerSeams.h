// The mixer gizmo as the item interactions use it before its kind exists:
// a mixer record that tests fill, whether it takes a deposited item, taking
// or refusing it, its busy flag and the control of a character depositing
// into it. The calls note themselves in the seam log and are recorded on the
// mixer.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct CarriedItem;
struct GameObject;

struct GizmoMixer {
    int32_t acceptAnswer = 1;   // what GizmoMixer_Accepts answers
    int32_t controlAnswer = 0;  // what GizmoMixer_DepositControl answers
    uint8_t busy = 0;           // a character is depositing into it
    int32_t asks = 0;
    int32_t takes = 0;
    int32_t refusals = 0;
    int32_t controls = 0;
    const CarriedItem* last = nullptr;
    QoVec position = {};  // where the mixer stands

    // The point where things go into the mixer: one unit above its position,
    // written to `point` and returned; null for a null point.
    QoVec* GetTopPoint(QoVec* point) const;
};

// Non-zero when the mixer takes the record's item (null mixer: 0).
// Recorded: "GizmoMixer_Accepts".
int32_t GizmoMixer_Accepts(GizmoMixer* mixer, CarriedItem* record);
// The mixer takes the item. Recorded: "GizmoMixer_Take".
void GizmoMixer_Take(GizmoMixer* mixer, CarriedItem* record);
// The mixer is told it was refused. Recorded: "GizmoMixer_Refuse".
void GizmoMixer_Refuse(GizmoMixer* mixer, CarriedItem* record);
// The deposit's control of the character (its approach); the handler
// result. Recorded: "GizmoMixer_DepositControl".
int32_t GizmoMixer_DepositControl(GizmoMixer* mixer, GameObject* character);
