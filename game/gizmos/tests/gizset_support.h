// A level gizmo set for tests: the kinds given are registered in a gizmo-kind
// registry of the helper's own (a second helper made while the first lives
// shares its registry and must give the same kinds), every class kind gets a
// manager in the set and every light-weight kind an array of records. Gizmos are added by kind
// and name. Without a framework pool the helper brings one (the lists' node
// pool too). With a world, the world's gizmo set is the helper's while it
// lives. Everything is given back, and the registry forgotten, at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <vector>

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/gizmomanager.h"

// One kind: its type name, instance prefix and, for a light-weight kind, its
// record capacity (0: a class kind with a manager).
struct GizTestKind {
    const char* typeName;
    const char* prefix;
    int32_t lightCapacity = 0;
};

// Makes the gizmo handed to it (or a plain GizmoBase) for AddGizmo.
class GizTestManager : public GizmoManager {
public:
    GizTestManager(WorldInfo* w, uint16_t kind) : GizmoManager(w, kind) {}
    GizmoBase* CreateGizmo(WorldInfo*, const QoVec*, uint16_t) override {
        GizmoBase* made = pending ? pending : new GizmoBase();
        pending = nullptr;
        return made;
    }
    GizmoBase* CloneGizmo(WorldInfo* w, GizmoBase*, const QoVec* p, uint16_t, uint16_t yaw,
                          uint16_t, void*) override {
        return AddGizmo(w, p, yaw, 0);
    }
    // Records its arguments; answers placeAnswer.
    int PlaceGizmo(GizmoBase* g, const QoVec* p, int w0, int w1, int w2, float scale, int w3,
                   int w4, float value) override {
        placed = {g, p, {w0, w1, w2, w3, w4}, scale, value};
        return placeAnswer;
    }
    struct Placed {
        GizmoBase* gizmo;
        const QoVec* position;
        int32_t words[5];
        float scale;
        float value;
    };
    GizmoBase* pending = nullptr;
    Placed placed = {};
    int32_t placeAnswer = 1;
};

class GizTestSet {
public:
    explicit GizTestSet(std::initializer_list<GizTestKind> kinds, WorldInfo* world = nullptr)
        : kinds_(kinds), world_(world) {
        ownsRegistry_ = GizmoTypes_Registry == nullptr;
        if (!g_frameworkPool) {
            poolBlock_.reset(new uint8_t[kPoolBytes]);
            uintptr_t cursor = reinterpret_cast<uintptr_t>(poolBlock_.get());
            uintptr_t end = cursor + kPoolBytes;
            pool_ = std::make_unique<MemoryManager>("gizmo set tests");
            EXPECT_TRUE(pool_->CarveRegion(&cursor, &end, kPoolBytes - 16));
            pool_->Init();
            g_frameworkPool = pool_.get();
            CMListBase::SetDefaultNodePool(pool_.get());
        }
        if (ownsRegistry_) {
            current = this;
            std::vector<GizmoTypeEntry> list(kinds_.size() + 1, GizmoTypeEntry{nullptr, nullptr});
            for (size_t i = 0; i < kinds_.size(); ++i)
                list[i].describe = Describe;
            uintptr_t cursor = reinterpret_cast<uintptr_t>(arena_);
            uintptr_t end = cursor + sizeof arena_;
            GizmoTypes_Register(&cursor, &end, list.data(), 0);
            current = nullptr;
        }
        EXPECT_EQ(GizmoTypes_Count(), int32_t(kinds_.size()));
        entries_.resize(kinds_.size());
        records_.resize(kinds_.size());
        for (size_t i = 0; i < kinds_.size(); ++i) {
            GizmoKindEntry& e = entries_[i];
            e.record = GizmoTypes_Get(int32_t(i));
            if (kinds_[i].lightCapacity > 0) {
                records_[i].reset(new GIZMO[size_t(kinds_[i].lightCapacity)]);
                e.records = records_[i].get();
                e.recordCapacity = kinds_[i].lightCapacity;
            } else {
                auto* m = new GizTestManager(world, uint16_t(i));
                m->SetGizmoSet(&set);
                e.manager = m;
            }
        }
        set.kinds = entries_.data();
        set.kindCount = int32_t(entries_.size());
        if (world_) {
            savedWorldSet_ = world_->gizmos;
            world_->gizmos = &set;
        }
    }
    ~GizTestSet() {
        for (GizmoKindEntry& e : entries_)
            delete e.manager;
        if (world_)
            world_->gizmos = savedWorldSet_;
        if (ownsRegistry_)
            GizmoTypes_ResetForTests();
        if (pool_) {
            g_frameworkPool = nullptr;
            CMListBase::SetDefaultNodePool(nullptr);
        }
    }
    GizTestSet(const GizTestSet&) = delete;
    GizTestSet& operator=(const GizTestSet&) = delete;

    GizTestManager* Manager(int32_t kind) {
        return static_cast<GizTestManager*>(entries_[size_t(kind)].manager);
    }
    // A gizmo of a class kind at the tail of its manager's list: made (a
    // GizmoBase when none is given), named, placed, visible and active.
    GizmoBase* Add(int32_t kind, const char* name, GizmoBase* made = nullptr,
                   const QoVec& at = {}) {
        GizTestManager* m = Manager(kind);
        m->pending = made;
        GizmoBase* g = m->AddGizmo(world_, &at, 0, 0);
        if (g)
            snprintf(g->name, sizeof g->name, "%s", name);
        return g;
    }
    // A light-weight record of a kind with the given handle.
    GIZMO* AddLight(int32_t kind, void* handle) {
        GizmoKindEntry& e = entries_[size_t(kind)];
        if (e.recordCount >= e.recordCapacity)
            return nullptr;
        GIZMO* r = &e.records[e.recordCount++];
        r->handle = handle;
        r->kindIndex = uint8_t(kind);
        r->classFlag = 0;
        return r;
    }
    // The kind's registry record, to set its functions.
    GizmoTypeCallbacks& Calls(int32_t kind) { return GizmoTypes_Registry->kinds[kind].callbacks; }

    GizmoSet set;

private:
    static void Describe(int32_t kind, GizmoTypeDesc* desc) {
        *desc = GizmoType_Defaults;
        desc->typeName = current->kinds_[size_t(kind)].typeName;
        desc->prefix = current->kinds_[size_t(kind)].prefix;
    }
    static inline GizTestSet* current = nullptr;
    static constexpr uint32_t kPoolBytes = 1u << 20;

    std::vector<GizTestKind> kinds_;
    WorldInfo* world_;
    bool ownsRegistry_ = false;
    GizmoSet* savedWorldSet_ = nullptr;
    std::vector<GizmoKindEntry> entries_;
    std::vector<std::unique_ptr<GIZMO[]>> records_;
    alignas(16) uint8_t arena_[16384];
    std::unique_ptr<uint8_t[]> poolBlock_;
    std::unique_ptr<MemoryManager> pool_;
};
