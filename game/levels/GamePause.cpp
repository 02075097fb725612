#include "game/levels/GamePause.h"

constinit int32_t Game_Paused = 0;
constinit int32_t Game_PauseCalls = 0;
constinit int32_t Game_UnpauseCalls = 0;

void Game_Pause(int32_t, int32_t) {
    Game_Paused = 1;
    ++Game_PauseCalls;
}

void Game_Unpause(int32_t, int32_t) {
    Game_Paused = 0;
    ++Game_UnpauseCalls;
}
