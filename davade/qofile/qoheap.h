// Engine heap entry points and the opening of memory-usage sections.
//
// No engine heap is created yet: with none installed, engine blocks come from
// and go back to the C heap.
#pragma once

#include "davade/qocore/qomem.h"

#include <cstdint>

// Block from an engine heap, or null when the heap cannot hold it.
void* QoMemHeapAllocAligned(QoMemHeap* heap, uint32_t size, uint32_t alignment, uint32_t flags);
// Gives a block back to the engine heap it came from; a null block does nothing.
void QoMemHeapFree(QoMemHeap* heap, void* block);
// Frees through the installed engine heap, else through the C heap.
void QoMemFree(void* block);

// Bytes a section node of the given name takes from the measured arena.
uint32_t QoMemSectionNodeSize(const char* name);
void QoMemSectionResetSerial();
