// What the level start asks of the gameplay objects and progress before they
// exist: the progress restores and resets, the projectile, detonator and
// grabber resets, the curio and sound-bank refreshes, the
// level's special items by name, the relic timer and the hub progress. Each
// call notes itself in the seam log (davade/qocore/qoseams.h); the answers
// are ProgressStart_Record's, which tests may script. The steps on the
// level's progress record are real (game/progress/AreaProgress.h).
#pragma once

#include <cstdint>

struct WorldInfo;

void Detonators_Reset();
void Grabbers_Reset();
void Curios_RefreshModels();
void LevelSoundBank_Refresh();
// The level's special item of that name: the record's answer (null at
// start: none).
void* Specials_FindItem(const char* name);
void Relics_ResetTimer();
void HubProgress_Refresh();
// The super-counter display refreshed from the save.
void SuperCounters_RefreshFromSave();

struct ProgressStartRecord {
    void* specialItem = nullptr;        // what Specials_FindItem answers
    const char* specialName = nullptr;  // the last name asked for
};
extern ProgressStartRecord ProgressStart_Record;

void ProgressStartSeamsResetForTests();
