/*
 * Answers a few character-interaction calls without acting on them: each notes its name through
 * QoSeamCall, and those with something to tell also keep a count, and the characters involved, in
 * one shared record.
 */
#include "game/interactions/InteractionSeams.h"

#include "davade/qocore/qoseams.h"

constinit InteractionSeamsRecord InteractionSeams_Record;
constinit CharGrid* CharGrid_Level = nullptr;

void CharGrid_Build(CharGrid*) { QoSeamCall("CharGrid_Build"); }

void Players_ResetInput() {
    QoSeamCall("Players_ResetInput");
    ++InteractionSeams_Record.inputResets;
}

int32_t Player_TagCharacter(GameObject* first, GameObject* second, int32_t, int32_t, int32_t) {
    QoSeamCall("Player_TagCharacter");
    ++InteractionSeams_Record.tagCalls;
    InteractionSeams_Record.tagFirst = first;
    InteractionSeams_Record.tagSecond = second;
    return InteractionSeams_Record.tagAnswer;
}

void Player_SetTagAnswerForTests(int32_t answer) { InteractionSeams_Record.tagAnswer = answer; }

int32_t Char_RunOverByVehicle(GameObject* vehicleCharacter, GameObject* victim) {
    QoSeamCall("Char_RunOverByVehicle");
    ++InteractionSeams_Record.runOvers;
    InteractionSeams_Record.runOverVehicle = vehicleCharacter;
    InteractionSeams_Record.runOverVictim = victim;
    return 1;
}

// Replaces the whole record, so a tag answer set earlier goes back to 0 too; CharGrid_Level keeps
// its pointer.
void InteractionSeamsResetForTests() { InteractionSeams_Record = InteractionSeamsRecord{}; }
