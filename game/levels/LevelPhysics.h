// The level's physics: the level's terrain (the physics data beside its
// scene) and the physics world the level plays in.
#pragma once

class PholmWorld;
struct WorldInfo;

// The level's terrain: the physics data that belongs to the level scene's
// file (levelPath + ".phm") is read into the level arena and becomes the
// level scene's physics data; the scene-added event of the level scene's
// editor entry then makes its bodies in the level's world. Nothing without
// a level scene, without the file, or when it is refused or does not fit.
void LoadTerrainFile(WorldInfo* world);

// The level's physics world: the world of the record's physics holder
// (WorldInfo_PhysicsHolder, game/levels/LevelStartRelease.h). A world without one answers WorldInfo_PhysicsWorldAnswer
// (null at start; tests set it); a null world answers null.
PholmWorld* WorldInfo_PhysicsWorld(WorldInfo* world);
extern PholmWorld* WorldInfo_PhysicsWorldAnswer;
