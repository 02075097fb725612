/*
 * Holds the one shared rule set; resetting restores its member defaults.
 */
#include "game/characters/LevelRules.h"

constinit CharLevelRules CharRules_Level;

void CharLevelRulesResetForTests() { CharRules_Level = CharLevelRules{}; }
