/*
 * Exercises resource keys, counted resource entries with their handles, and the CharSysProject and
 * pak file resources. The fixture carves one small memory pool, gives it to a cache, hooks both
 * into the global loader and resets the globals after each test. Most entry tests use a fake
 * resource that reports its calls into a counter struct held by the fixture, so the numbers can
 * still be read once the resource is deleted. Warnings land in a global vector, which the key
 * tests check for refusals.
 */
#include "dovidaz/Resource/ResourceLoader.h"

#include "davade/pc/qoreport.h"
#include "davade/pc/qoshutdown.h"
#include "davade/qocore/qostrhash.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_warnings;
void CaptureWarning(const char* line) { g_warnings.emplace_back(line); }

// A resource that counts its loads, unloads and deletions.
struct Counts {
    int loads = 0;
    int unloads = 0;
    int deletes = 0;
};

// The counters sit outside the object because the destructor adds to them too: a test reads the
// deletion count when the resource no longer exists.
class CountingResource : public Resource {
public:
    CountingResource(ResourceEntry* owner, Counts* counts)
        : Resource(owner, kResourceTexture), counts_(counts) {}
    ~CountingResource() override { ++counts_->deletes; }
    bool Load() override {
        ++counts_->loads;
        state = kResourceLoaded;
        return true;
    }
    bool Unload() override {
        ++counts_->unloads;
        state = kResourceUnloaded;
        return true;
    }

private:
    Counts* counts_;
};

struct ResourceTest : ::testing::Test {
    static constexpr uint32_t kRegion = 0x10000;

    void SetUp() override {
        g_warnings.clear();
        QoSetWarningHook(CaptureWarning);
        cursor = reinterpret_cast<uintptr_t>(block.get());
        end = cursor + kRegion;
        // Requests 65536 - 16 = 65520 bytes, which leaves 16 bytes of slack in the block. A failed
        // ASSERT here ends SetUp at once, and gtest then skips the test body, so no test runs on a
        // pool without a region.
        ASSERT_TRUE(pool.CarveRegion(&cursor, &end, kRegion - 16));
        pool.Init();
        g_frameworkPool = &pool;
        // Both pools of the cache are the same manager, so the tests can watch memory come back by
        // allocating from pool again.
        cache.dataPool = cache.pakPool = &pool;
        g_resourceLoader.rootCache = &cache;
    }
    void TearDown() override {
        // The hook goes first, so a warning raised during the resets below is not collected.
        QoSetWarningHook(nullptr);
        ResourceLoaderResetForTests();
        QoShutdownResetForTests();
        FrameworkMemoryResetForTests();
    }

    // An entry of the cache's texture list holding a counting resource.
    ResourceEntry* CachedEntry(ResourceEntry* entry) {
        // Kind and cache must agree with the list the entry is put in below: the tests expect that
        // list to be empty once the entry is freed.
        entry->kind = kResourceTexture;
        entry->cache = &cache;
        entry->resource = new CountingResource(entry, &counts);
        cache.lists[kResourceTexture].InsertAfter(entry, nullptr);
        return entry;
    }

    // Members are destroyed in reverse order of declaration, so the pool goes before the bytes it
    // manages.
    std::unique_ptr<uint8_t[]> block{new uint8_t[kRegion]};  // outlives the pool
    uintptr_t cursor = 0, end = 0;
    MemoryManager pool{"resources"};
    ResourceCache cache;
    Counts counts;
};

// ---------------------------------------------------------------------------
// Keys

TEST_F(ResourceTest, KeyCanonicalNameAndRelativeName) {
    ResourceKey key;
    key.Init("Chars/Hero/Hero.anm", "chars/hero/", kResourceAnim, nullptr, 5);
    // Init lowers the case and turns slashes into backslashes. The hashes are those of the
    // canonical text, so different spellings of one path hash alike.
    EXPECT_STREQ(key.name, "chars\\hero\\hero.anm");
    EXPECT_STREQ(key.folder, "chars\\hero\\");
    EXPECT_STREQ(key.relativeName, "hero.anm");
    EXPECT_EQ(key.nameHash, QoStrHash("chars\\hero\\hero.anm"));
    EXPECT_EQ(key.folderHash, QoStrHash("chars\\hero\\"));
    EXPECT_EQ(key.kind, kResourceAnim);
    EXPECT_EQ(key.flags, 5);
    EXPECT_EQ(key.cache, &cache);  // the loader's default cache

    // The folder is cut after its last separator and then taken off the front of the name.
    // "CHARS\HERO\hero.pak" becomes "chars\hero\", and dropping those 11 characters leaves
    // "hero.anm". A folder that is not a prefix, is null or is empty gives an empty relative name.
    const struct {
        const char* folder;
        const char* relative;
    } cases[] = {
        {"levels\\", ""},                       // another folder
        {"CHARS\\HERO\\hero.pak", "hero.anm"},  // the folder part of a pak path
        {"chars\\", "hero\\hero.anm"},
        {"stuff.pak", "chars\\hero\\hero.anm"},  // no folder part: all of the name
        {nullptr, ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The same key is used again for each case, so a relative name left over from the previous
        // case would show up as a failure.
        key.Init("Chars/Hero/Hero.anm", c.folder, kResourceAnim, nullptr, 0);
        EXPECT_STREQ(key.relativeName, c.relative) << (c.folder ? c.folder : "null");
    }

    ResourceCache other;
    key.Init(nullptr, nullptr, kResourcePakFile, &other, 0);
    EXPECT_STREQ(key.name, "");
    EXPECT_EQ(key.nameHash, 0);
    EXPECT_EQ(key.folderHash, 0);
    EXPECT_EQ(key.cache, &other);
    EXPECT_TRUE(g_warnings.empty());
}

TEST_F(ResourceTest, KeyRefusesTextsLongerThan127Characters) {
    ResourceKey key;
    // 127 characters is the longest text a key keeps; one more is refused.
    const std::string fits(127, 'a');
    key.Init(fits.c_str(), nullptr, 0, nullptr, 0);
    EXPECT_EQ(std::string(key.name), fits);
    EXPECT_TRUE(g_warnings.empty());

    const std::string tooLong(128, 'a');
    // The name has 128 characters and the folder 129. Each is refused by itself, hence two
    // warnings, and is stored as empty text instead of being shortened.
    key.Init(tooLong.c_str(), (tooLong + "\\").c_str(), 0, nullptr, 0);
    EXPECT_STREQ(key.name, "");
    EXPECT_EQ(key.nameHash, 0);
    EXPECT_STREQ(key.folder, "");
    EXPECT_STREQ(key.relativeName, "");
    EXPECT_EQ(g_warnings.size(), 2u);
}

// ---------------------------------------------------------------------------
// Entries and handles

TEST_F(ResourceTest, TwoHandlesLoadOnceAndTheLastReleaseDeletes) {
    ResourceEntry entry;
    CachedEntry(&entry);
    // The first handle loads the resource; copying it raises the count to 2 without a second load.
    ResourceEntryPtr first(&entry);
    ResourceEntryPtr second(first);
    EXPECT_EQ(counts.loads, 1);
    EXPECT_EQ(entry.refCount, 2);

    // Releases go straight to the entry so that the returned count can be checked: 2 to 1 leaves
    // the resource loaded, 1 to 0 unloads and deletes it and moves the entry to the free list.
    EXPECT_EQ(entry.Release(), 1);
    EXPECT_EQ(counts.unloads, 0);
    EXPECT_EQ(entry.resource->state, kResourceLoaded);

    EXPECT_EQ(entry.Release(), 0);
    EXPECT_EQ(counts.unloads, 1);
    EXPECT_EQ(counts.deletes, 1);
    EXPECT_EQ(entry.resource, nullptr);
    EXPECT_EQ(entry.kind, -1);
    EXPECT_EQ(entry.cache, nullptr);
    EXPECT_EQ(cache.lists[kResourceTexture].GetCount(), 0);
    EXPECT_EQ(g_resourceLoader.freeList.Tail(), &entry);

    // Releasing an entry without references does nothing.
    EXPECT_EQ(entry.Release(), 0);
    EXPECT_EQ(g_resourceLoader.freeList.GetCount(), 1);
}

TEST_F(ResourceTest, ShutdownDeletesWithoutUnloading) {
    for (int which = 0; which < 2; ++which) {
        counts = Counts{};
        ResourceEntry entry;
        CachedEntry(&entry);
        ResourceEntryPtr handle(&entry);
        // Either flag alone must be enough to skip the unload, so each gets its own round.
        if (which == 0)
            g_resourceLoader.shuttingDown = 1;
        else
            g_qoQuitting = 1;
        EXPECT_EQ(entry.Release(), 0);
        EXPECT_EQ(counts.unloads, 0);
        EXPECT_EQ(counts.deletes, 1);
        g_resourceLoader.shuttingDown = 0;
        g_qoQuitting = 0;
        // The entry is local to this round and is still linked in the free list, so the list is
        // emptied before the entry goes out of scope.
        g_resourceLoader.freeList = CSListHeader<ResourceEntry>{};
    }
}

TEST_F(ResourceTest, FreeEntryGoesToTheTailOnce) {
    ResourceEntry a, b;
    CachedEntry(&a);
    CachedEntry(&b);
    // Set to non-zero values so that the reset to 0 can be seen.
    a.refCount = 3;
    a.serial = 9;
    // Kept aside because FreeEntry clears the entry's pointer, and the test has to delete the
    // resources itself.
    Resource* resourceA = a.resource;
    Resource* resourceB = b.resource;
    // Freeing b before a shows that the list keeps the order of freeing: b at the head, a at the
    // tail.
    g_resourceLoader.FreeEntry(&b);
    g_resourceLoader.FreeEntry(&a);
    g_resourceLoader.FreeEntry(&a);  // already free: ignored
    g_resourceLoader.FreeEntry(nullptr);
    EXPECT_EQ(g_resourceLoader.freeList.GetCount(), 2);
    EXPECT_EQ(g_resourceLoader.freeList.Head(), &b);
    EXPECT_EQ(g_resourceLoader.freeList.Tail(), &a);
    EXPECT_EQ(a.refCount, 0);
    EXPECT_EQ(a.serial, 0);
    EXPECT_EQ(a.resource, nullptr);
    EXPECT_EQ(cache.lists[kResourceTexture].GetCount(), 0);
    EXPECT_EQ(b.resource, nullptr);  // forgotten, not deleted: that is the caller's
    delete resourceA;
    delete resourceB;
}

TEST_F(ResourceTest, HandleWithoutResourceOnlyCounts) {
    ResourceEntry entry;
    ResourceEntryPtr handle(&entry);
    EXPECT_EQ(entry.refCount, 1);
    EXPECT_EQ(handle.GetCharSysProject(), nullptr);
    ResourceEntryPtr empty;
    ResourceEntryPtr copy(empty);
    EXPECT_EQ(copy.entry, nullptr);
    EXPECT_EQ(copy.GetCharSysProject(), nullptr);
}

TEST_F(ResourceTest, CharSysProjectOfKind7Only) {
    ResourceEntry entry;
    entry.cache = &cache;
    entry.kind = kResourceCharSysProject;
    auto* project = new CharSysProjectFileResource(&entry);
    // Left without a value, since the test compares its address and does not read it.
    int object;
    project->object = &object;
    project->state = kResourceLoaded;
    entry.resource = project;
    cache.lists[kResourceCharSysProject].InsertAfter(&entry, nullptr);
    ResourceEntryPtr handle(&entry);
    EXPECT_EQ(handle.GetCharSysProject(), &object);

    ResourceEntry other;
    CachedEntry(&other);
    ResourceEntryPtr textureHandle(&other);
    EXPECT_EQ(textureHandle.GetCharSysProject(), nullptr);

    EXPECT_EQ(entry.Release(), 0);  // unloaded and deleted
    EXPECT_EQ(other.Release(), 0);
}

TEST_F(ResourceTest, PakFileUnloadFreesItsBlockWithItsExactSize) {
    ResourceEntry entry;
    entry.cache = &cache;
    entry.kind = kResourcePakFile;
    auto* pak = new PakFileResource(&entry);
    EXPECT_EQ(pak->state, kResourceUnloaded);
    EXPECT_TRUE(pak->Unload());  // not loaded: nothing to do

    // The pool is told a block's size when it is freed, so bufferSize must equal the 1016 bytes
    // requested.
    const int32_t size = 1000 + 16;
    pak->buffer = pool.AllocMem(size, 16);
    ASSERT_NE(pak->buffer, nullptr);
    pak->bufferSize = size;
    int directory;
    pak->directory = &directory;
    pak->state = kResourceLoaded;
    EXPECT_TRUE(pak->Load());
    // Remembered here because Unload clears the resource's own pointer.
    const void* block = pak->buffer;

    EXPECT_TRUE(pak->Unload());
    EXPECT_EQ(pak->state, kResourceUnloaded);
    EXPECT_EQ(pak->directory, nullptr);
    EXPECT_EQ(pak->buffer, nullptr);
    EXPECT_EQ(pak->bufferSize, 0);
    EXPECT_FALSE(pak->Load());
    // The block went back: the same request gets it again.
    EXPECT_EQ(pool.AllocMem(size, 16), block);
    delete pak;
}

}  // namespace
