// What the movement input reads of the front end besides its page stack
// (ApiMenu_CurrentPageId): the menu's own input record, the stick globals of
// the pages that take the player's stick (19 to 21), and the GUI input hook.
#pragma once

#include <cstdint>

struct GameObject;
struct PadInput;

extern const PadInput* FrontEnd_MenuInput;  // the menu's input record; null none
// The stick a page 19, 20 or 21 takes from the player.
struct FrontEndPageStick {
    float mag;
    float x, z;
    uint16_t dir;
};
extern FrontEndPageStick FrontEnd_PageStick;
// The GUI's input hook; null none. It sees each character after its read.
extern void (*FrontEnd_GuiInputHook)(GameObject* ch);
// True for the pages that take the player's stick (19 to 21).
inline bool FrontEnd_PageTakesStick(int32_t page) { return page >= 19 && page <= 21; }
void FrontEndInputSeams_ResetForTests();
