/*
 * Loads and releases the data an area shares between its levels: its scenes, the models of its
 * character list and, when asked, the selected level. Game_StartAreaLoad chooses between doing the
 * work at once and posting it to the background runner; both ways go through AreaLoad_run, which
 * fills one arena with scenes first and characters behind them. Area_LoadingStage and
 * Area_DataReady tell pollers how far the load is. Area_LoadedIndex lets a repeated load skip what
 * is in place, until Area_Release frees it and rewinds the arena. The customiser functions instead
 * use a block of the level's arena and a job with a stop request.
 */
#include "game/flow/AreaLoad.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qoutil.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/Cheats.h"
#include "game/characters/gameobject.h"
#include "game/flow/AreaLoadSeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gameplay/CharMods.h"
#include "game/hud/HudSeams.h"
#include "game/levels/AreaList.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelStreaming.h"
#include "game/levels/LevelText.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/AreaProgress.h"
#include "game/progress/ProgressSeams.h"

#include <chrono>
#include <cstdio>
#include <cstring>

// The load moves the cursor up and Area_Release sets it back to the start, so what lies in the
// arena is given up together, not piece by piece.
constinit AreaArena Area_Arena = {};
// The area whose data is in place, -1 for none. The load steps compare with it to tell a fresh
// area from a repeat, so it changes only after they have run.
constinit int32_t Area_LoadedIndex = -1;
// Raised with release order as the load's last store: a poller that reads 1 with acquire order
// also sees the data written before it.
constinit std::atomic<int32_t> Area_DataReady{0};
constinit int32_t Area_LoadLevelAfter = 0;
constinit int32_t Area_LoadFlags[2] = {};
// 0 before the characters, 1 while the icon scenes load, 2 while the models load, 3 once the
// models are done or were already there.
constinit std::atomic<int32_t> Area_LoadingStage{0};
constinit uint8_t Game_StreamingOff = 0;
constinit float Area_DefragTime = 0.0f;
constinit QoScene* Area_Scene = nullptr;
constinit QoScene* Area_VehicleThingsScene = nullptr;
constinit QoScene* Area_IconScene = nullptr;
// -1 while the area scene is not entered in the level editor; Area_LinkScenes uses that to enter
// it just once.
constinit int32_t Area_SceneSlot = -1;
constinit float Area_LoadScreenSpring = 0.0f;
constinit int32_t Area_LoadScreenCharacter = -1;

constinit int32_t Game_BuilderArea = 0;
constinit int32_t Area_IsVehicle = 0;
constinit int32_t Area_IsDriving = 0;
constinit int32_t Area_IsFlying = 0;
constinit int32_t Area_IsFloating = 0;
constinit int32_t Area_IsHero = 0;
constinit int32_t Area_IsVillain = 0;
constinit int32_t Area_IsBonus = 0;
constinit int32_t Area_IsSuperBonus = 0;
constinit int32_t Area_IsVehicleNotBonus = 0;
constinit float Area_InteractionRange = kAreaRangeDefault;

// One entry more than the limit, so that the -1 end entry still fits behind a full list.
constinit AreaCharEntry AreaCharList[kAreaCharListMax + 1] = {{-1, 0, 0}};
constinit int32_t AreaCharList_Count = 0;
// Filled by AreaCharList_Add from the first entries of the list, one for each active player.
constinit int32_t Area_PlayerTypes[2] = {-1, -1};

constinit CustomiserBlock Customiser_Block = {};
// The handshake of the customiser load: Running goes up before the job is posted, the load polls
// StopRequest between models, and Completed goes up before Running comes down.
constinit std::atomic<int32_t> Customiser_StopRequest{0};
constinit std::atomic<int32_t> Customiser_Running{0};
constinit std::atomic<int32_t> Customiser_Completed{0};

namespace {

// The area's allocation context was pushed on the game pool by the last
// area load (and is popped once by the area's release).
constinit bool g_areaContextPushed = false;

// The area of the level the last load started from: the world that was
// current then, which a released level stops being as the load starts.
constinit const AreaData* g_areaLoadFromArea = nullptr;

// The customiser load's resource context and its type list (built once).
constinit ResourceCache* g_customiserContext = nullptr;
constinit CharModelRequest g_customiserList[kCustomiserTypes + 1] = {};
constinit bool g_customiserListBuilt = false;
// Polls of the unload step since completion was first seen (-1: not seen).
constinit int32_t g_customiserSeenPolls = -1;
constexpr int32_t kCustomiserReleaseAfterFrames = 4;

// The players whose entries record their types in the area character list.
int32_t AreaLoad_players() { return Player2_Active ? 2 : 1; }

// The type the player controls (-1 none).
int32_t AreaLoad_controlledType(int32_t player) {
    const GameObject* c = Player_GetCharacter(player);
    return c ? c->typeIndex : -1;
}

// A memory-report section on the area arena's cursor for its scope; not
// opened when its node would pass the arena's end.
using AreaLoadSection = QoMemSectionScope;

// A scene file loaded into [*cursor, end) on the boundary given, under a
// memory-report section named after the file; null when the file cannot be
// loaded or does not fit (the loader never passes end).
QoScene* AreaLoad_scene(const char* fileName, uintptr_t* cursor, uintptr_t end,
                        uintptr_t alignment) {
    const AreaLoadSection section(fileName, cursor, end);
    if (!QoArenaAlign(cursor, end, alignment))
        return nullptr;
    const QoAllocDesc desc = QoAllocatorArena(cursor, end);
    return QoSceneLoadFile(&desc, fileName, 0);
}

// Takes the address of the pointer so that it can be cleared: a second release then finds null and
// does not free the scene twice.
void AreaLoad_freeScene(QoScene** scene) {
    if (*scene)
        QoSceneFree(*scene);
    *scene = nullptr;
}

// Count and end entry are reset together, because some readers go by the count and others walk to
// the -1.
void AreaLoad_clearList() {
    AreaCharList_Count = 0;
    AreaCharList[0] = {-1, 0, 0};
    Area_PlayerTypes[0] = Area_PlayerTypes[1] = -1;
}

// Adds every entry of a -1 ended list with its own kind (or `kind` when it
// is not negative); entries whose kind meets skipKinds, or that the filter
// refuses, are left out.
void AreaLoad_addList(const AreaCharEntry* list, int32_t kind, uint8_t skipKinds = 0,
                      bool (*refuse)(int32_t type) = nullptr) {
    // A null list adds nothing, and the limit of 65536 entries stops the walk through a list that
    // has no -1 end.
    for (int32_t i = 0; list && list[i].type != -1 && i < 0x10000; ++i) {
        if ((list[i].kind & skipKinds) || (refuse && refuse(list[i].type)))
            continue;
        AreaCharList_Add(list[i].type, kind >= 0 ? kind : list[i].kind);
    }
}

void AreaLoad_addTypes(const int16_t* types, int32_t count, int32_t kind) {
    for (int32_t i = 0; i < count; ++i)
        AreaCharList_Add(types[i], kind);
}

// The set becomes the current list as it stands (at most 80 entries).
void AreaLoad_useSet(const AreaCharEntry* set) {
    // Entries are copied without AreaCharList_Add, so there is no duplicate check, no ordering,
    // and Area_PlayerTypes stays at -1 for both players.
    AreaLoad_clearList();
    while (set && set[AreaCharList_Count].type != -1 && AreaCharList_Count < kAreaCharListMax) {
        AreaCharList[AreaCharList_Count] = set[AreaCharList_Count];
        ++AreaCharList_Count;
    }
    AreaCharList[AreaCharList_Count] = {-1, 0, 0};
}

// The order group of an entry (-1: dropped); a kind-0 type with the list's
// type mark becomes kind 8.
int32_t AreaLoad_group(AreaCharEntry& e) {
    // Tested before the switch because it is a bit that can stand beside a kind, while the switch
    // compares the whole value.
    if (e.kind & kAreaCharFirst)
        return 0;
    switch (e.kind) {
        case kAreaCharPlayer:
        case kAreaCharStory:
            return 1;
        case kAreaCharExtra:
            return 2;
        case 0:
            // The new kind is written into the list entry itself, which is why the entry comes in
            // by reference.
            if (CharList_HasTypeMark(e.type)) {
                e.kind = kAreaCharExtra;
                return 2;
            }
            return 3;
        case kAreaCharAdventure:
            return 4;
        default:
            return -1;
    }
}

// Sorts by group and keeps the list's own order inside a group. Groups {3, 1, 3, 0} give the
// entries 3, 1, 0, 2. An entry of group -1 matches none of the five passes and so drops out, which
// can leave the list shorter.
void AreaLoad_order() {
    AreaCharEntry sorted[kAreaCharListMax];
    int32_t groups[kAreaCharListMax];
    // All groups are worked out before the copying, since AreaLoad_group can change an entry's
    // kind and the sorted copy has to carry the changed one.
    for (int32_t i = 0; i < AreaCharList_Count; ++i)
        groups[i] = AreaLoad_group(AreaCharList[i]);
    int32_t n = 0;
    for (int32_t g = 0; g <= 4; ++g)
        for (int32_t i = 0; i < AreaCharList_Count; ++i)
            if (groups[i] == g)
                sorted[n++] = AreaCharList[i];
    std::memcpy(AreaCharList, sorted, sizeof(AreaCharEntry) * size_t(n));
    AreaCharList_Count = n;
    AreaCharList[n] = {-1, 0, 0};
}

// Builds the list of the area load; false when the area's characters are
// already loaded and nothing is to load.
bool AreaLoad_buildCharacters(int32_t areaIndex, int32_t levelIndex) {
    AreaData* area = Areas_Get(areaIndex);
    LevelData* level = Levels_Get(levelIndex);
    int16_t types[kAreaCharListMax];
    // With playMode set the list is built afresh on each load, even for the area already loaded;
    // the early way out further down is for playMode 0 only.
    if (playMode != 0) {
        AreaLoad_clearList();
        // The inner call fills types while the arguments are evaluated, so the array is ready when
        // AreaLoad_addTypes starts to read it.
        AreaLoad_addTypes(types, Adventure_StageCharacters(levelIndex, types, 6),
                          kAreaCharAdventure);
        // A ready set replaces the stage characters just added, because AreaLoad_useSet clears the
        // list first; the other branches add behind them.
        if (const AreaCharEntry* ready = Levels_ReadyCharSet(areaIndex, levelIndex)) {
            AreaLoad_useSet(ready);
        } else if (level && (level->flags2 & kLevelFlag2BuiltByBuilder)) {
            const AreaData* main = Areas_FindByMainLevel(levelIndex);
            if (main)
                AreaLoad_addList(Areas_CharacterSet(main->index), -1, 0, CharList_IsExcluded);
        } else {
            // Can be set by the supply call below; entries of the level's own list with kind bit
            // 0x4 are then left out. It has to be read after that call.
            int32_t skipOwn = 0;
            if (level && (level->flags2 & (1u << 27)))
                AreaLoad_addTypes(types, Levels_SupplyCharacters(levelIndex, types, 8, &skipOwn),
                                  kAreaCharPlayer);
            AreaLoad_addList(Levels_CharacterList(levelIndex), -1, skipOwn ? 0x4 : 0);
        }
        return true;
    }
    if (const AreaCharEntry* ready = Levels_ReadyCharSet(areaIndex, levelIndex)) {
        AreaLoad_useSet(ready);
    } else if (Adventure_StageRunning()) {
        AreaLoad_addTypes(types, Adventure_StageCharacters(levelIndex, types, 6), 0);
    } else if (CharSelect_Pending) {
        // The vehicle pair is used in any vehicle area, and also outside bonus areas once two
        // vehicles are chosen. A bonus area without the vehicle flag takes the players' pair even
        // with a vehicle count of 2.
        const bool vehicle = area && (area->flags & kAreaFlagVehicle);
        const bool bonus = area && (area->flags & kAreaFlagBonus);
        const int32_t* pair = vehicle || (!bonus && CharSelect_VehicleCount >= 2)
                                  ? CharSelect_Vehicles
                                  : CharSelect_Players;
        AreaCharList_Build(pair[0], pair[1], areaIndex);
        CharSelect_Pending = 0;
    } else {
        // Game_StartAreaLoad put the stage back to 0, so it is raised to 3 here; the steps that
        // would raise it are skipped when this returns false.
        if (areaIndex == Area_LoadedIndex) {
            Area_LoadingStage.store(3, std::memory_order_release);
            return false;
        }
        AreaLoad_clearList();
        AreaLoad_addList(Areas_CharacterSet(areaIndex), -1);
    }
    return true;
}

// The area load's job: LoadAreaData with its flag for the area it was
// posted for.
struct AreaLoadJob {
    // Has to stay the first member: the callbacks receive a pointer to it and cast that back to
    // the whole record.
    QoBgProcJob job;
    int32_t flag;
    int32_t area;
    int32_t toWorldMap;  // the area change went to the world-map state
};

// Keeps the world that was current when the load was started, so the job does not depend on
// WorldInfo_Current at the time it runs. The job member comes first for the same cast as in
// AreaLoadJob.
struct CustomiserJob {
    QoBgProcJob job;
    WorldInfo* world;
};

// The body shared by the direct and the posted load. The area comes in as a parameter, but the
// selected level, playMode and Area_LoadLevelAfter are read when this runs, so a caller that posts
// it must have set them before.
void AreaLoad_run(int32_t flag, int32_t areaIndex, int32_t toWorldMap) {
    AreaData* area = Areas_Get(areaIndex);
    // The flag keeps pushes and pops in pairs: a second load without a release in between does not
    // push another context.
    if (!Game_BackgroundLoading && Game_Pool && !g_areaContextPushed) {
        Game_Pool->PushContext(area ? area->file : "Area(-1)");
        g_areaContextPushed = true;
    }
    QoProfileBegin("LoadAreaData");

    QoProfileBegin("ZUBOMemoryManager->Defrag()");
    const auto before = std::chrono::steady_clock::now();
    if (Game_Pool)
        Game_Pool->FlushBuckets();
    Area_DefragTime =
        std::chrono::duration<float>(std::chrono::steady_clock::now() - before).count();
    QoProfileEnd();

    {
        // The section closes with this block, so the level loaded further down is not counted as
        // area data. Scenes and characters share one cursor, which places the characters behind
        // the scenes.
        const AreaLoadSection section("AreaData", &Area_Arena.cursor, Area_Arena.end);
        if (flag && toWorldMap)
            WorldMap_StopIfShowing();
        LoadAreaData_AreaScenes(areaIndex, Area_Arena.end, &Area_Arena.cursor);
        LoadAreaData_Characters(areaIndex, g_gameFlow.selectedLevel, &Area_Arena.cursor,
                                Area_Arena.end);
        // Comes after both steps, as they compare with the old index. Set earlier, a fresh area
        // with playMode 0 would look loaded and its scenes would be skipped.
        if (playMode != 0 || !area || areaIndex != Area_LoadedIndex)
            Area_LoadedIndex = areaIndex;
    }

    // Loading the level before Area_DataReady is raised makes one wait cover both the area and the
    // level.
    if (Area_LoadLevelAfter) {
        Levels_LastAsked = g_gameFlow.selectedLevel;
        Levels_PreChange(0);
        Levels_LoadNextNow();
    }
    Area_DataReady.store(1, std::memory_order_release);
    QoProfileEnd();
}

void AreaLoad_jobRun(QoBgProcJob* job) {
    auto* j = reinterpret_cast<AreaLoadJob*>(job);
    AreaLoad_run(j->flag, j->area, j->toWorldMap);
}

// Runs after the job, or instead of it when the queue is drained at shut
// down: the pollers are not left waiting for a load that never runs.
void AreaLoad_jobComplete(QoBgProcJob* job) {
    // A started job has raised the word itself at the end of AreaLoad_run, so only one dropped
    // from the queue needs it here.
    if (!(job->flags.load() & kQoBgProcJobStarted))
        Area_DataReady.store(1, std::memory_order_release);
    delete reinterpret_cast<AreaLoadJob*>(job);
}

// The level change's job: a record of its own, so that the runner's queue
// takes it whenever it takes the area load posted before it.
struct LevelChangeJob {
    QoBgProcJob job;
};

void AreaLoad_levelChangeRun(QoBgProcJob*) { Levels_LoadNextNow(); }
void AreaLoad_levelChangeComplete(QoBgProcJob* job) {
    delete reinterpret_cast<LevelChangeJob*>(job);
}

// Posts the job; false when the runner's queue refuses it (the caller then
// runs the work at once).
bool AreaLoad_post(QoBgProcJob* job, const char* what) {
    // After true the record belongs to the runner, whose completion callback deletes it, perhaps
    // before this returns; the caller must not touch it again. After false it is still the
    // caller's to run and delete.
    if (bgProcPost(job))
        return true;
    QO_WARNING("%s could not be posted to the background runner: it runs at once", what);
    return false;
}

void AreaLoad_postLevelChange() {
    // The flags start at 0. The work and its clean-up are separate callbacks, so the record is
    // freed even if the job is dropped without running.
    auto* j = new LevelChangeJob{{AreaLoad_levelChangeRun, AreaLoad_levelChangeComplete, {0}}};
    if (!AreaLoad_post(&j->job, "The level change")) {
        Levels_LoadNextNow();
        delete j;
    }
}

// Has to run before AreaLoad_classify, which raises words such as Area_IsVehicle but does not
// lower them: a vehicle area's values would otherwise last into the next area.
void AreaLoad_clearClassification() {
    Area_IsVehicle = Area_IsDriving = Area_IsFlying = Area_IsFloating = 0;
    Area_IsHero = Area_IsVillain = Area_IsBonus = Area_IsSuperBonus = 0;
    Area_IsVehicleNotBonus = 0;
    Cheats_VehicleArea = 0;
    Area_InteractionRange = kAreaRangeDefault;
}

void AreaLoad_classify(const AreaData& area) {
    if (area.flags & kAreaFlagVehicle) {
        Area_IsVehicle = 1;
        // Exactly one of the three is set in a vehicle area: flying wins over floating, and an
        // area with neither flag counts as driving.
        if (area.flags & kAreaFlagFlyingVehicle)
            Area_IsFlying = 1;
        else if (area.flags & kAreaFlagFloatingVehicle)
            Area_IsFloating = 1;
        else
            Area_IsDriving = 1;
        Area_InteractionRange = kAreaRangeVehicle;
    }
    // An area that carries both flags counts as a hero area only.
    if (area.flags & kAreaFlagHero)
        Area_IsHero = 1;
    else if (area.flags & kAreaFlagVillain)
        Area_IsVillain = 1;
    if (area.flags & kAreaFlagBonus)
        Area_IsBonus = 1;
    if (area.flags & kAreaFlagSuperBonus)
        Area_IsSuperBonus = 1;
    Area_IsVehicleNotBonus = Area_IsVehicle && !Area_IsBonus;
    // The cheats read their own copy of the vehicle-area word.
    Cheats_VehicleArea = Area_IsVehicle;
}

// The loading screen's character: the area's boss (none in a villain area
// in free play); in free play coming from a hub level outside bonus areas,
// a player's character (one of the two at random when both play).
int32_t AreaLoad_screenCharacter(const AreaData* area) {
    // Starts from the boss and is replaced only if a player has a type: with both players at -1
    // the value chosen here stays.
    int32_t character = area ? area->bossCharacter : -1;
    if (area && (area->flags & kAreaFlagVillain) && freePlay)
        character = -1;
    const bool fromHub = playedLevel && (playedLevel->flags & kLevelFlagHub);
    if (freePlay && fromHub && !(area && (area->flags & kAreaFlagBonus))) {
        const int32_t first = AreaLoad_controlledType(0);
        const int32_t second = Player2_Active ? AreaLoad_controlledType(1) : -1;
        // Bit 8 of the random value decides: 0x0100 picks the second player's type, 0x00FF the
        // first's.
        if (first != -1 && second != -1)
            character = (Rand16() >> 8) & 1 ? second : first;
        else if (first != -1 || second != -1)
            character = first != -1 ? first : second;
    }
    return character;
}

void AreaLoad_prepareLoadingScreen(AreaData* area) {
    Area_LoadScreenCharacter = AreaLoad_screenCharacter(area);
    LoadScreen_SetCamera(0.75f);
    LoadScreen_RestoreSfxVolume();
    if (area && (area->flags & (kAreaFlagHero | kAreaFlagVillain)) && area->nameText)
        LoadScreen_PreloadAreaSounds(area);
    LoadScreen_StartAreaMusic();
}

void AreaLoad_postAreaLoad(int32_t area, int32_t toWorldMap) {
    auto* j = new AreaLoadJob{{AreaLoad_jobRun, AreaLoad_jobComplete, {0}}, 1, area, toWorldMap};
    // A refused job runs on the calling thread, and the record is deleted by hand because its
    // completion callback is not called then.
    if (!AreaLoad_post(&j->job, "The area load")) {
        AreaLoad_run(1, area, toWorldMap);
        delete j;
    }
}

const CharModelRequest* AreaLoad_customiserList() {
    if (!g_customiserListBuilt) {
        int32_t n = 0;
        // Names count from 1 with two digits, so 3 gives Tavi_Customisable_03. A name that is not
        // found leaves no gap, so an entry's place in the list need not match its number.
        for (int32_t i = 1; i <= kCustomiserTypes; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Tavi_Customisable_%02d", int(i));
            const int32_t type = CharList_FindByName(name);
            // The request holds the type in 16 bits; a larger value would turn into another type.
            if (type >= 0 && type <= INT16_MAX)
                g_customiserList[n++] = {int16_t(type), 1, 0};
        }
        g_customiserList[n] = {-1, 0, 0};
        g_customiserListBuilt = true;
    }
    return g_customiserList;
}

void AreaLoad_customiserRun(QoBgProcJob* job) {
    CustomiserCharacters_LoadCharacterModels(reinterpret_cast<CustomiserJob*>(job)->world,
                                             &Customiser_StopRequest);
}

// Completion first, so that the unload step never sees neither flag while
// the characters still wait for their release.
void AreaLoad_customiserComplete(QoBgProcJob* job) {
    Customiser_Completed.store(1, std::memory_order_release);
    Customiser_Running.store(0, std::memory_order_release);
    delete reinterpret_cast<CustomiserJob*>(job);
}

}  // namespace

void Area_SetArena(uintptr_t start, uintptr_t end) {
    // An end below the start gives an empty arena: start 0x2000 with end 0x1000 is kept as 0x2000
    // to 0x2000, so the room left cannot wrap round to a huge number.
    Area_Arena = {start, start, end < start ? start : end};
}

// 0 means the selected level is already there, 1 that the area may not use two worlds and its
// level is loaded in any case, 2 that the level is missing in an area that may. Game_StartAreaLoad
// only asks whether the answer is 0.
int32_t Area_LevelLoadKind(int32_t area) {
    if (!Areas_MayUseTwoWorlds(area))
        return 1;
    const int32_t selected = g_gameFlow.selectedLevel;
    if (Levels_Current == selected)
        return 0;
    // Levels_Current can differ from the selected level while the current world already holds it;
    // that counts as loaded too, provided the area matches.
    const WorldInfo* world = WorldInfo_Current;
    if (area == Area_LoadedIndex && world && world->IsLoaded() && world->levelIndex == selected)
        return 0;
    return 2;
}

// Starts the load of currentAreaIndex and returns how it goes on: 1 for one job behind a loading
// screen, 2 for an area job followed by a level job, 9 when the load was run before returning. A
// job that the queue refuses has also run by then, with 1 or 2 still returned.
int32_t Game_StartAreaLoad() {
    // A released level is the current world no more: the load starting here
    // may take its record, and the loading screen's frames, which run beside
    // that load, find no current world until the next level is entered.
    g_areaLoadFromArea = WorldInfo_Current ? WorldInfo_Current->area : nullptr;
    // The area is noted above first, since AreaCharList_Build may still need to know whether the
    // player came from a hub once this pointer is gone.
    if (WorldInfo_Current && !WorldInfo_Current->inUse)
        WorldInfo_Current = nullptr;
    const int32_t areaIndex = currentAreaIndex;
    AreaData* area = Areas_Get(areaIndex);
    if (playMode != 0 || !area || areaIndex != Area_LoadedIndex)
        Levels_PrepareAreaSet(areaIndex);

    Game_BuilderArea =
        playMode == 0 && !Game_HubAreaEntry && area && (area->flags & kAreaFlagBuilder) ? 1 : 0;

    AreaLoad_clearClassification();
    // The progress words go down before any job is posted. Lowered later, they could wipe out the
    // result of a job that has already finished.
    Area_DataReady.store(0, std::memory_order_release);
    Area_LoadingStage.store(0, std::memory_order_release);
    Area_LoadLevelAfter = 0;
    Area_LoadFlags[0] = Area_LoadFlags[1] = 0;
    Area_LoadScreenSpring = 0.0f;
    if (area)
        AreaLoad_classify(*area);

    const bool synchronous = playMode == 0 && area && areaIndex == Area_LoadedIndex;
    const bool loadLevel = Area_LevelLoadKind(areaIndex) != 0;
    const bool background = Game_BackgroundJobsAllowed();

    // The area is in place and only its level is missing. Area_LoadLevelAfter stays 0 on this path
    // because the level change is a step of its own; with 1 the area load would load the level as
    // well.
    if (areaIndex == Area_LoadedIndex && loadLevel) {
        const int32_t selected = g_gameFlow.selectedLevel;
        Levels_LastAsked = selected;
        Levels_Loading = selected;
        if (background) {
            AreaLoad_postAreaLoad(areaIndex, 0);
            AreaLoad_postLevelChange();
            return 2;
        }
        LoadAreaData(0);
        Levels_LoadNextNow();
        return 9;
    }
    // Fresh areas, and every load with playMode set, that get this far go to the background when
    // jobs are allowed.
    if (!synchronous && background) {
        AreaLoad_prepareLoadingScreen(area);
        // Set before the post, because the job may start at once and reads this word.
        Area_LoadLevelAfter = 1;
        Game_AreaLoadScreen = 1;
        AreaLoad_postAreaLoad(areaIndex, 1);
        return 1;
    }
    // Reached when background jobs are not allowed, or with playMode 0 when the area and its level
    // are both in place. AreaLoad_run still goes through the level step.
    Area_LoadLevelAfter = 1;
    LoadAreaData(0);
    Fade_SetLevel(1.0f);
    return 9;
}

// A non-zero flag posts the load and returns; zero finishes it before returning. Either way the
// world map is not stopped, as that takes the third argument that only Game_StartAreaLoad passes
// as 1.
void LoadAreaData(int32_t flag) {
    if (flag)
        AreaLoad_postAreaLoad(currentAreaIndex, 0);
    else
        AreaLoad_run(0, currentAreaIndex, 0);
}

// Loads nothing for the area already in place while playMode is 0, so its scene pointers stay
// valid. With no such area the area's set collection is emptied instead.
void LoadAreaData_AreaScenes(int32_t areaIndex, uintptr_t arenaEnd, uintptr_t* cursor) {
    QoProfileBegin("LoadAreaData_AreaScenes");
    AreaData* area = Areas_Get(areaIndex);
    if (!area) {
        ZuboSetCollection_EmptyAreaSets();
    } else if (areaIndex != Area_LoadedIndex || playMode != 0) {
        char name[256];
        std::snprintf(name, sizeof name, "levels\\%s\\%s.gsc", area->dir, area->file);
        // Entered in the level editor by Area_LinkScenes, on the main thread.
        Area_Scene = AreaLoad_scene(name, cursor, arenaEnd, 1);
        std::snprintf(name, sizeof name, "levels\\%s\\ZuboSets.txt", area->dir);
        {
            // The braces end this section before the next scene file opens its own.
            const AreaLoadSection section(name, cursor, arenaEnd);
            ZuboSetCollection_AreaLoad(name, cursor, arenaEnd);
        }
        if (area->flags & (kAreaFlagVehicle | kAreaFlagBonus))
            Area_VehicleThingsScene =
                AreaLoad_scene("stuff\\vehicle_things.gsc", cursor, arenaEnd, 4);
        if (area->flags & kAreaFlagHub) {
            const int32_t group = QoMtlSetCreateGroup(0);
            Area_IconScene = AreaLoad_scene("stuff\\icons\\icons_all.gsc", cursor, arenaEnd, 64);
            if (group != -1)
                QoMtlSetCreateGroup(group);
        }
    }
    QoProfileEnd();
}

void LoadAreaData_Characters(int32_t area, int32_t selectedLevel, uintptr_t* cursor,
                             uintptr_t arenaEnd) {
    QoProfileBegin("LoadAreaData_Characters");
    // On false the icons, models and character scenes from the last load are kept, and the stage
    // is already 3.
    if (AreaLoad_buildCharacters(area, selectedLevel)) {
        {
            const AreaLoadSection section("IconScenes_Load", cursor, arenaEnd);
            Area_LoadingStage.store(1, std::memory_order_release);
            IconScenes_Load(AreaCharList);
            Area_LoadingStage.store(2, std::memory_order_release);
        }
        {
            const AreaLoadSection section("LoadAreaData_LoadCharacterModels", cursor, arenaEnd);
            CharModelRequest requests[kAreaCharListMax + 1];
            // Runs up to and including the count, so the -1 end entry is copied too; requests has
            // the extra place for it.
            for (int32_t i = 0; i <= AreaCharList_Count; ++i)
                requests[i] = {AreaCharList[i].type, 1, 0};
            // Tested before subtracting, since the values are unsigned: a cursor of 0x5000 with an
            // end of 0x4000 gives 0 and not a huge size. The call takes 32 bits, so more room than
            // INT32_MAX is cut to that.
            const uintptr_t room = *cursor < arenaEnd ? arenaEnd - *cursor : 0;
            APILoadCharacterModels(nullptr, requests, 1, cursor,
                                   room > uintptr_t(INT32_MAX) ? INT32_MAX : int32_t(room), 1, 0, 0,
                                   nullptr);
            // Stage 3 speaks for the models only: the character scenes load after it, so a reader
            // that needs everything has to wait for Area_DataReady.
            Area_LoadingStage.store(3, std::memory_order_release);
        }
        {
            const AreaLoadSection section("CharScenes_AreaLoad", cursor, arenaEnd);
            CharScenes_AreaLoad(AreaCharList);
        }
        if (Areas_Get(area))
            Levels_RegisterAreaSecondSet(area);
    }
    QoProfileEnd();
}

// Returns 1 when the type was added, 0 when it is out of the 16-bit range, already listed, or the
// list is full. The first kind given to a type stays: a type added as a player and later as an
// extra keeps the player kind, so callers add in order of importance.
int32_t AreaCharList_Add(int32_t type, int32_t kind) {
    if (type < 0 || type > INT16_MAX || AreaCharList_Count >= kAreaCharListMax)
        return 0;
    for (int32_t i = 0; i < AreaCharList_Count; ++i)
        if (AreaCharList[i].type == type)
            return 0;
    // Whatever is added first counts as the players' types: with one player only the first entry
    // is recorded, with two the first two.
    if (AreaCharList_Count < AreaLoad_players())
        Area_PlayerTypes[AreaCharList_Count] = type;
    AreaCharList[AreaCharList_Count++] = {int16_t(type), 1, uint8_t(kind)};
    // Rewritten after each addition, so the list is properly ended at any moment.
    AreaCharList[AreaCharList_Count] = {-1, 0, 0};
    return 1;
}

// Fills the list in the numbered steps below and sorts it last. Since AreaCharList_Add refuses
// duplicates, a type found in several sources keeps the kind from the earliest step.
void AreaCharList_Build(int32_t player1Type, int32_t player2Type, int32_t areaIndex) {
    AreaLoad_clearList();
    const AreaData* area = Areas_Get(areaIndex);
    const bool vehicle = area && (area->flags & kAreaFlagVehicle);
    const bool bonus = area && (area->flags & kAreaFlagBonus);
    // Without a first choice the second is dropped as well.
    if (player1Type == -1)
        player2Type = -1;
    const int32_t given[2] = {player1Type, player2Type};
    const int32_t players = AreaLoad_players();
    int16_t types[kAreaCharListMax];

    // 1. The players' characters (in a vehicle bonus area with the
    // selectable ones of the bonus vehicle class).
    for (int32_t p = 0; p < players; ++p) {
        // A missing choice falls back to the type that player controls. In a vehicle bonus area -1
        // is passed on instead and refused by AreaCharList_Add, leaving the place to the
        // selectable vehicles.
        const int32_t type =
            given[p] != -1 || (vehicle && bonus) ? given[p] : AreaLoad_controlledType(p);
        AreaCharList_Add(type, kAreaCharPlayer);
    }
    if (vehicle && bonus)
        AreaLoad_addTypes(types, CharList_SelectableOfClass(0x4000000, types, kAreaCharListMax), 0);
    // Exactly one entry means there is nothing to choose between, so it becomes the vehicle choice
    // that step 3 tests.
    if (AreaCharList_Count == 1)
        Party_VehicleChoice = AreaCharList[0].type;

    // 2. The area's own set, unless the arcade entry leaves it out.
    const AreaData* from = WorldInfo_Current ? WorldInfo_Current->area : g_areaLoadFromArea;
    // The area comes from the note of Game_StartAreaLoad when the level left is no longer current.
    // The entry flags are asked for only if this holds.
    const bool arcadeHub = Arcade_On && from && (from->flags & kAreaFlagHub);
    if (!(arcadeHub && (Arcade_CurrentEntryFlags() & 0x8)))
        AreaLoad_addList(Areas_CharacterSet(areaIndex), -1);

    // 3. The unlocked extras' characters, or in vehicle areas the vehicle
    // choice tested and the area's vehicles.
    if (!vehicle) {
        AreaLoad_addTypes(types, Extras_UnlockedCharacters(types, kAreaCharListMax),
                          kAreaCharExtra);
    } else {
        const int32_t choice = Party_VehicleChoice;
        // The choice has to exist, belong to the class for this sort of area and be available;
        // otherwise the first player's given or controlled type takes its place.
        if (choice == -1 || !CharList_HasClass(choice, bonus ? 0x4000000u : 0x2000u) ||
            !CharList_IsAvailable(choice))
            Party_VehicleChoice = player1Type != -1 ? player1Type : AreaLoad_controlledType(0);
        if (!bonus)
            AreaLoad_addList(Areas_VehicleList(areaIndex), 0);
    }

    // 4. The story state's characters.
    AreaLoad_addTypes(types, Story_AvailableCharacters(types, 16), kAreaCharStory);
    // Comes last because it drops entries of unknown kinds and moves others, while the steps above
    // rely on the order of adding for Area_PlayerTypes.
    AreaLoad_order();
}

void Area_Release() {
    CharRecords_ReleaseResources();
    // With playMode 0, no area change and the same area next, the area's data stays, and the next
    // load finds it through Area_LoadedIndex.
    if (playMode != 0 || areaChanged || nextAreaIndex != Area_LoadedIndex) {
        // The records of the levels of the area left go with it, unless the
        // area keeps them.
        if (AreaData* left = Areas_Get(Area_LoadedIndex))
            if (!(left->flags & kAreaFlagKeepProgress))
                Progress_ReleaseArea(left);
        // The players' running type swaps end with the area.
        CharMods_Clear();
        CharModels_Unload(nullptr, 1);
        IconSets_Free();
        CharScenes_AreaFree();
        AreaLoad_freeScene(&Area_IconScene);
        AreaLoad_freeScene(&Area_Scene);
        AreaLoad_freeScene(&Area_VehicleThingsScene);
        ZuboSetCollection_AreaFree();
        if (Area_SceneSlot != -1)
            g_levelEditor.RemoveScene(Area_SceneSlot, nullptr);
        Area_SceneSlot = -1;
        // The further release: the arena, the list and the record of the
        // loaded area.
        Area_Arena.cursor = Area_Arena.start;
        AreaLoad_clearList();
        // Only now, since the progress release above looks the area up by this index. At -1 the
        // next load of the same area starts afresh.
        Area_LoadedIndex = -1;
        Area_LoadingStage.store(0, std::memory_order_release);
        Area_DataReady.store(0, std::memory_order_release);
    }
    // Done even when the area's data is kept. The flag goes down with the pop, so the next
    // AreaLoad_run pushes a new context.
    if (!Game_BackgroundLoading && g_areaContextPushed && Game_Pool) {
        Game_Pool->PopContext(false, false);
        g_areaContextPushed = false;
    }
}

void Area_LinkScenes() {
    const AreaData* area = Areas_Get(Area_LoadedIndex);
    // The slot test makes repeated calls harmless for the scene: it is entered once, until
    // Area_Release puts the slot back to -1.
    if (Area_Scene && Area_SceneSlot == -1 && area) {
        char name[256];
        std::snprintf(name, sizeof name, "levels\\%s\\%s.gsc", area->dir, area->file);
        SceneAddRequest request = {};
        request.name = "Area Scene";
        request.file = name;
        request.scene = Area_Scene;
        Area_SceneSlot = g_levelEditor.AddScene(request);
    }
    if (ZuboSetCollection_Area)
        ZuboSetCollection_Area->Link();
}

// ---------------------------------------------------------------------------
// The customiser characters

void CustomiserCharacters_ReserveBlock(WorldInfo* world) {
    // Cleared first, so any early return leaves a block without a world, which
    // CustomiserCharacters_LoadCharacterModels turns down.
    Customiser_Block = {};
    if (!world)
        return;
    // Works on a copy, so a failed try leaves the level arena as it was. On success the padding
    // goes too: a cursor of 0x1008 gives a block from 0x1010.
    uintptr_t start = world->arenaCursor;
    if (!QoArenaAlign(&start, world->arenaEnd, 16) ||
        world->arenaEnd - start < kCustomiserBlockSize) {
        QO_WARNING("no room for the customiser block (0x%x bytes) in the level arena",
                   unsigned(kCustomiserBlockSize));
        return;
    }
    world->arenaCursor = start + kCustomiserBlockSize;
    Customiser_Block = {start, start, start + kCustomiserBlockSize, world};
}

void CustomiserCharacters_LoadCharacterModels(WorldInfo* world,
                                              const std::atomic<int32_t>* stopRequest) {
    // Frees an earlier load first, which also sets the block's cursor back to its start.
    CustomiserCharacters_Release();
    CustomiserBlock& block = Customiser_Block;
    // The size test holds only while the temporary part is joined to the block, as it is before
    // and after each load.
    if (!world || block.world != world || block.end - block.start != kCustomiserBlockSize)
        return;
    QoProfileBegin("CustomiserCharacters_LoadCharacterModels");
    // Splits the block: the models get the lower part, and the top kCustomiserTempSize bytes serve
    // as temporary memory. Lowering the end keeps the models from running into it.
    block.end -= kCustomiserTempSize;
    uintptr_t tempCursor = block.end;
    uintptr_t tempEnd = block.end + kCustomiserTempSize;
    {
        // Lives only to the closing brace, while g_customiserContext outlives it; the context's
        // pakPool therefore has to point elsewhere before the block ends.
        MemoryManager temp("Customiser Characters Temporary Character Memory");
        temp.SetRegion(&tempCursor, &tempEnd);
        temp.Init();
        g_customiserContext = ResourceCache::Create(
            &g_resourceLoader, "Customiser characters resource context", nullptr, nullptr, &temp);
        const CharModelRequest* list = AreaLoad_customiserList();
        for (int32_t i = 0; world->charModels && list[i].typeId != -1; ++i) {
            // Asked between models, so a stop waits for at most the one being loaded. Those
            // already loaded stay until the release.
            if (stopRequest && stopRequest->load(std::memory_order_acquire))
                break;
            // A list of one model and its end entry: loading them one by one is what gives the
            // stop request its chance.
            const CharModelRequest one[2] = {list[i], {-1, 0, 0}};
            if (!APILoadCharacterModels(world->charModels, one, 3, &block.cursor,
                                        int32_t(block.end - block.cursor), 1, 0, 0, nullptr))
                break;
        }
        // The context lets go of the temporary memory.
        if (g_customiserContext)
            g_customiserContext->pakPool = g_customiserContext->dataPool;
    }
    // Only after the temporary manager is gone, because this clears the memory it worked in.
    std::memset(reinterpret_cast<void*>(block.end), 0, kCustomiserTempSize);
    // Joins the temporary part to the block again; without this the size test at the top would
    // refuse the next load.
    block.end += kCustomiserTempSize;
    QoProfileEnd();
}

void CustomiserCharacters_StartLoad() {
    WorldInfo* world = WorldInfo_Current;
    // Cleared before the job exists, since a request left from the last unload would end the new
    // load before its first model.
    Customiser_StopRequest.store(0, std::memory_order_release);
    Customiser_Running.store(1, std::memory_order_release);
    auto* j = new CustomiserJob{{AreaLoad_customiserRun, AreaLoad_customiserComplete, {0}}, world};
    if (!AreaLoad_post(&j->job, "The customiser load")) {
        // When the post is refused both callbacks are called by hand. The second one sets the
        // flags and deletes the record, so there is no delete here.
        AreaLoad_customiserRun(&j->job);
        AreaLoad_customiserComplete(&j->job);
    }
}

// Unloads the models before the resource context goes. Without a block there are no models to
// unload, and the cursor is simply set to the start.
void CustomiserCharacters_Release() {
    CustomiserBlock& block = Customiser_Block;
    if (block.world && block.world->charModels)
        CharModels_Unload(block.world->charModels, 3);
    if (g_customiserContext)
        ResourceCache::DestroyEntry(&g_resourceLoader, &g_customiserContext);
    block.cursor = block.start;
}

// To be called repeatedly until it returns true, which means no load is running and none waits for
// its release. A running load is asked to stop and the answer is false until its job has
// completed.
bool CustomiserCharacters_UnloadStep() {
    if (Customiser_Running.load(std::memory_order_acquire)) {
        Customiser_StopRequest.store(1, std::memory_order_release);
        return false;
    }
    if (Customiser_Completed.load(std::memory_order_acquire)) {
        // The counter starts at -1, so the first five polls that see completion bring it to 0 to
        // 4. The sixth makes it 5, releases the characters, and returns true in the same call.
        if (++g_customiserSeenPolls > kCustomiserReleaseAfterFrames) {
            CustomiserCharacters_Release();
            g_customiserSeenPolls = -1;
            Customiser_Completed.store(0, std::memory_order_release);
        }
    }
    return !Customiser_Completed.load(std::memory_order_acquire);
}

// Forgets the scenes, the customiser context and a pushed pool context without freeing or popping
// them, so a test that made them has to release them first.
void AreaLoadResetForTests() {
    Area_Arena = {};
    g_areaLoadFromArea = nullptr;
    Area_LoadedIndex = -1;
    Area_DataReady.store(0);
    Area_LoadLevelAfter = 0;
    Area_LoadFlags[0] = Area_LoadFlags[1] = 0;
    Area_LoadingStage.store(0);
    Game_StreamingOff = 0;
    Area_DefragTime = 0.0f;
    Area_Scene = Area_VehicleThingsScene = Area_IconScene = nullptr;
    Area_SceneSlot = -1;
    Area_LoadScreenSpring = 0.0f;
    Area_LoadScreenCharacter = -1;
    Game_BuilderArea = 0;
    AreaLoad_clearClassification();
    AreaLoad_clearList();
    Customiser_Block = {};
    Customiser_StopRequest.store(0);
    Customiser_Running.store(0);
    Customiser_Completed.store(0);
    g_areaContextPushed = false;
    g_customiserContext = nullptr;
    // The entries stay, but the next use looks the names up again and writes over them.
    g_customiserListBuilt = false;
    g_customiserSeenPolls = -1;
}
