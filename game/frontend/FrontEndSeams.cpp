/*
 * Holds plain globals for front-end, shop and hub state, and functions whose only effect is a
 * seam-log entry naming the call; their arguments are ignored.
 */
#include "game/frontend/FrontEndSeams.h"

#include "davade/qocore/qoseams.h"

void FrontEnd_LanguageSetup() { QoSeamCall("FrontEnd_LanguageSetup"); }

constinit int32_t FrontEnd_StatusWord = 0;
constinit int32_t Shop_Purchasing = 0;

void InteractiveDisplays_Update(float) { QoSeamCall("InteractiveDisplays_Update"); }
void FrontEnd_LevelExit() { QoSeamCall("FrontEnd_LevelExit"); }
void Shop_PrepareArea(AreaData*) { QoSeamCall("Shop_PrepareArea"); }

constinit const GameCamShot* FrontEnd_FixedShot = nullptr;
constinit const GameCamShot* FrontEnd_HoldShot = nullptr;
constinit const GameCamShot* FrontEnd_MenuShot = nullptr;
constinit const GameCamShot* HubDisplay_Shot = nullptr;
constinit const float* HubDisplay_Height = nullptr;

void InteractiveDisplay_AdjustCamera(QoVec*, QoVec*) {
    QoSeamCall("InteractiveDisplay_AdjustCamera");
}

// Puts the globals above back to their initial values, so one test's shots or status words cannot
// reach the next; a global added here needs a line too.
void FrontEndSeamsResetForTests() {
    FrontEnd_StatusWord = 0;
    Shop_Purchasing = 0;
    FrontEnd_FixedShot = FrontEnd_HoldShot = FrontEnd_MenuShot = nullptr;
    HubDisplay_Shot = nullptr;
    HubDisplay_Height = nullptr;
}
