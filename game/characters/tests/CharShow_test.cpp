#include "game/characters/CharShow.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qosprite.h"
#include "davade/qocore/qodrawlight.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/charsys/SkinCalls.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharOrient.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charmodel_fixture.h"
#include "game/characters/tests/charplacement_fixture.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"
#include "game/vehicles/MountHooks.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the stand-in instance calls saw.
struct CharShowFakeInst {
    int32_t answer = 1;  // the draw's result
    int32_t draws = 0;
    int32_t poses = 0;
    QoMtx matrix{};
    bool mirrored = false;
    // Starts at -1, which is neither off nor on, so a draw that never ran cannot pass for one with
    // the probe lighting off.
    int32_t probeDuringDraw = -1;
    uint32_t layerMask = 0;
};
CharShowFakeInst* g_charShowFake = nullptr;

int32_t CharShowFakeDraw(CharInst*, const QoMtx* matrix, const QoMtx* mirror) {
    CharShowFakeInst& f = *g_charShowFake;
    ++f.draws;
    f.matrix = *matrix;
    f.mirrored = mirror != nullptr;
    // Read during the call, because the flag is back at 1 by the time the test can look at it.
    f.probeDuringDraw = QoRndrProbeLighting;
    return f.answer;
}

int32_t CharShowFakePose(CharInst*, const QoMtx* matrix, QoMtx* locators, uint32_t mask,
                         int32_t count) {
    CharShowFakeInst& f = *g_charShowFake;
    ++f.poses;
    f.matrix = *matrix;
    f.layerMask = mask;
    // Writes the same matrix into exactly the number of locators asked for, so a check of the last
    // one also proves the count. A null array is skipped.
    for (int32_t i = 0; i < count && locators; ++i)
        locators[i] = *matrix;
    return 1;
}

// SetUp and TearDown are also called in the middle of a test to start over, so each must work on a
// fixture that has already been used.
struct CharShowTest : ::testing::Test {
    void SetUp() override {
        CharShowResetForTests();
        CharOrientResetForTests();
        CharInstSubmitResetForTests();
        MountHooksResetForTests();
        QoSpriteResetForTests();
        QoDrawLightResetForTests();
        QoCameraResetForTests();
        fake = {};
        // The type belongs to the fixture and outlives a repeated SetUp, so bits set by an earlier
        // case are cleared here.
        fixture.type.kindFlags = 0;
        g_charShowFake = &fake;
        CharInst_Calls = {CharShowFakeDraw, CharShowFakePose};
        // A camera at the origin looking along +z: points ahead pass its test.
        QoMtxSetIdentity(&QoCameraMain.mtx);
        // A quarter turn of view with equal sides, and depths from 0.5 to 100, takes in the shadow
        // point at (0, -1, 5).
        QoCameraMain.fov = 1.5707964f;
        QoCameraMain.aspect = 1.0f;
        QoCameraMain.nearclip = 0.5f;
        QoCameraMain.farclip = 100.0f;
        // Matrices and planes are worked out from the fields, so both calls have to come after the
        // fields are filled in.
        QoCameraUpdateMatrices(&QoCameraMain);
        QoCameraUpdatePlanes(&QoCameraMain);
        QoCameraCurrent = &QoCameraMain;
        // A second SetUp without a TearDown between them would save the fixture's own info here
        // and later put that back as the world.
        savedWorld = WorldInfo_Current;
        // The level's 100 and the type's 200 differ, so a test can tell which of the two an alpha
        // came from.
        level.blobShadowAlpha = 100;
        info.level = &level;
        WorldInfo_Current = &info;

        ch = std::make_unique<GameObject>();
        fixture.Apply(ch.get());
        fixture.data.blobShadowAlpha = 200;
        fixture.data.blobShadowSize = 0.5f;
        // The size expected when the type's own shadow size is not used.
        ch->typeSizes[2] = 3.0f;
        anim.instance = reinterpret_cast<CharInst*>(&instStore);
        QoMtxSetIdentity(&world);
        QoMtxSetIdentity(&shadow);
        const QoVec ahead = {0.0f, -1.0f, 5.0f};
        QoMtxSetTrans(&shadow, &ahead);
    }
    void TearDown() override {
        WorldInfo_Current = savedWorld;
        g_charShowFake = nullptr;
        CharShowResetForTests();
        CharOrientResetForTests();
        CharInstSubmitResetForTests();
        MountHooksResetForTests();
        QoSpriteResetForTests();
        QoDrawLightResetForTests();
        QoCameraResetForTests();
    }

    // Passes a shadow matrix every time; a test without one has to call Char_DrawModel itself.
    int32_t Draw(const QoMtx* mirror = nullptr) {
        return Char_DrawModel(nullptr, &anim, &world, &shadow, mirror, ch.get());
    }

    CharShowFakeInst fake;
    alignas(16) unsigned char instStore[16] = {};
    CharAnimPlayer anim{};
    QoMtx world{};
    QoMtx shadow{};
    LevelData level{};
    WorldInfo info{};
    WorldInfo* savedWorld = nullptr;
    std::unique_ptr<GameObject> ch;
    CharPlacementTypeFixture fixture;
};

TEST_F(CharShowTest, DrawnModelQueuesItsBlobShadow) {
    // Half faded out leaves a factor of 1 - 0.5, which turns the type's alpha of 200 into 100.
    ch->shadowFadeOut[0] = 0.5f;
    ch->groundTilt[0] = 0x100;
    ch->groundTilt[1] = 0x200;
    ch->scale = 2.0f;
    EXPECT_EQ(Draw(), 1);
    EXPECT_EQ(fake.draws, 1);
    EXPECT_EQ(fake.probeDuringDraw, 0);  // probe lighting off around the draw
    EXPECT_EQ(QoRndrProbeLighting, 1);
    // Stops the test here if nothing was queued, since the checks below read the first sprite.
    ASSERT_EQ(QoSprites.count, 1);
    const QoSprite& s = QoSprites.sprites[0];
    EXPECT_FLOAT_EQ(s.pos[2], 5.0f);
    EXPECT_FLOAT_EQ(s.size, 0.5f * 2.0f);
    EXPECT_EQ(s.param0, 100);    // the type's 200 by the fade 0.5
    EXPECT_EQ(s.param1, 0x100);  // about X
    EXPECT_EQ(s.param3, 0x200);  // about Z
}

TEST_F(CharShowTest, ShadowAlphaAndSizeFallBackToTheLevelAndType) {
    // Neither 255 nor 99 is taken as a real value: the sprite gets the level's alpha of 100 and
    // the 3.0 from typeSizes.
    fixture.data.blobShadowAlpha = 255;
    fixture.data.blobShadowSize = 99.0f;
    Draw();
    ASSERT_EQ(QoSprites.count, 1);
    EXPECT_EQ(QoSprites.sprites[0].param0, 100);  // the level's alpha
    EXPECT_FLOAT_EQ(QoSprites.sprites[0].size, 3.0f);
}

TEST_F(CharShowTest, NoShadowWhenAnyConditionFails) {
    const struct {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and receive the
        // fixture as an argument.
        void (*change)(CharShowTest*);
    } cases[] = {
        {"not drawn", [](CharShowTest* t) { t->fake.answer = 0; }},
        {"no-shadow bit", [](CharShowTest* t) { t->ch->moveFlags3 |= 0x1; }},
        {"self-lit type", [](CharShowTest* t) { t->fixture.type.kindFlags |= 0x10000; }},
        {"level alpha 0", [](CharShowTest* t) { t->level.blobShadowAlpha = 0; }},
        {"faded out", [](CharShowTest* t) { t->ch->shadowFadeOut[1] = 1.0f; }},
        {"shadows off", [](CharShowTest*) { CharShow_Settings.blobShadowsOn = 0; }},
        {"ground forbids",
         [](CharShowTest* t) {
             // The ground kind picks the bit of the mask: kind 2 is tested against 1 << 2, which
             // is 4.
             t->ch->groundKind = 2;
             CharShow_Settings.noShadowGround = 1u << 2;
         }},
    };
    for (const auto& k : cases) {
        // Each change would otherwise carry over and hide the next condition. TearDown goes first
        // so that the saved world is put back before SetUp saves it again.
        TearDown();
        SetUp();
        k.change(this);
        Draw();
        EXPECT_EQ(QoSprites.count, 0) << k.what;
        // The counter is checked as well, so a shadow that was refused must not be counted either.
        EXPECT_EQ(CharShow_Counters.shadows, 0) << k.what;
    }
    TearDown();
    SetUp();
    // The model is still drawn and reported as drawn; only its shadow depends on the matrix.
    EXPECT_EQ(Char_DrawModel(nullptr, &anim, &world, nullptr, nullptr, ch.get()), 1);
    EXPECT_EQ(QoSprites.count, 0);  // no shadow matrix given
}

TEST_F(CharShowTest, NothingWithoutAnInstance) {
    anim.instance = nullptr;
    EXPECT_EQ(Draw(), 0);
    EXPECT_EQ(Char_DrawInstance(nullptr, &anim, &world, &shadow, nullptr, ch->locators, ch.get()),
              0);
    EXPECT_EQ(Char_DrawAttached(nullptr, &anim, &world, ch->locators, ch.get(), 1), 0);
    EXPECT_EQ(Char_DrawModel(nullptr, nullptr, &world, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(fake.draws + fake.poses, 0);
}

TEST_F(CharShowTest, AlignedObjectGivesItsRotation) {
    BodyObject obj{};
    // Turning about Y gives m[0][2] a value other than the identity's 0, so the check below can
    // see whose rotation was used.
    QoMtxSetRotY(&obj.matrix, 0x4000);
    obj.present = 1;
    obj.kind = 2;
    obj.matrixLocked = 1;  // the body is not asked
    // The table index and the character's alignedObject must agree for the object to be found.
    CharAligned_Objects[3] = &obj;
    ch->alignedObject = 3;
    const QoVec at = {4.0f, 0.0f, 0.0f};
    QoMtxSetTrans(&world, &at);
    Draw();
    EXPECT_NEAR(fake.matrix.m[0][2], obj.matrix.m[0][2], 1e-6f);
    EXPECT_FLOAT_EQ(fake.matrix.m[3][0], 4.0f);  // the translation stays
    obj.kind = 1;                                // only kind 2 is followed
    // Starts again from the identity, so a 1 in m[0][0] means that the object's rotation was not
    // taken over.
    QoMtxSetIdentity(&world);
    Draw();
    EXPECT_FLOAT_EQ(fake.matrix.m[0][0], 1.0f);
}

TEST_F(CharShowTest, SelfLitCharacterSetsAndRestoresTheDrawLight) {
    fixture.type.kindFlags |= 0x10000;
    ch->centre = {0.0f, 1.5f, 0.0f};
    ch->groundY = 0.5f;
    CharShow_Settings.lightHeight = 8.0f;
    // For this type the draw light is touched only when a mirror matrix is given, as the last
    // check of the test shows.
    QoMtx mirror = world;
    Draw(&mirror);
    // One set for the character before the draw and one for the null character after it.
    EXPECT_EQ(QoDrawLight.sets, 2);
    EXPECT_TRUE(fake.mirrored);
    // Left at the null character's values.
    EXPECT_FLOAT_EQ(QoDrawLight.point[1], -2.0f);
    // The draw has already put the light back, so the character's own values are read after a
    // direct call.
    Char_SetDrawLight(ch.get());
    EXPECT_FLOAT_EQ(QoDrawLight.point[0], 65536.0f);
    EXPECT_FLOAT_EQ(QoDrawLight.point[1], 1.5f);
    EXPECT_FLOAT_EQ(QoDrawLight.point[2], 0.4f);
    EXPECT_EQ(QoDrawLight.colour, 0x17000000u);
    EXPECT_FLOAT_EQ(QoDrawLight.ranges[0], 30.0f);
    CharShow_Settings.vehicleLevel = 1;
    Char_SetDrawLight(nullptr);
    EXPECT_FLOAT_EQ(QoDrawLight.ranges[1], 150.0f);
    EXPECT_FLOAT_EQ(QoDrawLight.point[0], 0.0f);
    // Without a mirror the light is left alone.
    QoDrawLightResetForTests();
    Draw();
    EXPECT_EQ(QoDrawLight.sets, 0);
}

TEST_F(CharShowTest, UndrawnInstanceStillPlacesItsLocators) {
    // The model has locators 0 and 5 but not 1, which gives the checks below both kinds.
    CharModelFixtureDef def(true, {0, 5});
    CharModel model{};
    model.definition = &def.def;
    fake.answer = 0;
    ch->centre = {1.0f, 2.0f, 3.0f};
    ch->bottomOffset = 0.2f;
    ch->height = 1.8f;
    ch->drawScale = 1.0f;
    // A known matrix in the locator the model lacks, so that its y of 0 afterwards shows it was
    // not written.
    QoMtxSetIdentity(&ch->locators[1]);
    QoMtxSetIdentity(&ch->world);
    EXPECT_EQ(Char_DrawInstance(&model, &anim, &world, &shadow, nullptr, ch->locators, ch.get()),
              0);
    // The filled locators take the centre's x of 1 but sit one unit below its y of 2.
    EXPECT_FLOAT_EQ(ch->locators[5].m[3][1], 2.0f - 1.0f);
    EXPECT_FLOAT_EQ(ch->locators[0].m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(ch->locators[1].m[3][1], 0.0f);  // a locator the model lacks
    EXPECT_EQ(CharShow_Counters.locatorFills, 1);
    EXPECT_EQ(QoSprites.count, 0);
    EXPECT_FALSE(ch->modeFlags & kCharModeInstance);
    // Once the pose pass has filled them they are left alone; a drawn
    // instance queues its shadow instead.
    ch->locatorsPosed = 1;
    Char_DrawInstance(&model, &anim, &world, &shadow, nullptr, ch->locators, ch.get());
    EXPECT_EQ(CharShow_Counters.locatorFills, 1);
    fake.answer = 1;
    Char_DrawInstance(&model, &anim, &world, &shadow, nullptr, ch->locators, ch.get());
    EXPECT_EQ(QoSprites.count, 1);
}

TEST_F(CharShowTest, AttachedDrawPosesIntoTheLocators) {
    const QoVec at = {0.0f, 7.0f, 0.0f};
    QoMtxSetTrans(&world, &at);
    ch->moveFlags5 |= kCharMove5VehicleMatrix;
    EXPECT_EQ(Char_DrawAttached(nullptr, &anim, &world, ch->locators, ch.get(), 0x5), 1);
    EXPECT_EQ(fake.poses, 1);
    EXPECT_EQ(fake.layerMask, 0x5u);
    EXPECT_FLOAT_EQ(ch->locators[kGameObjectLocators - 1].m[3][1], 7.0f);
    EXPECT_TRUE(ch->stateFlags2 & kCharState2Posed);
    EXPECT_EQ(MountHooks_Record.adjusts, 1);
    EXPECT_EQ(CharInstSubmit_Counts.poses, 1);
    // An attached character is posed without being drawn, so only the pose count rises.
    EXPECT_EQ(CharInstSubmit_Counts.draws, 0);
}

}  // namespace
