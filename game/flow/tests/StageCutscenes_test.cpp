// The stage's cutscenes through the level load: the content tool writes the
// stage, its two cutscene text files and their data (tools/content/data/
// stage.txt); the level load reads the level text's "cutscenes" section and
// makes a record, loaded data and an instance for each, in the level arena.
#include "davade/qocore/qobgproc.h"
#include "dovidaz/charsys/CutsceneData.h"
#include "dovidaz/charsys/CutsceneInst.h"
#include "game/cutscenes/CutsceneList.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/tests/levelload_fixture.h"
#include "platform/os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

struct StageCutscenesTest : levelload_test::LevelLoadTest {
    void SetUp() override {
        LevelLoadTest::SetUp();
        if (HasFatalFailure())
            return;
        CutsceneRecordsResetForTests();
        WriteDataFiles({"stage.txt"});
        if (HasFatalFailure())
            return;
        g_frameworkPool = &pool;
        CMList<void*>::SetNodePool(&pool);
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        PrepareLevel("stage", "Stage");
    }
    void TearDown() override {
        CutsceneInst_ClearFirstList();
        CutsceneInst_ClearSecondList();
        CutsceneRecordsResetForTests();
        LevelLoadTest::TearDown();
    }
};

TEST_F(StageCutscenesTest, TheLevelLoadMakesBothRecordsWithTheirDataAndInstances) {
    WorldInfo_Load(&world);
    ASSERT_EQ(world.loaded, 1);
    const auto* list = static_cast<const CutsceneList*>(world.cutscenes);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2);
    struct Expected {
        const char* name;
        float frames;
        uint32_t flags;
        float fadeOut;
    };
    const Expected expected[] = {
        {"StageIntro", 90.0f, CutsceneFlag::LevelIntro | CutsceneFlag::AlwaysLoad, 0.5f},
        {"StageBell", 45.0f, CutsceneFlag::AlwaysLoad, 0.0f},
    };
    const uintptr_t arenaStart = reinterpret_cast<uintptr_t>(arena.data());
    const uintptr_t arenaEnd = arenaStart + arena.size();
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].name);
        const CutsceneRecord* r = list->records[i];
        EXPECT_STREQ(r->name, expected[i].name);
        EXPECT_EQ(r->flags & expected[i].flags, expected[i].flags);
        EXPECT_FLOAT_EQ(r->fadeOutAtEnd, expected[i].fadeOut);
        ASSERT_NE(r->data, nullptr);
        EXPECT_EQ(CutsceneData_Header(r->data)->frameCount, expected[i].frames);
        ASSERT_NE(r->inst, nullptr);
        EXPECT_EQ(r->inst->data, r->data);
        EXPECT_STREQ(r->inst->name, expected[i].name);
        // The record, its data and its instance lie in the level's arena.
        for (const void* p : {static_cast<const void*>(r), static_cast<const void*>(r->data),
                              static_cast<const void*>(r->inst)}) {
            EXPECT_GE(reinterpret_cast<uintptr_t>(p), arenaStart);
            EXPECT_LT(reinterpret_cast<uintptr_t>(p), arenaEnd);
        }
    }
    // The intro's actor slot is a node of its data; its camera is the camera
    // block's.
    const CutsceneData* intro = list->records[0]->data;
    EXPECT_EQ(intro->nodeCount, 1u);
    EXPECT_EQ(intro->characterCount, 1u);
    EXPECT_EQ(intro->cameraCount, 1u);
    EXPECT_EQ(Cutscene_FindByName(list, "stagebell"), list->records[1]);
}

TEST_F(StageCutscenesTest, TheIntroCameraComesDownFromHighInFrontToBehindTheStart) {
    WorldInfo_Load(&world);
    const auto* list = static_cast<const CutsceneList*>(world.cutscenes);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2);
    CutsceneInst* intro = list->records[0]->inst;
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(CutsceneInst_HasCamera(intro));
    intro->rate = 1.0f;
    CutsceneInst_Play(intro);
    CutsceneInst_Step(intro, 0, 1, 1.0f);
    const QoMtx& m = intro->evalCamera.matrix;
    EXPECT_NEAR(m.m[3][0], 0.0f, 1e-4f);
    EXPECT_NEAR(m.m[3][1], 6.0f, 1e-4f);
    EXPECT_NEAR(m.m[3][2], -10.0f, 1e-4f);
    EXPECT_EQ(intro->evalCamera.focalLength, 35.0f);
    float lastY = m.m[3][1];
    for (int32_t f = 2; f < 89; ++f) {
        CutsceneInst_Step(intro, 0, 1, 1.0f);
        EXPECT_LE(m.m[3][1], lastY) << f;  // down all the way
        lastY = m.m[3][1];
    }
    EXPECT_EQ(intro->time, 88.0f);
    // Frame 88 is two 89ths of the way short of the end (-3 at 1.8).
    EXPECT_NEAR(m.m[3][1], 1.8f + 2.0f * 4.2f / 89.0f, 1e-3f);
    EXPECT_NEAR(m.m[3][2], -3.0f - 2.0f * 7.0f / 89.0f, 1e-3f);
    EXPECT_TRUE(CutsceneInst_HasCamera(list->records[1]->inst));
}

TEST_F(StageCutscenesTest, TheBellIsStreamedInThreePartsThroughThePartService) {
    WorldInfo_Load(&world);
    ASSERT_EQ(world.loaded, 1);
    const auto* list = static_cast<const CutsceneList*>(world.cutscenes);
    ASSERT_NE(list, nullptr);
    CutsceneRecord* bell = Cutscene_FindByName(list, "StageBell");
    ASSERT_NE(bell, nullptr);
    ASSERT_NE(bell->inst, nullptr);
    const CutsceneData* first = bell->data;
    EXPECT_EQ(first->partCount, 3);
    EXPECT_STREQ(first->fileName, "cut\\StageBell.cu2");
    ASSERT_TRUE(CutsceneInst_IsStreamed(bell->inst));
    // The level's frames: the instances step, the part service hands the
    // next part to the background runner, which reads it.
    ASSERT_GE(bgProcInit(), 0);
    CutsceneInst* inst = bell->inst;
    inst->rate = 1.0f;
    CutsceneInst_Play(inst);
    int32_t highest = 0;
    for (int32_t i = 0; i < 2000 && (inst->flagsA & kCutsceneRunning); ++i) {
        Cutscenes_Update(0);
        highest = std::max(highest, int32_t(inst->partIndex));
        if (CutsceneParts_Loading())
            plat::os::sleepMs(1);
    }
    EXPECT_EQ(highest, 2);
    EXPECT_FALSE(inst->flagsA & kCutsceneRunning);
    EXPECT_TRUE(CutsceneInst_IsFinished(inst));
    // Played again, from the file's own first part.
    CutsceneInst_Play(inst);
    EXPECT_EQ(inst->data, first);
}

}  // namespace
