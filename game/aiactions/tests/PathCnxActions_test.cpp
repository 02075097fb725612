// The route actions on a level of two routes built in code: "Main" (nodes
// "Near" and "Far", one link of length 3) is the level's route, "Side"
// another; path controllers go into the level's controller system.
#include "game/aiactions/PathCnxActions.h"

#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/PathCnxCounterSeams.h"
#include "game/ai/AIPathControl.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizKeep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class PathCnxActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        PathCnxCounterSeamsResetForTests();
        savedFrameworkPool = g_frameworkPool;
        g_frameworkPool = &frame.pool;
        Game_Pool = &frame.pool;
        AILinkKind_Clear();
        AILinkKind_Register("Climb", "Climb", 0x20, nullptr, 0);
        nodes[0].name = "Near";
        nodes[1].name = "Far";
        link.nodeA = 0;
        link.nodeB = 1;
        link.length = 3.0f;
        for (AIPathNode& n : nodes) {
            n.connectionCount = 1;
            n.connections = linkList;
        }
        std::strcpy(main.name, "Main");
        main.nodeCount = 2;
        main.nodes = nodes;
        main.connections = &link;
        main.connectionCount = 1;
        std::strcpy(side.name, "Side");
        side.nodeCount = 2;
        side.nodes = nodes;
        routeList[0] = &main;
        routeList[1] = &side;
        sys.paths.count = 2;
        sys.paths.paths = routeList;
        sys.paths.levelPath = &main;
        world.aiSys = &sys;
        control = AIPathControlSys_Create();
        ASSERT_NE(control, nullptr);
        world.aiPathControl = control;
        WorldInfo_Current = &world;
    }
    void TearDown() override {
        WorldInfo_Current = nullptr;
        AIPathControlSys_Destroy(control);
        Game_Pool = nullptr;
        g_frameworkPool = savedFrameworkPool;
        AILinkKind_Clear();
        PathCnxCounterSeamsResetForTests();
        AIActionKit::TearDown();
    }
    // The controller the last call made; null when it made none.
    AIPathController* Made(int32_t before) {
        return control->count > before && control->tail ? control->tail->controller : nullptr;
    }
    static std::vector<int32_t> Steps(const AIPathController* c) {
        std::vector<int32_t> out;
        for (int32_t s = 1; c->steps && s <= c->stepBits; ++s)
            if (c->steps->GetBit(s - 1))
                out.push_back(s);
        return out;
    }

    TestArenaPool frame{"route actions", 1 << 16};
    MemoryManager* savedFrameworkPool = nullptr;
    WorldInfo world{};
    AIPathControlSys* control = nullptr;
    AIPathNode nodes[2] = {};
    AIPathConnection link{};
    AIPathConnection* linkList[1] = {&link};
    AIPath main{}, side{};
    AIPath* routeList[2] = {};
};

TEST_F(PathCnxActionsTest, FrameRangesOpenTheCountersSteps) {
    AIPathCnx_Counter.stepCount = 40;
    const struct {
        const char* frames;
        std::vector<int32_t> steps;
    } cases[] = {
        {"on_frames=10tolastframe", {}},  // filled below: 10 to 40
        {"on_frames=30to10", {}},
        {"on_frames=5TO7", {5, 6, 7}},
        {"on_frames=38tolastframe-1", {38, 39}},
        {"on_frames=7to7", {7}},
        {"on_frames=12", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        const int32_t before = control->count;
        Call("CnxController", {"pathname=Main", c.frames, "from=Near", "to=Far", "fakeanimid=0"},
             nullptr);
        AIPathController* made = Made(before);
        ASSERT_NE(made, nullptr);
        std::vector<int32_t> want = c.steps;
        if (std::strcmp(c.frames, "on_frames=10tolastframe") == 0)
            for (int32_t s = 10; s <= 40; ++s)
                want.push_back(s);
        EXPECT_EQ(Steps(made), want);
    }
}

TEST_F(PathCnxActionsTest, TheControllerTakesItsFlagsAndNeedsAWayAndAnObject) {
    int32_t before = control->count;
    Call("CnxController",
         {"pathname=Main", "from=Far", "to=Near", "xzrange=5", "bothways", "CheckVisible",
          "on_flag=Climb|BLOCKED", "off_flag=OBSTACLE_OPEN", "on_flag=OBSTACLE_OPEN"},
         nullptr);
    AIPathController* range = Made(before);
    ASSERT_NE(range, nullptr) << "a range needs no object";
    EXPECT_EQ(range->type, kPathCtlRange);
    EXPECT_EQ(range->value, 5.0f);
    EXPECT_EQ(range->openMask, 0x80000020u);
    EXPECT_EQ(range->closedMask, 0u);
    EXPECT_EQ(range->flags & (kPathCtlBothWays | kPathCtlCheckUsable | kPathCtlObstacleOpen |
                              kPathCtlObstacleShut),
              kPathCtlBothWays | kPathCtlCheckUsable | kPathCtlObstacleOpen | kPathCtlObstacleShut);
    // Open (5 is past the link's 3): both words get the open flags.
    AIPathControlSys_Update(&world);
    EXPECT_EQ(link.kindA, 0x80000020u);
    EXPECT_EQ(link.kindB, 0x80000020u);
    EXPECT_EQ(link.open, 1);

    before = control->count;
    Call("CnxController",
         {"pathname=Main", "from=Far", "to=Near", "xzrange=2", "off_flag=OBSTACLE_OPEN",
          "off_flag=OBSTACLE_CLOSED", "off_flag=climb"},
         nullptr);
    AIPathController* shut = Made(before);
    ASSERT_NE(shut, nullptr);
    EXPECT_EQ(shut->closedMask, 0x20u);
    EXPECT_EQ(shut->flags & kPathCtlObstacleShut, 0);

    const struct {
        std::initializer_list<const char*> words;
    } refused[] = {
        {{"pathname=Main", "from=Near", "to=Nowhere", "xzrange=5"}},  // no link
        {{"pathname=Main", "from=Near", "to=Far", "gizmo=Lever"}},    // no such gizmo
        {{"pathname=Main", "from=Near", "to=Far", "obstacle=Gate"}},
    };
    for (const auto& r : refused) {
        before = control->count;
        EXPECT_EQ(Call("CnxController", r.words, nullptr), 1);
        EXPECT_EQ(control->count, before) << *(r.words.begin() + 2) << " " << *(r.words.end() - 1);
    }
}

TEST_F(PathCnxActionsTest, CharactersArePutOnRoutesByName) {
    GameObject* own = Char(0, 0);
    GameObject* other = Char(1, 0);
    Call("SetPath", {"path Side"}, own);
    EXPECT_EQ(own->ai.path.path, &side);
    Call("SetPath", {"path=LevelPath"}, own);
    EXPECT_EQ(own->ai.path.path, &main);
    Call("SetPath", {"path side"}, nullptr);  // a level script without a character
    Call("SetPath", {"path Nowhere"}, own);
    EXPECT_EQ(own->ai.path.path, &main);

    // Onto the level's route, from a route with data; without a route it waits.
    EXPECT_EQ(Run("GoToLevelPath", {}, nullptr), 1) << "a level script finishes";
    EXPECT_EQ(Run("GoToLevelPath", {}, other, 3), 0) << "no route: it waits";
    AICreature_SetRoute(&other->ai, &side);
    EXPECT_EQ(Call("GoToLevelPath", {}, other), 1);
    EXPECT_EQ(other->ai.path.path, &main);
}

TEST_F(PathCnxActionsTest, ANewLevelRouteTakesThePlayersInTheWorld) {
    GameObject* a = Char(0, 0);
    GameObject* b = Char(1, 0, {}, false);
    GameObject* c = Char(2, 0);
    MakePlayer(a, 0);
    MakePlayer(b, 1);
    for (GameObject* p : {a, b, c})
        AICreature_SetRoute(&p->ai, &main);
    Call("SetLevelPath", {"name Nowhere"}, nullptr);
    EXPECT_EQ(sys.paths.levelPath, &main);
    Call("SetLevelPath", {"name Side"}, nullptr);
    EXPECT_EQ(sys.paths.levelPath, &side);
    EXPECT_EQ(a->ai.path.path, &side);
    EXPECT_EQ(b->ai.path.path, &main) << "not in the world";
    EXPECT_EQ(c->ai.path.path, &main) << "not a player";
}

}  // namespace
