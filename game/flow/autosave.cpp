/*
 * Turns autosave requests into saves through one state word: a request marks it, and a later
 * update saves once the moment is quiet. A save and exit saves at once instead, and the update
 * then asks for the change of level. Whether a save is due is judged against snapshots of the
 * progress counter and words, which AutoSave_Save takes again.
 */
#include "game/flow/autosave.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/SaveService.h"
#include "game/ai/progresshook.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/gameflow.h"
#include "game/flow/levelstate.h"
#include "game/flow/savegamedata.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

constinit AutoSaveState g_autoSaveState = {};
// The fifth value, the pending cutscene, starts at -1 because 0 is a valid index and would hold
// back a requested save outside the credits.
constinit AutoSaveGates g_autoSaveGates = {0, 0, 0, 0, -1, 0.0f, 0, 0, 0, 0, nullptr};

namespace {

constinit int32_t g_autoSaveQuiet = 0;
constexpr float kAutoSaveSettleTime = 0.2f;

bool AutoSave_inCredits(const LevelData* level) {
    return level && QoStrICmp(level->file, "credits") == 0;
}

}  // namespace

bool AutoSave_CanSave(WorldInfo* world) {
    const LevelData* level = world ? world->level : nullptr;
    if (!level)
        return false;
    if (AutoSave_inCredits(level))
        return true;
    if ((level->flags & (kLevelKindNoAutoSave | kLevelFlag22 | kLevelFlag23)) ||
        !(level->flags & kLevelFlagPlay))
        return false;
    const AutoSaveGates& gates = g_autoSaveGates;
    if (gates.transition || gates.saveDisabled || g_autoSaveState.state != kAutoSaveIdle)
        return false;
    SaveGameData* data = g_saveGameData;
    if (!data)
        return false;
    // Recounted before the comparison because AutoSave_Save takes its snapshots after a recount
    // too, so like is compared with like.
    data->CalcCompletion();
    return gates.progressCounter != g_autoSaveState.progressCounter ||
           data->GetProgressWord(0) != g_autoSaveState.progressWords[0] ||
           data->GetProgressWord(1) != g_autoSaveState.progressWords[1];
}

void AutoSave_Request(WorldInfo* world, int32_t force) {
    if (AutoSave_CanSave(world) || force)
        g_autoSaveState.state = kAutoSaveRequested;
}

void AutoSave_RequestGlobal() { AutoSave_Request(WorldInfo_Current, 0); }

void AutoSave_Snapshot() {
    g_autoSaveState.progressCounter = g_autoSaveGates.progressCounter;
    // Without a save buffer the counter is still taken, while the progress words keep their last
    // snapshot.
    if (const SaveGameData* data = g_saveGameData) {
        g_autoSaveState.progressWords[0] = data->GetProgressWord(0);
        g_autoSaveState.progressWords[1] = data->GetProgressWord(1);
    }
}

void AutoSave_SetQuiet(int32_t flag) { g_autoSaveQuiet = flag; }

void AutoSave_Save(WorldInfo* world) {
    SaveGameData* data = g_saveGameData;
    Level_CompletionBookkeeping(world, 0);
    if (data)
        data->SetWord(kSaveGameWordAt, g_autoSaveGates.gameWord);
    LevelState_SaveExtraForLevel(world, data);
    if (data)
        data->CalcCompletion();
    AutoSave_Snapshot();
    ProgressHook_Nop();
    // The quiet flag cuts the condition short, so it skips the save request as well as the page;
    // the steps above have run by then.
    if (!g_autoSaveQuiet && !SaveGame_Request())
        ApiMenu_PushPage(kAutoSaveRefusedPage, -1);
}

void AutoSave_SaveAndExit(WorldInfo* world) {
    if (g_autoSaveState.state == kAutoSaveLeaving)
        return;
    g_autoSaveState.state = kAutoSaveLeaving;
    Level_CompletionBookkeeping(world, 0);
    AutoSave_Save(world);
    g_autoSaveGates.gameFlags |= kGameFlagSavedAndExited;
}

void AutoSave_Update(WorldInfo* world) {
    const AutoSaveGates& gates = g_autoSaveGates;
    if (g_autoSaveState.state == kAutoSaveRequested) {
        const LevelData* level = world ? world->level : nullptr;
        // Outside the credits the level timer must pass 0.2 s: at 0.1 s the request stays marked
        // and is tested again at the next update.
        const bool settled = AutoSave_inCredits(level)
                                 ? gates.creditsReady != 0
                                 : !gates.cutsceneBusy && !Cutscene_IsPlaying(0) &&
                                       !gates.platformBusy && gates.pendingCutscene == -1 &&
                                       gates.levelTimer > kAutoSaveSettleTime && !ApiMenu_IsOpen();
        if (settled) {
            g_autoSaveState.state = kAutoSaveIdle;
            AutoSave_Save(world);
        }
    } else if (g_autoSaveState.state == kAutoSaveLeaving && !ApiMenu_IsOpen()) {
        // Waiting for the menu lets a refusal page close before the level changes; going idle
        // first means the change is asked for once.
        g_autoSaveState.state = kAutoSaveIdle;
        Levels_RequestChange(gates.exitLevel, -1, -1, 1);
    }
}

void AutoSaveResetForTests() {
    g_autoSaveState = AutoSaveState{};
    g_autoSaveGates = AutoSaveGates{0, 0, 0, 0, -1, 0.0f, 0, 0, 0, 0, nullptr};
    g_autoSaveQuiet = 0;
}
