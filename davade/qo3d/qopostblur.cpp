/*
 * Blurs, downsamples, copies and combines textures by full-screen draws. The kernel passes put tap
 * offsets and weights in vertex constants from register 160 and a scale-bias in 173, then sample
 * one pinned mip level. The two-pass blurs run from the source to working target 0 and on to the
 * destination, and fill the strips beside the used region in between; the mip chains go through a
 * scratch texture given by the caller. Shader pairs are made on first use and cached, and the
 * falloff words and tint are shared state that a pass reads when it is called.
 */
#include "davade/qo3d/qopostblur.h"

#include "davade/pc/qoinit.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopoststate.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "platform/gfx/device.h"
#include "shaders/postpasses.h"

#include <cmath>
#include <cstring>

// Index 0 is the centre and the others count once per side: 0.34 + 2 * (0.18 + 0.10 + 0.05) = 1,
// so the blur keeps the overall brightness. A changed weight has to keep this sum.
const float kQoBlur7Weights[4] = {0.34f, 0.18f, 0.10f, 0.05f};
// Also sums to one over both sides: 0.32 + 2 * (0.25 + 0.09) = 1.
const float kQoBlur5Weights[3] = {0.32f, 0.25f, 0.09f};
// In texels. With linear filtering a tap at 1.33 mixes texel 1 by about two thirds with texel 2 by
// one third, so five taps cover more texels than five.
const float kQoBlur5Offsets[3] = {0.0f, 1.33f, 3.33f};

namespace {

// The module words at the start: spread 1.5, a white tint, offset word 0.
constexpr QoPostBlurParamsRecord PostBlurParamsStart() {
    QoPostBlurParamsRecord p{};
    p.spread = 1.5f;
    const float r = 1.0f / p.spread;
    // The centre weight is chosen so that the centre plus both sides of four falling weights add
    // up to 1. With spread 1.5, r is 0.667 and the first five words are about 0.238, 0.158, 0.106,
    // 0.070 and 0.047. QoPostBlurSetSpread repeats this formula, so the two must change together.
    const float m = 1.0f / (1.0f + 2.0f * (r + r * r + r * r * r + r * r * r * r));
    float w = m;
    for (float& word : p.bloomWords) {
        word = w;
        w *= r;
    }
    for (float& t : p.tint)
        t = 1.0f;
    return p;
}

}  // namespace

constinit QoPostBlurParamsRecord QoPostBlurParams = PostBlurParamsStart();
// Counts the draws made here, edge strips included: one two-pass blur adds two, and up to two more
// for its strips.
constinit int32_t QoPostBlurDraws = 0;

namespace {

namespace gfx = plat::gfx;
using namespace qo_builtin;

// The largest tap count also fits the constants: 13 taps fill registers 160 to 172, just below the
// scale-bias at 173.
constexpr int32_t kPostBlurMaxTaps = 13;
constexpr float kPostBlurPinBias = -10.0f;

// Cache of shader pairs, where null means not made yet. The taps and copyB arrays are indexed
// directly by tap count, so some of their slots stay null; combine is indexed by input-count
// class.
struct PostBlurPairs {
    QoShaderPair* taps[kPostBlurMaxTaps + 1];
    QoShaderPair* copyB[5];
    QoShaderPair* combine[3];
    QoShaderPair* edge;
    QoShaderPair* fourTap;
};
constinit PostBlurPairs g_postBlurPairs = {};

// Takes the size with sizeof, so both arguments must be the shader arrays themselves and not
// pointers to them.
#define POST_BLUR_PAIR(vertex, pixel) \
    QoShaderPairFromCode(vertex, sizeof vertex, pixel, sizeof pixel)

bool PostBlurReady() { return QoDevice && QoDevice->device; }

// Sampler states are passed as 32-bit integers, so a float state such as the mip bias travels as
// its bit pattern, not as a converted number.
uint32_t PostBlurFloatBits(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    return u;
}

// The sampler: clamped, linear or point, point mips, pinned to the level.
void PostBlurSampler(uint32_t stage, const QoTexture* texture, int32_t level, bool linear) {
    const uint32_t filter = linear ? gfx::kFilterLinear : gfx::kFilterPoint;
    QoD3DSetSamplerState(stage, gfx::ss::kAddressU, gfx::kAddressClamp);
    QoD3DSetSamplerState(stage, gfx::ss::kAddressV, gfx::kAddressClamp);
    QoD3DSetSamplerState(stage, gfx::ss::kMinFilter, filter);
    QoD3DSetSamplerState(stage, gfx::ss::kMagFilter, filter);
    QoD3DSetSamplerState(stage, gfx::ss::kMipFilter, gfx::kFilterPoint);
    // The level is pinned from two sides: this state forbids any level more detailed than the
    // wanted one, and the bias of -10 below pulls the computed level down against that limit. For
    // level 2 the sampler thus stays on 2 even when the target is much smaller than the source.
    // Passes that read one level and write another of the same texture depend on this.
    QoD3DSetSamplerState(stage, gfx::ss::kMaxMipLevel, uint32_t(level > 0 ? level : 0));
    QoD3DSetSamplerState(stage, gfx::ss::kMipMapLodBias, PostBlurFloatBits(kPostBlurPinBias));
    QoRndrSetTexture(texture, stage);
}

// The pixel region (0, 0) .. (w, h) of the bound target, or a strip of it.
void PostBlurViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
    // The casts are unsigned, so a negative origin or size would become a huge one; callers pass
    // only checked values.
    gfx::Viewport v{uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h), 0.0f, 1.0f};
    QoDeviceRecord.SetViewport(&v);
}

// Binds a texture level as the target with the viewport over all of it.
void PostBlurBind(QoTexture* texture, int32_t level) {
    QoRndrSetTargets(texture, nullptr, level, 0);
    // Small levels are held at one texel. This size is not rounded to even as in QoPostLevelSize:
    // a width of 10 at level 1 gives a viewport of 5 here but a level size of 4 there.
    int32_t w = texture->width >> level, h = texture->height >> level;
    PostBlurViewport(0, 0, w > 0 ? w : 1, h > 0 ? h : 1);
}

void PostBlurDraw() {
    QoRndrDrawFullScreen();
    ++QoPostBlurDraws;
}

void PostBlurVS(uint32_t reg, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    // The count is in floats, so 4 is one register.
    QoRndrSetVSConstants(reg, v, 4);
}
void PostBlurPS(uint32_t reg, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    QoRndrSetPSConstants(reg, v, 4);
}

// The pass's shared set-up: preset 0, the viewport scale-bias identity,
// a white tint.
void PostBlurPassBegin(const QoShaderPair* shader) {
    // The blend mode, the scale-bias in 57 and the white tint in pixel register 30 are written on
    // each call. A pass that wants another tint or blend mode must therefore set it after this
    // call.
    QoRndrSetPassMode(0);
    QoRndrSetBlendMode(0, 0);
    QoShaderPairBind(shader);
    PostBlurVS(57, 0.0f, 0.0f, 1.0f, 1.0f);
    PostBlurPS(30, 1.0f, 1.0f, 1.0f, 1.0f);
}

// A symmetric kernel along (du, dv): the centre, then each side pair.
// Returns the taps written (2 sides + 1).
int32_t PostBlurAxisTaps(float* regs, int32_t sides, const float* offsets, const float* weights,
                         float du, float dv) {
    int32_t n = 0;
    // Runs from the far negative side to the far positive one. With two sides and offsets 0, 1.33
    // and 3.33 the taps are at -3.33, -1.33, 0, 1.33 and 3.33, and each weight is used on both
    // sides. The buffer needs (2 * sides + 1) * 4 floats.
    for (int32_t k = -sides; k <= sides; ++k) {
        const int32_t a = k < 0 ? -k : k;
        const float o = k < 0 ? -offsets[a] : offsets[a];
        regs[n * 4 + 0] = o * du;
        regs[n * 4 + 1] = o * dv;
        regs[n * 4 + 2] = weights[a];
        regs[n * 4 + 3] = 0.0f;
        ++n;
    }
    return n;
}

// A kernel: its side count, offsets and weights (index 0 the centre).
struct PostBlurKernel {
    int32_t sides;
    float offsets[5];
    float weights[5];
};

PostBlurKernel PostBlurKernel7() {
    return {3,
            {0, 1, 2, 3, 0},
            {kQoBlur7Weights[0], kQoBlur7Weights[1], kQoBlur7Weights[2], kQoBlur7Weights[3], 0}};
}
PostBlurKernel PostBlurKernel5() {
    return {2,
            {kQoBlur5Offsets[0], kQoBlur5Offsets[1], kQoBlur5Offsets[2], 0, 0},
            {kQoBlur5Weights[0], kQoBlur5Weights[1], kQoBlur5Weights[2], 0, 0}};
}
PostBlurKernel PostBlurKernel9() {
    // The words are read at the call, so a new spread takes effect with the next blur.
    const float* m = QoPostBlurParams.bloomWords;
    return {4, {0, 2, 4, 6, 8}, {m[0], m[1], m[2], m[3], m[4]}};
}
PostBlurKernel PostBlurKernel5Wide() {
    const float* m = QoPostBlurParams.bloomWords;
    return {2, {0, 1.5f, 3.5f, 0, 0}, {m[0], m[1], m[2], 0, 0}};
}

// The destination of step i: level first + i of dst[0], or dst[first + i]
// at level 0.
QoTexture* PostBlurDst(QoTexture* const* dst, int32_t first, int32_t i, uint8_t same,
                       int32_t* level) {
    // With the flag set, one texture's mip levels are the chain and first is a level; otherwise
    // first is an index into the array, which must hold first + i entries and one more.
    if (same) {
        *level = first + i;
        return dst[0];
    }
    *level = 0;
    return dst[first + i];
}

// One pass of a kernel from a pinned source level into a target level with
// the shader, over the region (w, h) of the target (0: all of it), with
// the scale-bias.
void PostBlurKernelPass(QoTexture* source, int32_t sourceLevel, bool linear, QoTexture* target,
                        int32_t targetLevel, int32_t w, int32_t h, const PostBlurKernel& k,
                        float du, float dv, const float scaleBias[4]) {
    // Binding resets the viewport to the whole level, so the smaller region has to be set
    // afterwards. The caller must already have bound a shader that takes 2 * sides + 1 taps,
    // because the shader is not touched here.
    PostBlurBind(target, targetLevel);
    if (w > 0 && h > 0)
        PostBlurViewport(0, 0, w, h);
    float regs[kPostBlurMaxTaps * 4];
    const int32_t n = PostBlurAxisTaps(regs, k.sides, k.offsets, k.weights, du, dv);
    QoRndrSetVSConstants(160, regs, n * 4);
    QoRndrSetVSConstants(173, scaleBias, 4);
    PostBlurSampler(0, source, sourceLevel, linear);
    PostBlurDraw();
}

// Copies the used region's last row and column of the working target one
// texel further, so that bilinear reads at the region's edge stay inside it.
void PostBlurEdgeFill(QoTexture* w, int32_t ww, int32_t wh, int32_t rw, int32_t rh, int32_t e) {
    QoShaderPair* edge = g_postBlurPairs.edge;
    if (!edge)
        edge = g_postBlurPairs.edge = POST_BLUR_PAIR(postEdgeVertex, postEdgePixel);
    // Without the edge shader or a width to fill, the strips are left out and the blur goes on.
    if (!edge || e <= 0)
        return;
    QoShaderPairBind(edge);
    // Holds the used part of the working target and the centre of its last texel. For a region of
    // 320 in a width of 640 these are 0.5 and 319.5 / 640, so the copied texel is the last one
    // drawn.
    PostBlurVS(129, float(rw) / float(ww), float(rh) / float(wh), (float(rw) - 0.5f) / float(ww),
               (float(rh) - 0.5f) / float(wh));
    PostBlurSampler(0, w, 0, false);
    if (rh < wh) {
        PostBlurVS(128, 1.0f, 0.0f, 0.0f, 1.0f);
        // The strip is cut at the working target's border: with 358 rows used of 360 and a reach
        // of 4, only 2 rows are drawn. A region that fills the target needs no strip, since
        // clamped addressing already repeats its edge.
        PostBlurViewport(0, rh, rw, rh + e <= wh ? e : wh - rh);
        PostBlurDraw();
    }
    if (rw < ww) {
        PostBlurVS(128, 0.0f, 1.0f, 1.0f, 0.0f);
        PostBlurViewport(rw, 0, rw + e <= ww ? e : ww - rw, rh);
        PostBlurDraw();
    }
}

// The two-pass blur of a kernel from the pinned source level into the
// destination level through the working target.
void PostBlurTwoPass(QoTexture* source, int32_t sourceLevel, QoTexture* dst, int32_t dstLevel,
                     const PostBlurKernel& k, float scale, QoShaderPair* shader,
                     const float* tint) {
    QoTexture* w = QoRndrWorkingTargets.targets[0];
    const int32_t ww = QoRndrWorkingTargets.width, wh = QoRndrWorkingTargets.height;
    int32_t sw = 0, sh = 0, dw = 0, dh = 0;
    QoPostLevelSize(source, sourceLevel, &sw, &sh);
    QoPostLevelSize(dst, dstLevel, &dw, &dh);
    // An empty level, a missing shader or no working target makes the blur do nothing, and the
    // destination keeps its contents.
    if (!w || ww <= 0 || wh <= 0 || !shader || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    // A destination larger than the working target goes through the whole
    // of it.
    const int32_t rw = dw < ww ? dw : ww, rh = dh < wh ? dh : wh;
    PostBlurPassBegin(shader);
    // Must follow the shared set-up, which writes white to the same register. The tint then stays
    // set for both passes.
    if (tint)
        QoRndrSetPSConstants(30, tint, 4);
    const float whole[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    // The horizontal pass has read all it needs from the source before the destination is written,
    // so source and destination may be the same level. Its offsets are in source texels. Point
    // sampling is used when the region is no smaller than the source in either direction.
    PostBlurKernelPass(source, sourceLevel, rw < sw || rh < sh, w, 0, rw, rh, k, scale / float(sw),
                       0.0f, whole);
    // The strip reaches as far as the vertical taps do (one row would only
    // keep the bilinear footprint of the last row inside the region).
    const float reach = k.offsets[k.sides] * (scale > 0.0f ? scale : 0.0f);
    // The seven-tap kernel at scale 1 reaches 3 texels and gets a strip of 4. The limit of 64 also
    // keeps a huge scale out of the integer conversion, and a scale that is not positive counts as
    // zero reach.
    PostBlurEdgeFill(w, ww, wh, rw, rh, reach < 64.0f ? int32_t(std::ceil(reach)) + 1 : 64);
    // The edge fill has left its own shader bound, so the kernel's shader must come back before
    // the vertical pass.
    QoShaderPairBind(shader);
    // The quad's coordinate spans the used region: a texel of it is 1 / rh
    // of the region.
    const float region[4] = {float(rw) / float(ww), float(rh) / float(wh), 0.0f, 0.0f};
    // The offset is scaled along with the coordinate. With 180 rows used of 360, 1 / 180 times the
    // region scale 0.5 is 1 / 360, one row of the working target.
    PostBlurKernelPass(w, 0, rw != dw || rh != dh, dst, dstLevel, 0, 0, k, 0.0f, scale / float(rh),
                       region);
}

QoShaderPair* PostBlurTapPair(int32_t taps) {
    if (taps < 1 || taps > kPostBlurMaxTaps)
        return nullptr;
    // A reference to the cache slot, so the assignments below store the pair for later calls.
    // Counts with no shader, such as 6 or 8, leave the slot null and return null.
    QoShaderPair*& p = g_postBlurPairs.taps[taps];
    if (p)
        return p;
    switch (taps) {
        case 1:
            p = POST_BLUR_PAIR(postTapVertex1, postTapPixel1);
            break;
        case 2:
            p = POST_BLUR_PAIR(postTapVertex2, postTapPixel2);
            break;
        case 3:
            p = POST_BLUR_PAIR(postTapVertex3, postTapPixel3);
            break;
        case 4:
            p = POST_BLUR_PAIR(postTapVertex4, postTapPixel4);
            break;
        case 5:
            p = POST_BLUR_PAIR(postTapVertex5, postTapPixel5);
            break;
        case 7:
            p = POST_BLUR_PAIR(postTapVertex7, postTapPixel7);
            break;
        case 9:
            p = POST_BLUR_PAIR(postTapVertex9, postTapPixel9);
            break;
        case 13:
            p = POST_BLUR_PAIR(postTapVertex13, postTapPixel13);
            break;
        default:
            break;
    }
    return p;
}

QoShaderPair* PostBlurCombinePair(int32_t inputs) {
    // Rounds the input count up to the next shader size: 3 inputs take the shader for 4, and 5
    // take the one for 8.
    const int32_t i = inputs <= 2 ? 0 : inputs <= 4 ? 1 : 2;
    QoShaderPair*& p = g_postBlurPairs.combine[i];
    if (!p)
        p = i == 0   ? POST_BLUR_PAIR(postPlainVertex, postCombinePixel2)
            : i == 1 ? POST_BLUR_PAIR(postPlainVertex, postCombinePixel4)
                     : POST_BLUR_PAIR(postPlainVertex, postCombinePixel8);
    return p;
}

}  // namespace

// ---------------------------------------------------------------------------
// Kernels

float QoGaussianWeight(float x, float y, float sigma) {
    // Sigma must not be zero, since the result would be zero divided by zero. Its sign has no
    // effect because only the square is used.
    const float s2 = sigma * sigma;
    const float e = std::exp(-(x * x + y * y) / (2.0f * s2));
    return e / std::sqrt(2.0f * 3.14159265f * s2);
}

void QoPostMakeBlurKernel(int32_t width, int32_t height, QoBlurTap* taps, float scale) {
    if (!taps || width < 1 || height < 1)
        return;
    const float iw = 1.0f / float(width);
    const float ih = 1.0f / float(height);
    const float norm = std::sqrt(2.0f * 3.14159265f);
    float sum = 0.0f;
    int32_t n = 0;
    for (int32_t i = -2; i <= 2; ++i)
        for (int32_t j = -2; j <= 2; ++j) {
            // Keeps the taps within two steps of the centre, a diamond of 1 + 4 + 4 + 4 = 13, so
            // the caller's array must have room for 13. On bad arguments the array is left
            // unwritten.
            if ((i < 0 ? -i : i) + (j < 0 ? -j : j) > 2)
                continue;
            QoBlurTap& t = taps[n++];
            t.u = float(i) * iw;
            t.v = float(j) * ih;
            const float e = std::exp(-0.5f * float(i * i + j * j));
            t.weight = e / norm;
            t.zero = 0.0f;
            sum += t.weight;
        }
    for (int32_t k = 0; k < n; ++k)
        taps[k].weight = (taps[k].weight / sum) * scale;
}

void QoPostBlurSetSpread(float spread) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // the old words then stay.
    if (!(spread > 0.0f))
        return;
    QoPostBlurParamsRecord& p = QoPostBlurParams;
    p.spread = spread;
    // Each word is the one before divided by the spread, so a larger spread gathers the weight at
    // the centre: spread 1 gives five equal words of 1 / 9, while spread 2 gives a centre of about
    // 0.348 and then halves. Tint and offset word are not changed.
    const float r = 1.0f / spread;
    const float m = 1.0f / (1.0f + 2.0f * (r + r * r + r * r * r + r * r * r * r));
    float w = m;
    for (float& word : p.bloomWords) {
        word = w;
        w *= r;
    }
}

void QoPostLevelSize(const QoTexture* texture, int32_t level, int32_t* width, int32_t* height) {
    int32_t w = 0, h = 0;
    if (texture && level >= 0 && level < 16) {
        // Sizes are rounded down to even: a width of 1366 at level 1 is 683 and becomes 682. A
        // level one texel wide therefore gives 0, as do a null texture and a level outside 0 to
        // 15, and the passes take 0 as nothing to draw.
        w = (texture->width >> level) & ~1;
        h = (texture->height >> level) & ~1;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

// ---------------------------------------------------------------------------
// Shaders

QoShaderPair* QoPostTapShader(int32_t taps) {
    switch (taps) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 9:
        case 13:
            return PostBlurTapPair(taps);
        default:
            return nullptr;
    }
}

QoShaderPair* QoPostCopyShader(int32_t taps, int32_t variant) {
    // Any other count falls back to the one-tap shader and ignores the variant.
    if (taps != 2 && taps != 4)
        return PostBlurTapPair(1);
    if (!variant)
        return PostBlurTapPair(taps);
    // The variant changes only the pixel shader; the vertex shader is the plain tap one, so the
    // tap constants keep their layout.
    QoShaderPair*& p = g_postBlurPairs.copyB[taps];
    if (!p)
        p = taps == 2 ? POST_BLUR_PAIR(postTapVertex2, postCopyPixel2b)
                      : POST_BLUR_PAIR(postTapVertex4, postCopyPixel4b);
    return p;
}

QoShaderPair* QoPostFourTapShader() {
    QoShaderPair*& p = g_postBlurPairs.fourTap;
    if (!p)
        p = POST_BLUR_PAIR(postFourTapVertex, postFourTapPixel);
    return p;
}

// Clears the cached pointers only and makes no release call; each pair is made again on its next
// use.
void QoPostBlurShadersForget() { g_postBlurPairs = PostBlurPairs{}; }

// ---------------------------------------------------------------------------
// The passes

void QoPostBlurChain7(QoTexture* source, int32_t sourceLevel, QoTexture* const* dst,
                      int32_t firstLevel, int32_t iterations, int32_t count, uint8_t same,
                      float scale, QoShaderPair* shader) {
    if (!PostBlurReady() || !dst || !source)
        return;
    if (!shader)
        shader = PostBlurTapPair(7);
    // Clears the inputs left from earlier passes, so that a destination of this chain is not still
    // bound as a texture.
    for (uint32_t s = 0; s < 8; ++s)
        QoRndrSetTexture(nullptr, s);
    const PostBlurKernel k = PostBlurKernel7();
    QoTexture* src = source;
    int32_t srcLevel = sourceLevel;
    for (int32_t i = 0; i < count; ++i) {
        int32_t level = 0;
        QoTexture* d = PostBlurDst(dst, firstLevel, i, same, &level);
        if (!d)
            break;
        // The first iteration reads the previous step's result and later ones blur the destination
        // in place through the working target. With levels 1 and 2 and two iterations the order is
        // source to 1, 1 to 1, 1 to 2, 2 to 2.
        for (int32_t it = 0; it < iterations; ++it) {
            PostBlurTwoPass(src, srcLevel, d, level, k, scale, shader, nullptr);
            src = d;
            srcLevel = level;
        }
        src = d;
        srcLevel = level;
    }
    QoRndrSetTexture(nullptr, 0);
}

void QoPostBlurMips(QoTexture* source, int32_t sourceLevel, QoTexture* const* dst,
                    int32_t firstLevel, int32_t iterations, int32_t count, uint8_t same,
                    float scale, QoShaderPair* shader) {
    // The caller's shader is not passed on to the four-tap path, whose constants are laid out
    // differently, and the scale becomes its radius. The extent that path returns is dropped.
    if (QoShaderLevel < 3)
        QoPostBlurFourTap(source, sourceLevel, dst, firstLevel, iterations, count, same, scale,
                          QoPostFourTapShader());
    else
        QoPostBlurChain7(source, sourceLevel, dst, firstLevel, iterations, count, same, scale,
                         shader);
}

namespace {

void PostBlurMipChain(QoTexture* texture, QoTexture* scratch, int32_t count, float scale,
                      QoShaderPair* shader, int32_t iterations, const PostBlurKernel& k) {
    if (!PostBlurReady() || !texture || !scratch || !shader)
        return;
    const float whole[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    PostBlurPassBegin(shader);
    for (int32_t i = 0; i < count; ++i)
        for (int32_t it = 0; it < iterations; ++it) {
            // The first iteration steps down from level i to i + 1, and later ones blur level i +
            // 1 again. The texture therefore needs count + 1 levels, and the scratch texture needs
            // level i + 1 too when there is more than one iteration.
            const int32_t from = it == 0 ? i : i + 1;
            int32_t sw = 0, sh = 0, dw = 0, dh = 0;
            QoPostLevelSize(texture, from, &sw, &sh);
            QoPostLevelSize(texture, i + 1, &dw, &dh);
            int32_t cw = 0, ch = 0;
            QoPostLevelSize(scratch, from, &cw, &ch);
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || cw <= 0 || ch <= 0)
                continue;
            // Horizontal into the scratch level of the same number, then vertical from there into
            // the texture, so no level is read while it is written. Both passes cover whole
            // levels, so no edge strips are needed and the shader stays bound throughout.
            PostBlurKernelPass(texture, from, cw < sw, scratch, from, 0, 0, k, scale / float(sw),
                               0.0f, whole);
            PostBlurKernelPass(scratch, from, dh < ch, texture, i + 1, 0, 0, k, 0.0f,
                               scale / float(ch), whole);
        }
    QoRndrSetTexture(nullptr, 0);
}

}  // namespace

void QoPostBlurMipChain7(QoTexture* texture, QoTexture* scratch, int32_t count, float scale,
                         QoShaderPair* shader, int32_t iterations) {
    PostBlurMipChain(texture, scratch, count, scale, shader ? shader : PostBlurTapPair(7),
                     iterations, PostBlurKernel7());
}

void QoPostBlurMipChain5(QoTexture* texture, QoTexture* scratch, int32_t count, float scale,
                         QoShaderPair* shader, int32_t iterations) {
    PostBlurMipChain(texture, scratch, count, scale, shader ? shader : PostBlurTapPair(5),
                     iterations, PostBlurKernel5());
}

void QoPostBlurInPlace7(QoTexture* texture, int32_t level, float scale, QoShaderPair* shader) {
    // A level cannot be read while it is written: the vertical pass goes
    // through the working target and is copied back.
    if (!PostBlurReady() || !texture)
        return;
    if (!shader)
        shader = PostBlurTapPair(7);
    // A chain of one step with the same-texture flag set, so the destination resolves to this very
    // level.
    QoTexture* one[1] = {texture};
    QoPostBlurChain7(texture, level, one, level, 1, 1, 1, scale, shader);
}

void QoPostDownsample13(QoTexture* texture, int32_t count, float scale) {
    QoShaderPair* shader = PostBlurTapPair(13);
    if (!PostBlurReady() || !texture || !shader)
        return;
    PostBlurPassBegin(shader);
    for (int32_t i = 1; i < count; ++i) {
        int32_t sw = 0, sh = 0, w = 0, h = 0;
        QoPostLevelSize(texture, i - 1, &sw, &sh);
        QoPostLevelSize(texture, i, &w, &h);
        if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0)
            continue;
        QoBlurTap taps[kQoBlurKernelTaps];
        // The kernel is built for the source level, so its offsets are in source texels. The scale
        // below widens only the offsets; the weights still add up to 1.
        QoPostMakeBlurKernel(sw, sh, taps, 1.0f);
        for (QoBlurTap& t : taps) {
            t.u *= scale;
            t.v *= scale;
        }
        PostBlurBind(texture, i);
        // Uploads the tap array as consecutive floats, four to a register, so the tap's fields
        // must stay packed in the order the shader reads them.
        QoRndrSetVSConstants(160, &taps[0].u, kQoBlurKernelTaps * 4);
        const float d = QoPostBlurParams.offsetWord;
        // The offset word shifts the sampling by that many destination texels; it is 0 at the
        // start.
        PostBlurVS(173, 1.0f, 1.0f, d / float(w), d / float(h));
        PostBlurSampler(0, texture, i - 1, true);
        PostBlurDraw();
    }
    QoRndrSetTexture(nullptr, 0);
}

void QoPostBlur9(QoTexture* source, int32_t sourceLevel, QoTexture* dst, int32_t dstLevel,
                 float scale) {
    if (!PostBlurReady())
        return;
    // This blur takes the shared tint, unlike the wide five-tap one, which stays white.
    PostBlurTwoPass(source, sourceLevel, dst, dstLevel, PostBlurKernel9(), scale,
                    PostBlurTapPair(9), QoPostBlurParams.tint);
    QoRndrSetTexture(nullptr, 0);
}

void QoPostBlur5Wide(QoTexture* source, int32_t sourceLevel, QoTexture* dst, int32_t dstLevel,
                     float scale) {
    if (!PostBlurReady())
        return;
    PostBlurTwoPass(source, sourceLevel, dst, dstLevel, PostBlurKernel5Wide(), scale,
                    PostBlurTapPair(5), nullptr);
    QoRndrSetTexture(nullptr, 0);
}

void QoPostFilteredCopy(QoTexture* source, int32_t sourceLevel, QoTexture* dst, int32_t dstLevel,
                        int32_t taps, int32_t variant, float r, float g, float b) {
    if (!PostBlurReady() || !source || !dst)
        return;
    if (taps != 2 && taps != 4)
        taps = 1;
    QoShaderPair* shader = QoPostCopyShader(taps, variant);
    int32_t w = 0, h = 0, sw = 0, sh = 0;
    QoPostLevelSize(dst, dstLevel, &w, &h);
    QoPostLevelSize(source, sourceLevel, &sw, &sh);
    if (!shader || w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return;
    // A quarter of a destination texel. Going from 1024 to 256 wide this is one source texel, so
    // four linear taps, each averaging 2 by 2 texels, cover the whole 4 by 4 block. At half size
    // the taps fall on the four source texel centres.
    const float hx = 0.25f / float(w), hy = 0.25f / float(h), wt = 1.0f / float(taps);
    float regs[16] = {};
    if (taps == 1) {
        regs[2] = 1.0f;
    } else if (taps == 2) {
        const float t[8] = {hx, 0, wt, 0, -hx, 0, wt, 0};
        std::memcpy(regs, t, sizeof t);
    } else {
        const float t[16] = {hx, hy, wt, 0, hx, -hy, wt, 0, -hx, hy, wt, 0, -hx, -hy, wt, 0};
        std::memcpy(regs, t, sizeof t);
    }
    PostBlurPassBegin(shader);
    PostBlurBind(dst, dstLevel);
    QoRndrSetVSConstants(160, regs, taps * 4);
    PostBlurVS(173, 1.0f, 1.0f, 0.0f, 0.0f);
    PostBlurPS(30, r, g, b, 1.0f);
    PostBlurSampler(0, source, sourceLevel, true);
    // Scene target 0 is drawn with the per-view variant. The counter is raised by hand because
    // PostBlurDraw would always make the plain draw.
    if (source == QoDeviceRecord.sceneTargets[0])
        QoRndrDrawFullScreenForView();
    else
        QoRndrDrawFullScreen();
    ++QoPostBlurDraws;
    QoRndrSetTexture(nullptr, 0);
}

void QoPostCombine(QoTexture* const* textures, QoTexture* dst, int32_t count, const float* weights,
                   uint8_t normalise) {
    if (!PostBlurReady() || !textures || !dst || !weights || count <= 0)
        return;
    if (count > 8)
        count = 8;
    float w[8] = {};
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        w[i] = weights[i];
        sum += w[i];
    }
    // Weights that add up to zero are left as they are, which avoids a division by zero. The sum
    // is taken before null textures are dropped, so their weights count in it.
    if (normalise && sum != 0.0f)
        for (int32_t i = 0; i < count; ++i)
            w[i] /= sum;
    const QoTexture* used[8] = {};
    float regs[32] = {};
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Zero weights and null textures are squeezed out, so the shader size depends on the
        // inputs really used. If none is left, the destination is not touched, nor is it cleared.
        if (w[i] == 0.0f || !textures[i])
            continue;
        used[n] = textures[i];
        for (int32_t c = 0; c < 4; ++c)
            regs[n * 4 + c] = w[i];
        ++n;
    }
    if (n == 0)
        return;
    QoShaderPair* shader = PostBlurCombinePair(n);
    if (!shader)
        return;
    PostBlurPassBegin(shader);
    PostBlurBind(dst, 0);
    // All eight registers are sent, so a slot the shader reads beyond the used inputs has weight
    // zero: with 3 inputs, slot 3 has no texture and adds nothing.
    QoRndrSetPSConstants(180, regs, 32);
    const int32_t slots = n <= 2 ? 2 : n <= 4 ? 4 : 8;
    for (int32_t i = 0; i < slots; ++i)
        PostBlurSampler(uint32_t(i), used[i], 0, true);
    PostBlurDraw();
    for (int32_t i = 0; i < slots; ++i)
        QoRndrSetTexture(nullptr, uint32_t(i));
}

void QoPostAddTexture(QoTexture* target, int32_t targetLevel, QoTexture* texture, int32_t level,
                      QoTexture* other, int32_t otherLevel) {
    if (!PostBlurReady() || !target)
        return;
    QoTexture* add = nullptr;
    int32_t addLevel = 0;
    // One of the two inputs has to be the target itself, matched by texture and level, and the
    // other one is drawn onto it. If neither matches, nothing is drawn.
    if (target == texture && targetLevel == level) {
        add = other;
        addLevel = otherLevel;
    } else if (target == other && targetLevel == otherLevel) {
        add = texture;
        addLevel = level;
    }
    int32_t w = 0, h = 0, sw = 0, sh = 0;
    QoPostLevelSize(target, targetLevel, &w, &h);
    QoPostLevelSize(add, addLevel, &sw, &sh);
    QoShaderPair* shader = PostBlurTapPair(1);
    if (!add || !shader || w <= 0 || sw <= 0 || h <= 0 || sh <= 0)
        return;
    PostBlurPassBegin(shader);
    PostBlurBind(target, targetLevel);
    const float tap[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    QoRndrSetVSConstants(160, tap, 4);
    PostBlurVS(173, 1.0f, 1.0f, 0.0f, 0.0f);
    PostBlurSampler(0, add, addLevel, true);
    // Has to come after the shared set-up, which selects mode 0, and is put back after the draw so
    // that later draws do not inherit it.
    QoRndrSetBlendMode(2, 0);
    PostBlurDraw();
    QoRndrSetBlendMode(0, 0);
    QoRndrSetTexture(nullptr, 0);
}

void QoPostDownsampleChain(QoTexture* const* levels, int32_t count, uint8_t same,
                           const float* weights, const float* tints) {
    if (!PostBlurReady() || !levels)
        return;
    int32_t from = 0;
    bool skipped = false;
    for (int32_t i = 1; i < count; ++i) {
        const bool zero = weights && weights[i] == 0.0f;
        // A level of weight zero is left out, but never two in a row and never the last one. With
        // only level 2 at zero, level 1 is made from 0, level 3 from 1, and level 4 from 3. The
        // skipped level keeps its old contents.
        if (zero && !skipped && i + 1 < count) {
            skipped = true;
            continue;  // the next copy reads the level before this one
        }
        const float* t = tints ? tints + i * 3 : nullptr;
        QoTexture* src = same ? levels[0] : levels[from];
        QoTexture* dst = same ? levels[0] : levels[i];
        // After a skip the step is 4 to 1, so four taps are used to cover the whole block;
        // otherwise one linear tap does for 2 to 1. Tints are three floats per level, and entry 0
        // is not read.
        QoPostFilteredCopy(src, same ? from : 0, dst, same ? i : 0, skipped ? 4 : 1, 0,
                           t ? t[0] : 1.0f, t ? t[1] : 1.0f, t ? t[2] : 1.0f);
        skipped = false;
        from = i;
    }
}

int32_t QoPostFourTapExtent(float radius) {
    // Refuses NaN as well as zero and negative radii.
    if (!(radius > 0.0f))
        return 0;
    const float c = std::ceil(radius);
    // The radius is rounded up before tripling, so 2.5 gives 9. The limit keeps the integer
    // conversion and the product in range.
    return c < 1.0e6f ? 3 * int32_t(c) : 3000000;
}

int32_t QoPostBlurFourTap(QoTexture* source, int32_t sourceLevel, QoTexture* const* dst,
                          int32_t firstLevel, int32_t iterations, int32_t count, uint8_t same,
                          float radius, QoShaderPair* shader) {
    const int32_t e = QoPostFourTapExtent(radius);
    if (!shader)
        shader = QoPostFourTapShader();
    QoTexture* w = QoRndrWorkingTargets.targets[0];
    const int32_t ww = QoRndrWorkingTargets.width, wh = QoRndrWorkingTargets.height;
    if (!PostBlurReady() || !source || !dst || !shader || !w || ww <= 0 || wh <= 0)
        return e;
    // Four u, v pairs in units of the radius. The first set averages to a shift of +0.25 in v and
    // the second to -0.25, so the two passes cancel when source and region have the same height.
    static constexpr float kFirst[8] = {-0.5f, 1, 1, 0.5f, 0.5f, -1, -1, 0.5f};
    static constexpr float kSecond[8] = {0.5f, 1, 1, -0.5f, -0.5f, -1, -1, -0.5f};
    const float weights[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    QoTexture* src = source;
    int32_t srcLevel = sourceLevel;
    for (int32_t i = 0; i < count; ++i) {
        int32_t level = 0;
        QoTexture* d = PostBlurDst(dst, firstLevel, i, same, &level);
        if (!d)
            break;
        for (int32_t it = 0; it < iterations; ++it) {
            int32_t sw = 0, sh = 0, dw = 0, dh = 0;
            QoPostLevelSize(src, srcLevel, &sw, &sh);
            QoPostLevelSize(d, level, &dw, &dh);
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
                break;
            const int32_t rw = dw < ww ? dw : ww, rh = dh < wh ? dh : wh;
            const float u = radius / float(sw), v = radius / float(sh);
            float regs[16] = {};
            PostBlurPassBegin(shader);
            // Draws into the corner of the working target that matches the destination size; the
            // bind sets the full viewport, so the region follows it.
            PostBlurBind(w, 0);
            PostBlurViewport(0, 0, rw, rh);
            for (int32_t k = 0; k < 4; ++k) {
                regs[k * 4 + 0] = kFirst[k * 2] * u;
                regs[k * 4 + 1] = kFirst[k * 2 + 1] * v;
            }
            QoRndrSetVSConstants(0, regs, 16);
            PostBlurVS(4, 1.0f, 1.0f, -1.0f / float(sw), -1.0f / float(sh));
            QoRndrSetPSConstants(0, weights, 4);
            // The same level goes on all four stages, with an equal weight of 0.25 in the pixel
            // constants.
            for (uint32_t s = 0; s < 4; ++s)
                PostBlurSampler(s, src, srcLevel, true);
            PostBlurDraw();

            PostBlurEdgeFill(w, ww, wh, rw, rh, e);

            // The second pass reads the working target's region: a texel
            // of the destination is 1 / ww of it.
            QoShaderPairBind(shader);
            PostBlurBind(d, level);
            // Divided by the full working size, not by the used region as in the two-pass blur,
            // because the region scale is given separately in register 4.
            const float su = radius / float(ww), sv = radius / float(wh);
            for (int32_t k = 0; k < 4; ++k) {
                regs[k * 4 + 0] = kSecond[k * 2] * su;
                regs[k * 4 + 1] = kSecond[k * 2 + 1] * sv;
            }
            QoRndrSetVSConstants(0, regs, 16);
            PostBlurVS(4, float(rw) / float(ww), float(rh) / float(wh), 1.0f / float(ww),
                       1.0f / float(wh));
            QoRndrSetPSConstants(0, weights, 4);
            for (uint32_t s = 0; s < 4; ++s)
                PostBlurSampler(s, w, 0, true);
            PostBlurDraw();
            // From here on the destination is the source, so further iterations blur it in place.
            src = d;
            srcLevel = level;
        }
        src = d;
        srcLevel = level;
    }
    for (uint32_t s = 0; s < 4; ++s)
        QoRndrSetTexture(nullptr, s);
    return e;
}

void QoPostBlurResetForTests() {
    g_postBlurPairs = PostBlurPairs{};
    QoPostBlurDraws = 0;
    // Also undoes an earlier change of spread, tint or offset word.
    QoPostBlurParams = PostBlurParamsStart();
}

#undef POST_BLUR_PAIR
