// The spell-it words: the kind and its outputs, the section's versions and
// damaged records, the letters set loose or held back, the progress, the
// state machine's drop and self-sustaining cast, the letters' schedule and
// motion, the casting sounds; and the character side: entering the state
// with the use button, holding it, leaving, the targets refused and the
// hints.
#include "game/gizmokinds/SpellIts.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharOnFootSeams.h"
#include "game/characters/CharStateRecordSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/effects/GameEffectIds.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/PropClip.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/PropGroups.h"
#include "game/levels/leveldata.h"
#include "game/maths/controlyaw.h"
#include "game/maths/tests/fakeworld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float kSpellItsTestDt = 1.0f / 30.0f;
constexpr int32_t kSpellItsTestFrames = 10;  // the letters' clips
constexpr int32_t kSpellItsTestAnim = 844;   // "spellit"

using SpellItsBytes = std::vector<uint8_t>;

SpellItsBytes SpellItsTest_write(const std::function<void()>& record) {
    GizWrite_Begin(nullptr, 0, 0);
    record();
    const int32_t size = GizWrite_End();
    SpellItsBytes out(size_t(size > 0 ? size : 0));
    GizWrite_Begin(out.data(), int32_t(out.size()), 0);
    record();
    GizWrite_End();
    return out;
}

int32_t SpellItsTest_animId(const char* name) { return CharAnimTable_Find(name); }

class SpellItsTest : public CharAnimFixture {
protected:
    SpellItsTest() : CharAnimFixture("spell-it tests", SpellItsTest_animId) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        AddEntry(int16_t(kSpellItsTestAnim), 30);
        fixture->def.BuildAnimTable();
        MakeGlobalTable();
        leap::ForgetAnimIds();
        savedGamePool = Game_Pool;
        Game_Pool = g_frameworkPool;
        CMListBase::SetDefaultNodePool(g_frameworkPool);  // the sets' lists
        CharContextIds_SetAll();
        GizmoTypes_ResetForTests();
        SpellItsResetForTests();
        HintSystemResetForTests();
        PlayerSlotsResetForTests();
        GameSfxResetForTests();
        static const GizmoTypeEntry kList[] = {{SpellIt_Describe, nullptr}, {nullptr, nullptr}};
        registryArena.assign(16 * 1024, 0);
        uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena.data()) + 15) & ~uintptr_t(15);
        uintptr_t rEnd = r + 15 * 1024;
        ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kList, 0), nullptr);
        levelArena.assign(32 * 1024 + 16, 0);
        world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
        world.arenaEnd = world.arenaCursor + 32 * 1024;
        world.level = &level;
        entries.reserve(64);
        world.levelScene = &scene;
        world.specialList = &specials;
        sys = new GameAnimSys(&specials);
        world.gameAnimSys = sys;
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
        ASSERT_NE(world.gizmos, nullptr);
        manager = SpellIts_GetManager(&world);
        ASSERT_NE(manager, nullptr);
        WorldInfo_Current = &world;
        GameFrameTime = kSpellItsTestDt;
        data = CharTypeData{};
        data.abilities = 0x8;  // may cast
        type = CharTypeInfo{};
        type.gameData = &data;
        wren = GameObject{};
        wren.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        wren.ctx.contextId = -1;
        wren.type = &type;
        wren.typeIndex = 0;
        wren.model = &model;
        wren.radius = 0.3f;
        wren.height = 1.0f;
        wren.onGround = 1;
        wren.anim.currentAnim = -1;
        wren.input = &pad;
        wren.interactionKind = -1;
        wren.interactFrameKind = -1;
        PlayerCharacters[0] = &wren;
        wand.flags = 0x1;
        wand.holdLocator.scale = 1.0f;
        for (int16_t& x : wand.sounds)
            x = -1;
        for (int16_t& x : wand.actions)
            x = -1;
        wandItem.type = &wand;
        ASSERT_NE(Char_PickUpItem(&wren, &wandItem, 0, 0, 1, 0.0f, 1), nullptr);
    }
    void TearDown() override {
        Char_ResetCarry(&wren);
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        delete sys;
        specials.Clear();
        Game_Pool = savedGamePool;
        CMListBase::SetDefaultNodePool(nullptr);
        GizmoTypes_ResetForTests();
        SpellItsResetForTests();
        HintSystemResetForTests();
        PlayerSlotsResetForTests();
        GameSfxResetForTests();
        CharContextIdsResetForTests();
        Builder_CameraRecord = BuilderCameraRecord{};
        CharAnimFixture::TearDown();
    }

    // A word at the point of n letters standing 0.5 apart along z; each
    // letter's clip moves it 0.1 along x a frame, from frame 1 to 10.
    GizmoSpellIt* Word(int32_t n, QoVec at = {}) {
        auto* g = GizmoSpellIt_From(manager->AddGizmo(&world, &at, 0, 0));
        if (!g)
            return nullptr;
        g->SetDefaults(&world);
        for (int32_t i = 0; i < n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "letter%d", int(names.size()));
            SceneName(name, 0.5f * float(i));
        }
        for (size_t i = names.size() - size_t(n); i < names.size(); ++i) {
            ZuboSpecial* s =
                Gizmos_MakeSpecialObject(&specials, &scene, names[i].c_str(), nullptr, nullptr);
            if (!s)
                return nullptr;
            clips.push_back(PropClip_Make(kSpellItsTestFrames, 0.1f));
            const QoSceneTrack record = PropClip_Record();
            s->SetOwnAnimation(&record, clips.back().data());
            GameAnimSet_AddObject(g->animSet, s, nullptr, 1.0f, float(kSpellItsTestFrames), 1, 1);
        }
        g->BuildLetters();
        g->Init(&world);
        return g;
    }
    // A scene special of the name standing at z.
    void SceneName(const char* name, float z) {
        names.emplace_back(name);
        QoSceneInstance& inst = instances.emplace_back();
        QoMtxSetIdentity(&inst.matrix);
        inst.matrix.m[3][2] = z;
        inst.baseMatrix = inst.matrix;
        inst.sphereRadius = 0.2f;
        // The specials' handles point into the entries: room for all of them
        // was made at the start.
        entries.push_back({nullptr, names.back().c_str(), &instances.back()});
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        scene.instanceInfo = &info;
    }
    // One frame: the character's step, the end of its interaction frame,
    // the words' pass.
    void Frame(bool held) {
        pad.held = held ? uint32_t(kPadInputCarry) : 0u;
        pad.pressed = 0;
        SpellIt_UpdateCharacter(&wren);
        Character_EndInteractFrame(&wren);
        manager->PostUpdate(&world, kSpellItsTestDt);
    }
    bool Casting() const { return wren.ctx.contextId == CharContextId_SpellIt; }

    std::vector<uint8_t> registryArena;
    std::vector<uint8_t> levelArena;
    std::deque<std::string> names;
    std::deque<QoSceneInstance> instances;
    std::deque<std::vector<uint8_t>> clips;
    std::vector<QoSceneSpecialEntry> entries;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    ZuboSpecialList specials;
    GameAnimSys* sys = nullptr;
    MemoryManager* savedGamePool = nullptr;
    LevelData level{};
    WorldInfo world{};
    GizmoSpellItManager* manager = nullptr;
    CharTypeData data{};
    CharTypeInfo type{};
    PadInput pad{};
    GameObject wren{};
    GizItemType wand{};
    GizItem wandItem{};
};

}  // namespace

TEST_F(SpellItsTest, TheKindRegistersItsManagerAndTheWordReportsFinishedOnlyWhenComplete) {
    GizmoTypeDesc desc{};
    SpellIt_Describe(3, &desc);
    EXPECT_STREQ(desc.typeName, "GizSpellIt");
    EXPECT_STREQ(desc.prefix, "");
    EXPECT_EQ(desc.callbacks.flags, 0x380u);
    EXPECT_EQ(desc.callbacks.createManager, SpellIt_CreateManager);
    EXPECT_EQ(desc.callbacks.progressDefaults, SpellIt_ResetProgress);
    EXPECT_EQ(GizKind_SpellIt, 3);
    SpellIt_Describe(0, &desc);  // this test's registry index back
    GizmoSpellIt* g = Word(4);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(manager->Contains(g), 1);
    EXPECT_EQ(manager->Contains(nullptr), 0);
    EXPECT_EQ(g->GetOutputCount(), 1);
    for (int index : {0, 1, 7})
        EXPECT_STREQ(g->GetOutputName(index), "Finished");
    struct Case {
        int32_t state;
        uint16_t flags;
        int force;
        int expected;
    } cases[] = {
        {kSpellItIdle, kGizmoVisible | kGizmoActive, 1, 0},
        {kSpellItCompleting, kGizmoVisible | kGizmoActive, 0, 0},
        {kSpellItComplete, kGizmoVisible | kGizmoActive, 0, 1},
        {kSpellItComplete, kGizmoActive, 0, 0},
        {kSpellItComplete, 0, 1, 1},
    };
    for (const Case& c : cases) {
        g->state = c.state;
        g->flags = c.flags;
        EXPECT_EQ(g->GetOutput(0, c.force), c.expected) << c.state << " " << c.flags;
    }
}

TEST_F(SpellItsTest, TheSectionRoundTripsVersionTwoMigratesAndDamagedRecordsFail) {
    GizmoSpellIt* g = Word(2, {1.0f, 0.0f, 2.0f});
    ASSERT_NE(g, nullptr);
    g->castPoint = {3.0f, 0.5f, 4.0f, 1.0f};
    g->hopBias = 1.5f;  // read back clamped
    g->spellDuration = 7.0f;
    g->gatherFraction = 0.5f;
    g->timed = 0;
    g->options = 0x1021;
    g->storedWord = 77;
    g->coinAmount = 12;
    const SpellItsBytes bytes = SpellItsTest_write([&] { EXPECT_EQ(g->SaveData(nullptr), 1); });
    const auto read = [&](const SpellItsBytes& b, int32_t version) {
        SpellItsBytes copy = b;
        copy.push_back(0);
        g_binFileSource = {kBinFileSourceMemory, copy.data(), int64_t(b.size()), nullptr};
        EXPECT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
        GizmoSpellIt* back = GizmoSpellIt_From(manager->AddGizmo(&world, nullptr, 0, 0));
        const int r = back ? back->LoadData(&world, version) : -1;
        BinFileClose();
        return std::make_pair(back, r);
    };
    auto [back, r] = read(bytes, 3);
    ASSERT_EQ(r, 1);
    EXPECT_FLOAT_EQ(back->castPoint.x, 3.0f);
    EXPECT_FLOAT_EQ(back->castPoint.w, 1.0f);
    EXPECT_FLOAT_EQ(back->hopBias, 1.0f);
    EXPECT_FLOAT_EQ(back->spellDuration, 7.0f);
    EXPECT_FLOAT_EQ(back->gatherFraction, 0.5f);
    EXPECT_EQ(back->timed, 0);
    EXPECT_EQ(back->options, 0x1021);
    EXPECT_EQ(back->storedWord, 77);
    EXPECT_EQ(back->coinAmount, 12);
    EXPECT_EQ(back->animSet->objectCount, 2);
    EXPECT_EQ(manager->migrate, 0);
    for (int32_t id : back->effectIds)
        EXPECT_EQ(id, -1);

    // Version 2 by hand: a 16-byte name without its zero first, a skipped
    // block after the timed byte, a link of 16 bytes.
    const SpellItsBytes old = SpellItsTest_write([] {
        GizWrite_Bytes("sixteen_letters!", 16);
        const QoVec p = {5.0f, 0.0f, 6.0f};
        for (int32_t i = 0; i < 5; ++i)
            GizWrite_Vec3(&p);
        GizWrite_UChar(3);  // an animation set record of no members
        GizWrite_UChar(0);
        GizWrite_Float(-2.0f);  // hop bias, read back as 0
        GizWrite_Short(5);
        GizWrite_UChar(9);
        GizWrite_Float(2.0f);
        GizWrite_Float(0.0f);
        for (int32_t i = 0; i < 9; ++i)
            GizWrite_Float(1.0f);
        GizWrite_UChar(1);
        GizWrite_UChar(3);  // three bytes skipped
        GizWrite_Bytes("abc", 3);
        GizWrite_UShort(0x100);
        GizWrite_UShort(0x200);
        GizWrite_Vec3(&p);
        GizWrite_Float(3.0f);
        GizWrite_UShort(0x2);
        GizWrite_Short(4);
        GizWrite_UChar(1);  // a link: 16 bytes follow
        GizWrite_Bytes("0123456789abcdef", 16);
    });
    auto [migrated, r2] = read(old, 2);
    ASSERT_EQ(r2, 1);
    EXPECT_STREQ(migrated->name, "sixteen_letters!");
    EXPECT_FLOAT_EQ(migrated->hopBias, 0.0f);
    EXPECT_FLOAT_EQ(migrated->cameraFactor, 2.0f);
    EXPECT_EQ(migrated->coinAngleY, 0x200);
    EXPECT_EQ(migrated->options, 0x2);
    EXPECT_EQ(migrated->storedWord, 4);
    EXPECT_EQ(manager->migrate, 1);
    manager->PostLoad(&world);
    EXPECT_FLOAT_EQ(migrated->position.x, 5.0f) << "a migrated word stands at its cast point";

    EXPECT_EQ(read(bytes, 1).second, 0) << "version 1 does not load";
    EXPECT_EQ(read(old, 1).second, 0);
    // Cut anywhere, the record fails and nothing is read past the end.
    for (size_t cut : {size_t(0), size_t(20), size_t(61), bytes.size() - 1}) {
        SpellItsBytes part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        EXPECT_EQ(read(part, 3).second, 0) << cut;
    }
}

TEST_F(SpellItsTest, LettersAreLooseUnlessAnyBlowUpHoldsThemAndACompleteWordStaysTied) {
    GizmoSpellIt* g = Word(4);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->LetterCount(), 4);
    EXPECT_EQ(g->record.count, 4);
    EXPECT_EQ(g->record.freeCount, 0) << "no link: every letter loose at once";
    // Their homes keep their spacing about the start point, their targets
    // are their end poses about the end point.
    EXPECT_NEAR(g->letters[3].home.m[3][2] - g->letters[0].home.m[3][2], 1.5f, 1e-4f);
    EXPECT_NEAR(g->letters[0].target.m[3][0] - g->letters[0].home.m[3][0], 0.9f, 1e-3f);

    SpellItLink link = {};
    SpellItLink_SetName(&link, g->name);
    SpellItLink_SetWord(&link, &g->record);
    g->Init(&world);
    EXPECT_EQ(g->record.freeCount, 4) << "a blow-up link holds them back";
    SpellItLink_Detach(&link);

    // A restored complete word is complete at once and its letters stay
    // tied; the placed count comes back with it.
    void* progress = manager->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    auto* p = static_cast<GizmoProgress*>(progress);
    EXPECT_EQ(p->Item(0)->GetByte(0), 6);
    p->Item(0)->SetByte(0, 0x1 | 0x2 | 0x4 | 0x8);
    p->Item(1)->SetByte(0, 9);
    manager->RestoreProgress(&world, progress);
    EXPECT_EQ(g->state, kSpellItComplete);
    EXPECT_EQ(g->GetOutput(0, 0), 1);
    EXPECT_EQ(g->saved, 1);
    EXPECT_EQ(g->placedCount, 4) << "at most the letters";
    EXPECT_EQ(g->record.freeCount, 4);
    // Stored again, then restored without the complete bit: idle, loose.
    g->placedCount = 2;
    manager->StoreProgress(&world, progress);
    EXPECT_EQ(p->Item(0)->GetByte(0), 0xF);
    EXPECT_EQ(p->Item(1)->GetByte(0), 2);
    p->Item(0)->SetByte(0, 0x6);
    manager->RestoreProgress(&world, progress);
    EXPECT_EQ(g->state, kSpellItIdle);
    EXPECT_EQ(g->record.freeCount, 0);
    delete p;
    // Switched on again, with option 0x200 the saved flag is cleared.
    g->saved = 1;
    g->options = uint16_t(g->options | kSpellItClearSaved);
    g->SetActive(1);
    EXPECT_EQ(g->saved, 0);
    g->SetActive(0);
    EXPECT_EQ(g->record.freeCount, 4) << "switched off, the letters are tied";
}

TEST_F(SpellItsTest, ACastLetGoBeforeFortyPercentDropsTheLettersAfterItFinishesAlone) {
    GizmoSpellIt* g = Word(10);
    ASSERT_NE(g, nullptr);
    struct Case {
        uint8_t placed;
        int32_t state;
        uint8_t placedAfter;
    } cases[] = {{3, kSpellItIdle, 0}, {4, kSpellItCasting, 4}, {10, kSpellItCompleting, 10}};
    for (const Case& c : cases) {
        g->state = kSpellItCasting;
        g->placedCount = c.placed;
        g->releasedCount = 5;
        g->UpdateState();  // nobody casts
        EXPECT_EQ(g->state, c.state) << int(c.placed);
        EXPECT_EQ(g->placedCount, c.placedAfter) << int(c.placed);
    }
    EXPECT_EQ(Hint_ShowRecord.hint, kSpellItHintPos);
    EXPECT_EQ(Hint_RequestRecord.hint, kSpellItHintNeg);
    // Completing lasts 0.6 s; with option 0x1 the word hides as it ends.
    g->options = uint16_t(g->options | kSpellItHideWhenComplete);
    for (int32_t f = 0; f < 30 && g->state == kSpellItCompleting; ++f)
        g->Update(0.1f);
    EXPECT_EQ(g->state, kSpellItComplete);
    EXPECT_FALSE(g->flags & kGizmoVisible);
    for (int32_t i = 0; i < g->LetterCount(); ++i)
        EXPECT_FALSE(g->letters[i].special->sceneObject->IsVisible()) << "its letters hide too";
    EXPECT_EQ(g->GetOutput(0, 0), 0);
    EXPECT_EQ(g->GetOutput(0, 1), 1);
}

TEST_F(SpellItsTest, TheLettersScheduleAndTheFarLettersHopTowardTheWord) {
    GizmoSpellIt* g = Word(4);
    ASSERT_NE(g, nullptr);
    struct Case {
        uint8_t timed;
        float overlap;
        float lead, gather, flight, delay1;
    } cases[] = {
        {1, 0.0f, 4.0f, 3.2f, 1.5f, 5.5f},
        {1, 1.0f, 4.0f, 3.2f, 6.0f, 4.0f},
        {0, 0.0f, 0.0f, 0.0f, 2.5f, 2.5f},
    };
    for (const Case& c : cases) {
        g->timed = c.timed;
        g->overlap = c.overlap;
        EXPECT_FLOAT_EQ(g->LeadTime(), c.lead);
        EXPECT_FLOAT_EQ(g->GatherTime(), c.gather);
        EXPECT_FLOAT_EQ(g->LetterDuration(), c.flight);
        EXPECT_FLOAT_EQ(g->LetterDelay(1), c.delay1);
    }
    // A letter far from the start point hops toward it: 0.75 across, 1 up.
    g->timed = 1;
    g->overlap = 0.0f;
    g->hopBias = 0.0f;  // far letters always hop
    g->startPoint = {10.0f, 0.0f, 0.0f, 1.0f};
    g->HopLetters(kSpellItsTestDt);
    for (int32_t i = 0; i < 4; ++i) {
        const GizmoSpellItLetter& l = g->letters[i];
        const float flat = std::sqrt(l.velocity.x * l.velocity.x + l.velocity.z * l.velocity.z);
        EXPECT_NEAR(flat, 0.75f, 1e-4f) << i;
        EXPECT_FLOAT_EQ(l.velocity.y, 1.0f);
        EXPECT_GT(l.velocity.x, 0.0f) << "toward the start point";
    }
    EXPECT_EQ(Sfx_PlayRecord.byId[83], 4);
}

TEST_F(SpellItsTest, ATimedCastFliesEveryLetterHomeWithItsSoundsThenTheWordSettles) {
    GizmoSpellIt* g = Word(4);
    ASSERT_NE(g, nullptr);
    GameSfxResetForTests();
    // Only the swirl (slot 3) has an effect: nothing else is emitted.
    GameEffectIds_SpellIt[3] = 7;
    g_particlesLastEmit = ParticleEmitRequest{};
    wren.ctx.contextId = int16_t(CharContextId_SpellIt);
    wren.ctx.ctxObject = g;
    std::vector<float> hum;  // the hum's volume every frame it plays
    int32_t frames = 0;
    int32_t castFrame = -1;  // the frame on which the cast's time was 0
    int32_t placedFrames[4] = {};
    while (g->state != kSpellItComplete && frames < 400) {
        const int32_t calls = Sfx_VolumeRecord.calls;
        const uint8_t placed = g->placedCount;
        manager->PostUpdate(&world, kSpellItsTestDt);
        ++frames;
        if (castFrame < 0 && g->state == kSpellItCasting)
            castFrame = frames;
        if (Sfx_VolumeRecord.calls > calls && Sfx_VolumeRecord.sound == 254)
            hum.push_back(Sfx_VolumeRecord.volume);
        for (uint8_t i = placed; i < g->placedCount; ++i)
            placedFrames[i] = frames;
    }
    ASSERT_EQ(g->state, kSpellItComplete) << frames;
    // Letter i is placed 4 + 1.5 (i + 1) s into the cast.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(float(placedFrames[i] - castFrame) * kSpellItsTestDt,
                    4.0f + 1.5f * float(i + 1), 1.5f * kSpellItsTestDt)
            << i;
    EXPECT_EQ(Sfx_PlayRecord.byId[80], 4);
    // A release tick for each letter after the first, whose release starts
    // the gathering.
    EXPECT_EQ(Sfx_PlayRecord.byId[255], 3);
    EXPECT_GT(Sfx_PlayRecord.byId[257], 0);
    // The hum rises from 0.4 to 1 while gathering, holds and fades to 0.
    ASSERT_GT(hum.size(), size_t(100));
    EXPECT_NEAR(hum.front(), 0.4f, 0.02f);
    EXPECT_FLOAT_EQ(*std::max_element(hum.begin(), hum.end()), 1.0f);
    EXPECT_LT(hum.back(), 0.05f);
    // The word rests in its animation's end poses.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(g->letters[i].special->GetAnimInstance()->time, float(kSpellItsTestFrames))
            << i;
    EXPECT_EQ(g->GetOutput(0, 0), 1);
    EXPECT_EQ(g->record.freeCount, 4) << "complete, the letters are tied again";
    EXPECT_GT(g_particlesLastEmit.calls, 0);
    EXPECT_EQ(g_particlesLastEmit.type, 7);
    EXPECT_FLOAT_EQ(g_particlesLastEmit.position.y, g->SwirlMidPoint().y);
    GameEffectIdsResetForTests();
    wren.ctx.contextId = -1;
}

TEST_F(SpellItsTest, HoldingTheButtonCastsTheWordAndLettingGoEndsTheStateSoon) {
    GizmoSpellIt* g = Word(4);
    ASSERT_NE(g, nullptr);
    Frame(false);
    EXPECT_EQ(wren.interaction, g) << "the word is offered";
    EXPECT_EQ(wren.interactionKind, kSpellItInteractionKind);
    EXPECT_FALSE(Casting());
    Frame(true);
    ASSERT_TRUE(Casting());
    EXPECT_EQ(wren.ctx.ctxObject, g);
    EXPECT_EQ(g->state, kSpellItCasting);
    QoVec next;
    EXPECT_EQ(GizmoSpellIt::GetNextLetterTarget(&wren, 0, &next), 4);
    EXPECT_FLOAT_EQ(next.x, g->letters[0].target.m[3][0]);
    QoVec point;
    float factor = 0.0f;
    EXPECT_EQ(g->GetCameraPoint(&point, &factor), g);
    EXPECT_FLOAT_EQ(factor, 1.0f);
    // The camera reads the same point through the state's record, and the
    // control turns her to face the next letter's place.
    CharStateRecord camera;
    ASSERT_TRUE(CharState_Record(&wren, &camera));
    EXPECT_FLOAT_EQ(camera.point.x, point.x);
    EXPECT_FLOAT_EQ(camera.weight, 1.0f);
    EXPECT_EQ(CharOnFoot_AimHook(kOnFootAimSpellIt, &wren, 0, 0.0f), kOnFootAimDone);
    EXPECT_EQ(wren.targetHeading, YawOfDirection(next.x - wren.pos.x, next.z - wren.pos.z));
    for (int32_t f = 0; f < 30; ++f) {
        Frame(true);
        EXPECT_GE(wren.ctx.ctxTimer, 0.2f - kSpellItsTestDt);
    }
    ASSERT_TRUE(Casting());
    // Let go: the state ends within 0.5 s and the cast breaks off.
    int32_t after = 0;
    while (Casting() && after < 30) {
        Frame(false);
        ++after;
    }
    EXPECT_FALSE(Casting());
    EXPECT_LE(float(after) * kSpellItsTestDt, 0.5f + kSpellItsTestDt);
    wren.anim.currentAnim = -1;  // her control's own anim takes over
    Frame(false);
    EXPECT_EQ(g->state, kSpellItIdle);
    EXPECT_EQ(g->GetCameraPoint(&point, &factor), nullptr);
    // Held through the whole cast, the word finishes and lets her go.
    int32_t frames = 0;
    while (g->state != kSpellItComplete && frames < 500) {
        Frame(true);
        ++frames;
    }
    EXPECT_EQ(g->GetOutput(0, 0), 1) << frames;
    for (int32_t f = 0; f < 20 && Casting(); ++f)
        Frame(true);
    EXPECT_FALSE(Casting()) << "a complete word ends the cast";
}

TEST_F(SpellItsTest, WordsAreRefusedWhileHeldBackTakenOrInTheBuilderAndTheHintsSaySo) {
    GizmoSpellIt* g = Word(4);
    ASSERT_NE(g, nullptr);
    HintRecord pos{};
    pos.id = kSpellItHintPos;
    HintRecord neg{};
    neg.id = kSpellItHintNeg;
    EXPECT_EQ(SpellIt_HintTest(&pos), 1);
    EXPECT_EQ(SpellIt_HintTest(&neg), 0);
    // Another character casts at it: never offered, never taken.
    GameObject other = wren;
    other.input = nullptr;
    other.ctx.contextId = int16_t(CharContextId_SpellIt);
    other.ctx.ctxObject = g;
    PlayerCharacters[1] = &other;
    Frame(true);
    Frame(true);
    EXPECT_FALSE(Casting());
    EXPECT_NE(wren.interaction, g);
    PlayerCharacters[1] = nullptr;
    // Held back by a blow-up: never offered.
    SpellItLink link = {};
    SpellItLink_SetWord(&link, &g->record);
    g->Init(&world);
    Frame(true);
    Frame(true);
    EXPECT_FALSE(Casting());
    SpellItLink_Detach(&link);
    g->Init(&world);
    // The builder's edit mode: nobody casts, the positive hint is off.
    Builder_CameraRecord.mode = 1;
    EXPECT_EQ(SpellIt_HintTest(&pos), 0);
    Frame(true);
    Frame(true);
    EXPECT_FALSE(Casting());
    Builder_CameraRecord.mode = 0;
    // A type that may not cast: the negative hint near an idle word.
    data.abilities = 0;
    EXPECT_EQ(SpellIt_HintTest(&pos), 0);
    EXPECT_EQ(SpellIt_HintTest(&neg), 1);
    Frame(true);
    Frame(true);
    EXPECT_FALSE(Casting());
    // Out of reach (1.5 x 0.7 of the cast point) no hint fires.
    wren.centre = {5.0f, 0.0f, 0.0f};
    EXPECT_EQ(SpellIt_HintTest(&neg), 0);
    // The release lets a caster go.
    data.abilities = 0x8;
    wren.ctx.contextId = int16_t(CharContextId_SpellIt);
    SpellIt_ReleaseCharacter(&wren);
    EXPECT_FALSE(Casting());
}

TEST_F(SpellItsTest, TheMarkerStandsOverTheCastPointAndFadesOnceTheWordIsComplete) {
    GizmoSpellIt* g = Word(2);
    ASSERT_NE(g, nullptr);
    manager->PostLoad(&world);
    EXPECT_EQ(manager->marker, nullptr);
    QoFadedDraws = QoFadedDrawRecord{};
    manager->Draw(&world, 0.1f);
    EXPECT_EQ(QoFadedDraws.calls, 0) << "a level without the marker draws none";
    // A level's own copy of a game special carries the level prefix.
    const std::string marker = std::string("boo_") + kSpellItMarkerName;
    SceneName(marker.c_str(), 0.0f);
    ASSERT_NE(Gizmos_MakeSpecialObject(&specials, &scene, marker.c_str(), nullptr, nullptr),
              nullptr);
    manager->PostLoad(&world);
    ASSERT_NE(manager->marker, nullptr);
    g->castPoint = {1.0f, 2.0f, 3.0f, 1.0f};
    manager->Draw(&world, 0.1f);
    EXPECT_EQ(QoFadedDraws.calls, 1);
    EXPECT_FLOAT_EQ(QoFadedDraws.fade, 1.0f);
    EXPECT_FLOAT_EQ(QoFadedDraws.matrix.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(QoFadedDraws.matrix.m[3][1], 2.0f + manager->markerHeight);
    // Complete, it fades out by the frame time and is then drawn no more.
    g->state = kSpellItComplete;
    manager->Draw(&world, 0.4f);
    EXPECT_NEAR(QoFadedDraws.fade, 0.6f, 1e-5f);
    manager->Draw(&world, 0.4f);
    manager->Draw(&world, 0.4f);
    const int32_t calls = QoFadedDraws.calls;
    manager->Draw(&world, 0.4f);
    EXPECT_EQ(QoFadedDraws.calls, calls);
}
