// The scene draws: the static-object pass, the object and special draws, the
// whole-scene draws, the faded instance draw and the current camera.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qoocclusion.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qomath/qomtx.h"

#include <cmath>
#include <vector>

namespace {

// Static objects laid out in code: per object its thresholds (ended by 0),
// one level record per entry with one {material, command} pair each.
struct StaticScene {
    QoScene scene{};
    QoSceneDrawBlock draw{};
    std::vector<QoMaterial*> materials;
    std::vector<QoDrawCmd> commands;
    std::vector<QoMtx> matrices;
    std::vector<float> fades, distances, drawDistances;
    std::vector<QoVec4> bounds;
    std::vector<uint8_t> flags;
    std::vector<QoSceneStaticLevel> levels;
    std::vector<uint32_t> materialIndices, commandIndices;
    uint32_t usage[1] = {};
    int lightmapData = 0, meshData[16] = {};

    // Command 1 is a lightmap (lightmap value 2); every level gets a world
    // (131) and a draw (147) command whose data tells the level apart.
    StaticScene() {
        commands.push_back({kQoCmdNothing144, kQoCmdKindSkip, {0, 0}, 0, nullptr});
        commands.push_back({kQoCmdLightmapB, kQoCmdKindCall, {0, 0}, 0, &lightmapData});
        matrices.reserve(64);
        levels.reserve(64);
        materialIndices.reserve(64);
        commandIndices.reserve(64);
        commands.reserve(160);
    }
    // Adds an object at z with the thresholds; returns its first draw data index.
    void Add(float z, std::vector<float> thresholds, uint8_t f, uint32_t material,
             uint16_t lightmap = 0, float fadeA = -1, float fadeB = -1) {
        flags.push_back(f);
        bounds.push_back({0, 0, z, 0});
        bounds.push_back({0.5f, 0.5f, 0.5f, 0});
        if (fadeA >= 0) {
            fades.push_back(fadeA);
            fades.push_back(fadeB);
        } else {
            fades.push_back(0);
            fades.push_back(0);
        }
        thresholds.push_back(0.0f);
        for (float t : thresholds) {
            distances.push_back(t);
            drawDistances.push_back(90.0f);
            QoMtx m;
            QoMtxSetIdentity(&m);
            matrices.push_back(m);
            commands.push_back({kQoCmdWorld, kQoCmdKindCall, {0, 0}, 0, &matrices.back()});
            const int n = int(levels.size()) % 16;
            commands.push_back({kQoCmdDrawMesh, kQoCmdKindCall, {0, 0}, 0, &meshData[n]});
            materialIndices.push_back(material);
            commandIndices.push_back(uint32_t(commands.size() - 1));
            levels.push_back({1, lightmap, &materialIndices.back(), &commandIndices.back()});
        }
    }
    QoScene* Finish(bool withFades) {
        QoSceneStatics& st = draw.statics;
        st.commands = commands.data();
        st.commandCount = int32_t(commands.size());
        st.fades = withFades ? fades.data() : nullptr;
        st.levels = levels.data();
        st.levelCount = int32_t(levels.size());
        st.levelTableLength = int32_t(distances.size());
        st.distances = distances.data();
        st.drawDistances = drawDistances.data();
        st.bounds = bounds.data();
        st.flags = flags.data();
        st.objectCount = int32_t(flags.size());
        st.materialUsage = usage;
        scene.draw = &draw;
        scene.materials = materials.data();
        scene.materialCount = int32_t(materials.size());
        return &scene;
    }
};

class SceneDraws : public mtl_test::MtlTest {
protected:
    QoCamera camera{};

    void SetUp() override {
        MtlTest::SetUp();
        Reset();
        GiveBuffer(1 << 16);
        ASSERT_EQ(QoMtlInitEx(8), 1);
        camera = QoCameraMain;
        QoMtxSetIdentity(&camera.mtx);
        camera.fov = 1.5707964f;
        camera.aspect = 1.0f;
        camera.nearclip = 1.0f;
        camera.farclip = 100.0f;
        QoRndrSetCamera(nullptr, &camera, 0);
    }
    void TearDown() override {
        Reset();
        MtlTest::TearDown();
    }
    static void Reset() {
        QoSceneDrawResetForTests();
        QoSpecialHandlesResetForTests();
        QoViewResetForTests();
        QoCameraResetForTests();
        QoOcclusionResetForTests();
        QoRenderStateResetForTests();
        QoRndrPassResetForTests();
        QoRenderListFrameReset();
        QoSettingsWordsResetForTests();
        QoLightResetForTests();
    }
    // The camera at z, looking along +z.
    void CameraAt(float z) {
        camera.mtx.m[3][2] = z;
        QoRndrSetCamera(nullptr, &camera, 0);
    }
    // The commands of a material's list after its opening 128 and 135, but
    // for the lighting the list is brought up to date with.
    static std::vector<QoDrawCmd> Pushed(QoMaterial* m) {
        std::vector<QoDrawCmd> out;
        const QoDrawList& l = m->renderList->list;
        for (int32_t i = 2; l.current && i < l.count; ++i)
            if (l.current[i].code != kQoCmdLightSet && l.current[i].code != kQoCmdLighting)
                out.push_back(l.current[i]);
        return out;
    }
    static void NewFrame() {
        QoMtlFrameReset();
        QoRenderBufferFlip();
    }
};

TEST(FadeByDistance, BothDirectionsAndEqualDistances) {
    const struct {
        float d, a, b, fade;
    } cases[] = {
        {5, 10, 20, 1}, {10, 10, 20, 1},    {15, 10, 20, 0.5f}, {25, 10, 20, 0},  // fade out
        {5, 20, 10, 0}, {15, 20, 10, 0.5f}, {25, 20, 10, 1},                      // fade in
        {5, 10, 10, 1}, {15, 10, 10, 0},    {0, 0, 0, 1},       {3, 0, 0, 0},     // equal
    };
    for (const auto& c : cases) {
        const float f = QoFadeByDistance(c.d * c.d, c.a, c.b);
        EXPECT_FALSE(std::isnan(f));
        EXPECT_FLOAT_EQ(f, c.fade) << c.d << " " << c.a << " " << c.b;
    }
}

TEST_F(SceneDraws, StaticLevelOfDetailFollowsTheThresholds) {
    StaticScene s;
    s.materials.push_back(QoMtlCreate(-1, 0));
    s.Add(30, {400, 100}, kQoStaticEnabled, 0);
    QoScene* scene = s.Finish(false);
    const struct {
        float cameraZ;
        int level;
    } cases[] = {{5, 0}, {15, 1}, {25, 2}};  // distances 25, 15 and 5
    for (const auto& c : cases) {
        NewFrame();
        CameraAt(c.cameraZ);
        QoSceneDrawStatic(scene, nullptr);
        const auto pushed = Pushed(s.materials[0]);
        ASSERT_EQ(pushed.size(), 2u) << c.cameraZ;
        EXPECT_EQ(pushed[0].code, kQoCmdWorld);
        EXPECT_EQ(pushed[0].data, &s.matrices[c.level]);
        EXPECT_EQ(pushed[1].data, &s.meshData[c.level]) << c.cameraZ;
        EXPECT_EQ(s.usage[0], 1u);
    }
}

TEST_F(SceneDraws, StaticFadesOutAndInByDistanceWithoutTouchingTheScene) {
    const struct {
        float fadeA, fadeB, cameraZ;  // the object stands at z 30
        bool drawn;
        float fade;
    } cases[] = {
        {10, 20, 25, true, 1.0f}, {10, 20, 15, true, 0.5f}, {10, 20, 9, false, 0},
        {20, 10, 25, false, 0},   {20, 10, 15, true, 0.5f}, {20, 10, 11, true, 0.9f},
    };
    for (const auto& c : cases) {
        StaticScene s;
        s.materials.push_back(QoMtlCreate(-1, 0));
        s.Add(30, {}, kQoStaticEnabled | kQoStaticFades, 0, 0, c.fadeA, c.fadeB);
        QoScene* scene = s.Finish(true);
        NewFrame();
        CameraAt(c.cameraZ);
        QoSceneDrawStatic(scene, nullptr);
        const auto pushed = Pushed(s.materials[0]);
        ASSERT_EQ(pushed.size(), c.drawn ? 2u : 0u) << c.fadeA << " " << c.cameraZ;
        if (!c.drawn)
            continue;
        ASSERT_NE(pushed[0].data, &s.matrices[0]) << "a copy carries the fade";
        EXPECT_FLOAT_EQ(static_cast<const QoMtx*>(pushed[0].data)->m[3][3], c.fade);
        EXPECT_EQ(s.matrices[0].m[3][3], 1.0f);
    }
}

TEST_F(SceneDraws, StaticLightmapIsPushedOncePerMaterialAndValue) {
    StaticScene s;
    QoMaterial* lit = QoMtlCreate(-1, 0);
    lit->inputs.options[2] = 0x4;
    QoMaterial* alt = QoMtlCreate(-1, 0);
    alt->inputs.options[2] = 0x4;
    alt->inputs.options[5] = 0x1;
    QoMaterial* plain = QoMtlCreate(-1, 0);
    s.materials = {lit, alt, plain};
    s.Add(30, {}, kQoStaticEnabled, 0, 2);
    s.Add(31, {}, kQoStaticEnabled, 0, 2);
    s.Add(32, {}, kQoStaticEnabled, 1, 2);
    s.Add(33, {}, kQoStaticEnabled, 2, 2);
    s.Add(34, {}, kQoStaticEnabled, 0, 1);  // value 1 / 2 = 0: no lightmap
    QoScene* scene = s.Finish(false);
    QoSceneDrawStatic(scene, nullptr);
    const auto a = Pushed(lit), b = Pushed(alt), c = Pushed(plain);
    ASSERT_EQ(a.size(), 1u + 2 + 2 + 2);  // the lightmap, then three objects
    EXPECT_EQ(a[0].code, kQoCmdLightmapB);
    EXPECT_EQ(a[0].data, &s.lightmapData);
    EXPECT_EQ(a[3].code, kQoCmdWorld) << "the second object reuses the lightmap";
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].code, kQoCmdLightmapA);
    EXPECT_EQ(c.size(), 2u) << "lightmaps off for the material";
    NewFrame();
    QoSceneDrawStatic(scene, nullptr);
    EXPECT_EQ(Pushed(lit)[0].code, kQoCmdLightmapB) << "a new frame pushes it again";
}

TEST_F(SceneDraws, StaticFlagsAndZones) {
    StaticScene s;
    s.materials.push_back(QoMtlCreate(-1, 0));
    s.Add(30, {}, kQoStaticEnabled, 0);                         // 0: zone bit set
    s.Add(30, {}, kQoStaticEnabled, 0);                         // 1: zone bit clear
    s.Add(30, {}, kQoStaticEnabled | kQoStaticAlwaysDrawn, 0);  // 2: zone bit clear
    s.Add(30, {}, kQoStaticEnabled | kQoStaticNeverDrawn, 0);   // 3
    s.Add(30, {}, 0, 0);                                        // 4: not enabled
    s.Add(-30, {}, kQoStaticEnabled, 0);                        // 5: behind the camera
    QoScene* scene = s.Finish(false);
    const uint32_t bits[1] = {0x1 | 0x8 | 0x10 | 0x20};
    QoSceneZoneRecord zones{kQoZoneRecordHasData, 0, nullptr, nullptr, bits, 6};
    QoSceneDrawStatic(scene, &zones);
    auto pushed = Pushed(s.materials[0]);
    ASSERT_EQ(pushed.size(), 4u);
    EXPECT_EQ(pushed[1].data, &s.meshData[0]);
    EXPECT_EQ(pushed[3].data, &s.meshData[2]);
    NewFrame();
    QoSceneZoneCullingEnabled = 0;
    QoSceneDrawStatic(scene, &zones);
    EXPECT_EQ(Pushed(s.materials[0]).size(), 6u) << "zone culling off";
}

TEST_F(SceneDraws, StaticTablesOutOfRangeDrawNothingAndStop) {
    StaticScene s;
    s.materials.push_back(QoMtlCreate(-1, 0));
    s.Add(30, {}, kQoStaticEnabled, 0);
    s.Add(30, {}, kQoStaticEnabled, 0);
    s.Add(30, {}, kQoStaticEnabled, 0);
    QoScene* scene = s.Finish(false);
    s.commandIndices[0] = 0;        // no world command before it
    s.commandIndices[1] = 9999;     // outside the table
    s.materialIndices[2] = 7;       // outside the materials
    s.levels[0].lightmap = 0xFFFF;  // lightmap outside the table
    s.materials[0]->inputs.options[2] = 0x4;
    s.distances.back() = 5.0f;  // the last object has no terminator
    scene->draw->statics.distances = s.distances.data();
    QoSceneDrawStatic(scene, nullptr);
    EXPECT_TRUE(Pushed(s.materials[0]).empty());
    s.levels.resize(1);  // levels fewer than entries
    scene->draw->statics.levelCount = 1;
    s.commandIndices[1] = 4;
    s.distances.back() = 0.0f;
    QoSceneDrawStatic(scene, nullptr);
    EXPECT_TRUE(Pushed(s.materials[0]).empty());
    QoSceneDrawStatic(nullptr, nullptr);
}

// A scene of instances, each showing mesh part 0 with material 0 or 1.
struct InstanceScene {
    QoScene scene{};
    QoSceneDrawBlock draw{};
    QoMaterial* materials[2] = {};
    uint16_t partMaterials[2] = {0, 1};
    QoSceneMeshPart parts[2] = {{0, 1, &partMaterials[0]}, {0, 1, &partMaterials[1]}};
    QoSceneMesh mesh{};
    int renderMeshStandIn = 0;
    QoSceneInstance instances[4]{};
    uint8_t renderState[kQoSceneRenderStateSize] = {};

    InstanceScene() {
        materials[0] = QoMtlCreate(-1, 0);
        materials[1] = QoMtlCreate(-1, 0);
        mesh.renderMesh = reinterpret_cast<QoRenderMesh*>(&renderMeshStandIn);
        for (int i = 0; i < 4; ++i) {
            QoSceneInstance& in = instances[i];
            QoMtxSetIdentity(&in.matrix);
            QoMtxSetIdentity(&in.baseMatrix);
            in.baseMatrix.m[3][2] = 30.0f + float(i);
            in.boundsMin = {-0.5f, -0.5f, -0.5f};
            in.boundsMax = {0.5f, 0.5f, 0.5f};
            in.flags = kQoInstanceVisible;
            in.visibilityIndex = i;
            in.meshParts = &parts[i & 1];
            in.meshPartCount = 1;
        }
        draw.instances = instances;
        draw.instanceCount = 4;
        draw.meshes = &mesh;
        draw.meshCount = 1;
        draw.renderState = renderState;
        scene.draw = &draw;
        scene.materials = materials;
        scene.materialCount = 2;
    }
    QoHSpecial Handle(int i) { return {&scene, nullptr, &instances[i]}; }
};

TEST_F(SceneDraws, SpecialDrawChecksTheHandleAndPushesWorldAndMesh) {
    InstanceScene s;
    QoMtx m = s.instances[0].baseMatrix;
    QoHSpecial noInstance = {&s.scene, nullptr, nullptr};
    QoHSpecial noScene = {nullptr, nullptr, &s.instances[0]};
    EXPECT_EQ(QoSpecialDraw(nullptr, &m, 0), 0);
    EXPECT_EQ(QoSpecialDraw(&noInstance, &m, 0), 0);
    EXPECT_EQ(QoSpecialDraw(&noScene, &m, 0), 0);
    EXPECT_EQ(QoSpecialDrawPrev(&noInstance, &m, &m), 0);
    EXPECT_EQ(QoSpecialDrawFull(&noInstance, &m, &m, nullptr, 0, nullptr), 0);
    EXPECT_EQ(QoSpecialDrawAt(&noInstance, &m), 0);
    EXPECT_EQ(s.materials[0]->renderList->list.count, 0);

    QoHSpecial h = s.Handle(0);
    ASSERT_EQ(QoSpecialDraw(&h, &m, 0), 1);
    auto pushed = Pushed(s.materials[0]);
    ASSERT_GE(pushed.size(), 2u);
    EXPECT_EQ(pushed[pushed.size() - 2].code, kQoCmdWorldPrev);
    EXPECT_EQ(pushed.back().code, kQoCmdDrawMesh);
    EXPECT_EQ(pushed.back().data, s.mesh.renderMesh);
    const auto* world = static_cast<const QoWorldPrevRecord*>(pushed[pushed.size() - 2].data);
    EXPECT_EQ(world->current.m[2][3], 30.0f) << "transposed";
    EXPECT_EQ(world->current.m[3][3], 1.0f);
    EXPECT_TRUE(Pushed(s.materials[1]).empty());

    // With a previous matrix and a fade.
    QoMtx prev = m;
    prev.m[3][2] = 29.0f;
    const float fade = 1.5f;
    ASSERT_EQ(QoSpecialDrawFull(&h, &prev, &m, &fade, 0, nullptr), 1);
    pushed = Pushed(s.materials[0]);
    world = static_cast<const QoWorldPrevRecord*>(pushed[pushed.size() - 2].data);
    EXPECT_EQ(world->previous.m[2][3], 29.0f);
    EXPECT_EQ(world->current.m[3][3], 1.0f) << "clamped";

    // At: the instance's matrix times the given one.
    QoMtx shift;
    QoMtxSetIdentity(&shift);
    shift.m[3][0] = 2.0f;
    ASSERT_EQ(QoSpecialDrawAt(&h, &shift), 1);
    pushed = Pushed(s.materials[0]);
    world = static_cast<const QoWorldPrevRecord*>(pushed[pushed.size() - 2].data);
    EXPECT_EQ(world->current.m[0][3], 2.0f);
    EXPECT_EQ(world->current.m[2][3], 30.0f);
}

TEST_F(SceneDraws, ObjectDrawVisibility) {
    InstanceScene s;
    uint8_t visibility[4] = {0, 0x80, 0, 0};
    QoSceneInstanceInfo info{};
    info.visibility = visibility;
    info.visibilityCount = 4;
    s.scene.instanceInfo = &info;
    QoHSpecial h0 = s.Handle(0), h1 = s.Handle(1);
    QoMtx behind = s.instances[0].baseMatrix;
    behind.m[3][2] = -30.0f;
    EXPECT_EQ(QoSpecialDraw(&h0, &behind, 0), 0) << "behind the camera";
    EXPECT_EQ(QoSpecialDraw(&h1, nullptr, 0), 0) << "visibility byte bit 7";
    QoRndrForceVisibility(1, 1);
    EXPECT_EQ(QoSpecialDraw(&h0, &behind, 0), 1) << "forced visible";
    QoRndrForceVisibility(1, 0);
    EXPECT_EQ(QoSpecialDraw(&h0, nullptr, 0), 0) << "forced hidden";
    QoRndrForceVisibility(0, 0);
    EXPECT_EQ(QoSpecialDraw(&h0, nullptr, 0), 1);
}

TEST_F(SceneDraws, ObjectDrawIntoTheCurrentPrivateList) {
    InstanceScene s;
    QoRenderList* list = QoRenderListOpen();
    ASSERT_NE(list, nullptr);
    QoHSpecial h0 = s.Handle(0), h2 = s.Handle(2), h1 = s.Handle(1);
    ASSERT_EQ(QoSpecialDraw(&h0, nullptr, 0), 1);
    ASSERT_EQ(QoSpecialDraw(&h2, nullptr, 0), 1);
    ASSERT_EQ(QoSpecialDraw(&h1, nullptr, 0), 1);
    std::vector<uint8_t> codes;
    for (int32_t i = 0; i < list->list.count; ++i)
        if (list->list.current[i].code != kQoCmdLightSet &&
            list->list.current[i].code != kQoCmdLighting)
            codes.push_back(list->list.current[i].code);
    const std::vector<uint8_t> expected = {kQoCmdMaterial,  kQoCmdWorldPrev, kQoCmdDrawMesh,
                                           kQoCmdWorldPrev, kQoCmdDrawMesh,  kQoCmdMaterial,
                                           kQoCmdWorldPrev, kQoCmdDrawMesh};
    EXPECT_EQ(codes, expected) << "the material is set only when it changes";
    EXPECT_EQ(s.materials[0]->renderList->list.count, 0);
}

TEST_F(SceneDraws, SceneDrawLayersVisibilityTintAndState) {
    InstanceScene s;
    QoSceneSetLayerVisible(0, 1);
    s.instances[1].flags = kQoInstanceVisible | (1u << kQoInstanceLayerShift);  // layer 1 off
    s.instances[2].flags = 0;                                                   // hidden
    s.instances[3].flags = kQoInstanceVisible | kQoInstanceFading | (51u << kQoInstanceFadeShift);
    for (uint8_t& b : QoSceneRenderStateTemplate)
        b = 0xAB;
    const int32_t changes = QoRndrStateRec.changeCount;
    EXPECT_EQ(QoSceneDraw(&s.scene), 2);
    EXPECT_EQ(s.renderState[0], 0);
    EXPECT_EQ(s.renderState[23], 0);
    EXPECT_EQ(s.renderState[24], 0xAB) << "six words cleared, the rest from the template";
    EXPECT_EQ(Pushed(s.materials[0]).size(), 2u);
    EXPECT_EQ(Pushed(s.materials[1]).size(), 2u);
    EXPECT_GT(QoRndrStateRec.changeCount, changes);
    EXPECT_EQ(QoRndrStateRec.fadeMode, 0) << "the fading instance's tint is reset";
    EXPECT_EQ(QoSceneDraw(&s.scene), 2) << "without a zone record a scene may draw again";
    QoSceneSetLayerVisible(1, 1);
    EXPECT_EQ(QoSceneDrawPlain(&s.scene), 3);

    // An animated instance is drawn at its animation's matrix.
    QoMtx animated = s.instances[0].baseMatrix;
    animated.m[3][2] = 40.0f;
    s.instances[0].anim = &animated;
    s.instances[1].flags = s.instances[3].flags = 0;
    EXPECT_EQ(QoSceneDrawPlain(&s.scene), 1);
    const auto last = Pushed(s.materials[0]);
    ASSERT_GE(last.size(), 2u);
    EXPECT_EQ(static_cast<const QoWorldPrevRecord*>(last[last.size() - 2].data)->current.m[2][3],
              40.0f);

    s.scene.drawFlags = kQoSceneNoInstances;
    EXPECT_EQ(QoSceneDraw(&s.scene), 0);
    EXPECT_EQ(QoSceneDrawPlain(&s.scene), 1);
    s.scene.drawFlags = kQoSceneDrawn;
    EXPECT_EQ(QoSceneDraw(&s.scene), 0) << "drawn this frame";
    s.scene.drawFlags = 0;
    QoSceneDrawEnabled = 0;
    EXPECT_EQ(QoSceneDraw(&s.scene), 0);
    EXPECT_EQ(QoSceneDraw(nullptr), 0);
    EXPECT_EQ(QoSceneDrawPlain(nullptr), 0);
}

TEST_F(SceneDraws, FadedInstanceDraw) {
    InstanceScene s;
    QoHSpecial h = s.Handle(0);
    EXPECT_EQ(QoRndrDrawInstanceFaded(&h, nullptr, 0.0f), 0);
    EXPECT_EQ(QoRndrDrawInstanceFaded(&h, nullptr, -1.0f), 0);
    EXPECT_EQ(QoRndrDrawInstanceFaded(nullptr, nullptr, 0.5f), 0);
    EXPECT_TRUE(Pushed(s.materials[0]).empty());
    const int32_t changes = QoRndrStateRec.changeCount;
    EXPECT_EQ(QoRndrDrawInstanceFaded(&h, nullptr, 1.0f), 1);
    EXPECT_EQ(QoRndrStateRec.changeCount, changes) << "a plain draw";
    EXPECT_EQ(QoRndrDrawInstanceFaded(&h, nullptr, 0.5f), 1);
    EXPECT_EQ(QoRndrStateRec.changeCount, changes + 2);
    EXPECT_EQ(QoRndrStateRec.fadeMode, 0);
    EXPECT_EQ(QoRndrStateRec.fadeAlpha, 0.5f);
    EXPECT_EQ(QoRndrDrawFlags & 1u, 0u);
    EXPECT_EQ(QoRndrFadeActive, 0);
    EXPECT_EQ(Pushed(s.materials[0]).size(), 4u);
}

}  // namespace

namespace {

TEST_F(SceneDraws, SetCameraAddsTheLightSlotsUnlessTheViewIsLocked) {
    QoDynamicLight lights[4];
    for (QoDynamicLight& l : lights) {
        l.lightType = kQoLightPoint;
        l.position = {0, 0, 10};
        l.range = 5;
        l.diffuse[0] = l.specular[0] = 1;
    }
    QoRndrLightSlots[0] = {1, 0, &lights[0]};
    QoRndrLightSlots[1] = {1, 1, &lights[1]};  // excluded
    QoRndrLightSlots[2] = {0, 0, &lights[2]};  // not active
    QoRndrLightSlots[3] = {1, 0, nullptr};
    QoRndrLightSlots[31] = {1, 0, &lights[3]};
    QoViewResetForTests();
    EXPECT_EQ(QoRndrSetCamera(nullptr, &camera, 0), QoCameraCurrent);
    ASSERT_EQ(QoViews[0].listCounts[0], 2);
    EXPECT_EQ(QoViews[0].lists[0][0], static_cast<QoLight*>(&lights[0]));
    EXPECT_EQ(QoViews[0].lists[0][1], static_cast<QoLight*>(&lights[3]));
    QoViewResetForTests();
    QoRndrViewLocked = 1;
    EXPECT_EQ(QoRndrSetCamera(nullptr, &camera, 0), QoCameraCurrent);
    EXPECT_EQ(QoViews[0].listCounts[0], 0);
    EXPECT_EQ(QoRndrSetCamera(nullptr, nullptr, 0), nullptr);
}

TEST_F(SceneDraws, WhichMaterialsEnterTheShadowLists) {
    QoMaterial m{};
    const struct {
        uint8_t shadows;
        int32_t depthMode;
        uint32_t flags;
        bool casts;
    } cases[] = {{1, 0, 0, true},  {1, 2, 0, true},     {1, 1, 0, false},
                 {1, 3, 0, false}, {1, 0, 0x80, false}, {0, 0, 0, false}};
    for (const auto& c : cases) {
        QoLightSettings.shadowsEnabled = c.shadows;
        QoMtlSetDepthMode(&m, c.depthMode);
        EXPECT_EQ(QoObjectDrawCasts(&m, c.flags), c.casts) << c.depthMode << " " << c.flags;
    }
    EXPECT_FALSE(QoObjectDrawCasts(nullptr, 0));
}

}  // namespace
