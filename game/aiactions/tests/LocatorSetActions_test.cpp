// Locator sets as shared places and race courses: stepping along a set, the
// shorter way round a ring, the race curve, and the actions
// "GetLocatorFromSet", "AssignLocator" and "FollowRaceLocSet", on sets of
// the level's AI manager built in code.
#include "game/aiactions/LocatorSetActions.h"

#include "game/aiactions/tests/AIActionKit.h"

#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

class LocatorSetActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        savedListPool = CMListBase::GetDefaultNodePool();
        CMListBase::SetDefaultNodePool(&nav.pool);
        g_aiNavPool = &nav.pool;
        manager.emplace();
        sys.manager = &*manager;
        for (int32_t i = 0; i < 4; ++i)
            Char(i, 0, {0, 0, float(i) * 50.0f});
    }
    void TearDown() override {
        sys.manager = nullptr;
        manager.reset();
        g_aiNavPool = nullptr;
        CMListBase::SetDefaultNodePool(savedListPool);
        AIActionKit::TearDown();
    }
    // A set of the manager, its locators at the points (named
    // "<name>_0", "_1", ...) with the yaws (0 for the ones not given).
    AIConvexLocatorSet* Set(const char* name, std::vector<QoVec> at, std::vector<int32_t> yaws = {},
                            float radius = 0.25f) {
        auto* set = new AIConvexLocatorSet();
        AIRecordName_Set(set->fixedName, name);
        manager->locatorSets.InsertAfter(set, manager->locatorSets.Tail());
        for (size_t i = 0; i < at.size(); ++i) {
            auto* l = new AIConvexLocator();
            const std::string n = std::string(name) + "_" + std::to_string(i);
            l->SetNames(n.c_str());
            AIRecordName_Set(l->fixedName, n.c_str());
            l->position = at[i];
            l->yaw = i < yaws.size() ? yaws[i] : 0;
            l->radius = radius;
            manager->locators.InsertAfter(l, manager->locators.Tail());
            set->AddLocator(l);
        }
        return set;
    }
    static int32_t& Mark(AIConvexLocatorSet* set, int32_t n) {
        auto* e = set->secondMembers.Head();
        for (; n > 0; --n)
            e = CMList<AILocatorSetEntry>::NodeOf(e->next);
        return e->value.word;
    }
    static int32_t IndexOf(AIConvexLocatorSet* set, const AILOCATOR* l) {
        for (int32_t i = 0; i < set->MemberCount(); ++i)
            if (static_cast<const AILOCATOR*>(AILocatorSet::GetLocator(set, i)) == l)
                return i;
        return -1;
    }
    // Runs the action as the runtime does, its scratch zeroed first.
    int32_t Fresh(const char* action, std::initializer_list<const char*> words, GameObject* c,
                  int32_t updates = 1) {
        AIScriptInst* inst = Instance(c);
        inst->scratchCounters[0] = inst->scratchCounters[1] = 0;
        inst->scratchIndex = inst->scratchWord = 0;
        inst->actionTimer = inst->faceOffset = inst->scratchFloat = 0.0f;
        inst->scratchLocator = nullptr;
        for (uint32_t& w : inst->work)
            w = 0;
        return Run(action, words, c, updates);
    }

    TestArenaPool nav{"locator set actions", 1 << 20};
    MemoryManager* savedListPool = nullptr;
    std::optional<AIManager> manager;
};

TEST_F(LocatorSetActionsTest, TheRowsRunTheActions) {
    EXPECT_EQ(AIScript_FindAction("GetLocatorFromSet")->fn, AIAction_GetLocatorFromSet);
    EXPECT_EQ(AIScript_FindAction("assignlocator")->fn, AIAction_AssignLocator);
    EXPECT_EQ(AIScript_FindAction("FollowRaceLocSet")->fn, AIAction_FollowRaceLocSet);
}

TEST_F(LocatorSetActionsTest, SteppingLoopsBouncesAndStops) {
    AIConvexLocatorSet* set = Set("walk", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    GameObject* c = &chars[0];
    struct Case {
        int32_t from;
        bool backwards, loop, stop;
        int32_t to;  // -1: no locator
        bool backwardsAfter;
        int32_t result;
    } cases[] = {
        {1, false, false, false, 2, false, 0}, {3, false, false, false, 2, true, 0},
        {0, true, false, false, 1, false, 0},  {3, false, true, false, 0, false, 0},
        {0, true, true, false, 3, true, 0},    {3, false, false, true, -1, false, 4},
        {2, true, false, true, 1, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(&k - cases);
        for (int32_t i = 0; i < 4; ++i)
            Mark(set, i) = kLocatorSetFree;
        Mark(set, k.from) = c->index;
        c->ai.script.locator = AILocatorSet::GetLocator(set, k.from);
        c->raceFlags = k.backwards ? kCharSetBackwards : 0;
        EXPECT_EQ(LocatorSet_StepCharacter(&sys, set, c, k.loop, k.stop, false), k.result);
        EXPECT_EQ(IndexOf(set, c->ai.script.locator), k.to);
        EXPECT_EQ((c->raceFlags & kCharSetBackwards) != 0, k.backwardsAfter);
        EXPECT_EQ(Mark(set, k.from), kLocatorSetFree);  // it left its entry
        if (k.to >= 0) {
            EXPECT_EQ(Mark(set, k.to), c->index);
        }
    }
    // Only free entries: the next one held by another character (who still
    // stands there) is passed over; with every other held it comes back to
    // its own.
    for (int32_t i = 0; i < 4; ++i)
        Mark(set, i) = kLocatorSetFree;
    GameObject* other = &chars[1];
    other->ai.script.locator = AILocatorSet::GetLocator(set, 2);
    Mark(set, 2) = other->index;
    c->ai.script.locator = AILocatorSet::GetLocator(set, 1);
    c->raceFlags = 0;
    LocatorSet_StepCharacter(&sys, set, c, true, false, true);
    EXPECT_EQ(IndexOf(set, c->ai.script.locator), 3);
    Mark(set, 0) = Mark(set, 1) = kLocatorSetReserved;
    LocatorSet_StepCharacter(&sys, set, c, true, false, true);
    EXPECT_EQ(IndexOf(set, c->ai.script.locator), 3);
    // A set of one, or none, changes nothing.
    AIConvexLocatorSet* one = Set("one", {{5, 0, 5}});
    c->ai.script.locator = nullptr;
    EXPECT_EQ(LocatorSet_StepCharacter(&sys, one, c, true, false, false), 0);
    EXPECT_EQ(LocatorSet_StepCharacter(&sys, nullptr, c, true, false, false), 0);
    EXPECT_EQ(c->ai.script.locator, nullptr);
}

TEST_F(LocatorSetActionsTest, TheShorterWayAndTheCurve) {
    struct Ring {
        int32_t from, to, count, way;
    } rings[] = {{2, 9, 10, -1}, {2, 4, 10, 1},  {0, 5, 10, -1},
                 {9, 1, 10, 1},  {-1, 3, 10, 1}, {3, 3, 6, -1}};
    for (const Ring& r : rings)
        EXPECT_EQ(Ring_ShorterDirection(r.from, r.to, r.count), r.way)
            << r.from << " " << r.to << " " << r.count;
    struct Weight {
        float second, first, s, t;
    } weights[] = {{10, 10, 15, 0.75f}, {10, 10, 5, 0.25f}, {0, 10, 15, 1.0f},
                   {10, 0, 0, 0.0f},    {10, 10, -3, 0.0f}, {10, 10, 40, 1.0f}};
    for (const Weight& w : weights)
        EXPECT_FLOAT_EQ(RaceCurve_Weight(w.second, w.first, w.s), w.t) << w.s;

    // A straight course along z: the runner 1 m to the side, 2 m along,
    // 3 m look-ahead: the point 5 m along, the side +x, the offset 1.
    RaceCurvePoint p;
    RaceCurve_Eval({0, 0, 20}, {0, 0, 10}, {0, 0, 0}, {1, 0, 2}, 3.0f, &p);
    EXPECT_NEAR(p.point.z, 5.0f, 1e-4f);
    EXPECT_NEAR(p.point.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.t, 0.25f, 1e-5f);
    EXPECT_NEAR(p.side.x, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(p.side.w, 1.0f);
    EXPECT_NEAR(p.offset, 1.0f, 1e-4f);
    // Three equal points (a course of one locator): that point, no side.
    RaceCurve_Eval({4, 0, 4}, {4, 0, 4}, {4, 0, 4}, {1, 0, 1}, 1.5f, &p);
    for (const float v : {p.point.x, p.point.z, p.side.x, p.side.z, p.offset, p.t})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(p.point.x, 4.0f);
    EXPECT_FLOAT_EQ(p.offset, 0.0f);

    AIConvexLocatorSet* set = Set("near", {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {9, 0, 0}});
    EXPECT_EQ(LocatorSet_NearestIndex({6, 0, 0}, set), 1);  // the first of equals
    EXPECT_EQ(LocatorSet_NearestIndex({100, 0, 0}, set), 3);
    EXPECT_EQ(LocatorSet_NearestIndex({1, 0, 0}, Set("empty", {})), 0);
}

TEST_F(LocatorSetActionsTest, GetLocatorFromSetChoosesAndMarks) {
    AIConvexLocatorSet* set = Set("spots", {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 60}});
    GameObject* c = &chars[1];  // at z 50
    struct Case {
        std::vector<int32_t> marks;
        std::vector<const char*> words;
        int32_t start;  // its locator before, -1 none
        int32_t chosen;
    } cases[] = {
        {{-1, -1, -1, -1}, {"name=spots"}, -1, 3},                            // the nearest
        {{-1, -1, -1, 3}, {"name=spots"}, -1, 2},                             // free ones only
        {{0, 2, 3, 128}, {"name=spots"}, -1, -1},                             // none free
        {{-1, -1, -1, -1}, {"name=spots", "furthest_from_opponent"}, -1, 0},  // from itself
        {{-1, -1, 3, -1}, {"name=spots", "next"}, 1, 2},  // "next" takes a held one
        {{-1, -1, 3, -1}, {"name=spots", "next", "ignore_assigned=TRUE"}, 1, 3},
        {{-1, -1, -1, -1}, {"name=spots", "first"}, 3, 0},
        {{-1, -1, -1, -1}, {"name=spots", "max_range=0"}, -1, 3},  // 0: no limit
        {{-1, -1, -1, -1}, {"name=spots", "max_range=5"}, -1, -1},
        {{-1, -1, -1, -1}, {"name=nowhere"}, -1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(&k - cases);
        // A mark 0 to 3 is a character that stands at the entry.
        for (int32_t i = 0; i < 4; ++i)
            chars[size_t(i)].ai.script.locator = nullptr;
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t m = k.marks[size_t(i)];
            Mark(set, i) = m;
            if (m >= 0 && m < 4)
                chars[size_t(m)].ai.script.locator = AILocatorSet::GetLocator(set, i);
        }
        c->ai.script.locator = k.start >= 0 ? AILocatorSet::GetLocator(set, k.start) : nullptr;
        c->raceFlags = 0;
        std::vector<std::string> text(k.words.begin(), k.words.end());
        std::vector<char*> argv;
        for (std::string& w : text)
            argv.push_back(w.data());
        EXPECT_EQ(AIAction_GetLocatorFromSet(&sys, Instance(c), &c->ai, argv.data(),
                                             int32_t(argv.size()), 1, kDt),
                  1);
        const int32_t got = IndexOf(set, c->ai.script.locator);
        EXPECT_EQ(got, k.chosen >= 0 ? k.chosen : k.start);
        if (k.chosen >= 0) {
            EXPECT_EQ(Mark(set, k.chosen), c->index);
        }
    }
    // "first" on an empty set, and a repeated call, change nothing; the set
    // of the instance serves without "name=".
    c->ai.script.locator = AILocatorSet::GetLocator(set, 2);
    Instance(c)->locatorSet = Set("none", {});
    EXPECT_EQ(Call("GetLocatorFromSet", {"first"}, c), 1);
    EXPECT_EQ(IndexOf(set, c->ai.script.locator), 2);
    Instance(c)->locatorSet = set;
    EXPECT_EQ(Call("GetLocatorFromSet", {"first"}, c, 0), 1);
    EXPECT_EQ(IndexOf(set, c->ai.script.locator), 2);
    EXPECT_EQ(Call("GetLocatorFromSet", {"first"}, c), 1);
    EXPECT_EQ(IndexOf(set, c->ai.script.locator), 0);
}

TEST_F(LocatorSetActionsTest, AssignLocatorReservesFreesAndMarks) {
    AIConvexLocatorSet* set = Set("seats", {{0, 0, 0}, {0, 0, 10}});
    GameObject* c = &chars[2];
    c->self = c;
    Mark(set, 0) = Mark(set, 1) = kLocatorSetFree;
    EXPECT_EQ(Call("AssignLocator", {"set=seats", "locator=seats_1", "reserve"}, c), 1);
    EXPECT_EQ(Mark(set, 1), kLocatorSetReserved);
    EXPECT_EQ(Call("AssignLocator", {"set=seats", "locator=seats_0"}, c), 1);
    EXPECT_EQ(Mark(set, 0), c->index);
    EXPECT_EQ(Call("AssignLocator", {"set=seats", "locator=seats_0", "character=Guard"}, c), 1);
    EXPECT_EQ(Mark(set, 0), 0);  // the first "Guard", character 0
    c->ai.script.locator = AILocatorSet::GetLocator(set, 1);
    EXPECT_EQ(Call("AssignLocator", {"unreserve", "locator=mylocator", "set=seats"}, c), 1);
    EXPECT_EQ(Mark(set, 1), kLocatorSetFree);
    // A locator outside the set, or no set, marks nothing.
    Set("other", {{5, 0, 5}});
    EXPECT_EQ(Call("AssignLocator", {"set=seats", "locator=other_0", "reserve"}, c), 1);
    EXPECT_EQ(Call("AssignLocator", {"locator=seats_0", "reserve"}, c), 1);
    EXPECT_EQ(Mark(set, 0), 0);
    EXPECT_EQ(Mark(set, 1), kLocatorSetFree);
}

// A ring of six round (0, 0, 0), radius 10, run with increasing index
// anticlockwise seen from above (+z to +x is clockwise: the facings are the
// tangents).
class RaceRingTest : public LocatorSetActionsTest {
protected:
    void SetUp() override {
        LocatorSetActionsTest::SetUp();
        std::vector<QoVec> at;
        std::vector<int32_t> yaws;
        for (int32_t k = 0; k < 6; ++k) {
            const float a = float(k) * 3.14159265f / 3.0f;
            at.push_back({10.0f * std::sin(a), 0.0f, 10.0f * std::cos(a)});
            yaws.push_back((k * 65536 / 6 + 0x4000) & 0xFFFF);
        }
        ring = Set("ring", at, yaws, 2.0f);
        runner = &chars[0];
        runner->radius = 0.4f;
        runner->pos = {0.5f, 0.0f, 10.0f};
    }
    QoVec Goal() const { return runner->ai.goalPoint; }

    AIConvexLocatorSet* ring = nullptr;
    GameObject* runner = nullptr;
};

TEST_F(RaceRingTest, SteersAlongTheRingWithinItsWidth) {
    EXPECT_EQ(Fresh("FollowRaceLocSet", {"LocatorSet=ring"}, runner), 0);
    EXPECT_EQ(Instance(runner)->locatorSet, ring);
    // Just past locator 0 heading for locator 1: a point on the course a
    // little ahead (+x, a little below z 10), within the half-width.
    const QoVec g = Goal();
    EXPECT_GT(g.x, runner->pos.x);
    EXPECT_LT(std::hypot(g.x, g.z) - 10.0f, 2.0f);
    EXPECT_GT(std::hypot(g.x, g.z) - 10.0f, -2.0f);
    EXPECT_EQ(runner->ai.moveFlags & kAIMoveModeMask, 1u);
    EXPECT_EQ(Instance(runner)->scratchIndex, 1);  // locator 0 is behind it
    // "Reverse": it heads the other way.
    EXPECT_EQ(Fresh("FollowRaceLocSet", {"LocatorSet=ring", "Reverse"}, runner), 0);
    EXPECT_LT(Goal().x, runner->pos.x + 0.5f);
    EXPECT_EQ(int8_t(Instance(runner)->scratchCounters[1]), -1);
    // Without a set it finishes at once.
    EXPECT_EQ(Fresh("FollowRaceLocSet", {"LocatorSet=nowhere"}, runner), 1);
}

TEST_F(RaceRingTest, RunsToALocatorTheShorterWayAndFinishesThere) {
    Instance(runner)->locator = AILocatorSet::GetLocator(ring, 5);
    EXPECT_EQ(Fresh("FollowRaceLocSet", {"LocatorSet=ring", "GoToLocator"}, runner), 0);
    EXPECT_EQ(int8_t(Instance(runner)->scratchCounters[1]), -1);  // 0 to 5: backwards
    runner->pos = AILocatorSet::GetLocator(ring, 5)->position;
    EXPECT_EQ(Call("FollowRaceLocSet", {"LocatorSet=ring", "GoToLocator"}, runner, 0), 1);
    // Without a current locator the word is ignored: it keeps running.
    Instance(runner)->locator = nullptr;
    EXPECT_EQ(Fresh("FollowRaceLocSet", {"LocatorSet=ring", "GoToLocator"}, runner, 5), 0);
}

TEST_F(RaceRingTest, ChasingRechoosesItsWayEveryTwoSeconds) {
    GameObject* rival = Char(1, 0, {-8.66f, 0, 5.0f});  // by locator 5: backwards is shorter
    EXPECT_EQ(Fresh("FollowRaceLocSet", {"LocatorSet=ring", "ChaseOpponent"}, runner), 0);
    runner->raceOpponent = rival;
    AIScriptInst* inst = Instance(runner);
    inst->actionTimer = 0.0f;
    EXPECT_EQ(Call("FollowRaceLocSet", {}, runner, 0), 0);
    EXPECT_EQ(int8_t(inst->scratchCounters[1]), -1);
    // The rival moves to the other side; the way stays for 2 s.
    rival->pos = {8.66f, 0, -5.0f};
    runner->pos = {0.5f, 0.0f, 10.0f};
    int32_t updates = 0;
    while (int8_t(inst->scratchCounters[1]) == -1 && updates < 200) {
        Call("FollowRaceLocSet", {}, runner, 0);
        runner->pos = {0.5f, 0.0f, 10.0f};
        ++updates;
    }
    EXPECT_GE(updates, 55);
    EXPECT_LE(updates, 61);
}

TEST_F(RaceRingTest, ACourseOfOneKeepsSteeringAndPassingEveryLocatorFinishes) {
    Set("lone", {{3, 0, 3}}, {0}, 1.0f);
    runner->pos = {0, 0, 0};
    EXPECT_EQ(Fresh("FollowRaceLocSet", {"LocatorSet=lone"}, runner, 10), 0);
    EXPECT_FLOAT_EQ(Goal().x, 3.0f);
    EXPECT_FLOAT_EQ(Goal().z, 3.0f);
    // Every locator faces +z and lies south of the runner: all are passed.
    Set("behind", {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}});
    runner->pos = {2, 0, 5};
    runner->heading = 0;
    EXPECT_EQ(Fresh("FollowRaceLocSet", {"LocatorSet=behind"}, runner), 1);
    // "LookAhead=" below 0 looks 0 ahead.
    EXPECT_EQ(Fresh("FollowRaceLocSet", {"LocatorSet=ring", "LookAhead=-4"}, runner), 0);
    EXPECT_FLOAT_EQ(Instance(runner)->faceOffset, 0.0f);
}

}  // namespace
