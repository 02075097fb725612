// A world that spawns items: its gizmo set holds an item manager (kind 0)
// with a hidden template item of every type of a list, and its collection
// holds that set, so that GizItems_Spawn finds the templates. A framework
// pool of its own is made when none is set.
#pragma once

#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/levels/LevelBorrow.h"

#include <gtest/gtest.h>

#include <memory>

class WareSpawnWorld {
public:
    WareSpawnWorld(WorldInfo* world, GizItemTypeList* types) : world_(world) {
        savedPool_ = g_frameworkPool;
        if (!g_frameworkPool) {
            uintptr_t c = reinterpret_cast<uintptr_t>(block_.get());
            uintptr_t e = c + kPoolBytes + 64;
            EXPECT_TRUE(pool_.CarveRegion(&c, &e, kPoolBytes));
            pool_.Init();
            g_frameworkPool = &pool_;
        }
        savedKind_ = GizKind_Item;
        GizKind_Item = 0;
        manager = new GizItemManager(world, uint16_t(0));
        entry_.manager = manager;
        set_.kinds = &entry_;
        set_.kindCount = 1;
        savedSet_ = world->gizmos;
        savedSets_ = world->zuboSets;
        world->gizmos = &set_;
        owner_.gizmoSet = &set_;
        node_.set = &owner_;
        sets_.sets.InsertAfter(&node_, nullptr);
        world->zuboSets = &sets_;
        for (int32_t i = 0; types && i < types->count; ++i) {
            auto* templ = new GizItem();
            templ->kindIndex = 0;
            templ->type = &types->types[i];
            templ->flagsA = kGizItemTemplate;
            manager->gizmos.InsertAfter(templ, manager->gizmos.Tail());
        }
    }
    ~WareSpawnWorld() {
        delete manager;  // with its items
        world_->gizmos = savedSet_;
        world_->zuboSets = savedSets_;
        GizKind_Item = savedKind_;
        g_frameworkPool = savedPool_;
    }
    WareSpawnWorld(const WareSpawnWorld&) = delete;
    WareSpawnWorld& operator=(const WareSpawnWorld&) = delete;

    GizItemManager* manager = nullptr;

private:
    static constexpr uint32_t kPoolBytes = 64 * 1024;
    WorldInfo* world_;
    std::unique_ptr<uint8_t[]> block_{new uint8_t[kPoolBytes + 64]};
    MemoryManager pool_{"WareSpawnWorld"};
    MemoryManager* savedPool_ = nullptr;
    int32_t savedKind_ = -1;
    GizmoKindEntry entry_{};
    GizmoSet set_{};
    GizmoSet* savedSet_ = nullptr;
    void* savedSets_ = nullptr;
    ZuboSet owner_{};
    ZuboSetNode node_;
    ZuboSetCollection sets_;
};
