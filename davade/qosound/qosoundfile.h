// Sound files: the engine's sample record, the format description a sound file
// carries (PCM wave, xWMA, XMA2, Ogg Vorbis) and the two loaders that read
// them through the file layer.
//
// XMALoader reads RIFF files whole into memory (sound effects) or as a stream;
// OGGLoader decodes Ogg Vorbis files from an image of the whole file (music
// streams). Sound files are outside input: every chunk must lie inside the
// file, the "fmt " chunk must hold the format it is read as, and the format
// must be one a voice takes; anything else is error code 3 and nothing is read
// past the file.
//
// The loaders take the sample data's memory through two callbacks
// (QoSoundLoaderSetAllocator); without installed ones they use the C heap.
#pragma once

#include "platform/audio.h"

#include <atomic>
#include <cstdint>

class FormatData;

// Sample record flags.
enum : uint8_t {
    kQoSampleLoaded = 0x02,
    kQoSampleMissing = 0x04,
    kQoSampleOutOfMemory = 0x08,
};
constexpr int32_t kQoSampleKindEffect = 7;

// An engine sample: a sound effect (kind 7) or a music track.
struct QoSoundSample {
    char name[128];     // the file path
    int32_t rate;       // Hz, 0 when not loaded
    int32_t trackValue;
    int32_t index;      // its own index in the engine's table
    int32_t kind;       // 7 sound effect; 1, 2, 4, 8, 16, 32 music tracks
    FormatData* format;
    void* data;         // the loaded audio bytes
    std::atomic<uint8_t> flags;  // kQoSample...; the sample manager's thread sets them
    int8_t useCount;    // voices and streams holding the sample open
    int16_t volume;     // the file's own volume, 0..16383 (16383 when registered)
    uint8_t reserved[4];
};

// Result codes of ParseHeader and Load.
enum : int32_t {
    kQoSoundFileOk = 0,
    kQoSoundFileShortRead = 1,
    kQoSoundFileNoFile = 2,
    kQoSoundFileUnusable = 3,
    kQoSoundFileNoMemory = 5,
    kQoSoundFileNoSample = 6,
};

enum : int32_t {
    kQoFormatXma2 = 1,
    kQoFormatXwma = 2,
    kQoFormatWave = 3,
    kQoFormatOgg = 4,
};

// The loaders' memory: allocate (size, alignment) and free (pointer, size).
using QoSoundAllocFn = void* (*)(uint32_t size, uint32_t alignment);
using QoSoundFreeFn = void (*)(void* block, uint32_t size);
// Installs both callbacks; null for either puts back the C heap pair.
void QoSoundLoaderSetAllocator(QoSoundAllocFn allocate, QoSoundFreeFn free);
// The callbacks installed now (the C heap's when none are).
void QoSoundLoaderGetAllocator(QoSoundAllocFn* allocate, QoSoundFreeFn* free);
void* QoSoundLoaderAlloc(uint32_t size, uint32_t alignment);
void QoSoundLoaderFree(void* block, uint32_t size);

// The xWMA packet table handed to a voice with a buffer.
struct QoWmaBuffer {
    const uint32_t* packets;  // cumulative decoded byte counts
    uint32_t count;
};

// The 52-byte XMA2 format record.
#pragma pack(push, 2)
struct QoXma2Format {
    plat::audio::WaveFormat wave;
    uint16_t streamCount;
    uint32_t channelMask;
    uint32_t samplesEncoded;
    uint32_t bytesPerBlock;
    uint32_t playBegin;
    uint32_t playLength;
    uint32_t loopBegin;
    uint32_t loopLength;
    uint8_t loopCount;
    uint8_t encoderVersion;
    uint16_t blockCount;
};
#pragma pack(pop)
static_assert(sizeof(QoXma2Format) == 52);

// A sound file's format: what a voice is created with, and where the audio
// bytes lie in the file.
class FormatData {
public:
    explicit FormatData(int32_t kind) : kind(kind) {}
    virtual ~FormatData() = default;
    FormatData(const FormatData&) = delete;
    FormatData& operator=(const FormatData&) = delete;

    // Reads the format record of `chunkSize` bytes at the file's position;
    // false when the chunk cannot hold it or the format is not one a voice
    // of this kind takes.
    virtual bool ReadFormat(int32_t file, uint32_t chunkSize) = 0;
    virtual const plat::audio::WaveFormat* GetFormat() const = 0;
    virtual uint32_t GetSampleRate() const = 0;
    virtual uint16_t GetChannels() const = 0;
    virtual const QoWmaBuffer* GetWMABuffer(int32_t ignored) const;
    // Reads the xWMA packet table chunk ("dpds") of `size` bytes; false when
    // it cannot be read. Other kinds do nothing.
    virtual bool ReadPacketTable(uint32_t size, int32_t file);
    virtual uint32_t GetLoopBegin() const;
    virtual uint32_t GetLoopLength() const;

    int32_t kind;
    int64_t dataOffset = 0;
    int64_t dataSize = 0;
};

class WAVFormatData : public FormatData {
public:
    WAVFormatData() : FormatData(kQoFormatWave) {}
    bool ReadFormat(int32_t file, uint32_t chunkSize) override;
    const plat::audio::WaveFormat* GetFormat() const override { return &format; }
    uint32_t GetSampleRate() const override { return format.samplesPerSec; }
    uint16_t GetChannels() const override { return format.channels; }

    plat::audio::WaveFormat format{};
};

class XWMAFormatData : public FormatData {
public:
    XWMAFormatData() : FormatData(kQoFormatXwma) {}
    ~XWMAFormatData() override;
    bool ReadFormat(int32_t file, uint32_t chunkSize) override;
    const plat::audio::WaveFormat* GetFormat() const override { return &format.wave; }
    uint32_t GetSampleRate() const override { return format.wave.samplesPerSec; }
    uint16_t GetChannels() const override { return format.wave.channels; }
    const QoWmaBuffer* GetWMABuffer(int32_t ignored) const override;
    bool ReadPacketTable(uint32_t size, int32_t file) override;

#pragma pack(push, 2)
    struct {
        plat::audio::WaveFormat wave;
        uint8_t extra[22];
    } format{};
#pragma pack(pop)
    QoWmaBuffer wmaBuffer{};
    uint32_t packetBytes = 0;
};

class XMA2FormatData : public FormatData {
public:
    XMA2FormatData() : FormatData(kQoFormatXma2) {}
    bool ReadFormat(int32_t file, uint32_t chunkSize) override;
    const plat::audio::WaveFormat* GetFormat() const override { return &format.wave; }
    uint32_t GetSampleRate() const override { return format.wave.samplesPerSec; }
    uint16_t GetChannels() const override { return format.wave.channels; }
    uint32_t GetLoopBegin() const override { return format.loopBegin; }
    uint32_t GetLoopLength() const override { return format.loopLength; }

    QoXma2Format format{};
};

class OGGFormatData : public FormatData {
public:
    OGGFormatData() : FormatData(kQoFormatOgg) {}
    bool ReadFormat(int32_t file, uint32_t chunkSize) override;  // traces only
    const plat::audio::WaveFormat* GetFormat() const override { return &format; }
    uint32_t GetSampleRate() const override { return format.samplesPerSec; }
    uint16_t GetChannels() const override { return format.channels; }

    plat::audio::WaveFormat format{};
};

// The base of both loaders.
class QoSoundFileLoader {
public:
    // Opens a sample for streaming, positioned at its audio data: the file
    // handle, or 0.
    virtual int32_t Open(QoSoundSample* sample, int32_t ignored);
    // Streams up to `length` audio bytes; the bytes delivered.
    virtual int32_t Fill(void* buffer, int32_t length, bool loop);
    // Loads a whole sample into memory: 0 or an error code.
    virtual int32_t Load(QoSoundSample* sample, const void* image, int32_t size);
    // Releases the sample (null: the current one): true when it was freed.
    virtual bool Close(QoSoundSample* sample);

    int32_t file = 0;
    QoSoundSample* current = nullptr;

protected:
    ~QoSoundFileLoader();
    // The sample a Close is for (null: the current one, null again when there
    // is none). When it is the current one it stops being current and gets
    // back the use count the loader's Open took.
    QoSoundSample* BeginClose(QoSoundSample* sample, bool* wasCurrent);
    bool holding_ = false;
};

class XMALoader final : public QoSoundFileLoader {
public:
    ~XMALoader();
    int32_t Open(QoSoundSample* sample, int32_t ignored) override;
    int32_t Fill(void* buffer, int32_t length, bool loop) override;
    int32_t Load(QoSoundSample* sample, const void* image, int32_t size) override;
    bool Close(QoSoundSample* sample) override;
    int32_t ParseHeader(QoSoundSample* sample);

    // Finds the chunk `id` (or, for "fmt ", its other spellings) among the
    // chunks after the RIFF header. On success the file stands at the chunk's
    // data and *size holds its size, which lies inside the file.
    bool FindChunk(uint32_t id, uint32_t* size);

    uint32_t lastFormType = 0;
    int64_t streamPosition = 0;
    int64_t dataSize = 0;
    int64_t dataOffset = 0;
};

struct OggVorbis_File;

class OGGLoader final : public QoSoundFileLoader {
public:
    OGGLoader();
    ~OGGLoader();
    int32_t Open(QoSoundSample* sample, int32_t ignored) override;
    int32_t Fill(void* buffer, int32_t length, bool loop) override;
    bool Close(QoSoundSample* sample) override;
    int32_t ParseHeader(QoSoundSample* sample);
    // Open's second half: takes over an image of the whole file (allocated
    // with QoSoundLoaderAlloc, alignment 16) and parses it. The handle, or 0
    // (the image is then freed).
    int32_t OpenImage(QoSoundSample* sample, uint8_t* image, int32_t size);

    int64_t streamPosition = 0;
    int64_t dataSize = 0;
    int64_t dataOffset = 0;
    OggVorbis_File* decoder = nullptr;  // open while decoderOpen
    bool decoderOpen = false;
    uint8_t* imageBegin = nullptr;
    uint8_t* imageEnd = nullptr;
    uint8_t* imageCursor = nullptr;

private:
    void ReleaseStream();
};

void QoSoundFileResetForTests();
