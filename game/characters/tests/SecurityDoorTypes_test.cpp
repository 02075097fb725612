/*
 * Writes small type files to disk, has SecurityDoorSys_Init read them, and checks the type
 * records, the count, the default type and the flag table it leaves in globals. The fixture moves
 * the process into a temporary working folder, where the loader finds the text under "stuff", and
 * lends it a byte buffer bounded by a cursor and an end address. Because the results are global,
 * they are reset around each test and again before a test loads a second text.
 */
#include "game/gizmokinds/SecurityDoorTypes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/characters/CharAnimTable.h"
#include "game/gizmokinds/Hatchway.h"

namespace {

// The tests write their types file into one folder of the suite's and read
// it from there as the game's working folder (the file layer keeps what it
// learnt of a folder's names).
struct SecurityDoorTypesTest : ::testing::Test {
    // The working folder from before the suite; TearDown goes back to it, so later suites do not
    // run inside the temporary folder.
    static std::filesystem::path home;
    static std::filesystem::path folder;
    std::vector<uint8_t> arena = std::vector<uint8_t>(64 * 1024);
    // The folder is made once a process (the file layer keeps the folders
    // it opened) and removed when the process ends.
    static void SetUpTestSuite() {
        home = std::filesystem::current_path();
        // Suite set-up can run again in one process when the tests are repeated. A path already
        // set means the folder exists and its removal is registered.
        if (!folder.empty())
            return;
        // The process id keeps test processes running side by side out of each other's files.
        folder =
            std::filesystem::temp_directory_path() / ("doortypes_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "stuff");
        // The path was constructed before this registration, so the handler runs before its
        // destructor. The error_code form reports failure without throwing, and an exception
        // leaving an exit handler would end the process through terminate.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
    }
    void SetUp() override {
        SecurityDoorTypesResetForTests();
        HatchwayResetForTests();
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        std::filesystem::current_path(home);
        SecurityDoorTypesResetForTests();
        HatchwayResetForTests();
    }
    // Empty text writes nothing, so whatever file is there stays. The room is only the size told
    // to the loader and must not exceed the arena's 64 KiB.
    void Load(const std::string& text, size_t room = 64 * 1024) {
        if (!text.empty())
            std::ofstream(folder / "stuff" / "SecurityDoorTypes.txt") << text;
        // Both addresses are locals, so each load starts again at the front of the arena, over
        // what an earlier load put there.
        auto cursor = reinterpret_cast<uintptr_t>(arena.data());
        auto end = cursor + room;
        SecurityDoorSys_Init("SecurityDoorTypes.txt", &cursor, &end);
    }
};

std::string SecurityDoorTypesBlock(const std::string& body) {
    return "securitydoortype_start\n" + body + "\nsecuritydoortype_end\n";
}

std::filesystem::path SecurityDoorTypesTest::home;
std::filesystem::path SecurityDoorTypesTest::folder;

}  // namespace

TEST_F(SecurityDoorTypesTest, TheBlocksGiveTheTypesWithTheirKeywords) {
    // Commas and repeated spaces separate words like single spaces do, and a line may hold several
    // keywords. Unknown words are passed over.
    Load("; two types\n" +
         SecurityDoorTypesBlock("name Plain\nframe yard_hatch_frame lefthatch none\n"
                                "righthatch no_such_special\nhatchx -0.25, hatchy 0.5\n"
                                "playeroffset -0.6 action idle fail_action no_such_anim\n"
                                "s_open hatch_open bullet\nhintid -3 strange words here") +
         "words outside blocks count for nothing\n" +
         SecurityDoorTypesBlock("name Enemy\nflags knock_first, turn_180  redslab nonsense\n"
                                "hintid $10"));
    ASSERT_EQ(SecurityDoorTypes_Count, 2);
    // Names match without regard to case. A miss answers 0, which is also the first type's index,
    // so the result alone does not tell them apart.
    EXPECT_EQ(SecurityDoorTypes_FindIndex("enemy"), 1);
    EXPECT_EQ(SecurityDoorTypes_FindIndex("nobody"), 0);
    EXPECT_EQ(SecurityDoorTypes_GetByIndex(2), nullptr);
    EXPECT_EQ(SecurityDoorTypes_GetByIndex(-1), nullptr);
    const SecurityDoorType* plain = SecurityDoorTypes_GetByIndex(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->frameModel, 0);  // the registry's first name
    EXPECT_EQ(plain->leftHatchModel, -1);
    // An unknown special ends as -1, the same as the word "none" above.
    EXPECT_EQ(plain->rightHatchModel, -1);
    EXPECT_FLOAT_EQ(plain->hatchOffset.x, -0.25f);
    EXPECT_FLOAT_EQ(plain->hatchOffset.y, 0.5f);
    EXPECT_FLOAT_EQ(plain->playerOffset, -0.6f);
    EXPECT_EQ(plain->action, CharAnim_FindIdByName("idle"));
    EXPECT_EQ(plain->failAction, -1);
    EXPECT_STREQ(plain->openSound, "hatch_open");
    EXPECT_STREQ(plain->closeSound, "null");
    EXPECT_STREQ(plain->bullet, "null");  // a keyword without its word keeps the default
    // The file's -3 ends up as -1.
    EXPECT_EQ(plain->hintId, -1);
    EXPECT_EQ(plain->flags, 0u);
    const SecurityDoorType* enemy = SecurityDoorTypes_GetByIndex(1);
    ASSERT_NE(enemy, nullptr);
    // Three known flag words give three bits, 0x400 + 0x10 + 0x2; "nonsense" adds none.
    EXPECT_EQ(enemy->flags, 0x412u);
    // The dollar sign marks hexadecimal: $10 is 16.
    EXPECT_EQ(enemy->hintId, 16);
    // This block has no playeroffset, so the value is the default.
    EXPECT_FLOAT_EQ(enemy->playerOffset, -0.25f);
    EXPECT_EQ(SecurityDoor_DefaultType, 1);
    // The flag table is a view of the records.
    ASSERT_NE(SecurityDoorTypes_Flags, nullptr);
    EXPECT_EQ(SecurityDoorTypes_Flags[1], 0x412u);
}

TEST_F(SecurityDoorTypesTest, CountsNamesAndTheRedslabTypeAtTheEdges) {
    struct Case {
        const char* what;
        std::string text;
        int32_t count;
        int32_t redslab;
    };
    std::string many;
    // Eighteen blocks, two more than the table takes.
    for (int32_t i = 0; i < 18; ++i)
        many += SecurityDoorTypesBlock("name t" + std::to_string(i));
    const Case cases[] = {
        {"two redslab types: the first",
         SecurityDoorTypesBlock("name a") + SecurityDoorTypesBlock("name b flags redslab") +
             SecurityDoorTypesBlock("name c flags redslab"),
         3, 1},
        {"a nameless block counts but is not stored",
         SecurityDoorTypesBlock("flags redslab") + SecurityDoorTypesBlock("name b"), 2, -1},
        {"an unterminated block is neither",
         SecurityDoorTypesBlock("name a") + "securitydoortype_start\nname b flags redslab\n", 1,
         -1},
        {"at most sixteen", many, 16, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole test, so each case has to clear the previous one's types
        // itself.
        SecurityDoorTypesResetForTests();
        Load(c.text);
        EXPECT_EQ(SecurityDoorTypes_Count, c.count);
        EXPECT_EQ(SecurityDoor_DefaultType, c.redslab);
    }
    // The nameless block's record is left zero-filled at the end: it matches
    // only an empty name, and its ids read 0.
    SecurityDoorTypesResetForTests();
    Load(SecurityDoorTypesBlock("flags redslab") + SecurityDoorTypesBlock("name b"));
    // The nameless block came first but used up no record, so "b" sits at 0 while the count of 2
    // still lets index 1 through.
    EXPECT_EQ(SecurityDoorTypes_FindIndex("b"), 0);
    EXPECT_EQ(SecurityDoorTypes_FindIndex(""), 1);
    ASSERT_NE(SecurityDoorTypes_GetByIndex(1), nullptr);
    EXPECT_EQ(SecurityDoorTypes_GetByIndex(1)->frameModel, 0);
}

TEST_F(SecurityDoorTypesTest, LongTextIsCutAndBadInputLeavesNoTypes) {
    const std::string longName(40, 'n');
    Load(SecurityDoorTypesBlock("name " + longName + "\ns_close " + std::string(50, 's')));
    const SecurityDoorType* t = SecurityDoorTypes_GetByIndex(0);
    ASSERT_NE(t, nullptr);
    // 31 characters remain of 40, which leaves the last place of a 32-byte text for the
    // terminator.
    EXPECT_EQ(std::string(t->name), longName.substr(0, 31));
    EXPECT_EQ(std::string(t->closeSound).size(), 31u);

    // No file: no types, and the lookups answer 0 and null.
    SecurityDoorTypesResetForTests();
    // Without this the next load would read the long names again, since it writes no file.
    std::filesystem::remove(folder / "stuff" / "SecurityDoorTypes.txt");
    Load("");
    EXPECT_EQ(SecurityDoorTypes_Count, 0);
    EXPECT_EQ(SecurityDoorTypes_FindIndex("anything"), 0);
    EXPECT_EQ(SecurityDoorTypes_GetByIndex(0), nullptr);
    // An arena without room for the records: no types either.
    Load(SecurityDoorTypesBlock("name a"), 16);
    EXPECT_EQ(SecurityDoorTypes_Count, 0);
    EXPECT_EQ(SecurityDoorTypes_GetByIndex(0), nullptr);
}
