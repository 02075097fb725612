// Slot pools: a fixed set of equal records with one used bit per record.
// Taking a record finds a clear bit and sets it; giving it back clears the bit
// (the record itself is neither destroyed nor changed). Bit i of a used-bit
// array is bit i % 8 of byte i / 8.
//
//   QoBitPool<T, N>      bits in front of the records, sets itself up lazily;
//   QoRingBitPool<T, N>  bits behind the records, each search resumes after the
//                        record taken last;
//   QoBitPoolDyn<T>      bits and records taken from an allocator record.
//
// Giving back a pointer that is not one of the pool's records changes nothing.
#pragma once

#include "davade/qocore/qomem.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// A used-bit array of `bytes` bytes is handled in 8-byte chunks: whole chunks
// are read and written as 64-bit words, the short last chunk byte by byte, so
// a scan never reads a word that a recent bit flip only partly wrote.

// First clear (set) bit in [from, to), or -1.
int32_t QoBitsFindClear(const uint8_t* bits, uint32_t bytes, uint32_t from, uint32_t to);
int32_t QoBitsFindSet(const uint8_t* bits, uint32_t bytes, uint32_t from, uint32_t to);
// Highest set bit in [from, to), or -1.
int32_t QoBitsFindSetBackward(const uint8_t* bits, uint32_t bytes, uint32_t from, uint32_t to);

inline bool QoBitsTest(const uint8_t* bits, uint32_t i) { return (bits[i >> 3] >> (i & 7)) & 1; }

inline void QoBitsPut(uint8_t* bits, uint32_t bytes, uint32_t i, bool value) {
    uint32_t first = (i >> 3) & ~7u;
    if (first + 8 <= bytes) {
        uint64_t w;
        std::memcpy(&w, bits + first, 8);
        uint64_t m = 1ull << (i & 63);
        w = value ? (w | m) : (w & ~m);
        std::memcpy(bits + first, &w, 8);
    } else if (value) {
        bits[i >> 3] |= uint8_t(1u << (i & 7));
    } else {
        bits[i >> 3] &= uint8_t(~(1u << (i & 7)));
    }
}

// Index of a record pointer in a record array of `count` records, or -1 when
// the pointer lies outside it.
template <class T>
int32_t QoBitPoolSlot(const T* records, uint32_t count, const T* record) {
    uintptr_t distance = reinterpret_cast<uintptr_t>(record) - reinterpret_cast<uintptr_t>(records);
    uintptr_t index = distance / sizeof(T);
    return index < count ? int32_t(index) : -1;
}

// Shared by the pool forms: clear the bit of a record given back (nothing for
// a pointer outside the records), and set or clear the bit of an index.
template <class T>
void QoBitPoolRelease(uint8_t* used, uint32_t bytes, const T* records, uint32_t count,
                      const T* record) {
    int32_t i = QoBitPoolSlot(records, count, record);
    if (i >= 0)
        QoBitsPut(used, bytes, uint32_t(i), false);
}

inline void QoBitPoolMark(uint8_t* used, uint32_t bytes, uint32_t count, int32_t index,
                          bool isUsed) {
    if (index >= 0 && uint32_t(index) < count)
        QoBitsPut(used, bytes, uint32_t(index), isUsed);
}

// ---------------------------------------------------------------------------

template <class T, int N>
class QoBitPool {
    static_assert(N > 0);

public:
    static constexpr uint32_t kUsedBytes = N / 8 + 1;

    // The records are constructed; the bits are cleared unless an earlier
    // EnsureInit already did it. A static pool with a trivial or constexpr
    // record constructor is constant-initialised.
    constexpr QoBitPool() { EnsureInit(); }

    constexpr void EnsureInit() {
        if (constructed)
            return;
        for (uint8_t& b : used)
            b = 0;
        constructed = 1;
    }

    T* Alloc() {
        EnsureInit();
        int32_t i = QoBitsFindClear(used, kUsedBytes, 0, N);
        if (i < 0)
            return nullptr;
        QoBitsPut(used, kUsedBytes, uint32_t(i), true);
        return &records[i];
    }

    void Free(T* record) { QoBitPoolRelease(used, kUsedBytes, records, N, record); }

    int32_t IndexOf(const T* record) const { return int32_t(record - records); }
    T* At(int32_t index) { return &records[index]; }
    T* End() { return records + N; }
    bool IsUsed(int32_t index) const { return QoBitsTest(used, uint32_t(index)); }
    void SetUsed(int32_t index, bool isUsed) { QoBitPoolMark(used, kUsedBytes, N, index, isUsed); }

    // n > 0: the n-th used record after `record`; n < 0: the |n|-th used record
    // before it; End() when the search runs out, and for n = 0.
    T* Step(T* record, int32_t n) {
        int32_t i = IndexOf(record);
        if (n > 0) {
            for (; n > 0; --n) {
                i = QoBitsFindSet(used, kUsedBytes, uint32_t(i + 1), N);
                if (i < 0)
                    return End();
            }
            return &records[i];
        }
        if (n < 0) {
            for (; n < 0; ++n) {
                i = i > 0 ? QoBitsFindSetBackward(used, kUsedBytes, 0, uint32_t(i)) : -1;
                if (i < 0)
                    return End();
            }
            return &records[i];
        }
        return End();
    }

    uint8_t used[kUsedBytes];
    T records[N]{};
    uint8_t constructed = 0;
};

// ---------------------------------------------------------------------------

template <class T, int N>
class QoRingBitPool {
    static_assert(N > 0);

public:
    static constexpr uint32_t kUsedBytes = (N + 7) / 8;

    void Init() {
        std::memset(used, 0, sizeof used);
        next = 0;
    }

    T* Alloc() {
        int32_t i = QoBitsFindClear(used, kUsedBytes, uint32_t(next), N);
        if (i < 0)
            i = QoBitsFindClear(used, kUsedBytes, 0, uint32_t(next));
        if (i < 0)
            return nullptr;
        QoBitsPut(used, kUsedBytes, uint32_t(i), true);
        next = (i + 1) % N;
        return &records[i];
    }

    void Free(T* record) { QoBitPoolRelease(used, kUsedBytes, records, N, record); }

    int32_t IndexOf(const T* record) const { return int32_t(record - records); }
    T* At(int32_t index) { return &records[index]; }
    bool IsUsed(int32_t index) const { return QoBitsTest(used, uint32_t(index)); }
    void SetUsed(int32_t index, bool isUsed) { QoBitPoolMark(used, kUsedBytes, N, index, isUsed); }
    bool Contains(const T* pointer) const { return QoBitPoolSlot(records, N, pointer) >= 0; }

    T records[N]{};
    uint8_t used[kUsedBytes]{};
    int32_t next = 0;
};

// ---------------------------------------------------------------------------

template <class T>
class QoBitPoolDyn {
public:
    explicit QoBitPoolDyn(uint32_t recordCount = 0) : count(recordCount) {}

    // Takes the bits (zero-filled) and the records from the allocator record,
    // both 16-byte aligned. On failure the pool stays empty and unusable.
    uint32_t UsedBytes() const { return count / 8 + 1; }

    bool Init(const QoAllocator* allocator) {
        uint32_t bitBytes = UsedBytes();
        used = static_cast<uint8_t*>(QoMemArenaAlloc16(allocator, bitBytes));
        uint64_t recordBytes = uint64_t(count) * sizeof(T);
        records = recordBytes <= UINT32_MAX
                      ? static_cast<T*>(QoMemArenaAlloc16(allocator, uint32_t(recordBytes)))
                      : nullptr;
        if (!used || !records) {
            QoMemArenaFree(used, allocator);
            QoMemArenaFree(records, allocator);
            used = nullptr;
            records = nullptr;
            return false;
        }
        std::memset(used, 0, bitBytes);
        return true;
    }

    T* Alloc() {
        if (!used || count == 0)
            return nullptr;
        int32_t i = QoBitsFindClear(used, UsedBytes(), 0, count);
        if (i < 0)
            return nullptr;
        QoBitsPut(used, UsedBytes(), uint32_t(i), true);
        return &records[i];
    }

    void Free(T* record) {
        if (used)
            QoBitPoolRelease(used, UsedBytes(), records, count, record);
    }

    int32_t IndexOf(const T* record) const { return int32_t(record - records); }
    T* At(int32_t index) { return &records[index]; }
    T* End() { return records + count; }
    bool IsUsed(int32_t index) const { return QoBitsTest(used, uint32_t(index)); }
    void SetUsed(int32_t index, bool isUsed) {
        if (used)
            QoBitPoolMark(used, UsedBytes(), count, index, isUsed);
    }

    uint32_t count = 0;
    uint8_t* used = nullptr;
    T* records = nullptr;
};
