// The game conditions among the actions, through the game's condition table
// as a script line calls them: the row's parse once, then its test.
#include "game/aiactions/GameConditions.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/gizmomanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

class GameConditionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        savedListPool = CMListBase::GetDefaultNodePool();
        CMListBase::SetDefaultNodePool(&nav.pool);
        g_aiNavPool = &nav.pool;
        manager.emplace();
        sys.manager = &*manager;
        own = Char(0, 0, {0.0f, 0.0f, 0.0f});
        Start(own, Compile("conds", "STATE Base { }"));
    }
    void TearDown() override {
        sys.manager = nullptr;
        manager.reset();
        g_aiNavPool = nullptr;
        CMListBase::SetDefaultNodePool(savedListPool);
        GameConditionsResetForTests();
        AIActionKit::TearDown();
    }
    AIConvexLocatorSet* Set(const char* name, std::initializer_list<QoVec> points) {
        auto* set = new AIConvexLocatorSet();
        AIRecordName_Set(set->fixedName, name);
        manager->locatorSets.InsertAfter(set, manager->locatorSets.Tail());
        int32_t i = 0;
        for (const QoVec& p : points) {
            auto* l = new AIConvexLocator();
            const std::string locName = std::string(name) + "_" + std::to_string(i++);
            l->SetNames(locName.c_str());
            l->position = p;
            manager->locators.InsertAfter(l, manager->locators.Tail());
            set->AddLocator(l);
        }
        return set;
    }
    float Cond(const char* name, const char* text) {
        const AIScriptConditionDef* row = AIScript_FindCondition(name);
        EXPECT_TRUE(row && row->test) << name;
        if (!row || !row->test)
            return -1.0f;
        AIScriptArg arg{};
        if (row->parse)
            arg = row->parse(&sys, text, nullptr);
        return row->test(&sys, Instance(own), &own->ai, text, arg);
    }

    TestArenaPool nav{"game conditions navigation", 1 << 20};
    MemoryManager* savedListPool = nullptr;
    std::optional<AIManager> manager;
    GameObject* own = nullptr;
};

TEST_F(GameConditionsTest, LocatorSetRangeMeasuresHeightAndHasItsNoneValues) {
    Set("above", {{0.0f, 4.0f, 0.0f}, {6.0f, 0.0f, 0.0f}});
    Set("empty", {});
    struct Case {
        const char* set;
        float expected;
    } cases[] = {
        {"above", 4.0f},             // straight above: the height counts
        {"empty", std::sqrt(1e9f)},  // no locator: the root of the bound
        {"missing", 1e9f},           // no set
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Cond("LocatorSetRangeXZ", c.set), c.expected, 0.01f) << c.set;
    EXPECT_NEAR(Cond("LocatorSetRangeXZ", "empty"), 31622.78f, 0.01f);
}

TEST_F(GameConditionsTest, LocatorSetRangeDPIsTheRootOfTheAlignment) {
    Set("ahead", {{0.0f, 1.0f, 10.0f}, {0.0f, 0.0f, 30.0f}});
    const float c60 = 0.5f, s60 = std::sqrt(3.0f) / 2.0f;
    struct Case {
        QoVec dir;
        float expected;
    } cases[] = {
        {{0.0f, 0.0f, 1.0f}, 1.0f},
        {{0.0f, 0.0f, 3.0f}, 1.0f},  // not unit: normalised first
        {{1.0f, 0.0f, 0.0f}, 0.0f},
        {{0.0f, 0.0f, -1.0f}, 0.0f},
        {{s60, 0.0f, c60}, std::sqrt(0.5f)},
    };
    for (const Case& c : cases) {
        own->dir = c.dir;
        EXPECT_NEAR(Cond("LocatorSetRangeDP", "ahead"), c.expected, 1e-5f)
            << c.dir.x << " " << c.dir.z;
    }
    Set("none", {});
    EXPECT_EQ(Cond("LocatorSetRangeDP", "none"), 0.0f);
    EXPECT_EQ(Cond("LocatorSetRangeDP", "missing"), 1e9f);
}

TEST_F(GameConditionsTest, GotLocatorInSetTestsTheCurrentLocator) {
    AIConvexLocatorSet* set = Set("posts", {{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}});
    Set("other", {{5.0f, 0.0f, 0.0f}});
    EXPECT_EQ(Cond("GotLocatorInSet", "posts"), 0.0f);  // no current locator
    Instance(own)->locator = AILocatorSet::GetLocator(set, 1);
    EXPECT_EQ(Cond("GotLocatorInSet", "posts"), 1.0f);
    EXPECT_EQ(Cond("GotLocatorInSet", "other"), 0.0f);
    EXPECT_EQ(Cond("GotLocatorInSet", "missing"), 0.0f);
}

TEST_F(GameConditionsTest, TheNearestVehicleIsMeasuredAcrossTheGround) {
    EXPECT_EQ(Cond("NearestVehicleRange", nullptr), 1e9f);
    GameObject* cart = Char(1, 1, {3.0f, 9.0f, 4.0f});
    EXPECT_EQ(Cond("NearestVehicleRange", nullptr), 1e9f);  // not a vehicle
    cart->behaviourE |= kGameCondVehicle;
    EXPECT_FLOAT_EQ(Cond("NearestVehicleRange", nullptr), 5.0f);
    cart->dying = 1;
    EXPECT_EQ(Cond("NearestVehicleRange", nullptr), 1e9f);
    own->behaviourE |= kGameCondVehicle;  // never itself
    EXPECT_EQ(Cond("NearestVehicleRange", nullptr), 1e9f);
}

TEST_F(GameConditionsTest, TheNoneValuesOfTheCharacterConditions) {
    EXPECT_EQ(Cond("MyGizmoRange", nullptr), 1e9f);
    EXPECT_EQ(Cond("MyGizmoRangeXZ", nullptr), 1e9f);
    EXPECT_EQ(Cond("EitherPlayerSuperCarrying", nullptr), 0.0f);  // nobody carries
    EXPECT_EQ(Cond("HeadingIntoDoor", nullptr), 1e9f);             // no level, no door
    EXPECT_EQ(Cond("BugPitSafe", nullptr), 1.0f);
    GameCond_BugPitContains = [](const QoVec* p) { return p->x < 1.0f; };
    EXPECT_EQ(Cond("BugPitSafe", nullptr), 0.0f);
    own->centre.x = 2.0f;
    EXPECT_EQ(Cond("BugPitSafe", nullptr), 1.0f);
}

TEST_F(GameConditionsTest, BeenHitByBoltTypeNeedsTheNameWord) {
    GameCond_BoltTypeByName = [](const char* name) { return std::string(name) == "Zap" ? 3 : -1; };
    own->behaviourA |= kGameCondHitByBolt;
    own->boltType = 3;
    struct Case {
        const char* text;
        float expected;
    } cases[] = {{"name=Zap", 1.0f}, {"name=Fizz", 0.0f}, {"Zap", 0.0f}, {nullptr, 0.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(Cond("BeenHitByBolttypeId", c.text), c.expected) << (c.text ? c.text : "none");
    own->behaviourA = 0;
    EXPECT_EQ(Cond("BeenHitByBolttypeId", "name=Zap"), 0.0f);
}

TEST_F(GameConditionsTest, NeedToTurnWhenBlockedOrOffTheGraph) {
    own->steepTime = 0.3f;
    EXPECT_EQ(Cond("NeedToTurn", nullptr), 1.0f);
    own->steepTime = 0.1f;
    // No AI graph at all under the point ahead.
    EXPECT_EQ(Cond("NeedToTurn", nullptr), 1.0f);
    sys.manager = nullptr;
    EXPECT_EQ(Cond("NeedToTurn", nullptr), 0.0f);
}

class GameConditionsLever : public GizmoBase {};

TEST_F(GameConditionsTest, TheLeverAndThePlayersPullingIt) {
    GameConditionsLever lever;
    lever.classFlag = 1;
    std::snprintf(lever.name, sizeof lever.name, "%s", "gate_lever");
    AIScriptArg arg{};
    arg.pointer = static_cast<GIZMO*>(&lever);
    const AIScriptConditionDef* active = AIScript_FindCondition("LeverActive");
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->test(&sys, Instance(own), &own->ai, "gate_lever", arg), 1.0f);
    lever.flags &= uint16_t(~kGizmoActive);
    EXPECT_EQ(active->test(&sys, Instance(own), &own->ai, "gate_lever", arg), 0.0f);
    EXPECT_EQ(active->test(&sys, Instance(own), &own->ai, "gate_lever", AIScriptArg{}), 0.0f);

    // Player 2 pulls it: any lever, that lever by name in any case, not
    // another one.
    const int32_t savedContext = CharContextId_GizSwitch;
    CharContextId_GizSwitch = 7;
    GameObject* p2 = Char(2, 2);
    MakePlayer(p2, 1);
    p2->ctx.contextId = 7;
    p2->ctx.ctxObject = static_cast<GizmoBase*>(&lever);
    EXPECT_EQ(Cond("EitherPlayerPullingLever", nullptr), 1.0f);
    EXPECT_EQ(Cond("EitherPlayerPullingLever", "GATE_LEVER"), 1.0f);
    EXPECT_EQ(Cond("EitherPlayerPullingLever", "other_lever"), 0.0f);
    EXPECT_EQ(Cond("EitherPlayerUsingTechno", nullptr), 0.0f);
    p2->ctx.contextId = 3;
    EXPECT_EQ(Cond("EitherPlayerPullingLever", nullptr), 0.0f);
    CharContextId_GizSwitch = savedContext;
}

}  // namespace
