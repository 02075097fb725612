#include "davade/pc/qogamepads.h"

#include "davade/qocore/qoseams.h"

void GamePads_Init(uintptr_t*, uintptr_t) { QoSeamCall("GamePads_Init"); }
