/*
 * Gives the array element types their moves and releases, and carries the per-size functions that
 * callers use. A move takes what the source element owns and leaves the source with none of it, so
 * releasing the source afterwards cannot free the same storage twice. The functions for each size
 * forward to the array itself or to the two templates below. Resizing releases dropped elements
 * first, and only then lets the array change its storage.
 */
#include "davade/qofile/qoarrayinst.h"

namespace {

// Takes the inner array's storage, leaving the source empty.
void arrayInstSteal(QoArray<uint32_t>& to, QoArray<uint32_t>& from) {
    // The target's old storage is not freed, so the target must be empty; the callers are move
    // constructors, whose arrays are new. The source keeps its allocator and loses only its data
    // and counts.
    to.allocator = from.allocator;
    to.data = from.data;
    to.count = from.count;
    to.capacity = from.capacity;
    from.data = nullptr;
    from.count = from.capacity = 0;
}

// Elements beyond the new count are released before the storage changes, and
// the count always becomes the new one; the kept elements move with what
// they own.
template <class T>
bool arrayInstResize(QoArray<T>* array, uint32_t count, uint32_t capacity) {
    if (count < array->count) {
        // Going from 5 elements to 3 releases elements 3 and 4 here, while the count still covers
        // them.
        for (uint32_t i = count; i < array->count; ++i)
            array->data[i].Release(array->allocator);
        // Lowered before Resize runs, so that Resize does not meet the released elements again.
        array->count = count;
    }
    return array->Resize(count, capacity);
}

template <class T>
void arrayInstRelease(QoArray<T>* array) {
    array->ReleaseElements(array->allocator);
}

}  // namespace

void QoOwnedBufferRelease(QoOwnedBuffer* buffer) {
    // Without an allocator the memory is left alone, but the pointer is still cleared, so a second
    // release does nothing.
    if (buffer->data && buffer->allocator)
        QoMemArenaFree(buffer->data, buffer->allocator);
    buffer->data = nullptr;
}

void QoReleaseHookRun(QoReleaseHook* hook) {
    // The callback runs even when its data is null. Clearing the hook afterwards keeps it from
    // running twice.
    if (hook->release)
        hook->release(hook->data);
    *hook = QoReleaseHook{nullptr, nullptr};
}

void QoOwnedObjectRelease(QoOwnedObjectPtr* pointer) {
    QoOwnedObject* object = pointer->object;
    if (!object)
        return;
    // Cleared before the clean-up, so anything that comes back to this pointer meanwhile finds
    // null.
    pointer->object = nullptr;
    object->ReleaseContents(pointer->allocator);
    // The destructor is called by hand because the memory goes back through the allocator, not
    // through delete. With no allocator, both clean-up steps still run and the memory stays.
    object->~QoOwnedObject();
    if (pointer->allocator)
        QoMemArenaFree(object, pointer->allocator);
}

QoArrayElem20::QoArrayElem20(QoArrayElem20&& other) noexcept : word(other.word) {
    arrayInstSteal(array, other.array);
}

// The argument is the outer array's allocator and is not needed, as the inner array carries its
// own.
void QoArrayElem20::Release(const QoAllocator*) { array.Free(); }

QoArrayElem48::QoArrayElem48(QoArrayElem48&& other) noexcept {
    for (int i = 0; i < 3; ++i)
        arrayInstSteal(arrays[i], other.arrays[i]);
}

void QoArrayElem48::Release(const QoAllocator*) {
    for (QoArray<uint32_t>& a : arrays)
        a.Free();
}

QoArrayElem52::QoArrayElem52(QoArrayElem52&& other) noexcept : word(other.word) {
    for (int i = 0; i < 3; ++i)
        arrayInstSteal(arrays[i], other.arrays[i]);
}

void QoArrayElem52::Release(const QoAllocator*) {
    for (QoArray<uint32_t>& a : arrays)
        a.Free();
}

QoArrayElem188::QoArrayElem188(QoArrayElem188&& other) noexcept : owned(other.owned) {
    std::memcpy(data, other.data, sizeof data);
    // The plain bytes stay in the source; only its claim to the object is dropped.
    other.owned = {nullptr, nullptr};
}

void QoArrayElem188::Release(const QoAllocator*) { QoOwnedObjectRelease(&owned); }

QoArrayElem20* QoArray20Get(QoArray<QoArrayElem20>* array, uint32_t index) {
    return array->GetAtGrow(index);
}
bool QoArray20Resize(QoArray<QoArrayElem20>* array, uint32_t count, uint32_t capacity) {
    return arrayInstResize(array, count, capacity);
}
// Takes an index, as Grow does, not a capacity as the resize does.
bool QoArray20Reserve(QoArray<QoArrayElem20>* array, uint32_t index) { return array->Grow(index); }
void QoArray20Release(QoArray<QoArrayElem20>* array) { arrayInstRelease(array); }

QoArrayElem48* QoArray48Get(QoArray<QoArrayElem48>* array, uint32_t index) {
    return array->GetAtGrow(index);
}
bool QoArray48Resize(QoArray<QoArrayElem48>* array, uint32_t count, uint32_t capacity) {
    return arrayInstResize(array, count, capacity);
}
bool QoArray48Reserve(QoArray<QoArrayElem48>* array, uint32_t index) { return array->Grow(index); }
void QoArray48Release(QoArray<QoArrayElem48>* array) { arrayInstRelease(array); }

QoArrayElem52* QoArray52Get(QoArray<QoArrayElem52>* array, uint32_t index) {
    return array->GetAtGrow(index);
}
bool QoArray52Resize(QoArray<QoArrayElem52>* array, uint32_t count, uint32_t capacity) {
    return arrayInstResize(array, count, capacity);
}
bool QoArray52Reserve(QoArray<QoArrayElem52>* array, uint32_t index) { return array->Grow(index); }
void QoArray52Release(QoArray<QoArrayElem52>* array) { arrayInstRelease(array); }

void QoArray164Release(QoArray<QoArrayElem164>* array) { arrayInstRelease(array); }
void QoArray172Release(QoArray<QoArrayElem172>* array) { arrayInstRelease(array); }
void QoArray188Release(QoArray<QoArrayElem188>* array) { arrayInstRelease(array); }
