#include "physics/collision/dynamicmesh.h"

#include "physics/collision/spheregeom.h"
#include "physics/collision/tests/collision_support.h"
#include "physics/collision/tests/mesh_builder.h"
#include "physics/pholmpool.h"

#include <algorithm>
#include <vector>

namespace {

void DynamicmeshExpectVec(const PholmVec& v, float x, float y, float z, float w) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

}  // namespace

TEST_F(Collision, DynamicMeshVerticesBoundsAndPlacement) {
    MeshBuilder b;
    b.Grid(1, 1, 2.0f, 0.5f);  // corners at x, z = +-1
    const uint32_t freeBefore = PholmPool_FreeBytes();
    auto* mesh = new DynamicMesh(b.Data());
    ASSERT_EQ(mesh->vertexCount, 4);
    EXPECT_EQ(mesh->kind, kPholmGeomDynamicMesh);
    EXPECT_EQ(mesh->flags, 2);
    EXPECT_EQ(mesh->sceneValue, 0);
    PholmVec lo, hi;
    mesh->GetBounds(&lo, &hi);
    DynamicmeshExpectVec(lo, -1.0f, 0.5f, -1.0f, 1.0f);
    DynamicmeshExpectVec(hi, 1.0f, 0.5f, 1.0f, 1.0f);

    // Rays and sweeps never hit, whatever the bounds.
    PholmRayQuery q;
    q.Init(P(0.0f, 2.0f, 0.0f), V(0.0f, -4.0f, 0.0f));
    q.radius = 0.5f;
    PholmRayHit hit = FreshHit();
    EXPECT_FALSE(mesh->RayTest(q, &hit));
    EXPECT_FALSE(mesh->SweepTest(q, &hit));
    EXPECT_EQ(mesh->Clone(), nullptr);
    EXPECT_EQ(mesh->GetChild(0), nullptr);

    // A placement moves the vertices themselves: twice moves them twice.
    const QoMtx up = Pose(0.0f, 1.0f, 0.0f);
    mesh->SetMatrix(&up);
    mesh->SetMatrix(&up);
    EXPECT_FLOAT_EQ(mesh->vertices[0].y, 2.5f);
    EXPECT_EQ(mesh->matrix, &g_pholmSettings.identity);
    mesh->SetScale(2.0f, 1.0f, 3.0f);
    DynamicmeshExpectVec(mesh->vertices[0], -2.0f, 2.5f, -3.0f, 1.0f);
    mesh->SetVertex(3, {7.0f, 8.0f, 9.0f, 0.5f});
    DynamicmeshExpectVec(mesh->vertices[3], 7.0f, 8.0f, 9.0f, 0.5f);
    mesh->SetVertex(4, {1.0f, 1.0f, 1.0f, 1.0f});  // outside: nothing
    delete mesh;
    // The vertex array went back to the pool along with the shape.
    EXPECT_EQ(PholmPool_FreeBytes() - freeBefore,
              PholmPoolClassBytes(PholmPoolClassOf(sizeof(DynamicMesh))) +
                  PholmPoolClassBytes(PholmPoolClassOf(4 * sizeof(PholmVec))));

    // Without vertices the box is inverted.
    MeshBuilder none;
    DynamicMesh empty(none.Data());
    empty.GetBounds(&lo, &hi);
    DynamicmeshExpectVec(lo, kPholmFloatMax, kPholmFloatMax, kPholmFloatMax, 1.0f);
    DynamicmeshExpectVec(hi, -kPholmFloatMax, -kPholmFloatMax, -kPholmFloatMax, 1.0f);
}

TEST_F(Collision, DynamicMeshVertexNormals) {
    // A square in y = 0 seen from above, and a triangle hanging from its
    // edge 1-2 wound the other way; vertex 5 belongs to no polygon.
    MeshBuilder b;
    b.Vertex(0, 0, 0);
    b.Vertex(1, 0, 0);
    b.Vertex(1, 0, 1);
    b.Vertex(0, 0, 1);
    b.Vertex(1, -1, 0);
    b.Vertex(5, 5, 5);
    b.Polygon({0, 3, 2, 1});  // two fan triangles, normal +y
    b.Polygon({1, 2, 4});     // normal +x
    DynamicMesh mesh(b.Data());
    int triangles = 0;
    mesh.ForEachTriangle([&](int, int, int) { ++triangles; });
    EXPECT_EQ(triangles, 3);
    PholmVec normals[kPholmMeshNormalCount];
    ASSERT_TRUE(mesh.ComputeVertexNormals(normals));
    DynamicmeshExpectVec(normals[0], 0.0f, 1.0f, 0.0f, 2.0f);
    DynamicmeshExpectVec(normals[3], 0.0f, 1.0f, 0.0f, 1.0f);
    // Vertex 1 is in one square triangle and the hanging one: the average,
    // not renormalised.
    DynamicmeshExpectVec(normals[1], 0.5f, 0.5f, 0.0f, 2.0f);
    DynamicmeshExpectVec(normals[2], 1.0f / 3.0f, 2.0f / 3.0f, 0.0f, 3.0f);
    DynamicmeshExpectVec(normals[5], 0.0f, 0.0f, 0.0f, 0.0f);  // unused: the zero normal
    DynamicmeshExpectVec(normals[100], 0.0f, 0.0f, 0.0f, 0.0f);

    // A mesh of more than 128 vertices is refused and nothing is written.
    MeshBuilder big;
    big.Grid(12, 10, 1.0f, 0.0f);  // 143 vertices
    DynamicMesh large(big.Data());
    normals[0] = {9.0f, 9.0f, 9.0f, 9.0f};
    EXPECT_FALSE(large.ComputeVertexNormals(normals));
    DynamicmeshExpectVec(normals[0], 9.0f, 9.0f, 9.0f, 9.0f);

    // Polygons reaching outside the arrays are passed over.
    MeshBuilder bad;
    bad.Vertex(0, 0, 0);
    bad.Vertex(1, 0, 0);
    bad.Vertex(0, 0, 1);
    bad.Polygon({0, 1, 7});
    bad.Polygon({0, 2, 1});
    bad.polygons.push_back({2, 9, {0, 0}});
    DynamicMesh partly(bad.Data());
    triangles = 0;
    partly.ForEachTriangle([&](int i0, int i1, int i2) {
        EXPECT_EQ(i0 + i1 + i2, 3);
        ++triangles;
    });
    EXPECT_EQ(triangles, 1);
}

TEST_F(Collision, DynamicMeshContactsCarryTheCornerIds) {
    MeshBuilder b;
    b.Grid(2, 2, 1.0f, 0.0f);  // 9 vertices, the middle one is 4
    DynamicMesh mesh(b.Data());
    SphereGeom ball(0.5f);
    // Below the sheet, touching it under vertex 4 (the triangles face up).
    const QoMtx at = Pose(0.01f, -0.45f, 0.02f);
    ball.SetMatrix(&at);
    Agent* agent = Agent::Create(&mesh, &ball);
    ASSERT_NE(agent, nullptr);
    PholmContact storage[64];
    PholmContactList list;
    list.Init(storage, 64);
    g_pholmSettings.clothSinglePoint = 1;
    agent->GenerateContacts(&list);
    g_pholmSettings.clothSinglePoint = 0;
    ASSERT_GT(list.count, 0u);
    for (uint32_t n = 0; n < list.count; ++n) {
        const PholmContact& c = storage[n];
        // From the ball towards the sheet, naming the mesh.
        EXPECT_GT(c.normal.y, 0.9f);
        EXPECT_EQ(c.shapeA, &mesh);
        EXPECT_EQ(c.shapeB, &ball);
        std::vector<int> ids(c.segmentIds, c.segmentIds + 3);
        EXPECT_NE(std::find(ids.begin(), ids.end(), 4), ids.end());
        // The corners of a fan triangle, in the order its front faces the ball.
        const PholmVec& a = mesh.vertices[c.segmentIds[0]];
        const PholmVec& bb = mesh.vertices[c.segmentIds[1]];
        const PholmVec& cc = mesh.vertices[c.segmentIds[2]];
        EXPECT_LT(PholmVecCross3(PholmVecSub3(bb, a), PholmVecSub3(cc, a)).y, 0.0f);
    }
    delete agent;

    // The reversed pair: the same contacts seen from the ball.
    Agent* mirror = Agent::Create(&ball, &mesh);
    ASSERT_NE(mirror, nullptr);
    PholmContact reversed[64];
    PholmContactList other;
    other.Init(reversed, 64);
    g_pholmSettings.clothSinglePoint = 1;
    mirror->GenerateContacts(&other);
    g_pholmSettings.clothSinglePoint = 0;
    ASSERT_EQ(other.count, list.count);
    EXPECT_LT(reversed[0].normal.y, -0.9f);
    EXPECT_EQ(reversed[0].segmentIds[0], storage[0].segmentIds[0]);
    delete mirror;

    // Far away: nothing.
    const QoMtx far = Pose(0.0f, -3.0f, 0.0f);
    ball.SetMatrix(&far);
    DynamicMeshAgent away(&mesh, &ball);
    list.count = 0;
    away.GenerateContacts(&list);
    EXPECT_EQ(list.count, 0u);
    EXPECT_FALSE(away.TestOverlap());
}
