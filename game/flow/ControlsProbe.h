// A test driver of the running game for the controller set-up overlay, which
// later game code (the options and pause menus) opens: QO_CONTROLS_OPEN=
// "<frame>" opens it for two players at that frame of level play (counted
// from the first level update) and runs it every level frame while it is
// open, as its menus do. The log notes "controls probe: overlay opened at
// level frame F, frame N" and, once it has faded in, "controls probe:
// overlay shown at level frame F, frame N" (N the engine's frame count). A
// value that is not a frame number is refused with a warning.
#pragma once

#include <cstdint>

// One level frame of the driver (nothing while the variable is unset).
void ControlsProbe_Step(float frameTime);

void ControlsProbeResetForTests();
