// A test driver of the running game for the ant grenade while no ant boss
// throws it: QO_ANT_GRENADE="<frame>" throws, from that level frame of the
// first level played on, one grenade at the first player's character
// through the boss manager: from 4 m away and 1.5 m above her feet, aimed
// with the lob solver at her feet leading her walk. While it runs her hit
// immunity is off. It reports on the log what came of it ("ant grenade:
// ..."). A bad value is refused with a warning naming the variable.
#pragma once

#include <cstdint>

struct WorldInfo;

// One level frame; nothing while the variable is not set or the level is
// frozen.
void AntGrenadeProbe_Step(WorldInfo* world, bool frozen);
