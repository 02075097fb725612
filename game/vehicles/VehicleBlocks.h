// The blocks of the vehicle code and its record helpers: the controller's
// block from the game pool, the set-up's block back to the framework pool
// it came from, a rigid object's block back to its pool, and two helpers on
// the words of a vehicle record.
#pragma once

#include <cstdint>

class poVehicle;
class RigidObject;
struct VehicleSetup;

// A block for a poVehicle, 16-byte aligned, from the game pool; null when
// there is no pool or it is full.
void* poVehicle_Alloc();
// Gives a poVehicle block (not constructed, or destroyed) back to the game
// pool; null does nothing.
void poVehicle_Free(void* block);
// Destroys a set-up and gives its block back to the framework pool it was
// taken from; null does nothing.
void VehicleSetup_Free(VehicleSetup* block);
// Gives a rigid object's block back to the framework pool RigidObject blocks
// come from; null does nothing.
void RigidObject_Free(void* block);

// In the vehicle state byte, bit 6 takes the old bit 5 and bit 5 becomes
// `on`; the other bits stay. Returns the old byte without bits 5 and 6 (0
// for a null byte).
uint8_t Vehicle_SetPlayerControlled(uint8_t* state, int32_t on);
// True while the record's timer word is above 0 (false for null).
bool VehicleRecord_TimerRunning(const int32_t* timer);
