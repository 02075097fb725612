#include "game/characters/doors.h"

constinit int32_t g_doorsPlaceAtEntryCalls = 0;

void Doors_PlaceAtEntry(WorldInfo*) { ++g_doorsPlaceAtEntryCalls; }

constinit DoorCamera* Doors_Camera = nullptr;

void DoorsResetForTests() {
    g_doorsPlaceAtEntryCalls = 0;
    Doors_Camera = nullptr;
}
