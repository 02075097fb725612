// The game's pad layer beside the pad records (davade/pc/qopad.h): its
// tables, set up once from the start-up region when the game builds its
// permanent objects; its button masks; the button-seen byte of each pad
// slot; the two pause requests a player's pause button raises and the join
// masks the game refreshes.
#pragma once

#include <cstdint>

constexpr int32_t kGamePadSlots = 2;

// Button masks of the pad layer: the bits of the virtual pad the controller
// mappings fill (davade/pc/qopadmapping.h): start bit 11, the four face
// buttons (triangle, circle, cross, square) bits 4 to 7.
constexpr uint32_t kGamePadStart = 0x800;
constexpr uint32_t kGamePadFaceButtons[4] = {0x10, 0x20, 0x40, 0x80};
constexpr uint32_t kGamePadAllButtons = 0xFFFFFFFFu;
// The button-seen byte of each pad slot, set by the join scan.
extern uint8_t GamePads_ButtonSeen[kGamePadSlots];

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
