/*
 * Logs each progress refresh and counts it; the count grows until the test reset.
 */
#include "game/hud/HudProgressSeams.h"

#include "davade/qocore/qoseams.h"

constinit int32_t Hud_ProgressRefreshes = 0;

void Hud_RefreshProgress() {
    QoSeamCall("Hud_RefreshProgress");
    ++Hud_ProgressRefreshes;
}

void HudProgressSeamsResetForTests() { Hud_ProgressRefreshes = 0; }
