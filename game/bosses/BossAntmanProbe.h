// A test driver of the running game for the ant boss: with QO_ANT_FIGHT
// set, while the ant boss runs, it plays the parts the fight's later
// characters will play: in a phase that waits for the rider's defeat it
// sets the rider-beaten message; in an ant phase it plugs every hole the
// phase uses. It reports its steps and the boss's holes on the log ("ant
// probe: ..."), "ant probe: done" once it has plugged the holes of the
// first ant phase and they all count as closed, and gives up after 3,000
// frames of the fight.
#pragma once

struct WorldInfo;

// One level frame; nothing while the variable is not set or no ant boss
// runs.
void BossAntmanProbe_Step(WorldInfo* world);
void BossAntmanProbeResetForTests();
