#include "game/gizmokinds/CondGizmoSeams.h"

#include "game/gizmokinds/GizmoGrapple.h"

constinit GizmoKindsCondAnswers GizmoKinds_CondAnswers = {};

uint8_t GizGrapple_StateByte(const GIZMO* grapple) {
    const GizmoGrapple* g = GizmoGrapple_From(const_cast<GIZMO*>(grapple));
    return g ? g->held : 0;
}

uint32_t GizmoMagic_Flags(const GIZMO* magic) {
    return magic ? GizmoKinds_CondAnswers.magicFlags : 0;
}

GameObject* GizmoMagic_User(const GIZMO* magic) {
    return magic ? GizmoKinds_CondAnswers.magicUser : nullptr;
}

int32_t GizmoMagic_IsUsedBy(const GameObject* character, const GIZMO* magic) {
    return magic && character && GizmoKinds_CondAnswers.magicUsedBy == character ? 1 : 0;
}

int32_t GizmoMagic_CanUse(const GIZMO* magic) {
    return magic ? GizmoKinds_CondAnswers.magicCanUse : 0;
}

int32_t GizmoMagic_IsFinished(const GIZMO* magic) {
    return magic ? GizmoKinds_CondAnswers.magicFinished : 0;
}

int32_t GizmoMagic_PlatformCarries(const GIZMO* magic, int32_t body, float height) {
    const GizmoKindsCondAnswers& a = GizmoKinds_CondAnswers;
    return magic && body >= 0 && body == a.platformBody && a.platformBase <= height ? 1 : 0;
}

void CondGizmoSeamsResetForTests() { GizmoKinds_CondAnswers = {}; }
