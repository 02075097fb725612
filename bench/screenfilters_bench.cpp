// The effect filters over the finished frame on the software render device,
// each beside a plain C++ loop that computes the same image over 8-bit
// texels, at 320 x 240.
//
// BM_EdgeAA: the edge anti-aliasing pass (five reads a pixel, four of them
// bilinear); BM_PlainEdgeAA the same per pixel. BM_SSAO: the ambient
// occlusion pass over a depth step (eleven depth reads a pixel);
// BM_PlainSSAO the same over linear depths. BM_Lens: the lens pass (the
// distortion per vertex of the 16 x 16 grid, one bilinear read a pixel);
// BM_PlainLens the same distortion evaluated per pixel. BM_SpeedBlur: the
// generated speed blur (the half-size copy and six taps); BM_PlainSpeedBlur
// the six taps per pixel from the full picture. BM_RingEffect: the ring
// effect's whole Render (the 512 x 512 copy and its blurred levels, the smear
// pass and the composite); BM_PlainRingComposite its composite alone per
// pixel (the glass map's offset, the smear's read, the scene's bilinear
// read). At the end the ratio of each pass's time over its plain loop's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/support/engine_device.h"
#include "bench/support/time_reporter.h"
#include "davade/pc/pcsettings.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qopostcontrol.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostsettings.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoproj.h"
#include "davade/shaderBuilder/qoshaderconst.h"
#include "platform/gfx/device.h"

namespace {

// Times five screen filters on the software device, and a hand-written loop for each, then prints
// how their times compare. State lives in two objects built on first use: Rig() holds the device,
// its open scene and the filters, and Plain() holds a synthetic picture, its depths and an output
// buffer. A filter benchmark selects the back buffer and calls Render, while a loop reads the
// picture and overwrites the output. Nothing rebuilds either object between benchmarks, so they
// all work on the same inputs. The ratios are looked up by benchmark name, so main prints them
// only after the run.
constexpr int32_t kScreenW = 320;
constexpr int32_t kScreenH = 240;

// The device with its scene targets (colour, normals, albedo, depth), the
// full-screen meshes and the working targets, a scene open; a picture of
// bright and dark blocks and a depth step.
struct BenchScreenRig {
    // The order matters: the targets must exist before the scene opens and the clears paint them,
    // and the shaders must exist before one is handed to speedGen. All of this runs once, outside
    // any timed loop.
    BenchScreenRig() {
        BenchMakeEngineDevice(kScreenW, kScreenH, 6);
        QoD3DDeviceManager& d = QoDeviceRecord;
        d.device->getDeviceCaps(&d.caps);
        QoScreenWidth = kScreenW;
        QoScreenHeight = kScreenH;
        QoDeviceCreated(&d);
        QoShaderConstBuildRegistry(6);
        // The order gives each target its slot: the last entry, slot 3, is the one painted below
        // as the depth step. The array is sized by kQoSceneTargets, so a larger count would fill
        // the extra slots with kind 0.
        const int32_t kinds[kQoSceneTargets] = {0, 1, 3, 4};
        std::memcpy(d.targetKinds, kinds, sizeof kinds);
        d.requestedTargetCount = kQoSceneTargets;
        d.depthTextureWanted = 0;
        d.CreateTargets();
        QoRndrPostBuffersInit(nullptr, nullptr, kScreenW, kScreenH);
        QoRndrWorkingTargetsResize(kScreenW, kScreenH);
        d.device->beginScene();
        QoRndrSetViewportFractions(0.0f, 0.0f, 1.0f, 1.0f);

        QoRndrSetTargetState(kQoTargetSceneColour);
        QoRndrClear(kQoClearColour, 0xFF303030u, 1.0f, nullptr, 0);
        // The same 120 x 120 block, with the same grey levels (0x30 is 48, 0xF0 is 240), is
        // written by BenchPlainPicture. Change both together, or the passes and the loops no
        // longer work on the same picture.
        const plat::ui::Rect bright{100, 60, 220, 180};
        QoRndrClear(kQoClearColour, 0xFFF0F0F0u, 1.0f, &bright, 1);
        QoRndrSetTargets(d.sceneTargets[3], nullptr, 0, 0);
        QoRndrClear(kQoClearColour, 0xFFC00000u, 1.0f, nullptr, 0);
        // The nearer half starts at column 160, where the plain picture's depth steps too.
        const plat::ui::Rect nearer{160, 0, 320, 240};
        QoRndrClear(kQoClearColour, 0xFFB00000u, 1.0f, &nearer, 1);

        QoMtx view, proj;
        QoMtxSetIdentity(&view);
        // The 60 degrees and the 0.75 (240 / 320) are repeated as constants in BM_PlainSSAO, which
        // has to follow any change here.
        QoMtxSetPerspectiveFov(&proj, 60.0f, 0.75f, 0.5f, 100.0f);
        QoRndrSetViewProj(&view, &proj);
        g_pcSettings.UseHires = 1;
        edge.CreateShaders();
        ssao.CreateShaders();
        lens.CreateShaders();
        lens.strength = 0.5f;
        speed.CreateShaders();
        speed.CreateTargets(kScreenW, kScreenH, nullptr);
        // speed only supplies the shader: BM_SpeedBlur renders speedGen, so speed.CreateShaders
        // has to come first.
        speedGen.shader = speed.shader;
        speedGen.CreateTargets(kScreenW, kScreenH, nullptr);
        speedBlock.amount = 1.0f;
        // The two matrices differ in one element, m[3][2], so the pair describes a movement of 1
        // along z with no turn. The copies take the size of the destination fields.
        QoMtx a, b;
        QoMtxSetIdentity(&a);
        QoMtxSetIdentity(&b);
        b.m[3][2] = 1.0f;
        std::memcpy(speedBlock.first, &a, sizeof speedBlock.first);
        std::memcpy(speedBlock.second, &b, sizeof speedBlock.second);
        // This pointer, like QoPostSSAOBlockInUse below, refers to a member of the rig itself. The
        // rig must therefore stay at one address, which the static in Rig() ensures; a copied rig
        // would still point into the first one.
        speedGen.settings = &speedBlock;
        QoPostSSAOBlockInUse = &ssaoBlock;
        ring.CreateShaders();
        ring.CreateRingTargets(kScreenW, kScreenH);
    }
    QoEdgeAAFilter edge;
    QoSSAOFilter ssao;
    QoLensFilter lens;
    QoSpeedBlurFilter speed;
    QoSpeedBlurFilterGen speedGen;
    QoRingEffectFilter ring;
    QoPostSpeedBlurBlock speedBlock{};
    QoPostSSAOBlock ssaoBlock{{0.2f, 0, 1.0f, 0, 50.0f, 10.0f, 0.1f, 0.5f}, 1, {}};
};

// The rig is built on the first call, which each benchmark makes before its timed loop, so the
// setup is never measured. A run that selects only plain loops creates no device.
BenchScreenRig& Rig() {
    static BenchScreenRig rig;
    return rig;
}

void BM_EdgeAA(benchmark::State& state) {
    BenchScreenRig& r = Rig();
    for (auto _ : state) {
        // Selecting the target on every iteration makes each Render start from the back buffer,
        // whatever target the previous one left selected. The small cost of the call is part of
        // the measured time.
        QoRndrSetTargetState(kQoTargetBackBuffer);
        r.edge.Render();
    }
}
BENCHMARK(BM_EdgeAA)->Unit(benchmark::kMillisecond);

void BM_SSAO(benchmark::State& state) {
    BenchScreenRig& r = Rig();
    for (auto _ : state) {
        QoRndrSetTargetState(kQoTargetBackBuffer);
        r.ssao.Render();
    }
}
BENCHMARK(BM_SSAO)->Unit(benchmark::kMillisecond);

void BM_Lens(benchmark::State& state) {
    BenchScreenRig& r = Rig();
    for (auto _ : state) {
        QoRndrSetTargetState(kQoTargetBackBuffer);
        r.lens.Render();
    }
}
BENCHMARK(BM_Lens)->Unit(benchmark::kMillisecond);

void BM_SpeedBlur(benchmark::State& state) {
    BenchScreenRig& r = Rig();
    for (auto _ : state) {
        QoRndrSetTargetState(kQoTargetBackBuffer);
        r.speedGen.Render();
    }
}
BENCHMARK(BM_SpeedBlur)->Unit(benchmark::kMillisecond);

void BM_RingEffect(benchmark::State& state) {
    BenchScreenRig& r = Rig();
    for (auto _ : state) {
        QoRndrSetTargetState(kQoTargetBackBuffer);
        r.ring.Render();
    }
}
BENCHMARK(BM_RingEffect)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The plain loops, over 8-bit RGBA pictures of the screen's size.

struct BenchPlainPicture {
    // out takes its size from texels, which works because texels is declared first; swapping the
    // two would read an unconstructed vector. Rows are stored top to bottom, four bytes a texel,
    // so pixel (100, 60) starts at byte (60 * 320 + 100) * 4 = 77200.
    BenchPlainPicture() : texels(size_t(kScreenW) * kScreenH * 4), out(texels.size()) {
        depth.resize(size_t(kScreenW) * kScreenH);
        for (int32_t y = 0; y < kScreenH; ++y)
            for (int32_t x = 0; x < kScreenW; ++x) {
                const bool bright = x >= 100 && x < 220 && y >= 60 && y < 180;
                for (int32_t c = 0; c < 4; ++c)
                    texels[(size_t(y) * kScreenW + size_t(x)) * 4 + size_t(c)] =
                        uint8_t(c == 3   ? 255
                                : bright ? 240
                                         : 48);
                depth[size_t(y) * kScreenW + size_t(x)] = x < 160 ? 2.0f : 1.9f;
            }
    }
    // The bilinear read of channel c at texture coordinate (u, v), clamped.
    float Bilinear(float u, float v, int32_t c) const {
        // Subtracting 0.5 puts texel centres on whole numbers: u = 10.5 / 320 gives fx = 10 and
        // reads texel 10 alone, while u = 11 / 320 gives 10.5 and mixes texels 10 and 11 equally.
        // floor is needed at the border, where u = 0 gives -0.5: it yields texel -1 and weight
        // 0.5, whereas truncation would yield a negative weight.
        const float fx = u * kScreenW - 0.5f, fy = v * kScreenH - 0.5f;
        const int32_t x0 = int32_t(std::floor(fx)), y0 = int32_t(std::floor(fy));
        const float ax = fx - float(x0), ay = fy - float(y0);
        auto at = [&](int32_t x, int32_t y) {
            x = x < 0 ? 0 : x >= kScreenW ? kScreenW - 1 : x;
            y = y < 0 ? 0 : y >= kScreenH ? kScreenH - 1 : y;
            return float(texels[(size_t(y) * kScreenW + size_t(x)) * 4 + size_t(c)]);
        };
        const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * ax;
        const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * ax;
        return top + (bottom - top) * ay;
    }
    // Nearest read. The clamp handles u = 1, which would give column 320, and samples that SSAO
    // places off the screen.
    float Depth(float u, float v) const {
        int32_t x = int32_t(u * kScreenW), y = int32_t(v * kScreenH);
        x = x < 0 ? 0 : x >= kScreenW ? kScreenW - 1 : x;
        y = y < 0 ? 0 : y >= kScreenH ? kScreenH - 1 : y;
        return depth[size_t(y) * kScreenW + size_t(x)];
    }
    // texels and depth stay as the constructor wrote them; only out changes, and it keeps the last
    // loop's result until the next one overwrites it.
    std::vector<uint8_t> texels, out;
    std::vector<float> depth;
};

BenchPlainPicture& Plain() {
    static BenchPlainPicture p;
    return p;
}

void BM_PlainEdgeAA(benchmark::State& state) {
    BenchPlainPicture& p = Plain();
    // Half a texel of offset puts each of the four reads on a texel corner, where the bilinear
    // read averages a 2 x 2 block. Together they cover the 3 x 3 neighbourhood with weights 4 for
    // the centre, 2 for the sides and 1 for the corners, over 16.
    const float ox = 0.5f / kScreenW, oy = 0.5f / kScreenH;
    for (auto _ : state) {
        for (int32_t y = 0; y < kScreenH; ++y)
            for (int32_t x = 0; x < kScreenW; ++x) {
                const float u = (float(x) + 0.5f) / kScreenW, v = (float(y) + 0.5f) / kScreenH;
                float c[4], avg[4], e[3];
                for (int32_t k = 0; k < 4; ++k) {
                    c[k] = p.Bilinear(u, v, k) / 255.0f;
                    const float sum = p.Bilinear(u + ox, v + oy, k) +
                                      p.Bilinear(u - ox, v + oy, k) +
                                      p.Bilinear(u + ox, v - oy, k) + p.Bilinear(u - ox, v - oy, k);
                    avg[k] = sum / (4.0f * 255.0f);
                    if (k < 3) {
                        // (4 * avg - c) / 3 removes the centre's own quarter and leaves the mean
                        // of the eight neighbours. At column 100, halfway down the bright block, c
                        // is 240 and that mean is 176; the difference of 64 / 255 times 12 is
                        // about 3, clamped to 1.
                        const float d = std::fabs(c[k] - (4.0f * avg[k] - c[k]) / 3.0f) * 12.0f;
                        e[k] = d > 1.0f ? 1.0f : d;
                    }
                }
                const float m = (e[0] * e[0] + e[1] * e[1] + e[2] * e[2]) / 3.0f;
                for (int32_t k = 0; k < 4; ++k) {
                    // The threshold passes only when all three colour channels are close to 1; a
                    // flat area gives m = 0 and keeps its colour. In the column 100 example m is
                    // 1, so the pixel becomes the average, about 192. Alpha is blended as well but
                    // has no say in m.
                    const float o = m >= 0.99f ? c[k] + (avg[k] - c[k]) * m : c[k];
                    p.out[(size_t(y) * kScreenW + size_t(x)) * 4 + size_t(k)] = uint8_t(o * 255.0f);
                }
            }
        benchmark::DoNotOptimize(p.out.data());
    }
}
BENCHMARK(BM_PlainEdgeAA)->Unit(benchmark::kMillisecond);

void BM_PlainSSAO(benchmark::State& state) {
    BenchPlainPicture& p = Plain();
    const float t = std::tan(60.0f * 3.14159265f / 360.0f), aspect = 0.75f, r = 0.2f;
    // Scales from view space to clip space: t is tan(30 degrees), about 0.577, so fx is about 1.30
    // and fy about 1.73.
    const float fx = aspect / t, fy = 1.0f / t;
    const float dirs[8][2] = {{0.7071f, 0.7071f},
                              {-0.7071f, 0.7071f},
                              {0.7071f, -0.7071f},
                              {-0.7071f, -0.7071f},
                              {1, 0},
                              {-1, 0},
                              {0, 1},
                              {0, -1}};
    for (auto _ : state) {
        for (int32_t y = 0; y < kScreenH; ++y)
            for (int32_t x = 0; x < kScreenW; ++x) {
                const float u = (float(x) + 0.5f) / kScreenW, v = (float(y) + 0.5f) / kScreenH;
                const float z0 = p.Depth(u, v);
                const size_t at = (size_t(y) * kScreenW + size_t(x)) * 4;
                // Also protects the divisions by z0 below. A skipped pixel leaves its old value in
                // out; the depths 2.0 and 1.9 never take this path.
                if (z0 > 60.0f || z0 < 0.1f)
                    continue;
                const float zx = p.Depth(u + 1.0f / kScreenW, v);
                const float zy = p.Depth(u, v + 1.0f / kScreenH);
                // Depth slope per unit of view-space distance: the divisor is the width of one
                // pixel at depth z0, about 0.0096 for z0 = 2. At column 159 the step of -0.1 gives
                // a slope of about -10.4.
                const float gx = (zx - z0) / (2.0f * z0 * (t / aspect) / kScreenW);
                const float gy = (zy - z0) / (2.0f * z0 * t / kScreenH);
                float sum = 0.0f;
                for (const auto& d : dirs) {
                    const float dx = d[0] * r, dy = d[1] * r;
                    // zp is the depth the surface would have at the offset if it continued as a
                    // plane, so a sloping surface does not occlude itself.
                    const float zp = z0 + gx * dx + gy * dy;
                    // Projects the offset onto the screen, so the reach shrinks with distance: 0.2
                    // at depth 2 is about 21 pixels in either axis.
                    const float zs = p.Depth(u + dx * fx * 0.5f / z0, v + dy * fy * 0.5f / z0);
                    // Squared distance to the sample; r * r serves for the sideways part because
                    // every direction has unit length. The weight falls to zero at q = 0.09, where
                    // the test cuts off. At column 150 the three directions with positive x land
                    // on depth 1.9: zp - zs - 0.04 is 0.06, q is 0.05, and each adds about 0.44.
                    // The sum of 1.33 over eight directions darkens the pixel by a sixth.
                    const float q = (z0 - zs) * (z0 - zs) + r * r;
                    if (zp - zs - 0.04f >= 0.0f && q <= 0.09f)
                        sum += 1.0f - q * 11.1111f;
                }
                const float ao = sum * 0.125f;
                for (int32_t k = 0; k < 3; ++k)
                    p.out[at + size_t(k)] = uint8_t(float(p.texels[at + size_t(k)]) * (1.0f - ao));
            }
        benchmark::DoNotOptimize(p.out.data());
    }
}
BENCHMARK(BM_PlainSSAO)->Unit(benchmark::kMillisecond);

void BM_PlainLens(benchmark::State& state) {
    BenchPlainPicture& p = Plain();
    float c0[4];
    // The 0.5 here and in QoLensUndistort has to equal lens.strength in the rig. These parameters
    // are computed once, outside the timing; only the first two are used.
    QoLensParams(0.5f, c0);
    for (auto _ : state) {
        for (int32_t y = 0; y < kScreenH; ++y)
            for (int32_t x = 0; x < kScreenW; ++x) {
                float px = 2.0f * (float(x) + 0.5f) / kScreenW - 1.0f;
                float py = 2.0f * (float(y) + 0.5f) / kScreenH - 1.0f;
                // Works in place on coordinates from -1 to 1, hence the conversion before it and
                // the return to 0 to 1 after it.
                QoLensUndistort(&px, &py, 0.5f);
                const float u = 0.5f * (px * c0[0] + 1.0f), v = 0.5f * (py * c0[1] + 1.0f);
                const size_t at = (size_t(y) * kScreenW + size_t(x)) * 4;
                for (int32_t k = 0; k < 4; ++k)
                    p.out[at + size_t(k)] = uint8_t(p.Bilinear(u, v, k));
            }
        benchmark::DoNotOptimize(p.out.data());
    }
}
BENCHMARK(BM_PlainLens)->Unit(benchmark::kMillisecond);

void BM_PlainSpeedBlur(benchmark::State& state) {
    BenchPlainPicture& p = Plain();
    // mz is negative, so the taps step from the pixel towards the centre of the screen.
    const float mz = -0.024f, factor = 100000.0f;
    for (auto _ : state) {
        for (int32_t y = 0; y < kScreenH; ++y)
            for (int32_t x = 0; x < kScreenW; ++x) {
                const float u = (float(x) + 0.5f) / kScreenW, v = (float(y) + 0.5f) / kScreenH;
                const float dx = u - 0.5f, dy = v - 0.5f;
                // 2.12765956 is 1 / 0.47, so radii 0.03 to 0.5 map to 0 to 1, and s smooths both
                // ends. At u = 0.9, v = 0.5, a is about 0.79, s about 0.88 and sx about -0.0085,
                // so the sixth tap lies some 16 pixels away.
                float a = (std::sqrt(dx * dx + dy * dy) - 0.03f) * 2.12765956f;
                a = a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a;
                const float s = a * a * (3.0f - 2.0f * a);
                const float sx = dx * s * mz, sy = dy * s * mz;
                // Fades the blur in with the step length, reaching full strength at about 0.0032,
                // roughly one pixel across. Within 0.03 of the centre the step is zero and the
                // pixel keeps its own colour.
                float f = (sx * sx + sy * sy) * factor;
                f = f > 1.0f ? 1.0f : f;
                const size_t at = (size_t(y) * kScreenW + size_t(x)) * 4;
                for (int32_t k = 0; k < 4; ++k) {
                    float blur = 0.0f;
                    for (int32_t t = 1; t <= 6; ++t)
                        blur += p.Bilinear(u + sx * float(t), v + sy * float(t), k);
                    const float c = p.Bilinear(u, v, k);
                    p.out[at + size_t(k)] = uint8_t(c + f * (blur / 6.0f - c));
                }
            }
        benchmark::DoNotOptimize(p.out.data());
    }
}
BENCHMARK(BM_PlainSpeedBlur)->Unit(benchmark::kMillisecond);

// The composite: the glass uv through the turned, scaled map, the noise read
// (wrapped, nearest), the offset along the glass direction, the smear read
// (an eighth of the screen, its texel nearest), the scene's bilinear read at
// the offset uv plus twice the smear.
void BM_PlainRingComposite(benchmark::State& state) {
    BenchPlainPicture& p = Plain();
    // kNoise must be a power of two for the wrapping mask below, and the screen size a multiple of
    // 8 for x / 8 and y / 8 to stay inside the smear picture.
    constexpr int32_t kNoise = 64, kSmearW = kScreenW / 8, kSmearH = kScreenH / 8;
    std::vector<uint8_t> noise(size_t(kNoise) * kNoise * 4), smear(size_t(kSmearW) * kSmearH * 4);
    // The cast keeps bits 24 to 31 of the product, a scattered pattern that is identical on every
    // run.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t(i * 2654435761u >> 24);
    for (size_t i = 0; i < smear.size(); ++i)
        smear[i] = uint8_t(i & 15);
    const float g = 0.6f, theta = 1.2f, phase = 0.25f, normal = 0.6f, tangent = 0.1f;
    // A rotation by theta scaled by g, with phase as a shift in u. Its first column divided by its
    // length, here g, gives the unit direction (dx, dy).
    const float r0[3] = {g * std::cos(theta), -g * std::sin(theta), phase};
    const float r1[3] = {g * std::sin(theta), g * std::cos(theta), 0.0f};
    const float len = std::sqrt(r0[0] * r0[0] + r1[0] * r1[0]);
    const float dx = r0[0] / len, dy = r1[0] / len;
    for (auto _ : state) {
        for (int32_t y = 0; y < kScreenH; ++y)
            for (int32_t x = 0; x < kScreenW; ++x) {
                const float u = (float(x) + 0.5f) / kScreenW, v = (float(y) + 0.5f) / kScreenH;
                const float qx = u - 0.5f, qy = v - 0.5f;
                const float gu = qx * r0[0] + qy * r0[1] + r0[2] + 0.5f;
                const float gv = qx * r1[0] + qy * r1[1] + r1[2] + 0.5f;
                // floor followed by the mask wraps negative coordinates too: -1 becomes 63.
                const int32_t nx = int32_t(std::floor(gu * kNoise)) & (kNoise - 1);
                const int32_t ny = int32_t(std::floor(gv * kNoise)) & (kNoise - 1);
                const uint8_t* n = &noise[(size_t(ny) * kNoise + size_t(nx)) * 4];
                const float ng = n[1] / 255.0f, nr = n[2] / 255.0f;
                // With these constants the offset is never negative and stays below 0.0063 in u,
                // about two pixels.
                const float ou = 0.02f * (dx * ng * normal + dy * nr * tangent);
                const float ov = 0.02f * (dy * ng * normal + dx * nr * tangent);
                const uint8_t* a = &smear[(size_t(y / 8) * kSmearW + size_t(x / 8)) * 4];
                const size_t at = (size_t(y) * kScreenW + size_t(x)) * 4;
                for (int32_t k = 0; k < 4; ++k) {
                    const float c = p.Bilinear(u + ou, v + ov, k) + 2.0f * float(a[k]);
                    // The clamp has to precede the cast: a bright texel of 240 plus twice the
                    // largest smear value, 15, is 270, which does not fit in a byte.
                    p.out[at + size_t(k)] = uint8_t(c > 255.0f ? 255.0f : c);
                }
            }
        benchmark::DoNotOptimize(p.out.data());
    }
}
BENCHMARK(BM_PlainRingComposite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions exactly, the plain loop first and the pass
    // second; renaming a benchmark means changing its string here.
    reporter.PrintRatio("BM_PlainEdgeAA", "BM_EdgeAA", "edge AA pass / plain C++ loop");
    reporter.PrintRatio("BM_PlainSSAO", "BM_SSAO", "SSAO pass / plain C++ loop");
    reporter.PrintRatio("BM_PlainLens", "BM_Lens", "lens pass / plain C++ loop (per pixel)");
    reporter.PrintRatio("BM_PlainSpeedBlur", "BM_SpeedBlur", "speed blur pass / plain C++ loop");
    reporter.PrintRatio("BM_PlainRingComposite", "BM_RingEffect",
                        "ring effect Render / plain C++ loop of its composite");
    benchmark::Shutdown();
    return 0;
}
