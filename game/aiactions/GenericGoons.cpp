/*
 * Defines the two shared goon type slots, both starting unset.
 */
#include "game/aiactions/GenericGoons.h"

int32_t GenericGoon_GunType = -1;
int32_t GenericGoon_PlainType = -1;
