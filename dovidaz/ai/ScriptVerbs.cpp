// The built-in AI script actions: the table the compiler looks action names
// up in (after the game's own table) and the bodies that belong to the
// navigation library and the scripting layer (the If family, the interrupt,
// the state-change notice). The movement, route, sense and parameter actions
// are in MoveOrders.cpp.
//
// Argument words are "key=value" (the key anywhere in the word, ignoring
// case; AIScript_WordValue) or bare words; values go through
// AIScript_EvalValue. Every action copes with a missing creature, body or
// opponent by doing nothing and returning 1, except FacePlayer and
// FaceOpponent, which face nothing and keep their timer.
//
// Scratch use (the interpreter clears it before each first call):
// actionTimer the time left; scratchCounters[0] Idle's frames left or
// FaceOpponent's "endwhenfacing"; scratchCounters[1] FaceOpponent's
// "nearest_opponent"; faceOffset FaceOpponent's offset; work[0..3] the
// offset point FaceOpponent faces (x, y, z, 1 as floats).
#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/MoveOrders.h"

#include <cmath>
#include <cstring>

namespace {

// Yaw difference (65536 a turn) below which "endwhenfacing" ends FaceOpponent.
constexpr int32_t kScriptVerbsFacing = 910;
// AIBody::shadowFlags: no shadows.
constexpr uint32_t kScriptVerbsNoShadows = 0x2000u;

// "mintime" and "maxtime": true when the word was one of them.
bool ScriptVerbsTimeWord(AICreature* creature, AIScriptInst* instance, const char* word,
                         float* minTime, float* maxTime) {
    if (const char* v = AIScript_WordValue(word, "mintime")) {
        *minTime = AIScript_EvalValue(creature, instance, v);
        return true;
    }
    if (const char* v = AIScript_WordValue(word, "maxtime")) {
        *maxTime = AIScript_EvalValue(creature, instance, v);
        return true;
    }
    return false;
}

// A random duration when no bare time set the timer.
void ScriptVerbsRandomTime(AIScriptInst* instance, float minTime, float maxTime) {
    if (instance->actionTimer == 0.0f && minTime < maxTime)
        instance->actionTimer = minTime + QoRandFloat() * (maxTime - minTime);
}

// The time words of an action's first call: "mintime", "maxtime", the
// action's own key (null: none) and the words without a key (into *bare; not
// read when bare is null).
struct ScriptVerbsTimes {
    float minTime;
    float maxTime;
    float keyed;  // the value of the action's key, 0 without it
};
ScriptVerbsTimes ScriptVerbsReadTimes(AICreature* creature, AIScriptInst* instance, char** words,
                                      int32_t count, const char* key, float* bare) {
    ScriptVerbsTimes times = {};
    for (int32_t i = 0; i < count; ++i) {
        if (ScriptVerbsTimeWord(creature, instance, words[i], &times.minTime, &times.maxTime))
            continue;
        if (const char* v = key ? AIScript_WordValue(words[i], key) : nullptr)
            times.keyed = AIScript_EvalValue(creature, instance, v);
        else if (bare)
            *bare = AIScript_EvalValue(creature, instance, words[i]);
    }
    return times;
}

// 1 on the call where a running timer reaches 0 (it is then 0).
int32_t ScriptVerbsCountDown(AIScriptInst* instance, float dt) {
    if (instance->actionTimer <= 0.0f)
        return 0;
    instance->actionTimer -= dt;
    if (instance->actionTimer > 0.0f)
        return 0;
    instance->actionTimer = 0.0f;
    return 1;
}

bool ScriptVerbsHasFalse(char** words, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (QoStrICmp(words[i], "false") == 0)
            return true;
    return false;
}

// The flag actions: the bit set (or cleared when `set` is false), undone
// when any word is "false".
void ScriptVerbsFlag(uint32_t* bits, uint32_t bit, bool set, char** words, int32_t count) {
    if (ScriptVerbsHasFalse(words, count))
        set = !set;
    *bits = set ? (*bits | bit) : (*bits & ~bit);
}

const VuVec& ScriptVerbsPosition(const AICreature* creature) {
    return creature->body ? creature->body->position : creature->position;
}

// ---- Actions ---------------------------------------------------------------

int32_t ScriptVerbsIdle(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                        int32_t count, int32_t firstCall, float dt) {
    if (!instance)
        return 1;
    if (firstCall) {
        const ScriptVerbsTimes times = ScriptVerbsReadTimes(creature, instance, words, count,
                                                            "frames", &instance->actionTimer);
        if (times.keyed >= 1.0f) {
            instance->scratchCounters[0] =
                times.keyed < 255.0f ? uint8_t(times.keyed) : uint8_t(255);
            return 0;
        }
        ScriptVerbsRandomTime(instance, times.minTime, times.maxTime);
    }
    if (instance->scratchCounters[0])
        return --instance->scratchCounters[0] == 0 ? 1 : 0;
    return ScriptVerbsCountDown(instance, dt);
}

int32_t ScriptVerbsSetState(AISys*, AIScriptInst* instance, AICreature*, char** words,
                            int32_t count, int32_t firstCall, float) {
    if (!instance || !firstCall || count < 1)
        return 0;
    instance->nextState = AIScript_FindState(words[0], instance->script);
    instance->flags &= uint16_t(~kAIScriptInstKeepBlocked);
    for (int32_t i = 1; i < count; ++i)
        if (QoStrICmp(words[i], "KeepBlockedMessages") == 0)
            instance->flags |= kAIScriptInstKeepBlocked;
    return 0;
}

int32_t ScriptVerbsResetTimer(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    if (!instance || !firstCall)
        return 1;
    const ScriptVerbsTimes times =
        ScriptVerbsReadTimes(creature, instance, words, count, "time", nullptr);
    float time = times.keyed;
    if (times.minTime != 0.0f || times.maxTime != 0.0f) {
        const float r1 = QoRandFloat();
        const float r2 = QoRandFloat();
        time = times.maxTime * r2 + times.minTime * (1.0f - r1);
    }
    instance->stateTimer = time;
    return 1;
}

int32_t ScriptVerbsSetCircleDirection(AISys*, AIScriptInst*, AICreature* creature, char** words,
                                      int32_t count, int32_t firstCall, float) {
    if (!creature || !creature->body || !firstCall)
        return 1;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = words[i];
        if (QoStrICmp(word, "Clockwise") == 0)
            creature->moveFlags |= kAIMoveCircleSide;
        else if (QoStrICmp(word, "AntiClockwise") == 0)
            creature->moveFlags &= ~kAIMoveCircleSide;
        else if (QoStrICmp(word, "Reverse") == 0)
            creature->moveFlags ^= kAIMoveCircleSide;
        else if (QoStrICmp(word, "Random") == 0)
            creature->moveFlags = QoRandFloat() > 0.5f ? (creature->moveFlags | kAIMoveCircleSide)
                                                       : (creature->moveFlags & ~kAIMoveCircleSide);
    }
    return 1;
}

int32_t ScriptVerbsFacePlayer(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float dt) {
    if (!instance)
        return 1;
    if (firstCall) {
        const ScriptVerbsTimes times =
            ScriptVerbsReadTimes(creature, instance, words, count, nullptr, &instance->actionTimer);
        ScriptVerbsRandomTime(instance, times.minTime, times.maxTime);
    }
    if (creature && sys && sys->firstPlayer)
        creature->faceTarget = &sys->firstPlayer->position;
    return ScriptVerbsCountDown(instance, dt);
}

// The point FaceOpponent faces: the opponent's position, or with an offset
// o the point o beside it across the line from the creature.
void ScriptVerbsFaceOpponentPoint(AIScriptInst* instance, AICreature* creature,
                                  AICreature* opponent) {
    const VuVec& at = opponent->body->position;
    const float offset = instance->faceOffset;
    if (offset == 0.0f) {
        creature->faceTarget = &opponent->body->position;
        return;
    }
    const VuVec& from = ScriptVerbsPosition(creature);
    const float dx = at.x - from.x;
    const float dz = at.z - from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    float point[4] = {at.x, at.y, at.z, 1.0f};
    // Standing on the opponent leaves no side to offset to: its position.
    if (length > 0.0f) {
        point[0] += offset * dz / length;
        point[2] -= offset * dx / length;
    }
    std::memcpy(instance->work, point, sizeof point);
    creature->faceTarget = instance->work;
}

bool ScriptVerbsFacingOpponent(const AICreature* creature) {
    const AICreature* opponent = creature->opponent;
    if (!creature->body || !opponent || !opponent->body)
        return false;
    const VuVec& from = creature->body->position;
    const VuVec& at = opponent->body->position;
    const int32_t direction = QoATan2Ang(at.x - from.x, at.z - from.z);
    const int32_t difference = QoAngleDiff(creature->body->yaw, direction);
    return (difference < 0 ? -difference : difference) < kScriptVerbsFacing;
}

int32_t ScriptVerbsFaceOpponent(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                                int32_t count, int32_t firstCall, float dt) {
    if (!instance)
        return 1;
    if (firstCall) {
        float minTime = 0.0f;
        float maxTime = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            const char* word = words[i];
            if (AIHost_CharacterWord &&
                AIHost_CharacterWord(word, creature ? creature->name : nullptr))
                continue;
            if (ScriptVerbsTimeWord(creature, instance, word, &minTime, &maxTime))
                continue;
            if (const char* v = AIScript_WordValue(word, "faceoffset"))
                instance->faceOffset = AIScript_EvalValue(creature, instance, v);
            else if (QoStrIStr(word, "endwhenfacing"))
                instance->scratchCounters[0] = 1;
            else if (QoStrIStr(word, "nearest_opponent"))
                instance->scratchCounters[1] = 1;
            else
                instance->actionTimer = AIScript_EvalValue(creature, instance, word);
        }
        ScriptVerbsRandomTime(instance, minTime, maxTime);
    }
    if (creature) {
        AICreature* opponent =
            instance->scratchCounters[1] ? creature->nearestOpponent : creature->opponent;
        if (opponent && opponent->body)
            ScriptVerbsFaceOpponentPoint(instance, creature, opponent);
    }
    if (ScriptVerbsCountDown(instance, dt))
        return 1;
    return instance->scratchCounters[0] && creature && ScriptVerbsFacingOpponent(creature) ? 1 : 0;
}

// IgnoreWallSplines and RequiresLOS: one AI flag of the creature each.
template <uint32_t Bit>
int32_t ScriptVerbsCreatureOption(AISys*, AIScriptInst*, AICreature* creature, char** words,
                                  int32_t count, int32_t firstCall, float) {
    if (creature && firstCall)
        ScriptVerbsFlag(&creature->aiFlags, Bit, true, words, count);
    return 1;
}

int32_t ScriptVerbsCheckWallSplines(AISys*, AIScriptInst*, AICreature* creature, char** words,
                                    int32_t count, int32_t firstCall, float) {
    if (!creature || !firstCall)
        return 1;
    ScriptVerbsFlag(&creature->aiFlags, kAIFlagCheckWallSplines, true, words, count);
    if (creature->aiFlags & kAIFlagCheckWallSplines)
        creature->aiFlags |= kAIFlagIgnoreWallSplines;
    return 1;
}

// NoTerrain, NoLosCheck, FlatTerrain, ShadowTerrain, DontUseShadowTerrain,
// DontPush, CanSeeBehind (movement options), SetFullPathSearch (clears the
// limited-search option) and NoShadows (a shadow flag): one bit of the body
// each.
template <uint32_t AIBody::*Word, uint32_t Bit, bool Set = true>
int32_t ScriptVerbsBodyOption(AISys*, AIScriptInst*, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    if (creature && creature->body && firstCall)
        ScriptVerbsFlag(&(creature->body->*Word), Bit, Set, words, count);
    return 1;
}

int32_t ScriptVerbsSetMoveRadius(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                                 int32_t count, int32_t firstCall, float) {
    if (!creature || !creature->body || !firstCall)
        return 1;
    creature->moveRadius = 2.0f * creature->body->radius;
    if (count >= 1 && QoStrICmp(words[0], "default") != 0)
        creature->moveRadius = AIScript_EvalValue(creature, instance, words[0]);
    return 1;
}

// The body of the character the game knows by that name: the game's record
// is matched against the bodies the AI system knows of (the creature's, the
// players', the creature's opponents'); null when none is that character.
AIBody* ScriptVerbsCharacterBody(AISys* sys, AICreature* creature, const char* name) {
    if (!AIHost_FindCharacter)
        return nullptr;
    GameObject* thing = AIHost_FindCharacter(sys, name);
    if (!thing)
        return nullptr;
    AIBody* known[5] = {};
    if (creature) {
        known[0] = creature->body;
        known[1] = creature->opponent ? creature->opponent->body : nullptr;
        known[2] = creature->nearestOpponent ? creature->nearestOpponent->body : nullptr;
    }
    if (sys) {
        known[3] = sys->firstPlayer;
        known[4] = sys->secondPlayer;
    }
    for (AIBody* body : known)
        if (body && body->thing == thing)
            return body;
    return nullptr;
}

int32_t ScriptVerbsSetIgnoreAntinodes(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                      int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    AIBody* target = creature ? creature->body : nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (const char* name = AIScript_WordValue(words[i], "character"))
            target = ScriptVerbsCharacterBody(sys, creature, name);
    if (target)
        ScriptVerbsFlag(&target->flags, kAIBodyIgnoreAntinodes, true, words, count);
    return 1;
}

int32_t ScriptVerbsSetReturnToState(AISys*, AIScriptInst* instance, AICreature*, char** words,
                                    int32_t count, int32_t firstCall, float) {
    if (!instance || !firstCall)
        return 1;
    const char* name = nullptr;
    for (int32_t i = 0; i < count && !name; ++i)
        name = AIScript_WordValue(words[i], "state");
    instance->returnState =
        name && *name ? AIScript_FindState(name, instance->script) : instance->state;
    return 1;
}

int32_t ScriptVerbsReturnToState(AISys*, AIScriptInst* instance, AICreature*, char**, int32_t,
                                 int32_t, float) {
    if (!instance || !instance->returnState)
        return 1;
    instance->nextState = instance->returnState;
    instance->returnState = nullptr;
    return 0;
}

// ---- The if-state: 0 run, 1 (or 3) the last test failed, 2 a branch ran.
// A test whose first word names no known condition fails (AIScript_TestIf).

void ScriptVerbsTest(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                     int32_t count) {
    instance->ifState = AIScript_TestIf(sys, instance, creature, words, count) ? 0 : 1;
}

int32_t ScriptVerbsIf(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                      int32_t count, int32_t, float) {
    if (instance)
        ScriptVerbsTest(sys, instance, creature, words, count);
    return 1;
}

int32_t ScriptVerbsElse(AISys*, AIScriptInst* instance, AICreature*, char**, int32_t, int32_t,
                        float) {
    if (instance)
        instance->ifState = (instance->ifState & 1) ? 0 : 2;
    return 1;
}

int32_t ScriptVerbsElseIf(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                          int32_t count, int32_t, float) {
    if (!instance)
        return 1;
    if (instance->ifState & 1)
        ScriptVerbsTest(sys, instance, creature, words, count);
    else
        instance->ifState = 2;
    return 1;
}

int32_t ScriptVerbsAndIf(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                         int32_t count, int32_t, float) {
    if (instance && (instance->ifState & 3) == 0)
        ScriptVerbsTest(sys, instance, creature, words, count);
    return 1;
}

// Only while the last test failed and no branch has run (the if-state is
// exactly 1).
int32_t ScriptVerbsOrIf(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                        int32_t count, int32_t, float) {
    if (instance && instance->ifState == 1)
        ScriptVerbsTest(sys, instance, creature, words, count);
    return 1;
}

int32_t ScriptVerbsEndIf(AISys*, AIScriptInst* instance, AICreature*, char**, int32_t, int32_t,
                         float) {
    if (instance)
        instance->ifState = 0;
    return 1;
}

int32_t ScriptVerbsLabel(AISys*, AIScriptInst* instance, AICreature*, char**, int32_t, int32_t,
                         float) {
    if (!instance || instance->gotoIndex == 255)
        return 1;
    instance->gotoIndex = 255;
    return 0;
}

// The goto index is a byte with 255 for none: a Label further down than
// position 254 cannot be reached and leaves it.
int32_t ScriptVerbsGotoLabel(AISys*, AIScriptInst* instance, AICreature*, char** words,
                             int32_t count, int32_t firstCall, float) {
    if (!instance || !instance->state || !firstCall || count < 1)
        return 1;
    int32_t position = 0;
    for (const AIScriptAction* action = instance->state->actions.head; action && position < 255;
         action = action->next, ++position) {
        if (action->def && action->def->name && QoStrICmp(action->def->name, "Label") == 0 &&
            action->count >= 1 && QoStrICmp(action->words[0], words[0]) == 0) {
            instance->gotoIndex = uint8_t(position);
            break;
        }
    }
    return 1;
}

// ---- The interrupt and state-change notices.

// The priority and id are bytes of the instance: values outside are held to
// 0..255 (NaN counts 0) before the conversion.
int32_t ScriptVerbsByte(float value) {
    return value > 0.0f ? (value < 255.0f ? int32_t(value) : 255) : 0;
}

// Each word goes to the first key it holds, in the order "priority", "id",
// "state", "time" (so "state=Hide" is taken by "id", which it holds); the
// values are evaluated, the state is a name. Without a state named nothing
// is set.
int32_t ScriptVerbsSetInterrupt(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                                int32_t count, int32_t firstCall, float) {
    if (!instance || !firstCall)
        return 1;
    float priority = 0.0f;
    float id = 0.0f;
    float time = 0.0f;
    const char* state = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* v = AIScript_WordValue(words[i], "priority"))
            priority = AIScript_EvalValue(creature, instance, v);
        else if (const char* v = AIScript_WordValue(words[i], "id"))
            id = AIScript_EvalValue(creature, instance, v);
        else if (const char* v = AIScript_WordValue(words[i], "state"))
            state = v;
        else if (const char* v = AIScript_WordValue(words[i], "time"))
            time = AIScript_EvalValue(creature, instance, v);
    }
    if (state)
        AIScriptInst_SetInterrupt(instance, ScriptVerbsByte(priority), ScriptVerbsByte(id), state,
                                  time);
    return 1;
}

// "state=" names the interrupt state to clear, compared exactly.
int32_t ScriptVerbsClearInterrupt(AISys*, AIScriptInst* instance, AICreature*, char** words,
                                  int32_t count, int32_t firstCall, float) {
    if (!instance || !firstCall)
        return 1;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* name = AIScript_WordValue(words[i], "state")) {
            AIScriptInst_ClearInterrupt(instance, name);
            break;
        }
    }
    return 1;
}

AIScriptInst* g_scriptVerbsNotified = nullptr;

int32_t ScriptVerbsNotifyStateChange(AISys*, AIScriptInst* instance, AICreature*, char** words,
                                     int32_t count, int32_t, float) {
    g_scriptVerbsNotified = ScriptVerbsHasFalse(words, count) ? nullptr : instance;
    return 1;
}

// Byte 1 0 (the built-in table), the row's index in the upper 16 bits, as
// AIScript_RegisterGameActions numbers the game's rows (with byte 1 set).
constexpr uint32_t ScriptVerbsWord(uint32_t index) { return index << 16; }

}  // namespace

// Constant-initialised: the words hold before any registration.
constinit const AIScriptActionDef g_AIScriptActions[kAIScriptBuiltInActions + 1] = {
    {"Idle", ScriptVerbsIdle, ScriptVerbsWord(0)},
    {"SetState", ScriptVerbsSetState, ScriptVerbsWord(1)},
    {"ResetTimer", ScriptVerbsResetTimer, ScriptVerbsWord(2)},
    {"RetreatFromNearestOpponent", AIRuntime_RetreatFromNearestOpponent, ScriptVerbsWord(3)},
    {"RetreatFromOpponent", AIRuntime_RetreatFromOpponent, ScriptVerbsWord(4)},
    {"MoveAwayFromPlayer", AIRuntime_MoveAwayFromPlayer, ScriptVerbsWord(5)},
    {"MoveAwayFromPlayer2", AIRuntime_MoveAwayFromPlayer2, ScriptVerbsWord(6)},
    {"SetCircleDirection", ScriptVerbsSetCircleDirection, ScriptVerbsWord(7)},
    {"Circle", AIRuntime_Circle, ScriptVerbsWord(8)},
    {"CircleOpponent", AIRuntime_CircleOpponent, ScriptVerbsWord(9)},
    {"CirclePlayer", AIRuntime_CirclePlayer, ScriptVerbsWord(10)},
    {"FollowPlayer", AIRuntime_FollowPlayer, ScriptVerbsWord(11)},
    {"MoveAwayFromOpponent", AIRuntime_MoveAwayFromOpponent, ScriptVerbsWord(12)},
    {"FollowOpponent", AIRuntime_FollowOpponent, ScriptVerbsWord(13)},
    {"FacePlayer", ScriptVerbsFacePlayer, ScriptVerbsWord(14)},
    {"FaceOpponent", ScriptVerbsFaceOpponent, ScriptVerbsWord(15)},
    {"FaceLocator", AIRuntime_FaceLocator, ScriptVerbsWord(16)},
    {"IgnoreWallSplines", ScriptVerbsCreatureOption<kAIFlagIgnoreWallSplines>, ScriptVerbsWord(17)},
    {"CheckWallSplines", ScriptVerbsCheckWallSplines, ScriptVerbsWord(18)},
    {"NoTerrain", ScriptVerbsBodyOption<&AIBody::flags, kAIBodyNoTerrain>, ScriptVerbsWord(19)},
    {"FlatTerrain", ScriptVerbsBodyOption<&AIBody::flags, kAIBodyFlatTerrain>, ScriptVerbsWord(20)},
    {"ShadowTerrain", ScriptVerbsBodyOption<&AIBody::flags, kAIBodyShadowTerrain>,
     ScriptVerbsWord(21)},
    {"DontUseShadowTerrain", ScriptVerbsBodyOption<&AIBody::flags, kAIBodyDontUseShadowTerrain>,
     ScriptVerbsWord(22)},
    {"DontPush", ScriptVerbsBodyOption<&AIBody::flags, kAIBodyDontPush>, ScriptVerbsWord(23)},
    {"CanSeeBehind", ScriptVerbsBodyOption<&AIBody::flags, kAIBodyCanSeeBehind>,
     ScriptVerbsWord(24)},
    {"RequiresLOS", ScriptVerbsCreatureOption<kAIFlagRequiresLOS>, ScriptVerbsWord(25)},
    {"SetFullPathSearch", ScriptVerbsBodyOption<&AIBody::flags, kAIBodyLimitedSearch, false>,
     ScriptVerbsWord(26)},
    {"SetViewDistance", AIRuntime_SetViewDistance, ScriptVerbsWord(27)},
    {"SetMaxViewHeight", AIRuntime_SetMaxViewHeight, ScriptVerbsWord(28)},
    {"SetMinViewHeight", AIRuntime_SetMinViewHeight, ScriptVerbsWord(29)},
    {"SetHearDistance", AIRuntime_SetHearDistance, ScriptVerbsWord(30)},
    {"SetMoveRadius", ScriptVerbsSetMoveRadius, ScriptVerbsWord(31)},
    {"GoToNode", AIRuntime_GoToNode, ScriptVerbsWord(32)},
    {"GoToNodeRandom", AIRuntime_GoToNodeRandom, ScriptVerbsWord(33)},
    {"GoToOrigin", AIRuntime_GoToOrigin, ScriptVerbsWord(34)},
    {"GoToLocator", AIRuntime_GoToLocator, ScriptVerbsWord(35)},
    {"SetLocator", AIRuntime_SetLocator, ScriptVerbsWord(36)},
    {"SetRespawnLocator", AIRuntime_SetRespawnLocator, ScriptVerbsWord(37)},
    {"FollowPath", AIRuntime_FollowPath, ScriptVerbsWord(38)},
    {"MoveAwayFromNode", AIRuntime_MoveAwayFromNode, ScriptVerbsWord(39)},
    {"BlockPath", AIRuntime_BlockPath, ScriptVerbsWord(40)},
    {"PathConnectionObstacle", AIRuntime_PathConnectionObstacle, ScriptVerbsWord(41)},
    {"PathConnectionMaxLength", AIRuntime_PathConnectionMaxLength, ScriptVerbsWord(42)},
    {"NoLosCheck", ScriptVerbsBodyOption<&AIBody::flags, kAIBodyNoLosCheck>, ScriptVerbsWord(43)},
    {"ResetToOrigin", AIRuntime_ResetToOrigin, ScriptVerbsWord(44)},
    {"SetInterrupt", ScriptVerbsSetInterrupt, ScriptVerbsWord(45)},
    {"ClearInterrupt", ScriptVerbsClearInterrupt, ScriptVerbsWord(46)},
    {"SetIgnoreAntinodes", ScriptVerbsSetIgnoreAntinodes, ScriptVerbsWord(47)},
    {"NoShadows", ScriptVerbsBodyOption<&AIBody::shadowFlags, kScriptVerbsNoShadows>,
     ScriptVerbsWord(48)},
    {"SetParam", AIRuntime_SetParam, ScriptVerbsWord(49)},
    {"SetReturnToState", ScriptVerbsSetReturnToState, ScriptVerbsWord(50)},
    {"ReturnToState", ScriptVerbsReturnToState, ScriptVerbsWord(51)},
    {"NotifyStateChange", ScriptVerbsNotifyStateChange, ScriptVerbsWord(52)},
    {"If", ScriptVerbsIf, ScriptVerbsWord(53)},
    {"Else", ScriptVerbsElse, ScriptVerbsWord(54)},
    {"ElseIf", ScriptVerbsElseIf, ScriptVerbsWord(55)},
    {"AndIf", ScriptVerbsAndIf, ScriptVerbsWord(56)},
    {"OrIf", ScriptVerbsOrIf, ScriptVerbsWord(57)},
    {"EndIf", ScriptVerbsEndIf, ScriptVerbsWord(58)},
    {"Label", ScriptVerbsLabel, ScriptVerbsWord(59)},
    {"GotoLabel", ScriptVerbsGotoLabel, ScriptVerbsWord(60)},
    {nullptr, nullptr, 0},
};

AIScriptInst* AIScript_StateChangeInstance() { return g_scriptVerbsNotified; }

void AIScript_SetStateChangeInstance(AIScriptInst* instance) { g_scriptVerbsNotified = instance; }
