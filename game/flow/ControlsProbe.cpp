/*
 * Drives the overlay from one state record: the first step reads the environment variable, and
 * later steps count level frames, open the overlay at the chosen one and feed it the pads while it
 * is open. Without an accepted frame number each step returns before counting.
 */
#include "game/flow/ControlsProbe.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qoreport.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/hud/ControlsOverlay.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct ControlsProbeState {
    int32_t decided = 0;
    int32_t openAt = -1;  // -1 none
    int32_t frame = 0;
    int32_t opened = 0;
    int32_t shown = 0;
};
constinit ControlsProbeState ControlsProbe_state = {};

void ControlsProbe_note(const char* what) {
    char line[128];
    std::snprintf(line, sizeof line, "controls probe: overlay %s at level frame %d, frame %u\n",
                  what, int(ControlsProbe_state.frame), unsigned(QoFrameCount));
    QoDebugPrint(line);
}

}  // namespace

void ControlsProbe_Step(float frameTime) {
    ControlsProbeState& s = ControlsProbe_state;
    if (!s.decided) {
        s.decided = 1;
        if (const char* value = std::getenv("QO_CONTROLS_OPEN")) {
            char* end = nullptr;
            const long frame = std::strtol(value, &end, 10);
            // Refuses empty text, trailing characters as in "12x", negative numbers and anything
            // above 1000000, a bound that also keeps the cast below in range.
            if (end == value || *end || frame < 0 || frame > 1000000)
                QoWarning("QO_CONTROLS_OPEN \"%s\" refused: a level frame number", value);
            else
                s.openAt = int32_t(frame);
        }
    }
    if (s.openAt < 0)
        return;
    if (!s.opened && s.frame >= s.openAt) {
        // Set before the call, so a refused opening is noted once and not tried again.
        s.opened = 1;
        Controls_Open(2, 0, -1, 0);
        ControlsProbe_note(Controls_IsOpen() ? "opened" : "refused");
    }
    if (Controls_IsOpen()) {
        Controls_Process(Game_Pads ? Game_Pads[0] : nullptr, Game_Pads ? Game_Pads[1] : nullptr,
                         frameTime);
        if (!s.shown && ControlsOverlay.mode == kControlsOpen) {
            s.shown = 1;
            ControlsProbe_note("shown");
        }
    }
    // Counted last, so the first call is frame 0 and a value of 0 opens at once.
    ++s.frame;
}

void ControlsProbeResetForTests() { ControlsProbe_state = ControlsProbeState{}; }
