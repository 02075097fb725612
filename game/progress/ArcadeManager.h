// The arcade mode's manager: one static object built by the construction
// list. So far it keeps the three timings the game configuration file may
// set through its words, the modes' flag words and the mode-flag checks.
#pragma once

#include "davade/qocore/qostaticinit.h"

#include <cstdint>

struct GameObject;

class ArcadeManager {
public:
    // When the word contains "HealthRegenerateTime=", "HealthRegenerateDelay="
    // or "PickupRespawnTime=" (without regard to case), the number right after
    // it becomes that timing (seconds). Other words, and null, change nothing.
    void ConfigureWord(const char* word);

    // The current arcade mode; -1 while arcade play is off (nothing turns it
    // on yet).
    int32_t GetMode() const { return mode; }

    // The mode-flag checks: true while arcade play is on (Arcade_On), the
    // current mode is 0 to 8 and the first word of that mode's record has the
    // bit. Only five bits are checks: 0x1 lets AI-side hits through, 0x20
    // keeps the two sides from hurting each other, 0x40 is read by the tag,
    // 0x80 lets players drop in at once and 0x100 gives the long respawn; any
    // other bit is false.
    bool HasModeFlag(uint32_t bit) const;

    // Arcade scoring of a hit (attacker, victim, flag). Nothing is scored
    // yet; the calls are counted.
    void OnHit(GameObject* attacker, GameObject* victim, int32_t flag);

    // Whether one of the 16 carried-item slots holds the character (nothing
    // fills them yet); false for null.
    bool IsCarrying(const GameObject* character) const;

    static constexpr int32_t kModes = 9;
    static constexpr int32_t kCarrySlots = 16;
    int32_t mode = -1;
    uint32_t modeFlags[kModes] = {};  // the first word of each mode's record
    int32_t hitCalls = 0;
    const GameObject* carriers[kCarrySlots] = {};
    float healthRegenerateTime = 0.0f;
    float healthRegenerateDelay = 0.0f;
    float pickupRespawnTime = 0.0f;
    // The arcade options the hub's status page steps through: per option its
    // text, current value and value count (none configured yet).
    struct Option {
        int32_t textId;
        int32_t value;
        int32_t valueCount;
    };
    static constexpr int32_t kOptions = 5;
    Option options[kOptions] = {};
};

extern QoStaticSlot<ArcadeManager> g_arcadeManager;

// The construction-list step: builds the object and registers its exit
// action.
void ArcadeManager_StaticInit();

// The built manager's IsCarrying; false while it is not built.
bool ArcadeManager_IsCarrying(const GameObject* character);

// The built manager's HasModeFlag; false while it is not built.
bool ArcadeManager_HasModeFlag(uint32_t bit);
