// The stencil shadow pass on a small software target, and the palette upload.
#include "davade/qo3d/qostencilshadowpass.h"

#include "davade/pc/pcsettings.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostservices.h"
#include "davade/qo3d/qosceneinit.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/qoshadowextrude.h"
#include "davade/qo3d/qostencilcaster.h"
#include "davade/qo3d/qostencilshadowinit.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qomath/qomtx.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "davade/shaderBuilder/qoshaderconst.h"
#include "platform/gfx/device_state.h"
#include "platform/gfx/draw.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

// The states each draw saw.
struct StencilPassDrawStates {
    gfx::DrawKind kind;
    // The capture function fills this struct by position, so the order here and the order of its
    // list must change together.
    uint32_t cull, zEnable, zWrite, zFunc, colourWrite, blend, stencil, twoSided, func, pass, fail,
        zFail, ref, mask, writeMask, srcBlend, destBlend, blendOp, alphaTest;
};
// The draw handler is a plain function with no fixture to write to, so its records go into this
// global; ResetPass empties it between tests.
std::vector<StencilPassDrawStates> g_stencilPassDraws;

// Stands in for the drawing itself: it copies the render states at the moment of the call and
// rasterises nothing, so a test that installs it can examine states but not pixels.
plat::Result StencilPassCapture(gfx::Device& device, const gfx::DrawCall& call) {
    const uint32_t* r = device.state().pipeline.renderStates;
    namespace rs = gfx::rs;
    g_stencilPassDraws.push_back({call.kind,
                                  r[rs::kCullMode],
                                  r[rs::kZEnable],
                                  r[rs::kZWriteEnable],
                                  r[rs::kZFunc],
                                  r[rs::kColourWriteEnable],
                                  r[rs::kAlphaBlendEnable],
                                  r[rs::kStencilEnable],
                                  r[rs::kTwoSidedStencilMode],
                                  r[rs::kStencilFunc],
                                  r[rs::kStencilPass],
                                  r[rs::kStencilFail],
                                  r[rs::kStencilZFail],
                                  r[rs::kStencilRef],
                                  r[rs::kStencilMask],
                                  r[rs::kStencilWriteMask],
                                  r[rs::kSrcBlend],
                                  r[rs::kDestBlend],
                                  r[rs::kBlendOp],
                                  r[rs::kAlphaTestEnable]});
    return plat::kOk;
}

// A box 1 wide and 0.5 deep over x -0.5..0.5, z 0.25..0.75 at height 0.5,
// its volume pushed straight down to -0.5: with the identity camera its
// walls cover pixels 4 to 11 of a 16 x 16 target on both axes.
const QoShadowShape kStencilPassBox = {
    0, {0, 0.5f, 0.5f}, {0.5f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.25f}};

class StencilShadowPassTest : public DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        ResetPass();
    }
    void TearDown() override {
        ResetPass();
        QoStencilShadowsRelease();
        DevLayerTest::TearDown();
    }
    // Runs on both sides of a test. Setting the draw handler back to null matters most: a capture
    // left installed would keep later tests from drawing any pixels.
    static void ResetPass() {
        QoPostDrawResetForTests();
        gfx::setDrawHandler(nullptr);
        g_stencilPassDraws.clear();
        QoStencilCastersResetForTests();
        QoStencilShadowPassResetForTests();
        QoPostServicesResetForTests();
        QoViewResetForTests();
        QoRndrDrawState = QoRndrDrawStateRecord{};
    }

    // A 16 x 16 device with the shadow objects, shadows on by method 1, and
    // the box registered as view 0's caster (or a caster with no shapes).
    void Prepare(bool withBox = true) {
        // The device comes first, since the post buffers and the shadow objects are created on it.
        MakeDevice(16, 16, 3);
        QoRndrPostBuffersInit(nullptr, nullptr, 16, 16);  // as the post-effect start-up makes them
        QoStencilShadowsInit(nullptr, nullptr);
        ASSERT_NE(QoShadowVolumeBuffer.device, nullptr);
        // The pass needs both of these settings; the first test turns them away one at a time.
        g_pcSettings.ShadowsEnabled = 1;
        g_pcSettings.shadowMethod = 1;
        QoMtxSetIdentity(&QoViews[0].cameraMtx);
        QoViewCurrentIndex = 0;
        QoStencilShadows.light = QoVec{0, -1, 0};
        // The light (0, -1, 0) times 4 times 0.25 is one unit down, which takes the box's walls
        // from height 0.5 to -0.5.
        QoShadowExtrudeLength = 0.25f;  // the direction is four times the light vector
        QoMtx ident;
        QoMtxSetIdentity(&ident);
        // Without the box the caster is still registered, with a shape count of 0, so the view
        // counts as having a caster and the pass does not return early.
        QoStencilShadowAddCaster(&ident, nullptr, 0, withBox ? &kStencilPassBox : nullptr,
                                 withBox ? 1 : 0, nullptr, 0);
        ASSERT_EQ(QoStencilCastersDrawing()->viewCounts[0], 1);
    }

    static gfx::Surface* DepthSurface() {
        gfx::Surface* depth = nullptr;
        Dev()->getDepthStencilSurface(&depth);
        // The reference taken by the getter is given back at once; the returned pointer is
        // borrowed from the device and must not be released by the caller.
        depth->release();
        return depth;
    }
    static uint8_t StencilAt(uint32_t x, uint32_t y) {
        gfx::Surface* depth = DepthSurface();
        uint32_t v;
        // The pitch is in bytes and a pixel takes four of them; the stencil is the lowest byte of
        // the word.
        std::memcpy(&v, depth->bits() + y * depth->pitch() + x * 4, 4);
        return uint8_t(v);
    }
    static uint32_t ColourAt(uint32_t x, uint32_t y) {
        gfx::Surface* back = QoDeviceRecord.backBuffer;
        uint32_t v;
        std::memcpy(&v, back->bits() + y * back->pitch() + x * 4, 4);
        return v;
    }
};

// Prepare sets up a state in which the pass would run, and each case then breaks a single
// condition, so a failure points at the check concerned.
TEST_F(StencilShadowPassTest, DoesNothingWithoutShadowsMethodOneCastersOrAnEngineView) {
    Prepare();
    // A view that is not an element of QoViews, so it has no index under which casters could have
    // been counted.
    QoView stray{};
    struct Case {
        const char* name;
        uint8_t enabled;
        int32_t method;
        const QoView* view;
    } cases[] = {
        {"shadows off", 0, 1, &QoViews[0]},
        {"method 2", 1, 2, &QoViews[0]},
        {"no casters in view 1", 1, 1, &QoViews[1]},
        {"not an engine view", 1, 1, &stray},
        {"no view", 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        g_pcSettings.ShadowsEnabled = c.enabled;
        g_pcSettings.shadowMethod = c.method;
        // The statistics are cleared per case, so the counts below belong to this call alone and
        // leave out the draws and states of the set-up.
        Dev()->resetStats();
        EXPECT_EQ(QoStencilShadowPass(c.view), 0) << c.name;
        // Not one state may change: the conditions have to be tested before the pass starts
        // setting up the device.
        EXPECT_EQ(Calls(gfx::Op::SetRenderState), 0u) << c.name;
        EXPECT_EQ(Calls(gfx::Op::DrawPrimitive) + Calls(gfx::Op::DrawPrimitiveUP), 0u) << c.name;
    }
}

TEST_F(StencilShadowPassTest, CountsTwiceThenDarkensWithTheGivenStatesAndRestores) {
    Prepare();
    // States a previous pass left, and a fog the cache believes off.
    QoD3DSetRenderState(gfx::rs::kFogEnable, 0);
    // This goes to the device directly, past the cache, which still holds 0. A pass that asked the
    // cache for 0 in the ordinary way could be skipped as a repeat, and the fog would stay on.
    Dev()->setRenderState(gfx::rs::kFogEnable, 1);
    // These five values are the opposite of what is expected after the pass, which shows that it
    // leaves fixed values behind and does not put back what it found.
    QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullNone);
    QoD3DSetRenderState(gfx::rs::kStencilEnable, 1);
    QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, 1);
    QoD3DSetRenderState(gfx::rs::kZWriteEnable, 0);
    QoD3DSetRenderState(gfx::rs::kZEnable, 0);
    gfx::setDrawHandler(StencilPassCapture);

    ASSERT_EQ(Dev()->beginScene(), plat::kOk);
    EXPECT_EQ(QoStencilShadowPass(&QoViews[0]), plat::kOk);
    ASSERT_EQ(Dev()->endScene(), plat::kOk);
    // Two draws of the same volume with opposite culling, then the full-screen quad that darkens.
    ASSERT_EQ(g_stencilPassDraws.size(), 3u);
    const StencilPassDrawStates& first = g_stencilPassDraws[0];
    const StencilPassDrawStates& second = g_stencilPassDraws[1];
    const StencilPassDrawStates& quad = g_stencilPassDraws[2];
    // The volume is counted where its walls fail the depth test. The stencil test compares bit 7
    // alone and passes where it is clear: a pixel at 0x80 fails and is kept, one at 0x05 passes.
    // The write mask 0x7F keeps the count in bits 0 to 6 and protects the mark in bit 7.
    for (const StencilPassDrawStates* d : {&first, &second}) {
        EXPECT_EQ(d->kind, gfx::DrawKind::Primitive);
        EXPECT_EQ(d->zEnable, 1u);
        EXPECT_EQ(d->zWrite, 0u);
        EXPECT_EQ(d->zFunc, uint32_t(gfx::kCmpLessEqual));
        EXPECT_EQ(d->colourWrite, 0u);
        EXPECT_EQ(d->blend, 0u);
        EXPECT_EQ(d->alphaTest, 0u);
        EXPECT_EQ(d->stencil, 1u);
        EXPECT_EQ(d->twoSided, 0u);
        EXPECT_EQ(d->func, uint32_t(gfx::kCmpNotEqual));
        // A wall in front of the floor passes the depth test and leaves the count as it is;
        // changes come from the depth-fail operation below.
        EXPECT_EQ(d->pass, uint32_t(gfx::kStencilOpKeep));
        EXPECT_EQ(d->fail, uint32_t(gfx::kStencilOpKeep));
        EXPECT_EQ(d->ref, 0x80u);
        EXPECT_EQ(d->mask, 0x80u);
        EXPECT_EQ(d->writeMask, 0x7Fu);
    }
    EXPECT_EQ(first.cull, uint32_t(gfx::kCullCw));
    // The increment must come first because both operations saturate. A pixel with two hidden
    // walls goes 0, 1, 0; with the decrement first it would stay at 0, then end at 1 and be
    // darkened wrongly.
    EXPECT_EQ(first.zFail, uint32_t(gfx::kStencilOpIncrSat));
    EXPECT_EQ(second.cull, uint32_t(gfx::kCullCcw));
    EXPECT_EQ(second.zFail, uint32_t(gfx::kStencilOpDecrSat));

    EXPECT_EQ(quad.kind, gfx::DrawKind::Primitive);  // the full-screen mesh
    // Depth plays no part here, so the quad reaches the whole target whatever the scene left in
    // the depth buffer.
    EXPECT_EQ(quad.zEnable, 0u);
    EXPECT_EQ(quad.zWrite, 0u);
    EXPECT_EQ(quad.colourWrite, 0xFu);
    EXPECT_EQ(quad.stencil, 1u);
    // The quad colours a pixel where bits 0 to 6 are not 0; bit 7 is masked out of the comparison.
    EXPECT_EQ(quad.func, uint32_t(gfx::kCmpNotEqual));
    // Pass and fail both write 0, and the full write mask includes bit 7, so the quad clears
    // counts and marks in the same draw that darkens.
    EXPECT_EQ(quad.pass, uint32_t(gfx::kStencilOpZero));
    EXPECT_EQ(quad.fail, uint32_t(gfx::kStencilOpZero));
    EXPECT_EQ(quad.zFail, uint32_t(gfx::kStencilOpZero));
    EXPECT_EQ(quad.ref, 0u);
    EXPECT_EQ(quad.mask, 0x7Fu);
    EXPECT_EQ(quad.writeMask, 0xFFu);
    EXPECT_EQ(quad.cull, uint32_t(gfx::kCullNone));
    EXPECT_EQ(quad.blend, 1u);
    EXPECT_EQ(quad.alphaTest, 0u);
    EXPECT_EQ(quad.blendOp, uint32_t(gfx::kBlendOpAdd));
    EXPECT_EQ(quad.srcBlend, uint32_t(gfx::kBlendSrcAlpha));
    EXPECT_EQ(quad.destBlend, uint32_t(gfx::kBlendInvSrcAlpha));

    float colour[4] = {};
    Dev()->getPixelShaderConstantF(kQoStencilShadowColourReg, colour, 1);
    // The blend keeps 1 - 0.4 of what is there: white comes out as 255 * 0.6 = 153, the value the
    // pixel tests look for.
    EXPECT_EQ(colour[3], 0.4f);
    EXPECT_EQ(RenderState(gfx::rs::kFogEnable), 0u);
    EXPECT_EQ(RenderState(gfx::rs::kZEnable), 1u);
    EXPECT_EQ(RenderState(gfx::rs::kZWriteEnable), 1u);
    EXPECT_EQ(RenderState(gfx::rs::kStencilEnable), 0u);
    EXPECT_EQ(RenderState(gfx::rs::kAlphaBlendEnable), 0u);
    EXPECT_EQ(RenderState(gfx::rs::kCullMode), uint32_t(gfx::kCullCcw));
    // Both counts are back at 0, so nothing of this view's volume is left over for a later draw.
    EXPECT_EQ(QoShadowVolumeVertexCount, 0);
    EXPECT_EQ(QoShadowCapFanCount, 0);
}

TEST_F(StencilShadowPassTest, DarkensExactlyTheShadowedPixelsAndClearsTheStencil) {
    Prepare();
    gfx::Device* dev = Dev();
    // White everywhere; the floor at depth 0.5 (inside the volume) on the
    // right half and 1.0 (behind it) on the left; rows 4 and 5 of the right
    // half marked with bit 7.
    const gfx::Rect all{0, 0, 16, 16};
    const gfx::Rect left{0, 0, 8, 16};
    const gfx::Rect right{8, 0, 16, 16};
    const gfx::Rect marked{8, 4, 16, 6};
    ASSERT_EQ(dev->clear(1, &all, gfx::kClearTarget, 0xFFFFFFFFu, 1.0f, 0), plat::kOk);
    // The floor's two depths need two clears. At 0.5 the back wall (0.75) fails the depth test and
    // the front wall (0.25) passes, which counts 1; at 1.0 both pass and the count stays 0.
    ASSERT_EQ(dev->clear(1, &left, gfx::kClearZBuffer | gfx::kClearStencil, 0, 1.0f, 0), plat::kOk);
    ASSERT_EQ(dev->clear(1, &right, gfx::kClearZBuffer | gfx::kClearStencil, 0, 0.5f, 0),
              plat::kOk);
    // The flag names the stencil alone, so the depth 0.5 passed here is not written and these rows
    // differ from their neighbours in the mark only.
    ASSERT_EQ(dev->clear(1, &marked, gfx::kClearStencil, 0, 0.5f, 0x80), plat::kOk);

    ASSERT_EQ(dev->beginScene(), plat::kOk);
    EXPECT_EQ(QoStencilShadowPass(&QoViews[0]), plat::kOk);
    ASSERT_EQ(dev->endScene(), plat::kOk);

    std::string got, want, stencil;
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            const uint32_t c = ColourAt(x, y);
            // Three outcomes are told apart: untouched white, darkened once to 153, and anything
            // else as '?'. A pixel darkened twice would be near 92 and show up as '?'.
            got += (c & 0xFFFFFF) == 0xFFFFFF ? '.' : (c & 0xFF) == 153 ? '#' : '?';
            // The walls cover rows 4 to 11, but rows 4 and 5 are marked and never counted, so the
            // shadow starts at row 6.
            want += (y >= 6 && y < 12 && x >= 8 && x < 12) ? '#' : '.';
            stencil += StencilAt(x, y) ? '1' : '0';
        }
        got += '\n';
        want += '\n';
        stencil += '\n';
    }
    EXPECT_EQ(got, want);
    std::string zeros;
    for (int y = 0; y < 16; ++y)
        zeros += std::string(16, '0') + '\n';
    // The marked rows must read 0 as well; the quad removes bit 7 even where it does not darken.
    EXPECT_EQ(stencil, zeros);
}

TEST_F(StencilShadowPassTest, NoVerticesMeansNoLockButEveryStepStillRuns) {
    Prepare(false);
    gfx::Device* dev = Dev();
    const gfx::Rect all{0, 0, 16, 16};
    // 0x85 is the mark in bit 7 plus a count of 5. No wall changes it, so the quad alone decides
    // the result: 0x85 & 0x7F is 5, not 0, and the pixel is darkened.
    ASSERT_EQ(dev->clear(1, &all, gfx::kClearStencil | gfx::kClearTarget, 0xFFFFFFFFu, 1.0f, 0x85),
              plat::kOk);
    void* before = nullptr;
    QoShadowVolumeBuffer.device->lock(0, 0, &before, 0);
    // Twelve bytes are the first vertex of the buffer. If the pass locked and copied anyway, this
    // pattern would be the first thing replaced.
    std::memset(before, 0x5A, 12);  // would be overwritten by a copy
    QoShadowVolumeBuffer.device->unlock();
    ASSERT_EQ(dev->beginScene(), plat::kOk);
    EXPECT_EQ(QoStencilShadowPass(&QoViews[0]), plat::kOk);
    ASSERT_EQ(dev->endScene(), plat::kOk);
    void* after = nullptr;
    // The read-only lock looks at the contents without changing them, so the pattern found is what
    // the pass left.
    QoShadowVolumeBuffer.device->lock(0, 0, &after, gfx::kLockReadOnly);
    EXPECT_EQ(static_cast<const uint8_t*>(after)[0], 0x5A);
    QoShadowVolumeBuffer.device->unlock();
    // The quad covered everything: stencil 0 everywhere, and the counted
    // pixels (bits 0-6 were 5) darkened.
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            ASSERT_EQ(StencilAt(x, y), 0) << x << "," << y;
            ASSERT_EQ(ColourAt(x, y) & 0xFF, 153u) << x << "," << y;
        }
}

// A palette record with C matrices whose floats count up from 1.
struct SkinPaletteFixture {
    // The record is a four-byte head, which fills the first float's place, followed by 16 floats
    // per matrix. Matrix 0 starts with 1 and matrix 1 with 17; a count of 0 leaves the head by
    // itself.
    explicit SkinPaletteFixture(uint16_t c, uint16_t f) : words(1 + size_t(c) * 16) {
        QoSkinPaletteRecord head{c, f};
        std::memcpy(words.data(), &head, 4);
        for (size_t i = 1; i < words.size(); ++i)
            words[i] = float(i);
    }
    // The pointer leads into words, so the record is valid only as long as this fixture object
    // lives.
    const QoSkinPaletteRecord* Record() const {
        return reinterpret_cast<const QoSkinPaletteRecord*>(words.data());
    }
    std::vector<float> words;
};

class SkinPaletteUploadTest : public DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        QoShaderManagerResetForTests();
        QoPostServicesResetForTests();
    }
    // The shader manager is shut down while its arena and the device still exist; the arena is a
    // member and goes away after this method has returned.
    void TearDown() override {
        QoShaderManagerShutdown();
        QoShaderManagerResetForTests();
        QoPostServicesResetForTests();
        DevLayerTest::TearDown();
    }
    std::vector<uint8_t> arena = std::vector<uint8_t>(sizeof(HLSLShaderBuilder) + 64);
    // Vertex registers [first, 256) filled with -7.
    static void MarkRegisters(int32_t first) {
        // The palettes count up from 1, so -7 cannot come from an upload and tells an untouched
        // register from a written one.
        std::vector<float> mark(size_t(256 - first) * 4, -7.0f);
        Dev()->setVertexShaderConstantF(uint32_t(first), mark.data(), uint32_t(256 - first));
    }
    // The number of registers from `first` on that no longer hold the mark.
    static int32_t RegistersWritten(int32_t first) {
        int32_t n = 0;
        for (int32_t r = first; r < 256; ++r) {
            float v[4];
            Dev()->getVertexShaderConstantF(uint32_t(r), v, 1);
            // n ends as the distance to the last changed register, so a gap before it is not
            // noticed. The first component is enough to recognise a change.
            if (v[0] != -7.0f)
                n = r - first + 1;
        }
        return n;
    }
};

// The normal pass sends C - F matrices: 40 and 20 give 20. The velocity pass sends the full 40 for
// the same record, but with 50 and 25 it falls back to C - F = 25.
TEST_F(SkinPaletteUploadTest, CountsByPassStraightIntoTheSkinRegisters) {
    MakeDevice(16, 16, 6);
    QoShaderConstBuildRegistry(6);
    // The register is looked up in the registry built just above, so the two calls cannot be
    // swapped.
    const int32_t reg = QoRndrSkinMatrixRegister();
    ASSERT_GE(reg, 0);
    const struct {
        int32_t pass;
        uint16_t c, f;
        int32_t matrices;
    } cases[] = {
        {kQoPassNormal, 40, 20, 20},
        {kQoPassVelocity, 40, 20, 40},
        {kQoPassVelocity, 50, 25, 25},
        {kQoPassNormal, 0, 0, 0},
        {kQoPassVelocity, 0, 0, 0},
        {kQoPassNormal, 10, 30, 0},  // the offset beyond the count: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pass " << c.pass << " C " << c.c << " F " << c.f);
        QoRndrDrawMode = c.pass;
        // Marking again for each case removes the previous upload; otherwise the 20 registers'
        // worth left by a longer case would be counted in a shorter one.
        MarkRegisters(reg);
        SkinPaletteFixture palette(c.c, c.f);
        QoSkinPaletteUpload(palette.Record());
        // A matrix takes four registers, so 20 matrices must reach 80 registers and no further.
        EXPECT_EQ(RegistersWritten(reg), 4 * c.matrices);
        if (c.matrices) {
            float first[4];
            Dev()->getVertexShaderConstantF(uint32_t(reg), first, 1);
            EXPECT_EQ(first[0], 1.0f);  // as stored, from matrix 0
        }
    }
    QoRndrDrawMode = kQoPassNormal;
    // A count that would pass the device's 256 registers stops at the last.
    MarkRegisters(reg);
    // Cleared here so that the failure count below covers the oversized upload only.
    Dev()->resetStats();
    SkinPaletteFixture big(200, 0);
    QoSkinPaletteUpload(big.Record());
    // Whole matrices are sent, so the division rounds down: a start at register 10 would leave
    // 246, room for 61 matrices or 244 registers.
    EXPECT_EQ(RegistersWritten(reg), (256 - reg) / 4 * 4);
    // No call was refused by the device, so the count is cut before the upload and not by an error
    // from the device.
    EXPECT_EQ(Dev()->stats().failed[size_t(gfx::Op::SetVertexShaderConstantF)], 0u);
}

TEST_F(SkinPaletteUploadTest, ThroughTheCurrentShaderWithBlurParametersInTheVelocityPass) {
    MakeDevice(16, 16, 6);
    // The manager is built in memory the test owns: cursor and end bound the arena, which must
    // outlive the manager.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    uintptr_t end = cursor + arena.size();
    ASSERT_NE(QoShaderManagerStartUp(&cursor, &end), nullptr);
    QoShaderObjectPC object;
    // The current shader places the skin matrices at vertex register 100 with room for 30, so this
    // test checks uploads from 100 on and not at the registry's register. Both cases, 20 and 25
    // matrices, fit.
    object.constants[kQoConstIdSkinMatrix] = {
        100, 0,
        QoShaderDescriptor(4 * 30, 30, kQoConstIdSkinMatrix, kQoConstClassMatrix,
                           kQoConstStageVertex),
        nullptr};
    QoShaderMgr->current = &object;
    const QoShaderConstRecord* blur = QoShaderConstGet(139);
    const QoShaderConstRecord* offset = QoShaderConstGet(142);
    ASSERT_TRUE(blur && offset && blur->vertexRegister >= 0 && offset->vertexRegister >= 0);
    // The first factor is sent in both cases. The second goes out with F as the offset while the
    // full palette is sent (20 and 10: 0.5 and 10); with the reduced palette (50 and 25) both are
    // 0.
    QoPostMotionBlurFactors[0] = 0.25f;
    QoPostMotionBlurFactors[1] = 0.5f;
    const struct {
        uint16_t c, f;
        int32_t matrices;
        float second, offset;
    } cases[] = {
        {20, 10, 20, 0.5f, 10.0f},
        {50, 25, 25, 0.0f, 0.0f},
    };
    QoRndrDrawMode = kQoPassVelocity;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "C " << c.c << " F " << c.f);
        MarkRegisters(100);
        SkinPaletteFixture palette(c.c, c.f);
        QoSkinPaletteUpload(palette.Record());
        float m[4];
        // For 20 matrices this reads register 176, where the last one starts, and the check after
        // it reads 180, the first one past the end.
        Dev()->getVertexShaderConstantF(uint32_t(100 + 4 * (c.matrices - 1)), m, 1);
        EXPECT_NE(m[0], -7.0f);  // the last matrix sent
        const int32_t next = 100 + 4 * c.matrices;
        // The blur or offset constant may sit right behind the palette. The upload writes it on
        // purpose, so the mark is not expected there.
        if (next != blur->vertexRegister && next != offset->vertexRegister) {
            Dev()->getVertexShaderConstantF(uint32_t(100 + 4 * c.matrices), m, 1);
            EXPECT_EQ(m[0], -7.0f) << "one matrix too many";
        }
        float b[4], o[4];
        Dev()->getVertexShaderConstantF(uint32_t(blur->vertexRegister), b, 1);
        Dev()->getVertexShaderConstantF(uint32_t(offset->vertexRegister), o, 1);
        EXPECT_EQ(b[0], 0.25f);
        EXPECT_EQ(b[1], c.second);
        EXPECT_EQ(o[0], c.offset);
    }
    QoRndrDrawMode = kQoPassNormal;
    // object is local to this test, so the manager must drop its pointer before the function
    // returns and TearDown shuts the manager down.
    QoShaderMgr->current = nullptr;
}

}  // namespace
