// What the game asks of the character interactions before they exist: the
// path of the super characters' scene and the door hand-off (the game sounds
// and rumble are game/interactions/GameSfx.h and Rumble.h; the repel is
// game/interactions/CharInteractHelpers.h).
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/characters/SfxIdList.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"

#include <cstdint>

struct GameObject;

constexpr int32_t kSuperCharsPathSize = 64;
// The super characters' scene path; "chars\super_characters" at start.
extern char SuperChars_Path[kSuperCharsPathSize];
// Copies the path in when it is shorter than 64 characters; otherwise (and
// for null) the path stays.
void SuperChars_SetPath(const char* path);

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
