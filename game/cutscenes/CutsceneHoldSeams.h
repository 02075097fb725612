// Whether a character is protected from harm, and whether a cutscene holds
// it. Until cutscenes take part no cutscene holds anyone: the hold test
// answers the record's value (false at start).
#pragma once

struct GameObject;

// True in areas that may use the level builder, for a character whose
// charFlags has kCharFlagProtected (bit 25, DrinkEffects.h), and for a character no
// player controls whose type has "cannot_kill" (bit 23 of flag word 1).
// False for null. Hits and zaps skip such a character.
bool Character_IsProtected(const GameObject* ch);
bool Cutscene_HoldsCharacter(const GameObject* ch);

struct CutsceneHoldRecord {
    bool hold;
};
extern CutsceneHoldRecord CutsceneHold_Record;

void CutsceneHoldSeamsResetForTests();
