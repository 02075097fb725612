#include "game/flow/WorldInfoLoad.h"

#include "game/aiactions/SoundActions.h"
#include "game/bosses/BigBossManager.h"
#include "game/flow/LevelScatter.h"
#include "game/gameplay/BoltTypes.h"
#include "game/gameplay/CharPlatforms.h"
#include "game/gizmokinds/flocks/Flocks.h"

#include "davade/pc/qorenderthread.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qoutil.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofileload.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/BloomZones.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/ai/AIPathControl.h"
#include "game/ai/AIScriptSeams.h"
#include "game/ai/AITriggerSets.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/ClimbHelpers.h"
#include "game/characters/GameObjects.h"
#include "game/characters/IceShells.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/AreaLoadSeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/LevelLighting.h"
#include "game/flow/WorldInfoLoadSeams.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/framework/ZuboGameThing.h"
#include "game/frontend/FrontEndSeams.h"
#include "game/frontend/GWizMenu.h"
#include "game/gizmokinds/GizmoMagic.h"
#include "game/gizmokinds/climbing/Ladders.h"
#include "game/gizmokinds/flow/GizmoSocket.h"
#include "game/gizmokinds/pickups/Curios.h"
#include "game/gizmokinds/turrets/GizHack.h"
#include "game/gizmokinds/variant1/Mixer.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizCompound.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizmoFlowSeams.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/hud/HudSeams.h"
#include "game/hud/LevelSplines.h"
#include "game/interactions/GameAntinodes.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/PathCnxHelpers.h"
#include "game/levels/AreaList.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/LevelChains.h"
#include "game/levels/LevelChange.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelOptions.h"
#include "game/levels/LevelPtl.h"
#include "game/levels/LevelReleaseSeams.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelStartRelease.h"
#include "game/levels/LevelStreaming.h"
#include "game/levels/LevelText.h"
#include "game/levels/ObjectSfx.h"
#include "game/levels/PropGroups.h"
#include "game/levels/PulseHazards.h"
#include "game/levels/ScrollStrips.h"
#include "game/levels/SkyFlash.h"
#include "game/levels/SockTable.h"
#include "game/levels/TimedCourse.h"
#include "game/levels/TrackRide.h"
#include "game/levels/Veils.h"
#include "game/levels/WaterRings.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/progress/AreaProgress.h"
#include "game/progress/ProgressSeams.h"
#include "physics/dynamics/pholmworld.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

constinit int32_t WorldInfo_NullSceneCounter = 0;
constinit float Game_InteractReachSq = kWorldInteractReachSq;
constinit float Game_InteractReachSq2 = 2.0f * kWorldInteractReachSq;
constinit int32_t Game_CharRecordsEnabled = 1;
constinit const int16_t* WorldInfo_LastCharList = nullptr;

namespace {

constinit WorldInfoLoadTestPoint g_testPoint = nullptr;
// The record this thread's WorldInfo_Load fills, while it runs.
thread_local WorldInfo* t_worldLoadHere = nullptr;

// Marks the record as the calling thread's load for the scope.
struct WorldLoadHere {
    WorldInfo* const previous;
    explicit WorldLoadHere(WorldInfo* w) : previous(t_worldLoadHere) { t_worldLoadHere = w; }
    ~WorldLoadHere() { t_worldLoadHere = previous; }
};

// Level flag bits the load reads (the level list's 64-bit numbering).
enum : int32_t {
    kBitPlay = 1,
    kBitScene = 2,
    kBitCurio = 25,
    kBitOldAI = 46,
    kBitQfrgIntro = 54,
    kBitQfrgOutro = 55,
};
constexpr float kLevelGravity = -5.0f;
// The slot flags of the big icon scene's editor entry.
constexpr int32_t kBigIconSceneFlags = 16;
constexpr float kReachVehicleSq = 23.04f;
constexpr float kReachSq = kWorldInteractReachSq;
constexpr int32_t kAIArenaBytes = 117760;
constexpr int32_t kCharListMax = 1024;  // entries read from one character list

bool WorldLoad_has(const WorldInfo* w, int32_t bit) { return LevelData_HasFlag(w->level, bit); }

bool WorldLoad_isCutsceneType(const WorldInfo* w) {
    return WorldLoad_has(w, kLevelBitIntro) || WorldLoad_has(w, kLevelBitMidtro) ||
           WorldLoad_has(w, kLevelBitOutro);
}

bool WorldLoad_isCredits(const WorldInfo* w) { return QoStrICmp(w->level->file, "credits") == 0; }

// Takes bytes from the arena at a multiple of align; null (nothing taken)
// when they would pass arenaEnd.
void* WorldLoad_reserve(WorldInfo* w, uint64_t bytes, uintptr_t align = 4) {
    return QoArenaReserve(&w->arenaCursor, w->arenaEnd, bytes, align);
}

void WorldLoad_align(WorldInfo* w) { QoArenaAlign(&w->arenaCursor, w->arenaEnd, 4); }

// A memory-report section on the arena cursor; opened only when its node
// fits below arenaEnd, so that the report never writes past the arena.
class WorldLoadSection : public QoMemSectionScope {
public:
    WorldLoadSection(WorldInfo* w, const char* name)
        : QoMemSectionScope(name, &w->arenaCursor, w->arenaEnd) {}
};

struct WorldLoadProfile {
    explicit WorldLoadProfile(const char* label) { QoProfileBegin(label); }
    ~WorldLoadProfile() { QoProfileEnd(); }
};

// A scene file loaded into the arena through a bounded descriptor.
QoScene* WorldLoad_scene(WorldInfo* w, const char* file) {
    WorldLoadSection section(w, file);
    const uintptr_t before = w->arenaCursor;
    const QoAllocDesc desc = QoAllocatorArena(&w->arenaCursor, w->arenaEnd);
    QoScene* scene = QoSceneLoadNamed(file, &desc);
    if (!scene)
        w->arenaCursor = before;  // a failed load keeps nothing of what it took
    return scene;
}

// The load's own state between steps.
struct WorldLoad {
    WorldInfo* w;
    char* buffer = nullptr;  // the level text buffer
    uintptr_t savedEnd = 0;
    int32_t archivePlaced = 0;
    bool nullScene = false;
    bool noCamScene = true;
    bool contextPushed = false;
    bool failed = false;  // a file the level cannot do without did not load
    WorldLoadSection* levelBuffer = nullptr;
};

// The fields the load fills, back to "none" first, so that nothing of a
// level loaded into the record before survives a step that sets nothing.
void WorldLoad_clearResults(WorldInfo* w) {
    w->levelTextLength = 0;
    w->SetLoaded(0);
    w->charModels = nullptr;
    w->levelScene = w->camScene = w->screenScene = w->iconScene = nullptr;
    w->boundsMin = w->boundsMax = QoVec{};
    w->gameAnimSys = nullptr;
    w->sceneBytes = w->terrainBytes = 0;
    w->curios = w->camSettings = w->startSplines = w->cutscenes = nullptr;
    w->charScenes = nullptr;
    w->charSceneCount = 0;
    w->sockSet = nullptr;
    w->cameraCorridors = 0;
    w->gameObjects = nullptr;
    w->interactReachSq = kReachSq;
    w->rtlTable = nullptr;
    w->editorSplines = nullptr;
    w->editorSplineCount = 0;
    // The current bloom record lived in the level's buffer.
    if (w->bloomZones && BloomZones_Current() == w->bloomZones)
        BloomZones_SetCurrent(nullptr);
    w->bloomZones = nullptr;
    w->keyLight = nullptr;
    w->keyLightSlot = -1;
    w->gizmos = nullptr;
    w->gizFlow = nullptr;
    w->shadowRecord = nullptr;
    w->aiDisabled = 0;
    w->aiSys = nullptr;
    w->aiPathControl = w->aiPathCnxHelpers = w->aiTriggerSets = w->climbHelpers = nullptr;
    w->levelSfx = w->antinodes = w->critterPit = w->sceneOwner = w->dynamicLights = nullptr;
    w->font2 = w->giz32 = w->ledList = w->zuboSets = nullptr;
    w->thingManager = nullptr;
    w->levelSceneSlot = w->camSceneSlot = w->ledId = -1;
    w->surfaceCopy = w->layerCopy = nullptr;
    w->pulses = nullptr;
    w->lightning = nullptr;
    w->backdrop = nullptr;
    w->rails = nullptr;
    w->partList = nullptr;
    w->sfxSlot = nullptr;
    w->sfxEmitters = nullptr;
    w->debrisSet = nullptr;
    w->startPoints = nullptr;
    w->linkNullScene = w->linkBigIcons = 0;
    w->linkBaseName[0] = '\0';
}

void WorldLoad_text(const WorldLoad& s, const char* section) {
    Level_ReadSection(s.w, section, s.buffer);
}

// ---- Steps -------------------------------------------------------------------

void WorldLoad_copyCharModels(WorldInfo* w) {
    WorldLoadSection section(w, "APICHARACTERSYS buffer copies");
    w->charModels = nullptr;
    const CharModelTable* global = CharModels_GetGlobal();
    if (!global || global->typeCount < 0 || global->modelCapacity < 0)
        return;
    const uintptr_t start = w->arenaCursor;
    auto* copy = static_cast<CharModelTable*>(WorldLoad_reserve(w, sizeof(CharModelTable), 16));
    auto* models = static_cast<CharModel*>(WorldLoad_reserve(
        w, uint64_t(global->modelCapacity) * sizeof(CharModel), alignof(CharModel)));
    auto* slots =
        static_cast<int16_t*>(WorldLoad_reserve(w, uint64_t(global->typeCount) * sizeof(int16_t)));
    // An odd number of types leaves the cursor off the types' alignment.
    auto* types = static_cast<CharTypeInfo*>(WorldLoad_reserve(
        w, uint64_t(global->typeCount) * sizeof(CharTypeInfo), alignof(CharTypeInfo)));
    if (!copy || !models || !slots || !types) {
        w->arenaCursor = start;
        return;
    }
    *copy = *global;
    if (global->models)
        std::memcpy(models, global->models, size_t(global->modelCapacity) * sizeof(CharModel));
    if (global->slotOfType)
        std::memcpy(slots, global->slotOfType, size_t(global->typeCount) * sizeof(int16_t));
    if (global->types)
        std::memcpy(static_cast<void*>(types), global->types,
                    size_t(global->typeCount) * sizeof(CharTypeInfo));
    copy->models = models;
    copy->slotOfType = slots;
    copy->types = types;
    w->charModels = copy;
}

// Entries of a character list ({type, extra}, ended by type -1).
int32_t WorldLoad_listLength(const void* list) {
    const auto* e = static_cast<const int16_t*>(list);
    int32_t n = 0;
    while (e && n < kCharListMax && e[2 * n] != -1)
        ++n;
    return n;
}

bool WorldLoad_listHas(const void* list, int16_t type) {
    const auto* e = static_cast<const int16_t*>(list);
    const int32_t n = WorldLoad_listLength(list);
    for (int32_t i = 0; i < n; ++i)
        if (e[2 * i] == type)
            return true;
    return false;
}

CharModelRequest* WorldLoad_charList(WorldInfo* w) {
    const LevelData* level = w->level;
    const AreaData* current = Areas_Get(currentAreaIndex);
    const void* lists[3] = {};
    bool builder = false;
    const AreaData* main = nullptr;
    if (WorldLoad_has(w, kLevelBitBuiltByBuilder) && current &&
        !(current->flags & kAreaFlagBuilder)) {
        builder = true;
        main = Areas_FindByMainLevel(w->levelIndex);
        if (main) {
            lists[0] = main->playerList;
            lists[1] = main->residentList;
        }
    } else {
        lists[0] = level->playerList;
        lists[1] = level->residentList;
        lists[2] = level->cutsceneList;
    }
    int32_t total = 0;
    for (const void* list : lists)
        total += WorldLoad_listLength(list);
    auto* out = static_cast<CharModelRequest*>(
        WorldLoad_reserve(w, uint64_t(total + 1) * sizeof(CharModelRequest)));
    if (!out)
        return nullptr;
    int32_t n = 0;
    for (const void* list : lists) {
        const auto* e = static_cast<const int16_t*>(list);
        const int32_t count = WorldLoad_listLength(list);
        for (int32_t i = 0; i < count; ++i) {
            const int16_t type = e[2 * i];
            if (builder &&
                (WorldLoad_listHas(current->playerList, type) ||
                 WorldLoad_listHas(current->residentList, type) || CharList_IsExcluded(type)))
                continue;
            std::memcpy(&out[n++], &e[2 * i], sizeof(CharModelRequest));
        }
    }
    out[n] = CharModelRequest{-1, 0, 0};
    return out;
}

void WorldLoad_bounds(WorldInfo* w) {
    const QoScene* scene = w->levelScene;
    if (!scene || !scene->draw || !scene->draw->instances || scene->draw->instanceCount <= 0)
        return;
    QoVec lo = scene->draw->instances[0].boundsMin;
    QoVec hi = scene->draw->instances[0].boundsMax;
    for (int32_t i = 1; i < scene->draw->instanceCount; ++i) {
        const QoSceneInstance& in = scene->draw->instances[i];
        lo = QoVec{std::min(lo.x, in.boundsMin.x), std::min(lo.y, in.boundsMin.y),
                   std::min(lo.z, in.boundsMin.z)};
        hi = QoVec{std::max(hi.x, in.boundsMax.x), std::max(hi.y, in.boundsMax.y),
                   std::max(hi.z, in.boundsMax.z)};
    }
    w->boundsMin = lo;
    w->boundsMax = hi;
}

void WorldLoad_scenes(WorldLoad& s) {
    WorldInfo* w = s.w;
    const uintptr_t before = w->arenaCursor;
    if (WorldLoad_has(w, kBitScene)) {
        WorldLoad_align(w);
        const char* base = w->levelPath;
        if (WorldLoad_has(w, kLevelBitStatus))
            if (const char* status = Hud_StatusSceneName(w->area))
                base = status;
        std::snprintf(w->linkBaseName, sizeof(w->linkBaseName), "%s", base);
        char file[160];
        std::snprintf(file, sizeof(file), "%s.gsc", w->linkBaseName);
        w->levelScene = WorldLoad_scene(w, file);
        if (!w->levelScene && WorldLoad_has(w, kLevelBitBuiltByBuilder)) {
            w->levelScene = WorldLoad_scene(w, "levels\\Null\\NULL.GSC");
            s.nullScene = w->levelScene != nullptr;
        } else if (!w->levelScene && QoFileExistsBool(file)) {
            // A level without a scene file loads without a scene; one whose
            // scene is there but does not load (damaged, or no room for it)
            // is not loaded at all.
            QO_WARNING(
                "level load: the level scene \"%s\" is there but did not load; \"%s\" is "
                "not loaded",
                file, w->levelPath);
            s.failed = true;
            return;
        }
        if (w->levelScene) {
            // (The GUI's reference to it is pointed by WorldInfo_Link.)
            Scene_ResetAnimatedInstances(w->levelScene);
            WorldLoad_bounds(w);
        }
        if (!s.noCamScene) {
            std::snprintf(file, sizeof(file), "%s_cam.gsc", w->linkBaseName);
            w->camScene = WorldLoad_scene(w, file);
        }
    } else {
        std::snprintf(w->linkBaseName, sizeof(w->linkBaseName), "%s", w->levelPath);
    }
    w->sceneBytes = int32_t(w->arenaCursor - before);
}

// Main thread (WorldInfo_Link): the level scene's and the camera scene's
// editor entries.
void WorldLink_sceneEntries(WorldInfo* w) {
    char name[kLevelEditorSlotNameSize];
    char file[160];
    if (w->linkNullScene) {
        std::snprintf(name, sizeof(name), "%s_scene_%d_%d", "NULL", w->levelIndex,
                      WorldInfo_NullSceneCounter++);
        std::snprintf(file, sizeof(file), "%s", "levels\\Null\\NULL.GSC");
    } else {
        std::snprintf(name, sizeof(name), "%s_scene", w->level->file);
        std::snprintf(file, sizeof(file), "%s.gsc", w->levelPath);
    }
    ObjectCreateArgs args{2, -1, nullptr};
    // The level's scenes are animated every frame (slot flag 1); the owner
    // hears the scene-added event, on which its physics manager makes the
    // scene's bodies and puts them into the level's world.
    SceneAddRequest request{name,
                            w->levelScene ? file : "temp_scene",
                            w->levelScene,
                            nullptr,
                            kLevelEditorSceneAnimated,
                            nullptr,
                            w->thingManager,
                            &args,
                            0.0f};
    w->levelSceneSlot = g_levelEditor.AddScene(request);
    if (auto* owner = static_cast<LevelSceneOwner*>(w->sceneOwner))
        owner->editorSlot = w->levelSceneSlot;
    if (w->camScene) {
        std::snprintf(name, sizeof(name), "%s_cam", w->level->file);
        std::snprintf(file, sizeof(file), "%s_cam.gsc", w->linkBaseName);
        SceneAddRequest cam{
            name,  file, w->camScene, nullptr, kLevelEditorSceneAnimated, nullptr, w->thingManager,
            &args, 0.0f};
        w->camSceneSlot = g_levelEditor.AddScene(cam);
    }
}

// The level's layer files, read into the arena (the editor loads them when
// the record is linked).
void WorldLoad_editorFile(WorldLoad& s) {
    WorldInfo* w = s.w;
    char lighting[160];
    std::snprintf(lighting, sizeof(lighting), "%s_LIGHTING.LED", w->levelPath);
    const char* path = w->levelPath;
    if (WorldLoad_has(w, kLevelBitBuiltByBuilder) && s.nullScene && !QoFileExistsBool(lighting))
        path = "levels\\Null\\Null";
    WorldLoadSection section(w, "theLevelEditor.PreLoad");
    w->ledList = g_levelEditor.ListLayerFiles(path, &w->arenaCursor, w->arenaEnd);
}

// Main thread (WorldInfo_Link): the layer files into the editor's slot; the
// AI system learns the slot. The AI data was read on the loader, before the
// slot existed, into the AI system's own arrays: now that the level's AI
// manager is the slot's, it reads the data into that manager (whose
// objects are made here, on the main thread), after the layer files, as
// the level load orders them.
void WorldLink_editorFile(WorldInfo* w) {
    LevelEditor_SetOldAI(g_levelEditor.editMode || WorldLoad_has(w, kBitOldAI) ? 1 : 0);
    if (auto* list = static_cast<LevelLayerFileList*>(w->ledList)) {
        ObjectCreateArgs args{2, -1, nullptr};
        int32_t slot = -1;
        w->ledId = g_levelEditor.LoadFile(*list, w->thingManager, &args, 1, &slot);
    }
    g_levelEditor.currentSceneSlot = w->ledId;
    AISys* ai = w->aiSys;
    if (!ai)
        return;
    auto* manager =
        w->thingManager
            ? static_cast<AIManager*>(w->thingManager->GetObjectManager(kEdPlaceableKindAI))
            : nullptr;
    if (!ai->manager && manager && w->level &&
        AISys_ReadIntoSceneManager(ai, manager, w->ledId, &w->arenaCursor, &w->arenaEnd,
                                   w->level->dir, w->level->file, "ai"))
        return;
    AISys_AttachManager(ai, ai->manager, w->ledId);
}

void WorldLoad_ai(WorldInfo* w) {
    w->aiDisabled = WorldLoad_has(w, kBitPlay) && !WorldLoad_isCutsceneType(w) ? 0 : 1;
    if (GameVariant == kGameVariantTavi2 && WorldLoad_has(w, kLevelBitTitles))
        w->aiDisabled = 0;
    if (w->aiDisabled)
        return;
    WorldLoad_align(w);
    {
        WorldLoadSection section(w, "AISysLoad");
        w->aiSys = AISysLoad(&w->arenaCursor, &w->arenaEnd, kAIArenaBytes, w->levelScene,
                             w->level->dir, w->level->file, "ai", w->thingManager, w->ledId);
    }
    if (w->aiSys)
        w->aiSys->levelFlag = (w->level->flags2 & kLevelFlag2BuiltByBuilder) ? 1 : 0;
    w->aiPathControl = AIPathControlSys_Create();
    {
        WorldLoadSection section(w, "AIPathCnxHelperSysCreate");
        w->aiPathCnxHelpers = AIPathCnxHelperSysCreate(&w->arenaCursor, &w->arenaEnd, 64);
    }
    {
        WorldLoadSection section(w, "AITriggerSetSysCreate");
        w->aiTriggerSets = AITriggerSetSysCreate(&w->arenaCursor, &w->arenaEnd);
    }
    AI_RegisterNamedObjects(w);
    {
        WorldLoadSection section(w, "CreateClimbHelperSys");
        w->climbHelpers =
            CreateClimbHelperSys(w, &w->arenaCursor, &w->arenaEnd, w->level->maxClimbObjects);
    }
}

// Objects the load took from pools, given back when it is abandoned. A
// record never linked (a load that stopped, a level loaded and never
// entered) is in no list of the main thread: its objects are the load's
// own and may go on the load's thread. A linked record's editor entries and
// listed manager go on the main thread only (the level's release).
void WorldLoad_dropPooled(WorldInfo* w) {
    // A flow graph the record still holds (from a load that stopped after
    // reading it, or a level loaded but never entered) is in the framework
    // pool, not the arena.
    delete w->gizFlow;
    w->gizFlow = nullptr;
    AIPathControlSys_Destroy(static_cast<AIPathControlSys*>(w->aiPathControl));
    w->aiPathControl = nullptr;
    if (w->linked) {
        // The editor slots first, then the scenes' descriptor slots.
        int32_t slots[4] = {w->levelSceneSlot, w->camSceneSlot, w->ledId, -1};
        if (w->iconScene) {
            const int32_t big = g_levelEditor.FindSceneSlotByName("BigIconScene");
            if (big >= 0 && g_levelEditor.GetSceneRecord(big) == w->iconScene)
                slots[3] = big;
        }
        for (int32_t slot : slots)
            if (slot >= 0)
                g_levelEditor.RemoveScene(slot, nullptr);
    }
    w->levelSceneSlot = w->camSceneSlot = w->ledId = -1;
    // The scatter slot's matrices lie in the arena.
    LevelScatter_Release(w);
    // The borrowed sets (their scenes lie in the arena).
    if (auto* sets = static_cast<ZuboSetCollection*>(w->zuboSets))
        sets->Destroy();
    w->zuboSets = nullptr;
    // The flock extras scenes and character instances (the flock records
    // lie in the arena).
    Flock_FreeExtras(w);
    w->flockSystem = nullptr;
    for (QoScene** scene : {&w->levelScene, &w->camScene, &w->iconScene, &w->screenScene}) {
        QoSceneFree(*scene);
        *scene = nullptr;
    }
    // A font of a record never linked has no material yet: only its glyph
    // texture goes (as the scenes' textures do); a linked one's material
    // goes back on the main thread.
    if (w->font2) {
        QoFontReleaseTextures(static_cast<QoQFnt*>(w->font2));
        w->font2 = nullptr;
    }
    if (Game_Pool && w->gameAnimSys) {
        // The system deletes its sets before its block goes back.
        static_cast<GameAnimSys*>(w->gameAnimSys)->~GameAnimSys();
        Game_Pool->FreeMem(w->gameAnimSys, sizeof(GameAnimSys));
    }
    if (Game_Pool && w->sceneOwner)
        Game_Pool->FreeMem(w->sceneOwner, sizeof(LevelSceneOwner));
    // The specials of the level (the list itself lies in the arena).
    SpecialList_Free(w);
    w->specialList = nullptr;
    w->gameAnimSys = w->sceneOwner = nullptr;
    // Off the main thread the manager (in no list) is retired for the main
    // thread to delete.
    if (g_thingMetaManager) {
        g_thingMetaManager->DestroyManager(&w->thingManager);
    } else {
        delete w->thingManager;
        w->thingManager = nullptr;
    }
    w->linked = 0;
}

void WorldLoad_close(WorldLoad& s) {
    if (s.levelBuffer)
        s.levelBuffer->Close();
    QoProfileEnd();
    if (Game_Pool && s.buffer)
        Game_Pool->FreeMem(s.buffer, kLevelTextBufferSize);
    s.buffer = nullptr;
}

// Ends the load here: what it made goes, the record is not loaded.
void WorldLoad_stop(WorldLoad& s) {
    WorldInfo* w = s.w;
    if (s.archivePlaced) {
        w->arenaEnd = s.savedEnd;
        s.archivePlaced = 0;
    }
    WorldLoad_dropPooled(w);
    RippleEffects_Free(w);  // their textures are not in the arena (no material yet)
    WorldInfo_ClearLoaded(w);
    w->loading = 0;
    // A background load leaves the played level's words alone.
    if (!Levels_IsStreamLoad()) {
        Levels_Current = -1;
        Levels_Loading = -1;
    }
    if (s.contextPushed && Game_Pool)
        Game_Pool->PopContext(false, false);
    WorldLoad_close(s);
}

// The abort test after a step: on a set flag the load ends here.
bool WorldLoad_aborted(WorldLoad& s, int32_t step) {
    if (g_testPoint)
        g_testPoint(step);
    if (!Levels_IsLoadAborted())
        return false;
    QO_DEBUG_MSG("level load: \"%s\" aborted after step %d", s.w->levelPath, int(step));
    WorldLoad_stop(s);
    return true;
}

}  // namespace

WorldInfo* WorldInfo_LoadingHere() { return t_worldLoadHere; }

void WorldInfo_DropPooled(WorldInfo* world) {
    if (!world)
        return;
    // The record's scenes may be in the frames the render thread has yet to
    // draw.
    QoRenderThreadFinishFrames();
    WorldLoad_dropPooled(world);
}

void WorldInfoLoadSetTestPointForTests(WorldInfoLoadTestPoint hook) { g_testPoint = hook; }

QoScene* WorldInfo_LoadScene(WorldInfo* world, const char* file) {
    return world && file ? WorldLoad_scene(world, file) : nullptr;
}

void WorldInfo_Load(WorldInfo* world) {
    if (!world || !world->level)
        return;
    WorldInfo* w = world;
    LevelData* level = w->level;
    WorldLoad s{w};
    const WorldLoadHere here(w);
#define WORLD_LOAD_TEST(step)       \
    if (WorldLoad_aborted(s, step)) \
        return;

    // 1-4: opening. What a level loaded into the record before still holds
    // (its scenes and thing manager with its physics world) goes first: the
    // arena it points into is about to be reused. A level that was entered
    // has given it back at its release, on the main thread.
    WorldLoad_dropPooled(w);
    WorldLoad_clearResults(w);
    LevelSfx_Reset(w);  // the level's sound sources grow while it loads
    w->loading = 1;
    if (!Game_BackgroundLoading && Game_Pool)
        s.contextPushed = Game_Pool->PushContext(level->file) < MemoryManager::kMaxContexts;
    QoProfileBegin("WorldInfo_Load");
    s.buffer =
        Game_Pool ? static_cast<char*>(Game_Pool->AllocMem(kLevelTextBufferSize, 16)) : nullptr;
    if (!s.buffer)
        QO_WARNING(
            "level load: no room for the level text buffer; \"%s\" is loaded without its text",
            level->file);
    if (auto* link = static_cast<WorldEditorLink*>(w->editorLink))
        link->world = w;
    WorldLoadSection levelBuffer(w, "Level Buffer");
    s.levelBuffer = &levelBuffer;
    if (WorldLoad_has(w, kLevelBitBuiltByBuilder))
        BuilderEditor_PrepareWorld(w);
    if (w->builderSlotData)
        if (const uint8_t* record = BuilderEditor_SlotRecord(w))
            std::memcpy(w->builderSlotData, record, 2);
    s.savedEnd = w->arenaEnd;
    WORLD_LOAD_TEST(4)

    // 5: the packed level text at the top of the arena.
    if (QoFileGetPackedNames()) {
        const char* pak = "levels\\LEVELSTXT.pak";
        const int64_t size = QoFileSize(pak);
        if (size >= 1 && size <= INT32_MAX - 16 && w->arenaEnd >= w->arenaCursor &&
            uint64_t(size) + 16 <= w->arenaEnd - w->arenaCursor) {
            const uintptr_t lowered = w->arenaEnd - uintptr_t(size) - 16;
            void* at = reinterpret_cast<void*>((lowered + 15) & ~uintptr_t(15));
            if (QoFileLoad(pak, at, int32_t(size)) != 0) {
                w->arenaEnd = lowered;
                s.archivePlaced = 1;
                LevelText_UseArchive(at, int32_t(size));
            }
        }
    }
    WORLD_LOAD_TEST(5)

    // 6: the level thing manager.
    w->thingManager = new ThingManager(w->levelPath, kThingManagerLevel);
    if (w->thingManager) {
        w->thingManager->ownerWorld = w;
        // The level's managers under it: its physics manager and world.
        if (g_thingMetaManager)
            g_thingMetaManager->SetupLevelManager(w->thingManager);
    }
    WORLD_LOAD_TEST(6)

    {  // 7
        WorldLoadSection section(w, "ZuboSetCollection_LevelLoadZuboSets");
        WorldLoadProfile profile("ZuboSetCollection_LevelLoadZuboSets");
        char file[160];
        std::snprintf(file, sizeof(file), "%s\\ZuboSets.txt", w->levelDir);
        w->zuboSets = ZuboSetCollection_LevelLoadZuboSets(w, file, s.archivePlaced, &w->arenaCursor,
                                                          &w->arenaEnd);
    }
    WORLD_LOAD_TEST(7)

    // 8: physics (the contact handler is the game's from its start-up on).
    if (PholmWorld* physics = WorldInfo_PhysicsWorld(w))
        physics->SetGravity(kLevelGravity);
    // The old-AI switch: the AI manager reads the level's AI data file and
    // names its objects by their fixed names.
    if (w->thingManager && w->thingManager->GetAIManager() &&
        (g_levelEditor.editMode || WorldLoad_has(w, kBitOldAI)))
        static_cast<AIManager*>(w->thingManager->GetAIManager())->gameDataFlag = 1;
    WORLD_LOAD_TEST(8)

    WorldLoad_copyCharModels(w);  // 9
    WORLD_LOAD_TEST(9)

    // 10 (the manager is listed with the framework by WorldInfo_Link)
    if (w->thingManager) {
        w->thingManager->updateSuspended = 0;
        w->thingManager->renderSuspended = 0;
    }
    w->levelSceneSlot = w->camSceneSlot = w->ledId = -1;
    if (Game_Pool)
        if (void* block = Game_Pool->AllocMem(sizeof(LevelSceneOwner), alignof(LevelSceneOwner)))
            w->sceneOwner = new (block) LevelSceneOwner{-1, w, 0};
    WORLD_LOAD_TEST(10)

    {  // 11
        WorldLoadSection section(w, "Level_LoadConfigFile");
        Level_ReadConfigText(w, s.buffer);
    }
    WORLD_LOAD_TEST(11)

    const CharModelRequest* charList = WorldLoad_charList(w);  // 12
    WorldInfo_LastCharList = reinterpret_cast<const int16_t*>(charList);
    WORLD_LOAD_TEST(12)

    if (charList && w->charModels) {  // 13
        WorldLoadSection section(w, "LoadLevelData_LoadCharacterModels");
        const uintptr_t room = w->arenaEnd > w->arenaCursor ? w->arenaEnd - w->arenaCursor : 0;
        const int32_t budget = room > uintptr_t(INT32_MAX) ? INT32_MAX : int32_t(room);
        // Each entry's load mode says whether its anim sets load with it.
        APILoadCharacterModels(w->charModels, charList, 2, &w->arenaCursor, budget, 1, 0, 0,
                               nullptr);
    }
    WORLD_LOAD_TEST(13)

    if (w->levelTextLength >= 1) {  // 14
        WorldLoadSection section(w, "Level_LoadConfigFile");
        Level_ReadBeforeLoadOptions(w, level, s.buffer, Levels_BeforeLoadTable);
    }
    WORLD_LOAD_TEST(14)

    s.noCamScene = !(WorldLoad_has(w, kBitPlay) && !WorldLoad_isCutsceneType(w));  // 15
    WORLD_LOAD_TEST(15)

    WorldLoad_scenes(s);  // 16
    if (s.failed) {
        WorldLoad_stop(s);
        return;
    }
    WORLD_LOAD_TEST(16)

    {  // 17
        WorldLoadSection section(w, "LoadTerrainFile");
        const uintptr_t before = w->arenaCursor;
        LoadTerrainFile(w);
        w->terrainBytes = int32_t(w->arenaCursor - before);
    }
    WORLD_LOAD_TEST(17)

    // 18, 19: the scene entries are WorldInfo_Link's.
    s.nullScene = s.nullScene || !WorldLoad_has(w, kBitScene);
    w->linkNullScene = s.nullScene ? 1 : 0;
    WORLD_LOAD_TEST(18)
    WORLD_LOAD_TEST(19)

    if (WorldLoad_isCredits(w)) {  // 20
        WorldLoadSection section(w, "Credits_LoadImages");
        Credits_LoadImages(w);
    }
    WORLD_LOAD_TEST(20)

    // 21: the level's list of run-time specials (the level special objects
    // of its scene specials, made as the gizmos and sections ask for them),
    // in the level arena (the level release and a record reset empty it),
    // and the animation system over it.
    if (!w->specialList)
        if (void* block = WorldLoad_reserve(w, sizeof(ZuboSpecialList), alignof(ZuboSpecialList)))
            w->specialList = ::new (block) ZuboSpecialList;
    if (Game_Pool)
        if (void* block = Game_Pool->AllocMem(sizeof(GameAnimSys), alignof(GameAnimSys)))
            w->gameAnimSys =
                ::new (block) GameAnimSys(static_cast<ZuboSpecialList*>(w->specialList));
    WORLD_LOAD_TEST(21)

    {  // 22
        WorldLoadSection section(w, "Particles_Load");
        Particles_Load(w);
    }
    WORLD_LOAD_TEST(22) {  // 23
        WorldLoadSection section(w, "LoadPartFile");
        LevelParts_MarkForStart(w);
        // The VFX library, when the boot did not load it (else nothing).
        Vfx_LoadData();
    }
    WORLD_LOAD_TEST(23)

    // 24: event 0x4001 is WorldInfo_Link's.
    WORLD_LOAD_TEST(24)

    WorldLoad_editorFile(s);  // 25, 26
    WORLD_LOAD_TEST(25)
    WORLD_LOAD_TEST(26)

    BoltTypes_LevelLoad("BoltTypes.txt", w);  // 27
    BoltTypes_Bind(w);
    WORLD_LOAD_TEST(27)

    {  // 28
        WorldLoadSection section(w, "GameAntinode_CreateSys");
        w->antinodes =
            GameAntinode_CreateSys(w, &w->arenaCursor, &w->arenaEnd, level->maxGameAntinodes);
    }
    WORLD_LOAD_TEST(28) {  // 29
        WorldLoadSection section(w, "CreateGizmoSys");
        w->gizmos = CreateGizmoSys(w, &w->arenaCursor, &w->arenaEnd);
    }
    WORLD_LOAD_TEST(29) {  // 30
        WorldLoadSection section(w, "DynamicLights_ReserveBufferSpace");
        w->dynamicLights = DynamicLights_ReserveBufferSpace(&w->arenaCursor, &w->arenaEnd, 8);
    }
    WORLD_LOAD_TEST(30) {  // 31
        WorldLoadSection section(w, "LoadEditorSplines");
        char file[160];
        std::snprintf(file, sizeof(file), "%s%s", w->levelPath, ".spl");
        LoadEditorSplines(w, file, &w->arenaCursor, &w->arenaEnd);
    }
    WORLD_LOAD_TEST(31)

    // 32: icons.
    if ((WorldLoad_has(w, kLevelBitTitles) || WorldLoad_has(w, kLevelBitHub) ||
         WorldLoad_has(w, kLevelBitStatus)) &&
        !Icons_HeldElsewhere()) {
        const char* icons = "stuff\\icons\\icons_all.gsc";
        w->iconScene = WorldLoad_scene(w, icons);
        // Entered in the editor by WorldInfo_Link.
        w->linkBigIcons =
            w->iconScene && GameVariant == kGameVariantTavi2 && WorldLoad_has(w, kLevelBitTitles);
    }
    WORLD_LOAD_TEST(32)

    LevelResources_FillSlots(w);  // 33
    if (w->levelTextLength >= 1)
        Flock_LoadExtras(w, s.buffer, 0);
    WORLD_LOAD_TEST(33)

    w->giz32 = WorldLoad_reserve(w, 32);  // 34
    {
        WorldLoadSection section(w, "LoadGizmoSys");
        LoadGizmoSys(w->gizmos, w, w->levelPath);
    }
    GizHacks_Load(w, s.buffer);
    // The cauldrons' bodies, once the gizmos are in.
    GizmoMixers_CreateBodies(w);
    WORLD_LOAD_TEST(34)

    // 35: curios.
    const bool attract = g_attract.attractMode != 0;
    if (WorldLoad_has(w, kLevelBitHub) && WorldLoad_has(w, kBitCurio)) {
        if (!attract) {
            WorldLoadSection section(w, "Hub_LoadAndFixUpCurios");
            Hub_LoadAndFixUpCurios(w);
        }
    } else if (WorldLoad_has(w, kLevelBitStatus) && w->area && !attract &&
               (w->area->flags & kAreaFlagCurio)) {
        WorldLoadSection section(w, "Curio_Load");
        Curio_Load(w, 0);
    }
    WORLD_LOAD_TEST(35)

    {  // 36
        WorldLoadProfile profile("WorldInfo_Load - cutscenes");
        {
            WorldLoadSection section(w, "CutScenes_LoadCommonObjectScenes");
            CutScenes_LoadCommonObjectScenes(w);
        }
        WorldLoadSection section(w, "CutScenes_Load");
        // The shared things scene, or the area's own (its vehicle-things
        // scene) when the area overrides it and that scene is loaded.
        QoScene* thingsScene = ThingsScene;
        if (w->area && (w->area->flags & kAreaFlagOverrideThings) && Area_VehicleThingsScene)
            thingsScene = Area_VehicleThingsScene;
        w->cutscenes =
            CutScenes_Load(s.buffer, w->levelScene, thingsScene, w->rtlTable, &w->arenaCursor,
                           &w->arenaEnd, w->areaIndex, w->levelIndex, w);
    }
    WORLD_LOAD_TEST(36)

    {  // 37
        WorldLoadProfile profile("WorldInfo_Load - CharScenes");
        const int32_t types = w->charModels ? w->charModels->typeCount : 0;
        w->charScenes = types > 0 ? static_cast<QoScene**>(WorldLoad_reserve(
                                        w, uint64_t(types) * sizeof(QoScene*), alignof(QoScene*)))
                                  : nullptr;
        if (w->charScenes) {
            std::memset(w->charScenes, 0, size_t(types) * sizeof(QoScene*));
            w->charSceneCount = types;
        }
        WorldLoadSection section(w, "CharScenes_LevelLoad");
        CharScenes_LevelLoad(w);
    }
    WORLD_LOAD_TEST(37)

    if (!s.noCamScene)  // 38
        w->camSettings = CamSettings_Build(w, w->camScene ? w->camScene : w->levelScene,
                                           &w->arenaCursor, w->arenaEnd);
    // The follow camera keeps to the socks when the level has any.
    w->cameraCorridors = w->sockSet && w->sockSet->header.count > 0 ? 1 : 0;
    w->startSplines = StartSplines_Build(w);
    WORLD_LOAD_TEST(38)

    // 39: the level-text sections.
    if (w->levelTextLength >= 1) {
        // The game installs no after-load table of its own.
        Level_ReadAfterLoadOptions(w, level, s.buffer, nullptr);
        WorldInfo_ReadEquivalentObjects(w, s.buffer);
        Faders_Load(w, s.buffer);
        CharPlatforms_Load(w, s.buffer);
        WorldLoad_text(s, "grabbers");
        Pulses_Load(w, s.buffer);
        Backdrop_Load(w, s.buffer);
        SpecialCurios_Load(w, s.buffer);
        Lightning_Load(w, s.buffer);
        PlankChains_Load(w, s.buffer);
        for (const char* section : {"builderTerrain", "FOGEXCLUSION", "unnamed section"})
            WorldLoad_text(s, section);
        MagicSfx_ReadSection(w, s.buffer);
        GateRaces_Load(w, s.buffer);
    } else {
        WorldLoad_text(s, "builderTerrain");
    }
    WORLD_LOAD_TEST(39)

    // 40: the ground-crack effects wait for the level record's crack byte;
    // the boss manager collects the level's crack locators and effects.
    if (g_BigBossManager)
        g_BigBossManager->FindBossLocators(w);
    WORLD_LOAD_TEST(40)

    if (WorldLoad_has(w, kLevelBitBuiltByBuilder)) {  // 41
        WorldLoadProfile profile("theBuilderEditor->ConfigurePieces");
        BuilderEditor_ConfigurePieces(w, s.archivePlaced);
    }
    WORLD_LOAD_TEST(41)

    if (s.archivePlaced) {  // 42
        w->arenaEnd = s.savedEnd;
        s.archivePlaced = 0;
    }
    WORLD_LOAD_TEST(42)

    if (w->camSettings && w->levelTextLength >= 1)  // 43
        Socks_ReadSectionText(w->sockSet, s.buffer,
                              std::min(w->levelTextLength, kLevelTextSectionLength),
                              &w->arenaCursor, w->arenaEnd, w->levelScene);
    WORLD_LOAD_TEST(43)

    if (w->area && (w->area->flags & kAreaFlagVehicle) && (w->area->flags & kAreaFlagBonus) &&
        !WorldLoad_isCutsceneType(w) && !WorldLoad_has(w, kLevelBitStatus)) {  // 44
        WorldLoadSection section(w, "CharacterCurios_Load");
        CharacterCurios_Load(w);
    }
    WORLD_LOAD_TEST(44)

    if (WorldLoad_has(w, kLevelBitStatus) || WorldLoad_isCredits(w)) {  // 45
        WorldLoadSection section(w, "stuff\\text\\font2");
        // The font's material is made when the record is linked: the
        // material system is the main thread's.
        w->font2 = QoQFntLoadUnbound("stuff\\text\\font2", nullptr, &w->arenaCursor, w->arenaEnd);
    }
    WORLD_LOAD_TEST(45)

    {  // 46
        const char* screen = nullptr;
        char file[200];
        if (WorldLoad_has(w, kLevelBitTitles)) {
            if (const char* path = Titles_PicturePath()) {
                std::snprintf(file, sizeof(file), "%s.gsc", path);
                screen = file;
            }
        } else if (attract && WorldLoad_has(w, kLevelBitStatus)) {
            if (const char* name = AttractScreen_Name()) {
                std::snprintf(file, sizeof(file), "stuff\\demoscreen\\%s.gsc", name);
                screen = file;
            }
        }
        w->screenScene = screen ? WorldLoad_scene(w, screen) : nullptr;
    }
    WORLD_LOAD_TEST(46)

    if (level == Levels_HubLevel) {  // 47
        WorldLoadProfile profile("theGWizMenu->LoadFrontend");
        theGWizMenu.LoadFrontend(w);
    }
    {
        WorldLoadSection section(w, "LoadGrassFile");
        LoadGrassFile(w);
    }
    WORLD_LOAD_TEST(47)

    WorldLoad_ai(w);  // 48
    WORLD_LOAD_TEST(48)

    // 49: reach and game objects (the level start makes the reach the
    // game's).
    w->interactReachSq =
        w->area && (w->area->flags & kAreaFlagVehicle) ? kReachVehicleSq : kReachSq;
    w->gameObjects = nullptr;
    w->iceShells = nullptr;
    if (Game_CharRecordsEnabled) {
        // Carved only: the level start installs them on the main thread.
        WorldLoadSection section(w, "GameObject_SysInit");
        w->gameObjects = GameObjects_Carve(&w->arenaCursor, w->arenaEnd);
        IceShells_Alloc(w, &w->arenaCursor, &w->arenaEnd, kIceShellCount);
    }
    WORLD_LOAD_TEST(49)

    // 50: lights. The lighting table belongs to the level's editor scene,
    // which the link makes: LoadLights runs there (WorldInfo_Link).
    w->keyLightSlot = -1;
    w->keyLight = nullptr;
    WORLD_LOAD_TEST(50)

    if (w->levelTextLength >= 1) {  // 51
        RippleEffects_Load(w, s.buffer);
        WorldLoad_text(s, "unnamed section");
        Surfaces_ReadTerrainSection(w, s.buffer);
    }
    WORLD_LOAD_TEST(51)

    Gizmos_AfterLevelLoad(w);  // 52
    WORLD_LOAD_TEST(52) {      // 53
        WorldLoadSection section(w, "LoadGizFlow");
        char file[160];
        std::snprintf(file, sizeof(file), "%s.git", w->levelPath);
        w->gizFlow = LoadGizFlow(w, w->gizmos, file, nullptr, 0);
        if (WorldLoad_has(w, kLevelBitBuiltByBuilder))
            GizmoSockets_BuildLinks(w);
        // The complex gizmos take their members' boxes out of it.
        ComplexGizmos_BuildFlows(w, 1);
        // The light-weight kinds register their records now that the
        // gizmo file and the flow graph are in.
        Gizmos_RebuildLightRecords(w->gizmos, w->gizFlow, w);
    }
    WORLD_LOAD_TEST(53) {  // 54
        WorldLoadSection section(w, "LoadSpecialSfxFile_Paged");
        w->sfxSlot =
            LoadSpecialSfxFile_Paged(w->levelPath, w, w->levelScene, &w->arenaCursor, &w->arenaEnd);
    }
    WORLD_LOAD_TEST(54)
    if (LevelCallback init = level->callbacks[1]) {  // 55
        WorldLoadSection section(w, "Level-specific initialisation");
        init(w);
    }
    WORLD_LOAD_TEST(55)
    if (GameVariant == kGameVariantTavi2) {  // 56
        WorldLoadSection section(w, "CritterPit_Load");
        CritterPit_Load(w);
    }
    WORLD_LOAD_TEST(56)

    // 57: the final group, the rail riders' records first.
    Rails_Create(w, CharTypeId_Minecart);
    Level_FinalAfterLoad(w);
    {
        WorldLoadSection section(w, "ZuboProgressAllocateProgress");
        ZuboProgressAllocateProgress(w, 0, 0);
    }
    if (WorldLoad_has(w, kLevelBitBuiltByBuilder))
        BuilderEditor_LevelSetup(w);
    WORLD_LOAD_TEST(57)
#undef WORLD_LOAD_TEST

    // The level's scripts linked when the AI system loaded, before the flow
    // graph and the light-weight gizmo records existed: linking again (it
    // only looks names up) lets their lines find what the level has now. The
    // global scripts, which the running level uses, are linked to the level
    // at its start, on the main thread.
    if (w->aiSys) {
        AIScript_LinkLevel(w->aiSys);
        // The sounds the level's scripts play are level sound sources.
        LevelSfx_RegisterScriptSounds(w, w->aiSys->levelScripts.head);
    }

    // 58-60: closing.
    if (playMode == 2 && Game_BookEndManager && WorldLoad_has(w, kBitScene) &&
        !WorldLoad_isCutsceneType(w) && !WorldLoad_has(w, kLevelBitTitles) &&
        !WorldLoad_has(w, kBitQfrgIntro) && !WorldLoad_has(w, kBitQfrgOutro))
        BookEnds_LoadAssets(w);
    if (WorldLoad_has(w, kLevelBitTitles))
        CustomiserCharacters_ReserveBlock(w);
    w->loading = 0;
    w->SetLoaded(1);
    if (!Levels_IsStreamLoad()) {
        Levels_Current = Levels_LastAsked;
        Levels_Loading = -1;
    }
    WorldLoad_close(s);
}

void WorldInfo_Link(WorldInfo* world) {
    WorldInfo* w = world;
    if (!w || w->linked || !w->IsLoaded() || !w->level)
        return;
    w->linked = 1;
    // The borrowed sets' manager and scene entries.
    if (auto* sets = static_cast<ZuboSetCollection*>(w->zuboSets))
        sets->Link();
    // The level's manager: events only until its play start makes it
    // active.
    if (w->thingManager && g_thingMetaManager)
        g_thingMetaManager->AddEventManager(w->thingManager);
    // The GUI's reference to the level scene.
    if (w->levelScene && WorldLoad_has(w, kBitScene)) {
        char file[160];
        std::snprintf(file, sizeof(file), "%s.gsc", w->linkBaseName);
        GUI_PointSceneRef(file, w->levelScene);
    }
    // The scene entries: the scene-added event makes the scene's bodies,
    // each announced as created, tagged as the level's.
    RigidObjects_SetCreationTag(3);
    WorldLink_sceneEntries(w);
    {
        FrameworkLevelEventData record{};
        record.eventId = kLevelScenesLoadedEvent;
        record.channelMask = 0xFFFFFFFFu;
        record.managerId = -1;
        record.payload = reinterpret_cast<uintptr_t>(w->thingManager);
        record.levelFolder = w->levelDir;
        FrameworkSendEvent(kLevelScenesLoadedEvent, &record);
    }
    WorldLink_editorFile(w);
    // The level's lighting: its lighting layer came with its layer files.
    if (WorldLoad_has(w, kBitScene)) {
        WorldLoadSection section(w, "LoadLights");
        LoadLights(w, WorldLoad_has(w, kLevelBitTitles) ? "levels\\titles\\titles" : w->levelPath);
        WorldLoadSection scatter(w, "Scatter_Load");
        LevelScatter_Load(w);
    }
    RippleEffects_Link(w);
    if (w->font2 && !QoQFntBindMaterial(static_cast<QoQFnt*>(w->font2))) {
        QO_WARNING("level load: no material for the second font of \"%s\"; it has none",
                   w->levelPath);
        w->font2 = nullptr;
    }
    if (w->linkBigIcons && w->iconScene) {
        SceneAddRequest request{"BigIconScene",
                                "stuff\\icons\\icons_all.gsc",
                                w->iconScene,
                                nullptr,
                                kBigIconSceneFlags,
                                nullptr,
                                nullptr,
                                nullptr,
                                0.0f};
        g_levelEditor.AddScene(request);
    }
}

void WorldInfoLoadResetForTests() {
    g_testPoint = nullptr;
    WorldInfo_NullSceneCounter = 0;
    Game_InteractReachSq = kWorldInteractReachSq;
    Game_InteractReachSq2 = 2.0f * kWorldInteractReachSq;
    Game_CharRecordsEnabled = 1;
    WorldInfo_LastCharList = nullptr;
}
