#include "dovidaz/Framework/GameFramework.h"
#include "davade/pc/qoshutdown.h"

#include "davade/pc/qoframe.h"
#include "davade/pc/qopad.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoargs.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qoheap.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Sound/SoundInterface.h"

constinit GameFramework* g_gameFramework = nullptr;
constinit std::atomic<int32_t> g_frameworkBootState{kFrameworkBootNotStarted};

GameFramework::GameFramework() {
    eventMask = 0x4000;
    channel = 0;
    g_frameworkBootState.store(kFrameworkBootNotStarted);
    g_gameFramework = this;
}

GameFramework::~GameFramework() {
    // From here on, listeners that go no longer look for the framework.
    if (g_gameFramework == this)
        g_gameFramework = nullptr;
    metaManager.Shutdown();
    if (started) {
        delete g_loadSaveThing;
        delete g_gameGUIThing;
    }
    delete soundInterface;
    soundInterface = nullptr;
    listeners.Clear();
    ReleaseStartUpMemory();
}

int GameFramework::OnEvent(int32_t eventId, FrameworkEventData*) {
    if (eventId == kFrameworkEventLanguageChosen)
        g_frameworkBootState.store(kFrameworkBootLanguageChosen);
    return 1;
}

int GameFramework::Init() { return 0; }

void GameFramework::AdvanceClocks(float frameTime) {
    frameState.rawFrameTime = frameTime;
    frameState.scaledFrameTime = frameTime * frameState.timeScale;
    frameState.totalScaledTime += frameState.scaledFrameTime;
}

bool GameFramework::Frame() {
    int32_t expected = kFrameworkBootFinished;
    if (g_frameworkBootState.compare_exchange_strong(expected, kFrameworkBootFirstFrameDone)) {
        InitOnce();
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
    ReadPads();
    MemoryManagerServiceDumps();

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
        metaManager.renderData = nullptr;
    }

    AdvanceClocks(QoFrameEnd());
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
    AnimateScene(sceneSlot, frameState.scaledFrameTime * 60.0f);
}

SoundInterface* GameFramework::CreateSoundInterface() {
    auto* sound = new SoundInterface;
    soundInterface = sound;
    if (sound)
        sound->Init();
    return sound;
}

int GameFramework::FindSwitch(const char* word, int remove) {
    char** argv = defaults.argv;
    for (int i = 0; argv && i < defaults.argc; ++i) {
        if (argv[i] && QoStrICmp(argv[i], word) == 0) {
            if (remove == 1) {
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
    for (int i = n; i + 1 < count; ++i)
        argv[i] = argv[i + 1];
    argv[count - 1] = nullptr;
    defaults.argc = count - 1;
    return count;
}

bool GameFramework::IsQuitting() const { return quit == 1 || g_qoQuitting != 0; }

void GameFramework::ReadPads() {
    if (!frameState.pads[0])
        return;
    int32_t count = defaults.padCount;
    if (count > kFrameworkPadSlots)
        count = kFrameworkPadSlots;
    for (int32_t i = 0; i < count; ++i)
        QoPadRead(frameState.pads[i]);
}

void GameFramework::ReleaseCamera(QoCamera* camera) {
    for (QoCamera*& slot : frameState.viewCameras)
        if (slot == camera)
            slot = nullptr;
}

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
    for (ThingManager* m = metaManager.active.Head(); m; m = m->Next())
        while (m->listeners.Remove(listener)) {
        }
    return listener;
}

void GameFramework::ReleaseStartUpMemory() {
    // The pool's region lies in the start-up block: nothing may use it now.
    if (g_frameworkPool == &pool)
        FrameworkMemoryResetForTests();
    if (frameState.base) {
        if (g_edClassRegistry.TablesIn(frameState.base, frameState.end))
            g_edClassRegistry.Release();
        QoMemFree(reinterpret_cast<void*>(frameState.base));
        frameState.base = frameState.cursor = frameState.end = 0;
    }
}

int GameMain(int argc, char** argv) {
    GameFramework* framework = g_gameFramework;
    if (!framework)
        return 0;
    QoSetArgs(argc, argv);
    framework->defaults.argv = argv;
    framework->defaults.argc = argc;
    framework->Init();
    framework->StartUp();
    while (framework->Frame()) {
    }
    framework->Shutdown();
    return 0;
}
