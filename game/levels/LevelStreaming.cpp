#include "game/levels/LevelStreaming.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/characters/PlayerSlots.h"
#include "game/cutscenes/CutsceneListSeams.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/levels/AreaList.h"
#include "game/levels/LevelChange.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelText.h"
#include "game/levels/leveldata.h"
#include "game/progress/ProgressSeams.h"
#include "platform/os.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

constinit int32_t Levels_StreamingEnabled = 1;
constinit int32_t Levels_StreamingDebugOff = 0;
constinit int32_t Levels_StreamingDebugText = 0;
constinit int32_t Levels_Predicted = -1;
constinit int32_t Levels_ForcedNext = -1;
constinit int32_t Levels_HubStreamBlock = 0;
constinit int32_t Levels_PredictHoldWords[2] = {};
constinit std::atomic<float> Levels_LoadProgress{0.0f};
constinit std::atomic<int32_t> Levels_LoadNextJobCalls{0};
constinit std::atomic<int32_t> Levels_LoadNextJobOnRunner{-1};
constinit int32_t Levels_StreamingSplitKind = -1;
constinit StreamingSplitFinder Levels_StreamingSplitFind = nullptr;

namespace {

// 1 from the start of a background load until its job has ended; the main
// thread clears it to cancel a job still waiting in the queue.
constinit std::atomic<int32_t> g_streamJob{0};
// The load the job runs (tests replace it).
constinit LevelLoadFn g_load = WorldInfo_Load;
// Set on the job thread while it runs a background load.
thread_local bool t_streamLoad = false;
// The record the last load filled, published by the loader (a release
// store once the record is whole) and taken by the main thread (an acquire
// load); null when none waits.
constinit std::atomic<WorldInfo*> g_loadedWorld{nullptr};
// The test runs' streamed level (QO_STREAM_LEVEL) has been looked for.
constinit bool g_streamTestLevelRead = false;

// The test runs' level changes (QO_CHANGE_LEVEL): the entries, how many,
// the next one, the frames of level play counted for it and whether the
// level being played may still fire it (one entry per level play).
struct StreamingTestChange {
    int32_t frame;
    int32_t level;
};
constinit StreamingTestChange g_streamTestChanges[kLevelsTestChangesMax] = {};
constinit int32_t g_streamTestChangeCount = 0;
constinit int32_t g_streamTestChangeNext = 0;
constinit int32_t g_streamTestChangeClock = 0;
constinit bool g_streamTestChangeArmed = false;
constinit bool g_streamTestChangesRead = false;

// The bobbing periods of the debug texts (seconds), their swing and the
// vertical base.
constexpr float kBobPeriodX = 0.479f;
constexpr float kBobPeriodY = 0.43f;
constexpr float kBobSwing = 0.035f;
constexpr float kBobBaseY = -0.745f;
constexpr uint8_t kLoadingColour[4] = {255, 255, 255, 128};
constexpr uint8_t kAbortingColour[4] = {255, 64, 64, 128};

int32_t Streaming_levelArea(int32_t levelIndex) {
    const LevelData* level = Levels_Get(levelIndex);
    return level ? level->areaIndex : -1;
}

// Step 2 of the update: the world may stream at all.
bool Streaming_allowed(const WorldInfo* world) {
    if (!world || !world->area || !Areas_MayUseTwoWorlds(world->areaIndex))
        return false;
    if (nextLevel || Mission_GetActive())
        return false;
    return !(world->level && LevelData_HasFlag(world->level, kLevelBitHub) &&
             Levels_HubStreamBlock != 0);
}

// The area of a predicted level: the area that lists it as a guest, else
// its own.
int32_t Streaming_predictionArea(int32_t levelIndex) {
    if (const AreaData* guest = Areas_FindByGuestLevel(levelIndex))
        return guest->index;
    return Streaming_levelArea(levelIndex);
}

// Step 3 of the prediction: the level's cut-scenes; -2 when none decides.
int32_t Streaming_cutscenePrediction(WorldInfo* world) {
    const int32_t current = world->levelIndex;
    const int32_t area = Streaming_levelArea(current);
    for (const LevelCutscene* c = CutsceneList_First(world); c; c = CutsceneList_Next(world, c)) {
        if ((c->flags & kCutsceneFlagHoldsPrediction) && Levels_PredictHoldWords[0] == 0 &&
            Levels_PredictHoldWords[1] != 0)
            return -1;
        if (c->destinationLevel != -1 && c->destinationLevel != current &&
            Levels_Get(c->destinationLevel) && Streaming_levelArea(c->destinationLevel) == area) {
            return c->destinationLevel;
        } else if (c->destinationDoor && c->destinationDoor[0]) {
            const int32_t to = Door_DestinationLevel(Doors_FindByName(world, c->destinationDoor));
            if (to != -1 && to != current && Streaming_levelArea(to) == world->areaIndex)
                return to;
        }
    }
    return -2;
}

float Streaming_bob(float time, float period) {
    float phase = std::fmod(time, period);
    if (phase < 0.0f)
        phase += period;
    return std::sin(phase / period * 6.2831855f) * kBobSwing;
}

void Streaming_print(const char* format, const LevelData* level, float time,
                     const uint8_t* colour) {
    char text[160];
    std::snprintf(text, sizeof(text), format, level->file);
    ApiText_PrintA128(text, Streaming_bob(time, kBobPeriodX),
                      Streaming_bob(time, kBobPeriodY) + kBobBaseY, 1.0f, 0.3f, 0.3f, 0, 0,
                      colour[0], colour[1], colour[2]);
}

bool Streaming_onRunner() { return plat::os::currentThreadId() == bgProcThreadId(); }

// A test run of the game names a level to load in the background beside
// the level it plays (QO_STREAM_LEVEL=<level file>): it stands as the
// forced prediction from the first streaming update on.
void Streaming_readTestLevel() {
    if (g_streamTestLevelRead)
        return;
    g_streamTestLevelRead = true;
    const char* name = std::getenv("QO_STREAM_LEVEL");
    int32_t index = -1;
    if (name && *name && Levels_FindByName(name, &index) && index >= 0)
        Levels_ForcedNext = index;
}

// A test-run level change refused: the warning names the variable and the
// reason; nothing of the value is kept.
int32_t Streaming_refuseTestChanges(const char* reason, const char* entry, int32_t length) {
    QO_WARNING("QO_CHANGE_LEVEL: %s in \"%.*s\"; no level changes", reason, int(length), entry);
    g_streamTestChangeCount = 0;
    return -1;
}

// No job queued on the background runner, none running.
bool Streaming_runnerIdle() { return QoJobGetCurrent() == nullptr && bgProcQueuedCount() == 0; }

// Whether the load may fill the record. A level being played is never
// overwritten; a level that was entered (linked) gives back what it holds on
// the main thread only: the main thread does that now, the runner refuses.
bool Streaming_targetFree(WorldInfo* target, int32_t requested) {
    const LevelData* level = Levels_Get(requested);
    const char* name = level ? level->file : "?";
    if (target->inUse) {
        QO_WARNING("level load: \"%s\" would replace the level being played; not loaded", name);
        return false;
    }
    if (!target->linked)
        return true;
    if (Streaming_onRunner()) {
        QO_WARNING(
            "level load: the record of \"%s\" still holds an entered level; \"%s\" is not "
            "loaded",
            target->levelPath, name);
        return false;
    }
    WorldInfo_DropPooled(target);
    return true;
}

// Main thread: aborts the stream job. Should the job have ended meanwhile,
// the flag is taken back (the job clears it at its end otherwise), so that
// it never outlives the job and stops the loads after it.
void Streaming_abortJob() {
    Levels_SetAbort(1);
    if (g_streamJob.load() == 0)
        Levels_SetAbort(0);
}

}  // namespace

int32_t Levels_ParseTestChanges(const char* text) {
    g_streamTestChangesRead = true;
    g_streamTestChangeCount = 0;
    g_streamTestChangeNext = 0;
    g_streamTestChangeArmed = false;
    if (!text || !*text)
        return 0;
    StreamingTestChange parsed[kLevelsTestChangesMax] = {};
    int32_t count = 0;
    const char* at = text;
    for (;;) {
        const char* end = at;
        while (*end && *end != ',')
            ++end;
        const int32_t length = int32_t(std::min<ptrdiff_t>(end - at, 256));
        if (count == kLevelsTestChangesMax)
            return Streaming_refuseTestChanges("more than 16 changes", at, length);
        const char* colon = at;
        int32_t frame = 0;
        while (colon < end && *colon >= '0' && *colon <= '9') {
            frame = frame * 10 + (*colon - '0');
            if (frame > kLevelsTestChangeFrameMax)
                return Streaming_refuseTestChanges("a frame above 100000", at, length);
            ++colon;
        }
        if (colon == at || colon == end || *colon != ':')
            return Streaming_refuseTestChanges("not <frame>:<level file>", at, length);
        char name[64];
        const ptrdiff_t nameLength = end - (colon + 1);
        if (nameLength <= 0 || nameLength >= ptrdiff_t(sizeof name))
            return Streaming_refuseTestChanges("no level file, or one of 64 characters or more", at,
                                               length);
        std::memcpy(name, colon + 1, size_t(nameLength));
        name[nameLength] = '\0';
        int32_t index = -1;
        if (!Levels_FindByName(name, &index) || index < 0)
            return Streaming_refuseTestChanges("a level the level list does not have", at, length);
        parsed[count++] = {frame, index};
        if (!*end)
            break;
        at = end + 1;
    }
    std::copy(parsed, parsed + count, g_streamTestChanges);
    g_streamTestChangeCount = count;
    return count;
}

void Levels_TestChangeLevelStarted() {
    if (!g_streamTestChangesRead) {
        g_streamTestChangesRead = true;
        Levels_ParseTestChanges(std::getenv("QO_CHANGE_LEVEL"));
    }
    g_streamTestChangeClock = 0;
    g_streamTestChangeArmed = g_streamTestChangeNext < g_streamTestChangeCount;
}

int32_t Levels_TestChangeDue() {
    if (!g_streamTestChangeArmed)
        return -1;
    if (g_streamTestChangeClock++ < g_streamTestChanges[g_streamTestChangeNext].frame)
        return -1;
    g_streamTestChangeArmed = false;
    return g_streamTestChanges[g_streamTestChangeNext++].level;
}

void Levels_UpdateStreaming(WorldInfo* world) {
    Streaming_readTestLevel();
    if (Levels_StreamingDebugOff || !Levels_StreamingEnabled || !Game_BackgroundJobsAllowed() ||
        Game_ModeWord != 0)
        return;
    if (!Streaming_allowed(world))
        return;

    Levels_Predicted = -1;
    if (!Levels_ChangeRequested)
        Levels_Predicted = Levels_PredictNext(world);
    const int32_t predicted = Levels_Predicted;
    const int32_t area = predicted != -1 ? Streaming_predictionArea(predicted) : -1;
    const bool sameArea = predicted != -1 && area == world->areaIndex;

    const int32_t preloaded = Levels_StreamingIndex.load();
    // A stream job queued or running (other runner jobs, such as the
    // character preload, are not loads of a level and are never aborted).
    const bool streaming = g_streamJob.load() != 0;
    const bool runnerBusy = streaming || QoJobGetCurrent() != nullptr;
    if (world->frameCounter > 2 && preloaded == -1 && !runnerBusy && sameArea &&
        predicted != world->levelIndex) {
        Levels_StreamingIndex = predicted;
        Levels_LastAsked = predicted;
        Levels_SetAbort(0);
        Levels_LoadProgress = 0.0f;
        g_streamJob = 1;
        if (!QoJobStart(Levels_LoadNextJobEntry, nullptr, 0, 0)) {
            g_streamJob = 0;
            Levels_StreamingIndex = -1;
        }
    } else if (preloaded != -1 && streaming && sameArea && predicted != preloaded) {
        Streaming_abortJob();
    } else if (!streaming && Levels_IsLoadAborted()) {
        // The aborted load has ended (or never started): a flag left set
        // would stop the character-model loads too.
        Levels_SetAbort(0);
    }
}

void Levels_AbortStream() {
    if (g_streamJob.load() != 0)
        Streaming_abortJob();
}

int32_t Levels_PredictNext(WorldInfo* world) {
    if (!world || !world->level)
        return -1;
    const LevelData* level = world->level;
    if (LevelData_HasFlag(level, kLevelBitBuiltByBuilder))
        return -1;
    if (Levels_ForcedNext != -1)
        return Levels_ForcedNext;
    const int32_t fromCutscenes = Streaming_cutscenePrediction(world);
    if (fromCutscenes != -2)
        return fromCutscenes;
    if (LevelData_IsCutScene(level))
        return -1;
    QoVec players = {};
    if (!PlayerList_FirstControlledPos(&players))
        return -1;

    int32_t candidate = Door_DestinationLevel(Doors_FindNearest(world, &players, nullptr));
    const bool story = Game_IsStoryMode();
    if (candidate == -1) {
        const uint8_t mode = story ? kStreamingStory : kStreamingFreePlay;
        const LevelLoadLists& lists = LevelText_Loads;
        const int32_t count =
            lists.streamingCount < kStreamingMax ? lists.streamingCount : kStreamingMax;
        for (int32_t i = 0; i < count; ++i) {
            const StreamingEntry& e = lists.streaming[i];
            if (e.levels[0] != world->levelIndex || !(e.mode & mode))
                continue;
            if (e.levels[1] == e.levels[2])
                candidate = e.levels[1];
            else
                Levels_StreamingSide(nullptr, world, &candidate, e.levels[1], e.levels[2]);
            break;
        }
    }

    const LevelData* chosen = Levels_Get(candidate);
    if (!chosen)
        return -1;
    // The level a job is loading passed the tests below when it was asked
    // for; its flag word is now the load's option readers' to write.
    if (candidate == Levels_LastAsked.load() &&
        (g_streamJob.load() != 0 || QoJobGetCurrent() != nullptr))
        return candidate;
    if (!story && LevelData_HasFlag(chosen, kLevelBitOutro)) {
        if (const LevelData* next = Areas_NextStoryLevel(world->area, 0)) {
            candidate = next->index;
            chosen = next;
        }
    }
    if (!story && LevelData_IsCutScene(chosen))
        return -1;
    if (Cutscene_IsPending() && LevelData_HasFlag(chosen, kLevelBitStatus))
        return -1;
    return candidate;
}

int32_t Levels_StreamingSide(const QoVec* point, WorldInfo* world, int32_t* out, int32_t first,
                             int32_t second) {
    if (!world || !out || Levels_StreamingSplitKind < 0 || !Levels_StreamingSplitFind)
        return 0;
    float a[2] = {}, b[2] = {};
    if (!Levels_StreamingSplitFind(world, Levels_StreamingSplitKind, a, b))
        return 0;
    QoVec p = {};
    if (point)
        p = *point;
    else if (!PlayerList_FirstControlledPos(&p))
        return 0;
    const float cross = (b[0] - a[0]) * (p.z - a[1]) - (b[1] - a[1]) * (p.x - a[0]);
    *out = cross >= 0.0f ? first : second;
    return 1;
}

int32_t Levels_LoadNextJob() {
    Levels_LoadNextJobCalls.fetch_add(1);
    Levels_LoadNextJobOnRunner = Streaming_onRunner() ? 1 : 0;
    QoRndrDeviceLock();
    QoRenderStateCachesReset();
    QoRndrDeviceUnlock();
    // Nothing below touches the device: frames may render while the level
    // loads.
    QoJobReleaseRenderLock();

    const int32_t requested = Levels_LastAsked.load();
    // The game's own loads mark the level change running until the level is
    // entered; a background load leaves that to the game-state machine.
    if (!t_streamLoad && Levels_Loading != requested)
        Levels_Loading = requested;
    // A record an earlier load filled and nobody took may be the one this
    // load reuses: it is no longer to be taken.
    g_loadedWorld.store(nullptr, std::memory_order_release);
    WorldInfo* target = Levels_ChooseWorld(requested);
    const bool usable = target && Streaming_targetFree(target, requested);
    if (usable)
        WorldInfo_Loading = target;
    if (!usable || !Levels_PrepareWorld(target, requested)) {
        if (usable) {
            const LevelData* level = Levels_Get(requested);
            QO_WARNING("level load: level %d (\"%s\") cannot be prepared; not loaded",
                       int(requested), level ? level->file : "not in the level list");
        }
        Levels_StreamingIndex = -1;
        if (!t_streamLoad)
            Levels_Loading = -1;
        return 0;
    }
    Levels_StreamingIndex = requested;
    g_load(target);
    if (!target->IsLoaded())
        return 0;
    g_loadedWorld.store(target, std::memory_order_release);
    return 1;
}

void Levels_LoadNextJobEntry(void*, uintptr_t, uintptr_t) {
    if (g_streamJob.load() == 0)
        return;  // cancelled while queued
    t_streamLoad = true;
    // An aborted or failed load leaves no preloaded level, so that the next
    // prediction may stream.
    const int32_t asked = Levels_LastAsked.load();
    const bool loaded = Levels_LoadNextJob() != 0;
    if (!loaded)
        Levels_StreamingIndex = -1;
    t_streamLoad = false;
    // One line in the log for whoever watches the game stream.
    const LevelData* level = Levels_Get(asked);
    char line[192];
    std::snprintf(line, sizeof line, "level streamed: %s: %s\n", level ? level->file : "?",
                  loaded ? "loaded" : "not loaded");
    QoDebugPrint(line);
    g_streamJob = 0;
    // An abort was meant for this job: it must not stop the loads after it.
    if (Levels_IsLoadAborted())
        Levels_SetAbort(0);
}

bool Levels_IsStreamLoad() { return t_streamLoad; }

int32_t Levels_LoadNextNow() {
    if (!Streaming_onRunner()) {
        // A background load must not run beside this one: cancel a queued
        // one, abort a running one and wait for its end.
        g_streamJob.exchange(0);
        if (QoJobGetCurrent()) {
            Levels_SetAbort(1);
            while (QoJobGetCurrent())
                plat::os::sleepMs(1);
        }
    }
    Levels_SetAbort(0);
    return Levels_LoadNextJob();
}

void Levels_WaitForLoads(int32_t levelIndex) {
    if (Levels_StreamingIndex.load() != levelIndex)
        Levels_AbortStream();
    while (!Streaming_runnerIdle() && !Streaming_onRunner())
        plat::os::sleepMs(1);
}

bool Levels_EnterPreloaded(int32_t levelIndex) {
    // Taken only while no load runs or waits: none may reuse the record.
    if (levelIndex < 0 || g_streamJob.load() != 0 || !Streaming_runnerIdle())
        return false;
    WorldInfo* loaded = g_loadedWorld.load(std::memory_order_acquire);
    if (!loaded || !loaded->IsLoaded() || loaded->levelIndex != levelIndex)
        return false;
    g_loadedWorld.store(nullptr, std::memory_order_relaxed);
    // What the loads made off the main thread enters the framework now.
    Area_LinkScenes();
    WorldInfo_Link(loaded);
    WorldInfo_Current = loaded;
    Levels_Current = levelIndex;
    return true;
}

WorldInfo* Levels_LoadedWorld() { return g_loadedWorld.load(std::memory_order_acquire); }

void WorldInfo_ClearLoaded(WorldInfo* world) {
    if (!world)
        return;
    world->SetLoaded(0);
    world->levelIndex = -1;
    if (WorldInfo_Base && (world == WorldInfo_Base || world == WorldInfo_Base + 1))
        world->arenaCursor = Levels_WorldArenas[world == WorldInfo_Base ? 0 : 1].start;
}

void Levels_DrawLoadingText(int32_t levelIndex, float time) {
    const LevelData* level = Levels_Get(levelIndex);
    if (!Levels_StreamingDebugText || !QoJobGetCurrent() || !level)
        return;
    if (Levels_IsLoadAborted())
        Streaming_print("Aborting ''%s''", level, time, kAbortingColour);
    else
        Streaming_print("Loading ''%s''", level, time, kLoadingColour);
}

void Levels_DrawPredictedLevel(WorldInfo* world) {
    const LevelData* level = Levels_Get(Levels_Predicted);
    if (!Levels_StreamingDebugText || !level || !Streaming_allowed(world))
        return;
    Streaming_print("''%s''", level, GameTime, kLoadingColour);
}

void LevelStreamingSetLoaderForTests(LevelLoadFn load) { g_load = load ? load : WorldInfo_Load; }

void LevelStreamingPublishForTests(WorldInfo* world) {
    g_loadedWorld.store(world, std::memory_order_release);
}

void LevelStreamingResetForTests() {
    g_load = WorldInfo_Load;
    Levels_StreamingEnabled = 1;
    Levels_StreamingDebugOff = 0;
    Levels_StreamingDebugText = 0;
    Levels_Predicted = -1;
    Levels_ForcedNext = -1;
    Levels_HubStreamBlock = 0;
    Levels_PredictHoldWords[0] = Levels_PredictHoldWords[1] = 0;
    Levels_LoadProgress = 0.0f;
    Levels_LoadNextJobCalls = 0;
    Levels_LoadNextJobOnRunner = -1;
    Levels_StreamingSplitKind = -1;
    Levels_StreamingSplitFind = nullptr;
    g_streamJob = 0;
    g_loadedWorld = nullptr;
    g_streamTestLevelRead = false;
    g_streamTestChangeCount = 0;
    g_streamTestChangeNext = 0;
    g_streamTestChangeClock = 0;
    g_streamTestChangeArmed = false;
    g_streamTestChangesRead = false;
}
