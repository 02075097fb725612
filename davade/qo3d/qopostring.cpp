// The ring effect filter: the scene seen through warped glass. The scene is
// copied into a 512 x 512 target whose two smaller levels are blurred; a
// wrapping noise texture, turned, scaled and scrolled over the screen, pushes
// each pixel's lookup sideways; two pairs of small ping-pong targets keep
// drifting, fading after-images of the scene (the smear), added on top. Its
// timing comes from eight eased random pulses. Render thread, under the
// device lock.
#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qo3d/qopostblur.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopoststate.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "platform/gfx/device.h"
#include "platform/gfx/types.h"

#include <cstring>

constinit QoRingEffectParams QoRingEffectParamBlock = {};
// While QoRingEffectEditing is set, Render copies this block over the live one each time, so a
// change made to the live block alone is lost.
constinit QoRingEffectParams QoRingEffectParamEdit = {};
constinit uint8_t QoRingEffectEditing = 0;

const QoRingEffectParams kQoRingEffectDefaults = {
    0.0f, 0.06f, 0.6f, 0.5f, 0.22f, 0.75f, 0.6f, 0.1f, 0.1f, 0.2f, 0.3f, 0.015f, 0.002f,
    0.3f, 0.5f,  2.0f, 5.0f, 0.5f,  2.2f,  0.3f, 0.5f, 0.6f, 0.8f, 2,    0};

// Entry i names word i of the parameter block, in the order of the defaults above: entry 23, the
// number of accumulation textures, goes with the default 2. A null entry is a word without a
// label.
const char* const kQoRingEffectParamLabels[kQoRingEffectParamWords] = {
    nullptr,
    "Ring Glass Scroll Speed",
    "Ring Glass Map Scale",
    "Ring Smear Colour Scale",
    "Ring Smear Alpha Factor",
    "Ring Blur LOD Scale",
    "Ring Normal Scale",
    "Ring Tangent Scale",
    "Ring Dir Offset Variance",
    "Ring Dir Offset Min Time",
    "Ring Dir Offset Max Time",
    "Ring Base Speed",
    "Ring Speed Variance",
    "Ring Speed Min Time",
    "Ring Speed Max Time",
    "Ring Dir Select Min Time",
    "Ring Dir Select Max Time",
    "Ring Dir Select Min",
    "Ring Dir Select Max",
    "Ring Colour Scale Min Time",
    "Ring Colour Scale Max Time",
    "Ring Colour Scale Min",
    "Ring Colour Scale Max",
    "Ring Num Accum Textures",
    nullptr,
};

namespace {

namespace gfx = plat::gfx;

constexpr float kRingPi = 3.14159265358979f;
constexpr uint32_t kRingTargetUsage = 0x401;  // a render target with automatic levels
// The smear targets have an eighth of the screen's width and height, rounded down: 1920 x 1080
// gives 240 x 135.
constexpr int32_t kRingSmearDivisor = 8;
constexpr int32_t kRingConstParams1 = 132;
constexpr int32_t kRingConstParams2 = 133;
constexpr int32_t kRingConstRotation = 134;
constexpr int32_t kRingConstViewport = 57;
constexpr float kRingFixedRotation = 1.2f;
// The two work together: the bias pulls the lookup towards the finest level, and the top-level
// setting allows none finer than 2, so level 2 is what gets read.
constexpr uint32_t kRingPinnedLevel = 2;
constexpr float kRingPinBias = -10.0f;

float RingCos(float a) { return QoSinf(a + 0.5f * kRingPi); }

// Sampler states are 32-bit integers, and Direct3D expects the bias as the float's bit pattern,
// not as a converted number.
uint32_t RingFloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

void RingSampler(uint32_t stage, uint32_t address, uint32_t mip, uint32_t topLevel, float bias) {
    QoD3DSetSamplerState(stage, gfx::ss::kAddressU, address);
    QoD3DSetSamplerState(stage, gfx::ss::kAddressV, address);
    QoD3DSetSamplerState(stage, gfx::ss::kMagFilter, gfx::kFilterLinear);
    QoD3DSetSamplerState(stage, gfx::ss::kMinFilter, gfx::kFilterLinear);
    QoD3DSetSamplerState(stage, gfx::ss::kMipFilter, mip);
    QoD3DSetSamplerState(stage, gfx::ss::kMaxMipLevel, topLevel);
    QoD3DSetSamplerState(stage, gfx::ss::kMipMapLodBias, RingFloatBits(bias));
}

// Sets every state the filter depends on at each bind. The default level and bias matter: Smear
// leaves stage 0 pinned to level 2, and Composite then needs it unpinned.
void RingBind(uint32_t stage, const QoTexture* t, uint32_t address, uint32_t mip,
              uint32_t topLevel = 0, float bias = 0.0f) {
    RingSampler(stage, address, mip, topLevel, bias);
    QoRndrSetTexture(t, stage);
}

// Fills the noise texture: row y from the generator seeded with y, each
// texel's four bytes 255, the low byte of the next state, that of the state
// after it, 255 (blue 255, green and red the two states, alpha 255).
void RingFillNoise(QoTexture* noise) {
    if (!noise || !noise->d3dTexture)
        return;
    auto* texture = static_cast<gfx::Texture*>(noise->d3dTexture);
    QoRndrDeviceLock();
    gfx::LockedRect r{};
    // If the lock fails the texture stays unfilled, but the device lock is still given back below.
    if (plat::succeeded(QoD3DTexLockRect(texture, 0, &r, nullptr, 0)) && r.bits) {
        for (int32_t y = 0; y < kQoRingNoiseSide; ++y) {
            // Seeding by row number makes the pattern the same on every run.
            uint32_t seed = uint32_t(y);
            // Rows are stepped by the pitch, which may be larger than the width times four bytes.
            auto* row = static_cast<uint8_t*>(r.bits) + size_t(y) * size_t(r.pitch);
            for (int32_t x = 0; x < kQoRingNoiseSide; ++x) {
                uint8_t* texel = row + 4 * x;
                texel[0] = 0xFF;
                texel[1] = uint8_t(QoRandSeeded(&seed));
                texel[2] = uint8_t(QoRandSeeded(&seed));
                texel[3] = 0xFF;
            }
        }
        QoD3DTexUnlockRect(texture, 0);
    }
    QoRndrDeviceUnlock();
}

}  // namespace

// timeLeft falls from 1 to 0 over one pulse. At 0 a new duration and end value are drawn, and the
// pulse starts from the current value, so there is no jump. A duration of 2 with a dt of 0.1 takes
// off 0.05 per call and lasts about 20 calls.
void QoRingPulse::Update(float dt) {
    if (timeLeft <= 0.0f) {
        const float duration = minTime + (maxTime - minTime) * QoRandFloat();
        rate = duration > 0.0f ? 1.0f / duration : 0.0f;
        start = current;
        end = minValue + (maxValue - minValue) * QoRandFloat();
        timeLeft = 1.0f;
        // A duration of 0 jumps to the end at once.
        if (rate == 0.0f)
            timeLeft = 0.0f;
    }
    timeLeft -= rate * dt;
    if (timeLeft < 0.0f)
        timeLeft = 0.0f;
    // Eases in and out: a is 1 at the start, 0.5 half way and 0 at the end. From 0.6 to 1.0 the
    // value half way is 0.8.
    const float a = 0.5f + 0.5f * QoSinf(kRingPi * timeLeft - 0.5f * kRingPi);
    current = (1.0f - a) * end + a * start;
}

// Any setting comes out as 1 or 2, so 0 gives 1 and 5 gives 2. That keeps the indices into the
// accumulation targets within two pairs and the divisor in Smear non-zero.
int32_t QoRingEffectPairs() { return QoRingEffectParamBlock.numAccumTextures >= 2 ? 2 : 1; }

QoRingEffectFilterGen::QoRingEffectFilterGen() {
    enabled = 0;
    glassPhase = 0.0f;
    composite3 = composite4 = nullptr;
    // With no time left, the first Update draws a fresh duration and end value. The value ranges
    // are filled in by UpdateMotion before that.
    for (QoRingPulse& p : pulses)
        p.current = p.timeLeft = p.minTime = p.maxTime = 0.0f;
    // The blocks are global, so constructing a filter puts all tuning back to the defaults.
    QoRingEffectParamBlock = kQoRingEffectDefaults;
    QoRingEffectParamEdit = QoRingEffectParamBlock;
}

void QoRingEffectFilterGen::CreateRingTargets(uint32_t width, uint32_t height) {
    noise = QoRndrCreateRenderTexture(kQoRingNoiseSide, kQoRingNoiseSide, 1, 0,
                                      kQoTexFormatArgbTarget, nullptr);
    sceneCopy = QoRndrCreateRenderTexture(kQoRingCopySide, kQoRingCopySide, kQoRingCopyLevels,
                                          kRingTargetUsage, kQoTexFormatArgbTarget, nullptr);
    const int32_t w = int32_t(width) / kRingSmearDivisor;
    const int32_t h = int32_t(height) / kRingSmearDivisor;
    for (QoTexture*& t : accum)
        t = QoRndrCreateRenderTexture(w, h, 1, kRingTargetUsage, kQoTexFormatArgbTarget, nullptr);
    RingFillNoise(noise);
    // New targets have no defined contents, so the first Smear has to clear instead of reading
    // last frame's image.
    reset = 1;
    current = 0;
}

void QoRingEffectFilterGen::UpdateMotion(float dt) {
    const QoRingEffectParams& b = QoRingEffectParamBlock;
    const float step = 3.0f * dt;
    glassPhase += b.glassScrollSpeed * step;
    // One subtraction is enough as long as a step adds less than 1. The sine in Composite makes a
    // full turn per unit of phase, so it meets itself at the wrap.
    if (glassPhase >= 1.0f)
        glassPhase -= 1.0f;
    auto range = [](QoRingPulse& p, float t0, float t1, float v0, float v1) {
        p.minTime = t0, p.maxTime = t1, p.minValue = v0, p.maxValue = v1;
    };
    // The ranges are set again on each call so that edited parameters take hold, but a running
    // pulse keeps its end value until the next one is drawn.
    range(pulses[0], b.dirSelectMinTime, b.dirSelectMaxTime, b.dirSelectMin, b.dirSelectMax);
    // Follows pulse 0 within 0.3 either way: at 1.2 the range is 0.9 to 1.5. It uses the value
    // from before this call's updates.
    range(pulses[1], 1.0f, 2.5f, pulses[0].current - 0.3f, pulses[0].current + 0.3f);
    // Each smear pair k has its own pulses: 2 + k turns its direction, 4 + k varies its speed and
    // 6 + k scales its colour. Both sets keep running even when one pair is in use.
    for (int32_t k = 0; k < 2; ++k) {
        range(pulses[2 + k], b.speedMinTime, b.speedMaxTime, -b.dirOffsetVariance,
              b.dirOffsetVariance);
        range(pulses[4 + k], b.speedMinTime, b.speedMaxTime, -b.speedVariance, b.speedVariance);
        range(pulses[6 + k], b.colourScaleMinTime, b.colourScaleMaxTime, b.colourScaleMin,
              b.colourScaleMax);
    }
    for (QoRingPulse& p : pulses)
        p.Update(step);
}

void QoRingEffectFilterGen::Smear() {
    const QoRingEffectParams& b = QoRingEffectParamBlock;
    const int32_t n = QoRingEffectPairs();
    // Flipped once for both pairs, before any drawing. Going from 0 to 1, the second pair writes
    // accum[3] and reads accum[2]; Composite later reads the targets written here.
    current = 1 - current;
    for (int32_t k = 0; k < n; ++k) {
        QoTexture* w = accum[2 * k + current];
        QoTexture* p = accum[2 * k + 1 - current];
        if (!w || !p)
            continue;
        QoRndrSetTargets(w, nullptr, 0, 0);
        if (reset) {
            // Clearing the written target is enough: the other one is drawn over the full screen
            // next frame before it is read.
            QoRndrClear(gfx::kClearTarget, 0, 1.0f, nullptr, 0);
        } else {
            // Last frame's smear drifts by the speed along the angle.
            const float speed = pulses[4 + k].current + b.baseSpeed;
            const float angle = pulses[k].current + pulses[2 + k].current;
            // At angle 0 and speed 0.015 this is (-0.015, 0, 1, 1).
            const float drift[4] = {-RingCos(angle) * speed, -QoSinf(angle) * speed, 1.0f, 1.0f};
            QoRndrSetVSConstants(kRingConstParams1, drift, 4);
            QoShaderPairBind(smearShader);
            RingBind(0, p, gfx::kAddressClamp, gfx::kFilterPoint);
            QoRndrSetBlendMode(0, 0);
            QoRndrDrawFullScreen();
        }
        // The blurred scene faded in over it.
        const float fade[4] = {0.0f, 0.0f, b.smearAlphaFactor, pulses[6 + k].current / float(n)};
        // The same program and register serve both draws, so the constants alone make this one a
        // fade. The colour scale is shared out among the pairs: 0.8 with two pairs gives 0.4 each,
        // and their sum stays at the level of one.
        QoRndrSetVSConstants(kRingConstParams1, fade, 4);
        QoShaderPairBind(smearShader);
        RingBind(0, sceneCopy, gfx::kAddressClamp, gfx::kFilterLinear, kRingPinnedLevel,
                 kRingPinBias);
        QoRndrSetBlendMode(1, 0);
        QoRndrDrawFullScreen();
    }
    reset = 0;
}

void QoRingEffectFilterGen::Composite(int32_t targetState) {
    const QoRingEffectParams& b = QoRingEffectParamBlock;
    QoRndrSetTargetState(targetState);
    const int32_t n = QoRingEffectPairs();
    // With two pairs the program reads a second smear from stage 3; with one pair that stage is
    // left empty below.
    QoShaderPairBind(n == 2 ? composite4 : composite3);
    // The second value swings with the phase: with the default scale of 0.75 it lies between
    // -0.125 and 0.875, and is largest at phase 0.25.
    const float params1[4] = {
        glassPhase, 0.5f * QoSinf(2.0f * kRingPi * glassPhase) + 0.5f * b.blurLodScale, 0.0f, 0.0f};
    const float params2[4] = {b.normalScale, b.tangentScale, 0.0f, 0.0f};
    const float theta = b.rotate ? pulses[0].current : kRingFixedRotation;
    const float g = b.glassMapScale;
    // Three rows that turn and scale by g, with the phase in the third column of the first row as
    // the scroll. With g = 0.6 and theta = 0 they are (0.6, 0, phase, 0), (0, 0.6, 0, 0) and (0,
    // 0, 1, 0).
    const float rotation[12] = {g * RingCos(theta),
                                -g * QoSinf(theta),
                                glassPhase,
                                0.0f,
                                g * QoSinf(theta),
                                g * RingCos(theta),
                                0.0f,
                                0.0f,
                                0.0f,
                                0.0f,
                                1.0f,
                                0.0f};
    QoRndrSetVSConstants(kRingConstParams1, params1, 4);
    QoRndrSetVSConstants(kRingConstParams2, params2, 4);
    // Twelve floats fill registers 134 to 136, directly after the two parameter registers.
    QoRndrSetVSConstants(kRingConstRotation, rotation, 12);
    float viewport[4];
    QoRndrGetViewportFractions(&viewport[0], &viewport[1], &viewport[2], &viewport[3]);
    QoRndrSetVSConstants(kRingConstViewport, viewport, 4);
    RingBind(0, sceneCopy, gfx::kAddressClamp, gfx::kFilterPoint);
    RingBind(1, noise, gfx::kAddressWrap, gfx::kFilterNone);
    RingBind(2, accum[current], gfx::kAddressClamp, gfx::kFilterNone);
    RingBind(3, n == 2 ? accum[2 + current] : nullptr, gfx::kAddressClamp, gfx::kFilterNone);
    QoRndrSetBlendMode(1, 0);
    QoRndrDrawFullScreenForView();
}

void QoRingEffectFilterGen::Render() {
    QoTexture* scene = QoDeviceRecord.sceneTargets[0];
    if (QoRingEffectEditing)
        QoRingEffectParamBlock = QoRingEffectParamEdit;
    // Without its targets or its programs (below shader level 6) the filter
    // draws nothing.
    if (!scene || !noise || !sceneCopy || !accum[0] || !accum[1] || !smearShader || !composite3 ||
        !composite4 || !QoDevice || !QoDevice->device)
        return;
    QoPushRenderPhase(kQoRingEffectPhase);
    // Noted before the copies and the smear change targets, so that Composite can return to the
    // caller's output.
    const int32_t state = QoRndrPassKind;
    QoRndrSetPassMode(0);
    // Level 0 has to be filled first, since the blur makes the smaller levels from it and Smear
    // reads level 2.
    QoPostFilteredCopy(scene, 0, sceneCopy, 0, 1, 0, 1.0f, 1.0f, 1.0f);
    QoTexture* const copy[1] = {sceneCopy};
    QoPostBlurMips(sceneCopy, 0, copy, 1, 1, kQoRingCopyLevels - 1, 1, 1.0f, nullptr);
    // Comes before the two draws, which read the pulses and the phase it moves on.
    UpdateMotion(QoFrameTime);
    Smear();
    Composite(state);
    // The copy and the smear targets are drawn into again next frame, and a texture must not stay
    // bound for reading while it is a render target.
    for (uint32_t stage = 0; stage < 4; ++stage)
        QoRndrSetTexture(nullptr, stage);
    QoPopRenderPhase();
}
