/*
 * Builds the two arcade teams and turns the game's calls into changes on them. A call finds its
 * target in one of three ways: by searching the teams for a character's member, by team id, or by
 * visiting the knowledge of every AI team. All three start from AITeams_Manager, so while it is
 * null they find nothing. Characters must have joined before goals or goto areas can reach them,
 * and a triggered area must be added before its switches.
 */
#include "game/ai/ArcadeAI.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qotimer.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/ArcadeGoals.h"
#include "game/ai/ArcadeKnowledge.h"
#include "game/ai/ArcadeTeam.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/gameplay/ArcadeSeams.h"

constinit MemoryManager* ArcadeAI_Pool = nullptr;

namespace {

constexpr int32_t kArcadeTeams = 2;

AITeam* ArcadeTeam(int32_t teamId) {
    Team* t = ArcadeAI_GetTeam(teamId);
    return t ? t->AsAITeam() : nullptr;
}

// Calls f with every AI team's knowledge that exists.
template <class F>
void EachKnowledge(F f) {
    // Knowledge is kept per team, so a change meant for the whole level has to be repeated on each
    // one.
    for (Team* t = AITeams_Manager ? AITeams_Manager->teams.Head() : nullptr; t; t = t->Next())
        if (AITeam* a = t->AsAITeam(); a && a->knowledge)
            f(a->knowledge);
}

// A constructor has no address to store in a table, so this wrapper gives each goal class a plain
// function with the same signature.
template <class Goal>
BehaviourGoal* MakeGoal(AITeamMember* member) {
    return new Goal(member);
}

struct ArcadeGoalName {
    const char* name;
    BehaviourGoal* (*make)(AITeamMember* member);
};

constexpr ArcadeGoalName kArcadeGoalNames[] = {
    {"AvoidObject", MakeGoal<AvoidObjectGoal>},
    {"MeleeAttack", MakeGoal<MeleeAttackGoal>},
    {"TakeOverObject", MakeGoal<TakeOverObjectGoal>},
    {"ExitTakeOverObject", MakeGoal<ExitTakeOverObjectGoal>},
    {"MoveToArea", MakeGoal<MoveToAreaGoal>},
    {"AvoidArea", MakeGoal<AvoidAreaGoal>},
    {"Wander", MakeGoal<WanderGoal>},
    {"Defend", MakeGoal<DefendGoal>},
    {"AreaTrigger", MakeGoal<AreaTriggerGoal>},
};

}  // namespace

float ArcadeAI_Now() {
    uint64_t ticks = 0;
    QoTimerGetTicks(&ticks);
    return QoTimerTicksToSeconds(ticks);
}

bool ArcadeAI_InArea(const GameObject* character, const AIAREA* area) {
    if (!character || !area)
        return false;
    const int32_t index = AISys_GetTriggerAreaIndex(area->sys, area);
    // The range test must come before the shift: AISys_GetTriggerAreaIndex may give a negative
    // index, and shifting a 64-bit mask by 64 or more is undefined. Index 5 tests bit 5.
    return index >= 0 && index < 64 && ((character->ai.triggerAreaMask >> index) & 1u) != 0;
}

Team* ArcadeAI_GetTeam(int32_t index) {
    return AITeams_Manager ? AITeams_Manager->GetTeam(index) : nullptr;
}

void ArcadeAI_Create() {
    ArcadeAI_Destroy();
    // Goals are allocated from this pool, so it has to be set before any of them is made.
    ArcadeAI_Pool = g_frameworkPool;
    TeamManager* manager = new TeamManager();
    if (!manager)
        return;
    for (int32_t i = 0; i < kArcadeTeams; ++i) {
        AITeam* team = new AITeam();
        if (!team) {
            // AITeams_Manager is still null here from the destroy above, so a half-built manager
            // is never visible to the other calls.
            delete manager;
            return;
        }
        manager->AddTeam(team);
    }
    AITeams_Manager = manager;
}

void ArcadeAI_Destroy() {
    TeamManager* manager = AITeams_Manager;
    // The global is cleared before the delete, so code reached from the destructors finds no
    // manager instead of one being torn down.
    AITeams_Manager = nullptr;
    delete manager;
}

void ArcadeAI_AddCharacter(GameObject* character) {
    if (!Arcade_AIFlags.arcadeAI || !AITeams_Manager || !character)
        return;
    // Either of the two flags is enough to keep the character out.
    if (CharType_KindFlags(character->type) & kArcadeTypeNoMember)
        return;
    AITeams_Manager->AddCharacter(character);
}

AITeamMember* ArcadeAI_FindMember(const GameObject* character) {
    if (!character || !AITeams_Manager)
        return nullptr;
    // Walks the teams in list order, passing over those that are not AI teams; the first member
    // found ends the search.
    for (Team* t = AITeams_Manager->teams.Head(); t; t = t->Next())
        if (AITeam* a = t->AsAITeam())
            if (AITeamMember* m = a->FindAIMember(character))
                return m;
    return nullptr;
}

void ArcadeAI_AddGoal(const GameObject* character, const char* goalName) {
    AITeamMember* member = ArcadeAI_FindMember(character);
    if (!member || !member->mainGoal || !goalName)
        return;
    // Tested before the goal is made, since AddCandidate would only destroy one that does not fit.
    if (member->mainGoal->candidateCount >= kMainGoalCandidates)
        return;
    for (const ArcadeGoalName& g : kArcadeGoalNames) {
        if (QoStrICmp(g.name, goalName) != 0)
            continue;
        // The main goal owns the new goal from here on. Names are not checked for repeats: adding
        // "Wander" twice gives two candidates and uses two of the ten places.
        if (BehaviourGoal* goal = g.make(member))
            member->mainGoal->AddCandidate(goal);
        return;
    }
}

void ArcadeAI_SetGotoArea(const GameObject* character, const AIAREA* area, const AILOCATOR* locator,
                          bool critical) {
    if (AITeamMember* m = ArcadeAI_FindMember(character))
        m->SetGoto(area, locator, critical);
}

void ArcadeAI_SetTeamGotoArea(int32_t teamId, const AIAREA* area, const AILOCATOR* locator,
                              bool critical) {
    AITeam* team = ArcadeTeam(teamId);
    // The unchecked cast relies on an AI team holding nothing but AITeamMember objects. Characters
    // that join later do not receive this goto.
    for (TeamMember* m = team ? team->members.Head() : nullptr; m; m = m->Next())
        static_cast<AITeamMember*>(m)->SetGoto(area, locator, critical);
}

void ArcadeAI_AddAvoidArea(const GameObject* owner, const AIAREA* area, bool fatal) {
    if (owner || !area)
        return;
    EachKnowledge([&](AIKnowledge* k) {
        if (AvoidArea* a = k->GetAvoidArea(area)) {
            // Both marks are written on each call, so a disabled record is enabled again and the
            // latest fatal value replaces the earlier one.
            a->enabled = 1;
            a->fatal = fatal ? 1 : 0;
        }
    });
}

void ArcadeAI_AddSafePosition(const GameObject* owner, const AIAREA* area,
                              const AILOCATOR* locator) {
    if (owner || !area)
        return;
    EachKnowledge([&](AIKnowledge* k) {
        if (AvoidArea* a = k->GetAvoidArea(area))
            a->AddSafePosition(locator);
    });
}

void ArcadeAI_DisableAvoidArea(const GameObject* owner, const AIAREA* area) {
    if (owner || !area)
        return;
    EachKnowledge([&](AIKnowledge* k) {
        // Only the mark is cleared; the record stays in the knowledge and can be enabled again.
        if (AvoidArea* a = k->FindAvoidArea(area))
            a->enabled = 0;
    });
}

void ArcadeAI_AddTriggeredArea(const AIAREA* area) {
    if (!area)
        return;
    EachKnowledge([&](AIKnowledge* k) {
        // Keeps a repeated call from adding a second record for the area. The return leaves only
        // the lambda, so the remaining teams are still visited.
        if (k->FindTriggerArea(area))
            return;
        // Each team gets a record of its own, and so its own list of switches.
        if (TriggerArea* t = new TriggerArea(area))
            k->triggerAreas.InsertAfter(t, nullptr);
    });
}

void ArcadeAI_AddAreaSwitch(const AIAREA* area, GIZMO* gizmo) {
    if (!area || !gizmo)
        return;
    EachKnowledge([&](AIKnowledge* k) {
        // A team without a record for the area drops the switch; none is created here.
        if (TriggerArea* t = k->FindTriggerArea(area))
            t->AddSwitch(gizmo);
    });
}

void ArcadeAI_AddDefendPos(int32_t teamId, const AILOCATOR* locator) {
    AITeam* team = ArcadeTeam(teamId);
    if (!team || !team->knowledge || !locator)
        return;
    // Repeats are not filtered: the same locator given twice makes two defence points.
    if (DefencePoint* p = new DefencePoint(locator))
        team->knowledge->defencePoints.InsertAfter(p, nullptr);
}

void ArcadeAI_SetCTFlagGoal(int32_t teamId, int32_t enemyTeamId, const AILOCATOR* base,
                            const AILOCATOR* flag) {
    AITeam* team = ArcadeTeam(teamId);
    AITeam* enemy = ArcadeTeam(enemyTeamId);
    if (!team || !enemy)
        return;
    // Only the first team receives the goal; the enemy needs a call of its own with the ids
    // exchanged. The two locators are passed on without a null check.
    if (CTFlagTeamGoal* goal = new CTFlagTeamGoal(team, enemy, base, flag))
        team->SetTeamGoal(goal);
}
