/*
 * Answers questions about specials from one shared record: a non-null object reads the record's
 * current field, whichever object it is, and null reads 0. A test fills the record first and
 * resets it afterwards, since the values outlive the test.
 */
#include "game/progress/SceneObjectStepSeams.h"

#include "davade/qocore/qostr.h"

SceneObjectStepAnswers SceneObjectStep_Answers;

int32_t Special_FrameCount(const ZuboSpecial* special) {
    return special ? SceneObjectStep_Answers.frameCount : 0;
}

int32_t Special_CurrentFrame(const ZuboSpecial* special) {
    return special ? SceneObjectStep_Answers.frame : 0;
}

int32_t Special_IsUsable(const ZuboSpecial* special) {
    return special ? SceneObjectStep_Answers.usable : 0;
}

void* SecondSpecials_FindByName(WorldInfo*, const char* name) {
    const SceneObjectStepAnswers& a = SceneObjectStep_Answers;
    // A null secondName matches nothing, so the default record finds no object.
    if (!name || !a.secondName || QoStrICmp(name, a.secondName) != 0)
        return nullptr;
    return a.secondObject;
}

int32_t SecondSpecial_StepCount(const void* object) {
    return object ? SceneObjectStep_Answers.secondStepCount : 0;
}

int32_t SecondSpecial_CurrentStep(const void* object) {
    return object ? SceneObjectStep_Answers.secondStep : 0;
}

void SceneObjectStepSeamsResetForTests() { SceneObjectStep_Answers = SceneObjectStepAnswers{}; }
