// Every file the content tool writes for the sample data set is read back by
// the game's own readers: the scenes by the scene loader (with a software
// device, so the meshes and textures are made), the textures by the DDS
// loader, the physics data by the ".phm" loader (and a box dropped in the
// physics world lands on the yard's floor), the level text by the level text
// readers, the terrain section reader and the pulses section reader.
#include "tools/content/Content.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qoscenelights.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qoscenemtl.h"
#include "davade/qo3d/qosceneservices.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qofpar.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/ai/GameGizTypes.h"
#include "game/characters/CharTypes.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlockShove.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelText.h"
#include "game/levels/PulseHazards.h"
#include "game/levels/ScrollStrips.h"
#include "game/levels/SkyFlash.h"
#include "game/levels/SockTable.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamedraw.h"
#include "game/maths/tests/drawrecorder.h"
#include "physics/collision/geom.h"
#include "physics/data/pholmdata.h"
#include "physics/data/pholmsceneinstance.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;

namespace {

void* RoundTripAlloc(uint32_t size, uint32_t alignment) {
    return std::aligned_alloc(alignment < 16 ? 16 : alignment, (size + 15) & ~15u);
}
void RoundTripFree(void* p) { std::free(p); }
const QoAllocDesc kRoundTripHeap = QoAllocatorCallbacks(RoundTripAlloc, RoundTripFree);

class ContentRoundTrip : public devlayer_test::DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        Reset();
        MakeDevice(16, 16);
        std::vector<content::Block> blocks;
        content::Error error;
        ASSERT_TRUE(content::ParseFile(std::string(QO_SOURCE_ROOT) + "/tools/content/data/yard.txt",
                                       &blocks, &error))
            << error.Text();
        ASSERT_TRUE(content::BuildAll(blocks, &files_, &error)) << error.Text();
        std::string pattern = (fs::temp_directory_path() / "qo-roundtrip-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        ASSERT_TRUE(content::WriteAll(files_, root_, &error)) << error.Text();
        // The game's file layer reads from the written folder.
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root_.c_str());
    }
    void TearDown() override {
        Reset();
        std::error_code ec;
        if (!root_.empty())
            fs::remove_all(root_, ec);
        DevLayerTest::TearDown();
    }
    static void Reset() {
        QoTexDDSResetForTests();
        QoTexPoolResetForTests();
        QoFileResetForTests();
        QoSceneLoadResetForTests();
        QoSceneServicesResetForTests();
        PholmData_ResetForTests();
        CharListsResetForTests();
        LevelTextResetForTests();
        QoFParResetForTests();
        SurfaceTypesResetForTests();  // a test's boot copies lie in its own memory
    }
    const std::vector<uint8_t>& Bytes(const char* path) {
        static const std::vector<uint8_t> none;
        auto it = files_.files.find(path);
        EXPECT_NE(it, files_.files.end()) << path;
        return it == files_.files.end() ? none : it->second;
    }

    content::Files files_;
    std::string root_;
};

TEST_F(ContentRoundTrip, TheTexturesLoadThroughTheDdsLoader) {
    struct Case {
        const char* path;
        int32_t side;
    } cases[] = {{"textures\\checker.dds", 128},
                 {"textures\\noise.dds", 64},
                 {"TEXTURES\\Gradient.DDS", 64}};
    for (const Case& c : cases) {
        const int32_t handle = QoTexLoadDDSFile(c.path);
        ASSERT_GT(handle, 0) << c.path;
        EXPECT_EQ(QoTexWidth(handle), c.side) << c.path;
        QoTexReleaseDDS(handle);
    }
    // Every level is there: the file is exactly the header and its levels.
    QoTexDDSInfo info;
    const std::vector<uint8_t>& checker = Bytes("textures/checker.dds");
    ASSERT_TRUE(QoTexDDSCheck(checker.data(), checker.size(), &info));
    EXPECT_EQ(info.levels, 8);
    EXPECT_EQ(info.fileBytes, checker.size());
}

TEST_F(ContentRoundTrip, TheLevelScenesLoadWithMeshesTexturesAndLights) {
    QoScene* scene = QoSceneLoadNamed("levels\\yard\\Yard.gsc", &kRoundTripHeap);
    ASSERT_NE(scene, nullptr);
    // One instance per texture of the fixed geometry, one per loose box,
    // one for the pulse's beam; one for each "special" line.
    // The gate race's nine pieces, the fader post, the exit pad, the
    // carryable crate's model, the two blow-ups' objects and the build-it's
    // three slabs are specials too, and so are the three gates, the plate,
    // the lever and the winch's post, the light panel's four tiles, cursor
    // marker and glow, the hatchway's frame and hatches and the buried chest;
    // the ledge piece and the six ladder pieces; the light beams' base,
    // receiver and emitter head; the lift's three parts, the platform's top
    // and four column pieces and the access hatch's frame and flap; the
    // pit's pebble and the rope bridge's plank and post; the push block's
    // crate; the carryable pot's model; the fourth gate, which the pot's
    // socket raises; the grass tuft the scatter file copies; the pellet a
    // bolt draws; the guards' ball; the sling's model. The pool's water
    // surface is of a texture of its own.
    ASSERT_EQ(scene->draw->instanceCount, 78);
    ASSERT_EQ(scene->draw->meshCount, 78);
    for (int32_t i = 0; i < scene->draw->meshCount; ++i)
        EXPECT_NE(scene->draw->meshes[i].renderMesh, nullptr) << "mesh " << i;
    const QoTexSet& set = scene->loaded->texSet;
    ASSERT_EQ(set.count, 5);  // with the grass tuft's
    for (int32_t i = 0; i < set.count; ++i)
        EXPECT_GT(set.ids[i], 0) << "texture " << i;
    // Material i draws texture i, lit by the yard's own lights (it has
    // lights mirrored into the game's dynamic lights), its vertex colours
    // plain.
    ASSERT_EQ(scene->materialCount, 5);
    EXPECT_EQ(scene->loaded->materialState, kQoSceneMtlPrepared);
    for (int32_t i = 0; i < scene->materialCount; ++i) {
        const QoMaterial* m = scene->materials[i];
        EXPECT_EQ(m->textureHandle, set.ids[i]) << "material " << i;
        EXPECT_EQ(m->shaderAttr.layerTexture[0], set.ids[i]) << "material " << i;
        EXPECT_FALSE(QoShaderAttrFeature(&m->shaderAttr, kQoFeatUnlit)) << "material " << i;
        EXPECT_TRUE(QoShaderAttrVertex(&m->shaderAttr, kQoVtxLayer0Colour)) << "material " << i;
    }
    EXPECT_EQ(scene->draw->lightACount, 2);
    // The sun and the lamp: named, of their modes, marked for mirroring.
    const QoLightArray* lights = QoSceneLightList(scene);
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(lights->Count(), 2u);
    const struct {
        const char* name;
        int32_t type, mode;
    } yardLights[] = {{"yard_sun", kQoLightDirectional, 1}, {"yard_lamp", kQoLightPoint, 0}};
    for (uint32_t i = 0; i < 2; ++i) {
        const QoLight& l = lights->data[i];
        EXPECT_STREQ(l.name.data, yardLights[i].name);
        EXPECT_EQ(l.lightType, yardLights[i].type) << yardLights[i].name;
        EXPECT_EQ(l.shadowKind, yardLights[i].mode) << yardLights[i].name;
        EXPECT_TRUE(l.UsesModeTwo()) << yardLights[i].name;
    }
    EXPECT_EQ(lights->data[1].range, 12.0f);
    EXPECT_EQ(lights->data[1].position.x, 10.0f);
    // Each loose box's special names its instance: the physics moves it; the
    // beam's names the pulse's. The pebble, the plank, the post and the push
    // block's crate are four more; the carryable pot's model one more, and
    // the fourth gate one more; the grass tuft one more; the bolts' pellet
    // one more; the guards' ball one more; the sling's model one more.
    EXPECT_EQ(scene->specialCount, 74);
    for (const char* crate :
         {"crate1",     "crate2",      "crate3",    "zapbeam",        "bolt1",      "cloud3",
          "rail_track", "race_prox_1", "fadepost",  "yard_exit",      "itemcrate",  "yard_barrel",
          "yard_urn",   "yard_slab2",  "yard_gate", "yard_lever_arm", "yard_gate3", "Ac_4",
          "Ac_Glow",    "ledge_5",     "ladder8",   "lift",           "platform8",  "Flap_01",
          "yard_gate4", "pellet"}) {
        QoHSpecial handle;
        ASSERT_EQ(QoSpecialFind(scene, &handle, crate), 1) << crate;
        ASSERT_NE(handle.instance, nullptr) << crate;
        EXPECT_STREQ(static_cast<const QoSceneInstance*>(handle.instance)->name, crate);
    }
    QoSceneFree(scene);

    QoScene* cam = QoSceneLoadNamed("levels\\yard\\Yard_cam.gsc", &kRoundTripHeap);
    EXPECT_NE(cam, nullptr);
    QoSceneFree(cam);
}

// Each instance's box and sphere are its mesh's, in its own space, and its
// matrix places them: a still special, a loose box, the pulse's beam, a
// moving special (its box covers its loop from its place) and the fixed
// geometry (placed where it stands).
TEST_F(ContentRoundTrip, InstanceBoxesAndSpheresAreInTheirOwnSpace) {
    QoScene* scene = QoSceneLoadNamed("levels\\yard\\Yard.gsc", &kRoundTripHeap);
    ASSERT_NE(scene, nullptr);
    const struct {
        const char* name;
        QoVec place, lo, hi;
    } cases[] = {
        {"bolt1", {-12, 6, 34}, {-0.2f, 0, -0.2f}, {0.2f, 16, 0.2f}},
        {"crate1", {-1, 0.5f, 2}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"zapbeam", {-6, 0.6f, -8}, {-0.1f, -0.1f, 0}, {0.1f, 0.1f, 0.1f}},
        {"rail_track", {-16, 0.1f, -16}, {-0.15f, 0, -0.15f}, {32.15f, 0.3f, 32.15f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QoHSpecial handle;
        ASSERT_EQ(QoSpecialFind(scene, &handle, c.name), 1);
        const auto* inst = static_cast<const QoSceneInstance*>(handle.instance);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(inst->matrix.m[3][k], (&c.place.x)[k], 1e-4f) << k;
            EXPECT_NEAR((&inst->boundsMin.x)[k], (&c.lo.x)[k], 1e-4f) << k;
            EXPECT_NEAR((&inst->boundsMax.x)[k], (&c.hi.x)[k], 1e-4f) << k;
        }
    }
    // The sphere holds the box of the mesh; for a still instance its centre
    // is the box's.
    QoHSpecial bolt;
    ASSERT_EQ(QoSpecialFind(scene, &bolt, "bolt1"), 1);
    QoVec centre;
    float radius = 0.0f;
    QoSpecialGetBoundSphere(&bolt, &centre, &radius);
    EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 8.0f, 1e-4f);
    EXPECT_NEAR(centre.z, 0.0f, 1e-4f);
    EXPECT_NEAR(radius, std::sqrt(0.08f + 64.0f), 1e-3f);
    // The fixed geometry (the first instance) stands where it is drawn: its matrix is the
    // identity and its box holds the floor.
    const QoSceneInstance& ground = scene->draw->instances[0];
    EXPECT_EQ(ground.matrix.m[3][0], 0.0f);
    EXPECT_EQ(ground.matrix.m[3][2], 0.0f);
    EXPECT_LE(ground.boundsMin.x, -20.0f);
    EXPECT_GE(ground.boundsMax.z, 20.0f);
    QoSceneFree(scene);
}

// A moving special: its animation starts at its place, passes through its
// offsets and comes back; the scene's track plays it in a loop.
TEST_F(ContentRoundTrip, TheRailTrackSpecialMovesRoundItsLoop) {
    QoScene* scene = QoSceneLoadNamed("levels\\yard\\Yard.gsc", &kRoundTripHeap);
    ASSERT_NE(scene, nullptr);
    QoHSpecial track;
    ASSERT_EQ(QoSpecialFind(scene, &track, "rail_track"), 1);
    ASSERT_TRUE(QoSpecialHasAnim(&track));
    EXPECT_FLOAT_EQ(QoSpecialGetAnimLength(&track), 360.0f);
    const struct {
        float frame;
        float x, z;
    } points[] = {
        {1, -16, -16}, {360, -16, -16}, {45.875f, 0, -16}, {135.625f, 16, 0}, {225.375f, 0, 16}};
    for (const auto& p : points) {
        QoMtx m;
        GetModelInstanceMtx(&track, p.frame, &m, 1);
        EXPECT_NEAR(m.m[3][0], p.x, 0.01f) << p.frame;
        EXPECT_NEAR(m.m[3][1], 0.1f, 0.01f) << p.frame;
        EXPECT_NEAR(m.m[3][2], p.z, 0.01f) << p.frame;
    }
    // The scene moves it: a second of play takes it 30 frames on.
    QoSceneUpdateAnims(scene, 1.0f);
    const QoMtx* now = QoSpecialGetAnim(&track);
    ASSERT_NE(now, nullptr);
    // The scene's matrix holds the place as well.
    EXPECT_NEAR(now->m[3][0], -16.0f + 32.0f * 30 / 89.75f, 0.05f);
    QoSceneFree(scene);
}

// A held path: frame 1 at the special's place, frame k + 1 at its offset k;
// the track does not play it, and the box stays the special's own.
TEST_F(ContentRoundTrip, ThePushBlocksPathIsHeldFramesOfItsPoints) {
    QoScene* scene = QoSceneLoadNamed("levels\\yard\\Yard.gsc", &kRoundTripHeap);
    ASSERT_NE(scene, nullptr);
    QoHSpecial block;
    ASSERT_EQ(QoSpecialFind(scene, &block, "yard_block"), 1);
    ASSERT_TRUE(QoSpecialHasAnim(&block));
    EXPECT_FLOAT_EQ(QoSpecialGetAnimLength(&block), 4.0f);
    const struct {
        float frame;
        float x, z;
    } points[] = {{1, 3, -8}, {2, 5, -8}, {3, 5, -10}, {4, 3, -11}};
    for (const auto& p : points) {
        QoMtx m;
        GetModelInstanceMtx(&block, p.frame, &m, 1);
        EXPECT_NEAR(m.m[3][0], p.x, 1e-4f) << p.frame;
        EXPECT_NEAR(m.m[3][1], 0.0f, 1e-4f) << p.frame;
        EXPECT_NEAR(m.m[3][2], p.z, 1e-4f) << p.frame;
    }
    const auto* inst = static_cast<const QoSceneInstance*>(block.instance);
    EXPECT_NEAR(inst->boundsMin.x, -0.5f, 1e-4f);
    EXPECT_NEAR(inst->boundsMax.z, 0.5f, 1e-4f);
    QoSceneUpdateAnims(scene, 1.0f);
    const QoMtx* now = QoSpecialGetAnim(&block);
    ASSERT_NE(now, nullptr);
    EXPECT_NEAR(now->m[3][0], 3.0f, 1e-4f) << "a held path stays at its place";
    EXPECT_NEAR(now->m[3][2], -8.0f, 1e-4f);
    QoSceneFree(scene);
}

TEST_F(ContentRoundTrip, ThePhysicsDataLoadsAndTheCratesLandOnTheFloor) {
    std::vector<uint8_t> arena(size_t(8) << 20);
    uint8_t* cursor = arena.data();
    PholmDataHeader* h =
        PholmData_LoadBesideScene("levels\\yard\\Yard.gsc", &cursor, arena.data() + arena.size());
    ASSERT_NE(h, nullptr);
    // The pool's water is a body after the loose boxes; the push block's
    // crate carries a body after the lift's platform.
    ASSERT_EQ(h->entities.count, 7);
    EXPECT_EQ(h->terrains.count, 1);
    EXPECT_EQ(h->shapes.count, 7);
    PholmSceneInstance instance(h);
    EXPECT_EQ(instance.FindEntityByName("Yard_ground"), 0);
    EXPECT_EQ(instance.FindEntityByName("crate1"), 1);
    const int crate = instance.FindEntityByName("crate2");
    ASSERT_EQ(crate, 2);
    // The lift's platform special carries a kinematic body (its line ends in
    // "body"), after the loose boxes.
    const int pool = instance.FindEntityByName("Yard_pool1");
    ASSERT_EQ(pool, 4);
    const int lift = instance.FindEntityByName("lift");
    ASSERT_EQ(lift, 5);
    EXPECT_EQ(instance.FindEntityByName("yard_block"), 6);
    instance.MakeAll();
    ASSERT_EQ(instance.entityCount, 7);
    // The pool's water (yard.txt: 3 x 3 m at -8 -12, 1.2 m of it in a pit
    // 1.4 m deep): a water body, its box's top the surface, of the "water"
    // layer row.
    Entity* water = instance.entities[pool];
    ASSERT_EQ(water->GetKind(), kPholmEntityWater);
    EXPECT_NEAR(water->GetMatrix().m[3][1], -0.8f, 1e-4f);
    ASSERT_NE(water->GetGeom(), nullptr);
    EXPECT_EQ(water->GetGeom()->category, 1);
    auto* platform = static_cast<RigidBody*>(instance.entities[lift]);
    ASSERT_EQ(platform->GetKind(), kPholmEntityRigidBody);
    EXPECT_TRUE(platform->IsKinematic());
    auto world = std::make_unique<PholmWorld>(64);
    instance.AddToWorld(world.get());
    // Lifted 2 m, crate2 (0.8 m side, on the floor at 0.5 0 2, nothing
    // above it) falls back and rests on the floor rather than through it.
    QoMtx m = instance.entities[crate]->GetMatrix();
    m.m[3][1] += 2.0f;
    instance.entities[crate]->SetMatrix(m);
    for (int i = 0; i < 90; ++i)
        world->Step(1.0f / 30.0f);
    EXPECT_NEAR(instance.entities[crate]->GetMatrix().m[3][1], 0.4f, 0.1f);
    // Nothing moves the platform but the game: it stays at its special's
    // place (yard.txt: 20 -40 -8) while the world steps.
    const QoMtx at = platform->GetMatrix();
    EXPECT_NEAR(at.m[3][0], 20.0f, 1e-4f);
    EXPECT_NEAR(at.m[3][1], -40.0f, 1e-4f);
    EXPECT_NEAR(at.m[3][2], -8.0f, 1e-4f);
    for (int i = 0; i < instance.entityCount; ++i) {
        world->RemoveEntity(instance.entities[i]);
        delete instance.entities[i];
    }
    instance.Forget();
    PholmData_Release(arena.data());
}

TEST_F(ContentRoundTrip, TheLevelTextNamesThePlayerAndTheSky) {
    const std::vector<uint8_t>& bytes = Bytes("levels/yard/Yard.txt");
    const std::string text(bytes.begin(), bytes.end());
    CharTypeInfo types[2] = {};
    types[0].typeId = 0;
    types[0].fileName = "Bramble";
    types[1].typeId = 1;
    types[1].fileName = "Wren";
    CharList_Set(types, 2);
    std::vector<uint8_t> region(4096);
    uintptr_t at = reinterpret_cast<uintptr_t>(region.data());
    uintptr_t end = at + region.size();
    CharLoadEntry* lists[4] = {};
    LevelText_ReadCharacterLists("levels\\yard\\Yard.txt", text.data(), int32_t(text.size()), &at,
                                 &end, &lists[0], &lists[1], &lists[2], &lists[3]);
    ASSERT_NE(lists[0], nullptr);
    EXPECT_EQ(lists[0][0].character, 1);
    EXPECT_EQ(lists[0][0].kindBits, kCharKindPlayer);
    EXPECT_EQ(lists[0][1].character, -1);

    QoFPar* section = LevelText_OpenSection("levelafterload", text.data(), int32_t(text.size()));
    ASSERT_NE(section, nullptr);
    std::vector<std::string> lines;
    while (QoFParGetLine(section) > 0) {
        std::string line;
        while (QoFParGetWord(section) > 0)
            line += (line.empty() ? "" : " ") + std::string(section->word);
        lines.push_back(line);
    }
    QoFParClose(section);
    const std::vector<std::string> want = {
        "backr_top 110", "backr_bottom 205", "backg_top 160", "backg_bottom 225",
        "backb_top 225", "backb_bottom 245", "camera_rain",   "CacheVehicleSetup Kart"};
    EXPECT_EQ(lines, want);
}

TEST_F(ContentRoundTrip, TheYardsPulsesSectionNamesItsBeam) {
    const std::vector<uint8_t>& bytes = Bytes("levels/yard/Yard.txt");
    const std::string text(bytes.begin(), bytes.end());
    QoScene* scene = QoSceneLoadNamed("levels\\yard\\Yard.gsc", &kRoundTripHeap);
    ASSERT_NE(scene, nullptr);
    std::vector<unsigned char> arena(4096);
    WorldInfo world;
    world.levelScene = scene;
    world.arenaCursor = reinterpret_cast<uintptr_t>(arena.data());
    world.arenaEnd = world.arenaCursor + arena.size();
    world.levelTextLength = int32_t(text.size());
    Pulses_Load(&world, text.data());
    ASSERT_NE(world.pulses, nullptr);
    ASSERT_EQ(world.pulses->count, 1);
    const Pulse& p = world.pulses->records[0];
    EXPECT_STREQ(static_cast<const QoSceneInstance*>(p.special.instance)->name, "zapbeam");
    EXPECT_EQ(p.onTime, 2.0f);
    EXPECT_EQ(p.offTime, 3.0f);
    EXPECT_EQ(p.startWait, 1.0f);
    EXPECT_EQ(world.pulses->hitKind, kPulseHitSpecial);
    EXPECT_FLOAT_EQ(world.pulses->collideRadius, 0.4f);
    // It reaches as far as its beam is drawn: a tenth of its matrix's z row,
    // which stretches the beam's tenth-of-a-metre mesh to its 4 m.
    EXPECT_TRUE(p.flags & kPulseCapLength);
    const QoMtx& m = static_cast<const QoSceneInstance*>(p.special.instance)->matrix;
    EXPECT_NEAR(
        0.1f * std::sqrt(m.m[2][0] * m.m[2][0] + m.m[2][1] * m.m[2][1] + m.m[2][2] * m.m[2][2]),
        4.0f, 1e-4f);
    QoSceneFree(scene);
}

TEST_F(ContentRoundTrip, TheYardsCameraSceneAndSocksSectionMakeTwoSocks) {
    const std::vector<uint8_t>& bytes = Bytes("levels/yard/Yard.txt");
    const std::string text(bytes.begin(), bytes.end());
    QoScene* scene = QoSceneLoadNamed("levels\\yard\\Yard_cam.gsc", &kRoundTripHeap);
    ASSERT_NE(scene, nullptr);
    std::vector<unsigned char> arena(sizeof(SockSet) + 4096);
    WorldInfo world;
    uintptr_t at = reinterpret_cast<uintptr_t>(arena.data());
    const uintptr_t end = at + arena.size();
    ASSERT_NE(CamSettings_Build(&world, scene, &at, end), nullptr);
    ASSERT_NE(world.sockSet, nullptr);
    const SockSet& set = *world.sockSet;
    EXPECT_EQ(set.header.count, 2);
    EXPECT_EQ(
        Socks_ReadSectionText(world.sockSet, text.data(), int32_t(text.size()), &at, end, nullptr),
        2);
    const struct {
        const char* name;
        float camZ0;
        float blend;
    } want[] = {{"south", -27.0f, 0.5f}, {"north", -4.0f, 0.8f}};
    for (int32_t i = 0; i < 2; ++i) {
        const Sock& s = set.records[i];
        EXPECT_EQ(s.valid, 1) << i;
        EXPECT_EQ(s.segmentCount, 2) << i;
        EXPECT_TRUE(s.flags & kSockFlat) << i;
        EXPECT_STREQ(s.name, want[i].name);
        EXPECT_EQ(s.camPath->points[2], want[i].camZ0) << i;
        EXPECT_FLOAT_EQ(s.blendTime, want[i].blend) << i;
    }
    // The player's start (the middle of the yard) lies in a sock.
    const QoVec middle = {0.0f, 0.0f, -1.0f};
    SockResult r;
    EXPECT_LT(Socks_FindPosition(-1, &set, &middle, &r, 0), kSockOutside);
    QoSceneFree(scene);
}

TEST_F(ContentRoundTrip, TheYardsTerrainSectionChangesItsTwoRows) {
    const std::vector<uint8_t>& bytes = Bytes("levels/yard/Yard.txt");
    const std::string text(bytes.begin(), bytes.end());
    alignas(16) unsigned char boot[2048];
    uintptr_t at = reinterpret_cast<uintptr_t>(boot);
    uintptr_t end = at + sizeof boot;
    Surfaces_SaveOriginals(&at, &end);
    std::vector<unsigned char> arena(4096);
    WorldInfo world;
    world.arenaCursor = reinterpret_cast<uintptr_t>(arena.data());
    world.arenaEnd = world.arenaCursor + arena.size();
    world.levelTextLength = int32_t(text.size());
    Surfaces_ReadTerrainSection(&world, text.data());
    ASSERT_NE(world.surfaceCopy, nullptr);
    for (int32_t i = 0; i < kSurfaceTypeCount; ++i)
        EXPECT_EQ(world.surfaceCopy[i].flags,
                  SurfaceTypeTable[i].flags | (i == 3 ? kSurfaceFlagDust : 0u))
            << i;
    // And one layer row: the plain floor takes push blocks.
    ASSERT_NE(world.layerCopy, nullptr);
    for (int32_t i = 0; i < kLayerTypeCount; ++i)
        EXPECT_EQ(world.layerCopy[i].flags,
                  LayerTypeTable[i].flags | (i == 0 ? kSurfaceFlagPush : 0u))
            << i;
}

}  // namespace

// Sixty frames of the yard's lightning and cloud strip as the level's draw
// pass hands them to the engine: the clouds drift west at 3 m a second over
// the north wall, and a strike flashes the screen while a bolt shows.
TEST_F(ContentRoundTrip, TheYardsLightningAndCloudsDrawSixtyFrames) {
    const std::vector<uint8_t>& bytes = Bytes("levels/yard/Yard.txt");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("<levelbeforeload>\nmax_railcreatures 2\n"), std::string::npos);
    QoScene* scene = QoSceneLoadNamed("levels\\yard\\Yard.gsc", &kRoundTripHeap);
    ASSERT_NE(scene, nullptr);
    std::vector<unsigned char> arena(64 * 1024);
    WorldInfo world;
    world.levelScene = scene;
    world.arenaCursor = reinterpret_cast<uintptr_t>(arena.data());
    world.arenaEnd = world.arenaCursor + arena.size();
    world.levelTextLength = int32_t(text.size());
    WorldInfo_Current = &world;
    Backdrop_Load(&world, text.data());
    Lightning_Load(&world, text.data());
    ASSERT_NE(world.backdrop, nullptr);
    ASSERT_NE(world.lightning, nullptr);
    EXPECT_EQ(world.backdrop->groups[0].objectCount, 3);
    EXPECT_EQ(world.lightning->specialCount, 2);
    EXPECT_TRUE(world.lightning->flags & kLightningAutomatic);
    Lightning_Reset(world.lightning);
    Backdrop_Reset(world.backdrop);
    GameCam_Main = GameCamera{};
    GameCam_Main.eye = {0.0f, 7.0f, -27.0f};
    GameFrameTime = 1.0f / 30.0f;
    QoRandSetSeed(3);

    struct Frame {
        std::vector<QoVec> clouds;
        int32_t rectAlpha = -1;
        bool boltShown = false;
    };
    std::vector<Frame> frames;
    {
        DrawRecorder draws;
        for (int32_t f = 0; f < 60; ++f) {
            if (f == 10)
                Lightning_StartStrike(world.lightning, false, false);
            Lightning_Update(world.lightning);
            Backdrop_Update(world.backdrop);
            draws.calls.clear();
            Backdrop_Draw(world.backdrop);
            Lightning_Draw(world.lightning);
            Frame frame;
            for (const DrawRecorder::Call& c : draws.calls) {
                if (c.kind == DrawRecorder::kSpecial)
                    frame.clouds.push_back({c.matrix.m[3][0], c.matrix.m[3][1], c.matrix.m[3][2]});
                else if (c.kind == DrawRecorder::kRect)
                    frame.rectAlpha = int32_t(c.colour >> 24);
            }
            for (const QoHSpecial& bolt : world.lightning->specials)
                frame.boltShown = frame.boltShown || QoSpecialIsVisible(&bolt);
            frames.push_back(frame);
        }
    }
    int32_t flashFrames = 0, boltFrames = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
        const Frame& frame = frames[f];
        // The strip spans the camera's x from 45 m east to 45 m west.
        ASSERT_GE(frame.clouds.size(), 8u) << f;
        for (const QoVec& at : frame.clouds) {
            EXPECT_FLOAT_EQ(at.y, 4.0f);
            EXPECT_FLOAT_EQ(at.z, 32.0f);
            EXPECT_GE(at.x, -45.0f);
            EXPECT_LE(at.x, 45.0f + 12.0f);
        }
        if (f > 0 && frames[f - 1].clouds.size() == frame.clouds.size() &&
            frames[f - 1].clouds[1].x - frame.clouds[1].x < 1.0f) {
            EXPECT_NEAR(frames[f - 1].clouds[1].x - frame.clouds[1].x, 0.1f, 1e-3f) << f;
        }
        if (f < 10) {
            EXPECT_EQ(frame.rectAlpha, -1) << "no strike before frame 10: " << f;
        }
        flashFrames += frame.rectAlpha > 20;
        boltFrames += frame.boltShown;
    }
    EXPECT_GE(flashFrames, 6) << "three flashes or more of about three frames";
    EXPECT_GE(boltFrames, 6);
    Lightning_Release(world.lightning);
    WorldInfo_Current = nullptr;
    GameCam_Main = GameCamera{};
    GameFrameTime = 0.0f;
    QoRandResetForTests();
    QoSceneFree(scene);
}

// The yard's gizmo file (yarditems.txt) read back by the game's gizmo file
// reader into a level gizmo set of the game's kinds: its two blow-ups with
// their settings and its push block; then saved by the game and read again.
TEST(ContentGizmoRoundTrip, TheYardsGizmoFileLoadsAndTheGameSavesItBack) {
    std::vector<content::Block> blocks;
    content::Error error;
    ASSERT_TRUE(content::ParseFile(
        std::string(QO_SOURCE_ROOT) + "/tools/content/data/yarditems.txt", &blocks, &error))
        << error.Text();
    content::Files files;
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    std::string root = (fs::temp_directory_path() / "qo-roundtrip-giz-XXXXXX").string();
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    ASSERT_TRUE(content::WriteAll(files, root, &error)) << error.Text();
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());

    constexpr uint32_t kRegion = 0x100000;
    std::unique_ptr<uint8_t[]> block(new uint8_t[kRegion]);
    MemoryManager pool("round trip: gizmos");
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
    uintptr_t end = cursor + kRegion;
    ASSERT_TRUE(pool.CarveRegion(&cursor, &end, kRegion - 16));
    pool.Init();
    g_frameworkPool = &pool;
    CMListBase::SetDefaultNodePool(&pool);
    std::unique_ptr<uint8_t[]> arena(new uint8_t[0x100000]());
    uintptr_t a = (reinterpret_cast<uintptr_t>(arena.get()) + 15) & ~uintptr_t(15);
    uintptr_t aEnd = reinterpret_cast<uintptr_t>(arena.get()) + 0x100000;
    RegisterGizmoTypes_GAME(&a, &aEnd);
    WorldInfo world{};
    // The level's scene as far as the push block needs it: its special, of
    // which the block gets the level's special object (a block without its
    // special goes after the load).
    QoSceneSpecialEntry blockSpecial = {nullptr, "yard_block", nullptr};
    QoScene scene = {};
    scene.specials = &blockSpecial;
    scene.specialCount = 1;
    ZuboSpecialList specials;
    world.levelScene = &scene;
    world.specialList = &specials;
    GizmoSet* set = CreateGizmoSys(&world, &a, &aEnd);
    ASSERT_NE(set, nullptr);
    LoadGizmoSys(set, &world, "levels\\yard\\Yard");
    EXPECT_EQ(GizLoad_LastResult(), kGizLoadOk);
    auto* manager =
        dynamic_cast<BlowUpManager*>(Gizmos_GetManager(set, GizmoTypes_FindByName("Blowup")));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->gizmos.GetCount(), 2);
    const BlowUp* barrel = nullptr;
    const BlowUp* urn = nullptr;
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next()) {
        const BlowUp* b = BlowUp_From(g);
        if (!b || !b->data)
            continue;
        if (std::strcmp(b->name, "yard_barrel") == 0)
            barrel = b;
        else if (std::strcmp(b->name, "yard_urn") == 0)
            urn = b;
    }
    ASSERT_TRUE(barrel && urn);
    EXPECT_EQ(barrel->data->flags, kBlowUpPlayerProximity);
    EXPECT_EQ(barrel->data->coinValue * uint32_t(barrel->data->coinCount), 50u);
    EXPECT_FLOAT_EQ(barrel->data->blastRadius, 2.0f);
    EXPECT_FLOAT_EQ(barrel->data->respawnTime, 5.0f);
    EXPECT_FLOAT_EQ(barrel->data->proximityRadius, 1.0f);
    EXPECT_FLOAT_EQ(barrel->position.x, 3.5f);
    EXPECT_FLOAT_EQ(barrel->position.z, 4.0f);
    EXPECT_FLOAT_EQ(urn->data->respawnTime, 0.0f);
    EXPECT_EQ(urn->data->flags, 0u);
    // The specials are named in the file; a world without a scene finds
    // neither, and both objects work without.
    EXPECT_EQ(barrel->data->special, nullptr);
    // The push block's record (after which the file still reads to its end).
    GizmoManager* pushBlocks = Gizmos_GetManager(set, GizmoTypes_FindByName("PushBlocks"));
    ASSERT_NE(pushBlocks, nullptr);
    ASSERT_EQ(pushBlocks->gizmos.GetCount(), 1);
    auto* pushBlock = dynamic_cast<GizmoPushblock*>(pushBlocks->gizmos.Head());
    ASSERT_NE(pushBlock, nullptr);
    EXPECT_STREQ(pushBlock->name, "yard_block");
    EXPECT_FLOAT_EQ(pushBlock->snapRadius, 0.3f);
    EXPECT_FLOAT_EQ(pushBlock->position.x, 3.0f);
    EXPECT_NE(pushBlock->special, nullptr);
    EXPECT_NE(pushBlock->flags & kGizmoActive, 0);

    // The game writes what it read and reads its own file back to its end:
    // every kind of the yard's file, the push block among them, with as many
    // gizmos as before, and a second save gives the same bytes.
    auto counts = [](GizmoSet* s) {
        std::vector<int32_t> n;
        for (int32_t k = 0; k < GizmoTypes_Count(); ++k) {
            GizmoManager* m = Gizmos_GetManager(s, k);
            n.push_back(m ? m->gizmos.GetCount() : -1);
        }
        return n;
    };
    auto readSaved = [&] {
        std::ifstream in(root + "/levels/yard/Yard.giz", std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<int32_t> before = counts(set);
    ASSERT_EQ(SaveGizmoSys(set, nullptr, "levels\\yard\\Yard.giz", nullptr), 1);
    const std::vector<char> saved = readSaved();
    ASSERT_FALSE(saved.empty());
    Gizmos_DestroySet(set);
    set = CreateGizmoSys(&world, &a, &aEnd);
    ASSERT_NE(set, nullptr);
    LoadGizmoSys(set, &world, "levels\\yard\\Yard");
    EXPECT_EQ(GizLoad_LastResult(), kGizLoadOk);
    EXPECT_EQ(counts(set), before);
    auto* again = dynamic_cast<GizmoPushblock*>(
        Gizmos_GetManager(set, GizmoTypes_FindByName("PushBlocks"))->gizmos.Head());
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->name, "yard_block");
    EXPECT_FLOAT_EQ(again->snapRadius, 0.3f);
    ASSERT_EQ(SaveGizmoSys(set, nullptr, "levels\\yard\\Yard.giz", nullptr), 1);
    EXPECT_EQ(readSaved(), saved);

    Gizmos_DestroySet(set);
    GizmoTypes_ResetForTests();
    GizmoManagerResetForTests();
    QoFileResetForTests();
    FrameworkMemoryResetForTests();
    std::error_code ec;
    fs::remove_all(root, ec);
}
