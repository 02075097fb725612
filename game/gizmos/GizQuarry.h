// What the gizmo core keeps for the torpedoes' target search: the second
// torpedo-target kind (the blow-up kind is Gizmo_LinkedKindIndex[2]), the
// boss-fight targeting word, the walk over one kind's gizmos and the readers
// through which the kinds answer for their own gizmos' targeting fields.
// Main thread only.
#pragma once

#include <cstdint>

class GizmoBase;
class ZuboSpecial;
struct GizmoSet;

// The registry index of the second torpedo-target kind; -1 until the kinds
// register it.
extern int32_t GizKind_TorpedoTarget;

// The boss-fight torpedo targeting mode: 1 while a boss fight runs (set by
// the bosses), 0 otherwise; and its counter of frames left, which the
// bolts' per-frame step counts down (the mode ends at 0).
extern int32_t Gizmos_BossTargeting;
extern int32_t Gizmos_BossTargetingCounter;
// The mode becomes the value and its counter 2; answers the value.
int32_t Targeting_SetBossMode(int32_t mode);

// The gizmo of kind `kind` after `after` (the first for null), in the kind
// manager's list order; null at the end, for no set, for a kind without a
// manager or for kind -1.
GizmoBase* Gizmos_NextOfKind(GizmoSet* set, int32_t kind, GizmoBase* after);

// What the kinds tell about their gizmos. Null readers answer no, 0 and 0.
struct GizQuarryReaders {
    // A blow-up gizmo: its targetable bit is set and its off bit clear.
    bool (*blowUpTargetable)(const GizmoBase* gizmo);
    // A blow-up gizmo's reach radius.
    float (*blowUpReach)(const GizmoBase* gizmo);
    // A gizmo of the second target kind: its behaviour word.
    uint32_t (*behaviourWord)(const GizmoBase* gizmo);
    // A gizmo of the second target kind: the special it shows, null none
    // (a builder-made instance holds a builder piece instead).
    const ZuboSpecial* (*special)(const GizmoBase* gizmo);
};
extern GizQuarryReaders GizQuarry_Readers;

bool GizQuarry_BlowUpTargetable(const GizmoBase* gizmo);
float GizQuarry_BlowUpReach(const GizmoBase* gizmo);
uint32_t GizQuarry_BehaviourWord(const GizmoBase* gizmo);
const ZuboSpecial* GizQuarry_Special(const GizmoBase* gizmo);

void GizQuarryResetForTests();
