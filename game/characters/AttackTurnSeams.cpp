/*
 * Grants the turn whenever both characters are given, whatever their state.
 */
#include "game/characters/AttackTurnSeams.h"

#include "davade/qocore/qoseams.h"

bool AIGame_IsMyTurnToAttack(const GameObject* character, const GameObject* opponent) {
    QoSeamCall("AIGame_IsMyTurnToAttack");
    return character && opponent;
}
