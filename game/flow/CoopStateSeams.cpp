/*
 * Holds the co-op words in one global and remembers the latest dropped character as a bare pointer
 * it does not own.
 */
#include "game/flow/CoopStateSeams.h"

#include "davade/qocore/qoseams.h"

CoopGameStateWords Coop_State;
GameObject* CoopCam_LastDropped = nullptr;

void CoopCam_DropCharacter(GameObject* character) {
    QoSeamCall("CoopCam_DropCharacter");
    CoopCam_LastDropped = character;
}

void CoopStateSeamsResetForTests() {
    Coop_State = CoopGameStateWords{};
    CoopCam_LastDropped = nullptr;
}
