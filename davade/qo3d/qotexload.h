// Texture sets streamed from an open file (with quality-dependent level
// skipping and the hand-over queue), BMP images, and three small readers of
// packed values. Single DDS textures: qotex.h.
#pragma once

#include <cstddef>
#include <cstdint>

struct QoBufReader;
struct QoTexture;

// ---------------------------------------------------------------------------
// Texture sets

// Entry flag bits.
enum : uint32_t {
    kQoTexSetEntryCube = 0x8,
    kQoTexSetEntryShared = 0x80000000u,  // the texture is not the set's own: never released with it
};

// One texture of a set: what its 128-byte DDS header must say, and the bytes
// of the entry in the stream (the header included).
struct QoTexSetEntry {
    int32_t width;
    int32_t height;
    int32_t format;  // engine format id
    int32_t levels;
    uint32_t flags;     // kQoTexSetEntry* bits
    uint32_t dataSize;  // 128 + the bytes of every face's levels
    // Copied into the record: the packed sampler descriptor, the border
    // colour and the layout word.
    uint32_t words[3];
};

struct QoTexSet {
    int32_t version;
    int32_t count;
    QoTexSetEntry* entries;  // count entries
    uint8_t* present;        // count bytes, 0: the entry has no data in the stream
    int32_t* ids;            // count texture handles, filled by the load (0: none)
    // Load statistics.
    int32_t loadedCount;
    uint32_t loadedBytes;
    float elapsedSeconds;
};

// Loads every present entry of the set from the handle's current place,
// dropping `skip` top levels of large textures: none for a texture of 128 or
// less on a side or with fewer than 5 levels, else min(skip, levels - 1).
// Dropped levels are read and discarded in pieces of at most 1024 bytes.
// Each texture goes into the texture table (its handle into `ids`, 0 when
// the table is full) and onto the texture queue. In placeholder mode each
// entry becomes a 64 x 64 texture of its format and cube flag, its data
// skipped. Returns 1; 0 when an entry's header disagrees with the entry or
// the stream ends short (the textures of that entry on are not loaded).
int32_t QoTexLoadSet(int32_t handle, QoTexSet* set, int32_t skip);
// For sets older than version 7 first reads and drops one 32-bit word; then
// QoTexLoadSet skipping 2 levels when the TextureQuality setting is 0, else 0.
int32_t QoTexLoadSetQ(int32_t handle, QoTexSet* set);

// The render switch of placeholder textures.
extern int32_t QoTexPlaceholderMode;

// ---------------------------------------------------------------------------
// The texture queue: the loaded textures handed over to the render side, a
// ring under a lock with a semaphore released once per texture.

constexpr int32_t kQoTexQueueCapacity = 64;

// Appends the texture; false, with a report, when the ring holds
// kQoTexQueueCapacity textures not yet taken.
bool QoTexQueuePush(QoTexture* texture);
// The oldest texture not yet taken, or null.
QoTexture* QoTexQueueTake();
// Textures queued and not yet taken.
int32_t QoTexQueueCount();

// ---------------------------------------------------------------------------
// BMP images

// Image formats: 2 24-bit, 3 32-bit, 4 4-bit with a 16-entry palette, 5
// 8-bit with a 256-entry palette.
struct QoImage {
    int32_t format;
    int32_t width;
    int32_t height;
    int32_t mipCount;  // further levels after the base level
    uint8_t* pixels;   // the base level, top row first, then room for the mips
    uint8_t* palette;  // 4 bytes an entry (red, green, blue, reserved), or null
    uint32_t words[2];
};

// Loads an uncompressed 4-, 8-, 24- or 32-bit BMP into the record, rows top
// first, with room for `mips` further levels after the base. Returns 1; 0
// for a file that cannot be opened ("Cannot open file: %s" in the image
// message), a damaged file or another bit count. With no record it only
// checks that the file opens.
int32_t QoImageLoadBMP(const char* path, int32_t mips, QoImage* image);
// A new record loaded from the file, or null.
QoImage* QoImageCreateBMP(const char* path);
// Frees a record of QoImageCreateBMP with its buffers; a loaded record's
// buffers alone with QoImageFreeBuffers.
void QoImageFree(QoImage* image);
void QoImageFreeBuffers(QoImage* image);
// The last message of the image loader.
const char* QoImageMessage();

// ---------------------------------------------------------------------------
// Packed-value readers

// Reads 29 bytes and packs the low bits of each into the cleared word: byte
// 0 of the word takes eight 1-bit fields, byte 1 fields of 1, 2, 3, 1 and 1
// bits, byte 2 eight 1-bit fields, byte 3 five 1-bit fields; the last three
// bytes are read and dropped.
void QoStreamReadFlags29(QoBufReader* reader, uint32_t* flags);
// Reads two 16-bit values, the two bytes of each swapped.
void QoStreamReadSwapped16x2(QoBufReader* reader, uint16_t* out);

struct QoIntAndCursor {
    int32_t value;
    uint8_t* cursor;  // the memory file's read pointer after the two words
};
// Reads a 32-bit value, reads and drops a second one, and stores the memory
// file's current read pointer.
void QoFileReadIntAndCursor(int32_t handle, QoIntAndCursor* record);

// The queue emptied, placeholder mode off, the image message cleared.
void QoTexLoadResetForTests();
