#include "dovidaz/Framework/WorldQuery.h"

namespace {

constinit WorldQueryBackend* g_backend = nullptr;
constinit int32_t g_probeKind = kGroundProbeKindNormal;

}  // namespace

void World_SetQueryBackend(WorldQueryBackend* backend) { g_backend = backend; }

QoScene* World_GetCollisionScene() { return g_backend ? g_backend->CollisionScene() : nullptr; }

float ProbeFloorCeiling(const QoVec* p, float lift, float downRange, float upRange, int32_t mask,
                        int32_t option) {
    const int32_t kind = g_probeKind;
    g_probeKind = kGroundProbeKindNormal;
    if (!g_backend || !p)
        return kNoGroundHeight;
    return g_backend->ProbeFloorCeiling(p, lift, downRange, upRange, mask, option, kind);
}

void GroundProbe_FlagNext() { g_probeKind = kGroundProbeKindFlagged; }

int32_t GroundProbe_GetFloorSurface() { return g_backend ? g_backend->FloorSurface() : -1; }

Entity* World_SetEntityInWorld(Entity* entity, int32_t flag) {
    if (g_backend && entity && entity != EntityNone())
        g_backend->SetEntityInWorld(entity, flag);
    return entity;
}

void WorldQueryResetForTests() {
    g_backend = nullptr;
    g_probeKind = kGroundProbeKindNormal;
}
