// The flag word of the current level's state record, as the game reads it
// before the level-state records exist: 0 until a level sets it.
#pragma once

#include <cstdint>

enum : uint32_t {
    kLevelStateVehicleHints = 0x1,  // the vehicle-ability hint may show
    kLevelStateNoHints = 0x40,      // context hints are blocked
};
extern uint32_t LevelState_Flags;
