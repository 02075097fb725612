// The pixel stage: triangles and lines into 2 x 2 quads, the pixel program
// over up to four quads at a time, then for each pixel in this order: the
// program's discards, the alpha test, the stencil and depth tests with the
// stencil operations and the depth write, the occlusion count, blending and
// the targets' write masks.
//
// The stencil and depth tests run before the program where that cannot
// change the outcome (no DEPTH output, and either nothing can drop the pixel
// after the tests or what fails them changes nothing), so that hidden pixels
// are not shaded.
//
// Pixel (i, j) is sampled at (i, j): positions are snapped to 1/256 of a
// pixel, and the edge functions, in 64-bit integers, step from pixel to
// pixel (for triangles up to 64 pixels across in 32 bits, a quad's four
// pixels at once; larger ones are walked in 8 x 8 blocks, skipped or taken
// whole when no edge cuts them). A pixel exactly on an edge belongs to the
// triangle when the edge is a top edge (horizontal, the triangle below it)
// or a left edge.
//
// Values are interpolated with perspective: l1 and l2, the screen-space
// weights of the second and third vertex, are linear in x and y; with
// q = 1/w interpolated the same way, the weights in the primitive are
// l1 * rhw1 / q and l2 * rhw2 / q. Depth is linear in screen space.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/gfx/format.h"
#include "platform/gfx/raster/raster_internal.h"
#include "platform/gfx/testing.h"

namespace plat::gfx {
namespace raster {
namespace {

std::atomic<bool> g_pixelsReference{false};  // the test switch

typedef float PixelsV4 __attribute__((vector_size(16)));
typedef int32_t PixelsV4i __attribute__((vector_size(16)));
typedef uint32_t PixelsV4u __attribute__((vector_size(16)));
typedef double PixelsV4d __attribute__((vector_size(32)));

inline PixelsV4 pixelsLoad(const float* p) {
    PixelsV4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void pixelsStore(float* p, PixelsV4 v) { std::memcpy(p, &v, sizeof(v)); }

inline PixelsV4 pixelsSplat(float v) { return PixelsV4{v, v, v, v}; }

// 0..1, NaN to 0.
inline PixelsV4 pixelsSaturate(PixelsV4 v) {
#if defined(__SSE2__)
    // max answers its second operand for NaN.
    return PixelsV4(_mm_min_ps(_mm_max_ps(__m128(v), _mm_setzero_ps()), _mm_set1_ps(1.0f)));
#else
    const PixelsV4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const PixelsV4 one = {1.0f, 1.0f, 1.0f, 1.0f};
    const PixelsV4i positive = v > zero;
    const PixelsV4i below = v < one;
    const PixelsV4 clampedHigh = below ? v : one;
    return positive ? clampedHigh : zero;
#endif
}

// Four pixels' colours, channel by channel.
struct PixelsColour {
    PixelsV4 c[4];
};

// The depth and stencil state of one side of a primitive, taken out of the
// stage once a primitive, so that the loops over its quads hold it in
// registers (the stage could change under every write of the targets, as
// far as the compiler knows).
struct PixelsTests {
    uint8_t* depthBits;
    size_t depthPitch;
    bool depthTested;  // a depth function other than ALWAYS
    bool depthWrite;
    bool stencil;
    uint32_t depthFunc;
    uint32_t func, fail, zfail, pass;          // the side's stencil test and operations
    bool failWrites, zfailWrites, passWrites;  // the operations that change the stencil
    int32_t ref;                               // the reference through the read mask
    uint32_t readMask, writeMask, stencilRef;
};

inline bool pixelsStencilChanges(const PixelStage& st, uint32_t op) {
    return st.stencilWriteMask != 0 && op >= kStencilOpZero && op <= kStencilOpDecr;
}

void pixelsTestsFor(const PixelStage& st, uint32_t side, PixelsTests* k) {
    const StencilSide& s = st.stencilSides[side];
    k->depthBits = st.depthBits;
    k->depthPitch = st.depthPitch;
    k->depthTested = st.depthTest && st.depthFunc != kCmpAlways;
    k->depthWrite = st.depthWrite;
    k->stencil = st.stencil;
    k->depthFunc = st.depthFunc;
    k->func = s.func;
    k->fail = s.fail;
    k->zfail = s.zfail;
    k->pass = s.pass;
    k->failWrites = st.stencil && pixelsStencilChanges(st, s.fail);
    k->zfailWrites = st.stencil && pixelsStencilChanges(st, s.zfail);
    k->passWrites = st.stencil && pixelsStencilChanges(st, s.pass);
    k->ref = int32_t(st.stencilRef & st.stencilMask);
    k->readMask = st.stencilMask;
    k->writeMask = st.stencilWriteMask;
    k->stencilRef = st.stencilRef;
}

// A primitive's interpolation over the screen (see the top of the file).
struct PixelsSetup {
    float x0, y0;  // the first vertex, where l1 and l2 are 0
    float l1x, l1y, l2x, l2y;
    float rhw0, rhw1, rhw2, drhw1, drhw2;
    // 1 / w is 1 at every vertex: q is 1 everywhere and the weights are l1
    // and l2 themselves (the divide would answer them unchanged; with the
    // reference paths forced it is made all the same).
    bool flat;
    float z0, dz1, dz2;
    float face;  // VFACE: 1 front (clockwise), -1 back
    // The program inputs read, one per varying component: where it goes, its
    // value at the first vertex and its change to the second and third.
    struct Lerp {
        float* input;
        float a0, d1, d2;
        bool clamp;
        // The same value (not NaN, nor -0) at every vertex without
        // perspective: a0 + l1 * 0 + l2 * 0 is a0 at every pixel (l1 and l2
        // are finite). Stored in every lane when the primitive is set up.
        bool constant;
    };
    Lerp lerps[kMaxVaryings * 4];
    uint32_t lerpCount;
    uint32_t side;  // 0 for clockwise triangles, 1 for counter-clockwise ones
    // Nothing the program does counts: the quads go through the tests one
    // by one as they come, without the batch (but with the reference paths
    // forced).
    bool testsAlone;
    PixelsTests tests;
    // Every pixel gets the same colours: a program that only copies, from
    // inputs of one value over the primitive (or constants), into targets of
    // 32-bit words, with nothing after the depth and stencil tests that
    // could drop a pixel (the tests' writes made with them). Kept, per
    // target: the program's colours clamped to 0..1 and, for a draw without
    // blending, the word they make.
    bool fill;
    // Blocks of 8 x 8 pixels the primitive covers whole are drawn row by
    // row, four pixels at a time, without the batch (pixelsBlock): for
    // primitives that fill, and for those of the tests alone.
    bool byRows;
    // Blocks of 8 x 8 pixels the primitive covers whole go to the program a
    // row of four quads at a time, without the walk and the batch
    // (pixelsReadBlock): for a program that reads then copies, with nothing
    // that could drop a pixel (no depth, stencil or alpha test, no
    // discards) and no VPOS or VFACE.
    bool readBlocks;
    struct Fill {
        PixelsColour s;
        PixelsV4u word;
    };
    Fill fills[kMaxRenderTargets];
};

// Triangles no wider or taller than this many pixels have edge functions
// that fit 32 bits.
constexpr int64_t kPixelsSmall = 64;

// Up to four quads: their top-left pixels and the pixels they cover (bit 0
// top left, 1 top right, 2 bottom left, 3 bottom right).
struct PixelsBatch {
    uint32_t count = 0;
    int32_t x[4];
    int32_t y[4];
    uint32_t mask[4];
};

void pixelsPrepare(const PixelStage& st, const ScreenVertex& v0, const ScreenVertex& v1,
                   const ScreenVertex& v2, PixelsSetup& t) {
    t.rhw0 = v0.rhw;
    t.rhw1 = v1.rhw;
    t.rhw2 = v2.rhw;
    t.drhw1 = v1.rhw - v0.rhw;
    t.drhw2 = v2.rhw - v0.rhw;
    const bool reference = pixelsReferenceOnly();
    t.flat = v0.rhw == 1.0f && v1.rhw == 1.0f && v2.rhw == 1.0f && !reference;
    t.side = t.face < 0.0f ? 1 : 0;
    pixelsTestsFor(st, t.side, &t.tests);
    t.testsAlone = st.skipProgram && !reference;
    t.fill = false;
    t.byRows = false;
    t.readBlocks = false;
    t.z0 = v0.z;
    t.dz1 = v1.z - v0.z;
    t.dz2 = v2.z - v0.z;
    t.lerpCount = 0;
    for (uint32_t k = 0; k < st.varyingCount; ++k)
        for (uint32_t c = 0; c < 4; ++c) {
            if (!st.varyings[k].input[c])
                continue;
            const float a = v0.varyings[4 * k + c];
            const float d1 = v1.varyings[4 * k + c] - a, d2 = v2.varyings[4 * k + c] - a;
            const bool constant =
                t.flat && d1 == 0.0f && d2 == 0.0f && (a != 0.0f || !std::signbit(a)) && a == a;
            float* const input = st.varyings[k].input[c];
            t.lerps[t.lerpCount++] = {input, a, d1, d2, st.varyings[k].clamp, constant};
            // Nothing but the stage writes the program's inputs: a constant
            // one is stored in every lane once, for every batch of the
            // primitive.
            if (constant && !t.testsAlone) {
                const PixelsV4 v = t.lerps[t.lerpCount - 1].clamp ? pixelsSaturate(pixelsSplat(a))
                                                                  : pixelsSplat(a);
                for (uint32_t l = 0; l < vm::kLanes; l += 4)
                    pixelsStore(input + l, v);
            }
        }
}

// The lanes of a comparison (all bits set where true) as mask bits.
inline uint32_t pixelsBits(PixelsV4i m) {
#if defined(__SSE2__)
    return uint32_t(_mm_movemask_ps(_mm_castsi128_ps(__m128i(m))));
#else
    return uint32_t((m[0] & 1) | (m[1] & 2) | (m[2] & 4) | (m[3] & 8));
#endif
}

// The 32-bit words of a quad of a surface (`row` at its top-left pixel):
// those of the pixels in `mask`, the others 0 (or, for a quad wholly within
// the surface, what they hold).
inline PixelsV4u pixelsLoadQuad(const uint8_t* row, size_t pitch, uint32_t mask, bool whole) {
    if (whole) {
#if defined(__SSE2__)
        // Two halves put together in registers: copied through memory, as
        // two 8-byte writes read back as one, they stall the load.
        const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row));
        const __m128i bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + pitch));
        return PixelsV4u(_mm_unpacklo_epi64(top, bottom));
#else
        PixelsV4u v;
        std::memcpy(&v, row, 8);
        std::memcpy(reinterpret_cast<uint8_t*>(&v) + 8, row + pitch, 8);
        return v;
#endif
    }
    uint32_t w[4] = {0, 0, 0, 0};
    for (uint32_t lane = 0; lane < 4; ++lane)
        if (mask >> lane & 1)
            std::memcpy(&w[lane], row + (lane >> 1) * pitch + (lane & 1) * 4, 4);
#if defined(__SSE2__)
    // Put together in registers (see above).
    return PixelsV4u(_mm_set_epi32(int32_t(w[3]), int32_t(w[2]), int32_t(w[1]), int32_t(w[0])));
#else
    return PixelsV4u{w[0], w[1], w[2], w[3]};
#endif
}

// The lanes of a quad's mask bits (4 bits), all bits set in each lane whose
// bit is: one load from a table where building them takes several steps.
struct PixelsLaneTable {
    uint32_t lanes[16][4];
};
constexpr PixelsLaneTable pixelsLaneTable() {
    PixelsLaneTable t{};
    for (uint32_t mask = 0; mask < 16; ++mask)
        for (uint32_t lane = 0; lane < 4; ++lane)
            t.lanes[mask][lane] = (mask >> lane & 1) ? ~0u : 0u;
    return t;
}
alignas(16) constexpr PixelsLaneTable kPixelsLanes = pixelsLaneTable();

inline PixelsV4u pixelsLanes(uint32_t mask) {
    PixelsV4u v;
    std::memcpy(&v, kPixelsLanes.lanes[mask & 0xF], sizeof(v));
    return v;
}

// Writes the words of the pixels in `mask`; `old` is what pixelsLoadQuad
// read, kept in the others.
inline void pixelsStoreQuad(uint8_t* row, size_t pitch, uint32_t mask, bool whole, PixelsV4u v,
                            PixelsV4u old) {
    if (whole) {
        const PixelsV4u lanes = pixelsLanes(mask);
        v = (v & lanes) | (old & ~lanes);
        std::memcpy(row, &v, 8);
        std::memcpy(row + pitch, reinterpret_cast<const uint8_t*>(&v) + 8, 8);
        return;
    }
    for (uint32_t lane = 0; lane < 4; ++lane)
        if (mask >> lane & 1) {
            const uint32_t w = v[lane];
            std::memcpy(row + (lane >> 1) * pitch + (lane & 1) * 4, &w, 4);
        }
}

// Depth 0..1 (NaN 0) as 24 bits, rounded as the device's clear rounds it.
inline PixelsV4i pixelsDepth24(PixelsV4 z) {
    const PixelsV4d d = __builtin_convertvector(pixelsSaturate(z), PixelsV4d) * 16777215.0 + 0.5;
    return __builtin_convertvector(d, PixelsV4i);
}

__attribute__((always_inline)) inline uint32_t pixelsCompare(uint32_t func, PixelsV4i src,
                                                             PixelsV4i dst) {
    switch (func) {
        case kCmpNever:
            return 0;
        case kCmpLess:
            return pixelsBits(src < dst);
        case kCmpEqual:
            return pixelsBits(src == dst);
        case kCmpLessEqual:
            return pixelsBits(src <= dst);
        case kCmpGreater:
            return pixelsBits(src > dst);
        case kCmpNotEqual:
            return pixelsBits(src != dst);
        case kCmpGreaterEqual:
            return pixelsBits(src >= dst);
        default:
            return 0xF;
    }
}

// The pixels of a quad's mask (4 bits).
inline uint32_t pixelsCount(uint32_t mask) {
    return uint32_t(0x4332322132212110ull >> (4 * mask)) & 0xF;
}

// A stencil operation on values 0..255, through the write mask.
__attribute__((always_inline)) inline PixelsV4u pixelsStencilOp(const PixelsTests& k, uint32_t op,
                                                                PixelsV4u s) {
    PixelsV4u r;
    switch (op) {
        case kStencilOpZero:
            r = s & 0;
            break;
        case kStencilOpReplace:
            r = (s & 0) + k.stencilRef;
            break;
        case kStencilOpIncrSat:
            r = s + (PixelsV4u(s < 255u) & 1);
            break;
        case kStencilOpDecrSat:
            r = s - (PixelsV4u(s > 0u) & 1);
            break;
        case kStencilOpInvert:
            r = ~s & 0xFF;
            break;
        case kStencilOpIncr:
            r = (s + 1) & 0xFF;
            break;
        case kStencilOpDecr:
            r = (s - 1) & 0xFF;
            break;
        default:  // KEEP, and values that are no operation
            return s;
    }
    return (s & ~k.writeMask) | (r & k.writeMask);
}

// The stencil test of a quad's stencil values: the bits of the pixels that
// pass.
__attribute__((always_inline)) inline uint32_t pixelsStencilTest(const PixelsTests& k,
                                                                 PixelsV4u stencil) {
    const PixelsV4i ref = {k.ref, k.ref, k.ref, k.ref};
    return pixelsCompare(k.func, ref, PixelsV4i(stencil & k.readMask));
}

// The stencil and depth tests of a quad's pixels in `mask`: the stencil's
// fail and depth-fail operations for the pixels that fail; answers those
// that pass.
__attribute__((always_inline)) inline uint32_t pixelsTest(const PixelsTests& k, int32_t x,
                                                          int32_t y, bool whole, PixelsV4i depth,
                                                          uint32_t mask) {
    if (!k.stencil && !k.depthTested)
        return mask;
    uint8_t* row = k.depthBits + size_t(y) * k.depthPitch + size_t(x) * 4;
    const PixelsV4u words = pixelsLoadQuad(row, k.depthPitch, mask, whole);
    if (!k.stencil)
        return mask & pixelsCompare(k.depthFunc, depth, PixelsV4i(words >> 8));
    const PixelsV4u stencil = words & 0xFF;
    const uint32_t stencilPass = mask & pixelsStencilTest(k, stencil);
    const uint32_t pass =
        k.depthTested ? stencilPass & pixelsCompare(k.depthFunc, depth, PixelsV4i(words >> 8))
                      : stencilPass;
    const uint32_t failed = mask & ~stencilPass, depthFailed = stencilPass & ~pass;
    const bool failWrites = failed && k.failWrites;
    const bool depthFailWrites = depthFailed && k.zfailWrites;
    if (failWrites || depthFailWrites) {
        PixelsV4u next = stencil;
        if (failWrites) {
            const PixelsV4u lanes = pixelsLanes(failed);
            next = (next & ~lanes) | (pixelsStencilOp(k, k.fail, stencil) & lanes);
        }
        if (depthFailWrites) {
            const PixelsV4u lanes = pixelsLanes(depthFailed);
            next = (next & ~lanes) | (pixelsStencilOp(k, k.zfail, stencil) & lanes);
        }
        pixelsStoreQuad(row, k.depthPitch, failed | depthFailed, whole, (words & ~0xFFu) | next,
                        words);
    }
    return pass;
}

// For the pixels of `mask`, which passed: the stencil's pass operation and
// the depth write.
__attribute__((always_inline)) inline void pixelsCommit(const PixelsTests& k, int32_t x, int32_t y,
                                                        bool whole, PixelsV4i depth,
                                                        uint32_t mask) {
    if (!mask || (!k.depthWrite && !k.passWrites))
        return;
    uint8_t* row = k.depthBits + size_t(y) * k.depthPitch + size_t(x) * 4;
    const PixelsV4u old = pixelsLoadQuad(row, k.depthPitch, mask, whole);
    PixelsV4u next = old;
    if (k.depthWrite)
        next = (PixelsV4u(depth) << 8) | (next & 0xFF);
    if (k.passWrites)
        next = (next & ~0xFFu) | pixelsStencilOp(k, k.pass, old & 0xFF);
    pixelsStoreQuad(row, k.depthPitch, mask, whole, next, old);
}

// pixelsTest and then pixelsCommit for the pixels that pass, in one read
// and at most one write of the quad's words: for draws where nothing after
// the tests can drop a pixel.
// The quad's words lie at row and row + 4, then row + pitch and row + pitch
// + 4 (a pitch of 8: four pixels of a row).
__attribute__((always_inline)) inline uint32_t pixelsTestCommitAt(const PixelsTests& k,
                                                                  uint8_t* row, size_t pitch,
                                                                  bool whole, PixelsV4i depth,
                                                                  uint32_t mask) {
    if (!k.stencil && !k.depthTested && !k.depthWrite)
        return mask;
    const PixelsV4u words = pixelsLoadQuad(row, pitch, mask, whole);
    const PixelsV4u stencil = words & 0xFF;
    uint32_t stencilPass = mask;
    if (k.stencil)
        stencilPass &= pixelsStencilTest(k, stencil);
    const uint32_t pass =
        k.depthTested ? stencilPass & pixelsCompare(k.depthFunc, depth, PixelsV4i(words >> 8))
                      : stencilPass;
    const uint32_t failed = mask & ~stencilPass, depthFailed = stencilPass & ~pass;
    const PixelsV4u upper = words & ~0xFFu;
    PixelsV4u next = words;
    uint32_t written = 0;
    if (failed && k.failWrites) {
        const PixelsV4u lanes = pixelsLanes(failed);
        next = (next & ~lanes) | ((upper | pixelsStencilOp(k, k.fail, stencil)) & lanes);
        written |= failed;
    }
    if (depthFailed && k.zfailWrites) {
        const PixelsV4u lanes = pixelsLanes(depthFailed);
        next = (next & ~lanes) | ((upper | pixelsStencilOp(k, k.zfail, stencil)) & lanes);
        written |= depthFailed;
    }
    if (pass && (k.depthWrite || k.passWrites)) {
        const PixelsV4u lanes = pixelsLanes(pass);
        const PixelsV4u high = k.depthWrite ? PixelsV4u(depth) << 8 : upper;
        const PixelsV4u low = k.passWrites ? pixelsStencilOp(k, k.pass, stencil) : stencil;
        next = (next & ~lanes) | ((high | low) & lanes);
        written |= pass;
    }
    if (written)
        pixelsStoreQuad(row, pitch, written, whole, next, words);
    return pass;
}

__attribute__((always_inline)) inline uint32_t pixelsTestCommit(const PixelsTests& k, int32_t x,
                                                                int32_t y, bool whole,
                                                                PixelsV4i depth, uint32_t mask) {
    uint8_t* row = k.depthBits + size_t(y) * k.depthPitch + size_t(x) * 4;
    return pixelsTestCommitAt(k, row, k.depthPitch, whole, depth, mask);
}

// Channels of 0..1 (NaN 0) as bytes, rounded half up as packColour rounds
// them.
inline PixelsV4u pixelsUnorm8(PixelsV4 v) {
    const PixelsV4 f = pixelsSaturate(v) * 255.0f;
    const PixelsV4i whole = __builtin_convertvector(f, PixelsV4i);
    const PixelsV4 fraction = f - __builtin_convertvector(whole, PixelsV4);
    return PixelsV4u(whole - (fraction >= 0.5f));
}

inline PixelsV4 pixelsMin(PixelsV4 a, PixelsV4 b) { return a < b ? a : b; }
inline PixelsV4 pixelsMax(PixelsV4 a, PixelsV4 b) { return a > b ? a : b; }

// Blend factor `f` for channel `c` (3: alpha).
inline PixelsV4 pixelsFactor(uint32_t f, uint32_t c, const PixelsColour& s, const PixelsColour& d) {
    const PixelsV4 one = pixelsSplat(1.0f);
    switch (f) {
        case kBlendZero:
            return pixelsSplat(0.0f);
        case kBlendSrcColour:
            return s.c[c];
        case kBlendInvSrcColour:
            return one - s.c[c];
        case kBlendSrcAlpha:
            return s.c[3];
        case kBlendInvSrcAlpha:
            return one - s.c[3];
        case kBlendDestAlpha:
            return d.c[3];
        case kBlendInvDestAlpha:
            return one - d.c[3];
        case kBlendDestColour:
            return d.c[c];
        case kBlendInvDestColour:
            return one - d.c[c];
        case kBlendSrcAlphaSat:
            return c == 3 ? one : pixelsMin(s.c[3], one - d.c[3]);
        default:  // ONE
            return one;
    }
}

// The blend of source colours `s` over the colours `d` already there.
inline PixelsColour pixelsBlend(const PixelBlend& b, const PixelsColour& s, const PixelsColour& d) {
    PixelsColour r;
    for (uint32_t c = 0; c < 4; ++c) {
        const uint32_t op = c == 3 ? b.opAlpha : b.op;
        const PixelsV4 sc = s.c[c] * pixelsFactor(c == 3 ? b.srcAlpha : b.src, c, s, d);
        const PixelsV4 dc = d.c[c] * pixelsFactor(c == 3 ? b.dstAlpha : b.dst, c, s, d);
        switch (op) {
            case kBlendOpSubtract:
                r.c[c] = sc - dc;
                break;
            case kBlendOpRevSubtract:
                r.c[c] = dc - sc;
                break;
            case kBlendOpMin:
                r.c[c] = pixelsMin(s.c[c], d.c[c]);
                break;
            case kBlendOpMax:
                r.c[c] = pixelsMax(s.c[c], d.c[c]);
                break;
            default:  // ADD
                r.c[c] = sc + dc;
                break;
        }
    }
    return r;
}

// Whether the blend is the usual "over": source alpha and its inverse,
// added, for colour and alpha alike.
inline bool pixelsBlendIsOver(const PixelBlend& b) {
    return b.src == kBlendSrcAlpha && b.dst == kBlendInvSrcAlpha && b.op == kBlendOpAdd &&
           b.srcAlpha == kBlendSrcAlpha && b.dstAlpha == kBlendInvSrcAlpha &&
           b.opAlpha == kBlendOpAdd;
}

// pixelsBlend for the "over" blend, the same operations without the
// choices.
inline PixelsColour pixelsBlendOver(const PixelsColour& s, const PixelsColour& d) {
    const PixelsV4 inverse = pixelsSplat(1.0f) - s.c[3];
    PixelsColour r;
    for (uint32_t c = 0; c < 4; ++c)
        r.c[c] = s.c[c] * s.c[3] + d.c[c] * inverse;
    return r;
}

// The bits of a 32-bit ARGB word that a write mask (bit 0 red, 1 green,
// 2 blue, 3 alpha) keeps.
inline uint32_t pixelsKeptBits(uint32_t writeMask) {
    return ((writeMask & 1) ? 0 : 0x00FF0000u) | ((writeMask & 2) ? 0 : 0x0000FF00u) |
           ((writeMask & 4) ? 0 : 0x000000FFu) | ((writeMask & 8) ? 0 : 0xFF000000u);
}

// The bytes of 32-bit words (each 0..255 in place) as unit floats.
inline PixelsV4 pixelsUnit(PixelsV4u bytes) {
    // The values fit a signed conversion, one instruction where an unsigned
    // one takes several.
    return __builtin_convertvector(PixelsV4i(bytes), PixelsV4) / 255.0f;
}

// The blend of the batch's quads (their final masks in b.mask, their
// colours in quad lanes 4q .. 4q + 3) into a target of A8R8G8B8 or
// X8R8G8B8 words, through its write mask, a whole batch in one loop. The
// program's colours are clamped to 0..1 first.
template <bool kOver, bool kOpaque>
void pixelsBlendWords(const PixelBlend& blend, const PixelTarget& t, const PixelsBatch& b,
                      const bool* wholes, uint32_t n) {
    const uint32_t keep = pixelsKeptBits(t.writeMask);
    const float* const out[4] = {t.output[0], t.output[1], t.output[2], t.output[3]};
    uint8_t* const bits = t.bits;
    const size_t pitch = t.pitch;
    for (uint32_t q = 0; q < n; ++q) {
        const uint32_t mask = b.mask[q];
        if (!mask)
            continue;
        uint8_t* row = bits + size_t(b.y[q]) * pitch + size_t(b.x[q]) * 4;
        PixelsColour s, d;
        for (uint32_t c = 0; c < 4; ++c)
            s.c[c] = pixelsSaturate(pixelsLoad(out[c] + 4 * q));
        const PixelsV4u old = pixelsLoadQuad(row, pitch, mask, wholes[q]);
        d.c[0] = pixelsUnit((old >> 16) & 0xFF);
        d.c[1] = pixelsUnit((old >> 8) & 0xFF);
        d.c[2] = pixelsUnit(old & 0xFF);
        d.c[3] = kOpaque ? pixelsSplat(1.0f) : pixelsUnit(old >> 24);
        const PixelsColour r = kOver ? pixelsBlendOver(s, d) : pixelsBlend(blend, s, d);
        PixelsV4u word = (pixelsUnorm8(r.c[3]) << 24) | (pixelsUnorm8(r.c[0]) << 16) |
                         (pixelsUnorm8(r.c[1]) << 8) | pixelsUnorm8(r.c[2]);
        if (kOpaque)
            word |= 0xFF000000u;
        word = (old & keep) | (word & ~keep);
        pixelsStoreQuad(row, pitch, mask, wholes[q], word, old);
    }
}

// The batch's colours written into a target of A8R8G8B8 or X8R8G8B8 words
// through its write mask.
template <bool kOpaque>
void pixelsWriteWords(const PixelTarget& t, const PixelsBatch& b, const bool* wholes, uint32_t n) {
    const uint32_t keep = pixelsKeptBits(t.writeMask);
    const float* const out[4] = {t.output[0], t.output[1], t.output[2], t.output[3]};
    uint8_t* const bits = t.bits;
    const size_t pitch = t.pitch;
    for (uint32_t q = 0; q < n; ++q) {
        const uint32_t mask = b.mask[q];
        if (!mask)
            continue;
        uint8_t* row = bits + size_t(b.y[q]) * pitch + size_t(b.x[q]) * 4;
        const PixelsV4u alpha =
            kOpaque ? PixelsV4u{255, 255, 255, 255} : pixelsUnorm8(pixelsLoad(out[3] + 4 * q));
        PixelsV4u word = (alpha << 24) | (pixelsUnorm8(pixelsLoad(out[0] + 4 * q)) << 16) |
                         (pixelsUnorm8(pixelsLoad(out[1] + 4 * q)) << 8) |
                         pixelsUnorm8(pixelsLoad(out[2] + 4 * q));
        if (keep == 0 && mask == 0xF && wholes[q]) {
            // Every pixel and channel: nothing of the old words is kept.
            std::memcpy(row, &word, 8);
            std::memcpy(row + pitch, reinterpret_cast<const uint8_t*>(&word) + 8, 8);
            continue;
        }
        const PixelsV4u old =
            (wholes[q] || keep) ? pixelsLoadQuad(row, pitch, mask, wholes[q]) : word;
        word = (old & keep) | (word & ~keep);
        pixelsStoreQuad(row, pitch, mask, wholes[q], word, old);
    }
}

// The reference for every target format, pixel by pixel through
// unpackColour and packColour: the blend of the batch's colours into a
// target through its write mask (the program's colours clamped to 0..1
// first for targets of unsigned normalised channels).
void pixelsBlendLanes(const PixelBlend& blend, const PixelTarget& t, const PixelsBatch& b,
                      uint32_t n) {
    for (uint32_t q = 0; q < n; ++q) {
        const uint32_t mask = b.mask[q];
        if (!mask)
            continue;
        uint8_t* row = t.bits + size_t(b.y[q]) * t.pitch + size_t(b.x[q]) * t.bytes;
        PixelsColour s, d;
        for (uint32_t c = 0; c < 4; ++c) {
            s.c[c] = pixelsLoad(t.output[c] + 4 * q);
            if (t.unorm)
                s.c[c] = pixelsSaturate(s.c[c]);
        }
        uint8_t* at[4] = {};
        for (uint32_t i = 0; i < 4; ++i) {
            float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            if (mask >> i & 1) {
                at[i] = row + (i >> 1) * t.pitch + (i & 1) * t.bytes;
                unpackColour(t.format, at[i], rgba);
            }
            for (uint32_t c = 0; c < 4; ++c)
                d.c[c][i] = rgba[c];
        }
        const PixelsColour r = pixelsBlend(blend, s, d);
        for (uint32_t i = 0; i < 4; ++i) {
            if (!at[i])
                continue;
            float merged[4];
            for (uint32_t c = 0; c < 4; ++c)
                merged[c] = (t.writeMask >> c & 1) ? r.c[c][i] : d.c[c][i];
            packColour(t.format, merged, at[i]);
        }
    }
}

// The batch's colours written into a target of any format through its write
// mask, pixel by pixel.
void pixelsWriteLanes(const PixelTarget& t, const PixelsBatch& b, uint32_t n) {
    for (uint32_t q = 0; q < n; ++q) {
        const uint32_t mask = b.mask[q];
        uint8_t* row = t.bits + size_t(b.y[q]) * t.pitch + size_t(b.x[q]) * t.bytes;
        for (uint32_t i = 0; i < 4; ++i) {
            if (!(mask >> i & 1))
                continue;
            const uint32_t l = 4 * q + i;
            const float rgba[4] = {t.output[0][l], t.output[1][l], t.output[2][l], t.output[3][l]};
            uint8_t* at = row + (i >> 1) * t.pitch + (i & 1) * t.bytes;
            if (t.writeMask == 0xF) {
                packColour(t.format, rgba, at);
                continue;
            }
            float merged[4];
            unpackColour(t.format, at, merged);
            for (uint32_t c = 0; c < 4; ++c)
                if (t.writeMask >> c & 1)
                    merged[c] = rgba[c];
            packColour(t.format, merged, at);
        }
    }
}

// Whether a row of four whole quads goes into target t through
// pixelsRowWords: 32-bit words written whole, without blending.
inline bool pixelsRowWritable(const PixelStage& st, const PixelTarget& t) {
    return t.words && !st.blend.enabled && t.writeMask == 0xF;
}

// The colours of a row of four quads (quad q in lanes 4q .. 4q + 3, its
// top-left pixel at (x + 2q, y)) written into a target of pixelsRowWritable:
// what pixelsWriteWords makes of them, four pixels of a row at a time.
template <bool kOpaque>
void pixelsRowWords(const PixelTarget& t, int32_t x, int32_t y) {
    PixelsV4u word[4];
    for (uint32_t q = 0; q < 4; ++q) {
        const PixelsV4u alpha =
            kOpaque ? PixelsV4u{255, 255, 255, 255} : pixelsUnorm8(pixelsLoad(t.output[3] + 4 * q));
        word[q] = (alpha << 24) | (pixelsUnorm8(pixelsLoad(t.output[0] + 4 * q)) << 16) |
                  (pixelsUnorm8(pixelsLoad(t.output[1] + 4 * q)) << 8) |
                  pixelsUnorm8(pixelsLoad(t.output[2] + 4 * q));
    }
    uint8_t* row = t.bits + size_t(y) * t.pitch + size_t(x) * 4;
    for (uint32_t h = 0; h < 2; ++h) {
        const PixelsV4u top = __builtin_shufflevector(word[2 * h], word[2 * h + 1], 0, 1, 4, 5);
        const PixelsV4u bottom = __builtin_shufflevector(word[2 * h], word[2 * h + 1], 2, 3, 6, 7);
        std::memcpy(row + 16 * h, &top, 16);
        std::memcpy(row + t.pitch + 16 * h, &bottom, 16);
    }
}

// The batch's colours into every target (with rowsTaken, but those that
// pixelsRowWords wrote).
void pixelsOutput(const PixelStage& st, const PixelsBatch& b, const bool* wholes, uint32_t n,
                  bool rowsTaken = false) {
    const bool over = pixelsBlendIsOver(st.blend);
    for (uint32_t i = 0; i < st.targetCount; ++i) {
        const PixelTarget& t = st.targets[i];
        if (rowsTaken && pixelsRowWritable(st, t))
            continue;
        const bool opaque = t.format == kFormatX8R8G8B8;
        if (st.blend.enabled) {
            if (!t.words)
                pixelsBlendLanes(st.blend, t, b, n);
            else if (over)
                opaque ? pixelsBlendWords<true, true>(st.blend, t, b, wholes, n)
                       : pixelsBlendWords<true, false>(st.blend, t, b, wholes, n);
            else
                opaque ? pixelsBlendWords<false, true>(st.blend, t, b, wholes, n)
                       : pixelsBlendWords<false, false>(st.blend, t, b, wholes, n);
        } else {
            if (!t.words)
                pixelsWriteLanes(t, b, n);
            else
                opaque ? pixelsWriteWords<true>(t, b, wholes, n)
                       : pixelsWriteWords<false>(t, b, wholes, n);
        }
    }
}

// Whether every pixel of the primitive gets the same colours (see
// PixelsSetup::fill), and if so their values; after pixelsPrepare.
void pixelsPrepareFill(const PixelStage& st, PixelsSetup& t) {
    const bool tests = st.depthTest || st.stencil;
    t.fill = st.copies && st.targetCount > 0 && !st.alphaTest && !st.depthOutput &&
             (!tests || (st.earlyTests[t.side] && st.commitEarly[t.side])) && !st.vpos[0] &&
             !st.vface;
    for (uint32_t i = 0; i < t.lerpCount && t.fill; ++i)
        t.fill = t.lerps[i].constant;
    for (uint32_t i = 0; i < st.targetCount && t.fill; ++i)
        t.fill = st.targets[i].words;
    t.byRows = t.fill || t.testsAlone;
    t.readBlocks = st.readsThenCopies && st.targetCount > 0 && !tests && !st.alphaTest &&
                   !st.depthOutput && !st.vpos[0] && !st.vface;
    if (!t.fill)
        return;
    for (uint32_t i = 0; i < st.targetCount; ++i) {
        const PixelTarget& target = st.targets[i];
        PixelsSetup::Fill& f = t.fills[i];
        for (uint32_t c = 0; c < 4; ++c)
            f.s.c[c] = pixelsSaturate(pixelsSplat(target.output[c][0]));
        const PixelsV4u alpha = target.format == kFormatX8R8G8B8
                                    ? PixelsV4u{255, 255, 255, 255}
                                    : pixelsUnorm8(pixelsSplat(target.output[3][0]));
        f.word = (alpha << 24) | (pixelsUnorm8(pixelsSplat(target.output[0][0])) << 16) |
                 (pixelsUnorm8(pixelsSplat(target.output[1][0])) << 8) |
                 pixelsUnorm8(pixelsSplat(target.output[2][0]));
    }
}

// The colours of a block of 8 x 8 pixels at (x, y) in one target, four
// pixels of a row at a time (with kMasked, those of masks[2 * row + half];
// else every one): what pixelsBlendWords and pixelsWriteWords make of the
// block's quads. Of the halves of a row not in `halves` (bit 0 the left,
// 1 the right: those within the pixels that may be drawn) only the pixels
// in the mask are read and written.
template <bool kBlend, bool kOver, bool kOpaque, bool kMasked>
void pixelsFillWords(const PixelBlend& blend, const PixelTarget& t, const PixelsSetup::Fill& f,
                     int32_t x, int32_t y, const uint32_t* masks, uint32_t halves) {
    // Copies, held in registers through the writes of the target (which
    // could change anything, as far as the compiler knows).
    const PixelsColour s = f.s;
    const PixelsV4u fill = f.word;
    const uint32_t keep = pixelsKeptBits(t.writeMask);
    const size_t pitch = t.pitch;
    uint8_t* row = t.bits + size_t(y) * pitch + size_t(x) * 4;
    for (uint32_t j = 0; j < 8; ++j, row += pitch)
        for (uint32_t i = 0; i < 2; ++i) {
            const uint32_t mask = kMasked ? masks[2 * j + i] : 0xF;
            if (!mask)
                continue;
            uint8_t* at = row + 16 * i;
            if (!kBlend && keep == 0 && mask == 0xF) {
                std::memcpy(at, &fill, 16);
                continue;
            }
            const bool whole = !kMasked || (halves >> i & 1);
            PixelsV4u old;
            if (whole)
                std::memcpy(&old, at, 16);
            else
                old = pixelsLoadQuad(at, 8, mask, false);
            PixelsV4u word = fill;
            if (kBlend) {
                PixelsColour d;
                d.c[0] = pixelsUnit((old >> 16) & 0xFF);
                d.c[1] = pixelsUnit((old >> 8) & 0xFF);
                d.c[2] = pixelsUnit(old & 0xFF);
                d.c[3] = kOpaque ? pixelsSplat(1.0f) : pixelsUnit(old >> 24);
                const PixelsColour r = kOver ? pixelsBlendOver(s, d) : pixelsBlend(blend, s, d);
                word = (pixelsUnorm8(r.c[3]) << 24) | (pixelsUnorm8(r.c[0]) << 16) |
                       (pixelsUnorm8(r.c[1]) << 8) | pixelsUnorm8(r.c[2]);
                if (kOpaque)
                    word |= 0xFF000000u;
            }
            word = (old & keep) | (word & ~keep);
            if (!whole) {
                pixelsStoreQuad(at, 8, mask, false, word, old);
                continue;
            }
            if (mask != 0xF) {
                const PixelsV4u lanes = pixelsLanes(mask);
                word = (word & lanes) | (old & ~lanes);
            }
            std::memcpy(at, &word, 16);
        }
}

// pixelsFillWords into every target.
template <bool kMasked>
void pixelsFillTargets(const PixelStage& st, const PixelsSetup& t, int32_t x, int32_t y,
                       const uint32_t* masks, uint32_t halves) {
    const bool over = pixelsBlendIsOver(st.blend);
    for (uint32_t i = 0; i < st.targetCount; ++i) {
        const PixelTarget& target = st.targets[i];
        const PixelsSetup::Fill& f = t.fills[i];
        const bool opaque = target.format == kFormatX8R8G8B8;
        if (!st.blend.enabled)
            pixelsFillWords<false, false, false, kMasked>(st.blend, target, f, x, y, masks, halves);
        else if (over)
            opaque ? pixelsFillWords<true, true, true, kMasked>(st.blend, target, f, x, y, masks,
                                                                halves)
                   : pixelsFillWords<true, true, false, kMasked>(st.blend, target, f, x, y, masks,
                                                                 halves);
        else
            opaque ? pixelsFillWords<true, false, true, kMasked>(st.blend, target, f, x, y, masks,
                                                                 halves)
                   : pixelsFillWords<true, false, false, kMasked>(st.blend, target, f, x, y, masks,
                                                                  halves);
    }
}

// pixelsBlock's depth and stencil tests with their writes, for a stage with
// the depth test on or off (kDepth) and the stencil on or off (kStencil):
// the masks of the pixels that pass into `masks`; answers their count.
template <bool kDepth, bool kStencil>
uint32_t pixelsBlockTests(const PixelsSetup& t, int32_t x, int32_t y, const uint32_t* cover,
                          uint32_t halves, uint32_t masks[16]) {
    PixelsTests k = t.tests;  // in registers through the writes
    k.stencil = kStencil;
    k.depthTested = kDepth && k.depthTested;
    k.depthWrite = kDepth && k.depthWrite;
    // The depths first, then the tests (fewer values held at once). The
    // depth's weights are l1x * dx + l1y * dy and l2x * dx + l2y * dy (as
    // the batch makes them): the terms in x are the same every row.
    PixelsV4i depths[16];
    if (kDepth) {
        PixelsV4 x1[2], x2[2];
        for (uint32_t i = 0; i < 2; ++i) {
            const float fx = float(x + int32_t(4 * i));
            const PixelsV4 dx = PixelsV4{fx, fx + 1.0f, fx + 2.0f, fx + 3.0f} - t.x0;
            x1[i] = t.l1x * dx;
            x2[i] = t.l2x * dx;
        }
        for (uint32_t j = 0; j < 8; ++j) {
            const PixelsV4 dy = pixelsSplat(float(y + int32_t(j))) - t.y0;
            const PixelsV4 y1 = t.l1y * dy, y2 = t.l2y * dy;
            for (uint32_t i = 0; i < 2; ++i)
                depths[2 * j + i] =
                    pixelsDepth24(t.z0 + (x1[i] + y1) * t.dz1 + (x2[i] + y2) * t.dz2);
        }
    }
    uint32_t count = 0;
    uint8_t* row = k.depthBits + size_t(y) * k.depthPitch + size_t(x) * 4;
    for (uint32_t j = 0; j < 8; ++j, row += k.depthPitch)
        for (uint32_t i = 0; i < 2; ++i) {
            const uint32_t covered = cover ? cover[2 * j + i] : 0xF;
            if (!covered) {
                masks[2 * j + i] = 0;
                continue;
            }
            const PixelsV4i depth = kDepth ? depths[2 * j + i] : PixelsV4i{};
            const uint32_t mask =
                (halves >> i & 1) ? pixelsTestCommitAt(k, row + 16 * i, 8, true, depth, covered)
                                  : pixelsTestCommitAt(k, row + 16 * i, 8, false, depth, covered);
            masks[2 * j + i] = mask;
            count += pixelsCount(mask);
        }
    return count;
}

#if defined(__x86_64__) || defined(__i386__)
// The eight-lane forms, in AVX2 registers where the processor has AVX2.
#define QO_PIXELS_WIDE_TARGET __attribute__((target("avx2")))
typedef float PixelsV8 __attribute__((vector_size(32)));
typedef int32_t PixelsV8i __attribute__((vector_size(32)));
typedef uint32_t PixelsV8u __attribute__((vector_size(32)));

QO_PIXELS_WIDE_TARGET inline PixelsV8 pixelsLoad8(const float* p) {
    PixelsV8 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

QO_PIXELS_WIDE_TARGET inline void pixelsStore8(float* p, PixelsV8 v) {
    std::memcpy(p, &v, sizeof(v));
}

// pixelsSaturate: max answers its second operand for NaN.
QO_PIXELS_WIDE_TARGET inline PixelsV8 pixelsSaturate8(PixelsV8 v) {
    return PixelsV8(
        _mm256_min_ps(_mm256_max_ps(__m256(v), _mm256_setzero_ps()), _mm256_set1_ps(1.0f)));
}

// pixelsBits for eight lanes.
QO_PIXELS_WIDE_TARGET inline uint32_t pixelsBits8(PixelsV8i m) {
    return uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(__m256i(m))));
}

// pixelsLanes for eight lanes (8 bits).
QO_PIXELS_WIDE_TARGET inline PixelsV8u pixelsLanes8(uint32_t mask) {
    const PixelsV8u bit = {1, 2, 4, 8, 16, 32, 64, 128};
    return PixelsV8u((bit & mask) == bit);
}

// pixelsDepth24 for eight lanes: each half of four in doubles.
QO_PIXELS_WIDE_TARGET inline PixelsV8i pixelsDepth24x8(PixelsV8 z) {
    const PixelsV8 c = pixelsSaturate8(z);
    const PixelsV4 low = __builtin_shufflevector(c, c, 0, 1, 2, 3);
    const PixelsV4 high = __builtin_shufflevector(c, c, 4, 5, 6, 7);
    const PixelsV4d dl = __builtin_convertvector(low, PixelsV4d) * 16777215.0 + 0.5;
    const PixelsV4d dh = __builtin_convertvector(high, PixelsV4d) * 16777215.0 + 0.5;
    const PixelsV4i il = __builtin_convertvector(dl, PixelsV4i);
    const PixelsV4i ih = __builtin_convertvector(dh, PixelsV4i);
    return __builtin_shufflevector(il, ih, 0, 1, 2, 3, 4, 5, 6, 7);
}

// pixelsCompare for eight lanes.
QO_PIXELS_WIDE_TARGET __attribute__((always_inline)) inline uint32_t pixelsCompare8(uint32_t func,
                                                                                    PixelsV8i src,
                                                                                    PixelsV8i dst) {
    switch (func) {
        case kCmpNever:
            return 0;
        case kCmpLess:
            return pixelsBits8(src < dst);
        case kCmpEqual:
            return pixelsBits8(src == dst);
        case kCmpLessEqual:
            return pixelsBits8(src <= dst);
        case kCmpGreater:
            return pixelsBits8(src > dst);
        case kCmpNotEqual:
            return pixelsBits8(src != dst);
        case kCmpGreaterEqual:
            return pixelsBits8(src >= dst);
        default:
            return 0xFF;
    }
}

// pixelsStencilOp for eight lanes.
QO_PIXELS_WIDE_TARGET __attribute__((always_inline)) inline PixelsV8u pixelsStencilOp8(
    const PixelsTests& k, uint32_t op, PixelsV8u s) {
    PixelsV8u r;
    switch (op) {
        case kStencilOpZero:
            r = s & 0;
            break;
        case kStencilOpReplace:
            r = (s & 0) + k.stencilRef;
            break;
        case kStencilOpIncrSat:
            r = s + (PixelsV8u(s < 255u) & 1);
            break;
        case kStencilOpDecrSat:
            r = s - (PixelsV8u(s > 0u) & 1);
            break;
        case kStencilOpInvert:
            r = ~s & 0xFF;
            break;
        case kStencilOpIncr:
            r = (s + 1) & 0xFF;
            break;
        case kStencilOpDecr:
            r = (s - 1) & 0xFF;
            break;
        default:
            return s;
    }
    return (s & ~k.writeMask) | (r & k.writeMask);
}

// pixelsTestCommitAt for a row of eight pixels at `row` (both halves within
// the pixels that may be drawn, so read and written whole).
QO_PIXELS_WIDE_TARGET __attribute__((always_inline)) inline uint32_t pixelsTestCommit8(
    const PixelsTests& k, uint8_t* row, PixelsV8i depth, uint32_t mask) {
    if (!k.stencil && !k.depthTested && !k.depthWrite)
        return mask;
    PixelsV8u words;
    std::memcpy(&words, row, sizeof(words));
    const PixelsV8u stencil = words & 0xFF;
    uint32_t stencilPass = mask;
    if (k.stencil)
        stencilPass &= pixelsCompare8(k.func, PixelsV8i{} + k.ref, PixelsV8i(stencil & k.readMask));
    const uint32_t pass =
        k.depthTested ? stencilPass & pixelsCompare8(k.depthFunc, depth, PixelsV8i(words >> 8))
                      : stencilPass;
    const uint32_t failed = mask & ~stencilPass, depthFailed = stencilPass & ~pass;
    const PixelsV8u upper = words & ~0xFFu;
    PixelsV8u next = words;
    uint32_t written = 0;
    if (failed && k.failWrites) {
        const PixelsV8u lanes = pixelsLanes8(failed);
        next = (next & ~lanes) | ((upper | pixelsStencilOp8(k, k.fail, stencil)) & lanes);
        written |= failed;
    }
    if (depthFailed && k.zfailWrites) {
        const PixelsV8u lanes = pixelsLanes8(depthFailed);
        next = (next & ~lanes) | ((upper | pixelsStencilOp8(k, k.zfail, stencil)) & lanes);
        written |= depthFailed;
    }
    if (pass && (k.depthWrite || k.passWrites)) {
        const PixelsV8u lanes = pixelsLanes8(pass);
        const PixelsV8u high = k.depthWrite ? PixelsV8u(depth) << 8 : upper;
        const PixelsV8u low = k.passWrites ? pixelsStencilOp8(k, k.pass, stencil) : stencil;
        next = (next & ~lanes) | ((high | low) & lanes);
        written |= pass;
    }
    if (written) {
        const PixelsV8u lanes = pixelsLanes8(written);
        next = (next & lanes) | (words & ~lanes);
        std::memcpy(row, &next, sizeof(next));
    }
    return pass;
}

// pixelsBlockTests for a block whose rows lie whole within the pixels that
// may be drawn, a row of eight pixels at a time: the same operations on
// each pixel (the depths through the same terms), the same words written.
template <bool kDepth, bool kStencil>
QO_PIXELS_WIDE_TARGET uint32_t pixelsBlockTestsWide(const PixelsSetup& t, int32_t x, int32_t y,
                                                    const uint32_t* cover, uint32_t masks[16]) {
    PixelsTests k = t.tests;  // in registers through the writes
    k.stencil = kStencil;
    k.depthTested = kDepth && k.depthTested;
    k.depthWrite = kDepth && k.depthWrite;
    PixelsV8 x1, x2;
    if (kDepth) {
        // Whole numbers, made exactly as the four-lane code makes them.
        const PixelsV8 dx =
            ((PixelsV8{} + float(x)) + PixelsV8{0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f}) -
            t.x0;
        x1 = t.l1x * dx;
        x2 = t.l2x * dx;
    }
    uint32_t count = 0;
    uint8_t* row = k.depthBits + size_t(y) * k.depthPitch + size_t(x) * 4;
    for (uint32_t j = 0; j < 8; ++j, row += k.depthPitch) {
        const uint32_t covered = cover ? cover[2 * j] | cover[2 * j + 1] << 4 : 0xFF;
        uint32_t mask = 0;
        if (covered) {
            PixelsV8i depth = {};
            if (kDepth) {
                const PixelsV8 dy = (PixelsV8{} + float(y + int32_t(j))) - t.y0;
                const PixelsV8 y1 = t.l1y * dy, y2 = t.l2y * dy;
                depth = pixelsDepth24x8(t.z0 + (x1 + y1) * t.dz1 + (x2 + y2) * t.dz2);
            }
            mask = pixelsTestCommit8(k, row, depth, covered);
            count += uint32_t(__builtin_popcount(mask));
        }
        masks[2 * j] = mask & 0xF;
        masks[2 * j + 1] = mask >> 4;
    }
    return count;
}

// pixelsUnorm8, eight lanes.
QO_PIXELS_WIDE_TARGET inline PixelsV8u pixelsUnorm8x8(PixelsV8 v) {
    const PixelsV8 f = pixelsSaturate8(v) * 255.0f;
    const PixelsV8i whole = __builtin_convertvector(f, PixelsV8i);
    const PixelsV8 fraction = f - __builtin_convertvector(whole, PixelsV8);
    return PixelsV8u(whole - (fraction >= 0.5f));
}

// pixelsFillWords for the "over" blend in eight lanes, a row of eight
// pixels at a time: those of masks[2 * row] and masks[2 * row + 1] (every
// pixel where `masks` is null), of a block whose rows lie within the pixels
// that may be drawn.
template <bool kOpaque>
QO_PIXELS_WIDE_TARGET void pixelsFillOver8(const PixelTarget& t, const PixelsSetup::Fill& f,
                                           int32_t x, int32_t y, const uint32_t* masks) {
    PixelsV8 s[4];
    for (uint32_t c = 0; c < 4; ++c)
        s[c] = PixelsV8{} + f.s.c[c][0];
    const PixelsV8 inverse = (PixelsV8{} + 1.0f) - s[3];
    const uint32_t keep = pixelsKeptBits(t.writeMask);
    const size_t pitch = t.pitch;
    uint8_t* row = t.bits + size_t(y) * pitch + size_t(x) * 4;
    for (uint32_t j = 0; j < 8; ++j, row += pitch) {
        const uint32_t mask = masks ? masks[2 * j] | masks[2 * j + 1] << 4 : 0xFF;
        if (!mask)
            continue;
        PixelsV8u old;
        std::memcpy(&old, row, sizeof(old));
        PixelsV8 d[4];
        d[0] = __builtin_convertvector(PixelsV8i((old >> 16) & 0xFF), PixelsV8) / 255.0f;
        d[1] = __builtin_convertvector(PixelsV8i((old >> 8) & 0xFF), PixelsV8) / 255.0f;
        d[2] = __builtin_convertvector(PixelsV8i(old & 0xFF), PixelsV8) / 255.0f;
        d[3] = kOpaque ? PixelsV8{} + 1.0f
                       : __builtin_convertvector(PixelsV8i(old >> 24), PixelsV8) / 255.0f;
        PixelsV8 r[4];
        for (uint32_t c = 0; c < 4; ++c)
            r[c] = s[c] * s[3] + d[c] * inverse;
        PixelsV8u word = (pixelsUnorm8x8(r[3]) << 24) | (pixelsUnorm8x8(r[0]) << 16) |
                         (pixelsUnorm8x8(r[1]) << 8) | pixelsUnorm8x8(r[2]);
        if (kOpaque)
            word |= 0xFF000000u;
        word = (old & keep) | (word & ~keep);
        if (mask != 0xFF) {
            const PixelsV8u lanes = pixelsLanes8(mask);
            word = (word & lanes) | (old & ~lanes);
        }
        std::memcpy(row, &word, sizeof(word));
    }
}

bool pixelsWideSupported() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#else
template <bool kDepth, bool kStencil>
uint32_t pixelsBlockTestsWide(const PixelsSetup& t, int32_t x, int32_t y, const uint32_t* cover,
                              uint32_t masks[16]) {
    return pixelsBlockTests<kDepth, kStencil>(t, x, y, cover, 3, masks);
}
template <bool kOpaque>
void pixelsFillOver8(const PixelTarget&, const PixelsSetup::Fill&, int32_t, int32_t,
                     const uint32_t*) {}
bool pixelsWideSupported() { return false; }
#endif

// Whether the eight-lane forms are taken (a test switch turns them off).
std::atomic<bool> g_pixelsWide{pixelsWideSupported()};

// A block of 8 x 8 pixels at (x, y), for a primitive drawn by rows
// (PixelsSetup::byRows): the depth and stencil tests with their writes, then,
// for one that fills, the colours into every target; four pixels of a row
// at a time, without the batch. `cover` holds the pixels the primitive
// covers, four of a row a mask (row j's left half at 2 * j, its right half
// next), or is null for a block covered whole. `halves` has bit 0 (the
// left) and bit 1 (the right) for the halves of a row that lie within the
// pixels that may be drawn; of the others only the covered pixels are read
// and written.
void pixelsBlock(PixelStage& st, const PixelsSetup& t, int32_t x, int32_t y, const uint32_t* cover,
                 uint32_t halves) {
    uint32_t masks[16];
    uint32_t count = 0;
    if ((st.depthTest || st.stencil) && halves == 3 &&
        g_pixelsWide.load(std::memory_order_relaxed)) {
        count = st.depthTest ? st.stencil ? pixelsBlockTestsWide<true, true>(t, x, y, cover, masks)
                                          : pixelsBlockTestsWide<true, false>(t, x, y, cover, masks)
                             : pixelsBlockTestsWide<false, true>(t, x, y, cover, masks);
    } else if (st.depthTest || st.stencil) {
        count = st.depthTest ? st.stencil
                                   ? pixelsBlockTests<true, true>(t, x, y, cover, halves, masks)
                                   : pixelsBlockTests<true, false>(t, x, y, cover, halves, masks)
                             : pixelsBlockTests<false, true>(t, x, y, cover, halves, masks);
    } else if (cover) {
        for (uint32_t i = 0; i < 16; ++i) {
            masks[i] = cover[i];
            count += pixelsCount(cover[i]);
        }
    } else {
        count = 64;
    }
    st.samples += count;
    if (!t.fill || count == 0)
        return;
    if (st.blend.enabled && pixelsBlendIsOver(st.blend) && (count == 64 || halves == 3) &&
        g_pixelsWide.load(std::memory_order_relaxed)) {
        for (uint32_t i = 0; i < st.targetCount; ++i) {
            const PixelTarget& target = st.targets[i];
            const uint32_t* rows = count == 64 ? nullptr : masks;
            if (target.format == kFormatX8R8G8B8)
                pixelsFillOver8<true>(target, t.fills[i], x, y, rows);
            else
                pixelsFillOver8<false>(target, t.fills[i], x, y, rows);
        }
        return;
    }
    if (count == 64)
        pixelsFillTargets<false>(st, t, x, y, masks, 3);
    else
        pixelsFillTargets<true>(st, t, x, y, masks, halves);
}

// The pixels of a block of 8 x 8 pixels at (x, y) that a primitive covers,
// as pixelsBlock takes them (answers the halves that lie within the pixels
// that may be drawn): `cuts` edges cut the block, each `base` at its corner
// and changing by `stepX` and `stepY` a pixel (every value the block holds
// fits 32 bits); rows and columns outside x0 .. x1 and y0 .. y1 are left
// out.
uint32_t pixelsBlockCover(int32_t x, int32_t y, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                          int cuts, const int64_t* base, const int64_t* stepX, const int64_t* stepY,
                          uint32_t cover[16]) {
    uint32_t columns[2] = {0, 0};
    for (uint32_t i = 0; i < 8; ++i) {
        const int32_t px = x + int32_t(i);
        if (px >= x0 && px <= x1)
            columns[i >> 2] |= 1u << (i & 3);
    }
    // Unsigned, so that the step past the last row wraps harmlessly.
    PixelsV4u left[3], right[3], down[3];
    for (int k = 0; k < cuts; ++k) {
        const uint32_t sx = uint32_t(stepX[k]);
        left[k] = uint32_t(base[k]) + PixelsV4u{0, sx, 2 * sx, 3 * sx};
        right[k] = left[k] + 4 * sx;
        down[k] = PixelsV4u{0, 0, 0, 0} + uint32_t(stepY[k]);
    }
    for (uint32_t j = 0; j < 8; ++j) {
        const int32_t py = y + int32_t(j);
        PixelsV4u l = {0, 0, 0, 0}, r = {0, 0, 0, 0};
        for (int k = 0; k < cuts; ++k) {
            l |= left[k];
            r |= right[k];
            left[k] += down[k];
            right[k] += down[k];
        }
        const bool inRows = py >= y0 && py <= y1;
        cover[2 * j] = inRows ? pixelsBits(PixelsV4i(l) >= 0) & columns[0] : 0;
        cover[2 * j + 1] = inRows ? pixelsBits(PixelsV4i(r) >= 0) & columns[1] : 0;
    }
    return (columns[0] == 0xF ? 1u : 0u) | (columns[1] == 0xF ? 2u : 0u);
}

// Every input the program reads over n quads, from the screen-space
// weights l1 and l2 of their pixels (at fx, fy): the weights of the second
// and third vertex in the primitive, then the inputs one component at a
// time.
inline void pixelsInputs(PixelStage& st, const PixelsSetup& t, const PixelsV4* l1,
                         const PixelsV4* l2, const PixelsV4* fx, const PixelsV4* fy, uint32_t n) {
    PixelsV4 perspective1[4], perspective2[4];
    const PixelsV4* p1 = l1;
    const PixelsV4* p2 = l2;
    if (!t.flat) {
        for (uint32_t q = 0; q < n; ++q) {
            const PixelsV4 rhw = t.rhw0 + l1[q] * t.drhw1 + l2[q] * t.drhw2;
            const PixelsV4 w = 1.0f / rhw;
            perspective1[q] = l1[q] * t.rhw1 * w;
            perspective2[q] = l2[q] * t.rhw2 * w;
        }
        p1 = perspective1;
        p2 = perspective2;
    }
    for (uint32_t i = 0; i < t.lerpCount; ++i) {
        const PixelsSetup::Lerp& e = t.lerps[i];
        float* const input = e.input;
        const float a0 = e.a0, d1 = e.d1, d2 = e.d2;
        if (e.constant)
            continue;
        if (e.clamp)
            for (uint32_t q = 0; q < n; ++q)
                pixelsStore(input + 4 * q, pixelsSaturate(a0 + p1[q] * d1 + p2[q] * d2));
        else
            for (uint32_t q = 0; q < n; ++q)
                pixelsStore(input + 4 * q, a0 + p1[q] * d1 + p2[q] * d2);
    }
    if (st.vpos[0])
        for (uint32_t q = 0; q < n; ++q) {
            pixelsStore(st.vpos[0] + 4 * q, fx[q]);
            pixelsStore(st.vpos[1] + 4 * q, fy[q]);
        }
    if (st.vface)
        for (uint32_t q = 0; q < n; ++q)
            pixelsStore(st.vface + 4 * q, pixelsSplat(t.face));
}

// A block of 8 x 8 pixels at (x, y) that the primitive covers whole, for a
// primitive of PixelsSetup::readBlocks: what the walk and pixelsShade make
// of its quads, a row of four quads at a time.
void pixelsReadBlock(PixelStage& st, const PixelsSetup& t, int32_t x, int32_t y) {
    PixelsBatch b;
    b.count = 4;
    const bool wholes[4] = {true, true, true, true};
    PixelsV4 l1[4], l2[4], fx[4], fy[4];
    for (int32_t j = 0; j < 8; j += 2) {
        const float rowY = float(y + j);
        const PixelsV4 py = {rowY, rowY, rowY + 1.0f, rowY + 1.0f};
        const PixelsV4 dy = py - t.y0;
        const PixelsV4 l1y = t.l1y * dy, l2y = t.l2y * dy;
        for (uint32_t q = 0; q < 4; ++q) {
            b.x[q] = x + int32_t(2 * q);
            b.y[q] = y + j;
            b.mask[q] = 0xF;
            const float quadX = float(b.x[q]);
            const PixelsV4 px = {quadX, quadX + 1.0f, quadX, quadX + 1.0f};
            const PixelsV4 dx = px - t.x0;
            l1[q] = t.l1x * dx + l1y;
            l2[q] = t.l2x * dx + l2y;
            fx[q] = px;
            fy[q] = py;
        }
        pixelsInputs(st, t, l1, l2, fx, fy, 4);
        st.machine->runRead(4);
        bool rest = false;
        for (uint32_t i = 0; i < st.targetCount; ++i) {
            const PixelTarget& target = st.targets[i];
            if (!pixelsRowWritable(st, target))
                rest = true;
            else if (target.format == kFormatX8R8G8B8)
                pixelsRowWords<true>(target, x, y + j);
            else
                pixelsRowWords<false>(target, x, y + j);
        }
        if (rest)
            pixelsOutput(st, b, wholes, 4, true);
    }
    st.samples += 64;
}

#if defined(__x86_64__) || defined(__i386__)
// pixelsReadBlock in AVX2 registers, two quads (eight lanes) at a time,
// where the processor has AVX2: every lane goes through the operations of
// the four-lane code in the same order (the build keeps contraction off, and
// the functions ask for no FMA), so the bytes are the same.

template <bool kOpaque>
QO_PIXELS_WIDE_TARGET void pixelsRowWords8(const PixelTarget& t, int32_t x, int32_t y) {
    uint8_t* row = t.bits + size_t(y) * t.pitch + size_t(x) * 4;
    for (uint32_t h = 0; h < 2; ++h) {
        const uint32_t at = 8 * h;
        const PixelsV8u alpha =
            kOpaque ? PixelsV8u{} + 255u : pixelsUnorm8x8(pixelsLoad8(t.output[3] + at));
        const PixelsV8u word = (alpha << 24) |
                               (pixelsUnorm8x8(pixelsLoad8(t.output[0] + at)) << 16) |
                               (pixelsUnorm8x8(pixelsLoad8(t.output[1] + at)) << 8) |
                               pixelsUnorm8x8(pixelsLoad8(t.output[2] + at));
        const PixelsV4u top = __builtin_shufflevector(word, word, 0, 1, 4, 5);
        const PixelsV4u bottom = __builtin_shufflevector(word, word, 2, 3, 6, 7);
        std::memcpy(row + 16 * h, &top, 16);
        std::memcpy(row + t.pitch + 16 * h, &bottom, 16);
    }
}

QO_PIXELS_WIDE_TARGET void pixelsReadBlockWide(PixelStage& st, const PixelsSetup& t, int32_t x,
                                               int32_t y) {
    PixelsBatch b;
    b.count = 4;
    const bool wholes[4] = {true, true, true, true};
    const PixelsV8 columns = {0.0f, 1.0f, 0.0f, 1.0f, 2.0f, 3.0f, 2.0f, 3.0f};
    const PixelsV8 rows = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    for (int32_t j = 0; j < 8; j += 2) {
        // The quads' pixel positions are whole numbers, made exactly.
        const PixelsV8 dy = (float(y + j) + rows) - t.y0;
        const PixelsV8 l1y = t.l1y * dy, l2y = t.l2y * dy;
        PixelsV8 p1[2], p2[2];
        for (uint32_t h = 0; h < 2; ++h) {
            const PixelsV8 dx = (float(x + int32_t(4 * h)) + columns) - t.x0;
            const PixelsV8 l1 = t.l1x * dx + l1y, l2 = t.l2x * dx + l2y;
            if (t.flat) {
                p1[h] = l1;
                p2[h] = l2;
            } else {
                const PixelsV8 rhw = t.rhw0 + l1 * t.drhw1 + l2 * t.drhw2;
                const PixelsV8 w = 1.0f / rhw;
                p1[h] = l1 * t.rhw1 * w;
                p2[h] = l2 * t.rhw2 * w;
            }
        }
        for (uint32_t i = 0; i < t.lerpCount; ++i) {
            const PixelsSetup::Lerp& e = t.lerps[i];
            if (e.constant)
                continue;
            for (uint32_t h = 0; h < 2; ++h) {
                const PixelsV8 v = e.a0 + p1[h] * e.d1 + p2[h] * e.d2;
                pixelsStore8(e.input + 8 * h, e.clamp ? pixelsSaturate8(v) : v);
            }
        }
        st.machine->runRead(4);
        bool rest = false;
        for (uint32_t i = 0; i < st.targetCount; ++i) {
            const PixelTarget& target = st.targets[i];
            if (!pixelsRowWritable(st, target))
                rest = true;
            else if (target.format == kFormatX8R8G8B8)
                pixelsRowWords8<true>(target, x, y + j);
            else
                pixelsRowWords8<false>(target, x, y + j);
        }
        if (rest) {
            for (uint32_t q = 0; q < 4; ++q) {
                b.x[q] = x + int32_t(2 * q);
                b.y[q] = y + j;
                b.mask[q] = 0xF;
            }
            pixelsOutput(st, b, wholes, 4, true);
        }
    }
    st.samples += 64;
}

#undef QO_PIXELS_WIDE_TARGET
#else
void pixelsReadBlockWide(PixelStage& st, const PixelsSetup& t, int32_t x, int32_t y) {
    pixelsReadBlock(st, t, x, y);
}
#endif

// Runs the pixel program over the batch and writes what passes.
void pixelsShade(PixelStage& st, const PixelsSetup& t, PixelsBatch& b) {
    PixelsV4 l1[4], l2[4], fx[4], fy[4];
    PixelsV4i depth[4] = {};
    bool wholes[4];
    uint32_t n = 0;
    const uint32_t side = t.side;
    const PixelsTests& k = t.tests;
    const bool tests = st.depthTest || st.stencil;
    const bool early = tests && st.earlyTests[side];
    const bool commitEarly = early && st.commitEarly[side];
    for (uint32_t q = 0; q < b.count; ++q) {
        const float x = float(b.x[q]), y = float(b.y[q]);
        const PixelsV4 px = {x, x + 1.0f, x, x + 1.0f};
        const PixelsV4 py = {y, y, y + 1.0f, y + 1.0f};
        const PixelsV4 dx = px - t.x0, dy = py - t.y0;
        const PixelsV4 w1 = t.l1x * dx + t.l1y * dy;
        const PixelsV4 w2 = t.l2x * dx + t.l2y * dy;
        uint32_t mask = b.mask[q];
        // A quad wholly within the pixels drawn is read and written whole
        // (one whose four pixels are all drawn is).
        const bool whole = mask == 0xF || (b.x[q] >= st.left && b.x[q] + 1 < st.right &&
                                           b.y[q] >= st.top && b.y[q] + 1 < st.bottom);
        if (st.depthTest)
            depth[n] = pixelsDepth24(t.z0 + w1 * t.dz1 + w2 * t.dz2);
        if (commitEarly)
            mask = pixelsTestCommit(k, b.x[q], b.y[q], whole, depth[n], mask);
        else if (early)
            mask = pixelsTest(k, b.x[q], b.y[q], whole, depth[n], mask);
        if (!mask)
            continue;
        b.x[n] = b.x[q];
        b.y[n] = b.y[q];
        b.mask[n] = mask;
        wholes[n] = whole;
        l1[n] = w1;
        l2[n] = w2;
        fx[n] = px;
        fy[n] = py;
        ++n;
    }
    b.count = 0;
    if (n == 0)
        return;
    if (st.skipProgram) {
        for (uint32_t q = 0; q < n; ++q) {
            if (tests && !early)
                b.mask[q] = pixelsTest(k, b.x[q], b.y[q], wholes[q], depth[q], b.mask[q]);
            if (tests && !commitEarly)
                pixelsCommit(k, b.x[q], b.y[q], wholes[q], depth[q], b.mask[q]);
            st.samples += pixelsCount(b.mask[q]);
        }
        return;
    }

    pixelsInputs(st, t, l1, l2, fx, fy, n);

    uint32_t discarded = 0;
    if (st.readsThenCopies)
        st.machine->runRead(n);
    else if (!st.copies)
        discarded = st.machine->runQuads(n);
    bool written = false;
    for (uint32_t q = 0; q < n; ++q) {
        uint32_t mask = b.mask[q] & ~(discarded >> (4 * q)) & 0xF;
        if (st.alphaTest && mask) {
            const PixelsV4i alpha = PixelsV4i(pixelsUnorm8(pixelsLoad(st.alphaOutput + 4 * q)));
            const PixelsV4i ref = {0, 0, 0, 0};
            mask &= pixelsCompare(st.alphaFunc, alpha, ref + int32_t(st.alphaRef));
        }
        if (tests && mask && !commitEarly) {
            if (!early) {
                if (st.depthOutput)
                    depth[q] = pixelsDepth24(pixelsLoad(st.depthOutput + 4 * q));
                mask = pixelsTest(k, b.x[q], b.y[q], wholes[q], depth[q], mask);
            }
            pixelsCommit(k, b.x[q], b.y[q], wholes[q], depth[q], mask);
        }
        b.mask[q] = mask;
        st.samples += pixelsCount(mask);
        written = written || mask;
    }
    if (written)
        pixelsOutput(st, b, wholes, n);
}

// The tests and their writes alone for one quad, where nothing the program
// does counts (st.skipProgram): what pixelsShade does for the quad, without
// the batch. Quads of a primitive cover pixels of their own, so taking them
// one by one as they come changes nothing.
void pixelsTestsAlone(PixelStage& st, const PixelsSetup& t, int32_t qx, int32_t qy, uint32_t mask) {
    const uint32_t side = t.side;
    if (st.depthTest || st.stencil) {
        const PixelsTests& k = t.tests;
        const bool whole = mask == 0xF || (qx >= st.left && qx + 1 < st.right && qy >= st.top &&
                                           qy + 1 < st.bottom);
        PixelsV4i depth = {};
        if (st.depthTest) {
            const float x = float(qx), y = float(qy);
            const PixelsV4 dx = PixelsV4{x, x + 1.0f, x, x + 1.0f} - t.x0;
            const PixelsV4 dy = PixelsV4{y, y, y + 1.0f, y + 1.0f} - t.y0;
            const PixelsV4 w1 = t.l1x * dx + t.l1y * dy;
            const PixelsV4 w2 = t.l2x * dx + t.l2y * dy;
            depth = pixelsDepth24(t.z0 + w1 * t.dz1 + w2 * t.dz2);
        }
        if (st.earlyTests[side] && st.commitEarly[side]) {
            mask = pixelsTestCommit(k, qx, qy, whole, depth, mask);
        } else {
            mask = pixelsTest(k, qx, qy, whole, depth, mask);
            pixelsCommit(k, qx, qy, whole, depth, mask);
        }
    }
    st.samples += pixelsCount(mask);
}

inline void pixelsAdd(PixelStage& st, const PixelsSetup& t, PixelsBatch& b, int32_t x, int32_t y,
                      uint32_t mask) {
    if (t.testsAlone) {
        pixelsTestsAlone(st, t, x, y, mask);
        return;
    }
    b.x[b.count] = x;
    b.y[b.count] = y;
    b.mask[b.count] = mask;
    if (++b.count == 4)
        pixelsShade(st, t, b);
}

// Whether the stage's band draws row y.
inline bool pixelsOwnsRow(const PixelStage& st, int32_t y) {
    return st.bandCount == 1 || (uint32_t(y) >> st.stripShift) % st.bandCount == st.band;
}

// A triangle snapped to 1/256 of a pixel, turned clockwise, with its
// doubled area (in 1/65536 pixels) and the pixels of the stage its bounds
// hold.
struct PixelsSnapped {
    const ScreenVertex* v[3];
    int64_t X[3], Y[3];
    int64_t area;
    bool front;
    int64_t minX, maxX, minY, maxY;
    int32_t x0, x1, y0, y1;
};

// False when the triangle has no area, is culled or covers no pixel of the
// stage's bounds.
bool pixelsSnap(const PixelStage& st, const ScreenVertex& a, const ScreenVertex& b,
                const ScreenVertex& c, PixelsSnapped* s) {
    s->v[0] = &a;
    s->v[1] = &b;
    s->v[2] = &c;
    for (int i = 0; i < 3; ++i) {
        s->X[i] = int64_t(std::lrint(double(s->v[i]->x) * 256.0));
        s->Y[i] = int64_t(std::lrint(double(s->v[i]->y) * 256.0));
    }
    s->area = (s->X[1] - s->X[0]) * (s->Y[2] - s->Y[0]) - (s->Y[1] - s->Y[0]) * (s->X[2] - s->X[0]);
    if (s->area == 0)
        return false;
    s->front = s->area > 0;  // clockwise on the screen, y down
    if ((s->front && st.cullMode == kCullCw) || (!s->front && st.cullMode == kCullCcw))
        return false;
    if (!s->front) {
        std::swap(s->v[1], s->v[2]);
        std::swap(s->X[1], s->X[2]);
        std::swap(s->Y[1], s->Y[2]);
        s->area = -s->area;
    }
    s->minX = std::min({s->X[0], s->X[1], s->X[2]});
    s->maxX = std::max({s->X[0], s->X[1], s->X[2]});
    s->minY = std::min({s->Y[0], s->Y[1], s->Y[2]});
    s->maxY = std::max({s->Y[0], s->Y[1], s->Y[2]});
    s->x0 = std::max(st.left, int32_t((s->minX + 255) >> 8));
    s->x1 = std::min(st.right - 1, int32_t(s->maxX >> 8));
    s->y0 = std::max(st.top, int32_t((s->minY + 255) >> 8));
    s->y1 = std::min(st.bottom - 1, int32_t(s->maxY >> 8));
    return s->x0 <= s->x1 && s->y0 <= s->y1;
}

}  // namespace

bool triangleRows(const PixelStage& st, const ScreenVertex& a, const ScreenVertex& b,
                  const ScreenVertex& c, int32_t* top, int32_t* bottom) {
    PixelsSnapped s;
    if (!pixelsSnap(st, a, b, c, &s))
        return false;
    *top = s.y0;
    *bottom = s.y1;
    return true;
}

bool lineRows(const PixelStage& st, const ScreenVertex& a, const ScreenVertex& b, int32_t* top,
              int32_t* bottom) {
    // A row or two beyond the ends: the rows drawLine picks lie within.
    const float low = std::floor(std::min(a.y, b.y)) - 1.0f;
    const float high = std::ceil(std::max(a.y, b.y)) + 1.0f;
    if (!(high >= float(st.top) && low < float(st.bottom)))
        return false;
    *top = low > float(st.top) ? int32_t(low) : st.top;
    *bottom = high < float(st.bottom - 1) ? int32_t(high) : st.bottom - 1;
    return true;
}

void drawTriangle(PixelStage& st, const ScreenVertex& a, const ScreenVertex& b,
                  const ScreenVertex& c) {
    PixelsSnapped snapped;
    if (!pixelsSnap(st, a, b, c, &snapped))
        return;
    const ScreenVertex* const* v = snapped.v;
    const int64_t* X = snapped.X;
    const int64_t* Y = snapped.Y;
    const int64_t area = snapped.area;
    const bool front = snapped.front;

    // The pixels to visit: the triangle's bounds within the stage's.
    const int64_t minX = snapped.minX, maxX = snapped.maxX;
    const int64_t minY = snapped.minY, maxY = snapped.maxY;
    const int32_t x0 = snapped.x0, x1 = snapped.x1, y0 = snapped.y0, y1 = snapped.y1;
    if (!bandHasRows(st, y0, y1))
        return;

    // Edge k runs from vertex k to vertex k + 1; inside is where all three
    // functions are at least 0 (at least 1 for edges that are not top or
    // left ones). Per pixel they change by stepX and stepY.
    const int32_t qx0 = x0 & ~1, qy0 = y0 & ~1;
    int64_t stepX[3], stepY[3], row[3];
    for (int k = 0; k < 3; ++k) {
        const int ia = k, ib = (k + 1) % 3;
        const int64_t dx = X[ib] - X[ia], dy = Y[ib] - Y[ia];
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        stepX[k] = -dy * 256;
        stepY[k] = dx * 256;
        row[k] = -dy * (int64_t(qx0) * 256 - X[ia]) + dx * (int64_t(qy0) * 256 - Y[ia]) -
                 (topLeft ? 0 : 1);
    }

    PixelsSetup t;
    const double xa = double(X[0]) / 256.0, ya = double(Y[0]) / 256.0;
    const double xb = double(X[1]) / 256.0, yb = double(Y[1]) / 256.0;
    const double xc = double(X[2]) / 256.0, yc = double(Y[2]) / 256.0;
    const double doubled = double(area) / 65536.0;
    t.x0 = float(xa);
    t.y0 = float(ya);
    t.l1x = float((yc - ya) / doubled);
    t.l1y = float(-(xc - xa) / doubled);
    t.l2x = float(-(yb - ya) / doubled);
    t.l2y = float((xb - xa) / doubled);
    t.face = front ? 1.0f : -1.0f;
    pixelsPrepare(st, *v[0], *v[1], *v[2], t);
    pixelsPrepareFill(st, t);

    // Pixels of a quad outside x0 .. x1 or y0 .. y1 are not drawn.
    auto bounds = [x0, x1, y0, y1](int32_t qx, int32_t qy) {
        uint32_t mask = 0xF;
        if (qx < x0)
            mask &= 0xA;
        if (qx + 1 > x1)
            mask &= 0x5;
        if (qy < y0)
            mask &= 0xC;
        if (qy + 1 > y1)
            mask &= 0x3;
        return mask;
    };
    PixelsBatch batch;
    if (maxX - minX <= kPixelsSmall * 256 && maxY - minY <= kPixelsSmall * 256) {
        // Small: the functions fit 32 bits, and a quad's four pixels go
        // together.
        PixelsV4i rowEdge[3];
        int32_t quadX[3], quadY[3];
        for (int k = 0; k < 3; ++k) {
            const int32_t sx = int32_t(stepX[k]), sy = int32_t(stepY[k]);
            rowEdge[k] = int32_t(row[k]) + PixelsV4i{0, sx, sy, sx + sy};
            quadX[k] = 2 * sx;
            quadY[k] = 2 * sy;
        }
        for (int32_t qy = qy0; qy <= y1; qy += 2) {
            if (!pixelsOwnsRow(st, qy)) {
                for (int k = 0; k < 3; ++k)
                    rowEdge[k] += quadY[k];
                continue;
            }
            PixelsV4i e0 = rowEdge[0], e1 = rowEdge[1], e2 = rowEdge[2];
            // The row's part of the bounds, then the columns'.
            uint32_t rowBounds = 0xF;
            if (qy < y0)
                rowBounds &= 0xC;
            if (qy + 1 > y1)
                rowBounds &= 0x3;
            for (int32_t qx = qx0; qx <= x1; qx += 2) {
                uint32_t inBounds = rowBounds;
                if (qx < x0)
                    inBounds &= 0xA;
                if (qx + 1 > x1)
                    inBounds &= 0x5;
                const uint32_t mask = pixelsBits((e0 | e1 | e2) >= 0) & inBounds;
                if (mask)
                    pixelsAdd(st, t, batch, qx, qy, mask);
                e0 += quadX[0];
                e1 += quadX[1];
                e2 += quadX[2];
            }
            for (int k = 0; k < 3; ++k)
                rowEdge[k] += quadY[k];
        }
    } else {
        // Larger: 8 x 8 blocks first, skipped when an edge has the whole
        // block outside, drawn without tests when no edge cuts them.
        // Primitives drawn by rows take the blocks edges cut by rows too,
        // where an edge's values over a block fit 32 bits: every value lies
        // between the block's least and greatest, at most 7 steps in x and
        // 7 in y from 0.
        bool rowsFit = t.byRows;
        for (int k = 0; k < 3; ++k)
            rowsFit = rowsFit && std::abs(stepX[k]) + std::abs(stepY[k]) < (int64_t(1) << 27);
        // An edge's least and greatest values over a block, from its value
        // at the corner.
        int64_t lowOffset[3], highOffset[3];
        for (int k = 0; k < 3; ++k) {
            const int64_t ax = stepX[k] * 7, ay = stepY[k] * 7;
            lowOffset[k] = std::min<int64_t>(ax, 0) + std::min<int64_t>(ay, 0);
            highOffset[k] = std::max<int64_t>(ax, 0) + std::max<int64_t>(ay, 0);
        }
        const int32_t firstX = x0 & ~7;
        const bool wide = g_pixelsWide.load(std::memory_order_relaxed);
        for (int32_t by = y0 & ~7; by <= y1; by += 8) {
            if (!pixelsOwnsRow(st, by))
                continue;
            // The edges at the corner of the row's first block, stepped
            // block by block.
            int64_t corner[3];
            for (int k = 0; k < 3; ++k)
                corner[k] = row[k] + stepX[k] * (firstX - qx0) + stepY[k] * (by - qy0);
            for (int32_t bx = firstX; bx <= x1; bx += 8, corner[0] += 8 * stepX[0],
                         corner[1] += 8 * stepX[1], corner[2] += 8 * stepX[2]) {
                // The edges that cut the block (those that leave it wholly
                // inside need no tests), with their values at its corner.
                int64_t base[3], cutStepX[3], cutStepY[3];
                int cuts = 0;
                bool outside = false;
                for (int k = 0; k < 3; ++k) {
                    const int64_t at = corner[k];
                    const int64_t low = at + lowOffset[k];
                    const int64_t high = at + highOffset[k];
                    outside = outside || high < 0;
                    if (low < 0) {
                        base[cuts] = at;
                        cutStepX[cuts] = stepX[k];
                        cutStepY[cuts] = stepY[k];
                        ++cuts;
                    }
                }
                if (outside)
                    continue;
                // A block within x0 .. x1 and y0 .. y1 needs no bounds.
                const bool inner = bx >= x0 && bx + 7 <= x1 && by >= y0 && by + 7 <= y1;
                if (inner && cuts == 0 && t.byRows) {
                    pixelsBlock(st, t, bx, by, nullptr, 3);
                    continue;
                }
                if (t.byRows && rowsFit) {
                    uint32_t cover[16];
                    const uint32_t halves = pixelsBlockCover(bx, by, x0, x1, y0, y1, cuts, base,
                                                             cutStepX, cutStepY, cover);
                    pixelsBlock(st, t, bx, by, cover, halves);
                    continue;
                }
                if (inner && cuts == 0 && t.readBlocks) {
                    if (wide)
                        pixelsReadBlockWide(st, t, bx, by);
                    else
                        pixelsReadBlock(st, t, bx, by);
                    continue;
                }
                const int32_t fromX = std::max(bx, qx0);
                for (int32_t qy = std::max(by, qy0); qy < by + 8 && qy <= y1; qy += 2) {
                    int64_t e[3];
                    for (int k = 0; k < cuts; ++k)
                        e[k] = base[k] + cutStepY[k] * (qy - by) + cutStepX[k] * (fromX - bx);
                    for (int32_t qx = fromX; qx < bx + 8 && qx <= x1; qx += 2) {
                        uint32_t mask = inner ? 0xF : bounds(qx, qy);
                        for (int k = 0; k < cuts; ++k) {
                            const int64_t e0 = e[k], e1 = e0 + cutStepX[k], e2 = e0 + cutStepY[k],
                                          e3 = e1 + cutStepY[k];
                            mask &= uint32_t(e0 >= 0) | (uint32_t(e1 >= 0) << 1) |
                                    (uint32_t(e2 >= 0) << 2) | (uint32_t(e3 >= 0) << 3);
                            e[k] += 2 * cutStepX[k];
                        }
                        if (mask)
                            pixelsAdd(st, t, batch, qx, qy, mask);
                    }
                }
            }
        }
    }
    if (batch.count)
        pixelsShade(st, t, batch);
}

bool pixelsReferenceOnly() { return g_pixelsReference.load(std::memory_order_relaxed); }

void drawLine(PixelStage& st, const ScreenVertex& a, const ScreenVertex& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    if (!(length2 > 0.0f))
        return;
    // Along the line l1 runs from 0 at a to 1 at b; l2 stays 0.
    PixelsSetup t;
    t.x0 = a.x;
    t.y0 = a.y;
    t.l1x = dx / length2;
    t.l1y = dy / length2;
    t.l2x = t.l2y = 0.0f;
    t.face = 1.0f;
    pixelsPrepare(st, a, b, a, t);

    // One pixel per column (or row) of the major axis: those whose centre
    // lies from a up to b (b's own with the last-pixel state), each in the
    // row (column) nearest to the line there.
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const float from = xMajor ? a.x : a.y, to = xMajor ? b.x : b.y;
    const float run = xMajor ? dx : dy;
    const float slope = xMajor ? dy / dx : dx / dy;
    const float across = xMajor ? a.y : a.x;
    int64_t first, last;
    if (run > 0) {
        first = int64_t(std::ceil(from));
        last = st.lastPixel ? int64_t(std::floor(to)) : int64_t(std::ceil(to)) - 1;
    } else {
        first = st.lastPixel ? int64_t(std::ceil(to)) : int64_t(std::floor(to)) + 1;
        last = int64_t(std::floor(from));
    }
    const int32_t lowMajor = xMajor ? st.left : st.top;
    const int32_t highMajor = (xMajor ? st.right : st.bottom) - 1;
    first = std::max<int64_t>(first, lowMajor);
    last = std::min<int64_t>(last, highMajor);

    PixelsBatch batch;
    for (int64_t i = first; i <= last; ++i) {
        const float along = across + (float(i) - from) * slope;
        const int64_t j = int64_t(std::floor(along + 0.5f));
        const int64_t px = xMajor ? i : j, py = xMajor ? j : i;
        if (px < st.left || px >= st.right || py < st.top || py >= st.bottom ||
            !pixelsOwnsRow(st, int32_t(py)))
            continue;
        const int32_t qx = int32_t(px) & ~1, qy = int32_t(py) & ~1;
        const uint32_t bit = 1u << ((px & 1) | ((py & 1) << 1));
        if (batch.count && batch.x[batch.count - 1] == qx && batch.y[batch.count - 1] == qy)
            batch.mask[batch.count - 1] |= bit;
        else
            pixelsAdd(st, t, batch, qx, qy, bit);
    }
    if (batch.count)
        pixelsShade(st, t, batch);
}

}  // namespace raster

namespace test {

void setPixelPath(PixelPath path) {
    raster::g_pixelsReference.store(path == PixelPath::Reference, std::memory_order_relaxed);
    raster::g_pixelsWide.store(path == PixelPath::Auto && raster::pixelsWideSupported(),
                               std::memory_order_relaxed);
}

}  // namespace test
}  // namespace plat::gfx
