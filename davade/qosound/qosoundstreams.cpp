/*
 * Storage for the sound switches; all start off, audioLog null.
 */
#include "davade/qosound/qosoundstreams.h"

constinit QoSoundSwitchRecord QoSoundSwitches = {};

void QoSoundStreamsResetForTests() { QoSoundSwitches = {}; }
