/*
 * Defines the network camera's global settings, and one function that puts them back to their
 * start values.
 */
#include "game/flow/netgame.h"

constinit float CoopCameraSetting = 0.0f;
constinit int32_t NetworkModeFlag = 0;
constinit uint32_t GameCameraOptions = 0;
constinit NetPlayer* GameFirstPlayer = nullptr;

void NetGameResetForTests() {
    CoopCameraSetting = 0.0f;
    NetworkModeFlag = 0;
    GameCameraOptions = 0;
    GameFirstPlayer = nullptr;
}
