// A level with a blow-up manager for tests of the destructible objects and
// their searches: a gizmo set whose linked destructible kind holds one
// BlowUpManager, put in the given world (a world of its own when none is
// given), which is the current world while the helper lives. Without a
// framework pool the helper brings one (the lists' node pool too). Add makes
// a standing blow-up with data of its own, in the manager's target list.
// The current world, the world's gizmo set, the linked kind index and the
// pool come back at the end.
#pragma once

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/progress/GameplayLookups.h"

#include <cstdint>
#include <memory>

// The framework pool of a BlowUpTestWorld: its own while none is set.
class BlowUpTestPool {
public:
    BlowUpTestPool() {
        if (g_frameworkPool) {
            // The target list's nodes come from the lists' node pool.
            if (!CMListBase::GetDefaultNodePool()) {
                CMListBase::SetDefaultNodePool(g_frameworkPool);
                ownNodePool_ = true;
            }
            return;
        }
        block_.reset(new uint8_t[kSize]);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block_.get());
        uintptr_t end = cursor + kSize;
        pool_.CarveRegion(&cursor, &end, kSize - 16);
        pool_.Init();
        g_frameworkPool = &pool_;
        CMListBase::SetDefaultNodePool(&pool_);
    }
    ~BlowUpTestPool() {
        if (block_)
            FrameworkMemoryResetForTests();
        else if (ownNodePool_)
            CMListBase::SetDefaultNodePool(nullptr);
    }
    BlowUpTestPool(const BlowUpTestPool&) = delete;
    BlowUpTestPool& operator=(const BlowUpTestPool&) = delete;

private:
    static constexpr uint32_t kSize = 1u << 20;
    std::unique_ptr<uint8_t[]> block_;
    bool ownNodePool_ = false;
    MemoryManager pool_{"blow-up tests"};
};

// Bolt type 0 while it lives: a cone of about 22 degrees at every range,
// for the aimed ray searches.
class ConeBoltType {
public:
    ConeBoltType() : savedRecords_(BoltType_Records), savedCount_(BoltType_RecordCount) {
        type_.nearRangeSqr = 4.0f;
        type_.midRangeSqr = 400.0f;
        type_.nearAngle = type_.midAngle = type_.farAngle = 0x1000;
        BoltType_Records = &type_;
        BoltType_RecordCount = 1;
    }
    ~ConeBoltType() {
        BoltType_Records = savedRecords_;
        BoltType_RecordCount = savedCount_;
    }
    ConeBoltType(const ConeBoltType&) = delete;
    ConeBoltType& operator=(const ConeBoltType&) = delete;

private:
    BoltTypeRecord type_ = {};
    const BoltTypeRecord* savedRecords_;
    int32_t savedCount_;
};

class BlowUpTestWorld {
public:
    static constexpr int32_t kKind = 3;

    explicit BlowUpTestWorld(WorldInfo* given = nullptr)
        : world_(given ? given : &own_),
          savedCurrent_(WorldInfo_Current),
          savedGizmos_(world_->gizmos),
          savedKind_(Gizmo_LinkedKindIndex[2]) {
        entries_[kKind].manager = &manager;
        gizmos_.kinds = entries_;
        gizmos_.kindCount = kKind + 1;
        manager.SetGizmoSet(&gizmos_);
        world_->gizmos = &gizmos_;
        WorldInfo_Current = world_;
        Gizmo_LinkedKindIndex[2] = kKind;
    }
    ~BlowUpTestWorld() {
        Gizmo_LinkedKindIndex[2] = savedKind_;
        world_->gizmos = savedGizmos_;
        WorldInfo_Current = savedCurrent_;
    }
    BlowUpTestWorld(const BlowUpTestWorld&) = delete;
    BlowUpTestWorld& operator=(const BlowUpTestWorld&) = delete;

    WorldInfo* world() { return world_; }

    // A standing blow-up at the point: a cube of half-size `half` round it
    // (its midpoint the point, its bounding radius `half`), the flags and
    // hits given, in the target list (and the proximity list for the
    // proximity kinds). Null when the pool has no room.
    BlowUp* Add(const QoVec& at, uint64_t flags = 0, int8_t hits = 0, float half = 0.5f) {
        auto* b = BlowUp_From(manager.AddGizmo(world_, &at, 0, 0));
        if (!b)
            return nullptr;
        b->data = BlowUpData_New();
        b->ownsData = 1;
        if (b->data) {
            b->data->flags = flags;
            b->data->hits = hits;
            b->data->radius = half;
        }
        b->hitsLeft = hits;
        b->midpoint = at;
        b->boundsMin = {at.x - half, at.y - half, at.z - half};
        b->boundsMax = {at.x + half, at.y + half, at.z + half};
        Relist();
        return b;
    }
    // The standing blow-ups into the target list, the armed proximity
    // kinds into the proximity list (the manager's post-pass does this each
    // frame).
    void Relist() {
        for (GizmoBase* g = manager.gizmos.Head(); g; g = g->Next())
            if (BlowUp* b = BlowUp_From(g)) {
                if (b->IsActive() && !(b->state & kBlowUpStateDestroyed))
                    b->flags |= kGizmoWantsActive;
                if (b->Flags() & kBlowUpProximityKinds)
                    b->state |= kBlowUpStateProxArmed;
            }
        manager.SyncActiveList();
        for (GizmoBase* g = manager.gizmos.Head(); g; g = g->Next())
            if (BlowUp* b = BlowUp_From(g)) {
                if ((b->flags & kGizmoInActiveList) && (b->Flags() & kBlowUpProximityKinds))
                    manager.ProxAdd(b);
                else
                    manager.ProxRemove(b);
            }
    }

private:
    BlowUpTestPool pool_;

public:
    BlowUpManager manager{nullptr, kKind};

private:
    WorldInfo own_{};
    GizmoKindEntry entries_[kKind + 1];
    GizmoSet gizmos_;
    WorldInfo* world_;
    WorldInfo* savedCurrent_;
    GizmoSet* savedGizmos_;
    int32_t savedKind_;
};
