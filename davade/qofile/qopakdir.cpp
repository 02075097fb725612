/*
 * Works on a pak directory whose image, header, entries, names and data together, lies in one
 * block of memory. Members are known by 1-based entry numbers with 0 for none, so a number from
 * QoPakDirFind goes straight to the mark and data calls. Loading validates the image before
 * handing it out, while the later calls read through a View that bounds entries by the image's own
 * size word. Marks and compaction rewrite the image in place, and compaction moves data, so member
 * pointers taken before it must be fetched again.
 */
#include "davade/qofile/qopakdir.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofileload.h"
#include "davade/qofile/qoheap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kNameMax = 260;
// Word positions within an entry; word 3 is not read here.
constexpr int32_t kWordName = 0, kWordData = 1, kWordSize = 2, kWordFlags = 4;

// Find, SetMark and GetSize reset this to 0; the member, validate, compact and load calls leave it
// as it was.
int32_t g_status = 0;

// Copying through memcpy lets the byte offset be unaligned.
uint32_t Word(const void* base, int64_t byte) {
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(base) + byte, 4);
    return v;
}

void SetWord(void* base, int64_t byte, uint32_t v) {
    std::memcpy(static_cast<uint8_t*>(base) + byte, &v, 4);
}

// The directory's entries as far as its own size word allows.
struct View {
    const void* image;
    uint32_t total;
    int64_t entriesAt;
    uint32_t count;

    // A null directory gives a count of 0, so callers that test an entry number against the count
    // need no null check of their own.
    explicit View(const void* directory) : image(directory), total(0), entriesAt(0), count(0) {
        if (!directory)
            return;
        total = Word(directory, 8);
        entriesAt = QoPakDirEntriesAt(Word(directory, 0));
        count = Word(directory, 4);
        // The clamp keeps a count too large for the image from leading reads past its total; a
        // total below entriesAt leaves room for no entries.
        const int64_t room =
            total >= entriesAt ? (int64_t(total) - entriesAt) / kQoPakDirEntrySize : 0;
        if (int64_t(count) > room)
            count = uint32_t(room);
    }
    int64_t Entry(uint32_t i) const { return entriesAt + int64_t(i) * kQoPakDirEntrySize; }
    uint32_t Field(uint32_t i, int32_t word) const { return Word(image, Entry(i) + 4 * word); }
    // The entry's name, or null when it is not terminated inside the image.
    const char* Name(uint32_t i) const {
        const uint32_t at = Field(i, kWordName);
        if (at >= total)
            return nullptr;
        const char* text = static_cast<const char*>(image) + at;
        return std::memchr(text, 0, total - at) ? text : nullptr;
    }
    bool DataInside(uint32_t i) const {
        // Subtracting avoids a 32-bit wrap: offset 0xFFFFFFF0 plus size 0x20 would add up to 0x10
        // and seem to fit.
        const uint32_t at = Field(i, kWordData), size = Field(i, kWordSize);
        return at <= total && size <= total - at;
    }
};

void* PakDirAllocBlock(size_t size) {
    return QoMemGetHeap() ? QoMemHeapAlloc(QoMemGetHeap(), uint32_t(size)) : std::malloc(size);
}

}  // namespace

int32_t QoPakGetStatus() { return g_status; }

void QoPakSetStatus(int32_t status) { g_status = status; }

int32_t QoPakDirEntriesAt(uint32_t magic) {
    return magic == kQoPakDirMagic ? 12 : magic == kQoPakDirMagicLong ? 24 : 20;
}

int32_t QoPakDirFind(const void* directory, const char* name) {
    g_status = 0;
    if (!directory || !name)
        return 0;
    char swapped[kNameMax];
    QoStrNCpy(swapped, name, kNameMax);
    // Every slash is flipped, not unified: "a/b" also finds "a\b", but "a/b\c" finds only itself
    // or "a\b/c".
    for (char* p = swapped; *p; ++p) {
        if (*p == '/')
            *p = '\\';
        else if (*p == '\\')
            *p = '/';
    }
    const View v(directory);
    for (uint32_t i = 0; i < v.count; ++i) {
        const char* entryName = v.Name(i);
        if (!entryName)
            continue;
        // The first match settles the search: if it is excluded the answer is 0, even when a later
        // entry has the same name.
        if (QoStrICmp(entryName, name) == 0 || QoStrICmp(entryName, swapped) == 0)
            return (v.Field(i, kWordFlags) & kQoPakDirExcluded) ? 0 : int32_t(i + 1);
    }
    return 0;
}

int32_t QoPakDirSetMark(void* directory, int32_t entry, int32_t bit) {
    g_status = 0;
    const View v(directory);
    if (entry < 1 || uint32_t(entry) > v.count)
        return 0;
    const int64_t at = v.Entry(uint32_t(entry - 1)) + 4 * kWordFlags;
    const uint32_t flags = Word(directory, at);
    // An excluded entry keeps its flags, yet the call still returns 1 because the entry exists.
    if (!(flags & kQoPakDirExcluded))
        SetWord(directory, at, bit ? flags | kQoPakDirMarked : flags & ~kQoPakDirMarked);
    return 1;
}

int32_t QoPakDirGetSize(const void* directory) {
    g_status = 0;
    return directory ? int32_t(Word(directory, 8)) : 0;
}

// Unlike QoPakDirGetMember, which leaves size untouched on failure, this sets both outputs, to
// null and 0 when there is no member.
bool QoPakMemberData(const void* image, int32_t entry, const uint8_t** data, int32_t* size) {
    int32_t bytes = 0;
    const uint8_t* at = QoPakDirGetMember(image, entry, &bytes);
    if (data)
        *data = at;
    if (size)
        *size = at ? bytes : 0;
    return at != nullptr;
}

const uint8_t* QoPakDirGetMember(const void* directory, int32_t entry, int32_t* size) {
    const View v(directory);
    if (entry < 1 || uint32_t(entry) > v.count)
        return nullptr;
    const uint32_t i = uint32_t(entry - 1);
    if ((v.Field(i, kWordFlags) & kQoPakDirExcluded) || !v.DataInside(i))
        return nullptr;
    if (size)
        *size = int32_t(v.Field(i, kWordSize));
    return static_cast<const uint8_t*>(directory) + v.Field(i, kWordData);
}

bool QoPakDirValidate(const void* image, int64_t size) {
    // The three header words read below take 12 bytes.
    if (!image || size < 12)
        return false;
    const uint32_t total = Word(image, 8);
    const int32_t entriesAt = QoPakDirEntriesAt(Word(image, 0));
    // The total may be smaller than the bytes supplied, but never larger.
    if (total > size || total < uint32_t(entriesAt))
        return false;
    const View v(image);
    // View lowers a count that does not fit, so a difference from the stored word reveals it.
    if (v.count != Word(image, 4))
        return false;  // entries run past the total size
    for (uint32_t i = 0; i < v.count; ++i)
        if (!v.Name(i) || !v.DataInside(i))
            return false;
    return true;
}

int32_t QoPakDirCompact(void* directory) {
    const View v(directory);
    if (!directory || v.count == 0 || !QoPakDirValidate(directory, v.total))
        return 0;
    // Entries in data order; the names must lie before the data.
    auto* order = static_cast<uint32_t*>(PakDirAllocBlock(sizeof(uint32_t) * v.count));
    if (!order)
        return 0;
    for (uint32_t i = 0; i < v.count; ++i)
        order[i] = i;
    // Equal offsets are ordered by index, which makes the result definite.
    std::sort(order, order + v.count, [&](uint32_t a, uint32_t b) {
        const uint32_t da = v.Field(a, kWordData), db = v.Field(b, kWordData);
        return da != db ? da < db : a < b;
    });
    // Compaction rewrites the total-size word, the entry table and the bytes
    // from the first data on: every name, terminator included, must lie clear
    // of them.
    const uint32_t start = v.Field(order[0], kWordData);
    const int64_t tableEnd = v.Entry(v.count);
    bool sound = start >= tableEnd;
    for (uint32_t i = 0; i < v.count && sound; ++i) {
        const uint32_t at = v.Field(i, kWordName);
        const void* zero =
            at < start ? std::memchr(static_cast<const uint8_t*>(directory) + at, 0, start - at)
                       : nullptr;
        const int64_t end =
            zero ? static_cast<const uint8_t*>(zero) - static_cast<const uint8_t*>(directory) + 1
                 : 0;
        // A name may not touch bytes 8 to 11, the total-size word, nor the entry table.
        sound = zero && (at >= 12 || end <= 8) && (at >= tableEnd || end <= v.entriesAt);
    }
    for (uint32_t k = 1; k < v.count && sound; ++k) {
        const uint32_t a = order[k - 1], b = order[k];
        const bool same = v.Field(a, kWordData) == v.Field(b, kWordData) &&
                          v.Field(a, kWordSize) == v.Field(b, kWordSize);
        // Neighbours must either share exactly the same range or not overlap; the move below
        // relies on this.
        sound = same || v.Field(a, kWordData) + v.Field(a, kWordSize) <= v.Field(b, kWordData);
    }
    if (!sound) {
        QoMemFree(order);
        QO_WARNING("pak directory not compacted: its data overlap or hold its names");
        return 0;
    }

    auto* bytes = static_cast<uint8_t*>(directory);
    uint32_t end = start;
    uint32_t lastFrom = UINT32_MAX, lastSize = 0, lastTo = 0;
    for (uint32_t k = 0; k < v.count; ++k) {
        const uint32_t i = order[k];
        const int64_t at = v.Entry(i);
        const uint32_t from = v.Field(i, kWordData), size = v.Field(i, kWordSize);
        if (v.Field(i, kWordFlags) & kQoPakDirExcluded) {
            // An excluded entry keeps its number but loses its data for good; offset end with size
            // 0 still passes validation.
            SetWord(directory, at + 4 * kWordData, end);
            SetWord(directory, at + 4 * kWordSize, 0);
            continue;
        }
        if (from == lastFrom && size == lastSize) {  // shares the data of the one before
            SetWord(directory, at + 4 * kWordData, lastTo);
            continue;
        }
        const uint32_t to = (end + 15) & ~15u;
        // With end 110, data at 160 moves to 112, but data at 111 stays there since 112 would be
        // higher. Moving only downwards, in data order, never overwrites a member still to be
        // moved.
        const uint32_t placed = to <= from ? to : from;  // never moves data up
        std::memmove(bytes + placed, bytes + from, size);
        SetWord(directory, at + 4 * kWordData, placed);
        lastFrom = from;
        lastSize = size;
        lastTo = placed;
        end = placed + size;
    }
    QoMemFree(order);
    SetWord(directory, 8, end);
    // v.total was read before the size word changed, so this is the number of bytes gained.
    return int32_t(v.total - end);
}

void* QoPakDirLoad(const char* name, uintptr_t* cursor, uintptr_t end, int32_t alignment) {
    if (!cursor)
        return nullptr;
    // Loading works on a copy, so a failed or refused load leaves the caller's cursor where it
    // was.
    uintptr_t at = *cursor;
    const int64_t size = QoFileLoadAt(name, &at, end, alignment);
    if (size <= 0)
        return nullptr;
    auto* image = reinterpret_cast<uint8_t*>(at);
    if (!QoPakDirValidate(image, size)) {
        QO_WARNING("pak \"%s\" refused: its directory does not match its bytes", name);
        return nullptr;
    }
    *cursor = at + uintptr_t(size);
    return image;
}
