// Compiling AI scripts against reading their text: 100 scripts in a loaded
// archive image with their list file (five states each, three condition
// lines and three actions a state, parameters, constants and a macro):
//   - BM_CompileScripts: AIScript_LoadList over the archive, every script
//     compiled into one region (records and texts, targets resolved);
//   - BM_ReadScripts: the same members read with the keyword reader alone,
//     every line split into its words, nothing made of them.
// Counter "scripts" (scripts a second). The program prints the ratio at the
// end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/counter_reporter.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qopakdir.h"
#include "davade/qofile/qopakwrite.h"
#include "dovidaz/ai/AIScript.h"

namespace {

// Generates a hundred small script texts, packs them with their list file into one archive image
// in memory, and times two ways of going through it. The image is built once, on first use, and
// both benchmarks share it. The compiling side also writes to a shared region and to the global
// script list, and it rewinds the one and empties the other before each load. Both sides report a
// rate under the same counter name, which is what lets main divide one by the other.
constexpr int32_t kAIScriptBenchScripts = 100;
constexpr size_t kAIScriptBenchRegion = 4u << 20;
constexpr char kAIScriptBenchCounter[] = "scripts";

// The script number only varies the numbers: n = 7 gives Sight 10, since 7 % 5 is 2. The structure
// stays the same, so the scripts cost nearly the same to compile.
std::string AIScriptBenchText(int32_t n) {
    const char* states[5] = {"Base", "Walk", "Look", "Chase", "Rest"};
    std::string text = "; bench script " + std::to_string(n) + "\n";
    text += "PARAM 0 Sight " + std::to_string(8 + n % 5) + "\nPARAM 1 Patience 3\n";
    text += "CONST Far 20\nCONST Near 2.5\n";
    text += "ACTIONMACRO Settle\n{\n    ResetTimer\n    Idle 1\n}\n";
    for (int32_t s = 0; s < 5; ++s) {
        text += std::string("STATE ") + states[s] + "\n{\n    CONDITIONS\n    {\n";
        // The trailing "and" joins this line to the next, so only the second line carries a goto.
        text += "        IF NearestPlayerRange < Sight and\n";
        // The offsets 3 and 1 modulo 5 name an existing state other than the current one: Rest (4)
        // leads to Look (2) here and to Base (0) below.
        text += std::string("        IF Timer > Patience goto ") + states[(s + 3) % 5] + "\n";
        // The digit runs from 1 to 8: n = 10 and s = 3 give 13 % 8 = 5, written as 0.6.
        text += std::string("        IF Random < 0.") + std::to_string(1 + (n + s) % 8) + " goto " +
                states[(s + 1) % 5] + "\n";
        text += "    }\n    ACTIONS\n    {\n";
        text += "        DoMacro Settle\n        GoToNodeRandom\n        FollowPlayer\n";
        text += "    }\n}\n";
    }
    return text;
}

struct AIScriptBenchData {
    AIScriptBenchData() {
        std::vector<QoPakWriteEntry> members;
        std::string list;
        for (int32_t n = 0; n < kAIScriptBenchScripts; ++n) {
            const std::string name = "bench" + std::to_string(n);
            list += name + "\n";
            const std::string text = AIScriptBenchText(n);
            members.push_back({name + ".scp", std::vector<uint8_t>(text.begin(), text.end()), 0});
        }
        // The list holds bare names, one a line, while the members themselves carry the .scp
        // ending.
        members.push_back({"script.txt", std::vector<uint8_t>(list.begin(), list.end()), 0});
        image = QoPakWriteLoaded(kQoPakDirMagic, members);
        // Sized once and not touched again, so its address holds for every iteration.
        region.resize(kAIScriptBenchRegion);
    }
    std::vector<uint8_t> image;
    std::vector<uint8_t> region;
};

AIScriptBenchData& AIScriptBenchShared() {
    static AIScriptBenchData data;
    return data;
}

void BM_CompileScripts(benchmark::State& state) {
    AIScriptBenchData& d = AIScriptBenchShared();
    AIScriptResetForTests();
    int64_t bytes = 0;
    for (auto _ : state) {
        *AIScript_GlobalList() = {};
        // Each load starts at the beginning of the region and overwrites the records of the one
        // before, which is why the global list is emptied first: its entries would point into
        // reused memory.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(d.region.data());
        const uintptr_t start = cursor;
        const int32_t compiled =
            AIScript_LoadList(d.image.data(), nullptr, &cursor, start + d.region.size(), nullptr);
        // A load that stopped short would be timed as less work, so the count has to be exactly
        // 100.
        if (compiled != kAIScriptBenchScripts)
            state.SkipWithError("not every script compiled");
        bytes = int64_t(cursor - start);
        benchmark::DoNotOptimize(AIScript_GlobalList()->head);
    }
    *AIScript_GlobalList() = {};
    state.counters["region bytes"] = double(bytes);
    state.counters[kAIScriptBenchCounter] = benchmark::Counter(
        double(state.iterations()) * kAIScriptBenchScripts, benchmark::Counter::kIsRate);
}

void BM_ReadScripts(benchmark::State& state) {
    AIScriptBenchData& d = AIScriptBenchShared();
    int64_t words = 0;
    for (auto _ : state) {
        // Set back in each iteration, so the counter shows the words of one pass and not a running
        // total.
        words = 0;
        for (int32_t n = 0; n < kAIScriptBenchScripts; ++n) {
            char name[32];
            // Has to give the same names as AIScriptBenchData; a member that isn't found is passed
            // over and lowers the word count.
            std::snprintf(name, sizeof name, "bench%d.scp", n);
            const uint8_t* data = nullptr;
            int32_t size = 0;
            if (!QoPakMemberData(d.image.data(), QoPakDirFind(d.image.data(), name), &data, &size))
                continue;
            QoFPar* reader = QoFParOpenText(name, reinterpret_cast<const char*>(data), size);
            if (!reader)
                continue;
            // The inner loop uses up one line's words before the outer loop asks for the next
            // line.
            while (QoFParGetLine(reader))
                while (QoFParGetWord(reader))
                    ++words;
            QoFParClose(reader);
        }
        benchmark::DoNotOptimize(words);
    }
    state.counters["words"] = double(words);
    state.counters[kAIScriptBenchCounter] = benchmark::Counter(
        double(state.iterations()) * kAIScriptBenchScripts, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CompileScripts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadScripts)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchCounterReporter reporter(kAIScriptBenchCounter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Rates are the inverse of times, so the reading rate goes on top: 4000 scripts a second read
    // against 1000 compiled prints 4.00.
    if (const double ratio = reporter.Ratio("BM_ReadScripts", "BM_CompileScripts"); ratio > 0)
        std::printf("100 scripts: compiling takes %.2f x the time of reading their words\n", ratio);
    benchmark::Shutdown();
    return 0;
}
