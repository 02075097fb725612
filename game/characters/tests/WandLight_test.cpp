#include "game/characters/WandLight.h"

#include <gtest/gtest.h>

#include "dovidaz/Effects/DynamicLightEditor.h"
#include "dovidaz/Effects/tests/dynamic_light_scene.h"
#include "game/characters/CharActivate.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharReset.h"
#include "game/characters/WandLightSeams.h"
#include "game/characters/tests/charleap_fixture.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/levels/leveldata.h"

#include <memory>
#include <vector>

namespace wandlight_test {

using namespace charleap_test;

constexpr float kStep = charleap_test::kDt;

enum : int16_t {
    kIdle = 800,
    kCast,
};

class WandLightTest : public CharLeapFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharLeapFixture::SetUp());
        names[kIdle] = kWandLightIdleAnim;
        names[kCast] = kWandLightCastAnim;
        CharAnimNames_Set(names.data(), nullptr);
        leap::ForgetAnimIds();
        Give({kIdle, kCast});
        wandType.flags = kWandLightItemKind;
        wandItem.type = &wandType;
        wand.item = &wandItem;
        ch.carriedHead = &wand;
        ch.carryCurrent = &wand;
        ch.capabilityMask = kWandLightItemKind;
        ch.centre = {1.0f, 2.0f, 3.0f};
        pad.pad = 1;
        world.levelSceneSlot = 5;
        world.level = &level;
        scene = std::make_unique<DynamicLightTestScene>(5);
        WandLight_SeamRecord.inputOwner = 0x200;
    }
    void TearDown() override {
        scene.reset();
        WandLightSeamsResetForTests();
        WandLightResetForTests();
        leap::ForgetAnimIds();
        CharLeapFixture::TearDown();
    }
    void Frame(uint32_t pressed = 0, uint32_t held = 0) {
        pad.pressed = pressed;
        pad.held = held | pressed;
        WandLight_Update(&world, &ch);
    }
    bool On() const { return (ch.objectFlags & kWandLightOn) != 0; }
    DynamicLightObject* Light() const { return DynamicLight_Object(ch.wandLight); }
    int32_t Lights() const { return QoDynamicLightEditor::Instance()->CountObjects(nullptr); }

    GizItemType wandType = {};
    GizItem wandItem = {};
    CarriedItem wand = {};
    LevelData level = {};
    WorldInfo world = {};
    std::unique_ptr<DynamicLightTestScene> scene;
};

// The press lights the wand through the cast: the cast anim's time in
// "SpellCast", then the light with its sound, rumble and light object.
TEST_F(WandLightTest, APressCastsThenLightsTheWand) {
    Frame(WandLight_UseButton);
    ASSERT_TRUE(InCtx(CharContextId_SpellCast));
    EXPECT_EQ(ch.ctx.ctxAnim, kCast);
    EXPECT_FLOAT_EQ(ch.ctx.ctxTimer, kAnimLength);
    EXPECT_TRUE(wand.flags & 0x4) << "the wand is in use";
    EXPECT_FALSE(On());
    CharAnimPlayer_SetAnim(&ch.anim, kCast);
    int32_t frames = 0;
    while (InCtx(CharContextId_SpellCast) && frames < 30) {
        Frame();
        ++frames;
    }
    EXPECT_NEAR(float(frames) * kStep, kAnimLength, kStep * 1.01f) << "the cast anim's 0.3 s";
    EXPECT_TRUE(On());
    EXPECT_FLOAT_EQ(ch.wandFadeTimer, kWandLightFade);
    EXPECT_NEAR(ch.wandLightLeft, kWandLightTime, kStep * 1.01f) << "and its time starts to run";
    EXPECT_EQ(Sfx_PlayRecord.sound, kWandLightSound);
    EXPECT_FLOAT_EQ(Sfx_PlayRecord.position.z, 3.0f);
    EXPECT_FLOAT_EQ(Rumble_Record.strength, 0.4f);
    ASSERT_NE(Light(), nullptr);
    EXPECT_STREQ(Light()->GetName(), "WandLight");
    EXPECT_EQ(Light()->GetSceneIndex(), 5);
    ASSERT_NE(Light()->engineLight, nullptr) << "an engine light the renderer gets";
    EXPECT_STREQ(Light()->engineLight->GetName(), "WandLight");
    EXPECT_EQ(Light()->engineLight->shadowKind, 3);
    EXPECT_EQ(Light()->engineLight->lightType, kQoLightPoint);
    EXPECT_EQ(Light()->engineLight->shadowMethod, 2);
    EXPECT_EQ(ch.wandLightSlot, -1);

    // Pressing again puts it out; it fades over 0.6 s and the light object stays.
    DynamicLightObject* light = Light();
    Frame(WandLight_UseButton);
    EXPECT_FALSE(On());
    frames = 0;
    ch.wandLookState = 7;
    while (ch.wandFadeTimer > 0.0f && frames < 60) {
        Frame();
        ++frames;
    }
    // The press's own frame takes the first step of the fade.
    EXPECT_NEAR(float(frames + 1) * kStep, kWandLightFade, kStep * 1.01f);
    EXPECT_EQ(ch.wandLookState, -1);
    EXPECT_EQ(Light(), light);
    EXPECT_EQ(Lights(), 1);
}

// Lit again while the last light still fades: the fade's end does not cut
// the new cast short.
TEST_F(WandLightTest, ACastStartedDuringTheFadeStillLightsTheWand) {
    ch.objectFlags |= kWandLightOn;
    ch.wandLightLeft = 10.0f;
    ch.wandFadeTimer = kWandLightFade;
    Frame(WandLight_UseButton);
    ASSERT_FALSE(On());
    // The press comes when the fade has less time left than the cast.
    for (int32_t frames = 0; ch.wandFadeTimer > 2.0f * kStep && frames < 60; ++frames)
        Frame();
    ASSERT_GT(ch.wandFadeTimer, 0.0f);
    ASSERT_LT(ch.wandFadeTimer, kAnimLength);
    Frame(WandLight_UseButton);
    ASSERT_TRUE(InCtx(CharContextId_SpellCast));
    CharAnimPlayer_SetAnim(&ch.anim, kCast);
    for (int32_t frames = 0; InCtx(CharContextId_SpellCast) && frames < 30; ++frames)
        Frame();
    EXPECT_TRUE(On());
}

// A wand carried but not in hand is taken out only by a press that goes on
// to light it.
TEST_F(WandLightTest, TheWandIsTakenOutOnlyForAPressThatLightsIt) {
    struct Case {
        const char* what;
        uint32_t pressed;
        bool twoItems;
        bool takenOut;
    };
    const Case cases[] = {
        {"no press", 0, false, false},
        {"a press with two items", WandLight_UseButton, true, false},
        {"a press", WandLight_UseButton, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        CarriedItem second = {};
        ch.carryCurrent = nullptr;
        wand.next = c.twoItems ? &second : nullptr;
        Frame(c.pressed);
        EXPECT_EQ(ch.carryCurrent == &wand, c.takenOut);
        EXPECT_EQ(InCtx(CharContextId_SpellCast), c.takenOut);
    }
}

// Without the cast anim the press lights at once; a titles level makes a
// light of kind 1.
TEST_F(WandLightTest, WithoutTheCastAnimThePressLightsAtOnce) {
    names[kCast] = nullptr;
    CharAnimNames_Set(names.data(), nullptr);
    leap::ForgetAnimIds();
    level.flags = kLevelFlagTitles;
    Frame(WandLight_UseButton);
    EXPECT_FALSE(InCtx(CharContextId_SpellCast));
    EXPECT_TRUE(On());
    ASSERT_NE(Light(), nullptr);
    EXPECT_EQ(Light()->Light()->shadowKind, 1);
}

TEST_F(WandLightTest, NothingStartsWithoutWhatTheLightNeeds) {
    struct Case {
        const char* what;
        void (*arrange)(GameObject& c, CarriedItem& w);
    };
    const Case cases[] = {
        {"no spell-cast state", [](GameObject&, CarriedItem&) { CharContextId_SpellCast = -1; }},
        {"no idle anim", [](GameObject& c, CarriedItem&) { c.model = nullptr; }},
        {"not its input", [](GameObject&, CarriedItem&) { WandLight_SeamRecord.inputOwner = 0; }},
        {"in the air", [](GameObject& c, CarriedItem&) { c.onGround = 0; }},
        {"use refused", [](GameObject&, CarriedItem&) { WandLight_SeamRecord.useAllowed = 0; }},
        {"busy", [](GameObject&, CarriedItem&) { WandLight_SeamRecord.busyAction = 1; }},
        {"no wand capability", [](GameObject& c, CarriedItem&) { c.capabilityMask = 0; }},
        {"two items",
         [](GameObject& c, CarriedItem& w) {
             w.next = &w + 1;
             (void)c;
         }},
        {"in a gizmo's state",
         [](GameObject& c, CarriedItem&) { c.ctx.contextId = int16_t(CharContextId_BuildIt); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        CarriedItem second = {};
        wand.next = nullptr;  // the fixture keeps the last row's list
        c.arrange(ch, wand);
        if (wand.next)
            wand.next = &second;
        Frame(WandLight_UseButton);
        EXPECT_FALSE(InCtx(CharContextId_SpellCast));
        EXPECT_FALSE(On());
        EXPECT_EQ(Light(), nullptr);
    }
}

// While on, the light's time runs out over 30 s unless the button is
// pressed; shooting or losing the wand puts it out.
TEST_F(WandLightTest, TheLightGoesOutWhenItsTimeEndsOrTheWandGoes) {
    struct Case {
        const char* what;
        void (*arrange)(GameObject& c);
        float left;
        bool on;
    };
    const Case cases[] = {
        {"time runs", [](GameObject&) {}, 10.0f - kStep, true},
        {"time out", [](GameObject& c) { c.wandLightLeft = 0.01f; }, 0.0f, false},
        {"no wand", [](GameObject& c) { c.carryCurrent = nullptr; }, 0.0f, false},
        {"shooting",
         [](GameObject& c) {
             c.ctx.contextId = int16_t(CharContextId_Shoot);
             c.ctx.ctxAnim = kIdle;
         },
         10.0f - kStep, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        WandLight_SeamRecord.inputOwner = 0;  // no start or stop
        ch.objectFlags |= kWandLightOn;
        ch.wandLightLeft = 10.0f;
        c.arrange(ch);
        Frame();
        if (On())
            Frame(WandLight_UseButton);  // a press holds the time
        EXPECT_NEAR(ch.wandLightLeft, c.left, 1e-5f);
        if (!c.on && On())
            Frame();  // a light kept down goes out the next frame
        EXPECT_EQ(On(), c.on);
    }
}

TEST_F(WandLightTest, AFailedLightIsTriedAgainNextFrame) {
    // The engine has no light left to give.
    std::vector<QoDynamicLight*> taken;
    while (QoDynamicLight* l = FreeDynamicLightRecord())
        taken.push_back(l);
    ch.objectFlags |= kWandLightOn;
    ch.wandLightLeft = 10.0f;
    WandLight_Attach(&world, &ch);
    EXPECT_TRUE(On());
    EXPECT_EQ(Light(), nullptr);
    QoDynamicLightRelease(taken[3]);
    WandLight_Attach(&world, &ch);
    ASSERT_NE(Light(), nullptr);
    EXPECT_EQ(Light()->engineLight, taken[3]);
    WandLight_Attach(&world, &ch);
    EXPECT_EQ(Lights(), 1) << "made once";
    WandLight_Attach(&world, nullptr);
}

// A reset or a removal from the level gives the light object back; a light
// still on is made again.
TEST_F(WandLightTest, ResetsAndRemovalGiveTheLightBack) {
    const struct {
        const char* what;
        void (*release)(GameObject* c);
    } cases[] = {
        {"ability state cleared", [](GameObject* c) { Char_ClearAbilityState(c); }},
        {"removed from the level", [](GameObject* c) { Char_RemoveFromLevel(c, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ch.objectFlags |= kWandLightOn;
        WandLight_Attach(&world, &ch);
        ASSERT_NE(Light(), nullptr);
        c.release(&ch);
        EXPECT_EQ(Light(), nullptr);
        EXPECT_EQ(Lights(), 0);
        EXPECT_EQ(DynamicLightTestScene::LightsInUse(), 0) << "the engine light too";
        WandLight_Attach(&world, &ch);
        EXPECT_NE(Light(), nullptr);
        WandLight_Release(&ch);
    }
}

// An AI lights its wand on the use command, or as the wand-carrier type.
TEST_F(WandLightTest, AnAIUsesItsCommandOrItsType) {
    ch.charFlags &= ~kCharFlagPlayerControlled;
    names[kCast] = nullptr;
    CharAnimNames_Set(names.data(), nullptr);
    leap::ForgetAnimIds();
    Frame(WandLight_UseButton);
    EXPECT_FALSE(On()) << "an AI's pad does not count";
    WandLight_SeamRecord.aiCommand = 15;
    Frame();
    EXPECT_TRUE(On());
    ch.objectFlags &= ~kWandLightOn;
    WandLight_SeamRecord.aiCommand = 0;
    WandLight_CarrierType = ch.typeIndex = 42;
    Frame();
    EXPECT_TRUE(On());
}

}  // namespace wandlight_test
