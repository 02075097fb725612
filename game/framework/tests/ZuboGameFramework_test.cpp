// The game's framework object: its defaults, its command line and game
// variant, the permanent objects of its first frame over recording seams,
// and its answers on players, pausing, languages and scene animation.
#include "game/framework/ZuboGameFramework.h"
#include "davade/pc/pcsettings.h"
#include "game/characters/ExtrasMenu.h"

#include "davade/pc/qolanguage.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoirradiance.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qotextload.h"
#include "davade/qosound/qosoundengine.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/EffectHooks.h"
#include "dovidaz/Effects/ParticleTypeTable.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Framework/tests/FrameworkFixture.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "game/ai/AIScriptSeams.h"
#include "game/bosses/BossSeams.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameRender.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/framework/GameSeams.h"
#include "game/framework/ZuboStaticInit.h"
#include "game/frontend/FrontEndSeams.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GizmoFlowSeams.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/tests/msgboard_fixture.h"
#include "game/hud/HudSeams.h"
#include "game/levels/CharLists.h"
#include "game/levels/GameConfig.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/PropGroups.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// A game framework over a pool of its own, with its System and Global thing
// managers, the memory report switched on and the game thing built.
class ZuboFrameworkTest : public ::testing::Test {
protected:
    static constexpr uint32_t kArena = 0x200000;
    static constexpr uint32_t kPool = 0x100000;

    void SetUp() override {
        GameSeams_ResetForTests();
        QoMemResetForTests();
        QoTextLoadResetForTests();
        QoFileResetForTests();
        LevelEditorResetForTests();
        keepAlive = QoSoundKeepAliveFrames();
        refresh = QoDeviceRecord.displayRefresh;
        language = QoGetLanguage();
        framework = std::make_unique<ZuboGameFramework>();
        ASSERT_TRUE(FrameworkArenaTake(&arena, kArena));
        ASSERT_TRUE(
            FrameworkMemoryStartUp(&framework->pool, &arena.cursor, &arena.end, kPool, 0, nullptr));
        FrameworkFrameState& s = framework->frameState;
        s.cursor = arena.cursor;
        s.end = arena.end;
        framework->metaManager.Init();
        g_qoMemTree.enabled = 1;
        g_zuboGameThing.Build();
    }
    void TearDown() override {
        LoadPermWaitForTests();
        g_zuboGameThing.Destroy();
        framework.reset();
        std::free(reinterpret_cast<void*>(arena.base));
        GameSeams_ResetForTests();
        GameFlowResetForTests();
        LinkKindsResetForTests();
        QoMemResetForTests();
        QoTextLoadResetForTests();
        QoFileResetForTests();
        LevelEditorResetForTests();
        ParticleTypesResetForTests();
        QoSoundSetKeepAliveFrames(keepAlive);
        QoDeviceRecord.displayRefresh = refresh;
        QoSetLanguage(language);
    }

    void SetArgs(std::vector<const char*> words) { commandLine.Set(framework->defaults, words); }
    Names Args() const { return framework_test::FrameworkArgs::Of(framework->defaults); }

    // The names of the game's things in the Global manager (the framework's
    // own left out), in list order.
    Names GlobalThings() const {
        static const Names kGame = {"ZuboGameThing", "Panel", "NetWorkGameCamera", "BigBossManager",
                                    "BookEndManager"};
        Names names;
        ThingManager* global = framework->metaManager.globalManager;
        for (BaseThing* t = global ? global->things.Head() : nullptr; t; t = t->Next())
            for (const std::string& name : kGame)
                if (name == t->GetName())
                    names.push_back(name);
        return names;
    }
    // The memory-report tree as "name(child, child)" from the root.
    static std::string Tree(const QoMemTreeNode* node) {
        std::string out;
        for (; node; node = node->nextSibling) {
            if (!out.empty())
                out += ", ";
            out += node->name;
            if (node->firstChild)
                out += "(" + Tree(node->firstChild) + ")";
        }
        return out;
    }

    framework_test::FrameworkArgs commandLine;
    FrameworkArena arena{};
    std::unique_ptr<ZuboGameFramework> framework;
    int32_t keepAlive = 0;
    uint32_t refresh = 0;
    int32_t language = 0;
};

TEST_F(ZuboFrameworkTest, TheConstructorWritesTheGamesDefaults) {
    const FrameworkDefaults& d = framework->defaults;
    EXPECT_STREQ(d.gameShortId, "TAVITWO");
    EXPECT_STREQ(d.dataFile, "game.dat");
    EXPECT_STREQ(d.soundDataFile, "sfx.dat");
    EXPECT_STREQ(d.effectsSceneFile, "stuff\\vfx\\vfx.gsc");
    EXPECT_STREQ(d.effectsConfigFile, "stuff\\vfx\\vfx.cfg");
    EXPECT_EQ(d.saveBufferSize, 529360u);
    EXPECT_EQ(d.saveServiceSizes[0], 786432u);
    EXPECT_EQ(d.saveServiceSizes[1], 51200u);
    EXPECT_STREQ(d.iconFile, "null.ico");
    EXPECT_STREQ(d.title, "ZUBO Velmora Prall 2");
    EXPECT_EQ(d.countWord16, 4);
    // The engine options, through the fields the start-up passes as their
    // tags: 93, 98, 99, 54, 35.
    EXPECT_EQ(d.windowStyle, 101);
    EXPECT_EQ(d.renderOptions[0], 1);
    EXPECT_EQ(d.renderOptions[1], 0);
    EXPECT_EQ(d.optionBytes[5], 0);
    EXPECT_EQ(d.counts[1], 2);
    EXPECT_EQ(d.miscWords[0], 0x190000);
    EXPECT_EQ(d.fraction, 0.25f);
    EXPECT_EQ(d.physicsOn, 1);
    EXPECT_EQ(d.guiOn, 1);
    EXPECT_EQ(d.spareSwitch0, 1);
    EXPECT_EQ(d.counts[0], 0);
    EXPECT_EQ(framework->noSkipFrontEnd, 0);
    EXPECT_EQ(framework->irradiance, nullptr);
    for (uint32_t word : framework->memorySizes)
        EXPECT_EQ(word, 0u);
    // The rest keeps the framework's values.
    EXPECT_STREQ(d.projectName, "VyFramework");
    EXPECT_EQ(d.frameworkPoolSize, 0xa00000u);
    EXPECT_EQ(d.soundOn, 1);
    EXPECT_EQ(d.postEffectAvailable[4], 1);
    EXPECT_EQ(g_gameFramework, framework.get());
}

TEST_F(ZuboFrameworkTest, VariantWords) {
    const struct {
        const char* word;
        int32_t variant;
    } cases[] = {{"FENN", 1},  {"fenn", 1},  {"KROLINARCADE", 3}, {"KrolinArcade", 3},
                 {"tavi2", 2}, {"TAVI2", 2}, {"TaVi2", 2},        {"fennx", 2},
                 {"", 2},      {nullptr, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word ? c.word : "(null)");
        EXPECT_EQ(Game_VariantFromWord(c.word), c.variant);
    }
}

TEST_F(ZuboFrameworkTest, InitReadsTheGamesWordsAndFixesTheVariant) {
    const uint32_t* tavi2 = kZuboMemorySizesVariant2;
    const uint32_t* other = kZuboMemorySizesOther;
    const struct {
        std::vector<const char*> words;
        int32_t variant;
        int32_t fileOption;
        uint8_t noSkip;
        Names left;
        uint8_t joined = 0;  // the joined-player boot switch after Init
    } cases[] = {
        {{}, 2, 2, 0, {}},
        {{"tavi2"}, 2, 2, 0, {"tavi2"}},
        {{"TaVi2"}, 2, 2, 0, {"TaVi2"}},
        {{"FENN"}, 1, 2, 0, {"FENN"}},
        {{"krolinarcade"}, 3, 2, 0, {"krolinarcade"}},
        {{"FENN", "tavi2"}, 2, 2, 0, {"FENN", "tavi2"}},  // the later word wins
        {{"NoSkipFrontEnd", "x"}, 2, 2, 1, {"x"}},
        // "path" stays for the framework, and holds "PATH": option 4 is 0.
        {{"path", "data"}, 2, 0, 0, {"path", "data"}},
        {{"MYPATHS"}, 2, 0, 0, {"MYPATHS"}},
        // The framework's front-end skip joins player 0 at boot, unless the
        // game is told not to skip the front end.
        {{"SkipFrontEnd"}, 2, 2, 0, {"SkipFrontEnd"}, 1},
        {{"skipfrontend", "noskipfrontend"}, 2, 2, 1, {"skipfrontend"}, 0},
        {{"noskipfrontend", "skipfrontend"}, 2, 2, 1, {"skipfrontend"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.empty() ? "(none)" : c.words[0]);
        framework = std::make_unique<ZuboGameFramework>();
        GameVariant = 2;
        SetArgs(c.words);
        Boot_JoinedPlayer = 0;
        EXPECT_EQ(framework->Init(), 0);
        const FrameworkDefaults& d = framework->defaults;
        EXPECT_EQ(Boot_JoinedPlayer, c.joined);
        EXPECT_EQ(GameVariant, c.variant);
        EXPECT_EQ(d.fileSystemOption, c.fileOption);
        EXPECT_EQ(framework->noSkipFrontEnd, c.noSkip);
        EXPECT_EQ(Args(), c.left);
        // The memory table of the variant, words 1, 2, 3 and 7 handed on.
        const uint32_t* table = c.variant == 2 ? tavi2 : other;
        EXPECT_EQ(std::memcmp(framework->memorySizes, table, sizeof framework->memorySizes), 0);
        EXPECT_EQ(d.startUpBlockSize, table[0]);
        EXPECT_EQ(d.frameworkPoolSize, table[1]);
        EXPECT_EQ(uint32_t(d.spareWords[0]), table[2]);
        EXPECT_EQ(d.largePoolSize, table[6]);
        // This game's names, whatever the variant words say.
        EXPECT_STREQ(d.title, "ZUBO Velmora Prall 2");
        EXPECT_STREQ(d.versionText, "ZUBO Velmora Prall 2");
        EXPECT_STREQ(d.makerName, "DavAde");
        EXPECT_STREQ(d.registryKeyName, "DavAde\\ZUBO Velmora Prall 2");
        EXPECT_STREQ(d.gameFolder, "ZUBO Velmora Prall 2");
        EXPECT_EQ(d.postEffectAvailable[4], 0);  // option 78 off
    }
    EXPECT_EQ(kZuboMemorySizesVariant2[1], 36700160u);
    EXPECT_EQ(kZuboMemorySizesOther[3], 50331648u);

    // The packed-data switches, handed to the file layer and the AI scripts.
    EXPECT_EQ(Game_PackedData, kPackedCharText | kPackedNames | kPackedAIScripts);
    EXPECT_EQ(QoFileGetPackedNames(), 1);
    EXPECT_TRUE(AIScript_GetUsePak());

    // The character system's settings.
    const CharSysSettings& cs = g_charSysSettings;
    EXPECT_EQ(cs.frameRate, 30.0f);
    EXPECT_EQ(cs.blendIn, 0.2f);
    EXPECT_EQ(cs.blendOut, 0.2f);
    EXPECT_EQ(cs.animIdCount, 900);
    EXPECT_EQ(CharSys_AnimIdForName("walk"), 0);  // the game's anim table
    EXPECT_EQ(CharSys_AnimIdForName(nullptr), -1);
    EXPECT_STREQ(CharSys_MaterialSlotName(0), "None");
    EXPECT_STREQ(CharSys_MaterialSlotName(12), "Left Glasses");
    EXPECT_STREQ(CharSys_MaterialSlotName(15), "Skirt");
    EXPECT_EQ(CharSys_MaterialSlotName(16), nullptr);
    EXPECT_EQ(CharSys_MaterialSlotName(-1), nullptr);
    // A hook's answer counts only inside the table of ids.
    CharSysSettings withHook = cs;
    withHook.animIdHook = [](const char* name) { return name[0] == 'a' ? 899 : 900; };
    CharSys_InstallSettings(withHook);
    EXPECT_EQ(CharSys_AnimIdForName("a"), 899);
    EXPECT_EQ(CharSys_AnimIdForName("b"), -1);
}

TEST_F(ZuboFrameworkTest, LanguageListsFollowTheVariant) {
    for (int32_t variant : {1, 2, 3, 7}) {
        SCOPED_TRACE(variant);
        GameVariant = variant;
        framework->defaults.languageChoiceWanted = 0;
        framework->SetupLanguage();
        const int32_t* list = framework->defaults.languageList;
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(framework->defaults.languageChoiceWanted, 1);
        int32_t n = 0;
        while (n < 64 && list[n] != 21) {
            EXPECT_GE(list[n], 0);
            EXPECT_LT(list[n], 21);
            ++n;
        }
        EXPECT_LT(n, 64);  // ended by 21
        EXPECT_GE(n, 1);
        EXPECT_EQ(list[0], ENGLISH);
    }
}

TEST_F(ZuboFrameworkTest, InitOnceBuildsThePermanentObjects) {
    QoDeviceRecord.displayRefresh = 50;
    CoopCameraSetting = 1.0f;
    g_dynamicLightEditing = 1;
    ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
    ApiMenu_PushPage(3, 0);
    FrameworkFrameState& s = framework->frameState;
    const uintptr_t start = s.cursor;
    const uintptr_t end = s.end;
    EXPECT_EQ(g_zuboGameThing.Get()->state, GS_NONE);
    framework->InitOnce();
    EXPECT_EQ(g_zuboGameThing.Get()->state, GS_BOOT);
    // The permanent data loads on the background runner.
    LoadPermWaitForTests();

    // The section tree (the report keeps a name's last 32 characters), its
    // nodes carved on the game's working cursor; the permanent data's own
    // section follows.
    const std::string first =
        "ZuboGameFramework(WorldInfo_InitOnce, GameCam_InitializePerm, "
        "eAllPlatformsAfterQoInitHardware, GamePads_Init, LoadPerm_InitStartCutscene, "
        "GameObject_SysInit, InitStillRender), PermBuff(";
    EXPECT_EQ(Tree(g_qoMemTree.root).substr(0, first.size()), first);
    EXPECT_EQ(Game_PermRegion.start, start);
    EXPECT_EQ(Game_PermRegion.end, end);
    EXPECT_GT(g_qoMemTree.root->start, start);
    const QoMemTreeNode* permBuff = g_qoMemTree.root->nextSibling;
    ASSERT_NE(permBuff, nullptr);
    EXPECT_GE(permBuff->start, g_qoMemTree.root->end);
    EXPECT_EQ(permBuff->end, Game_PermRegion.cursor);
    EXPECT_EQ(s.cursor, start);  // the framework's own cursor is left

    // The seams in their order.
    const Names seams = {
        "GameCam_InitializePerm",
        // the start-up settings at the end of the save layout
        "Material_FindDontDraw", "Levels_InstallProgressHook", "Text_ApplyLanguageSettings",
        "FrontEnd_SetTextTable", "BuilderEditor_Create", "MainCamera_Clear",
        // the HUD panel's character queues and super counter
        "CharQueues_Init", "SuperCounter_Init", "FrontEnd_LanguageSetup",
        "Effects_CreateEditorSpline", "GamePads_Init", "ScreenOverlay_CreateMaterials",
        "LoadPerm_InitStartCutscene", "ScreenOverlay_SetLayout"};
    // Then the background load's own steps.
    Names seen;
    for (int32_t i = 0; i < QoSeamCallCount() && seen.size() < seams.size(); ++i)
        seen.push_back(QoSeamCallAt(i));
    EXPECT_EQ(seen, seams);

    // The Global manager's things; the game thing is the framework's and
    // hears its events.
    EXPECT_EQ(GlobalThings(), (Names{"ZuboGameThing", "Panel", "NetWorkGameCamera",
                                     "BigBossManager", "BookEndManager"}));
    ZuboGameThing* thing = g_zuboGameThing.Get();
    EXPECT_EQ(s.gameThing, thing);
    EXPECT_TRUE(framework->listeners.Contains(static_cast<IFrameworkEventListener*>(thing)));
    // The boss manager hears the framework's events too.
    EXPECT_TRUE(
        framework->listeners.Contains(static_cast<IFrameworkEventListener*>(Game_BossManager)));
    ASSERT_NE(Game_Panel, nullptr);
    // The HUD reads the save data's options record.
    ASSERT_NE(g_saveGameOptions, nullptr);
    EXPECT_EQ(Game_Panel->options, g_saveGameOptions);
    // Its layout from the options' wide-screen byte (variant 2: 700 x 407).
    EXPECT_FLOAT_EQ(Game_Panel->scaleX,
                    (g_saveGameOptions->widescreen ? 700.0f : 640.0f) / 1222.0f);
    // Its volumes are the PC settings' (held to 0 to 10).
    EXPECT_EQ(g_saveGameOptions->musicVolume, std::clamp(g_pcSettings.MusicVolume, 0, 10));
    EXPECT_EQ(g_saveGameOptions->sfxVolume, std::clamp(g_pcSettings.SFXVolume, 0, 10));
    ASSERT_NE(Game_CoopCameraManager, nullptr);
    EXPECT_EQ(Game_CoopCameraManager->active, 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Game_CoopCameraManager) % 16, 0u);
    EXPECT_NE(Game_BossManager, nullptr);
    EXPECT_NE(Game_BookEndManager, nullptr);
    EXPECT_EQ(Game_VariantOverlay, nullptr);
    // The level messages' system, from the framework pool.
    ASSERT_NE(Game_MessageSys, nullptr);
    EXPECT_EQ(ZUBOMessageSys_Make(), Game_MessageSys);  // made once

    // The irradiance modifier: mode 2, enabled, the engine's.
    ASSERT_NE(framework->irradiance, nullptr);
    EXPECT_EQ(framework->irradiance->mode, 2);
    EXPECT_EQ(framework->irradiance->enabled, 1);
    EXPECT_EQ(QoIrradianceGlobalModifier, framework->irradiance);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(framework->irradiance) % 16, 0u);

    // What the start-up published and set.
    EXPECT_EQ(Levels_Current, -1);
    EXPECT_EQ(Game_Pads, s.pads);
    EXPECT_EQ(Game_ActivePad, -1);
    EXPECT_EQ(Game_EngineCamera, s.viewCameras[0]);
    EXPECT_EQ(Game_50Hz, 1);
    EXPECT_EQ(GameNominalFrameTime, 1.0f / 50.0f);
    // The boot screens run at the default frame time.
    EXPECT_EQ(GameFrameTime, 1.0f / 60.0f);
    EXPECT_EQ(ScreenTransitions_Table, &s.overlay);
    EXPECT_EQ(Fade_CurrentKind(), -1);
    // The game's 40 pages from slot 32 on, fading in.
    EXPECT_EQ(ApiMenu_PageCount, kApiMenuGameFirstSlot + 40);
    EXPECT_EQ(ApiMenu_Definition(kApiMenuGameFirstSlot + kExtrasMenuPage)->draw, ExtrasMenu_Draw);
    EXPECT_EQ(ApiMenu_Settings.fadeIn, 1);
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1);  // the stack emptied
    EXPECT_EQ(g_qoTextSwitches.first, 1);
    EXPECT_EQ(g_qoTextSwitches.lowerCaseNames, 1);
    EXPECT_EQ(QoSoundKeepAliveFrames(), 7);  // 0.25 s at 30 frames a second
    EXPECT_EQ(g_dynamicLightEditing, 0);
    ASSERT_NE(Effects_FindHook("bossquenna_armpitlava"), nullptr);
    EXPECT_EQ(Effects_HookCount(), 1);
    // The engine's allocation hooks take from the main memory manager.
    const QoMemAllocHook& hook = g_qoMemAllocHooks[kQoMemAllocHooks - 1];
    ASSERT_EQ(hook.context, g_frameworkPool);
    void* block = hook.alloc(hook.context, 64, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    hook.free(hook.context, block, 64);

    // The AI module has the game's tables: scripts get the game's row of a
    // name both tables hold. The game's gizmo kinds are registered.
    const AIScriptActionDef* goTo = AIScript_FindAction("GoToLocator");
    ASSERT_NE(goTo, nullptr);
    EXPECT_EQ((goTo->word >> 8) & 0xFF, 1u);
    EXPECT_EQ(goTo->word >> 16, 316u);
    EXPECT_EQ(GizmoTypes_FindByName("Painting"), 9);
}

TEST_F(ZuboFrameworkTest, InitOnceOfTheOtherVariantsAndTheBootSwitches) {
    // Variant 1: no boss or bookend manager, its overlay on; a joined
    // player joins; the co-op camera manager starts inactive; without
    // background loading the permanent context is pushed.
    GameVariant = 1;
    Boot_JoinedPlayer = 1;
    Game_BackgroundLoading = 0;
    QoDeviceRecord.displayRefresh = 0;  // no rate: 60 Hz
    framework->InitOnce();
    EXPECT_EQ(GlobalThings(), (Names{"ZuboGameThing", "Panel", "NetWorkGameCamera"}));
    ASSERT_NE(Game_VariantOverlay, nullptr);
    EXPECT_EQ(Game_VariantOverlay->on, 1);
    EXPECT_EQ(QoSeamCalls("Players_Join"), 1);
    EXPECT_EQ(Game_CoopCameraManager->active, 0);
    EXPECT_EQ(g_frameworkPool->contextCount, 1);
    EXPECT_STREQ(g_frameworkPool->contextNames[0], "Perm");
    EXPECT_EQ(Game_50Hz, 0);
    EXPECT_EQ(GameNominalFrameTime, 1.0f / 60.0f);

    // A second InitOnce keeps the modifier it has.
    ZuboIrradianceModifier* modifier = framework->irradiance;
    framework->InitOnce();
    EXPECT_EQ(framework->irradiance, modifier);
}

// With a main memory manager that has no room, every object of the first
// frame is left null (the failure reported), the managers hold only the game
// thing, and no irradiance modifier is kept.
TEST_F(ZuboFrameworkTest, InitOnceWithoutMemoryLeavesTheObjectsNull) {
    alignas(16) static uint8_t tiny[256];
    MemoryManager small("tiny");
    uintptr_t cursor = reinterpret_cast<uintptr_t>(tiny);
    uintptr_t end = cursor + sizeof tiny;
    ASSERT_TRUE(small.CarveRegion(&cursor, &end, 32));
    small.Init();
    MemoryManager* main = g_frameworkPool;
    g_frameworkPool = &small;
    framework->InitOnce();
    g_frameworkPool = main;
    EXPECT_EQ(GlobalThings(), Names{"ZuboGameThing"});
    EXPECT_EQ(Game_Panel, nullptr);
    EXPECT_EQ(Game_CoopCameraManager, nullptr);
    EXPECT_EQ(Game_BossManager, nullptr);
    EXPECT_EQ(Game_BookEndManager, nullptr);
    EXPECT_EQ(framework->irradiance, nullptr);
    EXPECT_EQ(QoIrradianceGlobalModifier, nullptr);
}

TEST_F(ZuboFrameworkTest, PlayersArePresentAndFlaggedBySlot) {
    GameObject plain{};
    GameObject controlled{};
    controlled.charFlags = kCharFlagPlayerControlled;
    PlayerCharacters[0] = &plain;
    PlayerCharacters[31] = &controlled;
    const struct {
        int32_t player;
        bool present;
        bool flagged;
    } cases[] = {{0, true, false},   {1, false, false},  {31, true, true},
                 {32, false, false}, {-1, false, false}, {1000, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.player);
        EXPECT_EQ(framework->IsPlayerPresent(c.player), c.present);
        EXPECT_EQ(framework->IsPlayerFlagged(c.player), c.flagged);
    }
}

TEST_F(ZuboFrameworkTest, PauseIsRefusedByTheRulesInTheirOrder) {
    LevelData frontEnd{};
    LevelData hub{};
    WorldInfo world{};
    world.level = &frontEnd;
    ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
    EXPECT_TRUE(framework->IsPauseAllowed());

    Game_AreaLoadScreen = 1;
    EXPECT_FALSE(framework->IsPauseAllowed());
    Game_AreaLoadScreen = 0;
    Cutscene_Running = 1;
    EXPECT_FALSE(framework->IsPauseAllowed());
    Cutscene_Running = 0;

    // The hub level refuses unless bit 1 of the game's flag word is set; the
    // front-end level is no longer the one the rule names.
    frontEndLevel = &hub;
    Game_HubLevel = &frontEnd;
    WorldInfo_Current = &world;
    EXPECT_FALSE(framework->IsPauseAllowed());
    Game_FrontEndFlags = kGameFrontEndMayPause;
    EXPECT_TRUE(framework->IsPauseAllowed());
    Game_FrontEndFlags = 0;
    world.level = &hub;
    EXPECT_TRUE(framework->IsPauseAllowed());

    // The no-pause page refuses while it is on top.
    Game_NoPausePageId = 12;
    EXPECT_TRUE(framework->IsPauseAllowed());  // no page open
    ApiMenu_PushPage(12, 0);
    EXPECT_FALSE(framework->IsPauseAllowed());
    ApiMenu_PushPage(13, 0);
    EXPECT_TRUE(framework->IsPauseAllowed());
    Game_NoPausePageId = -1;
    ApiMenu_PopPage();
    EXPECT_TRUE(framework->IsPauseAllowed());
    WorldInfo_Current = nullptr;
    Game_HubLevel = nullptr;
}

// A loaded world with its own level scene and a second scene of it (its
// sky), each in a level-editor slot held by the world's level things.
struct ZuboTestWorldScenes {
    ZuboTestWorldScenes() : levelManager("level", kThingManagerLevel) {
        world.levelScene = &levelScene;
        world.loaded = 1;
        levelManager.ownerWorld = &world;
        SceneAddRequest own{"level", "level.gsc",   &levelScene, nullptr, 0,
                            nullptr, &levelManager, nullptr,     0.0f};
        SceneAddRequest sky{"sky",   "sky.gsc",     &other,  nullptr, 0,
                            nullptr, &levelManager, nullptr, 0.0f};
        ownSlot = g_levelEditor.AddScene(own);
        skySlot = g_levelEditor.AddScene(sky);
    }
    QoScene levelScene{};
    QoScene other{};
    WorldInfo world{};
    ThingManager levelManager;
    int32_t ownSlot = -1;
    int32_t skySlot = -1;
};

// The level's animation sets are stepped with its own scene: a set that
// finished in the last step has its finished marks cleared and leaves the
// finished list; another scene of the world steps nothing.
TEST_F(ZuboFrameworkTest, AnimateSceneStepsTheLevelsAnimationSets) {
    ZuboTestWorldScenes scenes;
    GameAnimSys sets(nullptr);
    scenes.world.gameAnimSys = &sets;
    const int32_t ownSlot = scenes.ownSlot;
    for (const int32_t slot : {scenes.skySlot, ownSlot}) {
        SCOPED_TRACE(slot == ownSlot ? "own scene" : "another scene");
        GameAnimSet finished;
        finished.flags = kGameAnimSetJustFinished | kGameAnimSetFinished;
        ASSERT_NE(sets.finished.AddTail(&finished), nullptr);
        framework->AnimateScene(slot, 0.5f);
        EXPECT_EQ(finished.flags == 0, slot == ownSlot);
        EXPECT_EQ(sets.finished.GetCount(), slot == ownSlot ? 0 : 1);
        sets.finished.Clear();
    }
}

TEST_F(ZuboFrameworkTest, AnimateSceneStepsTheWorldOfItsOwnScene) {
    MessageBoardScope board;
    ZuboTestWorldScenes scenes;
    WorldInfo& world = scenes.world;
    QoScene& levelScene = scenes.levelScene;
    QoScene& other = scenes.other;
    // The level's flow graph: each pass raises its pass number.
    GIZFLOW flow;
    world.gizFlow = &flow;
    const int32_t ownSlot = scenes.ownSlot;
    const int32_t skySlot = scenes.skySlot;
    ThingManager noWorld("other", kThingManagerLevel);
    SceneAddRequest orphan{"orphan", "o.gsc", &other, nullptr, 0, nullptr, &noWorld, nullptr, 0.0f};
    const int32_t orphanSlot = g_levelEditor.AddScene(orphan);
    BuilderTestRecord testing{0};

    // The super counters' refresh raises the level message of a game set's
    // character entry in the world's level.
    world.levelIndex = 3;
    CharTypeInfo heroType{};
    heroType.fileName = "Hero";
    CharList_Set(&heroType, 1);
    SuperCounterSet gameSet{};
    SuperCounter_Init(&gameSet);
    gameSet.entryCount = 1;
    gameSet.entries[0].level = 3;
    gameSet.entries[0].character = 0;
    GameRules.superCounters = &gameSet;
    GameRules.superCounterCount = 1;

    const Names all = {"ComplexGizmos_AdvanceFlowClock"};
    const Names noFlow = {};
    const struct {
        const char* what;
        int32_t slot;
        int32_t editMode;
        uint8_t animate;
        int32_t loading;
        BuilderTestRecord* test;
        uint32_t testFlags;
        Names calls;
        bool refresh;  // the super counters are refreshed
    } cases[] = {
        {"own scene", ownSlot, 0, 0, -1, nullptr, 0, all, true},
        {"during a level change", ownSlot, 0, 0, 4, nullptr, 0, all, false},
        {"editor running", ownSlot, 1, 0, -1, nullptr, 0, noFlow, false},
        {"editor animating", ownSlot, 1, 1, -1, nullptr, 0, all, true},
        {"builder test", ownSlot, 0, 0, -1, &testing, 0x20, noFlow, false},
        {"builder test animating", ownSlot, 0, 0, -1, &testing, kBuilderTestAnimates, all, true},
        {"another scene of the world", skySlot, 0, 0, -1, nullptr, 0, {}, false},
        {"no world", orphanSlot, 0, 0, -1, nullptr, 0, {}, false},
        {"a free slot", 100, 0, 0, -1, nullptr, 0, {}, false},
        {"outside the table", 120, 0, 0, -1, nullptr, 0, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QoSeamsResetForTests();
        ZUBOMessageSys::DeleteAll(Game_MessageSys);
        g_levelEditor.editMode = c.editMode;
        g_levelEditor.animateScenes = c.animate;
        Levels_Loading = c.loading;
        testing.flags = c.testFlags;
        Builder_TestRecord = c.test;
        const uint8_t passBefore = flow.pass;
        framework->AnimateScene(c.slot, 0.5f);
        Names seen;
        for (int32_t i = 0; i < QoSeamCallCount(); ++i)
            seen.push_back(QoSeamCallAt(i));
        EXPECT_EQ(seen, c.calls);
        EXPECT_EQ(flow.pass != passBefore, c.calls == all);
        EXPECT_EQ(ZUBOMessageSys::Find(Game_MessageSys, "supercount_Hero", 0) != nullptr,
                  c.refresh);
    }
    // While the builder edits the level its flow graphs do not run.
    g_levelEditor.editMode = 0;
    g_levelEditor.animateScenes = 0;
    Builder_TestRecord = nullptr;
    Levels_Loading = -1;
    Builder_EditMode = 1;
    QoSeamsResetForTests();
    const uint8_t passBefore = flow.pass;
    framework->AnimateScene(ownSlot, 0.5f);
    Builder_EditMode = 0;
    EXPECT_EQ(flow.pass, passBefore);
    EXPECT_EQ(QoSeamCalls("ComplexGizmos_AdvanceFlowClock"), 1);

    ZUBOMessageSys::DeleteAll(Game_MessageSys);
    GameRules.superCounters = nullptr;
    GameRules.superCounterCount = 0;
    CharListsResetForTests();
    world.loaded = 0;  // a world still loading (in the background): nothing
    QoSeamsResetForTests();
    framework->AnimateScene(ownSlot, 0.5f);
    EXPECT_EQ(QoSeamCallCount(), 0);
    world.loaded = 1;
    world.levelScene = nullptr;  // a world without a scene: nothing
    QoSeamsResetForTests();
    framework->AnimateScene(ownSlot, 0.5f);
    EXPECT_EQ(QoSeamCallCount(), 0);

    // A load finishing on its own thread: what it wrote before marking the
    // world loaded is there once the main thread sees it loaded.
    world.SetLoaded(0);
    std::thread loader([&] {
        world.levelScene = &levelScene;
        world.SetLoaded(1);
    });
    while (!world.IsLoaded())
        std::this_thread::yield();
    QoSeamsResetForTests();
    framework->AnimateScene(ownSlot, 0.5f);
    EXPECT_EQ(QoSeamCallCount(), int32_t(all.size()));
    loader.join();
    world.gizFlow = nullptr;
}

// A boss manager whose boss answers an emission.
class ZuboFrameworkTestBoss : public BigBossManager {
public:
    bool GetEmission(int32_t* kind, float* minSize, float* maxSize) const override {
        *kind = 3;
        *minSize = 2.0f;
        *maxSize = 4.0f;
        return true;
    }
};

TEST_F(ZuboFrameworkTest, TheLavaEffectMarksItselfAndEmits) {
    const EffectHookEntry& lava = kZuboEffectHooks[0];
    EXPECT_STREQ(lava.name, "BossQuenna_ArmPitLava");

    // Its particle type, in a table of one.
    ParticleType types[2] = {};
    std::strcpy(types[1].name, "Quenna_Breath_03");
    types[1].rate = 120;
    ParticleType* entries[2] = {&types[0], &types[1]};
    g_particleTypeTable = ParticleTypeTable{entries, 2};

    EffectRecord effect;
    effect.position.Set(1.0f, 2.0f, 3.0f, 1.0f);
    lava.start(&effect);
    EXPECT_EQ(effect.flags, 0x180000Au);
    EXPECT_EQ(effect.flags2, 0x4u);
    EXPECT_EQ(Game_LavaParticleType, 1);
    types[1].name[0] = 'X';  // looked up once only
    lava.start(&effect);
    EXPECT_EQ(Game_LavaParticleType, 1);
    types[1].name[0] = 'Q';

    // Without a boss: the emission is counted.
    GameFrameTime = 1.0f / 60.0f;
    EXPECT_EQ(lava.emit(&effect), -1);
    EXPECT_EQ(effect.emissions, 1);
    EXPECT_EQ(QoSeamCalls("Particles_WorldEmit"), 0);

    // With a boss: its kind and a size between its two.
    ZuboFrameworkTestBoss boss;
    Game_BossManager = &boss;
    g_particleRate = 0.5f;
    lava.emit(&effect);
    EXPECT_EQ(QoSeamCalls("Particles_WorldEmit"), 1);
    EXPECT_EQ(g_particlesWorldEmitLast.count, 2);
    EXPECT_EQ(g_particlesWorldEmitLast.kind, 3);
    EXPECT_GE(g_particlesWorldEmitLast.size, 2.0f);
    EXPECT_LT(g_particlesWorldEmitLast.size, 4.0f);
    EXPECT_EQ(g_particlesWorldEmitLast.position.z, 3.0f);
    Game_BossManager = nullptr;

    lava.finish(&effect);
    EXPECT_EQ(QoSeamCalls("Effects_CommonFinish"), 1);
    g_particleTypeTable = ParticleTypeTable{nullptr, 0};
}

}  // namespace
