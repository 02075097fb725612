// What the game asks of the character interactions before they exist: the
// path of the super characters' scene and game sounds played at a volume
// (recorded).
#pragma once

#include <cstdint>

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

void CharInteractionsResetForTests();
