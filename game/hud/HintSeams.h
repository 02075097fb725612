// The hint calls of the level scripts that the hint system does not make yet:
// each call is noted in the seam log and recorded.
#pragma once

#include <cstdint>

struct HintRecord;

// Makes the hint of that id the current one: nothing when it already is, a
// negative id takes the hint on screen away, any other is shown (the
// ignore-done flag is kept in the record).
void Hint_SetCurrent(int32_t id, int32_t ignoreDone);
// Enables the hint (null: nothing), with the ignore-done flag.
void Hint_Enable(HintRecord* hint, int32_t ignoreDone);

struct HintSeamRecord {
    int32_t setCurrentCalls, setCurrentId, setCurrentIgnoreDone;
    int32_t enableCalls, enableIgnoreDone;
    HintRecord* enabled;
};
extern HintSeamRecord HintSeam_Record;
void HintSeamsResetForTests();
