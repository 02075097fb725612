#include "game/progress/ProgressSeams.h"

#include "davade/qocore/qoseams.h"

void SpecialsList_Update(WorldInfo*) { QoSeamCall("SpecialsList_Update"); }
