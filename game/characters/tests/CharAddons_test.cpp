/*
 * Calls the character add-on functions (grown parts, blobs, balloon, parts, head models, trigger
 * effects, attached effect, rider) one at a time and checks what comes out. The shared fixture
 * builds a one-character world: a table of numbered specials, six posed locators, an effect player
 * and a recorder that catches the draw calls. A test sets fields on the character or its type
 * data, calls the function, then reads the recorder for the special and matrix used, or the effect
 * player or the object for a pose. Much of the state is global, so setup and teardown both reset
 * it, and the recorder keeps its calls within a test until they are cleared.
 */
#include "game/characters/CharAddons.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "game/characters/CharAppearanceSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charmodel_fixture.h"
#include "game/characters/tests/charplacement_fixture.h"
#include "game/flow/gameflow.h"
#include "game/maths/numberedmodels.h"
#include "game/maths/tests/drawrecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Bounds the model ids the tests can draw: the table is indexed directly by id, and the balloon
// test goes as high as 252.
constexpr int32_t kAddonsTableSize = 256;
constexpr int16_t kAddonsTypeId = 7;

// Length of the matrix's first row, which is the scale when the matrix is a rotation with a
// uniform scale. An identity scaled by 0.25 gives 0.25. Translation does not enter into it.
float AddonsRowLength(const QoMtx& m) {
    return std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1] + m.m[0][2] * m.m[0][2]);
}

// A character whose model has locators 0 to 5, each posed at (i, 10, 0);
// a level that has every numbered model.
struct CharAddonsTest : ::testing::Test {
    void SetUp() override {
        CharAddonsResetForTests();
        NumberedModelsResetForTests();
        CharContextIdsResetForTests();
        QoSeamsResetForTests();
        // The effect player with ten one-command definitions.
        savedPool = g_frameworkPool;
        // The pool is swapped before the effect text is read and the player is created, and
        // teardown puts the old one back only after both have been cleaned up.
        g_frameworkPool = &vfxArena.pool;
        std::string text;
        // Effect numbers used by the tests must stay within 0 to 9, the definitions built here;
        // the trigger test uses the last one.
        for (int32_t i = 0; i < 10; ++i)
            text += "Begin d" + std::to_string(i) + "\nSFX thud 1\nEnd\n";
        Vfx_ReadDataTextForTests(text.c_str(), 0);
        vfx = new VfxThing;
        ASSERT_NE(vfx, nullptr);
        vfx->Init();
        for (int32_t i = 0; i < kAddonsTableSize; ++i) {
            instances[i].trackIndex = 0xFFFF;
            table[i] = {{&scene, nullptr, &instances[i]}, 1};
        }
        world.specials = table;
        world.specialCount = kAddonsTableSize;
        saved = WorldInfo_Current;
        // The global points into this fixture object, so teardown has to restore the old pointer
        // before the fixture is destroyed.
        WorldInfo_Current = &world;
        recorder.Install();

        ch = std::make_unique<GameObject>();
        fixture.Apply(ch.get());
        ch->typeIndex = kAddonsTypeId;
        model.definition = &def.def;
        ch->model = &model;
        QoMtxSetIdentity(&ch->world);
        // The x translation equals the locator index, so a drawn matrix tells which locator it
        // came from. The shared height of 10 makes an added offset visible: 10 plus 1 reads as 11.
        for (int32_t i = 0; i < 6; ++i) {
            QoMtxSetIdentity(&ch->locators[i]);
            ch->locators[i].m[3][0] = float(i);
            ch->locators[i].m[3][1] = 10.0f;
        }
    }
    // The player is deleted while its pool is still current; the library and player resets follow,
    // and the saved pool comes back last.
    void TearDown() override {
        WorldInfo_Current = saved;
        CharAddonsResetForTests();
        NumberedModelsResetForTests();
        CharContextIdsResetForTests();
        QoSeamsResetForTests();
        delete vfx;
        VfxLibraryResetForTests();
        VfxThingResetForTests();
        g_frameworkPool = savedPool;
    }
    // The player's matrix of an instance.
    QoMtx VfxMatrix(int32_t id) const {
        QoMtx m;
        QoMtxSetIdentity(&m);
        EXPECT_TRUE(vfx->GetMatrix(id, &m)) << id;
        return m;
    }
    TestArenaPool vfxArena{"addons vfx", 1 << 20};
    MemoryManager* savedPool = nullptr;
    VfxThing* vfx = nullptr;

    // The model ids drawn, in order.
    std::vector<const QoHSpecial*> Drawn() const {
        // Drops the begin and end records. Index i here matches recorder.calls[i] only while
        // nothing but specials has been recorded, which the tests that read both rely on.
        std::vector<const QoHSpecial*> out;
        for (const auto& c : recorder.calls)
            if (c.kind == DrawRecorder::kSpecial)
                out.push_back(c.special);
        return out;
    }
    // Tests compare this address with the recorded pointer, so a match means the same table entry
    // and not merely equal contents.
    const QoHSpecial* Model(int32_t id) const { return &table[id].handle; }

    QoScene scene = {};
    QoSceneInstance instances[kAddonsTableSize] = {};
    WorldSpecial table[kAddonsTableSize] = {};
    WorldInfo world = {};
    WorldInfo* saved = nullptr;
    DrawRecorder recorder;
    CharModelFixtureDef def{true, {0, 1, 2, 3, 4, 5}};
    CharModel model = {};
    std::unique_ptr<GameObject> ch;
    CharPlacementTypeFixture fixture;
};

// The fraction is what remains of the range, (end - frame) / (end - start), held within 0 and 1
// after the limits are corrected. With start 2, end 20 and length 8, the end becomes 8, so frame 5
// gives (8 - 5) / (8 - 2) = 0.5. Equal limits leave nothing to divide by and report no range.
TEST(CharAddonsGrow, FractionFollowsTheAnimRange) {
    const struct {
        float f;
        int32_t s, e, length;
        bool has;
        float fraction;
    } cases[] = {
        {1.0f, 2, 6, 10, true, 1.0f},   // before the start
        {4.0f, 2, 6, 10, true, 0.5f},   // half way
        {7.0f, 2, 6, 10, true, 0.0f},   // after the end
        {2.5f, 0, 4, 10, true, 0.5f},   // start 0 counts as 1
        {5.0f, 2, 20, 8, true, 0.5f},   // the end capped at the length
        {5.0f, 6, 6, 10, false, 0.0f},  // no range
        {5.0f, 9, 20, 8, false, 0.0f},  // both capped: no range
    };
    for (const auto& k : cases) {
        float out = -1.0f;
        EXPECT_EQ(CharAnim_GrowFractionOf(k.f, k.s, k.e, k.length, &out), k.has ? 1 : 0)
            << k.f << " " << k.s << " " << k.e;
        if (k.has) {
            EXPECT_FLOAT_EQ(out, k.fraction) << k.f << " " << k.s << " " << k.e;
        }
    }
}

TEST_F(CharAddonsTest, GrownPartNeedsAPlayingAnimWithARange) {
    ch->ctx.ctxAnim = 12;
    ch->anim.currentAnim = 12;
    ch->anim.frame = 3.0f;  // a quarter through frames 2 to 6
    Char_DrawAnimGrownPart(ch.get(), 0, 2, kCharModelDetonator, 0);
    EXPECT_TRUE(Drawn().empty());  // no range source
    // Answers with frames 2 to 6 of 10. At frame 3 the remaining fraction is (6 - 3) / 4 = 0.75,
    // so a growing part is drawn at 1 - 0.75 = 0.25 and a shrinking one at 0.75.
    CharAnim_GrowRange = [](const GameObject*, int32_t, int32_t* s, int32_t* e, int32_t* l) {
        *s = 2, *e = 6, *l = 10;
        return int32_t(1);
    };
    Char_DrawAnimGrownPart(ch.get(), 0, 2, kCharModelDetonator, 0);
    Char_DrawAnimGrownPart(ch.get(), 0, 2, kCharModelDetonator, kGrownPartShrink);
    ASSERT_EQ(Drawn().size(), 2u);
    EXPECT_NEAR(AddonsRowLength(recorder.calls[0].matrix), 0.25f, 1e-5f);  // growing
    EXPECT_NEAR(AddonsRowLength(recorder.calls[1].matrix), 0.75f, 1e-5f);  // shrinking
    // The last argument of the next call picks this offset entry, which raises the part from the
    // locator's height of 10 to 11.
    CharAddons_Settings.partOffsets[1] = {0.0f, 1.0f, 0.0f};
    Char_DrawAnimGrownPart(ch.get(), 0, 2, kCharModelDetonator, kGrownPartNormalise, 1);
    EXPECT_FLOAT_EQ(recorder.calls.back().matrix.m[3][1], 11.0f);
    // The range source still answers here, so the mismatch between the context's anim and the
    // playing one is what stops the drawing.
    ch->anim.currentAnim = 13;  // another anim plays
    recorder.calls.clear();
    Char_DrawAnimGrownPart(ch.get(), 0, 2, kCharModelDetonator, 0);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(CharAddonsTest, BlobShowsItsValueAtTheEffectLocator) {
    CharType_GetDrawData(kAddonsTypeId)->effectLocator = 3;
    ch->effectValues[0] = 0.25f;
    Char_DrawLocatorBlob(ch.get(), 0);
    ASSERT_EQ(Drawn().size(), 1u);
    EXPECT_EQ(Drawn()[0], Model(kCharModelBlob));
    EXPECT_FLOAT_EQ(recorder.calls[0].matrix.m[3][0], 3.0f);
    EXPECT_FLOAT_EQ(AddonsRowLength(recorder.calls[0].matrix), 0.25f);

    // The type's effect byte and a running timer show the timed blob at 1.0,
    // unless the game's draw flag 2 is set.
    recorder.calls.clear();
    // The blob value is still 0.25, so a length of 1.0 shows that the timed blob ignores it, and
    // the single draw shows that it replaces the plain one.
    fixture.data.shieldHitPoints = 1;
    ch->effectTimer = 2.0f;
    Char_DrawLocatorBlob(ch.get(), 0);
    ASSERT_EQ(Drawn().size(), 1u);
    EXPECT_EQ(Drawn()[0], Model(kCharModelBlobTimed));
    EXPECT_FLOAT_EQ(AddonsRowLength(recorder.calls[0].matrix), 1.0f);
    CharAddons_Settings.drawFlags = 2;
    Char_DrawLocatorBlob(ch.get(), 0);
    // The calls were not cleared, so a count still at 1 means the flagged call added nothing, not
    // even the plain blob.
    EXPECT_EQ(Drawn().size(), 1u);

    // No value: nothing; no effect locator: the centre.
    recorder.calls.clear();
    fixture.data.shieldHitPoints = 0;
    ch->effectValues[0] = 0.0f;
    Char_DrawLocatorBlob(ch.get(), 0);
    EXPECT_TRUE(Drawn().empty());
    // Draw flag 2 is still set from above, yet the plain blob is drawn: the flag holds back the
    // timed blob only.
    ch->effectValues[0] = 1.0f;
    ch->centre = {7.0f, 8.0f, 9.0f};
    // Every locator has z = 0, so the 9 checked below can only have come from the centre.
    CharType_GetDrawData(kAddonsTypeId)->effectLocator = -1;
    Char_DrawLocatorBlob(ch.get(), 0);
    ASSERT_EQ(Drawn().size(), 1u);
    EXPECT_FLOAT_EQ(recorder.calls[0].matrix.m[3][2], 9.0f);
}

TEST_F(CharAddonsTest, TheBalloonShowsItsSpecialAtItsSizeOnlyWhileBallooning) {
    // Setup reset the context ids, so they must be assigned before CharContextId_Ballooning is
    // compared or stored.
    CharContextIds_SetAll();
    CharType_GetDrawData(kAddonsTypeId)->topLocator = 4;
    ch->actionBalloon = 252;
    ch->ctx.ctxDuration = 0.5f;  // half way through letting go
    Char_DrawBalloon(ch.get(), 0);
    EXPECT_TRUE(Drawn().empty());  // not ballooning
    ch->ctx.contextId = int16_t(CharContextId_Ballooning);
    Char_DrawBalloon(ch.get(), 0);
    ASSERT_EQ(Drawn().size(), 1u);
    EXPECT_EQ(Drawn()[0], Model(252));
    EXPECT_FLOAT_EQ(recorder.calls[0].matrix.m[3][0], 4.0f);
    EXPECT_NEAR(AddonsRowLength(recorder.calls[0].matrix), 0.5f, 1e-5f);
    // No balloon special: nothing.
    recorder.calls.clear();
    ch->actionBalloon = -1;
    Char_DrawBalloon(ch.get(), 0);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(CharAddonsTest, PartsTakeARandomByteEach) {
    CharTypeDrawData* d = CharType_GetDrawData(kAddonsTypeId);
    // Bit n asks for a part at locator n. Bit 40 needs the 64-bit constant, since shifting a
    // 32-bit one that far is undefined. The model has no such locator, so two draws are expected
    // from three bits.
    d->partsMask = (1u << 1) | (1u << 4) | (1ull << 40);  // locator 40: not in the model
    d->partSize = 2.0f;
    ch->partsValue = 1.0f;
    // A byte maps to a factor from 0.75 at 0 to 1.25 at 255, multiplied by the part size: 2.0
    // gives 2.5 for the first part and 1.5 for the second.
    ch->randomBytes[0] = 255;
    ch->randomBytes[1] = 0;
    Char_DrawLocatorParts(ch.get(), 0);
    ASSERT_EQ(Drawn().size(), 2u);
    EXPECT_EQ(Drawn()[0], Model(kCharModelPartA));
    EXPECT_EQ(Drawn()[1], Model(kCharModelPartB));
    EXPECT_NEAR(AddonsRowLength(recorder.calls[0].matrix), 2.0f * 1.25f, 1e-5f);
    EXPECT_NEAR(AddonsRowLength(recorder.calls[1].matrix), 2.0f * 0.75f, 1e-5f);
    // A model the level lacks is not drawn.
    recorder.calls.clear();
    table[kCharModelPartA].present = 0;
    Char_DrawLocatorParts(ch.get(), 0);
    EXPECT_EQ(Drawn().size(), 1u);
}

TEST_F(CharAddonsTest, HeadModelByContextSuitAndTypeFlag) {
    fixture.data.singleLocators[kCharLocHead] = 2;
    CharAddons_Settings.headContextId = 30;
    SuitRecord suit{};
    ch->headModelSize = 0.5f;
    const struct {
        int16_t context;
        uint8_t suitIndex;  // 255: no suit
        uint32_t typeFlag;
        // The last row meets the context, suit and flag conditions together, which fixes the
        // order: the type flag wins. Suit 5 has no head model, so that row draws nothing.
        int32_t model;  // -1: nothing
    } cases[] = {
        {30, 255, 0, kCharModelHeadContext},
        {-1, 3, 0, kCharModelHeadSuit3},
        {-1, 4, 0, kCharModelHeadSuit4},
        {-1, 9, 0, kCharModelHeadSuit9},
        {-1, 5, 0, -1},
        {-1, 255, 0, -1},
        {30, 3, 0x80000, kCharModelHeadFlagged},
    };
    for (const auto& k : cases) {
        recorder.calls.clear();
        ch->ctx.contextId = k.context;
        suit.listIndex = k.suitIndex;
        ch->custom = k.suitIndex == 255 ? nullptr : &suit;
        fixture.data.flagWords[0] = k.typeFlag;
        Char_DrawHeadModel(ch.get(), 0);
        if (k.model < 0) {
            EXPECT_TRUE(Drawn().empty()) << int(k.suitIndex);
            continue;
        }
        ASSERT_EQ(Drawn().size(), 1u) << k.model;
        EXPECT_EQ(Drawn()[0], Model(k.model));
        EXPECT_FLOAT_EQ(AddonsRowLength(recorder.calls[0].matrix), 0.5f);
    }
    // A size of 1 undoes the locator's own scale.
    recorder.calls.clear();
    fixture.data.flagWords[0] = 0x80000;
    // With the locator scaled by 4, a length of 1 can only result if that scale is removed before
    // the head size is applied.
    QoMtxScale3x3(&ch->locators[2], 4.0f);
    ch->headModelSize = 1.0f;
    Char_DrawHeadModel(ch.get(), 0);
    ASSERT_EQ(Drawn().size(), 1u);
    EXPECT_NEAR(AddonsRowLength(recorder.calls[0].matrix), 1.0f, 1e-5f);
}

TEST_F(CharAddonsTest, MirroredCopyOnlyWithAVisibleReflection) {
    ch->effectValues[0] = 1.0f;
    ch->reflectPlaneId = 2;
    ch->reflectHeight = 0.0f;
    Char_DrawLocatorBlob(ch.get(), 1);
    EXPECT_EQ(recorder.Count(DrawRecorder::kBegin), 0);
    ch->reflectVisible = 1;
    Char_DrawLocatorBlob(ch.get(), 0);
    EXPECT_EQ(recorder.Count(DrawRecorder::kBegin), 0);
    Char_DrawLocatorBlob(ch.get(), 1);
    EXPECT_EQ(recorder.Count(DrawRecorder::kBegin), 1);
    EXPECT_EQ(recorder.Count(DrawRecorder::kEnd), 1);
    // The counts run over all three calls that draw: one special each for the first two, then the
    // plain copy and its mirrored one, 1 + 1 + 2 = 4. The mirrored copy needs both the argument
    // and the visible flag.
    EXPECT_EQ(recorder.Count(DrawRecorder::kSpecial), 4);
}

TEST_F(CharAddonsTest, TriggerWalkEndsFinishedAndKeepsTheOthersRunning) {
    // The trigger's locator index goes through this table, so index 5 lands on locator 4.
    fixture.data.locatorTable[5] = 4;
    CharTriggerInst finished{}, silent{}, running{}, flagged{};
    finished.state = 4;
    finished.effect = 2;
    silent.effect = -1;
    flagged.effect = 2;
    flagged.flags = 0x8;
    running.effect = 9;
    running.handle = -1;
    running.state = 3;
    running.locatorIndex = 5;
    running.offset = {0.0f, 1.0f, 0.0f};
    running.position = {1.0f, 2.0f, 3.0f};
    running.kind = 108;
    running.period = 1;
    // The three entries that must end sit before and after the running one, so the walk has to
    // move the list head and also cut the tail.
    finished.next = &silent;
    silent.next = &running;
    running.next = &flagged;
    ch->animTriggers = &finished;
    Char_UpdateTriggerEffects(ch.get(), 0);
    EXPECT_EQ(ch->animTriggers, &running);
    EXPECT_EQ(running.next, nullptr);
    EXPECT_EQ(CharAddons_Counters.triggersEnded, 3);
    EXPECT_GE(running.handle, 0);                               // started
    EXPECT_FLOAT_EQ(VfxMatrix(running.handle).m[3][1], 11.0f);  // locator 4 raised by the offset
    EXPECT_FLOAT_EQ(ch->triggerPoint.z, 3.0f);
    EXPECT_FLOAT_EQ(ch->flickerValues[1], 0.5f);
    const int32_t handle = running.handle;
    Char_UpdateTriggerEffects(ch.get(), 0);
    EXPECT_EQ(running.handle, handle);  // kept running, not started again
    // One live effect after two updates: neither ended entry with a valid effect number was
    // started, and the running one was not started twice.
    EXPECT_EQ(vfx->LiveCount(), 1);
    // The draw half draws the effects drawn with the character.
    running.drawn = 1;
    Char_DrawTriggerEffects(ch.get(), 0);
    ASSERT_EQ(Drawn().size(), 1u);
    EXPECT_EQ(Drawn()[0], Model(9));
}

TEST_F(CharAddonsTest, AttachedEffectKeepsRunningAboveTheCentre) {
    ch->centre = {1.0f, 2.0f, 3.0f};
    int32_t handle = -1;
    Char_UpdateAttachedVfx(ch.get(), &handle);  // no effect: nothing
    EXPECT_EQ(CharAddons_Counters.vfxUpdates, 0);
    QoMtx at;
    QoMtxSetIdentity(&at);
    handle = vfx->Start(5, &at, -1, 1);
    ASSERT_GE(handle, 0);
    const int32_t id = handle;
    Char_UpdateAttachedVfx(ch.get(), &handle);
    EXPECT_EQ(CharAddons_Counters.vfxUpdates, 1);
    EXPECT_EQ(handle, id);
    // The effect started at the origin and was moved to the centre's height of 2 plus 0.08.
    EXPECT_FLOAT_EQ(VfxMatrix(id).m[3][1], 2.08f);
}

TEST_F(CharAddonsTest, RiderIsPosedAtTheSeat) {
    auto rider = std::make_unique<GameObject>();
    fixture.Apply(rider.get());
    rider->ctx.contextId = -1;
    ch->rider = rider.get();
    ch->ctx.contextId = -1;
    fixture.data.singleLocators[kCharLocRide] = 4;
    Char_DrawRider(ch.get(), 0);
    EXPECT_FLOAT_EQ(rider->world.m[3][0], 4.0f);
    EXPECT_FLOAT_EQ(rider->world.m[3][1], 10.0f);
    // A rider taken over is not carried.
    CharContextId_BeenTakenOver = 50;
    rider->ctx.contextId = 50;
    // The earlier call left 4.0 here, the same value a carried rider would get again, so a
    // different number is written first to make an unwanted move show.
    rider->world.m[3][0] = -1.0f;
    Char_DrawRider(ch.get(), 0);
    EXPECT_FLOAT_EQ(rider->world.m[3][0], -1.0f);
}

}  // namespace
