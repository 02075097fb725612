// What character creation and the type swap ask of the game's top level
// before it holds them: the choice of a character's AI script, the second
// model load slot, the front end's party switch, the slot status default,
// the type-swap effect and the game's per-player and two-player blocks.
// Tests set the words; the script choice is recorded.
#pragma once

#include <cstdint>

struct GameObject;

// Picks and starts the character's AI script (flag: player control may
// pick "PlayerControl"). Recorded ("Char_ChooseAIScript", the calls and the
// last arguments).
void Char_ChooseAIScript(GameObject* ch, int32_t flag);
struct AIScriptChoiceRecord {
    int32_t calls = 0;
    GameObject* ch = nullptr;
    int32_t flag = -1;
};
extern AIScriptChoiceRecord AIScriptChoice_Record;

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
