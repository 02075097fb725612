/*
 * Picks one output of a flow-graph branch by weighted chance. Switching the gizmo on draws a
 * number, finds the band of chances holding it and stores that index, which the output query then
 * compares with the index asked for. Creation and cloning both keep their copy loops within the
 * fixed chance table.
 */
#include "game/gizmokinds/flow/GizmoRandom.h"

#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/flow/FlowKindShared.h"
#include "game/gizmos/GizTypes.h"
#include "game/maths/gamemaths.h"

int GizmoRandom::GetOutputCount() { return outputCount; }

int GizmoRandom::GetOutput(int index, int) {
    return (flags & kGizmoActive) && index == selected ? 1 : 0;
}

const char* GizmoRandom::GetOutputName(int) { return "Random Output"; }

// The factor lies just under 1/65535, so r = 65535 scales to a little less than 100, is cut to 99
// and gives 100, not 101; r = 0 gives 1.
int32_t GizmoRandom_Draw(int32_t r) {
    return 1 + int32_t(double(r) * 1.5259021893143654e-05 * 100);
}

int32_t GizmoRandom_Pick(const int32_t* chances, int32_t count, int32_t draw) {
    // The sum is kept wide: chances come from the flow-box file.
    int64_t sum = 0;
    // With chances 30 and 70, a draw of 30 gives output 0 and 31 gives output 1. With 20 and 30, a
    // draw of 80 lies past the last band and gives -1.
    for (int32_t i = 0; chances && i < count && i < kGizmoRandomOutputs; ++i) {
        if (draw >= sum && draw <= sum + chances[i])
            return i;
        sum += chances[i];
    }
    return -1;
}

int GizmoRandom::SetActive(int on) {
    const int changed = GizmoBase::SetActive(on);
    // Switching on again draws anew even when the gizmo was already active, so the selection can
    // move while changed is 0.
    if (on) {
        selected = -1;
        selected = GizmoRandom_Pick(chances, outputCount, GizmoRandom_Draw(Rand16()));
    }
    return changed;
}

int GizmoRandomManager::LoadSection(WorldInfo*, int) { return 1; }

int GizmoRandomManager::SaveSection(GizSaveContext*, int) { return 0; }

GizmoBase* GizmoRandomManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoRandom;
}

GizmoBase* GizmoRandomManager::CloneGizmo(WorldInfo* world, GizmoBase* source,
                                          const QoVec* position, uint16_t, uint16_t yaw, uint16_t,
                                          void*) {
    GizmoRandom* from = nullptr;
    GizmoRandom* copy = FlowKind_CloneStart(this, world, source, position, yaw, &from);
    if (!copy)
        return nullptr;
    copy->outputCount = from->outputCount;
    for (int32_t i = 0; i < from->outputCount && i < kGizmoRandomOutputs; ++i)
        copy->chances[i] = from->chances[i];
    return copy;
}

GizmoManager* GizmoRandom_CreateManager(WorldInfo* world) {
    if (GizKind_Random < 0 || GizKind_Random >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoRandomManager(world, uint16_t(GizKind_Random));
}

void GizmoRandom_Describe(int32_t kind, GizmoTypeDesc* desc) {
    FlowKind_Describe(desc, kind, &GizKind_Random, "GizRandom", "rnd_", GizmoRandom_CreateManager,
                      0);
}

GizmoRandom* GizmoRandom_Create(GizmoSet* set, int32_t outputCount, const int32_t* chances,
                                const char* name) {
    auto* manager = dynamic_cast<GizmoRandomManager*>(Gizmos_GetManager(set, GizKind_Random));
    auto* g =
        manager ? static_cast<GizmoRandom*>(manager->AddGizmo(nullptr, nullptr, 0, 0)) : nullptr;
    if (!g)
        return nullptr;
    // Clamped before the copy below, which uses it as its bound: 12 outputs asked for become 8.
    g->outputCount = outputCount < 0                     ? 0
                     : outputCount > kGizmoRandomOutputs ? kGizmoRandomOutputs
                                                         : outputCount;
    // Without chances the bands stay 0 to 0, and a draw of at least 1 selects no output.
    for (int32_t i = 0; chances && i < g->outputCount; ++i)
        g->chances[i] = chances[i];
    FlowGizmo_NameMade(set, GizKind_Random, g, name);
    return g;
}
