#include "davade/qofile/qopak.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qoheap.h"
#include "davade/qofile/qolz2k.h"
#include "davade/qofile/qopath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kHeaderBytes = 8;
constexpr int32_t kSeekTries = 3;        // moves of an archive handle before giving up
constexpr int32_t kMemberNameMax = 512;  // normalised member names
constexpr int32_t kBlockHeaderBytes = 8;
constexpr int64_t kUnit = 256;  // offsets of the hashed forms

// The record's header, rounded up to 16 bytes; the host path and the
// directory image follow it.
constexpr uintptr_t kRecordBytes = (sizeof(QoPak) + 15) & ~uintptr_t(15);

// Bytes of the blocks before the current one that a compressed member keeps,
// so that a short step back (a reader giving back what it read ahead) needs no
// decoding again.
constexpr int32_t kPackedTailBytes = 4096;

// Decode state of one open compressed member. The bytes from
// blockStart - tailSize to blockStart + blockSize are at hand: the tail, then
// the current block.
struct PackedState {
    uint8_t* block;      // unpacked bytes of the current block
    uint8_t* packed;     // packed bytes of the current block
    int64_t blockStart;  // member offset of block[0]
    int32_t blockSize;   // bytes in block; 0 before the first block
    int32_t tailSize;    // bytes in tail, the last ones before blockStart
    int64_t next;        // archive position of the next block's header
    int64_t storedLeft;
    int64_t sizeLeft;
    int64_t logical;  // the read position in the member
    bool failed;      // the data is damaged: reads fail until the next move
    uint8_t tail[kPackedTailBytes];
};

struct MemberSlot {
    QoPak* pak;
    int64_t start;
    int64_t position;
    int32_t storedSize;
    int32_t size;
    int32_t readSlot;
    int32_t inUse;
    int32_t mode;
    PackedState* packed;
};

MemberSlot g_members[kQoPakMemberSlots];
int32_t g_openMembers = 0;
int32_t g_baseOffset = 0;

constexpr QoPakFileOps kFileOps = {QoPakMemberOpen, QoPakMemberRead,   QoPakMemberSeek,
                                   QoPakMemberTell, QoPakMemberLength, QoPakMemberClose,
                                   QoPakMemberSize};

int32_t ReadLE32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}

void* AllocBlock(size_t size) {
    return QoMemGetHeap() ? QoMemHeapAlloc(QoMemGetHeap(), uint32_t(size)) : std::malloc(size);
}

// Reads exactly count bytes; false on a short read.
bool ReadFully(int32_t handle, void* buffer, int32_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const int32_t n = QoFileRead(handle, p, count);
        if (n <= 0)
            return false;
        p += n;
        count -= n;
    }
    return true;
}

// Moves the handle to position, trying a few times.
bool SeekTo(int32_t handle, int64_t position) {
    for (int32_t i = 0; i < kSeekTries; ++i)
        if (QoFileSeek(handle, position, 0) == position)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Directory parsing

struct Reader {
    const uint8_t* image;
    int64_t size;
    int64_t at;

    bool Take(int64_t bytes, int64_t* where) {
        if (bytes < 0 || bytes > size - at)
            return false;
        *where = at;
        at += bytes;
        return true;
    }
    bool Word(int32_t* value) {
        int64_t where;
        if (!Take(4, &where))
            return false;
        *value = ReadLE32(image + where);
        return true;
    }
};

// Offsets of the parts of a directory image, all checked against its size.
struct Layout {
    int32_t version, count, pairCount, nameBlockSize, fallbackCount, fallbackSize;
    int64_t entries, pairs, names, hashes, fallback;
};

bool Fail(const char* name, const char* why) {
    QO_WARNING("pak \"%s\" refused: %s", name, why);
    return false;
}

bool ParseLayout(const char* name, const uint8_t* image, int64_t size, Layout* l) {
    Reader r{image, size, 0};
    *l = Layout{};
    if (!r.Word(&l->version) || !r.Word(&l->count) || l->count < 0 ||
        !r.Take(int64_t(l->count) * 16, &l->entries))
        return Fail(name, "member table outside the directory");
    if (!r.Word(&l->pairCount) || l->pairCount < 0 || !r.Take(int64_t(l->pairCount) * 8, &l->pairs))
        return Fail(name, "name pairs outside the directory");
    if (!r.Word(&l->nameBlockSize) || l->nameBlockSize < 0 || !r.Take(l->nameBlockSize, &l->names))
        return Fail(name, "name block outside the directory");
    if (l->version <= -2) {
        if (!r.Take(int64_t(l->count) * 4, &l->hashes) || !r.Word(&l->fallbackCount) ||
            !r.Word(&l->fallbackSize) || l->fallbackCount < 0 || l->fallbackSize < 0 ||
            !r.Take(l->fallbackSize, &l->fallback))
            return Fail(name, "hashes or fallback block outside the directory");
    }
    return true;
}

// Every member's bytes must lie inside the archive file.
bool CheckEntries(const char* name, const Layout& l, const uint8_t* image, int64_t fileLength) {
    const int64_t unit = l.version <= -2 ? kUnit : 1;
    for (int32_t k = 0; k < l.count; ++k) {
        const uint8_t* e = image + l.entries + 16 * k;
        const int64_t offset = ReadLE32(e), stored = ReadLE32(e + 4), size = ReadLE32(e + 8);
        if (offset < 0 || stored < 0 || size < 0)
            return Fail(name, "negative member offset or size");
        const int64_t start = offset * unit + g_baseOffset;
        if (start < 0 || start > fileLength || stored > fileLength - start)
            return Fail(name, "member data outside the archive");
    }
    return true;
}

bool CheckNames(const char* name, const Layout& l, const uint8_t* image) {
    const char* block = reinterpret_cast<const char*>(image + l.names);
    for (int32_t k = 1; k < l.pairCount; ++k) {
        const uint8_t* pair = image + l.pairs + 8 * k;
        const int32_t member = ReadLE32(pair), offset = ReadLE32(pair + 4);
        if (member < 0 || member >= l.count)
            return Fail(name, "name pair of a missing member");
        if (offset < 0 || offset >= l.nameBlockSize ||
            !std::memchr(block + offset, 0, size_t(l.nameBlockSize - offset)))
            return Fail(name, "name outside the name block");
    }
    return true;
}

// Walks the fallback block: h entries of a name, a pad to an even offset and
// a 16-bit member index. Calls visit(name, index) for each; false when an
// entry runs out of the block or names a missing member.
template <typename Visit>
bool WalkFallback(const uint8_t* block, int32_t blockSize, int32_t entryCount, int32_t memberCount,
                  Visit visit) {
    int32_t at = 0;
    for (int32_t i = 0; i < entryCount; ++i) {
        const char* text = reinterpret_cast<const char*>(block + at);
        const void* end = std::memchr(text, 0, size_t(blockSize - at));
        if (!end)
            return false;
        at += int32_t(static_cast<const uint8_t*>(end) - (block + at)) + 1;
        at += at & 1;
        if (blockSize - at < 2)
            return false;
        const int16_t index = int16_t(uint16_t(block[at] | block[at + 1] << 8));
        at += 2;
        if (index < 0 || index >= memberCount)
            return false;
        if (visit(text, int32_t(index)))
            return true;
    }
    return true;
}

// A position after the current one in SortHashed's heap.
struct SortCandidate {
    uint32_t hash;
    int32_t at;
};

// Heap order: the smallest hash on top, the last position among equal ones.
bool SortCandidateBelow(const SortCandidate& a, const SortCandidate& b) {
    return a.hash != b.hash ? a.hash > b.hash : a.at < b.at;
}

// Sorts the hashes ascending, carrying the member entries along, in the order
// of a selection sort that swaps each position j with the smallest hash after
// it that is not above the hash at j (the last of equal ones). That order on
// ties is the one archive writers rely on for their fallback indices, so it is
// kept; a heap of the positions after j finds each swap partner in log n
// steps. Positions at or before j leave the heap lazily; every position has at
// most one live heap entry. False when the heap's memory cannot be had.
bool SortHashed(QoPak* pak) {
    const int32_t n = pak->count;
    if (n < 2)
        return true;
    uint32_t* h = pak->hashes;
    auto* heap = static_cast<SortCandidate*>(AllocBlock(sizeof(SortCandidate) * size_t(n)));
    if (!heap)
        return false;
    int32_t size = 0;
    for (int32_t k = 1; k < n; ++k)
        heap[size++] = SortCandidate{h[k], k};
    std::make_heap(heap, heap + size, SortCandidateBelow);
    for (int32_t j = 0; j + 1 < n; ++j) {
        while (heap[0].at <= j) {  // positions already placed
            std::pop_heap(heap, heap + size, SortCandidateBelow);
            --size;
        }
        const SortCandidate best = heap[0];
        if (best.hash > h[j])
            continue;
        std::pop_heap(heap, heap + size, SortCandidateBelow);
        h[best.at] = h[j];
        h[j] = best.hash;
        const QoPakEntry e = pak->entries[j];
        pak->entries[j] = pak->entries[best.at];
        pak->entries[best.at] = e;
        heap[size - 1] = SortCandidate{h[best.at], best.at};
        std::push_heap(heap, heap + size, SortCandidateBelow);
    }
    QoMemFree(heap);
    return true;
}

// ---------------------------------------------------------------------------
// Members

MemberSlot* Member(int32_t handle) {
    const int32_t slot = handle - kQoPakHandleBase;
    if (slot < 0 || slot >= kQoPakMemberSlots || !g_members[slot].inUse)
        return nullptr;
    return &g_members[slot];
}

void FreePacked(MemberSlot* m) {
    if (!m->packed)
        return;
    QoMemFree(m->packed->block);
    QoMemFree(m->packed->packed);
    QoMemFree(m->packed);
    m->packed = nullptr;
}

void RewindPacked(MemberSlot* m) {
    PackedState* p = m->packed;
    p->blockStart = 0;
    p->blockSize = 0;
    p->tailSize = 0;
    p->next = m->start;
    p->storedLeft = m->storedSize;
    p->sizeLeft = m->size;
    p->logical = 0;
    p->failed = false;
}

bool StartPacked(MemberSlot* m) {
    auto* p = static_cast<PackedState*>(AllocBlock(sizeof(PackedState)));
    if (!p)
        return false;
    *p = PackedState{};
    p->block = static_cast<uint8_t*>(AllocBlock(kQoPakBlockMax));
    p->packed = static_cast<uint8_t*>(AllocBlock(kQoPakBlockMax));
    m->packed = p;
    if (!p->block || !p->packed) {
        FreePacked(m);
        return false;
    }
    RewindPacked(m);
    return true;
}

// Reads count bytes at an archive position through the member's read slot.
bool ReadAt(MemberSlot* m, int64_t position, void* buffer, int32_t count) {
    QoPakReadSlot& slot = m->pak->slots[m->readSlot];
    if (slot.position != position) {
        if (!SeekTo(slot.handle, position)) {
            slot.position = -1;
            return false;
        }
        slot.position = position;
    }
    const bool ok = ReadFully(slot.handle, buffer, count);
    slot.position = ok ? position + count : -1;
    return ok;
}

bool PackedFault(MemberSlot* m, const char* why) {
    QO_WARNING("compressed pak member: %s", why);
    m->packed->failed = true;
    return false;
}

// Keeps the last bytes before the block that is about to replace the current
// one: the end of the tail followed by the current block.
void KeepTail(PackedState* p) {
    const int32_t fromBlock = p->blockSize < kPackedTailBytes ? p->blockSize : kPackedTailBytes;
    int32_t fromTail = kPackedTailBytes - fromBlock;
    if (fromTail > p->tailSize)
        fromTail = p->tailSize;
    std::memmove(p->tail, p->tail + p->tailSize - fromTail, size_t(fromTail));
    std::memcpy(p->tail + fromTail, p->block + p->blockSize - fromBlock, size_t(fromBlock));
    p->tailSize = fromTail + fromBlock;
    p->blockStart += p->blockSize;
    p->blockSize = 0;
}

// Fetches and unpacks the member's next block.
bool NextBlock(MemberSlot* m) {
    PackedState* p = m->packed;
    KeepTail(p);
    if (p->storedLeft < kBlockHeaderBytes)
        return PackedFault(m, "block missing");
    uint8_t header[kBlockHeaderBytes];
    if (!ReadAt(m, p->next, header, kBlockHeaderBytes))
        return PackedFault(m, "read failed");
    const int32_t packedSize = ReadLE32(header), unpackedSize = ReadLE32(header + 4);
    if (unpackedSize <= 0 || unpackedSize > kQoPakBlockMax || unpackedSize > p->sizeLeft ||
        packedSize <= 0 || packedSize > unpackedSize ||
        packedSize > p->storedLeft - kBlockHeaderBytes)
        return PackedFault(m, "bad block sizes");
    const int64_t data = p->next + kBlockHeaderBytes;
    if (packedSize == unpackedSize) {
        if (!ReadAt(m, data, p->block, packedSize))
            return PackedFault(m, "read failed");
    } else {
        if (!ReadAt(m, data, p->packed, packedSize))
            return PackedFault(m, "read failed");
        if (QoLz2kDecompress(p->packed, p->block, packedSize, unpackedSize) != unpackedSize)
            return PackedFault(m, "block does not decode");
    }
    p->blockSize = unpackedSize;
    p->next = data + packedSize;
    p->storedLeft -= kBlockHeaderBytes + packedSize;
    p->sizeLeft -= unpackedSize;
    return true;
}

// Delivers (buffer) or skips (null buffer) up to count bytes of a compressed
// member from its read position: the count handled (short only at the end of
// the member), or -1 when damaged data stands in the way.
int32_t ReadPacked(MemberSlot* m, uint8_t* buffer, int64_t count) {
    PackedState* p = m->packed;
    int64_t done = 0;
    while (done < count) {
        if (p->failed)
            return -1;
        const int64_t blockEnd = p->blockStart + p->blockSize;
        const uint8_t* from;
        int64_t ready;
        if (p->logical < p->blockStart) {  // a step back into the tail
            ready = p->blockStart - p->logical;
            from = p->tail + (p->tailSize - ready);
        } else if (p->logical < blockEnd) {
            ready = blockEnd - p->logical;
            from = p->block + (p->logical - p->blockStart);
        } else {
            if (p->sizeLeft == 0)
                break;
            if (!NextBlock(m))
                return -1;
            continue;
        }
        const int64_t n = count - done < ready ? count - done : ready;
        if (buffer)
            std::memcpy(buffer + done, from, size_t(n));
        p->logical += n;
        done += n;
    }
    return int32_t(done);
}

// Moves a compressed member's read position to target (within the member):
// at once when the bytes there are at hand, by decoding forward otherwise
// (from the start when target lies before what is kept). False when damaged
// data stands in the way.
bool SeekPacked(MemberSlot* m, int64_t target) {
    PackedState* p = m->packed;
    if (p->failed || target < p->blockStart - p->tailSize)
        RewindPacked(m);
    if (target <= p->blockStart + p->blockSize) {
        p->logical = target;
        return true;
    }
    p->logical = p->blockStart + p->blockSize;
    while (p->logical < target) {
        const int32_t n = ReadPacked(m, nullptr, target - p->logical);
        if (n <= 0)
            return false;
    }
    return true;
}

// Reads a plain member at its position: the count read (short only at the end
// of the member), or -1 when the archive cannot deliver the member's bytes.
int32_t ReadPlain(MemberSlot* m, uint8_t* buffer, int32_t count) {
    QoPakReadSlot& slot = m->pak->slots[m->readSlot];
    int64_t remaining = m->start + m->storedSize - m->position;
    if (remaining < 0)
        remaining = 0;
    if (count > remaining)
        count = int32_t(remaining);
    if (count <= 0)
        return 0;
    if (m->position != slot.position) {
        if (!SeekTo(slot.handle, m->position)) {
            slot.position = -1;
            return -1;
        }
        slot.position = m->position;
    }
    const int32_t n = QoFileRead(slot.handle, buffer, count);
    if (n <= 0) {
        QO_WARNING("pak member: the archive ends or cannot be read at byte %lld",
                   static_cast<long long>(m->position));
        slot.position = -1;
        return -1;
    }
    m->position += n;
    slot.position += n;
    return n;
}

// A read slot of the archive with a handle on it, or -1.
int32_t TakeReadSlot(QoPak* pak, int32_t member) {
    for (int32_t i = 0; i < kQoPakReadSlots; ++i) {
        QoPakReadSlot& slot = pak->slots[i];
        if (slot.member != -1)
            continue;
        if (slot.handle == 0) {
            if (!pak->hostPath || !pak->hostPath[0])
                return -1;
            slot.handle = QoFileOpenEx(pak->hostPath, kQoFileModeRead, nullptr);
            if (slot.handle == 0)
                return -1;
            slot.position = -1;
        }
        slot.member = member;
        return i;
    }
    return -1;
}

void GiveBackReadSlot(QoPak* pak, int32_t index) {
    QoPakReadSlot& slot = pak->slots[index];
    slot.member = -1;
    if (index != 0 && slot.handle) {
        // Extra handles are host files; the host has few of them.
        QoFileClose(slot.handle);
        slot.handle = 0;
    }
}

}  // namespace

// ---------------------------------------------------------------------------

uint32_t QoPakHashName(const char* name) {
    uint32_t hash = 0x811C9DC5u;
    if (!name)
        return hash;
    for (const char* p = name; *p; ++p) {
        hash ^= uint32_t(int32_t(int8_t(*p)));
        hash *= 0x199933u;
    }
    return hash;
}

int32_t QoPakSetBaseOffset(int32_t offset) {
    const int32_t previous = g_baseOffset;
    g_baseOffset = offset;
    return previous;
}

int32_t QoPakGetBaseOffset() { return g_baseOffset; }

void QoPakInstallFileOps() { QoFileSetPakOps(&kFileOps); }

QoPak* QoPakOpen(const char* name, uintptr_t* cursor, uintptr_t end, int32_t* sizeOut,
                 int32_t mode) {
    if (!name)
        return nullptr;
    const int32_t handle = QoFileOpenEx(name, mode, nullptr);
    if (!handle)
        return nullptr;
    auto refuse = [handle]() -> QoPak* {
        QoFileClose(handle);
        return nullptr;
    };
    if (!cursor)
        return refuse();

    uint8_t header[kHeaderBytes];
    if ((g_baseOffset != 0 && !SeekTo(handle, g_baseOffset)) ||
        !ReadFully(handle, header, kHeaderBytes)) {
        Fail(name, "no header");
        return refuse();
    }
    const int32_t position = ReadLE32(header);
    const int32_t directorySize = ReadLE32(header + 4);
    const int64_t directory =
        (position >= 0 ? int64_t(position) : -int64_t(position) * kUnit) + g_baseOffset;
    const int64_t fileLength = QoFileGetLength(handle);
    if (directorySize < 8 || directory < 0 || directory > fileLength ||
        directorySize > fileLength - directory) {
        Fail(name, "directory outside the archive");
        return refuse();
    }
    if (!SeekTo(handle, directory)) {
        Fail(name, "cannot reach the directory");
        return refuse();
    }

    char host[kQoFileHostPathMax] = "";
    QoFileDevice* device = QoFileGetDefaultDevice();
    if (!device->map || !device->map(device, host, name, kQoFileHostPathMax))
        host[0] = '\0';
    const uintptr_t pathLength = std::strlen(host);
    const uintptr_t pathArea = 16 + (pathLength & ~uintptr_t(15));
    const uintptr_t fullSize = kRecordBytes + pathArea + uintptr_t(directorySize);
    const uintptr_t at = (*cursor + 15) & ~uintptr_t(15);
    if (at < *cursor || at > end || end - at < fullSize) {
        Fail(name, "no room for the directory");
        return refuse();
    }

    auto* pak = new (reinterpret_cast<void*>(at)) QoPak{};
    char* path = reinterpret_cast<char*>(at + kRecordBytes);
    std::memcpy(path, host, pathLength + 1);
    uint8_t* image = reinterpret_cast<uint8_t*>(at + kRecordBytes + pathArea);
    Layout l;
    if (!ReadFully(handle, image, directorySize)) {
        Fail(name, "directory cut short");
        return refuse();
    }
    if (!ParseLayout(name, image, directorySize, &l) || !CheckEntries(name, l, image, fileLength))
        return refuse();

    pak->version = l.version;
    pak->count = l.count;
    pak->entries = reinterpret_cast<QoPakEntry*>(image + l.entries);
    uintptr_t used = at + kRecordBytes + pathArea + uintptr_t(directorySize);
    if (l.version > -2) {
        if (!CheckNames(name, l, image))
            return refuse();
        pak->pairCount = l.pairCount;
        pak->pairs = reinterpret_cast<QoPakNamePair*>(image + l.pairs);
        pak->nameBlockSize = l.nameBlockSize;
        pak->names = reinterpret_cast<const char*>(image + l.names);
        if (pak->pairCount > 0)
            pak->pairs[0].nameOffset = -1;  // pair 0 names nothing
    } else {
        if (!WalkFallback(image + l.fallback, l.fallbackSize, l.fallbackCount, l.count,
                          [](const char*, int32_t) { return false; })) {
            Fail(name, "fallback entry outside its block");
            return refuse();
        }
        // Compact: the hashes over the name pairs, the fallback block right
        // after them; the names are no longer needed.
        uint8_t* hashes = image + l.entries + 16 * int64_t(l.count) + 4;
        std::memmove(hashes, image + l.hashes, size_t(l.count) * 4);
        uint8_t* fallback = hashes + size_t(l.count) * 4;
        std::memmove(fallback, image + l.fallback, size_t(l.fallbackSize));
        pak->hashes = reinterpret_cast<uint32_t*>(hashes);
        pak->fallbackCount = l.fallbackCount;
        pak->fallbackSize = l.fallbackSize;
        pak->fallback = fallback;
        used = reinterpret_cast<uintptr_t>(fallback) + uintptr_t(l.fallbackSize);
    }
    for (int32_t i = 0; i < kQoPakReadSlots; ++i)
        pak->slots[i] =
            QoPakReadSlot{i == 0 ? handle : 0, -1, i == 0 ? directory + directorySize : 0};
    if (pak->version == -2 && !SortHashed(pak)) {
        Fail(name, "no memory to sort the directory");
        return refuse();
    }
    pak->mode = uint16_t(mode);
    pak->hostPath = path;
    pak->fileLength = fileLength;

    *cursor = used;
    if (sizeOut)
        *sizeOut = int32_t(fullSize);
    QoPakInstallFileOps();
    return pak;
}

void QoPakClose(QoPak* pak) {
    if (!pak)
        return;
    for (int32_t i = 0; i < kQoPakMemberSlots; ++i)
        if (g_members[i].inUse && g_members[i].pak == pak)
            QoPakMemberClose(kQoPakHandleBase + i);
    for (QoPakReadSlot& slot : pak->slots) {
        if (slot.handle)
            QoFileClose(slot.handle);
        slot = QoPakReadSlot{0, -1, 0};
    }
}

int32_t QoPakHashLookup(const QoPak* pak, const char* name) {
    if (!pak || !pak->hashes || !name)
        return -1;
    const uint32_t hash = QoPakHashName(name);
    int32_t lo = 0, hi = pak->count - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const uint32_t h = pak->hashes[mid];
        if (h == hash)
            return mid;
        if (h < hash)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    int32_t found = -1;
    WalkFallback(pak->fallback, pak->fallbackSize, pak->fallbackCount, pak->count,
                 [&](const char* text, int32_t index) {
                     if (QoStrCmp(text, name) != 0)
                         return false;
                     found = index;
                     return true;
                 });
    return found;
}

int32_t QoPakLookup(const QoPak* pak, const char* name) {
    if (!pak || !name)
        return -1;
    if (pak->version <= -2)
        return QoPakHashLookup(pak, name);
    for (int32_t k = 1; k < pak->pairCount; ++k) {
        const QoPakNamePair& pair = pak->pairs[k];
        if (pair.nameOffset >= 0 && QoStrICmp(pak->names + pair.nameOffset, name) == 0)
            return pair.word;
    }
    return -1;
}

QoPak* QoPakListFind(const QoPakList* list, const char* name, int32_t* member) {
    if (!list || !list->paks || !name)
        return nullptr;
    for (int32_t i = 0; i < list->count; ++i) {
        QoPak* pak = list->paks[i];
        const int32_t index = QoPakLookup(pak, name);
        if (index >= 0) {
            if (member)
                *member = index;
            return pak;
        }
    }
    return nullptr;
}

int64_t QoPakLocate(const char* path) {
    const QoPakList* list = QoFileGetPakList();
    if (!list || !list->paks || !path)
        return -1;
    char normal[kMemberNameMax];
    if (!QoPathNormalise(normal, sizeof normal, path))
        return -1;
    for (int32_t i = 0; i < list->count; ++i) {
        const QoPak* pak = list->paks[i];
        const int32_t index = QoPakLookup(pak, normal);
        if (index >= 0)
            return int64_t(i) << 32 | int64_t(uint32_t(pak->entries[index].offset));
    }
    return -1;
}

int32_t QoPakMemberOpen(QoPakList* list, const char* name, int32_t mode) {
    if (!list || !list->paks || !name || mode != kQoFileModeRead)
        return 0;
    char normal[kMemberNameMax];
    if (!QoPathNormalise(normal, sizeof normal, name))
        return 0;
    for (int32_t i = 0; i < list->count; ++i) {
        QoPak* pak = list->paks[i];
        const int32_t index = QoPakLookup(pak, normal);
        if (index < 0 || pak->entries[index].storedSize == 0)
            continue;
        int32_t slot = 0;
        while (slot < kQoPakMemberSlots && g_members[slot].inUse)
            ++slot;
        if (slot == kQoPakMemberSlots)
            continue;
        const int32_t readSlot = TakeReadSlot(pak, slot);
        if (readSlot < 0)
            continue;

        const QoPakEntry& e = pak->entries[index];
        MemberSlot& m = g_members[slot];
        m = MemberSlot{};
        m.pak = pak;
        m.start = int64_t(e.offset) * (pak->version <= -2 ? kUnit : 1) + g_baseOffset;
        m.position = m.start;
        m.storedSize = e.storedSize;
        m.size = e.size;
        m.readSlot = readSlot;
        m.mode = e.mode;
        QoPakReadSlot& rs = pak->slots[readSlot];
        if (!SeekTo(rs.handle, m.start) || (m.mode == kQoPakModeCompressed && !StartPacked(&m))) {
            GiveBackReadSlot(pak, readSlot);
            m = MemberSlot{};
            continue;
        }
        rs.position = m.start;
        m.inUse = 1;
        ++g_openMembers;
        return kQoPakHandleBase + slot;
    }
    return 0;
}

int32_t QoPakMemberRead(int32_t handle, void* buffer, int32_t count) {
    MemberSlot* m = Member(handle);
    if (!m || !buffer || count <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    return m->packed ? ReadPacked(m, out, count) : ReadPlain(m, out, count);
}

int64_t QoPakMemberSeek(int32_t handle, int32_t offset, int32_t origin) {
    MemberSlot* m = Member(handle);
    if (!m)
        return -1;
    const int64_t length = m->packed ? m->size : m->storedSize;
    const int64_t current = m->packed ? m->packed->logical : m->position - m->start;
    int64_t target;
    switch (origin) {
        case 0:
            target = offset;
            break;
        case 1:
            target = current + offset;
            break;
        case 2:
            target = length + offset;
            break;
        default:
            return -1;
    }
    target = target < 0 ? 0 : target > length ? length : target;
    if (!m->packed) {
        m->position = m->start + target;
        return target;
    }
    return SeekPacked(m, target) ? target : -1;
}

int64_t QoPakMemberTell(int32_t handle) {
    MemberSlot* m = Member(handle);
    if (!m)
        return -1;
    return m->packed ? m->packed->logical : m->position - m->start;
}

int64_t QoPakMemberLength(int32_t handle) {
    MemberSlot* m = Member(handle);
    if (!m)
        return 0;
    return m->packed ? m->size : m->storedSize;
}

void QoPakMemberClose(int32_t handle) {
    MemberSlot* m = Member(handle);
    if (!m)
        return;
    FreePacked(m);
    GiveBackReadSlot(m->pak, m->readSlot);
    *m = MemberSlot{};
    --g_openMembers;
}

int64_t QoPakMemberSize(QoPakList* list, const char* name) {
    int32_t index = -1;
    const QoPak* pak = QoPakListFind(list, name, &index);
    return pak ? pak->entries[index].size : -1;
}

int32_t QoPakOpenMemberCount() { return g_openMembers; }

void QoPakResetForTests() {
    for (int32_t i = 0; i < kQoPakMemberSlots; ++i) {
        if (g_members[i].inUse)
            QoPakMemberClose(kQoPakHandleBase + i);
        g_members[i] = MemberSlot{};
    }
    g_openMembers = 0;
    g_baseOffset = 0;
}
