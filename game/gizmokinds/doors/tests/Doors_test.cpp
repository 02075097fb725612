// The door kind: its gizmo-file section, the crossing test, the destination
// rules, the start places it gives and the arrival search of the door
// system, the last party and the door markers' states.
#include "game/gizmokinds/doors/Doors.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPage.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "game/builder/BuilderStartSeams.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/LoadPerm.h"
#include "game/frontend/DisplayManagerSeams.h"
#include "game/frontend/EpisodeList.h"
#include "game/frontend/InteractiveDisplayClasses.h"
#include "game/frontend/MapLocation.h"
#include "game/gizmokinds/doors/DoorMarkers.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmokinds/doors/DoorsTestKit.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HudLevelSeams.h"
#include "game/hud/LevelPaths.h"
#include "game/interactions/GameMusic.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/StartPlaces.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include "game/hud/SmallHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct DoorsTest : ::testing::Test {
    LevelData levels[3] = {};
    AreaData area = {};
    WorldInfo world = {};
    DoorsTestKit kit;
    std::unique_ptr<GameObject> walker = std::make_unique<GameObject>();

    void SetUp() override {
        const char* names[3] = {"Yard", "Shed", "Kiln"};
        for (int32_t i = 0; i < 3; ++i) {
            std::snprintf(levels[i].file, sizeof levels[i].file, "%s", names[i]);
            levels[i].index = i;
        }
        Levels_List = levels;
        Levels_Count = 3;
        world.level = &levels[1];
        world.levelIndex = 1;
        WorldInfo_Current = &world;
        kit.Install(&world);
        DoorSystemResetForTests();
        StartPlacesResetForTests();
        GizmoDoorsResetForTests();
        nextLevel = nullptr;
        nextLevelIndex = -1;
        *walker = GameObject{};
        walker->playerIndex = -1;
    }
    void TearDown() override {
        kit.Clear(&world);
        WorldInfo_Current = nullptr;
        Levels_List = nullptr;
        Levels_Count = 0;
        nextLevel = nullptr;
        nextLevelIndex = -1;
        DoorSystemResetForTests();
        StartPlacesResetForTests();
        GizmoDoorsResetForTests();
        DisplayManagerSeamsResetForTests();
        HudLevelSeamsResetForTests();
        BuilderStartSeamsResetForTests();
        EpisodeListResetForTests();
        Music_Words = {};
        PlayerSlotsResetForTests();
        QoSeamsResetForTests();
        for (PlayerStartRecord& s : PlayerStarts)
            s = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, -1, 0};
    }
    // The walker stepping from one point to another through the doors.
    void Walk(QoVec from, QoVec to) {
        walker->prevPos = from;
        walker->pos = to;
        Doors_CheckCharacter(walker.get());
    }
};

void DoorsTest_name32(const char* text) {
    char field[32] = {};
    std::strncpy(field, text, 31);
    GizWrite_Bytes(field, 32);
}

// A version-6 record of the kind's part, as a file holds it.
std::vector<uint8_t> DoorsTest_record(int32_t count, const char* level, int16_t maskCount) {
    return GizSectionBytes_Write([=] {
        GizWrite_Float(3.0f);  // height
        GizWrite_Float(4.0f);  // width
        GizWrite_Float(2.0f);  // size
        GizWrite_UChar(7);     // shape: non-zero is 1
        GizWrite_UShort(0x4000);
        GizWrite_Short(-5);
        GizWrite_Int(count);
        for (int32_t i = 0; i < count; ++i) {
            GizWrite_Short(int16_t(i));
            const QoVec p = {float(i), 0.0f, 1.0f};
            GizWrite_Vec3(&p);
            GizWrite_Short(int16_t(-100 * i));
        }
        DoorsTest_name32(level);
        DoorsTest_name32("Nowhere");
        DoorsTest_name32("");
        GizWrite_UChar(9);
        GizWrite_Char(-2);
        GizWrite_UShort(kDoorOneWay | kDoorStart);
        DoorsTest_name32("opening");
        GizWrite_Short(maskCount);
    });
}

}  // namespace

TEST_F(DoorsTest, TheSectionIsReadAndWrittenBack) {
    GizmoDoor d;
    ASSERT_EQ(GizSectionBytes_Read(DoorsTest_record(3, "Kiln", -1),
                                   [&] { return d.LoadData(&world, 6); }),
              1);
    EXPECT_EQ(d.shape, 1);
    EXPECT_EQ(d.width, 4.0f);
    EXPECT_EQ(d.angleY, 0x4000);
    EXPECT_EQ(d.tilt, -5);
    ASSERT_EQ(d.entryCount, 3);
    EXPECT_EQ(d.entries[2].heading, -200);
    EXPECT_EQ(d.level, 2);
    EXPECT_EQ(d.completedLevel, 0);  // an unknown name gives level 0
    EXPECT_EQ(d.freePlayLevel, 2);   // absent: the level itself
    EXPECT_EQ(d.useEntryHeading, 1);
    EXPECT_EQ(d.arrivalMode, -2);
    EXPECT_STREQ(d.cutsceneName, "opening");
    EXPECT_EQ(d.characterMask, Doors_DefaultMask);
    // What it writes reads back the same.
    const std::vector<uint8_t> again = GizSectionBytes_Write([&] { d.SaveData(nullptr); });
    GizmoDoor e;
    ASSERT_EQ(GizSectionBytes_Read(again, [&] { return e.LoadData(&world, 6); }), 1);
    EXPECT_EQ(e.entryCount, 3);
    EXPECT_EQ(e.level, 2);
    EXPECT_EQ(e.doorFlags, kDoorOneWay | kDoorStart);
    EXPECT_STREQ(e.cutsceneName, "opening");
}

TEST_F(DoorsTest, HostileCountsAndOldVersionsAreHandled) {
    // 40 entries: 32 are kept, the rest read past by their size, and the
    // record after them is still in place.
    GizmoDoor d;
    ASSERT_EQ(GizSectionBytes_Read(DoorsTest_record(40, "Shed", 0),
                                   [&] { return d.LoadData(&world, 6); }),
              1);
    EXPECT_EQ(d.entryCount, kDoorEntriesMax);
    EXPECT_EQ(d.level, 1);
    EXPECT_EQ(d.characterMask, 0u);  // an empty mask
    // A negative count is no entry.
    GizmoDoor n;
    ASSERT_EQ(GizSectionBytes_Read(DoorsTest_record(-3, "Shed", -1),
                                   [&] { return n.LoadData(&world, 6); }),
              1);
    EXPECT_EQ(n.entryCount, 0);
    // A count far past the section's bytes fails instead of reading on.
    std::vector<uint8_t> huge = DoorsTest_record(0, "Shed", -1);
    const int32_t big = 0x7FFFFFFF;
    std::memcpy(&huge[17], &big, 4);
    GizmoDoor h;
    EXPECT_EQ(GizSectionBytes_Read(huge, [&] { return h.LoadData(&world, 6); }), 0);
    // Version 2 is read but refused.
    GizmoDoor old;
    std::vector<uint8_t> v2 = GizSectionBytes_Write([] {
        GizWrite_Bytes("an-old-name-0123", 16);  // not terminated in the file
        const QoVec p = {1.0f, 2.0f, 3.0f};
        GizWrite_Vec3(&p);
    });
    const std::vector<uint8_t> body = DoorsTest_record(0, "Shed", -1);
    v2.insert(v2.end(), body.begin(), body.end() - 34);  // no cutscene or mask below 4
    EXPECT_EQ(GizSectionBytes_Read(v2, [&] { return old.LoadData(&world, 2); }), 0);
    EXPECT_EQ(std::strlen(old.name), 15u);
    EXPECT_EQ(old.position.y, 2.0f);
}

TEST_F(DoorsTest, CrossingsTeleportBounceOrDoNothing) {
    GizmoDoor* hop = kit.Add("hop", {0.0f, 0.5f, 0.0f}, 1);  // the level itself
    hop->doorFlags = kDoorSameLevel;
    hop->entryCount = 1;
    hop->entries[0].position = {5.0f, 0.0f, 5.0f};
    // An AI character walks through a same-level door to entry 0.
    Walk({0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(walker->pos.x, 5.0f);
    EXPECT_EQ(hop->wasUsed, 1);
    // It never uses an ordinary door.
    hop->doorFlags = 0;
    hop->wasUsed = 0;
    Walk({0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(hop->wasUsed, 0);
    EXPECT_EQ(walker->pos.z, 1.0f);
    // A one-way door does nothing from its front (the side its normal
    // faces, -z here), not even a bounce; from its back a blocked player
    // bounces both times the same way.
    ASSERT_FLOAT_EQ(hop->normal.z, -1.0f);
    hop->doorFlags = kDoorOneWay;
    walker->playerIndex = 0;
    walker->vel = {};
    const QoVec front = {0.0f, 0.0f, -1.0f}, back = {0.0f, 0.0f, 1.0f};
    EXPECT_EQ(hop->CheckCrossing(walker.get(), 0, &front, &back), 0);
    for (int32_t i = 0; i < 2; ++i) {
        walker->prevPos = back;
        walker->pos = front;
        walker->vel = {};
        EXPECT_EQ(hop->CheckCrossing(walker.get(), 0, &back, &front), 1);
        EXPECT_EQ(walker->pos.z, 1.0f);
        EXPECT_FLOAT_EQ(walker->vel.z, 10.0f);
    }
    // A doorway of shape 2 has no size: nothing ever crosses it.
    hop->shape = 2;
    hop->ComputeFrame();
    EXPECT_EQ(hop->CheckCrossing(walker.get(), 1, &walker->prevPos, &walker->pos), 0);
}

TEST_F(DoorsTest, APlayerThroughALevelDoorLeavesTheArrivalForTheNextLevel) {
    GizmoDoor* d = kit.Add("yard_door", {0.0f, 0.5f, 0.0f}, 0);
    walker->playerIndex = 0;
    walker->charFlags = kCharFlagPlayerControlled;
    Walk({0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(d->triggered, 1);
    EXPECT_EQ(d->GetOutput(2, 0), 1);
    EXPECT_EQ(nextLevel, &levels[0]);
    // A player whose door-block bit is set bounces back instead.
    nextLevel = nullptr;
    walker->doorBlock = 1;
    Walk({0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(nextLevel, nullptr);
    EXPECT_EQ(walker->pos.z, -1.0f);
    walker->doorBlock = 0;
    Walk({0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(nextLevel, &levels[0]);
    EXPECT_STREQ(theDoorSystem.arrivalDoorName, "yard_door");
    EXPECT_EQ(theDoorSystem.lastDoor, d);
    EXPECT_STREQ(d->GetOutputName(3), "Unknown!");
    // With a level change pending nothing more happens.
    d->wasUsed = 0;
    Door_Enter(d, &world, nullptr, 1, 0, 0);
    EXPECT_EQ(d->wasUsed, 0);
}

TEST_F(DoorsTest, TheDestinationFollowsPlayAndProgress) {
    GizmoDoor* d = kit.Add("d", {}, 0);
    d->freePlayLevel = 2;
    EXPECT_EQ(d->GetDestinationLevel(), 0);  // story play
    freePlay = 1;
    EXPECT_EQ(d->GetDestinationLevel(), 2);
    d->freePlayLevel = -1;  // none in the file: the level
    EXPECT_EQ(d->GetDestinationLevel(), 0);
    freePlay = 0;
    // A level-select door goes on to its second level once the first is done.
    LevelProgressEntry progress[3] = {};
    LevelProgress_Table = progress;
    LevelProgress_Count = 3;
    d->doorFlags = kDoorLevelSelect;
    d->freePlayLevel = 2;
    EXPECT_EQ(d->GetDestinationLevel(), 0);
    progress[0].flags = kLevelProgressCompleted;
    EXPECT_EQ(d->GetDestinationLevel(), 2);
    EXPECT_FALSE(d->IsBothCompleted());
    progress[2].flags = kLevelProgressCompleted;
    EXPECT_TRUE(d->IsBothCompleted());
    LevelProgress_Table = nullptr;
    LevelProgress_Count = 0;
}

TEST_F(DoorsTest, QueriesAnswerTheNearestAndTheMissing) {
    EXPECT_EQ(kit.manager.NearestEntry(&world.cameraEye, nullptr), -3);
    GizmoDoor* a = kit.Add("a", {0.0f, 0.0f, 0.0f}, 0);
    GizmoDoor* b = kit.Add("b", {10.0f, 0.0f, 0.0f}, 2);
    EXPECT_EQ(kit.manager.NearestEntry(&world.cameraEye, nullptr), -3);  // no entries
    b->entryCount = 2;
    b->entries[1].position = {9.0f, 0.0f, 0.0f};
    const QoVec near = {8.0f, 0.0f, 0.0f};
    float d = 0.0f;
    EXPECT_EQ(kit.manager.NearestEntry(&near, &d), 1);
    EXPECT_EQ(d, 1.0f);
    EXPECT_EQ(Doors_FindNearest(&world, &near, nullptr), b);
    EXPECT_EQ(Doors_FindByName(&world, "A"), a);
    EXPECT_EQ(Doors_FindByIndex(&world, 1), b);
    EXPECT_EQ(Doors_FindByIndex(&world, 2), nullptr);
    EXPECT_EQ(Doors_FindForLevel(&world, -1, 2, nullptr), b);
    EXPECT_EQ(kit.manager.FindWithin(&near), nullptr);
    EXPECT_EQ(Doors_FindByName(nullptr, "a"), nullptr);
    // A touch is new only in its first frame.
    a->touchBits = 1;
    EXPECT_EQ(Doors_FindTouched(&world, nullptr, 1), 1);
    kit.manager.Update(&world, 0.0f);
    EXPECT_EQ(Doors_FindTouched(&world, nullptr, 1), 0);
    EXPECT_EQ(a->touchBits, 2u);
}

TEST_F(DoorsTest, TheStartPlacesComeFromTheDoorTheSplineOrThePoints) {
    // A start door of three entries: the rows cycle through them.
    GizmoDoor* start = kit.Add("start", {}, 0);
    start->doorFlags = kDoorStart;
    start->entryCount = 3;
    for (int32_t i = 0; i < 3; ++i) {
        start->entries[i].position = {float(i), 0.0f, 0.0f};
        start->entries[i].heading = 0x1000 * i;
    }
    Doors_SetUpForLevel(&world);
    ASSERT_EQ(Doors_StartDoor(&world), start);
    Level_SetStartPlaces(&world, nullptr, nullptr, nullptr, nullptr, 0);
    for (int32_t k : {0, 1, 2, 3, 31}) {
        EXPECT_EQ(StartPlaces[k].position, &start->entries[k % 3].position) << k;
        EXPECT_EQ(StartPlaces[k].heading, 0x1000 * (k % 3)) << k;
    }
    EXPECT_EQ(PlayerStarts[4].pos.x, 1.0f);  // the respawn records take the rows
    // position1 without position2: every row takes it.
    const QoVec p1 = {7.0f, 0.0f, 7.0f};
    const int16_t h1 = 0x2000;
    Level_SetStartPlaces(&world, &p1, nullptr, &h1, nullptr, 0);
    EXPECT_EQ(StartPlaces[1].position, &p1);
    EXPECT_EQ(StartPlaces[30].heading, 0x2000);
    // No door (a start door without entries counts as none): a spline of
    // five points gives pairs (0, 1) and (2, 3).
    start->entryCount = 0;
    Doors_SetUpForLevel(&world);
    const QoVec points[5] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, -1}, {9, 9, 9}};
    const LevelPath spline = {nullptr, "start", 5, points};
    const void* table[1] = {&spline};
    static const StartPointEntry kEntries[] = {{nullptr, "start", 0, -1, -1, -1}, {}};
    const StartPointEntry* savedTable = StartPoints_Table;
    const int32_t savedIndex = StartPoints_StartIndex;
    StartPoints_Table = kEntries;
    StartPoints_StartIndex = 0;
    world.startPoints = table;
    Level_SetStartPlaces(&world, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(StartPlaces[0].position, &points[0]);
    EXPECT_EQ(StartPlaces[0].heading, 0);
    EXPECT_EQ(StartPlaces[1].position, &points[2]);
    EXPECT_EQ(StartPlaces[1].heading, 0x7FFF);  // straight behind: not 0x8000
    EXPECT_EQ(StartPlaces[2].position, &points[0]);
    // A bonus area picks one group of four at random for players 1 and 2.
    const QoVec eight[8] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1},
                            {5, 0, 0}, {5, 0, 1}, {6, 0, 0}, {6, 0, 1}};
    const LevelPath bonusSpline = {nullptr, "start", 8, eight};
    table[0] = &bonusSpline;
    area.flags = kAreaFlagBonus;
    world.area = &area;
    StartPlaces_Random = [] { return 0xFFFF; };
    Level_SetStartPlaces(&world, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(StartPlaces[0].position, &eight[4]);
    EXPECT_EQ(StartPlaces[1].position, &eight[6]);
    world.area = nullptr;
    world.startPoints = nullptr;
    StartPoints_Table = savedTable;
    StartPoints_StartIndex = savedIndex;
}

TEST_F(DoorsTest, TheArrivalDoorPlacesThePartyAndAnUnknownNameIsForgotten) {
    // The shed loaded with the yard as the last level: the party arrives at
    // the shed's door named as the yard's.
    GizmoDoor* back = kit.Add("yard_door", {-4.6f, 1.0f, 0.0f}, 0);
    back->entryCount = 1;
    back->entries[0].position = {-3.0f, 0.0f, 0.0f};
    back->entries[0].heading = 0x4000;
    theDoorSystem.SetArrivalDoorName("yard_door");
    Doors_SetUpForLevel(&world);
    Level_SetStartPlaces(&world, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(StartPlaces[0].position, &back->entries[0].position);
    EXPECT_EQ(PlayerStarts[0].pos.x, -3.0f);
    EXPECT_EQ(PlayerStarts[0].heading, 0x4000);
    // Without a door the party stands at the level's own start: the respawn
    // records keep nothing of the last level's places.
    theDoorSystem.SetArrivalDoorName("no_such_door");
    Level_SetStartPlaces(&world, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_STREQ(theDoorSystem.arrivalDoorName, "");
    EXPECT_EQ(Doors_FindArrivalDoor(&world), 0);
    EXPECT_EQ(StartPlaces[0].position, &StartPlaces_Origin);
    EXPECT_EQ(PlayerStarts[0].index, -1);
    // A hub entered from another area with the mission-return word set puts
    // the party at "mission_door"; the return words are cleared afterwards.
    GizmoDoor* mission = kit.Add("mission_door", {}, 0);
    mission->entryCount = 1;
    mission->entries[0].position = {2.0f, 0.0f, 2.0f};
    area.flags = kAreaFlagHub;
    world.area = &area;
    world.areaIndex = 0;
    StartPlaces_Words.previousArea = 3;
    StartPlaces_Words.missionReturn = 5;
    Level_SetStartPlaces(&world, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(StartPlaces[0].position, &mission->entries[0].position);
    EXPECT_EQ(StartPlaces_Words.missionReturn, -1);
    EXPECT_EQ(StartPlaces_Words.episodeReturn, -1);
    EXPECT_EQ(StartPlaces_Words.arcadeReturn, -1);
    world.area = nullptr;
}

TEST_F(DoorsTest, TheLastPartyHoldsTwoAndHighTypesAreNeverFound) {
    std::unique_ptr<GameObject> chars[4];
    for (int32_t i = 0; i < 4; ++i) {
        chars[i] = std::make_unique<GameObject>();
        chars[i]->typeIndex = 10 + i;
        chars[i]->playerIndex = int8_t(i);
        chars[i]->charFlags = kCharFlagPlayerControlled;
        PlayerCharacters[i] = chars[i].get();
    }
    LastParty_Record();
    EXPECT_EQ(LastParty.count, 2);
    int32_t player = -1;
    EXPECT_EQ(LastParty_Find(11, &player), 1);
    EXPECT_EQ(player, 1);
    EXPECT_EQ(LastParty_Find(12, nullptr), 0);
    EXPECT_EQ(LastParty_Find(0x8000 | 10, nullptr), 0);
    // One player: the followers that follow in the party fill the list; a
    // player riding a taken-over partner counts as the partner.
    for (int32_t i = 1; i < 4; ++i)
        chars[i]->charFlags = 0;
    BusStopCount = 1;
    chars[2]->partyOrder = 1;
    chars[0]->rider = chars[3].get();
    LastParty_Record();
    ASSERT_EQ(LastParty.count, 2);
    EXPECT_EQ(LastParty.entries[0].typeId, 13);
    EXPECT_EQ(LastParty.entries[1].typeId, 12);
    BusStopCount = 0;
    for (GameObject*& c : PlayerCharacters)
        c = nullptr;
}

TEST_F(DoorsTest, MarkersShowTheirDoorsProgress) {
    GizmoDoor* d = kit.Add("hub", {}, 0);
    d->freePlayLevel = -1;
    DoorMarker m;
    m.door = d;
    EXPECT_EQ(DoorMarker_GetState(&m), kDoorMarkerStory);
    LevelProgressEntry progress[3] = {};
    LevelProgress_Table = progress;
    LevelProgress_Count = 3;
    progress[0].flags = kLevelProgressCompleted;
    // Completed, no free-play level: free play (the gold arrow) for good.
    EXPECT_EQ(DoorMarker_GetState(&m), kDoorMarkerFreePlay);
    d->freePlayLevel = 2;
    progress[2].flags = kLevelProgressCompleted;
    EXPECT_EQ(DoorMarker_GetState(&m), kDoorMarkerReplay);
    LevelProgress_Table = nullptr;
    LevelProgress_Count = 0;
    // The tables answer null without a table; the episode table finds its
    // display records.
    DoorTables_SetEpisodeTable(nullptr);
    EXPECT_EQ(DoorTables_FindEpisode(0), nullptr);
    DoorTables_Install();
    ASSERT_NE(DoorTables_FindEpisode(102), nullptr);
    EXPECT_STREQ(DoorTables_FindEpisode(102)->gizmoName, "DE_7");
    EXPECT_EQ(DoorTables_FindEpisode(-1), nullptr);
    EXPECT_EQ(DoorTables_FindArea(0), nullptr);
    DoorMarkersResetForTests();
}

TEST_F(DoorsTest, TheNetworkFileListsOnlyWholeNetworksOfKnownLevels) {
    const char text[] =
        "door ignored level Yard\n"
        "door_network_start\n"
        "name lost\n"
        "door_network_start\n"  // abandons the first
        "name ring\n"
        "mode FENN_HUB\n"
        "door gate level Shed\n"
        "door gate2 Shed\n"           // no "level": dropped
        "door gate3 level Nowhere\n"  // an unknown level: dropped
        "door a_door_name_far_longer_than_thirty_one_characters level Yard\n"
        "door_network_end\n"
        "door_network_start\n"
        "name second\n"
        "door gate level Shed\n"
        "door_network_end\n"
        "door_network_start\n"
        "name unended\n";
    // The network records come from the framework pool.
    constexpr uint32_t kBytes = 64 * 1024;
    std::unique_ptr<uint8_t[]> block(new uint8_t[kBytes]);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
    uintptr_t end = cursor + kBytes;
    MemoryManager pool("door networks test");
    ASSERT_TRUE(pool.CarveRegion(&cursor, &end, kBytes - 16));
    pool.Init();
    g_frameworkPool = &pool;
    theDoorSystem.ReadNetworks(QoFParOpenText("door_networks.txt", text, int32_t(sizeof text - 1)));
    ASSERT_EQ(theDoorSystem.networkCount, 2);
    const DoorNetwork* ring = theDoorSystem.networks;
    EXPECT_STREQ(ring->name, "ring");
    EXPECT_EQ(ring->mode, 1);
    ASSERT_EQ(ring->doorCount, 2);
    EXPECT_EQ(ring->doors->level, &levels[1]);
    EXPECT_EQ(std::strlen(ring->doors->next->doorName), 31u);
    EXPECT_STREQ(ring->next->name, "second");
    // A door both networks list belongs to the first.
    GizmoDoor* gate = kit.Add("gate", {}, 0);
    EXPECT_EQ(DoorNetwork_FindForDoor(gate), ring);
    EXPECT_TRUE(DoorNetwork_HasMode(ring, 1));
    EXPECT_EQ(gate->network, ring);
    EXPECT_EQ(DoorNetwork_FindForDoor(kit.Add("other", {}, 0)), nullptr);
    theDoorSystem.Clear();
    g_frameworkPool = nullptr;
}

TEST_F(DoorsTest, ANetworkDoorLeadsWhereTheMapsSelectionSays) {
    GizmoDoor* gate = kit.Add("gate", {}, 1);
    DoorNetwork net = {};
    gate->network = &net;
    // No map in use: the door does nothing more.
    Door_Enter(gate, &world, nullptr, 1, 0, 0);
    EXPECT_EQ(gate->wasUsed, 1);
    EXPECT_EQ(nextLevel, nullptr);
    EXPECT_STREQ(theDoorSystem.arrivalDoorName, "");
    // The map's hot spot names a door of another level.
    DoorNetworkMap map;
    DoorNetworkEntry far = {nullptr, &levels[2], "kiln_gate"};
    MapLocation spot("kiln", {}, &far);
    theInteractiveDisplayManager.current = &map;
    EXPECT_EQ(DoorNetworkDisplay_GetEntry(&map), nullptr);  // nothing selected
    map.hot = &spot;
    EXPECT_EQ(DoorNetworkDisplay_GetEntry(&map), &far);
    Door_Enter(gate, &world, nullptr, 1, 0, 0);
    EXPECT_EQ(nextLevel, &levels[2]);
    EXPECT_EQ(gate->level, 2);
    EXPECT_STREQ(theDoorSystem.arrivalDoorName, "kiln_gate");
    // An entry in this level naming no door of it leaves the start places.
    nextLevel = nullptr;
    DoorNetworkEntry here = {nullptr, &levels[1], "no_such"};
    spot.link = &here;
    Door_Enter(gate, &world, nullptr, 1, 0, 0);
    EXPECT_EQ(nextLevel, nullptr);
    EXPECT_EQ(StartPlaces[0].position, &StartPlaces_Origin);
    EXPECT_STREQ(theDoorSystem.arrivalDoorName, "no_such");
}

// A door to its own level restarts it: the slots keep their saved-flag
// bytes and health levels (4 for the dead) and the hub web hears of it.
TEST_F(DoorsTest, ADoorToItsOwnLevelCarriesThePartyOver) {
    GizmoDoor* d = kit.Add("again", {}, 1);
    d->entryCount = 1;
    auto alive = std::make_unique<GameObject>();
    auto dead = std::make_unique<GameObject>();
    alive->savedFlag = 1;
    alive->healthLevel = 2;
    dead->healthLevel = 3;
    dead->deadKind = 2;
    PlayerCharacters[0] = alive.get();
    PlayerCharacters[1] = dead.get();
    DoorWeb_Present = 1;
    Door_Enter(d, &world, nullptr, 1, 0, 0);
    EXPECT_EQ(SavedChars[0].flag, 1);
    EXPECT_EQ(SavedChars[0].healthLevel, 2);
    EXPECT_EQ(SavedChars[1].flag, 0);
    EXPECT_EQ(SavedChars[1].healthLevel, 4);
    EXPECT_EQ(theDoorSystem.sameAreaEntry, 1);
    EXPECT_EQ(StartPlaces[0].position, &d->entries[0].position);
    EXPECT_EQ(QoSeamCalls("DoorWeb_RecordDoor"), 2);
    PlayerCharacters[0] = PlayerCharacters[1] = nullptr;
}

// Doors that hand over or lead nowhere: a builder-made level's doors go to
// the builder; from a free-play level of the player-made adventure a door
// to a new hub does nothing.
TEST_F(DoorsTest, BuilderAndAdventureDoorsChangeNoLevel) {
    GizmoDoor* d = kit.Add("out", {}, 0);
    LevelData_SetFlag(&levels[1], kLevelBitBuiltByBuilder, true);
    Door_Enter(d, &world, nullptr, 1, 0, 0);
    EXPECT_EQ(QoSeamCalls("Builder_HandleDoor"), 1);
    EXPECT_EQ(nextLevel, nullptr);
    EXPECT_EQ(Doors_DoorUsed, 1);
    EXPECT_EQ(theDoorSystem.lastDoor, d);
    LevelData_SetFlag(&levels[1], kLevelBitBuiltByBuilder, false);
    d->wasUsed = 0;
    LevelData_SetFlag(&levels[1], 59, true);  // "freeplay_level"
    LevelData_SetFlag(&levels[0], kLevelBitHubNew, true);
    Music_Words.adventureMode = 2;
    Door_Enter(d, &world, nullptr, 1, 0, 0);
    EXPECT_EQ(d->wasUsed, 0);
    // Any adventure mode keeps a player from walking through it.
    Music_Words.adventureMode = 1;
    walker->playerIndex = 0;
    walker->charFlags = kCharFlagPlayerControlled;
    Walk({0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(nextLevel, nullptr);
    Music_Words.adventureMode = 0;
    Walk({0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(nextLevel, &levels[0]);
    LevelData_SetFlag(&levels[1], 59, false);
    LevelData_SetFlag(&levels[0], kLevelBitHubNew, false);
}

TEST_F(DoorsTest, TheDoorChoiceMenuUsesTheSelectedRow) {
    kit.Add("first", {}, 0);
    GizmoDoor* hop = kit.Add("hop", {}, 1);
    hop->doorFlags = kDoorSameLevel;
    hop->entryCount = 1;
    hop->entries[0].position = {3.0f, 0.0f, 0.0f};
    ApiMenuPageState menu = {};
    menu.rowMin = 2;
    menu.row = 3;  // the second door
    menu.accept = 1;
    // Keep-the-character mode without a character in the slot: "cannot".
    Doors_ChoiceKeepCharacter = 1;
    Doors_ChoicePlayer = 0;
    GameSfxResetForTests();
    Doors_ChooseFromMenu(&menu);
    EXPECT_EQ(Sfx_PlayRecord.sound, 71);
    EXPECT_EQ(hop->wasUsed, 0);
    PlayerCharacters[0] = walker.get();
    Doors_ChooseFromMenu(&menu);
    EXPECT_EQ(walker->pos.x, 3.0f);
    PlayerCharacters[0] = nullptr;
    // Any other door takes the party.
    menu.row = 2;
    Doors_ChooseFromMenu(&menu);
    EXPECT_EQ(nextLevel, &levels[0]);
    GameSfxResetForTests();
}

TEST_F(DoorsTest, PresenceAndTheSplitWarningFollowTheTwoPlayers) {
    GizmoDoor* a = kit.Add("a", {0.0f, 0.0f, 0.0f}, 0);
    kit.Add("b", {10.0f, 0.0f, 0.0f}, 2);
    auto one = std::make_unique<GameObject>();
    auto two = std::make_unique<GameObject>();
    one->charFlags = two->charFlags = kCharFlagPlayerControlled;
    PlayerCharacters[0] = one.get();
    PlayerCharacters[1] = two.get();
    struct Case {
        QoVec p1, p2;
        int32_t partyMode, at, split;
        uint8_t shown0;
    };
    const Case cases[] = {
        {{0, 0, 0}, {50, 0, 0}, 0, 1, 1, 1},   // one at a door: at, split, shown
        {{0, 0, 0}, {50, 0, 0}, 1, 0, 1, 1},   // party mode: both must share it
        {{0, 0, 0}, {0, 0, 1}, 1, 1, 0, 1},    // both at a: no split
        {{0, 0, 0}, {10, 0, 0}, 1, 0, 1, 1},   // at different doors
        {{50, 0, 0}, {60, 0, 0}, 0, 0, 0, 0},  // at none: no split, shown cleared
    };
    DoorSplitPrompt prompt = {0, 5.0f};
    Party_Count = 2;
    for (const Case& c : cases) {
        one->pos = c.p1;
        two->pos = c.p2;
        Doors_PartyMode = c.partyMode;
        EXPECT_EQ(Doors_PlayersAtDoor(&kit.manager), c.at) << c.p2.x;
        EXPECT_EQ(Doors_PlayersSplitAtDoors(&kit.manager, &prompt), c.split) << c.p2.x;
        EXPECT_EQ(Doors_Split.shown[0], c.shown0) << c.p2.x;
    }
    EXPECT_EQ(prompt.timer, 0.0f);
    // A new split with the prompt's bit 0 set shows nothing.
    prompt = {1, 5.0f};
    one->pos = a->position;
    EXPECT_EQ(Doors_PlayersSplitAtDoors(&kit.manager, &prompt), 1);
    EXPECT_EQ(Doors_Split.shown[0], 0);
    EXPECT_EQ(prompt.timer, 5.0f);
    // Without the second player nothing is remembered.
    PlayerCharacters[1] = nullptr;
    EXPECT_EQ(Doors_PlayersSplitAtDoors(&kit.manager, &prompt), 0);
    EXPECT_EQ(Doors_Split.doors[0], nullptr);
    Party_Count = 0;
    PlayerCharacters[0] = nullptr;
}

// The level's door step hands the exit camera to the game camera once; an
// outro level reached through a door gives way to the one that follows it.
TEST_F(DoorsTest, TheExitCameraAndTheOutroRule) {
    const GameCamera saved = GameCam_Main;
    GameCam_Main.mode = 1;
    theDoorSystem.exitCameraValid = 1;
    theDoorSystem.exitBlendTime = 0.75f;
    theDoorSystem.exitBlendValue = 0.25f;
    Doors_LevelStep(&world);
    EXPECT_EQ(theDoorSystem.exitCameraValid, 0);
    EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, 0.75f);
    EXPECT_FLOAT_EQ(GameCam_Main.blendValue, 0.25f);
    GameCam_Main.blendDuration = 0.0f;
    Doors_LevelStep(&world);
    EXPECT_EQ(GameCam_Main.blendDuration, 0.0f);
    GameCam_Main = saved;

    LevelData_SetFlag(&levels[2], kLevelBitOutro, true);
    Doors_FollowOn = [](const AreaData*) -> LevelData* { return &Levels_List[0]; };
    Doors_SetPendingLevel(2);
    EXPECT_EQ(nextLevel, &levels[2]);  // the rule is off
    Doors_OutroRule = 1;
    Music_Words.gameState = 7;
    Doors_SetPendingLevel(2);
    EXPECT_EQ(nextLevel, &levels[0]);
    EXPECT_EQ(Music_Words.gameState, 4);
    Doors_FollowOn = nullptr;  // none follows: the outro level stays
    Doors_SetPendingLevel(2);
    EXPECT_EQ(nextLevel, &levels[2]);
    LevelData_SetFlag(&levels[2], kLevelBitOutro, false);
}

// The builder's start points and terrain, and the way back from an
// episode's bonus area to its hub door.
TEST_F(DoorsTest, BuilderLevelsAndEpisodeReturnsPlaceTheParty) {
    LevelData_SetFlag(&levels[1], kLevelBitBuiltByBuilder, true);
    Builder_StartPointsFound = 1;
    Builder_StartPoints = {{{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}}, {0x100, 0x200}};
    world.areaIndex = -1;
    Level_SetStartPlaces(&world, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(StartPlaces[0].position, &Builder_StartPoints.positions[0]);
    EXPECT_EQ(StartPlaces[1].position, &Builder_StartPoints.positions[1]);
    EXPECT_EQ(StartPlaces[3].heading, 0x200);
    // No points: builder terrain puts every row at its centre facing 0x8000.
    Builder_StartPointsFound = 0;
    int terrain = 0;
    world.builderTerrain = &terrain;
    world.builderTerrainCentre = {4.0f, 0.0f, 4.0f};
    Level_SetStartPlaces(&world, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(StartPlaces[7].position, &world.builderTerrainCentre);
    EXPECT_EQ(StartPlaces[7].heading, int16_t(0x8000));
    world.builderTerrain = nullptr;
    LevelData_SetFlag(&levels[1], kLevelBitBuiltByBuilder, false);

    // Back in the hub from an episode: the door to its first vehicle bonus area.
    AreaData areas[2] = {};
    areas[0].index = 0;
    areas[0].flags = kAreaFlagHub;
    areas[1].index = 1;
    areas[1].flags = kAreaFlagVehicle | kAreaFlagBonus;
    Areas_List = areas;
    Areas_Count = 2;
    levels[2].area = &areas[1];
    EpisodeRecord episodes[1] = {{{0, 1}, 2}};
    Episodes_List = episodes;
    Episodes_Count = 1;
    EXPECT_EQ(Episode_FindArea(&episodes[0], 0x05, 0x05), 1);
    EXPECT_EQ(Episode_FindArea(nullptr, 0x05, 0x05), -1);
    GizmoDoor* bonus = kit.Add("to_bonus", {}, 2);
    bonus->entryCount = 1;
    world.area = &areas[0];
    world.areaIndex = 0;
    StartPlaces_Words.previousArea = 1;
    StartPlaces_Words.episodeReturn = 0;
    Level_SetStartPlaces(&world, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(StartPlaces[0].position, &bonus->entries[0].position);
    EXPECT_EQ(StartPlaces_Words.episodeReturn, -1);
    world.area = nullptr;
    levels[2].area = nullptr;
    Areas_List = nullptr;
    Areas_Count = 0;
}

// The marker's arrow, hiding and fading as its update sets them.
TEST_F(DoorsTest, MarkersPickTheirArrowHideAndFade) {
    GizmoDoor* d = kit.Add("hub", {}, 0);
    d->freePlayLevel = 2;
    AILOCATOR at = {};
    ZUBOMessage story;
    story.value = 0.0f;
    DoorMarker m;
    m.door = d;
    m.locators[0] = m.locators[1] = m.locators[2] = &at;
    m.messages[0] = &story;
    DoorMarkerManager manager;
    manager.markers[0] = m;
    manager.markerCount = 1;
    DoorMarker& mk = manager.markers[0];
    // A story message below 0.5 hides the marker until it rises.
    EXPECT_EQ(DoorMarker_GetState(&mk), kDoorMarkerHidden);
    story.value = 0.5f;
    EXPECT_EQ(DoorMarker_GetState(&mk), kDoorMarkerStory);
    // The players' distance fades it: gone within the radius (0.25), half at
    // the radius and a half, whole from the radius and one on.
    auto player = std::make_unique<GameObject>();
    player->charFlags = kCharFlagPlayerControlled;
    PlayerCharacters[0] = player.get();
    for (const auto& [x, fade] : {std::pair{0.2f, 0.0f}, {0.75f, 0.5f}, {1.25f, 1.0f}}) {
        player->pos = {x, 5.0f, 0.0f};  // the height does not count
        manager.Update(0.0f);
        EXPECT_FLOAT_EQ(mk.distanceFade, fade) << x;
    }
    PlayerCharacters[0] = nullptr;
    // "AlwaysShowExit": the red arrow in every state.
    LevelProgressEntry progress[3] = {};
    LevelProgress_Table = progress;
    LevelProgress_Count = 3;
    mk.markerFlags = uint16_t((mk.markerFlags & ~0x70) | (2 << 4));
    for (uint8_t done : {0, 1}) {
        progress[0].flags = progress[2].flags = done ? kLevelProgressCompleted : 0;
        manager.Update(0.1f);
        EXPECT_EQ(mk.Arrow(), 2) << int(done);
    }
    // Replay without an always-show mode: the arrow turns between green and
    // gold once per blink, a blink after every second bob.
    mk.markerFlags = 0x0030;
    mk.bobTimer = 0.0f;
    int32_t changes = 0, blinks = 0, bobs = 0;
    int32_t arrow = mk.Arrow(), phase = mk.BlinkPhase();
    for (int32_t frame = 0; frame < 400; ++frame) {
        const bool falling = mk.markerFlags & 1;
        manager.Update(0.05f);
        if (falling && !(mk.markerFlags & 1))
            ++bobs;
        if (mk.BlinkPhase() == 3 && phase != 3)
            ++blinks;
        if (mk.Arrow() != arrow)
            ++changes;
        ASSERT_LE(mk.Arrow(), 1);
        arrow = mk.Arrow();
        phase = mk.BlinkPhase();
    }
    EXPECT_GE(blinks, 2);
    EXPECT_EQ(changes, blinks);
    EXPECT_LE(blinks, bobs / 2 + 1);
    LevelProgress_Table = nullptr;
    LevelProgress_Count = 0;
}

TEST_F(DoorsTest, AddingMarkersNeedsTheDoorAndTheStoryLocator) {
    kit.Add("hub", {}, 0);
    AILOCATOR locators[2] = {};
    AIRecordName_Set(locators[0].fixedName, "story");
    AIRecordName_Set(locators[1].fixedName, "replay");
    AISys ai;
    ai.locators = locators;
    ai.locatorCount = 2;
    world.aiSys = &ai;
    ZUBOMessageSys messages;
    ZUBOMessageSys* savedMessages = Game_MessageSys;
    Game_MessageSys = &messages;
    DoorMarkerManager manager;
    manager.AddMarker("nowhere", "story", nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, 0);
    manager.AddMarker("hub", "missing", nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, 0);
    EXPECT_EQ(manager.markerCount, 0);
    // A free-play locator the level lacks falls back on the story one; the
    // replay tilt in degrees becomes a 16-bit angle.
    manager.AddMarker("hub", "story", nullptr, 45.0f, "nope", nullptr, 10.0f, "replay", nullptr,
                      90.0f, kDoorMarkerAlwaysExit);
    ASSERT_EQ(manager.markerCount, 1);
    const DoorMarker& m = manager.markers[0];
    EXPECT_EQ(m.locators[1], &locators[0]);
    EXPECT_EQ(m.angles[1], m.angles[0]);
    EXPECT_EQ(m.locators[2], &locators[1]);
    EXPECT_EQ(m.angles[2], 0xC000);
    EXPECT_EQ(m.AlwaysMode(), 2);
    // The first always-show flag in order wins; a seventeenth marker is
    // ignored.
    for (int32_t i = 1; i < 20; ++i)
        manager.AddMarker("hub", "story", nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, 0,
                          kDoorMarkerAlwaysFreePlay | kDoorMarkerAlwaysExit);
    EXPECT_EQ(manager.markerCount, kDoorMarkersMax);
    EXPECT_EQ(manager.markers[1].AlwaysMode(), 1);
    Game_MessageSys = savedMessages;
    world.aiSys = nullptr;
}

// A network door shows its name over its entry area, between dashes while a
// player stands in it; other doors show nothing.
TEST_F(DoorsTest, NetworkDoorsShowTheirNames) {
    constexpr uint32_t kBytes = 256 * 1024;
    std::unique_ptr<uint8_t[]> block(new uint8_t[kBytes]);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
    uintptr_t end = cursor + kBytes;
    GameMessages_InitPerm(&cursor, &end);
    ASSERT_NE(GameMessages_Table, nullptr);
    GizmoDoor* plain = kit.Add("plain", {}, 0);
    GizmoDoor* gate = kit.Add("gate", {}, 0);
    DoorNetwork net = {};
    gate->network = &net;
    const auto shown = [] {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < kGameMessageSlots; ++i)
            if (GameMessages_Table[i].active)
                texts.emplace_back(GameMessages_Table[i].text);
        return texts;
    };
    Doors_DrawNetworkDoor(plain);
    EXPECT_TRUE(shown().empty());
    Doors_DrawNetworkDoor(gate);
    gate->touchBits = 1;
    Doors_DrawNetworkDoor(gate);
    EXPECT_EQ(shown(), (std::vector<std::string>{"gate", "-gate-"}));
    GameMessagesResetForTests();
}

// The type's icon and the second icon float as messages of the level's
// models, blue and lifted for the first player's own type, else green.
TEST_F(DoorsTest, TypeIconsFloatAsModelMessages) {
    constexpr uint32_t kBytes = 256 * 1024;
    std::unique_ptr<uint8_t[]> block(new uint8_t[kBytes]);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
    uintptr_t end = cursor + kBytes;
    GameMessages_InitPerm(&cursor, &end);
    int32_t instance = 0;
    WorldSpecial specials[8] = {};
    for (WorldSpecial& s : specials) {
        s.handle.instance = &instance;
        s.present = 1;
    }
    world.specials = specials;
    world.specialCount = 8;
    std::vector<CharTypeInfo> types(2);
    types[0].iconIndex = -1;
    types[1].iconIndex = 3;
    CharTypeInfo* savedTypes = PermCharTypes;
    const int32_t savedCount = PermCharTypeCount;
    PermCharTypes = types.data();
    PermCharTypeCount = 2;
    auto player = std::make_unique<GameObject>();
    player->typeIndex = 1;
    PlayerCharacters[0] = player.get();
    const QoVec at = {1.0f, 2.0f, 3.0f};
    Doors_ShowTypeIcons(1, 5, &at, 2.0f);
    std::vector<const GameMessage*> shown;
    for (int32_t i = 0; i < kGameMessageSlots; ++i)
        if (GameMessages_Table[i].active)
            shown.push_back(&GameMessages_Table[i]);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->modelIndex, 3);
    EXPECT_EQ(shown[1]->modelIndex, 5);
    EXPECT_EQ(shown[0]->blue, 255);
    EXPECT_FLOAT_EQ(shown[0]->startPosition.y, 2.002f);
    EXPECT_FLOAT_EQ(shown[0]->startScale, 0.32f);
    EXPECT_EQ(shown[0]->flags, 0x11087u);
    EXPECT_EQ(shown[0]->kind, 3);
    // Another type, no icon of its own and no second icon: nothing.
    GameMessagesResetForTests();
    cursor = reinterpret_cast<uintptr_t>(block.get());
    GameMessages_InitPerm(&cursor, &end);
    Doors_ShowTypeIcons(0, -1, &at, 1.0f);
    for (int32_t i = 0; i < kGameMessageSlots; ++i)
        EXPECT_FALSE(GameMessages_Table[i].active);
    PlayerCharacters[0] = nullptr;
    PermCharTypes = savedTypes;
    PermCharTypeCount = savedCount;
    world.specials = nullptr;
    world.specialCount = 0;
    GameMessagesResetForTests();
}

// The level-exit chooser: the nearest door to another level, a story or
// free-play level close by first, and of two doors side by side the one
// weighed lighter.
TEST_F(DoorsTest, TheExitChooserPrefersNearStoryLevelsAndLightDoors) {
    GizmoDoor* toYard = kit.Add("to_yard", {0.0f, 0.0f, 0.0f}, 0);
    kit.Add("to_kiln", {5.0f, 0.0f, 0.0f}, 2);
    kit.Add("to_here", {4.0f, 0.0f, 0.0f}, 1);  // the level itself: never
    GizmoDoor* off = kit.Add("off", {4.0f, 0.0f, 1.0f}, 0);
    off->doorFlags = kDoorDisabled;
    for (GizmoBase* g = kit.manager.gizmos.Head(); g; g = g->Next())
        g->flags |= kGizmoActive;
    const QoVec at = {4.0f, 0.0f, 0.0f};
    float distance = 0.0f;
    int32_t level = -9;
    ASSERT_EQ(Doors_FindExitLevel(&kit.manager, &at, &distance, &level, nullptr), 1);
    EXPECT_EQ(level, 2);
    EXPECT_FLOAT_EQ(distance, 1.0f);
    // A story level within reach (squared 100) puts the others out.
    LevelData_SetFlag(&levels[0], kLevelBitStory, true);
    ASSERT_EQ(Doors_FindExitLevel(&kit.manager, &at, &distance, &level, nullptr), 1);
    EXPECT_EQ(level, 0);
    EXPECT_FLOAT_EQ(distance, 16.0f);
    LevelData_SetFlag(&levels[0], kLevelBitStory, false);
    // Two doors within squared 4 of each other: the later goes when the
    // earlier weighs less; the weight scales the squared distance.
    toYard->position = {6.0f, 0.0f, 0.0f};
    const DoorExitWeight weigh = [](GizmoDoor* d) { return d->level == 0 ? 0.5f : 1.0f; };
    ASSERT_EQ(Doors_FindExitLevel(&kit.manager, &at, &distance, &level, weigh), 1);
    EXPECT_EQ(level, 0);
    EXPECT_FLOAT_EQ(distance, 1.0f);  // 4 x 0.5 x 0.5
    // Nothing to choose: -1 and the far distance.
    EXPECT_EQ(Doors_FindExitLevel(nullptr, &at, &distance, &level, nullptr), 0);
    EXPECT_EQ(level, -1);
}

// The level-select hand-offs open their pages only when the pages are set.
TEST_F(DoorsTest, LevelSelectAndContentPagesOpenWhenSet) {
    ApiMenuResetForTests();
    ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
    levels[2].area = &area;
    area.index = 4;
    Doors_OpenLevelSelect(&world, 2, 0);
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1);  // page 23 not set
    Doors_MenuPages.doorLevelSelect = 23;
    Doors_OpenLevelSelect(&world, -1, 0);
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1);
    Doors_OpenLevelSelect(&world, 2, 0);
    EXPECT_EQ(ApiMenu_CurrentPageId(), 23);
    EXPECT_EQ(Doors_LevelSelect.selectedArea, 4);
    EXPECT_EQ(Doors_LevelSelect.selectedLevel, 2);
    EXPECT_EQ(Doors_LevelSelect.alternativeLevel, 0);
    // Content unlocked: at most eight values; none without values.
    const int32_t values[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    Doors_MenuPages.contentUnlocked = 37;
    Doors_OpenContentUnlocked(values, 0);
    EXPECT_EQ(ApiMenu_CurrentPageId(), 23);
    Doors_OpenContentUnlocked(values, 10);
    EXPECT_EQ(ApiMenu_CurrentPageId(), 37);
    EXPECT_EQ(Doors_LevelSelect.contentCount, 8);
    EXPECT_EQ(Doors_LevelSelect.contentValues[7], 8);
    EXPECT_TRUE(Doors_IsLevelSelectPage(24));
    EXPECT_FALSE(Doors_IsLevelSelectPage(23));
    EXPECT_TRUE(Doors_IsHubMenuPage(13));
    EXPECT_FALSE(Doors_IsHubMenuPage(-1));
    levels[2].area = nullptr;
    ApiMenuResetForTests();
}

// A door's exit camera is resolved by name in the next level's scenes: a
// camera of two keys or more gives the record its position and target;
// a missing camera, or one of a single key, drops the record.
TEST_F(DoorsTest, TheExitCameraIsFoundInTheNewLevelsScenes) {
    float keys[6] = {1, 2, 3, 4, 5, 6};
    float hallKeys[6] = {4, 5, 6, 7, 8, 9};
    QoSceneNamedArray camArrays[2] = {{2, 12, "porch_cam", keys}, {1, 12, "short_cam", keys}};
    QoSceneNamedArray levelArrays[1] = {{2, 12, "hall_cam", hallKeys}};
    QoScene camScene = {}, levelScene = {};
    camScene.namedArrays = camArrays;
    camScene.namedArrayCount = 2;
    levelScene.namedArrays = levelArrays;
    levelScene.namedArrayCount = 1;
    GizmoDoor* d = kit.Add("yard_door", {0.0f, 0.5f, 0.0f}, 0);
    d->exitBlendTime = 0.5f;
    struct Case {
        const char* camera;
        int32_t valid;
        float positionX, targetZ;
    } const cases[] = {
        {"PORCH_CAM", 1, 1.0f, 6.0f},  // the camera scene's
        {"hall_cam", 1, 4.0f, 9.0f},   // the level scene's
        {"short_cam", 0, 0.0f, 0.0f},  // a single key
        {"no_cam", 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        std::snprintf(d->exitCameraName, sizeof d->exitCameraName, "%s", c.camera);
        theDoorSystem.exitCameraVectors[0] = theDoorSystem.exitCameraVectors[1] = {};
        world.camScene = world.levelScene = nullptr;
        theDoorSystem.RecordExitCamera(d);  // leaving the shed for the yard
        ASSERT_EQ(theDoorSystem.exitCameraValid, 1) << c.camera;
        world.camScene = &camScene;  // the yard's scenes
        world.levelScene = &levelScene;
        theDoorSystem.ResolveExitCamera(&world);
        EXPECT_EQ(theDoorSystem.exitCameraValid, c.valid) << c.camera;
        EXPECT_EQ(theDoorSystem.exitCamera != nullptr, c.valid == 1) << c.camera;
        EXPECT_EQ(theDoorSystem.exitCameraVectors[0].x, c.positionX) << c.camera;
        EXPECT_EQ(theDoorSystem.exitCameraVectors[1].z, c.targetZ) << c.camera;
        EXPECT_EQ(theDoorSystem.exitCameraName[0], 0) << c.camera;
    }
    // The hub table's "cam_" cameras: kept with two keys or more.
    QoSceneNamedArray tableArrays[2] = {{2, 12, "cam_porch", keys}, {1, 12, "cam_short", keys}};
    camScene.namedArrays = tableArrays;
    DoorAreaRecord records[3] = {};
    records[0].areaName = records[1].areaName = "Kiln";
    records[0].cameraName = "porch";
    records[1].cameraName = "short";
    DoorTables_SetAreaTable(records);
    DoorTables_ResolveAreas(&world);
    EXPECT_EQ(records[0].sceneCamera, &tableArrays[0]);
    EXPECT_EQ(records[1].sceneCamera, nullptr);
    DoorMarkersResetForTests();
    world.camScene = world.levelScene = nullptr;
}

// A hub door into another area opens the area's level select instead of
// changing level, unless the area's hub stands in this level, the area is
// locked or another area was already chosen (which cancels the change).
TEST_F(DoorsTest, AHubDoorIntoAnotherAreaOpensItsLevelSelect) {
    ApiMenuResetForTests();
    ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
    AreaData hub = {};
    hub.index = 1;
    hub.flags = kAreaFlagHub;
    levels[1].area = &hub;
    area.index = 4;
    area.levels[0] = 2;
    area.levelCount = 1;
    levels[2].area = &area;
    DoorAreaRecord records[2] = {};
    records[0].areaName = "Kiln";
    records[0].hubGizmoName = "kiln_hub";
    records[0].area = &area;
    DoorTables_SetAreaTable(records);
    GizmoDoor* d = kit.Add("kiln_door", {0.0f, 0.5f, 0.0f}, 2);
    struct Case {
        const char* name;
        uint8_t unlocked;
        int32_t selected;  // the area chosen before
        int32_t page;      // the area level-select page
        bool hubHere;
        bool stays;  // the level change stays pending
        int32_t pageShown;
        int32_t selectedAfter;
    } const cases[] = {
        {"opens", 1, -1, 22, false, false, 22, 4},
        {"chosen before", 1, 4, 22, false, false, 22, 4},
        {"another chosen", 1, 7, 22, false, false, -1, 7},
        {"locked", 0, -1, 22, false, true, -1, -1},
        {"no page", 1, -1, -1, false, true, -1, 4},
        {"hub here", 1, -1, 22, true, true, -1, -1},  // last: the hub stays
    };
    for (const Case& c : cases) {
        ApiMenu_Reset();
        QoSeamsResetForTests();
        nextLevel = nullptr;
        nextLevelIndex = -1;
        records[0].alwaysUnlocked = c.unlocked;
        Doors_LevelSelect.selectedArea = c.selected;
        Doors_MenuPages.areaLevelSelect = c.page;
        if (c.hubHere)
            kit.Add("kiln_hub", {20.0f, 0.5f, 0.0f}, -1);
        RandomDrift.wait = 0.0f;
        Door_Enter(d, &world, nullptr, 1, 0, 0);
        EXPECT_EQ(nextLevel, c.stays ? &levels[2] : nullptr) << c.name;
        EXPECT_EQ(ApiMenu_CurrentPageId(), c.pageShown) << c.name;
        EXPECT_EQ(Doors_LevelSelect.selectedArea, c.selectedAfter) << c.name;
        if (c.pageShown != -1) {
            EXPECT_EQ(Doors_LevelSelect.selectedLevel, 2) << c.name;
            EXPECT_FLOAT_EQ(RandomDrift.wait, 0.0001f) << c.name;  // the drift reset
        }
    }
    DoorMarkersResetForTests();
    levels[1].area = levels[2].area = nullptr;
    ApiMenuResetForTests();
}
