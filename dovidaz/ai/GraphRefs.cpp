// The property accessors of the navigation graph classes, of custom outline
// vertices and of groupers, and the property lists of those classes.
//
// A property whose field word has the top bit set is answered by its class's
// accessor kind through the accessor number in the low bits; any other field
// word is a plain field and goes to EdRef. An accessor number a kind does not
// answer reads nothing (the buffer keeps its content) and writes nothing.
// Values move only when the caller's buffer holds them whole.
#include "dovidaz/ai/NavEdRefs.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavEdCommon.h"
#include "dovidaz/ai/Outlines.h"

#include <vector>

namespace {

// The most vertices a node takes through its properties.
constexpr int32_t kGraphRefsMaxVertices = 1024;
// Bytes of a node's name with its terminator. The prefix takes 11 characters and a 32-bit number
// at most 11 more, so the text is not cut.
constexpr int32_t kGraphRefsNodeNameSize = 32;

int32_t GraphRefs_putInt(void* destination, int32_t size, int32_t value) {
    return NavEdRef_PutInt(destination, size, value, 4);
}

// x, y and z.
int32_t GraphRefs_putVec3(void* destination, int32_t size, const VuVec& v) {
    return NavEdRef_PutVec(destination, size, v, 12);
}

// x, y, z and w.
int32_t GraphRefs_putVec4(void* destination, int32_t size, const VuVec& v) {
    return NavEdRef_PutVec(destination, size, v, 16);
}

// The node's position in its graph's node list; -1 when no graph lists it.
int32_t GraphRefs_positionInGraph(const ConvexGraph* graph, const ConvexNode* node) {
    if (!graph || !node)
        return -1;
    // The list searches by link pointer, so the node is turned into its link part first. The const
    // is cast away only to form that pointer.
    return graph->nodeStore.list.IndexOf(
        CSListLink<ConvexNode>::ToLink(const_cast<ConvexNode*>(node)));
}

// The graph's position in the graph list of the scene manager that holds it;
// -1 when none does.
int32_t GraphRefs_graphPosition(ConvexGraph* graph) {
    // A graph is looked up through the manager whose graphs list holds it, so the number counts
    // within that one manager and can change when graphs are added or removed.
    AIManager* manager = graph ? NavEd_Holder(graph, &AIManager::graphs) : nullptr;
    return manager ? manager->graphs.IndexOf(graph) : -1;
}

// A new vertex array of n entries for the node: the old vertices kept as far
// as they go, the rest (0, 0, 0, 1); the centre goes stale. False when no
// array can be had.
bool GraphRefs_resizeVertices(ConvexNode* node, int32_t n) {
    // The new contents are gathered in a separate array before the node is touched, since the old
    // vertices must still be readable while they are copied. Going from 3 vertices to 5 keeps the
    // first three and fills two with (0, 0, 0, 1); going from 5 to 3 drops the last two.
    std::vector<VuVec> fresh(size_t(n > 0 ? n : 0));
    for (int32_t i = 0; i < n; ++i) {
        if (node->vertices && i < node->vertexCount)
            fresh[size_t(i)] = node->vertices[i];
        else
            fresh[size_t(i)].Set(0.0f, 0.0f, 0.0f, 1.0f);
    }
    const bool made = node->SetVerticesFromArray(fresh.data(), n);
    // The flag is reset even when no array was made, which costs no more than working the centre
    // out again.
    node->centreCached = 0;
    return made;
}

// The box corners of a grouper: which half-axes (A, B, C) each adds (+1) or
// subtracts (-1), by accessor number 1 to 8.
constexpr int8_t kGraphRefsCornerSigns[9][3] = {
    {0, 0, 0},  {1, 1, 1},   {1, 1, -1},   {-1, 1, -1}, {-1, 1, 1},
    {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}, {-1, -1, 1},
};

// The number must be 1 to 8, since it indexes the sign table directly and row 0 is only a filler;
// both callers see to that. The matrix rows serve as half-axes: with centre (10, 0, 0) and rows
// (2, 0, 0), (0, 3, 0) and (0, 0, 4), corner 2 has the signs +, +, - and lies at (12, 3, -4).
VuVec GraphRefs_corner(const Grouper& g, int32_t id) {
    VuVec p = *g.matrix.GetTranslation();
    for (int32_t axis = 0; axis < 3; ++axis) {
        const VuVec& row = *g.matrix.GetRow(axis);
        const float s = kGraphRefsCornerSigns[id][axis];
        p.x += s * row.x;
        p.y += s * row.y;
        p.z += s * row.z;
    }
    // The sums above leave w alone, so it is set here to make the result a point whatever the
    // translation row holds.
    p.w = 1.0f;
    return p;
}

// Moves the corner to the point: each half-axis grows or shrinks by half the
// move along its own world axis, and the centre follows by half the move.
void GraphRefs_moveCorner(Grouper* g, int32_t id, const VuVec& point) {
    // The corner is taken before any row changes, because the whole move is measured from the old
    // box.
    const VuVec corner = GraphRefs_corner(*g, id);
    const float d[3] = {point.x - corner.x, point.y - corner.y, point.z - corner.z};
    const float least = id == 4 ? 0.000001f : 0.0f;
    for (int32_t axis = 0; axis < 3; ++axis) {
        VuVec& row = *g->matrix.GetRow(axis);
        const float length = row.Length();
        // A row without length has no direction to grow along, and the scale below would divide by
        // zero. Written as a negated comparison, the test also skips a length that is not a
        // number.
        if (!(length > least))
            continue;
        // Half the move goes into the half-axis and half into the centre, so with rows along the
        // world axes the opposite corner stays put. With length 2, sign +1 and a move of 1 the
        // scale is 1.25: the half-axis becomes 2.5, the centre shifts by 0.5, the corner goes from
        // +2 to +3 and the other side stays at -2. A move of -6 gives -0.5, which turns the row
        // round as the corner passes the opposite one.
        const float scale = (length + kGraphRefsCornerSigns[id][axis] * d[axis] * 0.5f) / length;
        row.x *= scale;
        row.y *= scale;
        row.z *= scale;
    }
    // The centre takes its half of the move on every axis, including one whose row was skipped
    // above.
    VuVec& centre = *g->matrix.GetTranslation();
    centre.x += d[0] * 0.5f;
    centre.y += d[1] * 0.5f;
    centre.z += d[2] * 0.5f;
}

// The byte offset of a field from the object's own address (the handle of
// graph nodes and edges).
template <class Object, class Field>
int32_t GraphRefs_offset(const Object& o, const Field& field) {
    // Suits only classes whose handle is the object's own address. Placeable classes are measured
    // with PlaceableFieldOffset instead, because their handle is the placeable part.
    return int32_t(reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&o));
}

}  // namespace

// ---------------------------------------------------------------------------
// Graphs

int32_t EdRefConvexGraph::GetValue(void* object, int32_t type, void* destination,
                                   int32_t destinationSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::GetValue(object, type, destination, destinationSize);
    // The handle of a graph is its placeable part, so it has to be converted to the graph; a plain
    // static_cast from the void pointer would not adjust the address.
    auto* graph = NavEd_As<ConvexGraph>(object);
    if (!graph)
        return 0;
    switch (id) {
        case 1:
            return GraphRefs_putInt(destination, destinationSize, graph->NodeCount());
        case 4:
            return GraphRefs_putInt(destination, destinationSize, GraphRefs_graphPosition(graph));
        // The middle of the bounding box, not a mean of the nodes: bounds (0, 0, 0) to (4, 2, 6)
        // give (2, 1, 3) with w = 1.
        case 5: {
            VuVec centre;
            centre.Set((graph->boundsMin.x + graph->boundsMax.x) * 0.5f,
                       (graph->boundsMin.y + graph->boundsMax.y) * 0.5f,
                       (graph->boundsMin.z + graph->boundsMax.z) * 0.5f, 1.0f);
            return GraphRefs_putVec4(destination, destinationSize, centre);
        }
        default:
            return 0;
    }
}

int32_t EdRefConvexGraph::SetValue(void* object, int32_t type, const void* source,
                                   int32_t sourceSize) {
    if (NavEdRefNumber(this) < 0)
        return EdRef::SetValue(object, type, source, sourceSize);
    return 0;  // every accessor of a graph is read-only
}

// ---------------------------------------------------------------------------
// Nodes

int32_t EdRefConvexNode::GetCount(void* object) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::GetCount(object);
    // Only the vertex array has more than one element. The other accessors answer 1 without
    // looking at the object, so a null object is no matter here.
    if (id != 7)
        return 1;
    auto* node = static_cast<ConvexNode*>(object);
    // The count comes from vertexCount and not from the array. A node whose count is set but whose
    // array is not made yet still reports its elements, while reading any of them gives 0.
    return node && node->vertexCount > 0 ? node->vertexCount : 0;
}

// Reading an accessor as a single value is reading its element 0. For the vertex array that is the
// first vertex; the other accessors ignore the index.
int32_t EdRefConvexNode::GetValue(void* object, int32_t type, void* destination,
                                  int32_t destinationSize) {
    if (NavEdRefNumber(this) < 0)
        return EdRef::GetValue(object, type, destination, destinationSize);
    return GetElement(object, type, 0, destination, destinationSize);
}

int32_t EdRefConvexNode::SetValue(void* object, int32_t type, const void* source,
                                  int32_t sourceSize) {
    if (NavEdRefNumber(this) < 0)
        return EdRef::SetValue(object, type, source, sourceSize);
    // As with reading, a single value is written as element 0, so writing the vertex property this
    // way changes the first vertex only.
    return SetElement(object, type, 0, source, sourceSize);
}

int32_t EdRefConvexNode::GetElement(void* object, int32_t type, int32_t index, void* destination,
                                    int32_t destinationSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::GetElement(object, type, index, destination, destinationSize);
    auto* node = static_cast<ConvexNode*>(object);
    if (!node)
        return 0;
    switch (id) {
        case 2: {
            VuVec centre;
            node->GetCentre(&centre);
            // All four components are handed out, so w is set to 1 whatever GetCentre left in it.
            centre.w = 1.0f;
            return GraphRefs_putVec4(destination, destinationSize, centre);
        }
        case 3:
            return GraphRefs_putInt(destination, destinationSize, node->edges.Count());
        case 4:
            return GraphRefs_putInt(destination, destinationSize, node->index);
        // Reading has a side effect: the position found is also stored in saveIndex, replacing any
        // number written there before. A node that its graph does not list gets -1.
        case 6: {
            const int32_t position = GraphRefs_positionInGraph(node->graph, node);
            node->saveIndex = position;
            return GraphRefs_putInt(destination, destinationSize, position);
        }
        // An index outside the count and a node without an array both read nothing, so the
        // caller's buffer keeps what it had.
        case 7:
            if (!node->vertices || index < 0 || index >= node->vertexCount)
                return 0;
            return GraphRefs_putVec3(destination, destinationSize, node->vertices[index]);
        case 8:
            return GraphRefs_putInt(destination, destinationSize, node->vertexCount);
        // The name is made from the index on each read and is stored nowhere: index 7 gives
        // ConvexNode_0007. Numbers of more than four digits are written in full.
        case 9: {
            char text[kGraphRefsNodeNameSize];
            QoSNPrintf(text, sizeof text, "ConvexNode_%04d", int(node->index));
            return NavEdRef_PutString(destination, destinationSize, text,
                                      kGraphRefsNodeNameSize - 1);
        }
        default:
            return 0;
    }
}

int32_t EdRefConvexNode::SetElement(void* object, int32_t type, int32_t index, const void* source,
                                    int32_t sourceSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::SetElement(object, type, index, source, sourceSize);
    auto* node = static_cast<ConvexNode*>(object);
    if (!node)
        return 0;
    // Only the save index, the vertices and the vertex count can be written. The centre, edge
    // count, index and name fall through to the default and are left alone.
    switch (id) {
        case 6: {
            int32_t value;
            if (!EdRef_ReadInt(source, sourceSize, &value))
                return 0;
            node->saveIndex = value;
            return 4;
        }
        case 7: {
            VuVec point;
            // The index is checked against the count, so the count has to be written before the
            // vertices; an index equal to the count is refused.
            if (index < 0 || index >= node->vertexCount ||
                !NavEdRef_GetPoint(source, sourceSize, &point))
                return 0;
            // A node whose count was set elsewhere gets its array now, as
            // long as the count says.
            if (!node->vertices && !GraphRefs_resizeVertices(node, node->vertexCount))
                return 0;
            node->vertices[index] = point;
            // Moving a vertex moves the centre, so the cached one is marked stale.
            node->centreCached = 0;
            return 12;
        }
        case 8: {
            int32_t value;
            if (!EdRef_ReadInt(source, sourceSize, &value))
                return 0;
            // The range is checked before anything is allocated or changed: 1024 is taken, 1025 is
            // refused with a warning, and the node keeps its old count and vertices.
            if (value < 0 || value > kGraphRefsMaxVertices) {
                QO_WARNING("graph properties: vertex count %d of a node refused (0 to %d)",
                           int(value), int(kGraphRefsMaxVertices));
                return 0;
            }
            // The array always holds as many vertices as the count: it is
            // made or remade with the count, so that vertices written later
            // stay inside it and a count whose vertices never come (an
            // empty array in a file) leaves no node without its array.
            if (node->vertices ? value != node->vertexCount : value > 0) {
                if (!GraphRefs_resizeVertices(node, value))
                    return 0;
            } else {
                node->vertexCount = value;
                node->centreCached = 0;
            }
            return 4;
        }
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------
// Edges and links

int32_t EdRefConvexEdge::GetValue(void* object, int32_t type, void* destination,
                                  int32_t destinationSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::GetValue(object, type, destination, destinationSize);
    auto* edge = static_cast<ConvexEdge*>(object);
    if (!edge)
        return 0;
    // Fetched ahead of the switch for accessors 4 and 5, which name the same node in two ways: 4
    // gives its stored index, 5 its present position in the node list.
    ConvexNode* destinationNode = edge->GetDestination();
    switch (id) {
        case 1:
            return GraphRefs_putVec3(destination, destinationSize, edge->minPoint);
        case 2:
            return GraphRefs_putVec3(destination, destinationSize, edge->maxPoint);
        case 3:
            return NavEdRef_PutFloat(destination, destinationSize, edge->GetCost());
        case 4:
            // An edge without a destination reads nothing here, whereas accessor 5 answers -1.
            if (!destinationNode)
                return 0;
            return GraphRefs_putInt(destination, destinationSize, destinationNode->index);
        case 5: {
            // The loader resolves the number in the edge's own graph: a
            // destination that is not there (or none) gives -1, which names
            // no node, rather than a position another node would answer to.
            const ConvexGraph* graph = edge->owner ? edge->owner->graph : nullptr;
            return GraphRefs_putInt(destination, destinationSize,
                                    GraphRefs_positionInGraph(graph, destinationNode));
        }
        default:
            return 0;
    }
}

int32_t EdRefConvexEdge::SetValue(void* object, int32_t type, const void* source,
                                  int32_t sourceSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::SetValue(object, type, source, sourceSize);
    // Edges are handed over by their own address, so a static_cast is enough and no placeable
    // conversion is made.
    auto* edge = static_cast<ConvexEdge*>(object);
    if (!edge)
        return 0;
    switch (id) {
        case 1:
        case 2: {
            // The point is read into a local first, so a source that cannot be read leaves the
            // edge's end as it was.
            VuVec point;
            if (!NavEdRef_GetPoint(source, sourceSize, &point))
                return 0;
            (id == 1 ? edge->minPoint : edge->maxPoint) = point;
            return 12;
        }
        case 3:
            return NavEdRef_GetFloat(source, sourceSize, &edge->cost) ? 4 : 0;
        // Only the number is stored; the destination pointer does not change here. Until the
        // destination has been resolved from it, reading accessor 5 goes by the edge's current
        // destination and not by the number just written.
        case 5:
            return EdRef_ReadInt(source, sourceSize, &edge->destinationSaveIndex) ? 4 : 0;
        default:
            return 0;
    }
}

int32_t EdRefConvexLink::GetValue(void* object, int32_t type, void* destination,
                                  int32_t destinationSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::GetValue(object, type, destination, destinationSize);
    auto* link = static_cast<ConvexLink*>(object);
    if (!link)
        return 0;
    // The accessor numbers of a link are its own and overlap those of an edge: 3 is the midpoint
    // here and the cost there, 4 and 5 are the two end positions here. Which meaning applies
    // depends on the accessor class the row was registered with.
    VuVec root, end;
    link->GetRootPosition(&root);
    link->GetDestPosition(&end);
    switch (id) {
        case 3: {
            VuVec mid;
            mid.Set((root.x + end.x) * 0.5f, (root.y + end.y) * 0.5f, (root.z + end.z) * 0.5f,
                    1.0f);
            return GraphRefs_putVec4(destination, destinationSize, mid);
        }
        case 4:
            return GraphRefs_putVec4(destination, destinationSize, root);
        case 5:
            return GraphRefs_putVec4(destination, destinationSize, end);
        default:
            return 0;
    }
}

int32_t EdRefConvexLink::SetValue(void* object, int32_t type, const void* source,
                                  int32_t sourceSize) {
    if (NavEdRefNumber(this) < 0)
        return EdRef::SetValue(object, type, source, sourceSize);
    return 0;  // every accessor of a link is read-only
}

int32_t EdRefConvexDynamicLink::GetValue(void* object, int32_t type, void* destination,
                                         int32_t destinationSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::GetValue(object, type, destination, destinationSize);
    auto* link = static_cast<ConvexDynamicLink*>(object);
    if (!link || id != 1)
        return 0;
    return GraphRefs_putInt(destination, destinationSize, link->rootIsDynamic ? 1 : 0);
}

int32_t EdRefConvexDynamicLink::SetValue(void* object, int32_t type, const void* source,
                                         int32_t sourceSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::SetValue(object, type, source, sourceSize);
    auto* link = static_cast<ConvexDynamicLink*>(object);
    // Left unset until EdRef_ReadInt fills it. The tests run in order, so the value is used only
    // after a successful read.
    int32_t value;
    if (!link || id != 1 || !EdRef_ReadInt(source, sourceSize, &value))
        return 0;
    // Any non-zero number is stored as 1, so the property reads back as 0 or 1: writing 5 reads
    // back as 1.
    link->rootIsDynamic = value != 0 ? 1 : 0;
    return 4;
}

// ---------------------------------------------------------------------------
// Outline vertices and groupers

int32_t EdRefCustomConvexNodeVertex::GetValue(void* object, int32_t type, void* destination,
                                              int32_t destinationSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::GetValue(object, type, destination, destinationSize);
    auto* vertex = NavEd_As<CustomConvexNodeVertex>(object);
    if (!vertex || id != 2)
        return 0;
    VuVec p;
    vertex->GetPosition(&p);
    return GraphRefs_putVec4(destination, destinationSize, p);
}

int32_t EdRefCustomConvexNodeVertex::SetValue(void* object, int32_t type, const void* source,
                                              int32_t sourceSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::SetValue(object, type, source, sourceSize);
    auto* vertex = NavEd_As<CustomConvexNodeVertex>(object);
    VuVec p;
    if (!vertex || id != 2 || !NavEdRef_GetPoint(source, sourceSize, &p))
        return 0;
    // The position is set before the owner recomputes, so that the outline is worked out from the
    // moved vertex. A vertex without an owner is simply moved.
    vertex->SetPosition(p);
    if (vertex->owner)
        vertex->owner->Recompute();
    return 12;
}

int32_t EdRefGrouper::GetValue(void* object, int32_t type, void* destination,
                               int32_t destinationSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::GetValue(object, type, destination, destinationSize);
    auto* grouper = NavEd_As<Grouper>(object);
    if (!grouper)
        return 0;
    // The accessor number is also the row of the corner sign table, which is why 1 to 8 pass
    // straight through.
    if (id >= 1 && id <= 8)
        return GraphRefs_putVec4(destination, destinationSize, GraphRefs_corner(*grouper, id));
    if (id != 9)
        return 0;
    VuVec extents;
    extents.Set(grouper->matrix.GetRow(0)->Length() * 0.5f,
                grouper->matrix.GetRow(1)->Length() * 0.5f,
                grouper->matrix.GetRow(2)->Length() * 0.5f, 1.0f);
    return GraphRefs_putVec4(destination, destinationSize, extents);
}

int32_t EdRefGrouper::SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::SetValue(object, type, source, sourceSize);
    auto* grouper = NavEd_As<Grouper>(object);
    VuVec p;
    // The object, the number and the point are all checked before the matrix is touched, so a
    // refused write leaves the grouper unchanged.
    if (!grouper || id < 1 || id > 9 || !NavEdRef_GetPoint(source, sourceSize, &p))
        return 0;
    if (id <= 8) {
        GraphRefs_moveCorner(grouper, id, p);
        return 12;
    }
    VuMtx& m = grouper->matrix;
    // Twice the value goes on the diagonal, mirroring the halved row lengths in GetValue: x = 3
    // writes 6, and a row holding only that entry reads back as 3.
    m.m[0][0] = 2.0f * p.x;
    m.m[1][1] = 2.0f * p.y;
    m.m[2][2] = 2.0f * p.z;
    return 12;  // the centre's w stays 1: the translation row keeps the matrix a transform
}

// ---------------------------------------------------------------------------
// Property lists

void ConvexEdge_AddProperties(EdClassInfo* record) {
    // A throwaway edge that serves only to measure field offsets; nothing of it is kept once the
    // list has been added.
    const ConvexEdge e(nullptr);
    const NavEdRefRow list[] = {
        {"Vec3", "Min", NavEdRefCode(1), 0, 0x00800000u},
        {"Vec3", "Max", NavEdRefCode(2), 0, 0x00800000u},
        {"Float", "Cost", NavEdRefCode(3), 0, 0},
        {"Int", "Destination Save Index", NavEdRefCode(5), 0, 0x20800000u},
        {"Int", "Destination Node ID", NavEdRefCode(4), 0, 0x10800000u},
        {"Int", "Flags", GraphRefs_offset(e, e.flags), 0, 0x00800000u},
        {"Float", "Min Extent", GraphRefs_offset(e, e.minExtent), 0, 0},
        {"Float", "Max Extent", GraphRefs_offset(e, e.maxExtent), 0, 0},
        {"Int", "Attributes", GraphRefs_offset(e, e.attributes), 0, 0x00000001u},
        {"Int", "Data", GraphRefs_offset(e, e.data), 0, 0x20000000u},
    };
    // The class given to NavEdRef_AddList decides who answers the accessor numbers in the rows, so
    // it must be the kind whose switch was written for them.
    NavEdRef_AddList<EdRefConvexEdge>(record, list);
}

void ConvexLink_AddProperties(EdClassInfo* record) {
    const ConvexLink l(nullptr);
    const NavEdRefRow list[] = {
        {"ConvexEdge", "Convex Edge", 0, 0, 0},
        {"Vec4", "Root Position", NavEdRefCode(4), 0, 0x10800000u},
        {"Vec4", "Dest Position", NavEdRefCode(5), 0, 0x10800000u},
        {"Vec4", "Position", NavEdRefCode(3), 0, 0x30000008u},
        {"Float", "Root Radius", GraphRefs_offset(l, l.rootRadius), 0, 0},
        {"Float", "Dest Radius", GraphRefs_offset(l, l.destRadius), 0, 0},
        {"Float", "Root Height", GraphRefs_offset(l, l.rootHeight), 0, 0},
        {"Float", "Dest Height", GraphRefs_offset(l, l.destHeight), 0, 0},
    };
    NavEdRef_AddList<EdRefConvexLink>(record, list);
}

void ConvexDynamicLink_AddProperties(EdClassInfo* record) {
    // The moving link keeps its root and destination points in the edge's
    // two ends (Min the root, Max the destination).
    const ConvexDynamicLink l(nullptr);
    // The two ends and the offset are plain Vec4 fields read straight from the object. Only Root
    // Is Dynamic goes through the accessor, which turns the stored value into 0 or 1.
    const NavEdRefRow list[] = {
        {"ConvexLink", "Convex Link", 0, 0, 0},
        {"Vec4", "From Position(Dyanmic)", GraphRefs_offset(l, l.minPoint), 0, 0},
        {"Vec4", "To Position(Dyanmic)", GraphRefs_offset(l, l.maxPoint), 0, 0},
        {"Vec4", "Offset", GraphRefs_offset(l, l.offset), 0, 0x20000000u},
        {"Int", "Root Is Dynamic", NavEdRefCode(1), 0, 0},
    };
    NavEdRef_AddList<EdRefConvexDynamicLink>(record, list);
}

void ConvexNode_AddProperties(EdClassInfo* record) {
    const ConvexNode n(nullptr);
    // The count row stands before the vertex row because SetElement refuses a vertex at or beyond
    // the count. Anything that writes the properties in list order depends on this, so the two
    // must not change places.
    const NavEdRefRow list[] = {
        {"Int", "Vertices Count", NavEdRefCode(8), 0, 0x00800000u},
        {"Vec3[]", "Vertices", NavEdRefCode(7), -16, 0x20800000u},
        {"Vec4", "Position", NavEdRefCode(2), 0, 0x10800008u},
        {"Int", "Index", NavEdRefCode(4), 0, 0x10800000u},
        {"Int", "Edge Count", NavEdRefCode(3), 0, 0x10800000u},
        {"Int", "Zones", GraphRefs_offset(n, n.zones), 0, 0x10000000u},
        {"Int", "Zones", GraphRefs_offset(n, n.zones), 0, 0},
        {"Int", "Save Index", NavEdRefCode(6), 0, 0x20000000u},
        {"Int", "Attributes", GraphRefs_offset(n, n.attributes), 0, 0x20800001u},
        {"String", "Name", NavEdRefCode(9), kGraphRefsNodeNameSize, 0x30800002u},
    };
    NavEdRef_AddList<EdRefConvexNode>(record, list);
}

void ConvexGraph_AddProperties(EdClassInfo* record) {
    // The scene byte lies where it does in every placeable: measured on a
    // stub, from the placeable part that is the graph's handle.
    const PlaceableStub p(0);
    const NavEdRefRow list[] = {
        {"Int", "NodeCount", NavEdRefCode(1), 0, 0x10800000u},
        {"Char", "LEDFile", PlaceableFieldOffset(p, p.sceneIndex), 0, 0x10000100u},
        {"Int", "Save Index", NavEdRefCode(4), 0, 0x30000000u},
        {"Int", "IsDirected", NavEdRefCode(4), 0, 0x10800000u},
        {"Vec4", "Position", NavEdRefCode(5), 0, 0x30800008u},
    };
    NavEdRef_AddList<EdRefConvexGraph>(record, list);
}

void CustomConvexNodeVertex_AddProperties(EdClassInfo* record) {
    const NavEdRefRow list[] = {
        {"VuVec", "Pos", NavEdRefCode(2), 0, 0x00000008u},
    };
    NavEdRef_AddList<EdRefCustomConvexNodeVertex>(record, list);
}

void CustomConvexNode_AddProperties(EdClassInfo* record) {
    const CustomConvexNode n(nullptr);
    // Both Zones rows refer to the same word and differ only in their last value. Offsets are
    // taken from the placeable part, which is the handle of this class.
    const NavEdRefRow list[] = {
        {"Placeable", "Placeable", 0, 0, 0},
        {"Int", "Zones", PlaceableFieldOffset(n, n.zones), 0, 0x10000000u},
        {"Int", "Zones", PlaceableFieldOffset(n, n.zones), 0, 0},
    };
    // Plain EdRef is enough here, as no row of this list uses an accessor number.
    NavEdRef_AddList<EdRef>(record, list);
}

void Grouper_AddProperties(EdClassInfo* record) {
    const Grouper g(nullptr);
    // The corner numbers have to agree with the sign table: Right is +A, Top is +B and Far is +C.
    // They do not run in row order, since the left corners swap: BoxTopLeftFar is 4 with the signs
    // -, +, + and BoxTopLeftNear is 3 with -, +, -.
    const NavEdRefRow list[] = {
        {"Placeable", "Placeable", 0, 0, 0},
        {"Int", "Rules", PlaceableFieldOffset(g, g.rules), 0, 0},
        {"Int", "Shape", PlaceableFieldOffset(g, g.shape), 0, 0},
        {"Vec4", "Extents", NavEdRefCode(9), 0, 0x10000000u},
        {"Vec4", "BoxTopRightFar", NavEdRefCode(1), 0, 0x20000008u},
        {"Vec4", "BoxTopRightNear", NavEdRefCode(2), 0, 0x20000008u},
        {"Vec4", "BoxTopLeftFar", NavEdRefCode(4), 0, 0x20000008u},
        {"Vec4", "BoxTopLeftNear", NavEdRefCode(3), 0, 0x20000008u},
        {"Vec4", "BoxBottomRightFar", NavEdRefCode(5), 0, 0x20000008u},
        {"Vec4", "BoxBottomRightNear", NavEdRefCode(6), 0, 0x20000008u},
        {"Vec4", "BoxBottomLeftFar", NavEdRefCode(8), 0, 0x20000008u},
        {"Vec4", "BoxBottomLeftNear", NavEdRefCode(7), 0, 0x20000008u},
        {"Float", "Radius", PlaceableFieldOffset(g, g.radius), 0, 0x00000040u},
    };
    NavEdRef_AddList<EdRefGrouper>(record, list);
}
