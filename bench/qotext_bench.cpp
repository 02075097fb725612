// Localised text tables: loading a 20,000-row column table into a caller's
// region and looking labels up (hits and misses), beside the same rows read
// into a std::unordered_map<std::string, std::string> and searched the plain
// way.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qotextload.h"

namespace {

// Writes a table file once, then times loading it and finding labels in it, for the engine's text
// table and for a standard map. Data creates the file, the label lists and the region, and points
// the engine's file layer at the folder. LoadTable and LoadMap each read that same file, and the
// two find benchmarks load their table before the timed loop, so any benchmark can run alone.
constexpr int kRows = 20000;

// The destructor cleans up only if the file was set up, and removes the file before the folder,
// since a folder must be empty to be removed.
struct TextBenchData {
    std::string folder;
    std::string path;  // the file on disk
    std::vector<std::string> hits;
    std::vector<std::string> misses;
    std::vector<uint8_t> region;
    ~TextBenchData() {
        if (!path.empty()) {
            std::remove(path.c_str());
            std::remove(folder.c_str());
        }
    }
};

// "TEXT_00042,"Text number 42 of the table",pc,menu" rows under the header.
TextBenchData& Data() {
    static TextBenchData d;
    // A path that is already set marks the data as built, so later calls return at once.
    if (!d.path.empty())
        return d;
    // mkdtemp replaces the X characters in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/qotextbenchXXXXXX";
    d.folder = std::string(mkdtemp(tmpl)) + "/";
    d.path = d.folder + "table.csv";
    // Closed, and so flushed, when the function returns, before a caller can load the file.
    std::ofstream out(d.path, std::ios::binary);
    out << "LABEL,ENGLISH,PLATFORM,TYPE\r\n";
    char line[128];
    for (int i = 0; i < kRows; ++i) {
        std::snprintf(line, sizeof line, "TEXT_%05d,\"Text number %d of the table\",pc,menu\r\n", i,
                      i);
        out << line;
        d.hits.push_back(line + 0);
        // Keeps the label alone: five characters of prefix and five digits, which is enough for
        // rows up to 19999.
        d.hits.back().resize(10);
        // Labels in the file begin with TEXT_, so none of these can be found.
        d.misses.push_back("MISS_" + std::to_string(100000 + i));
    }
    d.region.resize(16u << 20);
    QoFileResetForTests();
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    // Set after the file layer is initialised, so that the bare name table.csv is looked up in the
    // temporary folder.
    std::strcpy(g_qoHostDevice.root, d.folder.c_str());
    return d;
}

int32_t LoadTable(TextBenchData& d) {
    QoTextSetWide(0);
    QoTextSelectTable(0);
    // Starts at the beginning of the region on every call, so a reload overwrites the previous
    // table and repeated loads do not use the region up.
    uintptr_t bump = uintptr_t(d.region.data());
    return QoTextTableLoadCsv("table.csv", &bump, bump + d.region.size(), "LABEL", "ENGLISH");
}

// The plain way: the file read line by line into a map of label to text.
void LoadMap(const std::string& path, std::unordered_map<std::string, std::string>* map) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        // For TEXT_00042 the comma is at 10 and the quotes are at 11 and 39, so the label is the
        // first 10 characters and the text is the 27 from position 12.
        const size_t comma = line.find(',');
        const size_t open = line.find('"', comma);
        const size_t close = line.find('"', open + 1);
        if (comma == std::string::npos || close == std::string::npos)
            continue;
        (*map)[line.substr(0, comma)] = line.substr(open + 1, close - open - 1);
    }
}

void BM_TextTableLoadCsv(benchmark::State& state) {
    TextBenchData& d = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadTable(d));
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_TextTableLoadCsv)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapLoad(benchmark::State& state) {
    TextBenchData& d = Data();
    for (auto _ : state) {
        // Made inside the loop, so each pass also pays for allocating and freeing the nodes.
        std::unordered_map<std::string, std::string> map;
        LoadMap(d.path, &map);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_UnorderedMapLoad)->Unit(benchmark::kMillisecond);

void BM_TextTableFind(benchmark::State& state) {
    TextBenchData& d = Data();
    // Loaded untimed; any result other than the full row count marks the run as failed.
    if (LoadTable(d) != kRows)
        state.SkipWithError("the table did not load");
    // The front end's filter: a row for the platform ends the chain's walk.
    QoTextSetPlatform("PC");
    const std::vector<std::string>& labels = state.range(0) ? d.hits : d.misses;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QoTextTableFind(labels[i].c_str()));
        // Walks through all 20,000 labels in order and then starts again, so a lookup does not
        // simply repeat the one before.
        i = i + 1 == labels.size() ? 0 : i + 1;
    }
    // The platform filter is global state, so it is cleared again for whatever runs next.
    QoTextSetPlatform(nullptr);
    state.SetLabel(state.range(0) ? "hits" : "misses");
}
BENCHMARK(BM_TextTableFind)->Arg(1)->Arg(0);

void BM_UnorderedMapFind(benchmark::State& state) {
    TextBenchData& d = Data();
    std::unordered_map<std::string, std::string> map;
    LoadMap(d.path, &map);
    const std::vector<std::string>& labels = state.range(0) ? d.hits : d.misses;
    size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(labels[i]);
        // Taking the text pointer on a hit gives the same kind of result as the table lookup, and
        // a miss gives null.
        benchmark::DoNotOptimize(it == map.end() ? nullptr : it->second.c_str());
        i = i + 1 == labels.size() ? 0 : i + 1;
    }
    state.SetLabel(state.range(0) ? "hits" : "misses");
}
BENCHMARK(BM_UnorderedMapFind)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
