#include "game/creatures/swarmgroups.h"

#include <gtest/gtest.h>

namespace {

// The left half of the group's box only.
bool SwarmGroupsTestLeftHalf(const SwarmGroup* g, const QoVec* p) {
    return p->x <= (g->minX + g->maxX) / 2.0f;
}

struct SwarmGroupsTest : ::testing::Test {
    void SetUp() override {
        halved =
            SwarmGroup{nullptr, 0.0f, 0.0f, 10.0f, 10.0f, SwarmGroupsTestLeftHalf, 1.0f, 0.5f, {}};
        open = SwarmGroup{nullptr, 20.0f, 0.0f, 30.0f, 10.0f, nullptr, -2.0f, 0.3f, {}};
        halved.next = &open;
        swarm.groups = &halved;
    }
    SwarmGroup halved{};
    SwarmGroup open{};
    CritterSwarm swarm{};
};

TEST_F(SwarmGroupsTest, PointsAreContainedByABoxAndItsAreaTest) {
    const struct {
        QoVec p;
        bool box, contained;
    } cases[] = {
        {{3.0f, 99.0f, 3.0f}, true, true},    // height does not count
        {{7.0f, 0.0f, 3.0f}, true, false},    // in the box, refused by its area test
        {{15.0f, 0.0f, 3.0f}, false, false},  // between the boxes
        {{30.0f, 0.0f, 10.0f}, true, true},   // on the second box's corner
        {{25.0f, 0.0f, 10.01f}, false, false}, {{-0.01f, 0.0f, 5.0f}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CritterSwarm_BoxContains(&swarm, &c.p), c.box) << c.p.x << "," << c.p.z;
        EXPECT_EQ(CritterSwarm_Contains(&swarm, &c.p), c.contained) << c.p.x << "," << c.p.z;
    }
    const QoVec p = {3.0f, 0.0f, 3.0f};
    EXPECT_FALSE(CritterSwarm_Contains(nullptr, &p));
    EXPECT_FALSE(CritterSwarm_BoxContains(&swarm, nullptr));
    CritterSwarm empty{};
    EXPECT_FALSE(CritterSwarm_Contains(&empty, &p));
}

// Every group scatters with the same arguments: above its base height for an
// offset of 0 or more, just under it for a negative one; strengths of 0 or
// less take the group's default, and the byte is at most 255.
TEST_F(SwarmGroupsTest, EveryGroupScattersAroundThePoint) {
    const QoVec p = {50.0f, 1.0f, -4.0f};
    const struct {
        float offset, strength;
        float heights[2];
        uint8_t bytes[2];
    } cases[] = {
        {0.1f, 0.0f, {1.11f, -1.89f}, {50, 30}},
        {0.0f, -1.0f, {1.01f, -1.99f}, {50, 30}},
        {-0.5f, 0.2f, {0.99f, -2.01f}, {20, 20}},
        {0.1f, 3.0f, {1.11f, -1.89f}, {255, 255}},
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        CritterSwarm_Scatter(&swarm, &p, 2.5f, c.offset, c.strength);
        ++n;
        const SwarmGroup* groups[2] = {&halved, &open};
        for (int32_t i = 0; i < 2; ++i) {
            const SwarmGroupScatter& s = groups[i]->scatter;
            EXPECT_EQ(s.count, n);
            EXPECT_EQ(s.point.x, 50.0f);
            EXPECT_EQ(s.point.z, -4.0f);
            EXPECT_EQ(s.radius, 2.5f);
            EXPECT_NEAR(s.height, c.heights[i], 1e-5f) << c.offset;
            EXPECT_EQ(s.strength, c.bytes[i]) << c.strength;
        }
    }
    CritterSwarm_Scatter(nullptr, &p, 1.0f, 0.0f, 0.0f);
    CritterSwarm_Scatter(&swarm, nullptr, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(halved.scatter.count, n);
}

}  // namespace
