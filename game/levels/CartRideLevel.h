// The callbacks of game variant 1's cart-ride level: the players ride carts
// on rails while three level messages ("Cart_HUD1" to "Cart_HUD3", in the
// counter message slots) count the goals reached; the HUD shows them as a
// row of three icons (green reached, red not) and each newly reached goal
// shows a floating "n/3" counter. Bound only in variant 1's level table.
#pragma once

#include "davade/qo3d/qonamedinst.h"

#include <cstdint>

struct WorldInfo;
struct ZUBOMessage;

// The counter message slots 1 to 3 (entries 0 to 2), filled by a level's
// set-up and emptied whenever a level's messages go.
constexpr int32_t kCounterMessageSlots = 3;
extern ZUBOMessage* CounterMessageSlots[kCounterMessageSlots];
// The icon special slots 1 and 2 (entries 0 and 1): green and red.
extern QoHSpecial IconSpecialSlots[2];
// While non-zero the game camera keeps every player-table character in view.
extern int32_t AllCharactersFocusSwitch;

// Constants of the counters and icons.
constexpr int32_t kCartRideTotal = 3;
constexpr uint8_t kCartCounterRed = 220;
constexpr uint8_t kCartCounterGreen = 165;
constexpr uint8_t kCartCounterBlue = 32;
constexpr float kCartCounterClamp = 0.75f;

// Each frame (the second frame-update slot): keeps every character in the
// camera's focus, and counts each message found at exactly 1.0 (it becomes
// 2.0) with a counter of the messages above 0.
void CartRideLevel_Update(WorldInfo* world);
// The level draw: nothing.
void CartRideLevel_Draw(WorldInfo* world);
// The HUD draw: the row of three icons, green for a message that is not 0.
void CartRideLevel_DrawHud(WorldInfo* world);
// The level end: every player-table entry leaves its cart.
void CartRideLevel_End(WorldInfo* world);
