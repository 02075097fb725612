#include "game/frontend/FrontEndSeams.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/characters/ExtrasMenu.h"

namespace {

constexpr ApiMenuPageDef FrontEndSeamsBlank(int32_t id) {
    return {id, nullptr, nullptr, nullptr, nullptr, -1, -1, 0, 1, 1, nullptr, 0};
}

constexpr auto FrontEndSeamsPages() {
    struct Table {
        ApiMenuPageDef rows[kGameMenuPageCount];
    } t{};
    for (int32_t i = 0; i < kGameMenuPageCount; ++i)
        t.rows[i] = FrontEndSeamsBlank(i);
    t.rows[kExtrasMenuPage] = {
        kExtrasMenuPage, nullptr, ExtrasMenu_Draw, ExtrasMenu_Input, nullptr, -1, -1, 0, 1, 1,
        nullptr,         0};
    t.rows[kCodeEntryPage] = {kCodeEntryPage,
                              CodeEntry_Open,
                              CodeEntry_Draw,
                              CodeEntry_Input,
                              nullptr,
                              -1,
                              -1,
                              0,
                              1,
                              1,
                              nullptr,
                              0};
    return t;
}

constexpr auto kFrontEndSeamsPages = FrontEndSeamsPages();

}  // namespace

// Each page at the slot of its id.
constinit const ApiMenuPageDef* const kGameMenuPages = kFrontEndSeamsPages.rows;

void FrontEnd_LanguageSetup() { QoSeamCall("FrontEnd_LanguageSetup"); }

constinit int32_t FrontEnd_StatusWord = 0;
constinit int32_t Shop_Purchasing = 0;

void FrontEnd_MenuStep(uintptr_t) { QoSeamCall("FrontEnd_MenuStep"); }
void InteractiveDisplays_Update(float) { QoSeamCall("InteractiveDisplays_Update"); }
void FrontEnd_BackgroundPage() { QoSeamCall("FrontEnd_BackgroundPage"); }
void FrontEnd_LevelEntry() { QoSeamCall("FrontEnd_LevelEntry"); }
void FrontEnd_LevelExit() { QoSeamCall("FrontEnd_LevelExit"); }
void FrontEnd_RefreshScreens(int32_t) { QoSeamCall("FrontEnd_RefreshScreens"); }
void Shop_PrepareArea(AreaData*) { QoSeamCall("Shop_PrepareArea"); }

constinit const GameCamShot* FrontEnd_FixedShot = nullptr;
constinit const GameCamShot* FrontEnd_HoldShot = nullptr;
constinit const GameCamShot* FrontEnd_MenuShot = nullptr;
constinit const GameCamShot* HubDisplay_Shot = nullptr;
constinit const float* HubDisplay_Height = nullptr;

void InteractiveDisplay_AdjustCamera(QoVec*, QoVec*) {
    QoSeamCall("InteractiveDisplay_AdjustCamera");
}

void FrontEndSeamsResetForTests() {
    FrontEnd_StatusWord = 0;
    Shop_Purchasing = 0;
    FrontEnd_FixedShot = FrontEnd_HoldShot = FrontEnd_MenuShot = nullptr;
    HubDisplay_Shot = nullptr;
    HubDisplay_Height = nullptr;
}

void GWizMenu_LoadFrontend() { QoSeamCall("GWizMenu_LoadFrontend"); }
