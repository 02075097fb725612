#include "game/progress/GameMessagePhase.h"

void GameMessages_RephaseKind6() {}
