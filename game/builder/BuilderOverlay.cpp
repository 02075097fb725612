/*
 * Logs the draw request without reading the character or drawing anything.
 */
#include "game/builder/BuilderOverlay.h"

#include "davade/qocore/qoseams.h"

void Builder_DrawCharacter(GameObject*) { QoSeamCall("Builder_DrawCharacter"); }
