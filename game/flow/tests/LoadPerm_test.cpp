// The boot-time permanent data load over recording seams: its memory-report
// steps on both paths, the arena's layout, the legal screen's states and
// drawing, a missing legal page and an arena too small for the load.
#include "game/flow/LoadPerm.h"
#include "game/levels/GameConfig.h"

#include "davade/pc/qoinput.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qogametext.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/Effects/ScatterGroups.h"
#include "dovidaz/Effects/ScatterPlacements.h"
#include "dovidaz/Framework/FrameworkStartUp.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/ai/FlowActions.h"
#include "game/ai/GameGizTypes.h"
#include "game/ai/TerrainRegistrySeams.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharAnimSelect.h"
#include "game/characters/CharAppearanceSeams.h"
#include "game/characters/CharBeacon.h"
#include "game/characters/CharConfig.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/Phobia.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/CharFileKeywords.h"
#include "game/flow/DrinkEffects.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/GameRules.h"
#include "game/flow/LoadPermSeams.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameSeams.h"
#include "game/framework/ZuboStaticInit.h"
#include "game/frontend/DisplayManagerSeams.h"
#include "game/frontend/GWizMenu.h"
#include "game/gizmokinds/SecurityDoorTypes.h"
#include "game/gizmokinds/variant1/PotionTable.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/WareStash.h"
#include "game/hud/ControlsOverlay.h"
#include "game/hud/HudSeams.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamemaths.h"
#include "tools/testsupport/qo_test_paths.h"

#include "game/hud/SmallHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Frames run by the legal screen's empty-frame flush.
int32_t loadPermEmptyFrames = 0;

using Labels = std::vector<std::string>;

struct Node {
    std::string label;
    uintptr_t start, end;  // offsets in the arena
};

class LoadPermTest : public ::testing::Test {
protected:
    // Room for the cutscene's 10 MiB and the particle pools.
    static constexpr uintptr_t kArena = 16u << 20;

    void SetUp() override {
        GameSeams_ResetForTests();
        QoMemResetForTests();
        QoFileResetForTests();
        g_qoMemTree.enabled = 1;
        framework = std::make_unique<ZuboGameFramework>();
        g_zuboGameThing.Build();
    }
    void TearDown() override {
        LoadPermWaitForTests();
        g_zuboGameThing.Destroy();
        framework.reset();
        std::free(arena);
        ZuboapiTextResetForTests();      // the texts the boot put in the freed arena
        ControlsOverlayResetForTests();  // it points at those texts
        QoInputSetControlFilter(nullptr);
        // So did the scatter pools.
        ScatterPlacementsResetForTests();
        ScatterGroupsResetForTests();
        PhobiaResetForTests();
        // The game configuration's super counters lay in the freed arena too.
        GameRules.superCounters = nullptr;
        GameRules.superCounterCount = 0;
        WareStashResetForTests();  // the item table lay in a test's pool
        GameSeams_ResetForTests();
        GameFlowResetForTests();
        GizFlow_SetActionTable(nullptr);
        QoMemResetForTests();
        QoFileResetForTests();
    }

    // A fresh arena of `size` bytes (64-aligned: two boots compare offsets)
    // followed by a guard filled with 0xA5, and an empty report.
    void NewArena(uintptr_t size) {
        LoadPermWaitForTests();
        std::free(arena);
        arena =
            static_cast<uint8_t*>(std::aligned_alloc(64, (size + kGuard + 63) & ~uintptr_t(63)));
        std::memset(arena, 0, size);
        std::memset(arena + size, 0xA5, kGuard);
        arenaSize = size;
        QoMemResetForTests();
        g_qoMemTree.enabled = 1;
        LoadPermResetForTests();
        LoadPermSeamsResetForTests();
        PhobiaResetForTests();
        CutsceneSeamsResetForTests();
        CharModelsResetForTests();
        GizFlow_SetActionTable(nullptr);
        const uintptr_t base = reinterpret_cast<uintptr_t>(arena);
        Game_PermRegion = {base, base, base + size};
    }
    bool GuardIntact() const {
        for (uintptr_t i = 0; i < kGuard; ++i)
            if (arena[arenaSize + i] != 0xA5)
                return false;
        return true;
    }

    // `pool` over `region`, with room for the vehicle manager, made the
    // framework pool.
    static void UseVehiclePool(MemoryManager* pool, std::vector<uint8_t>* region) {
        region->assign(sizeof(cZuboVehicleManager) + 4096, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region->data());
        ASSERT_TRUE(pool->CarveRegion(&cursor, nullptr, uint32_t(region->size() - 16)));
        pool->Init();
        g_frameworkPool = pool;
    }

    // Runs the load on the background runner to its end, the main thread
    // serving the boot requests meanwhile.
    void RunBackground() {
        Game_BackgroundLoading = 1;
        LoadPerm_Run();
        LoadPermWaitForTests();
    }
    void RunSynchronous() {
        Game_BackgroundLoading = 0;
        LoadPerm_Run();
    }
    // A synchronous boot from the data folder at `root` (its warnings
    // silenced) in a fresh arena, with a framework pool of its own; the
    // character configuration starts afresh.
    void BootFromFolder(const std::string& root) {
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        ASSERT_LT(root.size(), sizeof g_qoHostDevice.root);
        std::strcpy(g_qoHostDevice.root, root.c_str());
        std::vector<uint8_t> poolBlock(0x80000);  // the vehicle data takes 0x18000 of it
        MemoryManager pool("boot test pool");
        uintptr_t c = reinterpret_cast<uintptr_t>(poolBlock.data());
        uintptr_t e = c + poolBlock.size();
        ASSERT_TRUE(pool.CarveRegion(&c, &e, uint32_t(poolBlock.size() - 16)));
        pool.Init();
        MemoryManager* const framework = g_frameworkPool;
        g_frameworkPool = &pool;
        NewArena(kArena);
        CharConfigResetForTests();
        QoSetWarningHook([](const char*) {});
        RunSynchronous();
        QoSetWarningHook(nullptr);
        g_frameworkPool = framework;
    }

    std::vector<Node> Nodes() const {
        std::vector<Node> out;
        Collect(g_qoMemTree.root, out);
        return out;
    }
    void Collect(const QoMemTreeNode* node, std::vector<Node>& out) const {
        const uintptr_t base = reinterpret_cast<uintptr_t>(arena);
        for (; node; node = node->nextSibling) {
            out.push_back({node->name, node->start - base, node->end - base});
            Collect(node->firstChild, out);
        }
    }
    // The labels in report order, one line each (a failure shows them all).
    static std::string LabelsOf(const std::vector<Node>& nodes) {
        std::string out;
        for (const Node& n : nodes)
            out += n.label + "\n";
        return out;
    }
    // The same of labels as the report keeps them (their last 32 characters).
    static std::string LabelsOf(const Labels& labels) {
        std::string out;
        for (const std::string& label : labels)
            out += label.substr(label.size() > 32 ? label.size() - 32 : 0) + "\n";
        return out;
    }

    static constexpr uintptr_t kGuard = 4096;
    uint8_t* arena = nullptr;
    uintptr_t arenaSize = 0;
    std::unique_ptr<ZuboGameFramework> framework;
};

// The steps of variant 2 in order.
const Labels kVariant2Steps = {
    "LoadPerm_InitStartCutscene",
    "GameObject_SysInit",
    "PermBuff",
    "ZuboGameText.LoadFont",
    "ZuboGameText.Init",
    "QoStringFilterLoad",
    "LevelHackData",
    "OldLevelHackData",
    "TorpedoPackets_InitPerm",
    "LevelObjects_InitForGame",
    "saveicon_scene",
    "RegisterGizmoTypes_GAME",
    "RegisterStatusScreen_Game",
    "InitGameHintSys",
    "ConfigureCharacterList",
    "CharScenes_Init",
    "IconScenes_Init",
    "Curios_Init",
    "CharBits_Init",
    "Levels_ConfigureList",
    "Areas_ConfigureList",
    "Episodes_ConfigureList",
    "CutScenes_ConfigureList",
    "CutScenePlayer_Configure",
    "APICharacterSysInit",
    "CharPivot_Init",
    "Vehicles_LoadData",
    "rtlInitDynamic",
    "GameMessages_InitPerm",
    "Debris",
    "Particles_Init",
    "Particles_LoadTextureSet",
    "edgraSetup",  // the scatter feature is on
    "InitParts",
    "InitGameDebris",
    "InitStreaks",
    "InitRopeMtl",
    "InitRipples",
    "InitGrappleMtls",
    "CharShadows_InitMaterial",
    "LoadThingsScene",
    "DefinedLocators_Init",
    "LoadDefaultBuilderScene",
    "GameLoadingIcon::InitializePerm",
    "FootPrintManager::InitializePerm",
    "GizmoMagicManager::InitializePerm",
    "FightGroupManager::InitializePerm",
    "DoorMarkerManager::InitializePerm",
    "HUBCharacterInfo::InitializePerm",
    "AIScriptLoadAll",
    "BoltSys_Init",
    "SecurityDoorSys_Init",
    "BoomerangSys_Init",
    "GizBlowup_InitLOS",
    "theInteractiveDisplayManager.InitializePerm",
    "AnimIndexes_Configure",
    "CharConfig_ConfigureAll",
    "Hats_LoadTypeHats",
    "ExtraModelList_CreateMaster",
    "APILoadCharacters",
    "APILoadCharacterModels",
    "Collection_Create***",
    "Areas_ConfigurePlayersAndResidents",
    "Levels_ConfigurePlayersAndResidents",
    "SpecialMoves_Configure",
    "Areas_ConfigureAllCollections",
    "Game_Configure",
    "Surfaces_SaveOriginals",
};

TEST_F(LoadPermTest, BothPathsRunTheSameStepsInOrder) {
    NewArena(kArena);
    WorldInfo world{};
    WorldInfo_Current = &world;
    RunSynchronous();
    const std::vector<Node> sync = Nodes();
    EXPECT_EQ(LabelsOf(sync), LabelsOf(kVariant2Steps));
    // Loaded before the return: the legal screen done, the attract state
    // requested, the world put back; no legal page and no slice for the
    // start cutscene.
    EXPECT_EQ(PermData_Loaded.load(), 1);
    EXPECT_EQ(LegalScreen_State, 5);
    EXPECT_EQ(g_zuboGameThing.Get()->nextState, 4);
    EXPECT_EQ(WorldInfo_Current, &world);
    EXPECT_EQ(Game_PermRegion.end, reinterpret_cast<uintptr_t>(arena) + kArena);
    EXPECT_EQ(StartCutscene_SliceEnd, 0u);
    EXPECT_EQ(LegalScreen_ClipFinished.load(), 0);
    // The flow graphs' action table is in place.
    EXPECT_EQ(GizFlow_GetActionTable(), FlowActionTable);
    // The controller set-up overlay is configured with the default page and
    // its binding filter is installed.
    EXPECT_EQ(ControlsOverlay.configured, 1);
    EXPECT_EQ(ControlsOverlay.pageCount, 1);
    EXPECT_EQ(ControlsOverlay.pages[0].rowCount, kControlsDefaultRows);
    EXPECT_EQ(QoInputGetControlFilter(), &Controls_ActionAllowed);

    NewArena(kArena);
    WorldInfo_Current = &world;
    GizFlow_SetActionTable(nullptr);
    RunBackground();
    const std::vector<Node> background = Nodes();
    // The background path adds the still-render section.
    Labels expected = kVariant2Steps;
    expected.insert(expected.begin() + 2, "InitStillRender");
    EXPECT_EQ(LabelsOf(background), LabelsOf(expected));
    EXPECT_EQ(PermData_Loaded.load(), 1);
    EXPECT_EQ(LegalScreen_State, 0);
    EXPECT_EQ(g_zuboGameThing.Get()->nextState, 0);
    EXPECT_EQ(WorldInfo_Current, nullptr);
    EXPECT_EQ(GameFrameTime, 1.0f / 60.0f);
    // The top 10 MiB went to the start cutscene.
    const uintptr_t top = reinterpret_cast<uintptr_t>(arena) + kArena;
    EXPECT_EQ(Game_PermRegion.end, top - kStartCutsceneSlice);
    EXPECT_EQ(StartCutscene_SliceStart, top - kStartCutsceneSlice);
    EXPECT_EQ(StartCutscene_SliceEnd, top);
    // No GUI: the legal page is missing and its clip counted done.
    EXPECT_EQ(LegalScreen_Collection.load(), nullptr);
    EXPECT_EQ(LegalScreen_ClipFinished.load(), 1);
    EXPECT_EQ(GizFlow_GetActionTable(), FlowActionTable);
}

// What each variant loads of its own.
TEST_F(LoadPermTest, EachVariantLoadsItsOwnParts) {
    struct Case {
        int32_t variant;
        const char* rules;    // the game-rule hooks (null: the game's own installer)
        const char* groups;   // the character groups (null: CharGroups_Build)
        int32_t statusCount;  // the status count the installed rules give
        int32_t doors, mixer, vehicles, areaCollections;
    };
    const Case cases[] = {
        {1, nullptr, "CharGroups_BuildVariant1", -1, 1, 1, 0, 0},
        {2, nullptr, nullptr, 4, 0, 0, 1, 1},
        // The others build the ability masks, which mark the abilities in use.
        {3, "GameHooks_InstallVariant3", nullptr, 0, 0, 0, 1, 0},
        {4, nullptr, nullptr, 0, 0, 0, 0, 0},
    };
    // The vehicle manager comes from the framework pool.
    std::vector<uint8_t> poolRegion;
    for (int32_t background : {0, 1})
        for (const Case& c : cases) {
            SCOPED_TRACE(background ? "background" : "synchronous");
            NewArena(kArena);
            QoSeamsResetForTests();
            CharFileKeywordsResetForTests();
            GameRulesResetForTests();
            PotionTableResetForTests();
            CharConfigResetForTests();
            DisplayManagerSeamsResetForTests();
            GameVariant = c.variant;
            MemoryManager pool{"Vehicles"};
            UseVehiclePool(&pool, &poolRegion);
            background ? RunBackground() : RunSynchronous();
            g_frameworkPool = nullptr;
            const std::string labels = LabelsOf(Nodes());
            // Every variant registers the three display kinds, once and in order.
            const InteractiveDisplayManager& displays = theInteractiveDisplayManager;
            ASSERT_EQ(displays.typeCount, 3u) << c.variant;
            const char* const shortNames[] = {"MP", "DNM", "WMB"};
            for (uint32_t i = 0; i < 3; ++i)
                EXPECT_STREQ(displays.types[i].shortName, shortNames[i]) << c.variant;
            if (c.rules) {
                EXPECT_EQ(QoSeamCalls(c.rules), 1) << c.variant;
            }
            EXPECT_EQ(GameRule_StatusCount, c.statusCount) << c.variant;
            // Variants 1 and 2 give the shared push routine, variant 3 its own,
            // any other the characters' hook set-up (Chars_InstallHooks).
            const auto push = c.variant == 3   ? nullptr
                              : c.variant <= 2 ? &Char_PushAbility
                                               : &Char_PushStrength;
            EXPECT_EQ(GameRule_PushAbility, push) << c.variant;
            EXPECT_EQ(GameRule_ObstacleDefaultSound,
                      c.variant == 3 ? nullptr : &Obstacle_DefaultSound)
                << c.variant;
            if (c.groups) {
                EXPECT_EQ(QoSeamCalls(c.groups), 1) << c.variant;
            }
            // Variant 2 builds the character groups, variant 1 its own groups,
            // the others the ability masks.
            EXPECT_EQ(CharGroups_InUse, c.variant == 2 ? 0xFFFFu : 0u) << c.variant;
            EXPECT_EQ(CharAbilities_InUse, c.variant >= 3 ? kCharAbilitiesUsed : 0u) << c.variant;
            // The character files are read in the start-up (full) mode.
            EXPECT_EQ(CharConfig_Full, 1) << c.variant;
            EXPECT_EQ(labels.find("theDoorSystem.InitializePerm") != std::string::npos,
                      c.doors != 0);
            EXPECT_EQ(labels.find("GizmoInterfaceMixer::InitFont3D") != std::string::npos,
                      c.mixer != 0);
            EXPECT_EQ(Game_VehicleManager != nullptr, c.vehicles != 0) << c.variant;
            if (Game_VehicleManager) {
                delete Game_VehicleManager;
                Game_VehicleManager = nullptr;
            }
            // Variant 1 reads the potion table (here without a file: the
            // default potion); the others have none.
            EXPECT_EQ(PotionTable_Find("default_potion") != nullptr, c.mixer != 0) << c.variant;
            PotionTableResetForTests();
            EXPECT_EQ(QoSeamCalls("Collection_CreateAreaCollections"), c.areaCollections);
            EXPECT_EQ(Hud_Variant2, c.variant == 2 ? 1 : 0);
            // The variant's phobia list; variant 2's definitions carry the
            // ants key (layer row 12's).
            EXPECT_EQ(Phobia_KeyForName("snakes"), c.variant == 2 ? 0x1 : 0) << c.variant;
            EXPECT_EQ(Phobia_GameBits, c.variant == 2 ? 0x8 : 0) << c.variant;
            EXPECT_STREQ(CharProject_LastName, PermCharProjectName(c.variant));
            // Variants 1 and 3 register their own lists; the others this game's.
            EXPECT_EQ(GizmoTypes_Count(), c.variant == 3   ? kGameGizTypesVariant3Count
                                          : c.variant == 1 ? kGameGizTypesVariant1Count
                                                           : kGameGizTypesCount)
                << c.variant;
        }
}

TEST_F(LoadPermTest, TwoBootsLayTheArenaOutAlike) {
    for (int32_t background : {0, 1}) {
        std::vector<Node> first;
        for (int32_t boot = 0; boot < 2; ++boot) {
            NewArena(kArena);
            background ? RunBackground() : RunSynchronous();
            const std::vector<Node> nodes = Nodes();
            ASSERT_FALSE(nodes.empty());
            if (boot == 0) {
                first = nodes;
                continue;
            }
            ASSERT_EQ(nodes.size(), first.size());
            for (size_t i = 0; i < nodes.size(); ++i) {
                EXPECT_EQ(nodes[i].label, first[i].label);
                EXPECT_EQ(nodes[i].start, first[i].start) << nodes[i].label;
                EXPECT_EQ(nodes[i].end, first[i].end) << nodes[i].label;
            }
        }
    }
    // The level hack data: two zeroed 16-aligned blocks.
    ASSERT_NE(LevelHackData, nullptr);
    ASSERT_NE(OldLevelHackData, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(LevelHackData) % 16, 0u);
    EXPECT_GE(OldLevelHackData, LevelHackData + kLevelHackDataSize);
    for (int32_t i = 0; i < kLevelHackDataSize; ++i)
        ASSERT_EQ(LevelHackData[i] | OldLevelHackData[i], 0);
}

// The background load's GUI work runs on the main thread, through the
// framework's boot requests.
std::vector<std::thread::id> g_mainCallThreads;
FrameworkStepFn g_mainCallDefault = nullptr;
// How many things the Global thing manager gained during each main call.
std::vector<int32_t> g_mainCallGlobalGains;
intptr_t RecordMainCall(const FrameworkStepCall* call) {
    g_mainCallThreads.push_back(std::this_thread::get_id());
    const ThingManager* global = g_thingMetaManager->globalManager;
    const int32_t before = global->things.Count();
    const intptr_t result = g_mainCallDefault(call);
    g_mainCallGlobalGains.push_back(global->things.Count() - before);
    return result;
}

// The vehicle manager, which joins the Global things the main thread walks
// every frame, is made there too.
TEST_F(LoadPermTest, TheBackgroundLoadAsksTheMainThreadForItsGuiWork) {
    NewArena(kArena);
    GameVariant = kGameVariantTavi2;
    std::vector<uint8_t> poolRegion;
    MemoryManager pool{"Vehicles"};
    UseVehiclePool(&pool, &poolRegion);
    ThingManager global{"Global", kThingManagerGlobal};
    ASSERT_NE(g_thingMetaManager, nullptr);
    g_thingMetaManager->globalManager = &global;
    // Whatever the outcome, nothing of this test is left for the fixture.
    struct Restore {
        ~Restore() {
            delete Game_VehicleManager;
            Game_VehicleManager = nullptr;
            g_thingMetaManager->globalManager = nullptr;
            g_frameworkPool = nullptr;
        }
    } restore;
    g_mainCallThreads.clear();
    g_mainCallGlobalGains.clear();
    g_mainCallDefault = FrameworkSetStep(kFwStepMainCall, RecordMainCall);
    FrontEndFlags = 0;
    RunBackground();
    EXPECT_EQ(FrontEndFlags, 0xC0880u);  // the front end's start-up ran
    FrameworkSetStep(kFwStepMainCall, nullptr);
    // The fonts, the legal page, the vehicle manager and its data, the front
    // end's start-up (its GUI callbacks).
    ASSERT_EQ(g_mainCallThreads.size(), 5u);
    for (const std::thread::id& id : g_mainCallThreads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(g_mainCallGlobalGains, (std::vector<int32_t>{0, 0, 1, 0, 0}));
    ASSERT_NE(Game_VehicleManager, nullptr);
    EXPECT_EQ(Game_VehicleManager->owner, &global);
}

TEST_F(LoadPermTest, TheBootKeepsTheSurfaceTablesAndRegistersThemWithTheAI) {
    NewArena(kArena);
    WorldInfo world{};
    WorldInfo_Current = &world;
    RunSynchronous();
    // The boot copies lie in the step's own stretch of the arena.
    const std::vector<Node> nodes = Nodes();
    const auto step = std::find_if(nodes.begin(), nodes.end(), [](const Node& n) {
        return n.label == "Surfaces_SaveOriginals";
    });
    ASSERT_NE(step, nodes.end());
    EXPECT_GE(step->end - step->start, sizeof(SurfaceType) * (kSurfaceTypeCount + kLayerTypeCount));
    EXPECT_EQ(AITerrain_Registry.count, kSurfaceTypeCount);
    EXPECT_EQ(AITerrain_Registry.layerTypeCount, 16);
    // They are what a level start restores.
    SurfaceTypeTable[1].flags = 0;
    Surfaces_ApplyLevel(nullptr);
    EXPECT_EQ(SurfaceTypeTable[1].flags, kSurfaceFlagKill | kSurfaceFlagUnsafe);
}

TEST_F(LoadPermTest, AnArenaTooSmallIsNeverWrittenPast) {
    // From no room at all to room for the first few blocks.
    for (uintptr_t size : {uintptr_t(0), uintptr_t(64), uintptr_t(300), uintptr_t(2048)}) {
        for (int32_t background : {0, 1}) {
            NewArena(size);
            background ? RunBackground() : RunSynchronous();
            EXPECT_EQ(PermData_Loaded.load(), 1) << size;
            EXPECT_TRUE(GuardIntact()) << size << " " << background;
            EXPECT_LE(Game_PermRegion.cursor, Game_PermRegion.end) << size;
            EXPECT_EQ(Game_PermRegion.end, reinterpret_cast<uintptr_t>(arena) + size);
            EXPECT_EQ(StartCutscene_SliceEnd, 0u) << "no room for the cutscene";
            if (size < 300) {
                EXPECT_EQ(LevelHackData, nullptr) << size;
            }
        }
    }
}

// The level text archive is read into the top of the arena only when it
// fits between the cursor and the end, and the end is given back.
TEST_F(LoadPermTest, TheLevelTextArchiveIsPlacedOnlyWhenItFits) {
    char folder[] = "/tmp/qofileXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string root = std::string(folder) + "/";
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    std::strcpy(g_qoHostDevice.root, root.c_str());
    ASSERT_EQ(mkdir((root + "levels").c_str(), 0755), 0);
    const std::string text(3000, 'L');
    std::ofstream(root + "levels/LEVELSTXT.pak", std::ios::binary) << text;

    for (uintptr_t size : {kArena, uintptr_t(3000)}) {
        NewArena(size);
        RunSynchronous();
        EXPECT_TRUE(GuardIntact()) << size;
        EXPECT_EQ(Game_PermRegion.end, reinterpret_cast<uintptr_t>(arena) + size);
        const auto* seen = static_cast<const char*>(Areas_LevelTextSeen);
        if (size == 3000) {
            EXPECT_EQ(seen, nullptr) << "no room for 3016 bytes";
            continue;
        }
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(seen) % 16, 0u);
        EXPECT_GE(reinterpret_cast<uintptr_t>(seen) + text.size(), Game_PermRegion.end - 16);
        EXPECT_EQ(std::string(seen, text.size()), text);
    }
    QoFileResetForTests();
    std::system(("rm -rf '" + root + "'").c_str());
}

TEST_F(LoadPermTest, TheLegalScreenWaitsForThePageTheClipTheCutsceneAndTheData) {
    Game_BackgroundLoading = 1;
    StartCutscene_State = 3;  // playing
    ZuboGameThing* thing = g_zuboGameThing.Get();
    EXPECT_EQ(LegalScreen_Update(), -1);
    EXPECT_EQ(LegalScreen_State, 1);

    // 1: waits for the page.
    for (int32_t frame = 0; frame < 3; ++frame)
        LegalScreen_Update();
    EXPECT_EQ(LegalScreen_State, 1);
    PageCollection* page = reinterpret_cast<PageCollection*>(uintptr_t(64));
    LegalScreen_Collection.store(page);
    LegalScreen_Update();
    EXPECT_EQ(LegalScreen_State, 2);

    // 2: waits for the clip.
    LegalScreen_Update();
    EXPECT_EQ(LegalScreen_State, 2);
    LegalScreen_ClipDone();
    LegalScreen_Update();
    EXPECT_EQ(LegalScreen_State, 3);

    // 3: the cutscene plays on, however the data stands; it may end only
    // with a joined player once the data is in.
    PermData_Loaded.store(1);
    for (int32_t frame = 0; frame < 4; ++frame)
        EXPECT_EQ(LegalScreen_Update(), -1);
    EXPECT_EQ(LegalScreen_State, 3);
    EXPECT_EQ(QoSeamCalls("StartCutscene_Update"), 4);
    StartCutscene_State = kStartCutsceneFinished;
    PermData_Loaded.store(0);
    loadPermEmptyFrames = 0;
    EmptyFrames_Frame = [] { return ++loadPermEmptyFrames > 0; };
    LegalScreen_Update();
    EmptyFrames_Frame = nullptr;
    EXPECT_EQ(LegalScreen_State, 4);
    EXPECT_EQ(loadPermEmptyFrames, 2);
    EXPECT_EQ(QoSeamCalls("StartCutscene_Close"), 1);

    // 4: waits for the data.
    for (int32_t frame = 0; frame < 3; ++frame)
        EXPECT_EQ(LegalScreen_Update(), -1);
    EXPECT_EQ(LegalScreen_State, 4);
    EXPECT_EQ(thing->nextState, -1);
    PermData_Loaded.store(1);
    EXPECT_EQ(LegalScreen_Update(), 4);
    EXPECT_EQ(LegalScreen_State, 5);
    EXPECT_EQ(PermLoad_FrameFlush, 0);
    EXPECT_EQ(thing->nextState, 4);
    EXPECT_EQ(LegalScreen_Update(), -1) << "5: done";
}

TEST_F(LoadPermTest, AMissingLegalPageLetsTheLegalScreenPass) {
    NewArena(kArena);
    RunBackground();  // no GUI: "gui\legal.gix" cannot load
    ASSERT_EQ(LegalScreen_Collection.load(), nullptr);
    for (int32_t frame = 0; frame < 3; ++frame)
        LegalScreen_Update();
    EXPECT_EQ(LegalScreen_State, 3);
    LegalScreen_Update();  // the start cutscene has nothing to play
    LegalScreen_Update();
    EXPECT_EQ(LegalScreen_State, 5);
    EXPECT_EQ(g_zuboGameThing.Get()->nextState, 4);
}

// The warnings of the boot, one line each.
std::string g_permWarnings;
void NoteWarning(const char* line) { g_permWarnings += line; }

TEST_F(LoadPermTest, MissingDataFilesAreReported) {
    NewArena(kArena);
    g_permWarnings.clear();
    QoSetWarningHook(NoteWarning);
    NamedChar_Types[kNamedHorse] = 3;  // left from an earlier list
    RunSynchronous();                  // the test's file system holds no data files
    QoSetWarningHook(nullptr);
    EXPECT_EQ(NamedChar_Types[kNamedHorse], -1);  // resolved against the empty list
    for (const char* name : {"stuff\\text\\badwords.txt", "chars\\chars.txt", "levels\\levels.txt",
                             "levels\\areas.txt"})
        EXPECT_NE(g_permWarnings.find(std::string(name) + " is missing"), std::string::npos)
            << name << "\n"
            << g_permWarnings;
    EXPECT_EQ(PermCharTypeCount, 0);
    EXPECT_EQ(Levels_Count, 0);
}

// The boot reads the project's sample character definitions from the data
// folder: every listed type's file, with the game's own keywords beside the
// definition vocabulary.
TEST_F(LoadPermTest, TheSampleCharacterDefinitionsAreRead) {
    std::string root = qo_test::SourceRoot();
    if (!root.empty() && root.back() != '/')
        root += '/';
    root += "data/";
    ASSERT_NO_FATAL_FAILURE(BootFromFolder(root));
    EXPECT_TRUE(GuardIntact());
    EXPECT_NE(GizItem_Persistence.table, nullptr) << "the item table is made";
    ASSERT_EQ(PermCharTypeCount, 14);
    for (int32_t i = 0; i < PermCharTypeCount; ++i)
        EXPECT_NE(PermCharTypes[i].kindFlags & kCharTypeDefinitionRead, 0u)
            << PermCharTypes[i].fileName;
    // Each type's record has a block of its own: none reaches into the next.
    for (int32_t i = 0; i + 1 < PermCharTypeCount; ++i)
        EXPECT_GE(reinterpret_cast<const char*>(CharType_Data(&PermCharTypes[i + 1])) -
                      reinterpret_cast<const char*>(CharType_Data(&PermCharTypes[i])),
                  ptrdiff_t(sizeof(CharTypeData)))
            << PermCharTypes[i].fileName;
    EXPECT_STREQ(PermCharTypes[9].fileName, "Kart2");
    EXPECT_EQ(CharType_Data(&PermCharTypes[9])->hitPoints, 3);
    const CharTypeData* rain = CharType_Data(&PermCharTypes[1]);
    EXPECT_STREQ(PermCharTypes[1].fileName, "Wren_Rain");
    EXPECT_EQ(rain->walkSpeed, 2.0f);   // its own line
    EXPECT_EQ(rain->jumpHeight, 2.5f);  // the redirect's arc
    EXPECT_EQ(CharType_Data(&PermCharTypes[2])->securityAccess, 0xFFFF);
    // The customiser's character: Wren's values as custom character 1.
    EXPECT_STREQ(PermCharTypes[4].fileName, "Wren_Custom");
    EXPECT_EQ(CharType_Data(&PermCharTypes[4])->customisable, 1);
    EXPECT_EQ(CharType_Data(&PermCharTypes[4])->walkSpeed, 2.5f);
    // The type tables: every type has hooks, the cart those of the vehicles;
    // the sample list names none of the types the character code uses.
    EXPECT_EQ(PermCharTypes[2].handler, &CharAction_Default);
    EXPECT_EQ(PermCharTypes[2].handler2, &CharAnim_Default);
    EXPECT_EQ(PermCharTypes[3].handler, &CharAction_Vehicle);
    EXPECT_EQ(PermCharTypes[3].handler2, &CharAnim_Vehicle);
    EXPECT_EQ(CharTypeId_Whip, -1);
    QoFileResetForTests();
}

// Variant 1 reads the potion file that the content tool writes into the
// build's data set: its two potions, in file order.
TEST_F(LoadPermTest, Variant1ReadsThePotionFileAtBoot) {
    PotionTableResetForTests();
    GameVariant = kGameVariantFenn;
    ASSERT_NO_FATAL_FAILURE(BootFromFolder(qo_test::ProgramDir() + "../data/"));
    EXPECT_TRUE(GuardIntact());
    const MixRecipe* frog = PotionTable_Find("FrogBrew");
    ASSERT_NE(frog, nullptr);
    EXPECT_EQ(frog, PotionTable_Record(0));
    EXPECT_EQ(frog->ingredientCount, 2);
    EXPECT_STREQ(frog->ingredients[0].name, "Puffball");
    EXPECT_EQ(frog->ingredients[0].count, 2);
    EXPECT_FLOAT_EQ(frog->defaultTime, 12.0f);
    const MixRecipe* glow = PotionTable_Find("GlowDraught");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow, PotionTable_Record(1));
    EXPECT_FLOAT_EQ(glow->defaultTime, 30.0f);
    EXPECT_EQ(PotionTable_Find("default_potion"), nullptr);
    // The tables the variant's boot read lay in the arena the fixture frees.
    PotionTableResetForTests();
    SecurityDoorTypesResetForTests();
    GameVariant = kGameVariantTavi2;
    QoFileResetForTests();
}

TEST_F(LoadPermTest, SettingAStateDoesItsEntryWork) {
    struct Case {
        int32_t state;
        int32_t background, flush;
        int32_t emptyFrames;  // frames run with the things switched off
        int32_t nextState, flushAfter;
    };
    const Case cases[] = {
        {1, 1, 1, 0, -1, 1}, {3, 1, 1, 0, -1, 1}, {4, 1, 1, 2, -1, 1}, {4, 1, 0, 0, -1, 0},
        {5, 1, 1, 0, 4, 0},  {5, 0, 1, 0, 4, 1},  {9, 1, 1, 0, -1, 1},
    };
    for (const Case& c : cases) {
        QoSeamsResetForTests();
        g_zuboGameThing.Get()->nextState = -1;
        Game_BackgroundLoading = uint8_t(c.background);
        PermLoad_FrameFlush = c.flush;
        loadPermEmptyFrames = 0;
        EmptyFrames_Frame = [] { return ++loadPermEmptyFrames > 0; };
        LegalScreen_SetState(c.state);
        EmptyFrames_Frame = nullptr;
        EXPECT_EQ(LegalScreen_State, c.state);
        EXPECT_EQ(loadPermEmptyFrames, c.emptyFrames) << c.state;
        EXPECT_EQ(g_zuboGameThing.Get()->nextState, c.nextState) << c.state;
        EXPECT_EQ(PermLoad_FrameFlush, c.flushAfter) << c.state;
    }
}

TEST_F(LoadPermTest, TheLoadingTextPulsesExceptInVariant2) {
    StartCutscene_Off = 1;
    GameFrameTime = 0.125f;
    for (int32_t variant : {1, 2}) {
        QoSeamsResetForTests();
        ApiTextResetForTests();
        GameVariant = variant;
        LegalScreen_State = 4;
        LegalScreen_TextClock = 0.0f;
        uint32_t alphas[4];
        for (uint32_t& alpha : alphas) {
            LegalScreen_Draw();
            alpha = ApiText_LastCall.colour[3];
        }
        if (variant == 2) {
            EXPECT_EQ(ApiText_LastCall.calls, 0);
            continue;
        }
        EXPECT_EQ(ApiText_LastCall.calls, 4);
        EXPECT_EQ(ApiText_LastCall.colour[0] << 16 | ApiText_LastCall.colour[1] << 8 |
                      ApiText_LastCall.colour[2],
                  0xFFFFFF);
        // A quarter of the period apart: the peak, the middle, the trough.
        EXPECT_EQ(alphas[0], 64u);
        EXPECT_EQ(alphas[1], 48u);
        EXPECT_EQ(alphas[2], 32u);
        EXPECT_EQ(alphas[3], 48u);
    }
    // In state 3 the start cutscene is drawn instead.
    QoSeamsResetForTests();
    ApiTextResetForTests();
    LegalScreen_State = 3;
    LegalScreen_Draw();
    EXPECT_EQ(QoSeamCalls("StartCutscene_Draw"), 1);
    EXPECT_EQ(ApiText_LastCall.calls, 0);
}

TEST_F(LoadPermTest, TheBackdropIsWhiteWithTheFadeAsAlpha) {
    const struct {
        float fade;
        uint32_t alpha;
    } cases[] = {{0.0f, 0}, {0.5f, 16}, {1.0f, 32}, {-1.0f, 0}, {1e9f, 255}};
    for (const auto& c : cases) {
        PlayerAssign_DrawBackdrop(nullptr, nullptr, c.fade);
        EXPECT_EQ(ScreenOverlay_LastRectColour, c.alpha << 24 | 0xFFFFFFu) << c.fade;
    }
}

TEST_F(LoadPermTest, TablesOfTheLoad) {
    // The button names.
    const char* names[][2] = {{"tag", "triangle"},
                              {"SPECIAL", "circle"},
                              {"action", "square"},
                              {"Jump", "cross"},
                              {"start", "start"}};
    for (const auto& pair : names) {
        char buffer[16];
        std::strcpy(buffer, pair[0]);
        PermText_ButtonName(buffer);
        EXPECT_STREQ(buffer, pair[1]);
    }
    // The character project by variant.
    EXPECT_STREQ(PermCharProjectName(2), "chars\\tavi2.apj");
    EXPECT_STREQ(PermCharProjectName(1), "chars\\zubo.apj");
    EXPECT_STREQ(PermCharProjectName(3), "chars\\zubo.apj");
    // The status levels' music.
    LevelData levels[2] = {};
    levels[1].flags = kLevelFlagStatus;
    for (LevelData& level : levels)
        for (auto& row : level.musicIds)
            for (int32_t& id : row)
                id = -1;
    Music_TrackAnswer = 7;
    Levels_SetStatusMusic(levels, 2);
    for (int32_t kind = 0; kind < kLevelMusicKinds; ++kind) {
        EXPECT_EQ(levels[0].musicIds[kind][0], -1);
        EXPECT_EQ(levels[1].musicIds[kind][0], 7);
        EXPECT_EQ(levels[1].musicIds[kind][1], 7);
        EXPECT_EQ(levels[1].musicIds[kind][2], -1);
    }
    // The collections.
    EXPECT_STREQ(kPermCollections[0].name, "Characters");
    EXPECT_STREQ(kPermCollections[kPermCollectionCount - 1].name, "FlyingVehicles");
}

TEST_F(LoadPermTest, TheNoiseTableTakesTheHighBytesOfTheGameRandoms) {
    NewArena(kArena);
    uint32_t state = uint32_t(Rand16Peek());
    RunSynchronous();
    ASSERT_EQ(Noise_Table, PermNoiseTable);
    ASSERT_EQ(Noise_TableSize, kPermNoiseBytes);
    for (int32_t i = 0; i < kPermNoiseBytes; ++i) {
        state = (state * 9421 + 1) & 0xFFFF;
        ASSERT_EQ(PermNoiseTable[i], uint8_t(state >> 8)) << i;
    }
}

}  // namespace
