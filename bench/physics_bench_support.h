// Shared by the physics benchmarks: poses in our matrix layout and the same
// placement as a Bullet transform, terrain records as one Bullet triangle
// mesh, a repeatable generator and the share of our bodies asleep.
#pragma once

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btTransform.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "davade/qomath/qomtx.h"
#include "physics/collision/tests/kdterrain_builder.h"
#include "physics/dynamics/rigidbody.h"

// Rotation by 16-bit angles about X, then Y, then Z, then a translation.
inline QoMtx MakePose(float x, float y, float z, int ax, int ay, int az) {
    QoMtx m, r;
    QoMtxSetRotX(&m, ax);
    QoMtxSetRotY(&r, ay);
    QoMtxMul(&m, &m, &r);
    QoMtxSetRotZ(&r, az);
    QoMtxMul(&m, &m, &r);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Our rows are the local axes (row vectors on the left); Bullet's basis has
// them as columns.
inline btTransform ToBullet(const QoMtx& m) {
    const btMatrix3x3 basis(m.m[0][0], m.m[1][0], m.m[2][0], m.m[0][1], m.m[1][1], m.m[2][1],
                            m.m[0][2], m.m[1][2], m.m[2][2]);
    return btTransform(basis, btVector3(m.m[3][0], m.m[3][1], m.m[3][2]));
}

// A repeatable generator of floats in [lo, hi).
struct PhysicsBenchUniform {
    explicit PhysicsBenchUniform(uint32_t start) : seed(start) {}
    float operator()(float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    }
    uint32_t seed;
};

inline double PholmAsleepShare(const std::vector<RigidBody*>& bodies) {
    int n = 0;
    for (const RigidBody* b : bodies)
        n += b->IsAsleep();
    return double(n) / double(bodies.size());
}

// The triangles of terrain records, in our winding, as Bullet's BVH mesh.
struct BulletTerrainMesh {
    void Add(const KdTerrainBuilder& b) {
        const int base = int(vertices.size() / 3);
        vertices.insert(vertices.end(), b.vertices.begin(), b.vertices.end());
        for (const PholmKdQuad& q : b.quads) {
            const int i0 = base + q.index[0], i1 = base + q.index[1], i2 = base + q.index[2],
                      i3 = base + q.index[3];
            indices.insert(indices.end(), {i2, i1, i0, i0, i3, i2});
        }
    }
    // The shape over everything added; the mesh must not change afterwards.
    btBvhTriangleMeshShape* Build() {
        mesh.reset(new btTriangleIndexVertexArray(int(indices.size() / 3), indices.data(),
                                                  3 * sizeof(int), int(vertices.size() / 3),
                                                  vertices.data(), 3 * sizeof(float)));
        shape.reset(new btBvhTriangleMeshShape(mesh.get(), true));
        return shape.get();
    }
    std::vector<float> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};
