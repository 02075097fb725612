/*
 * Logs one seam call and leaves the AISys pointer unread.
 */
#include "game/ai/AIGameLevelSeams.h"

#include "davade/qocore/qoseams.h"

void AIGame_LevelSetUpStep(AISys*) { QoSeamCall("AIGame_LevelSetUpStep"); }
