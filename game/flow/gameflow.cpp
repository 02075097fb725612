/*
 * Holds the frame values, probe switches and current world that the game's systems share, and
 * connects the game to the layers below it. Those layers take function pointers at start-up and
 * call back through them, so they need no knowledge of the game. The reset puts the shared values
 * back, has the pools and records owned elsewhere forgotten, and then takes hooks out again.
 */
#include "game/flow/gameflow.h"

#include "davade/pc/qocpu.h"
#include "davade/pc/qoentry.h"
#include "davade/pc/qoinput.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qogametext.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/EffectsManager.h"
#include "dovidaz/Effects/ScatterGroups.h"
#include "dovidaz/Effects/ScatterPlacements.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ThingManager.h"
#include "game/characters/Boomerang.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharLeap.h"
#include "game/characters/GameObjects.h"
#include "game/cutscenes/CurrentCutscene.h"
#include "game/cutscenes/cutsceneupdate.h"
#include "game/flow/CharFrameCamSeams.h"
#include "game/flow/CharRuleHelpers.h"
#include "game/flow/GameSplitView.h"
#include "game/frontend/menus/GameMenuPages.h"
#include "game/gizmokinds/VortexObjects.h"
#include "game/gizmokinds/flow/GizmoGroups.h"
#include "game/gizmokinds/magic/MagicPush.h"
#include "game/gizmos/CollisionCallBack.h"
#include "game/hud/ButtonTokens.h"
#include "game/hud/HudSeams.h"
#include "game/interactions/PlayerPads.h"
#include "game/levels/WaterRings.h"
#include "game/maths/gamemtx.h"
#include "game/maths/gameprobe.h"
#include "physics/collision/pholmsettings.h"
#include "physics/dynamics/pholmworld.h"

namespace {

constexpr float kNominalFrameStep = 1.0f / 60.0f;

int MirrorHeightAlways() { return 1; }

bool GameFlowWorldRunning() { return WorldInfo_Current != nullptr; }

bool GameFlowPaused() { return Game_Paused != 0; }

// The characters' and the AI's on-screen test: the game camera's sphere cull.
int32_t GameFlowSphereCulled(const QoVec* centre, float radius) {
    // Fits the camera's three-argument test to the two-argument hook, with the last argument fixed
    // at 0.
    return GameCam_IsSphereCulled(centre, radius, 0.0f);
}

// Both tables are handed over by address, and their static storage keeps those pointers valid for
// the whole run.
constexpr QoEntryHooks kGameFlowEntryHooks = {QoCpuDetect, QoParseCommandLine, GameMain};
// The order matters: the running and paused tests have the same signature, so swapping them would
// still compile.
constexpr FrameworkGamePauseHooks kGameFlowPauseHooks = {GameFlowWorldRunning, GameFlowPaused,
                                                         Game_Pause, Game_Unpause};

void GameFlowRemoveHooks() {
    MirrorHeightHook = nullptr;
    QoSetEntryHooks(nullptr);
    QoTextSetButtonTokenHook(nullptr);
    FrameworkSetGamePauseHooks(nullptr);
    LevelEditorSetCutsceneUpdate(nullptr);
    // Assigning an empty value clears the whole set of jump hooks in one step.
    Char_JumpHooks = {};
    QoInputSetResetHook(nullptr);
    GameCam_CullHook = nullptr;
    GizmoGroupResetForTests();
    VortexObjects_Remove();
    // Contact callbacks that something else has set since are left in place; they are cleared only
    // while they are still the game's own.
    if (g_pholmSettings.callBacks == &Game_CollisionCallBack)
        PholmWorld::SetCallBacks(nullptr);
}

}  // namespace

// These start values are set before any code runs, and GameFlowResetForTests repeats them by hand,
// so a changed default has to be changed there too. The frame step and the frame rate belong
// together: 1/60 s is 60 frames per second.
constinit float GameFrameTime = kNominalFrameStep;
constinit float GameTime = 0.0f;
constinit float GameFrameRate = 60.0f;
constinit float GameMaxFrameStep = 0.1f;
constinit float ReflectionProbeRange = 5.0f;

constinit int32_t GroundProbeSkipCharList = 0;
constinit int32_t GroundProbeMaskBits = -1;
constinit int32_t GroundProbeUseCharOption = 1;

constinit WorldInfo* WorldInfo_Current = nullptr;
constinit uint32_t CutsceneFlagsApplied = 0;

// Run this before the framework needs the entry hooks, since GameMain is reached through them.
void GameInstallHooks() {
    MirrorHeightHook = MirrorHeightAlways;
    QoSetEntryHooks(&kGameFlowEntryHooks);
    QoTextSetButtonTokenHook(ButtonTokenLookup);
    FrameworkSetGamePauseHooks(&kGameFlowPauseHooks);
    LevelEditorSetCutsceneUpdate(CutsceneUpdateAndDraw);
    CharJumpHooks_InstallGame();
    CharAirborne_InstallRowHandlers();
    CharRules_InstallRowHandlers();
    QoInputSetResetHook(PlayerPads_RegisterControls);
    GameCam_CullHook = GameFlowSphereCulled;
    GizmoGroups_InstallHooks();
    MagicPush_SetDefaultAnims();
    // A boss's whirlwind catches the level's loose items and destructible
    // objects.
    VortexObjects_Install();
    // The physics hands every level's contacts to the game (installed once
    // here: the level loads, off the main thread, leave it alone).
    PholmWorld::SetCallBacks(&Game_CollisionCallBack);
    EffectsManager_SetCutsceneHook(Cutscene_Current);
    // The level update steps the menu layer (GameMenus_Update).
    FrameworkThing_GameDrivesMenu = GameMenus_DrivesMenu;
}

float GameFaderValue() { return 1.0f; }

uint32_t CutsceneFlagApply(uint32_t mask) {
    // The new mask replaces the old one and is not merged with it: applying 0x3 and then 0x4
    // leaves 0x4. The caller gets the full mask back.
    CutsceneFlagsApplied = mask;
    return mask;
}

int32_t LoadPermData_TextureAnimScripts(uintptr_t* cursor, uintptr_t end) {
    // The list file is optional: when it is absent the loader is not called and the cursor stays
    // where it was. The path here and the folder and name passed below must name the same file.
    if (!QoFileExists("stuff\\ats\\ats.txt"))
        return 0;
    return LoadScriptFileList("stuff\\ats", "ats.txt", cursor, end);
}

void GameFlowResetForTests() {
    GameFrameTime = kNominalFrameStep;
    GameTime = 0.0f;
    GameFrameRate = 60.0f;
    GameMaxFrameStep = 0.1f;
    ReflectionProbeRange = 5.0f;
    GroundProbeSkipCharList = 0;
    GroundProbeMaskBits = -1;
    GroundProbeUseCharOption = 1;
    // Cleared along with the object, ripple, boomerang and scatter records below, because their
    // memory belongs to a test and a pointer kept past its end would dangle.
    WorldInfo_Current = nullptr;
    GameObjectsResetForTests();  // the level's character array lies in the test's level buffer
    CutsceneFlagsApplied = 0;
    WaterRingsResetForTests();         // the ripple pool lies in the test's start-up arena
    BoomerangResetForTests();          // so do the boomerang records
    ScatterPlacementsResetForTests();  // and the scatter pools
    Scatter_ForgetPools();
    GameFlowRemoveHooks();
}
