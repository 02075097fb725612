// The level's own particle-type library ("<level>.ptl") and the game debris
// set-up that follows it, the level's part file ("<level>.par"), and switching particle types on
// and off by name.
#pragma once

#include <cstdint>

struct WorldInfo;

// The level's library index becomes -1; "<levelPath>.ptl" is loaded when it
// exists (a level library: its placed emitters are read, for the level's
// scene) and its slot kept in world->particleSlot; then the debris set-up
// runs and its result is kept.
void Particles_Load(WorldInfo* world);
// Releases the level library (when loaded) and the debris buffer.
void Particles_Unload(WorldInfo* world);
// Frees the debris set and the level library (the general and character
// libraries stay: the permanent data holds them for every level).
void Particles_Free(WorldInfo* world);
// The level's part file: "<file>" read for the level scene into a level
// part set (kept in world->partSet, -1 when the file is missing or refused),
// the level's particle library named for its particle names, and the set
// activated so that its spawners run.
void LoadPartFile(WorldInfo* world, const char* file);
// The level load runs on the loading thread while another level may still
// play, and the part tables belong to the frame step: the load only marks
// the level's part file to read, and its start (on the game's thread) reads
// it with LoadPartFile. A level released unstarted reads nothing.
void LevelParts_MarkForStart(WorldInfo* world);
void LevelParts_Start(WorldInfo* world);
// The log line of a part file read into a set: its definitions, the
// instances they name that no scene holds, its spawners.
void PartFile_Log(const char* file, int32_t set);
// The level end: the level's part set is deactivated and unloaded (before
// the level scene goes: its parts draw that scene's models).
void LevelParts_Release(WorldInfo* world);
// Run by the level update: once, 300 frames after a level part file was
// read, one log line counts the flying parts made since, their bounces and
// rests, the parts live and the live spawner rows.
void LevelParts_Report();
// The type of that name is switched on (state 2) or off (state 0); an
// unknown name does nothing.
void Particles_SetTypeEnabled(const char* name, int32_t on);

void LevelPtlResetForTests();
