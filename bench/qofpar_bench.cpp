// The keyword-file reader: a 10 MB keyword file read line by line and
// dispatched through a table of 40 keywords whose handlers read two integers
// and a float, beside a plain strtok-style splitter over the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"

namespace {

constexpr size_t kFileBytes = size_t(10) << 20;
constexpr int kKeywords = 40;

// Keyword names and the table over them, ended by a null keyword.
std::vector<std::string> g_names;
// Holds pointers into the strings of g_names, so that vector must not change once the table is
// filled.
QoFParCommand g_table[kKeywords + 1];
int64_t g_sum = 0;

// Reads its arguments in the order Text() writes them: decimal, hexadecimal, float. The float is
// cut to a whole number, and the sum keeps the parsed values in use.
void OnKeyword(QoFPar* r) {
    g_sum += QoFParGetInt(r);
    g_sum += QoFParGetInt(r);
    g_sum += int64_t(QoFParGetFloat(r));
}

// "<keyword> <int> $<hex> <float> ; comment" lines, a blank line now and then.
const std::string& Text() {
    // Built on the first call and kept; later calls find it filled and return it.
    static std::string text;
    if (!text.empty())
        return text;
    static const char* const kWords[kKeywords] = {
        "Name",     "Position", "Rotation", "Scale",   "Speed",    "Health",      "Damage",
        "Radius",   "Height",   "Width",    "Colour",  "Texture",  "Model",       "Anim",
        "Sound",    "Volume",   "Pitch",    "FallOff", "Near",     "Far",         "Gravity",
        "Friction", "Mass",     "Bounce",   "Spawn",   "Respawn",  "Trigger",     "Target",
        "Camera",   "Light",    "Fog",      "Music",   "Ambience", "Collectable", "Coins",
        "Door",     "Lever",    "Platform", "Ladder",  "EndLevel"};
    for (const char* w : kWords)
        g_names.push_back(w);
    // Filled only after the last push_back, because growth of the vector can move the strings and
    // leave earlier c_str() pointers dangling.
    for (int i = 0; i < kKeywords; ++i)
        g_table[i] = {g_names[size_t(i)].c_str(), OnKeyword};
    g_table[kKeywords] = {nullptr, nullptr};
    uint32_t seed = 12345;
    char line[128];
    // Stops at the first line that reaches 10 MB, so the text can be slightly longer than
    // kFileBytes.
    for (int n = 0; text.size() < kFileBytes; ++n) {
        seed = seed * 1664525u + 1013904223u;
        // After the shift the value fits in 24 bits, so the cast to int stays positive and k lies
        // between 0 and 39.
        const int k = int(seed >> 8) % kKeywords;
        // The first seed computed is 87628868, which gives "Gravity 868 $53 38.8 ; note";
        // OnKeyword then adds 868 + 83 + 38 to the sum.
        const int len = std::snprintf(line, sizeof line, "%s %u $%X %u.%u%s\r\n",
                                      g_names[size_t(k)].c_str(), seed % 1000, seed >> 20,
                                      seed % 97, seed % 10, n % 4 == 0 ? " ; note" : "");
        text.append(line, size_t(len));
        if (n % 16 == 0)
            text += "\r\n";
    }
    return text;
}

void BM_KeywordReader(benchmark::State& state) {
    const std::string& text = Text();
    QoFileResetForTests();
    for (auto _ : state) {
        // The handle is opened over the text's own bytes, which stay alive because the string is
        // static.
        const int32_t h = QoMemFileOpen(const_cast<char*>(text.data()), int32_t(text.size()), 0);
        QoFPar* r = QoFParOpenHandle("bench.txt", h);
        QoFParPushCommands(r, g_table);
        // A blank line yields no word, so nothing is dispatched for it.
        while (QoFParGetLine(r))
            if (QoFParGetWord(r))
                QoFParInterpretWord(r);
        QoFParClose(r);
    }
    benchmark::DoNotOptimize(g_sum);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_KeywordReader)->Unit(benchmark::kMillisecond);

void BM_StrtokSplitter(benchmark::State& state) {
    const std::string& text = Text();
    std::vector<char> copy(text.size() + 1);
    int64_t words = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // strtok_r overwrites delimiters with zero bytes, so each iteration needs a fresh copy,
        // made outside the timing. The extra byte is the terminator that ends the scan.
        std::memcpy(copy.data(), text.c_str(), text.size() + 1);
        state.ResumeTiming();
        char* save = nullptr;
        // Runs of delimiters count as one, so blank lines give no words. Comments are counted too:
        // the first line makes six words. Nothing is converted or looked up.
        for (char* w = strtok_r(copy.data(), " \t,\r\n", &save); w;
             w = strtok_r(nullptr, " \t,\r\n", &save))
            ++words;
    }
    benchmark::DoNotOptimize(words);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_StrtokSplitter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
