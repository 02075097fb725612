/*
 * Notes the frame's character and party steps by name in the seam log and takes scripted answers
 * from one shared record; the control step also does real work, pushing the character out before
 * reading its input.
 */
#include "game/characters/CharTickSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/CharInput.h"
#include "game/characters/PushOut.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/framework/CharViewSeams.h"

constinit CharTickSeamsRecord CharTickSeams_Record;
constinit int32_t Party_AIMembersActive = 0;

// The macro argument is also turned into the logged string, so a step's log entry always matches
// its function name.
#define CHARTICKSEAMS_STEP(name) \
    void name(GameObject*) { QoSeamCall(#name); }
CHARTICKSEAMS_STEP(Char_UpdateSupport)
CHARTICKSEAMS_STEP(Char_AbilityFrame)
CHARTICKSEAMS_STEP(Party_PlayerFrame)
CHARTICKSEAMS_STEP(Player_AbilityFrame)
#undef CHARTICKSEAMS_STEP

void Char_ControlStep(GameObject* character) {
    QoSeamCall("Char_ControlStep");
    ++CharTickSeams_Record.controlSteps;
    CharTickSeams_Record.lastControlled = character;
    PushOut_Character(character);
    Char_ReadInput(character);
}

int32_t Char_RideStep(GameObject*, WorldInfo*, float) {
    QoSeamCall("Char_RideStep");
    return CharTickSeams_Record.rideAnswer;
}

bool Char_RideAnimStep(GameObject*) {
    QoSeamCall("Char_RideAnimStep");
    return false;
}

GameCamera* Char_GetViewCamera(const GameObject* character) {
    // A null character gets slot -1, which fails the slot test below and so yields the main camera
    // even in split screen; slot 1 there yields GameCam_SplitCameras[1].
    const int32_t slot = character ? character->playerIndex : -1;
    if ((CharViews_TwoViewMode || CharViews_SplitSetActive) && (slot == 0 || slot == 1))
        return &GameCam_SplitCameras[slot];
    return &GameCam_Main;
}

void Players_EndFrame() { QoSeamCall("Players_EndFrame"); }

// Reading either mask leaves no entry in the seam log.
uint32_t Party_AbilityMask() { return CharTickSeams_Record.abilityMask; }
uint32_t Party_AbilityMaskHigh() { return CharTickSeams_Record.abilityMaskHigh; }

void CharTickSeamsResetForTests() {
    // Assigning a fresh record restores every field's default initialiser, including those a test
    // scripted.
    CharTickSeams_Record = CharTickSeamsRecord{};
    Party_AIMembersActive = 0;
}
