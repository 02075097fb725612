// The shader builder: the attribute block, the builder's settings, the
// description, the define rules and the generation of program pairs, and the
// uber-shader: a table of define sets whose pairs compile on levels 2, 3 and
// 6 and use only the engine constant registry's constants.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoinit.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qomtl.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "davade/shaderBuilder/qoshaderconst.h"
#include "davade/shaderBuilder/qoshadertexts.h"
#include "platform/gfx/shader/compiler.h"

namespace {

namespace sh = plat::gfx::shader;

// The warning hook set by the fixture is a lambda without captures, so it needs a store it can
// reach without an object. The lines gather here until ResetAll empties them.
std::vector<std::string>& BuilderWarnings() {
    static std::vector<std::string> lines;
    return lines;
}

// A builder over the program's uber-shader at a level, as the manager makes
// it (without the manager).
struct BuilderUnderTest {
    std::unique_ptr<HLSLShaderBuilder> b = std::make_unique<HLSLShaderBuilder>();
    // The order matters: the level and the constant registry are global and are set for this level
    // first, then the source is loaded, and only a loaded source can be parsed. A later builder of
    // another level changes those globals, so one builder is used at a time. The checks are EXPECT
    // because the ASSERT forms return from the function and cannot be used in a constructor.
    explicit BuilderUnderTest(int32_t level) {
        QoShaderLevel = level;
        QoShaderConstBuildRegistry(level);
        b->SetSecondName("");
        EXPECT_TRUE(b->LoadData(kQoUberShaderName));
        EXPECT_TRUE(b->ParseLoaded());
        b->SetTarget(level, 8, 2);
        // A declaration whose array size is set elsewhere takes the named size that matches its
        // own name, here 24 for skinMatrix. Adding appends without replacing and a lookup gives
        // the first match, so each size is added once per context.
        QoShaderPPAddNamedSize(&b->ctx, "skinMatrix", 24);
        QoShaderPPAddNamedSize(&b->ctx, "blendShapes", 8);
    }
};

struct BuilderDefineValue {
    std::string value;  // "<none>" for a define without value
    bool exported;
};
using BuilderDefineMap = std::map<std::string, BuilderDefineValue>;

// The defines slot 7 sets for a request.
BuilderDefineMap BuilderDefines(HLSLShaderBuilder* b, const QoShaderAttr* attr,
                                const QoMaterial* mtl, int32_t passFlags) {
    ShaderBuildDesc desc;
    QoShaderBuildDescMake(&desc, attr, mtl, passFlags, 0);
    // Tests send several requests through one builder, so the table is emptied first. Otherwise
    // defines of an earlier request would show up in this one's result.
    QoShaderPPClearDefines(&b->ctx);
    EXPECT_TRUE(b->GenerateSource(&desc, &b->ctx));
    BuilderDefineMap out;
    for (int32_t i = 0; i < b->ctx.defineCount; ++i) {
        const QoShaderPPDefine& d = b->ctx.defines[i];
        // The check comes before the assignment because the map would silently keep the later of
        // two equal names.
        EXPECT_EQ(out.count(d.name), 0u) << "defined twice: " << d.name;
        out[d.name] = {d.value ? d.value : "<none>", d.exported != 0};
    }
    return out;
}

std::string BuilderValue(const BuilderDefineMap& m, const char* name) {
    auto it = m.find(name);
    return it == m.end() ? "<absent>" : it->second.value;
}

// A material made the way materials are reset, opaque.
QoMaterial BuilderOpaqueMaterial() {
    // The reset keeps bit 0 of the status, so the material is zeroed first to give that bit a
    // known value. The opacity is set last because the reset would otherwise come after it.
    QoMaterial m{};
    QoMtlReset(&m);
    m.opacityBits = 1;
    return m;
}

class ShaderBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    // Runs before and after each test of the fixture, because the level, the device record, the
    // settings and the registry are globals that tests change freely. The warning list is emptied
    // after the resets, so a line reported during them is not counted by the next test.
    static void ResetAll() {
        QoReportResetForTests();
        QoShaderConstResetForTests();
        QoShaderBuilderResetForTests();
        QoDeviceRecord.vendorId = 0;
        QoDeviceRecord.deviceId = 0;
        g_pcSettings.UseHires = 0;
        g_pcSettings.AllowVendorExtensions = 0;
        QoShaderLevel = 0;
        BuilderWarnings().clear();
        QoSetWarningHook([](const char* line) { BuilderWarnings().push_back(line); });
    }
};

TEST(ShaderAttr, InitialiserAndLayerAmounts) {
    QoShaderBuilderResetForTests();
    QoShaderAttr a;
    // Filling the block with a pattern first makes a member that the initialiser forgets show up
    // as 0xAB instead of passing as a lucky zero.
    std::memset(&a, 0xAB, sizeof a);
    QoShaderAttrInit(&a);
    EXPECT_EQ(a.version, 2u);
    EXPECT_EQ(a.forwardDirectional, 1);
    EXPECT_EQ(a.forwardPoint, 1);
    EXPECT_EQ(a.forwardExtra, 0);
    EXPECT_EQ(a.layerTexture[3], 0);
    EXPECT_EQ(a.featureBytes[7], 0);

    // Amounts are held to the range 0 to 1: 1.5 is stored as 1 and -2 as 0. Not-a-number is stored
    // as 0, which a clamp made of plain comparisons could easily let through. The exact comparison
    // works since 0.25, 0 and 1 have exact float values.
    struct Case {
        int32_t layer;
        float value, expected;
    } cases[] = {{0, 0.25f, 0.25f}, {3, 1.5f, 1.0f}, {1, -2.0f, 0.0f}, {2, NAN, 0.0f}};
    for (const Case& c : cases) {
        QoShaderAttrSetLayerAmount(&a, c.layer, c.value);
        EXPECT_EQ(a.layerAmount[c.layer], c.expected) << c.layer;
    }
    // The layers are 0 to 3. Comparing the whole block, not just the amounts, also catches a write
    // that lands in a neighbouring member.
    const QoShaderAttr before = a;
    QoShaderAttrSetLayerAmount(&a, 4, 0.5f);
    QoShaderAttrSetLayerAmount(&a, -1, 0.5f);
    EXPECT_EQ(std::memcmp(&before, &a, sizeof a), 0);

    // Feature bit n is bit n % 8 of byte n / 8.
    QoShaderAttrSetFeature(&a, 43, true);
    QoShaderAttrSetVertex(&a, 18, true);
    // Bit 43 is in byte 43 / 8 = 5 at position 43 % 8 = 3, which is 0x08. Vertex bit 18 is in byte
    // 2 at position 2, which is 0x04.
    EXPECT_EQ(a.featureBytes[5], 0x08);
    EXPECT_EQ(a.vertexBytes[2], 0x04);
    EXPECT_TRUE(QoShaderAttrFeature(&a, 43));
    // Bit 64 would be in byte 8, past the last feature byte checked above, and must read as not
    // set.
    EXPECT_FALSE(QoShaderAttrFeature(&a, 64));

    // A material reset keeps status bit 0 and takes the block's defaults.
    QoMaterial m;
    std::memset(&m, 0xFF, sizeof m);
    QoMtlReset(&m);
    EXPECT_EQ(m.status, 1);
    EXPECT_EQ(m.blendByte, 0);
    EXPECT_EQ(m.shaderAttr.version, 2u);
    // The pass flags depend on both the global setup and the material. With pass options 1, a
    // freshly reset material gets the deferred pass and one with flags of its own gets exactly
    // those. With options 0, the low-cost flag is the one of the three that remains.
    QoShaderSetup.passOptions = 1;
    EXPECT_EQ(QoMtlShaderPassFlags(&m), SHADER_PASS_DEFERRED);
    m.passFlags = SHADER_PASS_FORWARD_LIGHTS | SHADER_PASS_SHADOWMAP | SHADER_PASS_LOW_COST;
    EXPECT_EQ(QoMtlShaderPassFlags(&m), m.passFlags);
    QoShaderSetup.passOptions = 0;
    EXPECT_EQ(QoMtlShaderPassFlags(&m), SHADER_PASS_LOW_COST);
    // This test does not use the fixture, so it puts the builder's globals back itself.
    QoShaderBuilderResetForTests();
}

TEST_F(ShaderBuilderTest, NamesTargetAndLoader) {
    HLSLShaderBuilder b;
    // Packed texts are taken one by one; a long one is cut at 255 characters.
    const char packed[] = "first\0second";
    // "first" has 5 characters and a terminator, so the next packed name starts at offset 6. The
    // returned pointer is what lets a caller walk through a packed list.
    const char* next = b.SetFirstName(packed);
    EXPECT_STREQ(b.firstName, "first");
    EXPECT_EQ(next, packed + 6);
    b.SetSecondName(next);
    EXPECT_STREQ(b.secondName, "second");
    // The stored name is cut to 255 characters, but the returned pointer still skips all 300 and
    // the terminator. Without that, the next name of a packed list would be read from the middle
    // of this one.
    const std::string longName(300, 'x');
    EXPECT_EQ(b.SetFirstName(longName.c_str()), longName.c_str() + 301);
    EXPECT_EQ(std::strlen(b.firstName), 255u);

    // Level 3 comes first so that level 2 has something to undo: a target change must also clear
    // the suffix the earlier one left.
    b.SetTarget(3, 8, 2);
    EXPECT_STREQ(b.ctx.centroidSuffix, "_centroid");
    EXPECT_EQ(b.ctx.maxTexcoords, 8);
    b.SetTarget(2, 8, 2);
    EXPECT_STREQ(b.ctx.centroidSuffix, "");
    b.SetOptionA(1);
    EXPECT_EQ(b.GetOptionA(), 1);
    EXPECT_STREQ(QoShaderLanguageName(0), "HLSL_Lang");
    EXPECT_STREQ(QoShaderLanguageName(1), "CG_Lang1.4");
    // A number outside the two languages gives an empty text. EXPECT_STREQ tells that apart from
    // null, so callers may print the result as it is.
    EXPECT_STREQ(QoShaderLanguageName(2), "");

    // The loader: the main source fits its buffer; a larger text or a name
    // found nowhere leaves nothing loaded.
    EXPECT_TRUE(b.LoadData(kQoUberShaderName));
    EXPECT_LE(b.LoadedLength(), kQoBuilderSourceBytes);
    EXPECT_GT(b.LoadedLength(), 1000);
    // One byte more than the buffer holds. The failed load must also drop the uber-shader loaded
    // just before, so that a caller who misses the failure cannot parse the old text.
    const std::string big(kQoBuilderSourceBytes + 1, ' ');
    EXPECT_FALSE(b.LoadDataEx(big.data(), int32_t(big.size())));
    EXPECT_EQ(b.LoadedText(), nullptr);
    b.SetSecondName("no-such-folder");
    EXPECT_FALSE(b.LoadData("missing.hlsl"));
    // Parsing needs a loaded text, and the failed load above left none.
    EXPECT_FALSE(b.ParseLoaded());
}

TEST_F(ShaderBuilderTest, Descriptions) {
    struct Case {
        // Pass flags are written as plain numbers here. The rows show which condition wins: 0x11
        // holds the deferred bit of 0x10 but gives the shadow pass, and raw vertices switch off
        // the shadow, deferred and motion blur results although 0x31 asks for them. Deferred class
        // 1 leaves the deferred path, while class 2 stays on it.
        const char* name;
        int32_t passFlags;
        bool raw;
        uint8_t deferredClass;
        bool separateDepth;
        int32_t level;
        // shadow, deferred, albedo, normal, motion, depth, targets
        bool shadow, deferred, albedo, normal, motion, depth;
        // In each row this is one more than the number of albedo, normal and depth outputs. The
        // deferred row has all three and so 4 targets; a separate depth texture takes the depth
        // output away and leaves 3.
        int32_t targets;
    } cases[] = {
        {"deferred", 0x10, false, 0, false, 6, false, true, true, true, false, true, 4},
        {"deferred, depth texture", 0x10, false, 2, true, 6, false, true, true, true, false, false,
         3},
        {"deferred class 1", 0x10, false, 1, false, 6, false, false, false, false, false, false, 1},
        {"forward level 6", 0, false, 0, false, 6, false, false, false, false, false, true, 2},
        {"forward level 5", 0, false, 0, false, 5, false, false, false, false, false, false, 1},
        {"shadow", 0x11, false, 0, false, 6, true, false, false, false, false, false, 1},
        {"motion blur", 0x20, false, 0, false, 6, false, false, false, false, true, true, 2},
        {"raw", 0x31, true, 0, false, 6, false, false, false, false, false, true, 2},
    };
    for (const Case& c : cases) {
        // The level and the setup are not arguments of the description call but globals, so both
        // are set before it for each row.
        QoShaderLevel = c.level;
        QoShaderSetup.separateDepthTexture = c.separateDepth;
        QoMaterial m = BuilderOpaqueMaterial();
        m.deferredClass = c.deferredClass;
        QoShaderAttrSetVertex(&m.shaderAttr, kQoVtxRaw, c.raw);
        ShaderBuildDesc d;
        QoShaderBuildDescMake(&d, &m.shaderAttr, &m, c.passFlags, 0);
        EXPECT_EQ(d.shadowPass, c.shadow) << c.name;
        EXPECT_EQ(d.deferred, c.deferred) << c.name;
        EXPECT_EQ(d.albedoOutput, c.albedo) << c.name;
        EXPECT_EQ(d.normalOutput, c.normal) << c.name;
        EXPECT_EQ(d.motionBlurPass, c.motion) << c.name;
        EXPECT_EQ(d.depthOutput, c.depth) << c.name;
        EXPECT_EQ(d.targetCount, c.targets) << c.name;
    }
    // Blending into the extra targets: a blend mode without the no-blend bit.
    QoMaterial m = BuilderOpaqueMaterial();
    // The level and the setup of the table's last row still apply here. The same material is
    // described twice, so the no-blend bit is the one difference between the two answers.
    m.blendByte = 1;
    ShaderBuildDesc d;
    QoShaderBuildDescMake(&d, &m.shaderAttr, &m, 0, 0);
    EXPECT_TRUE(d.mrtAlphaBlend);
    m.noMrtBlend = 1;
    QoShaderBuildDescMake(&d, &m.shaderAttr, &m, 0, 0);
    EXPECT_FALSE(d.mrtAlphaBlend);
}

// The edge cases of the define rules.
TEST_F(ShaderBuilderTest, MotionBlurOfAnOpaqueMaterialStopsAfterTheTransform) {
    BuilderUnderTest t(6);
    QoMaterial m = BuilderOpaqueMaterial();
    // The layer has a texture on purpose: an opaque material must still ask for no texture
    // coordinates in this pass, which the absent UVSET_COUNT below shows.
    m.shaderAttr.layerTexture[0] = 3;
    m.motionBlurSamples = 4;
    BuilderDefineMap d = BuilderDefines(t.b.get(), &m.shaderAttr, &m, SHADER_PASS_MOTION_BLUR);
    EXPECT_EQ(BuilderValue(d, "MOTION_BLUR_SAMPLES"), "4");
    EXPECT_TRUE(d["MOTION_BLUR_SAMPLES"].exported);
    EXPECT_EQ(BuilderValue(d, "RENDER_TARGET_COUNT"), "1");
    EXPECT_EQ(BuilderValue(d, "LIGHTING_STAGE"), "DISABLE");
    EXPECT_EQ(BuilderValue(d, "UVSET_COUNT"), "<absent>");
    // These names belong to later rules. Their absence shows that the rules ended early, and not
    // just that a stage was switched off, in which case the value would be "DISABLE".
    EXPECT_EQ(BuilderValue(d, "SURFACE_TYPE"), "<absent>");
    EXPECT_EQ(BuilderValue(d, "HDR_OUTPUT"), "<absent>");
    EXPECT_EQ(BuilderValue(d, "COLOR_FACTOR"), "2.0");  // the language's own come after

    // Blended with a texture: the alpha clip with layer 0 in slot 0.
    m.blendByte = 1;
    // A sample count of 0 must come out as "1", so the program is not asked for a blur with no
    // samples.
    m.motionBlurSamples = 0;
    d = BuilderDefines(t.b.get(), &m.shaderAttr, &m, SHADER_PASS_MOTION_BLUR);
    EXPECT_EQ(BuilderValue(d, "MOTION_BLUR_SAMPLES"), "1");
    EXPECT_EQ(BuilderValue(d, "MOTION_BLUR_TEXTURED_ALPHA_CLIP"), "<none>");
    // Clipping by alpha needs the layer's texture, so the slot that was absent for the opaque
    // material is now in use: slot 0 reads vs_uvSet0 and the count is 1.
    EXPECT_EQ(BuilderValue(d, "varying_uvSet0_source"), "vs_uvSet0");
    EXPECT_EQ(BuilderValue(d, "LAYER0_UVSET_VAL"), "varying_uvSet0.xy");
    EXPECT_EQ(BuilderValue(d, "UVSET_COUNT"), "1");
    EXPECT_FALSE(d["FUNC_UVSET_0"].exported);
}

TEST_F(ShaderBuilderTest, LevelRuleMovesASecondUseOfASlot) {
    for (int32_t level : {2, 6}) {
        // Each level gets its own builder, as both the constant registry and the target are made
        // for one level.
        BuilderUnderTest t(level);
        QoMaterial m = BuilderOpaqueMaterial();
        m.shaderAttr.layerTexture[0] = 3;
        // Sets are counted from 1, so 1 means vs_uvSet0, the set that layer 0 reads as well. The
        // normal map and the layer therefore ask for the same slot, which is the case the rule is
        // about.
        m.shaderAttr.surfaceUvSet = 1;
        QoShaderAttrSetFeature(&m.shaderAttr, kQoFeatNormalMap, true);
        const BuilderDefineMap d = BuilderDefines(t.b.get(), &m.shaderAttr, &m, 0);
        EXPECT_EQ(BuilderValue(d, "SURFACE_TYPE"), "SURFACE_NORMAL_MAP");
        EXPECT_EQ(BuilderValue(d, "SURFACE_UVSET"), "varying_uvSet0") << level;
        EXPECT_EQ(BuilderValue(d, "LAYER0_UVSET"),
                  level == 2 ? "varying_uvSet1" : "varying_uvSet0");
        // On level 2 the surface keeps slot 0 and layer 0 moves to slot 1, which is fed from the
        // same vs_uvSet0, so the vertex data is passed on twice and 2 slots are counted. On level
        // 6 both share slot 0 and the count stays 1.
        EXPECT_EQ(BuilderValue(d, "varying_uvSet1_source"), level == 2 ? "vs_uvSet0" : "<absent>");
        EXPECT_EQ(BuilderValue(d, "UVSET_COUNT"), level == 2 ? "2" : "1");
    }
}

TEST_F(ShaderBuilderTest, ShadowPassIsSmoothUnlitAndOneTarget) {
    BuilderUnderTest t(6);
    QoMaterial m = BuilderOpaqueMaterial();
    QoShaderAttr& a = m.shaderAttr;
    // Textures, a second layer and several features are switched on so that the missing defines
    // below are the work of the shadow pass and not of a plain material.
    a.layerTexture[0] = a.layerTexture[1] = a.surfaceTexture = 3;
    a.layer1UvSet = 2;
    for (int32_t bit : {kQoFeatNormalMap, kQoFeatLayer1, kQoFeatPhong, kQoFeatGlow})
        QoShaderAttrSetFeature(&a, bit, true);
    const BuilderDefineMap d =
        BuilderDefines(t.b.get(), &a, &m, SHADER_PASS_SHADOW | SHADER_PASS_DEFERRED);
    // The request carries the shadow and the deferred flag together. Shadow wins: the normal map
    // is replaced by the smooth surface, and DEFERRED_MATERIAL is among the absent names.
    EXPECT_EQ(BuilderValue(d, "SURFACE_TYPE"), "SURFACE_SMOOTH");
    EXPECT_EQ(BuilderValue(d, "SURFACE_TYPE2"), "SURFACE_SMOOTH");
    EXPECT_EQ(BuilderValue(d, "LIGHTING_MODEL"), "DISABLE");
    EXPECT_EQ(BuilderValue(d, "RENDER_FOR_SHADOW"), "<none>");
    EXPECT_EQ(BuilderValue(d, "RENDER_TARGET_COUNT"), "1");
    // The depth output is written as "0" here, while a deferred request with a separate depth
    // texture leaves the name out altogether. Conditions that test for the name see a difference
    // between the two.
    EXPECT_EQ(BuilderValue(d, "DEPTHRT_OUTPUT"), "0");
    for (const char* absent : {"COMBINE_OP_0", "COMBINE_OP_1", "LAYER1_UVSET", "GLOW",
                               "DEFERRED_MATERIAL", "LAYER0_UVSET"})
        EXPECT_EQ(BuilderValue(d, absent), "<absent>") << absent;
}

TEST_F(ShaderBuilderTest, RulesByLevelVersionAndTarget) {
    {
        BuilderUnderTest t(2);
        QoMaterial m = BuilderOpaqueMaterial();
        QoShaderAttrSetFeature(&m.shaderAttr, kQoFeatCubeEnvMap, true);
        // The attribute version selects the older behaviours one by one. Version 0 sets both
        // BEFORE_ defines; version 1, tried below on the same material, drops the first and keeps
        // the second.
        m.shaderAttr.version = 0;
        BuilderDefineMap d = BuilderDefines(t.b.get(), &m.shaderAttr, &m, 0);
        EXPECT_EQ(BuilderValue(d, "ENVMAP_STAGE"), "ENVMAP_CUBE_SM11");
        // The vertex and pixel versions are chosen separately. Level 2 pairs "20" with "14", which
        // agrees with the vs_2_0 and ps_1_4 profiles the compile test uses for that level.
        EXPECT_EQ(BuilderValue(d, "VERTEX_SHADER_VERSION"), "20");
        EXPECT_EQ(BuilderValue(d, "PIXEL_SHADER_VERSION"), "14");
        EXPECT_EQ(BuilderValue(d, "REFLECTIVITY_STAGE"), "<absent>");
        EXPECT_EQ(BuilderValue(d, "BEFORE_OPACITY_MOVED_TO_NORMALW"), "<none>");
        EXPECT_EQ(BuilderValue(d, "BEFORE_BAKED_SPECULAR_INTENSITY_FIX"), "<none>");
        m.shaderAttr.version = 1;
        d = BuilderDefines(t.b.get(), &m.shaderAttr, &m, 0);
        EXPECT_EQ(BuilderValue(d, "BEFORE_OPACITY_MOVED_TO_NORMALW"), "<absent>");
        EXPECT_EQ(BuilderValue(d, "BEFORE_BAKED_SPECULAR_INTENSITY_FIX"), "<none>");
    }
    {
        // A deferred request with a separate depth texture.
        BuilderUnderTest t(6);
        // The depth then needs no colour target. The normal goes to output 1 and the albedo to
        // output 2, which with output 0 makes the count of 3.
        QoShaderSetup.separateDepthTexture = 1;
        QoMaterial m = BuilderOpaqueMaterial();
        const BuilderDefineMap d =
            BuilderDefines(t.b.get(), &m.shaderAttr, &m, SHADER_PASS_DEFERRED);
        EXPECT_EQ(BuilderValue(d, "NORMAL_OUTPUT"), "1");
        EXPECT_EQ(BuilderValue(d, "NORMAL_OUTPUT_IS_NULL"), "<none>");
        EXPECT_EQ(BuilderValue(d, "DEPTHRT_OUTPUT"), "<absent>");
        EXPECT_EQ(BuilderValue(d, "RENDER_TARGET_COUNT"), "3");
        EXPECT_EQ(BuilderValue(d, "ALBEDO_OUTPUT"), "2");
        EXPECT_EQ(BuilderValue(d, "OPAQUE"), "<none>");
        EXPECT_EQ(BuilderValue(d, "_DEPTH_BOTH_ARG"), "<none>");
        EXPECT_EQ(BuilderValue(d, "ADJUSTED_LIGHTING_SUPPORTED"), "<none>");
        EXPECT_EQ(BuilderValue(d, "VERTEX_SHADER_VERSION"), "30");
    }
    // Outside 1 to 6 both versions are "0".
    BuilderUnderTest t(7);
    QoMaterial m = BuilderOpaqueMaterial();
    const BuilderDefineMap d = BuilderDefines(t.b.get(), &m.shaderAttr, &m, 0);
    EXPECT_EQ(BuilderValue(d, "VERTEX_SHADER_VERSION"), "0");
    EXPECT_EQ(BuilderValue(d, "PIXEL_SHADER_VERSION"), "0");
}

TEST_F(ShaderBuilderTest, DepthFormatDefines) {
    struct Case {
        // The rows trace the choice. With d set, f picks the float format over the plain one.
        // Without d, r gives the RGB format, and so does f when vendor extensions are off. The
        // last two rows differ in the extensions alone: with them on, f gives no format at all.
        bool d, r, f, vendorExtensions;
        const char* plain;   // step 9
        // Null means that no name is expected. The shadow map pass keeps the plain pass's name and
        // may add this one, so the first row expects two names there.
        const char* shadow;  // step 38 adds
    } cases[] = {
        {true, false, false, true, "_DEPTH_BOTH_ARG", "NVIDIA_SHADOWS"},
        {true, false, true, true, "_DEPTH_BOTH_FLOAT", "NVIDIA_SHADOWS"},
        {false, false, false, true, nullptr, "ATI_SHADOWS"},
        {false, true, false, true, "_DEPTH_BOTH_RGB", nullptr},
        {false, false, true, false, "_DEPTH_BOTH_RGB", nullptr},
        {false, false, true, true, nullptr, nullptr},
    };
    BuilderUnderTest t(6);
    for (const Case& c : cases) {
        // One builder serves all rows since the level stays the same. Each row writes all four
        // settings, so nothing carries over from the row before.
        QoShaderSetup.separateDepthTexture = c.d;
        QoShaderSetup.depthPackedRgb = c.r;
        QoShaderSetup.depthFloat = c.f;
        g_pcSettings.AllowVendorExtensions = c.vendorExtensions;
        QoMaterial m = BuilderOpaqueMaterial();
        const char* names[] = {"_DEPTH_BOTH_ARG", "_DEPTH_BOTH_FLOAT", "_DEPTH_BOTH_RGB",
                               "NVIDIA_SHADOWS", "ATI_SHADOWS"};
        BuilderDefineMap plain = BuilderDefines(t.b.get(), &m.shaderAttr, &m, 0);
        BuilderDefineMap maps = BuilderDefines(t.b.get(), &m.shaderAttr, &m, SHADER_PASS_SHADOWMAP);
        // Going through all five names, not just the expected ones, makes a define that should not
        // be there fail too.
        for (const char* name : names) {
            const bool inPlain = c.plain && std::strcmp(c.plain, name) == 0;
            const bool inMaps = inPlain || (c.shadow && std::strcmp(c.shadow, name) == 0);
            EXPECT_EQ(plain.count(name), inPlain ? 1u : 0u) << name << c.d << c.r << c.f;
            EXPECT_EQ(maps.count(name), inMaps ? 1u : 0u) << name << c.d << c.r << c.f;
        }
        EXPECT_EQ(BuilderValue(maps, "USE_SHADOWMAP"), "<none>");
        EXPECT_EQ(BuilderValue(maps, "CASCADE"), "<none>");
    }
}

TEST_F(ShaderBuilderTest, LayersLightingAndPredicates) {
    BuilderUnderTest t(6);
    QoMaterial m = BuilderOpaqueMaterial();
    QoShaderAttr& a = m.shaderAttr;
    a.layerTexture[0] = a.layerTexture[1] = 4;
    // Entry n of the combine modes belongs to layer n + 1, because layer 0 is the base and has no
    // mode. Mode 4 here becomes COMBINE_OP_1, and the "none" in entry 2 leaves COMBINE_OP_3
    // undefined although the layer's feature is on.
    a.layerCombine[0] = 4;
    a.layerCombine[1] = 9;  // outside the name table: "DISABLE", reported once
    a.layerCombine[2] = kQoCombineNone;
    a.layer1UvSet = 2;
    a.layer2UvSet = 0;  // outside 1 to 7: taken as 1
    // The casts give the braced list a single element type. A mix of enum constants and integer
    // sums would leave the compiler no common type to deduce, and the loop would not build.
    for (int32_t bit :
         {int32_t(kQoFeatLayer1), kQoFeatLayer1 + 1, kQoFeatLayer1 + 2, int32_t(kQoFeatZubo)})
        QoShaderAttrSetFeature(&a, bit, true);
    // Layer bits lie next to each other, so one past layer 1's alpha bit is layer 2's, which is
    // checked as LAYER2_ALPHA below.
    QoShaderAttrSetVertex(&a, kQoVtxLayer1Alpha + 1, true);
    BuilderDefineMap d = BuilderDefines(t.b.get(), &a, &m, 0);
    EXPECT_EQ(BuilderValue(d, "COMBINE_OP_0"), "COMBINE_BASE");
    EXPECT_EQ(BuilderValue(d, "COMBINE_OP_1"), "COMBINE_MULTIPLY");
    EXPECT_TRUE(d["COMBINE_OP_1"].exported);
    // Sets count from 1 in the attributes and from 0 in the varying names, so layer 1's set 2 is
    // varying_uvSet1.
    EXPECT_EQ(BuilderValue(d, "LAYER1_UVSET"), "varying_uvSet1");
    EXPECT_EQ(BuilderValue(d, "COMBINE_OP_2"), "DISABLE");
    // The layer's other defines are still written although its combine mode was refused and its
    // operator is "DISABLE".
    EXPECT_EQ(BuilderValue(d, "LAYER2_DIFFUSEENABLE"), "<none>");
    EXPECT_EQ(BuilderValue(d, "LAYER2_ALPHA"), "<none>");
    EXPECT_EQ(BuilderValue(d, "LAYER1_COLORSET"), "varying_colorSet1");
    EXPECT_EQ(BuilderValue(d, "COMBINE_OP_3"), "<absent>");
    EXPECT_EQ(BuilderValue(d, "LIGHTING_MODEL"), "LIGHTING_BRDF");
    EXPECT_EQ(BuilderValue(d, "SHADERTYPE_ZUBO"), "<none>");
    EXPECT_EQ(BuilderValue(d, "ENVMAP_STAGE"), "ENVMAP_CUBE");
    // The same request runs a second time so that a repeated report would be seen: the count over
    // both runs must be 1, not 2.
    d = BuilderDefines(t.b.get(), &a, &m, 0);
    int reports = 0;
    for (const std::string& w : BuilderWarnings())
        reports += w.find("combine mode 9") != std::string::npos;
    EXPECT_EQ(reports, 1);

    // The lighting model by the first predicate that holds.
    struct Case {
        // Most rows set two competing features, so each one fixes an order: Phong before zubo,
        // anisotropic before Phong, skin before anisotropic, emissive before unlit. Reordering the
        // predicates breaks a row.
        std::vector<int32_t> features;
        const char* model;
    } cases[] = {
        {{}, "LIGHTING_LAMBERT"},
        {{kQoFeatPhong, kQoFeatZubo}, "LIGHTING_PHONG"},
        {{kQoFeatAnisotropic, kQoFeatPhong}, "LIGHTING_ANISO"},
        {{kQoFeatSkinLighting, kQoFeatAnisotropic}, "LIGHTING_SKIN"},
        {{kQoFeatUnlit}, "DISABLE"},
        {{kQoFeatEmissive, kQoFeatUnlit}, "LIGHTING_EMISSIVE"},
    };
    for (const Case& c : cases) {
        QoMaterial plain = BuilderOpaqueMaterial();
        for (int32_t bit : c.features)
            QoShaderAttrSetFeature(&plain.shaderAttr, bit, true);
        EXPECT_EQ(
            BuilderValue(BuilderDefines(t.b.get(), &plain.shaderAttr, &plain, 0), "LIGHTING_MODEL"),
            c.model);
    }
}

TEST_F(ShaderBuilderTest, LightmapStages) {
    struct Case {
        std::vector<int32_t> features;
        // Both are globals, not part of the material. With hires off, the Phong row falls back to
        // the smooth lightmap without asking for it; with toDiffuse on, the Phong row is lit as
        // Lambert.
        bool hires, toDiffuse;
        const char* stage;
        // The test sets the lightmap's set to 3, which is varying_uvSet2. The second lightmap
        // feature overrides that with varying_uvSet1. The vertex-lit stage reads no lightmap
        // coordinates, so the name is absent there, as it is when the stage is disabled.
        const char* uv;  // LIGHTMAP_UVSET
    } cases[] = {
        {{kQoFeatLightmapped, kQoFeatSmoothLightmap},
         true,
         false,
         "LIGHTMAP_SMOOTH_LAMBERT",
         "varying_uvSet2"},
        {{kQoFeatLightmapped, kQoFeatPhong},
         false,
         false,
         "LIGHTMAP_SMOOTH_PHONG",
         "varying_uvSet2"},
        {{kQoFeatLightmapped, kQoFeatZubo, kQoFeatPhong},
         true,
         false,
         "LIGHTMAP_DIRECTIONAL_BRDF_PHONG",
         "varying_uvSet2"},
        {{kQoFeatLightmapped}, true, false, "LIGHTMAP_DIRECTIONAL_LAMBERT", "varying_uvSet2"},
        {{kQoFeatLightmapped, kQoFeatVertexLitLightmap, kQoFeatPhong},
         true,
         false,
         "LIGHTMAP_VERTEXLIT_PHONG",
         "<absent>"},
        {{kQoFeatLightmapped, kQoFeatLightmapUv1},
         true,
         false,
         "LIGHTMAP_DIRECTIONAL_LAMBERT",
         "varying_uvSet2"},
        {{kQoFeatLightmapped, kQoFeatLightmapUv2},
         true,
         false,
         "LIGHTMAP_DIRECTIONAL_LAMBERT",
         "varying_uvSet1"},
        {{kQoFeatLightmapped, kQoFeatPhong},
         true,
         true,
         "LIGHTMAP_DIRECTIONAL_LAMBERT",
         "varying_uvSet2"},
        {{kQoFeatSmoothLightmap}, true, false, "DISABLE", "<absent>"},
    };
    BuilderUnderTest t(6);
    for (const Case& c : cases) {
        // Written for each row, both true and false, so a row does not depend on the one before
        // it.
        g_pcSettings.UseHires = c.hires;
        QoShaderSetup.lightmapToDiffuse = c.toDiffuse;
        QoMaterial m = BuilderOpaqueMaterial();
        m.shaderAttr.lightmapUvSet = 3;
        for (int32_t bit : c.features)
            QoShaderAttrSetFeature(&m.shaderAttr, bit, true);
        const BuilderDefineMap d = BuilderDefines(t.b.get(), &m.shaderAttr, &m, 0);
        EXPECT_EQ(BuilderValue(d, "LIGHTMAP_STAGE"), c.stage) << c.stage;
        EXPECT_EQ(BuilderValue(d, "LIGHTMAP_UVSET"), c.uv) << c.stage;
        EXPECT_EQ(d.count("LMAPTODIFFUSEHACK"), c.toDiffuse ? 1u : 0u);
    }
}

TEST_F(ShaderBuilderTest, PairsCarryTheirPreambleAndACountedTerminator) {
    BuilderUnderTest t(6);
    QoMaterial m = BuilderOpaqueMaterial();
    m.shaderAttr.layerTexture[0] = 2;
    // Both texts start zeroed, which is a valid empty text that grows on the first append. The
    // caller owns them and frees them at the end.
    QoShaderText v{}, p{};
    // This has to be an ASSERT: the strings below are built from the two buffers, which may be
    // missing or incomplete after a failure.
    ASSERT_TRUE(QoShaderGeneratePair(t.b.get(), &m.shaderAttr, &m, 0, &v, &p));
    const std::string vertex(v.data, size_t(v.length));
    const std::string pixel(p.data, size_t(p.length));
    for (const std::string* text : {&vertex, &pixel}) {
        // The length includes the terminator. The last character is zero and the first zero found
        // is that same one, so there is one terminator and no zero inside the text. A caller
        // passing the text to the compiler takes 1 off the length.
        EXPECT_EQ(text->back(), '\0');
        EXPECT_EQ(text->find('\0'), text->size() - 1);
        // Searching backwards from position 0 can match only there, so this tests what the text
        // starts with. The preamble must come before the program, or its names would be used
        // before they are defined.
        EXPECT_EQ(text->rfind("#define varying_uvSet0_source vs_uvSet0\r\n", 0), 0u);
        EXPECT_NE(text->find("\r\n#define LAYER0_UVSET varying_uvSet0\r\n"), std::string::npos);
        EXPECT_NE(text->find("#define COLOR_FACTOR 2.0\r\n"), std::string::npos);
        // Defines that only steer the preprocessor stay out of the text.
        EXPECT_EQ(text->find("#define LIGHTING_MODEL"), std::string::npos);
    }
    // Registers up to c250 (vs_fresnel_params) in vertex programs, c71
    // (fs_inverse_projection_xy) in pixel programs of level 6.
    EXPECT_NE(vertex.find("\r\nuniform float4 reserve[251] : c0;\r\n"), std::string::npos);
    // The array covers registers from c0 up to the highest one used, so its size is that register
    // plus 1: 71 + 1 = 72 here and 250 + 1 = 251 for the vertex program.
    EXPECT_NE(pixel.find("\r\nuniform float4 reserve[72] : c0;\r\n"), std::string::npos);
    EXPECT_NE(QoShaderPPFindDefine(&t.b->ctx, "_SHADERBUILDER_DEBUG"), nullptr);
    QoShaderTextFree(&v);
    QoShaderTextFree(&p);
}

// ---------------------------------------------------------------------------
// The uber-shader

struct UberCase {
    const char* name;
    int32_t passFlags;
    std::vector<int32_t> features;
    std::vector<int32_t> vertexBits;
    // Changes the material, or the global setup, before the features are set; null for none. It is
    // a plain function pointer, so a lambda given here must have no captures.
    void (*tweak)(QoMaterial* m);
};

// Gives every layer and map a texture, so that a case reaches the sampling code of whatever
// features it turns on. Layers 1 to 3 read sets 2, 3 and 4, while the surface and specular maps
// share set 1 and the lightmap shares layer 1's set, so both separate and shared sets get
// compiled.
void UberTextures(QoMaterial* m) {
    QoShaderAttr& a = m->shaderAttr;
    a.layerTexture[0] = a.layerTexture[1] = a.layerTexture[2] = a.layerTexture[3] = 7;
    a.surfaceTexture = a.specularTexture = a.reflectivityTexture = 7;
    a.layer1UvSet = 2;
    a.layer2UvSet = 3;
    a.layer3UvSet = 4;
    a.surfaceUvSet = 1;
    a.specularUvSet = 1;
    a.lightmapUvSet = 2;
    a.vertexFetchUvSet = 7;
}

std::vector<UberCase> UberCases() {
    // These lambdas are local, but the table keeps them as function pointers, which stay valid
    // after the function returns. Each calls UberTextures first, because a change made before it
    // could be overwritten.
    auto blended = [](QoMaterial* m) {
        UberTextures(m);
        m->blendByte = 1;
    };
    auto alphaTested = [](QoMaterial* m) {
        UberTextures(m);
        m->alphaTested = 1;
        m->shaderAttr.shadowLayerAlpha = 1;
    };
    auto combines = [](QoMaterial* m) {
        UberTextures(m);
        m->shaderAttr.layerCombine[0] = 1;
        m->shaderAttr.layerCombine[1] = 2;
        m->shaderAttr.layerCombine[2] = 3;
    };
    auto multiply = [](QoMaterial* m) {
        UberTextures(m);
        m->shaderAttr.layerCombine[0] = 4;
        // UberTextures has just given layer 2 a texture; this takes it away again to get a layer
        // that combines without one.
        m->shaderAttr.layerTexture[2] = 0;
    };
    auto previous = [](QoMaterial* m) {
        UberTextures(m);
        m->blendByte = 1;
        m->previousPosition = 1;
        m->motionBlurSamples = 8;
    };
    auto divide = [](QoMaterial* m) {
        UberTextures(m);
        m->perspectiveDivide = 1;
        m->use2dW = 1;
    };
    return {
        {"plain", 0, {}, {}, nullptr},
        {"textured Lambert", 0, {}, {}, UberTextures},
        {"Phong with a specular map", 0, {kQoFeatPhong, kQoFeatSpecular}, {}, UberTextures},
        {"layers over, add, subtract",
         0,
         {kQoFeatLayer1, kQoFeatLayer1 + 1, kQoFeatLayer1 + 2},
         {9, 10, 11},
         combines},
        {"layer multiply, layer 2 untextured",
         0,
         {kQoFeatLayer1, kQoFeatLayer1 + 1},
         {8},
         multiply},
        {"vertex colour, fog, glow",
         0,
         {kQoFeatPlanarFog, kQoFeatGlow},
         {kQoVtxLayer0Colour},
         UberTextures},
        {"skinned, four weights", 0, {kQoFeatPhong}, {kQoVtxSkinned0}, UberTextures},
        {"skinned, two weights, blend shape",
         0,
         {kQoFeatSkinWeights1},
         {kQoVtxSkinned1, kQoVtxBlendShape},
         UberTextures},
        {"raw, perspective divide", 0, {}, {kQoVtxRaw}, divide},
        {"unlit", 0, {kQoFeatUnlit}, {}, UberTextures},
        {"emissive", 0, {kQoFeatEmissive}, {}, UberTextures},
        {"deferred", SHADER_PASS_DEFERRED, {kQoFeatPhong}, {kQoVtxNormalData0}, UberTextures},
        {"deferred, null normal", SHADER_PASS_DEFERRED, {}, {}, blended},
        {"shadow", SHADER_PASS_SHADOW, {kQoFeatNormalMap}, {}, UberTextures},
        {"shadow, alpha tested, cube", SHADER_PASS_SHADOW | SHADER_PASS_CUBE, {}, {}, alphaTested},
        {"shadow, dual paraboloid",
         SHADER_PASS_SHADOW | SHADER_PASS_DUAL_PARABOLOID,
         {},
         {},
         nullptr},
        {"motion blur, opaque", SHADER_PASS_MOTION_BLUR, {}, {kQoVtxSkinned0}, UberTextures},
        {"motion blur, alpha clip", SHADER_PASS_MOTION_BLUR, {}, {}, previous},
        {"shadow maps, forward lights",
         SHADER_PASS_SHADOWMAP | SHADER_PASS_FORWARD_LIGHTS,
         {kQoFeatNoShadowReceive},
         {},
         UberTextures},
        {"low cost",
         SHADER_PASS_LOW_COST,
         {kQoFeatDoubleRangeNormal1, kQoFeatDoubleRangeNormal2},
         {},
         nullptr},
        // Stages that fall back to the lit path.
        {"normal and parallax maps",
         0,
         {kQoFeatNormalMap, kQoFeatParallaxMap, kQoFeatSelfShadowNormal, kQoFeatSwizzledNormals,
          kQoFeatFlippedParallax},
         {},
         UberTextures},
        {"environment, Fresnel, refraction",
         0,
         {kQoFeatCubeEnvMap, kQoFeatFresnel, kQoFeatFresnelEdgeAlpha, kQoFeatRefraction,
          kQoFeatGlass, kQoFeatReflectivity2, kQoFeatHdrAlphaEnvMap},
         {},
         UberTextures},
        {"shine map, centre and fin alpha",
         0,
         {kQoFeatShineMap, kQoFeatFresnelCentreAlpha, kQoFeatFresnelFinAlpha,
          kQoFeatHdrAlphaDiffuse},
         {},
         UberTextures},
        {"water",
         0,
         {kQoFeatWater, kQoFeatWaterType, kQoFeatRefraction},
         {kQoVtxWaterAmplitude},
         UberTextures},
        {"lightmaps",
         0,
         {kQoFeatLightmapped, kQoFeatSmoothLightmap, kQoFeatCarPaint},
         {kQoVtxGroups},
         UberTextures},
        {"vertex-lit lightmap",
         0,
         {kQoFeatLightmapped, kQoFeatVertexLitLightmap},
         {},
         UberTextures},
        {"anisotropic, skin, diffuse environment",
         0,
         {kQoFeatAnisotropic, kQoFeatAnisotropicFlip, kQoFeatDiffuseEnv, kQoFeatDiffuseEnvSpecular,
          kQoFeatDiffuseEnvFresnel, kQoFeatAmbientModulation, kQoFeatIndependentSpecular},
         {},
         UberTextures},
        {"fractal, dapple",
         0,
         {kQoFeatFractalDetail, kQoFeatFractalBump, kQoFeatDapple},
         {},
         UberTextures},
        {"vertex textures and plants",
         0,
         {kQoFeatVtfDisplacement, kQoFeatVtfNormalMap, kQoFeatPlantWind, kQoFeatCarPaint},
         {kQoVtxPlant},
         UberTextures},
        {"fast blend, second plant",
         0,
         {kQoFeatPlant2},
         {kQoVtxPlant, kQoVtxFastBlend},
         UberTextures},
        {"older layout",
         0,
         {kQoFeatPhong},
         {},
         [](QoMaterial* m) {
             UberTextures(m);
             // The version comes from the material's reset, so it is lowered here, after the
             // reset, to compile the older behaviours as well.
             m->shaderAttr.version = 0;
         }},
        {"deferred, float depth texture",
         SHADER_PASS_DEFERRED,
         {},
         {kQoVtxNormalData0},
         [](QoMaterial* m) {
             UberTextures(m);
             // This changes the global setup, not the material. The compile test clears the setup
             // before each case, which keeps the change from reaching the cases that follow.
             QoShaderSetup.separateDepthTexture = 1;
             QoShaderSetup.depthFloat = 1;
         }},
        {"shadow maps, packed depth",
         SHADER_PASS_SHADOWMAP,
         {},
         {},
         [](QoMaterial* m) {
             UberTextures(m);
             QoShaderSetup.depthPackedRgb = 1;
         }},
        {"texture animation",
         0,
         {},
         {},
         [](QoMaterial* m) {
             UberTextures(m);
             m->shaderAttr.texAnimFrames = m->shaderAttr.texAnimCurves = 2;
         }},
    };
}

// The texts the program carries, as one string.
std::string AllShaderTexts() {
    int32_t count = 0;
    const QoShaderPPEmbedded* texts = QoShaderTexts(&count);
    std::string all;
    for (int32_t i = 0; i < count; ++i)
        all.append(texts[i].text, size_t(texts[i].length));
    return all;
}

// Looks for the name as a whole word, since a plain search would accept a longer name that
// contains it: for "GLOW", a hit inside "GLOW_X" is passed over because the underscore counts as a
// word character. The search then goes on one character later. The start and the end of the texts
// count as word borders.
bool UberNameInTexts(const std::string& texts, const std::string& name) {
    for (size_t at = texts.find(name); at != std::string::npos; at = texts.find(name, at + 1)) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold.
        const auto word = [](char c) { return std::isalnum(uint8_t(c)) || c == '_'; };
        const bool before = at == 0 || !word(texts[at - 1]);
        const bool after = at + name.size() >= texts.size() || !word(texts[at + name.size()]);
        if (before && after)
            return true;
    }
    return false;
}

TEST_F(ShaderBuilderTest, TheUberShaderCompilesOnLevelsTwoThreeAndSix) {
    int32_t count = 0;
    const QoShaderPPEmbedded* texts = QoShaderTexts(&count);
    std::set<std::string> files;
    for (int32_t i = 0; i < count; ++i)
        files.insert(texts[i].name);
    // The sets must match exactly, so a text that is added or renamed has to be entered here too.
    // The order of the table does not matter.
    EXPECT_EQ(files, (std::set<std::string>{
                         "uberShader.hlsl", "fog.hlsl", "hdr.hlsl", "deferredFilterLighting.hlsl",
                         "deferredFilterShadows.hlsl", "deferredFilterCommon.hlsl"}));
    const std::string all = AllShaderTexts();
    std::set<std::string> definedNames;
    // Vendor 0x10DE for the vertex textures of level 6.
    QoDeviceRecord.vendorId = 0x10DE;
    for (int32_t level : {2, 3, 6}) {
        BuilderUnderTest t(level);
        for (const UberCase& c : UberCases()) {
            // Some tweaks write to the setup, so it goes back to its defaults before each case and
            // before the tweak runs.
            QoShaderSetup = QoShaderRenderSetup{};
            QoMaterial m = BuilderOpaqueMaterial();
            if (c.tweak)
                c.tweak(&m);
            // The features come after the tweak, so both act on the same freshly reset material
            // and a case's bits are added to whatever the tweak set.
            for (int32_t bit : c.features)
                QoShaderAttrSetFeature(&m.shaderAttr, bit, true);
            for (int32_t bit : c.vertexBits)
                QoShaderAttrSetVertex(&m.shaderAttr, bit, true);
            QoShaderText v{}, p{};
            ASSERT_TRUE(QoShaderGeneratePair(t.b.get(), &m.shaderAttr, &m, c.passFlags, &v, &p))
                << c.name;
            // The names are collected while the context holds this case's defines. They are
            // checked once at the end, over all levels and cases together.
            for (int32_t i = 0; i < t.b->ctx.defineCount; ++i)
                definedNames.insert(t.b->ctx.defines[i].name);
            sh::CompileOutput vout, pout;
            // One character less than the length, because the text counts its terminator, which is
            // not part of the source. The messages are printed on failure, as the case name alone
            // would not show what the compiler refused.
            EXPECT_EQ(sh::compile(v.data, size_t(v.length - 1), {}, nullptr, "vertexProgram",
                                  level == 6 ? "vs_3_0" : "vs_2_0", 0, &vout),
                      plat::kOk)
                << c.name << " level " << level << "\n"
                << vout.messages;
            // Level 3 differs from level 2 in the pixel profile alone; both use vs_2_0 for the
            // vertex program.
            const char* pixelProfile = level == 6 ? "ps_3_0" : level == 3 ? "ps_2_0" : "ps_1_4";
            EXPECT_EQ(sh::compile(p.data, size_t(p.length - 1), {}, nullptr, "fragmentProgram",
                                  pixelProfile, 0, &pout),
                      plat::kOk)
                << c.name << " level " << level << "\n"
                << pout.messages;
            // Every constant is the registry's, at its register where it has one.
            for (const sh::ConstantDesc& k : vout.constants.entries()) {
                // The generated text declares this array itself to cover the registers from c0 on,
                // so it has no record in the registry.
                if (k.name == "reserve")
                    continue;
                const QoShaderConstRecord* r = QoShaderConstFindName(k.name.c_str());
                ASSERT_NE(r, nullptr) << k.name;
                // A record has separate vertex and pixel names. Finding a record is not enough:
                // the vertex program must use its vertex name, and the loop below asks the same
                // for the pixel name.
                EXPECT_STREQ(r->vertexName, k.name.c_str());
                // A negative register means that the constant has no fixed place in this program,
                // so there is nothing to compare.
                if (r->vertexRegister >= 0) {
                    EXPECT_EQ(int32_t(k.index), r->vertexRegister) << k.name;
                }
            }
            for (const sh::ConstantDesc& k : pout.constants.entries()) {
                if (k.name == "reserve")
                    continue;
                const QoShaderConstRecord* r = QoShaderConstFindName(k.name.c_str());
                ASSERT_NE(r, nullptr) << k.name << " level " << level;
                EXPECT_STREQ(r->pixelName, k.name.c_str());
                if (r->pixelRegister >= 0) {
                    EXPECT_EQ(int32_t(k.index), r->pixelRegister) << k.name;
                }
            }
            QoShaderTextFree(&v);
            QoShaderTextFree(&p);
        }
    }
    // Every define the builder set is a name the texts know, but the
    // preprocessor's presence defines and the platform names the programs do
    // not act on (shaders/README.md).
    for (const std::string& name : definedNames) {
        // Searching backwards from position 0 tests for a prefix, so USE_SHADOWMAP and
        // varying_uvSet0_source are both passed over by their first letters. The other exceptions
        // are compared in full.
        if (name.rfind("USE_", 0) == 0 || name.rfind("varying_", 0) == 0 ||
            name == "_SHADERBUILDER_DEBUG" || name == "BUILD_EFFECT" || name == "HLSL_LANGUAGE" ||
            name == "BACKBUFFER_INVERTED" || name == "_WINPC" || name == "SWIZZLE_PARALLAX_MAPS" ||
            name == "ATI" || name == "ADJUSTED_LIGHTING_SUPPORTED")
            continue;
        EXPECT_TRUE(UberNameInTexts(all, name)) << name;
    }
}

}  // namespace

TEST_F(ShaderBuilderTest, MaterialTestsAnswerFromTheViewAndThePlainPassSilencesThem) {
    using Test = bool (ShaderBuilderGen::*)() const;
    // The tests are called through member pointers, so one loop covers them all. Each expected
    // value is for the ordinary pass. The rows come in pairs that show a second condition: a
    // Fresnel factor of 1 turns the answer off, bits 26 and 34 together mean smooth and not
    // directional, and lightmap set 0 means no smooth lightmap.
    const struct {
        const char* what;
        Test test;
        std::vector<int32_t> features;
        float fresnel;
        uint8_t lightmapUvSet;
        bool holds;
    } cases[] = {
        {"fresnel", &ShaderBuilderGen::UsesPerPixelFresnel, {kQoFeatFresnel}, 0.5f, 0, true},
        {"fresnel of 1", &ShaderBuilderGen::UsesPerPixelFresnel, {kQoFeatFresnel}, 1.0f, 0, false},
        {"sphere map",
         &ShaderBuilderGen::UsesSphereEnvMap,
         {kQoFeatCubeEnvMap, kQoFeatShineMap},
         1,
         0,
         true},
        {"cube map alone", &ShaderBuilderGen::UsesSphereEnvMap, {kQoFeatCubeEnvMap}, 1, 0, false},
        {"shine map", &ShaderBuilderGen::UsesShineMap, {kQoFeatShineMap}, 1, 0, true},
        {"specular A", &ShaderBuilderGen::HasSpecularA, {36}, 1, 0, true},
        {"specular B", &ShaderBuilderGen::HasSpecularB, {35}, 1, 0, true},
        {"specular C", &ShaderBuilderGen::HasSpecularC, {61}, 1, 0, true},
        {"specular A off", &ShaderBuilderGen::HasSpecularA, {35, 61}, 1, 0, false},
        {"smooth lightmap", &ShaderBuilderGen::UsesSmoothLightmap, {26, 34}, 1, 2, true},
        {"smooth lightmap, no set", &ShaderBuilderGen::UsesSmoothLightmap, {26, 34}, 1, 0, false},
        {"directional lightmap", &ShaderBuilderGen::UsesDirectionalLightmap, {26}, 1, 1, true},
        {"smooth is not directional",
         &ShaderBuilderGen::UsesDirectionalLightmap,
         {26, 34},
         1,
         1,
         false},
        {"lit", &ShaderBuilderGen::IsLit, {}, 1, 0, true},
        {"unlit", &ShaderBuilderGen::IsLit, {kQoFeatUnlit}, 1, 0, false},
    };
    BuilderUnderTest t(6);
    ShaderBuilderGen& b = *t.b;
    for (const auto& c : cases) {
        QoShaderAttr a;
        QoShaderAttrInit(&a);
        for (int32_t bit : c.features)
            QoShaderAttrSetFeature(&a, bit, true);
        a.fresnelFactor = c.fresnel;
        a.lightmapUvSet = c.lightmapUvSet;
        // The view is set by hand, without running a generation, so that a test's answer depends
        // on these fields alone. It points at the block of this pass of the loop and must be set
        // again before each use.
        b.viewAttr = &a;
        b.plainPass = 0;
        b.secondPass = 0;
        EXPECT_EQ((b.*c.test)(), c.holds) << c.what;
        // The same attributes are asked again with just this byte changed, so a true answer here
        // could come only from a test that ignores the plain pass.
        b.plainPass = 1;
        EXPECT_FALSE((b.*c.test)()) << c.what << " in the plain pass";
    }
    // Lit needs the second pass byte clear too; blend shapes count only on
    // skinned vertices, in any pass.
    QoShaderAttr a;
    QoShaderAttrInit(&a);
    b.viewAttr = &a;
    b.plainPass = 0;
    // The plain pass byte is 0 here, so the second pass byte alone makes the material unlit.
    b.secondPass = 1;
    EXPECT_FALSE(b.IsLit());
    QoShaderAttrSetVertex(&a, kQoVtxBlendShape, true);
    EXPECT_FALSE(b.HasSkinnedBlendShapes());
    QoShaderAttrSetVertex(&a, kQoVtxSkinned1, true);
    // Unlike the tests in the table, this one must still hold in the plain pass: the vertices have
    // to be moved there too.
    b.plainPass = 1;
    EXPECT_TRUE(b.HasSkinnedBlendShapes());

    // A generation views its request's material: the particle variant is
    // the second pass, and it is drawn unlit.
    QoMaterial m = BuilderOpaqueMaterial();
    m.particlePass = 0x6;
    const BuilderDefineMap d = BuilderDefines(t.b.get(), &m.shaderAttr, &m, 0);
    EXPECT_EQ(b.viewAttr, &m.shaderAttr);
    EXPECT_EQ(b.viewMtl, &m);
    // The byte was left at 1 and the view on the local block above, so these checks also show that
    // a generation writes the view afresh and does not rely on what an earlier use left behind.
    EXPECT_EQ(b.plainPass, 0);
    EXPECT_EQ(b.secondPass, 1);
    EXPECT_EQ(b.viewLevel, 6);
    EXPECT_EQ(BuilderValue(d, "LIGHTING_MODEL"), "DISABLE");
}
