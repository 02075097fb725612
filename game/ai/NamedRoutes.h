// The level's special routes: named routes of the route network that a
// script may close and open again for the characters. Each route keeps two
// current words and the two stored ones it is opened with; a character may
// use route n while bit n of its special-route mask is set
// (CharAIRecord::specialRouteMask). The level's AI data fills the table;
// no level of ours has special routes yet, so it stays empty in play.
#pragma once

#include <cstdint>

constexpr int32_t kSpecialRoutes = 16;
constexpr int32_t kSpecialRouteName = 31;
constexpr uint8_t kSpecialRouteNone = 255;

struct SpecialRoute {
    char name[kSpecialRouteName + 1];
    int32_t current[2];
    int32_t stored[2];
};
struct SpecialRouteTable {
    SpecialRoute routes[kSpecialRoutes];
    int32_t count;  // routes in use, from the first
};
extern SpecialRouteTable AIGame_SpecialRoutes;

// The first route in use whose name equals the text (without case), its
// index in *index (when given); null for none or a null text.
SpecialRoute* SpecialRoute_FindByName(const char* name, int32_t* index);

void SpecialRoutesResetForTests();
