// A counting global operator new for one program: include this in exactly
// one source file of a test or benchmark program, which then can show that
// a piece of work takes no heap memory. The replaced pair is malloc and free
// underneath.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

inline std::atomic<uint64_t> g_qoCountingNews{0};

// Heap allocations through operator new so far.
inline uint64_t QoCountingNewCount() { return g_qoCountingNews.load(std::memory_order_relaxed); }

// GCC cannot see that the pair matches once the delete is inlined into
// library code.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_qoCountingNews.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
