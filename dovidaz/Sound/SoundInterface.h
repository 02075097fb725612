// The sound interface thing: game code's way to the sound system. It owns the
// named samples of the audio configuration, their groups, the per-level
// overrides and volume scales, the wanted set of sound files and 128 handles
// through which callers keep hold of the sounds they started.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qosound/qomusicplayer.h"
#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Sound/SampleSequence.h"
#include "dovidaz/Sound/SoundObject.h"
#include "dovidaz/Sound/SoundSample.h"

#include <cstdint>

struct QoFPar;
struct QoVec;
struct QoMemHeap;

constexpr int32_t kSoundSampleMax = 1600;
constexpr int32_t kSoundSetWords = kSoundSampleMax / 32;
constexpr int32_t kSoundHandleSlots = 128;
constexpr int32_t kSoundHashBuckets = 256;
constexpr uint32_t kSoundSampleMemorySize = 0x2800000;

// A saved copy of the wanted set under a name ("LevelBits").
struct SoundUsedSet : public CSListLink<SoundUsedSet> {
    int32_t hash = 0;  // QoStrHash of the name
    char name[32] = {};
    uint32_t bits[kSoundSetWords] = {};
};

struct SoundHandleSlot {
    int16_t serial = 0;
    SoundObject* object = nullptr;
    int32_t reserved = 0;
};

// A framework broadcast reaches the sound interface twice: as a listener of
// the framework, and through the thing managers as a thing of the System
// manager. The two entries are kept apart so that each event is handled on
// one of them only.
class SoundInterfaceThing : public BaseThing {
public:
    using BaseThing::BaseThing;
    int OnEvent(int32_t eventId, FrameworkEventData* data) final {
        return OnThingEvent(eventId, data);
    }
    virtual int OnThingEvent(int32_t eventId, FrameworkEventData* data) = 0;
};
class SoundInterfaceListener : public IFrameworkEventListener {
public:
    int OnEvent(int32_t eventId, FrameworkEventData* data) final {
        return OnListenerEvent(eventId, data);
    }
    virtual int OnListenerEvent(int32_t eventId, FrameworkEventData* data) = 0;
};

class SoundInterface : public SoundInterfaceThing, public SoundInterfaceListener {
public:
    // Sets the global pointer and the distance and scale defaults.
    SoundInterface();
    // Clears the global pointer, frees the tables, names, overrides and saved
    // sets, and leaves the framework's listeners.
    ~SoundInterface() override;
    const char* GetName() const override { return "SoundInterface"; }

    // Joins the framework's listener list with mask 0x4200 and takes the
    // bucket array and the zeroed sample table from the framework pool. False
    // when the pool cannot give them.
    bool Init();
    // The thing's events: 0x4002 entering a level (the pending level
    // overrides and scales become the active ones, when the level's keywords
    // were read since the last entry), 0x4003 exiting one. Returns 1.
    int OnThingEvent(int32_t eventId, FrameworkEventData* data) override;
    // The listener's events: 0x4004 the level freed, 0x400C the engine's
    // event update. Returns 1.
    int OnListenerEvent(int32_t eventId, FrameworkEventData* data) override;
    void Update(int32_t phase, ThingUpdateData* data) override;
    void Render(int32_t phase, FrameworkEventData* data) override;

    // ---- Samples (indices -1: none)
    int32_t FindSample(const char* name);
    int32_t FindSampleN(const char* name, int32_t n);
    SoundSample* GetSample(int32_t index);
    const char* GetSampleName(int32_t index);
    int32_t GetSampleTopBit(int32_t index);
    int32_t IsSampleResident(int32_t index);
    void StopOneShots();

    // ---- Playing
    void PlaySample(int32_t index, const float* position, SoundHandle* handle, float volume,
                    float pitch, int32_t spawnTag, int32_t userData);
    void PlaySampleNoHandle(int32_t index, const float* position, float volume, float pitch,
                            int32_t spawnTag, int32_t userData);
    SoundObject* GetSoundObject(SoundHandle* handle);
    void UpdateSound(SoundHandle* handle, const float* position, float volume, float pitch);
    void SetSoundPosition(SoundHandle* handle, const float* point);
    void SetSoundVolume(SoundHandle* handle, float volume);
    void SetSoundRepeat(SoundHandle* handle, int32_t numRepeats, float repeatDelay,
                        float startDelay);
    void ReleaseSound(SoundHandle* handle);
    void ForgetSound(SoundObject* object);

    // ---- Wanted sample files (by sound-file id)
    void MarkSampleUsed(const SoundSample* record);
    void UnmarkSampleUsed(const SoundSample* record);
    int32_t IsSampleMarked(const SoundSample* record);
    int32_t IsSampleUsed(int32_t bit);
    void SetSampleUsedBit(int32_t bit);
    void ClearSampleUsedBit(int32_t bit);
    int32_t MarkGroupUsed(int32_t group);
    int32_t MarkObjectGroupUsed(const SoundSample* record);
    void MarkSamplesUsed(const int32_t* indices, int32_t count);
    int32_t AnyUsedSampleMissing();
    SoundUsedSet* SaveUsedSet(const char* name);
    void LoadUsedSet(const char* name);
    void MergeUsedSet(const char* name);
    SoundUsedSet* FindUsedSet(int32_t hash);

    // ---- Volume and distance settings
    void SetVolScale3D(float v) { volScale3D = v; }
    float GetVolScale3D() const { return volScale3D; }
    float GetLevelVolumeScale() const { return levelVolumeScale; }
    float GetLevelNearScale() const { return levelNearScale; }
    float GetLevelFarScale() const { return levelFarScale; }
    void SetLevelVolumeScale(float v) {
        pendingVolumeScale = v;
        pendingLevelRead = 1;
    }
    void SetLevelNearScale(float v) {
        pendingNearScale = v;
        pendingLevelRead = 1;
    }
    void SetLevelFarScale(float v) {
        pendingFarScale = v;
        pendingLevelRead = 1;
    }
    void SetBleedNear(float v) { bleedNear = v; }
    float GetBleedNear() const { return bleedNear; }
    void SetBleedFar(float v) { bleedFar = v; }
    float GetBleedFar() const { return bleedFar; }
    void SetBleedMax(float v) { bleedMax = v; }
    float GetBleedMax() const { return bleedMax; }
    void GetDefaultFalloff(SoundFalloff* out) const;
    void SetLevelFalloff(const SoundFalloff* record);

    // ---- Sample memory ("sfx_samples")
    static uint32_t GetSampleMemorySize() { return kSoundSampleMemorySize; }
    // Makes the "sfx_samples" heap over the block when flag is non-zero.
    static void CreateSampleHeap(void* block, uint32_t size, int32_t flag);
    static QoMemHeap* SampleHeap();

    // ---- Audio configuration (SoundAudioConfig.cpp)
    // Reads "audio\audio.cfg" into the sample table, registers the wanted
    // set and the bank buffer with the engine and builds the base resident
    // set.
    void LoadAudioConfig();
    static void BuildHashTable();
    // Appends a finished record; the new sample count.
    int32_t AddSample(const SoundSample* record);
    // "near" n, "far" f and "falloff" model pairs to the end of the line.
    static void ReadFalloff(QoFPar* reader, SoundFalloff* record);
    // Reads "audio\audiolog.cfg" into the audio log's switches.
    static void LoadAudioLogConfig();

    // ---- Music configuration (SoundMusicConfig.cpp)
    // Reads "audio\music.cfg" into the embedded player (its memory a 128 KB
    // block of the framework pool) and registers every track with the engine
    // as a music track, its track value 0 when it loops, else 1.
    void LoadMusicConfig();

    // ---- The level file's sound keywords, for the level loader to route
    // (each reads its own arguments from the reader; -1 when the line is
    // dropped, else 0).
    static int32_t LevelSampleOverride(QoFPar* reader);
    static int32_t LevelFallOff(QoFPar* reader);
    static int32_t LevelVolumeScale(QoFPar* reader);
    static int32_t LevelNearScale(QoFPar* reader);
    static int32_t LevelFarScale(QoFPar* reader);

    // Items in the order the interface keeps them.
    SampleSequenceTable groups{};
    SampleOverride* pendingOverrides[kSoundSampleMax] = {};
    SampleOverride* activeOverrides[kSoundSampleMax] = {};
    SoundSample* samples = nullptr;
    int16_t* buckets = nullptr;
    QoMusicPlayer musicPlayer;
    void* musicBlock = nullptr;  // the music configuration's memory
    int32_t musicTrackCount = 0;
    float sfxVolume = 1.0f;  // the sound-effect scale 0 to 1
    float musicVolume = 1.0f;
    float masterScale = 1.0f;  // scales every sound effect with sfxVolume
    uint32_t baseResident[kSoundSetWords] = {};
    uint32_t wanted[kSoundSetWords] = {};
    CSListHeader<SoundUsedSet> usedSets;
    SoundFalloff globalFalloff{2.0f, 10.0f, kSoundFalloffLinear, kSoundPrecedenceGlobal};
    SoundFalloff* levelFalloff = nullptr;
    float volScale3D = 1.0f;
    float levelVolumeScale = 1.0f;
    float levelNearScale = 1.0f;
    float levelFarScale = 1.0f;
    float pendingVolumeScale = 1.0f;
    float pendingNearScale = 1.0f;
    float pendingFarScale = 1.0f;
    // Set while a level's sound keywords wait for its entry: entering a
    // level again without reading them (a replay) keeps what it has.
    uint8_t pendingLevelRead = 0;
    float bleedNear = 1.0f;
    float bleedFar = 3.0f;
    float bleedMax = 0.3f;
    SoundHandleSlot handles[kSoundHandleSlots] = {};
    int16_t nextSerial = 1;
    int32_t audioConfigLoaded = 0;
    int32_t sampleCount = 0;
    int32_t musicConfigLoaded = 0;
};

// The live interface, null when none exists.
extern SoundInterface* g_soundInterface;

// The name hash: MSB-first CRC-32 (0x04C11DB7, from 0, no final inversion)
// over the name with a-z folded to A-Z; "123456789" gives 0x89A1897F. The
// five forms answer 0 for an empty input.
uint32_t SoundHashBytes(const void* data, int32_t length);
uint32_t SoundHashString(const char* text);
uint32_t SoundHashStringN(const char* text, int32_t n);
uint32_t SoundHashBytesUpper(const void* data, int32_t length);
uint32_t SoundHashStringUpper(const char* text);

// The debug overlay's line for music stream `index`: "Stream %d : %s %s"
// with the track name and "(IDLE)", "(PLAYING)", "(BUSY)", "(PAUSED)" for
// states 0 to 3, "(UNKNOWN)" for any other. Returns the length.
int32_t SoundStreamLine(char* out, int32_t capacity, int32_t index, const char* name,
                        int32_t state);

// The music configuration's "$lang" code for a language id: "FRE" for
// ENGLISH, AMERICAN and FRENCH, "GER", "SPA", "ITA", "DUT", "RUS", else "".
const char* SoundMusicLanguageCode(int32_t language);
constexpr int32_t kSoundMusicBlockBytes = 128 * 1024;

// Convenience plays: the null handle, spawnTag -1, userData 0.
void SoundObj_PlayAt(int32_t index, const float* position);
void SoundObj_Play(int32_t index, const float* position, float volume, float pitch);
int32_t SoundObj_PlayNamedAt(const char* name, const float* position);
// Plays through the shared handle at the volume, pitch 1, group -1, no mask.
void SoundObj_PlayAtVolume(int32_t index, const float* position, float volume);
// Stores the mode and two values in a live sound's record (paramMode,
// paramA, paramB); nothing for a dead handle.
void SoundHandle_SetParams(SoundHandle* handle, uint8_t mode, float a, float b);
void SoundObj_PlayNamedAtVolume(const char* name, const float* position, float volume);
int32_t SoundObj_PlayNamedAtPitch(const char* name, const float* position, float pitch);
int32_t SoundObj_PlayNamedEx(const char* name, const float* position, float volume, float pitch);

// Keeps the named looping sample playing in the handle's sound, at the point
// (null: none) and volume: the first call starts it (a name the sound set
// lacks plays nothing), each later call keeps it alive; a loop not kept
// alive in a frame stops. Nothing without a sound interface.
void Sound_KeepNamedLoop(SoundHandle* handle, const char* name, const QoVec* at, float volume);

// Positional one-shot sounds of an engine sample id: a new sound every call
// (the null handle, spawnTag -1, userData 0) at the point (w 1), at the
// listener for a null point; nothing without a sound interface or for an id
// outside 0 to 1599. The volume form plays at pitch 1, the pitch form at
// volume 1.
void Sound_PlayAtVolume(int32_t sample, const QoVec* position, float volume);
void Sound_PlayAtPitch(int32_t sample, const QoVec* position, float pitch);
void Sound_PlayAt(int32_t sample, const QoVec* position, float volume, float pitch);

// The audio log: category switches read from "audio\audiolog.cfg", an
// optional name filter, and lines formatted behind "AudioDebug  : " that go
// nowhere.
struct SoundAudioLogSwitches {
    uint8_t gamePlay, oneShot, looping, volumeAdjust, onlyLog, loading, outOfMem, missingSfx,
        cleanup, unknownSample, buffers, qoMusic;
    int32_t extra;
    char filter[256];
    uint8_t started;
};
extern SoundAudioLogSwitches g_soundAudioLog;
// True when there is no filter or the name contains it (any case).
bool SoundAudioLogFilter(const char* name);
// Formats a line; the count of lines formatted is kept for tests.
void SoundAudioLogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Reports the message when the condition is false.
void SoundAudioLogIfFalse(bool condition, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Reads audio log switch lines from an open reader.
void SoundAudioLogReadConfig(QoFPar* reader);
// Lines formatted (and the last one) since the reset.
int32_t SoundAudioLogCount();
const char* SoundAudioLogLast();

// Reads audio configuration lines from an open reader into the live
// interface, with `groups` as the group table (the load, tests and the fuzz
// target).
void SoundInterfaceReadConfig(QoFPar* reader, SampleSequenceTable* groups);

// The level file's sound keywords as a keyword table ("SampleOverride",
// "Sound_FallOff", "Sound_Volume_Scale", "Sound_Near_Scale",
// "Sound_Far_Scale"), for the level loader to push or route to.
struct QoFParCommand;
extern const QoFParCommand SoundLevelKeywords[];

// Puts every global of the sound interface back to its start value.
void SoundInterfaceResetForTests();
