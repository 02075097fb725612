#include "dovidaz/Framework/WorldQuery.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Recorder final : WorldQueryBackend {
    std::vector<int32_t> kinds;
    std::vector<std::pair<Entity*, int32_t>> entityCalls;
    QoScene* CollisionScene() override { return nullptr; }
    float ProbeFloorCeiling(const QoVec*, float, float, float, int32_t, int32_t,
                            int32_t kind) override {
        kinds.push_back(kind);
        return 1.5f;
    }
    int32_t FloorSurface() override { return 4; }
    void SetEntityInWorld(Entity* e, int32_t in) override { entityCalls.push_back({e, in}); }
};

struct WorldQuery : ::testing::Test {
    void SetUp() override { WorldQueryResetForTests(); }
    void TearDown() override { WorldQueryResetForTests(); }
};

TEST_F(WorldQuery, WithoutABackendNothingIsFound) {
    const QoVec p = {0, 0, 0};
    EXPECT_EQ(World_GetCollisionScene(), nullptr);
    EXPECT_EQ(ProbeFloorCeiling(&p, 0, 10, 10, 0xFF, 0), kNoGroundHeight);
    EXPECT_EQ(GroundProbe_GetFloorSurface(), -1);
    int body = 0;
    Entity* e = reinterpret_cast<Entity*>(&body);
    EXPECT_EQ(World_SetEntityInWorld(e, 0), e);
}

TEST_F(WorldQuery, TheFlaggedKindLastsOneProbe) {
    Recorder world;
    World_SetQueryBackend(&world);
    const QoVec p = {0, 0, 0};
    GroundProbe_FlagNext();
    EXPECT_EQ(ProbeFloorCeiling(&p, 0, 10, 10, 0xFF, 0), 1.5f);
    ProbeFloorCeiling(&p, 0, 10, 10, 0xFF, 0);
    EXPECT_EQ(world.kinds, (std::vector<int32_t>{kGroundProbeKindFlagged, kGroundProbeKindNormal}));
    EXPECT_EQ(GroundProbe_GetFloorSurface(), 4);
}

TEST_F(WorldQuery, NoEntityPassesThroughUntouched) {
    Recorder world;
    World_SetQueryBackend(&world);
    EXPECT_EQ(World_SetEntityInWorld(EntityNone(), 0), EntityNone());
    EXPECT_EQ(World_SetEntityInWorld(nullptr, 1), nullptr);
    EXPECT_TRUE(world.entityCalls.empty());
    int body = 0;
    Entity* e = reinterpret_cast<Entity*>(&body);
    World_SetEntityInWorld(e, 0);
    World_SetEntityInWorld(e, 1);
    EXPECT_EQ(world.entityCalls, (std::vector<std::pair<Entity*, int32_t>>{{e, 0}, {e, 1}}));
}

}  // namespace
