// The hub's bus stops: filling stops and homes from "BusStop" words, the
// current stop and its re-choice every second, the level-change free, the
// bus-stop conditions and "GotoBusStopArea".
#include "game/ai/BusStops.h"

#include "game/ai/HubCreatures.h"
#include "game/ai/PurchaseSys.h"
#include "game/ai/tests/hubfixture.h"
#include "game/levels/leveldata.h"

namespace {

using hubtest::Words;

class BusStopsTest : public hubtest::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        AIGame_LevelTypes = level;
    }
    void TearDown() override {
        AIGame_LevelTypes = nullptr;
        HubFixture::TearDown();
    }
    // "BusStop area=AreaN wanderspline=... locator=LocN" by its own character.
    int32_t AddStop(int32_t area, const char* spline, int32_t locator) {
        const std::string a = "area=Area" + std::to_string(area);
        const std::string w = std::string("wanderspline=") + spline;
        const std::string l = "locator=Loc" + std::to_string(locator);
        Words words{a.c_str(), w.c_str(), l.c_str()};
        return Act("BusStop", Char(7, hubtest::kHero), words);
    }

    // Hero, Pilot, Walker, Bird.
    const AIGameTypeListEntry level[5] = {{0, 0}, {1, 0}, {2, 0}, {5, 0}, {-1, 0}};
};

TEST_F(BusStopsTest, HomesBeforeAnyStopAssignNothingButCreateTheSet) {
    EXPECT_EQ(BusStops_Get(), nullptr);
    EXPECT_EQ(Act("BusStop", Char(0, hubtest::kHero), Words{"creature=Walker", "home=Area1"}), 1);
    ASSERT_NE(BusStops_Get(), nullptr);
    EXPECT_EQ(BusStops_Get()->homeCount, 0);
    EXPECT_EQ(BusStops_Get()->levelNumber, 3);
    EXPECT_EQ(BusStops_GetCurrentStop(), nullptr);
    for (const BusStopHome& h : BusStops_Get()->homes)
        EXPECT_EQ(h.type, -1);
    EXPECT_EQ(Act("BusStop", Char(0, hubtest::kHero), Words{"area=Area1"}, 0), 1);  // not first
}

// The first valid stop becomes current; a stop whose area or locator is
// missing is filled but stays invalid and never becomes current; stops
// beyond the sixteenth are ignored.
TEST_F(BusStopsTest, StopsFillInOrderAndOnlyValidOnesCount) {
    AddStop(1, "SplineA", 110);  // locator "Loc110": missing
    BusStopSet* set = BusStops_Get();
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(set->stops[0].valid);
    EXPECT_STREQ(set->stops[0].areaName, "Area1");
    EXPECT_EQ(set->stops[0].area, &areas[1]);
    EXPECT_EQ(set->current, nullptr);
    AddStop(2, "SplineB", 2);  // the invalid stop's place is taken again
    EXPECT_TRUE(set->stops[0].valid);
    EXPECT_STREQ(set->stops[0].wanderSpline, "SplineB");
    EXPECT_EQ(set->stops[0].locator, &locators[2]);
    EXPECT_EQ(set->current, &set->stops[0]);
    for (int32_t i = 3; i < 20; ++i)
        AddStop(i, "S", i);
    EXPECT_EQ(set->current, &set->stops[0]);
    EXPECT_STREQ(set->stops[15].areaName, "Area17");
    for (const BusStop& s : set->stops)
        EXPECT_STRNE(s.areaName, "Area18");

    // "defaultarea=" picks a valid stop by its area name (without case) and
    // sets no area of its own.
    Act("BusStop", Char(0, hubtest::kHero),
        Words{"defaultarea=AREA5", "wanderspline=X", "locator=Loc1"});
    EXPECT_EQ(set->current, &set->stops[3]);
    EXPECT_STREQ(set->stops[3].areaName, "Area5");
}

// A word serves the key it holds earliest: a spline name holding "area="
// names the spline and leaves the area alone.
TEST_F(BusStopsTest, AValueHoldingAnotherKeyServesItsOwnKey) {
    AddStop(2, "Lane_area=9", 2);
    const BusStop* stop = BusStops_GetCurrentStop();
    ASSERT_NE(stop, nullptr);
    EXPECT_STREQ(stop->areaName, "Area2");
    EXPECT_STREQ(stop->wanderSpline, "Lane_area=9");
}

// Names from the script keep 31 characters; a home names its stop by the
// kept name.
TEST_F(BusStopsTest, LongNamesAreCutTo31Characters) {
    const std::string longName(60, 'q');
    AIRecordName_Set(areas[4].fixedName, "Area4");
    const std::string w = "wanderspline=" + longName;
    Act("BusStop", Char(0, hubtest::kHero), Words{"area=Area4", w.c_str(), "locator=Loc4"});
    const BusStop* stop = BusStops_GetCurrentStop();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(std::strlen(stop->wanderSpline), size_t(kBusStopNameChars));
    EXPECT_EQ(std::string(stop->wanderSpline), longName.substr(0, kBusStopNameChars));
}

// A home ties a type to a stop; the rows and the wander-spline choice follow
// the home for that type and the current stop for the others.
TEST_F(BusStopsTest, HomesAndTheBusStopRows) {
    AddStop(1, "SplineOne", 1);
    AddStop(2, "SplineTwo", 2);
    GameObject* walker = Char(0, hubtest::kWalker);
    GameObject* bird = Char(1, hubtest::kBird);
    GameObject* pilot = Char(2, hubtest::kPilot);
    EXPECT_EQ(Act("BusStop", walker, Words{"creature=walker", "home=area2"}), 1);
    EXPECT_EQ(Act("BusStop", walker, Words{"creature=Nobody", "home=Area1"}), 1);  // no type
    EXPECT_EQ(Act("BusStop", walker, Words{"creature=Bird", "home=Area9"}), 1);    // no stop
    EXPECT_EQ(BusStops_Get()->homeCount, 1);

    EXPECT_EQ(Cond("HasHomeBusStop", walker), 1.0f);
    EXPECT_EQ(Cond("HasHomeBusStop", bird), 0.0f);
    EXPECT_STREQ(BusStops_GetWanderSpline(walker, 1), "SplineTwo");
    EXPECT_STREQ(BusStops_GetWanderSpline(walker, 0), "SplineOne");
    EXPECT_STREQ(BusStops_GetWanderSpline(bird, 1), "SplineOne");

    struct Case {
        GameObject* who;
        int32_t area;
        float home;
        float current;
    } cases[] = {
        {walker, 2, 1.0f, 1.0f}, {walker, 1, 0.0f, 0.0f},  // its home, not the current stop
        {bird, 1, 0.0f, 1.0f},   {bird, 2, 0.0f, 0.0f},    // no home: the current stop
        {pilot, 5, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        c.who->ai.triggerAreaMask = 0;
        InArea(c.who, c.area);
        EXPECT_EQ(Cond("InHomeBusStopArea", c.who), c.home) << c.who->type->fileName << c.area;
        EXPECT_EQ(Cond("InCurrentBusStopArea", c.who), c.current)
            << c.who->type->fileName << c.area;
    }

    // "fixup": the no-home flag of every type in use follows the homes.
    data[hubtest::kBird].flagWords[3] = 0;
    data[hubtest::kWalker].flagWords[3] = kBusStopTypeNoHome | 0x1;
    EXPECT_EQ(Act("BusStop", walker, Words{"fixup"}), 1);
    EXPECT_EQ(data[hubtest::kWalker].flagWords[3], 0x1u);
    EXPECT_EQ(data[hubtest::kBird].flagWords[3], kBusStopTypeNoHome);
    EXPECT_EQ(data[hubtest::kCart].flagWords[3], 0u);  // no character of it in use
}

TEST_F(BusStopsTest, RowsWithoutStopsOrCharacters) {
    GameObject* walker = Char(0, hubtest::kWalker);
    InArea(walker, 1);
    for (const char* row : {"InHomeBusStopArea", "InCurrentBusStopArea", "HasHomeBusStop"}) {
        EXPECT_EQ(Cond(row, walker), 0.0f) << row;
        EXPECT_EQ(Cond(row, nullptr), 0.0f) << row;
    }
    EXPECT_EQ(BusStops_GetWanderSpline(walker, 1), nullptr);
    EXPECT_EQ(Act("GotoBusStopArea", walker, Words{}), 1);
    EXPECT_EQ(Act("GotoBusStopArea", nullptr, Words{}), 1);
}

// The current stop is chosen again every second by where the first
// player-controlled player stands; a set of another level is freed.
TEST_F(BusStopsTest, CurrentStopFollowsThePlayerEverySecond) {
    AddStop(1, "A", 1);
    AddStop(2, "B", 2);
    AddStop(3, "C", 3);
    BusStopSet* set = BusStops_Get();
    GameObject* p2 = Player(1, 4, hubtest::kPilot);
    InArea(p2, 3);
    InArea(p2, 2);  // two stops hold it: the first in stop order wins
    GameFrameTime = 0.25f;
    BusStops_Update(&world);  // the timer starts at 0: chosen at once
    EXPECT_EQ(set->current, &set->stops[1]);
    p2->ai.triggerAreaMask = 0;
    InArea(p2, 3);
    for (int32_t i = 0; i < 3; ++i) {
        BusStops_Update(&world);
        EXPECT_EQ(set->current, &set->stops[1]) << i;
    }
    BusStops_Update(&world);
    BusStops_Update(&world);
    EXPECT_EQ(set->current, &set->stops[2]);
    // Nobody in any stop: the current stop stays.
    p2->ai.triggerAreaMask = 0;
    for (int32_t i = 0; i < 8; ++i)
        BusStops_Update(&world);
    EXPECT_EQ(set->current, &set->stops[2]);

    // "GotoBusStopArea" walks to the current stop's locator until there is
    // no stop; the first call offers the move-mode words.
    GameObject* walker = Char(0, hubtest::kWalker);
    EXPECT_EQ(Act("GotoBusStopArea", walker, Words{"TIPTOE"}), 0);
    EXPECT_EQ(walker->ai.moveMode, 2);
    EXPECT_FLOAT_EQ(walker->ai.goalPoint.x, locators[3].position.x);
    EXPECT_FLOAT_EQ(walker->ai.goalPoint.z, locators[3].position.z);

    world.levelIndex = 4;
    BusStops_Update(&world);
    EXPECT_EQ(BusStops_Get(), nullptr);
    EXPECT_EQ(Act("GotoBusStopArea", walker, Words{}, 0), 1);
}

// In a level whose characters come from the character list, a type counts
// only when the level has its model.
TEST_F(BusStopsTest, TypeNamesInAListLevelNeedTheModel) {
    EXPECT_EQ(BusStops_TypeOfName("Bird"), 5);
    EXPECT_EQ(BusStops_TypeOfName("Cart"), -1);  // not in the level's list
    EXPECT_EQ(BusStops_TypeOfName(nullptr), -1);
    LevelData hub{};
    hub.flags = kLevelFlagHub;
    world.level = &hub;
    EXPECT_EQ(BusStops_TypeOfName("Bird"), -1);  // no model in this level
}

}  // namespace

namespace {

// A set whose level change was not seen is not added to by the next level's
// first "BusStop": that level gets a set of its own.
TEST_F(BusStopsTest, TheNextLevelsFirstBusStopStartsANewSet) {
    AddStop(1, "Old", 1);
    ASSERT_NE(BusStops_GetCurrentStop(), nullptr);
    world.levelIndex = 8;
    AddStop(2, "New", 2);
    const BusStopSet* set = BusStops_Get();
    EXPECT_EQ(set->levelNumber, 8);
    EXPECT_STREQ(set->stops[0].wanderSpline, "New");
    EXPECT_FALSE(set->stops[1].valid);
}

// The hub's frame re-chooses the current stop, also before any creature
// record exists; the hub creatures' level-end free ends the bus stops and
// the purchase system with them.
TEST_F(BusStopsTest, TheHubFrameDrivesTheStopsAndItsFreeEndsThem) {
    AddStop(1, "A", 1);
    AddStop(2, "B", 2);
    BusStopSet* set = BusStops_Get();
    GameObject* p2 = Player(1, 4, hubtest::kPilot);
    InArea(p2, 2);
    ASSERT_EQ(HubCreatures_Get(), nullptr);
    HubCreatures_Update(&world);
    EXPECT_EQ(set->current, &set->stops[1]);
    ASSERT_NE(PurchaseSys_Create(&world), nullptr);
    HubCreatures_Free();
    EXPECT_EQ(BusStops_Get(), nullptr);
    EXPECT_EQ(PurchaseSys_Current, nullptr);
}

}  // namespace
