// The script actions that put characters on the level's AI routes and tie
// route links to level objects.
//
//   "CnxController"  "on_frames=<first>to<last>" (each end a number,
//                    "lastframe" or "lastframe-1"; a range that runs
//                    backwards adds nothing), "from=", "to=", "edgegroup=",
//                    "pathname=", "CheckVisible", "bothways", "on_flag=" and
//                    "off_flag=" ("OBSTACLE_OPEN", "OBSTACLE_CLOSED" or flag
//                    names, AIPathController_FlagsFromNames), then one object
//                    key: "obj=", "cutscene=", "buildit=", "lift=",
//                    "digfix=", "fakeanimid=", "gizmo_output=" (the output,
//                    with "gizmo="), "gizmo=", "flowbox=", "blowup=",
//                    "force=", "obstacle=", "zipup=", "grapple=", "xzrange="
//                    (a range; no object). A path controller of the level.
//   "CnxHelper"      "pathname=", "bothways", "from=", "to=", "jump_off_dy=",
//                    "grapple=", "ledge1=<name>", "ledge2=<name>",
//                    "ledge_dir=<n>", "climb_locator=": ties a grapple
//                    (with its jump-off height), else a climb locator, else
//                    the ledges to the route's link from - to (first call).
//   "SetPath"        "character=", "path=LevelPath", "path <name>": the
//                    character on that route, following it.
//   "GoToLevelPath"  the script's creature onto the level's route; waits
//                    while it has no route (or there is no AI system).
//   "GoToOriginalPath" gait words: an AI-placed creature taken off the
//                    route it was made on walks back from the level's route
//                    to that route's joining link (when the route is
//                    joinable) and steps onto it there; waits while it is
//                    not on the level's route or the route is not joinable.
//   "SetLevelPath"   "name <route>": the level's route becomes that one and
//                    every player in the world follows it.
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

#define PATH_CNX_ACTION(name)                                                         \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
PATH_CNX_ACTION(CnxController);
PATH_CNX_ACTION(CnxHelper);
PATH_CNX_ACTION(SetPath);
PATH_CNX_ACTION(GoToLevelPath);
PATH_CNX_ACTION(GoToOriginalPath);
PATH_CNX_ACTION(SetLevelPath);
#undef PATH_CNX_ACTION

// The route steps a character's following searches when it is put on a
// route.
constexpr int32_t kPathCnxFollowSteps = 255;

struct PathCnxActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr PathCnxActionRow kPathCnxActionRows[] = {
    {"CnxController", AIAction_CnxController},
    {"CnxHelper", AIAction_CnxHelper},
    {"SetPath", AIAction_SetPath},
    {"GoToLevelPath", AIAction_GoToLevelPath},
    {"GoToOriginalPath", AIAction_GoToOriginalPath},
    {"SetLevelPath", AIAction_SetLevelPath},
};

constexpr int32_t PathCnxActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kPathCnxActionRows / sizeof kPathCnxActionRows[0]); ++i)
        if (AIActionArgs_SameName(kPathCnxActionRows[i].name, name))
            return i;
    return -1;
}
