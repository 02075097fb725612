// The arcade AI's teams: the manager of the two sides, the teams with their
// members, the computer members that run a main goal, and the team goals
// (capture the flag). Every object comes from the framework pool and goes
// back with its exact size; an allocation the pool cannot serve leaves the
// object not created, and every caller copes with that.
//
// Teams are numbered by their place in the manager's list (0 and 1). A
// character's type flags choose its side: 0x200 no team, else team 0 with
// 0x4 and team 1 without.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/ai/ArcadeKnowledge.h"

#include <cstdint>

struct AIAREA;
struct AILOCATOR;
struct GameObject;
class AITeam;
class AITeamMember;
class MainGoal;
class Team;

// Type flags that choose a character's side.
enum : uint32_t {
    kArcadeTypeNoTeam = 0x200,
    kArcadeTypeTeamZero = 0x4,
};

class TeamMember : public CSListLink<TeamMember> {
public:
    FRAMEWORK_CLASS_ALLOCATION(TeamMember, ArcadeAI_Pool)
    TeamMember(GameObject* character, Team* team);
    virtual ~TeamMember() = default;
    virtual void Init() {}
    virtual void Update() {}

    // Whether the member's character is inside the AI trigger area
    // (ArcadeAI_InArea).
    bool InArea(const AIAREA* area) const;

    GameObject* acting;     // the character the goals steer
    GameObject* character;  // the member's key
    Team* team;
};

class Team : public CSListLink<Team> {
public:
    FRAMEWORK_CLASS_ALLOCATION(Team, ArcadeAI_Pool)
    Team() = default;
    // Destroys the members.
    virtual ~Team();
    virtual void Init() {}
    // Every member's Update, in list order.
    virtual void Update();
    // A new TeamMember keyed by the character, initialised and appended;
    // null when it cannot be made.
    virtual TeamMember* AddMember(GameObject* character);
    virtual void RemoveMembers();
    virtual void BuildKnowledge() {}
    // The team as an AI team; null for a plain team.
    virtual AITeam* AsAITeam() { return nullptr; }

    TeamMember* FindMember(const GameObject* key) const;
    // How many members' characters are inside the area.
    int32_t CountInArea(const AIAREA* area) const;
    // How many members of the manager's other teams are inside the area.
    int32_t CountOthersInArea(const AIAREA* area) const;
    // The member of another of the manager's teams whose character is
    // nearest to the point, with its squared distance (1e9 when none).
    AITeamMember* NearestEnemy(const QoVec& point, float* distSqr = nullptr) const;
    // The first member whose character carries an arcade item; null none.
    TeamMember* FirstCarrier() const;

    CSListHeader<TeamMember> members;

protected:
    // Initialises a made member and appends it; null stays null.
    TeamMember* Append(TeamMember* member);
};

class AITeamMember : public TeamMember {
public:
    // The regeneration settings (seconds): nothing assigns them, so at 0 an
    // acting character below its maximum regains one hit point at every
    // update.
    static float regenerationDelay;
    static float regenerationInterval;

    AITeamMember(GameObject* character, Team* team) : TeamMember(character, team) {}
    // Destroys the main goal.
    ~AITeamMember() override;
    // Records the character's hit points, creates the main goal and
    // activates it.
    void Init() override;
    // The main goal's step for the acting character, then the acting
    // character's hit-point regeneration.
    void Update() override;

    AITeam* GetTeam() const;
    // Sets the goto area, locator and critical flag (nulls clear them).
    void SetGoto(const AIAREA* area, const AILOCATOR* locator, bool isCritical);
    // Squared distance from the character to the goto locator; 1e9 without one.
    float GotoDistanceSq() const;
    // Inside the goto area when one is set, else within 1 of the goto locator.
    bool Arrived() const;
    bool PlayerControlled() const;

    MainGoal* mainGoal = nullptr;
    const AIAREA* gotoArea = nullptr;
    const AILOCATOR* gotoLocator = nullptr;
    DefencePoint* defencePoint = nullptr;
    GameObject* flagTarget = nullptr;  // a character to guard
    uint8_t critical = 0;              // the goto area must be reached
    float lastTakeOverChange = -1e9f;  // seconds
    uint8_t urgent = 0;                // copied from the running goal
    uint8_t lastHitPoints = 0;
    float timeSinceDamage = 0.0f;
    float regenerationTimer = 0.0f;
};

class TeamGoal {
public:
    FRAMEWORK_CLASS_ALLOCATION(TeamGoal, ArcadeAI_Pool)
    explicit TeamGoal(AITeam* owner) : team(owner) {}
    virtual ~TeamGoal() = default;
    virtual void Activate() { active = 1; }
    virtual void Process() {}
    virtual void Deactivate() { active = 0; }

    AITeam* team;
    uint8_t active = 0;
};

class AITeam : public Team {
public:
    // Destroys the knowledge and the team goal as well.
    ~AITeam() override;
    // The members' Update, then the team goal: Process while it is active,
    // else Activate.
    void Update() override;
    // Null when a member with that key exists or none can be made.
    TeamMember* AddMember(GameObject* character) override;
    // A fresh knowledge, built. One built before is destroyed; the members
    // first drop their defence points and end their goals.
    void BuildKnowledge() override;
    AITeam* AsAITeam() override { return this; }

    AITeamMember* FindAIMember(const GameObject* key) const;
    // Replaces the team goal (null: none).
    void SetTeamGoal(TeamGoal* goal);

    AIKnowledge* knowledge = nullptr;
    TeamGoal* teamGoal = nullptr;
};

// Capture the flag for one team.
class CTFlagTeamGoal : public TeamGoal {
public:
    enum : int32_t {
        kPhaseContest = 0,
        kPhaseWeCarry = 1,
        kPhaseEnemyCarries = 2,
    };

    CTFlagTeamGoal(AITeam* owner, AITeam* enemy, const AILOCATOR* base, const AILOCATOR* flag)
        : TeamGoal(owner), enemyTeam(enemy), baseLocator(base), flagLocator(flag) {}
    void Process() override;

    AITeam* enemyTeam;
    const AILOCATOR* baseLocator;
    const AILOCATOR* flagLocator;
    int32_t phase = kPhaseContest;

private:
    void Contest();
    void WeCarry();
    void EnemyCarries();
    // Gives each free defence point the nearest free member.
    void AssignDefenders();
    // Chooses the escort of the flag carrier recorded in the knowledge.
    void ChooseEscort();
};

class TeamManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(TeamManager, ArcadeAI_Pool)
    TeamManager() = default;
    // Destroys the teams.
    virtual ~TeamManager();

    // Initialises the team and appends it (null: nothing).
    void AddTeam(Team* team);
    Team* GetTeam(int32_t index) const;
    // -1 (no team), 0 or 1 by the character's type flags.
    int32_t TeamIndexOf(const GameObject* character) const;
    // AddMember of the character's team; null when it joins none.
    TeamMember* AddCharacter(GameObject* character);
    // Each team's Update, once per frame: the AI frame pass calls this for
    // every character it steps, and only the first call of a frame runs the
    // teams, so a frame's result does not depend on how many characters the
    // pass handles.
    void UpdateTeams();
    void BuildKnowledge();
    // In the other team than the character's: the member with that key, or
    // the first member without a key; null when none.
    TeamMember* FindEnemyMember(const GameObject* character, const GameObject* key) const;

    CSListHeader<Team> teams;
    uint32_t lastUpdateFrame = 0;
    uint8_t updatedOnce = 0;
};

// The arcade AI's manager while it exists (ArcadeAI_Create), else null.
extern TeamManager* AITeams_Manager;
