// The blur and resample passes of the post chain: the thirteen-tap diamond
// kernel, the family of full-screen passes that blur, downsample, copy,
// combine and add texture levels, and the four-tap blur. They share one
// convention for taps (c160 on: (du, dv, weight, 0) in texture-coordinate
// units of the source level, c173 a scale-bias, c57 the viewport scale-bias,
// pixel constant c30 a tint), one for pinning a source level (its maximum
// mip level set to the level with a level-of-detail bias of -10), and one
// scratch image: the two-pass blurs keep their intermediate in the first
// shared working target (QoRndrWorkingTargets, qopostdraw.h), drawing only
// its corner that matches the destination.
//
// Level sizes: level L of a w x h texture is (w >> L) x (h >> L), each with
// its lowest bit cleared. A level whose size comes out 0 (below 2 texels) is
// skipped by every routine. Nothing is drawn without a device, a shader or
// the working target a pass needs.
//
// Render thread with the device lock held.
#pragma once

#include <cstdint>

struct QoShaderPair;
struct QoTexture;

// ---------------------------------------------------------------------------
// Kernels

struct QoBlurTap {
    float u;
    float v;
    float weight;
    float zero;  // always 0
};
constexpr int32_t kQoBlurKernelTaps = 13;

// The 13 taps (i, j), |i| + |j| <= 2, i from -2 to 2 outer, j inner: u = i /
// width, v = j / height, the Gaussian of sigma 1 normalised so that the
// weights add up to `scale`. Single precision throughout. Nothing for a
// null array or a width or height below 1.
void QoPostMakeBlurKernel(int32_t width, int32_t height, QoBlurTap* taps, float scale);
// exp(-(x^2 + y^2) / (2 sigma^2)) / sqrt(2 pi sigma^2).
float QoGaussianWeight(float x, float y, float sigma);

// The seven-tap kernel's centre and side weights at 0, 1, 2, 3 texels, and
// the five-tap kernel's at 0, 1.33, 3.33 texels (each adds up to 1).
extern const float kQoBlur7Weights[4];
extern const float kQoBlur5Weights[3];
extern const float kQoBlur5Offsets[3];

// The module words the nine-tap and wide five-tap kernels read: from a
// spread s (1.5 at start), r = 1 / s, m = 1 / (1 + 2 (r + r^2 + r^3 + r^4)),
// the words m, m r, m r^2, m r^3, m r^4. The tint of the nine-tap blur's
// pixel constant, and the offset word d of the thirteen-tap downsample.
struct QoPostBlurParamsRecord {
    float spread;
    float bloomWords[5];
    float tint[4];
    float offsetWord;
};
extern QoPostBlurParamsRecord QoPostBlurParams;
// The words for a spread; a spread that is not above 0 keeps the last ones.
void QoPostBlurSetSpread(float spread);

// The size of a texture's level, lowest bits cleared (0 x 0 for null or a
// level outside 0 to 15).
void QoPostLevelSize(const QoTexture* texture, int32_t level, int32_t* width, int32_t* height);

// ---------------------------------------------------------------------------
// Shaders of the family (made on first use from the programs the engine
// carries; null when the device refuses one)

// The tap pair of 1, 2, 3, 4, 5, 7, 9 or 13 taps (null for another count).
QoShaderPair* QoPostTapShader(int32_t taps);
// The 1-, 2- or 4-tap copy; for 2 and 4 taps a non-zero variant is the
// second form (alpha written as 1).
QoShaderPair* QoPostCopyShader(int32_t taps, int32_t variant);
// The stage's sampler clamped in u and v with the filter for magnification
// and minification and no mip filtering, then the texture (or none) bound.
void QoPostBindClamped(uint32_t stage, const QoTexture* texture, uint32_t filter);
// A full-screen copy of the texture with the one-tap copy pair into the
// current targets, its sampler clamped with the filter (point or linear) and
// no mip filtering; nothing without the pair or the texture.
void QoPostCopyFullScreen(const QoTexture* texture, uint32_t filter);
// The four-tap blur's pair (samplers 0 to 3, c0 to c4, pixel c0 weights).
QoShaderPair* QoPostFourTapShader();
// Forgets the pairs (they belong to the shader cache).
void QoPostBlurShadersForget();

// ---------------------------------------------------------------------------
// The passes. A destination is either one texture whose levels are written
// (`same` set: level first + i of dst[0]) or an array of textures each
// written at level 0 (texture first + i of the array).

// Count levels blurred one after the other with the seven-tap kernel, each
// `iterations` times: level 0 from the source at its level, each next one
// from the destination before it. Per iteration: a horizontal pass from the
// source into the working target's corner of the destination's size (1
// texel = scale / source width), the edge fill (the used region's last row
// and column copied one further), a vertical pass from the working target
// into the destination (1 texel = scale / working height); the destination
// is then the source of the next iteration.
void QoPostBlurChain7(QoTexture* source, int32_t sourceLevel, QoTexture* const* dst,
                      int32_t firstLevel, int32_t iterations, int32_t count, uint8_t same,
                      float scale, QoShaderPair* shader);
// Below shader level 3 the four-tap blur with a radius of `scale`, else
// QoPostBlurChain7 with the given shader (null: the seven-tap pair).
void QoPostBlurMips(QoTexture* source, int32_t sourceLevel, QoTexture* const* dst,
                    int32_t firstLevel, int32_t iterations, int32_t count, uint8_t same,
                    float scale, QoShaderPair* shader);
// For each level i below count: a horizontal pass from level i of the
// texture into level i of the scratch, then a vertical pass from the scratch
// into level i + 1 of the texture; later iterations read level i + 1. No
// working target, no edge fill. Seven taps, or five (the wide kernel of
// QoPostBlurParams' fixed five-tap weights) for QoPostBlurMipChain5.
void QoPostBlurMipChain7(QoTexture* texture, QoTexture* scratch, int32_t count, float scale,
                         QoShaderPair* shader, int32_t iterations);
void QoPostBlurMipChain5(QoTexture* texture, QoTexture* scratch, int32_t count, float scale,
                         QoShaderPair* shader, int32_t iterations);
// The seven-tap blur of one level in place: the horizontal pass writes the
// level, the vertical pass reads it point-sampled and writes it again.
void QoPostBlurInPlace7(QoTexture* texture, int32_t level, float scale, QoShaderPair* shader);
// Each level i from 1 to count - 1 drawn straight from the level above with
// the thirteen taps and a scale-bias of (1, 1, d / w, d / h).
void QoPostDownsample13(QoTexture* texture, int32_t count, float scale);
// The nine-tap (QoPostBlurParams' words at 2k texels) and the wide five-tap
// (the words m, m r, m r^2 at 0, 1.5, 3.5 texels) two-pass blurs through the
// working target with the edge fill; the nine-tap one with the module tint.
void QoPostBlur9(QoTexture* source, int32_t sourceLevel, QoTexture* dst, int32_t dstLevel,
                 float scale);
void QoPostBlur5Wide(QoTexture* source, int32_t sourceLevel, QoTexture* dst, int32_t dstLevel,
                     float scale);
// One pass: the pinned source level resampled into the destination level
// with a box of 1, 2 or 4 taps a quarter texel of the destination apart
// (another count is taken as 1), tinted (r, g, b, 1).
void QoPostFilteredCopy(QoTexture* source, int32_t sourceLevel, QoTexture* dst, int32_t dstLevel,
                        int32_t taps, int32_t variant, float r, float g, float b);
// Up to eight textures with a non-zero weight drawn into the destination in
// one pass (weights in c180 on), the 2-, 4- or 8-input combine chosen by
// their number; with `normalise` the weights are first made to add up to 1.
void QoPostCombine(QoTexture* const* textures, QoTexture* dst, int32_t count, const float* weights,
                   uint8_t normalise);
// When the target level is one of the two given levels, the other one is
// added onto it with the copy and blend preset 2; blend preset 0 after.
void QoPostAddTexture(QoTexture* target, int32_t targetLevel, QoTexture* texture, int32_t level,
                      QoTexture* other, int32_t otherLevel);
// For i from 1 to count - 1 a filtered copy of level i - 1 into level i
// (`same`: levels of levels[0]; else levels[i] at level 0) with the level's
// tint (three floats a level; null: white). A level of weight 0 is skipped
// (never two in a row) and the next copy then takes the four-tap box from
// the level before it. Null weights: every level 1.
void QoPostDownsampleChain(QoTexture* const* levels, int32_t count, uint8_t same,
                           const float* weights, const float* tints);

// The four-tap blur: count levels, each `iterations` times, through the
// working target: a first pass of taps (-0.5, 1), (1, 0.5), (0.5, -1), (-1,
// 0.5) in units of (radius / source width, radius / source height) into the
// working target's corner, the edge strips (e = 3 ceil(radius) texels wide),
// and a second pass of taps (0.5, 1), (1, -0.5), (-0.5, -1), (-1, -0.5) from
// the working target into the destination; all weights 0.25. Null shader:
// the module's four-tap pair. Returns the strip extent e.
int32_t QoPostBlurFourTap(QoTexture* source, int32_t sourceLevel, QoTexture* const* dst,
                          int32_t firstLevel, int32_t iterations, int32_t count, uint8_t same,
                          float radius, QoShaderPair* shader);
// The strip extent of a radius: 3 x ceil(radius), 0 for a radius that is
// not above 0 (or not a number).
int32_t QoPostFourTapExtent(float radius);

// Passes drawn since the last reset (one per full-screen draw, edge fills
// included), for the tests and the benchmarks.
extern int32_t QoPostBlurDraws;

void QoPostBlurResetForTests();
