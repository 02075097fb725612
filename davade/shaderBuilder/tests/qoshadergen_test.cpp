// The declaration writers: vocabulary, the vertex output structure, the other
// anchor points, and a small source generated under two define sets, compared
// with golden text and compiled by the shader compiler.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "davade/pc/qoinit.h"
#include "davade/shaderBuilder/qoshadergen.h"
#include "davade/shaderBuilder/qoshaderpp.h"
#include "davade/shaderBuilder/tests/shaderpp_test_util.h"
#include "platform/gfx/shader/frontend.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

using spptest::Context;
using ShaderGenTest = spptest::Test;

TEST(ShaderGenVocabulary, ComponentNames) {
    // Two different failures are told apart. A run that starts on a valid component but passes w
    // gives four question marks, as 2 and 3 do. A first component outside 0 to 3, or a count of
    // zero, gives six.
    struct Case {
        int32_t first, count;
        const char* name;
    } cases[] = {
        {0, 1, ".x"},   {0, 2, ".xy"},    {0, 3, ".xyz"},    {0, 4, ".xyzw"},  {1, 1, ".y"},
        {1, 3, ".yzw"}, {1, 4, "????"},   {2, 2, ".zw"},     {2, 3, "????"},   {3, 1, ".w"},
        {3, 2, "????"}, {4, 1, "??????"}, {-1, 1, "??????"}, {0, 0, "??????"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(QoShaderGenComponentName(c.first, c.count), c.name)
            << c.first << "," << c.count;
}

TEST(ShaderGenVocabulary, TypesAndSemantics) {
    EXPECT_STREQ(QoShaderGenTypeName(kQoTypeFloat1), "float");
    EXPECT_STREQ(QoShaderGenTypeName(kQoTypeHalf1), "half");
    EXPECT_STREQ(QoShaderGenTypeName(kQoTypeSamplerCube), "samplerCUBE");
    EXPECT_STREQ(QoShaderGenTypeName(kQoTypeHook), "hook");
    // A type number outside the table yields a name instead of failing.
    EXPECT_STREQ(QoShaderGenTypeName(99), "undefined");
    EXPECT_EQ(QoShaderGenTypeComponents(kQoTypeFloat3x3), 9);
    EXPECT_EQ(QoShaderGenTypeComponents(kQoTypeHalf4), 4);
    EXPECT_EQ(QoShaderGenTypeComponents(kQoTypeSampler2D), 0);

    // The name depends on all three fields. Language 1 switches to the ATTR names only for
    // attribute storage; a varying with the same semantic 2 is still POSITION. Semantic 0 hands
    // back the declaration's own text in language 0 and is INVALID as an attribute in language 1.
    struct Case {
        int32_t semantic, language, storage;
        const char* name;
    } cases[] = {
        {1, 0, kQoStorageVarying, "DEFAULT"},          {3, 0, kQoStorageVarying, "POSITION1"},
        {14, 0, kQoStorageAttribute, "TEXCOORD0"},     {17, 0, kQoStorageAttribute, "TEXCOORD3"},
        {18, 0, kQoStorageAttribute, "INVALID"},  // texcoord4 and 5 have no name
        {19, 0, kQoStorageAttribute, "INVALID"},       {20, 0, kQoStorageAttribute, "TEXCOORD6"},
        {22, 0, kQoStorageAttribute, "BLENDINDICES0"}, {24, 0, kQoStorageVarying, "INDEX"},
        {25, 0, kQoStorageVarying, "INVALID"},         {0, 0, kQoStorageAttribute, "OWN_TEXT"},
        {2, 1, kQoStorageAttribute, "ATTR0"},  // Cg vertex inputs: attribute names
        {15, 1, kQoStorageAttribute, "ATTR7"},         {4, 1, kQoStorageAttribute, "INVALID"},
        {0, 1, kQoStorageAttribute, "INVALID"},        {2, 1, kQoStorageVarying, "POSITION"},
    };
    for (const Case& c : cases) {
        QoShaderDecl d{};
        d.semantic = c.semantic;
        d.language = c.language;
        d.storage = c.storage;
        // Set for every case, so the rows also prove that this text is ignored unless the semantic
        // is 0.
        d.semanticText = "OWN_TEXT";
        EXPECT_STREQ(QoShaderGenSemanticName(&d), c.name) << c.semantic << "/" << c.language;
    }
    // The second argument is the length of the name. Bitangent is accepted as another spelling of
    // binormal, and texcoord without a digit, 17 characters, matches nothing and gives -1.
    EXPECT_EQ(QoShaderGenSemanticNumber("semantic_bitangent", 18), kQoSemanticBinormal);
    EXPECT_EQ(QoShaderGenSemanticNumber("semantic_texcoord7", 18), 21);
    EXPECT_EQ(QoShaderGenSemanticNumber("semantic_texcoord", 17), -1);
}

// Declares and uses varyings, then writes the structure once.
std::string WriteVaryings(Context& c, const std::string& declarations, int32_t level,
                          const char* centroid) {
    // The anchor point marks where the structure is written, so it follows the declarations and
    // uses.
    std::string source = declarations + "#pragma qor_anchorPoint(varying)\n";
    // Failures come back as marker text, so a caller's comparison with the golden string reports
    // them without a separate check.
    if (!c.parse(source))
        return "<parse failed>";
    // The level decides how varyings are packed and the suffix is added to each texcoord semantic,
    // so both are set before the first run.
    c.ctx->level = level;
    std::snprintf(c.ctx->centroidSuffix, sizeof c.ctx->centroidSuffix, "%s", centroid);
    // The text of this first run is dropped. The golden strings describe the second run over the
    // same context.
    c.run(false);
    return c.run();
}

std::string Varying(const char* type, const char* name, const char* semantic) {
    // Declares and uses the varying in one go. A varying that is only declared gets no line in the
    // structure, as the one named unused shows in the next test.
    return std::string("#pragma qor_declare(varying, ") + type + ", " + name + ", " + semantic +
           ")\n#pragma qor_use(varying, " + name + ")\n";
}

TEST_F(ShaderGenTest, OutputStructureSharesSlotsOnLevelSix) {
    Context c;
    const std::string text = WriteVaryings(
        c,
        Varying("float2", "a", "semantic_default") + Varying("float2", "b", "semantic_default") +
            "#pragma qor_declare(varying, float4, unused, semantic_default)\n",
        6, "_centroid");
    // The two float2 fill one slot, a in xy and b in zw. The slot itself is declared once, as a
    // float4, after the defines that refer to it.
    EXPECT_EQ(text,
              "struct VertexOutput { \r\n"
              "\t#define USE_a\r\n"
              "\t#define USE_b\r\n"
              "\t#define a vout.texcoord0.xy\r\n"
              "\t#define b vout.texcoord0.zw\r\n"
              "\tfloat4 texcoord0: TEXCOORD0_centroid;\r\n"
              "};\r\n");
    EXPECT_STREQ(c.value("a"), "a");
    EXPECT_STREQ(c.value("USE_b"), "<none>");
}

TEST_F(ShaderGenTest, OutputStructureOnLevelTwo) {
    Context c;
    // The same a and b that share a slot on level 6 are kept apart here, so b opens slot 1. The
    // single float c then goes back to slot 0 and takes z, the first free component. With an empty
    // suffix the semantics stay plain TEXCOORD0 and TEXCOORD1.
    const std::string text = WriteVaryings(c,
                                           Varying("float2", "a", "semantic_default") +
                                               Varying("float2", "b", "semantic_default") +
                                               Varying("float", "c", "semantic_default"),
                                           2, "");
    // A float2 never completes slot 0; every slot is declared with four
    // components.
    EXPECT_EQ(text,
              "struct VertexOutput { \r\n"
              "\t#define USE_a\r\n"
              "\t#define USE_b\r\n"
              "\t#define USE_c\r\n"
              "\t#define a vout.texcoord0.xy\r\n"
              "\t#define b vout.texcoord1.xy\r\n"
              "\t#define c vout.texcoord0.z\r\n"
              "\tfloat4 texcoord0: TEXCOORD0;\r\n"
              "\tfloat4 texcoord1: TEXCOORD1;\r\n"
              "};\r\n");
}

TEST_F(ShaderGenTest, OutputStructureOwnInterpolatorsAndColours) {
    Context c;
    // Varyings with a semantic of their own are written in order of declaration, and those with
    // semantic_default get their place after all of them. That is why USE_d comes before USE_n,
    // but the define of d comes after it. By then t has taken xy of slot 1, and d fits into its
    // zw.
    const std::string text = WriteVaryings(
        c,
        Varying("float4", "pos", "semantic_position") + Varying("float4", "c0", "semantic_colorx") +
            Varying("half3", "c1", "semantic_colorx") + Varying("float4", "c2", "semantic_colorx") +
            Varying("float", "fog", "semantic_fog") + Varying("float2", "t", "semantic_texcoordx") +
            Varying("float2", "d", "semantic_default") + Varying("float4", "n", "semantic_normal"),
        6, "_centroid");
    // Own interpolators are fields with a leading underscore. The define precedes the field, so a
    // field named plain pos would itself be expanded to vout._pos. They keep their declared type,
    // as half3 for c1, and carry no centroid suffix, unlike the texcoord slots.
    EXPECT_EQ(text,
              "struct VertexOutput { \r\n"
              "\t#define USE_pos\r\n"
              "\t#define pos vout._pos\r\n"
              "\tfloat4 _pos: POSITION;\r\n"
              "\t#define USE_c0\r\n"
              "\t#define c0 vout._c0\r\n"
              "\tfloat4 _c0: COLOR0;\r\n"
              "\t#define USE_c1\r\n"
              "\t#define c1 vout._c1\r\n"
              "\thalf3 _c1: COLOR1;\r\n"
              "\t#define USE_c2\r\n"  // the colours are used up: a whole slot
              "\t#define c2 vout.texcoord0.xyzw\r\n"
              "\t#define USE_fog\r\n"
              "\t#define fog vout._fog\r\n"
              "\tfloat _fog: FOG;\r\n"
              "\t#define USE_t\r\n"
              "\t#define t vout.texcoord1.xy\r\n"
              "\t#define USE_d\r\n"
              "\t#define USE_n\r\n"  // no interpolator for a normal semantic
              "\t#define d vout.texcoord1.zw\r\n"
              "\tfloat4 texcoord0: TEXCOORD0_centroid;\r\n"
              "\tfloat4 texcoord1: TEXCOORD1_centroid;\r\n"
              "};\r\n");
    // USE_n is written although n has no place to live: the name itself gets no define, which
    // value() reports as <absent>.
    EXPECT_STREQ(c.value("n"), "<absent>");
}

TEST_F(ShaderGenTest, OutputStructureOutsideItsSlotsFails) {
    // Each case must fail for its own reason, so the expected warning is checked along with the
    // result. Varyings with semantic_texcoordx run out of texture coordinates, those with
    // semantic_default run out of interpolators, and a float3x3 has nine components where a slot
    // holds four.
    struct Case {
        const char* name;
        std::string declarations;
        const char* warning;
    } cases[] = {
        {"ninth whole slot", "", "no texture coordinate left"},
        {"seventeenth float4", "", "no interpolator left"},
        {"matrix varying", Varying("float3x3", "m", "semantic_default"), "more than four"},
    };
    // The loops fill the first two cases by index, so the order of the table matters. Each varying
    // needs a name of its own: t0 to t8 here, d0 to d16 below.
    for (int i = 0; i < 9; ++i)
        cases[0].declarations +=
            Varying("float", ("t" + std::to_string(i)).c_str(), "semantic_texcoordx");
    for (int i = 0; i < 17; ++i)
        cases[1].declarations +=
            Varying("float4", ("d" + std::to_string(i)).c_str(), "semantic_default");
    for (const Case& k : cases) {
        Context c;
        // The warning list is shared by all contexts. Without clearing it, a warning from an
        // earlier case could satisfy the check.
        spptest::Warnings().clear();
        EXPECT_EQ(WriteVaryings(c, k.declarations, 6, ""), "<failed>") << k.name;
        EXPECT_TRUE(Warned(k.warning)) << k.name;
    }
}

TEST_F(ShaderGenTest, UniformBlocks) {
    // The source uses skinMatrix, worldViewInverseTranspose and envmap_samplerCube without
    // declaring them. They come from the registry, which has to be built for a level first.
    QoShaderConstBuildRegistry(6);
    Context c;
    // Gives the open array float4x4[] its size: palette is written as palette[24].
    QoShaderPPAddNamedSize(c.ctx, "palette", 24);
    // In a storage word vreg is the register for the vertex program and freg the one for the pixel
    // program. A uniform may name both, one or neither, and the one named unused has a register
    // but no use, so it stays out of both texts.
    ASSERT_TRUE(
        c.parse("#pragma qor_declare(uniform vreg90 freg3, float4, both, x)\n"
                "#pragma qor_declare(shared uniform freg2, sampler2D, tex, x)\n"
                "#pragma qor_declare(uniform vreg100, float4x4[], palette, x)\n"
                "#pragma qor_declare(uniform, bool, flag, x)\n"
                "#pragma qor_declare(uniform freg4, float4, unused, x)\n"
                "#pragma qor_use(uniform, both)\n"
                "#pragma qor_use(uniform, tex)\n"
                "#pragma qor_use(uniform, palette)\n"
                "#pragma qor_use(uniform, flag)\n"
                "#pragma qor_use(uniform, skinMatrix)\n"
                "#pragma qor_use(uniform, worldViewInverseTranspose)\n"
                "#pragma qor_use(uniform, envmap_samplerCube)\n"
                "#pragma qor_anchorPoint(uniform)\n"));
    c.run(false);
    // Both programs' uniforms in each text, bound by the stage's registers.
    c.ctx->stage = 0;
    // Only both, palette and skinMatrix have a vertex register. The sampler tex names just a pixel
    // register, so it is listed here without a register clause.
    EXPECT_EQ(c.run(),
              "// Vertex shader uniforms\r\n"
              "uniform float4 both : register(c90);\r\n"
              "#define USE_uniform_both\r\n"
              "uniform shared sampler2D tex;\r\n"
              "#define USE_uniform_tex\r\n"
              "uniform float4x4 palette[24] : register(c100);\r\n"
              "#define USE_uniform_palette\r\n"
              "uniform bool flag;\r\n"
              "#define USE_uniform_flag\r\n"
              "uniform float4x4 skinMatrix[24] : register(c72);\r\n"
              "#define USE_uniform_skinMatrix\r\n"
              "uniform samplerCUBE envmap_samplerCube;\r\n"
              "#define USE_uniform_envmap_samplerCube\r\n");
    // Changing the stage is enough to get the other text from the same context. The list of
    // uniforms stays the same and only the register clauses move: both goes from c90 to c3, tex
    // gains s2 with the sampler prefix, and palette and skinMatrix lose theirs.
    c.ctx->stage = 1;
    EXPECT_EQ(c.run(),
              "// Pixel shader uniforms\r\n"
              "uniform float4 both : register(c3);\r\n"
              "#define USE_uniform_both\r\n"
              "uniform shared sampler2D tex : register(s2);\r\n"
              "#define USE_uniform_tex\r\n"
              "uniform float4x4 palette[24];\r\n"
              "#define USE_uniform_palette\r\n"
              "uniform bool flag;\r\n"
              "#define USE_uniform_flag\r\n"
              "uniform float4x4 skinMatrix[24];\r\n"
              "#define USE_uniform_skinMatrix\r\n"
              "uniform samplerCUBE envmap_samplerCube;\r\n"
              "#define USE_uniform_envmap_samplerCube\r\n");
    EXPECT_STREQ(c.value("USE_uniform_tex"), "<none>");
    // The hook was counted but is not written.
    EXPECT_STREQ(c.value("USE_worldViewInverseTranspose"), "<none>");

    // An array whose size nobody gives fails the generation.
    Context d;
    // Same open array form as palette, but no size was added under the name nosize in this new
    // context.
    ASSERT_TRUE(
        d.parse("#pragma qor_declare(uniform, float4[], nosize, x)\n"
                "#pragma qor_use(uniform, nosize)\n#pragma qor_anchorPoint(uniform)\n"));
    EXPECT_EQ(d.run(), "<failed>");
    EXPECT_TRUE(Warned("no named size"));
}

TEST_F(ShaderGenTest, InputsAndLocals) {
    Context c;
    // BLENDWEIGHT1 is not one of the semantic_ names, so it is passed through as written. vs_list
    // is declared twice, with the size after the name and then after the type, and both forms lead
    // to the one field m_vs_list[4]. The fs_local anchor has nothing used to write, so it leaves
    // no empty structure behind.
    ASSERT_TRUE(
        c.parse("#pragma qor_declare(attribute, float3, vs_position, semantic_position)\n"
                "#pragma qor_declare(attribute, float4, vs_weights, BLENDWEIGHT1)\n"
                "#pragma qor_declare(attribute, float2, vs_unused, semantic_texcoord1)\n"
                "#pragma qor_declare(vs_local, float4, vs_worldPos, semantic_default)\n"
                "#pragma qor_declare(vs_local, half3, vs_list[4], semantic_default)\n"
                "#pragma qor_declare(vs_local, half3[4], vs_list, semantic_default)\n"
                "#pragma qor_use(attribute, vs_position)\n"
                "#pragma qor_use(attribute, vs_weights)\n"
                "#pragma qor_use(vs_local, vs_worldPos)\n"
                "#pragma qor_use(vs_local, vs_list)\n"
                "#pragma qor_anchorPoint(attribute)\n"
                "#pragma qor_anchorPoint(vs_local)\n"
                "#pragma qor_anchorPoint(fs_local)\n"));
    c.run(false);
    // Inputs are reached through vin. Locals go into a static variable, and its defines can only
    // follow the structure and the variable, so they stand at the end.
    EXPECT_EQ(c.run(),
              "struct VertexInput { \r\n"
              "\t#define USE_attribute_vs_position\r\n"
              "\tfloat3 _vs_position : POSITION;\r\n"
              "\t#define vs_position vin._vs_position\r\n"
              "\t#define USE_attribute_vs_weights\r\n"
              "\tfloat4 _vs_weights : BLENDWEIGHT1;\r\n"
              "\t#define vs_weights vin._vs_weights\r\n"
              "};\r\n"
              "struct VertexLocalVars { \r\n"
              "\t#define USE_vs_worldPos\r\n"
              "\tfloat4 m_vs_worldPos;\r\n"
              "\t#define USE_vs_list\r\n"
              "\thalf3 m_vs_list[4];\r\n"
              "};\r\n"
              "STATIC VertexLocalVars vs_local_vars;\r\n"
              "#define vs_worldPos vs_local_vars.m_vs_worldPos\r\n"
              "#define vs_list vs_local_vars.m_vs_list\r\n");
    EXPECT_STREQ(c.value("USE_attribute_vs_weights"), "<none>");

    // An input whose semantic is a placeholder cannot be written.
    struct Case {
        const char* semantic;
    } bad[] = {
        {"semantic_default"}, {"semantic_texcoordx"}, {"semantic_index"}, {"semantic_texcoord4"}};
    for (const Case& k : bad) {
        Context d;
        ASSERT_TRUE(
            d.parse(std::string("#pragma qor_declare(attribute, float2, in, ") + k.semantic +
                    ")\n#pragma qor_use(attribute, in)\n#pragma qor_anchorPoint(attribute)\n"));
        EXPECT_EQ(d.run(), "<failed>") << k.semantic;
    }
}

std::string ReadFixture(const char* name) {
    // Binary mode keeps the \r\n line ends that the writers produce, so the golden files are
    // compared byte for byte. A file that can't be opened reads as empty text, which shows up as a
    // mismatch because the generated side always has its section headers.
    std::ifstream in(std::string(QO_TEST_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct GenerateCase {
    const char* name;
    // Both sets define BUILD_VERTEX_SHADER and BUILD_PIXEL_SHADER, as each case produces a text
    // for either program.
    std::vector<spptest::Define> defines;
    const char* golden;  // level 6
};

std::vector<GenerateCase> SmallSourceCases() {
    return {
        {"textured lit fogged",
         {{"LAYER0_UVSET", "varying_uvSet0", 1},
          {"LIGHTING", "1", 0},
          {"FOG_STAGE", "1", 0},
          {"BUILD_VERTEX_SHADER", nullptr, 0},
          {"BUILD_PIXEL_SHADER", nullptr, 0}},
         "small_lit.golden"},
        {"vertex colour",
         {{"VERTEX_COLOUR", nullptr, 0},
          {"BUILD_VERTEX_SHADER", nullptr, 0},
          {"BUILD_PIXEL_SHADER", nullptr, 0}},
         "small_colour.golden"},
    };
}

// Compiles one program with the shader compiler's front end; its messages
// when it fails.
std::string Compile(const std::string& text, const char* entry, const char* profile) {
    plat::gfx::shader::Source source;
    source.text = text;
    plat::gfx::shader::Messages messages;
    auto program = plat::gfx::shader::analyse(source, entry, profile, &messages);
    // Success is the empty string, so the tests compare with "" and a failure prints the
    // compiler's messages followed by the shader text they refer to.
    return program ? std::string() : messages.text() + "\n" + text;
}

// One small source run under two define sets in one context (declarations
// stay, uses and defines start again): the text matches the golden text on
// level 6, and the pair compiles on levels 6 and 2.
TEST_F(ShaderGenTest, SmallSourceGenerates) {
    Context c;
    // Parsed once for both define sets. The second case therefore also shows that no use or define
    // of the first leaks into its text.
    ASSERT_TRUE(c.parse(ReadFixture("small.hlsl")));
    for (const GenerateCase& k : SmallSourceCases()) {
        // The global level, the registry and the context's level have to agree: the registry
        // supplies the registers for a level and the context's level steers the packing.
        QoShaderLevel = 6;
        QoShaderConstBuildRegistry(6);
        c.ctx->level = 6;
        std::snprintf(c.ctx->centroidSuffix, sizeof c.ctx->centroidSuffix, "_centroid");
        std::string vertex, pixel;
        ASSERT_TRUE(spptest::Generate(c, k.defines, &vertex, &pixel)) << k.name;
        // The headers join both programs into one golden file and show which of the two differs.
        EXPECT_EQ("=== vertex\n" + vertex + "=== pixel\n" + pixel, ReadFixture(k.golden)) << k.name;
        EXPECT_EQ(Compile(vertex, "vertexProgram", "vs_3_0"), "") << k.name;
        EXPECT_EQ(Compile(pixel, "fragmentProgram", "ps_3_0"), "") << k.name;
    }
    // Level 2: other packing and registers, the same source. The level is
    // fixed for a builder's life: a new context.
    QoShaderLevel = 2;
    // Replaces the level 6 records before the new context parses the source, so its registers and
    // pixel halves are those of level 2.
    QoShaderConstBuildRegistry(2);
    Context two;
    ASSERT_TRUE(two.parse(ReadFixture("small.hlsl")));
    two.ctx->level = 2;
    for (const GenerateCase& k : SmallSourceCases()) {
        std::string vertex, pixel;
        ASSERT_TRUE(spptest::Generate(two, k.defines, &vertex, &pixel)) << k.name;
        // Level 2 has no golden text. Compiling for the lower profiles is the check that packing
        // and registers fit them.
        EXPECT_EQ(Compile(vertex, "vertexProgram", "vs_2_0"), "") << k.name;
        EXPECT_EQ(Compile(pixel, "fragmentProgram", "ps_1_4"), "") << k.name;
        // The pixel register of lightPosition0 on level 2 is c122, beyond the eight available, so
        // the constant has no pixel half there. The search is for a substring, so a leftover
        // define or a longer name containing it would fail as well.
        EXPECT_EQ(pixel.find("lightPosition0"), std::string::npos) << k.name;
    }
    // The level is global, so it goes back to 0 for the tests that follow.
    QoShaderLevel = 0;
}

}  // namespace
