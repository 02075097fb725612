/*
 * Fills the permanent arena, Game_PermRegion, with the tables, materials and models that outlive a
 * single level. LoadPerm_Run calls LoadPerm_Prepare, which either loads on the spot or returns
 * true so that LoadPerm_Start posts the work to the background runner. Both ways end in
 * LoadPermData_Main, which calls LoadPermData_Part1 (effects, scripts, bolts) and then
 * LoadPermData_Part2 (characters, collections, areas). The steps share one cursor that carves move
 * upward and one end that temporary or special slices move downward, so their order fixes the
 * memory layout. GUI and device work goes through PermMainCall, and PermData_Loaded is set when
 * the rest is done.
 */
#include "game/flow/LoadPerm.h"
#include "game/frontend/GWizMenu.h"
#include "game/gizmokinds/beams/LightBeam.h"
#include "game/gizmokinds/doors/DoorMarkers.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmokinds/flocks/Flocks.h"

#include "davade/anim/qoskeleton.h"
#include "davade/pc/qoinput.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qoutil.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofileload.h"
#include "davade/qofile/qogametext.h"
#include "davade/qofile/qolangtext.h"
#include "davade/qofile/qostrfilter.h"
#include "davade/qofile/qotimer.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/EmitterAnims.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/GlobalEffects.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "dovidaz/Effects/RtlLights.h"
#include "dovidaz/Effects/ScatterPlacements.h"
#include "dovidaz/Framework/FrameworkStartUp.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "game/ai/AIScriptSeams.h"
#include "game/ai/FlowActions.h"
#include "game/ai/GameGizTypes.h"
#include "game/ai/GameHints.h"
#include "game/ai/PurchaseSys.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/Boomerang.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharAsk.h"
#include "game/characters/CharConfig.h"
#include "game/characters/CharDefLookups.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTick.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PairMoves.h"
#include "game/characters/Phobia.h"
#include "game/characters/ThingsScene.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/WhipStrike.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/CharFileKeywords.h"
#include "game/flow/DrinkEffects.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/GameHooks.h"
#include "game/flow/GameRules.h"
#include "game/flow/Lessons.h"
#include "game/flow/LevelKeywords.h"
#include "game/flow/LevelLogic.h"
#include "game/flow/LoadPermSeams.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/framework/ZuboStaticInit.h"
#include "game/frontend/InteractiveDisplayClasses.h"
#include "game/gameplay/BoltTypes.h"
#include "game/gameplay/EffectRoles.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/GizmoMagic.h"
#include "game/gizmokinds/SecurityDoorTypes.h"
#include "game/gizmokinds/variant1/PotionTable.h"
#include "game/gizmos/GizmoKindsSeams.h"
#include "game/gizmos/WareStash.h"
#include "game/hud/ControlsOverlay.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HudSeams.h"
#include "game/hud/TextHooks.h"
#include "game/hud/Transitions.h"
#include "game/interactions/CharPivots.h"
#include "game/interactions/DroppedHats.h"
#include "game/interactions/FightGroups.h"
#include "game/interactions/MotionTrails.h"
#include "game/levels/AreaList.h"
#include "game/levels/CharLists.h"
#include "game/levels/GameConfig.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelPtl.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelText.h"
#include "game/levels/WaterRings.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamemarkers.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"
#include "game/progress/Collection.h"
#include "game/progress/GameplayLookups.h"

#include <cstdio>
#include <cstring>

// The free part of the arena is [cursor, end). Carves raise the cursor, PermTakeTop lowers the
// end, and no step here frees a single block.
constinit PermRegion Game_PermRegion = {};
// A file name inside the levels folder that replaces areas.txt. Null and the empty string both
// keep the default.
constinit const char* PermAreaFileOverride = nullptr;
constinit uint8_t Boot_JoinedPlayer = 0;

// Cleared by LoadPerm_Prepare and set to 1 with release order at the end of LoadPermData_Main. A
// thread that reads 1 with acquire order therefore sees the tables and pointers the load has
// written.
constinit std::atomic<int32_t> PermData_Loaded = 0;
constinit int32_t PermLoad_FrameFlush = 1;
// Null means either that the page has not been loaded yet or that its load failed.
// LegalScreen_ClipFinished tells the two apart, since a failed load sets it to 1.
constinit std::atomic<PageCollection*> LegalScreen_Collection = nullptr;
constinit std::atomic<uint8_t> LegalScreen_ClipFinished = 0;
// LoadPerm_Prepare sets this to 5 when it loads on the spot; the background path leaves the value
// alone.
constinit int32_t LegalScreen_State = 0;
constinit float LegalScreen_TextClock = 0.0f;
// Holds the world that was current when LoadPerm_Prepare cleared WorldInfo_Current. The load on
// the spot puts it back before returning; on the background path WorldInfo_Current is still null
// when LoadPerm_Prepare returns.
constinit WorldInfo* PermLoad_SavedWorld = nullptr;

constinit uint8_t* LevelHackData = nullptr;
constinit uint8_t* OldLevelHackData = nullptr;
constinit int32_t LevelHackData_Owner = 0;
constinit uint8_t PermNoiseTable[kPermNoiseBytes] = {};
constinit GameObject* PermGameObjects = nullptr;
constinit CharTypeInfo* PermCharTypes = nullptr;
constinit int32_t PermCharTypeCount = 0;
constinit void* PermCharGameData = nullptr;
constinit CharModelTable* PermCharModels = nullptr;
constinit uintptr_t PermResources_Start = 0;
constinit ResourceCache* PermResources_Cache = nullptr;

// Entry 0 is the "All" list and row i of kPermCollections fills entry i + 1, hence the extra
// element. "Shop", row 3 of the table, is list 4.
constinit CollectionList PermCollectionLists[kPermCollectionCount + 1] = {};
// The excluded mask of "Characters", 0x4002000, is 0x4000000 | 0x2000: the bit "Curios" requires
// and the bit "Vehicles" requires. The driving, floating and flying rows carry the same masks as
// "Vehicles" and differ from it in row length and filter. Adding a row means raising
// kPermCollectionCount, which also sizes PermCollectionLists.
constexpr CollectionSpec kPermCollections[kPermCollectionCount] = {
    {"Characters", 0, 0x4002000, 12, kCollectionFilterNone},
    {"Vehicles", 0x2000, 0x4000000, 7, kCollectionFilterNone},
    {"Curios", 0x4000000, 0, 12, kCollectionFilterNone},
    {"Shop", 0, 0, 10, kCollectionFilterShop},
    {"DrivingVehicles", 0x2000, 0x4000000, 4, kCollectionFilterDriving},
    {"FloatingVehicles", 0x2000, 0x4000000, 5, kCollectionFilterFloating},
    {"FlyingVehicles", 0x2000, 0x4000000, 5, kCollectionFilterFlying},
};

namespace {

// Steps get the address of the shared cursor so that what they carve moves it for the next step.
// Working on a copy would let two steps take the same bytes.
uintptr_t* PermCursor() { return &Game_PermRegion.cursor; }
// The end is shared by address as well because slices taken from the top move it. Steps that get
// *end instead see its value at the time of the call.
uintptr_t* PermEnd() { return &Game_PermRegion.end; }

void PermAlign(uintptr_t alignment) {
    // Past the end the cursor stays: later carves find no room either way.
    QoArenaAlign(&Game_PermRegion.cursor, Game_PermRegion.end, alignment);
}

// A report node around a step, on the arena's cursor; not made when it would
// pass the arena's end.
class PermSection : public QoMemSectionScope {
public:
    // The cursor goes in by address and the end by value, so the node can follow the carving but
    // does not notice an end moved after its construction. Each step has its own block, so the
    // node closes when that step is over.
    explicit PermSection(const char* label)
        : QoMemSectionScope(label, PermCursor(), Game_PermRegion.end) {}
};

// Set on the thread that runs the background job.
thread_local bool t_permOnRunner = false;

// GUI work of the load: run by the main thread between frames when the load
// runs on the background runner (through the framework's boot requests),
// else on the spot.
intptr_t PermMainCall(FrameworkMainCallFn fn, intptr_t a, intptr_t b = 0) {
    // Both conditions are needed. A load on the calling thread has no one to hand the work to and
    // must call directly, and without a framework there is nothing that serves boot requests.
    if (t_permOnRunner && g_gameFramework)
        return FrameworkBootAsk(*g_gameFramework, kFwStepMainCall, reinterpret_cast<intptr_t>(fn),
                                a, b);
    // The direct call returns the same intptr_t as a forwarded one, so callers that cast the
    // result back to a pointer need not know which thread did the work.
    return fn(a, b);
}

// The page pointer travels back as an integer. A missing GUI thing gives 0, which
// LoadPermData_Main handles like a page file that failed to load.
intptr_t PermLoadLegalPage(intptr_t, intptr_t) {
    return g_gameGUIThing ? reinterpret_cast<intptr_t>(
                                g_gameGUIThing->LoadPageCollections("gui\\legal.gix", 0, nullptr))
                          : 0;
}

// The front-end wizard's start-up registers GUI callbacks: on the main thread.
intptr_t PermInitFrontEnd(intptr_t, intptr_t) {
    theGWizMenu.InitializePerm();
    return 0;
}

// The vehicle manager joins the Global thing manager, whose list the main
// thread walks every frame: it is made there.
intptr_t PermCreateVehicleManager(intptr_t, intptr_t) {
    // The manager's pointer is returned as an integer, and LoadPermData_Main casts it back and
    // stores it in Game_VehicleManager.
    return reinterpret_cast<intptr_t>(cZuboVehicleManager_Create());
}

// The data every vehicle shares; its scene takes device meshes, so the main
// thread loads it.
intptr_t PermLoadVehicleData(intptr_t, intptr_t) {
    // Reads the global, so LoadPermData_Main must have stored the result of
    // PermCreateVehicleManager before it asks for this call.
    Vehicles_LoadData(Game_VehicleManager);
    return 0;
}

// The game font set; the GUI's font object when the font file fails.
intptr_t PermLoadFont(intptr_t, intptr_t) {
    // The language font is carved from the arena through the shared cursor, while the fallback is
    // given no arena pointers. The 1 or 0 result says whether either font loaded.
    if (g_zuboapiText.LoadLanguageFont(PermCursor(), Game_PermRegion.end))
        return 1;
    return g_zuboapiText.LoadGuiFont() ? 1 : 0;
}

// The transition kinds in the order they take their overlay slots.
constexpr int32_t kPermTransitionKinds[] = {0, 1, 2, 3, 5, 4, 6};

// The cut-scene clip player's labels (game texts).
constexpr int32_t kPermClipLabels[7] = {220, 221, 222, 223, 224, 226, 227};
// One slot for each entry of kPermClipLabels. CutScenePlayer_Configure gets both arrays without a
// length, so they must keep the same size.
int32_t g_permClipOutputs[7] = {};

// The characters loaded at boot, ended by type id -1: none is named yet.
CharModelRequest g_permBootList[1] = {{-1, 0, 0}};

// At file scope its address, which LoadPerm_Prepare gives to QoRndrSetCamera, stays valid after
// that function returns.
QoCamera g_permStillCamera;

// The background job: LoadPermData_Main with a non-zero showLegal. Its
// functions are set once here: a new load posts the record again while the
// runner may still be reading them at the end of the last one.
struct PermJob {
    // The record handed to bgProcPost. It has to stay alive while the runner uses it, which its
    // place in a file-scope object ensures.
    QoBgProcJob job;
    intptr_t words[3];
};
void PermJobRun(QoBgProcJob*);
PermJob g_permJob = {{PermJobRun, nullptr, {0}}, {}};
// Set while the job is posted and not finished.
std::atomic<int32_t> g_permJobPending = 0;

// The thread flag must be set before the load begins, or PermMainCall would do GUI and device work
// on the runner's own thread.
void PermJobRun(QoBgProcJob*) {
    t_permOnRunner = true;
    LoadPermData_Main(1);
    // The runner's thread can go on to other jobs, so the flag must not outlast this one.
    t_permOnRunner = false;
    // Stored last and with release order: whoever reads 0 with acquire order knows that the load
    // is over and sees its writes.
    g_permJobPending.store(0, std::memory_order_release);
}

// Reports a data file the boot reads that is missing: its table stays empty.
const char* PermNoteMissing(const char* name) {
    // Only warns. The name comes back unchanged whether or not the file exists, so the call can
    // wrap a file argument in place and the reader still gets the path.
    if (!QoFileExistsBool(name))
        QO_WARNING("LoadPermData_Main: %s is missing; its table stays empty", name);
    return name;
}

// Moves the arena's end down by size when that leaves the cursor below it:
// the slice [new end, old end), or false with nothing moved.
bool PermTakeTop(uintptr_t size, uintptr_t* sliceStart) {
    const uintptr_t cursor = Game_PermRegion.cursor;
    const uintptr_t end = Game_PermRegion.end;
    // The first test keeps the unsigned subtraction from wrapping when the cursor has passed the
    // end. An exact fit is accepted: cursor 0x8000, end 0x9000 and size 0x1000 give the slice
    // 0x8000 and leave no room between cursor and end.
    if (cursor > end || end - cursor < size)
        return false;
    // The old end is not remembered here. A caller that needs the slice's upper bound, or wants to
    // give the slice back, must save the end before the call.
    Game_PermRegion.end = end - size;
    *sliceStart = Game_PermRegion.end;
    return true;
}

// The game texts of the current language from "stuff\text\<language>.txt"
// (id and text a line), stored at the cursor; ids the file lacks keep their
// placeholders.
void PermLoadGameTexts(uintptr_t* cursor, uintptr_t end) {
    // The text table comes from g_zuboapiText.Init, which therefore runs first. Without a table no
    // file is read and the cursor does not move.
    if (!g_zuboapiText.texts)
        return;
    char path[128];
    // The loaded texts can end on an odd address, so the cursor is rounded up to a multiple of 4
    // after the load: 0x1005 becomes 0x1008.
    QoSNPrintf(path, sizeof path, "stuff\\text\\%s.txt", g_zuboapiText.GetLanguageFileName());
    *cursor = QoIdTextLoadFile(path, *cursor, end, g_zuboapiText.texts, g_zuboapiText.count);
    *cursor = (*cursor + 3) & ~uintptr_t(3);
}

}  // namespace

// Only stores the wish in nextState. Without a game thing the request is dropped and not repeated
// later.
void PermRequestGameState(int32_t state) {
    if (ZuboGameThing* thing = g_zuboGameThing.Get())
        thing->nextState = state;
}

// Rewrites an action word in place as the name of its pad button, for example "jump" as "cross". A
// word outside the table is left as it is.
void PermText_ButtonName(char* name) {
    static constexpr const char* kNames[4][2] = {
        {"tag", "triangle"}, {"special", "circle"}, {"action", "square"}, {"jump", "cross"}};
    if (!name)
        return;
    for (const auto& pair : kNames)
        if (QoStrICmp(name, pair[0]) == 0) {
            // The button name can be longer than the word it replaces: "tag" takes 4 bytes with
            // its terminator and "triangle" takes 9, so the caller's buffer must have room for 9.
            std::strcpy(name, pair[1]);
            return;
        }
}

// Variant 2 has a character project of its own; each other value shares the zubo project.
const char* PermCharProjectName(int32_t variant) {
    return variant == 2 ? "chars\\tavi2.apj" : "chars\\zubo.apj";
}

// Gives the levels that carry kLevelFlagStatus the "Level_Complete" track in both words of each
// music row. It overwrites what the level list has set, so it runs after the levels are
// configured.
void Levels_SetStatusMusic(LevelData* levels, int32_t count) {
    if (!levels)
        return;
    // Looked up once before the loop, since the same track goes into each flagged level.
    const int32_t track = Music_TrackForName("Level_Complete");
    for (int32_t i = 0; i < count; ++i) {
        if (!(levels[i].flags & kLevelFlagStatus))
            continue;
        for (auto& row : levels[i].musicIds)
            row[0] = row[1] = track;
    }
}

// A false result from LoadPerm_Prepare means the data is already loaded, so starting the job then
// would load it a second time.
void LoadPerm_Run() {
    if (LoadPerm_Prepare())
        LoadPerm_Start();
}

// Returns true when the load still has to be started and false when it has been done here. The
// blocks carved in this function lie below the permanent data because it runs before
// LoadPermData_Main.
bool LoadPerm_Prepare() {
    uintptr_t* cursor = PermCursor();
    ScreenOverlay_CreateMaterials();
    {
        PermSection section("LoadPerm_InitStartCutscene");
        // The end comes before the cursor in this call, the reverse of the order the other steps
        // use.
        LoadPerm_InitStartCutscene(PermEnd(), cursor);
    }
    {
        PermSection section("GameObject_SysInit");
        PermGameObjects = GameObject_SysInit(cursor, Game_PermRegion.end);
    }
    // Cleared before the load starts, so that a 1 left by an earlier load is not taken for the end
    // of this one.
    PermData_Loaded.store(0, std::memory_order_release);
    PermLoad_SavedWorld = WorldInfo_Current;
    WorldInfo_Current = nullptr;

    // In the background case frames are drawn while the runner loads. The frame time, camera,
    // overlay layout and still renderer they rely on are therefore set up before the job is
    // posted.
    if (Game_BackgroundLoading) {
        // A fixed step of about 0.0167 seconds, so that code using the frame time has a usable
        // value before normal timing provides one.
        GameFrameTime = 1.0f / 60.0f;
        g_permStillCamera = QoCamera{};
        QoMtxSetIdentity(&g_permStillCamera.mtx);
        g_permStillCamera.nearclip = 0.15f;
        g_permStillCamera.farclip = 10000.0f;
        g_permStillCamera.poolIndex = -1;
        QoRndrSetCamera(nullptr, &g_permStillCamera, 0);
        // The options may not exist yet, in which case layout 0 is used.
        ScreenOverlay_SetLayout(g_saveGameOptions ? g_saveGameOptions->widescreen : 0);
        QoPrimSetScreenMode(3);
        {
            PermSection section("InitStillRender");
            InitStillRender(cursor, PermEnd());
        }
        Transition_InitMaterials();
        PermRequestGameState(0);
        return true;
    }

    // From here the load runs on the calling thread. The still renderer and transition materials
    // are made as in the other branch, but no legal page is asked for.
    PermRequestGameState(4);
    LegalScreen_State = 5;
    InitStillRender(cursor, PermEnd());
    Transition_InitMaterials();
    LoadPermData_Main(0);
    // Restored only after the load, which like the background one runs with no current world.
    WorldInfo_Current = PermLoad_SavedWorld;
    return false;
}

void LoadPerm_Start() {
    // Set before the post because the runner may finish before bgProcPost returns. Setting it
    // afterwards could overwrite the job's 0 and leave LoadPermWaitForTests waiting for ever.
    g_permJobPending.store(1);
    if (bgProcInit() >= 0 && bgProcPost(&g_permJob.job))
        return;
    // No job will run to clear the flag, so it is taken back here.
    g_permJobPending.store(0);
    // No runner: the same load on the spot; the legal screen then finds
    // everything in place.
    QO_WARNING("LoadPerm_Start: no background runner, loading the permanent data now");
    // The thread flag is not set on this path, so PermMainCall does the GUI work directly. The
    // argument stays 1, so the legal page is still loaded.
    LoadPermData_Main(1);
}

// Does the whole permanent load on whichever thread calls it. A non-zero showLegal also loads the
// legal page and sets memory aside for the start cutscene. Fonts and texts come first, then the
// legal page so that it can be shown while the long rest of the load goes on.
void LoadPermData_Main(int32_t showLegal) {
    uintptr_t* cursor = PermCursor();
    uintptr_t* end = PermEnd();
    const int32_t variant = GameVariant;

    QoProfileBegin("LoadPermData_Main");
    // Remembers whether the report section was opened. It can be refused, and the matching end
    // near the bottom must then be skipped to keep begins and ends paired.
    const bool permBuff =
        QoMemSectionBeginWithin(&g_qoMemTree, "PermBuff", cursor, Game_PermRegion.end) != nullptr;

    // Set before any loader runs. LoadPermData_Part2 reads kPackedCharText for the character load
    // and kPackedNames to decide whether to look for the level text archive.
    Game_PackedData |= kPackedCharText | kPackedNames | kPackedAIScripts;
    QoFileSetPackedNames(1);
    AIScript_SetUsePak(true);
    PlayerHud_Reset();

    {
        PermSection section("ZuboGameText.LoadFont");
        PermMainCall(PermLoadFont, 0);
    }
    {
        PermSection section("ZuboGameText.Init");
        // The count has to be in place before Init, and PermLoadGameTexts passes the same count as
        // the limit for text ids.
        g_zuboapiText.count = 256;
        g_zuboapiText.Init(cursor, *end);
        PermLoadGameTexts(cursor, *end);
    }
    GameText_SetLabels(GameText_Labels, kGameTextLabels);
    // The game's action words name the pad's buttons in texts' tags.
    ApiText_SetTagHook(PermText_ButtonName);

    if (showLegal) {
        auto* page = reinterpret_cast<PageCollection*>(PermMainCall(PermLoadLegalPage, 0));
        if (!page) {
            // Without the page the "Legal" clip never plays: count it done so
            // that the legal screen goes on.
            QO_WARNING("LoadPermData_Main: gui\\legal.gix cannot be loaded");
            LegalScreen_ClipFinished.store(1, std::memory_order_release);
        }
        // The release order lets a thread that reads the pointer with acquire order use the page's
        // contents. On failure null is stored, after the clip has been counted as finished.
        LegalScreen_Collection.store(page, std::memory_order_release);
        uintptr_t slice = 0;
        // PermTakeTop moves the end, so the old value is saved first: the slice given to the start
        // cutscene runs from slice to oldEnd. This slice is not returned to the arena here, unlike
        // the level text slice in LoadPermData_Part2.
        const uintptr_t oldEnd = Game_PermRegion.end;
        if (PermTakeTop(kStartCutsceneSlice, &slice))
            StartCutscene_GiveSlice(slice, oldEnd);
        else
            QO_WARNING("LoadPermData_Main: no room for the start cutscene");
    }

    {
        PermSection section("QoStringFilterLoad");
        QoStringFilterLoad(PermNoteMissing("stuff\\text\\badwords.txt"), cursor, *end);
    }
    {
        PermSection section("LevelHackData");
        LevelHackData = static_cast<uint8_t*>(ArenaAlloc16(cursor, end, kLevelHackDataSize));
    }
    {
        PermSection section("OldLevelHackData");
        OldLevelHackData = static_cast<uint8_t*>(ArenaAlloc16(cursor, end, kLevelHackDataSize));
    }
    LevelHackData_Owner = 0;

    // The registration order matters more than the kind numbers: kind 5 is fifth and kind 4 sixth,
    // so sorting the table would swap their slots.
    for (int32_t kind : kPermTransitionKinds)
        ScreenTransitions_RegisterKind(Transitions_Name(kind), -1);
    // The first level change already takes the configured kinds.
    Fade_InstallChooser();

    {
        PermSection section("TorpedoPackets_InitPerm");
        TorpedoPackets_InitPerm(cursor, end);
    }
    {
        PermSection section("LevelObjects_InitForGame");
        LevelObjects_InitForGame(1024, 0x3000, cursor, end);
    }
    {
        PermSection section("saveicon_scene");
        SaveIcon_Scene = SaveIcon_LoadScene("stuff\\save_icon.gsc", cursor, end);
        // Set before the scene is checked, so the slot stays -1 when the icon scene fails to load.
        SaveIcon_Slot = -1;
        if (SaveIcon_Scene) {
            SceneAddRequest request{};
            request.name = "Save_Icon";
            request.file = "stuff\\save_icon.gsc";
            request.scene = SaveIcon_Scene;
            SaveIcon_Slot = g_levelEditor.AddScene(request);
        }
    }

    // One set of rules or hooks is installed per run. Variants other than 1, 2 and 3 take the last
    // branch.
    if (variant == 1)
        GameRules_InstallVariant1();
    else if (variant == 2)
        GameRules_InstallVariant2();
    else if (variant == 3)
        GameHooks_InstallVariant3();
    else
        Chars_InstallHooks();

    {
        PermSection section("RegisterGizmoTypes_GAME");
        RegisterGizmoTypes_GAME(cursor, end);
    }
    {
        PermSection section("RegisterStatusScreen_Game");
        RegisterStatusScreen_Game(cursor, end);
    }
    SpecialBehaviours_Number();
    {
        PermSection section("InitGameHintSys");
        InitGameHintSys(cursor, end);
    }
    TextHooks_Install();
    QoAnimSetJointOffsetHook(CharJointOffsets_Apply);

    {
        PermSection section("ConfigureCharacterList");
        // Produces the type table and its count. APICharacterSysInit below and APILoadCharacters
        // in LoadPermData_Part2 take both, so this step has to come before them.
        PermCharTypes =
            ConfigureCharacterList(PermNoteMissing("chars\\chars.txt"), cursor, *end, 500,
                                   &PermCharTypeCount, kPermCharGameRecordSize, &PermCharGameData);
        // NamedChars_Resolve gets no table as an argument, so the list must be set before it runs.
        CharList_Set(PermCharTypes, PermCharTypeCount);
        NamedChars_Resolve();
    }
    {
        PermSection section("CharScenes_Init");
        CharScenes_Init(cursor, end);
    }
    {
        PermSection section("IconScenes_Init");
        IconScenes_Init("stuff\\icons\\", cursor, end);
    }
    CharTypes_InitDefaults(CharTypes_NamedTypes);
    {
        PermSection section("Curios_Init");
        Curios_Init(cursor, end);
    }
    {
        PermSection section("CharBits_Init");
        CharBits_Init(cursor, end);
    }
    CharParts_SetFamilies();

    Extras_SetTable(variant);
    Hud_Variant2 = variant == 2 ? 1 : 0;

    {
        PermSection section("Levels_ConfigureList");
        Levels_ConfigureList(PermNoteMissing("levels\\levels.txt"), cursor, *end, 400,
                             &Levels_Count, Level_SetOptionDefaults);
    }
    Levels_SetupSpecialLevels();
    {
        PermSection section("Areas_ConfigureList");
        char name[160] = "levels\\areas.txt";
        // An override of "demo.txt" makes the path "levels\demo.txt". Both copies are limited to
        // the 160 bytes of the buffer.
        if (PermAreaFileOverride && PermAreaFileOverride[0]) {
            QoStrNCpy(name, "levels\\", int(sizeof name));
            QoStrCatCap(name, sizeof name, PermAreaFileOverride);
        }
        Areas_ConfigureList(PermNoteMissing(name), cursor, *end, 72, &Areas_Count);
    }
    Areas_ResolveNamed();
    {
        PermSection section("Episodes_ConfigureList");
        Episodes_ConfigureList("levels\\episodes.txt", 8, cursor, end);
    }
    EpisodeRewards_Build(variant);
    if (g_saveGameData)
        g_saveGameData->bytes[1] = 5;
    GameHooks_Install();

    {
        PermSection section("CutScenes_ConfigureList");
        CutScenes_ConfigureList("cut\\cutscenes.txt", "cut\\gizcutscenes.txt", cursor, end);
    }
    {
        PermSection section("CutScenePlayer_Configure");
        CutScenePlayer_Configure("cut\\clips.txt", g_permClipOutputs, kPermClipLabels, cursor, end);
    }
    {
        PermSection section("APICharacterSysInit");
        // The models table is sized by the number of character types, which is why the character
        // list is configured earlier. A null result is allowed for in LoadPermData_Part2, which
        // then skips the model load.
        PermCharModels =
            APICharacterSysInit(cursor, *end, PermCharTypeCount, 80, 900, PermCharTypes, nullptr);
    }
    CharAnimNames_Set(CharAnimTable_Names(), CharAnimTable_Flags());
    WhipAnims_Lookup();
    {
        PermSection section("CharPivot_Init");
        CharPivot_Init("chars\\pivots.txt", cursor, end);
    }
    CharSys_FurtherSetup();
    PermAlign(16);
    GameVariant_Table(variant);

    // Variants 2 and 3 have vehicles. Making the manager and loading its data are two separate
    // main-thread calls, because the second works on the global that the first one's result is
    // stored in.
    if (variant == 2 || variant == 3) {
        Customiser_SetBalloonSounds();
        Game_VehicleManager =
            reinterpret_cast<cZuboVehicleManager*>(PermMainCall(PermCreateVehicleManager, 0));
        {
            PermSection section("Vehicles_LoadData");
            PermMainCall(PermLoadVehicleData, 0);
        }
        // Variant 1 makes this call further down, after its potion table; variants 2 and 3 make it
        // here.
        Lessons_FillMissingTexts();
    }

    // Part 1 goes before part 2, which gives the resource manager the arena from the cursor
    // onward. The steps after part 2 carve through the same cursor.
    LoadPermData_Part1();
    LoadPermData_Part2();
    // The item table lives for the whole program (framework pool).
    GizItem_Persistence.Create();

    // Room in every level for the bats and other flocks made at run time.
    Flock_SetExtraDynamicFlocks(2);
    Flock_SetExtraDynamicCreatures(50);
    {
        PermSection section("Game_Configure");
        Game_Configure("stuff\\game.txt", cursor, end, 9);
    }
    if (variant == 1) {
        {
            PermSection section("GizmoInterfaceMixer::InitFont3D");
            GizmoInterfaceMixer::InitFont3D(cursor, end);
        }
        {
            PermSection section("GizmoInterfaceMixer::InitPotionTable");
            GizmoInterfaceMixer::InitPotionTable("stuff\\potions.txt", MixEffect_AssignKind, cursor,
                                                 end);
        }
        Lessons_FillMissingTexts();
    }
    {
        PermSection section("Surfaces_SaveOriginals");
        Surfaces_SaveOriginals(cursor, end);
        Surfaces_Register();
    }
    {
        // The controller set-up overlay: F1 and F2 as its set-up keys, the
        // default page, and its filter of the buttons a device may bind.
        ControlsConfig config = {};
        // The configuration starts zeroed, so fields not named here stay zero or null.
        config.background = PlayerAssign_DrawBackdrop;
        config.sound = Controls_DefaultSound;
        // 59 and 60 are 0x3B and 0x3C, the keyboard scan codes of F1 and F2.
        config.inputSetup[0] = 59;
        config.inputSetup[1] = 60;
        config.inputSetup[2] = 1;
        config.inputSetup[3] = 0;
        Controls_Setup(&config, cursor, end);
        QoInputSetControlFilter(Controls_ActionAllowed);
    }
    PermMainCall(PermInitFrontEnd, 0);
    GUI_InstallTextIdCallback();
    Input_InstallPressTestCallback();

    PermAlign(16);
    // Closes the section only if it was opened at the top of this function.
    if (permBuff)
        QoMemSectionEnd(&g_qoMemTree, cursor);
    // Has to stay behind the last step that fills permanent data: writes made after a release
    // store are not covered by it, and a waiting thread could see 1 without them.
    PermData_Loaded.store(1, std::memory_order_release);
    QoProfileEnd();
}

// Puts the general library into slot 0 and the character library into slot 2. A missing file is
// skipped without a warning and its slot stays as Particles_ResetLibraries left it. The caller
// must reset the libraries before this, not after.
void LoadPermData_ParticleLibraries() {
    const char* general = kParticlesAltPlatform ? "stuff\\general_wii.ptl" : "stuff\\general.ptl";
    if (QoFileExists(general)) {
        const int32_t slot = Particles_LoadLibrary(general, 0, nullptr);
        char line[160];
        std::snprintf(line, sizeof line, "particle library %s: slot %d, %d types\n", general, slot,
                      int(Particles_SlotTypeCount(0)));
        QoDebugPrint(line);
    }
    if (QoFileExists("stuff\\char.ptl"))
        Particles_LoadLibrary("stuff\\char.ptl", 2, nullptr);
}

// Sets up the effects side of the permanent data, then scripts, bolts and doors. The particle
// system comes before its libraries, and those come before the part definitions and effect roles
// that refer to their types.
void LoadPermData_Part1() {
    uintptr_t* cursor = PermCursor();
    uintptr_t* end = PermEnd();
    const int32_t variant = GameVariant;
    QoProfileBegin("LoadPermData_Part1");
    {
        PermSection section("rtlInitDynamic");
        rtlInitDynamic(cursor, *end, kRtlDynamicLights);
    }
    {
        PermSection section("GameMessages_InitPerm");
        GameMessages_InitPerm(cursor, end);
    }
    {
        PermSection section("Debris");
        PermAlign(4);
        Debris_Init(cursor, end);
    }
    {
        PermSection section("Particles_Init");
        Particles_InitForBoot(cursor, end);
    }
    // The global effects thing runs the particle frame update from now on.
    g_globalEffects.enabled = 1;
    // Row 3 of the camera matrix holds its position, so the address of that row is passed as a
    // vector whose three floats are x, y and z.
    Particles_SetCameraPoint(reinterpret_cast<const QoVec*>(&QoCameraMain.mtx.m[3][0]));
    {
        PermSection section("Particles_LoadTextureSet");
        // Each further set goes into the set numbered by the sets loaded so far.
        for (const char* name : {"stuff\\particle_02", "stuff\\particle_03", "stuff\\particle_04"})
            Particles_LoadTextureSet(g_particleSystem.setsLoaded, cursor, end, name);
    }
    // The scatter pools are made only when the effect graph is enabled. Running out of room is
    // reported and the load goes on.
    if (EffectGraph_Enabled()) {
        PermSection section("edgraSetup");
        if (!edgraSetup(cursor, *end, kScatterPlacements, kScatterTables, kScatterTableEntries))
            QO_WARNING("permanent load: no room for the scatter pools; levels are not scattered");
    }
    // Must come before the libraries are loaded, as it would otherwise drop them again.
    Particles_ResetLibraries();
    LoadPermData_ParticleLibraries();
    Lightning_CreateMaterial();
    {
        PermSection section("InitParts");
        // The slots are made before the part file is read, and the file is read only after slot 0
        // has been chosen as the library.
        InitParts(kFlyingPartSlots, cursor, end, 0);
        // The permanent part definitions name the general library's types.
        Parts_SetParticleLibrary(0);
        if (QoFileExists("stuff\\general.par"))
            PartFile_Log("stuff\\general.par",
                         Parts_ReadPartFileWithScene("stuff\\general.par", 0, nullptr));
    }
    // No level's scatter placements or emitter animations yet.
    Scatter_ResetAll();
    Anm_ResetAll();
    {
        const int32_t bound = ParticleEffectTypes_Load("stuff\\ParticleEffectTypes.txt", variant);
        // The loader's result and this count measure different things: bound is what the loader
        // reports, while found counts the slots whose type is not -1.
        int32_t found = 0;
        for (int32_t type : ParticleEffect_Slots)
            found += type != -1 ? 1 : 0;
        char line[96];
        std::snprintf(line, sizeof line, "effect roles: %d bound, %d with a particle type\n",
                      int(bound), int(found));
        QoDebugPrint(line);
    }
    {
        PermSection section("InitGameDebris");
        InitGameDebris(cursor, end);
    }
    {
        PermSection section("InitStreaks");
        InitStreaks("stuff\\streak.pnt", cursor, end);
    }
    PermAlign(4);
    {
        PermSection section("InitRopeMtl");
        InitRopeMtl("rope", cursor, end);
    }
    {
        PermSection section("InitRipples");
        InitRipples(&Ripples_Pool, cursor, *end, kRipplePoolMax);
    }
    {
        PermSection section("InitGrappleMtls");
        InitGrappleMtls(cursor, end);
    }
    {
        PermSection section("CharShadows_InitMaterial");
        CharShadows_InitMaterial(cursor, end);
    }
    // Keeps the upper byte of each 16-bit random number: 0xA37F gives 0xA3. The table is filled
    // before Noise_SetTable receives it, and its contents depend on the state of the random
    // generator.
    for (uint8_t& byte : PermNoiseTable)
        byte = uint8_t(Rand16() >> 8);
    Noise_SetTable(PermNoiseTable, kPermNoiseBytes);
    Effects_ResetHelpers();
    LoadPermData_TextureAnimScripts(cursor, *end);
    {
        PermSection section("LoadThingsScene");
        LoadThingsScene(cursor, end);
    }
    SetMarkerModelsFromPermData();
    {
        PermSection section("DefinedLocators_Init");
        DefinedLocators_Init("chars\\defined_locators.txt", cursor, end);
        char line[64];
        std::snprintf(line, sizeof line, "defined locators: %d names\n",
                      int(LocatorName_NameCount));
        QoDebugPrint(line);
    }
    {
        PermSection section("LoadDefaultBuilderScene");
        LoadDefaultBuilderScene(cursor, end);
    }
    {
        PermSection section("GameLoadingIcon::InitializePerm");
        GameLoadingIcon_InitializePerm(cursor, end);
    }
    {
        PermSection section("FootPrintManager::InitializePerm");
        FootPrintManager_InitializePerm(cursor, end);
    }
    {
        PermSection section("GizmoMagicManager::InitializePerm");
        GizmoMagicManager_InitializePerm(cursor, end);
    }
    CharActions_Reset();
    {
        PermSection section("FightGroupManager::InitializePerm");
        FightGroupManager_InitializePerm(cursor, end);
    }
    {
        PermSection section("DoorMarkerManager::InitializePerm");
        DoorMarkerManager_InitializePerm(cursor, end);
    }
    {
        PermSection section("HUBCharacterInfo::InitializePerm");
        HUBCharacterInfo_InitializePerm(cursor, end);
    }
    QoMtlSetCreateGroup(15);
    // The effect placements' default library and "stuff\general.par" load
    // with the particle libraries while the group is 15.
    QoMtlSetCreateGroup(0);
    {
        PermSection section("AIScriptLoadAll");
        // Relies on AIScript_SetUsePak(true), which LoadPermData_Main calls before this part.
        AIScriptLoadAll("scripts", cursor, end);
    }
    // The flow graphs' action words are the level script's actions.
    LevelScript_RegisterActions();
    {
        PermSection section("BoltSys_Init");
        // Variant 2 fills a bolt system of its own; the others share BoltSystem_Main. The file
        // name is the same for both.
        BoltSys_Init("BoltTypes.txt", variant == 2 ? &BoltSystem_Variant2 : &BoltSystem_Main,
                     cursor, end);
    }
    {
        PermSection section("SecurityDoorSys_Init");
        SecurityDoorSys_Init("SecurityDoorTypes.txt", cursor, end);
    }
    {
        PermSection section("BoomerangSys_Init");
        BoomerangSys_Init(Boomerang_GameTypes, cursor, end);
    }
    GameMessages_SetDefaults();
    // The variant's list is set before a phobia is looked up by its name below.
    Phobia_SetList(Phobia_VariantList(variant));
    // The default variant's characters all carry the key of the ants phobia.
    Phobia_GameBits = variant == 2 ? Phobia_KeyForName("ants") : 0;
    GizBlowup_Variant1 = variant == 1 ? 1 : 0;
    {
        PermSection section("GizBlowup_InitLOS");
        GizBlowup_InitLOS(cursor, end);
    }
    QoProfileEnd();
}

// Loads the character side: settings, models, collections, and the players and residents of areas
// and levels. It needs the character types, model table, level list and area list that
// LoadPermData_Main makes before calling it.
void LoadPermData_Part2() {
    uintptr_t* cursor = PermCursor();
    uintptr_t* end = PermEnd();
    const int32_t variant = GameVariant;
    QoProfileBegin("LoadPermData_Part2");
    InteractiveDisplays_RegisterKinds();
    {
        PermSection section("theInteractiveDisplayManager.InitializePerm");
        InteractiveDisplays_InitializePerm("stuff\\interactivedisplay\\interactivedisplay.txt",
                                           cursor, end);
    }
    if (variant == 1) {
        PermSection section("theDoorSystem.InitializePerm");
        // Gets no arena pointers, unlike its neighbours.
        DoorSystem_InitializePerm("levels\\door_networks.txt");
    }
    {
        PermSection section("AnimIndexes_Configure");
        AnimIndexes_Configure("chars\\animindexes.txt", cursor, end);
    }
    {
        PermSection section("CharConfig_ConfigureAll");
        CharConfig_ConfigureAll(1, CharFile_GameKeywords, cursor, end);
    }
    CharTables_GiveAnimLayer();
    CharTypes_InstallHooks();
    CharProject_Load(PermNoteMissing(PermCharProjectName(variant)));
    {
        PermSection section("Hats_LoadTypeHats");
        Hats_LoadTypeHats(cursor, *end);
    }
    {
        PermSection section("ExtraModelList_CreateMaster");
        ExtraModelList_CreateMaster(nullptr, cursor, *end);
    }

    // The rest of the arena serves the permanent resources.
    PermResources_Start = Game_PermRegion.cursor;
    MemoryManager* perm = g_permBufferCharacterMemory.Get();
    // Without a memory manager no cache is made, and APILoadCharacters below gets whatever
    // PermResources_Cache already holds, which is null on a first load.
    if (perm) {
        // The addresses of the shared cursor and end are passed, not their values, so the manager
        // and the carves made directly by later steps refer to the same arena.
        perm->SetRegion(cursor, end);
        PermResources_Cache =
            ResourceCache::Create(&g_resourceLoader, "Perm resource context", nullptr, perm, perm);
    }
    {
        PermSection section("APILoadCharacters");
        APILoadCharacters(PermCharTypes, PermCharTypeCount, PermResources_Cache,
                          (Game_PackedData & kPackedCharText) != 0, cursor, *end);
    }
    {
        PermSection section("APILoadCharacterModels");
        // The comparison keeps the unsigned difference from wrapping; a cursor at or past the end
        // gives 0.
        const uintptr_t room = Game_PermRegion.end > Game_PermRegion.cursor
                                   ? Game_PermRegion.end - Game_PermRegion.cursor
                                   : 0;
        // The budget is a signed 32-bit number, so a larger room is cut down: 3 GiB free gives
        // 2147483647 and does not turn negative.
        const int32_t budget = room > uintptr_t(INT32_MAX) ? INT32_MAX : int32_t(room);
        // Without a table of its own the load has nothing to fill (a null
        // table would mean another one).
        if (PermCharModels)
            APILoadCharacterModels(PermCharModels, g_permBootList, 1, cursor, budget, 1, 0, 0,
                                   nullptr);
    }
    {
        PermSection section("Collection_Create***");
        CollectionList_InitAll("All", nullptr, &PermCollectionLists[0], 15, 0.8f);
        // Starts filling at list 1, since list 0 was set up as "All" just before.
        for (int32_t i = 0; i < kPermCollectionCount; ++i) {
            const CollectionSpec& spec = kPermCollections[i];
            PermAlign(16);
            // Only the three vehicle filters are functions. kCollectionFilterShop also gives null
            // here and reaches CollectionList_Build as the separate 1 or 0 flag instead.
            const CollectionFilterFn filter =
                spec.filter == kCollectionFilterDriving    ? CollFilter_Driving
                : spec.filter == kCollectionFilterFloating ? CollFilter_Floating
                : spec.filter == kCollectionFilterFlying   ? CollFilter_Flying
                                                           : nullptr;
            CollectionList_Build(nullptr, spec.name, nullptr, &PermCollectionLists[i + 1],
                                 spec.required, spec.excluded, 0u,
                                 spec.filter == kCollectionFilterShop ? 1 : 0, -1, spec.rowLength,
                                 cursor, end, 0, 0.8f, filter);
        }
        if (variant == 1)
            Collection_CreateVariant1(cursor, end);
        Collection_SetFlagBits();
    }
    if (variant == 2) {
        Collection_CreateAreaCollections(cursor, end);
        Hud_InstallCollectionChanged();
    }

    // The level text archive, in packed mode, in a top slice given back at
    // once; only when it fits between the cursor and the end.
    const uintptr_t endBefore = Game_PermRegion.end;
    const void* levelText = nullptr;
    int64_t levelTextSize = 0;
    if (Game_PackedData & kPackedNames) {
        // A size of zero or less leaves levelText null, and the two configure steps then run
        // without the archive.
        const int64_t size = QoFileSize("levels\\LEVELSTXT.pak");
        uintptr_t slice = 0;
        // The bound on the size keeps the added 16 from overflowing. Those 16 spare bytes pay for
        // rounding the start of the slice up.
        if (size > 0 && uint64_t(size) <= UINTPTR_MAX - 16 &&
            PermTakeTop(uintptr_t(size) + 16, &slice)) {
            // With the end at 0x90000 and a file of 1000 bytes, 1016 are taken and the slice
            // starts at 0x8FC08. It is rounded up to 0x8FC10, and the data ends at 0x8FFF8, still
            // inside the slice.
            const uintptr_t at = (slice + 15) & ~uintptr_t(15);
            // The text counts as loaded only if the whole file was read. After a short read the
            // pointer stays null and the size 0, while the slice remains taken until the end is
            // restored.
            if (size <= INT32_MAX &&
                QoFileLoad("levels\\LEVELSTXT.pak", reinterpret_cast<void*>(at), int32_t(size)) ==
                    size) {
                levelText = reinterpret_cast<const void*>(at);
                levelTextSize = size;
            }
        }
    }
    {
        PermSection section("Areas_ConfigurePlayersAndResidents");
        Areas_LevelTextSeen = levelText;
        // Both configure steps carve from the bottom while the archive sits above the lowered end,
        // so their new blocks cannot run into the text they are reading.
        Areas_ConfigurePlayersAndResidents(cursor, end, levelText, levelTextSize);
    }
    {
        PermSection section("Levels_ConfigurePlayersAndResidents");
        Levels_ConfigurePlayersAndResidents(cursor, end, levelText, levelTextSize);
    }
    // Gives the slice back whether or not the archive was read. It also undoes any other lowering
    // of the end since endBefore was saved, so nothing that must last may be taken from the top in
    // between. Later carves can overwrite the archive's bytes.
    Game_PermRegion.end = endBefore;

    {
        PermSection section("SpecialMoves_Configure");
        SpecialMoves_Configure("chars\\specialmoves.txt", cursor, end);
    }
    {
        PermSection section("Areas_ConfigureAllCollections");
        Areas_ConfigureAllCollections(cursor, end);
    }
    SaveGameData_InitCompletionWeights();
    // Exactly one of the three runs; variant 3 shares the last branch with the default.
    if (variant == 1)
        CharGroups_BuildVariant1();
    else if (variant == 2)
        CharGroups_Build();
    else
        CharTypes_BuildAbilityMasks();
    // Uses the level list filled by LoadPermData_Main and runs near the end, so the level
    // configuration steps above do not follow it and change the tracks again.
    Levels_SetStatusMusic(Levels_List, Levels_Count);
    Shop_BuildExtraModels();
    QoProfileEnd();
}

// Waits for a posted load, and returns at once if none is pending. It has to run on the main
// thread, because it does the GUI work the job asks for.
void LoadPermWaitForTests() {
    while (g_permJobPending.load(std::memory_order_acquire)) {
        // The job can be held up in PermMainCall until its request is served. A loop that only
        // slept would then never see the flag cleared.
        if (g_gameFramework)
            g_gameFramework->ServeBootRequests();
        QoFrameSleepMs(1);
    }
}

// Puts the load's state back to its starting values so that another load can run. Pointers into
// the arena are dropped along with the arena itself.
void LoadPermResetForTests() {
    // Comes first: a job still running would go on carving from the region and writing the globals
    // reset below.
    LoadPermWaitForTests();
    // Only the bounds are forgotten. The memory behind them is not freed here, so it remains the
    // business of whoever supplied it.
    Game_PermRegion = PermRegion{};
    Boot_JoinedPlayer = 0;
    PermData_Loaded.store(0);
    PermLoad_FrameFlush = 1;
    LegalScreen_Collection.store(nullptr);
    LegalScreen_ClipFinished.store(0);
    LegalScreen_State = 0;
    LegalScreen_TextClock = 0.0f;
    PermLoad_SavedWorld = nullptr;
    LevelHackData = OldLevelHackData = nullptr;
    LevelHackData_Owner = 0;
    // The particle pools were carved from the region.
    ParticleSystemResetForTests();
    ParticleTypesResetForTests();
    PtlLibraryResetForTests();
    MotionTrailsResetForTests();  // and the trail pools
    std::memset(PermNoiseTable, 0, sizeof PermNoiseTable);
    PermGameObjects = nullptr;
    PermCharTypes = nullptr;
    PermCharTypeCount = 0;
    // The character list was given the PermCharTypes table, so it has to let go of it as well.
    CharList_Set(nullptr, 0);
    PermCharGameData = nullptr;
    PermCharModels = nullptr;
    PermResources_Start = 0;
    PermResources_Cache = nullptr;
    GameGizTypesResetForTests();  // the table lay in the permanent arena
    DoorMarkers = nullptr;        // so did the door markers' manager
    FightGroupsResetForTests();   // the fight groups' manager and the pivot list
    CharPivotsResetForTests();
    // The door system holds its networks itself, so it is emptied and not just set to null.
    theDoorSystem.Clear();
    WareStashResetForTests();
}
