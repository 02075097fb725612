// A level text with a sea gate race, a fader and a ripple type, read and run
// for 60 frames as the level's update and draw pass run them: the draw
// traces show the fader, ripples spawned from the type grow and fade, and the
// race's start pieces bob on the water.
#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/CourseObstacles.h"
#include "game/levels/TimedCourse.h"
#include "game/levels/Veils.h"
#include "game/levels/WaterRings.h"
#include "game/maths/tests/drawrecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kSectionsRunText[] =
    "<gateraces>\n"
    "gaterace_start\nicon_name icon\nstart_obst start\nfirstgate first\nprox prox_0\n"
    "racetype sea\nstage_count 1\nflashtime 8\nfastflashtime 3\n"
    "gate_start\ngateup up_1\nfastflash fast_1\ngategreendown green_1\ngatereddown red_1\n"
    "gate_end\ngaterace_end\n"
    "</gateraces>\n"
    "<faders>\nfader post\n</faders>\n"
    "<rippleeffects>\nrippleeffects_start\ntexture_name ripple.dds\neffect_type watereffect\n"
    "start_colour 200 220 255 200\nend_colour 200 220 255 0\nlife 0.5\nstart_radius 0.2\n"
    "end_radius 1.2\nrippleeffects_end\n</rippleeffects>\n";

// The globals the run touches are put back even when an assertion ends it.
class YardTrace : public ::testing::Test {
protected:
    std::unique_ptr<uint8_t[]> arena{new uint8_t[64 * 1024]};
    WorldInfo world = {};  // its ripple types lie in the arena
    uint32_t savedFrame = 0;

    void SetUp() override {
        CourseObstaclesResetForTests();
        savedFrame = QoFrameCount;
    }
    void TearDown() override {
        RippleEffects_Free(&world);
        CourseObstaclesResetForTests();
        GameCam_Main.eye = {};
        QoFrameCount = savedFrame;
        GameFlowResetForTests();
    }
};

TEST_F(YardTrace, SixtyFramesOfTraces) {
    const std::vector<std::string> names = {"icon",   "start",   "first", "prox_0", "up_1",
                                            "fast_1", "green_1", "red_1", "prox_1", "post"};
    std::vector<QoSceneInstance> instances(names.size());
    std::vector<QoSceneSpecialEntry> entries;
    for (size_t i = 0; i < names.size(); ++i) {
        QoSceneInstance& in = instances[i];
        for (int32_t k = 0; k < 4; ++k)
            in.matrix.m[k][k] = in.baseMatrix.m[k][k] = 1.0f;
        in.matrix.m[3][0] = in.baseMatrix.m[3][0] = float(i);
        in.flags = kQoInstanceVisible;
        entries.push_back({nullptr, names[i].c_str(), &instances[i]});
    }
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    scene.specials = entries.data();
    scene.specialCount = int32_t(entries.size());
    scene.instanceInfo = &info;
    world.levelScene = &scene;
    world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
    world.arenaEnd = world.arenaCursor + 48 * 1024;
    world.levelTextLength = int32_t(sizeof kSectionsRunText - 1);

    // The level load's readers, the start's set-up.
    Faders_Load(&world, kSectionsRunText);
    ASSERT_EQ(GateRaces_Load(&world, kSectionsRunText), 1);
    RippleEffects_Load(&world, kSectionsRunText);
    RipplePool* pool = nullptr;
    uintptr_t boot = world.arenaEnd;
    InitRipples(&pool, &boot, boot + 16 * 1024, kRipplePoolMax);
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(world.faderCount, 1);
    ASSERT_EQ(world.rippleTypeCount, 1);
    ASSERT_EQ(world.gateRaces->count, 1);
    EXPECT_FALSE(world.gateRaces->races[0]->flags & kGateRaceInvalid);
    Faders_HideAll(&world);
    Ripples_ResetPool(pool);
    GateRaces_Prepare(&world);
    // The type's texture is not on disk here: a stand-in material.
    const RippleEffectType& type = world.rippleTypes[world.rippleWaterIndex];
    QoMaterial* material = reinterpret_cast<QoMaterial*>(uintptr_t(0x2000));
    GameCam_Main.eye = {9.0f, 1.0f, 0.0f};  // one metre from the post

    DrawRecorder rec;
    std::vector<float> startHeights;
    int32_t strips = 0, fades = 0;
    float firstRadius = -1.0f, lastRadius = -1.0f;
    for (int32_t frame = 0; frame < 60; ++frame) {
        QoFrameCount = uint32_t(frame);
        GameFrameTime = 1.0f / 32.0f;
        GameTime = float(frame) / 32.0f;
        if (frame % 20 == 0) {
            QoMtx at = {};
            for (int32_t k = 0; k < 4; ++k)
                at.m[k][k] = 1.0f;
            Ripples_Add(pool, &at, type.startRadius, type.endRadius, type.life, 0.0f,
                        type.startColour, type.endColour, kRippleRadius | kRippleAlpha, material,
                        nullptr);
        }
        // The level update's steps, then the draw pass's.
        Ripples_Update(pool);
        GateRaces_Update(&world);
        GateRaces_ShowFinals(&world);
        rec.calls.clear();
        Faders_Draw(&world);
        Ripples_Draw(pool);
        for (const DrawRecorder::Call& c : rec.calls) {
            if (c.kind == DrawRecorder::kFaded) {
                ++fades;
                EXPECT_NEAR(c.alpha, 1.0f / 3.0f, 1e-5f);
            }
            if (c.kind == DrawRecorder::kVerts) {
                ++strips;
                if (firstRadius < 0.0f)
                    firstRadius = c.verts[0].y;
                lastRadius = c.verts[0].y;
                EXPECT_EQ(c.material, material);
            }
        }
        startHeights.push_back(Obstacles_FindByName(&world, "start")->matrix.m[3][1]);
    }
    EXPECT_EQ(fades, 60);
    EXPECT_EQ(strips, 14 + 17 + 17) << "three ripples of 17 frames each, drawn from frame 3";
    EXPECT_NEAR(firstRadius, 0.2f + 1.0f * 3.0f / 16.0f, 1e-5f);
    EXPECT_GT(lastRadius, 1.0f);
    // Up by 0.1 at 1.5 s and back down again.
    EXPECT_NEAR(startHeights[48], 0.1f, 1e-5f);
    EXPECT_NEAR(startHeights[0], 0.0f, 1e-6f);
    EXPECT_LT(startHeights[59], startHeights[48]);
    EXPECT_FALSE(Obstacles_FindByName(&world, "up_1")->visible) << "the gate waits hidden";
}

}  // namespace
