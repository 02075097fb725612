// Shared by the collision tests: a fixture that resets the library-wide
// state, matrices for poses, and vector expectations.
#pragma once

#include "physics/collision/geom.h"
#include "physics/collision/geomlist.h"
#include "physics/collision/pholmmaths.h"
#include "physics/collision/pholmsettings.h"
#include "physics/collision/trianglegeom.h"
#include "physics/dynamics/pholmmaterial.h"
#include "physics/pholmpool.h"

#include "davade/qocore/qomem.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

struct Collision : ::testing::Test {
    void SetUp() override {
        QoMemResetForTests();
        PholmPool_ResetForTests();
        PholmSettings_ResetForTests();
        PholmMaterial_ResetForTests();
    }
    void TearDown() override { PholmPool_ResetForTests(); }
};

// A shape of any kind with nothing of its own; it counts its debug draws.
struct StubGeom : Geom {
    explicit StubGeom(uint8_t k) : Geom(k) {}
    void DebugDraw() override { ++draws; }
    Geom* Clone() const override { return nullptr; }
    void GetBounds(PholmVec* min, PholmVec* max) const override {
        *min = {0.0f, 0.0f, 0.0f, 1.0f};
        *max = {1.0f, 1.0f, 1.0f, 1.0f};
    }
    Geom* GetChild(int) override { return nullptr; }
    void ListChildrenInBox(const PholmVec&, const PholmVec&, PholmIndexList*, uint16_t) override {}
    int draws = 0;
};

// The triangles a shape gathers in a box, freed with the list.
struct Gathered {
    Gathered(Geom* g, const PholmVec& min, const PholmVec& max) {
        list.Init();
        g->CollectInBox(min, max, &list, 0xFFFF);
    }
    ~Gathered() { list.Free(); }
    Gathered(const Gathered&) = delete;
    TriangleGeom* operator[](int i) const { return static_cast<TriangleGeom*>(list.items[i]); }
    PholmGeomList list;
};

inline PholmVec V(float x, float y, float z, float w = 0.0f) { return {x, y, z, w}; }
inline PholmVec P(float x, float y, float z) { return {x, y, z, 1.0f}; }

// Rotation by 16-bit angles about X, then Y, then Z, then a translation.
inline QoMtx Pose(float x, float y, float z, int ax = 0, int ay = 0, int az = 0) {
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

// The transform that carries B's local coordinates into A's frame.
inline QoMtx Relative(const QoMtx& a, const QoMtx& b) {
    QoMtx inv, rel;
    QoMtxInvRotTrans(&inv, &a);
    QoMtxMul(&rel, &b, &inv);
    return rel;
}

// A hit record whose distance is the limit, and a query with its flags.
inline PholmRayHit FreshHit(float limit = 1.0f) {
    PholmRayHit h{};
    h.distance = limit;
    return h;
}

inline PholmRayQuery Ray(const PholmVec& start, const PholmVec& dir, int flags = 3) {
    PholmRayQuery q;
    q.Init(start, dir);
    q.flags = flags;
    return q;
}

#define EXPECT_VEC3_NEAR(v, ex, ey, ez, tol)         \
    do {                                             \
        const PholmVec vec_near_ = (v);              \
        EXPECT_NEAR(vec_near_.x, (ex), (tol)) << #v; \
        EXPECT_NEAR(vec_near_.y, (ey), (tol)) << #v; \
        EXPECT_NEAR(vec_near_.z, (ez), (tol)) << #v; \
    } while (0)
