// The shader compiler: the compile of a program (a miss of the engine's
// shader cache) beside reading the constant table back from its code (a hit).
// Two sets: the 300-line material pair of the shader tests under its eight
// define sets (16 programs), and a small pair like the built-in ones (a
// full-screen vertex program and a uniform-colour pixel program). Each
// iteration handles one program of the set in turn, so the time per
// iteration is the time per program.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/gfx/shader/compiler.h"
#include "platform/gfx/shader/tests/shader_uber_fixture.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

namespace sh = plat::gfx::shader;

struct ShaderBenchProgram {
    std::string text;
    std::vector<sh::Define> defines;
    const char* entry;
    const char* profile;
    std::vector<uint8_t> code;
};

std::vector<ShaderBenchProgram> makeUberSet() {
    static const std::string text = shadertest::readUberFixture(
        std::string(QO_SOURCE_ROOT) + "/platform/gfx/shader/tests/fixtures");
    std::vector<ShaderBenchProgram> set;
    for (const auto& defines : shadertest::uberDefineSets()) {
        set.push_back({text, defines, "vertexProgram", "vs_3_0", {}});
        set.push_back({text, defines, "fragmentProgram", "ps_3_0", {}});
    }
    return set;
}

std::vector<ShaderBenchProgram> makeBuiltinSet() {
    const std::string vertex =
        "float4 vs_viewportScaleBias : register(c57);\n"
        "struct FullScreenOut { float4 position : POSITION; float4 colour : COLOR0;\n"
        "                       float2 uv : TEXCOORD0; };\n"
        "FullScreenOut main(float4 position : POSITION, float2 uv : TEXCOORD0) {\n"
        "    FullScreenOut o;\n"
        "    o.position = position;\n"
        "    o.colour = 1;\n"
        "    o.uv = uv * vs_viewportScaleBias.xy + vs_viewportScaleBias.zw;\n"
        "    return o;\n"
        "}\n";
    const std::string pixel =
        "float4 uniformColor : register(c0);\n"
        "float4 main() : COLOR { return uniformColor; }\n";
    return {{vertex, {}, "main", "vs_1_1", {}}, {pixel, {}, "main", "ps_1_1", {}}};
}

// The set with every program's code, compiled once.
std::vector<ShaderBenchProgram>& compiledSet(bool uber) {
    static std::vector<ShaderBenchProgram> sets[2] = {makeBuiltinSet(), makeUberSet()};
    std::vector<ShaderBenchProgram>& set = sets[uber ? 1 : 0];
    for (ShaderBenchProgram& p : set) {
        if (!p.code.empty())
            continue;
        sh::CompileOutput out;
        if (sh::compile(p.text.data(), p.text.size(), p.defines, nullptr, p.entry, p.profile, 0,
                        &out) != plat::kOk)
            std::fprintf(stderr, "shader_compile_bench: %s", out.messages.c_str());
        p.code = out.code;
    }
    return set;
}

void BM_ShaderCompile(benchmark::State& state) {
    const std::vector<ShaderBenchProgram>& set = compiledSet(state.range(0) != 0);
    size_t next = 0;
    for (auto _ : state) {
        const ShaderBenchProgram& p = set[next];
        next = (next + 1) % set.size();
        sh::CompileOutput out;
        sh::compile(p.text.data(), p.text.size(), p.defines, nullptr, p.entry, p.profile, 0, &out);
        benchmark::DoNotOptimize(out.code.data());
    }
    state.SetLabel(state.range(0) ? "300-line pair, 8 define sets" : "small built-in pair");
}
BENCHMARK(BM_ShaderCompile)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_ShaderGetConstantTable(benchmark::State& state) {
    const std::vector<ShaderBenchProgram>& set = compiledSet(state.range(0) != 0);
    size_t next = 0;
    for (auto _ : state) {
        const ShaderBenchProgram& p = set[next];
        next = (next + 1) % set.size();
        sh::ConstantTable table;
        sh::getConstantTable(p.code.data(), p.code.size(), &table);
        benchmark::DoNotOptimize(table.count());
    }
    state.SetLabel(state.range(0) ? "300-line pair, 8 define sets" : "small built-in pair");
}
BENCHMARK(BM_ShaderGetConstantTable)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
