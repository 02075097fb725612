// The whirlwind's hold on the level's loose things: the hooks through which
// a Vortex (game/bosses/Vortex.h) finds, moves and lets go of the carryable
// items ("GizItem") and the destructible objects ("Blowup") of the current
// level. The game installs them at start-up.
//
// - Items: every placed item that lies loose (no template, shown, not used
//   up, not plugged, not flying, and carried only when its type is a
//   super-carry kind, flag 0x4000000, which the whirlwind takes from its
//   carriers). An item stays live while it is in the level's item manager
//   and loose; its matrix is its level object's (its angles at its current
//   place without one); set, it moves the item and its object.
// - Destructible objects: every standing object (shown, active, not blown
//   up). One stays live while it is in the level's blow-up manager; it is
//   destroyed once blown up; its matrix is its special's (its angles at its
//   midpoint without one).
// Main thread only.
#pragma once

// Fills Vortex_ObjectHooks with the hooks above.
void VortexObjects_Install();
// Empties Vortex_ObjectHooks.
void VortexObjects_Remove();
