// Text with the built-in font: 1,000 strings of 40 printable characters
//  - measured with QoQFntStrWidth beside a plain loop summing the same
//    advances (advance plus letter spacing) from a direct 65,536-entry table;
//  - drawn as one frame's batches (converted to glyphs, placed and drawn
//    with QoQFntDraw2D, one batch a string).
// At the end the ratio of the measuring pair and the time per string.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/support/engine_device.h"
#include "bench/support/time_reporter.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderbuffer.h"

namespace {

constexpr int32_t kFontBenchStrings = 1000;
constexpr int32_t kFontBenchLength = 40;

// Built once from a fixed seed, so both measuring benchmarks and the drawing one work on the same
// text. Codes 32 to 126 contain no zero byte, so c_str() carries all 40 characters.
const std::vector<std::string>& FontBenchStrings() {
    static std::vector<std::string> strings = [] {
        std::mt19937 random(70);
        std::uniform_int_distribution<int> c(32, 126);
        std::vector<std::string> out(kFontBenchStrings);
        for (std::string& s : out)
            for (int32_t i = 0; i < kFontBenchLength; ++i)
                s.push_back(char(c(random)));
        return out;
    }();
    return strings;
}

// The device, render buffer, materials, prims and the built-in font, once.
QoQFnt* FontBenchFont() {
    // The lambda runs on the first call only. Both memory blocks are static because the engine
    // goes on using them after it returns. The cursor and end are first set to the render buffer's
    // 16 MB, two halves of 8 MB, and then moved to a separate 16 KB block for the font.
    static QoQFnt* font = [] {
        BenchMakeEngineDevice(640, 480, 6);
        static std::vector<uint8_t> buffer(size_t(16u << 20) + 16);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(buffer.data());
        uintptr_t end = cursor + buffer.size();
        QoRenderBufferInit(&cursor, &end, 8u << 20);
        QoMtlInitEx(16);
        QoPrimInit();
        static std::vector<uint8_t> block(1 << 14);
        cursor = reinterpret_cast<uintptr_t>(block.data());
        end = cursor + block.size();
        QoQFntInit(&cursor, &end);
        return QoQFntGetCurrent();
    }();
    return font;
}

void BM_FontStrWidth(benchmark::State& state) {
    QoQFnt* font = FontBenchFont();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const std::string& s : FontBenchStrings())
            sum += QoQFntStrWidth(font, s.c_str());
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FontStrWidth)->Unit(benchmark::kMicrosecond);

void BM_PlainAdvanceTable(benchmark::State& state) {
    const QoQFnt* font = FontBenchFont();
    // Indexed directly by character code; a code the font doesn't map stays at 0 and adds no
    // width. It is filled before the timing, so the loop measures lookups and additions only.
    static std::vector<float> table(65536, 0.0f);
    for (int32_t i = 0; i < font->mapCount; ++i)
        table[font->map[i].code] = font->glyphs[font->map[i].glyph].advance + font->letterSpacing;
    for (auto _ : state) {
        float sum = 0.0f;
        for (const std::string& s : FontBenchStrings()) {
            float width = 0.0f;
            // Read as unsigned char, so the index can't go negative where plain char is signed.
            for (const unsigned char c : s)
                width += table[c];
            // The scale is applied once to the finished width, not to each character.
            sum += width * QoPrimGetInvScaleX();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainAdvanceTable)->Unit(benchmark::kMicrosecond);

void BM_FontDrawStrings(benchmark::State& state) {
    QoQFnt* font = FontBenchFont();
    // Room for the 40 glyphs of a string and one closing entry.
    uint16_t glyphs[kFontBenchLength + 1];
    for (auto _ : state) {
        float y = 0.0f;
        for (const std::string& s : FontBenchStrings()) {
            QoQFntStrToGlyphs(font, s.c_str(), glyphs, kFontBenchLength + 1);
            QoQFntPlace(font, 16.0f, y, 0.0f);
            QoQFntDraw2D(font, glyphs);
            // Strings are placed 3 units apart, so the 1,000 of a frame run from y = 0 to 2997. A
            // longer set would go back to 0 after 3000.
            y = y < 3000.0f ? y + 3.0f : 0.0f;
        }
        // Ends the frame after all strings are drawn; both calls are part of the measured time.
        QoRenderBufferFlip();
        QoMtlFrameReset();
    }
}
BENCHMARK(BM_FontDrawStrings)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_PlainAdvanceTable", "BM_FontStrWidth",
                        "QoQFntStrWidth / plain advance table");
    for (const char* name : {"BM_FontStrWidth", "BM_PlainAdvanceTable", "BM_FontDrawStrings"}) {
        // A benchmark left out by a command-line filter has no entry, so its line is skipped.
        const auto it = reporter.nsPerRun.find(name);
        // Nanoseconds per run become microseconds, then are shared among the strings: 50,000 ns is
        // 50 us, or 0.050 us per string.
        if (it != reporter.nsPerRun.end())
            std::printf("%s: %.3f us per string\n", name, it->second / 1000.0 / kFontBenchStrings);
    }
    benchmark::Shutdown();
    return 0;
}
