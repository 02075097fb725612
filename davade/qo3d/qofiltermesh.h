// The two meshes the post-processing filter chain draws its passes with,
// written through the mesh's element access (qovtxstreams.h): one
// full-target triangle per down-sampling level, and a grid of screen tiles.
//
// Elements written: the position (slot 0, three floats, clip space), colour
// 0 (slot 2) white 0xFFFFFFFF and colour 1 (slot 4) opaque black 0xFF000000
// (colour words), texture coordinates 0 (slot 5, two floats). Only the
// position must be there; the others are written when the layout has them
// with those types. Positions are moved by half a pixel of their target
// (-1 / width, +1 / height in clip units) so that pixel centres meet texel
// centres.
#pragma once

#include <cstdint>

struct QoRenderMesh;

constexpr int32_t kQoFilterLevels = 13;
constexpr int32_t kQoFilterLevelVertices = 3 * kQoFilterLevels;
// Level 1's size; each further level halves it (level 12: one texel).
constexpr int32_t kQoFilterLevelTopSize = 2048;
constexpr int32_t kQoFilterTiles = 16;  // along each axis
constexpr int32_t kQoFilterTileVertices = kQoFilterTiles * kQoFilterTiles * 6;
constexpr float kQoFilterTileDepth = 0.01f;

// The target size of a level: the screen (QoScreenWidth, QoScreenHeight) for
// level 0, else 2048 halved (level - 1) times. Sizes below 1 count as 1.
void QoFilterLevelSize(int32_t level, int32_t* width, int32_t* height);

// Three vertices per level, levels 0 to 12 in order: a triangle with corners
// (-1, 1), (3, 1) and (-1, -3) covering the whole target, depth 0, texture
// coordinates (0, 0), (2, 0) and (0, 2). False, with nothing written, when
// the mesh has no position element of three floats or holds fewer than 39
// vertices.
bool QoFilterLevelTriangles(QoRenderMesh* mesh);

// 16 x 16 tiles over the screen, row by row from the top, two clockwise
// triangles each (top-left, top-right, bottom-left; bottom-left, top-right,
// bottom-right), depth 0.01. A corner at fractions (fx, fy) of the screen
// (fy from the bottom) lies at (2 fx - 1, 2 fy - 1) with texture coordinates
// (fx, 1 - fy). False, with nothing written, as above for fewer than 1536
// vertices.
bool QoFilterTileGrid(QoRenderMesh* mesh);

// The view clip polygon's meshes: 3 triangle slots per level (a fan of up
// to 5 points), kQoFilterLevels levels in the polygon mesh, one in the
// centre mesh.
constexpr int32_t kQoFilterPolygonSlots = 3;
constexpr int32_t kQoFilterPolygonLevelVertices = 3 * kQoFilterPolygonSlots;
constexpr int32_t kQoFilterPolygonVertices = kQoFilterPolygonLevelVertices * kQoFilterLevels;

// The fan (P0, Pi, Pi+1) of `count` points (3 to 5; x, y, z, w each) in
// each level, every position moved by half a pixel of the level's target
// (-1 / width, +1 / height) with the unmoved texture coordinate
// (x / 2 + 1/2, 1/2 - y / 2); the level's unused slots are zero vertices.
// False, with nothing written, for another count or a mesh of too few
// vertices.
bool QoFilterPolygonLevels(QoRenderMesh* mesh, const float (*points)[4], int32_t count);
// The same fan once, positions only and not moved, the unused slots zero.
bool QoFilterPolygonFan(QoRenderMesh* mesh, const float (*points)[4], int32_t count);
