// Kept states and their ranges, clears, and the draw seam.
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/device_state.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/format.h"
#include "platform/gfx/tests/gfx_fixture.h"

namespace {

using plat::kInvalidCall;
using plat::kOk;

using GfxStates = GfxFixture;

// The defaults come first because the rest of this test writes states. Reading them after a write
// would no longer show what a new device starts with.
TEST_F(GfxStates, RenderSamplerAndStageStatesReadBack) {
    struct Default {
        uint32_t state, value;
    };
    // A render state is always a 32-bit word, so a float state such as the fog end is compared by
    // its bit pattern, not by a converted number.
    const Default defaults[] = {
        {gfx::rs::kZEnable, 1},
        {gfx::rs::kCullMode, gfx::kCullCcw},
        {gfx::rs::kZFunc, gfx::kCmpLessEqual},
        {gfx::rs::kColourWriteEnable, 0xF},
        {gfx::rs::kSrcBlend, gfx::kBlendOne},
        {gfx::rs::kStencilMask, 0xFFFFFFFFu},
        {gfx::rs::kLighting, 1},
        {gfx::rs::kScissorTestEnable, 0},
        {gfx::rs::kFogEnd, std::bit_cast<uint32_t>(1.0f)},
    };
    for (const Default& d : defaults) {
        uint32_t v = 0;
        ASSERT_EQ(device->getRenderState(d.state, &v), kOk);
        EXPECT_EQ(v, d.value) << "state " << d.state;
    }
    // The written value depends on the state number, so two states sharing one slot would show up:
    // 7 stores 22, 168 stores 505 and 255 stores 766.
    for (uint32_t state : {7u, 168u, 192u, 209u, 255u}) {
        ASSERT_EQ(device->setRenderState(state, state * 3 + 1), kOk);
        uint32_t v = 0;
        ASSERT_EQ(device->getRenderState(state, &v), kOk);
        EXPECT_EQ(v, state * 3 + 1);
    }
    // State numbers 0 and 256 fall just outside the accepted range; 255 above is its last number.
    EXPECT_EQ(device->setRenderState(0, 1), kInvalidCall);
    EXPECT_EQ(device->setRenderState(256, 1), kInvalidCall);

    // The bias is a float passed through a 32-bit argument. -10.0f travels as 0xC1200000 and must
    // come back with the same bits, with no integer conversion on the way.
    const uint32_t bias = std::bit_cast<uint32_t>(-10.0f);
    // Sampler numbers form two separate runs. The accepted numbers tested here are the ends of
    // those runs, 0 and 15, then 257 and 260.
    for (uint32_t sampler : {0u, 15u, 257u, 260u}) {
        uint32_t v = 0;
        ASSERT_EQ(device->getSamplerState(sampler, gfx::ss::kAddressU, &v), kOk);
        EXPECT_EQ(v, gfx::kAddressWrap);
        ASSERT_EQ(device->getSamplerState(sampler, gfx::ss::kMagFilter, &v), kOk);
        EXPECT_EQ(v, gfx::kFilterPoint);
        ASSERT_EQ(device->setSamplerState(sampler, gfx::ss::kMipMapLodBias, bias), kOk);
        ASSERT_EQ(device->getSamplerState(sampler, gfx::ss::kMipMapLodBias, &v), kOk);
        EXPECT_EQ(v, bias);
    }
    // These are the neighbours of the two runs: 16 is past the first, 256 is just before the
    // second and 261 just after it. A single upper bound check would wrongly let 16 and 256
    // through.
    for (uint32_t sampler : {16u, 256u, 261u})
        EXPECT_EQ(device->setSamplerState(sampler, gfx::ss::kAddressU, 3), kInvalidCall);
    // Sampler states count from 1, so 0 is refused, and kCount is one past the last, so it is
    // refused as well.
    EXPECT_EQ(device->setSamplerState(0, 0, 3), kInvalidCall);
    EXPECT_EQ(device->setSamplerState(0, gfx::ss::kCount, 3), kInvalidCall);

    uint32_t v = 0;
    // Stages do not share one default. Stage 0 modulates and stage 1 is disabled, while the
    // coordinate index starts as the stage's own number, so stage 5 reads 5.
    ASSERT_EQ(device->getTextureStageState(0, gfx::tss::kColourOp, &v), kOk);
    EXPECT_EQ(v, gfx::kTopModulate);
    ASSERT_EQ(device->getTextureStageState(1, gfx::tss::kColourOp, &v), kOk);
    EXPECT_EQ(v, gfx::kTopDisable);
    ASSERT_EQ(device->getTextureStageState(5, gfx::tss::kTexCoordIndex, &v), kOk);
    EXPECT_EQ(v, 5u);
    ASSERT_EQ(device->setTextureStageState(7, gfx::tss::kConstant, 0x12345678), kOk);
    ASSERT_EQ(device->getTextureStageState(7, gfx::tss::kConstant, &v), kOk);
    EXPECT_EQ(v, 0x12345678u);
    // Stage 7 is the last one and 8 is refused. The second call uses a good stage with a state
    // number one past the end, so the two bounds are tested apart.
    EXPECT_EQ(device->setTextureStageState(8, gfx::tss::kColourOp, 1), kInvalidCall);
    EXPECT_EQ(device->setTextureStageState(0, gfx::tss::kCount, 1), kInvalidCall);

    // Textures on the same samplers.
    gfx::Texture* t = nullptr;
    // setTexture takes the same sampler numbers as setSamplerState: 260 works and 16 does not.
    // Binding null empties the slot, which is done before the test gives up its reference.
    ASSERT_EQ(device->createTexture(2, 2, 1, 0, gfx::kFormatL8, gfx::kPoolManaged, &t), kOk);
    EXPECT_EQ(device->setTexture(260, t), kOk);
    EXPECT_EQ(device->setTexture(16, t), kInvalidCall);
    EXPECT_EQ(device->setTexture(260, nullptr), kOk);
    t->release();
}

// Builds a scale with a translation in the fourth row, the layout for row vectors. A diagonal of 1
// gives a pure translation, and zero offsets give a pure uniform scale. The last diagonal element
// stays 1 whatever the scale, so the offsets keep their size.
gfx::Matrix gfxStatesMatrix(float diagonal, float tx, float ty, float tz) {
    gfx::Matrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = diagonal;
    m.m[3][3] = 1.0f;
    m.m[3][0] = tx;
    m.m[3][1] = ty;
    m.m[3][2] = tz;
    return m;
}

TEST_F(GfxStates, TransformsViewportScissorAndTargets) {
    gfx::Matrix m;
    // The 256th world matrix can be read before anything sets it, and it starts as the identity.
    ASSERT_EQ(device->getTransform(gfx::kTransformWorld + 255, &m), kOk);
    EXPECT_EQ(m.m[0][0], 1.0f);
    EXPECT_EQ(m.m[0][1], 0.0f);
    for (uint32_t bad : {0u, 4u, 24u, 512u})
        EXPECT_EQ(device->setTransform(bad, &m), kInvalidCall) << bad;
    // multiplyTransform puts the given matrix first: scale, then translate.
    gfx::Matrix translate = gfxStatesMatrix(1.0f, 1.0f, 2.0f, 3.0f);
    gfx::Matrix scale = gfxStatesMatrix(2.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_EQ(device->setTransform(gfx::kTransformWorld, &translate), kOk);
    ASSERT_EQ(device->multiplyTransform(gfx::kTransformWorld, &scale), kOk);
    ASSERT_EQ(device->getTransform(gfx::kTransformWorld, &m), kOk);
    EXPECT_EQ(m.m[0][0], 2.0f);
    // The offset shows the order of the product. Scale times translate leaves x at 1 and z at 3;
    // the other order would scale the offsets too and give 2 and 6.
    EXPECT_EQ(m.m[3][0], 1.0f);
    EXPECT_EQ(m.m[3][2], 3.0f);

    // The fields are x, y, width, height, then the depth range. This one ends at 10 across and 12
    // down, inside the 16 by 16 target.
    gfx::Viewport vp{2, 3, 8, 9, 0.25f, 0.75f};
    ASSERT_EQ(device->setViewport(&vp), kOk);
    gfx::Viewport back;
    ASSERT_EQ(device->getViewport(&back), kOk);
    EXPECT_EQ(std::memcmp(&vp, &back, sizeof(vp)), 0);
    // One fault per row: 10 + 8 = 18 runs past the right edge, a height of 17 is one too many,
    // -0.5 lies below the depth range, and NaN needs care because ordinary range comparisons with
    // it are false.
    const gfx::Viewport bad[] = {{10, 0, 8, 8, 0.0f, 1.0f},
                                 {0, 0, 16, 17, 0.0f, 1.0f},
                                 {0, 0, 8, 8, -0.5f, 1.0f},
                                 {0, 0, 8, 8, 0.0f, std::nanf("")}};
    for (const gfx::Viewport& b : bad)
        EXPECT_EQ(device->setViewport(&b), kInvalidCall);

    gfx::Rect scissor{1, 2, 3, 4};
    ASSERT_EQ(device->setScissorRect(&scissor), kOk);
    gfx::Rect r;
    ASSERT_EQ(device->getScissorRect(&r), kOk);
    EXPECT_EQ(r.right, 3);
    // The left edge, 3, lies beyond the right edge, 1. Such a rectangle is refused, not swapped
    // round or treated as empty.
    gfx::Rect inverted{3, 0, 1, 4};
    EXPECT_EQ(device->setScissorRect(&inverted), kInvalidCall);

    // Binding target 0 resets the viewport and the scissor rectangle.
    gfx::Surface* target = nullptr;
    gfx::Surface* plainSurface = nullptr;
    ASSERT_EQ(device->createRenderTarget(8, 4, gfx::kFormatR32F, 0, 0, false, &target), kOk);
    ASSERT_EQ(device->createOffscreenPlainSurface(8, 4, gfx::kFormatA8R8G8B8, gfx::kPoolSystemMem,
                                                  &plainSurface),
              kOk);
    // The viewport set earlier was 8 by 9 with a far depth of 0.75. After the bind it must be 8 by
    // 4, the size of the new target, with the far depth back at 1.
    ASSERT_EQ(device->setRenderTarget(0, target), kOk);
    ASSERT_EQ(device->getViewport(&back), kOk);
    EXPECT_EQ(back.width, 8u);
    EXPECT_EQ(back.height, 4u);
    EXPECT_EQ(back.maxZ, 1.0f);
    ASSERT_EQ(device->getScissorRect(&r), kOk);
    EXPECT_EQ(r.bottom, 4);
    // Target 0 may not be emptied, index 4 is past the last slot, a plain surface cannot be a
    // target, and a colour surface cannot serve as depth.
    EXPECT_EQ(device->setRenderTarget(0, nullptr), kInvalidCall);
    EXPECT_EQ(device->setRenderTarget(4, target), kInvalidCall);
    EXPECT_EQ(device->setRenderTarget(1, plainSurface), kInvalidCall);
    EXPECT_EQ(device->setDepthStencilSurface(target), kInvalidCall);
    gfx::Surface* got = nullptr;
    // An empty slot is reported as a failed call, not as success with a null surface. The depth
    // surface getter below behaves the same way once nothing is bound.
    EXPECT_EQ(device->getRenderTarget(1, &got), kInvalidCall);
    ASSERT_EQ(device->setRenderTarget(3, target), kOk);
    ASSERT_EQ(device->getRenderTarget(3, &got), kOk);
    EXPECT_EQ(got, target);
    // The getter's reference is given back here. The one from createRenderTarget is separate and
    // is released at the end of the test.
    got->release();
    // Unlike target 0, this slot accepts null, which unbinds it.
    ASSERT_EQ(device->setRenderTarget(3, nullptr), kOk);
    ASSERT_EQ(device->setDepthStencilSurface(nullptr), kOk);
    EXPECT_EQ(device->getDepthStencilSurface(&got), kInvalidCall);
    target->release();
    plainSurface->release();
}

TEST_F(GfxStates, StreamsDeclarationsShadersAndConstants) {
    gfx::VertexBuffer* vb = nullptr;
    ASSERT_EQ(device->createVertexBuffer(64, 0, 0, gfx::kPoolManaged, &vb), kOk);
    ASSERT_EQ(device->setStreamSource(3, vb, 8, 16), kOk);
    // Stream 3 is the last one, so 4 is refused. The next line uses a good stream and fails on its
    // byte offset: 2 is refused where 8 was accepted.
    EXPECT_EQ(device->setStreamSource(4, vb, 0, 16), kInvalidCall);
    EXPECT_EQ(device->setStreamSource(0, vb, 2, 16), kInvalidCall);
    gfx::VertexBuffer* got = nullptr;
    uint32_t offset = 0;
    uint32_t stride = 0;
    ASSERT_EQ(device->getStreamSource(3, &got, &offset, &stride), kOk);
    EXPECT_EQ(got, vb);
    EXPECT_EQ(offset, 8u);
    EXPECT_EQ(stride, 16u);
    got->release();
    // The frequency word joins a flag with a count, here indexed data repeated 5 times. Stream 0
    // may carry the indexed flag but not the instance flag, and a plain 0 is refused. An untouched
    // stream reads 1.
    ASSERT_EQ(device->setStreamSourceFreq(0, gfx::kStreamIndexedData | 5), kOk);
    ASSERT_EQ(device->setStreamSourceFreq(1, gfx::kStreamInstanceData | 1), kOk);
    EXPECT_EQ(device->setStreamSourceFreq(0, gfx::kStreamInstanceData | 1), kInvalidCall);
    EXPECT_EQ(device->setStreamSourceFreq(2, 0), kInvalidCall);
    uint32_t freq = 0;
    ASSERT_EQ(device->getStreamSourceFreq(0, &freq), kOk);
    EXPECT_EQ(freq, gfx::kStreamIndexedData | 5);
    ASSERT_EQ(device->getStreamSourceFreq(3, &freq), kOk);
    EXPECT_EQ(freq, 1u);
    vb->release();

    // Setting a format word forgets the declaration, and the other way round.
    const gfx::VertexElement elements[] = {{0, 0, gfx::kDeclFloat3, 0, gfx::kUsagePosition, 0},
                                           gfx::kDeclEnd};
    gfx::VertexDeclaration* decl = nullptr;
    ASSERT_EQ(device->createVertexDeclaration(elements, &decl), kOk);
    ASSERT_EQ(device->setVertexDeclaration(decl), kOk);
    ASSERT_EQ(device->setFVF(0x42), kOk);
    // The variable starts as a non-null pointer so that the null checked below must have been
    // written by the getter. The format word below starts at 1 for the same reason.
    gfx::VertexDeclaration* bound = decl;
    ASSERT_EQ(device->getVertexDeclaration(&bound), kOk);
    EXPECT_EQ(bound, nullptr);
    ASSERT_EQ(device->setVertexDeclaration(decl), kOk);
    uint32_t fvf = 1;
    ASSERT_EQ(device->getFVF(&fvf), kOk);
    EXPECT_EQ(fvf, 0u);
    decl->release();

    const std::vector<uint8_t> code = compiledShader("vs_1_1");
    gfx::VertexShader* vs = nullptr;
    ASSERT_EQ(device->createVertexShader(code.data(), code.size(), &vs), kOk);
    ASSERT_EQ(device->setVertexShader(vs), kOk);
    // The test drops its reference while the shader is bound, so the binding alone has to keep it
    // alive. The getter then returns a shader whose code still equals the compiled bytes.
    vs->release();
    gfx::VertexShader* current = nullptr;
    ASSERT_EQ(device->getVertexShader(&current), kOk);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->code(), code);
    current->release();

    // Constant files: 256 vertex and 224 pixel float registers, 16 int and bool.
    const float f8[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const int32_t i8[8] = {1, -2, 3, -4, 5, -6, 7, -8};
    const int32_t bools[2] = {7, 0};
    // The count is in registers, and start plus count may reach the file size but not pass it: 255
    // + 1 = 256 fits and 255 + 2 = 257 does not. For pixel shaders, 222 + 2 = 224 fits and 223 + 2
    // = 225 does not.
    EXPECT_EQ(device->setVertexShaderConstantF(255, f8, 1), kOk);
    EXPECT_EQ(device->setVertexShaderConstantF(255, f8, 2), kInvalidCall);
    EXPECT_EQ(device->setPixelShaderConstantF(222, f8, 2), kOk);
    EXPECT_EQ(device->setPixelShaderConstantF(223, f8, 2), kInvalidCall);
    // Integer registers hold four values, so eight values fill two of them; a bool register holds
    // one. With 16 registers, 14 + 2 just fits and 15 + 2 is refused.
    EXPECT_EQ(device->setVertexShaderConstantI(14, i8, 2), kOk);
    EXPECT_EQ(device->setPixelShaderConstantI(15, i8, 2), kInvalidCall);
    EXPECT_EQ(device->setPixelShaderConstantB(14, bools, 2), kOk);
    EXPECT_EQ(device->setVertexShaderConstantB(15, bools, 2), kInvalidCall);
    EXPECT_EQ(device->setVertexShaderConstantF(0, nullptr, 1), kInvalidCall);
    float fOut[8] = {};
    ASSERT_EQ(device->getPixelShaderConstantF(222, fOut, 2), kOk);
    EXPECT_EQ(std::memcmp(fOut, f8, sizeof(f8)), 0);
    ASSERT_EQ(device->getVertexShaderConstantF(255, fOut, 1), kOk);
    EXPECT_EQ(fOut[3], 4.0f);
    int32_t iOut[8] = {};
    ASSERT_EQ(device->getVertexShaderConstantI(14, iOut, 2), kOk);
    EXPECT_EQ(std::memcmp(iOut, i8, sizeof(i8)), 0);
    ASSERT_EQ(device->getPixelShaderConstantB(14, iOut, 2), kOk);
    // Bools are normalised when kept: the 7 that was set reads back as 1, while 0 stays 0.
    EXPECT_EQ(iOut[0], 1);
    EXPECT_EQ(iOut[1], 0);
}

TEST_F(GfxStates, TheRestOfTheKeptValues) {
    gfx::Light light{};
    // A light does not exist until something sets or enables it, so both getters fail for index 3.
    // Enabling it creates a directional light pointing along positive z.
    EXPECT_EQ(device->getLight(3, &light), kInvalidCall);
    bool on = true;
    EXPECT_EQ(device->getLightEnable(3, &on), kInvalidCall);
    ASSERT_EQ(device->lightEnable(3, true), kOk);  // a default light appears
    ASSERT_EQ(device->getLight(3, &light), kOk);
    EXPECT_EQ(light.type, gfx::kLightDirectional);
    EXPECT_EQ(light.direction.z, 1.0f);
    light.type = gfx::kLightSpot;
    light.range = 12.5f;
    ASSERT_EQ(device->setLight(3, &light), kOk);
    gfx::Light back{};
    ASSERT_EQ(device->getLight(3, &back), kOk);
    EXPECT_EQ(back.range, 12.5f);
    ASSERT_EQ(device->getLightEnable(3, &on), kOk);
    EXPECT_TRUE(on);
    // Type 0 is no valid light type, so the call fails although index 4 itself is as usable as 3.
    light.type = 0;
    EXPECT_EQ(device->setLight(4, &light), kInvalidCall);

    gfx::Material material{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}, 20.0f};
    ASSERT_EQ(device->setMaterial(&material), kOk);
    gfx::Material gotMaterial{};
    ASSERT_EQ(device->getMaterial(&gotMaterial), kOk);
    EXPECT_EQ(gotMaterial.power, 20.0f);

    const float plane[4] = {0, 1, 0, -2};
    float gotPlane[4] = {};
    // Plane 5 is the last one; 6 is refused.
    ASSERT_EQ(device->setClipPlane(5, plane), kOk);
    EXPECT_EQ(device->setClipPlane(6, plane), kInvalidCall);
    ASSERT_EQ(device->getClipPlane(5, gotPlane), kOk);
    EXPECT_EQ(gotPlane[3], -2.0f);
    gfx::ClipStatus status{0x3, 0x1};
    gfx::ClipStatus gotStatus{};
    ASSERT_EQ(device->setClipStatus(&status), kOk);
    ASSERT_EQ(device->getClipStatus(&gotStatus), kOk);
    EXPECT_EQ(gotStatus.clipUnion, 0x3u);

    gfx::PaletteEntry palette[256] = {};
    palette[255] = {1, 2, 3, 4};
    gfx::PaletteEntry gotPalette[256];
    // A palette cannot be read until its entries have been set. The last entry, 255, is the one
    // checked, which shows that the copy covers the full 256 entries.
    EXPECT_EQ(device->getPaletteEntries(9, gotPalette), kInvalidCall);
    ASSERT_EQ(device->setPaletteEntries(9, palette), kOk);
    ASSERT_EQ(device->getPaletteEntries(9, gotPalette), kOk);
    EXPECT_EQ(gotPalette[255].flags, 4);
    ASSERT_EQ(device->setCurrentTexturePalette(9), kOk);
    uint32_t current = 0;
    ASSERT_EQ(device->getCurrentTexturePalette(&current), kOk);
    EXPECT_EQ(current, 9u);

    EXPECT_EQ(device->getNPatchMode(), 0.0f);
    ASSERT_EQ(device->setNPatchMode(3.0f), kOk);
    EXPECT_EQ(device->getNPatchMode(), 3.0f);
    ASSERT_EQ(device->setSoftwareVertexProcessing(true), kOk);
    EXPECT_TRUE(device->getSoftwareVertexProcessing());
    EXPECT_EQ(device->setDialogBoxMode(true), kOk);
}

// Reads single pixels straight from the device's own colour and depth surfaces, so a test sees
// what a clear wrote without a lock or a copy.
class GfxClear : public GfxFixture {
protected:
    uint32_t colourAt(uint32_t x, uint32_t y) { return pixel32(back(), x, y); }
    uint32_t depthAt(uint32_t x, uint32_t y) { return pixel32(depth(), x, y); }
    // These are the surfaces the device was created with, not whatever is bound at the moment. The
    // pointers are borrowed from the device's state, so callers must not release them.
    gfx::Surface* back() { return device->state().backBuffer; }
    gfx::Surface* depth() { return device->state().autoDepthStencil; }
};

TEST_F(GfxClear, WholeTargetDepthAndStencil) {
    ASSERT_EQ(device->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil,
                            0xFF102030, 0.5f, 7),
              kOk);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            ASSERT_EQ(colourAt(x, y), 0xFF102030u);
            // Depth fills the upper 24 bits and stencil the low 8. 0.5 of 16777215 is 8388607.5,
            // which rounds up to 8388608, so with stencil 7 the word is 0x80000007.
            ASSERT_EQ(depthAt(x, y), (8388608u << 8) | 7u);
        }
    }
    // Depth alone keeps the stencil; stencil alone keeps the depth.
    ASSERT_EQ(device->clear(0, nullptr, gfx::kClearZBuffer, 0, 1.0f, 0), kOk);
    EXPECT_EQ(depthAt(3, 3), 0xFFFFFF07u);
    // The stencil value is cut to its low 8 bits, 0x1C2 becoming 0xC2, and the depth argument 0.0
    // is ignored.
    ASSERT_EQ(device->clear(0, nullptr, gfx::kClearStencil, 0, 0.0f, 0x1C2), kOk);
    EXPECT_EQ(depthAt(3, 3), 0xFFFFFFC2u);

    gfx::Rect r{0, 0, 1, 1};
    // Three bad arguments in turn: a count of 1 without a rectangle, an unknown flag bit, and a
    // depth above 1.
    EXPECT_EQ(device->clear(1, nullptr, gfx::kClearTarget, 0, 1.0f, 0), kInvalidCall);
    EXPECT_EQ(device->clear(1, &r, 0x8, 0, 1.0f, 0), kInvalidCall);
    EXPECT_EQ(device->clear(0, nullptr, gfx::kClearZBuffer, 0, 1.5f, 0), kInvalidCall);
    ASSERT_EQ(device->setDepthStencilSurface(nullptr), kOk);
    // Clearing stencil needs a bound depth surface and fails without one. A colour clear does not
    // need it and still succeeds.
    EXPECT_EQ(device->clear(0, nullptr, gfx::kClearStencil, 0, 1.0f, 0), kInvalidCall);
    EXPECT_EQ(device->clear(0, nullptr, gfx::kClearTarget, 0xFFFFFFFF, 1.0f, 0), kOk);
}

TEST_F(GfxClear, RectanglesViewportAndScissor) {
    ASSERT_EQ(device->clear(0, nullptr, gfx::kClearTarget, 0, 1.0f, 0), kOk);
    gfx::Viewport vp{4, 4, 8, 8, 0.0f, 1.0f};
    ASSERT_EQ(device->setViewport(&vp), kOk);
    // The viewport covers 4 to 11 both ways. It cuts the first rectangle to pixels 4 and 5, and
    // the second to 10 and 11. The second also runs past the 16-pixel target, which is no error.
    const gfx::Rect rects[] = {{0, 0, 6, 6}, {10, 10, 20, 20}};
    ASSERT_EQ(device->clear(2, rects, gfx::kClearTarget, 0xFFFFFFFF, 1.0f, 0), kOk);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            bool inside =
                (x >= 4 && x < 6 && y >= 4 && y < 6) || (x >= 10 && x < 12 && y >= 10 && y < 12);
            ASSERT_EQ(colourAt(x, y), inside ? 0xFFFFFFFFu : 0u) << x << "," << y;
        }
    }
    // With the scissor test on, the scissor rectangle cuts the viewport too;
    // with it off, the rectangle is ignored.
    gfx::Viewport full{0, 0, 16, 16, 0.0f, 1.0f};
    ASSERT_EQ(device->setViewport(&full), kOk);
    gfx::Rect scissor{5, 6, 7, 16};
    ASSERT_EQ(device->setScissorRect(&scissor), kOk);
    // The scissor rectangle is already set but its test is still off, so this clear reaches the
    // corner pixel and gives the later loop a known background of 0x11 and depth 0.
    ASSERT_EQ(device->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0x11, 0.0f, 0),
              kOk);
    EXPECT_EQ(colourAt(0, 0), 0x11u);
    ASSERT_EQ(device->setRenderState(gfx::rs::kScissorTestEnable, 1), kOk);
    ASSERT_EQ(device->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0x22, 1.0f, 0),
              kOk);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            // Right and bottom edges are exclusive, so the rectangle covers columns 5 and 6, from
            // row 6 down to the last row, 15.
            bool inside = x >= 5 && x < 7 && y >= 6;
            ASSERT_EQ(colourAt(x, y), inside ? 0x22u : 0x11u) << x << "," << y;
            // Neither clear touches stencil, so the low byte must still be the zero it held
            // before. Inside the rectangle, depth 1.0 gives 0xFFFFFF above it.
            ASSERT_EQ(depthAt(x, y), inside ? 0xFFFFFF00u : 0u) << x << "," << y;
        }
    }
}

TEST_F(GfxClear, EveryBoundTargetInItsFormat) {
    // One target slot per format. The length of the expected bytes doubles as the pixel size when
    // the last pixel is located further down.
    struct Case {
        gfx::Format format;
        uint32_t index;
        std::vector<uint8_t> value;  // the first pixel's bytes
    };
    // Colour 0x80FF4000: alpha 128, red 255, green 64, blue 0.
    const Case cases[] = {
        {gfx::kFormatR5G6B5, 1, {0x00, 0xFA}},
        {gfx::kFormatA2R10G10B10, 2, {0x00, 0x04, 0xF4, 0xBF}},
        {gfx::kFormatA16B16G16R16F, 3, {0x00, 0x3C, 0x04, 0x34, 0x00, 0x00, 0x04, 0x38}},
    };
    // Filled in the order of the cases, so one index serves both lists in the checking loop.
    std::vector<gfx::Texture*> textures;
    for (const Case& c : cases) {
        gfx::Texture* t = nullptr;
        ASSERT_EQ(device->createTexture(4, 4, 1, gfx::kUsageRenderTarget, c.format,
                                        gfx::kPoolDefault, &t),
                  kOk);
        ASSERT_EQ(device->setRenderTarget(c.index, t->level(0)), kOk);
        textures.push_back(t);
    }
    // A single clear fills the 16 by 16 back buffer and the three 4 by 4 textures, converting the
    // colour for each format.
    ASSERT_EQ(device->clear(0, nullptr, gfx::kClearTarget, 0x80FF4000, 1.0f, 0), kOk);
    EXPECT_EQ(colourAt(15, 15), 0x80FF4000u);
    for (size_t i = 0; i < textures.size(); ++i) {
        gfx::Surface* s = textures[i]->level(0);
        const std::vector<uint8_t>& want = cases[i].value;
        EXPECT_EQ(std::vector<uint8_t>(s->bits(), s->bits() + want.size()), want)
            << "format " << cases[i].format;
        // Compares the pixel at column 3, row 3, the last of the 4 by 4 level. The row step uses
        // the pitch because rows may be wider than their pixels; for R5G6B5 the offset is three
        // pitches plus 6 bytes.
        EXPECT_EQ(
            std::memcmp(s->bits() + 3 * s->pitch() + 3 * want.size(), want.data(), want.size()), 0);
        ASSERT_EQ(device->setRenderTarget(cases[i].index, nullptr), kOk);
        textures[i]->release();
    }
}

TEST(GfxFormat, HalvesRoundToNearestEven) {
    // 65520 lies halfway between 65504, the largest finite half, and 65536, so it becomes
    // infinity. 1.00048828125 lies halfway between 0x3C00 and 0x3C01 and goes to the even 0x3C00.
    // 0x0001 is the smallest subnormal and 0x0400 the smallest normal half.
    const struct {
        float value;
        uint16_t half;
    } cases[] = {{0.0f, 0x0000},          {-0.0f, 0x8000},        {1.0f, 0x3C00},
                 {65504.0f, 0x7BFF},      {65520.0f, 0x7C00},     {1e-8f, 0x0000},
                 {5.9604645e-8f, 0x0001}, {1.0009766f, 0x3C01},   {1.00048828125f, 0x3C00},
                 {-2.5f, 0xC100},         {6.1035156e-5f, 0x0400}};
    for (const auto& c : cases) {
        EXPECT_EQ(gfx::floatToHalf(c.value), c.half) << c.value;
        // Three inputs cannot make the round trip, since they became infinity, zero and exactly 1.
        // The other values are exact halves and must return unchanged.
        if (c.half != 0x7C00 && c.value != 1e-8f && c.value != 1.00048828125f) {
            EXPECT_EQ(gfx::halfToFloat(c.half), c.value) << c.value;
        }
    }
    float rgba[4];
    // A luminance format has one channel, so red and blue must match, and with no stored alpha it
    // unpacks as 1.
    gfx::unpackColour(gfx::kFormatL8, "\x40", rgba);
    EXPECT_EQ(rgba[0], rgba[2]);
    EXPECT_EQ(rgba[3], 1.0f);
}

// The draw seam: what the rasteriser would receive.
std::vector<gfx::DrawCall> g_gfxStatesDraws;

// Stands in for the rasteriser. It keeps the calls in a global list because a plain function has
// no fixture to write to. Pointers inside a kept call still refer to the caller's memory, so that
// memory must outlive the checks.
plat::Result gfxStatesRecordDraw(gfx::Device&, const gfx::DrawCall& call) {
    g_gfxStatesDraws.push_back(call);
    return kOk;
}

TEST_F(GfxStates, DrawsAreCheckedCountedAndHandedOn) {
    g_gfxStatesDraws.clear();
    gfx::setDrawHandler(gfxStatesRecordDraw);
    // The counts checked at the end start from here, so a counted call added below changes the
    // expected numbers.
    device->resetStats();
    EXPECT_EQ(device->drawPrimitive(gfx::kPrimitiveTriangleList, 0, 2), kInvalidCall);  // no scene
    ASSERT_EQ(device->beginScene(), kOk);
    EXPECT_EQ(device->beginScene(), kInvalidCall);
    EXPECT_EQ(device->drawPrimitive(gfx::kPrimitiveTriangleList, 0, 2), kInvalidCall);  // no layout
    ASSERT_EQ(device->setFVF(0x2), kOk);
    EXPECT_EQ(device->drawPrimitive(7, 0, 2), kInvalidCall);
    EXPECT_EQ(device->drawPrimitive(gfx::kPrimitiveTriangleList, 0, 0), kInvalidCall);
    // This is the only accepted plain draw. A strip of 2 triangles needs 2 + 2 = 4 vertices, the
    // count the recorded call must carry, starting at vertex 4.
    ASSERT_EQ(device->drawPrimitive(gfx::kPrimitiveTriangleStrip, 4, 2), kOk);
    EXPECT_EQ(device->drawIndexedPrimitive(gfx::kPrimitiveTriangleList, 0, 0, 4, 0, 2),
              kInvalidCall);  // no indices

    gfx::VertexBuffer* vb = nullptr;
    gfx::IndexBuffer* ib = nullptr;
    ASSERT_EQ(device->createVertexBuffer(48, 0, 0, gfx::kPoolManaged, &vb), kOk);
    ASSERT_EQ(device->createIndexBuffer(12, 0, gfx::kFormatIndex16, gfx::kPoolManaged, &ib), kOk);
    ASSERT_EQ(device->setStreamSource(0, vb, 0, 12), kOk);
    ASSERT_EQ(device->setIndices(ib), kOk);
    // The indices span 1 to 3, and the base of -1 moves them to vertices 0 to 2 of the 4 in the
    // buffer. Reading 3 indices from position 2 ends at 5, within the 6 that 12 bytes hold.
    ASSERT_EQ(device->drawIndexedPrimitive(gfx::kPrimitiveTriangleList, -1, 1, 3, 2, 1), kOk);
    const float vertices[9] = {};
    const uint16_t indices[3] = {0, 1, 2};
    ASSERT_EQ(device->drawIndexedPrimitiveUP(gfx::kPrimitiveTriangleList, 0, 3, 1, indices,
                                             gfx::kFormatIndex16, vertices, 12),
              kOk);
    // The draw from the caller's memory unbound stream 0 and the indices.
    gfx::VertexBuffer* stream = vb;
    uint32_t offset = 1;
    uint32_t stride = 1;
    ASSERT_EQ(device->getStreamSource(0, &stream, &offset, &stride), kOk);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(stride, 0u);
    gfx::IndexBuffer* boundIndices = ib;
    ASSERT_EQ(device->getIndices(&boundIndices), kOk);
    EXPECT_EQ(boundIndices, nullptr);
    EXPECT_EQ(device->drawPrimitiveUP(gfx::kPrimitiveLineList, 1, nullptr, 12), kInvalidCall);
    ASSERT_EQ(device->endScene(), kOk);
    EXPECT_EQ(device->endScene(), kInvalidCall);
    vb->release();
    ib->release();

    // Only the three successful draws reach the handler; a refused draw is never passed on.
    ASSERT_EQ(g_gfxStatesDraws.size(), 3u);
    EXPECT_EQ(g_gfxStatesDraws[0].kind, gfx::DrawKind::Primitive);
    EXPECT_EQ(g_gfxStatesDraws[0].startVertex, 4u);
    EXPECT_EQ(g_gfxStatesDraws[0].vertexCount, 4u);
    EXPECT_EQ(g_gfxStatesDraws[1].kind, gfx::DrawKind::IndexedPrimitive);
    EXPECT_EQ(g_gfxStatesDraws[1].baseVertexIndex, -1);
    EXPECT_EQ(g_gfxStatesDraws[1].startIndex, 2u);
    EXPECT_EQ(g_gfxStatesDraws[2].kind, gfx::DrawKind::IndexedPrimitiveUP);
    // Compares addresses, not contents: the handler receives the caller's own index pointer and no
    // copy.
    EXPECT_EQ(g_gfxStatesDraws[2].indexData, indices);

    gfx::Stats stats = device->stats();
    // Refused calls count as calls too. The five are one outside a scene, one without a layout, a
    // bad primitive type, a count of zero and the strip that worked, so four failed. The draw from
    // the caller's indices is not part of the two indexed draws.
    EXPECT_EQ(stats[gfx::Op::DrawPrimitive], 5u);
    EXPECT_EQ(stats.failed[size_t(gfx::Op::DrawPrimitive)], 4u);
    EXPECT_EQ(stats[gfx::Op::DrawIndexedPrimitive], 2u);
    EXPECT_EQ(stats[gfx::Op::BeginScene], 2u);
    EXPECT_EQ(stats.failed[size_t(gfx::Op::BeginScene)], 1u);
    EXPECT_EQ(stats[gfx::Op::SetRenderState], 0u);
    // The handler is shared by the whole program, so it is removed here to stop later tests from
    // recording into this list.
    gfx::setDrawHandler(nullptr);
}

}  // namespace
