/*
 * Script actions and conditions that act as a thin layer between script words and the one global
 * fight-group manager. The actions look the manager up afresh, return 1 at once when it is null or
 * this is not the line's first call, and otherwise turn their words into a group, a target
 * character or a number before handing over to the manager or group. Groups are looked up by name,
 * by number or through the number a character carries, and no group pointer is kept between calls.
 * The conditions change nothing and give 0 when no group or character is found.
 */
#include "game/aiactions/FightGroupActions.h"

#include "davade/qocore/qostr.h"
#include "game/ai/AICondChars.h"
#include "game/ai/AICondParse.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/characters/gameobject.h"
#include "game/interactions/FightGroups.h"

#include <cstdlib>

namespace {

constexpr int32_t kFgaCreateMode = kFightGroupCreate | kFightGroupEventTexts;
// Neither the create bit nor the event-text bit is set, so the keyword reader is told to do
// neither while parameters are changed.
constexpr int32_t kFgaChangeMode = 0;

// Can be null, so callers must test the result before using it.
FightGroupManager* Fga_manager() { return FightGroupManager_Global; }

// The kill mode of "KillAll" (1) and "KillAllWithParts" (2); 0 none.
int32_t Fga_killMode(char** words, int32_t count) {
    // The last matching word wins: "KillAll" followed by "KillAllWithParts" gives 2, the reverse
    // order gives 1.
    int32_t mode = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (AIActionArgs_Is(words[i], "KillAllWithParts"))
            mode = 2;
        else if (AIActionArgs_Is(words[i], "KillAll"))
            mode = 1;
    }
    return mode;
}

// The group the character belongs to (by its group number); null none.
FightGroup* Fga_groupOf(FightGroupManager* m, const GameObject* c) {
    // The number 0 on a character means no group, so it is never looked up.
    return m && c && c->fightGroup ? m->FindById(c->fightGroup) : nullptr;
}

// Threads the group through the words: what ApplyKeyword returns for one word is passed in with
// the next, so word order matters. With stopEarly a null result ends the run and nothing is
// finished; without it the next word gets another chance to pick a group.
int32_t Fga_feed(FightGroupManager* m, char** words, int32_t count, int32_t mode, bool stopEarly) {
    FightGroup* g = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        g = m->ApplyKeyword(g, words[i], mode);
        if (!g && stopEarly)
            return 1;
    }
    // Only the group still held after the last word is finished. If an earlier word yielded a
    // group and a later one gave null, there is nothing to finish here.
    if (g)
        FightGroup::Finish(g);
    return 1;
}

// The group of a group condition: by the parsed number as a set number,
// else by the argument as a name, else the script character's own.
FightGroup* Fga_condGroup(AICreature* creature, const char* text, AIScriptArg arg) {
    FightGroupManager* m = Fga_manager();
    if (!m)
        return nullptr;
    // The number goes first and 0 counts as no number. An argument parsed as 3 looks up group 3
    // and returns that result even if it is null; the name and the character's own group are then
    // not tried.
    if (const int32_t n = AICond_Int(arg))
        return m->FindById(n);
    if (text && text[0])
        return m->FindByName(text);
    // Reached only with neither a number nor a text, so a misspelt name does not quietly fall back
    // to the character's own group.
    return Fga_groupOf(m, AICond_Own(creature));
}

float Fga_flag(bool on) { return on ? 1.0f : 0.0f; }

}  // namespace

// Uses the early stop: once a word leaves no group under construction, the remaining words have
// nothing to apply to and are not read.
int32_t AIAction_CreateFightGroup(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                  int32_t firstCall, float) {
    FightGroupManager* m = Fga_manager();
    if (!firstCall || !m || count < 1)
        return 1;
    return Fga_feed(m, words, count, kFgaCreateMode, true);
}

// Passes no early stop, so a word that leaves no group does not keep later words from being read.
// With no words the loop does not run and nothing changes.
int32_t AIAction_ChangeFightGroupParam(AISys*, AIScriptInst*, AICreature*, char** words,
                                       int32_t count, int32_t firstCall, float) {
    FightGroupManager* m = Fga_manager();
    if (!firstCall || !m)
        return 1;
    return Fga_feed(m, words, count, kFgaChangeMode, false);
}

int32_t AIAction_DestroyFightGroup(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                   int32_t firstCall, float) {
    FightGroupManager* m = Fga_manager();
    if (!firstCall || !m)
        return 1;
    // The kill mode is read from the same words, before or after the name. Without a "GroupName="
    // word nothing is destroyed, whatever kill word is given.
    if (const char* name = AIActionArgs_Find(words, count, "GroupName="))
        m->Destroy(name, Fga_killMode(words, count));
    return 1;
}

int32_t AIAction_DestroyAllLevelFightGroups(AISys*, AIScriptInst*, AICreature*, char** words,
                                            int32_t count, int32_t firstCall, float) {
    FightGroupManager* m = Fga_manager();
    // Needs no group name, as the kill mode applies to the whole call; without a kill word it is
    // 0.
    if (firstCall && m)
        m->DestroyAll(Fga_killMode(words, count));
    return 1;
}

int32_t AIAction_ActivateFightGroup(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                    int32_t firstCall, float) {
    FightGroupManager* m = Fga_manager();
    if (!firstCall || !m)
        return 1;
    // Switching on is the default; a "FALSE" anywhere among the words turns the call into
    // switching off.
    bool on = true;
    for (int32_t i = 0; i < count; ++i)
        if (AIActionArgs_Is(words[i], "FALSE"))
            on = false;
    if (FightGroup* g = m->FindByName(AIActionArgs_Find(words, count, "GroupName=")))
        g->SetActive(on);
    return 1;
}

int32_t AIAction_SetFightGroupExitLocator(AISys* sys, AIScriptInst*, AICreature* creature,
                                          char** words, int32_t count, int32_t firstCall, float) {
    FightGroupManager* m = Fga_manager();
    if (!firstCall || !m)
        return 1;
    // The target is needed even when a group is named, because it is the one that receives the
    // locator.
    GameObject* target = AIActionArgs_Target(sys, creature, words, count);
    if (!target)
        return 1;
    const char* name = AIActionArgs_Find(words, count, "GroupName=");
    // A given name takes precedence over the target's own group, so a character can be sent to the
    // exit of a group it does not belong to. A name that finds no group leaves the locator as it
    // was.
    FightGroup* g = name ? m->FindByName(name) : Fga_groupOf(m, target);
    if (g)
        target->ai.script.locator = FightGroup::NextExitLocator(g);
    return 1;
}

int32_t AIAction_SetFightGroupStartSet(AISys*, AIScriptInst* instance, AICreature* creature,
                                       char** words, int32_t count, int32_t firstCall, float) {
    FightGroupManager* m = Fga_manager();
    if (!firstCall || !m)
        return 1;
    float value = 0.0f;
    // Each word overwrites the value before it, so the last one decides.
    for (int32_t i = 0; i < count; ++i)
        value = AIActionArgs_Number(instance, creature, words[i]);
    // A byte of 0 is skipped because 0 is the number that stands for no group on a character.
    if (const uint8_t n = AIActionArgs_Byte(value))
        m->SetNextId(n);
    return 1;
}

int32_t AIAction_MergeFightGroup(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                 int32_t firstCall, float) {
    FightGroupManager* m = Fga_manager();
    if (!firstCall || !m)
        return 1;
    FightGroup* into = m->FindByName(AIActionArgs_Find(words, count, "Into="));
    FightGroup* merged = m->FindByName(AIActionArgs_Find(words, count, "GroupName="));
    // Both groups must exist before anything is moved. The "Into=" group is the receiver and the
    // "GroupName=" group is the one emptied into it.
    if (into && merged)
        FightGroup::MergeInto(into, merged);
    return 1;
}

int32_t AIAction_SetFightGroupOpponentTeams(AISys*, AIScriptInst*, AICreature*, char** words,
                                            int32_t count, int32_t firstCall, float) {
    FightGroupManager* m = Fga_manager();
    if (!firstCall || !m)
        return 1;
    FightGroup* found[2] = {};
    // Counts groups found, not words, so a name that matches nothing does not use up a place.
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* name = LevelScriptArgs_Value(words[i], "GroupName=");
        if (FightGroup* g = name ? m->FindByName(name) : nullptr) {
            // Only two fit in the array, but the count goes on past two so that a third match can
            // be told apart: three groups give n = 3 and the teams are cleared rather than set
            // from the first two.
            if (n < 2)
                found[n] = g;
            ++n;
        }
    }
    // Exactly two groups found: anything else clears the teams.
    if (n == 2)
        m->SetTeams(found[0], found[1]);
    else
        m->SetTeams(nullptr, nullptr);
    return 1;
}

int32_t AIAction_AddFightGroupOpponent(AISys* sys, AIScriptInst*, AICreature* creature,
                                       char** words, int32_t count, int32_t firstCall, float) {
    FightGroupManager* m = Fga_manager();
    if (!firstCall || !m)
        return 1;
    GameObject* target = AIActionArgs_Target(sys, creature, words, count);
    // The group is the one the target itself belongs to; a target without a group, or no target at
    // all, adds nothing.
    if (FightGroup* g = Fga_groupOf(m, target))
        m->AddOpponent(g, target);
    return 1;
}

int32_t AIAction_RemoveFightGroupOpponent(AISys* sys, AIScriptInst*, AICreature* creature,
                                          char** words, int32_t count, int32_t firstCall, float) {
    FightGroupManager* m = Fga_manager();
    if (firstCall && m)
        m->RemoveOpponent(AIActionArgs_Target(sys, creature, words, count));
    return 1;
}

int32_t AIAction_AddToFightGroupCue(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                    int32_t count, int32_t firstCall, float) {
    FightGroupManager* m = Fga_manager();
    if (firstCall && m)
        m->AddToCue(AIActionArgs_Target(sys, creature, words, count));
    return 1;
}

int32_t AIAction_RemoveFromFightGroupCue(AISys* sys, AIScriptInst*, AICreature* creature,
                                         char** words, int32_t count, int32_t firstCall, float) {
    FightGroupManager* m = Fga_manager();
    // A null target is stopped here and does not reach the manager.
    if (firstCall && m)
        if (GameObject* target = AIActionArgs_Target(sys, creature, words, count))
            m->RemoveFromCue(target);
    return 1;
}

int32_t AIAction_SetFightGroupPauseTimer(AISys*, AIScriptInst*, AICreature*, char** words,
                                         int32_t count, int32_t firstCall, float) {
    FightGroupManager* m = Fga_manager();
    if (!firstCall || !m)
        return 1;
    // Only the last word is read, and as a plain number. A word that does not start with a number
    // reads as 0, which therefore sets the timer to 0.
    const float value =
        count > 0 && words[count - 1] ? float(std::strtod(words[count - 1], nullptr)) : 0.0f;
    if (value >= 0.0f)
        m->pauseTimer = value;
    return 1;
}

float AICond_FightGroupKilled(AISys*, AIScriptInst*, AICreature* creature, const char* text,
                              AIScriptArg arg) {
    // Gives the count itself, not a yes or no, so a script can compare it with a number.
    const FightGroup* g = Fga_condGroup(creature, text, arg);
    return g ? float(g->kills) : 0.0f;
}

float AICond_FightGroupActive(AISys*, AIScriptInst*, AICreature* creature, const char* text,
                              AIScriptArg arg) {
    const FightGroup* g = Fga_condGroup(creature, text, arg);
    // Tests the active flag, which is separate from the running state that
    // AICond_FightGroupInActiveState reads.
    return Fga_flag(g && (g->flags & kFightGroupActive));
}

float AICond_FightGroupInActiveState(AISys*, AIScriptInst*, AICreature* creature, const char* text,
                                     AIScriptArg arg) {
    const FightGroup* g = Fga_condGroup(creature, text, arg);
    return Fga_flag(g && g->state == kFightGroupRunning);
}

float AICond_FightGroupComplete(AISys*, AIScriptInst*, AICreature* creature, const char* text,
                                AIScriptArg arg) {
    const FightGroup* g = Fga_condGroup(creature, text, arg);
    // A kill target of 0 means the group has none, so it never counts as complete; without that
    // test it would be complete from the start. With a target of 5, 4 kills give 0 and 5 or more
    // give 1.
    return Fga_flag(g && g->killTarget && g->kills >= g->killTarget);
}

float AICond_InFightGroupArea(AISys*, AIScriptInst*, AICreature* creature, const char*,
                              AIScriptArg) {
    const GameObject* own = AICond_Own(creature);
    const FightGroup* g = Fga_groupOf(Fga_manager(), own);
    // The area number becomes a shift count below, so it must lie in 0 to 63; a negative number
    // also covers a group without a usable area.
    if (!g || g->triggerArea < 0 || g->triggerArea >= 64)
        return 0.0f;
    // The character's mask holds one bit per area: area 5 tests bit 5. The character is not null
    // here, since a group was found through it.
    return Fga_flag((own->ai.triggerAreaMask >> g->triggerArea) & 1u);
}

float AICond_FrontOfFightGroupCue(AISys*, AIScriptInst*, AICreature* creature, const char*,
                                  AIScriptArg) {
    const FightGroupManager* m = Fga_manager();
    const GameObject* own = AICond_Own(creature);
    // The count is tested before the first entry is read, so a pointer left in an empty cue is not
    // taken for its front.
    return Fga_flag(m && own && m->cueCount > 0 && m->cue[0] == own);
}
