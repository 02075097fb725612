// The AI system's lookups of locators, spawn locators, trigger areas and
// locator sets: on the AI manager's lists when the system has a manager, on
// its own loaded arrays otherwise. Indices outside the lists give null (or
// -1 for the reverse lookups).
#pragma once

#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AISys.h"

#include <cstdint>

struct AIAREA;
struct AICREATURE;
struct AILOCATOR;
struct AILOCATORSET;

// The named locator (its position first): the manager's, else one of the
// system's own loaded locators (also beside a manager that lacks the name);
// null without such a locator. Names compare without regard to case.
AILOCATOR* AISys_GetLocatorPos(AISys* sys, const char* name);
// The named locator set of the manager; null without one.
AILOCATORSET* AISys_FindLocatorSet(AISys* sys, const char* name);
// The spawn locator (creature placement record) of that index.
inline AICREATURE* AISys_GetLocatorByIndex(AISys* sys, int32_t index) {
    return AISys_GetCreatureByIndex(sys, index);
}
AILOCATOR* AISys_GetLocatorRecord(AISys* sys, int32_t index);
int32_t AISys_GetLocatorIndex(AISys* sys, const AILOCATOR* record);
AIAREA* AISys_GetTriggerAreaByIndex(AISys* sys, int32_t index);
// How many trigger areas the system holds (the manager's, else its own); 0
// for null.
int32_t AISys_TriggerAreaCount(const AISys* sys);
int32_t AISys_GetTriggerAreaIndex(AISys* sys, const AIAREA* area);
// The manager's locator set of that index; null without a manager.
AILOCATORSET* AISys_GetLocatorSetByIndex(AISys* sys, int32_t index);

// Iteration: the record after the given one, null at the end (and for a
// record that is not in the system's list). A null record gives the first.
AILOCATOR* AISys_NextLocator(AISys* sys, const AILOCATOR* record);
AICREATURE* AISys_NextSpawnLocator(AISys* sys, const AICREATURE* record);
AIAREA* AISys_NextTriggerArea(AISys* sys, const AIAREA* area);
AILOCATORSET* AISys_NextLocatorSet(AISys* sys, const AILOCATORSET* set);

// The route operations under the names the route code uses.
inline AIPathNode* AIRoute_FindNode(AISys* sys, AIPath* route, const char* name) {
    return AIPath_FindNode(sys, route, name);
}
// A node of the path by name; with no path, of the route graph (the current
// level path).
inline AIPathNode* AIGraph_FindNodeByName(AISys* sys, AIPath* path, const char* name) {
    return AIPath_FindNode(sys, path, name);
}
inline bool AISys_SelectRoute(AISys* sys, const char* name) { return AISys_SelectPath(sys, name); }
inline float AIRoute_Cost(AIPath* route, int32_t from, int32_t to, int32_t kindBit,
                          uint32_t flags) {
    return AIPath_Cost(route, from, to, kindBit, flags);
}
inline void AIRoute_UpdateNodeObstacle(AISys* sys, AIPath* route, AIPathNode* node) {
    AIPath_UpdateNodeObstacle(sys, route, node);
}
inline AIPathConnection* AIRoute_FindLinkBetween(AISys* sys, AIPath* route, const char* from,
                                                 const char* to, int32_t* direction) {
    return AIPath_FindConnectionByNames(sys, route, from, to, direction);
}
