// The character shop's pending type: the type the shop waits to show once
// its model is in (-1 none). Setting a type on a character clears it.
#pragma once

#include <cstdint>

extern int32_t Shop_PendingType;
