// Marker icons, the pending tag, player markers, the distance fade, party
// membership, hit-point regeneration and the obstacle and push hooks.
#include "game/characters/CharBeacon.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharTick.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/Cheats.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/CharFrameCamSeams.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameRules.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/ObstacleGizmoSeams.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/gizmokinds/doors/DoorsTestKit.h"
#include "game/hud/GameMessages.h"
#include "game/interactions/InteractionSeams.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ZoneVisibilitySeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include "game/characters/tests/RtlTestLights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The expected counts of the lighting test are worked out for exactly eight characters, and the
// marker test maps an index to a slot with & 7, so this number cannot change alone.
constexpr int32_t kBeaconChars = 8;

// Runs before and after each test, because the state it clears is global and would otherwise leak
// between tests in the same process.
void BeaconResetAll() {
    CharBeaconResetForTests();
    GameMessagesResetForTests();
    QoSeamsResetForTests();
    CharEffectSeamsResetForTests();
    InteractionSeamsResetForTests();
    CharInteractionsResetForTests();
    PlayerSlotsResetForTests();
    GameFlowResetForTests();
    GameRandom_Reset();
    GameCameraResetForTests();
    BuilderCameraSeamsResetForTests();
    GameRulesResetForTests();
    GameObjectsResetForTests();
    CharFrameCamSeamsResetForTests();
    LevelSeamsResetForTests();
    GameFlagsResetForTests();
    CheatsResetForTests();
    Cheats_VehicleArea = 0;
    // One test points this at an array on its own stack, so the pointer must be dropped before the
    // next test reads it.
    Level_ZoneVisibility = nullptr;
    Level_ZoneCount = 0;
}

// The camera culls the character whose centre has x 6.
int32_t BeaconCullSix(const QoVec* centre, float) { return centre->x == 6.0f; }

// The sine of the game clock as the marker code takes it (a 16-bit angle).
float BeaconSine(float clock, float period, int32_t phase) {
    // The remainder of the clock over the period gives the part of a cycle that has passed. For
    // clock 0.3 and period 0.5 that is 0.6 of a turn, angle 39321 or 216 degrees, and a sine of
    // about -0.588.
    const float turns = std::fmod(clock, period) / period;
    // The mask wraps the sum of phase and angle into one turn, so a phase past 0xFFFF is harmless.
    const int32_t angle = (phase + int32_t(turns * 65536.0f)) & 0xFFFF;
    return std::sin(float(angle) * 2.0f * std::numbers::pi_v<float> / 65536.0f);
}

// Owns the array of characters that the GameObjects global points at. All of them share one type
// and one data block, so a flag set in data changes the behaviour of every character at once.
class CharBeaconTest : public ::testing::Test {
protected:
    void SetUp() override {
        BeaconResetAll();
        for (int8_t& locator : data.singleLocators)
            locator = -1;
        type.gameData = &data;
        chars = new GameObject[kBeaconChars]();
        for (int32_t i = 0; i < kBeaconChars; ++i) {
            GameObject* c = &chars[i];
            c->index = i;
            // A character counts as present with both bits set. Tests take one out of the level by
            // leaving just the in-use bit.
            c->charFlags = kCharFlagInUse | kCharFlagActive;
            c->type = &type;
            c->ctx.contextId = -1;
            // Zero would mean zone 0 or player 0, so value-initialising the array is not enough
            // and these fields need an explicit -1.
            c->zoneIndex = -1;
            c->playerIndex = -1;
            c->height = 1.0f;
            c->radius = 0.4f;
            // The x coordinate equals the slot number. The cull hook picks out character 6 by it,
            // and the sound and marker checks use it to tell whose position was passed on.
            c->topPoint = {float(i), 2.0f, 3.0f};
            c->centre = {float(i), 1.0f, 3.0f};
        }
        GameObjects = chars;
        NumGameObjects = kBeaconChars;
        level.messageScale = 1.5f;
        world.level = &level;
        // Marker levels move at 2 per second, so one update at this frame time changes a level by
        // 0.1.
        GameFrameTime = 0.05f;
    }
    void TearDown() override {
        // The globals are reset while the array still exists, because GameObjects points into it
        // until then.
        BeaconResetAll();
        delete[] chars;
    }

    // Takes the array slot, which can differ from the index field: some tests give a character
    // another index to change its sway.
    GameObject* Char(int32_t i) { return &chars[i]; }

    CharTypeData data = {};
    CharTypeInfo type = {};
    GameObject* chars = nullptr;
    LevelData level = {};
    AreaData area = {};
    WorldInfo world = {};
};

// ---- Marker icons ---------------------------------------------------------------

TEST_F(CharBeaconTest, MarkerIconRequestHasItsFlagsKindAlphaAndSwayingPosition) {
    struct Case {
        int32_t index;
        float height;
        float lift;  // half the height, at least 0.21
    };
    // Half of 0.2 is 0.1, below the floor, so that row expects 0.21. Index 11 lives in slot 3,
    // since 11 & 7 is 3.
    const Case cases[] = {{3, 1.0f, 0.5f}, {5, 0.2f, 0.21f}, {11, 2.0f, 1.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        GameMessagesResetForTests();
        GameTime = 0.3f;
        GameObject* c = Char(k.index & 7);
        c->index = k.index;
        c->height = k.height;
        c->areaFlags = kCharAreaMarker;
        c->markerLevel = 0.5f;
        Chars_UpdateLightsAndMarkers(&world);
        // The level is raised from 0.5 to 0.6 before the icon is posted, so the alpha below is
        // scaled by 0.6 and not by 0.5.
        EXPECT_FLOAT_EQ(c->markerLevel, 0.6f);
        ASSERT_EQ(GameMessagesActiveForTests(), 1);
        const GameMessage& m = GameMessages_Table[GameMessages_Cursor];
        EXPECT_EQ(m.flags, 4227u);
        EXPECT_EQ(m.kind, 4);
        EXPECT_STREQ(m.text, CharMarker_Glyphs[0]);
        EXPECT_FLOAT_EQ(m.startScale, 1.5f);
        // With the sine at -0.588 this is (104 - 14.1) * 0.6, about 53.9. The tolerance of just
        // over 1 leaves room for a result cut to a whole number.
        const float alpha = (24.0f * BeaconSine(0.3f, 0.5f, 0) + 104.0f) * 0.6f;
        EXPECT_NEAR(m.baseAlpha, alpha, 1.01f);
        // Each index shifts the sway by an eighth of a turn, so neighbours do not move in step.
        // Index 11 gives 3 * 0x2000 = 0x6000, or 135 degrees.
        const int32_t phase = (k.index & 7) * 0x2000;
        // The three axes have different periods, 1.5, 1.174 and 1.259, so the path of the icon
        // does not simply repeat along one line.
        EXPECT_NEAR(m.startPosition.x, float(k.index & 7) + 0.02f * BeaconSine(0.3f, 1.5f, phase),
                    1e-3f);
        EXPECT_NEAR(m.startPosition.y, 2.0f + k.lift + 0.015f * BeaconSine(0.3f, 1.174f, phase),
                    1e-3f);
        EXPECT_NEAR(m.startPosition.z, 3.0f + 0.02f * BeaconSine(0.3f, 1.259f, phase), 1e-3f);
        // Both fields have to be cleared. With the bit off but the level above 0, this character
        // would still post a fading icon in the next case, and the count of 1 would be wrong.
        c->areaFlags = 0;
        c->markerLevel = 0.0f;
    }
}

TEST_F(CharBeaconTest, SwayPhaseRepeatsEveryEightIndices) {
    GameTime = 0.7f;
    for (int32_t i : {1, 2}) {
        Char(i)->index = i == 1 ? 9 : 2;
        // With the top points all at the origin, any difference between the posted positions comes
        // from the sway alone.
        Char(i)->topPoint = {0.0f, 0.0f, 0.0f};
        Char(i)->markerLevel = 1.0f;
        Char(i)->areaFlags = kCharAreaMarker;
    }
    Char(0)->index = 1;
    Char(0)->topPoint = {0.0f, 0.0f, 0.0f};
    Char(0)->markerLevel = 1.0f;
    Char(0)->areaFlags = kCharAreaMarker;
    Chars_UpdateLightsAndMarkers(&world);
    ASSERT_EQ(GameMessagesActiveForTests(), 3);
    // Messages are posted in slot order, and slots 0, 1 and 2 carry the indices 1, 9 and 2. Index
    // 9 gives 9 * 0x2000 = 0x12000, which wraps to 0x2000, the phase of index 1.
    const QoVec a = GameMessages_Table[0].startPosition;  // index 1
    const QoVec b = GameMessages_Table[1].startPosition;  // index 9
    const QoVec c = GameMessages_Table[2].startPosition;  // index 2
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);
    EXPECT_NE(a.x, c.x);
}

TEST_F(CharBeaconTest, MarkerLevelEasesTowardTheMarkerBitAtTwicePerSecond) {
    struct Case {
        bool shown;
        float level;
        float expected;
        int32_t messages;
    };
    // The level is stepped and clamped first and the icon decided afterwards. From 0.05 a step of
    // 0.1 would pass 0, so the level stops there and the icon disappears in that same frame.
    const Case cases[] = {
        {true, 0.0f, 0.1f, 1},    // rises by 2 dt
        {true, 0.95f, 1.0f, 1},   // stops at 1
        {false, 0.5f, 0.4f, 1},   // falls by 2 dt, still shown
        {false, 0.05f, 0.0f, 0},  // reaches 0: no icon
        {false, 0.0f, 0.0f, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.level);
        GameMessagesResetForTests();
        Char(4)->areaFlags = k.shown ? kCharAreaMarker : 0u;
        Char(4)->markerLevel = k.level;
        Chars_UpdateLightsAndMarkers(&world);
        EXPECT_FLOAT_EQ(Char(4)->markerLevel, k.expected);
        EXPECT_EQ(GameMessagesActiveForTests(), k.messages);
    }
}

TEST_F(CharBeaconTest, MarkerLevelHoldsInAZoneThatIsNotVisible) {
    // Indexed by the character's zone, with 0 for a zone that is not visible. Character 1 is the
    // one in such a zone: its step is skipped, but its icon is still posted, hence three messages.
    const uint8_t zones[3] = {1, 0, 1};
    Level_ZoneVisibility = zones;
    Level_ZoneCount = 3;
    for (int32_t i = 0; i < 3; ++i) {
        Char(i)->zoneIndex = int16_t(i);
        Char(i)->areaFlags = kCharAreaMarker;
        Char(i)->markerLevel = 0.5f;
    }
    Chars_UpdateLightsAndMarkers(&world);
    EXPECT_FLOAT_EQ(Char(0)->markerLevel, 0.6f);
    EXPECT_FLOAT_EQ(Char(1)->markerLevel, 0.5f);  // held, still shown
    EXPECT_FLOAT_EQ(Char(2)->markerLevel, 0.6f);
    EXPECT_EQ(GameMessagesActiveForTests(), 3);
}

TEST_F(CharBeaconTest, CharactersThatAreNotPresentGetNoMarkerOrLight) {
    Char(2)->charFlags = kCharFlagInUse;  // not in the level
    // If this character were processed, the level would fall to 0.9 and an icon would appear. The
    // unchanged 1.0 at the end shows that it was skipped altogether.
    Char(2)->markerLevel = 1.0f;
    Chars_UpdateLightsAndMarkers(&world);
    EXPECT_EQ(GameMessagesActiveForTests(), 0);
    int32_t lit = 0;
    for (int32_t i = 0; i < kBeaconChars; ++i)
        lit += RtlTestLights_Lit(Char(i)) ? 1 : 0;
    EXPECT_EQ(lit, kBeaconChars - 1);
    EXPECT_FALSE(RtlTestLights_Lit(Char(2)));
    EXPECT_FLOAT_EQ(Char(2)->markerLevel, 1.0f);
}

TEST_F(CharBeaconTest, LightingPhaseChoosesTheCharactersRelitOnScreen) {
    GameCam_CullHook = BeaconCullSix;  // character 6 is off screen
    struct Case {
        int8_t phase;
        int32_t lit;  // k >= 8 * phase / 3, on screen
    };
    // The division is an integer one. Phase 1 gives 8 / 3 = 2, so characters 2 to 7 qualify, and
    // without the culled 6 five remain. Phase 2 gives 16 / 3 = 5, leaving 5 and 7. Phase -1 gives
    // a negative bound that lets everyone through, and phase 3 gives 8, past the last character.
    const Case cases[] = {{-1, 7}, {0, 7}, {1, 5}, {2, 2}, {3, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.phase);
        CharEffectSeamsResetForTests();
        // The lit marks stay on the characters, so they are cleared before each phase; otherwise
        // the count would include characters lit by the case before.
        for (int32_t i = 0; i < kBeaconChars; ++i)
            RtlTestLights_ClearLit(Char(i));
        Lighting_Phase = k.phase;
        Chars_UpdateLightsAndMarkers(&world);
        int32_t lit = 0;
        for (int32_t i = 0; i < kBeaconChars; ++i)
            lit += RtlTestLights_Lit(Char(i)) ? 1 : 0;
        EXPECT_EQ(lit, k.lit);
    }
}

// A character walking through a same-level door of the world this frame is
// taken to the door's entry point by the door check.
TEST_F(CharBeaconTest, EveryActiveCharacterIsCheckedAgainstTheDoors) {
    DoorsTestKit kit;
    WorldInfo* saved = WorldInfo_Current;
    WorldInfo_Current = &world;
    kit.Install(&world);
    LevelData here = {};
    LevelData* savedLevel = world.level;
    world.level = &here;
    GizmoDoor* door = kit.Add("hop", {0.0f, 0.0f, 5.0f}, 0);
    door->doorFlags = kDoorSameLevel;
    door->entryCount = 1;
    door->entries[0].position = {9.0f, 0.0f, 9.0f};
    for (int32_t i = 0; i < 2; ++i) {
        // The step from z 4 to z 6 crosses the door at z 5 within one frame. Both characters make
        // the same move, so the active flag is what separates them.
        Char(i)->prevPos = {0.0f, 0.0f, 4.0f};
        Char(i)->pos = {0.0f, 0.0f, 6.0f};
    }
    Char(1)->charFlags = 0;  // inactive: not checked
    Chars_UpdateLightsAndMarkers(&world);
    EXPECT_EQ(Char(0)->pos.x, 9.0f);
    EXPECT_EQ(Char(1)->pos.x, 0.0f);
    // The kit and the local level end with this body, while the fixture's world lives on into
    // TearDown and WorldInfo_Current lives even longer. The links are therefore undone here.
    world.gizmos = nullptr;
    world.level = savedLevel;
    WorldInfo_Current = saved;
}

// ---- The pending tag ---------------------------------------------------------------

TEST_F(CharBeaconTest, CompletedTagPlaysItsSoundBlendsTheCameraAndClearsThePair) {
    GameCam_Main.mode = CAM_FOLLOW;
    // The answer is what the tag routine will return: 1 completes the tag, 2 keeps the pair
    // pending, and the other values tried in these tests, 0 and 7, drop it.
    Player_SetTagAnswerForTests(1);
    Chars_SetPendingTag(Char(1), Char(2), true, 0.0f);
    Chars_UpdatePendingTag(&world);
    EXPECT_EQ(InteractionSeams_Record.tagCalls, 1);
    EXPECT_EQ(InteractionSeams_Record.tagFirst, Char(1));
    EXPECT_EQ(InteractionSeams_Record.tagSecond, Char(2));
    EXPECT_EQ(Sfx_PlayRecord.calls, 1);
    EXPECT_EQ(Sfx_PlayRecord.sound, 53);
    // The sound is placed at the first character of the pair, whose centre has x 1.
    EXPECT_FLOAT_EQ(Sfx_PlayRecord.position.x, Char(1)->centre.x);
    EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, 0.5f);
    EXPECT_EQ(InteractionSeams_Record.inputResets, 1);
    EXPECT_FLOAT_EQ(Char(1)->tagCooldown, 2.0f);
    EXPECT_FLOAT_EQ(Char(2)->tagCooldown, 2.0f);
    EXPECT_FALSE(Chars_TagPending());
    // A second update must not ask again, which proves that the completed pair was really cleared.
    Chars_UpdatePendingTag(&world);
    EXPECT_EQ(InteractionSeams_Record.tagCalls, 1);
}

TEST_F(CharBeaconTest, PendingTagKeepsOnTwoAndDropsOtherwise) {
    struct Case {
        const char* name;
        int32_t answer;
        // 0 none, 1 second dead, 2 same pair, 3 excluded, 4 not present, 5 null, 6 a record
        // outside the level's array (left from an earlier level)
        int32_t breakWhat;
        bool pending;
        int32_t tagCalls;
    };
    // A call count of 1 means the pair was valid and the answer decided. A count of 0 means it was
    // rejected before the tag routine was asked, even though the prepared answer 1 would have
    // completed it.
    const Case cases[] = {
        {"still pending", 2, 0, true, 1},   {"failed", 0, 0, false, 1},
        {"other result", 7, 0, false, 1},   {"second dead", 1, 1, false, 0},
        {"same character", 1, 2, false, 0}, {"excluded", 1, 3, false, 0},
        {"not present", 1, 4, false, 0},    {"missing", 1, 5, false, 0},
        {"earlier level", 1, 6, false, 0},
    };
    static GameObject stale;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        InteractionSeamsResetForTests();
        CharInteractionsResetForTests();
        Player_SetTagAnswerForTests(k.answer);
        GameObject* second = Char(3);
        // These fields are written for every case, so a fault set on character 3 by one row is
        // undone by the next. They are set before second may be pointed elsewhere.
        second->deadKind = k.breakWhat == 1;
        second->tagByte = k.breakWhat == 3 ? kCharTagExcluded : 0;
        second->charFlags = k.breakWhat == 4 ? kCharFlagInUse : kCharFlagInUse | kCharFlagActive;
        if (k.breakWhat == 2)
            second = Char(0);
        if (k.breakWhat == 5)
            second = nullptr;
        if (k.breakWhat == 6) {
            // The copy has the flags of a valid, present character, so its address outside the
            // array is the one thing that can give it away.
            stale = *Char(3);
            second = &stale;
        }
        // The timer starts above 0 so that the check for 0 after a dropped pair shows a real
        // change.
        Chars_SetPendingTag(Char(0), second, true, 1.0f);
        Chars_UpdatePendingTag(&world);
        EXPECT_EQ(Chars_TagPending(), k.pending);
        EXPECT_EQ(InteractionSeams_Record.tagCalls, k.tagCalls);
        EXPECT_EQ(Sfx_PlayRecord.calls, 0);
        EXPECT_FLOAT_EQ(Char(0)->tagCooldown, 0.0f);
        if (!k.pending) {
            EXPECT_FLOAT_EQ(Chars_PendingTagTimerForTests(), 0.0f);
        }
    }
}

TEST_F(CharBeaconTest, PairTimerCountsDownWhileNotPendingAndClearsBelowZero) {
    Chars_SetPendingTag(Char(0), Char(1), false, 0.1f);
    Chars_UpdatePendingTag(&world);
    EXPECT_NEAR(Chars_PendingTagTimerForTests(), 0.05f, 1e-6f);
    // The shorter frame makes the timer step over zero instead of landing on it: 0.05 - 0.04 =
    // 0.01, and the next step would give -0.03, which is cleared to 0.
    GameFrameTime = 0.04f;
    Chars_UpdatePendingTag(&world);
    EXPECT_NEAR(Chars_PendingTagTimerForTests(), 0.01f, 1e-6f);
    Chars_UpdatePendingTag(&world);
    EXPECT_FLOAT_EQ(Chars_PendingTagTimerForTests(), 0.0f);
    EXPECT_EQ(InteractionSeams_Record.tagCalls, 0);

    // A character that dies while the timer runs drops the pair at once.
    Chars_SetPendingTag(Char(0), Char(1), false, 5.0f);
    // One frame would take just 0.05 off the 5 seconds, so a timer of 0 can only come from the
    // pair being dropped.
    Char(1)->deadKind = 1;
    Chars_UpdatePendingTag(&world);
    EXPECT_FLOAT_EQ(Chars_PendingTagTimerForTests(), 0.0f);
}

// ---- Player markers ------------------------------------------------------------------

TEST_F(CharBeaconTest, PlayerMarkersShowOnlyInBuilderVehicleAreasWithAPlayer) {
    PlayerList_Init();
    Areas_List = &area;
    Areas_Count = 1;
    currentAreaIndex = 0;
    // Four entries yield two markers: 0 and 1 are alive and present, 2 is dead and 3 is not in the
    // level. Character 1 has no player but is marked all the same.
    PlayerCharacters[0] = Char(0);
    PlayerCharacters[1] = Char(1);
    PlayerCharacters[2] = Char(2);
    PlayerCharacters[3] = Char(3);
    Char(0)->charFlags |= kCharFlagPlayerControlled;
    Char(0)->playerIndex = 0;
    Char(2)->deadKind = 1;
    Char(3)->charFlags = kCharFlagInUse;  // not in the level: no marker
    constexpr uint32_t kBuilderVehicle = uint32_t(kAreaFlagVehicle) | uint32_t(kAreaFlagBuilder);
    struct Case {
        const char* name;
        uint32_t areaFlags;  // kAreaFlagVehicle: the area is a vehicle area
        int32_t builderMode;
        bool player;
        int32_t messages;
    };
    const Case cases[] = {
        {"shown", kBuilderVehicle, 0, true, 2},
        {"no vehicle area", kAreaFlagBuilder, 0, true, 0},
        {"no builder", kAreaFlagVehicle, 0, true, 0},
        {"builder play mode 1", kBuilderVehicle, 1, true, 0},
        {"nobody plays", kBuilderVehicle, 0, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GameMessagesResetForTests();
        area.flags = k.areaFlags;
        // The vehicle area is kept in a separate global, so the case sets it together with the
        // area flag to make the two agree.
        Cheats_VehicleArea = (k.areaFlags & kAreaFlagVehicle) ? 1 : 0;
        Builder_CameraRecord.mode = k.builderMode;
        if (k.player)
            Char(0)->charFlags |= kCharFlagPlayerControlled;
        else
            Char(0)->charFlags &= ~kCharFlagPlayerControlled;
        GameTime = 0.2f;
        Chars_ShowPartyMarkers(&world);
        // This has to be an ASSERT, because the table entries read below are meaningful only when
        // the messages were posted.
        ASSERT_EQ(GameMessagesActiveForTests(), k.messages);
        if (k.messages == 0)
            continue;
        const GameMessage& m = GameMessages_Table[0];
        EXPECT_EQ(m.flags, 131u);
        EXPECT_EQ(m.kind, 4);
        EXPECT_FLOAT_EQ(m.startScale, 0.666f);
        // Clock 0.2 over period 0.5 is 0.4 of a turn, or 144 degrees, so the alpha is 48 * 0.588 +
        // 80, about 108.
        EXPECT_NEAR(m.baseAlpha, 48.0f * BeaconSine(0.2f, 0.5f, 0) + 80.0f, 1.01f);
        EXPECT_FLOAT_EQ(m.startPosition.y, 1.0f + 1.5f);
        // Red, green and blue sit in the second, third and top byte, and the lowest byte is not
        // compared. For example, 0x40302010 gives red 0x20, green 0x30 and blue 0x40.
        const uint32_t colour = Players_Get(0)->colour;
        EXPECT_EQ(m.red, uint8_t(colour >> 8));
        EXPECT_EQ(m.green, uint8_t(colour >> 16));
        EXPECT_EQ(m.blue, uint8_t(colour >> 24));
        EXPECT_EQ(GameMessages_Table[1].startPosition.x, Char(1)->centre.x);
    }
    PlayerList_Free();
}

// ---- Fade, party membership, regeneration and hooks -------------------------------------

TEST_F(CharBeaconTest, DistanceFadeRampsBetweenStartAndEnd) {
    struct Case {
        float limit;
        float distance;
        float frameTime;
        float fade;
    };
    // The ramp runs from 10 to 20, so distance 15 gives (20 - 15) / 10 = 0.5, and distances
    // outside the ramp are held at 1 or 0. A limit of 12 cuts in first: distance 15 lies beyond it
    // and gives 0 instead of 0.5.
    const Case cases[] = {
        {100.0f, 5.0f, 0.05f, 1.0f},  {100.0f, 15.0f, 0.05f, 0.5f}, {100.0f, 20.0f, 0.05f, 0.0f},
        {100.0f, 40.0f, 0.05f, 0.0f}, {12.0f, 5.0f, 0.05f, 1.0f},   {12.0f, 15.0f, 0.05f, 0.0f},
        {100.0f, 5.0f, 0.0f, 0.0f},  // the clock stands
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.distance);
        Chars_FadeRange = {k.limit, 10.0f, 20.0f};
        GameFrameTime = k.frameTime;
        Char(0)->cameraDistance = k.distance;
        Char_UpdateFade(Char(0));
        EXPECT_FLOAT_EQ(Char(0)->distanceFade, k.fade);
    }
    Chars_FadeRange = {100.0f, 10.0f, 10.0f};  // no ramp: nothing between
    Char(0)->cameraDistance = 10.0f;
    Char_UpdateFade(Char(0));
    EXPECT_FLOAT_EQ(Char(0)->distanceFade, 0.0f);
}

TEST_F(CharBeaconTest, FadeMergesPendingLayersUnlessTheTypeHasFixedLayers) {
    GameObject* c = Char(0);
    c->layerMask = 0x3;
    c->pendingLayers = 0x14;
    c->hiddenLayers = 0x2;
    Char_UpdateFade(c);
    // Pending layers are added and hidden ones removed: 0x3 | 0x14 = 0x17, and without 0x2 that
    // leaves 0x15.
    EXPECT_EQ(c->layerMask, 0x15u);
    data.flagWords[0] = 1u << 15;  // "fixed_layers"
    // The first update changed the mask, so it is put back before the same call is tried with
    // fixed layers.
    c->layerMask = 0x3;
    Char_UpdateFade(c);
    EXPECT_EQ(c->layerMask, 0x3u);
}

TEST_F(CharBeaconTest, PartyCharacterIsAPresentEntryOfThePlayerTable) {
    // Membership needs both a table entry and presence in the level. Character 2 has the entry but
    // is not present, character 3 is present but has no entry, and a null pointer is answered with
    // false.
    PlayerCharacters[5] = Char(1);
    PlayerCharacters[6] = Char(2);
    Char(2)->charFlags = kCharFlagInUse;
    EXPECT_TRUE(Char_IsPartyCharacter(Char(1)));
    EXPECT_FALSE(Char_IsPartyCharacter(Char(2)));
    EXPECT_FALSE(Char_IsPartyCharacter(Char(3)));
    EXPECT_FALSE(Char_IsPartyCharacter(nullptr));
}

TEST_F(CharBeaconTest, RegenGivesOneHitPointOnlyWhenHurtAndUnprotected) {
    struct Case {
        const char* name;
        uint8_t health;
        uint8_t maxHealth;
        float flicker;
        float protect;
        float frameTime;
        uint8_t expected;
    };
    // A frame time of 1.0 makes the gain certain and 0 rules it out, so the rows do not depend on
    // chance. Zero hit points are not raised, the maximum is not passed, and a negative flicker
    // time counts as run out.
    const Case cases[] = {
        {"hurt", 2, 4, 0.0f, 0.0f, 1.0f, 3},
        {"no hit points", 0, 4, 0.0f, 0.0f, 1.0f, 0},
        {"full", 4, 4, 0.0f, 0.0f, 1.0f, 4},
        {"flickering", 2, 4, 0.5f, 0.0f, 1.0f, 2},
        {"protected", 2, 4, 0.0f, 0.5f, 1.0f, 2},
        {"no time", 2, 4, 0.0f, 0.0f, 0.0f, 2},
        {"flicker run out", 2, 4, -0.5f, 0.0f, 1.0f, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CharInteractionsResetForTests();
        GameObject* c = Char(0);
        c->health = k.health;
        c->maxHealth = k.maxHealth;
        c->flickerTime = k.flicker;
        c->protectTime = k.protect;
        GameFrameTime = k.frameTime;
        Char_RegenHitPoint(c);
        EXPECT_EQ(c->health, k.expected);
        // The sound belongs to a real gain, so the rows where nothing changes must stay silent.
        EXPECT_EQ(Sfx_PlayRecord.calls, k.expected > k.health ? 1 : 0);
        if (k.expected > k.health) {
            EXPECT_EQ(Sfx_PlayRecord.sound, 60);
        }
    }
}

TEST_F(CharBeaconTest, RegenRateIsAboutOnePerSecond) {
    GameObject* c = Char(0);
    // The maximum lies above the upper bound checked below, so the cap cannot hide a rate that is
    // too high.
    c->maxHealth = 100;
    c->health = 1;
    GameFrameTime = 1.0f / 60.0f;
    // 3600 frames of 1/60 second make 60 seconds, so about 60 points are expected. The gain is
    // random per frame, hence the wide bounds of 40 and 80 around it.
    for (int32_t frame = 0; frame < 60 * 60; ++frame)
        Char_RegenHitPoint(c);
    EXPECT_GT(c->health, 1 + 40);
    EXPECT_LT(c->health, 1 + 80);
}

TEST_F(CharBeaconTest, HooksInstallThePushStrengthAndObstacleRules) {
    Chars_InstallHooks();
    ASSERT_NE(GameRule_PushAbility, nullptr);
    EXPECT_EQ(GameRule_PushAbility(Char(0), nullptr), 1);
    // The flag raises the push strength from 1 to 3. A null character gets the ordinary 1, so the
    // hook has to test the pointer before it reads the type.
    data.flagWords[3] = 1u << 22;  // "builder_tester"
    EXPECT_EQ(GameRule_PushAbility(Char(0), nullptr), 3);
    EXPECT_EQ(GameRule_PushAbility(nullptr, nullptr), 1);
    GizObstacle obstacle = {};
    // With every rule bit set the answer is still 0, so the installed hook ignores the obstacle's
    // own flags.
    obstacle.ruleFlags = 0xFFFFFFFFu;  // whatever the obstacle's rules say
    ASSERT_NE(GameRule_ObstacleBlocks, nullptr);
    EXPECT_EQ(GameRule_ObstacleBlocks(&obstacle, Char(0)), 0);
    EXPECT_EQ(GameRule_ObstacleResists, nullptr);
    ASSERT_NE(GameRule_ObstacleBroken, nullptr);
    // The broken and played hooks return nothing to check here; the calls show that they accept an
    // otherwise zero-filled obstacle.
    GameRule_ObstacleBroken(&obstacle, Char(0));
    ASSERT_NE(GameRule_ObstaclePlayed, nullptr);
    GameRule_ObstaclePlayed(&obstacle);
    // The pressure-pad sound is the obstacles' shared default-sound routine.
    EXPECT_EQ(GameRule_ObstacleDefaultSound, &Obstacle_DefaultSound);
    // The hooks the set-up does not name stay as they were.
    EXPECT_EQ(GameRule_ObstacleState, nullptr);
    // SetUp resets the game rules first, so a null here means that the installation did not touch
    // this hook.
    EXPECT_EQ(GameRule_RiderPose, nullptr);
}

}  // namespace
