// The hint boxes the hint gizmos show their hints in: a few boxes, each
// taken by one gizmo for its display time. The HUD does not draw them yet;
// a box keeps what it was given so that the showing can be looked at.
//
// When a box ends, its count goes back into the gizmo's played count and
// the gizmo's cooldown becomes its re-show delay. A gizmo that goes away
// while it holds a box lets go of it (HintBoxes_ForgetGizmo).
//
// Game thread only.
#pragma once

#include <cstdint>

class GizmoHint;

constexpr int32_t kHintBoxes = 2;

// Box flags: 0x3 always, 0x4 option 1, 0x8 option 2, 0x10 option 3.
enum : uint32_t {
    kHintBoxBase = 0x3,
    kHintBoxOption1 = 0x4,
    kHintBoxOption2 = 0x8,
    kHintBoxOption3 = 0x10,
};

struct HintBox {
    GizmoHint* gizmo;  // null: the box is free
    const char* text;
    const char* hintName;
    int32_t hintId;
    float displayTime;
    float reshowDelay;
    float shownFor;  // seconds on screen
    int32_t count;
    uint32_t flags;  // kHintBox*
};

// Hands the gizmo to a free box: 1 when one took it, 0 when all are busy.
int32_t Hint_ShowForGizmo(GizmoHint* gizmo);
// The boxes' time passes; a box whose display time has passed ends.
void HintBoxes_Update(float frameTime);
// Frees the boxes the gizmo holds without touching it.
void HintBoxes_ForgetGizmo(const GizmoHint* gizmo);
// Box i (0 to kHintBoxes - 1); null outside.
const HintBox* HintBoxes_Get(int32_t i);
// Boxes taken since the last reset.
int32_t HintBoxes_Shown();

void HintBoxesResetForTests();
