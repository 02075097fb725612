/*
 * Gives the selection code fixed answers: the steps only log their call, the face step's -1 lets
 * the choice chain go on, and the null mount type keeps CharAnim_Vehicle out of its mount branch.
 */
#include "game/characters/CharAnimSelectSeams.h"

#include "davade/qocore/qoseams.h"

#define CHARANIMSEL_STEP(name) \
    void name(GameObject*) { QoSeamCall(#name); }
CHARANIMSEL_STEP(CharAnim_SpecialMoveStep)
CHARANIMSEL_STEP(CharAnim_JumpStep)
CHARANIMSEL_STEP(CharAnim_OwnStep)
CHARANIMSEL_STEP(CharAnim_VariantStep)
CHARANIMSEL_STEP(CharAnim_RuleHook)
#undef CHARANIMSEL_STEP

int32_t CharAnim_FaceObjectStep(GameObject*) {
    QoSeamCall("CharAnim_FaceObjectStep");
    return -1;
}

bool CharAnim_LandingTest(GameObject*) { return false; }

bool Bomb_DetonateReady(GameObject*) { return false; }

CharRidingAnims CharType_RidingAnims(const GameObject*) { return {1, 0, 3, 42, 43, 1, 1}; }

constinit const int16_t* CharAnim_MountType = nullptr;
