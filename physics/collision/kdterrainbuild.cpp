/*
 * Turns the added quads into a kd-tree record. Build passes a list of quad numbers to the
 * recursive BuildNode, which reorders it in place, writes nodes and leaves, and appends the
 * numbers to sorted in leaf order. Build then permutes the quads and their two side arrays by that
 * list and points the record at the builder's own vectors. The quads must keep their places until
 * the recursion ends, since BuildNode looks them up by number.
 */
#include "physics/collision/kdterrainbuild.h"

#include <algorithm>

const PholmTerrainData* KdTerrainBuilder::Build(int leafSize, bool withEdges) {
    if (materials.empty())
        AddMaterial(0, 0, 0);
    std::vector<int> order(quads.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    nodes.clear();
    leaves.clear();
    sorted.clear();
    BuildNode(order, 0, int(order.size()), leafSize);
    std::vector<PholmKdQuad> q;
    std::vector<uint8_t> m;
    std::vector<uint16_t> e;
    for (int i : sorted) {
        q.push_back(WithExtremes(quads[size_t(i)]));
        m.push_back(materialIndices[size_t(i)]);
        e.push_back(edgeWords[size_t(i)]);
    }
    quads.swap(q);
    materialIndices.swap(m);
    edgeWords.swap(e);
    // The addresses are taken after the swaps, because a swap exchanges the vectors' storage.
    data = {};
    data.quadCount = int32_t(quads.size());
    data.leafCount = uint16_t(leaves.size());
    data.vertices = vertices.data();
    data.quads = quads.data();
    data.nodes = nodes.data();
    data.leaves = leaves.data();
    data.materials = materials.data();
    data.edgeWords = withEdges ? edgeWords.data() : nullptr;
    data.materialIndices = materialIndices.data();
    data.vertexCount = int32_t(vertices.size() / 3);
    data.nodeCount = int32_t(nodes.size());
    data.materialCount = int32_t(materials.size());
    return &data;
}

float KdTerrainBuilder::Lo(const PholmKdQuad& q, int a) const {
    float v = V(q.index[0])[a];
    for (uint16_t i : q.index)
        v = std::min(v, V(i)[a]);
    return v;
}

float KdTerrainBuilder::Hi(const PholmKdQuad& q, int a) const {
    float v = V(q.index[0])[a];
    for (uint16_t i : q.index)
        v = std::max(v, V(i)[a]);
    return v;
}

// Packs two corner numbers per axis, two bits each: the lowest corner at bit 2a, the highest at
// bit 2a + 6. Ties keep the earlier corner. Corners with x = 0, 4, 4, 0 give lowest 0 and highest
// 1, so x contributes 1 << 6 = 64.
PholmKdQuad KdTerrainBuilder::WithExtremes(PholmKdQuad q) const {
    q.extremes = 0;
    for (int a = 0; a < 3; ++a) {
        int lo = 0, hi = 0;
        for (int s = 1; s < 4; ++s) {
            if (V(q.index[s])[a] < V(q.index[lo])[a])
                lo = s;
            if (V(q.index[s])[a] > V(q.index[hi])[a])
                hi = s;
        }
        q.extremes = uint16_t(q.extremes | lo << (2 * a) | hi << (2 * (a + 3)));
    }
    return q;
}

float KdTerrainBuilder::Centre(int quad, int a) const {
    return (Lo(quads[size_t(quad)], a) + Hi(quads[size_t(quad)], a)) * 0.5f;
}

int KdTerrainBuilder::BuildNode(std::vector<int>& order, int begin, int end, int leafSize) {
    // Kept as an index because the recursion grows nodes and may move them in memory.
    const int self = int(nodes.size());
    nodes.push_back({});
    // leafSize must be at least 1: halving a range of one quad gives that same range again. An
    // empty range becomes a leaf with count 0 and zero bounds.
    if (end - begin <= leafSize) {
        PholmKdLeaf leaf = {{0, 0, 0}, uint32_t(end - begin), {0, 0, 0}, uint32_t(sorted.size())};
        for (int i = begin; i < end; ++i) {
            const PholmKdQuad& q = quads[size_t(order[size_t(i)])];
            for (int a = 0; a < 3; ++a) {
                leaf.min[a] = i == begin ? Lo(q, a) : std::min(leaf.min[a], Lo(q, a));
                leaf.max[a] = i == begin ? Hi(q, a) : std::max(leaf.max[a], Hi(q, a));
            }
            sorted.push_back(order[size_t(i)]);
        }
        nodes[size_t(self)] = {0.0f, 0.0f, uint16_t(leaves.size()), kPholmKdLeafAxis, 0};
        leaves.push_back(leaf);
        return self;
    }
    int axis = 0;
    // Starts below zero so that coinciding centres, with extent 0, still select axis 0.
    float widest = -1.0f;
    for (int a = 0; a < 3; ++a) {
        float lo = Centre(order[size_t(begin)], a), hi = lo;
        for (int i = begin; i < end; ++i) {
            lo = std::min(lo, Centre(order[size_t(i)], a));
            hi = std::max(hi, Centre(order[size_t(i)], a));
        }
        if (hi - lo > widest) {
            widest = hi - lo;
            axis = a;
        }
    }
    const int mid = (begin + end) / 2;
    std::nth_element(order.begin() + begin, order.begin() + mid, order.begin() + end,
                     [&](int x, int y) { return Centre(x, axis) < Centre(y, axis); });
    // The split is by centre, so quads can reach across it: low may exceed high, and the two
    // halves then overlap.
    float low = Hi(quads[size_t(order[size_t(begin)])], axis);
    for (int i = begin; i < mid; ++i)
        low = std::max(low, Hi(quads[size_t(order[size_t(i)])], axis));
    float high = Lo(quads[size_t(order[size_t(mid)])], axis);
    for (int i = mid; i < end; ++i)
        high = std::min(high, Lo(quads[size_t(order[size_t(i)])], axis));
    BuildNode(order, mid, end, leafSize);  // the high child, right after this node
    const int lowChild = BuildNode(order, begin, mid, leafSize);
    nodes[size_t(self)] = {low, high, uint16_t(lowChild), uint8_t(axis), 0};
    return self;
}
