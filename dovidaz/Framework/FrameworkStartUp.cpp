/*
 * Brings the framework up in two stages that both run numbered steps from one replaceable table.
 * GameFramework::StartUp runs them in a fixed order on the calling thread, carving memory from a
 * single start-up block through the cursor in frameState, and ends by posting a background job.
 * That job, FrameworkBootSequence, loads texts, pages and the boot menu and raises the boot state
 * as it goes. Steps that belong to the main thread it puts in a list with FwBootAsk and waits for;
 * ServeBootRequests runs them. A cancel flag ends those waits, and bootRunning shows whether the
 * job still uses the framework.
 */
#include "dovidaz/Framework/FrameworkStartUp.h"

#include "dovidaz/Keyframe/AnimationManager.h"
#include "dovidaz/Keyframe/KeyframeHelpers.h"

#include "davade/pc/qoinit.h"
#include "davade/pc/qolanguage.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrviews.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qoheap.h"
#include "davade/qofile/qotimer.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Effects/DynamicLightEditor.h"
#include "dovidaz/Effects/EffectSeams.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/Particles.h"
#include "dovidaz/Effects/PostEffects.h"
#include "dovidaz/Effects/RtlEditor.h"
#include "dovidaz/Effects/ScreenOverlays.h"
#include "dovidaz/Framework/FrameworkOptions.h"
#include "dovidaz/Framework/FrameworkPopups.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/SmoothingFactors.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/GUIFont.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Physics/PholmRefs.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AIProperties.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "physics/dynamics/ragdoll.h"
#include "physics/pholmpool.h"

// The strings are keys for QoTextTableFind, and a label's position here is its index in
// frameworkTexts, so neither spelling nor order can change on its own. A label may stand twice, as
// NETWORKING_DISCONNECTED does; both positions then look up the same text.
const char* const kFrameworkTextLabelNames[kFrameworkTextLabels] = {
    "NETWORKING_LOGGED_OUT_PROFILE",
    "NETWORKING_LOGGED_OUT_PROFILE_LIVE",
    "NETWORKING_NO_GAMING_PRIVILAGE",
    "NETWORKING_XBOXLIVE_DISCONNECTED",
    "NETWORK_SETTINGS",
    "NETWORK_GAME",
    "360_PROFILECHANGE1",
    "360_PROFILECHANGE2",
    "360_PROFILECHANGE3",
    "X360_CONTROLLERREMOVED",
    "NETWORK_UNAVAILBLE_NOT_LOGGED_IN",
    "NETWORKING_GAME_CONNECTED_TO_NETWORK",
    "NETWORKING_CONNECTED_CAN_INVITE",
    "NETWORKING_CONNECTED_CAN_JOIN",
    "NETWORKING_GAMEFULL",
    "NETWORKING_GAMERCARD",
    "NETWORKING_INVITE_FRIEND",
    "NETWORKING_INVITE_PARTY",
    "NETWORKING_INVITE_ONLY",
    "NETWORKING_INVITED_TO_PLAY",
    "NETWORKING_KICK_PLAYER",
    "NETWORKING_NO_GAMES",
    "NETWORKING_NO_INTERNET_CONNECTION",
    "NETWORKING_PLAYER_KICK",
    "NETWORKING_QUICKPLAY",
    "NETWORKING_REMOVE_2ND_PLAYER",
    "NETWORKING_SEARCH_FOR_GAMES",
    "NETWORKING_SEARCHING_FOR_GAMES",
    "NETWORKING_SEARCH_GAME",
    "NETWORKING_SEARCH_MODE",
    "NETWORKING_SEARCH_REFRESH",
    "NETWORKING_SYNCING",
    "NETWORKING_VIEW_INVITES",
    "NETWORKING_WAIT_TILL_READY",
    "SELECT_LEFT_RIGHT",
    "INVITATION",
    "INVITE_TO_PLAY",
    "NETWORK_ERROR",
    "NETWORKING_CONNECTED",
    "NETWORKING_ANY",
    "NETWORKING_ANYONE_JOIN",
    "NETWORKING_AVAILABLE_GAMES",
    "NETWORKING_CONNECTING",
    "NETWORKING_CONNECTION_FAILED",
    "NETWORKING_DISCONNECTED",
    "NETWORKING_DISCONNECTED_AND_BLOCKED",
    "NETWORKING_GAME_QUITTING",
    "PAD_REMOVED",
    "NETWORKING_RESTRICTED",
    "SERVERLIST_GOOD",
    "SERVERLIST_OK",
    "SERVERLIST_POOR",
    "NETWORKING_DISCONNECTED",
    "LEADERBOARD",
    "LEADERBOARD_BEST_TIMES",
    "PEGS",
    "TIME",
};

namespace {

// ---------------------------------------------------------------------------
// Default steps

// The boot project: the project-wide lighting layer, read into a scene slot
// of its own that the framework's global thing manager owns (its light
// table is that manager's). The files are looked for as a level
// "levels\default" would have them; only the lighting layer exists. 1 when
// a slot was filled.
intptr_t FwStepBootProject(const FrameworkStepCall*) {
    if (!QoFileExistsBool("levels\\default_lighting.led"))
        return 0;
    ThingMetaManager* meta = GetThingMetaManager();
    int32_t slot = -1;
    g_levelEditor.LoadLayers("levels\\default", meta ? meta->globalManager : nullptr, 0, &slot);
    return slot >= 0 ? 1 : 0;
}

intptr_t FwStepTimeFactors(const FrameworkStepCall*) {
    FrameworkSetTimeFactors(kFrameworkFrameStep);
    return 1;
}

// Takes the one block that later steps carve from: `cursor` is the next free byte and `end` the
// limit. When no block can be had, frameState is left as it was and StartUp returns 0.
intptr_t FwStepStartUpBlock(const FrameworkStepCall* c) {
    GameFramework& f = *c->framework;
    FrameworkArena arena;
    if (!FrameworkArenaTake(&arena, f.defaults.startUpBlockSize))
        return 0;
    f.frameState.cursor = arena.cursor;
    f.frameState.base = arena.base;
    f.frameState.end = arena.end;
    f.frameState.blockSize = arena.size;
    return 1;
}

// A region of the start-up block, 16-byte aligned, for the sound system's
// samples: kept by the framework and made the "sfx_samples" heap (null,
// reported, when the block cannot hold it).
intptr_t FwStepSampleRegion(const FrameworkStepCall* c) {
    FrameworkFrameState& s = c->framework->frameState;
    uint64_t size = uint64_t(c->value[0]);
    // Rounds up to a multiple of 16: 0x1004 becomes 0x1010, while 0x1010 stays as it is.
    uintptr_t at = (s.cursor + 15) & ~uintptr_t(15);
    // The first test catches a round-up that wrapped past the top of the address range, and the
    // second keeps the subtraction from going below zero. The size is compared with the room left,
    // not added to the address, so a huge size cannot overflow the check.
    if (at < s.cursor || at > s.end || s.end - at < size) {
        QO_WARNING("GameFramework::StartUp: no room for %s (%llu bytes)",
                   reinterpret_cast<const char*>(c->value[1]),
                   static_cast<unsigned long long>(size));
        return 0;
    }
    s.cursor = at + uintptr_t(size);
    c->framework->soundSampleRegion = reinterpret_cast<void*>(at);
    SoundInterface::CreateSampleHeap(reinterpret_cast<void*>(at), uint32_t(size), 1);
    return intptr_t(at);
}

intptr_t FwStepFrameworkPool(const FrameworkStepCall* c) {
    GameFramework& f = *c->framework;
    FrameworkFrameState& s = f.frameState;
    if (!FrameworkMemoryStartUp(&f.pool, &s.cursor, &s.end, f.defaults.frameworkPoolSize,
                                f.defaults.argc, f.defaults.argv))
        return 0;
    f.memoryManager = &f.pool;
    QoMemSectionInit(&g_qoMemTree, &s.cursor, &s.end, &s.base, &s.blockSize);
    QoMemSectionSetCursor(&s.cursor);
    return 1;
}

intptr_t FwStepSelfListener(const FrameworkStepCall* c) {
    c->framework->AddEventListener(c->framework);
    return 1;
}

intptr_t FwStepInitHardware(const FrameworkStepCall* c) {
    FrameworkFrameState& s = c->framework->frameState;
    const intptr_t result =
        QoInitHardware(&s.cursor, &s.end, reinterpret_cast<const intptr_t*>(c->value[0]));
    // Whatever font is current right after the hardware start becomes the default, so this read
    // has to follow QoInitHardware.
    c->framework->defaultFont = QoQFntGetCurrent();
    return result;
}

intptr_t FwStepLock(const FrameworkStepCall* c) {
    GameFramework& f = *c->framework;
    f.lockIndex = QoCritSectCreate("GameFramework");
    QoEngineSwitchFramework = 1;
    // The option list handed QoInitHardware the addresses of these pointers, so this step has to
    // run after it; a slot still null is skipped.
    for (QoPad* pad : f.frameState.pads)
        if (pad)
            pad->active = 1;
    return 1;
}

intptr_t FwStepCameras(const FrameworkStepCall* c) {
    FrameworkFrameState& s = c->framework->frameState;
    for (QoCamera*& camera : s.viewCameras)
        camera = Camera_Alloc();
    return 1;
}

// The views (view 0 active, draw order 0), the default render command list
// made active, and camera 0 made current.
intptr_t FwStepViewSet(const FrameworkStepCall* c) {
    GameFramework& f = *c->framework;
    FrameworkViewsStartUp(&f.views);
    if (f.frameState.viewCameras[0])
        QoRndrSetCamera(nullptr, f.frameState.viewCameras[0], 0);
    return 1;
}

intptr_t FwStepResourceLoader(const FrameworkStepCall* c) {
    return g_resourceLoader.Init(&c->framework->pool, int32_t(c->value[0])) ? 1 : 0;
}

intptr_t FwStepSoundInterface(const FrameworkStepCall* c) {
    return reinterpret_cast<intptr_t>(c->framework->CreateSoundInterface());
}

// The level editor's start-up carves its regions, makes its list of placeable
// interfaces and runs its editors' set-up (the class editor sets up the editor
// class registry in the start-up block before any class registers); the class
// editor hears the framework's object events. Every class of placed objects
// registered at start-up joins the placeable interfaces.
intptr_t FwStepLevelEditor(const FrameworkStepCall* c) {
    GameFramework& f = *c->framework;
    g_levelEditor.Init(&f.frameState.cursor, f.frameState.end, int32_t(c->value[0]));
    f.AddEventListener(&g_classEditor);
    Placeable::RegisterClass();
    SplineHelper::RegisterClasses();
    // The class steps after this one are handed `placeables` as well, so the level editor has to
    // be set up before them.
    SoundHelper::RegisterClass(g_levelEditor.placeables);
    return 1;
}

// The framework's physics callbacks: the physics library's large blocks
// come from engine memory.
void* FwPhysicsAlloc(uint32_t size) { return QoMemAlloc(size); }
void FwPhysicsFree(void* block, uint32_t) { QoMemFree(block); }

// The physics library starts with the framework's callbacks; the placed
// physics objects' classes register, their helpers among the placeable
// interfaces.
intptr_t FwStepPhysics(const FrameworkStepCall*) {
    PholmInit(FwPhysicsAlloc, FwPhysicsFree);
    PholmObjects_RegisterClasses(g_levelEditor.placeables);
    return 1;
}

intptr_t FwStepSceneObjectClass(const FrameworkStepCall*) {
    SceneObject::RegisterClass(g_levelEditor.placeables);
    return 1;
}

// The GUI thing (its objects from the framework pool), and the GUI's fonts
// for the engine's texts.
intptr_t FwStepGUI(const FrameworkStepCall* c) {
    GUIFont_InstallTextHooks();
    auto* gui = new GameGUIThing;
    if (gui)
        gui->Init(&c->framework->pool);
    return reinterpret_cast<intptr_t>(gui);
}

// The character system takes its pools from the framework pool; its
// classes register, and rag dolls sample their animations through it.
intptr_t FwStepCharSys(const FrameworkStepCall* c) {
    CharSys_SetMemory(&c->framework->pool);
    CharSys_RegisterClasses(&g_edClassRegistry);
    PholmRagDoll_SetAnimSampler(CharSys_RagDollAnimSampler);
    return 1;
}

intptr_t FwStepLightingHelpers(const FrameworkStepCall* c) {
    GameFramework& f = *c->framework;
    f.rtlHelper = RTLHelper::Instance();
    f.postEffectHelper = PostEffectHelper::Instance();
    // A class that cannot register costs a warning and nothing else: the step still answers 1 and
    // the remaining classes are tried.
    if (!f.rtlHelper->RegisterClass(g_levelEditor.placeables))
        QoWarning("lighting: the \"Light\" class could not be registered");
    if (!FogHelper::Instance()->RegisterClass())
        QoWarning("lighting: the \"Fog\" class could not be registered");
    if (!QoDynamicLightEditor::Instance()->Register())
        QoWarning("lighting: the \"DeferredLight\" class could not be registered");
    if (!f.postEffectHelper->RegisterClass())
        QoWarning("lighting: the \"PostEffect\" class could not be registered");
    return 1;
}

// The AI editor classes, their objects from this framework's pool (never
// one an earlier framework left behind). A refused class is reported and
// start-up goes on without it. "AIProperties", the one global record of the
// graph generation's parameters, registers on its own, once. The AI thread
// starts beside them (once for the program; the framework stops it when it
// goes).
intptr_t FwStepAIClasses(const FrameworkStepCall* c) {
    if (!RegisterAIEditorClasses(&c->framework->pool))
        QoWarning("AI editor classes: a class could not be registered");
    AIProperties_RegisterClass();
    AIThread_Start();
    return 1;
}

intptr_t FwStepKeyframeClasses(const FrameworkStepCall*) {
    return KeyframeListHelper::RegisterClasses() ? 1 : 0;
}

// The animation manager, made with the framework pool and kept by the
// framework (the thing managers list it); its classes register.
intptr_t FwStepAnimationManager(const FrameworkStepCall* c) {
    GameFramework& f = *c->framework;
    auto* manager = new AnimationManager(&f.pool);
    f.animationManager = manager;
    manager->RegisterClasses();
    return reinterpret_cast<intptr_t>(manager);
}

// The holders' classes, and the particles' draw in the engine's views.
intptr_t FwStepParticleClasses(const FrameworkStepCall*) {
    ParticlesHelper::RegisterClass(g_levelEditor.placeables);
    PartsHelper::RegisterClass(g_levelEditor.placeables);
    QoRndrSetParticleDraw(Particles_DrawView);
    return 1;
}

intptr_t FwStepLoadSaveThing(const FrameworkStepCall*) {
    return reinterpret_cast<intptr_t>(new LoadSaveThing);
}

intptr_t FwStepThingManagers(const FrameworkStepCall* c) {
    c->framework->metaManager.Init();
    return 1;
}

intptr_t FwStepSceneNodeClass(const FrameworkStepCall*) {
    SceneNode::RegisterClass(g_levelEditor.placeables);
    return 1;
}

intptr_t FwStepEngineView(const FrameworkStepCall*) {
    FrameworkSetupEngineView();
    return 1;
}

intptr_t FwStepSetupLanguage(const FrameworkStepCall* c) {
    c->framework->SetupLanguage();
    return 1;
}

// No choice by the player is needed when the language the engine runs in is
// one of those available.
intptr_t FwStepLanguageCheck(const FrameworkStepCall* c) {
    const auto* available = reinterpret_cast<const uint8_t*>(c->value[0]);
    int32_t language = QoGetLanguage();
    // The range is tested before the table is read, because the engine's number is not known to
    // lie inside its kFrameworkLanguageEnd entries.
    return available && language >= 0 && language < kFrameworkLanguageEnd && available[language];
}

intptr_t FwStepApplyLanguage(const FrameworkStepCall* c) {
    QoSetLanguage(int32_t(c->value[0]));
    return 1;
}

void FwRunBootSequence(QoBgProcJob*) { FrameworkBootSequence(); }

// The job may run after StartUp has returned, so it needs storage that lasts, not a local
// variable.
constinit QoBgProcJob g_fwBootJob = {FwRunBootSequence, nullptr, {0}};

intptr_t FwStepBootRunner(const FrameworkStepCall*) { return bgProcPost(&g_fwBootJob); }

intptr_t FwStepLanguageSelect(const FrameworkStepCall* c) {
    return FrameworkShowLanguageSelect(&c->framework->languageSelect,
                                       reinterpret_cast<const int32_t*>(c->value[0]),
                                       int32_t(c->value[1]))
               ? 1
               : 0;
}

intptr_t FwStepBootPagesLoad(const FrameworkStepCall* c) {
    if (!g_gameGUIThing)
        return 0;
    return reinterpret_cast<intptr_t>(g_gameGUIThing->LoadPageCollections(
        reinterpret_cast<const char*>(c->value[0]), 0, nullptr));
}

// The first page of the boot pages plays, the page before it on its layer
// told that it is done and its subtree reset.
intptr_t FwStepBootPageStart(const FrameworkStepCall* c) {
    const auto* pages = reinterpret_cast<const PageCollection*>(c->value[0]);
    if (!g_gameGUIThing || !pages || !pages->pages.Head())
        return 0;
    auto* first = static_cast<GUIPage*>(pages->pages.Head());
    return g_gameGUIThing->engine.PlayPage(first, 0, kGUIResetAll, 0) ? 1 : 0;
}

intptr_t FwStepTextLoad(const FrameworkStepCall* c) {
    MemoryManager& pool = c->framework->pool;
    uintptr_t top = 0;
    uintptr_t end = 0;
    // The table is loaded straight into the free end of the pool: the lock gives the free range,
    // the loader moves `top` past what it wrote, and the unlock keeps that new top. With top at
    // 0x1000 and 0x300 bytes used, the pool goes on from 0x1300.
    pool.LockGetTop(&top, &end);
    int32_t rows = top && end > top
                       ? TextTablePoolLoader(reinterpret_cast<const char*>(c->value[0]), &top, end)
                       : 0;
    pool.UnlockSetTop(top);
    return rows;
}

intptr_t FwStepTextFixUp(const FrameworkStepCall*) {
    if (g_gameGUIThing)
        g_gameGUIThing->FixUpStringTableText();
    return 1;
}

intptr_t FwStepGUIStart(const FrameworkStepCall*) { return FrameworkGUI_Load() ? 1 : 0; }

intptr_t FwStepScreenMode(const FrameworkStepCall* c) {
    return QoPrimSetScreenMode(int32_t(c->value[0]));
}

intptr_t FwStepMenuReset(const FrameworkStepCall*) {
    ApiMenu_Reset();
    return 1;
}

intptr_t FwStepMenuPush(const FrameworkStepCall* c) {
    return ApiMenu_PushPage(int32_t(c->value[0]), int32_t(c->value[1])) ? 1 : 0;
}

// Answers the depth itself rather than success, so 0 means an empty menu stack.
intptr_t FwStepMenuDepth(const FrameworkStepCall*) { return ApiMenu_GetStackDepth(); }

intptr_t FwStepEffectsStartUp(const FrameworkStepCall*) {
    Effects_InitOnce();
    return 1;
}

intptr_t FwStepAudioConfig(const FrameworkStepCall* c) {
    if (c->framework->soundInterface)
        c->framework->soundInterface->LoadAudioConfig();
    return 1;
}

intptr_t FwStepPopupInit(const FrameworkStepCall*) {
    PopupMessage_Init();
    return 1;
}

// Lets a caller of FrameworkBootAsk run a function of its own on the main thread: value[0] is the
// function and the other two values, the most an ask can carry beside it, are its arguments.
intptr_t FwStepMainCall(const FrameworkStepCall* c) {
    auto fn = reinterpret_cast<FrameworkMainCallFn>(c->value[0]);
    return fn ? fn(c->value[1], c->value[2]) : 0;
}

struct FwStepEntry {
    const char* name;
    FrameworkStepFn fn;
};

// Indexed by step number, so the order has to follow the kFwStep values; a row out of place would
// run the wrong function under every number it displaces. A row missing at the end would leave a
// null function that FrameworkRunStep then calls.
constexpr FwStepEntry kFwDefaultSteps[kFwStepCount] = {
    {"FrameworkSetTimeFactors", FwStepTimeFactors},
    {"start-up block", FwStepStartUpBlock},
    {"sfx_samples", FwStepSampleRegion},
    {"framework pool", FwStepFrameworkPool},
    {"framework listener", FwStepSelfListener},
    {"QoInitHardware", FwStepInitHardware},
    {"framework lock", FwStepLock},
    {"view cameras", FwStepCameras},
    {"views and render command list", FwStepViewSet},
    {"ResourceLoader::Init", FwStepResourceLoader},
    {"CreateSoundInterface", FwStepSoundInterface},
    {"LevelEditor::Init", FwStepLevelEditor},
    {"PholmInit", FwStepPhysics},
    {"SceneObject class", FwStepSceneObjectClass},
    {"GameGUIThing", FwStepGUI},
    {"CharSysInit", FwStepCharSys},
    {"lighting helpers", FwStepLightingHelpers},
    {"AI classes", FwStepAIClasses},
    {"keyframe classes", FwStepKeyframeClasses},
    {"AnimationManager", FwStepAnimationManager},
    {"particle classes", FwStepParticleClasses},
    {"LoadSaveThing", FwStepLoadSaveThing},
    {"thing managers", FwStepThingManagers},
    {"SceneNode class", FwStepSceneNodeClass},
    {"engine view 0", FwStepEngineView},
    {"SetupLanguage", FwStepSetupLanguage},
    {"language check", FwStepLanguageCheck},
    {"QoSetLanguage", FwStepApplyLanguage},
    {"boot runner", FwStepBootRunner},
    {"FrameworkShowLanguageSelect", FwStepLanguageSelect},
    {"LoadPageCollections", FwStepBootPagesLoad},
    {"boot page start", FwStepBootPageStart},
    {"TextTablePoolLoader", FwStepTextLoad},
    {"FixUpStringTableText", FwStepTextFixUp},
    {"framework GUI start", FwStepGUIStart},
    {"QoPrimSetScreenMode", FwStepScreenMode},
    {"ApiMenu_Reset", FwStepMenuReset},
    {"ApiMenu_PushPage", FwStepMenuPush},
    {"menu stack depth", FwStepMenuDepth},
    {"boot project", FwStepBootProject},
    {"Effects_InitOnce", FwStepEffectsStartUp},
    {"LoadAudioConfig", FwStepAudioConfig},
    {"PopupMessage_Init", FwStepPopupInit},
    {"main-thread call", FwStepMainCall},
};

constexpr auto FwDefaultTable() {
    struct Table {
        FrameworkStepFn fn[kFwStepCount];
    } table{};
    for (int32_t i = 0; i < kFwStepCount; ++i)
        table.fn[i] = kFwDefaultSteps[i].fn;
    return table;
}

// The table that FrameworkRunStep reads. FrameworkSetStep replaces entries here while
// kFwDefaultSteps keeps the defaults, and constinit has it filled before any dynamic
// initialisation.
constinit auto g_fwSteps = FwDefaultTable();

// ---------------------------------------------------------------------------
// Start-up helpers

struct FwSection {
    // A scope object that opens a named memory section at the current cursor and closes it when
    // the scope ends, also on an early return. Sections nest, as ResourceLoader does in
    // GameFrameWork, because the inner object is destroyed first.
    FwSection(const char* name, GameFramework& f) : cursor(&f.frameState.cursor) {
        QoMemSectionBegin(&g_qoMemTree, name, cursor);
    }
    ~FwSection() { QoMemSectionEnd(&g_qoMemTree, cursor); }
    FwSection(const FwSection&) = delete;
    FwSection& operator=(const FwSection&) = delete;
    uintptr_t* cursor;
};

// ---------------------------------------------------------------------------
// Boot helpers

// Asks the main thread to run a step and waits for its answer; 0 when the
// boot sequence is told to stop first.
intptr_t FwBootAsk(GameFramework& f, int32_t step, intptr_t v0 = 0, intptr_t v1 = 0,
                   intptr_t v2 = 0) {
    FrameworkBootRequests& list = f.bootRequests;
    // The request lives on this thread's stack and the list links to it directly, so the function
    // may not return until the request is done or taken out of the list again.
    FrameworkBootRequest request;
    request.step = step;
    request.value[0] = v0;
    request.value[1] = v1;
    request.value[2] = v2;

    list.lock.enter();
    if (!list.answered)
        list.answered = plat::os::createEvent(false, false);
    plat::os::Handle answered = list.answered;
    list.pending.InsertAfter(&request, nullptr);
    list.lock.leave();

    // The done flag decides, the event only shortens the wait. As the event is shared, a wake-up
    // may belong to another request, and then the loop looks and waits again; the time limit on
    // the wait lets a cancel be seen even when the event is not set.
    while (!request.done.load()) {
        if (f.bootCancel.load()) {
            // Served under the list's lock: once it is ours, the request is
            // either done or still waiting, never half run.
            list.lock.enter();
            if (!request.done.load())
                list.pending.Remove(&request);
            list.lock.leave();
            // A request that was served just before the cancel still hands back its real answer.
            return request.done.load() ? request.result : 0;
        }
        plat::os::waitOne(answered, 100);
    }
    return request.result;
}

// Polls every 100 ms while `waiting` holds; false when told to stop.
template <class Waiting>
bool FwBootPoll(GameFramework& f, Waiting waiting) {
    while (waiting()) {
        if (f.bootCancel.load())
            return false;
        QoFrameSleepMs(100);
    }
    // Asked once more because the predicate may have ended the loop on account of a cancel, as the
    // menu wait in FwBootRun does.
    return !f.bootCancel.load();
}

// Runs on the background job's thread. FrameworkRunStep does a step right here, while FwBootAsk
// has the main thread do it and waits. A cancel does not unwind this function by itself: asks then
// stop waiting, and the run goes on to the next place that tests the flag.
void FwBootRun(GameFramework& f) {
    FrameworkDefaults& d = f.defaults;
    FrameworkBootAdvance(kFrameworkBootStarted);

    // When the page cannot be shown the ask answers 0, and the boot goes on without waiting for a
    // choice.
    if (d.languageChoiceWanted &&
        FwBootAsk(f, kFwStepLanguageSelect, reinterpret_cast<intptr_t>(d.languageList), 2)) {
        FrameworkBootAdvance(kFrameworkBootLanguagePage);
        // The state is the signal: whoever takes the player's choice has to raise it to
        // kFrameworkBootLanguageChosen, or the wait lasts until a cancel.
        if (!FwBootPoll(f,
                        [] { return g_frameworkBootState.load() < kFrameworkBootLanguageChosen; }))
            return;
    }

    if (d.bootGuiFile) {
        auto* pages = reinterpret_cast<PageCollection*>(
            FwBootAsk(f, kFwStepBootPagesLoad, reinterpret_cast<intptr_t>(d.bootGuiFile)));
        f.bootPages = pages;
        if (pages && pages->pages.GetCount() > 0)
            FwBootAsk(f, kFwStepBootPageStart, reinterpret_cast<intptr_t>(pages));
    }

    // The order matters: the labels are looked up in the table just loaded, and the GUI's texts
    // can be fixed up only when it is there.
    FrameworkRunStep(kFwStepTextLoad, &f, reinterpret_cast<intptr_t>(d.textTableFile));
    for (int32_t i = 0; i < kFrameworkTextLabels; ++i)
        f.frameworkTexts[i] = QoTextTableFind(kFrameworkTextLabelNames[i]);
    FwBootAsk(f, kFwStepTextFixUp);

    FrameworkBootAdvance(kFrameworkBootTextLoaded);
    FwBootAsk(f, kFwStepGUIStart);
    FrameworkBootAdvance(kFrameworkBootGUIStarted);

    f.frameState.booting.store(1);
    FwBootAsk(f, kFwStepScreenMode, 3);
    FwBootAsk(f, kFwStepMenuReset);
    FwBootAsk(f, kFwStepMenuPush, kFrameworkBootMenuPage, 0);
    // The menu counts as done when another part raises the state that far, or when the stack is
    // empty and FrontEndBusy is 0, in which case the state is raised here. A depth of 1 keeps the
    // poll going for another 100 ms; a depth of 0 with the front end idle ends it.
    bool menuDone = FwBootPoll(f, [&f] {
        if (g_frameworkBootState.load() >= kFrameworkBootMenuDone)
            return false;
        intptr_t depth = FwBootAsk(f, kFwStepMenuDepth);
        // Without this test the 0 of an abandoned ask would pass for an empty stack and the menu
        // would be marked done.
        if (f.bootCancel.load())
            return false;  // the answer was not given
        if (depth != 0 || FrontEndBusy.load() != 0)
            return true;
        FrameworkBootAdvance(kFrameworkBootMenuDone);
        return false;
    });
    // Cleared before the cancel is looked at, so a stopped boot does not leave the flag set.
    f.frameState.booting.store(0);
    if (!menuDone)
        return;

    // This step and the next two run on the boot thread, without waiting for the main thread to
    // serve them.
    if (d.bootProjectLoad && d.projectLoadWords[0] == 0)
        FrameworkRunStep(kFwStepBootProject, &f);
    if (d.effectsStartUp && !d.effectsStartUpHeld)
        FrameworkRunStep(kFwStepEffectsStartUp, &f);
    // Without a sound interface the state stays 5 until the end.
    if (f.soundInterface) {
        FrameworkRunStep(kFwStepAudioConfig, &f);
        FrameworkBootAdvance(kFrameworkBootAudioLoaded);
    }

    FwBootAsk(f, kFwStepPopupInit);
    // The state must not reach its last value after an abandoned PopupMessage_Init, for
    // FrameworkBootSequence takes that value as leave to read the popup record.
    if (f.bootCancel.load())
        return;
    FrameworkBootAdvance(kFrameworkBootFinished);
}

}  // namespace

// The same ask for callers outside the unnamed namespace. It must not be called on the thread that
// runs ServeBootRequests, which would then wait for a request only it can serve.
intptr_t FrameworkBootAsk(GameFramework& framework, int32_t step, intptr_t v0, intptr_t v1,
                          intptr_t v2) {
    return FwBootAsk(framework, step, v0, v1, v2);
}

// Swaps the function behind a step number and returns the old one, so that a caller can put it
// back. Null restores the default, and a number outside the table changes nothing and gives null.
// The swap takes no lock, so it belongs before StartUp posts the boot job, whose thread reads the
// table.
FrameworkStepFn FrameworkSetStep(int32_t step, FrameworkStepFn fn) {
    if (step < 0 || step >= kFwStepCount)
        return nullptr;
    FrameworkStepFn previous = g_fwSteps.fn[step];
    g_fwSteps.fn[step] = fn ? fn : kFwDefaultSteps[step].fn;
    return previous;
}

const char* FrameworkStepName(int32_t step) {
    return step >= 0 && step < kFwStepCount ? kFwDefaultSteps[step].name : "";
}

intptr_t FrameworkRunStep(int32_t step, GameFramework* framework, intptr_t v0, intptr_t v1,
                          intptr_t v2, intptr_t v3) {
    if (step < 0 || step >= kFwStepCount)
        return 0;
    // The record lives only for this call, so a step has to copy what it wants to keep.
    const FrameworkStepCall call = {step, framework, {v0, v1, v2, v3}};
    return g_fwSteps.fn[step](&call);
}

void FrameworkStepsResetForTests() { g_fwSteps = FwDefaultTable(); }

// Two steps can end the start early, the start-up block and the framework pool; the boot runner's
// answer at the end is the result. Of the answers between, only the language check is used, so a
// part that fails there does not stop the others.
int GameFramework::StartUp() {
    FrameworkDefaults& d = defaults;
    FrameworkRunStep(kFwStepTimeFactors, this);
    if (!FrameworkRunStep(kFwStepStartUpBlock, this))
        return 0;
    // Carved ahead of the framework pool. When the block is too small for it, the cursor stays
    // where it was and the start goes on without the region.
    if (d.soundSamplePoolSize)
        FrameworkRunStep(kFwStepSampleRegion, this, intptr_t(d.soundSamplePoolSize),
                         reinterpret_cast<intptr_t>("sfx_samples"));
    {
        FwSection section("Framework Memory Manager 1", *this);
        // The GUI, character, AI and animation steps are all handed this pool, so without it the
        // start gives up, after releasing the memory already taken.
        if (!FrameworkRunStep(kFwStepFrameworkPool, this)) {
            ReleaseStartUpMemory();
            return 0;
        }
    }
    FrameworkRunStep(kFwStepSelfListener, this);

    auto ptr = [](const void* p) { return reinterpret_cast<intptr_t>(p); };
    // The option list below is a run of option numbers each followed by its value, except that 10
    // is followed by four, and a 0 where an option number would stand ends it. Values may be 0
    // themselves, so a row missing its value shifts the meaning of everything after it.
    const uint8_t* pe = d.postEffectAvailable;
    // clang-format off
    const intptr_t options[] = {
        4,  d.fileSystemOption,
        23, ptr(d.dataFile),
        8,  0x300000,
        35, d.counts[1],
        14, ptr(&frameState.pads[0]),
        15, ptr(&frameState.pads[1]),
        16, ptr(&frameState.pads[2]),
        17, ptr(&frameState.pads[3]),
        48, ptr(d.title),
        50, ptr(d.registryKeyName),
        51, ptr(d.makerName),
        52, ptr(d.gameFolder),
        56, d.optionBytes[1],
        62, d.existingWindow,
        54, d.optionBytes[5] != 0,
        93, d.windowStyle,
        71, 200,
        98, d.renderOptions[0],
        99, d.renderOptions[1],
        73, pe[0],
        74, pe[1],
        75, pe[2],
        77, pe[3],
        78, pe[4],
        84, 1,
        82, pe[5],
        81, pe[6],
        80, pe[7],
        83, pe[9],
        97, pe[8],
        72, 2,
        10, 0, d.soundValue, 0, 0x2800000,
        96, d.movieGrabber != 0,
        79, d.movieGrabber || d.secondCapture,
        0,
    };
    // clang-format on
    {
        FwSection section("QoInitHardware", *this);
        FrameworkRunStep(kFwStepInitHardware, this, ptr(options));
    }
    FrameworkRunStep(kFwStepLock, this);
    FrameworkRunStep(kFwStepCameras, this);
    FrameworkRunStep(kFwStepViewSet, this);
    {
        FwSection section("GameFrameWork", *this);
        if (d.resourceLoaderEntries) {
            FwSection inner("ResourceLoader", *this);
            FrameworkRunStep(kFwStepResourceLoader, this, d.resourceLoaderEntries);
        }
    }
    // The parts with a switch may be left out, which is why later steps test g_gameGUIThing and
    // soundInterface before they use them.
    if (d.soundOn)
        FrameworkRunStep(kFwStepSoundInterface, this);
    {
        FwSection section("LevelEditor", *this);
        FrameworkRunStep(kFwStepLevelEditor, this, d.levelEditorOption);
    }
    if (d.physicsOn) {
        FwSection section("PholmSDK", *this);
        FrameworkRunStep(kFwStepPhysics, this);
    }
    {
        FwSection section("theSceneObjectHelper", *this);
        FrameworkRunStep(kFwStepSceneObjectClass, this);
    }
    if (d.guiOn) {
        FwSection section("GameGUI", *this);
        FrameworkRunStep(kFwStepGUI, this);
    }
    if (d.charSysOn) {
        FwSection section("CharSys", *this);
        FrameworkRunStep(kFwStepCharSys, this);
    }
    FrameworkRunStep(kFwStepLightingHelpers, this);
    if (d.aiOn)
        FrameworkRunStep(kFwStepAIClasses, this);
    FrameworkRunStep(kFwStepKeyframeClasses, this);
    {
        FwSection section("AnimationManager", *this);
        FrameworkRunStep(kFwStepAnimationManager, this);
    }
    FrameworkRunStep(kFwStepParticleClasses, this);
    FrameworkRunStep(kFwStepLoadSaveThing, this);
    FrameworkRunStep(kFwStepThingManagers, this);
    FrameworkRunStep(kFwStepSceneNodeClass, this);
    started = 1;
    FrameworkRunStep(kFwStepEngineView, this);

    FrameworkRunStep(kFwStepSetupLanguage, this);
    if (d.languageList) {
        // The list is the game's own, ended by 21; ids outside 0..20 are
        // passed over, and a list without its end stops after 64 entries.
        uint8_t available[kFrameworkLanguageEnd] = {};
        // A list of 2, 5, 30 and 21 marks 2 and 5, passes over 30 and stops at 21. The count is
        // tested before the entry is read, so nothing beyond the 64th is touched.
        for (int32_t i = 0;
             i < kFrameworkLanguageListMax && d.languageList[i] != kFrameworkLanguageEnd; ++i)
            if (d.languageList[i] >= 0 && d.languageList[i] < kFrameworkLanguageEnd)
                available[d.languageList[i]] = 1;
        if (FrameworkRunStep(kFwStepLanguageCheck, this, ptr(available)))
            d.languageChoiceWanted = 0;
    }
    // -1 means that no language is forced, since 0 is a valid id. The check above has already
    // looked at the language the engine had before this change.
    if (d.language != -1)
        FrameworkRunStep(kFwStepApplyLanguage, this, d.language);

    // Cleared before the job is posted, because clearing it afterwards could wipe out a stop asked
    // for in between.
    bootCancel.store(0);
    return int(FrameworkRunStep(kFwStepBootRunner, this));
}

GUIDrawObject* FrameworkBootSequence() {
    GameFramework* f = g_gameFramework;
    if (!f)
        return nullptr;
    // Running is marked before the stop is looked at: a framework that asks
    // the sequence to stop then waits for it whichever comes first.
    f->bootRunning.store(1);
    if (!f->bootCancel.load())
        FwBootRun(*f);
    // The popup record was filled by the main thread before the boot
    // reached 7; a stopped boot hands back nothing.
    GUIDrawObject* text =
        g_frameworkBootState.load() >= kFrameworkBootFinished ? g_popupMessage.text : nullptr;
    // The framework may go away as soon as it sees 0 here, so nothing after this line uses it.
    f->bootRunning.store(0);
    return text;
}

// The main thread's side of FwBootAsk: runs the waiting requests and answers them. The lock is
// held while a step runs, and a step must not itself ask through FwBootAsk, as it would wait for
// the very loop it is in.
void GameFramework::ServeBootRequests() {
    FrameworkBootRequests& list = bootRequests;
    list.lock.enter();
    bool served = false;
    while (FrameworkBootRequest* request = list.pending.Head()) {
        list.pending.Remove(request);
        const intptr_t* v = request->value;
        request->result = FrameworkRunStep(request->step, this, v[0], v[1], v[2], v[3]);
        // The result has to be written before this flag is raised. Once the flag is seen the
        // waiting thread may return and its stack frame with the request is gone, so the request
        // is not touched after this line.
        request->done.store(1);
        served = true;
    }
    // One signal after the whole batch is enough, since a waiting thread goes by its own done
    // flag.
    if (served && list.answered)
        plat::os::setEvent(list.answered);
    list.lock.leave();
}
