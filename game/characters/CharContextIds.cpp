#include "game/characters/CharContextIds.h"

constinit int32_t CharContextId_WeaponIn = -1;
constinit int32_t CharContextId_Deactivated = -1;

void CharContextIdsResetForTests() {
    CharContextId_WeaponIn = -1;
    CharContextId_Deactivated = -1;
}
