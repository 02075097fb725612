/*
 * Fills, mirrors and stores contact points between two shapes. SetShapes copies the shapes'
 * properties into the record, and both Set and SetFromFeatures go through it. Append hands out
 * storage and counts the record before the caller has filled it.
 */
#include "physics/collision/pholmcontact.h"

#include "physics/collision/geom.h"
#include "physics/collision/trianglegeom.h"

// Both shapes are dereferenced, so neither may be null.
void PholmContact::SetShapes(Geom* a, Geom* b) {
    materialA = static_cast<uint8_t>(a->material);
    materialB = static_cast<uint8_t>(b->material);
    userByteA = a->userByte;
    userByteB = b->userByte;
    categoryA = a->category;
    categoryB = b->category;
    shapeA = a;
    shapeB = b;
    userIdA = a->userId;
    userIdB = b->userId;
}

void PholmContact::Set(const PholmVec& onA, const PholmVec& onB, const PholmVec& n, Geom* a,
                       Geom* b, float d) {
    normal = n;
    pointA = onA;
    pointB = onB;
    depth = d;
    SetShapes(a, b);
}

void PholmContact::SetFromFeatures(const PholmVec& point, const PholmVec& n, float d,
                                   const PholmContactFeature& p, const PholmContactFeature& r,
                                   uint32_t pointName) {
    normal = n;
    depth = d;
    pointA = point;
    pointB = point;
    SetShapes(p.shape, r.shape);
    // Must follow SetShapes, which reads materials and ids from the features' own shapes before
    // the pointers are replaced.
    shapeA = PholmContactShapeOf(shapeA);
    shapeB = PholmContactShapeOf(shapeB);
    // Ids 2 and 4 with point name 5 give 0x00060005, in either order of the features.
    featureKey = pointName | (uint32_t(p.featureId) << 16) | (uint32_t(r.featureId) << 16);
}

void PholmContact::Swap() {
    normal = {-normal.x, -normal.y, -normal.z, 1.0f};
    const PholmVec point = pointA;
    pointA = pointB;
    pointB = point;
    const uint8_t m = materialA;
    materialA = materialB;
    materialB = m;
    const uint8_t u = userByteA;
    userByteA = userByteB;
    userByteB = u;
    const uint32_t c = categoryA;
    categoryA = categoryB;
    categoryB = c;
    Geom* g = shapeA;
    shapeA = shapeB;
    shapeB = g;
}

PholmContact* PholmContactList::Append() {
    if (capacity == 0 || !records)
        return nullptr;
    if (count < capacity)
        return &records[count++];
    // With capacity 4, a fifth call returns records[3] again, and its earlier contact is
    // overwritten.
    return &records[capacity - 1];
}
