// The yard's lighting through the level load: the content tool writes the
// yard and its lighting layer (tools/content/data/yard.txt, yardlights.txt);
// the load lists the layer, the link reads it into the level's slot and
// records the slot's light table, and a character drawn near the lamp is lit
// otherwise than one drawn far from it. The boot project reads the shared
// default lighting into a slot of its own.
#include "davade/qo3d/qolightstack.h"
#include "davade/qo3d/qoview.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Effects/DynamicLightEditor.h"
#include "dovidaz/Effects/DynamicLightParams.h"
#include "dovidaz/Effects/PostEffects.h"
#include "dovidaz/Effects/RtlEditor.h"
#include "dovidaz/Framework/FrameworkStartUp.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "game/characters/CharLighting.h"
#include "game/characters/gameobject.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/tests/levelload_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

struct YardLightingTest : levelload_test::LevelLoadTest {
    static constexpr uintptr_t kTables = 0x40000;
    static constexpr uintptr_t kEditorRegion = 0x300000;
    std::vector<unsigned char> tables = std::vector<unsigned char>(kTables);
    std::vector<unsigned char> editorRegion = std::vector<unsigned char>(kEditorRegion);

    void SetUp() override {
        LevelLoadTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteDataFiles({"yard.txt", "yardlights.txt"});
        if (HasFatalFailure())
            return;
        // The content tool's writers leave the shared records empty: the
        // editor classes and regions as the framework's start-up makes them.
        g_frameworkPool = &pool;
        CMList<void*>::SetNodePool(&pool);
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        uintptr_t at = reinterpret_cast<uintptr_t>(tables.data());
        ASSERT_TRUE(g_edClassRegistry.Init(&at, at + kTables, kEdClassCapacity, kEdTypeCapacity,
                                           kEdAliasCapacity, kEdSpareCapacity, kEdLayerCapacity));
        g_edClassRegistry.RegisterBuiltInTypes();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(editorRegion.data());
        g_levelEditor.Init(&cursor, cursor + kEditorRegion, 0);
        ASSERT_TRUE(Placeable::RegisterClass());
        ASSERT_TRUE(RTLHelper::Instance()->RegisterClass(g_levelEditor.placeables));
        ASSERT_TRUE(FogHelper::Instance()->RegisterClass());
        ASSERT_TRUE(PostEffectHelper::Instance()->RegisterClass());
        ASSERT_TRUE(QoDynamicLightEditor::Instance()->Register());
        rtlResetForTests();
        CharLightingResetForTests();
        QoRndrLightingStackResetForTests();
        PrepareLevel("yard", "Yard");
    }
    void TearDown() override {
        Release();
        RtlEditorResetForTests();
        PostEffectsResetForTests();
        DynamicLightEditorResetForTests();
        DynamicLightParamsResetForTests();
        rtlResetForTests();
        CharLightingResetForTests();
        QoRndrLightingStackResetForTests();
        EdClassRegistryResetForTests();
        LevelLoadTest::TearDown();
    }
    // A character drawn at the point in the level's lights: the directional
    // lights it was drawn in.
    QoLightingTrackedState DrawnAt(GameObject* ch, float x, float z) {
        ch->pos = {x, 0.5f, z};
        ch->light.flags |= kCharLightSnap;
        Lighting_UpdateCharacter(ch, world.rtlTable);
        Lighting_ApplyCharacter(ch);
        return QoLightingTracked;
    }
};

TEST_F(YardLightingTest, TheLevelsLightsReachACharacterNearTheLampAndNotFarFromIt) {
    LoadAndLink();
    ASSERT_EQ(world.loaded, 1);
    ASSERT_GE(world.ledId, 0);
    ASSERT_NE(world.rtlTable, nullptr);
    EXPECT_EQ(world.rtlTable, RTL_GetSceneTable(world.ledId)) << "the level slot's table";
    EXPECT_EQ(rtlCountLights(world.rtlTable), 2) << "the sun and the lamp";
    EXPECT_EQ(rtlCountFogs(world.rtlTable), 1);

    auto ch = std::make_unique<GameObject>();
    ch->groundY = 0.0f;
    rtlUpdateLights(world.rtlTable, 0.0f);
    const QoLightingTrackedState near = DrawnAt(ch.get(), 9.0f, 7.0f);
    const QoLightingTrackedState far = DrawnAt(ch.get(), -10.0f, -10.0f);
    // Far from the lamp the sun alone: it shines down along its direction.
    EXPECT_LT(far.directions[0][1], -0.8f);
    EXPECT_EQ(far.colours[1][0], 0.0f);
    // Near the lamp its warm light is a second light, redder than blue.
    float lampRed = 0.0f;
    for (int i = 0; i < 3; ++i)
        lampRed = std::max(lampRed, near.colours[i][0] - near.colours[i][2]);
    EXPECT_GT(lampRed, 0.05f);
}

TEST_F(YardLightingTest, TheLayersPostEffectRegionsReachTheLevelsRegionManager) {
    LoadAndLink();
    ASSERT_EQ(world.loaded, 1);
    ASSERT_NE(world.thingManager, nullptr);
    const PostEffectManager* regions = world.thingManager->postEffectManager;
    ASSERT_NE(regions, nullptr);
    EXPECT_EQ(const_cast<PostEffectManager*>(regions)->CountObjects(nullptr), 3)
        << "the yard's fog, the pit's fog and its colour";
    // The yard's fog alone at the start camera; over the pit its fog and
    // colour as well.
    const float start[3] = {0.0f, 7.0f, -7.0f};
    const float rail[3] = {-9.0f, 9.0f, 4.0f};
    PostEffectRecord atStart, atPit;
    EXPECT_EQ(PostEffect_BlendAtPoint(regions, kPostGroupAll, start, &atStart),
              1u << kPostGroupFog);
    EXPECT_EQ(PostEffect_BlendAtPoint(regions, kPostGroupAll, rail, &atPit),
              (1u << kPostGroupFog) | (1u << kPostGroupColour));
    EXPECT_FLOAT_EQ(atStart.fog.fogFar, 90.0f);
    EXPECT_EQ(atStart.fog.colour, 0xFFDCD2C8u);
    EXPECT_FLOAT_EQ(atPit.fog.fogFar, 57.5f);
    EXPECT_FLOAT_EQ(atPit.colour.saturation, 0.6f);
}

// The layer's deferred light at the lamp reaches the level's dynamic-light
// manager. Named like the lamp of the level's scene, it attaches to that
// engine light (which keeps its own place and colour and takes the layer's
// shadow settings) rather than making a second lamp; the manager's update
// hands it to the renderer's lists.
TEST_F(YardLightingTest, TheLayersDeferredLightAttachesToTheScenesLamp) {
    LoadAndLink();
    ASSERT_EQ(world.loaded, 1);
    ASSERT_NE(world.thingManager, nullptr);
    DynamicLightManager* lights = world.thingManager->dynamicLightManager;
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(lights->CountObjects(nullptr), 1);
    DynamicLightObject* lamp = DynamicLight_Object(lights->NextObject(nullptr, nullptr));
    ASSERT_NE(lamp, nullptr);
    EXPECT_STREQ(lamp->GetName(), "yard_lamp");
    EXPECT_EQ(lamp->GetSceneIndex(), world.ledId);
    EXPECT_EQ(lamp->version, 1);
    // The layer's values in the object's copy.
    EXPECT_EQ(lamp->params.lightType, kQoLightPoint);
    EXPECT_FLOAT_EQ(lamp->params.position.x, 10.0f);
    EXPECT_FLOAT_EQ(lamp->params.position.z, 8.0f);
    EXPECT_FLOAT_EQ(lamp->params.range, 12.0f);
    EXPECT_FLOAT_EQ(lamp->params.innerRadius, 2.0f);
    EXPECT_FLOAT_EQ(lamp->params.diffuse[1], 190.0f / 255.0f);
    EXPECT_FLOAT_EQ(lamp->params.intensity, 1.0f);
    // The engine light is the scene's own lamp, in use by the object.
    const QoDynamicLight* l = lamp->engineLight;
    ASSERT_NE(l, nullptr);
    EXPECT_GE(QoDynamicLightIndex(l), 0);
    EXPECT_EQ(l->createdFromGScene, 1);
    EXPECT_STREQ(l->GetName(), "yard_lamp");
    EXPECT_EQ(l->GetSecondFlag(), 1);
    EXPECT_EQ(l->shadowMethod, lamp->params.shadowMethod);
    EXPECT_FLOAT_EQ(l->position.x, 10.0f);
    EXPECT_FLOAT_EQ(l->position.z, 8.0f);
    QoDeferredLightsClear();
    lights->Update(0, nullptr);
    EXPECT_EQ(QoDeferredLightCount(0), 1);
    EXPECT_EQ(QoDeferredLightAt(0, 0), static_cast<const QoLight*>(l));
    QoDeferredLightsClear();
}

// A damaged layer whose first object list (the two RTL lights) claims a
// negative count: that list holds nothing, and the file reads on to its fog
// volume, its regions and its deferred light.
TEST_F(YardLightingTest, ANegativeObjectCountInTheLayerReadsAsNone) {
    const std::string path = root + "/levels/yard/Yard_LIGHTING.LED";
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // An object list: its tag and zero, the class's index and the count
    // (16 bits each).
    const size_t list = bytes.find(std::string("OLST", 5));
    ASSERT_NE(list, std::string::npos);
    ASSERT_GE(bytes.size(), list + 9);
    int16_t count = 0;
    std::memcpy(&count, bytes.data() + list + 7, 2);
    ASSERT_EQ(count, 2) << "the sun and the lamp";
    count = -2;
    std::memcpy(bytes.data() + list + 7, &count, 2);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    LoadAndLink();
    ASSERT_EQ(world.loaded, 1);
    ASSERT_NE(world.thingManager, nullptr);
    const RTL_TABLE* table = RTL_GetSceneTable(world.ledId);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(rtlCountLights(table), 0);
    EXPECT_EQ(rtlCountFogs(table), 1);
    EXPECT_EQ(world.thingManager->postEffectManager->CountObjects(nullptr), 3);
    EXPECT_EQ(world.thingManager->dynamicLightManager->CountObjects(nullptr), 1);
}

TEST_F(YardLightingTest, TheBootProjectReadsTheDefaultLightingIntoASlotOfItsOwn) {
    if (!framework->metaManager.globalManager)
        framework->metaManager.Init();
    ASSERT_NE(framework->metaManager.globalManager, nullptr);
    const int32_t before = g_levelEditor.sceneCount;
    EXPECT_EQ(FrameworkRunStep(kFwStepBootProject, framework.get()), 1);
    int32_t slot = -1;
    for (int32_t i = 0; i < kLevelEditorSceneSlots; ++i)
        if (RTL_SceneHasTable(i))
            slot = i;
    ASSERT_GE(slot, 0) << "a slot holds the default lighting";
    EXPECT_GT(g_levelEditor.sceneCount, before);
    const RTL_TABLE* table = RTL_GetSceneTable(slot);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(rtlCountLights(table), 1) << "its one ambient light";
    EXPECT_EQ(table->lights[0].type, kRtlTypeAmbient);

    // Without the file the step fills nothing.
    std::error_code ec;
    std::filesystem::remove(root + "/levels/default_lighting.led", ec);
    EXPECT_EQ(FrameworkRunStep(kFwStepBootProject, framework.get()), 0);
}

}  // namespace
