/*
 * Keeps the teams of the arcade mode and runs them once per frame. The manager updates each team,
 * the team its members, and each member its main goal and its regeneration; an AI team then runs
 * its team goal. The team goal steers members indirectly: it writes goto orders, flag targets and
 * defence points into them and a melee target into the shared knowledge, and the members' own
 * goals weigh these on a later update. Teams own their members, and an AI team also owns its
 * knowledge and its team goal.
 */
#include "game/ai/ArcadeTeam.h"

#include "davade/pc/qoframetime.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/ai/Locators.h"
#include "game/ai/AICondChars.h"
#include "game/ai/ArcadeAI.h"
#include "game/ai/ArcadeGoals.h"
#include "game/ai/ArcadeKnowledge.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/ArcadeSeams.h"
#include "game/progress/ArcadeManager.h"

// Null until a manager is set; the searches across teams then behave as if there were no other
// team.
constinit TeamManager* AITeams_Manager = nullptr;

// Shared by all members. While both values are 0, a hurt character gains one hit point with each
// update.
float AITeamMember::regenerationDelay = 0.0f;
float AITeamMember::regenerationInterval = 0.0f;

namespace {

// The same value ArcadeNearest starts from, so "no character" and "nothing found" look alike to a
// caller that compares distances.
constexpr float kTeamFar = 1e9f;

bool TeamPlayerControlled(const GameObject* c) { return c && CharSight_PlayerControlled(c); }

float TeamDistSqr(const GameObject* c, const QoVec& point) {
    return c ? QoVecDistSqrOnly(&c->pos, &point) : kTeamFar;
}

template <class F>
void EachAIMember(AITeam* team, F f) {
    if (!team)
        return;
    // The cast relies on AITeam::AddMember, which makes members of this type. The callback must
    // not remove the member it is given, because the loop still reads its link afterwards.
    for (TeamMember* m = team->members.Head(); m; m = m->Next())
        f(static_cast<AITeamMember*>(m));
}

}  // namespace

// ---- Members -------------------------------------------------------------------------

TeamMember::TeamMember(GameObject* key, Team* owner) : acting(key), character(key), team(owner) {}

// Asks about the member's own character, even while it acts through another one.
bool TeamMember::InArea(const AIAREA* area) const { return ArcadeAI_InArea(character, area); }

AITeamMember::~AITeamMember() { delete mainGoal; }

void AITeamMember::Init() {
    lastHitPoints = character ? character->health : 0;
    mainGoal = new MainGoal(this);
    if (mainGoal)
        mainGoal->Activate();
}

// Runs the goals just for a character that no player controls, directly or through its partner,
// and while the AI is switched on. Regeneration below goes on in either case.
void AITeamMember::Update() {
    GameObject* own = character;
    if (!own)
        return;
    if (mainGoal && !TeamPlayerControlled(own) && Arcade_AIFlags.aiOn) {
        GameObject* partner = own->rider;
        if (!partner || !TeamPlayerControlled(partner)) {
            // The goals act on the partner while there is one, so hit points are also watched and
            // restored on that body.
            acting = partner ? partner : own;
            mainGoal->Process();
        }
    }
    // Regeneration of the acting character.
    GameObject* body = acting ? acting : own;
    if (body->health < lastHitPoints) {
        // Damage restarts the delay but not the interval timer. With a delay of 3 s and an
        // interval of 1 s, a hit at 0 s brings the first point back at about 3 s and further ones
        // at about 4 s and 5 s.
        timeSinceDamage = 0.0f;
        lastHitPoints = body->health;
        return;
    }
    if (body->health < body->maxHealth) {
        timeSinceDamage += GameFrameTime;
        regenerationTimer += GameFrameTime;
        if (timeSinceDamage >= regenerationDelay && regenerationTimer >= regenerationInterval) {
            regenerationTimer = 0.0f;
            ++body->health;
        }
    }
    lastHitPoints = body->health;
}

AITeam* AITeamMember::GetTeam() const { return team ? team->AsAITeam() : nullptr; }

void AITeamMember::SetGoto(const AIAREA* area, const AILOCATOR* locator, bool isCritical) {
    gotoArea = area;
    gotoLocator = locator;
    critical = isCritical ? 1 : 0;
}

float AITeamMember::GotoDistanceSq() const {
    return gotoLocator ? TeamDistSqr(character, gotoLocator->position) : kTeamFar;
}

bool AITeamMember::Arrived() const {
    // An area decides alone when there is one, and the locator is not looked at. Without an area,
    // one unit from the locator is enough; with neither, the member has not arrived.
    if (gotoArea)
        return InArea(gotoArea);
    return gotoLocator && GotoDistanceSq() <= 1.0f;
}

bool AITeamMember::PlayerControlled() const { return TeamPlayerControlled(character); }

// ---- Teams ---------------------------------------------------------------------------

Team::~Team() { RemoveMembers(); }

void Team::Update() {
    for (TeamMember* m = members.Head(); m; m = m->Next())
        m->Update();
}

TeamMember* Team::AddMember(GameObject* character) {
    return Append(new TeamMember(character, this));
}

TeamMember* Team::Append(TeamMember* member) {
    if (!member)
        return nullptr;
    // Init runs before the member is in the list, so a main goal activated there does not yet find
    // its member through the team.
    member->Init();
    members.InsertAfter(member, nullptr);
    return member;
}

void Team::RemoveMembers() {
    // Each member is unlinked before it is deleted, so its destructor runs when the team no longer
    // lists it.
    while (TeamMember* m = members.Head())
        delete members.Remove(m);
}

TeamMember* Team::FindMember(const GameObject* key) const {
    for (TeamMember* m = members.Head(); m; m = m->Next())
        if (m->character == key)
            return m;
    return nullptr;
}

int32_t Team::CountInArea(const AIAREA* area) const {
    int32_t n = 0;
    for (TeamMember* m = members.Head(); m; m = m->Next())
        n += m->InArea(area) ? 1 : 0;
    return n;
}

int32_t Team::CountOthersInArea(const AIAREA* area) const {
    int32_t n = 0;
    for (Team* t = AITeams_Manager ? AITeams_Manager->teams.Head() : nullptr; t; t = t->Next())
        if (t != this)
            n += t->CountInArea(area);
    return n;
}

AITeamMember* Team::NearestEnemy(const QoVec& point, float* distSqr) const {
    ArcadeNearest<AITeamMember> nearest;
    for (Team* t = AITeams_Manager ? AITeams_Manager->teams.Head() : nullptr; t; t = t->Next()) {
        // Teams without AI members are skipped, which is what makes the cast below valid.
        if (t == this || !t->AsAITeam())
            continue;
        for (TeamMember* m = t->members.Head(); m; m = m->Next())
            if (m->character)
                nearest.Offer(static_cast<AITeamMember*>(m), TeamDistSqr(m->character, point));
    }
    return nearest.Result(distSqr);
}

TeamMember* Team::FirstCarrier() const {
    for (TeamMember* m = members.Head(); m; m = m->Next())
        if (ArcadeManager_IsCarrying(m->character))
            return m;
    return nullptr;
}

AITeam::~AITeam() {
    // The goals of the members may read the knowledge: the members go first.
    RemoveMembers();
    delete teamGoal;
    delete knowledge;
}

void AITeam::Update() {
    // Members go before the team goal, so what the goal orders now reaches them with the next
    // update.
    Team::Update();
    if (!teamGoal)
        return;
    // A goal that is not active gets this update for its activation; its first Process comes with
    // a later one.
    if (teamGoal->active)
        teamGoal->Process();
    else
        teamGoal->Activate();
}

TeamMember* AITeam::AddMember(GameObject* character) {
    // A character already in the team is refused with null, which the base class does not do.
    if (FindMember(character))
        return nullptr;
    return Append(new AITeamMember(character, this));
}

void AITeam::BuildKnowledge() {
    // The members' defence points and goals may hold records of the
    // knowledge built before: they let go of them first.
    EachAIMember(this, [](AITeamMember* m) {
        m->defencePoint = nullptr;
        if (m->mainGoal)
            m->mainGoal->EndCandidates();
    });
    delete knowledge;
    // The new knowledge holds just what Build adds. Areas and defence points added to the old one
    // are gone and have to be added again.
    knowledge = new AIKnowledge();
    if (knowledge)
        knowledge->Build();
}

AITeamMember* AITeam::FindAIMember(const GameObject* key) const {
    return static_cast<AITeamMember*>(FindMember(key));
}

void AITeam::SetTeamGoal(TeamGoal* goal) {
    // The team owns its goal: the old one is deleted, and null leaves the team without one.
    // Setting the same goal again must do nothing, or the goal would be deleted and then kept.
    if (teamGoal == goal)
        return;
    delete teamGoal;
    teamGoal = goal;
}

// ---- Capture the flag ----------------------------------------------------------------

void CTFlagTeamGoal::Process() {
    switch (phase) {
        case kPhaseContest:
            Contest();
            break;
        case kPhaseWeCarry:
            WeCarry();
            break;
        default:
            EnemyCarries();
            break;
    }
}

void CTFlagTeamGoal::Contest() {
    // The own carrier is looked for first, so this phase wins if both teams have one.
    if (team->FirstCarrier()) {
        phase = kPhaseWeCarry;
        return;
    }
    AssignDefenders();
    const AILOCATOR* flag = flagLocator;
    EachAIMember(team, [flag](AITeamMember* m) {
        m->gotoLocator = flag;
        m->critical = 0;
    });
    if (AIKnowledge* k = team->knowledge) {
        k->flagCarrier = nullptr;
        k->meleeTarget = nullptr;
    }
    if (enemyTeam && enemyTeam->FirstCarrier())
        phase = kPhaseEnemyCarries;
}

void CTFlagTeamGoal::WeCarry() {
    // Uses the carrier noted by an earlier update, because flagCarrier is refreshed further down.
    // With none noted yet, no escort is chosen this time.
    ChooseEscort();
    // Orders are cleared before the carrier is looked up, so that losing the flag also leaves
    // nobody on the way to the base.
    EachAIMember(team, [](AITeamMember* m) { m->SetGoto(nullptr, nullptr, false); });
    auto* carrier = static_cast<AITeamMember*>(team->FirstCarrier());
    if (!carrier) {
        phase = kPhaseContest;
        return;
    }
    // The critical order makes MoveToAreaGoal weigh 1 for the carrier, whatever the distance to
    // the base.
    carrier->SetGoto(nullptr, baseLocator, true);
    if (AIKnowledge* k = team->knowledge) {
        k->flagCarrier = carrier;
        k->meleeTarget = nullptr;
    }
}

void CTFlagTeamGoal::EnemyCarries() {
    // Nobody has a place to go to in this phase; the melee target set below makes MeleeAttackGoal
    // weigh 1 for members that are ready.
    EachAIMember(team, [](AITeamMember* m) { m->SetGoto(nullptr, nullptr, false); });
    TeamMember* carrier = enemyTeam ? enemyTeam->FirstCarrier() : nullptr;
    if (!carrier) {
        phase = kPhaseContest;
        return;
    }
    if (AIKnowledge* k = team->knowledge) {
        k->meleeTarget = static_cast<AITeamMember*>(carrier);
        k->flagCarrier = nullptr;
    }
}

namespace {

// A member free to escort: not player-controlled, without a defence point
// or an urgent goal. A defender must also be without a flag target and in
// play (a defender out of play would lose the point again at once).
bool TeamMemberFree(const AITeamMember* m, bool defender) {
    if (m->PlayerControlled() || m->defencePoint || m->urgent)
        return false;
    return !defender || (!m->flagTarget && AICond_InPlay(m->character));
}

AITeamMember* NearestFreeMember(AITeam* team, const QoVec& point, bool defender) {
    ArcadeNearest<AITeamMember> nearest;
    EachAIMember(team, [&](AITeamMember* m) {
        if (TeamMemberFree(m, defender))
            nearest.Offer(m, TeamDistSqr(m->character, point));
    });
    return nearest.best;
}

}  // namespace

void CTFlagTeamGoal::ChooseEscort() {
    AIKnowledge* k = team->knowledge;
    if (!k || !k->flagCarrier || !k->flagCarrier->character)
        return;
    // The escort is chosen afresh each time. Clearing all flag targets first leaves at most one
    // member with the task, and it passes on when another free member is nearer.
    EachAIMember(team, [](AITeamMember* m) { m->flagTarget = nullptr; });
    GameObject* carried = k->flagCarrier->character;
    if (AITeamMember* guard = NearestFreeMember(team, carried->pos, false))
        guard->flagTarget = carried;
}

void CTFlagTeamGoal::AssignDefenders() {
    AIKnowledge* k = team->knowledge;
    if (!k)
        return;
    for (DefencePoint* p = k->defencePoints.Head(); p; p = p->Next()) {
        // A defender out of play gives up the point, and both sides of the link are cleared so
        // that neither keeps pointing at the other.
        if (p->defender && !AICond_InPlay(p->defender->character)) {
            if (p->defender->defencePoint == p)
                p->defender->defencePoint = nullptr;
            p->defender = nullptr;
        }
        if (p->defender)
            continue;
        // A member that gets a point is no longer free, so nobody receives two. Points are served
        // in list order: the first one gets its nearest member, even if a later point lies closer
        // to that member.
        if (AITeamMember* m = NearestFreeMember(team, p->Position(), true)) {
            p->defender = m;
            m->defencePoint = p;
        }
    }
}

// ---- The manager ---------------------------------------------------------------------

TeamManager::~TeamManager() {
    while (Team* t = teams.Head())
        delete teams.Remove(t);
}

void TeamManager::AddTeam(Team* team) {
    if (!team)
        return;
    // As with members, Init runs before the team is in the list. From here the manager owns the
    // team and deletes it in its destructor.
    team->Init();
    teams.InsertAfter(team, nullptr);
}

Team* TeamManager::GetTeam(int32_t index) const {
    return index >= 0 && index < teams.Count() ? teams.GetNth(index) : nullptr;
}

int32_t TeamManager::TeamIndexOf(const GameObject* character) const {
    if (!character)
        return -1;
    const uint32_t flags = CharType_KindFlags(character->type);
    // The no-team flag wins if a type has both flags. A type with neither belongs to team 1.
    if (flags & kArcadeTypeNoTeam)
        return -1;
    return (flags & kArcadeTypeTeamZero) ? 0 : 1;
}

TeamMember* TeamManager::AddCharacter(GameObject* character) {
    // An index of -1 passes through GetTeam as null, so characters without a team are turned away
    // here.
    Team* team = GetTeam(TeamIndexOf(character));
    return team ? team->AddMember(character) : nullptr;
}

void TeamManager::UpdateTeams() {
    // Further calls in the same frame do nothing, so timers are not advanced twice. updatedOnce is
    // needed because the stored frame number means nothing before the first update.
    if (updatedOnce && lastUpdateFrame == QoFrameCount)
        return;
    updatedOnce = 1;
    lastUpdateFrame = QoFrameCount;
    for (Team* t = teams.Head(); t; t = t->Next())
        t->Update();
}

void TeamManager::BuildKnowledge() {
    for (Team* t = teams.Head(); t; t = t->Next())
        t->BuildKnowledge();
}

TeamMember* TeamManager::FindEnemyMember(const GameObject* character, const GameObject* key) const {
    const int32_t own = TeamIndexOf(character);
    if (own < 0)
        return nullptr;
    // Works for two teams: 1 - 0 is 1 and 1 - 1 is 0. Without a key the first member of the other
    // team is returned, or null if that team is empty.
    const Team* other = GetTeam(1 - own);
    if (!other)
        return nullptr;
    return key ? other->FindMember(key) : other->members.Head();
}
