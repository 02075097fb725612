// The arcade AI's teams: joining by type, the once-a-frame team update,
// members' acting character and regeneration, the team knowledge fed by the
// script calls, switch claims, capture the flag, and a pool that runs dry.
// Every test ends with the arcade AI destroyed and checks that each block
// went back to the pool with its size.
#include "game/ai/ArcadeTeam.h"
#include "game/ai/ArcadeAI.h"
#include "game/ai/ArcadeGoals.h"
#include "game/ai/ArcadeKnowledge.h"

#include "davade/pc/qoframetime.h"
#include "davade/qocore/qothread.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/ArcadeSeams.h"
#include "game/gizmos/gizmomanager.h"
#include "game/progress/ArcadeManager.h"
#include "platform/os.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

constexpr int32_t kTeamChars = 24;
constexpr int32_t kAreas = 4;
constexpr int32_t kLocators = 4;
constexpr uint64_t kSecond = 1'000'000'000ull;

// The character types of the tests, by their index.
enum TypeIndex : int32_t {
    kTypeHero = 0,      // team 1
    kTypeVillain,       // team 0 (flag 0x4)
    kTypeLoner,         // no team (0x200)
    kTypeLonerVillain,  // no team (0x204)
    kTypeVehicle,       // avoided, never a member (0x2000)
    kTypeControlled,    // never a member (0x20000000)
    kTypeCount,
};
constexpr uint32_t kTypeFlags[kTypeCount] = {0x0, 0x4, 0x200, 0x204, 0x2000, 0x20000000};

// A candidate that counts how often its main goal asks it; never chosen.
class AskedGoal : public BehaviourGoal {
public:
    explicit AskedGoal(AITeamMember* member) : BehaviourGoal(member, 0.0f) {}
    float GetDesirability() override {
        ++asked;
        return 0.0f;
    }
    int32_t asked = 0;
};

class ArcadeTeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_frameworkPool = &arena.pool;
        savedFrame = QoFrameCount;
        savedFrameTime = GameFrameTime;
        QoFrameCount = 100;
        GameFrameTime = 0.25f;
        plat::os::setTestClock(true, 5 * kSecond);
        QoTimerInit();
        ArcadeSeamsResetForTests();
        Arcade_AIFlags.arcadeAI = 1;
        g_arcadeManager.Build();
        for (int32_t i = 0; i < kTypeCount; ++i)
            types[i].kindFlags = kTypeFlags[i];
        chars.reset(new GameObject[kTeamChars]());
        GameObjects = chars.get();
        NumGameObjects = kTeamChars;
        for (int32_t i = 0; i < kTeamChars; ++i) {
            GameObject& c = chars[size_t(i)];
            c.index = i;
            c.ai.character = &c;
            c.type = &types[kTypeHero];
            c.charFlags = kCharFlagInUse | kCharFlagActive;
            c.maxHealth = c.health = 10;
        }
        for (int32_t i = 0; i < kAreas; ++i) {
            AIRecordName_Set(areas[i].fixedName, ("Area" + std::to_string(i)).c_str());
            areas[i].sys = &sys;
        }
        sys.areas = areas;
        sys.areaCount = kAreas;
        for (int32_t i = 0; i < kLocators; ++i)
            locators[i].position = {10.0f * float(i), 0.0f, 0.0f};
        ArcadeAI_Create();
        ASSERT_NE(AITeams_Manager, nullptr);
    }
    void TearDown() override {
        ArcadeAI_Destroy();
        EXPECT_EQ(AITeams_Manager, nullptr);
        for (void* block : filler)
            arena.pool.FreeMem(block, kFillerBytes);
        EXPECT_TRUE(arena.AllReturned());
        g_frameworkPool = nullptr;
        ArcadeAI_Pool = nullptr;
        g_arcadeManager.Destroy();
        ArcadeSeamsResetForTests();
        GameObjects = nullptr;
        NumGameObjects = 0;
        QoFrameCount = savedFrame;
        GameFrameTime = savedFrameTime;
        AITeamMember::regenerationDelay = AITeamMember::regenerationInterval = 0.0f;
        plat::os::setTestClock(false);
    }

    // Character i of that type at (x, 0, z), joined to its side.
    GameObject* Join(int32_t i, TypeIndex type, float x = 0.0f, float z = 0.0f) {
        GameObject* c = Char(i, type, x, z);
        ArcadeAI_AddCharacter(c);
        return c;
    }
    GameObject* Char(int32_t i, TypeIndex type, float x = 0.0f, float z = 0.0f) {
        GameObject* c = &chars[size_t(i)];
        c->type = &types[type];
        c->pos = {x, 0.0f, z};
        return c;
    }
    AITeam* TeamOf(int32_t id) {
        Team* t = AITeams_Manager ? AITeams_Manager->GetTeam(id) : nullptr;
        return t ? t->AsAITeam() : nullptr;
    }
    AIKnowledge* KnowledgeOf(int32_t id) { return TeamOf(id) ? TeamOf(id)->knowledge : nullptr; }
    AITeamMember* Member(int32_t i) { return ArcadeAI_FindMember(&chars[size_t(i)]); }
    void InArea(int32_t i, int32_t area) { chars[size_t(i)].ai.triggerAreaMask |= 1ull << area; }
    // One frame of the AI pass: UpdateTeams once for every character it steps.
    void Frame(int32_t characters) {
        ++QoFrameCount;
        for (int32_t i = 0; i < characters; ++i)
            AITeams_Manager->UpdateTeams();
    }
    // A counting candidate for member i's main goal.
    AskedGoal* Asked(int32_t i) {
        auto* goal = new AskedGoal(Member(i));
        Member(i)->mainGoal->AddCandidate(goal);
        return goal;
    }
    void Carry(int32_t slot, const GameObject* c) { g_arcadeManager.Get()->carriers[slot] = c; }
    // Takes every block the pool still has (the freed ones too).
    void Exhaust() {
        arena.pool.FlushBuckets();
        while (void* block = arena.pool.AllocMem(kFillerBytes, 4))
            filler.push_back(block);
    }

    static constexpr int32_t kFillerBytes = 16;
    TestArenaPool arena{"ArcadeTeams"};
    std::vector<void*> filler;
    CharTypeInfo types[kTypeCount] = {};
    std::unique_ptr<GameObject[]> chars;
    AISys sys{};
    AIAREA areas[kAreas] = {};
    AILOCATOR locators[kLocators] = {};
    uint32_t savedFrame = 0;
    float savedFrameTime = 0.0f;
};

// ---- Joining -------------------------------------------------------------------------

TEST_F(ArcadeTeamTest, TypeFlagsChooseTheSide) {
    const struct {
        TypeIndex type;
        int32_t index;   // TeamIndexOf
        int32_t joined;  // the team the character joined, -1 none
    } cases[] = {
        {kTypeHero, 1, 1},           {kTypeVillain, 0, 0},  {kTypeLoner, -1, -1},
        {kTypeLonerVillain, -1, -1}, {kTypeVehicle, 1, -1}, {kTypeControlled, 1, -1},
    };
    int32_t i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(kTypeFlags[c.type]);
        GameObject* ch = Join(i++, c.type);
        EXPECT_EQ(AITeams_Manager->TeamIndexOf(ch), c.index);
        AITeamMember* m = ArcadeAI_FindMember(ch);
        if (c.joined < 0) {
            EXPECT_EQ(m, nullptr);
            continue;
        }
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->team, AITeams_Manager->GetTeam(c.joined));
        EXPECT_EQ(m->acting, ch);
        EXPECT_NE(m->mainGoal, nullptr);
    }
}

TEST_F(ArcadeTeamTest, ACharacterJoinsOnceAndOnlyWhileTheArcadeAIIsOn) {
    GameObject* a = Join(0, kTypeHero);
    ArcadeAI_AddCharacter(a);
    EXPECT_EQ(AITeams_Manager->AddCharacter(a), nullptr);
    EXPECT_EQ(TeamOf(1)->members.Count(), 1);

    Arcade_AIFlags.arcadeAI = 0;
    Join(1, kTypeHero);
    EXPECT_EQ(Member(1), nullptr);
    Arcade_AIFlags.arcadeAI = 1;
    ArcadeAI_Destroy();
    Join(2, kTypeHero);  // no manager
    EXPECT_EQ(Member(2), nullptr);
    ArcadeAI_AddCharacter(nullptr);
}

TEST_F(ArcadeTeamTest, EnemyMembersAreFoundInTheOtherTeam) {
    GameObject* hero = Join(0, kTypeHero);
    GameObject* villain = Join(1, kTypeVillain);
    GameObject* villain2 = Join(2, kTypeVillain);
    GameObject* loner = Char(3, kTypeLoner);
    TeamManager* tm = AITeams_Manager;
    EXPECT_EQ(tm->FindEnemyMember(hero, nullptr), Member(1));
    EXPECT_EQ(tm->FindEnemyMember(hero, villain2), Member(2));
    EXPECT_EQ(tm->FindEnemyMember(hero, hero), nullptr);
    EXPECT_EQ(tm->FindEnemyMember(villain, nullptr), Member(0));
    EXPECT_EQ(tm->FindEnemyMember(loner, nullptr), nullptr);
    EXPECT_EQ(tm->GetTeam(2), nullptr);
    EXPECT_EQ(tm->GetTeam(-1), nullptr);
}

// ---- The frame's update --------------------------------------------------------------

// The AI pass calls UpdateTeams once for every character it steps; a frame
// regenerates, processes goals and runs the team goal once whatever the count.
TEST_F(ArcadeTeamTest, AFrameUpdatesTheTeamsOnceWhateverTheCharacterCount) {
    for (const int32_t count : {1, 20}) {
        SCOPED_TRACE(count);
        ArcadeAI_Create();
        chars[0].health = 4;
        for (int32_t i = 0; i < count; ++i)
            Join(i, i % 2 ? kTypeVillain : kTypeHero, float(i));
        ArcadeAI_SetCTFlagGoal(1, 0, &locators[0], &locators[1]);
        AITeam* team = TeamOf(1);
        AITeams_Manager->BuildKnowledge();
        AskedGoal* asked = Asked(0);
        for (int32_t f = 0; f < 3; ++f)
            Frame(count);
        EXPECT_EQ(chars[0].health, 7);
        EXPECT_EQ(asked->asked, 3);
        // The first frame activated the team goal, the next two processed it.
        EXPECT_EQ(Member(0)->gotoLocator, &locators[1]);
        EXPECT_TRUE(team->teamGoal->active);
    }
}

TEST_F(ArcadeTeamTest, TheActingCharacterIsTheControlledPartnerUnlessAPlayerDrives) {
    GameObject* own = Join(0, kTypeHero);
    GameObject* ride = Char(1, kTypeVehicle);
    AITeamMember* m = Member(0);
    AskedGoal* asked = Asked(0);
    const struct {
        bool ownPlayer, hasPartner, partnerPlayer, aiOn;
        GameObject* acting;
        int32_t processed;
    } cases[] = {
        {false, false, false, true, own, 1}, {false, true, false, true, ride, 1},
        {false, true, true, true, own, 0},   {true, false, false, true, own, 0},
        {false, true, false, false, own, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(&c - cases));
        m->acting = own;
        asked->asked = 0;
        own->charFlags = kCharFlagInUse | kCharFlagActive |
                         (c.ownPlayer ? uint32_t(kCharFlagPlayerControlled) : 0u);
        ride->charFlags = kCharFlagInUse | kCharFlagActive |
                          (c.partnerPlayer ? uint32_t(kCharFlagPlayerControlled) : 0u);
        own->rider = c.hasPartner ? ride : nullptr;
        Arcade_AIFlags.aiOn = c.aiOn ? 1 : 0;
        Frame(1);
        EXPECT_EQ(m->acting, c.acting);
        EXPECT_EQ(asked->asked, c.processed);
    }
}

// The ridden character is the one that regenerates while the member acts
// through it.
TEST_F(ArcadeTeamTest, TheActingCharacterRegenerates) {
    GameObject* own = Join(0, kTypeHero);
    GameObject* ride = Char(1, kTypeVehicle);
    own->health = 5;
    ride->health = 7;
    own->rider = ride;
    const uint8_t rideHealth[] = {7, 8, 9};  // the first update sees a drop from 10
    for (const uint8_t hp : rideHealth) {
        Frame(1);
        EXPECT_EQ(ride->health, hp);
        EXPECT_EQ(own->health, 5);
    }
}

// Regeneration of the acting character: a drop restarts the time since
// damage and gains nothing that update; then the delay and the interval.
TEST_F(ArcadeTeamTest, RegenerationWaitsForTheDelayAndTheInterval) {
    GameObject* c = Join(0, kTypeHero);
    AITeamMember* m = Member(0);
    AITeamMember::regenerationDelay = 0.5f;
    AITeamMember::regenerationInterval = 0.5f;
    c->health = 6;  // a hit since the member joined at 10
    const uint8_t expect[] = {6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 10};
    for (const uint8_t hp : expect) {
        Frame(1);
        EXPECT_EQ(c->health, hp) << m->timeSinceDamage;
    }
    c->health = 3;
    Frame(1);
    EXPECT_EQ(c->health, 3);
    EXPECT_EQ(m->timeSinceDamage, 0.0f);
    EXPECT_EQ(m->lastHitPoints, 3);
    Frame(1);  // the delay runs again: 0.25 s
    EXPECT_EQ(c->health, 3);
}

TEST_F(ArcadeTeamTest, AtZeroSettingsEveryUpdateGainsAHitPoint) {
    GameObject* c = Join(0, kTypeHero);
    c->health = 9;
    Frame(1);  // the drop from 10
    EXPECT_EQ(c->health, 9);
    Frame(1);
    EXPECT_EQ(c->health, 10);
    Frame(1);  // never above the maximum
    EXPECT_EQ(c->health, 10);
}

// ---- Goals and gotos -----------------------------------------------------------------

TEST_F(ArcadeTeamTest, GoalNamesAddCandidatesUpToTen) {
    GameObject* c = Join(0, kTypeHero);
    GameObject* stranger = Char(1, kTypeLoner);
    MainGoal* main = Member(0)->mainGoal;
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->status, kGoalActive);  // the member's Init activated it
    const struct {
        const char* name;
        int32_t added;
        const std::type_info* kind;
    } names[] = {
        {"AvoidObject", 1, &typeid(AvoidObjectGoal)},
        {"meleeattack", 1, &typeid(MeleeAttackGoal)},
        {"TAKEOVEROBJECT", 1, &typeid(TakeOverObjectGoal)},
        {"ExitTakeOverObject", 1, &typeid(ExitTakeOverObjectGoal)},
        {"MoveToArea", 1, &typeid(MoveToAreaGoal)},
        {"AvoidArea", 1, &typeid(AvoidAreaGoal)},
        {"Wander", 1, &typeid(WanderGoal)},
        {"Defend", 1, &typeid(DefendGoal)},
        {"AreaTrigger", 1, &typeid(AreaTriggerGoal)},
        {"Attack", 0, nullptr},
        {"", 0, nullptr},
        {nullptr, 0, nullptr},
        {"WanderGoal", 0, nullptr},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name ? n.name : "(null)");
        const int32_t before = main->candidateCount;
        ArcadeAI_AddGoal(c, n.name);
        EXPECT_EQ(main->candidateCount, before + n.added);
        EXPECT_EQ(main->candidates[before] != nullptr, n.added == 1);
        if (n.kind && main->candidates[before]) {
            EXPECT_TRUE(typeid(*main->candidates[before]) == *n.kind);
            EXPECT_EQ(main->candidates[before]->owner, Member(0));
        }
    }
    ArcadeAI_AddGoal(c, "Wander");
    BehaviourGoal* tenth = main->candidates[9];
    ArcadeAI_AddGoal(c, "Defend");  // the eleventh
    EXPECT_EQ(main->candidateCount, 10);
    EXPECT_EQ(main->candidates[9], tenth);
    ArcadeAI_AddGoal(stranger, "Wander");
    ArcadeAI_AddGoal(nullptr, "Wander");
}

TEST_F(ArcadeTeamTest, GotoAreasForOneMemberOrATeam) {
    Join(0, kTypeHero, 0.0f);
    Join(1, kTypeHero, 5.0f);
    Join(2, kTypeVillain);
    ArcadeAI_SetGotoArea(&chars[0], &areas[1], &locators[1], true);
    EXPECT_EQ(Member(0)->gotoArea, &areas[1]);
    EXPECT_EQ(Member(0)->gotoLocator, &locators[1]);
    EXPECT_TRUE(Member(0)->critical);
    EXPECT_EQ(Member(1)->gotoLocator, nullptr);

    ArcadeAI_SetTeamGotoArea(1, nullptr, &locators[1], false);
    for (int32_t i : {0, 1}) {
        EXPECT_EQ(Member(i)->gotoArea, nullptr);
        EXPECT_EQ(Member(i)->gotoLocator, &locators[1]);
        EXPECT_FALSE(Member(i)->critical);
    }
    EXPECT_EQ(Member(2)->gotoLocator, nullptr);
    ArcadeAI_SetTeamGotoArea(5, &areas[0], &locators[0], true);
    ArcadeAI_SetTeamGotoArea(-1, &areas[0], &locators[0], true);
    ArcadeAI_SetGotoArea(&chars[7], &areas[0], &locators[0], true);  // no member
    EXPECT_EQ(Member(2)->gotoLocator, nullptr);

    // Arrived: within 1 of the locator (at 10, 0, 0), or inside the area.
    const struct {
        float x;
        bool withArea, inside, arrived;
    } cases[] = {
        {9.0f, false, false, true},  {8.9f, false, false, false}, {11.0f, false, false, true},
        {10.0f, true, false, false}, {0.0f, true, true, true},
    };
    AITeamMember* m = Member(0);
    for (const auto& c : cases) {
        chars[0].pos = {c.x, 0.0f, 0.0f};
        chars[0].ai.triggerAreaMask = c.inside ? 1ull << 2 : 0;
        m->SetGoto(c.withArea ? &areas[2] : nullptr, &locators[1], false);
        EXPECT_EQ(m->Arrived(), c.arrived) << c.x;
    }
    m->SetGoto(nullptr, nullptr, false);
    EXPECT_FALSE(m->Arrived());
    EXPECT_EQ(m->GotoDistanceSq(), 1e9f);
}

// ---- Knowledge -----------------------------------------------------------------------

TEST_F(ArcadeTeamTest, KnowledgeListsTheAvoidedCharactersInArrayOrder) {
    Char(5, kTypeVehicle);
    Char(2, kTypeVehicle);
    Char(3, kTypeControlled);
    AITeams_Manager->BuildKnowledge();
    for (int32_t t : {0, 1}) {
        AIKnowledge* k = KnowledgeOf(t);
        ASSERT_NE(k, nullptr);
        ASSERT_EQ(k->avoidObjects.Count(), 2);
        EXPECT_EQ(k->avoidObjects.Head()->character, &chars[2]);
        EXPECT_EQ(k->avoidObjects.Tail()->character, &chars[5]);
    }
    // A rebuild replaces the lists; members let go of the old defence points.
    Join(0, kTypeVillain);
    ArcadeAI_AddDefendPos(0, &locators[1]);
    ArcadeAI_SetCTFlagGoal(0, 1, &locators[0], &locators[1]);
    Frame(1);
    Frame(1);
    ASSERT_NE(Member(0)->defencePoint, nullptr);
    AITeams_Manager->BuildKnowledge();
    EXPECT_EQ(KnowledgeOf(0)->avoidObjects.Count(), 2);
    EXPECT_EQ(KnowledgeOf(0)->defencePoints.Count(), 0);
    EXPECT_EQ(Member(0)->defencePoint, nullptr);
    Frame(1);
}

TEST_F(ArcadeTeamTest, AvoidAreasAndSafePositionsReachBothTeams) {
    AITeams_Manager->BuildKnowledge();
    GameObject* owner = Join(0, kTypeHero);
    ArcadeAI_AddAvoidArea(owner, &areas[0], true);
    ArcadeAI_AddSafePosition(owner, &areas[1], &locators[0]);
    EXPECT_EQ(KnowledgeOf(0)->avoidAreas.Count(), 0);

    ArcadeAI_AddSafePosition(nullptr, &areas[1], &locators[2]);
    ArcadeAI_AddSafePosition(nullptr, &areas[1], &locators[1]);
    ArcadeAI_AddSafePosition(nullptr, &areas[1], nullptr);  // at the origin
    ArcadeAI_AddAvoidArea(nullptr, &areas[0], true);
    ArcadeAI_AddAvoidArea(nullptr, &areas[0], false);
    ArcadeAI_DisableAvoidArea(nullptr, &areas[1]);
    ArcadeAI_DisableAvoidArea(owner, &areas[0]);
    ArcadeAI_DisableAvoidArea(nullptr, &areas[3]);  // none: nothing made
    for (int32_t t : {0, 1}) {
        SCOPED_TRACE(t);
        AIKnowledge* k = KnowledgeOf(t);
        ASSERT_EQ(k->avoidAreas.Count(), 2);
        AvoidArea* safe = k->FindAvoidArea(&areas[1]);
        AvoidArea* fatal = k->FindAvoidArea(&areas[0]);
        ASSERT_TRUE(safe && fatal);
        EXPECT_FALSE(safe->enabled);
        EXPECT_FALSE(safe->fatal);
        EXPECT_TRUE(fatal->enabled);
        EXPECT_FALSE(fatal->fatal);  // the last call's flag
        EXPECT_EQ(safe->safePositions.Count(), 3);
        EXPECT_EQ(fatal->safePositions.Count(), 0);
        // Nearest to a point: the first of equals.
        const struct {
            QoVec point;
            const AILOCATOR* nearest;
            float distSqr;
        } cases[] = {
            {{19.0f, 0.0f, 0.0f}, &locators[2], 1.0f},
            {{12.0f, 0.0f, 0.0f}, &locators[1], 4.0f},
            {{5.0f, 0.0f, 0.0f}, &locators[1], 25.0f},  // ties with the origin
            {{-1.0f, 0.0f, 0.0f}, nullptr, 1.0f},
        };
        for (const auto& c : cases) {
            float d = 0.0f;
            SafePosition* s = safe->NearestSafePosition(c.point, &d);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->locator, c.nearest) << c.point.x;
            EXPECT_EQ(d, c.distSqr);
        }
        float d = 0.0f;
        EXPECT_EQ(fatal->NearestSafePosition({}, &d), nullptr);
        EXPECT_EQ(d, 1e9f);
    }
}

TEST_F(ArcadeTeamTest, TriggeredAreasSwitchesAndDefencePoints) {
    // Before the knowledge exists the calls find nothing to add to.
    ArcadeAI_AddTriggeredArea(&areas[0]);
    ArcadeAI_AddDefendPos(0, &locators[0]);
    AITeams_Manager->BuildKnowledge();
    GizmoBase lever, other;
    ArcadeAI_AddTriggeredArea(&areas[0]);
    ArcadeAI_AddTriggeredArea(&areas[0]);
    ArcadeAI_AddAreaSwitch(&areas[0], &lever);
    ArcadeAI_AddAreaSwitch(&areas[0], &lever);
    ArcadeAI_AddAreaSwitch(&areas[0], &other);
    ArcadeAI_AddAreaSwitch(&areas[1], &lever);  // not a triggered area
    ArcadeAI_AddAreaSwitch(&areas[0], nullptr);
    ArcadeAI_AddTriggeredArea(nullptr);
    ArcadeAI_AddDefendPos(1, &locators[2]);
    ArcadeAI_AddDefendPos(2, &locators[2]);
    ArcadeAI_AddDefendPos(-1, &locators[2]);
    for (int32_t t : {0, 1}) {
        SCOPED_TRACE(t);
        AIKnowledge* k = KnowledgeOf(t);
        ASSERT_EQ(k->triggerAreas.Count(), 1);
        TriggerArea* area = k->FindTriggerArea(&areas[0]);
        ASSERT_NE(area, nullptr);
        ASSERT_EQ(area->switches.Count(), 2);
        EXPECT_EQ(area->switches.Head()->gizmo, &lever);
        EXPECT_EQ(area->switches.Head()->claimant, nullptr);
        EXPECT_EQ(area->switches.Head()->holdTime, 10.0f);
        EXPECT_EQ(k->FindTriggerArea(&areas[1]), nullptr);
        EXPECT_EQ(k->defencePoints.Count(), t);
    }
    EXPECT_EQ(KnowledgeOf(1)->defencePoints.Head()->locator, &locators[2]);
    EXPECT_EQ(KnowledgeOf(1)->defencePoints.Head()->defender, nullptr);
}

// A claim holds for its hold time: at exactly 10 seconds it still holds,
// after that the switch is free again (and freed by the asking).
TEST_F(ArcadeTeamTest, SwitchClaimsLastTheirHoldTime) {
    GizmoBase lever;
    TriggerSwitch s(&lever);
    const struct {
        float elapsed;
        bool claimed;
    } cases[] = {{0.0f, true}, {9.5f, true}, {10.0f, true}, {10.01f, false}, {30.0f, false}};
    for (const auto& c : cases) {
        s.Claim(&chars[0], 100.0f, kSwitchHoldTime);
        EXPECT_EQ(s.StillClaimed(100.0f + c.elapsed), c.claimed) << c.elapsed;
        EXPECT_EQ(s.claimant != nullptr, c.claimed);
    }
    s.Claim(&chars[0], 100.0f, 3.0f);
    s.Release(kSwitchHoldTime);
    EXPECT_FALSE(s.StillClaimed(100.0f));
    EXPECT_EQ(s.holdTime, kSwitchHoldTime);

    // The engine clock in seconds follows the test clock.
    const float before = ArcadeAI_Now();
    plat::os::advanceTestClock(10 * kSecond);
    EXPECT_FLOAT_EQ(ArcadeAI_Now() - before, 10.0f);
}

TEST_F(ArcadeTeamTest, TheNearestFreeSwitchWithinReach) {
    GizmoBase levers[3];
    levers[0].position = {3.0f, 0.0f, 0.0f};
    levers[1].position = {1.0f, 0.0f, 0.0f};
    levers[2].position = {-1.0f, 0.0f, 0.0f};
    for (GizmoBase& g : levers)
        g.classFlag = 1;  // a class gizmo: its position is its own
    TriggerArea area(&areas[0]);
    for (GizmoBase& g : levers)
        ASSERT_TRUE(area.AddSwitch(&g));
    ASSERT_FALSE(area.AddSwitch(&levers[1]));
    ASSERT_TRUE(area.AddSwitch(nullptr));  // no position: never chosen
    TriggerSwitch* s1 = area.switches.GetNth(1);
    const struct {
        float claimedAt;  // the claim of switch 1, -1 none
        float maxDistSqr;
        int32_t nearest;  // -1 none
    } cases[] = {
        {-1.0f, 10.0f, 1},  // the first of the equals 1 and 2
        {50.0f, 10.0f, 2},  // claimed
        {35.0f, 10.0f, 1},  // claimed 15 s ago: freed
        {50.0f, 9.0f, 2},  {-1.0f, 0.5f, -1}, {-1.0f, 1.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(&c - cases));
        s1->Release(kSwitchHoldTime);
        if (c.claimedAt >= 0.0f)
            s1->Claim(&chars[0], c.claimedAt, kSwitchHoldTime);
        float d = 0.0f;
        TriggerSwitch* s = area.NearestFreeSwitch({0.0f, 0.0f, 0.0f}, c.maxDistSqr, 50.0f, &d);
        EXPECT_EQ(s, c.nearest < 0 ? nullptr : area.switches.GetNth(c.nearest));
        EXPECT_EQ(d, c.nearest < 0 ? 1e9f : 1.0f);
    }
}

// ---- Member queries ------------------------------------------------------------------

TEST_F(ArcadeTeamTest, CountsAndNearestEnemiesInAreas) {
    Join(0, kTypeHero, 0.0f);
    Join(1, kTypeHero, 2.0f);
    Join(2, kTypeVillain, 5.0f);
    Join(3, kTypeVillain, -3.0f);
    Join(4, kTypeVillain, 9.0f);
    for (int32_t i : {0, 2, 3})
        InArea(i, 1);
    InArea(4, 3);
    EXPECT_EQ(TeamOf(1)->CountInArea(&areas[1]), 1);
    EXPECT_EQ(TeamOf(0)->CountInArea(&areas[1]), 2);
    EXPECT_EQ(TeamOf(1)->CountOthersInArea(&areas[1]), 2);
    EXPECT_EQ(TeamOf(0)->CountOthersInArea(&areas[3]), 0);
    EXPECT_EQ(TeamOf(1)->CountOthersInArea(&areas[3]), 1);
    EXPECT_EQ(TeamOf(1)->CountOthersInArea(nullptr), 0);
    EXPECT_TRUE(Member(4)->InArea(&areas[3]));
    EXPECT_FALSE(Member(4)->InArea(&areas[1]));
    AIAREA foreign{};  // of no AI system
    EXPECT_FALSE(Member(4)->InArea(&foreign));

    float d = 0.0f;
    EXPECT_EQ(TeamOf(1)->NearestEnemy({1.0f, 0.0f, 0.0f}, &d), Member(2));  // ties 3
    EXPECT_EQ(d, 16.0f);
    EXPECT_EQ(TeamOf(0)->NearestEnemy({6.0f, 0.0f, 0.0f}, &d), Member(1));
    EXPECT_EQ(d, 16.0f);

    EXPECT_EQ(TeamOf(0)->FirstCarrier(), nullptr);
    Carry(5, &chars[4]);
    Carry(9, &chars[3]);
    EXPECT_EQ(TeamOf(0)->FirstCarrier(), Member(3));  // list order, not slot order
    EXPECT_EQ(TeamOf(1)->FirstCarrier(), nullptr);
}

// ---- Capture the flag ----------------------------------------------------------------

class ArcadeFlagTest : public ArcadeTeamTest {
protected:
    void SetUp() override {
        ArcadeTeamTest::SetUp();
        // Team 1: the carrier 0, a defender-to-be 1 near the defence point,
        // a player 2, and 3 and 4 at 6 and 3 from the carrier. Team 0: 5, 6.
        Join(0, kTypeHero, 0.0f);
        Join(1, kTypeHero, 29.0f);
        Join(2, kTypeHero, 1.0f);
        Join(3, kTypeHero, 6.0f);
        Join(4, kTypeHero, -3.0f);
        Join(5, kTypeVillain, 50.0f);
        Join(6, kTypeVillain, 60.0f);
        chars[2].charFlags |= kCharFlagPlayerControlled;
        AITeams_Manager->BuildKnowledge();
        ArcadeAI_AddDefendPos(1, &locators[3]);  // at 30
        ArcadeAI_SetCTFlagGoal(1, 0, &locators[0], &locators[2]);
        goal = static_cast<CTFlagTeamGoal*>(TeamOf(1)->teamGoal);
        ASSERT_NE(goal, nullptr);
        Frame(1);  // activates
        ASSERT_TRUE(goal->active);
    }
    AIKnowledge* K() { return KnowledgeOf(1); }
    CTFlagTeamGoal* goal = nullptr;
};

TEST_F(ArcadeFlagTest, ContestSendsEveryoneToTheFlagAndPostsDefenders) {
    Member(0)->SetGoto(&areas[1], &locators[1], true);
    Frame(1);
    EXPECT_EQ(goal->phase, 0);
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Member(i)->gotoLocator, &locators[2]);
        EXPECT_FALSE(Member(i)->critical);
    }
    DefencePoint* point = K()->defencePoints.Head();
    EXPECT_EQ(point->defender, Member(1));
    EXPECT_EQ(Member(1)->defencePoint, point);
    EXPECT_EQ(Member(5)->gotoLocator, nullptr);  // the other team has no goal

    // A defender out of play loses the point to the next nearest free member.
    chars[1].charFlags &= ~kCharFlagActive;
    Frame(1);
    EXPECT_EQ(point->defender, Member(3));
    EXPECT_EQ(Member(1)->defencePoint, nullptr);
}

TEST_F(ArcadeFlagTest, PhasesFollowWhoCarries) {
    K()->meleeTarget = Member(5);
    Frame(1);
    EXPECT_EQ(K()->meleeTarget, nullptr);

    Carry(0, &chars[0]);
    Frame(1);  // contest: ours carries
    EXPECT_EQ(goal->phase, 1);
    Frame(1);  // nobody recorded yet: no escort
    EXPECT_EQ(K()->flagCarrier, Member(0));
    EXPECT_EQ(Member(0)->gotoLocator, &locators[0]);
    EXPECT_TRUE(Member(0)->critical);
    EXPECT_EQ(Member(3)->gotoLocator, nullptr);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Member(i)->flagTarget, nullptr);

    Carry(0, nullptr);
    Frame(1);
    EXPECT_EQ(goal->phase, 0);
    Frame(1);
    EXPECT_EQ(K()->flagCarrier, nullptr);

    Carry(3, &chars[6]);
    Frame(1);  // contest ends seeing the enemy carrier
    EXPECT_EQ(goal->phase, 2);
    Frame(1);
    EXPECT_EQ(K()->meleeTarget, Member(6));
    EXPECT_EQ(K()->flagCarrier, nullptr);
    EXPECT_EQ(Member(4)->gotoLocator, nullptr);
    Carry(3, nullptr);
    Frame(1);
    EXPECT_EQ(goal->phase, 0);
}

// The escort: nearest to the recorded carrier among members that are not
// player-controlled, hold no defence point and run no urgent goal; the
// carrier itself is not left out. Members run an urgent goal while they are
// inside a fatal avoid area, and none once they are out and it has ended.
TEST_F(ArcadeFlagTest, TheEscortIsTheNearestFreeMember) {
    ArcadeAI_AddAvoidArea(nullptr, &areas[1], true);
    ArcadeAI_AddSafePosition(nullptr, &areas[1], &locators[3]);
    for (int32_t i : {0, 4})
        ArcadeAI_AddGoal(&chars[size_t(i)], "AvoidArea");
    Frame(1);  // member 1 takes the defence point
    ASSERT_NE(Member(1)->defencePoint, nullptr);
    Carry(0, &chars[0]);
    Frame(1);
    Frame(1);
    ASSERT_EQ(K()->flagCarrier, Member(0));
    const struct {
        bool carrierUrgent, urgent4;
        int32_t escort;  // -1 none
    } cases[] = {
        {false, false, 0},
        {true, false, 4},   // at 3; member 2 at 1 is a player, member 1 defends
        {true, true, 3},    // at 6
        {false, false, 0},  // out again: their goals ended
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(&c - cases));
        chars[0].ai.triggerAreaMask = c.carrierUrgent ? 1ull << 1 : 0;
        chars[4].ai.triggerAreaMask = c.urgent4 ? 1ull << 1 : 0;
        Member(3)->flagTarget = &chars[5];  // every old target goes
        // A goal that finds its member out ends, and is dropped a frame later.
        for (int32_t f = 0; f < 3; ++f)
            Frame(1);
        EXPECT_EQ(Member(0)->urgent, c.carrierUrgent);
        EXPECT_EQ(Member(4)->urgent, c.urgent4);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(Member(i)->flagTarget, i == c.escort ? &chars[0] : nullptr) << i;
    }
}

// ---- Creation and the pool -----------------------------------------------------------

TEST_F(ArcadeTeamTest, AnExhaustedPoolCreatesNothing) {
    Join(0, kTypeHero);
    Join(1, kTypeVillain);
    AITeams_Manager->BuildKnowledge();
    ArcadeAI_AddTriggeredArea(&areas[0]);
    Exhaust();
    GizmoBase lever;
    Join(2, kTypeHero);
    EXPECT_EQ(Member(2), nullptr);
    ArcadeAI_AddGoal(&chars[0], "Wander");
    EXPECT_EQ(Member(0)->mainGoal->candidateCount, 0);
    ArcadeAI_AddAvoidArea(nullptr, &areas[1], true);
    ArcadeAI_AddSafePosition(nullptr, &areas[1], &locators[0]);
    ArcadeAI_AddTriggeredArea(&areas[2]);
    ArcadeAI_AddAreaSwitch(&areas[0], &lever);
    ArcadeAI_AddDefendPos(0, &locators[0]);
    ArcadeAI_SetCTFlagGoal(0, 1, &locators[0], &locators[1]);
    AIKnowledge* k = KnowledgeOf(0);
    EXPECT_EQ(k->avoidAreas.Count(), 0);
    EXPECT_EQ(k->triggerAreas.Count(), 1);
    EXPECT_EQ(k->triggerAreas.Head()->switches.Count(), 0);
    EXPECT_EQ(k->defencePoints.Count(), 0);
    EXPECT_EQ(TeamOf(0)->teamGoal, nullptr);
    Frame(3);
}

// Without room for the knowledge, or for a member's main goal, the team and
// the member go on without them.
TEST_F(ArcadeTeamTest, KnowledgeAndMainGoalsThatCannotBeMadeAreNone) {
    Exhaust();
    AITeams_Manager->BuildKnowledge();
    EXPECT_EQ(KnowledgeOf(0), nullptr);
    EXPECT_EQ(KnowledgeOf(1), nullptr);
    ArcadeAI_AddTriggeredArea(&areas[0]);
    ArcadeAI_AddAvoidArea(nullptr, &areas[1], true);
    ArcadeAI_AddDefendPos(0, &locators[0]);

    // Room for a member but not for its main goal.
    const size_t blocks = (sizeof(AITeamMember) + kFillerBytes - 1) / kFillerBytes;
    for (size_t i = 0; i < blocks; ++i) {
        arena.pool.FreeMem(filler.back(), kFillerBytes, true);
        filler.pop_back();
    }
    GameObject* c = Join(0, kTypeHero);
    AITeamMember* m = Member(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mainGoal, nullptr);
    ArcadeAI_AddGoal(c, "Wander");
    c->health = 5;
    Frame(1);
    Frame(1);
    EXPECT_EQ(c->health, 6);  // regeneration goes on
}

// Room for the manager and one team only: no arcade AI, nothing kept.
TEST_F(ArcadeTeamTest, APartlyMadeManagerIsNotKept) {
    ArcadeAI_Destroy();
    Exhaust();
    const size_t blocks = (sizeof(TeamManager) + sizeof(AITeam)) / kFillerBytes + 2;
    ASSERT_LT(blocks * kFillerBytes, sizeof(TeamManager) + 2 * sizeof(AITeam));
    for (size_t i = 0; i < blocks; ++i) {
        arena.pool.FreeMem(filler.back(), kFillerBytes, true);
        filler.pop_back();
    }
    ArcadeAI_Create();
    EXPECT_EQ(AITeams_Manager, nullptr);
}

}  // namespace
