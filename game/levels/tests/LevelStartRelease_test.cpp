// The level start and release: their step orders in the seam log, the
// game words they set, the keep-progress bit, and the world-info helpers
// (the ready buffer, the level anims, the equivalent objects, the faders,
// the small records, the adventure's save data).
#include "game/levels/LevelStartRelease.h"

#include "game/characters/CharModels.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterAnims.h"
#include "dovidaz/Framework/FrameworkLevelSeams.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Physics/PholmManager.h"
#include "dovidaz/Serialise/tests/byte_stream_fixture.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ScriptList.h"
#include "game/ai/AIGameTables.h"
#include "game/builder/QuestForgeSeams.h"
#include "game/characters/CharLevelSeams.h"
#include "game/characters/WhipTether.h"
#include "game/characters/gameobject.h"
#include "game/flow/Reins.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizQuarry.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/tests/kinds_fixture.h"
#include "game/gizmos/tests/msgboard_fixture.h"
#include "game/hud/HudLevelSeams.h"
#include "game/interactions/LinkTrav.h"
#include "game/levels/LevelPhysics.h"
#include "game/levels/WaterRings.h"
#include "game/levels/leveldata.h"
#include "game/maths/gameprobe.h"
#include "game/progress/AreaProgress.h"
#include "game/progress/Darts.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/cloth.h"
#include "physics/dynamics/pholmfactory.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"
#include "physics/pholmprealloc.h"
#include "platform/os.h"

#include "game/gizmokinds/pickups/PickupTypes.h"

#include <gtest/gtest.h>

#include <new>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The seam log's calls whose names are in `names`, in order.
std::vector<std::string> Logged(const std::vector<std::string>& names) {
    // Other calls in the log are passed over, so a step list can be compared exactly without
    // naming every seam. A name logged twice comes out twice, which is why a list has to repeat
    // it, as kStartSteps does with Gui_Update.
    std::vector<std::string> out;
    for (int32_t i = 0; i < QoSeamCallCount(); ++i) {
        const std::string name = QoSeamCallAt(i);
        if (std::find(names.begin(), names.end(), name) != names.end())
            out.push_back(name);
    }
    return out;
}

// The fixture holds one world with its level, area, scene and arena as members, linked by raw
// pointers. Tests change level.flags or area.flags directly and the world sees it, since it points
// at these same objects. FileLayerTest supplies the files that mk and put create.
class LevelStartReleaseTest : public FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        // The resets run here as well as in TearDown because the state they clear is global and
        // outlives the fixture object. A test must not depend on what ran before it, or leave its
        // hooks and log for the next one.
        QoSeamsResetForTests();
        LevelStartReleaseResetForTests();
        CharLevelSeamsResetForTests();
        HudLevelSeamsResetForTests();
        FrameworkLevelSeamsResetForTests();
        AnmResetForTests();
        ApiMenu_Reset();
        // The records are emptied first and linked afterwards: assigning WorldInfo{} later would
        // wipe the level and area pointers again.
        level = LevelData{};
        level.index = 0;
        std::strcpy(level.file, "Yard");
        area = AreaData{};
        world = WorldInfo{};
        world.level = &level;
        world.area = &area;
        // The anims file is looked up by this path with ".anm" added, so its folder and base name
        // have to match the levels/yard/Yard.anm that PutAnims writes.
        std::strcpy(world.levelPath, "levels\\yard\\Yard");
    }
    void TearDown() override {
        QoSeamsResetForTests();
        LevelStartReleaseResetForTests();
        CharLevelSeamsResetForTests();
        HudLevelSeamsResetForTests();
        FrameworkLevelSeamsResetForTests();
        AnmResetForTests();
        ApiMenu_Reset();
        // These four modules are reset here alone, not in SetUp, so a test that fills one of them
        // counts on the previous test's TearDown having run.
        WaterRingsResetForTests();
        ReinsResetForTests();
        GizQuarryResetForTests();
        DartsResetForTests();
        FileLayerTest::TearDown();
    }

    // A scene of named specials; the names in `absent` have no instance.
    void MakeScene(std::vector<const char*> names, std::vector<const char*> absent = {}) {
        // Both vectors get their full size before any address is taken, because the entries point
        // into instances and the scene points into entries. A second call fills them anew, so
        // handles taken from the earlier scene must not be used after it.
        entries.assign(names.size(), QoSceneSpecialEntry{});
        instances.assign(names.size(), QoSceneInstance{});
        for (size_t i = 0; i < names.size(); ++i) {
            entries[i].name = names[i];
            const bool gone = std::find(absent.begin(), absent.end(), names[i]) != absent.end();
            // An absent special keeps its entry and name but has a null instance. It can therefore
            // still be named in a file while being unusable, which is the case FindEquivalent has
            // to step over.
            entries[i].instance = gone ? nullptr : &instances[i];
        }
        info = QoSceneInstanceInfo{};
        scene = QoScene{};
        scene.instanceInfo = &info;
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        // Just the level scene is set; camScene stays as it was, so a test that needs the world
        // queries bound has to set that itself.
        world.levelScene = &scene;
    }
    QoHSpecial Find(const char* name) {
        QoHSpecial h;
        QoSpecialFind(&scene, &h, name);
        return h;
    }
    // The level's "%s.anm" file: version 6, no records.
    void PutAnims() {
        // The parent folder is made before its child. The explicit length 8 matters too: the
        // content holds zero bytes, and a string built from the literal alone would end after the
        // first byte.
        mk("levels");
        mk("levels/yard");
        put("levels/yard/Yard.anm", std::string("\x06\0\0\0\0\0\0\0", 8));
    }
    // Gives the world an arena of `bytes`.
    void Arena(size_t bytes) {
        // The block is 32 bytes larger than the world is told, so arenaEnd lies inside it:
        // Arena(256) allocates 288 bytes and ends at cursor + 256. Calling it again may move the
        // block, after which pointers into the old one are void.
        arena.assign(bytes + 32, 0);
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.data());
        world.arenaEnd = world.arenaCursor + bytes;
    }

    LevelData level;
    AreaData area;
    WorldInfo world;
    QoScene scene{};
    QoSceneInstanceInfo info{};
    std::vector<QoSceneSpecialEntry> entries;
    std::vector<QoSceneInstance> instances;
    std::vector<uint8_t> arena;
};

// The start's steps in order (the GUI update and the sound events update
// run twice).
const std::vector<std::string> kStartSteps = {
    "DoorWeb_TakeWorld",
    "Lights_LevelStart",
    "hook start",
    "CoopCamera_LevelStart",
    "SoundInterface_SaveState",
    "Level_CollectSfx",
    "level flag bit 0",
    "QoSoundEventsUpdate",
    "SceneParticles_SetUp",
    "Particles_SelectSet",
    "Effects_SelectSet",
    "World_SetCollisionScene",
    "WorldQuery_SetPlatformScan",
    "Particles_SelectSecondSet",
    "Gui_Update",
    "WorldQuery_Update",
    "SoundInterface_UpdateLevel",
    "Jobs_Flush",
    "Gui_Update",
    "QoSceneUpdateAnims",
    "QoSoundEventsUpdate",
    "Projectiles_LevelStart",
    "Chars_CreateForLevel",
    "Collection_ApplyPlayerItemTypes",
    "MessageSys_LevelStart",
    "AIGame_LevelSetUpStep",
    "AIPathController_Reset",
    "CharacterActionList_Clear",
    "Players_CreateForLevel",
    "CharLogic_LevelStart",
    "Customiser_LevelStart",
    "WorldInfo_ResetReadyBuffer",
    "Surfaces_ApplyLevel",
    "CritterPit_LevelStart",
    "hook menu",
    "ApiMenu_Reset",
    "ApiMenu_PushPage",
    "hook hud",
    "hook overlay",
    "hook start2",
    "InteractiveDisplays_LevelStart",
    "GizmoKind_LevelStart",
    "SuperCounters_Resolve",
    "AbilityEffects_LevelStart",
    "Pholm_PreAllocate",
};

// Every optional input is supplied here, so that each conditional step shows up in the log;
// StartSkipsWhatTheLevelLacks is the counterpart with none of them. The hooks are lambdas without
// captures that log a name of their own, which places them among the built-in steps.
TEST_F(LevelStartReleaseTest, StartRunsItsStepsInOrder) {
    PutAnims();  // the level's anims exist
    world.particleSet = 2;
    world.effectSet = 3;
    world.particleSet2 = 4;
    // The step needs no more than a non-null pit to be logged, so the address of the world itself
    // will do.
    world.critterPit = &world;
    // Running begins at 1 so that the 0 expected below proves the start cleared it, not that it
    // was zero anyway.
    world.running = 1;
    level.charClipDistance = 40.0f;
    level.platformScan = 12;
    level.physicsPreAllocKb = 256;
    level.callbacks[kLevelCallbackStart] = [](WorldInfo*) { QoSeamCall("level start hook"); };
    LevelStart_Hooks.start = [](WorldInfo*) { QoSeamCall("hook start"); };
    LevelStart_Hooks.menu = [](WorldInfo*, int32_t*, int32_t*) { QoSeamCall("hook menu"); };
    LevelStart_Hooks.hud = [](int32_t, LevelData*) {
        QoSeamCall("hook hud");
        return 1;
    };
    LevelStart_Hooks.colourOverlayReset = [] { QoSeamCall("hook overlay"); };
    LevelStart_Hooks.start2 = [](WorldInfo*) { QoSeamCall("hook start2"); };
    // The level's anims load into the first free slot of the table.
    MakeScene({});
    // Slots 0 to 6 are marked as taken, so the first free one is 7, the value animSetIndex must
    // have after the start. With an empty table the same load gives 0, as in the cut scene test.
    for (int32_t s = 0; s < 7; ++s)
        g_anmTable.slots[s].inUse = 1;
    // The three values start away from zero, so a reset to 0 can be told from a value that was
    // left alone.
    Hud_SmoothedValues[0] = Hud_SmoothedValues[1] = Hud_SmoothedValues[2] = 5.0f;
    // Entries 0 and 199 both have to arrive in saved, so a copy that stops short of the far entry
    // is noticed.
    SoundInterface_State.current[0] = 9;
    SoundInterface_State.current[199] = 8;
    SeamKinds kinds;  // a gizmo kind whose level start is noted
    kinds.Install(&world);
    // The gizmo layers: the level's present specials take the level layer.
    QoSceneInstance placed{};
    WorldSpecial specials[1] = {};
    // An instance is enough for the layer to be set and read back; this handle needs no scene
    // entry.
    specials[0].handle.instance = &placed;
    world.specials = specials;
    world.specialCount = 1;
    world.levelLayer = 3;
    AISys ai;  // the level's AI starts with the characters
    world.aiSys = &ai;
    // The pickups take the level's settings: without a pickup manager, the
    // area rules (-6 outside vehicle areas).
    Pickups_Level.gravity = -10.0f;

    WorldInfo_StartLevel(&world);
    // The AI system is a local of this test, and the world would otherwise keep pointing at it
    // through the rest of the test and TearDown.
    world.aiSys = nullptr;
    EXPECT_FLOAT_EQ(Pickups_Level.gravity, -6.0f);
    Pickups_Level.gravity = -10.0f;

    // The log is filtered by the same list it is compared with. A step that is left out, repeated
    // or moved fails the comparison, while a call under a name not in kStartSteps goes unnoticed;
    // a new step has to be added to the list to be covered.
    EXPECT_EQ(Logged(kStartSteps), kStartSteps);
    // The level's own start callback is left to the play start that follows
    // (Level_StartPlay), which runs it once per start and restart.
    EXPECT_EQ(QoSeamCalls("level start hook"), 0);
    EXPECT_EQ(QoSpecialGetLayer(&specials[0].handle), 3);
    // The specials array lives on this test's stack, so the world lets go of it, pointer and count
    // together, before the fixture's teardown.
    world.specials = nullptr;
    world.specialCount = 0;

    // The words the steps set.
    EXPECT_EQ(world.inUse, 1);
    EXPECT_EQ(world.running, 0);
    EXPECT_EQ(world.ready, 1);
    EXPECT_EQ(world.editorDataFlags & 1u, 1u);
    EXPECT_EQ(world.readyByte, 1);
    EXPECT_EQ(world.readyBufferPtr, world.readyBuffer);
    EXPECT_EQ(world.animSetIndex, 7);
    EXPECT_EQ(LevelStart_Game.counter, 30);
    EXPECT_FLOAT_EQ(LevelStart_Game.clipDistance, 40.0f);
    EXPECT_EQ(LevelStart_Game.levelFlags & 1u, 1u);
    EXPECT_EQ(LevelStart_Game.renderFlag, 1);
    EXPECT_EQ(LevelStart_Game.overlayWord, 1);
    EXPECT_FLOAT_EQ(LevelStart_Game.overlay[3], 1.0f);
    EXPECT_FLOAT_EQ(LevelStart_Game.layerDistance, 25.0f);
    // The level holds the scan as the whole number 12 and the framework's record receives it as a
    // float.
    EXPECT_FLOAT_EQ(FrameworkLevelSeams_Record.platformScan, 12.0f);
    EXPECT_EQ(Pholm_PreAllocKiloBytes, 256);
    EXPECT_EQ(SoundInterface_State.saved[0], 9);
    EXPECT_EQ(SoundInterface_State.saved[199], 8);
    // The HUD hook answered non-zero: the second smoothed value stays.
    EXPECT_FLOAT_EQ(Hud_SmoothedValues[0], 0.0f);
    EXPECT_FLOAT_EQ(Hud_SmoothedValues[1], 5.0f);
    EXPECT_FLOAT_EQ(Hud_SmoothedValues[2], 0.0f);
}

// The start runs twice, with the flag word at 0 and at 0x4000, which is 1 shifted left by 14. The
// takeover function installed by each run is remembered so that the two can be compared at the
// end.
TEST_F(LevelStartReleaseTest, StartSetsTheNewLevelsRouteLinkRules) {
    AISys ai;
    world.aiSys = &ai;
    AIHostTakeOverMovementFn reached[2] = {};
    for (const uint32_t flags : {0u, 0x4000u}) {
        // Both tables are emptied before each start. Otherwise the hook found in the second pass
        // could be the one the first pass had installed, and the non-null checks would prove
        // nothing.
        AIPlugsResetForTests();
        AIGameTablesResetForTests();
        level.flags = flags;
        WorldInfo_StartLevel(&world);
        reached[flags ? 1 : 0] = AIHost_TakeOverMovement;
        EXPECT_NE(AIHost_TakeOverMovement, nullptr) << flags;
        EXPECT_NE(AIGame_LevelStartRouteHook, nullptr) << flags;
        // Bit 14 of the level's flags takes the link traversal of routes.
        EXPECT_EQ(LinkTrav_Config.routeKind, flags ? 1 : 0);
    }
    // A non-null check on its own would pass if the flag were ignored. The two levels must end up
    // with different functions.
    EXPECT_NE(reached[0], reached[1]);
    // The fixture's own list of resets has neither the link traversal nor the AI tables, so the
    // test clears them itself, along with the world's pointer to the local AI system.
    LinkTravResetForTests();
    world.aiSys = nullptr;
    level.flags = 0;
    AIPlugsResetForTests();
    AIGameTablesResetForTests();
}

TEST_F(LevelStartReleaseTest, StartLetsTheGroundProbesFindTheLevelsFloor) {
    // The ground probe the characters stand, land and cast their shadows by
    // finds the floor of the level's physics world once the level starts.
    PholmPool_ResetForTests();
    {
        // The inner scope ends the physics world before the pool is reset below, so no physics
        // object of this test is still alive when the pool goes back to its initial state.
        PholmWorld physics(8);
        // The box is given by half sizes: 0.5 up from a centre at -0.5 puts its top at 0, and it
        // reaches 5 to each side in x and z.
        RigidBody* floor = new RigidBody(nullptr, new BoxGeom({5.0f, 0.5f, 5.0f, 0.0f}));
        QoMtx at;
        QoMtxSetIdentity(&at);
        at.m[3][1] = -0.5f;  // its top at 0
        floor->SetMatrix(at);
        ASSERT_TRUE(physics.AddEntity(floor));
        QoScene camScene{};
        world.camScene = &camScene;
        // The start takes the level's physics world from this word and binds it with camScene to
        // the world queries, which is what lets the ground probe below find the floor.
        WorldInfo_PhysicsWorldAnswer = &physics;
        WorldInfo_StartLevel(&world);
        // The point lies above the floor, since x 1 and z 2 are within 5 of its centre, and it is
        // 0.5 above the top. The probe answers the height of the floor, 0, and not the distance
        // down to it.
        const QoVec feet = {1.0f, 0.5f, 2.0f};
        EXPECT_NEAR(ProbeGroundHeight(nullptr, &feet, 2.0f, -1), 0.0f, 1e-3f);
        // The unwinding goes from user to used: the queries release the scene and the physics
        // world, the world's pointers are cleared, the floor leaves the physics world, and only
        // then is it deleted. Deleting the floor first would leave the physics world with a dead
        // entity.
        World_SetCollisionScene(nullptr, nullptr);
        WorldQueryResetForTests();
        WorldInfo_PhysicsWorldAnswer = nullptr;
        world.camScene = nullptr;
        physics.RemoveEntity(floor);
        delete floor;
    }
    PholmPool_ResetForTests();
}

// The counters are reached through the world's thing manager and its pholmManager, the path
// WorldInfo_PhysicsHolder follows. They start at 3 and 7 so that the zeros afterwards must come
// from the start.
TEST_F(LevelStartReleaseTest, StartClearsThePhysicsManagersLevelCounters) {
    ThingManager manager("levels\\yard\\Yard", kThingManagerLevel);
    PholmManager physics(PholmManager::kGlobalMode);
    manager.pholmManager = &physics;
    world.thingManager = &manager;
    physics.levelCounters[0] = 3;
    physics.levelCounters[1] = 7;
    EXPECT_EQ(WorldInfo_PhysicsHolder(&world), &physics);
    WorldInfo_StartLevel(&world);
    EXPECT_EQ(physics.levelCounters[0], 0);
    EXPECT_EQ(physics.levelCounters[1], 0);
    // Locals end in reverse order, so the physics manager goes before the thing manager. The link
    // is cut first, or the thing manager would be destroyed while holding a dead pointer.
    manager.pholmManager = nullptr;
    world.thingManager = nullptr;
}

TEST_F(LevelStartReleaseTest, StartEndsTheLastLevelsBoltsAndControlModes) {
    Game_ControlMode = 1;
    Targeting_SetBossMode(1);
    // Slot 3 instead of slot 0 shows that the start looks beyond the first bolt when it clears the
    // pool.
    Bolt_Pool[3].live = 1;
    WorldInfo_StartLevel(&world);
    EXPECT_EQ(Game_ControlMode, 0);
    EXPECT_EQ(Gizmos_BossTargeting, 0);
    EXPECT_EQ(Bolt_Pool[3].live, 0);
}

// The reach the level's load chose (off the main thread, as may be) is the
// game's from the level's start on.
TEST_F(LevelStartReleaseTest, StartMakesTheLevelsReachTheGames) {
    // The reach is kept squared: 23.04 is 4.8 squared and 5.76 is 2.4 squared. The second game
    // word is twice the squared value, so the two passes give 46.08 and 11.52. Both words go back
    // to 1 before each pass so that an old result cannot pass for a new one.
    for (const float reach : {23.04f, 5.76f}) {
        Game_InteractReachSq = Game_InteractReachSq2 = 1.0f;
        world.interactReachSq = reach;
        world.inUse = 0;
        WorldInfo_StartLevel(&world);
        EXPECT_FLOAT_EQ(Game_InteractReachSq, reach);
        EXPECT_FLOAT_EQ(Game_InteractReachSq2, 2.0f * reach);
    }
    WorldInfoLoadResetForTests();
}

TEST_F(LevelStartReleaseTest, StartSkipsWhatTheLevelLacks) {
    // No sets, no critter pit, no level hooks, no reservation; projectiles
    // off; no anims file.
    WorldInfo_StartLevel(&world);
    for (const char* name :
         {"Particles_SelectSet", "Effects_SelectSet", "Particles_SelectSecondSet",
          "CritterPit_LevelStart", "Pholm_PreAllocate"})
        EXPECT_EQ(QoSeamCalls(name), 0) << name;
    // -1 is the index for a world without level anims; 0 would name the first slot of the table.
    EXPECT_EQ(world.animSetIndex, -1);
    // Without a HUD hook all three values are reset.
    EXPECT_FLOAT_EQ(Hud_SmoothedValues[1], 0.0f);

    // A world without a level still goes through the start: the clip distance becomes 0 instead of
    // keeping the 3 left from before. A null world has to be accepted as well.
    WorldInfo noLevel{};
    LevelStart_Game.clipDistance = 3.0f;
    WorldInfo_StartLevel(&noLevel);
    EXPECT_FLOAT_EQ(LevelStart_Game.clipDistance, 0.0f);
    WorldInfo_StartLevel(nullptr);
}

// A table of areas checks the two area words, then the menu hook and a pending page request are
// tried against each other on the same world.
TEST_F(LevelStartReleaseTest, AreaWordsAndTheMenuPage) {
    struct Case {
        const char* what;
        bool hasArea;
        uint32_t flags;
        int32_t expected;  // both area words; -5 untouched
    };
    const Case cases[] = {
        {"no area", false, 0, -5},
        {"plain area", true, 0, -5},
        {"bonus_area", true, 0x4, 1},
        {"hub_area", true, kAreaFlagHub, 0},
    };
    for (const Case& c : cases) {
        // The mark for "untouched" is -5 because both 0 and 1 are real answers: 0 for a hub and 1
        // for a bonus area. It is written again before each case so that one area's answer does
        // not carry over to the next.
        LevelStart_Game.areaWords[0] = LevelStart_Game.areaWords[1] = -5;
        area.flags = c.flags;
        world.area = c.hasArea ? &area : nullptr;
        world.inUse = 0;
        WorldInfo_StartLevel(&world);
        EXPECT_EQ(LevelStart_Game.areaWords[0], c.expected) << c.what;
        EXPECT_EQ(LevelStart_Game.areaWords[1], c.expected) << c.what;
    }

    // A pending page request wins over the hook's page and is cleared.
    ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
    LevelStart_Hooks.menu = [](WorldInfo*, int32_t* page, int32_t* parameter) {
        *page = 4;
        *parameter = 1;
    };
    WorldInfo_StartLevel(&world);
    EXPECT_EQ(ApiMenu_CurrentPageId(), 4);
    LevelStart_Game.pendingPage = 6;
    LevelStart_Game.pendingParam = 2;
    WorldInfo_StartLevel(&world);
    EXPECT_EQ(ApiMenu_CurrentPageId(), 6);
    // -1 means that no page is asked for. Were the request kept, the next level start would open
    // page 6 again instead of asking the hook.
    EXPECT_EQ(LevelStart_Game.pendingPage, -1);
    ApiMenuResetForTests();
}

TEST_F(LevelStartReleaseTest, CutSceneLevelsKeepThePendingLevelAndLoadNoAnims) {
    PutAnims();
    MakeScene({});
    struct Case {
        uint32_t flags;
        bool cutScene;
    };
    // Each of the three bits 0x20, 0x40 and 0x80 is enough by itself to make a level a cut scene
    // level, so they are tried one at a time next to a plain level.
    for (const Case& c : {Case{0, false}, Case{0x20, true}, Case{0x40, true}, Case{0x80, true}}) {
        QoSeamsResetForTests();
        // With the table emptied, a load in this pass takes slot 0. The index goes back to -1 for
        // the same reason: a world whose index is already set loads nothing, so a plain level
        // after another would be skipped.
        Anm_ResetAll();
        level.flags = c.flags;
        world.animSetIndex = -1;
        LevelStart_Game.pendingLevel = 3;
        WorldInfo_StartLevel(&world);
        EXPECT_EQ(world.animSetIndex, c.cutScene ? -1 : 0) << c.flags;
        // An ordinary level clears the pending level to 0, while a cut scene level leaves the 3 in
        // place for whatever follows it.
        EXPECT_EQ(LevelStart_Game.pendingLevel, c.cutScene ? 3 : 0) << c.flags;
    }
}

// The index is both the result and the guard: it stays -1 while there is no file, so a later call
// can still succeed, and once it is set further calls return without touching the table.
TEST_F(LevelStartReleaseTest, LoadLevelAnimsOnlyOnceAndOnlyWithTheFile) {
    MakeScene({});
    world.particleSlot = 2;
    WorldInfo_LoadLevelAnims(&world);  // no file
    EXPECT_EQ(world.animSetIndex, -1);
    EXPECT_EQ(g_anmTable.slots[0].inUse, 0);

    // The file loads for the level scene; its slot keeps the level's
    // particle slot.
    PutAnims();
    WorldInfo_LoadLevelAnims(&world);
    EXPECT_EQ(world.animSetIndex, 0);
    EXPECT_EQ(g_anmTable.slots[0].scene, &scene);
    EXPECT_EQ(g_anmTable.slots[0].value, 2);
    WorldInfo_LoadLevelAnims(&world);  // the index is set: nothing
    EXPECT_EQ(g_anmTable.slots[1].inUse, 0);
    EXPECT_EQ(world.animSetIndex, 0);
    WorldInfo_LoadLevelAnims(nullptr);

    // Without a scene the file is refused.
    WorldInfo other = world;
    // The copy would carry index 0 along and be turned away by the guard for loaded anims. Setting
    // it to -1 leaves the null scene as the reason for the refusal, since the file is there by
    // now.
    other.animSetIndex = -1;
    other.levelScene = nullptr;
    WorldInfo_LoadLevelAnims(&other);
    EXPECT_EQ(other.animSetIndex, -1);
}

// The order carries the dependencies: gizmo kinds get their level end before they are deleted, the
// level's own free callback runs before the level scene goes, and the scene leaves the editor
// before it is freed. LevelUserObject_Destroy stands twice because the world has two user objects.
const std::vector<std::string> kReleaseSteps = {"CollectionSet_Destroy",
                                                "Textures_SetBudget",
                                                "framework event 0x4004",
                                                "LevelUserObject_Destroy",
                                                "LevelUserObject_Destroy",
                                                "Gui_ReleaseLevel",
                                                "InteractiveDisplays_LevelEnd",
                                                "AITeams_Release",
                                                "GizmoKind_LevelEnd",
                                                "GizmoKind_Deleted",
                                                "level release hook",
                                                "LevelMessages_Free",
                                                "CritterPit_Release",
                                                "PostFilter_ReleaseLevel",
                                                "MiniCutscenes_Free",
                                                "SoundInterface_ReleaseLevelConfig",
                                                "Cutscenes_Free",
                                                "SceneObjects_Free",
                                                "level scene removed from the editor",
                                                "level scene freed",
                                                "GameDebris_ReleaseBuffer",
                                                "GuiParticlePages_Free",
                                                "Builder_FreePieces",
                                                "CharAnims_ReleaseLevel",
                                                "LevelResourceEntry_Release",
                                                "Particles_ReleaseFrontEndSlots",
                                                "BuilderTerrain_Release",
                                                "GuiPages_ReleaseLevel",
                                                "WorldInfo_DropPooled",
                                                "GameDebris_Free",
                                                "world queries unbound"};

// The world is given something in each field that the step list depends on. After the release the
// log must match the list, the fields must be null, and a second release must find no work.
TEST_F(LevelStartReleaseTest, ReleaseRunsItsStepsInOrderAndNullsWhatItFrees) {
    // Many fields are given this one address. The release has to log the step and null the field;
    // what the address points at is of no interest to the test.
    int32_t marker = 0;
    void* some = &marker;
    world.inUse = 1;
    world.collectionSet = some;
    SeamKinds kinds;  // a gizmo kind whose level end and deletion are noted
    kinds.Install(&world);
    // The 12 is the length of the text without its closing zero: 9 characters and a line break,
    // then a brace and a line break.
    world.gizFlow = LoadGizFlow(nullptr, world.gizmos, nullptr, "FlowBox {\n}\n", 12);
    // The level's special list is a real one (in the level arena: here a
    // block of the test's), with a special: the release ends it.
    alignas(ZuboSpecialList) unsigned char listBlock[sizeof(ZuboSpecialList)];
    // Placement new builds the list in the stack block, so ending it means running its destructor
    // and not returning memory. The block itself goes when the test function returns.
    auto* specials = ::new (listBlock) ZuboSpecialList;
    specials->Link(new ZuboSpecial());
    world.specialList = specials;
    world.messageRecord = some;
    world.critterPit = some;
    world.cutscenes = some;
    CharModelTable models{};  // the level's table: nothing above the area's models
    world.charModels = &models;
    world.builderLevel = some;
    world.userObjects[0] = world.userObjects[1] = world.smallRecords[1] = some;
    // The level scene in its editor slot, bound to the queries as the
    // camera scene.
    QoScene levelScene{};
    world.levelScene = world.camScene = &levelScene;
    world.levelSceneSlot = 3;
    // The queries are bound to the same scene the world has as camScene. This match is what makes
    // the release log the unbinding as its last step; a binding to another scene would be left in
    // place.
    World_SetCollisionScene(world.camScene, nullptr);
    // The framework hears the release.
    auto framework = std::make_unique<ZuboGameFramework>();
    // Its anims' slot is freed with it.
    g_anmTable.slots[4] = {1, 1, &levelScene, -1};
    // The release finds the anims by this index, so it has to agree with the slot filled above.
    world.animSetIndex = 4;
    level.flags = kLevelFlagTitles;
    level.flags2 = kLevelFlag2BuiltByBuilder;
    level.callbacks[kLevelCallbackFree] = [](WorldInfo*) { QoSeamCall("level release hook"); };

    Game_BackgroundLoading = 0;  // streaming off: the front end's slots go too
    WorldInfo_Release(&world, 0);
    // The word is global and is set back to 1 at once, so the second release below and later tests
    // run with streaming on.
    Game_BackgroundLoading = 1;

    EXPECT_EQ(Logged(kReleaseSteps), kReleaseSteps);
    EXPECT_EQ(FrameworkLevelSeams_Record.textureBudget[0], 512);
    EXPECT_EQ(FrameworkLevelSeams_Record.textureBudget[1], 512);
    EXPECT_EQ(world.inUse, 0);
    // The casts are needed because a braced list in a range loop must have a single element type.
    // The fields written without a cast are void pointers already.
    for (void* p :
         {world.collectionSet, static_cast<void*>(world.gizmos), static_cast<void*>(world.gizFlow),
          world.specialList, world.messageRecord, world.critterPit, world.cutscenes,
          static_cast<void*>(world.charModels), world.userObjects[0], world.userObjects[1],
          world.smallRecords[1], static_cast<void*>(world.levelScene)})
        EXPECT_EQ(p, nullptr);
    // Slot and index fields end at -1 and not at 0, because 0 is a valid slot and would make a
    // released world look as if it still had something there.
    EXPECT_EQ(world.levelSceneSlot, -1);
    EXPECT_EQ(world.animSetIndex, -1);
    EXPECT_EQ(g_anmTable.slots[4].inUse, 0);
    EXPECT_EQ(g_anmTable.slots[4].scene, nullptr);
    // The level record stays: the game reads it to choose the next level.
    EXPECT_EQ(world.level, &level);

    // A second release finds nothing to free.
    QoSeamsResetForTests();
    // The steps named below depend on a pointer or index that the first release cleared, so their
    // counts stay at 0. This makes releasing a world twice harmless for what it had owned. The log
    // is emptied first so that only the second run is counted.
    WorldInfo_Release(&world, 0);
    for (const char* name :
         {"CollectionSet_Destroy", "LevelUserObject_Destroy", "GizmoKind_LevelEnd",
          "CritterPit_Release", "Cutscenes_Free", "CharModels_ReleaseLevel",
          "level scene removed from the editor", "level scene freed", "world queries unbound"})
        EXPECT_EQ(QoSeamCalls(name), 0) << name;
    WorldInfo_Release(nullptr, 0);
}

TEST_F(LevelStartReleaseTest, ReleaseRestoresTheGlobalScriptsTheLevelSetAside) {
    char name[] = "Guard";
    AIScript guard{};
    guard.name = name;
    AIScriptList_Append(AIScript_GlobalList(), &guard);
    AISys sys{};
    // The script is matched without the extension, so "Guard.scp" sets aside the script named
    // "Guard"; the lookups with "guard" show that case does not matter either. The check after it
    // makes sure the script is really hidden before the release.
    ASSERT_EQ(AIScript_Unload(&sys, "Guard.scp"), 0);  // the level's load set it aside
    ASSERT_EQ(AIScript_Find(&sys, "guard", false, true, true), nullptr);
    WorldInfo_Release(&world, 0);
    // The same record must come back, not a copy, and with its unloaded mark at 0, or the next
    // level would start without this global script.
    EXPECT_EQ(AIScript_Find(nullptr, "guard", false, false, true), &guard);
    EXPECT_EQ(guard.unloaded, 0);
    // The script is a local of this test while the list is global, so it has to be unlinked before
    // the function returns.
    AIScriptList_Remove(AIScript_GlobalList(), &guard);
}

// Messages belong to an owner through their key: 0 is shared, and a world's key comes from its
// address. Three are set and one is removed, so 2 remain, and the lookups show that the one
// removed was the released world's.
TEST_F(LevelStartReleaseTest, ReleaseRemovesTheLevelsOwnMessages) {
    MessageBoardScope board;
    // This world is never started or filled; its address merely gives a second key, as when the
    // next level's messages already exist during the release of the last.
    WorldInfo other{};
    ZUBOMessageSys::SetValue(Game_MessageSys, "Shared", 0, 1.0f, nullptr);
    ZUBOMessageSys::SetValue(Game_MessageSys, "Own", ZUBOMessage_KeyOf(&world), 2.0f, nullptr);
    ZUBOMessageSys::SetValue(Game_MessageSys, "Next", ZUBOMessage_KeyOf(&other), 3.0f, nullptr);
    WorldInfo_Release(&world, 0);
    EXPECT_EQ(Game_MessageSys->messages.count, 2);
    EXPECT_EQ(ZUBOMessageSys::Find(Game_MessageSys, "Own", ZUBOMessage_KeyOf(&world)), nullptr);
    EXPECT_NE(ZUBOMessageSys::Find(Game_MessageSys, "Shared", 0), nullptr);
    EXPECT_NE(ZUBOMessageSys::Find(Game_MessageSys, "Next", ZUBOMessage_KeyOf(&other)), nullptr);
    ZUBOMessageSys_Destroy();
    WorldInfo_Release(&world, 0);  // no message system: nothing to remove
}

// Each pass gives the level fresh records, releases it and looks at which survive. With bit 49 the
// record in the global slot must outlast the release; the world's local record is freed in each
// case.
TEST_F(LevelStartReleaseTest, KeepProgressIsBit49OfTheFlagWord) {
    struct Case {
        int32_t bit;  // -1 none
        int32_t releases;
    };
    // The records come from the framework's pool.
    std::vector<uint8_t> region(1 << 16);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(region.data());
    uintptr_t end = cursor + region.size();
    MemoryManager pool;
    // The pool is carved out of a local buffer, asking for 65520 of its 65536 bytes, and has to be
    // initialised before it serves any record.
    ASSERT_TRUE(pool.CarveRegion(&cursor, &end, region.size() - 16));
    pool.Init();
    MemoryManager* saved = g_frameworkPool;
    // From here on the progress records are allocated from the test's pool, so the switch must
    // come before the first new below. The old pool goes back at the end because this one dies
    // with the function.
    g_frameworkPool = &pool;
    // Bit 17 is tried because 49 is 32 + 17: code that shifted within 32 bits, or looked in the
    // wrong half of the flags, would treat the two alike and keep a record that has to go.
    for (const Case& c : {Case{-1, 1}, Case{49, 0}, Case{17, 1}}) {
        level.flags = level.flags2 = 0;
        if (c.bit >= 0)
            LevelData_SetFlag(&level, c.bit, true);
        // A level outside areas keeps its record in the global slot; the
        // local record goes either way.
        level.areaIndex = -1;
        LevelProgress* kept = new LevelProgress();
        Progress_GlobalSlot = kept;
        world.localProgress = new LevelProgress();
        WorldInfo_Release(&world, 0);
        EXPECT_EQ(Progress_GlobalSlot == nullptr, c.releases == 1) << c.bit;
        EXPECT_EQ(world.localProgress, nullptr) << c.bit;
        if (Progress_GlobalSlot) {
            // The slot must still hold the very record put there, not a new one made by the
            // release.
            EXPECT_EQ(Progress_GlobalSlot, kept);
        }
        // This clears what the bit 49 pass left in the global slot, while the test's pool is still
        // in place. Without it the next pass would overwrite the pointer and lose the record.
        Progress_ReleaseArea(nullptr);
    }
    g_frameworkPool = saved;
}

TEST_F(LevelStartReleaseTest, ReleaseEmptiesTheRipplePool) {
    // The level's ripple materials are freed: no ripple may keep one.
    Arena(8 * 1024);
    // The pool is global but its four ripples lie in this fixture's arena, and the cursor is
    // passed by address so that it moves past them. TearDown resets the ripples while the arena
    // member still exists.
    InitRipples(&Ripples_Pool, &world.arenaCursor, world.arenaEnd, 4);
    ASSERT_NE(Ripples_Pool, nullptr);
    // The ripple just has to carry a material address. Nothing lies at this one, so the release
    // must drop the ripple without reading the material.
    auto* material = reinterpret_cast<QoMaterial*>(uintptr_t(0x1000));
    ASSERT_NE(
        Ripples_Add(Ripples_Pool, nullptr, 1, 2, 1, 0, nullptr, nullptr, 0, material, nullptr),
        nullptr);
    WorldInfo_Release(&world, 0);
    // The count and the head of the active list are checked together, since a count of 0 with a
    // ripple still linked would leave the material within reach.
    EXPECT_EQ(Ripples_Pool->activeCount, 0);
    EXPECT_EQ(Ripples_Pool->activeHead, nullptr);
}

TEST_F(LevelStartReleaseTest, ReleaseFreesTheWhipRopesBeforeThePhysicsWorldGoes) {
    PholmPool_ResetForTests();
    {
        PholmWorld physics(8);
        GameObject tied{};
        // The slot is a reference into the global table, so the checks after the release read the
        // live slot and not a copy.
        TetherSlot& slot = Tether_Slots[1];
        slot.rope = new Cloth;
        slot.endBody = PholmMakeSphereBody(1.0f, 0.1f);
        slot.owner = &tied;
        physics.AddEntity(slot.rope);
        physics.AddEntity(slot.endBody);
        ASSERT_EQ(physics.entityCount, 2);
        WorldInfo_Release(&world, 0);
        // The physics world is still alive here, so the release had to take the rope and the end
        // body out of it as well as free them. If they were freed alone, the world would hold two
        // dead entities and still count 2.
        EXPECT_EQ(physics.entityCount, 0);
        EXPECT_EQ(Tether_FindSlot(&tied), -1);
        EXPECT_EQ(slot.rope, nullptr);
        EXPECT_EQ(slot.endBody, nullptr);
    }
    PholmPool_ResetForTests();
}

TEST_F(LevelStartReleaseTest, ReleaseUnbindsTheQueriesFromItsCameraScene) {
    // A level without a physics world binds its camera scene alone; the
    // release frees that scene, so the queries must let go of it. Another
    // level's binding stays.
    QoScene camScene{};
    QoScene other{};
    struct Case {
        QoScene* bound;
        QoScene* after;
    };
    for (const Case& c : {Case{&camScene, nullptr}, Case{&other, &other}}) {
        // The release nulls camScene, so every pass sets it again; otherwise the second case would
        // not have a scene to compare with the bound one.
        world.camScene = &camScene;
        World_SetCollisionScene(c.bound, nullptr);
        WorldInfo_Release(&world, 0);
        EXPECT_EQ(World_GetCollisionScene(), c.after);
        EXPECT_EQ(world.camScene, nullptr);
    }
    World_SetCollisionScene(nullptr, nullptr);
}

// The level's AI paths and characters for the AI thread: a line of four
// nodes 10 apart (connections 0-1, 1-2, 2-3) and characters on connection 0
// going to connection 2.
struct LevelStartReleaseWalkers {
    // Builds the path first and then places the characters on it. The nodes stand at x 0, 10, 20
    // and 30, and every character gets the same start and goal.
    explicit LevelStartReleaseWalkers(int32_t count)
        : chars(std::make_unique<GameObject[]>(size_t(count))), count(count) {
        for (int32_t i = 0; i < 4; ++i) {
            AIPathNode& n = nodes[i];
            n.position.Set(10.0f * float(i), 0.0f, 0.0f, 1.0f);
            n.radius = 1.0f;
            n.radiusSq = 1.0f;
            // Each node gets its own row of two connection pointers. That is enough on a line: the
            // two end nodes have one connection and the inner nodes two.
            n.connections = lists[i];
        }
        for (int32_t i = 0; i < 3; ++i) {
            links[i].nodeA = uint8_t(i);
            links[i].nodeB = uint8_t(i + 1);
            links[i].length = 10.0f;
            AIPathNode& a = nodes[i];
            AIPathNode& b = nodes[i + 1];
            // Every link is entered at both of its nodes so that a search can cross it either way.
            // Link 1, for example, becomes the second connection of node 1 and the first of node
            // 2.
            a.connections[a.connectionCount++] = &links[i];
            b.connections[b.connectionCount++] = &links[i];
        }
        path.nodeCount = 4;
        path.connectionCount = 3;
        path.nodes = nodes;
        path.connections = links;
        for (int32_t i = 0; i < count; ++i) {
            AICreature& c = chars[i].ai;
            // The creature is initialised before its fields are set, so that the initialisation
            // cannot undo the links and goal given below.
            AICreature_Init(&c);
            // At x 5 the body is halfway along connection 0, and the goal at x 25 is halfway along
            // connection 2, so a route has to lead over connection 1 and cannot be empty.
            body(i).position.Set(5.0f, 0.0f, 0.25f, 1.0f);
            // Body and creature point at each other, and a request hands over both.
            body(i).creature = &c;
            c.body = &body(i);
            c.path.path = &path;
            c.path.connection = &links[0];
            c.path.goalProgress.path = &path;
            c.path.goalProgress.connection = &links[2];
            c.goalPoint.Set(25.0f, 0.0f, 0.0f, 1.0f);
        }
    }
    AICreature* creature(int32_t i) { return &chars[i].ai; }
    AIBody& body(int32_t i) { return chars[i].ai.bodyRecord; }
    void Request(int32_t i) { AIThread_Request(nullptr, creature(i), &body(i)); }

    std::unique_ptr<GameObject[]> chars;
    int32_t count;
    // The path, nodes, links and lists point into one another and the creatures point at them, so
    // the object has to stay where it was built. The array of characters is on the heap, but the
    // path data is not.
    AIPath path{};
    AIPathNode nodes[4]{};
    AIPathConnection links[3]{};
    AIPathConnection* lists[4][2]{};
};

// The AI thread is started for the program: each test runs in a process of
// its own.
class LevelStartReleaseIsolated : public LevelStartReleaseTest {};

// A level released while its characters' route requests wait: none is left
// for them, their records and paths may go, and the thread serves the next
// level's characters.
TEST_F(LevelStartReleaseIsolated, ReleaseLeavesNoRouteRequestOfItsCharacters) {
    AIThread_Start();
    ASSERT_TRUE(AIThread_Running());
    {
        auto level = std::make_unique<LevelStartReleaseWalkers>(3);
        // Holding the lock until after the release keeps the three requests in the queue. The
        // thread therefore cannot have served them beforehand, and their removal must be the work
        // of the release.
        AIThread_Lock();  // the requests wait: no search runs
        for (int32_t i = 0; i < 3; ++i)
            level->Request(i);
        EXPECT_EQ(AIThread_PendingCount(), 3);
        world.inUse = 1;
        WorldInfo_Release(&world, 0);
        AIThread_Unlock();
        EXPECT_EQ(AIThread_PendingCount(), 0);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FALSE(AIThread_IsQueued(level->creature(i))) << i;
    }
    // The first level's characters and path are destroyed by now. A request left over for them
    // would make the thread work on freed memory while it serves this new character.
    LevelStartReleaseWalkers next(1);
    next.Request(0);
    bool taken = false;
    // The search runs on the other thread, so the result is polled for. With up to 5000 tries and
    // a sleep of 1 ms between them, the test waits some seconds before it fails, and it ends as
    // soon as a route is taken.
    for (int32_t i = 0; i < 5000 && !taken; ++i) {
        taken = AIThread_TakeResult(nullptr, next.creature(0), &next.body(0));
        if (!taken)
            plat::os::sleepMs(1);
    }
    EXPECT_TRUE(taken);
    EXPECT_GT(next.creature(0)->path.route.length, 0);
    // The thread is stopped while the walkers still exist, because they are locals and end right
    // after this line.
    AIThread_Stop();
}

TEST_F(LevelStartReleaseTest, ReadyBuffer) {
    MakeScene({"a", "b", "c"});
    // A stray value away from the start of the buffer shows that the whole buffer is cleared, not
    // just the bytes of the three specials.
    world.readyBuffer[10] = 7;
    WorldInfo_ResetReadyBuffer(&world, 1);
    EXPECT_EQ(world.readyByte, 1);
    EXPECT_EQ(world.readyBufferPtr, world.readyBuffer);
    EXPECT_EQ(std::count(world.readyBuffer, world.readyBuffer + 256, 0), 256);

    WorldInfo_ResetReadyBuffer(&world, 0);
    // With 0 as the second argument there is one byte set per special: three specials give ones at
    // indexes 0 to 2 and zeros from 3 on.
    EXPECT_EQ(std::count(world.readyBuffer, world.readyBuffer + 256, 1), 3);
    EXPECT_EQ(world.readyBuffer[2], 1);
    EXPECT_EQ(world.readyBuffer[3], 0);

    // More specials than the buffer holds: the buffer's bytes only.
    scene.specials = nullptr;
    // The count is cut to the 256 bytes of the buffer. The null specials array also shows that the
    // fill goes by the count alone and does not look at the entries.
    scene.specialCount = 1000;
    WorldInfo_ResetReadyBuffer(&world, 0);
    EXPECT_EQ(std::count(world.readyBuffer, world.readyBuffer + 256, 1), 256);
    WorldInfo_ResetReadyBuffer(nullptr, 0);
}

TEST_F(LevelStartReleaseTest, EquivalentObjectsLayout) {
    MakeScene({"door_a", "door_b", "door_c", "lamp1", "lamp2"});
    Arena(4096);
    world.arenaCursor += 2;  // an odd cursor is aligned first
    // Two of the four lines inside the section give a group. "missing" is dropped from the first,
    // "something" is not the keyword, and "nothing here" names no special. Keyword and names match
    // in any case, so DOOR_B finds door_b.
    std::string text =
        "<equivalentobjects>\n"
        "equivalentobjects door_a missing DOOR_B door_c\n"
        "something lamp1 lamp2\n"
        "equivalentobjects nothing here\n"
        "EquivalentObjects lamp2 lamp1\n"
        "</equivalentobjects>\n";
    const uintptr_t start = world.arenaCursor;
    WorldInfo_ReadEquivalentObjects(&world, text.data());

    ASSERT_EQ(world.equivalentCount, 2);
    ASSERT_NE(world.equivalents, nullptr);
    const auto at = reinterpret_cast<uintptr_t>(world.equivalents);
    EXPECT_EQ(at % 8, 0u);
    // The cursor is rounded up to a multiple of 8 and no further, so fewer than 8 bytes are lost
    // before the first group.
    EXPECT_LT(at - start, 8u);
    const EquivalentGroup* first = world.equivalents;
    // The group holds door_a, door_b and door_c: the unknown name leaves no gap, so door_b is
    // member 1, although it is the third name in the line.
    EXPECT_EQ(first->count, 3);
    EXPECT_EQ(first->size, sizeof(EquivalentGroup) + 3 * sizeof(QoHSpecial));
    const QoHSpecial doorB = Find("door_b");
    EXPECT_TRUE(QoSpecialSameHandle(&first->Members()[1], &doorB));
    // Groups lie one after the other and differ in length, so the next is reached by adding the
    // size in bytes to the address. Indexing equivalents as an array would land inside the first
    // group's members.
    const auto* second = reinterpret_cast<const EquivalentGroup*>(
        reinterpret_cast<const uint8_t*>(first) + first->size);
    EXPECT_EQ(second->count, 2);
    const QoHSpecial lamp2 = Find("lamp2");
    // Members keep the order of the line, lamp2 before lamp1. The order counts, because
    // WorldInfo_FindEquivalent picks the first usable member.
    EXPECT_TRUE(QoSpecialSameHandle(&second->Members()[0], &lamp2));
    const uintptr_t end = reinterpret_cast<uintptr_t>(second) + second->size;
    // After the last group the cursor is rounded up to a multiple of 16 for whatever takes the
    // arena next, so at most 15 bytes lie between the two.
    EXPECT_EQ(world.arenaCursor % 16, 0u);
    EXPECT_GE(world.arenaCursor, end);
    EXPECT_LT(world.arenaCursor - end, 16u);
}

TEST_F(LevelStartReleaseTest, EquivalentObjectsWithoutGroups) {
    MakeScene({"door_a"});
    Arena(256);
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"all names missing", "<equivalentobjects>\nequivalentobjects x y\n</equivalentobjects>\n"},
        {"no section", "<other>\nequivalentobjects door_a\n</other>\n"},
        {"empty line", "<equivalentobjects>\nequivalentobjects\n</equivalentobjects>\n"},
    };
    for (const Case& c : cases) {
        // The reader takes a writable pointer, so the const text of the case is copied first.
        std::string text = c.text;
        // The cursor is set back for each case, so the check below can tell that a reading without
        // groups has taken nothing from the arena, not even the bytes for alignment.
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.data());
        WorldInfo_ReadEquivalentObjects(&world, text.data());
        EXPECT_EQ(world.equivalents, nullptr) << c.what;
        EXPECT_EQ(world.equivalentCount, 0) << c.what;
        EXPECT_EQ(world.arenaCursor, reinterpret_cast<uintptr_t>(arena.data())) << c.what;
    }
    // No room for a member: the group is dropped, the cursor kept.
    std::string text = "<equivalentobjects>\nequivalentobjects door_a\n</equivalentobjects>\n";
    world.arenaCursor = reinterpret_cast<uintptr_t>(arena.data());
    // The header fits, but the 4 bytes after it are too few for a handle, so the one member cannot
    // be stored and the header must not stay behind alone.
    world.arenaEnd = world.arenaCursor + sizeof(EquivalentGroup) + 4;
    WorldInfo_ReadEquivalentObjects(&world, text.data());
    EXPECT_EQ(world.equivalents, nullptr);
    EXPECT_EQ(world.arenaCursor, reinterpret_cast<uintptr_t>(arena.data()));
    WorldInfo_ReadEquivalentObjects(&world, nullptr);
    WorldInfo_ReadEquivalentObjects(nullptr, text.data());
}

TEST_F(LevelStartReleaseTest, FindEquivalent) {
    MakeScene({"a", "b", "c", "lone"}, {"a"});
    Arena(1024);
    std::string text = "<equivalentobjects>\nequivalentobjects a b c\n</equivalentobjects>\n";
    WorldInfo_ReadEquivalentObjects(&world, text.data());
    ASSERT_EQ(world.equivalentCount, 1);

    // "a" is in the group but has no instance: the first usable member is b.
    QoHSpecial h = Find("c");
    // The handle is both input and output: on 1 it has been replaced by the group's first usable
    // member, here b for c, and on 0 it is left as it was.
    EXPECT_EQ(WorldInfo_FindEquivalent(&world, &h), 1);
    const QoHSpecial b = Find("b");
    EXPECT_TRUE(QoSpecialSameHandle(&h, &b));

    // In no group, or not set: unchanged and 0.
    const QoHSpecial lone = Find("lone");
    h = lone;
    EXPECT_EQ(WorldInfo_FindEquivalent(&world, &h), 0);
    EXPECT_TRUE(QoSpecialSameHandle(&h, &lone));
    QoHSpecial none{};
    EXPECT_EQ(WorldInfo_FindEquivalent(&world, &none), 0);
    EXPECT_EQ(WorldInfo_FindEquivalent(&world, nullptr), 0);
}

TEST_F(LevelStartReleaseTest, FaderVisibilitySwitchesOnlyOnChange) {
    MakeScene({"f1", "f2", "gone"}, {"gone"});
    LevelFader faders[3] = {};
    faders[0].special = Find("f1");
    // The two faders follow different rules. One that fades up is shown once its value reaches its
    // limit; the other has no such flag and is shown when its value is above 1.
    faders[0].flags = kFaderFadeUp;
    faders[0].limit = 0.5f;
    faders[1].special = Find("f2");
    faders[2].special = Find("gone");
    world.faders = faders;
    world.faderCount = 3;
    struct Case {
        float v0, v1;
        uint8_t f0, f1;  // the shown and hidden bits after
    };
    // The faders start with neither the shown nor the hidden bit, so the first case counts as a
    // change. The next two switch to hidden and back again, and exactly one of the two bits is set
    // each time.
    const Case cases[] = {
        {0.5f, 1.5f, kFaderShown, kFaderShown},    // at the limit; above 1
        {0.4f, 1.0f, kFaderHidden, kFaderHidden},  // below the limit; 1 is not above 1
        {0.9f, 2.0f, kFaderShown, kFaderShown},
    };
    for (const Case& c : cases) {
        faders[0].value = c.v0;
        faders[1].value = c.v1;
        WorldInfo_UpdateFaderVisibility(&world);
        EXPECT_EQ(faders[0].flags & (kFaderShown | kFaderHidden), c.f0);
        EXPECT_EQ(faders[1].flags & (kFaderShown | kFaderHidden), c.f1);
        EXPECT_EQ(QoSpecialIsVisible(&faders[0].special) != 0, c.f0 == kFaderShown);
        EXPECT_EQ(faders[0].flags & kFaderFadeUp, kFaderFadeUp);
    }
    EXPECT_EQ(faders[2].flags, 0);  // no special: untouched
    // Unchanged visibility is not switched again: a hidden-by-hand special
    // stays hidden while the fader still counts as shown.
    QoSpecialSetVisible(&faders[1].special, 0, 0);
    WorldInfo_UpdateFaderVisibility(&world);
    EXPECT_EQ(QoSpecialIsVisible(&faders[1].special), 0);
}

TEST_F(LevelStartReleaseTest, RegisterSceneSpecialsSkipsKindTwo) {
    MakeScene({"s0", "s1", "s2"});
    WorldInfo_RegisterSceneSpecials(&world);  // no current special scene
    // Registration needs both the current special scene and the world's list. The calls around
    // this line try it with one of them unset, and it has to return quietly.
    Framework_CurrentSpecialScene = &scene;
    WorldInfo_RegisterSceneSpecials(&world);  // no special list: nothing happens
    ZuboSpecialList list;
    world.specialList = &list;
    LevelSpecials_KindOf = [](const QoHSpecial* s) {
        return std::strcmp(s->entry->name, "s1") == 0 ? 2 : 0;
    };
    WorldInfo_RegisterSceneSpecials(&world);
    // One level special object for s0 and one for s2; registering again
    // adds none.
    EXPECT_EQ(list.Count(), 2);
    EXPECT_NE(list.FindByName("s0"), nullptr);
    EXPECT_EQ(list.FindByName("s1"), nullptr);
    EXPECT_NE(list.FindByName("s2"), nullptr);
    WorldInfo_RegisterSceneSpecials(&world);
    EXPECT_EQ(list.Count(), 2);
    // The list is a local, so the world must not keep its address into TearDown.
    world.specialList = nullptr;
}

TEST_F(LevelStartReleaseTest, SmallListAndPhysicsHolder) {
    // The struct places data bytes right after the list header, as the list expects: its data
    // pointer is worked out as the address just past itself and not allocated. The capacity is the
    // fixed 512, whatever block really follows, and this test compares addresses without writing
    // there.
    struct {
        LevelSmallList list;
        uint8_t data[16];
    } block;
    // The header starts with 5 in both numbers and a null pointer, so each of the three expected
    // values must come from the initialisation.
    block.list = {5, 5, nullptr};
    LevelSmallList_Init(&block.list);
    EXPECT_EQ(block.list.count, 0);
    EXPECT_EQ(block.list.capacity, 512);
    EXPECT_EQ(block.list.data, reinterpret_cast<uint8_t*>(&block.list + 1));
    LevelSmallList_Init(nullptr);

    EXPECT_EQ(WorldInfo_PhysicsHolder(nullptr), nullptr);
    EXPECT_EQ(WorldInfo_PhysicsHolder(&world), nullptr);  // no thing manager
    // Without a framework pool the blow-up records are not there.
    EXPECT_EQ(BlowUp_Alloc(), nullptr);
    BlowUp_Free(nullptr);
}

// A byte stream whose skip moves over what is there.
class SkippingStream : public ByteStream {
public:
    using ByteStream::ByteStream;
    int32_t Skip(int32_t size, int32_t count) override {
        // The product is formed in size_t, so two large 32-bit values do not overflow before the
        // range check. A skip past the end answers 0 and leaves the position alone: at byte 90 of
        // 100, skipping 4 times 5 moves nothing.
        const size_t n = size_t(size) * size_t(count);
        if (at + n > bytes.size())
            return 0;
        at += n;
        return int32_t(n);
    }
};

TEST(QuestForgeSaveTest, RoundTripWithAndWithoutTheItemBlock) {
    uint8_t items[kQuestForgeItemBlockSize];
    // The pattern differs from byte to byte, so a shifted or shortened block is noticed; it wraps
    // at 256, and item 10 is 70.
    for (int32_t i = 0; i < kQuestForgeItemBlockSize; ++i)
        items[i] = uint8_t(i * 7);
    QuestForgeRecord writer{};
    writer.items = items;
    writer.saveBytes[0] = 0xAB;
    writer.saveBytes[1] = 0xCD;
    SkippingStream out(false);
    EXPECT_EQ(writer.Serialise(&out), 1);
    // The stream is a 4-byte word that tells whether a block follows, then the block, then the two
    // save bytes. Item 10 therefore lies at byte 14, and the second save byte is the last one.
    ASSERT_EQ(out.bytes.size(), size_t(4 + kQuestForgeItemBlockSize + 2));
    EXPECT_EQ(out.bytes[0], 1);
    EXPECT_EQ(out.bytes[4 + 10], uint8_t(70));
    EXPECT_EQ(out.bytes.back(), 0xCD);

    // Read back into a record with a block, and into one without (skipped).
    uint8_t back[kQuestForgeItemBlockSize] = {};
    QuestForgeRecord reader{};
    reader.items = back;
    SkippingStream in(true);
    in.bytes = out.bytes;
    EXPECT_EQ(reader.Serialise(&in), 1);
    EXPECT_EQ(std::memcmp(back, items, sizeof back), 0);
    EXPECT_EQ(reader.saveBytes[0], 0xAB);
    QuestForgeRecord blockless{};
    SkippingStream in2(true);
    in2.bytes = out.bytes;
    EXPECT_EQ(blockless.Serialise(&in2), 1);
    EXPECT_EQ(blockless.saveBytes[1], 0xCD);
    // The record without a block still has to move past the one in the stream. Ending exactly at
    // the end shows that it skipped the full block before it read the two bytes.
    EXPECT_EQ(in2.at, in2.bytes.size());

    // Without a block: the word 0 and the two bytes.
    QuestForgeRecord empty{};
    empty.saveBytes[0] = 3;
    SkippingStream out2(false);
    EXPECT_EQ(empty.Serialise(&out2), 1);
    EXPECT_EQ(out2.bytes, (std::vector<uint8_t>{0, 0, 0, 0, 3, 0}));
    SkippingStream in3(true);
    in3.bytes = out2.bytes;
    // The byte is cleared because the first reading left 0xAB there; the 3 must come from this
    // stream.
    reader.saveBytes[0] = 0;
    EXPECT_EQ(reader.Serialise(&in3), 1);
    EXPECT_EQ(reader.saveBytes[0], 3);
    EXPECT_EQ(back[10], uint8_t(70));  // no block in the stream: kept
    EXPECT_EQ(empty.Serialise(nullptr), 0);
}

TEST(QuestForgeSaveTest, TruncatedStreamsChangeNothing) {
    uint8_t items[kQuestForgeItemBlockSize];
    std::memset(items, 0x11, sizeof items);
    QuestForgeRecord writer{};
    writer.items = items;
    writer.saveBytes[0] = 0x22;
    SkippingStream out(false);
    writer.Serialise(&out);
    // The cuts fall at nothing, inside the first word, right after it, further on, and one byte
    // before the end. The last is the strictest: the whole block can be read, yet the target must
    // stay zero, so nothing may be stored until the entire record is known to be there.
    for (size_t keep : {size_t(0), size_t(3), size_t(4), size_t(100), out.bytes.size() - 1}) {
        uint8_t back[kQuestForgeItemBlockSize] = {};
        QuestForgeRecord reader{};
        reader.items = back;
        SkippingStream in(true);
        in.bytes.assign(out.bytes.begin(), out.bytes.begin() + long(keep));
        EXPECT_EQ(reader.Serialise(&in), 0) << keep;
        EXPECT_EQ(back[0], 0) << keep;
        EXPECT_EQ(reader.saveBytes[0], 0) << keep;
        // The record without a block takes the path that skips, which must notice the early end
        // just as the reading path does.
        QuestForgeRecord blockless{};
        SkippingStream in2(true);
        in2.bytes = in.bytes;
        EXPECT_EQ(blockless.Serialise(&in2), 0) << keep;
    }
}

}  // namespace
