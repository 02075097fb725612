// QoArray: the engine's growable array over an allocator record.
//
// Four words: the allocator record, the data (16-byte aligned, or null), the
// count of valid elements and the capacity. The record may be a pair of
// callbacks (memory that can be freed) or an arena (memory that is only
// forgotten). Growing to n elements sets the capacity to 2n, so appending one
// element at a time gives capacities 2, 6, 14, 30, ...
//
// Element types with a default constructor get their new elements
// constructed; plain types leave them as the allocator gave them. Kept
// elements move to a new block by their move constructor (plain types by a
// byte copy), and elements that a shrinking capacity drops are destroyed.
//
// No operation leaves a count above 0 without data: an allocation that fails
// leaves the array as it was and the operation returns false (null for
// GetAtGrow); freeing the data clears count and capacity too.
//
// The array has no destructor of its own: its owner gives the data back with
// Free, Release or Destroy.
#pragma once

#include "davade/qocore/qomem.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class QoArray {
public:
    QoArray() = default;
    QoArray(const QoArray&) = delete;
    QoArray& operator=(const QoArray&) = delete;

    // Forgets any data and resizes over the record.
    bool Init(const QoAllocator* record, uint32_t newCount, uint32_t newCapacity) {
        allocator = record;
        data = nullptr;
        count = capacity = 0;
        return Resize(newCount, newCapacity);
    }

    // Capacity max(newCapacity, newCount). A block of a new capacity keeps the
    // first min(count, newCount) elements; with the capacity unchanged a
    // smaller count leaves the count as it was. New elements up to newCount
    // are constructed.
    bool Resize(uint32_t newCount, uint32_t newCapacity) {
        uint32_t c = newCapacity > newCount ? newCapacity : newCount;
        uint32_t keep = count < newCount ? count : newCount;
        if (c != capacity) {
            if (c > UINT32_MAX / sizeof(T))
                return false;
            T* fresh = nullptr;
            if (c) {
                fresh = static_cast<T*>(QoMemArenaAlloc(allocator, uint32_t(c * sizeof(T)), 16));
                if (!fresh)
                    return false;
            }
            MoveInto(fresh, keep);
            if (data)
                QoMemArenaFree(data, allocator);
            data = fresh;
            count = keep;
            capacity = c;
        }
        if (newCount > keep) {
            if constexpr (!std::is_trivially_default_constructible_v<T>)
                for (uint32_t i = keep; i < newCount; ++i)
                    new (data + i) T();
            count = newCount;
        }
        return true;
    }

    // Makes `index` valid: an array too small grows to capacity 2 * (index + 1).
    bool Grow(uint32_t index) {
        if (index >= UINT32_MAX / 2)
            return false;
        uint32_t n = index + 1;
        if (capacity < n)
            return Resize(n, 2 * n);
        if (count < n) {
            if constexpr (std::is_trivially_default_constructible_v<T>)
                count = n;  // what Resize(n, capacity) comes to for plain elements
            else
                return Resize(n, capacity);
        }
        return true;
    }

    // Null for an array without data (nothing is allocated then) or when the
    // array cannot grow; else Grow(index) and the element's address.
    T* GetAtGrow(uint32_t index) {
        if (!data || !Grow(index))
            return nullptr;
        return data + index;
    }

    uint32_t Count() const { return count; }
    // No bound check.
    T* GetAt(uint32_t index) const { return data + index; }
    T& operator[](uint32_t index) const { return data[index]; }

    // Gives the data back through the array's own record (an arena record
    // only forgets it). Elements are not destroyed.
    void Free() {
        if (data)
            QoMemArenaFree(data, allocator);
        Forget();
    }

    // Gives the data back through the given record.
    void Release(const QoAllocator* record) {
        if (!data)
            return;
        QoMemArenaFree(data, record);
        Forget();
    }

    // Destroys the elements below the count, then gives the data back through
    // the array's own record or the given one.
    void Destroy() { Destroy(allocator); }
    void Destroy(const QoAllocator* record) {
        if (!data)
            return;
        DestroyRange(0, count);
        QoMemArenaFree(data, record);
        Forget();
    }

    // For elements holding arrays of their own: each element releases them
    // through the record (T::Release) and is destroyed; then the data goes.
    void ReleaseElements(const QoAllocator* record) {
        if (!data)
            return;
        for (uint32_t i = 0; i < count; ++i) {
            data[i].Release(record);
            data[i].~T();
        }
        QoMemArenaFree(data, record);
        Forget();
    }

    const QoAllocator* allocator = &g_qoDefaultAllocator;
    T* data = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;

private:
    void Forget() {
        data = nullptr;
        count = capacity = 0;
    }

    void DestroyRange(uint32_t from, uint32_t to) {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (uint32_t i = from; i < to; ++i)
                data[i].~T();
    }

    // Moves elements 0 .. keep-1 into `fresh` and ends every old element.
    void MoveInto(T* fresh, uint32_t keep) {
        if (!data)
            return;
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (keep)
                std::memcpy(static_cast<void*>(fresh), data, size_t(keep) * sizeof(T));
        } else {
            for (uint32_t i = 0; i < keep; ++i) {
                new (fresh + i) T(std::move(data[i]));
                data[i].~T();
            }
            DestroyRange(keep, count);
        }
    }
};
