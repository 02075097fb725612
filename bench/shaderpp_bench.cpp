// The shader source preprocessor: one generation of a program pair (three dry
// runs and two output runs over the parsed tree, under 30 defines) of a
// generated 1,500-line source with nested conditionals and pragmas, beside
// libmcpp preprocessing the same text with the same defines into memory.
// mcpp also tokenises the text on every run and expands macros in it, which
// the engine's preprocessor never does: the ratio is that of the two jobs as
// each program does them, not of equal work.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <mcpp_lib.h>
}

#include "davade/pc/qoreport.h"
#include "davade/shaderBuilder/qoshaderconst.h"
#include "davade/shaderBuilder/qoshaderpp.h"

namespace {

// The 30 defines of a generation: 15 feature switches (every other one set),
// 10 options of value 0 to 2, and 5 names that name others.
std::vector<std::pair<std::string, std::string>> BenchDefines() {
    std::vector<std::pair<std::string, std::string>> d;
    for (int i = 0; i < 15; ++i)
        d.push_back({"FEATURE_" + std::to_string(i), i % 2 ? "0" : "1"});
    for (int i = 0; i < 10; ++i)
        d.push_back({"OPTION_" + std::to_string(i), std::to_string(i % 3)});
    d.push_back({"LEVEL", "6"});
    d.push_back({"LAYER0_UVSET", "varying_uv0"});
    d.push_back({"LAYER1_UVSET", "varying_uv1"});
    d.push_back({"BUILD_VERTEX_SHADER", ""});
    d.push_back({"BUILD_PIXEL_SHADER", ""});
    return d;
}

// About 1,500 lines in the uber-shader's form: declarations and anchor
// points, then sections of code under nested conditionals that record uses.
std::string BenchSource() {
    std::string s = "#define STATIC static\n";
    for (int i = 0; i < 8; ++i)
        s += "#pragma qor_declare(varying, float2, varying_uv" + std::to_string(i) +
             ", semantic_default)\n";
    for (int i = 0; i < 8; ++i)
        s += "#pragma qor_declare(vs_local, float4, vs_t" + std::to_string(i) +
             ", semantic_default)\n";
    s += "#pragma qor_declare(varying, float4, varying_position, semantic_position)\n"
         "#pragma qor_declare(attribute, float3, vs_position, semantic_position)\n"
         "#pragma qor_anchorPoint(uniform)\n#pragma qor_anchorPoint(attribute)\n"
         "#pragma qor_anchorPoint(varying)\n#pragma qor_anchorPoint(vs_local)\n";
    int section = 0;
    while (std::count(s.begin(), s.end(), '\n') < 1480) {
        const std::string k = std::to_string(section % 15);
        const std::string j = std::to_string(section % 10);
        const std::string t = std::to_string(section % 8);
        s += "#if defined(FEATURE_" + k + ") && FEATURE_" + k + " && LEVEL >= 3\n";
        s += "#pragma qor_use(vs_local, vs_t" + t + ")\n";
        s += "#pragma qor_use(varying, *LAYER" + std::to_string(section % 2) + "_UVSET)\n";
        s += "    vs_t" + t + " = mul(float4(vs_position, 1.0), world) * " +
             std::to_string(section) + ".0;\n";
        s += "#if OPTION_" + j + " == 2\n";
        s += "#pragma qor_use(uniform, viewProj)\n";
        s += "    varying_position = mul(vs_t" + t + ", viewProj);\n";
        s += "#elif OPTION_" + j + " == 1 || defined(FEATURE_" +
             std::to_string((section + 3) % 15) + ")\n";
        s += "    varying_position = vs_t" + t + ".wzyx;\n";
        s += "#else\n";
        s += "    varying_position = float4(vs_t" + t + ".xyz, 1.0);\n";
        s += "#endif\n";
        s += "#else\n";
        s += "    vs_t" + t + " = 0;\n";
        s += "#endif\n";
        ++section;
    }
    return s;
}

struct BenchPP {
    std::unique_ptr<QoShaderPPContext> ctx = std::make_unique<QoShaderPPContext>();
    std::vector<std::pair<std::string, std::string>> defines = BenchDefines();
    BenchPP() {
        QoSetWarningsOff(1);
        QoShaderConstBuildRegistry(6);
        QoShaderPPInit(ctx.get());
        const std::string source = BenchSource();
        if (!QoShaderPPParse(ctx.get(), source.data(), int32_t(source.size())))
            std::abort();
    }
    ~BenchPP() { QoShaderPPRelease(ctx.get()); }
};

void BM_ShaderPPGeneration(benchmark::State& state) {
    BenchPP pp;
    QoShaderPPContext* ctx = pp.ctx.get();
    QoShaderText out{};
    size_t bytes = 0;
    for (auto _ : state) {
        QoShaderPPResetUses(ctx);
        QoShaderPPClearDefines(ctx);
        for (const auto& d : pp.defines)
            QoShaderPPDefineName(ctx, d.first.c_str(),
                                 d.second.empty() ? nullptr : d.second.c_str(), 0);
        for (int i = 0; i < 3; ++i)
            QoShaderPPRun(ctx, nullptr, nullptr);
        for (int stage = 0; stage < 2; ++stage) {
            out.length = 0;
            ctx->stage = stage;
            if (!QoShaderPPRun(ctx, nullptr, &out))
                state.SkipWithError("generation failed");
            bytes += size_t(out.length);
        }
    }
    benchmark::DoNotOptimize(bytes);
    QoShaderTextFree(&out);
}
BENCHMARK(BM_ShaderPPGeneration)->Unit(benchmark::kMicrosecond);

// mcpp reads its input from a file: written once, before the timing.
void BM_McppPreprocess(benchmark::State& state) {
    char path[] = "/tmp/qo_shaderpp_benchXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    const std::string source = BenchSource();
    if (write(fd, source.data(), source.size()) != ssize_t(source.size()))
        state.SkipWithError("temporary file not written");
    close(fd);
    std::vector<std::string> args = {"mcpp", "-P"};
    for (const auto& d : BenchDefines())
        args.push_back("-D" + d.first + (d.second.empty() ? "" : "=" + d.second));
    args.push_back(path);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    size_t bytes = 0;
    for (auto _ : state) {
        mcpp_use_mem_buffers(1);
        if (mcpp_lib_main(int(argv.size() - 1), argv.data()) != 0)
            state.SkipWithError("mcpp failed");
        const char* out = mcpp_get_mem_buffer(OUT);
        bytes += out ? std::strlen(out) : 0;
    }
    benchmark::DoNotOptimize(bytes);
    unlink(path);
}
BENCHMARK(BM_McppPreprocess)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
