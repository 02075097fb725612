// The characters' pose and draw passes and what a character's draw adds to
// its model, over hand-made records without instances (an instance-less
// character draws no model; one marked drawn already shows its extras).
#include "game/characters/Figures.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrstub.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/LightSwitch.h"
#include "dovidaz/GUI/WorldLabels.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/SkinCalls.h"
#include "game/characters/CharAdorn.h"
#include "game/characters/CharAdornSeams.h"
#include "game/characters/CharAppearanceSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharOrient.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/Trailer.h"
#include "game/characters/Zapper.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charmodel_fixture.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/magic/MagicTarget.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/hud/GameMessages.h"
#include "game/levels/leveldata.h"
#include "game/maths/tests/drawrecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int32_t kFiguresTestCount = 6;
constexpr int32_t kFiguresTestFrozen = 30;
constexpr int32_t kFiguresTestTakenOver = 31;
constexpr int32_t kFiguresTestForcedBack = 32;
constexpr int32_t kFiguresTestGrapple = 33;

int32_t FiguresTest_hookCalls = 0;
void FiguresTest_poseHook(GameObject*) { ++FiguresTest_hookCalls; }

// Stand-ins for the instance: a draw answers FiguresTest_drawAnswer and
// keeps its instance and matrices and the camera and culling it was drawn
// under; a pose writes the matrix into the locators.
int32_t FiguresTest_drawAnswer = 1;
struct FiguresTestDraw {
    int32_t count;
    const CharInst* instance;
    QoMtx matrix;
    bool mirrored;
    QoMtx mirror;
    QoMtx projection;
    float cameraFar;
    float cullingFar;
};
FiguresTestDraw FiguresTest_lastDraw = {};
int32_t FiguresTest_draw(CharInst* instance, const QoMtx* matrix, const QoMtx* mirror) {
    FiguresTestDraw& d = FiguresTest_lastDraw;
    ++d.count;
    d.instance = instance;
    d.matrix = *matrix;
    d.mirrored = mirror != nullptr;
    if (mirror)
        d.mirror = *mirror;
    d.projection = QoCameraCurrent->proj;
    d.cameraFar = QoCameraCurrent->farclip;
    d.cullingFar = QoCulling.farZ;
    return FiguresTest_drawAnswer;
}
int32_t FiguresTest_pose(CharInst*, const QoMtx* matrix, QoMtx* locators, uint32_t, int32_t count) {
    for (int32_t i = 0; i < count && locators; ++i)
        locators[i] = *matrix;
    return 1;
}

class FiguresTest : public ::testing::Test {
protected:
    void SetUp() override {
        records.reset(new GameObject[kFiguresTestCount]());
        GameObjects = records.get();
        NumGameObjects = kFiguresTestCount;
        for (int32_t i = 0; i < kFiguresTestCount; ++i) {
            GameObject& c = records[i];
            c.index = i;
            c.typeIndex = int16_t(i);
            c.ctx.contextId = -1;
            c.modeFlags = kCharModeNotDrawn;  // nothing drawable unless a test says so
            for (int32_t& h : c.effectSlotHandles)
                h = -1;
        }
        CharContextId_Frozen = kFiguresTestFrozen;
        CharContextId_BeenTakenOver = kFiguresTestTakenOver;
        CharContextId_ForcedBack = kFiguresTestForcedBack;
        CharContextId_Grapple = kFiguresTestGrapple;
        savedCamera = QoCameraCurrent;
        FiguresTest_hookCalls = 0;
        FiguresTest_drawAnswer = 1;
        FiguresTest_lastDraw = {};
        CharInst_Calls = {FiguresTest_draw, FiguresTest_pose};
        QoSeamsResetForTests();
        GameMessagesResetForTests();
    }
    void TearDown() override {
        QoCameraResetForTests();
        QoViewResetForTests();
        QoRndrPassResetForTests();
        QoRenderStateResetForTests();
        CharOrientResetForTests();
        CharInteractionsResetForTests();
        TorpedoResetForTests();
        CharInstSubmitResetForTests();
        GameDrawResetForTests();
        GameObjectsResetForTests();
        CharContextIdsResetForTests();
        CharPoseResetForTests();
        CharAdornResetForTests();
        CharAdornSeamsResetForTests();
        MagicTargetResetForTests();
        WorldLabelsResetForTests();
        QoRndrStubResetForTests();
        LightSwitchResetForTests();
        QoRndrSwitchResetForTests();
        QoSeamsResetForTests();
        GameMessagesResetForTests();
        Area_IsVehicle = 0;
        Area_IsBonus = 0;
        GameVariant = kGameVariantTavi2;
        GameTime = 0.0f;
        WorldInfo_Current = nullptr;
    }

    // Record i drawable this frame, marked as drawn already so that its
    // extras show (it has no instance to draw).
    GameObject* Shown(int32_t i) {
        GameObject& c = records[i];
        c.modeFlags &= ~kCharModeNotDrawn;
        c.drawnLastFrame = 1;
        return &c;
    }
    // Record 0 shown, with the model and the type's data, reflected nowhere.
    GameObject* ShownWith(CharModel* model, CharTypeInfo* type, CharTypeData* data) {
        type->gameData = data;
        GameObject* c = Shown(0);
        c->model = model;
        c->type = type;
        c->reflectHeight = 2000000.0f;
        return c;
    }

    std::unique_ptr<GameObject[]> records;
    QoCamera* savedCamera = nullptr;
};

TEST_F(FiguresTest, OnlyCharactersDrawnLastFrameArePosed) {
    // 0: not drawable this frame; 1: drawable, not drawn last frame; 2:
    // drawn last frame; 3: not drawn last frame but asks to be posed; 4:
    // drawn last frame but not drawable now.
    records[1].modeFlags = 0;
    records[2].modeFlags = 0;
    records[2].drawnLastFrame = 1;
    records[3].modeFlags = 0;
    records[3].moveFlags3 = kCharPassMove3PoseAlways;
    records[4].drawnLastFrame = 1;
    for (int32_t i = 0; i < kFiguresTestCount; ++i)
        CharType_PassData[i].poseHook = FiguresTest_poseHook;
    Chars_PoseAll();
    EXPECT_EQ(CharPass_Counters.posed, 2);
    EXPECT_EQ(FiguresTest_hookCalls, 2);
    for (int32_t i = 0; i < kFiguresTestCount; ++i) {
        const bool posed = i == 2 || i == 3;
        EXPECT_EQ(records[i].locatorsPosed, posed ? 1 : 0) << i;
        EXPECT_EQ((records[i].stateFlags2 & kCharState2Posed) != 0, posed) << i;
    }
    // The pose-hook switch keeps the hooks from running, not the pose.
    CharPass_Switches.poseHooksOff = 1;
    records[2].drawnLastFrame = 1;
    Chars_PoseAll();
    EXPECT_EQ(CharPass_Counters.posed, 4);
    EXPECT_EQ(FiguresTest_hookCalls, 2);
}

TEST_F(FiguresTest, ACharacterGoneOffScreenIsNeitherPosedNorAdornedAFrameLater) {
    CharInst instance;
    GameObject* ch = &records[0];
    ch->modeFlags = 0;
    ch->anim.instance = &instance;
    ch->ctx.contextId = kFiguresTestFrozen;  // its extras show a text
    auto frame = [] {
        Chars_PoseAll();
        Chars_DrawAll();
    };
    frame();  // not posed yet, drawn
    EXPECT_EQ(CharPass_Counters.extras, 1);
    FiguresTest_drawAnswer = 0;  // the instance culls it from now on
    frame();
    EXPECT_EQ(CharPass_Counters.posed, 1);
    EXPECT_EQ(CharPass_Counters.extras, 1);
    EXPECT_EQ(ch->drawnLastFrame, 0);
    frame();
    EXPECT_EQ(CharPass_Counters.posed, 1);
    EXPECT_EQ(CharPass_Counters.extras, 1);
    EXPECT_EQ(GameMessagesActiveForTests(), 1);
}

// The draw distance culls the characters only: they are drawn with the
// scene's projection, so that the depths they are drawn at are the scene's.
TEST_F(FiguresTest, TheDrawPassHoldsTheFarClipOnACopyAndPutsTheCameraBack) {
    struct Case {
        float cameraFar;
        int32_t vehicleArea;
        float drawFar;
    } cases[] = {{100.0f, 0, 20.0f}, {100.0f, 1, 50.0f}, {10.0f, 0, 10.0f}, {30.0f, 1, 30.0f}};
    CharInst instance;
    Shown(0)->anim.instance = &instance;
    for (const Case& c : cases) {
        QoCamera camera = *savedCamera;
        camera.farclip = c.cameraFar;
        QoRndrSetCamera(nullptr, &camera, 0);
        const QoMtx projection = QoCameraCurrent->proj;
        Area_IsVehicle = c.vehicleArea;
        FiguresTest_lastDraw = {};
        Chars_DrawWithCamera();
        const FiguresTestDraw& d = FiguresTest_lastDraw;
        ASSERT_EQ(d.count, 1);
        EXPECT_FLOAT_EQ(CharPass_Counters.drawFarClip, c.drawFar) << c.cameraFar;
        EXPECT_FLOAT_EQ(d.cameraFar, c.drawFar) << c.cameraFar;
        EXPECT_FLOAT_EQ(d.cullingFar, c.drawFar) << c.cameraFar;
        EXPECT_EQ(std::memcmp(&d.projection, &projection, sizeof projection), 0)
            << c.cameraFar << ": the scene's projection";
        EXPECT_FLOAT_EQ(QoCameraCurrent->farclip, c.cameraFar) << "put back";
        EXPECT_FLOAT_EQ(QoCulling.farZ, c.cameraFar) << "put back";
    }
}

TEST_F(FiguresTest, TheDrawLoopSkipsByPassAndSwitchesAroundItsDraws) {
    Shown(0);
    Shown(1);
    Shown(2);
    CharType_PassData[1].drawPass = 1;  // drawn in the second pass only
    CharType_PassData[2].drawPass = 2;  // drawn in the first pass only
    Chars_DrawAll();
    EXPECT_EQ(CharPass_Counters.extras, 2);
    EXPECT_TRUE(records[2].moveFlags2 & kCharPassMove2Drawn);
    EXPECT_FALSE(records[1].moveFlags2 & kCharPassMove2Drawn);
    CharPass_Switches.secondPass = 1;
    Chars_DrawAll();
    EXPECT_EQ(CharPass_Counters.extras, 4);
    EXPECT_TRUE(records[1].moveFlags2 & kCharPassMove2Drawn);
    EXPECT_EQ(QoRndrStubCalls.sets, 2);
    EXPECT_EQ(QoRndrStubCalls.resets, 2);
    EXPECT_EQ(Lighting_GetDrawSwitch(), 1);
}

TEST_F(FiguresTest, AScriptKeepsACharacterOutOfSight) {
    // 0: invisible but drawn; 1: invisible and not drawn; 2: two frames
    // not drawn, counted down by the pose pass.
    Shown(0)->invisibleMode = 1.0f;
    Shown(1)->invisibleMode = 2.0f;
    Shown(2)->dontDrawFrames = 2;
    for (const int32_t drawnFrom : {0, 0, 1}) {
        for (int32_t i = 0; i < 3; ++i)
            Shown(i)->moveFlags2 &= ~kCharPassMove2Drawn;
        Chars_DrawAll();
        EXPECT_TRUE(records[0].moveFlags2 & kCharPassMove2Drawn);
        EXPECT_FALSE(records[1].moveFlags2 & kCharPassMove2Drawn);
        EXPECT_EQ((records[2].moveFlags2 & kCharPassMove2Drawn) != 0, drawnFrom == 1);
        Chars_PoseAll();
    }
    EXPECT_EQ(records[2].dontDrawFrames, 0);
}

TEST_F(FiguresTest, RidersShareTheirCarriersDrawnFlag) {
    // A character taken over and not drawn shows through its rider.
    GameObject* host = &records[0];
    GameObject* rider = &records[1];
    host->ctx.contextId = kFiguresTestTakenOver;
    host->rider = rider;
    host->drawnLastFrame = 0;
    rider->drawnLastFrame = 1;
    Chars_DrawAll();
    EXPECT_EQ(host->drawnLastFrame, 1);
    // A drawn carrier marks its rider drawn.
    GameObject* carrier = Shown(2);
    GameObject* carried = &records[3];
    carrier->rider = carried;
    carried->drawnLastFrame = 0;
    Chars_DrawAll();
    EXPECT_EQ(carried->drawnLastFrame, 1);
}

TEST_F(FiguresTest, CharactersNotDrawnCostNoSkinning) {
    // Every record has an instance; only the two that were drawn last frame
    // (one of them no longer drawable) or ask for it are candidates.
    CharInst instance;
    for (int32_t i = 0; i < kFiguresTestCount; ++i)
        records[i].anim.instance = &instance;
    records[1].modeFlags = 0;  // drawable, not drawn last frame
    records[2].modeFlags = 0;
    records[2].drawnLastFrame = 1;
    records[3].modeFlags = 0;
    records[3].moveFlags3 = kCharPassMove3PoseAlways;
    records[4].drawnLastFrame = 1;  // drawn last frame, off-screen now
    records[2].world.m[3][0] = 7.0f;
    Chars_PoseAll();
    EXPECT_EQ(CharInstSubmit_Counts.poses, 2);
    EXPECT_FLOAT_EQ(records[2].locators[kGameObjectLocators - 1].m[3][0], 7.0f);
    EXPECT_EQ(records[4].locatorsPosed, 0);
}

TEST_F(FiguresTest, ADrawnCharacterShowsItsExtrasAndIsMarkedDrawn) {
    CharInst instance;
    GameObject* ch = &records[0];
    ch->modeFlags = 0;
    ch->anim.instance = &instance;
    ch->ctx.contextId = kFiguresTestFrozen;
    // Not drawn: nothing extra, and the flag stays clear.
    FiguresTest_drawAnswer = 0;
    Chars_DrawAll();
    EXPECT_EQ(ch->drawnLastFrame, 0);
    EXPECT_EQ(CharPass_Counters.extras, 0);
    EXPECT_FALSE(ch->moveFlags2 & kCharPassMove2Drawn);
    // Drawn: the extras follow the model.
    FiguresTest_drawAnswer = 1;
    Chars_DrawAll();
    EXPECT_EQ(ch->drawnLastFrame, 1);
    EXPECT_EQ(CharPass_Counters.drawn, 1);
    EXPECT_EQ(CharPass_Counters.extras, 1);
    EXPECT_TRUE(ch->moveFlags2 & kCharPassMove2Drawn);
    EXPECT_EQ(GameMessagesActiveForTests(), 1);
    // Drawn through the instance path while fading.
    ch->fadeValue = 0.5f;
    Chars_DrawAll();
    EXPECT_EQ(CharPass_Counters.drawn, 2);
    EXPECT_FLOAT_EQ(CharPass_Counters.lastTint, 0.575f);
}

TEST_F(FiguresTest, ATrailerIsDrawnOnItsBodysHitch) {
    CharModelFixtureDef def{true, {3}};
    CharModel model = {0, 0, 0, &def.def};
    GameObject* body = &records[0];
    body->model = &model;
    QoMtxSetIdentity(&body->locators[3]);
    body->locators[3].m[3][0] = 1.0f;
    body->locators[3].m[3][1] = 2.0f;
    body->locators[3].m[3][2] = 3.0f;
    CharInst instance;
    GameObject* trailer = Shown(1);
    trailer->anim.instance = &instance;
    trailer->moveFlags5 = kCharPassMove5Instance;
    QoMtxSetIdentity(&trailer->world);
    trailer->world.m[3][0] = 9.0f;
    Link_Couple(body, trailer, 3, kLinkNoOwnLocator);
    Char_Draw(trailer);
    ASSERT_EQ(FiguresTest_lastDraw.count, 1);
    EXPECT_EQ(FiguresTest_lastDraw.matrix.m[3][0], 1.0f);
    EXPECT_EQ(FiguresTest_lastDraw.matrix.m[3][1], 2.0f);
    EXPECT_EQ(FiguresTest_lastDraw.matrix.m[3][2], 3.0f);
    // The body itself is drawn where it is.
    body->modeFlags &= ~kCharModeNotDrawn;
    body->anim.instance = &instance;
    body->moveFlags5 = kCharPassMove5Instance;
    QoMtxSetIdentity(&body->world);
    Char_Draw(body);
    EXPECT_EQ(FiguresTest_lastDraw.matrix.m[3][0], 0.0f);
}

TEST_F(FiguresTest, FadeTintsTheInstanceAndTwoHidesIt) {
    struct Case {
        float fade;
        float tint;
    } cases[] = {{1.0f, 0.15f}, {0.5f, 0.575f}, {0.0f, 1.0f}};
    for (const Case& c : cases) {
        GameObject* ch = Shown(0);
        ch->fadeValue = c.fade;
        ch->moveFlags5 = kCharPassMove5Instance;
        CharPass_Counters.lastTint = -1.0f;
        Char_Draw(ch);
        EXPECT_FLOAT_EQ(CharPass_Counters.lastTint, c.tint) << c.fade;
        EXPECT_EQ(QoRndrSwitches.tintFlags & kQoRndrTintActive, 0u)
            << "switched off after the draw";
    }
    // 2.0 draws nothing: no model, no extras, the drawn flag as it was.
    GameObject* hidden = Shown(1);
    hidden->drawnLastFrame = 0;
    hidden->fadeValue = kCharFadeHidden;
    const int32_t extras = CharPass_Counters.extras;
    CharPass_Counters.lastTint = -1.0f;
    Char_Draw(hidden);
    EXPECT_EQ(CharPass_Counters.lastTint, -1.0f);
    EXPECT_EQ(CharPass_Counters.extras, extras);
    EXPECT_EQ(hidden->drawnLastFrame, 0);
    EXPECT_FALSE(hidden->moveFlags2 & kCharPassMove2Drawn);
}

TEST_F(FiguresTest, AFrozenCharacterWithoutIceShowsItsText) {
    CharAdorn_Settings.webSpell = 7;
    CharAdorn_Settings.petrifySpell = 8;
    struct Case {
        int32_t kind;
        bool byFlag;
        const char* text;
    } cases[] = {
        {7, false, "!!!WEBBED!!!"},
        {8, false, "!!!PETRIFIED!!!"},
        {3, false, "!!!FROZEN!!!"},
        {-1, true, "!!!FROZEN!!!"},
    };
    for (const Case& c : cases) {
        GameObject* ch = Shown(0);
        ch->ctx.contextId = c.byFlag ? -1 : kFiguresTestFrozen;
        ch->controlFlags2 = c.byFlag ? uint32_t(kCharControl2Frozen) : 0u;
        ch->freezeKind = c.kind;
        ch->centre = {1.0f, 2.0f, 3.0f};
        QoSeamsResetForTests();
        GameMessagesResetForTests();
        Char_DrawExtras(ch);
        Char_DrawExtras(ch);
        EXPECT_EQ(GameMessagesActiveForTests(), 2) << "every frame";
        EXPECT_STREQ(GameMessages_Table[GameMessages_Cursor].text, c.text);
        EXPECT_EQ(GameMessages_Table[GameMessages_Cursor].flags, uint32_t(kCharAdornTextMode));
        EXPECT_FLOAT_EQ(GameMessages_Table[GameMessages_Cursor].startPosition.y, 2.0f);
    }
    // Not frozen: no text.
    records[0].ctx.contextId = -1;
    records[0].controlFlags2 = 0;
    QoSeamsResetForTests();
    GameMessagesResetForTests();
    Char_DrawExtras(&records[0]);
    EXPECT_EQ(GameMessagesActiveForTests(), 0);
}

TEST_F(FiguresTest, TheIceShakesMoreAsTheFreezeRunsOut) {
    WorldSpecial specials[3] = {};
    specials[2].present = 1;
    WorldInfo world{};
    world.specials = specials;
    world.specialCount = 3;
    WorldInfo_Current = &world;
    CharAdorn_Settings.iceSpecial = 2;
    GameObject* ch = Shown(0);
    ch->ctx.contextId = kFiguresTestFrozen;
    struct Case {
        float left;
        float shake;
    } cases[] = {{3.0f, 0.0f}, {1.0f, 0.5f}, {0.0f, 1.0f}};
    for (const Case& c : cases) {
        ch->ctx.ctxCountdown = c.left;
        QoSeamsResetForTests();
        GameMessagesResetForTests();
        Sfx_PlayRecord = {};
        Char_DrawExtras(ch);
        EXPECT_FLOAT_EQ(CharAdorn_Counters.lastShake, c.shake) << c.left;
        EXPECT_EQ(Sfx_PlayRecord.calls, 1);
        EXPECT_EQ(GameMessagesActiveForTests(), 0);
    }
    // The ice grows in from nothing over its first 0.75 s.
    ch->iceSize = 0.0f;
    ch->ctx.ctxCountdown = 10.0f;
    Char_DrawExtras(ch);
    EXPECT_FLOAT_EQ(ch->iceSize, 0.0f);
    ch->ctx.ctxCountdown = 9.625f;  // half way: t 0.5, e 0.5
    Char_DrawExtras(ch);
    EXPECT_NEAR(ch->iceSize, 0.5f, 1e-5f);
}

TEST_F(FiguresTest, TheNumberLabelPadsSmallNumbers) {
    CharModelFixtureDef def(true, {3});
    CharModel model{};
    model.definition = &def.def;
    SuitRecord custom = {};
    custom.flags = 0x80;  // the suit shows its label
    CharType_PassData[0].labelLocator = 3;
    CharAdorn_Settings.pulseValue = 1.0f;
    struct Case {
        int32_t value;
        const char* text;
    } cases[] = {{7, "07"}, {12, "12"}, {0, "00"}};
    for (const Case& c : cases) {
        GameObject* ch = Shown(0);
        ch->model = &model;
        ch->custom = &custom;
        ch->stateFlags2 = kCharState2Posed;
        ch->labelValue = c.value;
        WorldLabelsResetForTests();
        Char_DrawExtras(ch);
        ASSERT_EQ(WorldLabels_Last.calls, 1) << c.value;
        EXPECT_STREQ(WorldLabels_Last.text, c.text);
        EXPECT_FLOAT_EQ(WorldLabels_Last.xScale, 0.7f);
        EXPECT_EQ(WorldLabels_Last.colour, 0x66FFFFFFu);  // alpha (0.2 + 0.6) x 128 = 102
    }
    // A model without the locator prints nothing, nor one whose locator is
    // past the character's posed locators.
    CharModelFixtureDef far(true, {kGameObjectLocators + 10});
    CharModel farModel{};
    farModel.definition = &far.def;
    for (int32_t locator : {4, kGameObjectLocators + 10}) {
        CharType_PassData[0].labelLocator = int8_t(locator);
        records[0].model = locator == 4 ? &model : &farModel;
        WorldLabelsResetForTests();
        Char_DrawExtras(&records[0]);
        EXPECT_EQ(WorldLabels_Last.calls, 0) << locator;
    }
}

TEST_F(FiguresTest, ThePowerUpModelsPulseTwiceASecond) {
    struct Case {
        float clock;
        float pulse;
    } cases[] = {{0.0f, 0.85f}, {0.125f, 1.0f}, {0.375f, 0.7f}, {0.625f, 1.0f}};
    for (const Case& c : cases) {
        GameObject* ch = Shown(0);
        ch->stateFlags1 = kCharPassState1PowerUp;
        GameTime = c.clock;
        Char_DrawExtras(ch);
        EXPECT_NEAR(CharAdorn_Counters.powerUpPulse, c.pulse, 1e-5f) << c.clock;
        // Without models the one-shot turn is not left for the next draw.
        EXPECT_EQ(HeldModelOptions.rotZ, 0);
    }
}

TEST_F(FiguresTest, RingsForAForcedBackCharacterAndATorpedoLock) {
    GameObject* ch = Shown(0);
    ch->ctx.contextId = kFiguresTestForcedBack;
    ch->centre = {1.0f, 5.0f, 2.0f};
    ch->pos = {1.0f, 4.0f, 2.0f};
    ch->scale = 2.0f;
    ch->bottomOffset = 0.0f;
    ch->topOffset = 1.0f;
    ch->collisionRadius = 0.4f;
    ch->collisionHalfHeight = 0.5f;
    Char_DrawExtras(ch);
    ASSERT_EQ(InteractMarker_Last.rings, 1);
    EXPECT_FLOAT_EQ(InteractMarker_Last.point.y, 5.0f);  // 4 + 2 x 0.5
    EXPECT_FLOAT_EQ(InteractMarker_Last.radius, 1.75f * 0.5f);
    EXPECT_FLOAT_EQ(InteractMarker_Last.colour, 1.0f);

    // The aim ring fades in with the lock timer; kinds outside the list draw
    // none.
    ch->ctx.contextId = -1;
    ch->torpedoLockTimer = 0.05f;
    ch->aimRadius = 0.8f;
    ch->aimPoint = {0.0f, 1.0f, 9.0f};
    struct Case {
        uint8_t kind;
        bool ring;
    } cases[] = {{0, true}, {1, true}, {5, true}, {6, true}, {47, true}, {2, false}, {48, false}};
    for (const Case& c : cases) {
        MagicTargetResetForTests();
        ch->aimTargetKind = c.kind;
        Char_DrawExtras(ch);
        EXPECT_EQ(InteractMarker_Last.rings, c.ring ? 1 : 0) << int(c.kind);
        if (c.ring) {
            EXPECT_FLOAT_EQ(InteractMarker_Last.colour, 0.5f);
            EXPECT_FLOAT_EQ(InteractMarker_Last.radius, 0.8f);
        }
    }
    // Game variant 1: kinds 5 and 6 take the third effect, the others the
    // second and only for sub-kinds 0, 1 and 47.
    GameVariant = kGameVariantFenn;
    struct VariantCase {
        uint8_t kind, sub;
        int32_t effect;  // -1: no ring
    } variants[] = {{5, 9, 2}, {0, 1, 1}, {0, 47, 1}, {0, 3, -1}};
    for (const VariantCase& v : variants) {
        MagicTargetResetForTests();
        ch->aimTargetKind = v.kind;
        ch->aimSubKind = v.sub;
        Char_DrawExtras(ch);
        EXPECT_EQ(InteractMarker_Last.rings, v.effect < 0 ? 0 : 1)
            << int(v.kind) << "/" << int(v.sub);
        if (v.effect >= 0) {
            EXPECT_EQ(InteractMarker_Last.model, v.effect);
        }
    }
}

TEST_F(FiguresTest, NothingExtraWhileCharacterDrawingIsOff) {
    GameObject* ch = Shown(0);
    ch->ctx.contextId = kFiguresTestFrozen;
    CharPass_Switches.drawing = 0;
    Char_DrawExtras(ch);
    EXPECT_EQ(CharPass_Counters.extras, 0);
    EXPECT_EQ(GameMessagesActiveForTests(), 0);
}

TEST_F(FiguresTest, TheBackpackRequestIsConsumedByOneDraw) {
    GameObject* ch = Shown(0);
    ch->stateFlags1 = kCharPassState1Backpack;
    Char_DrawExtras(ch);
    EXPECT_EQ(ch->stateFlags1 & kCharPassState1Backpack, 0u);
}

TEST_F(FiguresTest, AttachedEffectsEndWithTheirTimers) {
    GameObject* ch = Shown(0);
    ch->effectSlotTimers[0] = 0.0f;
    ch->effectSlotHandles[0] = 5;
    ch->effectSlotTimers[1] = 1.0f;
    ch->effectSlotHandles[1] = 6;
    Char_DrawExtras(ch);
    EXPECT_EQ(ch->effectSlotHandles[0], -1);
    EXPECT_NE(ch->effectSlotHandles[1], -1);
}

// The level's numbered models the extras draw: the grapple gun (256) at the
// type's grapple locator in "Grapple", the frozen-flag marker (340) above
// the character.
TEST_F(FiguresTest, TheGrappleGunAndTheFrozenFlagMarkerAreLevelModels) {
    constexpr int32_t kFlagSpecial = 5;
    std::unique_ptr<WorldSpecial[]> table(new WorldSpecial[341]());
    QoScene scene = {};
    QoSceneInstance instance = {};
    instance.trackIndex = 0xFFFF;
    const QoHSpecial handle = {&scene, nullptr, &instance};
    for (int32_t id :
         {kFlagSpecial, int32_t(kCharAdornModelGrapple), int32_t(kCharAdornModelFrozenFlag)})
        table[id] = {handle, 1};
    LevelData level = {};
    level.reflectionHeight = 2000000.0f;
    WorldInfo world{};
    world.specials = table.get();
    world.specialCount = 341;
    world.level = &level;
    WorldInfo_Current = &world;
    DrawRecorder recorder;

    CharModelFixtureDef def(true, {3});
    CharModel model{};
    model.definition = &def.def;
    CharTypeData data = {};
    std::memset(data.handLocators, 255, sizeof data.handLocators);
    data.grappleGunLocator = 3;
    CharTypeInfo type = {};
    GameObject* ch = ShownWith(&model, &type, &data);
    ch->locators[3].m[3][0] = 4.0f;
    ch->ctx.contextId = kFiguresTestGrapple;
    ch->ctx.ctxAnim = -1;
    Char_DrawExtras(ch);
    ASSERT_EQ(recorder.Count(DrawRecorder::kSpecial), 1);
    EXPECT_EQ(GrappleRope_Draws, 0);  // no grapple gizmo: no rope
    // A grapple something carries (its held byte, the state byte's bit 0)
    // holds the gun back; a grapple nothing carries does not.
    GizKind_Grapple = 6;
    GizmoGrapple grapple;
    grapple.classFlag = 1;
    grapple.kindIndex = 6;
    grapple.held = 1;
    ch->ctx.ctxObject = &grapple;
    Char_DrawExtras(ch);
    EXPECT_EQ(recorder.Count(DrawRecorder::kSpecial), 1);
    grapple.held = 0;
    Char_DrawExtras(ch);
    EXPECT_EQ(recorder.Count(DrawRecorder::kSpecial), 2);
    ch->ctx.ctxObject = nullptr;
    GizKind_Grapple = -1;

    ch->ctx.contextId = -1;
    ch->frozenFlag = 1;
    ch->pos = {1.0f, 0.0f, 2.0f};
    ch->topPoint = {1.0f, 1.5f, 2.0f};
    CharAdorn_Settings.frozenFlagSpecial = kFlagSpecial;
    recorder.calls.clear();
    Char_DrawExtras(ch);
    ASSERT_EQ(recorder.Count(DrawRecorder::kSpecial), 1);
    EXPECT_FLOAT_EQ(recorder.calls[0].matrix.m[3][1], 1.6f);
    EXPECT_FLOAT_EQ(recorder.calls[0].matrix.m[3][2], 2.0f);
    ch->moveFlags5 = kCharPassMove5NoFrozenFlag;
    recorder.calls.clear();
    Char_DrawExtras(ch);
    EXPECT_EQ(recorder.Count(DrawRecorder::kSpecial), 0);
}

// The item a character holds is drawn at its hand locator as the special
// its level object shows (where it lay before); without a level object,
// without a hand locator on the model, or with nothing held, nothing is.
TEST_F(FiguresTest, AHeldItemIsDrawnInTheHandAsTheSpecialItShows) {
    LevelData level = {};
    level.reflectionHeight = 2000000.0f;
    WorldInfo world{};
    world.level = &level;
    WorldInfo_Current = &world;
    DrawRecorder recorder;

    QoScene scene = {};
    QoSceneInstance instance = {};
    instance.trackIndex = 0xFFFF;
    SceneObject shows;
    shows.special = {&scene, nullptr, &instance};
    ZuboSpecial object(&shows);
    GizItem crate;
    crate.object = &object;
    CarriedItem record = {};
    record.item = &crate;

    CharModelFixtureDef def(true, {3});
    CharModel model{};
    model.definition = &def.def;
    CharTypeData data = {};
    std::memset(data.handLocators, 255, sizeof data.handLocators);
    data.handLocators[1] = 3;  // the fall-back hand
    CharTypeInfo type = {};
    GameObject* ch = ShownWith(&model, &type, &data);
    ch->locators[3].m[3][0] = 4.0f;
    ch->locators[3].m[3][1] = 1.5f;
    ch->heldItem = &record;
    Char_DrawExtras(ch);
    ASSERT_EQ(recorder.Count(DrawRecorder::kSpecial), 1);
    EXPECT_EQ(recorder.calls[0].special, &shows.special);
    EXPECT_FLOAT_EQ(recorder.calls[0].matrix.m[3][0], 4.0f);
    EXPECT_FLOAT_EQ(recorder.calls[0].matrix.m[3][1], 1.5f);

    const struct {
        const char* what;
        void (*set)(GameObject* ch, CarriedItem* record, CharTypeData* data);
    } cases[] = {
        {"nothing held", [](GameObject* c, CarriedItem*, CharTypeData*) { c->heldItem = nullptr; }},
        {"a record without an item",
         [](GameObject*, CarriedItem* r, CharTypeData*) { r->item = nullptr; }},
        {"an item without a level object",
         [](GameObject*, CarriedItem* r, CharTypeData*) { r->item->object = nullptr; }},
        {"no hand locator",
         [](GameObject*, CarriedItem*, CharTypeData* d) { d->handLocators[1] = 255; }},
        {"a hand the model lacks",
         [](GameObject*, CarriedItem*, CharTypeData* d) { d->handLocators[1] = 7; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ch->heldItem = &record;
        record.item = &crate;
        crate.object = &object;
        data.handLocators[1] = 3;
        c.set(ch, &record, &data);
        recorder.calls.clear();
        Char_DrawExtras(ch);
        EXPECT_EQ(recorder.Count(DrawRecorder::kSpecial), 0);
    }
    crate.object = nullptr;
}

// A character carrying another: on its type's seat locator, or at the fixed
// offset without one; mirrored on its own reflection plane; not at all when
// the type says so or the rider has been taken over. Without a rider, the
// carried target lies in front, 0.6 of the way up the (world) box.
TEST_F(FiguresTest, RidersSitOnTheSeatAndCarriedTargetsInFront) {
    CharModelFixtureDef def(true, {3});
    CharModel model{};
    model.definition = &def.def;
    CharTypeData data = {};
    std::memset(data.singleLocators, -1, sizeof data.singleLocators);
    CharTypeInfo type = {};
    type.gameData = &data;
    CharInst riderInstance, targetInstance;
    CharOrient_Settings.reflectionLimit = 1.0f;

    GameObject* ch = Shown(0);
    ch->model = &model;
    ch->type = &type;
    ch->world.m[3][0] = 1.0f;
    ch->centre = {1.0f, 2.0f, 3.0f};
    ch->locators[3].m[3][0] = 9.0f;
    ch->reflectPlaneId = 1;  // mirrored across x = 5
    ch->reflectHeight = 5.0f;
    GameObject* rider = &records[1];
    rider->anim.instance = &riderInstance;
    ch->rider = rider;
    struct Case {
        int8_t seat;
        uint32_t typeFlags2;
        int32_t riderContext;
        float x;  // -1: not drawn
    } cases[] = {
        {3, 0, -1, 9.0f},
        {-1, 0, -1, 1.0f},
        {3, kCharTypeDontDrawRider, -1, -1.0f},
        {3, 0, kFiguresTestTakenOver, -1.0f},
    };
    for (const Case& c : cases) {
        data.singleLocators[kCharLocRide] = c.seat;
        data.flagWords[1] = c.typeFlags2;
        rider->ctx.contextId = c.riderContext;
        FiguresTest_lastDraw = {};
        Char_DrawExtras(ch);
        if (c.x < 0.0f) {
            EXPECT_NE(FiguresTest_lastDraw.instance, &riderInstance) << int(c.seat);
            continue;
        }
        ASSERT_EQ(FiguresTest_lastDraw.instance, &riderInstance) << int(c.seat);
        EXPECT_FLOAT_EQ(FiguresTest_lastDraw.matrix.m[3][0], c.x);
        ASSERT_TRUE(FiguresTest_lastDraw.mirrored);
        EXPECT_FLOAT_EQ(FiguresTest_lastDraw.mirror.m[3][0], 10.0f - c.x);
        EXPECT_FLOAT_EQ(FiguresTest_lastDraw.mirror.m[3][1], FiguresTest_lastDraw.matrix.m[3][1]);
    }

    ch->rider = nullptr;
    GameObject* target = &records[2];
    target->anim.instance = &targetInstance;
    ch->ctx.ctxTarget = target;
    ch->stateFlags2 = kCharPassState2CarryTarget;
    ch->pos = {0.0f, 4.0f, 0.0f};
    ch->boxMin = {-0.5f, 4.0f, -0.5f};
    ch->boxMax = {0.5f, 6.0f, 0.5f};
    ch->collisionRadius = 0.4f;
    FiguresTest_lastDraw = {};
    Char_DrawExtras(ch);
    ASSERT_EQ(FiguresTest_lastDraw.instance, &targetInstance);
    EXPECT_FLOAT_EQ(FiguresTest_lastDraw.matrix.m[3][1], 5.2f);
    EXPECT_NEAR(FiguresTest_lastDraw.matrix.m[3][2], 0.7f, 1e-5f);  // heading 0: along z
}

// The extras come in their fixed order: the curio scene, the light beam,
// the carried object, the rings, the builder's marks, the torpedo stock, the
// frozen text, the electric-hand model (its draw noted by a recording draw
// call).
TEST_F(FiguresTest, TheExtrasComeInTheirOrder) {
    constexpr int32_t kZap = 34;
    CharContextId_ElectricZap = kZap;
    CharTypeData data = {};
    data.flagWords[0] = kCharTypeCurioWithScene;
    CharTypeInfo type = {};
    type.gameData = &data;
    LevelData level = {};
    level.flags2 = kLevelFlag2BuiltByBuilder;
    WorldInfo world{};
    world.level = &level;
    WorldInfo_Current = &world;
    Area_IsBonus = 1;
    Area_IsVehicle = 1;
    TorpedoPacket stock = {};
    stock.count = 1;
    int32_t instance = 0;
    Torpedo_FallbackSpecial = {nullptr, nullptr, &instance};
    Torpedo_DrawSpecial = [](const QoHSpecial*, const QoMtx*, uint32_t) {
        QoSeamCall("TorpedoSpecial_Draw");
        return 1;
    };
    static QoScene scene = {};
    static QoSceneInstance handInstance = {};
    static WorldSpecial specials[kElectricHandModel + 1] = {};
    handInstance.trackIndex = 0xFFFF;
    specials[kElectricHandModel] = {{&scene, nullptr, &handInstance}, 1};
    world.specials = specials;
    world.specialCount = kElectricHandModel + 1;
    GameDraw.specialDraw = [](const QoHSpecial* special, const QoMtx*, const QoMtx*) {
        if (special == &specials[kElectricHandModel].handle)
            QoSeamCall("ElectricHand_DrawModel");
        return 1;
    };

    GameObject* ch = Shown(0);
    ch->type = &type;
    ch->ctx.contextId = kZap;
    ch->stateFlags1 = kCharPassState1HeavyCarry;
    ch->torpedoLockTimer = 0.05f;
    ch->aimRadius = 0.8f;
    ch->torpedoStock = &stock;
    ch->controlFlags2 = kCharControl2Frozen;
    ch->ctx.ctxBits = kZapFlagFlash;
    Char_DrawExtras(ch);
    // The staff's placement (Char_PlaceStaffModel) is built and notes nothing.
    const char* order[] = {"CurioScene_Draw", "Char_DrawCarriedObject", "Builder_DrawCharacter",
                           "TorpedoSpecial_Draw", "ElectricHand_DrawModel"};
    int32_t last = -1;
    for (const char* name : order) {
        const int32_t at = QoSeamFirstCall(name);
        EXPECT_GT(at, last) << name;
        last = at;
    }
    EXPECT_EQ(GameMessagesActiveForTests(), 1) << "the frozen text";
}

}  // namespace
