// AI script updates against the bare tests they make: 500 creatures, each
// running one of three compiled scripts (four states each, two or three
// condition lines a state, an and-chain among them, three actions a state of
// which the last keeps running):
//   - BM_ScriptUpdates: AIScriptInst_Update for each of the 500 creatures
//     (references checked; actions, interrupt and transitions as they come);
//   - BM_PlainConditionLoop: the condition lines of each creature's current
//     state tested in a plain loop (the same test functions, compare and
//     and-chain), taking the first line that holds (and resetting the timer
//     as the states' first action does), without the interpreter.
// Counter "updates" (creature updates a second). The program prints the
// ratio at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bench/support/counter_reporter.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"

namespace {

// Registers a few tiny conditions and actions, compiles three scripts that use them, and runs one
// script instance per creature. The interpreter and the plain loop work on the same global
// creatures, values and instances. Neither puts them back, so every iteration carries on from
// where the last one stopped. The plain loop calls the compiled lines' own test functions but
// changes only the state timer, while the current state and the creature's values stay as they
// are.
constexpr int32_t kAIScriptRunBenchCreatures = 500;
constexpr float kAIScriptRunBenchFrame = 1.0f / 30.0f;
constexpr size_t kAIScriptRunBenchArena = 1u << 20;
constexpr char kAIScriptRunBenchCounter[] = "updates";

AICreature g_aiScriptRunBenchCreatures[kAIScriptRunBenchCreatures];
float g_aiScriptRunBenchValues[kAIScriptRunBenchCreatures][4];

// Valid only for a pointer into the global array, since the index is the distance from its first
// element.
int32_t AIScriptRunBenchIndex(const AICreature* creature) {
    return int32_t(creature - g_aiScriptRunBenchCreatures);
}

// "BenchValue <digit>": the creature's value of that digit.
float AIScriptRunBenchValue(AISys*, AIScriptInst*, AICreature* creature, const char* argument,
                            AIScriptArg) {
    // Looks at the first character only and falls back to value 0: "2" reads value 2, while "7" or
    // a null argument reads value 0.
    const int32_t d = argument && argument[0] >= '0' && argument[0] <= '3' ? argument[0] - '0' : 0;
    return creature ? g_aiScriptRunBenchValues[AIScriptRunBenchIndex(creature)][d] : 0.0f;
}

float AIScriptRunBenchTimer(AISys*, AIScriptInst* instance, AICreature*, const char*, AIScriptArg) {
    return instance ? instance->stateTimer : 0.0f;
}

// The names must match the words AIScriptRunBenchText writes; a row of nulls ends the table.
const AIScriptConditionDef g_aiScriptRunBenchConditions[] = {
    {"BenchValue", AIScriptRunBenchValue, nullptr},
    {"BenchTimer", AIScriptRunBenchTimer, nullptr},
    {nullptr, nullptr, nullptr},
};

int32_t AIScriptRunBenchReset(AISys*, AIScriptInst* instance, AICreature*, char**, int32_t, int32_t,
                              float) {
    // Restarts the time that BenchTimer reads, so the limits in the conditions count from the
    // moment this action runs.
    instance->stateTimer = 0.0f;
    return 1;
}

// Moves the creature's first value along; finished at once.
int32_t AIScriptRunBenchStep(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t, int32_t,
                             float dt) {
    // Only value 0 moves, wrapping within 0 to 1: 0.98 plus 1/30 becomes about 0.013. Value 1
    // keeps its starting number, so a creature that begins with it below 0.25 passes that
    // condition whenever the line is tested.
    float& v = g_aiScriptRunBenchValues[AIScriptRunBenchIndex(creature)][0];
    v += dt;
    if (v > 1.0f)
        v -= 1.0f;
    return 1;
}

// Runs for the action timer's first second.
int32_t AIScriptRunBenchHold(AISys*, AIScriptInst* instance, AICreature*, char**, int32_t, int32_t,
                             float dt) {
    instance->actionTimer += dt;
    // Returns 0, still running, until the summed time passes one second, which takes about thirty
    // steps of 1/30.
    return instance->actionTimer > 1.0f;
}

AIScriptActionDef g_aiScriptRunBenchActions[] = {
    {"BenchReset", AIScriptRunBenchReset, 0},
    {"BenchStep", AIScriptRunBenchStep, 0},
    {"BenchHold", AIScriptRunBenchHold, 0},
    {nullptr, nullptr, 0},
};

// Four states; the script's number n picks its thresholds.
int32_t AIScriptRunBenchText(char* out, size_t size, int32_t n) {
    // The buffer must hold the whole text, about 930 characters for four states, because snprintf
    // returns the untruncated length and the remaining size is worked out from it.
    const char* names[4] = {"Base", "Walk", "Look", "Rest"};
    int32_t length = 0;
    for (int32_t s = 0; s < 4; ++s) {
        // Cycles through 0.5, 0.75 and 1.0: n = 1 and s = 2 give 3 % 3 = 0, so 0.5. The value is
        // compared with 0.9 times this, because value 0 never exceeds 1 and a bound of 1.0 could
        // not be passed.
        const float limit = 0.5f + 0.25f * float((n + s) % 3);
        length += std::snprintf(
            out + length, size - size_t(length),
            "STATE %s\n{\n  CONDITIONS\n  {\n"
            "    IF BenchValue 0 > %.2f and\n"
            "    IF BenchTimer > %.2f goto %s\n"
            "    IF BenchValue 1 < 0.25 goto %s\n"
            "    IF BenchTimer > 4 goto Base\n"
            "  }\n  ACTIONS\n  {\n    BenchReset\n    BenchStep\n    BenchHold\n  }\n}\n",
            names[s], limit * 0.9f, limit, names[(s + 1) % 4], names[(s + 2) % 4]);
    }
    return length;
}

struct AIScriptRunBenchWorld {
    AIScriptRunBenchWorld() {
        AIScriptResetForTests();
        // Both tables are registered before any text is compiled or linked, so that the Bench
        // names in the scripts can be found.
        AIScript_RegisterGameConditions(g_aiScriptRunBenchConditions);
        AIScript_RegisterGameActions(g_aiScriptRunBenchActions);
        // The scripts and their names are built inside this block, so it has to stay allocated
        // while any creature runs one of them.
        arena = new uint8_t[kAIScriptRunBenchArena];
        // The bytes become an AIScript by a cast alone, with no constructor run here, so they
        // start from zero.
        std::memset(arena, 0, kAIScriptRunBenchArena);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
        const uintptr_t end = cursor + kAIScriptRunBenchArena;
        const char* names[3] = {"guard", "patrol", "idler"};
        for (int32_t n = 0; n < 3; ++n) {
            char text[4096];
            const int32_t length = AIScriptRunBenchText(text, sizeof(text), n);
            auto* script =
                static_cast<AIScript*>(AIScript_ArenaTake(&cursor, end, sizeof(AIScript)));
            if (!script)
                continue;
            script->name = AIScript_ArenaText(&cursor, end, names[n]);
            if (QoFPar* parser = QoFParOpenText(names[n], text, length)) {
                AIScript_CompileBody(&cursor, end, parser, script);
                QoFParClose(parser);
            }
            // Waits until the whole body is compiled, because a goto may name a state further
            // down: Base leads to Walk and Look.
            AIScript_ResolveTargets(script);
            AIScriptList_Append(AIScript_GlobalList(), script);
            scripts[n] = script;
        }
        // Comes after the loop so that all the scripts are in the global list, and before any
        // instance is started on them.
        AIScript_LinkAll(&sys);
        uint32_t seed = 4711;
        for (int32_t i = 0; i < kAIScriptRunBenchCreatures; ++i) {
            AICreature* c = &g_aiScriptRunBenchCreatures[i];
            AICreature_Init(c);
            for (float& v : g_aiScriptRunBenchValues[i]) {
                seed = seed * 1664525u + 1013904223u;
                // The top 24 bits divided by 2^24 give a value from 0 up to but not including 1;
                // 24 bits fit a float exactly, so nothing rounds up to 1.
                v = float(seed >> 8) / float(1u << 24);
            }
            // The instance lies inside the creature, so AICreature_Init has to come first. The
            // scripts are dealt out in turn, to 167, 167 and 166 creatures.
            AIScriptInst_Start(&sys, c, &c->script, nullptr, nullptr, nullptr, false,
                               scripts[i % 3], nullptr);
        }
    }

    AISys sys;
    uint8_t* arena = nullptr;
    AIScript* scripts[3] = {};
};

// Built on the first call, which both benchmarks make before their timed loop, so the set-up isn't
// measured.
AIScriptRunBenchWorld& AIScriptRunBenchShared() {
    static AIScriptRunBenchWorld world;
    return world;
}

// One line's comparison as the evaluation makes it (tolerance 1e-5).
bool AIScriptRunBenchCompare(float l, uint8_t op, float r) {
    // Equality and the two inclusive comparisons allow the tolerance, the strict ones don't:
    // 1.000005 counts as at most 1, yet also as greater than 1. An unknown operator never holds.
    switch (op) {
        case kAIScriptOpEqual:
            return (l > r ? l - r : r - l) <= 1e-5f;
        case kAIScriptOpLess:
            return l < r;
        case kAIScriptOpGreater:
            return l > r;
        case kAIScriptOpLessEqual:
            return l <= r + 1e-5f;
        case kAIScriptOpGreaterEqual:
            return l >= r - 1e-5f;
        case kAIScriptOpNotEqual:
            return (l > r ? l - r : r - l) > 1e-5f;
        default:
            return false;
    }
}

void BM_ScriptUpdates(benchmark::State& state) {
    AIScriptRunBenchWorld& w = AIScriptRunBenchShared();
    int64_t transitions = 0;
    for (auto _ : state) {
        for (AICreature& c : g_aiScriptRunBenchCreatures)
            transitions +=
                AIScriptInst_Update(&w.sys, nullptr, &c, &c.script, kAIScriptRunBenchFrame, 1);
    }
    // The mean number of transitions in one pass over all 500 creatures.
    state.counters["transitions"] = double(transitions) / double(state.iterations());
    state.counters[kAIScriptRunBenchCounter] = benchmark::Counter(
        double(state.iterations()) * kAIScriptRunBenchCreatures, benchmark::Counter::kIsRate);
}

void BM_PlainConditionLoop(benchmark::State& state) {
    AIScriptRunBenchWorld& w = AIScriptRunBenchShared();
    int64_t fired = 0;
    for (auto _ : state) {
        for (AICreature& c : g_aiScriptRunBenchCreatures) {
            AIScriptInst* in = &c.script;
            // Without the interpreter nothing else advances the timer here, and the BenchTimer
            // lines would stop coming true.
            in->stateTimer += kAIScriptRunBenchFrame;
            if (!in->state)
                continue;
            // True means that no term of the current and-chain has failed; it starts true so that
            // the first line is tested.
            bool chain = true;
            for (AIScriptCondition* line = in->state->conditions.head; line; line = line->next) {
                // After a failed term the rest of the chain is not tested, so its functions aren't
                // called.
                if (chain) {
                    const AIScriptConditionDef* def = line->def;
                    const float l = def && def->test
                                        ? def->test(&w.sys, in, &c, line->argument, line->prepared)
                                        : 0.0f;
                    chain = AIScriptRunBenchCompare(l, line->op, line->value);
                }
                // The line isn't the end of its chain, so the result so far goes on to the next
                // one.
                if (line->flags & kAIScriptCondAnd)
                    continue;
                if (chain) {
                    // What the next state's first action would do.
                    in->stateTimer = 0.0f;
                    ++fired;
                    // The first chain that holds wins. The state itself is not changed, so the
                    // next iteration tests the same lines again.
                    break;
                }
                // A failed chain must not block the next line. With value 0 at 0.3 against 0.45,
                // the timer line is skipped, and the test of value 1 then starts afresh.
                chain = true;
            }
        }
    }
    state.counters["fired"] = double(fired) / double(state.iterations());
    state.counters[kAIScriptRunBenchCounter] = benchmark::Counter(
        double(state.iterations()) * kAIScriptRunBenchCreatures, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ScriptUpdates)->Unit(benchmark::kMicrosecond);
// Benchmarks run in the order they are registered, so in a full run this one tests the states that
// the script updates left the creatures in.
BENCHMARK(BM_PlainConditionLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchCounterReporter reporter(kAIScriptRunBenchCounter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The plain loop's rate is divided by the interpreter's, which gives the interpreter's time as
    // a multiple of the loop's: 300 against 100 prints 3.00.
    if (const double ratio = reporter.Ratio("BM_PlainConditionLoop", "BM_ScriptUpdates"); ratio > 0)
        std::printf(
            "500 creatures: a script update takes %.2f x the time of testing its state's "
            "conditions in a plain loop\n",
            ratio);
    benchmark::Shutdown();
    return 0;
}
