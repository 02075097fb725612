// The code format: what the compiler writes, its text, and the checks that
// refuse damaged code before anything runs it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/gfx/shader/blob.h"
#include "platform/gfx/shader/tests/shader_uber_fixture.h"
#include "platform/gfx/vm/code.h"
#include "platform/gfx/vm/tests/vm_test_util.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

namespace vm = plat::gfx::vm;
namespace sh = plat::gfx::shader;
using vm::File;
using vm::Op;

// Compiles one text twice and wants the same bytes and the same listing both times. The text mixes
// a texture read, a loop, constants indexed by a computed number and a function with an early
// return, so output that varied with memory addresses or leftover state has several places to
// show.
TEST(VmCode, EqualTextGivesEqualCode) {
    const std::string text =
        "float4x3 bones[8] : register(c10); sampler2D s;\n"
        "float4 f(float4 x) { if (x.x > 0) return x * 2; return x; }\n"
        "float4 main(float4 c : COLOR0, float2 uv : TEXCOORD0) : COLOR {\n"
        "  float4 r = tex2D(s, uv);\n"
        "  for (int i = 0; i < 3; i++) r.xyz += mul(c, bones[i + (int)c.w]);\n"
        "  return f(r); }";
    const std::vector<uint8_t> a = vmtest::compile(text, "ps_3_0");
    const std::vector<uint8_t> b = vmtest::compile(text, "ps_3_0");
    // Two empty results would also compare equal, so the first must hold code before the
    // comparison means anything.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_EQ(vm::disassemble(a.data(), a.size()), vm::disassemble(b.data(), b.size()));
}

// Samples (0.5, 0.5, 0.5, 1) everywhere.
class GreySampler : public vm::Sampler {
public:
    // Fills only the first r.lanes lanes and leaves the rest of out as it was. The coordinates are
    // ignored, so a non-finite result in the test below cannot come from the texture's contents.
    void sample(const vm::SampleRequest& r, float out[4][vm::kLanes]) override {
        for (uint32_t l = 0; l < r.lanes; ++l)
            out[0][l] = out[1][l] = out[2][l] = 0.5f, out[3][l] = 1.0f;
    }
};

// Each define set is compiled for both entry points, loaded, run once over synthetic inputs and
// checked for NaN and infinity. The values themselves are not compared with anything; the test
// shows only that the whole path from text to finished run holds together.
TEST(VmCode, EngineMaterialProgramsRunToFiniteResults) {
    // The material pair in the engine's manner under each of its define sets:
    // the code loads, and unit inputs and constants give finite outputs.
    const std::string text = shadertest::readUberFixture(std::string(QO_SOURCE_ROOT) +
                                                         "/platform/gfx/shader/tests/fixtures");
    // Without this stop an unreadable fixture would show up as a string of compile errors, one for
    // each combination.
    ASSERT_FALSE(text.empty());
    vmtest::FloatRegs regs;
    // All 256 registers hold the same four values, so the outcome does not depend on which
    // registers the compiler gives to which uniforms. None of the components is 0, which keeps
    // plain divisions by a constant finite.
    for (uint32_t r = 0; r < 256; ++r)
        regs.set(r, 0.25f, 0.5f, 0.75f, 1.0f);
    GreySampler grey;
    for (const auto& defines : shadertest::uberDefineSets()) {
        for (const char* entry : {"vertexProgram", "fragmentProgram"}) {
            SCOPED_TRACE(entry);
            // The two entry names differ in their first letter, and that letter picks both the
            // profile and the way the program is run.
            const bool vertex = entry[0] == 'v';
            sh::CompileOutput out;
            ASSERT_EQ(sh::compile(text.data(), text.size(), defines, nullptr, entry,
                                  vertex ? "vs_3_0" : "ps_3_0", 0, &out),
                      plat::kOk)
                << out.messages;
            std::shared_ptr<const vm::Program> program =
                vm::Program::load(out.code.data(), out.code.size());
            // load returns null for code it refuses, so this also checks that the compiler's own
            // output passes the checks that damaged code fails further down.
            ASSERT_NE(program, nullptr);
            vm::Machine m(program);
            m.setConstants(regs.constants());
            m.setSampler(&grey);
            // The signature decides how many input registers exist; only those are filled,
            // numbered from 0 in signature order.
            const size_t inputs = program->blob().inputs.size();
            // Lanes cycle through four values: x, y and z get 0.5, 0.625, 0.75 and 0.875, and w
            // gets 0.25 less, so 0.25 to 0.625. Neighbouring lanes therefore differ, and
            // everything stays above 0, which suits normalising and dividing by w.
            for (uint32_t r = 0; r < inputs; ++r)
                for (uint32_t c = 0; c < 4; ++c)
                    for (uint32_t l = 0; l < vm::kLanes; ++l)
                        m.input(r, c)[l] = 0.5f + 0.125f * float(l % 4) - 0.25f * float(c == 3);
            // Vertex programs run with every lane in use. A pixel run hands back a value, which
            // must be 0 here.
            if (vertex)
                m.runVertices(vm::kLanes);
            else
                EXPECT_EQ(m.runQuads(4), 0u);
            for (uint32_t r = 0; r < program->blob().outputs.size(); ++r)
                for (uint32_t c = 0; c < 4; ++c)
                    for (uint32_t l = 0; l < vm::kLanes; ++l)
                        EXPECT_TRUE(std::isfinite(m.output(r, c)[l]))
                            << r << "." << c << " lane " << l;
        }
    }
}

// Pins the listing character for character, so a change in register choice, instruction order or
// spacing fails here even when the program still computes the same. The text names s1 and c2
// itself, which fixes the two uniform lines.
TEST(VmCode, DisassemblyReadsAsTheProgram) {
    const std::vector<uint8_t> blob = vmtest::compile(
        "sampler2D s : register(s1); float4 tint : register(c2);\n"
        "float4 main(float2 uv : TEXCOORD0) : COLOR {\n"
        "  float4 c = tex2D(s, uv) * tint;\n"
        "  if (c.a < 0.5) discard;\n"
        "  return c; }",
        "ps_2_0");
    // The two-component coordinate is listed as xyyy, its last component repeated. The count of 4
    // temporaries is the one stored with the code, although the instructions name only r1 and r2.
    // The literal's single used value, 0.5, is filled up with zeros to four components.
    EXPECT_EQ(vm::disassemble(blob.data(), blob.size()),
              "ps_2_0\n"
              "input v0.xy TEXCOORD0\n"
              "output o0 COLOR0\n"
              "uniform s s1\n"
              "uniform tint c2\n"
              "literal l0 = (0.5, 0, 0, 0)\n"
              "temps 4\n"
              "   0   tex.2d! r2, v0.xyyy, s1\n"
              "   1   mul! r1, r2, c2\n"
              "   2   lt! r2.x, r1.w, l0.x\n"
              "   3   if r2.x\n"
              "   4     discard\n"
              "   5   endif\n"
              "   6   mov o0, r1\n");
    // Eight zero bytes are no program; the answer is a fixed line of text, not an empty string.
    const uint8_t junk[8] = {};
    EXPECT_EQ(vm::disassemble(junk, sizeof(junk)), "invalid program\n");
}

// Each text is well formed but passes one limit of the machine or the compiler. The compile must
// fail, leave no code behind and name the limit.
TEST(VmCode, ProgramsThatDoNotFitAreRefusedWithAMessage) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The arrays need 4096 + 4 = 4100 registers, and their computed indices keep them from being
    // split into separate values. Each f calls the one below four times, so f7 reaches f0 4^7 =
    // 16384 times, with eight operations in each. The g chain has empty bodies, so it grows in
    // calls and not in arithmetic: g8 reaches g0 4^8 = 65536 times, well over 16384.
    const Case cases[] = {
        {"sampler2D s : register(s16);\n"
         "float4 main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv); }",
         "sampler register s16 is past s15"},
        {"float4 main(float4 i : TEXCOORD0) : COLOR {\n"
         "  float4 a[4096]; float4 b[4]; a[(int)i.x] = i; b[(int)i.y] = i;\n"
         "  return a[(int)i.z] + b[(int)i.w]; }",
         "the program needs more than 4096 temporary registers"},
        {"float f0(float x) { return (x * 3 + 1) * (x - 2) / (x + 5) - x * x; }\n"
         "float f1(float x) { x = f0(x); x = f0(x); x = f0(x); x = f0(x); return x; }\n"
         "float f2(float x) { x = f1(x); x = f1(x); x = f1(x); x = f1(x); return x; }\n"
         "float f3(float x) { x = f2(x); x = f2(x); x = f2(x); x = f2(x); return x; }\n"
         "float f4(float x) { x = f3(x); x = f3(x); x = f3(x); x = f3(x); return x; }\n"
         "float f5(float x) { x = f4(x); x = f4(x); x = f4(x); x = f4(x); return x; }\n"
         "float f6(float x) { x = f5(x); x = f5(x); x = f5(x); x = f5(x); return x; }\n"
         "float f7(float x) { x = f6(x); x = f6(x); x = f6(x); x = f6(x); return x; }\n"
         "float4 main(float4 i : TEXCOORD0) : COLOR { return f7(i.x); }",
         "the program is too long"},
        {"float g0(float x) { return x; }\n"
         "float g1(float x) { return g0(g0(g0(g0(x)))); }\n"
         "float g2(float x) { return g1(g1(g1(g1(x)))); }\n"
         "float g3(float x) { return g2(g2(g2(g2(x)))); }\n"
         "float g4(float x) { return g3(g3(g3(g3(x)))); }\n"
         "float g5(float x) { return g4(g4(g4(g4(x)))); }\n"
         "float g6(float x) { return g5(g5(g5(g5(x)))); }\n"
         "float g7(float x) { return g6(g6(g6(g6(x)))); }\n"
         "float g8(float x) { return g7(g7(g7(g7(x)))); }\n"
         "float4 main(float4 i : TEXCOORD0) : COLOR { return g8(i.x); }",
         "the program calls functions more than 16384 times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        sh::CompileOutput out;
        const std::string text = c.text;
        EXPECT_EQ(sh::compile(text.data(), text.size(), {}, nullptr, "main", "ps_3_0", 0, &out),
                  plat::kFail);
        // A failed compile must not hand back partial code that a caller could go on to load.
        EXPECT_TRUE(out.code.empty());
        // Searched for as a part of the messages, so a position or prefix around the wanted words
        // does not matter.
        EXPECT_NE(out.messages.find(c.message), std::string::npos) << out.messages;
    }
}

// Hand-made code around a sound pixel program with one input, one output and
// one literal.
uint32_t operand(File f, uint32_t index, uint32_t swizzle = vm::kSwizzleIdentity) {
    // The last argument marks the operand as not relative, so it takes exactly one word. A
    // relative one is followed by two more, as in the cases below.
    return vm::operandWord(f, index, swizzle, false);
}

// The first word is the number of temporaries, then come instructions, each followed by its
// operands. With a count of 2, r0 and r1 are the valid ones. Every construct is closed at the end,
// so words added behind it start at the outermost level. The last mov reads r1, which nothing
// writes; that is accepted.
std::vector<uint32_t> soundCode() {
    return {
        2,  // temporaries
        vm::instWord(Op::Mov, 0xF, true, 0),
        operand(File::Temp, 0),
        operand(File::Input, 0),
        vm::instWord(Op::If, 0, false, 0),
        operand(File::Temp, 0),
        vm::instWord(Op::Loop, 0, false, 0),
        vm::instWord(Op::Breakc, 0, false, 1),
        operand(File::Literal, 0),
        vm::instWord(Op::Cont, 0, false, 0),
        vm::instWord(Op::Endloop, 0, false, 0),
        vm::instWord(Op::Endif, 0, false, 0),
        vm::instWord(Op::Mov, 0xF, false, 0),
        operand(File::Output, 0),
        operand(File::Temp, 1),
    };
}

// Wraps code in a container that is itself in order, so a refusal comes from the code. Index 0 is
// the only valid input, output and literal. The output's usage follows the stage: a colour for
// pixels, a position for vertices.
std::vector<uint8_t> blobWith(sh::Stage stage, std::vector<uint32_t> code) {
    sh::BlobContents c;
    c.stage = stage;
    c.profile = stage == sh::Stage::Pixel ? sh::Profile::Ps30 : sh::Profile::Vs30;
    c.inputs = {{sh::Usage::TexCoord, 0, 15, 0}};
    c.outputs = {{stage == sh::Stage::Pixel ? sh::Usage::Color : sh::Usage::Position, 0, 15, 0}};
    c.literals = {{1.0f, 0.0f, 0.5f, 2.0f}};
    c.code = std::move(code);
    return sh::writeBlob(c);
}

// Every case must be turned away by all three readers of a blob: the check, the loader and the
// constant table. The undamaged code is then accepted in both stages, which shows that the
// refusals come from the damage.
TEST(VmCode, DamagedCodeIsRefused) {
    const uint32_t mov = vm::instWord(Op::Mov, 0xF, true, 0);
    const uint32_t r0 = operand(File::Temp, 0);
    // Needs two words behind it: where the element number is held, then the stride in the low 16
    // bits and the element count in the high 16.
    const uint32_t rel = vm::operandWord(File::Temp, 0, vm::kSwizzleIdentity, true);
    // Appends to a fresh copy of the sound code, so the added words are the only difference and
    // cases do not affect each other.
    auto with = [&](std::initializer_list<uint32_t> extra) {
        std::vector<uint32_t> c = soundCode();
        c.insert(c.end(), extra);
        return c;
    };
    struct Case {
        const char* what;
        sh::Stage stage;
        std::vector<uint32_t> code;
    };
    // The first two cases replace the whole code, since they concern its leading count. Several
    // others sit just past a limit: r2 with two temporaries, input 1 and literal 1 with one of
    // each. A relative range from r0 with stride 1 and count 3 would reach r2. Break levels start
    // at 1, so 0 names nothing, and 2 is too many with a single loop open.
    const Case cases[] = {
        {"no code", sh::Stage::Pixel, {}},
        {"too many temporaries", sh::Stage::Pixel, {vm::kMaxTemps + 1}},
        {"unknown operation", sh::Stage::Pixel, with({0xFE})},
        {"reserved instruction bits", sh::Stage::Pixel, with({mov | 0x2000, r0, r0})},
        {"reserved operand bits", sh::Stage::Pixel, with({mov, r0, r0 | 0x1000})},
        {"operand missing", sh::Stage::Pixel, with({mov, r0})},
        {"temporary past the count", sh::Stage::Pixel, with({mov, operand(File::Temp, 2), r0})},
        {"input past the signature", sh::Stage::Pixel, with({mov, r0, operand(File::Input, 1)})},
        {"literal past the pool", sh::Stage::Pixel, with({mov, r0, operand(File::Literal, 1)})},
        {"unknown file", sh::Stage::Pixel, with({mov, r0, 7})},
        {"written constant", sh::Stage::Pixel, with({mov, operand(File::Const, 0), r0})},
        {"swizzled destination", sh::Stage::Pixel, with({mov, operand(File::Temp, 0, 0), r0})},
        {"no write mask", sh::Stage::Pixel, with({vm::instWord(Op::Mov, 0, true, 0), r0, r0})},
        {"unmasked flow", sh::Stage::Pixel,
         with({vm::instWord(Op::Loop, 0, true, 0), vm::instWord(Op::Cont, 0, false, 0),
               vm::instWord(Op::Endloop, 0, false, 0)})},
        {"else without if", sh::Stage::Pixel, with({vm::instWord(Op::Else, 0, false, 0)})},
        {"if not closed", sh::Stage::Pixel, with({vm::instWord(Op::If, 0, false, 0), r0})},
        {"endloop without cont", sh::Stage::Pixel,
         with({vm::instWord(Op::Loop, 0, false, 0), vm::instWord(Op::Endloop, 0, false, 0)})},
        {"two conts", sh::Stage::Pixel,
         with({vm::instWord(Op::Loop, 0, false, 0), vm::instWord(Op::Cont, 0, false, 0),
               vm::instWord(Op::Cont, 0, false, 0), vm::instWord(Op::Endloop, 0, false, 0)})},
        {"break past the loops", sh::Stage::Pixel,
         with({vm::instWord(Op::Loop, 0, false, 0), vm::instWord(Op::Break, 0, false, 2),
               vm::instWord(Op::Cont, 0, false, 0), vm::instWord(Op::Endloop, 0, false, 0)})},
        {"break of no level", sh::Stage::Pixel,
         with({vm::instWord(Op::Block, 0, false, 0), vm::instWord(Op::Break, 0, false, 0),
               vm::instWord(Op::Endblock, 0, false, 0)})},
        {"continue after cont", sh::Stage::Pixel,
         with({vm::instWord(Op::Loop, 0, false, 0), vm::instWord(Op::Cont, 0, false, 0),
               vm::instWord(Op::Continue, 0, false, 0), vm::instWord(Op::Endloop, 0, false, 0)})},
        {"continue in a block", sh::Stage::Pixel,
         with({vm::instWord(Op::Block, 0, false, 0), vm::instWord(Op::Continue, 0, false, 0),
               vm::instWord(Op::Endblock, 0, false, 0)})},
        {"relative count 0", sh::Stage::Pixel, with({mov, r0, rel, 1, 1})},
        {"relative range past the temporaries", sh::Stage::Pixel,
         with({mov, r0, rel, 1, 1 | (3u << 16)})},
        {"relative element number past the temporaries", sh::Stage::Pixel,
         with({mov, r0, rel, 5, 1 | (1u << 16)})},
        {"reserved texture bits", sh::Stage::Pixel,
         with({vm::instWord(Op::Tex, 0xF, true, 1u << 9), r0, r0})},
        {"texture mode past grad", sh::Stage::Pixel,
         with({vm::instWord(Op::Tex, 0xF, true, 5u << 6), r0, r0})},
        {"derivative in a vertex program", sh::Stage::Vertex,
         with({vm::instWord(Op::Dsx, 0xF, true, 0), r0, r0})},
        {"implicit texture level in a vertex program", sh::Stage::Vertex,
         with({vm::instWord(Op::Tex, 0xF, true,
                            vm::texAux(0, vm::TexKind::Tex2D, vm::TexMode::Plain)),
               r0, r0})},
        {"discard in a vertex program", sh::Stage::Vertex,
         with({vm::instWord(Op::Discard, 0, false, 0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> blob = blobWith(c.stage, c.code);
        // Asks for the stage the blob was built with, so a mismatch of stages cannot be what
        // refuses it.
        EXPECT_FALSE(sh::checkBlob(blob.data(), blob.size(), c.stage));
        EXPECT_EQ(vm::Program::load(blob.data(), blob.size()), nullptr);
        sh::ConstantTable table;
        // Reading the constant table refuses damaged code too, although it does not run any.
        EXPECT_EQ(sh::getConstantTable(blob.data(), blob.size(), &table), plat::kInvalidCall);
    }
    // The sound code itself, and texture reads with an explicit level in
    // vertex programs, pass.
    for (sh::Stage stage : {sh::Stage::Pixel, sh::Stage::Vertex}) {
        // Accepted counterparts of the cases above: unit 15 is the last sampler, an explicit level
        // needs no derivatives and so suits vertex programs, and a relative range of stride 1 and
        // count 2 covers exactly r0 and r1.
        const std::vector<uint8_t> blob =
            blobWith(stage, with({vm::instWord(Op::Tex, 0xF, true,
                                               vm::texAux(15, vm::TexKind::Cube, vm::TexMode::Lod)),
                                  r0, r0, mov, r0, rel, 1, 1 | (2u << 16)}));
        EXPECT_TRUE(sh::checkBlob(blob.data(), blob.size(), stage));
        EXPECT_NE(vm::Program::load(blob.data(), blob.size()), nullptr);
    }
}

}  // namespace
