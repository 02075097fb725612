// Permanent engine blocks with a stated alignment.
#pragma once

#include <cstddef>

// A block of `size` bytes from QoMemAlloc whose start is a multiple of
// `alignment` (a power of two). Up to 16 it is QoMemAlloc's own block, which
// may be freed like one; a larger alignment takes a bigger block and returns
// an address inside it, which is never freed. Null when QoMemAlloc fails or
// the alignment is not a power of two.
void* QoMemAllocAligned(size_t size, size_t alignment);
