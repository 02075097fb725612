/*
 * Keeps the global targeting state and passes questions about one gizmo to a table of function
 * pointers, so no kind-specific field is read here. A null gizmo or an empty table slot gives the
 * neutral answer. A search walks a kind by handing each gizmo it receives back in as the next
 * start.
 */
#include "game/gizmos/GizQuarry.h"

#include "game/gizmos/gizmomanager.h"

constinit int32_t GizKind_TorpedoTarget = -1;
constinit int32_t Gizmos_BossTargeting = 0;
constinit int32_t Gizmos_BossTargetingCounter = 0;
constinit GizQuarryReaders GizQuarry_Readers = {};

namespace {
constexpr int32_t kGizQuarryBossFrames = 2;
}  // namespace

int32_t Targeting_SetBossMode(int32_t mode) {
    Gizmos_BossTargeting = mode;
    // Every call restarts the count at 2, also when the mode is 0 or unchanged.
    Gizmos_BossTargetingCounter = kGizQuarryBossFrames;
    return mode;
}

GizmoBase* Gizmos_NextOfKind(GizmoSet* set, int32_t kind, GizmoBase* after) {
    // With a start gizmo, set and kind are ignored: the walk follows that gizmo's own link.
    if (after)
        return after->Next();
    if (kind < 0)
        return nullptr;
    GizmoManager* manager = Gizmos_GetManager(set, kind);
    return manager ? manager->gizmos.Head() : nullptr;
}

bool GizQuarry_BlowUpTargetable(const GizmoBase* gizmo) {
    return gizmo && GizQuarry_Readers.blowUpTargetable && GizQuarry_Readers.blowUpTargetable(gizmo);
}

float GizQuarry_BlowUpReach(const GizmoBase* gizmo) {
    return gizmo && GizQuarry_Readers.blowUpReach ? GizQuarry_Readers.blowUpReach(gizmo) : 0.0f;
}

uint32_t GizQuarry_BehaviourWord(const GizmoBase* gizmo) {
    return gizmo && GizQuarry_Readers.behaviourWord ? GizQuarry_Readers.behaviourWord(gizmo) : 0u;
}

const ZuboSpecial* GizQuarry_Special(const GizmoBase* gizmo) {
    return gizmo && GizQuarry_Readers.special ? GizQuarry_Readers.special(gizmo) : nullptr;
}

void GizQuarryResetForTests() {
    GizKind_TorpedoTarget = -1;
    Gizmos_BossTargeting = 0;
    Gizmos_BossTargetingCounter = 0;
    GizQuarry_Readers = {};
}
