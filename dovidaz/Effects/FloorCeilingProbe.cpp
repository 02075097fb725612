#include "dovidaz/Effects/FloorCeilingProbe.h"

#include "davade/qo3d/qotimebar.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "physics/collision/geom.h"
#include "physics/collision/geomlist.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmworld.h"

constinit FloorCeilingProbeHit FloorCeilingProbe_Result[4] = {};

namespace {

constexpr int32_t kFloorCeilingProbeTimeBarSection = 9;
// The ray runs from this far above the point to as far below it.
constexpr float kFloorCeilingProbeReach = 1000.0f;
// Entity kinds never probed: characters (2). Water (4) is probed only by the
// masked pass, as the layer its shape's category names.
constexpr uint8_t kFloorCeilingProbeSkippedKinds = kPholmEntityCharacter;

constexpr FloorCeilingProbeHit kFloorCeilingProbeNone = {kNoGroundHeight, {0.0f, 1.0f, 0.0f}, -1};

void FloorCeilingProbe_clear() {
    for (FloorCeilingProbeHit& r : FloorCeilingProbe_Result)
        r = kFloorCeilingProbeNone;
}

FloorCeilingProbeHit FloorCeilingProbe_record(const PholmRayHit& hit, float height, int32_t code) {
    QoVec n = {hit.normal.x, hit.normal.y, hit.normal.z};
    QoVecNorm(&n, &n);
    return {height, n, code};
}

// Whether the pass counts the hit: an ordinary surface, or one whose
// category shares a bit with the mask; a water body's shape only in the
// masked pass (kindCode), and only with a category.
bool FloorCeilingProbe_counts(const PholmRayHit& h, uint16_t mask, bool kindCode) {
    if (h.body && h.body->kind == kPholmEntityWater && (!kindCode || h.category == 0))
        return false;
    return h.category == 0 || (h.category & mask);
}

// One pass over the hits: the floor (slot `floor`) and, when no floor is
// found, the ceiling (slot floor + 1). mask 0 counts ordinary surfaces only.
void FloorCeilingProbe_pass(const PholmHitList& hits, float y, float ceilingLimit, float floorLimit,
                            uint16_t mask, bool kindCode, int32_t floor) {
    const PholmRayHit* ceiling = nullptr;
    float ceilingHeight = 0.0f;
    for (int32_t i = 0; i < hits.count; ++i) {
        const PholmRayHit& h = hits.entries[i];
        if (!(h.normal.y < 0.0f) || !FloorCeilingProbe_counts(h, mask, kindCode))
            continue;
        const float at = h.point.y;
        if (at > y && at < ceilingLimit && (!ceiling || at < ceilingHeight)) {
            ceiling = &h;
            ceilingHeight = at;
        }
    }
    const float below = ceiling ? ceilingHeight : floorLimit;
    const PholmRayHit* ground = nullptr;
    float groundHeight = 0.0f;
    for (int32_t i = 0; i < hits.count; ++i) {
        const PholmRayHit& h = hits.entries[i];
        if (!(h.normal.y > 0.0f) || !FloorCeilingProbe_counts(h, mask, kindCode))
            continue;
        const float at = h.point.y;
        if (at < below && (!ground || at > groundHeight)) {
            ground = &h;
            groundHeight = at;
        }
    }
    const auto code = [kindCode](const PholmRayHit& h) {
        return kindCode ? int32_t(h.category & 0xFF) : int32_t(h.userByte);
    };
    if (ground) {
        FloorCeilingProbe_Result[floor] =
            FloorCeilingProbe_record(*ground, groundHeight, code(*ground));
        WorldRayCast_CopyResult(WorldRayCast_GetResult(), ground);
    } else if (ceiling) {
        FloorCeilingProbe_Result[floor + 1] =
            FloorCeilingProbe_record(*ceiling, ceilingHeight, code(*ceiling));
    }
}

class FloorCeilingProbeBackend final : public WorldQueryBackend {
public:
    // The scene is the one the level gives the query layer.
    QoScene* CollisionScene() override { return nullptr; }
    float ProbeFloorCeiling(const QoVec* p, float, float upRange, float maskedUpRange, int32_t mask,
                            int32_t, int32_t probeKind) override {
        return FloorCeilingProbe_Run(p, upRange, maskedUpRange, mask, probeKind);
    }
    int32_t FloorSurface() override { return FloorCeilingProbe_Result[0].code; }
    int32_t ProbeSlot(int32_t slot) override {
        return slot >= 1 && slot <= 4 ? FloorCeilingProbe_Result[slot - 1].code : -1;
    }
    float ProbeSlotHeight(int32_t slot) override {
        return slot >= 1 && slot <= 4 ? FloorCeilingProbe_Result[slot - 1].height : kNoGroundHeight;
    }
    QoVec ProbeSlotNormal(int32_t slot) override {
        return slot >= 1 && slot <= 4 ? FloorCeilingProbe_Result[slot - 1].normal
                                      : QoVec{0.0f, 1.0f, 0.0f};
    }
    // The front puts entities into a bound world itself and asks the backend
    // only when none is bound: then there is no world to put them in.
    void SetEntityInWorld(Entity*, int32_t) override {}
};

constinit FloorCeilingProbeBackend g_floorCeilingProbeBackend;

}  // namespace

float FloorCeilingProbe_Run(const QoVec* p, float upRange, float maskedUpRange, int32_t surfaceMask,
                            int32_t motionMask) {
    QoTimeBarStart(-1, kFloorCeilingProbeTimeBarSection, nullptr);
    FloorCeilingProbe_clear();
    PholmWorld* world = World_GetPhysicsWorld();
    if (world && p) {
        const float y = p->y;
        PholmGeomList list;
        list.Init();
        world->GatherGeomsInBox(PholmVec{p->x, y - kFloorCeilingProbeReach, p->z, 1.0f},
                                PholmVec{p->x, y + upRange, p->z, 1.0f}, &list, 0, motionMask);
        const int32_t group = GroundProbe_GetIgnoredGroup();
        if (group > 0 && group < 32)
            list.RemoveGroups(1u << group);
        list.RemoveEntityKinds(kFloorCeilingProbeSkippedKinds);

        // The list's convex shapes (the parts of meshes among them) are met
        // on the way back up as well: a surface facing down, a ceiling, is
        // hit from in front.
        PholmRayQuery ray;
        ray.Init(PholmVec{p->x, y + kFloorCeilingProbeReach, p->z, 1.0f},
                 PholmVec{0.0f, -2.0f * kFloorCeilingProbeReach, 0.0f, 0.0f});
        PholmHitList hits;
        hits.Init();
        hits.count = list.RayTestAll(ray, hits.entries, hits.capacity);

        const float floorLimit = y + upRange;
        FloorCeilingProbe_pass(hits, y, floorLimit, floorLimit, 0, false, 0);
        FloorCeilingProbe_pass(hits, y, y + maskedUpRange, floorLimit, uint16_t(surfaceMask & 0xFF),
                               true, 2);
        list.Free();
    }
    QoTimeBarStop(-1, kFloorCeilingProbeTimeBarSection);
    return FloorCeilingProbe_Result[0].height;
}

WorldQueryBackend* FloorCeilingProbe_Backend() { return &g_floorCeilingProbeBackend; }

void FloorCeilingProbeResetForTests() { FloorCeilingProbe_clear(); }
