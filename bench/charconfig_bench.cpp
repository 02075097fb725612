// Reading the character definition files: CharConfig_ConfigureAll over 500
// generated types, from loose files and from the packed archive, beside a
// plain standard-library reading of the same texts (one std::ifstream per
// file, keywords dispatched through a std::unordered_map).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qopakdir.h"
#include "davade/qofile/tests/qopak_support.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/characters/CharConfig.h"
#include "game/flow/CharFileKeywords.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/levels/CharLists.h"

namespace {

constexpr int32_t kTypes = 500;
// The front of these 4 MiB holds one game-data block per type; what is left is handed to
// CharConfig_ConfigureAll through the cursor and end pair.
constexpr size_t kArena = size_t(4) << 20;

// One definition text: the keywords the reader knows and as many it skips,
// with comments; every tenth type redirects to the one before it.
std::string Definition(int32_t i) {
    // The text depends on i alone, so a type's loose file and its archive entry hold the same
    // bytes. For i = 9 the speeds come out as walk 2.9, run 7.5, jump 9 and gravity -22.0.
    std::string t = "; generated character " + std::to_string(i) + "\n";
    // Char9 names Char8. A target's number ends in 8, so it never redirects further, and since
    // folders change only at multiples of 50 it lies in the same folder as the file naming it.
    if (i % 10 == 9)
        t += "txt_file Char" + std::to_string(i - 1) + "\n";
    char line[96];
    std::snprintf(line, sizeof line,
                  "walk_speed %d.%d\nrun_speed %d.5\njump_speed %d\nair_gravity -%d.0\n", 1 + i % 4,
                  i % 10, 3 + i % 5, 8 + i % 4, 18 + i % 5);
    t += line;
    std::snprintf(line, sizeof line, "turn_rate %d.25\nturn_rate_2 %d.5 ; faster\n", 2 + i % 3,
                  4 + i % 2);
    t += line;
    t += "mass 1.0\nradius 0.4\nminy -0.5\nmaxy 0.5\nhit_points 4\ncan_open_doors\n";
    t += "sfx_footstep Step\nsfx_die Fall\nlayers_default $FFFF\nsecurity_access off\n";
    // This second mass line follows "mass 1.0"; in the plain reader the later line wins, giving
    // 3.0.
    if (i % 7 == 0)
        t += "vehicle\nmass 3.0\n";
    return t;
}

// Owns everything the readers use: the temporary tree, the name strings, the type list and the
// pool memory. The types borrow pointers into folders and names, so those vectors must not change
// once Reset has run.
struct Fixture {
    std::string root;
    std::vector<std::string> folders, names;
    std::vector<CharTypeInfo> types;
    std::unique_ptr<uint8_t[]> arena{new uint8_t[kArena]};
    std::unique_ptr<uint8_t[]> poolBlock{new uint8_t[0x40000]};
    MemoryManager pool{"bench pool"};
    pak_support::Bytes image;

    Fixture() {
        QoSetWarningHook([](const char*) {});
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/charconfigbenchXXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        root = std::string(tmpl) + "/";
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::strcpy(g_qoHostDevice.root, root.c_str());
        mkdir((root + "chars").c_str(), 0755);
        std::vector<pak_support::LoadedEntry> entries;
        for (int32_t i = 0; i < kTypes; ++i) {
            folders.push_back("group" + std::to_string(i / 50));
            names.push_back("Char" + std::to_string(i));
        }
        for (int32_t i = 0; i < kTypes; ++i) {
            const std::string dir = root + "chars/" + folders[size_t(i)];
            // Fifty types share a folder, so for all but the first of them this fails with EEXIST,
            // and the result is ignored.
            mkdir(dir.c_str(), 0755);
            const std::string text = Definition(i);
            // The temporary stream closes at the end of the statement, so the file is complete
            // before anything reads it.
            std::ofstream(dir + "/" + names[size_t(i)] + ".txt", std::ios::binary) << text;
            entries.push_back({"chars\\" + folders[size_t(i)] + "\\" + names[size_t(i)] + ".txt",
                               pak_support::Bytes(text.begin(), text.end())});
        }
        image = pak_support::WriteLoaded(kQoPakDirMagic, entries);
        std::ofstream(root + "chars/charstxt.fpk", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        uintptr_t c = reinterpret_cast<uintptr_t>(poolBlock.get());
        uintptr_t e = c + 0x40000;
        pool.CarveRegion(&c, &e, 0x40000 - 16);
        pool.Init();
        // The global points into this object, which must therefore stay in place while definitions
        // are read; the static in Get() sees to that.
        g_frameworkPool = &pool;
    }
    // The constructor aborts if mkdtemp fails, so root is never empty here.
    ~Fixture() { std::system(("rm -rf '" + root + "'").c_str()); }

    // The list and fresh game-data blocks at the arena's start; the cursor and
    // end after them.
    void Reset(uintptr_t* cursor, uintptr_t* end) {
        // Starting from blank entries clears kCharTypeDefinitionRead, so the check after the loop
        // reflects the last iteration and not an earlier one.
        types.assign(size_t(kTypes), CharTypeInfo{});
        // Rounds up to a multiple of 16: an address ending in 0x08 moves to the next one ending in
        // 0x10, and an aligned one stays.
        uintptr_t at = (reinterpret_cast<uintptr_t>(arena.get()) + 15) & ~uintptr_t(15);
        std::memset(reinterpret_cast<void*>(at), 0, size_t(kTypes) * kCharTypeGameDataBytes);
        for (int32_t i = 0; i < kTypes; ++i) {
            CharTypeInfo& t = types[size_t(i)];
            t.typeId = int16_t(i);
            t.folder = folders[size_t(i)].c_str();
            t.fileName = names[size_t(i)].c_str();
            t.gameData = reinterpret_cast<void*>(at + size_t(i) * kCharTypeGameDataBytes);
            t.defaults[0] = 1.0f;
        }
        CharList_Set(types.data(), kTypes);
        *cursor = at + size_t(kTypes) * kCharTypeGameDataBytes;
        *end = reinterpret_cast<uintptr_t>(arena.get()) + kArena;
    }
};

// Built on the first call, which each benchmark makes before its timed loop, so writing the files
// is not measured and happens once per run.
Fixture& Get() {
    static Fixture f;
    return f;
}

void RunConfigure(benchmark::State& state, uint8_t packed) {
    Fixture& f = Get();
    uintptr_t cursor = 0, end = 0;
    for (auto _ : state) {
        // Rebuilding the list and clearing the blocks is kept out of the time. It has to be
        // repeated because the cursor and end are passed by address and the types are filled in
        // place.
        state.PauseTiming();
        f.Reset(&cursor, &end);
        Game_PackedData = packed;
        state.ResumeTiming();
        CharConfig_ConfigureAll(1, CharFile_GameKeywords, &cursor, &end);
    }
    Game_PackedData = 0;
    // Reports an error instead of a time if the reader did nothing, for instance because the files
    // were not found.
    if (!(f.types[0].kindFlags & kCharTypeDefinitionRead))
        state.SkipWithError("the definitions were not read");
    benchmark::DoNotOptimize(CharType_Data(&f.types[kTypes - 1])->walkSpeed);
    state.SetItemsProcessed(int64_t(state.iterations()) * kTypes);
}

void BM_ConfigureAllLoose(benchmark::State& state) { RunConfigure(state, 0); }
BENCHMARK(BM_ConfigureAllLoose)->Unit(benchmark::kMillisecond);

void BM_ConfigureAllArchive(benchmark::State& state) { RunConfigure(state, kPackedCharText); }
BENCHMARK(BM_ConfigureAllArchive)->Unit(benchmark::kMillisecond);

// The plain reading: each file through its own stream, each line split on
// blanks and commas, the lower-cased keyword looked up in a hash map.
struct PlainType {
    float walk = 0, run = 0, jump = 0, gravity = 0, turn = 0, turn2 = 0, mass = 0;
    uint32_t flags = 0;
    std::string redirect;
};

void BM_PlainStreams(benchmark::State& state) {
    Fixture& f = Get();
    using Handler = std::function<void(PlainType&, const std::vector<std::string>&)>;
    // w[0] is the keyword and w[1] its value; a keyword without a value gives 0.
    auto num = [](const std::vector<std::string>& w) {
        return w.size() > 1 ? std::strtof(w[1].c_str(), nullptr) : 0.0f;
    };
    // Built once outside the timing. Keywords missing here, such as radius, still cost a split and
    // a failed lookup.
    const std::unordered_map<std::string, Handler> keywords = {
        {"walk_speed", [&](PlainType& t, const auto& w) { t.walk = num(w); }},
        {"run_speed", [&](PlainType& t, const auto& w) { t.run = num(w); }},
        {"jump_speed", [&](PlainType& t, const auto& w) { t.jump = num(w); }},
        {"air_gravity", [&](PlainType& t, const auto& w) { t.gravity = num(w); }},
        {"turn_rate", [&](PlainType& t, const auto& w) { t.turn = num(w); }},
        {"turn_rate_2", [&](PlainType& t, const auto& w) { t.turn2 = num(w); }},
        {"mass", [&](PlainType& t, const auto& w) { t.mass = num(w); }},
        {"vehicle", [](PlainType& t, const auto&) { t.flags |= 0x2000; }},
        {"txt_file", [](PlainType& t, const auto& w) { t.redirect = w.size() > 1 ? w[1] : ""; }},
    };
    std::vector<PlainType> out(static_cast<size_t>(kTypes));
    std::vector<std::string> words;
    std::string line;
    // Adds to t without clearing it, so a second file can be laid over a first. A file that does
    // not open leaves t unchanged.
    auto readFile = [&](const std::string& path, PlainType& t) {
        std::ifstream in(path);
        while (std::getline(in, line)) {
            const size_t comment = line.find(';');
            if (comment != std::string::npos)
                line.resize(comment);
            words.clear();
            std::string word;
            for (char c : line) {
                if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
                    if (!word.empty())
                        words.push_back(std::move(word));
                    // A moved-from string has unspecified contents, so it must be cleared before
                    // the next word is built.
                    word.clear();
                } else {
                    // The cast matters because tolower is undefined for negative char values.
                    // Values are lowered too, so "Char8" is stored as "char8".
                    word += char(std::tolower(static_cast<unsigned char>(c)));
                }
            }
            // getline drops the newline, so a line's last word has no separator to end it.
            if (!word.empty())
                words.push_back(std::move(word));
            if (words.empty())
                continue;
            const auto found = keywords.find(words[0]);
            if (found != keywords.end())
                found->second(t, words);
        }
    };
    for (auto _ : state) {
        for (int32_t i = 0; i < kTypes; ++i) {
            PlainType& t = out[size_t(i)];
            // Without this, the flags and redirect of the previous iteration would carry over.
            t = PlainType{};
            const std::string folder = f.root + "chars/" + f.folders[size_t(i)] + "/";
            const std::string own = folder + f.names[size_t(i)] + ".txt";
            readFile(own, t);
            // A redirecting type opens three files: its own to find the redirect, the target, then
            // its own again. Char29 keeps the vehicle flag of Char28 but ends with its own mass of
            // 1.0.
            if (!t.redirect.empty()) {
                // The target's definition, then the file's own lines on top.
                std::string target = t.redirect;
                // Restores the capital that readFile lowered, since file names are case-sensitive
                // on Linux.
                target[0] = char(std::toupper(static_cast<unsigned char>(target[0])));
                t = PlainType{};
                readFile(folder + target + ".txt", t);
                readFile(own, t);
            }
        }
    }
    benchmark::DoNotOptimize(out.data());
    // Counts types, not files: the 50 redirecting types bring the opens to 600 per iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * kTypes);
}
BENCHMARK(BM_PlainStreams)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
