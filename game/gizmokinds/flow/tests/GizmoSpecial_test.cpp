// Special gizmos: a level special played forwards and backwards through its
// gizmo, its two outputs, and the 64-byte progress block.
#include "flowkinds_support.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "game/gizmokinds/flow/GizmoSpecial.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/PropClip.h"
#include "game/levels/PropGroups.h"

#include <deque>
#include <string>

namespace {

// Clip length in frames. The tests run twice this, 60 frames or one second in Frames, so playback
// goes past the end whichever way it runs.
constexpr float kGizmoSpecialTestClip = 30.0f;

class GizmoSpecialTest : public FlowKindsTest {
protected:
    void SetUp() override {
        FlowKindsTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // code below would run on a half-made world.
        if (HasFatalFailure())
            return;
        Game_Pool = g_frameworkPool;
        // The level's own specials carry the "boo_" prefix in its scene.
        for (const char* name : {"boo_door", "boo_lamp"}) {
            // A deque keeps its elements in place as it grows, so the instance addresses stored in
            // entries stay valid; a vector could move them.
            QoSceneInstance& instance = instances.emplace_back();
            QoMtxSetIdentity(&instance.matrix);
            // An x other than 0, so the placement check can tell a placed gizmo from one left at
            // the origin.
            instance.matrix.m[3][0] = 4.0f;
            instance.baseMatrix = instance.matrix;
            entries.push_back({nullptr, name, &instance});
        }
        // Taken only once both entries are in, since a push_back may move the vector's array.
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        scene.instanceInfo = &info;
        door = Gizmos_MakeSpecialObject(&specials, &scene, "boo_door", nullptr, nullptr);
        ASSERT_NE(door, nullptr);
        // Kept in a member because the door's animation is given a pointer to these bytes, which
        // must outlive SetUp.
        clip = PropClip_Make(int32_t(kGizmoSpecialTestClip));
        const QoSceneTrack record = PropClip_Record();
        door->SetOwnAnimation(&record, clip.data());
        sys = new GameAnimSys(&specials);
        // The gizmo calls get only the world, so it must carry the system and the list before a
        // test makes its first special gizmo.
        world.gameAnimSys = sys;
        world.specialList = &specials;
    }
    void TearDown() override {
        Gizmos_DestroySet(world.gizmos);  // the specials' sets go before the system
        delete sys;
        world.gameAnimSys = nullptr;
        world.specialList = nullptr;
        Game_Pool = nullptr;
        FlowKindsTest::TearDown();
    }
    // The specials' animations run on by that many frames.
    void Frames(float frames) {
        // UpdateAnim takes seconds at 60 frames each: Frames(2) advances every special by 1/30 s
        // before the system updates.
        for (ZuboSpecial* s = specials.Head(); s; s = s->Next())
            s->UpdateAnim(frames / 60.0f);
        GameAnimSys_Update(sys);
    }

    std::deque<QoSceneInstance> instances;
    std::vector<QoSceneSpecialEntry> entries;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    std::vector<uint8_t> clip;
    ZuboSpecialList specials;
    ZuboSpecial* door = nullptr;
    GameAnimSys* sys = nullptr;
};

TEST_F(GizmoSpecialTest, SwitchedOnItPlaysForwardsAndFinishedItPlaysBack) {
    // The bare name finds the scene's "boo_door", while the gizmo itself is named with "qaz_".
    auto* g = static_cast<GizmoSpecial*>(GizmoSpecial_FindOrCreate(&world, "door"));
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "qaz_door");
    ASSERT_NE(g->animSet, nullptr);
    EXPECT_EQ(g->animSet->objectCount, 1);
    EXPECT_EQ(g->position.x, door->GetPosition().x) << "placed at its special";
    // The look-up ignores case and gives back the existing gizmo instead of making a second one.
    EXPECT_EQ(GizmoSpecial_FindOrCreate(&world, "DOOR"), g);
    EXPECT_STREQ(g->GetOutputName(0), "AtEnd");
    EXPECT_STREQ(g->GetOutputName(1), "NotAtStart");
    EXPECT_EQ(g->GetOutputName(2), nullptr);

    EXPECT_EQ(g->GetOutput(0, 0) + g->GetOutput(1, 0), 0) << "at its start";
    Gizmo_Activate(world.gizmos, g, 1);
    // Two frames stop the clip between its ends, the one state where NotAtStart is 1 and AtEnd
    // still 0.
    Frames(2.0f);
    EXPECT_EQ(g->GetOutput(1, 0), 1) << "away from its start";
    EXPECT_EQ(g->GetOutput(0, 0), 0);
    Frames(2.0f * kGizmoSpecialTestClip);
    EXPECT_EQ(g->GetOutput(0, 0), 1) << "at its end";
    EXPECT_EQ(g->GetOutput(5, 0), 0);
    EXPECT_TRUE(door->IsEnabled());

    // Finishing plays it back (a test first: only a change applies).
    EXPECT_EQ(g->SetFinished(1, 1), 1);
    EXPECT_EQ(Gizmo_SetFinished(world.gizmos, g, 1, 0), 1);
    EXPECT_TRUE(g->options & kGizmoSpecialReversed);
    // It is already reversed, so the same request would change nothing and the test pass answers
    // 0.
    EXPECT_EQ(g->SetFinished(1, 1), 0);
    Frames(2.0f * kGizmoSpecialTestClip);
    EXPECT_EQ(g->GetOutput(1, 0), 0) << "back at its start";

    // Inactive: both outputs off unless the read is forced.
    SpecialGizmo_SnapAnim(g, 1);
    g->SetActive(0);
    EXPECT_FALSE(door->IsEnabled());
    EXPECT_EQ(g->GetOutput(0, 0), 0);
    // The snap left the clip at its end, and the forced read reports that although the gizmo is
    // inactive.
    EXPECT_EQ(g->GetOutput(0, 1), 1);
    g->SetVisible(0);
    EXPECT_EQ(GameAnimSet_GetVisibleState(g->animSet), 0);
    g->Init(&world);
    EXPECT_EQ(g->flags & (kGizmoActive | kGizmoVisible), kGizmoActive | kGizmoVisible);
    EXPECT_FALSE(g->options & kGizmoSpecialReversed);

    // No special of the name, no gizmo; the level special without a set of
    // its own answers nothing.
    EXPECT_EQ(GizmoSpecial_FindOrCreate(&world, "crane"), nullptr);
    // Neither a gizmo of another kind nor null may be touched here; the check is that both calls
    // return.
    SpecialGizmo_PlayAnim(AddPlain("plain"), 1.0f);
    SpecialGizmo_SnapAnim(nullptr, 1);
}

// Bits for the first 256 specials; those after keep their start state.
TEST_F(GizmoSpecialTest, TheProgressBlockHoldsTheFirst256Specials) {
    GizmoManager* m = Manager(kFlowKindsSpecial);
    EXPECT_EQ(world.specialManager, m);
    // Four more than the block has bits for, so gizmos 256 to 259 show what happens past its end.
    constexpr int32_t kCount = 260;
    for (int32_t i = 0; i < kCount; ++i) {
        auto* g = static_cast<GizmoSpecial*>(m->AddGizmo(&world, nullptr, 0, 0));
        ASSERT_NE(g, nullptr);
        // Both states are set opposite to the start state, so a gizmo that was restored differs
        // from one that was merely reset.
        g->flags &= uint16_t(~kGizmoActive);
        g->options |= kGizmoSpecialReversed;
    }
    // 16 words: 0 to 7 hold the active bits and 8 to 15 the reversed bits, 8 * 32 = 256 of each.
    uint32_t block[kGizmoSpecialProgressBytes / 4];
    m->StoreProgress(&world, block);
    for (int32_t w = 0; w < 8; ++w) {
        EXPECT_EQ(block[w], 0u) << w;
        EXPECT_EQ(block[8 + w], ~0u) << w;
    }
    m->RestoreProgress(&world, block);
    int32_t i = 0;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next(), ++i) {
        const bool kept = i < kGizmoSpecialProgressEntries;
        EXPECT_EQ((g->flags & kGizmoActive) != 0, !kept) << i;
        EXPECT_EQ((static_cast<GizmoSpecial*>(g)->options & kGizmoSpecialReversed) != 0, kept) << i;
    }
    // Without a block every special starts again: active, forwards.
    m->RestoreProgress(&world, nullptr);
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next())
        EXPECT_EQ(g->flags & kGizmoActive, kGizmoActive);
    // The default block says active and forwards: ones in the first half, zeros in the second.
    GizmoSpecial_ResetProgress(&world, block);
    EXPECT_EQ(block[0], ~0u);
    EXPECT_EQ(block[15], 0u);
}

}  // namespace
