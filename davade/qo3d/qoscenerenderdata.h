// A scene's render-data record and its release through the allocation
// descriptor the scene was loaded with, and the visit of an element array of
// 48-byte elements by a serialiser.
#pragma once

#include "davade/qocore/qoarray.h"
#include "davade/qocore/qomem.h"

#include <cstdint>

struct QoArrayElem48;

// An object the render data owns: released by its release-contents
// operation (with the descriptor, or none), its destroy operation (or none),
// then its memory freed through the descriptor.
struct QoSceneOwned {
    void (*releaseContents)(QoSceneOwned* self, const QoAllocator* desc);
    void (*destroy)(QoSceneOwned* self);
};
// The third owned object: its contents are an allocator-bound array.
struct QoSceneOwnedArray {
    void (*destroy)(QoSceneOwnedArray* self);
    QoArray<uint8_t> contents;
};

// The members, in the order of their release.
struct QoSceneRenderData {
    QoSceneOwned* object1;
    QoSceneOwned* object2;
    QoSceneOwnedArray* object3;
    QoArray<QoSceneOwned*> items1;  // the first list of owned items
    QoSceneOwned* object4;
    QoSceneOwned* object5;
    QoArray<QoSceneOwned*> items2;  // the second list of owned items
    QoSceneOwned* object6;
    void* buffer1;
    void* buffer2;
    QoArray<uint8_t> containers[4];
    void* buffer3;
    QoArray<uint8_t> arrays[5];
    QoArray<uint8_t> moreContainers[2];
};

// Gives back everything the record owns through the descriptor (a bump
// descriptor frees nothing): every member released is left null or empty,
// so a second call does nothing more. Nothing for a null record.
void QoSceneRenderDataRelease(QoSceneRenderData* data, const QoAllocator* desc);

// The serialiser QoArray48Visit drives.
struct QoSerialiser {
    QoAllocator desc;  // what arrays read by it allocate through
    // The array step: given the element pointer field and the count, answers
    // bit 0 (reading: the count is the stored one) and bit 1 (visit the
    // elements).
    uint32_t (*arrayStep)(QoSerialiser* self, void** elements, uint32_t* count);
    // Registers a block of elements read.
    void (*registerBlock)(QoSerialiser* self, void* block, uint32_t count);
    // The visits of an element's first, second and third array.
    void (*visit[3])(QoSerialiser* self, QoArray<uint32_t>* array);
};

// Runs the serialiser over the array: its array step; on bit 0 the array
// takes the serialiser's descriptor and is resized to exactly the count and
// the block is registered; on bit 1 each element's three arrays are visited
// in order.
void QoArray48Visit(QoArray<QoArrayElem48>* array, QoSerialiser* serialiser);
