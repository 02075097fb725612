#include "game/hud/HintSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int32_t g_answer = 0;
int32_t g_asked = 0;
int32_t Answer(HintRecord*) {
    ++g_asked;
    return g_answer;
}
int32_t g_hookCalls = 0;
int32_t g_askedAtHook = 0;
void Hook() {
    ++g_hookCalls;
    g_askedAtHook = g_asked;
}

class HintSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        HintSystemResetForTests();
        g_answer = g_asked = g_hookCalls = g_askedAtHook = 0;
        arena.resize(4096);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
        Hints_Init(&cursor, cursor + arena.size(), 3, kRows);
    }
    void TearDown() override { HintSystemResetForTests(); }

    static constexpr GameHintDef kRows[] = {
        {1, "ONE", Answer, 1},
        {2, "TWO", nullptr, 1},
        {3, "THREE", nullptr, 0},
    };
    std::vector<uint8_t> arena;
};

TEST_F(HintSystemTest, ATestShowsItsHintForFiveSecondsThenWaitsToRepeat) {
    Hints_SetFrameHook(Hook);
    Hints_Update(0.1f, true);
    EXPECT_EQ(Hints_CurrentId(), 0);
    EXPECT_EQ(g_hookCalls, 1);
    g_answer = 1;
    Hints_Update(0.1f, false);  // not allowed: the test is not asked
    EXPECT_EQ(Hints_CurrentId(), 0);
    Hints_Update(0.1f, true);
    EXPECT_EQ(Hints_CurrentId(), 1);
    EXPECT_EQ(g_askedAtHook, 1);  // the hook runs before the tests
    const HintRecord* r = Hints_FindById(1);
    EXPECT_EQ(r->shownCount, 1);
    EXPECT_EQ(r->state, kHintReady);  // a test's hint may come back
    Hints_Update(4.8f, true);
    EXPECT_EQ(Hints_CurrentId(), 1);
    Hints_Update(0.3f, true);  // five seconds on screen
    EXPECT_EQ(Hints_CurrentId(), 0);
    // Its countdown restarted at 4 s and runs only while it is off screen.
    Hints_Update(3.0f, true);
    EXPECT_EQ(Hints_CurrentId(), 0);
    Hints_Update(1.1f, true);
    EXPECT_EQ(Hints_CurrentId(), 1);
    EXPECT_EQ(r->shownCount, 2);
}

TEST_F(HintSystemTest, ShowRequestAndDismiss) {
    Hint_Show(2);
    EXPECT_EQ(Hints_CurrentId(), 2);
    EXPECT_EQ(Hints_FindById(2)->state, kHintShown);
    EXPECT_EQ(Hints_SaveBlock()[0], 1u << 2);
    Hint_Request(1);  // another hint is on screen: pending
    EXPECT_EQ(Hints_CurrentId(), 2);
    EXPECT_EQ(Hints_FindById(1)->pending, 1);
    Hint_Dismiss();
    EXPECT_EQ(Hint_DismissRecord.hint, 2);
    EXPECT_EQ(Hints_CurrentId(), 0);
    Hints_Update(0.1f, true);
    EXPECT_EQ(Hints_CurrentId(), 1);
    EXPECT_EQ(Hints_FindById(1)->state, kHintShown);
    Hint_Dismiss();
    // Shown hints and finished ones do not come back; unknown ids change nothing.
    for (int32_t id : {1, 2, 3, 4, 0, -1}) {
        Hint_Request(id);
        Hint_Show(id);
        EXPECT_EQ(Hints_CurrentId(), 0) << id;
    }
    EXPECT_EQ(Hint_ShowRecord.calls, 6);  // ids 0 to 4 and the first show
    EXPECT_EQ(Hint_RequestRecord.calls, 6);
}

TEST_F(HintSystemTest, InitRefusesWhatDoesNotFit) {
    uint8_t small[8];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(small);
    const uintptr_t start = cursor;
    Hints_Init(&cursor, cursor + sizeof small, 3, kRows);
    EXPECT_EQ(Hints_Count(), 0);
    EXPECT_EQ(cursor, start);
    EXPECT_EQ(Hints_FindById(1), nullptr);
    Hint_Show(1);
    Hints_Update(0.1f, true);
    EXPECT_EQ(Hints_CurrentId(), 0);
}

}  // namespace
