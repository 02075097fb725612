// GUI model objects: their keys, names that find nothing, and the use
// counts they hold on their scene assets.
#include "dovidaz/GUI/GUIModel.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qotexmgr.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/GUI/GUIAsset.h"
#include "dovidaz/GUI/GUIPanel.h"
#include "dovidaz/GUI/tests/gui_fixture.h"

#include <cstring>

namespace {

using GUIModelTest = gui_test::GUITest;

TEST_F(GUIModelTest, AModelBlockReadsItsKeysAndNamesThatFindNothingLeaveItEmpty) {
    WriteProject("gui/model.gix",
                 "begin page\nName Page\nbegin objects\n"
                 "begin 3DModel\nName Model\nPlaceable Nobody\nCameraUsePlaceable NoCamera\n"
                 "InSceneAnimControlClip Page\nSetGameCamera 1\nMultipyPosByOldCam 0\n"
                 "Scene Missing\nRenderToTextureViewport 3\nend\n"
                 "begin 3DModel\nName Plain\nend\n"
                 "end\nend\n");
    PageCollection* pages = gui->LoadPageCollections("gui\\model.gix", 0, nullptr);
    ASSERT_NE(pages, nullptr);
    auto* model = dynamic_cast<GUIModel*>(gui->FindDrawObject("Model"));
    auto* plain = dynamic_cast<GUIModel*>(gui->FindDrawObject("Plain"));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(model->placeableName.CStr(), "Nobody");
    EXPECT_STREQ(model->cameraPlaceableName.CStr(), "NoCamera");
    EXPECT_STREQ(model->animClipName.CStr(), "Page");
    EXPECT_EQ(model->modelFlags,
              uint32_t(GUIAnimatedModel::kSetGameCamera | GUIAnimatedModel::kKeepCamera));
    EXPECT_EQ(plain->modelFlags, 0u) << "the old camera multiplies by default";
    EXPECT_EQ(model->renderToTextureViewport, 3);
    EXPECT_EQ(model->placeable, nullptr);
    EXPECT_EQ(model->scene, nullptr);
    EXPECT_FALSE(model->SetPlaceable("Nobody"));

    // Drawn, it finds nothing again and leaves the camera as it was.
    const QoCamera before = *QoCameraCurrent;
    QoMtx at;
    QoMtxSetIdentity(&at);
    uint32_t colour = 0xFFFFFFFFu;
    model->DrawSelf(&at, &colour);
    EXPECT_EQ(model->placeable, nullptr);
    EXPECT_EQ(model->cameraPlaceable, nullptr);
    EXPECT_EQ(std::memcmp(&before.mtx, &QoCameraCurrent->mtx, sizeof before.mtx), 0);
    EXPECT_EQ(model->ResolveClip(), pages->FindPage("Page")) << "the clip named";
    EXPECT_EQ(plain->ResolveClip(), pages->FindPage("Page")) << "the enclosing page";
    gui->UnloadPageCollection(pages);
}

// A model and its copies each count one use of their scene; deleting the
// scene takes it from them.
TEST_F(GUIModelTest, ModelsCountTheirSceneAndLoseItWhenItIsDeleted) {
    bool created = false;
    auto* scene = static_cast<GUISceneGSC*>(g_guiScenes->FindOrCreate("Stage", nullptr, &created));
    ASSERT_NE(scene, nullptr);
    scene->name.SetCStr("Stage");
    ASSERT_EQ(g_guiScenes->FindByName("Stage"), scene);
    const int32_t uses = scene->useCount;
    WriteProject("gui/scene.gix",
                 "begin page\nName Page\nbegin objects\n"
                 "begin 3DModel\nName Model\nScene Stage\nend\n"
                 "end\nend\n");
    PageCollection* pages = gui->LoadPageCollections("gui\\scene.gix", 0, nullptr);
    ASSERT_NE(pages, nullptr);
    auto* model = dynamic_cast<GUIModel*>(gui->FindDrawObject("Model"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->scene, scene);
    EXPECT_EQ(scene->useCount, uses + 1);
    {
        GUIModel copy(*model);
        EXPECT_EQ(copy.scene, scene);
        EXPECT_EQ(scene->useCount, uses + 2);
    }
    EXPECT_EQ(scene->useCount, uses + 1);
    scene->Delete();
    EXPECT_EQ(model->scene, nullptr);
    EXPECT_EQ(scene->useCount, uses);
    gui->UnloadPageCollection(pages);
}

// Turning "UseRenderToTexture" on gives the placeable's first material the
// texture of the slot's material; off, or with the slot empty, no texture.
// The material changes at the frame hand-over, not while the render thread
// may be drawing it.
TEST_F(GUIModelTest, UseRenderToTextureRetargetsThePlaceablesFirstMaterial) {
    static QoTexture rendered{};  // the table keeps its address
    const int32_t handle = QoTexTableAdd(&rendered, nullptr, 0);
    ASSERT_NE(handle, 0);
    QoMaterial target{};
    target.textureHandle = handle;
    GUI_SetRenderTextureSlot(3, &target);

    QoMaterial own{};
    QoMaterial* materials[1] = {&own};
    const uint16_t first[1] = {0};
    const QoSceneMeshPart parts[1] = {{0, 1, first}};
    QoScene scene{};
    scene.materials = materials;
    scene.materialCount = 1;
    QoSceneInstance instance{};
    instance.meshParts = parts;
    instance.meshPartCount = 1;
    SceneObject object;
    object.special = QoHSpecial{&scene, nullptr, &instance};

    GUIModel model;
    model.placeable = &object;
    const struct {
        int32_t viewport;
        int32_t use;
        int32_t before;
        int32_t after;
    } cases[] = {
        {3, 1, 0, handle},  // on: the slot's texture
        {3, 1, 7, 7},       // the same value: untouched
        {3, 0, handle, 0},  // off: none
        {5, 1, 7, 0},       // on with the slot empty: none
    };
    for (const auto& c : cases) {
        model.renderToTextureViewport = c.viewport;
        own.textureHandle = c.before;
        model.SetUseRenderToTexture(c.use);
        EXPECT_EQ(model.useRenderToTexture, c.use);
        EXPECT_EQ(own.textureHandle, c.before) << c.viewport << " " << c.use << " " << c.before;
        QoMtlApplyHandOverChanges();
        EXPECT_EQ(own.textureHandle, c.after) << c.viewport << " " << c.use << " " << c.before;
    }
    object.special = QoHSpecial{};
    GUIRenderTextureSlotsResetForTests();
}

}  // namespace
