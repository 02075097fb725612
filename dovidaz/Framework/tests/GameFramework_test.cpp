/*
 * Runs the framework from its argument list and boot states through single frames to a whole
 * GameMain run. Most tests set fields of the fixture's framework, call Frame and read the result
 * from the frame state, the log or a global. Frame time comes from a frame-end callback that moves
 * the clock by a fixed step, so the sums are exact enough to check. The callback, the level
 * editor's scene slots and the boot state are global, so tests set what they depend on and clear
 * pointers to their own locals. The last tests build a framework of their own to cover start-up
 * itself.
 */
#include "dovidaz/Framework/GameFramework.h"

#include "davade/pc/qoentry.h"
#include "davade/pc/qoframetime.h"
#include "davade/pc/qopad.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoargs.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/tests/FrameworkFixture.h"
#include "dovidaz/GUI/GameGUIThing.h"

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

namespace {

using namespace framework_test;

using Names = std::vector<std::string>;

using Framework = FrameworkTest;

TEST_F(Framework, SwitchesAreFoundWithoutCaseAndTakenOut) {
    SetArgs({"zubo", "nosound", "level", "hub", "path", "data"});
    // The second argument asks for the match to be taken out. NextArg then goes on with the word
    // after the switch, whether the switch was removed, as here, or kept, as with "Path" below.
    EXPECT_EQ(framework->FindSwitch("NOSOUND", 1), 1);
    EXPECT_EQ(Args(), (Names{"zubo", "level", "hub", "path", "data"}));
    EXPECT_EQ(framework->argCursor, 1);
    EXPECT_STREQ(framework->NextArg(1), "level");
    EXPECT_EQ(Args(), (Names{"zubo", "hub", "path", "data"}));
    EXPECT_EQ(framework->argCursor, 1);

    EXPECT_EQ(framework->FindSwitch("Path", 0), 1);
    EXPECT_STREQ(framework->NextArg(0), "data");
    EXPECT_EQ(framework->NextArg(0), nullptr);
    EXPECT_EQ(Args().size(), 4u);

    EXPECT_EQ(framework->FindSwitch("missing", 1), 0);
    EXPECT_EQ(framework->NextArg(1), nullptr);

    // With four arguments the valid indices are 0 to 3. An index outside them comes back unchanged
    // and nothing is removed.
    EXPECT_EQ(framework->RemoveArg(-1), -1);
    EXPECT_EQ(framework->RemoveArg(4), 4);
    EXPECT_EQ(framework->RemoveArg(3), 4);
    EXPECT_EQ(Args(), (Names{"zubo", "hub", "path"}));
    // The list must stay closed by a null pointer after a removal, as argv is.
    EXPECT_EQ(args[3], nullptr);
}

TEST_F(Framework, InitOnceRunsOnceOnTheFirstFrameAfterBoot) {
    Meta().Init();
    RecListener hears("hears", 0x4000);
    framework->AddEventListener(&hears);

    // State 6 is one short of the value that lets a frame run the one-time set-up. At 7 the frame
    // runs it, sends event 4009 and moves the state to 8, so the next frame can't repeat it.
    g_frameworkBootState.store(6);
    framework->Frame();
    EXPECT_EQ(framework->initOnceCalls, 0);
    EXPECT_EQ(framework->firstFrameDone, 0);

    g_frameworkBootState.store(7);
    EXPECT_TRUE(framework->Frame());
    EXPECT_EQ(framework->initOnceCalls, 1);
    EXPECT_EQ(g_frameworkBootState.load(), 8);
    EXPECT_EQ(framework->firstFrameDone, 1);
    EXPECT_EQ(Log(), (Names{"hears:4009"}));
    EXPECT_EQ(hears.lastData.channelMask, 0xFFFFFFFFu);
    EXPECT_EQ(hears.lastData.managerId, -1);
    EXPECT_EQ(hears.lastData.payload, 0u);

    framework->Frame();
    EXPECT_EQ(framework->initOnceCalls, 1);

    // The framework hears its own 0x4xxx events.
    framework->AddEventListener(framework.get());
    FrameworkEventData d = {0, 0xFFFFFFFFu, -1, 0};
    g_frameworkBootState.store(1);
    EXPECT_EQ(FrameworkBroadcastEvent(&framework->listeners, kFrameworkEventLanguageChosen, &d), 1);
    EXPECT_EQ(g_frameworkBootState.load(), 2);
}

TEST_F(Framework, AFrameLeftOpenIsClosedAndOpenedAgain) {
    SetFrameSeconds(0.05);
    framework->frameState.timeScale = 0.5f;
    // With a frame already open, Frame ends that one and its own, then leaves one open again. That
    // makes two frame ends, and the scaled time is 0.05 * 0.5 = 0.025.
    QoFrameBegin();
    framework->Frame();
    EXPECT_EQ(QoOpenFrameCount, 1);
    EXPECT_EQ(QoFrameCount, 2u);
    // The first frame end has nothing to measure from; the second saw 0.05 s.
    EXPECT_FLOAT_EQ(framework->frameState.rawFrameTime, 0.05f);
    EXPECT_FLOAT_EQ(framework->frameState.scaledFrameTime, 0.025f);
    EXPECT_FLOAT_EQ(framework->frameState.totalScaledTime, 0.025f);

    // Without an open frame there is only one more frame end, and none is left open afterwards.
    QoOpenFrameCount = 0;
    framework->Frame();
    EXPECT_EQ(QoOpenFrameCount, 0);
    EXPECT_EQ(QoFrameCount, 3u);
    EXPECT_FLOAT_EQ(framework->frameState.totalScaledTime, 0.05f);
    // The frame-end callback outlives the test, so it is cleared here.
    QoSetFrameEndCallback(nullptr);
}

TEST_F(Framework, UpdatesWaitForTheCountdownWhileFramesGoOn) {
    Meta().Init();
    RecThing counter("t");
    Meta().globalManager->AddThing(&counter);
    SetFrameSeconds(0.1);
    framework->Frame();  // the first frame end measures nothing
    framework->Frame();
    Log().clear();

    framework->frameState.updateEnable = 0;
    framework->frameState.pendingUpdateEnable = 1;
    // Each frame takes 0.1 off: 0.25, 0.15, 0.05, then below zero, which is stored as 0. That
    // third frame copies the pending flag and already updates, hence the single log entry.
    framework->frameState.updateEnableCountdown = 0.25f;
    float total = framework->frameState.totalScaledTime;
    framework->Frame();
    EXPECT_FLOAT_EQ(framework->frameState.updateEnableCountdown, 0.15f);
    framework->Frame();
    EXPECT_TRUE(Log().empty());
    // Game time runs on while updates wait: two frames add 0.2.
    EXPECT_FLOAT_EQ(framework->frameState.totalScaledTime, total + 0.2f);
    framework->Frame();
    EXPECT_EQ(framework->frameState.updateEnableCountdown, 0.0f);
    EXPECT_EQ(framework->frameState.updateEnable, 1);
    EXPECT_EQ(Log(), (Names{"t:u0"}));
    QoSetFrameEndCallback(nullptr);
}

TEST_F(Framework, TheFrameRendersAndServesDumpsWithoutUpdates) {
    Meta().Init();
    QoScene scene{};
    // Slot 5 is flagged as shown and has no owner, so it becomes visible. Slot 6 lacks the flag
    // and loses its visibility. Slot 7 has the flag, but its owner is not yet registered with the
    // meta-manager, which hides it.
    g_levelEditor.scenes[5] = SceneSlot{.scene = &scene, .flags = kLevelEditorSceneShown};
    g_levelEditor.scenes[6] = SceneSlot{.scene = &scene, .visible = 1};
    ThingManager stranger("stranger", 2);
    g_levelEditor.scenes[7] = SceneSlot{
        .scene = &scene, .owner = &stranger, .flags = kLevelEditorSceneShown, .visible = 1};
    framework->frameState.updateEnable = 0;
    framework->pool.dumpOnScreen = 1;

    framework->Frame();
    EXPECT_EQ(g_levelEditor.scenes[5].visible, 1);
    EXPECT_EQ(g_levelEditor.scenes[6].visible, 0);
    EXPECT_EQ(g_levelEditor.scenes[7].visible, 0);
    EXPECT_EQ(framework->pool.dumpOnScreen, 0);

    Meta().AddManager(&stranger);
    // With rendering off, the frame leaves scene visibility alone, so slot 7 stays hidden although
    // its owner is now registered. The direct call then shows it.
    framework->frameState.renderEnable = 0;
    framework->Frame();
    EXPECT_EQ(g_levelEditor.scenes[7].visible, 0);
    g_levelEditor.UpdateSceneVisibility(&scene);
    EXPECT_EQ(g_levelEditor.scenes[7].visible, 1);
    // The manager and the scene are locals, so the meta-manager and the slots must let go of them
    // before the test returns.
    Meta().RemoveManager(&stranger);
    for (int i = 5; i < 8; ++i)
        g_levelEditor.scenes[i] = SceneSlot{};
}

TEST_F(Framework, ScenesAnimateOnlyInFilledSlots) {
    // One playing track driven by a frame sequence of 100 frames.
    const void* anims[1] = {nullptr};
    QoSceneFrameSeq seq = {0, 100, nullptr, nullptr};
    QoSceneTrack track = {};
    track.rate = 1.0f;
    track.time = 1.0f;
    track.flags = kQoTrackPlaying | (1u << kQoTrackTableShift);
    track.instanceIndex = 0xFFFF;
    QoScene scene{};
    scene.anims = anims;
    scene.animCount = 1;
    scene.tracks = &track;
    scene.trackCount = 1;
    scene.frameTable = &seq;
    scene.frameTableCount = 1;
    g_levelEditor.scenes[119].scene = &scene;
    framework->AnimateScene(119, 0.5f);
    EXPECT_FLOAT_EQ(track.time, 1.5f);
    // AnimateSceneFrame turns seconds into frames at 60 a second: 0.01 s adds 0.6 to the track's
    // 1.5. AnimateScene takes frames directly.
    framework->frameState.scaledFrameTime = 0.01f;
    framework->AnimateSceneFrame(119);
    EXPECT_FLOAT_EQ(track.time, 2.1f);
    // None of these slots has a scene to animate, and -1 is no index at all, so the track must
    // stay at 2.1.
    for (int32_t slot : {120, -1, 3})
        framework->AnimateScene(slot, 1.0f);
    EXPECT_FLOAT_EQ(track.time, 2.1f);
    g_levelEditor.scenes[119].scene = nullptr;
}

TEST_F(Framework, TheGameThingLivesAtTheEndOfTheGlobalManager) {
    Meta().Init();
    RecThing first("first"), second("second");
    framework->SetGameThing(&first);
    EXPECT_EQ(first.owner, Meta().globalManager);
    EXPECT_EQ(Meta().globalManager->things.Tail(), &first);
    // Setting a new game thing detaches the old one but does not free it: both are locals, and the
    // first is still read below.
    framework->SetGameThing(&second);
    EXPECT_EQ(first.owner, nullptr);
    EXPECT_FALSE(Meta().globalManager->things.Contains(&first));
    EXPECT_EQ(Meta().globalManager->things.Tail(), &second);
    EXPECT_EQ(framework->frameState.gameThing, &second);
}

TEST_F(Framework, ViewCamerasReturnToThePool) {
    QoCameraPoolResetForTests();
    QoCamera* a = QoCameraCreate();
    QoCamera* b = QoCameraCreate();
    EXPECT_EQ(QoCameraPoolBitmap(), 0x3u);
    EXPECT_EQ(framework->SetViewCamera(a, false, 0), nullptr);
    // The flag sends the replaced camera back to the pool, which clears bit 0 and turns 0x3 into
    // 0x2. The returned pointer is good only for comparison by then.
    EXPECT_EQ(framework->SetViewCamera(b, true, 0), a);
    EXPECT_EQ(QoCameraPoolBitmap(), 0x2u);
    // Views are numbered 0 to 3, so index 4 changes nothing and returns null.
    EXPECT_EQ(framework->SetViewCamera(b, true, 4), nullptr);
    framework->SetViewCamera(b, false, 2);
    // The camera sits in views 0 and 2 at this point. ReleaseCamera empties both places, and the
    // camera's pool bit stays set.
    framework->ReleaseCamera(b);
    EXPECT_EQ(framework->frameState.viewCameras[0], nullptr);
    EXPECT_EQ(framework->frameState.viewCameras[2], nullptr);
    EXPECT_EQ(QoCameraPoolBitmap(), 0x2u);
}

TEST_F(Framework, PadsAreReadUpToThePadCount) {
    QoPad pads[3] = {};
    for (QoPad& p : pads)
        p.flags = kQoPadPresent;
    framework->frameState.pads[1] = &pads[1];
    framework->ReadPads();
    EXPECT_EQ(pads[1].flags, kQoPadPresent);  // no pad 0: nothing is read
    for (int i = 0; i < 3; ++i)
        framework->frameState.pads[i] = &pads[i];
    // A pad that is read loses its present flag here, so the flags show which pads were reached:
    // the first two.
    framework->ReadPads();
    EXPECT_EQ(pads[0].flags, 0u);
    EXPECT_EQ(pads[1].flags, 0u);
    EXPECT_EQ(pads[2].flags, kQoPadPresent);
    // The pads are locals, so the frame state must not keep pointers to them.
    for (QoPad*& p : framework->frameState.pads)
        p = nullptr;
}

// GameMain over a whole run: the loop ends only when a test asks it to.
int g_frames = 0;

TEST_F(Framework, GameMainRunsTheFrameworkUntilItIsToldToQuit) {
    // The fixture's framework goes before the block beneath it is freed, and the arena is emptied
    // so that its base no longer points at freed memory.
    framework.reset();
    std::free(reinterpret_cast<void*>(arena.base));
    arena = FrameworkArena{};
    framework = std::make_unique<TestFramework>();
    // The sizes are set before GameMain because start-up reads them: 16 MB for the block and 2 MB
    // for the framework pool.
    framework->defaults.startUpBlockSize = 0x1000000;
    framework->defaults.frameworkPoolSize = 0x200000;
    framework->defaults.soundSamplePoolSize = 0;
    // The headless window is never shown, so never active: the game keeps
    // running without the focus.
    QoNoFocusMode = 1;
    g_frames = 0;
    // The lambda captures nothing, so it can serve as a plain callback, and it reaches its state
    // through globals. Frames count only once the first frame is done, and the third asks the game
    // to quit. Without that request GameMain would not return.
    QoSetFrameEndCallback([] {
        plat::os::advanceTestClock(16'000'000);
        auto* fw = static_cast<TestFramework*>(g_gameFramework);
        if (fw->firstFrameDone && ++g_frames == 3)
            fw->RequestQuit();
        if (!fw->firstFrameDone)
            plat::os::sleepMs(1);  // let the boot sequence run
    });

    SetArgs({"zubo", "memtrack"});
    EXPECT_EQ(GameMain(framework->defaults.argc, framework->defaults.argv), 0);
    EXPECT_EQ(QoGetArgc(), 2);
    EXPECT_EQ(framework->initOnceCalls, 1);
    EXPECT_EQ(framework->shutdownCalls, 1);
    EXPECT_EQ(framework->started, 1);
    EXPECT_TRUE(framework->IsQuitting());
    EXPECT_EQ(g_frameworkPool, &framework->pool);
    // The "memtrack" argument is what turns tracking on in the pool.
    EXPECT_NE(framework->pool.flags & MemoryManager::kFlagTracking, 0);
    EXPECT_GE(g_guiServiceCounts.loadSave, 3);
    EXPECT_NE(framework->soundInterface, nullptr);
    EXPECT_TRUE(Meta().IsActive(Meta().globalManager));
    EXPECT_EQ(g_frameworkBootState.load(), kFrameworkBootFirstFrameDone);
    QoSetFrameEndCallback(nullptr);
    QoNoFocusMode = 0;
}

// The pages of [begin, end) that are resident. Counting the block's own pages
// keeps what the rest of start-up makes resident (device surfaces, regions,
// thread stacks) out of the figure.
size_t ResidentPages(uintptr_t begin, uintptr_t end) {
    // The start is rounded up and the end down, so pages only partly inside the range don't count.
    // With 4096-byte pages, 0x1001 to 0x5fff becomes 0x2000 to 0x5000, three pages. mincore also
    // needs an aligned start.
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (begin + page - 1) & ~(page - 1);
    const uintptr_t last = end & ~(page - 1);
    if (last <= first) return 0;
    std::vector<unsigned char> map((last - first) / page);
    // A failed call gives the largest value, so that the upper limit in the test below fails
    // instead of passing on a count of 0.
    if (mincore(reinterpret_cast<void*>(first), last - first, map.data()) != 0) return SIZE_MAX;
    size_t resident = 0;
    // Only the lowest bit of each entry tells whether the page is resident.
    for (unsigned char m : map) resident += m & 1;
    return resident;
}

// Start-up starts a service thread, so it runs in a process of its own.
class FrameworkIsolated : public Framework {};

// The start-up block comes from the system already zero: its pages cost
// nothing until they are used, so what start-up did not use of the
// full-size block is not resident and reads zero.
TEST_F(FrameworkIsolated, StartUpLeavesTheUnusedStartUpBlockUntouched) {
    framework.reset();
    std::free(reinterpret_cast<void*>(arena.base));
    arena = FrameworkArena{};
    framework = std::make_unique<TestFramework>();
    const uint32_t blockSize = framework->defaults.startUpBlockSize;
    ASSERT_EQ(blockSize, kFrameworkArenaDefaultSize);

    ASSERT_EQ(framework->StartUp(), 1);

    // What start-up left unused has not been touched: at most the huge page
    // the cursor's edge may lie in is resident.
    const FrameworkFrameState& state = framework->frameState;
    ASSERT_EQ(state.end - state.base, blockSize);
    const size_t hugePage = size_t(2) << 20;
    // This comes before the reads below, which would themselves make pages resident.
    EXPECT_LE(ResidentPages(state.cursor, state.end) * size_t(sysconf(_SC_PAGESIZE)), hugePage);

    // Reading every page would fault each one in: the first and last 64 kB
    // are read, and a byte of every megabyte.
    const auto* unused = reinterpret_cast<const uint8_t*>(state.cursor);
    const size_t length = state.end - state.cursor;
    // Stops the test if little is left, since the loops below index 64 kB from both ends.
    ASSERT_GT(length, blockSize / 2);
    uint8_t any = 0;
    for (size_t i = 0; i < 0x10000; ++i)
        any |= unused[i] | unused[length - 1 - i];
    // The extra 8 bytes shift the place within a page at each step, so the samples don't all fall
    // on the same offset.
    for (size_t i = 0; i < length; i += 0x100000 + 8)
        any |= unused[i];
    EXPECT_EQ(any, 0u);
}

// With no framework registered, GameMain returns 0 and gets by with a null argument list.
TEST(FrameworkAlone, GameMainWithoutAFrameworkDoesNothing) { EXPECT_EQ(GameMain(0, nullptr), 0); }

}  // namespace
