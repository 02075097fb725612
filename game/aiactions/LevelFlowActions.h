// The script actions of the level flow: completing the level or going to
// another one, lessons and unlocked abilities, the level's bookend scenes,
// the boss hit-point display and the level-wide rules.
//
//   "CompleteLevel"       "cutscene=", "newlevel=", "freeplay_level=": a
//                         cutscene first (outside free play), the player-made
//                         adventure's own completion, the third mode's return
//                         level (Game_ReturnMode), the free-play level,
//                         else the new level (in free play the area's level
//                         for one that is no story level), else the level
//                         completes.
//   "GoToNewLevel"        "freeplay_level=" (in free play only), "level=",
//                         "cutscene=": the cutscene (outside free play), or
//                         the level becomes the next one.
//   "SuppressBookend"     the bookend manager plays no bookend scenes.
//   "LessonComplete"      the last "name=" that names a lesson completes it;
//                         waits while none does.
//   "LevelUnlockAbility"  the first "name=" that names a lesson becomes the
//                         level's unlocked ability; waits while none does.
//   "DrawBossHitPoints"   "character=" (twice for two), "reset": the boss
//                         display's two characters (the own one first).
//   "AlwaysDrawBossHitPoints" the display's always-draw flag, on unless a
//                         word "FALSE" on the first call.
//   "NoFightingZone", "AllowFightingInMiniCut" on, unless a word holds
//                         "FALSE"; "PartyCanBeUnderCover" forbids cover for
//                         a word "FALSE".
// All act on their first call and finish, but for the two lesson actions.
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

// The level record flags of levels that are not story levels.
constexpr uint64_t kLevelFlowNotStory = 0xE0;

#define LEVELFLOW_ACTION(name)                                                        \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
LEVELFLOW_ACTION(CompleteLevel);
LEVELFLOW_ACTION(GoToNewLevel);
LEVELFLOW_ACTION(SuppressBookend);
LEVELFLOW_ACTION(LessonComplete);
LEVELFLOW_ACTION(LevelUnlockAbility);
LEVELFLOW_ACTION(DrawBossHitPoints);
LEVELFLOW_ACTION(AlwaysDrawBossHitPoints);
LEVELFLOW_ACTION(NoFightingZone);
LEVELFLOW_ACTION(AllowFightingInMiniCut);
LEVELFLOW_ACTION(PartyCanBeUnderCover);
#undef LEVELFLOW_ACTION

struct LevelFlowActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr LevelFlowActionRow kLevelFlowActionRows[] = {
    {"CompleteLevel", AIAction_CompleteLevel},
    {"GoToNewLevel", AIAction_GoToNewLevel},
    {"SuppressBookend", AIAction_SuppressBookend},
    {"LessonComplete", AIAction_LessonComplete},
    {"LevelUnlockAbility", AIAction_LevelUnlockAbility},
    {"DrawBossHitPoints", AIAction_DrawBossHitPoints},
    {"AlwaysDrawBossHitPoints", AIAction_AlwaysDrawBossHitPoints},
    {"NoFightingZone", AIAction_NoFightingZone},
    {"AllowFightingInMiniCut", AIAction_AllowFightingInMiniCut},
    {"PartyCanBeUnderCover", AIAction_PartyCanBeUnderCover},
};

constexpr int32_t LevelFlowActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kLevelFlowActionRows / sizeof kLevelFlowActionRows[0]);
         ++i)
        if (AIActionArgs_SameName(kLevelFlowActionRows[i].name, name))
            return i;
    return -1;
}
