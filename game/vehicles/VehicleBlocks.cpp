/*
 * Takes and returns pool blocks, giving the pool the block's size on return, and works on two
 * fields of a vehicle record.
 */
#include "game/vehicles/VehicleBlocks.h"

#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/framework/GameHelpers.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleSetup.h"

void* poVehicle_Alloc() {
    return Game_Pool ? Game_Pool->AllocMem(int32_t(sizeof(poVehicle)), 16) : nullptr;
}

void poVehicle_Free(void* block) {
    if (block && Game_Pool)
        Game_Pool->FreeMem(block, int32_t(sizeof(poVehicle)));
}

void VehicleSetup_Free(VehicleSetup* block) {
    if (!block || !g_frameworkPool)
        return;
    // The destructor runs first because the pool takes back plain memory and knows nothing of the
    // type.
    block->~VehicleSetup();
    g_frameworkPool->FreeMem(block, int32_t(sizeof(VehicleSetup)));
}

void RigidObject_Free(void* block) {
    if (block && g_frameworkPool)
        g_frameworkPool->FreeMem(block, int32_t(sizeof(RigidObject)));
}

uint8_t Vehicle_SetPlayerControlled(uint8_t* state, int32_t on) {
    if (!state)
        return 0;
    // The old byte is kept because both results come from it: with `on` 0, 0x21 becomes 0x41 and
    // 0x01 is returned.
    const uint8_t old = *state;
    *state = uint8_t((old & ~0x60) | ((old & 0x20) << 1) | (on ? 0x20 : 0));
    return uint8_t(old & ~0x60);
}

bool VehicleRecord_TimerRunning(const int32_t* timer) { return timer && *timer > 0; }
