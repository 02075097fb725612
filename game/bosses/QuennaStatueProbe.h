// A test driver of the running game for the statue fight: with
// QO_STATUE_FIGHT set, while the statue boss runs, it plays the players'
// parts of one stage: once the statue has punched, a thrown item hits its
// access target; while it is frozen the companion is sent through the foot
// teleport; ready on the statue's head, the companion presses attack; while
// a whip switch is exposed, the switch is pulled. It reports each step and
// the statue's phase on the log ("statue probe: ..."), "statue probe: done"
// once the phase is 1, and gives up after 3,000 frames of the fight.
#pragma once

struct WorldInfo;

// One level frame; nothing while the variable is not set or no statue boss
// runs.
void QuennaStatueProbe_Step(WorldInfo* world);
void QuennaStatueProbeResetForTests();
