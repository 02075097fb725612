// The characters' per-level steps before their per-level parts exist: the
// level's characters from the player-start record's character array, the
// character logic's and the customiser's level start,
// the ability effects' level start, and the release of the level's
// character anims. Each call notes itself in the seam log
// (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

struct WorldInfo;

void Chars_CreateForLevel(WorldInfo* world, void* playerStart);
void CharLogic_LevelStart(WorldInfo* world);
void Customiser_LevelStart(WorldInfo* world);
void AbilityEffects_LevelStart();
void CharAnims_ReleaseLevel(WorldInfo* world);
void CharLevelSeamsResetForTests();
