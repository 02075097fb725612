// What the game's character conditions ask of the hub and the shop. Not
// built yet: the shop lists no character type and the bus-stop search finds
// no type for a random arrival, nor a free random-map type (each call is
// noted in the seam log).
#pragma once

#include <cstdint>

// Whether the character shop offers the type.
bool Shop_ListsType(int32_t typeId);
// The type a random bus-stop arrival would be (an unlocked, loaded bus-stop
// type that is no player's type, not in the party list and not in the
// level); -1 when none is left.
int32_t BusStop_FindArrivalType();
// The first random-map character type (in list order, not a player's,
// unlocked, loaded and not yet in the level); -1 when none is left.
int32_t CharList_FirstFreeRandomMapType();
