// The resource kinds loading through the cache: pak archives and their
// members (textures, animations in both byte orders), materials, the kind
// check of acquisition, handles, names and the character-system kind.
#include "davade/anim/qoanim.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/qoshutdown.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/tests/dds_writer.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/Serialise/tests/record_list_interface.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "dovidaz/charsys/CharSysStrings.h"
#include "dovidaz/charsys/tests/object_file_writer.h"
#include "physics/data/tests/pholmdata_support.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The value is written in the host's byte order, taken as little-endian, and swapped first when
// big is set. The copy goes byte by byte, so the position needs no alignment.
void ResourceKindsTest_put32(Bytes& b, size_t at, uint32_t v, bool big = false) {
    if (big)
        v = __builtin_bswap32(v);
    std::memcpy(&b[at], &v, 4);
}
// For example 14 is 0x000E; with big set it becomes 0x0E00 and is stored as the bytes 00 0E.
void ResourceKindsTest_put16(Bytes& b, size_t at, uint16_t v, bool big = false) {
    if (big)
        v = uint16_t((v >> 8) | (v << 8));
    std::memcpy(&b[at], &v, 2);
}

// A sampled animation of one joint and one frame with nothing animated
// (72-byte header, nine channel codes of 14, one mask byte), behind its
// length word, in either byte order.
Bytes AnimMember(bool big) {
    // The codes take 72 + 9 * 2 = 90 bytes and the mask byte makes 91; 92 rounds that up to a
    // multiple of four.
    const uint32_t total = 92;
    Bytes a(4 + total, 0);
    // The length word counts itself, so it holds 96 for an animation of 92 bytes.
    ResourceKindsTest_put32(a, 0, total + 4, big);
    // Offsets inside the animation count from its header, not from the length word. The codes at
    // offset 72 therefore start at byte 76 of the member.
    const size_t h = 4;
    ResourceKindsTest_put32(a, h + 0, kQoAnimTag | 0x34, big);
    ResourceKindsTest_put16(a, h + 4, 1, big);   // joints
    ResourceKindsTest_put16(a, h + 6, 1, big);   // frames
    ResourceKindsTest_put16(a, h + 10, 1, big);  // length in frames
    ResourceKindsTest_put16(a, h + 12, 9, big);
    ResourceKindsTest_put32(a, h + 24, total, big);
    ResourceKindsTest_put32(a, h + 44, 72, big);  // codes
    ResourceKindsTest_put32(a, h + 52, 90, big);  // joint masks
    for (int i = 0; i < 9; ++i)
        ResourceKindsTest_put16(a, h + 72 + 2 * i, 14, big);
    return a;
}

// The image of a loaded pak archive: entries at byte 12, the names, then each
// member's data on 16 bytes.
Bytes PakImage(const std::vector<std::pair<std::string, Bytes>>& members) {
    // The names follow the entry table directly: with one member they start at 12 + 28 = 40, with
    // four at 12 + 112 = 124.
    const size_t entries = 12, names = entries + 28 * members.size();
    Bytes out(names, 0);
    std::vector<size_t> nameAt;
    for (const auto& m : members) {
        // The offset is noted before the name is added, because the entries can only be filled in
        // later, when the place of the data is known too.
        nameAt.push_back(out.size());
        out.insert(out.end(), m.first.begin(), m.first.end());
        out.push_back(0);
    }
    for (size_t i = 0; i < members.size(); ++i) {
        // Rounds up to 16. With the single member "a" the name ends at 42, so its data starts at
        // (42 + 15) & ~15 = 48, and four bytes of data give an image of 52.
        out.resize((out.size() + 15) & ~size_t(15));
        const size_t at = entries + 28 * i;
        // Each entry gets the offset of its name, the offset of its data and its size, with both
        // offsets counted from the start of the image. The rest of its 28 bytes stays zero.
        ResourceKindsTest_put32(out, at, uint32_t(nameAt[i]));
        ResourceKindsTest_put32(out, at + 4, uint32_t(out.size()));
        ResourceKindsTest_put32(out, at + 8, uint32_t(members[i].second.size()));
        out.insert(out.end(), members[i].second.begin(), members[i].second.end());
    }
    // The header is written last, since its third word is the size of the finished image.
    ResourceKindsTest_put32(out, 0, 0x12345678u);
    ResourceKindsTest_put32(out, 4, uint32_t(members.size()));
    ResourceKindsTest_put32(out, 8, uint32_t(out.size()));
    return out;
}

// Adds a temporary directory as the root of the host file device, a pool of its own and a loader
// with eight entries to the device layer fixture. Files written with put are then found by the
// loads under the same relative names.
struct ResourceKindsTest : devlayer_test::DevLayerTest {
    static constexpr uint32_t kRegion = 0x40000;
    static constexpr int32_t kEntries = 8;

    void SetUp() override {
        DevLayerTest::SetUp();
        QoSetWarningsOff(1);
        QoFileResetForTests();
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/qoresXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = std::string(tmpl) + "/";
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        // strcpy has no limit of its own. The strict comparison leaves room for the terminating
        // zero. The root ends in a slash because names are simply appended to it.
        ASSERT_LT(root.size(), sizeof g_qoHostDevice.root);
        std::strcpy(g_qoHostDevice.root, root.c_str());

        uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
        uintptr_t end = cursor + kRegion;
        ASSERT_TRUE(pool.CarveRegion(&cursor, &end, kRegion - 16));
        pool.Init();
        g_frameworkPool = &pool;
        ASSERT_TRUE(g_resourceLoader.Init(&pool, kEntries));
        global = g_resourceLoader.rootCache;
    }
    void TearDown() override {
        // The loader goes before the memory, texture, material and file layers that its resources
        // use, and the base fixture, which was set up first, goes last.
        ResourceLoaderResetForTests();
        CharSysProjectResetForTests();
        QoShutdownResetForTests();
        FrameworkMemoryResetForTests();
        QoTexDDSResetForTests();
        QoMtlResetForTests();
        QoFileResetForTests();
        std::system(("rm -rf '" + root + "'").c_str());
        QoSetWarningsOff(0);
        DevLayerTest::TearDown();
    }

    void mk(const std::string& rel) { std::system(("mkdir -p '" + root + rel + "'").c_str()); }
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the next load. It does not create directories; mk has to do that first.
    void put(const std::string& rel, const Bytes& bytes) {
        std::ofstream(root + rel, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ResourceKey Key(const char* name, int32_t kind, const char* folder = nullptr) {
        ResourceKey key;
        return key.Init(name, folder, kind, global, 0);
    }
    // A cache whose data pool is the small region of the block (its pak
    // pool the test's pool); null when it cannot be made.
    ResourceCache* SmallCache(MemoryManager& small, uint8_t* bytes, uint32_t size) {
        // Unlike the pool in SetUp this takes the whole size without spare bytes; the callers pass
        // arrays aligned to 16.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(bytes);
        uintptr_t end = cursor + size;
        if (!small.CarveRegion(&cursor, &end, size))
            return nullptr;
        small.Init();
        // Only the data pool is small. Pak archives still go to the large pool, so a load that
        // fails in such a cache fails for lack of room for its data.
        return ResourceCache::Create(&g_resourceLoader, "Small", global, &small, &pool);
    }
    ResourceEntryPtr& Acquire(ResourceEntryPtr& handle, const ResourceKey& key) {
        return ResourceCache::Acquire(handle, key, true);
    }

    std::string root;
    std::unique_ptr<uint8_t[]> block{new uint8_t[kRegion]};  // outlives the pool
    MemoryManager pool{"resource kinds"};
    ResourceCache* global = nullptr;
};

TEST_F(ResourceKindsTest, PakMembersLoadByNameAndThePakBlockGoesBackExactly) {
    MakeDevice(16, 16);
    const Bytes dds = dds_test::ArgbDds(4, 4);
    const Bytes image = PakImage({{"wall_zod.tex", dds},
                                  {"walk.an3", AnimMember(false)},
                                  {"RUN.an3", AnimMember(true)},
                                  {"hero_zod.ghg", Bytes(64, 0)}});
    put("res.pak", image);

    ResourceEntryPtr pak, wall, walk, run;
    // The file was written as "res.pak". The key turns its name to lower case, so this spelling
    // opens the same file.
    Acquire(pak, Key("RES.PAK", kResourcePakFile));
    ASSERT_TRUE(pak.IsLoaded());
    auto* pakResource = static_cast<PakFileResource*>(pak.entry->resource);
    // The block has 16 bytes more than the file, and all of it counts in bufferSize. The same sum
    // is needed again at the end to ask for an equal block.
    EXPECT_EQ(pakResource->bufferSize, int32_t(image.size()) + 16);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pakResource->buffer) % 16, 0u);
    void* const buffer = pakResource->buffer;

    const uintptr_t top = pool.ownCursor;
    // The folder argument names the pak here, which makes the name before it a member of that
    // archive rather than a loose file.
    Acquire(wall, Key("wall_zod.tex", kResourceTexture, "res.pak"));
    Acquire(walk, Key("Walk.an3", kResourceAnim, "res.pak"));
    Acquire(run, Key("run.an3", kResourceAnim, "res.pak"));
    EXPECT_EQ(g_resourceCallCounts[kResourcePakFile].loads, 1);  // once, then shared
    // While pak is held here, each member finds the archive loaded. A member that kept its
    // reference would make this count higher than 1 and would keep the archive from unloading
    // below.
    EXPECT_EQ(pak.GetRefCount(), 1);  // the members' loads let go of it again

    ASSERT_TRUE(wall.IsLoaded());
    EXPECT_NE(wall.GetTexture(), -1);
    for (ResourceEntryPtr* h : {&walk, &run}) {
        ASSERT_TRUE(h->IsLoaded());
        const auto* head = QoAnimHead(h->GetAnim());
        EXPECT_EQ(head->jointCount, 1);
        EXPECT_EQ(head->totalSize, 92u);  // the other byte order turned round
        EXPECT_EQ(head->codesOfs, 72u);
        EXPECT_EQ(head->relocated, 1);
        auto* anim = static_cast<AnimResource*>(h->entry->resource);
        const uintptr_t at = reinterpret_cast<uintptr_t>(anim->anim);
        // The animation starts at the region start rounded up to 16, and the size covers the gap
        // as well. With a start of 0x1008 the animation is at 0x1010 and the size is 8 + 92 = 100.
        EXPECT_EQ(at, (anim->regionStart + 15) & ~uintptr_t(15));
        EXPECT_EQ(anim->regionStart + uintptr_t(anim->regionSize), at + 92);
        EXPECT_EQ(h->GetDataWord(), anim->regionStart);
    }
    EXPECT_GT(pool.ownCursor, top);  // the animations sit in the region

    // A model inside a pak has no loader from bytes: it stays unloaded.
    ResourceEntry* heroEntry =
        ResourceCache::CreateEntry(Key("hero_zod.ghg", kResourceCharacter, "res.pak"));
    ASSERT_NE(heroEntry, nullptr);
    // Read after the entry is made, because the copies of its names come from the same pool and
    // may move the cursor.
    const uintptr_t beforeHero = pool.ownCursor;
    {
        ResourceEntryPtr hero(heroEntry);
        EXPECT_FALSE(hero.IsLoaded());
        EXPECT_EQ(hero.GetCharacterModel(), nullptr);
        EXPECT_EQ(static_cast<CharacterResource*>(heroEntry->resource)->regionSize, 0);
        EXPECT_EQ(pool.ownCursor, beforeHero);
    }

    // The last reference gives the block back with exactly its size.
    wall.Reset();
    walk.Reset();
    run.Reset();
    pak.Reset();
    EXPECT_EQ(g_resourceCallCounts[kResourcePakFile].unloads, 1);
    EXPECT_EQ(g_resourceLoader.freeList.GetCount(), kEntries);
    // The allocation gives the old address only if the archive's block was freed with the size it
    // was allocated with.
    EXPECT_EQ(pool.AllocMem(int32_t(image.size()) + 16, 16), buffer);
}

// The name decides which kinds are accepted. Acceptance is not the same as loading: apart from
// res.pak none of the files in the table exists, and the accepted keys still get an entry.
TEST_F(ResourceKindsTest, AcquisitionChecksTheKindAndSharesEntries) {
    put("res.pak", PakImage({{"a", Bytes(4, 1)}}));
    const struct {
        const char* name;
        int32_t kind;
        bool accepted;
    } cases[] = {
        {"level_zod.gsc", kResourceTexture, false},  // a scene name
        {"level_zod.gsc", kResourceScene, true},
        {"wall_zod.tex", kResourceMaterial, true},  // a texture as a material
        {"wall_zod.tex", kResourceAnim, false},
        {"walk.an3", kResourceScene, false},
        {"hero_zod.ghg", kResourceCharacter, true},
        {"res.pak", kResourceTexture, false},
        {"notes.xyz", kResourceSfx, true},  // not in the table: any kind
        {"notes.xyz", kResourceCharSysProject, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + std::to_string(c.kind));
        // Declared inside the loop, so its entry goes back at the end of each round and the nine
        // cases do not add up against the eight entries.
        ResourceEntryPtr handle;
        Acquire(handle, Key(c.name, c.kind));
        // A refused kind leaves the handle empty and takes no entry at all.
        EXPECT_EQ(handle.entry != nullptr, c.accepted);
        if (handle.entry) {
            EXPECT_EQ(handle.GetKind(), c.kind);
            EXPECT_EQ(handle.GetRefCount(), 1);
        }
    }
    EXPECT_EQ(g_resourceLoader.freeList.GetCount(), kEntries);

    // Two acquisitions of one key: one entry, counted twice, loaded once.
    ResourceEntryPtr first, second;
    // The two keys differ only in case. They become the same name, so the second acquisition finds
    // the entry of the first and only adds a reference.
    Acquire(first, Key("RES.pak", kResourcePakFile));
    Acquire(second, Key("res.PAK", kResourcePakFile));
    ASSERT_NE(first.entry, nullptr);
    EXPECT_EQ(second.entry, first.entry);
    EXPECT_EQ(first.GetRefCount(), 2);
    EXPECT_EQ(g_resourceCallCounts[kResourcePakFile].loads, 1);
    EXPECT_STREQ(first.GetFileName(), "res.pak");
    EXPECT_EQ(first.GetCache(), global);

    // With every entry in use, a new key gets an empty handle.
    std::vector<ResourceEntryPtr> held(kEntries - 1);
    // first and second share one of the eight entries, so the seven names s0 to s6 use up the
    // rest.
    for (int i = 0; i < kEntries - 1; ++i)
        Acquire(held[size_t(i)], Key(("s" + std::to_string(i)).c_str(), kResourceSfx));
    EXPECT_EQ(g_resourceLoader.freeList.GetCount(), 0);
    ResourceEntryPtr none;
    Acquire(none, Key("more", kResourceSfx));
    EXPECT_EQ(none.entry, nullptr);
}

// Each member breaks one rule of the format, and each must fail without moving the top of the
// region. The well-formed member is kept for the last part, where only the room is missing.
TEST_F(ResourceKindsTest, HostileAnimationMembersAreRefusedAndTheTopStays) {
    Bytes longer = AnimMember(false);
    ResourceKindsTest_put32(longer, 0, 1000);  // the tag's length past the member
    Bytes shortBig = AnimMember(true);
    // In big-endian order 24 leaves 20 bytes after the length word, well short of the header's 72.
    ResourceKindsTest_put32(shortBig, 0, 24, true);  // fewer bytes than a header
    Bytes outside = AnimMember(false);
    // The 4 steps over the length word, and 52 is the offset of the mask field in the header. The
    // value 0x1000 lies far beyond the animation's 92 bytes.
    ResourceKindsTest_put32(outside, 4 + 52, 0x1000);  // joint masks past the block
    Bytes odd = AnimMember(false);
    ResourceKindsTest_put32(odd, 4, kQoAnimTag | 0x37);  // a version relocation passes over
    ResourceKindsTest_put32(odd, 4 + 52, 0x1000);
    Bytes negative = AnimMember(false);
    // Taking off the four bytes of the length word would give 2 - 4 = -2, so the length has to be
    // checked before it is used as a size.
    ResourceKindsTest_put32(negative, 0, 2);  // a length below the word itself
    const std::vector<std::pair<std::string, Bytes>> members = {
        {"short.an3", Bytes{1, 2, 3, 4, 5, 6, 7}},
        {"longer.an3", longer},
        {"shortbig.an3", shortBig},
        {"outside.an3", outside},
        {"negative.an3", negative},
        {"good.an3", AnimMember(false)},
    };
    put("anims.pak", PakImage(members));
    // The archive is held for the whole loop. Otherwise each member would load it anew, and its
    // block could disturb the comparison of the region's top.
    ResourceEntryPtr pak;
    Acquire(pak, Key("anims.pak", kResourcePakFile));
    ASSERT_TRUE(pak.IsLoaded());
    for (const auto& m : members) {
        if (m.first == "good.an3")
            continue;
        SCOPED_TRACE(m.first);
        // Made first (its names take pool blocks), then loaded by its handle.
        ResourceEntry* entry =
            ResourceCache::CreateEntry(Key(m.first.c_str(), kResourceAnim, "anims.pak"));
        ASSERT_NE(entry, nullptr);
        // The top is read between creation and loading: the names are already copied, so what
        // moves the cursor from here on is the load.
        const uintptr_t top = pool.ownCursor;
        ResourceEntryPtr anim(entry);
        EXPECT_FALSE(anim.IsLoaded());
        EXPECT_EQ(anim.GetAnim(), nullptr);
        EXPECT_EQ(anim.entry->resource->state, kResourceUnloaded);
        EXPECT_EQ(pool.ownCursor, top);
    }

    // A region too small for the animation: refused, its top unchanged.
    MemoryManager small{"small region"};
    alignas(16) static uint8_t smallBlock[128];
    ResourceCache* cache = SmallCache(small, smallBlock, sizeof smallBlock);
    ASSERT_NE(cache, nullptr);
    ResourceKey key;
    // The flag lets a lookup go on from the small cache to its parent Global, where anims.pak is
    // already loaded.
    key.Init("good.an3", "anims.pak", kResourceAnim, cache, kResourceKeySearchParents);
    ResourceEntry* entry = ResourceCache::CreateEntry(key);
    ASSERT_NE(entry, nullptr);
    // A resource without its name cannot load at all. This makes sure that the names did fit, so
    // that the failure below comes from the missing room for the animation.
    ASSERT_NE(entry->resource->fileName, nullptr);
    const uintptr_t top = small.ownCursor;
    // Fewer bytes are left than the 92 of the animation, even before its start is aligned.
    EXPECT_LT(small.ownEnd - top, 92u);
    ResourceEntryPtr good(entry);
    EXPECT_FALSE(good.IsLoaded());
    EXPECT_EQ(small.ownCursor, top);
    // The entry has to go first, as a cache that holds entries is not destroyed. The cache in turn
    // must go before the test ends, because its pool is a local variable.
    good.Reset();
    ResourceCache::DestroyEntry(&g_resourceLoader, &cache);
}

TEST_F(ResourceKindsTest, PakFilesOfNoBytesOrDamagedNeverLoad) {
    put("empty.pak", {});
    Bytes damaged = PakImage({{"a", Bytes(4, 1)}});
    // 12 is the start of the first entry and 8 the offset of its size word. The member now claims
    // 0x7FFFFFFF bytes in an image of 52.
    ResourceKindsTest_put32(damaged, 12 + 8, 0x7FFFFFFF);  // a member past the image
    put("damaged.pak", damaged);
    for (const char* name : {"empty.pak", "missing.pak", "damaged.pak"}) {
        SCOPED_TRACE(name);
        // Allocating and freeing once shows which address the pool gives for this size, here 52 +
        // 16 = 68 bytes. If the failed load kept or split that block, the same request would give
        // another address later.
        void* probe = pool.AllocMem(int32_t(damaged.size()) + 16, 16);
        pool.FreeMem(probe, int32_t(damaged.size()) + 16);
        ResourceEntryPtr pak;
        Acquire(pak, Key(name, kResourcePakFile));
        // A failed load still leaves the entry with its handle; only the resource stays unloaded,
        // with no buffer and a size of 0.
        ASSERT_NE(pak.entry, nullptr);
        EXPECT_FALSE(pak.IsLoaded());
        auto* r = static_cast<PakFileResource*>(pak.entry->resource);
        EXPECT_EQ(r->buffer, nullptr);
        EXPECT_EQ(r->bufferSize, 0);
        // Nothing kept: a block of the archive's size is the same one again.
        EXPECT_EQ(pool.AllocMem(int32_t(damaged.size()) + 16, 16), probe);
        // Gives the probe back so that the next name starts from the same state of the pool.
        pool.FreeMem(probe, int32_t(damaged.size()) + 16);
    }
}

// A handle number has the entry's serial in its upper 16 bits and its index in the lower 16:
// serial 3 at index 5 gives 0x00030005. The serial makes an old number fail once its entry has
// been used again.
TEST_F(ResourceKindsTest, EntryHandlesCarrySequenceAndIndex) {
    ResourceEntryPtr a;
    Acquire(a, Key("a.xyz", kResourceSfx));
    ASSERT_NE(a.entry, nullptr);
    // The index is the entry's position in the loader's table, found by subtracting the start of
    // the table.
    const uint32_t index = uint32_t(a.entry - g_resourceLoader.entries);
    const uint32_t sequence = a.entry->serial;
    ASSERT_NE(sequence, 0u);
    const struct {
        uint32_t handle;
        bool found;
    } cases[] = {
        {(sequence << 16) | index, true},
        {((sequence + 1) << 16) | index, false},         // another sequence
        {index, false},                                  // sequence 0
        {(sequence << 16) | uint32_t(kEntries), false},  // past the table
        {(sequence << 16) | 0xFFFFu, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g_resourceLoader.EntryFromHandle(c.handle), c.found ? a.entry : nullptr)
            << std::hex << c.handle;
    // A free entry has sequence 0: no handle reaches it.
    ResourceEntry* free = g_resourceLoader.freeList.Head();
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(g_resourceLoader.EntryFromHandle(uint32_t(free - g_resourceLoader.entries)), nullptr);
}

// Numbers that name something give -1 when there is nothing, pointers give null, and the count and
// data word give 0, so callers need not look into the handle first.
TEST_F(ResourceKindsTest, GettersGiveTheirNoneValues) {
    const ResourceEntryPtr empty;
    EXPECT_FALSE(empty.IsLoaded());
    EXPECT_EQ(empty.GetKind(), -1);
    EXPECT_EQ(empty.GetDataWord(), 0u);
    EXPECT_EQ(empty.GetRefCount(), 0);
    EXPECT_EQ(empty.GetCache(), nullptr);
    EXPECT_EQ(empty.GetFileName(), nullptr);
    EXPECT_FALSE(empty.Reload());
    EXPECT_EQ(empty.GetScene(), nullptr);
    EXPECT_EQ(empty.GetCharacterModel(), nullptr);
    EXPECT_EQ(empty.GetAnim(), nullptr);
    EXPECT_EQ(empty.GetSampleId(), -1);
    EXPECT_EQ(empty.GetPakDirectory(), nullptr);
    EXPECT_EQ(empty.GetTexture(), -1);
    EXPECT_EQ(empty.GetMaterial(), nullptr);

    // The typed getters of another kind.
    put("res.pak", PakImage({{"a", Bytes(4, 1)}}));
    ResourceEntryPtr pak;
    Acquire(pak, Key("res.pak", kResourcePakFile));
    ASSERT_TRUE(pak.IsLoaded());
    EXPECT_NE(pak.GetPakDirectory(), nullptr);
    // For a pak the data word is the address of its buffer; other kinds put their own value there.
    EXPECT_EQ(pak.GetDataWord(), reinterpret_cast<uintptr_t>(
                                     static_cast<PakFileResource*>(pak.entry->resource)->buffer));
    EXPECT_EQ(pak.GetTexture(), -1);
    EXPECT_EQ(pak.GetSampleId(), -1);
    EXPECT_EQ(pak.GetScene(), nullptr);
    EXPECT_EQ(pak.GetAnim(), nullptr);
    EXPECT_EQ(pak.GetMaterial(), nullptr);
    EXPECT_EQ(pak.GetCharacterModel(), nullptr);
    // Reload: unloaded, then loaded again from the file.
    EXPECT_TRUE(pak.Reload());
    // The first load came from the acquisition and the second from Reload, although the handle
    // kept its reference throughout.
    EXPECT_EQ(g_resourceCallCounts[kResourcePakFile].loads, 2);
    EXPECT_TRUE(pak.IsLoaded());
}

TEST_F(ResourceKindsTest, NamesAreCopiedAndFreedWithTheirBlockSize) {
    ResourceEntry entry;
    // Set by hand, because the resource takes the memory for its names from the pools of the
    // entry's cache.
    entry.cache = global;
    // A short name takes an 8-byte block; freeing it leaves its neighbour.
    ResourceKey key;
    // The folder is stored in lower case with backslashes, so "Pk/B.pak" becomes "pk\\b.pak". Its
    // member name is then an empty string, while without a folder both stay null.
    key.Init("a.x", "Pk/B.pak", kResourceSfx, global, 0);
    auto* r = new SFXResource(&entry, key);
    EXPECT_EQ(r->state, kResourceUnloaded);
    ASSERT_NE(r->fileName, nullptr);
    EXPECT_STREQ(r->fileName, "a.x");
    EXPECT_STREQ(r->pakName, "pk\\b.pak");
    EXPECT_STREQ(r->memberName, "");
    EXPECT_EQ(r->fileNameHash, key.nameHash);
    EXPECT_EQ(r->pakNameHash, key.folderHash);
    delete r;
    key.Init("a.x", nullptr, kResourceSfx, global, 0);
    r = new SFXResource(&entry, key);
    EXPECT_EQ(r->pakName, nullptr);
    EXPECT_EQ(r->memberName, nullptr);
    auto* neighbour = static_cast<char*>(pool.AllocMem(8, 4));
    ASSERT_NE(neighbour, nullptr);
    // Seven letters and the terminating zero fill the 8 bytes exactly, so a write into this block
    // from freeing the name next to it would change the text.
    std::memcpy(neighbour, "NEIGHBR", 8);
    // The address is noted before the delete, to compare it with the next block of the same size.
    char* const name = r->fileName;
    delete r;
    EXPECT_STREQ(neighbour, "NEIGHBR");
    // The name's block is an 8-byte one again.
    void* again = pool.AllocMem(8, 4);
    EXPECT_EQ(again, name);
    pool.FreeMem(again, 8);
    pool.FreeMem(neighbour, 8);

    // Without room for the copy the name stays null and loads fail.
    MemoryManager full{"full"};
    alignas(16) static uint8_t fullBlock[32];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(fullBlock);
    uintptr_t end = cursor + sizeof fullBlock;
    ASSERT_TRUE(full.CarveRegion(&cursor, &end, sizeof fullBlock));
    full.Init();
    // Takes blocks of 8 until none is left, at most four from 32 bytes, so that not even the
    // shortest name fits.
    while (full.AllocMem(8, 4)) {
    }
    ResourceCache noRoom;
    // Both pools are the full one, so a name cannot be copied from either of them.
    noRoom.dataPool = noRoom.pakPool = &full;
    ResourceEntry starved;
    starved.cache = &noRoom;
    for (int32_t kind = 0; kind < kResourceKindCount; ++kind) {
        SCOPED_TRACE(kind);
        ResourceKey k;
        // The animation gets a folder and so takes the path of a pak member, while the other kinds
        // take that of a loose file.
        k.Init("x_zod.tex", kind == kResourceAnim ? "res.pak" : nullptr, kind, &noRoom, 0);
        starved.CreateResource(k);
        ASSERT_NE(starved.resource, nullptr);
        EXPECT_EQ(starved.resource->fileName, nullptr);
        EXPECT_FALSE(starved.resource->Load());
        EXPECT_EQ(starved.resource->state, kResourceUnloaded);
        // The entry is not in the loader's table, so the test deletes the resource itself and
        // clears the pointer before the next kind is created.
        delete starved.resource;
        starved.resource = nullptr;
    }
}

// Anim sets of the test: top-level ones note themselves in the load
// context; deletions are recorded with the in-delete flag seen.
struct ResourceKindsTest_Set : CharAnimSet {
    explicit ResourceKindsTest_Set(void* owner) : parent(owner) {}
    void* parent;
};
struct ResourceKindsTest_Sets : RecordListInterface<ResourceKindsTest_Set> {
    // The set is stored first and then noted, since the context needs the finished pointer.
    // Outside a load the arguments carry no context and nothing is noted.
    void* CreateObject(void*, int32_t, uint32_t, void* parent, ObjectCreateArgs* args) override {
        records.push_back(new ResourceKindsTest_Set(parent));
        if (CharSysLoadContext* context = CharSys_GetLoadContext(args))
            context->Note(classInfo, records.back(), parent);
        return records.back();
    }
    // The object is only remembered and stays in records. The size of that list therefore counts
    // all sets made since the last Clear, including deleted ones.
    int32_t DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) override {
        deleted = object;
        flagDuring = g_resourceDeletingObject;
        return 1;
    }
    void* deleted = nullptr;
    int32_t flagDuring = 0;
};

// The character system over a pool of its own (object-file loads take two
// 512 KiB blocks), a registered anim-set class, and an object file that
// holds one set.
struct ResourceKindsCharSysTest : ResourceKindsTest {
    // 1.5 MiB: the two blocks of 512 KiB take the first megabyte and leave another 512 KiB for the
    // project, its records and names.
    static constexpr uint32_t kCharRegion = 0x180000;
    static constexpr uintptr_t kTables = 0x20000;

    void SetUp() override {
        ResourceKindsTest::SetUp();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(charBlock.get());
        uintptr_t end = cursor + kCharRegion;
        ASSERT_TRUE(charPool.CarveRegion(&cursor, &end, kCharRegion - 16));
        charPool.Init();
        CharSysModuleResetForTests();
        CharSys_SetMemory(&charPool);
        ASSERT_NE(CharSys_GetResourceCache(), nullptr);
        uintptr_t t = reinterpret_cast<uintptr_t>(tables.get());
        ASSERT_TRUE(g_classEditor.Init(&t, t + kTables, 0));
        setClass =
            g_edClassRegistry.RegisterClass("Character Anim Set", &sets, 0, nullptr, nullptr);
        ASSERT_NE(setClass, nullptr);
        // The file as the class editor writes one set.
        sets.records.push_back(new ResourceKindsTest_Set(nullptr));
        // The file comes from the writer itself, out of the one set pushed above. Clear then
        // empties the list, so the tests count from 0.
        const std::string written = CharSysWriteObjectFile();
        file.assign(written.begin(), written.end());
        sets.Clear();
    }
    void TearDown() override {
        // The registry points to sets, which is a member of this fixture, so it has to be reset
        // before the fixture is destroyed. The base TearDown comes last, as its SetUp came first.
        CharSysProjectResetForTests();
        CharSysModuleResetForTests();
        EdClassRegistryResetForTests();
        ResourceKindsTest::TearDown();
    }
    ResourceKey CharKey(const char* name, const char* folder = nullptr) {
        ResourceKey key;
        return key.Init(name, folder, kResourceCharSysProject, CharSys_GetResourceCache(), 1);
    }

    std::unique_ptr<uint8_t[]> charBlock{new uint8_t[kCharRegion]};
    std::unique_ptr<uint8_t[]> tables{new uint8_t[kTables]};
    MemoryManager charPool{"charsys"};
    ResourceKindsTest_Sets sets;
    EdClassInfo* setClass = nullptr;
    Bytes file;
};

TEST_F(ResourceKindsCharSysTest, ObjectFilesLoadThroughTheProjectsRecords) {
    CharSysProject* project = CharSysProject::Create(&charPool);
    ASSERT_NE(project, nullptr);
    // The records' paths are relative to the folder of this name: "sets/hero.as" stands for
    // "chars\\sets\\hero.as", the full path that the keys use.
    project->SetName("chars\\game.apj");
    project->AddFile(CharSysProjectFile::kTypeAnimSet, "Hero", "sets/hero.as");
    project->AddFile(CharSysProjectFile::kTypeAnimSet, "Nobody", "nobody.as");
    project->AddFile(CharSysProjectFile::kTypeAnimSet, "Member", "member.as");
    mk("chars");
    mk("chars/sets");
    put("chars/sets/hero.as", file);

    // The key's name finds the record by its full path, whatever the case
    // and separators.
    ResourceEntryPtr hero;
    Acquire(hero, CharKey("CHARS/Sets\\HERO.as"));
    ASSERT_TRUE(hero.IsLoaded());
    ASSERT_EQ(sets.records.size(), 1u);
    EXPECT_EQ(hero.GetCharSysProject(), sets.records[0]);
    EXPECT_EQ(static_cast<CharSysProjectFileResource*>(hero.entry->resource)->classInfo, setClass);
    hero.Reset();
    // Releasing the last reference deletes the object through the interface of its class. The
    // global flag is 1 during that call and back to 0 afterwards.
    EXPECT_EQ(sets.deleted, sets.records[0]);
    EXPECT_EQ(sets.flagDuring, 1);
    EXPECT_EQ(g_resourceDeletingObject, 0);

    // A record without its file, and a path that no record has.
    for (const char* name : {"chars\\nobody.as", "chars\\stranger.as"}) {
        ResourceEntryPtr other;
        Acquire(other, CharKey(name));
        // In both cases the acquisition gives an entry and only the load fails, so callers have to
        // ask IsLoaded and not just look for an entry.
        ASSERT_NE(other.entry, nullptr) << name;
        EXPECT_FALSE(other.IsLoaded()) << name;
    }
    EXPECT_EQ(sets.records.size(), 1u);

    // From a pak member's bytes; a missing member loads nothing.
    put("chars/anims.pak", PakImage({{"member.as", file}}));
    ResourceEntryPtr member, missing;
    // The key has the full path, but the archive lists the member as "member.as", relative to the
    // project's folder.
    Acquire(member, CharKey("chars\\member.as", "chars\\anims.pak"));
    ASSERT_TRUE(member.IsLoaded());
    // Two, because the set from hero.as stays in the list after its deletion.
    ASSERT_EQ(sets.records.size(), 2u);
    EXPECT_EQ(member.GetCharSysProject(), sets.records[1]);
    Acquire(missing, CharKey("chars\\nobody.as", "chars\\anims.pak"));
    EXPECT_FALSE(missing.IsLoaded());
    member.Reset();
    missing.Reset();

    // Without a project nothing loads.
    delete project;
    ResourceEntryPtr none;
    Acquire(none, CharKey("chars\\sets\\hero.as"));
    EXPECT_FALSE(none.IsLoaded());
    EXPECT_EQ(sets.records.size(), 2u);
}

TEST_F(ResourceKindsCharSysTest, AProjectLoadsFromItsPakAndHoldsThePakMeanwhile) {
    CharSysProject* project = CharSysProject::Create(&charPool);
    ASSERT_NE(project, nullptr);
    project->SetName("chars\\game.apj");
    // The record has a forward slash and the archive's member a backslash, and the two still have
    // to meet.
    CharSysProjectFile* walk =
        project->AddFile(CharSysProjectFile::kTypeAnimSet, "Walk", "sets/walk.as");
    CharSysProjectFile* run = project->AddFile(CharSysProjectFile::kTypeAnimSet, "Run", "run.as");
    ASSERT_TRUE(walk && run);
    mk("chars");
    put("chars/anims.pak", PakImage({{"sets\\walk.as", file}, {"run.as", file}}));
    ASSERT_GT(CharSysSetAnimProjectPak("chars\\anims.pak"), 0);
    ResourceCache* cache = CharSys_GetResourceCache();

    project->LoadAll(cache);
    EXPECT_TRUE(walk->resource.IsLoaded());
    EXPECT_TRUE(run->resource.IsLoaded());
    EXPECT_EQ(sets.records.size(), 2u);
    // Two would mean that the archive was released between the files and read again. The empty
    // list below shows that the reference held during LoadAll is dropped at the end.
    EXPECT_EQ(g_resourceCallCounts[kResourcePakFile].loads, 1);  // opened once for both
    EXPECT_EQ(cache->lists[kResourcePakFile].GetCount(), 0);     // and closed after
    // Without the pak a definition's key names the loose file.
    EXPECT_EQ(CharSys_FindCharDef("Walk", cache, false).entry, nullptr);  // no such record
    project->AddFile(CharSysProjectFile::kTypeCharDef, "Hero", "hero.cd");
    // The project's pak is still set here, yet the key made with false has no pak name. Since
    // hero.cd was never written, the entry exists but does not load.
    ResourceEntryPtr loose = CharSys_FindCharDef("Hero", cache, false);
    ASSERT_NE(loose.entry, nullptr);
    EXPECT_EQ(loose.entry->resource->pakName, nullptr);
    EXPECT_FALSE(loose.IsLoaded());
    loose.Reset();
    // The setting is global and would otherwise carry over beyond this test.
    CharSysSetAnimProjectPak(nullptr);
}

TEST_F(ResourceKindsTest, MaterialsHoldTheirTextureEntry) {
    MakeDevice(16, 16);
    ASSERT_EQ(QoMtlInitEx(8), 1);
    put("wall_zod.tex", dds_test::ArgbDds(4, 4));

    ResourceEntryPtr material;
    // The name is that of a texture and the kind asks for a material. The material then makes a
    // second entry for the texture and holds a reference to it.
    Acquire(material, Key("WALL_zod.tex", kResourceMaterial));
    ASSERT_TRUE(material.IsLoaded());
    auto* r = static_cast<MaterialResource*>(material.entry->resource);
    ASSERT_NE(r->textureEntry, nullptr);
    EXPECT_EQ(material.GetDataWord(), reinterpret_cast<uintptr_t>(r->textureEntry));
    EXPECT_EQ(r->textureEntry->refCount, 1);  // held by the material alone
    const int32_t texture = static_cast<TextureResource*>(r->textureEntry->resource)->texture;
    EXPECT_NE(texture, -1);
    EXPECT_EQ(material.GetMaterial()->textureHandle, texture);

    // The material goes, and its texture with it.
    material.Reset();
    // A full free list shows that both entries went back, although only the material had a handle
    // in this test.
    EXPECT_EQ(g_resourceLoader.freeList.GetCount(), kEntries);
    EXPECT_EQ(g_resourceCallCounts[kResourceTexture].unloads, 1);

    // A missing texture fails its material.
    ResourceEntryPtr missing;
    // The texture's failure carries over: the material has an entry but stays unloaded and gives
    // null.
    Acquire(missing, Key("none_zod.tex", kResourceMaterial));
    ASSERT_NE(missing.entry, nullptr);
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.GetMaterial(), nullptr);

    // From a template: its settings and, for -1, its texture.
    QoMaterial* templ = QoMtlCreate(-1, 0);
    ASSERT_NE(templ, nullptr);
    templ->r = 0.25f;
    templ->alpha = 0.5f;
    // 77 and the 5 below need not be loaded textures, as the handle is only copied. With -1 the
    // copy keeps the template's 77, and with 5 it takes the 5.
    templ->textureHandle = 77;
    QoMaterial* copy = CreateMaterialForTexture(templ, -1);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, templ);
    EXPECT_FLOAT_EQ(copy->r, 0.25f);
    EXPECT_FLOAT_EQ(copy->alpha, 0.5f);
    EXPECT_EQ(copy->textureHandle, 77);
    EXPECT_EQ(CreateMaterialForTexture(templ, 5)->textureHandle, 5);
    // Without a template -1 has nothing to fall back on, so the texture handle is 0 and the colour
    // starts at 1.
    QoMaterial* plain = CreateMaterialForTexture(nullptr, -1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->textureHandle, 0);
    EXPECT_FLOAT_EQ(plain->r, 1.0f);
}

TEST_F(ResourceKindsTest, MaterialLoadAndUnloadCyclesGiveTheirMaterialBack) {
    MakeDevice(16, 16);
    ASSERT_EQ(QoMtlInitEx(2), 1);  // a small table: it would run out at once
    put("wall_zod.tex", dds_test::ArgbDds(4, 4));
    // With two slots and six cycles, materials that were not given back would make the load fail
    // in the third cycle.
    for (int32_t cycle = 0; cycle < 6; ++cycle) {
        ResourceEntryPtr material;
        Acquire(material, Key("wall_zod.tex", kResourceMaterial));
        ASSERT_TRUE(material.IsLoaded()) << cycle;
        QoMaterial* made = material.GetMaterial();
        ASSERT_NE(made, nullptr) << cycle;
        EXPECT_EQ(QoMtlCount(), 1) << cycle;
        material.Reset();  // the last reference unloads it
        EXPECT_EQ(QoMtlCount(), 0) << cycle;
        EXPECT_EQ(QoMtlUseList(made), nullptr) << cycle;  // out of its group
        // The slot is not free at once after the unload; it takes both frame resets before it can
        // be used again.
        QoMtlFrameReset();  // the frame that may have drawn it is replayed
        QoMtlFrameReset();  // and over: the slot is free again
    }
}

// The handle keeps a sample's index, which is found by name. Changing the table between two loads
// shows that Reload looks the name up again.
TEST_F(ResourceKindsTest, SoundSamplesAreLookedUpAgainOnReload) {
    auto* si = new SoundInterface;
    SoundSample table[2];
    table[0].name = "other";
    // All walks start at sample 0 and go on to 1, so "BOOM" passes "other" and finds "Boom" at
    // index 1, without regard to case.
    table[0].next = 1;
    table[1].name = "Boom";
    int16_t buckets[256];
    for (int16_t& b : buckets)
        b = 0;  // every name starts its walk at sample 0
    si->samples = table;
    si->buckets = buckets;
    si->sampleCount = 2;

    ResourceEntryPtr boom, none;
    Acquire(boom, Key("BOOM", kResourceSfx));
    ASSERT_TRUE(boom.IsLoaded());
    EXPECT_EQ(boom.GetSampleId(), 1);
    // Now sample 0 matches first, so the reload has to give 0 where a remembered index would still
    // give 1.
    table[0].name = "boom";
    EXPECT_TRUE(boom.Reload());  // unloaded (-1), then looked up again
    EXPECT_EQ(boom.GetSampleId(), 0);
    Acquire(none, Key("silence", kResourceSfx));
    ASSERT_NE(none.entry, nullptr);
    EXPECT_FALSE(none.IsLoaded());
    EXPECT_EQ(none.GetSampleId(), -1);
    boom.Reset();
    none.Reset();

    // The sample table and the buckets are local arrays, so they are taken off the interface
    // before it is deleted.
    si->samples = nullptr;
    si->buckets = nullptr;
    si->sampleCount = 0;
    delete si;
    SoundInterfaceResetForTests();
}

TEST_F(ResourceKindsTest, ScenesGiveBackTheirEditorSlot) {
    LevelEditorResetForTests();
    // A missing file: nothing loaded, no slot taken, the region as it was.
    ResourceKey key = Key("level_zod.gsc", kResourceScene);
    // Key has no arguments for these two fields, so they are set afterwards. It must happen before
    // CreateEntry, which passes them on to the resource.
    key.slotName = "level";
    key.sceneFlags = 8;
    ResourceEntry* entry = ResourceCache::CreateEntry(key);
    ASSERT_NE(entry, nullptr);
    auto* r = static_cast<SceneResource*>(entry->resource);
    EXPECT_STREQ(r->slotKey, "level");
    EXPECT_EQ(r->flags, 8);
    EXPECT_EQ(r->editorSlot, -1);
    const uintptr_t top = pool.ownCursor;
    {
        ResourceEntryPtr scene(entry);
        EXPECT_FALSE(scene.IsLoaded());
        EXPECT_EQ(scene.GetScene(), nullptr);
        // For a scene the data word is the number of its editor slot, and with none it reads as -1
        // when taken as signed.
        EXPECT_EQ(static_cast<intptr_t>(scene.GetDataWord()), -1);
        EXPECT_EQ(pool.ownCursor, top);
    }
    for (const SceneSlot& slot : g_levelEditor.scenes)
        EXPECT_EQ(slot.kind, kSceneSlotFree);

    // Unloading a loaded scene: its slot goes when it has one; the scene is
    // freed (a scene not loaded from a file frees nothing) and forgotten.
    QoScene plain{};
    SceneAddRequest request{"held",  "held_zod.gsc", &plain,  nullptr, 0,
                            nullptr, nullptr,        nullptr, 0.0f};
    const int32_t slot = g_levelEditor.AddScene(request);
    ASSERT_GE(slot, 0);
    // The order matters: the round with -1 must leave the slot taken, so that the second round
    // still has something to free.
    for (int32_t editorSlot : {-1, slot}) {
        SCOPED_TRACE(editorSlot);
        ResourceEntry holder;
        holder.cache = global;
        // Built directly and marked as loaded by hand, so that Unload can be tested without a
        // scene file.
        SceneResource loaded(&holder, key);
        loaded.scene = &plain;
        loaded.editorSlot = editorSlot;
        loaded.state = kResourceLoaded;
        EXPECT_TRUE(loaded.Unload());
        EXPECT_EQ(loaded.state, kResourceUnloaded);
        EXPECT_EQ(loaded.scene, nullptr);
        EXPECT_EQ(loaded.editorSlot, editorSlot);  // the number stays
        EXPECT_EQ(g_levelEditor.scenes[slot].kind,
                  editorSlot == -1 ? kSceneSlotScene : kSceneSlotFree);
    }
    LevelEditorResetForTests();
}

// A scene file whose arrays are all empty: its body's length (big-endian),
// the body of version 6 and a trailing word.
Bytes EmptySceneFile() {
    Bytes body;
    // Copies exactly four characters and leaves out the terminating zero.
    auto text = [&body](const char* t) { body.insert(body.end(), t, t + 4); };
    auto zeros = [&body](size_t n) { body.insert(body.end(), n, 0); };
    text("QO20");
    body.insert(body.end(), {0, 0, 0, 6});
    zeros(4);
    text("NTBL");
    zeros(4);
    text("BNDS");
    zeros(32);
    // Each of these sections is its four-letter tag followed by a zero word, so it holds no
    // elements.
    for (const char* t :
         {"PART", "MTLD", "MTLL", "MESH", "VTXD", "IDXD", "MBON", "MPRT", "MPMT", "MPMS",
          "MTXS", "INST", "PSEL", "ANIM", "ANMD", "TRAK", "FSEQ", "FKTM", "FKVL", "CPUS",
          "LMAP", "DDSC", "NODE", "LOCS", "MRKS", "LNKS", "SPCL", "NARR", "NARD", "SCMD",
          "SLVL", "SMTI", "SCMI", "SDST", "SDDS", "SBND", "SFLG", "SFAD", "ZONE", "ZPLN",
          "ZPRT", "PRTL", "PPTS", "LTSA", "LTSB", "LTSC"}) {
        text(t);
        zeros(4);
    }
    text("TANB");
    zeros(16);
    for (const char* t : {"TSET", "RMAP", "LREC"}) {
        text(t);
        zeros(4);
    }
    text("EXTB");
    zeros(12);
    // Four bytes are kept free for the length, which counts the body alone. The body here has 484
    // bytes, or 0x1E4, stored as 00 00 01 E4; the trailing word is not included.
    Bytes file(4, 0);
    ResourceKindsTest_put32(file, 0, uint32_t(body.size()), true);
    file.insert(file.end(), body.begin(), body.end());
    file.insert(file.end(), 4, 0);
    return file;
}

TEST_F(ResourceKindsTest, ScenesLoadIntoTheRegionAndTakeAnEditorSlot) {
    MakeDevice(16, 16);
    LevelEditorResetForTests();
    put("level_zod.gsc", EmptySceneFile());
    // Its physics data beside it goes into the scene's physics-data word.
    const std::string phm = PholmTestDoorFile();
    // The physics file has the same name as the scene apart from its extension, and the load finds
    // it without a key of its own.
    put("level_zod.phm", Bytes(phm.begin(), phm.end()));
    ResourceKey key = Key("LEVEL_zod.gsc", kResourceScene);
    key.slotName = "level";
    key.sceneFlags = int32_t(kLevelEditorSceneShown);
    ResourceEntry* entry = ResourceCache::CreateEntry(key);
    ASSERT_NE(entry, nullptr);
    const uintptr_t top = pool.ownCursor;
    ResourceEntryPtr scene(entry);
    ASSERT_TRUE(scene.IsLoaded());
    QoScene* loaded = scene.GetScene();
    ASSERT_NE(loaded, nullptr);
    const uintptr_t at = reinterpret_cast<uintptr_t>(loaded);
    EXPECT_GE(at, top);
    EXPECT_LT(at, pool.ownCursor);  // in the region, below its new top
    ASSERT_NE(loaded->physicsData, nullptr);
    // The scene and its resource hold the same pointer, not two copies of the data.
    EXPECT_EQ(loaded->physicsData, static_cast<SceneResource*>(entry->resource)->physicsData);
    const int32_t slot = static_cast<SceneResource*>(entry->resource)->editorSlot;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(static_cast<int32_t>(scene.GetDataWord()), slot);
    const SceneSlot& s = g_levelEditor.scenes[slot];
    EXPECT_EQ(s.kind, kSceneSlotScene);
    EXPECT_EQ(s.scene, loaded);
    EXPECT_STREQ(s.name, "level");
    EXPECT_STREQ(s.file, "level_zod.gsc");
    EXPECT_TRUE(s.flags & kLevelEditorSceneShown);
    // Releasing the last reference unloads the scene and frees its slot in the level editor.
    scene.Reset();
    EXPECT_EQ(g_levelEditor.scenes[slot].kind, kSceneSlotFree);

    // A region too small for the scene: nothing loaded, the top unchanged.
    MemoryManager small{"small scene region"};
    alignas(16) static uint8_t smallBlock[256];
    ResourceCache* cache = SmallCache(small, smallBlock, sizeof smallBlock);
    ASSERT_NE(cache, nullptr);
    ResourceKey smallKey;
    smallKey.Init("level_zod.gsc", nullptr, kResourceScene, cache, 0);
    ResourceEntry* starved = ResourceCache::CreateEntry(smallKey);
    ASSERT_NE(starved, nullptr);
    // Read after the entry's names have been copied into the small region, so that only the load
    // can change it.
    const uintptr_t smallTop = small.ownCursor;
    {
        ResourceEntryPtr none(starved);
        EXPECT_FALSE(none.IsLoaded());
        EXPECT_EQ(small.ownCursor, smallTop);
    }
    // The failed load must not leave an editor slot behind that points to no scene.
    for (const SceneSlot& free : g_levelEditor.scenes)
        EXPECT_EQ(free.kind, kSceneSlotFree);
    ResourceCache::DestroyEntry(&g_resourceLoader, &cache);
    LevelEditorResetForTests();
}

TEST_F(ResourceKindsTest, ModelsAndAnimationFilesRecordTheirRegion) {
    MakeDevice(16, 16);
    put("hero_zod.ghg", EmptySceneFile());
    const Bytes member = AnimMember(false);
    // Drops the length word, which only members of a pak have: of the 96 bytes the file gets the
    // last 92.
    put("walk.an3", Bytes(member.begin() + 4, member.end()));  // a file is the animation alone
    for (const auto& [name, kind] :
         {std::pair<const char*, int32_t>{"hero_zod.ghg", kResourceCharacter},
          {"walk.an3", kResourceAnim}}) {
        SCOPED_TRACE(name);
        ResourceEntry* entry = ResourceCache::CreateEntry(Key(name, kind));
        ASSERT_NE(entry, nullptr);
        const uintptr_t top = pool.ownCursor;
        ResourceEntryPtr handle(entry);
        ASSERT_TRUE(handle.IsLoaded());
        EXPECT_TRUE(kind == kResourceAnim ? handle.GetAnim() != nullptr
                                          : handle.GetCharacterModel() != nullptr);
        EXPECT_EQ(handle.GetDataWord(), top);  // the region start
        // Pointers to the fields let one set of checks serve both kinds, and they show the values
        // again after the unload.
        uintptr_t* start = kind == kResourceAnim
                               ? &static_cast<AnimResource*>(entry->resource)->regionStart
                               : &static_cast<CharacterResource*>(entry->resource)->regionStart;
        int32_t* size = kind == kResourceAnim
                            ? &static_cast<AnimResource*>(entry->resource)->regionSize
                            : &static_cast<CharacterResource*>(entry->resource)->regionSize;
        // The region runs from the old top to the new one, including any bytes used for alignment.
        EXPECT_EQ(*start + uintptr_t(*size), pool.ownCursor);
        EXPECT_GT(*size, 0);
        // Unloading forgets the region; the region itself is not given back.
        EXPECT_TRUE(entry->resource->Unload());
        EXPECT_EQ(*start, 0u);
        EXPECT_EQ(*size, 0);
        EXPECT_NE(pool.ownCursor, top);
    }
}

// While the quitting flag is set, references can still be taken but are not given back, and
// resources stay loaded.
TEST_F(ResourceKindsTest, NothingIsReleasedWhileQuitting) {
    put("res.pak", PakImage({{"a", Bytes(4, 1)}}));
    ResourceEntryPtr pak;
    Acquire(pak, Key("res.pak", kResourcePakFile));
    ASSERT_TRUE(pak.IsLoaded());
    ResourceEntry* entry = pak.entry;
    g_qoQuitting = 1;
    {
        ResourceEntryPtr again;
        Acquire(again, Key("res.pak", kResourcePakFile));
        // The acquisition adds a reference as usual. The destructor at the end of this block does
        // not take it away again.
        EXPECT_EQ(again.entry, entry);
    }
    pak.Reset();
    // The entry was never freed, so the plain pointer can still be used after the handle has been
    // reset.
    EXPECT_GT(entry->refCount, 0);  // no reference went
    EXPECT_EQ(entry->resource->state, kResourceLoaded);
    EXPECT_FALSE(entry->UnloadResource());
    // With the flag cleared the same call succeeds, so it was the flag that refused it and not the
    // references still counted.
    g_qoQuitting = 0;
    EXPECT_TRUE(entry->UnloadResource());
    EXPECT_EQ(entry->resource->state, kResourceUnloaded);
    EXPECT_TRUE(entry->LoadResource());
    // An entry without a resource gives false for both calls instead of following the null
    // pointer.
    ResourceEntry none;
    EXPECT_FALSE(none.LoadResource());
    EXPECT_FALSE(none.UnloadResource());
}

}  // namespace
