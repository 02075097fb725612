// One frame of the controller manager: the frame start and the read of all 14
// device slots (four pads, six game controllers and the four keyboard slots
// with the mouse), each slot with 32 virtual controls assigned, over the
// headless input backend. There is no peer to run beside it; the figure is
// the time per frame.
#include "davade/pc/qoframetime.h"
#include "davade/pc/qoinput.h"
#include "davade/pc/qoinputrescan.h"
#include "davade/pc/qowindow.h"
#include "platform/input_headless.h"
#include "platform/ui_headless.h"
#include "platform/ui_window.h"

#include <benchmark/benchmark.h>

namespace {

intptr_t InputBenchProc(plat::ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

void BM_InputFrameOf14Slots(benchmark::State& state) {
    namespace hl = plat::input::headless;
    // Both headless backends are selected before the window and the devices are made; the hl calls
    // below feed the input one.
    plat::ui::resetWindowingForTests("headless");
    plat::input::resetInputForTests("headless");
    plat::ui::registerClass("InputBenchWindow", InputBenchProc, 0);
    plat::ui::Window* window = plat::ui::createWindow("InputBenchWindow", "bench",
                                                      plat::ui::kWsOverlappedWindow, 0, 0, 64, 48);
    plat::ui::showWindow(window, plat::ui::kSwShowNormal);
    plat::ui::headless::setActive(true);
    // Each pad holds a button down and its left stick off centre, so the reads have input to carry
    // through the assignments.
    for (uint32_t user = 0; user < 4; ++user) {
        hl::attachPad(user);
        plat::input::PadState pad;
        pad.buttons = plat::input::kPadA;
        pad.thumbLX = 12000;
        hl::setPadState(user, pad);
    }
    // The ids run from 1 to 6, so no two sticks share one.
    for (int i = 0; i < 6; ++i) {
        int stick = hl::attachJoystick("Bench stick", uint16_t(i + 1), 2, 8, 32, 1);
        plat::input::JoystickState js{};
        js.x = 20000;
        js.buttons[1] = 1;
        js.hats[0] = 4500;
        hl::setJoystickState(stick, js);
    }
    hl::keyDown(30);
    QoWindowActive = 1;
    QoFrameTime = 1.0f / 60.0f;
    QoInputInit(window, nullptr);
    // Clears rescans still pending after the set-up, so that the count starts at zero when the
    // timed frames begin.
    QoInputRescanRequest.rescansPending = 0;
    QoControllerManager& m = *g_qoControllerManager;
    QoInputSetMouseSensitivity(5);
    m.controlCount = kQoInputControls;
    for (int i = 0; i < kQoInputControls; ++i) {
        // The fields repeat with different periods, which mixes the kinds across the controls:
        // control 4 becomes {2, 4, 4, 0} and control 5 becomes {3, 5, 5, 0}.
        m.controls[i] = QoVirtualControl{uint8_t(1 + i % 3), int8_t(i % 8), int8_t(i), 0};
        for (int slot = 0; slot < kQoInputSlots; ++slot) {
            // Slots 10 to 13 are the keyboard slots. There odd controls get kind 7 and even ones 4
            // + i % 3, so controls 0, 2 and 4 get 4, 6 and 5, with indices counting up from 16.
            // The ten slots before them use kinds 1 to 3 and indices 0 to 7.
            uint8_t kind = slot >= 10 ? uint8_t(i % 2 ? 7 : 4 + i % 3) : uint8_t(1 + i % 3);
            m.slots[slot].assign[i] = QoInputAssignment{kind, int16_t(slot >= 10 ? 16 + i : i % 8)};
        }
    }

    for (auto _ : state) {
        // Feeds one step of motion per frame, so the mouse has something new to report each time.
        hl::mouseMove(1, 1);
        QoInputBeginFrame();
        // Gathers the buttons of the slots into one value that DoNotOptimize keeps alive, so the
        // results of the reads count as used.
        uint32_t all = 0;
        for (int32_t slot = 0; slot < kQoInputSlots; ++slot) {
            QoInputPadOutput o{};
            QoInputReadDevice(slot, &o.stick[0], &o.stick[1], &o.stick[2], &o.stick[3],
                              &o.pressure[0], &o.pressure[1], &o.pressure[2], &o.pressure[3],
                              &o.buttons, nullptr, nullptr);
            all |= o.buttons;
        }
        benchmark::DoNotOptimize(all);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    // The manager was started on this window, so input is taken down first and windowing last, the
    // reverse of the set-up.
    QoInputResetForTests();
    QoWindowActive = 0;
    plat::input::resetInputForTests(nullptr);
    plat::ui::resetWindowingForTests();
}
BENCHMARK(BM_InputFrameOf14Slots);

}  // namespace

BENCHMARK_MAIN();
