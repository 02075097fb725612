/*
 * Answers the script conditions' questions about grapples and magic objects. The magic tests share
 * one pattern: CondGizmoSeams_magic asks GizmoMagic_From whether the record is a real magic
 * object, whose own fields then answer; failing that, GizmoKinds_CondAnswers does, and a null
 * gizmo gives 0 or null. A grapple has no such second source.
 */
#include "game/gizmokinds/CondGizmoSeams.h"

#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/GizmoMagic.h"
#include "game/levels/PropGroups.h"

constinit GizmoKindsCondAnswers GizmoKinds_CondAnswers = {};

uint8_t GizGrapple_StateByte(const GIZMO* grapple) {
    const GizmoGrapple* g = GizmoGrapple_From(const_cast<GIZMO*>(grapple));
    return g ? g->held : 0;
}

// A real magic object answers from its own state; any other record (the
// stand-in kinds of tests) from the answers record.
namespace {

const GizmoMagic* CondGizmoSeams_magic(const GIZMO* g) {
    return GizmoMagic_From(const_cast<GIZMO*>(g));
}

}  // namespace

uint32_t GizmoMagic_Flags(const GIZMO* magic) {
    if (const GizmoMagic* m = CondGizmoSeams_magic(magic))
        return m->runFlags;
    return magic ? GizmoKinds_CondAnswers.magicFlags : 0;
}

GameObject* GizmoMagic_User(const GIZMO* magic) {
    if (const GizmoMagic* m = CondGizmoSeams_magic(magic))
        return m->user;
    return magic ? GizmoKinds_CondAnswers.magicUser : nullptr;
}

int32_t GizmoMagic_IsUsedBy(const GameObject* character, const GIZMO* magic) {
    // The last pusher counts as a user too, even while `user` is null or someone else.
    if (const GizmoMagic* m = CondGizmoSeams_magic(magic))
        return character && (m->user == character || m->lastPusher == character) ? 1 : 0;
    return magic && character && GizmoKinds_CondAnswers.magicUsedBy == character ? 1 : 0;
}

int32_t GizmoMagic_CanUse(const GIZMO* magic) {
    if (const GizmoMagic* m = CondGizmoSeams_magic(magic))
        return GizmoMagic_IsComplete(m);
    return magic ? GizmoKinds_CondAnswers.magicCanUse : 0;
}

int32_t GizmoMagic_IsFinished(const GIZMO* magic) {
    if (const GizmoMagic* m = CondGizmoSeams_magic(magic))
        return (m->runFlags & kMagicRunFinished) ? 1 : 0;
    return magic ? GizmoKinds_CondAnswers.magicFinished : 0;
}

int32_t GizmoMagic_PlatformCarries(const GIZMO* magic, int32_t body, float height) {
    if (const GizmoMagic* m = CondGizmoSeams_magic(magic)) {
        // The platform's base is its lowest point: a centre at height 2 with radius 0.5 gives 1.5,
        // so a height of 1.5 passes and 1.4 does not.
        if (body < 0 || !(m->runFlags & kMagicRunHasBodies) || m->centre.y - m->radius > height)
            return 0;
        for (const GameAnimObj* o = m->animSet ? m->animSet->head : nullptr; o; o = o->next)
            if (const auto* d = static_cast<const GizmoMagicObjectData*>(o->extra);
                d && d->bodyId == body)
                return 1;
        return 0;
    }
    const GizmoKindsCondAnswers& a = GizmoKinds_CondAnswers;
    // Without the body >= 0 test, asking for body -1 would match the idle platformBody of -1.
    return magic && body >= 0 && body == a.platformBody && a.platformBase <= height ? 1 : 0;
}

void CondGizmoSeamsResetForTests() { GizmoKinds_CondAnswers = {}; }
