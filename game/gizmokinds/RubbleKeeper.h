// The destructible objects' manager as far as their decals need it: after
// the gizmo file is read it asks for a placement of every decal, which its
// next update serves with new random values; in levels built by the level
// builder each other update places one decal, taking the eligible objects
// (blown up, kind without "No Decal", with a decal special) in turn. The
// level's objects are BlowUps_List. Main thread only.
#pragma once

#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class BlowUpManager : public GizmoManager {
public:
    BlowUpManager(WorldInfo* world, uint16_t kindIndex) : GizmoManager(world, kindIndex) {}
    void Update(WorldInfo* world, float dt) override;
    void PostLoad(WorldInfo* world) override;

    uint8_t placeRequest = 0;  // every decal waits for a placement
    uint16_t decalTurn = 0;    // the eligible object placed next
};
