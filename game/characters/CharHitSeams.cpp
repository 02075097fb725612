/*
 * Logs and counts calls for two character events through one helper and shared record; only the
 * wake also changes the character.
 */
#include "game/characters/CharHitSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"

constinit CharHitSeamsRecord CharHitSeams_Record;

namespace {
void CharHitSeamsNote(const char* name, int32_t* counter, GameObject* character) {
    QoSeamCall(name);
    ++*counter;
    CharHitSeams_Record.last = character;
}
}  // namespace

void TypeSwap_End(GameObject* character, int32_t) {
    CharHitSeamsNote("TypeSwap_End", &CharHitSeams_Record.swapEnds, character);
}

void Sleep_Wake(GameObject* character) {
    CharHitSeamsNote("Sleep_Wake", &CharHitSeams_Record.wakes, character);
    // A null character is still logged and counted; just this clear needs a real one.
    if (character)
        character->playerImmuneTime = 0.0f;
}

void CharHitSeamsResetForTests() { CharHitSeams_Record = CharHitSeamsRecord{}; }
