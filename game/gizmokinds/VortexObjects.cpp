/*
 * Connects the whirlwind to the current level's items and blow-up objects through a table of
 * callbacks. Things travel as untyped pointers, so a callback given one first searches the manager
 * lists for it and only then uses it as a concrete type. A pointer that is not found gives false,
 * an identity matrix or no action. The managers are fetched from WorldInfo_Current on each call,
 * so the answers follow the level that is current at that moment.
 */
#include "game/gizmokinds/VortexObjects.h"

#include "davade/qomath/qomtx.h"
#include "game/bosses/Vortex.h"
#include "game/characters/SuperCarry.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/gizmomanager.h"

namespace {

GizItemManager* VortexObjectsItems() { return GizItems_GetManager(WorldInfo_Current); }
BlowUpManager* VortexObjectsBlowUps() { return BlowUps_GetManager(WorldInfo_Current); }

// Compares addresses and never reads through g, so g need not point to a live gizmo. A null
// manager gives false, and the cost grows with the length of the list.
bool VortexObjectsListed(const GizmoManager* m, const GizmoBase* g) {
    for (const GizmoBase* i = m ? m->gizmos.Head() : nullptr; i; i = i->Next())
        if (i == g)
            return true;
    return false;
}

bool VortexObjectsTakesCarried(const GizItem* item) {
    return (item->TypeFlags() & kGizItemFlagSuperCarry) != 0;
}

bool VortexObjectsItemLoose(const GizItem* item) {
    if ((item->flagsA & kGizItemTemplate) || !(item->flags & kGizmoVisible) || item->IsUsedUp() ||
        item->IsPlugged() || item->IsFlying())
        return false;
    return !item->IsCarried() || VortexObjectsTakesCarried(item);
}

// The thing as the item of the level's item manager, or null.
GizItem* VortexObjectsItem(const void* thing) {
    // The pointer must be the GizmoBase address that the walk handed out, because a cast from
    // void* cannot adjust for a derived layout. The list search below is what makes the later cast
    // to GizItem valid.
    auto* g = static_cast<GizmoBase*>(const_cast<void*>(thing));
    GizItemManager* items = VortexObjectsItems();
    return items && VortexObjectsListed(items, g) ? static_cast<GizItem*>(g) : nullptr;
}

// The thing as a destructible object of the level's blow-up manager, or null.
BlowUp* VortexObjectsBlowUp(const void* thing) {
    auto* g = static_cast<GizmoBase*>(const_cast<void*>(thing));
    BlowUpManager* blowUps = VortexObjectsBlowUps();
    return blowUps && VortexObjectsListed(blowUps, g) ? BlowUp_OfManaged(g) : nullptr;
}

// Builds the rotation first and then writes the position into it; in the other order the position
// could be overwritten.
void VortexObjectsAnglesAt(const GizmoBase* g, const QoVec& at, QoMtx* out) {
    Gizmo_MtxFromAngles(out, g->angleX, g->angleY, g->angleZ);
    QoMtxSetTrans(out, &at);
}

// The next link is read after visit returns, so a visitor must not unlink or free the gizmo it is
// given. A kind other than the two handled visits nothing.
void VortexObjectsForEach(int32_t kind, void (*visit)(void*, void*), void* context) {
    if (!visit)
        return;
    if (kind == kVortexItem) {
        if (GizItemManager* items = VortexObjectsItems())
            for (GizmoBase* g = items->gizmos.Head(); g; g = g->Next())
                if (VortexObjectsItemLoose(static_cast<GizItem*>(g)))
                    visit(g, context);
    } else if (kind == kVortexBreakable) {
        if (BlowUpManager* blowUps = VortexObjectsBlowUps())
            for (GizmoBase* g = blowUps->gizmos.Head(); g; g = g->Next())
                if (BlowUp_OfManaged(g)->IsStanding())
                    visit(g, context);
    }
}

bool VortexObjectsIsLive(const void* thing) {
    if (const GizItem* item = VortexObjectsItem(thing))
        return VortexObjectsItemLoose(item);
    // Being listed is enough here, so a blown-up object still counts as live;
    // VortexObjectsIsDestroyed tells it apart.
    return VortexObjectsBlowUp(thing) != nullptr;
}

void VortexObjectsGetMatrix(const void* thing, QoMtx* out) {
    if (!out)
        return;
    if (const GizItem* item = VortexObjectsItem(thing)) {
        if (item->object)
            *out = *item->object->GetWorldMatrix();
        else
            VortexObjectsAnglesAt(item, item->current, out);
    } else if (const BlowUp* b = VortexObjectsBlowUp(thing)) {
        if (b->special)
            *out = *b->special->GetWorldMatrix();
        else
            VortexObjectsAnglesAt(b, b->midpoint, out);
    } else {
        // Leaves the caller a fully written matrix even when the thing has gone.
        QoMtxSetIdentity(out);
    }
}

void VortexObjectsSetMatrix(void* thing, const QoMtx* matrix) {
    if (GizItem* item = VortexObjectsItem(thing))
        item->SetMatrix(matrix);
    else if (BlowUp* b = VortexObjectsBlowUp(thing))
        b->SetMatrix(matrix);
}

// False also for items and for things no longer listed, so it does not prove that the thing still
// stands.
bool VortexObjectsIsDestroyed(const void* thing) {
    const BlowUp* b = VortexObjectsBlowUp(thing);
    return b && b->IsBlownUp();
}

// True for a super-carry item whether or not someone is carrying it at the moment.
bool VortexObjectsLetsGo(const void* thing) {
    const GizItem* item = VortexObjectsItem(thing);
    return item && VortexObjectsTakesCarried(item);
}

// Whoever carries the item puts it down where the hands hold it; the
// whirlwind then has it alone.
void VortexObjectsLetGo(void* thing) {
    if (GizItem* item = VortexObjectsItem(thing))
        SuperCarry_ReleaseItem(item);
}

}  // namespace

void VortexObjects_Install() {
    Vortex_ObjectHooks.forEach = VortexObjectsForEach;
    Vortex_ObjectHooks.isLive = VortexObjectsIsLive;
    Vortex_ObjectHooks.getMatrix = VortexObjectsGetMatrix;
    Vortex_ObjectHooks.setMatrix = VortexObjectsSetMatrix;
    Vortex_ObjectHooks.isDestroyed = VortexObjectsIsDestroyed;
    Vortex_ObjectHooks.letsGo = VortexObjectsLetsGo;
    Vortex_ObjectHooks.letGo = VortexObjectsLetGo;
}

void VortexObjects_Remove() { Vortex_ObjectHooks = {}; }
