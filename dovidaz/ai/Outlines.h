// Objects level designers place beside the convex graphs.
//
// CustomConvexNode: an editable outline (a list of vertex objects in
// outline order) from which the graph builder makes nodes; its matrix is the
// outline's frame (row 0 the first side's direction, row 1 the plane normal,
// row 2 their cross product, row 3 the centre).
//
// Grouper: a box or sphere volume whose rules block the edges under it,
// gather them into a named edge group or make it an obstacle. The box is its
// matrix: the lengths of the three axis rows are the half sizes, row 3 the
// centre.
//
// NavMesh: a marker object whose presence and order choose the AI
// manager's current navigation mesh.
//
// All of them come from the AI navigation pool, 16-byte aligned; with no
// pool a new-expression yields null.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class AIManager;
class BoxGeom;
class EdClassInfo;
class MemoryManager;
class SceneNode;
struct ObjectCreateArgs;

extern MemoryManager* g_aiNavPool;

class CustomConvexNode;

// One point of a custom node's outline, in world space.
class alignas(16) CustomConvexNodeVertex final : public PlaceableBase,
                                                 public CSListLink<CustomConvexNodeVertex> {
public:
    FRAMEWORK_CLASS_ALLOCATION(CustomConvexNodeVertex, g_aiNavPool)

    // Position (0, 0, 0, 1); not put into the owner's list (the creator does
    // that, see CustomConvexNode::AddVertex).
    explicit CustomConvexNodeVertex(CustomConvexNode* owningNode = nullptr);
    ~CustomConvexNodeVertex() = default;
    CustomConvexNodeVertex(const CustomConvexNodeVertex&) = delete;
    CustomConvexNodeVertex& operator=(const CustomConvexNodeVertex&) = delete;

    // The identity with the position as translation (w 1).
    void GetMatrix(VuMtx* out) override;
    // The position becomes the translation row.
    void SetMatrix(const VuMtx* matrix) override;
    void SetMatrixEx(const VuMtx*, float, int32_t) override {}
    void SetNode(intptr_t) override {}
    intptr_t GetNode() override { return 0; }
    const char* GetName() override { return "Vertex"; }
    void SetSceneIndex(int32_t) override {}
    int32_t GetSceneIndex() override { return -1; }
    virtual void GetPosition(VuVec* out);
    virtual void SetPosition(const VuVec& point);

    VuVec position;
    CustomConvexNode* owner = nullptr;
};

class alignas(16) CustomConvexNode : public Placeable, public CSListLink<CustomConvexNode> {
public:
    FRAMEWORK_CLASS_ALLOCATION(CustomConvexNode, g_aiNavPool)

    // The Placeable part from the creation record (its scene slot); no
    // vertices, identity matrix, convex, no zones. Not listed anywhere.
    explicit CustomConvexNode(const ObjectCreateArgs* args);
    // Deletes every vertex object.
    ~CustomConvexNode() override;

    void GetMatrix(VuMtx* out) override { *out = matrix; }
    // Moves every vertex by inverse(old matrix) · M, then stores M; the
    // vertices stay put when the old matrix has no inverse.
    void SetMatrix(const VuMtx* m) override;
    // The matrix translation.
    void GetPosition(VuVec* out) override;
    // The matrix translation (w 1); the vertices stay where they are.
    void SetPosition(float x, float y, float z) override;

    // A new vertex at the point appended to the outline; null without
    // memory.
    CustomConvexNodeVertex* AddVertex(const VuVec& point);
    int32_t VertexCount() const { return vertices.Count(); }

    // After a vertex moved: the centre becomes the vertices' mean (w 1);
    // with 3 or more vertices the frame follows the outline's normal (from
    // all its vertices) and first side, and stays as it was when either has
    // no length. The convex flag becomes "a simple, convex outline" and is
    // returned.
    bool Recompute();
    // Whether the outline turns one way only (no corner bent inward by more
    // than float noise); false for fewer than 3 vertices. Installs the
    // outline as the current polygon with the projection plane from the up
    // axis.
    bool IsConvex();
    // True for fewer than 3 vertices or when two sides that share no vertex
    // touch or cross. Installs the outline as the current polygon.
    bool IsInvalid();
    // The centroid of the vertices but `skip` and the normal from the first
    // of them and its two neighbours (w 1; negated with handedness 1); false
    // for fewer than 3 such vertices.
    bool GetPlane(VuVec* centroid, VuVec* normal, const CustomConvexNodeVertex* skip) const;
    // Every vertex moved onto the outline's plane.
    void Flatten();
    // Where origin + normalise(direction)·100·t meets the outline's plane
    // for t in [0, 1]; false for fewer than 3 vertices, a ray parallel to
    // the plane or t outside.
    bool IntersectRay(const VuVec& origin, const VuVec& direction, VuVec* out);
    // A new node in the same scene with the same name and a copy of every
    // vertex; null without memory. Not listed anywhere.
    CustomConvexNode* Duplicate();
    using Placeable::Duplicate;

    // The cosine of 1.5751597 rad (90.25°), computed once; the convex test
    // allows no inward corner at all.
    static float ConvexThreshold();

    CSListHeader<CustomConvexNodeVertex> vertices;
    VuMtx matrix = {{{{1.0f, 0.0f, 0.0f, 0.0f},
                      {0.0f, 1.0f, 0.0f, 0.0f},
                      {0.0f, 0.0f, 1.0f, 0.0f},
                      {0.0f, 0.0f, 0.0f, 1.0f}}}};
    uint8_t convex = 1;
    uint32_t zones = 0;  // ORed into every graph node made from the outline
};

// Grouper shapes and rules.
enum : int32_t {
    kGrouperBox = 0,
    kGrouperSphere = 1,
};
enum : uint32_t {
    kGrouperRuleEdgeGroup = 0x08,    // the crossing edges become a named edge group
    kGrouperRuleObstacle = 0x10,     // an obstacle for creature movement
    kGrouperRuleBlockEdges = 0x40,   // plain edges under it are blocked
    kGrouperRuleRefuseLinks = 0x80,  // run-time links crossing it are refused
};

class alignas(16) Grouper : public Placeable, public CSListLink<Grouper> {
public:
    FRAMEWORK_CLASS_ALLOCATION(Grouper, g_aiNavPool)

    // The Placeable part from the creation record; radius 1.0, identity
    // matrix, box shape, no rules. Not listed anywhere.
    explicit Grouper(const ObjectCreateArgs* args);
    ~Grouper() override = default;

    void GetMatrix(VuMtx* out) override { *out = matrix; }
    void SetMatrix(const VuMtx* m) override { matrix = *m; }
    void GetPosition(VuVec* out) override;
    void SetPosition(float x, float y, float z) override;

    // The box as a physics box shape: half sizes the axis rows' lengths, the
    // frame (stored in `frame`, which the box then follows) the matrix with
    // unit axis rows, column 3 (0, 0, 0, 1) and the translation kept.
    void MakeBox(BoxGeom* box, QoMtx* frame) const;
    // The point lies in the box, its surface included.
    bool BoxContains(const VuVec& point) const;
    // The point lies strictly within the radius of the centre.
    bool SphereContains(const VuVec& point) const;
    // By shape: box, sphere, any other false.
    bool Contains(const VuVec& point) const;
    // 1 both ends in the box, 2 the segment crosses it, else 0 (the box
    // whatever the shape).
    int32_t SegmentTest(const VuVec& a, const VuVec& b) const;
    // Sphere: 1 when the centroid lies in it. Box: 1 all corners in, 2 some
    // in, 2 none in but the centroid, else 0. Other shapes 0.
    int32_t TriangleTest(const VuVec& a, const VuVec& b, const VuVec& c) const;
    // The scene node's reference point tested with Contains; false when the
    // node gives no point.
    bool SceneNodeTest(SceneNode* sceneNode, const EdClassInfo* classInfo) const;
    // The box overlaps the axis-aligned box.
    bool OverlapsBox(const VuVec& centre, const VuVec& halfSizes) const;
    // Sphere: both the centre. Otherwise the per-axis extremes of the box's
    // eight corners.
    void GetBounds(VuVec* min, VuVec* max) const;

    float radius = 1.0f;
    VuMtx matrix = {{{{1.0f, 0.0f, 0.0f, 0.0f},
                      {0.0f, 1.0f, 0.0f, 0.0f},
                      {0.0f, 0.0f, 1.0f, 0.0f},
                      {0.0f, 0.0f, 0.0f, 1.0f}}}};
    int32_t shape = kGrouperBox;
    uint32_t rules = 0;
};

class alignas(16) NavMesh : public Placeable, public CSListLink<NavMesh> {
public:
    FRAMEWORK_CLASS_ALLOCATION(NavMesh, g_aiNavPool)

    // Appended to the manager's nav-mesh list (none for a null manager) and
    // made the current nav mesh.
    NavMesh(const ObjectCreateArgs* args, AIManager* owningManager);
    // Out of the manager's list; when current, the manager's first nav mesh
    // (or none) becomes current.
    ~NavMesh() override;

    static NavMesh* GetCurrent();
    static void SetCurrent(NavMesh* mesh);

    // Builds a fresh graph from the first tile map of the level's physics
    // world (nothing without one).
    void Build();

    AIManager* manager = nullptr;
};

// The manager's nav-mesh list: at the tail, and out of it when listed.
void AIManager_AddNavMesh(AIManager* manager, NavMesh* mesh);
void AIManager_RemoveNavMesh(AIManager* manager, NavMesh* mesh);

// The current nav mesh forgotten.
void OutlinesResetForTests();
