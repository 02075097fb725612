/*
 * Pad mode requests are logged and remembered, not acted on, and the carry kind is one settable
 * value for all characters.
 */
#include "game/characters/ClimbSeams.h"

#include "davade/qocore/qoseams.h"

constinit int32_t ClimbSeams_LastPadMode = 0;
constinit int32_t ClimbSeams_CarryKind = 0;

void Char_RequestPadMode(GameObject*, int32_t mode) {
    QoSeamCall("Char_RequestPadMode");
    ClimbSeams_LastPadMode = mode;
}

int32_t Char_CarryKind(const GameObject*) { return ClimbSeams_CarryKind; }

void ClimbSeamsResetForTests() {
    ClimbSeams_LastPadMode = 0;
    ClimbSeams_CarryKind = 0;
}
