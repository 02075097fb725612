/*
 * Checks how a script's condition lines are compared, chained with "and", and given their
 * right-hand values, from a single comparison up to the block of a compiled state. Test rows and
 * symbol hooks answer from file-level globals and count their calls, so a test can check both the
 * result and how much work was done to get it. ScriptEvalTest builds its lines by hand and relinks
 * them at each evaluation; ScriptEvalKitTest gets them by compiling script text. The evaluator
 * keeps state between calls, such as the last test value, so both fixtures reset before and after
 * each test.
 */
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/tests/scriptkit.h"

#include "davade/qomath/qorand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// What the test rows and the symbol hook read and count.
float g_seLeft = 0.0f;      // "SeLeft" returns it
int32_t g_seTests = 0;      // calls of "SeLeft" and "SeOne"
int32_t g_seHookCalls = 0;  // symbols the hook was asked for
float g_seHookValue = 0.0f;
// The arguments of the latest hook call, kept so that a test can see which script and creature the
// evaluator passed on.
AIScript* g_seHookScript = nullptr;
AICreature* g_seHookCreature = nullptr;
AIScript* g_seParseScript = nullptr;

// The call count tells a line that was tested and failed from one that was passed over, which the
// fired line alone cannot show.
float SeLeftTest(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    ++g_seTests;
    return g_seLeft;
}
float SeOneTest(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    ++g_seTests;
    return 1.0f;
}
// Hands back the number made by the parse function, so the comparison's outcome shows which
// argument text was parsed. It leaves g_seTests alone.
float SePreparedTest(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg prepared) {
    return prepared.number;
}
// Turns the argument into its length, so "abcd" becomes 4. A missing argument gives -1, which
// keeps it apart from an empty one, whose length is 0.
AIScriptArg SeLengthParse(AISys*, const char* argument, AIScript* script) {
    g_seParseScript = script;
    AIScriptArg arg{};
    arg.number = argument != nullptr ? static_cast<float>(std::strlen(argument)) : -1.0f;
    return arg;
}

// The columns are name, test function and parse function. "SePrevious" has no test function, so a
// line using it compares the value left by the last test. The row of nulls closes the table.
const AIScriptConditionDef kSeConditions[] = {
    {"SeLeft", &SeLeftTest, nullptr},
    {"SeOne", &SeOneTest, nullptr},
    {"SeParsed", &SePreparedTest, &SeLengthParse},
    {"SePrevious", nullptr, nullptr},
    {nullptr, nullptr, nullptr},
};

// "Cnt" answers g_seHookValue and is counted; "Inner" evaluates "param0"
// for another instance (a nested evaluation); everything else is left.
AIScriptInst* g_seInner = nullptr;
// The count goes up before the name is looked at, so it includes symbols the hook declines.
// Returning false leaves the symbol to the evaluator, which then tries the parameters.
bool SeHook(AIScript* script, AICreature* creature, const char* symbol, float* value) {
    ++g_seHookCalls;
    g_seHookScript = script;
    g_seHookCreature = creature;
    if (std::strcmp(symbol, "Cnt") == 0) {
        *value = g_seHookValue;
        return true;
    }
    // Enters the evaluator again while an outer evaluation is still running. g_seInner is null
    // after SetUp, so a test that uses "Inner" sets it first.
    if (std::strcmp(symbol, "Inner") == 0) {
        *value = AIScript_EvalValue(nullptr, g_seInner, "param0");
        return true;
    }
    return false;
}

// One instance with one script for the hand-built lines. Parameters 0 to 3 hold 10, 20, 30 and 40,
// and parameter 2 is named "Speed"; many expected values below rest on these, such as 31 for
// "speed+1".
struct ScriptEvalTest : ::testing::Test {
    AIScript script{};
    AIScriptInst inst{};
    AICreature creature{};
    char speedName[8] = "Speed";
    std::vector<AIScriptCondition> lines;

    void SetUp() override {
        AIScriptResetForTests();
        AIPlugsResetForTests();
        QoRandResetForTests();
        // Line() looks its row up by name, so the table must be registered before a test makes its
        // first line.
        AIScript_RegisterGameConditions(kSeConditions);
        // Line() returns references into this vector and the links point into it, so growing past
        // the reserved room would leave both dangling. A test that adds lines in a loop has to
        // stay within 32 or call clear(), which keeps the capacity; the operator test adds 19.
        lines.reserve(32);
        g_seLeft = 0.0f;
        g_seTests = 0;
        g_seHookCalls = 0;
        g_seHookValue = 0.0f;
        g_seHookScript = nullptr;
        g_seHookCreature = nullptr;
        g_seParseScript = nullptr;
        g_seInner = nullptr;
        script.params[2].name = speedName;
        inst.rootScript = &script;
        inst.script = &script;
        for (int32_t i = 0; i < 4; ++i) {
            inst.params[i] = 10.0f * static_cast<float>(i + 1);
        }
    }
    void TearDown() override {
        AIScriptResetForTests();
        AIPlugsResetForTests();
        QoRandResetForTests();
    }

    // A line of the row, linked after the lines made before (call Link()
    // once all are made). The lines never move: room for 32 is kept.
    AIScriptCondition& Line(const char* row, uint8_t op, float value, uint16_t flags = 0) {
        // Checked before the push, while the earlier references are still good. It is an EXPECT
        // because the ASSERT macros can only be used in functions that return void.
        EXPECT_LT(lines.size(), lines.capacity());
        AIScriptCondition line{};
        line.def = AIScript_FindCondition(row);
        line.op = op;
        line.value = value;
        line.flags = flags;
        lines.push_back(line);
        return lines.back();
    }
    // Rebuilds all links from the vector's order, so it can be called again after lines were added
    // or the list was cleared. An empty list gives a null head.
    AIScriptCondition* Link() {
        for (size_t i = 0; i < lines.size(); ++i) {
            lines[i].prev = i > 0 ? &lines[i - 1] : nullptr;
            lines[i].next = i + 1 < lines.size() ? &lines[i + 1] : nullptr;
        }
        return lines.empty() ? nullptr : &lines[0];
    }
    // Relinks first, then evaluates. Mode 0 works with the instance's transitionExprs block and
    // mode 1 with referenceExprs.
    AIScriptCondition* Eval(int32_t mode = 0) {
        return AIScript_EvalConditions(mode, nullptr, Link(), &creature, &inst);
    }
    // Turns a fired line into its position by pointer subtraction, which is valid only for null or
    // a line stored in this fixture's vector. -1 means that no line fired.
    int32_t Index(const AIScriptCondition* fired) const {
        return fired == nullptr ? -1 : static_cast<int32_t>(fired - lines.data());
    }
};

// ---------------------------------------------------------------------------
// One line's comparison

TEST_F(ScriptEvalTest, OperatorsCompareWithTheirTolerance) {
    struct Case {
        uint8_t op;
        float left, right;
        bool holds;
    };
    // The values bracket the tolerance: a difference of 0.000005 still counts as equal, one of
    // 0.00002 does not, and "<=", ">=" and "!=" follow the same limit. The codes 6 and 255 must
    // fail outright: 6 gets equal sides and 255 a smaller left side, so treating them as "=" or
    // "<" would show up as true.
    const Case cases[] = {
        {kAIScriptOpEqual, 1.0f, 1.0f, true},
        {kAIScriptOpEqual, 1.000005f, 1.0f, true},
        {kAIScriptOpEqual, 0.999995f, 1.0f, true},
        {kAIScriptOpEqual, 1.00002f, 1.0f, false},
        {kAIScriptOpLess, 0.999999f, 1.0f, true},  // strict: no tolerance
        {kAIScriptOpLess, 1.0f, 1.0f, false},
        {kAIScriptOpGreater, 1.000001f, 1.0f, true},
        {kAIScriptOpGreater, 1.0f, 1.0f, false},
        {kAIScriptOpLessEqual, 1.000005f, 1.0f, true},
        {kAIScriptOpLessEqual, 1.00002f, 1.0f, false},
        {kAIScriptOpLessEqual, -5.0f, 1.0f, true},
        {kAIScriptOpGreaterEqual, 0.999995f, 1.0f, true},
        {kAIScriptOpGreaterEqual, 0.99998f, 1.0f, false},
        {kAIScriptOpGreaterEqual, 7.0f, 1.0f, true},
        {kAIScriptOpNotEqual, 1.000005f, 1.0f, false},
        {kAIScriptOpNotEqual, 1.00002f, 1.0f, true},
        {kAIScriptOpNotEqual, -1.0f, 1.0f, true},
        {6, 1.0f, 1.0f, false},
        {255, 0.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        AIScriptCondition& line = Line("SeLeft", c.op, c.right);
        g_seLeft = c.left;
        EXPECT_EQ(AIScript_TestCondition(nullptr, &inst, &creature, &line, 0), c.holds)
            << "op " << int(c.op) << " L " << c.left << " R " << c.right;
    }
}

// The last test value belongs to the evaluator, not to a line. The first line leaves 3.5 there
// although its own comparison with 0 fails, and the second line then compares that 3.5 with its
// value.
TEST_F(ScriptEvalTest, PreviousResultComparesTheLastTestValue) {
    AIScriptCondition& set = Line("SeLeft", kAIScriptOpEqual, 0.0f);
    AIScriptCondition& previous = Line("SePrevious", kAIScriptOpEqual, 3.5f);
    g_seLeft = 3.5f;
    EXPECT_FALSE(AIScript_TestCondition(nullptr, &inst, &creature, &set, 0));
    EXPECT_FLOAT_EQ(AIScript_LastTestValue(), 3.5f);  // kept even when the line fails
    g_seLeft = 9.0f;                                  // not asked again: the row has no test
    EXPECT_TRUE(AIScript_TestCondition(nullptr, &inst, &creature, &previous, 0));
    EXPECT_EQ(g_seTests, 1);
    EXPECT_FLOAT_EQ(AIScript_LastTestValue(), 3.5f);

    AIScriptCondition none{};  // no table row: never holds
    EXPECT_FALSE(AIScript_TestCondition(nullptr, &inst, &creature, &none, 0));
    EXPECT_FALSE(AIScript_TestCondition(nullptr, &inst, &creature, nullptr, 0));

    AIScriptResetForTests();  // the last test value starts again from 0
    EXPECT_EQ(AIScript_LastTestValue(), 0.0f);
}

TEST_F(ScriptEvalTest, ParameterLinesCompareTheInstancesValue) {
    // The 99 is a decoy: with the parameter flag the right side comes from params[slot], here
    // params[1] = 20, and line.value is not used.
    AIScriptCondition& line = Line("SeLeft", kAIScriptOpEqual, 99.0f, kAIScriptCondParam);
    line.slot = 1;
    g_seLeft = 20.0f;
    EXPECT_TRUE(AIScript_TestCondition(nullptr, &inst, &creature, &line, 0));
    inst.params[1] = 21.0f;
    EXPECT_FALSE(AIScript_TestCondition(nullptr, &inst, &creature, &line, 0));
    g_seLeft = 0.0f;  // without an instance the parameter counts 0
    EXPECT_TRUE(AIScript_TestCondition(nullptr, nullptr, &creature, &line, 0));
}

// ---------------------------------------------------------------------------
// Lists of lines and their "and" chains

TEST_F(ScriptEvalTest, AndChainsFireOnTheirLastLine) {
    // Each line: holds, marked "and". Every "SeOne" line compares 1.
    struct Case {
        std::vector<std::pair<bool, bool>> lines;
        int32_t fired;
        int32_t tests;  // lines tested (the passed-over ones are not)
    };
    const Case cases[] = {
        {{{true, false}}, 0, 1},
        {{{false, false}, {true, false}}, 1, 2},
        {{{true, true}, {true, false}}, 1, 2},
        {{{true, true}, {false, false}, {true, false}}, 2, 3},
        {{{false, true}, {true, false}, {true, false}}, 2, 2},
        {{{true, true}, {false, true}, {true, false}, {true, false}}, 3, 3},
        {{{false, true}, {true, true}, {true, false}, {true, false}}, 3, 2},
        {{{true, true}, {true, true}, {true, false}}, 2, 3},
        {{{true, true}}, -1, 1},  // the chain runs off the end
        {{{false, true}, {true, true}}, -1, 1},
        {{{false, false}, {false, false}}, -1, 2},
    };
    for (size_t n = 0; n < std::size(cases); ++n) {
        lines.clear();
        for (const auto& [holds, isAnd] : cases[n].lines) {
            // "SeOne" gives 1 every time, so the right side alone decides whether the line holds:
            // 1 for yes, 0 for no.
            Line("SeOne", kAIScriptOpEqual, holds ? 1.0f : 0.0f, isAnd ? kAIScriptCondAnd : 0);
        }
        g_seTests = 0;
        EXPECT_EQ(Index(Eval()), cases[n].fired) << "case " << n;
        EXPECT_EQ(g_seTests, cases[n].tests) << "case " << n;
    }
}

TEST_F(ScriptEvalTest, LinesWithoutRowNeverHoldAndNullInputsGiveNothing) {
    Line("SeOne", kAIScriptOpEqual, 1.0f, kAIScriptCondAnd).def = nullptr;
    Line("SeOne", kAIScriptOpEqual, 1.0f);  // passed over with the line above
    Line("SeOne", kAIScriptOpEqual, 1.0f);
    EXPECT_EQ(Index(Eval()), 2);
    // Only the third line calls the test function: the first has no row to call, and its failure
    // takes the second with it.
    EXPECT_EQ(g_seTests, 1);
    // The list is still linked from the evaluation above and has a line that would hold, so the
    // null result comes from the missing instance.
    EXPECT_EQ(AIScript_EvalConditions(0, nullptr, &lines[0], &creature, nullptr), nullptr);
    EXPECT_EQ(AIScript_EvalConditions(0, nullptr, nullptr, &creature, &inst), nullptr);
}

// ---------------------------------------------------------------------------
// Expression slots

TEST_F(ScriptEvalTest, SlottedExpressionsAreCachedUntilReevaluated) {
    AIHost_SetResolveSymbol(&SeHook);
    char text[] = "Cnt";
    // The line's own value is 0, which the 1 from "SeOne" cannot equal, so it can fire only
    // through the value computed for its expression.
    AIScriptCondition& line = Line("SeOne", kAIScriptOpEqual, 0.0f, kAIScriptCondExpr);
    line.expression = text;
    line.slot = 2;

    g_seHookValue = 1.0f;
    // Asks the next evaluation to compute the expressions again. The evaluation clears the byte
    // itself, so it must be set again for each refresh.
    inst.transitionExprs.reevaluate = 1;
    EXPECT_EQ(Index(Eval()), 0);
    EXPECT_EQ(g_seHookCalls, 1);
    EXPECT_FLOAT_EQ(inst.transitionExprs.values[2], 1.0f);
    EXPECT_EQ(inst.transitionExprs.reevaluate, 0);

    g_seHookValue = 5.0f;  // the slot keeps 1 until the block is refreshed
    EXPECT_EQ(Index(Eval()), 0);
    EXPECT_EQ(g_seHookCalls, 1);

    inst.transitionExprs.reevaluate = 1;
    // Now the slot takes 5, and 1 = 5 fails.
    EXPECT_EQ(Index(Eval()), -1);
    EXPECT_EQ(g_seHookCalls, 2);
    EXPECT_FLOAT_EQ(inst.transitionExprs.values[2], 5.0f);

    // Mode 1 works on the reference block alone.
    inst.referenceExprs.reevaluate = 1;
    g_seHookValue = 1.0f;
    EXPECT_EQ(Index(Eval(1)), 0);
    EXPECT_FLOAT_EQ(inst.referenceExprs.values[2], 1.0f);
    EXPECT_FLOAT_EQ(inst.transitionExprs.values[2], 5.0f);
}

TEST_F(ScriptEvalTest, LinesWithoutSlotAreEvaluatedAtEachTest) {
    AIHost_SetResolveSymbol(&SeHook);
    char text[] = "Cnt";
    AIScriptCondition& line = Line("SeOne", kAIScriptOpEqual, 7.0f, kAIScriptCondExpr);
    line.expression = text;
    line.slot = kAIScriptNoSlot;
    // The slots are filled with 2 and both bytes are set, so a wrong read or write of the block
    // would show. The line must take neither these 2s nor its own 7 but ask the hook at each test:
    // 1 fires, 3 does not.
    inst.transitionExprs = {{2.0f, 2.0f, 2.0f, 2.0f}, 1, 1};
    g_seHookValue = 1.0f;
    EXPECT_EQ(Index(Eval()), 0);
    g_seHookValue = 3.0f;
    EXPECT_EQ(Index(Eval()), -1);  // cleared bytes do not matter
    EXPECT_EQ(g_seHookCalls, 2);
    for (float v : inst.transitionExprs.values) {
        EXPECT_FLOAT_EQ(v, 2.0f);
    }
    EXPECT_FLOAT_EQ(line.value, 7.0f);
}

// The evaluation clears the re-evaluate byte when it is done, so a slot left out during a refresh
// would keep its old value in later evaluations. That is why passed-over lines are computed too.
TEST_F(ScriptEvalTest, PassedOverExpressionsFillTheirSlotsWhenReevaluating) {
    AIHost_SetResolveSymbol(&SeHook);
    char t0[] = "Cnt", t1[] = "Cnt/2", t2[] = "Cnt/4";
    // Its chain runs on through a and ends at b, the first line without "and". This failure
    // therefore passes over both, and c is the next line tested.
    Line("SeOne", kAIScriptOpEqual, 0.0f, kAIScriptCondAnd);  // fails
    AIScriptCondition& a =
        Line("SeOne", kAIScriptOpEqual, 0.0f, kAIScriptCondExpr | kAIScriptCondAnd);
    AIScriptCondition& b = Line("SeOne", kAIScriptOpEqual, 0.0f, kAIScriptCondExpr);
    AIScriptCondition& c = Line("SeOne", kAIScriptOpEqual, 0.0f, kAIScriptCondExpr);
    a.expression = t0;
    a.slot = 0;
    b.expression = t1;
    b.slot = 1;
    c.expression = t2;
    c.slot = 3;
    g_seHookValue = 4.0f;

    // Without the re-evaluate byte nothing passed over is computed.
    EXPECT_EQ(Index(Eval()), -1);
    // c was tested, but against the 0 still in its slot 3, so it failed without a call to the
    // hook.
    EXPECT_EQ(g_seHookCalls, 0);

    inst.transitionExprs.reevaluate = 1;
    EXPECT_EQ(Index(Eval()), 3);  // c: 4/4 = 1 holds
    // One call each for a and b while they are passed over, and one for c at its own test.
    EXPECT_EQ(g_seHookCalls, 3);
    EXPECT_FLOAT_EQ(inst.transitionExprs.values[0], 4.0f);
    EXPECT_FLOAT_EQ(inst.transitionExprs.values[1], 2.0f);
    EXPECT_FLOAT_EQ(inst.transitionExprs.values[3], 1.0f);
    // The compiled lines are shared by every instance: only the slots change.
    EXPECT_FLOAT_EQ(a.value, 0.0f);
    EXPECT_FLOAT_EQ(b.value, 0.0f);
    EXPECT_FLOAT_EQ(c.value, 0.0f);
}

// An evaluation stops at the line that fires, so an expression behind it is not reached. The
// finish byte extends a refresh to those lines, and it takes effect only together with the
// re-evaluate byte.
TEST_F(ScriptEvalTest, FinishPassFillsTheSlotsAfterTheFiredLine) {
    AIHost_SetResolveSymbol(&SeHook);
    char t0[] = "Cnt", t1[] = "Cnt/2";
    AIScriptCondition& a = Line("SeOne", kAIScriptOpEqual, 0.0f, kAIScriptCondExpr);
    Line("SeOne", kAIScriptOpEqual, 1.0f);  // fires
    AIScriptCondition& b = Line("SeOne", kAIScriptOpEqual, 0.0f, kAIScriptCondExpr);
    a.expression = t0;
    a.slot = 0;
    b.expression = t1;
    b.slot = 1;
    g_seHookValue = 8.0f;

    inst.transitionExprs.finish = 1;  // alone it does nothing
    EXPECT_EQ(Index(Eval()), 1);
    EXPECT_EQ(g_seHookCalls, 0);
    EXPECT_EQ(inst.transitionExprs.finish, 0);

    inst.transitionExprs.reevaluate = 1;  // without finish: b is not reached
    EXPECT_EQ(Index(Eval()), 1);
    EXPECT_EQ(g_seHookCalls, 1);
    EXPECT_FLOAT_EQ(inst.transitionExprs.values[1], 0.0f);

    inst.transitionExprs.reevaluate = 1;
    inst.transitionExprs.finish = 1;
    EXPECT_EQ(Index(Eval()), 1);
    // Two calls more than before: a at its test, and b in the pass that follows the fired line,
    // which puts 8/2 = 4 in slot 1.
    EXPECT_EQ(g_seHookCalls, 3);
    EXPECT_FLOAT_EQ(inst.transitionExprs.values[0], 8.0f);
    EXPECT_FLOAT_EQ(inst.transitionExprs.values[1], 4.0f);
    EXPECT_FLOAT_EQ(b.value, 0.0f);
    EXPECT_EQ(inst.transitionExprs.reevaluate, 0);
    EXPECT_EQ(inst.transitionExprs.finish, 0);
}

// ---------------------------------------------------------------------------
// Values of words

TEST_F(ScriptEvalTest, EvalValueReadsNumbersAndExpressions) {
    struct Case {
        const char* text;
        float value;
    };
    // A text goes through the expression evaluator when it contains '/' or a byte from 0x3A to
    // 0xD2, a range that takes in the letters; otherwise it is read as a number up to the first
    // byte that does not fit. So "1+2" gives 1, while "true*2+1" gives 1*2+1 = 3. Parameter names
    // match without regard to case.
    const Case cases[] = {
        {"12.5", 12.5f},
        {"-3", -3.0f},
        {"2*3", 2.0f},  // no byte of the expression set:
                        // read as a number
        {"1+2", 1.0f},
        {"6/3", 2.0f},  // '/' makes an expression
        // The bounds of the byte set 0x3A..0xD2: the evaluator stops at a
        // byte that starts no token, a number read stops at the '+'.
        {"1+29", 1.0f},
        {"1+2:", 3.0f},
        {"1+2\xC0", 3.0f},
        {"1+2\xD2", 3.0f},
        {"1+2\xD3", 1.0f},
        {"1+2\xFF", 1.0f},
        {"true", 1.0f},
        {"false", 0.0f},
        {"true*2+1", 3.0f},
        {"max", 3.4028235e38f},
        {"param1", 20.0f},
        {"param1*2", 40.0f},
        {"speed+1", 31.0f},  // a parameter name of the
                             // instance's script
        {"param7", 0.0f},
        {"unknown+4", 4.0f},
        {"Cnt+1", 1.0f},  // no hook set: a name of no
                          // parameter counts 0
        {"", 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(AIScript_EvalValue(&creature, &inst, c.text), c.value) << c.text;
    }
    EXPECT_FLOAT_EQ(AIScript_EvalValue(&creature, &inst, nullptr), 0.0f);
    // Without an instance "param1" counts 0, and the rest of the expression is still computed:
    // 0+1.
    EXPECT_FLOAT_EQ(AIScript_EvalValue(nullptr, nullptr, "param1+1"), 1.0f);

    // The generator is reset before each of the two draws, so both take the first number of the
    // same sequence. An extra draw inside the evaluator would make them differ.
    QoRandResetForTests();
    const float expected = QoRandFloat();
    QoRandResetForTests();
    const float r = AIScript_EvalValue(&creature, &inst, "Rand");
    EXPECT_FLOAT_EQ(r, expected);
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 1.0f);
}

TEST_F(ScriptEvalTest, EvalValueAsksTheGameBeforeTheParameters) {
    AIHost_SetResolveSymbol(&SeHook);
    g_seHookValue = 6.0f;
    EXPECT_FLOAT_EQ(AIScript_EvalValue(&creature, &inst, "Cnt/2"), 3.0f);
    EXPECT_EQ(g_seHookScript, &script);
    EXPECT_EQ(g_seHookCreature, &creature);

    g_seHookCalls = 0;  // the built-in names are not handed to the game
    EXPECT_FLOAT_EQ(AIScript_EvalValue(&creature, &inst, "true+max*0+Rand*0"), 1.0f);
    EXPECT_EQ(g_seHookCalls, 0);
    // Unanswered: the parameter.
    EXPECT_FLOAT_EQ(AIScript_EvalValue(&creature, &inst, "Speed/3"), 10.0f);
    // The hook was asked for "Speed" and declined, so the value came from params[2]: 30/3 = 10.
    EXPECT_EQ(g_seHookCalls, 1);

    // A nested evaluation for another instance leaves this one's in place.
    AIScriptInst other{};
    other.params[0] = 100.0f;
    g_seInner = &other;
    // The nested evaluation reads 100 from the other instance, and the "param0" after it must
    // again read 10 from this one. If the inner instance stayed in place the sum would be 200. The
    // last line of the test swaps the operands, so the parameter is read before the nested call.
    EXPECT_FLOAT_EQ(AIScript_EvalValue(&creature, &inst, "Inner+param0"), 110.0f);
    EXPECT_EQ(g_seHookCreature, &creature);
    EXPECT_EQ(g_seHookScript, &script);
    EXPECT_FLOAT_EQ(AIScript_EvalValue(&creature, &inst, "param0+Inner"), 110.0f);
}

TEST_F(ScriptEvalTest, GetParamReadsParametersOrNumbers) {
    struct Case {
        const char* text;
        float withInstance, without;
    };
    // "param" in any case, even behind other letters, followed by a single digit from 0 to 3 reads
    // that parameter: "myparam2" gives params[2] = 30. "param12" gives 0 and is not cut short to
    // params[1]. Without an instance the parameter words give 0, while plain numbers are still
    // read.
    const Case cases[] = {
        {"param0", 10.0f, 0.0f}, {"PARAM3", 40.0f, 0.0f}, {"myparam2", 30.0f, 0.0f},
        {"param4", 0.0f, 0.0f},  {"param12", 0.0f, 0.0f}, {"param", 0.0f, 0.0f},
        {"speed", 30.0f, 0.0f},  {"4.5", 4.5f, 4.5f},     {"-2", -2.0f, -2.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(AIScript_GetParam(&inst, c.text), c.withInstance) << c.text;
        EXPECT_FLOAT_EQ(AIScript_GetParam(nullptr, c.text), c.without) << c.text;
    }
    EXPECT_FLOAT_EQ(AIScript_GetParam(&inst, nullptr), 0.0f);
    inst.script = nullptr;  // names need the current script
    EXPECT_FLOAT_EQ(AIScript_GetParam(&inst, "speed"), 0.0f);
    // The numbered form still works because it reads the instance's values without looking up a
    // name.
    EXPECT_FLOAT_EQ(AIScript_GetParam(&inst, "param1"), 20.0f);
}

// ---------------------------------------------------------------------------
// The If family's test

TEST_F(ScriptEvalTest, TestIfReadsItsWordsAsAConditionLine) {
    struct Case {
        std::vector<const char*> words;
        bool holds;
    };
    // The words are the condition, an optional argument, the operator and the value. The second
    // word counts as the operator if it is one, otherwise as the argument: {"SeParsed", "abc",
    // "xx", "3"} parses "abc" to 3, takes "xx" for "=" and compares 3 = 3. With {"SeParsed", "=",
    // "-1"} there is no argument, so the parse function sees null and gives -1.
    const Case cases[] = {
        {{"SeOne", "=", "1"}, true},
        {{"seone", "==", "1.000001"}, true},
        {{"SeOne", ">", "1"}, false},
        {{"SeOne", ">=", "1"}, true},
        {{"SeOne", "!=", "1"}, false},
        {{"SeOne", "<", "param0"}, true},    // 1 < 10
        {{"SeOne", ">", "Speed"}, false},    // 1 > 30
        {{"SeOne", "<=", "param7"}, false},  // no parameter: the expression counts 0
        {{"SeOne", "=", "6/6"}, true},
        {{"SeOne", "=", "false"}, false},
        {{"SeParsed", "abcd", "==", "4"}, true},
        {{"SeParsed", "abc", "xx", "3"}, true},  // no operator: "="
        {{"SeParsed", "=", "-1"}, true},         // no argument
        // No value word: the empty text evaluated, as in a compiled line
        // (1), so a bare condition name holds when its test gives 1.
        {{"SeOne"}, true},
        {{"SeLeft"}, false},  // 0 = 1
        {{"SeOne", "<"}, false},
        {{"SeParsed", "abc", "="}, false},  // 3 = 1
        {{"Nothing", "=", "0"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        std::vector<char*> words;
        for (const char* w : c.words) {
            // The words are string literals, so the cast is valid only as long as AIScript_TestIf
            // reads them and does not write to them.
            words.push_back(const_cast<char*>(w));
        }
        EXPECT_EQ(AIScript_TestIf(nullptr, &inst, &creature, words.data(),
                                  static_cast<int32_t>(words.size())),
                  c.holds)
            << (c.words.empty() ? "(none)" : c.words[0]);
    }
    // The parse function runs during the test and is given the instance's script.
    EXPECT_EQ(g_seParseScript, &script);

    char prev[] = "SePrevious", eq[] = "=", two[] = "2";
    char* previous[] = {prev, eq, two};
    g_seLeft = 2.0f;
    char left[] = "SeLeft";
    char* set[] = {left, eq, two};
    EXPECT_TRUE(AIScript_TestIf(nullptr, &inst, &creature, set, 3));
    g_seLeft = 0.0f;
    // The last test value carries over between separate calls: the line before left 2, and
    // "SePrevious" still finds it although "SeLeft" would now give 0.
    EXPECT_TRUE(AIScript_TestIf(nullptr, &inst, &creature, previous, 3));
    EXPECT_FALSE(AIScript_TestIf(nullptr, &inst, &creature, nullptr, 3));
}

// "Cnt" is 5 to the compiler (no creature) and 0 at run time; "Reach" is
// known at run time only.
bool SeTwoFacedHook(AIScript*, AICreature* creature, const char* symbol, float* value) {
    if (std::strcmp(symbol, "Cnt") == 0) {
        *value = creature == nullptr ? 5.0f : 0.0f;
        return true;
    }
    // Declining the symbol when there is no creature is what makes "Reach" unresolved at load
    // time.
    if (creature != nullptr && std::strcmp(symbol, "Reach") == 0) {
        *value = 3.0f;
        return true;
    }
    return false;
}

TEST_F(ScriptEvalTest, InlineValuesResolveNowOrAtTheTestInNoSlot) {
    AIHost_SetResolveSymbol(&SeTwoFacedHook);
    struct LoadCase {
        const char* text;
        float value;
        bool resolved;
    };
    // One unknown symbol makes the whole text unresolved, wherever it stands, but a value is still
    // computed with that symbol as 0: "Reach+Cnt" gives 0+5. A null text counts as resolved, with
    // value 0.
    const LoadCase loads[] = {
        {"5", 5.0f, true},          {"Cnt*2", 10.0f, true},
        {"Reach", 0.0f, false},     {"Reach+Cnt", 5.0f, false},  // any unknown symbol
        {"Cnt+Reach", 5.0f, false}, {nullptr, 0.0f, true},
    };
    for (const LoadCase& c : loads) {
        // Starts with the opposite of the expected flag, so a call that does not write it fails
        // the check below.
        bool resolved = !c.resolved;
        EXPECT_FLOAT_EQ(AIScript_EvalLoadTime(c.text, &resolved), c.value)
            << (c.text ? c.text : "(null)");
        EXPECT_EQ(resolved, c.resolved) << (c.text ? c.text : "(null)");
    }

    // "Cnt" is taken as the compiler sees it: 1 < 5.
    char one[] = "SeOne", less[] = "<", greater[] = ">", cnt[] = "Cnt", reach[] = "Reach";
    char* byCompiler[] = {one, less, cnt};
    // At run time the hook gives 0 for "Cnt", and 1 < 0 would fail, so the line holds only because
    // the value was resolved without a creature.
    EXPECT_TRUE(AIScript_TestIf(nullptr, &inst, &creature, byCompiler, 3));
    // "Reach" is evaluated at the test (1 > 3 fails), whatever the state's
    // block 0 holds or is about to refresh, and that block is left alone.
    char* atTest[] = {one, greater, reach};
    for (const uint8_t refresh : {0, 1}) {
        // The -5 would make 1 > -5 true, so a false result proves that slot 0 was not read. The
        // loop covers both states of the refresh byte because neither may change the outcome or
        // the block.
        inst.transitionExprs = {{-5.0f, -5.0f, -5.0f, -5.0f}, refresh, 0};
        EXPECT_FALSE(AIScript_TestIf(nullptr, &inst, &creature, atTest, 3));
        EXPECT_FLOAT_EQ(inst.transitionExprs.values[0], -5.0f);
        EXPECT_EQ(inst.transitionExprs.reevaluate, refresh);
    }
}

TEST_F(ScriptEvalTest, RefreshExpressionsFillsTheSlotsAfterTheGivenLine) {
    AIHost_SetResolveSymbol(&SeHook);
    char t0[] = "Cnt", t1[] = "Cnt*2", t2[] = "Cnt*3";
    char* texts[] = {t0, t1, t2};
    for (uint8_t i = 0; i < 3; ++i) {
        AIScriptCondition& line = Line("SeOne", kAIScriptOpEqual, 0.0f, kAIScriptCondExpr);
        line.expression = texts[i];
        line.slot = i;
    }
    // AIScript_RefreshExpressions takes the head of the list, so the links have to be made here,
    // after the last line was added.
    AIScriptCondition* first = Link();
    g_seHookValue = 2.0f;
    struct Case {
        AIScriptCondition* from;
        uint8_t reevaluate, finish;
        float slots[3];
    };
    const Case cases[] = {
        {&lines[0], 1, 1, {0.0f, 4.0f, 6.0f}}, {nullptr, 1, 1, {2.0f, 4.0f, 6.0f}},
        {&lines[2], 1, 1, {0.0f, 0.0f, 0.0f}}, {nullptr, 0, 1, {0.0f, 0.0f, 0.0f}},
        {nullptr, 1, 0, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        inst.referenceExprs = {{0.0f, 0.0f, 0.0f, 0.0f}, c.reevaluate, c.finish};
        AIScript_RefreshExpressions(c.from, 1, first, &creature, &inst);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(inst.referenceExprs.values[i], c.slots[i]) << Index(c.from) << " " << i;
        }
        // The finish byte is used up by the call even when no slot was filled.
        EXPECT_EQ(inst.referenceExprs.finish, 0);
        EXPECT_EQ(inst.referenceExprs.reevaluate, c.reevaluate);  // left to the evaluation
    }
    EXPECT_FLOAT_EQ(inst.transitionExprs.values[1], 0.0f);
}

// ---------------------------------------------------------------------------
// A compiled script's lines

// "Reach" is known to the game at run time only (a creature is given), so
// the compiler leaves the line an expression with a slot.
bool SeRunTimeHook(AIScript*, AICreature* creature, const char* symbol, float* value) {
    if (creature == nullptr || std::strcmp(symbol, "Reach") != 0) {
        return false;
    }
    *value = 3.0f;
    return true;
}

// Works on compiled scripts, with the condition row "KitValue" and its values coming from the
// script kit, so it needs none of the hand-built lines or rows above.
struct ScriptEvalKitTest : ::testing::Test {
    void SetUp() override {
        ScriptKit_Reset();
        AIPlugsResetForTests();
    }
    void TearDown() override {
        ScriptKit_Reset();
        AIPlugsResetForTests();
    }
};

TEST_F(ScriptEvalKitTest, CompiledLinesFireByTheirChains) {
    // Set before compiling because the compiler asks the hook too. It gets no answer for "Reach"
    // there, so the third line keeps its expression for run time.
    AIHost_SetResolveSymbol(&SeRunTimeHook);
    AIScript* script = ScriptKit_Compile("chains", R"(
PARAM 1 Speed 2.5
STATE Base
{
    CONDITIONS
    {
        IF KitValue 0 > 1 and
        IF KitValue 1 = Speed goto A
        IF KitValue 2 >= Reach*2 goto B
        IF KitValue 3 = param0 goto C
    }
}
STATE A
{
}
STATE B
{
}
STATE C
{
}
)");
    ASSERT_NE(script, nullptr);
    AIScriptState* base = AIScript_FindState("Base", script);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(base->conditions.head, nullptr);

    AIScriptInst inst{};
    AICreature creature{};
    inst.rootScript = script;
    inst.script = script;
    inst.state = base;
    // The instance is filled by hand, so the script's 2.5 for "Speed" is set here again. The 9 is
    // what the last line compares with.
    inst.params[0] = 9.0f;
    inst.params[1] = 2.5f;

    struct Case {
        float values[4];
        const char* target;  // null: no line fires
        float slot;          // the expression's slot afterwards
    };
    // The order of the rows matters, since the slot carries over from case to case: the first row
    // expects the untouched 0, and later ones find 3*2 = 6. In the last row 2 > 1 holds but 1 =
    // 2.5 fails, then 5 >= 6 fails, and 9 = 9 goes to C.
    const Case cases[] = {
        {{2.0f, 2.5f, 0.0f, 0.0f}, "A", 0.0f},      // the expression line is not reached
        {{0.0f, 2.5f, 0.0f, 0.0f}, nullptr, 6.0f},  // the chain fails on its first line
        {{2.0f, 1.0f, 7.0f, 0.0f}, "B", 6.0f},      // 7 >= 3 * 2
        {{2.0f, 1.0f, 5.0f, 9.0f}, "C", 6.0f},
    };
    for (const Case& c : cases) {
        std::copy(std::begin(c.values), std::end(c.values), ScriptKit_Values);
        // Set for each case because an evaluation clears it. Without it the second case would
        // still find 0 in the slot.
        inst.transitionExprs.reevaluate = 1;
        AIScriptCondition* fired =
            AIScript_EvalConditions(0, nullptr, base->conditions.head, &creature, &inst);
        if (c.target == nullptr) {
            EXPECT_EQ(fired, nullptr);
        } else {
            ASSERT_NE(fired, nullptr) << c.target;
            ASSERT_NE(fired->target, nullptr) << c.target;
            EXPECT_STREQ(fired->target->name, c.target);
        }
        EXPECT_FLOAT_EQ(inst.transitionExprs.values[0], c.slot);
    }
}

}  // namespace
