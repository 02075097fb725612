// The scene draws: the static-object pass, the object and special draws, the
// whole-scene draws, the faded instance draw and the current camera.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoirradiance.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qolightstack.h"
#include "davade/qo3d/qoocclusion.h"
#include "davade/qo3d/qopostservices.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qosceneservices.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qomath/qomtx.h"

#include <cmath>
#include <vector>

namespace {

// What the lighting sync gives a list before its draws: the light set, the
// camera block, the fog and the fade.
bool SceneDrawSyncCode(uint8_t code) {
    // Pushed and InstDrawCommands both leave these codes out, so the tests can count draw commands
    // without knowing how much lighting was sent. A new kind of lighting command has to be added
    // here, or the expected counts no longer hold. A test that is about lighting has to read the
    // raw list.
    return code == kQoCmdLightSet || code == kQoCmdView || code == kQoCmdLighting ||
           code == kQoCmdFade;
}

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
        // This command only takes up place 0. A lightmap value is halved to get its command
        // number, so value 2 finds the lightmap at 1, and values 0 and 1 mean no lightmap.
        commands.push_back({kQoCmdOverrideRecord, kQoCmdKindSkip, {0, 0}, 0, nullptr});
        commands.push_back({kQoCmdLightmapB, kQoCmdKindCall, {0, 0}, 0, &lightmapData});
        // Commands and levels keep pointers to elements of these vectors, so the vectors must not
        // move while objects are added. There is room for 64 level entries in all, counting the
        // closing one of each object.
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
        // The box is stored as its centre, then half its size: an object at z 30 reaches from 29.5
        // to 30.5.
        bounds.push_back({0, 0, z, 0});
        bounds.push_back({0.5f, 0.5f, 0.5f, 0});
        if (fadeA >= 0) {
            fades.push_back(fadeA);
            fades.push_back(fadeB);
        } else {
            // An object without fade distances still gets a pair of zeros, because the fades are
            // found by the object's position in the table.
            fades.push_back(0);
            fades.push_back(0);
        }
        // The closing 0 is a level of its own, the one used nearest to the camera. Thresholds
        // {400, 100} make three levels, and an empty list makes one.
        thresholds.push_back(0.0f);
        for (float t : thresholds) {
            distances.push_back(t);
            drawDistances.push_back(90.0f);
            QoMtx m;
            QoMtxSetIdentity(&m);
            matrices.push_back(m);
            commands.push_back({kQoCmdWorld, kQoCmdKindCall, {0, 0}, 0, &matrices.back()});
            // The address of the data tells the levels apart, and it repeats after 16 levels.
            const int n = int(levels.size()) % 16;
            commands.push_back({kQoCmdDrawMesh, kQoCmdKindCall, {0, 0}, 0, &meshData[n]});
            materialIndices.push_back(material);
            // The level names its draw command only. The world command has to stand directly
            // before it, since the draw takes the matrix from there.
            commandIndices.push_back(uint32_t(commands.size() - 1));
            levels.push_back({1, lightmap, &materialIndices.back(), &commandIndices.back()});
        }
    }
    // Call this after the last Add, because it hands out the vectors' current addresses and sizes.
    // Elements changed later are seen by the draws; a vector that grows has to be handed over
    // again.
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

    // The order matters: state is reset first, then the render buffer is given, and the materials
    // are started after that. Tests create their scenes in the test body, since these call
    // QoMtlCreate. The camera sees 90 degrees (1.5707964 radians) from distance 1 to 100, which
    // covers the objects placed around z 30.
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
    // Run both before and after a test, because the tests set global switches such as forced
    // visibility and zone culling and mostly leave them as they are.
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
        QoSceneServicesResetForTests();
        QoIrradianceResetForTests();
        QoRndrLightingStackResetForTests();
    }
    // The camera at z, looking along +z.
    void CameraAt(float z) {
        // Changing the matrix is not enough; the camera is made current again so that the
        // following draws work with the new position.
        camera.mtx.m[3][2] = z;
        QoRndrSetCamera(nullptr, &camera, 0);
    }
    // The commands of a material's list after its opening 128 and 135, but
    // for the lighting the list is brought up to date with.
    static std::vector<QoDrawCmd> Pushed(QoMaterial* m) {
        std::vector<QoDrawCmd> out;
        // A material whose list has received nothing may have no commands at all, hence the test
        // on the pointer. The result is a copy of the commands, but their data still points to the
        // records made for this frame.
        const QoDrawList& l = m->renderList->list;
        for (int32_t i = 2; l.current && i < l.count; ++i)
            if (!SceneDrawSyncCode(l.current[i].code))
                out.push_back(l.current[i]);
        return out;
    }
    static void NewFrame() {
        // Without this step, draws add up in the same lists. Tests that skip it read the newest
        // commands from the end, or at a later index.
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
        // The function takes the squared distance but plain limits. Between them the fade is (b -
        // d) / (b - a): for 15 within 10 and 20 that is 5 / 10 = 0.5, and with the limits swapped
        // it is -5 / -10 = 0.5. Equal limits would divide by zero, so they act as a step: 1 up to
        // the limit, 0 beyond.
        const float f = QoFadeByDistance(c.d * c.d, c.a, c.b);
        EXPECT_FALSE(std::isnan(f));
        EXPECT_FLOAT_EQ(f, c.fade) << c.d << " " << c.a << " " << c.b;
    }
}

TEST_F(SceneDraws, StaticLevelOfDetailFollowsTheThresholds) {
    StaticScene s;
    s.materials.push_back(QoMtlCreate(-1, 0));
    // Thresholds are squared distances, tried from the farthest down. At 25 the square 625 is
    // above 400 and gives level 0; at 15, 225 is above 100 and gives level 1; at 5, 25 reaches
    // only the closing 0 and gives level 2.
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
        // Without a fade the list refers to the scene's own matrix, so that matrix has to stay in
        // place until the list has been used.
        EXPECT_EQ(pushed[0].data, &s.matrices[c.level]);
        EXPECT_EQ(pushed[1].data, &s.meshData[c.level]) << c.cameraZ;
        // Only material 0 was drawn, and bit 0 records that.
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
        // The fade travels in the matrix's last element. The draw must write it to a copy: written
        // to the scene's matrix it would still be there in the next frame and for other views.
        EXPECT_FLOAT_EQ(static_cast<const QoMtx*>(pushed[0].data)->m[3][3], c.fade);
        EXPECT_EQ(s.matrices[0].m[3][3], 1.0f);
    }
}

TEST_F(SceneDraws, StaticLightmapIsPushedOncePerMaterialAndValue) {
    StaticScene s;
    QoMaterial* lit = QoMtlCreate(-1, 0);
    // This option bit turns lightmaps on for the material. The second material has a further bit
    // that selects the other lightmap command, and the third has neither.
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
    // Seven commands: one lightmap, then a world and a draw command for each of the three objects
    // using this material. The object with value 1 draws without changing the lightmap.
    ASSERT_EQ(a.size(), 1u + 2 + 2 + 2);  // the lightmap, then three objects
    EXPECT_EQ(a[0].code, kQoCmdLightmapB);
    EXPECT_EQ(a[0].data, &s.lightmapData);
    EXPECT_EQ(a[3].code, kQoCmdWorld) << "the second object reuses the lightmap";
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].code, kQoCmdLightmapA);
    EXPECT_EQ(c.size(), 2u) << "lightmaps off for the material";
    // The lists start empty in a new frame, so what was remembered about the lightmap last set has
    // to be forgotten with them.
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
    // Bits 0, 3, 4 and 5 are set. Objects 3 to 5 thus pass the zone test, and each must be turned
    // away for its own reason. Object 2 has no bit and is drawn through its flag alone.
    const uint32_t bits[1] = {0x1 | 0x8 | 0x10 | 0x20};
    QoSceneZoneRecord zones{kQoZoneRecordHasData, 0, nullptr, nullptr, bits, 6};
    QoSceneDrawStatic(scene, &zones);
    auto pushed = Pushed(s.materials[0]);
    // Objects 0 and 2 remain, with two commands each. Once zone culling is off, object 1 joins
    // them and the count is 6.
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
    // Every object gets an entry that leads outside a table, so the whole draw should pass them
    // over and leave the material's list empty.
    s.commandIndices[0] = 0;        // no world command before it
    s.commandIndices[1] = 9999;     // outside the table
    s.materialIndices[2] = 7;       // outside the materials
    s.levels[0].lightmap = 0xFFFF;  // lightmap outside the table
    s.materials[0]->inputs.options[2] = 0x4;
    // Without its closing 0, the search for the object's level has to end at the length of the
    // table.
    s.distances.back() = 5.0f;  // the last object has no terminator
    scene->draw->statics.distances = s.distances.data();
    QoSceneDrawStatic(scene, nullptr);
    EXPECT_TRUE(Pushed(s.materials[0]).empty());
    // The index spoiled for the second object is put back in range, but its level is now beyond
    // the only one left. The first object still has its bad command number.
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
    // Even instances use part 0 with material 0, and odd ones part 1 with material 1. Both parts
    // show mesh 0, so the instances differ by material and by position, from z 30 to z 33. The
    // members point at each other, so an InstanceScene must not be copied.
    uint16_t partMaterials[2] = {0, 1};
    QoSceneMeshPart parts[2] = {{0, 1, &partMaterials[0]}, {0, 1, &partMaterials[1]}};
    QoSceneMesh mesh{};
    int renderMeshStandIn = 0;
    QoSceneInstance instances[4]{};
    uint8_t renderState[kQoSceneRenderStateSize] = {};

    InstanceScene() {
        materials[0] = QoMtlCreate(-1, 0);
        materials[1] = QoMtlCreate(-1, 0);
        // The tests only compare this address to see which mesh was drawn.
        mesh.renderMesh = reinterpret_cast<QoRenderMesh*>(&renderMeshStandIn);
        for (int i = 0; i < 4; ++i) {
            QoSceneInstance& in = instances[i];
            // Placed as a loaded scene places it: its own matrix, and the
            // base matrix its animation starts from, alike.
            QoMtxSetIdentity(&in.matrix);
            in.matrix.m[3][2] = 30.0f + float(i);
            in.baseMatrix = in.matrix;
            in.boundsMin = {-0.5f, -0.5f, -0.5f};
            in.boundsMax = {0.5f, 0.5f, 0.5f};
            in.flags = kQoInstanceVisible;
            // This number picks the instance's entry in the tables of QoSceneInstanceInfo, such as
            // visibility bytes, fade ranges and draw distances.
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
    // A draw needs a handle, a scene and an instance. If one is missing it returns 0 and leaves
    // the list untouched, not even opened with a material.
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
    // Only the last two commands are looked at here, since the draws in this test add up in one
    // frame.
    ASSERT_GE(pushed.size(), 2u);
    EXPECT_EQ(pushed[pushed.size() - 2].code, kQoCmdWorldPrev);
    EXPECT_EQ(pushed.back().code, kQoCmdDrawMesh);
    EXPECT_EQ(pushed.back().data, s.mesh.renderMesh);
    const auto* world = static_cast<const QoWorldPrevRecord*>(pushed[pushed.size() - 2].data);
    // The scene keeps the translation in row 3 and the draw record keeps it in column 3, so
    // m[3][2] is found at m[2][3].
    EXPECT_EQ(world->current.m[2][3], 30.0f) << "transposed";
    EXPECT_EQ(world->current.m[3][3], 1.0f);
    EXPECT_TRUE(Pushed(s.materials[1]).empty());

    // With a previous matrix and a fade.
    QoMtx prev = m;
    prev.m[3][2] = 29.0f;
    // A fade above 1 is held to 1 before it goes into the matrix's last element.
    const float fade = 1.5f;
    ASSERT_EQ(QoSpecialDrawFull(&h, &prev, &m, &fade, 0, nullptr), 1);
    pushed = Pushed(s.materials[0]);
    world = static_cast<const QoWorldPrevRecord*>(pushed[pushed.size() - 2].data);
    EXPECT_EQ(world->previous.m[2][3], 29.0f);
    EXPECT_EQ(world->current.m[3][3], 1.0f) << "clamped";

    // At: the instance's matrix times the given one.
    QoMtx shift;
    QoMtxSetIdentity(&shift);
    // The shift is an identity moved by 2 along x, so the product keeps the instance's z of 30 and
    // gains an x of 2.
    shift.m[3][0] = 2.0f;
    ASSERT_EQ(QoSpecialDrawAt(&h, &shift), 1);
    pushed = Pushed(s.materials[0]);
    world = static_cast<const QoWorldPrevRecord*>(pushed[pushed.size() - 2].data);
    EXPECT_EQ(world->current.m[0][3], 2.0f);
    EXPECT_EQ(world->current.m[2][3], 30.0f);
}

TEST_F(SceneDraws, ObjectDrawVisibility) {
    InstanceScene s;
    // Bit 7 of an entry hides its instance. Only entry 1 has it, so handle 1 fails even at a place
    // in front of the camera.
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
    // The first argument switches forcing on, and the second is the answer then given. Forcing
    // overrides the view test in both directions, so it has to be switched off again for the last
    // check. A null matrix means the instance's own.
    QoRndrForceVisibility(1, 1);
    EXPECT_EQ(QoSpecialDraw(&h0, &behind, 0), 1) << "forced visible";
    QoRndrForceVisibility(1, 0);
    EXPECT_EQ(QoSpecialDraw(&h0, nullptr, 0), 0) << "forced hidden";
    QoRndrForceVisibility(0, 0);
    EXPECT_EQ(QoSpecialDraw(&h0, nullptr, 0), 1);
}

TEST_F(SceneDraws, ObjectDrawIntoTheCurrentPrivateList) {
    InstanceScene s;
    // While a private list is open, draws go there instead of into each material's list, which is
    // why the material's own count is still 0 at the end.
    QoRenderList* list = QoRenderListOpen();
    ASSERT_NE(list, nullptr);
    QoHSpecial h0 = s.Handle(0), h2 = s.Handle(2), h1 = s.Handle(1);
    ASSERT_EQ(QoSpecialDraw(&h0, nullptr, 0), 1);
    ASSERT_EQ(QoSpecialDraw(&h2, nullptr, 0), 1);
    ASSERT_EQ(QoSpecialDraw(&h1, nullptr, 0), 1);
    std::vector<uint8_t> codes;
    for (int32_t i = 0; i < list->list.count; ++i)
        if (!SceneDrawSyncCode(list->list.current[i].code))
            codes.push_back(list->list.current[i].code);
    // The first two instances share material 0 and need one material command between them. The
    // third uses material 1 and needs a new one: 3 + 2 + 3 = 8 commands.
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
    // Level 51 stands for 51 / 255 = 0.2. This instance is on layer 0, so it is drawn with a tint
    // that must not carry over to later draws.
    s.instances[3].flags = kQoInstanceVisible | kQoInstanceFading | (51u << kQoInstanceFadeShift);
    for (uint8_t& b : QoSceneRenderStateTemplate)
        b = 0xAB;
    const int32_t changes = QoRndrStateRec.changeCount;
    // Instances 0 and 3 are drawn. Instance 1 is on a layer that is off, and instance 2 is hidden.
    EXPECT_EQ(QoSceneDraw(&s.scene), 2);
    EXPECT_EQ(s.renderState[0], 0);
    EXPECT_EQ(s.renderState[23], 0);
    EXPECT_EQ(s.renderState[24], 0xAB) << "six words cleared, the rest from the template";
    EXPECT_EQ(Pushed(s.materials[0]).size(), 2u);
    EXPECT_EQ(Pushed(s.materials[1]).size(), 2u);
    EXPECT_GT(QoRndrStateRec.changeCount, changes);
    EXPECT_EQ(QoRndrStateRec.fadeMode, 0) << "the fading instance's tint is reset";
    EXPECT_EQ(QoSceneDraw(&s.scene), 2) << "without a zone record a scene may draw again";
    // With layer 1 switched on, instance 1 joins the two others, and the plain draw returns 3.
    QoSceneSetLayerVisible(1, 1);
    EXPECT_EQ(QoSceneDrawPlain(&s.scene), 3);

    // An animated instance is drawn at its animation's matrix.
    QoMtx animated = s.instances[0].baseMatrix;
    animated.m[3][2] = 40.0f;
    // The animation's matrix takes the place of the instance's own, so z becomes 40 although the
    // instance's own matrix still says 30.
    s.instances[0].anim = &animated;
    s.instances[1].flags = s.instances[3].flags = 0;
    EXPECT_EQ(QoSceneDrawPlain(&s.scene), 1);
    const auto last = Pushed(s.materials[0]);
    ASSERT_GE(last.size(), 2u);
    EXPECT_EQ(static_cast<const QoWorldPrevRecord*>(last[last.size() - 2].data)->current.m[2][3],
              40.0f);

    // QoSceneDraw obeys this flag and draws nothing, while QoSceneDrawPlain still draws the one
    // visible instance.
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
    // A fade of 0 or less returns 0 before anything is pushed. The same goes for a null handle.
    EXPECT_EQ(QoRndrDrawInstanceFaded(&h, nullptr, 0.0f), 0);
    EXPECT_EQ(QoRndrDrawInstanceFaded(&h, nullptr, -1.0f), 0);
    EXPECT_EQ(QoRndrDrawInstanceFaded(nullptr, nullptr, 0.5f), 0);
    EXPECT_TRUE(Pushed(s.materials[0]).empty());
    const int32_t changes = QoRndrStateRec.changeCount;
    EXPECT_EQ(QoRndrDrawInstanceFaded(&h, nullptr, 1.0f), 1);
    EXPECT_EQ(QoRndrStateRec.changeCount, changes) << "a plain draw";
    EXPECT_EQ(QoRndrDrawInstanceFaded(&h, nullptr, 0.5f), 1);
    // Two state changes: the fade is set before the draw and taken back after it. A full fade of 1
    // needs neither, so the count did not move above.
    EXPECT_EQ(QoRndrStateRec.changeCount, changes + 2);
    EXPECT_EQ(QoRndrStateRec.fadeMode, 0);
    EXPECT_EQ(QoRndrStateRec.fadeAlpha, 0.5f);
    EXPECT_EQ(QoRndrDrawFlags & 1u, 0u);
    EXPECT_EQ(QoRndrFadeActive, 0);
    // Two draws went through, each with a world and a mesh command.
    EXPECT_EQ(Pushed(s.materials[0]).size(), 4u);
}

}  // namespace

namespace {

// Four lit point lights of a fresh pool, ten units ahead.
void PoolPointLights(QoDynamicLight* (&lights)[4]) {
    // The pool is emptied first so that the four records come out in a known order. A failed
    // ASSERT only leaves this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop
    // as well.
    QoDynamicLightPoolResetForTests();
    for (QoDynamicLight*& l : lights) {
        l = FreeDynamicLightRecord();
        ASSERT_NE(l, nullptr);
        l->lightType = kQoLightPoint;
        l->position = {0, 0, 10};
        l->range = 5;
        l->diffuse[0] = l->specular[0] = 1;
    }
}

TEST_F(SceneDraws, SetCameraAddsThePoolsLightsUnlessTheViewIsLocked) {
    QoDynamicLight* lights[4];
    ASSERT_NO_FATAL_FAILURE(PoolPointLights(lights));
    lights[1]->enabled = 0;            // switched off
    QoDynamicLightRelease(lights[2]);  // back in the pool
    QoDynamicLight* first = lights[0];
    QoDynamicLight* last = lights[3];
    // SetUp has already made a camera current, so the view's lists are emptied before the call
    // under test.
    QoViewResetForTests();
    EXPECT_EQ(QoRndrSetCamera(nullptr, &camera, 0), QoCameraCurrent);
    // Lights 0 and 3 remain, in the pool's order. The list keeps QoLight pointers, so the expected
    // ones are converted before comparing.
    ASSERT_EQ(QoViews[0].listCounts[0], 2);
    EXPECT_EQ(QoViews[0].lists[0][0], static_cast<QoLight*>(first));
    EXPECT_EQ(QoViews[0].lists[0][1], static_cast<QoLight*>(last));
    QoViewResetForTests();
    // With the view locked the camera is still made current, but the view's lists are left as they
    // are. A null camera returns null.
    QoRndrViewLocked = 1;
    EXPECT_EQ(QoRndrSetCamera(nullptr, &camera, 0), QoCameraCurrent);
    EXPECT_EQ(QoViews[0].listCounts[0], 0);
    EXPECT_EQ(QoRndrSetCamera(nullptr, nullptr, 0), nullptr);
    QoDynamicLightPoolResetForTests();
}

// The lights handed over for the frame come first in the view's list, in
// the order they were handed; a switched-off one stays out; another view's
// list is not this view's.
TEST_F(SceneDraws, SetCameraTakesTheViewsDeferredLightsFirst) {
    QoDynamicLight* lights[4];
    ASSERT_NO_FATAL_FAILURE(PoolPointLights(lights));
    lights[2]->enabled = 0;
    QoViewResetForTests();
    // A null light and a list number outside the range, on either side, are refused and change
    // nothing.
    EXPECT_FALSE(QoDeferredListAddLight(0, nullptr));
    EXPECT_FALSE(QoDeferredListAddLight(kQoDeferredLightLists, lights[0]));
    EXPECT_FALSE(QoDeferredListAddLight(-1, lights[0]));
    // Light 3 comes twice but is listed once, so the count is 3. Light 2 is switched off: it is
    // accepted into the deferred list and left out only when the view's list is filled.
    for (int32_t i : {3, 2, 1, 3})
        EXPECT_TRUE(QoDeferredListAddLight(0, lights[i]));
    EXPECT_TRUE(QoDeferredListAddLight(1, lights[0]));
    EXPECT_EQ(QoDeferredLightCount(0), 3) << "a light handed twice is listed once";
    EXPECT_EQ(QoDeferredLightAt(0, 0), static_cast<QoLight*>(lights[3]));
    EXPECT_EQ(QoDeferredLightAt(0, 3), nullptr);
    EXPECT_EQ(QoDeferredLightCount(5), 0);
    EXPECT_EQ(QoRndrSetCamera(nullptr, &camera, 0), QoCameraCurrent);
    // Three entries: 3 and 1 from the deferred list, then 0 from the pool. Lights 3 and 1 are in
    // the pool too, and are not added a second time.
    ASSERT_EQ(QoViews[0].listCounts[0], 3);
    EXPECT_EQ(QoViews[0].lists[0][0], static_cast<QoLight*>(lights[3]));
    EXPECT_EQ(QoViews[0].lists[0][1], static_cast<QoLight*>(lights[1]));
    EXPECT_EQ(QoViews[0].lists[0][2], static_cast<QoLight*>(lights[0])) << "the pool's after";
    // A frame's end keeps what was handed until the next frame hands a
    // light; a frame that hands a list none leaves it empty.
    QoDeferredLightsNextFrame();
    EXPECT_EQ(QoDeferredLightCount(0), 3);
    // The first light handed over in the new frame clears that list's old entries, which takes it
    // from 3 to 1. List 1 keeps its old light until the next frame change, because nothing was
    // handed to it.
    EXPECT_TRUE(QoDeferredListAddLight(0, lights[1]));
    EXPECT_EQ(QoDeferredLightCount(0), 1);
    EXPECT_EQ(QoDeferredLightCount(1), 1) << "not handed yet in this frame";
    QoDeferredLightsNextFrame();
    EXPECT_EQ(QoDeferredLightCount(1), 0);
    EXPECT_EQ(QoDeferredLightCount(0), 1);
    QoDeferredLightsNextFrame();
    EXPECT_EQ(QoDeferredLightCount(0), 0);
    QoViewResetForTests();
    QoDynamicLightPoolResetForTests();
}

TEST_F(SceneDraws, WhichMaterialsEnterTheShadowLists) {
    QoMaterial m{};
    const struct {
        uint8_t shadows;
        int32_t depthMode;
        uint32_t flags;
        // A material casts only with shadows enabled, with depth mode 0 or 2, and without flag
        // 0x80. The last case turns shadows off while everything else would allow it.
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

// Made current, the camera's light pass gives a shadowed spot light its
// shadow view; the scene draws then queue the static objects and the
// instances' parts into it, their boxes growing its caster bounds.
TEST_F(SceneDraws, TheSceneDrawsFillTheCameraLightsShadowViews) {
    QoLightSettings.shadowsEnabled = 1;
    QoLightSettings.shadowMethod = 2;
    QoDynamicLightPoolResetForTests();
    QoDynamicLight* light = FreeDynamicLightRecord();
    ASSERT_NE(light, nullptr);
    light->lightType = kQoLightSpot;
    light->shadowKind = 1;
    light->castsShadows = 1;
    light->direction = {0, 0, 1};
    light->range = 50.0f;
    light->spotNear = 1.0f;
    light->spotCone = 60.0f;
    light->spotAspect = 1.0f;
    light->shadowFalloffEnd = 100.0f;
    light->diffuse[0] = 1.0f;
    light->intensity = 1.0f;
    QoViewResetForTests();
    // The light's shadow view is made while the camera becomes current, so the light has to be set
    // up fully before this call.
    QoRndrSetCamera(nullptr, &camera, 0);
    ASSERT_EQ(QoLightPassCount(light, 0), 1);
    EXPECT_EQ(QoViewShadowMapLights[0], 1);
    const QoShadowView* pass = light->passes[0][0];

    StaticScene statics;
    statics.materials.push_back(QoMtlCreate(-1, 0));
    statics.Add(10, {}, kQoStaticEnabled, 0);
    QoSceneDraw(statics.Finish(false));
    const QoMaterial* material = statics.materials[0];
    const QoDrawList* casters = light->GetCasterPass(0, material)->lists[0];
    // The three commands are material, world and draw. The draw is command 3 of the static table,
    // after the two fixed commands and the object's world command.
    ASSERT_EQ(casters->count, 3);
    EXPECT_EQ(casters->current[0].data, material);
    EXPECT_EQ(casters->current[2].data, statics.commands[3].data);
    // The object's box is centred at z 10 and reaches 0.5 further, to 10.5. The instances later
    // push this to 33 + 0.5 = 33.5.
    EXPECT_EQ(pass->boundsMax.z, 10.5f);

    InstanceScene instances;
    QoSceneSetLayerVisible(0, 1);
    EXPECT_EQ(QoSceneDraw(&instances.scene), 4);
    EXPECT_EQ(pass->boundsMax.z, 33.5f);
    // Neighbouring instances use different materials, so each one brings its own material command:
    // 3 + 4 * 3 = 15.
    ASSERT_EQ(casters->count, 3 + 4 * 3) << "each instance's part: material, world, mesh";
    EXPECT_EQ(casters->current[3].data, instances.materials[0]);
    EXPECT_EQ(casters->current[4].code, kQoCmdWorldPrev);
    EXPECT_EQ(casters->current[5].data, instances.mesh.renderMesh);
    QoDynamicLightPoolResetForTests();
}

// A drawn instance registers its world box with the view's shadowed lights:
// each object afresh, while a model draw's results are valid its masks.
TEST_F(SceneDraws, DrawnInstancesRegisterTheirBoxesAsCasters) {
    QoLightSettings.shadowsEnabled = 1;
    QoLightSettings.shadowMethod = 2;
    QoDynamicLight light;
    QoDynamicLightReset(&light);
    light.lightType = kQoLightSpot;
    light.shadowKind = 1;
    light.direction = {0, 0, 1};
    light.range = 50.0f;
    light.spotNear = 1.0f;
    light.spotCone = 60.0f;
    light.spotAspect = 1.0f;
    light.shadowFalloffEnd = 100.0f;
    // This light is not from the pool, so its shadow view is built by hand and the light is put
    // into view 0's list directly, in place of what making a camera current would do.
    light.BuildShadowViews();
    ASSERT_EQ(QoLightPassCount(&light, 0), 1);
    const QoShadowView* pass = light.passes[0][0];
    QoViews[0].lists[0][0] = static_cast<QoLight*>(&light);
    QoViews[0].listCounts[0] = 1;
    QoViewShadowMapLights[0] = 1;

    InstanceScene s;
    QoHSpecial h[4] = {s.Handle(0), s.Handle(1), s.Handle(2), s.Handle(3)};
    QoMtx behind = s.instances[2].baseMatrix;
    behind.m[3][2] = -30.0f;
    ASSERT_EQ(QoSpecialDraw(&h[2], &behind, 0), 0);
    // An empty box starts with its minimum above its maximum, so the first caster sets both sides.
    // The refused draw must leave it in that state.
    EXPECT_GT(pass->boundsMin.z, pass->boundsMax.z) << "an object not drawn registers nothing";
    ASSERT_EQ(QoSpecialDraw(&h[0], nullptr, 0), 1);
    EXPECT_EQ(QoLightMaskWord(0), 1u);
    // The first instance stands at z 30, so its box starts at 29.5. The second, at z 31, moves the
    // far side to 31.5.
    EXPECT_EQ(pass->boundsMin.z, 29.5f);
    ASSERT_EQ(QoSpecialDraw(&h[1], nullptr, 0), 1);
    EXPECT_EQ(pass->boundsMax.z, 31.5f);
    // From here on the stored masks are used instead of a new test. The instance at z 33 would
    // otherwise push the far side to 33.5.
    QoViewShadowResultsValid[0] = 1;
    ASSERT_EQ(QoSpecialDraw(&h[3], nullptr, 0), 1);
    EXPECT_EQ(pass->boundsMax.z, 31.5f) << "the model draw's masks answer";

    // The light is a local variable, so the view must let go of it before the test ends and the
    // pointer goes stale.
    QoViewShadowResultsValid[0] = 0;
    QoViewShadowMapLights[0] = 0;
    QoViews[0].listCounts[0] = 0;
}

}  // namespace

// The instance draw: one instance at z 30 with the levels of a table, a
// material and a mesh of its own per level.
namespace {

struct LevelScene : InstanceScene {
    QoMaterial* levelMaterials[3] = {};
    QoMaterial* tableMaterials[5] = {};
    // Places 0 and 1 of the material table stay with the base scene's materials; the three levels
    // use 2, 3 and 4. A number of 5 is thus the first one out of range.
    uint16_t levelMaterialIndices[3] = {2, 3, 4};
    QoSceneMeshPart levels[3] = {};
    float table[3] = {400.0f, 100.0f, 0.0f};
    QoSceneMesh meshes[3] = {};
    int renderMeshes[3] = {};

    LevelScene() {
        tableMaterials[0] = materials[0];
        tableMaterials[1] = materials[1];
        for (int i = 0; i < 3; ++i) {
            levelMaterials[i] = tableMaterials[2 + i] = QoMtlCreate(-1, 0);
            levels[i] = {i, 1, &levelMaterialIndices[i]};
            meshes[i].renderMesh = reinterpret_cast<QoRenderMesh*>(&renderMeshes[i]);
        }
        // The base class has already pointed the scene at its own tables. They are replaced here
        // by the larger ones, and only instance 0 gets the levels.
        scene.materials = tableMaterials;
        scene.materialCount = 5;
        draw.meshes = meshes;
        draw.meshCount = 3;
        instances[0].partSelect = table;
        instances[0].meshParts = levels;
        instances[0].meshPartCount = 3;
    }
};

// The commands a list received after `from`, the lighting ones left out.
std::vector<QoDrawCmd> InstDrawCommands(const QoDrawList& l, int32_t from = 0) {
    std::vector<QoDrawCmd> out;
    // Unlike Pushed this starts at the first command, because a private list does not open with
    // the two commands that a material's own list has.
    for (int32_t i = from; l.current && i < l.count; ++i)
        if (!SceneDrawSyncCode(l.current[i].code))
            out.push_back(l.current[i]);
    return out;
}

std::vector<uint8_t> InstDrawCodes(const std::vector<QoDrawCmd>& commands) {
    std::vector<uint8_t> out;
    for (const QoDrawCmd& c : commands)
        out.push_back(c.code);
    return out;
}

TEST_F(SceneDraws, InstanceLevelOfDetailByDistanceAndForcedCount) {
    LevelScene s;
    QoHSpecial h = s.Handle(0);
    const struct {
        float d2;
        int32_t forced;
        int level;
    } cases[] = {
        {500, 0, 0}, {200, 0, 1}, {50, 0, 2},   // the table (400, 100, 0)
        {500, 1, 1}, {500, 2, 2}, {500, 7, 2},  // forced: the levels named, at most the count
    };
    for (const auto& c : cases) {
        NewFrame();
        CameraAt(30.0f - std::sqrt(c.d2));
        QoRndrForcedLevelCount = c.forced;
        EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 1);
        for (int i = 0; i < 3; ++i) {
            const auto pushed = Pushed(s.levelMaterials[i]);
            ASSERT_EQ(pushed.size(), i == c.level ? 2u : 0u) << c.d2 << " " << c.forced;
            if (i == c.level) {
                EXPECT_EQ(pushed[1].data, s.meshes[i].renderMesh);
            }
        }
    }
    // A table starting with 0, and a level without a record.
    NewFrame();
    QoRndrForcedLevelCount = 0;
    // A 0 in first place closes the table at once, so level 0 is used at any distance. Many tests
    // below use this to keep the level fixed.
    s.table[0] = 0.0f;
    EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 1);
    EXPECT_EQ(Pushed(s.levelMaterials[0]).size(), 2u);
    NewFrame();
    CameraAt(30.0f - std::sqrt(50.0f));
    s.table[0] = 400.0f;
    // At a squared distance of 50 the table asks for level 2, but only records 0 and 1 are left.
    // The draw still returns 1, although nothing was pushed.
    s.instances[0].meshPartCount = 2;
    EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 1);
    for (QoMaterial* m : s.levelMaterials)
        EXPECT_TRUE(Pushed(m).empty()) << "level 2 has no record";
}

TEST_F(SceneDraws, InstanceVisibilityOverrideZeroDrawsNothing) {
    LevelScene s;
    QoHSpecial h = s.Handle(0);
    // A forced visibility of 0 ends the draw before any list is touched. Other values become the
    // return value, as the 5 below shows.
    QoRndrForcedVisibility = 0;
    EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 0);
    for (QoMaterial* m : s.tableMaterials)
        EXPECT_EQ(m->renderList->list.count, 0);
    QoRndrForcedVisibility = 5;
    EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 5)
        << "the override is the result";
    EXPECT_EQ(QoRndrDrawInstance(nullptr, nullptr, nullptr, nullptr, 0, nullptr), 0);
}

TEST_F(SceneDraws, InstanceMaterialFilterModes) {
    LevelScene s;
    s.table[0] = 0.0f;
    QoHSpecial h = s.Handle(0);
    const struct {
        uint8_t bytes[3];
        int32_t mode;
        bool drawn;
    } cases[] = {
        {{255, 0, 0}, 0, false}, {{255, 0, 0}, 1, true},  {{0, 0, 0}, 0, true},
        {{0, 0, 0}, 1, true},    {{1, 0, 0}, 1, false},   {{0, 0, 9}, 1, false},
        {{0, 0, 9}, 2, true},    {{255, 1, 1}, 2, false},
    };
    for (const auto& c : cases) {
        NewFrame();
        std::copy(c.bytes, c.bytes + 3, s.levelMaterials[0]->filterBytes);
        QoRndrMaterialFilterMode = c.mode;
        // The result is 1 whether or not the filter lets the material through, so only the list
        // shows what happened. Bytes 255, 0, 0 are refused in mode 0 and drawn in mode 1.
        EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 1);
        EXPECT_EQ(Pushed(s.levelMaterials[0]).size(), c.drawn ? 2u : 0u)
            << int(c.bytes[0]) << " " << int(c.bytes[2]) << " mode " << c.mode;
    }
}

TEST_F(SceneDraws, InstanceFadeByDistanceAndEntryTables) {
    LevelScene s;
    s.table[0] = 0.0f;
    uint8_t flags[4] = {kQoEntryFades, 0, 0, 0};
    // Each entry has a pair of distances, start and end, so eight values serve the four instances.
    float ranges[8] = {10, 20};
    QoSceneInstanceInfo info{};
    info.visibility = flags;
    info.visibilityCount = 4;
    info.overrides = ranges;
    s.scene.instanceInfo = &info;
    QoHSpecial h = s.Handle(0);
    CameraAt(15);  // 15 from the instance: half faded
    EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 1);
    auto pushed = Pushed(s.levelMaterials[0]);
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_FLOAT_EQ(static_cast<const QoWorldPrevRecord*>(pushed[0].data)->current.m[3][3], 0.5f);
    const float alpha = 0.5f;
    EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &alpha), 1);
    // There was no new frame, so this draw's world record is at index 2, after the two commands of
    // the first draw. Its fade is 0.5 * 0.5 = 0.25.
    pushed = Pushed(s.levelMaterials[0]);
    EXPECT_FLOAT_EQ(static_cast<const QoWorldPrevRecord*>(pushed[2].data)->current.m[3][3], 0.25f)
        << "the caller's alpha times the fade";
    NewFrame();
    CameraAt(5);  // 25 away: faded out
    EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_TRUE(Pushed(s.levelMaterials[0]).empty());
    flags[0] = 0;
    EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 1) << "fade off";

    // The entry's draw distance is the view test's far distance.
    NewFrame();
    // The instance is 25 away, beyond a draw distance of 10 and within one of 40.
    float distances[4] = {10, 0, 0, 0};
    info.floats = distances;
    EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 0);
    distances[0] = 40;
    EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 1);
}

TEST_F(SceneDraws, InstanceMaterialsOverridesAndIndicesOutOfRange) {
    LevelScene s;
    s.table[0] = 0.0f;
    QoHSpecial h = s.Handle(0);
    QoMaterial* layered = QoMtlCreate(-1, 0);
    QoMaterial* global = QoMtlCreate(-1, 0);
    QoMaterial* layers[kQoRndrOverrideLayers] = {};
    layers[3] = layered;
    const struct {
        uint8_t layer;
        bool table, global;
        // A layer wins over the global material if a table is set. Layer 4 has an empty place in
        // the table: the material then stays as it is, and the global one is not used. Layer 0
        // belongs to no table entry, so it takes the global material, as does layer 3 when there
        // is no table.
        QoMaterial* drawn;
    } cases[] = {
        {0, false, false, s.levelMaterials[0]}, {0, false, true, global}, {3, true, true, layered},
        {4, true, true, s.levelMaterials[0]},   {0, true, true, global},  {3, false, true, global},
    };
    for (const auto& c : cases) {
        NewFrame();
        s.levelMaterials[0]->overrideLayer = c.layer;
        QoRndrLayerOverrides = c.table ? layers : nullptr;
        QoRndrMaterialOverride = c.global ? global : nullptr;
        EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 1);
        for (QoMaterial* m : {s.levelMaterials[0], layered, global})
            EXPECT_EQ(Pushed(m).size(), m == c.drawn ? 2u : 0u) << int(c.layer) << c.table;
    }
    // A material number beyond the scene's table is passed over.
    NewFrame();
    QoRndrLayerOverrides = nullptr;
    QoRndrMaterialOverride = nullptr;
    s.levelMaterialIndices[0] = 5;
    // The part is passed over, but the instance still counts as drawn and the result is 1.
    EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 1);
    for (QoMaterial* m : s.tableMaterials)
        EXPECT_TRUE(Pushed(m).empty());
}

TEST_F(SceneDraws, InstanceRenderPassTwoSkipsKindsInTheCurrentList) {
    LevelScene s;
    s.table[0] = 0.0f;
    QoHSpecial h = s.Handle(0);
    QoRndrRenderPass = 2;
    // In pass 2 this kind is left out, but only when drawing into a current list. The same
    // material is drawn first without such a list, and later with kind 0x30 in the list.
    s.levelMaterials[0]->kind = 0x31;
    ASSERT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 1);
    EXPECT_EQ(Pushed(s.levelMaterials[0]).size(), 2u) << "no current list: drawn";
    QoRenderList* list = QoRenderListOpen();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 1);
    EXPECT_TRUE(InstDrawCommands(list->list).empty());
    s.levelMaterials[0]->kind = 0x30;
    ASSERT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 1);
    EXPECT_EQ(InstDrawCodes(InstDrawCommands(list->list)),
              (std::vector<uint8_t>{kQoCmdMaterial, kQoCmdWorldPrev, kQoCmdDrawMesh}));
}

TEST_F(SceneDraws, InstancePartsByGeometryKind) {
    LevelScene s;
    s.table[0] = 0.0f;
    QoHSpecial h = s.Handle(0);
    QoMtx joints[4];
    for (QoMtx& j : joints)
        QoMtxSetIdentity(&j);
    const QoRndrJointSet set = {joints, 4};
    const uint8_t bones[2] = {1, 0xFF};
    s.meshes[0].bones = bones;
    s.meshes[0].boneCount = 2;
    const struct {
        uint8_t kind;
        bool joints;
        std::vector<uint8_t> codes;
        QoSceneServiceCall call;
    } cases[] = {
        {0, false, {kQoCmdWorldPrev, kQoCmdDrawMesh}, kQoSvcNone},
        {kQoGeomSkinned, false, {kQoCmdWorldPrev, kQoCmdDrawMesh}, kQoSvcNone},
        {kQoGeomSkinned, true, {kQoCmdWorldPrev, kQoCmdSkin, kQoCmdDrawMeshFaded}, kQoSvcNone},
        {12, true, {}, kQoSvcSubmitRigidSkinned},
        {kQoGeomSpecial, false, {}, kQoSvcSubmitSpecial},
        {kQoGeomBlended, false, {kQoCmdWorldIdentity, kQoCmdDrawMeshFadedB}, kQoSvcBlendRecord},
    };
    for (const auto& c : cases) {
        NewFrame();
        // Service calls left over from the case before would be taken in its place, so they are
        // dropped first.
        QoSceneServicesResetForTests();
        s.meshes[0].kind = c.kind;
        ASSERT_EQ(QoRndrDrawInstance(&h, nullptr, c.joints ? &set : nullptr, nullptr, 0, nullptr),
                  1);
        EXPECT_EQ(InstDrawCodes(Pushed(s.levelMaterials[0])), c.codes) << int(c.kind);
        QoSceneServiceRecord r{};
        // With no call waiting, the record keeps the empty value it was given above, which is what
        // the next check expects.
        EXPECT_EQ(QoSceneServiceTake(&r), c.call != kQoSvcNone) << int(c.kind);
        EXPECT_EQ(r.call, c.call);
        if (c.call != kQoSvcNone) {
            EXPECT_EQ(r.subject, &s.meshes[0]);
        }
    }
    // The blended part's draw record carries the fade, clamped.
    NewFrame();
    // The mesh is still the blended kind from the last case. A caller's alpha of 3 is held to 1,
    // and the world matrix is the identity because a blended mesh is not placed by it.
    const float alpha = 3.0f;
    ASSERT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &alpha), 1);
    const auto blended = Pushed(s.levelMaterials[0]);
    ASSERT_EQ(blended.size(), 2u);
    const auto* record = static_cast<const QoWorldPrevRecord*>(blended[0].data);
    EXPECT_EQ(record->current.m[3][3], 1.0f);
    EXPECT_EQ(record->current.m[3][2], 0.0f) << "the identity";
    EXPECT_EQ(static_cast<const QoSceneDrawRecord*>(blended[1].data)->data, &s.meshes[0]);
}

TEST_F(SceneDraws, SkinnedPaletteCountWordAndBoneLists) {
    LevelScene s;
    s.table[0] = 0.0f;
    s.meshes[0].kind = kQoGeomSkinned;
    QoHSpecial h = s.Handle(0);
    QoMtx joints[20], others[20];
    for (int i = 0; i < 20; ++i) {
        QoMtxSetIdentity(&joints[i]);
        QoMtxSetIdentity(&others[i]);
        // The x value tells which joint a matrix came from: 0 to 19 for the first set, 100 to 119
        // for the second.
        joints[i].m[3][0] = float(i);
        others[i].m[3][0] = float(100 + i);
    }
    std::vector<uint8_t> bones(300, 3);
    // The first twelve bones run backwards, from joint 11 down to 0, so a palette filled in joint
    // order instead of bone order would be noticed. The rest name joint 3 and fill the list past
    // 256 entries.
    for (int i = 0; i < 12; ++i)
        bones[size_t(i)] = uint8_t(11 - i);
    bones[12] = 0xFF;
    s.meshes[0].bones = bones.data();
    s.meshes[0].boneCount = uint32_t(bones.size());
    const QoRndrJointSet set = {joints, 20}, second = {others, 20}, shortSet = {others, 5};
    const struct {
        int terminator;  // where the 0xFF goes, -1 none
        uint32_t stored;
        const QoRndrJointSet* second;
        // The low 16 bits count all matrices and the high 16 bits those of the second set. Twelve
        // bones from two sets give 24 in all with 12 in the high half.
        uint32_t word;
    } cases[] = {
        {12, 300, nullptr, 12},    {12, 300, &second, (12u << 16) | 24u},
        {12, 5, nullptr, 5},        // the stored length ends it
        {-1, 300, nullptr, 256},    // at most 256 entries
        {12, 300, &shortSet, 12u},  // joint 11 is not in the second set: it ends there
    };
    for (const auto& c : cases) {
        NewFrame();
        bones[12] = c.terminator == 12 ? 0xFF : 3;
        s.meshes[0].boneCount = c.stored;
        ASSERT_EQ(QoRndrDrawInstance(&h, nullptr, &set, nullptr, 0, c.second), 1);
        const auto pushed = Pushed(s.levelMaterials[0]);
        ASSERT_EQ(pushed.size(), 3u);
        const auto* palette = static_cast<const QoSkinRecord*>(pushed[1].data);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(palette) % 128, 0u);
        EXPECT_EQ(palette->countWord, c.word) << c.terminator << " " << c.stored;
        // The second set's matrices follow the first set's: 24 - 12 = 12, so place 12 holds joint
        // 11 of the second set, with an x of 111.
        const uint32_t first = (c.word & 0xFFFF) - (c.word >> 16);
        const auto* m = reinterpret_cast<const QoMtx*>(palette->matrices);
        EXPECT_EQ(m[0].m[3][0], 11.0f) << "bone 0 names joint 11";
        if (c.second == &second) {
            EXPECT_EQ(m[first].m[3][0], 111.0f);
        }
        EXPECT_EQ(static_cast<const QoWorldPrevRecord*>(pushed[0].data)->current.m[3][3], 1.0f);
        EXPECT_EQ(pushed[2].data, s.meshes[0].renderMesh);
    }
    // A joint the set does not have ends the list.
    NewFrame();
    bones[12] = 0xFF;
    // Bones 0 and 1 name joints 11 and 10, which a set of 12 has. Bone 2 names 19, so the palette
    // ends after two.
    bones[2] = 19;
    const QoRndrJointSet small = {joints, 12};
    ASSERT_EQ(QoRndrDrawInstance(&h, nullptr, &small, nullptr, 0, nullptr), 1);
    EXPECT_EQ(static_cast<const QoSkinRecord*>(Pushed(s.levelMaterials[0])[1].data)->countWord, 2u);
    // A deformer gives the mesh drawn, with the weights.
    NewFrame();
    QoSceneServicesResetForTests();
    int deformer = 0;
    const float weights[2] = {0.5f, 0.5f};
    s.meshes[0].deformer = &deformer;
    ASSERT_EQ(QoRndrDrawInstance(&h, nullptr, &set, weights, 0, nullptr), 1);
    QoSceneServiceRecord r{};
    ASSERT_TRUE(QoSceneServiceTake(&r));
    EXPECT_EQ(r.call, kQoSvcDeform);
    EXPECT_EQ(r.detail, weights);
}

// The projector query of the tests: every box touches.
int32_t InstDrawProjectorHit(const QoView*, const QoVec*, const QoVec*) { return 1; }

TEST_F(SceneDraws, InstanceCastsIntoTheProjectorViews) {
    LevelScene s;
    s.table[0] = 0.0f;
    uint8_t flags[4] = {0x20, 0, 0, 0};
    QoSceneInstanceInfo info{};
    info.visibility = flags;
    info.visibilityCount = 4;
    s.scene.instanceInfo = &info;
    QoHSpecial h = s.Handle(0);
    QoRenderList* a = QoRenderListOpen();
    QoRenderList* b = QoRenderListOpen();
    QoRenderList* c = QoRenderListOpen();
    ASSERT_NE(c, nullptr);
    // Opening a list makes it current, and the draws would then go there. With no current list the
    // main draw uses the material's own list, and the three lists receive only what is cast.
    QoRenderListCurrent = nullptr;
    QoViewProjector projectors[2] = {};
    // The mask 0x05 selects sub-views 0 and 2, which are lists a and b. List c is in sub-view 1
    // and also in the projector that is not enabled, so it has to stay empty for both reasons.
    projectors[0] = {1, 1, 0x05, {{a, nullptr}, {c, nullptr}, {b, nullptr}}};
    projectors[1] = {1, 0, 0x01, {{c, nullptr}}};  // not enabled
    QoView* view = QoViewCurrentRecord();
    view->projectors = projectors;
    view->projectorCount = 2;
    QoViewProjectorQuery = InstDrawProjectorHit;

    const std::vector<uint8_t> expected = {kQoCmdMaterial, kQoCmdWorldPrev, kQoCmdDrawMesh};
    EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 1);
    EXPECT_EQ(Pushed(s.levelMaterials[0]).size(), 2u);
    EXPECT_EQ(InstDrawCodes(InstDrawCommands(a->list)), expected);
    EXPECT_EQ(InstDrawCodes(InstDrawCommands(b->list)), expected);
    EXPECT_TRUE(InstDrawCommands(c->list).empty()) << "sub-view 1 not selected";
    EXPECT_EQ(projectors[0].subViews[0].scene, &s.scene);

    // Hidden from the main view, it still casts: the result is 0.
    flags[0] = 0xA0;
    EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(Pushed(s.levelMaterials[0]).size(), 2u);
    EXPECT_EQ(InstDrawCommands(a->list).size(), 6u);
    // Materials that cast nothing, casting off, no projector test.
    const struct {
        uint8_t deferredClass, furtherFlags, castingOn;
        bool casts;
    } cases[] = {{2, 0, 1, true}, {1, 0, 1, false}, {0, 0x80, 1, false}, {0, 0, 0, false}};
    for (const auto& k : cases) {
        s.levelMaterials[0]->deferredClass = k.deferredClass;
        s.levelMaterials[0]->inputs.furtherFlags = k.furtherFlags;
        QoRndrCastingOn = k.castingOn;
        // List a keeps growing in this frame, so each case compares the size before and after: a
        // cast adds three commands.
        const size_t before = InstDrawCommands(a->list).size();
        EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 0);
        EXPECT_EQ(InstDrawCommands(a->list).size() - before, k.casts ? 3u : 0u);
    }
    QoRndrCastingOn = 1;
    s.levelMaterials[0]->deferredClass = 0;
    s.levelMaterials[0]->inputs.furtherFlags = 0;
    QoViewProjectorQuery = nullptr;
    EXPECT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 0) << "no touch";
}

TEST_F(SceneDraws, InstanceLeavesTheViewFlagByte) {
    LevelScene s;
    uint8_t flags[4] = {0, 0, 0, 0};
    QoSceneInstanceInfo info{};
    info.visibility = flags;
    info.visibilityCount = 4;
    s.scene.instanceInfo = &info;
    QoHSpecial h = s.Handle(0);
    QoViewProjector projector = {};
    QoView* view = QoViewCurrentRecord();
    const struct {
        uint8_t entry;
        int32_t projectors;
        uint8_t before, after;
    } cases[] = {
        {0, 1, 7, 0},     // no projector test: cleared
        {0x20, 0, 7, 0},  // the view has no projectors
        {0x20, 1, 7, 7},  // the test ran on a set byte: kept
        {0x20, 1, 0, 0},
    };
    for (const auto& c : cases) {
        flags[0] = c.entry;
        view->projectors = &projector;
        view->projectorCount = c.projectors;
        // The byte is set again before each draw, because the draw itself may clear it. It is kept
        // only if the entry asks for the projector test and the view has projectors.
        view->drawFlagByte = c.before;
        QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr);
        EXPECT_EQ(view->drawFlagByte, c.after) << int(c.entry) << " " << c.projectors;
    }
}

// A box grid of 2 x 2 x 2 cells around the instance at (0, 0, 30) whose
// colours are all one grey byte.
struct InstDrawProbeGrid {
    QoIrradianceCell cells[8] = {};
    QoIrradianceGrid grid = {};
    QoIrradianceVolumeSet set = {};
    explicit InstDrawProbeGrid(uint32_t grey) {
        for (QoIrradianceCell& c : cells)
            for (uint32_t& w : c.colours)
                w = grey | (grey << 8) | (grey << 16) | (grey << 24);
        QoMtxSetIdentity(&grid.matrix);
        // The matrix takes world positions into the grid. The instance at (0, 0, 30) lands on (1,
        // 1, 1), the middle of a box that is 2 wide each way.
        grid.matrix.m[3][0] = 1.0f;
        grid.matrix.m[3][1] = 1.0f;
        grid.matrix.m[3][2] = -29.0f;
        grid.extents = {2, 2, 2, 0};
        grid.countY = 2;
        grid.countZ = 2;
        grid.cells = cells;
        grid.cellCount = 8;
        // The set points at this object's own grid and the grid at its cells, so the object has to
        // stay where it is while the set is registered.
        set = {0, 1, 0, 0, &grid, nullptr, nullptr};
    }
};

TEST_F(SceneDraws, InstanceLitFromTheProbesWhenTheSwitchesAllow) {
    LevelScene s;
    s.table[0] = 0.0f;
    s.levels[0].flags = kQoLevelLit;
    QoHSpecial h = s.Handle(0);
    InstDrawProbeGrid probes(102);
    ASSERT_EQ(QoIrradianceVolumeAdd(&probes.set), 0);
    // The caller's lighting, set through the tracking setters so that the
    // draw's push and restore give it back.
    const float own[3] = {0.25f, 0.0f, 0.0f};
    QoRndrSetAmbientTracked(own);
    // Whether the list received a light set other than the caller's.
    auto sampled = [&](QoMaterial* m) {
        const QoDrawList& l = m->renderList->list;
        // This reads the raw list, because Pushed leaves light sets out. Comparing with 0.25
        // exactly works because that value has an exact binary form.
        for (int32_t i = 0; i < l.count; ++i)
            if (l.current[i].code == kQoCmdLightSet &&
                static_cast<const QoLightSetRecord*>(l.current[i].data)->ambient[0] != 0.25f)
                return true;
        return false;
    };
    const struct {
        const char* what;
        void (*set)(QoSceneInstance&, QoView&);
        bool lit;
    } cases[] = {
        {"all on", [](QoSceneInstance&, QoView&) {}, true},
        {"first switch", [](QoSceneInstance&, QoView&) { QoRndrLightingSwitches[0] = 0; }, false},
        {"second switch", [](QoSceneInstance&, QoView&) { QoRndrLightingSwitches[1] = 0; }, false},
        {"point lighting", [](QoSceneInstance&, QoView&) { QoRndrProbeLighting = 0; }, false},
        {"frozen", [](QoSceneInstance&, QoView& v) { v.lightingFrozen = 1; }, false},
        {"bit 25", [](QoSceneInstance& i, QoView&) { i.flags |= kQoInstanceNoPointLighting; },
         false},
    };
    for (const auto& c : cases) {
        NewFrame();
        // Each case starts again from the reset state and then turns off one thing, so the
        // sampling can only have stopped because of that one.
        QoSpecialHandlesResetForTests();
        QoViewCurrentRecord()->lightingFrozen = 0;
        s.instances[0].flags = kQoInstanceVisible;
        c.set(s.instances[0], *QoViewCurrentRecord());
        ASSERT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 1);
        EXPECT_EQ(sampled(s.levelMaterials[0]), c.lit) << c.what;
        // Whether or not the probes were sampled, the draw has to give back every lighting state
        // it pushed. An entry left over would change the lighting of what is drawn next.
        EXPECT_EQ(QoRndrLightingStackDepth(), 0) << c.what;
        EXPECT_EQ(QoRndrStateRec.ambient[0], 0.25f) << "restored: " << c.what;
    }
    // An unlit level is not sampled.
    NewFrame();
    QoViewCurrentRecord()->lightingFrozen = 0;
    s.instances[0].flags = kQoInstanceVisible;
    // All switches are on again here, so only the missing lit flag of the level can keep the
    // probes out.
    s.levels[0].flags = 0;
    ASSERT_EQ(QoRndrDrawInstance(&h, nullptr, nullptr, nullptr, 0, nullptr), 1);
    EXPECT_FALSE(sampled(s.levelMaterials[0]));
}

}  // namespace
