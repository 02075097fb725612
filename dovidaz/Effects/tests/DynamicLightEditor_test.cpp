// The dynamic lights of a scene: objects made through the class interface
// with their engine lights, the hand-over to the deferred-light lists, the
// removal of a scene's objects, the attach by name, the enable sync with the
// scene's shown flag and the placement matrix.
#include "dovidaz/Effects/DynamicLightEditor.h"

#include "davade/qo3d/qoscenelights.h"
#include "davade/qo3d/qoview.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/DynamicLightParams.h"
#include "dovidaz/Effects/tests/dynamic_light_scene.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdPropertyRenames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

class DynamicLightEditorTest : public ::testing::Test {
protected:
    static constexpr uintptr_t kTables = 0x20000;

    void SetUp() override {
        tables.assign(kTables, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(tables.data());
        ASSERT_TRUE(g_edClassRegistry.Init(&cursor, cursor + kTables, kEdClassCapacity,
                                           kEdTypeCapacity, kEdAliasCapacity, kEdSpareCapacity,
                                           kEdLayerCapacity));
        g_edClassRegistry.RegisterBuiltInTypes();
        scene = std::make_unique<DynamicLightTestScene>(3);
        QoDeferredLightsClear();
    }
    void TearDown() override {
        scene.reset();
        QoDeferredLightsClear();
        DynamicLightEditorResetForTests();
        DynamicLightParamsResetForTests();
        EdPropertyRenamesResetForTests();
        EdClassRegistryResetForTests();
        g_levelEditor.scenes[3].flags = 0;
    }
    DynamicLightObject* Make(int32_t slot, uint32_t flags = 0, void* source = nullptr,
                             int32_t size = 0) {
        ObjectCreateArgs args{1, slot};
        return DynamicLight_Object(
            g_edClassRegistry.CreateObject(editor, source, size, 0, flags, nullptr, &args));
    }
    static void* Handle(DynamicLightObject* o) { return static_cast<PlaceableBase*>(o); }

    QoDynamicLightEditor* editor = QoDynamicLightEditor::Instance();
    std::vector<uint8_t> tables;
    std::unique_ptr<DynamicLightTestScene> scene;
};

TEST_F(DynamicLightEditorTest, ANewObjectMakesAnEnabledPointLightNamedLikeIt) {
    EdClassInfo* c = editor->Register();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(editor->Register(), c);
    EXPECT_EQ(c->flags & 0x8080001u, 0x8080001u);
    DynamicLightObject* o = Make(3);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetSceneIndex(), 3);
    EXPECT_STREQ(o->GetName(), "DeferredLight");
    ASSERT_NE(o->engineLight, nullptr);
    EXPECT_EQ(o->Light(), o->engineLight);
    EXPECT_GE(QoDynamicLightIndex(o->engineLight), 0) << "a record of the engine's pool";
    EXPECT_EQ(o->engineLight->lightType, kQoLightPoint);
    EXPECT_EQ(o->engineLight->shadowMethod, 2);
    EXPECT_EQ(o->engineLight->enabled, 1);
    EXPECT_EQ(o->engineLight->GetSecondFlag(), 1) << "in use by an editor object";
    o->SetName("porch lamp");
    EXPECT_STREQ(o->engineLight->GetName(), "porch lamp");
    EXPECT_EQ(editor->NextObject(nullptr, nullptr), Handle(o));
    EXPECT_EQ(editor->NextObject(Handle(o), nullptr), nullptr);
    EXPECT_EQ(DynamicLightTestScene::LightsInUse(), 1);
    // A slot without a manager makes nothing.
    EXPECT_EQ(Make(4), nullptr);
    // Deleting gives the light back to the engine.
    g_edClassRegistry.DeleteObject(editor, Handle(o), nullptr, 0, 0, nullptr);
    EXPECT_EQ(editor->CountObjects(nullptr), 0);
    EXPECT_EQ(DynamicLightTestScene::LightsInUse(), 0);
}

TEST_F(DynamicLightEditorTest, FlagsAndSourcesChooseTheEngineLight) {
    ASSERT_NE(editor->Register(), nullptr);
    DynamicLightObject* bare = Make(3, kDynamicLightCreateUnattached);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->engineLight, nullptr);
    EXPECT_EQ(bare->Light(), &bare->params);
    EXPECT_EQ(DynamicLightTestScene::LightsInUse(), 0);
    // A source of 8 bytes names the object and brings the light: one of the
    // level's scene is only borrowed and stays when the object goes.
    QoDynamicLight* sceneLight = FreeDynamicLightRecord();
    ASSERT_NE(sceneLight, nullptr);
    sceneLight->createdFromGScene = 1;
    sceneLight->lightType = kQoLightSpot;
    const void* source[2] = {"yard sun", sceneLight};
    DynamicLightObject* borrowed = Make(3, 0, source, 8);
    ASSERT_NE(borrowed, nullptr);
    EXPECT_STREQ(borrowed->GetName(), "yard sun");
    EXPECT_EQ(borrowed->engineLight, sceneLight);
    EXPECT_EQ(sceneLight->lightType, kQoLightSpot) << "a given light keeps its type";
    editor->DeleteObject(Handle(borrowed), 0, nullptr, nullptr);
    EXPECT_EQ(QoDynamicLightInUse[QoDynamicLightIndex(sceneLight)], 1);
    EXPECT_EQ(sceneLight->GetSecondFlag(), 0);
    // With the engine's pool full no object is made.
    while (FreeDynamicLightRecord()) {
    }
    EXPECT_EQ(Make(3), nullptr);
    EXPECT_EQ(editor->CountObjects(nullptr), 1);
}

// Every frame's update phase 0 hands each attached light to the three
// lists, in the order of the objects; other phases hand nothing.
TEST_F(DynamicLightEditorTest, TheUpdateHandsTheLightsToTheDeferredLists) {
    ASSERT_NE(editor->Register(), nullptr);
    DynamicLightObject* first = Make(3);
    DynamicLightObject* bare = Make(3, kDynamicLightCreateUnattached);
    DynamicLightObject* second = Make(3);
    ASSERT_TRUE(first && bare && second);
    scene->manager->Update(1, nullptr);
    EXPECT_EQ(QoDeferredLightCount(0), 0);
    scene->manager->Update(0, nullptr);
    for (int32_t list = 0; list < kQoDeferredLightLists; ++list) {
        ASSERT_EQ(QoDeferredLightCount(list), 2) << list;
        EXPECT_EQ(QoDeferredLightAt(list, 0), static_cast<QoLight*>(first->engineLight));
        EXPECT_EQ(QoDeferredLightAt(list, 1), static_cast<QoLight*>(second->engineLight));
    }
    EXPECT_EQ(scene->manager->GetName(), std::string("DynamicLightManager"));
}

TEST_F(DynamicLightEditorTest, RemovingSceneThreeDeletesExactlyItsObjects) {
    ASSERT_NE(editor->Register(), nullptr);
    for (int32_t i = 0; i < 6; ++i) {
        ObjectCreateArgs args{1, i % 2 ? 3 : 9};
        ASSERT_NE(scene->manager->CreateObject(nullptr, 0, 0, nullptr, &args), nullptr);
    }
    ASSERT_NE(Make(3, kDynamicLightCreateUnattached), nullptr);
    EXPECT_EQ(DynamicLightTestScene::LightsInUse(), 6);
    editor->OnSceneRemoved(3);
    EXPECT_EQ(scene->manager->CountObjects(nullptr), 3);
    for (void* o = scene->manager->NextObject(nullptr, nullptr); o;
         o = scene->manager->NextObject(o, nullptr))
        EXPECT_EQ(static_cast<PlaceableBase*>(o)->GetSceneIndex(), 9);
    EXPECT_EQ(DynamicLightTestScene::LightsInUse(), 3);
    editor->OnSceneRemoved(200);  // no such scene: nothing
    EXPECT_EQ(scene->manager->CountObjects(nullptr), 3);
}

// The attach sets the version, borrows the level scene's light of the
// object's name (its shadow settings from the object, its colour its own)
// or makes one with every parameter; an attached object stays as it is.
TEST_F(DynamicLightEditorTest, TheAttachBorrowsTheScenesLightOfTheNameOrMakesOne) {
    ASSERT_NE(editor->Register(), nullptr);
    QoDynamicLight* lamp = FreeDynamicLightRecord();
    ASSERT_NE(lamp, nullptr);
    lamp->createdFromGScene = 1;
    lamp->SetName("YARD_LAMP");
    lamp->diffuse[0] = 0.5f;
    const void* named[2] = {"yard_lamp", nullptr};
    DynamicLightObject* o = Make(3, kDynamicLightCreateUnattached, named, 8);
    ASSERT_NE(o, nullptr);
    o->params.shadowMethod = 3;
    o->params.diffuse[0] = 0.9f;
    o->params.flagBytes[3] = 1;  // "Terrain Shadows"
    editor->Hook25(reinterpret_cast<intptr_t>(Handle(o)), 0);
    EXPECT_EQ(o->version, 1);
    ASSERT_EQ(o->engineLight, lamp);
    EXPECT_EQ(lamp->shadowMethod, 3);
    EXPECT_FLOAT_EQ(lamp->diffuse[0], 0.5f);
    EXPECT_EQ(lamp->GetTerrainShadows(), 1);
    EXPECT_EQ(lamp->GetSecondFlag(), 1);
    EXPECT_STREQ(lamp->GetName(), "YARD_LAMP");

    const void* other[2] = {"porch", nullptr};
    DynamicLightObject* made = Make(3, kDynamicLightCreateUnattached, other, 8);
    ASSERT_NE(made, nullptr);
    made->params.diffuse[0] = 0.9f;
    made->params.range = 7.0f;
    editor->Hook25(reinterpret_cast<intptr_t>(Handle(made)), 0);
    ASSERT_NE(made->engineLight, nullptr);
    EXPECT_NE(made->engineLight, lamp);
    EXPECT_FLOAT_EQ(made->engineLight->diffuse[0], 0.9f);
    EXPECT_FLOAT_EQ(made->engineLight->range, 7.0f);
    EXPECT_STREQ(made->engineLight->GetName(), "porch");
    QoDynamicLight* kept = made->engineLight;
    made->version = 5;
    editor->Hook25(reinterpret_cast<intptr_t>(Handle(made)), 0);
    EXPECT_EQ(made->engineLight, kept);
    EXPECT_EQ(made->version, 1);
    editor->Hook25(0, 0);
    // Going, the borrowed light stays the scene's, the made one goes back.
    editor->OnSceneRemoved(3);
    EXPECT_EQ(DynamicLightTestScene::LightsInUse(), 1);
    EXPECT_EQ(QoDynamicLightInUse[QoDynamicLightIndex(lamp)], 1);
}

// An object read on a thread that is not the engine pool's (a level loaded
// in the background) leaves the pool alone: it attaches at its manager's
// next update, on the pool's thread.
TEST_F(DynamicLightEditorTest, AnAttachOffThePoolsThreadWaitsForTheUpdate) {
    ASSERT_NE(editor->Register(), nullptr);
    QoDynamicLightSyncPending();  // this thread's pool
    DynamicLightObject* o = Make(3, kDynamicLightCreateUnattached);
    ASSERT_NE(o, nullptr);
    std::thread loader([&] { editor->Hook25(reinterpret_cast<intptr_t>(Handle(o)), 0); });
    loader.join();
    EXPECT_EQ(o->engineLight, nullptr);
    EXPECT_EQ(o->attachPending, 1);
    EXPECT_EQ(DynamicLightTestScene::LightsInUse(), 0);
    scene->manager->Update(0, nullptr);
    ASSERT_NE(o->engineLight, nullptr);
    EXPECT_EQ(o->attachPending, 0);
    EXPECT_EQ(QoDeferredLightCount(0), 1) << "handed over in the same update";
}

TEST_F(DynamicLightEditorTest, TheEnableSyncFollowsTheScenesShownFlag) {
    ASSERT_NE(editor->Register(), nullptr);
    DynamicLightObject* in = Make(3);
    ObjectCreateArgs outside{1, -1};
    auto* away =
        DynamicLight_Object(scene->manager->CreateObject(nullptr, 0, 0, nullptr, &outside));
    ASSERT_TRUE(in && away);
    g_levelEditor.scenes[3].flags = kLevelEditorSceneShown;
    DynamicLights_SyncScene(3);
    EXPECT_EQ(in->engineLight->enabled, 1);
    g_levelEditor.scenes[3].flags = kLevelEditorSceneFromFile;
    DynamicLights_SyncScene(3);
    EXPECT_EQ(in->engineLight->enabled, 0);
    EXPECT_EQ(away->engineLight->enabled, 1) << "outside the level-editor scenes";
    DynamicLights_SyncScene(120);
    DynamicLights_SyncScene(-1);
}

TEST_F(DynamicLightEditorTest, ThePlacementIsTheLightsPositionAndDirection) {
    ASSERT_NE(editor->Register(), nullptr);
    DynamicLightObject* o = Make(3);
    ASSERT_NE(o, nullptr);
    // Rows: right, up (any length), forward (any length), position.
    const float in[16] = {1, 0, 0, 0, 0, 0, 2, 0, 0, -3, 0, 0, 4, 5, 6, 1};
    VuMtx m;
    std::memcpy(static_cast<void*>(&m), in, sizeof in);
    o->SetMatrix(&m);
    const QoDynamicLight* l = o->engineLight;
    EXPECT_FLOAT_EQ(l->position.z, 6.0f);
    EXPECT_FLOAT_EQ(l->direction.y, -1.0f);
    EXPECT_FLOAT_EQ(l->upAxis.z, 1.0f);
    float out[16];
    o->GetMatrix(&m);
    std::memcpy(out, static_cast<const void*>(&m), sizeof out);
    const float expected[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 4, 5, 6, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
    // Pointing steeply up the fixed up vector takes over from the stored one
    // (which here lies along the direction and would give no frame at all).
    o->engineLight->direction = {0, 1, 0};
    o->engineLight->upAxis = {0, 1, 0};
    o->GetMatrix(&m);
    std::memcpy(out, static_cast<const void*>(&m), sizeof out);
    EXPECT_NEAR(std::hypot(out[0], out[1], out[2]), 1.0f, 1e-6f);
    VuVec p;
    o->SetPosition(7, 8, 9);
    o->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 7.0f);
    EXPECT_FLOAT_EQ(p.w, 1.0f);
    o->SetVisible(0);
    EXPECT_EQ(o->engineLight->enabled, 0);
    EXPECT_EQ(o->IsVisible(), 0);
}

}  // namespace
