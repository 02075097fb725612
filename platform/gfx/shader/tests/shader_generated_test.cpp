// Texts in the forms the engine writes: the generated program pair with its
// exported defines, reserve line and declaration blocks, and the built-in
// programs written by hand.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/shader/tests/shader_test_util.h"

using shadertest::compile;

namespace {

// A generated pair as the shader builder writes it for one material: the
// exported defines, the reserve line, the uniforms, the vertex input and
// output structures with their presence and member defines, the local
// variable blocks, and the source text with both entries. CR LF throughout.
std::string generatedText(int level) {
    // Levels 3 and up pack the view direction into the spare half of texcoord0; lower levels give
    // it an interpolator of its own, so the output structure has one member more.
    const bool sm3 = level >= 3;
    std::string t;
    // These defines name macros that are only defined further down, inside the structures. That
    // works because a macro body is expanded where it is used, not where it is defined.
    t += "#define LAYER0_UVSET varying_uvSet0\r\n";
    t += "#define LAYER0_UVSET_VAL varying_uvSet0.xy\r\n";
    t += "#define varying_uvSet0_source vs_uvSet0\r\n";
    t += "#define RENDER_TARGET_COUNT 1\r\n";
    t += "#define COLOR_FACTOR 2.0\r\n";
    // The 58 registers from c0 reach c57, so the reserve overlaps viewProj, fog_params,
    // uvOffset01, fog_color and world, which are bound explicitly inside that range. The pair
    // compiles only if such an overlap is accepted.
    t += "uniform float4 reserve[58] : c0;\r\n";
    t += "#define STATIC static\r\n";
    t += "// Vertex shader uniforms\r\n";
    t += "uniform shared float4x4 viewProj : register(c0);\r\n";
    t += "uniform shared float4x4 world : register(c39);\r\n";
    t += "uniform float4 uvOffset01 : register(c18);\r\n";
    // Each matrix takes four registers, so 24 of them fill c72 to c167, past the end of the
    // reserve line.
    t += "uniform float4x4 skinMatrix[24] : register(c72);\r\n";
    t += "uniform float4 fog_params : register(c4);\r\n";
    t += "#define USE_uniform_viewProj\r\n";
    t += "// Pixel shader uniforms\r\n";
    t += "uniform sampler2D layer0_sampler;\r\n";
    t += "uniform float4 layer0_diffuse;\r\n";
    t += "uniform float4 fog_color : register(c35);\r\n";
    t += "struct VertexInput { \r\n";
    // Directives stand indented inside the structure body, so the preprocessor has to accept white
    // space before the '#' and leave only the members for the parser.
    t += "\t#define USE_attribute_vs_position\r\n";
    t += "\tfloat3 position : POSITION;\r\n";
    // The macro expands to a member of vin, so it works only in functions whose parameter has
    // exactly that name. The varying macros depend on vout in the same way, as a local in the
    // vertex entry and as the parameter in the pixel entry.
    t += "\t#define vs_position vin.position\r\n";
    t += "\tfloat2 uvSet0 : TEXCOORD0;\r\n";
    t += "\t#define vs_uvSet0 vin.uvSet0\r\n";
    t += "\tfloat4 weights : BLENDWEIGHT0;\r\n";
    t += "\tfloat4 indices : BLENDINDICES0;\r\n";
    t += "};\r\n";
    t += "struct VertexOutput { \r\n";
    t += "\t#define USE_varying_position\r\n";
    t += "\t#define varying_position vout._varying_position\r\n";
    t += "\tfloat4 _varying_position: POSITION;\r\n";
    t += "\t#define USE_varying_fog\r\n";
    t += "\t#define varying_fog vout._varying_fog\r\n";
    t += "\tfloat _varying_fog: FOG;\r\n";
    t += "\t#define USE_varying_uvSet0\r\n";
    // The macro already ends in a swizzle and LAYER0_UVSET_VAL appends another, so the full
    // expansion is vout.texcoord0.xy.xy.
    t += "\t#define varying_uvSet0 vout.texcoord0.xy\r\n";
    t += "\t#define USE_varying_viewDir\r\n";
    t += sm3 ? "\t#define varying_viewDir vout.texcoord0.zw\r\n"
             : "\t#define varying_viewDir vout.texcoord1.xy\r\n";
    if (sm3) {
        t += "\tfloat4 texcoord0: TEXCOORD0_centroid;\r\n";
    } else {
        t += "\tfloat4 texcoord0: TEXCOORD0;\r\n";
        t += "\tfloat4 texcoord1: TEXCOORD1;\r\n";
    }
    t += "};\r\n";
    t += "struct VertexLocalVars { \r\n";
    t += "\tfloat4 m_worldPos;\r\n";
    t += "};\r\n";
    t += "STATIC VertexLocalVars vs_local_vars;\r\n";
    t += "#define vs_worldPos  vs_local_vars.m_worldPos\r\n";
    t += "struct FragmentLocalVars { \r\n";
    t += "\tfloat4 m_diffuse;\r\n";
    t += "};\r\n";
    t += "STATIC FragmentLocalVars fs_local_vars;\r\n";
    t += "#define fs_diffuse  fs_local_vars.m_diffuse\r\n";
    t += "\r\n";
    t += "float4 computeWorldPosition(VertexInput vin)\r\n";
    t += "{\r\n";
    t += "    float4 p = 0;\r\n";
    t += "    for (int i = 0; i < 4; i++)\r\n";
    // The index is a float, a component of vin.indices times 3.0, so this line also needs array
    // indexing by a non-integer expression.
    t += "        p += mul(float4(vs_position, 1.0), skinMatrix[vin.indices[i] * 3.0]) * "
         "vin.weights[i];\r\n";
    t += "    return p;\r\n";
    t += "}\r\n";
    t += "VertexOutput vertexProgram(VertexInput vin)\r\n";
    t += "{\r\n";
    t += "    VertexOutput vout = (VertexOutput)0;\r\n";
    t += "    vs_worldPos = computeWorldPosition(vin);\r\n";
    t += "    varying_position = mul(vs_worldPos, viewProj);\r\n";
    // After expansion this reads vout.texcoord0.xy.xy = vin.uvSet0 + uvOffset01.xy, an assignment
    // through a chained swizzle. The right side takes two steps, from varying_uvSet0_source to
    // vs_uvSet0 to vin.uvSet0.
    t += "    LAYER0_UVSET_VAL = varying_uvSet0_source + uvOffset01.xy;\r\n";
    t += "    varying_viewDir = vs_worldPos.xy;\r\n";
    t += "    varying_fog = saturate(exp2(-fog_params.x * varying_position.w));\r\n";
    t += "    return vout;\r\n";
    t += "}\r\n";
    t += "float4 fragmentProgram(VertexOutput vout) : COLOR0\r\n";
    t += "{\r\n";
    t += "    fs_diffuse = tex2D(layer0_sampler, LAYER0_UVSET_VAL) * layer0_diffuse;\r\n";
    // Both halves hold for this text: the count is defined as 1 and the output structure defines
    // USE_varying_fog. The fog line therefore stays in, and fog_color shows up among the used
    // uniforms of the pixel program.
    t += "#if RENDER_TARGET_COUNT == 1 && defined(USE_varying_fog)\r\n";
    t += "    fs_diffuse.rgb = lerp(fog_color.rgb, fs_diffuse.rgb, varying_fog);\r\n";
    t += "#endif\r\n";
    // The product with 0 adds nothing to the colour but still reads the view direction, so its
    // interpolator counts as a used input. The level 2 test relies on this for TEXCOORD1.
    t += "    return fs_diffuse * COLOR_FACTOR + varying_viewDir.x * 0;\r\n";
    t += "}\r\n";
    return t;
}

// Reduces a program dump to its interface: the input and output lines and the list of used
// uniforms, in dump order. Tests can then compare the whole interface exactly without depending on
// the rest of the dump.
std::string signature(const std::string& dump) {
    std::string out;
    size_t at = 0;
    while (at < dump.size()) {
        const size_t end = dump.find('\n', at);
        const std::string line = dump.substr(at, end - at);
        // Searching backwards from position 0 can match only at the start of the line. The single
        // declarations, such as "uniform float4 reserve[58]", are dropped because the last prefix
        // needs the plural "uniforms".
        if (line.rfind("input ", 0) == 0 || line.rfind("output ", 0) == 0 ||
            line.rfind("uniforms", 0) == 0)
            out += line + "\n";
        at = end + 1;
    }
    return out;
}

}  // namespace

// Compiles both entries from one text, as each profile must ignore the other entry's needs. Empty
// messages are required as well as success, so a new warning about this form of text also fails
// the test.
TEST(ShaderGeneratedText, ModelThreePair) {
    const std::string text = generatedText(6);
    // Guards the fixture itself: the blank after the brace and the CR LF are part of the form
    // under test and are easily lost in an edit.
    ASSERT_NE(text.find("struct VertexOutput { \r\n"), std::string::npos);
    const shadertest::Compiled vs = compile(text, "vs_3_0", "vertexProgram");
    ASSERT_TRUE(vs.ok) << vs.messages;
    EXPECT_EQ(vs.messages, "");
    // "param 0.2" is the third member of the first parameter, and "return.1" the second member of
    // the returned structure. A semantic written without a number is listed with 0, as POSITION0.
    // world and reserve are declared but not read by this entry, so the uniforms line leaves them
    // out.
    EXPECT_EQ(signature(vs.dump),
              "input POSITION0 float3 param 0.0\n"
              "input TEXCOORD0 float2 param 0.1\n"
              "input BLENDWEIGHT0 float4 param 0.2\n"
              "input BLENDINDICES0 float4 param 0.3\n"
              "output POSITION0 float4 return.0\n"
              "output FOG0 float return.1\n"
              "output TEXCOORD0_centroid float4 return.2\n"
              "uniforms viewProj uvOffset01 skinMatrix fog_params\n");
    // The reserve line binds without being used.
    EXPECT_NE(vs.dump.find("uniform float4 reserve[58] : register(c0) (unused)\n"),
              std::string::npos);

    const shadertest::Compiled ps = compile(text, "ps_3_0", "fragmentProgram");
    ASSERT_TRUE(ps.ok) << ps.messages;
    EXPECT_EQ(ps.messages, "");
    // The pixel entry takes the whole vertex output structure but never reads the position, hence
    // "(nothing)" on that input. The other two members are read by the fog, texture and view
    // direction terms.
    EXPECT_EQ(signature(ps.dump),
              "input POSITION0 float4 param 0.0 (nothing)\n"
              "input FOG0 float param 0.1\n"
              "input TEXCOORD0_centroid float4 param 0.2\n"
              "output COLOR0 float4 return\n"
              "uniforms layer0_sampler layer0_diffuse fog_color\n");
}

// Takes the other branch of the generated text, with a separate TEXCOORD1 and no centroid
// semantic, through older profiles.
TEST(ShaderGeneratedText, LevelTwoPair) {
    const std::string text = generatedText(2);
    const shadertest::Compiled vs = compile(text, "vs_2_0", "vertexProgram");
    EXPECT_TRUE(vs.ok) << vs.messages;
    const shadertest::Compiled ps = compile(text, "ps_1_4", "fragmentProgram");
    EXPECT_TRUE(ps.ok) << ps.messages;
    // texcoord1 is the fourth member after position, fog and texcoord0, so it is 0.3. The newline
    // right after the number also rules out a "(nothing)" mark.
    EXPECT_NE(ps.dump.find("input TEXCOORD1 float4 param 0.3\n"), std::string::npos) << ps.dump;
}

// The two pixel programs of the video path: Y, Cr and Cb from samplers 0 to
// 2 (and A from sampler 3), colour rows in c0 to c2, c3 for the rest.
static std::string videoProgram(bool alpha) {
    // The three samples and extra.x form one vector, and each colour channel is the dot product of
    // its row with it. The w component of a row thus acts as an offset scaled by extra.x.
    std::string t =
        "sampler2D texY : register(s0);\n"
        "sampler2D texCr : register(s1);\n"
        "sampler2D texCb : register(s2);\n"
        "sampler2D texA : register(s3);\n"
        "float4 rowR : register(c0);\n"
        "float4 rowG : register(c1);\n"
        "float4 rowB : register(c2);\n"
        "float4 extra : register(c3);\n"
        "float4 main(float2 uv : TEXCOORD0) : COLOR0 {\n"
        "    float4 c = float4(tex2D(texY, uv).x, tex2D(texCr, uv).x, tex2D(texCb, uv).x,\n"
        "                      extra.x);\n"
        "    return float4(dot(rowR, c), dot(rowG, c), dot(rowB, c), ";
    // Finishes the return statement left open above. With alpha, extra.w scales the sample of
    // texA; without it, extra.w is the alpha itself.
    t += alpha ? "tex2D(texA, uv).x * extra.w);\n}\n" : "extra.w);\n}\n";
    return t;
}

// texA is declared in both variants but sampled in only one, so its absence from the first list
// and presence in the second show that the list follows use. A plain parameter is "param 0", with
// no member number.
TEST(ShaderGeneratedText, VideoProgramsCompile) {
    const shadertest::Compiled a = compile(videoProgram(false), "ps_2_0", "main");
    ASSERT_TRUE(a.ok) << a.messages;
    EXPECT_EQ(signature(a.dump),
              "input TEXCOORD0 float2 param 0\n"
              "output COLOR0 float4 return\n"
              "uniforms texY texCr texCb rowR rowG rowB extra\n");
    const shadertest::Compiled b = compile(videoProgram(true), "ps_2_0", "main");
    ASSERT_TRUE(b.ok) << b.messages;
    EXPECT_NE(b.dump.find("uniforms texY texCr texCb texA rowR rowG rowB extra\n"),
              std::string::npos);
}

// The stencil-shadow programs: a volume vertex program taking positions
// through world and viewProj with four-component dot products, and the
// uniform-colour pixel program.
TEST(ShaderGeneratedText, StencilShadowPrograms) {
    // The matrices are declared as arrays of four rows and not as float4x4, so every row is picked
    // by a constant index.
    const char* volume =
        "float4 viewProj[4] : register(c0);\n"
        "float4 world[4] : register(c39);\n"
        "float4 main(float3 p : POSITION) : POSITION {\n"
        "    float4 v = float4(p, 1);\n"
        "    float4 w = float4(dot(v, world[0]), dot(v, world[1]), dot(v, world[2]),\n"
        "                      dot(v, world[3]));\n"
        "    return float4(dot(w, viewProj[0]), dot(w, viewProj[1]), dot(w, viewProj[2]),\n"
        "                  dot(w, viewProj[3]));\n"
        "}\n";
    EXPECT_TRUE(compile(volume, "vs_1_1").ok);
    // No entry is passed here, so the helper's default, main, is the one compiled.
    const shadertest::Compiled colour = compile(
        "float4 uniformColor : register(c0);\n"
        "float4 main() : COLOR { return uniformColor; }\n",
        "ps_1_1");
    EXPECT_TRUE(colour.ok) << colour.messages;
}
