// The game conditions among the actions, through the game's condition table
// as a script line calls them: the row's parse once, then its test.
#include "game/aiactions/GameConditions.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/gizmomanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// Checks the game conditions by running their table rows against level state built by hand. The
// first fixture supplies characters, locators and an AIManager whose memory pools come from a
// private arena; the second adds a world with items, obstacles and one trigger area. Cond takes a
// name and a text through parse and test for own, and the tests change one field between calls to
// see which one decides the answer. The pools must be installed before the manager is created and
// stay until it is destroyed, which fixes the order in SetUp and TearDown.
class GameConditionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        // The default node pool is global, so the old one is kept for TearDown to put back.
        savedListPool = CMListBase::GetDefaultNodePool();
        CMListBase::SetDefaultNodePool(&nav.pool);
        g_aiNavPool = &nav.pool;
        manager.emplace();
        sys.manager = &*manager;
        own = Char(0, 0, {0.0f, 0.0f, 0.0f});
        Start(own, Compile("conds", "STATE Base { }"));
    }
    void TearDown() override {
        // The pointer is cleared first because it refers to the object inside the optional that
        // the next line destroys. Only after that are the pools withdrawn.
        sys.manager = nullptr;
        manager.reset();
        g_aiNavPool = nullptr;
        CMListBase::SetDefaultNodePool(savedListPool);
        GameConditionsResetForTests();
        AIActionKit::TearDown();
    }
    // Builds a named set with one locator per point, each linked into the manager's list and added
    // to the set. Locators are named after the set and their place, so the second point of "marks"
    // is "marks_1", a name the on-screen test uses. An empty list of points gives a set that
    // exists but holds nothing, which the conditions treat differently from a missing set.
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
    // A null text is still handed to parse, so conditions without a text take the same path as the
    // others. The -1 for a missing row differs from the none values 0 and 1e9.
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

    // Declared before manager, so it is destroyed after it, as members are destroyed in reverse
    // order.
    TestArenaPool nav{"game conditions navigation", 1 << 20};
    MemoryManager* savedListPool = nullptr;
    std::optional<AIManager> manager;
    GameObject* own = nullptr;
};

TEST_F(GameConditionsTest, LocatorSetRangeMeasuresHeightAndHasItsNoneValues) {
    // The two locators lie 4 and 6 away from own at the origin. If height were ignored, the first
    // would measure 0 instead of 4.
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
    // The search works on squared distances with a bound of 1e9. With no locator to lower the
    // bound, its root, 31622.78, comes out, so an empty set reads as nearer than a missing one.
    EXPECT_NEAR(Cond("LocatorSetRangeXZ", "empty"), 31622.78f, 0.01f);
}

TEST_F(GameConditionsTest, LocatorSetRangeDPIsTheRootOfTheAlignment) {
    Set("ahead", {{0.0f, 1.0f, 10.0f}, {0.0f, 0.0f, 30.0f}});
    // At 60 degrees off the heading the cosine is 0.5, and the condition gives its root, about
    // 0.7071. Sideways the cosine is 0; straight behind it is -1, which also ends as 0 instead of
    // the root of a negative number.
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
    // An empty set reads as no alignment at all, but a missing one gives 1e9, far outside the
    // range 0 to 1 of a real answer.
    EXPECT_EQ(Cond("LocatorSetRangeDP", "none"), 0.0f);
    EXPECT_EQ(Cond("LocatorSetRangeDP", "missing"), 1e9f);
}

TEST_F(GameConditionsTest, GotLocatorInSetTestsTheCurrentLocator) {
    AIConvexLocatorSet* set = Set("posts", {{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}});
    Set("other", {{5.0f, 0.0f, 0.0f}});
    EXPECT_EQ(Cond("GotLocatorInSet", "posts"), 0.0f);  // no current locator
    // The current locator belongs to the script instance, so it is set there directly; index 1 is
    // the second post.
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
    // Only x and z count: 3 and 4 give 5, and the height of 9 is left out.
    EXPECT_FLOAT_EQ(Cond("NearestVehicleRange", nullptr), 5.0f);
    cart->dying = 1;
    EXPECT_EQ(Cond("NearestVehicleRange", nullptr), 1e9f);
    own->behaviourE |= kGameCondVehicle;  // never itself
    // If own were counted, the answer would be 0, its distance to itself.
    EXPECT_EQ(Cond("NearestVehicleRange", nullptr), 1e9f);
}

TEST_F(GameConditionsTest, TheNoneValuesOfTheCharacterConditions) {
    EXPECT_EQ(Cond("MyGizmoRange", nullptr), 1e9f);
    EXPECT_EQ(Cond("MyGizmoRangeXZ", nullptr), 1e9f);
    EXPECT_EQ(Cond("EitherPlayerSuperCarrying", nullptr), 0.0f);  // nobody carries
    EXPECT_EQ(Cond("HeadingIntoDoor", nullptr), 1e9f);            // no level, no door
    EXPECT_EQ(Cond("BugPitSafe", nullptr), 1.0f);
    GameCond_BugPitContains = [](const QoVec* p) { return p->x < 1.0f; };
    EXPECT_EQ(Cond("BugPitSafe", nullptr), 0.0f);
    own->centre.x = 2.0f;
    EXPECT_EQ(Cond("BugPitSafe", nullptr), 1.0f);
}

TEST_F(GameConditionsTest, BeenHitByBoltTypeNeedsTheNameWord) {
    // Only "Zap" is known, as type 3; other names give -1. The bare word "Zap" still answers 0,
    // since the type is read only after "name=".
    GameCond_BoltTypeByName = [](const char* name) { return std::string(name) == "Zap" ? 3 : -1; };
    own->behaviourA |= kGameCondHitByBolt;
    own->boltType = 3;
    struct Case {
        const char* text;
        float expected;
    } cases[] = {{"name=Zap", 1.0f}, {"name=Fizz", 0.0f}, {"Zap", 0.0f}, {nullptr, 0.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(Cond("BeenHitByBolttypeId", c.text), c.expected) << (c.text ? c.text : "none");
    // The bolt type is still 3 here, so it is the missing hit flag alone that turns the answer to
    // 0.
    own->behaviourA = 0;
    EXPECT_EQ(Cond("BeenHitByBolttypeId", "name=Zap"), 0.0f);
}

TEST_F(GameConditionsTest, NeedToTurnWhenBlockedOrOffTheGraph) {
    own->steepTime = 0.3f;
    EXPECT_EQ(Cond("NeedToTurn", nullptr), 1.0f);
    // A steepTime of 0.1 does not count as blocked by itself: the next answer of 1 comes from the
    // missing graph, and it falls to 0 once the manager is gone.
    own->steepTime = 0.1f;
    // No AI graph at all under the point ahead.
    EXPECT_EQ(Cond("NeedToTurn", nullptr), 1.0f);
    // Only the pointer is cleared; the manager stays in the optional until TearDown.
    sys.manager = nullptr;
    EXPECT_EQ(Cond("NeedToTurn", nullptr), 0.0f);
}

// Adds nothing to GizmoBase; it gives the test a lever with a name and flags that needs no gizmo
// set.
class GameConditionsLever : public GizmoBase {};

TEST_F(GameConditionsTest, TheLeverAndThePlayersPullingIt) {
    GameConditionsLever lever;
    lever.classFlag = 1;
    std::snprintf(lever.name, sizeof lever.name, "%s", "gate_lever");
    AIScriptArg arg{};
    // The argument is filled by hand because the lever is in no set where a parse by name could
    // find it. The cast settles which base's address is stored.
    arg.pointer = static_cast<GIZMO*>(&lever);
    const AIScriptConditionDef* active = AIScript_FindCondition("LeverActive");
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->test(&sys, Instance(own), &own->ai, "gate_lever", arg), 1.0f);
    lever.flags &= uint16_t(~kGizmoActive);
    EXPECT_EQ(active->test(&sys, Instance(own), &own->ai, "gate_lever", arg), 0.0f);
    // An argument without a gizmo answers 0, even though the text still names the lever.
    EXPECT_EQ(active->test(&sys, Instance(own), &own->ai, "gate_lever", AIScriptArg{}), 0.0f);

    // Player 2 pulls it: any lever, that lever by name in any case, not
    // another one.
    const int32_t savedContext = CharContextId_GizSwitch;
    // The id is global, so it is put back at the end. Until then the test uses only EXPECT checks,
    // because a failing ASSERT would return early and leave the 7 behind for other tests.
    CharContextId_GizSwitch = 7;
    GameObject* p2 = Char(2, 2);
    MakePlayer(p2, 1);
    p2->ctx.contextId = 7;
    p2->ctx.ctxObject = static_cast<GizmoBase*>(&lever);
    EXPECT_EQ(Cond("EitherPlayerPullingLever", nullptr), 1.0f);
    EXPECT_EQ(Cond("EitherPlayerPullingLever", "GATE_LEVER"), 1.0f);
    EXPECT_EQ(Cond("EitherPlayerPullingLever", "other_lever"), 0.0f);
    EXPECT_EQ(Cond("EitherPlayerUsingTechno", nullptr), 0.0f);
    // The context object still points at the lever, so the 0 that follows shows that the context
    // id decides whether it is being pulled.
    p2->ctx.contextId = 3;
    EXPECT_EQ(Cond("EitherPlayerPullingLever", nullptr), 0.0f);
    CharContextId_GizSwitch = savedContext;
}

TEST_F(GameConditionsTest, LocatorOnScreenTakesTheNamedOrTheCurrentLocator) {
    // Camera and screen size are globals shared with other tests, so they are copied here and
    // restored at the end, with no ASSERT in between that could leave early.
    const QoCamera savedMain = QoCameraMain;
    const int32_t savedW = QoScreenWidth, savedH = QoScreenHeight;
    QoScreenWidth = 640;
    QoScreenHeight = 480;
    QoMtxSetIdentity(&QoCameraMain.mtx);  // looks along +z
    QoCameraMain.fov = 1.0f;
    QoCameraMain.aspect = 0.75f;
    QoCameraMain.nearclip = 0.5f;
    QoCameraMain.farclip = 100.0f;
    // The matrices and planes are worked out from the fields above, so both updates come after the
    // last field is set.
    QoCameraUpdateMatrices(&QoCameraMain);
    QoCameraUpdatePlanes(&QoCameraMain);
    // Both points lie on the camera's axis. The first, at 10, falls between the near clip of 0.5
    // and the far clip of 100.
    AIConvexLocatorSet* set = Set("marks", {{0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, -10.0f}});
    EXPECT_EQ(Cond("LocatorOnScreen", "marks_0"), 1.0f);
    EXPECT_EQ(Cond("LocatorOnScreen", "marks_1"), 0.0f);  // behind the camera
    EXPECT_EQ(Cond("LocatorOnScreen", nullptr), 0.0f);    // neither named nor current
    Instance(own)->locator = AILocatorSet::GetLocator(set, 0);
    EXPECT_EQ(Cond("LocatorOnScreen", nullptr), 1.0f);
    EXPECT_EQ(Cond("LocatorOnScreen", "missing"), 1.0f);  // not found: the current one
    QoCameraMain = savedMain;
    QoScreenWidth = savedW;
    QoScreenHeight = savedH;
}

// A level with items (gizmo kind 0) and obstacles (kind 1).
class GameConditionsLevelTest : public GameConditionsTest {
protected:
    void SetUp() override {
        GameConditionsTest::SetUp();
        // These numbers are indexes into kinds, so they must agree with the order of the entries
        // below and with the kindIndex that Item and Obstacle write.
        GizKind_Item = 0;
        GizKind_Obstacle = 1;
        kinds[0].manager = &items;
        kinds[1].manager = &obstacles;
        gizmoSet.kinds = kinds;
        gizmoSet.kindCount = 2;
        world.gizmos = &gizmoSet;
        WorldInfo_Current = &world;
        plain.flags = kGizItemFlagSword;
        heavy.flags = kGizItemFlagSuperCarry;
        // The pen: 2 across, 1 up, 2 deep about (10, 0, 0).
        AIRecordName_Set(pen.fixedName, "pen");
        pen.position = {10.0f, 0.0f, 0.0f};
        pen.size = {2.0f, 1.0f, 2.0f};
        sys.areas = &pen;
        sys.areaCount = 1;
        holder = Char(3, 3, {10.0f, 0.0f, 0.0f});
    }
    void TearDown() override {
        // The lists refer to objects that are members of the fixture, so they are emptied by
        // unlinking while those objects still exist.
        items.gizmos.UnlinkAll();
        obstacles.gizmos.UnlinkAll();
        sys.areas = nullptr;
        sys.areaCount = 0;
        WorldInfo_Current = nullptr;
        // Both kind numbers go back to -1, so that a later test without a level does not take 0 or
        // 1 for valid kinds.
        GizKind_Item = -1;
        GizKind_Obstacle = -1;
        GameConditionsTest::TearDown();
    }
    // A held item of the type at the point.
    GizItem& Item(GizItemType* type, QoVec at) {
        GizItem& item = stock[stocked++];
        item.kindIndex = 0;
        item.type = type;
        item.current = at;
        item.holder = holder;
        item.flagsB = kGizItemCarried;
        items.gizmos.InsertAfter(&item, items.gizmos.Tail());
        return item;
    }
    // Position, centre and trigger centre are all put at one point, so a single distance decides
    // the proximity check. As with items, there is room for two.
    GizmoObstacle& Obstacle(uint8_t kind, QoVec at, float radius) {
        GizmoObstacle& o = blocks[placed++];
        o.kindIndex = 1;
        o.classFlag = 1;
        o.kind = kind;
        o.position = o.centre = o.triggerCentre = at;
        o.triggerRadius = radius;
        obstacles.gizmos.InsertAfter(&o, obstacles.gizmos.Tail());
        return o;
    }

public:
    // Public because the table of changes below reaches heavy through a reference to this base
    // fixture, which protected access would refuse inside a test class derived from it.
    GizItemType plain{}, heavy{};
    GizItem stock[2];
    int32_t stocked = 0;
    GizmoObstacle blocks[2];
    int32_t placed = 0;
    GizItemManager items;
    GizmoObstacleManager obstacles{nullptr, 1};
    GizmoKindEntry kinds[2];
    GizmoSet gizmoSet;
    WorldInfo world{};
    AIAREA pen{};
    GameObject* holder = nullptr;
};

TEST_F(GameConditionsLevelTest, AHeldPlainItemInsideTheTriggerAreaBox) {
    // Each row changes one thing about an item that would otherwise count. The box has a margin of
    // 0.1 below: y = -0.1 is in and -0.11 is out, while y = 1.0, exactly the top, is in. The
    // fixture is passed as a parameter because a plain function pointer cannot carry a captured
    // this.
    struct Case {
        const char* what;
        void (*change)(GizItem&, GameConditionsLevelTest&);
        float expected;
    } cases[] = {
        {"held at the centre", [](GizItem&, GameConditionsLevelTest&) {}, 1.0f},
        {"0.1 below the centre", [](GizItem& i, GameConditionsLevelTest&) { i.current.y = -0.1f; },
         1.0f},
        {"0.11 below", [](GizItem& i, GameConditionsLevelTest&) { i.current.y = -0.11f; }, 0.0f},
        {"at the top", [](GizItem& i, GameConditionsLevelTest&) { i.current.y = 1.0f; }, 1.0f},
        {"beside the box", [](GizItem& i, GameConditionsLevelTest&) { i.current.x = 12.5f; }, 0.0f},
        {"lying loose", [](GizItem& i, GameConditionsLevelTest&) { i.flagsB = 0; }, 0.0f},
        {"no holder", [](GizItem& i, GameConditionsLevelTest&) { i.holder = nullptr; }, 0.0f},
        {"used up", [](GizItem& i, GameConditionsLevelTest&) { i.flagsA |= kGizItemUsedUp; }, 0.0f},
        {"hidden", [](GizItem& i, GameConditionsLevelTest&) { i.flags &= ~kGizmoVisible; }, 0.0f},
        {"a super-carry item", [](GizItem& i, GameConditionsLevelTest& t) { i.type = &t.heavy; },
         0.0f},
    };
    for (const Case& c : cases) {
        // The list is emptied before the slot is overwritten, because stock[0] is still linked
        // from the row before. Each row then starts from a fresh item.
        items.gizmos.UnlinkAll();
        stocked = 0;
        stock[0] = GizItem();
        GizItem& item = Item(&plain, {10.0f, 0.0f, 0.0f});
        c.change(item, *this);
        EXPECT_EQ(Cond("PlayerItemInTriggerArea", "pen"), c.expected) << c.what;
    }
    EXPECT_EQ(Cond("PlayerItemInTriggerArea", "nowhere"), 0.0f);
}

TEST_F(GameConditionsLevelTest, ASuperCarriedItemInsideTheTriggerArea) {
    GizItem& crate = Item(&heavy, {10.5f, 0.2f, 0.5f});
    EXPECT_EQ(Cond("SuperCarryInTriggerArea", "pen"), 0.0f);  // not lifted yet
    crate.carryBits = kGizItemCarryAttached;
    EXPECT_EQ(Cond("SuperCarryInTriggerArea", "pen"), 0.0f);  // the holder does not carry it
    // Both sides have to agree: the crate is marked attached, and the holder is in the super-carry
    // state with this very crate in its block.
    holder->ctx.contextId = kCharStateSuperCarry;
    SuperCarry_Block(holder)->item = &crate;
    EXPECT_EQ(Cond("SuperCarryInTriggerArea", "pen"), 1.0f);
    EXPECT_EQ(Cond("PlayerItemInTriggerArea", "pen"), 0.0f);
    // Moves the crate beyond the pen's depth of 2, so from here on it cannot account for a 1.
    crate.current.z = -2.5f;
    EXPECT_EQ(Cond("SuperCarryInTriggerArea", "pen"), 0.0f);
    // A plain item held in the pen is no super-carried one.
    Item(&plain, {10.0f, 0.0f, 0.0f});
    EXPECT_EQ(Cond("SuperCarryInTriggerArea", "pen"), 0.0f);
    EXPECT_EQ(Cond("PlayerItemInTriggerArea", "pen"), 1.0f);
}

TEST_F(GameConditionsLevelTest, WithinTheProximityOfAGroundObstacleMakesItMyGizmo) {
    own->bottomPoint = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(Cond("WithinProxOfGizObstacleOnGround", nullptr), 0.0f);  // none placed
    GizmoObstacle& plate = Obstacle(2, {0.0f, 0.0f, 3.0f}, 1.0f);
    // Own stands well within this radius of 9, so the 0 that follows can only come from its kind.
    Obstacle(5, {0.0f, 0.0f, 0.5f}, 9.0f);  // nearer, of another kind
    EXPECT_EQ(Cond("WithinProxOfGizObstacleOnGround", nullptr), 0.0f);
    EXPECT_EQ(own->myGizmo, nullptr);
    // The distance is taken from the bottom point: at z = 0 the plate is 3 away with a radius of
    // 1, at z = 2.5 it is 0.5 away and in reach.
    own->bottomPoint = {0.0f, 0.0f, 2.5f};
    EXPECT_EQ(Cond("WithinProxOfGizObstacleOnGround", nullptr), 1.0f);
    EXPECT_EQ(own->myGizmo, static_cast<GIZMO*>(&plate));
    // Own itself has not moved from the origin, so the range is 3 and not the 0.5 between the
    // bottom point and the plate.
    EXPECT_FLOAT_EQ(Cond("MyGizmoRange", nullptr), 3.0f);  // from its position
    plate.flags &= uint16_t(~kGizmoActive);
    EXPECT_EQ(Cond("WithinProxOfGizObstacleOnGround", nullptr), 0.0f);
    WorldInfo_Current = nullptr;
    EXPECT_EQ(Cond("WithinProxOfGizObstacleOnGround", nullptr), 0.0f);
}

}  // namespace
