#include "game/builder/BuilderKillSeams.h"

bool Builder_KillTest(const GameObject*) { return false; }

float Builder_Height() { return kBuilderNoHeight; }

bool Builder_BelowKillFloor(void*, WorldInfo*, const GameObject*) { return false; }
