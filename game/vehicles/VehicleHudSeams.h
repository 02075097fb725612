// What the HUD asks of the vehicles: the seat display of a character riding
// a vehicle that has one, and the vehicle overlay model the HUD draws in the
// first game variant. No vehicle has a seat display or an overlay model yet:
// the look-up answers null and the draw does nothing.
#pragma once

#include <cstdint>

struct GameObject;
struct SeatDisplay;

// The seat display of the vehicle the character rides; null when it rides
// none, the vehicle has none, or the character is null.
SeatDisplay* SeatDisplay_For(const GameObject* character);
// A riding character's display update: first told the rider's character
// type, then stepped by the frame step. Null displays are ignored.
void SeatDisplay_Update(SeatDisplay* display, int32_t characterType);
void SeatDisplay_Update(SeatDisplay* display, float frameStep);
// The overlay model drawn on screen at its set place, scale and alpha.
void VehicleOverlayModel_Draw();
