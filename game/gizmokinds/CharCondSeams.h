// Ride objects as the game's character conditions ask about them. Not built
// yet: nobody is on a ride object (each call is noted in the seam log).
#pragma once

struct GameObject;

bool RideObject_IsOn(const GameObject* character);
