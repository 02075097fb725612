// The group code as the gizmo core uses it: a template's group lists slots,
// each naming a template gizmo, and an instance placed from it keeps a
// linked-extras record listing, in slot order, the gizmo made for each slot
// (null for none).
//
// Groups themselves are made by the group gizmo kind; until it exists the
// operations below are hooks whose defaults make no groups: nothing is
// linked, no linked-extras record is built and no gizmo is made from a
// slot. Tests install doubles.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class GizmoBase;
struct GizmoSet;
struct WorldInfo;

// Bits of a slot.
enum : uint8_t {
    kGizmoSlotStartsOn = 0x1,      // its gizmo starts visible and active
    kGizmoSlotWithInstance = 0x2,  // its gizmo is made together with the instance
};

struct GizmoGroupSlot {
    GizmoBase* templateGizmo;
    uint8_t flags;  // kGizmoSlot*
};

// The group a template gizmo heads.
struct GizmoGroupRecord {
    GizmoGroupSlot* slots;
    int32_t slotCount;
};

// An instance's linked gizmos, one per slot of its template's group, and
// where they were last placed.
struct GizmoLinkedExtras {
    GizmoBase** gizmos;
    int32_t count;
    QoVec position;
    uint16_t yaw;
    char name[32];  // the name slot gizmos are made with
    int32_t linkedId;
    int32_t word;
};

struct GizmoGroupHooks {
    // Links the instance into its group and builds its linked extras.
    void (*linkInstance)(WorldInfo* world, GizmoBase* instance, int32_t linkedId, int32_t extra);
    // Drops the instance from its linked extras (and its group when
    // unlinkFromGroup is set).
    void (*dropInstance)(GizmoLinkedExtras* extras, GizmoBase* instance, int32_t unlinkFromGroup);
    // Releases a template's group record.
    void (*releaseGroup)(GizmoBase* templateGizmo, GizmoGroupRecord* group);
    // A gizmo made from a slot's template gizmo; null when none can be made.
    GizmoBase* (*createFromTemplate)(WorldInfo* world, GizmoBase* templateGizmo, const char* name,
                                     int32_t linkedId, int32_t word);
    // The group refreshes its record after a linked gizmo changed.
    void (*refreshGroup)(GizmoBase* instance);
    // Readies the set's groups before the set is written to its file.
    void (*prepareSave)(GizmoSet* set);
    // Links the groups of a set just read from its file.
    void (*linkLoaded)(WorldInfo* world, GizmoSet* set);
};

// The installed hooks; every member null means the defaults (no groups).
extern GizmoGroupHooks GizmoGroup_Hooks;

void GizmoGroup_LinkInstance(WorldInfo* world, GizmoBase* instance, int32_t linkedId,
                             int32_t extra);
void GizmoGroup_DropInstance(GizmoLinkedExtras* extras, GizmoBase* instance,
                             int32_t unlinkFromGroup);
void GizmoGroup_Release(GizmoBase* templateGizmo, GizmoGroupRecord* group);
GizmoBase* GizmoGroup_CreateFromTemplate(WorldInfo* world, GizmoBase* templateGizmo,
                                         const char* name, int32_t linkedId, int32_t word);
void GizmoGroup_Refresh(GizmoBase* instance);
void GizmoGroup_PrepareSave(GizmoSet* set);
void GizmoGroup_LinkLoaded(WorldInfo* world, GizmoSet* set);

void GizmoGroupResetForTests();
