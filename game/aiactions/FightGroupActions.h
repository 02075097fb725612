// The script actions and conditions over the game's fight groups
// (game/interactions/FightGroups.h). Every action finishes on its first call
// and does nothing while the fight-group manager does not exist.
//
// "CreateFightGroup" feeds its words in order to the manager's keyword
// reader (create and event-text modes) and stops at the first word after
// which no group is being built; the group is then finished.
// "ChangeFightGroupParam" does the same on an existing group (no early
// stop). "DestroyFightGroup" and "DestroyAllLevelFightGroups" ("GroupName=",
// "KillAll", "KillAllWithParts") free groups, killing their members when
// asked. "ActivateFightGroup" ("GroupName=", "FALSE") switches one on or off.
// "SetFightGroupExitLocator" gives the target (own or "character=") the next
// locator of its group's exit set. "SetFightGroupStartSet" sets the number
// the next group takes. "MergeFightGroup" ("Into=", "GroupName=") moves one
// group's characters into another. "SetFightGroupOpponentTeams" takes the
// first two "GroupName=" words that name groups as the opposing teams (none
// unless exactly two). "AddFightGroupOpponent", "RemoveFightGroupOpponent",
// "AddToFightGroupCue" and "RemoveFromFightGroupCue" seat or unseat the
// target (own or "character=") in the pairing table or the cue (at most 8,
// no duplicates). "SetFightGroupPauseTimer" sets the manager's pause timer to
// the last number (none: 0, ending a pause; a negative one is ignored).
//
// The conditions "FightGroupKilled", "FightGroupActive",
// "FightGroupInActiveState" and "FightGroupComplete" find their group by the
// argument's number (parsed once when the script compiles) as a set number,
// else by the argument as a name, else by the script character's own group;
// "InFightGroupArea" and "FrontOfFightGroupCue" test the script character.
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <cstdint>

#define FIGHT_GROUP_ACTION(name)                                                         \
    int32_t name(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words, \
                 int32_t count, int32_t firstCall, float dt)
FIGHT_GROUP_ACTION(AIAction_CreateFightGroup);
FIGHT_GROUP_ACTION(AIAction_DestroyFightGroup);
FIGHT_GROUP_ACTION(AIAction_DestroyAllLevelFightGroups);
FIGHT_GROUP_ACTION(AIAction_ActivateFightGroup);
FIGHT_GROUP_ACTION(AIAction_SetFightGroupExitLocator);
FIGHT_GROUP_ACTION(AIAction_ChangeFightGroupParam);
FIGHT_GROUP_ACTION(AIAction_SetFightGroupStartSet);
FIGHT_GROUP_ACTION(AIAction_MergeFightGroup);
FIGHT_GROUP_ACTION(AIAction_SetFightGroupOpponentTeams);
FIGHT_GROUP_ACTION(AIAction_AddFightGroupOpponent);
FIGHT_GROUP_ACTION(AIAction_RemoveFightGroupOpponent);
FIGHT_GROUP_ACTION(AIAction_AddToFightGroupCue);
FIGHT_GROUP_ACTION(AIAction_RemoveFromFightGroupCue);
FIGHT_GROUP_ACTION(AIAction_SetFightGroupPauseTimer);
#undef FIGHT_GROUP_ACTION

#define FIGHT_GROUP_CONDITION(name)                                                        \
    float name(AISys* sys, AIScriptInst* instance, AICreature* creature, const char* text, \
               AIScriptArg arg)
FIGHT_GROUP_CONDITION(AICond_FightGroupKilled);
FIGHT_GROUP_CONDITION(AICond_FightGroupActive);
FIGHT_GROUP_CONDITION(AICond_FightGroupInActiveState);
FIGHT_GROUP_CONDITION(AICond_FightGroupComplete);
FIGHT_GROUP_CONDITION(AICond_InFightGroupArea);
FIGHT_GROUP_CONDITION(AICond_FrontOfFightGroupCue);
#undef FIGHT_GROUP_CONDITION
