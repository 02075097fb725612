// What the game's top level asks of the bosses before they exist: the boss
// manager thing of game variant 2 (empty: no boss is ever current), and its
// boss's emission kind and sizes for the lava effect.
#pragma once

#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

class BigBossManager : public BaseThing {
public:
    FRAMEWORK_CLASS_ALLOCATION(BigBossManager, g_frameworkPool)

    BigBossManager() = default;
    const char* GetName() const override { return "BigBossManager"; }
    // Looks up the effect specials its bosses use: noted in the seam log.
    void LookUpEffectSpecials();
    // The current boss's emission kind and its smallest and largest sizes;
    // false, with the outputs untouched, while there is no boss (always).
    virtual bool GetEmission(int32_t* kind, float* minSize, float* maxSize) const;
    // The boss's update and late update in the level update, told whether
    // the frame is frozen: noted in the seam log.
    void LevelUpdate(bool frozen);
    void LateUpdate(bool frozen);
};

// The boss manager once made (variant 2); null otherwise.
extern BigBossManager* Game_BossManager;

void BossSeamsResetForTests();
