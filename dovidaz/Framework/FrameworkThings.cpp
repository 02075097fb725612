/*
 * Each frame the framework thing steps popups, answers boot requests, feeds the pads to the menu
 * layer and refreshes the blink flag. While booting it also drives the boot display, which its
 * render draws before any open menu page. The load/save thing forwards its update to the GUI, and
 * it and the impose holder publish themselves through global pointers when constructed.
 */
#include "dovidaz/Framework/FrameworkThings.h"

#include "davade/pc/qoframe.h"
#include "davade/pc/qopad.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qofile/qotimer.h"
#include "dovidaz/Framework/FrameworkPopups.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/GameGUIThing.h"

#include <cmath>

constinit FrameworkThing g_frameworkThing;
constinit LoadSaveThing* g_loadSaveThing = nullptr;
constinit FrameworkImpose* g_frameworkImpose = nullptr;
constinit FrameworkMenuDriverHook FrameworkThing_GameDrivesMenu = nullptr;

namespace {

bool Booting() { return g_gameFramework && g_gameFramework->frameState.booting.load() != 0; }

}  // namespace

void FrameworkThing::Update(int32_t, ThingUpdateData* data) {
    PopupMessage_Update();
    // Served before the menu update, so a page pushed by a request is already on the stack when
    // the menu steps.
    if (g_gameFramework)
        g_gameFramework->ServeBootRequests();
    const float frameTime = data ? data->frameTime : 0.0f;
    const QoPad* pad = g_gameFramework ? g_gameFramework->frameState.pads[0] : nullptr;
    const QoPad* pad2 = g_gameFramework ? g_gameFramework->frameState.pads[1] : nullptr;
    if (!FrameworkThing_GameDrivesMenu || !FrameworkThing_GameDrivesMenu())
        ApiMenu_Update(pad ? pad->state.buttons : 0u, pad ? pad->state.pressed : 0u,
                       pad2 ? pad2->state.buttons : 0u, pad2 ? pad2->state.pressed : 0u, frameTime,
                       0x40, 0x20, 0x800, 0x100);
    uint64_t now = 0;
    QoTimerGetTicks(&now);
    // On for the first half of each 0.2 s: 1.25 s leaves 0.05 and gives 1, 1.35 s leaves 0.15 and
    // gives 0.
    ApiMenu_BlinkOn = std::fmod(QoTimerTicksToSeconds(now), 0.2f) < 0.1f ? 1 : 0;
    if (!Booting() || !pad)
        return;
    GUIDrawPassAndBootDisplay(pad->stick[0], pad->stick[1], pad->pressure[0], pad->pressure[1],
                              frameTime, 64, 32, 2048, 256);
    QoBlinkFlag = uint8_t(ApiMenu_BlinkOn);
}

void FrameworkThing::Render(int32_t, FrameworkEventData*) {
    if (Booting()) {
        QoPrimSetScreenMode(3);
        GUIDraw(g_gameFramework->frameState.pause);
    }
    // The overlay: the open menu page.
    if (ApiMenu_TopPage()) {
        QoPrimSetScreenMode(3);
        ApiMenu_Draw(0);
    }
}

LoadSaveThing::LoadSaveThing() : BaseThing(0x1, 0x1) { g_loadSaveThing = this; }

LoadSaveThing::~LoadSaveThing() {
    // A later instance may have replaced the pointer, so only its own is cleared.
    if (g_loadSaveThing == this)
        g_loadSaveThing = nullptr;
}

void LoadSaveThing::Update(int32_t, ThingUpdateData*) { GUILoadSaveService(); }

FrameworkImpose::FrameworkImpose() : BaseThing(0x1, 0x0) { g_frameworkImpose = this; }

uint8_t Game_LateStep() { return 0; }
