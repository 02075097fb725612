/*
 * Both calls answer from one shared record: the push test gives its preset answer, writing the
 * speed only when that is non-zero, and the post step counts.
 */
#include "game/characters/CharAnimSeams.h"

#include "davade/qocore/qoseams.h"

CharAnimSeamsRecord CharAnimSeams_Record;

int32_t Char_PushTest(GameObject*, float* speed) {
    QoSeamCall("Char_PushTest");
    if (speed && CharAnimSeams_Record.pushAnswer)
        *speed = CharAnimSeams_Record.pushSpeed;
    return CharAnimSeams_Record.pushAnswer;
}

void Char_PostAnimStep(GameObject*) {
    QoSeamCall("Char_PostAnimStep");
    ++CharAnimSeams_Record.postAnimSteps;
}

void CharAnimSeamsResetForTests() { CharAnimSeams_Record = CharAnimSeamsRecord{}; }
