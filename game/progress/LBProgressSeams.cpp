/*
 * Logs each request by name and keeps its arguments in LBProgress_Record, where a later call of
 * the same kind replaces the earlier one.
 */
#include "game/progress/LBProgressSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"

LBProgressRecord LBProgress_Record;

void ArcadeManager_SetSpawnArea(const char* area, int32_t side) {
    QoSeamCall("ArcadeManager_SetSpawnArea");
    // A null area is recorded as an empty string; the field's size is passed to bound the copy.
    QoStrNCpy(LBProgress_Record.spawnArea, area ? area : "",
              int(sizeof LBProgress_Record.spawnArea));
    LBProgress_Record.spawnSide = side;
}

void ArcadeManager_SetFlagArea(const char* area, int32_t side) {
    QoSeamCall("ArcadeManager_SetFlagArea");
    QoStrNCpy(LBProgress_Record.flagArea, area ? area : "", int(sizeof LBProgress_Record.flagArea));
    LBProgress_Record.flagSide = side;
}

void AreaProgress_SetSuperKitBuilt(int32_t area) {
    QoSeamCall("AreaProgress_SetSuperKitBuilt");
    LBProgress_Record.superKitArea = area;
}

void LBProgressSeamsResetForTests() { LBProgress_Record = LBProgressRecord{}; }
