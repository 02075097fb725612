// What the game asks of the character interactions before they exist: the
// path of the super characters' scene, the door hand-off and the repel (the
// game sounds and rumble are game/interactions/GameSfx.h and Rumble.h).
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

// Pushes characters away from a point within a radius, except the `count`
// characters of `exclude`; mode 3 is the super-carry push. strength: the
// push's strength (0: the mode's own); filter: the character filter bits
// (bit 0 adds the vertical test). Recorded: "Chars_RepelFromPoint", the
// calls and the last point, radius, mode, strength and filter.
void Chars_RepelFromPoint(const QoVec* point, float radius, GameObject* const* exclude,
                          int32_t count, int32_t mode, int32_t flag, float strength = 0.0f,
                          int32_t filter = 0);
struct RepelRecord {
    int32_t calls;
    QoVec point;
    float radius;
    int32_t mode;
    float strength;
    int32_t filter;
};
extern RepelRecord Chars_RepelRecord;

void CharInteractionsResetForTests();
