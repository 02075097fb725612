#include "game/cutscenes/CutsceneHoldSeams.h"

CutsceneHoldRecord CutsceneHold_Record = {};

bool Character_IsProtected(const GameObject* ch) {
    return ch && ch == CutsceneHold_Record.protectedChar;
}

bool Cutscene_HoldsCharacter(const GameObject*) { return CutsceneHold_Record.hold; }

void CutsceneHoldSeamsResetForTests() { CutsceneHold_Record = {}; }
