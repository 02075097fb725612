/*
 * Records the latest hint call of each kind; Hint_SetCurrent then acts through the hint system,
 * while Hint_Enable stops at the record.
 */
#include "game/hud/HintSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/hud/HintSystem.h"

constinit HintSeamRecord HintSeam_Record = {};

void Hint_SetCurrent(int32_t id, int32_t ignoreDone) {
    QoSeamCall("Hint_SetCurrent");
    ++HintSeam_Record.setCurrentCalls;
    HintSeam_Record.setCurrentId = id;
    HintSeam_Record.setCurrentIgnoreDone = ignoreDone;
    // The current hint stays; a negative id clears it; another is shown.
    if (id == Hints_CurrentId() && id > 0)
        return;
    if (id < 0)
        Hint_Dismiss();
    else
        Hint_Show(id);
}

void Hint_Enable(HintRecord* hint, int32_t ignoreDone) {
    QoSeamCall("Hint_Enable");
    ++HintSeam_Record.enableCalls;
    HintSeam_Record.enabled = hint;
    HintSeam_Record.enableIgnoreDone = ignoreDone;
}

void HintSeamsResetForTests() { HintSeam_Record = {}; }
