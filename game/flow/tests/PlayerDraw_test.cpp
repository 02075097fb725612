// The player's character in the yard, drawn by the level's draw pass on the
// software device: the content tool writes Wren and the yard (tools/content/
// data/wren.txt, yard.txt) beside the data set's character files (data/chars),
// the permanent load's character steps give her type its definition, model
// and type data, she is created as the level start creates a player and
// stood on the yard's floor, and frames of the level update's matrix and
// pose passes and of the level's draw pass are rendered into a 96 x 72
// target. The test compares her second frame with the frame before her.
#include "davade/anim/qoskeleton.h"
#include "davade/pc/qorenderthread.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qopostchain.h"
#include "davade/qo3d/qopostcontrol.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostframe.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrviews.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qosceneservices.h"
#include "davade/qo3d/qosprite.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qo3d/tests/sceneframe_fixture.h"
#include "davade/qo3d/tests/screen_replay.h"
#include "davade/qocore/qoscratch.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoproj.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharConfig.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharOrient.h"
#include "game/characters/CharShow.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharacterApi.h"
#include "game/characters/Figures.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/CharFileKeywords.h"
#include "game/flow/GameRender.h"
#include "game/flow/LevelLighting.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/LoadPermSeams.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/flocks/Flocks.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelList.h"
#include "game/levels/leveldata.h"
#include "tools/content/Content.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPlayerDrawWidth = 96;
constexpr int kPlayerDrawHeight = 72;

void* PlayerDrawAlloc(uint32_t size, uint32_t alignment) {
    const uint32_t a = alignment < 16 ? 16 : alignment;
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}
void PlayerDrawFree(void* p) { std::free(p); }
const QoAllocDesc kPlayerDrawHeap = QoAllocatorCallbacks(PlayerDrawAlloc, PlayerDrawFree);

WorldInfo* g_playerDrawWorld = nullptr;
void PlayerDrawView(int32_t, void*) { Level_DrawPass(g_playerDrawWorld, 0); }
// The flocks' draw as the gizmo core runs it in the level's draw pass.
void PlayerDrawFlockView(int32_t, void*) {
    Flock_Draw(g_playerDrawWorld, g_playerDrawWorld->flockSystem, 1.0f / 30.0f);
}

void PlayerDrawString(const char* text) {
    const auto n = uint8_t(std::strlen(text));
    GizWrite_UChar(n);
    GizWrite_Bytes(text, n);
}

// A "GizFlock" section of one ground flock of five creatures drawn as the
// character type "Wren", all standing still at (3, 0.5, -10) until the logic
// triggers it.
void PlayerDrawWrenFlock() {
    GizWrite_Int(2);
    GizWrite_Int(1);
    PlayerDrawString("wrens");
    PlayerDrawString("Wren");
    GizWrite_Short(5);
    GizWrite_UInt(kFlockModelCharacter | kFlockAtCentre | kFlockNoBounds);
    const QoVec at = {3.0f, 0.5f, -10.0f}, none = {};
    GizWrite_Vec3(&at);
    for (int32_t i = 0; i < 8; ++i)
        GizWrite_Float(0.0f);  // no wander, no rest
    GizWrite_Short(5);
    for (int32_t i = 0; i < 6; ++i)
        GizWrite_Float(0.0f);  // no flocking, all released at once
    for (float v : {0.0f, 1.0f, 1.0f, 1.0f, 0.2f, 0.0f})
        GizWrite_Float(v);  // speed 0 .. creature radius, bounds radius
    GizWrite_Vec3(&none);
    GizWrite_Float(0.0f);
    PlayerDrawString("");
    for (int32_t i = 0; i < 4; ++i)
        GizWrite_Float(0.0f);
    GizWrite_Short(0);
    GizWrite_UChar(1);  // triggered by the logic only
    GizWrite_UChar(0);
    GizWrite_Vec3(&none);
}

class PlayerDrawTest : public CharSysPoolsTest<mtl_test::SceneFrameTest> {
protected:
    PlayerDrawTest() : CharSysPoolsTest("player draw tests", "player draw: framework") {}

    void SetUp() override {
        CharSysPoolsTest::SetUp();
        // The yard and Wren as the build writes them, and the data set's
        // character list and type files.
        std::vector<content::Block> blocks;
        content::Error error;
        for (const char* description : {"wren.txt", "yard.txt"})
            ASSERT_TRUE(content::ParseFile(
                std::string(QO_SOURCE_ROOT) + "/tools/content/data/" + description, &blocks,
                &error))
                << error.Text();
        content::Files files;
        ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
        std::string pattern = (fs::temp_directory_path() / "qo-playerdraw-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ASSERT_TRUE(content::WriteAll(files, root, &error)) << error.Text();
        fs::copy(std::string(QO_SOURCE_ROOT) + "/data/chars", root + "/chars",
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
    }
    void TearDown() override {
        WorldInfo_Current = nullptr;
        g_playerDrawWorld = nullptr;
        CharInst_FreeAll();
        CharInstResetForTests();
        CharModelsResetForTests();
        CharList_Set(nullptr, 0);
        GameFlowResetForTests();
        if (scene)
            QoSceneFree(scene);
        QoAnimDefaultPoseResetForTests();
        QoScratchReset();
        QoSpriteResetForTests();
        QoPrimResetForTests();
        LoadPermSeamsResetForTests();
        CharSysSettingsResetForTests();
        CharSysProjectResetForTests();
        ResetCharSysAndFramework();
        QoFileSetPackedNames(0);
        QoFileResetForTests();
        std::error_code ec;
        if (!root.empty())
            fs::remove_all(root, ec);
        CharSysPoolsTest::TearDown();
    }

    // One frame: the level update's matrix and pose passes, the level's draw
    // pass through the view loop, the frame replayed; its pixels.
    std::vector<uint32_t> Frame() {
        Chars_BuildMatrices();
        Chars_PoseAll();
        EXPECT_EQ(QoRndrDrawViews(), 0);
        // The hand-over's copy of the frame's shared vertices (the skinned
        // copies among them) to the device, then the flip.
        QoRndrSharedBuffersFlush();
        QoRenderBufferFlip();
        QoRenderFrame();
        return screen_replay::Pixels(kPlayerDrawWidth, kPlayerDrawHeight);
    }

    // The pixel a world point is drawn at (column, row).
    static void PixelOf(QoVec p, int* x, int* y) {
        const QoMtx& m = QoCameraMain.viewProj;
        const float cx = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
        const float cy = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
        const float cw = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
        *x = int((cx / cw + 1.0f) * 0.5f * kPlayerDrawWidth);
        *y = int((1.0f - cy / cw) * 0.5f * kPlayerDrawHeight);
    }

    // The camera 3 m south of the spot the tests stand figures on (an open
    // stretch of the yard's floor at x 3, z -10), 1.5 m up, looking at it.
    static void AimCamera() {
        QoCameraMain.fov = 0.8f;
        QoCameraMain.aspect = float(kPlayerDrawHeight) / float(kPlayerDrawWidth);
        QoCameraMain.nearclip = 0.1f;
        QoCameraMain.farclip = 200.0f;
        const QoVec eye{3.0f, 1.5f, -13.0f}, target{3.0f, 0.4f, -10.0f};
        const QoVec up{0.0f, 1.0f, 0.0f};
        QoMtxLookAtInv(&QoCameraMain.mtx, &eye, &target, &up);
        QoCameraUpdateMatrices(&QoCameraMain);
        QoEngineViewSetClear(0, 0xB00, 0xFF000000u, 1.0f);
    }

    // The software device, the framework and the character system as the
    // game sets them up, and the permanent load's character steps for Wren
    // (type 0): her model in `table`; `cursor` and `end` the rest of the
    // arena.
    void LoadWren() {
        StartShaders(kPlayerDrawWidth, kPlayerDrawHeight, 6);
        QoPrimInit();  // the immediate-mode batches the sprites are drawn through
        ASSERT_NO_FATAL_FAILURE(SetUpFramework(0x80000, 64));
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x800000));
        // The character system as the game's framework sets it up.
        CharSys_RegisterClasses(&g_edClassRegistry);
        CharSys_InstallSettings({30.0f, 0.2f, 0.2f, 900, CharAnim_IdFromName,
                                 kZuboMaterialSlotNames, kZuboMaterialSlots});
        CharInstResetForTests();
        QoFileSetPackedNames(1);  // as the game reads its data
        cursor = reinterpret_cast<uintptr_t>(poseArena);
        ASSERT_NE(QoAnimDefaultPoseCreate(64, &cursor), nullptr);

        // The permanent load's character steps: the list, the types' defaults and
        // definition files, the model table, the project, the definitions and
        // the model of the first type (Wren).
        cursor = reinterpret_cast<uintptr_t>(arena.data());
        end = cursor + arena.size();
        int32_t count = 0;
        void* gameData = nullptr;
        CharTypeInfo* types = ConfigureCharacterList("chars\\chars.txt", &cursor, end, 500, &count,
                                                     kPermCharGameRecordSize, &gameData);
        ASSERT_NE(types, nullptr);
        ASSERT_STREQ(types[0].fileName, "Wren");
        CharList_Set(types, count);
        CharTypes_InitDefaults(nullptr);
        table = APICharacterSysInit(&cursor, end, count, 8, 900, types, nullptr);
        ASSERT_NE(table, nullptr);
        uintptr_t permEnd = end;
        CharConfig_ConfigureAll(1, CharFile_GameKeywords, &cursor, &permEnd);
        ASSERT_GT(CharSys_LoadProject("chars\\tavi2.apj"), 0);
        ASSERT_NE(APILoadCharacters(types, count, CharSys_GetResourceCache(), true, &cursor, end),
                  nullptr);
        const CharModelRequest requests[] = {{0, 1, 0}, {-1, 0, 0}};
        ASSERT_EQ(APILoadCharacterModels(table, requests, 0, &cursor, 0x100000, 1, 0, 0, nullptr),
                  1);
        ASSERT_NE(CharModels_Get(table, 0), nullptr);
    }

    std::string root;
    CharModelTable* table = nullptr;
    uintptr_t cursor = 0, end = 0;
    QoScene* scene = nullptr;
    std::vector<uint8_t> arena = std::vector<uint8_t>(size_t(4) << 20);
    alignas(16) uint8_t poseArena[8192];
};

TEST_F(PlayerDrawTest, ThePlayerStandsInTheYardWithHerBlobShadow) {
    ASSERT_NO_FATAL_FAILURE(LoadWren());

    // The level: the yard's scene, its level record's defaults (the blob
    // shadows' darkness among them) and the level's character records.
    scene = QoSceneLoadNamed("levels\\yard\\Yard.gsc", &kPlayerDrawHeap);
    ASSERT_NE(scene, nullptr);
    LevelLighting_SetRenderer(scene);  // the yard's own lights, as its load takes them
    LevelData level{};
    Levels_SetDefaults(&level, 0);
    WorldInfo world{};
    world.level = &level;
    world.levelScene = scene;
    world.charModels = table;
    WorldInfo_Current = &world;
    g_playerDrawWorld = &world;
    ASSERT_NE(GameObject_SysInit(&cursor, end), nullptr);

    // The camera 3 m south of where she will stand (an open stretch of the
    // yard's floor at x 3, z -10), 1.5 m up, looking at her.
    AimCamera();
    QoEngineViews[0].callbacks[0] = PlayerDrawView;

    const std::vector<uint32_t> empty = Frame();

    // Created as the level start creates a player, and stood on the floor
    // (her origin half her height up).
    GameObject* wren = Char_CreateOfType(0, 1);
    ASSERT_NE(wren, nullptr);
    wren->pos = {3.0f, 0.5f, -10.0f};
    wren->groundY = 0.0f;
    Frame();
    const std::vector<uint32_t> shown = Frame();
    EXPECT_NE(wren->drawnLastFrame, 0);

    // Her shirt, head and shins where her joints put them, in the colours
    // the content tool gives them (the faces towards the camera shaded by
    // 0.7): the lowest just above the floor, which does not hide her.
    struct Spot {
        const char* name;
        QoVec at;
        uint32_t colour;
    };
    const Spot spots[] = {
        {"chest", {3.0f, 0.78f, -10.075f}, 0x98622Cu},
        {"head", {3.0f, 1.0f, -10.075f}, 0xAA8E74u},
        {"shin", {3.07f, 0.14f, -10.04f}, 0x2C3E36u},
    };
    for (const Spot& spot : spots) {
        int x = 0, y = 0;
        PixelOf(spot.at, &x, &y);
        const uint32_t got = shown[size_t(y) * kPlayerDrawWidth + x];
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int(got >> shift & 0xFF), int(spot.colour >> shift & 0xFF), 8)
                << spot.name << " at " << x << ", " << y << std::hex << ": " << got;
    }
    // Her blob shadow darkens the floor beside her feet by about half.
    int x = 0, y = 0;
    PixelOf({3.25f, 0.0f, -10.2f}, &x, &y);
    const uint32_t shaded = shown[size_t(y) * kPlayerDrawWidth + x];
    const uint32_t plain = empty[size_t(y) * kPlayerDrawWidth + x];
    for (int shift : {0, 8, 16}) {
        const int s = int(shaded >> shift & 0xFF), p = int(plain >> shift & 0xFF);
        EXPECT_GT(s, p * 3 / 10) << x << ", " << y << std::hex << ": " << shaded << " " << plain;
        EXPECT_LT(s, p * 7 / 10) << x << ", " << y << std::hex << ": " << shaded << " " << plain;
    }
}

// The yard as the game draws it with "UseHires 1" and edge anti-aliasing
// switched on ("EdgeAAEnabled 1"): the frame start raises the frame's edge-AA
// flag, the view's post effects enable the filter and the chain smooths the
// frame into the back buffer. Against the frame drawn without it, the
// silhouettes against the black sky are softened: pixels change only where
// the frame has edges, each into the range of the colours around it, and
// flat stretches stay as they were.
//
// In a process of its own: a second load of the yard in one process draws
// nothing (the blob-shadow test run twice shows it too).
class PlayerDrawIsolated : public PlayerDrawTest {};

TEST_F(PlayerDrawIsolated, TheYardsSilhouettesAreSoftenedByEdgeAntiAliasing) {
    ASSERT_NO_FATAL_FAILURE(LoadWren());
    scene = QoSceneLoadNamed("levels\\yard\\Yard.gsc", &kPlayerDrawHeap);
    ASSERT_NE(scene, nullptr);
    LevelLighting_SetRenderer(scene);  // the yard's own lights, as its load takes them
    LevelData level{};
    Levels_SetDefaults(&level, 0);
    WorldInfo world{};
    world.level = &level;
    world.levelScene = scene;
    world.charModels = table;
    WorldInfo_Current = &world;
    g_playerDrawWorld = &world;
    ASSERT_NE(GameObject_SysInit(&cursor, end), nullptr);
    // Looking along the yard from a corner, over the wall tops into the sky.
    QoCameraMain.fov = 0.9f;
    QoCameraMain.aspect = float(kPlayerDrawHeight) / float(kPlayerDrawWidth);
    QoCameraMain.nearclip = 0.1f;
    QoCameraMain.farclip = 200.0f;
    const QoVec eye{-6.0f, 1.2f, -14.0f}, target{4.0f, 2.5f, 6.0f}, up{0.0f, 1.0f, 0.0f};
    QoMtxLookAtInv(&QoCameraMain.mtx, &eye, &target, &up);
    QoCameraUpdateMatrices(&QoCameraMain);
    QoEngineViewSetClear(0, 0xB00, 0xFF000000u, 1.0f);
    QoEngineViews[0].callbacks[0] = PlayerDrawView;
    QoEngineViews[0].screenKind = 4;
    const std::vector<uint32_t> plain = Frame();
    // The device's start with these switches: its feature words, its scene
    // targets and the filters of its option word.
    g_pcSettings.UseHires = 1;
    g_pcSettings.EdgeAAEnabled = 1;
    QoD3DDeviceManager& d = QoDeviceRecord;
    d.UpdateFeatureWords();
    d.CreateTargets();
    ASSERT_NE(d.postEffectWord & QO_POSTFX_EDGEAA, 0);
    uintptr_t filters = cursor;
    uintptr_t filtersEnd = cursor + 0x40000;
    QoPostEffectInit(d.postEffectWord, &filters, &filtersEnd);
    ASSERT_NE(QoPostFilters.edgeAA, nullptr);
    ASSERT_NE(QoPostFilters.edgeAA->shader, nullptr);
    const std::vector<uint32_t> smoothed = Frame();
    EXPECT_EQ(QoPostEdgeAAFrameFlag, 1);

    auto at = [](const std::vector<uint32_t>& p, int x, int y, int shift) {
        return int(p[size_t(y) * kPlayerDrawWidth + x] >> shift & 0xFF);
    };
    int changed = 0, edges = 0;
    for (int y = 1; y + 1 < kPlayerDrawHeight; ++y)
        for (int x = 1; x + 1 < kPlayerDrawWidth; ++x) {
            bool moved = false, flat = true;
            for (int shift : {0, 8, 16}) {
                int lo = 255, hi = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        lo = std::min(lo, at(plain, x + dx, y + dy, shift));
                        hi = std::max(hi, at(plain, x + dx, y + dy, shift));
                    }
                const int v = at(smoothed, x, y, shift);
                moved |= v != at(plain, x, y, shift);
                flat &= hi - lo <= 2;
                EXPECT_GE(v, lo - 1) << x << "," << y;
                EXPECT_LE(v, hi + 1) << x << "," << y;
            }
            changed += moved;
            edges += !flat;
            if (flat) {
                EXPECT_FALSE(moved) << "a flat stretch at " << x << "," << y;
            }
        }
    EXPECT_GT(changed, 20) << "silhouettes softened";
    EXPECT_LT(changed, edges) << "only edges change";
    if (QoDeviceRecord.device)
        QoPostFilterReleaseAll();
    QoPostFxResetForTests();
    QoPostControlResetForTests();
}

// A flock whose model is Wren's type, loaded from its gizmo section: five
// instances of her model from the level arena, one per creature group, show
// her waiting animation a sixth of it apart, then her running one once the
// flock is triggered, when its creatures are drawn with her model where they
// stand; the section is written back naming her type, and the level release
// gives the instances back.
TEST_F(PlayerDrawTest, AFlockOfWrensIsDrawnWithHerModelAndAnimations) {
    ASSERT_NO_FATAL_FAILURE(LoadWren());
    LevelData level{};
    Levels_SetDefaults(&level, 0);
    level.maxFlocks = 1;
    level.maxFlockCreatures = 5;
    WorldInfo world{};
    world.level = &level;
    world.charModels = table;
    world.arenaCursor = cursor;
    world.arenaEnd = end;
    WorldInfo_Current = &world;
    g_playerDrawWorld = &world;
    ASSERT_NE(GameObject_SysInit(&world.arenaCursor, world.arenaEnd), nullptr);
    FlockSystem* system = Flock_CreateSystem(&world);
    ASSERT_NE(system, nullptr);
    const std::vector<uint8_t> section = GizSectionBytes_Write(PlayerDrawWrenFlock);
    ASSERT_EQ(GizSectionBytes_Read(section, [&] { return Flock_LoadSection(&world, system); }), 1);
    ASSERT_EQ(system->flockCount, 1);
    FlockRecord& f = system->flocks[0];
    EXPECT_EQ(f.charType, 0) << "Wren's type";
    const uintptr_t arenaStart = reinterpret_cast<uintptr_t>(arena.data());
    for (const CharAnimPlayer& p : f.charPlayers) {
        ASSERT_NE(p.instance, nullptr);
        const auto at = reinterpret_cast<uintptr_t>(p.instance);
        EXPECT_TRUE(at >= arenaStart && at < arenaStart + arena.size()) << "in the level arena";
        EXPECT_EQ(p.instance->definition, CharModels_Get(table, 0)->definition);
    }
    EXPECT_EQ(GizSectionBytes_Write([&] { Flock_SaveSection(0, system); }), section)
        << "written back naming her type";

    AimCamera();
    QoEngineViews[0].callbacks[0] = PlayerDrawFlockView;
    CharShow_Counters = {};
    const std::vector<uint32_t> waiting = Frame();
    EXPECT_EQ(CharShow_Counters.models, 0) << "none released before the trigger";
    // The reset started all five on her waiting animation together; the
    // draw advances them.
    for (const CharAnimPlayer& p : f.charPlayers) {
        EXPECT_EQ(p.currentAnim, kAnimIdle);
        EXPECT_GT(p.frame, 1.0f);
        EXPECT_FLOAT_EQ(p.frame, f.charPlayers[0].frame);
    }

    // Triggered by the logic: the update releases them all, and the draw
    // restarts the players on her running animation, a sixth of it apart.
    f.state |= kFlockTriggered;
    Flock_Update(&world, system, 1.0f / 30.0f);
    const std::vector<uint32_t> running = Frame();
    EXPECT_EQ(CharShow_Counters.models, 5);
    EXPECT_EQ(f.visibleCount, 5);
    const float runFrames = CharModel_GetAnimFrames(CharModels_Get(table, 0), kAnimRun);
    for (int32_t k = 0; k < kFlockCharPlayers; ++k) {
        EXPECT_EQ(f.charPlayers[k].currentAnim, kAnimRun) << k;
        EXPECT_NEAR(f.charPlayers[k].frame - f.charPlayers[0].frame, runFrames * float(k) / 6.0f,
                    0.01f)
            << k;
    }
    int x = 0, y = 0;
    PixelOf({3.0f, 0.78f, -10.0f}, &x, &y);
    EXPECT_NE(running[size_t(y) * kPlayerDrawWidth + x], waiting[size_t(y) * kPlayerDrawWidth + x])
        << "her body where the flock stands";

    CharInst* first = f.charPlayers[0].instance;
    Flock_FreeExtras(&world);
    for (const CharAnimPlayer& p : f.charPlayers)
        EXPECT_EQ(p.instance, nullptr);
    EXPECT_EQ(g_charInstList.Find(&first), nullptr) << "no longer listed";
}

}  // namespace
