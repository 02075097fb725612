// The buffered big-endian reader: data files that start with the length of
// the data that follows (a big-endian 32-bit word) and hold big-endian
// values, read through an 8192-byte buffer by typed readers that turn each
// value into the machine's order.
//
// The reader serves bytes from its cursor while it has unread bytes, and
// refills its buffer from the file while the recorded data length lasts. A
// reader without a file (handle 0) walks the memory its caller points the
// cursor at, as far as the unread count the caller sets. Anything read
// beyond the data gives zeros: the unread count never goes below zero and the
// cursor never passes the bytes it was given.
#pragma once

#include "davade/qo3d/qovtxdecl.h"

#include <cstdint>

constexpr int32_t kQoBufReaderBufferSize = 8192;
constexpr int32_t kQoBufReaderPageCount = 32;    // pages in the object page table
constexpr int32_t kQoBufReaderPageSlots = 1024;  // object pointers per page

struct QoBufReader {
    void* context;            // the caller's, not used by the reader
    uint8_t* savedCursor;     // a copy of the cursor kept for the caller
    uint8_t** cursorPointer;  // normally &cursor
    uint8_t* cursor;          // the next unread byte
    int32_t handle;           // engine file handle, 0 for a reader of memory
    uint8_t buffer[kQoBufReaderBufferSize];
    uint32_t unread;    // bytes left at the cursor
    uint32_t dataLeft;  // data bytes not yet read from the file
    // The caller's area, cleared by QoBufReaderInit: the page table of the
    // objects already read (QoReadObjectRef) and two words.
    void** objectPages[kQoBufReaderPageCount];
    uint32_t callerWords[2];
};

// Starts a reader over a file handle (0 for none): reads the 4-byte length
// through the handle (nothing for a handle above 4095, giving 0) and keeps it
// as the data left. Returns the reader.
QoBufReader* QoBufReaderInit(QoBufReader* reader, int32_t handle, void* context);

// Delivers count bytes into destination, or skips them when destination is
// null; bytes beyond the data are zeros. Returns the cursor pointer.
uint8_t** QoFileBufRead(QoBufReader* reader, void* destination, uint32_t count);
// Bytes the reader can still deliver: unread plus the data left in the file.
uint64_t QoBufReaderAvailable(const QoBufReader* reader);

// Typed readers: the reader, then where the value goes.
void QoBufReadBool(QoBufReader* reader, uint8_t* destination);  // 1 when the signed byte is >= 1
void QoBufReadByte(QoBufReader* reader, uint8_t* destination);
void QoBufReadShortBE(QoBufReader* reader, int16_t* destination);
void QoBufReadShortBE(QoBufReader* reader, uint16_t* destination);
void QoBufReadIntBE(QoBufReader* reader, int32_t* destination);
void QoBufReadIntBE(QoBufReader* reader, uint32_t* destination);
void QoBufReadIntBE(QoBufReader* reader, float* destination);
void QoBufSkipInt(QoBufReader* reader);
void QoBufReadBytes(QoBufReader* reader, void* destination, uint32_t count);

// Record readers.
struct QoBufPair {
    uint8_t first;
    uint8_t second;
    int32_t value;  // the record's second word
};
struct QoBufShortsByte {
    int16_t first;
    int16_t second;
    uint8_t third;
};
void QoBufReadPair(QoBufReader* reader, QoBufPair* record);
void QoBufReadShortsByte(QoBufReader* reader, QoBufShortsByte* record);
void QoBufReadIntRecord(QoBufReader* reader, int32_t* record);
// 16 big-endian 16-bit elements {type in the high byte, offset in the low
// byte}. When no element has both a type and an offset, the offsets are laid
// out from the types (QoVtxLayoutOffsets).
void QoBufReadVertexFormat(QoBufReader* reader, QoVtxDecl* layout);
