/*
 * Stores the list mode as given, without a range check; the reset makes no seam call.
 */
#include "dovidaz/GUI/MenuListModeSeams.h"

#include "davade/qocore/qoseams.h"

constinit int32_t ApiMenu_ListMode = 0;

void ApiMenu_SetListMode(int32_t mode) {
    QoSeamCall("ApiMenu_SetListMode");
    ApiMenu_ListMode = mode;
}

void MenuListModeSeamsResetForTests() { ApiMenu_ListMode = 0; }
