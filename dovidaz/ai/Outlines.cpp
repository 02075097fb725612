#include "dovidaz/ai/Outlines.h"

#include "dovidaz/ai/NavKeeper.h"

CustomConvexNodeVertex::CustomConvexNodeVertex(CustomConvexNode* owningNode) : owner(owningNode) {
    position.Set(0.0f, 0.0f, 0.0f, 1.0f);
}
void CustomConvexNodeVertex::GetMatrix(VuMtx* out) { out->MakeTranslation(position); }
void CustomConvexNodeVertex::SetMatrix(const VuMtx* matrix) {
    position.Set(matrix->m[3][0], matrix->m[3][1], matrix->m[3][2], 1.0f);
}
void CustomConvexNodeVertex::GetPosition(VuVec* out) { *out = position; }
void CustomConvexNodeVertex::SetPosition(const VuVec& point) { position = point; }

CustomConvexNode::CustomConvexNode(const ObjectCreateArgs* args) : Placeable(args, 0) {}
CustomConvexNode::~CustomConvexNode() { vertices.DeleteAll(); }
void CustomConvexNode::SetMatrix(const VuMtx* m) { matrix = *m; }
void CustomConvexNode::GetPosition(VuVec* out) {
    out->Set(matrix.m[3][0], matrix.m[3][1], matrix.m[3][2], 1.0f);
}
void CustomConvexNode::SetPosition(float x, float y, float z) {
    matrix.m[3][0] = x;
    matrix.m[3][1] = y;
    matrix.m[3][2] = z;
    matrix.m[3][3] = 1.0f;
}
CustomConvexNodeVertex* CustomConvexNode::AddVertex(const VuVec&) { return nullptr; }
bool CustomConvexNode::Recompute() { return convex != 0; }
bool CustomConvexNode::IsConvex() { return false; }
bool CustomConvexNode::IsInvalid() { return true; }
bool CustomConvexNode::GetPlane(VuVec*, VuVec*, const CustomConvexNodeVertex*) const {
    return false;
}
void CustomConvexNode::Flatten() {}
bool CustomConvexNode::IntersectRay(const VuVec&, const VuVec&, VuVec*) { return false; }
CustomConvexNode* CustomConvexNode::Duplicate() { return nullptr; }
float CustomConvexNode::ConvexThreshold() { return -0.0043633f; }

Grouper::Grouper(const ObjectCreateArgs* args) : Placeable(args, 0) {}
void Grouper::GetPosition(VuVec* out) {
    out->Set(matrix.m[3][0], matrix.m[3][1], matrix.m[3][2], 1.0f);
}
void Grouper::SetPosition(float x, float y, float z) {
    matrix.m[3][0] = x;
    matrix.m[3][1] = y;
    matrix.m[3][2] = z;
    matrix.m[3][3] = 1.0f;
}
void Grouper::MakeBox(BoxGeom*, QoMtx*) const {}
bool Grouper::BoxContains(const VuVec&) const { return false; }
bool Grouper::SphereContains(const VuVec&) const { return false; }
bool Grouper::Contains(const VuVec&) const { return false; }
int32_t Grouper::SegmentTest(const VuVec&, const VuVec&) const { return 0; }
int32_t Grouper::TriangleTest(const VuVec&, const VuVec&, const VuVec&) const { return 0; }
bool Grouper::SceneNodeTest(intptr_t, const EdClassInfo*) const { return false; }
bool Grouper::OverlapsBox(const VuVec&, const VuVec&) const { return false; }
void Grouper::GetBounds(VuVec*, VuVec*) const {}
void Grouper_SetRefPointQuery(GrouperRefPointQuery) {}

namespace {
constinit NavMesh* g_outlinesCurrentNavMesh = nullptr;
}  // namespace

NavMesh::NavMesh(const ObjectCreateArgs* args, AIManager* owningManager)
    : Placeable(args, 0), manager(owningManager) {
    AIManager_AddNavMesh(manager, this);
    g_outlinesCurrentNavMesh = this;
}
NavMesh::~NavMesh() {
    AIManager_RemoveNavMesh(manager, this);
    if (g_outlinesCurrentNavMesh == this)
        g_outlinesCurrentNavMesh = nullptr;
}
NavMesh* NavMesh::GetCurrent() { return g_outlinesCurrentNavMesh; }
void NavMesh::SetCurrent(NavMesh* mesh) { g_outlinesCurrentNavMesh = mesh; }

void AIManager_AddNavMesh(AIManager*, NavMesh*) {}
void AIManager_RemoveNavMesh(AIManager*, NavMesh*) {}

void OutlinesResetForTests() { g_outlinesCurrentNavMesh = nullptr; }
