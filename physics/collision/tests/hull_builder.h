// Hull records for the tests and the benchmarks: vertices and face loops in,
// a complete PholmHullData out (faces wound as the hull expects, planes, the
// centroid and second moments, the neighbour list in the builder's own
// buffer and the vertex face list beside it). Shapes: a cube and a UV sphere,
// whose faces are known without a hull algorithm.
#pragma once

#include "physics/collision/convexmesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

struct HullBuilder {
    int AddVertex(float x, float y, float z) {
        vertices.push_back({x, y, z, 0.0f});
        return int(vertices.size() - 1);
    }
    void AddFace(std::vector<uint16_t> loop) { loops.push_back(std::move(loop)); }

    // The cube from -half to +half on every axis, about (cx, cy, cz).
    void Cube(float half, float cx = 0.0f, float cy = 0.0f, float cz = 0.0f) {
        for (int i = 0; i < 8; ++i)
            AddVertex(cx + ((i & 1) ? half : -half), cy + ((i & 2) ? half : -half),
                      cz + ((i & 4) ? half : -half));
        AddFace({0, 2, 3, 1});  // -z
        AddFace({4, 5, 7, 6});  // +z
        AddFace({0, 1, 5, 4});  // -y
        AddFace({2, 6, 7, 3});  // +y
        AddFace({0, 4, 6, 2});  // -x
        AddFace({1, 3, 7, 5});  // +x
    }
    // Two poles and `rings` rings of `segments` vertices on a sphere.
    void UvSphere(float radius, int rings, int segments) {
        const float pi = 3.14159265f;
        const int top = AddVertex(0.0f, radius, 0.0f);
        for (int i = 1; i <= rings; ++i) {
            const float theta = pi * float(i) / float(rings + 1);
            for (int j = 0; j < segments; ++j) {
                const float phi = 2.0f * pi * float(j) / float(segments);
                AddVertex(radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta),
                          radius * std::sin(theta) * std::sin(phi));
            }
        }
        const int bottom = AddVertex(0.0f, -radius, 0.0f);
        const auto ring = [&](int i, int j) {
            return uint16_t(1 + (i - 1) * segments + j % segments);
        };
        for (int j = 0; j < segments; ++j) {
            AddFace({uint16_t(top), ring(1, j), ring(1, j + 1)});
            for (int i = 1; i < rings; ++i)
                AddFace({ring(i, j), ring(i + 1, j), ring(i + 1, j + 1), ring(i, j + 1)});
            AddFace({uint16_t(bottom), ring(rings, j + 1), ring(rings, j)});
        }
    }

    // Winds every face so that the hull's volume rule counts it positive
    // (the origin must be inside), then fills the record.
    PholmHullData* Build() {
        faces.clear();
        indices.clear();
        planes.clear();
        double volume = 0.0, first[3] = {0, 0, 0}, second[3][3] = {};
        for (auto& loop : loops) {
            if (FanVolume(loop) < 0.0)
                std::reverse(loop.begin() + 1, loop.end());
            faces.push_back({uint16_t(loop.size()), uint16_t(indices.size())});
            indices.insert(indices.end(), loop.begin(), loop.end());
            planes.push_back(Plane(loop));
            for (size_t j = 1; j + 1 < loop.size(); ++j)
                AddTetrahedron(loop[0], loop[j + 1], loop[j], &volume, first, second);
        }
        hull = {};
        for (int i = 0; i < 3; ++i) {
            const double c = volume > 0.0 ? first[i] / volume : 0.0;
            hull.frame.m[3][i] = float(c);
            for (int j = 0; j < 3; ++j)
                hull.frame.m[i][j] = float(volume > 0.0 ? second[i][j] / volume : 0.0);
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                hull.frame.m[i][j] -= hull.frame.m[3][i] * hull.frame.m[3][j];
        hull.frame.m[3][3] = 1.0f;
        hull.vertices = vertices.data();
        hull.faces = faces.data();
        hull.faceIndices = indices.data();
        hull.facePlanes = planes.data();
        hull.faceCount = uint16_t(faces.size());
        hull.vertexCount = uint16_t(vertices.size());
        hull.faceIndexCount = uint32_t(indices.size());
        buffer.assign(indices.size() * 2 + 16, 0);
        uint8_t* cursor = buffer.data();
        PholmHullData::BuildNeighbours(&hull, &cursor, buffer.data() + buffer.size());
        // The faces around each vertex, in the order of its neighbour entries.
        vertexFaces.assign(indices.size(), 0);
        std::vector<uint32_t> fill(vertices.size(), 0);
        for (size_t f = 0; f < faces.size(); ++f)
            for (int k = 0; k < faces[f].vertexCount; ++k) {
                const uint16_t v = indices[faces[f].firstIndex + size_t(k)];
                uint32_t word;
                std::memcpy(&word, &vertices[v].w, 4);
                vertexFaces[(word >> 16) + fill[v]++] = uint16_t(f);
            }
        hull.vertexFaces = vertexFaces.data();
        hull.vertexFaceCount = uint16_t(vertexFaces.size());
        return &hull;
    }

    std::vector<PholmVec> vertices;
    std::vector<std::vector<uint16_t>> loops;
    std::vector<PholmHullFace> faces;
    std::vector<uint16_t> indices;
    std::vector<PholmVec> planes;
    std::vector<uint16_t> vertexFaces;
    std::vector<uint8_t> buffer;
    PholmHullData hull = {};

private:
    double FanVolume(const std::vector<uint16_t>& loop) const {
        double v = 0.0;
        for (size_t j = 1; j + 1 < loop.size(); ++j)
            v += Det(vertices[loop[0]], vertices[loop[j + 1]], vertices[loop[j]]);
        return v;
    }
    static double Det(const PholmVec& p, const PholmVec& q, const PholmVec& r) {
        return double(p.x) * (double(q.y) * r.z - double(q.z) * r.y) -
               double(p.y) * (double(q.x) * r.z - double(q.z) * r.x) +
               double(p.z) * (double(q.x) * r.y - double(q.y) * r.x);
    }
    PholmVec Plane(const std::vector<uint16_t>& loop) const {
        const PholmVec &a = vertices[loop[0]], &b = vertices[loop[1]], &c = vertices[loop[2]];
        const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        const double w[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                       u[0] * w[1] - u[1] * w[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        double d = (n[0] * a.x + n[1] * a.y + n[2] * a.z) / len;
        if (d < 0.0) {  // the origin is inside: the normal points away from it
            for (double& x : n)
                x = -x;
            d = -d;
        }
        return {float(n[0] / len), float(n[1] / len), float(n[2] / len), float(d)};
    }
    // The tetrahedron (0, a, b, c): its volume, first and second moments.
    void AddTetrahedron(uint16_t a, uint16_t b, uint16_t c, double* volume, double first[3],
                        double second[3][3]) const {
        const PholmVec* p[3] = {&vertices[a], &vertices[b], &vertices[c]};
        const double v = Det(*p[0], *p[1], *p[2]) / 6.0;
        *volume += v;
        double s[3] = {0, 0, 0};
        for (const PholmVec* q : p) {
            const double x[3] = {q->x, q->y, q->z};
            for (int i = 0; i < 3; ++i) {
                s[i] += x[i];
                for (int j = 0; j < 3; ++j)
                    second[i][j] += v / 20.0 * x[i] * x[j];
            }
        }
        for (int i = 0; i < 3; ++i) {
            first[i] += v * s[i] / 4.0;
            for (int j = 0; j < 3; ++j)
                second[i][j] += v / 20.0 * s[i] * s[j];
        }
    }
};
