// The special levels' set-up and the per-level code of the rocket sled and
// the fire jets.
#include "game/flow/LevelLogic.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypeTable.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "game/flow/GameFlags.h"
#include "game/flow/LevelCompletion.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/ScreenCallbacks.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/gizmos/tests/msgboard_fixture.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelSfx.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Builds small level lists by hand, runs Levels_SetupSpecialLevels over them and checks which
// global pointers, flags and callback slots result. The sled and jet tests instead drive the level
// functions directly in the order a level would: Init or Reset, then Start, Update2 and Leave.
// Inputs go in through message values and gizmo flags. Results are read from LevelLogic_Sled,
// LevelLogic_Jets and the recording doubles for sounds and seams. As all of this is global state,
// the fixture resets it before and after each test.
void SlotFour(WorldInfo*) {}

// Owns the level records and the message board that the globals refer to during a test. The order
// inside a test is reserve, Add, Publish, then Levels_SetupSpecialLevels.
class LevelLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        board = std::make_unique<MessageBoardScope>();
        // The particle types the sled and the jets use.
        ParticlesStartForTests(3);
        // These go into entries 1 to 3, so entry 0 keeps what the start gave it. The start call
        // has to come first, because the names are written through the entry pointers.
        const char* const names[] = {"sledFIRENew", "sledFIRESTART", "invisibleDamage"};
        for (int32_t i = 0; i < 3; ++i)
            std::strncpy(g_particleTypeTable.entries[i + 1]->name, names[i], kParticleTypeNameSize);
    }
    // Reset runs first so that Game_MessageSys is emptied before the board goes. It also sets
    // Levels_List to null before the levels vector is destroyed with the fixture.
    void TearDown() override {
        Reset();
        board.reset();
        ParticleSystemResetForTests();
        ParticleTypesResetForTests();
    }
    static void Reset() {
        LevelLogicResetForTests();
        LevelSfxResetForTests();
        DoorSystemResetForTests();
        EmitterCallsResetForTests();
        QoSeamsResetForTests();
        ZUBOMessageSys::DeleteAll(Game_MessageSys);
        Levels_List = nullptr;
        Levels_Count = 0;
        Levels_TitlesLevel = Levels_HubLevel = nullptr;
        frontEndLevel = nullptr;
        g_gameFlow.selectedLevel = 0;
        // Variant 2 is the default here because the set-up then registers the special rows; a test
        // of another variant changes it after SetUp.
        GameVariant = 2;
    }
    // Returns a reference into the vector, so a test that keeps it must reserve enough room first;
    // a reallocation would leave earlier references dangling. The default flags have bits 1 and 2
    // set, which lets a test see bit 1 being cleared.
    LevelData& Add(const char* name, uint64_t flags = 0x6) {
        LevelData& l = levels.emplace_back();
        std::strcpy(l.file, name);
        LevelData_SetFlags(&l, flags);
        // A non-zero filler, so that a set-up which clears flags2, as the credits level's does,
        // can be told from one that leaves it alone.
        l.flags2 = 0x77;
        return l;
    }
    // Call this after the last Add: it hands out the vector's raw pointer and size, and a later
    // Add would make the count stale and could move the storage.
    void Publish() {
        for (size_t i = 0; i < levels.size(); ++i)
            levels[i].index = int32_t(i);
        Levels_List = levels.data();
        Levels_Count = int32_t(levels.size());
    }
    std::vector<LevelData> levels;
    std::unique_ptr<MessageBoardScope> board;
};

TEST_F(LevelLogicTest, SpecialLevelsGetTheirSlotsAndFlags) {
    levels.reserve(8);
    LevelData& titles = Add("titles", 0x6 | kLevelFlagTitles);
    LevelData& status = Add("status", 0xE);
    LevelData& credits = Add("credits", 0x6 | (1ull << 41));
    LevelData& hub = Add("QuorrelsHub_A", 0x6 | kLevelFlagHub);
    LevelData& start = Add("First", 0x6 | (1ull << 29));
    LevelData& sled = Add("ControlRoomStory");
    // Both slots are filled beforehand to show which of a level's existing callbacks survive the
    // set-up and which are cleared.
    hub.callbacks[kLevelCallbackUpdate] = SlotFour;
    hub.callbacks[kLevelCallbackPostUpdate] = SlotFour;
    Publish();
    // The titles pointer is set by hand before the set-up, which is then expected to use it for
    // Levels_HubLevel and frontEndLevel.
    Levels_TitlesLevel = &titles;
    Levels_SetupSpecialLevels();

    EXPECT_EQ(Levels_StatusLevel, &status);
    EXPECT_EQ(status.callbacks[kLevelCallbackUpdate2], &StatusScreen_Update);
    EXPECT_EQ(status.callbacks[kLevelCallbackOverlay], &StatusScreen_Overlay);
    EXPECT_EQ(status.callbacks[kLevelCallbackStart], &Status_Start);
    // 0xE is bits 1, 2 and 3. Dropping 0x2 and 0x8 leaves 0x4, to which the status flag is added.
    EXPECT_EQ(status.flags, 0x4u | kLevelFlagStatus);  // play flag and bit 3 gone

    EXPECT_EQ(Levels_CreditsLevel, &credits);
    EXPECT_EQ(LevelData_Flags(&credits), 0x4u);  // a plain scene level
    EXPECT_EQ(credits.flags2, 0u);
    // Indexed by slot number: CreditsRoll_Setup is slot 1 and Credits_Leave slot 9. A null entry
    // means that the slot must be empty.
    const LevelCallback creditSlots[] = {
        nullptr, CreditsRoll_Setup,  Credits_Reset, nullptr,          nullptr,
        nullptr, Credits_PostUpdate, Credits_Draw,  CreditsRoll_Draw, Credits_Leave,
        nullptr};
    // Slot 0 is not compared. The array needs at least kLevelCallbackSlots entries for this loop
    // to stay inside it.
    for (int slot = 1; slot < kLevelCallbackSlots; ++slot)
        EXPECT_EQ(credits.callbacks[slot], creditSlots[slot]) << slot;

    // The hub's screens replace the table's reset; slot 4 stays, slot 6 goes.
    EXPECT_EQ(Levels_QuorrelsHubA, &hub);
    EXPECT_EQ(hub.callbacks[kLevelCallbackReset], &HubScreens_Reset);
    EXPECT_EQ(hub.callbacks[kLevelCallbackFree], &HubScreens_Free);
    EXPECT_EQ(hub.callbacks[kLevelCallbackUpdate], &SlotFour);
    EXPECT_EQ(hub.callbacks[kLevelCallbackPostUpdate], nullptr);

    EXPECT_EQ(titles.callbacks[kLevelCallbackReset], &Titles_Reset);
    EXPECT_EQ(titles.callbacks[kLevelCallbackUpdate2], &Titles_Update);
    EXPECT_EQ(titles.flags & 0x2u, 0u);
    // The titles level ends up here even though another level in the list carries kLevelFlagHub.
    EXPECT_EQ(Levels_HubLevel, &titles);
    EXPECT_EQ(frontEndLevel, &titles);
    // The level with bit 29 was added fifth, so its index is 4, which differs from the 0 that
    // Reset left.
    EXPECT_EQ(g_gameFlow.selectedLevel, start.index);

    EXPECT_EQ(Levels_ControlRoomStory, &sled);
    EXPECT_EQ(sled.callbacks[kLevelCallbackInit], &RocketSled_Init);
    EXPECT_EQ(sled.callbacks[kLevelCallbackUpdate2], &RocketSled_Update2);
    // Rows whose level is missing leave their variable null.
    EXPECT_EQ(Levels_DrossmoorStory, nullptr);
    EXPECT_EQ(Levels_QuennaMorvaneStory, nullptr);
    EXPECT_EQ(Levels_ChapterIntroA, nullptr);
}

TEST_F(LevelLogicTest, OtherVariantsRegisterOnlyTheIdentRowAndClearTheCreditsFlags) {
    levels.reserve(3);
    Add(kLevelIdentName);
    LevelData& credits = Add("credits");
    LevelData& sled = Add("ControlRoomStory");
    Publish();
    GameVariant = 3;
    Levels_SetupSpecialLevels();
    EXPECT_EQ(Levels_IdentLevel, &levels[0]);
    EXPECT_EQ(Levels_ControlRoomStory, nullptr);
    EXPECT_EQ(sled.callbacks[kLevelCallbackInit], nullptr);
    // The default 0x6 goes down to 0 here, whereas in variant 2 the credits level keeps 0x4.
    EXPECT_EQ(LevelData_Flags(&credits), 0u);
    EXPECT_EQ(Levels_HubLevel, nullptr);
}

TEST_F(LevelLogicTest, TheRocketSledFlamesWhileExactlyOneSwitchIsOn) {
    WorldInfo world{};
    RocketSled_Init(&world);
    ASSERT_EQ(LevelSfx_Record.registeredCount, 5);
    EXPECT_STREQ(LevelSfx_Record.registered[0], "RocketSledFire_Lp");
    EXPECT_STREQ(LevelSfx_Record.registered[4], "Base_Alarm_Lp");
    RocketSled_Reset(&world);
    RocketSled_Start(&world);
    RocketSledState& s = LevelLogic_Sled;
    EXPECT_EQ(s.fireEmitter, -1);
    EXPECT_EQ(s.idleEmitter, -1);
    // The sled reads these messages by name, so the test steers it by writing their values through
    // the pointers.
    ZUBOMessage* flame = ZUBOMessageSys::FindOrAdd(Game_MessageSys, {"FlameOn", 0, nullptr});
    ZUBOMessage* whip = ZUBOMessageSys::FindOrAdd(Game_MessageSys, {"WhipSwitch", 0, nullptr});
    ZUBOMessage* done = ZUBOMessageSys::FindOrAdd(Game_MessageSys, {"ControlComplete", 0, nullptr});
    // One row holds the message values for an update and the state expected after it. onceCount is
    // a running total, so the rows depend on their order.
    struct Step {
        float flame, whip, done;
        bool fire, idle;
        const char* loop;
        int32_t onceCount;
        const char* once;
    };
    // Fire needs flame and whip to differ; equal values give idle, and done turns both emitters
    // off whatever the switches say. One-shot sounds mark changes: the first idle plays none, fire
    // makes the count 1, the return to idle plays the cooling sound for 2, and fire again makes it
    // 3. The alarm row adds none, so the last one-shot stays the thrust.
    const Step steps[] = {
        {0, 0, 0, false, true, "RocketSledIdle_Lp", 0, nullptr},
        {1, 0, 0, true, false, "RocketSledFire_Lp", 1, "RockSled_Thrust"},
        {1, 0, 0, true, false, "RocketSledFire_Lp", 1, "RockSled_Thrust"},  // once on entering
        {1, 1, 0, false, true, "RocketSledIdle_Lp", 2, "RocketSledCool"},
        {0, 1, 0, true, false, "RocketSledFire_Lp", 3, "RockSled_Thrust"},
        {0, 1, 1, false, false, "Base_Alarm_Lp", 3, "RockSled_Thrust"},
    };
    for (const Step& st : steps) {
        flame->value = st.flame;
        whip->value = st.whip;
        done->value = st.done;
        RocketSled_Update2(&world);
        EXPECT_EQ(s.fireEmitter != -1, st.fire) << st.flame << st.whip << st.done;
        EXPECT_EQ(s.idleEmitter != -1, st.idle) << st.flame << st.whip << st.done;
        EXPECT_STREQ(LevelSfx_Record.lastLoop, st.loop);
        EXPECT_EQ(LevelSfx_Record.onceCount, st.onceCount);
        EXPECT_STREQ(LevelSfx_Record.lastOnce, st.once);
    }
    RocketSled_Leave(&world);
    EXPECT_EQ(s.fireEmitter, -1);
    EXPECT_EQ(s.idleEmitter, -1);
}

TEST_F(LevelLogicTest, FireJetsBurnWhileTheirGizmosAreActive) {
    WorldInfo world{};
    GizTestSet gizmos({{"GizObstacle", "Giz"}}, &world);
    // The second name differs in case and number 2 is absent, which tests a lookup that ignores
    // case and leaves a gap for a missing jet.
    GizmoBase* first = gizmos.Add(0, "GizObstacleFlame_1", nullptr, {1, 2, 3});
    GizmoBase* third = gizmos.Add(0, "gizobstacleflame_3", nullptr, {4, 5, 6});
    // Cleared before FireJets_Reset to show that an inactive gizmo is still found; the flag only
    // decides whether its jet burns.
    third->flags &= ~kGizmoActive;
    FireJets_Reset(&world);
    FireJetsState& s = LevelLogic_Jets;
    EXPECT_EQ(s.gizmos[0], first);
    EXPECT_EQ(s.gizmos[1], nullptr);
    EXPECT_EQ(s.gizmos[2], third);
    // Start follows Reset because it places each volume from the gizmo found there. Jet 1 takes
    // the gizmo's height of 2, while jet 2 has no gizmo and keeps 1 on the diagonal and height 0.
    FireJets_Start(&world);
    EXPECT_EQ(s.volumes[0].m[3][1], 2.0f);
    EXPECT_EQ(s.volumes[1].m[3][1], 0.0f);
    EXPECT_EQ(s.volumes[1].m[0][0], 1.0f);
    for (int32_t e : s.emitters)
        EXPECT_EQ(e, -1);  // started stopped
    FireJets_Update2(&world);
    EXPECT_NE(s.emitters[0], -1);
    EXPECT_EQ(s.emitters[1], -1);
    EXPECT_EQ(s.emitters[2], -1);
    EXPECT_EQ(QoSeamCalls("LevelEffects_Apply"), 1);
    // Swapping the two flags shows that one update both stops a burning jet and starts an idle
    // one.
    first->flags &= ~kGizmoActive;
    third->flags |= kGizmoActive;
    FireJets_Update2(&world);
    EXPECT_EQ(s.emitters[0], -1);
    EXPECT_NE(s.emitters[2], -1);
    // The third gizmo is still active here, so it is Leave itself that stops the emitter, and it
    // drops the gizmo pointers too.
    FireJets_Leave(&world);
    EXPECT_EQ(s.emitters[2], -1);
    EXPECT_EQ(s.gizmos[0], nullptr);
    EXPECT_EQ(s.effect, -1);
}

TEST_F(LevelLogicTest, HubAndDinerRowsKeepTheirMessages) {
    levels.reserve(2);
    LevelData& hub = Add("MorvaneHub_A");
    LevelData& diner = Add("DinerStory");
    Publish();
    WorldInfo world{};
    GizTestSet gizmos({{"GizJukebox", ""}}, &world);
    GizmoBase* jukebox = gizmos.Add(0, "Jukebox");
    Levels_SetupSpecialLevels();
    // Called through the slot, so this also shows that the set-up filled it. The hub's reset gets
    // by without a world, while the diner's is given one to find its jukebox.
    hub.callbacks[kLevelCallbackReset](nullptr);
    ASSERT_NE(LevelLogic_MusicTrackIndex, nullptr);
    EXPECT_STREQ(LevelLogic_MusicTrackIndex->name, "MusicTrackIndex");
    diner.callbacks[kLevelCallbackReset](&world);
    EXPECT_EQ(LevelLogic_Jukebox, jukebox);
    ASSERT_NE(LevelLogic_CarSmash, nullptr);
    EXPECT_STREQ(LevelLogic_CarSmash->name, "carsmash");
}

}  // namespace
