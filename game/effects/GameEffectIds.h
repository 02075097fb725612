// The game's table of particle effect ids that game code names by slot.
// Entries 0 to 6 serve the spell-it words (1 hop puff, 2 target sparkle, 3
// swirl, 4 landing burst, 5 late swirl, 6 letter trail; 0 has no use). -1
// is no effect: nothing is emitted for it. The game's data fills none yet.
#pragma once

#include <cstdint>

constexpr int32_t kGameEffectIdsSpellIt = 7;
extern int32_t GameEffectIds_SpellIt[kGameEffectIdsSpellIt];

// Every entry back to -1.
void GameEffectIdsResetForTests();
