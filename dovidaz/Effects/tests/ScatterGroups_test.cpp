// Scatter groups: the pools and their refusals, the bounds, the push of a
// character through swaying copies, the static copies' bodies and the
// ground snap.
#include "dovidaz/Effects/ScatterGroups.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/WorldQuery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A floor at one height with one normal.
class ScatterGroupsFloor : public WorldQueryBackend {
public:
    float height = 0.0f;
    QoVec normal = {0.0f, 1.0f, 0.0f};
    QoScene* CollisionScene() override { return nullptr; }
    float ProbeFloorCeiling(const QoVec*, float, float, float, int32_t, int32_t, int32_t) override {
        return height;
    }
    int32_t FloorSurface() override { return 0; }
    QoVec ProbeSlotNormal(int32_t) override { return normal; }
    void SetEntityInWorld(Entity*, int32_t) override {}
};

std::vector<int32_t> g_scatterGroupsMade;
std::vector<int32_t> g_scatterGroupsRemoved;
int32_t ScatterGroupsTestMake(const void*, int32_t, const QoMtx*) {
    g_scatterGroupsMade.push_back(int32_t(g_scatterGroupsMade.size()));
    return g_scatterGroupsMade.back();
}
void ScatterGroupsTestRemove(int32_t handle) { g_scatterGroupsRemoved.push_back(handle); }

struct ScatterGroupsTest : ::testing::Test {
    std::vector<uint8_t> block = std::vector<uint8_t>(1 << 16);
    QoCamera savedCamera{};
    void SetUp() override {
        ScatterGroupsResetForTests();
        savedCamera = QoCameraMain;
        QoMtxSetIdentity(&QoCameraMain.mtx);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block.data());
        const uintptr_t end = cursor + block.size();
        ASSERT_TRUE(Scatter_AllocStaticPools(&cursor, end, 64, 4));
        ASSERT_TRUE(Scatter_AllocSwayPool(&cursor, end, 4));
        g_scatterGroupsMade.clear();
        g_scatterGroupsRemoved.clear();
    }
    void TearDown() override {
        ScatterGroupsResetForTests();
        World_SetQueryBackend(nullptr);
        QoCameraMain = savedCamera;
    }
    // Copies standing upright at the points, height factor 1.
    static std::vector<QoMtx> Copies(std::initializer_list<QoVec> at) {
        std::vector<QoMtx> out;
        for (const QoVec& p : at) {
            QoMtx m;
            QoMtxSetIdentity(&m);
            m.m[2][3] = 1.0f;
            m.m[3][0] = p.x, m.m[3][1] = p.y, m.m[3][2] = p.z, m.m[3][3] = 1.0f;
            out.push_back(m);
        }
        return out;
    }
};

TEST_F(ScatterGroupsTest, RefusalsTakeNothingAndTheBoundsSkipUngroundedCopies) {
    std::vector<QoMtx> m = Copies({{0, 0, 0}, {4, 2, 0}, {2, kNoGroundHeight, 2}});
    EXPECT_EQ(Scatter_AddStaticGroup(nullptr, nullptr, 3, 5, 10, 0), nullptr) << "no matrices";
    EXPECT_EQ(Scatter_AddStaticGroup(nullptr, m.data(), 65, 5, 10, 0), nullptr)
        << "beyond the handle store";
    StaticScatterGroup* g = Scatter_AddStaticGroup(nullptr, m.data(), 3, 5, 10, 0);
    ASSERT_NE(g, nullptr);
    // The box is x 0..4, y 0..2 (the copy at the no-ground height does not
    // raise it), z 0..2.
    EXPECT_FLOAT_EQ(g->centre.x, 2.0f);
    EXPECT_FLOAT_EQ(g->centre.y, 1.0f);
    EXPECT_FLOAT_EQ(g->centre.z, 1.0f);
    EXPECT_FLOAT_EQ(g->radiusSq, 4.0f + 1.0f + 1.0f + 1.0f);
    EXPECT_FLOAT_EQ(g->farSqPlusRadiusSq, 100.0f + 7.0f);
    // The store had 64 handles: 61 are left, so 62 copies are refused and
    // 61 are taken; then the pool (4 records) fills.
    std::vector<QoMtx> many(64, m[0]);
    EXPECT_EQ(Scatter_AddStaticGroup(nullptr, many.data(), 62, 5, 10, 0), nullptr);
    EXPECT_NE(Scatter_AddStaticGroup(nullptr, many.data(), 61, 5, 10, 0), nullptr);
    SwayScatterGroup* s = Scatter_AddSwayGroup(nullptr, m.data(), 2, 1, 1, 1, 5, 10);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->radiusSq, 4.0f + 1.0f + 1.5f);
    EXPECT_FLOAT_EQ(s->radius, std::sqrt(6.5f));
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(Scatter_AddSwayGroup(nullptr, m.data(), 2, 1, 1, 1, 5, 10), nullptr);
    EXPECT_EQ(Scatter_AddSwayGroup(nullptr, m.data(), 2, 1, 1, 1, 5, 10), nullptr) << "pool full";
    Scatter_ClearSwayGroups();
    EXPECT_NE(Scatter_AddSwayGroup(nullptr, m.data(), 2, 1, 1, 1, 5, 10), nullptr);
}

// The same copy in an interactive group and in a plain one sways in the
// same wind. On the first frame (no bend yet, the tip at the copy's base) a
// character standing on the tip pushes the interactive copy by the push
// step straight along +x before it eases 0.05 of the way to the wind; one
// standing above the push height only lets it ease toward the wind, at most
// 0.012 a frame. The plain copy eases 0.2 of the way.
TEST_F(ScatterGroupsTest, ACharacterPushesTheCopyAlongPlusXUnlessItStandsAboveIt) {
    enum Outcome { kPushed, kHeldBack, kFree };
    struct Case {
        float characterY;
        float pushHeight;
        Outcome outcome;
    } cases[] = {
        {0.0f, 1.0f, kPushed},
        {0.5f, 1.0f, kPushed},
        {1.0f, 0.5f, kHeldBack},  // above the push height, near the group
        {1.5f, 1.0f, kFree},      // beyond the group's radius: free sway
    };
    for (const Case& c : cases) {
        ScatterGroupsResetForTests();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block.data());
        ASSERT_TRUE(Scatter_AllocSwayPool(&cursor, cursor + block.size(), 2));
        std::vector<QoMtx> a = Copies({{3, 0, 3}}), b = a;
        SwayScatterGroup* pushedGroup =
            Scatter_AddSwayGroup(nullptr, a.data(), 1, 1, c.pushHeight, 1, 5, 20);
        SwayScatterGroup* plain = Scatter_AddSwayGroup(nullptr, b.data(), 1, 1, 1, 0, 5, 20);
        ASSERT_TRUE(pushedGroup && plain);
        pushedGroup->drawn = plain->drawn = 1;
        const QoVec character = {3.0f, c.characterY, 3.0f};
        Scatter_UpdateSwayAt(&character);
        // The bends before their shortening (row 2's w holds 1 / it).
        const float ax = a[0].m[1][0] * a[0].m[2][3], az = a[0].m[1][2] * a[0].m[2][3];
        const float bx = b[0].m[1][0] * b[0].m[2][3], bz = b[0].m[1][2] * b[0].m[2][3];
        const float windX = bx / 0.2f, windZ = bz / 0.2f;
        ASSERT_GT(std::sqrt(windX * windX + windZ * windZ), 0.1f) << "some wind blows";
        if (c.outcome == kPushed) {
            EXPECT_NEAR(ax - 0.05f * windX, 0.025f * 0.95f, 1e-5f) << c.characterY;
            EXPECT_NEAR(az - 0.05f * windZ, 0.0f, 1e-5f) << c.characterY;
        } else if (c.outcome == kFree) {
            EXPECT_EQ(ax, bx);
            EXPECT_EQ(az, bz);
        } else {
            const float free = std::sqrt(bx * bx + bz * bz);
            const float step = std::sqrt(ax * ax + az * az);
            EXPECT_NEAR(step, free < 0.012f ? free : 0.012f, 1e-5f);
            EXPECT_NEAR(ax * bz - az * bx, 0.0f, 1e-6f) << "toward the wind";
        }
        // Many frames on, the state stays in its bounds.
        for (int frame = 1; frame < 60; ++frame)
            Scatter_UpdateSwayAt(&character);
        const float bend = std::sqrt(a[0].m[1][0] * a[0].m[1][0] + a[0].m[1][2] * a[0].m[1][2]);
        EXPECT_GE(a[0].m[2][3], 1.0f);
        EXPECT_GE(a[0].m[1][1], 0.19f);
        EXPECT_LT(bend, 1.0f);
    }
    int32_t phases[3];
    Scatter_PhaseCounters(phases);
    EXPECT_EQ(phases[0], (60 * 501) & 0xFFFF);
    EXPECT_EQ(phases[1], (60 * 377) & 0xFFFF);
    EXPECT_EQ(phases[2], 60 * 133);
}

TEST_F(ScatterGroupsTest, OnlyAGroupDrawnLastFrameAndInSightSways) {
    std::vector<QoMtx> m = Copies({{0, 0, 0}});
    SwayScatterGroup* g = Scatter_AddSwayGroup(nullptr, m.data(), 1, 1, 1, 0, 5, 20);
    ASSERT_NE(g, nullptr);
    Scatter_UpdateSwayAt(nullptr);
    EXPECT_EQ(m[0].m[1][0], 0.0f) << "not drawn yet";
    EXPECT_EQ(g->visible, 1);
    g->drawn = 1;
    Scatter_UpdateSwayAt(nullptr);
    EXPECT_NE(m[0].m[1][0], 0.0f);
    // Out of sight: beyond sqrt(far^2 + radius^2) of the centre.
    const float saved = m[0].m[1][0];
    QoCameraMain.mtx.m[3][0] = 21.0f;
    Scatter_UpdateSwayAt(nullptr);
    EXPECT_EQ(g->visible, 0);
    EXPECT_EQ(m[0].m[1][0], saved);
    // The draw leaves the copy's state alone (its special draws nothing).
    QoCameraMain.mtx.m[3][0] = 0.0f;
    Scatter_UpdateSwayAt(nullptr);
    const QoMtx before = m[0];
    Scatter_DrawSway();
    EXPECT_EQ(std::memcmp(&before, &m[0], sizeof before), 0);
    EXPECT_EQ(g->drawn, 0);
}

TEST_F(ScatterGroupsTest, AStaticCopyHasABodyOnlyWithinTwoUnitsOfACharacter) {
    const ScatterBodyHooks hooks = {ScatterGroupsTestMake, ScatterGroupsTestRemove};
    Scatter_SetBodyHooks(&hooks);
    std::vector<QoMtx> m = Copies({{0, 0, 0}, {10, 0, 0}});
    StaticScatterGroup* g = Scatter_AddStaticGroup(nullptr, m.data(), 2, 5, 30, 1);
    ASSERT_NE(g, nullptr);
    struct Case {
        QoVec at;
        int16_t first, second;
    } cases[] = {
        {{1.9f, 0, 0}, 0, -1},   // near the first copy: it gets body 0
        {{1.0f, 0, 0}, 0, -1},   // still near: the body stays
        {{2.0f, 0, 0}, -1, -1},  // 2 units away: removed
        {{10, 1.5f, 0}, -1, 1},  // near the second copy
    };
    for (const Case& c : cases) {
        Scatter_UpdateStaticBodiesAt(&c.at);
        EXPECT_EQ(g->bodies[0], c.first) << c.at.x;
        EXPECT_EQ(g->bodies[1], c.second) << c.at.x;
    }
    EXPECT_EQ(g_scatterGroupsRemoved, std::vector<int32_t>{0});
    // Switched off, nothing changes; clearing removes the last body.
    Scatter_On = 0;
    Scatter_UpdateStaticBodiesAt(nullptr);
    EXPECT_EQ(g->bodies[1], 1);
    Scatter_ClearStaticGroups();
    EXPECT_EQ(g_scatterGroupsRemoved, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(g->inUse, 0);
}

TEST_F(ScatterGroupsTest, TheSnapTakesTheFloorHeightAndItsTilt) {
    ScatterGroupsFloor floor;
    World_SetQueryBackend(&floor);
    floor.height = 1.25f;
    QoVec out;
    const QoVec at = {2, 3, 4};
    Scatter_SnapAngles(&out, &at);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_FLOAT_EQ(out.y, 1.25f);
    EXPECT_EQ(out.z, 0.0f);
    // A floor leaning towards +z by 45 degrees: an eighth of a turn about x.
    const float r = std::sqrt(0.5f);
    floor.normal = {0.0f, r, r};
    Scatter_SnapAngles(&out, &at);
    EXPECT_NEAR(out.x, 8192.0f, 1.0f);
    EXPECT_EQ(out.z, 0.0f);
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[3][0] = 2, m.m[3][1] = 3, m.m[3][2] = 4;
    Scatter_SnapMatrix(&m);
    EXPECT_FLOAT_EQ(m.m[3][0], 2.0f);
    EXPECT_FLOAT_EQ(m.m[3][1], 1.25f);
    EXPECT_FLOAT_EQ(m.m[3][2], 4.0f);
    EXPECT_NEAR(m.m[1][1], r, 1e-3f);
    EXPECT_NEAR(std::fabs(m.m[1][2]), r, 1e-3f);
}

}  // namespace
