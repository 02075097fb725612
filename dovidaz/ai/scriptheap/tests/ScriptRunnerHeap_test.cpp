// Script updates take no heap memory: compiled scripts with the built-in
// actions (If blocks, labels, the return state, SetState), a referenced
// script entered and left, interrupts and state changes from outside, run
// for many updates. Operator new is counted for this program, which has no
// other tests: the counting pair stays out of the other AI tests' programs.
#include "davade/qocore/qomem.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "tools/testsupport/qo_counting_new.h"

#include <gtest/gtest.h>

#include <cstring>

// The counting header replaces the plain pair; the AI code also takes
// memory through the nothrow and array forms, which must meet the same free.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    g_qoCountingNews.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept {
    return operator new(n, tag);
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

alignas(16) uint8_t g_runnerHeapArena[1u << 18];
float g_runnerHeapValues[4];
int32_t g_runnerHeapSteps;

float RunnerHeapValue(AISys*, AIScriptInst*, AICreature*, const char* argument, AIScriptArg) {
    const int32_t d = argument && argument[0] >= '0' && argument[0] <= '3' ? argument[0] - '0' : 0;
    return g_runnerHeapValues[d];
}

const AIScriptConditionDef g_runnerHeapConditions[] = {
    {"HeapValue", RunnerHeapValue, nullptr},
    {nullptr, nullptr, nullptr},
};

int32_t RunnerHeapStep(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t, float) {
    ++g_runnerHeapSteps;
    return 1;
}

// Still running for its first two calls.
int32_t RunnerHeapHold(AISys*, AIScriptInst* instance, AICreature*, char**, int32_t, int32_t,
                       float) {
    return ++instance->scratchCounters[0] > 2;
}

AIScriptActionDef g_runnerHeapActions[] = {
    {"HeapStep", RunnerHeapStep, 0},
    {"HeapHold", RunnerHeapHold, 0},
    {nullptr, nullptr, 0},
};

const char kRunnerHeapRoot[] = R"(
PARAM 0 Speed 3
REFERENCESCRIPT
{
    Script=heapsub
    ReturnState=Back
    CONDITIONS
    {
        IF HeapValue 1 == 0
    }
}
STATE Base
{
    CONDITIONS
    {
        IF HeapValue 2 == 1 and
        IF Timer > 0.5 goto Walk
    }
    ACTIONS
    {
        SetReturnToState Base
        If HeapValue 3 == 1
            HeapStep
        Else
            HeapStep
            HeapStep
        EndIf
        GotoLabel there
        HeapStep
        Label there
        HeapHold
    }
}
STATE Walk
{
    CONDITIONS
    {
        IF Timer > 0.8 return
    }
    ACTIONS
    {
        ResetTimer
        HeapHold
        SetState Back
    }
}
STATE Back
{
    ACTIONS
    {
        HeapStep
        HeapHold
    }
}
)";

const char kRunnerHeapSub[] = R"(
PARAM 0 Speed 7
STATE Base
{
    CONDITIONS
    {
        IF HeapValue 0 == 1 goto Work
    }
}
STATE Work
{
    CONDITIONS
    {
        IF HeapValue 0 == 0 goto Base
    }
    ACTIONS
    {
        HeapStep
        HeapHold
    }
}
STATE ReferenceReturn
{
    ACTIONS
    {
        HeapStep
    }
}
)";

AIScript* RunnerHeapCompile(uintptr_t* cursor, uintptr_t end, const char* name, const char* text) {
    auto* script = static_cast<AIScript*>(AIScript_ArenaTake(cursor, end, sizeof(AIScript)));
    if (!script)
        return nullptr;
    script->name = AIScript_ArenaText(cursor, end, name);
    if (QoFPar* parser = QoFParOpenText(name, text, int32_t(std::strlen(text)))) {
        AIScript_CompileBody(cursor, end, parser, script);
        QoFParClose(parser);
    }
    AIScript_ResolveTargets(script);
    AIScriptList_Append(AIScript_GlobalList(), script);
    return script;
}

TEST(ScriptRunnerHeap, UpdatesTakeNoHeapMemory) {
    AIScriptResetForTests();
    AIPlugsResetForTests();
    AIScript_RegisterGameConditions(g_runnerHeapConditions);
    AIScript_RegisterGameActions(g_runnerHeapActions);
    std::memset(g_runnerHeapArena, 0, sizeof(g_runnerHeapArena));
    uintptr_t cursor = reinterpret_cast<uintptr_t>(g_runnerHeapArena);
    const uintptr_t end = cursor + sizeof(g_runnerHeapArena);
    AIScript* root = RunnerHeapCompile(&cursor, end, "heaproot", kRunnerHeapRoot);
    ASSERT_NE(RunnerHeapCompile(&cursor, end, "heapsub", kRunnerHeapSub), nullptr);
    ASSERT_NE(root, nullptr);
    AISys sys;
    AIScript_LinkAll(&sys);
    ASSERT_NE(root->refs.head, nullptr);
    ASSERT_NE(root->refs.head->script, nullptr);

    AICreature creature;
    AICreature_Init(&creature);
    AIScriptInst* in = &creature.script;
    ASSERT_EQ(
        AIScriptInst_Start(&sys, &creature, in, nullptr, nullptr, nullptr, false, root, nullptr),
        1);
    int32_t references = 0, transitions = 0;
    const uint64_t newsBefore = QoCountingNewCount();
    const int32_t heapBefore = QoMemGetHeapTotal();
    for (int32_t i = 0; i < 3000; ++i) {
        g_runnerHeapValues[0] = float(i % 9 < 4);    // enter the reference, then back to Base
        g_runnerHeapValues[1] = float(i % 23 == 0);  // now and then its keep test fails
        g_runnerHeapValues[2] = float(i % 5 != 0);
        g_runnerHeapValues[3] = float(i % 2);
        if (i % 7 == 0)
            AIScriptInst_SetInterrupt(in, 1, 1, "Back", 0.15f);
        if (i % 13 == 0)
            AIScriptInst_ClearInterrupt(in, "Back");
        if (i % 11 == 0)
            AIScriptInst_SetState(&sys, &creature, in, i % 2 ? "Base" : "Walk");
        if (i % 17 == 0)
            AIScriptInst_RefreshExpressions(in);
        transitions += AIScriptInst_Update(&sys, nullptr, &creature, in, 0.1f, 1);
        references += in->refCount > 0;
    }
    EXPECT_EQ(QoCountingNewCount(), newsBefore);
    EXPECT_EQ(QoMemGetHeapTotal(), heapBefore);
    // The run went through what it is meant to.
    EXPECT_GT(references, 100);
    EXPECT_GT(transitions, 100);
    EXPECT_GT(g_runnerHeapSteps, 1000);
    AIScriptResetForTests();
    AIPlugsResetForTests();
}

}  // namespace
