// The change pads: the section's versions, outputs and finishing, who may
// use a pad, a suit swap and the swap back, the fade for characters that
// cannot use it, the Signal state's pull, progress and the lookups.
#include "game/gizmokinds/variant1/Signal.h"

#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/Suits.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/CharGizmoHookSeams.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/tests/giz_test_double.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/hud/HintSystem.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamedraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr float kSignalTestDt = 0.1f;

class SignalTest : public GizmoPoolTest {
protected:
    void SetUp() override {
        GizmoPoolTest::SetUp();
        GizmoTypes_ResetForTests();
        GizmoSignalResetForTests();
        CharContextIdsResetForTests();
        CharContextIds_SetAll();
        static const GizmoTypeEntry kList[] = {{GizmoSignal_Describe, "Davozaduv (Signal)"},
                                               {nullptr, nullptr}};
        registryArena.assign(16 * 1024, 0);
        uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena.data()) + 15) & ~uintptr_t(15);
        uintptr_t rEnd = r + 15 * 1024;
        ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kList, 0), nullptr);
        levelArena.assign(32 * 1024 + 16, 0);
        world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
        world.arenaEnd = world.arenaCursor + 32 * 1024;
        world.level = &level;
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
        ASSERT_NE(world.gizmos, nullptr);
        manager = GizmoSignal_GetManager(&world);
        ASSERT_NE(manager, nullptr);
        WorldInfo_Current = &world;
        GameFrameTime = kSignalTestDt;
        // Two suits of character type 0 ('b' blue, 'g' green).
        std::memset(suits, 0, sizeof suits);
        Suits_Init(suits, 2);
        const char codes[2][2] = {{'b', 'b'}, {'b', 'g'}};
        for (int32_t i = 0; i < 2; ++i) {
            suits[i].typeKeys[0] = 0;
            suits[i].keyBytes[0] = uint8_t(codes[i][0]);
            suits[i].keyBytes[1] = uint8_t(codes[i][1]);
        }
        ch = GameObject{};
        ch.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        ch.ctx.contextId = -1;
        ch.typeIndex = 0;
        ch.radius = 0.25f;
        ch.playerIndex = 0;
        ch.custom = &suits[0];
        PlayerCharacters[0] = &ch;
    }
    void TearDown() override {
        PlayerCharacters[0] = nullptr;
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        WorldInfo_Current = nullptr;
        GizmoTypes_ResetForTests();
        GizmoSignalResetForTests();
        SuitsResetForTests();
        CharContextIdsResetForTests();
        CharContextsResetForTests();
        GizmoPoolTest::TearDown();
    }
    // A pad holding the suit of that code, at the point.
    GizmoSignal* Add(char code = 'g', QoVec at = {}) {
        auto* p = GizmoSignal_From(manager->AddGizmo(&world, &at, 0, 0));
        if (p) {
            p->suitCode = code;
            p->Init(&world);
        }
        return p;
    }
    void Frame() {
        manager->Update(&world, kSignalTestDt);
        Mixers_CharacterHook(&ch);  // the character control's gizmo step
        manager->PostUpdate(&world, kSignalTestDt);
    }
    bool InSignal() const { return ch.ctx.contextId == CharContextId_Signal; }
    int32_t RunToTheEnd() {
        int32_t frames = 0;
        for (; frames < 100 && InSignal(); ++frames)
            Frame();
        return frames;
    }

    WorldInfo world{};
    LevelData level{};
    GizmoSignalsManager* manager = nullptr;
    std::vector<uint8_t> registryArena, levelArena;
    SuitRecord suits[2];
    GameObject ch{};
};

TEST_F(SignalTest, TheKindItsOutputsAndFinishing) {
    GizmoSignal* p = Add();
    EXPECT_EQ(manager->GetSectionVersion(), 9);
    EXPECT_EQ(p->GetOutputCount(), 1);
    EXPECT_STREQ(p->GetOutputName(0), "Active");
    EXPECT_STREQ(p->GetOutputName(3), "Active");
    EXPECT_EQ(p->GetOutput(0, 0), 1);
    // A query (flags bit 0): whether the value equals the active bit.
    EXPECT_EQ(p->SetFinished(1, 1), 1);
    EXPECT_EQ(p->SetFinished(0, 1), 0);
    EXPECT_TRUE(p->Active());
    EXPECT_EQ(p->SetFinished(1, 0), 1);  // finished: inactive
    EXPECT_FALSE(p->Active());
    EXPECT_EQ(p->GetOutput(0, 0), 0);
    EXPECT_EQ(p->SetFinished(1, 1), 0);
    // The pad's light follows its visibility (with a pad light kind).
    Signal_Settings.padLightKind = 2;
    p->SetVisible(0);
    EXPECT_EQ(p->lightEntity, -1);
    p->SetVisible(1);
    EXPECT_GE(p->lightEntity, 0);
    EXPECT_TRUE(p->stateBits & kSignalLightMade);
    GizmoTypeDesc desc = {};
    GizmoSignal_Describe(4, &desc);
    EXPECT_STREQ(desc.typeName, "signal");
    EXPECT_STREQ(desc.prefix, "");
    EXPECT_EQ(desc.callbacks.flags, 0x82u);
}

TEST_F(SignalTest, InitTakesTheSuitAndTheParameterSetOfItsLetter) {
    Signal_Settings.params[1].charType = 7;
    GizmoSignal* p = Add('g', {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(p->suit, &suits[1]);
    EXPECT_EQ(p->kindLetter, 'b');
    EXPECT_EQ(p->effects[0], 43);
    EXPECT_FLOAT_EQ(p->markerPoint.y, 2.6f);
    EXPECT_FLOAT_EQ(p->flicker, 0.85f);
    // An unknown code gives the first suit.
    GizmoSignal* q = Add('z');
    EXPECT_EQ(q->suit, &suits[0]);
    // The letter 'r' takes the second set.
    suits[1].keyBytes[0] = 'r';
    GizmoSignal* red = Add('g');
    EXPECT_EQ(red->effects[2], 48);
    EXPECT_EQ(red->charType, 7);
}

TEST_F(SignalTest, WhoMayUseAPad) {
    GizmoSignal* p = Add('g');
    EXPECT_TRUE(Signal_CanUse(&ch, p));
    GameObject wearing = ch;
    wearing.custom = &suits[1];  // already wears the pad's suit
    EXPECT_FALSE(Signal_CanUse(&wearing, p));
    GameObject other = ch;
    other.typeIndex = 3;  // not a type of the suit
    EXPECT_FALSE(Signal_CanUse(&other, p));
    GameObject bare = ch;
    bare.custom = nullptr;  // wears no suit
    EXPECT_FALSE(Signal_CanUse(&bare, p));
    GameObject ai = ch;
    ai.charFlags &= ~kCharFlagPlayerControlled;
    EXPECT_FALSE(Signal_CanUse(&ai, p));
    p->brightness = 0.2f;  // still fading back in
    EXPECT_FALSE(Signal_CanUse(&ch, p));
    p->brightness = 0.25f;
    EXPECT_TRUE(Signal_CanUse(&ch, p));
    // Type mode: the pad's own character type.
    Signal_Settings.suitMode = 0;
    p->charType = 0;
    EXPECT_TRUE(Signal_CanUse(&bare, p));
    EXPECT_FALSE(Signal_CanUse(&other, p));
}

TEST_F(SignalTest, StandingOnThePadSwapsTheSuitsAndASecondUseSwapsBack) {
    GizmoSignal* p = Add('g');
    ch.pos = {0.3f, 0.0f, 0.0f};
    Frame();
    ASSERT_TRUE(InSignal());
    EXPECT_EQ(ch.ctx.ctxObject, p);
    Frame();
    EXPECT_EQ(p->HoldCounter(), 1);  // set to 2, counted down once
    // No animation: the state lasts 1 s, then the change.
    EXPECT_NEAR((RunToTheEnd() + 1) * kSignalTestDt, 1.0f, kSignalTestDt + 1e-4f);
    EXPECT_EQ(ch.custom, &suits[1]);
    EXPECT_EQ(p->suit, &suits[0]);
    EXPECT_EQ(p->suitCode, 'b');
    EXPECT_EQ(Signal_WornSuits, 0x2u);
    EXPECT_TRUE(p->stateBits & kSignalUsed);
    // Used while the character stands on it: no new start, and it dims.
    Frame();
    EXPECT_FALSE(InSignal());
    EXPECT_LT(p->brightness, 1.0f);
    // It leaves, the pad frees and brightens again; it comes back.
    ch.pos = {3.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 10; ++i)
        Frame();
    EXPECT_FALSE(p->stateBits & kSignalUsed);
    EXPECT_FLOAT_EQ(p->brightness, 1.0f);
    ch.pos = {0.3f, 0.0f, 0.0f};
    Frame();
    ASSERT_TRUE(InSignal());
    RunToTheEnd();
    EXPECT_EQ(ch.custom, &suits[0]);
    EXPECT_EQ(p->suit, &suits[1]);
}

TEST_F(SignalTest, ACharacterThatCannotUseThePadFadesItOnApproach) {
    GizmoSignal* p = Add('g');
    ch.custom = &suits[1];  // wears the pad's suit
    const struct {
        float distance, proximity;
    } cases[] = {
        {0.3f, 0.0f},                         // within 0.35
        {0.6f, (0.36f - 0.1225f) / 0.3675f},  // beyond: (d^2 - 0.1225) / 0.3675
        {0.75f, 1.0f},                        // beyond 0.7: untouched
    };
    for (const auto& c : cases) {
        ch.pos = {c.distance, 0.0f, 0.0f};
        manager->Update(&world, kSignalTestDt);
        Mixers_CharacterHook(&ch);
        EXPECT_NEAR(p->proximity, c.proximity, 1e-5f) << c.distance;
        EXPECT_FALSE(InSignal());
    }
}

TEST_F(SignalTest, TheStatePullsOntoTheMarker) {
    GizmoSignal* p = Add('g', {1.0f, 0.0f, 0.0f});
    ch.ctx.ctxObject = p;
    ch.pos = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(CharContext_Row(CharContextId_Signal)->handler, &Signal_StateControl);
    EXPECT_EQ(Signal_StateControl(&ch, 0, nullptr, 0.0f, nullptr), 3);
    EXPECT_FLOAT_EQ(ch.wantedVel.x, 5.0f);
    EXPECT_FLOAT_EQ(ch.wantedVel.y, 3.0f);  // suit mode: up to the marker too
    Signal_Settings.suitMode = 0;
    ch.wantedVel.y = 0.0f;
    Signal_StateControl(&ch, 0, nullptr, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(ch.wantedVel.y, 0.0f);
}

TEST_F(SignalTest, TheSectionsVersions) {
    GizmoSignal* p = Add('g', {1.0f, 2.0f, 3.0f});
    p->angleY = 0x4000;
    p->options = 1;
    p->savedPoint = {4.0f, 5.0f, 6.0f};
    std::strcpy(p->anchorName, "post");
    const std::vector<uint8_t> bytes =
        GizSectionBytes_Write([&] { EXPECT_EQ(p->SaveData(nullptr), 1); });
    EXPECT_EQ(bytes.size(), 1u + 1 + 2 + 2 + 12 + 1 + 4 + 1);
    GizmoSignal* back = Add('b');
    EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return back->LoadData(&world, 9); }), 1);
    EXPECT_EQ(back->suit, &suits[1]);
    EXPECT_EQ(back->angleY, 0x4000);
    EXPECT_FLOAT_EQ(back->savedPoint.z, 6.0f);
    EXPECT_STREQ(back->anchorName, "post");
    // Version 3: name and position first; options 0 and the saved point
    // from the position; no common fields follow.
    const std::vector<uint8_t> v3 = GizSectionBytes_Write([&] {
        GizWrite_Bytes("oldpad\0\0\0\0\0\0\0\0\0\0", 16);
        const QoVec at = {7.0f, 8.0f, 9.0f};
        GizWrite_Vec3(&at);
        GizWrite_UChar('b');
        GizWrite_UChar('g');
        GizWrite_UShort(0x2000);
    });
    GizmoSignal* old = Add('b');
    EXPECT_EQ(GizSectionBytes_Read(v3, [&] { return old->LoadData(&world, 3); }), 0);
    EXPECT_STREQ(old->name, "oldpad");
    EXPECT_EQ(old->options, 0);
    EXPECT_FLOAT_EQ(old->savedPoint.x, 7.0f);
    EXPECT_EQ(old->suit, &suits[1]);
    // Version 7: ignored strings after the anchor; a damaged one refuses the
    // record.
    const auto v7 = [&](uint8_t badLength) {
        return GizSectionBytes_Write([&] {
            GizWrite_Bytes("pad7\0\0\0\0\0\0\0\0\0\0\0\0", 16);
            const QoVec at = {};
            GizWrite_Vec3(&at);
            GizWrite_UChar('b');
            GizWrite_UChar('b');
            GizWrite_UShort(0);
            GizWrite_UShort(1);
            GizWrite_Vec3(&at);
            GizWrite_UChar(0);  // no anchor
            GizWrite_UChar(2);
            GizWrite_UChar(3);
            GizWrite_Bytes("one", 3);
            GizWrite_UChar(badLength ? badLength : 3);
            GizWrite_Bytes("two", 3);
        });
    };
    EXPECT_EQ(GizSectionBytes_Read(v7(0), [&] { return old->LoadData(&world, 7); }), 0);
    EXPECT_STREQ(old->name, "pad7");
    // A string longer than the section is refused.
    EXPECT_EQ(GizSectionBytes_Read(v7(0x90), [&] { return old->LoadData(&world, 7); }), 0);
    // An anchor name longer than the field is cut and read past.
    const std::vector<uint8_t> longAnchor = GizSectionBytes_Write([&] {
        GizWrite_UChar('b');
        GizWrite_UChar('g');
        GizWrite_UShort(0);
        GizWrite_UShort(1);
        const QoVec at = {};
        GizWrite_Vec3(&at);
        const std::string n(60, 'a');
        GizWrite_UChar(60);
        GizWrite_Bytes(n.data(), 60);
        GizWrite_UChar(0);
    });
    EXPECT_EQ(GizSectionBytes_Read(longAnchor, [&] { return old->LoadData(&world, 9); }), 1);
    EXPECT_EQ(std::strlen(old->anchorName), 31u);
    std::vector<uint8_t> cut = bytes;
    cut.resize(5);
    GizmoSignal* c = Add('b');
    EXPECT_EQ(GizSectionBytes_Read(cut, [&] { return c->LoadData(&world, 9); }), 0);
}

TEST_F(SignalTest, ProgressKeepsTheFlagsAndTheSuitAndLookupsFindPads) {
    GizmoSignal* a = Add('g');
    GizmoSignal* b = Add('b', {2.0f, 0.0f, 0.0f});
    std::strcpy(a->name, "PadA");
    std::strcpy(b->name, "PadB");
    b->SetActive(0);
    auto* record = static_cast<GizmoProgress*>(manager->CreateProgress(&world));
    ASSERT_NE(record, nullptr);
    manager->StoreProgress(&world, record);
    a->suitCode = 'b';
    manager->RestoreProgress(&world, record);
    EXPECT_EQ(a->suit, &suits[1]);  // the saved suit
    EXPECT_TRUE(a->Active());
    EXPECT_FALSE(b->Active());
    delete record;
    EXPECT_EQ(GizmoSignalsManager::FindByName(&world, "pada"), a);
    EXPECT_EQ(GizmoSignalsManager::FindByName(&world, "none"), nullptr);
    float d = 0.0f;
    const QoVec at = {1.9f, 0.0f, 0.0f};
    EXPECT_EQ(GizmoSignalsManager::FindNearest(&world, &at, nullptr, &d, 0), a) << "b inactive";
    b->SetActive(1);
    EXPECT_EQ(GizmoSignalsManager::FindNearest(&world, &at, nullptr, &d, 0), b);
    EXPECT_NEAR(d, 0.01f, 1e-5f);
    // The script action's view of a pad.
    EXPECT_EQ(SignalGizmo_Suit(a), 1);
    SignalGizmo_SetSuit(a, 0);
    EXPECT_EQ(a->suit, &suits[0]);
    SignalGizmo_SetSuit(a, 9);
    EXPECT_EQ(a->suit, &suits[0]);
}

TEST_F(SignalTest, WithoutTheStateIdTheStepAnswersMinusOne) {
    CharContextIdsResetForTests();
    EXPECT_EQ(Signal_UpdateCharacter(&world, &ch), -1);
}

// The pad's draw: the camera's distance band, and the beam faded by the
// camera's nearness (full beyond 1.5 m, none within 0.75 m) and by the pad's
// brightness, flicker and fade; a hidden pad draws nothing.
TEST_F(SignalTest, TheBeamThinsAsTheCameraComesClose) {
    GizmoSignal* p = Add('g', {0.0f, 0.0f, 0.0f});
    ASSERT_NE(p, nullptr);
    p->flags |= kGizmoVisible;
    p->flicker = 0.8f;
    static int32_t beams;
    static uint32_t colour;
    const GameDrawCalls saved = GameDraw;
    GameDraw.ribbon = [](const QoVec4*, int32_t n, int32_t, float, float, float, QoMaterial*,
                         uint32_t c, float, float, float) {
        EXPECT_EQ(n, 2);
        ++beams;
        colour = c;
        return int32_t(1);
    };
    const GameCamera savedCam = GameCam_Main;
    struct Case {
        float distance;
        uint8_t band;
        float alpha;
        int32_t beams;
    } const cases[] = {{6.0f, 3, 0.8f, 1},
                       {4.0f, 2, 0.8f, 1},
                       {2.0f, 1, 0.8f, 1},
                       {1.125f, 1, 0.4f, 1},
                       {0.5f, 1, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        beams = 0;
        // The 1.125 row stands for the squared distance half way through the
        // thinning: (0.5625 + 2.25) / 2.
        const float d2 = c.distance == 1.125f ? (0.5625f + 2.25f) * 0.5f : c.distance * c.distance;
        GameCam_Main.eye = {std::sqrt(d2), 0.0f, 0.0f};
        manager->Draw(&world, kSignalTestDt);
        EXPECT_EQ(p->distanceBand, c.band);
        EXPECT_NEAR(p->beamAlpha, c.alpha, 1e-5f);
        EXPECT_EQ(beams, c.beams);
    }
    GameCam_Main.eye = {6.0f, 0.0f, 0.0f};
    manager->Draw(&world, kSignalTestDt);
    EXPECT_EQ(colour >> 24, uint32_t(0.8f * 255.0f));
    beams = 0;
    p->flags &= ~kGizmoVisible;
    manager->Draw(&world, kSignalTestDt);
    EXPECT_EQ(beams, 0);
    GameCam_Main = savedCam;
    GameDraw = saved;
}

}  // namespace
