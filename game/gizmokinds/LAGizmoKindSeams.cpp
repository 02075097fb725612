/*
 * Keeps a fixed list of noted calls. The obstacle and techno functions pass their target and
 * arguments to LASeam_Note, and LASeam_At and LASeam_Last read the entries back until the reset
 * empties the list.
 */
#include "game/gizmokinds/LAGizmoKindSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"

namespace {

LASeamCall LASeam_calls[kLASeamCallsKept] = {};
int32_t LASeam_count = 0;

}  // namespace

void LASeam_Note(const char* call, const void* target, int32_t a, int32_t b, float value,
                 const char* text) {
    // Runs before the full check, so a 65th call still reaches the seam log though the list drops
    // it.
    QoSeamCall(call);
    if (LASeam_count >= kLASeamCallsKept)
        return;
    LASeamCall& c = LASeam_calls[LASeam_count++];
    // Stored as a pointer, so the name must outlive the entry; text is copied.
    c.call = call;
    c.target = target;
    c.a = a;
    c.b = b;
    c.value = value;
    QoStrNCpy(c.text, text ? text : "", int(sizeof c.text));
}

int32_t LASeam_Count() { return LASeam_count; }

const LASeamCall* LASeam_At(int32_t i) {
    return i >= 0 && i < LASeam_count ? &LASeam_calls[i] : nullptr;
}

const LASeamCall* LASeam_Last(const char* call) {
    // Newest first: after calls A, B, A, asking for A gives entry 2.
    for (int32_t i = LASeam_count - 1; i >= 0; --i)
        if (QoStrCmp(LASeam_calls[i].call, call) == 0)
            return &LASeam_calls[i];
    return nullptr;
}

void ObstacleGizmo_SetStayBits(GizmoBase* g, int32_t stayOpen, int32_t stayShut) {
    LASeam_Note("ObstacleGizmo_SetStayBits", g, stayOpen, stayShut);
}

void TechnoGizmo_SetMoveStyle(TechnoGizmo* techno, int32_t style) {
    LASeam_Note("TechnoGizmo_SetMoveStyle", techno, style);
}

GameObject* LATechno_ReleaseAnswer = nullptr;

void TechnoTarget_Release(TechnoGizmo* techno, int32_t word, GameObject** controlled) {
    LASeam_Note("TechnoTarget_Release", techno, word);
    // The call is noted even when there is nowhere to write the answer.
    if (controlled)
        *controlled = LATechno_ReleaseAnswer;
}

LevelGrabber* Level_Grabber = nullptr;

void LAGizmoKindSeamsResetForTests() {
    for (LASeamCall& c : LASeam_calls)
        c = LASeamCall{};
    LASeam_count = 0;
    LATechno_ReleaseAnswer = nullptr;
    Level_Grabber = nullptr;
}
