// The portal gizmo kind ("Portal", tag "portal_"): a switch over one
// numbered visibility portal of the level scene. The gizmos are made after
// every load, one per portal whose number is not 0, named "portal_<number>";
// nothing of them is kept in the gizmo file. Switching one on opens its
// portal, switching it off or finishing it closes it; the open state is the
// kind's progress (one bit per gizmo).
//
// Game thread only.
#pragma once

#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct GizmoTypeDesc;
struct QoScenePortal;

class GizmoPortal : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoPortal, g_frameworkPool)

    int GetOutputCount() override;
    // The portal's open bit, for any index.
    int GetOutput(int index, int force) override;
    // "Active" for any index.
    const char* GetOutputName(int index) override;
    // The active bit, and the portal opened or closed with it.
    int SetActive(int on) override;
    // Without flags bit 0 the portal is switched to !finished; with it only
    // the test: 0 when finished is set and differs from the open bit.
    int SetFinished(int finished, int flags) override;

    QoScenePortal* portal = nullptr;
};

class GizmoPortalManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoPortalManager, g_frameworkPool)
    GizmoPortalManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // One dynamic gizmo per numbered portal of the level scene.
    void PostLoad(WorldInfo* world) override;
    // The kind writes no section.
    int SaveSection(GizSaveContext* context, int fileVersion) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    // Nothing without a level scene; else the portals reset, then each
    // gizmo active (or its stored bit) with its portal switched to match.
    void RestoreProgress(WorldInfo* world, void* progress) override;
};

// Opens (1) or closes (0) one scene portal: 1 when its open bit changed.
int32_t GizmoPortal_Switch(QoScenePortal* portal, int32_t open);

GizmoManager* GizmoPortal_CreateManager(WorldInfo* world);
// The progress defaults: every bit set.
void GizmoPortal_ResetProgress(WorldInfo* world, void* progress);
