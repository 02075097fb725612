/*
 * Turns script words into changes of the game's global state: the next level, a level's
 * completion, a lesson, the boss display or a level-wide rule. The two level actions parse their
 * words into locals first, so the order of the checks decides what happens, not the order of the
 * words. A result of 1 finishes the action and 0 asks for another call, which only the two lesson
 * actions do. A cutscene that starts ends a level action before any next level is set.
 */
#include "game/aiactions/LevelFlowActions.h"

#include "davade/qocore/qostr.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/LevelRules.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/cutscenes/LACutsceneSeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/Lessons.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/gameflow.h"
#include "game/hud/Panel.h"
#include "game/levels/AreaList.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/leveldata.h"

namespace {

constexpr int32_t kLevelFlowNameChars = 64;

// A null or empty name gives null without a search. The index the search fills in is dropped, as
// callers read it from the record.
LevelData* LevelFlowLevel(const char* name) {
    int32_t index = -1;
    return name && *name ? Levels_FindByName(name, &index) : nullptr;
}

// Outside free play: whether the named cutscene of the level started.
bool LevelFlowCutscene(const char* name) {
    WorldInfo* world = WorldInfo_Current;
    // Tested left to right, so the world is known to exist before its cutscenes are read. In free
    // play this is false and the callers go on to their level change.
    return !freePlay && name[0] && world &&
           Cutscene_PlayByName(nullptr, world->cutscenes, name, 0) != 0;
}

// The flag starts on; every word holding "FALSE" (any case) clears it.
int32_t LevelFlowOnUnlessFalse(char* const* words, int32_t count) {
    int32_t on = 1;
    for (int32_t i = 0; i < count; ++i)
        if (LevelScriptArgs_WordHas(LevelScriptArgs_Word(words, i), "FALSE"))
            on = 0;
    return on;
}

}  // namespace

// A chain of priorities in which the first branch that applies returns. With "cutscene=a" and
// "newlevel=b" outside free play, b is set only if a does not start.
int32_t AIAction_CompleteLevel(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                               int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    static constexpr const char* kKeys[] = {"cutscene=", "newlevel=", "freeplay_level="};
    char cutscene[kLevelFlowNameChars] = {};
    LevelData* level = nullptr;
    LevelData* freeLevel = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        switch (AIActionArgs_Key(LevelScriptArgs_Word(words, i), kKeys, 3, &v)) {
            case 0:
                AIActionArgs_CopyName(cutscene, kLevelFlowNameChars, v);
                break;
            case 1:
                level = LevelFlowLevel(v);
                break;
            case 2:
                freeLevel = LevelFlowLevel(v);
                break;
            default:
                break;
        }
    }
    WorldInfo* world = WorldInfo_Current;
    if (LevelFlowCutscene(cutscene))
        return 1;
    // A zero result from the adventure falls through to the ordinary ways of ending the level.
    if (Adventure_Current.running && PlayerAdventure_LevelComplete(1))
        return 1;
    // Comes before the free-play test, so the return level beats any level the words name.
    if (Game_ReturnMode && Game_ReturnModeLevel) {
        Levels_SetNext(Game_ReturnModeLevel->index);
        return 1;
    }
    if (freePlay) {
        if (freeLevel) {
            Levels_SetNext(freeLevel->index);
            return 1;
        }
        // In free play with no level named at all, the level simply completes.
        if (!level) {
            Level_Complete(world);
            return 1;
        }
        // Any one of the mask's bits is enough: flags 0x40 give 0x40 and swap the level, flags
        // 0x10 give 0 and keep it. Should the area yield no level, the test below completes the
        // current one instead.
        if (LevelData_Flags(level) & kLevelFlowNotStory)
            level = Area_GetLevel(world ? world->area : nullptr, 0);
    }
    if (level)
        Levels_SetNext(level->index);
    else
        Level_Complete(world);
    return 1;
}

// Unlike CompleteLevel this never completes the level: when no name is found it finishes with
// nothing changed.
int32_t AIAction_GoToNewLevel(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                              int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // The longer key first: a free-play word names no story level.
    static constexpr const char* kKeys[] = {"freeplay_level=", "level=", "cutscene="};
    char cutscene[kLevelFlowNameChars] = {};
    LevelData* level = nullptr;
    LevelData* freeLevel = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        switch (AIActionArgs_Key(LevelScriptArgs_Word(words, i), kKeys, 3, &v)) {
            case 0:
                // Outside free play the word is still consumed here, but its level is ignored.
                if (freePlay)
                    freeLevel = LevelFlowLevel(v);
                break;
            case 1:
                level = LevelFlowLevel(v);
                break;
            case 2:
                AIActionArgs_CopyName(cutscene, kLevelFlowNameChars, v);
                break;
            default:
                break;
        }
    }
    if (LevelFlowCutscene(cutscene))
        return 1;
    // Set only in free play, the free-play level wins there whichever word came first.
    if (LevelData* next = freeLevel ? freeLevel : level)
        Levels_SetNext(next->index);
    return 1;
}

// Without a manager it finishes with no effect instead of waiting for one.
int32_t AIAction_SuppressBookend(AISys*, AIScriptInst*, AICreature*, char**, int32_t,
                                 int32_t firstCall, float) {
    if (firstCall && Game_BookEndManager)
        Game_BookEndManager->suppressed = 1;
    return 1;
}

int32_t AIAction_LessonComplete(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                int32_t, float) {
    if (count <= 0)
        return 0;
    int32_t lesson = -1;
    // The last "name=" decides alone: an unknown name after a known one leaves the index negative,
    // and the action waits.
    for (int32_t i = 0; i < count; ++i)
        if (const char* v = LevelScriptArgs_Value(LevelScriptArgs_Word(words, i), "name="))
            lesson = Lesson_FindByName(v);
    if (lesson < 0)
        return 0;
    Lesson_AwardMedal(WorldInfo_Current, lesson);
    return 1;
}

int32_t AIAction_LevelUnlockAbility(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                    int32_t, float) {
    for (int32_t i = 0; i < count; ++i) {
        const char* v = LevelScriptArgs_Value(LevelScriptArgs_Word(words, i), "name=");
        const int32_t lesson = v ? Lesson_FindByName(v) : -1;
        // Index 0 is a valid lesson, so only negative results are passed over.
        if (lesson >= 0) {
            Level_UnlockedAbility = lesson;
            return 1;
        }
    }
    return 0;
}

int32_t AIAction_DrawBossHitPoints(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                   int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // With an own character, a single "character=" fills the second slot; without one, it fills
    // the first.
    GameObject* shown[2] = {AIActionArgs_Own(creature), nullptr};
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = LevelScriptArgs_Value(w, "character=")) {
            GameObject* c = AIActionArgs_Character(sys, v);
            if (shown[0])
                shown[1] = c;
            else
                shown[0] = c;
        } else if (AIActionArgs_Is(w, "reset")) {
            // Only the first slot is emptied, so order matters: "reset" before "character=A" shows
            // A first, after it A stays second. A lone "reset" clears both.
            shown[0] = nullptr;
        }
    }
    if (Game_Panel)
        Game_Panel->SetBossCharacters(shown[0], shown[1]);
    return 1;
}

int32_t AIAction_AlwaysDrawBossHitPoints(AISys*, AIScriptInst*, AICreature*, char** words,
                                         int32_t count, int32_t firstCall, float) {
    if (!Game_Panel)
        return 1;
    Game_Panel->alwaysDrawBossHitPoints = 1;
    if (firstCall && LevelScriptArgs_HasWord(words, count, "FALSE"))
        Game_Panel->alwaysDrawBossHitPoints = 0;
    return 1;
}

int32_t AIAction_NoFightingZone(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                int32_t firstCall, float) {
    // The rule is overwritten both ways, so a later run with "FALSE" lifts what an earlier one
    // set.
    if (firstCall)
        CharRules_Level.noFightingZone = LevelFlowOnUnlessFalse(words, count);
    return 1;
}

int32_t AIAction_AllowFightingInMiniCut(AISys*, AIScriptInst*, AICreature*, char** words,
                                        int32_t count, int32_t firstCall, float) {
    if (firstCall)
        CharRules_Level.fightInMiniCut = LevelFlowOnUnlessFalse(words, count);
    return 1;
}

int32_t AIAction_PartyCanBeUnderCover(AISys*, AIScriptInst*, AICreature*, char** words,
                                      int32_t count, int32_t firstCall, float) {
    // The field holds the ban, so the sense is reversed: "FALSE" stores 1, and no such word stores
    // 0.
    if (firstCall)
        CharRules_Level.partyCoverForbidden =
            LevelScriptArgs_HasWord(words, count, "FALSE") ? 1 : 0;
    return 1;
}
