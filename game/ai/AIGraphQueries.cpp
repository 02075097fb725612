#include "game/ai/AIGraphQueries.h"

#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavRoutes.h"
#include "game/ai/CharAIRecord.h"

namespace {
// How far below a point the graph's areas are looked for (the depth the AI's
// own floor search uses).
constexpr float kAIGraphQueriesDepth = 100.0f;
}  // namespace

bool AIGraph_TestPoint(const void* graph, const QoVec* point) {
    if (!graph || !point)
        return false;
    // The manager's queries do not change it; they take it as it is kept.
    auto* manager = static_cast<AIManager*>(const_cast<void*>(graph));
    // A manager that holds no graph has none to lie off.
    if (!manager->graphs.Head())
        return true;
    VuVec down;
    down.Set(0.0f, -kAIGraphQueriesDepth, 0.0f, 0.0f);
    return manager->FindNodeAlong(VuVec(*point), down) != nullptr;
}

bool AICreature_OnGraphGround(const CharAIRecord* creature) {
    return creature && creature->area != nullptr;
}

bool AICreature_RouteEmpty(const CharAIRecord* creature) {
    if (!creature)
        return true;
    return creature->path.route.length == 0 && (!creature->route || creature->route->IsEmpty());
}
