#include "game/characters/CharSfxSeams.h"

#include "davade/qocore/qoseams.h"

constinit CharSfxRecord CharSfx_Record = {};

void Char_PlayGruntSfx(GameObject*) {
    QoSeamCall("Char_PlayGruntSfx");
    ++CharSfx_Record.grunts;
}

void Char_PlayMoveSfx(GameObject*, int32_t kind) {
    QoSeamCall("Char_PlayMoveSfx");
    ++CharSfx_Record.moves;
    CharSfx_Record.moveKind = kind;
}

void Char_PlayHeldItemSfx(GameObject*, int32_t kind, int32_t) {
    QoSeamCall("Char_PlayHeldItemSfx");
    ++CharSfx_Record.heldItem;
    CharSfx_Record.heldItemKind = kind;
}

void Char_PlayAttackSfx(GameObject*) {
    QoSeamCall("Char_PlayAttackSfx");
    ++CharSfx_Record.attackShouts;
}

void Char_PlayHurtSfx(GameObject*) {
    QoSeamCall("Char_PlayHurtSfx");
    ++CharSfx_Record.hurtSounds;
}

int32_t Char_PlayDoomedSfx(GameObject*) {
    QoSeamCall("Char_PlayDoomedSfx");
    ++CharSfx_Record.doomedSounds;
    return CharSfx_Record.doomedAnswer;
}

// Assigning an empty record zeroes the counters but returns doomedAnswer to 1 through its member
// default.
void CharSfxSeamsResetForTests() { CharSfx_Record = {}; }
