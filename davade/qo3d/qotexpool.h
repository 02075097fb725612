// The render-target pool (64 texture records given out and taken back), the
// texture record helpers (reset, wrapping a loaded texture, the sampler
// descriptor editors, the spare-record list), textures by handle and shared
// between scenes by identity, the byte layout of a texture file's levels,
// the texture record a texture file header describes, and solid DXT1 blocks.
//
// A pool record made as a real target (QoTexCreateD3D) keeps -1 in its handle
// word: only such records own their device objects and count in
// QoRndrMemoryTotal. A record that wraps a loaded texture keeps that
// texture's handle there.
#pragma once

#include <cstddef>
#include <cstdint>

struct QoTexture;

constexpr int32_t kQoRndrTargetPoolSize = 64;
constexpr uint32_t kQoTexDefaultSamplerDesc = 0x12449d0;

// The first free pool record, marked in use (as cleared by its last free);
// null when all 64 are in use.
QoTexture* QoRndrTargetAlloc();
// Nothing for null or a record outside the pool. An owning record gives its
// memory size back and releases its texture, read-back surface and own
// depth surface (with a temporary target's surface); then the record is
// cleared and free.
void QoRndrTargetFree(QoTexture* texture);
// Before a device reset: every owning record in use releases its device
// objects and gives its memory size back; the records stay in use for their
// owners to make again.
void QoRndrTargetReleaseAll();
// The record's place in the pool, -1 outside it.
int32_t QoRndrTargetPoolIndex(const QoTexture* texture);
// Records in use; the record at a place when it is in use, else null.
int32_t QoRndrTargetPoolUsed();
QoTexture* QoRndrTargetPoolRecord(int32_t index);

// An owning record gives back its memory size and device objects; then the
// record describes nothing: managed pool, handle -1, the default sampler
// descriptor, border colour 0.
void QoTexRecordReset(QoTexture* texture);
// Points the record at the loaded texture of the handle (not owned): size,
// format (QoD3DFormatToTexType), levels, render-target usage and pool from
// its level 0, the handle in the handle word, memory size and border 0, the
// default descriptor. A handle without a texture clears the record.
void QoTexRecordWrap(QoTexture* texture, int32_t handle);

// Accessors: the handle word, the descriptor pair {packed, border}, the
// frame of last use and the memory size.
int32_t QoTexRecordHandleWord(const QoTexture* texture);
uint32_t* QoTexRecordDescPair(QoTexture* texture);
uint32_t QoTexRecordLastUse(const QoTexture* texture);
uint32_t QoTexRecordMemorySize(const QoTexture* texture);

// Width and height shifted right by the level, each with its lowest bit
// cleared (0 for a level outside 0 to 31).
void QoTexLevelSizeEven(const QoTexture* texture, int32_t level, int32_t* width, int32_t* height);

// The record's sampler descriptor (bit layout of QoSamplerDesc): the mip
// range (bits 0-3 and 4-7), the border colour, the filters (0 to 3 kept,
// anything else 7) and the address modes (0 to 3 become 1 to 4: wrap,
// mirror, clamp, border; anything else 7).
void QoTexSetMipRange(QoTexture* texture, uint32_t a, uint32_t b);
void QoTexSetBorderColour(QoTexture* texture, uint32_t colour);
void QoTexSetFilters(QoTexture* texture, uint32_t mag, uint32_t min, uint32_t mip);
void QoTexSetAddressU(QoTexture* texture, uint32_t u);
void QoTexSetAddressUV(QoTexture* texture, uint32_t u, uint32_t v);
void QoTexSetAddressUVW(QoTexture* texture, uint32_t u, uint32_t v, uint32_t w);

// Of the texture table (qotextable.h): width and height (0 for a handle
// without a texture) and the reference count (0 for a handle of 0 or below
// or a free entry).
int32_t QoTexWidth(int32_t handle);
int32_t QoTexHeight(int32_t handle);
int32_t QoTexRefCount(int32_t handle);

// A scene's textures: handles and pointers to 16-byte identities, `count` of
// each.
struct QoSceneTextures {
    int32_t* handles;
    const uint8_t* const* identities;
    int32_t count;
};
constexpr int32_t kQoSceneTexShared = 0x4000;
// Without bit 0x4000 the stored handle. With it, the newest loaded texture
// (largest age stamp) whose valid identity equals the scene's identity at the
// index (bit cleared): its reference count raised, its handle stored at the
// index and returned. 0 when none matches, and for an index outside the
// scene's arrays.
int32_t QoSceneTexHandle(QoSceneTextures* scene, int32_t index);

// The free list of texture records: the pool the texture system carves at
// start-up (QoTexPoolInit, davade/qo3d/qotexdecode.h), and the records given
// back to it. Take removes and clears the first record (null when the list
// is empty), Give puts one back at the front. QoTexPoolHead is the first
// free record, QoTexPoolCount the number of records the pool was made with.
extern QoTexture* QoTexPoolHead;
extern int32_t QoTexPoolCount;
QoTexture* QoTexRecordTake();
void QoTexRecordGive(QoTexture* texture);

// Bits per texel of the level layouts: 1 and 2: 4 (blocks of 4 x 4); 6: 8
// (blocks); 7 and 11: 32; 8: 64; 9: 128; any other format 0.
// The layout of level n among levels 0 to lastLevel, each half the size of
// the one before (block formats at least 4 x 4, others at least 1 x 1): its
// byte offset (the sizes of the levels before it, plus facesBefore whole
// chains when wholeChain is set), its size, and the unit (the block size, or
// the bytes of a texel). False, with zeros, for a level outside 0 to
// lastLevel (at most 31), a negative size or faces count, or a result beyond
// 32 bits.
bool QoTexLevelLayout(int32_t width, int32_t height, int32_t format, int32_t lastLevel,
                      bool wholeChain, int32_t level, int32_t facesBefore, uint32_t* offset,
                      uint32_t* size, uint32_t* unit);

// Describes the record from a texture file header (the 4-byte magic "DDS "
// and the 124-byte description): the format from the FourCC ("DXT1" 1,
// "DXT2" 3, "DXT3" 4, "DXT4" 5, "DXT5" 6, 113 8, 116 9), the cube flag
// (complex surface with the cube bit and all six face bits), the layout word
// 4, width, height and the mip count (0 read as 1). Returns the format id;
// 0, with the record unchanged and a report, for a short header, a wrong
// magic or description size, a FourCC outside the list, a width or height
// outside 1 to 4096, or more mip levels than the chain has.
int32_t QoTexRecordFromDDS(QoTexture* texture, const void* header, size_t size);

// An 8-byte DXT1 block of colours a and b (engine colour words, red in the
// low byte) as 5-6-5 words, and four zero index bytes.
void QoTexSolidBlock(void* block, uint32_t a, uint32_t b);

// The engine format id of a device format: 102 for 8-bit ARGB and XRGB, 104
// for D24S8, 114 for L8, 111 and 113 for the device's depth texture and
// depth-stencil formats, and the ids of the other formats engine records
// use; 0 for any other format.
int32_t QoD3DFormatToTexType(uint32_t format);

// Every pool record released and free, the free list empty and the count 0.
void QoTexPoolResetForTests();
