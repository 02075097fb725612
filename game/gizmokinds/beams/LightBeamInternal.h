// What the light-beam kind's files share beyond the kind's interface: the
// light targets among the obstacles, the destructibles a beam burns and the
// world's shared emitter-head entry.
#pragma once

#include <cstdint>

class BlowUp;
class GizmoBase;
class GizmoLightBeamManager;
class GizmoObstacle;
struct Entity;
struct WorldInfo;

// The world's shared special table's entry of the emitter head.
constexpr int32_t kWorldSpecialLightEmitter = 40;

// 1 when some obstacle of the level is a light target: visible, active,
// saved option 0x400000, with bodies, neither destroyed nor 0x8.
int32_t LightBeams_AnyObstacleTarget(WorldInfo* world);
// The light-target obstacle whose animation set holds the body hit.
GizmoObstacle* LightBeams_FindObstacleTarget(WorldInfo* world, const Entity* hit);
// An obstacle whose set is in state 1 with its timer run out: a beam does
// not start it again.
bool LightBeam_ObstacleResting(GizmoBase* obstacle);
// The standing destructible of type option 0x800 whose body was hit.
BlowUp* LightBeams_FindDestructible(WorldInfo* world, const Entity* hit);
// The beam end rests on b (null: on none) for dt more: after 0.5 s on the
// same one it is hit every call; another one starts the count again.
void LightBeam_Dwell(GizmoLightBeamManager* manager, WorldInfo* world, BlowUp* b, float dt);
