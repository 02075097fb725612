/*
 * Keeps one global word, zero until other code writes it.
 */
#include "game/flow/Reins.h"

constinit int32_t Game_ControlMode = 0;

void ReinsResetForTests() { Game_ControlMode = 0; }
