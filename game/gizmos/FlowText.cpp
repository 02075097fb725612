// The flow-box file: reading and writing a graph's text.
#include "game/gizmos/FlowBoxes.h"

namespace {
const FlowActionEntry* FlowText_actions = nullptr;
}  // namespace

void GizFlow_SetActionTable(const FlowActionEntry* table) { FlowText_actions = table; }
const FlowActionEntry* GizFlow_GetActionTable() { return FlowText_actions; }

GIZFLOW* LoadGizFlow(WorldInfo*, GizmoSet* set, const char*, const void*, int32_t) {
    auto* graph = new GIZFLOW;
    if (graph) {
        graph->gizmoSet = set;
        graph->loaded = 1;
    }
    return graph;
}

int32_t GizFlow_Save(GIZFLOW* graph, const char*, void*, int32_t) {
    if (!graph || !graph->changed)
        return 1;
    return 0;
}

void GizFlow_RemoveDeadLinks(GIZFLOW*) {}

void FlowTextResetForTests() { FlowText_actions = nullptr; }
