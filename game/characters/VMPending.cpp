/*
 * Adds no manoeuvre height: the result is 0 for any character, null included.
 */
#include "game/characters/VMPending.h"

float Flight_ManoeuvreHeight(const GameObject*) { return 0.0f; }
