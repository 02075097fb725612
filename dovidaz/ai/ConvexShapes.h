// Convex shapes of the graph builders held as pooled pointer lists of points
// (a vertex is the address of its point, so two shapes share a vertex only
// when they hold the same pointer), lists of such shapes, and the points-on-
// segment and diagonal tests the builders cut outlines with.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/ai/PolyPlane.h"

#include <cstdint>

extern MemoryManager* g_aiNavPool;

using ConvexShape = CMList<VuVec*>;

// The vertex callbacks for shapes held as pointer lists (PolyCallbacks): the
// count is the list's; next of null is the first vertex, else the vertex
// after the node holding it (null when no node does), past the last the
// first with wrap and null without; previous is the mirror image; the
// position is the vertex pointer itself.
int32_t ShapeVertices_Count(const void* shape);
const void* ShapeVertices_Next(const void* shape, const void* vertex, bool wrap);
const void* ShapeVertices_Prev(const void* shape, const void* vertex, bool wrap);
const VuVec* ShapeVertices_Position(const void* shape, const void* vertex);
extern const PolyCallbacks ShapeVertices;

// Half the length of (b - a) x (c - a); 0 when its square is not positive.
float AIGeom_TriangleArea(const QoVec& a, const QoVec& b, const QoVec& c);
// Whether c lies on the closed segment a-b: the triangle's area strictly
// within the tolerance, and c between a and b on the axis of their largest
// difference (ties: y, then z, then x). False for a tolerance of 0 or less.
bool AIGeom_PointOnSegment(const QoVec& a, const QoVec& b, const QoVec& c, float tolerance);

struct ConvexShapeNode : CSListLink<ConvexShapeNode> {
    FRAMEWORK_CLASS_ALLOCATION(ConvexShapeNode, g_aiNavPool)
    ConvexShape shape;
};

// A list of shapes, nodes from the AI pool. A copy is deep: every shape
// copied, in order (the points are shared).
class ConvexShapeList : public CSListHeader<ConvexShapeNode> {
public:
    ConvexShapeList() = default;
    ConvexShapeList(const ConvexShapeList& source);
    ConvexShapeList& operator=(const ConvexShapeList&) = delete;
    ~ConvexShapeList();
};

// A node holding a copy of the source linked after the given node (at the
// tail for none); null without memory, nothing linked.
ConvexShapeNode* ConvexShapeList_InsertCopy(ConvexShapeList* list, const ConvexShape& source,
                                            ConvexShapeNode* after);
// InsertCopy of every shape of the source, each after the one made before;
// the first node made (null for none). A list is not copied into itself.
ConvexShapeNode* ConvexShapeList_InsertCopies(ConvexShapeList* list, const ConvexShapeList& source,
                                              ConvexShapeNode* after);
// Every shape emptied and its node freed; the header zeroed.
void ConvexShapeList_Clear(ConvexShapeList* list);

// A polyline and its flag word, applied to shapes.
struct ConvexChain {
    CMList<VuVec*> points;
    uint32_t flags = 0;
};
// The two ends of a cutting segment.
struct ConvexSegment {
    const VuVec* start = nullptr;
    const VuVec* end = nullptr;
};
// A vertex made by a cut; the pieces hold the address of its point.
struct ConvexCrossing : CSListLink<ConvexCrossing> {
    FRAMEWORK_CLASS_ALLOCATION(ConvexCrossing, g_aiNavPool)
    VuVec point;
};
using ConvexShapePtrList = CMList<ConvexShape*>;

// One shape's operations, appending what they make to the destination.
// ApplyChain appends one new empty shape (the chain and value change
// nothing of it).
ConvexShapeNode* ConvexShape_ApplyChain(const ConvexShape& shape, ConvexShapeList* destination,
                                        const ConvexChain& chain, int32_t value);
// With vertices strictly on both sides of the segment's vertical plane
// (beyond 2^-23 along the normal) and the segment meeting the shape (an end
// or its midpoint strictly inside, or touching a side), the shape is cut
// into two pieces appended to the destination, each new vertex added at the
// head of the crossing list, and the piece whose centre lies farther from
// the plane filed in front (distance > 0) or back, the other in the other
// list. Otherwise (or without a crossing list, or memory) a copy goes to the
// destination and the uncut list. Null piece lists are skipped.
void ConvexShape_SplitBySegment(const ConvexShape& shape, ConvexShapeList* destination,
                                const VuVec& start, const VuVec& end, const VuVec& normal,
                                CSListHeader<ConvexCrossing>* crossings, ConvexShapePtrList* front,
                                ConvexShapePtrList* back, ConvexShapePtrList* uncut);

// Each replaces every shape of the list by what the shape operation makes
// of it, in order; both install ShapeVertices and leave it installed.
void ConvexShapeList_ApplyChain(ConvexShapeList* list, const ConvexChain& chain, int32_t value);
// The plane through the segment is vertical: normal (d.z, 0, -d.x) for
// d = end - start. The given piece lists are emptied first.
void ConvexShapeList_SplitBySegment(ConvexShapeList* list, const ConvexSegment& segment,
                                    CSListHeader<ConvexCrossing>* crossings,
                                    ConvexShapePtrList* front, ConvexShapePtrList* back,
                                    ConvexShapePtrList* uncut);
