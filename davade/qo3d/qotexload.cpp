// The DDS loader into the texture table, texture sets with the hand-over
// queue, and the packed-value readers.
#include "davade/qo3d/qotexload.h"

#include <cstring>
#include <mutex>
#include <semaphore>

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qofile/qobufreader.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qofile/qotimer.h"
#include "platform/gfx/device.h"
#include "platform/gfx/format.h"

namespace gfx = plat::gfx;

// When not zero, QoTexLoadSet passes over each present entry's data and makes a small one-level
// texture in its place.
constinit int32_t QoTexPlaceholderMode = 0;

namespace {

constexpr uint32_t kTexLoadHeader = 128;
constexpr uint32_t kTexLoadSkipPiece = 1024;
constexpr int32_t kTexLoadPlaceholderSide = 64;

// The records the loaders hand out when the spare-record list is empty, and
// per table slot whether a loader filled it and the device its texture was
// made on.
constinit QoTexture g_texLoadRecords[kQoTexTableSize] = {};
// Counts up only; a dropped record comes back through the spare list, not through this array.
constinit int32_t g_texLoadRecordsUsed = 0;
constinit bool g_texLoadOwned[kQoTexTableSize] = {};
constinit gfx::Device* g_texLoadDevices[kQoTexTableSize] = {};

// The texture queue.
struct TexLoadQueue {
    // Only the write place is stored; the oldest entry is found by going back count places from
    // it.
    QoTexture* ring[kQoTexQueueCapacity] = {};
    int32_t write = 0;
    int32_t capacity = kQoTexQueueCapacity;
    int32_t count = 0;   // queued and not yet taken
    int32_t queued = 0;  // every texture ever queued
};
constinit TexLoadQueue g_texLoadQueue = {};
// Guards the ring and its counters; the semaphore is released and acquired outside it.
constinit std::mutex g_texLoadQueueLock;
// Released once per queued texture; made on first use.
std::counting_semaphore<kQoTexQueueCapacity>& TexLoadQueueSignal() {
    static std::counting_semaphore<kQoTexQueueCapacity> signal{0};
    return signal;
}

// Where the bytes come from: memory [*cursor, end), or an engine file handle.
struct TexLoadSource {
    const uint8_t* at = nullptr;
    const uint8_t* end = nullptr;
    int32_t handle = 0;
    uint32_t consumed = 0;
};

// Reads n bytes, or passes over them when out is null, and moves the source on. A failed memory
// read moves nothing, while a failed file read may already have advanced the file.
bool TexLoadRead(TexLoadSource& s, void* out, uint32_t n) {
    if (s.at) {
        // The remaining length is compared, not at + n with end, so a large n cannot wrap the
        // pointer.
        if (uint64_t(s.end - s.at) < n)
            return false;
        if (out)
            std::memcpy(out, s.at, n);
        s.at += n;
    } else if (out) {
        if (n > 0x7FFFFFFFu || QoFileRead(s.handle, out, int32_t(n)) != int32_t(n))
            return false;
    } else {
        // Files are skipped by reading into a small buffer: 2500 bytes go as 1024, 1024 and 452.
        uint8_t piece[kTexLoadSkipPiece];
        for (uint32_t left = n; left > 0;) {
            const uint32_t k = left < kTexLoadSkipPiece ? left : kTexLoadSkipPiece;
            if (QoFileRead(s.handle, piece, int32_t(k)) != int32_t(k))
                return false;
            left -= k;
        }
    }
    // Lets QoTexLoadSet work out how much of an entry is still unread.
    s.consumed += n;
    return true;
}

// The spare list is asked first, and the loaders' own array only when that list is empty. Null
// means that both have run out.
QoTexture* TexLoadRecordTake() {
    if (QoTexture* t = QoTexRecordTake())
        return t;
    if (g_texLoadRecordsUsed >= kQoTexTableSize)
        return nullptr;
    // Cleared because the array entry may hold an earlier run's values after the test reset.
    QoTexture* t = &g_texLoadRecords[g_texLoadRecordsUsed++];
    *t = QoTexture{};
    return t;
}

// Releases a record's device texture (on the device it was made on) and
// puts the record on the spare list.
void TexLoadRecordDrop(QoTexture* t, gfx::Device* device) {
    // A texture made on another device than the current one is not released through it; the record
    // is only cleared.
    if (t->d3dTexture && QoDevice && QoDevice->device == device)
        QoTexReleaseD3D(t);
    // Must come before the record is cleared, which would lose the size.
    QoRndrMemoryTotal -= t->memorySize;
    *t = QoTexture{};
    QoTexRecordGive(t);
}

// A record of the size, format, levels and cube flag, its device texture
// made; null when the device refuses it.
QoTexture* TexLoadCreate(int32_t width, int32_t height, int32_t format, int32_t levels, bool cube) {
    QoTexture* t = TexLoadRecordTake();
    if (!t) {
        QO_WARNING("texture of %d x %d refused: no texture record", width, height);
        return nullptr;
    }
    t->width = width;
    t->height = height;
    t->format = format;
    t->levelCount = levels;
    t->kindFlags = cube ? uint32_t(kQoTexKindCube) : 0u;
    t->samplerDesc[0] = kQoTexDefaultSamplerDesc;
    t->layoutKind = 4;
    // A changed level count is refused too, because TexLoadFill locks levels by the count that was
    // asked for.
    if (!QoTexCreateD3D(t) || !t->d3dTexture || t->levelCount != levels) {
        TexLoadRecordDrop(t, QoDevice ? QoDevice->device : nullptr);
        return nullptr;
    }
    return t;
}

// Locks one level of one face for writing, with its row pitch.
uint8_t* TexLoadLock(QoTexture* t, int32_t level, int32_t face, uint32_t* pitch) {
    gfx::LockedRect r{};
    bool ok = false;
    // The device lock covers the lock call only and is not held until TexLoadUnlock, so a slow
    // read does not keep the render thread out.
    QoCritSectEnter(QoDeviceLock);
    gfx::BaseTexture* base = t->d3dTexture;
    if (base && base->getType() == gfx::kRtypeCubeTexture)
        ok = plat::succeeded(static_cast<gfx::CubeTexture*>(base)->lockRect(
            uint32_t(face), uint32_t(level), &r, nullptr, 0));
    else if (base && base->getType() == gfx::kRtypeTexture)
        ok = plat::succeeded(
            QoD3DTexLockRect(static_cast<gfx::Texture*>(base), uint32_t(level), &r, nullptr, 0));
    QoCritSectLeave(QoDeviceLock);
    *pitch = ok && r.pitch > 0 ? uint32_t(r.pitch) : 0;
    return ok ? static_cast<uint8_t*>(r.bits) : nullptr;
}

// Must be given the same level and face as the TexLoadLock call it ends.
void TexLoadUnlock(QoTexture* t, int32_t level, int32_t face) {
    QoCritSectEnter(QoDeviceLock);
    gfx::BaseTexture* base = t->d3dTexture;
    if (base && base->getType() == gfx::kRtypeCubeTexture)
        static_cast<gfx::CubeTexture*>(base)->unlockRect(uint32_t(face), uint32_t(level));
    else if (base && base->getType() == gfx::kRtypeTexture)
        QoD3DTexUnlockRect(static_cast<gfx::Texture*>(base), uint32_t(level));
    QoCritSectLeave(QoDeviceLock);
}

// Reads every face's levels into the texture, the first `skip` levels of
// each face read and dropped. False when the source ends short or a level
// cannot be locked.
bool TexLoadFill(QoTexture* t, const QoTexDDSInfo& info, TexLoadSource& s, int32_t skip) {
    const gfx::FormatInfo* fi = gfx::formatInfo(info.deviceFormat);
    if (!fi)
        return false;
    for (int32_t face = 0; face < info.faces; ++face)
        for (int32_t l = 0; l < info.levels; ++l) {
            // Sizes come from the file's own extents, not the texture's, as l counts the file's
            // levels. For block formats a row is a row of blocks.
            const uint32_t row =
                gfx::formatRowBytes(*fi, gfx::levelExtent(uint32_t(info.width), uint32_t(l)));
            const uint32_t rows =
                gfx::formatRows(*fi, gfx::levelExtent(uint32_t(info.height), uint32_t(l)));
            // Dropped levels must still be read to reach the ones behind them. With a skip of 2,
            // file level 2 goes into texture level 0.
            if (l < skip) {
                if (!TexLoadRead(s, nullptr, row * rows))
                    return false;
                continue;
            }
            uint32_t pitch = 0;
            uint8_t* bits = TexLoadLock(t, l - skip, face, &pitch);
            // A pitch shorter than a row would make the rows overlap, so the level is given up,
            // unlocked first if the lock had succeeded.
            if (!bits || pitch < row) {
                if (bits)
                    TexLoadUnlock(t, l - skip, face);
                return false;
            }
            bool ok = true;
            // Without padding the level is read in one go; otherwise row by row, the bytes between
            // the rows left alone.
            if (pitch == row)
                ok = TexLoadRead(s, bits, row * rows);
            else
                for (uint32_t y = 0; ok && y < rows; ++y)
                    ok = TexLoadRead(s, bits + size_t(y) * pitch, row);
            // Unlocked before the read's outcome is looked at, so a short source does not leave
            // the level locked.
            TexLoadUnlock(t, l - skip, face);
            if (!ok)
                return false;
        }
    return true;
}

// Puts a filled record into the texture table: its handle, or 0 (the record
// released) when the table is full.
int32_t TexLoadGiveSlot(QoTexture* t) {
    t->kindFlags &= ~uint32_t(kQoTexKindVolumeMapped);
    const int32_t handle = QoTexTableAdd(t, nullptr, 0);
    if (!handle) {
        QO_WARNING("texture refused: the texture table is full");
        TexLoadRecordDrop(t, QoDevice ? QoDevice->device : nullptr);
        return 0;
    }
    // Handles start at 1, so handle 1 uses place 0 of the arrays. The device is noted so that a
    // later release can tell whether it is still the current one.
    g_texLoadOwned[handle - 1] = true;
    g_texLoadDevices[handle - 1] = QoDevice ? QoDevice->device : nullptr;
    return handle;
}

}  // namespace

// Picks the source in order: memory when a cursor is given, the named file for a handle of -1,
// else an open handle read from where it stands. Returns the table handle, or 0 on failure.
int32_t QoTexLoadDDS(const char* name, const uint8_t** cursor, const uint8_t* end, int32_t handle) {
    TexLoadSource s;
    bool opened = false;
    if (cursor) {
        if (!*cursor || !end || end < *cursor)
            return 0;
        s.at = *cursor;
        s.end = end;
    } else if (handle == -1) {
        // An absent or empty file is turned away before it is opened.
        if (!name || QoFileSize(name) <= 0)
            return 0;
        s.handle = QoFileOpen(name, 0);
        if (s.handle <= 0)
            return 0;
        opened = true;
    } else if (handle > 0) {
        s.handle = handle;
    } else {
        return 0;
    }
    int32_t id = 0;
    uint8_t header[kTexLoadHeader];
    QoTexDDSInfo info;
    if (TexLoadRead(s, header, kTexLoadHeader) &&
        QoTexDDSCheckHeader(header, kTexLoadHeader, &info)) {
        if (QoTexture* t =
                TexLoadCreate(info.width, info.height, info.format, info.levels, info.faces == 6)) {
            if (TexLoadFill(t, info, s, 0)) {
                id = TexLoadGiveSlot(t);
            } else {
                QO_WARNING("DDS texture refused: its levels are cut short");
                TexLoadRecordDrop(t, QoDevice ? QoDevice->device : nullptr);
            }
        }
    }
    // Only a file opened here is closed; a handle passed in stays open for its owner, moved on by
    // what was read.
    if (opened)
        QoFileClose(s.handle);
    // The caller's cursor moves past the texture only on success, so after a failure it still
    // points at the header.
    if (id && cursor)
        *cursor = s.at;
    return id;
}

int32_t QoTexLoadDDSFile(const char* name) { return QoTexLoadDDS(name, nullptr, nullptr, -1); }

void QoTexReleaseDDS(int32_t handle) {
    QoTexTableEntry* e = QoTexTableEntryOf(handle);
    if (!e)
        return;
    QoTexture* t = e->texture;
    // An entry that no loader filled has no noted device, so the current one is taken and its
    // texture is released as well.
    gfx::Device* device = g_texLoadOwned[handle - 1] ? g_texLoadDevices[handle - 1]
                                                     : (QoDevice ? QoDevice->device : nullptr);
    // Needs the record still in the entry, so the entry is cleared afterwards. The handle is then
    // free.
    TexLoadRecordDrop(t, device);
    *e = QoTexTableEntry{};
    g_texLoadOwned[handle - 1] = false;
    g_texLoadDevices[handle - 1] = nullptr;
}

// Only slots filled by the loaders are released; records that others put into the table stay.
void QoTexReleaseAllDDS() {
    for (int32_t h = 1; h <= kQoTexTableSize; ++h)
        if (g_texLoadOwned[h - 1])
            QoTexReleaseDDS(h);
}

// Gives up the device side only: records and handles stay valid in the table, whoever filled them.
void QoTexReleaseTableTextures() {
    for (int32_t h = 1; h <= kQoTexTableSize; ++h)
        if (QoTexTableEntry* e = QoTexTableEntryOf(h))
            if (e->texture->d3dTexture || e->texture->ownDepth)
                QoTexReleaseD3D(e->texture);
}

// The levels are created but not written; a caller fills them through QoTexLockLevel. Gives 0 for
// a bad size, no record, a refusal by the device or a full table.
int32_t QoTexCreateBlank(int32_t width, int32_t height, int32_t format, int32_t levels) {
    if (width < 1 || height < 1 || levels < 1)
        return 0;
    QoTexture* t = TexLoadCreate(width, height, format, levels, false);
    return t ? TexLoadGiveSlot(t) : 0;
}

bool QoTexIsLoaded(int32_t handle) {
    // The lookup comes first, so the array is indexed only with a handle the table knows.
    return QoTexTableEntryOf(handle) && g_texLoadOwned[handle - 1];
}

uint8_t* QoTexLockLevel(int32_t handle, int32_t level, uint32_t* pitch) {
    *pitch = 0;
    if (!QoTexIsLoaded(handle))
        return nullptr;
    QoTexture* t = QoTexTableEntryOf(handle)->texture;
    // Cube textures are refused, as these calls have no face argument and work on face 0.
    if (level < 0 || level >= t->levelCount || (t->kindFlags & kQoTexKindCube))
        return nullptr;
    uint8_t* bits = TexLoadLock(t, level, 0, pitch);
    if (!bits)
        *pitch = 0;
    return bits;
}

// Does nothing for a handle that is no longer loaded, so unlock before releasing the texture.
void QoTexUnlockLevel(int32_t handle, int32_t level) {
    if (QoTexIsLoaded(handle))
        TexLoadUnlock(QoTexTableEntryOf(handle)->texture, level, 0);
}

// Moves the texture out of the table into the caller's record, device texture included, and frees
// the handle. The target is overwritten without a release, so it must not hold a texture of its
// own.
bool QoTexDetachDDS(int32_t handle, QoTexture* into) {
    QoTexTableEntry* e = QoTexTableEntryOf(handle);
    if (!e || !into || !g_texLoadOwned[handle - 1])
        return false;
    QoTexture* t = e->texture;
    *into = *t;
    *t = QoTexture{};
    // The old record was cleared first, so its next user does not share the device texture with
    // the target. The memory total is not lowered, because the texture lives on.
    QoTexRecordGive(t);
    *e = QoTexTableEntry{};
    g_texLoadOwned[handle - 1] = false;
    g_texLoadDevices[handle - 1] = nullptr;
    return true;
}

void QoTexDDSResetForTests() {
    for (int32_t h = 1; h <= kQoTexTableSize; ++h)
        if (g_texLoadOwned[h - 1]) {
            if (QoTexTableEntry* e = QoTexTableEntryOf(h)) {
                // The record is not put back on the spare list here, unlike in TexLoadRecordDrop,
                // since the list is emptied below.
                QoTexture* t = e->texture;
                if (t->d3dTexture && QoDevice && QoDevice->device == g_texLoadDevices[h - 1])
                    QoTexReleaseD3D(t);
                QoRndrMemoryTotal -= t->memorySize;
                *e = QoTexTableEntry{};
            }
            g_texLoadOwned[h - 1] = false;
            g_texLoadDevices[h - 1] = nullptr;
        }
    // The loaders' records on the spare list are forgotten with the rest.
    while (QoTexRecordTake()) {
    }
    // Safe to restart only with the spare list empty: a record still on it could otherwise be
    // handed out twice, once from the list and once from the array.
    g_texLoadRecordsUsed = 0;
    QoTexLoadResetForTests();
}

// ---------------------------------------------------------------------------
// The texture queue

bool QoTexQueuePush(QoTexture* texture) {
    {
        std::lock_guard<std::mutex> hold(g_texLoadQueueLock);
        TexLoadQueue& q = g_texLoadQueue;
        // Storing into a full ring would overwrite the oldest texture not yet taken.
        if (q.count >= q.capacity) {
            QO_WARNING("texture queue full: a texture of %d x %d is not handed over",
                       texture ? texture->width : 0, texture ? texture->height : 0);
            return false;
        }
        q.ring[q.write] = texture;
        q.write = (q.write + 1) % q.capacity;
        ++q.count;
        ++q.queued;
    }
    // Released after the entry is stored, so whoever gets the permit finds a texture in the ring.
    TexLoadQueueSignal().release();
    return true;
}

QoTexture* QoTexQueueTake() {
    // Does not wait: null means that nothing is ready.
    if (!TexLoadQueueSignal().try_acquire())
        return nullptr;
    std::lock_guard<std::mutex> hold(g_texLoadQueueLock);
    TexLoadQueue& q = g_texLoadQueue;
    // The oldest entry lies count places behind the write place. With write 1, count 3 and a
    // capacity of 8, -2 wraps to 6; the second modulo brings sums of 8 or more back into range.
    const int32_t read = ((q.write - q.count) % q.capacity + q.capacity) % q.capacity;
    QoTexture* t = q.ring[read];
    q.ring[read] = nullptr;
    --q.count;
    return t;
}

// May briefly be above what can be taken, as a push counts its texture before it releases the
// permit.
int32_t QoTexQueueCount() {
    std::lock_guard<std::mutex> hold(g_texLoadQueueLock);
    return g_texLoadQueue.count;
}

// ---------------------------------------------------------------------------
// Texture sets

int32_t QoTexLoadSet(int32_t handle, QoTexSet* set, int32_t skip) {
    if (!set)
        return 0;
    // The totals are cleared first, so after a failure they cover just the entries loaded before
    // it.
    set->loadedCount = 0;
    set->loadedBytes = 0;
    set->elapsedSeconds = 0.0f;
    uint64_t start = 0, stop = 0;
    QoTimerGetTicks(&start);
    TexLoadSource s;
    s.handle = handle;
    int32_t result = 1;
    // Entries are read in file order from one handle. A failed read or a bad header ends the loop
    // with 0, but textures already loaded stay in the table and the queue.
    for (int32_t i = 0; i < set->count && set->entries && result; ++i) {
        if (set->ids)
            set->ids[i] = 0;
        // An entry not present takes no bytes from the file, so nothing is skipped for it; its id
        // stays 0.
        if (!set->present || !set->present[i])
            continue;
        const QoTexSetEntry& e = set->entries[i];
        const bool cube = (e.flags & kQoTexSetEntryCube) != 0;
        QoTexture* t = nullptr;
        s.consumed = 0;
        if (QoTexPlaceholderMode) {
            // The data is passed over unread so that the next entry starts at the right place.
            if (!TexLoadRead(s, nullptr, e.dataSize)) {
                result = 0;
                break;
            }
            t = TexLoadCreate(kTexLoadPlaceholderSide, kTexLoadPlaceholderSide, e.format, 1, cube);
        } else {
            uint8_t header[kTexLoadHeader];
            QoTexDDSInfo info;
            // The size check also keeps the subtraction of consumed bytes further down from
            // wrapping below zero.
            if (e.dataSize < kTexLoadHeader || !TexLoadRead(s, header, kTexLoadHeader)) {
                QO_WARNING("texture set entry %d refused: no header", i);
                result = 0;
                break;
            }
            // The set's entry and the file's header must agree, the byte size included, as the
            // next entry is expected right after this one.
            if (!QoTexDDSCheckHeader(header, kTexLoadHeader, &info) || info.width != e.width ||
                info.height != e.height || info.format != e.format || info.levels != e.levels ||
                (info.faces == 6) != cube || info.fileBytes != e.dataSize) {
                QO_WARNING("texture set entry %d refused: its header disagrees with the entry", i);
                result = 0;
                break;
            }
            // At least one level is kept: a skip of 6 on 5 levels drops 4.
            int32_t drop = skip < info.levels ? skip : info.levels - 1;
            // Small textures and short chains stay whole. A 256 x 256 texture of 9 levels with a
            // skip of 2 becomes 64 x 64 with 7 levels, while a 128 x 128 one loses nothing.
            if (drop < 0 || info.width <= 128 || info.height <= 128 || info.levels < 5)
                drop = 0;
            t = TexLoadCreate(info.width >> drop, info.height >> drop, info.format,
                              info.levels - drop, cube);
            if (t && !TexLoadFill(t, info, s, drop)) {
                QO_WARNING("texture set entry %d refused: its levels are cut short", i);
                TexLoadRecordDrop(t, QoDevice ? QoDevice->device : nullptr);
                result = 0;
                break;
            }
            // A texture the device refused: its bytes are passed over.
            if (!t && !TexLoadRead(s, nullptr, e.dataSize - s.consumed)) {
                result = 0;
                break;
            }
        }
        // A texture that could not be created does not fail the set; its id stays 0 and the loop
        // goes on.
        if (!t)
            continue;
        // Replaces the default sampler and layout values that TexLoadCreate put in, before the
        // record is handed over.
        t->samplerDesc[0] = e.words[0];
        t->samplerDesc[1] = e.words[1];
        t->layoutKind = int32_t(e.words[2]);
        const int32_t id = TexLoadGiveSlot(t);
        if (set->ids)
            set->ids[i] = id;
        if (id) {
            // A full queue does not undo the load: the texture keeps its handle and is still
            // counted.
            QoTexQueuePush(t);
            ++set->loadedCount;
            // Counts the entry's full size in the file, even when levels were dropped or a
            // placeholder was made.
            set->loadedBytes += e.dataSize;
        }
    }
    QoTimerGetTicks(&stop);
    set->elapsedSeconds = QoTimerTicksToSeconds(stop - start);
    return result;
}

int32_t QoTexLoadSetQ(int32_t handle, QoTexSet* set) {
    if (!set)
        return 0;
    // Sets below version 7 have a four-byte word ahead of the entries; it is read and dropped to
    // reach the first one.
    if (set->version < 7) {
        uint8_t word[4];
        if (QoFileRead(handle, word, 4) != 4)
            return 0;
    }
    // The lowest quality setting asks for the two largest levels to be dropped, within the limits
    // QoTexLoadSet applies.
    return QoTexLoadSet(handle, set, g_pcSettings.TextureQuality == 0 ? 2 : 0);
}

// ---------------------------------------------------------------------------
// Packed-value readers

void QoStreamReadFlags29(QoBufReader* reader, uint32_t* flags) {
    // The fields' widths in order: eight for byte 0 of the word, five for
    // byte 1, eight for byte 2, five for byte 3. The last three bytes read
    // carry no field.
    static constexpr uint8_t kWidths[26] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 1,
                                            1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Zeroed, so bytes that the reader does not fill give fields of 0.
    uint8_t bytes[29] = {};
    QoFileBufRead(reader, bytes, sizeof bytes);
    uint32_t word = 0;
    uint32_t bit = 0;
    for (int32_t i = 0; i < 26; ++i) {
        // Each field has a byte of its own, cut to its width and packed upwards from bit 0. The
        // eleventh byte is 3 bits wide and lands at bit 11, so a 5 there adds 0x2800. The widths
        // add up to 29, so the top three bits stay 0.
        word |= (bytes[i] & ((1u << kWidths[i]) - 1u)) << bit;
        bit += kWidths[i];
    }
    *flags = word;
}

void QoStreamReadSwapped16x2(QoBufReader* reader, uint16_t* out) {
    uint8_t b[4] = {};
    QoFileBufRead(reader, b, 4);
    // The high byte comes first in the stream: 0x12 then 0x34 gives 0x1234 on any host.
    out[0] = uint16_t(b[0] << 8 | b[1]);
    out[1] = uint16_t(b[2] << 8 | b[3]);
}

void QoFileReadIntAndCursor(int32_t handle, QoIntAndCursor* record) {
    record->value = QoFileReadInt(handle);
    // The second integer is read only to move past it, so the cursor taken next lies behind both.
    QoFileReadInt(handle);
    record->cursor = QoMemFileGetCursor(handle);
}
