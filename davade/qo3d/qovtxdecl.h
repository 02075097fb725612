// Vertex declarations: a vertex described by 16 two-byte elements.
//
// An element is byte 0, its usage code, and byte 1, its type code (the data
// format); type 0 marks an empty element. A declaration is 16 elements in a
// row, 32 bytes, with no count: a cleared declaration is all zero.
//
// In vertex layouts (the engine's and those read from data files) byte 0 is
// the element's byte offset inside the vertex: read as a 16-bit word, the
// offset is the low byte and the type the high byte.
//
// Skinned streams keep the byte offset of their packed bone words in byte 0
// of elements 9 (bone indices) and 10 (bone weights); element 0 is the
// position (type 6 for four 16-bit half floats).
#pragma once

#include <cstddef>
#include <cstdint>

struct QoVtxElement {
    uint8_t usage;
    uint8_t type;
};

struct QoVtxDecl {
    QoVtxElement elements[16];
};

static_assert(sizeof(QoVtxElement) == 2 && offsetof(QoVtxElement, type) == 1);
static_assert(sizeof(QoVtxDecl) == 32);

// Element types the engine names.
enum : uint8_t {
    kQoVtxTypeNone = 0,
    kQoVtxTypeHalf4 = 6,  // four 16-bit half floats
};

// Element slots with a fixed meaning.
enum : int {
    kQoVtxElemPosition = 0,
    kQoVtxElemBoneIndices = 9,
    kQoVtxElemBoneWeights = 10,
};

// Bytes taken by one element of a type: 4 for types 1, 5, 7, 8 and 9, 8 for
// types 2 and 6, 12 for type 3, 16 for type 4, 0 for any other type.
int QoVtxTypeSize(int type);

// The byte stride of one vertex: the sum of the sizes of all 16 elements.
int QoVtxDeclSize(const QoVtxDecl* decl);

// Lays a layout out in element order: every element with a nonzero type gets
// the sum of the sizes of the elements before it as its offset (byte 0).
void QoVtxLayoutOffsets(QoVtxDecl* layout);
