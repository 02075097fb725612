/*
 * Logs each call and keeps its arguments or a count in one shared record, from which the pairing
 * answer is also taken.
 */
#include "game/characters/CharChangeSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"

#include <cstdio>

CharChangeRecord CharChange_Record;

int32_t Char_PairingTest(GameObject*, GameObject*) {
    QoSeamCall("Char_PairingTest");
    return CharChange_Record.pairAnswer;
}

void Char_ReleaseAnimRecord(GameObject* character) {
    QoSeamCall("Char_ReleaseAnimRecord");
    ++CharChange_Record.animReleases;
    CharChange_Record.animReleased = character;
}

void CharDebug_Text3D(const QoVec* at, const char* text, uint8_t colour, int32_t size) {
    QoSeamCall("CharDebug_Text3D");
    CharChangeRecord& r = CharChange_Record;
    ++r.texts;
    // Longer text is cut to 31 characters plus the terminator, and null is stored as empty text.
    std::snprintf(r.text, sizeof r.text, "%s", text ? text : "");
    r.textColour = colour;
    r.textSize = size;
    r.textAt = at ? *at : QoVec{};
}

void CharChangeSeamsResetForTests() { CharChange_Record = CharChangeRecord{}; }
