// Big-endian engine data read through the buffered reader (qobufreader.h):
// vectors and records, the object references of serialised object graphs,
// vertex buffers stored with their layout, and whole-file record loads.
#pragma once

#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qofile/qobufreader.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

// Three big-endian floats.
void QoReadBEVec(QoVec* vector, QoBufReader* reader);

// A vector and its group, then a second vector and its group; a group is one
// big-endian word.
struct QoBERecord {
    QoVec first;
    uint32_t firstGroup;
    QoVec second;
    uint32_t secondGroup;
};
void QoReadBERecord(QoBERecord* record, QoBufReader* reader);

// Object reference words: 0 is null; otherwise the top two bits are a tag and
// the low 30 bits an index into the reader's object page table (page = index
// / 1024, slot = index % 1024).
constexpr uint32_t kQoObjectRefIndexMask = 0x3FFFFFFFu;
enum : int32_t {
    kQoObjectRefOk = 0,
    kQoObjectRefBad = 3,  // tag 0 with an index, or an index outside the page table
};
// Reads a reference word into *word and stores the object it names (null for
// 0). Tag 2 (read before) sets *word to 1; after tags 1 and 3 the next
// big-endian word of the stream is read into *word. 0 on success, 3 (with
// null stored) for tag 0 with an index or an index whose page is outside the
// table or not set.
int32_t QoReadObjectRef(QoBufReader* reader, void** object, uint32_t* word);

// A vertex buffer read from a file: its flags, its vertex count, the engine's
// layout of its vertices and the buffer that holds them.
struct QoVertexBuffer {
    uint32_t flags;
    uint32_t count;
    QoVtxDecl layout;
    QoVtxBuffer buffer;
};
// Reads {flags, vertex count, the file's vertex layout, the vertices} and
// fills the buffer, made with the record's flags (QoVtxBufferInit: system
// memory, a shared slice or a device buffer): straight when the file's
// layout is the engine's, else through a temporary copy converted vertex by
// vertex. 1 on success; 0, with nothing kept, when an element of the file's
// layout reaches past its vertex, the vertices would overflow or exceed the
// data left, or the buffer cannot be made or locked.
int32_t QoVertexBufferRead(QoVertexBuffer* vertexBuffer, QoBufReader* reader);

// Opens name through the global pak list and reads its data (the length the
// file starts with) into destination; the bytes read, 0 when the file does
// not open or its data do not fit capacity.
int32_t QoFileReadRecordHandle(void* destination, uint32_t capacity, const char* name);

// Loads the whole file at the bump pointer *cursor (never past end) and keeps
// 92 bytes after its 4-byte header (respectively 400 bytes after a 96-byte
// header) at the cursor, which then moves past them. The record, or null
// (cursor unchanged) when the file cannot be loaded, does not fit or is too
// short for the header and the record.
void* QoFileLoadRecord92(const char* name, uintptr_t* cursor, uintptr_t end);
void* QoFileLoadRecord400(const char* name, uintptr_t* cursor, uintptr_t end);
