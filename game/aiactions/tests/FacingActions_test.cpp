// The facing, aiming and hint-icon actions on the kit's level: character 0
// (a Guard at the origin, facing +z) runs them; the AI system holds the
// locator "perch" at (0, 5, 10) pointing a quarter turn (+x).
#include "game/aiactions/FacingActions.h"

#include "game/aiactions/tests/AIActionKit.h"

#include "davade/qo3d/qolightning.h"
#include "dovidaz/ai/Locators.h"
#include "game/aiactions/AIActionTable.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/hud/GameMessages.h"
#include "game/levels/GameCamExtras.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr float kFacingNear = 1e-3f;

class FacingActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        Reset();
        AILOCATOR l{};
        AIRecordName_Set(l.fixedName, "perch");
        l.position = {0, 5, 10};
        l.yaw = 0x4000;
        perch = l;
        sys.locators = &perch;
        sys.locatorCount = 1;
        GameObject* c = Char(0, 0, {0, 0, 0});
        c->height = 2.0f;
        c->topPoint = {0, 2, 0};
        c->input = &pad;
        Char(1, 1, {3, 0, 4});
        GameCam_Main.eye = {1, 2, 3};
    }
    void TearDown() override {
        Reset();
        AIActionKit::TearDown();
    }
    static void Reset() {
        GameCam_Main = GameCamera{};
        GameCam_BlendRequest = 0;
        GameCamExtrasResetForTests();
        QoLightningCount = 0;
        GameMessages_Table = nullptr;
    }
    GameObject* Own() { return &chars[0]; }
    const QoVec* Faced() { return static_cast<const QoVec*>(Own()->ai.faceTarget); }

    AILOCATOR perch{};
    PadInput pad{};
};

TEST_F(FacingActionsTest, FaceCameraRunsForItsTimeOrWithoutEnd) {
    struct Case {
        std::vector<const char*> words;
        int32_t fewest, most;  // calls to finish at 30 a second; 0, 0: never
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{"walk"}, 0, 0},  // a word that is no number reads as no time
        {{"0.5"}, 15, 16},
        {{"mintime=1", "maxtime=3"}, 30, 91},
        {{"mintime=3", "maxtime=1"}, 0, 0},  // the minimum not below the maximum
    };
    for (const Case& c : cases) {
        std::vector<char*> words;
        for (const char* w : c.words)
            words.push_back(const_cast<char*>(w));
        AIScriptInst* inst = Instance(Own());
        *inst = AIScriptInst{};
        int32_t calls = 0, done = 0;
        while (!done && calls < 200)
            done = AIAction_FaceCamera(&sys, inst, &Own()->ai, words.data(), int32_t(words.size()),
                                       calls++ == 0, kDt);
        if (c.most == 0)
            EXPECT_EQ(done, 0) << c.words.size();
        else {
            EXPECT_GE(calls, c.fewest) << c.words[0];
            EXPECT_LE(calls, c.most) << c.words[0];
        }
        EXPECT_EQ(Faced(), &GameCam_Main.eye);
    }
    // Without a character of its own the line just finishes.
    EXPECT_EQ(Run("FaceCamera", {"5"}, nullptr, 3), 1);
}

TEST_F(FacingActionsTest, FaceCharacterOfTwoSecondsInHalfSecondStepsEndsOnTheFourthCall) {
    EXPECT_EQ(Run("FaceCharacter", {"character=Thief", "2"}, Own(), 10, 0.5f), 4);
    EXPECT_EQ(Faced(), &chars[1].pos);
    // Without a character of its own only the timer runs.
    EXPECT_EQ(Run("FaceCharacter", {"1"}, nullptr, 10, 0.5f), 2);
}

TEST_F(FacingActionsTest, SpinOnSpotTurnsAQuarterASecondFromItsYaw) {
    Own()->heading = 0x4000;  // facing +x
    Own()->centre = {0, 1, 0};
    EXPECT_EQ(Run("SpinOnSpot", {"rot_rate=90", "time=1"}, Own(), 100), 30);
    // A quarter further: facing -z (30 steps of 546 units make 16380).
    ASSERT_NE(Faced(), nullptr);
    EXPECT_NEAR(Faced()->x, 0.0f, 2e-3f);
    EXPECT_NEAR(Faced()->z, -1.0f, kFacingNear);
    EXPECT_NEAR(Faced()->y, 1.0f, kFacingNear);
}

TEST_F(FacingActionsTest, FaceLocatorAndItsDirection) {
    EXPECT_EQ(Run("FaceLocator", {"locator=perch", "time=1"}, Own(), 100), 30);
    EXPECT_EQ(Faced(), &perch.position);
    EXPECT_EQ(Own()->lookTarget != nullptr, true);
    // A missing locator leaves the facing alone; the timer still runs.
    Own()->ai.faceTarget = nullptr;
    EXPECT_EQ(Run("FaceLocator", {"locator=nowhere", "time=1"}, Own(), 100, 0.25f), 4);
    EXPECT_EQ(Faced(), nullptr);
    Own()->pos = {2, 0, 2};
    Run("FaceLocatorDir", {"locator=perch", "time=1"}, Own(), 1);
    ASSERT_NE(Faced(), nullptr);
    EXPECT_NEAR(Faced()->x, 3.0f, kFacingNear);  // one step the way the locator points
    EXPECT_NEAR(Faced()->z, 2.0f, kFacingNear);
}

TEST_F(FacingActionsTest, LightningBoltsAtTheLocatorEveryCallAndNeverFinishes) {
    EXPECT_EQ(Run("MagicLightning", {"locator=nowhere"}, Own(), 5), 0);
    EXPECT_EQ(QoLightningCount, 0);
    EXPECT_EQ(Run("ForceLightning", {"locator=perch"}, Own(), 3), 0);
    EXPECT_EQ(QoLightningCount, 3);
    const QoLightningBolt& b = QoLightningQueue[0];
    EXPECT_EQ(b.colour, 0xFF808040u);
    EXPECT_EQ(Faced(), reinterpret_cast<const QoVec*>(Instance(Own())->work));
    // Both names run one function.
    EXPECT_EQ(AIGame_Actions[231].fn, AIGame_Actions[232].fn);
}

TEST_F(FacingActionsTest, EngageLocatorAimsAndPressesTheActionButton) {
    EXPECT_EQ(Run("EngageLocator", {}, Own()), 1);
    EXPECT_EQ(Own()->behaviourA, 0u);
    EXPECT_EQ(pad.pressed, 0u);
    Seed(7);
    EXPECT_EQ(Run("EngageLocator", {"name=perch", "fireinterval=0", "predictive"}, Own()), 1);
    EXPECT_EQ(Own()->behaviourA & (kFacingEngaging | kFacingAimAt | kFacingAiming),
              kFacingEngaging | kFacingAimAt | kFacingAiming);
    EXPECT_TRUE(Own()->behaviourA & kFacingPredictive);
    EXPECT_NEAR(Own()->aimPoint.z, 10.0f, kFacingNear);
    EXPECT_EQ(pad.pressed & kFacingActionButton, kFacingActionButton);
}

TEST_F(FacingActionsTest, TagHintSendsTheOneByteGlyphAndHoldsTheCamera) {
    std::vector<uint8_t> block(sizeof(GameMessage) * kGameMessageSlots + 64);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.data());
    uintptr_t end = cursor + block.size();
    GameMessages_InitPerm(&cursor, &end);
    ASSERT_NE(GameMessages_Table, nullptr);
    EXPECT_EQ(Run("TagHint", {"tagto=Thief"}, Own(), 3), 0);
    EXPECT_EQ(GameCam_BlendRequest, 2);
    int32_t icons = 0;
    for (int32_t i = 0; i < kGameMessageSlots; ++i) {
        const GameMessage& m = GameMessages_Table[i];
        if (!m.active)
            continue;
        ++icons;
        EXPECT_EQ(uint8_t(m.text[0]), 0xA3);
        EXPECT_EQ(m.text[1], '\0');
        EXPECT_EQ(m.flags, kTagHintMessageKind);
        EXPECT_NEAR(m.startScale, 0.7f, kFacingNear);
        EXPECT_LE(std::fabs(m.startPosition.x), 0.1f + kFacingNear);  // the wobble: 0.05 x height
        EXPECT_NEAR(m.startPosition.y, 2.0f, 0.075f + kFacingNear);
    }
    EXPECT_GT(icons, 0);
    // With two players and no "use_in_two_player" nothing is drawn, and the
    // camera is still held; "dont_use_two_player_cam" lets it go.
    GameMessages_ClearAll();
    MakePlayer(&chars[1], 0);
    MakePlayer(Char(2, 2, {}), 1);
    EXPECT_EQ(Run("TagHint", {}, Own()), 0);
    EXPECT_EQ(GameCam_BlendRequest, 2);
    EXPECT_EQ(Run("TagHint", {"tagto=Thief"}, Own()), 0);
    EXPECT_EQ(Own()->tagForcedSlot, 1);  // player slot 0, one up
    EXPECT_EQ(Run("TagHint", {"dont_use_two_player_cam"}, Own()), 0);
    EXPECT_EQ(GameCam_BlendRequest, 0);
    int32_t shown = 0;
    for (int32_t i = 0; i < kGameMessageSlots; ++i)
        shown += GameMessages_Table[i].active;
    EXPECT_EQ(shown, 0);
}

}  // namespace
