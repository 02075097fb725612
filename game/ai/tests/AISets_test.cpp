#include "game/ai/AISets.h"

#include "davade/qocore/qoseams.h"
#include "game/ai/CharAIRecord.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <string>

namespace aisets_test {

struct AISetsTest : ::testing::Test {
    void SetUp() override {
        QoSeamsResetForTests();
        AISetsResetForTests();
        savedWorld = WorldInfo_Current;
    }
    void TearDown() override {
        WorldInfo_Current = savedWorld;
        AISetsResetForTests();
    }
    WorldInfo* savedWorld = nullptr;
};

TEST_F(AISetsTest, TheLevelsSystemAndItsLocatorsByIndex) {
    AISetLocator locators[3] = {};
    AISet set = {};
    set.locators = locators;
    set.locatorCount = 3;
    WorldInfo world{};
    WorldInfo_Current = nullptr;
    EXPECT_EQ(AISys_Get(), nullptr);
    WorldInfo_Current = &world;
    EXPECT_EQ(AISys_Get(), nullptr);
    world.aiSets = &set;
    EXPECT_EQ(AISys_Get(), &set);

    struct Case {
        int32_t index;
        AISetLocator* expected;
    };
    const Case cases[] = {
        {0, &locators[0]}, {2, &locators[2]}, {3, nullptr}, {-1, nullptr}, {255, nullptr}};
    for (const Case& k : cases)
        EXPECT_EQ(AISys_GetLocatorByIndex(&set, k.index), k.expected) << k.index;
    EXPECT_EQ(AISys_GetLocatorByIndex(nullptr, 0), nullptr);
    EXPECT_EQ(AISys_LocatorCount(&set), 3);
    EXPECT_EQ(AISys_LocatorCount(nullptr), 0);
    set.locators = nullptr;  // a count without locators is none
    EXPECT_EQ(AISys_LocatorCount(&set), 0);
    EXPECT_EQ(AISys_GetLocatorByIndex(&set, 0), nullptr);
}

TEST_F(AISetsTest, ScriptStartAndStateChangesKeepTheInstancesState) {
    GameObject ch{};
    ch.index = 5;
    ch.ai.character = &ch;
    AISetLocator entry = {};
    EXPECT_EQ(AIScriptInst_Start(nullptr, &ch.ai, &entry, "Guard", "InActive", 0), 1);
    const AISetsScript* inst = AIScriptInst_Get(&ch.ai);
    ASSERT_NE(inst, nullptr);
    EXPECT_STREQ(inst->script, "Guard");
    EXPECT_STREQ(inst->state, "InActive");
    EXPECT_EQ(AISets_Record.startEntry, &entry);

    // Without a state the base state; a script lacking the state enters
    // the one the record names.
    AIScriptInst_Start(nullptr, &ch.ai, &entry, "Guard", nullptr, 0);
    EXPECT_STREQ(inst->state, "Base");
    AISets_Record.enteredState = "Idle";
    AIScriptInst_Start(nullptr, &ch.ai, &entry, "Guard", "InActive", 0);
    EXPECT_STREQ(inst->state, "Idle");

    EXPECT_EQ(AIScriptInst_SetState(nullptr, &ch, &ch.ai, "Attack"), 1);
    EXPECT_STREQ(inst->state, "Attack");
    AISets_Record.setStateAnswer = 0;  // refused: the state stays
    EXPECT_EQ(AIScriptInst_SetState(nullptr, &ch, &ch.ai, "InActive"), 0);
    EXPECT_STREQ(inst->state, "Attack");
    // A state name longer than the instance holds is cut, not overrun.
    AISets_Record.setStateAnswer = 1;
    AIScriptInst_SetState(nullptr, &ch, &ch.ai, "AVeryLongStateNameThatGoesOnAndOnAndOn");
    EXPECT_EQ(std::string(inst->state).size(), size_t(kAIScriptStateChars - 1));
    EXPECT_EQ(QoSeamCalls("AIScriptInst_Start"), 3);
    EXPECT_EQ(QoSeamCalls("AIScriptInst_SetState"), 3);

    // A creature outside the character array has no instance.
    GameObject stray{};
    stray.index = 64;
    stray.ai.character = &stray;
    EXPECT_EQ(AIScriptInst_Start(nullptr, &stray.ai, &entry, "Guard", "InActive", 0), 1);
    EXPECT_EQ(AIScriptInst_Get(&stray.ai), nullptr);
}

TEST_F(AISetsTest, RouteFollowerAnswersNoActionAndTheExtensionResetIsNoted) {
    GameObject ch{};
    EXPECT_EQ(AICreature_FollowRoute(nullptr, &ch, &ch.ai, 255, 1), 0);
    EXPECT_EQ(AISets_Record.followRoute, 255);
    EXPECT_EQ(AISets_Record.followSteps, 1);
    EXPECT_TRUE(AIExt_Exists());
    AIExt_Reset();
    EXPECT_EQ(AISets_Record.extResets, 1);
    EXPECT_EQ(QoSeamFirstCall("AIExt_Reset"), 1);
}

}  // namespace aisets_test
