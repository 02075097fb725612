// The least of the arcade AI's teams, members and knowledge that the
// behaviour goals (ArcadeGoals.h) read: the records with the fields the goals
// use and the queries they ask. The teams' own upkeep (joining, updating,
// building the knowledge, the team goals) is not here.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

class MainGoal;
class MemoryManager;
class Team;
class AITeamMember;
struct AIAREA;
struct AILOCATOR;
struct GameObject;
struct GIZMO;

// The pool every arcade AI object comes from (null: none, nothing is made).
extern MemoryManager* ArcadeAI_Pool;

// The timer in seconds.
float ArcadeAI_Now();

// Whether the character is inside the AI trigger area (its bit in the
// character's area mask); never for a null character or area.
bool ArcadeAI_InArea(const GameObject* character, const AIAREA* area);

struct AvoidObject : CSListLink<AvoidObject> {
    GameObject* character = nullptr;
};

struct SafePosition : CSListLink<SafePosition> {
    AILOCATOR* locator = nullptr;
    // The locator's position; the zero vector without a locator.
    QoVec Position() const;
};

struct AvoidArea : CSListLink<AvoidArea> {
    CSListHeader<SafePosition> safePositions;
    AIAREA* area = nullptr;
    uint8_t fatal = 0;
    uint8_t enabled = 0;
    // The safe position nearest to the point (the first of equals); null
    // without one.
    SafePosition* NearestSafePosition(const QoVec& point) const;
};

struct TriggerSwitch : CSListLink<TriggerSwitch> {
    GIZMO* gizmo = nullptr;
    GameObject* claimant = nullptr;
    float claimTime = 0.0f;
    float holdTime = 10.0f;
    // The gizmo's position; false when it has none.
    bool Position(QoVec* out) const;
    void Claim(GameObject* by, float now, float hold);
    // Still claimed at now; a claim whose hold time has passed is freed.
    bool StillClaimed(float now);
    // No claimant, the hold time set.
    void Release(float hold);
};

struct TriggerArea : CSListLink<TriggerArea> {
    CSListHeader<TriggerSwitch> switches;
    AIAREA* area = nullptr;
    // The free switch nearest to the point within the squared distance (a
    // switch whose claim ran out is freed on the way); null none.
    TriggerSwitch* NearestFreeSwitch(const QoVec& point, float maxDistanceSq, float now);
};

struct DefencePoint : CSListLink<DefencePoint> {
    AILOCATOR* locator = nullptr;
    AITeamMember* defender = nullptr;
    int32_t word = 0;
};

class AIKnowledge {
public:
    CSListHeader<AvoidObject> avoidObjects;
    CSListHeader<AvoidArea> avoidAreas;
    CSListHeader<TriggerArea> triggerAreas;
    CSListHeader<DefencePoint> defencePoints;
    AITeamMember* flagCarrier = nullptr;
    AITeamMember* meleeTarget = nullptr;
};

class TeamMember : public CSListLink<TeamMember> {
public:
    virtual ~TeamMember() = default;
    GameObject* acting = nullptr;     // the character the goals steer
    GameObject* character = nullptr;  // the member's key
    Team* team = nullptr;
};

class Team : public CSListLink<Team> {
public:
    virtual ~Team() = default;
    CSListHeader<TeamMember> members;
    AIKnowledge* knowledge = nullptr;  // an arcade AI team's knowledge
    // Members whose character is inside the area.
    int32_t CountInArea(const AIAREA* area) const;
    // Members of every other team inside the area.
    int32_t CountOthersInArea(const AIAREA* area) const;
    // The member of another team whose character is nearest to the point,
    // with its squared distance; null none.
    AITeamMember* NearestEnemy(const QoVec& point, float* distanceSq) const;
};

class AITeamMember : public TeamMember {
public:
    MainGoal* mainGoal = nullptr;
    AIAREA* gotoArea = nullptr;
    AILOCATOR* gotoLocator = nullptr;
    DefencePoint* defencePoint = nullptr;
    GameObject* flagTarget = nullptr;
    uint8_t critical = 0;
    float lastTakeOverChange = 0.0f;
    uint8_t urgent = 0;
    // The squared distance from the character to the goto locator.
    float GotoDistanceSq() const;
    // Inside the goto area when one is set, else within 1 of the goto locator.
    bool Arrived() const;
};

// The team of that index (0 or 1); null none.
Team* ArcadeAI_GetTeam(int32_t index);
// The member whose key is the character, searching every team; null none.
AITeamMember* ArcadeAI_FindMember(const GameObject* character);

// Tests: the two teams the queries walk.
void BGPendingSetTeamsForTests(Team* first, Team* second);
