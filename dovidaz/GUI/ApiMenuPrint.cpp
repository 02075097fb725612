/*
 * Keeps the print settings the list pages share and restores them for tests; the colours and alpha
 * are spelt out here and in the reset, so change both.
 */
#include "dovidaz/GUI/ApiMenuPrint.h"

constinit ApiMenuColour ApiMenu_TextColour = {255, 255, 255};
constinit ApiMenuColour ApiMenu_PauseColour = {255, 255, 255};
constinit uint8_t ApiMenu_Alpha = 255;
constinit ApiMenuPrintRecord ApiMenu_PrintRecord = {};
// Serves as both initial and reset value.
constexpr ApiMenuTextSettings kApiMenuPrintTextStart = {
    {1.0f, 1.0f}, {{255, 255, 0}, {255, 191, 0}}, 0.0f, 0.05f};
constinit ApiMenuTextSettings ApiMenu_Text = kApiMenuPrintTextStart;

void ApiMenuPrintResetForTests() {
    ApiMenu_PrintRecord = ApiMenuPrintRecord{};
    ApiMenu_TextColour = {255, 255, 255};
    ApiMenu_PauseColour = {255, 255, 255};
    ApiMenu_Alpha = 255;
    ApiMenu_Text = kApiMenuPrintTextStart;
}
