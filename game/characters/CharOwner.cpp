/*
 * Tests for null, then player, then team, so team 2 gives 0x102.
 */
#include "game/characters/CharOwner.h"

#include "game/characters/gameobject.h"

int32_t Char_GetOwnerGroup(const GameObject* ch) {
    if (!ch)
        return -1;
    if (ch->playerIndex >= 0)
        return ch->playerIndex;
    return 0x100 + ch->team;
}
