// A character definition's lookup of animation entries by game action
// (CharDef::FindAnim over the table bound from its anim sets) beside
// std::unordered_multimap<int, CharAnimEntry*>::equal_range on the same
// entries.
//
//   900 game actions; 2,000 entries in four sets of 500, entry i of action
//   (i * 7) % 900 with the sub action "anim<i>", so most actions have two or
//   three entries spread over the sets. Queries cycle through every entry in
//   a shuffled order: arg 0 asks for the first entry of the entry's action,
//   arg 1 for the entry itself by its action and sub action (case ignored);
//   the peer walks the equal_range of the action for the same.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/charsys_pools.h"
#include "bench/support/time_reporter.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/Resource.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysSettings.h"

namespace {

constexpr int32_t kActions = 900;
constexpr int32_t kEntries = 2000;
constexpr int32_t kSets = 4;

// "a<number>" is action number.
int32_t CharSysBench_actionId(const char* name) { return std::atoi(name + 1); }

struct Query {
    int32_t action;
    std::string subAction;  // of one of the action's entries
};

// The pools, the resource loader, the character-system classes, one
// definition referring to the four sets, and the peer's map.
struct Bench {
    Bench() : tables(0x20000) {
        uintptr_t t = reinterpret_cast<uintptr_t>(tables.data());
        g_classEditor.Init(&t, t + tables.size(), 0);
        CharSys_RegisterClasses(&g_edClassRegistry);
        CharSysSettings settings{};
        settings.animIdCount = kActions;
        settings.animIdHook = CharSysBench_actionId;
        CharSys_InstallSettings(settings);

        ResourceCache* cache = CharSys_GetResourceCache();
        def = new CharDef(nullptr, nullptr, cache);
        for (int32_t s = 0; s < kSets; ++s) {
            CharAnimSetParams setParams;
            setParams.name = CharSysStrDup(("set" + std::to_string(s)).c_str());
            auto* set = new CharAnimSet(&setParams, nullptr, cache);
            for (int32_t i = s * (kEntries / kSets); i < (s + 1) * (kEntries / kSets); ++i) {
                const int32_t action = i * 7 % kActions;
                CharAnimEntryParams params;
                params.action = CharSysStrDup(("a" + std::to_string(action)).c_str());
                params.animFile = CharSysStrDup(("anim" + std::to_string(i)).c_str());
                auto* entry = new CharAnimEntry(&params, set);
                set->entries.InsertAfter(entry, set->entries.Tail());
                queries.push_back({action, params.animFile});
            }
            set->Bind();
            auto* ref = new CharAnimSetRef;
            ref->owner = def;
            def->animSetRefs.InsertAfter(ref, def->animSetRefs.Tail());
            ResourceKey key;
            key.Init(setParams.name, nullptr, kResourceCharSysProject, cache, 0);
            ResourceEntryPtr handle(ResourceCache::CreateEntry(key));
            handle.SetAnimSet(set);
            ref->set.Assign(handle);
            for (CharAnimEntry* e = set->entries.Head(); e; e = e->Next())
                peer.emplace(e->actionId, e);
        }
        def->BuildAnimTable();
        std::shuffle(queries.begin(), queries.end(), std::mt19937(11));
        for (Query& q : queries)  // asked in upper case
            for (char& c : q.subAction)
                c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    }

    CharSysBenchPools pools{"charsys bench: framework", 0x200000, "charsys bench", 0x800000, 64};
    std::vector<uint8_t> tables;
    CharDef* def = nullptr;  // kept to the end of the program
    std::unordered_multimap<int, CharAnimEntry*> peer;
    std::vector<Query> queries;
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

// Arg 0: the action's first entry; 1: the entry by its sub action.
void BM_FindAnim(benchmark::State& state) {
    Bench& b = Shared();
    const bool bySub = state.range(0) != 0;
    size_t i = 0;
    for (auto _ : state) {
        const Query& q = b.queries[i];
        int32_t position = 0;
        CharAnimEntry* found =
            b.def->FindAnim(q.action, bySub ? q.subAction.c_str() : nullptr, &position);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(position);
        i = i + 1 == b.queries.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_FindAnim)->Arg(0)->Arg(1);

void BM_UnorderedMultimap(benchmark::State& state) {
    Bench& b = Shared();
    const bool bySub = state.range(0) != 0;
    size_t i = 0;
    for (auto _ : state) {
        const Query& q = b.queries[i];
        CharAnimEntry* found = nullptr;
        int32_t position = 0;
        auto [first, last] = b.peer.equal_range(q.action);
        for (auto it = first; it != last; ++it, ++position) {
            if (!bySub || QoStrICmp(it->second->subAction, q.subAction.c_str()) == 0) {
                found = it->second;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(position);
        i = i + 1 == b.queries.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_UnorderedMultimap)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_UnorderedMultimap/0", "BM_FindAnim/0",
                        "first entry of an action against the multimap");
    reporter.PrintRatio("BM_UnorderedMultimap/1", "BM_FindAnim/1",
                        "entry by sub action against the multimap");
    benchmark::Shutdown();
    return 0;
}
