#include "game/hud/HudSeams.h"

#include "davade/qocore/qoseams.h"

constinit GamePanel* Game_Panel = nullptr;
constinit OverlaySystem* ScreenTransitions_Table = nullptr;
constinit int32_t ScreenTransitions_Current = -1;

void Players_Join(int32_t, int32_t) { QoSeamCall("Players_Join"); }

void ScreenTransitions_Init(OverlaySystem* table, uintptr_t*, uintptr_t) {
    ScreenTransitions_Table = table;
    ScreenTransitions_Current = -1;
}

void HudSeamsResetForTests() {
    Game_Panel = nullptr;
    ScreenTransitions_Table = nullptr;
    ScreenTransitions_Current = -1;
}
