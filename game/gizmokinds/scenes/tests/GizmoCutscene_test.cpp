// The cutscene gizmo kind: switching on, the request queue with a
// transition clip, the events, the section against the level's cutscene
// table and the progress record.
#include "game/gizmokinds/scenes/GizmoCutscene.h"
#include "game/cutscenes/CutsceneClips.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/gizmomanager.h"
#include "scenes_support.h"

#include <cstring>
#include <memory>

namespace {

const CutsceneTableEntry kGizmoCutsceneTestTable[3] = {
    {"intro", "yard", 2.0f, {}, 0.0f, 0},
    {"wave", "yard", 1.0f, {}, 0.0f, 1},
    {"loop", "yard", 3.0f, {}, 0.0f, 0},
};

struct GizmoCutsceneTest : ScenesTest {
    void SetUp() override {
        ScenesTest::SetUp();
        CutsceneTableSetForTests(kGizmoCutsceneTestTable, 3);
    }
    GizmoCutsceneManager* Cuts() const {
        return dynamic_cast<GizmoCutsceneManager*>(Manager(kScenesCutscene));
    }
    GizmoCutscene* Add(int32_t clips) {
        auto* g = static_cast<GizmoCutscene*>(Cuts()->AddGizmo(&world, nullptr, 0, 0));
        if (!g)
            return nullptr;
        std::strcpy(g->name, "cut");
        for (int32_t i = clips - 1; i >= 0; --i)  // added backwards: kept in table order
            GizmoCutscene_AddClip(g, &kGizmoCutsceneTestTable[i]);
        return g;
    }
    // A frame: the cutscene system moves its clips on, then the kind.
    void Frame(float dt) {
        CutsceneInstances_Step(dt);
        Cuts()->Update(&world, dt);
    }
};

TEST_F(GizmoCutsceneTest, SwitchingOnQueuesTheFirstClipOnceAndOnlyWithClips) {
    GizmoCutscene* none = Add(0);
    EXPECT_EQ(none->SetActive(1), 0);
    EXPECT_EQ(none->queued, 0);
    GizmoCutscene* g = Add(3);
    EXPECT_EQ(g->clips[0], &kGizmoCutsceneTestTable[0]);
    EXPECT_EQ(g->clips[2], &kGizmoCutsceneTestTable[2]);
    g->SetActive(1);
    g->SetActive(1);
    ASSERT_EQ(g->queued, 1);
    EXPECT_EQ(g->queue[0].clip, 0);
    EXPECT_EQ(g->queue[0].loop, 1);
    Frame(0.1f);
    EXPECT_NE(g->playing, nullptr);
    EXPECT_EQ(CutsceneClips_Record.enters, 1);
    g->SetActive(0);
    EXPECT_EQ(g->playing, nullptr);
    EXPECT_EQ(CutsceneClips_Record.releases, 1);
    EXPECT_EQ(CutsceneClips_Record.afters, 1);
    // While the game holds the cutscene gizmos, switching on queues nothing.
    Cutscene_GizmosHeld = 1;
    g->SetActive(1);
    EXPECT_EQ(g->queued, 0);
}

TEST_F(GizmoCutsceneTest, ATransitionClipPlaysToItsEndThenTheTargetLoops) {
    GizmoCutscene* g = Add(3);
    g->SetActive(1);
    Frame(0.1f);  // clip 0 loops
    GizmoCutscene_QueueNext(g, 2, 1);
    GizmoCutscene_QueueNext(g, 5, 1);  // not a clip: nothing
    EXPECT_EQ(g->queued, 2);
    Frame(0.1f);  // the looping clip gives way at once
    EXPECT_EQ(g->current.clip, 1);
    EXPECT_EQ(g->current.loop, 0);
    Frame(0.5f);
    EXPECT_EQ(g->current.clip, 1) << "a clip played once plays to its end";
    Frame(0.6f);  // clip 1 (1 s) has ended
    Frame(0.1f);
    EXPECT_EQ(g->current.clip, 2);
    EXPECT_EQ(g->current.loop, 1);
    for (int32_t i = 0; i < 50; ++i)
        Frame(0.1f);
    EXPECT_EQ(g->current.clip, 2) << "the target loops";
    EXPECT_FALSE(g->playing->finished);
}

TEST_F(GizmoCutsceneTest, EventsTurnOnAtTheirFrameOfTheirClipAndKeepTheirState) {
    GizmoCutscene* g = Add(3);
    g->events[2].clip = 2;
    g->events[2].frame = 2;  // two seconds into the 3 s clip
    g->events[0].clip = 0;
    g->events[0].frame = 30;  // past the end of the 2 s clip
    EXPECT_EQ(g->GetOutputCount(), 3);
    EXPECT_STREQ(g->GetOutputName(2), "event_2");
    EXPECT_EQ(g->GetOutputName(8), nullptr);
    EXPECT_EQ(g->GetOutput(200, 0), 0);
    GizmoCutscene_QueueNext(g, 2, -1);
    Frame(0.1f);
    EXPECT_EQ(g->GetOutput(2, 0), 0);
    Frame(1.0f);
    EXPECT_EQ(g->GetOutput(2, 0), 0);
    Frame(1.5f);
    EXPECT_EQ(g->GetOutput(2, 0), 1);
    EXPECT_EQ(g->lastEvent, &g->events[2]);
    // Another clip plays: the event keeps its last value.
    GizmoCutscene_Queue(g, 0, 0.0f);
    Frame(0.1f);
    EXPECT_EQ(g->current.clip, 0);
    EXPECT_EQ(g->GetOutput(2, 0), 1);
    EXPECT_EQ(g->GetOutput(0, 0), 0);
    GizmoCutscene_ResetEventsOfClip(g, &kGizmoCutsceneTestTable[2]);
    EXPECT_EQ(g->events[2].clip, -1);
    EXPECT_EQ(g->GetOutputCount(), 1);
}

TEST_F(GizmoCutsceneTest, TheSectionMatchesBothNamesAndKeepsShortEventNames) {
    const std::vector<uint8_t> bytes = Scenes_Write([&] {
        GizWrite_UChar(3);
        GizWrite_String("WAVE");
        GizWrite_String("Yard");
        GizWrite_String("wave");
        GizWrite_String("shed");  // its second name matches nothing
        GizWrite_String("intro");
        GizWrite_String("yard");
        GizWrite_UChar(0);
        for (int32_t k = 0; k < kGizCutsceneEvents; ++k) {
            GizWrite_String(k == 1 ? "a_rather_long_event_name" : "");
            GizWrite_Int(k == 1 ? 1 : -1);
            GizWrite_UInt(7);
        }
    });
    GizmoCutscene* g = Add(0);
    EXPECT_EQ(Scenes_Read(bytes, [&] { return g->LoadData(&world, 0); }), 1);
    ASSERT_EQ(g->clipCount, 2);
    EXPECT_EQ(g->clips[0], &kGizmoCutsceneTestTable[0]);
    EXPECT_EQ(g->clips[1], &kGizmoCutsceneTestTable[1]);
    EXPECT_EQ(g->ownPlace, 0);
    EXPECT_STREQ(g->events[1].name, "a_rather_long_e");
    EXPECT_STREQ(g->events[0].name, "event_0");
    EXPECT_EQ(g->events[1].frame, 7u);
    // Written back, read again: the same clips.
    const std::vector<uint8_t> again = Scenes_Write([&] { g->SaveData(nullptr); });
    GizmoCutscene* back = Add(0);
    Scenes_Read(again, [&] { return back->LoadData(&world, 0); });
    EXPECT_EQ(back->clipCount, 2);
    EXPECT_EQ(GizmoCutscenes_UseClip(Cuts(), &kGizmoCutsceneTestTable[1]), 1);
    EXPECT_EQ(GizmoCutscenes_UseClip(Cuts(), &kGizmoCutsceneTestTable[2]), 0);
    EXPECT_EQ(GizmoCutscenes_UseName(Cuts(), "INTRO"), 1);
    EXPECT_EQ(GizmoCutscenes_UseName(Cuts(), "loop"), 0);
}

TEST_F(GizmoCutsceneTest, ProgressRestartsTheSavedClipLoopedWithItsEvents) {
    GizmoCutscene* g = Add(3);
    g->events[3].clip = 2;
    g->events[3].frame = 0;
    GizmoCutscene_QueueNext(g, 2, -1);
    Frame(0.1f);
    Frame(0.4f);
    ASSERT_EQ(g->current.clip, 2);
    std::unique_ptr<GizmoProgress> progress(
        static_cast<GizmoProgress*>(Cuts()->CreateProgress(&world)));
    ASSERT_NE(progress, nullptr);
    Cuts()->StoreProgress(&world, progress.get());
    GizmoCutscene_Stop(g);
    g->events[3].state = 0;
    g->lastEvent = nullptr;
    g->queued = 0;
    Cuts()->RestoreProgress(&world, progress.get());
    // Init queued clip 0; the saved clip follows, looped, with its time.
    ASSERT_EQ(g->queued, 2);
    EXPECT_EQ(g->queue[1].clip, 2);
    EXPECT_FLOAT_EQ(g->queue[1].value, 0.4f);
    EXPECT_EQ(g->events[3].state, 1);
    EXPECT_EQ(g->lastEvent, &g->events[3]);
    // A camera only while a clip with one plays.
    QoMtx m{};
    float lens = 0.0f;
    EXPECT_EQ(GizmoCutscene_GetCamera(g, &m, &lens), 0);
}

}  // namespace
