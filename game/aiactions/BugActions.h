// The script actions of the level's bug swarms and the hub guide: a bug
// pit's attribute ("BugSetAttrib"), a character sucking up the bugs round
// it ("SuckBugs"), bugs released ("SpawnBugs"), a bug character at the
// script's character ("SpawnBugChar") and the hub guide called up for a
// task ("SpawnGuide").
//
// Unlike most actions' keys, these match at the start of a word, without
// regard to case (QoStrPrefixCmp), and the value starts right after the
// key; a word holding a key further in matches nothing. Numbers are
// decimal text (no script parameters).
//   "BugSetAttrib"  "Name=" (the last lookup counts), "KillOutsideSpline="
//                   ("True", any case, sets the byte; anything else clears).
//   "SuckBugs"      "Range=" (0.5): every update; never finishes.
//   "SpawnBugs"     "Immortal", "FlowRate=", "MaintainIdeal", "Life=",
//                   "SpecialDest=", "TeamId=", "GroupId=", "FastDrop",
//                   "Where=", "From=", "To=", "BugPit=". Finishes on its
//                   first call with "Life=", else on the next; a "Where=",
//                   "From=" or "To=" locator that is not there abandons the
//                   line at once.
//   "SpawnBugChar"  none.
//   "SpawnGuide"    "task=", "locator=" (both anywhere in a word); 0
//                   without a level.
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

#define BUG_ACTION(name)                                                              \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
BUG_ACTION(BugSetAttrib);
BUG_ACTION(SuckBugs);
BUG_ACTION(SpawnBugs);
BUG_ACTION(SpawnBugChar);
BUG_ACTION(SpawnGuide);
#undef BUG_ACTION

constexpr float kSuckBugsRange = 0.5f;
constexpr float kSuckBugsStrength = 0.1f;
constexpr float kSpawnBugsFlowRate = 1000.0f;
constexpr float kSpawnBugsFastDrop = 1.5f;

struct BugActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr BugActionRow kBugActionRows[] = {
    {"BugSetAttrib", AIAction_BugSetAttrib}, {"SuckBugs", AIAction_SuckBugs},
    {"SpawnBugs", AIAction_SpawnBugs},       {"SpawnBugChar", AIAction_SpawnBugChar},
    {"SpawnGuide", AIAction_SpawnGuide},
};

// The index of the row of that action name (exact spelling), -1 for none.
constexpr int32_t BugActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kBugActionRows / sizeof kBugActionRows[0]); ++i)
        if (AIActionArgs_SameName(kBugActionRows[i].name, name))
            return i;
    return -1;
}
