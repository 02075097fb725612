#include "game/builder/BuilderStartSeams.h"

#include "davade/qocore/qoseams.h"

void Builder_LevelStart() { QoSeamCall("Builder_LevelStart"); }
void Builder_LevelStart2() { QoSeamCall("Builder_LevelStart2"); }
void Builder_StartRule(WorldInfo*) { QoSeamCall("Builder_StartRule"); }
void BuilderManager_AdjustPlayers() { QoSeamCall("BuilderManager_AdjustPlayers"); }
