// The interactive display classes: each kind's names and fixed answers, the
// displays as constructed, the active-in-level tests, the surface's aspect,
// the arena creators and the registration of the kinds with the manager.
#include "game/frontend/InteractiveDisplayClasses.h"

#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/frontend/DisplayManagerSeams.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class InteractiveDisplayTest : public ::testing::Test {
protected:
    void TearDown() override {
        WorldInfo_Current = nullptr;
        GameFlagsResetForTests();
        DisplayManagerSeamsResetForTests();
    }
};

struct InteractiveDisplayTest_Answers {
    const InteractiveDisplay* display;
    const char* typeName;
    const char* shortName;
    bool screenImage, staticNoise;
};

TEST_F(InteractiveDisplayTest, EveryKindAnswersItsNamesAndFixedQuestions) {
    const InteractiveDisplay base;
    const MovingPainting painting;
    const PointerDisplay pointer;
    const DoorNetworkMap doors;
    const WorldMapBase map;
    const InteractiveDisplayTest_Answers kinds[] = {
        {&base, "InteractiveDisplay", "IDBase", true, false},
        {&painting, "MovingPainting", "MP", false, false},
        {&pointer, "PointerDisplay", "PD", true, true},
        {&doors, "DoorNetworkMap", "DNM", true, true},
        {&map, "WorldMapBase", "WMB", true, true},
    };
    for (const InteractiveDisplayTest_Answers& k : kinds) {
        const InteractiveDisplay& d = *k.display;
        SCOPED_TRACE(k.typeName);
        EXPECT_STREQ(d.GetTypeName(), k.typeName);
        EXPECT_STREQ(d.GetShortName(), k.shortName);
        EXPECT_EQ(d.HasScreenImage(), k.screenImage);
        EXPECT_EQ(d.HasStatic(), k.staticNoise);
        EXPECT_EQ(d.GetFlags(), 0u);
        EXPECT_FALSE(d.HasRollingBars());
        EXPECT_FALSE(d.HasInterlace());
        EXPECT_FALSE(d.HasOverlayImage());
        EXPECT_FALSE(d.DrawsWhenPaused());
        EXPECT_EQ(d.GetTextScale(), 4.5f);
        // A new display is neither engaged nor switching, so it does not
        // want the camera.
        EXPECT_FALSE(d.IsEngaged());
        EXPECT_FALSE(d.IsSwitching());
        EXPECT_FALSE(d.WantsCamera());
        // Construction: scale 1, the view centre half the unit extent,
        // empty names, not bound, no fade.
        EXPECT_EQ(d.depthFactor, 1.0f);
        EXPECT_EQ(d.viewCentre.x, 0.5f);
        EXPECT_EQ(d.viewCentre.y, 0.5f);
        EXPECT_EQ(d.viewCentre.z, 0.0f);
        EXPECT_STREQ(d.levelName, "");
        EXPECT_STREQ(d.name, "");
        EXPECT_EQ(d.placed, 0);
        EXPECT_EQ(d.brightness, 0.0f);
    }
    // The pointer kinds start with empty lists and no flag; the world map's
    // footprint slots are all free.
    for (const PointerDisplay* p : {&pointer, static_cast<const PointerDisplay*>(&doors),
                                    static_cast<const PointerDisplay*>(&map)}) {
        EXPECT_EQ(p->locations.head, nullptr);
        EXPECT_EQ(p->locations.tail, nullptr);
        EXPECT_EQ(p->locations.count, 0);
        EXPECT_EQ(p->flags, 0);
    }
    EXPECT_EQ(map.route.head, nullptr);
    EXPECT_EQ(map.route.count, 0);
    for (const MapTrailPoint& f : map.footprints)
        EXPECT_EQ(f.kind, -1);
    EXPECT_EQ(doors.networkDoor, nullptr);
}

// The pointer kinds answer the engaged question from bit 0 of their flags;
// an engaged display, or one within a second of switching, wants the camera.
TEST_F(InteractiveDisplayTest, EngagedAndSwitchingDisplaysWantTheCamera) {
    PointerDisplay pointer;
    DoorNetworkMap doors;
    InteractiveDisplay base;
    for (PointerDisplay* p : {&pointer, static_cast<PointerDisplay*>(&doors)}) {
        p->flags = PointerDisplay::kPointerSnap | PointerDisplay::kPointerDirect;
        EXPECT_FALSE(p->IsEngaged());
        EXPECT_FALSE(p->IsVisible());
        p->flags |= PointerDisplay::kPointerEngaged;
        EXPECT_TRUE(p->IsEngaged());
        EXPECT_TRUE(p->IsVisible());
        EXPECT_TRUE(p->WantsCamera());
    }
    for (float timer : {0.0f, 0.999f, 1.0f, 1000.0f}) {
        base.switchTimer = timer;
        EXPECT_EQ(base.IsSwitching(), timer < 1.0f) << timer;
        EXPECT_EQ(base.WantsCamera(), timer < 1.0f) << timer;
    }
}

// The base and the painting are active only while bound to the current
// level (its folder compared without regard to case) and no level change is
// under way; a plain pointer display only needs no level change; the door
// network map and the world map are always active. The painting is visible
// exactly while active.
TEST_F(InteractiveDisplayTest, DisplaysAreActiveInTheirOwnLevelOnly) {
    struct Case {
        const char* what;
        int32_t placed;
        const char* folder;  // null: no level is current
        const char* levelName;
        int32_t exitRequested;
        bool nextPending;
        bool baseActive, pointerActive;
    };
    const Case cases[] = {
        {"its level", 1, "levels\\Fort", "levels\\Fort", 0, false, true, true},
        {"case differs", 1, "LEVELS\\FORT", "levels\\fort", 0, false, true, true},
        {"not bound", 0, "levels\\Fort", "levels\\Fort", 0, false, false, true},
        {"no level", 1, nullptr, "levels\\Fort", 0, false, false, true},
        {"another level", 1, "levels\\Fort2", "levels\\Fort", 0, false, false, true},
        {"global display", 1, "levels\\Fort", "", 0, false, false, true},
        {"exit requested", 1, "levels\\Fort", "levels\\Fort", 1, false, false, false},
        {"next level pending", 1, "levels\\Fort", "levels\\Fort", 0, true, false, false},
    };
    WorldInfo world{};
    LevelData next{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldInfo_Current = c.folder ? &world : nullptr;
        std::strcpy(world.levelDir, c.folder ? c.folder : "");
        levelExitRequested = c.exitRequested;
        nextLevel = c.nextPending ? &next : nullptr;
        InteractiveDisplay base;
        MovingPainting painting;
        for (InteractiveDisplay* d : {&base, static_cast<InteractiveDisplay*>(&painting)}) {
            d->placed = c.placed;
            std::strcpy(d->levelName, c.levelName);
        }
        EXPECT_EQ(base.IsActive(), c.baseActive);
        EXPECT_EQ(painting.IsActive(), c.baseActive);
        EXPECT_EQ(painting.IsVisible(), c.baseActive);
        const PointerDisplay pointer;
        EXPECT_EQ(pointer.IsActive(), c.pointerActive);
        EXPECT_TRUE(DoorNetworkMap().IsActive());
        EXPECT_TRUE(WorldMapBase().IsActive());
    }
}

// The aspect is the local top edge's length over the left edge's; 1 for a
// left edge of no length.
TEST_F(InteractiveDisplayTest, TheAspectIsTheRatioOfTheEdgeLengths) {
    struct Case {
        QoVec4 u, v;
        float aspect;
    };
    const Case cases[] = {
        {{2, 0, 0, 0}, {0, 1, 0, 0}, 2.0f},      {{3, 4, 0, 0}, {0, 0, 5, 0}, 1.0f},
        {{0.5f, 0, 0, 1}, {0, -2, 0, 1}, 0.25f}, {{0, 0, 0, 0}, {0, 2, 0, 0}, 0.0f},
        {{1, 0, 0, 0}, {0, 0, 0, 7}, 1.0f},      {{0, 0, 0, 0}, {0, 0, 0, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        WorldMapBase d;
        d.localU = c.u;
        d.localV = c.v;
        EXPECT_FLOAT_EQ(d.GetAspect(), c.aspect) << c.u.x << " " << c.v.y;
    }
}

struct InteractiveDisplayTest_Creator {
    DisplayCreator create;
    const char* typeName;
    size_t size;
};

const InteractiveDisplayTest_Creator kInteractiveDisplayCreators[] = {
    {MovingPainting_Create, "MovingPainting", sizeof(MovingPainting)},
    {DoorNetworkMap_Create, "DoorNetworkMap", sizeof(DoorNetworkMap)},
    {WorldMapBase_Create, "WorldMapBase", sizeof(WorldMapBase)},
};

// A creator rounds the cursor up to 16, builds its display there and moves
// the cursor past it. A display that would reach the end is not made; the
// cursor stays rounded up, unless rounding would take it past the end.
TEST_F(InteractiveDisplayTest, CreatorsBuildAlignedDisplaysThatFitBeforeTheEnd) {
    std::vector<uint8_t> arena(8192);
    const uintptr_t base = (reinterpret_cast<uintptr_t>(arena.data()) + 15) & ~uintptr_t(15);
    for (const InteractiveDisplayTest_Creator& k : kInteractiveDisplayCreators) {
        SCOPED_TRACE(k.typeName);
        const auto size = intptr_t(k.size);
        struct Room {
            intptr_t spare;  // bytes left after the display, from the aligned cursor
            bool made;
            uintptr_t refusedCursor;  // the cursor after a refusal, from base
        };
        const Room rooms[] = {
            {100, true, 0},        {1, true, 0},       {0, false, 16},
            {-1, false, 16},       {-size, false, 16},  // the end is the rounded cursor
            {-size - 1, false, 3},                      // rounding would pass the end
        };
        for (const Room& r : rooms) {
            SCOPED_TRACE(r.spare);
            uintptr_t cursor = base + 3;  // rounds up to base + 16
            uintptr_t end = base + 16 + k.size + r.spare;
            InteractiveDisplay* d = k.create(&cursor, &end);
            if (!r.made) {
                EXPECT_EQ(d, nullptr);
                EXPECT_EQ(cursor, base + r.refusedCursor);
                EXPECT_EQ(end, base + 16 + k.size + r.spare);
                continue;
            }
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(d), base + 16);
            EXPECT_EQ(cursor, base + 16 + k.size);
            EXPECT_EQ(end, base + 16 + k.size + r.spare);
            EXPECT_STREQ(d->GetTypeName(), k.typeName);
            EXPECT_EQ(d->depthFactor, 1.0f);
            EXPECT_EQ(d->switchTimer, 1000.0f);
        }
        // Missing words, and a cursor already past the end.
        uintptr_t cursor = base;
        uintptr_t end = base + 4096;
        EXPECT_EQ(k.create(nullptr, &end), nullptr);
        EXPECT_EQ(k.create(&cursor, nullptr), nullptr);
        cursor = base + 4097;
        EXPECT_EQ(k.create(&cursor, &end), nullptr);
        EXPECT_EQ(cursor, base + 4097);
    }
}

// The boot registers the painting, the door network map and the world map
// in this order, with the names their displays give and their creators.
TEST_F(InteractiveDisplayTest, TheKindsAreRegisteredInOrder) {
    InteractiveDisplays_RegisterKinds();
    const InteractiveDisplayManager& m = theInteractiveDisplayManager;
    ASSERT_EQ(m.typeCount, 3u);
    const char* const shortNames[] = {"MP", "DNM", "WMB"};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(m.types[i].typeName, kInteractiveDisplayCreators[i].typeName);
        EXPECT_STREQ(m.types[i].shortName, shortNames[i]);
        EXPECT_EQ(m.types[i].creator, kInteractiveDisplayCreators[i].create);
    }
}

// A kind is found by its type or short name in any case; the base kinds,
// which are not registered, and unknown or missing words find nothing.
TEST_F(InteractiveDisplayTest, OnlyRegisteredKindsAreFoundByName) {
    InteractiveDisplays_RegisterKinds();
    struct Case {
        const char* word;
        DisplayCreator creator;
    };
    const Case cases[] = {
        {"MovingPainting", MovingPainting_Create},
        {"mp", MovingPainting_Create},
        {"dnm", DoorNetworkMap_Create},
        {"DOORNETWORKMAP", DoorNetworkMap_Create},
        {"WorldMapBase", WorldMapBase_Create},
        {"wmb", WorldMapBase_Create},
        {"PD", nullptr},
        {"PointerDisplay", nullptr},
        {"InteractiveDisplay", nullptr},
        {"IDBase", nullptr},
        {"MPX", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(theInteractiveDisplayManager.FindCreator(c.word), c.creator)
            << (c.word ? c.word : "(null)");
}

// The table holds eight kinds: a ninth is refused, as are missing names and
// creators; long names are cut to fit their fields.
TEST_F(InteractiveDisplayTest, TheKindTableRefusesWhatItCannotHold) {
    InteractiveDisplayManager& m = theInteractiveDisplayManager;
    EXPECT_EQ(m.RegisterType(nullptr, "X", MovingPainting_Create), nullptr);
    EXPECT_EQ(m.RegisterType("X", "", MovingPainting_Create), nullptr);
    EXPECT_EQ(m.RegisterType("X", "X", nullptr), nullptr);
    EXPECT_EQ(m.typeCount, 0u);
    const std::string longName(40, 'L');
    EXPECT_EQ(m.RegisterType(longName.c_str(), "LONGSHORTNAME", WorldMapBase_Create),
              WorldMapBase_Create);
    EXPECT_EQ(std::string(m.types[0].typeName), longName.substr(0, 31));
    EXPECT_STREQ(m.types[0].shortName, "LONGSHO");
    for (int32_t i = 1; i < InteractiveDisplayManager::kMaxTypes; ++i) {
        const std::string name = "Kind" + std::to_string(i);
        EXPECT_EQ(m.RegisterType(name.c_str(), name.c_str(), MovingPainting_Create),
                  MovingPainting_Create);
    }
    EXPECT_EQ(m.RegisterType("Ninth", "N9", DoorNetworkMap_Create), nullptr);
    EXPECT_EQ(m.typeCount, 8u);
    EXPECT_EQ(m.FindCreator("Ninth"), nullptr);
    EXPECT_EQ(m.FindCreator("kind7"), MovingPainting_Create);
}

}  // namespace
