// The engine's vector and matrix records, shared by every maths module.
//
// QoVec   three floats x, y, z: positions, directions, colours, scales.
// QoVec4  four floats x, y, z, w: homogeneous points, planes, quaternions.
// QoMtx   sixteen floats, row-major, element (r, c) at index 4r + c, used with
//         row vectors (p' = (x, y, z, 1) * M). Rows 0 to 2 are the axes with
//         their scale, row 3 the translation; column 3 is (0, 0, 0, 1) for
//         affine matrices.
//
// Angles are 16-bit turns (0x10000 a full circle) held in an int, of which
// only the low 16 bits count.
#pragma once

#include <cstddef>
#include <type_traits>

struct QoVec {
    float x, y, z;
};

struct QoVec4 {
    float x, y, z, w;
};

struct QoMtx {
    float m[4][4];
};

static_assert(sizeof(QoVec) == 12 && std::is_standard_layout_v<QoVec>);
static_assert(sizeof(QoVec4) == 16 && std::is_standard_layout_v<QoVec4>);
static_assert(sizeof(QoMtx) == 64 && std::is_standard_layout_v<QoMtx>);
static_assert(std::is_trivially_copyable_v<QoVec> && std::is_trivially_copyable_v<QoVec4> &&
              std::is_trivially_copyable_v<QoMtx>);
static_assert(offsetof(QoVec4, w) == 12);
