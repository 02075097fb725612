/*
 * These tests write small text files, load them into tables kept in a caller's memory region, and
 * check the results by label, index, id and enumeration. A load goes into the table selected
 * beforehand and takes its memory through a bump pointer bounded by the region's end. The wide
 * flag is set before a load, while the platform and group filters act at lookup, so one loaded
 * table can serve several filter settings. Tables, filters and memory file slots are global state,
 * which the fixture resets around each test.
 */
#include "davade/qofile/qotextload.h"

#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qofile/tests/qofile_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A caller's region with guard bytes on both sides.
struct TextRegion {
    static constexpr size_t kGuard = 64;
    std::vector<uint8_t> mem;
    uintptr_t bump;
    uintptr_t start;
    uintptr_t end;
    // The usable part begins after the first guard and ends before the second, with end exclusive.
    // The addresses are plain integers into mem, so a copied TextRegion would still point into the
    // buffer of the original.
    explicit TextRegion(size_t size) : mem(size + 2 * kGuard, 0xCD) {
        start = bump = uintptr_t(mem.data()) + kGuard;
        end = start + size;
    }
    // Walks both guards together: i = 0 compares the first and the last byte of mem. A stray write
    // that happens to store 0xCD goes unnoticed.
    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i) {
            if (mem[i] != 0xCD || mem[mem.size() - 1 - i] != 0xCD)
                return false;
        }
        return true;
    }
};

// Building a std::string from null is undefined, so null becomes a visible marker. It also stays
// distinct from the " " that a failed lookup reads as.
std::string TextLoadNarrow(const void* text) {
    return text ? static_cast<const char*>(text) : "<null>";
}
std::u16string Wide(const void* text) {
    return text ? static_cast<const char16_t*>(text) : u"<null>";
}

// Little-endian UTF-16 bytes with the byte-order mark.
std::string Utf16File(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t u : text) {
        // The low byte goes first: U+20AC becomes AC 20. ASCII characters leave a zero byte, so
        // the result has to be handled by its size and not as a C string.
        bytes += char(u & 0xFF);
        bytes += char(u >> 8);
    }
    return bytes;
}

struct TextLoadTest : FileLayerTest {
    // Loads within one test share this region and its bump pointer. It is a member so that its
    // memory is still there when lookups run after a helper has returned.
    TextRegion region{256 * 1024};

    void SetUp() override {
        FileLayerTest::SetUp();
        QoTextResetForTests();
        QoTextLoadResetForTests();
        QoMemFileResetForTests();
    }
    void TearDown() override {
        // The resets run while region still exists, since members are destroyed only after
        // TearDown.
        QoTextResetForTests();
        QoTextLoadResetForTests();
        QoMemFileResetForTests();
        FileLayerTest::TearDown();
    }
    // Writes the file, selects the slot and only then loads, because the loader takes no slot
    // argument. The label column is fixed as "LABEL"; language names the column the text comes
    // from.
    int32_t LoadCsv(int32_t slot, const std::string& file, const std::string& text,
                    const char* language = "ENGLISH") {
        put(file, text);
        QoTextSelectTable(slot);
        return QoTextTableLoadCsv(file.c_str(), &region.bump, region.end, "LABEL", language);
    }
    static std::string Find(const char* label) { return TextLoadNarrow(QoTextTableFind(label)); }
};

TEST_F(TextLoadTest, ColumnTableRowsAndPlatformPreference) {
    QoTextSetWide(0);
    const std::string csv =
        "LABEL,ENGLISH,FRENCH,PLATFORM,TYPE\n"
        "GEN_YES,Yes,Oui,All,menu\n"
        "GEN_SAVE,\"Saving (PS3)\",x,ps3,menu\n"
        "GEN_SAVE,\"Saving (PC)\",x,pc,menu\n"
        "GEN_BACK,Back,Retour,none,menu\n"
        "GEN_BACK,\"Back (PS3)\",x,ps3,menu\n"
        "GEN_ONLY,\"Only PS3\",x,ps3,menu\n"
        "GEN_TWO,\"First PS3\",x,ps3,menu\n"
        "GEN_TWO,\"Second PS3\",x,ps3,menu\n";
    EXPECT_EQ(LoadCsv(0, "text.csv", csv), 8);
    const QoTextTable* t = QoTextGetTable(0);
    EXPECT_EQ(t->count, 8);
    EXPECT_EQ(t->reserved, 9);                   // lines of the file, header included
    EXPECT_EQ(t->entries[0].platform, nullptr);  // "All"
    EXPECT_EQ(t->entries[3].platform, nullptr);  // "none"
    EXPECT_STREQ(t->entries[1].platform, "ps3");
    EXPECT_STREQ(t->entries[1].group, "menu");

    const struct {
        const char* filter;
        const char* label;
        const char* text;
    } cases[] = {
        {"PC", "gen_save", "Saving (PC)"},
        {"PC", "GEN_YES", "Yes"},
        {"PC", "GEN_BACK", "Back"},
        {"PC", "GEN_ONLY", " "},
        {"ps3", "GEN_BACK", "Back (PS3)"},
        {nullptr, "GEN_BACK", "Back"},
        {nullptr, "GEN_ONLY", "Only PS3"},
        {nullptr, "GEN_TWO", "First PS3"},
        {nullptr, "GEN_SAVE", "Saving (PS3)"},
        {nullptr, "NOPE", " "},
    };
    for (const auto& c : cases) {
        // The table is loaded once and only the filter changes. Under "PC", GEN_BACK skips its ps3
        // row and gives the general one, and GEN_ONLY has nothing left to give. Under "ps3" the
        // matching row beats the general row before it. With no filter, each label found here
        // gives its first row in the file.
        QoTextSetPlatform(c.filter);
        EXPECT_EQ(Find(c.label), c.text) << (c.filter ? c.filter : "-") << " " << c.label;
    }
    QoTextSetPlatform(nullptr);
    const char* stored = nullptr;
    QoTextTableFind("gen_yes", &stored);
    EXPECT_STREQ(stored, "GEN_YES");
    // Compares the pointer itself, which tells a failed lookup from a real text that is a single
    // space.
    EXPECT_EQ(QoTextTableFind("NOPE"), kQoTextMissing);
    // The language column is chosen by name.
    EXPECT_EQ(LoadCsv(1, "text.csv", csv, "french"), 8);
    // An id holds the table slot in its top byte and the row below it, so 0x01000000 is row 0 of
    // table 1.
    EXPECT_EQ(TextLoadNarrow(QoTextGetById(0x01000000)), "Oui");
}

TEST_F(TextLoadTest, TypeFilterNeedsATypedRow) {
    QoTextSetWide(0);
    const std::string csv =
        "TYPE PLATFORM LABEL ENGLISH\n"
        "char none NAME Hero\n"
        "\"\" none NAME Plain\n";  // reads as a type of one space
    EXPECT_EQ(LoadCsv(0, "t.csv", csv), 2);
    // With no group set, the blank-typed row wins although the "char" row comes first.
    EXPECT_EQ(Find("NAME"), "Plain");
    QoTextSetGroup("CHAR");
    EXPECT_EQ(Find("NAME"), "Hero");
    // Once a group is set, the blank-typed row is no fallback: neither row is of type "level", so
    // the lookup fails.
    QoTextSetGroup("level");
    EXPECT_EQ(Find("NAME"), " ");
}

// A row without its label or text, or a line cut short, is not counted and
// its record goes to the next line.
TEST_F(TextLoadTest, ShortLinesAreNotKept) {
    QoTextSetWide(0);
    const std::string csv =
        "LABEL,PLATFORM,TYPE,ENGLISH\n"
        "A,pc,menu,Alpha\n"
        "B,pc,menu\n"
        "C\n"
        "D,pc,menu,Delta,extra,words\n";
    // Lines B and C lack the ENGLISH column, so D lands in record 1 directly after A. The words
    // beyond D's fourth column are ignored.
    EXPECT_EQ(LoadCsv(0, "t.csv", csv), 2);
    const QoTextTable* t = QoTextGetTable(0);
    EXPECT_STREQ(t->entries[0].label, "A");
    EXPECT_STREQ(t->entries[1].label, "D");
    EXPECT_EQ(t->entries[2].label, nullptr);
    EXPECT_EQ(Find("B"), " ");
    EXPECT_EQ(Find("D"), "Delta");
}

TEST_F(TextLoadTest, HeadersThatKeepNoRows) {
    const struct {
        const char* what;
        const char* csv;
    } cases[] = {
        {"no PLATFORM column", "LABEL,ENGLISH,TYPE\nA,Alpha,x\nPLATFORMS,x,y\n"},
        {"no TYPE column", "LABEL,ENGLISH,PLATFORM\nA,Alpha,pc\n"},
        {"no language column", "LABEL,FRENCH,PLATFORM,TYPE\nA,Alpha,pc,x\n"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadCsv(0, "t.csv", c.csv), 0) << c.what;
        EXPECT_EQ(QoTextGetTable(0)->count, 0) << c.what;
        EXPECT_EQ(Find("A"), " ") << c.what;
    }
    // The header may take several lines; the search goes on until all four
    // columns are named.
    EXPECT_EQ(LoadCsv(0, "t.csv", "LABEL ENGLISH\nx x PLATFORM TYPE\nA Alpha pc menu\n"), 1);
}

TEST_F(TextLoadTest, LaterTablesWinAndEnumSkipsShadowedRows) {
    QoTextSetWide(0);
    EXPECT_EQ(LoadCsv(0, "a.csv",
                      "LABEL ENGLISH PLATFORM TYPE\n"
                      "SAME zero pc t\n"
                      "KEEP kept pc t\n"),
              2);
    EXPECT_EQ(LoadCsv(2, "b.csv",
                      "LABEL ENGLISH PLATFORM TYPE\n"
                      "same two pc t\n"
                      "OWN own pc t\n"),
              2);
    // The label lookup prefers the later table, so table 2 hides SAME in table 0, while the index
    // lookup below reports table 0 first.
    EXPECT_EQ(Find("SAME"), "two");
    EXPECT_EQ(QoTextTableFindIndex("same"), 0);  // table 0 comes first by index
    EXPECT_EQ(QoTextTableFindIndex("OWN"), 0x02000001);
    EXPECT_EQ(QoTextTableFindIndex("none"), -1);

    std::vector<std::string> seen;
    const char* label = nullptr;
    // Positions run over the visible rows only: 0 is KEEP, 1 and 2 come from table 2, and the null
    // at 3 ends the loop.
    for (int32_t n = 0; const void* text = QoTextTableEnum(n, &label); ++n)
        seen.push_back(std::string(label) + "=" + TextLoadNarrow(text));
    EXPECT_EQ(seen, (std::vector<std::string>{"KEEP=kept", "same=two", "OWN=own"}));
    EXPECT_EQ(QoTextTableEnum(-1), nullptr);
    EXPECT_EQ(QoTextTableEnum(3), nullptr);
}

TEST_F(TextLoadTest, TextFormsFollowTheWideFlag) {
    const std::string utf16 = Utf16File(
        u"LABEL,ENGLISH,PLATFORM,TYPE\r\n"
        u"CAFE,\"Caf\u00E9 \u20AC\",pc,t\r\n"
        u"\u0141ABEL,x,pc,t\r\n");
    const std::string bytes =
        "LABEL,ENGLISH,PLATFORM,TYPE\nCAFE,\"Caf\xC3\xA9 \xE2\x82\xAC\",pc,t\n";
    // A wide file stored wide, an 8-bit file widened (as UTF-8).
    for (const std::string& file : {bytes, utf16}) {
        // The file is loaded again after each change of the flag. The UTF-16 file has to come last
        // in the loop, since the check for "?ABEL" afterwards needs its second row in table 0.
        QoTextSetWide(1);
        ASSERT_GE(LoadCsv(0, "t.csv", file), 1);
        EXPECT_EQ(Wide(QoTextTableFind("cafe")), u"Caf\u00E9 \u20AC");
        // 8-bit storage: the engine's 8-bit form is UTF-8.
        QoTextSetWide(0);
        ASSERT_GE(LoadCsv(0, "t.csv", file), 1);
        EXPECT_EQ(Find("CAFE"), "Caf\xC3\xA9 \xE2\x82\xAC");
    }
    // A 16-bit label is narrowed.
    EXPECT_EQ(QoTextTableFindIndex("?ABEL"), 1);
    // The missing text also reads as a 16-bit " ".
    EXPECT_EQ(Wide(QoTextTableFind("absent")), u" ");
}

TEST_F(TextLoadTest, ListFilesAreReachedByIndexOnly) {
    QoTextSetWide(1);
    LoadCsv(1, "t.csv", "LABEL ENGLISH PLATFORM TYPE\nOLD old pc t\n");
    put("list.txt", Utf16File(u"1 FIRST \"First text\"\r\n2 SECOND\r\n3 THIRD Third\r\n"));
    QoTextSelectTable(1);
    // Each line is a number, a label and a text. "2 SECOND" has no text and is dropped, so THIRD
    // becomes row 1 whatever its number says.
    EXPECT_EQ(QoTextTableLoadList("list.txt", &region.bump, region.end), 2);
    EXPECT_EQ(Wide(QoTextGetById(0x01000000)), u"First text");
    EXPECT_EQ(Wide(QoTextGetById(0x01000001)), u"Third");
    EXPECT_EQ(QoTextTableFindIndex("third"), 0x01000001);
    // Not in the chains, and the earlier load's chains are gone.
    EXPECT_EQ(QoTextTableFind("FIRST"), kQoTextMissing);
    EXPECT_EQ(QoTextTableFind("OLD"), kQoTextMissing);
    QoTextSetWide(0);
    EXPECT_EQ(QoTextTableLoad("list.txt", &region.bump, region.end), 2);
    EXPECT_EQ(TextLoadNarrow(QoTextGetById(0x01000000)), "First text");
    EXPECT_EQ(QoTextTableLoad("missing.txt", &region.bump, region.end), 0);
    // A load that fails to find its file still empties the selected table, which held two rows
    // just before.
    EXPECT_EQ(QoTextGetTable(1)->count, 0);
}

TEST_F(TextLoadTest, CsvExtensionPicksTheColumnLoader) {
    QoTextSetWide(0);
    // The upper-case extension shows that the choice of loader ignores case.
    put("T.CSV", "LABEL ENGLISH PLATFORM TYPE\nA Alpha pc t\n");
    EXPECT_EQ(QoTextTableLoad("T.CSV", &region.bump, region.end), 1);
    EXPECT_EQ(Find("A"), "Alpha");
}

TEST_F(TextLoadTest, StoresStayInsideTheRegion) {
    QoTextSetWide(0);
    std::string csv = "LABEL ENGLISH PLATFORM TYPE\n";
    for (int i = 0; i < 200; ++i)
        csv += "L" + std::to_string(i) + " " + std::string(40, 'x') + " pc t\n";
    put("big.csv", csv);

    // Just the file and the work area: the records do not fit.
    TextRegion tight(csv.size() + kQoTextLoadWorkBytes + 100);
    const uintptr_t before = tight.bump;
    EXPECT_EQ(QoTextTableLoadCsv("big.csv", &tight.bump, tight.end, "LABEL", "ENGLISH"), 0);
    // A refused load leaves the bump pointer alone, so the caller loses no memory.
    EXPECT_EQ(tight.bump, before);
    EXPECT_TRUE(tight.GuardsIntact());

    // Too small for the file itself.
    TextRegion tiny(1024);
    EXPECT_EQ(QoTextTableLoadCsv("big.csv", &tiny.bump, tiny.end, "LABEL", "ENGLISH"), 0);
    EXPECT_TRUE(tiny.GuardsIntact());

    // Room for the records and some strings: the rows that fit are kept.
    const size_t records = 201 * sizeof(QoTextEntry);
    TextRegion part(csv.size() + kQoTextLoadWorkBytes + records + 1000);
    const int32_t kept = QoTextTableLoadCsv("big.csv", &part.bump, part.end, "LABEL", "ENGLISH");
    // A label and text need at least 44 bytes with their terminators, so 1000 bytes run out after
    // about twenty rows. The bounds are loose so that they don't fix the exact number.
    EXPECT_GT(kept, 5);
    EXPECT_LT(kept, 200);
    EXPECT_TRUE(part.GuardsIntact());
    // The file and the work area take the top of the region, so the kept data must end below both.
    EXPECT_LE(part.bump, part.end - kQoTextLoadWorkBytes - csv.size());
    EXPECT_EQ(Find("L0"), std::string(40, 'x'));

    // Enough room: everything, records first and aligned.
    EXPECT_EQ(QoTextTableLoadCsv("big.csv", &region.bump, region.end, "LABEL", "ENGLISH"), 200);
    EXPECT_EQ(uintptr_t(QoTextGetTable(0)->entries) % alignof(QoTextEntry), 0u);
    EXPECT_TRUE(region.GuardsIntact());
}

TEST_F(TextLoadTest, NoFreeMemoryFileLoadsNothing) {
    put("t.csv", "LABEL ENGLISH PLATFORM TYPE\nA Alpha pc t\n");
    char byte = 0;
    // Uses up every memory file slot, so the loader can't open the file it has to parse. TearDown
    // frees the slots again.
    for (int32_t i = 0; i < kQoMemFileSlotCount; ++i)
        ASSERT_NE(QoMemFileOpen(&byte, 1, 0), 0);
    EXPECT_EQ(QoTextTableLoadCsv("t.csv", &region.bump, region.end, "LABEL", "ENGLISH"), 0);
    EXPECT_EQ(Find("A"), " ");
}

TEST_F(TextLoadTest, FileListLoadsEachNameIntoItsTable) {
    QoTextSetWide(0);
    put("second.csv", "LABEL ENGLISH PLATFORM TYPE\nA Alpha pc t\nB Beta pc t\n");
    // Slot 3 is outside the list's tables 0 and 1, so the last check can tell that the selection
    // was put back.
    QoTextSelectTable(3);
    const char* names[] = {nullptr, "second.csv"};
    QoTextLoadFileList(names, 2, &region.bump, region.end);
    EXPECT_EQ(g_qoTextFileList.count, 2);
    // The null name still uses up its position: table 0 stays empty with 0 rows, and "second.csv"
    // goes to table 1.
    EXPECT_EQ(g_qoTextFileList.rows[0], 0);
    EXPECT_EQ(g_qoTextFileList.rows[1], 2);
    EXPECT_EQ(QoTextGetTable(0)->count, 0);
    EXPECT_EQ(QoTextTableFindIndex("B"), 0x01000001);
    EXPECT_EQ(QoTextGetCurrentSlot(), 3);
}

}  // namespace
