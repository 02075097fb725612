// The AI system's lookups over its own arrays and over its manager's lists.
#include "dovidaz/ai/RouteLookups.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/tests/navkit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The scene fixture supplies the manager that the second test fills; the other two work on a bare
// system.
struct RouteLookupsTest : NavSceneTest {};

// The records of a system, reached by index, by reverse index and by
// walking from the first.
struct RouteLookupsRecords {
    AILOCATOR* locators[3];
    AIAREA* areas[2];
    AILOCATORSET* sets[2];
};

// Runs the same checks on either source of records. The manager flag changes one answer only: a
// locator set is found by index when a manager is attached, and otherwise gives null even though
// walking the sets still reaches it.
void RouteLookupsCheck(AISys* sys, const RouteLookupsRecords& r, bool manager) {
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(AISys_GetLocatorRecord(sys, i), r.locators[i]);
        EXPECT_EQ(AISys_GetLocatorIndex(sys, r.locators[i]), i);
        // Null asks for the first record, and each later step passes the record before it.
        EXPECT_EQ(AISys_NextLocator(sys, i ? r.locators[i - 1] : nullptr), r.locators[i]);
    }
    EXPECT_EQ(AISys_NextLocator(sys, r.locators[2]), nullptr);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(AISys_GetTriggerAreaByIndex(sys, i), r.areas[i]);
        EXPECT_EQ(AISys_GetTriggerAreaIndex(sys, r.areas[i]), i);
        EXPECT_EQ(AISys_NextTriggerArea(sys, i ? r.areas[i - 1] : nullptr), r.areas[i]);
        EXPECT_EQ(AISys_NextLocatorSet(sys, i ? r.sets[i - 1] : nullptr), r.sets[i]);
        EXPECT_EQ(AISys_GetLocatorSetByIndex(sys, i), manager ? r.sets[i] : nullptr);
    }
    EXPECT_EQ(AISys_NextTriggerArea(sys, r.areas[1]), nullptr);
    // Index 3 is one past the last locator; the two areas end earlier still, so all three values
    // are out of range for both kinds.
    for (int32_t i : {-1, 3, 1000}) {
        EXPECT_EQ(AISys_GetLocatorRecord(sys, i), nullptr);
        EXPECT_EQ(AISys_GetTriggerAreaByIndex(sys, i), nullptr);
    }
    // A record from elsewhere has no index and no successor.
    AILOCATOR stranger{};
    // Null has no index here either, unlike in the walking calls, where it means the start.
    AIAREA strangeArea{};
    EXPECT_EQ(AISys_GetLocatorIndex(sys, &stranger), -1);
    EXPECT_EQ(AISys_NextLocator(sys, &stranger), nullptr);
    EXPECT_EQ(AISys_GetTriggerAreaIndex(sys, &strangeArea), -1);
    EXPECT_EQ(AISys_GetTriggerAreaIndex(sys, nullptr), -1);
}

}  // namespace

TEST_F(RouteLookupsTest, OwnArrays) {
    AISys sys;
    AILOCATOR locators[3] = {};
    AIAREA areas[2] = {};
    AILOCATORSET sets[2] = {};
    AICREATURE creatures[2] = {};
    sys.locators = locators;
    sys.locatorCount = 3;
    sys.areas = areas;
    sys.areaCount = 2;
    sys.locatorSets = sets;
    sys.locatorSetCount = 2;
    sys.creatures = creatures;
    sys.creatureCount = 2;
    RouteLookupsCheck(
        &sys,
        {{&locators[0], &locators[1], &locators[2]}, {&areas[0], &areas[1]}, {&sets[0], &sets[1]}},
        false);
    // Despite its name this call indexes the creatures, not the locators; those are reached
    // through AISys_GetLocatorRecord. The spawn locator walk below goes over the creatures too.
    EXPECT_EQ(AISys_GetLocatorByIndex(&sys, 1), &creatures[1]);
    EXPECT_EQ(AISys_GetLocatorByIndex(&sys, 2), nullptr);
    EXPECT_EQ(AISys_NextSpawnLocator(&sys, &creatures[0]), &creatures[1]);
    EXPECT_EQ(AISys_NextSpawnLocator(&sys, &creatures[1]), nullptr);
    // A named locator is found among the own ones too; sets need a manager.
    std::memcpy(locators[1].fixedName, "Gate", 5);
    // The stored name is Gate, so the match ignores case.
    EXPECT_EQ(AISys_GetLocatorPos(&sys, "GATE"), &locators[1]);
    EXPECT_EQ(AISys_GetLocatorPos(&sys, "Pond"), nullptr);
    EXPECT_EQ(AISys_FindLocatorSet(&sys, "Gate"), nullptr);
}

TEST_F(RouteLookupsTest, ManagerLists) {
    AIManager& m = Manager();
    m.SetLocatorCount(3);
    m.SetAreaCount(2);
    m.SetLocatorSetCount(2);
    AISys sys;
    // Attaching links both ways: the manager gets the system and the scene index, and the system
    // takes its path mode from the manager's flag. The system's own arrays are never filled in
    // this test, so the records have to come from the manager.
    AISys_AttachManager(&sys, &m, 3);
    EXPECT_EQ(m.aiSystem, &sys);
    EXPECT_EQ(m.sceneIndex, 3);
    EXPECT_EQ(sys.pathMode, m.gameDataFlag);
    RouteLookupsRecords r{};
    for (int32_t i = 0; i < 3; ++i)
        r.locators[i] = m.GetLocatorByIndex(i);
    for (int32_t i = 0; i < 2; ++i) {
        r.areas[i] = m.GetAreaByIndex(i);
        r.sets[i] = m.GetLocatorSetByIndex(i);
    }
    RouteLookupsCheck(&sys, r, true);
    // Here the name is set as a long name, where the test on own arrays fills the fixed one; the
    // lookup has to find both.
    m.GetLocatorByIndex(1)->SetLongName("Gate");
    EXPECT_EQ(AISys_GetLocatorPos(&sys, "GATE"), r.locators[1]);
    EXPECT_EQ(AISys_GetLocatorPos(&sys, "Pond"), nullptr);
}

// A null manager is accepted: the system keeps none, and both the path mode and the read flag
// become 1.
TEST_F(RouteLookupsTest, AttachingWithoutAManagerTurnsRouteModeOn) {
    AISys sys;
    AISys_AttachManager(&sys, nullptr, 2);
    EXPECT_EQ(sys.pathMode, 1);
    EXPECT_EQ(sys.readFlag, 1);
    EXPECT_EQ(sys.manager, nullptr);
}
