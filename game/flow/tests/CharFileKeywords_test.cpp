// The character files' game keywords read through the keyword reader into
// the type being read, the security-door and variant lookups they use, and
// the ability masks folded from the roster, the type flags and the door
// rights.
#include "game/flow/CharFileKeywords.h"

#include "davade/qofile/qofpar.h"
#include "game/characters/CharRoster.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharVariantNames.h"
#include "game/gizmokinds/SecurityDoorTypes.h"
#include "game/levels/CharLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Door types 0 to 16: "Standard", "LoveHearts", "NoDoor", then "Door3" ...
// "Door16".
std::vector<std::string> DoorNames() {
    // The position in this list is the door type number, and the expected masks below rest on it:
    // LoveHearts is 1 and gives bit 0x0002, NoDoor is 2 and gives 0x0004. Door16 is there to have
    // one type past a 16-bit mask.
    std::vector<std::string> names = {"Standard", "LoveHearts", "NoDoor"};
    for (int i = 3; i <= 16; ++i)
        names.push_back("Door" + std::to_string(i));
    return names;
}

// The lookups read global tables, which SetUp points at members of the fixture. Both the strings
// and the pointer arrays therefore have to live until TearDown has reset those globals.
class CharFileKeywordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::string& n : doorStrings)
            doors.push_back(n.c_str());
        // Taken only after the loop, because push_back may move the array while it grows.
        SecurityDoorTypes_Names = doors.data();
        SecurityDoorTypes_Count = int32_t(doors.size());
        CharVariant_Names = variants;
        CharVariant_NameCount = 3;
    }
    void TearDown() override {
        // Test bodies also leave globals pointing at their own locals, such as Roster_Entries.
        // Those locals are gone when this runs, so the resets may not read through the old
        // pointers.
        CharFileKeywordsResetForTests();
        SecurityDoorTypesResetForTests();
        CharVariantNamesResetForTests();
        CharRosterResetForTests();
        CharListsResetForTests();
        QoFParResetForTests();
    }
    // Reads the text with the game's keywords into data, as the definition
    // reader does.
    void Read(const std::string& text, CharTypeData* into) {
        // The length is passed along because UTF-16 text holds zero bytes, which would end a plain
        // C string early.
        QoFPar* r = QoFParOpenText("char.txt", text.data(), int32_t(text.size()));
        // A failed ASSERT leaves only Read; the calling test still runs on to its own checks.
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(QoFParPushCommands(r, CharFile_GameKeywords), 0);
        // The handlers find their target through this global, so it is set before the first line
        // is interpreted and cleared afterwards, leaving no pointer to the caller's local. Null is
        // allowed here and means that no type is being read.
        CharFile_CurrentData = into;
        // Only the first word of a line is fetched here, and the keyword's handler fetches its own
        // argument. A line without a word is skipped.
        while (QoFParGetLine(r))
            if (QoFParGetWord(r))
                QoFParInterpretWord(r);
        CharFile_CurrentData = nullptr;
        QoFParClose(r);
    }

    // Const, so the c_str pointers kept in doors stay valid for the whole test.
    const std::vector<std::string> doorStrings = DoorNames();
    std::vector<const char*> doors;
    // The index is the variant number: Gold reads as 1 and Ghost as 2.
    const char* variants[3] = {"Plain", "Gold", "Ghost"};
};

TEST_F(CharFileKeywordsTest, TheTableHoldsTheFourKeywords) {
    const char* const expected[] = {"variant", "security_type", "security_guard",
                                    "security_access"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(CharFile_GameKeywords[i].keyword, expected[i]);
        EXPECT_NE(CharFile_GameKeywords[i].handler, nullptr);
    }
    // The null keyword ends the table. QoFParPushCommands is given no count, so the entry has to
    // stay last when keywords are added.
    EXPECT_EQ(CharFile_GameKeywords[4].keyword, nullptr);
    EXPECT_EQ(CharFile_GameKeywords[1].handler, CharFile_GameKeywords[2].handler);
}

// Every case starts from variant 7, security type 3 and access 0x0100.
TEST_F(CharFileKeywordsTest, KeywordsWriteTheTypeBeingRead) {
    struct Case {
        const char* text;
        uint8_t variant, type;
        uint16_t access;
    };
    // Access rights are ORed into what is there: NoDoor and LoveHearts add 0x0004 and 0x0002 to
    // 0x0100, giving 0x0106. Turning access off sets all 16 bits instead, while off for the
    // variant or the security type stores 255. An unknown variant also stores 255, but an unknown
    // door type becomes 0.
    const Case cases[] = {
        {"security_access off\n", 7, 3, 0xFFFF},
        {"security_access NoDoor\nsecurity_access off\n", 7, 3, 0xFFFF},
        {"security_access NoDoor\nsecurity_access lovehearts\n", 7, 3, 0x0106},
        // A door type the list lacks is type 0.
        {"security_access Nowhere\n", 7, 3, 0x0101},
        // The mask holds types 0 to 15: type 16 sets nothing.
        {"security_access Door15\n", 7, 3, 0x8100},
        {"security_access Door16\n", 7, 3, 0x0100},
        // Both keywords write one field; the later line wins.
        {"security_guard Standard\nsecurity_type NoDoor\n", 7, 2, 0x0100},
        {"security_type NoDoor\nsecurity_guard LOVEHEARTS\n", 7, 1, 0x0100},
        {"security_type Nowhere\n", 7, 0, 0x0100},
        {"security_guard OFF\n", 7, 255, 0x0100},
        {"variant gold\n", 1, 3, 0x0100},
        {"variant OFF\n", 255, 3, 0x0100},
        {"variant oFf\n", 255, 3, 0x0100},
        {"variant Unknown\n", 255, 3, 0x0100},
        // Keywords without a word do nothing.
        {"variant\nsecurity_type\nsecurity_guard ; no door\nsecurity_access\n", 7, 3, 0x0100},
        // One word each: the rest of the line is not read.
        {"security_access NoDoor LoveHearts\n", 7, 3, 0x0104},
    };
    for (const Case& c : cases) {
        // A fresh type for each case, so that bits ORed in by one case cannot reach the next.
        CharTypeData data{};
        data.variant = 7;
        data.securityType = 3;
        data.securityAccess = 0x0100;
        Read(c.text, &data);
        EXPECT_EQ(data.variant, c.variant) << c.text;
        EXPECT_EQ(data.securityType, c.type) << c.text;
        EXPECT_EQ(data.securityAccess, c.access) << c.text;
    }
}

TEST_F(CharFileKeywordsTest, AUtf16FileReadsItsWordsToo) {
    // The hex escape takes every hex digit that follows and stops here only because v is not one;
    // a first word starting with a to f would be swallowed. The carriage returns check that a line
    // end does not become part of the name looked up.
    const std::u16string text = u"\xFEFFvariant Ghost\r\nsecurity_access NoDoor\r\n";
    CharTypeData data{};
    // Two bytes for each UTF-16 unit, with the byte order mark counted in.
    Read(std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2), &data);
    EXPECT_EQ(data.variant, 2);
    EXPECT_EQ(data.securityAccess, 0x0004);
}

TEST_F(CharFileKeywordsTest, WithoutATypeBeingReadNothingIsWritten) {
    CharTypeData data{};
    // Each of the three handlers runs once with a null target, so each has to test it before
    // writing.
    Read("variant gold\nsecurity_type NoDoor\nsecurity_access off\n", nullptr);
    EXPECT_EQ(data.variant, 0);
    EXPECT_EQ(data.securityAccess, 0);
}

TEST_F(CharFileKeywordsTest, DoorTypesAreFoundByNameWithoutRegardToCase) {
    const char* withTwin[] = {"Standard", nullptr, "Twin", "twin"};
    struct Case {
        const char* const* list;
        int32_t count;
        const char* name;
        int32_t index;
    };
    // A failed lookup returns 0, the same as a match on the first entry, so callers cannot tell
    // the two apart. "Door" gives 0 because the whole name has to match, not just its start.
    const Case cases[] = {
        {doors.data(), int32_t(doors.size()), "noDOOR", 2},
        {doors.data(), int32_t(doors.size()), "Door16", 16},
        {doors.data(), int32_t(doors.size()), "Door", 0},
        {doors.data(), int32_t(doors.size()), nullptr, 0},
        {withTwin, 4, "TWIN", 2},  // the first match; a null name is passed over
        {withTwin, 0, "Twin", 0},
        {nullptr, 4, "Twin", 0},
    };
    for (const Case& c : cases) {
        SecurityDoorTypes_Names = c.list;
        SecurityDoorTypes_Count = c.count;
        EXPECT_EQ(SecurityDoorTypes_FindIndex(c.name), c.index) << (c.name ? c.name : "null");
    }
}

TEST_F(CharFileKeywordsTest, VariantNumbersFitAByteWithoutReadingAsNone) {
    std::vector<std::string> strings;
    for (int i = 0; i < 300; ++i)
        strings.push_back("V" + std::to_string(i));
    // The pointers are collected only once strings is complete: growing it can move short strings
    // along with their characters.
    std::vector<const char*> names;
    for (const std::string& s : strings)
        names.push_back(s.c_str());
    CharVariant_Names = names.data();
    CharVariant_NameCount = int32_t(names.size());
    EXPECT_EQ(Variants_FindByName("v0"), 0);
    EXPECT_EQ(Variants_FindByName("V254"), 254);
    // V255 is in the list, but its number would be the byte that stands for no variant, so 254 is
    // the highest variant that can be found.
    EXPECT_EQ(Variants_FindByName("V255"), kCharVariantNone);
    EXPECT_EQ(Variants_FindByName(nullptr), kCharVariantNone);
}

TEST_F(CharFileKeywordsTest, AbilityMasksFoldTheRosterTheFlagsAndTheDoorRights) {
    const char* withoutNoDoor[] = {"Standard", "LoveHearts"};
    // NoDoor is absent here and falls back to type 0. Access 0x7FFE has bit 0 clear, so neither
    // door opens, although 14 other bits are set.
    std::vector<const char*> lateDoors(16, "Other");  // "LoveHearts" at 16
    lateDoors.push_back("LoveHearts");
    struct Case {
        const char* what;
        uint32_t rosterFlags, abilities;
        uint32_t flagWords[4];
        uint8_t typeFlags;
        uint16_t access;
        uint32_t expected;
        const char* const* doorList = nullptr;  // null: DoorNames()
        int32_t doorCount = 0;
        int32_t rosterCount = 1;
    };
    // The roster's ability bits are rearranged rather than copied: 2 becomes 0x1, while 1 becomes
    // 0x8. The flag bits count only in their own word, so 0x40000 gives 0x1 in the third word and
    // nothing in the second.
    const Case cases[] = {
        {"ability 2", 0, 2, {}, 0, 0, 0x1},
        {"third word 0x40000", 0, 0, {0, 0, 0x40000, 0}, 0, 0, 0x1},
        {"ability 4", 0, 4, {}, 0, 0, 0x2},
        {"ability 8", 0, 8, {}, 0, 0, 0x4},
        {"ability 1", 0, 1, {}, 0, 0, 0x8},
        {"ability 128", 0, 128, {}, 0, 0, 0x10},
        {"ability 64", 0, 64, {}, 0, 0, 0x20},
        {"ability 32", 0, 32, {}, 0, 0, 0x40},
        {"ability 16", 0, 16, {}, 0, 0, 0x80},
        {"fourth word 0x40000000", 0, 0, {0, 0, 0, 0x40000000}, 0, 0, 0x80},
        {"first word 0x400000", 0, 0, {0x400000, 0, 0, 0}, 0, 0, 0x100},
        {"first word 0x4000000", 0, 0, {0x4000000, 0, 0, 0}, 0, 0, 0x200},
        {"first word 0x800000", 0, 0, {0x800000, 0, 0, 0}, 0, 0, 0x400},
        {"fourth word 0x4000000", 0, 0, {0, 0, 0, 0x4000000}, 0, 0, 0x800},
        {"flag byte bit 0", 0, 0, {}, 0x01, 0, 0x4000},
        {"other flag bits", 0, 0x100, {0x1, 0x40000, 0x1, 0x1}, 0xFE, 0, 0},
        {"every ability", 0, 0xFF, {}, 0, 0, 0xFF},
        // The door bits test the access bit of the door type's index.
        {"LoveHearts door", 0, 0, {}, 0, 0x0002, 0x10000},
        {"NoDoor door", 0, 0, {}, 0, 0x0004, 0x20000},
        {"access 1 is door type 0", 0, 0, {}, 0, 0x0001, 0},
        {"every door", 0, 0, {}, 0, 0xFFFF, 0x30000},
        // A name the list lacks is door type 0.
        {"NoDoor missing", 0, 0, {}, 0, 0x0001, 0x20000, withoutNoDoor, 2},
        {"no door list", 0, 0, {}, 0, 0x0001, 0x30000, nullptr, -1},
        // A door type past the mask: only "every door" opens it.
        {"LoveHearts at 16", 0, 0, {}, 0, 0x7FFE, 0, lateDoors.data(), 17},
        {"LoveHearts at 16, every door", 0, 0, {}, 0, 0xFFFF, 0x30000, lateDoors.data(), 17},
        // A hidden roster entry gets nothing; a type past the roster counts.
        {"hidden", kRosterEntryHidden, 0xFF, {0x400000, 0, 0, 0}, 0x01, 0xFFFF, 0},
        {"past the roster", 0, 0xFF, {0x400000, 0, 0, 0}, 0, 0, 0x100, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        // A negative count marks the case with no list at all. Both names then resolve to type 0,
        // so access 0x0001 alone gives 0x30000.
        if (c.doorCount < 0) {
            SecurityDoorTypes_Names = nullptr;
        } else if (c.doorList) {
            SecurityDoorTypes_Names = c.doorList;
            SecurityDoorTypes_Count = c.doorCount;
        } else {
            // Set again for each case, since the globals keep the list of the case before.
            SecurityDoorTypes_Names = doors.data();
            SecurityDoorTypes_Count = int32_t(doors.size());
        }
        CharTypeData data{};
        data.abilityMask = 0x80000000;  // kept: the bits are ORed in
        for (int i = 0; i < 4; ++i)
            data.flagWords[i] = c.flagWords[i];
        data.securityAccess = c.access;
        CharTypeInfo type{};
        type.flags = c.typeFlags;
        type.gameData = &data;
        // The single type has index 0 and is matched with roster entry 0. With a roster count of 0
        // it lies past the roster, so its abilities of 0xFF are ignored and only the flag word's
        // 0x100 remains.
        CharList_Set(&type, 1);
        RosterEntry entry{c.rosterFlags, c.abilities};
        Roster_Entries = &entry;
        Roster_Count = c.rosterCount;
        // Cleared so that the check below proves the build sets it.
        CharAbilities_InUse = 0;

        CharTypes_BuildAbilityMasks();
        EXPECT_EQ(data.abilityMask, 0x80000000 | c.expected) << c.what;
        // The same value is expected in every case, even for a hidden entry, so it does not depend
        // on which bits the types received.
        EXPECT_EQ(CharAbilities_InUse, 0x3FFFFu) << c.what;
    }
}

TEST_F(CharFileKeywordsTest, AbilityMasksPassOverTypesWithoutDataAndRunWithoutTypes) {
    CharTypeData data{};
    // The first type has null gameData. It must be skipped without ending the loop, or the second
    // type would not get its 0x4000.
    CharTypeInfo types[2] = {};
    types[1].gameData = &data;
    types[1].flags = 0x01;
    CharList_Set(types, 2);
    CharTypes_BuildAbilityMasks();
    EXPECT_EQ(data.abilityMask, 0x4000u);

    CharList_Set(nullptr, 0);
    // Cleared again, to show that the mask in use is set even when there is no type to go through.
    CharAbilities_InUse = 0;
    CharTypes_BuildAbilityMasks();
    EXPECT_EQ(CharAbilities_InUse, kCharAbilitiesUsed);
}

}  // namespace
