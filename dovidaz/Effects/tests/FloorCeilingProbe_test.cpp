// The floor and ceiling probe over a physics world: level geometry of
// one-sided quads (a terrain) around the probed column, the floor and the
// ceiling of the ordinary and the masked pass, what the gather leaves out,
// and the probe as the world query's backend.
#include "dovidaz/Effects/FloorCeilingProbe.h"

#include "dovidaz/Framework/WorldQuery.h"
#include "physics/collision/kdterrain.h"
#include "physics/collision/kdterrainbuild.h"
#include "physics/dynamics/tests/world_support.h"

#include <memory>
#include <vector>

namespace {

constexpr float kFloorCeilingProbeTestNone = kNoGroundHeight;
// The ray spans 2000 units: its hits are as near as a float there allows.
constexpr float kFloorCeilingProbeTestNear = 2e-4f;

struct FloorCeilingProbeTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        WorldQueryResetForTests();
        FloorCeilingProbeResetForTests();
    }
    void TearDown() override {
        WorldQueryResetForTests();
        FloorCeilingProbeResetForTests();
        WorldTest::TearDown();
    }

    // One flat square of level geometry from (-2, -2) to (2, 2) at height y,
    // facing up (a floor) or down (a ceiling), of its own material.
    struct Surface {
        float y;
        bool up;
        uint16_t category = 0;
        uint8_t surfaceType = 0;
    };

    // A static terrain body of the surfaces, in a new world that the query
    // layer is given.
    PholmWorld* Level(const std::vector<Surface>& surfaces) {
        auto& b = *builders.emplace_back(std::make_unique<KdTerrainBuilder>());
        for (const Surface& s : surfaces) {
            const int m = b.AddMaterial(0, s.surfaceType, s.category);
            const int v0 = b.AddVertex(-2, s.y, -2), v1 = b.AddVertex(2, s.y, -2);
            const int v2 = b.AddVertex(2, s.y, 2), v3 = b.AddVertex(-2, s.y, 2);
            if (s.up)
                b.AddQuad(v0, v1, v2, v3, uint8_t(m));
            else
                b.AddQuad(v0, v3, v2, v1, uint8_t(m));
        }
        PholmWorld* world = NewWorld();
        if (!surfaces.empty()) {
            auto* body = Own(new RigidBody(nullptr, new KdTerrain(b.Build())));
            body->SetLayer(kPholmLayerStatic);
            EXPECT_TRUE(world->AddEntity(body));
        }
        World_SetCollisionScene(nullptr, world);
        return world;
    }

    std::vector<std::unique_ptr<KdTerrainBuilder>> builders;
};

TEST_F(FloorCeilingProbeTest, TheFloorAndCeilingEnclosingThePoint) {
    // The point at (0.5, 0, 0.5); floor, ceiling, masked floor and masked
    // ceiling heights with the floor's surface type and the masked floor's
    // kind.
    const float n = kFloorCeilingProbeTestNone;
    const struct {
        const char* what;
        std::vector<Surface> surfaces;
        float upRange, maskedUpRange;
        int32_t mask;
        float heights[4];
        int32_t codes[4];
    } cases[] = {
        {"a floor below", {{-0.5f, true, 0, 7}}, 2, 2, 0, {-0.5f, n, -0.5f, n}, {7, -1, 0, -1}},
        {"0.5 under a walkable surface, a roof 3 above",
         {{0.5f, true}, {3.0f, false}, {-1.0f, true}},
         2,
         2,
         0,
         {0.5f, n, 0.5f, n},
         {0, -1, 0, -1}},
        {"a surface above the up range is no floor",
         {{2.5f, true}, {-3.0f, true}},
         2,
         2,
         0,
         {-3.0f, n, -3.0f, n},
         {0, -1, 0, -1}},
        {"under an overhang with no floor",
         {{1.0f, false, 0, 3}},
         2,
         2,
         0,
         {n, 1.0f, n, 1.0f},
         {-1, 3, -1, 0}},
        {"the overhang bounds the floor: the floor above it is not",
         {{1.0f, false}, {1.5f, true}, {-1.0f, true}},
         2,
         2,
         0,
         {-1.0f, n, -1.0f, n},
         {0, -1, 0, -1}},
        {"an overhang above the masked up range",
         {{1.0f, false}},
         2,
         0.5f,
         0,
         {n, 1.0f, n, n},
         {-1, 0, -1, -1}},
        {"a surface of kind 4 in the mask",
         {{-1.0f, true, 4, 2}, {-2.0f, true, 0, 1}},
         2,
         2,
         4,
         {-2.0f, n, -1.0f, n},
         {1, -1, 4, -1}},
        {"a surface of kind 4 outside the mask",
         {{-1.0f, true, 4, 2}, {-2.0f, true, 0, 1}},
         2,
         2,
         1,
         {-2.0f, n, -2.0f, n},
         {1, -1, 0, -1}},
        {"no geometry", {}, 2, 2, 0, {n, n, n, n}, {-1, -1, -1, -1}},
        {"geometry beyond 1000 below", {{-1001.0f, true}}, 2, 2, 0, {n, n, n, n}, {-1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        Level(c.surfaces);
        const QoVec at = {0.5f, 0.0f, 0.5f};
        EXPECT_NEAR(FloorCeilingProbe_Run(&at, c.upRange, c.maskedUpRange, c.mask, 3), c.heights[0],
                    kFloorCeilingProbeTestNear)
            << c.what;
        for (int32_t slot = 0; slot < 4; ++slot) {
            const FloorCeilingProbeHit& r = FloorCeilingProbe_Result[slot];
            EXPECT_NEAR(r.height, c.heights[slot], kFloorCeilingProbeTestNear)
                << c.what << ", slot " << slot;
            EXPECT_EQ(r.code, c.codes[slot]) << c.what << ", slot " << slot;
            const float y = c.heights[slot] == kFloorCeilingProbeTestNone ? 1.0f
                            : slot % 2                                    ? -1.0f
                                                                          : 1.0f;
            EXPECT_FLOAT_EQ(r.normal.y, y) << c.what << ", slot " << slot;
        }
    }
}

TEST_F(FloorCeilingProbeTest, TheGatherLeavesOutCharactersWaterTheIgnoredGroupAndMovers) {
    // A box whose top is at 1 over the level's floor at 0; the point is
    // above both.
    enum Filter { kCharacter, kWater, kIgnoredGroup, kMoverWhileFlagged, kNone };
    const struct {
        const char* what;
        Filter filter;
        float floor;
    } cases[] = {
        {"a box", kNone, 1.0f},
        {"a character's body", kCharacter, 0.0f},
        {"water", kWater, 0.0f},
        {"a box of the ignored group", kIgnoredGroup, 0.0f},
        {"a moving box under a flagged probe", kMoverWhileFlagged, 0.0f},
    };
    for (const auto& c : cases) {
        PholmWorld* world = Level({{0.0f, true}});
        const uint8_t kind = c.filter == kCharacter ? kPholmEntityCharacter
                             : c.filter == kWater   ? kPholmEntityWater
                                                    : kPholmEntityRigidBody;
        Entity* box = kind == kPholmEntityRigidBody
                          ? static_cast<Entity*>(Own(new RigidBody(nullptr, nullptr)))
                          : Own(new CountingEntity(kind));
        box->SetGeom(new BoxGeom({0.5f, 0.5f, 0.5f, 0.0f}));
        box->SetMatrix(Pose(0.5f, 0.5f, 0.5f));
        box->SetLayer(c.filter == kMoverWhileFlagged ? uint8_t(kPholmLayerDynamic)
                                                     : uint8_t(kPholmLayerStatic | 3));
        ASSERT_TRUE(world->AddEntity(box)) << c.what;
        GroundProbe_SetIgnoredGroup(c.filter == kIgnoredGroup ? 3 : 0);
        const QoVec at = {0.5f, 1.5f, 0.5f};
        EXPECT_NEAR(FloorCeilingProbe_Run(&at, 2, 2, 0, c.filter == kMoverWhileFlagged ? 1 : 3),
                    c.floor, kFloorCeilingProbeTestNear)
            << c.what;
    }
}

// A water body is never a floor; the masked pass finds its top as the
// layer its category names (one without a category is no layer).
TEST_F(FloorCeilingProbeTest, WaterIsFoundByTheMaskedPassAsItsLayer) {
    const struct {
        const char* what;
        uint16_t category;
        float y;  // the probe's height: above the water, or in it
        float masked;
        int32_t code;
    } cases[] = {
        {"above the water of layer 1", 1, 1.5f, 1.0f, 1},
        {"in the water of layer 1", 1, 0.8f, 1.0f, 1},
        {"water without a layer", 0, 1.5f, 0.0f, 0},
    };
    for (const auto& c : cases) {
        PholmWorld* world = Level({{0.0f, true}});
        Entity* water = Own(new CountingEntity(kPholmEntityWater));
        auto* box = new BoxGeom({0.5f, 0.5f, 0.5f, 0.0f});
        box->category = c.category;
        water->SetGeom(box);
        water->SetMatrix(Pose(0.5f, 0.5f, 0.5f));  // its top at 1
        water->SetLayer(uint8_t(kPholmLayerStatic));
        ASSERT_TRUE(world->AddEntity(water)) << c.what;
        const QoVec at = {0.5f, c.y, 0.5f};
        EXPECT_NEAR(FloorCeilingProbe_Run(&at, 2, 2, 0xFF, 3), 0.0f, kFloorCeilingProbeTestNear)
            << c.what;
        EXPECT_NEAR(FloorCeilingProbe_Result[2].height, c.masked, kFloorCeilingProbeTestNear)
            << c.what;
        EXPECT_EQ(FloorCeilingProbe_Result[2].code, c.code) << c.what;
    }
}

TEST_F(FloorCeilingProbeTest, AsTheWorldQuerysBackend) {
    // The query layer's probe, its slots and its last-hit record; a flagged
    // probe gathers the static geometry alone.
    PholmWorld* world = Level({{0.0f, true, 0, 5}, {2.0f, false, 8, 6}});
    World_SetQueryBackend(FloorCeilingProbe_Backend());
    RigidBody* mover = StaticBox({0.5f, 0.5f, 0.5f, 0.0f}, Pose(0.5f, 0.5f, 0.5f));
    mover->SetLayer(kPholmLayerDynamic);  // top at 1
    ASSERT_TRUE(world->AddEntity(mover));
    const QoVec at = {0.5f, 1.5f, 0.5f};
    EXPECT_NEAR(ProbeFloorCeiling(&at, 0.0f, 2.0f, 2.0f, 8, 0), 1.0f, kFloorCeilingProbeTestNear);
    EXPECT_NEAR(WorldRayCast_GetResult()->point.y, 1.0f, kFloorCeilingProbeTestNear);
    EXPECT_EQ(WorldRayCast_GetResult()->body, mover);
    GroundProbe_FlagNext();
    EXPECT_NEAR(ProbeFloorCeiling(&at, 0.0f, 2.0f, 2.0f, 8, 0), 0.0f, kFloorCeilingProbeTestNear);
    EXPECT_EQ(GroundProbe_GetFloorSurface(), 5);
    EXPECT_EQ(GroundProbe_GetCeilingSurface(), -1);  // a floor was found
    EXPECT_EQ(GroundProbe_GetFloorFlags(), 0);
    EXPECT_NEAR(GroundProbe_GetSlotHeight(kGroundProbeMaskedFloor), 0.0f,
                kFloorCeilingProbeTestNear);
    EXPECT_FLOAT_EQ(GroundProbe_GetSlotNormal(kGroundProbeFloor).y, 1.0f);
    EXPECT_NEAR(WorldRayCast_GetResult()->point.y, 0.0f, kFloorCeilingProbeTestNear);
    // The next probe is a normal one again.
    EXPECT_NEAR(ProbeFloorCeiling(&at, 0.0f, 2.0f, 2.0f, 8, 0), 1.0f, kFloorCeilingProbeTestNear);

    // Without a physics world nothing is found.
    World_SetCollisionScene(nullptr, nullptr);
    EXPECT_FLOAT_EQ(ProbeFloorCeiling(&at, 0.0f, 2.0f, 2.0f, 8, 0), kNoGroundHeight);
    EXPECT_EQ(GroundProbe_GetFloorSurface(), -1);
    EXPECT_FLOAT_EQ(GroundProbe_GetSlotHeight(kGroundProbeFloor), kNoGroundHeight);
}

TEST_F(FloorCeilingProbeTest, TheSimpleProbeBoundsBothCeilingsByItsOneRange) {
    // A roof 0.7 above the point and nothing below it: found by the pass it
    // belongs to while the range reaches it, by neither beyond.
    struct Case {
        uint16_t category;
        float range;
        float ceiling, maskedCeiling;
    } const cases[] = {
        {0, 1.0f, 1.2f, 1.2f},
        {0, 0.5f, kFloorCeilingProbeTestNone, kFloorCeilingProbeTestNone},
        {8, 1.0f, kFloorCeilingProbeTestNone, 1.2f},
        {8, 0.5f, kFloorCeilingProbeTestNone, kFloorCeilingProbeTestNone},
    };
    for (const Case& c : cases) {
        Level({{1.2f, false, c.category}});
        World_SetQueryBackend(FloorCeilingProbe_Backend());
        const QoVec at = {0.5f, 0.5f, 0.5f};
        EXPECT_FLOAT_EQ(ProbeFloorCeilingSimple(&at, 0.0f, c.range, 8), kNoGroundHeight);
        EXPECT_NEAR(GroundProbe_GetSlotHeight(kGroundProbeCeiling), c.ceiling,
                    kFloorCeilingProbeTestNear)
            << c.category << " " << c.range;
        EXPECT_NEAR(GroundProbe_GetSlotHeight(kGroundProbeMaskedCeiling), c.maskedCeiling,
                    kFloorCeilingProbeTestNear)
            << c.category << " " << c.range;
    }
}

}  // namespace
