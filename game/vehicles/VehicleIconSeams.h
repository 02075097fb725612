// The vehicles' pick-up icon handlers, installed on the projectile types of
// the icons at the vehicle data load: a hit of an icon on a character and
// an icon's per-frame update. Until the vehicles collect power-ups, both
// note their calls in the seam log (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

struct GameObject;
struct Projectile;

void VehicleIcon_OnHit(Projectile* projectile, int32_t kind, GameObject* character, int32_t extra);
void VehicleIcon_Update(Projectile* projectile);
