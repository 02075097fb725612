#include "game/interactions/TakeOverSeams.h"

#include "davade/qocore/qoseams.h"

constinit TakeOverSeamCall TakeOverSeams_Last = {};

void Char_TakeOver(GameObject* character, GameObject* target, int32_t mode, int32_t flags) {
    QoSeamCall("Char_TakeOver");
    TakeOverSeams_Last = {character, target, mode, flags};
}

void TakeOverSeamsResetForTests() { TakeOverSeams_Last = {}; }
