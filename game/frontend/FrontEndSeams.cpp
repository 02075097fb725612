#include "game/frontend/FrontEndSeams.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/ApiMenu.h"

constinit const ApiMenuPageDef kGameMenuPages[kGameMenuPageCount] = {};

void FrontEnd_LanguageSetup() { QoSeamCall("FrontEnd_LanguageSetup"); }

int32_t GameMenu_Callback(int32_t, int32_t, int32_t) { return 0; }
