#include "game/characters/WandLight.h"
void WandLight_Update(WorldInfo*, GameObject*) {}
