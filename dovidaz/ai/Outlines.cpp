/*
 * Holds hand-placed polygon outlines, box and sphere volumes with containment tests, and the
 * register of nav meshes. An outline keeps its vertices in the same space as its frame, and
 * Recompute derives centre, axes and the convex flag from them after they have been edited. The
 * polygon tests read callbacks, a plane and a handedness that are shared with other code, so the
 * outline installs its own before testing. The volumes read their box size and axes from the rows
 * of their matrix. Nav meshes list themselves with their manager, and one of them is the current
 * mesh.
 */
#include "dovidaz/ai/Outlines.h"

#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Support/Misc/ShortString.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/PolyPlane.h"
#include "physics/collision/boxgeom.h"
#include "physics/collision/convexconvexagent.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr float kOutlinesEpsilon = 1.0f / 8388608.0f;  // 2^-23
// Reach of IntersectRay, whatever length the caller's direction has.
constexpr float kOutlinesRayLength = 100.0f;

// Set by each new mesh and by SetCurrent; a mesh that dies while current hands over to the first
// one left in its manager's list, or to null.
constinit NavMesh* g_outlinesCurrentNavMesh = nullptr;

// The custom node's vertex objects as the current polygon: a vertex is the
// vertex object.
int32_t OutlinesCount(const void* polygon) {
    return static_cast<const CustomConvexNode*>(polygon)->vertices.Count();
}
// A null vertex asks for the first one. After the last, wrap decides between going round to the
// head and ending with null.
const void* OutlinesNext(const void* polygon, const void* vertex, bool wrap) {
    const auto* node = static_cast<const CustomConvexNode*>(polygon);
    if (!vertex)
        return node->vertices.Head();
    const CustomConvexNodeVertex* next = static_cast<const CustomConvexNodeVertex*>(vertex)->Next();
    return next ? next : (wrap ? node->vertices.Head() : nullptr);
}
// Unlike the forward step, a null vertex gives null here, not an end of the list.
const void* OutlinesPrevious(const void* polygon, const void* vertex, bool wrap) {
    const auto* node = static_cast<const CustomConvexNode*>(polygon);
    if (!vertex)
        return nullptr;
    const CustomConvexNodeVertex* prev = static_cast<const CustomConvexNodeVertex*>(vertex)->Prev();
    return prev ? prev : (wrap ? node->vertices.Tail() : nullptr);
}
// The pointer leads into the vertex object and is good only as long as that vertex lives.
const VuVec* OutlinesPosition(const void*, const void* vertex) {
    return &static_cast<const CustomConvexNodeVertex*>(vertex)->position;
}
constexpr PolyCallbacks kOutlinesCallbacks = {OutlinesCount, OutlinesNext, OutlinesPrevious,
                                              OutlinesPosition};

// The outline as the current polygon, the plane from the node's up axis
// (matrix row 1), handedness 0.
void OutlinesInstall(const CustomConvexNode* node) {
    // The plane comes from the stored row 1, so a caller that changes the outline's orientation
    // must update the matrix first. The row is normalised because the frame may carry scale.
    Poly_SetCallbacks(&kOutlinesCallbacks);
    VuVec up = *node->matrix.GetRow(1);
    up.Normalise();
    PolyPlane_Choose(up);
    PolyPlane_SetHandedness(0);
}

PholmVec OutlinesPholm(const QoVec& v) { return PholmVec{v.x, v.y, v.z, 1.0f}; }

}  // namespace

// ---------------------------------------------------------------------------
// Vertices

CustomConvexNodeVertex::CustomConvexNodeVertex(CustomConvexNode* owningNode) : owner(owningNode) {
    position.Set(0.0f, 0.0f, 0.0f, 1.0f);
}

void CustomConvexNodeVertex::GetMatrix(VuMtx* out) { out->MakeTranslation(position); }

// A vertex has a position and nothing else: rotation and scale of the matrix are dropped.
void CustomConvexNodeVertex::SetMatrix(const VuMtx* matrix) {
    position.Set(matrix->m[3][0], matrix->m[3][1], matrix->m[3][2], 1.0f);
}

void CustomConvexNodeVertex::GetPosition(VuVec* out) { *out = position; }

void CustomConvexNodeVertex::SetPosition(const VuVec& point) { position = point; }

// ---------------------------------------------------------------------------
// Custom nodes

CustomConvexNode::CustomConvexNode(const ObjectCreateArgs* args) : Placeable(args, 0) {}

// The node owns its vertices; they go with it.
CustomConvexNode::~CustomConvexNode() { vertices.DeleteAll(); }

void CustomConvexNode::SetMatrix(const VuMtx* m) {
    // A frame without three independent axes has no inverse: the vertices
    // stay where they are rather than collapse onto its axes.
    VuVec across;
    // Row 0 dotted with the cross product of rows 1 and 2 is the frame's determinant: 1 for the
    // identity, 0 once a row is zero or lies in the plane of the others.
    matrix.GetRow(1)->Cross(*matrix.GetRow(2), &across);
    if (QoFabs(matrix.GetRow(0)->Dot(across)) < kOutlinesEpsilon) {
        matrix = *m;
        return;
    }
    VuMtx inverse;
    VuMtxInvRotTrans(&inverse, &matrix);
    VuMtx move;
    // Old inverse first, then the new frame: a vertex goes into the old frame's local space and
    // out through the new one. With the frame moved from x = 1 to x = 4, a vertex at x = 2 lands
    // at x = 5.
    VuMtxMul(&inverse, m, &move);
    for (CustomConvexNodeVertex* v = vertices.Head(); v; v = v->Next()) {
        VuVec p;
        p.w = 1.0f;
        v->position.Transform(move, &p);
        v->position = p;
    }
    // Stored last, since the inverse above needs the old frame.
    matrix = *m;
}

void CustomConvexNode::GetPosition(VuVec* out) { *out = *matrix.GetTranslation(); }

// Moves the frame alone; the vertices stay, whereas SetMatrix carries them along.
void CustomConvexNode::SetPosition(float x, float y, float z) { matrix.SetTranslation({x, y, z}); }

// Adds at the end of the outline, so the order of calls is the order of the sides. Frame and
// convex flag stay as they are until Recompute. Gives null without memory.
CustomConvexNodeVertex* CustomConvexNode::AddVertex(const VuVec& point) {
    auto* vertex = new CustomConvexNodeVertex(this);
    if (!vertex)
        return nullptr;
    vertex->position = point;
    vertices.InsertAfter(vertex, nullptr);
    return vertex;
}

// The order matters: the centre and the rows are written first, because the validity and convexity
// tests at the end take their plane from row 1.
bool CustomConvexNode::Recompute() {
    const int32_t n = vertices.Count();
    if (n > 0) {
        // Without vertices the centre stays where it is.
        QoVec sum = {0.0f, 0.0f, 0.0f};
        for (CustomConvexNodeVertex* v = vertices.Head(); v; v = v->Next())
            QoVecAdd(&sum, &sum, &v->position);
        const float inv = 1.0f / float(n);
        matrix.SetTranslation({sum.x * inv, sum.y * inv, sum.z * inv});
    }
    if (n >= 3) {
        // The normal from the whole outline, so that neither a reflex nor a
        // straight first corner tips or flattens it.
        Poly_SetCallbacks(&kOutlinesCallbacks);
        PolyPlane_SetHandedness(0);
        VuVec normal;
        Poly_Normal(this, &normal);
        const VuVec& first = vertices.Head()->position;
        const VuVec& second = vertices.Head()->Next()->position;
        VuVec e;
        QoVecSub(&e, &second, &first);
        // The first side is made perpendicular to the normal, so that the
        // frame stays orthonormal for an outline that is not flat. Without
        // a normal, or with a first side along it, the previous rows stay.
        VuVec along;
        // The part of the side along the normal: for a side (3, 4, 0) and normal (0, 1, 0) it is
        // (0, 4, 0), which leaves (3, 0, 0).
        normal.Scaled(e.Dot(normal), &along);
        const float sideSq = e.LengthSq();
        e.Sub(along);
        // The limit is relative to the side's own squared length, so small outlines are treated
        // like large ones.
        if (normal.LengthSq() > 0.0f && e.LengthSq() > sideSq * kOutlinesEpsilon) {
            e.Normalise();
            VuVec side;
            normal.Cross(e, &side);
            matrix.GetRow(0)->Set(e.x, e.y, e.z, 0.0f);
            matrix.GetRow(1)->Set(normal.x, normal.y, normal.z, 0.0f);
            matrix.GetRow(2)->Set(side.x, side.y, side.z, 0.0f);
        }
    }
    // Both tests are needed: a five-pointed star turns the same way at each corner and would pass
    // as convex, but its sides cross.
    convex = (!IsInvalid() && IsConvex()) ? 1 : 0;
    return convex != 0;
}

float CustomConvexNode::ConvexThreshold() {
    // Worked out at the first call and kept; the cosine is about -0.00436, just past a right
    // angle.
    static const float threshold = std::cos(1.5751597f);
    return threshold;
}

bool CustomConvexNode::IsConvex() {
    OutlinesInstall(this);
    if (vertices.Count() < 3)
        return false;
    // Any corner bent the wrong way fails, however slightly.
    for (CustomConvexNodeVertex* b = vertices.Head(); b; b = b->Next()) {
        // The neighbours wrap round, so the first and last corners are tested too. A straight
        // corner has side value 0 and passes.
        const VuVec& a = (b->Prev() ? b->Prev() : vertices.Tail())->position;
        const VuVec& c = (b->Next() ? b->Next() : vertices.Head())->position;
        if (PolyPlane_Side(a, b->position, c) <= -kOutlinesEpsilon)
            return false;
    }
    return true;
}

bool CustomConvexNode::IsInvalid() {
    OutlinesInstall(this);
    if (vertices.Count() < 3)
        return true;
    // Side i runs from vertex i to vertex i + 1 (the last back to the first);
    // sides that share no vertex must not touch.
    for (CustomConvexNodeVertex* p = vertices.Head(); p; p = p->Next()) {
        const CustomConvexNodeVertex* pEnd = p->Next() ? p->Next() : vertices.Head();
        // Starting q after p tests each pair of sides once.
        for (CustomConvexNodeVertex* q = p->Next(); q; q = q->Next()) {
            const CustomConvexNodeVertex* qEnd = q->Next() ? q->Next() : vertices.Head();
            // Neighbouring sides always share a corner and would be reported as touching. In a
            // quadrilateral this leaves sides 0 and 2, and 1 and 3; in a triangle nothing is left
            // to test.
            if (q == pEnd || qEnd == p)
                continue;
            if (Poly_SegmentsTouch(p->position, pEnd->position, q->position, qEnd->position))
                return true;
        }
    }
    return false;
}

// Leaving out skip gives the plane the outline would have without that vertex. With fewer than
// three vertices remaining, the result is false and neither output is written.
bool CustomConvexNode::GetPlane(VuVec* centroid, VuVec* normal,
                                const CustomConvexNodeVertex* skip) const {
    const CustomConvexNodeVertex* first = nullptr;
    const CustomConvexNodeVertex* second = nullptr;
    const CustomConvexNodeVertex* last = nullptr;
    QoVec sum = {0.0f, 0.0f, 0.0f};
    int32_t count = 0;
    for (const CustomConvexNodeVertex* v = vertices.Head(); v; v = v->Next()) {
        if (v == skip)
            continue;
        if (!first)
            first = v;
        else if (!second)
            second = v;
        last = v;
        QoVecAdd(&sum, &sum, &v->position);
        ++count;
    }
    if (count < 3)
        return false;
    const float inv = 1.0f / float(count);
    centroid->Set(sum.x * inv, sum.y * inv, sum.z * inv, 1.0f);
    // From the first vertex's two neighbours, the winding of Poly_Normal.
    VuVec toNext;
    VuVec toPrev;
    QoVecSub(&toNext, &second->position, &first->position);
    QoVecSub(&toPrev, &last->position, &first->position);
    VuVec n;
    // The handedness is whatever was set last; swapping the factors reverses the normal.
    if (PolyPlane_GetHandedness() == 1)
        toPrev.Cross(toNext, &n);
    else
        toNext.Cross(toPrev, &n);
    n.Normalise();
    *normal = n;
    return true;
}

// Takes from each vertex its offset along the normal. Centroid and normal are fixed before the
// first vertex moves, so the order does not matter: with the normal up and the centroid at height
// 1, a vertex at 1.5 drops to 1. Frame and convex flag are not refreshed.
void CustomConvexNode::Flatten() {
    VuVec centroid;
    VuVec normal;
    if (!GetPlane(&centroid, &normal, nullptr))
        return;
    for (CustomConvexNodeVertex* v = vertices.Head(); v; v = v->Next()) {
        VuVec d;
        QoVecSub(&d, &v->position, &centroid);
        VuVec along;
        normal.Scaled(d.Dot(normal), &along);
        v->position.Sub(along);
    }
}

// Meets the outline's plane, not its inside: a point beyond the sides counts as well.
bool CustomConvexNode::IntersectRay(const VuVec& origin, const VuVec& direction, VuVec* out) {
    VuVec centroid;
    VuVec normal;
    if (!GetPlane(&centroid, &normal, nullptr))
        return false;
    VuVec d = direction;
    d.Normalise();
    d.ScaleInPlace(kOutlinesRayLength);
    const float across = normal.Dot(d);
    if (across == 0.0f)
        return false;  // parallel to the plane: no fraction meets it
    VuVec toPlane;
    QoVecSub(&toPlane, &centroid, &origin);
    // A fraction of the 100-unit ray: from 20 above a level plane, straight down, it is 0.2.
    // Negative values lie behind the origin and values over 1 out of reach; out is written for
    // these too, so the result must be checked.
    const float t = normal.Dot(toPlane) / across;
    out->Set(origin.x + d.x * t, origin.y + d.y * t, origin.z + d.z * t, 1.0f);
    return t >= 0.0f && t <= 1.0f;
}

// Copies name, frame and vertices but not the convex flag, which needs a Recompute on the copy. If
// a vertex cannot be made, the copy is deleted along with those it already has.
CustomConvexNode* CustomConvexNode::Duplicate() {
    const ObjectCreateArgs args = {0, sceneIndex};
    auto* copy = new CustomConvexNode(&args);
    if (!copy)
        return nullptr;
    copy->SetName(ShortString_Text(name));
    // The frame goes along so that moving the copy moves its vertices as
    // they stand.
    copy->matrix = matrix;
    for (CustomConvexNodeVertex* v = vertices.Head(); v; v = v->Next()) {
        if (!copy->AddVertex(v->position)) {
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

// ---------------------------------------------------------------------------
// Groupers

Grouper::Grouper(const ObjectCreateArgs* args) : Placeable(args, 0) {}

void Grouper::GetPosition(VuVec* out) { *out = *matrix.GetTranslation(); }

void Grouper::SetPosition(float x, float y, float z) { matrix.SetTranslation({x, y, z}); }

// Splits each matrix row into length and direction: a row (0, 0, 3) becomes half size 3 and axis
// (0, 0, 1).
void Grouper::MakeBox(BoxGeom* box, QoMtx* frame) const {
    float half[3];
    QoVec axis[3];
    for (int32_t i = 0; i < 3; ++i) {
        const VuVec& row = *matrix.GetRow(i);
        half[i] = row.Length();
        const float inv = half[i] > 0.0f ? 1.0f / half[i] : 0.0f;
        axis[i] = {row.x * inv, row.y * inv, row.z * inv};
    }
    // A row of no length gives a flat box (half size 0) that still has a
    // unit axis there: across the other two axes, or else the identity axis
    // (then another one) without its parts along them.
    for (int32_t i = 0; i < 3; ++i) {
        if (half[i] > 0.0f)
            continue;
        // Taking the other two axes in cyclic order gives the cross product the sign of a
        // right-handed frame. A repaired axis is written back, so a second missing one can be
        // built from it.
        const QoVec& b = axis[(i + 1) % 3];
        const QoVec& c = axis[(i + 2) % 3];
        QoVec a;
        QoVecCross(&a, &b, &c);
        const bool across = QoVecMag(&a) > kOutlinesEpsilon;
        // Tries identity axes until one keeps at least half its length after the known directions
        // are removed. Since just one identity axis can lie that close to a given direction, the
        // second try is enough at the latest.
        for (int32_t k = 0; k < 3 && !across && QoVecMag(&a) < 0.5f; ++k) {
            a = {0.0f, 0.0f, 0.0f};
            (&a.x)[(i + k) % 3] = 1.0f;
            for (const QoVec* o : {&b, &c}) {
                QoVec part;
                QoVecScale(&part, o, QoVecDot(&a, o));
                QoVecSub(&a, &a, &part);
            }
        }
        QoVecNorm(&a, &a);
        axis[i] = a;
    }
    for (int32_t i = 0; i < 3; ++i) {
        frame->m[i][0] = axis[i].x;
        frame->m[i][1] = axis[i].y;
        frame->m[i][2] = axis[i].z;
        frame->m[i][3] = 0.0f;
    }
    frame->m[3][0] = matrix.m[3][0];
    frame->m[3][1] = matrix.m[3][1];
    frame->m[3][2] = matrix.m[3][2];
    frame->m[3][3] = 1.0f;
    box->SetHalfSizes(PholmVec{half[0], half[1], half[2], 0.0f});
    box->SetMatrix(frame);
}

bool Grouper::BoxContains(const VuVec& point) const {
    // The unit half sizes are overwritten by MakeBox; normal and depth below are required by the
    // call and then dropped.
    BoxGeom box(PholmVec{1.0f, 1.0f, 1.0f, 0.0f});
    alignas(16) QoMtx frame;
    MakeBox(&box, &frame);
    PholmVec normal;
    float depth = 0.0f;
    return box.ContainsPoint(OutlinesPholm(point), &normal, &depth);
}

bool Grouper::SphereContains(const VuVec& point) const {
    VuVec d;
    QoVecSub(&d, &point, matrix.GetTranslation());
    // A point exactly on the surface is outside, and radius 0 contains nothing. The lengths of the
    // matrix rows play no part.
    return d.Length() < radius;
}

bool Grouper::Contains(const VuVec& point) const {
    switch (shape) {
        case kGrouperBox:
            return BoxContains(point);
        case kGrouperSphere:
            return SphereContains(point);
        default:
            return false;
    }
}

// Answers 1 for a segment wholly inside, 2 for one that meets the box and 0 for none. Two inner
// ends suffice for 1 because a box is convex.
int32_t Grouper::SegmentTest(const VuVec& a, const VuVec& b) const {
    if (BoxContains(a) && BoxContains(b))
        return 1;
    BoxGeom box(PholmVec{1.0f, 1.0f, 1.0f, 0.0f});
    alignas(16) QoMtx frame;
    MakeBox(&box, &frame);
    return box.OverlapsSegment(OutlinesPholm(a), OutlinesPholm(b)) ? 2 : 0;
}

// A sphere is judged by the centroid alone and gives 1 or 0. A box gives 1 with all three corners
// inside and 2 with one or two; with none it gives 2 if the centroid is inside, as when a large
// triangle surrounds a small box.
int32_t Grouper::TriangleTest(const VuVec& a, const VuVec& b, const VuVec& c) const {
    VuVec centroid;
    centroid.Set((a.x + b.x + c.x) / 3.0f, (a.y + b.y + c.y) / 3.0f, (a.z + b.z + c.z) / 3.0f,
                 1.0f);
    if (shape == kGrouperSphere)
        return SphereContains(centroid) ? 1 : 0;
    if (shape != kGrouperBox)
        return 0;
    const int32_t inside =
        int32_t(BoxContains(a)) + int32_t(BoxContains(b)) + int32_t(BoxContains(c));
    if (inside == 3)
        return 1;
    if (inside > 0)
        return 2;
    return BoxContains(centroid) ? 2 : 0;
}

// A node counts by its reference point alone; a null node, or one without such a point, is
// outside.
bool Grouper::SceneNodeTest(SceneNode* sceneNode, const EdClassInfo*) const {
    VuVec point;
    if (!sceneNode || !sceneNode->GetRefPoint(&point))
        return false;
    return Contains(point);
}

bool Grouper::OverlapsBox(const VuVec& centre, const VuVec& halfSizes) const {
    BoxGeom mine(PholmVec{1.0f, 1.0f, 1.0f, 0.0f});
    alignas(16) QoMtx frame;
    MakeBox(&mine, &frame);
    BoxGeom other(PholmVec{halfSizes.x, halfSizes.y, halfSizes.z, 0.0f});
    // The second box gets a translation only, so its half sizes run along the world axes.
    alignas(16) VuMtx placed;
    placed.MakeTranslation(centre);
    other.SetMatrix(&placed);
    ConvexConvexAgent agent(&mine, &other);
    return agent.TestOverlap();
}

void Grouper::GetBounds(VuVec* min, VuVec* max) const {
    const VuVec& centre = *matrix.GetTranslation();
    if (shape == kGrouperSphere) {
        *min = centre;
        *max = centre;
        return;
    }
    *min = centre;
    *max = centre;
    // Each bit of the corner number flips one row: corner 5, binary 101, is the centre minus row 0
    // plus row 1 minus row 2.
    for (int32_t corner = 0; corner < 8; ++corner) {
        VuVec p = centre;
        for (int32_t axis = 0; axis < 3; ++axis) {
            VuVec row = *matrix.GetRow(axis);
            if (corner & (1 << axis))
                row.ScaleInPlace(-1.0f);
            p.AddInPlace(row);
        }
        min->Min(p, min);
        max->Max(p, max);
    }
}

// ---------------------------------------------------------------------------
// Nav meshes

NavMesh::NavMesh(const ObjectCreateArgs* args, AIManager* owningManager)
    : Placeable(args, 0), manager(owningManager) {
    AIManager_AddNavMesh(manager, this);
    g_outlinesCurrentNavMesh = this;
}

NavMesh::~NavMesh() {
    // Leaves the list first, so that the head taken as the next current mesh cannot be this one.
    AIManager_RemoveNavMesh(manager, this);
    if (g_outlinesCurrentNavMesh == this)
        g_outlinesCurrentNavMesh = manager ? manager->navMeshes.Head() : nullptr;
}

NavMesh* NavMesh::GetCurrent() { return g_outlinesCurrentNavMesh; }

void NavMesh::SetCurrent(NavMesh* mesh) { g_outlinesCurrentNavMesh = mesh; }

void AIManager_AddNavMesh(AIManager* manager, NavMesh* mesh) {
    if (manager && mesh)
        manager->navMeshes.InsertAfter(mesh, nullptr);
}

void AIManager_RemoveNavMesh(AIManager* manager, NavMesh* mesh) {
    // The membership test makes removing a mesh that is not listed a call without effect.
    if (manager && mesh && manager->navMeshes.Contains(mesh))
        manager->navMeshes.Remove(mesh);
}

// Clears the current mesh only; managers keep their lists.
void OutlinesResetForTests() { g_outlinesCurrentNavMesh = nullptr; }
