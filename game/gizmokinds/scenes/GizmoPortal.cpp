/*
 * Carries the open state of the level scene's numbered portals through gizmos and the progress
 * record. PostLoad ties gizmos to portals by pointer; from then on the portal's own state counts,
 * read by the outputs and changed through GizmoPortal_Switch. Storing goes from portal to active
 * flag and bit, restoring from bit to flag to portal. Bits go by position in the gizmo list, so a
 * record fits only a list in the same order. The manager takes its kind number from
 * GizKind_Portal, which GizPortal_Describe sets.
 */
#include "game/gizmokinds/scenes/GizmoPortal.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qozone.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizTypes.h"

#include <cstdio>

namespace {

GizmoPortal* GizmoPortal_of(GizmoBase* g) { return static_cast<GizmoPortal*>(g); }

bool GizmoPortal_isOpen(const QoScenePortal* p) { return p && (p->state & kQoPortalOpen) != 0; }

}  // namespace

int32_t GizmoPortal_Switch(QoScenePortal* portal, int32_t open) {
    if (!portal)
        return 0;
    // Read before the write, because the result is about the open bit alone: closing a portal that
    // is not open but has other bits set clears them and still gives 0.
    const bool was = GizmoPortal_isOpen(portal);
    // Opening sets the open bit; closing clears the whole state, as the
    // scene's group switch does.
    if (open)
        portal->state |= kQoPortalOpen;
    else
        portal->state = 0;
    return was != GizmoPortal_isOpen(portal) ? 1 : 0;
}

int GizmoPortal::GetOutputCount() { return 1; }

int GizmoPortal::GetOutput(int, int) { return GizmoPortal_isOpen(portal) ? 1 : 0; }

const char* GizmoPortal::GetOutputName(int) { return "Active"; }

int GizmoPortal::SetActive(int on) {
    if (on)
        flags |= kGizmoActive;
    else
        flags &= uint16_t(~kGizmoActive);
    return GizmoPortal_Switch(portal, on ? 1 : 0);
}

int GizmoPortal::SetFinished(int finished, int testOnly) {
    if (!(testOnly & 1)) {
        // kGizmoActive is left alone here, so the flag can differ from the portal until
        // StoreProgress brings it back in line.
        GizmoPortal_Switch(portal, finished ? 0 : 1);
        return 1;
    }
    const int open = GizmoPortal_isOpen(portal) ? 1 : 0;
    // finished 0 passes either way; finished 1 passes with the portal open and gives 0 with it
    // closed.
    return finished && finished != open ? 0 : 1;
}

void GizmoPortalManager::PostLoad(WorldInfo* world) {
    QoScene* scene = world ? world->levelScene : nullptr;
    QoSceneDrawBlock* draw = scene ? scene->draw : nullptr;
    if (!draw || !draw->portals)
        return;
    for (int32_t i = 0; i < draw->portalCount; ++i) {
        QoScenePortal* p = &draw->portals[i];
        if (p->group == 0)
            continue;
        auto* g = static_cast<GizmoPortal*>(AddGizmo(world, nullptr, 0, 1));
        if (!g)
            continue;
        g->portal = p;
        // Group 3 gives "portal_3"; two portals with the same number give two gizmos of the same
        // name.
        std::snprintf(g->name, sizeof g->name, "%s%d", "portal_", int(p->group));
    }
}

int GizmoPortalManager::SaveSection(GizSaveContext*, int) { return 0; }

GizmoBase* GizmoPortalManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoPortal;
}

void* GizmoPortalManager::CreateProgress(WorldInfo*) {
    // Sized by the gizmo count at this moment, so PostLoad has to have run first.
    return GizmoProgress_CreateArrays(1, gizmos.GetCount());
}

void GizmoPortalManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    GizmoProgressItem* bits = record ? record->Item(0) : nullptr;
    if (!bits)
        return;
    GizmoPortal_ResetProgress(world, record);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoPortal* p = GizmoPortal_of(g);
        const bool open = GizmoPortal_isOpen(p->portal);
        p->flags = uint16_t(open ? (p->flags | kGizmoActive) : (p->flags & ~kGizmoActive));
        bits->SetBit(i, open ? 1 : 0);
    }
}

void GizmoPortalManager::RestoreProgress(WorldInfo* world, void* progress) {
    WorldInfo* w = world ? world : GetWorld();
    if (!w || !w->levelScene)
        return;
    // Comes before the loop, so that the stored bits have the last word on the portals that have
    // gizmos.
    QoScenePortalOpenAll(w->levelScene);
    auto* record = static_cast<GizmoProgress*>(progress);
    const GizmoProgressItem* bits = record ? record->Item(0) : nullptr;
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoPortal* p = GizmoPortal_of(g);
        p->flags |= kGizmoActive;
        // Without a record each gizmo ends active with its portal open; a clear bit i closes the
        // portal of gizmo i.
        if (record && bits && !bits->GetBit(i))
            p->flags &= uint16_t(~kGizmoActive);
        GizmoPortal_Switch(p->portal, (p->flags & kGizmoActive) ? 1 : 0);
    }
}

void GizmoPortal_ResetProgress(WorldInfo*, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (GizmoProgressItem* bits = record ? record->Item(0) : nullptr)
        bits->SetAll(1);
}

GizmoManager* GizmoPortal_CreateManager(WorldInfo* world) {
    if (GizKind_Portal < 0 || GizKind_Portal >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoPortalManager(world, uint16_t(GizKind_Portal));
}

void GizPortal_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "Portal";
    desc->prefix = "portal_";
    desc->word = 0;
    desc->callbacks.createManager = GizmoPortal_CreateManager;
    desc->callbacks.progressDefaults = GizmoPortal_ResetProgress;
    desc->callbacks.flags = 0;
    GizKind_Portal = kind;
}
