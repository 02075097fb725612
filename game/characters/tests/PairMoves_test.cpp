// The special-move file: one fixture of several blocks read into an arena and
// checked against a table of expectations, then the arena's end, the cap on
// the number of moves, the cursor's rounding, a missing file, and the
// accessors and the victim's place.
#include "game/characters/PairMoves.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofpar.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharVariantNames.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/ItemFlagSeams.h"
#include "game/gizmos/tests/warekit_support.h"
#include "game/levels/CharLists.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace special_moves_file_test {
namespace {

// Lines caught by the warning hook that SetUp installs. It sits at namespace scope because the
// hook's lambda captures nothing. SetUp empties it before each test, and the arena test also does
// so before each of its cases.
std::vector<std::string> g_specialMoveWarnings;

// Slots of the test's own names in animNames, and so the action numbers a record should hold once
// the reader has looked up "grab", "grabbed" and the rest.
enum : int16_t { kGrab = 20, kGrabbed = 21, kGrabWalk = 22, kGrabbedWalk = 23, kThrown = 24 };

// Six types: 0 "Hero", 1 "Heroine" (a girl), 2 "Tiny" (small), 3 "Champ"
// (a super character), 4 "Goldie" (variant "Gold"), 5 "Plainy" (variant
// "Plain").
class SpecialMovesTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const char* const kNames[] = {"Hero",  "Heroine", "Tiny",
                                             "Champ", "Goldie",  "Plainy"};
        for (int32_t i = 0; i < 6; ++i) {
            // The data array starts zeroed, and variant 0 is "Plain" here, so without this line
            // each type would count as a Plain one.
            data[i].variant = kCharVariantNone;
            types[i].fileName = kNames[i];
            types[i].gameData = &data[i];
        }
        // This bit makes type 1 a girl: All_Girls in the fixture must give mask 0x2, and All_Boys
        // must leave her out.
        data[1].abilities = 1u << 17;
        data[2].flagWords[3] = 1u << 25;
        types[3].flags = kCharTypeSuperChar;
        // Variants are indexes into kVariants below, so 1 is "Gold" and 0 is "Plain".
        data[4].variant = 1;
        data[5].variant = 0;
        CharList_Set(types, 6);
        // Static, because CharVariant_Names keeps pointing at the array after SetUp has returned.
        static const char* const kVariants[] = {"Plain", "Gold"};
        CharVariant_Names = kVariants;
        CharVariant_NameCount = 2;
        // Ids without a name stay null. The vector is a member, so the array handed to
        // CharAnimNames_Set lives as long as the test.
        animNames.assign(kCharAnimIdCount, nullptr);
        animNames[kGrab] = "grab";
        animNames[kGrabbed] = "grabbed";
        animNames[kGrabWalk] = "grab_walk";
        animNames[kGrabbedWalk] = "grabbed_walk";
        animNames[kThrown] = "thrown";
        CharAnimNames_Set(animNames.data(), nullptr);
        // Items: 0 sword (flag sword, so also the blade bit 0x4), 1 key, 2 club
        // (flag bash), ..., 70 "far" (beyond the 64 a mask holds).
        std::string items;
        // An item's number in this list is its bit in a record's item mask: sword 0x1, key 0x2,
        // club 0x4. Items 3 to 69 only fill the gap, so that "far" lands on 70, which has no bit
        // in 64.
        for (int32_t i = 0; i <= 70; ++i) {
            const char* names[] = {"sword", "key", "club"};
            const char* flags[] = {"sword", "", "bash"};
            const std::string name =
                i < 3 ? names[i] : (i == 70 ? std::string("far") : "item" + std::to_string(i));
            items += "item_type " + name + "\n{\nobj o\n" + (i < 3 ? flags[i] : "") + "\n}\n";
        }
        // A failure here ends SetUp at once, and the test framework then skips the test body but
        // still runs TearDown.
        ASSERT_NE(GizItemTypes_AttachTextForTests(items.c_str()), nullptr);
        g_specialMoveWarnings.clear();
        QoSetWarningHook([](const char* line) { g_specialMoveWarnings.emplace_back(line); });
        // The size must hold more than kSpecialMoveMax records, or the cap test would meet the
        // arena's end first. The tests also count on the block starting on a multiple of 8, so
        // that offset 3 needs exactly 5 bytes of rounding.
        arena.assign(64 * 1024, 0);
    }
    void TearDown() override {
        // The hook goes first, so that nothing the resets below report is added to the list.
        QoSetWarningHook(nullptr);
        // The move table points into the arena and the character list was given the fixture's
        // types. Both arrays die with the fixture, so the resets must come before that.
        SpecialMovesResetForTests();
        CharListsResetForTests();
        CharVariantNamesResetForTests();
        CharModelsResetForTests();
        WareKitResetForTests();
        ItemFlagSeamsResetForTests();
    }

    // Reads the text into the arena from `offset` up to `room` bytes on.
    uintptr_t Read(const std::string& text, size_t offset = 0, size_t room = 0,
                   const SpecialMoveName* names = nullptr) {
        // The start is kept as given, before any rounding by the reader, so tests can measure how
        // far the cursor moved.
        begin = reinterpret_cast<uintptr_t>(arena.data()) + offset;
        cursor = begin;
        // A room of 0 means everything up to the arena's end. Any other room is counted from the
        // offset start, not from the arena's first byte.
        uintptr_t end =
            room ? begin + room : reinterpret_cast<uintptr_t>(arena.data()) + arena.size();
        QoFPar* r = QoFParOpenText("chars\\specialmoves.txt", text.c_str(), int32_t(text.size()));
        EXPECT_NE(r, nullptr);
        const uintptr_t result = SpecialMoves_ConfigureReader(r, &cursor, &end, names);
        QoFParRelease(r);
        // Checked on each read: the returned value and the advanced cursor agree, so tests may use
        // either.
        EXPECT_EQ(result, cursor);
        return result;
    }
    // The smallest block the reader keeps: characters and an action for both sides. Extra lines go
    // in before the end word and must bring their own line breaks.
    static std::string Block(const char* extra = "") {
        return std::string(
                   "specialmove_start\nattacker all action grab\nvictim all action grabbed\n") +
               extra + "specialmove_end\n";
    }

    CharTypeInfo types[6] = {};
    CharTypeData data[6] = {};
    std::vector<const char*> animNames;
    std::vector<unsigned char> arena;
    uintptr_t begin = 0, cursor = 0;
};

// The fixture: lines before the first block, every kind of keyword, the
// edge cases, and blocks that are dropped.
constexpr char kFixture[] = R"(; the special moves
percent_chance 5
specialmove_start
  name First
  attacker all action grab moveaction grab_walk throwaction thrown
  victim all except character Tiny action grabbed moveaction grabbed_walk throwaction thrown
  percent_chance 250
  end_attacker_trans_x 3
  start_attacker_trans_x 10
  attacker_rot_dist_y 90
  KILL_VICTIM_AT_END
  not whip_only
  not nonsense
  button special
  sfx
  sfx_delay 1.237
  phase 2
  fps 15
  extra_layer 3
  extra_layer 8
  extra_layer -1
  disarm_victim_at_end mom 1 2
  distance_apart 1.5
  victim_offset_y 0.25
  unknown_word 5
specialmove_end
specialmove_start
  attacker all_superchars except action grab itemflag exclude sword
  victim All_Girls action grabbed
  percent_chance 0
  attacker_rot_dist_y -45
  start_victim_trans 9
  end_victim_trans 4
  button sideways
  disarm_victim_frame 12 mom 0 0 3
  kill_victim_frame 300
  phase -2147483648
  sfx_delay 0.999999999999999999999999999999999999999999999
specialmove_end
specialmove_start
  attacker all
  victim all action grabbed
specialmove_end
specialmove_start
  attacker all action grab
  victim action grabbed
specialmove_end
specialmove_start
  name Third
  attacker variant Gold character Hero action grab item sword item far item exclude key
  victim all except All_Boys action grabbed itemflag weapons item key
specialmove_end
specialmove_start
  attacker all action grab
  victim all action grabbed
)";

TEST_F(SpecialMovesTest, FixtureBlocksReadAsTheTableSays) {
    // The start values differ from any index expected below. The -7 shows that an entry whose name
    // matches no move is left unwritten, not set to -1.
    int16_t first = -1, third = -1, unused = -7;
    // The list ends at the null pair. "first" is in lower case on purpose: it must still match the
    // file's "name First".
    const SpecialMoveName names[] = {
        {"first", &first}, {"Third", &third}, {"Never", &unused}, {nullptr, nullptr}};
    const uintptr_t end = Read(kFixture, 0, 0, names);
    // Six blocks begin but three are kept. The third has no attacker action, the fourth names no
    // victim characters, and the last is never closed.
    ASSERT_EQ(SpecialMoves_Count, 3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(SpecialMoves_Table), begin);
    EXPECT_EQ(end, begin + 3 * sizeof(SpecialMoveDef));
    EXPECT_EQ(first, 0);
    // The index is the place in the table, not in the file: "Third" is the fifth block, but the
    // two before it were dropped.
    EXPECT_EQ(third, 2);
    EXPECT_EQ(unused, -7);
    // Dropped blocks, unknown keywords and the bad button word all pass without a warning.
    EXPECT_TRUE(g_specialMoveWarnings.empty());

    const SpecialMoveDef& a = SpecialMoves_Table[0];
    const SpecialMoveDef& b = SpecialMoves_Table[1];
    const SpecialMoveDef& c = SpecialMoves_Table[2];
    // Some rows pack two fields into one number, so that one comparison checks both: actions 20
    // and 21 become 20 * 100 + 21 = 2021, and a window from 4 to 9 becomes 4 * 1000 + 9 = 4009.
    struct Row {
        const char* what;
        // Sixty-four bits wide, so that a full mask word such as 0xFFFFFFFF compares as a positive
        // number. Angles are in 65536ths of a turn, so 90 degrees is 16384 and -45 is -8192. A
        // delay of 1.237 becomes 123.7 and is cut to 123, not rounded.
        int64_t got, want;
    } rows[] = {
        {"actions", a.attackerAction * 100 + a.victimAction, kGrab * 100 + kGrabbed},
        {"move actions", a.attackerMoveAction * 100 + a.victimMoveAction,
         kGrabWalk * 100 + kGrabbedWalk},
        {"throw action (victim line only)", a.victimThrowAction, kThrown},
        {"chance 250 stores 100", a.percentChance, 100},
        {"window swapped: start", a.attackerTransXStart, 3},
        {"window swapped: end", a.attackerTransXEnd, 10},
        {"open windows stay", a.attackerTransZStart * 1000 + a.attackerTransZEnd, 255},
        {"90 degrees", a.attackerRotDistY, 16384},
        {"flags", a.flags, 0x2 | 0x200 | 0x800000},
        {"not flags", a.notFlags, 0x80000},
        {"sfx without a name", a.sfx, 1},
        {"sfx delay x 100", a.sfxDelay, 123},
        {"phase - 1", a.phase, 1},
        {"fps", a.fps, 15},
        {"extra layers 0..7 only", a.extraLayers, 0x8},
        {"defaults: kill frame", a.killVictimFrame, 255},
        {"defaults: max duration", int64_t(a.maxDuration * 10), 80},
        {"all: words 0..14", a.attackerChars[14], 0xFFFFFFFF},
        {"all: not word 15", a.attackerChars[15], 0},
        {"all except Tiny", a.victimChars[0], 0xFFFFFFFB},
        {"super types even with except", b.attackerChars[0], 0x8},
        {"girls", b.victimChars[0], 0x2},
        {"chance 0", b.percentChance, 0},
        {"-45 degrees", b.attackerRotDistY, -8192},
        {"victim windows swapped", b.victimTransXStart * 1000 + b.victimTransXEnd, 4009},
        {"both victim axes", b.victimTransZStart * 1000 + b.victimTransZEnd, 4009},
        {"unknown button word", b.flags, 0},
        {"disarm frame", b.disarmVictimFrame, 12},
        {"frame 300 held at 255", b.killVictimFrame, 255},
        {"phase of the lowest int is none", b.phase, -1},
        {"sfx delay too long for a float (NaN) is none", b.sfxDelay, 0},
        {"exclude sword on an empty item-flag set: the sword keeps its blade bit",
         int64_t(b.attackerItems), 0x5},
        {"variant and character", c.attackerChars[0], 0x11},
        {"item sword; far and key ignored", int64_t(c.attackerItems), 0x1},
        {"except All_Boys leaves the girl and the unlisted", c.victimChars[0], 0xFFFFFFC2},
        {"weapons and a key", int64_t(c.victimItems), 0x6},
        {"no phase", c.phase, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.got, r.want) << r.what;
    // "mom 1 2" gives only two numbers, and the missing third reads as 0.
    EXPECT_FLOAT_EQ(a.disarmMomentum.x, 1.0f);
    EXPECT_FLOAT_EQ(a.disarmMomentum.y, 2.0f);
    EXPECT_FLOAT_EQ(a.disarmMomentum.z, 0.0f);
    EXPECT_FLOAT_EQ(b.disarmMomentum.z, 3.0f);
    // The 0 written in the file replaces the default of 1, which the third move shows below as it
    // has no disarm line.
    EXPECT_FLOAT_EQ(b.disarmMomentum.y, 0.0f);
    EXPECT_FLOAT_EQ(c.disarmMomentum.y, 1.0f);
}

TEST_F(SpecialMovesTest, TheArenaEndAndTheCapStopReadingWithOneWarning) {
    std::string text;
    // Seventy blocks are more than either limit allows, so both cases stop with blocks still
    // unread.
    for (int32_t i = 0; i < 70; ++i)
        text += Block();
    struct Case {
        const char* what;
        // The 5 spare bytes in the first case are too few for a third record. The 0 in the second
        // case opens the whole arena, leaving only the cap to stop the reader.
        size_t room;
        int32_t count;
    } cases[] = {
        {"room for two records", 2 * sizeof(SpecialMoveDef) + 5, 2},
        {"more than 64 blocks", 0, kSpecialMoveMax},
    };
    for (const Case& c : cases) {
        g_specialMoveWarnings.clear();
        const uintptr_t end = Read(text, 0, c.room);
        EXPECT_EQ(SpecialMoves_Count, c.count) << c.what;
        EXPECT_EQ(end, begin + size_t(c.count) * sizeof(SpecialMoveDef)) << c.what;
        // One warning for the whole read, not one for each block left over.
        EXPECT_EQ(g_specialMoveWarnings.size(), 1u) << c.what;
    }
}

TEST_F(SpecialMovesTest, NoMoveLeavesTheCursorRoundedAndTheTableEmpty) {
    // An odd cursor rounds up to 8; nothing accepted.
    const uintptr_t end = Read("specialmove_start\nattacker all\nspecialmove_end\n", 3);
    EXPECT_EQ(end % 8, 0u);
    // The start is 3 past a multiple of 8, so rounding adds 5. The block is dropped for want of a
    // victim line, yet the rounding remains.
    EXPECT_EQ(end, begin + 5);
    EXPECT_EQ(SpecialMoves_Table, nullptr);
    EXPECT_EQ(SpecialMoves_Count, 0);
    // A record that would start past the end is not read, the cursor stays.
    Read(Block(), 3, 2);
    // Here the end is only 2 bytes past the start, while the rounded cursor would be 5 past it.
    // The cursor therefore keeps even its odd value.
    EXPECT_EQ(cursor, begin);
    EXPECT_EQ(SpecialMoves_Count, 0);
    // A file that does not open changes nothing but the table.
    Read(Block());
    // A move must be in the table first, or the checks after the failed open could not show that
    // it was cleared.
    ASSERT_EQ(SpecialMoves_Count, 1);
    // Plain numbers, not addresses of real memory. As 17 is odd, getting it back also shows that
    // no rounding took place.
    uintptr_t at = 17, end2 = 1024;
    EXPECT_EQ(SpecialMoves_Configure("chars\\no_such_moves.txt", &at, &end2), 17u);
    EXPECT_EQ(at, 17u);
    EXPECT_EQ(SpecialMoves_Table, nullptr);
    EXPECT_EQ(SpecialMoves_Count, 0);
}

TEST_F(SpecialMovesTest, AccessorsGiveNeutralValuesOutsideTheTable) {
    Read(
        Block("distance_apart 2\nvictim_offset_y 0.5\nattacker_speed_x 1\nattacker_speed_z 2\n"
              "victim_speed_x 3\nvictim_speed_z 4\nmash\nbutton auto\n"));
    ASSERT_EQ(SpecialMoves_Count, 1);
    // With one move loaded only index 0 is valid; 1 is the first index past the end.
    for (int32_t index : {-1, 1, 99}) {
        float x = 7, z = 7;
        SpecialMove_AttackerSpeeds(index, &x, &z);
        SpecialMove_VictimSpeeds(index, &x, &z);
        // Both speed calls must leave the caller's values alone: 7 * 10 + 7 = 77.
        EXPECT_EQ(x * 10 + z, 77.0f);
        EXPECT_EQ(SpecialMove_AttackerAction(index), -1);
        EXPECT_EQ(SpecialMove_VictimAction(index), -1);
        EXPECT_EQ(SpecialMove_DistanceApart(index), 0.0f);
        EXPECT_EQ(SpecialMove_VictimOffsetY(index), 0.0f);
        EXPECT_EQ(SpecialMove_Flags(index, 0), 0u);
    }
    float ax = 0, az = 0, vx = 0, vz = 0;
    SpecialMove_AttackerSpeeds(0, &ax, &az);
    // Either output may be null when the caller wants only one axis.
    SpecialMove_VictimSpeeds(0, &vx, nullptr);
    SpecialMove_VictimSpeeds(0, nullptr, &vz);
    // Each speed takes one decimal digit, so a swapped axis or side would change 1234.
    EXPECT_EQ(ax * 1000 + az * 100 + vx * 10 + vz, 1234.0f);
    EXPECT_EQ(SpecialMove_AttackerAction(0), kGrab);
    EXPECT_EQ(SpecialMove_VictimAction(0), kGrabbed);
    // A mask of 0 asks for all the flags, here those of "mash" and "button auto" together; any
    // other mask keeps only its own bits.
    EXPECT_EQ(SpecialMove_Flags(0, 0), 0x400400u);
    EXPECT_EQ(SpecialMove_Flags(0, 0x400), 0x400u);

    // The place turns with the attacker's heading.
    GameObject attacker{};
    struct Case {
        uint16_t heading;
        float x, z;
    } cases[] = {{0, 0, 2}, {0x4000, 2, 0}, {0x8000, 0, -2}, {0xC000, -2, 0}};
    // Headings run 0x10000 to the full turn. At distance 2, heading 0 puts the victim at z = 2 and
    // a quarter turn, 0x4000, at x = 2.
    for (const Case& c : cases) {
        attacker.heading = c.heading;
        QoVec place{};
        SpecialMove_VictimPlace(0, &attacker, &place);
        // A tolerance is needed because the sine and cosine of quarter turns need not come out as
        // exact zeros. The height is not turned, so it is compared more closely.
        EXPECT_NEAR(place.x, c.x, 1e-4f) << c.heading;
        EXPECT_FLOAT_EQ(place.y, 0.5f);
        EXPECT_NEAR(place.z, c.z, 1e-4f) << c.heading;
    }
    // Unlike the speeds, the place is overwritten for an index outside the table: the nines must
    // become zeros.
    QoVec none{9, 9, 9};
    SpecialMove_VictimPlace(-1, &attacker, &none);
    EXPECT_EQ(none.x + none.y + none.z, 0.0f);
}

// The game's own file names the types of its character list and actions of
// the game's anim table; its three moves are all kept.
TEST_F(SpecialMovesTest, TheGamesFileReadsThreeMoves) {
    // The content tool writes it into the build's data set.
    std::ifstream in(qo_test::ProgramDir() + "../data/chars/specialmoves.txt");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    // The order sets the bits used below: Wren 0x1, Wren_Rain 0x2, Bramble 0x4, Handcart 0x8,
    // Wren_Custom 0x10.
    static const char* const kTypes[] = {"Wren", "Wren_Rain", "Bramble", "Handcart", "Wren_Custom"};
    for (int32_t i = 0; i < 5; ++i)
        types[i].fileName = kTypes[i];
    CharList_Set(types, 5);
    // The file's actions are names from the game's table, so the five made-up names from SetUp
    // have to be replaced before reading.
    CharAnimNames_Set(CharAnimTable_Names(), CharAnimTable_Flags());
    Read(text.str());
    ASSERT_EQ(SpecialMoves_Count, 3);
    EXPECT_TRUE(g_specialMoveWarnings.empty());
    const int32_t wren = 0x1, rain = 0x2, bramble = 0x4;
    EXPECT_EQ(SpecialMoves_Table[0].attackerChars[0], uint32_t(wren | rain));
    EXPECT_EQ(SpecialMoves_Table[1].victimChars[0], uint32_t(bramble));
    EXPECT_EQ(SpecialMoves_Table[1].flags,
              kSpecialMoveButtonSpecial | kSpecialMoveDeactivateVictimAtEnd);
    // Only the five listed types are compared, since a choice made with "all" also sets bits for
    // types not in the list. 0x13 is the three Wren types.
    EXPECT_EQ(SpecialMoves_Table[2].victimChars[0] & 0x1F, uint32_t(0x13));
    // Half a turn, stored as a positive number, so the field must be wider than a signed 16-bit
    // one.
    EXPECT_EQ(SpecialMoves_Table[2].attackerRotDistY, 32768);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_NE(SpecialMoves_Table[i].attackerAction, -1) << i;
        EXPECT_NE(SpecialMoves_Table[i].victimAction, -1) << i;
    }
}

}  // namespace
}  // namespace special_moves_file_test
