/*
 * Provides script actions that log their own name and report themselves finished at once. One
 * macro makes the movement, locator, path and sense actions, which ignore their arguments.
 * SetParam is written out: after logging, it changes one parameter of the script instance, taking
 * the new value from the script's default or from the value evaluator.
 */
#include "dovidaz/ai/AIRuntimeSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIScript.h"

namespace {

// The value of a word written exactly "key=value" somewhere in it: the key
// must be followed by '=' (so that short keys such as "id" do not match
// inside names).
const char* RuntimeSeamsKeyed(const char* word, const char* key) {
    const char* value = AIScript_WordValue(word, key);
    // Looks one character back from the value, so the value must lie inside the word and past its
    // start.
    return value && value[-1] == '=' ? value : nullptr;
}

}  // namespace

// The recorders: the runtime's movement, locator, path and sense actions.
#define AI_RUNTIME_RECORDER(name)                                                          \
    int32_t AIRuntime_##name(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t, \
                             float) {                                                      \
        QoSeamCall(#name);                                                                 \
        return 1;                                                                          \
    }

// The macro argument forms both the function name and the logged text, so the two cannot drift
// apart.
AI_RUNTIME_RECORDER(RetreatFromNearestOpponent)
AI_RUNTIME_RECORDER(RetreatFromOpponent)
AI_RUNTIME_RECORDER(MoveAwayFromPlayer)
AI_RUNTIME_RECORDER(MoveAwayFromPlayer2)
AI_RUNTIME_RECORDER(MoveAwayFromOpponent)
AI_RUNTIME_RECORDER(Circle)
AI_RUNTIME_RECORDER(CircleOpponent)
AI_RUNTIME_RECORDER(CirclePlayer)
AI_RUNTIME_RECORDER(FollowPlayer)
AI_RUNTIME_RECORDER(FollowOpponent)
AI_RUNTIME_RECORDER(FaceLocator)
AI_RUNTIME_RECORDER(SetViewDistance)
AI_RUNTIME_RECORDER(SetMaxViewHeight)
AI_RUNTIME_RECORDER(SetMinViewHeight)
AI_RUNTIME_RECORDER(SetHearDistance)
AI_RUNTIME_RECORDER(GoToNode)
AI_RUNTIME_RECORDER(GoToNodeRandom)
AI_RUNTIME_RECORDER(MoveAwayFromNode)
AI_RUNTIME_RECORDER(GoToOrigin)
AI_RUNTIME_RECORDER(GoToLocator)
AI_RUNTIME_RECORDER(SetLocator)
AI_RUNTIME_RECORDER(SetRespawnLocator)
AI_RUNTIME_RECORDER(ResetToOrigin)
AI_RUNTIME_RECORDER(FollowPath)
AI_RUNTIME_RECORDER(BlockPath)
AI_RUNTIME_RECORDER(PathConnectionObstacle)
AI_RUNTIME_RECORDER(PathConnectionMaxLength)

#undef AI_RUNTIME_RECORDER

int32_t AIRuntime_SetParam(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t, float) {
    QoSeamCall("SetParam");
    // Unusable input still returns 1, so the action counts as finished instead of being held open.
    if (!instance || count < 2)
        return 1;
    const int32_t i = AIScript_ParamIndex(instance->script, words[0]);
    if (i < 0)
        return 1;
    const char* word = words[1];
    // The keyword and the two keyed forms are tested first, because whatever is left goes to the
    // evaluator as a plain value.
    if (QoStrICmp(word, "default") == 0) {
        if (instance->script)
            instance->params[i] = instance->script->params[i].value;
    } else if (const char* inc = RuntimeSeamsKeyed(word, "inc")) {
        // Only the text after '=' is evaluated: with the parameter at 5, "inc=2" gives 7 and
        // "dec=2" gives 3.
        instance->params[i] += AIScript_EvalValue(creature, instance, inc);
    } else if (const char* dec = RuntimeSeamsKeyed(word, "dec")) {
        instance->params[i] -= AIScript_EvalValue(creature, instance, dec);
    } else {
        instance->params[i] = AIScript_EvalValue(creature, instance, word);
    }
    return 1;
}
