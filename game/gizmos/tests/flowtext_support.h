// Flow graphs for the tests: a level gizmo set of five kinds ("TestGiz" with
// plain gizmos, the timer and random kinds with their real managers, the
// special kind "QoSpecial" with prefix "qaz_" and "Socket"), a small action
// table of the tests' own whose calls are recorded, graphs read from text,
// written back to text, and a text picture of a graph to compare graphs by.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flow/gameflow.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/tests/giz_test_double.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/levels/leveldata.h"

enum : int32_t {
    kFlowTestGiz = 0,
    kFlowTestTimer = 1,
    kFlowTestRandom = 2,
    kFlowTestSpecial = 3,
    kFlowTestSocket = 4,
};

// The actions "Hide", "Say" and "Count" (the last with a parse function);
// every call is noted in FlowTest_calls as "parse:Count a b" / "run:Hide x".
extern const FlowActionEntry FlowTest_actions[];
extern std::vector<std::string> FlowTest_calls;

// Boxes, kinds, flags, assist ids, names, positions, links (by position and
// output), conditions, actions and gizmo entries (kind, name unless a made
// timer or random gizmo (renamed when loaded twice), whether found, timer
// and random fields), one line per box.
std::string FlowTest_Describe(GIZFLOW* graph);

class FlowTest : public GizmoPoolTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A graph read from the text (a memory stream); owned by the fixture.
    GIZFLOW* Load(const std::string& text, WorldInfo* world = nullptr);
    // The graph's text as GizFlow_Save writes it into memory (changed set
    // first); "" when the save gives 0.
    std::string Save(GIZFLOW* graph);
    // A graph of the fixture's own (freed at the end).
    GIZFLOW* Keep(GIZFLOW* graph);
    GizmoBase* Add(int32_t kind, const char* name) { return kinds->Add(kind, name); }

    WorldInfo world{};
    LevelData level{};
    std::unique_ptr<GizTestSet> kinds;
    std::vector<GIZFLOW*> graphs;
};
