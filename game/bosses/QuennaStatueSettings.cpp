/*
 * Holds the fight's sound names and registers them with a level, in table order.
 */
#include "game/bosses/QuennaStatueSettings.h"

#include <initializer_list>

#include "game/interactions/GameSfx.h"

const char* const QuennaStatue_SoundNames[kQuennaStatueSoundCount] = {
    "StoneRub",    "StoneRub_LP",   "FistSlam",     "SwordShunk",      "StoneRipped",
    "LavaGush",    "SteamHiss",     "StoneCrumble", "StonePlatStop",   "QuennaFist",
    "QuennaSword", "QuennaPain",    "QuennaBreath", "QuennaPowerDown", "QuennaPowerUp",
    "QuennaDrop",  "QuennaRecover", "LavaSolid",    "QuennaWalk",      "FireBreath_LP",
};

void QuennaStatueBoss_RegisterLevelSounds(WorldInfo* level) {
    for (int32_t i = 0; i < kQuennaStatueSoundCount; ++i) {
        LevelSfx_Register(level, nullptr, QuennaStatue_SoundNames[i], -1);
        // Tied to the table: index 17 is "LavaSolid", so inserting a name before it means changing
        // this number. The two repeats bring the total to 22 registrations.
        if (i == 17)  // after "LavaSolid"
            for (const char* again : {"QuennaBreath", "QuennaDrop"})
                LevelSfx_Register(level, nullptr, again, -1);
    }
}
