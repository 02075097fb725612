// Complex gizmos built from a level graph read from flow text: marking,
// taking the template's boxes out, making each complex gizmo's graph and
// members, and the level and builder steps on them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/builder/BuilderSeams.h"
#include "game/flow/GameFlags.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/flow/GizmoRandom.h"
#include "game/gizmokinds/flow/GizmoSpecial.h"
#include "game/gizmokinds/flow/GizmoTimer.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizCompound.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizmoKindsSeams.h"
#include "game/gizmos/GizmoLevelSeams.h"
#include "game/gizmos/GizmoUnlink.h"
#include "game/gizmos/tests/flowtext_support.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/PropGroupFile.h"
#include "game/levels/leveldata.h"

namespace {

constexpr int32_t kCompoundMakeComplex = 5;

// Boxes 0 to 5 hang together around the members "lever" (box 0) and "door"
// (box 4); box 6 stands alone. Box 2 sums three parents, one of them an
// index past the boxes; box 3 holds one timer; box 1 reaches the template
// only as a parent of box 4.
const char* const kCompoundMakeLevel =
    "FlowBox {\nChild 2\nChild 3\nName \"Lever\"\n"
    "Gizmo {\nType \"TestGiz\"\nName \"lever\"\nStartInvisible\n}\n}\n"
    "FlowBox {\nChild 4\nName \"Outside\"\nGizmo {\nType \"TestGiz\"\nName \"other\"\n}\n}\n"
    "FlowBox {\nParent 0 0\nParent 3 0\nParent 99 0\nChild 4\nName \"Sum\"\n"
    "Condition {\nType Sum 3\n}\n}\n"
    "FlowBox {\nParent 0 0\nChild 2\nName \"Tick\"\n"
    "Gizmo {\nType \"GizTimer\"\nName \"tick\"\nTimer 2 5\nRandomTime\n}\n}\n"
    "FlowBox {\nParent 2 0\nParent 1 0\nChild 5\nName \"Door\"\n"
    "Gizmo {\nType \"TestGiz\"\nName \"door\"\nReverse\nNotFreeplay\n}\n}\n"
    "FlowBox {\nParent 4 0\nName \"Act\"\nAction {\nSay \"a b\" c\n}\n}\n"
    "FlowBox {\nName \"Far\"\nGizmo {\nType \"TestGiz\"\nName \"far\"\n}\n}\n";

// A gizmo with two outputs.
class CompoundMakeOutputs : public GizmoBase {
public:
    int GetOutputCount() override { return 2; }
};

class CompoundMakeTest : public GizmoPoolTest {
protected:
    void SetUp() override {
        GizmoPoolTest::SetUp();
        FlowBoxesResetForTests();
        GizDescribeResetForTests();
        GizCompoundResetForTests();
        FlowTest_calls.clear();
        GizFlow_SetActionTable(FlowTest_actions);
        kinds =
            std::make_unique<GizTestSet>(std::initializer_list<GizTestKind>{{"TestGiz", "tst_"},
                                                                            {"GizTimer", "tmr_"},
                                                                            {"GizRandom", "rnd_"},
                                                                            {"QoSpecial", "qaz_"},
                                                                            {"Socket", "sck_"},
                                                                            {"ComplexGizmo", ""}},
                                         &world);
        GizKind_Timer = kFlowTestTimer;
        GizKind_Random = kFlowTestRandom;
        GizKind_Special = kFlowTestSpecial;
        GizKind_Socket = kFlowTestSocket;
        GizFlow_ComplexKindIndex = kCompoundMakeComplex;
        GizmoKindEntry* entries = kinds->set.kinds;
        delete entries[kFlowTestTimer].manager;
        entries[kFlowTestTimer].manager = GizmoTimer_CreateManager(&world);
        delete entries[kFlowTestRandom].manager;
        entries[kFlowTestRandom].manager = GizmoRandom_CreateManager(&world);
        delete entries[kCompoundMakeComplex].manager;
        complex = new ComplexGizmoManager(&world, kCompoundMakeComplex);
        entries[kCompoundMakeComplex].manager = complex;
        for (int32_t k : {int32_t(kFlowTestTimer), int32_t(kFlowTestRandom), kCompoundMakeComplex})
            entries[k].manager->SetGizmoSet(&kinds->set);
        world.level = &level;

        lever = kinds->Add(kFlowTestGiz, "lever", new CompoundMakeOutputs, {10, 0, 0});
        door = kinds->Add(kFlowTestGiz, "door", nullptr, {12, 0, 0});
        kinds->Add(kFlowTestGiz, "other");
        kinds->Add(kFlowTestGiz, "far");
    }
    void TearDown() override {
        Builder_EditMode = 0;
        Areas_List = nullptr;
        Areas_Count = 0;
        currentAreaIndex = -1;
        delete world.gizFlow;
        world.gizFlow = nullptr;
        kinds.reset();
        FlowBoxesResetForTests();
        GizDescribeResetForTests();
        GizCompoundResetForTests();
        GizmoPoolTest::TearDown();
    }

    GIZFLOW* LoadLevel(const char* text = kCompoundMakeLevel) {
        const std::string t = text;
        return LoadGizFlow(&world, &kinds->set, nullptr, t.data(), int32_t(t.size()));
    }
    // A template "Gate" of lever (offering output 0) and door (with the
    // given member word), origin (1, 0, 0).
    ComplexTemplate* Gate(int32_t doorWord = 0) {
        ComplexTemplate* t = complex->AddTemplate();
        EXPECT_NE(t, nullptr);
        if (!t)
            return nullptr;
        snprintf(t->name, sizeof t->name, "Gate");
        t->origin = {1, 0, 0};
        t->members.Add(lever, 1)->value = 1;
        t->members.Add(door, 1)->value = doorWord;
        return t;
    }
    ComplexGizmo* Place(ComplexTemplate* t, const QoVec& at, uint16_t yaw) {
        auto* c = static_cast<ComplexGizmo*>(complex->AddGizmo(&world, &at, yaw, 0));
        EXPECT_NE(c, nullptr);
        if (c)
            c->templ = t;
        return c;
    }
    static std::vector<GizmoBase*> Members(ComplexGizmo* c) {
        std::vector<GizmoBase*> out;
        for (CSListLinkBase* l = c->members.head; l; l = l->next)
            out.push_back(CMList<GizmoBase*>::NodeOf(l)->value);
        return out;
    }
    static GizmoBase* EntryGizmo(GIZFLOW* graph, int32_t box) {
        FLOWBOX* b = graph->boxes.GetNth(box);
        FLOWGIZMOSET* set = b ? b->GizmoEntries() : nullptr;
        FLOWGIZMO* e = set ? set->gizmos.Head() : nullptr;
        return e && e->gizmo ? static_cast<GizmoBase*>(e->gizmo) : nullptr;
    }
    // The five kept flags of every box of the graph, in order.
    static std::vector<uint16_t> Flags(GIZFLOW* graph) {
        std::vector<uint16_t> out;
        for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next())
            out.push_back(b->flags & (kFlowPending | kFlowWatching | kFlowDone | kFlowFinishing |
                                      kFlowLoopCounting));
        return out;
    }

    WorldInfo world{};
    LevelData level{};
    std::unique_ptr<GizTestSet> kinds;
    ComplexGizmoManager* complex = nullptr;
    GizmoBase* lever = nullptr;
    GizmoBase* door = nullptr;
};

TEST_F(CompoundMakeTest, MarkingSpreadsOverTheConnectedPartAndExtractionCopiesIt) {
    GIZFLOW* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    ComplexTemplate* t = Gate();
    ASSERT_NE(t, nullptr);

    EXPECT_EQ(GizFlow_MarkTemplateBoxes(t, level), 6);
    EXPECT_EQ(t->boxCount, 6);
    std::vector<uint16_t> marks;
    for (FLOWBOX* b = level->boxes.Head(); b; b = b->Next())
        marks.push_back(b->extractMarks & (kComplexBoxMarked | kComplexBoxTimer));
    const std::vector<uint16_t> wantMarks = {1, 1, 1, 1 | kComplexBoxTimer, 1, 1, 0};
    EXPECT_EQ(marks, wantMarks);

    GIZFLOW* graph = GizFlow_ExtractTemplate(t, level);
    ASSERT_NE(graph, nullptr);
    // Kinds, file flags, names and the links among the marked boxes; the Sum
    // box loses its dead parent and counts 2; the outside gizmo is dropped
    // from its box; the action chain is the level box's, shared.
    EXPECT_EQ(FlowTest_Describe(graph),
              "kind 0 flags 6004 assist 0 name 'Lever' at 0,0 | C2 C3 giz 0 'lever' found\n"
              "kind 0 flags 6000 assist 0 name 'Outside' at 0,0 | C4\n"
              "kind 1 flags 0000 assist 0 name 'Sum' at 0,0 | P0:0 P3:0 C4 cond 3/2\n"
              "kind 0 flags 6000 assist 0 name 'Tick' at 0,0 | P0:0 C2 giz 1 '' found time 2-5 "
              "random 1\n"
              "kind 0 flags 4040 assist 0 name 'Door' at 0,0 | P2:0 P1:0 C5 giz 0 'door' found\n"
              "kind 2 flags 8000 assist 0 name 'Act' at 0,0 | P4:0 act Say(a b,c)\n");
    FLOWBOX* act = graph->boxes.GetNth(5);
    EXPECT_EQ(act->data, level->boxes.GetNth(5)->data);
    // The timer box's entry is the level's timer, copied per instance.
    FLOWGIZMO* tick = graph->boxes.GetNth(3)->GizmoEntries()->gizmos.Head();
    EXPECT_EQ(tick->name, kFlowTemplateName);
    EXPECT_EQ(tick->gizmo, level->boxes.GetNth(3)->GizmoEntries()->gizmos.Head()->gizmo);
    delete graph;

    // Counts that cannot be lowered stay: none given, or already below the
    // parents dropped.
    for (uint8_t count : {kFlowCountNone, uint8_t(0)}) {
        level->boxes.GetNth(2)->Condition()->count = count;
        GIZFLOW* again = GizFlow_ExtractTemplate(t, level);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->boxes.GetNth(2)->Condition()->count, count);
        delete again;
    }
}

TEST_F(CompoundMakeTest, ATemplateWithoutMarkedBoxesGivesNoGraph) {
    GIZFLOW* level = LoadLevel(
        "FlowBox {\nName \"Far\"\nGizmo {\nType \"TestGiz\"\n"
        "Name \"far\"\n}\n}\n");
    ComplexTemplate* t = Gate();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(GizFlow_MarkTemplateBoxes(t, level), 0);
    EXPECT_EQ(GizFlow_ExtractTemplate(t, level), nullptr);
    // Its complex gizmo still gets its members, without a graph.
    ComplexGizmo* c = Place(t, {0, 0, 0}, 0);
    ComplexGizmos_BuildFlows(&world, 0);
    EXPECT_EQ(c->graph, nullptr);
    EXPECT_EQ(Members(c).size(), 2u);
    EXPECT_EQ(level->boxes.GetCount(), 1);
}

TEST_F(CompoundMakeTest, TwoComplexGizmosOfOneTemplateGetIndependentGraphsAndMembers) {
    GIZFLOW* level = LoadLevel();
    ComplexTemplate* t = Gate(int32_t(kComplexMemberPreviewless));
    ComplexGizmo* a = Place(t, {100, 0, 0}, 0);
    ComplexGizmo* b = Place(t, {0, 0, 50}, 0x4000);
    ASSERT_TRUE(t && a && b);
    GizmoManager* plain = kinds->Manager(kFlowTestGiz);
    const int32_t instancesBefore = plain->instanceCount;

    ComplexGizmos_BuildFlows(&world, 1);

    // The template's boxes left the level graph; the graphs follow it in
    // the flow progress record.
    ASSERT_EQ(level->boxes.GetCount(), 1);
    EXPECT_STREQ(FlowBox_Name(level->boxes.Head()), "Far");
    ASSERT_TRUE(a->graph && b->graph);
    EXPECT_EQ(a->firstBoxIndex, 7);
    EXPECT_EQ(b->firstBoxIndex, 13);
    EXPECT_EQ(complex->movedBoxCount, 18);
    EXPECT_TRUE(a->complexFlags & kComplexBuilt);
    EXPECT_EQ(a->graph->owner, a);
    EXPECT_EQ(b->graph->gizmoSet, &kinds->set);
    // Taking the boxes out is part of loading, not an edit to save.
    EXPECT_EQ(level->changed, 0);
    // The template keeps its graph for later complex gizmos, and the action
    // chain the level box had is now the template graph's own.
    ASSERT_NE(t->templateGraph, nullptr);
    EXPECT_FALSE(t->templateGraph->boxes.GetNth(5)->flags & kFlowSharedData);

    // Members: copies of the sources with the removal mark, placed around
    // each complex gizmo from the anchor (the lever); the door (offset 2,0,0)
    // turned a quarter lies at -2 in z.
    const struct {
        ComplexGizmo* c;
        QoVec lever, door;
        uint16_t yaw;
    } cases[] = {{a, {100, 0, 0}, {102, 0, 0}, 0}, {b, {0, 0, 50}, {0, 0, 48}, 0x4000}};
    for (const auto& k : cases) {
        std::vector<GizmoBase*> m = Members(k.c);
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m[0]->templateGizmo, lever);
        EXPECT_EQ(m[1]->templateGizmo, door);
        for (int32_t i = 0; i < 2; ++i) {
            const QoVec want = i ? k.door : k.lever;
            EXPECT_NEAR(m[i]->position.x, want.x, 1e-4f);
            EXPECT_NEAR(m[i]->position.z, want.z, 1e-4f);
            EXPECT_EQ(m[i]->angleY, k.yaw);
            EXPECT_TRUE(m[i]->IsMarked());
        }
        EXPECT_FALSE(m[0]->flags & kGizmoKindFlag);
        EXPECT_TRUE(m[1]->flags & kGizmoKindFlag);
        // The graph's entries are this gizmo's members and its own timer.
        EXPECT_EQ(EntryGizmo(k.c->graph, 0), m[0]);
        EXPECT_EQ(EntryGizmo(k.c->graph, 4), m[1]);
        // Output 0 of the lever, from this gizmo's copy.
        ASSERT_EQ(k.c->outputs.Count(), 1);
        EXPECT_EQ(k.c->outputs.Head()->value->gizmo, m[0]);
        EXPECT_EQ(k.c->outputs.Head()->value->output, 0);
        // Links are resolved within the graph.
        for (FLOWBOX* box = k.c->graph->boxes.Head(); box; box = box->Next())
            for (FLOWLINK* link = box->parents.Head(); link; link = link->Next())
                EXPECT_TRUE(k.c->graph->boxes.Contains(link->box));
    }
    EXPECT_EQ(plain->instanceCount, instancesBefore + 4);

    auto* ta = dynamic_cast<GizmoTimer*>(EntryGizmo(a->graph, 3));
    auto* tb = dynamic_cast<GizmoTimer*>(EntryGizmo(b->graph, 3));
    ASSERT_TRUE(ta && tb);
    EXPECT_NE(ta, tb);
    for (GizmoTimer* timer : {ta, tb}) {
        EXPECT_TRUE(timer->IsMarked());
        EXPECT_EQ(timer->minTime, 2.0f);
        EXPECT_EQ(timer->maxTime, 5.0f);
        EXPECT_EQ(timer->options & kGizmoTimerRandomTime, 1);
    }
    // The action chains are each graph's own.
    EXPECT_NE(a->graph->boxes.GetNth(5)->data, b->graph->boxes.GetNth(5)->data);

    // A second build with add leaves built gizmos alone.
    ComplexGizmos_BuildFlows(&world, 1);
    EXPECT_EQ(a->firstBoxIndex, 7);
    EXPECT_EQ(plain->instanceCount, instancesBefore + 4);
    // The flow progress record holds the level's boxes and both graphs.
    GizmoProgress* record = GizFlow_CreateProgress(&world);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Item(1)->entryCount, 19);
    delete record;
}

TEST_F(CompoundMakeTest, WithTheBuilderToggleOffToggledMembersAreNotMade) {
    LoadLevel();
    ComplexTemplate* t = Gate(int32_t(kComplexMemberToggled));
    ComplexGizmo* on = Place(t, {0, 0, 0}, 0);
    ComplexGizmo* off = Place(t, {50, 0, 0}, 0);
    ASSERT_TRUE(t && on && off);
    off->toggleWord = kComplexToggleOff;
    ComplexGizmos_BuildFlows(&world, 1);
    EXPECT_EQ(Members(on).size(), 2u);
    ASSERT_EQ(Members(off).size(), 1u);
    EXPECT_EQ(Members(off)[0]->templateGizmo, lever);
    EXPECT_EQ(EntryGizmo(off->graph, 4), nullptr);
    // A reset finds no gizmo for the entry: not the template's own door.
    ComplexGizmos_RestoreFlowProgress(&world, nullptr);
    EXPECT_EQ(EntryGizmo(off->graph, 4), nullptr);
}

// A complex gizmo of "Gate" is a member of one of "Outer": its copy is made
// while Outer is built, in the same round as the level's Gate gizmo or in
// the next, by the list order.
class CompoundMakeNested : public CompoundMakeTest, public testing::WithParamInterface<bool> {};

TEST_P(CompoundMakeNested, NestedAndLaterComplexGizmosGetTheTemplatesGraph) {
    GIZFLOW* level = LoadLevel();
    ComplexTemplate* gate = Gate();
    ComplexTemplate* outer = complex->AddTemplate();
    ASSERT_TRUE(gate && outer);
    snprintf(outer->name, sizeof outer->name, "Outer");
    ComplexGizmo* inner = nullptr;
    ComplexGizmo* top = nullptr;
    if (GetParam()) {
        inner = Place(gate, {0, 0, 0}, 0);
        top = Place(outer, {50, 0, 0}, 0);
    } else {
        top = Place(outer, {50, 0, 0}, 0);
        inner = Place(gate, {0, 0, 0}, 0);
    }
    ASSERT_TRUE(inner && top);
    snprintf(inner->name, sizeof inner->name, "inner");
    outer->members.Add(inner, 1);
    // A slot whose name finds nothing counts once as unresolved.
    snprintf(outer->members.Add(lever, 1)->name, kGizmoNameSize, "nobody");

    ComplexGizmos_BuildFlows(&world, 1);
    std::vector<GizmoBase*> made = Members(top);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(made[0]->kindIndex, kCompoundMakeComplex);
    auto* copy = static_cast<ComplexGizmo*>(made[0]);
    for (ComplexGizmo* c : {inner, copy}) {
        ASSERT_NE(c->graph, nullptr);
        EXPECT_EQ(c->graph->boxes.GetCount(), 6);
        EXPECT_EQ(Members(c).size(), 2u);
    }
    EXPECT_EQ(level->boxes.GetCount(), 1);

    // A complex gizmo placed later (as the builder places one) is built
    // past both graphs; the templates are not looked up again.
    const int32_t unresolved = GizmoList_Unresolved;
    ComplexGizmo* later = Place(gate, {9, 0, 9}, 0);
    ASSERT_NE(later, nullptr);
    ComplexGizmos_BuildFlows(&world, 1);
    ASSERT_NE(later->graph, nullptr);
    EXPECT_EQ(later->graph->boxes.GetCount(), 6);
    EXPECT_EQ(later->firstBoxIndex, 19);
    EXPECT_EQ(GizmoList_Unresolved, unresolved);
}

INSTANTIATE_TEST_SUITE_P(InnerFirstOrLast, CompoundMakeNested, testing::Bool());

TEST_F(CompoundMakeTest, RemovedGizmosLeaveTheTemplatesGraph) {
    LoadLevel();
    ComplexTemplate* t = Gate();
    ASSERT_TRUE(t && Place(t, {0, 0, 0}, 0));
    ComplexGizmos_BuildFlows(&world, 1);
    ASSERT_NE(t->templateGraph, nullptr);
    GizmoBase* timer = EntryGizmo(t->templateGraph, 3);
    ASSERT_NE(timer, nullptr);
    for (GizmoBase* g : {door, timer})
        g->manager->RemoveGizmo(g, 0);
    door = nullptr;
    EXPECT_EQ(EntryGizmo(t->templateGraph, 3), nullptr);
    EXPECT_EQ(EntryGizmo(t->templateGraph, 4), nullptr);
    // A complex gizmo built later has neither.
    ComplexGizmo* later = Place(t, {9, 0, 9}, 0);
    ASSERT_NE(later, nullptr);
    ComplexGizmos_BuildFlows(&world, 1);
    ASSERT_NE(later->graph, nullptr);
    EXPECT_EQ(EntryGizmo(later->graph, 3), nullptr);
    EXPECT_EQ(EntryGizmo(later->graph, 4), nullptr);
    EXPECT_EQ(Members(later).size(), 1u);
}

TEST_F(CompoundMakeTest, RemovedComplexGizmosLeaveTheLevelGraph) {
    ComplexGizmo* c = Place(Gate(), {0, 0, 0}, 0);
    ASSERT_NE(c, nullptr);
    snprintf(c->name, sizeof c->name, "C1");
    GIZFLOW* graph = LoadLevel(
        "FlowBox {\nName \"Switch\"\n"
        "Gizmo {\nType \"ComplexGizmo\"\nName \"C1\"\n}\n}\n");
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(EntryGizmo(graph, 0), c);
    complex->RemoveGizmo(c, 0);
    EXPECT_EQ(graph->boxes.GetCount(), 1);
    EXPECT_EQ(EntryGizmo(graph, 0), nullptr);
}

// Outer holds a Gate gizmo: its copy is a member of Outer's gizmo, and the
// builder holds it with the other members.
TEST_F(CompoundMakeTest, HeldComplexGizmosLoseRemovedMembersAndTemplates) {
    LoadLevel();
    ComplexTemplate* gate = Gate();
    ComplexTemplate* outer = complex->AddTemplate();
    ASSERT_TRUE(gate && outer);
    snprintf(outer->name, sizeof outer->name, "Outer");
    ComplexGizmo* inner = Place(gate, {0, 0, 0}, 0);
    ComplexGizmo* top = Place(outer, {50, 0, 0}, 0);
    ASSERT_TRUE(inner && top);
    snprintf(inner->name, sizeof inner->name, "inner");
    outer->members.Add(inner, 1);
    ComplexGizmos_BuildFlows(&world, 1);
    ASSERT_EQ(Members(top).size(), 1u);
    auto* copy = static_cast<ComplexGizmo*>(Members(top)[0]);
    ASSERT_EQ(Members(copy).size(), 2u);
    ASSERT_NE(EntryGizmo(copy->graph, 0), nullptr);

    ComplexGizmos_HoldMembers(&kinds->set);
    ASSERT_TRUE(complex->holding.Contains(copy));
    lever->manager->RemoveGizmo(lever, 0);
    lever = nullptr;
    EXPECT_EQ(Members(copy).size(), 1u);
    EXPECT_EQ(EntryGizmo(copy->graph, 0), nullptr);
    // A builder-made template goes from the held gizmos too.
    ComplexTemplate* made = complex->AddTemplate();
    ASSERT_NE(made, nullptr);
    made->templateFlags = kComplexTemplateBuilderMade;
    copy->templ = made;
    complex->RemoveBuilderTemplates(false);
    EXPECT_EQ(copy->templ, nullptr);
    ComplexGizmos_ReleaseMembers(&kinds->set);
}

TEST_F(CompoundMakeTest, ATemplateHoldingItsOwnComplexGizmoMakesNoCopiesOfIt) {
    LoadLevel();
    ComplexTemplate* t = Gate();
    ComplexGizmo* c = Place(t, {0, 0, 0}, 0);
    ASSERT_TRUE(t && c);
    snprintf(c->name, sizeof c->name, "C1");
    for (int32_t i = 0; i < 3; ++i)
        t->members.Add(c, 0);
    ComplexGizmos_BuildFlows(&world, 1);
    EXPECT_EQ(complex->gizmos.GetCount(), 1);
    EXPECT_EQ(Members(c).size(), 2u);
}

// A long source name leaves copies unnamed once their numbers no longer
// fit: the level-start reset keeps each entry on its own copy.
TEST_F(CompoundMakeTest, UnnamedCopiesKeepTheirEntriesThroughTheReset) {
    ASSERT_NE(LoadLevel(), nullptr);
    snprintf(door->name, kGizmoNameSize, "%s", std::string(kGizmoNameSize - 1, 'd').c_str());
    ComplexTemplate* t = Gate();
    ASSERT_NE(t, nullptr);
    std::vector<ComplexGizmo*> all;
    for (int32_t i = 0; i < 12; ++i)
        all.push_back(Place(t, {float(i), 0, 0}, 0));
    ComplexGizmos_BuildFlows(&world, 1);
    ComplexGizmos_RestoreFlowProgress(&world, nullptr);
    int32_t unnamed = 0;
    for (ComplexGizmo* c : all) {
        ASSERT_TRUE(c && c->graph && Members(c).size() == 2u);
        GizmoBase* own = Members(c)[1];
        unnamed += own->name[0] == 0;
        EXPECT_EQ(EntryGizmo(c->graph, 4), own);
    }
    EXPECT_GE(unnamed, 2);
}

TEST_F(CompoundMakeTest, AGraphPastTheSixteenBitBoxRangeIsNotBuilt) {
    LoadLevel();
    ComplexTemplate* t = Gate();
    ASSERT_TRUE(t && Place(t, {0, 0, 0}, 0));
    ComplexGizmos_BuildFlows(&world, 1);
    ASSERT_NE(t->templateGraph, nullptr);
    const struct {
        int32_t first;
        bool built;
    } cases[] = {{0x10000 - 6, true}, {0x10000 - 5, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.first);
        ComplexGizmo* c = Place(t, {5, 0, 5}, 0);
        ASSERT_NE(c, nullptr);
        int32_t running = k.first;
        c->Instantiate(&world, &running);
        EXPECT_EQ(c->graph != nullptr, k.built);
        EXPECT_EQ(running, k.built ? 0x10000 : k.first);
        EXPECT_EQ(Members(c).size(), 2u);
    }
}

TEST_F(CompoundMakeTest, UpdateRunsActiveGraphsWithoutAllocating) {
    LoadLevel();
    ComplexTemplate* t = Gate();
    ComplexGizmo* a = Place(t, {0, 0, 0}, 0);
    ComplexGizmo* b = Place(t, {9, 0, 0}, 0);
    ASSERT_TRUE(t && a && b);
    ComplexGizmos_BuildFlows(&world, 1);
    ComplexGizmos_RestoreFlowProgress(&world, nullptr);
    b->flags &= uint16_t(~kGizmoActive);
    const uint8_t passB = b->graph->pass;

    const std::vector<uintptr_t> before = PoolState();
    for (int32_t i = 0; i < 3; ++i)
        ComplexGizmos_Update(&kinds->set, 0.1f);
    EXPECT_EQ(PoolState(), before);
    EXPECT_EQ(a->graph->pass, 3);
    EXPECT_EQ(b->graph->pass, passB);
    // The lever box had no parents: it fired in the first pass.
    EXPECT_TRUE(a->graph->boxes.Head()->flags & kFlowDone);
}

TEST_F(CompoundMakeTest, FlowProgressRoundTripsFromEachFirstBoxIndex) {
    LoadLevel();
    ComplexTemplate* t = Gate();
    ComplexGizmo* a = Place(t, {0, 0, 0}, 0);
    ComplexGizmo* b = Place(t, {9, 0, 0}, 0);
    ASSERT_TRUE(t && a && b);
    ComplexGizmos_BuildFlows(&world, 1);
    GizmoProgress* record = GizFlow_CreateProgress(&world);
    ASSERT_NE(record, nullptr);
    ComplexGizmos_RestoreFlowProgress(&world, nullptr);
    const std::vector<uint16_t> start = Flags(b->graph);
    GizFlow_Update(a->graph);
    const std::vector<uint16_t> ran = Flags(a->graph);
    ASSERT_NE(ran, start);

    ComplexGizmos_StoreFlowProgress(&world, record);
    ComplexGizmos_RestoreFlowProgress(&world, nullptr);
    EXPECT_EQ(Flags(a->graph), start);
    ComplexGizmos_RestoreFlowProgress(&world, record);
    EXPECT_EQ(Flags(a->graph), ran);
    EXPECT_EQ(Flags(b->graph), start);
    delete record;
}

TEST_F(CompoundMakeTest, HoldAndReleaseMoveMarkedGizmosOutAndBack) {
    LoadLevel();
    ComplexTemplate* t = Gate();
    ASSERT_TRUE(t && Place(t, {0, 0, 0}, 0));
    ComplexGizmos_BuildFlows(&world, 1);
    GizmoManager* plain = kinds->Manager(kFlowTestGiz);
    GizmoManager* timers = kinds->set.kinds[kFlowTestTimer].manager;
    const int32_t listed[2] = {plain->gizmos.GetCount(), timers->gizmos.GetCount()};
    const int32_t counted[2] = {plain->instanceCount, timers->instanceCount};
    auto* c = static_cast<ComplexGizmo*>(complex->gizmos.Head());
    GizmoBase* active = Members(c)[0];
    ASSERT_TRUE(plain->activeList.AddTail(active));
    active->flags |= kGizmoInActiveList;

    ComplexGizmos_HoldMembers(&kinds->set);
    EXPECT_EQ(plain->activeList.Find(&active), nullptr);
    EXPECT_EQ(complex->holding.GetCount(), 3);  // two members and a timer
    EXPECT_EQ(plain->gizmos.GetCount(), listed[0] - 2);
    EXPECT_EQ(timers->gizmos.GetCount(), listed[1] - 1);
    EXPECT_EQ(plain->instanceCount, counted[0] - 2);
    EXPECT_EQ(timers->instanceCount, counted[1] - 1);
    for (GizmoBase* g = plain->gizmos.Head(); g; g = g->Next())
        EXPECT_FALSE(g->IsMarked());

    ComplexGizmos_ReleaseMembers(&kinds->set);
    EXPECT_EQ(complex->holding.GetCount(), 0);
    EXPECT_EQ(plain->gizmos.GetCount(), listed[0]);
    EXPECT_EQ(timers->gizmos.GetCount(), listed[1]);
    EXPECT_EQ(plain->instanceCount, counted[0]);
    EXPECT_EQ(timers->instanceCount, counted[1]);
    EXPECT_NE(plain->activeList.Find(&active), nullptr);

    // The builder's rebuild takes the members and graphs away.
    ComplexGizmos_Rebuild(&world);
    EXPECT_EQ(plain->gizmos.GetCount(), listed[0] - 2);
    EXPECT_EQ(timers->gizmos.GetCount(), listed[1] - 1);
    EXPECT_EQ(complex->movedBoxCount, 0);
    EXPECT_EQ(c->graph, nullptr);
    EXPECT_EQ(c->members.Count(), 0);
}

TEST_F(CompoundMakeTest, DissolveHandsTheMembersAndBoxesToTheLevelInBuilderLevelsOnly) {
    GIZFLOW* graph = LoadLevel();
    ComplexTemplate* t = Gate();
    ComplexGizmo* a = Place(t, {0, 0, 0}, 0);
    ComplexGizmo* lone = Place(nullptr, {0, 0, 0}, 0);
    ASSERT_TRUE(t && a && lone);
    ComplexGizmos_BuildFlows(&world, 1);
    const std::vector<GizmoBase*> members = Members(a);
    GizmoBase* timer = EntryGizmo(a->graph, 3);
    ASSERT_TRUE(members.size() == 2 && timer);

    AreaData area{};
    area.flags = kAreaFlagBuilder;
    Areas_List = &area;
    Areas_Count = 1;
    currentAreaIndex = 0;
    const struct {
        const char* what;
        uint32_t levelFlags;
        int32_t editMode;
        ComplexGizmo* c;
    } refused[] = {
        {"not editing", kLevelFlagHub, 0, a},
        {"not a builder level", 0, 1, a},
        {"no template", kLevelFlagHub, 1, lone},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        level.flags = r.levelFlags;
        Builder_EditMode = r.editMode;
        EXPECT_EQ(r.c->Dissolve(&world), 0);
        EXPECT_EQ(complex->gizmos.GetCount(), 2);
    }
    level.flags = kLevelFlagHub;
    Builder_EditMode = 1;
    EXPECT_EQ(a->Dissolve(&world), 1);
    Builder_EditMode = 0;
    Areas_List = nullptr;
    Areas_Count = 0;
    currentAreaIndex = -1;

    EXPECT_EQ(complex->gizmos.GetCount(), 1);
    ASSERT_EQ(graph->boxes.GetCount(), 7);
    for (GizmoBase* g : {members[0], members[1], timer})
        EXPECT_FALSE(g->IsMarked());
    // The boxes now drive the former members from the level graph.
    EXPECT_EQ(EntryGizmo(graph, 1), members[0]);
    EXPECT_EQ(EntryGizmo(graph, 5), members[1]);
    EXPECT_EQ(graph->boxes.GetNth(6)->index, 6);
}

TEST_F(CompoundMakeTest, DissolvingAnUnbuiltComplexGizmoBuildsItAsTheLevelLoadDoes) {
    GIZFLOW* graph = LoadLevel();
    ComplexTemplate* t = Gate();
    ComplexGizmo* c = Place(t, {0, 0, 0}, 0);
    ASSERT_TRUE(t && c);
    AreaData area{};
    area.flags = kAreaFlagBuilder;
    Areas_List = &area;
    Areas_Count = 1;
    currentAreaIndex = 0;
    level.flags = kLevelFlagHub;
    Builder_EditMode = 1;
    EXPECT_EQ(c->Dissolve(&world), 1);
    // The template's boxes left the level graph; the copy driving the former
    // members took their place.
    EXPECT_EQ(complex->gizmos.GetCount(), 0);
    ASSERT_EQ(graph->boxes.GetCount(), 7);
    GizmoBase* front = EntryGizmo(graph, 1);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->templateGizmo, lever);
    EXPECT_FALSE(front->IsMarked());
}

TEST_F(CompoundMakeTest, BuilderMadeTemplatesAndComplexGizmosAreRemoved) {
    ComplexTemplate* kept = Gate();
    ComplexTemplate* made = complex->AddTemplate();
    ASSERT_TRUE(kept && made);
    made->templateFlags = kComplexTemplateBuilderMade;
    ComplexGizmo* ordinary = Place(kept, {0, 0, 0}, 0);
    ComplexGizmo* builder = Place(made, {0, 0, 0}, 0);
    ComplexGizmo* onMade = Place(made, {0, 0, 0}, 0);
    ASSERT_TRUE(ordinary && builder && onMade);
    builder->complexFlags |= kComplexBuilderMade;
    lever->flags |= kGizmoShared;

    // The builder reports no groups of pieces yet: no template is made, but
    // the pieces' marks are cleared.
    ComplexGizmos_MakeBuilderTemplates(&world);
    EXPECT_FALSE(lever->flags & kGizmoShared);
    EXPECT_EQ(complex->templates.Count(), 2);

    ComplexGizmos_RemoveBuilderMade(&world);
    EXPECT_EQ(complex->templates.Count(), 1);
    EXPECT_EQ(complex->templates.Head()->value, kept);
    ASSERT_EQ(complex->gizmos.GetCount(), 2);
    EXPECT_EQ(complex->gizmos.Head(), ordinary);
    EXPECT_EQ(onMade->templ, nullptr);
}

TEST(CompoundMakeName, BuilderTemplateNames) {
    const struct {
        QoVec at;
        int32_t size;
        const char* want;
    } cases[] = {
        {{100, 5, 70}, 32, "BasePlate3x2_Comp"},
        {{-40, 0, -10}, 32, "BasePlate-1x0_Comp"},
        {{100, 5, 70}, 10, "BasePlate"},
        {{1e30f, 0, -1e30f}, 32, "BasePlate2147483647x-2147483648"},
        {{std::numeric_limits<float>::quiet_NaN(), 0, 64}, 32, "BasePlate0x2_Comp"},
    };
    for (const auto& c : cases) {
        GizmoBase g;
        g.position = c.at;
        char out[40];
        std::memset(out, 'x', sizeof out);
        ComplexGizmo_BuilderTemplateName(&g, out, c.size);
        EXPECT_STREQ(out, c.want);
        EXPECT_EQ(out[c.size], 'x');
    }
}

}  // namespace
