// Free-play switching: the press and the held repeat of the two button
// groups, both groups at once, a list walked once without a usable type,
// a type too tall for the room skipped with its sound, the refusals of a
// hub area and a fade, and the switch hook.
#include "game/interactions/FreePlaySwitch.h"

#include "game/characters/CharContextIds.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/spawnkit.h"
#include "game/flow/GameFlags.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ScreenFade.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kFreePlayTestAlways = 0x10;  // the fourth type word's "may always switch" bit

class FreePlaySwitchTest : public ::testing::Test {
public:
    void SetUp() override {
        FreePlaySwitchResetForTests();
        PlayerSlotsResetForTests();
        GameSfxResetForTests();
        HintSystemResetForTests();
        ScreenFadeResetForTests();
        CharContextIds_SetAll();
        GameFrameTime = 0.125f;
        freePlay = 1;
        // Types 0 to 3 may be switched to; the others are not in the list.
        for (int32_t i = 0; i < kSpawnKitTypes; ++i) {
            kit.models[i].flags = kCharModelLoaded | (i < 4 ? kCharModelStreamed : 0);
            kit.data[i].flagWords[2] = kFreePlayTestAlways;
        }
        c = &kit.objects[0];
        c->charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        c->ctx.contextId = -1;
        c->type = &kit.types[0];
        c->typeIndex = 0;
        c->model = &kit.models[0];
        c->input = &pad;
        c->groundY = c->ceilingHeight = kGameObjectNoGround;
        c->switchTimer = kFreePlayFirstRepeat;
        PlayerCharacters[0] = c;
    }
    void TearDown() override {
        freePlay = 0;
        currentAreaIndex = -1;
        Areas_List = nullptr;
        Areas_Count = 0;
        FreePlaySwitchResetForTests();
        PlayerSlotsResetForTests();
        ScreenFadeResetForTests();
        CharContextIdsResetForTests();
    }
    // One frame with the buttons held (pressed on the first frame they are).
    void Frame(uint32_t held) {
        pad.pressed = held & ~pad.held;
        pad.held = held;
        Player_FreePlaySwitch(c, 0, 1);
    }
    SpawnKit kit{4};
    GameObject* c = nullptr;
    PadInput pad = {};
};

TEST_F(FreePlaySwitchTest, HoldingNextSwitchesOnThePressThenAfterASecondThenEveryQuarter) {
    Frame(0x2);
    EXPECT_EQ(c->typeIndex, 1);  // at once
    EXPECT_EQ(Sfx_PlayRecord.sound, 55);
    EXPECT_EQ(Hint_ShowRecord.hint, 5);
    for (int32_t frame = 1; frame < 8; ++frame)
        Frame(0x2);
    EXPECT_EQ(c->typeIndex, 1);  // 0.875 s held
    Frame(0x2);
    EXPECT_EQ(c->typeIndex, 2);  // 1.0 s
    Frame(0x2);
    EXPECT_EQ(c->typeIndex, 2);
    Frame(0x2);
    EXPECT_EQ(c->typeIndex, 3);  // 0.25 s later
    Frame(0x2);
    Frame(0x2);
    EXPECT_EQ(c->typeIndex, 0);  // and round the list
    // Letting go restarts the delay; the previous group steps back.
    Frame(0);
    EXPECT_FLOAT_EQ(c->switchTimer, kFreePlayFirstRepeat);
    Frame(0x4);
    EXPECT_EQ(c->typeIndex, 3);
    EXPECT_EQ(Sfx_PlayRecord.sound, 54);
}

TEST_F(FreePlaySwitchTest, BothGroupsTogetherDoNothingAndRestartTheDelay) {
    c->switchTimer = 0.1f;
    Frame(0x1 | 0x8);
    EXPECT_EQ(c->typeIndex, 0);
    EXPECT_FLOAT_EQ(c->switchTimer, kFreePlayFirstRepeat);
    EXPECT_EQ(Sfx_PlayRecord.calls, 0);
}

TEST_F(FreePlaySwitchTest, AListWithoutAnotherUsableTypeIsWalkedOnceAndNothingChanges) {
    for (int32_t i = 1; i < 4; ++i)
        kit.data[i].flagWords[2] = 0;  // locked: no collection slot, no bit
    Player_FreePlaySwitch(c, 1, 1);
    EXPECT_EQ(c->typeIndex, 0);
    EXPECT_EQ(Sfx_PlayRecord.calls, 0);
    EXPECT_EQ(Hint_ShowRecord.calls, 0);
    // A type the level's list does not hold: nothing either.
    kit.table.modelCount = 4;
    c->typeIndex = 7;
    Player_FreePlaySwitch(c, 1, 1);
    EXPECT_EQ(c->typeIndex, 7);
}

TEST_F(FreePlaySwitchTest, ATypeTooTallForTheRoomIsSkippedWithItsSound) {
    c->groundY = 0.0f;
    c->ceilingHeight = 1.7f;
    kit.types[1].defaults[3] = 1.7f;  // 1.7 tall: the room must be taller
    Player_FreePlaySwitch(c, 1, 0);
    EXPECT_EQ(c->typeIndex, 2);
    EXPECT_EQ(Sfx_PlayRecord.byId[71], 1);
    EXPECT_EQ(Sfx_PlayRecord.calls, 1);  // no switch sound without playSound
}

TEST_F(FreePlaySwitchTest, RefusalsLeaveTheCharacterWhateverTheButtons) {
    AreaData area = {};
    const struct {
        const char* what;
        void (*set)(FreePlaySwitchTest* t, AreaData* area);
    } cases[] = {
        {"hub area",
         [](FreePlaySwitchTest*, AreaData* a) {
             a->flags = kAreaFlagHub;
             Areas_List = a;
             Areas_Count = 1;
             currentAreaIndex = 0;
         }},
        {"fade",
         [](FreePlaySwitchTest*, AreaData*) {
             Fade_Select(0);
             Fade_SetLevel(0.5f);
         }},
        {"not free play, no type bit",
         [](FreePlaySwitchTest* t, AreaData*) {
             freePlay = 0;
             t->kit.data[0].flagWords[2] = 0;
         }},
        {"dead, the delay restarts",
         [](FreePlaySwitchTest* t, AreaData*) {
             t->c->deadKind = 1;
             t->c->switchTimer = 0.1f;
         }},
        {"riding", [](FreePlaySwitchTest* t, AreaData*) { t->c->rider = &t->kit.objects[1]; }},
    };
    for (const auto& k : cases) {
        TearDown();
        SetUp();
        k.set(this, &area);
        Frame(0x2);
        Player_FreePlaySwitch(c, 1, 1);
        EXPECT_EQ(c->typeIndex, 0) << k.what;
        EXPECT_EQ(Sfx_PlayRecord.calls, 0) << k.what;
        EXPECT_FLOAT_EQ(c->switchTimer, kFreePlayFirstRepeat) << k.what;
    }
}

TEST_F(FreePlaySwitchTest, TheSwitchHookMayTakeTheSwitchOver) {
    FreePlay_SwitchHook = [](GameObject*, int32_t backwards, int32_t) { return backwards; };
    Player_FreePlaySwitch(c, -1, 1);
    EXPECT_EQ(c->typeIndex, 0);
    EXPECT_EQ(Hint_ShowRecord.hint, 5);
    static int32_t afterOld;
    afterOld = -1;
    FreePlay_AfterSwitchHook = [](GameObject*, int32_t old, int32_t) { afterOld = old; };
    Player_FreePlaySwitch(c, 1, 1);
    EXPECT_EQ(c->typeIndex, 1);
    EXPECT_EQ(afterOld, 0);
}

}  // namespace
