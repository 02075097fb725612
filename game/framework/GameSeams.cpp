/*
 * Brings the engine, library and game modules back to a known start for a test by calling one
 * reset function per module, one after the other. No state is held here and nothing is decided
 * here: each module clears its own variables, and the includes bring in the declarations of those
 * resets. The calls take no arguments and return nothing, so a caller gets no report of what was
 * cleared.
 */
#include "game/framework/GameSeams.h"

#include "davade/pc/qogamepads.h"
#include "davade/qo3d/qoframeswitches.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/EffectHooks.h"
#include "dovidaz/Effects/EffectSeams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/Physics/PhysicsPause.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "game/ai/TerrainRegistrySeams.h"
#include "game/bosses/BossSeams.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharRecords.h"
#include "game/characters/CharacterSeams.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/AreaLoadSeams.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/GameRender.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/LoadPermSeams.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/WorldInfoLoadSeams.h"
#include "game/flow/netgame.h"
#include "game/flow/savegamedata.h"
#include "game/framework/GameHelpers.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/DisplayManagerSeams.h"
#include "game/frontend/FrontEndSeams.h"
#include "game/frontend/InteractiveDisplays.h"
#include "game/gameplay/BoltTypes.h"
#include "game/gameplay/Bolts.h"
#include "game/gameplay/ProjectileTypes.h"
#include "game/gizmos/GizmoFlowSeams.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HintSystem.h"
#include "game/hud/HudPauseSeams.h"
#include "game/hud/HudSeams.h"
#include "game/levels/GamePause.h"
#include "game/levels/LevelChange.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemarkers.h"
#include "game/progress/GameplayLookups.h"
#include "game/progress/ProgressSeams.h"
#include "game/vehicles/DamageClasses.h"

// The list is kept by hand: a module that gains state lasting from one test to the next needs its
// reset called from here, or the next test starts with what the last one left. Several modules
// hold pointers into memory that belongs to a test, so this has to run before anything uses those
// modules again once that memory is gone.
void GameSeams_ResetForTests() {
    // The seam log belongs to this module, so entries noted by an earlier test do not count in the
    // next one's checks.
    QoSeamsResetForTests();
    LevelSeamsResetForTests();
    LevelChangeResetForTests();
    WorldInfoLoadResetForTests();
    WorldInfoLoadSeamsResetForTests();
    CharacterSeamsResetForTests();
    AIPlugsResetForTests();
    AIScriptResetForTests();  // scripts compiled into a test's region
    EffectHooksResetForTests();
    ApiMenuResetForTests();
    CharSysSettingsResetForTests();
    HudSeamsResetForTests();
    HintSystemResetForTests();
    HudPauseSeamsResetForTests();
    GamePauseResetForTests();
    InteractiveDisplaysResetForTests();
    DisplayManagerSeamsResetForTests();
    BossSeamsResetForTests();
    CutsceneSeamsResetForTests();
    BuilderSeamsResetForTests();
    GameCamStateResetForTests();
    GameCameraResetForTests();
    NetGameResetForTests();
    GameFlagsResetForTests();
    GameRenderResetForTests();
    LoadPermResetForTests();
    LoadPermSeamsResetForTests();
    SurfaceTypesResetForTests();  // the boot copies lie in the test's arena
    TerrainRegistrySeamsResetForTests();
    AreaLoadResetForTests();
    AreaLoadSeamsResetForTests();
    ZuboGameFrameworkResetForTests();
    GamePadsResetForTests();
    QoFrameSwitchesResetForTests();
    EffectSeamsResetForTests();
    PhysicsPauseResetForTests();
    GameFlowSeamsResetForTests();
    DamageClassesResetForTests();
    ProjectileTypesResetForTests();
    // The boot's bolt types lie in the test's arena.
    BoltTypesResetForTests();
    BoltsResetForTests();
    GameplayLookupsResetForTests();
    SaveGameDataResetForTests();
    FrontEndSeamsResetForTests();
    GizmoFlowSeamsResetForTests();
    ProgressSeamsResetForTests();
    ZuboGameThingResetForTests();
    GameTopLevelResetForTests();
    // The helpers' globals include pointers to route areas, a pool and a held GUI page, which can
    // outlive the test that set them.
    GameHelpersResetForTests();
    CharRecordsResetForTests();
    CharInstResetForTests();
    CharModelsResetForTests();
    GameMessagesResetForTests();
    GameDrawResetForTests();
    GameMarkersResetForTests();
}
