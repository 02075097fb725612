// The main filter: targets, shaders, the bloom chain, exposure metering and
// adaptation, the composite pass and the view exposure set-up.
#include "davade/pc/pcsettings.h"
#include "davade/pc/qoframe.h"
#include "davade/pc/qoframetime.h"
#include "davade/pc/qoinit.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qo3d/qopostblur.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostexposure.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qopostsettings.h"
#include "davade/qo3d/qopoststate.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/qoviewpolygon.h"
#include "platform/gfx/device.h"
#include "shaders/postpasses.h"
#include "shaders/utilpasses.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// With these weights the first level in use is 1 and the last is 5, so six levels are counted.
// Levels 1, 3, 4 and 5 add up to 6.0, which gives each a share of 0.25 in the sum.
constinit float QoBloomLevelWeights[kQoBloomLevels] = {0.0f, 1.5f, 0.0f, 1.5f, 1.5f,
                                                       1.5f, 0.0f, 0.0f, 0.0f, 0.0f};
// The view set-up divides the clear colour by this scale and hands its inverse to the shaders;
// Render multiplies the picture and the metered luminance by it again. At 1.0 the clear colour is
// left untouched.
constinit float QoMainSceneScale = 1.0f;

namespace {

namespace gfx = plat::gfx;
using namespace qo_builtin;

// Both arguments must be the code arrays themselves: sizeof on a pointer would give the pointer's
// size instead of the code's length.
#define MAIN_FILTER_PAIR(vertex, pixel) \
    QoShaderPairFromCode(vertex, sizeof vertex, pixel, sizeof pixel)

// The three weights add up to 1.0, so a white pixel keeps its full value as luminance.
constexpr float kMainLumRed = 0.34f;
constexpr float kMainLumGreen = 0.45f;
constexpr float kMainLumBlue = 0.21f;
constexpr int32_t kMainMeterSide = 256;
// The noise takes a new offset 24 times a second, about every 41.67 ms, whatever the frame rate.
constexpr float kMainNoiseStepMs = 1000.0f / 24.0f;
constexpr int32_t kMainDofChainSide = 512;
constexpr int32_t kMainDofChainLevels = 4;

// The table of the extra targets: one main filter lives for the program, so
// its table is a block of the program's own.
uint8_t g_mainFilterTable[kQoMainTableBytes];

// The view the render frame draws (not the main thread's current view: the
// view loop is already building the next frame's views).
int32_t MainFilterView() {
    // An index out of range falls back to view 0, so callers can index the per-view records
    // without a check of their own.
    const int32_t v = QoRenderViewIndex;
    return v >= 0 && v < kQoMainViews ? v : 0;
}

// The last argument of the constant setters counts floats, not registers: one register is 4 here,
// and the identity matrix in Render goes out as 16.
void MainFilterVS(uint32_t reg, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    QoRndrSetVSConstants(reg, v, 4);
}
void MainFilterPS(uint32_t reg, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    QoRndrSetPSConstants(reg, v, 4);
}

// Sampler states stay on the device from one draw to the next, so the whole set is written each
// time. The W address is not among them; whoever binds a volume sets it as well, as Render does
// for the colour cube.
void MainFilterSampler(uint32_t stage, const QoTexture* texture, uint32_t address) {
    QoD3DSetSamplerState(stage, gfx::ss::kAddressU, address);
    QoD3DSetSamplerState(stage, gfx::ss::kAddressV, address);
    QoD3DSetSamplerState(stage, gfx::ss::kMinFilter, gfx::kFilterLinear);
    QoD3DSetSamplerState(stage, gfx::ss::kMagFilter, gfx::kFilterLinear);
    QoD3DSetSamplerState(stage, gfx::ss::kMipFilter, gfx::kFilterNone);
    QoD3DSetSamplerState(stage, gfx::ss::kMaxMipLevel, 0);
    QoD3DSetSamplerState(stage, gfx::ss::kMipMapLodBias, 0);
    QoRndrSetTexture(texture, stage);
}

#define MAIN_FILTER_CODE(name) \
    { name, sizeof name }
struct MainFilterCode {
    const unsigned char* code;
    size_t size;
};

QoShaderPair* MainFilterComposite(bool high, int32_t noise, int32_t bloom, int32_t dof,
                                  int32_t colour) {
    // Below the high level there is no pixel code for depth of field or for the colour cube, so
    // those combinations give null and their places in the composite table stay empty. The rest
    // are indexed noise, bloom, colour: 1, 0, 1 picks NC1Z.
    if (!high) {
        if (dof != 0 || colour == 2)
            return nullptr;
        const MainFilterCode low[2][2][2] = {{{MAIN_FILTER_CODE(mainCompositePixelLow_NC0),
                                               MAIN_FILTER_CODE(mainCompositePixelLow_NC1)},
                                              {MAIN_FILTER_CODE(mainCompositePixelLow_BC0),
                                               MAIN_FILTER_CODE(mainCompositePixelLow_BC1)}},
                                             {{MAIN_FILTER_CODE(mainCompositePixelLow_NC0Z),
                                               MAIN_FILTER_CODE(mainCompositePixelLow_NC1Z)},
                                              {MAIN_FILTER_CODE(mainCompositePixelLow_BC0Z),
                                               MAIN_FILTER_CODE(mainCompositePixelLow_BC1Z)}}};
        const MainFilterCode& p = low[noise][bloom][colour];
        return QoShaderPairFromCode(mainCompositeVertexLow, sizeof mainCompositeVertexLow, p.code,
                                    p.size);
    }
// The names are pasted together from the parts. Row N, D0 with an empty last argument names ND0C0,
// ND0C1 and ND0C2, and with Z the same three ending in Z. The order of the entries is the index
// order, so a moved entry would select the wrong shader.
#define MAIN_FILTER_ROW(b, d, z)                                \
    {                                                           \
        MAIN_FILTER_CODE(mainCompositePixel_##b##d##C0##z),     \
            MAIN_FILTER_CODE(mainCompositePixel_##b##d##C1##z), \
            MAIN_FILTER_CODE(mainCompositePixel_##b##d##C2##z)  \
    }
#define MAIN_FILTER_BLOOM(b, z) \
    { MAIN_FILTER_ROW(b, D0, z), MAIN_FILTER_ROW(b, D1, z), MAIN_FILTER_ROW(b, D2, z) }
    const MainFilterCode plain[2][3][3] = {MAIN_FILTER_BLOOM(N, ), MAIN_FILTER_BLOOM(B, )};
    const MainFilterCode noisy[2][3][3] = {MAIN_FILTER_BLOOM(N, Z), MAIN_FILTER_BLOOM(B, Z)};
#undef MAIN_FILTER_ROW
#undef MAIN_FILTER_BLOOM
    // The arguments are used as indices unchecked: noise and bloom must be 0 or 1, dof and colour
    // 0 to 2. Bloom 1, dof 2 and colour 0 with noise give BD2C0Z.
    const MainFilterCode& p = (noise ? noisy : plain)[bloom][dof][colour];
    return QoShaderPairFromCode(mainCompositeVertex, sizeof mainCompositeVertex, p.code, p.size);
}

// The bloom preparation and chain over the scene colour: the bright pass
// into the first level of weight above 0 (the levels before it are read by
// nothing and not drawn), the downsample chain over the levels, the wide
// five-tap blur of each weighted level, and their weighted sum into the
// result, scaled by the strength.
void MainFilterBloomChain(QoMainFilter& m, QoTexture* colour) {
    const int32_t count = m.bloomLevelCount;
    int32_t first = 0;
    // Written as a negated comparison so that a weight that is not a number is skipped like a zero
    // one.
    while (first < count && !(QoBloomLevelWeights[first] > 0.0f))
        ++first;
    if (first >= count || !m.brightPass || !m.bloomLevels[first] || !m.bloomResult)
        return;
    QoTexture* level = m.bloomLevels[first];
    QoRndrSetPassMode(0);
    QoRndrSetBlendMode(0, 0);
    QoShaderPairBind(m.brightPass);
    QoRndrSetTargets(level, nullptr, 0, 0);
    gfx::Viewport full{0, 0, uint32_t(level->width), uint32_t(level->height), 0.0f, 1.0f};
    // The viewport has to match the level's own size, which differs from the scene's; Render sets
    // its target state again after the chain.
    QoDeviceRecord.SetViewport(&full);
    // The gain is at least 1, also when no bloom block with a larger one was set. Word 8 goes
    // along in the fourth component, already divided by ten in SetBloom.
    const float gain = m.bloomBlock[7] >= 1.0f ? m.bloomBlock[7] : 1.0f;
    MainFilterPS(30, gain, gain, gain, m.bloomBlock[8]);
    MainFilterSampler(0, colour, gfx::kAddressClamp);
    QoRndrDrawFullScreen();

    // Levels and weights are both moved on by the same amount, so that entry 0 of the chain is the
    // level the bright pass has just filled. With first 1 and count 6 the chain gets five levels.
    QoPostDownsampleChain(m.bloomLevels + first, count - first, 0, QoBloomLevelWeights + first,
                          nullptr);
    float weights[kQoBloomLevels] = {};
    float sum = 0.0f;
    for (int32_t i = first; i < count; ++i)
        if (QoBloomLevelWeights[i] > 0.0f && m.bloomLevels[i]) {
            QoPostBlur5Wide(m.bloomLevels[i], 0, m.bloomLevels[i], 0, 1.0f);
            // Only levels that exist are added up. Since the weights are divided by this sum
            // below, a missing level passes its share on to the others instead of darkening the
            // bloom.
            sum += QoBloomLevelWeights[i];
        }
    if (!(sum > 0.0f))
        return;
    const float strength = m.bloomBlock[2] > 0.0f ? m.bloomBlock[2] : 1.0f;
    QoTexture* inputs[8] = {};
    int32_t n = 0;
    // The used levels are packed to the front, so n is both the next free input and the count for
    // the combine; the test against 8 keeps it inside the input array.
    for (int32_t i = first; i < count && n < 8; ++i)
        if (QoBloomLevelWeights[i] > 0.0f && m.bloomLevels[i]) {
            inputs[n] = m.bloomLevels[i];
            // Four levels of weight 1.5 at strength 1 get 1.5 / 6 = 0.25 each; at strength 2 they
            // get 0.5, so the strength is the total of all the weights.
            weights[n] = QoBloomLevelWeights[i] / sum * strength;
            ++n;
        }
    QoPostCombine(inputs, m.bloomResult, n, weights, 0);
}

// Copies the figures of one view into the shared exposure record. The filter takes nothing back
// from it here; with several views metered, the view rendered last is the one that shows.
void MainFilterPanel(const QoMainFilter& m, const QoMainViewExposure& v) {
    QoMainFilterExposure& p = QoMainExposure;
    p.active = m.features[kQoMainExposure];
    p.minLuminance = m.exposureParams.minimum;
    p.maxLuminance = m.exposureParams.maximum;
    p.hdrRange = QoMainSceneScale;
    p.idealFactor = m.exposureParams.key;
    p.idealScale = 1.0f;
    p.realLuminance = v.luminance;
    int32_t bands = m.exposureParams.bands;
    // The record has room for a fixed number of results, so bands beyond it are left out of the
    // copy, while metering still works with all of them.
    if (bands > kQoExposureQueriesMax)
        bands = kQoExposureQueriesMax;
    p.queryCount = bands;
    for (int32_t i = 0; i < bands; ++i)
        p.queryResults[i] = v.bands[i];
    p.exposureScale = v.exposure;
}

uint8_t MainNoiseByte(float f) {
    const float b = 255.0f * f;
    // The clamp comes before the cast because converting a float outside the byte range is
    // undefined. The fraction is cut off: 0.5 gives 127.5 and is stored as 127.
    return uint8_t(b < 0.0f ? 0.0f : b > 255.0f ? 255.0f : b);
}

// Both ends can come up: the result lies in 0 to 1 inclusive. The sequence is that of std::rand,
// shared with its other callers.
float MainNoiseRandom() { return float(std::rand()) / float(RAND_MAX); }

// Copies a surface of the screen's size into the filter's copy target (made
// or re-made at that size); the copy, or null.
QoTexture* MainFilterCopySurface(QoMainFilter& m, gfx::Surface* from) {
    if (!from)
        return nullptr;
    const int32_t w = int32_t(from->width()), h = int32_t(from->height());
    // The target is kept from frame to frame and made again only when the surface's size has
    // changed, so the stretch below copies pixel for pixel.
    if (!m.sourceCopy || m.sourceCopy->width != w || m.sourceCopy->height != h)
        m.sourceCopy = QoRndrCreateRenderTexture(w, h, 1, kQoTexUsageRenderTarget,
                                                 kQoTexFormatArgbTarget, m.sourceCopy);
    if (!m.sourceCopy || !m.sourceCopy->d3dTexture)
        return nullptr;
    gfx::Surface* to = nullptr;
    static_cast<gfx::Texture*>(m.sourceCopy->d3dTexture)->getSurfaceLevel(0, &to);
    if (!to)
        return nullptr;
    QoD3DStretchRect(from, nullptr, to, nullptr, gfx::kFilterPoint);
    // getSurfaceLevel adds a reference for the caller, which has to be given back; the texture
    // keeps the surface alive by itself.
    to->release();
    return m.sourceCopy;
}

}  // namespace

int32_t QoBloomLevelCount(const float* weights) {
    // Starting at -1 makes the count 0 when no weight is above zero or the pointer is null, and
    // the return raises that to 1. Levels of weight zero in between are counted too, because the
    // downsample chain passes through them: a last weighted level of 5 gives 6.
    int32_t last = -1;
    if (weights)
        for (int32_t i = 0; i < kQoBloomLevels; ++i)
            if (weights[i] > 0.0f)
                last = i;
    return last + 1 > 1 ? last + 1 : 1;
}

// The buffer must hold four bytes for each texel of the square. The first channel spreads over the
// full range 0 to 255, the second over 63 to 191 and the third over 76 to 178, the last two around
// the middle.
void QoMainNoiseFill(uint8_t* texels) {
    if (!texels)
        return;
    for (int32_t i = 0; i < kQoMainNoiseSide * kQoMainNoiseSide; ++i) {
        uint8_t* t = texels + i * 4;
        t[0] = MainNoiseByte(1.0f - MainNoiseRandom());
        t[1] = MainNoiseByte(0.5f + 0.5f * (0.5f - MainNoiseRandom()));
        t[2] = MainNoiseByte(0.5f + 0.4f * (0.5f - MainNoiseRandom()));
        // Alpha is constant, yet a fourth random number is drawn and dropped after it. Each texel
        // thus uses up four values of the sequence; without the extra draw the same seed would
        // give other noise from the second texel on.
        t[3] = 255;
        (void)MainNoiseRandom();
    }
}

// Input and output must be different buffers, since each texel reads neighbours that have to be
// unsmoothed still.
void QoMainNoiseSmooth(const uint8_t* in, uint8_t* out) {
    if (!in || !out)
        return;
    constexpr int32_t n = kQoMainNoiseSide;
    static constexpr int32_t kWeights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x)
            for (int32_t c = 0; c < 4; ++c) {
                int32_t sum = 0;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        // The edges wrap round, so the smoothed noise still tiles without a seam.
                        // Adding n first keeps the operand of % from going negative: x 0 with dx
                        // -1 reads column n - 1.
                        const int32_t sx = (x + dx + n) % n, sy = (y + dy + n) % n;
                        sum += kWeights[dy + 1][dx + 1] * in[(sy * n + sx) * 4 + c];
                    }
                // The weights add up to 16 and the 8 rounds to the nearest value. Nine neighbours
                // of 255 give (4080 + 8) / 16 = 255, so the cast cannot overflow.
                out[(y * n + x) * 4 + c] = uint8_t((sum + 8) / 16);
            }
}

float QoMainNoiseNextOffset(float previous) {
    // Offsets wrap round at 1, so a distance above 0.85 is as close as one below 0.15, and both
    // are refused to make each step visible. After 0.1 the accepted values run from 0.25 to 0.95.
    // The limit on the tries guarantees an end.
    for (int32_t tries = 0; tries < 1000; ++tries) {
        const float v = MainNoiseRandom();
        const float d = std::fabs(v - previous);
        if (d >= 0.15f && d <= 0.85f)
            return v;
    }
    // A previous offset outside [0, 1] can leave no value to draw.
    return previous <= 0.5f ? previous + 0.5f : previous - 0.5f;
}

// ---------------------------------------------------------------------------
// Slots

void QoMainFilter::CreateShaders() {
    // Creating the shaders switches all features off, so features have to be set after this call.
    // The count is cleared with them because it must equal the number of features that are on.
    for (uint8_t& f : features)
        f = 0;
    activeCount = 0;
    const bool high = QoShaderLevel >= 6;
    // Builds each combination up front, so that Render only indexes the table. The order of the
    // indices, noise, bloom, depth of field, colour, must be the same in both places.
    for (int32_t z = 0; z < 2; ++z)
        for (int32_t b = 0; b < 2; ++b)
            for (int32_t d = 0; d < 3; ++d)
                for (int32_t c = 0; c < 3; ++c)
                    composites[z][b][d][c] = MainFilterComposite(high, z, b, d, c);
    copy = QoPostCopyShader(1, 0);
    threshold = MAIN_FILTER_PAIR(postPlainVertex, mainThresholdPixel);
    brightPass = MAIN_FILTER_PAIR(postPlainVertex, mainBrightPixel);
    // Cleared first, so that below the high level the entries read as null and not as leftovers.
    for (QoShaderPair*& p : cocShaders)
        p = nullptr;
    if (high) {
        const MainFilterCode coc[5] = {
            MAIN_FILTER_CODE(cocPixel_T1), MAIN_FILTER_CODE(cocPixel_T1M),
            MAIN_FILTER_CODE(cocPixel_T0), MAIN_FILTER_CODE(cocPixel_T0M),
            MAIN_FILTER_CODE(cocPixel_M)};
        for (int32_t i = 0; i < 5; ++i)
            cocShaders[i] =
                QoShaderPairFromCode(cocVertex, sizeof cocVertex, coc[i].code, coc[i].size);
    }
    // The pointers are dropped without a release: before a second call ReleaseShaders must have
    // given the old queries back. New ones are made by MeasureLuminance when a view first needs
    // one.
    for (gfx::Query*& q : queries)
        q = nullptr;
    noiseRegister = 28;
    for (uint32_t i = 0; i < 4; ++i)
        samplerSlots[i] = i;
}

void QoMainFilter::ReleaseShaders() {
    for (gfx::Query*& q : queries) {
        if (q)
            q->release();
        q = nullptr;
    }
    // The flags have to go with the queries. One left set would mark a newly made query as pending
    // although it was never issued, and MeasureLuminance would not start it.
    for (QoMainViewExposure& v : views)
        v.queryInFlight = 0;
}

void QoMainFilter::CreateTargets(uint32_t width, uint32_t height, uintptr_t* cursor) {
    extra = QoShaderLevel > 1 ? 1 : 0;
    // Without the full-resolution option the option bytes are wiped, and byte 0 is one of the
    // conditions for the depth-of-field targets below.
    if (!g_pcSettings.UseHires)
        for (uint8_t& b : optionBytes)
            b = 0;
    if (cursor)
        startupCursor = cursor;
    // The depth-of-field targets: the circle of confusion at the screen's
    // size, its mip chain and the chain's scratch (shader model 3 with the
    // full-resolution option only).
    for (QoTexture*& t : dofTargets)
        t = nullptr;
    dofLevelCount = 0;
    cocHighQuality = g_pcSettings.UseHires ? 1 : 0;
    if (QoShaderLevel >= 6 && optionBytes[0] && width > 0 && height > 0) {
        dofTargets[0] =
            QoRndrCreateRenderTexture(int32_t(width), int32_t(height), 1, kQoTexUsageRenderTarget,
                                      kQoTexFormatArgbTarget, nullptr);
        // Both are squares of 512 with four levels: 512, 256, 128 and 64. Their size does not
        // follow the screen's.
        for (int32_t i = 1; i < 3; ++i)
            dofTargets[i] =
                QoRndrCreateRenderTexture(kMainDofChainSide, kMainDofChainSide, kMainDofChainLevels,
                                          kQoTexUsageRenderTarget, kQoTexFormatArgbTarget, nullptr);
        dofLevelCount = dofTargets[1] ? kMainDofChainLevels : 0;
    }

    bloomLevelCount = QoBloomLevelCount(QoBloomLevelWeights);
    for (QoTexture*& t : bloomLevels)
        t = nullptr;
    // Each level has half the side of the one before: from a bloomSize of 256, level 5 is 8 wide.
    // Once the side falls below 2 the remaining levels stay null while bloomLevelCount keeps its
    // value, which is why the bloom chain tests each pointer.
    for (int32_t i = 0; i < bloomLevelCount; ++i) {
        const int32_t side = bloomSize >> i;
        if (side < 2)
            break;
        // A level of weight 0 before the first weighted one is never drawn.
        bloomLevels[i] = QoRndrCreateRenderTexture(side, side, 1, kQoTexUsageRenderTarget,
                                                   kQoTexFormatArgbTarget, nullptr);
    }
    bloomResult =
        QoRndrCreateRenderTexture(bloomSize >> bloomShift, bloomSize >> bloomShift, 1,
                                  kQoTexUsageRenderTarget, kQoTexFormatArgbTarget, nullptr);

    // The noise: the buffers from the C heap (the cursor has no known end
    // here), the texture from a free record.
    const size_t bytes = size_t(kQoMainNoiseSide) * kQoMainNoiseSide * 4;
    uint8_t* raw = static_cast<uint8_t*>(std::malloc(bytes));
    uint8_t* smooth = static_cast<uint8_t*>(std::malloc(bytes));
    QoTexture* noise = nullptr;
    if (raw && smooth)
        noise = QoTexCreate(kQoTexFormatArgb, kQoMainNoiseSide, kQoMainNoiseSide, 1, 1, 0, 0, 0,
                            nullptr);
    // When a buffer or the texture could not be had, the noise stays null or unfilled and set-up
    // goes on; with a null texture Render picks the composites without noise.
    if (noise && noise->d3dTexture) {
        QoMainNoiseFill(raw);
        QoMainNoiseSmooth(raw, smooth);
        auto* tex = static_cast<gfx::Texture*>(noise->d3dTexture);
        gfx::LockedRect r{};
        if (tex->lockRect(0, &r, nullptr, 0) == plat::kOk) {
            // Copied row by row, because the locked rows lie r.pitch bytes apart, which may be
            // more than the width times four.
            for (int32_t y = 0; y < kQoMainNoiseSide; ++y)
                std::memcpy(static_cast<uint8_t*>(r.bits) + y * r.pitch,
                            smooth + size_t(y) * kQoMainNoiseSide * 4, kQoMainNoiseSide * 4);
            tex->unlockRect(0);
        }
    }
    noiseTexture = noise;
    // Freed on every path, also when only one of the two was allocated; free accepts null.
    std::free(raw);
    std::free(smooth);

    CreateExtraTargets(width, height);
    heldWorking = QoRndrWorkingTargets.targets[0];
}

void QoMainFilter::ReleaseTargets() {
    ReleaseTargetsAll();
    heldWorking = nullptr;
}

// The size arguments are not used: the cube has fixed sides of 64, 32 and 16. Table and cube are
// made only when missing, so a repeated call keeps them.
void QoMainFilter::CreateExtraTargets(uint32_t, uint32_t) {
    if (QoShaderLevel <= 1)
        return;
    if (!extraTable) {
        extraTable = g_mainFilterTable;
        std::memset(extraTable, 255, kQoMainTableBytes);
    }
    // The colour cube: a managed volume the processor writes.
    if (!extraTexture)
        extraTexture = QoTexCreate(kQoTexFormatArgb, 64, 32, 16, 1, 0, 1, 0, nullptr);
    // Marks the cube's contents as out of date, so that Render builds it before its first use.
    cubeBuilt = 0;
}

void QoMainFilter::ReleaseTargetsAll() {
    if (noiseTexture) {
        // The noise was made by QoTexCreate and is released by its counterpart, not by the target
        // free used for the render targets below.
        QoTexReleaseD3D(const_cast<QoTexture*>(noiseTexture));
        noiseTexture = nullptr;
    }
    // Each pointer is set to null after the free, so a second call finds nothing left to release.
    auto free = [](QoTexture*& t) {
        if (t)
            QoRndrTargetFree(t);
        t = nullptr;
    };
    free(bloomResult);
    free(sourceCopy);
    for (QoTexture*& t : bloomLevels)
        free(t);
    for (QoTexture*& t : dofTargets)
        free(t);
    DestroyExtra();
}

void QoMainFilter::DestroyExtra() {
    if (extraTexture)
        QoTexReleaseD3D(extraTexture);
    extraTexture = nullptr;
    cubeBuilt = 0;
    // Only the pointer is dropped, since the table is static memory. The next CreateExtraTargets
    // sees null and fills the block with 255 again.
    extraTable = nullptr;
}

void QoMainFilter::Disable() {
    enabled = 0;
    for (uint8_t& f : features)
        f = 0;
    activeCount = 0;
}

void QoMainFilter::SetFeature(int32_t index, bool on) {
    if (index < 0 || index >= kQoMainFeatures)
        return;
    // The count moves only on a real change: switching a feature on twice adds one, and switching
    // it off once takes that one away. Writing the flags directly would break the count, which
    // Render uses to choose the plain copy.
    if (on && !features[index]) {
        features[index] = 1;
        ++activeCount;
    } else if (!on && features[index]) {
        features[index] = 0;
        --activeCount;
    }
}

uint8_t QoMainFilter::GetFeature(int32_t index) const {
    return index >= 0 && index < kQoMainFeatures ? features[index] : 0;
}

void QoMainFilter::SetBloom(const QoPostBloomBlock* block) {
    if (!block)
        return;
    std::memcpy(bloomBlock, block, sizeof bloomBlock);
    // Works on the fresh copy, so calling again with the same block divides once and not twice;
    // the caller's block stays as it was.
    bloomBlock[8] /= 10.0f;
    // The negated test also turns a value that is not a number into 1.
    if (!(bloomBlock[7] > 1.0f))
        bloomBlock[7] = 1.0f;
}

void QoMainFilter::SetDoF(const float words[5], uint8_t flag) {
    // Words 1, 2, 3 and 5 and the byte after word 5.
    dofParams[0] = words[0];
    dofParams[1] = words[1];
    dofParams[2] = words[2];
    dofScale = words[4];
    dofByte = flag;
}

void QoMainFilter::SetExposure(const float words[6]) {
    QoMainExposureParams& p = exposureParams;
    // The maximum comes first in the words and the minimum second.
    p.maximum = words[0];
    p.minimum = words[1];
    p.key = words[2];
    p.darkeningRate = words[3];
    p.brighteningRate = words[4];
    // The band count bounds the band records: 1 to kQoExposureBandsMax.
    const float bands = words[5];
    // The range is tested before the conversion, so no float too large for an integer is ever
    // cast. A fraction is cut off, 3.7 gives 3, and a value that is not a number fails both tests
    // and gives 1.
    p.bands = bands >= 1.0f && bands <= float(kQoExposureBandsMax) ? int32_t(bands)
              : bands > float(kQoExposureBandsMax)                 ? kQoExposureBandsMax
                                                                   : 1;
}

// Each null argument leaves its part as it was, so a caller can change one part alone.
void QoMainFilter::SetMotion(const float* first, const float* second, const float values[3]) {
    if (first)
        std::memcpy(motionFirst, first, sizeof motionFirst);
    if (second)
        std::memcpy(motionSecond, second, sizeof motionSecond);
    if (values)
        std::memcpy(motionValues, values, sizeof motionValues);
}

void QoMainFilter::SetMotionAccum(int32_t samplesPerFrame, float shutterTime, float centreBias,
                                  int32_t jitterSamples) {
    accumSamples = samplesPerFrame;
    accumShutter = shutterTime;
    accumBias = centreBias;
    accumJitter = jitterSamples;
}

// Nothing marks the cube as stale here: Render compares the block with the one the cube was built
// from and sees the change by itself.
void QoMainFilter::SetColourProcess(const float block[13]) {
    if (block)
        std::memcpy(colourBlock, block, sizeof colourBlock);
}

void QoMainFilter::AdaptExposure(int32_t view, float dt) {
    if (view < 0 || view >= kQoMainViews)
        return;
    QoMainViewExposure& v = views[view];
    const QoMainExposureParams& p = exposureParams;
    float l = v.luminance;
    // No luminance has been measured yet, or it was black: the exposure is held instead of heading
    // for a division by zero.
    if (!(l > 0.0f))
        return;
    // The floor limits the goal to a hundred times the key, however dark the picture is.
    if (l < 0.01f)
        l = 0.01f;
    // The goal is the exposure that brings the measured luminance to the key: key 0.5 at luminance
    // 0.25 asks for 2.0. From an exposure of 1.0 the gap is +1.0, so the brightening rate applies.
    const float d = p.key / l - v.exposure;
    const float rate = d > 0.0f ? p.brighteningRate : p.darkeningRate;
    // This is the share of the gap that remains after dt. A rate of 50 over 0.02 s gives 0.98, so
    // a gap of 1.0 moves the exposure from 1.0 to 1.02. As a power of the time, two short frames
    // come as far as one long frame of the same total, and a dt of zero changes nothing.
    const float f = std::pow(0.98f, rate * dt);
    float e = v.exposure + d * (1.0f - f);
    if (e > p.maximum)
        e = p.maximum;
    // Tested last, so the minimum wins if the two limits are ever given the wrong way round.
    if (e < p.minimum)
        e = p.minimum;
    v.exposure = e;
}

// Starts the measurement of one band: a threshold pass is drawn inside an occlusion query, whose
// count of passed pixels ReadLuminance collects in a later frame. A complete luminance therefore
// takes as many measurements as there are bands.
void QoMainFilter::MeasureLuminance(QoTexture* source, uint32_t sampler) {
    gfx::Device* device = QoDevice ? QoDevice->device : nullptr;
    if (!device || !source)
        return;
    const int32_t view = MainFilterView();
    QoMainViewExposure& v = views[view];
    if (!queries[view] &&
        device->createQuery(gfx::kQueryTypeOcclusion, &queries[view]) != plat::kOk) {
        queries[view] = nullptr;
        // Refused: exposure control is off for the rest of the run.
        g_pcSettings.exposureControlAvailable = 0;
        SetFeature(kQoMainExposure, false);
        return;
    }
    // A query must not be begun again while its result is outstanding, so a pending one ends the
    // call here.
    if (v.queryInFlight || !threshold)
        return;
    v.queryInFlight = 1;
    const int32_t bands = exposureParams.bands > 0 ? exposureParams.bands : 1;
    QoRndrSetPassMode(0);
    QoShaderPairBind(threshold);
    // The fourth component is the lower edge of the band: band 2 of 8 gives 0.25.
    MainFilterPS(30, kMainLumRed, kMainLumGreen, kMainLumBlue, float(v.bandCounter) / float(bands));
    uint32_t w = 0, h = 0;
    QoRndrCurrentTargetSize(&w, &h);
    // Meters a centred window of at most 256 by 256. On a target of 1920 by 1080 it starts at 832,
    // 412 and holds 65536 pixels; a smaller target is metered whole.
    const uint32_t ww = w < uint32_t(kMainMeterSide) ? w : uint32_t(kMainMeterSide);
    const uint32_t wh = h < uint32_t(kMainMeterSide) ? h : uint32_t(kMainMeterSide);
    if (ww == 0 || wh == 0) {
        // Nothing was issued, so the flag is taken back; otherwise ReadLuminance would wait for a
        // query that never began.
        v.queryInFlight = 0;
        return;
    }
    gfx::Viewport window{(w - ww) / 2, (h - wh) / 2, ww, wh, 0.0f, 1.0f};
    v.pixelCount = ww * wh;
    if (QoViewPolygonActive()) {
        // A view clip polygon: its pixels over the whole target are counted
        // (the full-screen draw covers the polygon alone). The area's sign
        // follows the points' orientation; the fractions take its size.
        window = gfx::Viewport{0, 0, w, h, 0.0f, 1.0f};
        const double area = std::fabs(double(QoViewPolygonArea()));
        const double screen = double(QoScreenWidth > 0 ? QoScreenWidth : w) *
                              double(QoScreenHeight > 0 ? QoScreenHeight : h);
        // Converts the area from screen pixels to target pixels. A polygon of 518400 pixels on a
        // 1920 by 1080 screen covers a quarter of it, so on a 960 by 540 target it counts 129600.
        // The lower limit of 1 keeps the later division defined.
        const double pixels = area * double(w) * double(h) / screen;
        v.pixelCount = pixels >= 1.0 ? uint32_t(pixels) : 1u;
    }
    QoDeviceRecord.SetViewport(&window);
    MainFilterSampler(sampler, source, gfx::kAddressClamp);
    QoRndrSetColourWrite(1);
    // Begin and end enclose this one draw, since the query counts the passed pixels of whatever is
    // drawn between them.
    queries[view]->issue(gfx::kIssueBegin);
    QoRndrDrawFullScreen();
    queries[view]->issue(gfx::kIssueEnd);
    QoRndrSetColourWrite(0);
    QoRndrSetDepthMode(0);
    // The source is a scene target that a following pass may write to, so it must not stay bound
    // as a texture. The viewport is then put back from the metering window.
    QoRndrSetTexture(nullptr, sampler);
    QoRndrApplyViewport();
}

// Returns false only while a result is still on its way. True means that a new measurement may
// start, which includes the first call, when there is no query yet.
bool QoMainFilter::ReadLuminance() {
    const int32_t view = MainFilterView();
    QoMainViewExposure& v = views[view];
    gfx::Query* q = queries[view];
    if (!q || !v.queryInFlight)
        return true;
    uint32_t passed = 0;
    // The flush flag sends the waiting commands to the device, so that the result arrives at some
    // point; the call itself does not wait for it.
    const plat::Result r = q->getData(&passed, sizeof passed, gfx::kGetDataFlush);
    if (r == plat::kNotReady)
        return false;
    v.queryInFlight = 0;
    if (r != plat::kOk)
        return true;  // a lost result measures the band again
    const int32_t bands = exposureParams.bands > 0 ? exposureParams.bands : 1;
    int32_t b = v.bandCounter;
    // SetExposure may have lowered the band count since the query was issued, so the counter is
    // checked again before it is used as an index.
    if (b < 0 || b >= bands)
        b = v.bandCounter = 0;
    const float fraction = float(passed) / float(v.pixelCount ? v.pixelCount : 1);
    v.bands[b] = fraction;
    // Each pass counts everything above its lower edge, so the share of the band below is its own
    // count minus this one. Counts of 1.0, 0.6, 0.3 and 0.1 become 0.4, 0.3, 0.2 and 0.1; the last
    // band keeps its count. The bands come from different frames, so a moving picture can make the
    // difference negative, hence the limit at zero.
    if (b > 0) {
        const float below = v.bands[b - 1] - fraction;
        v.bands[b - 1] = below > 0.0f ? below : 0.0f;
    }
    // The luminance changes only when the round is complete; until then adaptation goes on with
    // the value of the last round.
    if (++v.bandCounter >= bands) {
        v.bandCounter = 0;
        // The bands measured the scene as drawn: its colour times the scale
        // and the exposure it was drawn with (here the scene is drawn whole).
        const float g = exposureParams.gamma > 0.0f ? exposureParams.gamma : 1.0f;
        float sum = 0.0f;
        // Each share is weighted with the middle of its band. Shares of 0.4, 0.3, 0.2 and 0.1 at
        // gamma 1 give 0.05 + 0.1125 + 0.125 + 0.0875 = 0.375.
        for (int32_t i = 0; i < bands; ++i)
            sum += v.bands[i] * std::pow((float(i) + 0.5f) / float(bands), g);
        v.luminance = std::pow(sum, 1.0f / g) * QoMainSceneScale;
    }
    return true;
}

void QoMainFilter::Render() {
    ++renders;
    if (!QoDevice || !QoDevice->device)
        return;
    QoD3DDeviceManager& d = QoDeviceRecord;
    const int32_t view = MainFilterView();
    QoMainViewExposure& v = views[view];
    QoTexture* colour = d.sceneTargets[0];
    QoTexture* depth = d.depthTexture;
    float vx = 0, vy = 0, vw = 1, vh = 1;
    QoRndrGetViewportFractions(&vx, &vy, &vw, &vh);
    // The passes below bind targets of their own, so the state found here is set again after each
    // of them.
    const int32_t state = QoRndrPassKind;

    // A feature counts as on only when its targets exist, so a failed creation drops the effect
    // and not the whole picture.
    const bool dof = features[kQoMainDoF] && dofTargets[0] && dofTargets[1];
    const bool bloom = features[kQoMainBloom] && bloomResult && bloomLevelCount > 0;
    const bool colourOn = features[kQoMainColour] != 0;
    // A view that does not draw through the scene targets leaves the scene
    // colour target without this frame's picture: there is nothing to
    // compose (composing it would put a stale picture over the frame).
    if (view < kQoEngineViews && !QoEngineViews[view].sceneTargetsWord) {
        if (!loggedSkip) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "main filter: bloom %d, exposure %d, colour %d; view %d draws into the "
                          "back buffer, nothing to compose\n",
                          bloom ? 1 : 0, features[kQoMainExposure] ? 1 : 0, colourOn ? 1 : 0, view);
            QoDebugPrint(line);
            loggedSkip = 1;
        }
        return;
    }
    if ((bloom || dof) && colour) {
        MainFilterBloomChain(*this, colour);
        QoRndrSetTargetState(state);
    }
    if ((features[kQoMainDoF] || features[kQoMainCoC]) && depth) {
        RenderCircleOfConfusion(depth);
        QoRndrSetTargetState(state);
    }

    // Exposure.
    float exposure = 1.0f;
    if (!features[kQoMainExposure]) {
        // Put back to 1 each frame while the feature is off, so that adaptation starts from
        // neutral when it is switched on.
        v.exposure = 1.0f;
        v.outputScale = QoMainSceneScale;
        luminanceConstant = 0.5f;
    } else {
        // The read comes first and guards the measurement: a new query begins only after the
        // earlier result was collected. Adaptation below still runs in each frame, with the newest
        // complete luminance.
        if (colour && ReadLuminance())
            MeasureLuminance(colour, 0);
        AdaptExposure(view, QoRenderFrameHanded().frameTime);
        v.outputScale = QoMainSceneScale;
        luminanceConstant = v.luminance > 0.0f ? v.luminance : 0.0f;
        exposure = v.exposure;
        MainFilterPanel(*this, v);
        QoRndrSetTargetState(state);
    }
    // The scene is drawn whole: the exposure reaches the picture through
    // the output multiplier.
    const float multiplier = v.outputScale * exposure;

    if (!colour)
        return;
    if (state != kQoTargetBackBuffer) {
        // The colour pointer was taken before the swap, so it still names the target holding the
        // scene while the composite writes to the other one. The target state has to be set after
        // the swap to bind that one.
        if (d.sceneTargets[2]) {
            QoRndrSwapSceneTargets();
        } else {
            // Without a second scene target the composite cannot write the
            // target it reads: it reads a copy of this frame's colour.
            colour = MainFilterCopySurface(*this, d.sceneSurfaces[0]);
            if (!colour)
                return;
        }
        QoRndrSetTargetState(state);
    }

    QoShaderPair* pair = nullptr;
    // With no effect to apply a plain copy is enough; the multiplier still goes along, because the
    // scene scale has to reach the picture on this path too.
    if (activeCount == 0 || (!dof && !bloom && !colourOn && !features[kQoMainExposure])) {
        pair = copy;
        QoShaderPairBind(pair);
        MainFilterVS(160, 0.0f, 0.0f, 1.0f, 0.0f);
        MainFilterVS(173, 1.0f, 1.0f, 0.0f, 0.0f);
        MainFilterPS(30, multiplier, multiplier, multiplier, 1.0f);
        MainFilterSampler(0, colour, gfx::kAddressClamp);
    } else {
        const int32_t dofIndex = dof ? (dofMode == 1 ? 2 : 1) : 0;
        // The film noise only with an amount; the colour step only with a
        // colour matrix (-1.0 first leaves the colours as they are).
        const bool noise = noiseTexture && (colourOn || bloom) && noiseAmount != 0.0f;
        // With the cube the colours go through it (built again whenever the
        // colour block changed); without it through the colour matrix.
        const bool cube = colourOn && extraTexture && extraTexture->dimension == 2;
        // Cube and matrix exclude each other, and the cube goes first. They become index 2 and 1
        // of the colour step, and 0 leaves the colours alone.
        const bool matrix = !cube && colourOn && colourBlock[0] != -1.0f;
        // The bytes of the two blocks are compared, so the cube is built only when a value differs
        // or when the texture was made anew.
        if (cube && (!cubeBuilt || std::memcmp(cubeBlock, colourBlock, sizeof cubeBlock) != 0))
            BuildColourCube();
        pair = composites[noise ? 1 : 0][bloom ? 1 : 0][dofIndex][cube ? 2 : matrix ? 1 : 0];
        if (cube) {
            QoD3DSetSamplerState(7, gfx::ss::kAddressW, gfx::kAddressClamp);
            MainFilterSampler(7, extraTexture, gfx::kAddressClamp);
        }
        QoShaderPairBind(pair);
        MainFilterVS(0, 2.0f, 2.0f, 2.0f, 2.0f);  // the bloom term added whole
        MainFilterSampler(0, colour, gfx::kAddressClamp);
        if (dof) {
            MainFilterVS(4, 0.9f * dofScale, float(dofLevel), 0.0f, 0.0f);
            MainFilterSampler(1, dofTargets[0], gfx::kAddressClamp);
            MainFilterSampler(4, dofTargets[1], gfx::kAddressClamp);
        }
        if (bloom) {
            MainFilterVS(1, 1.0f, 0.0f, 0.0f, 0.0f);
            MainFilterSampler(3, bloomResult, gfx::kAddressClamp);
        }
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        QoRndrSetVSConstants(5, identity, 16);
        MainFilterVS(11, 1.0f, 1.0f, 0.0f, 0.0f);

        // Noise.
        float fraction = 0.0f, amount = 0.0f;
        if (noise) {
            SetSamplerWrap(6);
            // The frame's own time and pause, as it was handed over.
            const QoRenderFrameRecord& frame = QoRenderFrameHanded();
            // During a pause neither clock moves, so the noise stands still with the picture.
            if (!frame.timePaused) {
                noiseClockMs += frame.frameTime * 1000.0f;
                noiseStepMs += frame.frameTime * 1000.0f;
                if (noiseStepMs >= kMainNoiseStepMs) {
                    // The remainder is kept, so the steps hold their average rate: three frames of
                    // 16.67 ms make 50 ms, one step with 8.33 ms left. A long frame of 100 ms also
                    // draws just one new pair and keeps 16.67 ms.
                    noiseStepMs = std::fmod(noiseStepMs, kMainNoiseStepMs);
                    for (int32_t a = 0; a < 2; ++a) {
                        // The old goal becomes the new start, so the movement goes on from where
                        // it had arrived.
                        noisePrevious[a] = noiseNext[a];
                        noiseNext[a] = QoMainNoiseNextOffset(noisePrevious[a]);
                    }
                }
            }
            // The way covered from the previous offset to the next, from 0 up to but not including
            // 1: 8.33 ms gives 0.2.
            fraction = noiseStepMs / kMainNoiseStepMs;
            amount = noiseAmount;
        }
        uint32_t tw = 0, th = 0;
        QoRndrCurrentTargetSize(&tw, &th);
        // Repeats the noise by target size, so its grain keeps the same size in pixels on any
        // target: a width of 1920 at scale 1 gives 7.5 repeats.
        const float sx = float(tw) / 256.0f * noiseScale, sy = float(th) / 256.0f * noiseScale;
        MainFilterVS(28, noisePrevious[0], noisePrevious[1], noiseNext[0], noiseNext[1]);
        MainFilterVS(29, sx, sy, fraction, amount);
        MainFilterPS(29, sx, sy, fraction, amount);
        MainFilterVS(30, multiplier, 0.0f, 0.0f, 0.0f);
        MainFilterPS(30, multiplier, 0.0f, 0.0f, 0.0f);

        // Twelve floats fill the three registers from 31 on; the word after them is not sent.
        if (matrix)
            QoRndrSetPSConstants(31, colourBlock, 12);
    }
    if (!pair)
        return;
    // Reports the first call that gets this far as call one, and after that only the first real
    // composite. A plain copy leaves the flag at 0, so a composite that follows it is still
    // reported once.
    if (renders == 1 || (!loggedComposite && pair != copy)) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "main filter composes: bloom %d, exposure %d, colour %d, depth of field %d\n",
                      bloom ? 1 : 0, features[kQoMainExposure] ? 1 : 0, colourOn ? 1 : 0,
                      dof ? 1 : 0);
        QoDebugPrint(line);
        loggedComposite = pair != copy ? 1 : 0;
    }
    if (depth)
        MainFilterSampler(2, depth, gfx::kAddressClamp);
    // The passes and target changes above may have replaced the view's part of the screen, so the
    // fractions read at the start are set again before the draw.
    QoRndrSetViewportFractions(vx, vy, vw, vh);
    MainFilterVS(57, vx, vy, vw, vh);
    QoRndrSetPassMode(0);
    QoRndrSetBlendMode(0, 0);
    QoRndrDrawFullScreen();
    // Samplers 0 to 6 are cleared because they can hold render targets that the next frame writes
    // to. The cube on 7 is not a render target and stays bound.
    for (uint32_t s = 0; s < 7; ++s)
        QoRndrSetTexture(nullptr, s);
}

// ---------------------------------------------------------------------------
// The view exposure set-up

void QoMainFilterViewExposure(int32_t view, const QoPostEffectSettings* settings, uint8_t start,
                              float value) {
    QoMainFilter* m = QoPostFilters.main;
    if (!m || view < 0 || view >= kQoMainViews || view >= kQoEngineViews)
        return;
    QoMainViewExposure& v = m->views[view];
    // The clear colour the render frame clears the view's scene with: the
    // frame's copy (the view's own belongs to the main thread).
    uint32_t& clearColour = QoRenderFrameHanded().clearColour[view];
    // Three ways lead on from here. With effects and start set, exposure and scale are prepared;
    // with effects and no start, the clear colour is given back and the function returns; without
    // effects both stay 1 and neutral constants are sent.
    const bool on = settings && (settings->bloom.request || settings->exposure.request);
    float e = 1.0f, s = 1.0f;
    if (on && start) {
        // A value above zero replaces the view's exposure at once; with any other value the
        // adapted one carries on.
        if (value > 0.0f)
            v.exposure = value;
        e = v.exposure;
        s = QoMainSceneScale > 0.0f ? QoMainSceneScale : 1.0f;
    } else if (on) {
        // After the scene: what the set-up changed for it is given back.
        if (v.sceneScaled)
            clearColour = v.savedClearColour;
        v.sceneScaled = 0;
        return;
    }
    // With effects on, e was just read from this field, so the line matters only with effects off,
    // where it resets the exposure to 1.
    if (start)
        v.exposure = e;
    if (s != 1.0f) {
        // Saved before it is scaled, and the flag tells the call after the scene that there is a
        // colour to put back.
        v.savedClearColour = clearColour;
        v.sceneScaled = 1;
        uint32_t c = clearColour;
        uint32_t out = c & 0xFF000000u;
        // Divides the three low bytes and leaves the top one alone: at scale 2, 0xFF804020 becomes
        // 0xFF402010. The limit matters for scales below 1, where 0x80 / 0.25 = 512 would spill
        // into the next byte.
        for (int32_t shift = 0; shift < 24; shift += 8) {
            float b = float((c >> shift) & 0xFF) / s;
            out |= uint32_t(b > 255.0f ? 255.0f : b) << shift;
        }
        clearColour = out;
    }
    v.outputScale = s;
    const float w = QoShaderLevel <= 2 ? s / e : 1.0f;
    // Sends the exposure, the exposure over the scale, the inverse scale and the level-dependent
    // word. Exposure 2 at scale 1 gives 2, 2, 1 and, at shader level 2 or lower, 0.5; above that
    // the last word is 1.
    MainFilterPS(119, e, e / s, 1.0f / s, w);
}

#undef MAIN_FILTER_PAIR
#undef MAIN_FILTER_CODE
