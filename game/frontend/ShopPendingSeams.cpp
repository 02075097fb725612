/*
 * Holds the one pending shop type, with nothing pending at start-up.
 */
#include "game/frontend/ShopPendingSeams.h"

constinit int32_t Shop_PendingType = -1;
