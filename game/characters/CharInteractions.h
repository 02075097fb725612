// What the game asks of the character interactions before they exist: the
// door hand-off (the game sounds
// and rumble are game/interactions/GameSfx.h and Rumble.h; the repel is
// game/interactions/CharInteractHelpers.h).
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/characters/SfxIdList.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"

#include <cstdint>

struct GameObject;

// Hands a doomed character held in a door sequence to the door code with
// its health. Recorded: "Door_TakeDoomed", the calls, the last character
// and health.
void Door_TakeDoomed(GameObject* ch, int32_t health);
struct DoorHandOffRecord {
    int32_t calls;
    GameObject* character;
    int32_t health;
};
extern DoorHandOffRecord Door_HandOffRecord;

void CharInteractionsResetForTests();
