// The bus-stop, purchase and sale services the hub creatures call, as
// least bodies until their own files are in: the bus stops' frame step and
// free, the purchase system's free, the for-sale refresh of a character's
// not-taggable flag and the crate test. They do nothing and note nothing.
#pragma once

struct GameObject;
struct WorldInfo;

// The bus stops' frame step (re-choosing the current stop) and their free.
void BusStops_Update(WorldInfo* world);
void BusStops_Free();
// Frees the purchase system.
void PurchaseSys_Free();
// Sets the character's not-taggable flag while its type is locked and
// priced in a hub level, clears it otherwise.
void Char_RefreshForSale(GameObject* character);
// Whether the character is a crate (of the crate character type): false.
bool PurchaseSys_IsCrate(const GameObject* character);
