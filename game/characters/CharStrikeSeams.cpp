/*
 * Stands in for two combat calls by noting each in the seam log and counting it, without touching
 * the character.
 */
#include "game/characters/CharStrikeSeams.h"

#include "davade/qocore/qoseams.h"

constinit CharStrikeRecord CharStrike_Record = {};

void Char_StartItemCombo(GameObject*, CarriedItem* record) {
    QoSeamCall("Char_StartItemCombo");
    ++CharStrike_Record.combos;
    CharStrike_Record.comboRecord = record;
}

void Char_ReleaseWhipGrab(GameObject*) {
    QoSeamCall("Char_ReleaseWhipGrab");
    ++CharStrike_Record.whipReleases;
}

void CharStrikeSeamsResetForTests() {
    CharStrike_Record = CharStrikeRecord{};
    // The sword fields belong to CharSfx_Record; its other fields stay.
    CharSfx_Record.swordSounds = 0;
    CharSfx_Record.swordCharacter = nullptr;
}
