// A controller set-up overlay over the headless input devices: a per-user
// folder of its own, the overlay and binding records reset, and a controller
// manager whose 24 controls are pressure controls of the pad's buttons.
#pragma once

#include "davade/pc/qoappnames.h"
#include "davade/pc/qoinputbind.h"
#include "davade/pc/tests/pc_scratch.h"
#include "davade/pc/tests/qoinput_fixture.h"
#include "game/hud/ControlsOverlay.h"
#include "platform/tests/scoped_env.h"

struct ControlsOverlayFixture : InputFixture {
    PcScratch scratch;
    ScopedEnv env;
    QoPad pad = {};

    void SetUp() override {
        env.set("QO_USER_ROOT", scratch.path().c_str());
        InputFixture::SetUp();
        QoAppNamesResetForTests();
        QoInputBindResetForTests();
        ControlsOverlayResetForTests();
        ResetMore();
        pad.buttons = 0;
        pad.stick[0] = pad.stick[1] = 128;
        QoControllerManager& m = Start();
        for (int32_t i = 0; i < 24; ++i)
            m.controls[i] = QoVirtualControl{kQoControlPressure, -1, int8_t(i), 0};
        m.controlCount = 24;
    }
    void TearDown() override {
        ControlsOverlayResetForTests();
        QoInputBindResetForTests();
        InputFixture::TearDown();
    }
    // The records a fixture resets besides the overlay's and the bindings'.
    virtual void ResetMore() {}
};
