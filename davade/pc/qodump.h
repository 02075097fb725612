// Dumps and loads of fonts, the header-word read and the file-writer record.
//
// ".qfn" font record file: the 76-byte record image (format, version, style,
// data size, glyph count, map count, glyph height, ascent, space width,
// kerning 0, letter spacing, 0, x scale 0, y scale 0, glyph table, character
// map, 0, material 0, draw block 0 twice; little-endian), the glyph table
// (12 bytes a glyph) and the character map (4 bytes an entry). The two table
// fields hold offsets from the file's start; the data size is the bytes of
// the two tables. Kerning pairs are not kept.
//
// ".htm" listing: the font's glyphs and character map as text. ".ufn": the
// ".qfn" bytes followed by a whole data file.
#pragma once

#include <cstdint>

struct QoQFnt;

constexpr uint32_t kQoQfnRecordBytes = 76;
constexpr uint32_t kQoFontCopyPiece = 1024;

// The ".qfn" image of the font into out when capacity holds it; returns its
// size (0 for a null font or tables past what a file holds).
uint32_t QoFontQfnImage(const QoQFnt* font, uint8_t* out, uint32_t capacity);
// Writes the ".qfn" image of the font into fileName. 1 when written; 0 for a
// null font, tables past what a file holds, or a file that cannot be made.
int32_t QoFontWrite(const char* fileName, const QoQFnt* font);
// "<name>.qfn" (QoFontWrite) and "<name>.htm"; 1 when both are written.
int32_t QoFontDump(const char* name, const QoQFnt* font);
// "<name>.ufn": the ".qfn" bytes, then the data file copied in pieces of
// kQoFontCopyPiece bytes. 0, nothing made, when the data file cannot be
// opened; 0 when the font file cannot be made.
int32_t QoFontDumpWithData(const char* name, const QoQFnt* font, const char* dataFileName);

// A loaded font file: linked at the head of QoFontLoadedList.
struct QoFontLoadedEntry {
    QoFontLoadedEntry* next;
    QoQFnt* font;
    void* block;        // the file's bytes, where the font's memory starts
    uint8_t allocated;  // the block came from the engine heap and is freed with it
};
extern QoFontLoadedEntry* QoFontLoadedList;

// Reads a font file (".qfn" or ".ufn") whole, followed by its font record
// and list entry, at the cursor rounded up to 4 (the cursor then moves past it; `end` bounds it)
// or, with a null cursor, into a new QoMemAlloc block. The font carries no material. Null, the
// cursor unchanged and nothing linked, when the file cannot be read, does not pass the ".qfn"
// checks or does not fit.
QoQFnt* QoFontLoad(uintptr_t* cursor, uintptr_t end, const char* fileName);
// Unlinks a loaded font and frees its block when it was allocated; 0 when
// the font is not in the list.
int32_t QoFontUnload(QoQFnt* font);
// The list emptied (blocks of allocated fonts freed).
void QoFontLoadedResetForTests();

// The first little-endian 32-bit word of the file's 12-byte header; -1 when
// the file cannot be opened or is shorter than 12 bytes.
int32_t QoFileReadHeaderWord(const char* fileName);

// A file writer's record: its handle, whether it is open and whether it owns
// the handle.
struct QoFileWriter {
    int32_t handle;
    uint8_t open;
    uint8_t ownsHandle;
};
// When open: marked closed, and its handle closed when it owns it (once).
void QoFileWriterClose(QoFileWriter* writer);
