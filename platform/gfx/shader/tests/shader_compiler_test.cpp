// The compile: registers and constant tables, the blob and its checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/shader/blob.h"
#include "platform/gfx/shader/compiler.h"
#include "platform/gfx/shader/tests/shader_uber_fixture.h"
#include "tools/testsupport/qo_test_paths.h"

namespace shader = plat::gfx::shader;

namespace {

// Compiles with an empty third argument, so no defines are set. Only the output comes back, so
// callers tell success from failure by whether out.code is empty, and show out.messages when it
// is.
shader::CompileOutput compileText(const std::string& text, const char* profile,
                                  const char* entry = "main", uint32_t flags = 0) {
    shader::CompileOutput out;
    // The returned status is dropped here. A test that needs the status itself calls
    // shader::compile directly, as FailuresGiveMessagesAndNoCode does.
    shader::compile(text.data(), text.size(), {}, nullptr, entry, profile, flags, &out);
    return out;
}

// A table as text: "name c4+2 vector float 1x4 [2]" per entry, "; " between.
std::string tableText(const shader::ConstantTable& t) {
    // Indexed by the numeric value of the register set, so the letters must stand in the order of
    // the enumerators: 0 prints '?', 1 'c', 2 's', 3 'b' and 4 'i'. A new enumerator needs its
    // letter here, or the index runs off the string.
    static const char* const kSets = "?csbi";
    // Indexed by the numeric value of the class, with four names for 0 to 3.
    static const char* const kClasses[] = {"scalar", "vector", "matrix", "object"};
    // Indexed by the numeric value of the type, with eight names for 0 to 7. Reordering either the
    // enumerators or these names makes the expected tables disagree.
    static const char* const kTypes[] = {"bool",      "int",       "float",     "sampler",
                                         "sampler1D", "sampler2D", "sampler3D", "samplerCUBE"};
    std::string s;
    for (size_t i = 0; i < t.count(); ++i) {
        const shader::ConstantDesc& d = t.at(i);
        if (!s.empty())
            s += "; ";
        // The string d.name comes first so that each + appends to a string; a literal plus the set
        // letter would be pointer arithmetic instead. A float4x4 m held in c2 to c5 prints as "m
        // c2+4 matrix float 4x4".
        s += d.name + " " + kSets[int(d.set)] + std::to_string(d.index) + "+" +
             std::to_string(d.count) + " " + kClasses[int(d.cls)] + " " + kTypes[int(d.type)] +
             " " + std::to_string(d.rows) + "x" + std::to_string(d.columns);
        // Only real arrays show their length. d.count already covers all elements: bones[2] of
        // float4x3 prints +6 and then [2], two elements of three registers each.
        if (d.elements != 1)
            s += " [" + std::to_string(d.elements) + "]";
    }
    return s;
}

// One program and the constant table it must yield. RegistersAndTables walks the rows, and
// FindAndAt uses row 0 by position, so that row has to stay first.
struct TableCase {
    const char* name;
    const char* profile;
    const char* text;  // entry "main"
    // Expected output of tableText, in order of declaration and not of register. The number after
    // + counts registers: a float4x3 is stored by columns and takes 3, the same type with
    // row_major takes 4, and a float3x4 takes 4 or 3.
    const char* table;
};

// Bound uniforms hold their registers first, then the others take the lowest gap that fits, in
// order of declaration. With x bound to c1, the four registers of m do not fit into c0 alone and
// go to c2 to c5, and y then fills c0. A bound uniform keeps its range even when it is not read:
// reserve[4] at c0 holds c0 to c3 and pushes a to c4, though it gets no entry of its own.
const TableCase kTables[] = {
    {"a reserved range moves the others past it; unused uniforms are absent", "ps_2_0",
     "uniform float4 reserve[4] : c0;\n"
     "float4 a; float4 unused; float4 b;\n"
     "float4 main() : COLOR { return a + b; }",
     "a c4+1 vector float 1x4; b c5+1 vector float 1x4"},
    {"matrices by columns, or by rows when row_major", "vs_2_0",
     "float4x4 m44; float4x3 m43; row_major float4x3 r43; float3x4 m34;\n"
     "row_major float3x4 r34;\n"
     "float4 main(float4 p : POSITION) : POSITION {\n"
     "  return mul(p, m44) + float4(mul(p, m43) + mul(p, r43), 1)\n"
     "       + mul(p.xyz, m34) + mul(p.xyz, r34); }",
     "m44 c0+4 matrix float 4x4; m43 c4+3 matrix float 4x3; r43 c7+4 matrix float 4x3; "
     "m34 c11+4 matrix float 3x4; r34 c15+3 matrix float 3x4"},
    {"arrays take their elements one after the other", "vs_2_0",
     "float4x3 bones[2]; float f[3]; float4 v[2];\n"
     "float4 main(float4 p : POSITION, float4 i : BLENDINDICES) : POSITION {\n"
     "  return float4(mul(p, bones[(int)i.x]), f[(int)i.y]) + v[(int)i.z]; }",
     "bones c0+6 matrix float 4x3 [2]; f c6+3 scalar float 1x1 [3]; "
     "v c9+2 vector float 1x4 [2]"},
    {"the lowest free range that is large enough", "vs_2_0",
     "float4 x : c1; float4x4 m; float4 y;\n"
     "float4 main(float4 p : POSITION) : POSITION { return mul(p, m) + x + y; }",
     "x c1+1 vector float 1x4; m c2+4 matrix float 4x4; y c0+1 vector float 1x4"},
    {"samplers from s0 around a bound one", "ps_2_0",
     "sampler2D a : register(s1); sampler2D b; samplerCUBE c; sampler2D d; sampler2D e;\n"
     "float4 main(float2 uv : TEXCOORD0) : COLOR {\n"
     "  return tex2D(b, uv) + texCUBE(c, uv.xyy) + tex2D(d, uv) + tex2D(a, uv); }",
     "a s1+1 object sampler2D 1x1; b s0+1 object sampler2D 1x1; "
     "c s2+1 object samplerCUBE 1x1; d s3+1 object sampler2D 1x1"},
    {"bool and int constants in their own sets, or in c when bound there", "ps_2_0",
     "bool flag; int count; int3 offs; bool2 pair : register(b4); float4 f;\n"
     "bool asFloat : register(c3);\n"
     "float4 main() : COLOR {\n"
     "  float4 c = f;\n"
     "  if (flag && pair.y && asFloat) c += count + offs.y;\n"
     "  return c; }",
     "flag b0+1 scalar bool 1x1; count i0+1 scalar int 1x1; offs i1+1 vector int 1x3; "
     "pair b4+2 vector bool 1x2; f c0+1 vector float 1x4; asFloat c3+1 scalar bool 1x1"},
    {"uniform parameters of the entry follow the globals", "ps_2_0",
     "float4 g; float4 bound : c0;\n"
     "float4 main(uniform float4 tint, float2 uv : TEXCOORD0, uniform sampler2D tex) : COLOR {\n"
     "  return tex2D(tex, uv) * tint + g; }",
     "g c1+1 vector float 1x4; tint c2+1 vector float 1x4; tex s0+1 object sampler2D 1x1"},
};

TEST(ShaderCompiler, RegistersAndTables) {
    for (const TableCase& c : kTables) {
        SCOPED_TRACE(c.name);
        const shader::CompileOutput out = compileText(c.text, c.profile);
        // Stops the whole test at the first program that gives no code, since there is no blob to
        // read a table from.
        ASSERT_FALSE(out.code.empty()) << out.messages;
        EXPECT_EQ(tableText(out.constants), c.table);
        // The table read back from the code is the same.
        shader::ConstantTable back;
        ASSERT_EQ(shader::getConstantTable(out.code.data(), out.code.size(), &back), plat::kOk);
        // Compares the tables whole, so a field that tableText does not print still has to survive
        // the way through the blob.
        EXPECT_EQ(back, out.constants);
    }
}

// Looks entries up by name and by position in the table of row 0, which holds a at c4 and b at c5.
TEST(ShaderCompiler, FindAndAt) {
    const shader::CompileOutput out = compileText(kTables[0].text, "ps_2_0");
    const shader::ConstantTable& t = out.constants;
    ASSERT_EQ(t.count(), 2u);
    ASSERT_NE(t.find("b"), nullptr);
    EXPECT_EQ(t.find("b")->index, 5u);
    // The program does not read reserve, so it has no entry, yet b at index 5 shows that its
    // registers stay taken.
    EXPECT_EQ(t.find("reserve"), nullptr);
    EXPECT_EQ(t.find("unused"), nullptr);
    // Index 2 is one past the last entry. at() answers with an empty description instead of
    // failing, so a caller can recognise the end by a count of 0.
    EXPECT_EQ(t.at(2).name, "");
    EXPECT_EQ(t.at(2).count, 0u);
}

// Each refused program must leave the code and the table empty and say why in the messages. Bad
// arguments are a different case with a different status, checked at the end.
TEST(ShaderCompiler, FailuresGiveMessagesAndNoCode) {
    struct Case {
        const char* text;
        const char* profile;
        const char* message;
    };
    // 300 characters, over the limit of 255 that the message names. The program below reads the
    // uniform, so it cannot drop out as unused.
    const std::string longName(300, 'n');
    const std::string longText =
        "float4 " + longName + "; float4 main() : COLOR { return " + longName + "; }";
    // 65 inputs: one more than a signature holds.
    std::string manyInputs = "struct I {";
    // Five usages with sixteen indices each give 80 different semantics, enough for 65 inputs.
    // Repeating one would draw the error for duplicate semantics as well.
    static const char* const kUsages[] = {"TEXCOORD", "NORMAL", "TANGENT", "BINORMAL",
                                          "BLENDWEIGHT"};
    // i / 16 picks the usage and i % 16 its index: 15 gives TEXCOORD15, 16 gives NORMAL0 and 64
    // gives BLENDWEIGHT0.
    for (int i = 0; i < 65; ++i)
        manyInputs += " float4 v" + std::to_string(i) + " : " + kUsages[i / 16] +
                      std::to_string(i % 16) + ";";
    manyInputs += " };\nfloat4 main(I i) : POSITION { return i.v0; }";
    // Rows hold pointers into manyInputs and longText, so both strings must be complete by now and
    // stay unchanged while the table is used. In the register row, 16 registers from c65530 would
    // end at c65545; the 8 in memory(1,8) is the column of the name 'big', after the seven
    // characters of "float4 ".
    const Case cases[] = {
        {"float4 main() : COLOR { return undefinedName; }", "ps_2_0", "undefinedName"},
        {manyInputs.c_str(), "vs_3_0", "more than 64 inputs or outputs"},
        {"float4 main() : COLOR { return 1; }", "ps_9_9", "unknown profile 'ps_9_9'"},
        {"float4 big[16] : register(c65530);\nfloat4 main() : COLOR { return 1; }", "ps_2_0",
         "memory(1,8): error: the registers of 'big' (c65530, 16) run past c65535"},
        {longText.c_str(), "ps_2_0", "is longer than 255 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const shader::CompileOutput out = compileText(c.text, c.profile);
        EXPECT_TRUE(out.code.empty());
        EXPECT_EQ(out.constants.count(), 0u);
        EXPECT_NE(out.messages.find(c.message), std::string::npos) << out.messages;
        // Compiles a second time because compileText does not pass on the status. A program with
        // errors gives kFail.
        shader::CompileOutput again;
        EXPECT_EQ(
            shader::compile(c.text, std::strlen(c.text), {}, nullptr, "main", c.profile, 0, &again),
            plat::kFail);
    }
    shader::CompileOutput out;
    // A null output, and below it a null text with a length of 4, are errors of the caller: they
    // give kInvalidCall, not the kFail of a faulty program.
    EXPECT_EQ(shader::compile("x", 1, {}, nullptr, "main", "ps_2_0", 0, nullptr),
              plat::kInvalidCall);
    EXPECT_EQ(shader::compile(nullptr, 4, {}, nullptr, "main", "ps_2_0", 0, &out),
              plat::kInvalidCall);
    // Warnings come with the code.
    const shader::CompileOutput warned = compileText(
        "float4 main(float4 c : COLOR0) : COLOR { float2 v = c; return v.x; }", "ps_2_0");
    EXPECT_FALSE(warned.code.empty());
    EXPECT_NE(warned.messages.find("warning: implicit truncation"), std::string::npos);
}

// Compiles two entries of one text and reads each blob back. VO serves as the output of the vertex
// program and the input of the pixel program, which shows how the same structure gives different
// signatures on the two sides.
TEST(ShaderCompiler, BlobHoldsStageProfileFlagsAndSignatures) {
    const std::string text =
        "struct VI { float3 p : POSITION; float2 uv : TEXCOORD0; float4 c : COLOR0; };\n"
        "struct VO { float4 p : POSITION; float2 uv : TEXCOORD3; float fog : FOG;\n"
        "            float2 vpos : VPOS; };\n"
        "VO vmain(VI i) { VO o = (VO)0; o.p = float4(i.p, 1); o.uv = i.uv; o.fog = i.c.a;\n"
        "  return o; }\n"
        "float4 pmain(VO i) : COLOR0 { return i.uv.xyxy * i.fog; }\n";
    using shader::Usage;
    struct Case {
        const char* profile;
        const char* entry;
        shader::Stage stage;
        // Each entry reads usage, usage index, component mask, register. The mask has one bit per
        // component from x up: a float gives 1, a float2 3, a float3 7 and a float4 15.
        std::vector<shader::SignatureEntry> inputs, outputs;
    };
    // Registers count up from 0 over the entries that are kept. TEXCOORD3 is register 1 in the
    // vertex outputs, after POSITION, but register 0 in the pixel inputs, where POSITION is gone,
    // so the two sides agree in usage and index and not in register. VPOS is missing from the
    // vertex outputs and present in the pixel inputs.
    const Case cases[] = {
        {"vs_1_1",
         "vmain",
         shader::Stage::Vertex,
         {{Usage::Position, 0, 7, 0}, {Usage::TexCoord, 0, 3, 1}, {Usage::Color, 0, 15, 2}},
         {{Usage::Position, 0, 15, 0}, {Usage::TexCoord, 3, 3, 1}, {Usage::Fog, 0, 1, 2}}},
        // The POSITION a pixel program reads carries nothing and is left out.
        {"ps_3_0",
         "pmain",
         shader::Stage::Pixel,
         {{Usage::TexCoord, 3, 3, 0}, {Usage::Fog, 0, 1, 1}, {Usage::VPos, 0, 3, 2}},
         {{Usage::Color, 0, 15, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        const shader::CompileOutput out =
            compileText(text, c.profile, c.entry, shader::kCompileAvoidFlowControl);
        ASSERT_FALSE(out.code.empty()) << out.messages;
        shader::BlobContents blob;
        ASSERT_TRUE(shader::readBlob(out.code.data(), out.code.size(), &blob));
        EXPECT_EQ(blob.stage, c.stage);
        EXPECT_EQ(std::string(shader::profileName(blob.profile)), c.profile);
        EXPECT_EQ(blob.flags, shader::kCompileAvoidFlowControl);
        EXPECT_EQ(blob.inputs, c.inputs);
        EXPECT_EQ(blob.outputs, c.outputs);
        EXPECT_FALSE(blob.code.empty());  // checked by readBlob (platform/gfx/vm/code.h)
        // The build stamp fills the 16 bytes from offset 24, so they must equal what the running
        // compiler reports.
        EXPECT_EQ(std::memcmp(out.code.data() + 24, shader::buildStamp().data(), 16), 0);
        EXPECT_TRUE(shader::checkBlob(out.code.data(), out.code.size(), c.stage));
        // The same intact blob must be refused when it is offered for the other stage.
        EXPECT_FALSE(shader::checkBlob(
            out.code.data(), out.code.size(),
            c.stage == shader::Stage::Vertex ? shader::Stage::Pixel : shader::Stage::Vertex));
    }
}

// Compiles each set of defines and each entry of the fixture twice with the same arguments and
// once more with flags, so output that depends on addresses or on unordered iteration would show
// up as differing bytes.
TEST(ShaderCompiler, EqualInputGivesEqualBytes) {
    const std::string text = shadertest::readUberFixture(QO_TEST_FIXTURES);
    ASSERT_FALSE(text.empty());
    for (const auto& defines : shadertest::uberDefineSets()) {
        for (const char* entry : {"vertexProgram", "fragmentProgram"}) {
            SCOPED_TRACE(entry);
            // The first letter of the entry name selects the stage: 'v' for vertexProgram,
            // anything else is compiled as a pixel program.
            const char* profile = entry[0] == 'v' ? "vs_3_0" : "ps_3_0";
            shader::CompileOutput a, b, c;
            ASSERT_EQ(
                shader::compile(text.data(), text.size(), defines, nullptr, entry, profile, 0, &a),
                plat::kOk)
                << a.messages;
            // The fixture must compile without warnings too.
            EXPECT_EQ(a.messages, "");
            shader::compile(text.data(), text.size(), defines, nullptr, entry, profile, 0, &b);
            EXPECT_EQ(a.code, b.code);
            // Flags change their own word and nothing else.
            shader::compile(text.data(), text.size(), defines, nullptr, entry, profile,
                            shader::kCompileAvoidFlowControl | shader::kCompileLegacy, &c);
            // An assertion, because the loop below indexes c.code up to the size of a.code.
            ASSERT_EQ(c.code.size(), a.code.size());
            for (size_t i = 0; i < a.code.size(); ++i) {
                // Bytes 40 to 43 hold the flags word, right after the stamp at 24 to 39, and are
                // left out of the comparison.
                if (i < 40 || i >= 44) {
                    ASSERT_EQ(a.code[i], c.code[i]) << i;
                }
            }
            EXPECT_EQ(c.constants, a.constants);
        }
    }
}

// Pins registers of the fixture's fragment program for one set of defines. Adding, removing or
// reordering uniforms in the fixture can move these numbers.
TEST(ShaderCompiler, GeneratedUniformsLandAboveTheReserve) {
    const std::string text = shadertest::readUberFixture(QO_TEST_FIXTURES);
    const auto sets = shadertest::uberDefineSets();
    shader::CompileOutput out;
    // Needs at least eight define sets. The set is chosen by position, so a change in their order
    // changes which uniforms this test sees.
    ASSERT_EQ(shader::compile(text.data(), text.size(), sets[7], nullptr, "fragmentProgram",
                              "ps_3_0", 0, &out),
              plat::kOk);
    const shader::ConstantTable& t = out.constants;
    ASSERT_NE(t.find("ambientColor"), nullptr);
    EXPECT_EQ(t.find("ambientColor")->index, 15u);
    ASSERT_NE(t.find("layer0_diffuse"), nullptr);
    EXPECT_EQ(t.find("layer0_diffuse")->index, 58u);
    ASSERT_NE(t.find("envRotation"), nullptr);
    // Counts registers, while the check on pointLights below counts array elements.
    EXPECT_EQ(t.find("envRotation")->count, 3u);
    ASSERT_NE(t.find("pointLights"), nullptr);
    EXPECT_EQ(t.find("pointLights")->elements, 8u);
    EXPECT_EQ(t.find("layer0_sampler")->index, 0u);
    EXPECT_EQ(t.find("skinMatrix"), nullptr);  // only the vertex program reads it
}

// A pixel program with two constants and a vertex one, for the blob checks.
std::vector<uint8_t> blobForChecks() {
    // The tampering test relies on the exact shape of this program: one input, one output, and the
    // constants tint (1 register) and m (a float4x3, 3 registers) in that order, with 4 + 1 = 5
    // bytes of names. Any change here moves the offsets used there.
    return compileText(
               "float4 tint; float4x3 m;\n"
               "float4 main(float4 c : COLOR0) : COLOR { return float4(mul(c, m), 1) * "
               "tint; }",
               "ps_2_0")
        .code;
}

// Writes v at offset at with the lowest byte first, whatever the byte order of the host:
// 0x32425351 becomes 51 53 42 32. Bounds are not checked, so at + 4 must not exceed the size of b.
void put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        (*b)[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Starts from a blob that reads correctly, then cuts, lengthens or alters it, and expects each
// result to be refused.
TEST(ShaderCompiler, TruncatedOrAlteredBlobsAreRefused) {
    const std::vector<uint8_t> good = blobForChecks();
    ASSERT_FALSE(good.empty());
    shader::ConstantTable table;
    ASSERT_EQ(shader::getConstantTable(good.data(), good.size(), &table), plat::kOk);
    ASSERT_EQ(table.count(), 2u);

    // Every shorter piece, and a longer blob.
    for (size_t n = 0; n < good.size(); ++n)
        ASSERT_EQ(shader::getConstantTable(good.data(), n, &table), plat::kInvalidCall) << n;
    // The table held two entries before the loop, so a refused read empties it and leaves no stale
    // constants behind.
    EXPECT_EQ(table.count(), 0u);
    std::vector<uint8_t> longer = good;
    // Adds four zero bytes. Everything before them is intact, but a blob has to end where its
    // contents end.
    longer.resize(good.size() + 4);
    // A null output asks only for the verdict.
    EXPECT_FALSE(shader::readBlob(longer.data(), longer.size(), nullptr));
    EXPECT_EQ(shader::getConstantTable(nullptr, 100, &table), plat::kInvalidCall);

    // Places: header 68 bytes, one output (no inputs but COLOR0), then the
    // constants (24 bytes each) and the names "tintm".
    const size_t inputs = 44, constants = 68 + 4 + 4, c0 = constants, c1 = constants + 24;
    // Confirms the assumed layout through the lowest byte of the input count before the offsets
    // are used for changes.
    ASSERT_EQ(good[inputs], 1);  // one input: COLOR0
    struct Change {
        const char* what;
        size_t at;
        int bytes;  // 1 or 4
        uint32_t value;
    };
    // Each row breaks one rule and leaves the rest intact. Some values are valid in themselves and
    // clash only with other fields: m is a matrix of three registers, so a count of 5 is wrong,
    // and tint is a vector, so two rows are wrong. A mask of 5 means x and z without y. The
    // profile takes eight bytes from 16, so "ps_2_0" leaves 22 and 23 as zeros, and an 'x' at 23
    // breaks the padding.
    const Change changes[] = {
        {"magic", 0, 4, 0x32425351},
        {"version", 4, 4, 2},
        {"size word", 8, 4, uint32_t(good.size() - 4)},
        {"stage", 12, 1, 0},
        {"stage beyond pixel", 12, 1, 2},
        {"reserved header byte", 13, 1, 1},
        {"unknown profile", 16, 1, 'q'},
        {"profile not zero padded", 23, 1, 'x'},
        {"build stamp", 24, 1, uint8_t(good[24] ^ 1)},
        {"input count", 44, 4, 2},
        {"output count past the blob", 48, 4, 0x40000000},
        {"constant count", 52, 4, 3},
        {"huge constant count", 52, 4, 0xFFFFFFFF},
        {"name bytes", 56, 4, 9},
        {"literal count", 60, 4, 7},
        {"code words", 64, 4, 1},
        {"input usage none", 68, 1, 0},
        {"input usage unknown", 68, 1, 99},
        {"input mask", 70, 1, 5},
        {"input register", 71, 1, 1},
        {"name offset", c0, 4, 4},
        {"name past the names", c0, 4, 0xFFFFFFFF},
        {"empty name", c0 + 4, 1, 0},
        {"set none", c0 + 6, 1, 0},
        {"set unknown", c0 + 6, 1, 9},
        {"sampler set for a vector", c0 + 6, 1, uint8_t(shader::RegisterSet::Sampler)},
        {"class unknown", c0 + 7, 1, 4},
        {"matrix class for a vector", c0 + 7, 1, uint8_t(shader::ConstantClass::Matrix)},
        {"type unknown", c0 + 8, 1, 8},
        {"rows of a vector", c0 + 9, 1, 2},
        {"columns past 4", c0 + 10, 1, 5},
        {"reserved entry byte", c0 + 11, 1, 1},
        {"range past the last register", c0 + 12, 4, 0xFFFFFFFF},
        {"count", c0 + 16, 4, 2},
        {"no elements", c0 + 20, 4, 0},
        {"matrix count", c1 + 16, 4, 5},
        {"duplicate name", c1, 4, 0},
        {"name with a space", c1 + 24, 1, ' '},
        {"name starting with a digit", c1 + 24 + 4, 1, '1'},
        {"padding after the names", c1 + 24 + 5, 1, 1},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        if (c.bytes == 1)
            bad[c.at] = uint8_t(c.value);
        else
            put32(&bad, c.at, c.value);
        // Offset 0 alone would name the second constant "t", as its length is 1. With the length
        // set to 4 it reads "tint" and truly repeats the first.
        if (c.at == c1 && c.bytes == 4)  // the duplicate: same offset and length as entry 0
            bad[c1 + 4] = 4;
        // Guards against a row whose value already stands in the blob, which would then test an
        // unaltered blob.
        ASSERT_NE(bad, good);
        EXPECT_FALSE(shader::readBlob(bad.data(), bad.size(), nullptr));
        EXPECT_EQ(shader::getConstantTable(bad.data(), bad.size(), &table), plat::kInvalidCall);
        // Pixel is the stage the blob was built for, so a refusal comes from the alteration and
        // not from asking for the wrong stage.
        EXPECT_FALSE(shader::checkBlob(bad.data(), bad.size(), shader::Stage::Pixel));
    }
}

}  // namespace
