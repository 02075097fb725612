// A level with a blow-up manager for tests of the destructible searches: a
// gizmo set whose linked destructible kind holds one BlowUpManager, put in
// the given world (a world of its own when none is given), which is the
// current world while the helper lives. The current world, the world's
// gizmo set and the linked kind index come back at the end.
#pragma once

#include "game/flow/gameflow.h"
#include "game/gizmokinds/RubbleKeeper.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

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
