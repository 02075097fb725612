// The level's physics through the level load: a small walled yard with two
// loose crates, written by the content tool, loads into the level's physics
// world (its terrain static, its crates dynamic and tied to their scene
// instances), the world steps under the level's gravity, a missing or
// damaged physics file leaves the level without bodies, and a level loaded
// into the record again gives back everything the first one held.
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qosceneservices.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qogametext.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Physics/PholmManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "dovidaz/Sound/SoundSample.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/gameflow.h"
#include "game/flow/tests/levelload_fixture.h"
#include "game/framework/GameHelpers.h"
#include "game/framework/GameSeams.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmos/LevelProp.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/LevelChange.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelPhysics.h"
#include "game/levels/LevelPtl.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelStartRelease.h"
#include "game/levels/ObjectSfx.h"
#include "game/levels/leveldata.h"
#include "physics/data/pholmdata.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmworld.h"
#include "tools/content/Content.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A 10 x 10 m yard with one wall and two crates of 1 m resting on the floor.
const char* const kLevelPhysicsYardlet = R"(
begin texture grey
  pattern checker
  size 8 8
  cell 4
  colours 120 120 120  60 60 60
end
begin level yardlet
  folder yardlet
  file Yardlet
  player Wren
  floor 10 10 grey
  box 0 0 -4.5  10 2 1 grey
  loose crateA -2 0 1  1 2 grey
  loose crateB  2 0 1  1 2 grey
end
)";

struct LevelPhysicsLoadTest : levelload_test::LevelLoadTest {
    void SetUp() override {
        LevelLoadTest::SetUp();
        if (HasFatalFailure())
            return;
        // The level's files, as the content tool writes them.
        WriteDescribed("yardlet.txt", kLevelPhysicsYardlet);
        if (HasFatalFailure())
            return;
        PrepareLevel("yardlet", "Yardlet");
    }
    PholmWorld* Physics() { return WorldInfo_PhysicsWorld(&world); }
    // The bodies of the level's world by name.
    std::map<std::string, Entity*> Bodies() {
        std::map<std::string, Entity*> out;
        if (PholmWorld* physics = Physics())
            for (Entity* e = physics->entities; e; e = e->next)
                out[e->GetName() ? e->GetName() : ""] = e;
        return out;
    }
    PholmManager* Manager() {
        return world.thingManager ? world.thingManager->pholmManager : nullptr;
    }
    RigidObject* ObjectOf(const Entity* entity) {
        PholmManager* manager = Manager();
        for (SceneObject* o = manager ? manager->rigidObjects.Head() : nullptr; o;
             o = o->CSListLink<SceneObject>::Next())
            if (static_cast<RigidObject*>(o)->entity == entity)
                return static_cast<RigidObject*>(o);
        return nullptr;
    }
    void Replace(const char* rel, const std::string& bytes) {
        std::ofstream(root + "/" + rel, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Read(const char* rel) {
        std::ifstream in(root + "/" + rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(LevelPhysicsLoadTest, TheTerrainAndTheCratesAreBodiesOfTheLevelsWorld) {
    LoadAndLink();
    ASSERT_EQ(world.loaded, 1);
    ASSERT_NE(world.levelScene, nullptr);
    ASSERT_NE(world.thingManager, nullptr);
    ASSERT_NE(Manager(), nullptr);
    EXPECT_EQ(Manager()->mode, PholmManager::kLevelMode);
    ASSERT_NE(Physics(), nullptr);
    EXPECT_EQ(Physics(), Manager()->world);
    EXPECT_FLOAT_EQ(Physics()->GetGravity(), -5.0f);

    // The physics data beside the scene went into the arena as the terrain.
    EXPECT_NE(world.levelScene->physicsData, nullptr);
    EXPECT_GT(world.terrainBytes, 0);
    // The level scene's editor entry is animated and owned by the level.
    const SceneSlot* slot = g_levelEditor.GetSceneSlot(world.levelSceneSlot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->scene, world.levelScene);
    EXPECT_EQ(slot->owner, world.thingManager);
    EXPECT_NE(slot->flags & kLevelEditorSceneAnimated, 0u);

    std::map<std::string, Entity*> bodies = Bodies();
    ASSERT_EQ(bodies.size(), 3u);
    ASSERT_EQ(bodies.count("Yardlet_ground"), 1u);
    EXPECT_EQ(PholmManager_MotionClass(bodies["Yardlet_ground"]), kPholmMotionStatic);
    for (const char* crate : {"crateA", "crateB"}) {
        SCOPED_TRACE(crate);
        ASSERT_EQ(bodies.count(crate), 1u);
        EXPECT_EQ(PholmManager_MotionClass(bodies[crate]), kPholmMotionDynamic);
        // Each crate is a placed object tied to its scene instance.
        RigidObject* object = ObjectOf(bodies[crate]);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->SpecialExists());
    }
    EXPECT_EQ(Manager()->rigidObjects.GetCount(), 3);
}

TEST_F(LevelPhysicsLoadTest, ATitlesLevelsEditorEntriesCarryTheirSlotFlags) {
    // The icon scene of a titles level: any scene will do.
    fs::create_directories(root + "/stuff/icons");
    Replace("stuff/icons/icons_all.gsc", Read("levels/yardlet/Yardlet_cam.gsc"));
    LevelData_SetFlag(&level, kLevelBitTitles, true);
    GameVariant = kGameVariantTavi2;
    LoadAndLink();
    ASSERT_NE(world.iconScene, nullptr);
    const SceneSlot* levelSlot = g_levelEditor.GetSceneSlot(world.levelSceneSlot);
    ASSERT_NE(levelSlot, nullptr);
    EXPECT_EQ(levelSlot->flags, kLevelEditorSceneAnimated);
    const SceneSlot* icons =
        g_levelEditor.GetSceneSlot(g_levelEditor.FindSceneSlotByName("BigIconScene"));
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->scene, world.iconScene);
    EXPECT_EQ(icons->flags, 16u);
    // The titles level still has its physics.
    EXPECT_EQ(Bodies().size(), 3u);
}

TEST_F(LevelPhysicsLoadTest, ALiftedCrateFallsBackAndItsInstanceFollows) {
    LoadAndLink();
    Entity* crate = Bodies()["crateB"];
    ASSERT_NE(crate, nullptr);
    RigidObject* object = ObjectOf(crate);
    ASSERT_NE(object, nullptr);
    QoMtx lifted = crate->GetMatrix();
    lifted.m[3][1] += 1.5f;
    crate->SetMatrix(lifted);
    crate->Wake();

    // The level's manager updates as the framework updates it each frame.
    ThingUpdateData frame{};
    frame.channelMask = 0xFFFFFFFFu;
    frame.managerId = -1;
    frame.frameTime = 1.0f / 30.0f;
    frame.two = 2;
    for (int i = 0; i < 120; ++i)
        world.thingManager->Update(0, &frame);
    EXPECT_NEAR(crate->GetMatrix().m[3][1], 0.5f, 0.1f);
    EXPECT_NEAR(crate->GetMatrix().m[3][0], 2.0f, 0.1f);
    // The instance is drawn where the body is.
    const auto* instance = static_cast<const QoSceneInstance*>(object->special.instance);
    ASSERT_NE(instance, nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(instance->matrix.m[3][k], crate->GetMatrix().m[3][k]) << k;
}

TEST_F(LevelPhysicsLoadTest, AMissingOrDamagedPhysicsFileLeavesTheLevelWithoutBodies) {
    const std::string whole = Read("levels/yardlet/Yardlet.phm");
    ASSERT_GT(whole.size(), 256u);
    struct Case {
        const char* name;
        bool remove;
        std::string bytes;
    };
    const Case cases[] = {
        {"missing", true, ""},
        {"empty", false, ""},
        {"cut after its header", false, whole.substr(0, 112)},
        {"cut in half", false, whole.substr(0, whole.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.remove)
            fs::remove(root + "/levels/yardlet/Yardlet.phm");
        else
            Replace("levels/yardlet/Yardlet.phm", c.bytes);
        Prepare();
        WorldInfo_Load(&world);
        EXPECT_EQ(world.loaded, 1);
        ASSERT_NE(world.levelScene, nullptr);
        ASSERT_NE(Physics(), nullptr);  // the level's world, empty
        EXPECT_TRUE(Bodies().empty());
        EXPECT_EQ(world.levelScene->physicsData, nullptr);
        EXPECT_EQ(world.terrainBytes, 0);
    }
}

TEST_F(LevelPhysicsLoadTest, LoadingIntoTheRecordAgainGivesBackWhatTheFirstLevelHeld) {
    LoadAndLink();
    ASSERT_NE(world.thingManager, nullptr);
    const int32_t firstSlot = world.levelSceneSlot;
    const int32_t scenes = g_levelEditor.sceneCount;

    Prepare();
    LoadAndLink();
    ASSERT_EQ(world.loaded, 1);
    // The first level's manager is out of every list of the meta-manager,
    // and its editor entries are gone: the same number of slots are in use.
    ThingMetaManager& meta = framework->metaManager;
    EXPECT_EQ(meta.eventOnly.GetCount(), 1);
    EXPECT_TRUE(meta.IsEventManager(world.thingManager));
    EXPECT_EQ(meta.active.GetCount() + meta.parked.GetCount(), 0);
    EXPECT_EQ(g_levelEditor.sceneCount, scenes);
    EXPECT_EQ(world.levelSceneSlot, firstSlot);
    // The new level's world holds the level's bodies once.
    EXPECT_EQ(Bodies().size(), 3u);
}

TEST_F(LevelPhysicsLoadTest, TheReleaseGivesBackWhatTheLoadMadeAndUnbindsTheQueries) {
    const int32_t scenesBefore = g_levelEditor.sceneCount;
    LoadAndLink();
    ASSERT_EQ(world.loaded, 1);
    ASSERT_NE(Physics(), nullptr);
    ASSERT_NE(world.levelScene, nullptr);
    ASSERT_GE(world.levelSceneSlot, 0);

    // The start binds the world queries to the level's physics world.
    WorldInfo_StartLevel(&world);
    EXPECT_EQ(world.inUse, 1);
    EXPECT_EQ(WorldInfo_PhysicsHolder(&world), Manager());
    EXPECT_EQ(World_GetPhysicsWorld(), Physics());

    WorldInfo_Release(&world, 0);
    EXPECT_EQ(world.inUse, 0);
    EXPECT_EQ(world.thingManager, nullptr);
    EXPECT_EQ(world.levelScene, nullptr);
    EXPECT_EQ(world.camScene, nullptr);
    EXPECT_EQ(world.levelSceneSlot, -1);
    EXPECT_EQ(world.camSceneSlot, -1);
    EXPECT_EQ(world.ledId, -1);
    EXPECT_EQ(World_GetPhysicsWorld(), nullptr);
    ThingMetaManager& meta = framework->metaManager;
    EXPECT_EQ(meta.eventOnly.GetCount() + meta.active.GetCount() + meta.parked.GetCount(), 0);
    EXPECT_EQ(g_levelEditor.sceneCount, scenesBefore);
    // The level record stays; the record loads again.
    EXPECT_EQ(world.level, &level);
    Prepare();
    LoadAndLink();
    EXPECT_EQ(world.loaded, 1);
    EXPECT_EQ(Bodies().size(), 3u);
}

// The level borrows a set (here its own files again, under the set's name)
// and its crate has two positional sounds: once the level is loaded the
// set's scene is registered with the level editor and the sounds play where
// the crate is.
TEST_F(LevelPhysicsLoadTest, ALevelsSetIsRegisteredAndItsSoundsFollowTheirSpecial) {
    std::vector<content::Block> blocks;
    content::Files files;
    content::Error error;
    ASSERT_TRUE(content::ParseText("sounds.txt",
                                   "begin sounds levels/yardlet/Yardlet.sfx\n"
                                   "  group crateA\n"
                                   "  sound thud 48 0 0\n"
                                   "  sound thud_soft 32 0 0\n"
                                   "end\n",
                                   &blocks, &error))
        << error.Text();
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    ASSERT_TRUE(content::WriteAll(files, root, &error)) << error.Text();
    Replace("levels/yardlet/ZuboSets.txt", "level Yardlet\n");
    LevelBorrowResetForTests();  // the sets' names count from 0
    ObjectSfxResetForTests();
    GameSfxResetForTests();
    std::unique_ptr<SoundInterface> sounds;
    if (!g_soundInterface) {
        sounds = std::make_unique<SoundInterface>();
        ASSERT_TRUE(sounds->Init());
    }
    for (const char* name : {"thud", "thud_soft"}) {
        SoundSample sample{};
        sample.name = SoundPoolStrDup(name);
        g_soundInterface->AddSample(&sample);
    }

    LoadAndLink();
    ASSERT_EQ(world.loaded, 1);
    auto* sets = static_cast<ZuboSetCollection*>(world.zuboSets);
    ASSERT_NE(sets, nullptr);
    ZuboSet* set = sets->FindSet("Yardlet");
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->scene, nullptr);
    EXPECT_NE(set->scene, world.levelScene);
    const SceneSlot* slot = g_levelEditor.GetSceneSlot(set->editorScene);
    ASSERT_NE(slot, nullptr);
    EXPECT_STREQ(slot->name, "Yardlet_zuboset_0");
    EXPECT_EQ(slot->scene, set->scene);
    ASSERT_NE(world.sfxSlot, nullptr);
    ASSERT_EQ(world.sfxSlot->groupCount, 1);
    EXPECT_EQ(world.sfxSlot->groups[0].special.scene, world.levelScene);

    // The crate as the level's special object; its sounds follow it.
    ZuboSpecialList specials;
    world.specialList = &specials;
    ZuboSpecial* crate =
        Gizmos_MakeSpecialObject(&specials, world.levelScene, "crateA", nullptr, nullptr);
    ASSERT_NE(crate, nullptr);
    SpecialSfx_BuildEmitters(&world);
    ASSERT_NE(world.sfxEmitters, nullptr);
    const QoHSpecial* handle = crate->GetHandle();
    QoSpecialSetVisible(handle, 1, 0);
    crate->SetPosition(QoVec{1.0f, 2.0f, 3.0f});
    SpecialSfx_Update(&world);
    EXPECT_EQ(Sfx_EngineRecord.calls, 1);
    EXPECT_EQ(Sfx_EngineRecord.sound, g_soundInterface->FindSample("thud"));
    EXPECT_FLOAT_EQ(Sfx_EngineRecord.position.x, 1.0f);
    EXPECT_FLOAT_EQ(Sfx_EngineRecord.position.z, 3.0f);
    QoSpecialSetVisible(handle, 0, 0);
    crate->SetPosition(QoVec{-4.0f, 0.5f, 6.0f});
    SpecialSfx_Update(&world);
    EXPECT_EQ(Sfx_EngineRecord.calls, 2);
    EXPECT_EQ(Sfx_EngineRecord.sound, g_soundInterface->FindSample("thud_soft"));
    EXPECT_FLOAT_EQ(Sfx_EngineRecord.position.x, -4.0f);
    EXPECT_FLOAT_EQ(Sfx_EngineRecord.position.z, 6.0f);

    SpecialSfx_FreeEmitters(&world);
    world.specialList = nullptr;
    SpecialSfx_FreeByKey(&world);
    world.sfxSlot = nullptr;
    sets->Destroy();
    world.zuboSets = nullptr;
    GameSfxResetForTests();
}

}  // namespace

// The level's part file registers the level scene for its parts' bodies: a
// physical part of the level's set gets a body in the level's world, carried
// by a placed object of the level scene's slot, falls with the world's step,
// and the level's part release takes the body out again.
TEST_F(LevelPhysicsLoadTest, APhysicalPartOfTheLevelsSetIsABodyOfItsWorldUntilTheRelease) {
    WriteDescribed("yardletparts.txt", R"(
begin parts levels/yardlet/Yardlet.par
  def dust
    instance null
    rate 1
end
)");
    ASSERT_FALSE(HasFatalFailure());
    InitParts(kFlyingPartSlots, nullptr, nullptr, 0);
    LoadAndLink();
    ASSERT_NE(Manager(), nullptr);
    ASSERT_NE(Physics(), nullptr);
    LevelParts_MarkForStart(&world);
    LevelParts_Start(&world);
    ASSERT_NE(world.partSet, -1);
    EXPECT_EQ(Parts_GetCollisionWorld(), Physics());

    // The model: an instance of the level scene that no placed object shows.
    QoSceneDrawBlock* draw = world.levelScene->draw;
    ASSERT_NE(draw, nullptr);
    QoSceneInstance* shown = nullptr;
    for (int32_t i = 0; i < draw->instanceCount && !shown; ++i) {
        QoSceneInstance& in = draw->instances[i];
        if (!in.owner && in.boundsMax.x > in.boundsMin.x && in.boundsMax.y > in.boundsMin.y &&
            in.boundsMax.z > in.boundsMin.z)
            shown = &in;
    }
    ASSERT_NE(shown, nullptr);
    QoHSpecial model{world.levelScene, nullptr, shown};
    const int32_t entities = Physics()->entityCount;
    const int32_t objects = Manager()->rigidObjects.GetCount();
    const QoVec at = {0.0f, 3.0f, 0.0f};
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.position = &at;
    q.model = &model;
    q.flags = kPartPhysical;
    FlyingPart* part = Parts_Spawn(&q, world.partSet);
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->body, nullptr);
    auto* body = static_cast<Entity*>(part->body);
    EXPECT_EQ(body->world, Physics());
    EXPECT_EQ(Physics()->entityCount, entities + 1);
    RigidObject* object = ObjectOf(body);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetSceneIndex(), world.levelSceneSlot);
    EXPECT_EQ(Manager()->rigidObjects.GetCount(), objects + 1);

    // The level's manager steps its world as the framework updates it; the
    // part follows its body down, and the model's instance with it.
    ThingUpdateData frame{};
    frame.channelMask = 0xFFFFFFFFu;
    frame.managerId = -1;
    frame.frameTime = 1.0f / 30.0f;
    frame.two = 2;
    for (int i = 0; i < 10; ++i) {
        world.thingManager->Update(0, &frame);
        Parts_Update(frame.frameTime);
    }
    EXPECT_LT(part->matrix.m[3][1], 2.9f);
    EXPECT_FLOAT_EQ(part->matrix.m[3][1], body->GetMatrix().m[3][1]);
    EXPECT_FLOAT_EQ(shown->matrix.m[3][1], body->GetMatrix().m[3][1]);

    LevelParts_Release(&world);
    EXPECT_EQ(part->body, nullptr);
    EXPECT_EQ(Physics()->entityCount, entities);
    EXPECT_EQ(Manager()->rigidObjects.GetCount(), objects);
    EXPECT_EQ(shown->owner, nullptr);
    InitParts(kFlyingPartSlots, nullptr, nullptr, 0);
}
