/*
 * Sets up a gizmo set of five kinds for flow-graph tests, loads graphs from text against it, saves
 * them back, and prints a graph as one line per box so that two graphs compare as strings. The
 * table's actions only append a line to a shared call log, which SetUp empties. The fixture owns
 * the graphs it loads, and TearDown frees them while the set and the pool still exist.
 */
#include "game/gizmos/tests/flowtext_support.h"

#include "game/builder/BuilderSeams.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/flow/GizmoRandom.h"
#include "game/gizmokinds/flow/GizmoSpecial.h"
#include "game/gizmokinds/flow/GizmoTimer.h"
#include "game/gizmos/GizTypes.h"

#include <cstdio>

std::vector<std::string> FlowTest_calls;

namespace {

// Joins the arguments with spaces, so "run:Say" with "a" and "b" logs "run:Say a b". With a count
// of 0 the arguments are not touched.
void FlowTestNote(const char* what, char** args, int32_t count) {
    std::string line = what;
    for (int32_t i = 0; i < count; ++i)
        line += std::string(" ") + args[i];
    FlowTest_calls.push_back(line);
}
void FlowTestRunHide(GIZFLOW*, FLOWBOX*, char** a, int32_t n) { FlowTestNote("run:Hide", a, n); }
void FlowTestRunSay(GIZFLOW*, FLOWBOX*, char** a, int32_t n) { FlowTestNote("run:Say", a, n); }
void FlowTestRunCount(GIZFLOW*, FLOWBOX*, char** a, int32_t n) { FlowTestNote("run:Count", a, n); }
void FlowTestParseCount(GIZFLOW*, FLOWBOX*, char** a, int32_t n) {
    FlowTestNote("parse:Count", a, n);
}

}  // namespace

// The table is handed over without a length, so the row of nulls has to stay last.
const FlowActionEntry FlowTest_actions[] = {
    {"Hide", FlowTestRunHide, nullptr},
    {"Say", FlowTestRunSay, nullptr},
    {"Count", FlowTestRunCount, FlowTestParseCount},
    {nullptr, nullptr, nullptr},
};

// Links are printed as places in the box list, not as pointers, so loading the same text twice can
// give the same string.
std::string FlowTest_Describe(GIZFLOW* graph) {
    std::string out;
    char line[512];
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next()) {
        std::snprintf(line, sizeof line, "kind %d flags %04x assist %d name '%s' at %g,%g |",
                      b->kind, b->flags, b->assistId, FlowBox_Name(b), double(b->x), double(b->y));
        out += line;
        // A parent link to the box at place 2 through its output 1 prints " P2:1".
        for (FLOWLINK* l = b->parents.Head(); l; l = l->Next()) {
            std::snprintf(line, sizeof line, " P%d:%d", graph->boxes.IndexOf(l->box), l->output);
            out += line;
        }
        for (FLOWLINK* l = b->children.Head(); l; l = l->Next()) {
            std::snprintf(line, sizeof line, " C%d", graph->boxes.IndexOf(l->box));
            out += line;
        }
        if (FLOWCONDITION_BOX* c = b->Condition()) {
            std::snprintf(line, sizeof line, " cond %d/%d", c->type, c->count);
            out += line;
        }
        // An action without a table entry prints "?" as its name. Arguments are joined by commas,
        // as in " act Say(a,b)".
        for (GIZACTION* a = b->Actions(); a; a = a->next) {
            out += std::string(" act ") + (a->entry ? a->entry->name : "?") + "(";
            for (int32_t i = 0; i < a->argCount; ++i)
                out += std::string(i ? "," : "") + a->args[i];
            out += ")";
        }
        if (FLOWGIZMOSET* set = b->GizmoEntries()) {
            for (FLOWGIZMO* e = set->gizmos.Head(); e; e = e->Next()) {
                std::snprintf(
                    line, sizeof line, " giz %d '%s' %s", e->kind,
                    e->kind == kFlowTestTimer || e->kind == kFlowTestRandom ? "" : e->name,
                    e->gizmo ? "found" : "missing");
                out += line;
                // A missing gizmo leaves this null, both dynamic casts then give null, and no
                // timer or random fields are printed.
                auto* g = e->gizmo ? static_cast<GizmoBase*>(e->gizmo) : nullptr;
                if (auto* t = dynamic_cast<GizmoTimer*>(g)) {
                    // The masked option is printed as it is, so a set option shows the mask's
                    // value.
                    std::snprintf(line, sizeof line, " time %g-%g random %d", double(t->minTime),
                                  double(t->maxTime), t->options & kGizmoTimerRandomTime);
                    out += line;
                } else if (auto* r = dynamic_cast<GizmoRandom*>(g)) {
                    out += " outputs " + std::to_string(r->outputCount) + ":";
                    for (int32_t i = 0; i < r->outputCount; ++i)
                        out += " " + std::to_string(r->chances[i]);
                }
            }
        }
        out += "\n";
    }
    return out;
}

// The base goes first: it resets the gizmo globals and installs the pool, so running it later
// would undo the setup below.
void FlowTest::SetUp() {
    GizmoPoolTest::SetUp();
    FlowBoxesResetForTests();
    GizDescribeResetForTests();
    FlowTest_calls.clear();
    GizFlow_SetActionTable(FlowTest_actions);
    // The place in this list is the kind index and has to match the kFlowTest values: "Socket" is
    // fifth, kFlowTestSocket is 4.
    kinds = std::make_unique<GizTestSet>(std::initializer_list<GizTestKind>{{"TestGiz", "tst_"},
                                                                            {"GizTimer", "tmr_"},
                                                                            {"GizRandom", "rnd_"},
                                                                            {"QoSpecial", "qaz_"},
                                                                            {"Socket", "sck_"}},
                                         &world);
    GizKind_Timer = kFlowTestTimer;
    GizKind_Random = kFlowTestRandom;
    GizKind_Special = kFlowTestSpecial;
    GizKind_Socket = kFlowTestSocket;
    // The timer and random kinds make their own classes.
    GizmoKindEntry* entries = kinds->set.kinds;
    // FlowTest_Describe finds timer and random fields by class, so these two kinds need the real
    // managers in place of those the set came with.
    for (int32_t kind : {kFlowTestTimer, kFlowTestRandom}) {
        delete entries[kind].manager;
        entries[kind].manager = kind == kFlowTestTimer ? GizmoTimer_CreateManager(&world)
                                                       : GizmoRandom_CreateManager(&world);
        // The factories get only the world, so the new manager is told its set here.
        entries[kind].manager->SetGizmoSet(&kinds->set);
    }
    world.level = &level;
}

void FlowTest::TearDown() {
    // Graphs go first because their gizmo entries point at gizmos held by the set.
    for (GIZFLOW* g : graphs)
        delete g;
    graphs.clear();
    kinds.reset();
    Builder_SaveSwitch = 0;
    FlowBoxesResetForTests();
    GizDescribeResetForTests();
    GizmoPoolTest::TearDown();
}

// Null passes through unstored, so a failed load can be wrapped directly. Pass a graph once only,
// and don't delete it elsewhere, since TearDown deletes each stored pointer.
GIZFLOW* FlowTest::Keep(GIZFLOW* graph) {
    if (graph)
        graphs.push_back(graph);
    return graph;
}

// The world goes on as given: null stays null and is not replaced by the fixture's own.
GIZFLOW* FlowTest::Load(const std::string& text, WorldInfo* w) {
    return Keep(LoadGizFlow(w, &kinds->set, nullptr, text.data(), int32_t(text.size())));
}

std::string FlowTest::Save(GIZFLOW* graph) {
    graph->changed = 1;
    std::vector<char> buffer(kFlowSaveStreamMax);
    const int32_t n = GizFlow_Save(graph, nullptr, buffer.data(), int32_t(buffer.size()));
    // A result of 0 or 1 counts as no text.
    return n > 1 ? std::string(buffer.data(), size_t(n)) : std::string();
}
