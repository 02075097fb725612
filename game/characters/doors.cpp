/*
 * Stores the shared door camera pointer.
 */
#include "game/characters/doors.h"

// Null before any dynamic initialiser runs.
constinit DoorCamera* Doors_Camera = nullptr;

// Clears the pointer without freeing its camera.
void DoorsResetForTests() { Doors_Camera = nullptr; }
