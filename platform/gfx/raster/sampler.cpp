// Texture reads of a draw's programs: the bound textures with their sampler
// states, the level of detail from a quad's derivatives, point and linear
// filtering, mip levels, the address modes, cube faces and volume slices,
// and every stored format.
//
// Texel (i, j) of a level W x H texels covers the coordinates i / W to
// (i + 1) / W and j / H to (j + 1) / H. A point read takes the texel under
// the coordinate; a linear one weighs the four texels whose centres surround
// it (at u W - 0.5, v H - 0.5; eight in a volume). Texel numbers outside the
// level are brought back into it by the address mode, or read the border
// colour.
//
// The level of detail is log2 of the longer of the coordinates' two screen
// steps (ddx, ddy) measured in texels of the top level, plus the read's own
// bias (tex2Dbias) and MIPMAPLODBIAS; tex2Dlod gives it directly (plus
// MIPMAPLODBIAS). Up to 0 the texture is magnified: MAGFILTER at the base
// level (MAXMIPLEVEL). Above 0 it is minified with MINFILTER: without a mip
// filter at the base level, with the point mip filter at the nearest level,
// with the linear one between the two nearest; levels above the base one
// and below the last are never read. So a bias of -10 reads the base level
// alone.
//
// Flat textures of 32-bit texels (A8R8G8B8, X8R8G8B8 and the decoded
// copies of block formats) are read several lanes at a time by
// sampler_lanes.cpp, to the same bits; this file's lane-by-lane reads take
// every other texture and are the reference the vectorised ones match.
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gfx/format.h"
#include "platform/gfx/raster/raster_internal.h"

namespace plat::gfx::raster {
namespace {

// byte / 255 for each byte (the value unpackColour gives).
struct SamplerUnormTable {
    float v[256];
};
constexpr SamplerUnormTable samplerMakeUnorm() {
    SamplerUnormTable t{};
    for (int i = 0; i < 256; ++i)
        t.v[i] = float(i) / 255.0f;
    return t;
}
constexpr SamplerUnormTable kSamplerUnorm = samplerMakeUnorm();

SampleAddress samplerAddress(uint32_t value) {
    switch (value) {
        case kAddressMirror:
            return SampleAddress::Mirror;
        case kAddressClamp:
            return SampleAddress::Clamp;
        case kAddressBorder:
            return SampleAddress::Border;
        case kAddressMirrorOnce:
            return SampleAddress::MirrorOnce;
        default:
            return SampleAddress::Wrap;
    }
}

SampleMip samplerMip(uint32_t value) {
    return value == kFilterNone    ? SampleMip::None
           : value == kFilterPoint ? SampleMip::Point
                                   : SampleMip::Linear;
}

// floor(v) as a texel number, and v's fraction past it. NaN gives 0, and
// values beyond any level are held at +-2^30 (where the address modes still
// place them) with no fraction.
inline int32_t samplerSplit(float v, float* fraction) {
    if (!(v > -1073741824.0f && v < 1073741824.0f)) {
        *fraction = 0.0f;
        return v != v ? 0 : v < 0.0f ? -1073741824 : 1073741824;
    }
    int32_t i = int32_t(v);
    if (float(i) > v)
        --i;
    *fraction = v - float(i);
    return i;
}

// A texel's four channels.
typedef float SamplerV4 __attribute__((vector_size(16)));

inline SamplerV4 samplerLoad(const float* p) {
    SamplerV4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Texel (x, y, z) of a level (all within it), or the border colour when
// any is -1.
template <SampleFetch F>
inline SamplerV4 samplerTexel(const SamplerUnit& u, const SampleLevel& lv, int32_t x, int32_t y,
                              int32_t z) {
    if ((x | y | z) < 0)
        return samplerLoad(u.border);
    const uint8_t* p = lv.bits + size_t(z) * lv.slicePitch + size_t(y) * lv.pitch +
                       size_t(x) * (F == SampleFetch::L8      ? 1
                                    : F == SampleFetch::Other ? u.texelBytes
                                                              : 4);
    const float* unorm = kSamplerUnorm.v;
    if constexpr (F == SampleFetch::Argb8 || F == SampleFetch::Xrgb8) {
        uint32_t w;
        std::memcpy(&w, p, 4);
#if defined(__SSE2__)
        // Bytes B, G, R, A to four ints, to floats / 255 (as the table has
        // them), turned to R, G, B, A.
        const __m128i zero = _mm_setzero_si128();
        const __m128i ints =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(w)), zero), zero);
        __m128 v = _mm_div_ps(_mm_cvtepi32_ps(ints), _mm_set1_ps(255.0f));
        v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2));
        SamplerV4 out = SamplerV4(v);
        if constexpr (F == SampleFetch::Xrgb8)
            out[3] = 1.0f;
        return out;
#else
        return SamplerV4{unorm[(w >> 16) & 0xFF], unorm[(w >> 8) & 0xFF], unorm[w & 0xFF],
                         F == SampleFetch::Argb8 ? unorm[w >> 24] : 1.0f};
#endif
    } else if constexpr (F == SampleFetch::Rgba8) {
        return SamplerV4{unorm[p[0]], unorm[p[1]], unorm[p[2]], unorm[p[3]]};
    } else if constexpr (F == SampleFetch::L8) {
        const float l = unorm[p[0]];
        return SamplerV4{l, l, l, 1.0f};
    } else {
        float rgba[4];
        unpackColour(u.format, p, rgba);
        return samplerLoad(rgba);
    }
}

inline SamplerV4 samplerLerp(SamplerV4 a, SamplerV4 b, float t) { return a + t * (b - a); }

// A read of one level at (s, t, r) in 0..1 coordinates (r only for
// volumes), with `address` for each axis.
template <SampleFetch F>
SamplerV4 samplerReadLevel(const SamplerUnit& u, const SampleLevel& lv, const float coord[3],
                           const SampleAddress address[3], bool linear, bool volume) {
    float a[3] = {0.0f, 0.0f, 0.0f};
    if (!linear) {
        const int32_t x =
            placeTexel(samplerSplit(coord[0] * float(lv.width), &a[0]), lv.width, address[0]);
        const int32_t y =
            placeTexel(samplerSplit(coord[1] * float(lv.height), &a[1]), lv.height, address[1]);
        const int32_t z = volume ? placeTexel(samplerSplit(coord[2] * float(lv.depth), &a[2]),
                                              lv.depth, address[2])
                                 : 0;
        return samplerTexel<F>(u, lv, x, y, z);
    }
    const int32_t x = samplerSplit(coord[0] * float(lv.width) - 0.5f, &a[0]);
    const int32_t y = samplerSplit(coord[1] * float(lv.height) - 0.5f, &a[1]);
    const int32_t x0 = placeTexel(x, lv.width, address[0]);
    const int32_t x1 = placeTexel(x + 1, lv.width, address[0]);
    const int32_t y0 = placeTexel(y, lv.height, address[1]);
    const int32_t y1 = placeTexel(y + 1, lv.height, address[1]);
    auto slice = [&](int32_t z) {
        const SamplerV4 top =
            samplerLerp(samplerTexel<F>(u, lv, x0, y0, z), samplerTexel<F>(u, lv, x1, y0, z), a[0]);
        const SamplerV4 bottom =
            samplerLerp(samplerTexel<F>(u, lv, x0, y1, z), samplerTexel<F>(u, lv, x1, y1, z), a[0]);
        return samplerLerp(top, bottom, a[1]);
    };
    if (!volume)
        return slice(0);
    const int32_t z = samplerSplit(coord[2] * float(lv.depth) - 0.5f, &a[2]);
    const SamplerV4 front = slice(placeTexel(z, lv.depth, address[2]));
    return samplerLerp(front, slice(placeTexel(z + 1, lv.depth, address[2])), a[2]);
}

// A direction's cube face and its coordinates there: s and t before the
// divide by the major axis' length `major`.
struct SamplerFace {
    uint32_t face;
    float s, t, major;
};

SamplerFace samplerFace(float x, float y, float z) {
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    if (ax >= ay && ax >= az)
        return x >= 0.0f ? SamplerFace{kCubeFacePositiveX, -z, -y, ax}
                         : SamplerFace{kCubeFaceNegativeX, z, -y, ax};
    if (ay >= az)
        return y >= 0.0f ? SamplerFace{kCubeFacePositiveY, x, z, ay}
                         : SamplerFace{kCubeFaceNegativeY, x, -z, ay};
    return z >= 0.0f ? SamplerFace{kCubeFacePositiveZ, x, -y, az}
                     : SamplerFace{kCubeFaceNegativeZ, -x, -y, az};
}

// The face coordinates (0..1) of a direction on a given face.
void samplerOnFace(uint32_t face, float x, float y, float z, float out[2]) {
    float s, t, major;
    switch (face) {
        case kCubeFacePositiveX:
            s = -z, t = -y, major = x;
            break;
        case kCubeFaceNegativeX:
            s = z, t = -y, major = -x;
            break;
        case kCubeFacePositiveY:
            s = x, t = z, major = y;
            break;
        case kCubeFaceNegativeY:
            s = x, t = -z, major = -y;
            break;
        case kCubeFacePositiveZ:
            s = x, t = -y, major = z;
            break;
        default:
            s = -x, t = -y, major = -z;
            break;
    }
    out[0] = 0.5f * (s / major) + 0.5f;
    out[1] = 0.5f * (t / major) + 0.5f;
}

// The level of detail of lane `l` before MIPMAPLODBIAS.
float samplerDetail(const SamplerUnit& u, const SampleLevel* faces, const vm::SampleRequest& r,
                    uint32_t l) {
    if (r.lod == vm::LodSource::Level)
        return r.level[l];
    const SampleLevel& top = faces[0];
    float dx[3], dy[3];
    if (u.kind == SamplerUnit::Kind::Cube) {
        // The steps of the face coordinates, on the face of the lane's own
        // direction.
        const float x = r.coord[0][l], y = r.coord[1][l], z = r.coord[2][l];
        const uint32_t face = samplerFace(x, y, z).face;
        float at[2], nx[2], ny[2];
        samplerOnFace(face, x, y, z, at);
        samplerOnFace(face, x + r.ddx[0][l], y + r.ddx[1][l], z + r.ddx[2][l], nx);
        samplerOnFace(face, x + r.ddy[0][l], y + r.ddy[1][l], z + r.ddy[2][l], ny);
        dx[0] = (nx[0] - at[0]) * float(top.width);
        dx[1] = (nx[1] - at[1]) * float(top.height);
        dy[0] = (ny[0] - at[0]) * float(top.width);
        dy[1] = (ny[1] - at[1]) * float(top.height);
        dx[2] = dy[2] = 0.0f;
    } else {
        const float size[3] = {float(top.width), float(top.height),
                               u.kind == SamplerUnit::Kind::Volume ? float(top.depth) : 0.0f};
        for (int k = 0; k < 3; ++k) {
            dx[k] = r.ddx[k][l] * size[k];
            dy[k] = r.ddy[k][l] * size[k];
        }
    }
    const float x2 = dx[0] * dx[0] + dx[1] * dx[1] + dx[2] * dx[2];
    const float y2 = dy[0] * dy[0] + dy[1] * dy[1] + dy[2] * dy[2];
    const float detail = 0.5f * std::log2(std::max(x2, y2));
    return r.lod == vm::LodSource::Bias ? detail + r.level[l] : detail;
}

// One lane: the levels its level of detail picks, read and blended.
template <SampleFetch F>
SamplerV4 samplerLane(const SamplerUnit& u, const SampleLevel* faces, const float coord[3],
                      float lod) {
    const bool minified = lod > 0.0f;  // NaN: magnified
    const bool linear = minified ? u.minLinear : u.magLinear;
    const uint32_t last = u.levelCount - 1;
    uint32_t first = u.baseLevel, second = u.baseLevel;
    float between = 0.0f;
    if (minified && u.mip != SampleMip::None) {
        const float level = std::min(std::max(lod, float(u.baseLevel)), float(last));
        if (u.mip == SampleMip::Point) {
            first = second = std::min(uint32_t(level + 0.5f), last);
        } else {
            first = uint32_t(level);
            between = level - float(first);
            second = std::min(first + 1, last);
        }
    }

    const SampleLevel* chain = faces;
    float at[3] = {coord[0], coord[1], coord[2]};
    const SampleAddress* address = u.address;
    static constexpr SampleAddress kClamped[3] = {SampleAddress::Clamp, SampleAddress::Clamp,
                                                  SampleAddress::Clamp};
    const bool volume = u.kind == SamplerUnit::Kind::Volume;
    if (u.kind == SamplerUnit::Kind::Cube) {
        const SamplerFace f = samplerFace(coord[0], coord[1], coord[2]);
        chain = faces + size_t(f.face) * u.levelCount;
        at[0] = 0.5f * (f.s / f.major) + 0.5f;
        at[1] = 0.5f * (f.t / f.major) + 0.5f;
        address = kClamped;  // faces are read within themselves
    }
    const SamplerV4 out = samplerReadLevel<F>(u, chain[first], at, address, linear, volume);
    if (second == first || !(between > 0.0f))
        return out;
    return samplerLerp(out, samplerReadLevel<F>(u, chain[second], at, address, linear, volume),
                       between);
}

// The lanes of `mask`, one by one.
template <SampleFetch F>
void samplerLanes(const SamplerUnit& u, const SampleLevel* faces, const vm::SampleRequest& r,
                  uint32_t mask, float out[4][vm::kLanes]) {
    for (uint32_t l = 0; l < r.lanes; ++l) {
        if (!(mask >> l & 1))
            continue;
        const float lod = u.needsLod ? samplerDetail(u, faces, r, l) + u.bias : 0.0f;
        const float coord[3] = {r.coord[0][l], r.coord[1][l], r.coord[2][l]};
        const SamplerV4 c = samplerLane<F>(u, faces, coord, lod);
        for (int k = 0; k < 4; ++k)
            out[k][l] = c[k];
    }
}

}  // namespace

void TextureSampler::sample(const vm::SampleRequest& r, float out[4][vm::kLanes]) {
    const SamplerUnit* u = r.unit < unitCount ? &units[r.unit] : nullptr;
    if (!u || u->kind == SamplerUnit::Kind::None) {
        for (uint32_t l = 0; l < r.lanes; ++l) {
            if (!(r.mask >> l & 1))
                continue;
            out[0][l] = out[1][l] = out[2][l] = 0.0f;
            out[3][l] = 1.0f;
        }
        return;
    }
    const SampleLevel* faces = levels + u->firstLevel;
    uint32_t mask = r.mask;
    if (u->kind == SamplerUnit::Kind::Flat &&
        (u->fetch == SampleFetch::Argb8 || u->fetch == SampleFetch::Xrgb8 ||
         u->fetch == SampleFetch::Rgba8)) {
        mask = sampleFlatLanes(*u, faces, r, out);
        if (!mask)
            return;
    }
    switch (u->fetch) {
        case SampleFetch::Argb8:
            samplerLanes<SampleFetch::Argb8>(*u, faces, r, mask, out);
            break;
        case SampleFetch::Xrgb8:
            samplerLanes<SampleFetch::Xrgb8>(*u, faces, r, mask, out);
            break;
        case SampleFetch::Rgba8:
            samplerLanes<SampleFetch::Rgba8>(*u, faces, r, mask, out);
            break;
        case SampleFetch::L8:
            samplerLanes<SampleFetch::L8>(*u, faces, r, mask, out);
            break;
        case SampleFetch::Other:
            samplerLanes<SampleFetch::Other>(*u, faces, r, mask, out);
            break;
    }
}

void prepareSamplers(const PipelineState& p, SamplerSet* set) {
    set->levels.clear();
    for (uint32_t slot = 0; slot < kSamplerSlots; ++slot) {
        SamplerUnit& u = set->units[slot];
        u = SamplerUnit{};
        BaseTexture* texture = p.textures[slot];
        if (!texture || texture->getLevelCount() == 0)
            continue;
        const uint32_t levels = texture->getLevelCount();
        const uint32_t* states = p.samplerStates[slot];
        u.levelCount = levels;
        u.firstLevel = uint32_t(set->levels.size());

        // The levels, face by face, and the stored format.
        Format format = kFormatUnknown;
        bool blocksDecoded = true;
        auto addSurface = [&](const Surface* s) {
            SampleLevel lv;
            if (s) {
                format = s->format();
                lv.width = int32_t(s->width());
                lv.height = int32_t(s->height());
                const FormatInfo* info = formatInfo(s->format());
                if (info && info->block) {
                    lv.bits = s->decoded();
                    lv.pitch = s->width() * 4;
                    blocksDecoded = blocksDecoded && lv.bits;
                } else {
                    lv.bits = s->bits();
                    lv.pitch = s->pitch();
                }
            }
            set->levels.push_back(lv);
        };
        switch (texture->getType()) {
            case kRtypeTexture:
                u.kind = SamplerUnit::Kind::Flat;
                for (uint32_t l = 0; l < levels; ++l)
                    addSurface(static_cast<const Texture*>(texture)->level(l));
                break;
            case kRtypeCubeTexture:
                u.kind = SamplerUnit::Kind::Cube;
                for (uint32_t f = 0; f < 6; ++f)
                    for (uint32_t l = 0; l < levels; ++l)
                        addSurface(static_cast<const CubeTexture*>(texture)->face(f, l));
                break;
            case kRtypeVolumeTexture:
                u.kind = SamplerUnit::Kind::Volume;
                for (uint32_t l = 0; l < levels; ++l) {
                    SampleLevel lv;
                    if (const Volume* v = static_cast<const VolumeTexture*>(texture)->level(l)) {
                        format = v->desc().format;
                        lv.bits = v->bits();
                        lv.pitch = v->rowPitch();
                        lv.slicePitch = v->slicePitch();
                        lv.width = int32_t(v->desc().width);
                        lv.height = int32_t(v->desc().height);
                        lv.depth = int32_t(v->desc().depth);
                    }
                    set->levels.push_back(lv);
                }
                break;
            default:
                break;
        }
        const FormatInfo* info = formatInfo(format);
        bool complete = info && blocksDecoded;
        for (size_t i = u.firstLevel; i < set->levels.size(); ++i)
            complete = complete && set->levels[i].bits;
        if (u.kind == SamplerUnit::Kind::None || !complete) {
            // Nothing readable (a block format without its decoded copy):
            // reads answer (0, 0, 0, 1).
            u.kind = SamplerUnit::Kind::None;
            continue;
        }
        u.format = format;
        u.texelBytes = info->bytes;
        u.fetch = format == kFormatA8R8G8B8   ? SampleFetch::Argb8
                  : format == kFormatX8R8G8B8 ? SampleFetch::Xrgb8
                  : format == kFormatL8       ? SampleFetch::L8
                                              : SampleFetch::Other;
        if (info->block) {
            u.fetch = SampleFetch::Rgba8;
            u.texelBytes = 4;
        }

        u.address[0] = samplerAddress(states[ss::kAddressU]);
        u.address[1] = samplerAddress(states[ss::kAddressV]);
        u.address[2] = samplerAddress(states[ss::kAddressW]);
        u.magLinear = states[ss::kMagFilter] != kFilterPoint;
        u.minLinear = states[ss::kMinFilter] != kFilterPoint;
        u.mip = samplerMip(states[ss::kMipFilter]);
        u.baseLevel = std::min(states[ss::kMaxMipLevel], levels - 1);
        std::memcpy(&u.bias, &states[ss::kMipMapLodBias], 4);
        colourWordToFloats(states[ss::kBorderColour], u.border);
        u.needsLod =
            u.magLinear != u.minLinear || (u.mip != SampleMip::None && u.baseLevel + 1 < levels);
    }
    set->pixel.units = set->units;
    set->pixel.unitCount = kPixelSamplers;
    set->pixel.levels = set->levels.data();
    set->vertex.units = set->units + kPixelSamplers;
    set->vertex.unitCount = kVertexSamplers;
    set->vertex.levels = set->levels.data();
}

}  // namespace plat::gfx::raster
