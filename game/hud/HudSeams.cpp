#include "game/hud/HudSeams.h"

#include "davade/qocore/qoseams.h"

constinit GamePanel* Game_Panel = nullptr;
constinit int32_t Game_Paused = 0;
constinit int32_t Game_PauseCalls = 0;
constinit int32_t Game_UnpauseCalls = 0;
constinit OverlaySystem* ScreenTransitions_Table = nullptr;
constinit int32_t ScreenTransitions_Current = -1;

void Game_Pause(int32_t, int32_t) {
    Game_Paused = 1;
    ++Game_PauseCalls;
}

void Game_Unpause(int32_t, int32_t) {
    Game_Paused = 0;
    ++Game_UnpauseCalls;
}

void Players_Join(int32_t, int32_t) { QoSeamCall("Players_Join"); }

void ScreenTransitions_Init(OverlaySystem* table, uintptr_t*, uintptr_t) {
    ScreenTransitions_Table = table;
    ScreenTransitions_Current = -1;
}

void HudSeamsResetForTests() {
    Game_Panel = nullptr;
    Game_Paused = 0;
    Game_PauseCalls = Game_UnpauseCalls = 0;
    ScreenTransitions_Table = nullptr;
    ScreenTransitions_Current = -1;
}
