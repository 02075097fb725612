/*
 * Writes and reads nested chunks through one stack per direction, keeps tables that turn keyed
 * pointers into distances, and checks relocatable images. Writing goes from QoChunkBegin through
 * the payload to QoChunkEnd, which pads the chunk and returns to fill in its size. Pointers and
 * targets may be recorded in either order, because QoChunkResolve matches them by key at the end;
 * QoChunkFixupReset has to give the tables room first. Reading pairs each successful
 * QoChunkReadBegin with a QoChunkReadEnd, and the enclosing chunk bounds the ones inside it.
 */
#include "davade/qofile/qochunk.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"

namespace {

// A chunk still being written. QoChunkEnd measures the size from start, the offset of the id, and
// patches it at start + 4.
struct ChunkWriteLevel {
    int32_t id;
    int32_t sign;  // +1, or -1 for a size stored negated
    int64_t start;
};

// A chunk being read. The size counts the 8-byte header, so start + size is the chunk's end.
struct ChunkReadLevel {
    int32_t id;
    int32_t size;  // made positive
    int64_t start;
};

// Level 0 is never used: the depth starts at 1 and names the next level.
ChunkWriteLevel chunkWriteStack[kQoChunkMaxDepth + 1];
// Depth 1 means no chunk is open and 33 means all 32 are, hence the extra array entry.
int32_t chunkWriteDepth = 1;
ChunkReadLevel chunkReadStack[kQoChunkMaxDepth + 1];
int32_t chunkReadDepth = 1;

// Both tables have chunkCapacity entries. Keys are unique among the targets, while several
// pointers may share one key.
QoChunkFixup* chunkPointers = nullptr;
QoChunkFixup* chunkTargets = nullptr;
int32_t chunkPointerCount = 0;
int32_t chunkTargetCount = 0;
int32_t chunkCapacity = 0;

// Leaves the two counts alone, so callers set them to 0 as well; otherwise they would count
// entries that no longer exist.
void chunkFreeTables() {
    QoMemArenaFree(chunkPointers, &g_qoDefaultAllocator);
    QoMemArenaFree(chunkTargets, &g_qoDefaultAllocator);
    chunkPointers = chunkTargets = nullptr;
    chunkCapacity = 0;
}

// Writes the word in memory order, unlike the id, which goes through QoFileWriteInt.
bool chunkWriteWord(int32_t handle, int32_t value) { return QoFileWrite(handle, &value, 4) == 4; }

uint32_t chunkLoad32(const uint8_t* at) {
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

}  // namespace

bool QoChunkFixupReset(int32_t capacity) {
    chunkPointerCount = chunkTargetCount = 0;
    if (capacity < 0)
        capacity = 0;
    // The same capacity keeps the tables, so only the counts start over.
    if (capacity == chunkCapacity)
        return true;
    chunkFreeTables();
    if (capacity == 0)
        return true;
    // Multiplied in 64 bits because the allocator takes a 32-bit size: at 16 bytes an entry,
    // 268435455 entries still fit and one more does not.
    const uint64_t bytes = uint64_t(capacity) * sizeof(QoChunkFixup);
    if (bytes > UINT32_MAX) {
        QO_WARNING("chunk fix-ups: %d entries are too many", capacity);
        return false;
    }
    chunkPointers =
        static_cast<QoChunkFixup*>(QoMemArenaAlloc(&g_qoDefaultAllocator, uint32_t(bytes), 16));
    chunkTargets =
        static_cast<QoChunkFixup*>(QoMemArenaAlloc(&g_qoDefaultAllocator, uint32_t(bytes), 16));
    // If either table is missing, both are given back, so the capacity holds for both or is 0.
    if (!chunkPointers || !chunkTargets) {
        QO_WARNING("chunk fix-ups: no memory for %d entries", capacity);
        chunkFreeTables();
        return false;
    }
    chunkCapacity = capacity;
    return true;
}

bool QoChunkBegin(int32_t handle, int32_t id, int32_t flag) {
    if (chunkWriteDepth > kQoChunkMaxDepth) {
        QO_WARNING("chunk %d refused: %d chunks are open", id, kQoChunkMaxDepth);
        return false;
    }
    // Taken before the header is written, so the size will include the header.
    const int64_t start = QoFileTell(handle);
    if (start < 0)
        return false;
    chunkWriteStack[chunkWriteDepth++] = {id, flag == 1 ? -1 : 1, start};
    QoFileWriteInt(handle, id);
    QoFileWriteInt(handle, id);  // the place of the size
    return true;
}

bool QoChunkEnd(int32_t handle) {
    if (chunkWriteDepth <= 1) {
        QO_WARNING("chunk end without a chunk");
        return false;
    }
    // The level is popped before the size is checked, so a chunk refused below is closed all the
    // same.
    const ChunkWriteLevel level = chunkWriteStack[--chunkWriteDepth];
    int64_t size = QoFileTell(handle) - level.start;
    // A size of 21 leaves 5 over, so 11 zeros bring it to 32. A size of 32 leaves nothing over and
    // gives a pad of 16, which stands for no padding.
    const int64_t pad = kQoChunkAlignment - size % kQoChunkAlignment;
    if (pad != kQoChunkAlignment) {
        static constexpr uint8_t kZeros[kQoChunkAlignment] = {};
        QoFileWrite(handle, kZeros, int32_t(pad));
        size += pad;
    }
    if (size < kQoChunkHeaderSize || size > INT32_MAX) {
        QO_WARNING("chunk %d: its size %lld cannot be stored", level.id,
                   static_cast<long long>(size));
        return false;
    }
    // Remembered so that writing goes on after the padding once the size is patched.
    const int64_t end = QoFileTell(handle);
    QoFileSeek(handle, level.start + 4, 0);
    chunkWriteWord(handle, int32_t(size) * level.sign);
    QoFileSeek(handle, end, 0);
    return true;
}

// The position is noted before the zero word is written, so it names the word that QoChunkResolve
// overwrites. A pointer that is refused or finds no target keeps the zero, which QoRelPtr reads as
// null.
bool QoChunkWritePointer(int32_t handle, uint64_t key) {
    bool kept = true;
    if (key != 0) {
        if (chunkPointerCount < chunkCapacity) {
            chunkPointers[chunkPointerCount++] = {key, QoFileTell(handle)};
        } else {
            QO_WARNING("chunk pointer refused: the table holds %d", chunkCapacity);
            kept = false;
        }
    }
    chunkWriteWord(handle, 0);
    return kept;
}

bool QoChunkWriteTarget(int32_t handle, uint64_t key) {
    if (key == 0)
        return true;
    const int64_t position = QoFileTell(handle);
    // A key recorded twice keeps its latest position, and this search is what keeps the keys
    // unique.
    for (int32_t i = 0; i < chunkTargetCount; ++i) {
        if (chunkTargets[i].key == key) {
            chunkTargets[i].position = position;
            return true;
        }
    }
    if (chunkTargetCount >= chunkCapacity) {
        QO_WARNING("chunk target refused: the table holds %d", chunkCapacity);
        return false;
    }
    chunkTargets[chunkTargetCount++] = {key, position};
    return true;
}

// Compares each pointer with the whole target table, so the cost is the product of the two counts.
// The tables stay filled afterwards; QoChunkFixupReset empties them before the next file.
int32_t QoChunkResolve(int32_t handle) {
    int32_t patched = 0;
    for (int32_t p = 0; p < chunkPointerCount; ++p) {
        const QoChunkFixup& pointer = chunkPointers[p];
        for (int32_t t = 0; t < chunkTargetCount; ++t) {
            if (chunkTargets[t].key != pointer.key)
                continue;
            // A pointer at 40 with its target at 96 gets 56; a target that lies before its pointer
            // gives a negative distance.
            const int64_t distance = chunkTargets[t].position - pointer.position;
            if (pointer.position < 0 || distance < INT32_MIN || distance > INT32_MAX) {
                QO_WARNING("chunk pointer at %lld cannot reach its target",
                           static_cast<long long>(pointer.position));
                continue;
            }
            if (QoFileSeek(handle, pointer.position, 0) == pointer.position &&
                chunkWriteWord(handle, int32_t(distance)))
                ++patched;
        }
    }
    QoFileSeek(handle, 0, 2);
    return patched;
}

// On success the position is just after the header, at the payload, and the chunk stays on the
// stack until QoChunkReadEnd.
int32_t QoChunkReadBegin(int32_t handle) {
    if (chunkReadDepth > kQoChunkMaxDepth) {
        QO_WARNING("chunk refused: %d chunks are being read", kQoChunkMaxDepth);
        return 0;
    }
    const int32_t level = chunkReadDepth;
    const int64_t start = QoFileTell(handle);
    if (start < 0)
        return 0;
    // The end of the enclosing chunk, or of the file at the top level.
    int64_t limit = QoFileGetLength(handle);
    if (level > 1) {
        const ChunkReadLevel& outer = chunkReadStack[level - 1];
        limit = outer.start + outer.size;
        if (start >= limit)
            return 0;
    }
    // Fewer than 8 bytes left, or an id of 0 (the zero padding that ends a
    // chunk of chunks): the enclosing chunk has no more.
    uint8_t header[kQoChunkHeaderSize];
    // The limit is tested before the read, so a header is not taken from bytes beyond the
    // enclosing chunk.
    if (start + kQoChunkHeaderSize > limit ||
        QoFileRead(handle, header, kQoChunkHeaderSize) != kQoChunkHeaderSize ||
        chunkLoad32(header) == 0) {
        QoFileSeek(handle, start, 0);
        return 0;
    }
    const int32_t id = int32_t(chunkLoad32(header));
    // Held in 64 bits so that the lowest 32-bit value can be negated; it becomes 2147483648 and is
    // refused below.
    int64_t size = int32_t(chunkLoad32(header + 4));
    if (size < 0)
        size = -size;
    if (size < kQoChunkHeaderSize || size > INT32_MAX || start + size > limit) {
        QO_WARNING("chunk %d of %lld bytes at %lld refused", id, static_cast<long long>(size),
                   static_cast<long long>(start));
        QoFileSeek(handle, start, 0);
        return 0;
    }
    chunkReadStack[chunkReadDepth++] = {id, int32_t(size), start};
    return id;
}

// Works from wherever the caller stopped, so payload it did not read and the padding are skipped.
void QoChunkReadEnd(int32_t handle) {
    if (chunkReadDepth <= 1)
        return;
    const ChunkReadLevel level = chunkReadStack[--chunkReadDepth];
    const int64_t end = level.start + level.size;
    if (QoFileTell(handle) != end)
        QoFileSeek(handle, end, 0);
}

// Only checks; the image is not changed. In a 20-byte image whose first word is 12, the count 1
// lies at 12 and its word at 16. If that word holds -8, the field is at 8, and a value of -4 there
// leads to the target at 4.
void* QoMemFileRelocate(int32_t handle) {
    QoMemFileSlot* slot = QoMemFileGetSlot(handle);
    if (!slot || !slot->cursor || slot->cursor > slot->end) {
        QO_WARNING("relocation: handle %d is not an open memory file", handle);
        return nullptr;
    }
    uint8_t* start = slot->cursor;
    // Offsets from the image's start; every word and field lies inside it and
    // every target inside it or at its end.
    const int64_t size = slot->end - start;
    if (size < 4)
        return nullptr;
    // Loaded unsigned, so it cannot be negative; the test below leaves room for the count word.
    const int64_t tableAt = chunkLoad32(start);
    if (tableAt > size - 4) {
        QO_WARNING("relocation: the table lies outside the %lld-byte image",
                   static_cast<long long>(size));
        return nullptr;
    }
    const int64_t count = chunkLoad32(start + tableAt);
    // The room after the count word, in whole words, bounds the count before the loop reads any of
    // them.
    if (count > (size - tableAt - 4) / 4) {
        QO_WARNING("relocation: %lld words do not fit the image", static_cast<long long>(count));
        return nullptr;
    }
    for (int64_t k = 0; k < count; ++k) {
        const int64_t wordAt = tableAt + 4 + 4 * k;
        const int64_t fieldAt = wordAt + int32_t(chunkLoad32(start + wordAt));
        if (fieldAt < 0 || fieldAt > size - 4) {
            QO_WARNING("relocation: word %lld names a field outside the image",
                       static_cast<long long>(k));
            return nullptr;
        }
        const int64_t toTarget = int32_t(chunkLoad32(start + fieldAt));
        const int64_t targetAt = fieldAt + toTarget;
        if (toTarget != 0 && (targetAt < 0 || targetAt > size)) {
            QO_WARNING("relocation: the field at %lld points outside the image",
                       static_cast<long long>(fieldAt));
            return nullptr;
        }
    }
    return start + 4;
}

void QoChunkResetForTests() {
    // Chunks still open for writing are dropped without their sizes being patched.
    chunkWriteDepth = chunkReadDepth = 1;
    chunkPointerCount = chunkTargetCount = 0;
    chunkFreeTables();
}
