// Vertex layouts: a vertex described by 16 two-byte elements, and the
// conversion of one element between types.
//
// An element is byte 0, its byte offset inside the vertex, and byte 1, its
// type code (the data format); type 0 marks an empty element. Read as a
// little-endian 16-bit word, the offset is the low byte and the type the high
// byte. A declaration is 16 elements in a row, 32 bytes, with no count: a
// cleared declaration is all zero.
//
// Type codes: 1 one float, 2 two floats, 3 three floats, 4 four floats, 5 two
// 16-bit half floats, 6 four half floats, 7 four bytes, 8 four normalised
// bytes, 9 a colour word.
//
// Skinned streams keep the byte offset of their packed bone words in the
// offsets of elements 9 (bone indices) and 10 (bone weights); element 0 is the
// position (type 6 for four 16-bit half floats).
#pragma once

#include <cstddef>
#include <cstdint>

// The offset byte is the element's usage: stored and compared, never
// read for its meaning here.
struct QoVtxElement {
    static QoVtxElement Make(int type, int usage) { return {uint8_t(usage), uint8_t(type)}; }
    void Clear() { offset = type = 0; }
    int Type() const { return type; }
    int Usage() const { return offset; }
    void SetUsage(int usage) { offset = uint8_t(usage); }  // the type is kept
    bool Differs(QoVtxElement other) const { return offset != other.offset || type != other.type; }
    int Size() const;  // QoVtxTypeSize of its type

    uint8_t offset;
    uint8_t type;
};

// Element operations take an index 0 to 15; outside it a get gives an empty
// element (size, type and usage 0) and a set changes nothing.
struct QoVtxDecl {
    void Clear();  // all 32 bytes zero
    QoVtxElement Get(int index) const;
    void Set(int index, int type, int usage);
    int ElementSize(int index) const { return Get(index).Size(); }
    int ElementType(int index) const { return Get(index).Type(); }
    int ElementUsage(int index) const { return Get(index).Usage(); }

    QoVtxElement elements[16];
};

// Element by element over all 16 (type and usage).
bool operator==(const QoVtxDecl& a, const QoVtxDecl& b);
inline bool operator!=(const QoVtxDecl& a, const QoVtxDecl& b) { return !(a == b); }

// The djb2 hash over the bytes of `count` 32-bit words as they lie in memory
// (little-endian): from 5381, h = h * 33 + byte. 5381 for a count of 0 or
// below or no words. Caches key their entries with it.
uint32_t QoHashWords(int32_t count, const void* words);
// QoHashWords over the declaration's eight words.
uint32_t QoVtxDeclHash(const QoVtxDecl* decl);

static_assert(sizeof(QoVtxElement) == 2 && offsetof(QoVtxElement, type) == 1);
static_assert(sizeof(QoVtxDecl) == 32);

// A layout with its presence mask (bit i set when element i has a type) and
// its total size in bytes.
struct QoVtxLayout {
    uint32_t mask;
    QoVtxDecl elements;
    uint32_t size;
};

// Element types the engine names.
enum : uint8_t {
    kQoVtxTypeNone = 0,
    kQoVtxTypeFloat2 = 2,
    kQoVtxTypeFloat4 = 4,
    kQoVtxTypeHalf2 = 5,  // two 16-bit half floats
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
// the sum of the sizes of the elements before it as its offset.
void QoVtxLayoutOffsets(QoVtxDecl* layout);

// Bit i set when element i has a nonzero type.
uint32_t QoVtxLayoutMask(const QoVtxDecl* elements);
// The layout's mask and size from its elements.
void QoVtxLayoutUpdate(QoVtxLayout* layout);

// One element to convert: where it is read and written, and both types.
struct QoVtxElementMove {
    const void* source;
    int32_t sourceType;
    void* destination;
    int32_t destinationType;
};
// Nothing when the destination type is 0. Equal types copy the element's
// bytes (nothing when source and destination are the same place). A source
// of type 5 writes its two halves, one of type 6 its four, as 32-bit floats
// in order at the destination; any other pair of types writes nothing.
void QoVtxElementConvert(const QoVtxElementMove* move);
// The bytes QoVtxElementConvert writes for the pair (0 when nothing).
int QoVtxElementConvertSize(int sourceType, int destinationType);
