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

    bool SetupFrameBuffers(int32_t keepSystemTextures);
    void ReleaseFrameBuffers(int32_t keepSystemTextures);
    void OnDeviceLost();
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

// The full-screen player's subtitles: entries of 8 bytes, the first a start
// time in seconds.
struct QoFmvSubtitle {
    float start;
    int32_t text;
};
struct QoFmvSubtitleState {
    int32_t count;
    const QoFmvSubtitle* entries;
    int32_t current;
    float clock;
};
extern QoFmvSubtitleState QoFmvSubtitles;
// Advances the clock by dt, or with dt 0 or less by one display frame of the
// device's refresh rate.
void QoFmvSubtitleTick(float dt);

// Stops the workers, closes the streams' movies and clears every global.
void QoFmvResetForTests();
