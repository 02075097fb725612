/*
 * Reads big-endian records, object references and vertex buffers through a buffered reader, and
 * loads fixed-size records from files into memory the caller supplies. Each read moves the reader
 * on, so the calls must follow the order of the data. A vertex buffer has its layout and sizes
 * checked before memory is allocated for it, then is filled directly or converted from the file's
 * layout. Failures are told by a 0, a null or a status code.
 */
#include "davade/qofile/qobereader.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofileload.h"

#include <cstring>

namespace {

// Every element of a known type lies inside the vertex.
bool beReaderLayoutFits(const QoVtxDecl* layout) {
    // With a stride of 12, an 8-byte element at offset 8 would end at 16 and is refused. Types
    // without a positive size are skipped.
    const int stride = QoVtxDeclSize(layout);
    for (const QoVtxElement& e : layout->elements) {
        const int size = QoVtxTypeSize(e.type);
        if (size > 0 && e.offset + size > stride)
            return false;
    }
    return true;
}

// Loads the whole file at the cursor, then slides the kept part down over the header. The region
// therefore needs room for the full file, though the cursor moves on by the kept bytes only. On
// failure the cursor stays where it was.
void* beReaderLoadRecord(const char* name, uintptr_t* cursor, uintptr_t end, int64_t header,
                         int64_t kept) {
    if (!cursor || *cursor >= end)
        return nullptr;
    const int64_t size = QoFileSize(name);
    const uintptr_t room = end - *cursor;
    // The first test also refuses a negative size, which makes the unsigned cast after it sound.
    if (size < header + kept || uint64_t(size) > room || size > INT32_MAX)
        return nullptr;
    auto* at = reinterpret_cast<uint8_t*>(*cursor);
    if (QoFileLoad(name, at, int32_t(size)) != int32_t(size))
        return nullptr;
    // Source and target can overlap, hence memmove and not memcpy.
    std::memmove(at, at + header, size_t(kept));
    *cursor += uintptr_t(kept);
    return at;
}

}  // namespace

void QoReadBEVec(QoVec* vector, QoBufReader* reader) {
    QoBufReadIntBE(reader, &vector->x);
    QoBufReadIntBE(reader, &vector->y);
    QoBufReadIntBE(reader, &vector->z);
}

void QoReadBERecord(QoBERecord* record, QoBufReader* reader) {
    QoReadBEVec(&record->first, reader);
    QoBufReadIntBE(reader, &record->firstGroup);
    QoReadBEVec(&record->second, reader);
    QoBufReadIntBE(reader, &record->secondGroup);
}

// The word comes in as a reference and, on success, goes out as something else: 0 for a null
// reference, 1 for tag 2, or the next word of the data for tags 1 and 3. For example, 0x80000000
// has tag 2, so no second word is read. A bad reference leaves the object null and the word as
// read.
int32_t QoReadObjectRef(QoBufReader* reader, void** object, uint32_t* word) {
    QoBufReadIntBE(reader, word);
    *object = nullptr;
    if (*word == 0)
        return kQoObjectRefOk;
    const uint32_t tag = *word >> 30;
    const uint32_t index = *word & kQoObjectRefIndexMask;
    if (tag == 0)
        return kQoObjectRefBad;
    const uint32_t page = index / kQoBufReaderPageSlots;
    // The page number comes from the data, so its range is tested before the table is read. An
    // empty slot in a present page still counts as a success, with a null object.
    if (page >= uint32_t(kQoBufReaderPageCount) || !reader->objectPages[page])
        return kQoObjectRefBad;
    *object = reader->objectPages[page][index % kQoBufReaderPageSlots];
    if (tag == 2)
        *word = 1;
    else
        QoBufReadIntBE(reader, word);
    return kQoObjectRefOk;
}

int32_t QoVertexBufferRead(QoVertexBuffer* vertexBuffer, QoBufReader* reader) {
    QoBufReadIntBE(reader, &vertexBuffer->flags);
    QoBufReadIntBE(reader, &vertexBuffer->count);
    QoVtxDecl fileLayout;
    QoBufReadVertexFormat(reader, &fileLayout);
    QoVtxLayoutToEngine(&fileLayout, &vertexBuffer->layout);
    // Emptied before the checks, so a refusal leaves no stale buffer behind. A buffer held here
    // earlier is not freed.
    vertexBuffer->buffer = QoVtxBuffer{};
    const int fileSize = QoVtxDeclSize(&fileLayout);
    const int engineSize = QoVtxDeclSize(&vertexBuffer->layout);
    const uint64_t count = vertexBuffer->count;
    const uint64_t fileBytes = count * uint64_t(fileSize);  // below 2^41: no overflow
    if (!beReaderLayoutFits(&fileLayout)) {
        QO_WARNING("vertex buffer refused: an element lies outside its %d-byte vertex", fileSize);
        return 0;
    }
    // The engine's vertex may be larger than the file's, so its total is limited too: 100,000,000
    // vertices of 24 bytes make 2,400,000,000, above INT32_MAX.
    if (count > INT32_MAX || fileBytes > QoBufReaderAvailable(reader) ||
        count * uint64_t(engineSize) > INT32_MAX) {
        QO_WARNING("vertex buffer refused: %llu vertices of %d bytes exceed the data",
                   static_cast<unsigned long long>(count), fileSize);
        return 0;
    }
    if (!QoVtxBufferInit(&vertexBuffer->buffer, int32_t(count), engineSize, vertexBuffer->flags)) {
        QoVtxBufferFree(&vertexBuffer->buffer);
        return 0;
    }
    void* data = QoRndrBufferLock(&vertexBuffer->buffer);
    // A null lock is accepted when there are no bytes to read.
    if (!data && fileBytes > 0) {
        QO_WARNING("vertex buffer of %llu bytes cannot be locked",
                   static_cast<unsigned long long>(fileBytes));
        QoVtxBufferFree(&vertexBuffer->buffer);
        return 0;
    }
    // Equal layouts need no conversion, so the vertices go straight into the locked memory.
    if (std::memcmp(&fileLayout, &vertexBuffer->layout, sizeof fileLayout) == 0) {
        QoFileBufRead(reader, data, uint32_t(fileBytes));
        QoRndrBufferUnlock(&vertexBuffer->buffer);
        return 1;
    }
    void* temporary = nullptr;
    if (fileBytes > 0) {
        temporary = QoMemArenaAlloc(&g_qoDefaultAllocator, uint32_t(fileBytes), 16);
        if (!temporary) {
            // The buffer is locked by now, so it is unlocked before it is freed.
            QoRndrBufferUnlock(&vertexBuffer->buffer);
            QoVtxBufferFree(&vertexBuffer->buffer);
            return 0;
        }
    }
    QoFileBufRead(reader, temporary, uint32_t(fileBytes));
    if (data && temporary)
        QoVtxConvert(&vertexBuffer->layout, data, &fileLayout, temporary, int32_t(count));
    // Unlocked only after the conversion, which writes into the locked memory.
    QoRndrBufferUnlock(&vertexBuffer->buffer);
    QoMemArenaFree(temporary, &g_qoDefaultAllocator);
    return 1;
}

// Returns the number of bytes read; 0 stands for a failure and for empty data alike.
int32_t QoFileReadRecordHandle(void* destination, uint32_t capacity, const char* name) {
    const int32_t handle = QoFileOpen(name, kQoFileModeRead);
    if (!handle)
        return 0;
    auto* reader =
        static_cast<QoBufReader*>(QoMemArenaAlloc(&g_qoDefaultAllocator, sizeof(QoBufReader), 16));
    int32_t result = 0;
    if (reader) {
        QoBufReaderInit(reader, handle, nullptr);
        // Set by the init call above, and so read only after it.
        const uint32_t length = reader->dataLeft;
        // A null destination is refused here as well, even for empty data.
        if (length > capacity || length > INT32_MAX || !destination) {
            QO_WARNING("\"%s\": %u bytes of data do not fit %u", name, length, capacity);
        } else {
            QoFileBufRead(reader, destination, length);
            result = int32_t(length);
        }
        QoMemArenaFree(reader, &g_qoDefaultAllocator);
    }
    QoFileClose(handle);
    return result;
}

// The file must hold at least 96 bytes, and the cursor moves on by 92.
void* QoFileLoadRecord92(const char* name, uintptr_t* cursor, uintptr_t end) {
    return beReaderLoadRecord(name, cursor, end, 4, 92);
}

// Needs room for at least 496 bytes, of which 400 stay in use.
void* QoFileLoadRecord400(const char* name, uintptr_t* cursor, uintptr_t end) {
    return beReaderLoadRecord(name, cursor, end, 96, 400);
}
