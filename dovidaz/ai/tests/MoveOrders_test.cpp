// The movement, route, sense and parameter commands run from compiled
// scripts: each script's action line runs on a creature, and a "KitAct done"
// line after it shows when the command finished.
#include "dovidaz/ai/MoveOrders.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/tests/pathkit.h"
#include "dovidaz/ai/tests/scriptkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Runs AI script commands from source text to their effect on a creature. Run() compiles a short
// script around the given line and starts it, Update() advances it by one frame, and Done() sees
// in the log whether the command has finished and let the next action run. The tests then read the
// creature's goal point, goal range and move mode. Callbacks take the place of the game: g_slot
// and g_onGround are the answers they give, and g_teleports collects the points they receive.
int32_t g_slot = 255;
int32_t g_onGround = 1;
std::vector<QoVec> g_teleports;

int32_t OrdersSlot(GameObject*) { return g_slot; }
int32_t OrdersOnGround(GameObject*) { return g_onGround; }
int32_t OrdersType(GameObject*) { return 7; }
// Records the point and reports success but moves nothing, so a creature's body stays where the
// test put it even after a teleport.
bool OrdersTeleport(GameObject*, const QoVec* point) {
    g_teleports.push_back(*point);
    return true;
}

class MoveOrdersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptKit_Reset();
        AIPlugsResetForTests();
        QoRandResetForTests();
        g_slot = 255;
        g_onGround = 1;
        g_teleports.clear();
        AIHost_SetOwnerFacts(OrdersSlot, OrdersOnGround, OrdersType);
        AIHost_SetTeleport(OrdersTeleport);
        AICreature_Init(&creature);
        AICreature_Init(&opponent);
        creature.body = &body;
        creature.name = "Grunt";
        body.creature = &creature;
        // The address of an int serves as the game object. This works because the callbacks above
        // ignore the pointer they are given.
        body.thing = reinterpret_cast<GameObject*>(&thing);
        body.position.Set(0.0f, 0.0f, 0.0f, 1.0f);
        opponent.body = &opponentBody;
        opponentBody.creature = &opponent;
        opponentBody.radius = 0.5f;
        creature.opponent = &opponent;
        sys.firstPlayer = &playerBody;
        playerBody.radius = 0.4f;
        AddLocator("Door", 10.0f, 0.0f, 0.0f);
        AddLocator("Door_1", 20.0f, 0.0f, 0.0f);
        AddLocator("Door_Grunt", 30.0f, 0.0f, 0.0f);
        // Taken after the last AddLocator, because push_back may move the vector's storage. A test
        // that adds a locator later must set the pointer and the count again.
        sys.locators = locators.data();
        sys.locatorCount = int32_t(locators.size());
    }
    void TearDown() override {
        AIScriptResetForTests();
        AIPlugsResetForTests();
    }

    void AddLocator(const char* name, float x, float y, float z, int32_t yaw = 0) {
        AILOCATOR l{};
        AIRecordName_Set(l.fixedName, name);
        l.position = {x, y, z};
        l.yaw = yaw;
        locators.push_back(l);
    }
    // A spawn locator at the point, the creature placed from it.
    void Spawn(float x, float y, float z) {
        // The whole record is reset, so a test must set other placement fields, such as the view
        // distance or the flags, after calling Spawn.
        placement = AICREATURE{};
        placement.position = {x, y, z};
        sys.creatures = &placement;
        sys.creatureCount = 1;
        creature.placementIndex = 0;
    }

    // Compiles a script whose Base state runs `line`, then "KitAct done".
    void Run(const std::string& line) {
        const std::string text =
            "PARAM 0 Speed 2\nPARAM 1 Anger 3\nSTATE Base\n{\n ACTIONS\n {\n  " + line +
            "\n  KitAct done\n  Idle\n }\n}\n";
        ScriptKit_Log.clear();
        AIScript* script = ScriptKit_Compile("orders", text.c_str(), &sys);
        AIScript_LinkAll(&sys);
        // A failed assertion leaves only this helper; the test that called Run carries on.
        ASSERT_EQ(AIScriptInst_Start(&sys, &creature, &creature.script,
                                     AISys_GetCreatureByIndex(&sys, creature.placementIndex),
                                     nullptr, nullptr, false, script, nullptr),
                  1);
    }
    void Update(float dt = 0.1f) {
        AIScriptInst_Update(&sys, nullptr, &creature, &creature.script, dt, 1);
    }
    // Becomes true once the script gets past the command, and stays true until the next Run clears
    // the log.
    bool Done() const { return ScriptKit_Log.find("KitAct(done)") != std::string::npos; }
    // Updates until the command finishes: the number of updates, -1 when it
    // has not after `limit`.
    int32_t UpdatesToFinish(int32_t limit, float dt = 0.1f) {
        // Counts from 1: a command that ends in the first update gives 1. At least one update is
        // run even when the command had finished before the call.
        for (int32_t i = 1; i <= limit; ++i) {
            Update(dt);
            if (Done())
                return i;
        }
        return -1;
    }
    // The mode is one field inside moveFlags, next to bits such as the circle direction. The tests
    // meet 1 for going to a point, 2 for moving away, 3 for circling, 4 for following a path and 7
    // for heading straight at the opponent.
    int32_t Mode() const { return int32_t(creature.moveFlags & kAIMoveModeMask); }

    AISys sys;
    AICreature creature;
    AICreature opponent;
    AIBody body{};
    AIBody opponentBody{};
    AIBody playerBody{};
    int thing = 0;
    std::vector<AILOCATOR> locators;
    AICREATURE placement{};
};

// ---------------------------------------------------------------------------
// Locator names

TEST_F(MoveOrdersTest, LocatorNamesFollowTheWordsBeforeTheName) {
    struct Case {
        const char* line;
        int32_t slot;
        float x;  // the goal's x: Door 10, Door_1 20, Door_Grunt 30; 0 none found
    };
    // The name is looked up as soon as it is read, so words after it come too late. `indexed`
    // appends the player slot, making Door_1, and `personal` the creature's name, making
    // Door_Grunt. With both words the slot wins if there is one, and 255 means there is none.
    const Case cases[] = {
        {"GoToLocator indexed name Door", 1, 20.0f},
        {"GoToLocator name Door indexed", 1, 10.0f},    // too late for the name
        {"GoToLocator indexed name Door", 255, 10.0f},  // no player slot
        {"GoToLocator personal name Door", 255, 30.0f},
        {"GoToLocator indexed personal name Door", 255, 30.0f},
        {"GoToLocator indexed personal name Door", 1, 20.0f},
        {"GoToLocator random=1 name Door", 255, 0.0f},          // Door_0: none, finished
        {"GoToLocator random=99999999 name Door", 255, 10.0f},  // no usable count
        {"GoToLocator random=-1 name Door", 255, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        g_slot = k.slot;
        // A fresh creature keeps the goal of the previous case from passing as this one's. Body
        // and name are set again after the init, as `personal` needs the name.
        AICreature_Init(&creature);
        creature.body = &body;
        creature.name = "Grunt";
        Run(k.line);
        Update();
        EXPECT_EQ(Done(), k.x == 0.0f);
        if (k.x != 0.0f) {
            EXPECT_EQ(Mode(), 1);
            EXPECT_EQ(creature.goalPoint.x, k.x);
        }
    }
}

TEST_F(MoveOrdersTest, SetLocatorTakesItsWordsInAnyOrder) {
    g_slot = 1;
    // Unlike GoToLocator, SetLocator finds Door_1 in either order, so it looks the name up after
    // its words have been read.
    for (const char* line : {"SetLocator name=Door indexed", "SetLocator indexed name=Door"}) {
        SCOPED_TRACE(line);
        creature.script.locator = nullptr;
        Run(line);
        Update();
        EXPECT_TRUE(Done());
        ASSERT_NE(creature.script.locator, nullptr);
        EXPECT_EQ(creature.script.locator->position.x, 20.0f);
    }
    // A name that is not found leaves no locator, and GoToLocator without a
    // name then finishes at once.
    Run("SetLocator name=Window");
    Update();
    EXPECT_EQ(creature.script.locator, nullptr);
    Run("GoToLocator waittime=1");
    Update();
    EXPECT_TRUE(Done());
}

TEST_F(MoveOrdersTest, GoToLocatorTeleportMovesTheOwnerAndFinishes) {
    // The name stands without the word `name` here: a word that is not one of the command's own is
    // taken as the locator's name.
    Run("GoToLocator teleport Door");
    Update();
    EXPECT_TRUE(Done());
    ASSERT_EQ(g_teleports.size(), 1u);
    EXPECT_EQ(g_teleports[0].x, 10.0f);
}

// ---------------------------------------------------------------------------
// Arrival and waits

TEST_F(MoveOrdersTest, ArrivalIsWithinGoalRangePlusSlackAndTheFrameStep) {
    // Door stands at (10, 0, 0); the creature's speed 2 at dt 0.1 adds 0.2.
    struct Case {
        const char* words;
        QoVec at;
        int32_t onGround;
        bool arrived;
    };
    // The limit is the goal range of 1, a slack of 0.1 and the frame's step of 0.2, together 1.3.
    // Standing 1.5 above Door is therefore too far in 3-D, but with xz_rangecheck the height drops
    // out. With on_ground even a creature exactly at Door has not arrived while the callback
    // answers 0.
    const Case cases[] = {
        {"goalrange=1", {8.71f, 0.0f, 0.0f}, 1, true},   // 1.29 < 1.3
        {"goalrange=1", {8.69f, 0.0f, 0.0f}, 1, false},  // 1.31
        {"goalrange=1", {10.0f, 1.5f, 0.0f}, 1, false},  // 3-D by default
        {"goalrange=1 xz_rangecheck", {10.0f, 1.5f, 0.0f}, 1, true},
        {"goalrange=1 on_ground", {10.0f, 0.0f, 0.0f}, 0, false},
        {"goalrange=1 on_ground", {10.0f, 0.0f, 0.0f}, 1, true},
    };
    body.speed = 2.0f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.words);
        g_onGround = k.onGround;
        body.position.Set(k.at.x, k.at.y, k.at.z, 1.0f);
        // The wait of 0.05 is shorter than one frame of 0.1, so it cannot hide an arrival from the
        // two updates that follow.
        Run(std::string("GoToLocator name Door waittime=0.05 ") + k.words);
        Update();  // the wait runs out on the first arrived frame
        Update();
        EXPECT_EQ(Done(), k.arrived);
    }
}

TEST_F(MoveOrdersTest, GoToOriginWaitsAboutTheWaitTimeAfterArrival) {
    Spawn(5.0f, 0.0f, 0.0f);
    body.position.Set(0.0f, 0.0f, 0.0f, 1.0f);
    Run("GoToOrigin waittime=2");
    Update();
    EXPECT_EQ(Mode(), 1);
    EXPECT_EQ(creature.goalPoint.x, 5.0f);
    EXPECT_EQ(creature.goalRange, 0.2f);
    EXPECT_EQ(UpdatesToFinish(5), -1);  // not there yet
    // 0.1 from the origin, within the default goal range of 0.2 read above.
    body.position.Set(5.0f, 0.0f, 0.1f, 1.0f);
    Update();
    // On arrival it faces one unit ahead of the origin along the spawn yaw.
    ASSERT_NE(creature.faceTarget, nullptr);
    const float* face = static_cast<const float*>(creature.faceTarget);
    // Yaw 0 points along +z, so the point one unit ahead of (5,0,0) is (5,0,1).
    EXPECT_NEAR(face[0], 5.0f, 1e-4f);
    EXPECT_NEAR(face[2], 1.0f, 1e-4f);
    // Two seconds at 0.1 a frame are 20 updates. The 1 added counts the arrival update above, and
    // the window up to 22 leaves room for rounding in the summed time. A command that does not
    // finish gives 0 here and fails the lower bound.
    const int32_t updates = UpdatesToFinish(100) + 1;
    EXPECT_GE(updates, 20);
    EXPECT_LE(updates, 22);
}

TEST_F(MoveOrdersTest, OriginCommandsNeedASpawnLocator) {
    Run("GoToOrigin");
    Update();
    EXPECT_TRUE(Done());
    Run("ResetToOrigin");
    Update();
    EXPECT_TRUE(g_teleports.empty());
    Spawn(3.0f, 1.0f, 2.0f);
    Run("ResetToOrigin");
    Update();
    EXPECT_TRUE(Done());
    ASSERT_EQ(g_teleports.size(), 1u);
    EXPECT_EQ(g_teleports[0].z, 2.0f);
}

TEST_F(MoveOrdersTest, OriginIsTheHooksPointElseTheSpawnLocators) {
    // Static, so that the lambda below can name it without a capture, and so that the pointer it
    // returns stays valid.
    static const QoVec hooked = {7.0f, 0.0f, 7.0f};
    EXPECT_EQ(AICreature_Origin(&sys, &creature), nullptr);
    Spawn(3.0f, 1.0f, 2.0f);
    ASSERT_NE(AICreature_Origin(&sys, &creature), nullptr);
    EXPECT_EQ(AICreature_Origin(&sys, &creature)->x, 3.0f);
    AIHost_SetCreatureOrigin([](AISys*, AICreature*) { return &hooked; });
    EXPECT_EQ(AICreature_Origin(&sys, &creature), &hooked);
    // A hook without an answer falls back on the spawn locator.
    AIHost_SetCreatureOrigin([](AISys*, AICreature*) -> const QoVec* { return nullptr; });
    EXPECT_EQ(AICreature_Origin(&sys, &creature)->x, 3.0f);
}

// ---------------------------------------------------------------------------
// Following, circling, moving away

TEST_F(MoveOrdersTest, CircleOpponentRandomPicksItsDirectionOnceAtTheStart) {
    opponentBody.position.Set(0.0f, 0.0f, 8.0f, 1.0f);
    bool seen[2] = {false, false};
    for (int32_t draw = 0; draw < 16; ++draw) {
        SCOPED_TRACE(draw);
        // Clears the direction bit left by the previous draw, so a bit that is set afterwards
        // comes from this run's own choice.
        creature.moveFlags = 0;
        Run("CircleOpponent RANDOM 4");
        Update();
        const bool clockwise = (creature.moveFlags & kAIMoveCircleSide) != 0;
        seen[clockwise] = true;
        EXPECT_EQ(Mode(), 3);
        EXPECT_EQ(creature.goalRange, 4.0f);
        EXPECT_EQ(creature.goalRadius, 0.5f);
        EXPECT_EQ(creature.goalPoint.z, 8.0f);
        // The goal is refreshed while the command runs, but the direction must hold; a new draw in
        // each update would make the creature turn back and forth.
        for (int32_t i = 0; i < 5; ++i) {
            Update();
            EXPECT_EQ((creature.moveFlags & kAIMoveCircleSide) != 0, clockwise);
        }
        EXPECT_FALSE(Done());
    }
    // With an even draw, 16 runs that all go one way have a chance of 2 in 65536, so a failure
    // here points at the choice itself.
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(MoveOrdersTest, CircleDirectionWordsSetClearAndFlip) {
    struct Case {
        const char* words;
        bool before;
        bool after;
    };
    // The words act in the order they are written. REVERSE flips whatever the bit holds, which may
    // come from an earlier command; CLOCKWISE REVERSE starting from false goes to true and back to
    // false.
    const Case cases[] = {{"CLOCKWISE", false, true},
                          {"ANTICLOCKWISE", true, false},
                          {"REVERSE", true, false},
                          {"REVERSE", false, true},
                          {"CLOCKWISE REVERSE", false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.words);
        creature.moveFlags = k.before ? kAIMoveCircleSide : 0u;
        Run(std::string("CirclePlayer ") + k.words);
        Update();
        EXPECT_EQ((creature.moveFlags & kAIMoveCircleSide) != 0, k.after);
        EXPECT_EQ(Mode(), 3);
    }
}

// SetCircleDirection and the circle words share the one direction bit that
// the circling steering reads.
TEST_F(MoveOrdersTest, SetCircleDirectionStandsForTheNextCircle) {
    // Two actions in one state: the first sets the bit and finishes, and CirclePlayer, given no
    // direction word, leaves the bit alone.
    Run("SetCircleDirection Clockwise\n  CirclePlayer 3");
    Update();
    EXPECT_EQ(Mode(), 3);
    EXPECT_NE(creature.moveFlags & kAIMoveCircleSide, 0u);
    // The goal and the body are placed by hand and the steering is called directly, so the result
    // depends on the direction bit and not on where the player stands.
    creature.goalPoint.Set(0.0f, 0.0f, 0.0f, 1.0f);
    body.position.Set(0.0f, 0.0f, 5.0f, 1.0f);
    AICreature_SteerCircle(&sys, &creature, nullptr);
    EXPECT_LT(creature.steerTarget.x, 0.0f);  // clockwise from +z goes to -x
}

TEST_F(MoveOrdersTest, CircleCentreWordsAndCurrentDistance) {
    body.position.Set(3.0f, 0.0f, 4.0f, 1.0f);
    Run("Circle locator=Door currentdist facing");
    Update();
    EXPECT_EQ(creature.goalPoint.x, 10.0f);
    // `currentdist` takes the present distance to the centre as the range: from (3,0,4) to Door at
    // (10,0,0) that is the root of 65, about 8.06.
    EXPECT_NEAR(creature.goalRange, std::sqrt(49.0f + 16.0f), 1e-4f);
    EXPECT_NE(creature.faceTarget, nullptr);
    // Without player 1 Circle finishes at once.
    sys.firstPlayer = nullptr;
    Run("Circle 2");
    Update();
    EXPECT_TRUE(Done());
}

TEST_F(MoveOrdersTest, MoveAwayFromOpponentEndsAtTheGoalRange) {
    struct Case {
        float distance;
        bool done;
    };
    // The range counts as reached at exactly 6. The first case also shows that height is ignored:
    // with the 3 units of height, 5.9 would become about 6.6 and end the command.
    for (const Case& k : {Case{5.9f, false}, Case{6.0f, true}, Case{8.0f, true}}) {
        SCOPED_TRACE(k.distance);
        opponentBody.position.Set(0.0f, 3.0f, k.distance, 1.0f);  // height does not count
        Run("MoveAwayFromOpponent endatgoalrange 6");
        Update();
        EXPECT_EQ(Done(), k.done);
        if (!k.done) {
            EXPECT_EQ(Mode(), 2);
            EXPECT_EQ(creature.goalRange, 6.0f);
            EXPECT_EQ(creature.goalRadius, 0.5f);
        }
    }
}

TEST_F(MoveOrdersTest, RetreatTakesEveryWordTheFilterLeavesAsTheRange) {
    // Returning true claims a word for the move mode. A word that is refused, such as 3, is read
    // as the range, so WALK sets the mode without disturbing the 3.
    AIHost_SetMoveModeWord([](const char* word, uint8_t* mode) {
        if (std::string(word) != "WALK")
            return false;
        *mode = 1;
        return true;
    });
    Run("RetreatFromOpponent");
    Update();
    EXPECT_EQ(creature.goalRange, 1.0f);
    EXPECT_EQ(Mode(), 2);
    Run("RetreatFromOpponent 3 WALK");
    Update();
    EXPECT_EQ(creature.goalRange, 3.0f);
    EXPECT_EQ(creature.moveMode, 1);
}

TEST_F(MoveOrdersTest, FollowGoesStraightWhenTheRoutesOfferNoWay) {
    PathKit kit;
    const int32_t a = kit.AddNode(0.0f, 0.0f, 0.0f, 1.0f, "A");
    const int32_t b = kit.AddNode(10.0f, 0.0f, 0.0f, 1.0f, "B");
    const int32_t c = kit.AddNode(30.0f, 0.0f, 0.0f, 1.0f, "C");
    const int32_t d = kit.AddNode(40.0f, 0.0f, 0.0f, 1.0f, "D");
    const int32_t ab = kit.Connect(a, b);
    const int32_t cd = kit.Connect(c, d);
    AIPath* path = kit.Finish();
    sys.pathMode = 1;
    // The opponent stands at z 1 while its route point lies at z 0, so the z of the goal tells
    // which of the two the command chose.
    opponentBody.position.Set(35.0f, 0.0f, 1.0f, 1.0f);
    opponent.routePoint.Set(35.0f, 0.0f, 0.0f, 1.0f);
    creature.path.path = path;
    creature.path.connection = &kit.conn(ab);
    opponent.path.path = path;
    opponent.path.connection = &kit.conn(cd);
    opponent.path.state = kAIPathOnPath;

    // A and C are not joined: straight at the opponent's position.
    Run("FollowOpponent can_go_off_path ignore_radius 2");
    Update();
    EXPECT_EQ(Mode(), 7);
    EXPECT_EQ(creature.goalPoint.z, 1.0f);
    EXPECT_EQ(creature.goalRadius, 0.0f);
    EXPECT_EQ(creature.goalRange, 2.0f);
    EXPECT_EQ(creature.goalObject, &opponentBody);
    EXPECT_EQ(creature.path.goalProgress.connection, &kit.conn(cd));

    // On the same link: the opponent's route point, mode 1.
    creature.path.connection = &kit.conn(cd);
    Update();
    EXPECT_EQ(Mode(), 1);
    EXPECT_EQ(creature.goalPoint.z, 0.0f);

    // Without can_go_off_path always the route point; with the radius.
    creature.path.connection = &kit.conn(ab);
    Run("FollowOpponent");
    Update();
    EXPECT_EQ(Mode(), 1);
    EXPECT_EQ(creature.goalPoint.z, 0.0f);
    EXPECT_EQ(creature.goalRadius, 0.5f);
}

// ---------------------------------------------------------------------------
// Nodes

TEST_F(MoveOrdersTest, GoToNodeFinishesInsideTheNodeOrAtOnceWithoutIt) {
    PathKit kit;
    kit.AddNode(0.0f, 0.0f, 0.0f, 1.0f, "A");
    kit.AddNode(10.0f, 0.0f, 0.0f, 2.0f, "B");
    kit.AddNode(20.0f, 0.0f, 0.0f, 1.0f, "Lonely");
    kit.Connect(0, 1);
    sys.paths.levelPath = kit.Finish();
    struct Case {
        const char* line;
        float x;
        int32_t mode;  // 0: finished at once
    };
    // B has radius 2 at x 10. At 8.5 the creature is 1.5 away and inside, so GoToNode ends; at 9
    // it is inside and still has to move away; at 5 it is already clear. Lonely exists but has no
    // link, and is given up at once like the unknown name.
    const Case cases[] = {
        {"GoToNode B", 0.0f, 1},         {"GoToNode B", 8.5f, 0},
        {"GoToNode Nowhere", 0.0f, 0},   {"GoToNode Lonely", 0.0f, 0},
        {"MoveAwayFromNode B", 9.0f, 2}, {"MoveAwayFromNode B", 5.0f, 0},
        {"GoToNodeRandom B", 0.0f, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.line) + " " + std::to_string(k.x));
        creature.moveFlags = 0;
        body.position.Set(k.x, 0.0f, 0.0f, 1.0f);
        Run(k.line);
        Update();
        EXPECT_EQ(Done(), k.mode == 0);
        if (k.mode) {
            EXPECT_EQ(Mode(), k.mode);
        }
    }
}

// ---------------------------------------------------------------------------
// Route links

TEST_F(MoveOrdersTest, BlockPathBlocksTheNamedDirections) {
    PathKit kit;
    kit.AddNode(0.0f, 0.0f, 0.0f, 1.0f, "A");
    kit.AddNode(10.0f, 0.0f, 0.0f, 1.0f, "B");
    const int32_t ab = kit.Connect(0, 1);
    sys.paths.levelPath = kit.Finish();
    AIPathConnection& link = kit.conn(ab);
    // kindB is the word for travel towards B (from A), kindA towards A.
    struct Case {
        const char* line;
        bool towardB;
        bool towardA;
    };
    const Case cases[] = {{"BlockPath from=A to=B", true, false},
                          {"BlockPath from=B to=A", false, true},
                          {"BlockPath from=A to=B bothways", true, true},
                          {"BlockPath from=A to=B bothways FALSE", false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        link.kindA = link.kindB = 0;
        // The FALSE case starts with both directions blocked and one more bit set, to show that
        // other bits survive. It has to stay the last case, because the check after the loop reads
        // the words it leaves behind.
        if (std::string(k.line).find("FALSE") != std::string::npos)
            link.kindA = link.kindB = kAIConnBlocked | 0x4u;
        Run(k.line);
        Update();
        EXPECT_TRUE(Done());
        EXPECT_EQ((link.kindB & kAIConnBlocked) != 0, k.towardB);
        EXPECT_EQ((link.kindA & kAIConnBlocked) != 0, k.towardA);
    }
    EXPECT_EQ(link.kindA, 0x4u);  // FALSE clears the bit alone
}

TEST_F(MoveOrdersTest, PathConnectionMaxLengthAndObstacle) {
    PathKit kit;
    // Put first so that A and B are nodes 1 and 2. Its radius of 5 would change the results if the
    // radii were read from the wrong node.
    kit.AddNode(50.0f, 0.0f, 0.0f, 5.0f, "Far");  // the route's first node
    kit.AddNode(0.0f, 0.0f, 0.0f, 1.5f, "A");
    kit.AddNode(10.0f, 0.0f, 0.0f, 0.5f, "B");
    const int32_t ab = kit.Connect(1, 2);
    sys.paths.levelPath = kit.Finish();
    AIPathConnection& link = kit.conn(ab);
    // Too long when 10 > limit + the radii of A and B (2), as the per-frame
    // link refresh judges it.
    struct Case {
        const char* limit;
        bool tooLong;
    };
    // Node radii of 1.5 and 0.5 allow 2 more than the limit. With 7.9 the link's 10 exceeds 9.9;
    // with 8 it equals 10, which is not too long; a limit of 0 means no limit.
    for (const Case& k : {Case{"7.9", true}, Case{"8", false}, Case{"0", false}}) {
        SCOPED_TRACE(k.limit);
        Run(std::string("PathConnectionMaxLength from=A to=B length=") + k.limit);
        Update();
        EXPECT_EQ(link.maxLength, std::stof(k.limit));
        EXPECT_EQ((link.kindA & kAIConnTooLong) != 0, k.tooLong);
        EXPECT_EQ((link.kindB & kAIConnTooLong) != 0, k.tooLong);
        // Runs the refresh right after the command, which must give the same verdict; otherwise
        // the bit would flip on the next frame.
        AIPath_UpdateConnections(sys.paths.levelPath, &kit.node(1));
        EXPECT_EQ((link.kindA & kAIConnTooLong) != 0, k.tooLong);
    }
    // The obstacle state is kept only on a link that has an obstacle.
    Run("PathConnectionObstacle from=A to=B open");
    Update();
    EXPECT_EQ(link.open, 0);
    link.kindA |= kAIConnControlled;
    Run("PathConnectionObstacle from=A to=B open");
    Update();
    EXPECT_EQ(link.open, 1);
    // The link is found from either end, and leaving out `open` closes it.
    Run("PathConnectionObstacle from=B to=A");
    Update();
    EXPECT_EQ(link.open, 0);
}

// ---------------------------------------------------------------------------
// Senses, parameters, respawn locator, path following

TEST_F(MoveOrdersTest, SensesComeFromTheSpawnLocatorTheTypeOrTheWord) {
    // The hook gets the type from OrdersType, which is 7, so the default view distance is 14.
    // Hearing has no hook here and falls back to 1.
    AIHost_SetDefaultViewDistance([](int32_t type) { return type * 2.0f; });
    Run("SetViewDistance default");
    Update();
    EXPECT_EQ(body.viewDistance, 14.0f);  // type 7
    Run("SetHearDistance default");
    Update();
    EXPECT_EQ(body.hearDistance, 1.0f);  // no hook
    Run("SetMaxViewHeight 2.5");
    Update();
    EXPECT_EQ(body.maxViewHeight, 2.5f);
    // From here on the creature has a spawn locator, and its values take precedence: `default`, or
    // no word at all, now reads the placement.
    Spawn(0.0f, 0.0f, 0.0f);
    placement.viewDistance = 9.0f;
    placement.minViewHeight = -3.0f;
    Run("SetViewDistance");
    Update();
    EXPECT_EQ(body.viewDistance, 9.0f);
    Run("SetMinViewHeight default");
    Update();
    EXPECT_EQ(body.minViewHeight, -3.0f);
}

TEST_F(MoveOrdersTest, SetParamTakesPairsAndDefaultsFromTheSpawnLocator) {
    Spawn(0.0f, 0.0f, 0.0f);
    placement.scriptParams[1] = 11.0f;
    placement.flags = 2u << 1;  // Anger from the spawn locator
    Run("SetParam Speed inc=1 Anger default");
    // Set after Run, because starting the script fills the parameters. With Anger at 0, the 11
    // read below must come from the command.
    creature.script.params[1] = 0.0f;
    Update();
    EXPECT_EQ(creature.script.params[0], 3.0f);
    EXPECT_EQ(creature.script.params[1], 11.0f);
    placement.flags = 0;
    // Pairs are handled from left to right and an unknown name is skipped, so the final `Anger
    // default` overrides the 5. Speed starts again at the script's 2 and becomes 1.5; the 3 of the
    // previous run does not carry over.
    Run("SetParam Anger 5 Nothing Speed dec=0.5 Anger default");
    Update();
    EXPECT_EQ(creature.script.params[0], 1.5f);
    EXPECT_EQ(creature.script.params[1], 3.0f);  // the script's default
}

TEST_F(MoveOrdersTest, SetRespawnLocatorChoosesAmongTheNamedOnes) {
    Run("SetLocator name=Door");
    Update();
    // Without words it takes the script locator, which was set by the previous script and outlives
    // the start of this one.
    Run("SetRespawnLocator");
    Update();
    ASSERT_NE(creature.respawnLocator, nullptr);
    EXPECT_EQ(creature.respawnLocator->position.x, 10.0f);
    // A name that is not found drops out of the choice, which leaves Door_1 as the only candidate.
    Run("SetRespawnLocator locator=Door_1 locator=Missing");
    Update();
    EXPECT_EQ(creature.respawnLocator->position.x, 20.0f);
    Run("SetRespawnLocator locator=Door_1 clear");
    Update();
    EXPECT_EQ(creature.respawnLocator, nullptr);
}

TEST_F(MoveOrdersTest, FollowPathRunsForItsTimeAndWaitsOffTheRoutes) {
    Run("FollowPath 0.45");
    // Time adds up in steps of 0.1: after four updates it is 0.4, and the fifth passes 0.45.
    EXPECT_EQ(UpdatesToFinish(10), 5);
    EXPECT_EQ(Mode(), 4);
    Run("FollowPath");
    EXPECT_EQ(UpdatesToFinish(50), -1);
    // In route mode it waits for a route and a link.
    sys.pathMode = 1;
    creature.moveFlags = 0;
    Run("FollowPath 0.1");
    // Without a route the time does not run, or 0.1 would be used up within these five updates,
    // and no move mode is set either.
    EXPECT_EQ(UpdatesToFinish(5), -1);
    EXPECT_EQ(Mode(), 0);
}

// ---------------------------------------------------------------------------
// Frame steps

TEST_F(MoveOrdersTest, RouteFrameCountsTimeOffThePathAndDropsTheParkedMark) {
    body.position.Set(1.0f, 2.0f, 3.0f, 1.0f);
    AICreature_UpdateRouteFrame(&sys, nullptr, &creature, 1, 0.25f);
    // Outside route mode the route point is simply the body's position.
    EXPECT_EQ(creature.routePoint.y, 2.0f);
    EXPECT_EQ(creature.timeOffPath, 0.0f);  // no route mode
    PathKit kit;
    kit.AddNode(0.0f, 0.0f, 0.0f);
    AIPath* path = kit.Finish();
    AIPath* paths[] = {path};
    sys.paths.count = 1;
    sys.paths.paths = paths;
    sys.pathMode = 1;
    AICreature_UpdateRouteFrame(&sys, nullptr, &creature, 1, 0.25f);
    AICreature_UpdateRouteFrame(&sys, nullptr, &creature, 1, 0.25f);
    // Two frames of 0.25 add up. The frame before route mode was switched on did not count.
    EXPECT_EQ(creature.timeOffPath, 0.5f);
    // A parked creature has its time off the path reset instead of increased, and the mark lasts
    // for one frame step only.
    creature.moveFlags |= kAIMoveParked;
    AICreature_UpdateRouteFrame(&sys, nullptr, &creature, 1, 0.25f);
    EXPECT_EQ(creature.timeOffPath, 0.0f);
    EXPECT_EQ(creature.moveFlags & kAIMoveParked, 0u);
}

TEST_F(MoveOrdersTest, SteerCircleAimsHalfAUnitAlongTheTangent) {
    creature.goalPoint.Set(0.0f, 0.0f, 0.0f, 1.0f);
    creature.goalRange = 4.0f;
    creature.goalRadius = 1.0f;
    body.position.Set(0.0f, 0.0f, 6.0f, 1.0f);  // at angle 0 (+z)
    for (const bool clockwise : {false, true}) {
        creature.moveFlags = clockwise ? kAIMoveCircleSide : 0u;
        AICreature_SteerCircle(&sys, &creature, nullptr);
        // The target lies at the creature's own angle but at the goal range of 4 from the centre,
        // although the creature stands at 6; the goal radius of 1 is not added. From there it is
        // shifted half a unit sideways, to +x, or to -x when clockwise.
        EXPECT_NEAR(creature.steerTarget.z, 4.0f, 1e-3f);
        EXPECT_NEAR(creature.steerTarget.x, clockwise ? -0.5f : 0.5f, 1e-3f);
        EXPECT_NE(creature.moveFlags & kAIMoveCircling, 0u);
    }
}

TEST_F(MoveOrdersTest, UpdateFrameKeepsThePlayers) {
    AIBody second{};
    AISys_UpdateFrame(&sys, nullptr, &second);
    // SetUp had stored a first player. A null argument replaces it and does not keep the old one.
    EXPECT_EQ(sys.firstPlayer, nullptr);
    EXPECT_EQ(sys.secondPlayer, &second);
}

}  // namespace
