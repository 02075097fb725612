// What the path controllers read of the level's specials before the
// gameplay objects give it: a scene special's frame count, its current
// animation frame and its usable test, and the objects of the level's
// second special list (found by name) with their step count and current
// step. The answers come from SceneObjectStep_Answers, which tests fill; a null
// object always gets 0 (usable: 0).
#pragma once

#include <cstdint>

class ZuboSpecial;
struct WorldInfo;

struct SceneObjectStepAnswers {
    int32_t frameCount = 0;
    int32_t frame = 0;
    int32_t usable = 1;
    // The one object of the second list: its name, step count and step.
    const char* secondName = nullptr;
    void* secondObject = nullptr;
    int32_t secondStepCount = 0;
    int32_t secondStep = 0;
};
extern SceneObjectStepAnswers SceneObjectStep_Answers;

int32_t Special_FrameCount(const ZuboSpecial* special);
int32_t Special_CurrentFrame(const ZuboSpecial* special);
int32_t Special_IsUsable(const ZuboSpecial* special);

// The second special list's object of that name (without regard to case),
// null none.
void* SecondSpecials_FindByName(WorldInfo* world, const char* name);
int32_t SecondSpecial_StepCount(const void* object);
int32_t SecondSpecial_CurrentStep(const void* object);

void SceneObjectStepSeamsResetForTests();
