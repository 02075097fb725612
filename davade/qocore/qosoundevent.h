// The sound-event manager's per-frame update, its stop-all, the sound-event
// thread "QoSoundEventThread" and the static pool of sound-event records.
//
// Playing events sit in the manager's active list; each frame the update
// advances them and releases the ones that have finished. Sound data is
// loaded by QoSoundEventManager::LoadData, on the sound-event thread when the
// use-thread flag is set, else on the thread that runs the update.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qocore/qoservicethread.h"
#include "davade/qosound/qosound.h"
#include "davade/qosound/qosoundfile.h"
#include "platform/audio.h"
#include "platform/audio_spatial.h"
#include "platform/os.h"

#include <atomic>
#include <cstdint>

constexpr int32_t kQoSoundEventPoolSize = 64;  // one link per voice

// A listener for 3-D placement: the camera's world matrix (null none), the
// listener whose matrix pans (null itself), its index, the offset flag and
// whether it is enabled.
struct QoSoundListener {
    const float* matrix = nullptr;
    QoSoundListener* ear = nullptr;
    int32_t index = 0;
    uint8_t offset = 0;
    uint8_t enabled = 1;
};

// A play request for a music stream.
struct QoMusicPlayRequest {
    int32_t sampleIndex;
    int32_t streamIndex;
    float startOffset;
    float volume;
    int16_t kind;
    uint8_t loop;
    uint8_t playNow;
};

class QoSoundEventManager {
public:
    QoSoundEventManager();   // the use-thread flag is set
    ~QoSoundEventManager();  // ends the sound-event thread first
    QoSoundEventManager(const QoSoundEventManager&) = delete;
    QoSoundEventManager& operator=(const QoSoundEventManager&) = delete;

    // Starts "QoSoundEventThread" (below-normal priority, running at once),
    // stores its slot and returns it (-1 when it cannot be started). While
    // the thread runs, further calls return its slot.
    int32_t StartThread();
    // The per-frame update; returns the output layer's per-update result, or
    // 0 when the active list was empty.
    int32_t Update(int32_t refresh);
    // Asks every active event's voice chain to stop, releases the finished
    // events and posts {3, 0, 0.0} to both music streams.
    void StopAll();

    // Sound data loading; non-zero when something was loaded or unloaded.
    int32_t LoadData();
    // Copies the current listeners into the manager.
    void UpdateListeners();

    // Shut-down and tests: ends the sound-event thread; true once it has
    // ended within `timeoutMs` (or was not running).
    bool StopThread(uint32_t timeoutMs);

    // The manager the engine's sound update and the record release use.
    static QoSoundEventManager* Get();
    static void SetInstance(QoSoundEventManager* manager);

    // ---- The engine (qosoundengine.cpp)

    // Builds the engine: the 64 voices, the 1600 sample records, the staging
    // buffer, `streamCount` music streams and the loader, carved from the
    // bump cursor (*cursor advanced; null or 0 takes them from the C heap),
    // then creates the device, whose result is ignored. Installs the engine's
    // steps as the sound hooks.
    void Init(uintptr_t* cursor, int32_t queueParameter, int32_t streamCount);
    plat::audio::Result CreateDevice();
    bool ResetDevice(uintptr_t* cursor);
    // Starts sample `sampleIndex` on the first free voice (see qosoundengine.h).
    int32_t PlaySample(int32_t sampleIndex, int32_t voiceIndex, int32_t keepAlive,
                       const float* position, int32_t frequency, float volume,
                       const QoAttenuation* attenuation, int32_t unused0, int32_t unused1);
    int32_t RetriggerVoice(int32_t voiceIndex, int32_t frequency, float volume);
    // Places the voice at the position (x, y, z) and attaches its
    // positional decorator.
    void SetVoicePosition(PlayingSFX* voice, const float* position,
                          const QoAttenuation* attenuation = nullptr);
    // The nearest enabled listener with a matrix (see qosounddecorators.h).
    int32_t FindNearestListener(QoSoundListener** result, const float* position, float farDist);
    void StopVoices(PlayingSFX* voice, int32_t all);
    void SetLoaderAllocator(QoSoundAllocFn allocate, QoSoundFreeFn free);
    void Shutdown();
    PlayingSFX* Voice(int32_t index);
    QoSoundSample* Sample(int32_t index);
    QoSoundListener* Listener(int32_t index);
    bool VoiceInUse(int32_t index) const;

    static constexpr int32_t kVoices = 64;
    static constexpr int32_t kSamples = 1600;
    static constexpr uint32_t kStagingBytes = 921600;

    PlayingSFX voices[kVoices];
    QoSoundSample* samples = nullptr;
    XMALoader* loader = nullptr;
    uint8_t* staging = nullptr;
    // ---- Posts to music stream n (qomusicstream.cpp); nothing without stream n.

    void StopStream(int32_t n, uint8_t marker);
    void PauseStream(int32_t n);
    void ResumeStream(int32_t n);
    void SetStreamVolume(int32_t n, float volume);
    void PostStreamNone(int32_t n);
    // Posts play (play now) or cue of the request's sample: 1, 0 for a null
    // request.
    int32_t PostStreamPlay(const QoMusicPlayRequest* request);
    QoMusicStream* Stream(int32_t n) const;

    // ---- The sample manager (qosoundbanks.cpp)

    // Registers the wanted-sample set (`words` 32-bit words, bit n for sample
    // n; null is ignored) copied into the requested set on every synced
    // update, and starts the sound-event thread when loading is threaded.
    void SetSampleSet(const uint32_t* set, int32_t words);
    // Queues up to 6 bank archives for the next pass (a null path leaves an
    // empty slot).
    void SetBankPaths(const char* const* paths, int32_t count);
    // The memory the next banks are read into.
    void SetBankBuffer(void* start, void* end);
    // True when the loaded set equals the requested set word for word.
    bool AllRequestedLoaded() const;
    // One pass of the sample manager: reads the waiting banks, then loads and
    // unloads samples, 32 at a time, until the loaded set follows the
    // requested one. Non-zero when it loaded or unloaded something. Never
    // sleeps; the sound-event thread waits between passes.
    int32_t SyncSamples();

    static constexpr int32_t kSetWords = kSamples / 32;
    static constexpr int32_t kBankPaths = 6;
    static constexpr int32_t kBankPathBytes = 128;

    // The resident bank (null none): its image, its allocation and the set of
    // samples it must see loaded before it is freed.
    uint8_t* residentBank = nullptr;
    uint8_t* residentBankStart = nullptr;
    uint8_t* residentBankEnd = nullptr;
    const uint32_t* residentRequired = nullptr;
    int32_t residentRequiredWords = 0;
    // The bank load buffer, the last bank read when it was good, the bank
    // paths and how many of them wait for the next pass.
    uint8_t* bankBufferStart = nullptr;
    uint8_t* bankBufferEnd = nullptr;
    const uint8_t* currentBank = nullptr;
    char bankPaths[kBankPaths][kBankPathBytes] = {};
    std::atomic<int32_t> bankPathsWaiting{0};
    plat::os::RecursiveMutex bankLock;  // the paths and their count
    // The requested-set source, and the requested and loaded sets (bit n of
    // word n / 32 for sample n).
    const uint32_t* requestedSource = nullptr;
    int32_t requestedWords = 0;
    std::atomic<uint32_t> requested[kSetWords] = {};
    std::atomic<uint32_t> loaded[kSetWords] = {};
    // Held while a play checks and counts its sample and while the pass
    // loads or unloads one, so a sample never goes under a starting voice.
    plat::os::RecursiveMutex sampleLock;
    uint8_t storageFromHeap = 0;  // Init had no cursor: Shutdown frees the blocks
    int32_t streamCount = 0;
    QoMusicStream* streams = nullptr;
    int32_t musicEnabled = 1;
    QoSoundListener listeners[4];
    QoAttenuation defaultAttenuation;
    int32_t deviceIndex = 0;
    plat::audio::Engine* xaudio2 = nullptr;
    plat::audio::MasteringVoice* masteringVoice = nullptr;
    uint32_t outputChannels = 0;
    plat::audio::Listener x3dListeners[4] = {};
    plat::audio::SpatialInstance x3dInstance = {};

    CSListHeader<QoSoundEvent> active;
    // The event table handed over to load (taken by the next refreshing
    // update) and the current table it is copied into.
    const uint32_t* pendingTable = nullptr;
    uint32_t pendingCount = 0;
    uint32_t* currentTable = nullptr;
    uint32_t currentCapacity = 0;  // words
    uint32_t currentCount = 0;
    std::atomic<uint8_t> refresh{0};
    uint8_t useThread = 0;
    int32_t threadSlot = -1;
    QoSoundOutput* output = nullptr;
    QoMusicStream* music[2] = {};

private:
    static uint32_t ThreadMain(void* argument);
    int32_t PlaySampleLocked(int32_t sampleIndex, int32_t voiceIndex, int32_t keepAlive,
                             const float* position, int32_t frequency, float volume,
                             const QoAttenuation* attenuation);
    // The pass's parts (qosoundbanks.cpp).
    void SyncBank(const char* path);
    int32_t SyncGroup(int32_t group, bool* deviceLocked);

    QoServiceThread thread_;
};

// SetSampleSet on the manager of QoSoundEventManager::Get: 1, or 0 (nothing
// changed) for a null set or without a manager.
int32_t QoSoundEventSetSampleSet(const uint32_t* set, int32_t words);

// Takes a free record of the pool (cleared, in use); null when all 63 are.
QoSoundEvent* QoSoundEventAlloc();
// Clears the record's in-use byte, unlinks it from the manager's active list
// and releases its voice chain. Null is ignored.
void QoSoundEventRelease(QoSoundEvent* event);
int32_t QoSoundEventIsInUse(const QoSoundEvent* event);
// Shut-down: releases every record in use.
void QoSoundEventPoolRelease();

// The engine's per-frame sound-event update: the manager's update with the
// refresh flag set, when the manager exists and sound is not switched off.
int32_t QoSoundEventsUpdate();
// Posts the stop message to both music streams and marks every playing sound
// event's voices to stop; the next sound-event update releases them. Nothing
// without a manager.
void QoAudioStopStreams();

// Music streams 0 and 1 of the engine: volume on a 0-16383 scale; stop
// (marker 1) after every voice without keep-alive stopped; resume; pause
// (stops the voices of streams that have one) or resume (starts those of
// streams playing); stream n's status (0 without stream n).
void QoSoundSetStreamVolumeScaled(int32_t n, int32_t level);
void QoSoundStopEffectsAndMusic();
void QoSoundResumeMusic();
void QoSoundPauseAllStreams(int32_t pause);
int32_t QoSoundStreamStatus(int32_t n);
// A tag list ended by tag 1 (2 stream; 3, 4, 5 sample; 6, 7, 8 volume on a
// 0-16383 scale; 9 play now; 10 start offset as a float; 11 ignored; 12 no
// value; 13 kind) posted as a play request: 1, or 0 when music is disabled
// for a track that is not a cutscene track.
int32_t QoMusicStreamPlayTags(int32_t tag, ...);

// The sample manager's switches: the loading pause, the flag a music stream
// raises while it starts a track (the pass stops between groups) and the
// status of the last bank read (0 good, 1 nothing read, 3 the archive check
// failed, 4 unrecognised header, 5 size differs from the bytes read, 6 the
// archive is marked).
extern std::atomic<uint8_t> QoSoundLoadingPaused;
extern std::atomic<uint8_t> QoSoundStreamStarting;
extern std::atomic<int32_t> QoSoundBankStatus;
void QoSoundBanksResetForTests();

// A bank image of `size` bytes read: its status (as QoSoundBankStatus), and
// the name of entry `entry` (from 0), null when the entry or its name's end
// lies outside the bytes.
int32_t QoSoundBankJudge(const uint8_t* image, int32_t size);
const char* QoSoundBankEntryName(const uint8_t* image, int32_t size, uint32_t entry);
