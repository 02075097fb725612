/*
 * Saves a level's state into the save game buffer, loads it back, and decides when an autosave may
 * do so. A fixture builds one level with an area, a state object and gizmos around a real
 * SaveGameData, and puts the globals back afterwards. The first tests work upward from slots and
 * checksum to level data and extra data. The later ones drive the autosave from request through
 * waiting to the save itself, or to a level change. Order matters throughout: the level data is
 * saved before the extra data that accepts its checksum, and a snapshot comes before the change it
 * is compared with.
 */
#include "game/flow/levelstate.h"
#include "game/interactions/StartPlaces.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qosavegame.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/SaveService.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdStream.h"
#include "game/characters/doors.h"
#include "game/flow/GameFlags.h"
#include "game/flow/autosave.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/gizmos/gizmomanager.h"
#include "game/gizmos/tests/kinds_fixture.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/leveldata.h"
#include "game/progress/AreaProgress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A level's state: a chosen number of bytes, written from a pattern and
// read back into `read`.
struct Bytes : LevelStateObject {
    // One method serves both directions, so count must be the same at load as at save. Reading
    // replaces the old contents of read first, so what a test finds there comes from the latest
    // load.
    void Serialise(EdStream* stream) override {
        if (stream->IsReading()) {
            read.assign(size_t(count), 0);
            stream->Transfer(read.data(), 1, count);
        } else {
            std::vector<uint8_t> out(static_cast<size_t>(count));
            // The cast wraps the pattern at 256: byte 0 is 1, byte 36 is 253 and byte 37 is 4 (260
            // - 256). Neighbouring bytes always differ, so data shifted by one byte would not
            // compare equal.
            for (int32_t i = 0; i < count; ++i)
                out[size_t(i)] = uint8_t(i * 7 + 1);
            stream->Transfer(out.data(), 1, count);
        }
    }
    int32_t count = 16;
    std::vector<uint8_t> read;
};

// At file scope because the warning hook is a lambda without captures, which cannot reach the
// fixture's members. SetUp empties it, so a count belongs to one test.
std::vector<std::string> g_levelStateWarnings;

// Holds everything a save touches. The globals set here point into the fixture's own members, so
// TearDown must reset them before those members are destroyed.
struct LevelStateTest : ::testing::Test {
    void SetUp() override {
        g_levelStateWarnings.clear();
        QoSetWarningHook([](const char* line) { g_levelStateWarnings.emplace_back(line); });
        g_saveGameData = buffer.get();
        ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
        // The save service accepts autosave requests for slot 0.
        g_saveService.autosave = 1;
        g_saveService.savingAllowed = 1;
        QoSaveSlots.currentSlot = 0;
        // Flag 19 makes the level keep state, the play flag lets it autosave, and index 3 is where
        // its teleport hash is stored. This assignment replaces the whole record, so level.area
        // has to be set after it.
        level = Level("Temple", kLevelFlag19 | uint32_t(kLevelFlagPlay), 3);
        world = WorldInfo{};
        world.level = &level;
        world.stateObject = &state;
        world.gizmos = gizmoSet.get();
        gizmoSet.Put(kLevelStateGizmoKind, &gizmos);
        // Area flag 28 is what lets the extra data be written; a test clears it to see the save
        // refused.
        area.flags = kAreaFlag28;
        level.area = &area;
    }
    void TearDown() override {
        QoSetWarningHook(nullptr);
        LevelStateResetForTests();
        AutoSaveResetForTests();
        SaveGameDataResetForTests();
        LevelSeamsResetForTests();
        ApiMenuResetForTests();
        SaveServiceResetForTests();
        QoSaveResetForTests();
        DoorsResetForTests();
        GameFlowResetForTests();
        GameFlagsResetForTests();  // the current area index back to -1
        QoFileResetForTests();
    }
    // Everything not passed in is zero, so area is null and areaIndex is 0 until a test sets them.
    // Assigning the result to the fixture's level therefore also drops the area SetUp gave it.
    static LevelData Level(const char* name, uint32_t flags, int32_t index) {
        LevelData l = {};
        std::snprintf(l.file, sizeof l.file, "%s", name);
        l.flags = flags;
        l.index = index;
        return l;
    }
    LevelStateSlot* Slot(int32_t i) { return LevelStateSlot_At(buffer.get(), i); }

    // On the heap because it is big: the slots alone end at byte 529360.
    std::unique_ptr<SaveGameData> buffer = std::make_unique<SaveGameData>();
    LevelData level;
    AreaData area = {};
    Bytes state;
    GizmoManager gizmos;
    TestKindSet gizmoSet;
    WorldInfo world{};
};

TEST_F(LevelStateTest, SixSlotsAreKeyedFoundClearedAndReused) {
    // The slots lie at a fixed place in the save: 529360 - 253096 = 276264 bytes, or 46044 for
    // each of the six. A change to the size of LevelStateSlot moves the end and fails here.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(Slot(0)), buffer->bytes + 253096);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(Slot(5) + 1), buffer->bytes + 529360);
    EXPECT_EQ(Slot(6), nullptr);
    const char* names[6] = {"Temple", "Docks", "Mines", "Tower", "Caves", "Ruins"};
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(LevelStateSlot_Alloc(buffer.get(), names[i]), Slot(i));
    // The key was stored as "Mines": names are compared without regard to case.
    EXPECT_EQ(LevelStateSlot_Find(buffer.get(), "MINES"), Slot(2));

    // A seventh level finds no slot; the six stay as they were.
    // The six slots' bytes, through a byte pointer (not past the key's array).
    const uint8_t* slots = reinterpret_cast<const uint8_t*>(Slot(0)->key);
    std::vector<uint8_t> before(slots, slots + 6 * sizeof(LevelStateSlot));
    EXPECT_EQ(LevelStateSlot_Alloc(buffer.get(), "Swamp"), nullptr);
    EXPECT_EQ(std::memcmp(before.data(), Slot(0)->key, before.size()), 0);
    LevelData swamp = Level("Swamp", kLevelFlag19, 4);
    WorldInfo swampWorld = {&swamp, nullptr, nullptr, 0, &state, nullptr};
    // Swamp has flag 19, so it is the full table that stops this save, not the level's flags. The
    // failure leaves no trace in the slots.
    LevelState_SaveForLevel(&swampWorld, buffer.get());
    EXPECT_EQ(std::memcmp(before.data(), Slot(0)->key, before.size()), 0);

    // Clearing a level's slot frees it for the next level saved.
    LevelData tower = Level("Tower", 0, 1);
    // Clearing goes by the level's name: Tower has no flag 19 here and its slot 3 is still freed.
    // The next save, for Swamp, then lands in slot 3.
    LevelStateSlot_Clear(&tower, buffer.get());
    EXPECT_EQ(LevelStateSlot_Find(buffer.get(), "Tower"), nullptr);
    LevelState_SaveForLevel(&swampWorld, buffer.get());
    EXPECT_EQ(LevelStateSlot_Find(buffer.get(), "swamp"), Slot(3));
    EXPECT_EQ(Slot(3)->valid, 1);

    // Keys come from a file: one without a zero names nothing; names keep 31
    // characters, and are found again by their whole name.
    std::memset(Slot(4)->key, 'A', kLevelStateKeySize);
    EXPECT_EQ(LevelStateSlot_Find(buffer.get(), std::string(32, 'A').c_str()), nullptr);
    LevelData ruins = Level("Ruins", 0, 5);
    LevelStateSlot_Clear(&ruins, buffer.get());
    const std::string longName(40, 'L');
    // Slot 4 still counts as taken although its key has no end, so the new name gets slot 5, just
    // cleared. Of the 40 letters 31 are stored, and the lookup below must cut its name the same
    // way to match.
    EXPECT_EQ(LevelStateSlot_Alloc(buffer.get(), longName.c_str()), Slot(5));
    EXPECT_EQ(std::strlen(Slot(5)->key), 31u);
    EXPECT_EQ(LevelStateSlot_Find(buffer.get(), longName.c_str()), Slot(5));
    EXPECT_EQ(LevelStateSlot_Find(buffer.get(), ""), nullptr);
    EXPECT_EQ(LevelStateSlot_Alloc(buffer.get(), ""), nullptr);
}

// The sum runs over 32-bit words and wraps. The seed means that a block of zeros has a checksum
// other than zero.
TEST_F(LevelStateTest, TheChecksumAddsTheDataWordsToAFixedSeed) {
    std::vector<uint8_t> block(kLevelStateDataSize, 0);
    EXPECT_EQ(LevelState_Checksum(block.data()), 0x5A3C96E1u);
    // Word i holds i, so the sum is 0 + 1 + ... + 10499 = 55119750, or 0x03490F86, on top of the
    // seed.
    for (uint32_t i = 0; i < uint32_t(kLevelStateDataSize / 4); ++i)
        std::memcpy(&block[4 * i], &i, 4);
    EXPECT_EQ(LevelState_Checksum(block.data()), 0x5D85A667u);
    std::memset(block.data(), 0xFF, block.size());  // wraps
    // A word of 0xFFFFFFFF adds -1 modulo 2^32, and the block has 42000 / 4 = 10500 words.
    EXPECT_EQ(LevelState_Checksum(block.data()), 0x5A3C96E1u - 10500u);
}

TEST_F(LevelStateTest, LevelDataIsValidOnlyWhenItEndsBeforeByte42000) {
    LevelStateSlot* slot = LevelStateSlot_Alloc(buffer.get(), "Temple");
    // "StreamInfo" takes 23 bytes.
    state.count = 41999 - 23;
    // 41976 bytes of state and the 23 of the stream's own make 41999, the largest size accepted.
    // One byte more reaches 42000 and is refused.
    EXPECT_TRUE(LevelState_SaveData(&world, slot));
    EXPECT_EQ(slot->valid, 1);
    EXPECT_EQ(uint32_t(slot->dataChecksum), LevelState_Checksum(slot->data));
    state.count = 42000 - 23;
    EXPECT_FALSE(LevelState_SaveData(&world, slot));
    // The slot was valid from the save before. A refused save must take that mark away, or a later
    // load would trust data that was partly overwritten.
    EXPECT_EQ(slot->valid, 0);
}

TEST_F(LevelStateTest, LevelDataRoundTripsAndIsReadOnlyWhenValidAndUnchanged) {
    state.count = 300;
    LevelState_SaveForLevel(&world, buffer.get());
    LevelStateSlot* slot = LevelStateSlot_Find(buffer.get(), "Temple");
    ASSERT_NE(slot, nullptr);
    LevelState_LoadForLevel(&world, buffer.get());
    ASSERT_EQ(state.read.size(), 300u);
    // 299 * 7 + 1 = 2094, which is 46 as a byte.
    EXPECT_EQ(state.read[299], uint8_t(299 * 7 + 1));
    EXPECT_TRUE(g_levelStateWarnings.empty());

    // A changed byte, or a slot not marked valid, is refused and kept.
    slot->data[100] ^= 0x10;
    // Emptied first, so that an empty vector afterwards proves the load never reached the state
    // object.
    state.read.clear();
    LevelState_LoadForLevel(&world, buffer.get());
    EXPECT_TRUE(state.read.empty());
    EXPECT_EQ(g_levelStateWarnings.size(), 1u);
    // The same XOR a second time restores the byte, so the checksum matches again and the cleared
    // valid mark alone causes the next refusal.
    slot->data[100] ^= 0x10;
    slot->valid = 0;
    EXPECT_FALSE(LevelState_LoadData(&world, slot));
    EXPECT_EQ(LevelStateSlot_Find(buffer.get(), "Temple"), slot);

    // Levels not flagged 19 keep no state.
    LevelData plain = Level("Plain", kLevelFlagPlay, 2);
    WorldInfo plainWorld = {&plain, nullptr, nullptr, 0, &state, nullptr};
    LevelState_SaveForLevel(&plainWorld, buffer.get());
    EXPECT_EQ(LevelStateSlot_Find(buffer.get(), "Plain"), nullptr);
}

// The level's progress record goes into the level data after the state
// object's bytes and comes back with them.
TEST_F(LevelStateTest, LevelDataCarriesTheLevelsProgressRecord) {
    constexpr int32_t kRegion = 1 << 18;
    // Declared before the pool, so the memory outlives the pool that is carved from it.
    std::unique_ptr<uint8_t[]> region(new uint8_t[kRegion]);
    MemoryManager pool;
    uintptr_t cursor = reinterpret_cast<uintptr_t>(region.get());
    uintptr_t end = cursor + kRegion;
    ASSERT_TRUE(pool.CarveRegion(&cursor, &end, kRegion - 16));
    pool.Init();
    g_frameworkPool = &pool;
    world.gizmos = nullptr;
    // Level() leaves areaIndex at 0, which is a usable index, so "no area" has to be set by hand.
    level.areaIndex = -1;
    ZuboProgressAllocateProgress(&world, 0, 0);
    ASSERT_NE(world.progressBlock, nullptr);
    world.progressBlock->playedCutscenes = 0x3;
    state.count = 40;
    LevelState_SaveForLevel(&world, buffer.get());
    // Wiped between save and load, so the 0x3 checked below can only have come from the slot.
    world.progressBlock->playedCutscenes = 0;
    LevelState_LoadForLevel(&world, buffer.get());
    EXPECT_EQ(state.read.size(), 40u);
    EXPECT_EQ(world.progressBlock->playedCutscenes, 0x3u);
    AreaProgressResetForTests();
    // The pool is a local of this test; the global must not keep pointing at it once the test
    // returns.
    g_frameworkPool = nullptr;
}

TEST_F(LevelStateTest, ExtraDataKeepsGizmosCountersAndTheTeleportPoint) {
    // The current area's super counters: a "no_save" set is kept as 0.
    SuperCounterSet sets[2];
    // Both sets get a count below their 10 entries, 7 and 3. After the save both are changed to 9,
    // so the load has to write 7 back into the first and 0 into the no-save one.
    for (SuperCounterSet& set : sets) {
        SuperCounter_Init(&set);
        set.entryCount = 10;
    }
    sets[0].collectedCount = 7;
    sets[1].collectedCount = 3;
    sets[1].flags = kSuperCounterNoSave;
    area.superCounters = sets;
    area.superCounterCount = 2;
    Areas_List = &area;
    Areas_Count = 1;
    currentAreaIndex = 0;
    gizmos.words[0] = 11;
    gizmos.words[1] = -5;
    std::snprintf(LevelState_TeleportName, sizeof LevelState_TeleportName, "PORTAL_3");
    LevelState_SaveForLevel(&world, buffer.get());
    // Saving the extra data copies the slot's data checksum into acceptedChecksum, so the level
    // data has to be saved first for the two to agree.
    ASSERT_TRUE(LevelState_SaveExtraForLevel(&world, buffer.get()));
    LevelStateSlot* slot = LevelStateSlot_Find(buffer.get(), "Temple");
    EXPECT_EQ(slot->acceptedChecksum, slot->dataChecksum);
    EXPECT_EQ(buffer->GetLevelTeleportHash(3), QoStrHash("PORTAL_3"));

    gizmos.words[0] = gizmos.words[1] = 0;
    sets[0].collectedCount = sets[1].collectedCount = 9;
    LevelState_TeleportName[0] = '\0';
    // The load must clear this second name, so it is given some text to lose.
    std::snprintf(LevelState_SecondTeleportName, sizeof LevelState_SecondTeleportName, "X");
    // A null position shows whether the load filled the start places, since a filled row points at
    // a real vector.
    StartPlaces[0].position = nullptr;
    LevelState_LoadExtraForLevel(&world, buffer.get());
    EXPECT_EQ(gizmos.words[0], 11);
    EXPECT_EQ(gizmos.words[1], -5);
    EXPECT_EQ(sets[0].collectedCount, 7);
    EXPECT_EQ(sets[1].collectedCount, 0);
    EXPECT_STREQ(LevelState_TeleportName, "PORTAL_3");
    EXPECT_STREQ(LevelState_SecondTeleportName, "");
    EXPECT_STREQ(g_playerLevelRecord.entryPoint, "PORTAL_3");  // flag 6, another level's record
    // The start places were filled again (the level has no door of that
    // name: every row at the origin).
    EXPECT_EQ(StartPlaces[0].position, &StartPlaces_Origin);
    EXPECT_EQ(g_gameRulesRefreshes, 1);

    // Already this level's record: nothing placed.
    g_playerLevelRecord.level = &level;
    const QoVec elsewhere = {1.0f, 2.0f, 3.0f};
    // A marker address: if the load placed anything, row 0 would no longer point here.
    StartPlaces[0].position = &elsewhere;
    LevelState_LoadExtraForLevel(&world, buffer.get());
    EXPECT_EQ(StartPlaces[0].position, &elsewhere);

    // The hub's cannon teleport clears both names.
    LevelData hub = Level("MorvaneHub_A", kLevelFlagPlay, 7);
    hub.area = &area;
    WorldInfo hubWorld = {&hub, nullptr, nullptr, 0, nullptr, nullptr};
    std::snprintf(LevelState_TeleportName, sizeof LevelState_TeleportName, "CANNON_TELI");
    // The hub lacks flag 19 and has had no level data saved, yet its extra data is written: that
    // depends on the area's flag 28, and the slot is made on demand.
    ASSERT_TRUE(LevelState_SaveExtraForLevel(&hubWorld, buffer.get()));
    LevelState_LoadExtraForLevel(&hubWorld, buffer.get());
    EXPECT_STREQ(LevelState_TeleportName, "");
    EXPECT_EQ(StartPlaces[0].position, &elsewhere);
    // Row 0 still points at a local of this test, and TearDown does not reset the start places
    // itself.
    StartPlacesResetForTests();

    // Without area flag 28 nothing is written.
    area.flags = 0;
    EXPECT_FALSE(LevelState_SaveExtraForLevel(&world, buffer.get()));
}

TEST_F(LevelStateTest, AnAutosaveIsDueOnlyWhenProgressChangedAndNothingForbidsIt) {
    struct Case {
        const char* what;
        const char* name;
        uint32_t flags;
        uint32_t kind;
        int32_t gate;    // 1 transition, 2 disabled, 3 a save asked for
        int32_t change;  // 1 the counter, 2 a progress word
        bool due;
    };
    const uint32_t playable = kLevelFlagPlay;
    // The credits row is the exception to the rest: no play flag, a transition under way and no
    // progress, and still due. The other refusals, apart from the first row, have the counter
    // moved, so the flag or gate they name is what stops them.
    const std::vector<Case> cases = {
        {"no progress", "Temple", playable, 0, 0, 0, false},
        {"counter moved", "Temple", playable, 0, 0, 1, true},
        {"progress word moved", "Temple", playable, 0, 0, 2, true},
        {"credits always", "Credits", 0, 0x60, 1, 0, true},
        {"kind bit 5", "Temple", playable, 0x20, 0, 1, false},
        {"flag 22", "Temple", playable | kLevelFlag22, 0, 0, 1, false},
        {"flag 23", "Temple", playable | kLevelFlag23, 0, 0, 1, false},
        {"not playable (a status level)", "Temple", 0, 0, 0, 1, false},
        // A level as the level list makes it (bits 1 to 3) autosaves.
        {"an ordinary level", "Temple", 0xE, 0, 0, 1, true},
        {"transition", "Temple", playable, 0, 1, 1, false},
        {"saving disabled", "Temple", playable, 0, 2, 1, false},
        {"already asked", "Temple", playable, 0, 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutoSaveResetForTests();
        // A hook left over from the "progress word moved" row would go on changing the save in the
        // rows after it.
        g_saveGameCompletionHook = nullptr;
        level = Level(c.name, c.flags, 3);
        level.flags |= c.kind;
        // Takes the progress to compare with, so it must come before the change below; a snapshot
        // taken afterwards would find nothing new.
        AutoSave_Snapshot();
        g_autoSaveGates.transition = c.gate == 1;
        g_autoSaveGates.saveDisabled = c.gate == 2;
        g_autoSaveState.state = c.gate == 3 ? kAutoSaveRequested : kAutoSaveIdle;
        if (c.change == 1)
            g_autoSaveGates.progressCounter = 9;
        if (c.change == 2)  // the recount moves a progress word
            g_saveGameCompletionHook = [](SaveGameData* d) {
                d->SetWord(kSaveProgressWordsAt[1], d->GetWord(kSaveProgressWordsAt[1]) + 1);
                return 50;
            };
        EXPECT_EQ(AutoSave_CanSave(&world), c.due);
        // With gate 3 the state is already "requested", so a further request could not be told
        // from none.
        if (c.gate != 3) {
            AutoSave_Request(&world, 0);
            EXPECT_EQ(g_autoSaveState.state, c.due ? kAutoSaveRequested : kAutoSaveIdle);
        }
    }
    AutoSaveResetForTests();
    level = Level("Temple", 0, 3);
    // With no flags and no progress an ordinary request would be refused; the second argument
    // skips those checks.
    AutoSave_Request(&world, 1);  // forced
    EXPECT_EQ(g_autoSaveState.state, kAutoSaveRequested);
    AutoSaveResetForTests();
    // The global request takes no world and works on the current one.
    WorldInfo_Current = &world;
    level.flags = kLevelFlagPlay;
    g_autoSaveGates.progressCounter = 3;
    AutoSave_RequestGlobal();
    EXPECT_EQ(g_autoSaveState.state, kAutoSaveRequested);
}

TEST_F(LevelStateTest, ARequestedAutosaveRunsOnceTheScreenIsQuiet) {
    g_autoSaveGates.levelTimer = 1.0f;
    g_autoSaveGates.gameWord = 0x1234;
    g_autoSaveGates.progressCounter = 7;
    struct Gate {
        const char* what;
        void (*set)(int32_t on);
    };
    const std::vector<Gate> gates = {
        {"cutscene busy", [](int32_t on) { g_autoSaveGates.cutsceneBusy = on; }},
        {"platform busy", [](int32_t on) { g_autoSaveGates.platformBusy = on; }},
        {"cutscene pending", [](int32_t on) { g_autoSaveGates.pendingCutscene = on ? 2 : -1; }},
        {"level just started", [](int32_t on) { g_autoSaveGates.levelTimer = on ? 0.2f : 1.0f; }},
        {"menu open",
         [](int32_t on) {
             if (on)
                 ApiMenu_PushPage(1031, 0);  // a framework page
             else
                 ApiMenu_Reset();
         }},
    };
    // One gate is closed at a time and opened again at the end of its turn, so each is shown to
    // hold the request by itself. A held request stays requested and is not dropped.
    for (const Gate& g : gates) {
        SCOPED_TRACE(g.what);
        g_autoSaveState.state = kAutoSaveRequested;
        g.set(1);
        AutoSave_Update(&world);
        EXPECT_EQ(g_autoSaveState.state, kAutoSaveRequested);
        EXPECT_EQ(g_saveService.autosaveRequest, 0);
        g.set(0);
    }
    AutoSave_Update(&world);
    EXPECT_EQ(g_autoSaveState.state, kAutoSaveIdle);
    EXPECT_EQ(g_saveService.autosaveRequest, 1);
    EXPECT_EQ(g_levelBookkeepingCalls, 1);
    EXPECT_EQ(buffer->GetWord(kSaveGameWordAt), 0x1234);
    EXPECT_NE(LevelStateSlot_Find(buffer.get(), "Temple"), nullptr);  // the extra data
    // The save also records the counter it covered, so the same progress does not make another
    // autosave due.
    EXPECT_EQ(g_autoSaveState.progressCounter, 7);
    EXPECT_EQ(ApiMenu_GetStackDepth(), 0);

    // A refused save shows page 1000, unless quiet.
    QoSaveSlots.currentSlot = -1;  // no slot: the service refuses
    AutoSave_Save(&world);
    ASSERT_EQ(ApiMenu_GetStackDepth(), 1);
    EXPECT_EQ(ApiMenu_CurrentPageId(), 1000);
    EXPECT_EQ(ApiMenu_PreviousPageId(), -1);
    AutoSave_SetQuiet(1);
    AutoSave_Save(&world);
    // Still 1 is the page from the refused save before; the quiet one added none.
    EXPECT_EQ(ApiMenu_GetStackDepth(), 1);

    // In the credits the credits screen decides.
    LevelData credits = Level("credits", 0, 9);
    WorldInfo creditsWorld = {&credits, nullptr, nullptr, 0, nullptr, nullptr};
    g_autoSaveState.state = kAutoSaveRequested;
    // Page 1000 is still open and a cutscene is now busy, either of which holds back an ordinary
    // level. For the credits creditsReady alone decides, and the lower-case name shows that case
    // does not matter.
    g_autoSaveGates.cutsceneBusy = 1;
    AutoSave_Update(&creditsWorld);
    EXPECT_EQ(g_autoSaveState.state, kAutoSaveRequested);
    g_autoSaveGates.creditsReady = 1;
    AutoSave_Update(&creditsWorld);
    EXPECT_EQ(g_autoSaveState.state, kAutoSaveIdle);
}

TEST_F(LevelStateTest, SaveAndExitChangesLevelOnceTheMenuIsIdle) {
    LevelData exit = Level("Hub", 0, 0);
    g_autoSaveGates.exitLevel = &exit;
    ApiMenu_PushPage(1031, 0);  // a framework page: the menu is open
    // The save is asked for at once, even with a menu open; the level change is what waits for the
    // menu to close.
    AutoSave_SaveAndExit(&world);
    EXPECT_EQ(g_autoSaveState.state, kAutoSaveLeaving);
    EXPECT_EQ(g_autoSaveGates.gameFlags & kGameFlagSavedAndExited, kGameFlagSavedAndExited);
    EXPECT_EQ(g_saveService.autosaveRequest, 1);
    // Zeroed so that a second request would show. A repeated call while leaving must not save
    // again.
    g_saveService.autosaveRequest = 0;
    AutoSave_SaveAndExit(&world);  // already leaving
    EXPECT_EQ(g_saveService.autosaveRequest, 0);
    AutoSave_Update(&world);
    EXPECT_EQ(g_levelChangeRecord.calls, 0);
    ApiMenu_PopPage();
    // With the menu closed the update changes the level and goes back to idle, so later updates do
    // not change it again.
    AutoSave_Update(&world);
    EXPECT_EQ(g_autoSaveState.state, kAutoSaveIdle);
    EXPECT_EQ(g_levelChangeRecord.calls, 1);
    EXPECT_EQ(g_levelChangeRecord.level, &exit);
    EXPECT_EQ(g_levelChangeRecord.entryValue, -1);
    EXPECT_EQ(g_levelChangeRecord.entryDoor, -1);
    EXPECT_EQ(g_levelChangeRecord.flag, 1);
}

}  // namespace
