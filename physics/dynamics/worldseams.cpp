// Water, cloth and character entities are not in the library yet: no pair is
// made for water or cloth, and characters keep no touching records.
#include "physics/dynamics/pholmworld.h"

EntityPair* PholmWorld_MakeWaterPair(Entity*, Entity*) { return nullptr; }

EntityPair* PholmWorld_MakeClothPair(Entity*, Entity*) { return nullptr; }

void PholmWorld_AddTouch(Entity*, Entity*) {}

void PholmWorld_RemoveTouch(Entity*, Geom*, Geom*) {}
