/*
 * Creates timer, random and special gizmos through the managers of a gizmo set. The make functions
 * look up the manager by kind index and class, add a gizmo without a position, then name it and
 * fill in its settings. The managers' CreateGizmo supplies the class that the timer and random
 * code casts to, so the two must stay in step. The kind indices have to be set before managers are
 * created or gizmos made; until then the results are null.
 */
#include "game/gizmokinds/FlowKinds.h"

#include "davade/qocore/qostr.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/levels/LevelBorrow.h"

namespace {

// The set's manager of that kind when it is a Manager, else null.
// Checked by class, not kind index: a stand-in or another kind's manager can carry the index.
template <class Manager>
Manager* FlowKinds_manager(GizmoSet* set, int32_t kind) {
    if (!set || kind < 0)
        return nullptr;
    return dynamic_cast<Manager*>(Gizmos_GetManager(set, kind));
}

// Names a new gizmo: name cut to the name field, then made unique in the set
// (with the kind's prefix) when another gizmo already has it. A name that
// cannot be made unique (it begins with another kind's prefix) is kept.
void FlowKinds_name(GizmoSet* set, int32_t kind, GizmoBase* g, const char* name) {
    QoStrNCpy(g->name, name ? name : "", kGizmoNameSize);
    if (!g->name[0] || Gizmos_IsNameUnique(set, g->name))
        return;
    // The lower bound needs no test here: callers arrive with a manager, which FlowKinds_manager
    // refuses for a negative kind.
    const GizmoTypeRecord* record = kind < set->kindCount ? set->kinds[kind].record : nullptr;
    // Built in a separate buffer so that the gizmo's cut name is untouched when no unique one can
    // be made.
    char unique[kGizmoNameSize];
    if (Gizmos_MakeUniqueName(set, record ? record->prefix : "", g->name, unique, kGizmoNameSize))
        QoStrNCpy(g->name, unique, kGizmoNameSize);
}

}  // namespace

GizmoBase* GizmoTimerManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoTimer;
}
GizmoBase* GizmoRandomManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoRandom;
}
GizmoBase* GizmoTimerManager::CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                                         uint16_t, uint16_t yaw, uint16_t, void*) {
    auto* copy = static_cast<GizmoTimer*>(AddGizmo(world, position, yaw, 0));
    // A source of another class still yields a new timer, with default settings instead of copied
    // ones.
    if (auto* from = dynamic_cast<GizmoTimer*>(source); copy && from) {
        copy->time = from->time;
        copy->timeMax = from->timeMax;
        copy->randomTime = from->randomTime;
    }
    return copy;
}
GizmoBase* GizmoRandomManager::CloneGizmo(WorldInfo* world, GizmoBase* source,
                                          const QoVec* position, uint16_t, uint16_t yaw, uint16_t,
                                          void*) {
    auto* copy = static_cast<GizmoRandom*>(AddGizmo(world, position, yaw, 0));
    if (auto* from = dynamic_cast<GizmoRandom*>(source); copy && from) {
        copy->outputCount = from->outputCount;
        // Copies all eight entries, including those past outputCount.
        for (int32_t i = 0; i < kGizmoRandomOutputs; ++i)
            copy->chances[i] = from->chances[i];
    }
    return copy;
}
GizmoBase* GizmoSpecialManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoSpecial;
}

namespace {
// Guards the uint16_t casts below: an unset index of -1 would otherwise become kind 65535.
bool FlowKinds_isKind(int32_t index) { return index >= 0 && index < kGizTypeMaxKinds; }
}  // namespace

GizmoManager* GizmoTimer_CreateManager(WorldInfo* world) {
    if (!FlowKinds_isKind(GizKind_Timer))
        return nullptr;
    return new GizmoTimerManager(world, uint16_t(GizKind_Timer));
}
GizmoManager* GizmoRandom_CreateManager(WorldInfo* world) {
    if (!FlowKinds_isKind(GizKind_Random))
        return nullptr;
    return new GizmoRandomManager(world, uint16_t(GizKind_Random));
}
GizmoManager* GizmoSpecial_CreateManager(WorldInfo* world) {
    if (!FlowKinds_isKind(GizKind_Special))
        return nullptr;
    return new GizmoSpecialManager(world, uint16_t(GizKind_Special));
}

GizmoTimer* GizmoTimer_Make(WorldInfo* world, GizmoSet* set, const char* name, float t0, float t1,
                            int32_t randomTime) {
    auto* manager = FlowKinds_manager<GizmoTimerManager>(set, GizKind_Timer);
    auto* g = manager ? static_cast<GizmoTimer*>(manager->AddGizmo(world, nullptr, 0, 0)) : nullptr;
    if (!g)
        return nullptr;
    FlowKinds_name(set, GizKind_Timer, g, name);
    // Swapped ends are put in order: t0 = 5 and t1 = 2 give time 2 and timeMax 5.
    g->time = t0 < t1 ? t0 : t1;
    g->timeMax = t0 < t1 ? t1 : t0;
    g->randomTime = randomTime ? 1 : 0;
    return g;
}

GizmoRandom* GizmoRandom_Make(WorldInfo* world, GizmoSet* set, const char* name,
                              int32_t outputCount, const int32_t* chances) {
    auto* manager = FlowKinds_manager<GizmoRandomManager>(set, GizKind_Random);
    auto* g =
        manager ? static_cast<GizmoRandom*>(manager->AddGizmo(world, nullptr, 0, 0)) : nullptr;
    if (!g)
        return nullptr;
    FlowKinds_name(set, GizKind_Random, g, name);
    g->outputCount = outputCount < 0                     ? 0
                     : outputCount > kGizmoRandomOutputs ? kGizmoRandomOutputs
                                                         : outputCount;
    // Runs to the clamped count, so a request for 12 outputs reads and writes only 8 chances; the
    // caller's array must hold at least that many.
    for (int32_t i = 0; chances && i < g->outputCount; ++i)
        g->chances[i] = chances[i];
    return g;
}

GizmoBase* GizmoSpecial_FindOrMake(WorldInfo* world, GizmoSet* set, const char* name) {
    if (!set || !name || !name[0] || GizKind_Special < 0)
        return nullptr;
    char full[kGizmoNameSize];
    // The kind's instance prefix ("qaz_") as registered.
    const GizmoTypeRecord* record = GizmoTypes_Get(GizKind_Special);
    // The search and the new gizmo use this same cut string, so a repeated call with a long name
    // looks for exactly the name the first one stored. The level special is looked up by the bare
    // name instead.
    QoSNPrintf(full, sizeof full, "%s%s", record ? record->prefix : "", name);
    // A record without classFlag is not handed out as a GizmoBase. Returning null here also stops
    // a second gizmo of that name from being made.
    if (GIZMO* found = Gizmos_FindByName(set, GizKind_Special, full))
        return found->classFlag ? static_cast<GizmoBase*>(found) : nullptr;
    // No special means no manager and so no gizmo: nothing is added to the set before the level
    // object is known.
    ZuboSpecial* special = Level_FindSpecial(nullptr, world, name);
    auto* manager =
        special ? FlowKinds_manager<GizmoSpecialManager>(set, GizKind_Special) : nullptr;
    GizmoBase* g = manager ? manager->AddGizmo(world, nullptr, 0, 0) : nullptr;
    if (!g)
        return nullptr;
    QoStrNCpy(g->name, full, kGizmoNameSize);
    g->levelObject = special;
    return g;
}

void GizmoGroupTemplate_FlowSetUp(WorldInfo*) {}
