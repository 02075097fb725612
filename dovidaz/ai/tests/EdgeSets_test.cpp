// Edge lists and edge groups: bulk flag and data changes, removal by
// predicate, names, the jump reach test and the automatic groups' jump
// evaluation with the game's jump flags.
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/tests/navkit.h"

#include <initializer_list>
#include <vector>

namespace {

// Base set-up runs first and the game's link kinds follow, so each test in this fixture starts
// with the jump flags the constants below spell out.
struct EdgeSetsTest : GraphTest {
    void SetUp() override {
        GraphTest::SetUp();
        GraphGameLinkKinds();
    }
};

// Expected alone when the end is near, but also beside the block bit when the end is out of reach,
// so J by itself does not tell a reachable link from a blocked one.
constexpr uint32_t kEdgeSetsJ = 0x1;
constexpr uint32_t kEdgeSetsM2 = 0x2;
constexpr uint32_t kEdgeSetsM3 = 0x4;
// The block bit. The double and high jump rules set it when the end is out of reach, while the
// plain jump rule leaves it off in that case.
constexpr uint32_t kEdgeSetsBit31 = 0x80000000u;

// Copies the edges out in list order, so a test can compare order and content in one step. The
// next field has to go through NodeOf to give a node, and the walk ends on null.
std::vector<ConvexEdge*> EdgeSetsListed(const ConvexEdgePtrList& list) {
    std::vector<ConvexEdge*> out;
    for (auto* n = list.Head(); n; n = ConvexEdgePtrList::NodeOf(n->next))
        out.push_back(n->value);
    return out;
}

TEST_F(EdgeSetsTest, CanJumpToTable) {
    const struct {
        // The columns run dx, dz, dy: both ground distances first, then the height difference.
        // GraphPoint takes x, y, z, so dy and dz swap places in the call below.
        float dx, dz, dy, height, flat;
        bool reaches;
    } cases[] = {
        {0.3f, 0.0f, 0.4f, 0.5f, 0.4f, true},   // within the flat distance, below the height
        {0.0f, 0.3f, 0.5f, 0.5f, 0.4f, false},  // the height itself is out of reach
        {0.6f, 0.0f, 0.4f, 0.5f, 0.4f, true},   // 0.5 - 0.04 = 0.46 > 0.4
        {1.0f, 0.0f, 0.2f, 0.5f, 0.4f, false},  // 0.5 - 0.36 = 0.14 < 0.2
        {0.6f, 0.8f, 0.2f, 0.5f, 0.4f, false},  // x and z together: 1.0 away
        // Far away the reach falls below the start: 0.5 - 6.76 = -6.26.
        {3.0f, 0.0f, -7.0f, 0.5f, 0.4f, true},
        {3.0f, 0.0f, -6.0f, 0.5f, 0.4f, false},
    };
    for (const auto& c : cases) {
        // Starting away from the origin makes the result depend on the difference between the
        // points; a test that used the target's raw coordinates would fail the table.
        const VuVec from = GraphPoint(1, 2, 3);
        const VuVec to = GraphPoint(1 + c.dx, 2 + c.dy, 3 + c.dz);
        EXPECT_EQ(CanJumpTo(from, to, c.height, c.flat), c.reaches)
            << c.dx << " " << c.dz << " " << c.dy;
    }
}

TEST_F(EdgeSetsTest, EvaluateJumpTable) {
    const struct {
        const char* what;
        // A bit mask, so rows can combine rules. With 0x08 | 0x02 a link that is level and short
        // ends with no flags, while a rise of 0.02 is no longer level and the double jump rule
        // gives J.
        uint8_t rules;
        // Matters to the flat rows. With radius 0.5 the squared distance is held against 1.0: 0.8
        // away gives 0.64 and passes, 1.2 away gives 1.44 and leaves the flags as they were.
        float radius;
        float distance, rise;
        // Whole flag words, so bits that must survive are checked as well: the double jump rule
        // replaces old jump bits but keeps 0x200, which the flat rule clears.
        uint32_t before, after;
    } cases[] = {
        // Double jump (rules 0x02).
        {"double: near", 0x02, 0, 0.5f, 0.3f, 0, kEdgeSetsJ},
        {"double: 0.9 away", 0x02, 0, 0.9f, 0.3f, 0, kEdgeSetsM2},
        {"double: out of reach", 0x02, 0, 2.0f, 0.5f, 0, kEdgeSetsBit31 | kEdgeSetsJ | kEdgeSetsM2},
        {"double: old bits go", 0x02, 0, 0.9f, 0.3f, kEdgeSetsBit31 | kEdgeSetsJ | 0x200,
         kEdgeSetsM2 | 0x200},
        // Jump (rules 0x01).
        {"jump: near", 0x01, 0, 0.3f, 0.4f, kEdgeSetsBit31, kEdgeSetsJ},
        {"jump: out of reach", 0x01, 0, 1.0f, 0.2f, kEdgeSetsJ | 0x10, 0x10},
        {"jump: a block stays and takes J", 0x01, 0, 1.0f, 0.2f, kEdgeSetsBit31,
         kEdgeSetsBit31 | kEdgeSetsJ},
        // High jump (rules 0x04).
        {"high: near", 0x04, 0, 0.45f, 0.3f, kEdgeSetsM3, kEdgeSetsJ},
        {"high: 0.8 away and 0.5 up", 0x04, 0, 0.8f, 0.5f, 0, kEdgeSetsM3},
        {"high: out of reach", 0x04, 0, 2.0f, 0.5f, 0, kEdgeSetsBit31 | kEdgeSetsJ | kEdgeSetsM3},
        // Near with a block already set: J is added and the block stays.
        {"high: near keeps a block", 0x04, 0, 0.45f, 0.3f, kEdgeSetsBit31,
         kEdgeSetsBit31 | kEdgeSetsJ | kEdgeSetsM3},
        // Flat and short (rules 0x08, radius 0.5): 0.64 < 1.0.
        {"flat: level and short", 0x08 | 0x02, 0.5f, 0.8f, 0.0f, 0x200 | kEdgeSetsJ, 0},
        {"flat: too long", 0x08, 0.5f, 1.2f, 0.0f, 0x200, 0x200},
        {"flat: a step up", 0x08 | 0x02, 0.5f, 0.8f, 0.02f, 0x200, 0x200 | kEdgeSetsJ},
        // Both jump rules: the double-jump test runs after the jump test.
        {"jump and double", 0x03, 0, 0.9f, 0.3f, 0, kEdgeSetsM2},
    };
    for (const auto& c : cases) {
        ConvexNode from;
        ConvexNode into;
        ConvexLink link(&from);
        link.destination = &into;
        link.minPoint = GraphPoint(1, 1, 1);
        // The factors 0.6 and 0.8 make the ground length equal to distance, since 0.36 + 0.64 = 1.
        // A distance of 0.5 becomes 0.3 along x and 0.4 along z.
        link.maxPoint = GraphPoint(1 + c.distance * 0.6f, 1 + c.rise, 1 + c.distance * 0.8f);
        link.flags = c.before;
        AutoEdgeGroup group;
        group.rules = c.rules;
        group.radius = c.radius;
        // Called directly, so the link needs no place in the group's list and the result does not
        // depend on Update's choice of edges.
        group.EvaluateJump(&link);
        EXPECT_EQ(link.flags, c.after) << c.what;
    }
}

// Stands in for a moving object. Tests change at between updates, and with no shape the node gets
// no offset, so its centre is at itself.
struct EdgeSetsOwner : ConvexNodeOwner {
    void GetPosition(VuVec* out) override { *out = at; }
    Geom* GetShape() override { return nullptr; }
    VuVec at = GraphPoint(0, 0, 0);
};

TEST_F(EdgeSetsTest, EvaluateJumpUsesMovingEndsAndSkipsIdleOnes) {
    // Declared before the graph so that it is destroyed after it; the dynamic node keeps asking
    // this owner for its position.
    EdgeSetsOwner platformOwner;
    ConvexGraph graph;
    ConvexNode* ground = GraphSquare(&graph, 0, 0, 1);
    platformOwner.at = GraphPoint(0.3f, 10.0f, 0.4f);  // 0.5 from the link's root
    auto* platform = new ConvexDynamicNode(&graph, &platformOwner);
    ASSERT_NE(platform, nullptr);
    auto* link = new ConvexLink(ground);
    link->destination = platform;
    link->minPoint = GraphPoint(0, 9.7f, 0);
    link->maxPoint = GraphPoint(50, 50, 50);  // not used: the end moves
    AutoEdgeGroup group;
    group.rules = 0x02;
    ASSERT_TRUE(group.AddEdge(link));

    group.Update();
    // The rise is 10.0 - 9.7 = 0.3 and the ground distance 0.5, the same numbers as the near
    // double jump row. Using maxPoint would have put the end far out of reach.
    EXPECT_EQ(link->flags, kEdgeSetsJ);
    // Out of reach while the platform is up, but the platform is idle.
    platformOwner.at = GraphPoint(0.3f, 20.0f, 0.4f);
    platform->dynamicFlags = 0;
    group.Update();
    // J is left over from the first update. The rise is now 10.3, so an evaluation would have
    // changed the flags.
    EXPECT_EQ(link->flags, kEdgeSetsJ);
    platform->dynamicFlags = ConvexDynamicNode::kActive;
    group.Update();
    EXPECT_EQ(link->flags, kEdgeSetsBit31 | kEdgeSetsJ | kEdgeSetsM2);
}

TEST_F(EdgeSetsTest, UpdateEvaluatesOnlyLinksAndOnlyWithRules) {
    ConvexNode from;
    ConvexNode into;
    ConvexEdge plain(&from);
    ConvexLink link(&from);
    ConvexDynamicLink dynamic(&from);
    // The casts give the braced list a single element type, which the range loop needs to deduce
    // it.
    for (ConvexEdge* e :
         {&plain, static_cast<ConvexEdge*>(&link), static_cast<ConvexEdge*>(&dynamic)}) {
        e->destination = &into;
        e->minPoint = GraphPoint(0, 0, 0);
        // At 0.9 away and 0.3 up, rules 0x02 give M2, so an edge that was evaluated by mistake
        // would show it.
        e->maxPoint = GraphPoint(0.9f, 0.3f, 0);
        e->flags = 0x100;
    }
    AutoEdgeGroup group;
    EXPECT_EQ(group.word, 1);
    EXPECT_EQ(group.radius, 0.0f);
    EXPECT_EQ(group.rules, 0);
    group.AddEdge(&plain);
    group.AddEdge(&link);
    group.AddEdge(&dynamic);
    group.Update();  // no rules: nothing
    EXPECT_EQ(link.flags, 0x100u);
    group.rules = 0x02;
    group.Update();
    EXPECT_EQ(plain.flags, 0x100u);
    EXPECT_EQ(link.flags, 0x100u | kEdgeSetsM2);
    // A dynamic link is passed over like the plain edge; just the ConvexLink changes, from 0x100
    // to 0x102.
    EXPECT_EQ(dynamic.flags, 0x100u);
    // A plain group's update does nothing.
    Game_ConvexEdgePtrList plainGroup;
    plainGroup.AddEdge(&link);
    link.flags = 0;
    plainGroup.Update();
    EXPECT_EQ(link.flags, 0u);
    EXPECT_EQ(plainGroup.word, 0);
}

TEST_F(EdgeSetsTest, BulkChangesAndRemovals) {
    ConvexNode from;
    ConvexNode into;
    ConvexNode elsewhere;
    ConvexEdge a(&from);
    ConvexEdge b(&from);
    ConvexEdge c(&from);
    a.destination = &into;
    b.destination = &into;
    c.destination = &elsewhere;
    Game_ConvexEdgePtrList group;
    EXPECT_EQ(group.Next(), nullptr);
    // The edges live on the stack and the group holds pointers to them, so it must not outlive
    // them; being declared later, it is destroyed first.
    for (ConvexEdge* e : {&a, &b, &c})
        ASSERT_TRUE(group.AddEdge(e));
    EXPECT_EQ(EdgeSetsListed(group), (std::vector<ConvexEdge*>{&a, &b, &c}));

    a.flags = 0x1;
    group.SetEdgeFlags(0x40000000);
    EXPECT_EQ(a.flags, 0x40000001u);
    EXPECT_EQ(c.flags, 0x40000000u);
    // The mask may name bits an edge lacks: c never had 0x1, and clearing it there does nothing.
    group.ClearEdgeFlags(0x40000001);
    EXPECT_EQ(a.flags, 0u);
    group.SetData(9);
    EXPECT_EQ(b.data, 9u);
    group.ClearData();
    EXPECT_EQ(b.data, 0u);

    const struct {
        const char* what;
        void (*remove)(ConvexEdgePtrList*);
        std::vector<ConvexEdge*> left;
    } removals[] = {
        {"with flags 0x6", [](ConvexEdgePtrList* l) { l->RemoveEdgesWithFlags(0x6); }, {&a, &c}},
        {"with data", [](ConvexEdgePtrList* l) { l->RemoveEdgesWithData(); }, {&b}},
        {"without data", [](ConvexEdgePtrList* l) { l->RemoveEdgesWithoutData(); }, {&a, &c}},
    };
    for (const auto& r : removals) {
        // The same edges still sit in the group above, so one edge can be in several lists. Each
        // row needs a fresh list because the removal empties part of it.
        ConvexEdgePtrList list;
        for (ConvexEdge* e : {&a, &b, &c})
            list.AddTail(e);
        a.flags = 0x1;
        // One shared bit is enough for removal: 0x4 & 0x6 is 0x4, so b goes although it lacks 0x2.
        // For a and c, 0x1 and 0x8 share nothing with 0x6.
        b.flags = 0x4;
        c.flags = 0x8;
        a.data = 5;
        b.data = 0;
        c.data = 7;
        r.remove(&list);
        EXPECT_EQ(EdgeSetsListed(list), r.left) << r.what;
        EXPECT_EQ(list.Count(), int32_t(r.left.size())) << r.what;
    }

    AutoEdgeGroup autoGroup;
    autoGroup.AddEdge(&a);
    autoGroup.AddEdge(&c);
    EXPECT_TRUE(autoGroup.HoldsEdgeInto(&into));
    EXPECT_TRUE(autoGroup.HoldsEdgeInto(&elsewhere));
    // The match is on an edge's destination. Both edges start in from, yet neither leads into it.
    EXPECT_FALSE(autoGroup.HoldsEdgeInto(&from));
    EXPECT_TRUE(autoGroup.HasEdge(&a));
    // Here the edge itself is compared: b leads into the same node as a but was not added.
    EXPECT_FALSE(autoGroup.HasEdge(&b));
}

TEST_F(EdgeSetsTest, GroupNames) {
    auto* group = new AutoEdgeGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetName(), nullptr);
    group->SetName("Gate_01");
    EXPECT_STREQ(group->GetName(), "Gate_01");
    // This name needs 33 bytes with its terminator against 8 for the first, so the earlier storage
    // cannot simply be reused.
    group->SetName("A longer name than the first one");
    EXPECT_STREQ(group->GetName(), "A longer name than the first one");
    group->SetName(nullptr);
    EXPECT_EQ(group->GetName(), nullptr);
    group->SetName("Kept");
    // Deleting through the base pointer checks that the derived group is still destroyed as what
    // it is.
    Game_ConvexEdgePtrList* asGroup = group;
    delete asGroup;  // frees the name and the list nodes with the right size
    EXPECT_TRUE(pools.nav.AllReturned());
}

TEST_F(EdgeSetsTest, NewEdgeGroupJoinsTheManagersList) {
    AIManager manager;
    Game_ConvexEdgePtrList* plain = manager.NewEdgeGroup(false, 5);
    Game_ConvexEdgePtrList* automatic = manager.NewEdgeGroup(true, 2);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(automatic, nullptr);
    EXPECT_FALSE(plain->IsAuto());
    EXPECT_TRUE(automatic->IsAuto());
    // The cast is valid because this group was created with true; the plain group has no rules
    // field to read.
    EXPECT_EQ(static_cast<AutoEdgeGroup*>(automatic)->rules, 2);
    EXPECT_EQ(static_cast<AutoEdgeGroup*>(automatic)->radius, 0.0f);
    EXPECT_EQ(plain->GetName(), nullptr);
    EXPECT_EQ(manager.edgeGroups.Count(), 2);
    EXPECT_EQ(manager.edgeGroups.Head(), plain);
    EXPECT_EQ(manager.edgeGroups.Tail(), automatic);
    // Head is read again each round and the group is unlinked before it is deleted, so the list
    // does not point at freed memory.
    while (Game_ConvexEdgePtrList* g = manager.edgeGroups.Head()) {
        manager.edgeGroups.Remove(g);
        delete g;
    }
    EXPECT_TRUE(pools.nav.AllReturned());
}

}  // namespace
