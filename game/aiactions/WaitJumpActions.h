// The script's clock and the big jumps: "Wait" holds the line for a number
// of seconds; "BigJumpToLocator" and "BigJump" throw the character along a
// fixed arc (Char_BigJumpTo) to a locator, a point, another character or its
// spawn point and hold the line until it lands. Beside them the doomed
// escape locator, the boss jump animations, the formation commands and the
// clearing of the parts a magic user threw.
//
//   "Wait"                   none (5 s), one value, or two (a random time
//                            between them); a negative time waits one update.
//                            The first call already counts one frame.
//   "BigJumpToLocator"       "name" (value one character after the key),
//                            whole "personal", "indexed", "slam", "random"
//                            (value seven characters after its start),
//                            "jump_factor=" (the arc's height factor, 1;
//                            none below 0). Without a locator the line
//                            finishes at once.
//   "BigJump"                "jump_near_player", "tgt_character=", "slam",
//                            "to_origin", "jump_factor=", "x=", "y=", "z=",
//                            "to_camera=", "to_camera", "check_terrain".
//                            Any coordinate left unset: a jump on the spot.
//   "SetDoomedEscapeLocator" "character=", "name", "personal", "indexed",
//                            "take_damage", "random" (all anywhere in a word).
//   "AntBossOverrideJumpAnims", "BreakFormation", "FormationMove",
//   "SetFormationCommander", "RemoveThrownForceObjects": no words.
//
// Locator names are built from the "name" value: "%s_%d" with the player
// slot ("indexed", with one), else "%s_%s" with the type's name
// ("personal"), else "%s_%d" with a random number below n ("random" n
// above 0, from the global minimal-standard generator), else the name.
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

#define WAIT_JUMP_ACTION(name)                                                        \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
WAIT_JUMP_ACTION(Wait);
WAIT_JUMP_ACTION(BigJumpToLocator);
WAIT_JUMP_ACTION(BigJump);
WAIT_JUMP_ACTION(SetDoomedEscapeLocator);
WAIT_JUMP_ACTION(AntBossOverrideJumpAnims);
WAIT_JUMP_ACTION(BreakFormation);
WAIT_JUMP_ACTION(FormationMove);
WAIT_JUMP_ACTION(SetFormationCommander);
WAIT_JUMP_ACTION(RemoveThrownForceObjects);
#undef WAIT_JUMP_ACTION

// "Wait" without words.
constexpr float kWaitDefaultSeconds = 5.0f;
// The boss's take-off and in-air (also landing) jump animations.
constexpr int32_t kAntBossJumpTakeOff = 862;
constexpr int32_t kAntBossJumpInAir = 863;
// AICreature::aiFlags: the creature commands its formation.
constexpr uint32_t kAIFlagFormationCommander = 1u << 24;
// "to_camera": the landing point's distance from the camera.
constexpr float kBigJumpCameraDistance = 5.0f;

struct WaitJumpActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr WaitJumpActionRow kWaitJumpActionRows[] = {
    {"Wait", AIAction_Wait},
    {"BigJumpToLocator", AIAction_BigJumpToLocator},
    {"BigJump", AIAction_BigJump},
    {"SetDoomedEscapeLocator", AIAction_SetDoomedEscapeLocator},
    {"AntBossOverrideJumpAnims", AIAction_AntBossOverrideJumpAnims},
    {"BreakFormation", AIAction_BreakFormation},
    {"FormationMove", AIAction_FormationMove},
    {"SetFormationCommander", AIAction_SetFormationCommander},
    {"RemoveThrownForceObjects", AIAction_RemoveThrownForceObjects},
};

// The index of the row of that action name (exact spelling), -1 for none.
constexpr int32_t WaitJumpActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kWaitJumpActionRows / sizeof kWaitJumpActionRows[0]);
         ++i)
        if (AIActionArgs_SameName(kWaitJumpActionRows[i].name, name))
            return i;
    return -1;
}
