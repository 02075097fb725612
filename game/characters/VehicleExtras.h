// Two extras of player vehicles: the scrape sound and rumble while the
// vehicle grinds along a wall, and the size and flicker of its exhaust
// flames. Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// Game sound of the wall scrape.
constexpr int32_t kVehicleScrapeSound = 198;

// At the end of the vehicle movement control. For a player's vehicle (not a
// breakable object) in no state or "BarrelRoll", once the level's start
// value has reached 1, touching a wall (contact normal y within +-0.574):
// the speed s into the wall against r = "run_speed" / 8 plays the scrape at
// a random height of the contact at volume min(1, (s - r) / ("run_speed" -
// r)) when s > r, and rumbles the pad 2 ticks above 0.666 x "run_speed", 1
// tick above 0.333 x. A type whose "run_speed" is not positive never
// scrapes.
void Vehicle_WallScrape(GameObject* vehicle);
// Once a frame from the vehicle action handler: exhaustScale eases (rate 8
// up, 3 down) toward 0.75 + 0.75 x the throttle (its speed-fraction target,
// at most 1), x 1.75 in "wheelie" at full throttle; the four flicker bytes
// are drawn again.
void Vehicle_UpdateExhaust(GameObject* vehicle);
