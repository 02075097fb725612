// The sound interface's records: a named sample of the audio configuration,
// a per-level override of one, a distance setting and the handle through
// which callers keep hold of a sound they started.
#pragma once

#include <cstdint>

// Sample flags: bits 0-14 the sound-file id.
enum : uint32_t {
    kSoundSampleFileMask = 0x7FFFu,
    kSoundSampleNoFile = 0x7FFFu,
    kSoundSampleLoop = 1u << 15,
    kSoundSampleGlobal = 1u << 17,   // always resident
    kSoundSampleDefined = 1u << 21,  // made by a "Sample" line
    kSoundSampleNoFade = 1u << 22,   // no fade, no duck
    kSoundSampleCopiedFlags = (1u << 23) - 1,
};

// Distance precedences: the higher wins.
enum : int32_t {
    kSoundPrecedenceNone = 0,
    kSoundPrecedenceGlobal = 1,
    kSoundPrecedenceLevel = 2,
    kSoundPrecedenceSample = 3,
    kSoundPrecedenceOverride = 4,
};

// Falloff models of the engine's distance attenuation.
enum : int32_t {
    kSoundFalloffInvSquare = 0,
    kSoundFalloffLinear = 1,
};

struct SoundSample {
    const char* name = nullptr;  // a copy in the framework's pool
    uint32_t flags = kSoundSampleNoFile;
    int32_t pitch = 0;  // samples per second; 0: the file's rate, filled on first play
    int8_t priority = 0;
    int8_t reserved0 = 0;
    int16_t reserved1 = 0;
    int16_t next = -1;       // next sample of the same hash bucket
    int16_t volume = 16383;  // 0..16383
    int16_t group = -1;      // group index, -1 none (above 239 read unsigned: none)
    uint16_t category = 0;
    float pan = 0.0f;
    float pitchVariation = 0.0f;   // 0..1
    float volumeVariation = 0.0f;  // -1..0
    float nearDist = 0.0f;
    float farDist = 0.0f;
    int32_t falloff = kSoundFalloffLinear;
    int32_t precedence = kSoundPrecedenceNone;
    float rumble1 = 0.0f;
    int32_t rumble2 = 0;
    float rumble3 = 0.0f;
    float rumble4 = 0.0f;

    // The file id read as a signed 15-bit value (bit 14 set: negative).
    int32_t FileId() const {
        const int32_t id = int32_t(flags & kSoundSampleFileMask);
        return id & 0x4000 ? id - 0x8000 : id;
    }
};

// A level's change to one sample; it starts as a copy of the sample's values.
struct SampleOverride {
    // Copies the sample's values: loop and no-fade from its flag bits 15 and
    // 22 (0 or 1), then pitch, pitch and volume randomness, volume,
    // priority, near and far distance, fall-off model and precedence. A null
    // sample changes nothing.
    void InitFromSample(const SoundSample* sample);

    uint8_t loop = 0;
    uint8_t noFade = 0;
    int32_t pitch = 0;
    float pitchVariation = 0.0f;
    int16_t volume = 0;
    float volumeVariation = 0.0f;
    int8_t priority = 0;
    float nearDist = 0.0f;
    float farDist = 0.0f;
    int32_t falloff = kSoundFalloffLinear;
    int32_t precedence = kSoundPrecedenceNone;
};
static_assert(sizeof(SampleOverride) == 40);

// Near, far, model and precedence of a default distance setting.
struct SoundFalloff {
    float nearDist = 0.0f;
    float farDist = 0.0f;
    int32_t model = kSoundFalloffLinear;
    int32_t precedence = kSoundPrecedenceNone;
};

// A sound started through the interface: slot 0..127 and the serial the slot
// had then. Serial 0 never names a sound.
struct SoundHandle {
    uint16_t index = 0;
    int16_t serial = 0;

    // True while the serial is non-zero and still the slot's.
    bool IsValid() const;
};

// The shared last-sound handle of callers that keep none of their own: each
// sound started through it writes its handle here, and a play through it never
// updates a sound (so it names the last sound started through it).
extern SoundHandle g_soundNullHandle;

// The sample records the group table marks (null: none loaded).
void SoundSampleTableSet(SoundSample* samples, int32_t count);
int32_t SoundSampleTablePresent();
// The record of a sample index, null outside the table or without one.
SoundSample* SoundSampleAt(int32_t index);
