/*
 * Defines the pad layer's shared state, which the test reset clears; neither GamePads_Init nor the
 * join-mask refresh touches it, as both just log a seam call.
 */
#include "davade/pc/qogamepads.h"

#include "davade/qocore/qoseams.h"

constinit uint8_t GamePads_ButtonSeen[kGamePadSlots] = {};
constinit int32_t GamePads_PauseRequests[2] = {};
constinit uint32_t GamePads_JoinMasks = 0;

void GamePads_Init(uintptr_t*, uintptr_t) { QoSeamCall("GamePads_Init"); }

void GamePads_RefreshJoinMasks() { QoSeamCall("GamePads_RefreshJoinMasks"); }

void GamePadsResetForTests() {
    GamePads_ButtonSeen[0] = GamePads_ButtonSeen[1] = 0;
    GamePads_PauseRequests[0] = GamePads_PauseRequests[1] = 0;
    GamePads_JoinMasks = 0;
}
