// Whole programs: matrices uploaded as the engine uploads them, skinning
// palettes through relative addressing, flow that diverges inside a quad,
// derivatives, discards, bool and int constants, programs that only copy.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/gfx/vm/tests/vm_test_util.h"

namespace {

using vmtest::Float4;
namespace vm = plat::gfx::vm;

// A non-symmetric matrix in the engine's row-vector form: v' = v * M.
const float kMatrix[4][4] = {
    {1.0f, 2.0f, 3.0f, 4.0f},
    {-5.0f, 6.5f, 0.25f, -1.0f},
    {0.5f, -0.75f, 8.0f, 2.0f},
    {10.0f, 20.0f, -30.0f, 1.0f},
};

// The engine uploads matrices transposed: register k holds column k.
void uploadTransposed(vmtest::FloatRegs* r, uint32_t at, const float m[4][4]) {
    // For kMatrix this puts (1, -5, 0.5, 10), column 0, in register `at`. With columns in
    // registers, component k of v * M is a single dot product of v with register at + k.
    for (uint32_t k = 0; k < 4; ++k)
        r->set(at + k, m[0][k], m[1][k], m[2][k], m[3][k]);
}

TEST(VmPrograms, MatrixUploadedTransposedMultipliesAsInTheEngine) {
    const std::vector<uint8_t> blob = vmtest::compile(
        "float4x4 m : register(c0); row_major float4x4 rm : register(c4);\n"
        "void main(float4 v : POSITION, out float4 p : POSITION, out float4 a : TEXCOORD0,\n"
        "          out float4 b : TEXCOORD1, out float4 c : TEXCOORD2) {\n"
        "  p = mul(v, m); a = mul(m, v); b = mul(v, rm); c = mul(m, rm)[0]; }",
        "vs_3_0");
    vmtest::FloatRegs regs;
    uploadTransposed(&regs, 0, kMatrix);
    for (uint32_t k = 0; k < 4; ++k)  // row_major: register k holds row k
        regs.set(4 + k, kMatrix[k][0], kMatrix[k][1], kMatrix[k][2], kMatrix[k][3]);
    const Float4 v{1.5f, -2.0f, 0.5f, 1.0f};
    // One vertex with one input register. The first index of run.outputs is the vertex, the second
    // the output in the order p, a, b, c.
    const vm::VertexRun run = vm::runVertex(blob, regs.constants(), {{v}});
    ASSERT_TRUE(run.ok);
    // The local vm is the expected v * M and mv the expected M * v. A name before :: is looked up
    // only among namespaces and types, so vm:: would still reach the namespace alias here.
    Float4 vm{}, mv{};
    for (int j = 0; j < 4; ++j) {
        float s = v[0] * kMatrix[0][j], t = kMatrix[j][0] * v[0];
        for (int i = 1; i < 4; ++i) {
            s = s + v[size_t(i)] * kMatrix[i][j];
            t = t + kMatrix[j][i] * v[size_t(i)];
        }
        vm[size_t(j)] = s;
        mv[size_t(j)] = t;
    }
    EXPECT_EQ(run.outputs[0][0], vm);
    EXPECT_EQ(run.outputs[0][1], mv);
    // rm was uploaded by rows and declared row_major, so it denotes the same M as m, and b must
    // equal p although the registers differ.
    EXPECT_EQ(run.outputs[0][2], vm);
    // (M x M)[0] is row 0 of the product.
    Float4 mm{};
    // Row 0 of the product is row 0 of M times M. Its x component is 1 * 1 + 2 * -5 + 3 * 0.5 + 4
    // * 10 = 32.5.
    for (int j = 0; j < 4; ++j) {
        float s = kMatrix[0][0] * kMatrix[0][j];
        for (int i = 1; i < 4; ++i)
            s = s + kMatrix[0][i] * kMatrix[i][j];
        mm[size_t(j)] = s;
    }
    EXPECT_EQ(run.outputs[0][3], mm);
}

// Blends each vertex by two palette matrices chosen at run time and compares with the same sum
// computed on the CPU. The palette fills 24 * 4 = 96 registers, c72 to c167.
TEST(VmPrograms, SkinningPaletteThroughRelativeAddressing) {
    // 24 matrices from c72, each four registers, uploaded transposed; an
    // index past the palette reads zeros.
    const std::vector<uint8_t> blob = vmtest::compile(
        "float4x4 skinMatrix[24] : register(c72);\n"
        "float4 main(float4 p : POSITION, float4 bi : BLENDINDICES, float4 bw : BLENDWEIGHT)\n"
        "    : POSITION {\n"
        "  float4 r = mul(p, skinMatrix[(int)bi.x]) * bw.x;\n"
        "  r += mul(p, skinMatrix[(int)bi.y]) * bw.y;\n"
        "  return r; }",
        "vs_1_1");
    vmtest::FloatRegs regs;
    float palette[24][4][4];
    for (int n = 0; n < 24; ++n) {
        // Each matrix is kMatrix plus n / 2 everywhere and 1 on the diagonal, so a wrong index
        // shows in the result. Element [0][0] is 1 + 1.5 + 1 = 3.5 for n = 3 and 10.5 for n = 17.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                palette[n][i][j] = kMatrix[i][j] + float(n) * 0.5f + float(i == j);
        // Matrix n starts at c(72 + 4n): n = 23 takes c164 to c167, which stays inside the 256
        // registers of FloatRegs.
        uploadTransposed(&regs, 72 + 4 * uint32_t(n), palette[n]);
    }
    const Float4 p{2.0f, -1.0f, 0.5f, 1.0f};
    // Each pair is the indices, then the weights; the program uses x and y of both. The weights
    // need not add up to 1: with 1 and 1 the result is the plain sum, so for indices 24 and 5 only
    // the term of matrix 5 is left. Index 100 would start at c472, beyond the registers uploaded.
    const Float4 cases[][2] = {
        {{3, 17, 0, 0}, {0.25f, 0.75f, 0, 0}},
        {{0, 23, 0, 0}, {1.0f, 1.0f, 0, 0}},
        {{24, 5, 0, 0}, {1.0f, 1.0f, 0, 0}},    // 24: past the end
        {{-1, 100, 0, 0}, {1.0f, 1.0f, 0, 0}},  // both outside
    };
    std::vector<std::vector<Float4>> inputs;
    // One vertex for each case, with its inputs in the order of the parameters of main: position,
    // indices, weights. The cases share one run, so outputs[k] belongs to cases[k].
    for (const auto& c : cases)
        inputs.push_back({p, c[0], c[1]});
    const vm::VertexRun run = vm::runVertex(blob, regs.constants(), inputs);
    ASSERT_TRUE(run.ok);
    auto skin = [&](int n) {
        Float4 r{0, 0, 0, 0};
        // A matrix that reads as zeros turns any position into zeros, so an index outside 0 to 23
        // yields a zero vector here.
        if (n < 0 || n >= 24)
            return r;
        for (int j = 0; j < 4; ++j) {
            float s = p[0] * palette[n][0][j];
            for (int i = 1; i < 4; ++i)
                s = s + p[size_t(i)] * palette[n][i][j];
            r[size_t(j)] = s;
        }
        return r;
    };
    for (size_t k = 0; k < inputs.size(); ++k) {
        // For case 0 the x component of a is 7 + 3.5 + 1 + 11.5 = 23 and that of b is 21 - 3.5 +
        // 4.5 + 18.5 = 40.5, so want.x is 0.25 * 23 + 0.75 * 40.5 = 36.125.
        const Float4 a = skin(int(cases[k][0][0])), b = skin(int(cases[k][0][1]));
        Float4 want;
        for (int j = 0; j < 4; ++j)
            want[size_t(j)] = a[size_t(j)] * cases[k][1][0] + b[size_t(j)] * cases[k][1][1];
        EXPECT_EQ(run.outputs[k][0], want) << "case " << k;
    }
}

// Indexes local arrays with values known only at run time: i.y picks the element of a to
// overwrite, i.x and i.z the elements to read, i.w the element of s[1].v to set. The second result
// adds up y over all four rows of a, so a stray write of -1 into any row would change the sum.
TEST(VmPrograms, LocalArraysOutOfRangeReadZeroAndWriteNothing) {
    const std::vector<uint8_t> blob = vmtest::compile(
        "struct S { float4 v[3]; float k; };\n"
        "float4 main(float4 i : TEXCOORD0) : POSITION {\n"
        "  float4 a[4] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };\n"
        "  a[(int)i.y] = -1;\n"
        "  S s[2]; s[1].v[(int)i.w] = 7;\n"
        "  return float4(a[(int)i.x].x, a[0].y + a[1].y + a[2].y + a[3].y, a[(int)i.z].w,\n"
        "                s[(int)i.z].v[(int)i.w].x); }",
        "vs_3_0");
    const vm::VertexRun run =
        vm::runVertex(blob, {}, {{{1, 9, 3, 1}}, {{-3, 2, 1, 2}}, {{6, -1, 1, 5}}});
    ASSERT_TRUE(run.ok);
    // a[9] = -1 is dropped, so the sum stays 32. s[1].v[1] is set to 7, but the read goes to s[3],
    // past the two elements, and gives 0.
    EXPECT_EQ(run.outputs[0][0], (Float4{5, 2 + 6 + 10 + 14, 16, 0}));
    // Here a[2] = -1 lands, and 10 becomes -1 in the sum. a[-3] reads 0, and s[1].v[2] gives back
    // the 7 just stored.
    EXPECT_EQ(run.outputs[1][0], (Float4{0, 2 + 6 - 1 + 14, 8, 7}));
    // Both writes miss: a[-1] and s[1].v[5]. The read of s[1].v[5] then gives 0 and not 7.
    EXPECT_EQ(run.outputs[2][0], (Float4{0, 2 + 6 + 10 + 14, 8, 0}));
}

// One quad: lane l is pixel (l & 1, l >> 1) of a 2 x 2 block.
std::array<std::vector<Float4>, 4> quadOf(const std::function<Float4(float x, float y)>& f) {
    // Lanes 0 to 3 are the pixels (0,0), (1,0), (0,1), (1,1). A horizontal derivative is therefore
    // lane 1 - lane 0 or lane 3 - lane 2, a vertical one lane 2 - lane 0 or lane 3 - lane 1. Each
    // lane gets one input register.
    return vmtest::quadInputs(
        [&](uint32_t l) { return std::vector<Float4>{f(float(l & 1), float(l >> 1))}; });
}

// The four lanes have n = 0, 1, 2, 3 and leave each construct at a different point, so a lane that
// has left a loop or returned must keep its values while the others go on.
TEST(VmPrograms, BranchAndLoopDivergeInsideOneQuad) {
    // Each lane takes its own way through an if, a loop with break and
    // continue, and a function with an early return.
    const std::vector<uint8_t> blob = vmtest::compile(
        "float pick(float x) { if (x > 1.5) return 100; if (x > 0.5) return 10; return 1; }\n"
        "float4 main(float4 t : TEXCOORD0) : COLOR {\n"
        "  float n = t.x + 2 * t.y;\n"  // 0, 1, 2, 3 across the quad
        "  float4 r = 0;\n"
        "  if (n < 1.5) r.x = n; else r.x = -n;\n"
        "  for (int i = 0; i < 10; i++) {\n"
        "    if (i == 1) continue;\n"
        "    if (i > n + 1) break;\n"
        "    r.y += i;\n"
        "  }\n"
        "  int k = 0;\n"
        "  do { k++; } while (k < n * 3);\n"
        "  r.z = k;\n"
        "  r.w = pick(n);\n"
        "  return r; }",
        "ps_3_0");
    const vm::PixelRun run = vm::runPixel(blob, {}, quadOf([](float x, float y) {
                                              return Float4{x, y, 0, 0};
                                          }),
                                          nullptr);
    ASSERT_TRUE(run.ok);
    // For n = 2: the else side gives x = -2; the for loop adds 0, skips 1, adds 2 and 3, and
    // breaks at i = 4 because 4 > 3, so y = 5; k counts up to 2 * 3 = 6; pick returns 100 at its
    // first test. For n = 0 the do loop still runs its body once, hence z = 1.
    const Float4 want[4] = {
        {0, 0, 1, 1},       // n = 0: i = 0 then 2 > 1 breaks
        {1, 0 + 2, 3, 10},  // n = 1: i = 0, 2
        {-2, 0 + 2 + 3, 6, 100},
        {-3, 0 + 2 + 3 + 4, 9, 100},
    };
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ(run.outputs[size_t(l)][0], want[l]) << "lane " << l;
}

// The two columns of the quad take different branches, yet both branches ask for derivatives,
// which need values from the other column. The inputs are sums of small binary fractions, so the
// differences come out without rounding and can be compared exactly.
TEST(VmPrograms, DerivativesOfALinearGradientAreExact) {
    // Helper lanes count: the derivatives read the lanes a branch leaves out.
    const std::vector<uint8_t> blob = vmtest::compile(
        "float4 main(float2 uv : TEXCOORD0) : COLOR {\n"
        "  float4 r = 0;\n"
        "  if (uv.x > 3.5) { r.xy = ddx(uv); r.zw = ddy(uv); }\n"
        "  else { r.x = ddx(uv.x * uv.y); r.y = fwidth(uv.y); r.zw = ddy(uv.yx); }\n"
        "  return r; }",
        "ps_3_0");
    // uv = (3 + 0.75 x + 0.25 y, 1 - 0.5 x + 4 y): the right column takes
    // the first branch.
    const vm::PixelRun run = vm::runPixel(
        blob, {}, quadOf([](float x, float y) {
            // The lanes get uv = (3, 1), (3.75, 0.5), (3.25, 5) and (4, 4.5). Only lanes 1 and 3
            // exceed 3.5 in x.
            return Float4{3.0f + 0.75f * x + 0.25f * y, 1.0f - 0.5f * x + 4.0f * y, 0, 0};
        }),
        nullptr);
    ASSERT_TRUE(run.ok);
    // ddx(uv) in lane 1 is (3.75 - 3, 0.5 - 1) = (0.75, -0.5), although lane 0 took the other
    // branch; ddy is the vertical slope (0.25, 4).
    EXPECT_EQ(run.outputs[1][0], (Float4{0.75f, -0.5f, 0.25f, 4.0f}));
    EXPECT_EQ(run.outputs[3][0], (Float4{0.75f, -0.5f, 0.25f, 4.0f}));
    // Left column: ddx of the product per row, fwidth = |ddx| + |ddy|.
    const float row0 = 3.75f * 0.5f - 3.0f * 1.0f, row1 = 4.0f * 4.5f - 3.25f * 5.0f;
    // ddx of the product is 1.875 - 3 = -1.125 in the upper row and 18 - 16.25 = 1.75 in the
    // lower. It differs by row because uv.x * uv.y is not linear. fwidth(uv.y) is 0.5 + 4, and
    // ddy(uv.yx) is the vertical slope with its parts swapped.
    EXPECT_EQ(run.outputs[0][0], (Float4{row0, 4.5f, 4.0f, 0.25f}));
    EXPECT_EQ(run.outputs[2][0], (Float4{row1, 4.5f, 4.0f, 0.25f}));
}

// Checks the mask of discarded lanes for discard, for clip and for the two together.
TEST(VmPrograms, DiscardAndClipMarkTheirLanes) {
    struct Case {
        const char* body;
        // Bit l stands for lane l. A discard where x is 1 hits lanes 1 and 3, which is binary 1010
        // or 0xA. clip drops a lane when any component is negative, so clip(t.yx - 0.5) keeps only
        // lane 3, where x and y are both 1, and gives 0x7.
        uint32_t discarded;
    };
    const Case cases[] = {
        {"if (t.x > 0.5) discard; return t;", 0xA},
        {"clip(t.yx - 0.5); return t;", 0x7},
        {"clip(float3(t.y - 0.5, 1, 1)); if (t.x + t.y > 1.5) discard; return ddx(t);", 0x3 | 0x8},
        {"return t;", 0},
    };
    // In the third case clip takes lanes 0 and 1, where y is 0, and the later discard takes lane
    // 3, where x + y = 2. The marks add up to 0xB, and the ddx after them still runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::vector<uint8_t> blob = vmtest::compile(
            std::string("float4 main(float4 t : TEXCOORD0) : COLOR { ") + c.body + " }", "ps_3_0");
        const vm::PixelRun run = vm::runPixel(blob, {}, quadOf([](float x, float y) {
                                                  return Float4{x, y, 0, 1};
                                              }),
                                              nullptr);
        ASSERT_TRUE(run.ok);
        EXPECT_EQ(run.discarded, c.discarded);
    }
}

// A loop that would not end is cut off, and the program carries on behind it with the values
// reached so far. The second loop gets its full 4096 passes even in lanes where the first used up
// its own, so the count is kept for each loop.
TEST(VmPrograms, LoopsStopAfter4096Iterations) {
    const std::vector<uint8_t> blob = vmtest::compile(
        "float4 main(float4 t : TEXCOORD0) : COLOR {\n"
        "  float n = 0; while (t.x >= 0) { n += 1; }\n"
        "  int k = 0; for (;;) { k++; if (k > 100000) break; }\n"
        "  return float4(n, k, 0, 0); }",
        "ps_3_0");
    // t.x is -0.5 in lanes 0 and 2 and 0.5 in lanes 1 and 3, so the while loop is either never
    // entered or never left by its own condition.
    const vm::PixelRun run = vm::runPixel(blob, {}, quadOf([](float x, float) {
                                              return Float4{x - 0.5f, 0, 0, 0};
                                          }),
                                          nullptr);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.outputs[0][0], (Float4{0, 4096, 0, 0}));  // t.x < 0: no iteration
    EXPECT_EQ(run.outputs[1][0], (Float4{4096, 4096, 0, 0}));
}

// Reads bools and ints both from their own registers (b, i) and from float registers (c), where
// they have to be converted on reading.
TEST(VmPrograms, BoolAndIntConstants) {
    const std::vector<uint8_t> blob = vmtest::compile(
        "bool on : register(b3); bool2 pair : register(b5); int4 n : register(i2);\n"
        "int count : register(c9); bool flag : register(c10);\n"
        "bool flags[4] : register(b8); int2 counts[2] : register(i4);\n"
        "float4 main() : COLOR {\n"
        "  float4 r = 0;\n"
        "  if (on) for (int k = 0; k < n.y; k++) r.x += 1;\n"
        "  r.y = pair.y ? n.w : -1;\n"
        "  r.z = count * 2 + flag;\n"
        "  int i = n.x;\n"  // 1
        "  r.w = flags[i] + 10 * flags[i + 1] + 100 * counts[i].y + 1000 * counts[i + 1].x;\n"
        "  return r; }",
        "ps_3_0");
    // A bool register is one int32_t and an int register four of them, so the two arrays cover b0
    // to b15 and i0 to i15.
    int32_t bools[16] = {};
    int32_t ints[16][4] = {};
    vmtest::FloatRegs regs;
    // count reads as 3, the fraction cut off. flag is true because -0.5 is not zero; cutting it to
    // an int first would make it 0 and false. So r.z is 3 * 2 + 1 = 7.
    regs.set(9, 3.75f);
    regs.set(10, -0.5f);
    bools[3] = 7;  // any nonzero value is true
    bools[6] = 1;
    // This is flags[1], since flags starts at b8. In arithmetic a true bool counts as 1 whatever
    // its register holds, so it adds 1 to r.w and not -2.
    bools[9] = -2;
    ints[2][0] = 1;
    ints[2][1] = 5;
    ints[2][3] = -9;
    ints[5][1] = 4;
    ints[6][0] = 9;  // counts[2]: past the array, read as 0
    // Constants holds pointers to these arrays, so they must outlive the runs, and a later write
    // to bools reaches the next run without being set again.
    vm::Constants k = regs.constants();
    k.bools = bools;
    k.boolCount = 16;
    k.ints = ints;
    k.intCount = 16;
    // The program takes no inputs, so the lanes get empty lists and all compute the same; lane 2
    // stands for the quad.
    const vm::PixelRun run = vm::runPixel(blob, k, {}, nullptr);
    ASSERT_TRUE(run.ok);
    // r.x counts n.y = 5 passes, r.y is n.w because b6 is set, and r.w is 1 for flags[1], 0 for
    // flags[2], 100 * 4 for counts[1].y and 0 for counts[2].x.
    EXPECT_EQ(run.outputs[2][0], (Float4{5, -9, 7, 1 + 0 + 400 + 0}));
    bools[3] = 0;
    // The smaller count also cuts off b9, so flags[1] turns false and r.w falls from 401 to 400.
    // r.z stays 7, since count and flag come from float registers.
    k.boolCount = 6;  // pair.y (b6) is past the count: false
    const vm::PixelRun off = vm::runPixel(blob, k, {}, nullptr);
    EXPECT_EQ(off.outputs[2][0], (Float4{0, -1, 7, 400}));
}

}  // namespace

namespace {

// Ways of writing and reading that the code generator handles apart, each a
// body computing r from a = (1, 2, 3, 4) and b = (-1, 0.5, 2, -3).
struct FeatureCase {
    // Declarations placed ahead of main, for cases that need functions, statics, structs or
    // constants; empty otherwise.
    const char* globals;
    const char* body;
    Float4 want;
};

// The first case: i = 2 sets z to 9, r[1]++ makes y 3, and r.wx *= 2 turns w into 8 and x into 2.
// In the do loop case, continue must still reach the condition, so x = 1 + 3 + 4 = 8. In the
// struct case t is a copy, so writing t.v[1].y leaves s.v[1] at (6, 6). Integer division cuts
// toward zero and the remainder takes the sign of x: -7 / 2 = -3 and -7 % 2 = -1.
const FeatureCase kFeatures[] = {
    {"", "r = a; int i = (int)b.z; r[i] = 9; r[i - 1]++; r.wx *= 2;", {2, 3, 9, 8}},
    {"",
     "float4x4 m = 0; int i = (int)a.x; m[i] = b; m[i].y += 1; m[3 - i][i] = 7;\n"
     "r = m[1] + m[2];",
     {-1, 8.5f, 2, -3}},
    {"void swap(inout float2 v) { v = v.yx; }\n"
     "void set(out float x, float y) { x = y * 2; }",
     "r = a; swap(r.zw); set(r.x, b.y); int k = (int)a.y; set(r[k], 5);",
     {1, 2, 10, 3}},
    {"static float counter = 10;\n"
     "float next() { counter += 1; return counter; }",
     "r = float4(next(), next(), counter, 0);",
     {11, 12, 12, 0}},
    {"static const float table[5] = { 0.5, 1.5, 2.5, 3.5, 4.5 };",
     "int k = (int)a.z; r = float4(table[k], table[k + 1], table[k + 5], table[k - 3]);",
     {3.5f, 4.5f, 0, 0.5f}},
    {"float find(float4 v, float x) {\n"
     "  for (int i = 0; i < 4; i++) { if (v[i] == x) return i; if (v[i] > 100) break; }\n"
     "  return -1; }",
     "r = float4(find(a, 3), find(a, 7), find(b, 2), find(float4(0, 200, 1, 1), 1));",
     {2, -1, 2, -1}},
    {"",
     "float4x4 m = float4x4(a, b, a * 2, b * 2); float3x3 t = (float3x3)m;\n"
     "r = float4(t[1], determinant_like(t));",
     {-1, 0.5f, 2, 0}},
    {"int4 counts[3] : register(c20);",
     "int k = (int)a.y; r = float4(counts[k].x, counts[k - 1].w, counts[k + 1].x, counts[0].y);",
     {0, 7, 0, 5}},
    {"",
     "bool3 p = a.xyz > 2; int2 n = int2(3, 0); r = float4(any(p), all(p), any(n), all(n));",
     {1, 0, 1, 0}},
    {"",
     "r = 0; int i = 0, j = 10; do { i++; if (i == 2) continue; r.x += i; } while (i < 4);\n"
     "for (int k = 0, m = 1; k < 3; k++, m *= 2) r.y += m;\n"
     "r.zw = (b.xy < 0) ? a.zw : b.zw;",
     {8, 7, 3, -3}},
    {"struct S { float2 v[2]; int n; };\n"
     "S make(float x) { S s; s.v[0] = x; s.v[1] = x * 2; s.n = (int)x; return s; }",
     "S s = make(a.z); S t = s; t.v[1].y = -1; r = float4(s.v[1], t.v[t.n - 2].y, t.n);",
     {6, 6, -1, 3}},
    {"",
     "int x = -7, y = 2; r = float4(x / y, x % y, -x / -y, (float)(x * y) / 4);",
     {-3, -1, -3, -3.5f}},
};

}  // namespace

TEST(VmPrograms, LanguageFeatures) {
    vmtest::FloatRegs regs;
    // c20 and c21 back counts[0] and counts[1] of the int4 case. c22 stays zero, and counts[3]
    // lies past the array.
    regs.set(20, 0, 5, 0, 0);
    regs.set(21, 0, 0, 0, 7.9f);  // read as int: 7
    for (const FeatureCase& c : kFeatures) {
        SCOPED_TRACE(c.body);
        // Wraps the case in a complete vertex program. determinant_like stands between the globals
        // and main so that a body can call it; it returns 0 for finite elements. r is declared
        // before pos, which makes it output 0.
        const std::string text =
            std::string(c.globals) +
            "\nfloat determinant_like(float3x3 m) { return m[0][0] * 0; }\n"
            "void main(float4 a : TEXCOORD0, float4 b : TEXCOORD1,\n"
            "          out float4 r : TEXCOORD0, out float4 pos : POSITION) {\n"
            "  pos = 0;\n  " +
            c.body + "\n}";
        const std::vector<uint8_t> blob = vmtest::compile(text, "vs_3_0");
        // An ASSERT returns from the whole test, so a case that does not compile also ends the
        // cases after it.
        ASSERT_FALSE(blob.empty());
        const vm::VertexRun run =
            vm::runVertex(blob, regs.constants(), {{{1, 2, 3, 4}, {-1, 0.5f, 2, -3}}});
        ASSERT_TRUE(run.ok);
        // The streamed text is evaluated only when the comparison fails, so passing cases are not
        // disassembled.
        EXPECT_EQ(run.outputs[0][0], c.want) << vm::disassemble(blob.data(), blob.size());
    }
}

TEST(VmPrograms, VposVfaceAndDepth) {
    // Inputs in signature order: VPOS in v0, VFACE in v1; COLOR0 in o0 and
    // DEPTH in o1.
    const std::vector<uint8_t> blob = vmtest::compile(
        "void main(float2 vpos : VPOS, float face : VFACE, out float4 c : COLOR0,\n"
        "          out float d : DEPTH) {\n"
        "  c = float4(vpos, face > 0 ? 1 : -1, ddx(vpos.x)); d = vpos.y * 0.25; }",
        "ps_3_0");
    const vm::PixelRun run =
        vm::runPixel(blob, {}, vmtest::quadInputs([](uint32_t l) {
                         // The quad starts at pixel (6, 4), so lane 3 is (7, 5). The second
                         // register is the face value, -1 in every lane.
                         const float x = float(6 + (l & 1)), y = float(4 + (l >> 1));
                         return std::vector<Float4>{{x, y, 0, 0}, {-1, 0, 0, 0}};
                     }),
                     nullptr);
    ASSERT_TRUE(run.ok);
    // The face is not above 0, so z is -1, and ddx(vpos.x) between neighbouring pixels is 1.
    EXPECT_EQ(run.outputs[3][0], (Float4{7, 5, -1, 1}));
    // The depth is 5 * 0.25 in x; the components the program does not write are expected to be 0.
    EXPECT_EQ(run.outputs[3][1], (Float4{1.25f, 0, 0, 0}));
}

// Compares the pointers from copySource, taken without running the program, with the outputs of
// real runs, and checks that arithmetic, clip or a texture read keeps a program from counting as
// copies only.
TEST(VmPrograms, ProgramsThatOnlyCopyAreReadWhereTheirValuesLie) {
    // A program of moves alone is known as one: where copySource points
    // holds, bit for bit, what a run leaves in every output component.
    const struct {
        const char* text;
        bool copies;
    } cases[] = {
        {"float4 main(float4 t : TEXCOORD0) : COLOR0 { return t; }", true},
        {"float4 k : register(c0); float4 main() : COLOR0 { return k; }", true},
        {"float4 k : register(c3);\n"
         "float4 main(float4 t : TEXCOORD0, float4 c : COLOR0) : COLOR0 {\n"
         "  return float4(t.zx, k.y, c.w); }",
         true},
        {"float4 main(float4 t : TEXCOORD0) : COLOR0 { return float4(t.yx, 0.5, -2); }", true},
        {"float4 main(float4 t : TEXCOORD0) : COLOR0 {\n"
         "  float4 r = t; r.xy = r.yx; return r.wzyx; }",
         true},
        {"void main(float4 t : TEXCOORD0, out float4 a : COLOR0, out float4 b : COLOR1) {\n"
         "  a = t.wzyx; b = t; }",
         true},
        {"float4 main(float4 t : TEXCOORD0) : COLOR0 { return t * 2; }", false},
        {"float4 main(float4 t : TEXCOORD0) : COLOR0 { clip(t.x); return t; }", false},
        {"sampler2D s : register(s0);\n"
         "float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex2D(s, t.xy); }",
         false},
    };
    vmtest::FloatRegs regs;
    regs.set(0, 0.25f, -0.5f, 3.0f, 1.0f);
    regs.set(3, 7.0f, -8.0f, 9.0f, 10.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<uint8_t> blob = vmtest::compile(c.text, "ps_3_0");
        const std::shared_ptr<const vm::Program> program =
            vm::Program::load(blob.data(), blob.size());
        ASSERT_TRUE(program);
        EXPECT_EQ(program->copies(), c.copies);
        vm::Machine m(program);
        m.setConstants(regs.constants());
        const size_t inputs = program->blob().inputs.size();
        // Fills all lanes with distinct values. Counted in steps of 0.125, a lane moves the value
        // by 12 and a component by 1, and the copying cases have at most 8 input components, so no
        // two slots coincide and a copy from the wrong place is caught.
        for (uint32_t r = 0; r < inputs; ++r)
            for (uint32_t k = 0; k < 4; ++k)
                for (uint32_t l = 0; l < vm::kLanes; ++l)
                    m.input(r, k)[l] = float(l) * 1.5f - float(r * 4 + k) * 0.125f;
        const size_t outputs = program->blob().outputs.size();
        if (!c.copies) {
            // A program that reads a texture and then only moves the result may have copy sources
            // too, so a null pointer is required only of the other programs that do not copy.
            if (!program->readsThenCopies()) {
                EXPECT_EQ(m.copySource(0, 0), nullptr);
            }
            continue;
        }
        // Before any run, and after runs over one quad and four.
        std::vector<float> before(outputs * 4 * vm::kLanes);
        // The values are taken out of the machine before the first run, so nothing a run writes
        // can alter what it is compared with.
        for (uint32_t r = 0; r < outputs; ++r)
            for (uint32_t k = 0; k < 4; ++k)
                std::memcpy(&before[(r * 4 + k) * vm::kLanes], m.copySource(r, k),
                            vm::kLanes * sizeof(float));
        // Only the first quads * 4 lanes are compared, as a run over fewer quads need not fill the
        // rest. memcmp tells 0 from -0, which == would not.
        for (uint32_t quads : {1u, 4u}) {
            m.runQuads(quads);
            for (uint32_t r = 0; r < outputs; ++r)
                for (uint32_t k = 0; k < 4; ++k)
                    EXPECT_EQ(std::memcmp(&before[(r * 4 + k) * vm::kLanes], m.output(r, k),
                                          quads * 4 * sizeof(float)),
                              0)
                        << "output " << r << " component " << k;
        }
    }
}

// Answers a value of everything a request holds, lane by lane, so that two
// requests that differ in any field a lane reads answer differently.
class FoldingSampler : public vm::Sampler {
public:
    // Switched by the test between runs; needsGradients gives the same answer for every unit.
    bool gradients = true;
    bool needsGradients(uint32_t) const override { return gradients; }
    void sample(const vm::SampleRequest& r, float out[4][vm::kLanes]) override {
        for (uint32_t l = 0; l < r.lanes; ++l) {
            // Lanes outside the mask are left untouched in out.
            if (!(r.mask >> l & 1))
                continue;
            // Each round below halves v, four times in all, so in the end unit counts 1/16, kind 1
            // and lod 4. Coordinates 0 to 3 count 1/8, 1/4, 1/2 and 1, so swapping two unequal
            // ones changes the answer. ddx and ddy are folded in even when gradients is false, so
            // a whole run and a read alone must agree on them then too.
            float v = float(r.unit) + 16.0f * float(r.kind) + 64.0f * float(r.lod) + r.level[l];
            for (uint32_t c = 0; c < 4; ++c)
                v = v * 0.5f + r.coord[c][l] + 3.0f * r.ddx[c][l] - 5.0f * r.ddy[c][l];
            // The channels differ by their index, so a swizzle applied wrongly after the read
            // shows up.
            for (uint32_t c = 0; c < 4; ++c)
                out[c][l] = v + float(c);
        }
    }
};

// Runs each qualifying program on two machines, one whole and one through runRead, with equal
// inputs. Arithmetic on the coordinates or on the result, the proj, bias and lod forms, a second
// read or no read at all must each keep a program from qualifying.
TEST(VmPrograms, ProgramsThatReadThenCopyRunTheReadAlone) {
    // A plain read of moved values among moves: after runRead, copySource
    // holds, bit for bit, what a whole run leaves in every output, whether
    // the sampler asks for gradients or not.
    const struct {
        const char* text;
        bool reads;
    } cases[] = {
        {"float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex2D(s, t.xy); }", true},
        {"float4 main(float4 t : TEXCOORD0, float4 c : COLOR0) : COLOR0 {\n"
         "  float4 r = tex2D(s3, t.wz); return float4(r.zy, c.x, r.w); }",
         true},
        {"float4 main(float4 t : TEXCOORD0) : COLOR0 { return texCUBE(c7, t.zxy); }", true},
        {"float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex1D(s1, t.y).wzyx; }", true},
        {"void main(float4 t : TEXCOORD0, out float4 a : COLOR0, out float4 b : COLOR1) {\n"
         "  a = tex2D(s, float2(k.y, t.x)); b = t; }",
         true},
        {"float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex2D(s, t.xy) * 2; }", false},
        {"float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex2D(s, t.xy * 2); }", false},
        {"float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex2Dproj(s, t); }", false},
        {"float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex2Dbias(s, t); }", false},
        {"float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex2Dlod(s, t); }", false},
        {"float4 main(float4 t : TEXCOORD0) : COLOR0 {\n"
         "  return float4(tex2D(s, t.xy).xy, tex2D(s3, t.zw).zw); }",
         false},
        {"float4 main(float4 t : TEXCOORD0) : COLOR0 { return t; }", false},
    };
    const std::string common =
        "sampler2D s : register(s0); sampler2D s3 : register(s3); samplerCUBE c7 : register(s7);\n"
        "sampler1D s1 : register(s1); float4 k : register(c2);\n";
    vmtest::FloatRegs regs;
    regs.set(2, 0.25f, -0.5f, 3.0f, 1.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<uint8_t> blob = vmtest::compile(common + c.text, "ps_3_0");
        const std::shared_ptr<const vm::Program> program =
            vm::Program::load(blob.data(), blob.size());
        ASSERT_TRUE(program);
        EXPECT_EQ(program->readsThenCopies(), c.reads);
        if (!c.reads)
            continue;
        EXPECT_FALSE(program->copies());
        FoldingSampler sampler;
        // Two machines share the program but are filled and run separately, so the read cannot
        // pick up results that the whole run left behind.
        vm::Machine whole(program), read(program);
        for (vm::Machine* m : {&whole, &read}) {
            m->setConstants(regs.constants());
            m->setSampler(&sampler);
        }
        const size_t inputs = program->blob().inputs.size();
        const size_t outputs = program->blob().outputs.size();
        // The seed lives outside the loops, so each combination of quads and gradients gets fresh
        // inputs, and the sequence is the same on every run of the test.
        uint32_t seed = 5;
        // Smaller runs follow the run over four quads, so values left from an earlier run would
        // differ from the new ones and show up.
        for (uint32_t quads : {4u, 1u, 3u, 2u})
            for (bool gradients : {true, false}) {
                sampler.gradients = gradients;
                for (uint32_t r = 0; r < inputs; ++r)
                    for (uint32_t k = 0; k < 4; ++k)
                        for (uint32_t l = 0; l < vm::kLanes; ++l) {
                            // Unsigned arithmetic wraps modulo 2^32. The top 24 bits fit a float
                            // exactly, and dividing by 2^24 gives 0 up to just below 1, so v runs
                            // from -0.25 to just below 0.75 and includes negative coordinates.
                            seed = seed * 1664525u + 1013904223u;
                            const float v = float(seed >> 8) / 16777216.0f - 0.25f;
                            whole.input(r, k)[l] = read.input(r, k)[l] = v;
                        }
                whole.runQuads(quads);
                // runRead has to come before copySource is read below, because the sources that
                // hold the sampled values are filled by it.
                read.runRead(quads);
                for (uint32_t r = 0; r < outputs; ++r)
                    for (uint32_t k = 0; k < 4; ++k)
                        EXPECT_EQ(std::memcmp(read.copySource(r, k), whole.output(r, k),
                                              quads * 4 * sizeof(float)),
                                  0)
                            << quads << " quads, output " << r << " component " << k
                            << (gradients ? "" : ", no gradients");
            }
    }
}
