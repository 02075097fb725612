/*
 * Gives the HUD and menu pages fixed answers while no builder runs, and notes the step, switch and
 * page calls in the seam log.
 */
#include "game/builder/BuilderHudSeams.h"

#include "davade/qocore/qoseams.h"

void Builder_HudStep(WorldInfo*) { QoSeamCall("Builder_HudStep"); }

void Builder_Overlay(WorldInfo*, float) { QoSeamCall("Builder_Overlay"); }

bool Builder_IsBusy() { return false; }

int32_t Builder_SaveStep(void*, WorldInfo*) {
    QoSeamCall("Builder_SaveStep");
    // Reports done on the first step, so a caller that repeats until done does not wait.
    return kBuilderSaveDone;
}

void Builder_SwitchToPlay(GameObject*) { QoSeamCall("Builder_SwitchToPlay"); }

void Builder_SwitchToBuild(GameObject*) { QoSeamCall("Builder_SwitchToBuild"); }

int32_t Builder_RefusesSwitch() { return 1; }

int32_t Builder_ActiveObjectRefuses() { return 0; }

void Theme_GetDefaultPair(int32_t, int32_t* first, int32_t* second) {
    // Either output may be null and is then skipped; -1 stands for no character.
    if (first)
        *first = -1;
    if (second)
        *second = -1;
}

void BuilderResultPage_Draw(ApiMenuPageState*) { QoSeamCall("BuilderResultPage_Draw"); }

void BuilderResultPage_Update(ApiMenuPageState*) { QoSeamCall("BuilderResultPage_Update"); }
