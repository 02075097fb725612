// PholmBoundedArray: the fixed-capacity arrays {count, capacity, items} that
// the world, the broad phase and their callers pass candidates in. The
// storage is the caller's (often on its stack); appending to a full array
// does nothing, and removing an element moves the last one into its place.
#pragma once

#include <cstdint>

class Entity;
class Joint;
struct PholmProxy;

template <class T>
struct PholmBoundedArray {
    int32_t count;
    int32_t capacity;
    T* items;

    void Init(T* storage, int32_t capacityOfStorage) {
        count = 0;
        capacity = capacityOfStorage;
        items = storage;
    }
    bool IsFull() const { return count >= capacity; }
    // False (and nothing stored) when the array is full.
    bool Append(T item) {
        if (count >= capacity)
            return false;
        items[count++] = item;
        return true;
    }
    void RemoveAt(int32_t index) {
        if (index < 0 || index >= count)
            return;
        items[index] = items[--count];
    }
};

using PholmProxyList = PholmBoundedArray<PholmProxy*>;
using PholmEntityList = PholmBoundedArray<Entity*>;
using PholmJointList = PholmBoundedArray<Joint*>;
// Indices of the parts of a shape (quads, tiles, child shapes).
using PholmIndexList = PholmBoundedArray<int32_t>;

// A bounded array with its storage beside it, for locals.
template <class T, int32_t N>
struct PholmLocalArray : PholmBoundedArray<T> {
    PholmLocalArray() { this->Init(storage, N); }
    PholmLocalArray(const PholmLocalArray&) = delete;
    PholmLocalArray& operator=(const PholmLocalArray&) = delete;
    T storage[N];
};
