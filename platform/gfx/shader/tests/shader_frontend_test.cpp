/*
 * Compiles short shader texts and checks whether they are accepted, which messages they give and
 * how the checked tree looks. Two tables drive the first two tests: programs that must compile in
 * silence, and programs whose messages must contain a given text. The later tests cover the tree
 * dump, the rules that depend on the stage, and the limits on nesting and on the number of errors.
 * Each test goes through shadertest::compile and reads the ok, messages and dump of its result;
 * nothing is carried from one case to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/shader/tests/shader_test_util.h"

using shadertest::compile;

namespace {

// One row of kGood or kBad. The table decides how the row is judged: GoodSnippetsCompile does not
// look at message and demands empty messages, while BadSnippetsSayWhy hands message to a string
// search, so a row in kBad must not leave it null.
struct SnippetCase {
    // Shown by SCOPED_TRACE when a check fails. As all rows of a table share one loop, this is
    // what tells them apart.
    const char* name;
    // Fixes both the stage and the feature level, so the same construct can be right in one row
    // and wrong in another: tex2Dlod compiles under ps_3_0 and vs_3_0 but is refused under ps_2_b,
    // and ddy is refused under ps_2_0 because it needs ps_2_a or ps_3_0.
    const char* profile;
    // Positions in messages count lines and columns of this text from 1, and the newlines inside
    // the literals count as well. In "float4 main() : COLOR { return nope; }" the name nope
    // follows 31 characters, which gives memory(1,32). Editing the text before the reported place
    // shifts such numbers.
    const char* text;     // entry "main"
    // A part is enough, so most rows can leave out the position and give only the wording. Rows
    // that spell out memory(line,column) also pin the place that is reported.
    const char* message;  // null: compiles without messages; else a part of the messages
};

// Programs that compile cleanly.
const SnippetCase kGood[] = {
    {"smallest pixel program", "ps_2_0", "float4 main() : COLOR { return 1; }", nullptr},
    {"smallest vertex program", "vs_1_1",
     "float4 main(float4 p : POSITION) : POSITION { return p; }", nullptr},
    {"every type", "ps_2_0",
     "bool b; int2 i2 : register(i0); bool3 b3 : register(b0); half3 h; float1 f1;\n"
     "float4x3 m43; float3x4 m34; float3x3 m33; float4x4 m44; row_major float4x4 r;\n"
     "sampler s; sampler1D s1; sampler2D s2; sampler3D s3; samplerCUBE sc;\n"
     "float4 main(float2 uv : TEXCOORD0) : COLOR {\n"
     "  float4 c = tex1D(s1, uv.x) + tex2D(s2, uv) + tex3D(s3, uv.xyy) + texCUBE(sc, h)\n"
     "           + tex2D(s, uv) + f1 + m43[0].x + m34[1] + m33[2].z + m44[3] + r[0];\n"
     "  if (b && b3.y) c += i2.x;\n"
     "  return c; }",
     nullptr},
    {"loops and jumps", "ps_3_0",
     "static const float w[3] = {0.25, 0.5, 0.25};\n"
     "float4 main() : COLOR {\n"
     "  float4 c = 0; int i;\n"
     "  for (i = 0; i < 3; ++i) { if (i == 1) continue; c += w[i]; }\n"
     "  while (c.x < 4) { c.x += 1; if (c.x > 2) break; }\n"
     "  do { c.y -= 0.5; } while (c.y > 0);\n"
     "  for (int j = 0, k = 2; j < k; j++, k--) c.z *= 2;\n"
     "  for (;;) break;\n"
     "  return c; }",
     nullptr},
    {"functions, out and inout, prototypes, overloads", "ps_2_0",
     "float twice(float x);\n"
     "float2 twice(float2 x) { return x * 2; }\n"
     "void split(float4 v, out float3 rgb, inout float a) { rgb = v.rgb; a *= v.a; }\n"
     "float4 main(float4 col : COLOR0) : COLOR {\n"
     "  float3 rgb; float a = 1;\n"
     "  split(col, rgb, a);\n"
     "  return float4(rgb * twice(a), twice(float2(a, a)).y); }\n"
     "float twice(float x) { return x + x; }",
     nullptr},
    {"swizzles and write masks", "ps_2_0",
     "float4 main(float4 v : TEXCOORD0) : COLOR {\n"
     "  float4 o = v.wzyx; o.xz = v.rb; o.w = v.x; float s = 2; o.y = s.x;\n"
     "  return o.rgba + s.xxxx + v.xyz.zyxx; }",
     nullptr},
    {"mul in every form", "vs_2_0",
     "float4x4 m; float4x3 m43; float3x4 m34; float3x3 m33;\n"
     "float4 main(float4 p : POSITION, float3 n : NORMAL, out float3 o : TEXCOORD0) : POSITION {\n"
     "  float s = mul(p, p) + mul(2.0, 3.0);\n"
     "  float4 a = mul(p, m) + mul(m, p) + mul(s, p) + mul(p, s);\n"
     "  float4x4 mm = mul(m, m) * mul(2, m);\n"
     "  o = mul(n, m33) + mul(m33, n) + mul(p, m43) + mul(m34, p);\n"
     "  float3x3 t = transpose(m33); float4x4 t4 = transpose(m); float3x4 t34 = transpose(m43);\n"
     "  return a + mm[0] + t[0].x + t4[1] + t34[2]; }",
     nullptr},
    {"conditional with a vector condition", "ps_2_0",
     "float4 main(float4 v : TEXCOORD0) : COLOR { return v > 0.5 ? v : 1 - v; }", nullptr},
    {"casts", "ps_2_0",
     "float4x4 m;\n"
     "float4 main(float4 v : TEXCOORD0) : COLOR {\n"
     "  float3 a = (float3)v; float f = (float)3; int i = (int)v.x; float3x3 r = (float3x3)m;\n"
     "  return float4(a + r[0], f + i); }",
     nullptr},
    {"every intrinsic", "ps_3_0",
     "sampler2D s; samplerCUBE c;\n"
     "float4 main(float4 v : TEXCOORD0, float3 n : TEXCOORD1) : COLOR {\n"
     "  float4 r = abs(v) + saturate(v) + clamp(v, 0, 1) + min(v, 1) + max(v, 0) +\n"
     "    lerp(v, 1, 0.5) + dot(v, v) + length(v) + distance(v, 1) + pow(v, 2) + exp(v) +\n"
     "    exp2(v) + log(v) + log2(v) + sqrt(v) + rsqrt(v) + sin(v) + cos(v) + tan(v) +\n"
     "    asin(v) + acos(v) + atan(v) + atan2(v, 1) + floor(v) + ceil(v) + frac(v) +\n"
     "    fmod(v, 2) + step(0.5, v) + smoothstep(0, 1, v) + sign(v) + normalize(v) +\n"
     "    ddx(v) + ddy(v) + fwidth(v) + any(v) + all(v) +\n"
     "    tex2Dlod(s, v) + tex2Dbias(s, v) + tex2Dproj(s, v) + tex2Dgrad(s, v.xy, v.zw, v.xy) +\n"
     "    texCUBElod(c, v);\n"
     "  float3 d = cross(n, n) + reflect(n, n) + refract(n, n, 1.33);\n"
     "  clip(v - 0.5);\n"
     "  return r + d.x; }",
     nullptr},
    {"vertex texture fetch", "vs_3_0",
     "sampler2D h;\n"
     "float4 main(float4 p : POSITION, float2 uv : TEXCOORD0) : POSITION {\n"
     "  return p + tex2Dlod(h, float4(uv, 0, 0)).x; }",
     nullptr},
    {"structures, statics and (S)0", "vs_2_0",
     "struct In { float4 pos : POSITION; float2 uv : TEXCOORD0; };\n"
     "struct Inner { float4 a; float b[2]; };\n"
     "struct Out { float4 pos : POSITION; float4 col : COLOR1; float fog : FOG; };\n"
     "struct Locals { float4 worldPos; Inner inner; };\n"
     "static Locals locals;\n"
     "static const int N = 2;\n"
     "float4 table[N * 2];\n"
     "Out main(In i) {\n"
     "  Out o = (Out)0; Inner z = (Inner)1;\n"
     "  locals.worldPos = i.pos; locals.inner = z; locals.inner.b[1] = 3;\n"
     "  o.pos = locals.worldPos + table[N]; o.col = i.uv.xyxy; o.fog = 1;\n"
     "  return o; }",
     nullptr},
    {"pixel system values", "ps_3_0",
     "float4 main(float2 vpos : VPOS, float face : VFACE, out float depth : DEPTH,\n"
     "            out float4 second : COLOR1) : COLOR0 {\n"
     "  depth = 0.5; second = vpos.xyxy; return face; }",
     nullptr},
    {"uniform parameters and samplers as parameters", "ps_2_0",
     "float4 look(sampler2D s, float2 uv) { return tex2D(s, uv); }\n"
     "float4 main(uniform float4 tint : register(c2), sampler2D t : register(s3),\n"
     "            float2 uv : TEXCOORD0_centroid) : COLOR {\n"
     "  return look(t, uv) * tint; }",
     nullptr},
    {"initial value lists", "ps_2_0",
     "static const float3x3 k = { {1, 0, 0}, {0, 1, 0}, 0, 0, 1 };\n"
     "static const float2 taps[2] = { float2(0, 1), -1, 0.5 };\n"
     "float4 main() : COLOR { float4 v = { taps[0], taps[1] }; return v + k[1].y; }",
     nullptr},
    {"discard ends a path", "ps_2_0",
     "float4 main(float x : TEXCOORD0) : COLOR { if (x > 0) return 1; else discard; }", nullptr},
    {"comma, compound assignment, increments", "ps_2_0",
     "float4 main(float4 v : TEXCOORD0) : COLOR {\n"
     "  float a = 1, b = 2; a += b; a -= 1; a *= 3; a /= 2; b++; --b; a = (b = 4, a + b);\n"
     "  return v * a; }",
     nullptr},
};

// Programs refused (or warned about), with the message that says why.
const SnippetCase kBad[] = {
    {"unknown name", "ps_2_0", "float4 main() : COLOR { return nope; }",
     "memory(1,32): error: unknown name 'nope'"},
    {"unknown function", "ps_2_0", "float4 main() : COLOR { return f(1); }",
     "unknown function 'f'"},
    {"unknown type", "ps_2_0", "float5 x;", "unknown type 'float5'"},
    {"refused type", "ps_2_0", "uint x;", "type 'uint' is not supported"},
    {"refused matrix", "ps_2_0", "float2x2 m;", "matrix type 'float2x2' is not supported"},
    {"switch", "ps_2_0", "float4 main() : COLOR { switch (1) { } return 0; }",
     "'switch' is not supported"},
    {"bitwise", "ps_2_0", "float4 main() : COLOR { int a = 1 & 2; return a; }",
     "bitwise operators such as '&' are not supported"},
    {"remainder assignment", "ps_2_0", "float4 main() : COLOR { int a = 1; a %= 2; return a; }",
     "'%=' is not supported"},
    {"attributes", "ps_2_0",
     "float4 main() : COLOR { [unroll] for (int i = 0; i < 2; ++i) {} return 0; }",
     "attributes such as [unroll] are not supported"},
    {"writing a uniform", "ps_2_0", "float4 u; float4 main() : COLOR { u = 1; return u; }",
     "cannot assign: uniform 'u' cannot be written"},
    {"writing a repeated swizzle", "ps_2_0",
     "float4 main() : COLOR { float4 v = 0; v.xx = 1; return v; }",
     "a swizzle with a repeated component cannot be written"},
    {"writing a constant", "ps_2_0",
     "float4 main() : COLOR { const float k = 1; k = 2; return k; }",
     "const 'k' cannot be written"},
    {"truncation warns", "ps_2_0",
     "float4 main(float4 v : TEXCOORD0) : COLOR { float3 a = v; return a.x; }",
     "memory(1,56): warning: implicit truncation of vector type"},
    {"no widening", "ps_2_0", "float4 main(float3 v : TEXCOORD0) : COLOR { return v; }",
     "cannot convert from 'float3' to 'float4'"},
    {"vector and matrix", "ps_2_0",
     "float4x4 m; float4 main(float4 v : TEXCOORD0) : COLOR { return (v + m)[0]; }",
     "types 'float4' and 'float4x4' do not combine"},
    {"intrinsic arguments", "ps_2_0", "float4 main() : COLOR { return lerp(0, 1); }",
     "'lerp' takes 3 arguments, not 2"},
    {"sampler kind", "ps_2_0",
     "samplerCUBE c; float4 main(float2 uv : TEXCOORD0) : COLOR { return tex2D(c, uv); }",
     "'tex2D' needs a sampler2D, not 'samplerCUBE'"},
    {"missing entry", "ps_2_0", "float4 other() : COLOR { return 0; }",
     "memory(1,1): error: entry point 'main' not found"},
    {"overloaded entry", "ps_2_0",
     "float4 main() : COLOR { return 0; } float4 main(float x : TEXCOORD0) : COLOR { return x; }",
     "entry point 'main' is overloaded"},
    {"input without semantic", "ps_2_0", "float4 main(float2 uv) : COLOR { return uv.x; }",
     "parameter 'uv' has no semantic"},
    {"return without semantic", "ps_2_0", "float4 main() { return 0; }",
     "the return value of 'main' has no semantic"},
    {"member without semantic", "ps_2_0",
     "struct S { float4 c : COLOR0; float d; }; S main() { return (S)0; }",
     "member 'd' of 'S' has no semantic"},
    {"no position", "vs_2_0", "float4 main(float4 p : POSITION) : TEXCOORD0 { return p; }",
     "vertex program 'main' does not output POSITION"},
    {"pixel input in a vertex program", "vs_3_0",
     "float4 main(float4 p : POSITION, float f : VFACE) : POSITION { return p; }",
     "'VFACE' (parameter 'f') is not an input of a vertex program"},
    {"pixel output semantic", "ps_2_0", "float4 main() : TEXCOORD0 { return 0; }",
     "'TEXCOORD0' (the return value of 'main') is not an output of a pixel program"},
    {"duplicate semantic", "ps_2_0",
     "float4 main(float a : TEXCOORD1, float b : texcoord1) : COLOR { return a + b; }",
     "'TEXCOORD1' is used twice among the inputs"},
    {"inout entry parameter", "ps_2_0",
     "float4 main(inout float4 c : COLOR0) : COLOR { return c; }",
     "entry parameter 'c' cannot be inout"},
    {"derivatives in a vertex program", "vs_3_0",
     "float4 main(float4 p : POSITION) : POSITION { return ddx(p); }",
     "'ddx' is only available in pixel programs"},
    {"texture read in a vertex program", "vs_3_0",
     "sampler2D s; float4 main(float4 p : POSITION) : POSITION { return tex2D(s, p.xy); }",
     "'tex2D' is only available in pixel programs"},
    {"discard in a vertex program", "vs_2_0",
     "float4 main(float4 p : POSITION) : POSITION { if (p.x > 0) discard; return p; }",
     "'discard' is only available in pixel programs"},
    {"clip in a vertex program", "vs_2_0",
     "float4 main(float4 p : POSITION) : POSITION { clip(p); return p; }",
     "'clip' is only available in pixel programs"},
    {"derivatives need ps_2_a", "ps_2_0",
     "float4 main(float4 v : TEXCOORD0) : COLOR { return ddy(v); }",
     "'ddy' needs profile ps_2_a or ps_3_0"},
    {"level of detail needs model 3", "ps_2_b",
     "sampler2D s; float4 main(float4 v : TEXCOORD0) : COLOR { return tex2Dlod(s, v); }",
     "'tex2Dlod' needs profile vs_3_0 or ps_3_0"},
    {"VPOS needs ps_3_0", "ps_2_0", "float4 main(float2 p : VPOS) : COLOR { return p.x; }",
     "'VPOS' needs profile ps_3_0"},
    {"depth needs ps_2_0", "ps_1_4",
     "float4 main(out float d : DEPTH) : COLOR { d = 0; return 0; }",
     "'DEPTH' needs profile ps_2_0 or later"},
    {"recursion", "ps_2_0",
     "float f(float x) { return x > 0 ? f(x - 1) : 0; }\n"
     "float4 main() : COLOR { return f(3); }",
     "function 'f' calls itself; recursion is not supported"},
    {"recursion through another function", "ps_2_0",
     "float g(float x);\n"
     "float f(float x) { return g(x); }\n"
     "float g(float x) { return f(x); }\n"
     "float4 main() : COLOR { return f(3); }",
     "recursion is not supported"},
    {"declared and never defined", "ps_2_0",
     "float g(float x); float4 main() : COLOR { return g(1); }",
     "function 'g' is declared but has no body"},
    {"break outside a loop", "ps_2_0", "float4 main() : COLOR { break; return 0; }",
     "'break' outside a loop"},
    {"missing return value", "ps_2_0", "float4 main() : COLOR { return; }",
     "'main' must return a value"},
    {"not every path returns", "ps_2_0",
     "float4 main(float x : TEXCOORD0) : COLOR { if (x > 0) return 1; }",
     "not every path of 'main' returns a value"},
    {"uniform with a value", "ps_2_0", "float4 u = 1; float4 main() : COLOR { return u; }",
     "uniform 'u' cannot have an initial value (static const can)"},
    {"local sampler", "ps_2_0", "sampler2D s; float4 main() : COLOR { sampler2D t; return 0; }",
     "samplers must be uniform"},
    {"sampler member", "ps_2_0", "struct S { sampler2D s; };",
     "samplers cannot be structure members"},
    {"register kind", "ps_2_0", "sampler2D s : register(c0);",
     "register binding does not suit 'sampler2D' 's'"},
    {"register kind of a parameter", "ps_2_0",
     "float4 main(uniform float4 c : register(s0)) : COLOR { return c; }",
     "register binding does not suit 'float4' 'c'"},
    {"semantic on a uniform", "ps_2_0", "float4x4 w : WORLD;",
     "semantics are only for parameters, return values and structure members"},
    {"constant index out of range", "ps_2_0", "float4 a[3]; float4 main() : COLOR { return a[3]; }",
     "index 3 is outside 'float4[3]'"},
    {"invalid swizzle", "ps_2_0", "float4 main(float4 v : TEXCOORD0) : COLOR { return v.xg; }",
     "invalid swizzle 'xg'"},
    {"swizzle past the end", "ps_2_0", "float4 main(float2 v : TEXCOORD0) : COLOR { return v.z; }",
     "swizzle 'z' reads past the end of 'float2'"},
    {"matrix swizzle", "ps_2_0", "float4x4 m; float4 main() : COLOR { return m._m00; }",
     "matrix swizzles such as '._m00' are not supported"},
    {"array size", "ps_2_0", "float4 a[0];", "an array size must be 1 to 4096"},
    {"array size constant", "ps_2_0", "float4 u; float4 a[u.x];",
     "an array size must be an integer constant"},
    {"unknown semantic", "ps_2_0", "float4 main(float4 v : WHATEVER) : COLOR { return v; }",
     "unknown semantic 'WHATEVER'"},
    {"centroid on position", "vs_2_0",
     "float4 main(float4 p : POSITION_centroid) : POSITION { return p; }",
     "unknown semantic 'POSITION_centroid'"},
    {"unknown profile", "ps_4_0", "float4 main() : COLOR { return 0; }",
     "memory(1,1): error: unknown profile 'ps_4_0'"},
    {"strings", "ps_2_0", "float4 main() : COLOR { return \"x\"; }", "strings are not supported"},
    {"stray character", "ps_2_0", "float4 main() : COLOR { return @; }",
     "unexpected character '@'"},
    {"integer too large", "ps_2_0", "float4 main() : COLOR { return 4294967296; }",
     "integer '4294967296' is too large"},
    {"float out of range", "ps_2_0", "float4 main() : COLOR { return 1e39; }",
     "number '1e39' is out of range"},
    {"missing semicolon", "ps_2_0", "float4 main() : COLOR { return 0 }",
     "expected ';' before '}'"},
    {"constructor size", "ps_2_0", "float4 main() : COLOR { return float4(1, 2, 3); }",
     "'float4' needs 4 components, not 3"},
    {"list size", "ps_2_0",
     "static const float2 t[2] = {1, 2, 3}; float4 main() : COLOR { return t[0].x; }",
     "the list holds 3 values but 'float2[2]' needs 4"},
    {"redeclaration", "ps_2_0", "float4 main() : COLOR { float a = 1; float a = 2; return a; }",
     "'a' is already declared in this scope"},
    {"out argument must be writable", "ps_2_0",
     "void f(out float x) { x = 1; } float4 main() : COLOR { f(2.0); return 0; }",
     "argument 1 of 'f' must be a writable 'float'"},
    {"ambiguous overload", "ps_2_0",
     "float f(float2 x) { return x.x; } float f(float3 x) { return x.x; }\n"
     "float4 main() : COLOR { return f(1); }",
     "the call of 'f' is ambiguous"},
    {"scalar condition", "ps_2_0",
     "float4 main(float4 v : TEXCOORD0) : COLOR { if (v) return 1; return 0; }",
     "a condition must be a scalar, not 'float4'"},
    {"intrinsic redefined", "ps_2_0", "float dot(float a) { return a; }",
     "'dot' is an intrinsic function"},
    {"variable too large", "ps_2_0", "struct S { float4x4 m[2]; }; static S big[4096];",
     "variable 'big' is larger than 65536 scalars"},
};

}  // namespace

TEST(ShaderFrontEnd, GoodSnippetsCompile) {
    for (const SnippetCase& c : kGood) {
        SCOPED_TRACE(c.name);
        // No entry is passed, so the default one is used; the texts in both tables name theirs
        // main.
        const shadertest::Compiled r = compile(c.text, c.profile);
        // An expectation and not an assertion, so one broken row does not hide the rows after it.
        EXPECT_TRUE(r.ok);
        // Needed beside ok, because a warning leaves ok true. It keeps rows with, for example, an
        // implicit truncation out of kGood.
        EXPECT_EQ(r.messages, "");
    }
}

// Several rows in kBad sit close to a limit or a rule. S big[4096] has a legal array size, but S
// holds two float4x4, or 32 scalars, so the variable would take 131072 against the 65536 allowed.
// 4294967296 is 2^32, one more than 32 bits hold, and 1e39 lies above the largest float, about
// 3.4e38. f(1) is ambiguous since a scalar widens to float2 and to float3 equally well.
TEST(ShaderFrontEnd, BadSnippetsSayWhy) {
    for (const SnippetCase& c : kBad) {
        SCOPED_TRACE(c.name);
        const shadertest::Compiled r = compile(c.text, c.profile);
        // Looks for the text anywhere, so further messages caused by the same mistake do no harm.
        // The full output is printed on a mismatch.
        EXPECT_NE(r.messages.find(c.message), std::string::npos) << r.messages;
        // Lets warnings and errors share one table without a field for it. The truncation row has
        // only "warning:" in its messages, so its program must still compile.
        const bool warningOnly = r.messages.find("error:") == std::string::npos;
        // Checks both directions: an error that leaves ok true fails here, and so does a refusal
        // without any "error:" in the messages.
        EXPECT_EQ(r.ok, warningOnly) << r.messages;
    }
}

// The tree shows how names, conversions, swizzles and calls were resolved.
TEST(ShaderFrontEnd, DumpShowsTheCheckedTree) {
    // The program is built to need each kind of resolution once or more: a colour swizzle, an int
    // passed for a float, a scalar times a vector, a constant used by name, a call, and uniforms
    // that are bound, read or unused.
    const shadertest::Compiled r = compile(
        "uniform float4 reserve[2] : c0;\n"
        "float4 tint;\n"
        "float4 unused;\n"
        "static const float k = 2;\n"
        "float3 scale(float3 v, float s) { return v * s; }\n"
        "float4 main(float4 v : TEXCOORD0, int i : TEXCOORD1) : COLOR0 {\n"
        "  float3 a = scale(v.bgr, i);\n"
        "  return float4(a, 1) * tint + (v.x > k ? 1 : 0);\n"
        "}\n");
    // Stops here with the messages, since the dump of a failed compile would only add a long and
    // useless difference.
    ASSERT_TRUE(r.ok) << r.messages;
    // Compared as a whole, so a change in spacing or brackets counts. Swizzles come out in xyzw
    // form, v.bgr as v.zyx, and each implicit conversion becomes a visible convert: the int i
    // turns into a float for the parameter s, and s into a float3 for the product. The conditional
    // is worked out as an int first and widened to float4 as a whole. Constant k stays a name and
    // is not replaced by 2. The last line lists only the uniforms in use, so reserve and unused
    // are absent there though they are declared above.
    EXPECT_EQ(r.dump,
              "uniform float4 reserve[2] : register(c0) (unused)\n"
              "uniform float4 tint\n"
              "uniform float4 unused (unused)\n"
              "static const float k = convert<float>(2)\n"
              "function float3 scale(float3 v, float s)\n"
              "  {\n"
              "    return (v * convert<float3>(s))\n"
              "  }\n"
              "function float4 main(float4 v : TEXCOORD0, int i : TEXCOORD1) : COLOR0\n"
              "  {\n"
              "    float3 a = scale(v.zyx, convert<float>(i))\n"
              "    return ((float4(a, convert<float>(1)) * tint) + convert<float4>(((v.x > k) ? 1 "
              ": 0)))\n"
              "  }\n"
              "input TEXCOORD0 float4 param 0\n"
              "input TEXCOORD1 int param 1\n"
              "output COLOR0 float4 return\n"
              "uniforms tint\n");
}

// One text holds both programs; what only one stage may do is checked in the
// code its entry reaches.
TEST(ShaderFrontEnd, StageChecksFollowTheEntry) {
    const char* text =
        "sampler2D s;\n"
        "float4 vertexProgram(float4 p : POSITION) : POSITION { return p; }\n"
        "float4 fragmentProgram(float2 uv : TEXCOORD0) : COLOR {\n"
        "  float4 c = tex2D(s, uv); clip(c.a - 0.5); return c; }\n";
    // Succeeds although the text contains tex2D and clip, because vertexProgram does not reach
    // them.
    EXPECT_TRUE(compile(text, "vs_2_0", "vertexProgram").ok);
    const shadertest::Compiled ps = compile(text, "ps_2_0", "fragmentProgram");
    EXPECT_TRUE(ps.ok) << ps.messages;
    // The same function that compiled as a pixel program is now the entry of a vertex program, so
    // its calls are reached and must be refused.
    const shadertest::Compiled wrong = compile(text, "vs_2_0", "fragmentProgram");
    EXPECT_FALSE(wrong.ok);
    EXPECT_NE(wrong.messages.find("memory(4,14): error: 'tex2D' is only available in pixel "
                                  "programs"),
              std::string::npos)
        << wrong.messages;
}

// Depth is limited to 256 levels so that hostile or generated text ends in a message. Recursion
// without a limit over 100000 levels could exhaust the stack and bring the process down. Four ways
// to build depth are tried: parentheses, a long sum, prefix operators and blocks.
TEST(ShaderFrontEnd, NestingIsBounded) {
    // Puts n pairs of parentheses around the number: parens(2) returns ((1)).
    auto parens = [](int n) {
        return "float4 main() : COLOR { return " + std::string(size_t(n), '(') + "1" +
               std::string(size_t(n), ')') + "; }";
    };
    // 200 levels stay below the limit, so ordinary deep nesting must still compile.
    EXPECT_TRUE(compile(parens(200)).ok);
    // Far beyond the limit, so this also shows that the check acts while the depth grows and not
    // after the whole expression has been handled.
    shadertest::Compiled r = compile(parens(100000));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.messages.find("expression nested deeper than 256 levels"), std::string::npos);

    // A sum nests without any parentheses. Addition groups to the left, so 0 + 1 + 1 is (0 + 1) +
    // 1 and each further term adds a level; 300 terms pass the limit of 256.
    std::string sum = "float4 main() : COLOR { return 0";
    for (int i = 0; i < 300; ++i)
        sum += " + 1";
    r = compile(sum + "; }");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.messages.find("expression nested deeper than 256 levels"), std::string::npos);

    // Prefix operators nest as well, each one taking the rest as its operand. Even if the signs
    // are read in pairs as decrements, 100000 of them make 50000 levels.
    r = compile("float4 main() : COLOR { float x = " + std::string(100000, '-') + "1; return x; }");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.messages.find("expression nested deeper than 256 levels"), std::string::npos);

    // The blocks are never closed and main returns nothing, so other errors would be possible too.
    // Only the nesting message is looked for.
    r = compile("float4 main() : COLOR { " + std::string(100000, '{') + " }");
    EXPECT_FALSE(r.ok);
    // Blocks have a message of their own, which speaks of statements and not of an expression.
    EXPECT_NE(r.messages.find("statements nested deeper than 256 levels"), std::string::npos);
}

// Gives the compiler 80 independent mistakes and expects the report to stop at 50, so that a badly
// broken text does not flood the output.
TEST(ShaderFrontEnd, AtMostFiftyErrors) {
    std::string text = "float4 main() : COLOR {\n";
    // Every statement assigns to a different undeclared name on its own line, so each one is a
    // separate error with its own position.
    for (int i = 0; i < 80; ++i)
        text += "  x" + std::to_string(i) + " = 1;\n";
    text += "  return 0; }";
    const shadertest::Compiled r = compile(text);
    EXPECT_FALSE(r.ok);
    int lines = 0;
    // Each message ends with a newline, so counting newlines counts messages.
    for (char c : r.messages)
        lines += c == '\n';
    // Exactly 50: the list is neither cut short earlier nor followed by an extra line saying that
    // it was cut.
    EXPECT_EQ(lines, 50);
    EXPECT_EQ(r.messages.find("memory(2,3): error: unknown name 'x0'\n"), 0u);
}
