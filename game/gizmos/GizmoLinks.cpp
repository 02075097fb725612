/*
 * Forwards the gizmo core's group operations to one shared table of function pointers. Each
 * function tests its own pointer just before the call, so hooks can be installed singly and an
 * empty one turns its operation into nothing. Arguments are passed on unchecked, so an installed
 * hook has to cope with a null world or instance itself.
 */
#include "game/gizmos/GizmoLinks.h"

GizmoGroupHooks GizmoGroup_Hooks = {};

void GizmoGroup_LinkInstance(WorldInfo* world, GizmoBase* instance, int32_t linkedId,
                             int32_t extra) {
    if (GizmoGroup_Hooks.linkInstance)
        GizmoGroup_Hooks.linkInstance(world, instance, linkedId, extra);
}

void GizmoGroup_DropInstance(GizmoLinkedExtras* extras, GizmoBase* instance,
                             int32_t unlinkFromGroup) {
    if (GizmoGroup_Hooks.dropInstance)
        GizmoGroup_Hooks.dropInstance(extras, instance, unlinkFromGroup);
}

void GizmoGroup_Release(GizmoBase* templateGizmo, GizmoGroupRecord* group) {
    if (GizmoGroup_Hooks.releaseGroup)
        GizmoGroup_Hooks.releaseGroup(templateGizmo, group);
}

GizmoBase* GizmoGroup_CreateFromTemplate(WorldInfo* world, GizmoBase* templateGizmo,
                                         const char* name, int32_t linkedId, int32_t word) {
    if (GizmoGroup_Hooks.createFromTemplate)
        return GizmoGroup_Hooks.createFromTemplate(world, templateGizmo, name, linkedId, word);
    // Without a hook the caller gets the same null as when no gizmo could be made.
    return nullptr;
}

void GizmoGroup_Refresh(GizmoBase* instance) {
    if (GizmoGroup_Hooks.refreshGroup)
        GizmoGroup_Hooks.refreshGroup(instance);
}

void GizmoGroup_PrepareSave(GizmoSet* set) {
    if (GizmoGroup_Hooks.prepareSave)
        GizmoGroup_Hooks.prepareSave(set);
}

void GizmoGroup_LinkLoaded(WorldInfo* world, GizmoSet* set) {
    if (GizmoGroup_Hooks.linkLoaded)
        GizmoGroup_Hooks.linkLoaded(world, set);
}

void GizmoGroupResetForTests() { GizmoGroup_Hooks = {}; }
