// A level loaded on the background runner while another level is played:
// the load changes nothing the main thread reads while it plays (the current
// world, the game's character array, the level editor's slots, the
// framework's manager lists and listeners); the main thread takes the loaded
// record and only then is the level entered. A load that fails half-way (a
// damaged scene file, an abort) leaves the level played as it was, logs why
// and leaves nothing to take. The main thread runs frames over the editor's
// slots, the manager lists and the character array meanwhile, so that the
// thread-sanitizer test tree sees any access the two threads share.
#include "davade/pc/qoreport.h"
#include "davade/qocore/qobgproc.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ThingManager.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/gameflow.h"
#include "game/flow/tests/levelload_fixture.h"
#include "game/levels/AreaList.h"
#include "game/levels/LevelChange.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelPhysics.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelStartRelease.h"
#include "game/levels/LevelStreaming.h"
#include "game/levels/leveldata.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmworld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two small levels of one area: a floor and two loose crates each.
const char* const kLevelTakeLevels = R"(
begin texture grey
  pattern checker
  size 8 8
  cell 4
  colours 120 120 120  60 60 60
end
begin level first
  folder first
  file First
  player Wren
  floor 10 10 grey
  loose crateA -2 0 1  1 2 grey
  loose crateB  2 0 1  1 2 grey
end
begin level second
  folder second
  file Second
  player Wren
  floor 12 12 grey
  loose crateC -1 0 2  1 2 grey
  loose crateD  1 0 2  1 2 grey
end
)";

constexpr size_t kLevelTakeArena = size_t(8) << 20;

// The warnings the load logs (it may log them on the runner).
std::mutex g_levelTakeLogLock;
std::string g_levelTakeLog;
void LevelTake_noteWarning(const char* line) {
    std::lock_guard<std::mutex> hold(g_levelTakeLogLock);
    g_levelTakeLog += line;
    g_levelTakeLog += '\n';
}

// The load step at which the test point aborts the load (-1 none).
std::atomic<int32_t> g_levelTakeAbortAt{-1};

struct LevelTakeListener : IFrameworkEventListener {
    int OnEvent(int32_t eventId, FrameworkEventData*) override {
        if (eventId == kLevelScenesLoadedEvent)
            levelsLoaded.fetch_add(1);
        return 1;
    }
    std::atomic<int32_t> levelsLoaded{0};
};

struct LevelTakeTest : levelload_test::LevelLoadTest {
    LevelData levels[2] = {};
    std::vector<unsigned char> perm = std::vector<unsigned char>(2 * sizeof(WorldInfo) + 64);
    std::vector<unsigned char> secondArena = std::vector<unsigned char>(kLevelTakeArena);
    LevelTakeListener listener;

    void SetUp() override {
        LevelLoadTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteDescribed("take.txt", kLevelTakeLevels);
        if (HasFatalFailure())
            return;
        const char* names[2][2] = {{"first", "First"}, {"second", "Second"}};
        for (int32_t i = 0; i < 2; ++i) {
            Levels_SetDefaults(&levels[i], i);
            std::snprintf(levels[i].dir, sizeof levels[i].dir, "%s", names[i][0]);
            std::snprintf(levels[i].file, sizeof levels[i].file, "%s", names[i][1]);
            levels[i].index = i;
            levels[i].areaIndex = 0;
        }
        Levels_List = levels;
        Levels_Count = 2;
        area.levels[0] = 0;
        area.levels[1] = 1;
        area.levelCount = 2;
        Areas_List = &area;
        Areas_Count = 1;
        currentAreaIndex = 0;
        uintptr_t cursor = reinterpret_cast<uintptr_t>(perm.data());
        WorldInfo_InitOnce(&cursor, cursor + perm.size());
        ASSERT_NE(WorldInfo_Base, nullptr);
        Levels_WorldArenas[0] = {reinterpret_cast<uintptr_t>(arena.data()),
                                 reinterpret_cast<uintptr_t>(arena.data()) + arena.size()};
        Levels_WorldArenas[1] = {
            reinterpret_cast<uintptr_t>(secondArena.data()),
            reinterpret_cast<uintptr_t>(secondArena.data()) + secondArena.size()};
        framework->AddEventListener(&listener);
        g_levelTakeLog.clear();
        QoSetWarningHook(LevelTake_noteWarning);
        g_levelTakeAbortAt = -1;
        WorldInfoLoadSetTestPointForTests([](int32_t step) {
            if (step == g_levelTakeAbortAt.load())
                Levels_SetAbort(1);
        });
        ASSERT_GE(bgProcInit(), 0);
    }
    void TearDown() override {
        EXPECT_TRUE(bgProcStop(5000));
        WorldInfoLoadSetTestPointForTests(nullptr);
        QoSetWarningHook(nullptr);
        for (int32_t i = 0; WorldInfo_Base && i < 2; ++i) {
            WorldInfo* w = WorldInfo_Base + i;
            if (w->inUse)
                WorldInfo_Release(w, 0);
            WorldInfo_DropPooled(w);
        }
        if (framework)
            framework->RemoveEventListener(&listener);
        LevelStreamingResetForTests();
        LevelChangeResetForTests();
        Levels_List = nullptr;
        Levels_Count = 0;
        Areas_List = nullptr;
        Areas_Count = 0;
        LevelLoadTest::TearDown();
    }
    // The first level loaded and taken on this thread, started and played.
    WorldInfo* PlayFirst() {
        Levels_LastAsked = 0;
        EXPECT_EQ(Levels_LoadNextNow(), 1);
        EXPECT_TRUE(Levels_EnterPreloaded(0));
        Levels_StreamingIndex = -1;  // as the level change leaves it
        WorldInfo* played = WorldInfo_Current;
        WorldInfo_StartLevel(played);
        played->frameCounter = 10;
        return played;
    }
    // One frame of the main thread over what it reads while it plays: the
    // managers' update and events, the editor's scene slots, the characters.
    void Frame() {
        ThingUpdateData data{};
        data.channelMask = 0xFFFFFFFFu;
        data.managerId = -1;
        data.frameTime = 1.0f / 30.0f;
        data.two = 2;
        framework->metaManager.Update(&data);
        g_levelEditor.Update(0, &data);
        FrameworkEventData event{};
        event.channelMask = 0xFFFFFFFFu;
        event.managerId = -1;
        framework->metaManager.OnEvent(0, &event);
        int32_t characters = 0;
        for (GameObject* c = GameObjects_NextInUse(nullptr); c; c = GameObjects_NextInUse(c))
            ++characters;
        (void)characters;
    }
    // Streams level 1 beside the played level, running frames from the
    // load's start until the runner is idle again (at least one: a load that
    // fails early may be over before the first frame's end).
    void StreamSecond(WorldInfo* played) {
        Levels_ForcedNext = 1;
        Levels_UpdateStreaming(played);
        int32_t frames = 0;
        do {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (++frames < 20000 && (QoJobGetCurrent() || bgProcQueuedCount() > 0));
        EXPECT_EQ(QoJobGetCurrent(), nullptr);
    }
    // What of the played level the main thread reads.
    struct Played {
        WorldInfo* current;
        GameObject* characters;
        int32_t characterCount;
        int32_t editorScenes;
        int32_t eventManagers;
        int32_t activeManagers;
        int32_t levelsLoaded;
    };
    Played Snapshot() {
        return {WorldInfo_Current,
                GameObjects,
                NumGameObjects,
                g_levelEditor.sceneCount,
                framework->metaManager.eventOnly.GetCount(),
                framework->metaManager.active.GetCount(),
                listener.levelsLoaded.load()};
    }
    static void ExpectSame(const Played& a, const Played& b) {
        EXPECT_EQ(a.current, b.current);
        EXPECT_EQ(a.characters, b.characters);
        EXPECT_EQ(a.characterCount, b.characterCount);
        EXPECT_EQ(a.editorScenes, b.editorScenes);
        EXPECT_EQ(a.eventManagers, b.eventManagers);
        EXPECT_EQ(a.activeManagers, b.activeManagers);
        EXPECT_EQ(a.levelsLoaded, b.levelsLoaded);
    }
    static int32_t Bodies(WorldInfo* w) {
        int32_t n = 0;
        const PholmWorld* physics = WorldInfo_PhysicsWorld(w);
        for (const Entity* e = physics ? physics->entities : nullptr; e; e = e->next)
            ++n;
        return n;
    }
};

TEST_F(LevelTakeTest, ALevelStreamedBesideThePlayedOneIsEnteredOnlyWhenTaken) {
    WorldInfo* played = PlayFirst();
    ASSERT_NE(played, nullptr);
    ASSERT_NE(played->gameObjects, nullptr);
    EXPECT_EQ(GameObjects, played->gameObjects);
    EXPECT_EQ(Bodies(played), 3);
    const Played before = Snapshot();

    StreamSecond(played);
    WorldInfo* second = WorldInfo_Base + 1;
    ASSERT_NE(second, played);
    ASSERT_TRUE(second->IsLoaded()) << g_levelTakeLog;
    EXPECT_EQ(Levels_StreamingIndex.load(), 1);
    // Built, not entered: no body made, no slot, no listing, no event.
    ExpectSame(Snapshot(), before);
    EXPECT_EQ(second->linked, 0);
    EXPECT_EQ(second->levelSceneSlot, -1);
    EXPECT_EQ(Bodies(second), 0);
    ASSERT_NE(second->gameObjects, nullptr);
    EXPECT_NE(second->gameObjects, played->gameObjects);

    // The level change: the played level goes, the streamed one is taken,
    // entered and started.
    WorldInfo_Release(played, 0);
    EXPECT_EQ(GameObjects, nullptr) << "the released level's records are the game's no more";
    Levels_WaitForLoads(1);
    ASSERT_TRUE(Levels_EnterPreloaded(1));
    EXPECT_EQ(WorldInfo_Current, second);
    EXPECT_EQ(Levels_Current, 1);
    EXPECT_EQ(second->linked, 1);
    EXPECT_EQ(Bodies(second), 3);
    EXPECT_GE(second->levelSceneSlot, 0);
    EXPECT_TRUE(framework->metaManager.IsEventManager(second->thingManager));
    EXPECT_EQ(listener.levelsLoaded.load(), before.levelsLoaded + 1);
    WorldInfo_StartLevel(second);
    EXPECT_EQ(GameObjects, second->gameObjects);
    EXPECT_EQ(NumGameObjects, kGameObjectCount);
}

TEST_F(LevelTakeTest, ALoadThatFailsHalfWayLeavesThePlayedLevelAsItWas) {
    const std::string scene = root + "/levels/second/Second.gsc";
    std::string whole;
    {
        std::ifstream in(scene, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(whole.size(), 64u);
    struct Case {
        const char* what;
        std::string sceneBytes;
        int32_t abortAt;
        const char* logged;  // in the log (null: nothing asked for)
    };
    const Case cases[] = {
        {"a damaged scene file", whole.substr(0, whole.size() / 3), -1,
         "level scene \"levels\\second\\Second.gsc\" is there but did not load"},
        {"an abort after the scenes", whole, 30, nullptr},
    };
    WorldInfo* played = PlayFirst();
    ASSERT_NE(played, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(scene, std::ios::binary | std::ios::trunc) << c.sceneBytes;
        g_levelTakeAbortAt = c.abortAt;
        {
            std::lock_guard<std::mutex> hold(g_levelTakeLogLock);
            g_levelTakeLog.clear();
        }
        const Played before = Snapshot();

        StreamSecond(played);
        WorldInfo* second = WorldInfo_Base + 1;
        // The played level is as it was, the record holds nothing, and
        // nothing waits to be taken; the next prediction may stream again.
        ExpectSame(Snapshot(), before);
        EXPECT_EQ(played->IsLoaded(), true);
        EXPECT_EQ(played->inUse, 1);
        EXPECT_EQ(Bodies(played), 3);
        EXPECT_FALSE(second->IsLoaded());
        EXPECT_EQ(second->linked, 0);
        EXPECT_EQ(second->levelIndex, -1);
        EXPECT_EQ(second->thingManager, nullptr);
        EXPECT_EQ(second->levelScene, nullptr);
        EXPECT_EQ(Levels_LoadedWorld(), nullptr);
        EXPECT_FALSE(Levels_EnterPreloaded(1));
        EXPECT_EQ(Levels_StreamingIndex.load(), -1);
        EXPECT_FALSE(Levels_IsLoadAborted());
        if (c.logged) {
            std::lock_guard<std::mutex> hold(g_levelTakeLogLock);
            EXPECT_NE(g_levelTakeLog.find(c.logged), std::string::npos) << g_levelTakeLog;
        }
        Levels_ForcedNext = -1;
    }
}

}  // namespace
