/*
 * Hands the refresh to QoSeamCall by name and keeps no state.
 */
#include "game/hud/LinkedObjectSeams.h"

#include "davade/qocore/qoseams.h"

void Chars_RefreshLinkedObjects() { QoSeamCall("Chars_RefreshLinkedObjects"); }
