/*
 * Exercises the power-up boosts end to end: collecting a pickup starts a timer, update calls run
 * it down, and the sounds, rumbles, messages and draws it causes are read back from global
 * recorders. A boost runs either on one character or, in shared mode, on a single timer that also
 * lights cheats. The fixture builds a small world of two players, four specials and three pickup
 * kinds, and steps time through GameFrameTime. Since nearly everything under test is global state,
 * the fixture resets it before and after a test. Later tests cover the icons, the bouncing parts,
 * and the pickup lookups.
 */
#include "game/characters/Boosts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharAsk.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/Cheats.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/PartTouch.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/hud/GameMessages.h"
#include "game/hud/PartLife.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemaths.h"

namespace {

constexpr float kBoostsTestFrame = 0.25f;  // exact in binary: 80 frames make 20 s

// The globals set up here point into this object's own members, so the fixture has to outlive the
// test body and let go of them in TearDown.
struct BoostsTest : ::testing::Test {
    GameObject players[2] = {};
    WorldSpecial specials[4] = {};
    WorldInfo world{};
    // Only the address matters: it gives the specials a non-null instance.
    int32_t dummyInstance = 0;
    // A kind number in these tests is an index into this array: 0 is the coin, 1 and 2 are the
    // power-ups. The 2 and 3 after the empty braces are the specials the power-ups show; the
    // coin's -1 means it has none.
    PickupKind kinds[3] = {
        {"coin", 'c', -1, 0, {}, {}, -1, nullptr, nullptr},
        {"power", 'p', -1, 0, {}, {}, 2, PowerUpPickup_OnAppear, PowerUpPickup_OnCollect},
        {"power2",
         'q',
         -1,
         kPickupKindStrongIcon,
         {},
         {},
         3,
         PowerUpPickup_OnAppear,
         PowerUpPickup_OnCollect},
    };

    // Used at both ends of a test, so a test neither inherits recorder counts nor leaves any
    // behind.
    void Reset() {
        BoostsResetForTests();
        CheatsResetForTests();
        CharInteractionsResetForTests();
        BlastApplySeamsResetForTests();
        GameMessagesResetForTests();
        FlyingPartsResetForTests();
        PartTouchResetForTests();
        EmitterCallsResetForTests();
        GameCameraResetForTests();
        GameCamExtrasResetForTests();
        GameDrawResetForTests();
        QoCameraResetForTests();
        QoSeamsResetForTests();
        GameRandom_Reset();
        Players_ClearSlots();
        WorldInfo_Current = nullptr;
        GameFrameTime = 0.0f;
        Area_IsVehicle = 0;
        QoFrameCount = 0;
        // With -1 no pickup gizmo kind counts as registered; the gizmo lookup test relies on this
        // starting value.
        GizKind_Pickup = -1;
    }
    void SetUp() override {
        // Must come first, because the lines below fill the same globals it clears.
        Reset();
        for (int32_t i = 0; i < 2; ++i) {
            // Player number and table entry agree by default; TheSlotIsTheEntryInThePlayerTable
            // swaps the entries to tell the two apart.
            players[i].playerIndex = int8_t(i);
            players[i].charFlags = kCharFlagPlayerControlled;
            players[i].pos = {float(i), 1.0f, 2.0f};
            PlayerCharacters[i] = &players[i];
        }
        for (WorldSpecial& s : specials)
            s.handle.instance = &dummyInstance;
        // Specials 0 and 1 stay absent. The two present ones are those that PowerUp_SpecialIndices
        // names below.
        specials[2].present = specials[3].present = 1;
        world.specials = specials;
        world.specialCount = 4;
        WorldInfo_Current = &world;
        PickupKinds_Set(kinds, 3);
        PowerUp_SpecialIndices[0] = 2;
        PowerUp_SpecialIndices[1] = 3;
        // Reset leaves the frame time at 0, which would stop the timers from running down. Tests
        // that need another step overwrite it.
        GameFrameTime = kBoostsTestFrame;
    }
    // Runs while the fixture's members still exist, so WorldInfo_Current and the player slots are
    // cleared before the objects they point to go away.
    void TearDown() override { Reset(); }

    void Collect(GameObject* ch, int32_t kind, uint16_t yaw = 0) {
        const QoVec at = {5.0f, 0.0f, 5.0f};
        PowerUp_Collect(ch, &at, yaw, kind);
    }
};

}  // namespace

// A per-player boost run frame by frame: 20 s, the running loop every frame,
// the ending loop from 3 s on, the end sound once, each loop started once.
TEST_F(BoostsTest, APerPlayerBoostRunsTwentySecondsAndWarnsInTheLastThree) {
    GameObject& p = players[0];
    Collect(&p, 1);
    EXPECT_FLOAT_EQ(p.powerUpTime, 20.0f);
    EXPECT_EQ(p.powerUpKind, 1);
    EXPECT_EQ(Sfx_PlayRecord.byId[kSfxPowerUpStart], 1);
    EXPECT_EQ(Sfx_PlayRecord.position.x, p.pos.x) << "the start sound plays at the character";
    EXPECT_EQ(Rumble_Record.padCalls, 2) << "0.7 at the start, then the collect's strong motor";
    // The record keeps the latest strength, so the 0.7 of the first call has already been replaced
    // by 0.5.
    EXPECT_FLOAT_EQ(Rumble_Record.strength, 0.5f);
    EXPECT_EQ(Rumble_Record.weakCalls, 1);
    EXPECT_FLOAT_EQ(Rumble_Record.weakSeconds, 0.1f);
    EXPECT_FLOAT_EQ(GameCam_Main.judderAmplitude, 0.25f) << "a player's camera judders";
    EXPECT_EQ(PowerUp_IsActive(0), 1);

    int32_t firstWarning = -1, frames = 0;
    // Giving the two loops ids 5 and 6 makes them recognisable in the sound log; id minus 5 is
    // then the index into handles.
    GameSfx_SetEngineId(kSfxPowerUpRunning, 5);
    GameSfx_SetEngineId(kSfxPowerUpEnding, 6);
    const SoundHandle* handles[2] = {};
    // The limit of 200 ends the loop even if the timer never reaches zero, so a broken timer fails
    // the checks instead of hanging.
    while (p.powerUpTime > 0.0f && frames < 200) {
        // Taken before the update, so a higher count afterwards means the warning played in this
        // very frame.
        const int32_t warnings = Sfx_PlayRecord.byId[kSfxPowerUpEnding];
        PowerUp_UpdateCharacter(&p);
        // The log shows one call at a time, so it is sampled in each frame: the early frames give
        // the running loop's handle, the last seconds the ending loop's.
        if (GameSfx_Log.engineId == 5 || GameSfx_Log.engineId == 6)
            handles[GameSfx_Log.engineId - 5] = GameSfx_Log.handle;
        ++frames;
        if (firstWarning < 0 && Sfx_PlayRecord.byId[kSfxPowerUpEnding] > warnings)
            firstWarning = frames;
        if (p.powerUpTime > 0.0f) {
            EXPECT_GE(Rumble_Record.strength, 0.0f);
            EXPECT_LE(Rumble_Record.strength, 0.3f);
        }
    }
    // 20 s in steps of 0.25 s.
    EXPECT_EQ(frames, 80);
    EXPECT_EQ(firstWarning, 68) << "20 - 68 x 0.25 = 3.0: the first frame at the warning time";
    // The time is lowered before the loop is chosen: frame 80 reaches zero and plays the end sound
    // instead, which leaves 79 frames with the running loop.
    EXPECT_EQ(Sfx_PlayRecord.byId[kSfxPowerUpRunning], 79);
    // Frames 68 to 79, both included.
    EXPECT_EQ(Sfx_PlayRecord.byId[kSfxPowerUpEnding], 12);
    // Each loop plays on a handle of its own, which keeps it playing.
    EXPECT_EQ(handles[0], &p.loopSounds[0]);
    EXPECT_EQ(handles[1], &p.loopSounds[1]);
    EXPECT_EQ(Sfx_PlayRecord.byId[kSfxPowerUpEnd], 1);
    // Two calls from the collect, then one for each frame that still had time left.
    EXPECT_EQ(Rumble_Record.padCalls, 2 + 79);
    EXPECT_EQ(PowerUp_IsActive(0), 0);
    PowerUp_UpdateCharacter(&p);
    EXPECT_EQ(Sfx_PlayRecord.byId[kSfxPowerUpEnd], 1) << "an ended boost stays quiet";
}

// Asks with -1 for anybody, with 0 and 1 for a slot, and with 2 and -2 for slots no player holds.
// In shared mode the argument makes no difference.
TEST_F(BoostsTest, IsActiveAsksBySlotInPerPlayerModeAndTheTimerInSharedMode) {
    struct Case {
        const char* name;
        int32_t shared;
        float timer, time0, time1;
        int32_t expected[5];  // for -1, 0, 1, 2, -2
    };
    // The results stand in the order of args. For "player 2", time1 is 5, so -1 gives 1, slot 0
    // gives 0, slot 1 gives 1, and 2 and -2 give 0.
    const Case cases[] = {
        {"nobody", 0, 0.0f, 0.0f, 0.0f, {0, 0, 0, 0, 0}},
        {"player 1", 0, 0.0f, 5.0f, 0.0f, {1, 1, 0, 0, 0}},
        {"player 2", 0, 0.0f, 0.0f, 5.0f, {1, 0, 1, 0, 0}},
        {"the shared timer is ignored per player", 0, 5.0f, 0.0f, 0.0f, {0, 0, 0, 0, 0}},
        {"shared, running", 1, 5.0f, 0.0f, 0.0f, {1, 1, 1, 1, 1}},
        {"shared, stopped", 1, 0.0f, 5.0f, 5.0f, {0, 0, 0, 0, 0}},
    };
    const int32_t args[5] = {-1, 0, 1, 2, -2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cheats_PowerUpShared = c.shared;
        Cheats_PowerUpTimer = c.timer;
        players[0].powerUpTime = c.time0;
        players[1].powerUpTime = c.time1;
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(PowerUp_IsActive(args[i]), c.expected[i]) << args[i];
    }
    // A party member without a player slot counts for -1 only.
    GameObject member = {};
    member.playerIndex = -1;
    member.powerUpTime = 1.0f;
    PlayerCharacters[5] = &member;
    // The last row left shared mode on, which would hide the per-character times.
    Cheats_PowerUpShared = 0;
    // With both players at zero, only the member's time can make the -1 query answer 1.
    players[0].powerUpTime = players[1].powerUpTime = 0.0f;
    EXPECT_EQ(PowerUp_IsActive(-1), 1);
    EXPECT_EQ(PowerUp_IsActive(0), 0);
}

// A slot is the character's entry in the player table, not its player number.
TEST_F(BoostsTest, TheSlotIsTheEntryInThePlayerTable) {
    PlayerCharacters[0] = &players[1];
    PlayerCharacters[1] = &players[0];  // player number 0 in entry 1
    GameObject& p = players[0];
    Collect(&p, 1);
    // An ASSERT, since the checks below read table entry 0 and mean nothing without a message
    // there.
    ASSERT_EQ(GameMessagesActiveForTests(), 1);
    // The message, its side of the screen and PowerUp_IsActive go by the table entry, here 1,
    // while the rumble pad goes by the player number, here 0.
    EXPECT_EQ(GameMessages_Table[0].player, 1);
    EXPECT_FLOAT_EQ(GameMessages_Table[0].startPosition.x, 0.775f);
    EXPECT_EQ(PowerUp_IsActive(1), 1);
    EXPECT_EQ(PowerUp_IsActive(0), 0);
    EXPECT_EQ(Rumble_Record.pad, Player_RumblePad(0))
        << "the rumble goes to the character's own pad";
    EXPECT_EQ(PowerUp_DrawHudIcons(&p, 0.1f), 1);
    EXPECT_EQ(PowerUp_DrawHudIcons(&players[1], 0.1f), 0);
}

// The shared mode: one timer for everybody that lights the power-up cheats
// in the combined mask; fast build only outside vehicle areas.
TEST_F(BoostsTest, TheSharedTimerLightsThePowerUpCheatsUntilItRunsOut) {
    // No cheat is unlocked, so one that shows as active below was lit by the timer.
    uint32_t unlocked = 0;
    Cheats_UnlockedBits = &unlocked;
    Cheats_SetList(Cheats_ListVariant2);
    Cheats_PowerUpShared = 1;
    EXPECT_FALSE(Cheats_IsActiveByName("CHEAT_SCOREX2"));

    Collect(&players[1], 1);
    EXPECT_FLOAT_EQ(Cheats_PowerUpTimer, 20.0f);
    EXPECT_FLOAT_EQ(players[1].powerUpTime, 0.0f) << "no per-character time in shared mode";
    // In shared mode the rumble goes out through the call for all pads, not through a single
    // player's pad.
    EXPECT_EQ(Rumble_Record.allCalls, 1);
    EXPECT_FLOAT_EQ(Rumble_Record.allStrength, 0.7f);
    EXPECT_EQ(GameMessagesActiveForTests(), 0) << "no icon message in shared mode";
    EXPECT_NE(Cheats_FlagMask(kCheatFlagFastBuild, 0), 0u) << "lit at once, not next frame";

    struct Case {
        const char* name;
        int32_t vehicleArea;
        bool fastBuild;
    };
    // Each pass runs one update and so uses up 0.25 s of the shared timer; the frame count below
    // starts at 2 for that reason.
    for (const Case& c :
         {Case{"outside vehicle areas", 0, true}, Case{"in a vehicle area", 1, false}}) {
        SCOPED_TRACE(c.name);
        Cheats_VehicleArea = c.vehicleArea;  // as the area load sets it
        PowerUp_UpdateShared();
        EXPECT_TRUE(Cheats_IsActiveByName("CHEAT_SCOREX2"));
        EXPECT_TRUE(Cheats_IsActiveByName("CHEAT_PEG_MAGNET"));
        EXPECT_EQ(Cheats_IsActiveByName("CHEAT_FASTBUILD"), c.fastBuild);
        EXPECT_EQ(Cheats_FlagMask(kCheatFlagFastBuild, 0) != 0, c.fastBuild);
        EXPECT_EQ(Cheats_FastBuildOn(nullptr), c.fastBuild);
        // Shows that the timer lights the power-up cheats only, not the whole list.
        EXPECT_FALSE(Cheats_IsActiveByName("CHEAT_SILHOUETTES"));
    }
    Cheats_VehicleArea = 0;
    // Counts the two updates made in the loop above, so the total can be compared with 20 s / 0.25
    // s = 80.
    int32_t frames = 2;
    while (Cheats_PowerUpTimer > 0.0f && frames < 200) {
        PowerUp_UpdateShared();
        ++frames;
    }
    EXPECT_EQ(frames, 80);
    EXPECT_EQ(Sfx_PlayRecord.byId[kSfxPowerUpRunning], 79);
    EXPECT_EQ(Sfx_PlayRecord.byId[kSfxPowerUpEnd], 1);
    // One call from the collect and one from each of the 79 updates that left time on the timer.
    EXPECT_EQ(Rumble_Record.allCalls, 1 + 79);
    EXPECT_LE(Rumble_Record.allStrength, 0.5f);
    EXPECT_FALSE(Cheats_IsActiveByName("CHEAT_SCOREX2")) << "gone in the frame the timer ends";
    EXPECT_EQ(Cheats_FlagMask(0xFFFFFFFFu, 0), 0u);
    // An update on a stopped timer must not play the end sound again.
    PowerUp_UpdateShared();
    EXPECT_EQ(Sfx_PlayRecord.byId[kSfxPowerUpEnd], 1);
}

// Collecting again with 1 s left restarts at 20 s and adds the second icon
// message first; the icon message's settings.
TEST_F(BoostsTest, ASecondCollectRestartsTheTimeAndAddsASecondIcon) {
    // A camera yaw other than zero makes the subtraction visible: 0x3000 - 0x1000 = 0x2000.
    GameCam_Main.yaw = 0x1000;
    GameObject& p = players[0];
    Collect(&p, 1, 0x3000);
    ASSERT_EQ(GameMessagesActiveForTests(), 1);
    const GameMessage& m = GameMessages_Table[0];
    EXPECT_EQ(m.kind, kPowerUpIconMessageKind);
    EXPECT_EQ(m.player, 0);
    EXPECT_EQ(m.ownerKey, 0);
    EXPECT_FLOAT_EQ(m.startPosition.x, -0.775f);
    // Compared through PowerUp_IconHeight because the height depends on the icon's orbit. At orbit
    // 0 it is -0.2675, which puts the start at 0.4775.
    EXPECT_FLOAT_EQ(m.startPosition.y, PowerUp_IconHeight(0) + 0.745f);
    EXPECT_FLOAT_EQ(m.ownerValue, 1.0f);
    EXPECT_FLOAT_EQ(m.startScale, 0.35f);
    EXPECT_EQ(m.userWord1, 1u);
    EXPECT_EQ(m.modelIndex, 2);
    EXPECT_EQ(m.rotation[1], 0x2000) << "the pickup's yaw less the camera's";
    EXPECT_EQ(PowerUp_Icons.yaw[0], 0x2000);
    EXPECT_EQ(m.onFrame, PowerUpIcon_Update);
    EXPECT_EQ(m.onEnd, PowerUpIcon_OnEnd);

    // The remaining second is dropped, not added: the next collect gives 20 s, not 21 s.
    p.powerUpTime = 1.0f;
    Collect(&p, 2, 0x5000);
    EXPECT_FLOAT_EQ(p.powerUpTime, 20.0f);
    // Entry 0 is the first collect's message, entry 1 the second icon at the old yaw, and entry 2
    // the new pickup at 0x5000 - 0x1000 = 0x4000.
    ASSERT_EQ(GameMessagesActiveForTests(), 3) << "the second icon, then the new one";
    EXPECT_EQ(GameMessages_Table[1].rotation[1], 0x2000) << "the running icon's yaw";
    EXPECT_EQ(GameMessages_Table[2].rotation[1], 0x4000);
    EXPECT_FLOAT_EQ(GameMessages_Table[2].ownerValue, 2.0f) << "kind flag 0x1000";
    EXPECT_EQ(p.powerUpKind, 2);

    // The second player's icon sits on the other side.
    Collect(&players[1], 1);
    // The cursor stands at the message added last, so the test need not know its index.
    EXPECT_FLOAT_EQ(GameMessages_Table[GameMessages_Cursor].startPosition.x, 0.775f);
}

TEST_F(BoostsTest, CollectIgnoresOthersAndTheKindsWithoutTheirSpecial) {
    // A character with player number -1 and no entry in the player table gets no boost, and a null
    // character is ignored as well.
    GameObject ai = {};
    ai.playerIndex = -1;
    Collect(&ai, 1);
    Collect(nullptr, 1);
    EXPECT_FLOAT_EQ(ai.powerUpTime, 0.0f);
    EXPECT_EQ(Sfx_PlayRecord.calls, 0);

    // Kind 0 has -1 as its special, so there is no model for an icon message; the timer starts
    // regardless.
    Collect(&players[0], 0);  // the kind's special is not in the level
    EXPECT_EQ(GameMessagesActiveForTests(), 0);
    EXPECT_FLOAT_EQ(players[0].powerUpTime, 20.0f) << "the boost runs all the same";

    // The pickup callbacks: the excluded kind does nothing.
    PickupObject pickup = {{1.0f, 2.0f, 3.0f}, 0, 1};
    // The pickup above is of kind 1, so it is the excluded one until the value goes back to -1.
    PickupKinds_Table.excludedKind = 1;
    players[1].powerUpTime = 0.0f;
    PowerUpPickup_OnCollect(&pickup, &players[1]);
    EXPECT_FLOAT_EQ(players[1].powerUpTime, 0.0f);
    PickupKinds_Table.excludedKind = -1;
    PowerUpPickup_OnCollect(&pickup, &players[1]);
    EXPECT_FLOAT_EQ(players[1].powerUpTime, 20.0f);
}

// The hooks are called directly, so the message stays in the table after PowerUpIcon_OnEnd and
// still adds to the active count.
TEST_F(BoostsTest, TheIconEndsWithItsSoundAndComesBackWhileThePlayerHasOne) {
    GameMessage* m = PowerUp_AddIconMessage(1, 2);
    ASSERT_NE(m, nullptr);
    GameFrameTime = 0.5f;
    const uint16_t yaw = m->rotation[1];
    PowerUpIcon_Update(m);
    // A full turn is 65536, so a quarter turn a second is 16384, and half a second gives 8192. The
    // cast lets the sum wrap as the stored angle does.
    EXPECT_EQ(m->rotation[1], uint16_t(yaw + 8192)) << "a quarter turn a second";
    PowerUpIcon_OnEnd(m);
    EXPECT_EQ(Sfx_PlayRecord.byId[kSfxPowerUpIconEnd], 1);
    EXPECT_EQ(GameMessagesActiveForTests(), 1) << "no other icon of the player shows";
    // With a second message for the same player showing, ending the first one adds a replacement:
    // 2 + 1 = 3.
    PowerUp_AddIconMessage(1, 2);
    PowerUpIcon_OnEnd(m);
    ASSERT_EQ(GameMessagesActiveForTests(), 3);
    EXPECT_EQ(GameMessages_Table[GameMessages_Cursor].player, 1);
    // The replacement carries over the ended message's player and its second argument, 2.
    EXPECT_EQ(GameMessages_Table[GameMessages_Cursor].userWord1, 2u);
    // There are icons for slots 0 and 1 only; slot 2 gets nullptr and no message.
    EXPECT_EQ(PowerUp_AddIconMessage(2, 1), nullptr);
}

// The height swings by 0.0675 around -0.2675. A quarter turn, 0x4000, gives -0.2675 - 0.0675 =
// -0.335, and three quarters, 0xC000, gives -0.2.
TEST_F(BoostsTest, TheIconBobsBetweenItsLowAndHighHeights) {
    struct Case {
        uint16_t orbit;
        float height;
    };
    const Case cases[] = {{0, -0.2675f}, {0x4000, -0.335f}, {0xC000, -0.2f}};
    for (const Case& c : cases) {
        PowerUp_Icons.orbit[1] = c.orbit;
        EXPECT_NEAR(PowerUp_IconHeight(1), c.height, 1e-5f) << c.orbit;
    }
    // Slots outside 0 and 1 have no orbit to read and get the low height.
    EXPECT_FLOAT_EQ(PowerUp_IconHeight(2), -0.335f);
    EXPECT_FLOAT_EQ(PowerUp_IconHeight(-1), -0.335f);
}

// Fades move by 2 a second, so 0.1 s changes them by 0.2, up for a normal player and down for a
// flickering one. The orbit moves by 16384 a second: 1638.4, cut to 1638.
TEST_F(BoostsTest, IconFadesFollowThePlayersAndStopWhilePaused) {
    players[1].flickerTime = 1.0f;
    PowerUp_Icons.fade[1] = 1.0f;
    GameFrameTime = 0.1f;
    PowerUp_UpdateIconFades(0);
    EXPECT_FLOAT_EQ(PowerUp_Icons.fade[0], 0.2f);
    EXPECT_FLOAT_EQ(PowerUp_Icons.fade[1], 0.8f) << "a flickering player's icon fades out";
    EXPECT_EQ(PowerUp_Icons.orbit[0], 1638);
    // The argument 1 means paused: neither the fade nor the orbit may move, although the frame
    // time is still 0.1.
    PowerUp_UpdateIconFades(1);
    EXPECT_FLOAT_EQ(PowerUp_Icons.fade[0], 0.2f);
    EXPECT_EQ(PowerUp_Icons.orbit[0], 1638);
    PowerUp_ResetIcons();
    EXPECT_EQ(PowerUp_Icons.orbit[0], 0);
}

namespace {
// The draw hook has no context argument, so the count has to live outside the test.
int32_t g_boostsIconDraws = 0;
// Stands in for the faded draw: it counts the call, ignores the matrices and reports 1 without
// drawing.
int32_t BoostsCountDraw(const QoHSpecial*, const QoMtx*, float, const QoMtx*) {
    ++g_boostsIconDraws;
    return 1;
}
}  // namespace

// The panel icons: both power-up specials while time runs, blinking off in
// frames 3 to 5 of every 6 in the last 3 s, none while an icon message shows.
TEST_F(BoostsTest, PanelIconsBlinkInTheLastThreeSeconds) {
    g_boostsIconDraws = 0;
    GameDraw.drawFaded = BoostsCountDraw;
    QoMtxSetIdentity(&QoCameraCurrent->mtx);
    HudViewSettings = {1.0f, 1.0f};
    // The icon starts fully faded in, so a count of zero draws comes from blinking or a message,
    // not from the fade.
    PowerUp_Icons.fade[0] = 1.0f;
    GameObject& p = players[0];
    struct Case {
        const char* name;
        float time;
        uint32_t frame;
        int32_t messageShows;
        int32_t result, draws;
    };
    // The blink goes by the frame count modulo 6: frame 2 shows, 3 hides, and 11 gives 5 and
    // hides. Frame 4 would hide too, but 10 s is outside the last three. The result stays 1 while
    // hidden, since it reports a running boost, not a draw.
    const Case cases[] = {
        {"no boost", 0.0f, 0, 0, 0, 0},
        {"running", 10.0f, 4, 0, 1, 2},
        {"last seconds, shown frame", 2.0f, 2, 0, 1, 2},
        {"last seconds, blink frame", 2.0f, 3, 0, 1, 0},
        {"last seconds, blink frame 5", 2.0f, 11, 0, 1, 0},
        {"icon message shows", 10.0f, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_boostsIconDraws = 0;
        p.powerUpTime = c.time;
        QoFrameCount = c.frame;
        // Removes the message a previous row may have added, which would otherwise suppress the
        // draws of this one.
        GameMessagesResetForTests();
        if (c.messageShows)
            PowerUp_AddIconMessage(0, 1);
        EXPECT_EQ(PowerUp_DrawHudIcons(&p, 0.1f), c.result);
        EXPECT_EQ(g_boostsIconDraws, c.draws);
    }
    // The last row left a message showing; clearing it leaves shared mode as the only reason for
    // the 0 below.
    GameMessagesResetForTests();
    Cheats_PowerUpShared = 1;
    p.powerUpTime = 10.0f;
    EXPECT_EQ(PowerUp_DrawHudIcons(&p, 0.1f), 0) << "no panel icons in shared mode";
}

// The volume is (speed - 0.1) / (2.5 - 0.1), capped at 1. A speed of 1.3 gives 1.2 / 2.4 = 0.5. At
// exactly 0.1 the sound plays at volume 0; below that it is not played.
TEST_F(BoostsTest, ImpactSoundRampsFromATenthToTwoAndAHalfTimesTheReference) {
    struct Case {
        float speed;
        int32_t plays;
        float volume;
    };
    const Case cases[] = {
        {0.05f, 0, 0.0f}, {0.1f, 1, 0.0f}, {1.3f, 1, 0.5f}, {2.5f, 1, 1.0f}, {7.0f, 1, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Sfx_VolumeRecord = {};
        FlyingPart part = {};
        part.impactSpeed = c.speed;
        PowerUpPart_ImpactSound(&part);
        EXPECT_EQ(Sfx_VolumeRecord.calls, c.plays);
        // When nothing played, the record is still blank, so there is no sound or volume to
        // compare.
        if (c.plays) {
            EXPECT_EQ(Sfx_VolumeRecord.sound, kSfxPowerUpImpact);
            EXPECT_NEAR(Sfx_VolumeRecord.volume, c.volume, 1e-6f);
        }
    }
}

TEST_F(BoostsTest, APowerUpPartBouncesWithItsCallbacksAndSparkles) {
    const QoVec at = {1.0f, 2.0f, 3.0f}, vel = {0.0f, 4.0f, 0.0f};
    // With the same type in all entries, the emitted type is 40 whichever entry is used.
    for (int32_t& type : PowerUp_SparkleTypes)
        type = 40;
    FlyingPart* part = PowerUp_SpawnPart(&at, &vel, 0.5f, 2.0f, 1);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(Parts_CountLive(), 1);
    EXPECT_TRUE(part->state & kFlyingPartLive);
    // Row 3 of the matrix holds the position, so this is the y of the spawn point.
    EXPECT_FLOAT_EQ(part->matrix.m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(part->velocity.y, 4.0f);
    EXPECT_FLOAT_EQ(part->gravity, Pickups_Level.gravity);
    EXPECT_EQ(part->flags, 1u | kPartLivesUndrawn) << "the caller's flags; it draws itself";
    EXPECT_EQ(part->callbacks.bounce, PowerUpPart_OnBounce);
    EXPECT_EQ(part->callbacks.drawFilter, PowerUpPart_Draw);
    EXPECT_EQ(part->callbacks.perFrame, static_cast<FlyingPartHook>(Part_TouchTest));

    // A frame of the pool runs its touch test; its draw keeps it (no model of
    // the pool's own).
    Parts_Update(0.02f);
    EXPECT_EQ(PartTouch_Record.calls, 1);
    EXPECT_EQ(PartTouch_Record.part, part);
    Parts_Draw(0);
    Parts_Draw(0);
    EXPECT_EQ(Parts_CountLive(), 1);

    // The speed at which the impact ramp reaches full volume, hence the 1.0 expected below.
    part->impactSpeed = 2.5f;
    Sfx_VolumeRecord = {};
    PowerUpPart_OnBounce(part);
    EXPECT_EQ(Sfx_PlayRecord.sound, kSfxPowerUpBounce);
    // Read from the part's matrix and not from the spawn point, because Parts_Update has run in
    // between.
    EXPECT_NEAR(Sfx_PlayRecord.position.y, part->matrix.m[3][1], 1e-6f);
    EXPECT_EQ(Emitter_LastCall.type, 40);
    EXPECT_EQ(Sfx_VolumeRecord.sound, kSfxPowerUpImpact) << "a bounce sounds its impact";
    EXPECT_NEAR(Sfx_VolumeRecord.volume, 1.0f, 1e-6f);

    // A power-up pickup appears with sparkles and the bounce sound.
    PickupObject pickup = {{7.0f, 8.0f, 9.0f}, 0, 1};
    PowerUpPickup_OnAppear(&pickup);
    // One from the bounce above and one from this pickup appearing.
    EXPECT_EQ(Sfx_PlayRecord.byId[kSfxPowerUpBounce], 2);
    EXPECT_FLOAT_EQ(Sfx_PlayRecord.position.z, 9.0f);
    EXPECT_FLOAT_EQ(Emitter_LastCall.position[0], 7.0f);

    Area_IsVehicle = 1;
    const int32_t emits = Emitter_LastCall.calls;
    PowerUp_EmitSparkles(&at);
    EXPECT_EQ(Emitter_LastCall.calls, emits) << "no sparkles in vehicle areas";
    FlyingPart* second = PowerUp_SpawnPart(&at, &vel, 0.5f, 2.0f, 1);
    ASSERT_NE(second, nullptr);
    // The touch test is picked at spawn time from the area type: the first part, spawned before
    // the switch, got Part_TouchTest.
    EXPECT_EQ(second->callbacks.perFrame, static_cast<FlyingPartHook>(Part_TouchTestVehicle));

    // Special 2 is the part's model; once it is absent the spawn must return nullptr without
    // taking a part from the pool.
    specials[2].present = 0;
    const int32_t live = Parts_CountLive();
    EXPECT_EQ(PowerUp_SpawnPart(&at, &vel, 0.5f, 2.0f, 1), nullptr);
    EXPECT_EQ(Parts_CountLive(), live) << "without its model the level spawns none";
}

TEST_F(BoostsTest, PickupKindsByKeyAndTheLevelsThatSendPickupsToThePanel) {
    EXPECT_EQ(PickupKinds_IndexOfKey('q'), 2);
    // An unknown key gives 0, which is also the coin's index, so the result alone doesn't tell a
    // caller that the key was missing.
    EXPECT_EQ(PickupKinds_IndexOfKey('z'), 0);
    // A null table must be handled even when the count passed with it is 3.
    PickupKinds_Set(nullptr, 3);
    EXPECT_EQ(PickupKinds_IndexOfKey('q'), 0);

    AreaData area = {};
    LevelData level = {};
    level.area = &area;
    struct Case {
        const char* name;
        uint32_t levelFlags, areaFlags;
        int32_t vehiclePanel;
        int32_t expected;
    };
    // The level flag and the area flags 0x200000 and 0x100 are each enough alone. Area flag 0x1
    // counts only together with Pickups_VehiclePanel.
    const Case cases[] = {
        {"plain", 0, 0, 0, 0},
        {"level flag", 0x80000, 0, 0, 1},
        {"area pickups_to_panel", 0, 0x200000, 0, 1},
        {"area flag 0x100", 0, 0x100, 0, 1},
        {"vehicle area, switch off", 0, 0x1, 0, 0},
        {"vehicle area, switch on", 0, 0x1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        level.flags = c.levelFlags;
        area.flags = c.areaFlags;
        Pickups_VehiclePanel = c.vehiclePanel;
        EXPECT_EQ(Pickups_GoToPanel(&level), c.expected);
    }
    EXPECT_EQ(Pickups_GoToPanel(nullptr), 0);
}

// A pickup gizmo by name: only among the pickup kind's gizmos of the world.
TEST_F(BoostsTest, FindGizmoByNameLooksAmongTheLevelsPickups) {
    GizTestSet gizmos({{"GizTestOther", "o"}, {"GizTestPickup", "p"}}, &world);
    // Both kinds get a gizmo of the same name, so only the kind can tell them apart.
    gizmos.Add(0, "pick01");
    GizmoBase* pickup = gizmos.Add(1, "pick01");
    ASSERT_NE(pickup, nullptr);
    EXPECT_EQ(Pickups_FindGizmoByName(&world, "pick01"), nullptr) << "no pickup kind registered";
    GizKind_Pickup = 1;
    EXPECT_EQ(Pickups_FindGizmoByName(&world, "pick01"), pickup);
    EXPECT_EQ(Pickups_FindGizmoByName(&world, "pick02"), nullptr);
    EXPECT_EQ(Pickups_FindGizmoByName(&world, nullptr), nullptr);
    EXPECT_EQ(Pickups_FindGizmoByName(nullptr, "pick01"), nullptr);
    // Now kind 0 counts as the pickup kind, so the search must not return the gizmo of kind 1.
    GizKind_Pickup = 0;
    EXPECT_NE(Pickups_FindGizmoByName(&world, "pick01"), pickup) << "another kind's gizmo";
}
