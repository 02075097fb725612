// Small full-screen passes that copy a texture into the current targets,
// restore the scene depth from a depth texture or combine two textures;
// the clear of the current targets for the capture tools; and the release
// of a font's or material's texture.
//
// Render thread, device lock held. Each pass draws into whatever target
// state is current and leaves the states as its comment says.
#pragma once

#include <cstdint>

struct QoTexture;

// The pass's texture descriptor filters for a bound texture: magnification
// and minification linear (point for a texture of no size), no mip filter;
// the addressing kept.
uint32_t QoPostCopyFilters(const QoTexture* texture, uint32_t packed);

// The depth-write program with the depth texture on stage 5 (its descriptor
// as it is) and c175 ("depth_modifiers") = (a, b, 0, 0): colour writes off,
// pass preset 1 (depth test and writes on, function always); colour writes
// on for all channels after.
void QoPostWriteDepth(QoTexture* depth, float a, float b);
// The texture copied with the one-tap copy program from stage 0, which is
// unbound after.
void QoPostCopyTexture(QoTexture* texture);
// The depth-write program from stage 5 with c175 = (1, 0, 0, 0), states as
// they are; stage 5 unbound after.
void QoPostDepthFromTexture(QoTexture* depth);
// Colour from stage 0 and depth from stage 5 (c175 = (1, 0, 0, 0)) under
// pass preset 1, then pass preset 0; both stages unbound after.
void QoPostDepthAndColour(QoTexture* colour, QoTexture* depth);
// The sum of A (stage 0) and B (stage 1); both unbound after.
void QoPostCombineTwo(QoTexture* a, QoTexture* b);
// QoRndrClear of the current targets, no rectangles.
void QoPostClearTargets(uint32_t flags, uint32_t colour, float depth);

// A font or material record's hold on a texture.
struct QoTextureHoldRecord {
    uint8_t flags;  // bit 0: the texture's table slot is not the record's to free
    QoTexture* texture;
};
// The texture's in-use bit cleared, its device objects released and, unless
// the record's bit 0 is set, its table slot given back. 0 for a null record
// or one without a texture, 1 otherwise.
int32_t QoRndrTextureRelease(QoTextureHoldRecord* record);
