// What the pickups ask of the gameplay objects and progress before those
// exist: whether a mission hides the pickups, the curio collection, the
// level's and the area's progress records as far as the pickups read them,
// and the arcade mode's health respawn delay. Tests set the answers; the
// curio collection is recorded and notes itself in the seam log.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// 1 while a running mission hides the pickups (none yet: 0).
int32_t Mission_BlocksPickups();
// A curio is collected at the position (its pickup's name and spin).
// Recorded: "Curio_Collect".
void Curio_Collect(const QoVec* position, const char* name, uint16_t spin);

// The arcade manager's handler of a collected flag. Recorded:
// "ArcadeManager_CollectFlag".
void ArcadeManager_CollectFlag(int32_t row, struct GameObject* character);

struct PickupProgressAnswers {
    // The current area's progress: its slab bits (0x02 red, 0x04 green,
    // 0x08 blue found).
    uint8_t areaSlabs;
    // The current level's progress: its flag byte (bit 0: every curio found
    // before) and its found curio names.
    uint8_t levelFlags;
    const char* const* foundCurios;
    int32_t foundCurioCount;
    // The arcade mode's health respawn delay, seconds.
    float arcadeHealthDelay;
    // Curio_Collect's calls and the last name.
    int32_t curioCalls;
    const char* curioName;
    int32_t flagCalls;
    // The game's curio count, fixed at start-up (the curio words' table
    // has one word per curio).
    int32_t curioGameCount;
};
extern PickupProgressAnswers PickupProgress_Answers;

// The current area's slab bits.
uint8_t Pickups_AreaSlabsFound();
// 1 when the name is among the current level's found curios (case ignored).
int32_t Pickups_CurioFoundBefore(const char* name);

// The number of curios of the game.
int32_t Curio_GameCount();

void PickupProgressSeamsResetForTests();
