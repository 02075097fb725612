// The game's pad layer: its tables, set up once from the start-up region when
// the game builds its permanent objects, and one record per pad slot with the
// buttons pressed this frame and held, the connected byte, the record's flags
// and the slot's button-seen byte; the two pause requests a player's pause
// button raises and the join masks the game refreshes. Until the controller
// manager feeds the records, tests inject their values.
#pragma once

#include <cstdint>

constexpr int32_t kGamePadSlots = 2;

// Button masks of the pad layer.
constexpr uint32_t kGamePadStart = 0x0800;
constexpr uint32_t kGamePadFaceButtons[4] = {0x1000, 0x2000, 0x4000, 0x8000};
constexpr uint32_t kGamePadAllButtons = 0xFFFFu;
// Pad record flag: the slot takes part in the join scan's button check.
constexpr uint32_t kGamePadFlagJoinCheck = 0x4;  // bit 2

struct GamePadRecord {
    uint32_t pressed;  // pressed this frame
    uint32_t held;
    uint8_t connected;
    uint32_t flags;
    float stickMagnitude;
    int32_t stickAngle;  // 16-bit angle
    uint8_t buttonSeen;  // set by the join scan
};
extern GamePadRecord GamePads[kGamePadSlots];

// Raised together when a player presses the pause button.
extern int32_t GamePads_PauseRequests[2];
// The join masks as last refreshed.
extern uint32_t GamePads_JoinMasks;

// Allocates the game's pad tables from the region [*cursor, end), moving the
// cursor past them. The tables are not kept yet: nothing is carved and the
// call is noted in the seam log ("GamePads_Init").
void GamePads_Init(uintptr_t* cursor, uintptr_t end);
// Refreshes the join masks: noted in the seam log until the controller
// manager keeps them.
void GamePads_RefreshJoinMasks();

void GamePadsResetForTests();
