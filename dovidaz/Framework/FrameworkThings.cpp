#include "dovidaz/Framework/FrameworkThings.h"

#include "davade/pc/qoframe.h"
#include "davade/pc/qopad.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qofile/qotimer.h"
#include "dovidaz/Framework/FrameworkPopups.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/GameGUIThing.h"

#include <cmath>

constinit FrameworkThing g_frameworkThing;
constinit LoadSaveThing* g_loadSaveThing = nullptr;
constinit FrameworkImpose* g_frameworkImpose = nullptr;

namespace {

bool Booting() { return g_gameFramework && g_gameFramework->frameState.booting.load() != 0; }

}  // namespace

void FrameworkThing::Update(int32_t, ThingUpdateData* data) {
    PopupMessage_Update();
    if (g_gameFramework)
        g_gameFramework->ServeBootRequests();
    if (!Booting())
        return;
    QoPad* pad = g_gameFramework->frameState.pads[0];
    if (!pad)
        return;
    GUIDrawPassAndBootDisplay(pad->stick[0], pad->stick[1], pad->pressure[0], pad->pressure[1],
                              data ? data->frameTime : 0.0f, 64, 32, 2048, 256);
    uint64_t now = 0;
    QoTimerGetTicks(&now);
    QoBlinkFlag = std::fmod(QoTimerTicksToSeconds(now), 0.2f) < 0.1f ? 1 : 0;
}

void FrameworkThing::Render(int32_t, FrameworkEventData*) {
    if (!Booting())
        return;
    QoPrimSetScreenMode(3);
    GUIDraw(g_gameFramework->frameState.pause);
}

LoadSaveThing::LoadSaveThing() : BaseThing(0x1, 0x1) { g_loadSaveThing = this; }

LoadSaveThing::~LoadSaveThing() {
    if (g_loadSaveThing == this)
        g_loadSaveThing = nullptr;
}

void LoadSaveThing::Update(int32_t, ThingUpdateData*) { GUILoadSaveService(); }

FrameworkImpose::FrameworkImpose() : BaseThing(0x1, 0x0) { g_frameworkImpose = this; }

uint8_t Game_LateStep() { return 0; }
