/*
 * Both per-level sound steps only report their own name through QoSeamCall.
 */
#include "dovidaz/Sound/SoundLevelSeams.h"

#include "davade/qocore/qoseams.h"

void SoundInterface_UpdateLevel() { QoSeamCall("SoundInterface_UpdateLevel"); }
void SoundInterface_ReleaseLevelConfig() { QoSeamCall("SoundInterface_ReleaseLevelConfig"); }
