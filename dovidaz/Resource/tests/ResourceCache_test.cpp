/*
 * Runs the resource cache against one small pool and a loader with four entries. SetUp builds the
 * pool, hands it to the framework and string memory, then initialises the loader, whose root cache
 * the tests use as "Global"; TearDown undoes this through the reset functions. Keys lead to
 * entries, entries to resources, and handles count references on entries, so that the first one
 * loads and the last one unloads and frees. The tests read the results from the loader's free
 * list, the cache lists, the load and unload counts and the collected warnings. The last test does
 * the same work from a background job and the main thread together.
 */
#include "davade/pc/qoreport.h"
#include "davade/pc/qoshutdown.h"
#include "davade/qo3d/qorenderlock.h"
#include "davade/qocore/qobgproc.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Resource/NamedNode.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Support/Misc/StringMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace {

// Filled by the warning hook that SetUp installs. The hook is a lambda without captures, so it can
// reach a global but not a member of the fixture.
std::vector<std::string> g_cacheWarnings;
// Has static storage because it is linked into the loader's cache list as leftover content, to
// show that making the loader afresh empties the list.
CSListLinkBase g_resourceLoaderTestLink;

// Four entries are few enough for a test to use up the whole table, and a free list back at four
// shows that nothing is still held.
struct ResourceCacheTest : ::testing::Test {
    static constexpr uint32_t kRegion = 0x20000;
    static constexpr int32_t kEntries = 4;

    void SetUp() override {
        g_cacheWarnings.clear();
        QoSetWarningHook([](const char* line) { g_cacheWarnings.emplace_back(line); });
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
        uintptr_t end = cursor + kRegion;
        // The carve takes 16 bytes less than the block, which leaves room for the start to be
        // aligned. The pool needs both the carve and Init before the loader is given it below.
        ASSERT_TRUE(pool.CarveRegion(&cursor, &end, kRegion - 16));
        pool.Init();
        g_frameworkPool = &pool;
        SetStringMemoryManager(&pool);
        ASSERT_TRUE(g_resourceLoader.Init(&pool, kEntries));
        global = g_resourceLoader.rootCache;
    }
    void TearDown() override {
        // The hook goes first, so warnings raised by the resets below are not collected. The
        // loader is then reset while the pool it allocated from still exists.
        QoSetWarningHook(nullptr);
        ResourceLoaderResetForTests();
        QoShutdownResetForTests();
        FrameworkMemoryResetForTests();
    }

    // With the defaults a key has no folder and no flags, so a lookup with it stays in the named
    // cache and does not go on to the parents.
    ResourceKey Key(const char* name, int32_t kind, ResourceCache* cache, uint8_t flags = 0,
                    const char* folder = nullptr) {
        ResourceKey key;
        return key.Init(name, folder, kind, cache, flags);
    }

    // Members are destroyed in reverse order of declaration, so the block has to stay declared
    // before the pool that manages it.
    std::unique_ptr<uint8_t[]> block{new uint8_t[kRegion]};  // outlives the pool
    MemoryManager pool{"resource caches"};
    ResourceCache* global = nullptr;
};

TEST_F(ResourceCacheTest, InitMakesTheGlobalCacheAndFreeEntries) {
    ASSERT_NE(global, nullptr);
    EXPECT_STREQ(global->name, "Global");
    EXPECT_EQ(global->parent, nullptr);
    EXPECT_EQ(global->dataPool, &pool);
    EXPECT_EQ(global->pakPool, &pool);
    EXPECT_EQ(g_resourceLoader.caches.GetCount(), 1);
    EXPECT_EQ(g_resourceLoader.entryCount, kEntries);
    ASSERT_EQ(g_resourceLoader.freeList.GetCount(), kEntries);
    // Unused entries carry kind -1 and null pointers. Later tests count on finding entries in this
    // state when they take them from the free list.
    for (ResourceEntry* e = g_resourceLoader.freeList.Head(); e; e = e->Next()) {
        EXPECT_EQ(e->kind, -1);
        EXPECT_EQ(e->cache, nullptr);
        EXPECT_EQ(e->resource, nullptr);
        EXPECT_EQ(e->refCount, 0);
    }
}

// Global cannot go while Level is its child, and Level cannot go while it holds an entry, so the
// tree has to be taken down from the leaves upwards.
TEST_F(ResourceCacheTest, CachesFormATreeAndGoOnlyWhenEmpty) {
    ResourceCache* level =
        ResourceCache::Create(&g_resourceLoader, "Level", global, nullptr, nullptr);
    // A null parent puts the cache beside Global rather than under it. The loader then lists three
    // caches, while Global counts one child.
    ResourceCache* tools =
        ResourceCache::Create(&g_resourceLoader, "Tools", nullptr, nullptr, nullptr);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(tools, nullptr);
    EXPECT_STREQ(level->name, "Level");
    EXPECT_EQ(level->parent, global);
    EXPECT_EQ(tools->parent, nullptr);  // the root cache's parent
    EXPECT_EQ(global->childCount, 1);
    EXPECT_EQ(g_resourceLoader.caches.GetCount(), 3);

    // Refused while it has children, or entries.
    EXPECT_FALSE(ResourceCache::DestroyEntry(&g_resourceLoader, &global));
    ResourceEntry* entry = ResourceCache::CreateEntry(Key("a.tex", kResourceTexture, level));
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(ResourceCache::DestroyEntry(&g_resourceLoader, &level));
    // One warning for each refusal: Global because of its child, Level because of its entry. A
    // refusal also leaves the caller's pointer as it was.
    EXPECT_EQ(g_cacheWarnings.size(), 2u);
    EXPECT_NE(level, nullptr);

    // CreateEntry gives the entry without a counted reference. The handle raises the count from 0
    // to 1, so its Reset brings it back to 0 and empties Level's texture list, which the next
    // destruction needs.
    ResourceEntryPtr handle(entry);
    handle.Reset();  // the last reference frees the entry
    EXPECT_EQ(level->lists[kResourceTexture].GetCount(), 0);
    // The cache is passed by the address of the pointer, which is set to null on success. Global's
    // child count drops as well, and that is what lets Global itself be destroyed further down.
    EXPECT_TRUE(ResourceCache::DestroyEntry(&g_resourceLoader, &level));
    EXPECT_EQ(level, nullptr);
    EXPECT_EQ(global->childCount, 0);
    EXPECT_EQ(g_resourceLoader.caches.GetCount(), 2);
    EXPECT_TRUE(ResourceCache::DestroyEntry(&g_resourceLoader, &tools));
    EXPECT_TRUE(ResourceCache::DestroyEntry(&g_resourceLoader, &global));
    EXPECT_EQ(g_resourceLoader.rootCache, nullptr);
}

TEST_F(ResourceCacheTest, EntriesCreateTheirKindWithSerialNumbers) {
    // Indexed by kind number, so the order here has to follow the numbering of the kinds from 0 to
    // 7.
    const std::string kinds[] = {
        typeid(SceneResource).name(),    typeid(CharacterResource).name(),
        typeid(AnimResource).name(),     typeid(SFXResource).name(),
        typeid(PakFileResource).name(),  typeid(TextureResource).name(),
        typeid(MaterialResource).name(), typeid(CharSysProjectFileResource).name(),
    };
    // Starting from 0 with a strict comparison shows that serials rise from entry to entry and
    // that none of them is 0.
    uint16_t serial = 0;
    for (int32_t kind = 0; kind < kResourceKindCount; ++kind) {
        // This entry stands on the stack, outside the loader's table. It never passes through the
        // free list, and the test deletes its resource itself.
        ResourceEntry entry;
        const ResourceKey key = Key("Chars\\Hero.x", kind, global, 0, "chars\\");
        entry.CreateResource(key);
        ASSERT_NE(entry.resource, nullptr);
        EXPECT_EQ(typeid(*entry.resource).name(), kinds[kind]);
        EXPECT_EQ(entry.resource->kind, kind);
        EXPECT_EQ(entry.resource->state, kResourceUnloaded);
        EXPECT_EQ(entry.resource->fileNameHash, key.nameHash);
        EXPECT_EQ(entry.resource->pakNameHash, key.folderHash);
        EXPECT_EQ(entry.cache, global);
        EXPECT_EQ(entry.kind, kind);
        EXPECT_GT(entry.serial, serial);
        serial = entry.serial;
        delete entry.resource;
    }
    ResourceEntry other;
    // Kind 8 is one past the last kind, so no resource is made.
    other.CreateResource(Key("x", 8, global));
    EXPECT_EQ(other.resource, nullptr);

    // The table runs out: no entry, a warning, and an empty lookup stays empty.
    for (int i = 0; i < kEntries; ++i)
        ASSERT_NE(ResourceCache::CreateEntry(Key("same", kResourceSfx, global)), nullptr);
    // The loop above asked for one and the same key four times and got four entries, because
    // CreateEntry does not look for an existing one. The next request is therefore the fifth on a
    // table of four. Clearing the list makes the count of one belong to that request alone.
    g_cacheWarnings.clear();
    EXPECT_EQ(ResourceCache::CreateEntry(Key("more", kResourceSfx, global)), nullptr);
    EXPECT_EQ(g_cacheWarnings.size(), 1u);
    EXPECT_EQ(ResourceCache::FindOrCreate(Key("more", kResourceSfx, global), false).entry, nullptr);
}

// Both caches hold an entry with the same name and kind but a different folder, so the folder and
// the search flag decide which of them a lookup gives.
TEST_F(ResourceCacheTest, LookupsGoToTheParentsWhileTheKeyAllows) {
    ResourceCache* level =
        ResourceCache::Create(&g_resourceLoader, "Level", global, nullptr, nullptr);
    ResourceEntry* inGlobal =
        ResourceCache::CreateEntry(Key("hero.anm", kResourceAnim, global, 0, "chars\\"));
    ResourceEntry* inLevel =
        ResourceCache::CreateEntry(Key("hero.anm", kResourceAnim, level, 0, "other\\"));
    ASSERT_NE(inLevel, nullptr);
    // Held, so that the lookups' handles never drop the last reference.
    const ResourceEntryPtr holdGlobal(inGlobal), holdLevel(inLevel);

    // This key has no folder and still matches the entry made with the folder "other\\": without a
    // folder, name and kind are enough.
    EXPECT_EQ(ResourceCache::Find(level, Key("hero.anm", kResourceAnim, level), false).entry,
              inLevel);
    // Level's own entry is passed over because its folder differs. The flag lets the search go on
    // to Global, where the folder matches.
    const ResourceKey inFolder =
        Key("hero.anm", kResourceAnim, level, kResourceKeySearchParents, "chars\\");
    EXPECT_EQ(ResourceCache::FindOrCreate(inFolder, true).entry, inGlobal);
    // The same key without the flag stops at Level. Two of the four entries are free at this
    // point, yet the result is empty, so with true as second argument nothing is created.
    ResourceKey noParents = inFolder;
    noParents.flags = 0;
    EXPECT_EQ(ResourceCache::FindOrCreate(noParents, true).entry, nullptr);
    EXPECT_EQ(ResourceCache::Find(level, Key("hero.anm", kResourceScene, level), false).entry,
              nullptr);  // another kind's list
    // A kind outside the known range gives an empty handle instead of reaching for a list that
    // does not exist.
    EXPECT_EQ(ResourceCache::Find(level, Key("hero.anm", 12, level), false).entry, nullptr);
    // The lookups' handles were released again.
    EXPECT_EQ(inGlobal->refCount, 1);
    EXPECT_EQ(inLevel->refCount, 1);
    // One load for each of the two holding handles, made as its entry went from 0 to 1. The
    // lookups' handles found a count of 1 already and caused no load.
    EXPECT_EQ(g_resourceCallCounts[kResourceAnim].loads, 2);
    EXPECT_EQ(g_resourceCallCounts[kResourceAnim].unloads, 0);
}

// The file does not exist, so the load fails, but the call counts still record each attempt. This
// lets the test follow loads and unloads without any data.
TEST_F(ResourceCacheTest, HandlesLoadOnFirstAndUnloadOnLastReference) {
    ResourceEntry* entry = ResourceCache::CreateEntry(Key("t.tex", kResourceTexture, global));
    const ResourceCallCounts& calls = g_resourceCallCounts[kResourceTexture];
    {
        ResourceEntryPtr first(entry);
        ResourceEntryPtr second;
        second.Assign(first);
        EXPECT_EQ(entry->refCount, 2);
        EXPECT_EQ(calls.loads, 1);
        // Both handles already share the entry, so this assignment must leave the count at 2 in
        // the end.
        second.Assign(first);  // the same entry again: never unloaded in between
        EXPECT_EQ(calls.unloads, 0);
        first.Reset();
        EXPECT_EQ(first.entry, nullptr);
        EXPECT_NE(entry->resource, nullptr);  // no such file: unloaded, but still held
        EXPECT_EQ(entry->resource->state, kResourceUnloaded);
    }
    // The one unload came when second left the block and the count went from 1 to 0. The entry is
    // then back in the free list.
    EXPECT_EQ(calls.unloads, 1);
    EXPECT_EQ(g_resourceLoader.freeList.GetCount(), kEntries);

    // While shutting down, handles keep their references.
    entry = ResourceCache::CreateEntry(Key("t.tex", kResourceTexture, global));
    {
        ResourceEntryPtr handle(entry);
        // Set after the handle has taken its reference, so that only the release in the destructor
        // meets the flag. The count stays at 1.
        g_resourceLoader.shuttingDown = 1;
    }
    EXPECT_EQ(entry->refCount, 1);
    g_resourceLoader.shuttingDown = 0;
}

TEST_F(ResourceCacheTest, ProjectObjectsAreSetWithoutAFile) {
    ResourceEntry* entry =
        ResourceCache::CreateEntry(Key("a.csp", kResourceCharSysProject, global));
    ResourceEntryPtr handle(entry);
    int object = 0;
    EdClassInfo classInfo{};  // no interface: nothing to delete
    handle.SetProjectObject(&object, &classInfo);
    EXPECT_EQ(handle.GetCharSysProject(), &object);
    auto* project = static_cast<CharSysProjectFileResource*>(entry->resource);
    EXPECT_EQ(project->classInfo, &classInfo);
    EXPECT_EQ(project->state, kResourceLoaded);
    // This also drops the pointer to object before the test ends. The locals object and classInfo
    // are destroyed before handle, which was declared ahead of them.
    handle.SetProjectObject(nullptr, nullptr);  // unloaded, nothing new
    EXPECT_EQ(project->state, kResourceUnloaded);
    EXPECT_EQ(handle.GetCharSysProject(), nullptr);

    ResourceEntryPtr texture(ResourceCache::CreateEntry(Key("t", kResourceTexture, global)));
    texture.SetProjectObject(&object, &classInfo);  // another kind: nothing
    EXPECT_EQ(texture.GetCharSysProject(), nullptr);
}

TEST_F(ResourceCacheTest, AnimSetsAreProjectObjectsOfTheAnimSetClass) {
    ResourceEntry* entry =
        ResourceCache::CreateEntry(Key("new.as", kResourceCharSysProject, global));
    ResourceEntryPtr handle(entry);
    auto* project = static_cast<CharSysProjectFileResource*>(entry->resource);
    int set = 0;
    EXPECT_EQ(handle.SetAnimSet(&set), &set);
    EXPECT_EQ(project->state, kResourceLoaded);
    EXPECT_EQ(project->object, &set);
    // Compared with a lookup by name rather than a fixed pointer, so the check holds whether or
    // not the class is registered in this fixture.
    EXPECT_EQ(project->classInfo, g_edClassRegistry.FindClass("Character Anim Set"));
    EXPECT_EQ(handle.GetCharSysProject(), &set);
    // A null set unloads and leaves nothing.
    EXPECT_EQ(handle.SetAnimSet(nullptr), nullptr);
    EXPECT_EQ(project->state, kResourceUnloaded);
    EXPECT_EQ(project->classInfo, nullptr);

    // An empty handle, and a resource of another kind, are left alone.
    ResourceEntryPtr empty;
    EXPECT_EQ(empty.SetAnimSet(&set), nullptr);
    ResourceEntryPtr texture(ResourceCache::CreateEntry(Key("t", kResourceTexture, global)));
    EXPECT_EQ(texture.SetAnimSet(&set), nullptr);
    EXPECT_EQ(texture.GetCharSysProject(), nullptr);
}

TEST_F(ResourceCacheTest, TheLoaderIsMadeOnceAndInitUsesIt) {
    // Init has made it: later calls give the same loader and change nothing.
    ResourceLoader* loader = ResourceLoader::GetSingleton(nullptr);
    EXPECT_EQ(loader, &g_resourceLoader);
    EXPECT_EQ(loader->allocator, &pool);
    EXPECT_EQ(loader->caches.GetCount(), 1);
    EXPECT_EQ(loader->freeList.GetCount(), kEntries);

    // Made afresh: two empty lists, a clear shut-down word, the pool kept.
    ResourceLoaderResetForTests();
    // A nonzero word and a linked node are put in first, so the checks below show that
    // GetSingleton really clears them and does not just find them empty.
    g_resourceLoader.shuttingDown = 1;
    g_resourceLoader.caches.InsertAfter(&g_resourceLoaderTestLink, nullptr);
    EXPECT_EQ(ResourceLoader::GetSingleton(&pool), &g_resourceLoader);
    EXPECT_EQ(g_resourceLoader.caches.GetCount(), 0);
    EXPECT_EQ(g_resourceLoader.freeList.GetCount(), 0);
    EXPECT_EQ(g_resourceLoader.shuttingDown, 0);
    EXPECT_EQ(g_resourceLoader.allocator, &pool);

    // Another loader is not set up.
    ResourceLoader other;
    // Init works only for the global loader: for any other object it returns false and leaves the
    // entry count at 0.
    EXPECT_FALSE(other.Init(&pool, 2));
    EXPECT_EQ(other.entryCount, 0);
}

// String memory and framework memory are the same pool here, so nodes and their names both show in
// its cursor.
TEST_F(ResourceCacheTest, NamedNodes) {
    DynamicString rootName("root");
    NamedNode* root = NamedNode_Init(&rootName);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(rootName.CStr(), nullptr);  // the given string is freed
    EXPECT_STREQ(root->name.CStr(), "root");
    EXPECT_EQ(root->words[0], 0u);
    NamedNode* nodes[4];
    const char* names[] = {"a", "leaf", "b", "leaf"};
    for (int i = 0; i < 4; ++i) {
        DynamicString name(names[i]);
        nodes[i] = NamedNode_Init(&name);
    }
    // A null position appends to the list. If it put b ahead of a, the depth-first search below
    // would reach nodes[3] before nodes[1].
    root->children.InsertAfter(nodes[0], nullptr);  // root(a(leaf) b(leaf))
    nodes[0]->children.InsertAfter(nodes[1], nullptr);
    root->children.InsertAfter(nodes[2], nullptr);
    nodes[2]->children.InsertAfter(nodes[3], nullptr);

    const DynamicString leaf("LEAF"), b("b"), none("none");
    // Names are compared without regard to case, and the second lookup shows that the start node
    // itself takes part in the search.
    EXPECT_EQ(NamedNode_Find(root, leaf), nodes[1]);  // depth first
    EXPECT_EQ(NamedNode_Find(nodes[3], leaf), nodes[3]);
    EXPECT_EQ(NamedNode_Find(root, b), nodes[2]);
    EXPECT_EQ(NamedNode_Find(root, none), nullptr);

    // Five more nodes are made and destroyed after the tree has gone. The cursor must not move, so
    // they and their names have to come from blocks given back earlier.
    const uintptr_t cursor = pool.ownCursor;
    NamedNode_Destroy(root);  // and every child
    for (int i = 0; i < 5; ++i) {
        DynamicString name("again");
        NamedNode_Destroy(NamedNode_Init(&name));
    }
    EXPECT_EQ(pool.ownCursor, cursor);
}

// A background job (holding render lock 0, as the runner does) and the frames
// acquire and release entries of one cache at the same time: the lists,
// counts and free entries stay whole, and neither side waits on the other's
// render lock.
struct ResourceCacheSharedJob {
    // Has to stay the first member: the job function gets a pointer to it and casts that to the
    // whole structure.
    QoBgProcJob job;
    ResourceCacheTest* test;
    std::atomic<int32_t> started{0};
    std::atomic<int32_t> stop{0};
    // Not atomic: the job alone changes it while running, and the test reads it after waiting for
    // the queue.
    int32_t rounds = 0;
};

TEST_F(ResourceCacheTest, BackgroundJobsAndFramesShareTheCaches) {
    ASSERT_GE(bgProcInit(), 0);
    // Static storage keeps the job's data in place if an ASSERT leaves the test early. It also
    // keeps old values between runs, hence the resets that follow.
    static ResourceCacheSharedJob shared;
    shared.test = this;
    shared.started.store(0);
    shared.stop.store(0);
    shared.rounds = 0;
    shared.job.run = [](QoBgProcJob* job) {
        auto* s = reinterpret_cast<ResourceCacheSharedJob*>(job);
        // The two sides use three names, a in common, b for the frames and c for the job, which
        // fit in the table of four entries.
        const ResourceKey a = s->test->Key("a.sfx", kResourceSfx, s->test->global);
        const ResourceKey c = s->test->Key("c.sfx", kResourceSfx, s->test->global);
        s->started.store(1);
        // Goes on until stop is set and at least 100 rounds are done. If stop comes at round 40,
        // the job still runs the other 60, so a slow start cannot make the count too small.
        while (!s->stop.load() || s->rounds < 100) {
            ResourceEntryPtr first, second;
            ResourceCache::Acquire(first, a, false);
            ResourceCache::Acquire(second, c, false);
            ResourceEntryPtr found = ResourceCache::Find(s->test->global, a, false);
            if (!found.entry || found.entry != first.entry)
                return;  // counted short: the test fails below
            ++s->rounds;
        }
    };
    shared.job.complete = nullptr;
    ASSERT_EQ(bgProcPost(&shared.job), 1);
    while (!shared.started.load())
        std::this_thread::yield();

    const ResourceKey a = Key("a.sfx", kResourceSfx, global);
    const ResourceKey b = Key("b.sfx", kResourceSfx, global);
    for (int32_t frame = 0; frame < 2000; ++frame) {
        // Lock 1 is held during the acquisitions while the job's runner holds lock 0. The handles
        // themselves are released at the end of the loop body, after this lock has been given up.
        QoRenderLock(1, 1);  // the frame's own render work goes on meanwhile
        ResourceEntryPtr first, second;
        ResourceCache::Acquire(first, a, false);
        ResourceCache::Acquire(second, b, false);
        ASSERT_NE(first.entry, nullptr);
        ASSERT_NE(second.entry, nullptr);
        EXPECT_GE(first.GetRefCount(), 1);
        QoRenderLock(1, 0);
    }
    // Must come before the wait below, as the job does not finish until it sees this value.
    shared.stop.store(1);
    QoJobQueueSync(bgProcQueue());
    EXPECT_TRUE(bgProcStop(2000));

    EXPECT_GE(shared.rounds, 100);
    // All handles are gone on both sides, so a missing free entry, a leftover in the list or a
    // nonzero count would mean that an update was lost between the threads.
    EXPECT_EQ(g_resourceLoader.freeList.GetCount(), kEntries);
    EXPECT_EQ(global->lists[kResourceSfx].GetCount(), 0);
    for (int32_t i = 0; i < kEntries; ++i)
        EXPECT_EQ(g_resourceLoader.entries[i].refCount, 0);
}

}  // namespace
