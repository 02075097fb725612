/*
 * Answers the idle test from one shared record and stores each landing's arguments there, so the
 * record holds the latest landing and a running count until a reset brings back the defaults.
 */
#include "game/characters/CharReactionSeams.h"

#include "davade/qocore/qoseams.h"

constinit CharReactionRecord CharReaction_Record;

bool Char_IsIdle(const GameObject*) {
    QoSeamCall("Char_IsIdle");
    return CharReaction_Record.idleAnswer;
}

void Char_LandingReaction(GameObject* character, const QoVec* point, float strength, int32_t flag) {
    QoSeamCall("Char_LandingReaction");
    CharReactionRecord& r = CharReaction_Record;
    ++r.landings;
    r.landingCharacter = character;
    r.landingPoint = point ? *point : QoVec{};
    r.landingStrength = strength;
    r.landingFlag = flag;
}

void CharReactionSeamsResetForTests() { CharReaction_Record = CharReactionRecord{}; }
