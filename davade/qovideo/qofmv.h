// Full-motion video: the two engine video streams, their worker threads
// ("Bink FMV Thread"), the memory each stream gives the movie layer, the
// textures the frames are decoded into and the small player API.
//
// A stream is opened on the main thread and the slow work (opening and
// closing the file) runs on the stream's worker; the main thread asks the
// stream every frame to advance (Update) and draws the current frame (Draw).
#pragma once

#include "platform/video.h"

#include <atomic>
#include <cstdint>

struct QoMaterial;
struct QoMemHeap;
struct QoTexture;
namespace plat::gfx {
class Device;
class Texture;
class PixelShader;
class VertexDeclaration;
}  // namespace plat::gfx

// The movie layer's handle, under the engine's name for it.
using QoBinkVideo = plat::video::Movie;

// Pauses (1) or resumes (0) playback.
void BinkPause(QoBinkVideo* video, int32_t pause);
// Closes the video; the handle must not be used afterwards.
void BinkClose(QoBinkVideo* video);

constexpr int32_t kQoFmvStreamSlots = 2;
constexpr int32_t kQoFmvMessages = 32;
constexpr uint32_t kQoFmvPathChars = 512;

// Stream states.
enum : int32_t {
    kQoFmvClosed = 0,
    kQoFmvOpenRequested = 1,
    kQoFmvOpening = 2,
    kQoFmvReopenRequested = 3,
    kQoFmvReopenClosing = 4,
    kQoFmvOpen = 5,
    kQoFmvClosing = 6,
    kQoFmvStopped = 7,
    kQoFmvIdle = 8,
    kQoFmvOpenFailed = 9,
};

// Worker message types.
enum : int32_t {
    kQoFmvMsgOpen = 0,
    kQoFmvMsgOpenLooping = 1,
    kQoFmvMsgReopen = 2,
    kQoFmvMsgReopenLooping = 3,
    kQoFmvMsgClose = 4,
    kQoFmvMsgIdle = 5,
};

// Open flags.
enum : uint32_t {
    kQoFmvFlagNoSound = 0x1,
    kQoFmvFlagBit2 = 0x4,
    kQoFmvFlagLoop = 0x8,
    kQoFmvFlagAsync = 0x10,
};

struct QoFmvRefCountedObject {
    int32_t inUse;
};

// The memory a stream gives the movie layer: an engine heap ("fmv_stream")
// over a caller's range.
class QoFmvBuffer : public QoFmvRefCountedObject {
public:
    constexpr QoFmvBuffer() : QoFmvRefCountedObject{0} {}
    virtual bool Init(void* start, void* end);
    virtual void Release();
    virtual void* Alloc(uint32_t size, uint32_t alignment);
    virtual void Free(void* block);

    bool Holds(const void* block) const;

    uint8_t* start = nullptr;
    uint32_t size = 0;
    QoMemHeap* heap = nullptr;
    int32_t liveAllocations = 0;
};
extern QoFmvBuffer QoFmvBuffers[kQoFmvStreamSlots];

struct QoFmvMessage {
    int32_t type;
    std::atomic<int32_t>* done;
};

class QoFmvStream : public QoFmvRefCountedObject {
public:
    constexpr QoFmvStream() : QoFmvRefCountedObject{0} {}
    virtual ~QoFmvStream() = default;
    virtual bool Open(const char* name, int32_t soundTrackBase, QoFmvBuffer* buffer,
                      QoMaterial* material, uint32_t flags) = 0;
    virtual bool OpenOnThread() = 0;
    virtual bool Reopen(const char* name, uint32_t flags);
    virtual void Close() = 0;
    virtual void CloseOnThread() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void SetVolume(float volume) = 0;
    virtual float GetPosition();
    virtual float GetLength();
    virtual void SaveSystemVolume() {}
    virtual void RestoreSystemVolume() {}
    virtual int32_t Update() = 0;
    // The stream's state query, under the name the movie clips use: Update.
    int32_t UpdateState() { return Update(); }
    virtual int32_t Draw(QoMaterial* material, float scaleX, float scaleY, float fade);
    virtual void OnIdleMessage() {}
};

class QoFmvStreamBinkBase : public QoFmvStream {
public:
    bool Open(const char* name, int32_t soundTrackBase, QoFmvBuffer* buffer, QoMaterial* material,
              uint32_t flags) override;
    bool OpenOnThread() override;
    bool Reopen(const char* name, uint32_t flags) override;
    void Close() override;
    void CloseOnThread() override;
    void Play() override;
    void Stop() override;
    void SetVolume(float volume) override;
    float GetPosition() override;
    float GetLength() override;
    int32_t Update() override;

    virtual int32_t GetSoundTrackCount() { return 5; }
    virtual bool SetSpeakerLayout(uint8_t) { return true; }
    virtual bool CheckFocus(int32_t*) { return true; }
    virtual void BeginFrame() {}
    virtual void LockFrame() {}
    virtual void UnlockFrame() {}
    virtual void PresentFrame() {}
    virtual void ReleaseFrame() {}
    virtual int32_t GetOpenFlags() { return int32_t(plat::video::kOpenFrameBuffers); }
    virtual void GetFileName(char* out);
    virtual bool OnOpened() { return true; }
    virtual bool OnOpenFailed() { return false; }
    virtual bool PrepareOpen(const char*, int32_t, QoFmvBuffer*, QoMaterial*, uint32_t) {
        return true;
    }
    virtual bool PrepareReopen(const char*, uint32_t) { return true; }
    virtual void OnClosed() {}

    // Open and Reopen's common start, under the lock: the flags taken, the
    // play state cleared, the path made.
    void BeginOpen(const char* name, uint32_t flags, int32_t newState);
    // Under the lock: closes the handle there is and opens the file again,
    // with the lock given back around both; true with a handle.
    bool OpenHandle(const char* file, uint32_t flags);
    // Posts a message to the worker (waiting for a free record when 32 are
    // outstanding); with `wait`, polls the done word every 1 ms and answers
    // whether it is non-zero. Called with the stream's lock held; gives it
    // back.
    bool Post(int32_t type, bool wait);
    // Waits until the worker has handled every message posted so far.
    void DrainMessages();
    // The worker's loop; returns when asked to stop.
    void WorkerRun();

    QoFmvBuffer* buffer = nullptr;
    std::atomic<int32_t> state{kQoFmvClosed};
    QoMaterial* material = nullptr;
    char path[kQoFmvPathChars] = {};
    uint8_t paused = 0;
    uint8_t pauseRequested = 0;
    uint8_t soundOn = 0;
    uint8_t flag2 = 0;
    uint8_t firstFrame = 0;
    uint8_t asynchronous = 0;
    uint8_t loop = 0;
    uint8_t finished = 0;
    std::atomic<int32_t> freeLocked{0};
    int32_t lock = 0;
    std::atomic<int32_t> threadStarted{0};
    std::atomic<uint32_t> threadId{0};
    QoFmvMessage messages[kQoFmvMessages] = {};
    std::atomic<int32_t> doneWords[kQoFmvMessages] = {};
    uint32_t writeIndex = 0;
    std::atomic<uint32_t> posted{0};   // messages written
    std::atomic<uint32_t> handled{0};  // messages the worker has finished
    std::atomic<int32_t> stopWorker{0};
    std::atomic<int32_t> workerExited{0};
    QoBinkVideo* bink = nullptr;
    int32_t soundTrackBase = -1;
    int32_t soundTrack = -1;
    float volume = 1.0f;
    int32_t stopFrame = -1;
    int32_t unreadWord = 30;
    uint8_t speakerLayout = 0;
};

// A texture of the video: its engine record (the handle the material's
// stages name) and the size asked for.
struct QoFmvTextureRecord {
    int32_t width;
    int32_t height;
    int32_t format;
};

// Per frame buffer: the four system-memory planes (Y, cR, cB, A) and their
// pitches.
struct QoFmvSysPlanes {
    plat::gfx::Texture* planes[4];
    uint32_t pitches[4];
};

struct QoFmvFrameBufferSet {
    plat::video::FrameBuffers info;
    QoFmvSysPlanes system[plat::video::kFrameBufferCount];
    plat::gfx::Texture* video[4];  // Y, cR, cB, A
    uint32_t videoWidth[4];
    uint32_t videoHeight[4];
};
// The frame texture set a movie frame is drawn from (qomovieframe.h).
using QoFmvFrameTextures = QoFmvFrameBufferSet;

class QoFmvStreamBink : public QoFmvStreamBinkBase {
public:
    void SaveSystemVolume() override;
    void RestoreSystemVolume() override;
    bool CheckFocus(int32_t* result) override;
    void LockFrame() override;
    void UnlockFrame() override;
    void PresentFrame() override;
    void ReleaseFrame() override;
    int32_t GetOpenFlags() override;
    bool OnOpened() override;
    bool PrepareOpen(const char* name, int32_t soundTrackBase, QoFmvBuffer* buffer,
                     QoMaterial* material, uint32_t flags) override;

    // The frame copy below shader level 6: the changed parts of the frame
    // into the single 32-bit texture; whole (the texture discarded) when they
    // cover 75% of the frame, else rectangle by rectangle, a rectangle that
    // will not lock reported and passed over.
    virtual void CopyFrame();
    void CopyFrameRects(const plat::video::Rect* rects, uint32_t count);

    bool SetupFrameBuffers(int32_t keepSystemTextures);
    void ReleaseFrameBuffers(int32_t keepSystemTextures);
    void OnDeviceLost();
    // QoMovieStreamRebuild of this stream.
    void OnDeviceReset();
    // True on the YUV path (shader level 6 and above).
    bool YuvPath() const;

    QoMaterial* presentMaterial = nullptr;
    QoFmvFrameBufferSet frameBuffers = {};
    int32_t textureY = 0, textureCr = 0, textureCb = 0;  // texture table handles
    int32_t textureSingle = 0;
    QoFmvTextureRecord creationRecords[4] = {};
    QoTexture* records[4] = {};  // Y, cR, cB, single
    plat::gfx::Texture* singleTexture = nullptr;
    uint8_t keepTextures = 0;
    uint8_t texturesMade = 0;
    uint32_t savedWaveOutVolume = 0;
};

extern QoFmvStreamBink* QoFmvStreams[kQoFmvStreamSlots];

// After a device reset: an open stream makes its frame textures again
// (SetupFrameBuffers(1)) and raises QoFmvFramesRestored; a closed stream is
// left alone. Under the device lock.
void QoMovieStreamRebuild(QoFmvStreamBink* stream);

// Start-up steps, before the entry point: the two buffers are cleared; the
// two streams are made on the ordinary heap (a slot stays null when the heap
// has no room); their exit action stops the workers and deletes them.
void QoFmvBuffersInit();
void QoFmvStreamsCreate();

// The hardware start-up's step: the five video materials, then
// QoFmvSetupSound.
int32_t QoFmvInitSystem(uintptr_t* cursor, uintptr_t* end);
// Once per run: the movie sound system and memory functions, and for each
// stream its lock and worker. Answers 1 when both workers run.
int32_t QoFmvSetupSound(uintptr_t* cursor, uintptr_t* end);
// Starts the worker of the first stream not yet started; that stream, or
// null when both are started.
QoFmvStreamBink* QoFmvStartThread();
QoFmvStreamBink* QoFmvGetStream(int32_t index);
// Stops both workers (waiting for them) and gives their locks back; the
// streams may be set up again afterwards.
void QoFmvStopThreads();

bool QoFmvSuspendBackgroundIO();
bool QoFmvResumeBackgroundIO();

// The movie layer's memory functions.
void* QoFmvBinkAlloc(size_t size);
void QoFmvBinkFree(void* block);

// Device-loss markers.
extern std::atomic<uint8_t> QoFmvFramesReleased;
extern std::atomic<uint8_t> QoFmvFramesRestored;
extern std::atomic<uint8_t> QoFmvFocusLossNoticed;

// The vertex declaration and the two YUV pixel shaders; 1 when all exist.
int32_t QoFmvCreateShaders(plat::gfx::Device* device);
void QoFmvReleaseShaders();
extern plat::gfx::VertexDeclaration* QoFmvVertexDecl;
extern plat::gfx::PixelShader* QoFmvPixelShaders[2];

// The five video materials QoFmvInitSystem made.
extern QoMaterial* QoFmvMaterials[5];

// The player record of the GUI's movie objects.
struct QoFmvPlayer {
    QoMaterial* material;
    int32_t inUse;
    QoFmvBuffer* buffer;
    QoFmvStream* stream;
};
void QoFmvPlayerPlay(QoFmvPlayer* player);
void QoFmvPlayerStop(QoFmvPlayer* player);
void QoFmvPlayerSetVolume(QoFmvPlayer* player, float volume);
void QoFmvPlayerSetMaterialParams(QoFmvPlayer* player, float a, float b);
float QoFmvPlayerGetLength(QoFmvPlayer* player);
float QoFmvPlayerGetPosition(QoFmvPlayer* player);

// The full-screen player's subtitles: a start time in seconds and the text
// (8-bit, or 16-bit when it comes from a 16-bit text table or file).
struct QoFmvSubtitle {
    float start;
    const void* text;
};
struct QoFmvSubtitleState {
    int32_t count;
    const QoFmvSubtitle* entries;
    int32_t current;
    float clock;
    int32_t option;  // the option word of the last load
};
extern QoFmvSubtitleState QoFmvSubtitles;
// Advances the clock by dt, or with dt 0 or less by one display frame of the
// device's refresh rate.
void QoFmvSubtitleTick(float dt);

// Reads a subtitle file (a keyword file) into the subtitle state: its first
// line may be FROMSTRINGS (the texts are then text-table labels; a missing
// label shows one space); every other line is a time expression and a text.
// Texts are copied upwards from *bump, entries gathered downwards from
// blockEnd; a line that would make them meet ends the reading. The entries
// are then stored at *bump (aligned) in file order and *bump moves past
// them. The state and count are reset first; a file that does not open
// leaves no subtitles. Returns the count.
int32_t QoFmvLoadSubtitles(const char* name, uintptr_t* bump, uintptr_t blockEnd, int32_t option);

// The full path of a movie name, as the file device that claims it (or the
// default device) maps it; empty when it does not fit kQoFmvPathChars.
void QoFmvMakePath(const char* name, char* path);

// Movie names: with ".bik" in them (any case) used as they are when
// mustExist is false or the file exists, otherwise the platform's file name
// of the name, which must then exist when mustExist is set. Names are cut at
// nothing: one that does not fit kQoFmvPathChars gives false.
bool QoFmvMovieFileName(const char* name, char* out, bool mustExist);

// The movie slots: two groups of two. A slot's player plays its movie
// straight from the movie layer, on the thread that updates it.
constexpr int32_t kQoFmvSlotGroups = 2;
constexpr int32_t kQoFmvSlotsPerGroup = 2;

// Player states.
enum : int32_t {
    kQoFmvPlayerIdle = 0,
    kQoFmvPlayerPlaying = 1,
    kQoFmvPlayerOpening = 2,  // an open is under way elsewhere
    kQoFmvPlayerStopped = 4,
    kQoFmvPlayerFailed = 9,
};

struct QoFmvSlotPlayer {
    float scale[2];
    int32_t args[2];
    int32_t language;
    int32_t format;  // 24 or 16
    std::atomic<int32_t> state;
    uint8_t stopRequested;
    QoBinkVideo* video;
};
struct QoFmvSlot {
    QoFmvSlotPlayer player;
    int32_t inUse;
    QoBinkVideo* decoder;  // opened, not yet handed to the player
};
extern QoFmvSlot QoFmvSlots[kQoFmvSlotGroups * kQoFmvSlotsPerGroup];

// Opens the file's decoder into the slot (paused); false when it will not open.
bool QoFmvOpenFile(const char* name, QoFmvSlot* slot);
// Gives the player its two arguments and clears its state.
void QoFmvSlotPlayerInit(QoFmvSlotPlayer* player, int32_t a, int32_t b);
// Starts playback: the decoder (opened from name when null) is the player's
// from now on, with the language and format (24 or 16). False, the decoder
// closed, when there is none or the format is neither.
bool QoFmvStartStream(const char* name, int32_t language, QoBinkVideo* decoder,
                      QoFmvSlotPlayer* player, int32_t format);
// Opens another file in a playing player (the old movie closed first).
bool QoFmvSlotPlayerOpen(QoFmvSlotPlayer* player, const char* file, int32_t format);
// Asks the player to stop; the next update closes the movie (state 4).
void QoFmvSlotPlayerStop(QoFmvSlotPlayer* player);
// Moves the player on: a due frame decoded, the end (4), a read error (9),
// a pending stop carried out. Returns the state.
int32_t QoFmvSlotPlayerUpdate(QoFmvSlotPlayer* player);
// Closes the movie and clears the state.
void QoFmvSlotPlayerRelease(QoFmvSlotPlayer* player);

// Opens the movie into the first free slot of the group (the second group
// when `secondGroup` is set) and starts it: the player's scales 1.0, its
// arguments a and b, the language (American plays as English) and format 24
// or 16. Null when the name does not resolve, both slots are in use or the
// movie does not open or start.
QoFmvSlot* QoFmvOpenSlot(const char* name, int32_t a, int32_t b, int32_t secondGroup,
                         int32_t format24);
// Stops the slot's player and frees the slot.
void QoFmvSlotClose(QoFmvSlot* slot);

// Opens the movie in the player again; when that fails, stops the player,
// waits (1 ms polls, at most 2 s) for it to reach state 4 or fail, releases
// it and starts it anew with the name, the language and its two arguments.
// 1 when the player plays afterwards.
int32_t QoFmvRestart(QoFmvSlotPlayer* player, const char* name, int32_t format24);

// Closes every slot's movie and clears the slots.
void QoFmvSlotsResetForTests();

// Stops the workers, closes the streams' movies and clears every global.
void QoFmvResetForTests();
