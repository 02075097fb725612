/*
 * Compiles small AI scripts from text and compares the records that come out with the ones the
 * text should give. Most tests run the same path: the kit is reset, ScriptKit_Compile turns a text
 * into an AIScript, and the test walks its linked lists of states, conditions, actions, macros and
 * references. The arena tests call the compiler body and the allocator directly, with bounds of
 * their own. Tests on the second fixture add a temporary folder and in-memory archives, from which
 * sources are opened and INCLUDE lines are read. Reports land in one shared list, which the
 * fixture clears around a test, so a test can also check what was reported and what passed in
 * silence.
 */
#include "dovidaz/ai/tests/scriptkit.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qopakdir.h"
#include "davade/qofile/qopakwrite.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Every error and warning reported while a test runs.
std::vector<std::string> g_scriptCompileReports;

// Copies the text into a string of its own, so the list does not depend on how long the reporter's
// buffer lives. One function serves three hooks, so a size check on the list counts reports of
// these kinds together, in the order they came.
void ScriptCompileReport(const char* line) { g_scriptCompileReports.emplace_back(line); }

// Gives a test a fresh kit and an empty report list. The AI plugs, the kit and the report hooks
// are process-wide state, so they are put back both before and after a test; a hook or table row
// left behind would change what the next test compiles.
class ScriptCompileTest : public ::testing::Test {
protected:
    void SetUp() override {
        AIPlugsResetForTests();
        ScriptKit_Reset();
        g_scriptCompileReports.clear();
        // The hooks go in last, after the resets, so that whatever a reset might report is not
        // counted against the test.
        QoSetReportHooks(ScriptCompileReport, ScriptCompileReport, ScriptCompileReport, nullptr);
    }
    void TearDown() override {
        // Hooks come out first: from here on nothing can add to the list while the rest is being
        // torn down.
        QoSetReportHooks(nullptr, nullptr, nullptr, nullptr);
        g_scriptCompileReports.clear();
        ScriptKit_Reset();
        AIPlugsResetForTests();
    }
};

// A script of one "Base" state whose CONDITIONS block holds the lines.
std::string OneBlock(const std::string& lines) {
    // Speed is declared both as parameter 0 and as a constant of 5, so a line that uses it shows
    // which of the two wins. Far is a constant with no such rival. The text closes both the block
    // and the state, so the given lines must not hold a "}" of their own.
    return "PARAM 0 Speed 1\nCONST Far 20\nCONST Speed 5\nSTATE Base\n{\nCONDITIONS\n{\n" + lines +
           "\n}\n}\n";
}

// Looks at the head state, which is Base wherever a script has one, because the compiler moves
// that state to the front. Returns null for a null script, for one without states and for a state
// without conditions, so callers assert the result before using it.
AIScriptCondition* FirstLine(AIScript* script) {
    return script && script->states.head ? script->states.head->conditions.head : nullptr;
}

// Set when the symbol hook is asked with a script or a creature: at compile
// time it gets neither.
bool g_scriptCompileHookGotContext = false;

// Knows the one symbol "Known", compared with case, and gives it the value 3. Returning false
// tells the compiler that the symbol has no value yet, which is what leaves an expression as text
// for run time.
bool g_scriptCompileKnownHook(AIScript* script, AICreature* creature, const char* symbol,
                              float* value) {
    // The flag is only ever raised here, so one check after a whole loop of compiles covers every
    // call made in between.
    if (script || creature)
        g_scriptCompileHookGotContext = true;
    if (std::strcmp(symbol, "Known") != 0)
        return false;
    *value = 3.0f;
    return true;
}

// Walks one script through the basic records. Walk is written before Base and each jumps to the
// other, so one target refers forward and one backward; both must end up as pointers to the state
// records.
TEST_F(ScriptCompileTest, StatesConditionsAndActions) {
    AISys sys;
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
        NoSuchAction x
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
        IF NoSuchCondition > 1
    }
}
)",
                                         &sys);
    ASSERT_NE(script, nullptr);
    EXPECT_STREQ(script->name, "Guard");
    // Passing an AISys is what puts the script in that system's level list and sets the level
    // flag; the compile at the end of the test passes none and gets neither.
    EXPECT_EQ(sys.levelScripts.head, script);
    EXPECT_EQ(script->flags, kAIScriptLevel);
    ASSERT_EQ(ScriptKit_Count(script->states), 2);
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
    // Base had not been read when this line was compiled, so the pointer can only be filled in
    // once the states are known.
    EXPECT_EQ(line->target, base);
    EXPECT_EQ(line->flags, 0);

    ASSERT_EQ(ScriptKit_Count(walk->actions), 2);  // the unknown action is dropped
    AIScriptAction* act = walk->actions.head;
    EXPECT_STREQ(act->def->name, "KitAct");
    ASSERT_EQ(act->count, 2);
    EXPECT_STREQ(act->words[0], "one");
    EXPECT_STREQ(act->words[1], "two");
    // KitWait follows KitAct directly although a line with an unknown action stood between them: a
    // dropped line leaves no gap or placeholder in the list.
    EXPECT_STREQ(act->next->def->name, "KitWait");
    EXPECT_EQ(act->next->count, 0);
    // An action without words has a null array and not an empty one, so code that reads words has
    // to look at count first.
    EXPECT_EQ(act->next->words, nullptr);

    ASSERT_EQ(ScriptKit_Count(base->conditions), 3);  // the unknown condition is dropped
    line = base->conditions.head;
    EXPECT_EQ(line->op, kAIScriptOpGreaterEqual);
    EXPECT_FLOAT_EQ(line->value, 2.5f);
    EXPECT_EQ(line->target, walk);
    // KeepBlockedMessages is a flag beside the target, so the goto before it still has to resolve
    // to Walk.
    EXPECT_EQ(line->flags, kAIScriptCondKeepBlocked);
    line = line->next;
    EXPECT_EQ(line->op, kAIScriptOpNotEqual);
    // A trailing "and" or "return" takes the place of a goto and is recorded purely as a flag.
    EXPECT_EQ(line->flags, kAIScriptCondAnd);
    line = line->next;
    EXPECT_STREQ(line->def->name, "KitParse");
    EXPECT_STREQ(line->argument, "abc");
    EXPECT_EQ(line->op, kAIScriptOpLess);
    EXPECT_EQ(line->flags, kAIScriptCondReturn);

    // Without an AI system the script joins the global list.
    AIScript* global = ScriptKit_Compile("Other", "STATE Base\n{\n}\n");
    EXPECT_EQ(AIScript_GlobalList()->head, global);
    EXPECT_EQ(global->flags, 0u);
}

// Checks the kit's own conditions and actions, which the other tests use as known quantities. If
// this one fails, failures elsewhere may come from the kit and not from the compiler.
TEST_F(ScriptCompileTest, KitTables) {
    // Looked up in lower case while the table says KitValue: condition names are found without
    // regard to case.
    const AIScriptConditionDef* value = AIScript_FindCondition("kitvalue");
    const AIScriptConditionDef* parse = AIScript_FindCondition("KitParse");
    ASSERT_NE(value, nullptr);
    ASSERT_NE(parse, nullptr);
    EXPECT_EQ(value->parse, nullptr);
    ScriptKit_Values[3] = 2.5f;
    EXPECT_FLOAT_EQ(value->test(nullptr, nullptr, nullptr, "3", AIScriptArg{}), 2.5f);
    // Each of these arguments has to read as 0, the empty and the null one included. "33" is there
    // because entry 3 was just set to 2.5: reading only its first digit would give 2.5.
    for (const char* other : {"8", "33", "", static_cast<const char*>(nullptr)})
        EXPECT_FLOAT_EQ(value->test(nullptr, nullptr, nullptr, other, AIScriptArg{}), 0.0f);
    // A condition with a parse function works in two steps: parse prepares a value from the
    // argument, and test receives that value together with the text. The four-letter argument
    // comes out as 4.
    const AIScriptArg prepared = parse->parse(nullptr, "abcd", nullptr);
    EXPECT_FLOAT_EQ(parse->test(nullptr, nullptr, nullptr, "abcd", prepared), 4.0f);

    const AIScriptActionDef* act = AIScript_FindAction("KitAct");
    const AIScriptActionDef* wait = AIScript_FindAction("KitWait");
    ASSERT_NE(act, nullptr);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->word, (1u << 16) | (1u << 8));  // game table, row 1
    // Action words are passed as writable char pointers, so they are arrays here and not string
    // literals.
    char a[] = "a", b[] = "b";
    char* words[] = {a, b};
    EXPECT_EQ(act->fn(nullptr, nullptr, nullptr, words, 2, 1, 0.0f), 1);
    // With 2 set, a wait stays unfinished for two calls and finishes on the third, giving 0, 0, 1.
    // The fourth call passes first = 1 again, which restarts the count and gives 0.
    ScriptKit_WaitCalls = 2;
    std::vector<int32_t> results;
    for (int32_t first : {1, 0, 0, 1})
        results.push_back(wait->fn(nullptr, nullptr, nullptr, nullptr, 0, first, 0.0f));
    EXPECT_EQ(results, (std::vector<int32_t>{0, 0, 1, 0}));
    // The log holds one entry for the KitAct call with its words and one for each of the four
    // KitWait calls, with nothing between entries.
    EXPECT_EQ(ScriptKit_Log, "KitAct(a b)KitWaitKitWaitKitWaitKitWait");
}

// One condition line and the fields it must compile to. A null string means that the field itself
// is null and not that it is empty.
struct LineCase {
    const char* line;
    const char* argument;
    // Written as plain numbers in the table: 0 equal, 1 less, 2 greater, 3 less or equal, 4
    // greater or equal, 5 not equal.
    uint8_t op;
    // Stays 0 for a line whose value comes from a parameter or from a run-time expression; the
    // flags then say where to look instead.
    float value;
    uint16_t flags;
    // Has two meanings, told apart by the flags: the parameter's number on a parameter line, and
    // the run-time slot on an expression line.
    uint8_t slot;
    const char* expression;
    // The name as written. It is kept even when the script has no such state, as with "Next" here.
    const char* target;
};

// Compiles one line at a time inside the text from OneBlock. A value is tried as a parameter, then
// as a constant's name, then as an expression; what cannot be worked out at compile time is stored
// as text.
TEST_F(ScriptCompileTest, ConditionLineForms) {
    AIHost_SetResolveSymbol(g_scriptCompileKnownHook);
    g_scriptCompileHookGotContext = false;
    const uint16_t P = kAIScriptCondParam, E = kAIScriptCondExpr;
    // Some values worked through: 2*3+1 folds to 7, and Known*2 folds to 6 because the hook gives
    // 3. Far alone is 20, yet Far*2 stays text, since a constant's name is not looked up inside an
    // expression and the hook does not know it either.
    const LineCase cases[] = {
        {"IF KitValue > 5 goto Next", nullptr, 2, 5.0f, 0, 0, nullptr, "Next"},
        {"IF KitParse Door7 < 3 and", "Door7", 1, 3.0f, kAIScriptCondAnd, 0, nullptr, nullptr},
        {"IF KitValue 0 == -2", "0", 0, -2.0f, 0, 0, nullptr, nullptr},
        {"IF KitValue 0 <= 1", "0", 3, 1.0f, 0, 0, nullptr, nullptr},
        {"IF KitValue 0 >= 1", "0", 4, 1.0f, 0, 0, nullptr, nullptr},
        {"IF KitValue 0 != 1", "0", 5, 1.0f, 0, 0, nullptr, nullptr},
        // An argument followed by a word that is no operator: operator 0.
        {"IF KitValue 0 about 4", "0", 0, 4.0f, 0, 0, nullptr, nullptr},
        // Parameters by number (any case) and by name (ignoring case).
        {"IF KitValue 0 = param2", "0", 0, 0.0f, P, 2, nullptr, nullptr},
        {"IF KitValue 0 = PARAM3", "0", 0, 0.0f, P, 3, nullptr, nullptr},
        {"IF KitValue 0 = SPEED", "0", 0, 0.0f, P, 0, nullptr, nullptr},
        // param7 is out of range: an expression whose symbol nothing knows.
        {"IF KitValue 0 = param7", "0", 0, 0.0f, E, 0, "param7", nullptr},
        // So is a number that would wrap to 0 when read whole.
        {"IF KitValue 0 = param4294967296", "0", 0, 0.0f, E, 0, "param4294967296", nullptr},
        {"IF KitValue 0 = Far", "0", 0, 20.0f, 0, 0, nullptr, nullptr},
        // A parameter name comes before a constant of the same name.
        {"IF KitValue 0 = Speed", "0", 0, 0.0f, P, 0, nullptr, nullptr},
        // Constant names ignore case, and only a whole value is one.
        {"IF KitValue 0 = far", "0", 0, 20.0f, 0, 0, nullptr, nullptr},
        {"IF KitValue 0 = Far*2", "0", 0, 0.0f, E, 0, "Far*2", nullptr},
        {"IF KitValue 0 = 2*3+1", "0", 0, 7.0f, 0, 0, nullptr, nullptr},
        {"IF KitValue 0 = 3.5", "0", 0, 3.5f, 0, 0, nullptr, nullptr},
        {"IF KitValue 0 = Rand*4", "0", 0, 0.0f, E, 0, "Rand*4", nullptr},
        // A word before the operator is the argument, so the value is the
        // word after the operator ("goto" here) and no target follows.
        {"IF Timer 5 > goto Chase", "5", 2, 0.0f, E, 0, "goto", nullptr},
        // No operator word after the argument: equal, the value after it.
        {"IF OpponentRange Foo 3 7", "Foo", 0, 7.0f, 0, 0, nullptr, nullptr},
        {"IF KitValue 0 = Known*2", "0", 0, 6.0f, 0, 0, nullptr, nullptr},
        {"IF KitValue 0 = Known+Later", "0", 0, 0.0f, E, 0, "Known+Later", nullptr},
        // An unknown symbol anywhere leaves the text for run time.
        {"IF KitValue 0 = Later+Known", "0", 0, 0.0f, E, 0, "Later+Known", nullptr},
        {"IF KitValue 0 = Rand*4+Known", "0", 0, 0.0f, E, 0, "Rand*4+Known", nullptr},
        {"IF KitValue 0 > 1 return", "0", 2, 1.0f, kAIScriptCondReturn, 0, nullptr, nullptr},
        {"IF KitValue 0 > 1 goto Base KeepBlockedMessages", "0", 2, 1.0f, kAIScriptCondKeepBlocked,
         0, nullptr, "Base"},
        {"IF KitValue 0 > 1 goto Base Other", "0", 2, 1.0f, 0, 0, nullptr, "Base"},
        {"IF KitValue 0 > 1 maybe", "0", 2, 1.0f, 0, 0, nullptr, nullptr},
        // No value: the evaluator's missing operand, 1.
        {"IF KitValue", nullptr, 0, 1.0f, 0, 0, nullptr, nullptr},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Starts the kit afresh for the next line. The symbol hook set before the loop has to
        // survive this call, since the cases with Known still expect its value.
        ScriptKit_Reset();
        AIScript* script = ScriptKit_Compile("Lines", OneBlock(c.line).c_str());
        AIScriptCondition* line = FirstLine(script);
        ASSERT_NE(line, nullptr);
        // One line of text makes one condition, even when words are left over at its end, as in
        // the cases with "Other" and "maybe".
        EXPECT_EQ(line->next, nullptr);
        EXPECT_STREQ(line->argument, c.argument);
        EXPECT_EQ(line->op, c.op);
        EXPECT_FLOAT_EQ(line->value, c.value);
        EXPECT_EQ(line->flags, c.flags);
        EXPECT_EQ(line->slot, c.slot);
        EXPECT_STREQ(line->expression, c.expression);
        EXPECT_STREQ(line->targetName, c.target);
        // Base is the one state in the text, so it is the one name whose pointer can be checked;
        // for "Next" the comparison stops at the name.
        if (c.target && std::strcmp(c.target, "Base") == 0) {
            EXPECT_EQ(line->target, script->states.head);
        }
    }
    EXPECT_FALSE(g_scriptCompileHookGotContext);
}

// Built-in conditions: a timer with a target, a locator range with its
// argument, and a symbol left for run time.
TEST_F(ScriptCompileTest, BuiltInConditionLines) {
    AIScript* script = ScriptKit_Compile("Examples", R"(
STATE Base
{
    CONDITIONS
    {
        IF Timer > 5 goto Flee
        IF LocatorRange Door < 3 and
        IF KitValue 0 > Hidden
    }
}
STATE Flee
{
}
)");
    AIScriptCondition* timer = FirstLine(script);
    ASSERT_NE(timer, nullptr);
    // Compares pointers: the line refers to the table's own entry and holds no copy of it.
    EXPECT_EQ(timer->def, AIScript_FindCondition("Timer"));
    EXPECT_EQ(timer->argument, nullptr);
    EXPECT_EQ(timer->op, kAIScriptOpGreater);
    EXPECT_FLOAT_EQ(timer->value, 5.0f);
    // Flee is defined after the state that jumps to it, and is the last state in the list.
    EXPECT_EQ(timer->target, script->states.tail);
    AIScriptCondition* range = timer->next;
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->def, AIScript_FindCondition("LocatorRange"));
    EXPECT_STREQ(range->argument, "Door");
    EXPECT_EQ(range->op, kAIScriptOpLess);
    EXPECT_FLOAT_EQ(range->value, 3.0f);
    EXPECT_EQ(range->flags, kAIScriptCondAnd);
    // A symbol the game cannot give at load time: a run-time expression with
    // its own slot.
    AIScriptCondition* hidden = range->next;
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->flags, kAIScriptCondExpr);
    // Expressions are numbered and lines are not: two conditions come before this one, but their
    // values are plain numbers and take no slot.
    EXPECT_EQ(hidden->slot, 0);
    EXPECT_STREQ(hidden->expression, "Hidden");
}

// Follows the slot numbers through two CONDITIONS blocks of one state. Both share a single count:
// B1 gets 0, the plain 4 gets none, B2 gets 1 and B3 gets 2. Of the two lines copied from Pair, A1
// takes 3, the last slot, and A2 is marked kAIScriptNoSlot.
TEST_F(ScriptCompileTest, ExpressionSlotsStopAtFourPerBlock) {
    AIScript* script = ScriptKit_Compile("Slots", R"(
CONDITIONMACRO Pair
{
    IF KitValue 0 > A1 and
    IF KitValue 0 > A2
}
STATE Base
{
    CONDITIONS
    {
        IF KitValue 0 > B1
        IF KitValue 0 > 4
        IF KitValue 0 > B2
    }
    CONDITIONS
    {
        IF KitValue 0 > B3
        OnMacro Pair goto Base
    }
    REFERENCESCRIPT
    {
        Script=Other
        CONDITIONS
        {
            IF KitValue 0 > C1
        }
    }
}
)");
    // A line whose value is no expression is written as -1, so that it cannot be mistaken for a
    // line in slot 0.
    std::vector<int> slots;
    for (AIScriptCondition* line = FirstLine(script); line; line = line->next)
        slots.push_back(line->flags & kAIScriptCondExpr ? line->slot : -1);
    EXPECT_EQ(slots, (std::vector<int>{0, -1, 1, 2, 3, kAIScriptNoSlot}));
    // The macro's own lines keep the slots of the macro's block.
    AIScriptMacro* pair = script->conditionMacros.head;
    ASSERT_NE(pair, nullptr);
    // In the macro A1 and A2 hold 0 and 1, while their copies in Base hold 3 and none: slots are
    // given anew to the copies and the originals are left as they were.
    EXPECT_EQ(pair->conditions.head->slot, 0);
    EXPECT_EQ(pair->conditions.tail->slot, 1);
    // A reference's lines count on their own.
    AIScriptRef* ref = script->states.head->refs.head;
    ASSERT_NE(ref, nullptr);
    ASSERT_NE(ref->conditions.head, nullptr);
    // The state has used up its slots by now, so a 0 here shows that the count for a reference
    // does not continue the state's.
    EXPECT_EQ(ref->conditions.head->slot, 0);
}

// Covers the limits of the parameter and constant tables: numbers out of range, missing names and
// values, a full table, and names that are too long.
TEST_F(ScriptCompileTest, ParamsAndConstants) {
    // The PARAM lines with 4, -1 and 4294967296 must leave the table alone. The last is 2 to the
    // power of 32 and would turn into 0 if cut to 32 bits, landing in a row that is expected to be
    // empty.
    std::string text = R"(
PARAM 1 Range 4.5
PARAM 4 TooFar 1
PARAM -1 Below 1
PARAM 4294967296 Wrapped 1
PARAM 2
PARAM 3 Count
CONST AVeryLongConstantNameOfMoreThan32Chars 9
)";
    // The bound is inclusive, so the loop writes one constant more than there are rows, on top of
    // the long-named one before it. The value is the index plus 100, which makes C58 read as 158.
    for (int i = 0; i <= kAIScriptConstants; ++i)
        text += "CONST C" + std::to_string(i) + " " + std::to_string(i + 100) + "\n";
    text += "STATE Base\n{\nCONDITIONS\n{\n";
    text += "IF KitValue 0 = C" + std::to_string(kAIScriptConstants - 2) + "\n";
    text += "IF KitValue 0 = C" + std::to_string(kAIScriptConstants - 1) + "\n";
    // These are the first 31 characters of the long constant's name, so the lookup succeeds only
    // if the stored name was cut at exactly that length.
    text += "IF KitValue 0 = AVeryLongConstantNameOfMoreThan\n";
    text += "}\n}\n";
    AIScript* script = ScriptKit_Compile("Params", text.c_str());
    // Row 0 would be filled if the wrapped number were accepted.
    EXPECT_EQ(script->params[0].name, nullptr);
    EXPECT_STREQ(script->params[1].name, "Range");
    EXPECT_FLOAT_EQ(script->params[1].value, 4.5f);
    EXPECT_EQ(script->params[2].name, nullptr);  // no name: ignored
    EXPECT_STREQ(script->params[3].name, "Count");
    // A parameter with a name and no value is kept, with 0 as its value.
    EXPECT_FLOAT_EQ(script->params[3].value, 0.0f);

    // The first constant takes a row, so C0..C58 fit and C59, C60 do not.
    AIScriptCondition* line = FirstLine(script);
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->value, float(kAIScriptConstants - 2 + 100));
    line = line->next;
    // C59 found no row, so its name is an unknown symbol and is left for run time. A dropped
    // constant therefore costs no condition line; it changes how the value is found.
    EXPECT_EQ(line->flags, kAIScriptCondExpr);
    line = line->next;
    EXPECT_FLOAT_EQ(line->value, 9.0f);  // names are kept to 31 characters

    // The table is emptied for the next script.
    AIScript* next = ScriptKit_Compile("Next", OneBlock("IF KitValue 0 = C1").c_str());
    // C1 had a value in the script before. If the table carried over, this line would hold 101 and
    // have no expression flag.
    EXPECT_EQ(FirstLine(next)->flags, kAIScriptCondExpr);
}

// A derive block, the parent's name it should store, and the script's complete flags. A null name
// means that no parent is recorded.
struct DeriveCase {
    const char* block;
    const char* name;
    uint32_t flags;
};

TEST_F(ScriptCompileTest, DeriveFromScript) {
    // Keys may come in either order, on one line or several, with "=" or ":" after them. The
    // pending flag comes with a name; Source=Level without one sets the level flag by itself and
    // leaves nothing to derive from.
    const DeriveCase cases[] = {
        {"DERIVEFROMSCRIPT\n{\nScript=Soldier\nSource=Level\n}", "Soldier",
         kAIScriptDerivePending | kAIScriptDeriveLevel},
        {"DERIVEFROMSCRIPT { Script:Soldier Source=Global }", "Soldier", kAIScriptDerivePending},
        {"DERIVEFROMSCRIPT\n{\nSource=Level\nScript=Soldier\n}", "Soldier",
         kAIScriptDerivePending | kAIScriptDeriveLevel},
        // Too short for a name: no derive.
        {"DERIVEFROMSCRIPT\n{\nScript\n}", nullptr, 0},
        {"DERIVEFROMSCRIPT\n{\nScript=\n}", nullptr, 0},
        {"DERIVEFROMSCRIPT\n{\nSource=Level\n}", nullptr, kAIScriptDeriveLevel},
        // A second block is ignored once a name is given.
        {"DERIVEFROMSCRIPT { Script=A }\nDERIVEFROMSCRIPT { Script=B Source=Level }", "A",
         kAIScriptDerivePending},
        // The block's end may be missing.
        {"DERIVEFROMSCRIPT\n{\nScript=Soldier", "Soldier", kAIScriptDerivePending},
    };
    for (const DeriveCase& c : cases) {
        SCOPED_TRACE(c.block);
        ScriptKit_Reset();
        // A state follows each block, to show whether the compiler found its way back to ordinary
        // statements.
        const std::string text = std::string(c.block) + "\nSTATE Base\n{\n}\n";
        AIScript* script = ScriptKit_Compile("Derived", text.c_str());
        EXPECT_STREQ(script->deriveFrom, c.name);
        EXPECT_EQ(script->flags, c.flags);
        // Without its own "}" the derive block runs on over the STATE lines and they are consumed
        // as part of it, so no state is recorded.
        const bool ended = std::strstr(c.block, "}") != nullptr;
        EXPECT_EQ(ScriptKit_Count(script->states),
                  ended ? 1 : 0);  // statements go on after the block
    }
}

TEST_F(ScriptCompileTest, MacrosAreCopiedIn) {
    // Each macro also calls itself, and the calls use other letter case than the definitions: NEAR
    // finds Near and greet finds Greet. Calls to the unknown Missing add nothing.
    AIScript* script = ScriptKit_Compile("Macros", R"(
CONDITIONMACRO Near
{
    IF KitValue 0 < 2 and
    IF KitParse door > 0
    OnMacro Near goto Base
}
ACTIONMACRO Greet
{
    KitAct hello
    KitAct there
    DoMacro Greet
}
STATE Base
{
    CONDITIONS
    {
        OnMacro NEAR goto Walk
        OnMacro Missing goto Walk
        IF KitValue 1 > 0
    }
    ACTIONS
    {
        DoMacro greet
        DoMacro Missing
        KitWait
    }
}
STATE Walk
{
}
)");
    ASSERT_EQ(ScriptKit_Count(script->conditionMacros), 1);
    ASSERT_EQ(ScriptKit_Count(script->actionMacros), 1);
    AIScriptMacro* near = script->conditionMacros.head;
    EXPECT_EQ(ScriptKit_Count(near->conditions), 2);  // a macro does not copy itself
    EXPECT_EQ(ScriptKit_Count(script->actionMacros.head->actions), 2);

    AIScriptState* base = script->states.head;
    // Two lines come from Near and one is the state's own IF.
    ASSERT_EQ(ScriptKit_Count(base->conditions), 3);
    AIScriptCondition* first = base->conditions.head;
    EXPECT_NE(first, near->conditions.head);  // a copy
    EXPECT_EQ(first->op, kAIScriptOpLess);
    // The first copied line keeps its "and", which ties it to the second. Giving the goto to both
    // lines would break up the pair.
    EXPECT_EQ(first->flags, kAIScriptCondAnd);
    AIScriptCondition* second = first->next;
    EXPECT_STREQ(second->argument, "door");
    EXPECT_STREQ(second->targetName, "Walk");  // the tail goes to the last line
    EXPECT_EQ(second->target, script->states.tail);
    EXPECT_EQ(near->conditions.tail->targetName, nullptr);  // the macro keeps its own

    std::vector<std::string> actions;
    // Flattens an action to its name and first word, such as "KitAct:hello", so the order of
    // copied and direct actions can be compared in one step.
    for (AIScriptAction* a = base->actions.head; a; a = a->next)
        actions.push_back(std::string(a->def->name) +
                          (a->count ? std::string(":") + a->words[0] : ""));
    EXPECT_EQ(actions, (std::vector<std::string>{"KitAct:hello", "KitAct:there", "KitWait"}));
}

TEST_F(ScriptCompileTest, EachMacroExpansionHasStringsOfItsOwn) {
    // A change to one expansion's strings or words reaches neither the
    // macro nor another expansion.
    AIScript* script = ScriptKit_Compile("Copies", R"(
CONDITIONMACRO M
{
    IF KitParse door > Hidden goto Walk
}
ACTIONMACRO A
{
    KitAct hello there
}
STATE Base
{
    CONDITIONS
    {
        OnMacro M and
        OnMacro M
    }
    ACTIONS
    {
        DoMacro A
        DoMacro A
    }
}
STATE Walk
{
}
)");
    AIScriptState* base = script->states.head;
    ASSERT_EQ(ScriptKit_Count(base->conditions), 2);
    ASSERT_EQ(ScriptKit_Count(base->actions), 2);
    AIScriptCondition* first = base->conditions.head;
    // Overwrites the first letter of the three strings in the first expansion. If the copies
    // shared memory, "Hidden" would show up elsewhere as "#idden".
    for (char* text : {first->expression, first->argument, first->targetName}) {
        ASSERT_NE(text, nullptr);
        text[0] = '#';
    }
    AIScriptAction* act = base->actions.head;
    ASSERT_EQ(act->count, 2);
    act->words[0][0] = '#';
    // Changes the array and not a word in it: the pointer array has to be copied as well as the
    // strings it points to.
    act->words[1] = nullptr;

    // The macro's own line and the second expansion are the two places where a change made through
    // shared memory would appear.
    for (const AIScriptCondition* line :
         {script->conditionMacros.head->conditions.head, base->conditions.tail}) {
        EXPECT_STREQ(line->expression, "Hidden");
        EXPECT_STREQ(line->argument, "door");
        EXPECT_STREQ(line->targetName, "Walk");
    }
    for (const AIScriptAction* a : {script->actionMacros.head->actions.head, base->actions.tail}) {
        ASSERT_EQ(a->count, 2);
        EXPECT_STREQ(a->words[0], "hello");
        EXPECT_STREQ(a->words[1], "there");
    }
}

// Checks references at script level and inside a state, which ones are kept, and that a dropped
// one gives its memory back.
TEST_F(ScriptCompileTest, References) {
    AIScript* script = ScriptKit_Compile("Refs", R"(
REFERENCESCRIPT
{
    Script=Helper
    ReturnState=Home
    CONDITIONS
    {
        IF KitValue 0 > 1
    }
}
REFERENCESCRIPT { Script=Both }
REFERENCESCRIPT { Script=Lvl Source=Level }
REFERENCESCRIPT { Script=Glb Source=Global }
REFERENCESCRIPT { Script=Named ReturnState=ScriptDone }
REFERENCESCRIPT { ReturnState=Home }
REFERENCESCRIPT { Script= }
STATE Base
{
    REFERENCESCRIPT
    {
        Script=Inner Source=Global
    }
    CONDITIONS
    {
        IF KitValue 1 > 1
    }
}
)");
    // The source is printed as a number: Global is 1, Level is 2, and a reference that names no
    // source gets 3, the two together.
    std::vector<std::string> names;
    for (AIScriptRef* ref = script->refs.head; ref; ref = ref->next)
        names.push_back(std::string(ref->scriptName) + "/" + std::to_string(ref->source));
    // References without a script name are dropped.
    EXPECT_EQ(names, (std::vector<std::string>{"Helper/3", "Both/3", "Lvl/2", "Glb/1", "Named/3"}));
    // The keys open their words: a return state whose name holds "Script"
    // names no script.
    EXPECT_STREQ(script->refs.tail->returnName, "ScriptDone");
    // ... and give back what they took: a script with such a reference
    // (conditions and all) takes no more of the arena than one without.
    const char* plain = "STATE Base\n{\n}\n";
    const std::string dropped =
        std::string(
            "REFERENCESCRIPT\n{\nReturnState=Home\nCONDITIONS\n{\nIF KitValue 0 > 1\n}\n}\n") +
        plain;
    // The cursor is rounded up to a multiple of 16 before either measurement, for example from 33
    // to 48. Alignment padding would otherwise depend on where the previous compile stopped, and
    // the two byte counts could differ for that reason alone.
    uintptr_t* cursor = ScriptKit_Cursor();
    *cursor = (*cursor + 15) & ~uintptr_t(15);
    uintptr_t before = *cursor;
    ScriptKit_Compile("Plain", plain);
    const uintptr_t plainBytes = *cursor - before;
    *cursor = (*cursor + 15) & ~uintptr_t(15);
    before = *cursor;
    // Uses the same script name as the first compile, so the names take the same space and a
    // difference can come only from the reference.
    AIScript* withDropped = ScriptKit_Compile("Plain", dropped.c_str());
    EXPECT_EQ(*cursor - before, plainBytes);
    EXPECT_EQ(withDropped->refs.head, nullptr);
    ASSERT_NE(withDropped->states.head, nullptr);
    EXPECT_STREQ(withDropped->states.head->name, "Base");
    AIScriptRef* helper = script->refs.head;
    EXPECT_STREQ(helper->returnName, "Home");
    ASSERT_EQ(ScriptKit_Count(helper->conditions), 1);
    EXPECT_FLOAT_EQ(helper->conditions.head->value, 1.0f);

    AIScriptState* base = script->states.head;
    // The references written outside a state sit on the script; this one belongs to Base and does
    // not appear among them.
    ASSERT_EQ(ScriptKit_Count(base->refs), 1);
    EXPECT_STREQ(base->refs.head->scriptName, "Inner");
    EXPECT_EQ(base->refs.head->source, kAIScriptRefGlobal);
    EXPECT_EQ(ScriptKit_Count(base->conditions), 1);  // the state's lines stay its own
}

TEST_F(ScriptCompileTest, PlatformSelection) {
    // The CURRGEN section is followed by NEXTGEN with no EndPlatform between them: a new
    // SetPlatform replaces the one in force. Lines outside a section count on both platforms, so 3
    // and "all" appear in both results.
    const char* text = R"(
STATE Base
{
    CONDITIONS
    {
        SetPlatform PC
        IF KitValue 0 > 1
        EndPlatform
        SetPlatform pc_hires
        IF KitValue 0 > 2
        EndPlatform
        IF KitValue 0 > 3
    }
    ACTIONS
    {
        SetPlatform CURRGEN
        KitAct low
        SetPlatform NEXTGEN
        KitAct high
        EndPlatform
        KitAct all
    }
}
)";
    const struct {
        bool hiRes;
        std::vector<float> values;
        std::vector<std::string> words;
    } cases[] = {
        {true, {2.0f, 3.0f}, {"high", "all"}},
        {false, {1.0f, 3.0f}, {"low", "all"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hiRes);
        ScriptKit_Reset();
        // Has to be set before compiling. The choice is made while the text is read, and lines for
        // the other platform do not reach the lists, so changing the setting later does not bring
        // them back.
        AIScript_SetHiResPlatform(c.hiRes);
        AIScript* script = ScriptKit_Compile("Platform", text);
        std::vector<float> values;
        for (AIScriptCondition* line = FirstLine(script); line; line = line->next)
            values.push_back(line->value);
        std::vector<std::string> words;
        for (AIScriptAction* a = script->states.head->actions.head; a; a = a->next)
            words.push_back(a->words[0]);
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(words, c.words);
    }
}

// A section left open ends with its block: the block's "}" still counts and
// the next block reads every line.
TEST_F(ScriptCompileTest, PlatformSectionEndsWithItsBlock) {
    // With the high-resolution platform on, the PC section is one that gets skipped. Skipping must
    // still notice the closing brace, or the ACTIONS block and the Walk state would disappear with
    // it.
    AIScript_SetHiResPlatform(true);
    AIScript* script = ScriptKit_Compile("Open", R"(
STATE Base
{
    CONDITIONS
    {
        IF KitValue 0 > 1
        SetPlatform PC
        IF KitValue 0 > 2
    }
    ACTIONS
    {
        KitAct all
    }
}
STATE Walk
{
}
)");
    ASSERT_EQ(ScriptKit_Count(script->states), 2);
    AIScriptState* base = script->states.head;
    ASSERT_EQ(ScriptKit_Count(base->conditions), 1);
    EXPECT_FLOAT_EQ(base->conditions.head->value, 1.0f);
    ASSERT_EQ(ScriptKit_Count(base->actions), 1);
    EXPECT_STREQ(base->actions.head->words[0], "all");
}

TEST_F(ScriptCompileTest, IsPlatform) {
    // Gives each name with the answer expected on the two settings. Case does not matter, and a
    // name can match neither setting, as PS2 and the empty one show.
    const struct {
        const char* name;
        bool hiRes;
        bool lowRes;
    } cases[] = {
        {"NEXTGEN", true, false},    {"pc_hires", true, false}, {"CURRGEN", false, true},
        {"CurrentGen", false, true}, {"PC", false, true},       {"PS2", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AIScript_SetHiResPlatform(true);
        EXPECT_EQ(AIScript_IsPlatform(c.name), c.hiRes);
        AIScript_SetHiResPlatform(false);
        EXPECT_EQ(AIScript_IsPlatform(c.name), c.lowRes);
    }
    EXPECT_FALSE(AIScript_IsPlatform(nullptr));
}

TEST_F(ScriptCompileTest, ActionWordsAndContinuation) {
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "w" + std::to_string(i) + (i == 20 ? " \\\n" : " ");
    // Longer than a word may be, to show that the excess is cut off.
    const std::string longWord(300, 'x');
    // The last KitAct ends in a continuation, so it takes the first "}" as its word. The second
    // "}" then closes the ACTIONS block, and the state is ended by the end of the text.
    const std::string text = "STATE Base\n{\nACTIONS\n{\nKitAct " + many + "\nKitAct " + longWord +
                             " \\\n  tail\nNoSuchAction a \\\nKitAct b\nKitAct \\\n}\n}\n";
    AIScript* script = ScriptKit_Compile("Words", text.c_str());
    AIScriptAction* a = script->states.head->actions.head;
    ASSERT_NE(a, nullptr);
    // Forty words were given, over two lines. The limit applies to the action as a whole and does
    // not start again with the continued line.
    ASSERT_EQ(a->count, kAIScriptMaxWords);
    EXPECT_STREQ(a->words[0], "w0");
    EXPECT_STREQ(a->words[20], "w20");
    EXPECT_STREQ(a->words[21], "w21");  // from the continued line
    EXPECT_STREQ(a->words[31], "w31");
    a = a->next;
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->count, 2);
    // The cut-off rest of the long word does not become a word of its own: the count is 2 and the
    // next word is "tail".
    EXPECT_EQ(std::strlen(a->words[0]), size_t(kAIScriptWordChars));
    EXPECT_STREQ(a->words[1], "tail");
    // The dropped action's continued line is not an action of its own; a
    // continuation at the block's last line takes the "}" line.
    a = a->next;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->count, 1);
    EXPECT_STREQ(a->words[0], "}");
    EXPECT_EQ(a->next, nullptr);
}

// Whatever a text holds, the compiler keeps inside its arena: every size of
// a small arena, a canary beyond it, and whole lists afterwards.
TEST_F(ScriptCompileTest, FullArenaDropsRecordsAndWritesNothingPast) {
    // Holds one of nearly each kind of record, so that as the arena grows, its end falls within a
    // different allocation each time.
    const char* text = R"(
PARAM 0 Speed 2
CONDITIONMACRO M
{
    IF KitParse door > X and
    IF KitParse twin < 2
}
ACTIONMACRO A
{
    KitAct one
    KitAct two
}
STATE Base
{
    CONDITIONS
    {
        IF KitValue 1 > Speed goto Walk KeepBlockedMessages
        IF KitParse lever = Y+1 and
        OnMacro M return
    }
    ACTIONS
    {
        KitAct alpha beta gamma
        DoMacro A
    }
    REFERENCESCRIPT { Script=Helper ReturnState=Base }
}
STATE Walk
{
}
DERIVEFROMSCRIPT { Script=Other }
)";
    alignas(16) static uint8_t block[4096 + 64];
    for (size_t size = 0; size <= 4096; size += 8) {
        SCOPED_TRACE(size);
        std::memset(block, 0xAB, sizeof block);
        // Eight bytes past a 16-byte boundary, so the first aligned record has to be rounded up
        // and that padding has to be counted against the end.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block) + 8;  // not aligned on purpose
        const uintptr_t end = cursor + size;
        AIScript script = {};
        QoFPar* parser = QoFParOpenText("Full", text, int32_t(std::strlen(text)));
        ASSERT_NE(parser, nullptr);
        // Calls the compiler body directly, because it takes the arena's cursor and end as
        // arguments; the script record itself lies outside the arena.
        AIScript_CompileBody(&cursor, end, parser, &script);
        QoFParClose(parser);
        EXPECT_LE(cursor, end);
        // The arena covers the offsets from 8 up to size + 8, so the first byte that must keep its
        // fill value is the one at size + 8.
        for (size_t i = size + 8; i < sizeof block; ++i)
            ASSERT_EQ(block[i], 0xAB) << i;
        // Running out of room may shorten a list, but what is linked into it must be complete. A
        // record that lacked its name, definition or words would be a null pointer for the code
        // that walks these lists.
        for (AIScriptState* s = script.states.head; s; s = s->next) {
            ASSERT_NE(s->name, nullptr);
            for (AIScriptCondition* c = s->conditions.head; c; c = c->next) {
                ASSERT_NE(c->def, nullptr);
                if (c->flags & kAIScriptCondExpr) {
                    ASSERT_NE(c->expression, nullptr);
                }
            }
            for (AIScriptAction* a = s->actions.head; a; a = a->next)
                for (int32_t i = 0; i < a->count; ++i)
                    ASSERT_NE(a->words[i], nullptr);
            for (AIScriptRef* r = s->refs.head; r; r = r->next)
                ASSERT_NE(r->scriptName, nullptr);
        }
        // A macro joins a block whole or not at all.
        if (AIScriptState* base = script.states.head) {
            // Picks out what came from the macros: "door" and "twin" occur just in M, and actions
            // with a single word just in A, since the state's own KitAct has three.
            std::vector<std::string> copied;
            for (AIScriptCondition* c = base->conditions.head; c; c = c->next)
                if (c->argument &&
                    (!std::strcmp(c->argument, "door") || !std::strcmp(c->argument, "twin")))
                    copied.push_back(c->argument);
            for (AIScriptAction* a = base->actions.head; a; a = a->next)
                if (a->count == 1)
                    copied.push_back(a->words[0]);
            // Accepted are nothing copied, M complete, or M and A complete. A lone "door" would
            // mean a condition group cut in half, with its "and" joining it to whatever comes
            // next.
            const bool none = copied.empty();
            const bool whole = copied == std::vector<std::string>{"door", "twin"} ||
                               copied == std::vector<std::string>{"door", "twin", "one", "two"};
            ASSERT_TRUE(none || whole) << ::testing::PrintToString(copied);
        }
        if (size == 4096) {
            // At full size nothing may be missing: two states, four conditions of which two are
            // from M, and three actions of which two are from A.
            EXPECT_EQ(ScriptKit_Count(script.states), 2);
            EXPECT_EQ(ScriptKit_Count(script.states.head->conditions), 4);
            EXPECT_EQ(ScriptKit_Count(script.states.head->actions), 3);
        }
    }
}

TEST_F(ScriptCompileTest, ArenaBounds) {
    alignas(16) uint8_t block[96];
    const uintptr_t base = reinterpret_cast<uintptr_t>(block);
    // Two limits apply. Before rounding, cursor plus size must stay below the end, so 0 + 32 is
    // refused at 32. After rounding it may reach the end: from 1 the block starts at 16, and 16 +
    // 16 = 32 is accepted while 16 + 17 = 33 is not. A cursor already at or past the end gets
    // nothing, not even zero bytes.
    const struct {
        uintptr_t at;   // offset of the cursor
        uintptr_t end;  // offset of the end
        size_t bytes;
        intptr_t taken;  // offset of the block, -1 refused
    } cases[] = {
        {0, 32, 16, 0},  {0, 32, 31, 0},  {0, 32, 32, -1},  // cursor + n reaches the end
        {1, 32, 16, 16},                                    // rounds up and ends on the end
        {1, 32, 17, -1},  // fits before rounding, passes the end after it
        {32, 32, 0, -1}, {40, 32, 1, -1}, {0, 32, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at << " " << c.end << " " << c.bytes);
        // Filled with a non-zero pattern, so that the zeros checked below must have been written
        // by the allocator.
        std::memset(block, 0xCD, sizeof block);
        uintptr_t cursor = base + c.at;
        void* p = AIScript_ArenaTake(&cursor, base + c.end, c.bytes);
        if (c.taken < 0) {
            EXPECT_EQ(p, nullptr);
            // A refusal leaves the cursor where it was, so a smaller request can still be tried
            // afterwards.
            EXPECT_EQ(cursor, base + c.at);
            continue;
        }
        ASSERT_EQ(p, reinterpret_cast<void*>(base + uintptr_t(c.taken)));
        // The cursor stops right behind the block and is not rounded up; alignment is left to the
        // next request.
        EXPECT_EQ(cursor, base + uintptr_t(c.taken) + c.bytes);
        for (size_t i = 0; i < c.bytes; ++i)
            EXPECT_EQ(block[size_t(c.taken) + i], 0);
    }
    EXPECT_EQ(AIScript_ArenaTake(nullptr, base + 32, 1), nullptr);

    uintptr_t cursor = base;
    // Null and empty text both give null and use no memory, which is why an absent string and an
    // empty one look the same in a compiled script.
    EXPECT_EQ(AIScript_ArenaText(&cursor, base + 96, nullptr), nullptr);
    EXPECT_EQ(AIScript_ArenaText(&cursor, base + 96, ""), nullptr);
    EXPECT_EQ(cursor, base);
    // Eight characters and their terminator need 9 bytes, and there are 8.
    EXPECT_EQ(AIScript_ArenaText(&cursor, base + 8, "eight ch"), nullptr);  // no room
    EXPECT_EQ(cursor, base);
    char* copy = AIScript_ArenaText(&cursor, base + 96, "Walk");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "Walk");
    // Four characters and the terminator, with no padding added.
    EXPECT_EQ(cursor, base + 5);
}

// Hostile and cut-off texts: never a crash, never a half-made line.
TEST_F(ScriptCompileTest, CutOffTexts) {
    // Texts that stop in the middle of a statement, close more blocks than they open, or hold
    // empty names, huge numbers and bytes that are no ASCII text.
    const char* texts[] = {
        "STATE",
        "STATE Base",
        "STATE Base\n{\nCONDITIONS\n{\nIF",
        "STATE Base\n{\nCONDITIONS\n{\nIF KitValue 0 >",
        "STATE Base\n{\nCONDITIONS\n{\nIF KitValue 0 > 1 goto",
        "STATE Base\n{\nACTIONS\n{\nKitAct a \\",
        "REFERENCESCRIPT\n{\nScript=A\nCONDITIONS\n{\nIF KitValue",
        "CONDITIONMACRO\nACTIONMACRO\nOnMacro\nDoMacro\nPARAM\nCONST\nINCLUDE\n}\n}\n",
        "}\n}\nSTATE Base\n}\n}\n}",
        "PARAM 99999999999 x 1\nPARAM 0 \"\" 1\nCONST \"\" 2",
        "STATE Base\n{\nCONDITIONS\n{\nIF KitValue ((((((((( > )))))\n",
        "\xff\xfe",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ScriptKit_Reset();
        AIScript* script = ScriptKit_Compile("Cut", text);
        // A script comes back even for a text without a single usable statement; what could not be
        // read is just absent from its lists.
        ASSERT_NE(script, nullptr);
        for (AIScriptState* s = script->states.head; s; s = s->next)
            for (AIScriptCondition* c = s->conditions.head; c; c = c->next)
                EXPECT_NE(c->def, nullptr);
    }
    // The compiler's lists are gone once a script is done: a block read
    // outside a compile records nothing.
    QoFPar* parser = QoFParOpenText("Loose", "IF KitValue 0 > 1\nKitAct a\n}\n", 28);
    ASSERT_NE(parser, nullptr);
    // The three calls share one reader, so the later ones start where the earlier ones stopped.
    // What matters is that they return without a script to write to.
    AIScript_ReadConditions(parser);
    AIScript_ReadActions(parser);
    AIScript_ParseCondition(parser, nullptr);
    QoFParClose(parser);
    AIScript_ReadConditions(nullptr);
    AIScript_ReadActions(nullptr);
    // A null reader and a null script must be accepted too, with a real arena behind them.
    AIScript_CompileBody(ScriptKit_Cursor(), ScriptKit_End(), nullptr, nullptr);
    // Failures are silent.
    EXPECT_EQ(g_scriptCompileReports, std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// Sources: files in a folder of the test's own, and an archive image.

class ScriptSourceTest : public ScriptCompileTest {
protected:
    // The base fixture is set up first, then the folder is made, and last the file layer is
    // started and pointed at it. The root ends in a slash, so a relative name such as "scripts" is
    // looked up inside the test's own folder.
    void SetUp() override {
        ScriptCompileTest::SetUp();
        root_ = (std::filesystem::temp_directory_path() / "qo-scriptsrc-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer; root_ holds the real folder name from here on.
        ASSERT_NE(mkdtemp(root_.data()), nullptr);
        std::filesystem::create_directory(root_ + "/scripts");
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root_.c_str());
    }
    // Undoes SetUp in reverse: the file layer is reset before its folder is deleted, and the base
    // fixture goes last.
    void TearDown() override {
        QoFileResetForTests();
        std::error_code ignored;
        // The form with an error code does not throw, so a folder that cannot be removed does not
        // fail the test.
        std::filesystem::remove_all(root_, ignored);
        ScriptCompileTest::TearDown();
    }
    void Put(const std::string& name, const std::string& text) {
        // Binary mode keeps "\n" as one byte on any platform. The stream is a temporary and closes
        // at the end of the statement, so the file is complete when Put returns.
        std::ofstream(root_ + "/scripts/" + name, std::ios::binary) << text;
    }
    // The first word of the reader's first line, or "<none>".
    static std::string FirstWord(QoFPar* parser) {
        if (!parser)
            return "<none>";
        std::string word = "<empty>";
        // The word is copied out before the reader is closed, because it lies in the reader's own
        // buffer.
        if (QoFParGetLine(parser) && QoFParGetWord(parser))
            word = parser->word;
        QoFParClose(parser);
        return word;
    }
    // Full path of the temporary folder, without a slash at its end.
    std::string root_;
};

TEST_F(ScriptSourceTest, OpenSourceFromFolderOrArchive) {
    // The folder and the archive both hold a guard.scp, with different first words, so the word
    // that is read tells which source was used.
    Put("guard.scp", "FromFolder\n");
    Put("only.scp", "OnlyFolder\n");
    Put("notes.txt", "Notes\n");
    const std::vector<uint8_t> image = QoPakWriteLoaded(
        kQoPakDirMagic, {{"guard.scp", {'F', 'r', 'o', 'm', 'P', 'a', 'k', '\n'}, 0}});
    ASSERT_TRUE(QoPakDirValidate(image.data(), int64_t(image.size())));

    EXPECT_EQ(FirstWord(AIScript_OpenSource("guard.scp", nullptr, "scripts")), "FromFolder");
    // The archive wins over the folder when it has the name, and the name is found there without
    // regard to case.
    EXPECT_EQ(FirstWord(AIScript_OpenSource("GUARD.SCP", image.data(), "scripts")), "FromPak");
    // The archive has no such member, so the search goes on to the folder.
    EXPECT_EQ(FirstWord(AIScript_OpenSource("only.scp", image.data(), "scripts")), "OnlyFolder");
    // The first name exists in the folder but does not end in .scp, and the second does not exist.
    // The others with a path or a drive in them are refused for that, even where the path would
    // lead to a real script.
    const char* refused[] = {"notes.txt",
                             "missing.scp",
                             "..\\scripts\\guard.scp",
                             "scripts/guard.scp",
                             "x\\guard.scp",
                             "c:guard.scp",
                             ""};
    for (const char* name : refused)
        EXPECT_EQ(FirstWord(AIScript_OpenSource(name, image.data(), "scripts")), "<none>") << name;
    EXPECT_EQ(AIScript_OpenSource(nullptr, nullptr, "scripts"), nullptr);
    EXPECT_EQ(FirstWord(AIScript_OpenSource("guard.scp", nullptr, std::string(600, 'a').c_str())),
              "<none>");
}

TEST_F(ScriptSourceTest, IncludeReadsIntoTheSameScript) {
    // Supplies a constant, a macro and a state, so the including script can show that each of them
    // is usable after the INCLUDE line.
    Put("common.scp", "CONST Far 30\nACTIONMACRO Hello\n{\nKitAct hi\n}\nSTATE Shared\n{\n}\n");
    AIScript_SetIncludeSource(nullptr, "scripts");
    AIScript* script = ScriptKit_Compile("Main", R"(
INCLUDE common.scp
INCLUDE ..\secret.scp
INCLUDE sub/common.scp
INCLUDE c:common.scp
INCLUDE missing.scp
STATE Base
{
    CONDITIONS
    {
        IF KitValue 0 > Far goto Shared
    }
    ACTIONS
    {
        DoMacro Hello
    }
}
)");
    ASSERT_EQ(ScriptKit_Count(script->states), 2);
    // Shared was read first, being in the included file, yet Base still goes to the front: the
    // ordering covers states from both files.
    EXPECT_STREQ(script->states.head->name, "Base");
    EXPECT_STREQ(script->states.tail->name, "Shared");
    AIScriptCondition* line = FirstLine(script);
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->value, 30.0f);  // the included constant
    EXPECT_EQ(line->target, script->states.tail);
    ASSERT_NE(script->states.head->actions.head, nullptr);
    EXPECT_STREQ(script->states.head->actions.head->words[0], "hi");
    // Each name that is no plain file name is reported; a missing file is
    // skipped silently.
    ASSERT_EQ(g_scriptCompileReports.size(), 3u);
    // In the order of the INCLUDE lines, which is the order in which the reports arrive.
    const char* refusedNames[] = {"..\\secret.scp", "sub/common.scp", "c:common.scp"};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(g_scriptCompileReports[i].find(refusedNames[i]), std::string::npos)
            << g_scriptCompileReports[i];

    // From an archive, which comes first.
    std::string member = "STATE FromPak\n{\n}\n";
    const std::vector<uint8_t> image = QoPakWriteLoaded(
        kQoPakDirMagic, {{"common.scp", std::vector<uint8_t>(member.begin(), member.end()), 0}});
    AIScript_SetIncludeSource(image.data(), "scripts");
    AIScript* packed = ScriptKit_Compile("Packed", "INCLUDE common.scp\n");
    ASSERT_EQ(ScriptKit_Count(packed->states), 1);
    // The folder still holds a common.scp whose state is Shared, so this name shows that the
    // archive's member was read.
    EXPECT_STREQ(packed->states.head->name, "FromPak");
}

// Covers the three things that stop an include: the file is already open, the nesting is too deep,
// or the script has used up its number of includes.
TEST_F(ScriptSourceTest, IncludesAreBoundedInDepthAndNumber) {
    // A file that includes itself is not included again while it is open;
    // the including script goes on after it.
    Put("loop.scp", "STATE Loop\n{\n}\nINCLUDE loop.scp\nPARAM 0 After 1\n");
    // Two files including each other many times over.
    std::string ping = "STATE Ping\n{\n}\n";
    std::string pong = "STATE Pong\n{\n}\n";
    for (int32_t i = 0; i < 6; ++i) {
        ping += "INCLUDE pong.scp\n";
        pong += "INCLUDE ping.scp\n";
    }
    Put("ping.scp", ping.c_str());
    Put("pong.scp", pong.c_str());
    Put("leaf.scp", "STATE Leaf\n{\n}\n");
    AIScript_SetIncludeSource(nullptr, "scripts");

    // A chain of distinct files: nested no deeper than the bound, nor than
    // the readers allow (each open file holds one, the outer text too).
    for (int32_t i = 0; i < 12; ++i)
        Put("chain" + std::to_string(i) + ".scp", "STATE Chain" + std::to_string(i) +
                                                      "\n{\n}\nINCLUDE chain" +
                                                      std::to_string(i + 1) + ".scp\n");
    AIScript* chain = ScriptKit_Compile("Chain", "INCLUDE chain0.scp\n");
    // One state per file that was opened. One reader is subtracted because the script's own text
    // occupies it during the compile.
    EXPECT_EQ(ScriptKit_Count(chain->states),
              std::min(kAIScriptIncludeDepth, kQoFParReaderCount - 1));

    AIScript* loop = ScriptKit_Compile("Loop", "INCLUDE loop.scp\nSTATE Base\n{\n}\n");
    EXPECT_EQ(ScriptKit_Count(loop->states), 2);
    EXPECT_STREQ(loop->states.head->name, "Base");
    // This PARAM comes after the refused INCLUDE in loop.scp, so the rest of that file is still
    // read.
    EXPECT_STREQ(loop->params[0].name, "After");

    // ping includes pong six times and each pong includes ping again no
    // further: 1 + 6 states.
    AIScript* pingPong = ScriptKit_Compile("PingPong", "INCLUDE ping.scp\n");
    EXPECT_EQ(ScriptKit_Count(pingPong->states), 7);

    std::string many;
    for (int32_t i = 0; i < 100; ++i)
        many += "INCLUDE leaf.scp\n";
    AIScript* leaves = ScriptKit_Compile("Leaves", many.c_str());
    // The same file may be included again once it is closed, and states of the same name are all
    // kept, so the number of states equals the number of includes that went through.
    EXPECT_EQ(ScriptKit_Count(leaves->states), kAIScriptIncludes);
    // The count starts again for the next script.
    AIScript* again = ScriptKit_Compile("Again", "INCLUDE leaf.scp\n");
    EXPECT_EQ(ScriptKit_Count(again->states), 1);

    // Every reader is free again.
    std::vector<QoFPar*> readers;
    // Opens as many readers as exist and holds them at the same time. A reader that an include had
    // failed to close would make one of these calls return null.
    for (int32_t i = 0; i < kQoFParReaderCount; ++i)
        readers.push_back(QoFParOpenText("r", "x", 1));
    for (QoFPar* r : readers) {
        EXPECT_NE(r, nullptr);
        QoFParClose(r);
    }
}

// The constant table starts empty in every file: the includer's constants
// are not known in the included file nor after it; the included file's are.
// The limits are reported once per file, the included file being one of its
// own.
TEST_F(ScriptSourceTest, ConstantsAndLimitsGoByFile) {
    std::string many;
    // Writes one constant more than the table has rows, so the last one, In60, finds no room. The
    // extra "Late" overflows again in the same file and must not cause a second report.
    for (int32_t i = 0; i <= kAIScriptConstants; ++i)
        many += "CONST In" + std::to_string(i) + " " + std::to_string(i) + "\n";
    Put("many.scp", many + "CONST Late 1\n");
    AIScript_SetIncludeSource(nullptr, "scripts");
    std::string outer;
    for (int32_t i = 0; i <= kAIScriptConstants; ++i)
        outer += "CONST Out" + std::to_string(i) + " 5\n";
    std::string words;
    // Two words above the limit, and the line is used twice below; the single report for it shows
    // that repeats within a file are not reported.
    for (int32_t i = 0; i <= kAIScriptMaxWords + 1; ++i)
        words += " w";
    outer += "STATE Base\n{\nACTIONS\n{\nKitAct" + words + "\nKitAct" + words + "\n}\n}\n";
    outer += "INCLUDE many.scp\nCONST After 2\nSTATE Next\n{\nCONDITIONS\n{\n";
    outer += "IF KitValue 0 = Out0\nIF KitValue 0 = In3\nIF KitValue 0 = After\n}\n}\n";
    AIScript* script = ScriptKit_Compile("Outer", outer.c_str());
    // The last state is Next, compiled after the include. Its three lines try a constant of the
    // outer file, one of the included file, and one declared after the include.
    const AIScriptCondition* line = script->states.tail->conditions.head;
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->expression, "Out0");  // gone with the include
    ASSERT_NE(line->next, nullptr);
    // In3 was stored with the value 3, so the included file's table is still in force after the
    // include.
    EXPECT_FLOAT_EQ(line->next->value, 3.0f);  // the included file's
    ASSERT_NE(line->next->next, nullptr);
    EXPECT_STREQ(line->next->next->expression, "After");  // the table stayed full
    EXPECT_EQ(script->states.head->actions.head->count, kAIScriptMaxWords);
    // Constants and words of the outer file, constants of the included one.
    ASSERT_EQ(g_scriptCompileReports.size(), 3u);
    EXPECT_NE(g_scriptCompileReports[0].find("Out60"), std::string::npos);
    EXPECT_NE(g_scriptCompileReports[2].find("In60"), std::string::npos);
    ScriptKit_Compile("Again", "INCLUDE many.scp\n");
    // One more than before. The limit is reported afresh for the new script, and again once for
    // many.scp although two constants in it find no row.
    EXPECT_EQ(g_scriptCompileReports.size(), 4u);
}

}  // namespace
