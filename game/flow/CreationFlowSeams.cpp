/*
 * Defines plain globals that start at zero or null, except the type-swap effect, which starts at
 * -1; the reset restores those values and drops the block pointers without freeing them.
 */
#include "game/flow/CreationFlowSeams.h"

uint8_t Game_SecondLoadSlotBusy = 0;
uint8_t FrontEnd_PartySwitch = 0;
int16_t Game_SlotStatusDefault = 0;
int32_t Game_TypeSwapEffect = -1;
void* Game_PerPlayerBlocks[2][3] = {};
void* Game_TwoPlayerHalves[2] = {};

void CreationFlowSeamsResetForTests() {
    Game_SecondLoadSlotBusy = 0;
    FrontEnd_PartySwitch = 0;
    Game_SlotStatusDefault = 0;
    Game_TypeSwapEffect = -1;
    for (auto& blocks : Game_PerPlayerBlocks)
        for (void*& b : blocks)
            b = nullptr;
    Game_TwoPlayerHalves[0] = Game_TwoPlayerHalves[1] = nullptr;
}
