// What character creation and the type swap ask of the game's top level
// before it holds them: the second model load slot, the front end's party
// switch, the slot status default, the type-swap effect and the game's
// per-player and two-player blocks. Tests set the words.
#pragma once

#include <cstdint>

struct GameObject;

// Non-zero while the second model load slot loads.
extern uint8_t Game_SecondLoadSlotBusy;
// The front end's party switch: while set the player set-up neither doubles
// the first party type nor exchanges the two players.
extern uint8_t FrontEnd_PartySwitch;
// The 16-bit value a player slot's status record starts a level with.
extern int16_t Game_SlotStatusDefault;
// The particle type fired where a character changes its type (-1 none).
extern int32_t Game_TypeSwapEffect;
// The three per-player blocks of players 1 and 2 and the two halves of the
// game's two-player block (null: none).
extern void* Game_PerPlayerBlocks[2][3];
extern void* Game_TwoPlayerHalves[2];

void CreationFlowSeamsResetForTests();
