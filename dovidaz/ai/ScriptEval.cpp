// Values of AI script words and the evaluation of condition lines.
//
// Expression values of condition lines live in the instance's two blocks
// (mode 0 the state's lines and a referenced script's Base lines, mode 1 the
// lines of references), four slots each, with two bytes: re-evaluate
// (compute the slots of the lines an evaluation reaches) and finish (then
// also those of the lines after the one that fired). Entering a state sets
// only the first byte of block 0, so a state's expressions are computed in
// the first evaluation after the entry and kept for the whole stay; the
// reference check sets both bytes of its block before every evaluation.
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qoexpr.h"
#include "davade/qomath/qorand.h"

#include <cmath>
#include <cstring>

namespace {

// The float the last condition test function returned ("PreviousResult"
// compares it).
float s_scriptEvalLastTest = 0.0f;

// The creature and instance of the expression being evaluated: the
// evaluator's name resolver has no user pointer. Saved and restored around
// each evaluation, so a game hook that evaluates again is safe.
AICreature* s_scriptEvalCreature = nullptr;
AIScriptInst* s_scriptEvalInstance = nullptr;

constexpr float kScriptEvalTolerance = 1e-5f;
constexpr float kScriptEvalMax = 3.4028235e38f;

void ScriptEvalResolveSymbol(const char* name, float* floatOut, int32_t* intOut) {
    float value = 0.0f;
    if (QoStrICmp(name, "Rand") == 0) {
        value = QoRandFloat();
    } else if (QoStrICmp(name, "false") == 0) {
        value = 0.0f;
    } else if (QoStrICmp(name, "true") == 0) {
        value = 1.0f;
    } else if (QoStrICmp(name, "max") == 0) {
        value = kScriptEvalMax;
    } else {
        // Copies: the hook may evaluate further values and move the statics.
        AICreature* creature = s_scriptEvalCreature;
        AIScriptInst* instance = s_scriptEvalInstance;
        float answer = 0.0f;
        AIScript* script = instance != nullptr ? instance->script : nullptr;
        if (AIHost_ResolveSymbol != nullptr &&
            AIHost_ResolveSymbol(script, creature, name, &answer)) {
            value = answer;
        } else {
            value = AIScript_GetParam(instance, name);
        }
    }
    if (floatOut != nullptr) {
        *floatOut = value;
    }
    if (intOut != nullptr) {
        *intOut = static_cast<int32_t>(value);
    }
}

// Whether the text is an expression rather than a plain number: it holds
// '/' or a byte from 0x3A to 0xD2 (letters, comparisons, ...).
bool ScriptEvalIsExpression(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        if (*p == 0x2F || (*p >= 0x3A && *p <= 0xD2)) {
            return true;
        }
    }
    return false;
}

// The parameter index a "param<digits>" text names (any case), or -1: no
// "param", no digit after it, or an index above 3.
int32_t ScriptEvalParamIndex(const char* text) {
    const char* at = QoStrIStr(text, "param");
    if (at == nullptr) {
        return -1;
    }
    at += 5;
    if (*at < '0' || *at > '9') {
        return -1;
    }
    int32_t index = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        index = index * 10 + (*at - '0');
        if (index > 3) {
            return -1;
        }
    }
    return index;
}

AIScriptExprBlock* ScriptEvalBlock(AIScriptInst* instance, int32_t mode) {
    return mode == 1 ? &instance->referenceExprs : &instance->transitionExprs;
}

// A line with a slotted expression: its value computed into the block's
// slot. The compiled line is shared by every instance and is not written.
// Lines past the block's slots have none: they are evaluated at each test
// instead (AIScript_TestCondition), so a state may hold more expression
// lines than a block has slots.
void ScriptEvalIntoSlot(AIScriptCondition* line, AIScriptExprBlock* block, AICreature* creature,
                        AIScriptInst* instance) {
    if ((line->flags & kAIScriptCondExpr) == 0 || line->slot >= kAIScriptExprSlots) {
        return;
    }
    block->values[line->slot] = AIScript_EvalValue(creature, instance, line->expression);
}

// Whether the load-time evaluation met a symbol the game's hook left
// unanswered: any one such symbol leaves the text for run time (a frozen 0
// in its place would be a wrong constant).
bool s_scriptEvalUnresolved = false;

// The load-time symbol callback: only the game's hook answers, without
// script or creature; an unanswered symbol counts 0.
void ScriptEvalLoadTimeSymbol(const char* name, float* floatOut, int32_t* intOut) {
    float value = 0.0f;
    const bool unresolved =
        AIHost_ResolveSymbol == nullptr || !AIHost_ResolveSymbol(nullptr, nullptr, name, &value);
    if (unresolved) {
        value = 0.0f;
        s_scriptEvalUnresolved = true;
    }
    if (floatOut != nullptr) {
        *floatOut = value;
    }
    if (intOut != nullptr) {
        *intOut = static_cast<int32_t>(value);
    }
}

}  // namespace

// The value of a "key=value" argument word (see AIScript.h).
const char* AIScript_WordValue(const char* word, const char* key) {
    if (!word || !key)
        return nullptr;
    const char* at = QoStrIStr(word, key);
    if (!at)
        return nullptr;
    const char* value = at + std::strlen(key);
    // The character after the key is its "="; a key that ends the word has
    // an empty value.
    return *value ? value + 1 : value;
}

int32_t AIScript_ParamIndex(const AIScript* script, const char* text) {
    if (text == nullptr) {
        return -1;
    }
    const int32_t index = ScriptEvalParamIndex(text);
    return index >= 0 ? index : AIScript_ParamByName(script, text);
}

int32_t AIScript_ParamByName(const AIScript* script, const char* text) {
    if (script == nullptr || text == nullptr) {
        return -1;
    }
    for (int32_t i = 0; i < 4; ++i) {
        const char* name = script->params[i].name;
        if (name != nullptr && QoStrICmp(name, text) == 0) {
            return i;
        }
    }
    return -1;
}

// The condition operator as a number, or -1 for a word that is none.
int32_t AIScript_Operator(const char* word) {
    static const char* const kOps[] = {"=", "<", ">", "<=", ">=", "!="};
    if (word == nullptr) {
        return -1;
    }
    if (QoStrCmp(word, "==") == 0) {
        return kAIScriptOpEqual;
    }
    for (int32_t i = 0; i < 6; ++i) {
        if (QoStrCmp(word, kOps[i]) == 0) {
            return i;
        }
    }
    return -1;
}

float AIScript_EvalValue(AICreature* creature, AIScriptInst* instance, const char* text) {
    if (text == nullptr) {
        return 0.0f;
    }
    if (!ScriptEvalIsExpression(text)) {
        return QoAToF(text);
    }
    AICreature* const savedCreature = s_scriptEvalCreature;
    AIScriptInst* const savedInstance = s_scriptEvalInstance;
    s_scriptEvalCreature = creature;
    s_scriptEvalInstance = instance;
    const float value = QoEvalFloatWith(text, &ScriptEvalResolveSymbol);
    s_scriptEvalCreature = savedCreature;
    s_scriptEvalInstance = savedInstance;
    return value;
}

float AIScript_GetParam(AIScriptInst* instance, const char* text) {
    if (text == nullptr) {
        return 0.0f;
    }
    if (instance != nullptr) {
        const int32_t index = AIScript_ParamIndex(instance->script, text);
        if (index >= 0) {
            return instance->params[index];
        }
    }
    return QoAToF(text);
}

bool AIScript_TestCondition(AISys* sys, AIScriptInst* instance, AICreature* creature,
                            AIScriptCondition* line, int32_t mode) {
    if (line == nullptr || line->def == nullptr) {
        return false;
    }
    float left = s_scriptEvalLastTest;
    if (line->def->test != nullptr) {
        left = line->def->test(sys, instance, creature, line->argument, line->prepared);
        s_scriptEvalLastTest = left;
    }

    float right = line->value;
    if ((line->flags & kAIScriptCondExpr) != 0) {
        if (instance != nullptr && line->slot < kAIScriptExprSlots) {
            AIScriptExprBlock* block = ScriptEvalBlock(instance, mode);
            if (block->reevaluate != 0) {
                block->values[line->slot] =
                    AIScript_EvalValue(creature, instance, line->expression);
            }
            right = block->values[line->slot];
        } else {
            // Beyond the block's four slots (or without an instance) there is
            // nowhere to keep the value: it is evaluated at each test.
            right = AIScript_EvalValue(creature, instance, line->expression);
        }
    } else if ((line->flags & kAIScriptCondParam) != 0) {
        right = instance != nullptr && line->slot < 4 ? instance->params[line->slot] : 0.0f;
    }

    switch (line->op) {
        case kAIScriptOpEqual:
            return std::fabs(left - right) <= kScriptEvalTolerance;
        case kAIScriptOpLess:
            return left < right;
        case kAIScriptOpGreater:
            return left > right;
        case kAIScriptOpLessEqual:
            return left <= right + kScriptEvalTolerance;
        case kAIScriptOpGreaterEqual:
            return left >= right - kScriptEvalTolerance;
        case kAIScriptOpNotEqual:
            return std::fabs(left - right) > kScriptEvalTolerance;
        default:
            return false;
    }
}

void AIScript_RefreshExpressions(AIScriptCondition* from, int32_t mode, AIScriptCondition* first,
                                 AICreature* creature, AIScriptInst* instance) {
    if (instance == nullptr) {
        return;
    }
    AIScriptExprBlock* block = ScriptEvalBlock(instance, mode);
    if (block->finish == 0) {
        return;
    }
    if (block->reevaluate != 0) {
        for (AIScriptCondition* rest = from != nullptr ? from->next : first; rest != nullptr;
             rest = rest->next) {
            ScriptEvalIntoSlot(rest, block, creature, instance);
        }
    }
    block->finish = 0;
}

AIScriptCondition* AIScript_EvalConditions(int32_t mode, AISys* sys, AIScriptCondition* first,
                                           AICreature* creature, AIScriptInst* instance) {
    if (instance == nullptr || first == nullptr) {
        return nullptr;
    }
    AIScriptExprBlock* block = ScriptEvalBlock(instance, mode);
    AIScriptCondition* fired = nullptr;
    AIScriptCondition* line = first;
    while (line != nullptr) {
        const bool holds =
            line->def != nullptr && AIScript_TestCondition(sys, instance, creature, line, mode);
        if (holds) {
            if ((line->flags & kAIScriptCondAnd) == 0) {
                fired = line;
                break;
            }
            line = line->next;
            continue;
        }
        // Pass over the rest of the "and" chain, up to and including its
        // first line not marked "and": those lines are not tested, only their
        // slots filled while the block is being refreshed.
        AIScriptCondition* over = line;
        while (over != nullptr && (over->flags & kAIScriptCondAnd) != 0) {
            over = over->next;
            if (over != nullptr && block->reevaluate != 0) {
                ScriptEvalIntoSlot(over, block, creature, instance);
            }
        }
        line = over != nullptr ? over->next : nullptr;
    }

    AIScript_RefreshExpressions(fired, mode, first, creature, instance);
    block->reevaluate = 0;
    return fired;
}

bool AIScript_TestIf(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                     int32_t count) {
    if (words == nullptr || count < 1 || words[0] == nullptr) {
        return false;
    }
    // A first word that names no condition of either table tests false: an
    // "If" on it skips its steps, as a misspelt condition should not run them.
    const AIScriptConditionDef* def = AIScript_FindCondition(words[0]);
    if (def == nullptr) {
        return false;
    }
    AIScriptCondition line{};
    line.def = def;

    int32_t at = 1;
    const char* word = at < count ? words[at] : nullptr;
    int32_t op = AIScript_Operator(word);
    if (op < 0 && word != nullptr) {
        line.argument = words[at];
        ++at;
        op = AIScript_Operator(at < count ? words[at] : nullptr);
    }
    line.op = static_cast<uint8_t>(op < 0 ? kAIScriptOpEqual : op);
    ++at;

    // The value: a parameter, else evaluated now as the compiler would (a
    // missing value word as the empty text, like the compiler's last word of
    // a line, so that "If GotOpponent" tests what "IF GotOpponent" does); an
    // expression the game cannot resolve without a creature is evaluated
    // at this test in no slot (the block's slots hold the state's own
    // condition lines, whose values an inline test must neither read nor
    // overwrite).
    char* value = at < count ? words[at] : nullptr;
    const int32_t param =
        value != nullptr
            ? AIScript_ParamIndex(instance != nullptr ? instance->script : nullptr, value)
            : -1;
    if (param >= 0) {
        line.flags |= kAIScriptCondParam;
        line.slot = static_cast<uint8_t>(param);
    } else {
        bool resolved = false;
        line.value = AIScript_EvalLoadTime(value != nullptr ? value : "", &resolved);
        if (!resolved && value != nullptr) {
            line.flags |= kAIScriptCondExpr;
            line.expression = value;
            line.slot = kAIScriptNoSlot;
        }
    }

    if (def->parse != nullptr) {
        line.prepared =
            def->parse(sys, line.argument, instance != nullptr ? instance->script : nullptr);
    }
    return AIScript_TestCondition(sys, instance, creature, &line, 0);
}

float AIScript_EvalLoadTime(const char* text, bool* resolved) {
    s_scriptEvalUnresolved = false;
    const float value = text != nullptr ? QoEvalFloatWith(text, &ScriptEvalLoadTimeSymbol) : 0.0f;
    if (resolved != nullptr) {
        *resolved = !s_scriptEvalUnresolved;
    }
    return value;
}

float AIScript_LastTestValue() { return s_scriptEvalLastTest; }

void AIScriptEvalResetForTests() {
    s_scriptEvalLastTest = 0.0f;
    s_scriptEvalCreature = nullptr;
    s_scriptEvalInstance = nullptr;
    s_scriptEvalUnresolved = false;
    AIScript_SetStateChangeInstance(nullptr);
}
