// Collecting a level's sounds takes nothing from the heap: a counting
// operator new for this program (it has no other tests).
#include "game/flow/LevelSoundList.h"
#include "game/flow/tests/LevelSoundTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Counts calls, not bytes. It is atomic because operator new can be entered from more than one
// thread.
std::atomic<int64_t> g_levelSoundHeapNews{0};

void* LevelSoundHeap_take(std::size_t n) {
    g_levelSoundHeapNews.fetch_add(1, std::memory_order_relaxed);
    // A request for zero bytes asks for one: malloc(0) may return null, and a null here would be
    // taken for exhausted memory and abort the program.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    // Exhausted memory ends the program instead of throwing, and this goes for the nothrow forms
    // below as well.
    std::abort();
}

}  // namespace

// The replaced set is malloc and free underneath.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) { return LevelSoundHeap_take(n); }
void* operator new[](std::size_t n) { return LevelSoundHeap_take(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return LevelSoundHeap_take(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return LevelSoundHeap_take(n);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using LevelSoundListHeapTest = LevelSoundFixture;

TEST_F(LevelSoundListHeapTest, OnlyTheFirstCallMakesARecordAndNothingComesFromTheHeap) {
    MapAllGameSounds();
    Samples({"Victory", "exp_debris", "SuitChange"});
    // The vector takes its memory here, before the counter is first read, so it does not show up
    // in the measured difference. The ids run from 3 to 1102.
    std::vector<LevelSfxEntry> entries(1100);
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].sampleId = uint16_t(i + 3);
    LevelSfxSet levelSfx{entries.data(), int32_t(entries.size()), {}};
    world.levelSfx = &levelSfx;
    area.flags = kAreaFlagBonus;

    const int64_t before = g_levelSoundHeapNews.load();
    SoundUsedSet* first = Level_CollectSfx(&world);
    const int32_t setsAfterFirst = si->usedSets.count;
    SoundUsedSet* second = Level_CollectSfx(&world);
    // The count is taken before the first EXPECT, so whatever the test macros allocate stays out
    // of it.
    const int64_t news = g_levelSoundHeapNews.load() - before;

    EXPECT_EQ(news, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(setsAfterFirst, 1);
    EXPECT_EQ(si->usedSets.count, 1);
}

}  // namespace
