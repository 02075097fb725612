#include "game/framework/GameSeams.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/EffectHooks.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "game/ai/AIScriptSeams.h"
#include "game/bosses/BossSeams.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharacterSeams.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameCamera.h"
#include "game/flow/netgame.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameRender.h"
#include "game/flow/LoadPerm.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/hud/HudSeams.h"
#include "game/levels/LevelSeams.h"

void GameSeams_ResetForTests() {
    QoSeamsResetForTests();
    LevelSeamsResetForTests();
    CharacterSeamsResetForTests();
    AIScriptSeamsResetForTests();
    EffectHooksResetForTests();
    ApiMenuResetForTests();
    CharSysSettingsResetForTests();
    HudSeamsResetForTests();
    BossSeamsResetForTests();
    CutsceneSeamsResetForTests();
    BuilderSeamsResetForTests();
    GameCamStateResetForTests();
    GameCameraResetForTests();
    NetGameResetForTests();
    GameFlagsResetForTests();
    GameRenderResetForTests();
    LoadPermResetForTests();
    ZuboGameFrameworkResetForTests();
}
