// What the game asks of the character interactions before they exist: the
// path of the super characters' scene and game sounds played at a volume
// (recorded).
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/characters/SfxIdList.h"

#include <cstdint>

struct GameObject;

constexpr int32_t kSuperCharsPathSize = 64;
// The super characters' scene path; "chars\super_characters" at start.
extern char SuperChars_Path[kSuperCharsPathSize];
// Copies the path in when it is shorter than 64 characters; otherwise (and
// for null) the path stays.
void SuperChars_SetPath(const char* path);

// Plays a game sound at a volume; the position is unused (null). Recorded:
// the seam log notes "Sfx_PlayAtVolume" and the calls, the last sound and
// volume are kept.
void Sfx_PlayAtVolume(int32_t sound, const void* position, float volume);
struct SfxVolumeRecord {
    int32_t calls;
    int32_t sound;
    float volume;
};
extern SfxVolumeRecord Sfx_VolumeRecord;

// Plays a game sound effect (0 to 284) at a position (null: none). Recorded
// until the game's sound table plays them: the seam log notes "Sfx_Play";
// the calls, the last id and position, and the first ids in order are kept.
void Sfx_Play(int32_t sound, const QoVec* position, int32_t flags);
// The player bit of a character for the sounds it plays: 1 << its player
// slot when it is player-controlled, else 0 (also for null).
int32_t Char_PlayerBit(const GameObject* character);
constexpr int32_t kSfxPlayHistory = 16;
struct SfxPlayRecord {
    int32_t calls;
    int32_t sound;
    QoVec position;
    bool hasPosition;
    int32_t history[kSfxPlayHistory];  // the first ids played
    int32_t byId[kGameSfxCount];       // the calls of each id
};
extern SfxPlayRecord Sfx_PlayRecord;

// Plays a game sound through a loop slot (a handle word, 0 none): a call
// keeps the sound of the slot playing, starting it when the slot is empty or
// holds another sound. Recorded until the game's sound table plays them: the
// seam log notes "Sfx_PlayEx"; the calls of each id, the last id and slot,
// and the starts are kept. The recorder gives each start a fresh handle.
void Sfx_PlayEx(int32_t sound, const QoVec* position, int32_t* loopSlot, int32_t a, int32_t b);
struct SfxLoopRecord {
    int32_t calls;
    int32_t sound;
    const int32_t* slot;
    int32_t starts;
    int32_t byId[kGameSfxCount];
    int32_t nextHandle;
    int32_t slotSound[8];  // the sound of each handle given so far (wraps)
};
extern SfxLoopRecord Sfx_LoopRecord;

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

// Vibrates one pad at a strength (0 to 1), one pad for a number of ticks,
// and the pad of every player-controlled character at a strength for at
// least a number of ticks. Recorded: "Rumble_Pad" / "Rumble_PadForTicks" /
// "Rumble_AllPlayers", the calls and the last arguments.
void Rumble_Pad(int32_t pad, float strength);
void Rumble_PadForTicks(int32_t pad, int32_t ticks);
void Rumble_AllPlayers(float strength, int32_t ticks);
// Rumbles the character's pad: light, short and medium. Recorded: each notes
// itself in the seam log and is counted.
void Rumble_CharacterLight(GameObject* character);
void Rumble_CharacterShort(GameObject* character);
void Rumble_CharacterMedium(GameObject* character);
// Rumbles the character's pad at a strength that falls off with distance
// (falloff: the fall-off argument). Recorded: notes itself in the seam log,
// counted, its strength kept.
void Rumble_CharacterFalloff(GameObject* character, float strength, float falloff);
struct RumbleRecord {
    int32_t padCalls;
    int32_t pad;
    float strength;
    int32_t tickCalls;
    int32_t tickPad;
    int32_t ticks;
    int32_t allCalls;
    float allStrength;
    int32_t allTicks;
    int32_t lightCalls;
    int32_t shortCalls;
    int32_t mediumCalls;
    int32_t falloffCalls;
    float falloffStrength;
};
extern RumbleRecord Rumble_Record;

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
