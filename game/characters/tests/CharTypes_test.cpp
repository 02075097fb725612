// The character type list: its entries and their creation values, names and
// game-data blocks carved from the arena, and the bounds a damaged or
// hostile list meets.
#include "game/characters/CharTypes.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/Resource.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysProject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Gives each test a private arena and a way to read a list from text. The cursor runs on from one
// read to the next, so a test that reads again and compares with start sets cursor back first.
struct CharTypesTest : FileLayerTest {
    // Filled with 0xAB, so that a zero found here later was written by the code under test, and an
    // untouched byte can be told from a cleared one.
    std::vector<unsigned char> region = std::vector<unsigned char>(0x100000, 0xAB);
    uintptr_t start = 0;
    uintptr_t cursor = 0;
    uintptr_t end = 0;
    // Neither a possible count nor zero, so a read that leaves it unset shows up.
    int32_t count = -7;
    void* gameData = nullptr;

    void SetUp() override {
        FileLayerTest::SetUp();
        QoFParResetForTests();
        // The damaged lists may raise warnings; this hook swallows them. TearDown takes it out
        // again before the next test.
        QoSetWarningHook([](const char*) {});
        mk("chars");
        // The odd offset makes the reader align the array itself; with an aligned start, a missing
        // round-up would pass unnoticed.
        start = cursor = reinterpret_cast<uintptr_t>(region.data()) + 3;  // not aligned
        end = reinterpret_cast<uintptr_t>(region.data()) + region.size();
    }
    void TearDown() override {
        QoSetWarningHook(nullptr);
        QoReportResetForTests();
        QoFParResetForTests();
        FileLayerTest::TearDown();
    }
    // Writes the text to chars.txt and reads it back through the arena between cursor and end. It
    // overwrites the file, count and gameData, and on success moves cursor. A null return is a
    // normal outcome that the tests check for.
    CharTypeInfo* Read(const std::string& text, int32_t maximum = kCharTypesMax,
                       int32_t gameDataSize = kCharTypeGameDataBytes) {
        put("chars/chars.txt", text);
        return ConfigureCharacterList("chars\\chars.txt", &cursor, end, maximum, &count,
                                      gameDataSize, &gameData);
    }
    static std::string Entry(const std::string& dir, const std::string& file) {
        return "char_start\n dir " + dir + "\n file " + file + "\nchar_end\n";
    }
    // The file names read, in order.
    std::vector<std::string> Names(const CharTypeInfo* types) const {
        std::vector<std::string> names;
        // A null array is allowed and gives an empty list, so cases that expect no entries can be
        // compared in the same way as the others.
        for (int32_t i = 0; types && i < count; ++i)
            names.emplace_back(types[i].fileName);
        return names;
    }
};

TEST_F(CharTypesTest, EntriesTakeTheirCreationValuesNamesAndGameData) {
    // Keywords come in mixed case, a comment line precedes the first block, and "colour" is a word
    // that must change nothing. The second entry has no flag words, so flags leaking over from the
    // first would show.
    CharTypeInfo* t = Read(
        "; the heroes\n"
        "CHAR_START\n  Dir hero\n  FILE Hero_A\n  super_char\n  face_char\n  colour red\n"
        "char_end\n" +
        Entry("villain", "boss"));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t) % alignof(CharTypeInfo), 0u);
    EXPECT_GE(reinterpret_cast<uintptr_t>(t), start);
    EXPECT_STREQ(t[0].folder, "hero");
    EXPECT_STREQ(t[0].fileName, "Hero_A");
    EXPECT_EQ(t[0].flags, kCharTypeSuperChar | kCharTypeFaceChar);
    EXPECT_STREQ(t[1].folder, "villain");
    EXPECT_STREQ(t[1].fileName, "boss");
    EXPECT_EQ(t[1].flags, 0);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].typeId, i);
        EXPECT_EQ(t[i].definition, nullptr);
        EXPECT_EQ(t[i].spareId, -1);
        EXPECT_EQ(t[i].id, -1);
        EXPECT_EQ(t[i].spareWord + t[i].spareByte + t[i].kindFlags, 0u);
        EXPECT_EQ(t[i].spareShorts[0], 0);
        EXPECT_EQ(t[i].spareShorts[1], -1);
        EXPECT_EQ(t[i].spareWords[0] + t[i].spareWords[1] + t[i].spareWords[2], 0u);
        const float defaults[5] = {1.0f, 0.5f, -0.5f, 0.5f, 1.0f};
        for (int32_t k = 0; k < 5; ++k)
            EXPECT_EQ(t[i].defaults[k], defaults[k]);
        EXPECT_EQ(t[i].probeMaskTest, 0.0f);
        // The names follow the array; the game-data blocks follow them at 16.
        EXPECT_GT(reinterpret_cast<uintptr_t>(t[i].folder), reinterpret_cast<uintptr_t>(t + 2) - 1);
        // Block i starts at i * kCharTypeGameDataBytes from the shared base: type 0 at the base
        // itself, type 1 one block further, with no gap between.
        const auto* block = static_cast<const unsigned char*>(t[i].gameData);
        ASSERT_EQ(block, static_cast<unsigned char*>(gameData) + i * kCharTypeGameDataBytes);
        // The arena held 0xAB before the read, so zeros prove that the blocks were cleared.
        for (int32_t b = 0; b < kCharTypeGameDataBytes; ++b)
            ASSERT_EQ(block[b], 0) << b;
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(gameData) % 16, 0u);
    EXPECT_GT(reinterpret_cast<uintptr_t>(gameData), reinterpret_cast<uintptr_t>(t[1].fileName));
    // Nothing is reserved past the second block; the cursor stands on the first free byte.
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(gameData) + 2 * kCharTypeGameDataBytes);

    // Without game data the cursor stops at the names, aligned to 4.
    cursor = start;
    t = Read(Entry("a", "b"), kCharTypesMax, 0);
    ASSERT_NE(t, nullptr);
    // The read above left a block address here, so null means the call wrote it.
    EXPECT_EQ(gameData, nullptr);
    EXPECT_EQ(t[0].gameData, nullptr);
    EXPECT_EQ(cursor % 4, 0u);
    // "b" takes 2 bytes with its terminator, then the end is rounded up to 4. A name at an address
    // ending in 4 ends at 6 and leaves the cursor at 8.
    EXPECT_EQ(cursor, (reinterpret_cast<uintptr_t>(t[0].fileName) + 2 + 3) & ~uintptr_t{3});
}

TEST_F(CharTypesTest, OnlyCompleteEntriesWithinTheCapCount) {
    // One entry more than the cap, named t0 to t500, so that the last must be left out.
    std::string many;
    for (int32_t i = 0; i < 501; ++i)
        many += Entry("d", "t" + std::to_string(i));
    // Each row gives a list, the caller's maximum and the file names expected to survive, in
    // order. An empty names list also means a null result and an unmoved cursor.
    const struct {
        const char* what;
        // A std::string because one row has a zero byte inside; its literal needs the s suffix, or
        // the text would already end there before reaching the file.
        std::string text;
        int32_t maximum;
        std::vector<std::string> names;
    } cases[] = {
        {"file without dir is dropped and its id reused",
         "char_start\n file lost\nchar_end\n" + Entry("d", "kept"),
         kCharTypesMax,
         {"kept"}},
        {"dir without file", "char_start\n dir d\nchar_end\n" + Entry("d", "x"), 500, {"x"}},
        {"keywords outside a block do nothing",
         "dir d\nfile f\nchar_end\n" + Entry("d", "y"),
         500,
         {"y"}},
        {"a name keyword without its word", "char_start\n dir\n file z\nchar_end\n", 500, {}},
        {"the caller's maximum",
         Entry("d", "a") + Entry("d", "b") + Entry("d", "c"),
         2,
         {"a", "b"}},
        {"an entry left open at the end",
         Entry("d", "a") + "char_start\n dir d\n file b\n",
         500,
         {"a"}},
        {"no line end after the last line",
         Entry("d", "a") + "char_start\ndir d\nfile b\nchar_end",
         500,
         {"a", "b"}},
        {"a zero byte ends the file",
         Entry("d", "a") + "char_start\ndir d\n\0file b\nchar_end\n"s,
         500,
         {"a"}},
        {"a second dir replaces the first",
         "char_start\n dir one\n dir two\n file f\nchar_end\n",
         500,
         {"f"}},
        {"no entry at all", "; nothing\n\n", 500, {}},
        {"binary noise", "\x01\xff\x7f char_start\t\r\x80 file\n"s, 500, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cursor = start;
        CharTypeInfo* t = Read(c.text, c.maximum);
        EXPECT_EQ(Names(t), c.names);
        EXPECT_EQ(count, int32_t(c.names.size()));
        if (c.names.empty()) {
            EXPECT_EQ(t, nullptr);
            EXPECT_EQ(cursor, start);
        }
        // Ids stay dense after a dropped entry: in the first row "kept" is the second block of the
        // text but has typeId 0.
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(t[i].typeId, i);
    }

    // The 501st "char_start" is ignored, also when the caller allows more.
    cursor = start;
    CharTypeInfo* t = Read(many, 600);
    ASSERT_EQ(count, kCharTypesMax);
    EXPECT_STREQ(t[499].fileName, "t499");
}

TEST_F(CharTypesTest, NamesStopShortOfTheBlockLimit) {
    // Fifteen entries of 1,001 name bytes, then one whose file name takes
    // the block to 15,239 bytes (kept) or 15,240 (dropped with its entry).
    std::string full;
    // Counting from 1000 keeps the number at four digits, so each file name has 998 characters.
    // With its terminator and the 2 bytes of "d" that makes 1,001, and 15,015 for all fifteen.
    for (int32_t i = 0; i < 15; ++i)
        full += Entry("d", std::string(994, 'a') + std::to_string(1000 + i));
    // The sixteenth entry adds 2 bytes for "d" and length + 1 for its file name: 15,015 + 2 + 222
    // = 15,239, or 15,240 with one character more.
    for (const int32_t length : {221, 222}) {
        SCOPED_TRACE(length);
        cursor = start;
        CharTypeInfo* t =
            Read(full + Entry("d", std::string(size_t(length), 'z')) + Entry("e", "after"));
        ASSERT_NE(t, nullptr);
        const bool kept = length == 221;
        // Sixteen either way, for different reasons: when the long name is kept, "after" no longer
        // fits; when it is dropped, "after" takes its place at index 15.
        ASSERT_EQ(count, 16);
        EXPECT_EQ(std::strlen(t[15].fileName), kept ? 221u : 5u);
        if (!kept) {
            EXPECT_STREQ(t[15].fileName, "after");  // the dropped entry's names gave way
        }
        // The names are packed in reading order, so the first folder marks the start of the block
        // and the last file name its used end. The terminator counts too, and the total must stay
        // below the limit, not reach it.
        const char* block = t[0].folder;
        const char* last = t[count - 1].fileName;
        EXPECT_LT(last + std::strlen(last) + 1 - block, kCharTypeStringBytes);
    }

    // A word longer than the reader's word buffer is cut, not overrun.
    cursor = start;
    CharTypeInfo* t = Read(Entry("d", std::string(5000, 'w')));
    ASSERT_NE(t, nullptr);
    // One byte of the word buffer goes to the terminator. The entry itself is kept with the
    // shortened name.
    EXPECT_EQ(std::strlen(t[0].fileName), size_t(kQoFParWordBytes - 1));
}

TEST_F(CharTypesTest, AnArenaTooSmallOrNoFileGivesNull) {
    const std::string text = Entry("d", "a") + Entry("d", "b");
    // Measures the exact need by a read with ample room. The figure includes the alignment padding
    // after this start address, so it holds just for reads that begin at start.
    const uintptr_t needed = [&] {
        CharTypeInfo* t = Read(text);
        return t ? cursor - start : 0;
    }();
    ASSERT_GT(needed, 0u);
    // One byte short, about half, and no room at all.
    for (const uintptr_t room : {needed - 1, needed / 2, uintptr_t{0}}) {
        SCOPED_TRACE(room);
        cursor = start;
        // The measuring read wrote into the arena, so it is refilled before the check for
        // untouched bytes.
        std::memset(region.data(), 0xAB, region.size());
        const uintptr_t limit = end;
        end = start + room;
        EXPECT_EQ(Read(text), nullptr);
        end = limit;
        EXPECT_EQ(cursor, start);
        // Count and gameData still held the results of the successful read, so these checks show
        // that a failed read resets both.
        EXPECT_EQ(count, 0);
        EXPECT_EQ(gameData, nullptr);
        // Scans the whole region, including the bytes before start and beyond the shortened end.
        for (unsigned char b : region)
            ASSERT_EQ(b, 0xAB);  // nothing written
    }
    // The other side of the bound: exactly the needed bytes are enough, and the cursor may come to
    // rest on end.
    cursor = start;
    end = start + needed;
    EXPECT_NE(Read(text), nullptr);
    EXPECT_EQ(cursor, end);

    EXPECT_EQ(ConfigureCharacterList("chars\\missing.txt", &cursor, end, 500, &count, 0, nullptr),
              nullptr);
    // The read before gave 2, so a missing file sets the count to zero as well.
    EXPECT_EQ(count, 0);
}

TEST_F(CharTypesTest, TypesWithoutAFoundDefinitionKeepNone) {
    CharTypeInfo* t = Read(Entry("d", "a") + Entry("d", "b"));
    ASSERT_NE(t, nullptr);
    // No character project is loaded: nothing is found.
    const uintptr_t before = cursor;
    // The handle array is carved from the same arena, one slot per type, after whatever the list
    // read took. A type with no definition still has its slot, with a null entry.
    ResourceEntryPtr* handles = APILoadCharacters(t, count, nullptr, false, &cursor, end);
    ASSERT_NE(handles, nullptr);
    EXPECT_GE(reinterpret_cast<uintptr_t>(handles), before);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(handles) % alignof(ResourceEntryPtr), 0u);
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(handles + 2));
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(t[i].definition, nullptr);
        EXPECT_EQ(handles[i].entry, nullptr);
    }
    // No room for the handles: null, nothing changed.
    EXPECT_EQ(APILoadCharacters(t, count, nullptr, false, &cursor, cursor + 8), nullptr);
    // With 64-bit pointers two handles need at least 16 bytes, so the 8 offered are too few and
    // the cursor must stay where the first call left it.
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(handles + 2));
    EXPECT_EQ(APILoadCharacters(nullptr, 2, nullptr, false, &cursor, end), nullptr);
}

// A character project naming the definition file of "hero", whose object is
// already loaded in the character cache: the type of that name gets it.
struct CharTypesProjectTest : CharTypesTest {
    // Stands in for the class that owns definition objects and counts the deletions that reach it.
    struct Definitions : EdClassInterface {
        // Not needed to produce anything, since SetUp puts the object into the resource by hand.
        void* CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) override {
            return nullptr;
        }
        // Counts without freeing: the object is the fixture's hero member, which must not be
        // deleted.
        int32_t DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) override {
            ++deleted;
            return 1;
        }
        int32_t deleted = 0;
    };
    static constexpr uint32_t kRegion = 0x40000;
    // The blocks are declared before the pools that carve from them. Members are destroyed in
    // reverse order, so the memory outlives its pools.
    std::unique_ptr<uint8_t[]> frameworkBlock{new uint8_t[kRegion]};
    std::unique_ptr<uint8_t[]> charSysBlock{new uint8_t[kRegion]};
    std::unique_ptr<uint8_t[]> tables{new uint8_t[0x20000]};
    MemoryManager framework{"type tests: framework"};
    MemoryManager charSys{"type tests: charsys"};
    Definitions definitions;
    CharDef hero;

    void SetUp() override {
        CharTypesTest::SetUp();
        for (auto [block, pool] : {std::pair{frameworkBlock.get(), &framework},
                                   std::pair{charSysBlock.get(), &charSys}}) {
            uintptr_t c = reinterpret_cast<uintptr_t>(block);
            uintptr_t e = c + kRegion;
            // CarveRegion takes the bounds by address, so it is given local copies.
            ASSERT_TRUE(pool->CarveRegion(&c, &e, kRegion - 16));
            pool->Init();
        }
        g_frameworkPool = &framework;
        ASSERT_TRUE(g_resourceLoader.Init(&framework, 16));
        // The reset comes before CharSys_SetMemory so that the module starts from a clean state
        // with this test's pool.
        CharSysModuleResetForTests();
        CharSys_SetMemory(&charSys);
        ASSERT_NE(CharSys_GetResourceCache(), nullptr);
        uintptr_t t = reinterpret_cast<uintptr_t>(tables.get());
        ASSERT_TRUE(g_classEditor.Init(&t, t + 0x20000, 0));
        EdClassInfo* defClass = g_edClassRegistry.RegisterClass("Character Definition",
                                                                &definitions, 0, nullptr, nullptr);
        ASSERT_NE(defClass, nullptr);
        CharSysProject* project = CharSysProject::Create(CharSys_GetDataPool());
        ASSERT_NE(project, nullptr);
        // The project says "Hero" while the test's list says "hero", so the type finds its
        // definition only if the lookup ignores case.
        ASSERT_NE(project->AddFile(CharSysProjectFile::kTypeCharDef, "Hero", "hero.cd"), nullptr);
        // The file's resource, loaded with the definition as its object.
        ResourceKey key;
        // The key uses the file name given to AddFile, so a later lookup through the project
        // reaches this same cache entry. The resource type in the key is also what the cast below
        // relies on.
        key.Init("hero.cd", nullptr, kResourceCharSysProject, CharSys_GetResourceCache(), 1);
        ResourceCache::Acquire(loaded, key, false);
        ASSERT_NE(loaded.entry, nullptr);
        auto* file = static_cast<CharSysProjectFileResource*>(loaded.entry->resource);
        // Fills in by hand what a load would leave. The class info leads the final release to
        // Definitions::DeleteObject, and the loaded state lets the object be used without reading
        // a file.
        file->classInfo = defClass;
        file->object = &hero;
        file->state = kResourceLoaded;
        hero.bound = 1;
    }
    void TearDown() override {
        // The handle is let go first, while the cache and pools behind it still exist. The project
        // follows before the module whose data pool it was created from.
        loaded.Reset();
        CharSysProjectResetForTests();
        CharSysModuleResetForTests();
        EdClassRegistryResetForTests();
        ResourceLoaderResetForTests();
        FrameworkMemoryResetForTests();
        CharTypesTest::TearDown();
    }
    // The fixture's own reference, which keeps the entry alive between SetUp and the lookup in the
    // test.
    ResourceEntryPtr loaded;
};

TEST_F(CharTypesProjectTest, ATypeHoldsTheDefinitionOfItsFileName) {
    // One type with a definition in the project and one without, so a match must not spill over to
    // its neighbour.
    CharTypeInfo* t = Read(Entry("hero", "hero") + Entry("d", "nobody"));
    ASSERT_NE(t, nullptr);
    ResourceEntryPtr* handles =
        APILoadCharacters(t, count, CharSys_GetResourceCache(), false, &cursor, end);
    ASSERT_NE(handles, nullptr);
    EXPECT_EQ(t[0].definition, &hero);
    // The same cache entry, not a second copy: the type's handle adds a reference to the resource
    // that SetUp prepared.
    EXPECT_EQ(handles[0].entry, loaded.entry);
    EXPECT_EQ(t[1].definition, nullptr);
    EXPECT_EQ(handles[1].entry, nullptr);

    // The type's handle keeps the definition loaded after every other one
    // goes; the last release deletes it.
    loaded.Reset();
    EXPECT_EQ(CharSys_LoadedCharDef(handles[0]), &hero);
    EXPECT_EQ(definitions.deleted, 0);
    // The handles lie in raw arena bytes, where no destructor runs, so this reference has to be
    // released by hand.
    handles[0].Reset();
    EXPECT_EQ(definitions.deleted, 1);
}

}  // namespace
