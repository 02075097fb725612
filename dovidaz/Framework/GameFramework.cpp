/*
 * Runs the game from a single framework object that other code reaches through g_gameFramework.
 * GameMain hands it the command line, Init turns the switches into changes to the defaults,
 * StartUp follows, and Frame then repeats until a quit is asked for. A frame reads the pads,
 * updates and renders the things through metaManager and takes the new frame time into the clocks,
 * which the next frame uses. An atomic boot state lets the first frame's work happen once. Tearing
 * down follows a strict order, since threads and helpers use memory that the framework frees last.
 */
#include "dovidaz/Framework/GameFramework.h"
#include "davade/pc/qoshutdown.h"

#include "davade/pc/qoframe.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qorenderthread.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoargs.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qoheap.h"
#include "davade/qofile/qopath.h"
#include "davade/qosound/qosound.h"
#include "davade/qosound/qosoundstreams.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/SmoothingFactors.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/ConvexGraph.h"

#include <cstring>

constinit GameFramework* g_gameFramework = nullptr;
constinit std::atomic<int32_t> g_frameworkBootState{kFrameworkBootNotStarted};

// Raises the boot state and never lowers it, whichever thread calls. A failed exchange reloads
// current, so the loop tries again or stops once another caller has got as far: asked for 2 when
// the state is 3, it does nothing.
void FrameworkBootAdvance(int32_t state) {
    int32_t current = g_frameworkBootState.load();
    while (current < state && !g_frameworkBootState.compare_exchange_weak(current, state)) {
    }
}

// The object is published before SetDefaults runs. A new framework also takes the boot state back
// to its start, which FrameworkBootAdvance can't do.
GameFramework::GameFramework() {
    eventMask = 0x4000;
    channel = 0;
    g_frameworkBootState.store(kFrameworkBootNotStarted);
    g_gameFramework = this;
    SetDefaults();
}

GameFramework::~GameFramework() {
    // A boot sequence still running looks at the framework: it is told to
    // stop and waited for (its waits end within 100 ms).
    bootCancel.store(1);
    // There is no time limit: the destructor goes on only when the boot sequence has cleared
    // bootRunning.
    while (bootRunning.load())
        plat::os::sleepMs(1);
    // Closed only after the wait above, when the boot sequence can no longer be using the handle.
    if (bootRequests.answered)
        plat::os::closeHandle(bootRequests.answered);
    bootRequests.answered = nullptr;
    // The render thread reads the views and the frame records carved from
    // the start-up block, which goes below: it ends first (nothing when it
    // was stopped already or never ran).
    QoRenderThreadStop();

    // From here on, listeners that go no longer look for the framework.
    if (g_gameFramework == this)
        g_gameFramework = nullptr;
    rtlHelper = nullptr;
    postEffectHelper = nullptr;
    // Just the cameras with a pool index go back to the pool; one with a negative index is left to
    // whoever made it.
    for (QoCamera*& camera : frameState.viewCameras)
        if (camera && camera->poolIndex >= 0)
            QoCameraPoolRelease(camera);
    if (lockIndex)
        QoCritSectDestroy(lockIndex);
    lockIndex = 0;
    metaManager.Shutdown();
    // The AI classes allocate from this framework's pool once it set them up.
    if (g_aiNavPool == &pool)
        g_aiNavPool = nullptr;
    // The AI thread and these two things are dealt with only when the start-up was completed far
    // enough to set started.
    if (started) {
        // The AI thread started with the AI helpers: its route requests go,
        // and requests are searched at once again.
        AIThread_Stop();
        delete g_loadSaveThing;
        delete g_gameGUIThing;
    }
    delete soundInterface;
    soundInterface = nullptr;
    listeners.Clear();
    // Comes last because the pool's region and the frame records lie in the block freed here, and
    // the steps above may still use them.
    ReleaseStartUpMemory();
}

// Answers 1 for every event. A language chosen after the boot has moved further changes nothing,
// as the state can't go back.
int GameFramework::OnEvent(int32_t eventId, FrameworkEventData*) {
    if (eventId == kFrameworkEventLanguageChosen)
        FrameworkBootAdvance(kFrameworkBootLanguageChosen);
    return 1;
}

// Runs in the constructor, ahead of Init, so the command line's switches override these values.
// The argument list itself isn't touched.
void GameFramework::SetDefaults() {
    FrameworkDefaults& d = defaults;
    d.projectName = "VyFramework";
    d.makerName = "Lunderby";
    d.skipFrontEnd = 0;
    d.languageChoiceWanted = 0;
    d.languageList = nullptr;
    // 0 is a language number in Init's table, so "none chosen" has to be -1.
    d.language = -1;
    d.textTableFile = "stuff\\text\\text.csv";
    d.bootGuiFile = "gui\\boot.gix";
    const uint8_t optionBytes[6] = {0, 1, 0, 0, 0, 1};
    std::memcpy(d.optionBytes, optionBytes, sizeof optionBytes);
    d.windowStyle = 0;
    d.title = d.registryKeyName = d.gameFolder = "VyFramework";
    d.existingWindow = 0;
    d.spareWord0 = 0;
    d.frameworkPoolSize = 0xa00000;
    d.spareWords[0] = 0;
    d.spareWords[1] = -1;
    d.memTrack = d.memVerify = d.memTest = 0;
    d.fileSystemOption = 0;
    d.dataPath = nullptr;
    d.dataFile = "GAME.DAT";
    d.soundDataFile = "";
    d.spareByte = 0;
    d.resourceLoaderEntries = 8000;
    d.editorFlag = 0;
    d.padCount = 2;
    d.renderOptions[0] = d.renderOptions[1] = 0;
    d.soundValue = 1600;
    d.soundSamplePoolSize = 0x2800000;
    d.audioConfigFile = "\\audio\\audio.cfg";
    d.musicConfigFile = "\\audio\\music.cfg";
    d.spareWord1 = 0;
    d.largePoolSize = 0x3200000;
    d.counts[0] = 5;
    d.counts[1] = 3;
    const uint8_t available[10] = {1, 1, 1, 1, 1, 0, 1, 0, 1, 1};
    std::memcpy(d.postEffectAvailable, available, sizeof available);
    d.gameShortId = "";
    d.effectsSceneFile = d.effectsConfigFile = nullptr;
    d.saveBufferSize = 0;
    d.saveServiceSizes[0] = d.saveServiceSizes[1] = 0;
    d.iconFile = nullptr;
    // Taken from the title as it is now; a title set later has to be set here too.
    d.versionText = d.title;
    d.countWord16 = 0;
    d.fraction = 0.0f;
    d.levelFileSetsShortId = 0;
    d.networkWord = 0;
    d.netHost = d.netClient = d.netEditor = d.netJoined = 0;
    d.lan = 0;
    d.networkAddress.Set("");
    d.miscValue = 2;
    d.networkOff = 0;
    d.miscByte = 1;
    d.miscWords[0] = 0x100000;
    d.miscWords[1] = 0;
    std::memset(d.miscBytes, 0, sizeof d.miscBytes);
    d.levelEditorOption = 0;
    const float floats[4] = {0.2f, 0.2f, 1.2f, 1.0f};
    std::memcpy(d.floats, floats, sizeof floats);
    d.projectLoadWords[0] = d.projectLoadWords[1] = 0;
    d.projectLoadBytes[0] = d.projectLoadBytes[1] = 0;
    d.physicsOn = 1;
    d.spareSwitch0 = 0;
    d.guiOn = 1;
    d.soundOn = 1;
    d.aiOn = 1;
    d.spareSwitch1 = 1;
    d.charSysOn = 1;
    d.bootProjectLoad = 0;
    d.movieGrabber = 0;
    d.secondCapture = 0;
    d.motionBlurLED = 0;
}

namespace {

// The word after a switch (the cursor's), left in the list; null when the
// switch is the last word.
const char* FrameworkSwitchValue(GameFramework* f) { return f->NextArg(0); }

// A network switch's address: the word after it, taken out of the list and
// kept to at most 15 characters.
void FrameworkTakeAddress(GameFramework* f) {
    // Works only straight after a FindSwitch that removed its switch, which leaves the cursor on
    // the word that followed. With no word there the address stays as it was.
    if (const char* address = f->NextArg(1))
        f->defaults.networkAddress.Set(address);
}

}  // namespace

// Switches are tested in a fixed order, whatever their order on the command line, and a later test
// overrides an earlier one. With both nethost and netclient given, the client settings win. A
// second argument of 1 to FindSwitch takes the word out of the list, 0 leaves it.
int GameFramework::Init() {
    FrameworkDefaults& d = defaults;
    if (FindSwitch("moviegrabber", 1))
        d.movieGrabber = 1;
    if (FindSwitch("velliora", 1))
        d.movieGrabber = d.secondCapture = 1;
    if (FindSwitch("motionblurLED", 1))
        d.motionBlurLED = 1;
    if (FindSwitch("lan", 1))
        d.lan = 1;
    if (FindSwitch("nethost", 0)) {
        d.netHost = 1;
        d.netClient = 0;
        d.networkOff = 0;
    }
    if (FindSwitch("netstart", 1)) {
        d.netHost = 1;
        d.netClient = 0;
        d.networkOff = 0;
        FrameworkTakeAddress(this);
    }
    if (FindSwitch("netclient", 0)) {
        d.netHost = 0;
        d.netClient = 1;
        d.networkOff = 0;
    }
    // Joining also skips the front end, which netclient alone doesn't do.
    if (FindSwitch("netjoin", 1)) {
        d.netHost = 0;
        d.netClient = 1;
        d.networkOff = 0;
        FrameworkTakeAddress(this);
        d.netJoined = 1;
        d.skipFrontEnd = 1;
    }
    if (FindSwitch("neteditor", 1)) {
        d.netEditor = 1;
        d.networkOff = 0;
        FrameworkTakeAddress(this);
    }
    if (FindSwitch("netenable", 0))
        d.networkOff = 0;
    // These two are only taken out of the list; no setting changes.
    FindSwitch("netstats", 1);
    FindSwitch("netstatsrep", 1);
    if (FindSwitch("path", 0)) {
        if (const char* path = FrameworkSwitchValue(this)) {
            d.dataPath = path;
            QoHostSetDataFolder(path);
        }
    }
    if (FindSwitch("sfxdat", 0))
        if (const char* file = FrameworkSwitchValue(this))
            d.soundDataFile = file;
    if (FindSwitch("dat", 0))
        if (const char* file = FrameworkSwitchValue(this))
            d.dataFile = file;
    // Sets the same field as dat and is tested after it, so its file wins when both are given.
    if (FindSwitch("DFS", 0))
        if (const char* file = FrameworkSwitchValue(this))
            d.dataFile = file;
    if (FindSwitch("audio", 0))
        QoSoundSwitches.audio = 1;
    if (FindSwitch("nosound", 0))
        QoSoundSetOff(1);
    if (FindSwitch("nomusic", 0))
        QoSoundSwitches.noMusic = 1;
    if (FindSwitch("DrawSoundMem", 0))
        QoSoundSwitches.drawMemory = 1;
    if (FindSwitch("RenderStreams", 0))
        QoSoundSwitches.renderStreams = 1;
    if (FindSwitch("audiolog", 0))
        if (const char* file = FrameworkSwitchValue(this))
            QoSoundSwitches.audioLog = file;
    // Whole words are compared, so rendersfx doesn't match rendersfxNOFS. The second is looked for
    // only when the first is absent.
    if (FindSwitch("rendersfx", 0))
        QoSoundSwitches.render = 1;
    else if (FindSwitch("rendersfxNOFS", 0))
        QoSoundSwitches.renderNoFileSystem = 1;
    if (FindSwitch("memtrack", 0))
        d.memTrack = 1;
    if (FindSwitch("memverify", 0))
        d.memVerify = 1;
    if (FindSwitch("memtest", 0))
        d.memTest = 1;
    if (FindSwitch("skipfrontend", 0))
        d.skipFrontEnd = 1;

    // Every entry is tried and the last match in table order wins: ENGLISH and FRENCH together
    // give 5, in whichever order they were typed.
    static constexpr struct {
        const char* word;
        int32_t language;
    } kLanguages[] = {{"ENGLISH", 2}, {"AMERICAN", 3}, {"FRENCH", 5},  {"GERMAN", 4},
                      {"ITALIAN", 7}, {"SPANISH", 6},  {"DANISH", 10}, {"JAPANESE", 0}};
    int found = 0;
    for (const auto& entry : kLanguages) {
        found = FindSwitch(entry.word, 0);
        if (found)
            d.language = entry.language;
    }
    return found;
}

// Frame looks at quit only at its end, so a frame under way is finished first. The helpers are
// just let go here, not deleted.
void GameFramework::RequestQuit() {
    rtlHelper = nullptr;
    postEffectHelper = nullptr;
    quit = 1;
}

// Raw time is kept beside the scaled time because some counters must ignore the time scale. At
// scale 0.5 a frame of 0.02 s adds 0.01 s to the total; at scale 0 the total stands still while
// raw time goes on.
void GameFramework::AdvanceClocks(float frameTime) {
    frameState.rawFrameTime = frameTime;
    frameState.scaledFrameTime = frameTime * frameState.timeScale;
    frameState.totalScaledTime += frameState.scaledFrameTime;
}

bool GameFramework::Frame() {
    int32_t expected = kFrameworkBootFinished;
    // The exchange succeeds for a single call, the first one after the boot has finished. Earlier
    // frames run without this block and later ones find the state moved on.
    if (g_frameworkBootState.compare_exchange_strong(expected, kFrameworkBootFirstFrameDone)) {
        InitOnce();
        // Set before the broadcast, so listeners to the event already see it.
        firstFrameDone = 1;
        FrameworkEventData data = {0, 0xFFFFFFFFu, -1, 0};
        FrameworkBroadcastEvent(&listeners, kFrameworkEventFirstFrame, &data);
    }

    // A frame begun outside the loop (by the boot sequence, say) is closed
    // first and opened again at the end.
    bool reopen = false;
    if (QoOpenFrameCount != 0) {
        AdvanceClocks(QoFrameEnd());
        reopen = true;
    }
    QoFrameBegin();
    // This frame is still open, so the time in use is that of the last frame closed: the one
    // closed just above, or the one closed at the end of the previous call.
    FrameworkSetTimeFactors(frameState.scaledFrameTime);
    ReadPads();
    MemoryManagerServiceDumps();

    // Counts in raw time, so a time scale of 0 can't hold it up. From 0.03 s with frames of 0.016
    // s it goes to 0.014, then below zero; it is set to 0 and the pending switch takes effect in
    // time for the update below.
    if (frameState.updateEnableCountdown > 0.0f) {
        frameState.updateEnableCountdown -= frameState.rawFrameTime;
        if (frameState.updateEnableCountdown <= 0.0f) {
            frameState.updateEnableCountdown = 0.0f;
            frameState.updateEnable = frameState.pendingUpdateEnable;
        }
    }

    ThingUpdateData update;
    update.eventId = 0;
    update.channelMask = 0xFFFFFFFFu;
    update.managerId = -1;
    update.payload = 0;
    update.frameTime = frameState.scaledFrameTime;
    update.pause = frameState.pause;
    update.pads = frameState.pads;
    update.two = 2;
    if (frameState.updateEnable)
        metaManager.Update(&update);

    if (frameState.renderEnable) {
        g_levelEditor.UpdateSceneVisibility(nullptr);
        FrameworkEventData render = {0, 0xFFFFFFFFu, -1, 0};
        metaManager.Render(&render);
        // The stored pointer may lead to the local record above, which ends with this block.
        // Clearing it also makes the engine view callbacks draw nothing between renders.
        metaManager.renderData = nullptr;
    }

    AdvanceClocks(QoFrameEnd());
    // Leaves a frame open if one was open on entry; the next call then closes it first.
    if (reopen)
        QoFrameBegin();
    return quit == 0;
}

ThingManager* GameFramework::CreateSystemThingManager() {
    return new ThingManager("System", kThingManagerSystem);
}

ThingManager* GameFramework::CreateGlobalThingManager() {
    return new ThingManager("Global", kThingManagerGlobal);
}

void GameFramework::AnimateScene(int32_t sceneSlot, float time) {
    if (QoScene* scene = g_levelEditor.GetSceneRecord(sceneSlot))
        QoSceneUpdateAnims(scene, time);
}

void GameFramework::AnimateSceneFrame(int32_t sceneSlot) {
    // Turns seconds into sixtieths: a frame of 1/60 s advances the scene by 1.0, one of 0.02 s by
    // 1.2. Scaled time is used, so animation slows down with the game.
    AnimateScene(sceneSlot, frameState.scaledFrameTime * 60.0f);
}

SoundInterface* GameFramework::CreateSoundInterface() {
    auto* sound = new SoundInterface;
    // Stored before Init, so code that Init reaches can already find it through the framework. The
    // destructor deletes it.
    soundInterface = sound;
    if (sound)
        sound->Init();
    return sound;
}

// Compares whole words without regard to case and stops at the first match. It also sets the
// cursor for NextArg: on the word after the switch, or at -1 when nothing matched, which makes
// NextArg answer null.
int GameFramework::FindSwitch(const char* word, int remove) {
    char** argv = defaults.argv;
    for (int i = 0; argv && i < defaults.argc; ++i) {
        if (argv[i] && QoStrICmp(argv[i], word) == 0) {
            if (remove == 1) {
                // Removal slides the later words down, so the follower now has the switch's index.
                // From {game, netjoin, A, dat}, removing entry 1 leaves {game, A, dat} with the
                // cursor at 1, on A.
                RemoveArg(i);
                argCursor = i;
            } else {
                argCursor = i + 1;
            }
            return 1;
        }
    }
    argCursor = -1;
    return 0;
}

// Repeated calls walk through the words after a switch. When the word is removed the cursor stays,
// because the next word has moved into its place.
char* GameFramework::NextArg(int remove) {
    if (!defaults.argv || argCursor < 0 || argCursor >= defaults.argc)
        return nullptr;
    char* word = defaults.argv[argCursor];
    if (remove == 1)
        RemoveArg(argCursor);
    else
        ++argCursor;
    return word;
}

int GameFramework::RemoveArg(int n) {
    char** argv = defaults.argv;
    int count = defaults.argc;
    if (!argv || n < 0 || n >= count)
        return n;
    // Edits the array handed to GameMain in place, shortens argc and puts a null in the freed last
    // entry. An index held from before may now mean another word.
    for (int i = n; i + 1 < count; ++i)
        argv[i] = argv[i + 1];
    argv[count - 1] = nullptr;
    defaults.argc = count - 1;
    return count;
}

bool GameFramework::IsQuitting() const { return quit == 1 || g_qoQuitting != 0; }

void GameFramework::ReadPads() {
    // An empty first slot means the pads aren't set up, and none is read.
    if (!frameState.pads[0])
        return;
    int32_t count = defaults.padCount;
    // padCount is a setting and may exceed the slots there are; the limit keeps the loop inside
    // the array.
    if (count > kFrameworkPadSlots)
        count = kFrameworkPadSlots;
    for (int32_t i = 0; i < count; ++i)
        QoPadRead(frameState.pads[i]);
}

// Clears every slot that holds the camera but doesn't give it back to the pool. Call it when a
// camera goes away, so no view is left with a stale pointer.
void GameFramework::ReleaseCamera(QoCamera* camera) {
    for (QoCamera*& slot : frameState.viewCameras)
        if (slot == camera)
            slot = nullptr;
}

// The new camera is in place before the old one is released. With releaseOld the returned camera
// is already back in the pool, so the result then serves only for comparing.
QoCamera* GameFramework::SetViewCamera(QoCamera* camera, bool releaseOld, int32_t slot) {
    if (slot < 0 || slot >= kFrameworkViews)
        return nullptr;
    QoCamera* previous = frameState.viewCameras[slot];
    frameState.viewCameras[slot] = camera;
    if (releaseOld && previous)
        QoCameraPoolRelease(previous);
    return previous;
}

void GameFramework::SetGameThing(BaseThing* thing) {
    ThingManager* global = metaManager.globalManager;
    // The old thing is taken out of the global manager and loses its owner, but it isn't deleted;
    // that stays with the caller. A null thing just removes the old one.
    if (BaseThing* old = frameState.gameThing) {
        if (global && old->owner == global)
            global->RemoveThing(old);
        old->owner = nullptr;
    }
    frameState.gameThing = thing;
    if (thing && global)
        global->AddThing(thing);
}

void GameFramework::AddEventListener(IFrameworkEventListener* listener) {
    if (listener)
        listeners.AddTail(listener);
}

IFrameworkEventListener* GameFramework::RemoveEventListener(IFrameworkEventListener* listener) {
    if (!listener)
        return nullptr;
    listeners.Remove(listener);
    // Managers keep their own listener lists, and a listener may stand in one several times, so
    // removal repeats until none is left. The same pointer comes back whether or not it was found.
    for (ThingManager* m = metaManager.active.Head(); m; m = m->Next())
        while (m->listeners.Remove(listener)) {
        }
    return listener;
}

void GameFramework::ReleaseStartUpMemory() {
    // The pool's region lies in the start-up block: nothing may use it now.
    if (g_frameworkPool == &pool)
        FrameworkMemoryResetForTests();
    // The class registry is released first if its tables lie inside this block, as they would
    // otherwise point into freed memory. Setting the three addresses to 0 makes a second call do
    // nothing here.
    if (frameState.base) {
        if (g_edClassRegistry.TablesIn(frameState.base, frameState.end))
            g_edClassRegistry.Release();
        QoMemFree(reinterpret_cast<void*>(frameState.base));
        frameState.base = frameState.cursor = frameState.end = 0;
    }
}

// The framework must be constructed before this is called; without one the program ends at once
// with 0.
int GameMain(int argc, char** argv) {
    GameFramework* framework = g_gameFramework;
    if (!framework)
        return 0;
    QoSetArgs(argc, argv);
    // Init's searches read the list from the defaults, so it has to be stored before Init runs.
    framework->defaults.argv = argv;
    framework->defaults.argc = argc;
    framework->Init();
    framework->StartUp();
    // The test comes from Frame itself, so one frame runs even if a quit was requested during the
    // start-up.
    while (framework->Frame()) {
    }
    framework->Shutdown();
    return 0;
}
