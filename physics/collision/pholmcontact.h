// The convex feature record: the feature of a convex shape that faces a given
// direction (a point, an edge or a face polygon, in world space), filled by
// ConvexGeom::FillShapeRecord for the contact clipper.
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
    uint16_t featureId;
    int32_t vertexCount;  // 1 point, 2 edge, 3 or more face
    uint8_t flip;         // the face polygon winds the other way about its normal
    float margin;
};
