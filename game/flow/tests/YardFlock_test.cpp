// The yard's birds through the level load: the content tool writes the yard,
// its extras scene and its gizmo file (tools/content/data/yard.txt,
// yarditems.txt); the level load makes the flock records from the level's
// capacities, reads the "flock_extras" section and the flock's gizmo
// section; the kind's update, as the gizmo core runs it each frame, flies
// the twelve birds round their pillar inside their bounds, and its draw
// draws them with the extras scene's special.
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qorand.h"
#include "game/ai/GameGizTypes.h"
#include "game/flow/LevelKeywords.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/tests/levelload_fixture.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/flocks/Flocks.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/levels/LevelOptions.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct YardFlockTest : levelload_test::LevelLoadTest {
    std::vector<unsigned char> kindArena = std::vector<unsigned char>(64 * 1024);
    WorldInfo* savedWorld = nullptr;

    void SetUp() override {
        LevelLoadTest::SetUp();
        if (HasFatalFailure())
            return;
        ResetRecords();
        WriteDataFiles({"yard.txt", "yarditems.txt"});
        if (HasFatalFailure())
            return;
        g_frameworkPool = &pool;
        CMList<void*>::SetNodePool(&pool);
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        PrepareLevel("yard", "Yard");
        uintptr_t kindCursor = reinterpret_cast<uintptr_t>(kindArena.data());
        uintptr_t kindEnd = kindCursor + kindArena.size();
        RegisterGizmoTypes_GAME(&kindCursor, &kindEnd);
        // The game's level keywords (the flock capacities among them), as
        // the game's hooks install them.
        Levels_SetBeforeLoadTable(Level_GameKeywordTable(), nullptr);
        savedWorld = WorldInfo_Current;
    }
    void TearDown() override {
        WorldInfo_Current = savedWorld;
        Levels_SetBeforeLoadTable(nullptr, nullptr);
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        ResetRecords();
        LevelLoadTest::TearDown();
    }
    static void ResetRecords() {
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        FlocksResetForTests();
        GameRandom_Reset();
        QoRandResetForTests();  // the flock's scatter and wander: seeded
    }
};

TEST_F(YardFlockTest, TheBirdsCircleTheirPillarInsideTheirBounds) {
    WorldInfo_Load(&world);
    ASSERT_EQ(world.loaded, 1);
    WorldInfo_Current = &world;
    FlockSystem* system = world.flockSystem;
    ASSERT_NE(system, nullptr);
    const GizmoKindEntry* entry = Gizmos_GetEntry(world.gizmos, GizKind_Flock);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->context, system) << "the kind's per-level data";
    ASSERT_EQ(system->flockCapacity, 1) << "max_flocks";
    ASSERT_EQ(system->flockCount, 1);
    EXPECT_EQ(system->extraCount, 1);
    EXPECT_EQ(entry->recordCount, 1) << "its light-weight record";
    FlockRecord& f = system->flocks[0];
    EXPECT_STREQ(f.name, "yard_birds");
    ASSERT_EQ(f.creatureCount, 12);
    EXPECT_NE(f.modelSpecial.scene, nullptr) << "the extras scene's Bat_Special";
    EXPECT_FLOAT_EQ(f.animSpeed, 12.0f);
    ASSERT_EQ(f.antinodeCount, 1);
    const FlockAntinode& pillar = *f.antinodes;
    EXPECT_STREQ(pillar.name, "yard_birds_pillar");
    EXPECT_TRUE(pillar.flags & kFlockAntinodeActive);
    EXPECT_EQ(f.state & (kFlockActive | kFlockTriggered | kFlockVisible),
              kFlockActive | kFlockTriggered | kFlockVisible);

    // 200 frames of the kind's update and draw as the gizmo core calls them.
    const GizmoTypeCallbacks& cb = entry->record->callbacks;
    ASSERT_EQ(cb.update, &Flock_Update);
    ASSERT_EQ(cb.draw, &Flock_Draw);
    std::vector<float> turned(f.creatureCount, 0.0f);
    std::vector<float> last(f.creatureCount, 0.0f);
    float nearest = 1e9f;
    QoRndrForcedVisibility = 1;
    for (int32_t frame = 0; frame < 200; ++frame) {
        cb.update(&world, entry->context, 1.0f / 30.0f);
        cb.draw(&world, entry->context, 1.0f / 30.0f);
        // The first frame releases them where the reset scattered them
        // (a box round the home point); from the next they keep in bounds.
        if (frame == 0)
            continue;
        for (int32_t i = 0; i < f.creatureCount; ++i) {
            const FlockCreature& c = f.creatures[i];
            const float dx = c.position.x - f.centre.x, dy = c.position.y - f.centre.y,
                        dz = c.position.z - f.centre.z;
            ASSERT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), f.boundsRadius + 1e-3f)
                << "bird " << i << " frame " << frame;
            const float ax = c.position.x - pillar.position.x;
            const float az = c.position.z - pillar.position.z;
            nearest = std::min(nearest, std::sqrt(ax * ax + az * az + dy * dy));
            const float a = std::atan2(ax, az);
            if (frame > 1) {
                float d = a - last[size_t(i)];
                if (d > 3.14159265f)
                    d -= 6.2831853f;
                if (d < -3.14159265f)
                    d += 6.2831853f;
                turned[size_t(i)] += d;
            }
            last[size_t(i)] = a;
        }
    }
    QoRndrForcedVisibility = -1;
    EXPECT_EQ(f.visibleCount, 12) << "every bird drawn";
    // Round the pillar: in the 6.7 s the birds have gone half a lap about it
    // on the whole, each of them a sixth of one at least.
    float total = 0.0f;
    for (int32_t i = 0; i < f.creatureCount; ++i) {
        EXPECT_GT(std::fabs(turned[size_t(i)]), 1.0f) << "bird " << i;
        total += std::fabs(turned[size_t(i)]);
    }
    EXPECT_GT(total / float(f.creatureCount), 3.14159265f);
    EXPECT_GT(nearest, 0.5f) << "they keep off the pillar";
}

}  // namespace
