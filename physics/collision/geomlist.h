// PholmGeomList: a growable array of shape pointers, filled by box gathers and
// run through by the list ray and sweep tests. Its storage comes from the
// physics pool. Appending to a full list grows it to capacity x 2 + 2 entries
// rounded up to a multiple of 4 (0, 4, 12, 28, ...); a list at the largest
// capacity ignores further appends.
#pragma once

#include "physics/collision/geom.h"

#include <cstdint>

class Entity;
class TriangleGeom;

struct PholmGeomList {
    Geom** items;
    uint16_t capacity;
    uint16_t count;
    uint8_t ownsStorage;  // the storage goes back to the pool when freed

    // Empty, no storage, owns its storage.
    void Init();
    // Grows to `required` entries rounded up to a multiple of 4, copying the
    // items; nothing changes when the pool has no block.
    void Grow(int required);
    void Add(Geom* g);
    // Makes room for n more entries (grows to count + n when fewer are free).
    void Reserve(int n);
    // Deletes the listed triangles (shapes made on demand), then empties the
    // list.
    void Clear();
    // Clear, then gives the storage back.
    void Free();
    // Gives the storage back without deleting anything: the list is empty
    // and the listed shapes are the caller's.
    void ReleaseStorage();
    // A new pool triangle (kind 2, edge bits 0, no owner) with the corners
    // a, b, c, taken through the matrix when one is given, appended. Null,
    // and nothing appended, when the pool or the list has no room. The
    // caller sets owner, material, user byte, category, edge bits, user id
    // and entity.
    TriangleGeom* AddTriangle(const PholmVec& a, const PholmVec& b, const PholmVec& c,
                              const QoMtx* m);

    // A convex primitive by pointer; any other shape lists its parts in the
    // box through Geom::CollectInBox with the mask.
    void AddGeomOrParts(Geom* g, const PholmVec& min, const PholmVec& max, uint16_t mask);
    // The same for an entity's shape; nothing for an entity without one.
    void AddEntityGeom(Entity* entity, const PholmVec& min, const PholmVec& max, uint16_t mask);

    // Removes every shape whose entity's collision group has its bit in the
    // mask (shapes without an entity stay), deleting removed triangles made
    // on demand; the last item takes a removed one's place and is examined
    // next, so the order is not kept. Returns the new count.
    int RemoveGroups(uint32_t mask);
    // The same for the shapes whose entity's kind byte shares a bit with the
    // mask.
    int RemoveEntityKinds(uint8_t mask);
    // Geom::DebugDraw of every listed shape whose bounds are in view within
    // 100 metres.
    void DebugDrawVisible();

    // Ray-tests every queryable shape whose category is 0 or shares no bit
    // with the query's ignore mask; true when the hit got nearer.
    bool RayTest(const PholmRayQuery& query, PholmRayHit* hit);
    // One hit per queryable shape into hits[0..capacity), each slot's distance
    // set by the caller as its limit; a convex shape also gets the reversed
    // ray (its exit point, the distance measured from the segment's end).
    // Returns the number of slots written.
    int RayTestAll(const PholmRayQuery& query, PholmRayHit* hits, int capacity);
    // Sweeps the query's sphere against every shape that passes the query's
    // filter and whose bounds meet the swept box; true when the hit got
    // nearer (its normal then normalised, w = 1). Shapes without a body are
    // passed over.
    bool SweepTest(const PholmRayQuery& query, PholmRayHit* hit);

private:
    // Removes the shapes whose entity answers true, as RemoveGroups does.
    template <class Pred>
    int RemoveWhere(Pred remove);
};
