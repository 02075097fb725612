// Device vertex declarations made from the engine's vertex format words, one
// per format, kept in a table sorted by format word; and declarations made
// from explicit element slots.
//
// A format word names the elements of stream 0 in this order (the stride is
// the sum of their sizes): position (bit 0) or morph positions from streams
// 1 and 2 (bit 28); normal, tangent and second tangent, each as three floats
// or packed in 4 bytes; colours 0 and 1; texture coordinates by the value of
// bits 11-13 (in half floats with bit 27); blend weights and blend indices,
// as floats or packed; two packed extras (bit 26); and a second position
// read from stream 1 (bit 22). Packed elements are colour words below shader
// level 2 and four normalised bytes from level 2 (blend indices: four bytes).
#pragma once

#include <cstdint>

namespace plat::gfx {
class VertexDeclaration;
}  // namespace plat::gfx

struct QoVtxDecl;

enum : uint32_t {
    kQoVtxFmtPosition = 1u << 0,
    kQoVtxFmtNormal = 1u << 2,
    kQoVtxFmtNormalPacked = (1u << 3) | (1u << 19) | (1u << 23),
    kQoVtxFmtTangent = 1u << 4,
    kQoVtxFmtTangentPacked = (1u << 5) | (1u << 24),
    kQoVtxFmtBinormal = 1u << 6,
    kQoVtxFmtBinormalPacked = (1u << 7) | (1u << 25),
    kQoVtxFmtColour0 = 1u << 8,
    kQoVtxFmtColour1 = (1u << 9) | (1u << 10),
    kQoVtxFmtTexShift = 11,  // 3 bits: 1 one pair, 2 one quad, 3 a quad and a pair, 4 two quads
    kQoVtxFmtTexMask = 7u << 11,
    kQoVtxFmtBlendWeights = 1u << 14,
    kQoVtxFmtBlendWeightsPacked = 1u << 15,
    kQoVtxFmtBlendIndices = 1u << 16,
    kQoVtxFmtBlendIndicesPacked = 1u << 17,
    kQoVtxFmtSecondPosition = 1u << 22,
    kQoVtxFmtExtras = 1u << 26,
    kQoVtxFmtTexHalf = 1u << 27,
    kQoVtxFmtMorph = 1u << 28,
};

constexpr int32_t kQoVtxDeclCacheSize = 256;

// The declaration of a format word, from the table or made and added to it
// (under the device lock); the stride goes to *stride when given. Null when
// the device refuses the declaration or the table is full (reported); a
// refused declaration is not kept, so a later call asks again.
plat::gfx::VertexDeclaration* QoRndrVertexDecl(uint32_t format, int32_t* stride);
// A declaration from per-stream tables of 16 slots {offset, type code 1-9}:
// a slot takes part when its bit is set in slotMask and its type is nonzero.
// Elements follow stream by stream and slot by slot. Slots 6 and 8 mean
// nothing and are passed over, as are type codes above 9. The caller owns
// the declaration; null when the device refuses it.
plat::gfx::VertexDeclaration* QoRndrVertexDeclFromSlots(const QoVtxDecl* slots, int32_t streamCount,
                                                        uint32_t slotMask);

// Formats in the table.
int32_t QoRndrVertexDeclCount();
// Releases every declaration of the table and empties it (before the device
// that made them goes).
void QoRndrVertexDeclCacheClear();
