// The portal gizmo kind: one gizmo per numbered portal of the level scene,
// the portal switch, finishing, and the open states kept as progress.
#include "game/gizmokinds/scenes/GizmoPortal.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qozone.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/gizmomanager.h"
#include "scenes_support.h"

#include <memory>

namespace {

// Fixture with a level scene of four portals. The gizmos keep pointers into the portals array, so
// the array has to outlive them; the base TearDown destroys the gizmos while the fixture's members
// still exist.
struct GizmoPortalTest : ScenesTest {
    std::unique_ptr<QoScene> scene = std::make_unique<QoScene>();
    std::unique_ptr<QoSceneDrawBlock> draw = std::make_unique<QoSceneDrawBlock>();
    QoScenePortal portals[4] = {};

    // Only the scene is prepared here. Each test calls PostLoad itself, because that is the step
    // that makes the gizmos, and one test needs it to run without a scene.
    void SetUp() override {
        ScenesTest::SetUp();
        // Numbers 3, 0, 5 and 3 again.
        const int8_t numbers[4] = {3, 0, 5, 3};
        for (int32_t i = 0; i < 4; ++i)
            portals[i].group = numbers[i];
        draw->portals = portals;
        draw->portalCount = 4;
        scene->draw = draw.get();
        world.levelScene = scene.get();
    }
    void TearDown() override {
        world.levelScene = nullptr;
        ScenesTest::TearDown();
    }
    GizmoManager* Portals() const { return Manager(kScenesPortal); }
    // Walks i steps from the head of the list and gives null past its end. The list follows the
    // order of the scene's portals.
    GizmoPortal* At(int32_t i) const {
        GizmoBase* g = Portals()->gizmos.Head();
        while (g && i-- > 0)
            g = g->Next();
        return static_cast<GizmoPortal*>(g);
    }
};

TEST_F(GizmoPortalTest, EveryNumberedPortalGetsAGizmoNamedAfterItsNumber) {
    Portals()->PostLoad(&world);
    // Number 0 means no gizmo, so four portals give three: gizmos 0, 1 and 2 stand for portals 0,
    // 2 and 3.
    ASSERT_EQ(Portals()->gizmos.GetCount(), 3);
    const char* names[3] = {"portal_3", "portal_5", "portal_3"};
    // Two portals share the number 3 and therefore a name, yet each gizmo must point at its own
    // record.
    QoScenePortal* records[3] = {&portals[0], &portals[2], &portals[3]};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(At(i)->name, names[i]);
        EXPECT_EQ(At(i)->portal, records[i]);
        EXPECT_TRUE(At(i)->IsDynamic() || (At(i)->flags & kGizmoDynamic));
    }
    // Nothing is saved for this kind, as PostLoad makes its gizmos from the scene.
    EXPECT_EQ(Portals()->SaveSection(nullptr, 0), 0);
}

TEST_F(GizmoPortalTest, SwitchingAndFinishingOpenAndCloseThePortal) {
    Portals()->PostLoad(&world);
    GizmoPortal* g = At(0);
    EXPECT_STREQ(g->GetOutputName(4), "Active");
    g->SetActive(1);
    // The switch is written through to the scene's portal record, not just to the gizmo's own
    // flags.
    EXPECT_EQ(portals[0].state & kQoPortalOpen, 1u);
    EXPECT_EQ(g->GetOutput(0, 0), 1);
    g->SetActive(0);
    EXPECT_EQ(portals[0].state, 0u);
    EXPECT_EQ(g->flags & kGizmoActive, 0);
    EXPECT_EQ(g->GetOutput(3, 0), 0);
    // A second argument of 1 only asks whether the change is possible. Finishing is refused when
    // the portal is already closed, while undoing it is answered with 1 whether the portal is open
    // or not.
    struct Case {
        bool open;
        int finished;
        int answer;
    } tests[] = {{false, 1, 0}, {true, 1, 1}, {false, 0, 1}, {true, 0, 1}};
    for (const Case& c : tests) {
        portals[0].state = c.open ? uint32_t(kQoPortalOpen) : 0u;
        EXPECT_EQ(g->SetFinished(c.finished, 1), c.answer) << c.open << " " << c.finished;
        EXPECT_EQ((portals[0].state & kQoPortalOpen) != 0, c.open) << "a test changes nothing";
    }
    // With 0 as the second argument the change is made. The last case left the portal open, so
    // finishing has something to close, and undoing opens it again.
    g->SetFinished(1, 0);
    EXPECT_EQ(portals[0].state, 0u);
    g->SetFinished(0, 0);
    EXPECT_EQ(portals[0].state & kQoPortalOpen, 1u);
}

TEST_F(GizmoPortalTest, OpenStatesAreKeptAndRestoredAfterThePortalReset) {
    Portals()->PostLoad(&world);
    At(0)->SetActive(1);
    At(1)->SetActive(0);
    At(2)->SetActive(1);
    std::unique_ptr<GizmoProgress> progress(
        static_cast<GizmoProgress*>(Portals()->CreateProgress(&world)));
    ASSERT_NE(progress, nullptr);
    Portals()->StoreProgress(&world, progress.get());
    // Turns the stored pattern open, closed, open into its opposite, so the restore has to change
    // every one of the three portals to pass.
    for (int32_t i = 0; i < 3; ++i)
        At(i)->SetActive(i == 1);
    Portals()->RestoreProgress(&world, progress.get());
    EXPECT_EQ(portals[0].state & kQoPortalOpen, 1u);
    EXPECT_EQ(portals[2].state, 0u);
    EXPECT_EQ(portals[3].state & kQoPortalOpen, 1u);
    // The restore brings back the gizmo's active flag along with the portal's state.
    EXPECT_EQ(At(1)->flags & kGizmoActive, 0);
    // Without a record every portal opens; without a scene nothing happens.
    Portals()->RestoreProgress(&world, nullptr);
    EXPECT_EQ(portals[2].state & kQoPortalOpen, 1u);
    world.levelScene = nullptr;
    // The gizmo still reaches its portal through its own pointer. Closing it first makes the next
    // check count: a restore without a record would open it, as just seen, if the scene were
    // there.
    At(1)->SetActive(0);
    Portals()->RestoreProgress(&world, nullptr);
    EXPECT_EQ(portals[2].state, 0u);
}

TEST_F(GizmoPortalTest, ALevelWithoutASceneLeavesTheKindEmpty) {
    world.levelScene = nullptr;
    Portals()->PostLoad(&world);
    EXPECT_EQ(Portals()->gizmos.GetCount(), 0);
    // With no scene there is no progress record either, so callers of CreateProgress have to
    // accept null.
    EXPECT_EQ(Portals()->CreateProgress(&world), nullptr);
}

}  // namespace
