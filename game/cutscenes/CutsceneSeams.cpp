/*
 * Steps the live cutscene instances once per update and lets a cutscene camera replace the view
 * matrix; the bookend, start cutscene and level load calls mostly just note themselves in the seam
 * log. State is kept in plain globals that callers read directly, and CutsceneSeamsResetForTests
 * puts them back to their start values.
 */
#include "game/cutscenes/CutsceneSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/charsys/CutsceneInst.h"
#include "game/characters/PlayerSlots.h"

constinit BookEndManager* Game_BookEndManager = nullptr;

// Suppression drops the call before it is logged. A start that does go through leaves the playing
// word alone, so IsPlaying stays false after it.
void BookEndManager::StartIntro() {
    if (!suppressed)
        QoSeamCall("BookEndManager::StartIntro");
}

void BookEndManager::StartOutro() {
    if (!suppressed)
        QoSeamCall("BookEndManager::StartOutro");
}

// Clears the playing word only: activeScenes and suppressed keep their values, so suppressed
// bookends stay suppressed.
void BookEndManager::Reset() {
    QoSeamCall("BookEndManager::Reset");
    playing = 0;
}

void Cutscenes_Update(int32_t value) {
    // The playback of the level's cutscenes (the current one, its queue) is
    // still to come; the instances step.
    QoSeamCall("Cutscenes_Update");
    // The player's position culls instances by distance and enters trigger
    // boxes.
    QoVec player;
    // Set before the instances step, so that they cull against this update's position. With no
    // controlled player the last point stays in force.
    if (PlayerList_FirstControlledPos(&player))
        Cutscene_CullPoint = player;
    CutsceneInsts_StepAll(value, 1, 1.0f);
    // Streamed cutscenes: the next part of the one waiting goes to the
    // background runner.
    CutsceneParts_Service();
}

void CritterPit_Step(WorldInfo*) { QoSeamCall("CritterPit_Step"); }

constinit const QoMtx* Cutscene_CameraMatrix = nullptr;

// Without a matrix it returns before logging and leaves *out untouched. A null out is accepted and
// just asks whether the camera drives the view.
bool Cutscene_CameraDrivesView(QoMtx* out) {
    if (!Cutscene_CameraMatrix)
        return false;
    QoSeamCall("Cutscene_CameraDrivesView");
    if (out)
        *out = *Cutscene_CameraMatrix;
    return true;
}

constinit int32_t StartCutscene_State = kStartCutsceneFinished;
constinit int32_t StartCutscene_Off = 0;
constinit uintptr_t StartCutscene_SliceStart = 0;
constinit uintptr_t StartCutscene_SliceEnd = 0;

void LoadPerm_InitStartCutscene(uintptr_t*, uintptr_t*) {
    QoSeamCall("LoadPerm_InitStartCutscene");
}

// Only the two addresses are stored; the memory stays the caller's and nothing is carved from it
// here.
void StartCutscene_GiveSlice(uintptr_t start, uintptr_t end) {
    QoSeamCall("StartCutscene_GiveSlice");
    StartCutscene_SliceStart = start;
    StartCutscene_SliceEnd = end;
}

void StartCutscene_Update(int32_t) { QoSeamCall("StartCutscene_Update"); }
void StartCutscene_Close() { QoSeamCall("StartCutscene_Close"); }
void StartCutscene_Draw() { QoSeamCall("StartCutscene_Draw"); }

void CutScenePlayer_Configure(const char*, int32_t*, const int32_t*, uintptr_t*, uintptr_t*) {
    QoSeamCall("CutScenePlayer_Configure");
}

int32_t Cutscene_Starting = 0;

// Also resets two globals declared in CutsceneList.h, the last things scene and the running flag.
// The bookend manager pointer is dropped, not deleted.
void CutsceneSeamsResetForTests() {
    CutScenes_LastThingsScene = nullptr;
    Cutscene_Starting = 0;
    StartCutscene_State = kStartCutsceneFinished;
    StartCutscene_Off = 0;
    StartCutscene_SliceStart = StartCutscene_SliceEnd = 0;
    Game_BookEndManager = nullptr;
    Cutscene_Running = 0;
    Cutscene_CameraMatrix = nullptr;
}

void CutScenes_LoadCommonObjectScenes(WorldInfo*) {
    QoSeamCall("CutScenes_LoadCommonObjectScenes");
}
void CharScenes_LevelLoad(WorldInfo*) { QoSeamCall("CharScenes_LevelLoad"); }
void BookEnds_LoadAssets(WorldInfo*) { QoSeamCall("BookEnds_LoadAssets"); }
void CritterPit_Load(WorldInfo*) { QoSeamCall("CritterPit_Load"); }

bool Cutscene_LetterboxTall() { return false; }
void Cutscene_DrawLetterboxOverlay() {}
