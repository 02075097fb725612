#include "dovidaz/ai/tests/scriptkit.h"

#include "dovidaz/ai/AIPlugs.h"

#include <gtest/gtest.h>

namespace {

class ScriptCompileTest : public ::testing::Test {
protected:
    void SetUp() override {
        AIPlugsResetForTests();
        ScriptKit_Reset();
    }
    void TearDown() override {
        ScriptKit_Reset();
        AIPlugsResetForTests();
    }
};

int32_t CountStates(const AIScript* script) {
    int32_t n = 0;
    for (const AIScriptState* s = script->states.head; s; s = s->next)
        ++n;
    return n;
}

TEST_F(ScriptCompileTest, StatesConditionsAndActions) {
    AIScript* script = ScriptKit_Compile("Guard", R"(
STATE Walk
{
    CONDITIONS
    {
        IF KitValue 1 > 5 goto Base
    }
    ACTIONS
    {
        KitAct one two
        KitWait
    }
}
STATE Base
{
    CONDITIONS
    {
        IF KitValue 0 >= 2.5 goto Walk KeepBlockedMessages
        IF KitValue 2 != 1 and
        IF KitParse abc < 3 return
    }
}
)");
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(CountStates(script), 2);
    AIScriptState* base = script->states.head;
    AIScriptState* walk = script->states.tail;
    EXPECT_STREQ(base->name, "Base");  // "Base" goes first
    EXPECT_STREQ(walk->name, "Walk");

    AIScriptCondition* line = walk->conditions.head;
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->def->name, "KitValue");
    EXPECT_STREQ(line->argument, "1");
    EXPECT_EQ(line->op, kAIScriptOpGreater);
    EXPECT_FLOAT_EQ(line->value, 5.0f);
    EXPECT_EQ(line->target, base);
    EXPECT_EQ(line->flags, 0);

    AIScriptAction* act = walk->actions.head;
    ASSERT_NE(act, nullptr);
    EXPECT_STREQ(act->def->name, "KitAct");
    ASSERT_EQ(act->count, 2);
    EXPECT_STREQ(act->words[0], "one");
    EXPECT_STREQ(act->words[1], "two");
    ASSERT_NE(act->next, nullptr);
    EXPECT_STREQ(act->next->def->name, "KitWait");
    EXPECT_EQ(act->next->count, 0);

    line = base->conditions.head;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->op, kAIScriptOpGreaterEqual);
    EXPECT_FLOAT_EQ(line->value, 2.5f);
    EXPECT_EQ(line->target, walk);
    EXPECT_EQ(line->flags, kAIScriptCondKeepBlocked);
    line = line->next;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->op, kAIScriptOpNotEqual);
    EXPECT_EQ(line->flags, kAIScriptCondAnd);
    line = line->next;
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->def->name, "KitParse");
    EXPECT_STREQ(line->argument, "abc");
    EXPECT_EQ(line->op, kAIScriptOpLess);
    EXPECT_EQ(line->flags, kAIScriptCondReturn);
    EXPECT_EQ(line->next, nullptr);
    EXPECT_EQ(AIScript_GlobalList()->head, script);
}

}  // namespace
