// Cloth entities are not in the library yet: no pair is made for cloth.
#include "physics/dynamics/pholmworld.h"

EntityPair* PholmWorld_MakeClothPair(Entity*, Entity*) { return nullptr; }
