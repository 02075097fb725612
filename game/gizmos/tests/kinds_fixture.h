// Level gizmo sets for tests.
//
// TestKindSet: a set whose kind entries live in the object; Put places a
// manager at a kind index (the set then has at least that many kinds). Not
// copyable: the set points into the object.
//
// SeamKinds: a registry of two kinds and a level set of them built by
// CreateGizmoSys, for tests of the code that drives the set. Kind 0 keeps
// light-weight records and notes its update, post-update and draw in the
// seam log ("GizmoKind_Update", "GizmoKind_PostUpdate", "GizmoKind_Draw");
// kind 1 has a manager that notes its level start and end and its deletion
// ("GizmoKind_LevelStart", "GizmoKind_LevelEnd", "GizmoKind_Deleted"). The
// framework pool the surrounding test set is used; when there is none the
// helper sets one of its own and resets the framework memory on exit.
#pragma once

#include "davade/qocore/qolisttemplate.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>
#include <memory>

struct TestKindSet {
    TestKindSet() = default;
    TestKindSet(const TestKindSet&) = delete;
    TestKindSet& operator=(const TestKindSet&) = delete;

    void Put(int32_t kind, GizmoManager* manager) {
        entries[kind].manager = manager;
        set.kinds = entries;
        if (set.kindCount <= kind)
            set.kindCount = kind + 1;
    }
    GizmoSet* get() { return &set; }

    GizmoSet set = {};
    GizmoKindEntry entries[kGizTypeMaxKinds] = {};
};

class SeamKindsManager : public GizmoManager {
public:
    using GizmoManager::GizmoManager;
    ~SeamKindsManager() override { QoSeamCall("GizmoKind_Deleted"); }
    void OnLevelStart(WorldInfo*) override { QoSeamCall("GizmoKind_LevelStart"); }
    void OnLevelEnd(int) override { QoSeamCall("GizmoKind_LevelEnd"); }
};

class SeamKinds {
public:
    SeamKinds() = default;
    SeamKinds(const SeamKinds&) = delete;
    SeamKinds& operator=(const SeamKinds&) = delete;

    // Registers the kinds and builds the set for the world (world->gizmos);
    // a second call starts again.
    void Install(WorldInfo* world) {
        if (set_)
            Gizmos_DestroySet(set_);
        set_ = nullptr;
        GizmoTypes_ResetForTests();
        if (!poolBlock_ && !g_frameworkPool) {
            poolBlock_.reset(new uint8_t[kPool]);
            uintptr_t cursor = reinterpret_cast<uintptr_t>(poolBlock_.get());
            uintptr_t end = cursor + kPool;
            pool_.CarveRegion(&cursor, &end, kPool - 16);
            pool_.Init();
            g_frameworkPool = &pool_;
            CMListBase::SetDefaultNodePool(&pool_);
        }
        static const GizmoTypeEntry kinds[] = {{Light, nullptr}, {Managed, nullptr}, {}};
        arena_.reset(new uint8_t[kArena]);
        uintptr_t cursor = (reinterpret_cast<uintptr_t>(arena_.get()) + 15) & ~uintptr_t(15);
        uintptr_t end = cursor + kArena - 16;
        GizmoTypes_Register(&cursor, &end, kinds, 0);
        set_ = CreateGizmoSys(world, &cursor, &end);
        world->gizmos = set_;
    }
    GizmoSet* set() const { return set_; }
    ~SeamKinds() {
        if (set_)
            Gizmos_DestroySet(set_);
        GizmoTypes_ResetForTests();
        if (poolBlock_)
            FrameworkMemoryResetForTests();
    }

private:
    static void Update(WorldInfo*, void*, float) { QoSeamCall("GizmoKind_Update"); }
    static void PostUpdate(WorldInfo*, void*, float) { QoSeamCall("GizmoKind_PostUpdate"); }
    static void Draw(WorldInfo*, void*, float) { QoSeamCall("GizmoKind_Draw"); }
    static GizmoManager* Make(WorldInfo* world) { return new SeamKindsManager(world, 1); }
    static void Light(int32_t, GizmoTypeDesc* desc) {
        *desc = GizmoType_Defaults;
        desc->typeName = "SeamLight";
        desc->callbacks.update = Update;
        desc->callbacks.postUpdate = PostUpdate;
        desc->callbacks.draw = Draw;
    }
    static void Managed(int32_t, GizmoTypeDesc* desc) {
        *desc = GizmoType_Defaults;
        desc->typeName = "SeamManaged";
        desc->callbacks.createManager = Make;
    }

    static constexpr uint32_t kPool = 1u << 18;
    static constexpr uint32_t kArena = 1u << 14;
    std::unique_ptr<uint8_t[]> poolBlock_;
    std::unique_ptr<uint8_t[]> arena_;
    MemoryManager pool_{"seam kinds"};
    GizmoSet* set_ = nullptr;
};
