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

#include "bench/support/codec_data.h"
#include "bench/support/zlib_peer.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qolz2k.h"
#include "davade/qofile/qopak.h"
#include "davade/qofile/tests/qopak_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kSize = size_t(1) << 20;

// Both inputs are built on the first call, whichever is asked for, and live until the process
// ends, so the references handed out stay valid. Any value other than 0 means the binary data.
const Bytes& Data(int which) {
    static const Bytes text = QoBenchCodecText();
    static const Bytes binary = QoBenchCodecBinary();
    return which == 0 ? text : binary;
}

const char* Name(int which) { return which == 0 ? "text" : "binary"; }

// Throughput counts the original bytes in both directions, so packing and unpacking speeds compare
// directly. A smaller ratio is better: 1 MB packed to 512 KB gives 0.5. The label comes from the
// benchmark's first argument, so callers need to be registered with one.
void Report(benchmark::State& state, size_t original, size_t packed) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(original));
    state.counters["ratio"] = double(packed) / double(original);
    state.SetLabel(Name(int(state.range(0))));
}

void BM_Lz2kCompress(benchmark::State& state) {
    const Bytes& in = Data(int(state.range(0)));
    QoLz2kStart();
    // The output is no larger than the input, and a result of zero or less is taken below to mean
    // that the data did not pack.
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
    // Packed once before the timed loop, so that the loop measures decompression alone.
    const int32_t n = QoLz2kCompress(packed.data(), in.data(), int32_t(in.size()));
    Bytes out(in.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            QoLz2kDecompress(packed.data(), out.data(), n, int32_t(out.size())));
    // Compares the output of the last iteration, outside the timing, so a decoder that is fast but
    // wrong is not reported as a success.
    if (out != in)
        state.SkipWithError("round trip failed");
    Report(state, in.size(), size_t(n));
}

void BM_ZlibDeflate6(benchmark::State& state) {
    const Bytes& in = Data(int(state.range(0)));
    // The peer is given the state and runs the timed loop itself; it hands back the packed size
    // for the ratio.
    const size_t n = QoBenchZlibDeflate6(state, in);
    Report(state, in.size(), n);
}

void BM_ZlibInflate(benchmark::State& state) {
    const Bytes& in = Data(int(state.range(0)));
    const size_t n = QoBenchZlibInflate(state, in);
    Report(state, in.size(), n);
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
    // Ends in a slash, so file names are appended to it directly.
    std::string root;
    // The memory the three archives are opened into. It must outlive them, which holds because the
    // destructor body closes them before the members are destroyed.
    std::vector<uint8_t> arena = std::vector<uint8_t>(8 << 20);
    // Shared by the three opens, which take their memory from the arena one after another.
    uintptr_t cursor = 0;
    QoPak* hashed = nullptr;
    QoPak* packed = nullptr;
    QoPak* lines = nullptr;
    // The member paths of many.pak in the order they were added, for the lookups.
    std::vector<std::string> names;

    Scratch() {
        // A writable array, since mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/qopakbenchXXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        root = std::string(tmpl) + "/";
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        // Write opens files under root by itself, while QoPakOpen gets the bare name. The two meet
        // in the same folder because the host device is given the same root.
        std::strcpy(g_qoHostDevice.root, root.c_str());
        cursor = uintptr_t(arena.data());
        const uintptr_t end = cursor + arena.size();

        pak_support::Archive many;
        many.version = -3;
        many.negativePosition = true;
        // Member 4217 becomes LEVELS\AREA42\PART17.DAT, and its single byte is 4217 modulo 256,
        // which is 121.
        for (int i = 0; i < 10000; ++i) {
            names.push_back("LEVELS\\AREA" + std::to_string(i / 100) + "\\PART" +
                            std::to_string(i % 100) + ".DAT");
            many.members.emplace_back(names.back(), Bytes{uint8_t(i)});
        }
        Write("many.pak", pak_support::WriteArchive(many));
        hashed = QoPakOpen("many.pak", &cursor, end, nullptr, 0);

        pak_support::Archive one;
        // The last argument asks for a compressed member, as with the pair of text members further
        // down.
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
        // Stops here if an archive did not open, so the benchmarks can use the three pointers
        // without checking them.
        if (!hashed || !packed || !lines)
            std::abort();
    }
    // The archives are closed before the folder holding their files is removed.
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

// Built by the first archive benchmark that runs, and torn down at normal process exit. Each
// caller fetches it ahead of its timed loop, so writing the archives is not measured.
Scratch& Paks() {
    static Scratch s;
    return s;
}

void BM_PakHashLookup10000(benchmark::State& state) {
    Scratch& s = Paks();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QoPakHashLookup(s.hashed, s.names[i].c_str()));
        // 7919 is prime and shares no factor with 10,000, so each name comes up once before any
        // repeats, in scattered order: 0, 7919, 5838, 3757 and so on.
        i = (i + 7919) % s.names.size();
    }
}
BENCHMARK(BM_PakHashLookup10000);

void BM_PakCompressedMemberRead(benchmark::State& state) {
    Scratch& s = Paks();
    // A search list of one archive, so the name is looked up in packed.pak.
    QoPakList list{1, &s.packed};
    Bytes out(kSize);
    for (auto _ : state) {
        const int32_t h = QoFileOpenEx("TEXT.DAT", kQoFileModeRead, &list);
        int32_t total = 0;
        // Reads pieces of up to 64 KB until a call returns zero or less. With full pieces, the 1
        // MB member takes 16 reads and one more that finds the end.
        for (int32_t n; (n = QoFileRead(h, out.data() + total, 65536)) > 0;)
            total += n;
        QoFileClose(h);
        benchmark::DoNotOptimize(total);
    }
    // Compares the bytes of the last pass once the timing is over.
    if (out != Data(0))
        state.SkipWithError("member read back wrong");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_PakCompressedMemberRead)->Unit(benchmark::kMillisecond);

// Arg 0: version -2 (sorted at load); 1: version -3 (stored sorted).
void BM_PakOpen40000(benchmark::State& state) {
    // Called for its side effects: it writes the two archives and points the host device at their
    // folder.
    Paks();
    const char* name = state.range(0) == 0 ? "unsorted.pak" : "sorted.pak";
    std::vector<uint8_t> arena(4 << 20);
    for (auto _ : state) {
        // Starts at the front of the arena each time, so the opens reuse the same memory instead
        // of running out of it. The archive of one pass must therefore be closed before the next
        // begins.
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
        // A reader that did not stop at a lone CR would come out with a different count.
        if (n != kLines)
            state.SkipWithError("lines lost");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}
BENCHMARK(BM_PakReadLinesW)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
