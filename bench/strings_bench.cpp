// Pooled strings, the name table and the word filter.
//
//   DynamicString::Set within one 16-byte size class against Set across two
//   classes, with the string memory manager's counters read around the loop
//   (newBlocks counts the times the string's block changed, poolBlocksDelta
//   and regionBytesDelta what the manager's buckets and region did);
//   std::string::assign of the same texts as a peer.
//   NameTable_Find in a full 64-entry table: a hit at every position in turn,
//   and a miss (a scan of all 64 keys); a scan comparing names with strcmp as
//   a peer.
//   QoStringFilterMatch over a 256-character text with 200 listed words, clean
//   and with a word near the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "davade/qocore/qofilter.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Support/Misc/DynamicString.h"
#include "dovidaz/Support/Misc/NameTable.h"
#include "dovidaz/Support/Misc/StringMemory.h"

namespace {

// A string memory manager over a region of its own for one benchmark.
struct Pool {
    explicit Pool(uint32_t size) : region(size + 16) {
        uintptr_t at = reinterpret_cast<uintptr_t>(region.data());
        manager.CarveRegion(&at, nullptr, size);
        SetStringMemoryManager(&manager);
    }
    ~Pool() { SetStringMemoryManager(nullptr); }
    std::vector<uint8_t> region;
    MemoryManager manager{"StringBenchPool"};
};

void SetLoop(benchmark::State& state, const char* a, const char* b) {
    Pool pool(0x10000);
    {
        DynamicString s(a);
        const int na = int(std::strlen(a));
        const int nb = int(std::strlen(b));
        const int32_t blocksBefore = pool.manager.poolBlockCount;
        const uintptr_t cursorBefore = pool.manager.ownCursor;
        int64_t newBlocks = 0;
        const char* block = s.GetBuffer();
        for (auto _ : state) {
            s.Set(a, na);
            newBlocks += s.GetBuffer() != block;
            block = s.GetBuffer();
            s.Set(b, nb);
            newBlocks += s.GetBuffer() != block;
            block = s.GetBuffer();
            benchmark::DoNotOptimize(block);
        }
        state.counters["newBlocks"] = double(newBlocks);
        state.counters["poolBlocksDelta"] = double(pool.manager.poolBlockCount - blocksBefore);
        state.counters["regionBytesDelta"] = double(pool.manager.ownCursor - cursorBefore);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_DynamicStringSetSameClass(benchmark::State& state) {
    SetLoop(state, "levels\\hub001", "gui\\main.gix");  // 13 and 12 characters: 16 bytes
}
BENCHMARK(BM_DynamicStringSetSameClass);

void BM_DynamicStringSetAcrossClasses(benchmark::State& state) {
    SetLoop(state, "levels\\hub001", "levels\\hub0012");  // 13 and 14: 16 and 32 bytes
}
BENCHMARK(BM_DynamicStringSetAcrossClasses);

void BM_StdStringAssign(benchmark::State& state) {
    std::string s = "levels\\hub001";
    for (auto _ : state) {
        s.assign("levels\\hub001", 13);
        s.assign("gui\\main.gix", 12);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_StdStringAssign);

// Type names like those the serialisable classes intern.
std::vector<std::string> TypeNames() {
    std::vector<std::string> names;
    for (int i = 0; i < kNameTableFrameworkCapacity; ++i)
        names.push_back("SerialisedType_" + std::to_string(i * 37));
    return names;
}

struct FullTable {
    FullTable() : pool(0x10000), names(TypeNames()) {
        NameTable_Init(&pool.manager, kNameTableFrameworkCapacity);
        for (const std::string& n : names)
            NameTable_Add(n.c_str());
    }
    ~FullTable() { NameTable_ResetForTests(); }
    Pool pool;
    std::vector<std::string> names;
};

void BM_NameTableFindHit(benchmark::State& state) {
    FullTable table;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NameTable_Find(table.names[i].c_str()));
        i = (i + 1) & 63;
    }
}
BENCHMARK(BM_NameTableFindHit);

void BM_NameTableFindMiss(benchmark::State& state) {
    FullTable table;
    for (auto _ : state)
        benchmark::DoNotOptimize(NameTable_Find("NotATypeName"));
}
BENCHMARK(BM_NameTableFindMiss);

void BM_StrcmpScanHit(benchmark::State& state) {
    const std::vector<std::string> names = TypeNames();
    std::vector<const char*> table;
    for (const std::string& n : names)
        table.push_back(n.c_str());
    size_t i = 0;
    for (auto _ : state) {
        const char* wanted = names[i].c_str();
        const char* found = nullptr;
        for (const char* n : table) {
            if (std::strcmp(n, wanted) == 0) {
                found = n;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
        i = (i + 1) & 63;
    }
}
BENCHMARK(BM_StrcmpScanHit);

// 200 words of 3 to 9 letters, the short ones marked whole-word.
struct WordList {
    WordList() {
        for (int i = 0; i < 200; ++i) {
            std::u16string w;
            const int length = 3 + i % 7;
            if (length < 4)
                w += u'!';
            for (int k = 0; k < length; ++k)
                w += char16_t(u'a' + (i * 7 + k * 13 + k * k) % 26);
            words.push_back(w);
        }
        for (auto& w : words)
            pointers.push_back(w.data());
        pointers.push_back(nullptr);
        g_qoFilterWordList = {pointers.data(), int32_t(words.size())};
    }
    ~WordList() { QoFilterResetForTests(); }
    std::vector<std::u16string> words;
    std::vector<char16_t*> pointers;
};

std::u16string PlayerText(const std::u16string& tail) {
    const std::u16string sentence =
        u"The Quick Brown Fox jumps over the lazy dog, again and again! ";
    std::u16string text;
    while (text.size() < 256)
        text += sentence;
    text.resize(256 - tail.size());
    return text + tail;
}

void FilterLoop(benchmark::State& state, const std::u16string& text) {
    WordList list;
    const char16_t* found = nullptr;
    for (auto _ : state) {
        found = QoStringFilterMatch(text.c_str());
        benchmark::DoNotOptimize(found);
    }
    state.counters["matched"] = found ? 1 : 0;
    state.SetBytesProcessed(state.iterations() * int64_t(text.size() * sizeof(char16_t)));
}

void BM_WordFilterClean(benchmark::State& state) { FilterLoop(state, PlayerText(u"")); }
BENCHMARK(BM_WordFilterClean);

void BM_WordFilterMatchNearTheEnd(benchmark::State& state) {
    WordList probe;
    const std::u16string word = probe.words[150];  // a long word: matched anywhere
    FilterLoop(state, PlayerText(u" " + word + u" end"));
}
BENCHMARK(BM_WordFilterMatchNearTheEnd);

}  // namespace

BENCHMARK_MAIN();
