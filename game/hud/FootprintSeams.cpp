/*
 * Logs each footprint frame step by name and ignores dt.
 */
#include "game/hud/FootprintSeams.h"

#include "davade/qocore/qoseams.h"

void Footprints_Update(float) { QoSeamCall("Footprints_Update"); }
