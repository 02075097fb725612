// The resource kinds loading through the cache: pak archives and their
// members (textures, animations in both byte orders), materials, the kind
// check of acquisition, handles, names and the character-system kind.
#include "davade/anim/qoanim.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/qoshutdown.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/tests/dds_writer.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/charsys/CharSysProject.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void ResourceKindsTest_put32(Bytes& b, size_t at, uint32_t v, bool big = false) {
    if (big)
        v = __builtin_bswap32(v);
    std::memcpy(&b[at], &v, 4);
}
void ResourceKindsTest_put16(Bytes& b, size_t at, uint16_t v, bool big = false) {
    if (big)
        v = uint16_t((v >> 8) | (v << 8));
    std::memcpy(&b[at], &v, 2);
}

// A sampled animation of one joint and one frame with nothing animated
// (72-byte header, nine channel codes of 14, one mask byte), behind its
// length word, in either byte order.
Bytes AnimMember(bool big) {
    const uint32_t total = 92;
    Bytes a(4 + total, 0);
    ResourceKindsTest_put32(a, 0, total + 4, big);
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
    const size_t entries = 12, names = entries + 28 * members.size();
    Bytes out(names, 0);
    std::vector<size_t> nameAt;
    for (const auto& m : members) {
        nameAt.push_back(out.size());
        out.insert(out.end(), m.first.begin(), m.first.end());
        out.push_back(0);
    }
    for (size_t i = 0; i < members.size(); ++i) {
        out.resize((out.size() + 15) & ~size_t(15));
        const size_t at = entries + 28 * i;
        ResourceKindsTest_put32(out, at, uint32_t(nameAt[i]));
        ResourceKindsTest_put32(out, at + 4, uint32_t(out.size()));
        ResourceKindsTest_put32(out, at + 8, uint32_t(members[i].second.size()));
        out.insert(out.end(), members[i].second.begin(), members[i].second.end());
    }
    ResourceKindsTest_put32(out, 0, 0x12345678u);
    ResourceKindsTest_put32(out, 4, uint32_t(members.size()));
    ResourceKindsTest_put32(out, 8, uint32_t(out.size()));
    return out;
}

struct ResourceKindsTest : devlayer_test::DevLayerTest {
    static constexpr uint32_t kRegion = 0x40000;
    static constexpr int32_t kEntries = 8;

    void SetUp() override {
        DevLayerTest::SetUp();
        QoSetWarningsOff(1);
        QoFileResetForTests();
        char tmpl[] = "/tmp/qoresXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = std::string(tmpl) + "/";
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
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

    void put(const std::string& rel, const Bytes& bytes) {
        std::ofstream(root + rel, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ResourceKey Key(const char* name, int32_t kind, const char* folder = nullptr) {
        ResourceKey key;
        return key.Init(name, folder, kind, global, 0);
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
    const Bytes image = PakImage(
        {{"wall_zod.tex", dds}, {"walk.an3", AnimMember(false)}, {"RUN.an3", AnimMember(true)}});
    put("res.pak", image);

    ResourceEntryPtr pak, wall, walk, run;
    Acquire(pak, Key("RES.PAK", kResourcePakFile));
    ASSERT_TRUE(pak.IsLoaded());
    auto* pakResource = static_cast<PakFileResource*>(pak.entry->resource);
    EXPECT_EQ(pakResource->bufferSize, int32_t(image.size()) + 16);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pakResource->buffer) % 16, 0u);
    void* const buffer = pakResource->buffer;

    const uintptr_t top = pool.ownCursor;
    Acquire(wall, Key("wall_zod.tex", kResourceTexture, "res.pak"));
    Acquire(walk, Key("Walk.an3", kResourceAnim, "res.pak"));
    Acquire(run, Key("run.an3", kResourceAnim, "res.pak"));
    EXPECT_EQ(g_resourceCallCounts[kResourcePakFile].loads, 1);  // once, then shared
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
        EXPECT_EQ(at, (anim->regionStart + 15) & ~uintptr_t(15));
        EXPECT_EQ(anim->regionStart + uintptr_t(anim->regionSize), at + 92);
        EXPECT_EQ(h->GetDataWord(), anim->regionStart);
    }
    EXPECT_GT(pool.ownCursor, top);  // the animations sit in the region

    // The last reference gives the block back with exactly its size.
    wall.Reset();
    walk.Reset();
    run.Reset();
    pak.Reset();
    EXPECT_EQ(g_resourceCallCounts[kResourcePakFile].unloads, 1);
    EXPECT_EQ(g_resourceLoader.freeList.GetCount(), kEntries);
    EXPECT_EQ(pool.AllocMem(int32_t(image.size()) + 16, 16), buffer);
}

}  // namespace
