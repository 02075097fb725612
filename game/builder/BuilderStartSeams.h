// The level builder's level-start steps before the builder exists: its two
// level-start steps, its start rule for user-built levels and the builder
// manager's adjustment of the players. Each call notes itself in the seam
// log (davade/qocore/qoseams.h); null worlds are accepted.
#pragma once

struct WorldInfo;

void Builder_LevelStart();
void Builder_LevelStart2();
void Builder_StartRule(WorldInfo* world);
void BuilderManager_AdjustPlayers();
