// Spline wandering: building the level's wander splines, the words of
// "FollowSpline", the choice of the next point and its timers, and the cost
// of a walk: one camera test per spline user and frame.
#include "game/ai/WanderSplines.h"

#include "game/ai/tests/hubfixture.h"
#include "game/maths/gamemaths.h"

#include <cmath>

namespace {

using hubtest::Words;

class WanderSplinesTest : public hubtest::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        GameRandom_Reset();
        for (int32_t i = 0; i < 80; ++i)
            line[i] = {float(i), 0.0f, 0.0f};
    }
    void AddSource(const char* name, int32_t points, int32_t type = kLevelSplineWander) {
        splineSupport.Add(&world, type, name, points, line);
    }
    // A spline "Walk" whose points are placed exactly (the random placement
    // on the source's segments is replaced).
    WanderSpline* Placed(std::initializer_list<QoVec> points) {
        AddSource("Walk", int32_t(points.size()) + 2);
        WanderSplines_Build(&world);
        WanderSpline* w = WanderSplines_Find("walk");
        int32_t i = 0;
        for (const QoVec& p : points)
            w->points[i++] = {p.x, p.y, p.z, 0u};
        return w;
    }
    // Every point's bits refreshed once.
    static void RefreshAll(WanderSpline* w) {
        for (int32_t i = 0; i < w->pointCount; ++i)
            WanderSplines_RefreshPoint(w);
    }
    FollowSplineState State(GameObject* own) { return WanderSplines_State(&own->ai.script); }

    QoVec line[80] = {};
    LevelSplinesSupport splineSupport;
};

// 4 source points give 2, 3 or fewer are skipped, more than 65 give 63;
// each point lies on its source segment; other types are not collected.
TEST_F(WanderSplinesTest, BuildingTheSetFromTheLevelsSplines) {
    AddSource("Short", 3);
    AddSource("Four", 4);
    AddSource("Other", 10, kLevelSplineWander + 1);
    AddSource("Long", 70);
    AddSource(nullptr, 5);
    WanderSplineSet* set = WanderSplines_Build(&world);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(WanderSplines_Find("Short"), nullptr);
    EXPECT_EQ(WanderSplines_Find("Other"), nullptr);
    EXPECT_EQ(WanderSplines_Find(nullptr), nullptr);
    const WanderSpline* four = WanderSplines_Find("FOUR");
    const WanderSpline* lng = WanderSplines_Find("long");
    ASSERT_TRUE(four && lng);
    EXPECT_EQ(four, &set->splines[0]);
    EXPECT_EQ(four->pointCount, 2);
    EXPECT_TRUE(four->valid);
    EXPECT_EQ(lng->pointCount, 63);
    for (int32_t i = 0; i < lng->pointCount; ++i) {
        EXPECT_GE(lng->points[i].x, float(i));
        EXPECT_LE(lng->points[i].x, float(i + 1));
    }
    // Built once per level: the same level keeps it, another rebuilds it.
    world.editorSplines = nullptr;
    world.editorSplineCount = 0;
    EXPECT_NE(WanderSplines_Find("Four"), nullptr);
    WanderSplines_Build(&world);
    EXPECT_NE(WanderSplines_Find("Four"), nullptr);
    world.levelIndex = 9;
    WanderSplines_Build(&world);
    EXPECT_EQ(WanderSplines_Find("Four"), nullptr);
    WanderSplines_Free();
    EXPECT_EQ(WanderSplines_Get(), nullptr);
}

// The words: "randomangle=" as a byte of 256 angle units (at most 128),
// the other bytes clamped to 0..255; a word serves the key it holds
// earliest, so a value holding another key is not read as that key.
TEST_F(WanderSplinesTest, WordsOfTheStep) {
    AddSource("Walk", 6);
    GameObject* own = Char(0, hubtest::kWalker, 2.0f, 3.0f);
    struct Case {
        const char* word;
        uint8_t angle, avoid, screen, close, range;
    } cases[] = {
        {"norandom", 35, 0, 0, 0, 0},
        {"randomangle=360", 128, 0, 0, 0, 0},
        {"randomangle=90", 64, 0, 0, 0, 0},
        {"randomangle=-30", 0, 0, 0, 0, 0},
        {"randomangle=99999999999999", 128, 0, 0, 0, 0},
        {"avoidplayer=300", 35, 255, 0, 0, 0},
        {"stayonscreen=-5", 35, 0, 0, 0, 0},
        {"stayonscreen=40", 35, 0, 40, 0, 0},
        {"closerange=7", 35, 0, 0, 7, 0},
        {"range=12", 35, 0, 0, 0, 12},
        {"range=8avoidplayer=9", 35, 0, 0, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Words words{"spline=Walk", c.word, "GetSplineFromLocator"};
        EXPECT_EQ(Act("FollowSpline", own, words), 0);
        const FollowSplineState s = State(own);
        EXPECT_EQ(s.randomAngle, c.angle);
        EXPECT_EQ(s.avoidPlayer, c.avoid);
        EXPECT_EQ(s.stayOnScreen, c.screen);
        EXPECT_EQ(s.closeRange, c.close);
        EXPECT_EQ(s.range, c.range);
        EXPECT_EQ(s.current, kWanderNoPoint);
        EXPECT_EQ(s.target.x, 2.0f);
        EXPECT_EQ(s.target.z, 3.0f);
        EXPECT_NE(s.spline, nullptr);
    }
    Words run{"spline=walk", "RUN"};
    own->ai.moveMode = 1;
    Act("FollowSpline", own, run);
    EXPECT_EQ(own->ai.moveMode, 0);
}

// Without a spline (an unknown name, none in the level, or a bus stop that
// names none) the step finishes on its second call.
TEST_F(WanderSplinesTest, WithoutASplineTheSecondCallFinishes) {
    AddSource("Walk", 6);
    GameObject* own = Char(0, hubtest::kWalker);
    for (const char* word : {"spline=Nowhere", "spline=frombusstop", "spline=fromcurrentbusstop",
                             "spline=fromlocatorname", "range=3"}) {
        Words words{word};
        EXPECT_EQ(Act("FollowSpline", own, words), 0) << word;
        EXPECT_EQ(Act("FollowSpline", own, words, 0), 1) << word;
    }
    EXPECT_EQ(Act("FollowSpline", nullptr, Words{"spline=Walk"}), 1);
}

// The bus stop's wander spline and the creature's locator name the spline.
TEST_F(WanderSplinesTest, SplinesNamedByTheBusStopOrTheLocator) {
    AddSource("Loc4", 6);
    AddSource("Harbour", 6);
    GameObject* own = Char(0, hubtest::kWalker);
    Act("BusStop", own, Words{"area=Area1", "wanderspline=Harbour", "locator=Loc1"});
    Act("FollowSpline", own, Words{"spline=frombusstop"});
    EXPECT_EQ(State(own).spline, WanderSplines_Find("Harbour"));
    Act("FollowSpline", own, Words{"spline=FromCurrentBusStop"});
    EXPECT_EQ(State(own).spline, WanderSplines_Find("Harbour"));
    own->ai.script.locator = &locators[4];
    Act("FollowSpline", own, Words{"spline=fromlocatorname"});
    EXPECT_EQ(State(own).spline, WanderSplines_Find("Loc4"));
}

// Straight ahead wins; an occupied point counts ten times worse; a point
// within the close range and the current point never count.
TEST_F(WanderSplinesTest, ChoosingThePointAhead) {
    WanderSpline* w = Placed({{0, 0, 5}, {5, 0, 0}, {0, 0, -5}, {0.2f, 0, 0.2f}});
    GameObject* own = Char(0, hubtest::kWalker);
    own->heading = 0;  // facing +z
    Words words{"spline=Walk", "randomangle=0"};
    Act("FollowSpline", own, words);
    EXPECT_EQ(Act("FollowSpline", own, words, 0), 0);
    EXPECT_EQ(State(own).current, 0);
    EXPECT_FLOAT_EQ(own->ai.goalPoint.z, 5.0f);
    EXPECT_FLOAT_EQ(State(own).timer, kWanderChoiceTime);

    // Someone stands on the point ahead: 5 x 10 is worse than the side point's 20.
    GameObject* other = Char(1, hubtest::kBird, 0.0f, 5.0f);
    other->onScreen = 1;
    other->locatorsPosed = 1;
    Act("FollowSpline", own, words);
    RefreshAll(w);
    EXPECT_TRUE(w->points[0].flags & kWanderPointOccupied);
    Act("FollowSpline", own, words, 0);
    EXPECT_EQ(State(own).current, 1);
    // Only when every other point is more than ten times worse.
    w->points[1] = {30.0f, 0.0f, 0.0f, 0u};  // 4 x 30 = 120 > 50
    w->points[2] = {0.0f, 0.0f, -30.0f, 0u};
    Act("FollowSpline", own, words);
    RefreshAll(w);
    Act("FollowSpline", own, words, 0);
    EXPECT_EQ(State(own).current, 0);
    // A character off screen, or without posed locators, occupies nothing.
    other->onScreen = 0;
    RefreshAll(w);
    EXPECT_FALSE(w->points[0].flags & kWanderPointOccupied);
}

// "randomangle=360" spreads the heading by up to a quarter turn to either
// side: a point straight behind is never ahead, a point to the side is
// chosen on some walks and not on others.
TEST_F(WanderSplinesTest, RandomAngleSpreadsTheHeading) {
    Placed({{0, 0, 10}, {10, 0, 0}, {0, 0, -11}});
    GameObject* own = Char(0, hubtest::kWalker);
    Words words{"spline=Walk", "randomangle=360"};
    int32_t picks[3] = {};
    for (int32_t walk = 0; walk < 200; ++walk) {
        Act("FollowSpline", own, words);
        Act("FollowSpline", own, words, 0);
        ++picks[State(own).current];
    }
    EXPECT_GT(picks[0], 0);
    EXPECT_GT(picks[1], 0);
    EXPECT_EQ(picks[2], 0);
}

// The next point is chosen within the close range of the target (squared
// horizontal distance below 0.8 x 0.15 by default), or when the 6 s run out.
TEST_F(WanderSplinesTest, ArrivalAndTheChoiceTimer) {
    Placed({{0, 0, 5}, {0, 0, 10}, {5, 0, 5}});
    GameObject* own = Char(0, hubtest::kWalker);
    Words words{"spline=Walk", "randomangle=0"};
    Act("FollowSpline", own, words);
    Act("FollowSpline", own, words, 0, 0.5f);
    ASSERT_EQ(State(own).current, 0);
    struct Case {
        float z;
        bool chosen;
    } cases[] = {{5.36f, false}, {5.34f, true}};  // 0.36^2 = 0.1296, 0.34^2 = 0.1156
    for (const Case& c : cases) {
        Act("FollowSpline", own, words);
        Act("FollowSpline", own, words, 0, 0.5f);  // current 0 again, from the origin
        own->pos = {0.0f, 0.0f, c.z};
        Act("FollowSpline", own, words, 0, 0.5f);
        EXPECT_EQ(State(own).current != 0, c.chosen) << c.z;
        own->pos = {};
    }
    // "closerange=5": 0.5, so within sqrt(0.4) of the target.
    Words close{"spline=Walk", "randomangle=0", "closerange=5"};
    Act("FollowSpline", own, close);
    Act("FollowSpline", own, close, 0, 0.5f);
    ASSERT_EQ(State(own).current, 0);
    own->pos = {0.0f, 0.0f, 4.4f};
    Act("FollowSpline", own, close, 0, 0.5f);
    EXPECT_NE(State(own).current, 0);

    // Far from the target: after 6 s a new choice is made.
    own->pos = {};
    Act("FollowSpline", own, words);
    Act("FollowSpline", own, words, 0, 0.5f);
    ASSERT_EQ(State(own).current, 0);
    own->pos = {0.0f, 0.0f, -50.0f};
    int32_t calls = 0;
    while (State(own).current == 0 && calls < 100) {
        Act("FollowSpline", own, words, 0, 0.5f);
        ++calls;
    }
    EXPECT_EQ(calls, 12);
}

// A near player (closer than the spacing) makes points towards it worse.
TEST_F(WanderSplinesTest, AvoidingTheNearerPlayer) {
    Placed({{0, 0, 5}, {0, 0, -5.5f}});
    GameObject* own = Char(0, hubtest::kWalker);
    own->heading = 0;
    own->ai.moveRadius = 4.0f;
    Player(0, 1, hubtest::kHero, 0.0f, 2.0f);  // in front, within the spacing
    Words plain{"spline=Walk", "randomangle=0"};
    Act("FollowSpline", own, plain);
    Act("FollowSpline", own, plain, 0);
    EXPECT_EQ(State(own).current, 0);
    // Ahead: t = 2, x (4 x 2 x 255/256 + 1): 5 x 8.97 against 5.5 x 7.
    Words avoid{"spline=Walk", "randomangle=0", "avoidplayer=255"};
    Act("FollowSpline", own, avoid);
    Act("FollowSpline", own, avoid, 0);
    EXPECT_EQ(State(own).current, 1);
    // Beyond the spacing the player is ignored.
    own->ai.moveRadius = 1.5f;
    Act("FollowSpline", own, avoid);
    Act("FollowSpline", own, avoid, 0);
    EXPECT_EQ(State(own).current, 0);
}

// Each user refreshes one point per frame: one camera test each, however
// many points the spline has.
TEST_F(WanderSplinesTest, OneCameraTestPerSplineUserAndFrame) {
    AddSource("Walk", 65);
    GameObject* a = Char(0, hubtest::kWalker);
    GameObject* b = Char(1, hubtest::kBird, 3.0f, 0.0f);
    Words words{"spline=Walk"};
    Act("FollowSpline", a, words);
    Act("FollowSpline", b, words);
    const WanderSpline* w = WanderSplines_Find("Walk");
    ASSERT_NE(w, nullptr);
    const int32_t before = View_SphereTests;
    for (int32_t frame = 1; frame <= 10; ++frame) {
        Act("FollowSpline", a, words, 0);
        Act("FollowSpline", b, words, 0);
        EXPECT_EQ(View_SphereTests - before, 2 * frame);
    }
    EXPECT_EQ(w->scanIndex, 20);
    // The scan wraps after the last point.
    for (int32_t i = 0; i < 43; ++i)
        WanderSplines_RefreshPoint(const_cast<WanderSpline*>(w));
    EXPECT_EQ(w->scanIndex, 0);
}

}  // namespace
