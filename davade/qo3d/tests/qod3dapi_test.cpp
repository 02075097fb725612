// The device-method family and its state cache: what reaches the device, what
// the cache keeps and forgets, and the members with their own rule.
#include "davade/qo3d/tests/devlayer_fixture.h"

#include "platform/gfx/x.h"

#include <bit>
#include <cstring>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

using D3DApi = DevLayerTest;

// Each state is set twice to one value, and the growth of the device's call count tells two kinds
// apart: 1 means the cache skipped the second set, 2 means the state is passed straight through.
TEST_F(D3DApi, ACachedRenderStateReachesTheDeviceOnce) {
    MakeDevice();
    struct Case {
        uint32_t state;
        uint32_t value;
        uint64_t reaches;  // calls for two sets of the same value
    };
    const Case cases[] = {
        {gfx::rs::kZEnable, 1, 1},           {gfx::rs::kColourWriteEnable3, 7, 1},
        {gfx::rs::kStencilWriteMask, 3, 1},  {gfx::rs::kLighting, 0, 2},
        {gfx::rs::kScissorTestEnable, 1, 2}, {gfx::rs::kFogEnable, 0, 2},
    };
    for (const Case& c : cases) {
        const uint64_t before = Calls(gfx::Op::SetRenderState);
        EXPECT_EQ(QoD3DSetRenderState(c.state, c.value), plat::kOk);
        // The 5 is planted between the two sets so that only the second one can change it. For
        // kZEnable that set is skipped and the 5 stays; for kLighting it reaches the device and
        // leaves -1.
        QoD3DStateCache.blendMode = 5;
        EXPECT_EQ(QoD3DSetRenderState(c.state, c.value), plat::kOk);
        EXPECT_EQ(Calls(gfx::Op::SetRenderState) - before, c.reaches) << c.state;
        // A call that reaches the device forgets the blend mode in force.
        EXPECT_EQ(QoD3DStateCache.blendMode, c.reaches == 2 ? -1 : 5) << c.state;
        EXPECT_EQ(RenderState(c.state), c.value);
    }
    // A cached state answers its slot in the cache. A state that is not cached answers -1, and so
    // does a number as large as 9999, so a caller has to test for -1 before using the slot as an
    // index.
    EXPECT_EQ(QoD3DRenderStateSlot(gfx::rs::kColourWriteEnable), 0);
    EXPECT_EQ(QoD3DRenderStateSlot(gfx::rs::kStencilWriteMask), 22);
    EXPECT_EQ(QoD3DRenderStateSlot(gfx::rs::kLighting), -1);
    EXPECT_EQ(QoD3DRenderStateSlot(9999), -1);
}

TEST_F(D3DApi, AllBitsSetIsAValueNotAnEmptyEntry) {
    MakeDevice();
    // Puts a different mask on the device first, so that the read-back below is all ones only if
    // the later set was really sent.
    QoD3DSetRenderState(gfx::rs::kStencilMask, 0xFF);
    QoRndrStateCacheReset();
    // The entry holds no value; a mask of all ones must still be sent.
    EXPECT_EQ(QoD3DSetRenderState(gfx::rs::kStencilMask, 0xFFFFFFFFu), plat::kOk);
    EXPECT_EQ(RenderState(gfx::rs::kStencilMask), 0xFFFFFFFFu);
    EXPECT_EQ(QoD3DSetRenderState(gfx::rs::kStencilMask, 0xFFFFFFFFu), plat::kOk);
    // One call for 0xFF and one for the first mask of all ones; the repeat is found in the cache.
    // Resetting the cache itself adds no call.
    EXPECT_EQ(Calls(gfx::Op::SetRenderState), 2u);
}

TEST_F(D3DApi, SamplerStatesAreCachedForSamplersZeroToSevenButTheBorder) {
    MakeDevice();
    // The record must start as something other than all ones, or the checks at the end could not
    // see that both fields were overwritten.
    QoRndrSamplerDescs[3] = QoSamplerDesc{0x12449d0, 0};
    struct Case {
        uint32_t sampler, type;
        uint64_t reaches;
    };
    // Samplers 3 and 7 are cached, while 8 and 9 lie past the last cached one. The border colour
    // and type 0 go to the device both times even on a sampler that is cached.
    const Case cases[] = {
        {3, gfx::ss::kMagFilter, 1}, {7, gfx::ss::kDmapOffset, 1}, {3, gfx::ss::kBorderColour, 2},
        {8, gfx::ss::kMagFilter, 2}, {9, gfx::ss::kAddressU, 2},   {0, 0, 2},
    };
    for (const Case& c : cases) {
        const uint64_t before = Calls(gfx::Op::SetSamplerState);
        QoD3DSetSamplerState(c.sampler, c.type, 2);
        QoD3DSetSamplerState(c.sampler, c.type, 2);
        EXPECT_EQ(Calls(gfx::Op::SetSamplerState) - before, c.reaches)
            << c.sampler << "/" << c.type;
    }
    // Every set marks the sampler's descriptor record.
    EXPECT_EQ(QoRndrSamplerDescs[3].packed, 0xFFFFFFFFu);
    EXPECT_EQ(QoRndrSamplerDescs[3].border, 0xFFFFFFFFu);
}

TEST_F(D3DApi, BindingsAreCachedAndForgottenWhereTheDeviceDropsThem) {
    MakeDevice();
    gfx::Texture* texture = nullptr;
    ASSERT_EQ(Dev()->createTexture(4, 4, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &texture),
              plat::kOk);
    gfx::VertexBuffer* vb = nullptr;
    ASSERT_EQ(Dev()->createVertexBuffer(64, 0, 0, gfx::kPoolManaged, &vb), plat::kOk);
    gfx::IndexBuffer* ib = nullptr;
    ASSERT_EQ(Dev()->createIndexBuffer(64, 0, gfx::kFormatIndex16, gfx::kPoolManaged, &ib),
              plat::kOk);
    const gfx::VertexElement elements[] = {{0, 0, gfx::kDeclFloat3, 0, gfx::kUsagePosition, 0},
                                           gfx::kDeclEnd};
    gfx::VertexDeclaration* decl = nullptr;
    ASSERT_EQ(Dev()->createVertexDeclaration(elements, &decl), plat::kOk);

    // The second pass binds exactly what the first did, so a count above 1 per binding comes from
    // one the cache does not cover.
    for (int i = 0; i < 2; ++i) {
        QoD3DSetTexture(4, texture);
        QoD3DSetTexture(5, texture);  // stage 5 is not cached
        QoD3DSetStreamSource(1, vb, 0, 16);
        QoD3DSetIndices(ib);
        QoD3DSetVertexDeclaration(decl);
    }
    // Stage 4 adds one call over both passes and stage 5 adds two, which makes 3.
    EXPECT_EQ(Calls(gfx::Op::SetTexture), 3u);
    EXPECT_EQ(Calls(gfx::Op::SetStreamSource), 1u);
    EXPECT_EQ(Calls(gfx::Op::SetIndices), 1u);
    EXPECT_EQ(Calls(gfx::Op::SetVertexDeclaration), 1u);
    // A stream differs in any of its three values.
    QoD3DSetStreamSource(1, vb, 0, 12);
    // The set before changed only the stride, from 16 to 12, and this one changes only the offset,
    // from 0 to 4. Both are sent, so the count goes from 1 to 3.
    QoD3DSetStreamSource(1, vb, 4, 12);
    EXPECT_EQ(Calls(gfx::Op::SetStreamSource), 3u);

    // An FVF forgets the declaration; an UP draw forgets indices and streams.
    QoD3DSetFVF(0x2);
    // The declaration is the same one as before, yet it must be sent because the FVF has replaced
    // it on the device. A cache that still held it would skip this set and leave the FVF in force.
    QoD3DSetVertexDeclaration(decl);
    EXPECT_EQ(Calls(gfx::Op::SetVertexDeclaration), 2u);
    const float tri[9] = {};
    // One triangle of three vertices at 12 bytes each uses exactly the nine floats.
    QoD3DDrawPrimitiveUP(gfx::kPrimitiveTriangleList, 1, tri, 12);
    EXPECT_EQ(QoD3DStateCache.indexBuffer, kQoCacheNone);
    EXPECT_EQ(QoD3DStateCache.streamBuffer[3], kQoCacheNone);
    // Buffer, offset and stride are those bound before the draw, so these two calls are sent only
    // because the draw emptied their entries.
    QoD3DSetIndices(ib);
    QoD3DSetStreamSource(1, vb, 4, 12);
    EXPECT_EQ(Calls(gfx::Op::SetIndices), 2u);
    EXPECT_EQ(Calls(gfx::Op::SetStreamSource), 4u);

    QoRndrReleaseDefaultPool(0);
    texture->release();
    vb->release();
    ib->release();
    // The declaration is taken off the device before the test gives up its reference to it.
    Dev()->setVertexDeclaration(nullptr);
    decl->release();
}

TEST_F(D3DApi, WithCachingOffEverySetIsSentAndTheCacheIsNotTrustedAfter) {
    MakeDevice();
    QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullCw);
    // Called without an argument, this flips the switch and answers the new setting: 0 for off, 1
    // for on.
    EXPECT_EQ(QoRndrSetStateCaching(), 0);
    QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullCcw);
    QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullCcw);
    EXPECT_EQ(Calls(gfx::Op::SetRenderState), 3u);
    // Back on, the value sent while off is not mistaken for the cached one.
    EXPECT_EQ(QoRndrSetStateCaching(), 1);
    // The cache last held kCullCw when it was turned off, while the device now has kCullCcw. If
    // the old entry were still believed, this set would be skipped and the read-back would give
    // kCullCcw.
    QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullCw);
    EXPECT_EQ(RenderState(gfx::rs::kCullMode), gfx::kCullCw);
}

TEST_F(D3DApi, MembersWithTheirOwnRule) {
    MakeDevice(320, 240, 0);
    // Buffers at shader level 0 are made for software processing.
    gfx::VertexBuffer* vb = nullptr;
    ASSERT_EQ(QoD3DCreateVertexBuffer(32, gfx::kUsageWriteOnly, 0, gfx::kPoolManaged, &vb),
              plat::kOk);
    gfx::VertexBufferDesc vdesc{};
    vb->getDesc(&vdesc);
    // The software flag is added to the caller's usage and does not replace it. The index buffer
    // below is asked for with usage 0 and so ends up with the flag alone.
    EXPECT_EQ(vdesc.usage, gfx::kUsageWriteOnly | gfx::kUsageSoftwareProcessing);
    vb->release();
    gfx::IndexBuffer* ib = nullptr;
    ASSERT_EQ(QoD3DCreateIndexBuffer(32, 0, gfx::kFormatIndex16, gfx::kPoolManaged, &ib),
              plat::kOk);
    gfx::IndexBufferDesc idesc{};
    ib->getDesc(&idesc);
    EXPECT_EQ(idesc.usage, gfx::kUsageSoftwareProcessing);
    ib->release();

    // Values answered as results; the N-patch mode without a call.
    EXPECT_EQ(QoD3DGetAvailableTextureMem(), 512u << 20);
    EXPECT_EQ(QoD3DGetNumberOfSwapChains(), 1u);
    EXPECT_EQ(QoD3DGetNPatchMode(), 0.0f);
    EXPECT_EQ(Calls(gfx::Op::GetNPatchMode), 0u);

    // Shaders are recorded, never skipped.
    QoD3DSetPixelShader(nullptr);
    QoD3DSetPixelShader(nullptr);
    EXPECT_EQ(Calls(gfx::Op::SetPixelShader), 2u);

    // A null viewport is ignored; another is kept as the manager's.
    EXPECT_EQ(QoD3DSetViewport(nullptr), plat::kInvalidCall);
    const gfx::Viewport v{8, 16, 64, 32, 0.0f, 1.0f};
    EXPECT_EQ(QoD3DSetViewport(&v), plat::kOk);
    EXPECT_EQ(QoDeviceRecord.viewport.y, 16u);
    EXPECT_EQ(QoDeviceRecord.viewport.height, 32u);

    // The device keeps no state blocks and offers no helper objects.
    gfx::StateBlock* block = reinterpret_cast<gfx::StateBlock*>(&block);
    // The pointer starts out non-null, so the null checked next shows that the refused call
    // cleared it.
    EXPECT_EQ(QoD3DEndStateBlock(&block), plat::kNotAvailable);
    EXPECT_EQ(block, nullptr);
    gfx::x::Font* font = nullptr;
    EXPECT_EQ(QoD3DXCreateFont(12, 0, 400, 1, false, "Arial", &font), plat::kNotAvailable);
    gfx::x::Effect* effect = nullptr;
    EXPECT_EQ(QoD3DXCreateEffect("x", 1, &effect), plat::kNotAvailable);
    gfx::x::RenderToSurface* rts = nullptr;
    EXPECT_EQ(QoD3DXCreateRenderToSurface(8, 8, gfx::kFormatA8R8G8B8, false, 0, &rts),
              plat::kNotAvailable);
    EXPECT_EQ(QoD3DLastResult(), plat::kNotAvailable);
    gfx::Texture* loaded = nullptr;
    EXPECT_EQ(QoD3DXCreateTextureFromFileInMemory("not an image", 12, &loaded), plat::kInvalidData);
    EXPECT_EQ(loaded, nullptr);
}

TEST_F(D3DApi, TheVertexMatrixOfThreeRowsReadsNoFurtherThanNineFloats) {
    MakeDevice();
    const float rows[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Each register takes four floats from the start of its row, so its fourth is the first of the
    // next row: register 10 gets 1, 2, 3, 4 and register 11 gets 4, 5, 6, 7. The last row has no
    // tenth float to read, so register 12 gets 7, 8, 9 and a 0.
    EXPECT_EQ(QoD3DSetVSMatrix3(10, rows), plat::kOk);
    float regs[12] = {};
    Dev()->getVertexShaderConstantF(10, regs, 3);
    const float expect[12] = {1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 0};
    EXPECT_EQ(std::memcmp(regs, expect, sizeof regs), 0);

    const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The sixteen floats fill registers 20 to 23 in the order given, without a transpose.
    EXPECT_EQ(QoD3DSetVSMatrix(20, m), plat::kOk);
    float four[16] = {};
    Dev()->getVertexShaderConstantF(20, four, 4);
    EXPECT_EQ(std::memcmp(four, m, sizeof m), 0);
}

TEST_F(D3DApi, LevelDescriptionsFillTheCallersRecord) {
    MakeDevice();
    gfx::Texture* texture = nullptr;
    // A level count of 0 asks for the whole chain: 16x8, 8x4, 4x2, 2x1 and 1x1, which are the 5
    // levels counted below. Level 2 is the 4x2 one.
    ASSERT_EQ(QoD3DCreateTexture(16, 8, 0, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &texture),
              plat::kOk);
    gfx::SurfaceDesc a{}, b{};
    // The answer is the caller's own record on success and null for a level past the end or a null
    // texture, so it doubles as the success check.
    EXPECT_EQ(QoD3DTexGetLevelDesc(texture, 0, &a), &a);
    EXPECT_EQ(QoD3DTexGetLevelDesc(texture, 2, &b), &b);
    // Two callers keep two answers.
    EXPECT_EQ(a.width, 16u);
    EXPECT_EQ(b.width, 4u);
    EXPECT_EQ(b.height, 2u);
    EXPECT_EQ(QoD3DTexGetLevelDesc(texture, 9, &a), nullptr);
    EXPECT_EQ(QoD3DTexGetLevelDesc(nullptr, 0, &a), nullptr);
    EXPECT_EQ(QoD3DTexGetLevelCount(texture), 5u);
    EXPECT_EQ(QoD3DTexGetLevelCount(nullptr), 0u);
    gfx::Surface* surface = nullptr;
    EXPECT_EQ(QoD3DTexGetSurfaceLevel(nullptr, 0, &surface), plat::kInvalidCall);
    EXPECT_EQ(QoD3DTexGetSurfaceLevel(texture, 1, &surface), plat::kOk);
    QoD3DReleaseResource(surface);
    EXPECT_EQ(QoD3DReleaseResource(texture), 0u);
    EXPECT_EQ(QoD3DReleaseResource(nullptr), 0u);
}

TEST_F(D3DApi, WithoutADeviceNothingIsCalled) {
    EXPECT_EQ(QoD3DSetRenderState(gfx::rs::kZEnable, 1), plat::kInvalidCall);
    // A refused set must leave the cache empty. A value recorded here would make the same set look
    // already sent once a device exists.
    EXPECT_EQ(QoD3DStateCache.renderState[4], kQoCacheNone);
    EXPECT_EQ(QoD3DSetTexture(0, nullptr), plat::kInvalidCall);
    EXPECT_EQ(QoD3DClear(0, nullptr, gfx::kClearTarget, 0, 1.0f, 0), plat::kInvalidCall);
    EXPECT_EQ(QoD3DLastResult(), plat::kInvalidCall);
    EXPECT_EQ(QoD3DShowCursor(1), 0);
    EXPECT_EQ(QoD3DGetAvailableTextureMem(), 0u);
    gfx::Texture* texture = reinterpret_cast<gfx::Texture*>(&texture);
    // Without a device the answer is kInvalidCall, before the data matters, and the output pointer
    // is still cleared from its non-null start.
    EXPECT_EQ(QoD3DXCreateTextureFromFileInMemory("x", 1, &texture), plat::kInvalidCall);
    EXPECT_EQ(texture, nullptr);
}

}  // namespace
