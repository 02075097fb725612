// The link-kind registry, its flag-name table and the graph settings, with
// the passage test reading the game's exclusive masks.
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/tests/navkit.h"

#include <cstring>
#include <string>

namespace {

using LinkKindsTest = GraphTest;

// The names of the flag-name table's rows up to its end.
std::string LinkKindsRows() {
    std::string out;
    for (int32_t i = 0; const AILinkFlagName* row = AILinkKind_FlagRow(i); ++i) {
        if (!row->name)
            break;
        out += out.empty() ? "" : ",";
        out += row->name;
    }
    return out;
}

TEST_F(LinkKindsTest, StartUpKindsAreRecordedInOrder) {
    AIRoute_RegisterLinkFlags();
    const struct {
        const char* name;
        const char* keyword;
        uint32_t flag;
        int32_t value;
    } expected[] = {
        {"Permanent Block", "PermBlock", 0x40000000u, 0},
        {"Temporary Block", "Block", 0x80000000u, 0},
        {"Link Obstacle", "Obstacle", 0x20000000u, 1},
    };
    ASSERT_EQ(AILinkKind_Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        const AILinkKind* kind = AILinkKind_Get(i);
        ASSERT_NE(kind, nullptr);
        EXPECT_STREQ(kind->displayName, expected[i].name);
        EXPECT_STREQ(kind->keyword, expected[i].keyword);
        EXPECT_EQ(kind->flag, expected[i].flag);
        EXPECT_EQ(kind->value, expected[i].value);
        EXPECT_EQ(kind->draw, nullptr);
    }
    EXPECT_EQ(AILinkKind_Get(3), nullptr);
    EXPECT_EQ(AILinkKind_Get(-1), nullptr);
    EXPECT_EQ(LinkKindsRows(), "Permanent Block,Temporary Block,Link Obstacle");
    // The flag is held as a 64-bit value: bit 31 carries its sign word.
    EXPECT_EQ(AILinkKind_FlagRow(1)->signWord, -1);
    EXPECT_EQ(AILinkKind_FlagRow(0)->signWord, 0);
}

// Start-up runs again in one process: its kinds do not pile up, and a kind
// registered in between keeps its place.
TEST_F(LinkKindsTest, StartUpAgainAddsNoSecondCopies) {
    AIRoute_RegisterLinkFlags();
    AILinkKind_Register("Ledge", "Ledge", 0x10u, nullptr, 0);
    for (int32_t i = 0; i < 10; ++i)
        AIRoute_RegisterLinkFlags();
    EXPECT_EQ(AILinkKind_Count(), 4);
    EXPECT_EQ(LinkKindsRows(), "Permanent Block,Temporary Block,Link Obstacle,Ledge");
}

TEST_F(LinkKindsTest, RefusedRegistrationsLeaveNoTrace) {
    const std::string name63(63, 'n');
    const std::string name64(64, 'n');
    AILinkKind_Register(nullptr, "None", 0x1, nullptr, 0);
    AILinkKind_Register("Zero", "Zero", 0, nullptr, 0);
    AILinkKind_Register(name64.c_str(), "Long", 0x2, nullptr, 0);
    EXPECT_EQ(AILinkKind_Count(), 0);
    EXPECT_EQ(LinkKindsRows(), "");

    // The longest name that fits; a keyword is cut to 31 characters.
    const std::string keyword40(40, 'k');
    AILinkKind_Register(name63.c_str(), keyword40.c_str(), 0x4, nullptr, 7);
    ASSERT_EQ(AILinkKind_Count(), 1);
    EXPECT_EQ(std::string(AILinkKind_Get(0)->displayName), name63);
    EXPECT_EQ(std::string(AILinkKind_Get(0)->keyword), std::string(31, 'k'));
    EXPECT_EQ(AILinkKind_Get(0)->value, 7);
}

TEST_F(LinkKindsTest, ThirtyTwoKindsFillTheTableAndTheThirtyThirdIsIgnored) {
    // One buffer for every name: the registry keeps its own copies.
    char name[8];
    for (int32_t i = 0; i < 33; ++i) {
        snprintf(name, sizeof name, "K%d", i);
        AILinkKind_Register(name, name, 1u << (i % 32), nullptr, i);
    }
    memset(name, 0, sizeof name);
    EXPECT_STREQ(AILinkKind_FlagRow(0)->name, "K0");
    EXPECT_EQ(AILinkKind_Count(), 32);
    EXPECT_STREQ(AILinkKind_Get(31)->displayName, "K31");
    // The 32nd registration cleared the closing row; the 33rd took none.
    EXPECT_STREQ(AILinkKind_FlagRow(31)->name, "K31");
    EXPECT_EQ(AILinkKind_FlagRow(32)->name, nullptr);
    EXPECT_EQ(AILinkKind_FlagRow(33), nullptr);
    char text[32] = "";
    AILinkKind_FlagNames(0x1, text, sizeof text);
    EXPECT_STREQ(text, "K0");

    // Clearing forgets the kinds; the table ends at its first row again and
    // new kinds take rows from there, each ending the table after itself.
    AILinkKind_Clear();
    EXPECT_EQ(AILinkKind_Count(), 0);
    EXPECT_EQ(LinkKindsRows(), "");
    AILinkKind_Register("Again", "Again", 0x1, nullptr, 0);
    EXPECT_EQ(LinkKindsRows(), "Again");
    text[0] = '\0';
    AILinkKind_FlagNames(0xFFFFFFFFu, text, sizeof text);
    EXPECT_STREQ(text, "Again");
}

TEST_F(LinkKindsTest, FlagNamesJoinMatchingRowsWithinTheRoom) {
    AIRoute_RegisterLinkFlags();
    GraphGameLinkKinds();
    const struct {
        uint32_t flags;
        const char* before;
        int32_t room;
        const char* text;
    } cases[] = {
        {0x0, "", 64, ""},
        {0x1, "", 64, "Jump"},
        {0x3001, "", 64, "Jump\nForGoodies\nForBaddies"},
        {0xC0000000u, "", 64, "Permanent Block\nTemporary Block"},
        {0x2, "Edge", 64, "Edge\nDoubleJump"},
        // Never more than the room: 9 bytes hold 8 characters.
        {0x3, "", 9, "Jump\nDou"},
        {0x1, "", 1, ""},
        {0x1, "12345678", 9, "12345678"},
    };
    for (const auto& c : cases) {
        char text[80];
        memset(text, '#', sizeof text);
        strcpy(text, c.before);
        AILinkKind_FlagNames(c.flags, text, c.room);
        EXPECT_STREQ(text, c.text) << std::hex << c.flags;
        EXPECT_EQ(text[c.room], '#') << "wrote past the room for " << std::hex << c.flags;
    }
    // A text without a terminator within the room is left alone.
    char full[4] = {'a', 'b', 'c', 'd'};
    AILinkKind_FlagNames(0x1, full, sizeof full);
    EXPECT_EQ(memcmp(full, "abcd", 4), 0);
}

TEST_F(LinkKindsTest, GraphSettingsHoldTheGamesValues) {
    GraphGameLinkKinds();
    const uint32_t expected[8] = {0, 0x1, 0x2, 0x4, 0x8, 0x1000, 0x2000, 0};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(AIGraph_GetLinkSetting(i), expected[i]) << i;
    EXPECT_EQ(AIGraph_GetLinkSetting(8), 0u);
    EXPECT_EQ(AIGraph_GetLinkSetting(-1), 0u);
    EXPECT_FLOAT_EQ(AIGraph_GetDoubleJumpHeight(), 1.2f);
    EXPECT_FLOAT_EQ(AIGraph_GetHighJumpHeight(), 1.24f);
    AIGraph_SetBaseLinkFlags(0x10);
    AIGraph_SetExclusiveLinkMaskC(0x4000);
    EXPECT_EQ(AIGraph_GetLinkSetting(kAIGraphBaseLinkFlags), 0x10u);
    EXPECT_EQ(AIGraph_GetLinkSetting(kAIGraphExclusiveLinkMaskC), 0x4000u);
    // The registered capability names.
    EXPECT_EQ(LinkKindsRows(),
              "Jump,DoubleJump,HighJump,BigJump,Grapple,WhipSwing,Climb,LedgeMove,UseHatch,"
              "NoDestCheck,JumpNow,DontJumpNow,ForGoodies,ForBaddies");
}

TEST_F(LinkKindsTest, PassageFollowsTheGamesExclusiveMasks) {
    GraphGameLinkKinds();
    const struct {
        uint32_t flags;
        uint32_t capabilities;
        bool passes;
    } cases[] = {
        {0x1000, 0x1000, true},   // ForGoodies for a goody
        {0x1000, 0x2000, false},  // not for a baddy
        {0x1001, 0x1, false},     // a shared capability does not open it
        {0x2001, 0x2001, true},   // ForBaddies and Jump for a jumping baddy
        {0x3000, 0x1000, false},  // both masks: each must be met
        {0x3000, 0x3000, true},   //
        {0x80000001, 0x1, true},  // the temporary block is ignored
        {0x40001000, 0x1000, false},
    };
    for (const auto& c : cases) {
        ConvexNode from;
        ConvexNode into;
        ConvexLink link(&from);
        link.destination = &into;
        link.flags = c.flags;
        EXPECT_EQ(link.CanPass(c.capabilities, 0.5f, 0), c.passes)
            << std::hex << c.flags << " " << c.capabilities;
    }
}

}  // namespace
