// A plug manager for tests of the code that plugs items in: the world's
// plug manager while the helper lives (the current world when none is
// given; without a current world, one of its own becomes the current world
// meanwhile). Link puts a plug the test owns at the end of its list; the
// plugs are let go (not deleted) at the end, before the manager goes.
#pragma once

#include "game/flow/gameflow.h"
#include "game/gizmos/GizmoPlug.h"

#include <cstdint>

class PlugTestLevel {
public:
    explicit PlugTestLevel(WorldInfo* world = WorldInfo_Current)
        : world_(world ? world : &own_),
          savedCurrent_(WorldInfo_Current),
          saved_(world_->plugManager),
          manager(world_, kKind) {
        if (!WorldInfo_Current)
            WorldInfo_Current = world_;
    }
    ~PlugTestLevel() {
        manager.gizmos.UnlinkAll();
        world_->plugManager = saved_;
        WorldInfo_Current = savedCurrent_;
    }
    PlugTestLevel(const PlugTestLevel&) = delete;
    PlugTestLevel& operator=(const PlugTestLevel&) = delete;

    // A shown, active plug at the point that accepts the bits and keeps what
    // it is given, with the radius.
    static void Set(GizmoPlug* plug, const QoVec& at, uint16_t accept, float radius = 1.0f) {
        plug->position = at;
        plug->acceptMask = accept;
        plug->radius = radius;
        plug->options = kPlugKeepsItem;
    }
    GizmoPlug* Link(GizmoPlug* plug) {
        manager.gizmos.InsertAfter(plug, nullptr);
        plug->manager = &manager;
        return plug;
    }
    WorldInfo* world() { return world_; }

    static constexpr uint16_t kKind = 24;

private:
    WorldInfo own_;
    WorldInfo* world_;
    WorldInfo* savedCurrent_;
    GizmoManager* saved_;

public:
    GizmoPlugManager manager;
};
