/*
 * Replaces the four character tests and the attach with scripted results: each test passes its own
 * answer field to CarryTest_note, which logs the seam, overwrites the shared character pointers
 * and returns that answer unchanged.
 */
#include "game/characters/CarryTestSeams.h"

#include "davade/qocore/qoseams.h"

constinit CarryTestRecord CarryTest_Record = {};

namespace {
int32_t CarryTest_note(const char* seam, GameObject* character, GameObject* other, int32_t answer) {
    QoSeamCall(seam);
    CarryTest_Record.character = character;
    CarryTest_Record.other = other;
    return answer;
}
}  // namespace

int32_t Char_TakeOverTest(GameObject* character, GameObject* other) {
    return CarryTest_note("Char_TakeOverTest", character, other, CarryTest_Record.takeOverAnswer);
}

int32_t Char_PairUp(GameObject* character, GameObject* other) {
    return CarryTest_note("Char_PairUp", character, other, CarryTest_Record.pairAnswer);
}

int32_t Char_CharacterTest(GameObject* character, GameObject* other) {
    return CarryTest_note("Char_CharacterTest", character, other, CarryTest_Record.characterAnswer);
}

int32_t Char_CarryTest(GameObject* character) {
    // The null overwrites the other character left by an earlier pair test.
    return CarryTest_note("Char_CarryTest", character, nullptr, CarryTest_Record.carryAnswer);
}

void Char_AttachCarried(GameObject* character, ItemInstance* thing) {
    QoSeamCall("Char_AttachCarried");
    ++CarryTest_Record.attaches;
    // Only the character is replaced here; the other character from the last test stays in the
    // record.
    CarryTest_Record.character = character;
    CarryTest_Record.attached = thing;
}

void CarryTestSeamsResetForTests() { CarryTest_Record = CarryTestRecord{}; }
