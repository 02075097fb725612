/*
 * Serves a length-prefixed run of file data as a forward-only stream of bytes and big-endian
 * values. Initialisation takes the four-byte length from the file, and the typed readers all end
 * in one copy loop that refills the buffer from the handle when it runs short. Position is shared
 * state: the cursor, reached through a pointer, the unread bytes behind it and the data still in
 * the file. Reading past the end gives zeros rather than an error, so callers that care must check
 * the available count first.
 */
#include "davade/qofile/qobufreader.h"

#include "davade/qofile/qofile.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t bufReaderLoadBE32(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

// Reads the next piece of the data into the buffer. A file shorter than its
// recorded length ends the data there.
void bufReaderRefill(QoBufReader* reader) {
    const uint32_t want = std::min<uint32_t>(reader->dataLeft, kQoBufReaderBufferSize);
    // A negative result counts as zero bytes, so an error ends the data just as a short read does.
    const int32_t got = std::max(QoFileRead(reader->handle, reader->buffer, int32_t(want)), 0);
    reader->dataLeft = uint32_t(got) < want ? 0 : reader->dataLeft - want;
    reader->unread = uint32_t(got);
    *reader->cursorPointer = reader->buffer;
}

}  // namespace

QoBufReader* QoBufReaderInit(QoBufReader* reader, int32_t handle, void* context) {
    reader->context = context;
    reader->handle = handle;
    reader->unread = 0;
    reader->dataLeft = 0;
    reader->cursorPointer = &reader->cursor;
    reader->cursor = reader->buffer;
    reader->savedCursor = nullptr;
    uint8_t length[4] = {};
    // An unusable handle or a partial length leaves zero, so the reader starts out empty.
    if (handle > 0 && handle <= kQoFileLastHandle && QoFileRead(handle, length, 4) != 4)
        std::memset(length, 0, sizeof length);
    reader->dataLeft = bufReaderLoadBE32(length);
    std::memset(reader->objectPages, 0, sizeof reader->objectPages);
    reader->callerWords[0] = reader->callerWords[1] = 0;
    return reader;
}

uint8_t** QoFileBufRead(QoBufReader* reader, void* destination, uint32_t count) {
    auto* out = static_cast<uint8_t*>(destination);
    if (!reader->cursorPointer)
        reader->cursorPointer = &reader->cursor;
    while (count > 0) {
        // Drains the buffer before refilling, since the refill overwrites it. With 3 bytes unread
        // and 8 asked, 3 are copied, count drops to 5 and the loop goes on from the new data.
        if (reader->handle > 0 && reader->unread < count && reader->dataLeft > 0) {
            if (out && reader->unread) {
                std::memcpy(out, *reader->cursorPointer, reader->unread);
                out += reader->unread;
            }
            count -= reader->unread;
            reader->unread = 0;
            bufReaderRefill(reader);
        }
        const uint32_t n = std::min({count, reader->unread, uint32_t(kQoBufReaderBufferSize)});
        // A value cut off by the end keeps its leading bytes: a 16-bit read with only 0x12 left
        // gives 0x1200.
        if (n == 0) {
            // Beyond the data: zeros, and nothing moves.
            if (out)
                std::memset(out, 0, count);
            break;
        }
        if (out) {
            std::memcpy(out, *reader->cursorPointer, n);
            out += n;
        }
        *reader->cursorPointer += n;
        reader->unread -= n;
        count -= n;
    }
    return reader->cursorPointer;
}

uint64_t QoBufReaderAvailable(const QoBufReader* reader) {
    // Without a file handle nothing can be refilled, so only the buffered bytes count.
    return uint64_t(reader->unread) + (reader->handle > 0 ? reader->dataLeft : 0);
}

void QoBufReadBool(QoBufReader* reader, uint8_t* destination) {
    // The byte is tested as signed: 1 to 127 give 1, while 0 and 0x80 to 0xFF give 0.
    uint8_t b = 0;
    QoFileBufRead(reader, &b, 1);
    *destination = int8_t(b) >= 1 ? 1 : 0;
}

void QoBufReadByte(QoBufReader* reader, uint8_t* destination) {
    QoFileBufRead(reader, destination, 1);
}

void QoBufReadShortBE(QoBufReader* reader, uint16_t* destination) {
    uint8_t b[2] = {};
    QoFileBufRead(reader, b, 2);
    *destination = uint16_t(b[0] << 8 | b[1]);
}

void QoBufReadShortBE(QoBufReader* reader, int16_t* destination) {
    uint16_t v;
    QoBufReadShortBE(reader, &v);
    *destination = int16_t(v);
}

void QoBufReadIntBE(QoBufReader* reader, uint32_t* destination) {
    uint8_t b[4] = {};
    QoFileBufRead(reader, b, 4);
    *destination = bufReaderLoadBE32(b);
}

void QoBufReadIntBE(QoBufReader* reader, int32_t* destination) {
    uint32_t v;
    QoBufReadIntBE(reader, &v);
    *destination = int32_t(v);
}

void QoBufReadIntBE(QoBufReader* reader, float* destination) {
    uint32_t v;
    QoBufReadIntBE(reader, &v);
    std::memcpy(destination, &v, 4);
}

// A null destination moves the cursor without copying.
void QoBufSkipInt(QoBufReader* reader) { QoFileBufRead(reader, nullptr, 4); }

void QoBufReadBytes(QoBufReader* reader, void* destination, uint32_t count) {
    QoFileBufRead(reader, destination, count);
}

void QoBufReadPair(QoBufReader* reader, QoBufPair* record) {
    QoBufReadByte(reader, &record->first);
    QoBufReadByte(reader, &record->second);
    QoBufReadIntBE(reader, &record->value);
}

void QoBufReadShortsByte(QoBufReader* reader, QoBufShortsByte* record) {
    QoBufReadShortBE(reader, &record->first);
    QoBufReadShortBE(reader, &record->second);
    QoBufReadByte(reader, &record->third);
}

void QoBufReadIntRecord(QoBufReader* reader, int32_t* record) { QoBufReadIntBE(reader, record); }

void QoBufReadVertexFormat(QoBufReader* reader, QoVtxDecl* layout) {
    bool placed = false;
    for (QoVtxElement& e : layout->elements) {
        uint16_t word;
        QoBufReadShortBE(reader, &word);
        e.offset = uint8_t(word & 0xFF);
        e.type = uint8_t(word >> 8);
        // The word 0x0310 gives type 3 at offset 16. One used element with a nonzero offset shows
        // that the data carries its own offsets; otherwise they are worked out after the loop.
        placed = placed || (e.type != 0 && e.offset != 0);
    }
    if (!placed)
        QoVtxLayoutOffsets(layout);
}
