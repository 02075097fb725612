// Operators and intrinsic functions against the same formula in C++, bit for
// bit, over a batch of vertices with awkward values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/gfx/vm/tests/vm_test_util.h"

namespace {

using vmtest::Float4;
namespace vm = plat::gfx::vm;

// The fifth vertex carries NaN and both infinities, the third a negative zero, and the sixth a b
// of all zeros for the divisions.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Inputs a, b and c of each vertex.
const Float4 kValues[][3] = {
    {{0.25f, -1.5f, 3.0f, 0.0f}, {2.0f, 0.5f, -0.75f, 4.0f}, {0.3f, 0.6f, 0.9f, -0.2f}},
    {{-0.7f, 0.9f, 1e-3f, 7.5f}, {-2.5f, 3.25f, 0.125f, -6.0f}, {1.5f, -0.5f, 0.0f, 2.0f}},
    {{123.456f, -0.0f, 0.5f, -0.5f}, {0.001f, -7.0f, 2.0f, 0.5f}, {-1.0f, 0.75f, 0.25f, 1.0f}},
    {{1.0f, 2.0f, 3.0f, 4.0f}, {4.0f, 3.0f, 2.0f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.5f}},
    {{kNaN, kInf, -kInf, 1e30f}, {1.0f, -1.0f, 0.0f, 3e38f}, {0.1f, 0.2f, 0.3f, 0.4f}},
    {{-3.7f, 2.2f, -0.1f, 0.9f}, {0.0f, 0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, -2.0f, 1.0f}},
};

// Sums the first n components, n from 1 to 4. For the fourth vertex, a and b give 4 + 6 + 6 = 16
// with n = 3 and 20 with n = 4. The order of the additions is part of the expected result, since
// another order can round differently.
float dot4(const Float4& a, const Float4& b, int n) {
    // Starts from the first product and not from 0, because 0 + -0 is +0 and would lose the sign
    // of a negative zero.
    float s = a[0] * b[0];
    for (int k = 1; k < n; ++k)
        s = s + a[size_t(k)] * b[size_t(k)];
    return s;
}

// NaN fails the first comparison and gives 0, as does -0. The fifth vertex's a, (NaN, inf, -inf,
// 1e30), becomes (0, 1, 0, 1).
float sat(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

Float4 each(const Float4& a, const std::function<float(float)>& f) {
    return {f(a[0]), f(a[1]), f(a[2]), f(a[3])};
}
// The component of a is always f's first argument, which matters for minus, divides, pow and
// atan2.
Float4 each2(const Float4& a, const Float4& b, const std::function<float(float, float)>& f) {
    return {f(a[0], b[0]), f(a[1], b[1]), f(a[2], b[2]), f(a[3], b[3])};
}

// The conversion the programs are held to: truncation towards zero, NaN to 0, and clamping at both
// ends. A plain C++ cast is undefined for NaN and for values out of range, so those are sorted out
// first.
int32_t toInt(float x) {
    if (x != x)
        return 0;
    // 2^31 is exact as a float while INT32_MAX is not, so the test is made against the first value
    // that no longer fits.
    if (x >= 2147483648.0f)
        return INT32_MAX;
    // Strictly less, because -2^31 itself fits an int32_t.
    if (x < -2147483648.0f)
        return INT32_MIN;
    return int32_t(x);
}

// A piece of shader text paired with the C++ that must give the same bits. Both sides have to use
// the same operations in the same grouping; an algebraically equal form may differ in the last
// bit.
struct IntrinsicCase {
    const char* code;  // statements of the program: a, b and c in, r (a float4, 0) out
    std::function<Float4(const Float4& a, const Float4& b, const Float4& c)> want;
};

// Since r starts as 0, components the text leaves alone are expected as 0.0f, such as w after
// cross or reflect.
const IntrinsicCase kCases[] = {
    {"r = a + b * c - a / b;",
     [](auto& a, auto& b, auto& c) {
         return each2(each2(a, each2(b, c, std::multiplies<float>()), std::plus<float>()),
                      each2(a, b, std::divides<float>()), std::minus<float>());
     }},
    {"r = a % b;",
     [](auto& a, auto& b, auto&) {
         // The remainder takes the sign of a, so -0.7 % -2.5 is -0.7, and a zero divisor gives
         // NaN.
         return each2(a, b, [](float x, float y) { return std::fmod(x, y); });
     }},
    {"r = -a;", [](auto& a, auto&, auto&) { return each(a, [](float x) { return -x; }); }},
    {"r = abs(a);",
     [](auto& a, auto&, auto&) { return each(a, [](float x) { return std::fabs(x); }); }},
    {"r = saturate(a);", [](auto& a, auto&, auto&) { return each(a, sat); }},
    {"r = clamp(a, b, c);",
     [](auto& a, auto& b, auto& c) {
         // The lower bound is applied first, so c wins when the bounds are crossed: 0.25 with b =
         // 2 and c = 0.3 gives 0.3. fmax and fmin pass over a NaN operand, so NaN with 1 and 0.1
         // ends as 0.1.
         return each2(each2(a, b, [](float x, float y) { return std::fmax(x, y); }), c,
                      [](float x, float y) { return std::fmin(x, y); });
     }},
    {"r = min(a, b); r.w = max(a.w, b.w);",
     [](auto& a, auto& b, auto&) {
         Float4 r = each2(a, b, [](float x, float y) { return std::fmin(x, y); });
         r[3] = std::fmax(a[3], b[3]);
         return r;
     }},
    {"r = lerp(a, b, c);",
     [](auto& a, auto& b, auto& c) {
         Float4 r;
         // The form a + c * (b - a) is part of what is checked; a * (1 - c) + b * c would round
         // differently.
         for (int k = 0; k < 4; ++k)
             r[k] = a[k] + c[k] * (b[k] - a[k]);
         return r;
     }},
    {"r.x = dot(a, b); r.y = dot(a.xyz, b.xyz); r.z = dot(a.xy, c.zw);",
     [](auto& a, auto& b, auto& c) {
         return Float4{dot4(a, b, 4), dot4(a, b, 3), a[0] * c[2] + a[1] * c[3], 0.0f};
     }},
    {"r.xyz = cross(a.xyz, b.xyz);",
     [](auto& a, auto& b, auto&) {
         return Float4{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                       a[0] * b[1] - a[1] * b[0], 0.0f};
     }},
    {"r = normalize(a); r.x = length(b.xyz); r.y = distance(a.xy, c.xy);",
     [](auto& a, auto& b, auto& c) {
         // All four components enter the length, and each is divided by it, not multiplied by a
         // reciprocal. x and y are then overwritten, so only z and w show normalize.
         const float len = std::sqrt(dot4(a, a, 4));
         Float4 r = each(a, [&](float x) { return x / len; });
         r[0] = std::sqrt(dot4(b, b, 3));
         const float dx = a[0] - c[0], dy = a[1] - c[1];
         r[1] = std::sqrt(dx * dx + dy * dy);
         return r;
     }},
    {"r = pow(abs(a), b);",
     [](auto& a, auto& b, auto&) {
         return each2(each(a, [](float x) { return std::fabs(x); }), b,
                      [](float x, float y) { return std::pow(x, y); });
     }},
    {"r = exp(a) + exp2(b);",
     [](auto& a, auto& b, auto&) {
         return each2(each(a, [](float x) { return std::exp(x); }),
                      each(b, [](float x) { return std::exp2(x); }), std::plus<float>());
     }},
    {"r = log(a) - log2(b);",
     [](auto& a, auto& b, auto&) {
         return each2(each(a, [](float x) { return std::log(x); }),
                      each(b, [](float x) { return std::log2(x); }), std::minus<float>());
     }},
    {"r = sqrt(a) * rsqrt(b);",
     [](auto& a, auto& b, auto&) {
         // A zero in b makes the reciprocal root infinite, and a negative value under either root
         // gives NaN.
         return each2(each(a, [](float x) { return std::sqrt(x); }),
                      each(b, [](float x) { return 1.0f / std::sqrt(x); }),
                      std::multiplies<float>());
     }},
    {"r = sin(a) + cos(b) * tan(c);",
     [](auto& a, auto& b, auto& c) {
         Float4 r;
         for (int k = 0; k < 4; ++k)
             r[k] = std::sin(a[k]) + std::cos(b[k]) * std::tan(c[k]);
         return r;
     }},
    {"r = asin(c) + acos(c) * atan(a);",
     [](auto& a, auto&, auto& c) {
         // Several values of c lie outside -1 to 1, where asin and acos give NaN.
         Float4 r;
         for (int k = 0; k < 4; ++k)
             r[k] = std::asin(c[k]) + std::acos(c[k]) * std::atan(a[k]);
         return r;
     }},
    {"r = atan2(a, b);",
     [](auto& a, auto& b, auto&) {
         return each2(a, b, [](float x, float y) { return std::atan2(x, y); });
     }},
    {"r = floor(a) + ceil(b) * frac(c);",
     [](auto& a, auto& b, auto& c) {
         // frac is c - floor(c), so it is not negative for negative input: -0.2 gives about 0.8.
         Float4 r;
         for (int k = 0; k < 4; ++k)
             r[k] = std::floor(a[k]) + std::ceil(b[k]) * (c[k] - std::floor(c[k]));
         return r;
     }},
    {"r = fmod(a, b);",
     [](auto& a, auto& b, auto&) {
         return each2(a, b, [](float x, float y) { return std::fmod(x, y); });
     }},
    {"r = step(a, b);",
     [](auto& a, auto& b, auto&) {
         // a is the edge, and equality counts as reached. The fourth vertex gives (1, 1, 0, 0).
         return each2(a, b, [](float x, float y) { return y >= x ? 1.0f : 0.0f; });
     }},
    {"r = smoothstep(a, b, c);",
     [](auto& a, auto& b, auto& c) {
         Float4 r;
         for (int k = 0; k < 4; ++k) {
             // Crossed edges are allowed. In the fourth vertex x gives (0.5 - 1) / (4 - 1),
             // clamped to 0, and w gives (0.5 - 4) / (1 - 4), clamped to 1.
             const float t = sat((c[k] - a[k]) / (b[k] - a[k]));
             r[k] = t * t * (3.0f - 2.0f * t);
         }
         return r;
     }},
    {"r = sign(a);",
     [](auto& a, auto&, auto&) {
         // Both comparisons fail for NaN and for either zero, so all of them give +0.
         return each(a, [](float x) { return float((0.0f < x) - (x < 0.0f)); });
     }},
    {"r.xyz = reflect(a.xyz, b.xyz);",
     [](auto& a, auto& b, auto&) {
         const float k = 2.0f * dot4(b, a, 3);
         return Float4{a[0] - k * b[0], a[1] - k * b[1], a[2] - k * b[2], 0.0f};
     }},
    {"r.xyz = refract(a.xyz, b.xyz, c.x);",
     [](auto& a, auto& b, auto& c) {
         const float d = dot4(b, a, 3), eta = c[0];
         // A negative k means there is no refracted ray, and the result is 0. The sixth vertex
         // shows it: b is 0, so d = 0, and eta = 2 gives k = 1 - 4 = -3.
         const float k = 1.0f - eta * eta * (1.0f - d * d);
         Float4 r{0, 0, 0, 0};
         for (int i = 0; i < 3; ++i)
             r[i] = k < 0.0f ? 0.0f : eta * a[i] - (eta * d + std::sqrt(k)) * b[i];
         return r;
     }},
    {"r = a < b; r.w = a.x >= b.y && a.z != c.z || !(a.w == c.w);",
     [](auto& a, auto& b, auto& c) {
         Float4 r = each2(a, b, [](float x, float y) { return x < y ? 1.0f : 0.0f; });
         r[3] = ((a[0] >= b[1] && a[2] != c[2]) || !(a[3] == c[3])) ? 1.0f : 0.0f;
         return r;
     }},
    {"r = a > b ? a : c; r.w = any(c) + 2 * all(b);",
     [](auto& a, auto& b, auto& c) {
         Float4 r;
         for (int k = 0; k < 4; ++k)
             r[k] = a[k] > b[k] ? a[k] : c[k];
         const bool any = c[0] != 0 || c[1] != 0 || c[2] != 0 || c[3] != 0;
         const bool all = b[0] != 0 && b[1] != 0 && b[2] != 0 && b[3] != 0;
         // The weights keep the two answers apart in one number: 1 is any alone, 3 is both. The
         // sixth vertex gives 1.
         r[3] = float(any) + 2.0f * float(all);
         return r;
     }},
    // Ints: truncation and clamping of the conversion, division and
    // remainder with a zero divisor giving 0.
    {"int4 i = (int4)a; int4 j = (int4)b; r = i / j + i % j * 1000;",
     [](auto& a, auto& b, auto&) {
         Float4 r;
         for (int k = 0; k < 4; ++k) {
             const int32_t i = toInt(a[k]), j = toInt(b[k]);
             // Division by -1 is done as an unsigned negation, because INT32_MIN / -1 overflows in
             // C++; here it wraps back to INT32_MIN.
             const int32_t q = j == 0 ? 0 : j == -1 ? int32_t(0u - uint32_t(i)) : i / j;
             const int32_t m = (j == 0 || j == -1) ? 0 : i % j;
             // Unsigned arithmetic lets the sum wrap without undefined behaviour. For 7.5 and -6
             // the quotient is -1 and the remainder 1, giving 999.
             r[k] = float(int32_t(uint32_t(q) + uint32_t(m) * 1000u));
         }
         return r;
     }},
    {"bool4 p = a; r = p; r.w = (float)(int)c.w + (bool)b.y;",
     [](auto& a, auto& b, auto& c) {
         // NaN differs from 0 and so counts as true.
         Float4 r = each(a, [](float x) { return x != 0.0f ? 1.0f : 0.0f; });
         r[3] = float(toInt(c[3])) + (b[1] != 0.0f ? 1.0f : 0.0f);
         return r;
     }},
};

// Compares bits, so +0 and -0 differ where == would call them equal. Any NaN matches any other,
// whatever its payload or sign.
bool sameFloat(float x, float y) {
    if (x != x || y != y)
        return x != x && y != y;
    uint32_t a, b;
    std::memcpy(&a, &x, 4);
    std::memcpy(&b, &y, 4);
    return a == b;
}

// Wraps each case's statements in a vertex program, runs all the vertices through it in one call
// and compares the first output component by component. Ordinary and awkward values thus share a
// batch, and one vertex disturbing another would show.
TEST(VmIntrinsics, EachGivesWhatCxxGives) {
    std::vector<std::vector<Float4>> inputs;
    for (const auto& v : kValues)
        inputs.push_back({v[0], v[1], v[2]});
    for (const IntrinsicCase& c : kCases) {
        SCOPED_TRACE(c.code);
        const std::string text =
            "void main(float4 a : TEXCOORD0, float4 b : TEXCOORD1, float4 c : TEXCOORD2,\n"
            "          out float4 r : TEXCOORD0, out float4 pos : POSITION) {\n"
            "  pos = 0;\n  r = 0;\n  " +
            std::string(c.code) + "\n}";
        const std::vector<uint8_t> blob = vmtest::compile(text, "vs_3_0");
        ASSERT_FALSE(blob.empty());
        const vm::VertexRun run = vm::runVertex(blob, {}, inputs);
        ASSERT_TRUE(run.ok) << vm::disassemble(blob.data(), blob.size());
        // Checked before the loop, which indexes the outputs by input number.
        ASSERT_EQ(run.outputs.size(), inputs.size());
        for (size_t v = 0; v < inputs.size(); ++v) {
            const Float4 want = c.want(inputs[v][0], inputs[v][1], inputs[v][2]);
            const Float4& got = run.outputs[v][0];  // o0 is TEXCOORD0
            for (int k = 0; k < 4; ++k)
                EXPECT_TRUE(sameFloat(got[size_t(k)], want[size_t(k)]))
                    << "vertex " << v << " component " << k << ": " << got[size_t(k)]
                    << " != " << want[size_t(k)];
        }
    }
}

}  // namespace
