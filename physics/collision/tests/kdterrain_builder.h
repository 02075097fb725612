// A small offline builder of terrain records, for the tests and the
// benchmarks: quads are added over a vertex list, then Build sorts them into
// a kd-tree (median split of the quad centres on the widest axis, the high
// child right after its parent) and fills the record, which points into the
// builder's arrays.
#pragma once

#include "physics/collision/kdterrain.h"

#include <algorithm>
#include <cstdint>
#include <vector>

struct KdTerrainBuilder {
    int AddVertex(float x, float y, float z) {
        vertices.insert(vertices.end(), {x, y, z});
        return int(vertices.size() / 3 - 1);
    }
    // A quad (i2 = i3: one triangle) with a material index and edge word.
    void AddQuad(int i0, int i1, int i2, int i3, uint8_t material = 0, uint16_t edges = 0) {
        quads.push_back({{uint16_t(i0), uint16_t(i1), uint16_t(i2), uint16_t(i3)}, 0});
        materialIndices.push_back(material);
        edgeWords.push_back(edges);
    }
    int AddMaterial(uint8_t material, uint8_t userByte, uint16_t category) {
        materials.push_back({material, userByte, category, {0, 0}});
        return int(materials.size() - 1);
    }
    // columns x rows quads of `cell` metres from (x0, z0) along +x and +z,
    // heights from height(x, z), their first triangles facing up.
    template <class Height>
    void AddGrid(int columns, int rows, float cell, float x0, float z0, Height height,
                 uint8_t material = 0) {
        const int first = int(vertices.size() / 3);
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c) {
                const float x = x0 + float(c) * cell, z = z0 + float(r) * cell;
                AddVertex(x, height(x, z), z);
            }
        const auto at = [&](int c, int r) { return first + r * (columns + 1) + c; };
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                AddQuad(at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r + 1), material);
    }

    // Sorts the quads into a tree of leaves of at most leafSize quads and
    // fills the record (edge words only when withEdges). The builder must
    // outlive the record's users and not change afterwards.
    const PholmTerrainData* Build(int leafSize = 4, bool withEdges = false) {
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

    std::vector<float> vertices;
    std::vector<PholmKdQuad> quads;
    std::vector<uint8_t> materialIndices;
    std::vector<uint16_t> edgeWords;
    std::vector<PholmKdMaterial> materials;
    std::vector<PholmKdNode> nodes;
    std::vector<PholmKdLeaf> leaves;
    PholmTerrainData data = {};

private:
    const float* V(int i) const { return &vertices[size_t(i) * 3]; }
    float Lo(const PholmKdQuad& q, int a) const {
        float v = V(q.index[0])[a];
        for (uint16_t i : q.index)
            v = std::min(v, V(i)[a]);
        return v;
    }
    float Hi(const PholmKdQuad& q, int a) const {
        float v = V(q.index[0])[a];
        for (uint16_t i : q.index)
            v = std::max(v, V(i)[a]);
        return v;
    }
    PholmKdQuad WithExtremes(PholmKdQuad q) const {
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
    float Centre(int quad, int a) const {
        return (Lo(quads[size_t(quad)], a) + Hi(quads[size_t(quad)], a)) * 0.5f;
    }
    int BuildNode(std::vector<int>& order, int begin, int end, int leafSize) {
        const int self = int(nodes.size());
        nodes.push_back({});
        if (end - begin <= leafSize) {
            PholmKdLeaf leaf = {
                {0, 0, 0}, uint32_t(end - begin), {0, 0, 0}, uint32_t(sorted.size())};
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

    std::vector<int> sorted;  // quads in leaf order
};
