// Whether a cutscene protects a character from harm or holds it. Until
// cutscenes take part, neither: both answer the record's values (false at
// start).
#pragma once

struct GameObject;

bool Character_IsProtected(const GameObject* ch);
bool Cutscene_HoldsCharacter(const GameObject* ch);

struct CutsceneHoldRecord {
    const GameObject* protectedChar;  // the one character answered as protected, null none
    bool hold;
};
extern CutsceneHoldRecord CutsceneHold_Record;

void CutsceneHoldSeamsResetForTests();
