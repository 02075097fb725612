// Decals on flat ground and a wall: slots, placement, the triangle budget,
// strength and fading, drawing, group keys and the level events.
#include "dovidaz/Effects/Decals.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoview.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "physics/collision/kdterrain.h"
#include "physics/collision/tests/kdterrain_builder.h"
#include "physics/dynamics/tests/world_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct DecalsTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        ResetDrawing();
        drawMemory.assign((size_t(1) << 20) + 16, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(drawMemory.data());
        const uintptr_t end = cursor + drawMemory.size();
        ASSERT_EQ(QoRenderBufferInit(&cursor, &end, 1u << 19), 1);
        ASSERT_EQ(QoMtlInitEx(8), 1);
        QoPrimInit();
        g_frameworkPool = &arena.pool;
        world = NewWorld();
        // Flat ground of 64 x 64 quads of 0.25 m from (-8, -8) at y = 0.
        ground.AddMaterial(1, 0, 0);
        ground.AddGrid(
            64, 64, 0.25f, -8, -8, [](float, float) { return 0.0f; }, 0);
        RigidBody* body = Own(new RigidBody(nullptr, new KdTerrain(ground.Build())));
        body->SetMatrix(Pose(0, 0, 0));
        ASSERT_TRUE(world->AddEntity(body));
        decals = std::make_unique<DecalManager>();
        decals->world = world;
        // The camera high over the origin looking along +z.
        QoCameraCurrent->mtx.m[3][0] = 0.0f;
        QoCameraCurrent->mtx.m[3][1] = 10.0f;
        QoCameraCurrent->mtx.m[3][2] = -10.0f;
    }
    void TearDown() override {
        decals.reset();
        QoCameraCurrent->mtx = savedCamera;
        EXPECT_TRUE(arena.AllReturned());
        FrameworkMemoryResetForTests();
        ResetDrawing();
        QoMtlShutdown();
        WorldTest::TearDown();
    }
    static void ResetDrawing() {
        QoPrimSlotsResetForTests();
        QoViewResetForTests();
        QoDrawListResetForTests();
        QoMtlResetForTests();
        QoRenderBufferResetForTests();
    }
    bool Ground(float x, float z, float size = 1.0f, bool replaceOldest = false,
                float lifetime = -1.0f) {
        const QoVec at = {x, 0.0f, z};
        return decals->AddGroundDecal(&at, 0, size, -1, replaceOldest, 1.0f, lifetime);
    }
    void Step(float dt = 1.0f / 30.0f) {
        ThingUpdateData data{};
        data.frameTime = dt;
        decals->Update(0, &data);
    }

    std::vector<uint8_t> drawMemory;
    TestArenaPool arena{"Decal tests", 1 << 20};
    PholmWorld* world = nullptr;
    KdTerrainBuilder ground;
    std::unique_ptr<DecalManager> decals;
    QoMtx savedCamera = QoCameraCurrent->mtx;
};

TEST_F(DecalsTest, AGroundDecalLiesOnTheGroundWithItsTextureMapped) {
    ASSERT_TRUE(Ground(0.5f, 0.5f));
    ASSERT_NE(decals->slots[0], nullptr);
    const Decal& d = *decals->slots[0];
    EXPECT_EQ(decals->activeCount, 1);
    EXPECT_EQ(d.texture, 10);       // size below 1.5
    EXPECT_EQ(d.position.y, 1.0f);  // raised by its size
    EXPECT_EQ(d.size.y, 1.5f);
    ASSERT_GT(d.triangleCount, 0);
    for (int t = 0; t < d.triangleCount; ++t) {
        EXPECT_EQ(d.colours[t], 0x7F7F7F7Fu);
        for (int c = 0; c < 3; ++c) {
            // Lifted by the depth bias of frame 0, inside the box of 0.75.
            EXPECT_NEAR(d.triangles[t][c].y, 0.01f, 1e-5f);
            EXPECT_LE(std::fabs(d.triangles[t][c].x - 0.5f), 0.75f + 1e-4f);
            EXPECT_GE(d.uvs[t][c][0], 0.125f - 1e-4f);
            EXPECT_LE(d.uvs[t][c][0], 0.875f + 1e-4f);
            // u follows x, v runs against z.
            EXPECT_NEAR(d.uvs[t][c][0], (d.triangles[t][c].x - 0.5f) * 0.5f + 0.5f, 1e-4f);
            EXPECT_NEAR(d.uvs[t][c][1], -(d.triangles[t][c].z - 0.5f) * 0.5f + 0.5f, 1e-4f);
        }
    }
    // Size 2 picks texture 11; a size above 4 is cut to 4.
    ASSERT_TRUE(Ground(-5.0f, -5.0f, 9.0f));
    EXPECT_EQ(decals->slots[1]->texture, 11);
    EXPECT_EQ(decals->slots[1]->halfSize, 4.0f);
}

TEST_F(DecalsTest, ASecondDecalNearAnActiveOneIsNotAddedButReportsSuccess) {
    ASSERT_TRUE(Ground(0.0f, 0.0f));
    EXPECT_TRUE(Ground(1.0f, 0.0f));  // 1 m away: there is one there already
    EXPECT_EQ(decals->activeCount, 1);
    EXPECT_EQ(decals->slots[1], nullptr);
    EXPECT_TRUE(Ground(1.0f, 0.0f, 1.0f, true));  // replaceOldest adds it anyway
    EXPECT_EQ(decals->activeCount, 2);
    EXPECT_TRUE(Ground(3.0f, 0.0f));
    EXPECT_EQ(decals->activeCount, 3);
    // Off the ground nothing is collected: no decal, the slot inactive.
    EXPECT_FALSE(Ground(50.0f, 50.0f));
    EXPECT_EQ(decals->activeCount, 3);
}

TEST_F(DecalsTest, SixteenDecalsMadeThisFrameLeaveNoSlotAndLaterOnesReplaceByScore) {
    for (int i = 0; i < kDecalSlots; ++i)
        ASSERT_TRUE(Ground(-7.0f + float(i % 4) * 4.0f, -7.0f + float(i / 4) * 4.0f)) << i;
    EXPECT_EQ(decals->activeCount, kDecalSlots);
    EXPECT_EQ(decals->PickSlot(false), nullptr);
    EXPECT_EQ(decals->PickSlot(true), nullptr);
    const float fov = QoCameraCurrent->fov;
    QoCameraCurrent->fov = 0.0f;
    // A frame later the oldest-first pick takes the first slot (ties: the
    // earlier); the scored pick the decal farthest from the point ahead of
    // the camera (at (0, 10, -6)), none being on screen through a camera
    // without a field of view: the far corner on the left.
    Step();
    Decal* oldest = decals->PickSlot(true);
    EXPECT_EQ(oldest, decals->slots[0]);
    EXPECT_EQ(decals->activeCount, kDecalSlots - 1);
    // Inactive, it would be picked again; the caller makes it active.
    EXPECT_EQ(decals->PickSlot(false), oldest);
    decals->SetActive(oldest, true);
    Decal* far = decals->PickSlot(false);
    ASSERT_NE(far, nullptr);
    QoCameraCurrent->fov = fov;
    int index = 0;
    while (index < kDecalSlots && decals->slots[index] != far)
        ++index;
    EXPECT_EQ(index, 12);  // (-7, 5)
    // Both are now made this frame and stand reset.
    EXPECT_EQ(far->strength, 1.0f);
    EXPECT_EQ(far->lifetime, -1.0f);
    EXPECT_EQ(far->frameMade, decals->frameCounter);
}

TEST_F(DecalsTest, StrengthIsPermanentOrFadesWithTheRemainingLife) {
    ASSERT_TRUE(Ground(0.0f, 0.0f));
    ASSERT_TRUE(Ground(5.0f, 5.0f, 1.0f, false, 2.0f));
    const Decal& forever = *decals->slots[0];
    const Decal& timed = *decals->slots[1];
    for (int i = 0; i < 30; ++i)
        Step();  // one second
    EXPECT_FLOAT_EQ(DecalManager::DecalAlpha(forever), 1.0f);
    EXPECT_NEAR(DecalManager::DecalAlpha(timed), 0.5f, 1e-4f);
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_EQ(timed.remaining, 0.0f);  // not below 0
    EXPECT_EQ(DecalManager::DecalAlpha(timed), 0.0f);
    EXPECT_TRUE(timed.flags & kDecalActive);  // it stays active
    EXPECT_NEAR(decals->runningTime, 3.0f, 1e-4f);
    // A paused frame changes nothing.
    ThingUpdateData paused{};
    paused.frameTime = 1.0f;
    paused.pause = 1;
    const int32_t frame = decals->frameCounter;
    decals->Update(0, &paused);
    EXPECT_EQ(decals->frameCounter, frame);
}

TEST_F(DecalsTest, RenderRefreshesOneTriangleColourAFrameFadedByDistance) {
    ASSERT_TRUE(Ground(0.0f, 0.0f));
    Decal& d = *decals->slots[0];
    ASSERT_GE(d.triangleCount, 2);
    struct Case {
        float cameraDistance;
        uint32_t alpha;
    } const cases[] = {{10.0f, 127}, {35.0f, 101}, {80.0f, 0}};
    for (const Case& c : cases) {
        QoCameraCurrent->mtx.m[3][0] = 0.0f;
        QoCameraCurrent->mtx.m[3][1] = d.position.y;
        QoCameraCurrent->mtx.m[3][2] = -c.cameraDistance;
        const uint16_t ring = d.ringIndex;
        decals->Render(0, nullptr);
        EXPECT_EQ(d.colours[ring], (c.alpha << 24) | 0x7F7F7Fu) << c.cameraDistance;
        EXPECT_EQ(d.ringIndex, (ring + 1) % d.triangleCount);
        EXPECT_EQ(decals->drawnDecals, 1);
        EXPECT_EQ(decals->drawnTriangles, d.triangleCount);
        // One batch, found in the draw list of its texture with every
        // triangle.
        EXPECT_EQ(decals->drawnBatches, 1);
        ASSERT_NE(decals->drawnMeshes[0], nullptr);
        EXPECT_EQ(decals->listedTriangles, d.triangleCount);
        EXPECT_EQ(Decals_TrianglesInList(nullptr, decals->drawnMeshes[0]), d.triangleCount);
    }
    // The triangles not yet refreshed keep the fresh colour.
    EXPECT_EQ(d.colours[d.triangleCount - 1] == 0x7F7F7F7Fu, d.triangleCount > 3);
}

TEST_F(DecalsTest, GroupKeysClearTogetherAndSwitchingOffClearsTheKey) {
    ASSERT_TRUE(Ground(-4.0f, 0.0f));
    ASSERT_TRUE(Ground(0.0f, 0.0f));
    ASSERT_TRUE(Ground(4.0f, 0.0f));
    decals->slots[0]->flags |= 7;
    decals->slots[1]->flags |= 7;
    decals->slots[2]->flags |= 9;
    decals->ClearGroup(7);
    EXPECT_EQ(decals->activeCount, 1);
    EXPECT_FALSE(decals->slots[0]->flags & kDecalActive);
    EXPECT_EQ(decals->slots[0]->flags & kDecalGroupMask, 0u);
    EXPECT_TRUE(decals->slots[2]->flags & kDecalActive);
    const QoVec nearFirst = {-4.0f, 1.0f, 0.5f};
    EXPECT_FALSE(decals->IsNearDecal(&nearFirst));
    const QoVec nearThird = {4.5f, 1.0f, 0.5f};
    EXPECT_TRUE(decals->IsNearDecal(&nearThird));
    // Leaving the level frees every slot.
    FrameworkEventData exit{};
    decals->OnEvent(kFrameworkEventExitLevel, &exit);
    EXPECT_EQ(decals->activeCount, 0);
    for (const Decal* s : decals->slots)
        EXPECT_EQ(s, nullptr);
}

TEST_F(DecalsTest, TheTriangleBudgetStopsAtAPolygonThatWouldPassIt) {
    // A 4 m decal over quarter-metre quads collects far more than 169
    // triangles' worth of polygons; whole polygons only, up to the budget.
    ASSERT_TRUE(Ground(0.0f, 0.0f, 4.0f));
    const Decal& d = *decals->slots[0];
    EXPECT_LE(d.triangleCount, kDecalMaxTriangles);
    EXPECT_GE(d.triangleCount, kDecalMaxTriangles - 3);
}

TEST_F(DecalsTest, ASurfaceDecalFacesItsNormal) {
    // The ground seen as a surface with the up normal; a normal along -y
    // finds nothing facing it.
    const QoVec at = {0.0f, 0.0f, 0.0f}, up = {0.0f, 1.0f, 0.0f}, down = {0.0f, -1.0f, 0.0f};
    ASSERT_TRUE(decals->AddSurfaceDecal(&at, &up, 0x4000, 1.0f, 3, false, 0.5f, -1.0f));
    const Decal& d = *decals->slots[0];
    EXPECT_NEAR(d.position.y, 1.05f, 1e-6f);
    EXPECT_EQ(d.texture, 3);
    EXPECT_EQ(d.strength, 0.5f);
    EXPECT_GT(d.triangleCount, 0);
    EXPECT_NEAR(d.rotation, 90.0f, 1e-4f);
    const QoVec elsewhere = {5.0f, 0.0f, 5.0f};
    EXPECT_FALSE(decals->AddSurfaceDecal(&elsewhere, &down, 0, 1.0f, 3, false, 1.0f, -1.0f));
    EXPECT_EQ(decals->activeCount, 1);
}

TEST_F(DecalsTest, ProjectedTexturesFadeOutAfterTheirTimeAndAreFreed) {
    const QoVec at = {0.0f, 0.5f, 0.0f}, dir = {0.0f, -1.0f, 0.0001f};
    ASSERT_TRUE(decals->AddProjectedTexture(&at, &dir, 0.5f, 1.0f, 2));
    ASSERT_EQ(decals->projected.list.GetCount(), 1);
    ProjectedTexture* p = decals->projected.list.Head();
    EXPECT_GT(p->polygonCount, 0);
    int frames = 0;
    while (decals->projected.list.GetCount() > 0 && frames < 100) {
        Step();
        decals->projected.Update();
        ++frames;
    }
    // 15 frames to expiry, then 0.1 a frame down to 0.05 or below.
    EXPECT_GE(frames, 25);
    EXPECT_LE(frames, 28);
    EXPECT_FALSE(decals->AddProjectedTexture(&at, &dir, 1.0f, 1.0f, kDecalTextures));
}

TEST_F(DecalsTest, ASplatDrawsTheGroundUnderItNowAndAFaintOneNothing) {
    decals->LoadTextures(nullptr);
    const QoVec at = {0.0f, 0.0f, 0.0f};
    struct Case {
        float strength;
        bool drawn;
    } const cases[] = {{0.005f, false}, {0.5f, true}, {1.0f, true}};
    for (const Case& c : cases) {
        const int32_t drawn =
            decals->DrawSplat(&at, 1.0f, c.strength, 4, false, 0, nullptr, nullptr);
        EXPECT_EQ(drawn > 0, c.drawn) << c.strength;
    }
    // Far from the ground nothing is collected; a texture outside the 22 is
    // refused.
    const QoVec high = {0.0f, 50.0f, 0.0f};
    EXPECT_EQ(decals->DrawSplat(&high, 1.0f, 1.0f, 4, true, 0, nullptr, nullptr), 0);
    EXPECT_EQ(decals->DrawSplat(&at, 1.0f, 1.0f, kDecalTextures, false, 0, nullptr, nullptr), 0);
}

TEST_F(DecalsTest, TheBlockShadowFadesWithDepthAndCameraDistance) {
    decals->LoadTextures(nullptr);
    // A block 1 m over the ground with a shadow reach of 2 m: the ground is
    // half way down, so every corner takes half the alpha (doubled on the
    // way to the device).
    const QoVec at = {0.0f, 1.0f, 0.0f};
    const int32_t drawn = decals->DrawBlockShadow(&at, 2.0f, 1.0f, 1.0f, 1.0f, 100.0f, 200.0f);
    ASSERT_GT(drawn, 0);
    const QoPrimVtxDesc& desc = QoPrimVtxDescs[0x25];
    for (int32_t i = 0; i < drawn * 3; ++i) {
        uint32_t colour;
        std::memcpy(&colour, QoPrimSlots[0].start + size_t(i) * desc.stride + desc.colour, 4);
        EXPECT_EQ(colour >> 24, 254u) << i;
    }
    // Past the far fade distance (the camera is 13.5 m away) or too faint:
    // nothing.
    EXPECT_EQ(decals->DrawBlockShadow(&at, 2.0f, 1.0f, 1.0f, 1.0f, 1.0f, 10.0f), 0);
    EXPECT_EQ(decals->DrawBlockShadow(&at, 2.0f, 1.0f, 1.0f, 0.005f, 100.0f, 200.0f), 0);
}

}  // namespace
