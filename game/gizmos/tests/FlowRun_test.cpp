/*
 * Builds small flow graphs by hand, runs them, and checks how boxes fire, wait, finish, loop and
 * come back from a stored record. A typical test makes gizmos with Fake(), wraps them in boxes,
 * joins the boxes with Link(), calls GizFlow_Reset for the start state and Pass() for each update,
 * then reads the box flags and the counters the gizmos kept. Boxes must exist before Link(), which
 * copies their index, and a box added after the reset is not pending unless the test marks it. The
 * fixture owns the graph and the gizmo set, and clears the globals they share before and after a
 * test. The last test takes its graph from text on a different fixture.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "davade/qocore/qoseams.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Serialise/EdStream.h"
#include "game/flow/GameFlags.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizmoLevelSeams.h"
#include "game/gizmos/tests/flowtext_support.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/progress/LevelProgressRecords.h"

namespace {

// Default flags of the gizmo and action boxes built here. A box that lacks the bit of the current
// mode counts as off, so tests that are not about modes need both bits.
constexpr uint16_t kFlowRunBothModes = kFlowOnFreePlay | kFlowOnStoryMode;

// A gizmo whose outputs the test sets. Without force it reports only while
// visible and switched on; it counts what the graph does to it.
class FlowRunGizmo : public GizmoBase {
public:
    // Indexes outside 0 to 3 give 0 without touching out. The call is counted and force is
    // recorded before any check, so a refused question still shows up in asked and lastForce.
    int GetOutput(int index, int force) override {
        ++asked;
        lastForce = force;
        if (index < 0 || index >= 4)
            return 0;
        // Compares against both bits together: a gizmo that is visible but switched off answers 0,
        // and so does an active hidden one. A plain non-zero test of the mask would let either of
        // them through.
        if (!force && (flags & (kGizmoVisible | kGizmoActive)) != (kGizmoVisible | kGizmoActive))
            return 0;
        return out[index];
    }
    // Counts calls, not changes: switching off a gizmo that is already off still raises switches
    // and offs. The loop tests depend on this to see how often a body was re-armed.
    int SetActive(int on) override {
        ++switches;
        if (!on)
            ++offs;
        return GizmoBase::SetActive(on);
    }
    void SetVisible(int on) override {
        ++switches;
        GizmoBase::SetVisible(on);
    }
    // With bit 0 of f set it answers 1 and records nothing; otherwise it logs the value and
    // whether bit 2 (value 4) asked for hiding. The base class is not called, so visibility and
    // activity do not change here; a test that sees them change knows the graph did it by another
    // call.
    int SetFinished(int finished, int f) override {
        if (f & 1)
            return 1;
        finishes.push_back(finished);
        lastHide = (f & 4) != 0;
        return 1;
    }
    bool On() const { return (flags & kGizmoActive) != 0; }
    bool Shown() const { return (flags & kGizmoVisible) != 0; }

    // Output 0 is 1 from the start, so a fake gizmo reports true as soon as it is visible and
    // switched on, and chains run without further setup. Tests that need a waiting child set
    // out[0] to 0.
    int32_t out[4] = {1, 0, 0, 0};
    int32_t asked = 0;
    int32_t lastForce = -1;
    int32_t switches = 0;
    int32_t offs = 0;  // SetActive(0) calls
    std::vector<int32_t> finishes;
    bool lastHide = false;
};

// Recording actions of a small table of the tests' own.
std::vector<std::string> g_flowRunActionLog;
// Writes the box name followed by each argument after a space: box "act" with "one" and "two" logs
// "act one two", and without arguments just "act". The log is global, so the fixture's Reset() has
// to empty it between tests.
void FlowRunRecordAction(GIZFLOW*, FLOWBOX* box, char** args, int32_t count) {
    std::string line = FlowBox_Name(box);
    for (int32_t i = 0; i < count; ++i)
        line += std::string(" ") + args[i];
    g_flowRunActionLog.push_back(line);
}
// Action() points its records straight at row 0, so the name "Note" is not looked up when a box
// runs. The null row marks the end of the table.
const FlowActionEntry kFlowRunActions[] = {{"Note", FlowRunRecordAction, nullptr},
                                           {nullptr, nullptr, nullptr}};

// Holds one graph and one gizmo set per test. Tests that go through a table of cases call
// TearDown() and SetUp() themselves to start each case afresh, so the two must stay repeatable in
// that order.
class FlowRunTest : public ::testing::Test {
protected:
    // The gizmo set is built before the graph because the graph keeps a pointer into it.
    // world.gizFlow is set last, for the functions that reach the graph through the world.
    void SetUp() override {
        Reset();
        gizmos.emplace(std::initializer_list<GizTestKind>{{"Fake", "f_"}, {"Other", "o_"}}, &world);
        graph = new GIZFLOW;
        graph->gizmoSet = &gizmos->set;
        world.gizFlow = graph;
    }
    // Deletes the graph first, while the gizmos its entries point to still exist, and only then
    // drops the set. The closing Reset() keeps walk marks, play mode and log from leaking into the
    // next test.
    void TearDown() override {
        delete graph;
        world.gizFlow = nullptr;
        // The bound of two matches the size of levels; enlarging that array means changing this
        // loop as well.
        for (int32_t i = 0; i < 2; ++i)
            LevelProgress_FreeGizmoRecords(i);
        gizmos.reset();
        Reset();
    }
    // Puts the shared globals back to their start values. freePlay 0 means story mode, so a test
    // that wants free play has to set it after SetUp() has run.
    static void Reset() {
        FlowBoxesResetForTests();
        LevelProgressRecordsResetForTests();
        QoSeamsResetForTests();
        freePlay = 0;
        g_flowRunActionLog.clear();
    }

    // Kind 0 is "Fake" and kind 1 is "Other", in the order given to the set in SetUp(). The cast
    // relies on Add handing back the object passed to it, and the set then holds the gizmo, so
    // tests do not delete it.
    FlowRunGizmo* Fake(const char* name, int32_t kind = 0) {
        return static_cast<FlowRunGizmo*>(gizmos->Add(kind, name, new FlowRunGizmo));
    }
    // The index is taken from the count before the box goes in, so the first box gets 0 and the
    // next 1. Link() copies this number, and the name is duplicated so that the box has a string
    // of its own.
    FLOWBOX* Box(uint8_t kind, uint16_t flags, const char* name) {
        auto* box = new FLOWBOX;
        box->kind = kind;
        box->flags = flags;
        box->name = FlowStr_Dup(name);
        box->index = int16_t(graph->boxes.Count());
        graph->boxes.InsertAfter(box, nullptr);
        return box;
    }
    // A gizmo box holding the gizmos (null entries keep only the name).
    FLOWBOX* GizmoBox(std::initializer_list<GizmoBase*> list, uint16_t flags = kFlowRunBothModes,
                      const char* name = "") {
        // Each entry gets its own copy of the gizmo's name, as well as the pointer and the kind. A
        // null gizmo gives an entry with an empty name and kind 0, which the relinking test then
        // renames by hand.
        FLOWBOX* box = Box(kFlowBoxGizmo, flags, name);
        auto* set = new FLOWGIZMOSET;
        box->data = set;
        for (GizmoBase* g : list) {
            auto* e = new FLOWGIZMO;
            e->gizmo = g;
            e->name = FlowStr_Dup(g ? g->name : "");
            e->kind = g ? g->kindIndex : 0;
            set->gizmos.InsertAfter(e, nullptr);
        }
        return box;
    }
    // Unlike the gizmo boxes, a condition gets no mode flags by default. The count matters for the
    // Sum and Exactly types; the other cases leave it at kFlowCountNone.
    FLOWBOX* Condition(uint8_t type, uint8_t count = kFlowCountNone, uint16_t flags = 0) {
        FLOWBOX* box = Box(kFlowBoxCondition, flags, "cond");
        auto* c = new FLOWCONDITION_BOX;
        c->type = type;
        c->count = count;
        box->data = c;
        return box;
    }
    // Turns each word list into one action record and strings the records together in list order:
    // the first hangs on box->data, later ones on the previous record's next. With no lists at all
    // the box is left without data.
    FLOWBOX* Action(const char* name, std::initializer_list<std::vector<const char*>> actions) {
        FLOWBOX* box = Box(kFlowBoxAction, kFlowRunBothModes, name);
        GIZACTION* last = nullptr;
        for (const auto& words : actions) {
            auto* a = new GIZACTION;
            a->entry = &kFlowRunActions[0];
            a->argCount = int32_t(words.size());
            // An empty word list still allocates one slot, so the pool is not asked for zero
            // bytes. argCount stays 0, so the unused slot is not read.
            const size_t slots = words.empty() ? 1 : words.size();
            a->args = static_cast<char**>(
                g_frameworkPool->AllocMem(int32_t(sizeof(char*) * slots), 8, nullptr));
            for (size_t i = 0; i < words.size(); ++i)
                a->args[i] = FlowStr_Dup(words[i]);
            if (last)
                last->next = a;
            else
                box->data = a;
            last = a;
        }
        return box;
    }
    // Enters the link on both sides, because firing goes down the child list while tests of the
    // inputs go up the parent list. The output number is passed to the parent link alone; the
    // child link gets 0. Calling it twice for the same pair makes two links, which one test uses
    // on purpose.
    static void Link(FLOWBOX* from, FLOWBOX* to, uint8_t output = 0) {
        FlowLink_Append(&from->children, to, to->index, 0);
        FlowLink_Append(&to->parents, from, from->index, output);
    }
    void Pass() { GizFlow_Update(graph); }

    WorldInfo world{};
    // Not connected to the progress code by the fixture: only the level start test points
    // LevelProgress_Records here.
    LevelProgressRecord levels[2] = {};
    // Optional so that TearDown() can destroy the set at a chosen moment and SetUp() can build a
    // new one within the same test.
    std::optional<GizTestSet> gizmos;
    GIZFLOW* graph = nullptr;
};

// Only the box without parents is pending after the reset. When it fires it makes its child
// pending and that child is evaluated within the same update, so one Pass() carries the signal
// through all four boxes and the pass number goes from 0 to 1.
TEST_F(FlowRunTest, ARootBoxFiresInTheFirstPassAndAChainFiresInOnePass) {
    FlowRunGizmo* g[4] = {Fake("a"), Fake("b"), Fake("c"), Fake("d")};
    FLOWBOX* boxes[4];
    for (int32_t i = 0; i < 4; ++i)
        boxes[i] = GizmoBox({g[i]});
    for (int32_t i = 0; i < 3; ++i)
        Link(boxes[i], boxes[i + 1]);
    GizFlow_Reset(graph, nullptr, 0);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ((boxes[i]->flags & kFlowPending) != 0, i == 0) << i;
        EXPECT_FALSE(g[i]->On()) << i;  // init switched every gizmo off
    }
    Pass();
    for (int32_t i = 0; i < 4; ++i) {
        // Checks the three bits in one comparison: done and fired once must be set, and pending
        // must have been cleared by the firing.
        EXPECT_EQ(boxes[i]->flags & (kFlowPending | kFlowDone | kFlowFiredOnce),
                  kFlowDone | kFlowFiredOnce)
            << i;
        EXPECT_TRUE(g[i]->On() && g[i]->Shown()) << i;
    }
    EXPECT_EQ(graph->pass, 1);
}

TEST_F(FlowRunTest, ConditionTypesCountTheirTrueParents) {
    struct Case {
        const char* what;
        uint8_t type;
        uint8_t count;
        std::vector<int32_t> parents;  // each parent gizmo's output 0
        bool fires;
    };
    // The types differ most at the edges. Sum is a minimum: {1, 0, 1} has two true parents and
    // meets 2. Exactly wants equality, so {1, 1, 1} fails for 2 since three are true. Without
    // parents the number of true ones is 0, which satisfies All, None, Loop and a count of 0, but
    // not Any or a count of 2.
    const Case cases[] = {
        {"All without parents", kFlowCondAll, kFlowCountNone, {}, true},
        {"All with a false parent", kFlowCondAll, kFlowCountNone, {1, 0}, false},
        {"Any without parents", kFlowCondAny, kFlowCountNone, {}, false},
        {"Any with one true", kFlowCondAny, kFlowCountNone, {0, 1}, true},
        {"None without parents", kFlowCondNone, kFlowCountNone, {}, true},
        {"None with one true", kFlowCondNone, kFlowCountNone, {0, 1}, false},
        {"None with all false", kFlowCondNone, kFlowCountNone, {0, 0}, true},
        {"Sum 2 of three", kFlowCondSum, 2, {1, 0, 1}, true},
        {"Sum 2 with one", kFlowCondSum, 2, {0, 0, 1}, false},
        {"Sum 0 without parents", kFlowCondSum, 0, {}, true},
        {"Sum 2 without parents", kFlowCondSum, 2, {}, false},
        {"exactly 2 with three true", kFlowCondExactly, 2, {1, 1, 1}, false},
        {"exactly 2 with two true", kFlowCondExactly, 2, {1, 1, 0}, true},
        {"exactly 0 without parents", kFlowCondExactly, 0, {}, true},
        {"loop without parents", kFlowCondLoop, kFlowCountNone, {}, true},
        {"loop needs every entry", kFlowCondLoop, kFlowCountNone, {1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an empty graph, so the fixture is rebuilt in place. The last rebuilt
        // graph is left for the framework's own TearDown().
        TearDown();
        SetUp();
        FLOWBOX* cond = Condition(c.type, c.count);
        for (size_t i = 0; i < c.parents.size(); ++i) {
            const int32_t v = c.parents[i];
            FlowRunGizmo* g = Fake(i == 0 ? "p0" : i == 1 ? "p1" : "p2");
            g->out[0] = v;
            Link(GizmoBox({g}), cond);
        }
        GizFlow_Reset(graph, nullptr, 0);
        // The second pass shows that a condition which does not hold stays pending and is tried
        // again, rather than being dropped after one attempt.
        Pass();
        Pass();
        EXPECT_EQ((cond->flags & kFlowDone) != 0, c.fires);
        EXPECT_EQ((cond->flags & kFlowPending) != 0, !c.fires);
    }
}

// The parents have fired long before their outputs turn true, so the waiting sum has to ask them
// again in each pass. True parents per pass are 0, 1 and 2; the third pass reaches the count of 2.
TEST_F(FlowRunTest, SumFiresInThePassItsSecondParentBecomesTrue) {
    FLOWBOX* sum = Condition(kFlowCondSum, 2);
    FlowRunGizmo* g[3] = {Fake("p0"), Fake("p1"), Fake("p2")};
    for (auto& p : g) {
        p->out[0] = 0;
        Link(GizmoBox({p}), sum);
    }
    FlowRunGizmo* after = Fake("after");
    Link(sum, GizmoBox({after}));
    GizFlow_Reset(graph, nullptr, 0);
    Pass();
    g[0]->out[0] = 1;
    Pass();
    EXPECT_FALSE(sum->flags & kFlowDone);
    g[2]->out[0] = 1;
    Pass();
    EXPECT_TRUE(sum->flags & kFlowDone);
    EXPECT_TRUE(after->On());  // and its child in the same pass
}

TEST_F(FlowRunTest, ABoxOffInTheModeIsHiddenTestsTrueAndSwitchesNothingOn) {
    struct Case {
        int32_t freePlayWord;
        uint16_t flags;
        bool off;
    };
    // A box is off when its flags lack the bit of the current mode: freePlay 0 with only
    // kFlowOnFreePlay is off, freePlay 1 with the same flag is on.
    const Case cases[] = {
        {0, kFlowOnFreePlay, true},     // NotStoryMode in story mode
        {1, kFlowOnStoryMode, true},    // NotFreeplay in free play
        {1, kFlowOnFreePlay, false},    // NotStoryMode in free play
        {0, kFlowRunBothModes, false},  // both
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.freePlayWord << " " << c.flags);
        TearDown();
        SetUp();
        // Must come after SetUp(), which sets the mode back to 0, and before GizFlow_Reset, which
        // already hides the gizmos of an off box.
        freePlay = c.freePlayWord;
        FlowRunGizmo* g = Fake("g");
        // With output 0 the gizmo would hold the child back. If the child fires all the same, the
        // true answer came from the box being off and not from its gizmo.
        g->out[0] = 0;
        FlowRunGizmo* gate = Fake("gate");
        FLOWBOX* root = GizmoBox({gate});
        FLOWBOX* box = GizmoBox({g}, c.flags);
        FlowRunGizmo* next = Fake("next");
        FLOWBOX* child = GizmoBox({next});
        Link(root, box);
        Link(box, child);
        GizFlow_Reset(graph, nullptr, 0);
        EXPECT_EQ(g->Shown(), !c.off);
        EXPECT_EQ(GizFlow_GizmoBoxTest(graph, box, 0), c.off ? 1 : 0);
        Pass();
        EXPECT_TRUE(box->flags & kFlowDone);
        EXPECT_EQ(g->On(), !c.off);
        EXPECT_EQ(next->On(), c.off);  // only an off box's test lets the child fire
    }
}

TEST_F(FlowRunTest, AnOutputOnlyBoxNeverSwitchesItsGizmosAndAsksWithForce) {
    FlowRunGizmo* watched = Fake("watched");
    watched->SetVisible(0);
    watched->SetActive(0);
    // Taken after the two calls above, which count as well, so the later comparison covers just
    // what the reset and the pass did.
    const int32_t before = watched->switches;
    FLOWBOX* box = GizmoBox({watched}, kFlowRunBothModes | kFlowOutputOnly);
    FlowRunGizmo* next = Fake("next");
    FLOWBOX* child = GizmoBox({next});
    Link(box, child);
    GizFlow_Reset(graph, nullptr, 0);
    Pass();
    EXPECT_TRUE(box->flags & kFlowDone);
    EXPECT_TRUE(child->flags & kFlowDone);  // the hidden gizmo still reported
    // The gizmo is hidden and off, so without force its GetOutput would give 0 and the child would
    // keep waiting. The box asks with force 1 and gets out[0], which is 1.
    EXPECT_EQ(watched->lastForce, 1);
    EXPECT_EQ(watched->switches, before);
    EXPECT_FALSE(watched->On() || watched->Shown());
}

TEST_F(FlowRunTest, ConditionOutputsAreTheResultItsInverseOrFalse) {
    FlowRunGizmo* g = Fake("g");
    FLOWBOX* parent = GizmoBox({g});
    FLOWBOX* cond = Condition(kFlowCondAll);
    Link(parent, cond);
    GizFlow_Reset(graph, nullptr, 0);
    // Expected answers for outputs 0, 1 and 2: the result, its inverse, and a constant 0. Before
    // firing that is 0, 1, 0 and afterwards 1, 0, 0; a number past the known outputs, such as 7,
    // also gives 0.
    const int32_t notDone[3] = {0, 1, 0};
    const int32_t done[3] = {1, 0, 0};
    for (int32_t o = 0; o < 3; ++o)
        EXPECT_EQ(GizFlow_ConditionTest(graph, cond, o), notDone[o]) << o;
    Pass();
    ASSERT_TRUE(cond->flags & kFlowDone);
    for (int32_t o = 0; o < 3; ++o)
        EXPECT_EQ(GizFlow_ConditionTest(graph, cond, o), done[o]) << o;
    EXPECT_EQ(GizFlow_ConditionTest(graph, cond, 7), 0);
    // Watching its inputs, it answers from them, whatever its done flag.
    cond->flags |= kFlowMonitorInputs;
    // The done flag is still set here. Only a test that reads the parent live can now answer 0 for
    // output 0 and 1 for output 1.
    g->out[0] = 0;
    EXPECT_EQ(GizFlow_ConditionTest(graph, cond, 0), 0);
    EXPECT_EQ(GizFlow_ConditionTest(graph, cond, 1), 1);
    EXPECT_FALSE(cond->flags & kFlowLoopCounting);  // restored after the live test
}

// The parent has two children. One fires in the first pass, the other also hangs on a gate with
// output 0 and stays pending, so the parent remains shown with its finishing flag set. Opening the
// gate lets the second child fire, and that firing hides the parent and switches it off.
TEST_F(FlowRunTest, FinishedInvisibleWaitsForItsLastChild) {
    FlowRunGizmo* pg = Fake("p");
    FLOWBOX* p = GizmoBox({pg}, kFlowRunBothModes | kFlowFinishedInvisible);
    FLOWBOX* a = GizmoBox({Fake("a")});
    FlowRunGizmo* gate = Fake("gate");
    gate->out[0] = 0;
    FLOWBOX* gateBox = GizmoBox({gate}, kFlowRunBothModes | kFlowOutputOnly);
    FLOWBOX* b = GizmoBox({Fake("b")});
    Link(p, a);
    Link(p, b);
    Link(gateBox, b);
    FlowRunGizmo* lone = Fake("lone");
    FLOWBOX* alone = GizmoBox({lone}, kFlowRunBothModes | kFlowFinishedInvisible);
    GizFlow_Reset(graph, nullptr, 0);
    Pass();
    EXPECT_TRUE(a->flags & kFlowDone);
    EXPECT_TRUE(b->flags & kFlowPending);
    EXPECT_TRUE(p->flags & kFlowFinishing);
    EXPECT_TRUE(pg->Shown());
    // Without children: finishing is cleared when it fires, and it stays.
    EXPECT_TRUE(alone->flags & kFlowDone);
    EXPECT_FALSE(alone->flags & kFlowFinishing);
    EXPECT_TRUE(lone->Shown());
    gate->out[0] = 1;
    Pass();
    EXPECT_TRUE(b->flags & kFlowDone);
    EXPECT_FALSE(pg->Shown() || pg->On());
    EXPECT_FALSE(p->flags & kFlowFinishing);
    EXPECT_TRUE(lone->Shown());
}

TEST_F(FlowRunTest, AReverseBoxFinishesItsGizmosWhileItsInputIsFalse) {
    FlowRunGizmo* in = Fake("in");
    FLOWBOX* parent = GizmoBox({in});
    FlowRunGizmo* rg = Fake("r");
    FLOWBOX* rev = GizmoBox({rg}, kFlowRunBothModes | kFlowReverse | kFlowRevInvis);
    Link(parent, rev);
    GizFlow_Reset(graph, nullptr, 0);
    Pass();
    ASSERT_TRUE(rev->flags & kFlowWatching);
    EXPECT_TRUE(rev->flags & kFlowFinishing);
    // Drops whatever was recorded while the box started up, so the log below begins with the
    // input's change to false.
    rg->finishes.clear();
    in->out[0] = 0;
    Pass();
    // While the box watches, a false input finishes its gizmo with 1 and a true one takes that
    // back with 0, giving {1} and then {1, 0}. The hide bit seen in lastHide goes with the
    // kFlowRevInvis flag. The fake's SetFinished leaves visibility alone, so the hiding itself is
    // done by the graph.
    EXPECT_EQ(rg->finishes, std::vector<int32_t>({1}));
    EXPECT_TRUE(rg->lastHide);
    EXPECT_FALSE(rg->Shown());
    in->out[0] = 1;
    Pass();
    EXPECT_EQ(rg->finishes, std::vector<int32_t>({1, 0}));
    EXPECT_TRUE(rg->Shown());
}

TEST_F(FlowRunTest, LoopBoxesCountTheirWaysBack) {
    // loop -> body -> loop: every parent is a way back.
    FLOWBOX* loop = Condition(kFlowCondLoop);
    FLOWBOX* body = GizmoBox({Fake("body")});
    Link(loop, body);
    Link(body, loop);
    // entry -> loop2 -> body2 -> loop2: one entry, one way back.
    FLOWBOX* entry = GizmoBox({Fake("entry")});
    FLOWBOX* loop2 = Condition(kFlowCondLoop);
    FlowRunGizmo* bodyGizmo = Fake("body2");
    FLOWBOX* body2 = GizmoBox({bodyGizmo});
    Link(entry, loop2);
    Link(loop2, body2);
    Link(body2, loop2);
    GizFlow_Reset(graph, nullptr, 0);
    // Both loops count one way back, but only this one has no other parent. Nothing else could
    // start it, so the reset makes it pending and marks it as fired once.
    EXPECT_EQ(loop->loopCount, 1);
    EXPECT_EQ(loop->flags & (kFlowPending | kFlowFiredOnce | kFlowLoopCounting),
              kFlowPending | kFlowFiredOnce | kFlowLoopCounting);
    EXPECT_EQ(loop2->loopCount, 1);
    // This loop has two parents and one way back, so it waits for its entry box and starts out
    // counting but not pending.
    EXPECT_EQ(loop2->flags & (kFlowPending | kFlowLoopCounting), kFlowLoopCounting);
    // While counting, the entry alone lets it fire; its body is switched on.
    Pass();
    EXPECT_TRUE(loop2->flags & kFlowDone);
    EXPECT_TRUE(bodyGizmo->On());
}

// entry -> loop -> body -> loop, and loop -> an OutputOnly box.
TEST_F(FlowRunTest, AFiringLoopSwitchesItsBodyOffAndCountsUntilItFiredTwice) {
    // The body gizmo is switched off and on again by each firing of the loop, while the OutputOnly
    // child of the same loop must be left alone by the re-arming.
    FLOWBOX* entry = GizmoBox({Fake("entry")});
    FLOWBOX* loop = Condition(kFlowCondLoop);
    FlowRunGizmo* bodyGizmo = Fake("body");
    FLOWBOX* body = GizmoBox({bodyGizmo});
    FlowRunGizmo* watched = Fake("watched");
    FLOWBOX* watchedBox = GizmoBox({watched}, kFlowRunBothModes | kFlowOutputOnly);
    Link(entry, loop);
    Link(loop, body);
    Link(loop, watchedBox);
    Link(body, loop);
    GizFlow_Reset(graph, nullptr, 0);
    // Read after the reset, so any switching done by the reset does not count against the later
    // check.
    const int32_t watchedSwitches = watched->switches;
    for (int32_t pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        const int32_t offs = bodyGizmo->offs;
        Pass();
        EXPECT_TRUE(loop->flags & kFlowDone);
        EXPECT_EQ(bodyGizmo->offs, offs + 1);  // re-armed: off, then on as it fires
        EXPECT_TRUE(bodyGizmo->On());
        // Still counting after its first firing, not after its second.
        EXPECT_EQ((loop->flags & kFlowLoopCounting) != 0, pass == 0);
    }
    EXPECT_EQ(watched->switches, watchedSwitches);
}

TEST_F(FlowRunTest, ALoopRearmsItsBodyAfterTheSharedWalkMarksWrap) {
    // Starts the shared counter close to its end, so the marks taken by the reset and the passes
    // are high numbers.
    GizFlow_WalkMark = 250;
    FLOWBOX* entry = GizmoBox({Fake("entry")});
    FLOWBOX* loop = Condition(kFlowCondLoop);
    FlowRunGizmo* bodyGizmo = Fake("body");
    FLOWBOX* body = GizmoBox({bodyGizmo});
    FlowRunGizmo* gate = Fake("gate");
    FLOWBOX* gateBox = GizmoBox({gate}, kFlowRunBothModes | kFlowOutputOnly);
    Link(entry, loop);
    Link(loop, body);
    Link(gateBox, body);
    Link(body, loop);
    GizFlow_Reset(graph, nullptr, 0);
    Pass();
    Pass();
    // Other graphs take the marks that bring the counter round to the one
    // the body kept from the loop's last firing.
    const uint8_t kept = body->walkMark;
    // Marks run from 2 to 255. Were the kept mark 2, the loop below would wait for a counter value
    // of 1, which NextWalkMark does not produce, and would not end. The assertion stops the test
    // before that.
    ASSERT_GT(kept, 2);
    do {
        GizFlow_NextWalkMark();
    } while (GizFlow_WalkMark != uint8_t(kept - 1));
    // The next mark handed out equals the one already on the body. A walk that took an equal mark
    // as proof of an earlier visit would skip the body; one more off call and a gizmo left off
    // show that it was re-armed.
    gate->out[0] = 0;  // the body waits: the loop fires once
    const int32_t offs = bodyGizmo->offs;
    Pass();
    EXPECT_TRUE(loop->flags & kFlowDone);
    EXPECT_TRUE(body->flags & kFlowPending);
    EXPECT_EQ(bodyGizmo->offs, offs + 1);
    EXPECT_FALSE(bodyGizmo->On());
}

TEST_F(FlowRunTest, ALoopCountsEachWayBackOnce) {
    // First: loop -> c -> loop, c -> x -> c. Second: loop -> x (walked
    // first) -> loop, loop -> c -> x. Either way the loop has one parent,
    // one way back.
    for (bool second : {false, true}) {
        SCOPED_TRACE(second);
        TearDown();
        SetUp();
        FLOWBOX* loop = Condition(kFlowCondLoop);
        FLOWBOX* c = GizmoBox({Fake("c")});
        FLOWBOX* x = GizmoBox({Fake("x")});
        if (!second) {
            Link(loop, c);
            Link(c, loop);
            Link(c, x);
            Link(x, c);
        } else {
            Link(loop, x);
            Link(loop, c);
            Link(c, x);
            Link(x, loop);
        }
        GizFlow_Reset(graph, nullptr, 0);
        // In the second graph x is reached directly and again through c, yet its link to the loop
        // may count only once. A count of 2 would exceed the loop's single parent.
        EXPECT_EQ(loop->loopCount, 1);
        EXPECT_TRUE(loop->flags & kFlowPending);  // all its parents are ways back
    }
}

TEST_F(FlowRunTest, WalkMarksRunFromTwoTo255AndWrapToTwo) {
    // The fixture's reset leaves the counter at 1, so the first mark handed out is 2. The values 0
    // and 1 are not given out, not even after 255.
    EXPECT_EQ(GizFlow_WalkMark, 1);
    EXPECT_EQ(GizFlow_NextWalkMark(), 2);
    GizFlow_WalkMark = 254;
    EXPECT_EQ(GizFlow_NextWalkMark(), 255);
    EXPECT_EQ(GizFlow_NextWalkMark(), 2);
    EXPECT_EQ(GizFlow_NextWalkMark(), 3);
    // A loop counted with the mark after the wrap still finds its way back.
    GizFlow_WalkMark = 255;
    FLOWBOX* loop = Condition(kFlowCondLoop);
    FLOWBOX* body = GizmoBox({Fake("body")});
    Link(loop, body);
    Link(body, loop);
    GizFlow_Reset(graph, nullptr, 0);
    EXPECT_EQ(loop->loopCount, 1);
    // The counter was set to 255, so counting this one loop took a single mark, and that mark
    // wrapped to 2.
    EXPECT_EQ(GizFlow_WalkMark, 2);
}

TEST_F(FlowRunTest, ThePassNumberWrapsAndEveryBoxIsStillVisited) {
    FlowRunGizmo* g = Fake("g");
    FLOWBOX* root = GizmoBox({g});
    GizFlow_Reset(graph, nullptr, 0);
    graph->pass = 255;  // the root's pass mark is still 0 from the reset
    Pass();
    // The pass number wraps from 255 to 0, which equals the mark the root still has from the
    // reset. Taking an equal mark for "already visited" would skip the root in this pass; it must
    // fire regardless.
    EXPECT_EQ(graph->pass, 0);
    EXPECT_TRUE(root->flags & kFlowDone);
    EXPECT_EQ(root->passMark, 0);
    Pass();
    EXPECT_EQ(graph->pass, 1);
}

TEST_F(FlowRunTest, ACycleOfConditionBoxesEndsItsPass) {
    // root -> a (Any) -> b (All) -> a: each fires the other again and again.
    FLOWBOX* root = GizmoBox({Fake("root")});
    FLOWBOX* a = Condition(kFlowCondAny);
    FLOWBOX* b = Condition(kFlowCondAll);
    Link(root, a);
    Link(a, b);
    Link(b, a);
    GizFlow_Reset(graph, nullptr, 0);
    for (int32_t pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Pass();
        // b fired and made a pending again; a, still being evaluated, is
        // left for the next pass.
        EXPECT_EQ(a->flags & (kFlowPending | kFlowDone), kFlowPending | kFlowDone);
        EXPECT_EQ(b->flags & (kFlowPending | kFlowDone), kFlowDone);
    }
    // Live-tested boxes in a cycle read their own done flag when they meet
    // themselves.
    a->flags |= kFlowMonitorInputs;
    b->flags |= kFlowMonitorInputs;
    EXPECT_EQ(GizFlow_ConditionTest(graph, a, 0), 1);
    // The run marks only serve while a box is being evaluated or tested. One left behind would
    // make later passes treat the box as still in progress.
    EXPECT_FALSE((a->runMarks | b->runMarks));
    // Afterwards a plain chain still fires completely.
    FlowRunGizmo* g1 = Fake("g1");
    FlowRunGizmo* g2 = Fake("g2");
    FLOWBOX* c1 = GizmoBox({g1});
    FLOWBOX* c2 = GizmoBox({g2});
    Link(c1, c2);
    // These boxes were added after the reset, so no one has made the first of them pending; the
    // test does it by hand. The second is then reached through the link.
    c1->flags |= kFlowPending;
    Pass();
    EXPECT_TRUE(g1->On() && g2->On());
}

TEST_F(FlowRunTest, BranchingCyclesAndSelfTestsEndAtOnce) {
    // root -> c (Any); c -> x, y (All); x -> c, y -> c: each level of c
    // would reach c twice more.
    FLOWBOX* root = GizmoBox({Fake("root")});
    FLOWBOX* c = Condition(kFlowCondAny);
    FLOWBOX* x = Condition(kFlowCondAll);
    FLOWBOX* y = Condition(kFlowCondAll);
    Link(root, c);
    Link(c, x);
    Link(c, y);
    Link(x, c);
    Link(y, c);
    // A live-tested box reading itself through two links.
    FLOWBOX* self = Condition(kFlowCondAny, kFlowCountNone, kFlowMonitorInputs);
    Link(self, self);
    Link(self, self);
    GizFlow_Reset(graph, nullptr, 0);
    Pass();
    EXPECT_EQ(c->flags & (kFlowPending | kFlowDone), kFlowPending | kFlowDone);
    EXPECT_EQ(x->flags & (kFlowPending | kFlowDone), kFlowDone);
    EXPECT_EQ(y->flags & (kFlowPending | kFlowDone), kFlowDone);
    Pass();
    // The box has itself as its only input, twice. When the test meets the box again it falls back
    // on the done flag, so the answer is 0 as long as the flag is clear and 1 once it is set.
    EXPECT_EQ(GizFlow_ConditionTest(graph, self, 0), 0);
    self->flags |= kFlowDone;
    EXPECT_EQ(GizFlow_ConditionTest(graph, self, 0), 1);
}

TEST_F(FlowRunTest, ALatticeOfConditionBoxesStopsAtThePassesWork) {
    // c0 -> l0, r0 -> c1 -> l1, r1 -> c2 ...: every box after c0 lies on
    // 2^k paths, and an Any box fires again on each of them.
    constexpr int32_t kLevels = 30;
    FLOWBOX* root = GizmoBox({Fake("root")});
    FLOWBOX* c = Condition(kFlowCondAny);
    Link(root, c);
    std::vector<FLOWBOX*> conditions{c};
    for (int32_t k = 0; k < kLevels; ++k) {
        FLOWBOX* l = Condition(kFlowCondAny);
        FLOWBOX* r = Condition(kFlowCondAny);
        FLOWBOX* next = Condition(kFlowCondAny);
        Link(c, l);
        Link(c, r);
        Link(l, next);
        Link(r, next);
        conditions.push_back(l);
        conditions.push_back(r);
        conditions.push_back(next);
        c = next;
    }
    GizFlow_Reset(graph, nullptr, 0);
    Pass();
    EXPECT_TRUE(c->flags & kFlowDone);  // the first path got there
    Pass();
    // Live tests up the lattice take the same work: past it they read the
    // done flags.
    for (FLOWBOX* b : conditions)
        b->flags |= kFlowMonitorInputs;
    EXPECT_EQ(GizFlow_ConditionTest(graph, c, 0), 1);
    Pass();
}

TEST_F(FlowRunTest, FinishingACycleOfReverseBoxesEnds) {
    FlowRunGizmo* g1 = Fake("g1");
    FlowRunGizmo* g2 = Fake("g2");
    // The boxes get their mid-run state directly, done and waiting to finish, so no reset or pass
    // is needed. A reset would overwrite these flags.
    const uint16_t f =
        kFlowRunBothModes | kFlowReverse | kFlowFinishedInvisible | kFlowDone | kFlowFinishing;
    FLOWBOX* p1 = GizmoBox({g1}, f);
    FLOWBOX* p2 = GizmoBox({g2}, f);
    Link(p1, p2);
    Link(p2, p1);
    // Finishing p1's parents reaches p2, and as p2 is a reverse box its own parents follow, which
    // leads back to p1. The walk must stop there, with both boxes finished.
    GizFlow_FinishParents(graph, p1);
    EXPECT_FALSE((p1->flags | p2->flags) & (kFlowFinishing | kFlowWatching));
    EXPECT_FALSE(g1->Shown() || g2->Shown());
}

TEST_F(FlowRunTest, FinishingAReverseBoxFinishesItsParentsToo) {
    FlowRunGizmo* topGizmo = Fake("top");
    FlowRunGizmo* revGizmo = Fake("rev");
    FLOWBOX* top = GizmoBox({topGizmo},
                            kFlowRunBothModes | kFlowFinishedDeactive | kFlowDone | kFlowFinishing);
    FLOWBOX* rev = GizmoBox({revGizmo}, kFlowRunBothModes | kFlowReverse | kFlowFinishedInvisible |
                                            kFlowDone | kFlowFinishing | kFlowWatching);
    FLOWBOX* last = GizmoBox({Fake("last")}, kFlowRunBothModes | kFlowDone);
    Link(top, rev);
    Link(rev, last);
    // No reset has run, so the gizmos still have the state they were created with, visible and
    // active. Without that the checks below would prove nothing.
    ASSERT_TRUE(topGizmo->On() && revGizmo->Shown());
    GizFlow_FinishParents(graph, last);
    EXPECT_FALSE(revGizmo->Shown());
    EXPECT_FALSE(rev->flags & (kFlowFinishing | kFlowWatching));
    // rev, no longer watching, is done: its parent finishes as well.
    EXPECT_FALSE(topGizmo->On());
    // The top box carries only the deactivate flag, so its gizmo is switched off but stays
    // visible, whereas the reverse box hides its own.
    EXPECT_TRUE(topGizmo->Shown());
    EXPECT_FALSE(top->flags & kFlowFinishing);
}

// A lattice of Any boxes fires a loop box again on each of its paths; the
// loop's re-arming walks over a wide body take the pass's work too.
TEST_F(FlowRunTest, ALoopFiredAgainAndAgainStopsAtThePassesWork) {
    // Twenty levels make 2^20, about a million, paths to the loop, and each re-arming would walk
    // 2000 body boxes: some two billion visits if nothing held them back.
    constexpr int32_t kLevels = 20;
    constexpr int32_t kBody = 2000;
    FLOWBOX* root = GizmoBox({Fake("root")});
    FLOWBOX* c = Condition(kFlowCondAny);
    Link(root, c);
    for (int32_t k = 0; k < kLevels; ++k) {
        FLOWBOX* l = Condition(kFlowCondAny);
        FLOWBOX* r = Condition(kFlowCondAny);
        FLOWBOX* next = Condition(kFlowCondAny);
        Link(c, l);
        Link(c, r);
        Link(l, next);
        Link(r, next);
        c = next;
    }
    FLOWBOX* loop = Condition(kFlowCondLoop);
    Link(c, loop);
    // Has an empty gizmo set and serves as the single way from the loop into the wide body.
    FLOWBOX* hub = GizmoBox({});
    Link(loop, hub);
    FlowRunGizmo* shared = Fake("shared");  // in every body box
    for (int32_t i = 0; i < kBody; ++i)
        Link(hub, GizmoBox({shared}));
    GizFlow_Reset(graph, nullptr, 0);
    const int32_t offs = shared->offs;
    Pass();
    EXPECT_TRUE(loop->flags & kFlowDone);
    EXPECT_TRUE(hub->flags & kFlowDone);
    // The gizmo sits in every body box, so its off calls count the visits of the re-arming walks.
    // The bound grows with the number of boxes; a limit on firings alone, without charging the
    // walks, could exceed it.
    EXPECT_LE(shared->offs - offs, kFlowRunWorkBase + kFlowRunWorkPerBox * graph->boxes.Count());
}

// The finishing and loop walks go no deeper than kFlowRunMaxDepth: loop ->
// b0 -> ... -> bN-1 -> loop, a chain longer than that.
TEST_F(FlowRunTest, TheFinishingAndLoopWalksStopAtTheMostDepth) {
    constexpr int32_t kChain = kFlowRunMaxDepth + 8;
    FLOWBOX* loop = Condition(kFlowCondLoop);
    std::vector<FLOWBOX*> chain;
    FLOWBOX* prev = loop;
    for (int32_t i = 0; i < kChain; ++i) {
        // Made with Box() directly, so these boxes have no gizmo set. The walks have to cope with
        // a gizmo box whose data is null.
        chain.push_back(Box(kFlowBoxGizmo, kFlowRunBothModes, ""));
        Link(prev, chain.back());
        prev = chain.back();
    }
    Link(prev, loop);
    GizFlow_Reset(graph, nullptr, 0);
    EXPECT_EQ(loop->loopCount, 0);  // the way back lies too deep

    const uint8_t mark = GizFlow_NextWalkMark();
    GizFlow_RearmLoop(graph, loop, chain[0], mark);
    int32_t marked = 0;
    for (FLOWBOX* b : chain)
        marked += b->walkMark == mark ? 1 : 0;
    // The chain has eight boxes more than the limit, so an exact match shows that the walk neither
    // ran to the end nor stopped early.
    EXPECT_EQ(marked, kFlowRunMaxDepth);

    for (FLOWBOX* b : chain)
        b->flags |= kFlowReverse | kFlowDone | kFlowFinishing | kFlowWatching;
    chain.back()->flags &= uint16_t(~kFlowWatching);  // done: its parents finish up the chain
    // The walk starts with the parent of the last box, so that box keeps its own finishing flag
    // and is not counted. Each finished box stops watching and passes the finishing on upwards,
    // until the depth limit ends it.
    GizFlow_FinishParents(graph, chain.back());
    int32_t finished = 0;
    for (FLOWBOX* b : chain)
        finished += (b->flags & kFlowFinishing) ? 0 : 1;
    EXPECT_EQ(finished, kFlowRunMaxDepth);
}

TEST_F(FlowRunTest, ARestoredWatchingReverseBoxArmsItsParentsAgain) {
    // gate (Reverse) -> cond -> rev (Reverse), and gate -> rev.
    FLOWBOX* gate = GizmoBox({Fake("gate")}, kFlowRunBothModes | kFlowReverse);
    FLOWBOX* cond = Condition(kFlowCondAll);
    FLOWBOX* rev = GizmoBox({Fake("rev")}, kFlowRunBothModes | kFlowReverse);
    Link(gate, cond);
    Link(cond, rev);
    Link(gate, rev);
    GizmoProgress* record = GizFlow_CreateProgress(&world);
    ASSERT_NE(record, nullptr);
    gate->flags |= kFlowDone;
    cond->flags |= kFlowDone;
    // Of the three boxes only this one is stored as watching. The gate is stored as merely done,
    // and the condition's input monitoring is not set at all.
    rev->flags |= kFlowDone | kFlowWatching;
    GizFlow_StoreProgress(graph, record, 0);
    // Wipes the flags first, so that what appears after the second reset must come from the record
    // or be worked out from it.
    GizFlow_Reset(graph, nullptr, 0);
    ASSERT_FALSE((gate->flags & kFlowWatching) || (cond->flags & kFlowMonitorInputs));
    GizFlow_Reset(graph, record, 0);
    // The finishing flag was not stored for this box, nor watching for the gate. Restoring a
    // watching reverse box sets them again and arms everything above it: the condition between
    // them monitors its inputs and the gate watches too.
    EXPECT_EQ(rev->flags & (kFlowWatching | kFlowFinishing), kFlowWatching | kFlowFinishing);
    EXPECT_TRUE(cond->flags & kFlowMonitorInputs);
    EXPECT_EQ(gate->flags & (kFlowWatching | kFlowFinishing), kFlowWatching | kFlowFinishing);
    delete record;
}

TEST_F(FlowRunTest, ActionBoxesRunTheirChainInOrderAndTestDone) {
    FLOWBOX* root = GizmoBox({Fake("g")});
    // The middle action has no words, so the log shows that an empty argument list still runs in
    // its place, as a line holding just the box name.
    FLOWBOX* act = Action("act", {{"one", "two"}, {}, {"three"}});
    Link(root, act);
    GizFlow_Reset(graph, nullptr, 0);
    EXPECT_EQ(GizFlow_ActionTest(graph, act, 0), 0);
    Pass();
    EXPECT_EQ(g_flowRunActionLog, std::vector<std::string>({"act one two", "act", "act three"}));
    EXPECT_EQ(GizFlow_ActionTest(graph, act, 0), 1);
    // An action box ignores the output number: once done, output 5 reads 1 just like output 0.
    EXPECT_EQ(GizFlow_ActionTest(graph, act, 5), 1);
}

TEST_F(FlowRunTest, RelinkingFindsEntriesByNameAgain) {
    FlowRunGizmo* later = Fake("later");
    FlowRunGizmo* other = Fake("kept", 1);
    FLOWBOX* root = GizmoBox({Fake("root")});
    FLOWBOX* waiting = GizmoBox({nullptr}, kFlowRunBothModes | kFlowStartInvisible);
    // The entry owns its name copy, so the old one is freed before a new one takes its place. The
    // capitals check that the lookup ignores case, since the gizmo is called "later".
    FlowStr_Free(waiting->GizmoEntries()->gizmos.Head()->name);
    waiting->GizmoEntries()->gizmos.Head()->name = FlowStr_Dup("LATER");
    FLOWBOX* renamed = GizmoBox({other});
    Link(root, waiting);
    GizFlow_Reset(graph, nullptr, 0);
    EXPECT_EQ(waiting->GizmoEntries()->gizmos.Head()->gizmo, later);
    EXPECT_FALSE(later->On() || later->Shown());  // not pending: off and hidden
    // Renames the gizmo in place while the box entry still says "kept". Relinking goes by that
    // stored name, so the entry loses its gizmo, and finds it again once the name matches.
    std::snprintf(other->name, sizeof other->name, "gone");
    GizFlow_RelinkGizmos(graph);
    EXPECT_EQ(renamed->GizmoEntries()->gizmos.Head()->gizmo, nullptr);
    std::snprintf(other->name, sizeof other->name, "KEPT");
    GizFlow_RelinkGizmos(graph);
    EXPECT_EQ(renamed->GizmoEntries()->gizmos.Head()->gizmo, other);
    // Gone from its own kind, the name is found in another kind.
    std::snprintf(other->name, sizeof other->name, "gone");
    FlowRunGizmo* namesake = Fake("kept", 0);
    GizFlow_RelinkGizmos(graph);
    EXPECT_EQ(renamed->GizmoEntries()->gizmos.Head()->gizmo, namesake);
}

TEST_F(FlowRunTest, StoredFlagsComeBackWithoutTouchingTheGizmos) {
    FlowRunGizmo* g[6];
    FLOWBOX* boxes[6];
    const char* names[6] = {"g0", "g1", "g2", "g3", "g4", "g5"};
    for (int32_t i = 0; i < 6; ++i) {
        g[i] = Fake(names[i]);
        boxes[i] = GizmoBox({g[i]});
        if (i > 0)
            Link(boxes[i - 1], boxes[i]);
    }
    GizmoProgress* record = GizFlow_CreateProgress(&world);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->itemCount, kFlowProgressItems);
    // Item 0 holds a single entry, which reads 1 once something has been stored. Item 5 has one
    // entry for each of the six boxes.
    EXPECT_EQ(record->Item(0)->entryCount, 1);
    EXPECT_EQ(record->Item(5)->entryCount, 6);
    const uint16_t kept[5] = {kFlowPending, kFlowWatching, kFlowDone, kFlowFinishing,
                              kFlowLoopCounting};
    uint16_t want[6];
    for (int32_t i = 0; i < 6; ++i) {
        want[i] = 0;
        // Gives neighbouring boxes different patterns. Box 0 gets pending and finishing (k 0 and
        // 3), box 1 gets done (k 2), box 2 gets watching and loop counting (k 1 and 4), and then
        // the patterns repeat. A record that mixed up boxes or flags would not match.
        for (int32_t k = 0; k < 5; ++k)
            if ((i + k) % 3 == 0)
                want[i] |= kept[k];
        boxes[i]->flags = uint16_t(kFlowRunBothModes | want[i]);
    }
    // Not stored yet: a reset from it is a plain reset.
    GizFlow_Reset(graph, record, 0);
    EXPECT_EQ(boxes[1]->flags & kFlowDone, 0);
    // The plain reset above has overwritten the flags, so the patterns are set again before
    // storing.
    for (int32_t i = 0; i < 6; ++i)
        boxes[i]->flags = uint16_t(kFlowRunBothModes | want[i]);
    GizFlow_StoreProgress(graph, record, 0);
    EXPECT_EQ(record->Item(0)->GetInt(0), 1);
    // Clears the five stored flags but sets kFlowFiredOnce, which is not among them. Finding it
    // still set afterwards shows that restoring changes only the stored bits and does not run the
    // start-up of a plain reset.
    for (FLOWBOX* b : boxes)
        b->flags = kFlowRunBothModes | kFlowFiredOnce;
    int32_t switches[6];
    for (int32_t i = 0; i < 6; ++i)
        switches[i] = g[i]->switches;
    GizFlow_Reset(graph, record, 0);
    for (int32_t i = 0; i < 6; ++i) {
        const uint16_t mask =
            kFlowPending | kFlowWatching | kFlowDone | kFlowFinishing | kFlowLoopCounting;
        EXPECT_EQ(boxes[i]->flags & mask, want[i]) << i;
        EXPECT_TRUE(boxes[i]->flags & kFlowFiredOnce) << i;
        EXPECT_EQ(g[i]->switches, switches[i]) << i;
    }
    delete record;
}

TEST_F(FlowRunTest, ARecordThatDoesNotCoverTheGraphGivesAPlainReset) {
    FLOWBOX* root = GizmoBox({Fake("root")});
    FLOWBOX* next = GizmoBox({Fake("next")});
    Link(root, next);
    GizmoProgress* record = GizFlow_CreateProgress(&world);  // two boxes
    ASSERT_NE(record, nullptr);
    GizFlow_Reset(graph, nullptr, 0);
    Pass();
    GizFlow_StoreProgress(graph, record, 0);
    // Restored as stored while it covers the boxes.
    GizFlow_Reset(graph, record, 0);
    EXPECT_EQ(root->flags & (kFlowPending | kFlowDone), kFlowDone);
    // Not from index 1 on, nor once the graph has grown: the start state.
    GizFlow_Reset(graph, record, 1);
    EXPECT_EQ(root->flags & (kFlowPending | kFlowDone), kFlowPending);
    // Makes the root done again. Otherwise its pending flag would be left over from the reset
    // before and could not show that the next one gave the start state.
    Pass();
    FLOWBOX* added = GizmoBox({Fake("added")});
    GizFlow_Reset(graph, record, 0);
    EXPECT_EQ(root->flags & (kFlowPending | kFlowDone), kFlowPending);
    EXPECT_TRUE(added->flags & kFlowPending);
    // Nor a stored record without its bit items.
    GizmoProgress partial(kFlowProgressItems);
    // Item 0 alone claims that something is stored, while the per-box items have no entries. Such
    // a record must be turned down rather than read. It lives on the stack, so unlike the created
    // record it is not deleted.
    ASSERT_TRUE(partial.Item(0)->AllocateEntries(1, 4));
    partial.Item(0)->SetInt(0, 1);
    Pass();
    GizFlow_Reset(graph, &partial, 0);
    EXPECT_EQ(root->flags & (kFlowPending | kFlowDone), kFlowPending);
    delete record;
}

TEST_F(FlowRunTest, TheLevelStartRestoresTheLevelsStoredRecordAndSavesKeepIt) {
    LevelProgress_Records = levels;
    LevelProgress_RecordCount = 2;
    // Selects levels[1] as the record of this world; the calls below use the same index.
    world.levelIndex = 1;
    FLOWBOX* root = GizmoBox({Fake("root")});
    FLOWBOX* next = GizmoBox({Fake("next")});
    Link(root, next);
    // Comes after both boxes are in the graph, because the record's size is fixed by the box count
    // at this moment and a graph that grew later would not be restored.
    ASSERT_TRUE(LevelProgress_MakeGizmoRecords(&world, 1));
    GizmoProgress* record = levels[1].flowProgress;
    ASSERT_NE(record, nullptr);

    // Nothing stored: the start state.
    GizFlow_LevelSetUp(&world);
    EXPECT_EQ(root->flags & (kFlowPending | kFlowDone), kFlowPending);
    Pass();
    GizFlow_StoreProgress(graph, record, 0);

    // A saved game keeps the record: write it, clear it, read it back.
    std::vector<uint8_t> bytes(4096, 0);
    // Writes into the buffer first and then reads the same bytes through a second handle. Both
    // streams are given bit mode 1 before they open, so the two sides agree on the format.
    for (bool write : {true, false}) {
        const int32_t handle = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), write ? 1 : 0);
        ASSERT_NE(handle, 0);
        if (write) {
            EdFileOutputStream out;
            out.SetBitMode(1);
            out.Open(handle);
            LevelProgress_SerialiseGizmos(1, &out);
            out.Close();
            EXPECT_FALSE(out.failed);
            // Zeroes the items in memory after the writing, so the values checked below can only
            // have come from the saved bytes.
            for (int32_t k = 0; k < kFlowProgressItems; ++k)
                std::memset(record->Item(k)->data, 0, record->Item(k)->byteCount);
        } else {
            EdFileInputStream in;
            in.SetBitMode(1);
            in.Open(handle);
            LevelProgress_SerialiseGizmos(1, &in);
            in.Close();
            EXPECT_FALSE(in.failed);
        }
        QoFileClose(handle);
    }
    EXPECT_EQ(record->Item(0)->GetInt(0), 1);

    GizFlow_Reset(graph, nullptr, 0);  // back to the start...
    GizFlow_LevelSetUp(&world);        // ...and restored by the level start
    EXPECT_EQ(root->flags & (kFlowPending | kFlowDone), kFlowDone);
    EXPECT_EQ(next->flags & (kFlowPending | kFlowDone), kFlowDone);

    // A world without a graph makes no record and resets nothing.
    LevelProgress_FreeGizmoRecords(1);
    EXPECT_EQ(levels[1].flowProgress, nullptr);
    world.gizFlow = nullptr;
    EXPECT_EQ(GizFlow_CreateProgress(&world), nullptr);
    GizFlow_LevelSetUp(&world);
    GizFlow_LevelSetUp(nullptr);
    world.gizFlow = graph;
}

// A graph read from its text runs as one built from the records.
class FlowRunTextTest : public FlowTest {};

TEST_F(FlowRunTextTest, AGraphReadFromTextFiresAlongItsLinks) {
    // This fixture is FlowTest, which does not go through FlowRunTest::Reset(), so the mode is set
    // here.
    freePlay = 0;
    auto* lever = static_cast<FlowRunGizmo*>(kinds->Add(kFlowTestGiz, "lever", new FlowRunGizmo));
    auto* door = static_cast<FlowRunGizmo*>(kinds->Add(kFlowTestGiz, "door", new FlowRunGizmo));
    lever->out[0] = 0;
    // The links are given by box position: "Child 1" names the second box and "Parent 1 0" means
    // output 0 of the second box. Each link is written on both sides, as Link() does for the
    // graphs built by hand.
    GIZFLOW* graph = Load(
        "FlowBox {\n\tChild 1\n\tName \"start\"\n\tGizmo {\n\t\tType \"TestGiz\"\n"
        "\t\tName \"lever\"\n\t\tOutputOnly\n\t}\n}\n"
        "FlowBox {\n\tParent 0 0\n\tChild 2\n\tName \"both\"\n\tCondition {\n\t\tType All\n\t}\n}\n"
        "FlowBox {\n\tParent 1 0\n\tChild 3\n\tName \"door\"\n\tGizmo {\n\t\tType \"TestGiz\"\n"
        "\t\tName \"door\"\n\t\tStartInvisible\n\t}\n}\n"
        "FlowBox {\n\tParent 2 0\n\tName \"say\"\n\tAction {\n\t\tSay hello\n\t}\n}\n");
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->boxes.Count(), 4);
    GizFlow_Reset(graph, nullptr, 0);
    EXPECT_FALSE(door->Shown());
    GizFlow_Update(graph);
    // Two updates with the lever's output at 0: the condition keeps waiting, so the door stays
    // hidden and the action has not run.
    GizFlow_Update(graph);
    EXPECT_FALSE(door->Shown());
    EXPECT_TRUE(FlowTest_calls.empty());
    lever->out[0] = 1;  // the lever reports while hidden: its box is OutputOnly
    lever->SetVisible(0);
    // A single update takes the signal from the lever through the condition to the door and on to
    // the action, just as in the chain built by hand.
    GizFlow_Update(graph);
    EXPECT_TRUE(door->Shown() && door->On());
    EXPECT_EQ(FlowTest_calls, std::vector<std::string>({"run:Say hello"}));
}

}  // namespace
