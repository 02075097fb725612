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
    return value && value[-1] == '=' ? value : nullptr;
}

bool RuntimeSeamsIsKeyed(const char* word) {
    static constexpr const char* kKeys[] = {"priority", "id", "time", "state"};
    for (const char* key : kKeys)
        if (RuntimeSeamsKeyed(word, key))
            return true;
    return false;
}

// The state's name of SetInterrupt and ClearInterrupt: "state=" or the first
// word without a key.
const char* RuntimeSeamsStateName(char** words, int32_t count) {
    const char* bare = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* name = RuntimeSeamsKeyed(words[i], "state"))
            return name;
        if (!bare && !RuntimeSeamsIsKeyed(words[i]))
            bare = words[i];
    }
    return bare;
}

// The parameter the word names, -1 for none.
int32_t RuntimeSeamsParamIndex(const AIScriptInst* instance, const char* word) {
    if (!word)
        return -1;
    if (QoStrNICmp(word, "param", 5) == 0 && word[5] >= '0' && word[5] <= '3' && !word[6])
        return word[5] - '0';
    if (!instance->script)
        return -1;
    for (int32_t i = 0; i < 4; ++i) {
        const char* name = instance->script->params[i].name;
        if (name && QoStrICmp(name, word) == 0)
            return i;
    }
    return -1;
}

}  // namespace

// The recorders: the runtime's movement, locator, path and sense actions.
#define AI_RUNTIME_RECORDER(name)                                                          \
    int32_t AIRuntime_##name(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t, \
                             float) {                                                      \
        QoSeamCall(#name);                                                                 \
        return 1;                                                                          \
    }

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
AI_RUNTIME_RECORDER(NotifyStateChange)

#undef AI_RUNTIME_RECORDER

int32_t AIRuntime_SetInterrupt(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                               int32_t count, int32_t, float) {
    QoSeamCall("SetInterrupt");
    if (!instance)
        return 1;
    float priority = 0.0f;
    float id = 0.0f;
    float time = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* v = RuntimeSeamsKeyed(words[i], "priority"))
            priority = AIScript_EvalValue(creature, instance, v);
        else if (const char* v = RuntimeSeamsKeyed(words[i], "time"))
            time = AIScript_EvalValue(creature, instance, v);
        else if (const char* v = RuntimeSeamsKeyed(words[i], "id"))
            id = AIScript_EvalValue(creature, instance, v);
    }
    // Priority and id are bytes of the instance: outside values are held
    // to their range before the conversion.
    const auto toByte = [](float v) { return v > 0.0f ? (v < 255.0f ? int32_t(v) : 255) : 0; };
    AIScriptInst_SetInterrupt(instance, toByte(priority), toByte(id),
                              RuntimeSeamsStateName(words, count), time);
    return 1;
}

int32_t AIRuntime_ClearInterrupt(AISys*, AIScriptInst* instance, AICreature*, char** words,
                                 int32_t count, int32_t, float) {
    QoSeamCall("ClearInterrupt");
    if (!instance)
        return 1;
    if (const char* name = RuntimeSeamsStateName(words, count))
        AIScriptInst_ClearInterrupt(instance, name);
    return 1;
}

int32_t AIRuntime_SetParam(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t, float) {
    QoSeamCall("SetParam");
    if (!instance || count < 2)
        return 1;
    const int32_t i = RuntimeSeamsParamIndex(instance, words[0]);
    if (i < 0)
        return 1;
    const char* word = words[1];
    if (QoStrICmp(word, "default") == 0) {
        if (instance->script)
            instance->params[i] = instance->script->params[i].value;
    } else if (const char* inc = RuntimeSeamsKeyed(word, "inc")) {
        instance->params[i] += AIScript_EvalValue(creature, instance, inc);
    } else if (const char* dec = RuntimeSeamsKeyed(word, "dec")) {
        instance->params[i] -= AIScript_EvalValue(creature, instance, dec);
    } else {
        instance->params[i] = AIScript_EvalValue(creature, instance, word);
    }
    return 1;
}
