// Loading a cutscene data file into its arena: one read, used in place, the
// same allocations (the file layer's open) however many nodes, records and
// actor slots it holds; a file
// larger than the room, or a missing one, leaves the cursor where it was.
#include "dovidaz/charsys/CutsceneData.h"
#include "dovidaz/charsys/CutsceneInst.h"
#include "dovidaz/charsys/tests/cutscene_writer.h"

#include "davade/qocore/qobgproc.h"
#include "davade/qofile/tests/qofile_fixture.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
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

#if QO_CUTSCENE_LOAD_COUNTS
// The sanitizers' allocator calls this for every allocation of the program.
void CutsceneLoad_countMalloc(const volatile void*, size_t) {
    if (g_cutsceneLoadCounting)
        g_cutsceneLoadNews.fetch_add(1, std::memory_order_relaxed);
}
void CutsceneLoad_free(const volatile void*) {}
#endif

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
    // Named as the host device spells them, so that an open finds each file
    // at once: a case-blind search lists every folder on the way, /tmp too,
    // which other tests change all the while.
    Write("SMALL.CU2", 1);
    Write("LARGE.CU2", 60);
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

bool CutscenePartsTest_refuse = false;

// A long cutscene in three parts: the file (10 frames to play), then
// long1.cu2 (20) and long2.cu2 (5), each with the same one node.
struct CutscenePartsTest : CutsceneLoadTest {
    void SetUp() override {
        CutsceneLoadTest::SetUp();
        CutsceneInstResetForTests();
        // The background runner's work at once, as if it had finished.
        CutsceneParts_Post = [](QoBgProcJob* job) {
            job->run(job);
            job->complete(job);
            return int32_t(1);
        };
    }
    void TearDown() override {
        CutsceneInstResetForTests();
        Cutscene_PartBuffering = 0;
        CutsceneLoadTest::TearDown();
    }
    static std::string Part(float frames, uint8_t flags = 0, uint8_t parts = 0) {
        cutscene_test::Writer w;
        w.frames = frames;
        w.endFrame = uint16_t(frames - 1.0f);
        w.flags = flags;
        w.partCount = parts;
        w.partSize = parts ? 2048 : 0;
        cutscene_test::Node n;
        n.name = "walker";
        w.nodes.push_back(n);
        const std::vector<uint8_t> bytes = w.Build();
        return std::string(bytes.begin(), bytes.end());
    }
    void WriteParts(bool last = true) {
        put("long.cu2", Part(11, kCutsceneDataBuffers, 3));
        put("long1.cu2", Part(21));
        if (last)
            put("long2.cu2", Part(6));
    }
    // The file loaded and an instance of it playing at one frame a step.
    CutsceneInst* Start(CutsceneData** data = nullptr) {
        CutsceneData* d = CutsceneData_Load("long.cu2", &cursor, end);
        if (data)
            *data = d;
        CutsceneBump bump = {cursor, end};
        CutsceneInst* inst = d ? CutsceneInst_Create(d, nullptr, nullptr, "long", &bump, 1, nullptr,
                                                     nullptr, nullptr)
                               : nullptr;
        cursor = bump.cursor;
        if (inst) {
            inst->rate = 1.0f;
            CutsceneInst_Play(inst);
        }
        return inst;
    }
    // A frame of the game: the instances step, then the part service runs.
    static void Frame() {
        CutsceneInsts_StepAll(0, 1, 1.0f);
        CutsceneParts_Service();
    }
};

TEST_F(CutscenePartsTest, AStreamedFileKeepsItsPartBuffersAndItsNameAfterItsRecord) {
    WriteParts();
    for (int32_t buffering : {0, 1}) {
        Cutscene_PartBuffering = buffering;
        const uintptr_t start = cursor;
        CutsceneData* d = CutsceneData_Load("long.cu2", &cursor, end);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->partCount, 3);
        EXPECT_EQ(d->partBufferSize, 2048u + 1024u);
        EXPECT_STREQ(d->fileName, "long.cu2");
        ASSERT_NE(d->partBuffers[0], nullptr);
        EXPECT_EQ(d->partBuffers[1] != nullptr, buffering == 0);
        const auto* record = reinterpret_cast<const uint8_t*>(d);
        for (const uint8_t* b : d->partBuffers) {
            if (!b)
                continue;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
            EXPECT_GT(b, record);  // after the file and its record
            EXPECT_LE(b + d->partBufferSize, reinterpret_cast<const uint8_t*>(d->fileName));
        }
        if (d->partBuffers[1]) {
            EXPECT_GE(d->partBuffers[1], d->partBuffers[0] + d->partBufferSize);
        }
        EXPECT_GE(cursor, reinterpret_cast<uintptr_t>(d->fileName) + std::strlen("long.cu2") + 1);
        EXPECT_EQ(d->keptSize, cursor - reinterpret_cast<uintptr_t>(d->bytes));
        EXPECT_LE(start, reinterpret_cast<uintptr_t>(d->bytes));
        // Kept whole, or without room for the buffers: no part buffers, refused.
        uintptr_t whole = cursor;
        CutsceneData* kept = CutsceneData_Load("long.cu2", &whole, end, 1);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->partBuffers[0], nullptr);
        uintptr_t tight = whole;
        EXPECT_EQ(CutsceneData_Load("long.cu2", &tight, whole + (whole - cursor) + 64), nullptr);
        EXPECT_EQ(tight, whole);
    }
    char name[32];
    EXPECT_TRUE(CutsceneData_PartName("cut\\intro.cu2", 12, name, sizeof name));
    EXPECT_STREQ(name, "cut\\intro12.cu2");
    EXPECT_FALSE(CutsceneData_PartName("intro", 1, name, sizeof name));
    EXPECT_FALSE(CutsceneData_PartName("intro.cu2", 100, name, sizeof name));
    EXPECT_FALSE(CutsceneData_PartName("a_long_name.cu2", 1, name, 8));
}

TEST_F(CutscenePartsTest, PartsPlayOneAfterAnotherAndTheFirstPlaysAgainFromTheStart) {
    WriteParts();
    for (int32_t buffering : {0, 1}) {
        CutsceneInstResetForTests();
        CutsceneParts_Post = [](QoBgProcJob* job) {
            job->run(job);
            job->complete(job);
            return int32_t(1);
        };
        Cutscene_PartBuffering = buffering;
        CutsceneData* d = nullptr;
        CutsceneInst* inst = Start(&d);
        ASSERT_NE(inst, nullptr);
        ASSERT_TRUE(CutsceneInst_IsStreamed(inst));
        for (int32_t i = 0; i < 10; ++i)  // the countdown: no advance
            Frame();
        EXPECT_EQ(inst->time, 1.0f);
        // Two buffers: the second part loads while the file plays. One: only once
        // the file's part holds at its end, the buffer being free of it.
        EXPECT_EQ((inst->flagsA & kCutsceneNextPartReady) != 0, true) << buffering;
        std::vector<std::pair<int32_t, float>> seen;  // part, frame at each change of part
        int32_t part = 0;
        for (int32_t i = 0; i < 100 && (inst->flagsA & kCutsceneRunning); ++i) {
            Frame();
            if (inst->partIndex != part) {
                part = inst->partIndex;
                seen.emplace_back(part, inst->partTime);
                // Frame 1, plus a frame when it had to wait for the part.
                EXPECT_LE(inst->time, 2.0f) << buffering;
                EXPECT_EQ(CutsceneData_Header(inst->data)->frameCount, part == 1 ? 21.0f : 6.0f);
            }
        }
        const std::vector<std::pair<int32_t, float>> expected = {{1, 11.0f}, {2, 32.0f}};
        EXPECT_EQ(seen, expected) << buffering;
        EXPECT_FALSE(inst->flagsA & kCutsceneRunning);
        EXPECT_TRUE(CutsceneInst_IsFinished(inst));
        EXPECT_EQ(inst->partTime, 0.0f);
        // Played again: the first part, which no later part overwrote.
        CutsceneInst_Play(inst);
        EXPECT_EQ(inst->data, d);
        EXPECT_EQ(inst->partIndex, 0);
        EXPECT_EQ(CutsceneData_Header(inst->data)->frameCount, 11.0f);
        CutsceneInst_Destroy(inst);
    }
}

TEST_F(CutscenePartsTest, AMissingPartEndsThePlayAtThePartBefore) {
    WriteParts(false);
    CutsceneInst* inst = Start();
    ASSERT_NE(inst, nullptr);
    int32_t frames = 0;
    for (; frames < 200 && (inst->flagsA & kCutsceneRunning); ++frames)
        Frame();
    EXPECT_LT(frames, 200);  // not held for ever
    EXPECT_EQ(inst->partIndex, 1);
    EXPECT_EQ(inst->partLast, 1);
    EXPECT_TRUE(CutsceneInst_IsFinished(inst));
    CutsceneInst_Destroy(inst);
}

TEST_F(CutscenePartsTest, AJumpToTheEndLoadsTheLastPartAndStopsThere) {
    WriteParts();
    CutsceneInst* inst = Start();
    ASSERT_NE(inst, nullptr);
    for (int32_t i = 0; i < 12; ++i)
        Frame();
    ASSERT_EQ(inst->partIndex, 0);
    inst->flagsB |= kCutsceneJumpToEndAsked;
    int32_t frames = 0;
    for (; frames < 20 && inst->partIndex != 2; ++frames)
        Frame();
    EXPECT_EQ(inst->partIndex, 2);  // the second part dropped, the last one loaded
    EXPECT_EQ(inst->time, 5.0f);    // at its last frame
    Frame();
    EXPECT_TRUE(CutsceneInst_IsFinished(inst));
    // A step that may not load parts raises the part-wait switch instead.
    CutsceneInst_Play(inst);
    inst->flagsB |= kCutsceneJumpToEndAsked;
    CutsceneInst_Step(inst, 0, 0, 1.0f);
    EXPECT_EQ(CutsceneInst_PartWaitSwitch, 1);
    CutsceneInst_Destroy(inst);
}

TEST_F(CutscenePartsTest, AnInstanceDroppedWithItsListGetsNoPartLoaded) {
    WriteParts();
    static int32_t posts = 0;
    posts = 0;
    CutscenePartsTest_refuse = true;
    CutsceneParts_Post = [](QoBgProcJob*) {
        ++posts;
        return CutscenePartsTest_refuse ? int32_t(0) : int32_t(1);
    };
    CutsceneInst* inst = Start();
    ASSERT_NE(inst, nullptr);
    Frame();  // asks for the second part; the runner refuses, so it is asked again
    Frame();
    EXPECT_EQ(posts, 2);
    CutsceneInst_ClearFirstList();  // the level's instances go
    CutscenePartsTest_refuse = false;
    CutsceneParts_Service();
    EXPECT_EQ(posts, 2);
    EXPECT_FALSE(CutsceneParts_Loading());
}

}  // namespace
