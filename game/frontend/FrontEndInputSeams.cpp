/*
 * Defines the menu input, page stick and GUI hook that movement input reads, with one common
 * reset.
 */
#include "game/frontend/FrontEndInputSeams.h"

constinit const PadInput* FrontEnd_MenuInput = nullptr;
constinit FrontEndPageStick FrontEnd_PageStick = {};
void (*FrontEnd_GuiInputHook)(GameObject* ch) = nullptr;

void FrontEndInputSeams_ResetForTests() {
    FrontEnd_MenuInput = nullptr;
    FrontEnd_PageStick = {};
    FrontEnd_GuiInputHook = nullptr;
}
