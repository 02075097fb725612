// What the shop asks of the characters before the for-sale marking exists,
// beside the collection it asks (game/progress/Collection.h).
#pragma once

#include "game/progress/Collection.h"

struct GameObject;

// Sets or clears a character's not-taggable flag by whether it is for sale:
// nothing yet (noted in the seam log as "Char_RefreshForSale").
void Char_RefreshForSale(GameObject* character);
