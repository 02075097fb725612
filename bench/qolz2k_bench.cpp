// The LZ2K codec beside zlib (inflate, and deflate at level 6) on the same
// 1 MB of text and 1 MB of binary data in the same run, with the compressed
// sizes as counters (ratio = compressed / original); a hashed member lookup
// in an archive of 10,000 members; a whole compressed member read through
// the file layer; opening a directory of 40,000 members that is sorted at
// load beside one stored sorted; 4,000 UTF-16 lines ending in lone carriage
// returns read with QoFileReadLineW from a compressed and a plain member.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qolz2k.h"
#include "davade/qofile/qopak.h"
#include "davade/qofile/tests/qopak_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kSize = size_t(1) << 20;

uint32_t Next(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

// Prose from a vocabulary of a few hundred made-up words with a skewed
// frequency, sentences and paragraphs.
Bytes MakeText() {
    static const char* const kSyllables[] = {"ka", "to", "ri", "men", "sa", "lo",  "bre", "du",
                                             "th", "ve", "an", "il",  "or", "que", "ze",  "po"};
    std::vector<std::string> words;
    uint32_t s = 7;
    for (int i = 0; i < 400; ++i) {
        std::string w;
        for (uint32_t n = 1 + Next(s) % 3; n > 0; --n)
            w += kSyllables[Next(s) % 16];
        words.push_back(w);
    }
    Bytes out;
    int inSentence = 0;
    while (out.size() < kSize) {
        // Skewed: low word numbers far more often.
        const double u = double(Next(s) % 10000) / 10000.0;
        const std::string& w = words[size_t(std::pow(u, 3.0) * 399.0)];
        std::string piece = inSentence == 0 ? std::string(1, char(w[0] - 32)) + w.substr(1) : w;
        if (++inSentence > 6 + int(Next(s) % 10)) {
            piece += Next(s) % 8 == 0 ? ".\n\n" : ". ";
            inSentence = 0;
        } else {
            piece += Next(s) % 9 == 0 ? ", " : " ";
        }
        out.insert(out.end(), piece.begin(), piece.end());
    }
    out.resize(kSize);
    return out;
}

// Binary asset data: blocks of 64 to 160 vertex records (float position on a
// noisy grid, normal, texture coordinates), 16-bit index lists and small
// headers.
Bytes MakeBinary() {
    Bytes out;
    uint32_t s = 11;
    auto put = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    while (out.size() < kSize) {
        const int vertices = 64 + int(Next(s) % 97);
        const int indices = vertices * 3 / 2;
        const uint32_t header[4] = {0x4D455348u, uint32_t(vertices), uint32_t(indices), Next(s)};
        put(header, sizeof header);
        for (int v = 0; v < vertices; ++v) {
            const float noise = float(Next(s) % 1000) / 4000.0f;
            const float rec[8] = {
                float(v % 16), noise, float(v / 16),         0.0f,
                1.0f,          0.0f,  float(v % 16) / 15.0f, float(v / 16) / 15.0f};
            put(rec, sizeof rec);
        }
        for (int t = 0; t < indices; ++t) {
            const uint16_t i = uint16_t((t / 3 + (t % 3) * (1 + t % 2 * 15)) % vertices);
            put(&i, 2);
        }
    }
    out.resize(kSize);
    return out;
}

const Bytes& Data(int which) {
    static const Bytes text = MakeText();
    static const Bytes binary = MakeBinary();
    return which == 0 ? text : binary;
}

const char* Name(int which) { return which == 0 ? "text" : "binary"; }

void Report(benchmark::State& state, size_t original, size_t packed) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(original));
    state.counters["ratio"] = double(packed) / double(original);
    state.SetLabel(Name(int(state.range(0))));
}

void BM_Lz2kCompress(benchmark::State& state) {
    const Bytes& in = Data(int(state.range(0)));
    QoLz2kStart();
    Bytes out(in.size());
    int32_t n = 0;
    for (auto _ : state) {
        n = QoLz2kCompress(out.data(), in.data(), int32_t(in.size()));
        benchmark::DoNotOptimize(n);
    }
    if (n <= 0)
        state.SkipWithError("unpackable");
    Report(state, in.size(), size_t(n));
}

void BM_Lz2kDecompress(benchmark::State& state) {
    const Bytes& in = Data(int(state.range(0)));
    QoLz2kStart();
    Bytes packed(in.size());
    const int32_t n = QoLz2kCompress(packed.data(), in.data(), int32_t(in.size()));
    Bytes out(in.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            QoLz2kDecompress(packed.data(), out.data(), n, int32_t(out.size())));
    if (out != in)
        state.SkipWithError("round trip failed");
    Report(state, in.size(), size_t(n));
}

void BM_ZlibDeflate6(benchmark::State& state) {
    const Bytes& in = Data(int(state.range(0)));
    Bytes out(compressBound(uLong(in.size())));
    uLongf n = 0;
    for (auto _ : state) {
        n = uLongf(out.size());
        compress2(out.data(), &n, in.data(), uLong(in.size()), 6);
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, in.size(), size_t(n));
}

void BM_ZlibInflate(benchmark::State& state) {
    const Bytes& in = Data(int(state.range(0)));
    Bytes packed(compressBound(uLong(in.size())));
    uLongf n = uLongf(packed.size());
    compress2(packed.data(), &n, in.data(), uLong(in.size()), 6);
    Bytes out(in.size());
    for (auto _ : state) {
        uLongf got = uLongf(out.size());
        uncompress(out.data(), &got, packed.data(), n);
        benchmark::DoNotOptimize(out.data());
    }
    if (out != in)
        state.SkipWithError("round trip failed");
    Report(state, in.size(), size_t(n));
}

BENCHMARK(BM_Lz2kCompress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate6)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz2kDecompress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Archives

constexpr int kBigMembers = 40000;
constexpr int kLines = 4000;

// A scratch folder as the host device's root, holding the archives.
struct Scratch {
    std::string root;
    std::vector<uint8_t> arena = std::vector<uint8_t>(8 << 20);
    uintptr_t cursor = 0;
    QoPak* hashed = nullptr;
    QoPak* packed = nullptr;
    QoPak* lines = nullptr;
    std::vector<std::string> names;

    Scratch() {
        char tmpl[] = "/tmp/qopakbenchXXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        root = std::string(tmpl) + "/";
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::strcpy(g_qoHostDevice.root, root.c_str());
        cursor = uintptr_t(arena.data());
        const uintptr_t end = cursor + arena.size();

        pak_support::Archive many;
        many.version = -3;
        many.negativePosition = true;
        for (int i = 0; i < 10000; ++i) {
            names.push_back("LEVELS\\AREA" + std::to_string(i / 100) + "\\PART" +
                            std::to_string(i % 100) + ".DAT");
            many.members.emplace_back(names.back(), Bytes{uint8_t(i)});
        }
        Write("many.pak", pak_support::WriteArchive(many));
        hashed = QoPakOpen("many.pak", &cursor, end, nullptr, 0);

        pak_support::Archive one;
        one.members.emplace_back("TEXT.DAT", Data(0), true);
        Write("packed.pak", pak_support::WriteArchive(one));
        packed = QoPakOpen("packed.pak", &cursor, end, nullptr, 0);

        // 40,000 members in both hashed forms.
        for (int32_t version : {-2, -3}) {
            pak_support::Archive big;
            big.version = version;
            big.negativePosition = true;
            for (int i = 0; i < kBigMembers; ++i)
                big.members.emplace_back("LEVELS\\AREA" + std::to_string(i / 100) + "\\PART" +
                                             std::to_string(i % 100) + ".DAT",
                                         Bytes{uint8_t(i)});
            Write(version == -2 ? "unsorted.pak" : "sorted.pak", pak_support::WriteArchive(big));
        }

        // UTF-16 lines, each ending in a lone CR, compressed and plain.
        Bytes text;
        for (int i = 0; i < kLines; ++i) {
            const std::string line =
                "line " + std::to_string(i) + " value " + std::to_string(i * 7) + "\r";
            for (char c : line) {
                text.push_back(uint8_t(c));
                text.push_back(0);
            }
        }
        pak_support::Archive twice;
        twice.members.emplace_back("PACKED.TXT", text, true);
        twice.members.emplace_back("PLAIN.TXT", text, false);
        Write("lines.pak", pak_support::WriteArchive(twice));
        lines = QoPakOpen("lines.pak", &cursor, end, nullptr, 0);
        if (!hashed || !packed || !lines)
            std::abort();
    }
    ~Scratch() {
        QoPakClose(hashed);
        QoPakClose(packed);
        QoPakClose(lines);
        std::system(("rm -rf '" + root + "'").c_str());
    }
    void Write(const char* name, const Bytes& bytes) {
        FILE* f = std::fopen((root + name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

Scratch& Paks() {
    static Scratch s;
    return s;
}

void BM_PakHashLookup10000(benchmark::State& state) {
    Scratch& s = Paks();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QoPakHashLookup(s.hashed, s.names[i].c_str()));
        i = (i + 7919) % s.names.size();
    }
}
BENCHMARK(BM_PakHashLookup10000);

void BM_PakCompressedMemberRead(benchmark::State& state) {
    Scratch& s = Paks();
    QoPakList list{1, &s.packed};
    Bytes out(kSize);
    for (auto _ : state) {
        const int32_t h = QoFileOpenEx("TEXT.DAT", kQoFileModeRead, &list);
        int32_t total = 0;
        for (int32_t n; (n = QoFileRead(h, out.data() + total, 65536)) > 0;)
            total += n;
        QoFileClose(h);
        benchmark::DoNotOptimize(total);
    }
    if (out != Data(0))
        state.SkipWithError("member read back wrong");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_PakCompressedMemberRead)->Unit(benchmark::kMillisecond);

// Arg 0: version -2 (sorted at load); 1: version -3 (stored sorted).
void BM_PakOpen40000(benchmark::State& state) {
    Paks();
    const char* name = state.range(0) == 0 ? "unsorted.pak" : "sorted.pak";
    std::vector<uint8_t> arena(4 << 20);
    for (auto _ : state) {
        uintptr_t cursor = uintptr_t(arena.data());
        QoPak* pak = QoPakOpen(name, &cursor, cursor + arena.size(), nullptr, 0);
        if (!pak || pak->count != kBigMembers)
            state.SkipWithError("open failed");
        QoPakClose(pak);
    }
}
BENCHMARK(BM_PakOpen40000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arg 0: the compressed member; 1: the plain one.
void BM_PakReadLinesW(benchmark::State& state) {
    Scratch& s = Paks();
    QoPakList list{1, &s.lines};
    const char* name = state.range(0) == 0 ? "PACKED.TXT" : "PLAIN.TXT";
    char16_t line[256];
    for (auto _ : state) {
        const int32_t h = QoFileOpenEx(name, kQoFileModeRead, &list);
        int n = 0;
        while (QoFileReadLineW(line, h, 256) > 0)
            ++n;
        QoFileClose(h);
        if (n != kLines)
            state.SkipWithError("lines lost");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}
BENCHMARK(BM_PakReadLinesW)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
