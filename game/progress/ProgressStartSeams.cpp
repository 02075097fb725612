/*
 * Notes the level start's steps in the seam log. The special item lookup also answers from a
 * shared record and stores the name it was asked for.
 */
#include "game/progress/ProgressStartSeams.h"

#include "davade/qocore/qoseams.h"

constinit ProgressStartRecord ProgressStart_Record;

// The name does not affect the answer: each lookup returns the one scripted item, and only the
// last name pointer is kept, not its text.
void* Specials_FindItem(const char* name) {
    QoSeamCall("Specials_FindItem");
    ProgressStart_Record.specialName = name;
    return ProgressStart_Record.specialItem;
}

#define PROGRESSSTARTSEAMS_STEP(name, ...) \
    void name(__VA_ARGS__) { QoSeamCall(#name); }
PROGRESSSTARTSEAMS_STEP(Detonators_Reset)
PROGRESSSTARTSEAMS_STEP(Grabbers_Reset)
PROGRESSSTARTSEAMS_STEP(Curios_RefreshModels)
PROGRESSSTARTSEAMS_STEP(LevelSoundBank_Refresh)
PROGRESSSTARTSEAMS_STEP(Relics_ResetTimer)
PROGRESSSTARTSEAMS_STEP(HubProgress_Refresh)
PROGRESSSTARTSEAMS_STEP(SuperCounters_RefreshFromSave)
#undef PROGRESSSTARTSEAMS_STEP

void ProgressStartSeamsResetForTests() { ProgressStart_Record = ProgressStartRecord{}; }
