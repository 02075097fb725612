// Copies between surfaces: colour fills, scaled and converting stretches,
// updates from system memory (textures through their dirty regions), and
// reading targets and the front buffer back.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/device_state.h"
#include "platform/gfx/format.h"

namespace plat::gfx {
namespace {

// More rectangles than this in a dirty region become their bounding box.
constexpr size_t kCopyMaxDirtyRects = 16;

// The rectangle a call names (null: the whole surface), or false when it is
// empty or leaves the surface.
bool copyArea(const Surface* s, const Rect* rect, Rect* out) {
    if (!rect) {
        *out = Rect{0, 0, int32_t(s->width()), int32_t(s->height())};
        return true;
    }
    // The signs are tested first, so the casts to unsigned below cannot turn a negative edge into
    // a large valid one. A rectangle that sticks out is refused, not cut.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        uint32_t(rect->right) > s->width() || uint32_t(rect->bottom) > s->height())
        return false;
    *out = *rect;
    return true;
}

// Block formats copy whole blocks: an edge must fall on a block edge or on
// the surface's edge.
bool copyBlockAligned(const FormatInfo& info, const Rect& r, const Surface* s) {
    if (!info.block)
        return true;
    // Or-ing left and top tests both for a multiple of 4 at once. On a surface 10 wide, a right
    // edge of 4, 8 or 10 passes and 9 does not.
    return !((r.left | r.top) & 3) && (!(r.right & 3) || uint32_t(r.right) == s->width()) &&
           (!(r.bottom & 3) || uint32_t(r.bottom) == s->height());
}

// Copies the bytes of `r` of `src` to (dx, dy) of `dst`: same format, within both.
void copyBytes(Surface* dst, uint32_t dx, uint32_t dy, const Surface* src, const Rect& r) {
    // Row and column offsets count in blocks for block formats: a rectangle with top 8 starts at
    // block row 2. Rows are copied with memcpy, so the two surfaces must not share memory.
    const FormatInfo& info = *formatInfo(src->format());
    uint32_t unit = info.block ? 4 : 1;
    size_t rowBytes = formatRowBytes(info, uint32_t(r.right - r.left));
    uint32_t rows = formatRows(info, uint32_t(r.bottom - r.top));
    const uint8_t* from = src->bits() + size_t(uint32_t(r.top) / unit) * src->pitch() +
                          size_t(uint32_t(r.left) / unit) * info.bytes;
    uint8_t* to = dst->bits() + size_t(dy / unit) * dst->pitch() + size_t(dx / unit) * info.bytes;
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(to + size_t(y) * dst->pitch(), from + size_t(y) * src->pitch(), rowBytes);
}

bool copySameShape(const Surface* a, const Surface* b) {
    return a->width() == b->width() && a->height() == b->height() && a->format() == b->format();
}

// These two formats share their byte layout and differ only in whether the top byte means
// anything, which lets copyStretchLinearWords() work on the words directly.
bool copyIsEightBitWord(Format f) { return f == kFormatA8R8G8B8 || f == kFormatX8R8G8B8; }

// Where destination column (or row) i of `dn` falls in a source span of
// `sn` starting at `first`, pixel centres matched: the pixel below and the
// weight of the one after it, in 1/256 and as a float.
struct CopyTap {
    // i0 and i1 are positions in the source surface, with the start of the span already added.
    // f256 stays within 0 to 255, and the weight of i0 is 256 - f256.
    uint32_t i0;
    uint32_t i1;
    uint32_t f256;
    float f;
};

// Integer arithmetic keeps the position exact. For i 1 with dn 4 and sn 2, num is 3 * 2 - 4 = 2
// and den is 8, so i0 is 0, f256 is (2 * 256 + 4) / 8 = 64 and f is 0.25. Both dn and sn must be
// at least 1.
CopyTap copyTap(uint32_t i, uint32_t dn, uint32_t sn, uint32_t first) {
    // Source position (i + 0.5) * sn / dn - 0.5, in units of 1 / (2 dn).
    int64_t num = int64_t(2 * uint64_t(i) + 1) * sn - dn;
    uint64_t den = 2 * uint64_t(dn);
    CopyTap t{0, 0, 0, 0.0f};
    // When enlarging, the first destination centres lie before the first source centre and num is
    // negative. They keep the zeros above and take the first pixel alone.
    if (num > 0) {
        t.i0 = uint32_t(uint64_t(num) / den);
        uint64_t rest = uint64_t(num) % den;
        t.f256 = uint32_t((rest * 256 + dn) / den);
        t.f = float(double(rest) / double(den));
        // Rounding can bring the weight up to a full 256. That is the next pixel with weight 0,
        // and the float weight is reset along with it so that both describe the same spot.
        if (t.f256 == 256) {
            ++t.i0;
            t.f256 = 0;
            t.f = 0.0f;
        }
    }
    // The last pixel has none after it inside the span, so it is taken alone. Pixels beyond the
    // source rectangle are never blended in, even where the surface goes on.
    if (t.i0 >= sn - 1) {
        t.i0 = sn - 1;
        t.f256 = 0;
        t.f = 0.0f;
    }
    t.i1 = std::min(t.i0 + 1, sn - 1);
    // Added last, because the limits above are relative to the span.
    t.i0 += first;
    t.i1 += first;
    return t;
}

// The source pixel nearest to the centre of destination pixel i.
uint32_t copyNearest(uint32_t i, uint32_t dn, uint32_t sn, uint32_t first) {
    // The position (i + 0.5) * sn / dn rounded down, in integers. Reducing 4 pixels to 2 picks 1 *
    // 4 / 4 = 1 and 3 * 4 / 4 = 3. For i below dn the result stays inside the span, and with equal
    // sizes it is simply first + i.
    return first + uint32_t((2 * uint64_t(i) + 1) * sn / (2 * uint64_t(dn)));
}

// A stretch from a rectangle of one surface to one of another.
struct CopyStretch {
    // Both rectangles must be non-empty and lie within their surfaces, as copyArea() ensures: the
    // taps divide by dw and dh and subtract 1 from sw and sh.
    CopyStretch(const Surface* from, const Rect& fromRect, Surface* to, const Rect& toRect)
        : src(from),
          dst(to),
          sr(fromRect),
          dr(toRect),
          si(*formatInfo(from->format())),
          di(*formatInfo(to->format())),
          sw(uint32_t(fromRect.right - fromRect.left)),
          sh(uint32_t(fromRect.bottom - fromRect.top)),
          dw(uint32_t(toRect.right - toRect.left)),
          dh(uint32_t(toRect.bottom - toRect.top)) {}

    // Takes positions in the whole surface, because taps and nearest pixels already include the
    // rectangle's start. outRow() instead counts rows from the top of the destination rectangle.
    const uint8_t* in(uint32_t x, uint32_t y) const {
        return src->bits() + size_t(y) * src->pitch() + size_t(x) * si.bytes;
    }
    uint8_t* outRow(uint32_t y) const {
        return dst->bits() + size_t(uint32_t(dr.top) + y) * dst->pitch() +
               size_t(uint32_t(dr.left)) * di.bytes;
    }
    std::vector<CopyTap> columnTaps() const {
        // The horizontal taps are the same for each row, so they are worked out once for a
        // stretch.
        std::vector<CopyTap> columns(dw);
        for (uint32_t x = 0; x < dw; ++x)
            columns[x] = copyTap(x, dw, sw, uint32_t(sr.left));
        return columns;
    }

    const Surface* src;
    Surface* dst;
    Rect sr;
    Rect dr;
    const FormatInfo& si;
    const FormatInfo& di;
    uint32_t sw, sh, dw, dh;
};

void copyStretchPoint(const CopyStretch& st) {
    std::vector<uint32_t> columns(st.dw);
    for (uint32_t x = 0; x < st.dw; ++x)
        columns[x] = copyNearest(x, st.dw, st.sw, uint32_t(st.sr.left));
    // With equal formats the bytes are copied as they are, which avoids any change from a trip
    // through floats.
    bool same = st.src->format() == st.dst->format();
    for (uint32_t y = 0; y < st.dh; ++y) {
        uint32_t sy = copyNearest(y, st.dh, st.sh, uint32_t(st.sr.top));
        uint8_t* out = st.outRow(y);
        for (uint32_t x = 0; x < st.dw; ++x) {
            const uint8_t* in = st.in(columns[x], sy);
            if (same) {
                std::memcpy(out + size_t(x) * st.di.bytes, in, st.di.bytes);
            } else {
                float rgba[4];
                unpackColour(st.src->format(), in, rgba);
                packColour(st.dst->format(), rgba, out + size_t(x) * st.di.bytes);
            }
        }
    }
}

// Bilinear between 32-bit words of 8-bit channels, weights in 1/256: each
// source row is first blended across (channels x 256), then two rows down.
void copyStretchLinearWords(const CopyStretch& st) {
    // The top byte of an X8 source is undefined, so it is read as full alpha. For an X8
    // destination the byte is written as 0xFF in the same way, whatever the blend gave.
    uint32_t srcAlpha = st.src->format() == kFormatX8R8G8B8 ? 0xFF000000u : 0;
    uint32_t dstAlpha = st.dst->format() == kFormatX8R8G8B8 ? 0xFF000000u : 0;
    std::vector<CopyTap> columns = st.columnTaps();
    // Two blended rows, kept while the next destination row reads them too.
    std::vector<uint32_t> across[2] = {std::vector<uint32_t>(size_t(st.dw) * 4),
                                       std::vector<uint32_t>(size_t(st.dw) * 4)};
    // The source row held in each buffer, -1 for none.
    int64_t held[2] = {-1, -1};
    auto blendAcross = [&](uint32_t sy, std::vector<uint32_t>& out) {
        for (uint32_t x = 0; x < st.dw; ++x) {
            const CopyTap& t = columns[x];
            uint32_t a;
            uint32_t b;
            std::memcpy(&a, st.in(t.i0, sy), 4);
            std::memcpy(&b, st.in(t.i1, sy), 4);
            a |= srcAlpha;
            b |= srcAlpha;
            for (uint32_t c = 0; c < 4; ++c) {
                uint32_t ca = (a >> (8 * c)) & 0xFF;
                uint32_t cb = (b >> (8 * c)) & 0xFF;
                // At most 255 * 256 = 65280, and times 256 again in the vertical blend it still
                // fits 32 bits with the rounding term.
                out[size_t(x) * 4 + c] = ca * (256 - t.f256) + cb * t.f256;
            }
        }
    };
    // Returns the blended source row, working it out only if neither buffer holds it. The result
    // refers to a buffer, so the caller passes as `keep` the row it is still using, which must not
    // be overwritten.
    auto rowFor = [&](uint32_t sy, int64_t keep) -> const std::vector<uint32_t>& {
        for (int k = 0; k < 2; ++k) {
            if (held[k] == int64_t(sy))
                return across[k];
        }
        // Replace the row that is not the other one asked for now.
        int k = held[0] == keep ? 1 : 0;
        // When enlarging, rows 0 and 1 may be followed by 1 and 2: row 1 is found in its buffer,
        // and row 2 replaces row 0 because row 1 is the one to keep.
        blendAcross(sy, across[k]);
        held[k] = sy;
        return across[k];
    };
    for (uint32_t y = 0; y < st.dh; ++y) {
        CopyTap t = copyTap(y, st.dh, st.sh, uint32_t(st.sr.top));
        // The top row is fetched first and then protected by the second call. At the last source
        // row both are the same row and refer to one buffer.
        const std::vector<uint32_t>& top = rowFor(t.i0, -1);
        const std::vector<uint32_t>& bottom = rowFor(t.i1, t.i0);
        uint8_t* out = st.outRow(y);
        for (uint32_t x = 0; x < st.dw; ++x) {
            uint32_t word = 0;
            for (uint32_t c = 0; c < 4; ++c) {
                // The two weights multiply to a scale of 65536, and adding half of it rounds to
                // nearest. Values 0 and 255 with a horizontal weight of 64 give 16320 in both
                // rows; times 256 plus 32768, shifted by 16, that is 64, from an exact 63.75.
                uint32_t v = (top[size_t(x) * 4 + c] * (256 - t.f256) +
                              bottom[size_t(x) * 4 + c] * t.f256 + 32768) >>
                             16;
                word |= v << (8 * c);
            }
            word |= dstAlpha;
            std::memcpy(out + size_t(x) * 4, &word, 4);
        }
    }
}

// Bilinear through four floats a pixel, for every other pair of colour formats.
void copyStretchLinearFloats(const CopyStretch& st) {
    std::vector<CopyTap> columns = st.columnTaps();
    auto sample = [&](uint32_t sx, uint32_t sy, float rgba[4]) {
        unpackColour(st.src->format(), st.in(sx, sy), rgba);
    };
    for (uint32_t y = 0; y < st.dh; ++y) {
        CopyTap ty = copyTap(y, st.dh, st.sh, uint32_t(st.sr.top));
        uint8_t* out = st.outRow(y);
        for (uint32_t x = 0; x < st.dw; ++x) {
            const CopyTap& tx = columns[x];
            // The first digit is the row and the second the column: p01 is the upper row's right
            // pixel.
            float p00[4], p01[4], p10[4], p11[4], v[4];
            sample(tx.i0, ty.i0, p00);
            sample(tx.i1, ty.i0, p01);
            sample(tx.i0, ty.i1, p10);
            sample(tx.i1, ty.i1, p11);
            for (int c = 0; c < 4; ++c) {
                float top = p00[c] + (p01[c] - p00[c]) * tx.f;
                float bottom = p10[c] + (p11[c] - p10[c]) * tx.f;
                v[c] = top + (bottom - top) * ty.f;
            }
            packColour(st.dst->format(), v, out + size_t(x) * st.di.bytes);
        }
    }
}

// A dirty rectangle of level 0 as it falls on level `level` of a w x h
// level: grown outwards to whole pixels (and to whole blocks).
bool copyDirtyOnLevel(const Rect& r, uint32_t level, uint32_t w, uint32_t h, bool block,
                      Rect* out) {
    // Left and top round down and right and bottom round up, so a pixel touched only in part is
    // copied too. On level 1, columns 3 to 5 become 3 >> 1 = 1 to (5 + 1) >> 1 = 3.
    uint32_t add = (1u << level) - 1;
    auto l = uint32_t(r.left) >> level;
    auto t = uint32_t(r.top) >> level;
    uint32_t rr = std::min((uint32_t(r.right) + add) >> level, w);
    uint32_t b = std::min((uint32_t(r.bottom) + add) >> level, h);
    // The edges move out to multiples of 4, but not past the level, whose last block may be
    // partial. Columns 1 to 3 become 0 to 4 on a level at least 4 wide.
    if (block) {
        l &= ~3u;
        t &= ~3u;
        rr = std::min((rr + 3) & ~3u, w);
        b = std::min((b + 3) & ~3u, h);
    }
    // The cut to the level can leave nothing. Level 1 of a texture 5 wide has 2 columns, and the
    // dirty column 4 to 5 maps to 2 to 3, which lies outside.
    if (l >= rr || t >= b)
        return false;
    *out = Rect{int32_t(l), int32_t(t), int32_t(rr), int32_t(b)};
    return true;
}

// Once the region is whole, further rectangles add nothing. A rectangle that covers the level
// turns it whole and drops the list, so `whole` and a filled list do not occur together here.
void copyAddDirty(DirtyRegion& d, const Rect& r, uint32_t w, uint32_t h) {
    if (d.whole)
        return;
    if (r.left == 0 && r.top == 0 && uint32_t(r.right) == w && uint32_t(r.bottom) == h) {
        d.whole = true;
        d.rects.clear();
        return;
    }
    d.rects.push_back(r);
    // The rectangle that goes over the limit collapses the list to one box around them all. The
    // box may cover clean pixels, which costs extra copying but misses nothing, and the list then
    // grows again from one entry.
    if (d.rects.size() > kCopyMaxDirtyRects) {
        Rect box = d.rects[0];
        for (const Rect& x : d.rects) {
            box.left = std::min(box.left, x.left);
            box.top = std::min(box.top, x.top);
            box.right = std::max(box.right, x.right);
            box.bottom = std::max(box.bottom, x.bottom);
        }
        d.rects.assign(1, box);
    }
}

Result copyAddDirtyRect(DirtyRegion& d, const Surface* top, const Rect* rect) {
    Rect r;
    if (!top || !copyArea(top, rect, &r))
        return kInvalidCall;
    copyAddDirty(d, r, top->width(), top->height());
    return kOk;
}

}  // namespace

// ---------------------------------------------------------------------------
// Dirty regions

void DeviceState::surfaceWritten(Surface* s) { s->decode(); }

void DeviceState::markDirty(Surface* s, const Rect* rect) {
    // A surface without a container, or with a face beyond the texture's regions, has nothing to
    // mark.
    auto* texture = static_cast<BaseTexture*>(s->container_);
    if (!texture || s->face_ >= texture->dirty_.size())
        return;
    Surface* top = texture->getType() == kRtypeCubeTexture
                       ? static_cast<CubeTexture*>(texture)->face(s->face_, 0)
                       : static_cast<Texture*>(texture)->level(0);
    uint32_t w0 = top->width();
    uint32_t h0 = top->height();
    Rect r{0, 0, int32_t(w0), int32_t(h0)};
    // Regions are kept in level 0 pixels whichever level was written. Without a rectangle, all of
    // level 0 is marked.
    if (rect) {
        // A level pixel covers 2^level level-0 pixels; the last row and
        // column of a level also cover what an odd size leaves over.
        uint32_t level = s->level_;
        r.left = int32_t(std::min(uint32_t(rect->left) << level, w0));
        r.top = int32_t(std::min(uint32_t(rect->top) << level, h0));
        // Level 1 of a texture 5 wide has 2 columns. Its right edge 2 shifted up gives only 4, so
        // an edge at the level's end is taken as the full 5 instead.
        r.right = uint32_t(rect->right) == s->width()
                      ? int32_t(w0)
                      : int32_t(std::min(uint32_t(rect->right) << level, w0));
        r.bottom = uint32_t(rect->bottom) == s->height()
                       ? int32_t(h0)
                       : int32_t(std::min(uint32_t(rect->bottom) << level, h0));
    }
    copyAddDirty(texture->dirty_[s->face_], r, w0, h0);
}

Result Texture::addDirtyRect(const Rect* rect) {
    DeviceLock lock(deviceState());
    // A plain texture has a single region, at index 0, where a cube texture has one for each face.
    // The rectangle is in level 0 pixels, and null marks the whole level.
    return copyAddDirtyRect(dirty_[0], level(0), rect);
}

Result CubeTexture::addDirtyRect(uint32_t faceIndex, const Rect* rect) {
    DeviceLock lock(deviceState());
    if (faceIndex >= 6)
        return kInvalidCall;
    return copyAddDirtyRect(dirty_[faceIndex], face(faceIndex, 0), rect);
}

// ---------------------------------------------------------------------------
// Copies

Result Device::colorFill(Surface* surface, const Rect* rect, uint32_t colour) {
    DeviceCall call(this, Op::ColorFill);
    Rect r;
    // A surface that belongs to a texture must be a render target; one without a container needs
    // no such usage. copyArea() comes last, after the null check, and also fills in `r`.
    if (!surface || surface->locked() || surface->pool() != kPoolDefault ||
        (surface->container_ && !(surface->usage() & kUsageRenderTarget)) ||
        !copyArea(surface, rect, &r))
        return call.done(kInvalidCall);
    const FormatInfo* info = formatInfo(surface->format());
    if (info->block || info->depth)
        return call.done(kInvalidCall);
    float rgba[4];
    colourWordToFloats(colour, rgba);
    uint8_t value[16] = {};
    packColour(surface->format(), rgba, value);
    fillSurfaceRect(surface, r, value, info->bytes);
    return kOk;
}

Result Device::stretchRect(Surface* source, const Rect* sourceRect, Surface* dest,
                           const Rect* destRect, uint32_t filter) {
    DeviceCall call(this, Op::StretchRect);
    Rect sr;
    Rect dr;
    // Copying a surface onto itself is refused, which also keeps the row copies from overlapping.
    if (!source || !dest || source == dest || source->locked() || dest->locked() ||
        source->pool() != kPoolDefault || dest->pool() != kPoolDefault || filter > kFilterLinear ||
        !copyArea(source, sourceRect, &sr) || !copyArea(dest, destRect, &dr))
        return call.done(kInvalidCall);
    const FormatInfo& si = *formatInfo(source->format());
    const FormatInfo& di = *formatInfo(dest->format());
    if (si.depth || di.depth) {
        // Depth: the whole surface into one of the same size and format.
        if (!(source->usage() & kUsageDepthStencil) || !(dest->usage() & kUsageDepthStencil) ||
            !copySameShape(source, dest) || sourceRect || destRect)
            return call.done(kInvalidCall);
        copyBytes(dest, 0, 0, source, sr);
        return kOk;
    }
    // Colour: from a target or an offscreen plain surface into a target.
    if (si.block || di.block || !(dest->usage() & kUsageRenderTarget) ||
        (source->container_ && !(source->usage() & kUsageRenderTarget)))
        return call.done(kInvalidCall);
    // Equal sizes need no filter, since each destination centre falls exactly on a source centre.
    // Such a copy moves bytes when the formats match, and otherwise goes through the point stretch
    // for the conversion alone, even if linear filtering was asked for.
    bool sameSize =
        sr.right - sr.left == dr.right - dr.left && sr.bottom - sr.top == dr.bottom - dr.top;
    if (sameSize && source->format() == dest->format())
        copyBytes(dest, uint32_t(dr.left), uint32_t(dr.top), source, sr);
    else if (filter != kFilterLinear || sameSize)
        copyStretchPoint(CopyStretch(source, sr, dest, dr));
    else if (copyIsEightBitWord(source->format()) && copyIsEightBitWord(dest->format()))
        copyStretchLinearWords(CopyStretch(source, sr, dest, dr));
    else
        copyStretchLinearFloats(CopyStretch(source, sr, dest, dr));
    return kOk;
}

Result Device::updateSurface(Surface* source, const Rect* sourceRect, Surface* dest,
                             const Point* destPoint) {
    DeviceCall call(this, Op::UpdateSurface);
    Rect sr;
    if (!source || !dest || source->locked() || dest->locked() ||
        source->pool() != kPoolSystemMem || dest->pool() != kPoolDefault ||
        source->format() != dest->format() || !copyArea(source, sourceRect, &sr))
        return call.done(kInvalidCall);
    const FormatInfo& info = *formatInfo(source->format());
    if (info.depth)
        return call.done(kInvalidCall);
    int32_t dx = destPoint ? destPoint->x : 0;
    int32_t dy = destPoint ? destPoint->y : 0;
    Rect dr{dx, dy, dx + (sr.right - sr.left), dy + (sr.bottom - sr.top)};
    // The target rectangle takes its size from the source and must fit entirely, as nothing is
    // cut. copyArea() may read and write the same `dr`, because it finishes its checks before
    // storing. In block formats both rectangles must keep to block edges.
    if (dx < 0 || dy < 0 || !copyArea(dest, &dr, &dr) || !copyBlockAligned(info, sr, source) ||
        !copyBlockAligned(info, dr, dest))
        return call.done(kInvalidCall);
    copyBytes(dest, uint32_t(dx), uint32_t(dy), source, sr);
    // Comes after the copy, because it makes the destination decode the bytes it now holds.
    call.state().surfaceWritten(dest);
    return kOk;
}

Result Device::updateTexture(BaseTexture* source, BaseTexture* dest) {
    DeviceCall call(this, Op::UpdateTexture);
    DeviceState& s = call.state();
    if (!source || !dest || source == dest || source->getType() != dest->getType() ||
        source->pool() != kPoolSystemMem || dest->pool() != kPoolDefault ||
        (source->getType() != kRtypeTexture && source->getType() != kRtypeCubeTexture))
        return call.done(kInvalidCall);
    bool cube = source->getType() == kRtypeCubeTexture;
    auto levelOf = [cube](BaseTexture* t, uint32_t face, uint32_t level) {
        return cube ? static_cast<CubeTexture*>(t)->face(face, level)
                    : static_cast<Texture*>(t)->level(level);
    };
    // The destination's top level matches the source level of its size.
    Surface* top = levelOf(dest, 0, 0);
    uint32_t offset = 0;
    // With a source 256 wide and a destination 128 wide, offset becomes 1, and destination level l
    // is then fed from source level l + 1. Only widths are compared on the way; the check below
    // also requires equal height and format.
    while (offset < source->getLevelCount() && levelOf(source, 0, offset)->width() > top->width())
        ++offset;
    // The source must still have a level for each destination level after skipping `offset` of
    // them.
    if (offset >= source->getLevelCount() || !copySameShape(levelOf(source, 0, offset), top) ||
        source->getLevelCount() - offset < dest->getLevelCount())
        return call.done(kInvalidCall);
    uint32_t faces = cube ? 6 : 1;
    // Locks on all faces and levels are checked before the first copy, so a refused call leaves
    // the destination and the dirty regions as they were.
    for (uint32_t f = 0; f < faces; ++f) {
        for (uint32_t l = 0; l < dest->getLevelCount(); ++l) {
            if (levelOf(source, f, l + offset)->locked() || levelOf(dest, f, l)->locked())
                return call.done(kInvalidCall);
        }
    }
    bool block = formatInfo(top->format())->block;
    for (uint32_t f = 0; f < faces; ++f) {
        // A face with nothing marked is skipped, so repeated updates of an unchanged texture copy
        // no pixels.
        DirtyRegion& dirty = source->dirty_[f];
        if (!dirty.whole && dirty.rects.empty())
            continue;
        Surface* sourceTop = levelOf(source, f, 0);
        std::vector<Rect> rects = dirty.rects;
        // A whole region keeps no list, so one rectangle over the source's level 0 stands for it,
        // and both cases share the loop below.
        if (dirty.whole)
            rects.assign(1, Rect{0, 0, int32_t(sourceTop->width()), int32_t(sourceTop->height())});
        for (uint32_t l = 0; l < dest->getLevelCount(); ++l) {
            Surface* from = levelOf(source, f, l + offset);
            Surface* to = levelOf(dest, f, l);
            for (const Rect& r : rects) {
                Rect area;
                // The rectangles are in pixels of the source's level 0, so they are scaled by l +
                // offset and not by l. The same area serves both surfaces, as matching levels have
                // equal sizes.
                if (copyDirtyOnLevel(r, l + offset, from->width(), from->height(), block, &area))
                    copyBytes(to, uint32_t(area.left), uint32_t(area.top), from, area);
            }
            s.surfaceWritten(to);
        }
        // Cleared only after all levels of the face are done, since each one reads the same
        // rectangles. The region belongs to the source, so a later update, even into another
        // texture, copies only what was marked since.
        dirty.whole = false;
        dirty.rects.clear();
    }
    return kOk;
}

Result Device::getRenderTargetData(Surface* renderTarget, Surface* dest) {
    DeviceCall call(this, Op::GetRenderTargetData);
    // The two surfaces must match in size and format: this reads back whole targets and neither
    // scales nor converts.
    if (!renderTarget || !dest || renderTarget->locked() || dest->locked() ||
        !(renderTarget->usage() & kUsageRenderTarget) || renderTarget->pool() != kPoolDefault ||
        dest->pool() != kPoolSystemMem || !copySameShape(renderTarget, dest))
        return call.done(kInvalidCall);
    copyBytes(dest, 0, 0, renderTarget,
              Rect{0, 0, int32_t(dest->width()), int32_t(dest->height())});
    return kOk;
}

Result Device::getFrontBufferData(uint32_t swapChain, Surface* dest) {
    DeviceCall call(this, Op::GetFrontBufferData);
    DeviceState& s = call.state();
    if (swapChain != 0 || !dest || dest->locked() || dest->format() != kFormatA8R8G8B8 ||
        dest->pool() != kPoolSystemMem)
        return call.done(kInvalidCall);
    // A front width of 0 means that no frame has been presented. The destination must then have
    // the back buffer's size and is filled with opaque black.
    bool presented = s.frontWidth != 0;
    uint32_t w = presented ? s.frontWidth : s.present.backBufferWidth;
    uint32_t h = presented ? s.frontHeight : s.present.backBufferHeight;
    if (dest->width() != w || dest->height() != h)
        return call.done(kInvalidCall);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = dest->bits() + size_t(y) * dest->pitch();
        if (presented) {
            // Presented rows follow each other without padding, w pixels apart, while the
            // destination's rows are a pitch apart, so they are copied one by one.
            std::memcpy(row, s.presentScratch.data() + size_t(y) * w, size_t(w) * 4);
        } else {
            for (uint32_t x = 0; x < w; ++x) {
                uint32_t black = 0xFF000000u;
                std::memcpy(row + size_t(x) * 4, &black, 4);
            }
        }
    }
    return kOk;
}

}  // namespace plat::gfx
