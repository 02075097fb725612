// A scriptable stand-in for the physics world behind the world query layer:
// floors are axis-aligned rectangles at a height with a surface type (and a
// normal and a terrain object), and every call is recorded, with the
// entities that were out of the world while each probe ran. The other result
// slots (the ceiling, the water or volume layer and the masked ceiling) are
// scripted as they are to be found by every probe.
#pragma once

#include "davade/qo3d/qoscene.h"
#include "dovidaz/Framework/WorldQuery.h"

#include <algorithm>
#include <string>
#include <vector>

struct FakeWorld final : WorldQueryBackend {
    struct Floor {
        float minX, maxX, minZ, maxZ, height;
        int32_t surface;
        QoVec normal = {0.0f, 1.0f, 0.0f};
        int32_t object = -1;
    };
    // A scripted result slot: its height (kNoGroundHeight none), its byte
    // (a surface type or a layer's flags byte; -1 none) and its normal.
    struct Slot {
        float height = kNoGroundHeight;
        int32_t byte = -1;
        QoVec normal = {0.0f, 1.0f, 0.0f};
    };
    struct Probe {
        QoVec p;
        float lift, downRange, upRange;
        int32_t mask, option, kind;
        std::vector<Entity*> outDuring;
    };

    bool hasScene = true;
    QoScene scene = {};
    std::vector<Floor> floors;
    std::vector<Probe> probes;
    std::vector<Entity*> out;  // entities out of the world now
    int32_t entityCalls = 0;
    std::vector<std::string> faults;  // an entity removed twice or added while in
    int32_t lastSurface = -1;
    float lastHeight = kNoGroundHeight;
    QoVec lastNormal = {0.0f, 1.0f, 0.0f};
    int32_t lastObject = -1;
    Slot ceiling, water, maskedCeiling;

    FakeWorld() { World_SetQueryBackend(this); }
    ~FakeWorld() { World_SetQueryBackend(nullptr); }

    QoScene* CollisionScene() override { return hasScene ? &scene : nullptr; }

    float ProbeFloorCeiling(const QoVec* p, float lift, float downRange, float upRange,
                            int32_t mask, int32_t option, int32_t kind) override {
        probes.push_back({*p, lift, downRange, upRange, mask, option, kind, out});
        float best = kNoGroundHeight;
        lastSurface = -1;
        lastNormal = {0.0f, 1.0f, 0.0f};
        lastObject = -1;
        for (const Floor& f : floors) {
            const bool under = p->x >= f.minX && p->x <= f.maxX && p->z >= f.minZ && p->z <= f.maxZ;
            if (under && f.height <= p->y && p->y - f.height <= downRange &&
                (best == kNoGroundHeight || f.height > best)) {
                best = f.height;
                lastSurface = f.surface;
                lastNormal = f.normal;
                lastObject = f.object;
            }
        }
        lastHeight = best;
        return best;
    }

    int32_t FloorSurface() override { return lastSurface; }
    int32_t ProbeSlot(int32_t slot) override {
        return slot == 1   ? lastSurface
               : slot == 2 ? ceiling.byte
               : slot == 3 ? water.byte
                           : maskedCeiling.byte;
    }
    float ProbeSlotHeight(int32_t slot) override {
        return slot == 1   ? lastHeight
               : slot == 2 ? ceiling.height
               : slot == 3 ? water.height
                           : maskedCeiling.height;
    }
    QoVec ProbeSlotNormal(int32_t slot) override {
        return slot == 1   ? lastNormal
               : slot == 2 ? ceiling.normal
               : slot == 3 ? water.normal
                           : maskedCeiling.normal;
    }
    int32_t ProbeFloorObject() override { return lastObject; }

    void SetEntityInWorld(Entity* e, int32_t inWorld) override {
        ++entityCalls;
        const auto at = std::find(out.begin(), out.end(), e);
        if (inWorld) {
            if (at == out.end())
                faults.push_back("added while in the world");
            else
                out.erase(at);
        } else {
            if (at != out.end())
                faults.push_back("removed twice");
            else
                out.push_back(e);
        }
    }
};

// Distinct entity handles for tests; nothing is behind them.
inline Entity* FakeEntity(int i) {
    static char handles[64];
    return reinterpret_cast<Entity*>(&handles[i]);
}
