// Loading a cutscene data file into its arena: one read, used in place, the
// same allocations (the file layer's open) however many nodes, records and
// actor slots it holds; a file
// larger than the room, or a missing one, leaves the cursor where it was.
#include "dovidaz/charsys/CutsceneData.h"
#include "dovidaz/charsys/CutsceneInst.h"
#include "dovidaz/charsys/tests/cutscene_writer.h"

#include "davade/qofile/tests/qofile_fixture.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's allocation hooks (its allocator interface).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*freeHook)(const volatile void*));
#define QO_CUTSCENE_LOAD_COUNTS 1
#else
#define QO_CUTSCENE_LOAD_COUNTS 0
#endif

namespace {

std::atomic<int64_t> g_cutsceneLoadNews{0};
// Only the loading thread counts: the file layer's own threads allocate as
// they please meanwhile.
thread_local bool g_cutsceneLoadCounting = false;

// The sanitizers' allocator calls this for every allocation of the program.
void CutsceneLoad_countMalloc(const volatile void*, size_t) {
    if (g_cutsceneLoadCounting)
        g_cutsceneLoadNews.fetch_add(1, std::memory_order_relaxed);
}
void CutsceneLoad_free(const volatile void*) {}

struct CutsceneLoadTest : FileLayerTest {
    std::vector<uint8_t> arena = std::vector<uint8_t>(1 << 20);
    uintptr_t cursor = 0, end = 0;
    void SetUp() override {
        FileLayerTest::SetUp();
        CutsceneDataResetForTests();
        cursor = reinterpret_cast<uintptr_t>(arena.data());
        end = cursor + arena.size();
    }
    void Write(const char* name, int32_t nodes) {
        cutscene_test::Writer w;
        for (int32_t i = 0; i < nodes; ++i) {
            cutscene_test::Node n;
            n.name = "node" + std::to_string(i);
            w.nodes.push_back(n);
            cutscene_test::Record r;
            r.name = "record" + std::to_string(i);
            w.records.push_back(r);
            w.characterSlots.push_back(uint8_t(i));
        }
        const std::vector<uint8_t> bytes = w.Build();
        put(name, std::string(bytes.begin(), bytes.end()));
    }
    int64_t CountedLoad(const char* name, CutsceneData** out) {
        g_cutsceneLoadNews = 0;
        g_cutsceneLoadCounting = true;
        *out = CutsceneData_Load(name, &cursor, end);
        g_cutsceneLoadCounting = false;
        return g_cutsceneLoadNews;
    }
};

TEST_F(CutsceneLoadTest, LoadingAllocatesNothingPerNodeRecordOrSlot) {
#if QO_CUTSCENE_LOAD_COUNTS
    static const int installed =
        __sanitizer_install_malloc_and_free_hooks(CutsceneLoad_countMalloc, CutsceneLoad_free);
    ASSERT_EQ(installed, 1);
#else
    GTEST_SKIP() << "allocations are counted through the sanitizers' allocator";
#endif
    Write("small.cu2", 1);
    Write("large.cu2", 60);
    CutsceneData* small = nullptr;
    CutsceneData* large = nullptr;
    CountedLoad("small.cu2", &small);  // the file layer's first use
    // A thread waiting on the file layer may run its other work meanwhile,
    // which allocates at times: the fewest of a few loads is the load's own.
    auto fewest = [&](const char* name, CutsceneData** out) {
        int64_t least = INT64_MAX;
        for (int32_t i = 0; i < 6; ++i)
            least = std::min(least, CountedLoad(name, out));
        return least;
    };
    const int64_t perFile = fewest("small.cu2", &small);
    EXPECT_EQ(fewest("large.cu2", &large), perFile);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->nodeCount, 60u);
    EXPECT_EQ(large->characterCount, 60u);
    // In place in the arena, past the first.
    EXPECT_GT(reinterpret_cast<uintptr_t>(large->bytes), reinterpret_cast<uintptr_t>(small));
    EXPECT_LE(cursor, end);
}

TEST_F(CutsceneLoadTest, ALowResolutionNameFallsBackToTheFullOne) {
    Write("intro.cu2", 2);
    CutsceneData* d = CutsceneData_Load("intro_lr.cu2", &cursor, end);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->nodeCount, 2u);
}

TEST_F(CutsceneLoadTest, AFileThatDoesNotFitOrIsMissingLeavesTheCursor) {
    Write("large.cu2", 60);
    end = cursor + 512;
    const uintptr_t start = cursor;
    EXPECT_EQ(CutsceneData_Load("large.cu2", &cursor, end), nullptr);
    EXPECT_EQ(CutsceneData_Load("missing.cu2", &cursor, end), nullptr);
    put("short.cu2", "abc");  // shorter than a header: refused
    EXPECT_EQ(CutsceneData_Load("short.cu2", &cursor, end), nullptr);
    EXPECT_EQ(cursor, start);
}

struct CutsceneCompactTest : CutsceneLoadTest {
    static inline std::vector<std::string> calls;
    CutsceneDataEntry entries[4] = {};
    CutsceneDataArena compact = {};
    void SetUp() override {
        CutsceneLoadTest::SetUp();
        CutsceneInstResetForTests();
        calls.clear();
        Cutscene_Hooks = {};
        Cutscene_Hooks.dataFree = [](CutsceneData* d) {
            calls.push_back("free " + std::to_string(d->nodeCount));
        };
        compact.start = cursor;
        compact.end = end;
        compact.entries = entries;
        compact.recreate = [](CutsceneDataEntry* e) {
            calls.push_back("recreate " + std::to_string(e->key));
        };
        compact.drop = [](CutsceneDataEntry* e) {
            calls.push_back("drop " + std::to_string(e->key));
        };
    }
    void TearDown() override {
        Cutscene_Hooks = {};
        CutsceneInstResetForTests();
        CutsceneLoadTest::TearDown();
    }
    // Loads files of 2, 3 and 4 nodes as entries 1 to 3.
    void LoadThree(uint32_t inUse) {
        Write("a.cu2", 2);
        Write("b.cu2", 3);
        Write("c.cu2", 4);
        const char* names[] = {"a.cu2", "b.cu2", "c.cu2"};
        for (uint32_t i = 0; i < 3; ++i) {
            entries[i].data = CutsceneData_Load(names[i], &cursor, end);
            ASSERT_NE(entries[i].data, nullptr);
            entries[i].key = i + 1;
            entries[i].flags = (inUse >> i) & 1u ? kCutsceneEntryInUse : 0u;
        }
        compact.count = 3;
        compact.cursor = cursor;
    }
};

TEST_F(CutsceneCompactTest, LiveBlocksMoveDownOverTheDeadOnesAndKeepTheirTables) {
    LoadThree(0b101);
    CutsceneData* a = entries[0].data;
    const uintptr_t bAt = reinterpret_cast<uintptr_t>(entries[1].data->bytes);
    CutsceneBump bump = {cursor, end};
    ASSERT_NE(CutsceneInst_Create(entries[2].data, nullptr, nullptr, "c", &bump, 1, nullptr,
                                  nullptr, nullptr),
              nullptr);
    CutsceneData_Compact(&compact);
    EXPECT_EQ(calls, (std::vector<std::string>{"free 3", "recreate 1", "drop 2", "recreate 3"}));
    EXPECT_EQ(CutsceneInst_FirstOfList(0), nullptr);  // every instance destroyed
    EXPECT_EQ(entries[0].data, a);                    // already in place
    EXPECT_EQ(entries[1].data, nullptr);
    CutsceneData* c = entries[2].data;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c->bytes), bAt);
    EXPECT_EQ(compact.cursor, bAt + c->keptSize);
    EXPECT_LT(compact.cursor, cursor);
    // The moved tables read as before.
    EXPECT_EQ(c->nodeCount, 4u);
    EXPECT_EQ(c->characterCount, 4u);
    EXPECT_STREQ(CutsceneData_String(c, CutsceneData_Node(c, 3)->name), "node3");
    QoMtx m;
    EXPECT_TRUE(CutsceneData_FindRecordMatrix(c, "record2", &m));
    EXPECT_GE(reinterpret_cast<uintptr_t>(c->bindings), bAt);
    EXPECT_LT(reinterpret_cast<uintptr_t>(c->actorModels), compact.cursor);
    EXPECT_NE(
        CutsceneInst_Create(c, nullptr, nullptr, "again", &bump, 1, nullptr, nullptr, nullptr),
        nullptr);
}

TEST_F(CutsceneCompactTest, ADeadBlockIsMarkedAndASharedOneKept) {
    LoadThree(0b011);
    CutsceneData* last = entries[2].data;
    entries[3] = {entries[1].data, 4, 0};  // shares b, not in use
    compact.count = 4;
    CutsceneData_Compact(&compact);
    EXPECT_EQ(CutsceneData_Header(last)->version, kCutsceneDataDead);  // nothing moved over it
    EXPECT_EQ(entries[2].data, nullptr);
    EXPECT_NE(entries[1].data, nullptr);
    EXPECT_EQ(entries[3].data, entries[1].data);
    EXPECT_EQ(calls, (std::vector<std::string>{"free 4", "recreate 1", "recreate 2", "drop 3",
                                               "recreate 4"}));
    // Data not loaded as one unit does not move.
    cutscene_test::Writer w;
    cutscene_test::Prepared p(w.Build());
    ASSERT_NE(p.data, nullptr);
    uintptr_t at = cursor;
    EXPECT_EQ(CutsceneData_Move(p.data, &at), nullptr);
    EXPECT_EQ(at, cursor);
}

}  // namespace
