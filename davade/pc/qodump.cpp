/*
 * Turns a font record into a flat ".qfn" image, writes that image to files, and loads such files
 * back into usable fonts. The writers share one image builder, which is run once for the size and
 * once for the bytes; one of them adds an HTML listing and another appends a second file's
 * contents. Loading places the file bytes, the font record and a list entry in a single stretch of
 * memory, either the caller's or an allocated block, and unloading finds the font again through
 * the global list. Two small file helpers, a header reader and a writer's close, stand apart from
 * the fonts.
 */
#include "davade/pc/qodump.h"

#include "davade/qo3d/qofont.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qoheap.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

// Head of the list of loaded fonts, newest first. The entries live inside the fonts' own memory,
// so one must be unlinked before its block is freed.
constinit QoFontLoadedEntry* QoFontLoadedList = nullptr;

namespace {

constexpr uint32_t kDumpGlyphBytes = 12;
constexpr uint32_t kDumpMapBytes = 4;
constexpr int32_t kDumpNameMax = 1024;
constexpr int32_t kDumpLineMax = 1024;
constexpr int32_t kDumpHeaderBytes = 12;
// Room the font record and its draw block take after the file bytes (each
// 16-byte aligned).
constexpr uintptr_t kDumpFontRoom = 16 + sizeof(QoQFnt) + 16 + sizeof(QoQFntDrawBlock);

// Storing byte by byte gives little-endian output on any host.
void DumpPut32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t DumpFloatBits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

// A short write counts as failure; an empty one succeeds without touching the file.
bool DumpWriteAll(int32_t handle, const void* data, uint32_t size) {
    return size == 0 || QoFileWrite(handle, data, int32_t(size)) == int32_t(size);
}

// The bytes of the font's two tables; false when a count is out of range.
bool DumpTableBytes(const QoQFnt* font, uint32_t* glyphBytes, uint32_t* mapBytes) {
    // The limit of 65536 entries keeps the sizes small (at most 786432 and 262144 bytes), so the
    // sums made from them cannot overflow 32 bits.
    if (font->glyphCount < 0 || font->mapCount < 0 || font->glyphCount > 65536 ||
        font->mapCount > 65536 || (font->glyphCount > 0 && !font->glyphs) ||
        (font->mapCount > 0 && !font->map))
        return false;
    *glyphBytes = uint32_t(font->glyphCount) * kDumpGlyphBytes;
    *mapBytes = uint32_t(font->mapCount) * kDumpMapBytes;
    return true;
}

}  // namespace

// Returns the size needed, or 0 for a null font or bad counts. Without a buffer, or with one too
// small, nothing is written, so callers ask for the size first. Two glyphs and three map entries
// take 24 + 12 = 36 bytes after the record.
uint32_t QoFontQfnImage(const QoQFnt* font, uint8_t* out, uint32_t capacity) {
    uint32_t glyphBytes = 0;
    uint32_t mapBytes = 0;
    if (!font || !DumpTableBytes(font, &glyphBytes, &mapBytes))
        return 0;
    const uint32_t size = kQoQfnRecordBytes + glyphBytes + mapBytes;
    if (!out || capacity < size)
        return size;
    uint8_t* r = out;
    // Words not stored below, such as those at offsets 32 and 40, stay 0.
    std::memset(r, 0, kQoQfnRecordBytes);
    DumpPut32(r, font->format);
    // Version goes in the low half and style in the high half: 1 and 2 give 0x00020001. The
    // uint16_t casts stop a negative version from spreading into the style bits.
    DumpPut32(r + 4, uint32_t(uint16_t(font->version)) | uint32_t(uint16_t(font->style)) << 16);
    DumpPut32(r + 8, glyphBytes + mapBytes);
    DumpPut32(r + 12, uint32_t(font->glyphCount));
    DumpPut32(r + 16, uint32_t(font->mapCount));
    DumpPut32(r + 20, DumpFloatBits(font->glyphHeight));
    DumpPut32(r + 24, DumpFloatBits(font->ascent));
    DumpPut32(r + 28, DumpFloatBits(font->spaceWidth));
    DumpPut32(r + 36, DumpFloatBits(font->letterSpacing));
    // The record holds offsets from the image's start in place of pointers: the glyphs follow the
    // record and the map follows the glyphs.
    DumpPut32(r + 52, kQoQfnRecordBytes);
    DumpPut32(r + 56, kQoQfnRecordBytes + glyphBytes);
    uint8_t* g = out + kQoQfnRecordBytes;
    for (int32_t i = 0; i < font->glyphCount; ++i, g += kDumpGlyphBytes) {
        DumpPut32(g, DumpFloatBits(font->glyphs[i].x));
        DumpPut32(g + 4, DumpFloatBits(font->glyphs[i].y));
        DumpPut32(g + 8, DumpFloatBits(font->glyphs[i].advance));
    }
    // Continues at g, where the glyph loop ended. Code 65 with glyph 33 is stored as 0x00210041.
    for (int32_t i = 0; i < font->mapCount; ++i, g += kDumpMapBytes)
        DumpPut32(g, uint32_t(font->map[i].code) | uint32_t(font->map[i].glyph) << 16);
    return size;
}

namespace {

// The ".qfn" image to an open file.
bool DumpWriteQfn(int32_t handle, const QoQFnt* font) {
    const uint32_t size = QoFontQfnImage(font, nullptr, 0);
    if (size == 0)
        return false;
    std::vector<uint8_t> image(size);
    return QoFontQfnImage(font, image.data(), size) == size &&
           DumpWriteAll(handle, image.data(), size);
}

// One formatted line (its bytes as formatted, a 0 character included).
bool DumpLine(int32_t handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool DumpLine(int32_t handle, const char* format, ...) {
    char line[kDumpLineMax];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0)
        return false;
    // vsnprintf returns the full length even when it cuts the text, so a result of 1500 must be
    // written as 1023 bytes.
    return DumpWriteAll(handle, line, uint32_t(n < kDumpLineMax ? n : kDumpLineMax - 1));
}

// A coordinate truncated toward zero, held to the int range.
int DumpTruncate(float f) {
    // The negated test also catches NaN, which becomes 0. Converting an out-of-range float to int
    // is undefined, hence the clamps at both ends.
    if (!(f > -2147483648.0f))
        return f != f ? 0 : INT32_MIN;
    if (f >= 2147483648.0f)
        return INT32_MAX;
    return int(f);
}

bool DumpWriteListing(int32_t handle, const char* name, const QoQFnt* font) {
    uint32_t glyphBytes = 0;
    uint32_t mapBytes = 0;
    if (!DumpTableBytes(font, &glyphBytes, &mapBytes))
        return false;
    bool ok = DumpLine(handle, "<HTML><BODY><font face = courier><H2>Font name: %s</H2>\n", name);
    ok = ok && DumpLine(handle, "<P>Internal char list: (%d entries)\n<P>\n", font->glyphCount);
    for (int32_t i = 0; ok && i < font->glyphCount; ++i) {
        const QoQFntGlyph& g = font->glyphs[i];
        // Indices below 32 print character 1 so that control characters such as newline do not
        // reach the listing.
        ok = DumpLine(handle, "%.3d ('%c'): u=%.3d v=%.3d w=%.3d<BR>\n", i, i < 32 ? 1 : char(i),
                      DumpTruncate(g.x), DumpTruncate(g.y), DumpTruncate(g.advance));
    }
    ok = ok && DumpLine(handle, "<P>Lookup table:\n<P>\n");
    for (int32_t i = 0; ok && i < font->mapCount; ++i) {
        const QoQFntMapEntry& m = font->map[i];
        ok = DumpLine(handle, "%.4d ('%c'): char=%.3d<BR>\n", int(m.code), char(m.code & 0xFF),
                      int(m.glyph));
    }
    return ok && DumpLine(handle, "<P></BODY></HTML>");
}

// "<name><extension>" bounded.
bool DumpName(char (&out)[kDumpNameMax], const char* name, const char* extension) {
    const int n = std::snprintf(out, sizeof out, "%s%s", name, extension);
    // A cut name is refused, so a wrong file is never opened.
    return n > 0 && n < kDumpNameMax;
}

// Frees a loaded font's block when it was allocated.
void DumpFreeEntry(QoFontLoadedEntry* entry) {
    // The entry itself lies in this block and is gone after the call.
    if (entry->allocated)
        QoMemFree(entry->block);
}

}  // namespace

int32_t QoFontWrite(const char* fileName, const QoQFnt* font) {
    if (!fileName || !font)
        return 0;
    uint32_t glyphBytes = 0;
    uint32_t mapBytes = 0;
    // Checked before opening, so a font with bad counts leaves the file untouched.
    if (!DumpTableBytes(font, &glyphBytes, &mapBytes))
        return 0;
    const int32_t handle = QoFileOpen(fileName, kQoFileModeWrite);
    if (!handle)
        return 0;
    const bool ok = DumpWriteQfn(handle, font);
    QoFileClose(handle);
    return ok ? 1 : 0;
}

int32_t QoFontDump(const char* name, const QoQFnt* font) {
    char path[kDumpNameMax];
    // The path buffer serves both names in turn, so the ".qfn" must be finished before the ".htm"
    // name is built. If the listing fails, the ".qfn" remains.
    if (!name || !font || !DumpName(path, name, ".qfn") || !QoFontWrite(path, font) ||
        !DumpName(path, name, ".htm"))
        return 0;
    const int32_t handle = QoFileOpen(path, kQoFileModeWrite);
    if (!handle)
        return 0;
    const bool ok = DumpWriteListing(handle, name, font);
    QoFileClose(handle);
    return ok ? 1 : 0;
}

int32_t QoFontDumpWithData(const char* name, const QoQFnt* font, const char* dataFileName) {
    char path[kDumpNameMax];
    uint32_t glyphBytes = 0;
    uint32_t mapBytes = 0;
    if (!name || !font || !dataFileName || !DumpName(path, name, ".ufn") ||
        !DumpTableBytes(font, &glyphBytes, &mapBytes))
        return 0;
    // The data file is opened first; if that fails, the output is not opened.
    const int32_t data = QoFileOpen(dataFileName, kQoFileModeRead);
    if (!data)
        return 0;
    const int32_t handle = QoFileOpen(path, kQoFileModeWrite);
    if (!handle) {
        QoFileClose(data);
        return 0;
    }
    bool ok = DumpWriteQfn(handle, font);
    uint8_t piece[kQoFontCopyPiece];
    while (ok) {
        // A count of 0 ends the copy with success, a negative one with failure.
        const int32_t n = QoFileRead(data, piece, int32_t(sizeof piece));
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        ok = DumpWriteAll(handle, piece, uint32_t(n));
    }
    QoFileClose(handle);
    QoFileClose(data);
    return ok ? 1 : 0;
}

// With a cursor, the font is carved from the caller's memory between it and `end`; with null, a
// block is allocated and `end` is unused. Returns null on any failure.
QoQFnt* QoFontLoad(uintptr_t* cursor, uintptr_t end, const char* fileName) {
    if (!fileName)
        return nullptr;
    const int64_t size = QoFileSize(fileName);
    // The upper bound keeps the int32_t casts of the size in range.
    if (size < int64_t(kQoQfnRecordBytes) || size > 0x7FFFFFF0)
        return nullptr;
    // The file's bytes, then the font record with its draw block and the
    // list entry.
    const uintptr_t need = uintptr_t(size) + kDumpFontRoom + 8 + sizeof(QoFontLoadedEntry);
    uintptr_t at = 0;
    uintptr_t limit = 0;
    bool allocated = false;
    if (cursor) {
        // Rounds up to 4, so 0x1001 becomes 0x1004; `at < *cursor` catches wrap-around. Only the
        // file bytes are checked here, the rest against `limit` later.
        at = (*cursor + 3) & ~uintptr_t(3);
        if (at < *cursor || at > end || end - at < uintptr_t(size))
            return nullptr;
        limit = end;
    } else {
        // Only a block of the engine heap (or the C heap) can be given back.
        allocated = !QoMemGetStackArena() && !QoMemGetLinearBuffer();
        void* block = QoMemAlloc(need);
        if (!block)
            return nullptr;
        at = reinterpret_cast<uintptr_t>(block);
        limit = at + need;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(at);
    QoQFnt* font = nullptr;
    QoFontLoadedEntry* entry = nullptr;
    const int32_t handle = QoFileOpen(fileName, kQoFileModeRead);
    if (handle) {
        const bool read = QoFileRead(handle, bytes, int32_t(size)) == int32_t(size);
        QoFileClose(handle);
        uintptr_t carve = at + uintptr_t(size);
        if (read)
            font = QoQFntFromQfn(bytes, uint32_t(size), &carve, limit);
        if (font) {
            // Rounds up to 8, so 0x1009 becomes 0x1010, again guarding against wrap-around.
            const uintptr_t e = (carve + 7) & ~uintptr_t(7);
            if (e >= carve && e <= limit && limit - e >= sizeof(QoFontLoadedEntry)) {
                entry = reinterpret_cast<QoFontLoadedEntry*>(e);
                carve = e + sizeof(QoFontLoadedEntry);
            }
        }
        // The cursor moves only after complete success, so a failed load uses up none of the
        // caller's memory.
        if (entry && cursor)
            *cursor = carve;
    }
    if (!entry) {
        if (!cursor && allocated)
            QoMemFree(bytes);
        return nullptr;
    }
    entry->font = font;
    entry->block = bytes;
    entry->allocated = allocated ? 1 : 0;
    entry->next = QoFontLoadedList;
    QoFontLoadedList = entry;
    return font;
}

int32_t QoFontUnload(QoQFnt* font) {
    if (!font)
        return 0;
    // Walking the links rather than the entries lets the head and later entries be removed the
    // same way. A font in the caller's memory is only unlinked; one not on the list gives 0.
    for (QoFontLoadedEntry** link = &QoFontLoadedList; *link; link = &(*link)->next) {
        QoFontLoadedEntry* entry = *link;
        if (entry->font == font) {
            *link = entry->next;
            DumpFreeEntry(entry);
            return 1;
        }
    }
    return 0;
}

void QoFontLoadedResetForTests() {
    while (QoFontLoadedList) {
        QoFontLoadedEntry* entry = QoFontLoadedList;
        // The next pointer must be read before the entry's block is freed.
        QoFontLoadedList = entry->next;
        DumpFreeEntry(entry);
    }
}

int32_t QoFileReadHeaderWord(const char* fileName) {
    if (!fileName)
        return -1;
    const int32_t handle = QoFileOpen(fileName, kQoFileModeRead);
    if (!handle)
        return -1;
    uint8_t header[kDumpHeaderBytes];
    const int32_t n = QoFileRead(handle, header, kDumpHeaderBytes);
    QoFileClose(handle);
    // The whole 12 bytes must be present although only the first four are used, as a little-endian
    // word: 01 02 00 00 gives 513.
    if (n != kDumpHeaderBytes)
        return -1;
    return int32_t(uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 |
                   uint32_t(header[3]) << 24);
}

void QoFileWriterClose(QoFileWriter* writer) {
    if (!writer || !writer->open)
        return;
    // Cleared first, so a second close does nothing; a handle the writer does not own stays open.
    writer->open = 0;
    if (writer->ownsHandle && writer->handle)
        QoFileClose(writer->handle);
}
