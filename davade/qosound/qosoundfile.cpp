/*
 * Reads sound files into samples, either whole through Load or piece by piece through Open and
 * Fill. XMALoader walks the chunks of RIFF files and picks a FormatData type from the form type,
 * while OGGLoader keeps the compressed file in memory and decodes it with vorbisfile. Each loader
 * has one current sample and one open file at a time, and Open raises the sample's use count until
 * Close. Both Close methods go through BeginClose and then SoundFileReleaseSample, which keeps the
 * sample if anyone else still holds it. Sample data, packet tables and Ogg images come from one
 * replaceable allocator pair, so blocks must be freed before that pair is changed.
 */
#include "davade/qosound/qosoundfile.h"

#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qosound/qosound.h"

#include <vorbis/vorbisfile.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// aligned_alloc wants a size that is a multiple of the alignment, so 5000 bytes at 2048 become
// 6144. A request for 0 bytes gets one alignment unit, which keeps a null result meaning failure.
void* SoundFileHeapAlloc(uint32_t size, uint32_t alignment) {
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    const size_t rounded = (size_t(size) + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded ? rounded : alignment);
}

// The size is of no use to the C heap, but a replacement function receives it too, so callers must
// pass the size they allocated.
void SoundFileHeapFree(void* block, uint32_t) { std::free(block); }

constinit QoSoundAllocFn g_soundFileAlloc = SoundFileHeapAlloc;
constinit QoSoundFreeFn g_soundFileFree = SoundFileHeapFree;

// Packs four characters with the first in the lowest byte, the order SoundFileLe32 reads, so
// "RIFF" becomes 0x46464952. The array length of 5 counts the terminating zero.
constexpr uint32_t SoundFileId(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

constexpr uint32_t kSoundFileRiff = SoundFileId("RIFF");
constexpr uint32_t kSoundFileData = SoundFileId("data");
constexpr uint32_t kSoundFileFmt = SoundFileId("fmt ");
constexpr uint32_t kSoundFileDpds = SoundFileId("dpds");
// Other spellings of the format chunk's id, which FindChunk accepts when asked for "fmt ".
constexpr uint32_t kSoundFileFmtAlternates[] = {SoundFileId("FMT "), SoundFileId(" tmf"),
                                                SoundFileId(" TMF")};
constexpr uint32_t kSoundFileWave = SoundFileId("WAVE");
constexpr uint32_t kSoundFileXwma = SoundFileId("XWMA");
constexpr uint32_t kSoundFileXma2 = SoundFileId("XMA2");

// Reads exactly `count` bytes; false on a short read.
bool SoundFileReadExact(int32_t file, void* buffer, uint32_t count) {
    if (file <= 0 || file > kQoFileLastHandle)
        return false;
    return QoFileRead(file, buffer, int32_t(count)) == int32_t(count);
}

// Assembled byte by byte, so neither the alignment of the pointer nor the host's byte order
// matters.
uint32_t SoundFileLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// What a voice takes of a wave format: PCM of 8 or 16 bits or 32-bit float,
// 1 or 2 channels at 1,000 to 200,000 frames a second, whole frames.
bool SoundFilePcmUsable(const plat::audio::WaveFormat& f) {
    using namespace plat::audio;
    if (f.channels < 1 || f.channels > kMaxSourceChannels)
        return false;
    if (f.samplesPerSec < kMinSourceRate || f.samplesPerSec > kMaxSourceRate)
        return false;
    const bool pcm = f.formatTag == kFormatPcm && (f.bitsPerSample == 8 || f.bitsPerSample == 16);
    const bool flt = f.formatTag == kFormatFloat && f.bitsPerSample == 32;
    // A frame must be exactly its samples: two channels of 16 bits need a blockAlign of 4.
    return (pcm || flt) && f.blockAlign == f.channels * f.bitsPerSample / 8;
}

// The compressed formats: their tag, 1 or 2 channels, a sane rate.
bool SoundFileCompressedUsable(const plat::audio::WaveFormat& f, uint16_t tag0, uint16_t tag1) {
    using namespace plat::audio;
    return (f.formatTag == tag0 || f.formatTag == tag1) && f.channels >= 1 &&
           f.channels <= kMaxSourceChannels && f.samplesPerSec >= kMinSourceRate &&
           f.samplesPerSec <= kMaxSourceRate;
}

}  // namespace

void QoSoundLoaderSetAllocator(QoSoundAllocFn allocate, QoSoundFreeFn free) {
    // The two functions are replaced together or not at all, as a block from one allocator must
    // not reach the other's free function. If either is null, both go back to the C heap.
    if (allocate && free) {
        g_soundFileAlloc = allocate;
        g_soundFileFree = free;
    } else {
        g_soundFileAlloc = SoundFileHeapAlloc;
        g_soundFileFree = SoundFileHeapFree;
    }
}

void QoSoundLoaderGetAllocator(QoSoundAllocFn* allocate, QoSoundFreeFn* free) {
    *allocate = g_soundFileAlloc;
    *free = g_soundFileFree;
}

void* QoSoundLoaderAlloc(uint32_t size, uint32_t alignment) { return g_soundFileAlloc(size, alignment); }

void QoSoundLoaderFree(void* block, uint32_t size) {
    // A replacement free function never sees a null block through this call.
    if (block)
        g_soundFileFree(block, size);
}

void QoSoundFileResetForTests() { QoSoundLoaderSetAllocator(nullptr, nullptr); }

// ---------------------------------------------------------------------------
// Formats

const QoWmaBuffer* FormatData::GetWMABuffer(int32_t) const { return nullptr; }
// Formats without a packet table accept a "dpds" chunk and ignore it, so its presence does not
// fail the load.
bool FormatData::ReadPacketTable(uint32_t, int32_t) { return true; }
uint32_t FormatData::GetLoopBegin() const { return 0; }
uint32_t FormatData::GetLoopLength() const { return 0; }

bool WAVFormatData::ReadFormat(int32_t file, uint32_t chunkSize) {
    // A plain PCM record of 16 bytes has no extra-size word.
    if (chunkSize < 16)
        return false;
    // Clearing first leaves the extra-size word 0 when a chunk of 16 or 17 bytes supplies just 16.
    // Bytes beyond 18 are left unread, which does no harm because FindChunk seeks to absolute
    // positions.
    format = {};
    if (!SoundFileReadExact(file, &format, chunkSize < 18 ? 16 : 18))
        return false;
    return SoundFilePcmUsable(format);
}

XWMAFormatData::~XWMAFormatData() {
    QoSoundLoaderFree(const_cast<uint32_t*>(wmaBuffer.packets), packetBytes);
}

bool XWMAFormatData::ReadFormat(int32_t file, uint32_t chunkSize) {
    if (chunkSize < sizeof(format) || !SoundFileReadExact(file, &format, sizeof(format)))
        return false;
    return SoundFileCompressedUsable(format.wave, plat::audio::kFormatWma, plat::audio::kFormatWmaPro);
}

const QoWmaBuffer* XWMAFormatData::GetWMABuffer(int32_t) const { return &wmaBuffer; }

bool XWMAFormatData::ReadPacketTable(uint32_t size, int32_t file) {
    // The table is made of 32-bit entries, so 40 bytes give 10 of them and 42 are refused.
    if (size % 4 != 0)
        return false;
    // A table from an earlier read is freed and the fields cleared before anything can fail, so
    // the destructor cannot free it a second time.
    QoSoundLoaderFree(const_cast<uint32_t*>(wmaBuffer.packets), packetBytes);
    wmaBuffer = {};
    packetBytes = 0;
    if (size == 0)
        return true;
    auto* table = static_cast<uint32_t*>(QoSoundLoaderAlloc(size, 4));
    if (!table)
        return false;
    if (!SoundFileReadExact(file, table, size)) {
        QoSoundLoaderFree(table, size);
        return false;
    }
    // Published after the read has succeeded. packetBytes keeps the byte size that the free
    // function needs later.
    wmaBuffer = {table, size / 4};
    packetBytes = size;
    return true;
}

bool XMA2FormatData::ReadFormat(int32_t file, uint32_t chunkSize) {
    if (chunkSize < sizeof(format) || !SoundFileReadExact(file, &format, sizeof(format)))
        return false;
    return SoundFileCompressedUsable(format.wave, plat::audio::kFormatXma2, plat::audio::kFormatXma2);
}

// Ogg files have no format chunk; OGGLoader::ParseHeader fills the format from the decoder's
// information instead.
bool OGGFormatData::ReadFormat(int32_t, uint32_t) {
    QoSoundTrace("Function shouldn't be called");
    return false;
}

// ---------------------------------------------------------------------------
// The base loader

int32_t QoSoundFileLoader::Open(QoSoundSample*, int32_t) { return 0; }
int32_t QoSoundFileLoader::Fill(void*, int32_t, bool) { return 0; }
int32_t QoSoundFileLoader::Load(QoSoundSample*, const void*, int32_t) { return 0; }
bool QoSoundFileLoader::Close(QoSoundSample*) { return true; }

// Puts the default allocator back for the whole program, not just for this loader. Blocks from a
// replacement allocator must be freed earlier; the derived destructor runs before this one, so
// OGGLoader's image is gone in time.
QoSoundFileLoader::~QoSoundFileLoader() { QoSoundLoaderSetAllocator(nullptr, nullptr); }

// First half of every Close: null stands for the current sample, and null comes back if there is
// none. When the sample is current, the loader forgets it and drops its hold, and the caller must
// then close the file, which wasCurrent tells it.
QoSoundSample* QoSoundFileLoader::BeginClose(QoSoundSample* sample, bool* wasCurrent) {
    if (!sample)
        sample = current;
    *wasCurrent = sample && sample == current;
    if (*wasCurrent) {
        // holding_ is set by Open alone. A sample made current by a direct OpenImage call has no
        // hold from the loader, so its count must stay as it is.
        if (holding_ && sample->useCount > 0)
            --sample->useCount;
        holding_ = false;
        current = nullptr;
    }
    return sample;
}

namespace {

// Frees what a loaded or opened sample holds, unless someone still holds it.
bool SoundFileReleaseSample(QoSoundSample* sample) {
    // A voice or stream still uses the sample, so nothing is freed, and false tells the caller to
    // try again later.
    if (sample->useCount > 0)
        return false;
    // The byte size lives in the format, so the data must be freed before the format is deleted.
    QoSoundLoaderFree(sample->data, sample->format ? uint32_t(sample->format->dataSize) : 0);
    sample->data = nullptr;
    sample->flags &= uint8_t(~kQoSampleLoaded);
    sample->rate = 0;
    delete sample->format;
    sample->format = nullptr;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// XMALoader

XMALoader::~XMALoader() {
    if (file)
        QoFileClose(file);
}

// Searches from the first chunk on each call, so the order of chunks in the file does not matter.
// On success the file stands at the chunk's first data byte, which ReadFormat, ReadPacketTable and
// the QoFileTell in ParseHeader depend on.
bool XMALoader::FindChunk(uint32_t id, uint32_t* size) {
    const int64_t length = QoFileGetLength(file);
    // The first chunk follows the 12 bytes of RIFF id, length and form type.
    int64_t at = 12;
    while (at + 8 <= length) {
        uint8_t header[8];
        if (QoFileSeek(file, at, 0) != at || !SoundFileReadExact(file, header, 8))
            return false;
        const uint32_t got = SoundFileLe32(header);
        const uint32_t bytes = SoundFileLe32(header + 4);
        at += 8;
        if (int64_t(bytes) > length - at)
            return false;  // a chunk that runs past the file ends the search
        bool match = got == id;
        if (id == kSoundFileFmt)
            for (uint32_t alt : kSoundFileFmtAlternates)
                match = match || got == alt;
        if (match) {
            *size = bytes;
            return true;
        }
        // Chunks are padded to an even length. A chunk at 12 with 5 data bytes has its data at 20,
        // and the next header is at 26, not 25.
        at += int64_t(bytes) + (bytes & 1);
    }
    return false;
}

int32_t XMALoader::ParseHeader(QoSoundSample* sample) {
    if (!file)
        return kQoSoundFileNoFile;
    uint8_t header[12];
    if (QoFileSeek(file, 0, 0) != 0 || !SoundFileReadExact(file, header, 12) ||
        SoundFileLe32(header) != kSoundFileRiff) {
        QoSoundTrace("Trying to load non RIFF based Sound effect");
        return kQoSoundFileUnusable;
    }
    lastFormType = SoundFileLe32(header + 8);
    // The sample may still have a format from an earlier load or open, which would otherwise leak.
    delete sample->format;
    sample->format = nullptr;
    if (lastFormType == kSoundFileWave)
        sample->format = new (std::nothrow) WAVFormatData;
    else if (lastFormType == kSoundFileXwma)
        sample->format = new (std::nothrow) XWMAFormatData;
    else if (lastFormType == kSoundFileXma2)
        sample->format = new (std::nothrow) XMA2FormatData;
    if (!sample->format) {
        QoSoundTrace("Couldn't create fileformat format, possibly Memory?...");
        return kQoSoundFileNoMemory;
    }
    FormatData* format = sample->format;
    uint32_t size = 0;
    // The format chunk is read before the data chunk because the frame check below needs its
    // blockAlign.
    if (!FindChunk(kSoundFileFmt, &size)) {
        QoSoundTrace("Please Reconvert following file... Couldn't find fmt chunk, the file is "
                     "currupted or in an old format");
        QoSoundTrace("%s", sample->name);
        sample->flags |= kQoSampleMissing;
        return kQoSoundFileUnusable;
    }
    if (!format->ReadFormat(file, size))
        return kQoSoundFileUnusable;
    sample->rate = int32_t(format->GetSampleRate());
    // A missing data chunk is not an error at this point; Load refuses a dataSize of 0 later.
    if (FindChunk(kSoundFileData, &size)) {
        format->dataOffset = QoFileTell(file);
        format->dataSize = size;
        // Whole frames only, so that no voice reads past the data.
        const uint16_t align = format->GetFormat()->blockAlign;
        // With a blockAlign of 4, 10 data bytes are refused. The compressed formats are exempt
        // from this check.
        if (format->kind == kQoFormatWave && align && size % align != 0)
            return kQoSoundFileUnusable;
    }
    if (FindChunk(kSoundFileDpds, &size) && !format->ReadPacketTable(size, file))
        return kQoSoundFileUnusable;
    return kQoSoundFileOk;
}

int32_t XMALoader::Open(QoSoundSample* sample, int32_t) {
    if (!sample)
        return 0;
    // The loader has a single file handle, so another sample's stream must end first. Opening the
    // current sample again keeps the file and simply rewinds to the start of the audio.
    if (current && current != sample)
        Close(current);
    if (!current) {
        // The hold and the current pointer are set before the file is opened, so that Close can
        // undo everything on either kind of failure.
        ++sample->useCount;
        holding_ = true;
        current = sample;
        file = QoFileOpenEx(sample->name, kQoFileModeRead, nullptr);
        if (!file || ParseHeader(sample) != kQoSoundFileOk) {
            Close(sample);
            return 0;
        }
    }
    FormatData* format = sample->format;
    if (!format)
        return 0;
    streamPosition = 0;
    dataSize = format->dataSize;
    dataOffset = format->dataOffset;
    if (dataOffset + dataSize > QoFileGetLength(file))
        QoSoundTrace("Start offset larger than the file....");
    QoFileSeek(file, dataOffset, 0);
    return file;
}

int32_t XMALoader::Fill(void* buffer, int32_t length, bool loop) {
    if (!file) {
        QoSoundTrace("No file open for streaming!");
        return 0;
    }
    if (length < 0)
        return -1;
    // Stream no further than the audio data.
    int64_t want = length;
    // With 10000 data bytes, 8192 already read and 4096 wanted, 1808 are read. This keeps chunks
    // that follow the audio out of the buffer.
    if (dataSize > 0 && want > dataSize - streamPosition)
        want = dataSize - streamPosition > 0 ? dataSize - streamPosition : 0;
    const int32_t got = want ? QoFileRead(file, buffer, int32_t(want)) : 0;
    QoSoundTrace("Filling Buffer: %s\n", current ? current->name : "");
    if (got > 0)
        streamPosition += got;
    // A looping stream is rewound as soon as its data is used up, but this call still returns the
    // short count. The caller gets the beginning with its next call, unlike OGGLoader::Fill, which
    // carries on in the same buffer.
    if (loop && streamPosition >= dataSize) {
        QoFileSeek(file, dataOffset, 0);
        streamPosition = 0;
    }
    return got;
}

int32_t XMALoader::Load(QoSoundSample* sample, const void* image, int32_t size) {
    if (!sample)
        return kQoSoundFileNoSample;
    // Loading whole files and streaming share the file handle, so a running stream is closed
    // first.
    if (current)
        Close(current);
    if (file) {
        QoFileClose(file);
        file = 0;
    }
    if (image)
        file = QoMemFileOpen(const_cast<void*>(image), size, kQoFileModeRead);
    else
        file = QoFileOpenEx(sample->name, kQoFileModeRead, nullptr);
    int32_t result = ParseHeader(sample);
    if (result == kQoSoundFileOk) {
        FormatData* format = sample->format;
        QoSoundTrace("Loading: %s (size:%d)\n", sample->name, int32_t(format->dataSize));
        const uint32_t bytes = uint32_t(format->dataSize);
        // Set in advance to cover an empty data chunk as well as a failed seek or read.
        result = kQoSoundFileShortRead;
        if (bytes > 0) {
            sample->data = QoSoundLoaderAlloc(bytes, 2048);
            if (!sample->data) {
                result = kQoSoundFileNoMemory;
            } else if (QoFileSeek(file, format->dataOffset, 0) == format->dataOffset &&
                       SoundFileReadExact(file, sample->data, bytes)) {
                result = kQoSoundFileOk;
            } else {
                // Just the data is taken back here. The format made by ParseHeader stays with the
                // sample until Close, which is why QoSoundEventManager::Shutdown tests both
                // fields.
                QoSoundLoaderFree(sample->data, bytes);
                sample->data = nullptr;
            }
        }
    }
    // A whole-file load keeps nothing open: the image may go after the call.
    if (file) {
        QoFileClose(file);
        file = 0;
    }
    return result;
}

bool XMALoader::Close(QoSoundSample* sample) {
    bool wasCurrent = false;
    if (!(sample = BeginClose(sample, &wasCurrent)))
        return false;
    // Closing a sample that is not current must leave the running stream's file open.
    if (wasCurrent && file) {
        QoFileClose(file);
        file = 0;
    }
    return SoundFileReleaseSample(sample);
}

// ---------------------------------------------------------------------------
// OGGLoader

namespace {

// Follows fread: the result counts whole items, not bytes. Any failure returns 0, which the
// decoder takes as the end of the data.
size_t SoundFileOggRead(void* ptr, size_t size, size_t count, void* source) {
    auto* loader = static_cast<OGGLoader*>(source);
    if (size == 0 || count == 0 || loader->file <= 0 || loader->file > kQoFileLastHandle)
        return 0;
    const size_t bytes = size * count;
    // The division detects an overflow of the product, and the upper limit is what QoFileRead's
    // 32-bit count can hold.
    if (bytes / size != count || bytes > 0x7FFFFFFF)
        return 0;
    const int32_t got = QoFileRead(loader->file, ptr, int32_t(bytes));
    if (got < 0)
        return 0;
    loader->streamPosition += got;
    return size_t(got) / size;
}

int SoundFileOggSeek(void* source, ogg_int64_t offset, int origin) {
    auto* loader = static_cast<OGGLoader*>(source);
    if (loader->file <= 0 || loader->file > kQoFileLastHandle) {
        loader->streamPosition = 0;
        return -1;
    }
    const int64_t at = QoFileSeek(loader->file, offset, origin);
    if (at < 0)
        return -1;
    // SoundFileOggTell answers from this field instead of asking the file, so reads and seeks both
    // have to keep it current.
    loader->streamPosition = at;
    return 0;
}

// Does not close anything, because the file handle belongs to the loader and ReleaseStream closes
// it after ov_clear.
int SoundFileOggClose(void*) { return 1; }

long SoundFileOggTell(void* source) { return long(static_cast<OGGLoader*>(source)->streamPosition); }

}  // namespace

OGGLoader::OGGLoader() : decoder(new OggVorbis_File{}) {}

OGGLoader::~OGGLoader() {
    ReleaseStream();
    delete decoder;
}

// Takes the layers down from the top: the decoder reads through the file, and the file reads from
// the image, so the image goes last. Every field is cleared on the way, which makes a second call
// harmless.
void OGGLoader::ReleaseStream() {
    if (decoderOpen)
        ov_clear(decoder);
    decoderOpen = false;
    if (file)
        QoFileClose(file);
    file = 0;
    if (imageBegin)
        QoSoundLoaderFree(imageBegin, uint32_t(imageEnd - imageBegin));
    imageBegin = imageEnd = imageCursor = nullptr;
}

int32_t OGGLoader::ParseHeader(QoSoundSample* sample) {
    if (!file)
        return kQoSoundFileNoFile;
    const ov_callbacks callbacks = {SoundFileOggRead, SoundFileOggSeek, SoundFileOggClose,
                                    SoundFileOggTell};
    streamPosition = 0;
    if (ov_open_callbacks(this, decoder, nullptr, 0, callbacks) < 0)
        return kQoSoundFileUnusable;
    // Set before the stream's properties are checked, so that a refused file still has its decoder
    // cleared by ReleaseStream.
    decoderOpen = true;
    const vorbis_info* info = ov_info(decoder, -1);
    if (!info || info->channels < 1 || info->channels > int(plat::audio::kMaxSourceChannels) ||
        info->rate < long(plat::audio::kMinSourceRate) || info->rate > long(plat::audio::kMaxSourceRate))
        return kQoSoundFileUnusable;
    delete sample->format;
    auto* format = new (std::nothrow) OGGFormatData;
    sample->format = format;
    if (!format)
        return kQoSoundFileNoMemory;
    // Describes what Fill delivers, not what the file contains: 16-bit PCM. Stereo at 44100 Hz
    // gives a blockAlign of 4 and 176400 bytes a second.
    format->format.formatTag = plat::audio::kFormatPcm;
    format->format.channels = uint16_t(info->channels);
    format->format.samplesPerSec = uint32_t(info->rate);
    format->format.bitsPerSample = 16;
    format->format.blockAlign = uint16_t(2 * info->channels);
    format->format.avgBytesPerSec = format->format.samplesPerSec * format->format.blockAlign;
    sample->rate = int32_t(info->rate);
    return kQoSoundFileOk;
}

// Takes over the image, which must come from QoSoundLoaderAlloc with exactly `size` bytes. It is
// freed on failure too, since Close finds the sample current and calls ReleaseStream. No use count
// is taken here; Open does that.
int32_t OGGLoader::OpenImage(QoSoundSample* sample, uint8_t* image, int32_t size) {
    ReleaseStream();
    current = sample;
    imageBegin = imageCursor = image;
    imageEnd = image + size;
    file = QoMemFileOpen(image, size, kQoFileModeRead);
    if (!file || ParseHeader(sample) != kQoSoundFileOk) {
        Close(sample);
        return 0;
    }
    sample->format->dataOffset = 0;
    // This is the size of the compressed file, not the length of the decoded audio.
    sample->format->dataSize = size;
    streamPosition = 0;
    dataSize = size;
    dataOffset = 0;
    return file;
}

int32_t OGGLoader::Open(QoSoundSample* sample, int32_t) {
    if (!sample)
        return 0;
    if (current && current != sample)
        Close(current);
    // An open stream is returned as it stands, without the rewind that XMALoader::Open does.
    if (current)
        return file;
    const int64_t size = QoFileSize(sample->name);
    if (size <= 0 || size > 0x7FFFFFFF)
        return 0;
    ++sample->useCount;
    holding_ = true;
    current = sample;
    auto* image = static_cast<uint8_t*>(QoSoundLoaderAlloc(uint32_t(size), 16));
    const int32_t disk = image ? QoFileOpenEx(sample->name, kQoFileModeRead, nullptr) : 0;
    const bool read = disk && QoFileRead(disk, image, int32_t(size)) == int32_t(size);
    if (disk)
        QoFileClose(disk);
    if (!read) {
        // The loader does not know the image until OpenImage stores it, so it must be freed here;
        // Close then drops the hold taken above.
        QoSoundLoaderFree(image, uint32_t(size));
        Close(sample);
        return 0;
    }
    return OpenImage(sample, image, int32_t(size));
}

int32_t OGGLoader::Fill(void* buffer, int32_t length, bool loop) {
    QoSoundTrace("Filling Buffer: %s\n", current ? current->name : "");
    if (length <= 0 || !decoderOpen)
        return 0;
    auto* out = static_cast<char*>(buffer);
    int32_t delivered = 0;
    int32_t sinceTurn = 1;  // the first turn is allowed without a read
    while (delivered < length) {
        int section = 0;
        // The arguments ask for little-endian, 16-bit, signed samples, matching the format set in
        // ParseHeader. ov_read may deliver less than requested, hence the loop.
        const long got = ov_read(decoder, out + delivered, length - delivered, 0, 2, 1, &section);
        // A decoding error ends the fill, and the bytes delivered so far are still returned.
        if (got < 0)
            break;
        if (got == 0) {
            // A looping track goes on from its beginning in the same buffer;
            // one that gave nothing since the last turn ends the fill.
            if (!loop || sinceTurn == 0 || ov_time_seek(decoder, 0.0) != 0)
                break;
            sinceTurn = 0;
            continue;
        }
        // If 4096 bytes are wanted and the track ends after 1000, a looping fill takes the other
        // 3096 from its beginning.
        delivered += int32_t(got);
        sinceTurn += int32_t(got);
    }
    return delivered;
}

bool OGGLoader::Close(QoSoundSample* sample) {
    bool wasCurrent = false;
    if (!(sample = BeginClose(sample, &wasCurrent)))
        return false;
    // The stream is released even if the sample is then kept because someone else holds it, so
    // false does not mean that the stream is still open.
    if (wasCurrent)
        ReleaseStream();
    return SoundFileReleaseSample(sample);
}
