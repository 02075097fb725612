/*
 * Defines the collection list's pointer and count, which start empty and reset together.
 */
#include "game/progress/MasterCollection.h"

constinit const int16_t* MasterCollection_Types = nullptr;
constinit int32_t MasterCollection_Count = 0;

void MasterCollectionResetForTests() {
    MasterCollection_Types = nullptr;
    MasterCollection_Count = 0;
}
