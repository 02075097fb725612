// What the game asks of the HUD before its panels exist: the HUD thing
// GamePanel (it draws nothing yet), the pause state (as the framework pauses
// and resumes the game around imposed popups), the player-join operation, and
// the game's hold on the framework's screen-transition table.
#pragma once

#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

class OverlaySystem;

// The HUD thing: made once by the start-up and kept in the Global thing
// manager. It runs no panels yet.
class alignas(16) GamePanel : public BaseThing {
public:
    FRAMEWORK_CLASS_ALLOCATION(GamePanel, g_frameworkPool)

    GamePanel() = default;
    const char* GetName() const override { return "GamePanel"; }
    // Keeps the save data's options record the panels read (may be null).
    void SetOptions(void* optionsRecord) { options = optionsRecord; }

    void* options = nullptr;
};

// The HUD thing once made; null before and when it could not be made.
extern GamePanel* Game_Panel;

// Non-zero while the game is paused.
extern int32_t Game_Paused;
void Game_Pause(int32_t reason, int32_t flags);
void Game_Unpause(int32_t reason, int32_t flags);
// How often each was called.
extern int32_t Game_PauseCalls;
extern int32_t Game_UnpauseCalls;

// A player joins with a pad and a value: noted in the seam log.
void Players_Join(int32_t pad, int32_t value);

// The framework's screen-transition table as the game holds it, and the
// transition kind selected in it (-1 none).
extern OverlaySystem* ScreenTransitions_Table;
extern int32_t ScreenTransitions_Current;
// Takes the table and selects no transition; the region [*cursor, end) is
// the table's memory (nothing is taken from it yet).
void ScreenTransitions_Init(OverlaySystem* table, uintptr_t* cursor, uintptr_t end);

void HudSeamsResetForTests();
