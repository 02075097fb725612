// The input tests' fixture: a headless window with the focus, the headless
// input backend with its scripted devices, and the input devices started on
// the window when a test asks. Frames run at 30 per second.
#pragma once

#include "davade/pc/qoframetime.h"
#include "davade/pc/qoinput.h"
#include "davade/pc/qoinputrescan.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qowindow.h"
#include "platform/input_headless.h"
#include "platform/ui_headless.h"
#include "platform/ui_window.h"

#include <gtest/gtest.h>

#include <cstring>

class InputFixture : public ::testing::Test {
protected:
    static intptr_t FixtureProc(plat::ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

    void SetUp() override {
        plat::ui::resetWindowingForTests("headless");
        plat::input::resetInputForTests("headless");
        QoInputResetForTests();
        QoPadResetForTests();
        ASSERT_TRUE(plat::ui::registerClass("InputTestWindow", FixtureProc, 0));
        window = plat::ui::createWindow("InputTestWindow", "input", plat::ui::kWsOverlappedWindow,
                                        0, 0, 64, 48);
        ASSERT_NE(window, nullptr);
        plat::ui::showWindow(window, plat::ui::kSwShowNormal);
        plat::ui::headless::setActive(true);
        QoWindowActive = 1;
        QoFrameTime = 1.0f / 30.0f;
    }

    void TearDown() override {
        QoInputResetForTests();
        QoPadResetForTests();
        QoWindowActive = 0;
        QoFrameTime = 0.0f;
        plat::input::resetInputForTests(nullptr);
        plat::ui::resetWindowingForTests();
    }

    // Starts the input devices on the window; the first rescan is put off.
    QoControllerManager& Start() {
        EXPECT_EQ(QoInputInit(window, nullptr), 1);
        QoInputRescanRequest.rescansPending = 0;
        return *g_qoControllerManager;
    }

    // A frame: the frame start, then one read of the slot.
    QoInputPadOutput Read(int32_t slot, int* result = nullptr) {
        QoInputBeginFrame();
        return ReadAgain(slot, result);
    }
    QoInputPadOutput ReadAgain(int32_t slot, int* result = nullptr) {
        QoInputPadOutput o{};
        int r = QoInputReadDevice(slot, &o.stick[0], &o.stick[1], &o.stick[2], &o.stick[3],
                                  &o.pressure[0], &o.pressure[1], &o.pressure[2],
                                  &o.pressure[3], &o.buttons, nullptr, nullptr);
        if (result)
            *result = r;
        return o;
    }

    // Declares control i of the game and assigns it on the slot.
    static void Control(QoControllerManager& m, int32_t slot, int32_t i, uint8_t type,
                        int8_t accumulator, int8_t bit, uint8_t kind, int16_t index) {
        m.controls[i] = QoVirtualControl{type, accumulator, bit, 0};
        if (m.controlCount <= i)
            m.controlCount = i + 1;
        m.slots[slot].assign[i] = QoInputAssignment{kind, index};
    }

    plat::ui::Window* window = nullptr;
};
