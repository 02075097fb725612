// The renderer's operations over the device layer: descriptors, targets,
// viewports, constants, copies, gamma, the device lock and the default pool.
#include "davade/qo3d/tests/devlayer_fixture.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoproj.h"
#include "platform/gfx/device_state.h"
#include "platform/gfx/draw.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

using DeviceLayer = DevLayerTest;

// Packs a sampler descriptor: maxMip in bits 0 to 3, pinned in 4 to 7, then six 3-bit fields from
// bit 8 up. Nothing is masked, so the first two arguments must stay below 16 and the others below
// 8, or they spill into the next field. Desc(3, 3, 1, 2, 3, 2, 1, 0) is 0x14D133.
constexpr uint32_t Desc(uint32_t maxMip, uint32_t pinned, uint32_t u, uint32_t v, uint32_t w,
                        uint32_t mag, uint32_t min, uint32_t mip) {
    return maxMip | pinned << 4 | u << 8 | v << 11 | w << 14 | mag << 17 | min << 20 | mip << 23;
}

TEST_F(DeviceLayer, ADescriptorSetsEverySamplerStateItPacks) {
    MakeDevice();
    struct Case {
        uint32_t sampler;
        QoSamplerDesc desc;
        float bias;
    };
    // The expected bias depends on the two lowest fields: where maxMip equals pinned, as with 3
    // and 3 or 0 and 0, it is -10, which pulls sampling to the most detailed level that maxMip
    // still allows. With 3 and 0 there is no bias.
    const Case cases[] = {
        {2, {Desc(3, 3, 1, 2, 3, 2, 1, 0), 0xFF00FF00u}, -10.0f},  // the pinned level
        {2, {Desc(3, 0, 3, 3, 3, 1, 2, 2), 0u}, 0.0f},
        {11, {Desc(0, 0, 4, 1, 2, 3, 3, 1), 7u}, -10.0f},
    };
    for (const Case& c : cases) {
        QoRndrSetSamplerStates(c.sampler, &c.desc);
        const uint32_t w = c.desc.packed;
        EXPECT_EQ(SamplerState(c.sampler, gfx::ss::kMaxMipLevel), w & 0xF);
        // The device keeps sampler states as 32-bit integers, so the float bias is compared by its
        // bit pattern and not converted.
        EXPECT_EQ(SamplerState(c.sampler, gfx::ss::kMipMapLodBias),
                  std::bit_cast<uint32_t>(c.bias));
        EXPECT_EQ(SamplerState(c.sampler, gfx::ss::kAddressU), (w >> 8) & 7);
        EXPECT_EQ(SamplerState(c.sampler, gfx::ss::kAddressV), (w >> 11) & 7);
        EXPECT_EQ(SamplerState(c.sampler, gfx::ss::kAddressW), (w >> 14) & 7);
        EXPECT_EQ(SamplerState(c.sampler, gfx::ss::kMagFilter), (w >> 17) & 7);
        EXPECT_EQ(SamplerState(c.sampler, gfx::ss::kMinFilter), (w >> 20) & 7);
        EXPECT_EQ(SamplerState(c.sampler, gfx::ss::kMipFilter), (w >> 23) & 7);
        EXPECT_EQ(SamplerState(c.sampler, gfx::ss::kBorderColour), c.desc.border);
        // The descriptor is also remembered per sampler. Code that changes a sampler state by
        // another route must invalidate this entry, as the fetch-four functions below do.
        EXPECT_EQ(QoRndrSamplerDescs[c.sampler].packed, c.desc.packed);
        EXPECT_EQ(QoRndrSamplerDescs[c.sampler].border, c.desc.border);
    }
}

TEST_F(DeviceLayer, FetchFourSwitchesOnlyOnAti) {
    for (uint32_t vendor : {0x1002u, 0x10DEu, 0x8086u, 0u}) {
        ResetAll();
        gfx::AdapterIdentifier id = gfx::test::defaultIdentifier();
        id.vendorId = vendor;
        gfx::test::setIdentifier(&id);
        MakeDevice();
        const bool ati = vendor == 0x1002;
        // Both remembered descriptors start with a recognisable value, so that one left alone
        // reads 1 and an invalidated one reads 0xFFFFFFFF.
        QoRndrSamplerDescs[3] = QoRndrSamplerDescs[15] = QoSamplerDesc{1, 2};
        QoD3DSetFetch4(3, 1);
        // The switch is made by writing a four-character code into the mip bias state. On other
        // vendors that would be taken as a real bias, so nothing may be sent, and the cache still
        // holds kQoCacheNone.
        EXPECT_EQ(QoD3DStateCache.samplerState[3][gfx::ss::kMipMapLodBias],
                  ati ? gfx::fourCc('G', 'E', 'T', '4') : kQoCacheNone);
        // The code has overwritten the bias, so the remembered descriptor no longer describes the
        // sampler and is marked as unknown.
        EXPECT_EQ(QoRndrSamplerDescs[3].packed, ati ? 0xFFFFFFFFu : 1u);
        // The two arrays differ in byte 1 alone: 255 there means there is nothing to release,
        // while 3 leads to sampler 15 being switched back.
        const uint8_t skip[8] = {0, 255};
        QoD3DFetch4Release(skip);
        EXPECT_EQ(QoRndrSamplerDescs[15].packed, 1u);
        const uint8_t release[8] = {0, 3};
        QoD3DFetch4Release(release);
        EXPECT_EQ(SamplerState(15, gfx::ss::kMipMapLodBias),
                  ati ? gfx::fourCc('G', 'E', 'T', '1') : 0u);
        EXPECT_EQ(QoRndrSamplerDescs[15].packed, ati ? 0xFFFFFFFFu : 1u);
        // One call to switch on and one to switch off; the skipped release sends none.
        EXPECT_EQ(Calls(gfx::Op::SetSamplerState), ati ? 2u : 0u) << vendor;
    }
}

TEST_F(DeviceLayer, TheFractionalViewportBecomesAlignedPixels) {
    MakeDevice(1280, 720);
    struct Case {
        QoViewportFraction in;
        uint32_t x, y, width, height;
    };
    // The first row is plain scaling: 0.1 x 1280 = 128 and 0.5 x 720 = 360. In the last two rows
    // the left edge and the width add up to exactly 1280, as 1152 + 128 and 1216 + 64.
    const Case cases[] = {
        {{0.1f, 0.1f, 0.5f, 0.5f}, 128, 72, 640, 360},
        {{0.0f, 0.0f, 1.0f, 1.0f}, 0, 0, 1280, 720},
        // 1280 x 0.5004 = 640.5: rounded up to 641, then down to 640.
        {{0.5004f, 0.0f, 0.4996f, 1.0f}, 640, 0, 640, 720},
        // A width running past the edge is cut at it.
        {{0.9f, 0.0f, 0.1f, 0.5f}, 1152, 0, 128, 360},
        {{0.95f, 0.0f, 0.05f, 1.0f}, 1216, 0, 64, 720},
    };
    for (const Case& c : cases) {
        QoRndrViewportFraction = c.in;
        QoRndrApplyViewport();
        gfx::Viewport v{};
        Dev()->getViewport(&v);
        EXPECT_EQ(v.x, c.x) << c.in.x;
        EXPECT_EQ(v.y, c.y) << c.in.x;
        EXPECT_EQ(v.width, c.width) << c.in.x;
        EXPECT_EQ(v.height, c.height) << c.in.x;
        EXPECT_EQ(QoRndrViewport.width, c.width);
        // The fractions are written back from the aligned pixels, so they change when alignment
        // moves an edge: in the third row 0.5004 becomes 640 / 1280 = 0.5. Applying the viewport
        // again then starts from the aligned values.
        EXPECT_FLOAT_EQ(QoRndrViewportFraction.x, float(c.x) / 1280.0f);
        EXPECT_FLOAT_EQ(QoRndrViewportFraction.height, float(c.height) / 720.0f);
    }
    // A target of no size sets nothing and keeps the fractions.
    QoScreenWidth = 0;
    // Writing the fractions back divides by the screen size, so with a width of 0 the function has
    // to leave before that step. The fractions set here must survive for a later call with a real
    // size.
    QoRndrViewportFraction = QoViewportFraction{0.25f, 0.25f, 0.5f, 0.5f};
    const uint64_t before = Calls(gfx::Op::SetViewport);
    QoRndrApplyViewport();
    EXPECT_EQ(Calls(gfx::Op::SetViewport), before);
    EXPECT_EQ(QoRndrViewportFraction.x, 0.25f);
    EXPECT_EQ(QoRndrViewportFraction.width, 0.5f);
}

TEST_F(DeviceLayer, ColourTargetsBindOnceAndOnlyWithinTheBindableCount) {
    MakeDevice();
    QoRenderTarget* a = QoRndrTargetAcquire();
    QoRenderTarget* b = QoRndrTargetAcquire();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(QoDeviceRecord.BindableTargetCount(), 4);
    EXPECT_EQ(QoD3DSetRenderTarget(2, a->surface), plat::kOk);
    EXPECT_EQ(QoD3DSetRenderTarget(2, a->surface), plat::kOk);
    // The second bind finds the surface already recorded in boundColour[2] and returns kOk without
    // a device call.
    EXPECT_EQ(Calls(gfx::Op::SetRenderTarget), 1u);
    EXPECT_EQ(QoDeviceRecord.boundColour[2], a->surface);
    // Unbinding does reach the device, as the second SetRenderTarget call. The total of 2 at the
    // end of the test is this call and the first bind.
    QoD3DSetRenderTarget(2, nullptr);

    // With anti-aliasing, or below shader level 3, one target at a time.
    QoDeviceRecord.antiAlias = 1;
    // A slot past the bindable count is skipped and still reports kOk, so the result does not tell
    // the caller whether the surface was bound; boundColour does.
    EXPECT_EQ(QoD3DSetRenderTarget(2, b->surface), plat::kOk);
    EXPECT_EQ(QoDeviceRecord.boundColour[2], nullptr);
    QoDeviceRecord.antiAlias = 0;
    QoShaderLevel = 2;
    EXPECT_EQ(QoDeviceRecord.BindableTargetCount(), 1);
    QoD3DSetRenderTarget(1, b->surface);
    EXPECT_EQ(Calls(gfx::Op::SetRenderTarget), 2u);
    QoRndrTargetRelease(a);
    QoRndrTargetRelease(b);
}

TEST_F(DeviceLayer, AColourTargetAtZeroIsTheScreen) {
    MakeDevice(320, 240);
    QoRndrTargetAcquire();  // slot 0 stays taken: the next is in slot 1
    // Temporary targets take the current screen size, so halving it for a moment yields a 160x120
    // target. The width is put back afterwards so that the change made by binding the target can
    // be seen.
    QoScreenWidth = 160;
    QoScreenHeight = 120;
    QoRenderTarget* half = QoRndrTargetAcquire();
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->slot, 1);
    EXPECT_EQ(half->width, 160);
    QoScreenWidth = 320;
    QoFrameCount = 77;
    // Turns colour writes on first; 15 below is the mask with all four channels enabled.
    QoRndrSetColourWrite(1);
    QoRndrSetColourTarget(half, 0);
    // Binding stamps the texture with the current frame number, so the frame of its last use is
    // known.
    EXPECT_EQ(half->texture->lastUseFrame, 77u);
    EXPECT_EQ(QoDeviceRecord.colour0, half->surface);
    // Binding at index 0 makes the target's size the screen size, and the values derived from it
    // follow: half of 120 is 60, and the viewport covers the whole target.
    EXPECT_EQ(QoScreenWidth, 160);
    EXPECT_EQ(QoScreenHalfHeight, 60);
    EXPECT_EQ(RenderState(gfx::rs::kColourWriteEnable), 15u);
    EXPECT_EQ(QoDeviceRecord.viewport.width, 160u);

    // None at zero: the back buffer (no scene surface), for depth only.
    QoRndrSetColourTarget(nullptr, 0);
    EXPECT_EQ(QoDeviceRecord.boundColour[0], QoDeviceRecord.backBuffer);
    EXPECT_EQ(RenderState(gfx::rs::kColourWriteEnable), 0u);
    // The flag records that the null target switched colour writes off, which the mask of 0 alone
    // would not tell.
    EXPECT_EQ(QoRndrColourWriteOff, 1);
    EXPECT_EQ(QoScreenWidth, 320);
    EXPECT_EQ(QoDeviceRecord.viewport.height, 240u);

    // At index 1 the target is merely bound or unbound: there is no fallback to the back buffer as
    // there is at index 0.
    QoRndrSetColourTarget(half, 1);
    EXPECT_EQ(QoDeviceRecord.boundColour[1], half->surface);
    QoRndrSetColourTarget(nullptr, 1);
    EXPECT_EQ(QoDeviceRecord.boundColour[1], nullptr);
    QoFrameCount = 0;
}

TEST_F(DeviceLayer, DepthTargetsBindOnce) {
    MakeDevice();
    gfx::Surface* depth = nullptr;
    ASSERT_EQ(Dev()->createDepthStencilSurface(320, 240, gfx::kFormatD24S8, 0, 0, false, &depth),
              plat::kOk);
    // A hand-made target without a texture; slot -1 keeps it outside the pool, so the test itself
    // releases the surface.
    const QoRenderTarget target{nullptr, depth, 320, 240, -1};
    QoRndrSetDepthTarget(&target);
    QoRndrSetDepthTarget(&target);
    // The second call finds the same surface in boundDepth and sends nothing.
    EXPECT_EQ(Calls(gfx::Op::SetDepthStencilSurface), 1u);
    EXPECT_EQ(QoDeviceRecord.boundDepth, depth);
    QoRndrSetDepthTarget(nullptr);
    EXPECT_EQ(QoDeviceRecord.boundDepth, nullptr);
    // No scene depth: the main one.
    QoRndrBindSceneDepth();
    EXPECT_EQ(QoDeviceRecord.boundDepth, QoDeviceRecord.mainDepth);
    // Rules out that the equality just above held because both pointers were null.
    ASSERT_NE(QoDeviceRecord.mainDepth, nullptr);
    QoDeviceRecord.sceneDepth = depth;
    QoRndrBindSceneDepth();
    EXPECT_EQ(QoDeviceRecord.boundDepth, depth);
    QoRndrBindMainDepth();
    EXPECT_EQ(QoDeviceRecord.boundDepth, QoDeviceRecord.mainDepth);
    // Cleared before the release, so that the record does not keep a pointer to a freed surface.
    QoDeviceRecord.sceneDepth = nullptr;
    depth->release();
}

TEST_F(DeviceLayer, ShaderConstantsGoToTheirRegistersTransposed) {
    MakeDevice();
    QoShaderConstBuildRegistry(6);
    const QoShaderConstRecord* viewProj = QoShaderConstGet(20);
    ASSERT_NE(viewProj, nullptr);
    // A negative register means that the vertex stage does not take this constant, so there would
    // be nothing to read back.
    ASSERT_GE(viewProj->vertexRegister, 0);
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    // Rows and columns swap on the way to the registers. With m[i] = i, the first register reads
    // 0, 4, 8, 12.
    EXPECT_EQ(QoShaderSetConstant(20, m), plat::kOk);
    float regs[16] = {};
    Dev()->getVertexShaderConstantF(uint32_t(viewProj->vertexRegister), regs, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(regs[r * 4 + c], m[c * 4 + r]);

    // Ids outside the registry, and ids no stage takes, send nothing.
    const uint64_t before =
        Calls(gfx::Op::SetVertexShaderConstantF) + Calls(gfx::Op::SetPixelShaderConstantF);
    EXPECT_EQ(QoShaderSetConstant(149, m), -3);
    EXPECT_EQ(QoShaderSetConstant(-1, m), -3);
    // Looks for the first id whose record names no stage, so the test does not depend on a
    // particular id being unused.
    int32_t unused = -1;
    for (int32_t id = 0; id < kQoShaderConstCount && unused < 0; ++id)
        if (QoShaderConstGet(id)->stages == 0)
            unused = id;
    ASSERT_GE(unused, 0);
    EXPECT_EQ(QoShaderSetConstant(unused, m), -3);
    // The rejected ids must return before the device is reached, so neither stage's call count may
    // move.
    EXPECT_EQ(Calls(gfx::Op::SetVertexShaderConstantF) + Calls(gfx::Op::SetPixelShaderConstantF),
              before);
}

TEST_F(DeviceLayer, TheViewConstantsFollowTheViewAndProjection) {
    for (int32_t level : {6, 2}) {
        ResetAll();
        MakeDevice(320, 240, level);
        QoShaderConstBuildRegistry(level);
        QoMtx view, proj;
        const QoVec eye{1.0f, 2.0f, -5.0f}, at{0.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
        QoMtxLookAt(&view, &eye, &at, &up);
        // The volume is deliberately off centre: left -0.5, right 1.5, bottom -1, top 1, near 1,
        // far 101. A formula that assumes symmetry would give other values for constant 70 below.
        QoMtxSetPerspectiveOffCentre(&proj, -0.5f, 1.5f, -1.0f, 1.0f, 1.0f, 101.0f);
        QoRndrSetViewProj(&view, &proj);

        // The eye position is not passed in; it has to be recovered from the view matrix.
        const QoVec4& cam = QoRndrView.cameraPosition;
        EXPECT_NEAR(cam.x, 1.0f, 1e-4f);
        EXPECT_NEAR(cam.y, 2.0f, 1e-4f);
        EXPECT_NEAR(cam.z, -5.0f, 1e-4f);
        EXPECT_EQ(cam.w, 1.0f);

        // The assertion leaves just this lambda and not the test, so after a failure the values
        // checked next are not meaningful.
        auto vertexOf = [](int32_t id, float* out) {
            const QoShaderConstRecord* r = QoShaderConstGet(id);
            ASSERT_GE(r->vertexRegister, 0) << id;
            Dev()->getVertexShaderConstantF(uint32_t(r->vertexRegister), out, 1);
        };
        float p[4];
        vertexOf(69, p);  // near, far, far - near, 1 / P[2][2]
        EXPECT_NEAR(p[0], 1.0f, 1e-4f);
        EXPECT_NEAR(p[1], 101.0f, 1e-2f);
        EXPECT_NEAR(p[2], 100.0f, 1e-2f);
        EXPECT_FLOAT_EQ(p[3], 1.0f / proj.m[2][2]);
        vertexOf(70, p);  // left, width, bottom, height at the near plane
        EXPECT_NEAR(p[0], -0.5f, 1e-5f);
        EXPECT_NEAR(p[1], 2.0f, 1e-5f);
        EXPECT_NEAR(p[2], -1.0f, 1e-5f);
        EXPECT_NEAR(p[3], 2.0f, 1e-5f);

        // Below level 6, and without the shader manager's fixed-function
        // override, registers 0 to 3 are also set to the view-projection.
        float r0[16] = {};
        Dev()->getVertexShaderConstantF(0, r0, 4);
        QoMtx t;
        QoMtxTranspose(&t, &QoRndrView.viewProj);
        EXPECT_EQ(std::memcmp(r0, &t.m[0][0], sizeof r0), 0);
        uint64_t calls[2];
        // The same call is made with the override off and then on, and the difference in device
        // calls isolates the extra upload to registers 0 to 3. At level 2 the override saves one
        // call; at level 6 both counts are equal.
        for (int32_t override : {0, 1}) {
            QoShaderFixedFunctionOverride = override;
            const uint64_t before = Calls(gfx::Op::SetVertexShaderConstantF);
            QoRndrSetViewProj(&view, &proj);
            calls[override] = Calls(gfx::Op::SetVertexShaderConstantF) - before;
        }
        EXPECT_EQ(calls[0] - calls[1], level == 6 ? 0u : 1u) << level;
    }
}

TEST_F(DeviceLayer, TheVelocityPassStartsItsHistoryFromTheCurrentView) {
    MakeDevice();
    QoShaderConstBuildRegistry(6);
    const int32_t blur = QoShaderConstGet(139)->vertexRegister;
    const int32_t prevView = QoShaderConstGet(137)->vertexRegister;
    ASSERT_GE(blur, 0);
    ASSERT_GE(prevView, 0);
    QoMtx view, proj;
    QoMtxSetIdentity(&view);
    // The translation sits in the last row of the matrix, so after transposing it is read at index
    // 3 of the registers.
    view.m[3][0] = 4.0f;
    QoMtxSetPerspectiveOffCentre(&proj, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 10.0f);
    // The stored blur and the 9 in the previous view are markers: they must not show while the
    // history is cleared and must appear once it is in use. viewSlot picks the previous view that
    // is sent, here entry 1.
    QoRndrMotion.blurParams[0] = 0.5f;
    QoRndrMotion.prevView[1].m[0][0] = 9.0f;
    QoRndrMotion.viewSlot = 1;
    QoRndrMotion.historyCleared = 1;
    QoRndrDrawMode = kQoPassVelocity;

    QoRndrSetViewProj(&view, &proj);
    float b[4], pv[16];
    Dev()->getVertexShaderConstantF(uint32_t(blur), b, 1);
    Dev()->getVertexShaderConstantF(uint32_t(prevView), pv, 4);
    // With a cleared history the blur is sent as 0 and the current view stands in for the previous
    // one, so the first velocity pass shows no motion.
    EXPECT_EQ(b[0], 0.0f);
    EXPECT_EQ(pv[3], 4.0f);  // the current view, transposed
    // The flag works once: the call that honours it also clears it.
    EXPECT_EQ(QoRndrMotion.historyCleared, 0);

    QoRndrSetViewProj(&view, &proj);
    Dev()->getVertexShaderConstantF(uint32_t(blur), b, 1);
    Dev()->getVertexShaderConstantF(uint32_t(prevView), pv, 4);
    // The second call sends the stored values. That 0.5 and 9 are still there also shows that the
    // first call replaced them just in what it sent, not in QoRndrMotion.
    EXPECT_EQ(b[0], 0.5f);
    EXPECT_EQ(pv[0], 9.0f);
}

TEST_F(DeviceLayer, ScenesAndTheBackBufferAreCopiedIntoTargets) {
    MakeDevice(64, 32);
    Dev()->colorFill(QoDeviceRecord.backBuffer, nullptr, 0xFF336699u);
    // The viewport is smaller than the back buffer, so the copy rectangle is not simply the whole
    // surface.
    const gfx::Viewport v{8, 8, 16, 8, 0.0f, 1.0f};
    QoDeviceRecord.SetViewport(&v);
    QoRenderTarget* target = QoRndrTargetAcquire();
    ASSERT_NE(target, nullptr);

    // The viewport rectangle, stretched; clipped, into the same rectangle.
    EXPECT_EQ(QoRndrCopyBackBuffer(target, gfx::kFilterLinear, 0), plat::kOk);
    EXPECT_EQ(QoRndrCopyBackBuffer(target, gfx::kFilterLinear, 1), plat::kOk);
    EXPECT_EQ(Calls(gfx::Op::StretchRect), 2u);
    EXPECT_EQ(QoRndrCopyBackBuffer(nullptr, 0, 0), plat::kInvalidCall);

    // Read back through a temporary target into the texture's own copy.
    gfx::Surface* readback = nullptr;
    ASSERT_EQ(Dev()->createOffscreenPlainSurface(64, 32, gfx::kFormatA8R8G8B8, gfx::kPoolSystemMem,
                                                 &readback),
              plat::kOk);
    // A bare texture holding a system-memory surface of the back buffer's size and format, which
    // is where the pixels must arrive.
    QoTexture texture{};
    texture.width = 64;
    texture.height = 32;
    texture.readback = readback;
    EXPECT_EQ(QoRndrReadbackTexture(&texture, gfx::kFilterPoint), plat::kOk);
    // The one target in use is the test's own; the temporary one used for reading back has been
    // returned.
    EXPECT_EQ(QoRndrTargetsInUse(), 1);
    gfx::LockedRect locked{};
    ASSERT_EQ(readback->lockRect(&locked, nullptr, gfx::kLockReadOnly), plat::kOk);
    // Pixel 5 of the first row must hold the colour the back buffer was filled with.
    EXPECT_EQ(static_cast<const uint32_t*>(locked.bits)[5], 0xFF336699u);
    readback->unlockRect();
    readback->release();

    // Without a scene target, or with the copy pass off: a plain stretch.
    EXPECT_EQ(QoRndrResolveScene(target, gfx::kFilterPoint), plat::kOk);
    // No quad may be drawn on this path, which separates it from the copy pass tested below.
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitiveUP), 0u);
    QoRndrTargetRelease(target);
}

// What the bound state was at the last draw.
struct DevLayerDrawSeen {
    int32_t draws;
    gfx::BaseTexture* texture0;
    gfx::Surface* target0;
    uint32_t scissorTest;
};
// Global because the draw handler is a plain function; a test clears it before installing the
// handler.
DevLayerDrawSeen g_devLayerDrawSeen;

// Takes its snapshot during the draw. The copy pass restores the state before it returns, so
// looking afterwards would not show what the quad was drawn with.
plat::Result DevLayerRecordDraw(gfx::Device& device, const gfx::DrawCall&) {
    const gfx::PipelineState& p = device.state().pipeline;
    DevLayerDrawSeen& seen = g_devLayerDrawSeen;
    ++seen.draws;
    seen.texture0 = p.textures[0];
    seen.target0 = p.renderTargets[0];
    seen.scissorTest = p.renderStates[gfx::rs::kScissorTestEnable];
    return plat::kOk;
}

TEST_F(DeviceLayer, TheCopyPassDrawsAQuadIntoTheTargetAlone) {
    MakeDevice(64, 32);
    QoDeviceVertexDecls();
    // Direct3D 9 expects draw calls between the beginning and the end of a scene.
    Dev()->beginScene();
    g_devLayerDrawSeen = DevLayerDrawSeen{};
    gfx::setDrawHandler(DevLayerRecordDraw);
    QoRenderTarget* scene = QoRndrTargetAcquire();
    QoRenderTarget* other = QoRndrTargetAcquire();
    QoRenderTarget* target = QoRndrTargetAcquire();
    ASSERT_NE(target, nullptr);
    QoD3DDeviceManager& d = QoDeviceRecord;
    // The record merely borrows the pool target as its scene, and the end of the test takes it out
    // again.
    d.sceneTargets[0] = scene->texture;
    d.sceneSurfaces[0] = scene->surface;
    QoRndrSetColourTarget(scene, 0);
    // A second colour target, the scissor test and a partial viewport are set so that the pass has
    // something to switch off and to put back.
    QoD3DSetRenderTarget(1, other->surface);
    QoD3DSetRenderState(gfx::rs::kScissorTestEnable, 1);
    QoRndrViewportFraction = QoViewportFraction{0.25f, 0.0f, 0.5f, 1.0f};
    QoRndrCopyPassOn = 1;

    // Replaying a numbered view: a plain stretch all the same.
    QoRndrDrawMode = kQoPassViewReplay;
    EXPECT_EQ(QoRndrResolveScene(target, gfx::kFilterPoint), plat::kOk);
    EXPECT_EQ(g_devLayerDrawSeen.draws, 0);

    QoRndrDrawMode = kQoPassNormal;
    // The replayed view above has already stretched, so the count is taken here and must stay the
    // same when the quad is drawn.
    const uint64_t stretches = Calls(gfx::Op::StretchRect);
    EXPECT_EQ(QoRndrResolveScene(target, gfx::kFilterPoint), plat::kOk);
    EXPECT_EQ(Calls(gfx::Op::StretchRect), stretches);
    const DevLayerDrawSeen& q = g_devLayerDrawSeen;
    EXPECT_EQ(q.draws, 1);
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitiveUP), 1u);
    // The scene is the source texture and the target is where the quad goes. The scene must not be
    // bound as target while it is sampled.
    EXPECT_EQ(q.texture0, scene->texture->d3dTexture);
    EXPECT_EQ(q.target0, target->surface);
    EXPECT_EQ(q.scissorTest, 0u);
    // Everything as it was: scissor, both targets, the fractional viewport.
    EXPECT_EQ(RenderState(gfx::rs::kScissorTestEnable), 1u);
    EXPECT_EQ(d.boundColour[0], scene->surface);
    EXPECT_EQ(d.boundColour[1], other->surface);
    gfx::Viewport v{};
    Dev()->getViewport(&v);
    // The fractions are applied to the 64-pixel scene again: 0.25 x 64 = 16 and 0.5 x 64 = 32.
    EXPECT_EQ(v.x, 16u);
    EXPECT_EQ(v.width, 32u);

    // The scene pointers are cleared first, so that the last call falls back to the back buffer
    // and the record keeps no pool surface.
    d.sceneTargets[0] = nullptr;
    d.sceneSurfaces[0] = nullptr;
    QoRndrSetBackBufferTargets();
}

TEST_F(DeviceLayer, GammaRampsFollowTheirFormulas) {
    MakeDevice();
    QoCritSectEnter(0);
    gfx::GammaRamp ramp{};
    QoD3DSetBrightness(1.0f);
    Dev()->getGammaRamp(0, &ramp);
    // The identity maps 8 bits to 16 by 257, since 255 x 257 = 65535. A tolerance of 1 allows for
    // float truncation.
    for (int i = 0; i < 256; i += 15)
        EXPECT_NEAR(ramp.red[i], i * 257, 1) << i;  // the identity
    EXPECT_EQ(ramp.red[255], 65535);
    QoD3DSetBrightness(0.0f);
    Dev()->getGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.green[0], 0);
    // Entry 51 is t = 51 / 255 = 0.2, so brightness 0 gives 0.04 x 65535, cut to 2621.
    EXPECT_EQ(ramp.green[51], uint16_t(0.2f * 0.2f * 65535.0f));  // t squared
    QoD3DSetGamma(2.0f);
    Dev()->getGammaRamp(0, &ramp);
    // Gamma is the exponent itself, so 2 gives the same curve as brightness 0, while brightness 1
    // is the straight line.
    EXPECT_EQ(ramp.blue[51], uint16_t(std::pow(0.2f, 2.0f) * 65535.0f));
    QoD3DSetContrast(3.0f);
    Dev()->getGammaRamp(0, &ramp);
    // Contrast scales around the middle: at entry 0, 3 x (0 - 0.5) + 0.5 = -1, which is clamped to
    // 0. Entry 200 gives about 1.35 and is clamped to 65535; without the clamp both would wrap
    // when converted to 16 bits.
    EXPECT_EQ(ramp.red[0], 0);  // below 1
    EXPECT_EQ(ramp.red[128], uint16_t((3.0f * (128.0f / 255.0f - 0.5f) + 0.5f) * 65535.0f));
    EXPECT_EQ(ramp.red[200], 65535);  // above 65534

    // The engine's setter keeps the value the start-up and the menus read.
    QoRndrSetBrightness(0.0f);
    EXPECT_EQ(QoBrightness, 0.0f);
    Dev()->getGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.green[51], uint16_t(0.2f * 0.2f * 65535.0f));
    // Applying the stored value sets its ramp again.
    QoD3DSetBrightness(1.0f);
    // The direct call before this changed the ramp and not the stored brightness, which is still
    // 0, so applying it brings the squared curve back.
    QoApplyBrightness();
    Dev()->getGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.green[51], uint16_t(0.2f * 0.2f * 65535.0f));
    // Puts the stored global back to 1.
    QoRndrSetBrightness(1.0f);
}

TEST_F(DeviceLayer, TheDeviceLockCountsItsNesting) {
    // The test makes its own critical section, as the nesting functions work on whatever handle
    // QoDeviceLock holds.
    QoDeviceLock = QoCritSectCreate("devlayer test");
    ASSERT_NE(QoDeviceLock, 0);
    QoRndrDeviceLock();
    QoRndrDeviceLock();
    EXPECT_EQ(QoRndrDeviceLockCount, 2);
    QoRndrDeviceUnlock();
    QoRndrDeviceUnlock();
    EXPECT_EQ(QoRndrDeviceLockCount, 0);
    // An unlock without a matching lock must leave the count at 0. A negative count would make the
    // next lock look like no lock at all.
    QoRndrDeviceUnlock();  // nothing held: nothing left
    EXPECT_EQ(QoRndrDeviceLockCount, 0);
    QoCritSectDestroy(QoDeviceLock);
    // The start-up keeps a lock that already exists, so a destroyed handle must not stay here.
    QoDeviceLock = 0;
}

TEST_F(DeviceLayer, DefaultStatesAndSamplers) {
    MakeDevice();
    // Two states are moved off their defaults through the cache first, so the defaults have to be
    // really sent for the checks to hold.
    QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullCw);
    QoD3DSetRenderState(gfx::rs::kZWriteEnable, 0);
    QoRndrSetDefaultStates();
    const std::pair<uint32_t, uint32_t> states[] = {
        {gfx::rs::kLighting, 0},        {gfx::rs::kZEnable, 1},   {gfx::rs::kZWriteEnable, 1},
        {gfx::rs::kAlphaTestEnable, 0}, {gfx::rs::kSrcBlend, 2},  {gfx::rs::kDestBlend, 1},
        {gfx::rs::kAlphaRef, 0},        {gfx::rs::kAlphaFunc, 8}, {gfx::rs::kAlphaBlendEnable, 0},
        {gfx::rs::kStencilEnable, 0},   {gfx::rs::kCullMode, 1},
    };
    for (const auto& [state, value] : states)
        EXPECT_EQ(RenderState(state), value) << state;
    EXPECT_EQ(SamplerState(7, gfx::ss::kMinFilter), gfx::kFilterLinear);
    uint32_t op = 0;
    Dev()->getTextureStageState(1, gfx::tss::kAlphaOp, &op);
    EXPECT_EQ(op, gfx::kTopDisable);

    QoRndrSamplerDescs[12] = QoSamplerDesc{5, 5};
    // Written straight to the device, past the engine's own setters. The default samplers must
    // still bring the real state back to 0.
    Dev()->setSamplerState(12, gfx::ss::kMaxMipLevel, 4);
    QoRndrSetDefaultSamplers();
    EXPECT_EQ(SamplerState(12, gfx::ss::kMaxMipLevel), 0u);
    EXPECT_EQ(SamplerState(15, gfx::ss::kMagFilter), gfx::kFilterLinear);
    // The remembered descriptor is marked as unknown, since it no longer matches what the sampler
    // holds.
    EXPECT_EQ(QoRndrSamplerDescs[12].packed, 0xFFFFFFFFu);
}

TEST_F(DeviceLayer, ReleasingTheDefaultPoolLetsTheDeviceReset) {
    MakeDevice();
    // A managed buffer survives a device reset in Direct3D 9, unlike the render target below, so
    // the test can hold it until the end.
    gfx::VertexBuffer* vb = nullptr;
    ASSERT_EQ(Dev()->createVertexBuffer(64, 0, 0, gfx::kPoolManaged, &vb), plat::kOk);
    QoRenderTarget* target = QoRndrTargetAcquire();
    ASSERT_NE(target, nullptr);
    // The target's texture is left bound on purpose. A binding holds a reference in Direct3D 9,
    // and a default-pool resource that is still alive makes the reset fail, so the release has to
    // unbind it.
    QoRndrSetTexture(target->texture, 2);
    QoD3DSetStreamSource(0, vb, 0, 16);

    QoRndrReleaseDefaultPool(1);
    EXPECT_EQ(QoRndrTargetsInUse(), 0);
    EXPECT_EQ(QoDeviceRecord.backBuffer, nullptr);
    EXPECT_EQ(QoDeviceRecord.boundDepth, QoSurfaceUnknown());
    // Starts as a non-null address, so that the null checked below must have come from getTexture.
    gfx::BaseTexture* bound = reinterpret_cast<gfx::BaseTexture*>(&bound);
    Dev()->getTexture(2, &bound);
    EXPECT_EQ(bound, nullptr);
    // A copy, because a reset may write the values it settled on back into the parameters.
    gfx::PresentParameters pp = QoDeviceRecord.presentation;
    EXPECT_EQ(Dev()->reset(&pp), plat::kOk);

    QoRndrRebuildDefaultPool();
    ASSERT_NE(QoDeviceRecord.backBuffer, nullptr);
    // A reset loses the device's states, so the rebuild has to apply the defaults again along with
    // recreating the surfaces.
    EXPECT_EQ(RenderState(gfx::rs::kCullMode), gfx::kCullNone);
    QoRndrSetBackBufferTargets();
    EXPECT_EQ(QoDeviceRecord.boundColour[0], QoDeviceRecord.backBuffer);
    EXPECT_EQ(QoDeviceRecord.boundDepth, QoDeviceRecord.mainDepth);
    vb->release();
}

TEST_F(DeviceLayer, TheTemporaryTargetsHaveTheScreensSize) {
    EXPECT_EQ(QoRndrTargetAcquire(), nullptr);  // no device
    MakeDevice(48, 24);
    QoRenderTarget* targets[kQoRndrTargetSlots];
    for (QoRenderTarget*& t : targets) {
        t = QoRndrTargetAcquire();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, 48);
        EXPECT_EQ(t->texture->height, 24);
    }
    // A full pool answers with null, the same as a missing device, so callers must check the
    // result.
    EXPECT_EQ(QoRndrTargetAcquire(), nullptr);  // every slot taken
    gfx::SurfaceDesc desc{};
    targets[3]->surface->getDesc(&desc);
    EXPECT_EQ(desc.usage, gfx::kUsageRenderTarget);
    EXPECT_EQ(desc.width, 48u);
    QoTexture stranger{};
    // A texture that belongs to no slot, and null, are both ignored: the count stays at the full
    // number.
    QoRndrTargetFree(&stranger);
    QoRndrTargetFree(nullptr);
    EXPECT_EQ(QoRndrTargetsInUse(), kQoRndrTargetSlots);
    // A slot can be given back through its texture or through the target itself. Each way frees
    // one slot, after which acquiring works again.
    QoRndrTargetFree(targets[3]->texture);
    QoRndrTargetRelease(targets[4]);
    EXPECT_EQ(QoRndrTargetsInUse(), kQoRndrTargetSlots - 2);
    EXPECT_NE(QoRndrTargetAcquire(), nullptr);
}

TEST_F(DeviceLayer, ChoosingADisplayModeMakesItPending) {
    QoD3DDeviceManager& d = QoDeviceRecord;
    d.Init();
    EXPECT_EQ(QoRndrChooseDisplayMode(800, 600, 60), 0);  // no modes: the current one
    d.modes[0] = {640, 480, 60, 22};
    d.modes[1] = {800, 600, 60, 22};
    d.modeCount = 2;
    d.defaultModeIndex = 0;
    // Width 790 is 10 from 800 and height 610 is 10 from 600, so entry 1 is nearest. The index is
    // returned and also stored as the requested mode, to be applied later.
    EXPECT_EQ(QoRndrChooseDisplayMode(790, 610, 0), 1);
    EXPECT_EQ(d.requestedModeIndex, 1);
}

}  // namespace
