// The arcade mode's manager: one static object built by the construction
// list. So far it keeps the three timings the game configuration file may
// set through its words.
#pragma once

#include "davade/qocore/qostaticinit.h"

class ArcadeManager {
public:
    // When the word contains "HealthRegenerateTime=", "HealthRegenerateDelay="
    // or "PickupRespawnTime=" (without regard to case), the number right after
    // it becomes that timing (seconds). Other words, and null, change nothing.
    void ConfigureWord(const char* word);

    // The current arcade mode; -1 while arcade play is off (nothing turns it
    // on yet).
    int32_t GetMode() const { return mode; }

    int32_t mode = -1;
    float healthRegenerateTime = 0.0f;
    float healthRegenerateDelay = 0.0f;
    float pickupRespawnTime = 0.0f;
};

extern QoStaticSlot<ArcadeManager> g_arcadeManager;

// The construction-list step: builds the object and registers its exit
// action.
void ArcadeManager_StaticInit();
