// Where a route joins the level path: an L-shaped level path (0,0,0) to
// (0,0,10) to (10,0,10) and a route whose joining link starts at the point
// of each case.
#include "dovidaz/ai/RouteJoin.h"

#include <gtest/gtest.h>

namespace {

struct RouteJoinTest : testing::Test {
    void SetUp() override {
        const float at[3][2] = {{0, 0}, {0, 10}, {10, 10}};
        for (int32_t i = 0; i < 3; ++i)
            levelNodes[i].position.Set(at[i][0], 0.0f, at[i][1], 1.0f);
        levelLinks[0] = Link(0, 1, 0);       // north
        levelLinks[1] = Link(1, 2, 0x4000);  // east
        level.nodeCount = 3;
        level.nodes = levelNodes;
        level.connectionCount = 2;
        level.connections = levelLinks;
        homeNodes[1].position.Set(20.0f, 0.0f, 20.0f, 1.0f);
        homeLinks[0] = Link(1, 0, 0);
        homeLinks[1] = Link(0, 1, 0);
        homeLinks[2] = Link(1, 0, 0);
        homeLinks[1].linkFlags = homeLinks[2].linkFlags = kAIRouteLinkJoins;
        home.nodeCount = 2;
        home.nodes = homeNodes;
        home.connectionCount = 3;
        home.connections = homeLinks;
    }
    static AIPathConnection Link(uint8_t a, uint8_t b, uint16_t yaw) {
        AIPathConnection c{};
        c.nodeA = a;
        c.nodeB = b;
        c.direction = yaw;
        c.length = 10.0f;
        return c;
    }
    AIPathNode levelNodes[3] = {};
    AIPathConnection levelLinks[2] = {};
    AIPath level{};
    AIPathNode homeNodes[2] = {};
    AIPathConnection homeLinks[3] = {};
    AIPath home{};
};

TEST_F(RouteJoinTest, TheFirstMarkedLinkJoinsAtTheNearestLevelLink) {
    ASSERT_EQ(AIRoute_FirstJoiningLink(&home), &homeLinks[1]);
    struct Case {
        float x, z;
        int32_t levelLink;
        float progress, sideways;
    };
    // Across is +x of the link's own frame: east of the north link, south
    // of the east link.
    const Case cases[] = {
        {3, 4, 0, 0.4f, 3.0f}, {-2, 1, 0, 0.1f, -2.0f}, {4, 12, 1, 0.4f, -2.0f},
        {5, 7, 1, 0.5f, 3.0f}, {14, 10, 1, 1.4f, 0.0f},  // beyond the end: the fraction runs on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.z);
        homeNodes[0].position.Set(c.x, 1.0f, c.z, 1.0f);
        homeNodes[0].radius = 0.75f;
        AIRouteJoin join{};
        ASSERT_TRUE(AIRoute_JoinLevelPath(&level, &home, &homeLinks[1], &join));
        EXPECT_EQ(join.levelLink, &levelLinks[c.levelLink]);
        EXPECT_NEAR(join.progress, c.progress, 1e-3f);
        EXPECT_NEAR(join.sideways, c.sideways, 1e-3f);
        EXPECT_EQ(join.point.x, c.x);
        EXPECT_EQ(join.point.z, c.z);
        EXPECT_EQ(join.radius, 0.75f);
    }
}

TEST_F(RouteJoinTest, NoMarkedLinkOrNoLevelLinksGiveNoJoin) {
    homeLinks[1].linkFlags = homeLinks[2].linkFlags = 0;
    EXPECT_EQ(AIRoute_FirstJoiningLink(&home), nullptr);
    EXPECT_EQ(AIRoute_FirstJoiningLink(nullptr), nullptr);
    AIRouteJoin join{};
    level.connectionCount = 0;
    EXPECT_FALSE(AIRoute_JoinLevelPath(&level, &home, &homeLinks[1], &join));
    level.connectionCount = 2;
    AIPathConnection stray = Link(7, 0, 0);  // its start node is none of the route's
    EXPECT_FALSE(AIRoute_JoinLevelPath(&level, &home, &stray, &join));
    EXPECT_EQ(join.levelLink, nullptr);
}

}  // namespace
