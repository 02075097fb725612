// Pooled strings, pack paths, material tables and file filters of the character
// system.
#include "dovidaz/charsys/CharSysStrings.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qofile/qoext.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharMaterialMapping.h"
#include "dovidaz/charsys/CharSysMemory.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "dovidaz/charsys/CharSysRelease.h"
#include "dovidaz/charsys/CharSysSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The game's part names, as its start-up installs them.
const char* const kCharSysStringsPartNames[16] = {
    "None", "Body", "Arms", "Hands", "Head",         "Legs",          "Pants",     "Back",
    "Hat",  "Hair", "Cape", "Beard", "Left Glasses", "Right Glasses", "Head Back", "Skirt"};

// Runs each test on a fresh pool in one 64 KB block. The tests watch the pool from outside:
// ownCursor moves up when new memory is handed out, and a bucket's count goes up when a block of
// its size comes back.
class CharSysStrings : public ::testing::Test {
protected:
    void SetUp() override {
        region = std::malloc(kRegion);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        uintptr_t end = cursor + kRegion;
        ASSERT_TRUE(pool.CarveRegion(&cursor, &end, kRegion - 16));
        pool.Init();
        g_charSysMemoryManager = &pool;
    }
    // The manager pointer is cleared first, so the resets run without a pool. The region itself
    // stays until the destructor. Emptying the extension table keeps one test's table from
    // reaching the next.
    void TearDown() override {
        g_charSysMemoryManager = nullptr;
        CharSysStringsResetForTests();
        CharSysSettingsResetForTests();
        g_qoExtTable = {};
    }
    ~CharSysStrings() override { std::free(region); }

    // The bucket a block of this size went to holds one more block.
    uint32_t BucketCount(int32_t size) const { return pool.bucketCounts[(size + 3) / 4 - 1]; }

    static constexpr uint32_t kRegion = 1 << 16;
    void* region = nullptr;
    MemoryManager pool{"charsys"};
};

TEST_F(CharSysStrings, CopiesTakeAtLeastEightBytesAndGoBackWithTheSameSize) {
    // Sizes are measured as the distance the cursor moves. "abc" needs 4 bytes with its zero but
    // takes 8, the smallest block a copy gets.
    const uintptr_t before = pool.ownCursor;
    char* shortCopy = CharSysStrDup("abc");
    ASSERT_NE(shortCopy, nullptr);
    EXPECT_STREQ(shortCopy, "abc");
    EXPECT_EQ(pool.ownCursor - before, 8u);
    char* longCopy = CharSysStrDup("twenty characters!!!");
    ASSERT_NE(longCopy, nullptr);
    EXPECT_STREQ(longCopy, "twenty characters!!!");
    EXPECT_EQ(pool.ownCursor - before, 8u + 24u);  // 21 bytes rounded to 24

    // No size is passed when freeing, so the bucket counts are what shows that a block went back
    // with the size it was taken with.
    CharSysStrFree(shortCopy);
    EXPECT_EQ(BucketCount(8), 1u);
    CharSysStrFree(longCopy);
    // Size 21 gives bucket (21 + 3) / 4 - 1 = 5, the same as the rounded size 24, so either number
    // finds the block.
    EXPECT_EQ(BucketCount(21), 1u);

    EXPECT_EQ(CharSysStrDup(nullptr), nullptr);
    CharSysStrFree(nullptr);
    // Copying null and freeing null take nothing: the cursor still stands at 8 + 24.
    EXPECT_EQ(pool.ownCursor - before, 32u);
}

TEST_F(CharSysStrings, PackPathsAreCopiedReplacedAndCleared) {
    // The setter returns the length of the path without its ending zero, and 0 when no path is
    // kept.
    EXPECT_EQ(CharSysSetAnimProjectPak(kCharSysAnimProjectPakPath), 22);
    EXPECT_STREQ(CharSysGetAnimProjectPak(), "chars\\ANIMPROJECTS.PAK");
    EXPECT_EQ(CharSysSetTexturePak(kCharSysTexturePakPath), 27);
    EXPECT_STREQ(CharSysGetTexturePak(), "chars\\CHARACTERTEXTURES.PAK");
    // The copy replaced goes back to the pool.
    EXPECT_EQ(CharSysSetTexturePak(nullptr), 0);
    EXPECT_EQ(CharSysGetTexturePak(), nullptr);
    // The path of 27 characters took 28 bytes with its zero, so its block is looked for in the
    // bucket of size 28.
    EXPECT_EQ(BucketCount(28), 1u);
    // Clearing one path leaves the other as it was.
    EXPECT_STREQ(CharSysGetAnimProjectPak(), "chars\\ANIMPROJECTS.PAK");

    // Without room (or without a pool) the path becomes null.
    g_charSysMemoryManager = nullptr;
    EXPECT_EQ(CharSysSetAnimProjectPak("x"), 0);
    EXPECT_EQ(CharSysGetAnimProjectPak(), nullptr);
}

TEST_F(CharSysStrings, MaterialTablesHoldOneEntryPerSlotAndIgnoreBadSlots) {
    // The lists take their nodes from this pool. The inner block ends the life of def before the
    // default is set back to null, so the pool is in place for as long as the list exists.
    CMListBase::SetDefaultNodePool(&pool);
    {
        CharDef def;
        def.RebuildMaterialTextureTables();
        // Without mappings no tables are made at all: null pointers and zero counts, not tables
        // full of null entries.
        EXPECT_EQ(def.materialTableA, nullptr);
        EXPECT_EQ(def.materialTableACount, 0);
        EXPECT_EQ(def.materialTableB, nullptr);
        EXPECT_EQ(def.materialTableBCount, 0);

        // Stand-in materials (never given to the material system): mapping
        // k replaces with material 2k (flagged) and 2k + 1 (plain).
        std::vector<QoMaterial> materials(10);
        // Slots -1 and 16 lie just outside the valid range and must leave no trace, 15 is the last
        // valid slot, and 1 comes twice to show which mapping wins.
        const int32_t slots[] = {1, -1, 16, 15, 1};
        std::vector<CharMaterialMapping*> made;
        for (int32_t k = 0; k < 5; ++k) {
            auto* m = new CharMaterialMapping(&def);
            m->materialSlot = slots[k];
            m->flaggedMaterial = &materials[size_t(2 * k)];
            m->plainMaterial = &materials[size_t(2 * k + 1)];
            ASSERT_NE(def.materialMappings.AddTail(m), nullptr);
            made.push_back(m);
        }
        def.RebuildMaterialTextureTables();
        ASSERT_EQ(def.materialTableACount, kCharMaterialSlots);
        ASSERT_EQ(def.materialTableBCount, kCharMaterialSlots);
        for (int32_t i = 0; i < kCharMaterialSlots; ++i) {
            // The later mapping of a slot wins.
            const int32_t k = i == 1 ? 4 : i == 15 ? 3 : -1;
            // Table A holds the flagged materials and table B the plain ones. Slot 1 comes from
            // mapping 4, so it gets materials 8 and 9; slot 15 comes from mapping 3 and gets 6 and
            // 7. The other slots stay null.
            EXPECT_EQ(def.materialTableA[i], k < 0 ? nullptr : &materials[size_t(2 * k)]) << i;
            EXPECT_EQ(def.materialTableB[i], k < 0 ? nullptr : &materials[size_t(2 * k + 1)]) << i;
        }
        // The lookups find the first mapping of a slot.
        EXPECT_EQ(def.FindMaterialMapping(1), made[0]);
        EXPECT_EQ(def.FindMaterialMapping(2), nullptr);
        // Rebuilding returns the old tables first: the pool stays the same size.
        const uintptr_t cursor = pool.ownCursor;
        def.RebuildMaterialTextureTables();
        def.RebuildMaterialTextureTables();
        EXPECT_EQ(pool.ownCursor, cursor);
        // Releasing lets go of the (stand-in) materials and frees the tables.
        def.ReleaseMaterials();
        EXPECT_EQ(def.materialTableA, nullptr);
        EXPECT_EQ(def.materialTableB, nullptr);
        // The mappings must drop their pointers here, because materials is declared after def and
        // so is destroyed before it.
        EXPECT_EQ(made[0]->flaggedMaterial, nullptr);
        EXPECT_EQ(made[4]->plainMaterial, nullptr);
    }
    CMListBase::SetDefaultNodePool(nullptr);
}

TEST_F(CharSysStrings, FileFilterOffersAllPlatformsThenEachInTableOrder) {
    // The endings are looked up in the global extension table, so it has to be built before the
    // first lookup.
    QoExtTableBuildPlain();
    char ext[32];
    QoExtEnding(ext, sizeof ext, kQoExtModel, kQoExtPlatformPc);
    EXPECT_STREQ(ext, "_zod.ghg");
    // A size of 4 leaves room for three characters and the ending zero.
    QoExtEnding(ext, 4, kQoExtModel, kQoExtPlatformPc);
    EXPECT_STREQ(ext, "_zo");
    // A platform number outside the table gives an empty string, still ended by a zero.
    QoExtEnding(ext, sizeof ext, kQoExtModel, 200);
    EXPECT_STREQ(ext, "");

    char out[1024];
    CharSysBuildFileFilter(out, sizeof out, kQoExtModel, "Model File");
    const std::string text = out;
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(text.rfind("Model File |*_zod.ghg;*", 0), 0u) << text;
    // Fourteen fields: seven description and pattern pairs.
    int bars = 0;
    for (char c : text)
        bars += c == '|';
    // Fourteen fields need thirteen bars between them; there is none after the last.
    EXPECT_EQ(bars, 13) << text;
    const char* names[] = {"|PC ", "|XBOX 360 ", "|PS3 ", "|WII ", "|PS2 ", "|PSP "};
    // Each search starts after the previous hit, so the names must come in this order and not
    // merely be present. The bar in front ties each name to the start of a field.
    size_t at = 0;
    for (const char* name : names) {
        const size_t found = text.find(std::string(name) + "Model File (*", at);
        ASSERT_NE(found, std::string::npos) << name;
        at = found + 1;
    }
    EXPECT_NE(text.find("|PC Model File (*_zod.ghg)|*_zod.ghg"), std::string::npos) << text;

    // A small buffer is cut and ended.
    char small[12];
    CharSysBuildFileFilter(small, sizeof small, kQoExtModel, "Model File");
    // Eleven characters and the ending zero fill the 12 bytes; the cut falls just before the first
    // bar.
    EXPECT_STREQ(small, "Model File ");
}

TEST_F(CharSysStrings, ReleasesGiveBackTheRecordsOwnSize) {
    // Five words make 20 bytes. The type is known only inside this test, so the size given back
    // can come only from the type of the pointer.
    struct Trigger {
        int32_t words[5];
    };
    // Each record's block goes back to the bucket of its own size.
    void* projectFile = pool.AllocMem(int32_t(sizeof(CharSysProjectFile)), 4);
    void* def = pool.AllocMem(int32_t(sizeof(CharDef)), 4);
    void* trigger = pool.AllocMem(int32_t(sizeof(Trigger)), 4);
    ASSERT_TRUE(projectFile && def && trigger);
    // The count is read just before the release and compared by its increase, so blocks already in
    // that bucket do not matter.
    const uint32_t fileBucket = BucketCount(int32_t(sizeof(CharSysProjectFile)));
    CharSysRelease(static_cast<CharSysProjectFile*>(projectFile));
    EXPECT_EQ(BucketCount(int32_t(sizeof(CharSysProjectFile))), fileBucket + 1);
    const uint32_t defBucket = BucketCount(int32_t(sizeof(CharDef)));
    CharSysRelease(static_cast<CharDef*>(def));
    EXPECT_EQ(BucketCount(int32_t(sizeof(CharDef))), defBucket + 1);
    CharSysRelease(static_cast<Trigger*>(trigger));
    EXPECT_EQ(BucketCount(20), 1u);
    // Null, and no pool, do nothing.
    CharSysRelease(static_cast<CharDef*>(nullptr));
    g_charSysMemoryManager = nullptr;
    // This takes the block of 20 bytes just released, bringing the bucket from 1 to 0. The release
    // without a manager then puts nothing back, so it stays at 0.
    void* kept = pool.AllocMem(20, 4);
    CharSysRelease(static_cast<Trigger*>(kept));
    EXPECT_EQ(BucketCount(20), 0u);
}

TEST_F(CharSysStrings, FilterAssemblyJoinsCaptionNamesAndExtensions) {
    // Names and extensions run in parallel, one pair for each platform. The first field joins
    // every pattern with semicolons, and after it each pair gives a description and its own
    // pattern, as "PC Anim File (*.a)" and "*.a".
    const char* const names[] = {"PC", "WII"};
    const char* const exts[] = {".a", ".b"};
    char out[128];
    CharSysFormatFileFilter(out, sizeof out, "Anim File", names, exts, 2);
    EXPECT_STREQ(out, "Anim File |*.a;*.b|PC Anim File (*.a)|*.a|WII Anim File (*.b)|*.b");
    char small[12];
    CharSysFormatFileFilter(small, sizeof small, "Anim File", names, exts, 2);
    // The cut can fall right after a bar, which leaves a description without its pattern: eleven
    // characters and the zero.
    EXPECT_STREQ(small, "Anim File |");
}

}  // namespace
