// The records the collision agents exchange with the rest of the library:
//
// PholmContact, one contact point of two shapes; PholmContactList, the
// caller-owned list agents append to; PholmContactFeature, the feature of a
// convex shape that faces a given direction (a point, an edge or a face
// polygon, in world space), filled by ConvexGeom::FillShapeRecord for the
// contact clipper.
#pragma once

#include "physics/collision/pholmmaths.h"

#include <cstdint>

class Geom;

constexpr int kPholmFeatureMaxVertices = 50;

struct PholmContactFeature {
    PholmVec vertices[kPholmFeatureMaxVertices];
    PholmVec faceNormal;      // outward, for a face
    PholmVec referencePoint;  // the point the proximity test found on this shape
    uint8_t material;
    uint16_t innerEdges;  // triangles only; 0 for other shapes
    uint16_t furtherEdges;
    Geom* shape;
    uint16_t featureId;   // which face: one bit per face of a box, the face number of a hull
    int32_t vertexCount;  // 1 point, 2 edge, 3 or more face
    uint8_t flip;         // the face polygon winds the other way about its normal
    float margin;
};

struct PholmContact {
    // Unit length, w = 1. A proximity test writes it from the first shape
    // towards the second; contact generation and casts from the second
    // towards the first (the direction that pushes the first shape out).
    PholmVec normal;
    PholmVec pointA;  // world space
    PholmVec pointB;
    uint8_t materialA;
    uint8_t materialB;
    uint8_t userByteA;
    uint8_t userByteB;
    uint32_t categoryA;  // the shapes' 16-bit category bits
    uint32_t categoryB;
    Geom* shapeA;
    Geom* shapeB;
    int32_t userIdA;
    int32_t userIdB;
    // Feature ids of the final distance simplex, three per shape, 0xFFFF
    // where it had fewer vertices; written only when the shapes are apart.
    uint16_t simplexIds[6];
    // Margins minus the distance of the cores: positive when overlapping.
    float depth;
    // The point's name within its manifold in the low 16 bits (0 for a
    // single contact; a clipped point is named after the corner or the
    // crossing of edges it stems from, so the name stays while the shapes
    // shift a little), ORed with both features' ids shifted left by 16.
    uint32_t featureKey;
    uint16_t segmentIds[3];

    // Normal, both points, depth and the shape fields of both shapes.
    void Set(const PholmVec& onA, const PholmVec& onB, const PholmVec& n, Geom* a, Geom* b,
             float d);
    // Materials, user bytes, categories, shapes and user ids.
    void SetShapes(Geom* a, Geom* b);
    // A clipped point: normal, depth, the point into both point fields, the
    // shape fields from the two features' shapes (a triangle made by a mesh
    // shape is named by its owner; its material, user byte, category and user
    // id are its own) and the feature key of the point's name.
    void SetFromFeatures(const PholmVec& point, const PholmVec& n, float d,
                         const PholmContactFeature& p, const PholmContactFeature& r,
                         uint32_t pointName);
    // The contact seen from the other shape: normal negated (w 1), the two
    // points, materials, user bytes, categories and shapes exchanged; depth,
    // user ids, simplex ids and feature key kept.
    void Swap();
};

struct PholmContactList {
    uint32_t count;
    uint32_t capacity;
    PholmContact* records;  // the caller's storage of `capacity` records

    void Init(PholmContact* storage, uint32_t capacityOfStorage) {
        count = 0;
        capacity = capacityOfStorage;
        records = storage;
    }
    // The record to fill: the next one, or, when the list is full, the last
    // one again (the count stays). Null only for a list without storage.
    PholmContact* Append();
};
