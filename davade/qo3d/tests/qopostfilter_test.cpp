// The post-processing filters' shader set-up: which pairs each filter builds
// by shader level, depth texture, vendor and switches, and the constants of
// every program it builds.
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qo3d/tests/shader_words.h"

#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qorndrlight.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "platform/gfx/shader/compiler.h"
#include "shaders/postfilter.h"

#include <cstring>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace gfx = plat::gfx;
using devlayer_test::DevLayerTest;

// Fixture for the shader tests. Each test begins and ends with no pairs, no filter state, no
// device and default depth switches. A test, or each round of its loop, then goes through the same
// order: Make a device, set Depth and the settings, call CreateShaders on a fresh filter and look
// at the pairs it holds.
class PostFilterShaders : public DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        Reset();
    }
    // The reverse of SetUp: the pairs and the device go first, while what the base fixture set up
    // still stands.
    void TearDown() override {
        Reset();
        DevLayerTest::TearDown();
    }
    // The pairs given back while their device is there, then the device.
    static void Reset() {
        QoShaderPairResetForTests();
        QoPostFilterResetForTests();
        ResetAll();
        // The depth switches are global, so without this a case would inherit those of the one
        // before. It also means Depth has to be called after Reset, never before it.
        QoShaderSetup = QoShaderRenderSetup{};
    }
    // Only the vendor id differs from the default identifier. It is set before MakeDevice so that
    // the new device is created with that vendor already in place.
    static void Make(int32_t level, uint32_t vendor = 0x1002) {
        gfx::AdapterIdentifier id = gfx::test::defaultIdentifier();
        id.vendorId = vendor;
        gfx::test::setIdentifier(&id);
        MakeDevice(8, 8, level);
    }
    static void Depth(bool d, bool p, bool q) {
        QoShaderSetup.separateDepthTexture = d;
        QoShaderSetup.depthPackedRgb = p;
        QoShaderSetup.depthFloat = q;
    }
};

// True only when the pair's pixel program is byte for byte the given array. A null pair or a pair
// without a pixel program gives false, so a missing shader fails the expectation instead of
// crashing. The vertex program is not compared.
bool PostFilterIs(const QoShaderPair* pair, const unsigned char* pixel, size_t size) {
    if (!pair || !pair->pixelShader)
        return false;
    const std::vector<uint8_t>& code = pair->pixelShader->code();
    // The sizes are compared first, which keeps memcmp from reading past the shorter of the two.
    return code.size() == size && std::memcmp(code.data(), pixel, size) == 0;
}
// A macro because sizeof needs the array itself: passed to a function as a pointer, it would lose
// its length.
#define POST_FILTER_IS(pair, array) PostFilterIs(pair, qo_builtin::array, sizeof qo_builtin::array)

// A program's constants as sorted "name" words, with ":c<register>" for
// those given.
std::string PostFilterConstants(const gfx::Shader* shader) {
    // Only these six are checked for their register; the others are matched by name alone. So
    // world at register 39 becomes "world:c39", while g_LuminanceTex stays as it is wherever it is
    // bound.
    static const std::set<std::string> kRegistered = {"viewProj",
                                                      "world",
                                                      "vs_projection_params",
                                                      "vs_screenSize",
                                                      "vs_inverse_projection_xy",
                                                      "vs_viewportScaleBias"};
    gfx::shader::ConstantTable table;
    // EXPECT, not ASSERT, since ASSERT needs a function returning void. The shader must not be
    // null here.
    EXPECT_EQ(gfx::shader::getConstantTable(shader->code().data(), shader->code().size(), &table),
              plat::kOk);
    // The set sorts the words and drops repeats, so the order of the constant table does not
    // matter.
    std::set<std::string> words;
    for (const gfx::shader::ConstantDesc& c : table.entries())
        words.insert(kRegistered.count(c.name) ? c.name + ":c" + std::to_string(c.index) : c.name);
    return shader_words::Join(words);
}

// Compares the full lists for both programs: an additional constant fails just as a missing one
// does. The expected words may be given in any order.
void PostFilterExpect(const QoShaderPair* pair, const std::string& vertex,
                      const std::string& pixel) {
    // This leaves only the helper; the calling test goes on with its next check.
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(PostFilterConstants(pair->vertexShader), shader_words::Sorted(vertex));
    EXPECT_EQ(PostFilterConstants(pair->pixelShader), shader_words::Sorted(pixel));
}

// Without a depth texture this device keeps shadow maps in colour targets:
// the colour-target set serves where a four-sample fetch set would.
TEST_F(PostFilterShaders, TheDeferredSetFollowsTheDepthKind) {
    // The rows fit one rule. With d set and p clear, q picks Float over Arg. Otherwise, vendor
    // extensions together with d or q give no masks, and everything else gives Rgb. For example,
    // {false, false, true} is Rgb with extensions off and null with them on.
    struct Case {
        bool d, p, q, vendorExtensions;
        const char* variant;  // null: no mask shaders
    } cases[] = {
        {true, false, false, true, "Arg"},   {true, false, true, true, "Float"},
        {false, false, false, true, "Rgb"},  {true, true, false, false, "Rgb"},
        {false, true, false, true, "Rgb"},   {false, false, true, false, "Rgb"},
        {false, false, true, true, nullptr}, {true, true, false, true, nullptr},
        {false, true, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d << c.p << c.q << c.vendorExtensions);
        Reset();
        Make(6, 0x8086u);
        Depth(c.d, c.p, c.q);
        g_pcSettings.AllowVendorExtensions = c.vendorExtensions;
        QoDeferredFilter f;
        QoRndrLight light{};
        // The filter gets a list with one light beforehand, so the zero count and null list
        // checked below can only come from CreateShaders.
        QoRndrLight* list[1] = {&light};
        f.lights = list;
        f.lightCount = 1;
        f.CreateShaders();
        EXPECT_EQ(f.lightCount, 0);
        EXPECT_EQ(f.lights, nullptr);
        // Checked before the variants part, because the composite pair is built even when no mask
        // variant fits.
        EXPECT_TRUE(POST_FILTER_IS(f.composite, deferredLuminancePixel));
        const std::string v = c.variant ? c.variant : "";
        // Counts the non-null pairs among masks and lightShaders: none without a variant,
        // otherwise every mask plus the 3 x 2 light pairs.
        int32_t made = 0;
        for (QoShaderPair* p : f.masks)
            made += p != nullptr;
        for (auto& pairs : f.lightShaders)
            for (QoShaderPair* p : pairs)
                made += p != nullptr;
        if (!c.variant) {
            EXPECT_EQ(made, 0);
            continue;
        }
        // Each line reads as "if the variant is this one, the program must match". For "Arg" the
        // first line compares the bytes and the other two pass on their left side.
        EXPECT_TRUE(v != "Arg" || POST_FILTER_IS(f.masks[0], deferredMask0_Arg));
        EXPECT_TRUE(v != "Float" || POST_FILTER_IS(f.masks[0], deferredMask0_Float));
        EXPECT_TRUE(v != "Rgb" || POST_FILTER_IS(f.masks[0], deferredMask0_Rgb));
        EXPECT_EQ(made, kQoDeferredMaskCount + 6);
    }
}

TEST_F(PostFilterShaders, EveryDeferredProgramDeclaresItsInputs) {
    const std::string F =
        "vs_inverse_projection_xy:c54 vs_projection_params:c10 vs_viewportScaleBias:c57";
    const std::string V = "viewProj:c0 world:c39 vs_screenSize:c17 " + F;
    // M and G begin with a space so that they can be appended straight to another word.
    const std::string M = " g_SceneDepthTex g_ShadowCommon g_ShadowMapTex g_StencilValuesTex";
    // The light passes: the light on the scene targets, the shadowed ones
    // darkened by the light's mask.
    const std::string G = " g_AlbedoTex g_NormalsTex g_SceneDepthTex g_Light g_LightCommon";
    // False gives the Arg variant and true the Rgb one, whatever the vendor extension setting.
    // Both must declare the same constants, so one table serves the two.
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed);
        Reset();
        Make(6, 0x10DE);
        Depth(!packed, packed, false);
        QoDeferredFilter f;
        f.CreateShaders();
        struct Case {
            const QoShaderPair* pair;
            std::string vertex, pixel;
        } cases[] = {
            {f.composite, F, "g_LuminanceTex"},
            {f.volume, V, "g_LuminanceTex"},
            {f.masks[0], F, "g_Parallel" + M},
            {f.masks[1], F, "g_Parallel" + M},
            {f.masks[2], F, "g_LISPSM" + M},
            {f.masks[3], F, "g_Cascade" + M},
            {f.masks[4], F, "g_Cascade" + M},
            {f.masks[5], V,
             "g_Cube g_ShadowMapCubeTex g_SceneDepthTex g_ShadowCommon g_StencilValuesTex"},
            {f.masks[6], V, "g_DualParaboloid" + M},
            {f.masks[7], V, "g_SpotPoint" + M},
            {f.masks[8], V, "g_SpotPoint g_SpotTex" + M},
            {f.masks[9], V, "g_SpotPoint" + M},
            {f.lightShaders[0][1], F, "g_LuminanceTex" + G},
            {f.lightShaders[1][1], V, "g_LuminanceTex" + G},
            {f.lightShaders[2][1], V, "g_LuminanceTex" + G},
            {f.lightShaders[0][0], F, G},
            {f.lightShaders[1][0], V, G},
            {f.lightShaders[2][0], V, G},
        };
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(i);
            PostFilterExpect(cases[i].pair, cases[i].vertex, cases[i].pixel);
        }
        // The pixel programs of one case are not shared.
        EXPECT_NE(f.masks[0]->pixelShader, f.masks[1]->pixelShader);
        EXPECT_NE(f.lightShaders[0][0]->pixelShader, f.lightShaders[1][0]->pixelShader);
    }
}

TEST_F(PostFilterShaders, SpeedBlurAndRingEffectFollowTheShaderLevel) {
    // Two thresholds are crossed: speed blur changes its program and constantBase between levels 2
    // and 3, and the ring effect has its three pairs at level 6 only.
    for (int32_t level = 1; level <= 6; ++level) {
        SCOPED_TRACE(level);
        Reset();
        Make(level);
        QoSpeedBlurFilter blur;
        blur.CreateShaders();
        if (level >= 3) {
            EXPECT_TRUE(POST_FILTER_IS(blur.shader, speedBlurPixel));
            EXPECT_EQ(blur.constantBase, 128u);
            PostFilterExpect(blur.shader, "motionFactors motionVector vs_viewportScaleBias:c57",
                             "color_tex small_tex");
        } else {
            EXPECT_TRUE(POST_FILTER_IS(blur.shader, speedBlurPixelLow));
            EXPECT_EQ(blur.constantBase, 0u);
            PostFilterExpect(blur.shader, "motionFactors motionVector vs_viewportScaleBias:c57",
                             "small_tex_pc0 small_tex_pc1 small_tex_pc2 small_tex_pc3");
        }
        QoRingEffectFilter ring;
        ring.CreateShaders();
        for (QoShaderPair* p : {ring.smearShader, ring.composite3, ring.composite4})
            EXPECT_EQ(p != nullptr, level == 6);
    }
    // Relies on the loop's last round, which leaves a level 6 device in place; a Reset before this
    // would take it away.
    QoRingEffectFilter ring;
    ring.CreateShaders();
    const std::string v2 = "ringParams1 ringParams2 rotMtx2D vs_viewportScaleBias:c57";
    PostFilterExpect(ring.smearShader, "ringParams1", "layer0_sampler");
    PostFilterExpect(ring.composite3, v2, "layer0_sampler layer1_sampler layer2_sampler");
    PostFilterExpect(ring.composite4, v2,
                     "layer0_sampler layer1_sampler layer2_sampler layer3_sampler");
    // The two composites differ only in their pixel programs, the second reading one more layer.
    EXPECT_EQ(ring.composite3->vertexShader, ring.composite4->vertexShader);
}

TEST_F(PostFilterShaders, SsaoFollowsHiresAndTheDepthKind) {
    // Without hires there is no occlusion program. With it, a depth texture gives Float or Arg by
    // floatDepth. Without a depth texture the result is Packed, unless floatDepth and vendor
    // extensions are both on, when nothing fits.
    struct Case {
        bool hires, depthTexture, floatDepth, vendorExtensions;
        const char* variant;  // occlusion program; "kept": both fields keep what they held
    } cases[] = {
        {false, true, false, false, nullptr}, {true, true, false, true, "Arg"},
        {true, true, true, true, "Float"},    {true, false, false, true, "Packed"},
        {true, false, true, false, "Packed"}, {true, false, true, true, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hires << c.depthTexture << c.floatDepth);
        Reset();
        Make(6);
        Depth(c.depthTexture, false, c.floatDepth);
        g_pcSettings.UseHires = c.hires;
        g_pcSettings.AllowVendorExtensions = c.vendorExtensions;
        // Both flags start at 1, so a 0 found afterwards was written by CreateShaders.
        g_pcSettings.ssaoAvailable = 1;
        QoSSAOPrepared = 1;
        QoSSAOFilter f;
        f.CreateShaders();
        EXPECT_EQ(QoSSAOPrepared, 0) << "the first call clears the prepared flag";
        PostFilterExpect(f.normals, "vs_viewportScaleBias:c57", "normal_tex");
        const std::string v = c.variant ? c.variant : "";
        // The filter is new, so "kept" shows up as null here, the same as the case without hires.
        // The normals pair was already checked, as it is built either way.
        if (v.empty() || v == "kept") {
            EXPECT_EQ(f.occlusion, nullptr);
            EXPECT_EQ(f.depthPrep, nullptr);
            EXPECT_EQ(g_pcSettings.ssaoAvailable, 0) << "SSAO switched off";
            continue;
        }
        EXPECT_EQ(g_pcSettings.ssaoAvailable, 1);
        EXPECT_TRUE(v != "Arg" || POST_FILTER_IS(f.occlusion, ssaoPixel_Arg));
        EXPECT_TRUE(v != "Float" || POST_FILTER_IS(f.occlusion, ssaoPixel_Float));
        EXPECT_TRUE(v != "Packed" || POST_FILTER_IS(f.occlusion, ssaoPixel_Packed));
        EXPECT_TRUE(v != "Packed" || POST_FILTER_IS(f.depthPrep, ssaoDepthPixel_Packed));
        PostFilterExpect(
            f.occlusion, "g_FocalLen",
            "depth_tex fs_projection_params g_FocalLen g_Params g_Params3 g_Params4 g_Resolution");
        PostFilterExpect(f.depthPrep, "vs_viewportScaleBias:c57", "depth_tex fs_projection_params");
        // A later call leaves the prepared flag alone.
        QoSSAOPrepared = 1;
        f.CreateShaders();
        EXPECT_EQ(QoSSAOPrepared, 1);
    }
    // Without a fitting variant the fields keep what an earlier call made.
    Reset();
    Make(6);
    Depth(true, false, false);
    g_pcSettings.UseHires = 1;
    QoSSAOFilter f;
    f.CreateShaders();
    QoShaderPair* occlusion = f.occlusion;
    ASSERT_NE(occlusion, nullptr);
    // The switches now match the "kept" row. There is no Reset in between, because the pair from
    // the first call must stay alive to be compared.
    Depth(false, false, true);
    g_pcSettings.AllowVendorExtensions = 1;
    f.CreateShaders();
    EXPECT_EQ(f.occlusion, occlusion);
}

TEST_F(PostFilterShaders, TheSingleFiltersBuildTheirPairs) {
    Make(2);
    QoMotionAccumFilter motion;
    motion.CreateShaders();
    PostFilterExpect(motion.shader, "vs_viewportScaleBias:c57", "motionAccumParams tex0 tex1");
    QoEdgeAAFilter edge;
    edge.CreateShaders();
    PostFilterExpect(edge.shader, "half_pixel_offsets", "filter_params layer0_sampler");
    QoLensFilter lens;
    lens.CreateShaders();
    PostFilterExpect(lens.positive, "g_lensFilterParams", "layer0_sampler");
    PostFilterExpect(lens.negative, "g_lensFilterParams", "layer0_sampler");
    // One pixel program serves both lens pairs; the vertex program alone tells positive from
    // negative.
    EXPECT_EQ(lens.positive->pixelShader, lens.negative->pixelShader);
    EXPECT_NE(lens.positive->vertexShader, lens.negative->vertexShader);
}

#undef POST_FILTER_IS

}  // namespace
