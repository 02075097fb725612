// A scene file loaded with a device gets the device meshes of its meshes:
// its instance, drawn through the view loop and replayed, fills a 32 x 32
// target; the meshes go again with the scene. Its own materials draw too:
// the load prepares them from their records, the first draw registers them
// with the material system and the release gives them back.
#include "davade/qo3d/tests/scene_fixture.h"
#include "davade/qo3d/tests/sceneframe_fixture.h"
#include "davade/qo3d/tests/screen_replay.h"

#include "davade/pc/qorenderthread.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrviews.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qoscenemtl.h"
#include "davade/qo3d/qosceneservices.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qofile/qomemfile.h"

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

namespace gfx = plat::gfx;

void* SceneLevelAlloc(uint32_t size, uint32_t alignment) {
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void SceneLevelFree(void* block) { std::free(block); }
constexpr QoAllocator kSceneLevelHeap = QoAllocatorCallbacks(SceneLevelAlloc, SceneLevelFree);

constexpr uint32_t kSceneLevelFormat =
    kQoVtxFmtPosition | kQoVtxFmtNormal | (1u << kQoVtxFmtTexShift);

// One instance of a quad across the whole view at depth 2 (four vertices,
// six indices), and a second mesh whose stride is not its format's.
struct SceneLevelFile {
    QoSceneDesc d;
    SceneLevelFile() {
        using scene_test::Push;
        d.version = 7;
        d.animRate = 1.0f;
        Push(d.parts, QoScenePartDesc{});
        Push(d.materialDescs, QoSceneMtlDesc{0, 0, {}, {-1, -1, -1, -1}, {1, 1, 1, 1}});
        Push(d.materials, QoSceneMtlRefDesc{0, kQoSceneNone});
        const float vertices[4][8] = {{-2, 2, 2, 0, 0, -1, 0.5f, 0.5f},
                                      {2, 2, 2, 0, 0, -1, 0.5f, 0.5f},
                                      {-2, -2, 2, 0, 0, -1, 0.5f, 0.5f},
                                      {2, -2, 2, 0, 0, -1, 0.5f, 0.5f}};
        uint8_t bytes[sizeof vertices];
        std::memcpy(bytes, vertices, sizeof vertices);
        for (uint8_t b : bytes)
            Push(d.vertexData, b);
        for (uint16_t i : {0, 1, 2, 1, 3, 2})
            Push(d.indexData, i);
        Push(d.meshes, QoSceneMeshDesc{0, kSceneLevelFormat, 32, 4, 0, 6, 0, 0});
        Push(d.meshes, QoSceneMeshDesc{0, kSceneLevelFormat, 16, 4, 0, 0, 0, 0});
        Push(d.meshParts, QoSceneMeshPartDesc{0, 0, 1});
        Push(d.meshPartMaterials, uint16_t(0));
        QoSceneInstanceDesc inst = {};
        QoMtxSetIdentity(&inst.matrix);
        inst.baseMatrix = inst.matrix;
        inst.boundsMin = {-2, -2, 1.9f};
        inst.boundsMax = {2, 2, 2.1f};
        inst.flags = kQoInstanceVisible;
        inst.track = kQoSceneNone;
        inst.meshPartFirst = 0, inst.meshPartCount = 1;
        Push(d.instances, inst);
    }
    ~SceneLevelFile() { QoSceneDescFree(&d); }
    SceneLevelFile(const SceneLevelFile&) = delete;
    SceneLevelFile& operator=(const SceneLevelFile&) = delete;
};

QoScene* g_sceneLevelScene = nullptr;
void SceneLevelDraw(int32_t, void*) { QoSceneDraw(g_sceneLevelScene); }

class SceneLevel : public mtl_test::SceneFrameTest {
protected:
    void TearDown() override {
        QoSetWarningsOff(0);
        SceneFrameTest::TearDown();
    }
};

TEST_F(SceneLevel, ALoadedSceneDrawsItsMeshesThroughTheDevice) {
    StartShaders(32, 32, 6);
    QoEngineViewResetForTests();
    QoRndrPassResetForTests();
    QoCameraResetForTests();
    QoSetWarningsOff(1);
    const int64_t memoryBefore = QoRndrMemoryTotal.load();

    SceneLevelFile file;
    std::vector<uint8_t> bytes = scene_test::WriteSceneFile(file.d, {});
    QoScene* scene = QoSceneLoadFile(&kSceneLevelHeap, "level",
                                     QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0));
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->draw->meshCount, 2);
    ASSERT_NE(scene->draw->meshes[0].renderMesh, nullptr);
    EXPECT_EQ(scene->draw->meshes[1].renderMesh, nullptr) << "16 bytes are not its format's";
    EXPECT_GT(QoRndrMemoryTotal.load(), memoryBefore);

    // The scene's material draws with the override's settings.
    gfx::Texture* texture = nullptr;
    ASSERT_EQ(QoD3DCreateTexture(1, 1, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &texture),
              plat::kOk);
    gfx::LockedRect locked{};
    ASSERT_EQ(texture->lockRect(0, &locked, nullptr, 0), plat::kOk);
    const uint32_t texel = 0xFF40C080u;
    *static_cast<uint32_t*>(locked.bits) = texel;
    texture->unlockRect(0);
    QoTexture record{};
    record.width = record.height = 1;
    record.d3dTexture = texture;
    QoRndrMaterialOverride = mtl_test::LitTexturedMaterial(QoTexTableAdd(&record, nullptr, 0));
    QoLightSetRecord lights{};
    lights.ambient[0] = lights.ambient[1] = lights.ambient[2] = 1.0f;
    QoLightingSetCurrent(&lights, nullptr);
    QoSceneSetLayerVisible(0, 1);

    QoMtxSetIdentity(&QoCameraMain.mtx);
    QoCameraMain.fov = 1.5707964f;
    QoCameraMain.aspect = 1.0f;
    QoCameraMain.nearclip = 1.0f;
    QoCameraMain.farclip = 100.0f;
    QoEngineViewSetClear(0, 0xB00, 0xFF000000u, 1.0f);
    g_sceneLevelScene = scene;
    QoEngineViews[0].callbacks[0] = SceneLevelDraw;
    EXPECT_EQ(QoRndrDrawViews(), 0);
    QoRenderBufferFlip();
    Dev()->resetStats();
    QoRenderFrame();
    EXPECT_EQ(Calls(gfx::Op::DrawIndexedPrimitive), 1u);

    const std::vector<uint32_t> px = screen_replay::Pixels(32, 32);
    for (int y : {1, 16, 30})
        for (int x : {1, 16, 30}) {
            const uint32_t got = px[size_t(y) * 32 + x];
            for (int shift : {0, 8, 16}) {
                const int g = int((got >> shift) & 0xFF), w = int((texel >> shift) & 0xFF);
                EXPECT_NEAR(g, w, 3) << x << ", " << y << std::hex << " " << got;
            }
        }

    QoSceneFree(scene);
    EXPECT_EQ(QoRndrMemoryTotal.load(), memoryBefore) << "the device buffers went with the scene";
    EXPECT_EQ(QoSceneDescPoolUsed(), 0);
    QoD3DReleaseResource(texture);
}

// Without an override the scene's own material draws: unlit, untextured,
// its record's colour; two-sided, so the quad shows from behind too.
TEST_F(SceneLevel, TheScenesOwnMaterialsDrawWithTheirRecordsSettings) {
    StartShaders(32, 32, 6);
    QoEngineViewResetForTests();
    QoRndrPassResetForTests();
    QoCameraResetForTests();
    QoSetWarningsOff(1);

    SceneLevelFile file;
    QoSceneMtlDesc& record = file.d.materialDescs[0];
    record.switches[0] = 1;  // two-sided
    record.switches[3] = 1;  // unlit
    const float colour[4] = {0.25f, 0.5f, 1.0f, 1.0f};
    std::memcpy(record.colour, colour, sizeof colour);
    std::vector<uint8_t> bytes = scene_test::WriteSceneFile(file.d, {});
    const int32_t materialsBefore = QoMtlCount();
    QoScene* scene = QoSceneLoadFile(&kSceneLevelHeap, "level",
                                     QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0));
    ASSERT_NE(scene, nullptr);
    // Prepared by the load, not yet the material system's.
    ASSERT_EQ(scene->loaded->materialState, kQoSceneMtlPrepared);
    const QoMaterial* prepared = scene->materials[0];
    EXPECT_EQ(prepared->renderList, nullptr);
    EXPECT_EQ(QoMtlCullMode(prepared), 2);
    EXPECT_TRUE(QoShaderAttrFeature(&prepared->shaderAttr, kQoFeatUnlit));
    EXPECT_EQ(prepared->textureHandle, 0) << "the record names no texture";
    EXPECT_EQ(QoMtlCount(), materialsBefore);

    // The quad seen from behind: the camera at z 4 looking back along -z.
    QoMtxSetIdentity(&QoCameraMain.mtx);
    QoCameraMain.mtx.m[0][0] = -1.0f;
    QoCameraMain.mtx.m[2][2] = -1.0f;
    QoCameraMain.mtx.m[3][2] = 4.0f;
    QoCameraMain.fov = 1.5707964f;
    QoCameraMain.aspect = 1.0f;
    QoCameraMain.nearclip = 1.0f;
    QoCameraMain.farclip = 100.0f;
    QoSceneSetLayerVisible(0, 1);
    QoEngineViewSetClear(0, 0xB00, 0xFF000000u, 1.0f);
    g_sceneLevelScene = scene;
    QoEngineViews[0].callbacks[0] = SceneLevelDraw;
    EXPECT_EQ(QoRndrDrawViews(), 0);
    EXPECT_EQ(scene->loaded->materialState, kQoSceneMtlRegistered);
    EXPECT_EQ(QoMtlCount(), materialsBefore + 1);
    ASSERT_NE(scene->materials[0], prepared);
    EXPECT_NE(scene->materials[0]->renderList, nullptr);
    QoRenderBufferFlip();
    QoRenderFrame();

    const std::vector<uint32_t> px = screen_replay::Pixels(32, 32);
    const uint32_t got = px[16 * 32 + 16];
    EXPECT_NEAR(int(got >> 16 & 0xFF), 64, 3) << std::hex << got;
    EXPECT_NEAR(int(got >> 8 & 0xFF), 128, 3) << std::hex << got;
    EXPECT_NEAR(int(got & 0xFF), 255, 3) << std::hex << got;

    QoSceneFree(scene);
    EXPECT_EQ(QoMtlCount(), materialsBefore) << "the material went with the scene";
}

// A background load drops the previous level's scenes off the main thread:
// their materials stay the material system's until the main thread's next
// pass gives them back.
TEST_F(SceneLevel, MaterialsReleasedOffTheMainThreadWaitForIt) {
    StartShaders(32, 32, 6);
    QoSetWarningsOff(1);
    SceneLevelFile file;
    std::vector<uint8_t> bytes = scene_test::WriteSceneFile(file.d, {});
    const int32_t materialsBefore = QoMtlCount();
    QoScene* scene = QoSceneLoadFile(&kSceneLevelHeap, "level",
                                     QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0));
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(QoSceneMtlRegister(scene), 1);
    ASSERT_EQ(QoMtlCount(), materialsBefore + 1);

    std::thread([scene] { QoSceneMtlRelease(scene); }).join();
    EXPECT_EQ(scene->loaded->materialState, kQoSceneMtlBlank);
    EXPECT_EQ(scene->materials[0], nullptr) << "the scene lets go of it at once";
    EXPECT_EQ(QoMtlCount(), materialsBefore + 1);
    EXPECT_EQ(QoSceneMtlReleasesQueued.load(), 1);

    // Another thread cannot give them back; the main thread's next scene
    // draw does.
    std::thread(QoSceneMtlFlushReleases).join();
    EXPECT_EQ(QoMtlCount(), materialsBefore + 1);
    QoSceneMtlEnsure(scene);
    EXPECT_EQ(QoMtlCount(), materialsBefore);
    EXPECT_EQ(QoSceneMtlReleasesQueued.load(), 0);
    QoSceneFree(scene);
    EXPECT_EQ(QoMtlCount(), materialsBefore);
}

// The creation group is each thread's own: a load on another thread that
// sets it moves neither the main thread's creations nor its group, and its
// scene's materials are registered later, on the main thread, in the group
// the load had.
TEST_F(SceneLevel, ASceneKeepsTheCreationGroupOfTheThreadThatLoadedIt) {
    StartShaders(32, 32, 6);
    QoSetWarningsOff(1);
    SceneLevelFile file;
    std::vector<uint8_t> bytes = scene_test::WriteSceneFile(file.d, {});
    ASSERT_EQ(QoMtlSetCreateGroup(3), 0);
    QoScene* scene = nullptr;
    std::thread([&] {
        EXPECT_EQ(QoMtlGetCreateGroup(), 0) << "a thread starts in group 0";
        QoMtlSetCreateGroup(9);
        scene = QoSceneLoadFile(&kSceneLevelHeap, "level",
                                QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0));
    }).join();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(QoMtlGetCreateGroup(), 3);
    QoMaterial* own = QoMtlCreate(-1, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->renderList->group, 3);
    ASSERT_EQ(QoSceneMtlRegister(scene), 1);
    EXPECT_EQ(scene->materials[0]->renderList->group, 9);
    QoSceneFree(scene);
    QoMtlRelease(own);
    QoMtlSetCreateGroup(0);
}

}  // namespace
