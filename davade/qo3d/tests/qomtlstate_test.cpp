// A material's render states on the software device: blend and depth modes,
// the alpha test, cull, masks and stencil, the fade, mirroring, fog, and the
// sampler states with the layer sampling constants.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "platform/gfx/testing.h"

#include <cstring>

namespace {

using mtl_test::MtlTest;
namespace gfx = plat::gfx;
namespace rs = plat::gfx::rs;

using MtlStates = MtlTest;

// The device keeps every state as a 32-bit word, and float states such as the fog end hold the
// float's raw bits. Copying the four bytes gets the value back, where a cast from uint32_t would
// convert the number instead.
float MtlFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The steps share one device and one state cache, so their order matters: a mode already in force
// is skipped, and each check reads what the calls before it left behind.
TEST_F(MtlStates, BlendAndDepthModes) {
    MakeMtlDevice(8, 8, 6);
    QoRndrSetBlendMode(1, 0);
    EXPECT_EQ(RenderState(rs::kAlphaBlendEnable), 1u);
    EXPECT_EQ(RenderState(rs::kDestBlend), gfx::kBlendInvSrcAlpha);
    const uint64_t before = Calls(gfx::Op::SetRenderState);
    QoRndrSetBlendMode(1, 0);  // in force: nothing reaches the device
    EXPECT_EQ(Calls(gfx::Op::SetRenderState), before);
    // The second argument is an alpha reference that is doubled and capped at 255: 200 would be
    // 400 and becomes 255, while 60 further down becomes 120.
    QoRndrSetBlendMode(10, 200);
    EXPECT_EQ(RenderState(rs::kAlphaRef), 255u);
    QoD3DSetRenderState(rs::kAlphaRef, 7);  // behind the blend mode's back
    QoRndrSetBlendMode(10, 60);             // set every time
    EXPECT_EQ(RenderState(rs::kAlphaRef), 120u);
    EXPECT_EQ(RenderState(rs::kAlphaTestEnable), 1u);

    QoRndrSetBlendMode(3, 0);
    EXPECT_EQ(RenderState(rs::kBlendOp), gfx::kBlendOpRevSubtract);
    // The pass kind changes what a mode sends: with kQoTargetBackBuffer, mode 2 gets a source
    // factor of zero. The variable is global, so it is put back to kQoPassNormal before the next
    // mode is set.
    QoRndrPassKind = kQoTargetBackBuffer;
    QoRndrSetBlendMode(2, 0);
    EXPECT_EQ(RenderState(rs::kSrcBlend), gfx::kBlendZero);
    QoRndrPassKind = kQoPassNormal;
    QoRndrSetBlendMode(17, 0);
    EXPECT_EQ(RenderState(rs::kBlendOp), gfx::kBlendOpMax);
    QoRndrSetBlendMode(0, 0);
    EXPECT_EQ(RenderState(rs::kAlphaBlendEnable), 0u);
    EXPECT_EQ(QoD3DStateCache.blendMode, 0);
    QoRndrSetBlendMode(7, 0);  // no such mode: nothing changes
    EXPECT_EQ(QoD3DStateCache.blendMode, 0);

    struct Depth {
        int32_t mode;
        uint32_t enable, write, func;
    };
    // Mode 0 tests and writes depth, mode 1 tests without writing, and mode 2 passes everything
    // but still writes. In all three the depth unit stays enabled.
    for (const Depth& d : {Depth{0, 1, 1, gfx::kCmpLessEqual}, Depth{1, 1, 0, gfx::kCmpLessEqual},
                           Depth{2, 1, 1, gfx::kCmpAlways}}) {
        QoRndrSetDepthMode(d.mode);
        EXPECT_EQ(RenderState(rs::kZEnable), d.enable) << d.mode;
        EXPECT_EQ(RenderState(rs::kZWriteEnable), d.write) << d.mode;
        EXPECT_EQ(RenderState(rs::kZFunc), d.func) << d.mode;
    }
    // Mode 3 turns the depth unit off, so the write and compare states are not looked at here.
    QoRndrSetDepthMode(3);
    EXPECT_EQ(RenderState(rs::kZEnable), 0u);
    EXPECT_EQ(QoRndrDepthModeInForce, 3);
}

TEST_F(MtlStates, AlphaTestCullAndMirroring) {
    MakeMtlDevice(8, 8, 6);
    ASSERT_EQ(QoMtlInitEx(2), 1);
    QoMaterial* m = QoMtlCreate(-1, 0);
    QoMtlSetAlphaTestMode(m, 5);
    struct Ref {
        uint8_t reference;
        uint32_t device;
    };
    // The material's reference is doubled and capped on its way to the device: 100 gives 200, 128
    // would give 256 and stops at 255, and 0 stays 0. Alpha test mode 5 supplies the
    // greater-or-equal compare.
    for (const Ref& r : {Ref{200, 255}, Ref{100, 200}, Ref{128, 255}, Ref{0, 0}}) {
        m->alphaRef = r.reference;
        QoMtlApplyState(m);
        EXPECT_EQ(RenderState(rs::kAlphaRef), r.device) << int(r.reference);
        EXPECT_EQ(RenderState(rs::kAlphaFunc), gfx::kCmpGreaterEqual);
    }
    // The cutout flag tests at 128 and never blends.
    m->flagsByte = 0x08;
    // Blend mode 1 would normally switch blending on. Asking for it here shows that the flag wins
    // over the material's own blend mode, and that its 128 is not doubled.
    QoMtlSetBlendMode(m, 1);
    QoMtlApplyState(m);
    EXPECT_EQ(RenderState(rs::kAlphaRef), 128u);
    EXPECT_EQ(RenderState(rs::kAlphaBlendEnable), 0u);

    // Cull 0 is CCW, mirrored CW; mirroring uploads its adjustment once.
    m->flagsByte = 0;
    QoMtlSetCullMode(m, 0);
    QoMtlApplyState(m);
    EXPECT_EQ(RenderState(rs::kCullMode), gfx::kCullCcw);
    // The material goes into the draw state first, because QoMtlSetMirrored takes no material of
    // its own. The cull state then changes at once, with no QoMtlApplyState in between.
    QoRndrDrawState.material = m;
    const uint64_t uploads = Calls(gfx::Op::SetVertexShaderConstantF);
    QoMtlSetMirrored(true);
    EXPECT_EQ(RenderState(rs::kCullMode), gfx::kCullCw);
    const uint64_t afterFirst = Calls(gfx::Op::SetVertexShaderConstantF);
    EXPECT_GT(afterFirst, uploads);
    QoMtlSetMirrored(true);
    EXPECT_EQ(Calls(gfx::Op::SetVertexShaderConstantF), afterFirst);
    // Mirroring is still on from the calls above, so cull 1 comes out as CCW, the opposite of
    // mirrored cull 0.
    QoMtlSetCullMode(m, 1);
    QoMtlApplyState(m);
    EXPECT_EQ(RenderState(rs::kCullMode), gfx::kCullCcw);
}

TEST_F(MtlStates, StencilValuesAndMasks) {
    MakeMtlDevice(8, 8, 6);
    ASSERT_EQ(QoMtlInitEx(2), 1);
    QoMaterial* m = QoMtlCreate(-1, 0);
    g_pcSettings.UseHires = 1;
    // The names o3 and o5 count from one: they go into options[2] and options[4].
    struct Case {
        float percent;
        uint8_t o3, o5;
        uint32_t ref;
    };
    // The percentage scales to a six-bit value, at most 63. A small non-zero one is raised to 1,
    // as 0.5 shows, while 0 stays 0. Option bits add high bits on top: 50 with 0x04 gives 0x60,
    // which is 0x40 plus 32, and 10 with 0x01 gives 0x86, which is 0x80 plus 6.
    const Case cases[] = {{0.5f, 0, 0, 1},
                          {100.0f, 0, 0, 63},
                          {0.0f, 0, 0, 0},
                          {50.0f, 0x04, 0, 0x60},
                          {10.0f, 0, 0x01, 0x86}};
    for (const Case& c : cases) {
        m->inputs.stencilValue = c.percent;
        m->inputs.options[2] = c.o3;
        m->inputs.options[4] = c.o5;
        QoMtlApplyTargetMasks(m);
        EXPECT_EQ(RenderState(rs::kStencilRef), c.ref) << c.percent;
        EXPECT_EQ(RenderState(rs::kStencilEnable), 1u);
    }
    EXPECT_EQ(RenderState(rs::kColourWriteEnable), 15u);  // blend 0: 7 + 8
    // The last case left options[4] at 0x01, so it is cleared before options[5] is tried alone.
    // Bit 0x10 there switches the stencil off.
    m->inputs.options[4] = 0;
    m->inputs.options[5] = 0x10;
    QoMtlApplyTargetMasks(m);
    EXPECT_EQ(RenderState(rs::kStencilEnable), 0u);
    // Bit 0x20 stops all colour and alpha writes and leaves just the top stencil bit, 128,
    // writable.
    m->inputs.options[5] = 0x20;
    QoMtlApplyTargetMasks(m);
    EXPECT_EQ(RenderState(rs::kColourWriteEnable), 0u);
    EXPECT_EQ(RenderState(rs::kStencilWriteMask), 128u);

    // Without UseHires the stencil reference comes out as plain 128, although stencilValue still
    // holds 10 from the last case. The write mask of 7 is colour without alpha.
    g_pcSettings.UseHires = 0;
    m->inputs.options[5] = 0;
    m->alphaByte = 0x08;
    QoMtlApplyTargetMasks(m);
    EXPECT_EQ(RenderState(rs::kColourWriteEnable), 7u);
    EXPECT_EQ(RenderState(rs::kStencilRef), 128u);
}

TEST_F(MtlStates, FadeForcesBlendingAndUploadsTheTint) {
    MakeMtlDevice(8, 8, 6);
    ASSERT_EQ(QoMtlInitEx(2), 1);
    QoMaterial* m = QoMtlCreate(-1, 0);
    m->alphaRef = 100;
    QoRndrDrawState.material = m;
    // The fade amount comes first in the record and is multiplied into the tint's alpha in place,
    // so the caller's record changes: 1.0 x 0.5 leaves 0.5.
    QoMtlFadeRecord r{0.5f, {1.0f, 1.0f, 1.0f, 1.0f}};
    QoMtlApplyFade(&r);
    EXPECT_EQ(r.tint[3], 0.5f);
    EXPECT_EQ(RenderState(rs::kZWriteEnable), 0u);
    EXPECT_EQ(RenderState(rs::kAlphaBlendEnable), 1u);  // blend 0 became 1
    EXPECT_EQ(RenderState(rs::kDestBlend), gfx::kBlendInvSrcAlpha);
    EXPECT_EQ(RenderState(rs::kAlphaRef), 100u);  // 100 x 2 x 0.5
    EXPECT_EQ(QoRndrDrawState.tintUploaded[3], 0.5f);

    // A fade of 1 has to undo the forced state: the material's own blend mode 0 and its depth
    // writes come back.
    QoMtlFadeRecord full{1.0f, {1.0f, 1.0f, 1.0f, 1.0f}};
    QoMtlApplyFade(&full);
    EXPECT_EQ(QoD3DStateCache.blendMode, 0);
    EXPECT_EQ(RenderState(rs::kZWriteEnable), 1u);

    // Blend mode 15 handles the fade differently: at a fade of 0 the tint's alpha is 0.5, not 0,
    // and the alpha test becomes strictly greater than 128.
    QoMtlSetBlendMode(m, 15);
    QoMtlFadeRecord cut{0.0f, {1.0f, 1.0f, 1.0f, 1.0f}};
    QoMtlApplyFade(&cut);
    EXPECT_EQ(cut.tint[3], 0.5f);
    EXPECT_EQ(RenderState(rs::kAlphaRef), 128u);
    EXPECT_EQ(RenderState(rs::kAlphaFunc), gfx::kCmpGreater);
}

TEST_F(MtlStates, FogIsSetOnlyForAVisibleRange) {
    MakeMtlDevice(8, 8, 2);
    // The fog record is filled in even when the device is left alone. Red and blue swap places and
    // the top byte is dropped, so 0xFF112233 is kept as 0x332211; the mode 3 is the top byte of
    // the fourth argument.
    QoRndrSetFog(10.0f, 10.0f, 0xFF112233u, 0x03000000u, 0);
    EXPECT_EQ(QoRndrFog.colour, 0x332211u);
    EXPECT_EQ(QoRndrFog.mode, 3);
    EXPECT_EQ(RenderState(rs::kFogColour), 0u);  // start equals end: nothing set
    QoRndrSetFog(1.0f, 50.0f, 0x02112233u, 0, 0);
    EXPECT_EQ(RenderState(rs::kFogColour), 0u);  // alpha below 3
    QoRndrSetFog(1.0f, 50.0f, 0xFF112233u, 0, 0);
    EXPECT_EQ(RenderState(rs::kFogColour), 0xFF332211u);
    EXPECT_EQ(MtlFloat(RenderState(rs::kFogEnd)), 50.0f);
    // Black goes to the device without losing the fog colour. Restoring sends the form kept in the
    // record, so the top byte is 0 and not the 0xFF of the direct call.
    QoRndrFogBlack();
    EXPECT_EQ(RenderState(rs::kFogColour), 0u);
    QoRndrFogRestore();
    EXPECT_EQ(RenderState(rs::kFogColour), 0x332211u);
    // The return value is the setting before the call: 0 at first, then the 1 that the first call
    // put in.
    EXPECT_EQ(QoRndrFogSetEnable(1), 0);
    EXPECT_EQ(QoRndrFogSetEnable(0), 1);
}

TEST_F(MtlStates, SamplerStates) {
    // The caps are replaced before the device is made, so that it comes up with anisotropic
    // filters and a limit of 4.
    gfx::Caps caps = gfx::test::defaultCaps();
    caps.maxAnisotropy = 4;
    caps.textureFilterCaps |= gfx::kFilterCapsMinAnisotropic | gfx::kFilterCapsMagAnisotropic;
    gfx::test::setCaps(&caps);
    MakeMtlDevice(8, 8, 2);
    ASSERT_EQ(QoMtlInitEx(2), 1);
    QoMaterial* m = QoMtlCreate(-1, 0);
    struct Bias {
        float in, out;
    };
    QoMtlSetTextMode(m, 3);  // the filter mode shares the bits
    // The bias is held between 0 and 15.96875, which is 16 less 1/32. These values are exact in
    // binary, so plain equality works.
    for (const Bias& b : {Bias{20.0f, 15.96875f}, Bias{-1.0f, 0.0f}, Bias{2.5f, 2.5f}}) {
        m->setup.filterLevel = b.in;
        QoRndrSetSamplerFilter(1, m);
        EXPECT_EQ(MtlFloat(SamplerState(1, gfx::ss::kMipMapLodBias)), b.out) << b.in;
    }
    // Mode 3 below shader level 6: linear.
    EXPECT_EQ(SamplerState(1, gfx::ss::kMinFilter), gfx::kFilterLinear);
    EXPECT_EQ(SamplerState(1, gfx::ss::kMagFilter), gfx::kFilterLinear);
    QoShaderLevel = 6;
    EXPECT_EQ(QoRndrMinFilterBest(), gfx::kFilterAnisotropic);

    // The two entries are the levels for a negative bias and for other biases. The wanted 16 is
    // cut to the device's 4, and a level of 0 is raised to 1, the lowest the device is given.
    QoRndrAnisotropy[0] = 16;
    QoRndrAnisotropy[1] = 0;
    QoRndrSetSamplerAnisotropy(0, 0, -1.0f);
    EXPECT_EQ(SamplerState(0, gfx::ss::kMaxAnisotropy), 4u);
    QoRndrSetSamplerAnisotropy(0, 0, 1.0f);
    EXPECT_EQ(SamplerState(0, gfx::ss::kMaxAnisotropy), 1u);

    // Seeding the descriptor with values other than 1 and 2 makes the first call reach the device
    // for both states. The repeat adds nothing, which gives before + 2.
    QoRndrSamplerDescs[2] = QoSamplerDesc{5, 6};
    const uint64_t before = Calls(gfx::Op::SetSamplerState);
    QoRndrSetSamplerAddress(2, 1, 2);
    QoRndrSetSamplerAddress(2, 1, 2);
    EXPECT_EQ(Calls(gfx::Op::SetSamplerState), before + 2);  // cached: one call per state
    EXPECT_EQ(QoRndrSamplerDescs[2].packed, ~0u);
    EXPECT_EQ(SamplerState(2, gfx::ss::kAddressU), gfx::kAddressClamp);
    EXPECT_EQ(SamplerState(2, gfx::ss::kAddressV), gfx::kAddressMirror);
    // Two calls with two states each send four more, so the count goes from before + 2 to before +
    // 6.
    QoRndrSetSamplerAddress(9, 3, 0);
    QoRndrSetSamplerAddress(9, 3, 0);
    EXPECT_EQ(Calls(gfx::Op::SetSamplerState), before + 6);  // not cached above sampler 7
}

TEST_F(MtlStates, LayerSamplingConstants) {
    ASSERT_EQ(QoMtlInitEx(2), 1);
    QoMaterial* m = QoMtlCreate(-1, 0);
    QoRndrAnisotropy[0] = 8;
    QoRndrAnisotropy[1] = 2;
    // The texture is static so that the address handed to the table outlives the test body, and it
    // is reset because a static keeps its contents if the test runs again.
    static QoTexture tex;
    tex = QoTexture{};
    tex.width = 32;
    tex.height = 16;
    const int32_t handle = QoTexTableAdd(&tex, nullptr, 0);
    // Entry 1 of the material's arrays is what argument 4 reads below, so the index and the
    // argument differ by three.
    m->shaderAttr.layerTexture[1] = handle;
    m->inputs.layerBias[1] = -0.5f;
    float a[4], b[4];
    QoMtlLayerSamplingConstants(4, m, a, b);
    EXPECT_EQ(a[0], 32.0f);
    EXPECT_EQ(a[1], 16.0f);
    EXPECT_EQ(a[2], 8.0f);  // a negative bias takes the first level
    EXPECT_EQ(b[0], -0.5f);
    EXPECT_EQ(b[2], 13.0f);
    // No texture was set for argument 3, so the width falls back to 128. Without a negative bias
    // the anisotropy is the second level, 2.
    QoMtlLayerSamplingConstants(3, m, a, b);
    EXPECT_EQ(a[0], 128.0f);
    EXPECT_EQ(a[2], 2.0f);
    QoMtlLayerSamplingConstants(7, m, a, b);
    EXPECT_EQ(a[2], 2.0f);
    EXPECT_EQ(b[0], 0.0f);
}

}  // namespace
