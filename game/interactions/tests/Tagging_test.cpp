// Handing control between characters with the tag button: the candidate
// searches of the tag modes, the exchange itself and the request two
// players make by tagging each other.
#include "game/interactions/Tagging.h"

#include "davade/qomath/qoangle.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharFrameReset.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/gameflow.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameClocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>

namespace {

constexpr int32_t kTaggingTestChars = 4;

class TaggingTest : public ::testing::Test {
protected:
    void SetUp() override {
        TaggingResetForTests();
        PlayerSlotsResetForTests();
        CharContextIds_SetAll();
        GameFrameTime = 0.1f;
        chars = std::make_unique<GameObject[]>(kTaggingTestChars);
        GameObjects = chars.get();
        NumGameObjects = kTaggingTestChars;
        for (int32_t i = 0; i < kTaggingTestChars; ++i) {
            GameObject& c = chars[i];
            c.charFlags = kCharFlagInUse | kCharFlagActive;
            c.ctx.contextId = -1;
            c.pos = {float(i), 0.0f, 0.0f};
            c.maxHealth = 4;
            c.health = 4;
            c.typeIndex = int16_t(i);
            PlayerCharacters[i] = &c;
        }
        for (PadInput& p : pads)
            p = PadInput{};
        Take(0, 0);
    }
    void TearDown() override {
        GameObjects = nullptr;
        NumGameObjects = 0;
        PlayerSlotsResetForTests();
        TaggingResetForTests();
        CharContextIdsResetForTests();
    }
    // Player `player` steers character i.
    void Take(int32_t i, int32_t player) {
        chars[i].charFlags |= kCharFlagPlayerControlled;
        chars[i].input = &pads[player];
    }
    // One frame with the tag button pressed on c's pad (the pad travels
    // with the player on a swap).
    void Press(GameObject* c) {
        PadInput* pad = c->input;
        pad->pressed = kPadInputFourth;
        Player_UpdateTagButton(c);
        pad->pressed = 0;
    }
    GameObject* Steered(int32_t player) {
        for (int32_t i = 0; i < kTaggingTestChars; ++i)
            if (chars[i].input == &pads[player] && (chars[i].charFlags & kCharFlagPlayerControlled))
                return &chars[i];
        return nullptr;
    }
    std::unique_ptr<GameObject[]> chars;
    PadInput pads[2] = {};
};

TEST_F(TaggingTest, CycleModeVisitsThePartyInArrayOrderAndWraps) {
    Tag_SetMode(kTagModeCycle, 0.0f, 0);
    chars[3].charFlags = 0;  // a party of three
    PlayerCharacters[3] = nullptr;
    const int32_t expected[] = {1, 2, 0, 1};
    for (int32_t want : expected) {
        GameObject* from = Steered(0);
        ASSERT_NE(from, nullptr);
        Press(from);
        EXPECT_EQ(Steered(0), &chars[want]);
        EXPECT_FALSE(from->charFlags & kCharFlagPlayerControlled);
        EXPECT_FLOAT_EQ(chars[want].tagCooldown, 2.0f);  // the new character holds off
        chars[want].tagCooldown = 0.0f;                  // the hold-off runs out
    }
    // The player table follows the player: slot 0 holds the steered character.
    EXPECT_EQ(PlayerCharacters[0], Steered(0));
}

TEST_F(TaggingTest, ASwapBetweenTheTwoPlayersSlotsRestartsTheSwapClock) {
    Tag_SetMode(kTagModeCycle, 0.0f, 0);
    Clock_Init(&GameClock_Swap, 5.0f);
    chars[0].tagForcedSlot = 3 + 1;  // to slot 3: not between slots 0 and 1
    Press(&chars[0]);
    ASSERT_EQ(Steered(0), &chars[3]);
    EXPECT_FLOAT_EQ(GameClock_Swap.time, 5.0f);
    chars[3].tagCooldown = 0.0f;
    chars[3].tagForcedSlot = 1 + 1;  // from slot 0 (where the player is) to slot 1
    Press(&chars[3]);
    ASSERT_EQ(Steered(0), &chars[1]);
    EXPECT_FLOAT_EQ(GameClock_Swap.time, 0.0f);
}

TEST_F(TaggingTest, AmongAllCharactersOneOfAnUnlistedKindIsNotTagged) {
    // Character 0 faces +z; 2 (kind 2) is nearer ahead than 1 (kind 1).
    chars[1].pos = {0.0f, 0.0f, 3.0f};
    chars[2].pos = {0.0f, 0.0f, 1.0f};
    chars[3].charFlags = 0;
    const int16_t listed[] = {0, 0, 1, 0, -1};  // the level lists kinds 0 and 1
    WorldInfo_LastCharList = listed;
    Tag_SetMode(kTagModeAllInFront, 0.0f, kTagFlagFailSound);
    Press(&chars[0]);
    EXPECT_EQ(Steered(0), &chars[0]);             // kind 2 runs off instead
    EXPECT_FLOAT_EQ(chars[0].tagCooldown, 2.0f);  // and the button holds off
    chars[0].tagCooldown = 0.0f;
    chars[2].pos = {0.0f, 0.0f, 9.0f};  // now 1 is the nearest ahead
    Press(&chars[0]);
    EXPECT_EQ(Steered(0), &chars[1]);
    WorldInfo_LastCharList = nullptr;
}

TEST_F(TaggingTest, TheViewBlendsToTheNewCharacter) {
    const GameCamera saved = GameCam_Main;
    GameCam_Main.mode = 1;
    GameCam_Main.blendDuration = 0.0f;
    Tag_SetMode(kTagModeCycle, 0.0f, 0);
    Press(&chars[0]);
    ASSERT_EQ(Steered(0), &chars[1]);
    EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, 0.75f);
    GameCam_Main = saved;
}

TEST_F(TaggingTest, ForcedSlotIsTakenOnceThenTheSearchGoesOn) {
    chars[0].tagForcedSlot = 3 + 1;
    EXPECT_EQ(Tag_NextCandidateSlot(&chars[0], 0), 3);
    EXPECT_EQ(Tag_NextCandidateSlot(&chars[0], 0), 1);
    EXPECT_EQ(Tag_NextCandidateSlot(&chars[0], 3), 3);  // backwards wraps to the end
}

TEST_F(TaggingTest, InFrontSearchByRadiusDirectionAndFallback) {
    // Character 0 faces +z (heading 0); 1 lies far ahead, 2 just behind.
    chars[1].pos = {0.0f, 0.0f, 500.0f};
    chars[2].pos = {0.0f, 0.0f, -1.0f};
    chars[3].charFlags = 0;
    struct Row {
        float radius;
        int32_t flags;
        GameObject* want;
    };
    const Row rows[] = {
        {0.0f, 0, &chars[1]},                       // radius 0: unlimited
        {10.0f, 0, nullptr},                        // ahead is out of reach, behind never counts
        {10.0f, kTagFlagNearestBehind, &chars[2]},  // unless the fallback is on
    };
    for (const Row& r : rows) {
        Tag_SetMode(kTagModeInFront, r.radius, r.flags);
        EXPECT_EQ(Tag_FindInFront(&chars[0]), r.want) << r.radius << " " << r.flags;
    }
}

TEST_F(TaggingTest, CloserThanTheReferenceOnly) {
    // Character 0 faces +z; 1 is 3 m ahead, 2 is 1 m behind, 3 is 6 m ahead.
    chars[1].pos = {0.0f, 0.0f, 3.0f};
    chars[2].pos = {0.0f, 0.0f, -1.0f};
    chars[3].pos = {0.0f, 0.0f, 6.0f};
    Tag_SetMode(kTagModeAllInFront, 0.0f, 0);
    // The nearest ahead wins over the nearer one behind; it must still be
    // closer than the reference.
    EXPECT_EQ(Tag_FindCloserThan(&chars[0], &chars[3]), &chars[1]);
    EXPECT_EQ(Tag_FindCloserThan(&chars[0], &chars[1]), nullptr);
    // With nothing ahead, the nearest of any direction.
    chars[1].charFlags = chars[3].charFlags = 0;
    GameObject far = chars[0];
    far.pos = {0.0f, 0.0f, -9.0f};
    EXPECT_EQ(Tag_FindCloserThan(&chars[0], &far), &chars[2]);
    EXPECT_EQ(Tag_FindCloserThan(&chars[0], nullptr), nullptr);
}

TEST_F(TaggingTest, CandidateRules) {
    struct Row {
        const char* what;
        void (*set)(GameObject&);
        bool eligible;
    };
    const Row rows[] = {
        {"plain", [](GameObject&) {}, true},
        {"not in use", [](GameObject& c) { c.charFlags = 0; }, false},
        {"inactive", [](GameObject& c) { c.charFlags = kCharFlagInUse; }, false},
        {"dead", [](GameObject& c) { c.deadKind = 1; }, false},
        {"never tagged", [](GameObject& c) { c.tagByte = kCharTagExcluded; }, false},
        {"flattened", [](GameObject& c) { c.ctx.contextId = int16_t(CharContextId_Flatten); },
         false},
        {"deactivated, stage 2",
         [](GameObject& c) {
             c.ctx.contextId = int16_t(CharContextId_Deactivated);
             c.ctx.ctxStage = 2;
         },
         false},
        {"deactivated, stage 3",
         [](GameObject& c) {
             c.ctx.contextId = int16_t(CharContextId_Deactivated);
             c.ctx.ctxStage = 3;
         },
         true},
    };
    for (const Row& r : rows) {
        GameObject c = chars[1];
        r.set(c);
        EXPECT_EQ(Tag_IsCandidate(&chars[0], &c), r.eligible) << r.what;
    }
    EXPECT_FALSE(Tag_IsCandidate(&chars[0], &chars[0]));
}

TEST_F(TaggingTest, OtherKindPrefersANewKindAndRemembersTheTagger) {
    Tag_SetMode(kTagModeOtherKind, 0.0f, 0);
    const int16_t kinds[] = {0, 0, 7, 0};
    for (int32_t i = 0; i < kTaggingTestChars; ++i)
        chars[i].typeIndex = kinds[i];
    struct Row {
        int32_t from, want;
    };
    // Each search prefers a kind other than the previous tagger's; with
    // none, the last candidate found.
    const Row rows[] = {{0, 1}, {2, 3}, {0, 1}, {1, 2}};
    for (const Row& r : rows) {
        EXPECT_EQ(Tag_FindOtherKind(&chars[r.from]), &chars[r.want]) << r.from;
        EXPECT_EQ(Tag_Settings.lastTagger, &chars[r.from]);
    }
    Tag_SetMode(kTagModeOtherKind, 0.0f, 0);
    EXPECT_EQ(Tag_Settings.lastTagger, nullptr);
}

TEST_F(TaggingTest, HeartsFollowThePlayer) {
    struct Row {
        int32_t fromHearts, toCapacity, wantTo;
    };
    const Row rows[] = {{0, 4, 1}, {3, 4, 3}, {4, 2, 2}, {0, 0, 0}};
    for (const Row& r : rows) {
        SetUp();
        chars[0].health = uint8_t(r.fromHearts);
        chars[1].maxHealth = uint8_t(r.toCapacity);
        chars[1].health = uint8_t(r.toCapacity);
        ASSERT_EQ(Chars_SwapControl(&chars[0], &chars[1], 0, 0), 1);
        EXPECT_EQ(chars[1].health, r.wantTo) << r.fromHearts << " into " << r.toCapacity;
        EXPECT_EQ(chars[0].health, chars[0].maxHealth);  // left to the AI: full again
    }
}

TEST_F(TaggingTest, SwapDisabledOnlyArmsTheHoldOff) {
    Tag_SetMode(kTagModeCycle, 0.0f, 0);
    Tag_Settings.swapDisabled = 1;
    Press(&chars[0]);
    EXPECT_EQ(Steered(0), &chars[0]);
    EXPECT_FLOAT_EQ(chars[0].tagCooldown, 2.0f);
    EXPECT_EQ(PlayerCharacters[0], &chars[0]);
    EXPECT_EQ(Chars_SwapControl(&chars[0], &chars[1], 0, 0), 0);
}

// A type with an alter ego keeps the long hold of the button for its change:
// it tags on a tap (the button let go after a short hold), not on the press.
TEST_F(TaggingTest, ATypeWithAnAlterEgoTagsOnATapOfTheButton) {
    Tag_SetMode(kTagModeCycle, 0.0f, 0);
    CharTypeData data = {};
    data.alterEgo = 2;
    data.detonatorType = 0xFF;
    CharTypeInfo type = {};
    type.gameData = &data;
    chars[0].type = &type;
    Press(&chars[0]);
    EXPECT_EQ(Steered(0), &chars[0]) << "the press alone";
    chars[0].areaFlags |= kCharAreaTagTap;
    Player_UpdateTagButton(&chars[0]);
    EXPECT_EQ(Steered(0), &chars[1]) << "the tap";
    chars[0].areaFlags = 0;
    chars[0].type = nullptr;
    // A type without one tags on the press, and not on a tap.
    chars[1].tagCooldown = 0.0f;
    chars[1].areaFlags |= kCharAreaTagTap;
    Player_UpdateTagButton(&chars[1]);
    EXPECT_EQ(Steered(0), &chars[1]) << "a tap alone";
    Press(&chars[1]);
    EXPECT_EQ(Steered(0), &chars[2]) << "the press";
}

TEST_F(TaggingTest, TwoPlayersExchangeOnlyWhenBothTagWithinHalfASecond) {
    Tag_SetMode(kTagModeInFront, 0.0f, kTagFlagNearestBehind);
    for (int32_t i = 2; i < kTaggingTestChars; ++i)
        chars[i].charFlags = 0;
    Take(1, 1);
    // One tag alone: a request that runs out; nothing changes hands.
    Press(&chars[0]);
    for (int32_t frame = 0; frame < 6; ++frame)
        Tagging_Step(0);
    EXPECT_EQ(Tag_Request.target, nullptr);
    EXPECT_EQ(Steered(0), &chars[0]);
    EXPECT_EQ(Steered(1), &chars[1]);
    // Both tag within the time: the characters change hands.
    Press(&chars[0]);
    Tagging_Step(0);
    Press(&chars[1]);
    EXPECT_EQ(Tag_Request.accepted, 1);
    Tagging_Step(0);
    EXPECT_EQ(Steered(0), &chars[1]);
    EXPECT_EQ(Steered(1), &chars[0]);
    EXPECT_EQ(PlayerCharacters[0], &chars[1]);
    EXPECT_EQ(PlayerCharacters[1], &chars[0]);
    EXPECT_FLOAT_EQ(chars[0].tagCooldown, 2.0f);
    EXPECT_FLOAT_EQ(chars[1].tagCooldown, 2.0f);
    EXPECT_EQ(Tag_Request.target, nullptr);
}

TEST_F(TaggingTest, PlayerControlHookAndItsResult) {
    static GameObject* seen;
    seen = nullptr;
    Tag_PlayerControlHook = [](GameObject* c) {
        seen = c;
        return 5;
    };
    EXPECT_EQ(Char_SetPlayerControlled(&chars[2], 1), 5);
    EXPECT_EQ(seen, &chars[2]);
    EXPECT_TRUE(chars[2].charFlags & kCharFlagPlayerControlled);
    EXPECT_EQ(Char_SetPlayerControlled(&chars[2], 0), 5);
    EXPECT_FALSE(chars[2].charFlags & kCharFlagPlayerControlled);
    EXPECT_EQ(Char_SetPlayerControlled(nullptr, 1), 0);
}

TEST_F(TaggingTest, TheSparkleFliesFromTheOldCharacterToTheNewOneInHalfASecond) {
    for (int32_t i = 0; i < kTaggingTestChars; ++i) {
        chars[i].boxMin = {0.0f, 0.0f, 0.0f};
        chars[i].boxMax = {0.0f, 2.0f, 0.0f};
    }
    chars[2].pos = {10.0f, 0.0f, 0.0f};
    // Without flag 0x2, and for a destination outside slots 0 and 1: none.
    PlayerEffects_Reset();
    Tag_StartSparkle(&chars[2], &chars[0]);
    EXPECT_FLOAT_EQ(PlayerEffects[0].timer, 0.5f);
    Tag_SetMode(kTagModeInFront, 0.0f, kTagFlagSparkle);
    Tag_StartSparkle(&chars[0], &chars[3]);
    EXPECT_EQ(PlayerEffects[0].source, nullptr);
    // From character 2 to slot 0's character: the points start at the source.
    Tag_StartSparkle(&chars[2], &chars[0]);
    const PlayerEffectRecord& e = PlayerEffects[0];
    EXPECT_EQ(e.source, &chars[2]);
    for (int32_t j = 0; j < 3; ++j) {
        EXPECT_GE(e.heights[j], 0.4f);
        EXPECT_LE(e.heights[j], 0.8f);
        EXPECT_FLOAT_EQ(e.points[j][0], 10.0f);
        EXPECT_FLOAT_EQ(e.points[j][1], 2.0f * e.heights[j]);
    }
    // Each frame the timer grows; halfway the three points are on their way
    // at their own pace; at 0.5 s all three have reached the destination.
    GameFrameTime = 0.1f;
    int32_t frames = 0;
    while (e.timer < 0.5f && frames < 20) {
        PlayerEffects_Update(-1, -1, 1.0f);
        ++frames;
        if (frames == 2) {  // f = 0.4
            EXPECT_NEAR(e.points[0][0], 6.0f, 1e-3f);
            EXPECT_NEAR(e.points[1][0], 10.0f - 10.0f * std::sin(0.4f * kQoHalfPi), 1e-3f);
            EXPECT_NEAR(e.points[2][0], 10.0f - 10.0f * (1.0f - std::cos(0.4f * kQoHalfPi)), 1e-3f);
        }
    }
    EXPECT_EQ(frames, 5);
    for (int32_t j = 0; j < 3; ++j)
        EXPECT_NEAR(e.points[j][0], 0.0f, 1e-4f) << j;
    // Finished: the points stay.
    const float x = e.points[0][0];
    PlayerEffects_Update(-1, -1, 1.0f);
    EXPECT_FLOAT_EQ(e.points[0][0], x);
}

TEST_F(TaggingTest, TagAndVehicleHintConditions) {
    CharTypeInfo types[2] = {};
    CharTypeData data[2] = {};
    types[0].gameData = &data[0];
    types[1].gameData = &data[1];
    types[1].kindFlags = 0x40000000u;  // a beast
    constexpr uint32_t kGrabber = 1u << 27;
    struct Row {
        const char* what;
        void (*set)(GameObject* c, CharTypeInfo* types, CharTypeData* data);
        int32_t hint, want;
    };
    const Row rows[] = {
        {"tag: Wren walks", [](GameObject*, CharTypeInfo*, CharTypeData*) {}, 6, 1},
        {"tag: Wren rides", [](GameObject* c, CharTypeInfo*, CharTypeData*) { c[0].rider = &c[3]; },
         6, 0},
        {"tag: both slots steered",
         [](GameObject* c, CharTypeInfo*, CharTypeData*) {
             c[1].charFlags |= kCharFlagPlayerControlled;
         },
         6, 0},
        {"get out: rides", [](GameObject* c, CharTypeInfo*, CharTypeData*) { c[0].rider = &c[3]; },
         33, 1},
        {"get out: walks", [](GameObject*, CharTypeInfo*, CharTypeData*) {}, 33, 0},
        {"cranes: drives one",
         [](GameObject* c, CharTypeInfo* t, CharTypeData* d) {
             d[0].flagWords[1] = kGrabber;
             c[0].type = &t[0];
         },
         36, 1},
        {"get in: a cart's prompt",
         [](GameObject* c, CharTypeInfo*, CharTypeData*) {
             c[2].actionFlags |= kCharActionPromptMark;
         },
         32, 1},
        {"beasts: a cart's prompt",
         [](GameObject* c, CharTypeInfo*, CharTypeData*) {
             c[2].actionFlags |= kCharActionPromptMark;
         },
         34, 0},
        {"beasts: a beast's prompt",
         [](GameObject* c, CharTypeInfo* t, CharTypeData*) {
             c[2].type = &t[1];
             c[2].actionFlags |= kCharActionPromptMark;
         },
         34, 1},
        {"cranes: a crane's prompt",
         [](GameObject* c, CharTypeInfo* t, CharTypeData* d) {
             d[0].flagWords[1] = kGrabber;
             c[2].type = &t[0];
             c[2].actionFlags |= kCharActionPromptMark;
         },
         35, 1},
    };
    for (const Row& r : rows) {
        for (int32_t i = 0; i < kTaggingTestChars; ++i) {
            chars[i].rider = nullptr;
            chars[i].type = nullptr;
            chars[i].actionFlags = 0;
            chars[i].charFlags &= ~kCharFlagPlayerControlled;
        }
        chars[0].charFlags |= kCharFlagPlayerControlled;
        data[0] = {};
        r.set(chars.get(), types, data);
        CurrentPlayerChar[0] = &chars[0];
        HintRecord hint = {};
        hint.id = int16_t(r.hint);
        EXPECT_EQ(Hints_TagCondition(&hint), r.want) << r.what;
    }
    CurrentPlayerChar[0] = nullptr;
    for (int32_t i = 0; i < kTaggingTestChars; ++i)
        chars[i].type = nullptr;
}

// The tag-hint modes: mode 1 lets the second tag hint follow once the first
// is done; under a mode the first (and under mode 2 the second, which starts
// finished) is only kept ready.
TEST_F(TaggingTest, TagHintModesKeepTheHintsReadyOrLetTheSecondFollowTheFirst) {
    const GameHintDef table[] = {
        {1, "A", nullptr, 1},
        {2, "B", nullptr, 1},
        {3, "C", nullptr, 1},
        {4, "D", nullptr, 1},
        {5, "E", nullptr, 1},
        {6, "TAG_1ST", Hints_TagCondition, 1},
        {7, "TAG_2ND", Hints_TagCondition, 0},
    };
    alignas(16) static uint8_t area[4096];
    struct Row {
        const char* what;
        int32_t mode;
        int32_t hint;
        bool firstShown;
        int32_t want;
        uint8_t stateAfter;
    };
    const Row rows[] = {
        {"no mode: the first", 0, 6, false, 1, kHintReady},
        {"no mode: never the second", 0, 7, true, 0, kHintFinished},
        {"mode 1: the first waits", 1, 6, false, 0, kHintReady},
        {"mode 1: the second before the first", 1, 7, false, 0, kHintFinished},
        {"mode 1: the second after the first", 1, 7, true, 1, kHintFinished},
        {"mode 2: the first waits", 2, 6, false, 0, kHintReady},
        {"mode 2: the second made ready", 2, 7, true, 0, kHintReady},
    };
    CurrentPlayerChar[0] = &chars[0];
    for (const Row& r : rows) {
        uintptr_t cursor = uintptr_t(area);
        Hints_Init(&cursor, uintptr_t(area) + sizeof area, int32_t(std::size(table)), table);
        HintRecord* first = Hints_FindById(6);
        HintRecord* hint = Hints_FindById(r.hint);
        ASSERT_TRUE(first && hint) << r.what;
        ASSERT_EQ(Hints_FindById(7)->state, kHintFinished);
        if (r.firstShown)
            first->shownCount = 1;
        Tag_Settings.hintMode = r.mode;
        EXPECT_EQ(Hints_TagCondition(hint), r.want) << r.what;
        EXPECT_EQ(hint->state, r.stateAfter) << r.what;
    }
    CurrentPlayerChar[0] = nullptr;
    HintSystemResetForTests();
}

}  // namespace
