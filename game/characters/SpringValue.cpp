/*
 * Starts a spring at rest, already sitting on its target.
 */
#include "game/characters/SpringValue.h"

void SpringValue_Init(SpringValue* spring, float value) {
    if (!spring)
        return;
    spring->current = spring->target = value;
    spring->velocity = spring->timer = 0.0f;
}
