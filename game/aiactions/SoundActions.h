// The script actions that play sounds, and the level load's registration of
// the sounds its scripts play.
//
//   "PlaySfx"          "name=", "playcount=" (1), "repdelay=", "startdelay=",
//                      "x=", "y=", "z=", "character=", "locator=": plays the
//                      sample at the position (the own character's centre
//                      to start with; a level script has none), play count
//                      times; nothing without a name or a whole position.
//   "SetLoopingSfx"    the last "name=": the own character's looping sample
//                      (-1 without a name).
//   "SetPunchSfxOverride" "name=" (a game sound, -1 none), "character=": the
//                      target's punch sound override.
// All three act on their first call and finish (1).
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

struct WorldInfo;

int32_t AIAction_PlaySfx(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                         int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetLoopingSfx(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetPunchSfxOverride(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                     char** words, int32_t count, int32_t firstCall, float dt);

// For every "PlaySfx" line of every state of the scripts from `scripts` on
// (the list's head), each word holding "name=" registers the sample named
// after it as a level sound source (no position): a sound named twice counts
// two uses.
void LevelSfx_RegisterScriptSounds(WorldInfo* world, const AIScript* scripts);

struct SoundActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr SoundActionRow kSoundActionRows[] = {
    {"PlaySfx", AIAction_PlaySfx},
    {"SetLoopingSfx", AIAction_SetLoopingSfx},
    {"SetPunchSfxOverride", AIAction_SetPunchSfxOverride},
};

constexpr int32_t SoundActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kSoundActionRows / sizeof kSoundActionRows[0]); ++i)
        if (AIActionArgs_SameName(kSoundActionRows[i].name, name))
            return i;
    return -1;
}
