// The master collection list: every collectable character type in the order
// the collection file ("chars\collection.txt") gives them. The collection
// reader that fills it is not built yet; until then tests fill the list.
#pragma once

#include <cstdint>

extern const int16_t* MasterCollection_Types;
extern int32_t MasterCollection_Count;

void MasterCollectionResetForTests();
