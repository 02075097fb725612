/*
 * Level-start and release steps that do nothing but note their names in the seam log; their
 * arguments are ignored.
 */
#include "game/characters/CharLevelSeams.h"

#include "davade/qocore/qoseams.h"

void Chars_CreateForLevel(WorldInfo*, void*) { QoSeamCall("Chars_CreateForLevel"); }
void CharLogic_LevelStart(WorldInfo*) { QoSeamCall("CharLogic_LevelStart"); }
void Customiser_LevelStart(WorldInfo*) { QoSeamCall("Customiser_LevelStart"); }
void AbilityEffects_LevelStart() { QoSeamCall("AbilityEffects_LevelStart"); }
void CharAnims_ReleaseLevel(WorldInfo*) { QoSeamCall("CharAnims_ReleaseLevel"); }
// Empty because this code keeps no state.
void CharLevelSeamsResetForTests() {}
