#include "dovidaz/Memory/FrameworkMemory.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qolisttemplate.h"
#include "davade/qocore/qomem.h"
#include "dovidaz/Support/Misc/StringMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

class FrameworkMemory : public ::testing::Test {
protected:
    static constexpr uint32_t kArena = 0x40000;
    static constexpr uint32_t kPool = 0x10000;

    void SetUp() override { ASSERT_TRUE(FrameworkArenaTake(&arena, kArena)); }
    void TearDown() override {
        FrameworkMemoryResetForTests();
        std::free(reinterpret_cast<void*>(arena.base));
    }

    bool StartUp(std::initializer_list<const char*> words) {
        std::vector<const char*> argv(words);
        return FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, kPool, int(argv.size()),
                                      argv.data());
    }

    FrameworkArena arena{};
    MemoryManager pool{kFrameworkPoolName};
};

TEST_F(FrameworkMemory, ArenaComesFromQoMemAllocWithItsEndRoundedDownToSixteen) {
    EXPECT_EQ(kFrameworkArenaDefaultSize, 0x8000000u);
    EXPECT_EQ(arena.cursor, arena.base);
    EXPECT_EQ(arena.size, kArena);
    EXPECT_EQ(arena.end, (arena.base + kArena) & ~uintptr_t(15));

    FrameworkArena odd{};
    ASSERT_TRUE(FrameworkArenaTake(&odd, 1001));
    EXPECT_EQ(odd.end % 16, 0u);
    EXPECT_LE(odd.end, odd.base + 1001);
    std::free(reinterpret_cast<void*>(odd.base));
}

TEST_F(FrameworkMemory, StartUpCarvesThePoolAndPublishesIt) {
    arena.cursor += 2;
    ASSERT_TRUE(StartUp({"zubo.exe"}));
    EXPECT_STREQ(pool.name, "GameFrameworkMemory1");
    EXPECT_EQ(pool.initialised, 1);
    EXPECT_EQ(pool.regionStart, arena.base + 4);
    EXPECT_EQ(arena.cursor, arena.base + 4 + kPool);
    EXPECT_EQ(pool.ownEnd, arena.cursor);
    EXPECT_EQ(pool.flags & MemoryManager::kFlagTracking, 0);
    EXPECT_EQ(g_frameworkPool, &pool);
    EXPECT_EQ(GetStringMemoryManager(), &pool);
    EXPECT_EQ(CMList<int*>::GetNodePool(), &pool);

    FrameworkMemoryResetForTests();
    EXPECT_EQ(g_frameworkPool, nullptr);
    EXPECT_EQ(g_stringMemoryManager, nullptr);
    EXPECT_EQ(CMListBase::GetDefaultNodePool(), nullptr);
}

TEST_F(FrameworkMemory, MemoryWordsSwitchTrackingAndVerifyOn) {
    const struct {
        std::initializer_list<const char*> words;
        uint8_t flags;
    } cases[] = {
        {{"zubo.exe", "memtrack"}, MemoryManager::kFlagTracking},
        {{"zubo.exe", "MEMVERIFY", "MemTrack"},
         MemoryManager::kFlagTracking | MemoryManager::kFlagVerify},
        {{"zubo.exe", "memverify"}, 0},  // verify alone does not track
    };
    for (const auto& c : cases) {
        MemoryManager m(kFrameworkPoolName);
        std::vector<const char*> argv(c.words);
        ASSERT_TRUE(FrameworkMemoryStartUp(&m, &arena.cursor, &arena.end, 0x1000, int(argv.size()),
                                           argv.data()));
        EXPECT_EQ(m.flags & (MemoryManager::kFlagTracking | MemoryManager::kFlagVerify), c.flags);
        FrameworkMemoryResetForTests();
    }
}

TEST_F(FrameworkMemory, AnArenaTooSmallForThePoolFails) {
    QoSetWarningHook([](const char*) {});
    uintptr_t before = arena.cursor;
    EXPECT_FALSE(FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, kArena * 2, 0, nullptr));
    QoSetWarningHook(nullptr);
    EXPECT_EQ(arena.cursor, before);
    EXPECT_EQ(g_frameworkPool, nullptr);
}

// Framework classes: a plain one, a 16-byte aligned one and a derived class
// deleted through its base.
struct Thing {
    FRAMEWORK_CLASS_ALLOCATION(Thing, g_frameworkPool)
    virtual ~Thing() = default;
    int32_t word = 7;
};

struct BigThing : Thing {
    char payload[60] = {};
};

struct alignas(16) VectorThing {
    FRAMEWORK_CLASS_ALLOCATION(VectorThing, g_frameworkPool)
    float v[8] = {1, 2, 3, 4};
};

int BucketOf(size_t size) { return int((size + 3) / 4) - 1; }

TEST_F(FrameworkMemory, ClassesComeFromTheirPoolWithTheirExactSize) {
    ASSERT_TRUE(StartUp({}));
    auto inRegion = [this](const void* p) {
        auto a = reinterpret_cast<uintptr_t>(p);
        return a >= pool.regionStart && a < pool.ownEnd;
    };
    Thing* thing = new Thing;
    Thing* big = new BigThing;
    VectorThing* vec = new VectorThing;
    ASSERT_TRUE(thing && big && vec);
    EXPECT_TRUE(inRegion(thing) && inRegion(big) && inRegion(vec));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(vec) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(thing) % alignof(Thing), 0u);
    EXPECT_EQ(thing->word, 7);

    delete thing;
    delete big;  // the sized delete hands over the derived size
    delete vec;
    EXPECT_EQ(pool.bucketCounts[BucketOf(sizeof(Thing))], 1u);
    EXPECT_EQ(pool.bucketCounts[BucketOf(sizeof(BigThing))], 1u);
    EXPECT_EQ(pool.bucketCounts[BucketOf(sizeof(VectorThing))], 1u);
    EXPECT_EQ(pool.poolBlockCount, 3);
    EXPECT_EQ(new Thing, thing);  // the bucket serves it again
}

TEST_F(FrameworkMemory, AnExhaustedPoolMakesNewYieldNull) {
    MemoryManager tiny("Tiny");
    ASSERT_TRUE(tiny.CarveRegion(&arena.cursor, &arena.end, 8));
    g_frameworkPool = &tiny;
    QoSetWarningHook([](const char*) {});
    Thing* thing = new BigThing;
    QoSetWarningHook(nullptr);
    EXPECT_EQ(thing, nullptr);
}

}  // namespace
