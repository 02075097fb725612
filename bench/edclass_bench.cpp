// The editor class registry's lookups, which are linear scans with a
// case-insensitive comparison, beside std::unordered_map lookups of
// lower-cased names in the same run.
//
//   FindClass over 256 registered classes, the queried names cycling through
//   all of them in a shuffled order and written in upper case (so every
//   comparison folds); the peer lower-cases the query and finds it in a map
//   of the lower-cased class names.
//   FindRefByPath on those classes, each with 29 "Int" properties and a
//   "Base Data" property of a base class of 30 more: plain names cycling
//   through the class's own properties, and dotted paths into the base class;
//   the peer lower-cases the path and finds it in the class's map of
//   lower-cased names and paths.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"

namespace {

constexpr int kClasses = 256;
constexpr int kProperties = 30;

std::string Lower(const std::string& s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
std::string Upper(const std::string& s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The global registry with a base class and 255 classes extending it, and
// the peer's maps.
struct Registry {
    Registry() : tables(0x100000), poolRegion(0x400000) {
        uintptr_t at = reinterpret_cast<uintptr_t>(poolRegion.data());
        pool.CarveRegion(&at, nullptr, uint32_t(poolRegion.size() - 16));
        pool.Init();
        g_frameworkPool = &pool;
        uintptr_t cursor = reinterpret_cast<uintptr_t>(tables.data());
        EdClassRegistry& r = g_edClassRegistry;
        r.Init(&cursor, cursor + tables.size(), kEdClassCapacity, kEdTypeCapacity,
               kEdAliasCapacity, kEdSpareCapacity, kEdLayerCapacity);
        r.RegisterBuiltInTypes();
        for (int c = 0; c < kClasses; ++c)
            classNames.push_back("Level Object Class " + std::to_string(c));
        for (int p = 0; p < kProperties; ++p)
            propertyNames.push_back("Property Number " + std::to_string(p));
        classMaps.resize(kClasses);
        for (int c = 0; c < kClasses; ++c) {
            EdClassInfo* info = r.RegisterClass(classNames[c].c_str(), nullptr, 0, nullptr, nullptr);
            classMap[Lower(classNames[c])] = info;
            auto& refs = classMaps[c];
            if (c > 0) {
                EdRef* base = new EdRef(classNames[0].c_str(), "Base Data", 0, 0, 0);
                info->AddRef(base);
                refs["base data"] = base;
                for (auto& [name, ref] : classMaps[0])
                    if (name.find('.') == std::string::npos && name != "base data")
                        refs["base data." + name] = ref;
            }
            for (int p = c > 0 ? 1 : 0; p < kProperties; ++p) {
                EdRef* ref = new EdRef("Int", propertyNames[p].c_str(), 4 * p, 0, 0);
                info->AddRef(ref);
                refs[Lower(propertyNames[p])] = ref;
            }
        }
        std::vector<int> order(kClasses);
        for (int i = 0; i < kClasses; ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        for (int i : order)
            queries.push_back(Upper(classNames[i]));
        for (int p = 1; p < kProperties; ++p)
            plainPaths.push_back(Upper(propertyNames[p]));
        for (int p = 0; p < kProperties; ++p)
            basePaths.push_back("BASE DATA." + Upper(propertyNames[p]));
    }
    ~Registry() {
        EdClassRegistryResetForTests();
        g_frameworkPool = nullptr;
    }

    std::vector<uint8_t> tables;
    std::vector<uint8_t> poolRegion;
    MemoryManager pool{"EdClassBenchPool"};
    std::vector<std::string> classNames, propertyNames, queries, plainPaths, basePaths;
    std::unordered_map<std::string, EdClassInfo*> classMap;
    std::vector<std::unordered_map<std::string, EdRef*>> classMaps;
};

Registry& Shared() {
    static Registry registry;
    return registry;
}

void BM_FindClass_Registry(benchmark::State& state) {
    Registry& r = Shared();
    size_t i = 0;
    for (auto _ : state) {
        EdClassInfo* found = g_edClassRegistry.FindClass(r.queries[i].c_str());
        benchmark::DoNotOptimize(found);
        i = i + 1 == r.queries.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_FindClass_Registry);

void BM_FindClass_UnorderedMap(benchmark::State& state) {
    Registry& r = Shared();
    size_t i = 0;
    std::string key;
    for (auto _ : state) {
        key = r.queries[i];
        for (char& c : key)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        auto it = r.classMap.find(key);
        benchmark::DoNotOptimize(it);
        i = i + 1 == r.queries.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_FindClass_UnorderedMap);

// Arg 0: plain property names; 1: dotted paths into the base class.
void BM_FindRefByPath_Registry(benchmark::State& state) {
    Registry& r = Shared();
    const std::vector<std::string>& paths = state.range(0) ? r.basePaths : r.plainPaths;
    size_t i = 0;
    int c = 1;
    for (auto _ : state) {
        EdRef* found = g_edClassRegistry.classes[c].FindRefByPath(paths[i].c_str());
        benchmark::DoNotOptimize(found);
        i = i + 1 == paths.size() ? 0 : i + 1;
        c = c + 1 == kClasses ? 1 : c + 1;
    }
}
BENCHMARK(BM_FindRefByPath_Registry)->Arg(0)->Arg(1);

void BM_FindRefByPath_UnorderedMap(benchmark::State& state) {
    Registry& r = Shared();
    const std::vector<std::string>& paths = state.range(0) ? r.basePaths : r.plainPaths;
    size_t i = 0;
    int c = 1;
    std::string key;
    for (auto _ : state) {
        key = paths[i];
        for (char& ch : key)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        auto it = r.classMaps[c].find(key);
        benchmark::DoNotOptimize(it);
        i = i + 1 == paths.size() ? 0 : i + 1;
        c = c + 1 == kClasses ? 1 : c + 1;
    }
}
BENCHMARK(BM_FindRefByPath_UnorderedMap)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
