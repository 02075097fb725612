#include "game/levels/LevelStartRelease.h"
#include "game/characters/CharLighting.h"
#include "game/gizmokinds/BlockShove.h"
#include "game/gizmokinds/beams/Rides.h"
#include "game/gizmokinds/flocks/Flocks.h"

#include "game/levels/CharIcons.h"
#include "game/levels/LevelPtl.h"

#include "davade/pc/qorenderthread.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qoseams.h"
#include "davade/qocore/qosoundevent.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/FloorCeilingProbe.h"
#include "dovidaz/Effects/LevelEffectSeams.h"
#include "dovidaz/Effects/PlankChains.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Framework/FrameworkLevelSeams.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/GuiLevelSeams.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Physics/PholmManager.h"
#include "dovidaz/Sound/SoundLevelSeams.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AIScript.h"
#include "game/ai/AIGameLevel.h"
#include "game/ai/AIGameTables.h"
#include "game/ai/AILevelSeams.h"
#include "game/ai/AIPathControl.h"
#include "game/builder/BuilderLevelSeams.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharDefKeywords.h"
#include "game/characters/CharLevelSeams.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/ClimbSparks.h"
#include "game/characters/GameObjects.h"
#include "game/characters/WhipTether.h"
#include "game/cutscenes/CutsceneLevelSeams.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/LevelScatter.h"
#include "game/flow/LevelSoundList.h"
#include "game/flow/Reins.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/DisplayLevelSeams.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/CourseObstacles.h"
#include "game/gizmokinds/GizmoKindLevelSeams.h"
#include "game/gizmokinds/doors/DoorMarkers.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/gizmokinds/pickups/Curios.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizQuarry.h"
#include "game/gizmos/GizmoLevelSeams.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/MessageBoard.h"
#include "game/hud/HudLevelSeams.h"
#include "game/interactions/StartPlaces.h"
#include "game/levels/BlastRing.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/LevelEmitterAnims.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelPhysics.h"
#include "game/levels/LevelReleaseSeams.h"
#include "game/levels/LevelText.h"
#include "game/levels/ObjectSfx.h"
#include "game/levels/PropGroups.h"
#include "game/levels/PulseHazards.h"
#include "game/levels/ScrollStrips.h"
#include "game/levels/SkyFlash.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/TimedCourse.h"
#include "game/levels/TrackRide.h"
#include "game/levels/Veils.h"
#include "game/levels/WaterRings.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/progress/AreaProgress.h"
#include "game/progress/Darts.h"
#include "game/progress/ProgressLevelSeams.h"
#include "physics/pholmprealloc.h"

#include <strings.h>
#include <cstdio>
#include <cstring>

constinit SoundStateBlocks SoundInterface_State = {};
constinit QoScene* Framework_CurrentSpecialScene = nullptr;
using LevelSpecialKindFn = int32_t (*)(const QoHSpecial* special);
constinit LevelSpecialKindFn LevelSpecials_KindOf = nullptr;
constinit LevelStartGame LevelStart_Game = {};
constinit LevelStartHooks LevelStart_Hooks = {};

namespace {

// Bit 14 of a level's flag word: its routes take the alternative link rules.
constexpr uint32_t kLevelStartAltLinkRules = 0x4000;

// Framework event: a level's objects are being freed (the payload is the
// level's physics manager).
constexpr int32_t kStartReleaseFreedEvent = 0x4004;
// The area flag of "bonus_area".
constexpr uint32_t kStartReleaseBonusArea = 0x4;
constexpr float kStartReleaseCounter = 30.0f;
constexpr float kStartReleaseLayerDistance = 25.0f;
constexpr int32_t kStartReleaseTitlesBudget = 512;

bool LevelStartRelease_isCutSceneLevel(const WorldInfo* world) {
    return world->level && LevelData_IsCutScene(world->level);
}

// Streaming is off: no level is loaded as a background job.
bool LevelStartRelease_streamingOff() { return Game_StreamingOff || !Game_BackgroundLoading; }

// The menu page of the start (step 13).
void LevelStart_menuPage(WorldInfo* world) {
    LevelStartGame& g = LevelStart_Game;
    int32_t page = -1;
    int32_t parameter = -1;
    if (LevelStart_Hooks.menu)
        LevelStart_Hooks.menu(world, &page, &parameter);
    if (g.pendingPage != -1) {
        page = g.pendingPage;
        parameter = g.pendingParam;
        g.pendingPage = g.pendingParam = -1;
    }
    if (const AreaData* area = world->area) {
        if (area->flags & kStartReleaseBonusArea)
            g.areaWords[0] = g.areaWords[1] = 1;
        else if (area->flags & kAreaFlagHub)
            g.areaWords[0] = g.areaWords[1] = 0;
    }
    QoSeamCall("ApiMenu_Reset");
    ApiMenu_Reset();
    QoSeamCall("ApiMenu_PushPage");
    ApiMenu_PushPage(page, parameter);
}

}  // namespace

// ---- Start -----------------------------------------------------------------------

void WorldInfo_StartLevel(WorldInfo* world) {
    if (!world)
        return;
    LevelStartGame& g = LevelStart_Game;
    LevelData* level = world->level;
    world->inUse = 1;
    // The level's character records, which its load carved (possibly off
    // the main thread), become the game's.
    GameObjects_Install(world->gameObjects);
    // So does the interaction reach its load chose.
    Game_InteractReachSq = world->interactReachSq;
    Game_InteractReachSq2 = 2.0f * world->interactReachSq;

    // 1: the physics manager's per-level counters; the hub door web takes
    // the record.
    if (PholmManager* physics = WorldInfo_PhysicsHolder(world))
        physics->levelCounters[0] = physics->levelCounters[1] = 0;
    DoorWeb_TakeWorld(world);

    // 2: the game's words.
    world->running = 0;
    g.words[0] = g.words[1] = 0;
    // A level left in a boss fight or under another control mode does not
    // pass it on.
    Game_ControlMode = 0;
    Targeting_SetBossMode(0);
    g.counter = int32_t(kStartReleaseCounter);
    g.clipDistance = level ? level->charClipDistance : 0.0f;

    // 3: the player start.
    if (!g.noDefaultPlayerStart)
        world->playerStart = g.defaultPlayerStart;

    // 4: lights and pickups, then the game's start hook.
    Lights_LevelStart();
    Pickups_ApplyLevelSettings(world);
    SpecialCurios_Resolve(world);
    Rides_Clear();
    if (LevelStart_Hooks.start)
        LevelStart_Hooks.start(world);

    // 5: the co-op camera and the sound.
    CoopCamera_LevelStart();
    QoSeamCall("SoundInterface_SaveState");
    SoundInterface_SaveState();
    QoSeamCall("Level_CollectSfx");
    Level_CollectSfx(world);
    QoSeamCall("level flag bit 0");
    g.levelFlags |= 1u;
    QoSeamCall("QoSoundEventsUpdate");
    QoSoundEventsUpdate();

    // 6: particles and effects.
    WorldInfo_SetUpSceneParticles(world);
    if (world->particleSet != -1)
        Particles_SelectSet(world->particleSet);
    if (world->effectSet != -1)
        Effects_SelectSet(world->effectSet);

    // 7: world queries.
    QoSeamCall("World_SetCollisionScene");
    World_SetCollisionScene(world->camScene, WorldInfo_PhysicsWorld(world));
    // The ground-height probes ask the floor and ceiling probe over that
    // world.
    World_SetQueryBackend(FloorCeilingProbe_Backend());
    WorldQuery_SetPlatformScan(level ? float(level->platformScan) : 0.0f);
    EffectPlacements_SetUp(3);
    if (world->particleSet2 != -1)
        Particles_SelectSecondSet(world->particleSet2);

    // 8: a first update.
    Gui_Update();
    WorldQuery_Update();
    SoundInterface_UpdateLevel();
    Jobs_Flush();
    Gui_Update();
    QoSeamCall("QoSceneUpdateAnims");
    QoSceneUpdateAnims(world->levelScene, 0.0f);
    QoSeamCall("QoSoundEventsUpdate");
    QoSoundEventsUpdate();

    // 9: gizmos and doors.
    if (!(world->editorDataFlags & 1u))
        world->editorDataFlags |= 1u;
    GizFlow_LevelSetUp(world);
    Faders_HideAll(world);
    Ripples_ResetPool(Ripples_Pool);
    Pulses_Reset(world->pulses);
    Lightning_Reset(world->lightning);
    Backdrop_Reset(world->backdrop);
    GateRaces_Prepare(world);
    Blasts_Clear();
    Bolt_ClearPool();  // bolts of the last level's characters
    GameAnimSys_LoadProgress(world);
    // The level's object sounds: their emitters on the specials the load and
    // the gizmos made (the level's and its sets' sound lists are read).
    SpecialSfx_BuildEmitters(world);
    if (Projectiles_Enabled)
        Projectiles_LevelStart(world);
    // The doors, then the places the party starts at; the door markers of the
    // last level go and this level's arrows are found.
    Doors_SetUpForLevel(world);
    PushBlocks_SetUpForLevel(world);
    Level_SetStartPlaces(world, nullptr, nullptr, nullptr, nullptr, 0);
    DoorMarkers_LevelStart(world);

    // 10: characters.
    // The icon table resolved against this level's scenes (on this thread:
    // resolving readies the specials for drawing).
    Icons_ResolveForLevel(world);
    // The characters' default items are the level's item types.
    CharDefaultItems_Resolve(world);
    Chars_CreateForLevel(world, world->playerStart);
    ClimbLedges_SetUp(world);
    Collection_ApplyPlayerItemTypes(world->collectionSet);
    // The global AI scripts, shared with the level that ran before, are
    // linked to this one (the load linked only the level's own).
    AIScript_LinkGlobal(world->aiSys);
    // The new level's route-link rules: the alternative ones when its flag
    // word asks for them.
    AIGame_SetLinkRules(world->level && (world->level->flags & kLevelStartAltLinkRules) ? 1 : 0);
    AIGame_StartLevel(world->aiSys);
    QoSeamCall("Players_CreateForLevel");
    Players_CreateForLevel();
    CharLogic_LevelStart(world);
    Customiser_LevelStart(world);
    // The level's dynamic RTL lights: the pool emptied, then one (switched
    // off) for each placed character.
    rtlClearDynamic();
    Lighting_ResetCharacterLights();
    EffectPlacements_LevelStart();

    // 11: the ready buffer and the surfaces.
    QoSeamCall("WorldInfo_ResetReadyBuffer");
    WorldInfo_ResetReadyBuffer(world, 1);
    QoSeamCall("Surfaces_ApplyLevel");
    Surfaces_ApplyLevel(world);

    // 12: the critter pit. (The level's own start callback is the play
    // start's, Level_StartPlay, which follows this start and runs it once
    // for each start and restart of play.)
    if (world->critterPit)
        CritterPit_LevelStart(world);

    // 13: the menu page.
    LevelStart_menuPage(world);

    // 14: the pending level and the HUD.
    const int32_t pending = g.pendingLevel;
    if (pending && !LevelStartRelease_isCutSceneLevel(world))
        g.pendingLevel = 0;
    Hud_SmoothedValues[0] = 0.0f;
    if (!LevelStart_Hooks.hud || LevelStart_Hooks.hud(pending, level) == 0)
        Hud_SmoothedValues[1] = 0.0f;
    Hud_SmoothedValues[2] = 0.0f;

    // 15: the level's anims.
    if (!LevelStartRelease_isCutSceneLevel(world))
        WorldInfo_LoadLevelAnims(world);

    // 16: ready, and the overlay.
    world->ready = 1;
    g.renderFlag = 1;
    if (LevelStart_Hooks.colourOverlayReset)
        LevelStart_Hooks.colourOverlayReset();
    g.overlay[0] = g.overlay[1] = g.overlay[2] = 0.0f;
    g.overlay[3] = 1.0f;
    g.overlayWord = 1;
    if (LevelStart_Hooks.start2)
        LevelStart_Hooks.start2(world);

    // 17: displays, gizmos, super counters, ability effects, layers.
    InteractiveDisplays_LevelStart(world);
    Gizmos_LevelStart(world->gizmos, world);
    QoSeamCall("SuperCounters_Resolve");
    SuperCounters_Resolve(world);
    AbilityEffects_LevelStart();
    g.layerDistance = kStartReleaseLayerDistance;
    Gizmos_SetLayer(world);

    // 18: the physics reservation.
    if (level && level->physicsPreAllocKb > 0)
        Pholm_PreAllocate(level->physicsPreAllocKb);
}

// ---- Release ---------------------------------------------------------------------

// Both level events go to every listener and every thing manager, with the
// level's thing manager as the payload.
void LevelStartRelease_broadcast(WorldInfo* world, int32_t eventId) {
    if (!g_gameFramework)
        return;
    FrameworkEventData event = {eventId, 0xFFFFFFFFu, -1,
                                reinterpret_cast<uintptr_t>(world->thingManager)};
    FrameworkBroadcastEvent(&g_gameFramework->listeners, eventId, &event);
}

void Levels_EnterWorld(WorldInfo* world) {
    if (!world)
        return;
    if (world->thingManager && g_thingMetaManager)
        g_thingMetaManager->AddManager(world->thingManager);
    LevelStartRelease_broadcast(world, kFrameworkEventEnterLevel);
}

void Levels_UnloadWorld(WorldInfo* world) {
    if (!world)
        return;
    LevelStartRelease_broadcast(world, kFrameworkEventExitLevel);
    if (world->thingManager && g_thingMetaManager)
        g_thingMetaManager->ParkManager(world->thingManager);
}

void WorldInfo_Release(WorldInfo* world, int32_t /*shared*/) {
    // A character model still loading into the level on the job thread
    // ends before anything of the level goes.
    CharModels_WaitForPending();
    if (!world)
        return;
    LevelData* level = world->level;
    // No route request or result outlives the level's creatures and paths.
    AIThread_Drain();
    // The frames handed to the render thread draw with the level's device
    // buffers and textures: they are drawn before any of them goes.
    QoRenderThreadFinishFrames();

    // 1: the collection set; the titles level's texture budget.
    if (world->collectionSet) {
        CollectionSet_Destroy(world->collectionSet);
        world->collectionSet = nullptr;
    }
    if (level && (level->flags & kLevelFlagTitles))
        Textures_SetBudget(kStartReleaseTitlesBudget, kStartReleaseTitlesBudget);

    // 2: the framework is told, the VFX and the progress records go.
    PholmManager* physics = WorldInfo_PhysicsHolder(world);
    if (g_gameFramework) {
        FrameworkEventData event = {kStartReleaseFreedEvent, 0xFFFFFFFFu, -1,
                                    reinterpret_cast<uintptr_t>(physics)};
        QoSeamCall("framework event 0x4004");
        FrameworkBroadcastEvent(&g_gameFramework->listeners, kStartReleaseFreedEvent, &event);
    }
    Vfx_Release();
    if (!(level && LevelData_HasFlag(level, kLevelBitKeepProgress))) {
        Progress_ReleaseLevel(world);
    } else {
        // The local slot's record never outlives the level.
        delete world->localProgress;
        world->localProgress = nullptr;
    }

    // 3: users of the level's objects.
    for (void*& object : world->userObjects) {
        if (object) {
            LevelUserObject_Destroy(object);
            object = nullptr;
        }
    }
    EffectPlacements_Release();
    Gui_ReleaseLevel();
    InteractiveDisplays_LevelEnd(world);
    AITeams_Release(world);
    // Global scripts the level's own scripts set aside come back for the next
    // level, which finds its scripts in the global list.
    AIScript_RestoreUnloaded();
    // The path controllers point at the level's gizmos and specials.
    AIPathControlSys_Destroy(static_cast<AIPathControlSys*>(world->aiPathControl));
    world->aiPathControl = nullptr;
    // The flow graph goes first: its boxes point at the level's gizmos.
    delete world->gizFlow;
    world->gizFlow = nullptr;
    // The flock extras scenes and the flocks' character instances; the flock
    // records are in the level arena.
    Flock_FreeExtras(world);
    world->flockSystem = nullptr;
    if (world->gizmos) {
        Gizmos_LevelEnd(world->gizmos, 0);
        Gizmos_DestroySet(world->gizmos);
        world->gizmos = nullptr;
    }
    if (level && level->callbacks[kLevelCallbackFree])
        level->callbacks[kLevelCallbackFree](world);

    // 4: the level's lists and scenes of objects; the level scene.
    world->faders = nullptr;
    world->faderCount = 0;
    SpecialSfx_FreeEmitters(world);
    if (world->specialList) {
        SpecialList_Free(world);
        world->specialList = nullptr;
    }
    // The level's sound lists and borrowed sets go with it.
    SpecialSfx_FreeByKey(world);
    world->sfxSlot = nullptr;
    if (auto* sets = static_cast<ZuboSetCollection*>(world->zuboSets)) {
        sets->Destroy();
        world->zuboSets = nullptr;
    }
    if (world->messageRecord) {
        LevelMessages_Free(world);
        world->messageRecord = nullptr;
    }
    // The level's own named messages; the shared ones stay.
    ZUBOMessageSys::RemoveOf(Game_MessageSys, ZUBOMessage_KeyOf(world));
    if (world->critterPit) {
        CritterPit_Release(world);
        world->critterPit = nullptr;
    }
    PostFilter_ReleaseLevel();
    MiniCutscenes_Free(world);
    SoundInterface_ReleaseLevelConfig();
    world->curios = nullptr;
    if (world->cutscenes) {
        Cutscenes_Free(world);
        world->cutscenes = nullptr;
    }
    SceneObjects_Free(world);
    LevelParts_Release(world);
    Chains_Clear();
    if (world->levelSceneSlot >= 0) {
        QoSeamCall("level scene removed from the editor");
        g_levelEditor.RemoveScene(world->levelSceneSlot, nullptr);
        world->levelSceneSlot = -1;
    }
    if (world->levelScene) {
        QoSeamCall("level scene freed");
        QoSceneFree(world->levelScene);
        world->levelScene = nullptr;
    }

    // 5: particles, builder pieces, character anims and models.
    Particles_Unload(world);
    EffectPlacements_Free();
    GuiParticlePages_Free();
    if (level && (level->flags2 & kLevelFlag2BuiltByBuilder))
        Builder_FreePieces(world);
    Rails_Release(world->rails);
    CharAnims_ReleaseLevel(world);
    CharScenes_ReleaseLevel(world);
    if (world->charModels) {
        // The level's own models (those above the area's), the customiser's
        // with them; the permanent and area models stay in the global table.
        CharModels_Unload(world->charModels, 2);
        world->charModels = nullptr;
    }
    LevelResourceEntry_Release(world);
    LevelEmitterAnims_Release(world->animSetIndex);
    world->animSetIndex = -1;
    LevelScatter_Release(world);

    // 6: the front end's kept slots.
    if (LevelStartRelease_streamingOff())
        Particles_ReleaseFrontEndSlots();

    // 7: the rest of the level's objects, its editor scenes, its thing
    // manager and scenes, its files and the world queries.
    // The queries are unbound when they use this level's camera scene or its
    // physics world: both are freed below.
    const bool queryWorld =
        (world->camScene && World_GetCollisionScene() == world->camScene) ||
        (physics && physics->world && World_GetPhysicsWorld() == physics->world);
    Lightning_Release(world->lightning);
    world->lightning = nullptr;
    world->backdrop = nullptr;
    world->rails = nullptr;
    if (world->builderLevel)
        BuilderTerrain_Release(world);
    Ripples_ResetPool(Ripples_Pool);  // no ripple keeps a material freed below
    RippleEffects_Free(world);
    world->gateRaces = nullptr;
    Obstacles_LevelRelease();
    Tether_FreeAll();  // the whip ropes are bodies of the physics world freed below
    world->specials = nullptr;
    world->specialCount = 0;
    world->smallRecords[0] = world->smallRecords[1] = nullptr;
    world->equivalents = nullptr;
    world->equivalentCount = 0;
    GuiPages_ReleaseLevel();
    // The remaining editor slots and scenes (the level scene went in step 4),
    // the thing manager with its physics world and the pooled records of the
    // load.
    QoSeamCall("WorldInfo_DropPooled");
    WorldInfo_DropPooled(world);
    // The per-level particle files (the sound lists went with the specials).
    Particles_Free(world);
    if (queryWorld) {
        QoSeamCall("world queries unbound");
        World_SetCollisionScene(nullptr, nullptr);
    }

    // 8: not in use; the level's memory context; its character records
    // are the game's no more.
    world->inUse = 0;
    world->ready = 0;
    GameObjects_Forget(world->gameObjects);
    world->gameObjects = nullptr;
    if (LevelStartRelease_streamingOff() && Game_Pool && level && Game_Pool->contextCount > 0) {
        const char* innermost = Game_Pool->contextNames[Game_Pool->contextCount - 1];
        // Only the context the level load opened for this level.
        if (innermost && std::strcmp(innermost, level->file) == 0) {
            QoSeamCall("level memory context popped");
            Game_Pool->PopContext(false, false);
        }
    }
}

// ---- Helpers ---------------------------------------------------------------------

PholmManager* WorldInfo_PhysicsHolder(WorldInfo* world) {
    if (!world || !world->thingManager)
        return nullptr;
    return world->thingManager->pholmManager;
}

void WorldInfo_RemoveEditorScenes(WorldInfo* world) {
    if (!world)
        return;
    GuiPages_ReleaseLevel();
    for (int32_t* slot : {&world->levelSceneSlot, &world->camSceneSlot, &world->ledId}) {
        if (*slot != -1) {
            g_levelEditor.RemoveScene(*slot, nullptr);
            *slot = -1;
        }
    }
}

void WorldInfo_SetUpSceneParticles(WorldInfo* world) {
    if (world)
        SceneParticles_SetUp(world->levelScene, world->camScene);
}

void WorldInfo_ResetReadyBuffer(WorldInfo* world, int32_t keep) {
    if (!world)
        return;
    world->readyByte = 1;
    world->readyBufferPtr = world->readyBuffer;
    std::memset(world->readyBuffer, 0, sizeof world->readyBuffer);
    if (keep || !world->levelScene)
        return;
    int32_t count = QoSceneSpecialCount(world->levelScene);
    if (count > kWorldReadyBufferSize)
        count = kWorldReadyBufferSize;  // the buffer's bytes, not past them
    if (count > 0)
        std::memset(world->readyBuffer, 1, size_t(count));
}

void SoundInterface_SaveState() {
    std::memcpy(SoundInterface_State.saved, SoundInterface_State.current, kSoundStateBlockSize);
}

void WorldInfo_LoadLevelAnims(WorldInfo* world) {
    if (!world || world->animSetIndex != -1)
        return;
    char file[sizeof world->levelPath + 8];
    const int n = std::snprintf(file, sizeof file, "%s.anm", world->levelPath);
    if (n < 0 || n >= int(sizeof file) || !QoFileExists(file))
        return;
    world->animSetIndex = LevelEmitterAnims_Load(file, world->levelScene, world->particleSlot);
}

void WorldInfo_ReadEquivalentObjects(WorldInfo* world, char* levelText) {
    if (!world)
        return;
    world->equivalents = nullptr;
    world->equivalentCount = 0;
    QoArenaAlign(&world->arenaCursor, world->arenaEnd, alignof(QoHSpecial));
    if (!levelText || !world->levelScene)
        return;
    QoFPar* reader = LevelText_OpenSection("equivalentobjects", levelText, kLevelTextSectionLength);
    if (!reader)
        return;
    char scratch[kQoFParKeywordChars + 1];
    while (QoFParGetLine(reader) > 0) {
        if (QoFParGetWord(reader) <= 0 ||
            strcasecmp(QoFParWordText(reader, scratch, sizeof scratch), "equivalentobjects") != 0)
            continue;
        const uintptr_t start = world->arenaCursor;
        auto* group = static_cast<EquivalentGroup*>(QoArenaReserve(
            &world->arenaCursor, world->arenaEnd, sizeof(EquivalentGroup), alignof(QoHSpecial)));
        if (!group) {
            QO_WARNING("equivalent objects: no room in the level memory; a group is dropped");
            break;
        }
        *group = EquivalentGroup{0, uint16_t(sizeof(EquivalentGroup)), 0};
        bool full = false;
        while (QoFParGetWord(reader) > 0) {
            QoHSpecial found;
            if (!QoSpecialFind(world->levelScene, &found,
                               QoFParWordText(reader, scratch, sizeof scratch)))
                continue;
            if (group->count >= kEquivalentGroupMax)
                continue;  // the group's size would not fit its 16-bit word
            auto* member = static_cast<QoHSpecial*>(QoArenaReserve(
                &world->arenaCursor, world->arenaEnd, sizeof(QoHSpecial), alignof(QoHSpecial)));
            if (!member) {
                full = true;
                break;
            }
            *member = found;
            ++group->count;
            group->size = uint16_t(group->size + sizeof(QoHSpecial));
        }
        if (full) {
            QO_WARNING("equivalent objects: no room in the level memory; a group is dropped");
            world->arenaCursor = start;
            break;
        }
        if (group->count == 0) {
            world->arenaCursor = start;  // nothing found: no group
            continue;
        }
        if (!world->equivalents)
            world->equivalents = group;
        ++world->equivalentCount;
    }
    QoFParClose(reader);
    if (world->equivalents)
        QoArenaAlign(&world->arenaCursor, world->arenaEnd, 16);
}

int32_t WorldInfo_FindEquivalent(WorldInfo* world, QoHSpecial* handle) {
    if (!world || !handle || !world->equivalents ||
        (!handle->scene && !handle->entry && !handle->instance))
        return 0;
    auto* bytes = reinterpret_cast<uint8_t*>(world->equivalents);
    for (int32_t g = 0; g < world->equivalentCount; ++g) {
        auto* group = reinterpret_cast<EquivalentGroup*>(bytes);
        const QoHSpecial* members = group->Members();
        bool inGroup = false;
        for (int32_t i = 0; i < group->count && !inGroup; ++i)
            inGroup = QoSpecialSameHandle(&members[i], handle);
        if (inGroup) {
            for (int32_t i = 0; i < group->count; ++i) {
                if (QoSpecialExists(&members[i])) {
                    *handle = members[i];
                    return 1;
                }
            }
            return 0;
        }
        bytes += group->size;
    }
    return 0;
}

void WorldInfo_UpdateFaderVisibility(WorldInfo* world) {
    if (!world || !world->faders)
        return;
    for (int32_t i = 0; i < world->faderCount; ++i) {
        LevelFader& fader = world->faders[i];
        if (!QoSpecialExists(&fader.special))
            continue;
        const bool visible =
            (fader.flags & kFaderFadeUp) ? fader.value >= fader.limit : fader.value > 1.0f;
        if (visible && !(fader.flags & kFaderShown)) {
            QoSpecialSetVisible(&fader.special, 1, 0);
            fader.flags = uint8_t((fader.flags | kFaderShown) & ~kFaderHidden);
        } else if (!visible && !(fader.flags & kFaderHidden)) {
            QoSpecialSetVisible(&fader.special, 0, 0);
            fader.flags = uint8_t((fader.flags | kFaderHidden) & ~kFaderShown);
        }
    }
}

void WorldInfo_RegisterSceneSpecials(WorldInfo* world) {
    if (!world || !world->specialList || !Framework_CurrentSpecialScene)
        return;
    QoScene* scene = Framework_CurrentSpecialScene;
    for (int32_t i = 0; scene->specials && i < scene->specialCount; ++i) {
        const QoHSpecial special = {scene, &scene->specials[i], scene->specials[i].instance};
        if (LevelSpecials_KindOf && LevelSpecials_KindOf(&special) == 2)
            continue;
        SpecialList_Add(world->specialList, &special);
    }
}

// ---- Small records ---------------------------------------------------------------

void LevelSmallList_Init(LevelSmallList* list) {
    if (!list)
        return;
    list->count = 0;
    list->capacity = kLevelSmallListCapacity;
    list->data = reinterpret_cast<uint8_t*>(list + 1);
}

namespace {
void* LevelStartRelease_alloc(int32_t bytes, int32_t align) {
    MemoryManager* pool = g_frameworkPool;
    return pool && bytes > 0 ? pool->AllocMem(bytes, align, nullptr) : nullptr;
}
void LevelStartRelease_free(void* block, int32_t bytes) {
    if (block && g_frameworkPool)
        g_frameworkPool->FreeMem(block, bytes, false);
}
}  // namespace

void* BlowUpDef_Alloc() {
    return LevelStartRelease_alloc(int32_t(sizeof(BlowUpDef)), int32_t(alignof(BlowUpDef)));
}
void BlowUpDef_Free(void* block) { LevelStartRelease_free(block, int32_t(sizeof(BlowUpDef))); }
void* BlowUp_Alloc() { return LevelStartRelease_alloc(int32_t(sizeof(BlowUp)), 16); }
void BlowUp_Free(void* block) { LevelStartRelease_free(block, int32_t(sizeof(BlowUp))); }
void* BlowUpManager_Alloc(int32_t bytes) { return LevelStartRelease_alloc(bytes, 16); }
void BlowUpManager_Free(void* block, int32_t bytes) { LevelStartRelease_free(block, bytes); }

void LevelStartReleaseResetForTests() {
    SoundInterface_State = SoundStateBlocks{};
    Framework_CurrentSpecialScene = nullptr;
    LevelSpecials_KindOf = nullptr;
    LevelStart_Game = LevelStartGame{};
    LevelStart_Hooks = LevelStartHooks{};
}
