/*
 * Logs the refresh request; the character passed in is ignored.
 */
#include "game/progress/CollectionSeams.h"

#include "davade/qocore/qoseams.h"

void Char_RefreshForSale(GameObject*) { QoSeamCall("Char_RefreshForSale"); }
