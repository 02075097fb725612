// Reading the character definition files into the types: loose files and
// the archive, redirects, the per-read resets and completion checks, the
// customiser parts block, the bounds of hostile or oversized input, and the
// two text buffers the whole run takes from the framework pool.
#include "game/characters/CharConfig.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qopakdir.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "davade/qofile/tests/qopak_support.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/characters/CharDefKeywords.h"
#include "game/characters/CharModels.h"
#include "game/characters/Phobia.h"
#include "game/flow/CharFileKeywords.h"
#include "game/flow/LoadPermSeams.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmos/tests/warekit_support.h"
#include "game/levels/CharLists.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using pak_support::Bytes;
using pak_support::LoadedEntry;

std::vector<std::string>& Warnings() {
    static std::vector<std::string> w;
    return w;
}

// Test keywords, handed to the reader as its second table: they reach what
// the definition vocabulary fills through the reader's context.
bool g_currentDataSeen = false;
void TestParts(QoFPar* r) {
    CharConfigContext& c = CharConfig_Context;
    c.parts.hasData |= 1;
    if (QoFParGetWord(r) > 0)
        QoStrNCpy(c.parts.hatObject, r->word, kSuperCharObjectChars);
}
void TestAwkward(QoFPar* r) {
    const int32_t v = QoFParGetInt(r);
    CharConfig_Context.data->awkwardLocators[0] = uint8_t(v);
    CharConfig_Context.data->spells[0].slot = uint8_t(v);
}
void TestFlag4(QoFPar* r) { CharConfig_Context.data->flagWords[3] |= 1u << QoFParGetInt(r); }
void TestBuilder(QoFPar* r) { CharConfig_Context.data->builderAbilities |= QoFParGetInt(r); }
void TestCurrent(QoFPar*) {
    g_currentDataSeen = CharFile_CurrentData && CharFile_CurrentData == CharConfig_Context.data;
}
const QoFParCommand kTestKeywords[] = {
    {"test_parts", TestParts},     {"test_awkward", TestAwkward}, {"test_flag4", TestFlag4},
    {"test_builder", TestBuilder}, {"test_current", TestCurrent}, {nullptr, nullptr},
};

// n bytes of short comment lines.
std::string Filler(size_t n) {
    std::string s;
    while (s.size() + 10 <= n)
        s += "; padding\n";
    if (s.size() < n)
        s += std::string(n - s.size() - 1, ';') + "\n";
    return s;
}

constexpr uintptr_t kArena = 4u << 20;
constexpr uint32_t kPoolBytes = kCharConfigTextBytes + kCharConfigWorkBytes;
// The pool's region: the two buffers and 4 bytes (a block must end below the
// region's end, and no other block fits in the rest).
constexpr uint32_t kPoolRegion = kPoolBytes + 4;

struct CharConfigTest : FileLayerTest {
    std::unique_ptr<uint8_t[]> arena{new uint8_t[kArena]};
    uintptr_t cursor = 0, end = 0;
    std::unique_ptr<uint8_t[]> poolBlock;
    std::unique_ptr<MemoryManager> pool;
    std::map<std::string, std::string> defs;  // "folder/file.txt" -> text

    void SetUp() override {
        FileLayerTest::SetUp();
        QoFParResetForTests();
        CharListsResetForTests();
        CharModelsResetForTests();
        CharConfigResetForTests();
        LoadPermSeamsResetForTests();
        PhobiaResetForTests();
        Warnings().clear();
        QoSetWarningHook([](const char* line) { Warnings().push_back(line); });
        cursor = reinterpret_cast<uintptr_t>(arena.get());
        end = cursor + kArena;
        Pool(kPoolRegion);
        Game_PackedData = 0;
        g_currentDataSeen = false;
    }
    void TearDown() override {
        Game_PackedData = 0;
        g_frameworkPool = nullptr;
        QoSetWarningHook(nullptr);
        QoReportResetForTests();
        QoFParResetForTests();
        CharListsResetForTests();
        CharModelsResetForTests();
        CharConfigResetForTests();
        LoadPermSeamsResetForTests();
        PhobiaResetForTests();
        WareKitResetForTests();
        FileLayerTest::TearDown();
    }

    // The framework pool: `bytes` of region at a 16-byte boundary.
    void Pool(uint32_t bytes) {
        g_frameworkPool = nullptr;
        pool.reset(new MemoryManager("char config test"));
        poolBlock.reset(new uint8_t[bytes + 16]);
        uintptr_t c = (reinterpret_cast<uintptr_t>(poolBlock.get()) + 15) & ~uintptr_t(15);
        uintptr_t e = c + bytes;
        ASSERT_TRUE(pool->CarveRegion(&c, &e, bytes));
        pool->Init();
        g_frameworkPool = pool.get();
    }
    void MkDirs(const std::string& rel) {
        std::string at;
        for (size_t i = 0; (i = rel.find('/', i)) != std::string::npos; ++i)
            if (!onDisk(rel.substr(0, i)))
                mk(rel.substr(0, i));
    }
    // The type list (folder, name) read from "chars\chars.txt" and installed.
    void List(const std::vector<std::pair<std::string, std::string>>& types) {
        std::string text;
        for (const auto& [dir, file] : types)
            text += "char_start\n dir " + dir + "\n file " + file + "\nchar_end\n";
        MkDirs("chars/chars.txt");
        put("chars/chars.txt", text);
        int32_t count = 0;
        void* gameData = nullptr;
        CharTypeInfo* list = ConfigureCharacterList("chars\\chars.txt", &cursor, end, kCharTypesMax,
                                                    &count, kCharTypeGameDataBytes, &gameData);
        ASSERT_EQ(count, int32_t(types.size()));
        CharList_Set(list, count);
    }
    void Def(const std::string& dir, const std::string& file, const std::string& text) {
        defs[dir + "/" + file + ".txt"] = text;
    }
    // The definitions as loose files, or packed into the archive.
    void WriteLoose() {
        for (const auto& [rel, text] : defs) {
            MkDirs("chars/" + rel);
            put("chars/" + rel, text);
        }
    }
    Bytes Image() const {
        std::vector<LoadedEntry> entries;
        for (const auto& [rel, text] : defs) {
            std::string name = "chars\\" + rel;
            for (char& c : name)
                if (c == '/')
                    c = '\\';
            entries.push_back({name, Bytes(text.begin(), text.end())});
        }
        return pak_support::WriteLoaded(kQoPakDirMagic, entries);
    }
    void WriteArchive(const Bytes& image) {
        MkDirs("chars/charstxt.fpk");
        put("chars/charstxt.fpk", std::string(image.begin(), image.end()));
        Game_PackedData = kPackedCharText;
    }
    void Run(int32_t full = 1, const QoFParCommand* second = kTestKeywords) {
        CharConfig_ConfigureAll(full, second, &cursor, &end);
    }
    static CharTypeData* Data(int32_t i) { return CharType_Data(CharList_Get(i)); }
    static bool Read(int32_t i) {
        return (CharList_Get(i)->kindFlags & kCharTypeDefinitionRead) != 0;
    }
};

TEST(CharConfigArc, JumpArcs) {
    struct Case {
        float speed, gravity, airTime, height;
    };
    const Case cases[] = {
        {10.0f, -20.0f, 1.0f, 2.5f},
        {0.0f, -20.0f, 0.0f, 0.0f},
        {10.0f, 0.0f, 0.0f, 0.0f},
        {4.0f, -8.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        float t = -1.0f, h = -1.0f;
        CharConfig_JumpArc(c.speed, c.gravity, &t, &h);
        EXPECT_FLOAT_EQ(t, c.airTime) << c.speed << " " << c.gravity;
        EXPECT_FLOAT_EQ(h, c.height) << c.speed << " " << c.gravity;
    }
    CharConfig_JumpArc(10.0f, -20.0f, nullptr, nullptr);  // either output may be missing
}

TEST(CharConfigPrepass, CopiesWithinBothBounds) {
    // An exact-size source without terminator: nothing past it is read.
    std::unique_ptr<char[]> source(new char[5]);
    std::memcpy(source.get(), "abcde", 5);
    char out[16];
    EXPECT_EQ(CharConfig_TextPrepass(source.get(), 5, out, sizeof out), 5);
    EXPECT_STREQ(out, "abcde");
    // Cut to the destination, always terminated; a zero byte ends sooner.
    EXPECT_EQ(CharConfig_TextPrepass(source.get(), 5, out, 4), 3);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(CharConfig_TextPrepass("ab\0cd", 5, out, sizeof out), 2);
    // In place.
    char same[] = "walk_speed 3";
    EXPECT_EQ(CharConfig_TextPrepass(same, int32_t(sizeof same), same, int32_t(sizeof same)), 12);
    EXPECT_STREQ(same, "walk_speed 3");
    // Nothing to read.
    EXPECT_EQ(CharConfig_TextPrepass("", 1, out, sizeof out), 0);
    EXPECT_EQ(CharConfig_TextPrepass(nullptr, 5, out, sizeof out), 0);
    EXPECT_EQ(CharConfig_TextPrepass("abc", 3, out, 1), 0);
    EXPECT_EQ(out[0], 0);
}

TEST_F(CharConfigTest, RedirectScan) {
    List({{"a", "Alpha"}, {"b", "Beta"}});
    const std::string name63(63, 'n'), name64(64, 'n');
    struct Case {
        std::string text;
        int32_t result;
        const char* target;  // null: none
        int32_t index;
    };
    const Case cases[] = {
        {"txt_file Beta\n", 1, "Beta", 1},
        {"TXT_FILE beta\n", 1, "beta", 1},
        {"; only a comment\ntxt_file Beta ; tail\n", 1, "Beta", 1},
        {"txt_file Beta\nwalk_speed 3\n", 2, "Beta", 1},
        // Lines before the redirect are the file's own too: read after it.
        {"walk_speed 3\ntxt_file Beta\n", 2, "Beta", 1},
        {"txt_file Beta\ntxt_file Alpha\n", 1, "Beta", 1},
        {"txt_file Gamma\n", 1, "Gamma", -1},
        {"txt_file " + name63 + "\n", 1, name63.c_str(), -1},
        {"txt_file " + name64 + "\n", 0, nullptr, -1},
        {"txt_file " + name64 + "\ntxt_file Beta\n", 1, "Beta", 1},
        {"txt_file\nwalk_speed 3\n", 0, nullptr, -1},
        {"txt_file ../Beta\n", 0, nullptr, -1},
        {"txt_file x/Beta\n", 0, nullptr, -1},
        {"txt_file \"x\\Beta\"\n", 0, nullptr, -1},
        {"walk_speed 3\n", 0, nullptr, -1},
        {"", 0, nullptr, -1},
    };
    for (const Case& c : cases) {
        char name[kCharConfigNameBytes] = "";
        int32_t index = -7;
        EXPECT_EQ(CharConfig_ReadRedirect(c.text.c_str(), name, sizeof name, &index), c.result)
            << c.text;
        if (c.target) {
            EXPECT_STREQ(name, c.target) << c.text;
            EXPECT_EQ(index, c.index) << c.text;
        } else {
            EXPECT_EQ(index, -7) << c.text;
        }
    }
}

// The Part's cases, read from loose files and from the archive alike; only a
// redirect whose target is missing differs.
TEST_F(CharConfigTest, LooseFilesAndTheArchiveReadAlike) {
    for (bool archived : {false, true}) {
        SCOPED_TRACE(archived ? "archive" : "loose");
        TearDown();
        SetUp();
        defs.clear();
        List({{"hero", "Hero"},
              {"hero", "Only"},
              {"hero", "Plus"},
              {"hero", "After"},
              {"hero", "Lost"},
              {"rates", "Rates"},
              {"cart", "Cart"},
              {"ghost", "Ghost"}});
        Def("hero", "Hero",
            "walk_speed 3\njump_speed 10\nair_gravity -20\nturn_rate 2\ntest_awkward 7\n"
            "test_current\n");
        Def("hero", "Only", "txt_file Hero\n");
        Def("hero", "Plus", "txt_file Hero\nwalk_speed 5\n");
        Def("hero", "After", "walk_speed 7\nTxt_File hero\n");
        Def("hero", "Lost", "txt_file Missing\nwalk_speed 4\n");
        Def("rates", "Rates", "turn_rate 2\nturn_rate_2 5\n");
        Def("cart", "Cart", "vehicle\n");
        if (archived)
            WriteArchive(Image());
        else
            WriteLoose();
        Run();
        EXPECT_TRUE(Warnings().empty()) << Warnings().front();
        EXPECT_TRUE(g_currentDataSeen);
        EXPECT_EQ(CharFile_CurrentData, nullptr);

        const CharTypeData* hero = Data(0);
        EXPECT_TRUE(Read(0));
        EXPECT_EQ(hero->walkSpeed, 3.0f);
        EXPECT_EQ(hero->jumpAirTime, 1.0f);
        EXPECT_EQ(hero->jumpHeight, 2.5f);
        EXPECT_EQ(hero->jump2AirTime, 0.0f);  // no second jump speed
        EXPECT_EQ(hero->turnRate2, 2.0f);
        EXPECT_EQ(hero->group, 255);
        EXPECT_EQ(hero->awkwardLocators[0], 7);
        EXPECT_EQ(hero->awkwardLocators[1], 255);
        EXPECT_EQ(hero->spells[0].slot, 7);
        EXPECT_EQ(hero->spells[2].slot, 255);
        for (float t : hero->timeBaseTimes)
            EXPECT_EQ(t, 0.0f);  // not a vehicle

        // Only the redirect: the target's definition.
        EXPECT_TRUE(Read(1));
        EXPECT_EQ(Data(1)->walkSpeed, 3.0f);
        EXPECT_EQ(Data(1)->jumpHeight, 2.5f);
        EXPECT_EQ(Data(1)->awkwardLocators[0], 7);
        // Redirect plus its own lines: the own lines on top, the lists restarted.
        EXPECT_EQ(Data(2)->walkSpeed, 5.0f);
        EXPECT_EQ(Data(2)->jumpHeight, 2.5f);
        EXPECT_EQ(Data(2)->turnRate2, 2.0f);
        EXPECT_EQ(Data(2)->awkwardLocators[0], 255);
        EXPECT_EQ(Data(2)->spells[0].slot, 255);
        // A redirect after other lines still redirects; those lines apply after.
        EXPECT_EQ(Data(3)->walkSpeed, 7.0f);
        EXPECT_EQ(Data(3)->jumpHeight, 2.5f);
        // A target that is missing: the archive reads the type's own text,
        // loose files read nothing.
        EXPECT_EQ(Read(4), archived);
        EXPECT_EQ(Data(4)->walkSpeed, archived ? 4.0f : 0.0f);

        EXPECT_EQ(Data(5)->turnRate, 2.0f);
        EXPECT_EQ(Data(5)->turnRate2, 5.0f);
        const CharTypeData* cart = Data(6);
        EXPECT_EQ(cart->timeBaseTimes[0], 50.0f);
        EXPECT_EQ(cart->timeBaseTimes[1], 25.0f);
        EXPECT_EQ(cart->timeBaseTimes[2], 0.0f);
        EXPECT_EQ(cart->timeBaseTimes[3], 0.0f);
        EXPECT_EQ(cart->timeBaseSteps[0], 4);
        EXPECT_EQ(cart->timeBaseSteps[1], 2);
        EXPECT_EQ(cart->timeBaseSteps[2], 0);
        EXPECT_EQ(cart->timeBaseSteps[3], 0);

        // No definition: the list's defaults and an empty block.
        const CharTypeInfo* ghost = CharList_Get(7);
        EXPECT_FALSE(Read(7));
        const float defaults[5] = {1.0f, 0.5f, -0.5f, 0.5f, 1.0f};
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(ghost->defaults[k], defaults[k]);
        EXPECT_EQ(Data(7)->awkwardLocators[0], 0);
        EXPECT_EQ(Data(7)->walkSpeed, 0.0f);
    }
}

// The definition vocabulary through redirects: a redirecting type takes the
// target's values but not its customiser parts, its own first default item
// replaces the target's, and skin groups are shared by name.
TEST_F(CharConfigTest, TheVocabularyAcrossRedirects) {
    static const char* const kItems[] = {"Lamp", "Rope", "Kite"};
    WareKitResetForTests();
    GizItemTypes_AttachNamesForTests(kItems, 3);
    List({{"kin", "Base"}, {"kin", "Alias"}, {"kin", "Own"}, {"moss", "Moss"}});
    Def("kin", "Base",
        "super_hat_obj HatA\ndefault_item Lamp always_got\ndefault_item Rope\n"
        "skin_group Robed\nawkward_shape locator 3\nwalk_speed 2\n");
    Def("kin", "Alias", "txt_file Base\n");
    Def("kin", "Own", "txt_file Base\ndefault_item Kite\nwalk_speed 6\n");
    Def("moss", "Moss", "skin_group ROBED\nsuper_face Base\n");
    WriteLoose();
    Run(1, CharFile_GameKeywords);
    WareKitResetForTests();

    const CharTypeData* base = Data(0);
    ASSERT_NE(base->parts, nullptr);
    EXPECT_STREQ(base->parts->hatObject, "HatA");
    EXPECT_EQ(base->defaultItems[0].itemType, 0);
    EXPECT_EQ(base->defaultItems[0].flags, 1);
    EXPECT_EQ(base->defaultItems[1].itemType, 1);
    EXPECT_EQ(base->defaultItems[2].itemType, -1);
    EXPECT_EQ(base->group, 0);
    EXPECT_EQ(base->awkwardLocators[0], 3);

    const CharTypeData* alias = Data(1);
    EXPECT_EQ(alias->parts, nullptr);  // the target's parts stay with it
    EXPECT_EQ(alias->walkSpeed, 2.0f);
    EXPECT_EQ(alias->defaultItems[1].itemType, 1);
    EXPECT_EQ(alias->group, 0);

    const CharTypeData* own = Data(2);
    EXPECT_EQ(own->parts, nullptr);
    EXPECT_EQ(own->walkSpeed, 6.0f);
    EXPECT_EQ(own->defaultItems[0].itemType, 2);  // its own list restarts
    EXPECT_EQ(own->defaultItems[0].flags, 0);
    EXPECT_EQ(own->defaultItems[1].itemType, -1);
    EXPECT_EQ(own->awkwardLocators[0], 255);

    const CharTypeData* moss = Data(3);
    EXPECT_EQ(moss->group, 0);  // the same name in another case
    ASSERT_NE(moss->parts, nullptr);
    EXPECT_EQ(moss->parts->faceType, 0);
    EXPECT_EQ(CharDef_SkinGroupCount(), 1);
}

// The item types are a level's: a default item read before any type of its
// name is loaded waits for one, and the level start's look-up finds it in
// the types then in place (and loses it again in a level without it).
TEST_F(CharConfigTest, DefaultItemsAreFoundOnceTheLevelsItemTypesAreIn) {
    static const char* const kItems[] = {"Lamp", "Crate"};
    WareKitResetForTests();
    List({{"kin", "Base"}});
    Def("kin", "Base", "default_item Crate always_got\ndefault_item Rope\n");
    WriteLoose();
    Run(1, CharFile_GameKeywords);
    CharTypeData* base = Data(0);
    EXPECT_EQ(base->defaultItems[0].itemType, kCharDefaultItemPending);
    EXPECT_EQ(base->defaultItems[0].flags, 1);
    EXPECT_EQ(base->defaultItems[1].itemType, kCharDefaultItemPending);
    EXPECT_EQ(base->defaultItems[2].itemType, -1);  // free

    GizItemTypes_AttachNamesForTests(kItems, 2);
    CharDefaultItems_Resolve(nullptr);
    EXPECT_EQ(base->defaultItems[0].itemType, 1);
    EXPECT_EQ(base->defaultItems[0].flags, 1);
    EXPECT_EQ(base->defaultItems[1].itemType, kCharDefaultItemPending);  // no "Rope"
    EXPECT_EQ(base->defaultItems[2].itemType, -1);
    WareKitResetForTests();
    CharDefaultItems_Resolve(nullptr);
    EXPECT_EQ(base->defaultItems[0].itemType, kCharDefaultItemPending);
}

// The archive takes the megabyte below the arena end; a type it lacks is not
// looked for as a loose file.
TEST_F(CharConfigTest, TheArchiveTakesTheMegabyteBelowTheEnd) {
    List({{"hero", "Hero"}, {"hero", "Loose"}});
    Def("hero", "Hero", "walk_speed 3\n");
    const Bytes image = Image();
    WriteArchive(image);
    Def("hero", "Loose", "walk_speed 9\n");
    WriteLoose();
    const uintptr_t oldEnd = end;
    Run();
    EXPECT_EQ(end, (oldEnd - 0x100000 + 15) & ~uintptr_t(15));
    EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(end), image.data(), image.size()), 0);
    EXPECT_EQ(Data(0)->walkSpeed, 3.0f);
    EXPECT_FALSE(Read(1));
    EXPECT_EQ(Data(1)->walkSpeed, 0.0f);
}

// An archive that cannot be used still leaves its megabyte taken, and the
// loose files are read instead; an arena without a megabyte left keeps its
// end. With packed texts off the archive is not looked at.
TEST_F(CharConfigTest, AnUnusableArchiveFallsBackToLooseFiles) {
    List({{"hero", "Hero"}});
    Def("hero", "Hero", "walk_speed 3\n");
    const Bytes good = Image();
    Bytes pastImage = good;
    pak_support::PutLE32(pastImage, 12 + 4, uint32_t(good.size()) - 2);  // data past the end
    Bytes huge = good;
    huge.resize(0x100000 + 1);
    const struct {
        const char* name;
        Bytes image;
        bool warns;
        bool noMegabyte;  // the arena's end less than a megabyte past the cursor
    } cases[] = {
        {"member past the image", pastImage, true, false},
        {"truncated", Bytes(good.begin(), good.begin() + 20), true, false},
        {"larger than the megabyte", huge, true, false},
        {"empty", Bytes(), false, false},
        {"no megabyte left", good, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        List({{"hero", "Hero"}});
        WriteLoose();
        WriteArchive(c.image);
        if (c.noMegabyte)
            end = cursor + 0x100000 - 1;
        const uintptr_t oldEnd = end;
        Run();
        EXPECT_EQ(end, c.noMegabyte ? oldEnd : (oldEnd - 0x100000 + 15) & ~uintptr_t(15));
        EXPECT_EQ(Data(0)->walkSpeed, 3.0f);
        EXPECT_EQ(!Warnings().empty(), c.warns);
    }
    // Packed texts off: the archive is ignored.
    TearDown();
    SetUp();
    List({{"hero", "Hero"}});
    Def("hero", "Hero", "walk_speed 3\n");
    WriteArchive(good);
    Game_PackedData = 0;
    defs["hero/Hero.txt"] = "walk_speed 6\n";
    WriteLoose();
    const uintptr_t oldEnd = end;
    Run();
    EXPECT_EQ(end, oldEnd);
    EXPECT_EQ(Data(0)->walkSpeed, 6.0f);
}

// Oversized texts are cut with a warning: a loose file at 32 KB less one
// byte, an archive member's text at 64 KB less one.
TEST_F(CharConfigTest, OversizedTextsAreCut) {
    for (bool archived : {false, true}) {
        SCOPED_TRACE(archived ? "archive" : "loose");
        TearDown();
        SetUp();
        defs.clear();
        List({{"big", "Big"}, {"fits", "Fits"}});
        const int32_t room = (archived ? kCharConfigTextBytes : kCharConfigWorkBytes) - 1;
        const std::string base = "walk_speed 3\n" + Filler(size_t(room) - 13 - 12);
        const std::string fits = base + "jump_speed 9";  // its last byte is the last kept
        ASSERT_EQ(fits.size(), size_t(room));
        // One byte more: the value is cut to 9 and the lines after it lost.
        const std::string text = base + "jump_speed 99\n";
        Def("big", "Big", text + "air_gravity -5\n");
        Def("fits", "Fits", fits);
        if (archived)
            WriteArchive(Image());
        else
            WriteLoose();
        Run();
        EXPECT_EQ(Data(0)->walkSpeed, 3.0f);
        EXPECT_EQ(Data(0)->jumpSpeed, 9.0f);
        EXPECT_EQ(Data(0)->gravity, 0.0f);
        EXPECT_EQ(Data(1)->jumpSpeed, 9.0f);
        ASSERT_EQ(Warnings().size(), 1u);
        EXPECT_NE(Warnings()[0].find("Big"), std::string::npos) << Warnings()[0];
    }
}

// A member that ends the image exactly, without a zero after it: the read
// stops at its last byte.
TEST_F(CharConfigTest, AMemberAtTheImageEndIsReadToItsLastByte) {
    List({{"hero", "Hero"}});
    Def("hero", "Hero", "walk_speed 3\njump_speed 4");
    Bytes image = Image();
    const uint32_t data = pak_support::GetLE32(image, 12 + 4);
    const uint32_t size = pak_support::GetLE32(image, 12 + 8);
    image.resize(data + size);
    pak_support::PutLE32(image, 8, uint32_t(image.size()));
    ASSERT_TRUE(QoPakDirValidate(image.data(), int64_t(image.size())));
    WriteArchive(image);
    Run();
    EXPECT_EQ(Data(0)->walkSpeed, 3.0f);
    EXPECT_EQ(Data(0)->jumpSpeed, 4.0f);
}

TEST_F(CharConfigTest, BuilderChecks) {
    List({{"a", "Tester"}, {"a", "Builder"}, {"a", "Both"}, {"a", "Neither"}});
    Def("a", "Tester", "test_flag4 22\n");
    Def("a", "Builder", "test_builder 6\n");
    Def("a", "Both", "test_flag4 22\ntest_builder 6\n");
    Def("a", "Neither", "walk_speed 1\n");
    WriteLoose();
    Run();
    struct Case {
        uint32_t abilities, flag2, flag4;
    };
    const Case cases[] = {
        {0, 1u << 4, 1u << 22},
        {6, 1u << 4, 1u << 13 | 1u << 17},
        {0, 1u << 4, 1u << 22},
        {0, 0, 0},
    };
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Data(i)->builderAbilities, cases[i].abilities) << i;
        EXPECT_EQ(Data(i)->flagWords[1], cases[i].flag2) << i;
        EXPECT_EQ(Data(i)->flagWords[3], cases[i].flag4) << i;
    }
}

// The game-wide phobia keys are ORed into every type read, on every read.
TEST_F(CharConfigTest, PhobiaKeysJoinEveryTypeRead) {
    List({{"a", "One"}, {"a", "Two"}, {"a", "None"}});
    Def("a", "One", "walk_speed 1\n");
    Def("a", "Two", "txt_file One\nwalk_speed 2\n");
    WriteLoose();
    Data(0)->phobias = 0x10;
    Phobia_GameBits = 0x01;
    Run();
    EXPECT_EQ(Data(0)->phobias, 0x11);
    EXPECT_EQ(Data(1)->phobias, 0x01);
    EXPECT_EQ(Data(2)->phobias, 0x00);  // no definition read
}

// Customiser parts are copied into the arena at the 4-aligned cursor only
// for a read of the type's own text with a cursor, and only once.
TEST_F(CharConfigTest, CustomiserPartsAreBumpAllocatedFromTheArena) {
    List({{"a", "Maker"}, {"a", "Borrower"}, {"a", "Own"}, {"a", "Plain"}, {"a", "Stray"}});
    Def("a", "Maker", "test_parts cap\n");
    Def("a", "Borrower", "txt_file Maker\n");              // a listed target: no parts
    Def("a", "Own", "txt_file Maker\ntest_parts hood\n");  // its own, from the second read
    Def("a", "Plain", "walk_speed 1\n");
    Def("a", "Stray", "txt_file Unlisted\n");
    Def("a", "Unlisted", "test_parts scarf\n");  // a target outside the list: parts kept
    WriteLoose();
    cursor += 1;  // not aligned
    const uintptr_t before = cursor;
    Run();
    const SuperCharParts* maker = Data(0)->parts;
    ASSERT_NE(maker, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(maker), before + 3);
    EXPECT_STREQ(maker->hatObject, "cap");
    EXPECT_EQ(maker->faceType, -1);
    EXPECT_EQ(maker->hatLayer, -1);
    EXPECT_EQ(maker->headLayer, -1);
    EXPECT_EQ(Data(1)->parts, nullptr);
    ASSERT_NE(Data(2)->parts, nullptr);
    EXPECT_STREQ(Data(2)->parts->hatObject, "hood");
    EXPECT_EQ(Data(3)->parts, nullptr);
    ASSERT_NE(Data(4)->parts, nullptr);
    EXPECT_STREQ(Data(4)->parts->hatObject, "scarf");
    EXPECT_EQ(cursor, before + 3 + 3 * sizeof(SuperCharParts));
}

TEST_F(CharConfigTest, CustomiserPartsThatDoNotFitAreNotStored) {
    List({{"a", "Maker"}});
    Def("a", "Maker", "test_parts cap\nwalk_speed 2\n");
    WriteLoose();
    end = cursor + sizeof(SuperCharParts) - 1;
    const uintptr_t before = cursor;
    Run();
    EXPECT_EQ(Data(0)->parts, nullptr);
    EXPECT_EQ(Data(0)->walkSpeed, 2.0f);
    EXPECT_EQ(cursor, before);
    EXPECT_EQ(Warnings().size(), 1u);
    // A cursor without an end has no room either.
    const char text[] = "test_parts hood\n";
    std::vector<char> work(kCharConfigWorkBytes);
    CharConfig_ReadFile(0, -1, nullptr, nullptr, &cursor, nullptr, text, int32_t(sizeof text - 1),
                        0, kTestKeywords, work.data());
    EXPECT_EQ(Data(0)->parts, nullptr);
    EXPECT_EQ(cursor, before);
    EXPECT_EQ(Warnings().size(), 2u);
}

// With full 0 only the types whose model is loaded are read, without the
// archive and without customiser parts.
TEST_F(CharConfigTest, APartialRunReadsTheLoadedTypesOnly) {
    List({{"a", "Loaded"}, {"a", "Unloaded"}});
    Def("a", "Loaded", "walk_speed 1\ntest_parts cap\n");
    Def("a", "Unloaded", "walk_speed 2\n");
    WriteLoose();
    WriteArchive(Bytes(Image()));
    CharModelTable* table = APICharacterSysInit(&cursor, end, 2, 4, 16, CharList_Get(0), nullptr);
    ASSERT_NE(table, nullptr);
    table->slotOfType[0] = 0;
    table->modelCount = 1;
    const uintptr_t oldEnd = end, oldCursor = cursor;
    Run(0);
    EXPECT_EQ(CharConfig_Full, 0);
    EXPECT_TRUE(Read(0));
    EXPECT_FALSE(Read(1));
    EXPECT_EQ(Data(0)->parts, nullptr);
    EXPECT_EQ(end, oldEnd);
    EXPECT_EQ(cursor, oldCursor);
}

// The run takes its two text buffers from the framework pool and gives both
// back: a pool with room for them and nothing else serves the whole run and
// ends with one free block of both.
TEST_F(CharConfigTest, TheRunTakesOnlyItsTwoBuffersFromThePool) {
    List({{"a", "One"}, {"a", "Two"}});
    Def("a", "One", "walk_speed 1\ntest_parts cap\n");
    Def("a", "Two", "txt_file One\nwalk_speed 2\n");
    for (bool archived : {false, true}) {
        SCOPED_TRACE(archived ? "archive" : "loose");
        Data(0)->walkSpeed = Data(1)->walkSpeed = 0.0f;
        Data(0)->parts = nullptr;
        if (archived)
            WriteArchive(Image());
        else
            WriteLoose();
        Pool(kPoolRegion);
        Run();
        EXPECT_TRUE(Warnings().empty()) << Warnings().front();
        EXPECT_EQ(Data(0)->walkSpeed, 1.0f);
        EXPECT_EQ(Data(1)->walkSpeed, 2.0f);
        EXPECT_NE(Data(0)->parts, nullptr);  // from the arena, not the pool
        EXPECT_EQ(pool->ownCursor, pool->regionStart + kPoolBytes);
        ASSERT_EQ(pool->freeListCount, 1);
        EXPECT_EQ(pool->FreeBlockSize(pool->freeListHead), kPoolBytes);
        for (uint32_t n : pool->bucketCounts)
            EXPECT_EQ(n, 0u);
    }
    // No pool: nothing is read, with a warning.
    g_frameworkPool = nullptr;
    Data(0)->walkSpeed = 0.0f;
    Run();
    EXPECT_EQ(Data(0)->walkSpeed, 0.0f);
    EXPECT_FALSE(Warnings().empty());
}

// ReadFile on its own: a text in memory, and a loose file with or without
// the redirect check.
TEST_F(CharConfigTest, ReadFileResults) {
    List({{"a", "One"}, {"a", "Two"}});
    Def("a", "One", "walk_speed 1\n");
    Def("a", "Two", "txt_file One\nwalk_speed 2\n");
    WriteLoose();
    std::vector<char> work(kCharConfigWorkBytes);
    const char text[] = "walk_speed 8\n";
    EXPECT_EQ(CharConfig_ReadFile(1, -1, nullptr, nullptr, nullptr, nullptr, text,
                                  int32_t(sizeof text - 1), 0, nullptr, work.data()),
              0);
    EXPECT_EQ(Data(1)->walkSpeed, 8.0f);
    EXPECT_EQ(CharConfig_ReadFile(1, -1, "chars\\a\\", "Two.txt", nullptr, nullptr, nullptr, 0, 1,
                                  nullptr, work.data()),
              2);
    EXPECT_EQ(Data(1)->walkSpeed, 1.0f);  // the target's text
    EXPECT_EQ(CharConfig_ReadFile(1, -1, "chars\\a\\", "Two.txt", nullptr, nullptr, nullptr, 0, 0,
                                  nullptr, work.data()),
              0);
    EXPECT_EQ(Data(1)->walkSpeed, 2.0f);
    // Nothing to read: no text and no folder, a missing file, an empty text,
    // a type outside the list.
    EXPECT_EQ(CharConfig_ReadFile(1, -1, nullptr, "Two.txt", nullptr, nullptr, nullptr, 0, 1,
                                  nullptr, work.data()),
              0);
    EXPECT_EQ(CharConfig_ReadFile(1, -1, "chars\\a\\", "None.txt", nullptr, nullptr, nullptr, 0, 1,
                                  nullptr, work.data()),
              0);
    EXPECT_EQ(CharConfig_ReadFile(0, -1, nullptr, nullptr, nullptr, nullptr, "", 0, 0, nullptr,
                                  work.data()),
              0);
    EXPECT_EQ(CharConfig_ReadFile(5, -1, nullptr, nullptr, nullptr, nullptr, text,
                                  int32_t(sizeof text - 1), 0, nullptr, work.data()),
              0);
    EXPECT_FALSE(Read(0));
}

// The project's own sample characters, read from the data folder's loose
// files and from an archive packed from them, with the game's own keywords.
TEST_F(CharConfigTest, TheSampleCharactersAreRead) {
    const std::string data = std::string(qo_test::SourceRoot()) + "/data/";
    for (bool archived : {false, true}) {
        SCOPED_TRACE(archived ? "archive" : "loose");
        TearDown();
        SetUp();
        if (archived) {
            // The texts packed into an archive in a scratch root of their own.
            std::vector<LoadedEntry> entries;
            for (const char* rel :
                 {"wren/Wren.txt", "wren/Wren_Rain.txt", "bramble/Bramble.txt", "cart/Handcart.txt",
                  "wren/Wren_Custom.txt", "kart/Kart.txt", "quenna/QuennaStatue.txt",
                  "vashtor/VashtorAI.txt", "tamsk/Tamsk.txt", "kart/Kart2.txt",
                  "antman/BIGBOSS_AntMan.txt", "brumm/Brumm.txt", "mallick/BIGBOSS_Mallick.txt",
                  "mallick_skeleton/mallick_Skeleton.txt"}) {
                std::ifstream in(data + "chars/" + rel, std::ios::binary);
                ASSERT_TRUE(in) << rel;
                std::ostringstream s;
                s << in.rdbuf();
                const std::string text = s.str();
                std::string name = std::string("chars\\") + rel;
                name[name.find('/')] = '\\';
                entries.push_back({name, Bytes(text.begin(), text.end())});
            }
            mk("chars");
            std::ifstream list(data + "chars/chars.txt", std::ios::binary);
            std::ostringstream s;
            s << list.rdbuf();
            put("chars/chars.txt", s.str());
            WriteArchive(pak_support::WriteLoaded(kQoPakDirMagic, entries));
        } else {
            ASSERT_LT(data.size(), sizeof g_qoHostDevice.root);
            std::strcpy(g_qoHostDevice.root, data.c_str());
        }
        int32_t count = 0;
        void* gameData = nullptr;
        CharTypeInfo* list = ConfigureCharacterList("chars\\chars.txt", &cursor, end, kCharTypesMax,
                                                    &count, kCharTypeGameDataBytes, &gameData);
        ASSERT_EQ(count, 14);
        CharList_Set(list, count);
        Run(1, CharFile_GameKeywords);
        for (int32_t i = 0; i < count; ++i)
            EXPECT_TRUE(Read(i)) << list[i].fileName;
        const int32_t wren = CharList_FindByName("Wren");
        const int32_t rain = CharList_FindByName("Wren_Rain");
        const int32_t bramble = CharList_FindByName("Bramble");
        const int32_t cart = CharList_FindByName("Handcart");
        const int32_t custom = CharList_FindByName("Wren_Custom");
        EXPECT_EQ(Data(wren)->walkSpeed, 2.5f);
        EXPECT_EQ(Data(wren)->jumpAirTime, 1.0f);
        EXPECT_EQ(Data(wren)->jumpHeight, 2.5f);
        EXPECT_EQ(Data(rain)->walkSpeed, 2.0f);
        EXPECT_EQ(Data(rain)->jumpHeight, 2.5f);
        EXPECT_EQ(Data(rain)->turnRate2, 9.0f);
        EXPECT_EQ(Data(bramble)->turnRate2, 6.0f);
        EXPECT_EQ(Data(bramble)->securityAccess, 0xFFFF);  // the game's own keyword
        EXPECT_EQ(Data(cart)->timeBaseSteps[0], 4);
        EXPECT_NE(CharList_Get(cart)->kindFlags & kCharTypeKindVehicle, 0u);
        EXPECT_EQ(Data(custom)->customisable, 1);  // custom character 1
        EXPECT_EQ(Data(custom)->walkSpeed, 2.5f);  // Wren's values
        // The kart: a vehicle that keeps its way, on car wheels with a base.
        const int32_t kart = CharList_FindByName("Kart");
        EXPECT_NE(CharList_Get(kart)->kindFlags & kCharTypeKindVehicle, 0u);
        EXPECT_EQ(Data(kart)->abilities & 0x302000u, 0x302000u);
        EXPECT_STREQ(Data(kart)->vehicleSetup, "");  // its own name names its set-up
        // The second kart: a baddie's vehicle with hit points on the first's set-up.
        const int32_t kart2 = CharList_FindByName("Kart2");
        EXPECT_EQ(CharList_Get(kart2)->kindFlags & (kCharTypeKindVehicle | 0x4u),
                  kCharTypeKindVehicle | 0x4u);
        EXPECT_EQ(Data(kart2)->hitPoints, 3);
        EXPECT_STREQ(Data(kart2)->vehicleSetup, "Kart");
    }
}

}  // namespace
