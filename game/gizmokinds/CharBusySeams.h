// Whether a character is free for an interaction, asked before the gizmo
// kinds that keep characters busy exist. The call notes itself in the seam
// log and answers from its record, which tests may script.
#pragma once

#include <cstdint>

struct GameObject;

// True when the character has no current interaction that keeps it from
// one of the kind (the record's answer, true at start). Recorded:
// "Char_IsNotBusy".
bool Char_IsNotBusy(const GameObject* character, int32_t kind);

struct CharBusyRecord {
    bool notBusyAnswer = true;
    int32_t asks = 0;
    int32_t lastKind = -1;
};
extern CharBusyRecord CharBusy_Record;

void CharBusySeamsResetForTests();
