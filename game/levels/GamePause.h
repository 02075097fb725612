// The game's pause state, as the framework pauses and resumes it around
// imposed popups.
#pragma once

#include <cstdint>

struct WorldInfo;

// Non-zero while the game is paused.
extern int32_t Game_Paused;
// The world record of the level being played, null outside a level.
extern WorldInfo* WorldInfo_Current;

void Game_Pause(int32_t reason, int32_t flags);
void Game_Unpause(int32_t reason, int32_t flags);

// How often each was called, for tests.
extern int32_t Game_PauseCalls;
extern int32_t Game_UnpauseCalls;
