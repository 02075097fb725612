// Timer gizmos: their duration at each switch-on, the countdown and "Ping",
// their saved progress, copies and the look-up by name.
#include "flowkinds_support.h"

#include "game/gizmokinds/flow/GizmoTimer.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"

#include <cmath>
#include <limits>

namespace {

constexpr float kGizmoTimerTestFrame = 1.0f / 30.0f;

class GizmoTimerTest : public FlowKindsTest {
protected:
    GizmoTimer* Make(float a, float b, int32_t random = 0, const char* name = "clock") {
        return GizmoTimer_Create(world.gizmos, a, b, random, name);
    }
};

// The timer line's values as range and duration; the random seed is the
// game's start seed.
TEST_F(GizmoTimerTest, EachSwitchOnDrawsItsDuration) {
    struct Case {
        float a, b;
        int32_t random;
        float minimum, maximum;
        bool pingsAtOnce;
    };
    const Case cases[] = {
        {4.0f, 0.0f, 0, 0.0f, 4.0f, false},     // one number: always that long
        {4.0f, 0.0f, 1, 0.0f, 4.0f, false},     // with RandomTime: 0 to 4
        {1.0f, 3.0f, 2, 1.0f, 3.0f, false},     // only bit 0 of the flag counts
        {0.0f, 0.0f, 0, 0.0f, 0.0f, true},      // no time at all
        {-3.0f, -1.0f, 0, -3.0f, -1.0f, true},  // a maximum below 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.random);
        GizmoTimer* t = Make(c.a, c.b, c.random);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->minTime, c.minimum);
        EXPECT_EQ(t->maxTime, c.maximum);
        EXPECT_EQ(t->timeLeft, 0.0f) << "unset time left";
        const bool random = (c.random & 1) != 0;
        t->SetActive(0);  // as the flow graph's reset leaves it
        float drawn[2];
        for (float& d : drawn) {
            EXPECT_EQ(Gizmo_Activate(world.gizmos, t, 1), 2);
            d = t->timeLeft;
            EXPECT_GE(d, c.minimum);
            EXPECT_LE(d, c.maximum);
            if (!random) {
                EXPECT_EQ(d, c.maximum);
            }
            EXPECT_EQ(t->GetOutput(0, 0), c.pingsAtOnce ? 1 : 0);
            EXPECT_TRUE(t->flags & kGizmoVisible);
            // Switching off rewinds too.
            t->timeLeft = -5.0f;
            t->SetActive(0);
            EXPECT_GE(t->timeLeft, c.minimum);
            EXPECT_LE(t->timeLeft, c.maximum);
            EXPECT_EQ(t->GetOutput(0, 1), 0) << "off: no Ping, forced or not";
        }
        if (random) {
            EXPECT_NE(drawn[0], drawn[1]) << "every switch-on draws again";
        }
    }
}

TEST_F(GizmoTimerTest, TheManagerCountsDownAndPingComesOnceTimeIsOut) {
    GizmoTimer* on = Make(2.0f, 0.0f);
    GizmoTimer* off = Make(2.0f, 0.0f, 0, "other");
    on->SetActive(1);
    off->SetActive(0);
    GizmoManager* m = Manager(kFlowKindsTimer);
    int32_t frames = 0;
    while (!on->GetOutput(0, 0) && frames < 1000) {
        m->Update(&world, kGizmoTimerTestFrame);
        ++frames;
    }
    EXPECT_NEAR(frames, 60, 1);
    EXPECT_STREQ(on->GetOutputName(3), "Ping");
    EXPECT_EQ(on->GetOutputCount(), 1);
    // An inactive timer counts down as well but never pings.
    EXPECT_EQ(off->timeLeft, on->timeLeft);
    EXPECT_EQ(off->GetOutput(0, 1), 0);
    // Run out, it stays at most a frame below 0.
    const float out = on->timeLeft;
    EXPECT_LT(out, 0.0f);
    EXPECT_GT(out, -kGizmoTimerTestFrame);
    m->Update(&world, kGizmoTimerTestFrame);
    EXPECT_EQ(on->timeLeft, out);

    // Switched on again: a fresh countdown from the whole duration.
    on->SetActive(1);
    EXPECT_EQ(on->timeLeft, 2.0f);
    EXPECT_EQ(on->GetOutput(0, 0), 0);
}

TEST_F(GizmoTimerTest, ProgressKeepsBitsAndWholeSecondsLeft) {
    EXPECT_EQ(Manager(kFlowKindsTimer)->CreateProgress(&world), nullptr) << "no timers, no record";
    struct Case {
        float left;
        int32_t stored;
    };
    const Case cases[] = {
        {300.2f, 255},  // kept as the most a byte holds, not its low 8 bits (45)
        {2.5f, 3},
        {2.0f, 2},
        {0.01f, 1},
        {0.0f, 0},
        {-0.02f, 0},  // run out
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e30f, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GizmoTimer_StoredSeconds(c.left), c.stored) << c.left;

    GizmoTimer* longOne = Make(400.0f, 0.0f, 0, "long");
    GizmoTimer* expired = Make(1.0f, 0.0f, 0, "expired");
    GizmoTimer* idle = Make(1.0f, 0.0f, 0, "idle");
    longOne->SetActive(1);
    longOne->timeLeft = 300.2f;
    expired->SetActive(1);
    expired->timeLeft = -0.02f;
    idle->SetActive(0);
    idle->SetVisible(0);
    GizmoManager* m = Manager(kFlowKindsTimer);
    auto* record = static_cast<GizmoProgress*>(m->CreateProgress(&world));
    ASSERT_NE(record, nullptr);
    m->StoreProgress(&world, record);
    m->RestoreProgress(&world, record);
    EXPECT_EQ(longOne->timeLeft, 255.0f);
    EXPECT_EQ(expired->timeLeft, 0.0f);
    EXPECT_EQ(expired->GetOutput(0, 0), 1) << "an expired active timer still pings";
    EXPECT_FALSE(idle->flags & (kGizmoActive | kGizmoVisible));
    EXPECT_TRUE(longOne->flags & kGizmoVisible);

    // The defaults: both bit arrays set, the seconds 0.
    GizmoTimer_ResetProgress(&world, record);
    m->RestoreProgress(&world, record);
    EXPECT_TRUE((idle->flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible));
    EXPECT_EQ(longOne->timeLeft, 0.0f);
    delete record;

    // Without a record: invisible, inactive, no time.
    m->RestoreProgress(&world, nullptr);
    for (GizmoTimer* t : {longOne, expired, idle}) {
        EXPECT_FALSE(t->flags & (kGizmoActive | kGizmoVisible));
        EXPECT_EQ(t->timeLeft, 0.0f);
    }
}

TEST_F(GizmoTimerTest, CopiesAndTheLookUpByName) {
    GizmoTimer* source = Make(5.0f, 2.0f, 1, "Tick");
    ASSERT_NE(source, nullptr);
    GizmoManager* m = Manager(kFlowKindsTimer);
    const QoVec at = {1.0f, 2.0f, 3.0f};
    auto* copy =
        static_cast<GizmoTimer*>(m->CloneGizmo(&world, source, &at, 0, 0x4000, 0, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->maxTime, 5.0f);
    EXPECT_EQ(copy->minTime, 2.0f);
    EXPECT_EQ(copy->options & kGizmoTimerRandomTime, 1);
    EXPECT_EQ(copy->position.y, 2.0f);
    EXPECT_EQ(copy->angleY, 0x4000);
    EXPECT_EQ(m->CloneGizmo(nullptr, source, &at, 0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(m->CloneGizmo(&world, nullptr, &at, 0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(m->CloneGizmo(&world, AddPlain("plain"), &at, 0, 0, 0, nullptr), nullptr);

    EXPECT_EQ(GizmoTimer_FindByName(m, "TICK"), source);
    EXPECT_EQ(GizmoTimer_FindByName(m, "tock"), nullptr);
    EXPECT_EQ(GizmoTimer_FindByName(m, nullptr), nullptr);
    EXPECT_EQ(GizmoTimer_FindByName(Manager(kFlowKindsPlain), "plain"), nullptr);
    // The kind keeps no .giz data.
    EXPECT_EQ(m->LoadSection(&world, 11), 1);
    EXPECT_EQ(m->SaveSection(nullptr, 11), 0);
}

}  // namespace
