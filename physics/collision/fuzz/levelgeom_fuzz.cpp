// libFuzzer target for the level-geometry records that scene files carry:
// a terrain record, a hull record or a tile-map record built from the bytes
// (counts, indices and floats as they come, or with the structure mended
// into shape when the first byte asks, so that the queries see arbitrary
// floats over a sound tree), run through its check, and when the check
// passes, through the shape's queries: rays, sweeps, casts, gathers, child
// lists, closest points, buoyancy, support and feature records.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "physics/collision/convexmesh.h"
#include "physics/collision/geomlist.h"
#include "physics/collision/kdterrain.h"
#include "physics/collision/spheregeom.h"
#include "physics/collision/tilemapgeom.h"
#include "physics/collision/trianglegeom.h"

namespace {

// The input read front to back; zeros once it runs out.
struct Bytes {
    const uint8_t* data;
    size_t size;
    // Never passes size, so reading beyond the input is harmless and yields zeros.
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    void Fill(void* out, size_t n) {
        auto* o = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < n; ++i)
            o[i] = Byte();
    }
    // Takes the raw bit pattern, so NaN, infinities and denormals all turn up.
    float Float() {
        float f;
        Fill(&f, sizeof f);
        return f;
    }
    // Braced initialisers run left to right, so x, y and z come from the input in that order.
    PholmVec Point() { return {Float(), Float(), Float(), 1.0f}; }
};

template <class T>
std::vector<T> Records(Bytes* in, int n) {
    // The extra element stays zero and takes no input: n = 3 of uint16_t reads 6 bytes into 4
    // elements.
    std::vector<T> v(size_t(n > 0 ? n : 0) + 1);  // never empty, so data() is not null
    in->Fill(v.data(), size_t(n > 0 ? n : 0) * sizeof(T));
    return v;
}

void Queries(Geom* g, Bytes* in) {
    for (int i = 0; i < 4; ++i) {
        PholmRayQuery q;
        q.Init(in->Point(), in->Point());
        q.flags = in->Byte();
        q.ignoreMask = in->Byte();
        PholmRayHit hit = {};
        // Put back to 1 before each query, so that a hit from one does not shorten the next.
        hit.distance = 1.0f;
        g->RayTest(q, &hit);
        q.radius = in->Float();
        hit.distance = 1.0f;
        g->SweepTest(q, &hit);
        // Radii run from 0 to 255/64, about 3.98.
        SphereGeom ball(in->Byte() / 64.0f);
        QoMtx at = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {in->Float(), in->Float(), 0, 1}}};
        ball.SetMatrix(&at);
        q.InitCast(&ball, in->Point());
        hit.distance = 1.0f;
        g->CastTest(q, &hit);
        // The corners are not sorted, so inverted boxes are tried as well.
        PholmVec lo = in->Point(), hi = in->Point();
        PholmGeomList list;
        list.Init();
        g->CollectInBox(lo, hi, &list, in->Byte());
        // Pairs with Init in each round; the list's storage must not outlive the round.
        list.Free();
        PholmLocalArray<int32_t, 64> children;
        g->ListChildrenInBox(lo, hi, &children, in->Byte());
        PholmVec near;
        g->ClosestPoint(in->Point(), &near, in->Float());
    }
    // The centroid and volume start at zero because the call adds to them.
    PholmVec lo, hi, centroid = {0, 0, 0, 0};
    g->GetBounds(&lo, &hi);
    float volume = 0.0f;
    g->AccumulateSubmerged(in->Float(), &centroid, &volume);
}

// Node `out->size()` and its subtree of at most `budget` nodes: an inner
// node's high child next, its low child after the high child's subtree.
void Mend(const std::vector<PholmKdNode>& raw, std::vector<PholmKdNode>* out, int budget,
          int leaves) {
    const size_t self = out->size();
    // The raw record at the same position supplies the node's fields; record 0 stands in past the
    // end.
    PholmKdNode n = raw[self < raw.size() ? self : 0];
    // Holds the node's place before its children are added. The finished node is stored by index
    // at the end, since the recursion can reallocate the vector.
    out->push_back(n);
    // An inner node needs at least 3 nodes, itself and two children. The low bit of reserved lets
    // the input end a branch early.
    if (budget < 3 || leaves == 0 || (n.reserved & 1)) {
        n.axis = kPholmKdLeafAxis;
        n.child = uint16_t(leaves ? n.child % leaves : 0);
    } else {
        n.axis = uint8_t(n.axis % 3);
        // Leaves at least one node for each side: budget 10 and child 13 give high = 1 + 13 % 8 =
        // 6, and the low side gets 10 - 1 - 6 = 3.
        const int high = 1 + n.child % (budget - 2);
        Mend(raw, out, high, leaves);
        // Must be read after the high subtree is complete, because the low child goes right behind
        // it.
        n.child = uint16_t(out->size());
        Mend(raw, out, budget - 1 - high, leaves);
    }
    (*out)[self] = n;
}

void Terrain(Bytes* in, bool mend) {
    PholmTerrainData d = {};
    // Gives 1 to 48 nodes, 0 to 15 leaves and 0 to 47 quads; small counts leave more of the input
    // for the records.
    const int nodes = in->Byte() % 48 + 1, leaves = in->Byte() % 16, quads = in->Byte() % 48;
    const int vertices = in->Byte() % 48, materials = in->Byte() % 4;
    auto nodeList = Records<PholmKdNode>(in, nodes);
    auto leafList = Records<PholmKdLeaf>(in, leaves);
    auto quadList = Records<PholmKdQuad>(in, quads);
    auto vertexList = Records<float>(in, 3 * vertices);
    auto materialList = Records<PholmKdMaterial>(in, materials);
    auto edges = Records<uint16_t>(in, quads);
    auto indices = Records<uint8_t>(in, quads);
    if (mend) {
        // A tree of the same number of nodes, its shape and bounds from the
        // node records as they came.
        std::vector<PholmKdNode> tree;
        Mend(nodeList, &tree, nodes, leaves);
        nodeList.swap(tree);
        for (int l = 0; l < leaves; ++l) {
            PholmKdLeaf& leaf = leafList[size_t(l)];
            // The first quad is reduced before the count, which depends on it. With 10 quads, 27
            // becomes 7 and the count falls in 0 to 3, so the range ends at 10 at most. Without
            // quads both become 0.
            leaf.firstQuad = quads ? leaf.firstQuad % uint32_t(quads) : 0;
            leaf.quadCount = leaf.quadCount % (uint32_t(quads) - leaf.firstQuad + 1);
        }
        for (int q = 0; q < quads; ++q) {
            // The test for zero vertices avoids a remainder by zero.
            for (uint16_t& v : quadList[size_t(q)].index)
                v = uint16_t(vertices ? v % vertices : 0);
            indices[size_t(q)] = uint8_t(materials ? indices[size_t(q)] % materials : 0);
        }
    }
    d.quadCount = quads;
    d.leafCount = uint16_t(leaves);
    d.vertices = vertexList.data();
    d.quads = quadList.data();
    d.nodes = nodeList.data();
    d.leaves = leafList.data();
    d.materials = materialList.data();
    d.edgeWords = in->Byte() & 1 ? edges.data() : nullptr;
    d.materialIndices = indices.data();
    d.vertexCount = vertices;
    // A mended tree may use fewer nodes than its budget, so its own size counts. The raw list has
    // one spare element, so there the drawn number is used.
    d.nodeCount = int32_t(mend ? nodeList.size() : size_t(nodes));
    d.materialCount = materials;
    if (!d.IsValid())
        return;
    KdTerrain t(&d);
    QoMtx m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {in->Float(), 0, in->Float(), 1}}};
    t.SetMatrix(&m);
    t.SetScale(in->Float(), in->Float(), in->Float());
    Queries(&t, in);
    // Asks one index below zero and runs up to twice the quad count: 3 quads give -1 to 6. The
    // caller owns each child, and deleting null does nothing.
    for (int i = -1; i <= 2 * quads; ++i)
        delete t.GetChild(i);
}

void Hull(Bytes* in, bool mend) {
    const int vertices = in->Byte() % 40, faces = in->Byte() % 24, indexCount = in->Byte();
    auto vertexList = Records<PholmVec>(in, vertices);
    auto faceList = Records<PholmHullFace>(in, faces);
    auto indices = Records<uint16_t>(in, indexCount);
    auto planes = Records<PholmVec>(in, faces);
    if (mend) {
        for (int f = 0; f < faces; ++f) {
            PholmHullFace& face = faceList[size_t(f)];
            // Gives faces of 3 to 8 vertices.
            face.vertexCount = uint16_t(3 + face.vertexCount % 6);
            // With 20 indices and a face of 5, the start falls in 0 to 14, so the face ends inside
            // the list. A list no longer than the face starts at 0, and one too short is refused
            // by BuildNeighbours.
            face.firstIndex = uint16_t(indexCount > face.vertexCount
                                           ? face.firstIndex % (indexCount - face.vertexCount)
                                           : 0);
        }
        for (int i = 0; i < indexCount; ++i)
            indices[size_t(i)] = uint16_t(vertices ? indices[size_t(i)] % vertices : 0);
    }
    PholmHullData h = {};
    in->Fill(&h.frame, sizeof h.frame);
    h.vertices = vertexList.data();
    h.faces = faceList.data();
    h.faceIndices = indices.data();
    h.facePlanes = planes.data();
    h.faceCount = uint16_t(faces);
    h.vertexCount = uint16_t(vertices);
    h.faceIndexCount = uint32_t(indexCount);
    alignas(16) uint8_t buffer[1024];
    // The start is often unaligned and the end can lie before it, so the rounding and the refusal
    // for lack of room are both exercised. The list lives in this buffer, so nothing goes back to
    // the pool.
    uint8_t* cursor = buffer + in->Byte() % 16;
    if (!PholmHullData::BuildNeighbours(&h, &cursor, buffer + in->Byte() * 4))
        return;
    // Has to follow BuildNeighbours, which sets neighbourCount; the two lists share each vertex's
    // range.
    auto vertexFaces = Records<uint16_t>(in, h.neighbourCount);
    if (mend)
        for (uint16_t& f : vertexFaces)
            f = uint16_t(faces ? f % faces : 0);
    if (in->Byte() & 1) {
        h.vertexFaces = vertexFaces.data();
        h.vertexFaceCount = h.neighbourCount;
    }
    if (!h.IsValid())
        return;
    ConvexMesh mesh(&h);
    mesh.SetScale(in->Point());
    for (int i = 0; i < 8; ++i) {
        // Runs from -2 to 253 while there are at most 39 vertices, so starting vertices on both
        // sides of the valid range occur. The same cache then goes through both calls.
        int32_t cache = int32_t(in->Byte()) - 2;
        PholmVec p;
        mesh.Support(in->Point(), &p, &cache);
        PholmContactFeature record = {};
        mesh.FillShapeRecord(in->Point(), &cache, &record);
    }
    PholmMassProps props = {};
    mesh.ComputeMass(in->Float(), &props);
    // The result is dropped; running the code is the point.
    mesh.GetVolume();
    Queries(&mesh, in);
}

void TileMap(Bytes* in) {
    PholmTileMapData d = {};
    // The remainder keeps the sign, so both run from -11 to 11.
    const int columns = int8_t(in->Byte()) % 12, rows = int8_t(in->Byte()) % 12;
    // Drawn apart from the grid size, so the tile count need not equal columns times rows.
    const int count = in->Byte() % 150;
    auto tiles = Records<PholmTile>(in, count);
    d.tiles = in->Byte() & 1 ? tiles.data() : nullptr;
    d.cellX = in->Float();
    d.cellZ = in->Float();
    d.columns = int16_t(columns);
    d.rows = int16_t(rows);
    d.copy = in->Byte() & 1;
    d.tileCount = count;
    TileMapGeom map(&d);
    QoMtx m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {in->Float(), in->Float(), 0, 1}}};
    map.SetMatrix(&m);
    for (int i = 0; i < 4; ++i) {
        // Covers -128 to 127, far outside a grid of at most 11 by 11, so lookups beyond the edges
        // are common.
        const int c = int8_t(in->Byte()), r = int8_t(in->Byte());
        PholmVec p0, p1, p2, p3;
        map.GetTileCorners(c, r, &p0, &p1, &p2, &p3);
        // Overwrites a found tile with raw bytes; a null result is skipped and uses no input.
        if (PholmTile* t = map.GetTile(c, r))
            in->Fill(t, sizeof *t);
    }
    // Comes after the tile edits, so that the extents are computed from the new contents.
    map.UpdateExtents();
    Queries(&map, in);
    // Refills the same map with sizes of 0 to 8, then runs the queries a second time.
    map.InitRandom(in->Float(), in->Float(), in->Byte() % 9, in->Byte() % 9, in->Float(),
                   in->Float());
    Queries(&map, in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    // One byte picks both the record kind and mending: 4 gives 4 % 3 = 1 with bit 2 set, a mended
    // hull, while 3 gives an unmended terrain. Tile maps ignore the bit.
    const uint8_t what = in.Byte();
    switch (what % 3) {
        case 0:
            Terrain(&in, what & 4);
            break;
        case 1:
            Hull(&in, what & 4);
            break;
        default:
            TileMap(&in);
            break;
    }
    return 0;
}
