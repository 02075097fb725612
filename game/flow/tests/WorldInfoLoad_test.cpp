// The level load: its labelled steps in order, an abort at every test point,
// the packed level text, the scene entries, the levels without camera scene
// or AI, the level-text sections, a full arena and the level change that
// runs it, on the main thread and as a background job beside frames.
#include "game/flow/WorldInfoLoad.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qorenderlock.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qogametext.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "game/ai/AICondGizmos.h"
#include "game/ai/AIGameTables.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/IceShells.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/LevelKeywords.h"
#include "game/flow/WorldInfoLoadSeams.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/framework/GameSeams.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmos/CollisionCallBack.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/LevelChange.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelOptions.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelStreaming.h"
#include "game/levels/PropGroups.h"
#include "game/levels/SockTable.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/progress/AreaProgress.h"
#include "physics/collision/pholmsettings.h"
#include "physics/dynamics/pholmworld.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Names = std::vector<std::string>;

constexpr uint32_t kPoolRegion = kLevelTextBufferSize + 4096;

int32_t g_abortAt = -1;        // the test point that sets the abort flag
int32_t g_lastTestPoint = -1;  // the last test point reached

struct WorldInfoLoadTest : FileLayerTest {
    std::vector<unsigned char> arena = std::vector<unsigned char>(64 * 1024);
    void* poolRegion = nullptr;
    uintptr_t poolCursor = 0;
    MemoryManager pool{"Game"};
    LevelData levels[2] = {};
    AreaData areas[1] = {};
    WorldInfo world{};

    void SetUp() override {
        FileLayerTest::SetUp();
        GameSeams_ResetForTests();
        QoMemResetForTests();
        LevelEditorResetForTests();
        QoReportResetForTests();
        ZuboapiTextResetForTests();  // the level defaults read its text 0
        g_qoMemTree.enabled = 1;
        poolRegion = std::malloc(kPoolRegion + 16);
        poolCursor = reinterpret_cast<uintptr_t>(poolRegion);
        ASSERT_TRUE(pool.CarveRegion(&poolCursor, nullptr, kPoolRegion));
        pool.Init();
        Game_Pool = &pool;
        Game_BackgroundLoading = 1;
        for (int i = 0; i < 2; ++i) {
            Levels_SetDefaults(&levels[i], i);
            std::strcpy(levels[i].dir, i == 0 ? "Fort" : "Moor");
            std::strcpy(levels[i].file, levels[i].dir);
            levels[i].areaIndex = 0;
        }
        Levels_List = levels;
        Levels_Count = 2;
        Areas_List = areas;
        Areas_Count = 1;
        currentAreaIndex = 0;
        Prepare(0);
        g_abortAt = g_lastTestPoint = -1;
        WorldInfoLoadSetTestPointForTests([](int32_t step) {
            g_lastTestPoint = step;
            if (step == g_abortAt)
                Levels_SetAbort(1);
        });
        mk("levels");
        mk("levels/Fort");
    }
    void TearDown() override {
        VfxLibraryResetForTests();  // the library the load read
        GizmoTypes_ResetForTests();
        GameSeams_ResetForTests();
        GameFlowResetForTests();
        QoMemResetForTests();
        LevelEditorResetForTests();
        QoReportResetForTests();
        Game_Pool = nullptr;
        Game_BackgroundLoading = 0;
        std::free(poolRegion);
        FileLayerTest::TearDown();
    }
    void Prepare(int32_t level) {
        world = WorldInfo();
        const std::string dir = std::string("levels\\") + levels[level].dir;
        const std::string path = dir + "\\" + levels[level].file;
        std::snprintf(world.levelDir, sizeof world.levelDir, "%s", dir.c_str());
        std::snprintf(world.levelPath, sizeof world.levelPath, "%s", path.c_str());
        world.level = &levels[level];
        world.levelIndex = level;
        world.areaIndex = 0;
        world.area = &areas[0];
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.data());
        world.arenaEnd = world.arenaCursor + arena.size();
        Levels_LastAsked = level;
        Levels_Loading = level;
    }
    void Flag(int32_t bit, bool on) { LevelData_SetFlag(&levels[0], bit, on); }
    // The level text buffer is the pool's again: the whole of it can be had.
    bool BufferReturned() {
        void* block = pool.AllocMem(kLevelTextBufferSize, 16);
        if (!block)
            return false;
        pool.FreeMem(block, kLevelTextBufferSize);
        return true;
    }
    static std::string Last32(const std::string& s) {
        return s.size() > 32 ? s.substr(s.size() - 32) : s;
    }
    static Names Labels(const QoMemTreeNode* node) {
        Names out;
        for (; node; node = node->nextSibling) {
            out.push_back(node->name);
            for (const std::string& child : Labels(node->firstChild))
                out.push_back(child);
        }
        return out;
    }
    static Names Seams() {
        Names out;
        for (int32_t i = 0; i < QoSeamCallCount(); ++i)
            out.push_back(QoSeamCallAt(i));
        return out;
    }
};

TEST_F(WorldInfoLoadTest, AFullLoadRunsItsLabelledStepsInOrder) {
    PholmWorld physics(16);  // the level's physics world
    WorldInfo_PhysicsWorldAnswer = &physics;
    WorldInfo_Load(&world);
    WorldInfo_PhysicsWorldAnswer = nullptr;
    EXPECT_EQ(world.loaded, 1);
    EXPECT_EQ(world.loading, 0);  // loaded: no longer loading
    EXPECT_EQ(Levels_Current, 0);
    EXPECT_EQ(Levels_Loading, -1);
    EXPECT_TRUE(BufferReturned());
    EXPECT_FLOAT_EQ(physics.GetGravity(), -5.0f);
    // The physics' contact handler is the game's start-up's business.
    EXPECT_EQ(g_pholmSettings.callBacks, nullptr);
    EXPECT_FLOAT_EQ(Game_InteractReachSq, 5.76f);
    EXPECT_FLOAT_EQ(Game_InteractReachSq2, 11.52f);
    EXPECT_EQ(world.levelTextLength, 0);
    EXPECT_EQ(world.aiDisabled, 0);
    ASSERT_NE(world.sceneOwner, nullptr);
    EXPECT_EQ(static_cast<LevelSceneOwner*>(world.sceneOwner)->world, &world);
    EXPECT_EQ(static_cast<LevelSceneOwner*>(world.sceneOwner)->editorSlot, world.levelSceneSlot);
    ASSERT_NE(world.gameAnimSys, nullptr);
    EXPECT_EQ(static_cast<GameAnimSys*>(world.gameAnimSys)->specials, world.specialList);
    EXPECT_NE(world.giz32, nullptr);
    EXPECT_LE(world.arenaCursor, world.arenaEnd);

    Names expected = {"Level Buffer",
                      "ZuboSetCollection_LevelLoadZuboSets",
                      "APICHARACTERSYS buffer copies",
                      "Level_LoadConfigFile",
                      "levels\\Fort\\Fort.gsc",
                      "levels\\Fort\\Fort_cam.gsc",
                      "LoadTerrainFile",
                      "Particles_Load",
                      "LoadPartFile",
                      "theLevelEditor.PreLoad",
                      "GameAntinode_CreateSys",
                      "CreateGizmoSys",
                      "DynamicLights_ReserveBufferSpace",
                      "LoadEditorSplines",
                      "LoadGizmoSys",
                      "CutScenes_LoadCommonObjectScenes",
                      "CutScenes_Load",
                      "CharScenes_LevelLoad",
                      "LoadGrassFile",
                      "AISysLoad",
                      "AIPathCnxHelperSysCreate",
                      "AITriggerSetSysCreate",
                      "CreateClimbHelperSys",
                      "GameObject_SysInit",
                      "LoadGizFlow",
                      "LoadSpecialSfxFile_Paged",
                      "CritterPit_Load",
                      "ZuboProgressAllocateProgress"};
    for (std::string& name : expected)
        name = Last32(name);
    EXPECT_EQ(Labels(g_qoMemTree.root), expected);
    // Every section is closed and "Level Buffer" holds the others.
    ASSERT_NE(g_qoMemTree.root, nullptr);
    EXPECT_NE(g_qoMemTree.root->size, -1);
    EXPECT_EQ(g_qoMemTree.root->nextSibling, nullptr);

    // The level scene entry by name, made when the main thread takes the
    // record; no scene file: an entry without data.
    EXPECT_EQ(world.levelSceneSlot, -1);
    WorldInfo_Link(&world);
    const SceneSlot* slot = g_levelEditor.GetSceneSlot(world.levelSceneSlot);
    ASSERT_NE(slot, nullptr);
    EXPECT_STREQ(slot->name, "Fort_scene");
    EXPECT_EQ(slot->scene, nullptr);
    EXPECT_EQ(world.camSceneSlot, -1);
}

struct WorldInfoLoadTest_Listener : IFrameworkEventListener {
    int OnEvent(int32_t eventId, FrameworkEventData* data) override {
        if (eventId == kLevelScenesLoadedEvent) {
            const auto* record = static_cast<FrameworkLevelEventData*>(data);
            ++heard;
            channels = record->channelMask;
            manager = record->managerId;
            payload = record->payload;
            words[0] = record->words[0];
            words[1] = record->words[1];
            folder = record->levelFolder ? record->levelFolder : "";
        }
        return 1;
    }
    int32_t heard = 0;
    uint32_t channels = 0;
    int32_t manager = 0;
    uintptr_t payload = 1;
    uintptr_t words[2] = {1, 1};
    std::string folder;
};

TEST_F(WorldInfoLoadTest, TheScenesLoadedEventCarriesTheManagerAndTheBaseName) {
    g_frameworkPool = &pool;            // the thing manager
    CMList<void*>::SetNodePool(&pool);  // the listener list
    GameFramework framework;
    WorldInfoLoadTest_Listener listener;
    framework.AddEventListener(&listener);
    WorldInfo_Load(&world);
    ASSERT_NE(world.thingManager, nullptr);
    EXPECT_EQ(world.thingManager->ownerWorld, &world);
    EXPECT_STREQ(world.thingManager->name.CStr(), "levels\\Fort\\Fort");
    // The load (which may run off the main thread) lists nothing with the
    // framework, enters nothing in the editor and sends nothing.
    EXPECT_FALSE(framework.metaManager.IsEventManager(world.thingManager));
    EXPECT_EQ(framework.metaManager.eventOnly.GetCount() + framework.metaManager.active.GetCount(),
              0);
    EXPECT_EQ(g_levelEditor.sceneCount, 0);
    EXPECT_EQ(listener.heard, 0);
    // The main thread takes the record: events only until the level's play
    // start makes it active; the event once, however often it is linked.
    WorldInfo_Link(&world);
    WorldInfo_Link(&world);
    framework.RemoveEventListener(&listener);
    EXPECT_EQ(world.linked, 1);
    EXPECT_TRUE(framework.metaManager.IsEventManager(world.thingManager));
    EXPECT_GE(world.levelSceneSlot, 0);
    const ThingManager* manager = world.thingManager;
    framework.metaManager.DestroyManager(&world.thingManager);
    g_frameworkPool = nullptr;
    CMList<void*>::SetNodePool(nullptr);
    EXPECT_EQ(listener.heard, 1);
    EXPECT_EQ(listener.channels, 0xFFFFFFFFu);
    EXPECT_EQ(listener.manager, -1);
    EXPECT_EQ(listener.payload, reinterpret_cast<uintptr_t>(manager));
    EXPECT_EQ(listener.words[0], 0u);
    EXPECT_EQ(listener.words[1], 0u);
    EXPECT_EQ(listener.folder, "levels\\Fort");
}

TEST_F(WorldInfoLoadTest, AnAbortAtEveryTestPointLeavesTheWorldReset) {
    // The packed level text lies at the top of the arena for most of them.
    QoFileSetPackedNames(1);
    put("levels/LEVELSTXT.pak", std::string(1000, 'p'));
    Flag(kLevelBitTitles, true);  // the titles level reaches every step
    const uintptr_t end = reinterpret_cast<uintptr_t>(arena.data()) + arena.size();
    for (int32_t point = 4; point <= 57; ++point) {
        SCOPED_TRACE(point);
        QoSeamsResetForTests();
        LevelEditorResetForTests();
        Levels_SetAbort(0);
        Prepare(0);
        Levels_Current = 3;
        g_abortAt = point;
        WorldInfo_Load(&world);
        EXPECT_EQ(g_lastTestPoint, point);
        EXPECT_EQ(world.loaded, 0);
        EXPECT_EQ(world.levelIndex, -1);
        EXPECT_EQ(world.arenaEnd, end);
        EXPECT_EQ(Levels_Current, -1);
        EXPECT_EQ(Levels_Loading, -1);
        EXPECT_TRUE(BufferReturned());
        // What came from pools went back, and the editor slots are free.
        EXPECT_EQ(world.sceneOwner, nullptr);
        EXPECT_EQ(world.gameAnimSys, nullptr);
        for (int32_t slot = 0; slot < kLevelEditorSceneSlots; ++slot)
            ASSERT_EQ(g_levelEditor.GetSceneSlot(slot)->kind, kSceneSlotFree) << slot;
        EXPECT_EQ(g_levelEditor.sceneCount, 0);
        EXPECT_EQ(QoSeamCalls("Level_FinalAfterLoad"), point == 57 ? 1 : 0);
        EXPECT_EQ(QoSeamCalls("LevelText_UseArchive"), point >= 5 ? 1 : 0);
        // An aborted load installs no contact handler.
        EXPECT_EQ(g_pholmSettings.callBacks, nullptr);
    }
    Levels_SetAbort(0);
}

TEST_F(WorldInfoLoadTest, AnAbortAfterTheRippleTypesFreesThem) {
    put("levels/Fort/Fort.txt",
        "option 1\n<rippleeffects>\nrippleeffects_start\ntexture_name ring\n"
        "rippleeffects_end\n</rippleeffects>\n");
    g_abortAt = 52;
    WorldInfo_Load(&world);
    Levels_SetAbort(0);
    EXPECT_EQ(g_lastTestPoint, 52);
    EXPECT_EQ(world.rippleTypes, nullptr) << "no pointer into the arena given back";
    EXPECT_EQ(world.rippleTypeCount, 0);
}

TEST_F(WorldInfoLoadTest, AnAbortAfterTheFlowGraphFreesIt) {
    g_frameworkPool = &pool;  // the graph and the thing manager
    CMList<void*>::SetNodePool(&pool);
    g_abortAt = 53;
    WorldInfo_Load(&world);
    Levels_SetAbort(0);
    EXPECT_EQ(g_lastTestPoint, 53);
    EXPECT_EQ(world.gizFlow, nullptr);
    g_frameworkPool = nullptr;
    CMList<void*>::SetNodePool(nullptr);
}

TEST_F(WorldInfoLoadTest, AnAbortAlreadySetLoadsNothing) {
    Levels_SetAbort(1);
    WorldInfo_Load(&world);
    Levels_SetAbort(0);
    EXPECT_EQ(g_lastTestPoint, 4);
    EXPECT_EQ(world.loaded, 0);
    EXPECT_EQ(world.levelIndex, -1);
    EXPECT_EQ(world.thingManager, nullptr);
    EXPECT_EQ(QoSeamCallCount(), 0);
    EXPECT_TRUE(BufferReturned());
}

TEST_F(WorldInfoLoadTest, ThePackedTextIsPlacedOnlyWhenItFits) {
    QoFileSetPackedNames(1);
    put("levels/LEVELSTXT.pak", std::string(1000, 'p'));
    const uintptr_t end = world.arenaEnd;
    g_abortAt = 6;  // look at the arena after the archive step
    WorldInfo_Load(&world);
    EXPECT_EQ(QoSeamCalls("LevelText_UseArchive"), 1);
    EXPECT_EQ(world.arenaEnd, end);  // restored by the abort

    // The full load releases it at step 42.
    Levels_SetAbort(0);
    QoSeamsResetForTests();
    LevelEditorResetForTests();
    Prepare(0);
    g_abortAt = -1;
    WorldInfo_Load(&world);
    EXPECT_EQ(world.loaded, 1);
    EXPECT_EQ(world.arenaEnd, end);
    EXPECT_EQ(QoSeamCalls("LevelText_UseArchive"), 1);

    // Size + 16 must fit between the cursor and the end (no report
    // sections here, so the cursor is still at the arena's start).
    g_qoMemTree.enabled = 0;
    for (const size_t room : {size_t(1000 + 15), size_t(1000 + 16)}) {
        QoSeamsResetForTests();
        LevelEditorResetForTests();
        Prepare(0);
        const uintptr_t limit = world.arenaCursor + room;
        world.arenaEnd = limit;
        WorldInfo_Load(&world);
        EXPECT_EQ(QoSeamCalls("LevelText_UseArchive"), room >= 1016 ? 1 : 0) << room;
        EXPECT_EQ(world.arenaEnd, limit);
        EXPECT_LE(world.arenaCursor, world.arenaEnd);
    }
}

TEST_F(WorldInfoLoadTest, LevelsWithoutSceneFlagGetNumberedNullScenes) {
    Flag(2, false);  // the scene flag
    Names names;
    for (int32_t load = 0; load < 2; ++load) {
        Prepare(0);
        static QoScene stale;
        world.levelScene = &stale;  // left by an earlier level: not kept
        WorldInfo_Load(&world);
        WorldInfo_Link(&world);
        ASSERT_EQ(world.loaded, 1);
        EXPECT_EQ(world.levelScene, nullptr);
        const SceneSlot* slot = g_levelEditor.GetSceneSlot(world.levelSceneSlot);
        ASSERT_NE(slot, nullptr);
        names.push_back(slot->name);
        EXPECT_EQ(world.camScene, nullptr);
        EXPECT_EQ(world.camSceneSlot, -1);
        EXPECT_EQ(world.keyLightSlot, -1);
        EXPECT_EQ(world.keyLight, nullptr);
    }
    EXPECT_EQ(names, (Names{"NULL_scene_0_0", "NULL_scene_0_1"}));
    // No scene, no lighting table and no bloom zones.
    EXPECT_EQ(world.bloomZones, nullptr);
}

TEST_F(WorldInfoLoadTest, CutsceneStatusAndTitlesLevelsCameraAndAI) {
    struct Case {
        int32_t bit;      // set on the level
        bool playFlag;    // the play flag kept
        int32_t variant;  // the game variant
        int32_t aiDisabled;
    };
    const Case cases[] = {
        {kLevelBitIntro, true, 2, 1},   {kLevelBitMidtro, true, 2, 1},
        {kLevelBitOutro, true, 2, 1},   {kLevelBitStatus, false, 2, 1},
        {kLevelBitTitles, false, 2, 0}, {kLevelBitTitles, false, 1, 1},
        {kLevelBitHub, true, 2, 0},
    };
    arena.assign(arena.size() + sizeof(SockSet), 0);  // room for the sock set
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        QoSeamsResetForTests();
        QoMemResetForTests();
        g_qoMemTree.enabled = 1;
        LevelEditorResetForTests();
        Levels_SetDefaults(&levels[0], 0);
        std::strcpy(levels[0].dir, "Fort");
        std::strcpy(levels[0].file, "Fort");
        Flag(c.bit, true);
        Flag(1, c.playFlag);
        GameVariant = c.variant;
        Prepare(0);
        WorldInfo_Load(&world);
        EXPECT_EQ(world.aiDisabled, c.aiDisabled);
        EXPECT_EQ(world.aiSys != nullptr, c.aiDisabled == 0);
        const bool camera = c.bit == kLevelBitHub;
        EXPECT_EQ(world.sockSet != nullptr, camera) << "the sock set, in the arena";
        EXPECT_EQ(world.camSettings, static_cast<void*>(world.sockSet));
        const Names labels = Labels(g_qoMemTree.root);
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "levels\\Fort\\Fort_cam.gsc"),
                  camera ? 1 : 0);
    }
    GameVariant = kGameVariantTavi2;
}

TEST_F(WorldInfoLoadTest, TheWorldGetsItsOwnCopyOfTheModelTable) {
    std::vector<unsigned char> perm(4096);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(perm.data());
    CharTypeInfo types[3] = {};
    for (int16_t i = 0; i < 3; ++i)
        types[i].typeId = i;
    CharModelTable* global =
        APICharacterSysInit(&cursor, cursor + perm.size(), 3, 5, 10, types, nullptr);
    ASSERT_NE(global, nullptr);
    global->slotOfType[1] = 4;
    WorldInfo_Load(&world);
    CharModelTable* copy = world.charModels;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, global);
    EXPECT_EQ(copy->typeCount, 3);
    EXPECT_EQ(copy->modelCapacity, 5);
    const auto inArena = [&](const void* p) {
        const auto a = reinterpret_cast<uintptr_t>(p);
        return a >= reinterpret_cast<uintptr_t>(arena.data()) && a < world.arenaEnd;
    };
    EXPECT_TRUE(inArena(copy) && inArena(copy->models) && inArena(copy->slotOfType) &&
                inArena(copy->types));
    EXPECT_EQ(copy->slotOfType[1], 4);
    EXPECT_EQ(copy->types[2].typeId, 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy) % 16, 0u);
    CharModelsResetForTests();
}

// Records with pointers are carved on their own alignment whatever the type
// count and however the arena and the pool were left before.
TEST_F(WorldInfoLoadTest, TheLevelsRecordsAreAlignedForAnyTypeCount) {
    for (int32_t typeCount : {1, 2, 3, 5, 7}) {
        SCOPED_TRACE(typeCount);
        std::vector<unsigned char> perm(4096);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(perm.data());
        std::vector<CharTypeInfo> types(size_t(typeCount), CharTypeInfo{});
        ASSERT_NE(APICharacterSysInit(&cursor, cursor + perm.size(), typeCount, 5, 10, types.data(),
                                      nullptr),
                  nullptr);
        LevelEditorResetForTests();
        Prepare(0);
        world.arenaCursor += 4;  // the arena and the pool left off 8 bytes
        ASSERT_NE(pool.AllocMem(12, 4), nullptr);
        WorldInfo_Load(&world);
        const auto aligned = [](const void* p, size_t alignment) {
            return p && reinterpret_cast<uintptr_t>(p) % alignment == 0;
        };
        ASSERT_NE(world.charModels, nullptr);
        EXPECT_TRUE(aligned(world.charModels->models, alignof(CharModel)));
        EXPECT_TRUE(aligned(world.charModels->types, alignof(CharTypeInfo)));
        EXPECT_TRUE(aligned(world.charScenes, alignof(void*)));
        // One entry of the character scene table per character type.
        EXPECT_EQ(world.charSceneCount, world.charModels->typeCount);
        EXPECT_TRUE(aligned(world.sceneOwner, 8));
        EXPECT_TRUE(aligned(world.gameAnimSys, 8));
        CharModelsResetForTests();
    }
}

// A light-weight kind registers its records once, after the gizmo file and
// the flow graph are in (the test point before the flow graph is 52).
int32_t g_registeredAt = -1;
int32_t g_registerCalls = 0;
GizmoSet* g_registeredSet = nullptr;

TEST_F(WorldInfoLoadTest, TheLightRecordsAreRegisteredAfterTheFlowGraph) {
    struct Kind {
        static void Register(GizmoSet* set, int32_t, WorldInfo*, void*) {
            g_registeredAt = g_lastTestPoint;
            g_registeredSet = set;
            ++g_registerCalls;
        }
        static void Describe(int32_t, GizmoTypeDesc* desc) {
            *desc = GizmoType_Defaults;
            desc->typeName = "LoadOrderKind";
            desc->callbacks.registerRecords = Register;
        }
    };
    static const GizmoTypeEntry kinds[] = {{Kind::Describe, nullptr}, {}};
    alignas(16) static uint8_t registryArena[4096];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(registryArena);
    uintptr_t end = cursor + sizeof registryArena;
    ASSERT_NE(GizmoTypes_Register(&cursor, &end, kinds, 0), nullptr);
    g_registeredAt = -1;
    g_registerCalls = 0;
    g_registeredSet = nullptr;
    WorldInfo_Load(&world);
    EXPECT_EQ(g_registerCalls, 1);
    EXPECT_EQ(g_registeredAt, 52);
    EXPECT_NE(g_registeredSet, nullptr);
    EXPECT_EQ(g_registeredSet, world.gizmos);
}

// A level script naming a gizmo that comes in after the AI system (a
// light-weight record, registered once the flow graph is in) finds it: the
// scripts are linked again at the end of the load.
TEST_F(WorldInfoLoadTest, LevelScriptsFindGizmosThatLoadAfterTheAISystem) {
    struct Beacon {
        static int32_t Capacity(WorldInfo*) { return 1; }
        static void Register(GizmoSet* set, int32_t kind, WorldInfo*, void*) {
            g_registeredAt = g_lastTestPoint;
            g_registeredSet = set;
            Gizmos_AddLightRecord(set, kind, nullptr, nullptr);
        }
        static const char* Name(GIZMO*) { return "Beacon1"; }
        static void Describe(int32_t, GizmoTypeDesc* desc) {
            *desc = GizmoType_Defaults;
            desc->typeName = "Beacon";
            desc->callbacks.recordCapacity = Capacity;
            desc->callbacks.registerRecords = Register;
            desc->callbacks.getName = Name;
        }
    };
    static const GizmoTypeEntry kinds[] = {{Beacon::Describe, nullptr}, {}};
    alignas(16) static uint8_t registryArena[4096];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(registryArena);
    uintptr_t end = cursor + sizeof registryArena;
    ASSERT_NE(GizmoTypes_Register(&cursor, &end, kinds, 0), nullptr);
    AIScript_RegisterGameConditions(AIGame_Conditions);
    mk("levels/Fort/ai");
    for (const auto& [file, text] :
         {std::pair<const char*, const char*>{"levels/Fort/ai/script.txt", "guard\n"},
          {"levels/Fort/ai/guard.scp",
           "STATE Base\n{\n CONDITIONS\n {\n  IF GizmoOutput0 Beacon1 = 1 goto Base\n }\n}\n"}}) {
        FILE* out = std::fopen((root + file).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs(text, out);
        std::fclose(out);
    }
    g_registeredAt = -1;
    WorldInfo_Loading = &world;
    WorldInfo_Load(&world);
    WorldInfo_Loading = nullptr;
    EXPECT_EQ(g_registeredAt, 52);  // after the AI system (48)
    ASSERT_NE(world.aiSys, nullptr);
    const AIScript* guard = world.aiSys->levelScripts.head;
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(guard->states.head, nullptr);
    const AIScriptCondition* line = guard->states.head->conditions.head;
    ASSERT_NE(line, nullptr);
    ASSERT_NE(g_registeredSet, nullptr);
    GIZMO* beacon = Gizmos_FindByName(g_registeredSet, -1, "Beacon1");
    ASSERT_NE(beacon, nullptr);
    EXPECT_EQ(line->prepared.pointer, beacon);
    AIScriptResetForTests();
}

// The reach is the record's: the game's stays the played level's until the
// loaded one starts.
TEST_F(WorldInfoLoadTest, TheReachFollowsTheVehicleArea) {
    for (const bool vehicle : {true, false}) {
        areas[0].flags = vehicle ? uint32_t(kAreaFlagVehicle) : 0u;
        LevelEditorResetForTests();
        Prepare(0);
        world.interactReachSq = 1.0f;  // what a level loaded before chose
        Game_InteractReachSq = Game_InteractReachSq2 = 2.0f;
        WorldInfo_Load(&world);
        EXPECT_FLOAT_EQ(world.interactReachSq, vehicle ? 23.04f : 5.76f);
        EXPECT_FLOAT_EQ(Game_InteractReachSq, 2.0f);
        EXPECT_FLOAT_EQ(Game_InteractReachSq2, 2.0f);
        WorldInfo_DropPooled(&world);
    }
}

// A status level's second font: the load reads it (off the main thread, as
// may be) without touching the material system; its material is made when
// the main thread links the record and goes back when the record is freed.
TEST_F(WorldInfoLoadTest, TheSecondFontGetsItsMaterialWhenTheRecordIsLinked) {
    ASSERT_EQ(QoMtlInitEx(8), 1);
    mk("stuff");
    mk("stuff/text");
    // An "ft2" font of one glyph ('A') and no glyph texture.
    std::string ft2("FT2\0", 4);
    const auto word = [&ft2](uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            ft2 += char(uint8_t(v >> (8 * i)));
    };
    const auto real = [&word](float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        word(v, 4);
    };
    word(0x1234, 4);
    word(0, 4);  // style, spare
    for (float f : {16.0f, 12.0f, 4.0f, 1.0f})
        real(f);
    word(1, 4);  // glyphs
    word(1, 4);  // map entries
    word(0, 4);  // kerning pairs
    for (float f : {0.0f, 0.0f, 5.0f})
        real(f);
    word('A', 2);
    word(0, 2);
    word(0, 4);  // texture bytes
    put("stuff/text/font2.ft2", ft2);
    Flag(kLevelBitStatus, true);
    WorldInfo_Load(&world);
    auto* font = static_cast<QoQFnt*>(world.font2);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->material, nullptr);
    EXPECT_EQ(QoMtlCount(), 0);
    WorldInfo_Link(&world);
    ASSERT_EQ(world.font2, font);
    EXPECT_NE(font->material, nullptr);
    EXPECT_EQ(QoMtlCount(), 1);
    WorldInfo_DropPooled(&world);
    EXPECT_EQ(world.font2, nullptr);
    EXPECT_EQ(QoMtlCount(), 0);
    QoMtlShutdown();
}

TEST_F(WorldInfoLoadTest, EachLoadCarvesAFreshCharacterArrayFromTheLevelBuffer) {
    const struct {
        const char* what;
        bool enabled;
        size_t arenaSize;
        bool carved;
    } cases[] = {
        {"room for the records", true, size_t(5) << 18, true},
        {"character records off", false, size_t(5) << 18, false},
        {"no room for them", true, size_t(64) << 10, false},  // the level loads without them
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Game_CharRecordsEnabled = c.enabled;
        LevelEditorResetForTests();
        arena.assign(c.arenaSize, 0xAB);
        Prepare(0);
        const uintptr_t start = world.arenaCursor;
        WorldInfo_Load(&world);
        EXPECT_EQ(world.loaded, 1);
        EXPECT_LE(world.arenaCursor, world.arenaEnd);
        if (!c.carved) {
            EXPECT_EQ(world.gameObjects, nullptr);
            if (!c.enabled) {
                EXPECT_EQ(world.iceShells, nullptr);
            }
            continue;
        }
        // The level's ice shells come from the same buffer.
        ASSERT_NE(world.iceShells, nullptr);
        EXPECT_EQ(world.iceShells->count, kIceShellCount);
        EXPECT_LE(reinterpret_cast<uintptr_t>(world.iceShells->records + kIceShellCount),
                  world.arenaCursor);
        ASSERT_NE(world.gameObjects, nullptr);
        // Carved only: the game's array is the level start's to install.
        EXPECT_EQ(GameObjects, nullptr);
        EXPECT_EQ(NumGameObjects, 0);
        GameObjects_Install(world.gameObjects);
        const uintptr_t at = reinterpret_cast<uintptr_t>(world.gameObjects);
        EXPECT_GE(at, start);
        EXPECT_LE(at + sizeof(GameObject) * kGameObjectCount, world.arenaCursor);
        for (int32_t i = 0; i < NumGameObjects; ++i)
            EXPECT_EQ(GameObjects[i].charFlags, 0u) << i;  // none in use
        EXPECT_EQ(GameObjects_NextInUse(nullptr), nullptr);
        GameObjects_Install(nullptr);
    }
    Game_CharRecordsEnabled = 1;
}

TEST_F(WorldInfoLoadTest, LevelTextSections) {
    WorldInfo_Load(&world);
    Names sections;
    for (const std::string& name : Seams())
        if (name == "builderTerrain" || name == "levelafterload" || name == "terrain")
            sections.push_back(name);
    EXPECT_EQ(sections, Names{"builderTerrain"});

    put("levels/Fort/Fort.txt", "option 1\n");
    QoSeamsResetForTests();
    LevelEditorResetForTests();
    Prepare(0);
    // What a level loaded before left in the record goes.
    world.lightning = reinterpret_cast<LightningController*>(&world);
    world.backdrop = reinterpret_cast<BackdropRecord*>(&world);
    world.rails = reinterpret_cast<RailsRecord*>(&world);
    WorldInfo_Load(&world);
    EXPECT_EQ(world.levelTextLength, 9);
    EXPECT_EQ(world.lightning, nullptr);
    EXPECT_EQ(world.backdrop, nullptr);
    EXPECT_EQ(world.rails, nullptr);
    const Names all = Seams();
    // The equivalent objects have their own reader, not the section stand-in.
    EXPECT_EQ(QoSeamCalls("equivalentobjects"), 0);
    // The "pulses" section has its own reader (no level scene here: no pulses).
    EXPECT_EQ(QoSeamCalls("pulses"), 0);
    EXPECT_EQ(world.pulses, nullptr);
    // So has "CharPlatforms" (no level scene: no platforms).
    EXPECT_EQ(QoSeamCalls("CharPlatforms"), 0);
    EXPECT_EQ(world.charPlatforms, nullptr);
    // Nor do the "backdrop" and "lightning" sections, the faders, gate races,
    // ripple effects and flock extras.
    for (const char* own :
         {"backdrop", "lightning", "faders", "gateraces", "rippleeffects", "flock_extras"})
        EXPECT_EQ(QoSeamCalls(own), 0) << own;
    const Names order = {"grabbers", "builderTerrain", "FOGEXCLUSION", "unnamed section",
                         "unnamed section"};
    Names seen;
    for (const std::string& name : all)
        if (std::find(order.begin(), order.end(), name) != order.end())
            seen.push_back(name);
    EXPECT_EQ(seen, order);
    // No after-load section: the level is not marked as configured.
    EXPECT_FALSE(LevelData_HasFlag(world.level, 0));
}

TEST_F(WorldInfoLoadTest, TheOptionSectionsConfigureTheLevelRecord) {
    Levels_SetBeforeLoadTable(Level_GameKeywordTable(), nullptr);
    put("levels/Fort/Fort.txt",
        "max_spinners 9\n<levelbeforeload>\nmax_spinners 7\nfarclip 5\n</levelbeforeload>\n"
        "<levelafterload>\nfarclip 5\nmax_spinners 8\n</levelafterload>\n");
    levels[0].maxSpinners = 4;
    WorldInfo_Load(&world);
    EXPECT_EQ(levels[0].maxSpinners, 7);  // the game's table, in the before-load section only
    EXPECT_EQ(levels[0].farclip, 10);     // an after-load keyword, clamped
    EXPECT_TRUE(LevelData_HasFlag(&levels[0], 0));
    EXPECT_EQ(LevelOptions_World, &world);
    Levels_SetBeforeLoadTable(nullptr, nullptr);
}

TEST_F(WorldInfoLoadTest, TheTerrainSectionGivesTheLevelItsSurfaceRows) {
    alignas(4) unsigned char boot[2048];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(boot);
    uintptr_t end = cursor + sizeof boot;
    Surfaces_SaveOriginals(&cursor, &end);
    put("levels/Fort/Fort.txt", "option 1\n<terrain>\nsurface kill turn_off kill\n</terrain>\n");
    WorldInfo_Load(&world);
    ASSERT_NE(world.surfaceCopy, nullptr);
    EXPECT_EQ(world.layerCopy, nullptr);
    EXPECT_EQ(world.surfaceCopy[1].flags, kSurfaceFlagUnsafe);
    const uintptr_t at = reinterpret_cast<uintptr_t>(world.surfaceCopy);
    EXPECT_GE(at, reinterpret_cast<uintptr_t>(arena.data()));
    EXPECT_LE(at + sizeof(SurfaceType) * kSurfaceTypeCount, world.arenaCursor);

    // A level loaded into the record later without a text keeps no copy of
    // the one before.
    std::remove((root + "levels/Fort/Fort.txt").c_str());
    arena.assign(arena.size(), 0);
    Prepare(0);
    world.surfaceCopy = world.layerCopy = reinterpret_cast<SurfaceType*>(arena.data());
    WorldInfo_Load(&world);
    EXPECT_EQ(world.levelTextLength, 0);
    EXPECT_EQ(world.surfaceCopy, nullptr);
    EXPECT_EQ(world.layerCopy, nullptr);
}

// The load's progress step: a level of an area finds the record of its
// first visit again; a level outside areas starts with a fresh one.
TEST_F(WorldInfoLoadTest, ALevelOfAnAreaKeepsItsProgressAndOneOutsideStartsAfresh) {
    // The records come from a framework pool of their own.
    constexpr int32_t kRecordRegion = 1 << 16;
    std::unique_ptr<uint8_t[]> region(new uint8_t[kRecordRegion]);
    MemoryManager records;
    uintptr_t cursor = reinterpret_cast<uintptr_t>(region.get());
    uintptr_t end = cursor + kRecordRegion;
    ASSERT_TRUE(records.CarveRegion(&cursor, &end, kRecordRegion - 16));
    records.Init();
    MemoryManager* const framework = g_frameworkPool;
    g_frameworkPool = &records;
    struct Restore {
        MemoryManager* pool;
        AreaData* area;
        ~Restore() {
            Progress_ReleaseArea(area);
            AreaProgressResetForTests();
            VfxLibraryResetForTests();  // read into this pool by the load
            g_frameworkPool = pool;
        }
    } restore{framework, &areas[0]};
    areas[0].levelCount = 2;
    levels[0].areaPosition = 0;
    WorldInfo_Load(&world);
    LevelProgressBlock* const kept = world.progressBlock;
    ASSERT_NE(kept, nullptr);
    kept->values[0] = 42;
    Prepare(0);
    WorldInfo_Load(&world);
    EXPECT_EQ(world.progressBlock, kept);
    EXPECT_EQ(kept->values[0], 42u);

    levels[1].areaIndex = -1;
    for (const uint32_t want : {0u, 0u}) {
        Prepare(1);
        world.area = nullptr;
        world.areaIndex = -1;
        WorldInfo_Load(&world);
        ASSERT_NE(world.progressBlock, nullptr);
        EXPECT_EQ(world.progressBlock->values[0], want);
        world.progressBlock->values[0] = 7;
    }
}

TEST_F(WorldInfoLoadTest, AFullArenaLeavesFieldsNullAndNothingPastItsEnd) {
    // The level's special list comes before the gizmo block.
    const size_t gizRoom = 40 + sizeof(ZuboSpecialList);
    for (const size_t room : {size_t(0), size_t(3), size_t(40), gizRoom, size_t(400)}) {
        SCOPED_TRACE(room);
        QoSeamsResetForTests();
        QoMemResetForTests();
        g_qoMemTree.enabled = 1;
        LevelEditorResetForTests();
        Prepare(0);
        std::memset(arena.data(), 0xAB, arena.size());
        world.arenaEnd = world.arenaCursor + room;
        WorldInfo_Load(&world);
        EXPECT_EQ(world.loaded, 1);
        EXPECT_LE(world.arenaCursor, world.arenaEnd);
        if (room <= gizRoom) {  // no report section fits: the gizmo block comes after the list end
            EXPECT_EQ(world.giz32 != nullptr, room == gizRoom);
        }
        // Past the end the arena is untouched.
        for (size_t i = room; i < room + 256; ++i)
            ASSERT_EQ(arena[i], 0xAB) << i;
    }
}

TEST_F(WorldInfoLoadTest, WithoutRoomForTheTextBufferTheLevelLoadsWithoutText) {
    put("levels/Fort/Fort.txt", "option 1\n");
    int32_t warnings = 0;
    static int32_t* counter;
    counter = &warnings;
    QoSetWarningHook([](const char* text) {
        if (std::strstr(text, "level text buffer"))
            ++*counter;
    });
    void* taken = pool.AllocMem(kPoolRegion - 1024, 16);  // the pool is all but full
    ASSERT_NE(taken, nullptr);
    WorldInfo_Load(&world);
    EXPECT_EQ(world.loaded, 1);
    EXPECT_EQ(world.levelTextLength, 0);
    EXPECT_EQ(QoSeamCalls("levelafterload"), 0);
    EXPECT_EQ(QoSeamCalls("builderTerrain"), 1);
    EXPECT_EQ(warnings, 1);
    QoSetWarningHook(nullptr);
}

TEST_F(WorldInfoLoadTest, TheCharacterListJoinsTheLevelsThreeLists) {
    const int16_t players[] = {3, 0, 4, 1, -1, 0};
    const int16_t residents[] = {9, 7, -1, 0};
    const int16_t cutscene[] = {-1, 0};
    levels[0].playerList = const_cast<int16_t*>(players);
    levels[0].residentList = const_cast<int16_t*>(residents);
    levels[0].cutsceneList = const_cast<int16_t*>(cutscene);
    WorldInfo_Load(&world);
    ASSERT_NE(WorldInfo_LastCharList, nullptr);
    EXPECT_EQ(std::vector<int16_t>(WorldInfo_LastCharList, WorldInfo_LastCharList + 7),
              (std::vector<int16_t>{3, 0, 4, 1, 9, 7, -1}));

    // A builder-built level in an area without the builder: the main area's
    // lists less what the current area has.
    AreaData both[2] = {areas[0], AreaData{}};
    const int16_t mainPlayers[] = {3, 0, 5, 2, -1, 0};
    const int16_t currentPlayers[] = {3, 0, -1, 0};
    both[0].playerList = const_cast<int16_t*>(currentPlayers);
    both[1].playerList = const_cast<int16_t*>(mainPlayers);
    both[1].levels[0] = 0;
    both[1].levelCount = 1;
    currentAreaIndex = 0;
    Flag(kLevelBitBuiltByBuilder, true);
    Areas_List = both;
    Areas_Count = 2;
    QoSeamsResetForTests();
    LevelEditorResetForTests();
    Prepare(0);
    WorldInfo_Load(&world);
    ASSERT_NE(WorldInfo_LastCharList, nullptr);
    EXPECT_EQ(std::vector<int16_t>(WorldInfo_LastCharList, WorldInfo_LastCharList + 3),
              (std::vector<int16_t>{5, 2, -1}));
}

TEST_F(WorldInfoLoadTest, TheLevelChangeLoadsIntoTheChosenRecord) {
    std::vector<unsigned char> perm(2 * sizeof(WorldInfo) + 64);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(perm.data());
    WorldInfo_InitOnce(&cursor, cursor + perm.size());
    Levels_WorldArenas[1] = {reinterpret_cast<uintptr_t>(arena.data()),
                             reinterpret_cast<uintptr_t>(arena.data()) + arena.size()};
    WorldInfo_Current = WorldInfo_Base;  // the first record is played
    Levels_LastAsked = 0;
    Levels_Current = -1;
    Levels_LoadNextNow();
    WorldInfo* second = WorldInfo_Base + 1;
    EXPECT_EQ(WorldInfo_Loading, second);
    EXPECT_EQ(second->loaded, 1);
    EXPECT_EQ(second->level, &levels[0]);
    // Published for the main thread, which takes it: only then is it the
    // current world, entered in the framework.
    EXPECT_EQ(Levels_LoadedWorld(), second);
    EXPECT_EQ(WorldInfo_Current, WorldInfo_Base);
    EXPECT_FALSE(Levels_EnterPreloaded(1));  // another level
    ASSERT_TRUE(Levels_EnterPreloaded(0));
    EXPECT_EQ(WorldInfo_Current, second);
    EXPECT_EQ(second->linked, 1);
    EXPECT_EQ(Levels_LoadedWorld(), nullptr);  // taken once
    EXPECT_EQ(Levels_Current, 0);
    EXPECT_EQ(Levels_Loading, -1);
    EXPECT_TRUE(BufferReturned());
}

// A level change's load (Levels_LoadNextNow) as a job of the background
// runner, into the first of two records whose arena is the test's.
struct WorldInfoLoadJob {
    QoBgProcJob header;
    std::atomic<int32_t> done;
};
WorldInfoLoadJob g_worldInfoLoadJob;

struct WorldInfoLoadStreamTest : WorldInfoLoadTest {
    std::vector<unsigned char> perm = std::vector<unsigned char>(2 * sizeof(WorldInfo) + 64);

    void SetUp() override {
        WorldInfoLoadTest::SetUp();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(perm.data());
        WorldInfo_InitOnce(&cursor, cursor + perm.size());
        Levels_WorldArenas[0] = {reinterpret_cast<uintptr_t>(arena.data()),
                                 reinterpret_cast<uintptr_t>(arena.data()) + arena.size()};
        Levels_LastAsked = 0;
    }
    // Posts the load; the test point given runs on the runner at each step.
    void Post(WorldInfoLoadTestPoint point) {
        WorldInfoLoadSetTestPointForTests(point);
        g_worldInfoLoadJob.header.run = [](QoBgProcJob*) {
            Levels_LoadNextNow();
            g_worldInfoLoadJob.done.store(1, std::memory_order_release);
        };
        g_worldInfoLoadJob.header.complete = nullptr;
        g_worldInfoLoadJob.done = 0;
        ASSERT_GE(bgProcInit(), 0);
        ASSERT_EQ(bgProcPost(&g_worldInfoLoadJob.header), 1);
    }
    // Waits (a bounded time) until the step is reached.
    static void WaitFor(const std::atomic<int32_t>& reached, int32_t step) {
        for (int32_t i = 0; i < 20000 && reached.load() != step; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Waits for the load's end and stops the runner; true when it ended.
    static bool Finish() {
        for (int32_t i = 0; i < 20000 && !g_worldInfoLoadJob.done.load(std::memory_order_acquire);
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(bgProcStop(5000));
        return g_worldInfoLoadJob.done.load(std::memory_order_acquire) == 1;
    }
};

// The level streams as a background job; frames go on meanwhile, taking the
// render locks (the runner's lock 0 among them: the job gives it back after
// the device reset) and the device lock the job resets the device states
// under.
std::atomic<int32_t> g_streamStep{0};
std::atomic<int32_t> g_framesRun{0};

TEST_F(WorldInfoLoadStreamTest, FramesRunWhileALevelStreams) {
    g_streamStep = 0;
    g_framesRun = 0;
    // At step 30 the load waits until the main thread has run 20 frames.
    Post([](int32_t step) {
        if (step != 30)
            return;
        g_streamStep = 30;
        for (int32_t i = 0; i < 20000 && g_framesRun.load() < 20; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    WaitFor(g_streamStep, 30);
    ASSERT_EQ(g_streamStep.load(), 30);
    for (int32_t frame = 0; frame < 20; ++frame) {
        QoRenderLock(-1, 1);  // a frame's render work
        QoRndrDeviceLock();
        QoRndrDeviceUnlock();
        QoRenderLock(-1, 0);
        g_framesRun.fetch_add(1);
    }
    ASSERT_TRUE(Finish());
    EXPECT_EQ(g_framesRun.load(), 20);
    EXPECT_EQ(WorldInfo_Base->loaded, 1);
    EXPECT_EQ(Levels_LoadNextJobOnRunner, 1);
}

// While a level loads on the background runner the main thread's lookups
// (hub and level scripts running in the played level) search the played
// level, never the record the runner is building; the loader's own lookups
// (the scripts it links) search the level it loads.
std::atomic<int32_t> g_lookupStep{0};
std::atomic<int32_t> g_lookupChecked{0};
std::atomic<WorldInfo*> g_lookupOnLoader{nullptr};

TEST_F(WorldInfoLoadStreamTest, OnlyTheLoadersOwnLookupsSearchTheLevelBeingLoaded) {
    WorldInfo played{};
    WorldInfo* const savedCurrent = WorldInfo_Current;
    WorldInfo_Current = &played;
    g_lookupStep = 0;
    g_lookupChecked = 0;
    g_lookupOnLoader = nullptr;
    // At step 30 the load looks up, then waits for the main thread's check.
    Post([](int32_t step) {
        if (step != 30)
            return;
        g_lookupOnLoader = AICondGizmos_World();
        g_lookupStep = 30;
        for (int32_t i = 0; i < 20000 && g_lookupChecked.load() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    WaitFor(g_lookupStep, 30);
    EXPECT_EQ(g_lookupStep.load(), 30);
    EXPECT_EQ(AICondGizmos_World(), &played) << "while the runner builds the record";
    EXPECT_EQ(WorldInfo_LoadingHere(), nullptr);
    g_lookupChecked = 1;
    ASSERT_TRUE(Finish());
    EXPECT_EQ(g_lookupOnLoader.load(), WorldInfo_Base);
    ASSERT_EQ(WorldInfo_Loading, WorldInfo_Base);
    EXPECT_EQ(WorldInfo_Base->loaded, 1);
    EXPECT_EQ(WorldInfo_Base->loading, 0);
    EXPECT_EQ(AICondGizmos_World(), &played) << "once the record is loaded, not yet taken";
    WorldInfo_DropPooled(WorldInfo_Base);
    WorldInfo_Current = savedCurrent;
}

}  // namespace
