// Taking a mount over: the prompt in front of the character, the leap, the
// exchange of control, riding and getting off again.
#include "game/interactions/TakeOver.h"

#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharMotion.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/Tagging.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/levels/GameConfig.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int32_t kTakeOverTestChars = 4;
constexpr uint32_t kCanTakeOver = 1u << 6;
constexpr uint32_t kCannotRelease = 1u << 14;  // fourth flag word

// 0 Wren (player 0's), 1 a party member, 2 the cart, 3 a second cart.
class TakeOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        TaggingResetForTests();
        TakeOverResetForTests();
        TakeOverSeamsResetForTests();
        HintSystemResetForTests();
        PlayerSlotsResetForTests();
        CharContextIds_SetAll();
        GameFrameTime = 0.1f;
        chars = std::make_unique<GameObject[]>(kTakeOverTestChars);
        GameObjects = chars.get();
        NumGameObjects = kTakeOverTestChars;
        for (int32_t i = 0; i < kTakeOverTestChars; ++i) {
            types[i].gameData = &data[i];
            GameObject& c = chars[i];
            c.type = &types[i];
            c.charFlags = kCharFlagInUse | kCharFlagActive;
            c.ctx.contextId = -1;
            c.radius = 0.5f;
            c.boxMin = {0.0f, 0.0f, 0.0f};
            c.boxMax = {0.0f, 1.0f, 0.0f};
            c.onGround = 1;
            c.maxHealth = c.health = 4;
            c.playerIndex = -1;
            c.input = &pads[i];
        }
        data[2].abilities = data[3].abilities = kCanTakeOver;
        data[0].gravity = -20.0f;
        PlayerCharacters[0] = &chars[0];
        PlayerCharacters[1] = &chars[1];
        chars[0].charFlags |= kCharFlagPlayerControlled;
        chars[0].playerIndex = 0;
        Place(1, 0.0f, -5.0f);  // behind Wren, out of the way
        Place(2, 0.0f, 1.4f);   // in front of Wren (heading 0 faces +z)
        Place(3, 50.0f, 0.0f);
    }
    void TearDown() override {
        GameRules = GameRulesRecord{};
        GameObjects = nullptr;
        NumGameObjects = 0;
        PlayerSlotsResetForTests();
        TaggingResetForTests();
        TakeOverResetForTests();
        TakeOverSeamsResetForTests();
        CharContextIdsResetForTests();
    }
    void Place(int32_t i, float x, float z) {
        chars[i].pos = {x, 0.0f, z};
        chars[i].boxMin = {x - 0.5f, 0.0f, z - 0.5f};
        chars[i].boxMax = {x + 0.5f, 1.0f, z + 0.5f};
    }
    // One frame of c's take-over step, the tag button pressed on its pad or
    // not.
    void Frame(GameObject* c, bool press) {
        PadInput* pad = c->input;
        pad->pressed = press ? kPadInputFourth : 0u;
        Char_UpdateTakeOver(c, press);
        pad->pressed = 0;
    }
    // Presses, then lets the leap run its course.
    void GetOn() {
        Frame(&chars[0], true);
        ASSERT_TRUE(Char_InContext(chars[0].ctx.contextId, CharContextId_GetIn));
        for (int32_t i = 0; i < 10 && !chars[0].rider; ++i)
            Frame(&chars[0], false);
    }
    std::unique_ptr<GameObject[]> chars;
    CharTypeInfo types[kTakeOverTestChars] = {};
    CharTypeData data[kTakeOverTestChars] = {};
    PadInput pads[kTakeOverTestChars] = {};
};

TEST_F(TakeOverTest, ThePromptReachesTwiceTheMountsRadiusPlusOwnAndOnlyAhead) {
    struct Row {
        float x, z;
        bool prompt;
    };
    const Row rows[] = {
        {0.0f, 1.4f, true},    // within 2 x 0.5 + 0.5
        {0.0f, 1.6f, false},   // beyond it
        {0.0f, -1.0f, false},  // behind
        {1.0f, 0.5f, true},    // to the side but ahead
    };
    for (const Row& r : rows) {
        Place(2, r.x, r.z);
        Frame(&chars[0], false);
        EXPECT_EQ(chars[0].takeOverPrompt != 0, r.prompt) << r.x << " " << r.z;
        EXPECT_EQ((chars[2].actionFlags & kCharActionPromptMark) != 0, r.prompt)
            << r.x << " " << r.z;
    }
}

TEST_F(TakeOverTest, ACloserTaggablePartyMemberTakesThePrompt) {
    Tag_SetMode(kTagModeInFront, 0.0f, 0);
    Place(1, 0.0f, 1.0f);
    Frame(&chars[0], false);
    EXPECT_EQ(chars[0].takeOverPrompt, 0);
    EXPECT_FALSE(chars[2].actionFlags & kCharActionPromptMark);
}

TEST_F(TakeOverTest, ThePressLeapsOntoTheMountAndHandsItThePlayersControl) {
    PadInput* playerPad = chars[0].input;
    data[2].hoverHeight = 0.5f;  // the cart hovers: it sags as Wren lands
    data[0].jumpSpeed = 6.0f;
    Frame(&chars[0], true);
    ASSERT_TRUE(Char_InContext(chars[0].ctx.contextId, CharContextId_GetIn));
    EXPECT_EQ(chars[0].ctx.ctxTarget, &chars[2]);
    Frame(&chars[0], false);  // mid-leap: on the way up, towards the mount
    EXPECT_GT(chars[0].pos.y, 0.0f);
    EXPECT_GT(chars[0].pos.z, 0.0f);
    EXPECT_LT(chars[0].pos.z, 1.4f);
    for (int32_t i = 0; i < 10 && !chars[0].rider; ++i)
        Frame(&chars[0], false);
    EXPECT_EQ(chars[0].rider, &chars[2]);
    EXPECT_EQ(chars[2].rider, &chars[0]);
    EXPECT_EQ(chars[0].lastMount, &chars[2]);
    EXPECT_TRUE(Char_InContext(chars[0].ctx.contextId, CharContextId_BeenTakenOver));
    // The player steers the cart now, with its pad, from slot 0.
    EXPECT_TRUE(chars[2].charFlags & kCharFlagPlayerControlled);
    EXPECT_FALSE(chars[0].charFlags & kCharFlagPlayerControlled);
    EXPECT_EQ(chars[2].input, playerPad);
    EXPECT_EQ(PlayerCharacters[0], &chars[2]);
    EXPECT_FLOAT_EQ(chars[0].releaseCooldown, 0.25f);
    EXPECT_TRUE(Char_IsRiding(&chars[0]));
    EXPECT_FLOAT_EQ(chars[2].vel.y, -3.0f);
}

TEST_F(TakeOverTest, TheExitButtonWaitsForTheReleaseCooldownThenEjects) {
    GetOn();
    ASSERT_EQ(chars[0].rider, &chars[2]);
    // The exit button is read on the mount's pad (the player's own).
    chars[2].input->pressed = kPadInputFourth;
    Char_UpdateTakeOver(&chars[0], 0);  // 0.25 s still running
    EXPECT_EQ(chars[0].rider, &chars[2]);
    chars[0].releaseCooldown = 0.0f;
    chars[2].input->pressed = kPadInputFourth;
    Char_UpdateTakeOver(&chars[0], 0);
    EXPECT_EQ(chars[0].rider, nullptr);
    EXPECT_EQ(chars[2].rider, nullptr);
    EXPECT_TRUE(chars[0].charFlags & kCharFlagPlayerControlled);
    EXPECT_FALSE(chars[2].charFlags & kCharFlagPlayerControlled);
    EXPECT_EQ(PlayerCharacters[0], &chars[0]);
    EXPECT_EQ(chars[0].ejectedFrom, &chars[2]);
    EXPECT_TRUE(Char_InContext(chars[0].ctx.contextId, CharContextId_Jump));
    EXPECT_GT(chars[0].vel.y, 0.0f);  // up and over the cart's top
    EXPECT_EQ(chars[0].vel.x, 0.0f);
    EXPECT_EQ(chars[0].vel.z, 0.0f);
    EXPECT_FLOAT_EQ(chars[2].releasePos.z, chars[2].pos.z);
    // Just off: no new take-over for a second.
    EXPECT_GT(chars[0].takeOverCooldown, 0.0f);
}

// A rider thrown off (a knocked-out vehicle's) leaves from the mount's head
// height above its place; without a character, from the origin.
TEST_F(TakeOverTest, TheEjectPositionIsTheMountsPlaceAtItsHeadHeight) {
    chars[2].pos = {1.0f, 0.5f, -2.0f};
    chars[2].height = 1.25f;
    QoVec at = {9.0f, 9.0f, 9.0f};
    Char_GetEjectPosition(&chars[2], &at);
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_FLOAT_EQ(at.y, 1.75f);
    EXPECT_FLOAT_EQ(at.z, -2.0f);
    Char_GetEjectPosition(nullptr, &at);
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    EXPECT_FLOAT_EQ(at.y, 0.0f);
    EXPECT_FLOAT_EQ(at.z, 0.0f);
    Char_GetEjectPosition(&chars[2], nullptr);  // nothing to write to
}

TEST_F(TakeOverTest, TheExitButtonNearAnotherMountSwitchesToIt) {
    GetOn();
    chars[0].releaseCooldown = 0.0f;
    GameObject* from = nullptr;
    GameObject* to = nullptr;
    EXPECT_EQ(Player_SwitchMount(&chars[0], &from, &to), 0);  // none found yet
    Place(3, 1.5f, 1.4f);  // the second cart, within reach of the ride's search
    chars[2].input->pressed = kPadInputFourth;
    Char_UpdateTakeOver(&chars[0], 0);
    EXPECT_EQ(chars[2].rider, nullptr);
    EXPECT_FALSE(chars[2].charFlags & kCharFlagPlayerControlled);
    ASSERT_TRUE(Char_InContext(chars[0].ctx.contextId, CharContextId_GetIn));
    EXPECT_EQ(chars[0].ctx.ctxTarget, &chars[3]);
    EXPECT_TRUE(chars[0].charFlags & kCharFlagPlayerControlled);
    for (int32_t i = 0; i < 10 && !chars[0].rider; ++i)
        Frame(&chars[0], false);
    EXPECT_EQ(chars[0].rider, &chars[3]);
    EXPECT_EQ(PlayerCharacters[0], &chars[3]);
}

TEST_F(TakeOverTest, AMountThatCannotReleaseKeepsItsRiderUnlessTheHookAgrees) {
    data[2].flagWords[3] = kCannotRelease;
    GetOn();
    chars[0].releaseCooldown = 0.0f;
    chars[2].input->pressed = kPadInputFourth;
    Char_UpdateTakeOver(&chars[0], 0);
    EXPECT_EQ(chars[0].rider, &chars[2]);
    // A coupled mount asks the hook.
    chars[2].coupledObject = &chars[3];
    TakeOver_SetReleaseHook([](GameObject*) { return int32_t(1); });
    chars[2].input->pressed = kPadInputFourth;
    Char_UpdateTakeOver(&chars[0], 0);
    EXPECT_EQ(chars[0].rider, nullptr);
}

TEST_F(TakeOverTest, TheMountSearchSkipsWhatCannotBeRiddenAndTakesTheNearest) {
    Place(3, 0.0f, 3.0f);
    float d = 0.0f;
    EXPECT_EQ(Char_FindMount(&chars[0], 0.0f, &d), &chars[2]);
    EXPECT_FLOAT_EQ(d, 1.4f * 1.4f);
    EXPECT_EQ(Char_FindMount(&chars[0], 1.0f, &d), nullptr);  // out of reach
    chars[2].takeOverLock = 1;                                // a script holds it
    EXPECT_EQ(Char_FindMount(&chars[0], 0.0f, &d), &chars[3]);
    chars[3].tagByte = kCharTagExcluded;
    EXPECT_EQ(Char_FindMount(&chars[0], 0.0f, &d), nullptr);
    chars[2].takeOverLock = 0;
    chars[0].tagForcedSlot = 2;  // a forced tag waits: no search
    EXPECT_EQ(Char_FindMount(&chars[0], 0.0f, &d), nullptr);
    EXPECT_EQ(chars[0].tagForcedSlot, 0);
}

TEST_F(TakeOverTest, TheMountsAiOwnershipGoesToTheRiderUnlessOneKeepsItsAi) {
    chars[2].controlFlags = 0x200;  // the cart's AI steers it
    GetOn();
    EXPECT_EQ(chars[0].controlFlags & 0x200u, 0x200u);
    EXPECT_EQ(chars[2].controlFlags & 0x200u, 0u);
    // A mount that keeps its AI keeps its pad and its steering.
    Player_ReleaseTakeOver(&chars[0], 0, nullptr);
    ASSERT_EQ(chars[0].rider, nullptr);
    chars[0].takeOverCooldown = 0.0f;
    chars[0].ctx.contextId = -1;
    Place(0, 0.0f, 0.0f);  // back on the ground behind the cart
    chars[0].onGround = 1;
    PadInput* cartPad = chars[2].input;
    chars[2].riderFlags = kCharRiderKeepAi;
    GetOn();
    EXPECT_EQ(chars[0].rider, &chars[2]);
    EXPECT_EQ(chars[2].input, cartPad);
    EXPECT_TRUE(chars[0].charFlags & kCharFlagPlayerControlled);
    EXPECT_FALSE(chars[2].charFlags & kCharFlagPlayerControlled);
}

TEST_F(TakeOverTest, APassengerRidesWithoutTakingControl) {
    chars[0].riderFlags = kCharRiderPassenger;
    GetOn();
    EXPECT_EQ(chars[0].rider, &chars[2]);
    EXPECT_TRUE(chars[0].charFlags & kCharFlagPlayerControlled);
    EXPECT_FALSE(chars[2].charFlags & kCharFlagPlayerControlled);
    EXPECT_EQ(PlayerCharacters[0], &chars[0]);
}

TEST_F(TakeOverTest, ASyncedMountSharesItsAnimWithTheRider) {
    data[2].flagWords[3] = 1u << 11;  // "sync_rider_anims"
    chars[2].anim.startAnim = 6;
    chars[2].anim.frame = 12.0f;
    CharInst* own = reinterpret_cast<CharInst*>(&chars[3]);  // stands for Wren's instance
    chars[0].anim.instance = own;
    Char_PickRiderAnim(&chars[0], &chars[2]);
    EXPECT_EQ(chars[0].anim.startAnim, 6);
    EXPECT_FLOAT_EQ(chars[0].anim.frame, 12.0f);
    EXPECT_EQ(chars[0].anim.instance, own);
    chars[0].anim.instance = nullptr;
}

TEST_F(TakeOverTest, AnAutoReleasingMountNoPlayerSteersLetsItsRiderGo) {
    data[2].flagWords[3] = 1u << 15;  // "auto_release_coupled_take_over"
    chars[0].riderFlags = kCharRiderPassenger;
    GetOn();
    ASSERT_EQ(chars[0].rider, &chars[2]);
    Player_UpdateTagButton(&chars[2]);  // the cart's own step: no player steers it
    EXPECT_EQ(chars[0].rider, nullptr);
    EXPECT_EQ(chars[2].rider, nullptr);
}

TEST_F(TakeOverTest, CoupledPairQueries) {
    GameObject& a = chars[2];
    GameObject& b = chars[3];
    EXPECT_FALSE(Char_IsCoupledRider(&a));
    a.rider = &chars[0];
    a.coupledObject = &b;
    EXPECT_TRUE(Char_IsCoupledRider(&a));
    EXPECT_FALSE(Char_IsCoupledPair(&a));
    b.rider = &chars[1];
    EXPECT_TRUE(Char_IsCoupledPair(&a));
    // The link auto-releases by its driving member's type.
    a.coupledRole = 1;
    data[2].flagWords[3] = 1u << 15;
    EXPECT_TRUE(Char_LinkAutoReleases(&a));
    EXPECT_TRUE(Char_LinkAutoReleasesAi(&a));
    b.charFlags |= kCharFlagPlayerControlled;
    EXPECT_FALSE(Char_LinkAutoReleasesAi(&a));
    a.coupledRole = 2;  // b drives
    EXPECT_FALSE(Char_LinkAutoReleases(&a));
}

TEST_F(TakeOverTest, TheArrivalAndTheExitAskForTheirHints) {
    GetOn();
    EXPECT_EQ(Hint_RequestRecord.hint, 32);  // GETINVEHICLES
    chars[0].releaseCooldown = 0.0f;
    chars[2].input->pressed = kPadInputFourth;
    Char_UpdateTakeOver(&chars[0], 0);
    ASSERT_EQ(chars[0].rider, nullptr);
    EXPECT_EQ(Hint_RequestRecord.hint, 33);  // GETOUTOFVEHICLES
}

TEST_F(TakeOverTest, ABuckThrowsTheRiderOnceOnItsWay) {
    constexpr uint32_t kBuckRider = 1u << 29;
    data[2].flagWords[0] = kBuckRider;
    EXPECT_EQ(Mount_StartBuck(&chars[2], nullptr), 0);  // no buck anim on its model
    data[0].runSpeed = 3.0f;
    GetOn();
    ASSERT_EQ(chars[0].rider, &chars[2]);
    chars[0].heading = 0x4000;  // faces +x
    chars[2].ctx.contextId = int16_t(CharContextId_Buck);
    chars[2].ctx.ctxDuration = 0.25f;
    Mount_UpdateBuck(&chars[2], 0);
    Mount_UpdateBuck(&chars[2], 0);
    EXPECT_EQ(chars[0].rider, &chars[2]);  // still on
    Mount_UpdateBuck(&chars[2], 0);        // the buck's end
    EXPECT_EQ(chars[0].rider, nullptr);
    EXPECT_EQ(chars[2].ctx.contextId, -1);
    EXPECT_EQ(PlayerCharacters[0], &chars[0]);
    ASSERT_TRUE(Char_InContext(chars[0].ctx.contextId, CharContextId_Jump));
    EXPECT_NEAR(chars[0].vel.x, 3.0f, 1e-3f);
    EXPECT_NEAR(chars[0].vel.z, 0.0f, 1e-3f);
    EXPECT_EQ(Hint_RequestRecord.hint, 42);  // BUCK
    EXPECT_EQ(TakeOverSeams_Record.releases, 1);
}

TEST_F(TakeOverTest, RideHintsAskForAPlayerOnABeastOfTheirKind) {
    constexpr uint32_t kBeast = 1u << 30;
    constexpr uint32_t kSuperCarry = 1u << 12;  // second flag word
    constexpr uint32_t kHazard = 1u << 26;
    struct Row {
        uint32_t kind, f1, f2, abilities;
        int32_t hint, want;
    };
    const Row rows[] = {
        {kBeast, 1u << 29, 0, 0, 42, 1},     // a bucking beast: BUCK
        {0, 1u << 29, 0, 0, 42, 0},          // not a beast
        {kBeast, 0, kSuperCarry, 0, 40, 1},  // a carrying beast
        {kBeast, 0, kSuperCarry, 0, 41, 0},  // mud needs hazard protection too
        {kBeast, 0, kSuperCarry, kHazard, 41, 1},
    };
    chars[0].rider = &chars[1];  // player 0's character has a partner
    for (const Row& r : rows) {
        types[0].kindFlags = r.kind;
        data[0].flagWords[0] = r.f1;
        data[0].flagWords[1] = r.f2;
        data[0].abilities = r.abilities;
        HintRecord hint = {};
        hint.id = int16_t(r.hint);
        EXPECT_EQ(Hints_RideCondition(&hint), r.want) << r.hint << " " << r.kind;
    }
    chars[0].rider = nullptr;
}

}  // namespace

// The frame step takes an AI-set member as an AI creature: on a take-over
// the membership goes with the AI to the rider (the mount is now stepped as
// the player's), and the ride's end gives each its own again.
TEST_F(TakeOverTest, TheAiSetMembershipGoesWithTheAiAndComesBackAtTheEnd) {
    chars[2].modeFlags = kModeFlagAiSetMember;
    chars[2].controlFlags = 0x200;
    GetOn();
    ASSERT_EQ(chars[0].rider, &chars[2]);
    EXPECT_EQ(chars[0].modeFlags & kModeFlagAiSetMember, kModeFlagAiSetMember);
    EXPECT_EQ(chars[2].modeFlags & kModeFlagAiSetMember, 0u);
    chars[0].releaseCooldown = 0.0f;
    chars[2].input->pressed = kPadInputFourth;
    Char_UpdateTakeOver(&chars[0], 0);
    ASSERT_EQ(chars[0].rider, nullptr);
    EXPECT_EQ(chars[0].modeFlags & kModeFlagAiSetMember, 0u);
    EXPECT_EQ(chars[2].modeFlags & kModeFlagAiSetMember, kModeFlagAiSetMember);
    EXPECT_EQ(chars[0].controlFlags & 0x200u, 0u);
    EXPECT_EQ(chars[2].controlFlags & 0x200u, 0x200u);
}

// Which button gets the rider off, by the game rules: the tag button, or
// the jump button under "takeover_jumptoexit"; a beast in its jump keeps
// its rider under "takeover_noexitwhilejumping".
TEST_F(TakeOverTest, TheExitButtonFollowsTheGameRules) {
    constexpr uint32_t kBeast = 1u << 30;
    struct Case {
        const char* what;
        int32_t jumpToExit, noExitWhileJumping;
        bool beastJumping;
        uint32_t button;
        bool off;
    };
    const Case cases[] = {
        {"tag button", 0, 0, false, kPadInputFourth, true},
        {"jump button without the rule", 0, 0, false, kPadInputJump, false},
        {"jump button under jump-to-exit", 1, 0, false, kPadInputJump, true},
        {"tag button under jump-to-exit", 1, 0, false, kPadInputFourth, false},
        {"jumping beast", 0, 1, true, kPadInputFourth, false},
        {"jumping beast without the rule", 0, 0, true, kPadInputFourth, true},
        {"standing beast", 0, 1, false, kPadInputFourth, true},
    };
    for (const Case& c : cases) {
        SetUp();
        GameRules.takeoverJumpToExit = c.jumpToExit;
        GameRules.takeoverNoExitWhileJumping = c.noExitWhileJumping;
        types[2].kindFlags = c.beastJumping ? kBeast : 0u;
        GetOn();
        ASSERT_EQ(chars[0].rider, &chars[2]) << c.what;
        chars[0].releaseCooldown = 0.0f;
        chars[2].ctx.contextId = c.beastJumping ? CharContextId_Jump : -1;
        chars[2].input->pressed = c.button;
        Char_UpdateTakeOver(&chars[0], 0);
        EXPECT_EQ(chars[0].rider == nullptr, c.off) << c.what;
        TearDown();
    }
}

// While the hold test holds, the exit press leaves both waiting on a
// pending tag instead of getting off; the mount's tag step takes it when
// its timer runs out (control goes back to the rider).
TEST_F(TakeOverTest, TheHoldTestTurnsTheExitPressIntoAPendingTag) {
    GetOn();
    ASSERT_EQ(chars[0].rider, &chars[2]);
    chars[0].releaseCooldown = 0.0f;
    TakeOver_HoldTest = [](const GameObject* c) { return c->typeIndex == 7; };
    chars[2].typeIndex = 7;
    chars[2].input->pressed = kPadInputFourth;
    Char_UpdateTakeOver(&chars[0], 0);
    EXPECT_EQ(chars[0].rider, &chars[2]);
    EXPECT_EQ(chars[0].tagPending, kCharTagPending | kCharTagPendingTakeOver);
    EXPECT_EQ(chars[2].tagPending, kCharTagPending | kCharTagPendingTakeOver);
    EXPECT_EQ(chars[2].tagPendingPartner, &chars[0]);
    // The mount has the player's slot: its tag step counts the wait down
    // (1 s from the exchange), then hands the control back.
    ASSERT_EQ(PlayerCharacters[0], &chars[2]);
    chars[2].input->pressed = 0;
    Player_UpdateTagButton(&chars[2]);
    EXPECT_EQ(PlayerCharacters[0], &chars[2]);
    chars[2].tagPendingTimer = 0.05f;
    Player_UpdateTagButton(&chars[2]);
    EXPECT_EQ(PlayerCharacters[0], &chars[0]);
    EXPECT_EQ(chars[2].tagPending, 0);
    EXPECT_TRUE(chars[0].charFlags & kCharFlagPlayerControlled);
}

// The level start ends what a player's take-over left: a leap stops, a
// rider gets off.
TEST_F(TakeOverTest, TheLevelStartEndsAPendingLeapOrRide) {
    EXPECT_FALSE(TakeOver_IsPending());
    Frame(&chars[0], true);
    ASSERT_TRUE(Char_InContext(chars[0].ctx.contextId, CharContextId_GetIn));
    EXPECT_TRUE(TakeOver_IsPending());
    TakeOver_End();
    EXPECT_FALSE(Char_InContext(chars[0].ctx.contextId, CharContextId_GetIn));
    EXPECT_FALSE(TakeOver_IsPending());
    chars[0].takeOverCooldown = 0.0f;
    GetOn();
    ASSERT_EQ(chars[0].rider, &chars[2]);
    EXPECT_TRUE(TakeOver_IsPending());  // the player's slot holds the mount now
    TakeOver_End();
    EXPECT_EQ(chars[0].rider, nullptr);
    EXPECT_EQ(PlayerCharacters[0], &chars[0]);
    EXPECT_FALSE(TakeOver_IsPending());
}

// The bookkeeping keeps a record of the mount a player rides; once the
// ride is over the record keeps the place the mount was let go.
TEST_F(TakeOverTest, TheBookkeepingKeepsTheMountAPlayerRides) {
    currentAreaIndex = 1;
    GetOn();
    ASSERT_EQ(PlayerCharacters[0], &chars[2]);
    TakeOver_Step(nullptr);
    ASSERT_EQ(TakeOvers_Restored.count, 1);
    const RestoredTakeOver& r = TakeOvers_Restored.records[0];
    EXPECT_EQ(r.character, &chars[2]);
    EXPECT_EQ(r.riderOfSlot, 0);
    EXPECT_EQ(r.area, 1);
    EXPECT_EQ(TakeOvers_Restored.area, 1);
    TakeOver_Step(nullptr);
    EXPECT_EQ(TakeOvers_Restored.count, 1);  // one record a mount
    TakeOver_End();
    chars[2].pos = {2.0f, 0.0f, 3.0f};
    TakeOver_Step(nullptr);
    EXPECT_EQ(r.riderOfSlot, kRestoredNone);
    EXPECT_FLOAT_EQ(r.pos.x, 2.0f);
    EXPECT_FLOAT_EQ(r.pos.z, 3.0f);
    currentAreaIndex = -1;
}

// Restoring the current area: a record of it takes its character (here
// the named array entry) to its place with its hearts; a mount of a player
// slot is taken over by that player's character again.
TEST_F(TakeOverTest, RestoringTheAreaPlacesItsMountsAndRemountsThePlayers) {
    currentAreaIndex = 2;
    RestoredTakeOvers& t = TakeOvers_Restored;
    t.count = 2;
    t.records[0] = RestoredTakeOver{};
    t.records[0].pos = {3.0f, 0.0f, 4.0f};
    t.records[0].yaw = 0x4000;
    t.records[0].hearts = 2;
    t.records[0].area = t.records[0].currentArea = 2;
    t.records[0].riderOfSlot = kRestoredNone;
    t.records[0].arrayIndex = 3;
    t.records[1] = RestoredTakeOver{};
    t.records[1].hearts = 3;
    t.records[1].area = t.records[1].currentArea = 1;  // carried from area 1
    t.records[1].riderOfSlot = 0;
    t.records[1].arrayIndex = 2;
    TakeOvers_RestoreInArea(0);
    EXPECT_EQ(t.records[0].character, &chars[3]);
    EXPECT_FLOAT_EQ(chars[3].pos.x, 3.0f);
    EXPECT_FLOAT_EQ(chars[3].pos.z, 4.0f);
    EXPECT_EQ(chars[3].heading, 0x4000);
    EXPECT_EQ(chars[3].health, 2);
    EXPECT_EQ(t.records[1].character, &chars[2]);
    EXPECT_EQ(t.records[1].currentArea, 2);
    EXPECT_EQ(chars[0].rider, &chars[2]);
    EXPECT_EQ(PlayerCharacters[0], &chars[2]);
    currentAreaIndex = -1;
}

// In an area with eject locators the end of a ride puts both players on
// the locator nearest the rider, standing still; elsewhere they stay.
TEST_F(TakeOverTest, ReleasingInAnEjectLocatorAreaMovesBothPlayersToTheNearest) {
    AILOCATOR locators[3] = {};
    const char* const names[3] = {"ejectLocator0", "ejectLocator1", "ejectLocator2"};
    const QoVec places[3] = {{20.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 4.0f}, {-6.0f, 0.0f, 0.0f}};
    for (int32_t i = 0; i < 3; ++i) {
        AIRecordName_Set(locators[i].fixedName, names[i]);
        locators[i].position = places[i];
    }
    AISys sys{};
    sys.locators = locators;
    sys.locatorCount = 3;
    WorldInfo world{};
    world.aiSys = &sys;
    WorldInfo_Current = &world;
    for (int32_t flagged = 0; flagged < 2; ++flagged) {
        SetUp();
        WorldInfo_Current = &world;
        TakeOver_AreaEjectLocators = flagged;
        chars[1].vel = {1.0f, 0.0f, 0.0f};
        GetOn();
        ASSERT_EQ(chars[0].rider, &chars[2]);
        Player_ReleaseTakeOver(&chars[0], 0, nullptr);
        ASSERT_EQ(chars[0].rider, nullptr);
        for (int32_t slot = 0; slot < 2; ++slot) {
            const GameObject* c = PlayerCharacters[slot];
            if (flagged) {
                EXPECT_FLOAT_EQ(c->pos.x, 1.0f) << slot;
                EXPECT_FLOAT_EQ(c->pos.z, 4.0f) << slot;
                EXPECT_EQ(c->vel.x, 0.0f) << slot;
                EXPECT_EQ(c->vel.y, 0.0f) << slot;
            } else {
                EXPECT_NE(c->pos.z, 4.0f) << slot;
            }
        }
        TearDown();
    }
    WorldInfo_Current = nullptr;
}

// The marker over a party character: a kind-3 message just over its head,
// blue and bobbing for player slot 0, green and still for slot 1, naming
// the slot; a character of no slot names none.
TEST_F(TakeOverTest, ThePlayerMarkerFloatsOverTheHeadInItsSlotsColour) {
    std::vector<uint8_t> table(sizeof(GameMessage) * (kGameMessageSlots + 1) + 64, 0);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(table.data());
    uintptr_t end = cursor + table.size();
    GameMessagesResetForTests();
    GameMessages_InitPerm(&cursor, &end);
    chars[0].centre = {0.0f, 0.5f, 0.0f};
    chars[1].centre = {0.0f, 0.5f, -5.0f};
    const GameMessage* m0 = Char_ShowPlayerMarker(&chars[0], 2.0f);
    ASSERT_NE(m0, nullptr);
    EXPECT_EQ(m0->kind, 3);
    EXPECT_NEAR(m0->startPosition.y, 1.05f, 1e-5f);
    EXPECT_FLOAT_EQ(m0->startPosition.z, 0.0f);
    EXPECT_NEAR(m0->endPosition.y - m0->startPosition.y, 0.002f, 1e-6f);
    EXPECT_EQ(m0->red, 0);
    EXPECT_EQ(m0->green, 127);
    EXPECT_EQ(m0->blue, 255);
    EXPECT_EQ(m0->userWord1, 1u);
    EXPECT_FLOAT_EQ(m0->lifetime, 2.0f);
    const GameMessage* m1 = Char_ShowPlayerMarker(&chars[1], 2.0f);
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(m1->red, 63);
    EXPECT_EQ(m1->green, 255);
    EXPECT_EQ(m1->blue, 0);
    EXPECT_FLOAT_EQ(m1->endPosition.y, m1->startPosition.y);
    EXPECT_FLOAT_EQ(m1->startPosition.z, -5.0f);
    EXPECT_EQ(m1->userWord1, 2u);
    const GameMessage* m2 = Char_ShowOverheadIcon(&chars[3], 1.0f, 1, 2, 3, 0, 0.0f, 64);
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(m2->userWord1, 0u);
    EXPECT_EQ(Char_ShowOverheadIcon(nullptr, 1.0f, 1, 2, 3, 0, 0.0f, 64), nullptr);
    GameMessagesResetForTests();
}
