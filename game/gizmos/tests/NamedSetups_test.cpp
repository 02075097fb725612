// The named level objects' AI set-ups on generated graphs: the table and its
// matching, the linking around a node, saw blades with their path
// controllers, gates, the trap door, the flap lid, the spear plug, moving
// platforms and their reset, registrations of the flagged rows, and the
// whole round through the AI manager's graph finalisation.
#include "game/gizmos/NamedSetups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/PolyPlane.h"
#include "game/ai/AIPathControl.h"
#include "game/flow/gameflow.h"
#include "game/frontend/LinkBits.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizCompound.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizmoUnlink.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/gizmos/tests/ai_graph_scene.h"
#include "game/levels/PropGroups.h"
#include "game/progress/SceneObjectStepSeams.h"

namespace {

constexpr uint32_t kNamedSetupsTestJumps = kGameLinkNoDestCheck | kGameLinkJump;

// A kind whose gizmos are plain gizmos.
class NamedSetupsTestKind : public GizmoManager {
public:
    using GizmoManager::GizmoManager;
    GizmoBase* CreateGizmo(WorldInfo*, const QoVec*, uint16_t) override { return new GizmoBase(); }
};

// A kind whose gizmos are complex gizmos.
class NamedSetupsTestComplexKind : public GizmoManager {
public:
    using GizmoManager::GizmoManager;
    GizmoBase* CreateGizmo(WorldInfo*, const QoVec*, uint16_t) override {
        return new ComplexGizmo();
    }
};

// A moving object at a point, without a shape.
struct NamedSetupsTestModel : ConvexNodeOwner {
    void GetPosition(VuVec* out) override { *out = at; }
    Geom* GetShape() override { return nullptr; }
    VuVec at = VuVecMake(0, 0, 0);
};

// A carried node whose surface is an outline of its own (its model has no
// shape).
class NamedSetupsTestRaft : public ConvexDynamicNode {
public:
    using ConvexDynamicNode::ConvexDynamicNode;
    bool IntersectSegment(const VuVec& start, const VuVec& delta, float* best) override {
        return ConvexNode::IntersectSegment(start, delta, best);
    }
    bool ProjectOnto(VuVec* point) override { return ConvexNode::ProjectOnto(point); }
};

}  // namespace

// The framework and AI pools, the class registry with the AI classes, scene
// 0's AI manager with one graph, a world whose thing manager is the scene's,
// a gizmo set of three kinds (plain, ledge, complex) and the hooks answering
// from the fixture's animation sets and models.
class NamedSetupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(scene.Open());
        QoRandResetForTests();
        world.thingManager = &scene.slot->things;
        plain = new NamedSetupsTestKind(&world, 0);
        ledges = new NamedSetupsTestKind(&world, 1);
        complexes = new NamedSetupsTestComplexKind(&world, 2);
        kinds[0].manager = plain;
        kinds[1].manager = ledges;
        kinds[2].manager = complexes;
        set.kinds = kinds;
        set.kindCount = 3;
        for (GizmoManager* m : std::initializer_list<GizmoManager*>{plain, ledges, complexes})
            m->SetGizmoSet(&set);
        GizKind_Ledge = 1;
        GizFlow_ComplexKindIndex = 2;
        current = this;
        NamedSetups_Hooks.animSet = [](GizmoBase* g) -> GameAnimSet* {
            auto found = current->animSets.find(g);
            return found == current->animSets.end() ? nullptr : found->second;
        };
        NamedSetups_Hooks.model = [](ZuboSpecial* s) -> ConvexNodeOwner* {
            auto found = current->models.find(s);
            return found == current->models.end() ? nullptr : found->second;
        };
        Game_RegisterAISettings();
        aiSys.manager = &Ai();
        world.aiSys = &aiSys;
        SceneObjectStep_Answers.frameCount = 200;  // the traps' animation objects
        FreshControllers();
    }

    void TearDown() override {
        for (GizmoManager* m : std::initializer_list<GizmoManager*>{plain, ledges, complexes})
            delete m;
        for (GameAnimSet& s : setStore)
            s.head = nullptr;  // the members belong to the fixture
        current = nullptr;
        AIPathControlSys_Destroy(static_cast<AIPathControlSys*>(world.aiPathControl));
        world.aiPathControl = nullptr;
        Game_Pool = nullptr;
        SceneObjectStepSeamsResetForTests();
        NamedSetupsResetForTests();
        QoSeamsResetForTests();
        GizDescribeResetForTests();
        GizmoUnlinkResetForTests();
        GizmoManagerResetForTests();
        QoRandResetForTests();
        scene.Close();
    }

    AIManager& Ai() { return scene.Ai(); }
    // The world's path controllers, emptied.
    void FreshControllers() {
        AIPathControlSys_Destroy(static_cast<AIPathControlSys*>(world.aiPathControl));
        world.aiPathControl = AIPathControlSys_Create();
    }
    // The world's path controllers in order.
    std::vector<AIPathController*> Controllers() {
        std::vector<AIPathController*> out;
        auto* sys = static_cast<AIPathControlSys*>(world.aiPathControl);
        for (AIPathControlEntry* e = sys ? sys->head : nullptr; e; e = e->next)
            out.push_back(e->controller);
        return out;
    }
    // The first and last open step of a controller ({0, 0} without any), and
    // whether the way is blocked while closed and nothing is set while open.
    static std::pair<int32_t, int32_t> OpenSteps(const AIPathController* c) {
        std::pair<int32_t, int32_t> r{0, 0};
        for (int32_t s = 1; c->steps && s <= c->stepBits; ++s)
            if (c->steps->GetBit(s - 1)) {
                if (!r.first)
                    r.first = s;
                r.second = s;
            }
        return r;
    }
    static bool BlocksWhileClosed(const AIPathController* c) {
        return c->openMask == 0 && c->closedMask == kConvexEdgeBlock && c->type == kPathCtlSpecial;
    }
    // The graph replaced by an empty one, the edge groups dropped.
    void FreshGraph() {
        while (Game_ConvexEdgePtrList* group = Ai().edgeGroups.Head()) {
            Ai().edgeGroups.Remove(group);
            delete group;
        }
        Ai().RemoveGraph(scene.graph);
        scene.graph = new ConvexGraph;
        Ai().AddGraph(scene.graph);
    }

    // A square of the side at height y from corner (x, z), its inside on the
    // positive side of its sides.
    ConvexNode* Square(float x, float z, float side, float y = 0.0f) {
        ConvexNode* n = scene.Rect(x, x + side, z, z + side, y);
        EXPECT_NE(n, nullptr);
        return n;
    }
    // Plain edges both ways.
    static void Join(ConvexNode* a, ConvexNode* b) {
        a->CreateEdge(VuVecMake(0, 0, 0), VuVecMake(0, 0, 1), b, 0.0f, 0);
        b->CreateEdge(VuVecMake(0, 0, 1), VuVecMake(0, 0, 0), a, 0.0f, 0);
    }
    // cols x rows squares of the side from corner (x0, z0), at height(c, r),
    // neighbours joined both ways; row by row.
    std::vector<ConvexNode*> Grid(int32_t cols, int32_t rows, float side, float x0, float z0,
                                  float (*height)(int32_t, int32_t) = nullptr) {
        std::vector<ConvexNode*> nodes;
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c)
                nodes.push_back(Square(x0 + float(c) * side, z0 + float(r) * side, side,
                                       height ? height(c, r) : 0.0f));
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c) {
                if (c + 1 < cols)
                    Join(nodes[size_t(r * cols + c)], nodes[size_t(r * cols + c + 1)]);
                if (r + 1 < rows)
                    Join(nodes[size_t(r * cols + c)], nodes[size_t((r + 1) * cols + c)]);
            }
        return nodes;
    }

    // A level object of the name.
    ZuboSpecial* Object(const char* name) {
        specials.emplace_back();
        std::snprintf(specials.back().name, sizeof specials.back().name, "%s", name);
        return &specials.back();
    }
    // A gizmo of the manager bound to a level object of that name.
    GizmoBase* Bound(GizmoManager* m, const char* gizmoName, const char* objectName, float x,
                     float y, float z, uint16_t yaw = 0) {
        const QoVec at = {x, y, z};
        GizmoBase* g = m->AddGizmo(&world, &at, yaw, 0);
        EXPECT_NE(g, nullptr);
        std::snprintf(g->name, sizeof g->name, "%s", gizmoName);
        g->levelObject = objectName ? Object(objectName) : nullptr;
        return g;
    }
    // The gizmo's animation set gets an object of that name.
    ZuboSpecial* Animate(GizmoBase* g, const char* animName) {
        GameAnimSet*& s = animSets[g];
        if (!s) {
            setStore.emplace_back();
            s = &setStore.back();
        }
        members.emplace_back();
        members.back().special = Object(animName);
        members.back().next = s->head;
        s->head = &members.back();
        return members.back().special;
    }
    // The animation object is carried by a model at the point, whose
    // dynamic node exists.
    ConvexNode* Carry(ZuboSpecial* animObject, float x, float y, float z) {
        modelStore.emplace_back();
        modelStore.back().at = VuVecMake(x, y, z);
        models[animObject] = &modelStore.back();
        return Ai().GetDynamicNodeFor(&modelStore.back());
    }

    void Link() { plain->OnSceneLinked(&Ai()); }

    Game_ConvexEdgePtrList* Group(const char* name) { return Ai().FindEdgeGroupByName(name); }
    // The edge group a controller switches, found by the name it keeps.
    Game_ConvexEdgePtrList* ControllerGroup(const AIPathController* c) {
        return AIPathController_EdgeGroup(&world, c);
    }
    static std::vector<ConvexEdge*> Edges(const Game_ConvexEdgePtrList* group) {
        std::vector<ConvexEdge*> out;
        for (auto* n = group ? group->Head() : nullptr; n; n = ConvexEdgePtrList::NodeOf(n->next))
            out.push_back(n->value);
        return out;
    }
    static ConvexLink* LinkFrom(ConvexNode* from, ConvexNode* to) {
        for (ConvexEdge* e = from->edges.Head(); e; e = e->Next())
            if (e->kind != kConvexEdgePlain && e->GetDestination() == to)
                return static_cast<ConvexLink*>(e);
        return nullptr;
    }
    int32_t RuntimeLinks() {
        int32_t n = 0;
        for (ConvexNode* node = scene.graph->FirstNode(); node; node = node->Next())
            for (ConvexEdge* e = node->edges.Head(); e; e = e->Next())
                n += e->kind != kConvexEdgePlain ? 1 : 0;
        return n;
    }
    static uint32_t Word(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }

    static inline NamedSetupsTest* current = nullptr;
    AiGraphScene scene;
    WorldInfo world{};
    AISys aiSys;
    GizmoKindEntry kinds[3] = {};
    GizmoSet set;
    NamedSetupsTestKind* plain = nullptr;
    NamedSetupsTestKind* ledges = nullptr;
    NamedSetupsTestComplexKind* complexes = nullptr;
    std::deque<ZuboSpecial> specials;
    std::deque<GameAnimObj> members;
    std::deque<GameAnimSet> setStore;
    std::deque<NamedSetupsTestModel> modelStore;
    std::map<GizmoBase*, GameAnimSet*> animSets;
    std::map<ZuboSpecial*, ConvexNodeOwner*> models;
};

// ---------------------------------------------------------------------------
// The table

TEST_F(NamedSetupsTest, TheTableAndItsMatching) {
    const struct {
        const char* object;
        const char* anim;
        bool setUp, reset;
        uint8_t flag;
    } rows[kNamedSetupRows] = {
        {"TrapSaw_ob", "TrapSawBlade", true, false, 0},
        {"TrapSaw3_ob", "TrapSawBlade3", true, false, 0},
        {"TrapSaw2_ob", "TrapSawBlade2", true, false, 0},
        {"MovingPlatform2_ob", "MovingPlatform2", true, true, 0},
        {"MovingPlatform1_ob", "MovingPlatform1", true, true, 0},
        {"Gate_ob", nullptr, true, false, 1},
        {"VarnesseGate_ob", nullptr, true, false, 1},
        {"SpearPlug_Comp", nullptr, true, false, 0},
        {"Trampa_Ob", nullptr, true, false, 0},
        {"Flap_Ob", "FlapLid", true, false, 0},
        {"WallOldArch_Ob", nullptr, true, false, 1},
        {"Wall1_Ob", nullptr, false, false, 1},
        {"Fire1A_Comp", nullptr, false, false, 1},
        {"Fire1B_Comp", nullptr, false, false, 1},
    };
    for (int32_t i = 0; i < kNamedSetupRows; ++i) {
        const NamedSetupRow& row = kNamedSetupTable[i];
        SCOPED_TRACE(rows[i].object);
        EXPECT_STREQ(row.objectName, rows[i].object);
        if (rows[i].anim)
            EXPECT_STREQ(row.animName, rows[i].anim);
        else
            EXPECT_EQ(row.animName, nullptr);
        EXPECT_EQ(row.setUp != nullptr, rows[i].setUp);
        EXPECT_EQ(row.reset != nullptr, rows[i].reset);
        EXPECT_EQ(row.flag, rows[i].flag);
        EXPECT_EQ(NamedSetups_FindRow(rows[i].object), i);
    }
    EXPECT_EQ(kNamedSetupTable[5].setUp, kNamedSetupTable[10].setUp);  // gates share theirs
    EXPECT_EQ(NamedSetups_FindRow("trapsaw_ob"), 0);
    EXPECT_EQ(NamedSetups_FindRow("FLAP_OB"), 9);
    EXPECT_EQ(NamedSetups_FindRow("TrapSaw"), -1);
    EXPECT_EQ(NamedSetups_FindRow(""), -1);
    EXPECT_EQ(NamedSetups_FindRow(nullptr), -1);
}

TEST_F(NamedSetupsTest, DirectionMasksByHeading) {
    const struct {
        uint16_t heading;
        uint32_t flap, spear;
    } cases[] = {
        {0, 13, 3},      {8192, 13, 3},  {8193, 7, 12},  {24575, 7, 12},
        {24576, 7, 3},   {24577, 14, 3}, {40960, 14, 3}, {40961, 11, 12},
        {57343, 11, 12}, {57344, 13, 3}, {65535, 13, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NamedSetups_FlapLidMask(c.heading), c.flap) << c.heading;
        EXPECT_EQ(NamedSetups_SpearPlugMask(c.heading), c.spear) << c.heading;
    }
}

TEST_F(NamedSetupsTest, TheGameRegistersItsLinkBitsOnce) {
    // After the AI start-up's three kinds, the fourteen bits in order.
    const int32_t kinds = AILinkKind_Count();
    ASSERT_EQ(kinds, 3 + 14);
    const struct {
        int32_t index;
        const char* display;
        const char* name;
        uint32_t flag;
    } rows[] = {{3, "Jump", "Jump", kGameLinkJump},
                {4, "Double Jump", "DoubleJump", kGameLinkDoubleJump},
                {10, "Ledge Move", "LedgeMove", kGameLinkLedgeMove},
                {12, "NoDestinationCheck", "NoDestCheck", kGameLinkNoDestCheck},
                {16, "For Baddies", "ForBaddies", kGameLinkForBaddies}};
    for (const auto& r : rows) {
        const AILinkKind* kind = AILinkKind_Get(r.index);
        ASSERT_NE(kind, nullptr);
        EXPECT_STREQ(kind->displayName, r.display);
        EXPECT_STREQ(kind->keyword, r.name);
        EXPECT_EQ(kind->flag, r.flag);
    }
    Game_RegisterAISettings();
    EXPECT_EQ(AILinkKind_Count(), kinds);
    EXPECT_EQ(AIGraph_GetLinkSetting(kAIGraphJumpLinkFlags), kGameLinkJump);
    EXPECT_EQ(AIGraph_GetLinkSetting(kAIGraphDoubleJumpLinkFlags), kGameLinkDoubleJump);
    EXPECT_EQ(AIGraph_GetLinkSetting(kAIGraphHighJumpLinkFlags), kGameLinkHighJump);
    EXPECT_EQ(AIGraph_GetLinkSetting(kAIGraphBigJumpLinkFlags), kGameLinkBigJump);
    EXPECT_EQ(AIGraph_GetLinkSetting(kAIGraphExclusiveLinkMaskA), 0x1000u);
    EXPECT_EQ(AIGraph_GetLinkSetting(kAIGraphExclusiveLinkMaskB), 0x2000u);
    EXPECT_EQ(AIGraph_GetLinkSetting(kAIGraphExclusiveLinkMaskC), 0u);
    EXPECT_FLOAT_EQ(AIGraph_GetDoubleJumpHeight(), 1.2f);
    EXPECT_FLOAT_EQ(AIGraph_GetHighJumpHeight(), 1.24f);
}

// ---------------------------------------------------------------------------
// Linking around a node

TEST_F(NamedSetupsTest, LinkAroundLinksEachWayOnceWithItsFields) {
    // 5 x 5 squares of 0.4; the centre square's centre is (0, 0, 0).
    std::vector<ConvexNode*> nodes = Grid(5, 5, 0.4f, -1.0f, -1.0f);
    ConvexNode* centre = nodes[12];
    GizmoBase* g = Bound(plain, "Hub", nullptr, 0, 0, 0);
    Game_ConvexEdgePtrList* group = nullptr;
    NamedObject_LinkAround(&Ai(), g, &group, centre, 0.5f, 0.5f, 0.4f, 2, 0.3f, 0.2f, 0x10, 0x20,
                           nullptr, false, 1.0f, 0xF, 1);
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->GetName(), "Hub");
    // +z, -z, +x, -x: the neighbours at row ±1 and column ±1.
    const std::vector<ConvexEdge*> listed = Edges(group);
    ASSERT_EQ(listed.size(), 8u);
    for (ConvexNode* b : {nodes[17], nodes[7], nodes[13], nodes[11]}) {
        ConvexLink* down = LinkFrom(centre, b);
        ConvexLink* up = LinkFrom(b, centre);
        ASSERT_NE(down, nullptr);
        ASSERT_NE(up, nullptr);
        EXPECT_EQ(down->flags, 0x20u);
        EXPECT_EQ(up->flags, 0x10u);
        EXPECT_FLOAT_EQ(down->cost, 0.05f);
        EXPECT_EQ(down->rootRadius, 0.3f);
        EXPECT_EQ(down->destRadius, 0.2f);
        EXPECT_EQ(up->rootRadius, 0.2f);
        EXPECT_EQ(up->destRadius, 0.3f);
        EXPECT_EQ(down->data, Word(g));
        EXPECT_EQ(up->data, Word(g));
        EXPECT_NEAR(down->minPoint.x, 0.0f, 1e-5f);  // from the node's centre
        EXPECT_NEAR(down->maxPoint.y, 0.0f, 1e-5f);  // the probe projected onto the node
    }
    EXPECT_EQ(LinkFrom(centre, nodes[22]), nullptr);  // max links 1: row +2 is not reached
    // Again with the same group: every node already has an edge into it.
    NamedObject_LinkAround(&Ai(), g, &group, centre, 0.5f, 0.5f, 0.4f, 2, 0.3f, 0.2f, 0x10, 0x20,
                           nullptr, false, 1.0f, 0xF, 1);
    EXPECT_EQ(Edges(group).size(), 8u);
}

TEST_F(NamedSetupsTest, LinkAroundCases) {
    const struct {
        const char* what;
        float step;
        int32_t count, maxLinks;
        uint32_t mask;
        float lowerBy;  // the +x neighbours lie this much lower
        float maxClimb;
        int32_t links;  // listed in the group
    } cases[] = {
        {"a step that stays on the node", 0.05f, 3, 3, 0xF, 0.0f, 1.0f, 0},
        {"one way only", 0.4f, 1, 1, 0x4, 0.0f, 1.0f, 2},
        {"two nodes a way, the third not reached", 0.4f, 3, 2, 0x4, 0.0f, 1.0f, 4},
        {"one node reached twice is linked once", 0.2f, 2, 2, 0x4, 0.0f, 1.0f, 2},
        {"too low to climb back", 0.4f, 1, 1, 0x4, 0.5f, 0.5f, 1},
        {"just low enough to climb back", 0.4f, 1, 1, 0x4, 0.49f, 0.5f, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FreshGraph();
        static float lowered;
        lowered = c.lowerBy;
        std::vector<ConvexNode*> row = Grid(4, 1, 0.4f, -0.2f, -0.2f, [](int32_t col, int32_t) {
            return col > 0 ? -lowered : 0.0f;
        });
        GizmoBase* g = Bound(plain, "Row", nullptr, 0, 0, 0);
        Game_ConvexEdgePtrList* group = nullptr;
        NamedObject_LinkAround(&Ai(), g, &group, row[0], 1.0f, 1.0f, c.step, c.count, 0.1f, 0.1f, 1,
                               2, nullptr, false, c.maxClimb, c.mask, c.maxLinks);
        EXPECT_EQ(int32_t(Edges(group).size()), c.links);
        for (ConvexEdge* e : Edges(group))
            EXPECT_NE(e->GetDestination(), e->owner);  // never to itself
        plain->RemoveGizmo(g, 0);
    }
}

TEST_F(NamedSetupsTest, LinkAroundCountsButSkipsACarriedNode) {
    // Along +x: the start square, a raft carried by a model, another square.
    ConvexNode* start = Square(-0.2f, -0.2f, 0.4f);
    NamedSetupsTestModel model;
    model.at = VuVecMake(0.4f, 0.0f, 0.0f);
    auto* raft = new NamedSetupsTestRaft(scene.graph, &model);
    const VuVec deck[4] = {VuVecMake(0.2f, 0, -0.2f), VuVecMake(0.2f, 0, 0.2f),
                           VuVecMake(0.6f, 0, 0.2f), VuVecMake(0.6f, 0, -0.2f)};
    ASSERT_TRUE(raft->SetVerticesFromArray(deck, 4));
    ConvexNode* beyond = Square(0.6f, -0.2f, 0.4f);
    GizmoBase* g = Bound(plain, "Ferry", nullptr, 0, 0, 0);
    for (const int32_t maxLinks : {1, 2}) {
        SCOPED_TRACE(maxLinks);
        Game_ConvexEdgePtrList* group = nullptr;
        NamedObject_LinkAround(&Ai(), g, &group, start, 1.0f, 1.0f, 0.4f, 2, 0.1f, 0.1f, 1, 1,
                               nullptr, false, 1.0f, 0x4, maxLinks);
        // The raft counts as found; only a second find reaches beyond it.
        EXPECT_EQ(LinkFrom(start, raft), nullptr);
        EXPECT_EQ(Edges(group).size(), maxLinks == 1 ? 0u : 2u);
        EXPECT_EQ(LinkFrom(start, beyond) != nullptr, maxLinks == 2);
    }
}

// ---------------------------------------------------------------------------
// Saw blades

TEST_F(NamedSetupsTest, SawBladeLinksAcrossItsBladeAndMakesItsController) {
    // Two squares split along x = 0 (and z = 0 for the turned blade).
    Grid(2, 2, 1.0f, -1.0f, -1.0f);
    NamedSetups_SetStandardHeight(0.9f);
    GizmoBase* saw = Bound(plain, "Saw", "trapsaw_ob", 0, 0, 0);  // names ignore case
    ZuboSpecial* blade = Animate(saw, "TrapSawBlade");
    GizmoBase* bare = Bound(plain, "Bare", "TrapSaw_ob", 0, 0, 0);
    Link();
    Game_ConvexEdgePtrList* group = Group("Saw");
    ASSERT_NE(group, nullptr);
    const std::vector<ConvexEdge*> links = Edges(group);
    ASSERT_EQ(links.size(), 2u);
    auto* first = static_cast<ConvexLink*>(links[0]);
    EXPECT_FLOAT_EQ(first->minPoint.x, 0.4f);  // P+ = (0.4, h, 0.4) projected down
    EXPECT_FLOAT_EQ(first->minPoint.y, 0.0f);
    EXPECT_FLOAT_EQ(first->minPoint.z, 0.4f);
    EXPECT_FLOAT_EQ(first->maxPoint.x, -0.4f);
    EXPECT_EQ(first->rootRadius, 0.1f);
    EXPECT_EQ(first->flags, 0u);
    EXPECT_EQ(first->cost, 0.0f);
    EXPECT_EQ(first->data, Word(saw));
    EXPECT_EQ(links[1]->GetDestination(), first->owner);
    // One controller, for the blade with an animation object.
    ASSERT_EQ(Controllers().size(), 1u);
    const AIPathController* c = Controllers()[0];
    EXPECT_EQ(ControllerGroup(c), group);
    EXPECT_EQ(c->object, blade);
    EXPECT_TRUE(BlocksWhileClosed(c));
    EXPECT_EQ(OpenSteps(c), std::make_pair(80, 160));
    EXPECT_EQ(Edges(Group("Bare")).size(), 2u);
    (void)bare;
}

TEST_F(NamedSetupsTest, SawBladesTurnWithTheirHeading) {
    // Squares split along z = 0 only: a blade at heading 0 has both points
    // on z = 0.4, one turned a quarter has them on either side.
    Grid(1, 2, 1.0f, -0.5f, -1.0f);
    Bound(plain, "Ahead", "TrapSaw_ob", 0, 0, 0, 0);
    Bound(plain, "Turned", "TrapSaw_ob", 0, 0, 0, 16384);
    Link();
    EXPECT_EQ(Edges(Group("Ahead")).size(), 0u);  // one node: no link to itself
    const std::vector<ConvexEdge*> turned = Edges(Group("Turned"));
    ASSERT_EQ(turned.size(), 2u);
    EXPECT_NEAR(static_cast<ConvexLink*>(turned[0])->minPoint.x, 0.4f, 1e-5f);
    EXPECT_NEAR(static_cast<ConvexLink*>(turned[0])->minPoint.z, -0.4f, 1e-5f);
    EXPECT_EQ(Controllers().size(), 0u);  // no animation objects
}

TEST_F(NamedSetupsTest, SawBladeAcrossAndDoubleSawBlade) {
    Grid(2, 2, 2.0f, -2.0f, -2.0f);  // split along x = 0 and z = 0
    GizmoBase* across = Bound(plain, "Across", "TrapSaw3_ob", 0.5f, 0, 0);
    ZuboSpecial* blade3 = Animate(across, "TrapSawBlade3");
    GizmoBase* twin = Bound(plain, "Twin", "TrapSaw2_ob", 0, 0, 0);
    ZuboSpecial* blade2 = Animate(twin, "TrapSawBlade2");
    Link();

    const std::vector<ConvexEdge*> a = Edges(Group("Across"));
    ASSERT_EQ(a.size(), 2u);
    auto* l = static_cast<ConvexLink*>(a[0]);
    EXPECT_FLOAT_EQ(l->minPoint.z, 0.4f);
    EXPECT_FLOAT_EQ(l->maxPoint.z, -0.4f);
    EXPECT_EQ(l->rootRadius, 0.01f);
    EXPECT_EQ(l->flags, kNamedSetupsTestJumps);

    // Pair a at x = 0.1 ((0 - 0.2) x 1.25 x -0.4), pair b at x = -0.4.
    const std::vector<ConvexEdge*> pa = Edges(Group("Twin_a"));
    const std::vector<ConvexEdge*> pb = Edges(Group("Twin_b"));
    ASSERT_EQ(pa.size(), 2u);
    ASSERT_EQ(pb.size(), 2u);
    EXPECT_NEAR(static_cast<ConvexLink*>(pa[0])->minPoint.x, 0.1f, 1e-5f);
    EXPECT_NEAR(static_cast<ConvexLink*>(pb[0])->minPoint.x, -0.4f, 1e-5f);
    EXPECT_EQ(pa[0]->flags, kNamedSetupsTestJumps);

    ASSERT_EQ(Controllers().size(), 3u);
    const AIPathController* c0 = Controllers()[0];
    EXPECT_EQ(c0->object, blade3);
    EXPECT_EQ(OpenSteps(c0), std::make_pair(66, 90));
    const AIPathController* ca = Controllers()[1];
    const AIPathController* cb = Controllers()[2];
    EXPECT_EQ(ControllerGroup(ca), Group("Twin_a"));
    EXPECT_EQ(ca->object, blade2);
    EXPECT_EQ(OpenSteps(ca), std::make_pair(4, 24));
    for (const AIPathController* c : Controllers())
        EXPECT_TRUE(BlocksWhileClosed(c));
    EXPECT_EQ(ControllerGroup(cb), Group("Twin_b"));
    EXPECT_EQ(OpenSteps(cb), std::make_pair(66, 90));
}

// ---------------------------------------------------------------------------
// Gates

TEST_F(NamedSetupsTest, GateBlocksThePlainEdgesAndLinksItsSides) {
    static float sideHeight;
    const struct {
        const char* what;
        float rise;  // of the far side
        bool oneNode;
        bool changed;
    } cases[] = {
        {"level sides", 0.0f, false, true},
        {"sides 0.04 apart", 0.04f, false, true},
        {"sides 0.05 apart", 0.05f, false, false},
        {"both sides on one node", 0.0f, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FreshGraph();
        sideHeight = c.rise;
        // Three rows of 0.5 along z: t (z < -0.25), r, o (z > 0.25); a
        // fourth square beside r.
        std::vector<ConvexNode*> nodes;
        if (c.oneNode)
            nodes = {Square(-1, -1, 2), nullptr, nullptr, nullptr};
        else
            nodes = Grid(1, 3, 0.5f, -0.25f, -0.75f,
                         [](int32_t, int32_t r) { return r == 2 ? sideHeight : 0.0f; });
        if (!c.oneNode) {
            nodes.push_back(Square(0.25f, -0.25f, 0.5f));
            Join(nodes[1], nodes[3]);
        }
        GizmoBase* gate = Bound(plain, "Gate", "Gate_ob", 0, 0, 0);
        Link();
        EXPECT_EQ(NamedSetups_RowOf(gate), 5);  // registered whatever it linked
        int32_t blocked = 0, plainEdges = 0;
        for (ConvexNode* n = scene.graph->FirstNode(); n; n = n->Next())
            for (ConvexEdge* e = n->edges.Head(); e; e = e->Next())
                if (e->kind == kConvexEdgePlain) {
                    plainEdges++;
                    blocked += (e->flags & kConvexEdgePermBlock) ? 1 : 0;
                }
        if (c.changed) {
            EXPECT_EQ(blocked, 4);  // t-r and r-o both ways; r to the fourth square stays open
            EXPECT_EQ(plainEdges, 6);
            ConvexLink* across = LinkFrom(nodes[2], nodes[0]);
            ASSERT_NE(across, nullptr);
            EXPECT_NE(LinkFrom(nodes[0], nodes[2]), nullptr);
            EXPECT_EQ(across->rootRadius, 0.08f);
            EXPECT_EQ(across->flags, 0u);
            EXPECT_EQ(across->data, 0u);
            EXPECT_EQ(RuntimeLinks(), 2);
        } else {
            EXPECT_EQ(blocked, 0);
            EXPECT_EQ(RuntimeLinks(), 0);
        }
        plain->RemoveGizmo(gate, 0);
        EXPECT_EQ(NamedSetups_RowOf(gate), -1);  // a removed gizmo is forgotten
    }
}

TEST_F(NamedSetupsTest, FlaggedRowsRegisterOnceAndOnlyTheirGizmos) {
    GizmoBase* wall = Bound(plain, "Wall", "wall1_ob", 0, 0, 0);
    GizmoBase* fire = Bound(plain, "Fire", "Fire1B_Comp", 0, 0, 0);
    GizmoBase* arch = Bound(plain, "Arch", "WallOldArch_Ob", 0, 0, 0);  // no graph: nothing found
    Bound(plain, "Saw", "TrapSaw_ob", 0, 0, 0);
    Bound(plain, "Loose", nullptr, 0, 0, 0);
    GizmoBase* other = Bound(ledges, "Ledge", "Gate_ob", 0, 0, 0);  // another manager's
    Link();
    Link();  // linked again: no second registration
    ASSERT_EQ(NamedSetups_EntryCount(), 3);
    EXPECT_EQ(NamedSetups_RowOf(wall), 11);
    EXPECT_EQ(NamedSetups_RowOf(fire), 13);
    EXPECT_EQ(NamedSetups_RowOf(arch), 10);
    EXPECT_EQ(NamedSetups_RowOf(other), -1);
    ledges->OnSceneLinked(&Ai());
    EXPECT_EQ(NamedSetups_RowOf(other), 5);
    // Events without an AI manager do nothing.
    plain->OnSceneLinked(nullptr);
    EXPECT_EQ(NamedSetups_EntryCount(), 4);
    delete ledges;  // its gizmos go with it
    ledges = nullptr;
    kinds[1].manager = nullptr;
    EXPECT_EQ(NamedSetups_EntryCount(), 3);
    EXPECT_EQ(NamedSetups_EntryAt(3), nullptr);
}

// ---------------------------------------------------------------------------
// The trap door and the flap lid

TEST_F(NamedSetupsTest, TrapDoorLinksAllFourWays) {
    std::vector<ConvexNode*> nodes = Grid(3, 3, 0.4f, -0.6f, -0.6f);
    Bound(plain, "Door", "Trampa_Ob", 0, 0, 0);
    Link();
    const std::vector<ConvexEdge*> links = Edges(Group("Door"));
    EXPECT_EQ(links.size(), 8u);
    for (ConvexNode* b : {nodes[1], nodes[3], nodes[5], nodes[7]}) {
        ConvexLink* l = LinkFrom(nodes[4], b);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->flags, kNamedSetupsTestJumps);
        EXPECT_EQ(l->rootRadius, 0.1f);
    }
}

TEST_F(NamedSetupsTest, FlapLidLeavesOutTheSideBehindIt) {
    const struct {
        uint16_t heading;
        int32_t behind;  // the neighbour (row-major index in the 5 x 5 grid) left out
    } cases[] = {{0, 7}, {16384, 11}, {32768, 17}, {49152, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        FreshGraph();
        FreshControllers();
        // 0.4 squares, the centre one a pit 0.3 below the others. The gizmo
        // stands so that F = position + R(0, 0, 0.2) is the pit's centre.
        std::vector<ConvexNode*> nodes = Grid(5, 5, 0.4f, -1.0f, -1.0f, [](int32_t col, int32_t r) {
            return col == 2 && r == 2 ? 0.0f : 0.3f;
        });
        const float s = std::sin(float(c.heading) * 6.2831853f / 65536.0f);
        const float k = std::cos(float(c.heading) * 6.2831853f / 65536.0f);
        GizmoBase* flap = Bound(plain, "Flap", "Flap_Ob", -0.2f * s, 0, -0.2f * k, c.heading);
        ZuboSpecial* lid = Animate(flap, "FlapLid");
        Link();
        const std::vector<ConvexEdge*> links = Edges(Group("Flap"));
        EXPECT_EQ(links.size(), 6u);
        ConvexNode* centre = nodes[12];
        for (int32_t b : {7, 11, 13, 17})
            EXPECT_EQ(LinkFrom(centre, nodes[size_t(b)]) != nullptr, b != c.behind) << b;
        // The origin is F raised by 0.35.
        ASSERT_FALSE(links.empty());
        EXPECT_NEAR(static_cast<ConvexLink*>(links[0])->GetDestination() == centre
                        ? links[0]->maxPoint.y
                        : links[0]->minPoint.y,
                    0.35f, 1e-5f);
        ASSERT_EQ(Controllers().size(), 1u);
        EXPECT_EQ(Controllers()[0]->object, lid);
        EXPECT_EQ(ControllerGroup(Controllers()[0]), Group("Flap"));
        EXPECT_EQ(OpenSteps(Controllers()[0]), std::make_pair(15, 16));
        plain->RemoveGizmo(flap, 0);
    }
}

// ---------------------------------------------------------------------------
// The spear plug

TEST_F(NamedSetupsTest, SpearPlugLinksItsLedgeToTheLedgesInReach) {
    // The plug's ledge stands on the middle of a 1 x 1 square; other ledges
    // on squares apart from it.
    ConvexNode* home = Square(-0.5f, -0.5f, 1.0f);
    ConvexNode* nearSquare = Square(0.6f, -0.5f, 1.0f, 0.2f);  // 0.8 beyond, 0.2 up
    ConvexNode* farSquare = Square(3.0f, -0.5f, 1.0f);         // out of reach
    ConvexNode* besideSquare = Square(-0.5f, 0.6f, 1.0f);      // for the ledge's own probes
    GizmoBase* plug = Bound(complexes, "Plug", "SpearPlug_Comp", 0, 0, 0);
    ComplexGizmo* complex = ComplexGizmo_From(plug);
    ASSERT_NE(complex, nullptr);
    GizmoBase* source = Bound(ledges, "SpearPlugLedge", nullptr, 0, 0, 0);
    GizmoBase* ledge = Bound(ledges, "PlugLedge1", nullptr, 0, 0, 0);
    ledge->templateGizmo = source;
    complex->members.AddTail(ledge);
    GizmoBase* nearLedge = Bound(ledges, "NearLedge", nullptr, 1.0f, 0.2f, 0);
    Bound(ledges, "FarLedge", nullptr, 3.5f, 0, 0);
    Bound(plain, "NotALedge", nullptr, 1.0f, 0.2f, 0.0f);
    for (const char* name : {"NearLedge", "FarLedge", "NotALedge", "PlugLedge1", "Nothing"})
        ASSERT_NE(Ai().AddLocator(VuVecMake(0, 0, 0), 0.25f, 0, 0, name, 0), nullptr);
    complexes->OnSceneLinked(&Ai());

    Game_ConvexEdgePtrList* group = Group("PlugLedge1");
    ASSERT_NE(group, nullptr);
    ConvexLink* jump = LinkFrom(home, nearSquare);
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->flags, kGameLinkLedgeMove | kGameLinkJump);
    EXPECT_EQ(jump->data, Word(plug));
    EXPECT_FLOAT_EQ(jump->maxPoint.x, nearLedge->position.x);
    EXPECT_EQ(LinkFrom(home, farSquare), nullptr);
    // Heading 0: the mask is +z and -z, so the square beside it in +z is
    // linked both ways, the near square (+x) only by the jump.
    EXPECT_NE(LinkFrom(home, besideSquare), nullptr);
    EXPECT_NE(LinkFrom(besideSquare, home), nullptr);
    EXPECT_EQ(LinkFrom(nearSquare, home), nullptr);
    EXPECT_EQ(Edges(group).size(), 3u);

    // A plain gizmo with the name is no complex gizmo: nothing.
    Bound(plain, "PlugToo", "SpearPlug_Comp", 0, 0, 0);
    const int32_t before = RuntimeLinks();
    Link();
    EXPECT_EQ(RuntimeLinks(), before);
}

// ---------------------------------------------------------------------------
// Moving platforms

TEST_F(NamedSetupsTest, SquarePlatformLinksItsObjectLinksAroundAndItsNeighbours) {
    // Ground 0.6 below the platforms, in 0.467 squares around them.
    Grid(9, 9, 0.467f, -2.1f, -2.1f, [](int32_t, int32_t) { return -0.6f; });
    GizmoBase* p = Bound(plain, "Lift", "MovingPlatform2_ob", 0, 0, 0);
    ConvexNode* node = Carry(Animate(p, "MovingPlatform2"), 0, 0, 0);
    ASSERT_NE(node, nullptr);
    GizmoBase* nearOne = Bound(plain, "Near", "MovingPlatform2_ob", 1.5f, 0, 0);
    ConvexNode* nearNode = Carry(Animate(nearOne, "MovingPlatform2"), 1.5f, 0, 0);
    GizmoBase* farOne = Bound(plain, "Far", "MovingPlatform2_ob", 1.6f, 0, 0);
    ConvexNode* farNode = Carry(Animate(farOne, "MovingPlatform2"), 0, 0, 1.6f);
    Link();

    // Eight object links, attached and ending on the platform: +z twice,
    // +x and -z once, -x none.
    std::vector<std::pair<bool, std::pair<float, float>>> sides;
    for (ConvexGraph* g = Ai().graphs.Head(); g; g = g->Next())
        for (ConvexNode* n = g->FirstNode(); n; n = n->Next())
            for (ConvexEdge* e = n->edges.Head(); e; e = e->Next())
                if (e->kind == kConvexEdgeDynamicLink && e->data == Word(p)) {
                    auto* d = static_cast<ConvexDynamicLink*>(e);
                    EXPECT_EQ(d->flags & kGameLinkJump, kGameLinkJump);
                    sides.push_back({d->rootIsDynamic != 0, {d->offset.x, d->offset.z}});
                }
    ASSERT_EQ(sides.size(), 8u);
    const std::vector<std::pair<std::pair<float, float>, int32_t>> kTimes = {
        {{0.0f, 0.4f}, 2}, {{0.4f, 0.0f}, 1}, {{0.0f, -0.4f}, 1}, {{-0.4f, 0.0f}, 0}};
    for (const bool attach : {true, false})
        for (const auto& [side, times] : kTimes)
            EXPECT_EQ(std::count(sides.begin(), sides.end(), std::make_pair(attach, side)), times)
                << attach << " " << side.first << " " << side.second;

    Game_ConvexEdgePtrList* group = Group("Lift");
    ASSERT_NE(group, nullptr);
    ConvexLink* toNear = LinkFrom(node, nearNode);
    ASSERT_NE(toNear, nullptr);  // 1.5 apart
    EXPECT_EQ(toNear->flags, kGameLinkDoubleJump | kGameLinkJump);
    EXPECT_EQ(toNear->rootRadius, 0.175f);
    EXPECT_EQ(LinkFrom(node, farNode), nullptr);  // 1.6 apart
    // Around: links down to the ground below, none into a node twice.
    int32_t around = 0;
    std::vector<ConvexNode*> into;
    for (ConvexEdge* e : Edges(group)) {
        EXPECT_EQ(e->flags, kGameLinkDoubleJump | kGameLinkJump);
        if (e->owner == node && e->GetDestination() != nearNode) {
            around++;
            EXPECT_EQ(std::count(into.begin(), into.end(), e->GetDestination()), 0);
            into.push_back(e->GetDestination());
        }
    }
    EXPECT_EQ(around, 8);  // two a way, four ways
}

TEST_F(NamedSetupsTest, LongPlatformsMeasureAlongTheirLength) {
    // A long platform at the origin heading 0 runs to (0.61, 0, 0). A square
    // one at (2.0, 0, 0) is 2.0 from its centre but 1.39 from its end.
    GizmoBase* longOne = Bound(plain, "Long", "MovingPlatform1_ob", 0, 0, 0);
    ConvexNode* longNode = Carry(Animate(longOne, "MovingPlatform1"), 0, 0, 0);
    GizmoBase* square = Bound(plain, "Square", "MovingPlatform2_ob", 2.0f, 0, 0);
    ConvexNode* squareNode = Carry(Animate(square, "MovingPlatform2"), 2.0f, 0, 0);
    // Another long one at (0, 0, 1.6) heading 0: its nearest point is 1.6
    // away; turned a quarter it would run away along -z.
    GizmoBase* parallel = Bound(plain, "Parallel", "MovingPlatform1_ob", 0.3f, 0, 1.5f);
    ConvexNode* parallelNode = Carry(Animate(parallel, "MovingPlatform1"), 0.3f, 0, 1.5f);
    Link();

    EXPECT_NE(LinkFrom(longNode, squareNode), nullptr);      // segment to point
    EXPECT_NE(LinkFrom(squareNode, longNode), nullptr);      // point to segment
    EXPECT_NE(LinkFrom(longNode, parallelNode), nullptr);    // segment to segment, 1.5 apart
    EXPECT_EQ(LinkFrom(squareNode, parallelNode), nullptr);  // 2.1 from the point

    // The long platform's group is an automatic double-jump group with no
    // name.
    Game_ConvexEdgePtrList* group = nullptr;
    for (Game_ConvexEdgePtrList* g = Ai().edgeGroups.Head(); g; g = g->Next())
        for (ConvexEdge* e : Edges(g))
            if (e->owner == longNode && e->GetDestination() == squareNode)
                group = g;
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsAuto());
    EXPECT_EQ(static_cast<AutoEdgeGroup*>(group)->rules, kAutoEdgeDoubleJump);
    EXPECT_EQ(group->GetName(), nullptr);
}

TEST_F(NamedSetupsTest, PlatformsWithoutAnimationObjectOrNodeGetNothing) {
    Grid(3, 3, 0.467f, -0.7f, -0.7f, [](int32_t, int32_t) { return -0.6f; });
    Bound(plain, "NoAnim", "MovingPlatform2_ob", 0, 0, 0);
    GizmoBase* noModel = Bound(plain, "NoModel", "MovingPlatform1_ob", 0, 0, 0);
    Animate(noModel, "MovingPlatform1");
    GizmoBase* wrongName = Bound(plain, "WrongName", "MovingPlatform2_ob", 0, 0, 0);
    Carry(Animate(wrongName, "MovingPlatform1"), 0, 0, 0);  // the row asks for ...2
    Link();
    EXPECT_EQ(RuntimeLinks(), 0);
    EXPECT_EQ(Ai().edgeGroups.Head(), nullptr);
}

TEST_F(NamedSetupsTest, PlatformResetMakesTheDynamicNodeAgain) {
    GizmoBase* p = Bound(plain, "Lift", "MovingPlatform1_ob", 0, 0, 0);
    ZuboSpecial* anim = Animate(p, "MovingPlatform1");
    NamedSetupsTestModel model;
    models[anim] = &model;
    Bound(plain, "Other", "TrapSaw_ob", 0, 0, 0);  // no reset
    EXPECT_EQ(Ai().FindNodeByOwner(&model), nullptr);
    plain->OnSceneReset(&Ai());
    ConvexDynamicNode* made = Ai().FindNodeByOwner(&model);
    ASSERT_NE(made, nullptr);
    plain->OnSceneReset(&Ai());
    EXPECT_EQ(Ai().FindNodeByOwner(&model), made);  // the existing one is kept
    EXPECT_EQ(scene.graph->dynamicNodes.Count(), 1);
    plain->OnSceneReset(nullptr);
}

// ---------------------------------------------------------------------------
// Through the AI manager

TEST_F(NamedSetupsTest, EveryFinalisationLinksAnewFromACleanGraph) {
    Grid(2, 2, 1.0f, -1.0f, -1.0f);
    Bound(plain, "Saw", "TrapSaw_ob", 0, 0, 0);
    Bound(plain, "Door", "Trampa_Ob", 0.5f, 0, 0.5f);
    GizmoBase* p = Bound(plain, "Lift", "MovingPlatform2_ob", 0, 2, 0);
    NamedSetupsTestModel model;
    model.at = VuVecMake(-0.5f, 0.5f, -0.5f);
    models[Animate(p, "MovingPlatform2")] = &model;
    Ai().FinaliseGraph(scene.graph);
    // The reset made the platform's node before the link-up used it.
    ASSERT_NE(Ai().FindNodeByOwner(&model), nullptr);
    ASSERT_NE(Group("Saw"), nullptr);
    ASSERT_NE(Group("Door"), nullptr);
    ASSERT_NE(Group("Lift"), nullptr);
    const int32_t links = RuntimeLinks();
    const size_t sawLinks = Edges(Group("Saw")).size();
    EXPECT_EQ(sawLinks, 2u);
    EXPECT_GT(links, 2);
    Ai().FinaliseGraph(scene.graph);
    EXPECT_EQ(RuntimeLinks(), links);
    EXPECT_EQ(Edges(Group("Saw")).size(), sawLinks);
    int32_t groups = 0;
    for (Game_ConvexEdgePtrList* g = Ai().edgeGroups.Head(); g; g = g->Next())
        groups++;
    EXPECT_EQ(groups, 3);
}
