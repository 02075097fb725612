/*
 * Stands in for four character effect steps: each logs its name through QoSeamCall and counts
 * itself in one shared record, and the character passed in is not read.
 */
#include "game/characters/CharEffectsSeams.h"

#include "davade/qocore/qoseams.h"

constinit CharEffectsSeamsRecord CharEffectsSeams_Record = {};

void FearEffect_Step(GameObject*, uint8_t phobia) {
    QoSeamCall("FearEffect_Step");
    ++CharEffectsSeams_Record.fearSteps;
    CharEffectsSeams_Record.lastPhobia = phobia;
}

void Char_GroundEffectStep(GameObject*) {
    QoSeamCall("Char_GroundEffectStep");
    ++CharEffectsSeams_Record.groundSteps;
}

void Char_CarryEffectStep(GameObject*) {
    QoSeamCall("Char_CarryEffectStep");
    ++CharEffectsSeams_Record.carrySteps;
}

void Footprints_Place(GameObject*, const QoVec* at) {
    QoSeamCall("Footprints_Place");
    ++CharEffectsSeams_Record.footprints;
    // A null point still counts as a footprint and is recorded as a default QoVec.
    CharEffectsSeams_Record.lastFootprint = at ? *at : QoVec{};
}

void CharEffectsSeamsResetForTests() { CharEffectsSeams_Record = {}; }
