#include "game/frontend/FrontEndInputSeams.h"

constinit int32_t FrontEnd_OpenPage = -1;
constinit const PadInput* FrontEnd_MenuInput = nullptr;
constinit FrontEndPageStick FrontEnd_PageStick = {};
void (*FrontEnd_GuiInputHook)(GameObject* ch) = nullptr;

void FrontEndInputSeams_ResetForTests() {
    FrontEnd_OpenPage = -1;
    FrontEnd_MenuInput = nullptr;
    FrontEnd_PageStick = {};
    FrontEnd_GuiInputHook = nullptr;
}
