#include "game/flow/GameFlags.h"

constinit uint8_t Game_AreaLoadScreen = 0;
constinit uint32_t Game_FrontEndFlags = 0;
constinit int32_t Game_NoPausePageId = -1;

void GameFlagsResetForTests() {
    Game_AreaLoadScreen = 0;
    Game_FrontEndFlags = 0;
    Game_NoPausePageId = -1;
}
