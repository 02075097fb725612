// The shader interpreter over a 320 x 240 target in 2 x 2 quads, four quads
// a batch, beside a plain C++ loop of the same maths per pixel and beside
// Mesa's llvmpipe drawing a full-screen quad of the same size with the same
// program in GLSL ES (one llvmpipe thread, and its default of one per
// processor).
//
// Three pixel programs: a flat colour; a texture read (a trivial sampler that
// answers the coordinates: (u, v, 0.5, 1)) times a colour; and a point light
// with diffuse and specular terms, about 30 operations with normalize and
// pow. Ours and the C++ loop compute the inputs of each pixel from its
// centre (what a rasteriser hands over) and write float colours; llvmpipe
// interpolates them and writes bytes. Counter: pixels per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/gl_peer.h"
#include "platform/gfx/shader/compiler.h"
#include "platform/gfx/vm/vm.h"

namespace {

namespace vm = plat::gfx::vm;
namespace sh = plat::gfx::shader;

// The width must stay a multiple of 8 and the height even: BM_Vm steps four 2 x 2 quads at a time
// without clipping, so 320 x 240 is 40 batches a row over 120 quad rows.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kPixels = kWidth * kHeight;

// Four floats with no padding between them, so BM_Vm can compare whole pixels with memcmp.
struct VmBenchColour {
    float r, g, b, a;
};

// Uniforms of the three programs, c0 to c4.
const float kVmBenchConstants[5][4] = {
    {0.5f, -0.25f, 2.0f, 0.05f},  // lightPos (w: attenuation) / colour / tint
    {1.0f, 0.9f, 0.8f, 1.0f},     // lightColour
    {0.1f, 0.1f, 0.15f, 1.0f},    // ambient
    {0.0f, 0.0f, 4.0f, 1.0f},     // eyePos
    {24.0f, 0.6f, 0.0f, 0.0f},    // material: shininess, specular strength
};

// The inputs of the pixel with centre (u, v) in 0..1.
struct VmBenchInputs {
    // A program reads either uv alone or n, p and c together.
    float uv[2];
    float n[3], p[3], c[4];
};

// At u = v = 0.5 this gives n = (0, 0, 1), p = (0, 0, 0) and c = (0.5, 0.5, 0.5, 1). Towards the
// corners n grows to nearly sqrt(3) long, so the lit program has to normalize it. The lit GLSL
// vertex shader repeats these formulas; change both together.
inline VmBenchInputs vmBenchInputsAt(float u, float v) {
    return {{u, v}, {u * 2 - 1, v * 2 - 1, 1}, {u * 4 - 2, v * 3 - 1.5f, 0}, {u, v, 0.5f, 1}};
}

// The C++ forms, operation for operation as the programs compute them.
VmBenchColour vmBenchFlat(const VmBenchInputs&) {
    const float* k = kVmBenchConstants[0];
    return {k[0], k[1], k[2], k[3]};
}

// The factors 0.5 and 1 stand in for the blue and alpha that VmBenchSampler returns, so the two
// must agree. Blue comes out as 0.5 * 2 = 1 and alpha as 0.05.
VmBenchColour vmBenchTextured(const VmBenchInputs& in) {
    const float* k = kVmBenchConstants[0];
    return {in.uv[0] * k[0], in.uv[1] * k[1], 0.5f * k[2], 1.0f * k[3]};
}

// Adds x and y first, then z. Float addition is not associative, so another grouping could change
// the last bit and fail the comparison in BM_Vm.
inline float vmBenchDot3(const float* a, const float* b) {
    return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2];
}

// At u = v = 0.5 toLight is (0.5, -0.25, 2), dist squared is 4.3125, diffuse is about 0.963 and
// attenuation is 1 / (1 + 0.05 * 4.3125), about 0.823.
VmBenchColour vmBenchLit(const VmBenchInputs& in) {
    const float* lightPos = kVmBenchConstants[0];
    const float* lightColour = kVmBenchConstants[1];
    const float* ambient = kVmBenchConstants[2];
    const float* eyePos = kVmBenchConstants[3];
    const float* material = kVmBenchConstants[4];
    float N[3], toLight[3], L[3], V[3], H[3], lit[3];
    // None of the divisions here can be by zero: n.z is 1, and since p.z is 0 the light is at
    // least 2 away and the eye at least 4. L and V both have a positive z, so their sum has a
    // length too.
    const float nl = std::sqrt(vmBenchDot3(in.n, in.n));
    for (int k = 0; k < 3; ++k) {
        N[k] = in.n[k] / nl;
        toLight[k] = lightPos[k] - in.p[k];
        V[k] = eyePos[k] - in.p[k];
    }
    const float dist = std::sqrt(vmBenchDot3(toLight, toLight));
    const float vl = std::sqrt(vmBenchDot3(V, V));
    // V is normalized in place before H reads it, because the half vector needs both directions at
    // unit length.
    for (int k = 0; k < 3; ++k) {
        L[k] = toLight[k] / dist;
        V[k] = V[k] / vl;
        H[k] = L[k] + V[k];
    }
    const float hl = std::sqrt(vmBenchDot3(H, H));
    for (int k = 0; k < 3; ++k)
        H[k] = H[k] / hl;
    // Clamps to 0..1; a NaN fails the first test and becomes 0. It also keeps a negative base away
    // from pow.
    auto sat = [](float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; };
    const float diffuse = sat(vmBenchDot3(N, L));
    const float specular = std::pow(sat(vmBenchDot3(N, H)), material[0]) * material[1];
    // Multiplies from left to right, (w * dist) * dist, as the HLSL text does; squaring dist first
    // could round differently. The divisor is at least 1, so the result never exceeds 1.
    const float attenuation = 1.0f / (1.0f + lightPos[3] * dist * dist);
    for (int k = 0; k < 3; ++k)
        lit[k] = ambient[k] + lightColour[k] * (diffuse * attenuation);
    // The surface colour scales only the ambient and diffuse light; the specular part is added in
    // the light's own colour, and alpha passes through unlit.
    VmBenchColour out;
    out.r = in.c[0] * lit[0] + lightColour[0] * (specular * attenuation);
    out.g = in.c[1] * lit[1] + lightColour[1] * (specular * attenuation);
    out.b = in.c[2] * lit[2] + lightColour[2] * (specular * attenuation);
    out.a = in.c[3];
    return out;
}

// One program in its several forms. A change to the maths has to be made in hlsl, glslFragment and
// cxx alike, or the timings no longer compare equal work.
struct VmBenchProgram {
    const char* name;
    const char* hlsl;
    const char* glslVertex;
    const char* glslFragment;
    VmBenchColour (*cxx)(const VmBenchInputs&);
    // Serves both as the number of input registers BM_Vm fetches and as the choice of which ones
    // it fills.
    int inputs;  // 0 none, 1 uv, 3 n, p, c
};

// The GLSL names are part of the contract with BM_Llvmpipe, which looks up k0 to k4 and image by
// name. The benchmarks keep pointers to these elements, so the table must outlive the run.
const VmBenchProgram kVmBenchPrograms[] = {
    {"flat",
     "float4 colour : register(c0);\n"
     "float4 main() : COLOR { return colour; }\n",
     "attribute vec2 pos;\n"
     "void main() { gl_Position = vec4(pos, 0.0, 1.0); }\n",
     "precision highp float;\n"
     "uniform vec4 k0;\n"
     "void main() { gl_FragColor = k0; }\n",
     vmBenchFlat, 0},
    {"textured",
     "sampler2D image : register(s0); float4 tint : register(c0);\n"
     "float4 main(float2 uv : TEXCOORD0) : COLOR { return tex2D(image, uv) * tint; }\n",
     "attribute vec2 pos; varying vec2 uv;\n"
     "void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }\n",
     "precision highp float;\n"
     "uniform vec4 k0; uniform sampler2D image; varying vec2 uv;\n"
     "void main() { gl_FragColor = texture2D(image, uv) * k0; }\n",
     vmBenchTextured, 1},
    {"lit",
     "float4 lightPos : register(c0); float4 lightColour : register(c1);\n"
     "float4 ambient : register(c2); float4 eyePos : register(c3);\n"
     "float4 material : register(c4);\n"
     "float4 main(float3 n : TEXCOORD0, float3 p : TEXCOORD1, float4 c : COLOR0) : COLOR {\n"
     "  float3 N = normalize(n);\n"
     "  float3 toLight = lightPos.xyz - p;\n"
     "  float dist = length(toLight);\n"
     "  float3 L = toLight / dist;\n"
     "  float3 V = normalize(eyePos.xyz - p);\n"
     "  float3 H = normalize(L + V);\n"
     "  float diffuse = saturate(dot(N, L));\n"
     "  float specular = pow(saturate(dot(N, H)), material.x) * material.y;\n"
     "  float attenuation = 1 / (1 + lightPos.w * dist * dist);\n"
     "  float3 lit = ambient.rgb + lightColour.rgb * (diffuse * attenuation);\n"
     "  return float4(c.rgb * lit + lightColour.rgb * (specular * attenuation), c.a);\n"
     "}\n",
     "attribute vec2 pos; varying vec3 n; varying vec3 p; varying vec4 c;\n"
     "void main() {\n"
     "  vec2 uv = pos * 0.5 + 0.5;\n"
     "  n = vec3(uv * 2.0 - 1.0, 1.0);\n"
     "  p = vec3(uv.x * 4.0 - 2.0, uv.y * 3.0 - 1.5, 0.0);\n"
     "  c = vec4(uv, 0.5, 1.0);\n"
     "  gl_Position = vec4(pos, 0.0, 1.0); }\n",
     "precision highp float;\n"
     "uniform vec4 k0, k1, k2, k3, k4; varying vec3 n; varying vec3 p; varying vec4 c;\n"
     "void main() {\n"
     "  vec3 N = normalize(n);\n"
     "  vec3 toLight = k0.xyz - p;\n"
     "  float dist = length(toLight);\n"
     "  vec3 L = toLight / dist;\n"
     "  vec3 V = normalize(k3.xyz - p);\n"
     "  vec3 H = normalize(L + V);\n"
     "  float diffuse = clamp(dot(N, L), 0.0, 1.0);\n"
     "  float specular = pow(clamp(dot(N, H), 0.0, 1.0), k4.x) * k4.y;\n"
     "  float attenuation = 1.0 / (1.0 + k0.w * dist * dist);\n"
     "  vec3 lit = k2.rgb + k1.rgb * (diffuse * attenuation);\n"
     "  gl_FragColor = vec4(c.rgb * lit + k1.rgb * (specular * attenuation), c.a);\n"
     "}\n",
     vmBenchLit, 3},
};

// Answers the coordinates: (u, v, 0.5, 1).
class VmBenchSampler : public vm::Sampler {
public:
    // Data is laid out by component first, then by lane. Only the first r.lanes lanes are written.
    void sample(const vm::SampleRequest& r, float out[4][vm::kLanes]) override {
        for (uint32_t l = 0; l < r.lanes; ++l) {
            out[0][l] = r.coord[0][l];
            out[1][l] = r.coord[1][l];
            out[2][l] = 0.5f;
            out[3][l] = 1.0f;
        }
    }
};

// The reference picture for BM_Vm, stored row by row: pixel (3, 2) is at 2 * 320 + 3 = 643.
std::vector<VmBenchColour> vmBenchCxxImage(const VmBenchProgram& p) {
    std::vector<VmBenchColour> image(kPixels);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image[size_t(y * kWidth + x)] =
                p.cxx(vmBenchInputsAt((float(x) + 0.5f) / kWidth, (float(y) + 0.5f) / kHeight));
    return image;
}

// Compiling, loading and binding happen once before the timed loop, and the check against C++
// comes after it, so the time covers filling inputs, running quads and storing colours.
void BM_Vm(benchmark::State& state, const VmBenchProgram* p) {
    sh::CompileOutput out;
    const std::string text = p->hlsl;
    if (sh::compile(text.data(), text.size(), {}, nullptr, "main", "ps_3_0", 0, &out) !=
        plat::kOk) {
        state.SkipWithError(("compile failed: " + out.messages).c_str());
        return;
    }
    vm::Machine m(vm::Program::load(out.code.data(), out.code.size()));
    vm::Constants k;
    k.floats = kVmBenchConstants;
    k.floatCount = 5;
    m.setConstants(k);
    VmBenchSampler sampler;
    m.setSampler(&sampler);
    // Indexed by register, then component; each entry points at that component's lanes. Registers
    // the program does not use stay null and must not be written.
    float* in[3][4] = {};
    // The registers follow the parameter order of the program's main: for the lit one 0 is n, 1 is
    // p and 2 is c.
    for (uint32_t r = 0; r < uint32_t(p->inputs); ++r)
        for (uint32_t c = 0; c < 4; ++c)
            in[r][c] = m.input(r, c);
    const float* o[4];
    for (uint32_t c = 0; c < 4; ++c)
        o[c] = m.output(0, c);
    std::vector<VmBenchColour> image(kPixels);
    for (auto _ : state) {
        for (int qy = 0; qy < kHeight / 2; ++qy)
            for (int qx = 0; qx < kWidth / 2; qx += 4) {
                int at[vm::kLanes];
                for (uint32_t lane = 0; lane < vm::kLanes; ++lane) {
                    // Bits 0 and 1 of the lane pick the column and row inside a quad, and the
                    // higher bits pick the quad. With qx = 4, qy = 1 and lane 7, x = 2 * 5 + 1 =
                    // 11, y = 2 + 1 = 3 and the pixel index is 971.
                    const int x = 2 * (qx + int(lane >> 2)) + int(lane & 1);
                    const int y = 2 * qy + int((lane >> 1) & 1);
                    at[lane] = y * kWidth + x;
                    // The flat program has null input pointers, so it leaves here, but only after
                    // at[lane] is set, which the store below still needs.
                    if (p->inputs == 0)
                        continue;
                    const VmBenchInputs v =
                        vmBenchInputsAt((float(x) + 0.5f) / kWidth, (float(y) + 0.5f) / kHeight);
                    if (p->inputs == 1) {
                        in[0][0][lane] = v.uv[0];
                        in[0][1][lane] = v.uv[1];
                    } else {
                        for (int c = 0; c < 3; ++c) {
                            in[0][c][lane] = v.n[c];
                            in[1][c][lane] = v.p[c];
                        }
                        for (int c = 0; c < 4; ++c)
                            in[2][c][lane] = v.c[c];
                    }
                }
                // All lanes must be filled before this call, and the outputs copied out before the
                // next batch, which reuses the same lanes.
                m.runQuads(4);
                for (uint32_t lane = 0; lane < vm::kLanes; ++lane)
                    image[size_t(at[lane])] = {o[0][lane], o[1][lane], o[2][lane], o[3][lane]};
            }
        benchmark::DoNotOptimize(image.data());
    }
    // The image must be the C++ loop's, bit for bit.
    const std::vector<VmBenchColour> want = vmBenchCxxImage(*p);
    // A bitwise test is stricter than ==: it tells -0 from 0. A mismatch ends the benchmark with
    // an error instead of a pixel rate.
    for (size_t i = 0; i < image.size(); ++i)
        if (std::memcmp(&image[i], &want[i], sizeof(VmBenchColour)) != 0) {
            state.SkipWithError(("pixel " + std::to_string(i) + " differs from C++").c_str());
            return;
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
}

// The same loop as vmBenchCxxImage, but the image is allocated once, outside the timing.
void BM_Cxx(benchmark::State& state, const VmBenchProgram* p) {
    std::vector<VmBenchColour> image(kPixels);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                image[size_t(y * kWidth + x)] = p->cxx(
                    vmBenchInputsAt((float(x) + 0.5f) / kWidth, (float(y) + 0.5f) / kHeight));
        benchmark::DoNotOptimize(image.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
}

void BM_Llvmpipe(benchmark::State& state, const VmBenchProgram* p, int threads) {
    std::string why;
    benchgl::Peer& peer = benchgl::Peer::shared(kWidth, kHeight, threads, &why);
    if (!peer.isOpen()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const benchgl::Functions& gl = peer.gl();
    const benchgl::GLuint program = peer.program(p->glslVertex, p->glslFragment, &why);
    if (!program) {
        state.SkipWithError(("GLSL: " + why).c_str());
        return;
    }
    // glUniform calls act on the current program, so it has to be bound before the constants are
    // set.
    gl.UseProgram(program);
    for (int i = 0; i < 5; ++i) {
        const std::string name = "k" + std::to_string(i);
        const benchgl::GLint at = gl.GetUniformLocation(program, name.c_str());
        // The location is -1 for a uniform the program lacks; the flat one, for example, has only
        // k0.
        if (at >= 0)
            gl.Uniform4f(at, kVmBenchConstants[i][0], kVmBenchConstants[i][1],
                         kVmBenchConstants[i][2], kVmBenchConstants[i][3]);
    }
    benchgl::GLuint texture = 0;
    if (p->inputs == 1) {
        // A 2 x 2 texture whose red follows the column and green the row, each 0 or 255. Blue is
        // 128, about 0.502, the nearest byte to the sampler's 0.5.
        const unsigned char texels[16] = {0, 0,   128, 255, 255, 0,   128, 255,
                                          0, 255, 128, 255, 255, 255, 128, 255};
        gl.GenTextures(1, &texture);
        gl.ActiveTexture(benchgl::kTexture0);
        gl.BindTexture(benchgl::kTexture2D, texture);
        gl.TexImage2D(benchgl::kTexture2D, 0, benchgl::GLint(benchgl::kRgba), 2, 2, 0,
                      benchgl::kRgba, benchgl::kUnsignedByte, texels);
        // The default minifying filter expects mipmaps. With only level 0 uploaded, the texture
        // would be incomplete without this setting.
        gl.TexParameteri(benchgl::kTexture2D, benchgl::kTextureMinFilter,
                         benchgl::GLint(benchgl::kNearest));
        gl.TexParameteri(benchgl::kTexture2D, benchgl::kTextureMagFilter,
                         benchgl::GLint(benchgl::kNearest));
        // A sampler uniform takes the texture unit's number, here 0 to match the active unit
        // above, not the texture's name.
        gl.Uniform1i(gl.GetUniformLocation(program, "image"), 0);
    }
    for (auto _ : state) {
        peer.drawFullScreen();
        // Waits until the drawing is done; otherwise the loop could time little more than queueing
        // the commands.
        gl.Finish();
    }
    state.SetLabel(peer.description());
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
    if (texture)
        gl.DeleteTextures(1, &texture);
    // The peer is shared between benchmarks, so the program is unbound first; GL puts off deleting
    // a program that is still current.
    gl.UseProgram(0);
    gl.DeleteProgram(program);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const VmBenchProgram& p : kVmBenchPrograms) {
        benchmark::RegisterBenchmark((std::string("ShaderVm/Ours/") + p.name).c_str(), BM_Vm, &p);
        benchmark::RegisterBenchmark((std::string("ShaderVm/Cxx/") + p.name).c_str(), BM_Cxx, &p);
    }
    // 1 asks for a single thread and 0 for the default count, which also selects the name. Wall
    // time is used because work on other threads would not show in the main thread's CPU time.
    for (int threads : {1, 0})
        for (const VmBenchProgram& p : kVmBenchPrograms)
            benchmark::RegisterBenchmark(
                (std::string("ShaderVm/Llvmpipe") + (threads ? "1" : "Default") + "/" + p.name)
                    .c_str(),
                BM_Llvmpipe, &p, threads)
                ->UseRealTime();
    // Runs only what has been registered by now, so every registration has to come before it.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
