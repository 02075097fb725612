/*
 * Routes the recorded calls through CombatSeamsNote, which logs the name, raises that call's
 * counter and remembers the character.
 */
#include "game/interactions/CombatSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"

constinit CombatSeamsRecord CombatSeams_Record;

namespace {
void CombatSeamsNote(const char* name, int32_t* counter, GameObject* character) {
    QoSeamCall(name);
    ++*counter;
    CombatSeams_Record.last = character;
}
}  // namespace

void Char_PunchFinish(GameObject*, int32_t) {}

void Combat_ForgetCharacter(GameObject* character) {
    CombatSeamsNote("Combat_ForgetCharacter", &CombatSeams_Record.forgets, character);
}

// The mate is not kept; the record's last holds the character being taken on.
void Char_RemountMate(GameObject*, GameObject* character) {
    CombatSeamsNote("Char_RemountMate", &CombatSeams_Record.remounts, character);
}

void CombatSeamsResetForTests() {
    CombatSeams_Record = CombatSeamsRecord{};
    // These counters live in CharSfx_Record, so the fresh CombatSeamsRecord does not clear them.
    CharSfx_Record.deathCries = CharSfx_Record.deathSounds = 0;
}
