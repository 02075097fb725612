// GUI model objects: their keys, names that find nothing, and the use
// counts they hold on their scene assets.
#include "dovidaz/GUI/GUIModel.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/GUI/GUIAsset.h"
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

}  // namespace
