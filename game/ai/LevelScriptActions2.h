// The second half of the level-script actions that flow boxes run (from
// "canTakeOver" to "SetGizHintComplete" in table order), and "PlaySfx"'s
// load operation. Every action reads its argument words afresh, looks its
// objects up by name in the current level and acts at once; a missing or
// out-of-range word, or a name that finds nothing, does nothing.
#pragma once

#include <cstdint>

struct GIZFLOW;
struct FLOWBOX;

#define LEVELSCRIPT_ACTION(fn) void fn(GIZFLOW* graph, FLOWBOX* box, char** args, int32_t count)

LEVELSCRIPT_ACTION(LevelScript_CanTakeOver);
LEVELSCRIPT_ACTION(LevelScript_CanReleaseTakeOver);
LEVELSCRIPT_ACTION(LevelScript_SetRailSpecial);
LEVELSCRIPT_ACTION(LevelScript_PlaySfx);
// "PlaySfx"'s load operation: the sample becomes a sound of the level being
// loaded.
LEVELSCRIPT_ACTION(LevelScript_LoadSfx);
LEVELSCRIPT_ACTION(LevelScript_SetObstacleLooping);
LEVELSCRIPT_ACTION(LevelScript_PlayOverlay);
LEVELSCRIPT_ACTION(LevelScript_SetSuperCounter);
LEVELSCRIPT_ACTION(LevelScript_GetNextSignalSuit);
LEVELSCRIPT_ACTION(LevelScript_ActivateEpisodeLevelSelect);
LEVELSCRIPT_ACTION(LevelScript_SetRTL);
LEVELSCRIPT_ACTION(LevelScript_ForceBoxReProcess);
LEVELSCRIPT_ACTION(LevelScript_SetArcadeSpawnArea);
LEVELSCRIPT_ACTION(LevelScript_SetArcadeFlagArea);
LEVELSCRIPT_ACTION(LevelScript_GizCutSetNextClip);
LEVELSCRIPT_ACTION(LevelScript_SetGizmoDynamic);
LEVELSCRIPT_ACTION(LevelScript_SetLEDObjectVisible);
LEVELSCRIPT_ACTION(LevelScript_PlayLEDAnimation);
LEVELSCRIPT_ACTION(LevelScript_PlayUVTexAnimation);
LEVELSCRIPT_ACTION(LevelScript_GiveItem);
LEVELSCRIPT_ACTION(LevelScript_PaintingShootBolt);
LEVELSCRIPT_ACTION(LevelScript_CharModNoTimeLimit);
LEVELSCRIPT_ACTION(LevelScript_BlockEdgeGroup);
LEVELSCRIPT_ACTION(LevelScript_TriggerAutoSave);
LEVELSCRIPT_ACTION(LevelScript_SetAreaAchievement);
LEVELSCRIPT_ACTION(LevelScript_ResetGizmoTimer);
LEVELSCRIPT_ACTION(LevelScript_SetGizHintComplete);

#undef LEVELSCRIPT_ACTION

// The blocked-edge masks of "BlockEdgeGroup": lasting and temporary.
constexpr uint32_t kLevelScriptEdgeBlocked = 0x40000000u;
constexpr uint32_t kLevelScriptEdgeBlockedTemp = 0x80000000u;
// The front-end page of the episode level select.
constexpr int32_t kLevelScriptEpisodePage = 21;
// The longest "sourceobject" name kept.
constexpr int32_t kLevelScriptSourceChars = 127;
