// The offline builder of terrain records (the static level geometry of
// kdterrain.h), for the content tools, the tests and the benchmarks: quads
// are added over a vertex list, then Build sorts them into a kd-tree (median
// split of the quad centres on the widest axis, the high child right after
// its parent) and fills the record, which points into the builder's arrays.
#pragma once

#include "physics/collision/kdterrain.h"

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
    const PholmTerrainData* Build(int leafSize = 4, bool withEdges = false);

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
    float Lo(const PholmKdQuad& q, int a) const;
    float Hi(const PholmKdQuad& q, int a) const;
    PholmKdQuad WithExtremes(PholmKdQuad q) const;
    float Centre(int quad, int a) const;
    int BuildNode(std::vector<int>& order, int begin, int end, int leafSize);

    std::vector<int> sorted;  // quads in leaf order
};
