/*
 * Checks the module's pool pointers and root folder, its pooled strings, and a project's file
 * records. Each test runs over a 64 KiB region carved into one MemoryManager, which SetUp installs
 * as every pool of the module. The tests read that manager's free-block counts per size to prove
 * that strings and records go back with the size they were taken with. The module state is global,
 * so it is reset on both sides of a test.
 */
#include "dovidaz/charsys/CharSysProject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "davade/pc/qoreport.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/charsys/CharSysModule.h"

namespace {

class CharSysProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        region = std::malloc(kRegion);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kRegion - 16));
        // The reset must come first: once pools are set, a further CharSys_SetMemory changes
        // nothing, and the module would keep an earlier test's pool.
        CharSysModuleResetForTests();
        CharSys_SetMemory(&pool);
    }
    void TearDown() override {
        // The project lives in the pool, so it goes while the module still points there.
        CharSysProjectResetForTests();
        CharSysModuleResetForTests();
    }
    // Runs after TearDown, so the region outlives whatever the resets give back to the pool.
    ~CharSysProjectTest() override { std::free(region); }

    // Index of the free list for a block size, rounded up to 4-byte steps: 8 bytes give 1, and 22
    // round up to 24 and give 5.
    static int Bucket(int32_t size) { return (size + 3) / 4 - 1; }

    static constexpr size_t kRegion = 0x10000;
    void* region = nullptr;
    MemoryManager pool;
};

TEST_F(CharSysProjectTest, SetMemoryPointsEveryPoolOnceAndFreezes) {
    EXPECT_EQ(CharSys_GetDataPool(), &pool);
    EXPECT_EQ(CharSys_GetAllocator(), &pool);
    EXPECT_EQ(CharSys_GetLoadBufferPool(), &pool);
    EXPECT_EQ(CharSys_GetEditorPool(), &pool);
    MemoryManager other;
    // Both calls are ignored without an error, because the pools are already set.
    CharSys_SetMemory(&other);
    CharSys_SetLoadBufferPool(&other);
    EXPECT_EQ(CharSys_GetDataPool(), &pool);
    EXPECT_EQ(CharSys_GetLoadBufferPool(), &pool);
    CharSysModuleResetForTests();
    CharSys_SetLoadBufferPool(&other);  // no editor pool yet
    EXPECT_EQ(CharSys_GetLoadBufferPool(), &other);
    CharSys_SetMemory(&pool);
}

TEST_F(CharSysProjectTest, RootFolderIsTheProjectFilesFolder) {
    // The result is the folder's length with its last backslash: "chars\" is 6 and "anim\" is 5,
    // which makes 11.
    EXPECT_EQ(CharSys_SetRootFolderFromPath("chars\\anim\\game.apj"), 11);
    EXPECT_STREQ(CharSys_GetRootFolder(), "chars\\anim\\");
    EXPECT_EQ(CharSys_SetRootFolderFromPath("game.apj"), 0);
    // The folder alone is 301 characters. It is refused, not cut, and the root ends up empty
    // instead of keeping the earlier folder.
    std::string tooLong(300, 'a');
    tooLong += "\\x.apj";
    EXPECT_EQ(CharSys_SetRootFolderFromPath(tooLong.c_str()), 0);
    EXPECT_STREQ(CharSys_GetRootFolder(), "");
}

TEST_F(CharSysProjectTest, StringsArePooledWithTheirExactSizes) {
    char* a = CharSysStrDup("ab");                     // 8 bytes at least
    char* b = CharSysStrDup("a name of some length");  // 22 bytes
    EXPECT_STREQ(b, "a name of some length");
    EXPECT_EQ(CharSysStrDup(nullptr), nullptr);
    // Counted while both strings are live, so each free must add exactly one block to its own
    // list; a wrong size would land in another.
    const uint32_t small = pool.bucketCounts[Bucket(8)], big = pool.bucketCounts[Bucket(22)];
    CharSysStrFree(a);
    CharSysStrFree(b);
    EXPECT_EQ(pool.bucketCounts[Bucket(8)], small + 1);
    EXPECT_EQ(pool.bucketCounts[Bucket(22)], big + 1);
}

TEST_F(CharSysProjectTest, FilesAreFoundByPathAndByName) {
    ASSERT_NE(CharSysProject::Create(&pool), nullptr);
    CharSysProject& p = *CharSysProject::Instance();
    const int recBucket = Bucket(int32_t(sizeof(CharSysProjectFile)));
    // Read before any record exists. The three added next and the long one below make the four
    // that Clear gives back.
    const uint32_t recordsFree = pool.bucketCounts[recBucket];
    p.SetName("Chars\\Proj\\game.apj");
    p.AddFile(CharSysProjectFile::kTypeCharDef, "Hero", "defs/hero.cd");
    CharSysProjectFile* set = p.AddFile(CharSysProjectFile::kTypeAnimSet, "Hero", "sets/hero.as");
    CharSysProjectFile* set2 = p.AddFile(CharSysProjectFile::kTypeAnimSet, "hero", "sets/dup.as");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->project, &p);
    EXPECT_EQ(p.files.count, 3);
    // '/' in the record's file is '\', and case is ignored.
    EXPECT_EQ(p.FindFileByPath("chars\\proj\\SETS\\hero.as"), set);
    EXPECT_EQ(p.FindFileByPath("chars\\proj\\sets\\dup.as"), set2);
    // The record's file alone is not enough: the path must include the project's folder.
    EXPECT_EQ(p.FindFileByPath("sets\\hero.as"), nullptr);
    EXPECT_EQ(p.FindFileByPath(nullptr), nullptr);
    // Two sets match when case is ignored, and the one added first wins; the definition of the
    // same name is passed over because its type differs.
    EXPECT_EQ(p.FindFileByName("HERO", CharSysProjectFile::kTypeAnimSet), set);
    EXPECT_EQ(p.FindFileByName("Hero", CharSysProjectFile::kTypeCharDef)->file,
              std::string("defs/hero.cd"));
    EXPECT_EQ(p.FindFileByName("Villain", CharSysProjectFile::kTypeCharDef), nullptr);
    // A joined path over 255 characters matches nothing.
    std::string longFile(250, 'x');
    p.AddFile(CharSysProjectFile::kTypeCharDef, "Long", longFile.c_str());
    // The folder's 11 characters and the file's 250 make 261, past the limit, so even the exact
    // path finds nothing.
    std::string longPath = "chars\\proj\\" + longFile;
    EXPECT_EQ(p.FindFileByPath(longPath.c_str()), nullptr);
    // Clearing deletes every record and string.
    p.Clear();
    EXPECT_EQ(p.files.count, 0);
    EXPECT_EQ(p.name, nullptr);
    EXPECT_EQ(pool.bucketCounts[recBucket], recordsFree + 4);
}

}  // namespace
