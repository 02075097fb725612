// Shared by the cloth tests and benchmark: mesh records for dynamic meshes,
// kept alive by the builder. Grid(n, m, size, y) lays (n + 1) x (m + 1)
// vertices in the plane y, n x m quads wound counter-clockwise seen from
// above, vertex (i, j) at index j x (n + 1) + i.
#pragma once

#include "physics/collision/dynamicmesh.h"

#include <vector>

struct MeshBuilder {
    int Vertex(float x, float y, float z) {
        positions.insert(positions.end(), {x, y, z});
        return int(positions.size() / 3) - 1;
    }
    void Polygon(std::initializer_list<int32_t> corners) {
        polygons.push_back({int32_t(indices.size()), int32_t(corners.size()), {0, 0}});
        indices.insert(indices.end(), corners);
    }
    void Grid(int n, int m, float size, float y) {
        const float x0 = -0.5f * size * float(n), z0 = -0.5f * size * float(m);
        for (int j = 0; j <= m; ++j)
            for (int i = 0; i <= n; ++i)
                Vertex(x0 + size * float(i), y, z0 + size * float(j));
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < n; ++i) {
                const int32_t a = j * (n + 1) + i;
                Polygon({a, a + n + 1, a + n + 2, a + 1});
            }
    }
    // The record over the arrays; the builder must not change afterwards.
    const PholmMeshData* Data() {
        data = {positions.data(),        indices.data(),
                polygons.data(),         int32_t(positions.size() / 3),
                int32_t(indices.size()), int32_t(polygons.size())};
        return &data;
    }
    std::vector<float> positions;
    std::vector<int32_t> indices;
    std::vector<PholmMeshPolygon> polygons;
    PholmMeshData data = {};
};
