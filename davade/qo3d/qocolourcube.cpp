// The main filter's colour-processing lookup and its circle-of-confusion
// pass.
#include "davade/pc/qoinit.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qopostblur.h"
#include "davade/qo3d/qopostcopy.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopoststate.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qomath/qomtx.h"
#include "platform/gfx/device.h"
#include "shaders/utilpasses.h"

#include <cmath>
#include <cstring>

namespace {

namespace gfx = plat::gfx;

// BuildColourCube divides by 63, 31 and 15, these sizes less one, so the first and last texel of
// each axis stand for exactly 0 and 1. A change of size needs its divisor changed too.
constexpr int32_t kColourCubeRed = 64;
constexpr int32_t kColourCubeGreen = 32;
constexpr int32_t kColourCubeBlue = 16;
constexpr uint32_t kColourCubeWriting = 0x40;
constexpr float kColourCubeUpper = 1.0f;

// A colour-block word, or its neutral value while it is unset (-1).
float ColourCubeWord(const float* block, int32_t i, float neutral) {
    // The test is for exactly -1, so that value can't be used as a setting.
    return block[i] == -1.0f ? neutral : block[i];
}

// The negated test also sends NaN to 0. The product is truncated, not rounded: 0.5 gives 127.
uint8_t ColourCubeByte(float x) {
    if (!(x > 0.0f))
        return 0;
    if (x > kColourCubeUpper)
        x = kColourCubeUpper;
    return uint8_t(x * 255.0f);
}

void ColourCubeSampler(uint32_t stage, uint32_t address, uint32_t filter) {
    QoD3DSetSamplerState(stage, gfx::ss::kAddressU, address);
    QoD3DSetSamplerState(stage, gfx::ss::kAddressV, address);
    QoD3DSetSamplerState(stage, gfx::ss::kAddressW, address);
    QoD3DSetSamplerState(stage, gfx::ss::kMinFilter, filter);
    QoD3DSetSamplerState(stage, gfx::ss::kMagFilter, filter);
    QoD3DSetSamplerState(stage, gfx::ss::kMipFilter, gfx::kFilterNone);
}

// Takes clip x and y from -1..1 to texture 0..1 with y flipped, as a row vector times the matrix:
// (-1, 1) goes to (0, 0). Depth passes unchanged.
QoMtx ColourCubeScaleBias() {
    QoMtx s{};
    s.m[0][0] = 0.5f;
    s.m[1][1] = -0.5f;
    s.m[2][2] = 1.0f;
    s.m[3][3] = 1.0f;
    s.m[3][0] = 0.5f;
    s.m[3][1] = 0.5f;
    return s;
}

}  // namespace

// Entry i is m * 255 * (i / 255)^p, truncated and held to 0..255. With p = 2 and m = 1, entry 128
// is 16384 / 255 = 64.25, stored as 64.
void QoMakeCurveTable(float p, float m, uint8_t* table) {
    if (!table)
        return;
    const double top = std::pow(255.0, double(p));
    for (int32_t i = 0; i < 256; ++i) {
        // Entry 0 is fixed at 0 because a negative power of 0 is infinite. A power of 255 that
        // underflows to 0 would be a zero divisor, so it gives an all-zero table.
        if (i == 0 || !(top > 0.0)) {
            table[i] = 0;
            continue;
        }
        const double v = std::trunc(std::pow(double(i), double(p)) * (double(m) * 255.0) / top);
        table[i] = v >= 255.0 ? 255 : v > 0.0 ? uint8_t(v) : 0;
    }
}

void QoMakeGammaTable(float g, uint8_t* table) {
    if (!table)
        return;
    // A gamma of 0 or less takes a huge exponent, which leaves every entry 0 except the last, 255.
    // With g = 2, entry 64 is 255.99 * sqrt(64 / 255), stored as 128.
    const double e = g > 0.0f ? 1.0 / double(g) : 100000.0;
    for (int32_t i = 0; i < 256; ++i) {
        const double x = double(i) / 255.0;
        const double v = i == 0 ? 0.0 : std::trunc(255.99 * std::pow(x, e));
        table[i] = v >= 255.0 ? 255 : uint8_t(v);
    }
}

// Gives a circle size linear in depth-buffer depth d: out[0] * d + out[1], which is 0 at the focal
// plane. With near 1, far 100 and focal plane 10, q is 1.0101 and the plane's depth is q * (1 - 1
// / 10) = 0.909, where the two terms cancel.
void QoCoCParams(float focalLength, float fNumber, float focalPlane, float fourth,
                 int32_t passCount, float nearDistance, float farDistance, float scale,
                 float out[4]) {
    const float F = focalLength * 0.001f;
    const float A = fNumber != 0.0f ? F / fNumber * 0.001f : 0.0f;
    const float P = focalPlane, n = nearDistance, f = farDistance;
    out[0] = out[1] = 0.0f;
    out[2] = fourth;
    out[3] = 1.0f / float(passCount > 0 ? passCount : 1);
    // A focal plane at the focal length or a view without depth leaves the
    // circle at 0 rather than dividing by zero.
    if (f == n || P == F)
        return;
    const float q = f / (f - n);
    const float h = F * A;
    const float l = h * P;
    const float dd = (P - F) * (n * q);
    // Also catches a near or far distance of 0, which RenderCircleOfConfusion passes when the
    // projection term u is 0 or 1.
    if (dd == 0.0f)
        return;
    const float m = l / dd;
    const float e = h / (P - F) - q * l / dd;
    out[0] = scale * m;
    out[1] = scale * e;
}

// Recovers near, far, far minus near, and 1 / u from the projection's depth terms. For near 1 and
// far 5, u = 1.25 and v = -1.25, giving 1, 5, 4 and 0.8. The two values of u that would divide by
// zero leave all four at 0.
void QoCoCProjectionParams(float u, float v, float out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (u == 0.0f || u == 1.0f)
        return;
    const float vp = -v / u;
    const float w = u * vp / (u - 1.0f);
    out[0] = vp;
    out[1] = w;
    out[2] = w - vp;
    out[3] = 1.0f / u;
}

void QoCoCMotionMatrix(const QoMtx* previous, const QoMtx* current, QoMtx* out) {
    const QoMtx s = ColourCubeScaleBias();
    QoMtx sInverse, previousInverse, a, b;
    // A singular matrix leaves the inverse as it was: the identity.
    QoMtxSetIdentity(&sInverse);
    QoMtxSetIdentity(&previousInverse);
    QoMtxInv(&sInverse, &s);
    QoMtxInv(&previousInverse, previous);
    QoMtxMulFull(&a, &sInverse, &previousInverse);
    QoMtxMulFull(&b, &a, current);
    QoMtxMulFull(out, &b, &s);
}

void QoMainFilter::BuildColourCube() {
    const float* w = colourBlock;
    const float b = ColourCubeWord(w, 0, 1.0f), k = ColourCubeWord(w, 1, 1.0f);
    const float s = ColourCubeWord(w, 2, 1.0f), g = ColourCubeWord(w, 3, 1.0f);
    const float cr = ColourCubeWord(w, 4, 0.5f), mg = ColourCubeWord(w, 5, 0.5f);
    const float yb = ColourCubeWord(w, 6, 0.5f), a = ColourCubeWord(w, 7, 1.0f);
    // The table is rebuilt only when the gamma changes. A gamma of 1 bypasses it and leaves the
    // cached one valid.
    if (g != 1.0f && g != cubeGamma) {
        QoMakeGammaTable(g, gammaTable);
        cubeGamma = g;
    }
    const bool gamma = g != 1.0f;
    const float d = cr - 0.5f, e = mg - 0.5f, f = yb - 0.5f;
    // Each control raises its own channel and lowers the other two equally; 0.5 is neutral. With
    // cr at 1 and the others at 0.5, the result is 1, -1, -1.
    const float balance[3] = {2.0f * (d - e - f), 2.0f * (e - d - f), 2.0f * (f - d - e)};

    QoTexture* cube = extraTexture;
    auto* volume = cube ? static_cast<gfx::VolumeTexture*>(cube->d3dTexture) : nullptr;
    gfx::LockedBox box{};
    // Leaving here keeps cubeBlock and cubeBuilt as they were, so they describe only a cube that
    // was really written.
    if (!volume || cube->dimension != 2 || volume->lockBox(0, &box, nullptr, 0) != plat::kOk)
        return;
    cube->kindFlags |= kColourCubeWriting;
    auto* bytes = static_cast<uint8_t*>(box.bits);
    for (int32_t bl = 0; bl < kColourCubeBlue; ++bl)
        for (int32_t gr = 0; gr < kColourCubeGreen; ++gr) {
            auto* row = reinterpret_cast<uint32_t*>(bytes + size_t(bl) * box.slicePitch +
                                                    size_t(gr) * box.rowPitch);
            for (int32_t r = 0; r < kColourCubeRed; ++r) {
                const float c[3] = {float(r) / 63.0f, float(gr) / 31.0f, float(bl) / 15.0f};
                const float l = 0.30f * c[0] + 0.59f * c[1] + 0.11f * c[2];
                uint8_t out[3];
                for (int32_t ch = 0; ch < 3; ++ch) {
                    // Saturation moves the channel away from its luminance: s = 0 gives grey, 1
                    // the input colour.
                    float x = l - (l - c[ch]) * s;
                    // The x * (1 - x) factor is largest at mid-tones and leaves 0 and 1 unmoved. A
                    // balance of 1 takes 0.5 to 0.75.
                    x = x + balance[ch] * x * (1.0f - x);
                    // Contrast pivots on 0.5, and b = 1 puts that 0.5 back.
                    x = (x - 0.5f) * k + (b - 0.5f);
                    x = x * a;
                    out[ch] = ColourCubeByte(x);
                    if (gamma)
                        out[ch] = gammaTable[out[ch]];
                }
                row[r] = 0xFF000000u | uint32_t(out[0]) << 16 | uint32_t(out[1]) << 8 | out[2];
            }
        }
    volume->unlockBox(0);
    cube->kindFlags &= ~kColourCubeWriting;
    std::memcpy(cubeBlock, colourBlock, sizeof cubeBlock);
    cubeBuilt = 1;
}

void QoMainFilter::RenderCircleOfConfusion(QoTexture* depth) {
    const bool dof = features[kQoMainDoF] != 0;
    const bool motion = cocMotion != 0;
    // Shaders 0 and 1 serve mode 1, 2 and 3 the other modes, the second of each pair adding
    // motion; 4 is motion alone.
    QoShaderPair* shader =
        dof      ? (dofMode == 1 ? cocShaders[motion ? 1 : 0] : cocShaders[motion ? 3 : 2])
        : motion ? cocShaders[4]
                 : nullptr;
    if (shader)
        QoShaderPairBind(shader);
    const QoMtx& projection = QoRndrView.projection;
    const float u = projection.m[2][2], v = projection.m[3][2];
    if (dof) {
        // The view's near and far distances from its projection's depth terms.
        const float nearDistance = u != 0.0f ? -v / u : 0.0f;
        const float farDistance = u != 1.0f ? v / (1.0f - u) : 0.0f;
        float params[4];
        QoCoCParams(focalLength, dofParams[0], dofParams[1], dofParams[2], cocPassCount,
                    nearDistance, farDistance, cocScale, params);
        QoRndrSetVSConstants(5, params, 4);
        if (dofMode == 0 && !motion) {
            float p[4];
            QoCoCProjectionParams(u, v, p);
            QoRndrSetPSConstants(36, p, 4);
        }
    }
    if (motion) {
        QoMtx t, transposed;
        QoCoCMotionMatrix(&previousViewProj, &QoRndrView.viewProj, &t);
        QoMtxTranspose(&transposed, &t);
        QoRndrSetPSConstants(132, &transposed.m[0][0], 16);
        // Stored only after the matrix above has used the old value, and before the returns below,
        // so the history advances even when nothing is drawn.
        previousViewProj = QoRndrView.viewProj;
    }
    if (!dof && !motion)
        return;
    QoTexture* target = dofTargets[0];
    if (!target || !depth || !shader)
        return;
    QoRndrSetTexture(depth, 2);
    // Point sampling keeps depths from blending across an edge into a distance that belongs to
    // neither surface.
    ColourCubeSampler(2, gfx::kAddressClamp, gfx::kFilterPoint);
    float vx = 0.0f, vy = 0.0f, vw = 1.0f, vh = 1.0f;
    QoRndrGetViewportFractions(&vx, &vy, &vw, &vh);
    QoRndrSetTargets(target, nullptr, 0, 0);
    const float fractions[4] = {vx, vy, vw, vh};
    QoRndrSetVSConstants(57, fractions, 4);
    QoRndrSetPassMode(0);
    QoRndrDrawFullScreenForView();
    // Puts the fractions back to the whole target so that the viewport's don't carry over into
    // later passes.
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    QoRndrSetVSConstants(57, whole, 4);
    QoRndrSetTexture(nullptr, 2);
    target->samplerDesc[0] = QoPostCopyFilters(target, target->samplerDesc[0]);
    // The circle target must be finished first, since it is the source copied into the blur chain.
    // Motion alone stops before this.
    if (dof && dofTargets[1] && dofTargets[2] && dofLevelCount > 1) {
        QoRndrSetTargets(dofTargets[1], nullptr, 0, 0);
        QoPostCopyTexture(target);
        QoPostBlurMipChain5(dofTargets[1], dofTargets[2], dofLevelCount, 1.0f, cocBlur,
                            cocHighQuality ? 4 : 1);
    }
}
