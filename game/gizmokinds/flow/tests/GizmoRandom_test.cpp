// Random gizmos: the draw, the bands of chances and the selected output.
#include "flowkinds_support.h"

#include "game/gizmokinds/flow/GizmoRandom.h"
#include "game/gizmos/GizFind.h"

namespace {

using GizmoRandomTest = FlowKindsTest;

TEST(GizmoRandomDraw, RunsFromOneToAHundred) {
    EXPECT_EQ(GizmoRandom_Draw(0), 1);
    EXPECT_EQ(GizmoRandom_Draw(655), 1);
    EXPECT_EQ(GizmoRandom_Draw(656), 2);
    EXPECT_EQ(GizmoRandom_Draw(32767), 50);
    EXPECT_EQ(GizmoRandom_Draw(65534), 100);
    EXPECT_EQ(GizmoRandom_Draw(65535), 100);
}

TEST(GizmoRandomDraw, BandsShareTheirEndsAndTheFirstWins) {
    const int32_t halves[] = {50, 50};
    const int32_t short3[] = {10, 0, 20};
    const int32_t negative[] = {-0x7FFFFFFF, -0x7FFFFFFF, 5};
    struct Case {
        const int32_t* chances;
        int32_t count;
        int32_t draw;
        int32_t picked;
    };
    const Case cases[] = {
        {halves, 2, 1, 0},      {halves, 2, 50, 0},  {halves, 2, 51, 1},
        {halves, 2, 100, 1},    {halves, 0, 40, -1},  // no outputs: none is ever on
        {short3, 3, 10, 0},                           // the end of the first band
        {short3, 3, 11, 2},                           // a chance of 0 is never picked
        {short3, 3, 30, 2},     {short3, 3, 31, -1},  // the chances run out
        {negative, 3, 100, -1},                       // sums past 32 bits stay exact
    };
    for (const Case& c : cases)
        EXPECT_EQ(GizmoRandom_Pick(c.chances, c.count, c.draw), c.picked)
            << c.count << " outputs, draw " << c.draw;
}

TEST_F(GizmoRandomTest, SwitchingOnSelectsOneOutputUntilSwitchedOff) {
    const int32_t chances[] = {50, 50};
    GizmoRandom* r = GizmoRandom_Create(world.gizmos, 2, chances, "coin");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->selected, -1);
    EXPECT_EQ(r->GetOutputCount(), 2);
    EXPECT_STREQ(r->GetOutputName(1), "Random Output");
    int32_t seen[2] = {};
    for (int32_t i = 0; i < 40; ++i) {
        Gizmo_Activate(world.gizmos, r, 1);
        ASSERT_TRUE(r->selected == 0 || r->selected == 1);
        EXPECT_EQ(r->GetOutput(r->selected, 0), 1);
        EXPECT_EQ(r->GetOutput(1 - r->selected, 0), 0);
        ++seen[r->selected];
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    // Off: the selection stays but no output is on, forced or not.
    const int32_t kept = r->selected;
    r->SetActive(0);
    EXPECT_EQ(r->selected, kept);
    EXPECT_EQ(r->GetOutput(kept, 1), 0);

    // A copy takes the outputs and chances; nothing without a world.
    GizmoManager* m = Manager(kFlowKindsRandom);
    auto* copy = static_cast<GizmoRandom*>(m->CloneGizmo(&world, r, nullptr, 0, 0, 0, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->outputCount, 2);
    EXPECT_EQ(copy->chances[1], 50);
    EXPECT_EQ(m->CloneGizmo(nullptr, r, nullptr, 0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(m->CreateProgress(&world), nullptr) << "no progress record";
}

}  // namespace
