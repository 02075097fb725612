// The script interpreter over small scripts built record by record (the
// action loop, the if-state skip, gotos, interrupts, transitions,
// references and their return) and over scripts compiled with the script
// kit and the built-in actions. That updates take no heap memory is shown
// by a program of its own (scriptheap/tests), which counts operator new.
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/tests/scriptkit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// ---------------------------------------------------------------------------
// Records

struct RunnerKit {
    AIScript scripts[8];
    AIScriptState states[48];
    AIScriptAction actions[320];
    AIScriptCondition lines[32];
    AIScriptRef refs[8];
    char* words[320];
    int32_t scriptCount, stateCount, actionCount, lineCount, refCount;
};
RunnerKit g_runnerKit;

// What the test actions saw.
struct RunnerLog {
    char text[512];
    int32_t length;
    int32_t waitCalls;      // RunWait calls so far
    int32_t waitNeeded;     // RunWait finishes at this call
    int32_t firstCalls;     // calls with firstCall set
    int32_t hookCalls;      // AIHost_ActionStart calls
    uint32_t scratchSeen;   // work[0] at RunScratch's first call
    float values[8];        // RunValue's answers by argument digit
    int32_t setStateCalls;  // RunSetState calls
    int32_t enterCalls;     // RunEnter calls
};
RunnerLog g_runnerLog;

void RunnerNote(const char* text) {
    const int32_t room = int32_t(sizeof(g_runnerLog.text)) - 1;
    for (const char* c = text; *c && g_runnerLog.length < room - 1; ++c)
        g_runnerLog.text[g_runnerLog.length++] = *c;
    if (g_runnerLog.length < room)
        g_runnerLog.text[g_runnerLog.length++] = ' ';
    g_runnerLog.text[g_runnerLog.length] = 0;
}

const char* RunnerWord(char** words, int32_t count) { return count > 0 ? words[0] : ""; }

int32_t RunnerLogAct(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                     int32_t firstCall, float) {
    g_runnerLog.firstCalls += firstCall;
    RunnerNote(RunnerWord(words, count));
    return 1;
}

int32_t RunnerWaitAct(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t firstCall,
                      float) {
    g_runnerLog.firstCalls += firstCall;
    RunnerNote("wait");
    return ++g_runnerLog.waitCalls >= g_runnerLog.waitNeeded;
}

// Fails an If: the following actions are skipped.
int32_t RunnerFailAct(AISys*, AIScriptInst* instance, AICreature*, char**, int32_t, int32_t,
                      float) {
    instance->ifState = 1;
    return 1;
}

// Stands for the end of an If block: runs the following actions again.
int32_t RunnerEndAct(AISys*, AIScriptInst* instance, AICreature*, char** words, int32_t count,
                     int32_t, float) {
    instance->ifState = 0;
    RunnerNote(RunnerWord(words, count));
    return 1;
}

int32_t RunnerGotoAct(AISys*, AIScriptInst* instance, AICreature*, char** words, int32_t count,
                      int32_t, float) {
    instance->gotoIndex = uint8_t(std::atoi(RunnerWord(words, count)));
    return 1;
}

int32_t RunnerLabelAct(AISys*, AIScriptInst* instance, AICreature*, char**, int32_t, int32_t,
                       float) {
    RunnerNote("label");
    if (instance->gotoIndex == 255)
        return 1;
    instance->gotoIndex = 255;
    return 0;
}

int32_t RunnerEnterAct(AISys*, AIScriptInst* instance, AICreature*, char** words, int32_t count,
                       int32_t, float) {
    ++g_runnerLog.enterCalls;
    AIScriptInst_EnterStateByName(instance, RunnerWord(words, count));
    return 1;
}

// The next state, entered at the start of the next update; still running.
int32_t RunnerNextAct(AISys*, AIScriptInst* instance, AICreature*, char** words, int32_t count,
                      int32_t firstCall, float) {
    if (firstCall)
        instance->nextState = AIScript_FindState(RunnerWord(words, count), instance->script);
    return 0;
}

int32_t RunnerScratchAct(AISys*, AIScriptInst* instance, AICreature* creature, char**, int32_t,
                         int32_t firstCall, float) {
    if (firstCall) {
        g_runnerLog.scratchSeen = instance->work[0] | instance->scratchWord |
                                  uint32_t(instance->actionTimer != 0.0f) |
                                  uint32_t(creature && creature->faceTarget != nullptr);
        instance->work[0] = 7;
        instance->scratchWord = 7;
        instance->actionTimer = 7.0f;
        if (creature)
            creature->faceTarget = creature;
        return 0;
    }
    return 1;
}

// A game action that leaves every reference through the root script.
int32_t RunnerSetStateAct(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                          int32_t count, int32_t, float) {
    ++g_runnerLog.setStateCalls;
    RunnerNote("setstate");
    AIScriptInst_SetState(sys, creature, instance, RunnerWord(words, count));
    return 1;
}

AIScriptActionDef g_runnerActions[] = {
    {"RunLog", RunnerLogAct, 0},
    {"RunWait", RunnerWaitAct, 0},
    {"RunFail", RunnerFailAct, 0},
    {"Else", RunnerEndAct, 0},
    {"EndIf", RunnerEndAct, 0},
    {"RunGoto", RunnerGotoAct, 0},
    {"RunLabel", RunnerLabelAct, 0},
    {"RunEnter", RunnerEnterAct, 0},
    {"RunNext", RunnerNextAct, 0},
    {"RunScratch", RunnerScratchAct, 0},
    {"RunSetState", RunnerSetStateAct, 0},
    {"RunNothing", nullptr, 0},
    {nullptr, nullptr, 0},
};

float RunnerValueTest(AISys*, AIScriptInst*, AICreature*, const char* argument, AIScriptArg) {
    const int32_t d = argument && argument[0] >= '0' && argument[0] <= '7' ? argument[0] - '0' : 0;
    return g_runnerLog.values[d];
}

const AIScriptConditionDef g_runnerConditions[] = {
    {"RunValue", RunnerValueTest, nullptr},
    {nullptr, nullptr, nullptr},
};

void RunnerActionStart(AISys*, AICreature*, AIScriptInst*) { ++g_runnerLog.hookCalls; }

AIScript* RunnerScript(const char* name) {
    AIScript* script = &g_runnerKit.scripts[g_runnerKit.scriptCount++];
    script->name = const_cast<char*>(name);
    return script;
}

AIScriptState* RunnerState(AIScript* script, const char* name) {
    AIScriptState* state = &g_runnerKit.states[g_runnerKit.stateCount++];
    state->name = const_cast<char*>(name);
    AIScript_AddState(script, state);
    return state;
}

AIScriptAction* RunnerAct(AIScriptState* state, const char* name, const char* word = nullptr) {
    AIScriptAction* action = &g_runnerKit.actions[g_runnerKit.actionCount];
    action->def = AIScript_FindAction(name);
    if (word) {
        g_runnerKit.words[g_runnerKit.actionCount] = const_cast<char*>(word);
        action->words = &g_runnerKit.words[g_runnerKit.actionCount];
        action->count = 1;
    }
    ++g_runnerKit.actionCount;
    AIScriptList_Append(&state->actions, action);
    return action;
}

// IF RunValue <digit> == <value> goto <target>.
AIScriptCondition* RunnerLine(AIScriptList<AIScriptCondition>* list, const char* digit, float value,
                              AIScriptState* target, uint16_t flags = 0) {
    AIScriptCondition* line = &g_runnerKit.lines[g_runnerKit.lineCount++];
    line->def = AIScript_FindCondition("RunValue");
    line->argument = const_cast<char*>(digit);
    line->op = kAIScriptOpEqual;
    line->value = value;
    line->target = target;
    line->flags = flags;
    AIScriptList_Append(list, line);
    return line;
}

AIScriptRef* RunnerRef(AIScriptList<AIScriptRef>* list, AIScript* script,
                       AIScriptState* returnState) {
    AIScriptRef* ref = &g_runnerKit.refs[g_runnerKit.refCount++];
    ref->script = script;
    ref->scriptName = script->name;
    ref->returnState = returnState;
    ref->source = kAIScriptRefGlobal | kAIScriptRefLevel;
    AIScriptList_Append(list, ref);
    return ref;
}

class ScriptRunner : public ::testing::Test {
protected:
    void SetUp() override {
        AIScriptResetForTests();
        AIPlugsResetForTests();
        std::memset(static_cast<void*>(&g_runnerKit), 0, sizeof(g_runnerKit));
        std::memset(static_cast<void*>(&g_runnerLog), 0, sizeof(g_runnerLog));
        AIScript_RegisterGameActions(g_runnerActions);
        AIScript_RegisterGameConditions(g_runnerConditions);
        AICreature_Init(&creature);
    }
    void TearDown() override {
        AIScriptResetForTests();
        AIPlugsResetForTests();
    }
    int32_t Update(float dt = 0.1f) {
        return AIScriptInst_Update(&sys, nullptr, &creature, &creature.script, dt, 1);
    }
    int32_t Start(AIScript* script, AIScriptState* state = nullptr) {
        return AIScriptInst_Start(&sys, &creature, &creature.script, nullptr, nullptr, nullptr,
                                  false, script, state);
    }
    const char* Log() const { return g_runnerLog.text; }
    void ClearLog() {
        g_runnerLog.length = 0;
        g_runnerLog.text[0] = 0;
    }

    AISys sys;
    AICreature creature;
};

// ---------------------------------------------------------------------------
// Actions

TEST_F(ScriptRunner, FinishedActionsRunInOneUpdateAndARunningOneEndsIt) {
    AIScript* s = RunnerScript("s");
    AIScriptState* base = RunnerState(s, "Base");
    RunnerAct(base, "RunLog", "a");
    RunnerAct(base, "RunNothing");  // no function: passed over
    RunnerAct(base, "RunLog", "b");
    RunnerAct(base, "RunWait");
    RunnerAct(base, "RunLog", "c");
    g_runnerLog.waitNeeded = 3;
    AIHost_SetActionStart(RunnerActionStart);
    ASSERT_EQ(Start(s), 1);
    EXPECT_EQ(Update(), 0);
    EXPECT_STREQ(Log(), "a b wait ");
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Update(), 0);
    EXPECT_STREQ(Log(), "a b wait wait wait c ");
    // Each action's first call once; the hook before each (not for the
    // passed-over record).
    EXPECT_EQ(g_runnerLog.firstCalls, 4);
    EXPECT_EQ(g_runnerLog.hookCalls, 4);
    // The list is done: later updates call nothing.
    EXPECT_EQ(Update(), 0);
    EXPECT_STREQ(Log(), "a b wait wait wait c ");
}

TEST_F(ScriptRunner, ScratchAndCreatureFieldsAreClearedBeforeAFirstCall) {
    AIScript* s = RunnerScript("s");
    AIScriptState* base = RunnerState(s, "Base");
    RunnerAct(base, "RunScratch");
    RunnerAct(base, "RunScratch");
    ASSERT_EQ(Start(s), 1);
    creature.script.work[0] = 3;
    creature.faceTarget = &sys;
    creature.goalRange = 4.0f;
    creature.aiState = 2;
    Update();
    EXPECT_EQ(g_runnerLog.scratchSeen, 0u);
    EXPECT_EQ(creature.goalRange, 0.0f);
    EXPECT_EQ(creature.aiState, 0);
    Update();  // the first finishes, the second starts on a clean scratch
    EXPECT_EQ(g_runnerLog.scratchSeen, 0u);
    EXPECT_EQ(creature.script.work[0], 7u);
}

TEST_F(ScriptRunner, AnUpdateRunsAtMost256Actions) {
    AIScript* s = RunnerScript("s");
    AIScriptState* base = RunnerState(s, "Base");
    for (int32_t i = 0; i < 300; ++i)
        RunnerAct(base, "RunWait");
    g_runnerLog.waitNeeded = 0;  // every call finishes
    ASSERT_EQ(Start(s), 1);
    Update();
    EXPECT_EQ(g_runnerLog.waitCalls, kAIScriptActionsPerUpdate);
    Update();
    EXPECT_EQ(g_runnerLog.waitCalls, 300);

    // A state that enters itself from a finishing action: the loop would
    // never end within the update.
    AIScript* loop = RunnerScript("loop");
    AIScriptState* spin = RunnerState(loop, "Base");
    RunnerAct(spin, "RunEnter", "Base");
    ASSERT_EQ(Start(loop), 1);
    Update();
    EXPECT_EQ(g_runnerLog.enterCalls, kAIScriptActionsPerUpdate);
    Update();
    EXPECT_EQ(g_runnerLog.enterCalls, 2 * kAIScriptActionsPerUpdate);
}

TEST_F(ScriptRunner, GotoALabelCostsOneUpdate) {
    AIScript* s = RunnerScript("s");
    AIScriptState* base = RunnerState(s, "Base");
    RunnerAct(base, "RunLog", "a");   // 0
    RunnerAct(base, "RunGoto", "3");  // 1
    RunnerAct(base, "RunLog", "b");   // 2: jumped over
    RunnerAct(base, "RunLabel");      // 3
    RunnerAct(base, "RunLog", "c");   // 4
    ASSERT_EQ(Start(s), 1);
    Update();
    EXPECT_STREQ(Log(), "a label ");
    EXPECT_EQ(creature.script.gotoIndex, 255);
    Update();
    EXPECT_STREQ(Log(), "a label label c ");

    // A goto past the end of the list ends the state's actions.
    AIScriptState* past = RunnerState(s, "Past");
    RunnerAct(past, "RunGoto", "9");
    RunnerAct(past, "RunLog", "d");
    ClearLog();
    ASSERT_EQ(AIScriptInst_EnterStateByName(&creature.script, "Past"), 1);
    Update();
    EXPECT_STREQ(Log(), "");
    EXPECT_EQ(creature.script.action, nullptr);
}

TEST_F(ScriptRunner, AFailedTestSkipsToTheFirstElseOrEndIfWhateverIfItFollows) {
    AIScript* s = RunnerScript("s");
    AIScriptState* base = RunnerState(s, "Base");
    RunnerAct(base, "RunFail");  // outer If fails
    RunnerAct(base, "RunLog", "a");
    RunnerAct(base, "RunFail");  // inner If: skipped too
    RunnerAct(base, "RunLog", "b");
    RunnerAct(base, "EndIf", "end1");  // ends the skip although it closes the inner If
    RunnerAct(base, "RunLog", "c");
    RunnerAct(base, "Else", "else");
    RunnerAct(base, "RunLog", "d");
    ASSERT_EQ(Start(s), 1);
    Update();
    EXPECT_STREQ(Log(), "end1 c else d ");

    // A skip that finds no end finishes the state's actions.
    AIScriptState* open = RunnerState(s, "Open");
    RunnerAct(open, "RunFail");
    RunnerAct(open, "RunLog", "x");
    ClearLog();
    AIScriptInst_EnterStateByName(&creature.script, "Open");
    Update();
    EXPECT_STREQ(Log(), "");
    EXPECT_EQ(creature.script.action, nullptr);
    // Entering a state clears the if-state.
    AIScriptInst_EnterStateByName(&creature.script, "Open");
    EXPECT_EQ(creature.script.ifState, 0);
}

// ---------------------------------------------------------------------------
// Start and states

TEST_F(ScriptRunner, StartTakesParametersFromThePlacementByItsFlags) {
    AIScript* s = RunnerScript("s");
    for (int32_t i = 0; i < 4; ++i)
        s->params[i].value = float(10 + i);
    RunnerState(s, "Base");
    AIScriptState* other = RunnerState(s, "Other");
    AICREATURE placement{};
    placement.flags = 0x02 | 0x10;  // parameters 0 and 3 set
    for (int32_t i = 0; i < 4; ++i)
        placement.scriptParams[i] = float(20 + i);
    creature.script.interruptTime = 3.0f;
    creature.script.returnState = other;
    ASSERT_EQ(AIScriptInst_Start(&sys, &creature, &creature.script, &placement, nullptr, "other",
                                 false, s, nullptr),
              1);
    EXPECT_EQ(creature.script.state, other);
    EXPECT_EQ(creature.script.rootScript, s);
    const float expected[4] = {20.0f, 11.0f, 12.0f, 23.0f};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(creature.script.params[i], expected[i]) << i;
    EXPECT_EQ(creature.script.interruptTime, 0.0f);
    EXPECT_EQ(creature.script.returnState, nullptr);

    // No state named: Base; an unknown name: Base too.
    EXPECT_EQ(Start(s), 1);
    EXPECT_EQ(creature.script.state, s->states.head);
    // Without a Base state nothing is entered.
    AIScript* bare = RunnerScript("bare");
    RunnerState(bare, "Idle");
    AIScriptState* before = creature.script.state;
    EXPECT_EQ(Start(bare), 0);
    EXPECT_EQ(creature.script.state, before);
    EXPECT_EQ(creature.script.rootScript, s);  // the root script is kept
    // Without any script: 0, and the if-state, goto, blocked messages, keep
    // flag, interrupt and return state are cleared all the same.
    AIScriptInst* in = &creature.script;
    in->ifState = 1;
    in->gotoIndex = 2;
    in->blockedMessages = 5;
    in->flags |= kAIScriptInstKeepBlocked;
    ASSERT_EQ(AIScriptInst_SetInterrupt(in, 4, 3, "Idle", 1.0f), 1);  // bare is current now
    in->returnState = other;
    EXPECT_EQ(
        AIScriptInst_Start(&sys, &creature, in, nullptr, "none", nullptr, false, nullptr, nullptr),
        0);
    EXPECT_EQ(in->ifState, 0);
    EXPECT_EQ(in->gotoIndex, 255);
    EXPECT_EQ(in->blockedMessages, 0);
    EXPECT_EQ(in->flags & kAIScriptInstKeepBlocked, 0);
    EXPECT_EQ(in->interruptState, nullptr);
    EXPECT_EQ(in->interruptPriority, 0);
    EXPECT_EQ(in->interruptId, 0);
    EXPECT_EQ(in->returnState, nullptr);
}

TEST_F(ScriptRunner, ASetAsideScriptIsReplacedAndAStatelessOneStartsInItsFirstState) {
    // The instance runs "s" while it is set aside; the global "s" that
    // replaced it takes over in its first state.
    AIScript* old = RunnerScript("s");
    RunnerAct(RunnerState(old, "Base"), "RunLog", "old");
    AIScript* fresh = RunnerScript("S");
    AIScriptState* freshBase = RunnerState(fresh, "Base");
    RunnerAct(freshBase, "RunLog", "fresh");
    AIScriptList_Append(AIScript_GlobalList(), fresh);
    ASSERT_EQ(Start(old), 1);
    old->unloaded = 1;
    Update();
    EXPECT_EQ(creature.script.script, fresh);
    EXPECT_EQ(creature.script.state, freshBase);
    EXPECT_STREQ(Log(), "fresh ");

    // A current script without a current state: its first state.
    AIScript* bare = RunnerScript("bare");
    AIScriptState* idle = RunnerState(bare, "Idle");
    RunnerAct(idle, "RunLog", "idle");
    AICreature other;
    AICreature_Init(&other);
    other.script.script = bare;
    other.script.rootScript = bare;
    ClearLog();
    AIScriptInst_Update(&sys, nullptr, &other, &other.script, 0.1f, 1);
    EXPECT_EQ(other.script.state, idle);
    EXPECT_STREQ(Log(), "idle ");
}

TEST_F(ScriptRunner, EnteringAStateKeepsTheTimerAndClearsThePendingState) {
    AIScript* s = RunnerScript("s");
    AIScriptState* base = RunnerState(s, "Base");
    AIScriptState* next = RunnerState(s, "Next");
    RunnerAct(base, "RunNext", "Next");
    ASSERT_EQ(Start(s), 1);
    Update(0.25f);
    EXPECT_EQ(creature.script.nextState, next);
    Update(0.25f);  // the pending state is entered at the start of the update
    EXPECT_EQ(creature.script.state, next);
    EXPECT_EQ(creature.script.nextState, nullptr);
    EXPECT_FLOAT_EQ(creature.script.stateTimer, 0.5f);
    EXPECT_EQ(AIScriptInst_EnterState(&creature.script, nullptr), 0);
    EXPECT_EQ(AIScriptInst_EnterStateByName(&creature.script, "Missing"), 0);
    EXPECT_EQ(creature.script.state, next);
}

TEST_F(ScriptRunner, InterruptsByPriorityTimeAndExactName) {
    AIScript* s = RunnerScript("s");
    RunnerState(s, "Base");
    AIScriptState* flee = RunnerState(s, "Flee");
    RunnerState(s, "Hide");
    ASSERT_EQ(Start(s), 1);
    AIScriptInst* in = &creature.script;

    // Time 0 never fires.
    EXPECT_EQ(AIScriptInst_SetInterrupt(in, 2, 5, "Flee", 0.0f), 1);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Update(), 0);
    EXPECT_EQ(in->state, s->states.head);

    EXPECT_EQ(AIScriptInst_SetInterrupt(in, 1, 6, "Hide", 1.0f), 0);  // lower priority
    EXPECT_EQ(AIScriptInst_SetInterrupt(in, 2, 6, "Nowhere", 1.0f), 0);
    EXPECT_EQ(AIScriptInst_SetInterrupt(in, 3, 6, "Flee", 0.25f), 1);
    EXPECT_EQ(Update(0.2f), 0);
    EXPECT_EQ(Update(0.1f), 1);
    EXPECT_EQ(in->state, flee);
    EXPECT_EQ(in->interruptPriority, 0);
    EXPECT_EQ(in->interruptState, nullptr);
    EXPECT_EQ(in->interruptId, 6);  // id and time stay

    // Clearing names the state exactly.
    ASSERT_EQ(AIScriptInst_SetInterrupt(in, 1, 1, "hide", 1.0f), 1);  // found ignoring case
    AIScriptInst_ClearInterrupt(in, "hide");
    EXPECT_NE(in->interruptState, nullptr);
    AIScriptInst_ClearInterrupt(in, "Hid");
    EXPECT_NE(in->interruptState, nullptr);
    AIScriptInst_ClearInterrupt(in, "Hide");
    EXPECT_EQ(in->interruptState, nullptr);
    EXPECT_EQ(in->interruptTime, 0.0f);
    EXPECT_EQ(in->interruptPriority, 0);
}

// ---------------------------------------------------------------------------
// Transitions

TEST_F(ScriptRunner, TransitionsAreTestedInTheUpdateTheActionsFinish) {
    AIScript* s = RunnerScript("s");
    AIScriptState* base = RunnerState(s, "Base");
    AIScriptState* go = RunnerState(s, "Go");
    RunnerAct(base, "RunLog", "a");
    RunnerAct(base, "RunLog", "b");
    RunnerLine(&base->conditions, "0", 1.0f, go);
    ASSERT_EQ(Start(s), 1);
    EXPECT_EQ(Update(), 0);
    g_runnerLog.values[0] = 1.0f;
    ClearLog();
    ASSERT_EQ(Start(s), 1);
    EXPECT_EQ(Update(), 1);
    EXPECT_STREQ(Log(), "a b ");
    EXPECT_EQ(creature.script.state, go);
}

TEST_F(ScriptRunner, APendingStateIsDroppedWhenALineFiresInTheSameUpdate) {
    AIScript* s = RunnerScript("s");
    AIScriptState* base = RunnerState(s, "Base");
    RunnerState(s, "Pending");
    AIScriptState* line = RunnerState(s, "Line");
    RunnerAct(base, "RunNext", "Pending");
    RunnerLine(&base->conditions, "0", 1.0f, line);
    g_runnerLog.values[0] = 1.0f;
    ASSERT_EQ(Start(s), 1);
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(creature.script.nextState, nullptr);
    Update();
    EXPECT_EQ(creature.script.state, line);
}

TEST_F(ScriptRunner, AReturnLineNeedsAReturnStateAndKeepsBlockedMessagesByItsFlag) {
    AIScript* s = RunnerScript("s");
    AIScriptState* base = RunnerState(s, "Base");
    AIScriptState* back = RunnerState(s, "Back");
    RunnerLine(&base->conditions, "0", 0.0f, nullptr, kAIScriptCondReturn);
    ASSERT_EQ(Start(s), 1);
    creature.script.blockedMessages = 9;
    EXPECT_EQ(Update(), 0);  // fires without effect
    EXPECT_EQ(creature.script.state, base);

    creature.script.returnState = back;
    base->conditions.head->flags |= kAIScriptCondKeepBlocked;
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(creature.script.state, back);
    EXPECT_EQ(creature.script.returnState, nullptr);
    EXPECT_EQ(creature.script.blockedMessages, 9);  // kept over this entry
    AIScriptInst_EnterState(&creature.script, base);
    EXPECT_EQ(creature.script.blockedMessages, 0);

    // A line whose target state does not exist changes nothing.
    AIScriptState* lost = RunnerState(s, "Lost");
    RunnerLine(&lost->conditions, "0", 0.0f, nullptr);
    AIScriptInst_EnterState(&creature.script, lost);
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(creature.script.state, lost);
}

// ---------------------------------------------------------------------------
// References

struct RunnerRefScripts {
    AIScript* root;
    AIScriptState* rootBase;
    AIScriptState* rootBack;  // the reference's return state
    AIScript* sub;
    AIScriptState* subBase;
    AIScriptState* subWork;
    AIScriptRef* ref;
};

// root: Base, Back; references sub (keep test RunValue 1 == 0). sub: Base
// (IF RunValue 2 == 1 goto Work), Work (IF RunValue 3 == 1 goto Base),
// ReferenceReturn (logs "rr").
RunnerRefScripts RunnerRefs() {
    RunnerRefScripts r{};
    r.root = RunnerScript("root");
    r.rootBase = RunnerState(r.root, "Base");
    r.rootBack = RunnerState(r.root, "Back");
    r.sub = RunnerScript("sub");
    r.subBase = RunnerState(r.sub, "Base");
    r.subWork = RunnerState(r.sub, "Work");
    AIScriptState* rr = RunnerState(r.sub, "ReferenceReturn");
    RunnerAct(rr, "RunLog", "rr");
    RunnerLine(&r.subBase->conditions, "2", 1.0f, r.subWork);
    RunnerLine(&r.subWork->conditions, "3", 1.0f, r.subBase);
    r.ref = RunnerRef(&r.root->refs, r.sub, r.rootBack);
    RunnerLine(&r.ref->conditions, "1", 0.0f, nullptr);
    for (int32_t i = 0; i < 4; ++i) {
        r.root->params[i].value = 1.0f;
        r.sub->params[i].value = 2.0f;
    }
    return r;
}

TEST_F(ScriptRunner, AReferenceIsEnteredWhenItsBaseLeadsOutAndLeftWhenBackInBase) {
    RunnerRefScripts r = RunnerRefs();
    ASSERT_EQ(Start(r.root), 1);
    // Base of sub has no line that holds: never entered.
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(creature.script.refCount, 0);
    g_runnerLog.values[2] = 1.0f;
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(creature.script.refCount, 1);
    EXPECT_EQ(creature.script.script, r.sub);
    EXPECT_EQ(creature.script.state, r.subWork);
    EXPECT_EQ(creature.script.rootScript, r.root);
    EXPECT_EQ(creature.script.params[0], 2.0f);

    // Back in its Base state: left at the start of the next update, its
    // ReferenceReturn state run once, the root restarted in the return state
    // with its own defaults.
    g_runnerLog.values[2] = 0.0f;
    g_runnerLog.values[3] = 1.0f;
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(creature.script.state, r.subBase);
    Update();
    EXPECT_STREQ(Log(), "rr ");
    EXPECT_EQ(creature.script.refCount, 0);
    EXPECT_EQ(creature.script.script, r.root);
    EXPECT_EQ(creature.script.state, r.rootBack);
    EXPECT_EQ(creature.script.params[0], 1.0f);
}

TEST_F(ScriptRunner, OnlyABaseLineThatDoesNotLeadBackToBaseEntersTheReference) {
    RunnerRefScripts r = RunnerRefs();
    // A line of sub's Base that fires but leads to Base itself.
    AIScriptCondition* stay = RunnerLine(&r.subBase->conditions, "4", 1.0f, r.subBase);
    g_runnerLog.values[4] = 1.0f;
    ASSERT_EQ(Start(r.root), 1);
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(creature.script.refCount, 0);
    EXPECT_EQ(creature.script.script, r.root);

    // A line with no target state (a "return" line, or a name that did not
    // resolve) is not Base: the reference is taken and sub starts in Base,
    // so the next update leaves it again.
    stay->target = nullptr;
    stay->flags = kAIScriptCondReturn;
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(creature.script.refCount, 1);
    EXPECT_EQ(creature.script.script, r.sub);
    EXPECT_EQ(creature.script.state, r.subBase);
    g_runnerLog.values[4] = 0.0f;
    EXPECT_EQ(Update(), 0);
    EXPECT_STREQ(Log(), "rr ");
    EXPECT_EQ(creature.script.refCount, 0);
    EXPECT_EQ(creature.script.state, r.rootBack);
}

TEST_F(ScriptRunner, AFailedKeepTestLeavesTheReferenceAndTheRootTakesItsPlacementValues) {
    RunnerRefScripts r = RunnerRefs();
    AICREATURE placements[2] = {};
    placements[1].flags = 0x04;  // parameter 1
    placements[1].scriptParams[1] = 42.0f;
    sys.creatures = placements;
    sys.creatureCount = 2;
    creature.placementIndex = 1;
    ASSERT_EQ(AIScriptInst_Start(&sys, &creature, &creature.script, &placements[1], nullptr,
                                 nullptr, false, r.root, nullptr),
              1);
    g_runnerLog.values[2] = 1.0f;
    EXPECT_EQ(Update(), 1);
    ASSERT_EQ(creature.script.refCount, 1);
    g_runnerLog.values[1] = 1.0f;  // the keep test fails
    g_runnerLog.values[2] = 0.0f;
    Update();
    EXPECT_STREQ(Log(), "rr ");
    EXPECT_EQ(creature.script.refCount, 0);
    EXPECT_EQ(creature.script.state, r.rootBack);
    EXPECT_EQ(creature.script.params[0], 1.0f);
    EXPECT_EQ(creature.script.params[1], 42.0f);
    EXPECT_EQ(AIScriptInst_ReturnToLevel(&sys, nullptr, &creature, &creature.script, 0.0f, 0), 0);
}

TEST_F(ScriptRunner, ReferencesNestFourDeepAndSetStateRunsEachReferenceReturnOnce) {
    // Five scripts each referring to the next; each Base leads out at once.
    AIScript* scripts[6];
    AIScriptState* works[6];
    const char* names[6] = {"s0", "s1", "s2", "s3", "s4", "s5"};
    for (int32_t i = 0; i < 6; ++i) {
        scripts[i] = RunnerScript(names[i]);
        AIScriptState* base = RunnerState(scripts[i], "Base");
        works[i] = RunnerState(scripts[i], "Work");
        RunnerLine(&base->conditions, "0", 1.0f, works[i]);
        AIScriptState* rr = RunnerState(scripts[i], "ReferenceReturn");
        RunnerAct(rr, "RunLog", names[i]);
    }
    for (int32_t i = 0; i < 5; ++i)
        RunnerRef(&works[i]->refs, scripts[i + 1], nullptr);
    g_runnerLog.values[0] = 1.0f;
    ASSERT_EQ(AIScriptInst_Start(&sys, &creature, &creature.script, nullptr, nullptr, "Work", false,
                                 scripts[0], nullptr),
              1);
    for (int32_t i = 0; i < 6; ++i)
        Update();
    EXPECT_EQ(creature.script.refCount, kAIScriptRefDepth);
    EXPECT_EQ(creature.script.script, scripts[4]);
    EXPECT_EQ(AIScriptInst_EnterReference(&creature.script, &sys, &creature), 0);

    // SetState from inside: every ReferenceReturn once, innermost first, then
    // the root's state.
    EXPECT_EQ(AIScriptInst_SetState(&sys, &creature, &creature.script, "Work"), 1);
    EXPECT_STREQ(Log(), "s4 s3 s2 s1 ");
    EXPECT_EQ(creature.script.refCount, 0);
    EXPECT_EQ(creature.script.script, scripts[0]);
    EXPECT_EQ(creature.script.state, works[0]);
    EXPECT_EQ(AIScriptInst_SetState(&sys, &creature, &creature.script, "Nowhere"), 0);
}

TEST_F(ScriptRunner, AReferenceReturnThatSetsTheStateAgainEnds) {
    RunnerRefScripts r = RunnerRefs();
    AIScriptState* rr = AIScript_FindState("ReferenceReturn", r.sub);
    RunnerAct(rr, "RunSetState", "Back");
    ASSERT_EQ(Start(r.root), 1);
    g_runnerLog.values[2] = 1.0f;
    ASSERT_EQ(Update(), 1);
    ASSERT_EQ(creature.script.refCount, 1);
    EXPECT_EQ(AIScriptInst_SetState(&sys, &creature, &creature.script, "Base"), 1);
    EXPECT_EQ(g_runnerLog.setStateCalls, 1);
    EXPECT_EQ(creature.script.refCount, 0);
    EXPECT_EQ(creature.script.state, r.rootBase);
}

// ---------------------------------------------------------------------------
// Compiled scripts with the built-in actions

class ScriptRunnerKit : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptKit_Reset();
        AIPlugsResetForTests();
        AICreature_Init(&creature);
    }
    void TearDown() override {
        AIScriptResetForTests();
        AIPlugsResetForTests();
    }
    AIScript* Run(const char* text) {
        AIScript* script = ScriptKit_Compile("run", text, &sys);
        AIScript_LinkAll(&sys);
        EXPECT_EQ(AIScriptInst_Start(&sys, &creature, &creature.script, nullptr, nullptr, nullptr,
                                     false, script, nullptr),
                  1);
        return script;
    }
    int32_t Update(float dt = 0.1f) {
        return AIScriptInst_Update(&sys, nullptr, &creature, &creature.script, dt, 1);
    }
    const char* StateName() const {
        return creature.script.state ? creature.script.state->name : "";
    }

    AISys sys;
    AICreature creature;
};

TEST_F(ScriptRunnerKit, IfBlocksDoNotNestAndTransitionsFollowTheActionsInOneUpdate) {
    Run(R"(
STATE Base
{
    CONDITIONS
    {
        IF KitValue 1 == 1 goto Done
    }
    ACTIONS
    {
        If KitValue 0 == 1
            KitAct a
            If KitValue 0 == 0
                KitAct b
            EndIf
            KitAct c
        EndIf
        KitAct d
    }
}
STATE Done
{
}
)");
    ScriptKit_Values[1] = 1.0f;
    EXPECT_EQ(Update(), 1);
    // The failed outer If skips to the inner EndIf.
    EXPECT_EQ(ScriptKit_Log, "KitAct(c)KitAct(d)");
    EXPECT_STREQ(StateName(), "Done");
}

TEST_F(ScriptRunnerKit, GotoLabelCostsOneUpdate) {
    Run(R"(
STATE Base
{
    ACTIONS
    {
        KitAct a
        GotoLabel there
        KitAct b
        Label there
        KitAct c
    }
}
)");
    Update();
    EXPECT_EQ(ScriptKit_Log, "KitAct(a)");
    Update();
    EXPECT_EQ(ScriptKit_Log, "KitAct(a)KitAct(c)");
}

TEST_F(ScriptRunnerKit, ASetStateActionIsDroppedWhenALineFiresInTheSameUpdate) {
    const char* text = R"(
STATE Base
{
    CONDITIONS
    {
        IF KitValue 0 == 1 goto Line
    }
    ACTIONS
    {
        SetState Pending
    }
}
STATE Pending
{
}
STATE Line
{
}
)";
    Run(text);
    EXPECT_EQ(Update(), 0);
    Update();
    EXPECT_STREQ(StateName(), "Pending");

    Run(text);
    ScriptKit_Values[0] = 1.0f;
    EXPECT_EQ(Update(), 1);
    Update();
    EXPECT_STREQ(StateName(), "Line");
}

TEST_F(ScriptRunnerKit, TheTimerRunsOnOverStatesAndAReturnLineNeedsAReturnState) {
    Run(R"(
STATE Base
{
    CONDITIONS
    {
        IF KitValue 0 == 1 return
        IF KitValue 2 == 1 goto Next
    }
}
STATE Next
{
    CONDITIONS
    {
        IF Timer > 0.5 goto Late
    }
}
STATE Late
{
}
)");
    ScriptKit_Values[0] = 1.0f;
    EXPECT_EQ(Update(0.3f), 0);  // the return line fires without effect
    EXPECT_STREQ(StateName(), "Base");
    ScriptKit_Values[0] = 0.0f;
    ScriptKit_Values[2] = 1.0f;
    EXPECT_EQ(Update(0.3f), 1);
    EXPECT_STREQ(StateName(), "Next");
    EXPECT_EQ(Update(0.0f), 1);
    EXPECT_STREQ(StateName(), "Late");
}

TEST_F(ScriptRunnerKit, AReferencedScriptRunsUntilItIsBackInBase) {
    ScriptKit_Compile("helper", R"(
PARAM 0 Speed 5
STATE Base
{
    CONDITIONS
    {
        IF KitValue 0 == 1 goto Work
    }
}
STATE Work
{
    CONDITIONS
    {
        IF KitValue 1 == 1 goto Base
    }
    ACTIONS
    {
        KitAct working
    }
}
STATE ReferenceReturn
{
    ACTIONS
    {
        KitAct back
    }
}
)",
                      &sys);
    Run(R"(
PARAM 0 Speed 2
REFERENCESCRIPT
{
    Script=helper
    ReturnState=Home
}
STATE Base
{
}
STATE Home
{
}
)");
    EXPECT_EQ(Update(), 0);
    ScriptKit_Values[0] = 1.0f;
    EXPECT_EQ(Update(), 1);
    EXPECT_STREQ(StateName(), "Work");
    EXPECT_EQ(creature.script.params[0], 5.0f);
    ScriptKit_Values[0] = 0.0f;
    ScriptKit_Values[1] = 1.0f;
    EXPECT_EQ(Update(), 1);  // Work ran and went back to Base
    Update();
    EXPECT_EQ(ScriptKit_Log, "KitAct(working)KitAct(back)");
    EXPECT_STREQ(StateName(), "Home");
    EXPECT_EQ(creature.script.refCount, 0);
    EXPECT_EQ(creature.script.params[0], 2.0f);
}

// ---------------------------------------------------------------------------
// Condition values, chains and the If family through compiled scripts

TEST_F(ScriptRunnerKit, TransitionValuesCompareWithinTheirTolerance) {
    struct Case {
        const char* lines;
        float timer;
        float opponent;  // below 0: no opponent
        const char* state;
    };
    const Case cases[] = {
        {"IF Timer >= 5 goto X", 4.999995f, -1.0f, "X"},
        {"IF Timer >= 5 goto X", 4.9999f, -1.0f, "Base"},
        {"IF OpponentRange = 3 goto X", 0.0f, 3.000004f, "X"},
        {"IF OpponentRange = 3 goto X", 0.0f, 3.0001f, "Base"},
        // The second line compares the range the first one measured.
        {"IF OpponentRange < 5 goto X\nIF PreviousResult > 2 goto Y", 0.0f, 7.0f, "Y"},
        {"IF OpponentRange < 5 goto X\nIF PreviousResult > 2 goto Y", 0.0f, 1.0f, "X"},
    };
    AICreature opponent{};
    AICreature_Init(&opponent);
    for (const Case& c : cases) {
        const std::string text = std::string("STATE Base\n{\nCONDITIONS\n{\n") + c.lines +
                                 "\n}\n}\nSTATE X\n{\n}\nSTATE Y\n{\n}\n";
        Run(text.c_str());
        creature.script.stateTimer = c.timer;
        creature.opponent = c.opponent < 0.0f ? nullptr : &opponent;
        creature.opponentDistance = c.opponent;
        Update(0.0f);
        EXPECT_STREQ(StateName(), c.state) << c.lines << " " << c.timer << " " << c.opponent;
    }
}

TEST_F(ScriptRunnerKit, AnAndChainFiresOnlyWhenAllHoldAndStopsAtItsFirstFailure) {
    const char* text = R"(
STATE Base
{
    CONDITIONS
    {
        IF KitValue 0 = 1 and
        IF KitValue 1 = 1 and
        IF KitValue 2 = 1 goto X
    }
}
STATE X
{
}
)";
    for (int32_t bits = 0; bits < 8; ++bits) {
        Run(text);
        // A line that fails gives a value of its own: the last value tested
        // tells how far the chain went.
        for (int32_t i = 0; i < 3; ++i)
            ScriptKit_Values[i] = (bits >> i) & 1 ? 1.0f : 10.0f * float(i + 1);
        Update(0.0f);
        const int32_t failed = (bits & 1) == 0 ? 0 : (bits & 2) == 0 ? 1 : (bits & 4) == 0 ? 2 : -1;
        EXPECT_STREQ(StateName(), failed < 0 ? "X" : "Base") << bits;
        if (failed >= 0) {
            EXPECT_EQ(AIScript_LastTestValue(), 10.0f * float(failed + 1)) << bits;
        }
    }
}

TEST_F(ScriptRunnerKit, TheIfFamilyChoosesTheStepsThatRun) {
    const char* const ifElse =
        "If KitValue 0 == 1\nKitAct then\nElse\nKitAct else\nEndIf\nKitAct after";
    const char* const orIf = "If KitValue 0 == 1\nOrIf KitValue 1 == 1\nKitAct body\nEndIf";
    const char* const andIf = "If KitValue 0 == 1\nAndIf KitValue 1 == 1\nKitAct body\nEndIf";
    const char* const elseIf =
        "If KitValue 0 == 1\nKitAct a\nElseIf KitValue 1 == 1\nKitAct b\nElse\nKitAct c\nEndIf";
    // An If on a condition no table holds tests false.
    const char* const unknown = "If NoSuchCondition == 0\nKitAct a\nElse\nKitAct b\nEndIf";
    struct Values {
        float v0, v1;
        const char* log;  // null: no more runs
    };
    struct Case {
        const char* actions;
        Values runs[3];
    };
    const Case cases[] = {
        {ifElse, {{0, 0, "KitAct(else)KitAct(after)"}, {1, 0, "KitAct(then)KitAct(after)"}}},
        {orIf, {{0, 1, "KitAct(body)"}, {0, 0, ""}, {1, 0, "KitAct(body)"}}},
        {andIf, {{1, 0, ""}, {1, 1, "KitAct(body)"}, {0, 1, ""}}},
        {elseIf, {{0, 1, "KitAct(b)"}, {1, 1, "KitAct(a)"}, {0, 0, "KitAct(c)"}}},
        {unknown, {{0, 0, "KitAct(b)"}}},
    };
    for (const Case& c : cases) {
        const std::string text =
            std::string("STATE Base\n{\nACTIONS\n{\n") + c.actions + "\n}\n}\n";
        for (const Values& run : c.runs) {
            if (!run.log)
                break;
            Run(text.c_str());
            ScriptKit_Log.clear();
            ScriptKit_Values[0] = run.v0;
            ScriptKit_Values[1] = run.v1;
            Update();
            EXPECT_EQ(ScriptKit_Log, run.log) << c.actions << " / " << run.v0 << " " << run.v1;
        }
    }
}

TEST_F(ScriptRunnerKit, ALowerPriorityInterruptIsIgnored) {
    Run(R"(
STATE Base
{
    ACTIONS
    {
        SetInterrupt priority=3 state=Flee time=0.25
        SetInterrupt priority=2 state=Rest time=0.05
        Idle
    }
}
STATE Flee
{
}
STATE Rest
{
}
)");
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Update(), 1);
    EXPECT_STREQ(StateName(), "Flee");
}

// ---------------------------------------------------------------------------
// Expression values: once per state entry

// "Reach" is known at run time only (with a creature), so compiled lines
// keep it as an expression; every answer is counted.
int32_t g_runnerReachCalls = 0;
float g_runnerReach = 3.0f;
bool RunnerReachHook(AIScript*, AICreature* creature, const char* symbol, float* value) {
    if (!creature || std::strcmp(symbol, "Reach") != 0)
        return false;
    ++g_runnerReachCalls;
    *value = g_runnerReach;
    return true;
}

class ScriptRunnerExprs : public ScriptRunnerKit {
protected:
    void SetUp() override {
        ScriptRunnerKit::SetUp();
        AIHost_SetResolveSymbol(&RunnerReachHook);
        g_runnerReachCalls = 0;
        g_runnerReach = 3.0f;
    }
    // The level script "helper", referenced by the tests' scripts: Base with
    // the one line given (leading to Work when it fires), and Work.
    void Helper(const char* baseLine) {
        const std::string text = std::string("STATE Base\n{\nCONDITIONS\n{\n") + baseLine +
                                 " goto Work\n}\n}\nSTATE Work\n{\n}\n";
        ASSERT_NE(ScriptKit_Compile("helper", text.c_str(), &sys), nullptr);
    }
};

TEST_F(ScriptRunnerExprs, SlottedExpressionsAreEvaluatedOncePerStateEntry) {
    // Four lines take the block's four slots; the fifth has none and is
    // evaluated at each test.
    Run(R"(
STATE Base
{
    CONDITIONS
    {
        IF KitValue 0 > Reach goto Next
        IF KitValue 0 > Reach*2 goto Next
        IF KitValue 0 > Reach*3 goto Next
        IF KitValue 0 > Reach*4 goto Next
        IF KitValue 0 > Reach*5 goto Next
    }
    ACTIONS
    {
        Idle
    }
}
STATE Next
{
}
)");
    for (int32_t frame = 0; frame < 10; ++frame)
        EXPECT_EQ(Update(), 0);
    EXPECT_EQ(g_runnerReachCalls, 5 + 9);

    ASSERT_EQ(AIScriptInst_EnterStateByName(&creature.script, "Base"), 1);
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(g_runnerReachCalls, 14 + 5);

    // The first line keeps the limit drawn at the entry (3), not today's 100.
    g_runnerReach = 100.0f;
    ScriptKit_Values[0] = 50.0f;
    EXPECT_EQ(Update(), 1);
    EXPECT_STREQ(StateName(), "Next");
}

TEST_F(ScriptRunnerExprs, AReferenceCheckLeavesTheStatesExpressionValues) {
    // The referenced script's Base line is computed at every check, in the
    // same block as the state's own lines.
    Helper("IF KitValue 0 > Reach*100");
    Run(R"(
REFERENCESCRIPT
{
    Script=helper
}
STATE Base
{
    CONDITIONS
    {
        IF KitValue 1 > Reach goto Done
    }
}
STATE Done
{
}
)");
    // A check tests the helper's line and, as none fired, refreshes the
    // whole list once more: two answers; the state's line one more, once.
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(g_runnerReachCalls, 3);
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(g_runnerReachCalls, 5);  // only the reference's line again
    ScriptKit_Values[1] = 5.0f;        // 5 > 3, though the helper's line compared 300
    EXPECT_EQ(Update(), 1);
    EXPECT_STREQ(StateName(), "Done");
}

TEST_F(ScriptRunnerExprs, AReferencesKeepTestReadsTheValueOfItsLastCheck) {
    Helper("IF KitValue 0 = 1");
    Run(R"(
REFERENCESCRIPT
{
    Script=helper
    CONDITIONS
    {
        IF KitValue 1 < Reach
    }
}
STATE Base
{
}
)");
    // Each check outside the reference computes its line afresh.
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(g_runnerReachCalls, 1);
    g_runnerReach = 5.0f;
    ScriptKit_Values[0] = 1.0f;
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(g_runnerReachCalls, 2);
    ASSERT_EQ(creature.script.refCount, 1);

    // Inside, the keep test compares with the 5 of that check, not today's
    // 100: 4 < 5 keeps the reference, 50 < 5 leaves it.
    g_runnerReach = 100.0f;
    ScriptKit_Values[0] = 0.0f;
    ScriptKit_Values[1] = 4.0f;
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(creature.script.refCount, 1);
    EXPECT_EQ(g_runnerReachCalls, 2);
    ScriptKit_Values[1] = 50.0f;
    Update();
    EXPECT_EQ(creature.script.refCount, 0);
    EXPECT_STREQ(creature.script.script->name, "run");
    // Back outside, the same update's check computes the line again.
    EXPECT_EQ(g_runnerReachCalls, 3);
}

}  // namespace
