/*
 * Keeps the one table of special routes and finds a route in it by name, ignoring case.
 */
#include "game/ai/NamedRoutes.h"

#include "davade/qocore/qostr.h"

SpecialRouteTable AIGame_SpecialRoutes = {};

SpecialRoute* SpecialRoute_FindByName(const char* name, int32_t* index) {
    if (!name)
        return nullptr;
    SpecialRouteTable& table = AIGame_SpecialRoutes;
    // Held to the array size, so a count above kSpecialRoutes cannot lead the loop past the last
    // route.
    const int32_t count = table.count < kSpecialRoutes ? table.count : kSpecialRoutes;
    for (int32_t i = 0; i < count; ++i) {
        if (QoStrICmp(table.routes[i].name, name) != 0)
            continue;
        if (index)
            *index = i;
        return &table.routes[i];
    }
    return nullptr;
}

void SpecialRoutesResetForTests() { AIGame_SpecialRoutes = SpecialRouteTable{}; }
