// Ride objects as the game's character conditions ask about them: whether
// the character rides a seat (game/gizmokinds/beams/Rides.h).
#pragma once

struct GameObject;

bool RideObject_IsOn(const GameObject* character);
