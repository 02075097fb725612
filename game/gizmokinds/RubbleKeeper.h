// The destructible objects' manager as far as their decals need it: after
// the gizmo file is read it asks for a placement of every decal, which its
// next update serves with new random values; in levels built by the level
// builder each other update places one decal, taking the eligible objects
// (blown up, kind without "No Decal", with a decal special) in turn. The
// level's objects are BlowUps_List. Main thread only.
#pragma once

#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct BlowUp;
struct GameObject;
struct QoVec;

class BlowUpManager : public GizmoManager {
public:
    BlowUpManager(WorldInfo* world, uint16_t kindIndex) : GizmoManager(world, kindIndex) {}
    void Update(WorldInfo* world, float dt) override;
    void PostLoad(WorldInfo* world) override;
    // Hits the objects near a point or inside a box for the attacker: the
    // point, the hit count, the radius, the box corners, the item that
    // strikes (null none), the hit kind and a further item (null none).
    // Returns how many objects were hit. A stand-in until the objects' hit
    // rules exist (BlowUpSeams.h records the call).
    int32_t HitArea(GameObject* attacker, const QoVec* point, int32_t count, float radius,
                    const QoVec* boxMin, const QoVec* boxMax, void* item, int32_t hitKind,
                    void* extra);
    // The best destructible object for the character within range and
    // height, by three kind masks; its distance is left in
    // BlowUpManager_TargetDistance. Null: none (a stand-in that finds
    // nothing yet, BlowUpTargetSeams.h).
    void* FindTarget(GameObject* character, float range, float height, uint32_t maskA,
                     uint32_t maskB, uint32_t maskC);

    // The best destructible in range of the character (height: the vertical
    // reach, margin, the search kind and two kind masks); null none. A
    // stand-in until the objects' search exists (BlowUpTargetSeams.h records it).
    BlowUp* FindTarget(GameObject* character, float range, float height, float margin, int32_t kind,
                       uint32_t mask1, uint32_t mask2);

    uint8_t placeRequest = 0;  // every decal waits for a placement
    uint16_t decalTurn = 0;    // the eligible object placed next
};

// The current level's destructible objects' manager (null: no level or none).
BlowUpManager* BlowUps_CurrentManager();
