#include "game/framework/ZuboGameFramework.h"

#include "game/framework/InputScript.h"

#include "game/characters/PlayerSlots.h"
#include "game/flow/AreaLoad.h"
#include "game/frontend/GWizMenuHelper.h"

#include "davade/pc/qogamepads.h"
#include "davade/pc/qolanguage.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qotexanimset.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qogametext.h"
#include "davade/qofile/qopath.h"
#include "davade/qofile/qotextload.h"
#include "davade/qosound/qosoundengine.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/EffectHooks.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/RtlLights.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "game/ai/AIGameTables.h"
#include "game/ai/AIScriptSeams.h"
#include "game/bosses/BossAntman.h"
#include "game/bosses/BossMallick.h"
#include "game/bosses/BossSeams.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharShadowLights.h"
#include "game/characters/CharacterApi.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/GameAnimData.h"
#include "game/characters/GameAnimTriggers.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameRender.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/gameflow.h"
#include "game/flow/netgame.h"
#include "game/flow/savegamedata.h"
#include "game/framework/GameHelpers.h"
#include "game/framework/ZuboStaticInit.h"
#include "game/frontend/FrontEndSeams.h"
#include "game/frontend/LinkBits.h"
#include "game/frontend/menus/GameMenuPages.h"
#include "game/gizmokinds/variant1/Mixer.h"
#include "game/gizmokinds/variant1/Portraits.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizCompound.h"
#include "game/gizmos/GizmoKindsSeams.h"
#include "game/gizmos/MessageBoard.h"
#include "game/hud/GameStartupSettings.h"
#include "game/hud/HudSeams.h"
#include "game/interactions/PlayerPads.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/PropGroups.h"
#include "game/levels/SuperCounter.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ProgressSeams.h"

#include <cstring>
#include <new>

constinit int32_t GameVariant = kGameVariantTavi2;
constinit uint8_t Game_PackedData = 0;
constinit uint8_t Game_BackgroundLoading = 1;
constinit QoPad** Game_Pads = nullptr;
constinit int32_t Game_ActivePad = -1;
constinit QoCamera* Game_EngineCamera = nullptr;
constinit float GameNominalFrameTime = 1.0f / 60.0f;
constinit uint8_t Game_50Hz = 0;
constinit int32_t Game_LavaParticleType = -1;

constinit const uint32_t kZuboMemorySizesVariant2[kZuboMemoryWords] = {
    209715200, 36700160, 0, 27262976, 3145728, 2048000, 0, 0};
constinit const uint32_t kZuboMemorySizesOther[kZuboMemoryWords] = {
    209715200, 31457280, 0, 50331648, 3145728, 2048000, 0, 0};

constinit const char* const kZuboMaterialSlotNames[kZuboMaterialSlots] = {
    "None", "Body", "Arms", "Hands", "Head",         "Legs",          "Pants",     "Back",
    "Hat",  "Hair", "Cape", "Beard", "Left Glasses", "Right Glasses", "Head Back", "Skirt"};

namespace {

// The area arena's size: the area scenes, icons and character models of the
// largest area.
constexpr uint64_t kZuboGameFrameworkAreaArenaBytes = 8u << 20;

// The game's product names (the publisher and registry names are this
// project's own).
struct ZuboProductNames {
    const char* publisher;
    const char* registryPath;
    const char* title;
    const char* versionText;
    const char* gameFolder;
};
constexpr ZuboProductNames kZuboNamesTavi2 = {"DavAde", "DavAde\\ZUBO Velmora Prall 2",
                                              "ZUBO Velmora Prall 2", "ZUBO Velmora Prall 2",
                                              "ZUBO Velmora Prall 2"};
constexpr ZuboProductNames kZuboNamesFenn = {"DavAde", "DavAde\\ZUBO Fenn", "ZUBO Fenn",
                                             "ZUBO Fenn", "ZUBO Fenn"};

// Engine start-up option 93: the window's icon.
constexpr int32_t kZuboWindowIcon = 101;
// The character system's defaults.
constexpr float kZuboAnimFrameRate = 30.0f;
constexpr float kZuboAnimBlendTime = 0.2f;
constexpr int32_t kZuboAnimIds = 900;

// The language lists of the game variants, each ended by 21. Until the
// game's data gives each variant its own, all four are the built-in list.
constexpr int32_t kZuboLanguagesTavi2[] = {ENGLISH, FRENCH, GERMAN, ITALIAN, SPANISH, DANISH, 21};
constexpr int32_t kZuboLanguagesFenn[] = {ENGLISH, FRENCH, GERMAN, ITALIAN, SPANISH, DANISH, 21};
constexpr int32_t kZuboLanguagesArcade[] = {ENGLISH, FRENCH, GERMAN, ITALIAN, SPANISH, DANISH, 21};
constexpr int32_t kZuboLanguagesOther[] = {ENGLISH, FRENCH, GERMAN, ITALIAN, SPANISH, DANISH, 21};

void ZuboGameFramework_setNames(FrameworkDefaults& d, const ZuboProductNames& names) {
    d.makerName = names.publisher;
    d.registryKeyName = names.registryPath;
    d.title = names.title;
    d.versionText = names.versionText;
    d.gameFolder = names.gameFolder;
}

// The engine's allocation hooks over a memory manager.
void* ZuboGameFramework_hookAlloc(void* context, uint32_t size, uint32_t alignment) {
    auto* manager = static_cast<MemoryManager*>(context);
    return manager ? manager->AllocMem(int32_t(size), int32_t(alignment), nullptr) : nullptr;
}

void ZuboGameFramework_hookFree(void* context, void* block, uint32_t size) {
    if (auto* manager = static_cast<MemoryManager*>(context))
        manager->FreeMem(block, int32_t(size), false);
}

// A memory-report section around a step, on the game's working cursor.
struct ZuboGameFrameworkSection {
    explicit ZuboGameFrameworkSection(const char* name) {
        QoMemSectionBegin(&g_qoMemTree, name, &Game_PermRegion.cursor);
    }
    ~ZuboGameFrameworkSection() { QoMemSectionEnd(&g_qoMemTree, &Game_PermRegion.cursor); }
    ZuboGameFrameworkSection(const ZuboGameFrameworkSection&) = delete;
    ZuboGameFrameworkSection& operator=(const ZuboGameFrameworkSection&) = delete;
};

// ---------------------------------------------------------------------------
// "BossQuenna_ArmPitLava"

constinit bool g_zuboLavaTypeLooked = false;

// Marks the effect and, the first time, looks up its particle type.
void ZuboGameFramework_lavaStart(EffectRecord* effect) {
    if (!effect)
        return;
    effect->flags |= 0x180000Au;
    effect->flags2 |= 0x4u;
    if (!g_zuboLavaTypeLooked) {
        Game_LavaParticleType = Particles_FindType("Quenna_Breath_03");
        g_zuboLavaTypeLooked = true;
    }
}

// The live emitter when there is one; otherwise one more emission: the
// boss's emission at the effect's position with a size between its two
// (when a boss gives them), then the kept particle type's per-frame share.
int32_t ZuboGameFramework_lavaEmit(EffectRecord* effect) {
    if (!effect)
        return -1;
    if (effect->emitter != -1 && Effects_IsEmitterLive(effect->emitter))
        return effect->emitter;
    ++effect->emissions;
    const VuVec position = effect->position;
    int32_t kind = 0;
    float minSize = 0.0f;
    float maxSize = 0.0f;
    if (Game_BossManager && Game_BossManager->GetEmission(&kind, &minSize, &maxSize)) {
        const float pick = float(Rand16()) * (1.0f / 65536.0f);
        Particles_WorldEmit(&position, effect->emissions, minSize + (maxSize - minSize) * pick,
                            kind);
    }
    if (const ParticleType* type = Particles_GetType(Game_LavaParticleType)) {
        const int32_t count = int32_t(float(type->rate) * g_particleRate * GameFrameTime);
        Particles_EmitAt(Game_LavaParticleType, &position, nullptr, count, 0.0f, nullptr, nullptr);
    }
    return -1;
}

void ZuboGameFramework_lavaFinish(EffectRecord* effect) { Effects_CommonFinish(effect); }

}  // namespace

constinit const EffectHookEntry kZuboEffectHooks[kZuboEffectHookCount] = {
    {"BossQuenna_ArmPitLava",
     ZuboGameFramework_lavaStart,
     {},
     ZuboGameFramework_lavaEmit,
     ZuboGameFramework_lavaFinish,
     {}},
};

int32_t Game_VariantFromWord(const char* word) {
    if (word && QoStrICmp(word, "FENN") == 0)
        return kGameVariantFenn;
    if (word && QoStrICmp(word, "KROLINARCADE") == 0)
        return kGameVariantArcade;
    return kGameVariantTavi2;
}

void GameSetPadArray(QoPad** pads) {
    Game_Pads = pads;
    Game_ActivePad = -1;
}

// ---------------------------------------------------------------------------

ZuboGameFramework::ZuboGameFramework() {
    FrameworkDefaults& d = defaults;
    d.gameShortId = "TAVITWO";
    d.dataFile = "game.dat";
    d.soundDataFile = "sfx.dat";
    d.effectsSceneFile = "stuff\\vfx\\vfx.gsc";
    d.effectsConfigFile = "stuff\\vfx\\vfx.cfg";
    d.saveBufferSize = 529360;
    d.saveServiceSizes[0] = 786432;
    d.saveServiceSizes[1] = 51200;
    d.iconFile = "null.ico";
    d.title = "ZUBO Velmora Prall 2";
    d.countWord16 = 4;
    d.windowStyle = kZuboWindowIcon;  // option 93
    d.renderOptions[0] = 1;           // option 98 on
    d.renderOptions[1] = 0;           // option 99 off
    d.optionBytes[5] = 0;             // option 54 off: the application-data folder
    d.counts[1] = 2;                  // option 35
    d.miscWords[0] = 0x190000;
    d.fraction = 0.25f;
    d.physicsOn = 1;
    d.guiOn = 1;
    d.spareSwitch0 = 1;
    d.counts[0] = 0;
    noSkipFrontEnd = 0;
    irradiance = nullptr;
    Game_CoopCamState = &GameCam;
}

ZuboGameFramework::~ZuboGameFramework() {
    // The player list's records came from the framework's pool.
    PlayerList_Free();
    // The dynamic RTL lights were carved from the permanent data.
    rtlForgetDynamic();
    if (Game_CoopCamState == &GameCam)
        Game_CoopCamState = nullptr;
    if (irradiance) {
        irradiance->~ZuboIrradianceModifier();
        if (irradiancePool)
            irradiancePool->FreeMem(irradiance, int32_t(sizeof(ZuboIrradianceModifier)), false);
    }
    irradiance = nullptr;
    irradiancePool = nullptr;
}

int ZuboGameFramework::Init() {
    GameFramework::Init();
    FrameworkDefaults& d = defaults;
    if (FindSwitch("noskipfrontend", 1))
        noSkipFrontEnd = 1;
    // Asked to skip the front end ("skipfrontend", or a network join) and not
    // told otherwise: the boot counts player 0 as joined, and the attract step
    // goes straight to the level change of the selected level (the level that
    // levels.txt marks start_level).
    if (d.skipFrontEnd && !noSkipFrontEnd)
        Boot_JoinedPlayer = 1;
    d.fileSystemOption = 2;

    GameVariant = Game_VariantFromWord("tavi2");
    if (GameVariant == kGameVariantTavi2)
        ZuboGameFramework_setNames(d, kZuboNamesTavi2);
    else if (GameVariant == kGameVariantFenn)
        ZuboGameFramework_setNames(d, kZuboNamesFenn);

    // The words stay in the list; a word taken out earlier leaves a null.
    for (int32_t i = 0; d.argv && i < d.argc; ++i) {
        const char* word = d.argv[i];
        if (!word)
            continue;
        if (QoStrIStr(word, "PATH"))
            d.fileSystemOption = 0;
        if (QoStrICmp(word, "FENN") == 0 || QoStrICmp(word, "TAVI2") == 0 ||
            QoStrICmp(word, "KROLINARCADE") == 0)
            GameVariant = Game_VariantFromWord(word);
    }

    Game_PackedData |= kPackedCharText | kPackedNames | kPackedAIScripts;
    QoFileSetPackedNames(Game_PackedData & kPackedNames);
    AIScript_SetUsePak((Game_PackedData & kPackedAIScripts) != 0);

    CharSys_InstallSettings({kZuboAnimFrameRate, kZuboAnimBlendTime, kZuboAnimBlendTime,
                             kZuboAnimIds, CharAnim_IdFromName, kZuboMaterialSlotNames,
                             kZuboMaterialSlots});

    const uint32_t* sizes =
        GameVariant == kGameVariantTavi2 ? kZuboMemorySizesVariant2 : kZuboMemorySizesOther;
    std::memcpy(memorySizes, sizes, sizeof memorySizes);
    d.startUpBlockSize = memorySizes[0];
    d.frameworkPoolSize = memorySizes[1];
    d.spareWords[0] = int32_t(memorySizes[2]);
    d.largePoolSize = memorySizes[6];

    d.postEffectAvailable[4] = 0;  // option 78 off
    QoHostSetDataFolder(dataPath);
    return 0;
}

bool ZuboGameFramework::Frame() {
    // The language page is steered by the boot player's pads: player 0
    // takes the keyboard, and a controller once one is plugged in, while it
    // shows.
    const bool languagePage = g_frameworkBootState.load() == kFrameworkBootLanguagePage;
    if (languagePage) {
        if (QoPadForPlayer(0, 1) < 0)
            PlayerPads_SetUpBootPlayer();
        PlayerPads_JoinNewPads();
    }
    const bool goOn = GameFramework::Frame();
    InputScript_BootFrame(languagePage);
    return goOn;
}

void ZuboGameFramework::SetupLanguage() {
    FrameworkDefaults& d = defaults;
    switch (GameVariant) {
        case kGameVariantTavi2:
            d.languageList = kZuboLanguagesTavi2;
            break;
        case kGameVariantFenn:
            d.languageList = kZuboLanguagesFenn;
            break;
        case kGameVariantArcade:
            d.languageList = kZuboLanguagesArcade;
            break;
        default:
            d.languageList = kZuboLanguagesOther;
            break;
    }
    d.languageChoiceWanted = 1;
}

// The game's permanent objects, in order: the game thing hears the
// framework's events; the engine's defaults (scene-animation rate, allocation
// hooks) are set and the framework's pads, engine camera and linear region
// are taken; then, inside the memory-report section "ZuboGameFramework", the
// one-time set-ups carve from the region's working cursor, the game thing, HUD,
// co-op camera manager and (variant 2) boss and bookend managers join the
// Global thing manager, the menu pages, effect hooks and AI registration are
// handed over, and the permanent data starts loading while the game thing
// shows the boot screens (state 0). A thing that cannot be had is left null
// and is not listed.
void ZuboGameFramework::Shutdown() { Portraits_Shutdown(); }

void ZuboGameFramework::InitOnce() {
    MemoryManager* main = g_frameworkPool;
    ZuboGameThing* gameThing = g_zuboGameThing.Get();

    AddEventListener(gameThing);
    if (!Game_BackgroundLoading && main)
        main->PushContext("Perm");
    QoTexAnimSetDefaultRate(60.0f);
    QoMemSetAllocHooks({ZuboGameFramework_hookAlloc, ZuboGameFramework_hookFree, main});
    // The game's pool (the level text buffer, scene owners, animation
    // systems) is the main memory manager unless start-up gave it another.
    if (!Game_Pool)
        Game_Pool = main;
    Levels_Current = -1;
    // The HUD's live portraits: on in variant 1 only. The cauldrons' body
    // kind.
    Portraits_Startup(GameVariant);
    GizmoMixer_BodyKind = 4;
    GameSetPadArray(frameState.pads);
    // The region is the framework's; the game carves from a working cursor
    // of its own, and the framework's cursor is left where it was.
    Game_PermRegion = {frameState.cursor, frameState.cursor, frameState.end};
    uintptr_t* cursor = &Game_PermRegion.cursor;
    const uintptr_t end = Game_PermRegion.end;

    bool startPermLoad = false;
    {
        ZuboGameFrameworkSection outer("ZuboGameFramework");
        {
            ZuboGameFrameworkSection section("WorldInfo_InitOnce");
            WorldInfo_InitOnce(cursor, end);
        }
        {
            // The area arena: the data of the area being played, kept across
            // its levels and dropped when the area is left (Area_Release).
            void* area = QoArenaReserve(cursor, end, kZuboGameFrameworkAreaArenaBytes, 16);
            if (!area)
                QO_WARNING("area data: no room for the area arena; no area data can load");
            const uintptr_t start = reinterpret_cast<uintptr_t>(area);
            Area_SetArena(start, area ? start + kZuboGameFrameworkAreaArenaBytes : start);
        }
        {
            ZuboGameFrameworkSection section("GameCam_InitializePerm");
            GameCam_InitializePerm(cursor, end);
        }
        {
            ZuboGameFrameworkSection section("InitOnceAllPlatformsAfterQoInitHardware");
            InitOnceAllPlatformsAfterQoInitHardware(this);
        }
        // The game thing's player list: two player records that live for
        // the whole run.
        PlayerList_Init();
        if (Boot_JoinedPlayer) {
            Players_Join(0, 1);
            PlayerPads_SetUpBootPlayer();
        }
        SetGameThing(gameThing);
        ThingManager* global = metaManager.globalManager;
        if (global)
            global->AddThing(Game_Panel);
        ScreenTransitions_Init(&frameState.overlay, cursor, end);

        Game_CoopCameraManager = new cNetWorkGameCameraMgr;
        if (global)
            global->AddThing(Game_CoopCameraManager);
        if (Game_CoopCameraManager && CoopCameraSetting > 0.0f)
            Game_CoopCameraManager->active = 1;

        if (GameVariant == kGameVariantTavi2) {
            Game_BossManager = new BigBossManager;
            QuennaStatueBoss_Register();
            BossAntman_Register();
            BossMallick_Register();
            if (global)
                global->AddThing(Game_BossManager);
            if (Game_BossManager)
                Game_BossManager->FindBossLocators();
            Game_BookEndManager = new BookEndManager;
            if (global)
                global->AddThing(Game_BookEndManager);
        }

        // The game's pages behind the built-in ones: fade-in on, shadows
        // off, the save pages drawing the game's slot summaries.
        GameMenuPages_Register();
        // Message, entry, title, warning and the two highlights.
        static constexpr uint8_t kZuboMenuColours[18] = {251, 90, 0,  255, 191, 0,   0,   127, 255,
                                                         255, 0,  31, 255, 255, 255, 175, 175, 175};
        ApiMenu_SetColours(kZuboMenuColours);
        ApiMenu_Reset();

        g_qoTextSwitches.first = 1;
        g_qoTextSwitches.lowerCaseNames = 1;

        Effects_PublishHookTable(kZuboEffectHooks, kZuboEffectHookCount);
        Lighting_CreateDefaultShadowLight();
        // The condition and action tables, the hooks and the link rules (with
        // them the link-bit names and graph settings).
        AIGame_Register();
        // The animation entries' and definitions' game data, before the
        // character project loads.
        GameAnimData_Install(&g_edClassRegistry);
        // The front-end wizard's editor class.
        if (!g_gwizMenuHelper.RegisterClass())
            QoWarning("front end: the \"GWizMenu\" class could not be registered\n");
        CharDefGameData_Install(&g_edClassRegistry);
        CharSilhouette_Init();
        QoSoundSetKeepAliveTime(0.25f);
        Effects_CreateEditorSpline();

        {
            ZuboGameFrameworkSection section("GamePads_Init");
            GamePads_Init(cursor, end);
            PlayerPads_Reset();
        }
        // The level messages, before any level text is read.
        ZUBOMessageSys_Make();
        startPermLoad = LoadPerm_Prepare();
        // The boot screens run while the permanent data loads.
        if (gameThing)
            gameThing->state = GS_BOOT;
    }
    // The runner carves the permanent data from the cursor this section
    // measured: it starts once the section is closed.
    if (startPermLoad)
        LoadPerm_Start();

    g_dynamicLightEditing = 0;

    // The irradiance modifier comes from the main memory manager; when it
    // cannot be had the pool reports the failure and no modifier is kept
    // (its readers test for one).
    if (!irradiance && main) {
        void* block = main->AllocMem(int32_t(sizeof(ZuboIrradianceModifier)), 16, nullptr);
        if (block) {
            irradiance = ::new (block) ZuboIrradianceModifier(2);
            irradiancePool = main;
            irradiance->enabled = 1;
            irradiance->mode = 2;
        }
    }
}

void InitOnceAllPlatformsAfterQoInitHardware(ZuboGameFramework* framework) {
    // A display that gives no refresh rate counts as 60 Hz.
    uint32_t refresh = QoDeviceRecord.displayRefresh;
    if (refresh == 0)
        refresh = 60;
    if (refresh == 25 || refresh == 50)
        Game_50Hz = 1;
    GameNominalFrameTime = 1.0f / float(refresh);
    GameFrameTime = GameNominalFrameTime;

    SaveGame_InitLayout();
    Game_EngineCamera = framework ? framework->frameState.viewCameras[0] : nullptr;

    Game_Panel = new GamePanel;
    if (Game_Panel) {
        Game_Panel->SetOptions(SaveGame_OptionsRecord());
        // The layout follows the options' wide-screen byte.
        const auto* options = static_cast<const SaveOptions*>(Game_Panel->options);
        Game_Panel->SetLayout(options ? options->widescreen : 0);
    }

    if (GameVariant == kGameVariantFenn && g_frameworkPool) {
        void* block = g_frameworkPool->AllocMem(int32_t(sizeof(GameVariantOverlay)), 4, nullptr);
        Game_VariantOverlay = block ? ::new (block) GameVariantOverlay : nullptr;
        if (Game_VariantOverlay)
            Game_VariantOverlay->on = 1;
    }

    g_zuboapiText.SetLanguage(QoGetLanguage());
    FrontEnd_LanguageSetup();
    Game_StartupSettings();
}

void ZuboGameFramework::AnimateScene(int32_t sceneSlot, float time) {
    SceneSlot* slot = g_levelEditor.GetSceneSlot(sceneSlot);
    ThingManager* record = slot ? slot->owner : nullptr;
    auto* world = record ? static_cast<WorldInfo*>(record->ownerWorld) : nullptr;
    // A level still loading (in the background) is not animated yet.
    if (!world || !world->levelScene || !world->IsLoaded())
        return;
    QoScene* scene = slot->scene;
    const bool ownScene = scene == world->levelScene;
    if (ownScene && (!g_levelEditor.editMode || g_levelEditor.animateScenes) &&
        !Builder_LevelAllowsBuilder(nullptr) &&
        (!Builder_TestRecord || (Builder_TestRecord->flags & kBuilderTestAnimates))) {
        ComplexGizmos_AdvanceFlowClock(world, time);
        // One pass of the level's flow graph, then of the complex gizmos'
        // graphs; not while the builder edits the level.
        if (!Builder_EditMode) {
            GizFlow_Update(world->gizFlow);
            ComplexGizmos_Update(world->gizmos, time);
        }
        if (!Levels_IsChangeRunning())
            SuperCounter_Refresh(world);
    }
    QoSceneUpdateAnims(scene, time);
    if (ownScene) {
        // The texture animations of the level's sets, its specials, then
        // its animation sets over the specials' new times.
        if (auto* sets = static_cast<ZuboSetCollection*>(world->zuboSets))
            sets->UpdateTexAnims(world, time);
        SpecialsList_Update(world, time);
        GameAnimSys_Update(static_cast<GameAnimSys*>(world->gameAnimSys));
    }
}

bool ZuboGameFramework::IsPlayerFlagged(int32_t player) {
    const GameObject* character = Player_GetCharacter(player);
    return character && (character->charFlags & kCharFlagPlayerControlled);
}

bool ZuboGameFramework::IsPlayerPresent(int32_t player) {
    return Player_GetCharacter(player) != nullptr;
}

bool ZuboGameFramework::IsPauseAllowed() {
    if (Game_AreaLoadScreen || Cutscene_Running)
        return false;
    // Bit 1 of the game's flag word allows pausing on the hub level.
    if (WorldInfo_IsHubLevel(nullptr) && !(Game_FrontEndFlags & kGameFrontEndMayPause))
        return false;
    if (Game_NoPausePageId != -1 && Game_NoPausePageId == ApiMenu_CurrentPageId())
        return false;
    return true;
}

void ZuboGameFrameworkResetForTests() {
    GameVariant = kGameVariantTavi2;
    Game_PackedData = 0;
    Game_BackgroundLoading = 1;
    Game_Pads = nullptr;
    Game_ActivePad = -1;
    Game_EngineCamera = nullptr;
    GameNominalFrameTime = 1.0f / 60.0f;
    Game_50Hz = 0;
    Game_LavaParticleType = -1;
    g_zuboLavaTypeLooked = false;
}

void ZuboGameFramework::UpdateIrradiance() { ZuboIrradiance_Update(irradiance); }
