// The engine-array instances that the big-endian readers fill: arrays
// (QoArray) of six element types, named by their sizes in the data's own
// layout. A fresh element holds empty inner arrays and no owned data.
//
//   20   a word and an array
//   48   three arrays
//   52   three arrays and a word
//   164  data with an owned buffer and a release hook at its end
//   172  as 164 with more data before the two
//   188  data with an owned object
//
// Getting element i grows the array to i + 1 elements, doubling the capacity
// when it must grow (element 10 of an array of capacity 4 gives count 11 and
// capacity 22); it gives null for an array without storage. Resizing moves
// the kept elements, with what they own, to the new storage and releases the
// elements it drops. Releasing an array releases every element, gives its
// storage back through its allocator and leaves it empty.
#pragma once

#include "davade/qocore/qoarray.h"

#include <cstdint>

// A buffer freed through its allocator (when the allocator frees).
struct QoOwnedBuffer {
    const QoAllocator* allocator;
    void* data;
};

// A buffer given back by its own release callback.
struct QoReleaseHook {
    void (*release)(void* data);
    void* data;
};

// An object whose release takes two clean-up steps: releasing its contents
// through an allocator, then its destructor.
class QoOwnedObject {
public:
    virtual void ReleaseContents(const QoAllocator* allocator) = 0;
    virtual ~QoOwnedObject() = default;
};

// An owned object pointer: released by its two clean-up steps, then freed
// through the allocator and cleared.
struct QoOwnedObjectPtr {
    const QoAllocator* allocator;
    QoOwnedObject* object;
};
void QoOwnedBufferRelease(QoOwnedBuffer* buffer);
void QoReleaseHookRun(QoReleaseHook* hook);
void QoOwnedObjectRelease(QoOwnedObjectPtr* pointer);

struct QoArrayElem20 {
    uint32_t word = 0;
    QoArray<uint32_t> array;

    QoArrayElem20() = default;
    QoArrayElem20(QoArrayElem20&& other) noexcept;
    void Release(const QoAllocator* allocator);
};

struct QoArrayElem48 {
    QoArray<uint32_t> arrays[3];

    QoArrayElem48() = default;
    QoArrayElem48(QoArrayElem48&& other) noexcept;
    void Release(const QoAllocator* allocator);
};

struct QoArrayElem52 {
    QoArray<uint32_t> arrays[3];
    uint32_t word = 0;

    QoArrayElem52() = default;
    QoArrayElem52(QoArrayElem52&& other) noexcept;
    void Release(const QoAllocator* allocator);
};

template <int kDataBytes>
struct QoArrayElemBuffers {
    uint8_t data[kDataBytes] = {};
    QoOwnedBuffer first = {nullptr, nullptr};
    QoReleaseHook second = {nullptr, nullptr};

    QoArrayElemBuffers() = default;
    QoArrayElemBuffers(QoArrayElemBuffers&& other) noexcept {
        std::memcpy(data, other.data, sizeof data);
        first = other.first;
        second = other.second;
        other.first = {nullptr, nullptr};
        other.second = {nullptr, nullptr};
    }
    void Release(const QoAllocator*) {
        QoOwnedBufferRelease(&first);
        QoReleaseHookRun(&second);
    }
};
using QoArrayElem164 = QoArrayElemBuffers<148>;
using QoArrayElem172 = QoArrayElemBuffers<156>;

struct QoArrayElem188 {
    uint8_t data[180] = {};
    QoOwnedObjectPtr owned = {nullptr, nullptr};

    QoArrayElem188() = default;
    QoArrayElem188(QoArrayElem188&& other) noexcept;
    void Release(const QoAllocator* allocator);
};

QoArrayElem20* QoArray20Get(QoArray<QoArrayElem20>* array, uint32_t index);
bool QoArray20Resize(QoArray<QoArrayElem20>* array, uint32_t count, uint32_t capacity);
bool QoArray20Reserve(QoArray<QoArrayElem20>* array, uint32_t index);
void QoArray20Release(QoArray<QoArrayElem20>* array);

QoArrayElem48* QoArray48Get(QoArray<QoArrayElem48>* array, uint32_t index);
bool QoArray48Resize(QoArray<QoArrayElem48>* array, uint32_t count, uint32_t capacity);
bool QoArray48Reserve(QoArray<QoArrayElem48>* array, uint32_t index);
void QoArray48Release(QoArray<QoArrayElem48>* array);

QoArrayElem52* QoArray52Get(QoArray<QoArrayElem52>* array, uint32_t index);
bool QoArray52Resize(QoArray<QoArrayElem52>* array, uint32_t count, uint32_t capacity);
bool QoArray52Reserve(QoArray<QoArrayElem52>* array, uint32_t index);
void QoArray52Release(QoArray<QoArrayElem52>* array);

void QoArray164Release(QoArray<QoArrayElem164>* array);
void QoArray172Release(QoArray<QoArrayElem172>* array);
void QoArray188Release(QoArray<QoArrayElem188>* array);
