// The property accessors and property lists of the graph classes, outlines
// and groupers: what each property reads and writes, and scenes written and
// read back through the level editor's own layer files.
#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/NavEdCommon.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavEdRefs.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/tests/edkit.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_graphRefsWarnings;

std::string GraphRefsBytes(const void* data, size_t size) {
    return std::string(static_cast<const char*>(data), size);
}
std::string GraphRefsI32(int32_t v) { return GraphRefsBytes(&v, 4); }
std::string GraphRefsI16(int16_t v) { return GraphRefsBytes(&v, 2); }
std::string GraphRefsF32(float v) { return GraphRefsBytes(&v, 4); }
std::string GraphRefsStr(const char* s) {
    return GraphRefsI32(int32_t(std::strlen(s) + 1)) + GraphRefsBytes(s, std::strlen(s) + 1);
}

int32_t GraphRefsCount(const std::string& haystack, const std::string& needle) {
    int32_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

struct GraphRefsTest : GraphTest {
    void SetUp() override {
        GraphTest::SetUp();
        ASSERT_TRUE(classes.Take());
        ASSERT_NE(Placeable::RegisterClass(), nullptr);
        ASSERT_TRUE(RegisterAIEditorClasses(&pools.nav.pool));
        g_graphRefsWarnings.clear();
        QoSetWarningHook([](const char* line) { g_graphRefsWarnings.emplace_back(line); });
    }
    void TearDown() override {
        QoSetWarningHook(nullptr);
        classes.Give();
        GraphTest::TearDown();
    }

    static EdRef* Ref(const char* className, const char* name) { return EdKitRef(className, name); }
    static int32_t Int(const char* className, const char* name, void* object) {
        int32_t v = -12345;
        Ref(className, name)->GetValue(object, 0, &v, 4);
        return v;
    }
    static void SetInt(const char* className, const char* name, void* object, int32_t v) {
        Ref(className, name)->SetValue(object, 0, &v, 4);
    }
    static VuVec Vec(const char* className, const char* name, void* object) {
        float v[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        Ref(className, name)->GetValue(object, 0, v, 16);
        return GraphPoint(v[0], v[1], v[2], v[3]);
    }
    static void SetVec(const char* className, const char* name, void* object, VuVec v) {
        const float xyzw[4] = {v.x, v.y, v.z, v.w};
        Ref(className, name)->SetValue(object, 0, xyzw, 16);
    }

    static ConvexGraph* NewGraph(int32_t slot) {
        ObjectCreateArgs args{1, slot};
        return static_cast<ConvexGraph*>(
            NavEd_Create(ConvexGraphHelper::Instance(), &args, nullptr));
    }
    static ConvexNode* NewNode(ConvexGraph* graph, std::initializer_list<VuVec> corners) {
        std::vector<VuVec> points(corners);
        CMList<VuVec*> list;
        for (VuVec& p : points)
            list.AddTail(&p);
        return graph->CreateNode(list);
    }
    static Grouper* NewGrouper(int32_t slot) {
        ObjectCreateArgs args{1, slot};
        return NavEd_As<Grouper>(NavEd_Create(GrouperHelper::Instance(), &args, nullptr));
    }

    EdClassesKit classes;
};

#define GRAPH_REFS_EXPECT_VEC(v, ex, ey, ez)      \
    do {                                          \
        const VuVec graphRefsV = (v);             \
        EXPECT_FLOAT_EQ(graphRefsV.x, float(ex)); \
        EXPECT_FLOAT_EQ(graphRefsV.y, float(ey)); \
        EXPECT_FLOAT_EQ(graphRefsV.z, float(ez)); \
    } while (0)

// Every property as registered: its type, display name, binding (accessor
// number or plain field), size word and flag word are part of the files.
TEST_F(GraphRefsTest, PropertyListsAreRegisteredAsTheFilesDescribeThem) {
    constexpr int32_t kPlain = 0;  // a field of the object
    constexpr uint32_t kArray = kEdRefArray;
    constexpr uint32_t kClass = kEdRefClassTyped;
    struct Row {
        const char* type;
        const char* name;
        int32_t id;
        int32_t size;
        uint32_t flags;
    };
    const struct {
        const char* className;
        std::vector<Row> rows;
    } classes[] = {
        {"ConvexEdge",
         {{"Vec3", "Min", 1, 0, 0x00800000u},
          {"Vec3", "Max", 2, 0, 0x00800000u},
          {"Float", "Cost", 3, 0, 0},
          {"Int", "Destination Save Index", 5, 0, 0x20800000u},
          {"Int", "Destination Node ID", 4, 0, 0x10800000u},
          {"Int", "Flags", kPlain, 0, 0x00800000u},
          {"Float", "Min Extent", kPlain, 0, 0},
          {"Float", "Max Extent", kPlain, 0, 0},
          {"Int", "Attributes", kPlain, 0, 0x1u},
          {"Int", "Data", kPlain, 0, 0x20000000u}}},
        {"ConvexLink",
         {{"ConvexEdge", "Convex Edge", kPlain, 0, kClass},
          {"Vec4", "Root Position", 4, 0, 0x10800000u},
          {"Vec4", "Dest Position", 5, 0, 0x10800000u},
          {"Vec4", "Position", 3, 0, 0x30000008u},
          {"Float", "Root Radius", kPlain, 0, 0},
          {"Float", "Dest Radius", kPlain, 0, 0},
          {"Float", "Root Height", kPlain, 0, 0},
          {"Float", "Dest Height", kPlain, 0, 0}}},
        {"ConvexDynamicLink",
         {{"ConvexLink", "Convex Link", kPlain, 0, kClass},
          {"Vec4", "From Position(Dyanmic)", kPlain, 0, 0},
          {"Vec4", "To Position(Dyanmic)", kPlain, 0, 0},
          {"Vec4", "Offset", kPlain, 0, 0x20000000u},
          {"Int", "Root Is Dynamic", 1, 0, 0}}},
        {"ConvexNode",
         {{"Int", "Vertices Count", 8, 0, 0x00800000u},
          {"Vec3", "Vertices", 7, -16, 0x20800000u | kArray},
          {"Vec4", "Position", 2, 0, 0x10800008u},
          {"Int", "Index", 4, 0, 0x10800000u},
          {"Int", "Edge Count", 3, 0, 0x10800000u},
          {"Int", "Zones", kPlain, 0, 0x10000000u},
          {"Int", "Zones", kPlain, 0, 0},
          {"Int", "Save Index", 6, 0, 0x20000000u},
          {"Int", "Attributes", kPlain, 0, 0x20800001u},
          {"String", "Name", 9, 32, 0x30800002u}}},
        {"ConvexGraph",
         {{"Int", "NodeCount", 1, 0, 0x10800000u},
          {"Char", "LEDFile", kPlain, 0, 0x10000100u},
          {"Int", "Save Index", 4, 0, 0x30000000u},
          {"Int", "IsDirected", 4, 0, 0x10800000u},
          {"Vec4", "Position", 5, 0, 0x30800008u}}},
        {"CustomConvexNodeVertex", {{"Vec4", "Pos", 2, 0, 0x8u}}},
        {"CustomConvexNode",
         {{"Placeable", "Placeable", kPlain, 0, kClass},
          {"Int", "Zones", kPlain, 0, 0x10000000u},
          {"Int", "Zones", kPlain, 0, 0}}},
        {"Grouper",
         {{"Placeable", "Placeable", kPlain, 0, kClass},
          {"Int", "Rules", kPlain, 0, 0},
          {"Int", "Shape", kPlain, 0, 0},
          {"Vec4", "Extents", 9, 0, 0x10000000u},
          {"Vec4", "BoxTopRightFar", 1, 0, 0x20000008u},
          {"Vec4", "BoxTopRightNear", 2, 0, 0x20000008u},
          {"Vec4", "BoxTopLeftFar", 4, 0, 0x20000008u},
          {"Vec4", "BoxTopLeftNear", 3, 0, 0x20000008u},
          {"Vec4", "BoxBottomRightFar", 5, 0, 0x20000008u},
          {"Vec4", "BoxBottomRightNear", 6, 0, 0x20000008u},
          {"Vec4", "BoxBottomLeftFar", 8, 0, 0x20000008u},
          {"Vec4", "BoxBottomLeftNear", 7, 0, 0x20000008u},
          {"Float", "Radius", kPlain, 0, 0x40u}}},
        {"NavMesh", {}},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.className);
        const EdClassInfo* record = g_edClassRegistry.FindClass(c.className);
        ASSERT_NE(record, nullptr);
        const EdRef* ref = record->properties.Head();
        for (const Row& row : c.rows) {
            SCOPED_TRACE(row.name);
            ASSERT_NE(ref, nullptr);
            EXPECT_STREQ(ref->name, row.name);
            const int32_t type = (row.flags & kClass) ? g_edClassRegistry.FindClassIndex(row.type)
                                                      : g_edClassRegistry.FindTypeIndex(row.type);
            EXPECT_GE(type, 0);
            EXPECT_EQ(ref->typeIndex, type);
            EXPECT_EQ(ref->count, row.size);
            EXPECT_EQ(ref->flags, row.flags);
            if (row.id)
                EXPECT_EQ(ref->fieldOffset, NavEdRefCode(row.id));
            else
                EXPECT_GE(ref->fieldOffset, 0);
            ref = ref->Next();
        }
        EXPECT_EQ(ref, nullptr);  // nothing more
    }
    // The role bits of the properties reach the class records.
    EXPECT_EQ(g_edClassRegistry.FindClass("ConvexNode")->roleMask & 0xB, 0xBu);
    EXPECT_EQ(g_edClassRegistry.FindClass("ConvexGraph")->roleMask & 0x108, 0x108u);
}

// Two graphs through the "_ai_graph" layer file: nodes with their vertices
// and zones, plain edges with their destination by save index (resolved on
// the end of the load), links and run-time nodes left out.
TEST_F(GraphRefsTest, GraphsAreWrittenAndReadBackWithTheirEdgesResolved) {
    NavScene from(1), to(2);
    ConvexGraph* small = NewGraph(1);
    ConvexGraph* big = NewGraph(1);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    ConvexNode* square = GraphSquare(big, 0, 0, 2);
    ConvexNode* triangle =
        NewNode(big, {GraphPoint(2, 0, 0), GraphPoint(2, 0, 2), GraphPoint(4, 0, 1)});
    ASSERT_NE(triangle, nullptr);
    square->zones = 0x21;
    ConvexEdge* across = square->LinkTo(triangle, 1.5f);
    ASSERT_NE(across, nullptr);
    across->flags = 0x4;
    across->minExtent = 0.75f;
    // An edge left without a destination: reads none, and node 0 must not
    // take it after the load.
    ConvexEdge* loose =
        triangle->CreateEdge(GraphPoint(4, 0, 1), GraphPoint(2, 0, 0), nullptr, 2.0f, 0);
    ASSERT_NE(loose, nullptr);
    int32_t untouched = 77;
    EXPECT_EQ(Ref("ConvexEdge", "Destination Node ID")->GetValue(loose, 0, &untouched, 4), 0);
    EXPECT_EQ(untouched, 77);
    EXPECT_EQ(Int("ConvexEdge", "Destination Save Index", loose), -1);
    // Made at run time: never written.
    ASSERT_NE(ConvexNode_NewEdge(square, kConvexEdgeLink), nullptr);
    ConvexNode* runtime = GraphSquare(big, 10, 10, 1);
    runtime->attributes = kAIAutoCreatedRuntime;
    NewNode(small, {GraphPoint(5, 1, 5), GraphPoint(5, 1, 6), GraphPoint(6, 1, 5)})->zones = 0x3;

    NavStreamKit kit;
    const std::string file = kit.Write(1, "_ai_graph");
    ASSERT_EQ(kit.Read(file, 2, "_ai_graph"), 2);

    ASSERT_EQ(to.manager.graphs.GetCount(), 2);
    ConvexGraph* readBig = nullptr;
    ConvexGraph* readSmall = nullptr;
    for (ConvexGraph* g = to.manager.graphs.Head(); g; g = g->Next())
        (g->NodeCount() == 2 ? readBig : readSmall) = g;
    ASSERT_NE(readBig, nullptr);
    ASSERT_NE(readSmall, nullptr);
    EXPECT_EQ(readBig->GetSceneIndex(), 2);

    const ConvexNode* a = readBig->FirstNode();
    const ConvexNode* b = a->Next();
    ASSERT_EQ(a->vertexCount, 4);
    ASSERT_EQ(b->vertexCount, 3);
    for (int32_t i = 0; i < 4; ++i)
        GRAPH_REFS_EXPECT_VEC(a->vertices[i], square->vertices[i].x, square->vertices[i].y,
                              square->vertices[i].z);
    GRAPH_REFS_EXPECT_VEC(b->vertices[2], 4, 0, 1);
    EXPECT_EQ(a->vertices[3].w, 1.0f);
    EXPECT_EQ(a->zones, 0x21u);
    EXPECT_EQ(a->saveIndex, 0);
    EXPECT_EQ(b->saveIndex, 1);
    ASSERT_EQ(readSmall->NodeCount(), 1);
    EXPECT_EQ(readSmall->FirstNode()->vertexCount, 3);
    EXPECT_EQ(readSmall->FirstNode()->zones, 0x3u);

    // The square's one plain edge leads to the triangle again; its link
    // stayed behind.
    ASSERT_EQ(a->edges.Count(), 1);
    const ConvexEdge* e = a->edges.Head();
    EXPECT_EQ(e->kind, kConvexEdgePlain);
    EXPECT_EQ(e->destination, b);
    EXPECT_FLOAT_EQ(e->cost, 1.5f);
    EXPECT_EQ(e->flags, 0x4u);
    EXPECT_FLOAT_EQ(e->minExtent, 0.75f);
    EXPECT_FLOAT_EQ(e->maxExtent, kConvexEdgeDefaultExtent);
    GRAPH_REFS_EXPECT_VEC(e->minPoint, across->minPoint.x, across->minPoint.y, across->minPoint.z);
    GRAPH_REFS_EXPECT_VEC(e->maxPoint, across->maxPoint.x, across->maxPoint.y, across->maxPoint.z);
    ASSERT_EQ(b->edges.Count(), 1);
    EXPECT_EQ(b->edges.Head()->destination, nullptr);
    EXPECT_FLOAT_EQ(b->edges.Head()->cost, 2.0f);
}

// "Zones" is listed twice; the first is the editor's entry and is not
// written: the class description carries only the second, and the value
// travels once.
TEST_F(GraphRefsTest, OnlyTheSecondZonesEntryOfANodeIsWritten) {
    NavScene from(1);
    ConvexGraph* graph = NewGraph(1);
    GraphSquare(graph, 0, 0, 1)->zones = 0x7A5;
    NavStreamKit kit;
    const std::string file = kit.Write(1, "_ai_graph");
    EXPECT_EQ(GraphRefsCount(file, GraphRefsStr("Zones")), 1);
    const int32_t zonesOffset = Ref("ConvexNode", "Zones")->fieldOffset;
    // Name, field word, size word, then the flag word 0.
    EXPECT_EQ(GraphRefsCount(file, GraphRefsStr("Zones") + GraphRefsI32(zonesOffset) +
                                       GraphRefsI32(0) + GraphRefsI32(0)),
              1);
    EXPECT_EQ(GraphRefsCount(file, GraphRefsI32(0x7A5)), 1);
    // Nothing of the graph's own list is written but its nodes.
    for (const char* name : {"NodeCount", "IsDirected", "LEDFile", "Index", "Edge Count"})
        EXPECT_EQ(GraphRefsCount(file, GraphRefsStr(name)), 0) << name;
}

// A graph's "Save Index" and "IsDirected" are its place in its scene's
// graph list; the read-only values of graphs and nodes.
TEST_F(GraphRefsTest, GraphAndNodeValuesAreReadFromTheirLists) {
    NavScene scene(1);
    ConvexGraph* third = NewGraph(1);  // graphs go in at the head of the list
    NewGraph(1);
    NewGraph(1);
    ASSERT_EQ(scene.manager.graphs.GetCount(), 3);
    void* handle = NavEd_Handle(third);
    EXPECT_EQ(Int("ConvexGraph", "IsDirected", handle), 2);
    EXPECT_EQ(Int("ConvexGraph", "Save Index", handle), 2);
    EXPECT_EQ(Int("ConvexGraph", "Save Index", NavEd_Handle(scene.manager.graphs.Head())), 0);

    ConvexNode* a = GraphSquare(third, 0, 0, 2);
    ConvexNode* b = GraphSquare(third, 2, 0, 2);
    ASSERT_NE(a->LinkTo(b, 1.0f), nullptr);
    ASSERT_NE(ConvexNode_NewEdge(a, kConvexEdgeLink), nullptr);
    third->ComputeBounds();
    EXPECT_EQ(Int("ConvexGraph", "NodeCount", handle), 2);
    const VuVec centre = Vec("ConvexGraph", "Position", handle);
    GRAPH_REFS_EXPECT_VEC(centre, 2, 0, 1);
    EXPECT_EQ(centre.w, 1.0f);
    // Read-only: nothing is written.
    SetInt("ConvexGraph", "NodeCount", handle, 9);
    EXPECT_EQ(third->NodeCount(), 2);

    b->index = 17;
    b->saveIndex = 40;
    EXPECT_EQ(Int("ConvexNode", "Save Index", b), 1);
    EXPECT_EQ(b->saveIndex, 1);                        // stored as it is read
    EXPECT_EQ(Int("ConvexNode", "Edge Count", a), 2);  // links count too
    EXPECT_EQ(Int("ConvexNode", "Index", b), 17);
    GRAPH_REFS_EXPECT_VEC(Vec("ConvexNode", "Position", b), 3, 0, 1);
    char name[32] = {};
    EXPECT_EQ(Ref("ConvexNode", "Name")->GetValue(b, 0, name, 32), 16);
    EXPECT_STREQ(name, "ConvexNode_0017");
    char shortName[8];
    Ref("ConvexNode", "Name")->GetValue(b, 0, shortName, 8);
    EXPECT_STREQ(shortName, "ConvexN");  // cut at the buffer
    EXPECT_EQ(Int("ConvexEdge", "Destination Node ID", a->edges.Head()), 17);
    EXPECT_EQ(Int("ConvexEdge", "Destination Save Index", a->edges.Head()), 1);

    // A graph that no scene lists has no place.
    ConvexGraph loose;
    EXPECT_EQ(Int("ConvexGraph", "Save Index", NavEd_Handle(&loose)), -1);
}

// Only as many vertices as the count that was read are applied; the rest of
// the record still lines up.
TEST_F(GraphRefsTest, AnArrayLongerThanItsCountAppliesOnlyTheCount) {
    NavScene from(1), to(2);
    ConvexGraph* graph = NewGraph(1);
    ConvexNode* node = GraphSquare(graph, 7, 0, 1);
    node->zones = 0x55;
    NavStreamKit kit;
    std::string file = kit.Write(1, "_ai_graph");
    // "Vertices Count" 4 followed by the array of four: the count becomes 3.
    const std::string stored = GraphRefsI32(4) + GraphRefsI16(4) + GraphRefsF32(7.0f);
    ASSERT_EQ(GraphRefsCount(file, stored), 1);
    file.replace(file.find(stored), 4, GraphRefsI32(3));

    kit.Read(file, 2, "_ai_graph");
    ASSERT_EQ(to.manager.graphs.GetCount(), 1);
    const ConvexNode* read = to.manager.graphs.Head()->FirstNode();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->vertexCount, 3);
    for (int32_t i = 0; i < 3; ++i)
        GRAPH_REFS_EXPECT_VEC(read->vertices[i], node->vertices[i].x, node->vertices[i].y,
                              node->vertices[i].z);
    EXPECT_EQ(read->zones, 0x55u);
}

// "Vertices Count" and "Vertices" in the editor: the array always holds the
// count; counts out of range are refused and reported.
TEST_F(GraphRefsTest, VertexCountResizesTheArrayAndRefusesBadCounts) {
    ConvexGraph graph;
    ConvexNode* node = GraphSquare(&graph, 0, 0, 1);
    ASSERT_EQ(node->vertexCount, 4);
    EdRef* count = Ref("ConvexNode", "Vertices Count");
    EdRef* vertices = Ref("ConvexNode", "Vertices");
    const float far[3] = {9.0f, 8.0f, 7.0f};

    // Raised, then written beyond the old end.
    SetInt("ConvexNode", "Vertices Count", node, 6);
    EXPECT_EQ(vertices->GetCount(node), 6);
    EXPECT_EQ(vertices->SetElement(node, 0, 5, far, 12), 12);
    GRAPH_REFS_EXPECT_VEC(node->vertices[5], 9, 8, 7);
    EXPECT_EQ(node->vertices[5].w, 1.0f);
    GRAPH_REFS_EXPECT_VEC(node->vertices[2], 1, 0, 1);  // the old ones kept
    GRAPH_REFS_EXPECT_VEC(node->vertices[4], 0, 0, 0);
    EXPECT_EQ(vertices->SetElement(node, 0, 6, far, 12), 0);  // past the count
    // Lowered.
    SetInt("ConvexNode", "Vertices Count", node, 2);
    EXPECT_EQ(node->vertexCount, 2);
    GRAPH_REFS_EXPECT_VEC(node->vertices[1], 0, 0, 1);

    for (int32_t bad : {-1, 1025, INT32_MIN}) {
        SCOPED_TRACE(bad);
        g_graphRefsWarnings.clear();
        EXPECT_EQ(count->SetValue(node, 0, &bad, 4), 0);
        EXPECT_EQ(node->vertexCount, 2);
        EXPECT_EQ(g_graphRefsWarnings.size(), 1u);
    }
    SetInt("ConvexNode", "Vertices Count", node, 1024);
    EXPECT_EQ(node->vertexCount, 1024);

    // A node without vertices takes its array with its count, so that a
    // count whose vertices never come (a file whose array is empty) leaves
    // no node claiming vertices it has not got; the centre follows.
    ConvexNode* fresh = ConvexGraph_NewNode(&graph);
    SetInt("ConvexNode", "Vertices Count", fresh, 3);
    graph.ComputeBounds();
    ASSERT_NE(fresh->vertices, nullptr);
    GRAPH_REFS_EXPECT_VEC(fresh->vertices[2], 0, 0, 0);
    EXPECT_EQ(vertices->SetElement(fresh, 0, 1, far, 12), 12);
    ASSERT_NE(fresh->vertices, nullptr);
    GRAPH_REFS_EXPECT_VEC(fresh->vertices[1], 9, 8, 7);
    GRAPH_REFS_EXPECT_VEC(Vec("ConvexNode", "Position", fresh), 3, 8.0f / 3, 7.0f / 3);
    float got[3] = {};
    EXPECT_EQ(vertices->GetElement(fresh, 0, 1, got, 12), 12);
    EXPECT_EQ(got[0], 9.0f);
    EXPECT_EQ(vertices->GetElement(fresh, 0, 3, got, 12), 0);
}

// Moving one corner of the box moves that corner alone (for a box along the
// axes), and the eight corners written in list order rebuild a box.
TEST_F(GraphRefsTest, GrouperCornersAndExtentsReshapeTheBox) {
    NavScene scene(1);
    Grouper* g = NewGrouper(1);
    ASSERT_NE(g, nullptr);
    void* handle = NavEd_Handle(g);
    GRAPH_REFS_EXPECT_VEC(Vec("Grouper", "Extents", handle), 0.5, 0.5, 0.5);
    const struct {
        const char* name;
        float x, y, z;
    } corners[] = {
        {"BoxTopRightFar", 1, 1, 1},     {"BoxTopRightNear", 1, 1, -1},
        {"BoxTopLeftFar", -1, 1, 1},     {"BoxTopLeftNear", -1, 1, -1},
        {"BoxBottomRightFar", 1, -1, 1}, {"BoxBottomRightNear", 1, -1, -1},
        {"BoxBottomLeftFar", -1, -1, 1}, {"BoxBottomLeftNear", -1, -1, -1},
    };
    for (const auto& c : corners)
        GRAPH_REFS_EXPECT_VEC(Vec("Grouper", c.name, handle), c.x, c.y, c.z);

    SetVec("Grouper", "BoxTopRightFar", handle, GraphPoint(2, 1, 1));
    EXPECT_FLOAT_EQ(g->matrix.GetRow(0)->x, 1.5f);
    EXPECT_FLOAT_EQ(g->matrix.GetTranslation()->x, 0.5f);
    GRAPH_REFS_EXPECT_VEC(Vec("Grouper", "BoxTopRightFar", handle), 2, 1, 1);
    GRAPH_REFS_EXPECT_VEC(Vec("Grouper", "BoxBottomLeftNear", handle), -1, -1, -1);
    GRAPH_REFS_EXPECT_VEC(Vec("Grouper", "Extents", handle), 0.75, 0.5, 0.5);

    // Extents set the diagonal to twice the value.
    SetVec("Grouper", "Extents", handle, GraphPoint(3, 0.25, 1));
    EXPECT_FLOAT_EQ(g->matrix.m[0][0], 6.0f);
    EXPECT_FLOAT_EQ(g->matrix.m[1][1], 0.5f);
    EXPECT_FLOAT_EQ(g->matrix.m[2][2], 2.0f);
    EXPECT_EQ(g->matrix.m[3][3], 1.0f);

    // "BoxTopLeftFar" leaves a half-axis of 1e-6 or shorter alone; the other
    // corners stretch any half-axis longer than 0.
    const struct {
        const char* name;
        float top;
    } tiny[] = {{"BoxTopLeftFar", 5e-7f}, {"BoxTopRightFar", 0.5f + 5e-7f}};
    for (const auto& c : tiny) {
        SCOPED_TRACE(c.name);
        g->matrix.m[1][1] = 5e-7f;
        const VuVec at = Vec("Grouper", c.name, handle);
        SetVec("Grouper", c.name, handle, GraphPoint(at.x, at.y + 1.0f, at.z));
        EXPECT_FLOAT_EQ(g->matrix.m[1][1], c.top);
    }

    // A box with centre (3, 1, -2) and half-axes 2, 0.5 and 1.5, from its
    // corners alone onto a fresh grouper.
    Grouper* target = NewGrouper(1);
    target->matrix.m[0][0] = 2.0f;
    target->matrix.m[1][1] = 0.5f;
    target->matrix.m[2][2] = 1.5f;
    target->matrix.SetTranslation({3.0f, 1.0f, -2.0f});
    Grouper* rebuilt = NewGrouper(1);
    for (const EdRef* r = g_edClassRegistry.FindClass("Grouper")->properties.Head(); r;
         r = r->Next())
        if (std::strncmp(r->name, "Box", 3) == 0)
            SetVec("Grouper", r->name, NavEd_Handle(rebuilt),
                   Vec("Grouper", r->name, NavEd_Handle(target)));
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t col = 0; col < 4; ++col)
            EXPECT_NEAR(rebuilt->matrix.m[row][col], target->matrix.m[row][col], 1e-5f)
                << row << "," << col;
}

// Groupers and outlines through the "_ai" layer file; those made from scene
// data stay behind.
TEST_F(GraphRefsTest, GroupersAndOutlinesAreWrittenAndReadBack) {
    NavScene from(1), to(2);
    Grouper* g = NewGrouper(1);
    g->matrix.m[0][0] = 2.0f;
    g->matrix.m[1][1] = 0.5f;
    g->matrix.m[2][2] = 1.5f;
    g->matrix.SetTranslation({3.0f, 1.0f, -2.0f});
    g->rules = kGrouperRuleEdgeGroup | kGrouperRuleBlockEdges;
    g->shape = kGrouperSphere;
    g->radius = 4.5f;
    NewGrouper(1)->attributes = kPlaceableAttrFromScene;  // never written

    ObjectCreateArgs args{1, 1};
    auto* outline = NavEd_As<CustomConvexNode>(
        NavEd_Create(CustomConvexNodeHelper::Instance(), &args, nullptr));
    ASSERT_NE(outline, nullptr);
    outline->zones = 0x9;
    for (VuVec p : {GraphPoint(0, 0, 0), GraphPoint(0, 0, 2), GraphPoint(2, 0, 0)})
        outline->AddVertex(p);

    NavStreamKit kit;
    kit.Read(kit.Write(1, "_ai"), 2, "_ai");

    ASSERT_EQ(to.manager.groupers.GetCount(), 1);
    Grouper* read = to.manager.groupers.Head();
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t col = 0; col < 4; ++col)
            EXPECT_NEAR(read->matrix.m[row][col], g->matrix.m[row][col], 1e-5f);
    EXPECT_EQ(read->rules, g->rules);
    EXPECT_EQ(read->shape, kGrouperSphere);
    EXPECT_EQ(read->radius, 4.5f);
    EXPECT_EQ(read->GetSceneIndex(), 2);

    ASSERT_EQ(to.manager.customNodes.GetCount(), 1);
    CustomConvexNode* readOutline = to.manager.customNodes.Head();
    EXPECT_EQ(readOutline->zones, 0x9u);
    ASSERT_EQ(readOutline->VertexCount(), 3);
    GRAPH_REFS_EXPECT_VEC(readOutline->vertices.Head()->Next()->position, 0, 0, 2);
    // The outline was recomputed as its vertices arrived.
    GRAPH_REFS_EXPECT_VEC(*readOutline->matrix.GetTranslation(), 2.0f / 3, 0, 2.0f / 3);
}

// An outline vertex moved through "Pos" takes w = 1 and its outline
// recomputes; a link's points; a dynamic link's moving end; numbers a kind
// does not answer read and write nothing.
TEST_F(GraphRefsTest, VertexLinkAndUnansweredProperties) {
    NavScene scene(1);
    ObjectCreateArgs args{1, 1};
    auto* outline = NavEd_As<CustomConvexNode>(
        NavEd_Create(CustomConvexNodeHelper::Instance(), &args, nullptr));
    for (VuVec p : {GraphPoint(0, 0, 0), GraphPoint(0, 0, 3), GraphPoint(3, 0, 0)})
        outline->AddVertex(p);
    CustomConvexNodeVertex* last = outline->vertices.Head()->Next()->Next();
    SetVec("CustomConvexNodeVertex", "Pos", NavEd_Handle(last), GraphPoint(6, 0, 0, 0));
    GRAPH_REFS_EXPECT_VEC(last->position, 6, 0, 0);
    EXPECT_EQ(last->position.w, 1.0f);
    GRAPH_REFS_EXPECT_VEC(*outline->matrix.GetTranslation(), 2, 0, 1);

    ConvexGraph graph;
    ConvexNode* a = GraphSquare(&graph, 0, 0, 2);
    ConvexNode* b = GraphSquare(&graph, 4, 0, 2);
    auto* link = static_cast<ConvexDynamicLink*>(ConvexNode_NewEdge(a, kConvexEdgeDynamicLink));
    ASSERT_NE(link, nullptr);
    link->minPoint = GraphPoint(1, 0, 1);
    link->maxPoint = GraphPoint(5, 2, 1);
    link->destination = b;
    GRAPH_REFS_EXPECT_VEC(Vec("ConvexLink", "Root Position", link), 1, 0, 1);
    GRAPH_REFS_EXPECT_VEC(Vec("ConvexLink", "Dest Position", link), 5, 2, 1);
    GRAPH_REFS_EXPECT_VEC(Vec("ConvexLink", "Position", link), 3, 1, 1);
    EXPECT_EQ(Int("ConvexDynamicLink", "Root Is Dynamic", link), 1);
    SetInt("ConvexDynamicLink", "Root Is Dynamic", link, 0);
    EXPECT_EQ(link->rootIsDynamic, 0);
    SetInt("ConvexDynamicLink", "Root Is Dynamic", link, -3);
    EXPECT_EQ(link->rootIsDynamic, 1);
    GRAPH_REFS_EXPECT_VEC(Vec("ConvexDynamicLink", "From Position(Dyanmic)", link), 1, 0, 1);
    // The nested edge list reaches the link's edge part.
    EXPECT_EQ(g_edClassRegistry.FindClass("ConvexDynamicLink")->FindRef("Cost", 1),
              Ref("ConvexEdge", "Cost"));

    // Numbers no kind answers: the buffer keeps its content, nothing moves.
    Grouper grouper(nullptr);
    const struct {
        EdRef* ref;
        void* object;
    } unanswered[] = {
        {new EdRefConvexGraph("Int", "x", NavEdRefCode(2), 0, 0), NavEd_Handle(&graph)},
        {new EdRefConvexNode("Int", "x", NavEdRefCode(5), 0, 0), a},
        {new EdRefConvexEdge("Int", "x", NavEdRefCode(6), 0, 0), link},
        {new EdRefConvexLink("Int", "x", NavEdRefCode(1), 0, 0), link},
        {new EdRefConvexDynamicLink("Int", "x", NavEdRefCode(2), 0, 0), link},
        {new EdRefCustomConvexNodeVertex("Int", "x", NavEdRefCode(1), 0, 0), NavEd_Handle(last)},
        {new EdRefGrouper("Int", "x", NavEdRefCode(10), 0, 0), NavEd_Handle(&grouper)},
    };
    const VuVec before = link->minPoint;
    for (const auto& u : unanswered) {
        SCOPED_TRACE(u.ref->fieldOffset);
        int32_t v = 31;
        EXPECT_EQ(u.ref->GetValue(u.object, 0, &v, 4), 0);
        EXPECT_EQ(u.ref->SetValue(u.object, 0, &v, 4), 0);
        EXPECT_EQ(v, 31);
        delete u.ref;
    }
    // A buffer too small for the whole value moves nothing either way.
    float small[2] = {31.0f, 31.0f};
    EXPECT_EQ(Ref("ConvexLink", "Root Position")->GetValue(link, 0, small, 8), 0);
    EXPECT_EQ(Ref("ConvexEdge", "Min")->SetValue(link, 0, small, 8), 0);
    EXPECT_EQ(Ref("Grouper", "BoxTopRightFar")->SetValue(NavEd_Handle(&grouper), 0, small, 8), 0);
    EXPECT_EQ(small[1], 31.0f);
    GRAPH_REFS_EXPECT_VEC(link->minPoint, before.x, before.y, before.z);
    EXPECT_EQ(grouper.matrix.m[0][0], 1.0f);
}

// A level's "_ai_graph" and "_ai" files, written by the level editor's writer
// and put on disk, loaded by LevelEditor::LoadLayers into a new slot and by
// LoadFile into a given slot without a creation record: the objects land in
// the AI manager of the slot read, and the end of each load tidies that
// slot's scene (an empty graph goes), not the scene current before.
TEST_F(GraphRefsTest, LayerFilesLoadIntoTheAIManagerOfTheSlotRead) {
    NavScene from(3);
    ConvexGraph* graph = NewGraph(3);
    ConvexNode* square = GraphSquare(graph, 0, 0, 2);
    ConvexNode* triangle =
        NewNode(graph, {GraphPoint(2, 0, 0), GraphPoint(2, 0, 2), GraphPoint(4, 0, 1)});
    ASSERT_NE(square->LinkTo(triangle, 1.5f), nullptr);
    ASSERT_NE(NewGraph(3), nullptr);  // empty: written, and gone after a load
    NewGrouper(3)->rules = kGrouperRuleEdgeGroup;

    // A folder of the test's own as the file system's root while it lives.
    struct Folder {
        ~Folder() {
            QoFileResetForTests();
            std::error_code ignored;
            if (!path.empty())
                std::filesystem::remove_all(path, ignored);
        }
        std::string path;
    } folder;
    std::string root = (std::filesystem::temp_directory_path() / "qo-graphrefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    folder.path = root;
    std::filesystem::create_directory(root + "/levels");
    {
        NavStreamKit kit;
        for (const char* suffix : {"_ai_graph", "_ai"}) {
            std::ofstream out(root + "/levels/navlay" + suffix + ".led", std::ios::binary);
            out << kit.Write(3, suffix);
        }
    }
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
    std::vector<uint8_t> region(1 << 20);
    LevelEditor& e = g_levelEditor;
    e.regionStart = reinterpret_cast<uintptr_t>(region.data());
    e.regionEnd = e.regionStart + region.size();
    e.currentSceneSlot = 3;

    NavScene added(0), given(5);
    NavStreamKit kit;
    int32_t slot = -1;
    ASSERT_EQ(e.LoadLayers("levels\\navlay", &added.things, 0, &slot), 0);
    kit.EndLoad(0);
    uintptr_t cursor = e.regionStart;
    LevelLayerFileList* files = e.ListLayerFiles("levels\\navlay", &cursor, e.regionEnd);
    ASSERT_NE(files, nullptr);
    files->zero = 5;
    ASSERT_EQ(e.LoadFile(*files, nullptr, nullptr, 0, nullptr), 5);
    kit.EndLoad(5);
    EXPECT_EQ(e.currentSceneSlot, 3);  // the loads give the current scene back

    for (NavScene* read : {&added, &given}) {
        SCOPED_TRACE(read->slot);
        ASSERT_EQ(read->manager.graphs.GetCount(), 1);
        ConvexGraph* g = read->manager.graphs.Head();
        EXPECT_EQ(g->GetSceneIndex(), read->slot);
        ASSERT_EQ(g->NodeCount(), 2);
        ASSERT_EQ(g->FirstNode()->edges.Count(), 1);
        EXPECT_EQ(g->FirstNode()->edges.Head()->destination, g->FirstNode()->Next());
        ASSERT_EQ(read->manager.groupers.GetCount(), 1);
        EXPECT_EQ(read->manager.groupers.Head()->rules, kGrouperRuleEdgeGroup);
    }
    EXPECT_EQ(from.manager.graphs.GetCount(), 2);
}

#undef GRAPH_REFS_EXPECT_VEC

}  // namespace
