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
#include <algorithm>
#include <cmath>
#include <cstring>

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

// floor(v) as a texel number; NaN gives 0, and values beyond any level are
// held at +-2^30, where the address modes still place them.
inline int32_t samplerFloor(float v) {
    if (!(v > -1073741824.0f))
        return v != v ? 0 : -1073741824;
    if (v >= 1073741824.0f)
        return 1073741824;
    return int32_t(std::floor(v));
}

// The fraction of v past its floor, 0 where there is none (NaN, infinities).
inline float samplerFraction(float v) {
    const float f = v - std::floor(v);
    return f >= 0.0f && f < 1.0f ? f : 0.0f;
}

// Texel number i of a level n texels across through the address mode; -1
// for the border.
inline int32_t samplerPlace(int32_t i, int32_t n, SampleAddress mode) {
    switch (mode) {
        case SampleAddress::Wrap: {
            const int32_t m = i % n;
            return m < 0 ? m + n : m;
        }
        case SampleAddress::Mirror: {
            const int32_t period = 2 * n;
            int32_t m = i % period;
            if (m < 0)
                m += period;
            return m >= n ? period - 1 - m : m;
        }
        case SampleAddress::Clamp:
            return i < 0 ? 0 : i >= n ? n - 1 : i;
        case SampleAddress::Border:
            return i < 0 || i >= n ? -1 : i;
        case SampleAddress::MirrorOnce:
            if (i < 0)
                i = -1 - i;
            return i >= n ? n - 1 : i;
    }
    return 0;
}

// Texel (x, y, z) of a level (all within it), or the border colour when
// any is -1.
inline void samplerTexel(const SamplerUnit& u, const SampleLevel& lv, int32_t x, int32_t y,
                         int32_t z, float out[4]) {
    if ((x | y | z) < 0) {
        std::memcpy(out, u.border, sizeof(u.border));
        return;
    }
    const uint8_t* p =
        lv.bits + size_t(z) * lv.slicePitch + size_t(y) * lv.pitch + size_t(x) * u.texelBytes;
    const float* unorm = kSamplerUnorm.v;
    switch (u.fetch) {
        case SampleFetch::Argb8:
        case SampleFetch::Xrgb8: {
            uint32_t w;
            std::memcpy(&w, p, 4);
            out[0] = unorm[(w >> 16) & 0xFF];
            out[1] = unorm[(w >> 8) & 0xFF];
            out[2] = unorm[w & 0xFF];
            out[3] = u.fetch == SampleFetch::Argb8 ? unorm[w >> 24] : 1.0f;
            return;
        }
        case SampleFetch::Rgba8:
            for (int c = 0; c < 4; ++c)
                out[c] = unorm[p[c]];
            return;
        case SampleFetch::L8:
            out[0] = out[1] = out[2] = unorm[p[0]];
            out[3] = 1.0f;
            return;
        case SampleFetch::Other:
            unpackColour(u.format, p, out);
            return;
    }
}

inline void samplerLerp(const float a[4], const float b[4], float t, float out[4]) {
    for (int c = 0; c < 4; ++c)
        out[c] = a[c] + t * (b[c] - a[c]);
}

// A read of one level at (s, t, r) in 0..1 coordinates (r only for
// volumes), with `address` for each axis.
void samplerReadLevel(const SamplerUnit& u, const SampleLevel& lv, const float coord[3],
                      const SampleAddress address[3], bool linear, bool volume, float out[4]) {
    const int32_t size[3] = {lv.width, lv.height, volume ? lv.depth : 1};
    const int axes = volume ? 3 : 2;
    if (!linear) {
        int32_t i[3] = {0, 0, 0};
        for (int k = 0; k < axes; ++k)
            i[k] = samplerPlace(samplerFloor(coord[k] * float(size[k])), size[k], address[k]);
        samplerTexel(u, lv, i[0], i[1], i[2], out);
        return;
    }
    int32_t lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    float a[3] = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < axes; ++k) {
        const float s = coord[k] * float(size[k]) - 0.5f;
        const int32_t i = samplerFloor(s);
        a[k] = samplerFraction(s);
        lo[k] = samplerPlace(i, size[k], address[k]);
        hi[k] = samplerPlace(i + 1, size[k], address[k]);
    }
    float slice[2][4];
    for (int z = 0; z < (volume ? 2 : 1); ++z) {
        const int32_t iz = z ? hi[2] : lo[2];
        float t00[4], t10[4], t01[4], t11[4], top[4], bottom[4];
        samplerTexel(u, lv, lo[0], lo[1], iz, t00);
        samplerTexel(u, lv, hi[0], lo[1], iz, t10);
        samplerTexel(u, lv, lo[0], hi[1], iz, t01);
        samplerTexel(u, lv, hi[0], hi[1], iz, t11);
        samplerLerp(t00, t10, a[0], top);
        samplerLerp(t01, t11, a[0], bottom);
        samplerLerp(top, bottom, a[1], slice[z]);
    }
    if (volume)
        samplerLerp(slice[0], slice[1], a[2], out);
    else
        std::memcpy(out, slice[0], sizeof(slice[0]));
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
void samplerLane(const SamplerUnit& u, const SampleLevel* faces, const float coord[3], float lod,
                 float out[4]) {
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
    samplerReadLevel(u, chain[first], at, address, linear, volume, out);
    if (second != first && between > 0.0f) {
        float next[4];
        samplerReadLevel(u, chain[second], at, address, linear, volume, next);
        samplerLerp(out, next, between, out);
    }
}

}  // namespace

void TextureSampler::sample(const vm::SampleRequest& r, float out[4][vm::kLanes]) {
    const SamplerUnit* u = r.unit < unitCount ? &units[r.unit] : nullptr;
    for (uint32_t l = 0; l < r.lanes; ++l) {
        if (!(r.mask >> l & 1))
            continue;
        float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        if (u && u->kind != SamplerUnit::Kind::None) {
            const SampleLevel* faces = levels + u->firstLevel;
            const float lod = u->needsLod ? samplerDetail(*u, faces, r, l) + u->bias : 0.0f;
            const float coord[3] = {r.coord[0][l], r.coord[1][l], r.coord[2][l]};
            samplerLane(*u, faces, coord, lod, c);
        }
        for (int k = 0; k < 4; ++k)
            out[k][l] = c[k];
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
