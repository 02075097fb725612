/*
 * Each entry point ignores its arguments and passes its own name to QoSeamCall, so no level state
 * is read or changed here.
 */
#include "dovidaz/Serialise/LevelStateKeeper.h"

#include "davade/qocore/qoseams.h"

void LevelStateKeeper_Step(WorldInfo*) { QoSeamCall("LevelStateKeeper_Step"); }
void LevelStateKeeper_AreaChange(WorldInfo*, void*) { QoSeamCall("LevelStateKeeper_AreaChange"); }
void LevelStateKeeper_Refresh(int32_t) { QoSeamCall("LevelStateKeeper_Refresh"); }
void LevelStateKeeper_Start(WorldInfo*) { QoSeamCall("LevelStateKeeper_Start"); }
