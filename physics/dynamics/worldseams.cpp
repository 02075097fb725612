// Cloth and character entities are not in the library yet: no pair is made
// for cloth, and characters keep no touching records.
#include "physics/dynamics/pholmworld.h"

EntityPair* PholmWorld_MakeClothPair(Entity*, Entity*) { return nullptr; }

void PholmWorld_AddTouch(Entity*, Entity*) {}

void PholmWorld_RemoveTouch(Entity*, Geom*, Geom*) {}
