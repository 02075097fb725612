// Loading a cutscene data file into its arena: one read, used in place, the
// same allocations (the file layer's open) however many nodes, records and
// actor slots it holds; a file
// larger than the room, or a missing one, leaves the cursor where it was.
#include "dovidaz/charsys/CutsceneData.h"
#include "dovidaz/charsys/tests/cutscene_writer.h"

#include "davade/qofile/tests/qofile_fixture.h"

#include <algorithm>
#include <atomic>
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
    // The least of a few loads: a busy machine can add a stray allocation to
    // one of them, never take one away.
    auto fewest = [&](const char* name, CutsceneData** out) {
        int64_t least = CountedLoad(name, out);
        for (int i = 0; i < 2; ++i)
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

}  // namespace
