// A skinned character model loaded with a device, drawn through the view
// loop by the character draw (QoDrawSkinnedModel) and replayed into a
// 32 x 32 target: the engine's model-mesh draw gives each mesh its world
// record, its palette (the pose's joint matrices taken to world space) and
// its mesh, with the material the draw's remap and material tables choose.
#include "davade/qo3d/tests/scene_fixture.h"
#include "davade/qo3d/tests/sceneframe_fixture.h"
#include "davade/qo3d/tests/screen_replay.h"

#include "davade/pc/qorenderthread.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qodeformdraw.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrviews.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qoscenemtl.h"
#include "davade/qo3d/qosceneservices.h"
#include "davade/qo3d/qoskinnedmodel.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qocore/qoscratch.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qomath/qomtx.h"

#include <cstdlib>
#include <cstring>

namespace {

void* ModelMeshAlloc(uint32_t size, uint32_t alignment) {
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void ModelMeshFree(void* block) { std::free(block); }
constexpr QoAllocator kModelMeshHeap = QoAllocatorCallbacks(ModelMeshAlloc, ModelMeshFree);

// The vertex the content tool writes for characters: position, normal,
// colour, two blend weights and four packed blend indices.
struct ModelMeshVertex {
    float pos[3];
    float normal[3];
    uint32_t colour;
    float weights[2];
    uint8_t bones[4];
};
static_assert(sizeof(ModelMeshVertex) == 40);
constexpr uint32_t kModelMeshFormat = kQoVtxFmtPosition | kQoVtxFmtNormal | kQoVtxFmtColour0 |
                                      kQoVtxFmtBlendWeights | kQoVtxFmtBlendIndicesPacked;

// Three unlit, two-sided materials: red, green, blue.
constexpr float kModelMeshColours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};

// Two joints, both at the model's origin in the bind pose, and a skinned
// mesh of material 0 in its layer: a square of joint 0 at x -3 and one of
// joint 1 at the origin, 1.5 wide, in the plane z = 0. The vertex colour is
// the grey the shaders double to white.
struct ModelMeshFile {
    QoSceneDesc d;
    ModelMeshFile() {
        using scene_test::Push;
        d.version = 7;
        d.animRate = 30.0f;
        Push(d.parts, QoScenePartDesc{});
        for (int32_t m = 0; m < 3; ++m) {
            QoSceneMtlDesc record{0, 0, {1, 0, 0, 1, 0}, {-1, -1, -1, -1}, {}};
            std::memcpy(record.colour, kModelMeshColours[m], sizeof record.colour);
            Push(d.materialDescs, record);
            Push(d.materials, QoSceneMtlRefDesc{uint32_t(m), kQoSceneNone});
        }
        const float centres[2] = {-3.0f, 0.0f};
        for (uint8_t bone = 0; bone < 2; ++bone) {
            const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
            for (const auto& c : corners) {
                ModelMeshVertex v{{centres[bone] + 0.75f * c[0], 0.75f * c[1], 0.0f},
                                  {0, 0, -1},
                                  0xFF808080u,
                                  {1.0f, 0.0f},
                                  {bone, 0, 0, 0}};
                uint8_t bytes[sizeof v];
                std::memcpy(bytes, &v, sizeof v);
                for (uint8_t b : bytes)
                    Push(d.vertexData, b);
            }
            const uint16_t first = uint16_t(4 * bone);
            for (uint16_t i : {0, 1, 2, 1, 3, 2})
                Push(d.indexData, uint16_t(first + i));
        }
        // The model's mesh, and the same with the other two materials (in no
        // layer), so that those are skinned materials too, as a character's
        // replacement materials are.
        for (uint32_t m = 0; m < 3; ++m) {
            QoSceneMeshDesc mesh{0, kModelMeshFormat, 40, 8, 0, 12, 0, m};
            mesh.kind = kQoGeomSkinned;
            mesh.boneCount = 2;
            Push(d.meshes, mesh);
        }
        Push(d.meshBones, uint8_t(0));
        Push(d.meshBones, uint8_t(1));
        const QoVec lo{-3.75f, -0.75f, 0.0f}, hi{0.75f, 0.75f, 0.0f};
        d.bounds[0] = lo;
        d.bounds[1] = hi;
        Push(d.charHeader, QoSceneCharHeaderDesc{0, 0, lo, hi});
        for (uint8_t j = 0; j < 2; ++j) {
            QoSceneCharJointDesc joint{};
            QoMtxSetIdentity(&joint.bind);
            QoMtxSetIdentity(&joint.inverseBind);
            joint.parent = j == 0 ? uint8_t(255) : uint8_t(0);
            joint.group = j;
            Push(d.charJoints, joint);
            Push(d.charJointToMatrix, j);
        }
        Push(d.charLayers, QoSceneCharLayerDesc{0, kQoSceneNone});
    }
    ~ModelMeshFile() { QoSceneDescFree(&d); }
    ModelMeshFile(const ModelMeshFile&) = delete;
    ModelMeshFile& operator=(const ModelMeshFile&) = delete;
};

// What the view's draw callback draws: the model 4 ahead of the camera with
// joint 1 moved 3 to the right, under the remap and tables given.
struct ModelMeshDraw {
    QoScene* scene = nullptr;
    int32_t remapCount = 0;
    const int32_t* remap = nullptr;
    int32_t tableCount = 0;
    QoMaterial* const* flagged = nullptr;
    QoMaterial* const* plain = nullptr;
    int32_t result = 0;
};
ModelMeshDraw g_modelMeshDraw;

void ModelMeshDrawView(int32_t, void*) {
    ModelMeshDraw& d = g_modelMeshDraw;
    QoMtx world, joints[2];
    QoMtxSetIdentity(&world);
    world.m[3][2] = 4.0f;
    QoMtxSetIdentity(&joints[0]);
    QoMtxSetIdentity(&joints[1]);
    joints[1].m[3][0] = 3.0f;
    QoRndrSetMtlRemap(d.remapCount, d.remap);
    QoRndrSetMtlTables(d.tableCount, d.flagged, d.plain);
    d.result =
        QoDrawSkinnedModel(d.scene, &world, 0, nullptr, joints, nullptr, 0, nullptr, nullptr);
    QoRndrSetMtlRemap(0, nullptr);
    QoRndrSetMtlTables(0, nullptr, nullptr);
}

class ModelMeshDrawTest : public mtl_test::SceneFrameTest {
protected:
    void TearDown() override {
        g_modelMeshDraw = ModelMeshDraw{};
        QoRndrSkinOnProcessorResetForTests();
        QoCharModelResetForTests();
        QoSkinnedModelResetForTests();
        QoScratchReset();
        SceneFrameTest::TearDown();
    }
};

TEST_F(ModelMeshDrawTest, ASkinnedModelDrawsPosedWithTheMaterialItsTablesChoose) {
    StartShaders(32, 32, 6);
    QoEngineViewResetForTests();
    QoRndrPassResetForTests();
    QoCameraResetForTests();

    ModelMeshFile file;
    std::vector<uint8_t> bytes = scene_test::WriteSceneFile(file.d, {});
    QoScene* scene = QoSceneLoadFile(&kModelMeshHeap, "model",
                                     QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0));
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(QoSceneCharModel(scene), nullptr);
    ASSERT_NE(scene->draw->meshes[0].renderMesh, nullptr)
        << "the 40-byte vertex has its device mesh";
    ASSERT_EQ(QoSceneMtlRegister(scene), 3);
    QoMaterial* const red = scene->materials[0];
    QoMaterial* const blue = scene->materials[2];
    EXPECT_TRUE(QoShaderAttrSkinned(&red->shaderAttr)) << "its meshes are all skinned";
    red->mappingSlot = 3;

    QoMtxSetIdentity(&QoCameraMain.mtx);  // at the origin, looking along +z
    QoCameraMain.fov = 1.5707964f;
    QoCameraMain.aspect = 1.0f;
    QoCameraMain.nearclip = 1.0f;
    QoCameraMain.farclip = 100.0f;
    QoEngineViewSetClear(0, 0xB00, 0xFF000000u, 1.0f);
    QoEngineViews[0].callbacks[0] = ModelMeshDrawView;

    // The material slot 3 of the tables; a remap of material 0 to 1, and one
    // naming no material of the scene.
    QoMaterial* const withBlue[4] = {nullptr, nullptr, nullptr, blue};
    const int32_t toGreen[1] = {1};
    const int32_t toNone[1] = {7};
    struct Case {
        const char* name;
        int32_t remapCount;
        const int32_t* remap;
        uint8_t flaggedVariant;
        QoMaterial* const* flagged;
        QoMaterial* const* plain;
        uint32_t colour;
    };
    const Case cases[] = {
        {"its own material", 0, nullptr, 0, nullptr, nullptr, 0xFF0000u},
        {"remapped", 1, toGreen, 0, nullptr, nullptr, 0x00FF00u},
        {"remapped to no material", 1, toNone, 0, nullptr, nullptr, 0xFF0000u},
        {"the plain table's slot", 0, nullptr, 0, nullptr, withBlue, 0x0000FFu},
        {"the flagged table's slot", 0, nullptr, kQoMtlFlaggedVariant, withBlue, nullptr,
         0x0000FFu},
        {"a flagged material, a plain table", 0, nullptr, kQoMtlFlaggedVariant, nullptr, withBlue,
         0xFF0000u},
    };
    // Skinned by the deformation jobs (the copy drawn with identities) and
    // by the device's palette, the model draws alike.
    for (const uint8_t onProcessor : {1, 0})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(onProcessor ? "skinned on the processor" : "skinned by the palette");
            QoRndrSkinOnProcessor.enabled = onProcessor;
            const uint32_t deformed = QoRndrSkinOnProcessor.meshes;
            red->mappingFlags = c.flaggedVariant;
            g_modelMeshDraw = {scene, c.remapCount, c.remap, 4, c.flagged, c.plain, 0};
            if (!c.flagged && !c.plain)
                g_modelMeshDraw.tableCount = 0;
            EXPECT_EQ(QoRndrDrawViews(), 0);
            EXPECT_NE(g_modelMeshDraw.result, 0) << "submitted";
            EXPECT_EQ(QoRndrSkinOnProcessor.meshes - deformed, onProcessor ? 1u : 0u);
            QoRenderBufferFlip();
            // The hand-over's copy of the frame's shared vertices to the device.
            QoRndrSharedBuffersFlush();
            QoRenderFrame();
            const std::vector<uint32_t> px = screen_replay::Pixels(32, 32);
            // Joint 0's square at x -3 (column 4), joint 1's moved from the
            // middle to x 3 (column 28), 4 ahead; row 16 is y 0.
            for (int x : {4, 28}) {
                const uint32_t got = px[16 * 32 + x] & 0xFFFFFFu;
                for (int shift : {0, 8, 16})
                    EXPECT_NEAR(int(got >> shift & 0xFF), int(c.colour >> shift & 0xFF), 4)
                        << x << std::hex << " " << got;
            }
            EXPECT_EQ(px[16 * 32 + 16] & 0xFFFFFFu, 0u) << "nothing left where joint 1 was bound";
        }
    QoSceneFree(scene);
}

}  // namespace
