/*
 * Keeps one stream state, binFileStream, between the public calls and g_binFileSource. Reads go
 * through binFileTake, which copies out of the buffer and calls binFileFill as soon as it is used
 * up; writes go through binFilePut, which calls binFileFlushBuffer as soon as it is full. The
 * position therefore stays below the buffer size between calls, and base plus position is the
 * place in the stream. An open must come first, and the close stores the last partly filled buffer
 * of a writing stream.
 */
#include "davade/qofile/qobinfile.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qopakdir.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

constinit int32_t g_binFileSwap = 0;
constinit BinFileSource g_binFileSource = {kBinFileSourceNone, nullptr, 0, nullptr};

namespace {

// Differs from 0 because a memory stream is open with handle 0.
constexpr int32_t kBinFileClosed = -1;

// The handle alone decides whether the stream is open. A close leaves pastEnd as it was, so
// BinFileBytesPastEnd can still be asked afterwards; the next open clears it.
struct BinFileStream {
    int32_t handle;    // engine file handle, 0 for a memory stream, -1 when closed
    int32_t kind;      // the kind of source the stream was opened with
    int32_t writing;   // opened for writing
    int32_t position;  // next byte of the buffer
    int32_t lost;      // a flush could not store every byte
    int32_t filled;    // bytes of the buffer the source supplied (reading)
    int64_t pastEnd;   // bytes read past the source's end since the open
    int64_t base;      // stream position of the buffer's first byte
    int64_t size;      // bytes the source held at the open (reading); -1 unknown
    uint8_t buffer[kBinFileBufferSize];
};

constinit BinFileStream binFileStream = {kBinFileClosed, 0, 0, 0, 0, 0, 0, 0, -1, {}};

bool binFileIsOpen() { return binFileStream.handle != kBinFileClosed; }

// Refills the buffer of a reading stream; what the source no longer has
// stays zero.
void binFileFill() {
    BinFileStream& s = binFileStream;
    std::memset(s.buffer, 0, sizeof s.buffer);
    s.position = 0;
    if (s.kind == kBinFileSourceMemory) {
        // The source's own pointer moves by the whole amount loaded, ahead of what callers have
        // read: with 5000 bytes of memory the first fill leaves memoryLeft at 904 although nothing
        // has been taken yet.
        BinFileSource& m = g_binFileSource;
        const int64_t n = std::min<int64_t>(kBinFileBufferSize, m.memoryLeft);
        s.filled = 0;
        if (n > 0 && m.memory) {
            std::memcpy(s.buffer, m.memory, size_t(n));
            m.memory += n;
            m.memoryLeft -= n;
            s.filled = int32_t(n);
        }
        return;
    }
    // A damaged archive member (-1) reads as its end.
    s.filled = std::max(QoFileRead(s.handle, s.buffer, kBinFileBufferSize), 0);
}

// Hands the buffer on; the bytes stored.
int32_t binFileFlushBuffer() {
    BinFileStream& s = binFileStream;
    if (s.position <= 0)
        return 0;
    int32_t stored = 0;
    if (s.kind == kBinFileSourceMemory) {
        BinFileSource& m = g_binFileSource;
        // Only what still fits is copied: with 100 bytes buffered and 60 left, 60 are stored, 40
        // are reported and lost is set.
        stored = int32_t(std::min<int64_t>(s.position, m.memoryLeft));
        if (stored > 0 && m.memory) {
            std::memcpy(m.memory, s.buffer, size_t(stored));
            m.memory += stored;
            m.memoryLeft -= stored;
        } else {
            stored = 0;
        }
    } else {
        stored = std::max(QoFileWrite(s.handle, s.buffer, s.position), 0);
    }
    if (stored < s.position) {
        QO_WARNING("binary stream: %d of %d bytes could not be stored", s.position - stored,
                   s.position);
        s.lost = 1;
    }
    // The buffer is emptied even after a failed store, so the bytes that did not fit are dropped
    // and not tried again.
    std::memset(s.buffer, 0, sizeof s.buffer);
    s.position = 0;
    return stored;
}

bool binFileCanRead() { return binFileIsOpen() && !binFileStream.writing; }
bool binFileCanWrite() { return binFileIsOpen() && binFileStream.writing; }

// Copies n bytes out of the stream (or skips them when destination is null).
void binFileTake(uint8_t* destination, int32_t n) {
    BinFileStream& s = binFileStream;
    while (n > 0) {
        const int32_t k = std::min(n, kBinFileBufferSize - s.position);
        if (destination) {
            std::memcpy(destination, s.buffer + s.position, size_t(k));
            destination += k;
        }
        // Counts the part of this piece that lies beyond the supplied bytes. With filled 10, a
        // read of 4 from position 8 adds 12 - 10 = 2; the next 4 from position 12 add 16 - 12 = 4.
        s.pastEnd += std::max(0, s.position + k - std::max(s.position, s.filled));
        s.position += k;
        n -= k;
        if (s.position >= kBinFileBufferSize) {
            // The base moves before the fill, which sets the position back to 0; together they
            // keep BinFileTell right.
            s.base += kBinFileBufferSize;
            binFileFill();
        }
    }
}

// Takes all n bytes and returns n even when a flush on the way could not store them; the loss
// shows in lost, and so in the result of the close.
int32_t binFilePut(const uint8_t* source, int32_t n) {
    BinFileStream& s = binFileStream;
    const int32_t total = n;
    while (n > 0) {
        const int32_t k = std::min(n, kBinFileBufferSize - s.position);
        std::memcpy(s.buffer + s.position, source, size_t(k));
        source += k;
        s.position += k;
        n -= k;
        if (s.position >= kBinFileBufferSize) {
            s.base += kBinFileBufferSize;
            binFileFlushBuffer();
        }
    }
    return total;
}

// A value of 2 or 4 bytes: read into a scratch and reversed per the switch.
template <class T>
T binFileReadValue() {
    uint8_t bytes[sizeof(T)] = {};
    if (binFileCanRead())
        binFileTake(bytes, int32_t(sizeof(T)));
    // With the switch set the bytes 12 34 56 78 become 78 56 34 12 before the copy into the value;
    // a single byte has nothing to reverse.
    if (g_binFileSwap && sizeof(T) > 1)
        std::reverse(bytes, bytes + sizeof(T));
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

template <class T>
int32_t binFileWriteValue(T value) {
    if (!binFileCanWrite())
        return 0;
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if (g_binFileSwap && sizeof(T) > 1)
        std::reverse(bytes, bytes + sizeof(T));
    return binFilePut(bytes, int32_t(sizeof(T)));
}

// A file stream opened for reading: the member of the pak directory when it
// holds the name and a memory file opens over it, else the file layer.
int32_t binFileOpenForReading(const char* name) {
    if (const void* dir = g_binFileSource.pakDir) {
        // An entry of 0 means the directory does not hold the name; then, and when the member has
        // no data or no memory file opens, the file layer gets the name.
        if (const int32_t entry = QoPakDirFind(dir, name)) {
            int32_t size = 0;
            const uint8_t* data = QoPakDirGetMember(dir, entry, &size);
            if (data) {
                // Only read through: the memory file never writes to it.
                if (const int32_t handle = QoMemFileOpen(const_cast<uint8_t*>(data), size, 0))
                    return handle;
            }
        }
    }
    return QoFileOpen(name, kQoFileModeRead);
}

}  // namespace

int32_t BinFileOpen(const char* name, int32_t mode) {
    BinFileStream& s = binFileStream;
    if (binFileIsOpen())
        return 0;
    std::memset(s.buffer, 0, sizeof s.buffer);
    s.position = 0;
    s.lost = 0;
    s.writing = 0;
    s.filled = 0;
    s.pastEnd = 0;
    s.base = 0;
    s.size = -1;
    if (mode != kBinFileRead && mode != kBinFileWrite)
        return 0;
    const int32_t kind = g_binFileSource.kind;
    int32_t handle = 0;
    if (kind == kBinFileSourceFile) {
        if (!name)
            return 0;
        handle =
            mode == kBinFileRead ? binFileOpenForReading(name) : QoFileOpen(name, kQoFileModeWrite);
        // 0 is refused too, since it is the handle of a memory stream.
        if (handle <= 0)
            return 0;
    } else if (kind == kBinFileSourceMemory) {
        if (!g_binFileSource.memory)
            return 0;
    } else {
        return 0;
    }
    // The kind is kept in the stream, so a later change of g_binFileSource.kind does not redirect
    // an open stream; the memory pointer and memoryLeft are still shared with the caller.
    s.handle = handle;
    s.kind = kind;
    s.writing = mode == kBinFileWrite;
    // The size is taken before the first fill, because the fill lowers memoryLeft.
    if (!s.writing) {
        s.size = kind == kBinFileSourceMemory ? std::max<int64_t>(g_binFileSource.memoryLeft, 0)
                                              : QoFileGetLength(handle);
        binFileFill();
    }
    return 1;
}

int32_t BinFileClose() {
    BinFileStream& s = binFileStream;
    if (!binFileIsOpen())
        return 0;
    // Must come before the handle is closed and before lost is looked at, as this last flush can
    // set it.
    if (s.writing)
        binFileFlushBuffer();
    // A memory stream leaves the kind and the advanced pointer in place, so another open starts
    // from there; after reading, that is the end of the last buffer loaded, not the last byte
    // read.
    if (s.kind == kBinFileSourceFile) {
        QoFileClose(s.handle);
        g_binFileSource.kind = kBinFileSourceNone;
    }
    const bool lost = s.lost != 0;
    s.handle = kBinFileClosed;
    s.writing = 0;
    s.lost = 0;
    g_binFileSource.pakDir = nullptr;
    return lost ? 0 : 1;
}

int64_t BinFileBytesPastEnd() { return binFileStream.pastEnd; }

int64_t BinFileTell() { return binFileIsOpen() ? binFileStream.base + binFileStream.position : 0; }

int64_t BinFileSize() { return binFileCanRead() ? binFileStream.size : -1; }

int64_t BinFileBytesLeft() {
    const int64_t left = BinFileSize() - BinFileTell();
    return left > 0 ? left : 0;
}

int32_t BinFileFlush() {
    if (!binFileCanWrite())
        return 0;
    // Done before the flush, which clears the position, so BinFileTell stays the same across a
    // flush.
    binFileStream.base += binFileStream.position;
    return binFileFlushBuffer();
}

void BinFileReset() {
    std::memset(binFileStream.buffer, 0, sizeof binFileStream.buffer);
    binFileStream.base += binFileStream.position;
    binFileStream.position = 0;
    binFileStream.filled = 0;
}

int32_t BinFileRead(void* destination, int32_t n) {
    if (n <= 0)
        return 0;
    // The destination is cleared even without a stream, so the caller never sees stale bytes; the
    // 0 returned tells this from a read of zeros past the end, which returns n.
    if (!binFileCanRead()) {
        if (destination)
            std::memset(destination, 0, size_t(n));
        return 0;
    }
    binFileTake(static_cast<uint8_t*>(destination), n);
    return n;
}

int32_t BinFileSkip(int32_t n) {
    if (n <= 0 || !binFileCanRead())
        return 0;
    binFileTake(nullptr, n);
    return n;
}

int32_t BinFileReadInt() { return binFileReadValue<int32_t>(); }
uint32_t BinFileReadUInt() { return binFileReadValue<uint32_t>(); }
float BinFileReadFloat() { return binFileReadValue<float>(); }
int16_t BinFileReadShort() { return binFileReadValue<int16_t>(); }
uint16_t BinFileReadUShort() { return binFileReadValue<uint16_t>(); }
uint8_t BinFileReadByte() { return binFileReadValue<uint8_t>(); }
int8_t BinFileReadChar() { return binFileReadValue<int8_t>(); }

void BinFileReadVec(QoVec* destination) {
    destination->x = BinFileReadFloat();
    destination->y = BinFileReadFloat();
    destination->z = BinFileReadFloat();
}

void BinFileReadMatrix(QoMtx* destination) {
    for (auto& row : destination->m)
        for (float& v : row)
            v = BinFileReadFloat();
}

int32_t BinFileWrite(const void* source, int32_t n) {
    if (n <= 0 || !source || !binFileCanWrite())
        return 0;
    return binFilePut(static_cast<const uint8_t*>(source), n);
}

int32_t BinFileWriteInt(int32_t value) { return binFileWriteValue(value); }
int32_t BinFileWriteUInt(uint32_t value) { return binFileWriteValue(value); }
int32_t BinFileWriteFloat(float value) { return binFileWriteValue(value); }
int32_t BinFileWriteShort(int16_t value) { return binFileWriteValue(value); }
int32_t BinFileWriteByte(uint8_t value) { return binFileWriteValue(value); }
int32_t BinFileWriteChar(int8_t value) { return binFileWriteValue(value); }

int32_t BinFileWriteVec(const QoVec* source) {
    return BinFileWriteFloat(source->x) + BinFileWriteFloat(source->y) +
           BinFileWriteFloat(source->z);
}

int32_t BinFileWriteMatrix(const QoMtx* source) {
    int32_t n = 0;
    for (const auto& row : source->m)
        for (float v : row)
            n += BinFileWriteFloat(v);
    return n;
}

int32_t BinFileWriteString(const char* text) {
    if (!text)
        return 0;
    const size_t length = std::strlen(text);
    // The length is cut to what the int32_t count can hold before the conversion, so it cannot
    // turn negative.
    return BinFileWrite(text, int32_t(std::min<size_t>(length, INT32_MAX)));
}

int32_t BinFileWritePrintf(const char* format, ...) {
    char text[kBinFilePrintfMax];
    va_list args;
    va_start(args, format);
    const int length = QoVSNPrintf(text, sizeof text, format, args);
    va_end(args);
    return BinFileWrite(text, length);
}

int32_t BinFileCopyFile(const char* source, const char* destination) {
    const int64_t size = QoFileSize(source);
    // A size of 0 or less ends the copy before the destination is opened, so an existing file
    // there stays.
    if (size <= 0 || !destination)
        return 0;
    const int32_t out = QoFileOpen(destination, kQoFileModeWrite);
    const int32_t in = QoFileOpen(source, kQoFileModeRead);
    int32_t copied = 0;
    if (out > 0 && in > 0) {
        uint8_t piece[kBinFileBufferSize];
        int64_t left = size;
        while (left > 0) {
            const int32_t n = int32_t(std::min<int64_t>(left, kBinFileBufferSize));
            // A file that ends early or a write that fails stops the copy.
            if (QoFileRead(in, piece, n) != n || QoFileWrite(out, piece, n) != n)
                break;
            left -= n;
        }
        copied = left == 0 ? 1 : 0;
    }
    if (out > 0)
        QoFileClose(out);
    if (in > 0)
        QoFileClose(in);
    return copied;
}

void BinFileResetForTests() {
    // A handle above 0 belongs to the file layer and is given back; bytes still in the buffer are
    // dropped, not flushed.
    if (binFileStream.handle > 0)
        QoFileClose(binFileStream.handle);
    binFileStream = {kBinFileClosed, 0, 0, 0, 0, 0, 0, 0, -1, {}};
    g_binFileSwap = 0;
    g_binFileSource = {kBinFileSourceNone, nullptr, 0, nullptr};
}
