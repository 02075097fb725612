// The second half of the level-script actions that flow boxes run (from
// "canTakeOver" to "SetGizHintComplete" in table order), and "PlaySfx"'s
// load operation. Every action reads its argument words afresh, looks its
// objects up by name in the current level and acts at once; a missing or
// out-of-range word, or a name that finds nothing, does nothing.
#pragma once

#include <cstdint>

struct GIZFLOW;
struct FLOWBOX;

#define LEVELSCRIPT_RUN(fn) void fn(GIZFLOW* graph, FLOWBOX* box, char** args, int32_t count)

LEVELSCRIPT_RUN(LevelScript_CanTakeOver);
LEVELSCRIPT_RUN(LevelScript_CanReleaseTakeOver);
LEVELSCRIPT_RUN(LevelScript_SetRailSpecial);
LEVELSCRIPT_RUN(LevelScript_PlaySfx);
// "PlaySfx"'s load operation: the sample becomes a sound of the level being
// loaded.
LEVELSCRIPT_RUN(LevelScript_LoadSfx);
LEVELSCRIPT_RUN(LevelScript_SetObstacleLooping);
LEVELSCRIPT_RUN(LevelScript_PlayOverlay);
LEVELSCRIPT_RUN(LevelScript_SetSuperCounter);
LEVELSCRIPT_RUN(LevelScript_GetNextSignalSuit);
LEVELSCRIPT_RUN(LevelScript_ActivateEpisodeLevelSelect);
LEVELSCRIPT_RUN(LevelScript_SetRTL);
LEVELSCRIPT_RUN(LevelScript_ForceBoxReProcess);
LEVELSCRIPT_RUN(LevelScript_SetArcadeSpawnArea);
LEVELSCRIPT_RUN(LevelScript_SetArcadeFlagArea);
LEVELSCRIPT_RUN(LevelScript_GizCutSetNextClip);
LEVELSCRIPT_RUN(LevelScript_SetGizmoDynamic);
LEVELSCRIPT_RUN(LevelScript_SetLEDObjectVisible);
LEVELSCRIPT_RUN(LevelScript_PlayLEDAnimation);
LEVELSCRIPT_RUN(LevelScript_PlayUVTexAnimation);
LEVELSCRIPT_RUN(LevelScript_GiveItem);
LEVELSCRIPT_RUN(LevelScript_PaintingShootBolt);
LEVELSCRIPT_RUN(LevelScript_CharModNoTimeLimit);
LEVELSCRIPT_RUN(LevelScript_BlockEdgeGroup);
LEVELSCRIPT_RUN(LevelScript_TriggerAutoSave);
LEVELSCRIPT_RUN(LevelScript_SetAreaAchievement);
LEVELSCRIPT_RUN(LevelScript_ResetGizmoTimer);
LEVELSCRIPT_RUN(LevelScript_SetGizHintComplete);

#undef LEVELSCRIPT_RUN

// The blocked-edge masks of "BlockEdgeGroup": lasting and temporary.
constexpr uint32_t kLevelScriptEdgeBlocked = 0x40000000u;
constexpr uint32_t kLevelScriptEdgeBlockedTemp = 0x80000000u;
// The front-end page of the episode level select.
constexpr int32_t kLevelScriptEpisodePage = 21;
// The longest "sourceobject" name kept.
constexpr int32_t kLevelScriptSourceChars = 127;
