// The level-wide rules of the characters that a level's scripts switch: a
// zone without fighting, fighting while a mini cutscene plays, and whether
// the party may be under cover. All three are off at start (the party may
// be under cover); main thread only.
#pragma once

#include <cstdint>

struct CharLevelRules {
    int32_t noFightingZone = 0;
    int32_t fightInMiniCut = 0;
    int32_t partyCoverForbidden = 0;
};
extern CharLevelRules CharRules_Level;

void CharLevelRulesResetForTests();
