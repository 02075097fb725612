/*
 * Follows route and failure records in a path cache through creation and destruction, reading the
 * nav pool's in-use state to see that blocks come back. The tests share the fixture's pools, so
 * the order matters: a cache must be destroyed, or a block freed, before the pool is asked whether
 * everything was returned.
 */
#include "dovidaz/ai/NavRoutes.h"

#include "dovidaz/ai/tests/navkit.h"

namespace {

using PathCacheTest = GraphTest;

TEST_F(PathCacheTest, AnEmptyCacheFreesNothing) {
    const int64_t before = pools.nav.InUse();
    alignas(AIPathCache) unsigned char block[sizeof(AIPathCache)];
    // Placement new on a stack buffer lets the test choose the moment of destruction and takes no
    // pool memory for the cache object itself.
    AIPathCache* cache = new (block) AIPathCache;
    EXPECT_EQ(cache->reserved, 0u);
    cache->~AIPathCache();
    EXPECT_EQ(cache->routes.head, nullptr);
    EXPECT_EQ(cache->routes.tail, nullptr);
    EXPECT_EQ(cache->routes.count, 0);
    EXPECT_EQ(cache->failures.head, nullptr);
    EXPECT_EQ(cache->failures.tail, nullptr);
    EXPECT_EQ(cache->failures.count, 0);
    EXPECT_EQ(pools.nav.InUse(), before);
}

TEST_F(PathCacheTest, RecordsStartWithTheirTimesAndDestructionReturnsEveryBlock) {
    // The edges are only stored as pointer values, so nothing may read through these made-up
    // addresses.
    ConvexEdge* const edges[3] = {reinterpret_cast<ConvexEdge*>(uintptr_t(0x100)),
                                  reinterpret_cast<ConvexEdge*>(uintptr_t(0x200)),
                                  reinterpret_cast<ConvexEdge*>(uintptr_t(0x300))};
    int asker = 0;
    {
        // The inner scope ends the cache's life before the pool is checked below.
        AIPathCache cache;
        const AIPathKey key{nullptr, nullptr, 3, 4, 0.5f, 0};
        AIPathCacheEntry* entry = AIPathCache_AddEntry(&cache.routes, key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->holdTime, 5.0f);
        EXPECT_EQ(entry->timeLeft, 5.0f);
        EXPECT_EQ(entry->key.capabilityFlags, 3u);
        EXPECT_EQ(entry->key.zoneMask, 4u);
        // A new record already has one user, with a null address and the record's own 5 seconds;
        // later users join at the tail.
        ASSERT_EQ(entry->users.Count(), 1);
        EXPECT_EQ(entry->users.Head()->timeLeft, 5.0f);
        EXPECT_EQ(entry->users.Head()->user, nullptr);
        for (ConvexEdge* e : edges)
            ASSERT_NE(entry->items.AddTail(e), nullptr);
        ASSERT_NE(AIPathCacheUsers_Add(&entry->users, 2.0f, &asker), nullptr);
        EXPECT_EQ(entry->users.Tail()->user, &asker);
        AIPathCache_AddEntry(&cache.routes, AIPathKey{});
        EXPECT_EQ(cache.routes.Tail()->key.capabilityFlags, 0u);

        AIPathCacheFailure* failure = AIPathCache_AddFailure(&cache.failures, key);
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(failure->holdTime, 1.0f);
        EXPECT_EQ(failure->timeLeft, 1.0f);
        EXPECT_EQ(failure->users.Count(), 1);
        AIPathCacheUsers_Add(&failure->users, 5.0f, &asker);
        EXPECT_GT(pools.nav.InUse(), 0);
    }
    EXPECT_TRUE(pools.nav.AllReturned());
}

TEST_F(PathCacheTest, PoolFreesGiveBackBlocksOfTheirRecordSizes) {
    const struct {
        int32_t size;
        void (*free)(void*);
    } cases[] = {
        {int32_t(sizeof(AIPathCacheUser)), AIPool_FreeUserNode},
        {int32_t(sizeof(AIPathCacheEntry)), AIPool_FreeRouteRecord},
        {int32_t(sizeof(AIPathCacheFailure)), AIPool_FreeFailureRecord},
    };
    for (const auto& c : cases) {
        void* block = g_aiNavPool->AllocMem(c.size, 16, nullptr);
        ASSERT_NE(block, nullptr);
        c.free(block);
        // Checking inside the loop ties a failure to one record type, identified by the printed
        // size.
        EXPECT_TRUE(pools.nav.AllReturned()) << c.size;
        c.free(nullptr);  // nothing to give back
    }
}

}  // namespace
