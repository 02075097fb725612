/*
 * Gives the services empty bodies that read no argument, null included.
 */
#include "game/ai/DKPending.h"

void BusStops_Update(WorldInfo*) {}
void BusStops_Free() {}
void PurchaseSys_Free() {}
void Char_RefreshForSale(GameObject*) {}
bool PurchaseSys_IsCrate(const GameObject*) { return false; }
