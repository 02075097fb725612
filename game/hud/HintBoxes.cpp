/*
 * Lends its boxes to hint gizmos and reports back to each gizmo when its time is up.
 * Hint_ShowForGizmo copies what the gizmo holds into the first free box, and HintBoxes_Update ages
 * the box and writes to the gizmo at the end. The gizmo pointer doubles as the taken mark, so a
 * gizmo must stay alive until its box ends or HintBoxes_ForgetGizmo has run.
 */
#include "game/hud/HintBoxes.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmokinds/scenes/GizmoHint.h"
#include "game/hud/HintSystem.h"

namespace {

struct HintBoxesState {
    HintBox boxes[kHintBoxes] = {};
    int32_t shown = 0;
};
constinit HintBoxesState g_hintBoxes;

}  // namespace

int32_t Hint_ShowForGizmo(GizmoHint* gizmo) {
    if (!gizmo)
        return 0;
    for (HintBox& box : g_hintBoxes.boxes) {
        if (box.gizmo)
            continue;
        QoSeamCall("Hint_ShowForGizmo");
        box = HintBox{};
        box.gizmo = gizmo;
        box.text = gizmo->text ? gizmo->text : "DEFAULT";
        const HintRecord* r = gizmo->hintEntry;
        box.hintName = r && r->name ? r->name : "GIZHINT_DEFAULT";
        box.hintId = r ? r->id : 0;
        box.displayTime = gizmo->displayTime;
        box.reshowDelay = gizmo->reshowDelay;
        // Already counts this showing: a gizmo played twice gets 3. The gizmo itself is updated
        // only when the box ends, so a forgotten box leaves its count alone.
        box.count = gizmo->playedCount + 1;
        box.flags = kHintBoxBase;
        if (gizmo->stateFlags & kGizHintOption1)
            box.flags |= kHintBoxOption1;
        if (gizmo->stateFlags & kGizHintOption2)
            box.flags |= kHintBoxOption2;
        if (gizmo->stateFlags & kGizHintOption3)
            box.flags |= kHintBoxOption3;
        ++g_hintBoxes.shown;
        return 1;
    }
    return 0;
}

void HintBoxes_Update(float frameTime) {
    for (HintBox& box : g_hintBoxes.boxes) {
        if (!box.gizmo)
            continue;
        box.shownFor += frameTime;
        if (box.shownFor < box.displayTime)
            continue;
        // The write-back must come before the pointer is cleared, which frees the box.
        box.gizmo->playedCount = box.count;
        box.gizmo->cooldown = box.reshowDelay;
        box.gizmo = nullptr;
    }
}

void HintBoxes_ForgetGizmo(const GizmoHint* gizmo) {
    for (HintBox& box : g_hintBoxes.boxes)
        if (gizmo && box.gizmo == gizmo)
            box.gizmo = nullptr;
}

const HintBox* HintBoxes_Get(int32_t i) {
    return i >= 0 && i < kHintBoxes ? &g_hintBoxes.boxes[i] : nullptr;
}

int32_t HintBoxes_Shown() { return g_hintBoxes.shown; }

void HintBoxesResetForTests() { g_hintBoxes = HintBoxesState{}; }
