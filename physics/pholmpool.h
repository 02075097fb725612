// The physics small-object pool and the physics lock.
//
// Every record and object of the physics library comes from this pool by size
// class: class c holds blocks of (c + 1) x 16 bytes, 16 to 4096 bytes for the
// 256 pooled classes. A caller computes the class from the object size with
// PholmPoolClassOf and frees with the class it allocated with. A free block
// sits on its class's free list, linked through its first word; freed blocks
// never go back to the engine. Pooled blocks are carved from 64 KB chunks of
// engine memory (QoMemAlloc); classes of 256 and above go to the large-block
// hooks, which by default take engine memory and give it back.
//
// The pool and its lists are guarded by the physics lock, one lock of the
// engine lock table, made on first use. In the sanitizer build a free block is
// poisoned, so a use after free of a pooled record is reported.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kPholmPoolClasses = 256;

// The class of an object of `bytes` bytes (at least 1).
constexpr uint32_t PholmPoolClassOf(size_t bytes) {
    return static_cast<uint32_t>((bytes - 1) / 16);
}
// Bytes of a block of class c.
constexpr uint64_t PholmPoolClassBytes(uint32_t sizeClass) {
    return (uint64_t(sizeClass) + 1) * 16;
}

// A block of (c + 1) x 16 bytes, 16-byte aligned, or null when nothing is
// left (or the size does not fit in 32 bits).
void* PholmPool_Alloc(uint32_t sizeClass);
// Returns a block to its class; a null block does nothing.
void PholmPool_Free(void* block, uint32_t sizeClass);
// Bytes held on the free lists of the pooled classes, of contact joints and
// of character bodies.
// Takes no lock.
uint32_t PholmPool_FreeBytes();
// Blocks handed out since start-up (or the last reset). Takes no lock.
uint32_t PholmPool_AllocCount();

// The contact-joint pool: blocks of the size of a contact joint from one
// free list of their own, carved like the pooled classes and under the same
// lock; the free ignores null.
void* PholmContactJoint_Alloc();
void PholmContactJoint_Free(void* block);

// The character-body free list: the blocks that deleted Character bodies
// leave (Character's operator delete gives them here), reused for new
// character bodies before the pool is asked. One list under the physics lock.
// PholmCharacterBody_Alloc takes the lock around the pop only: a block of a
// Character's size from the list, else a new block of that size from the
// pool (null when nothing is left). Not constructed.
void* PholmCharacterBody_Alloc();
// Puts a character body's block on the list under the physics lock; null does
// nothing.
void PholmCharacterBody_Free(void* block);
// Blocks on the character-body free list. Takes no lock.
uint32_t PholmCharacterBody_FreeCount();

// Enter (waiting) and leave the physics lock; recursive.
void PholmLock_Enter();
void PholmLock_Leave();

// Hooks for blocks of class 256 and above; the sizes are (c + 1) x 16.
using PholmPoolLargeAllocFn = void* (*)(uint32_t size);
using PholmPoolLargeFreeFn = void (*)(void* block, uint32_t size);
// Installs the hooks; null for either puts back the engine-memory default.
void PholmPool_SetLargeBlockHooks(PholmPoolLargeAllocFn alloc, PholmPoolLargeFreeFn free);

// Starts the physics library with its host's two callbacks: the allocation
// and the free of blocks of class 256 and above (null for either keeps the
// engine-memory default). The collision-agent table is built at compile
// time; nothing else needs starting.
void PholmInit(PholmPoolLargeAllocFn alloc, PholmPoolLargeFreeFn free);

// Empties every free list, gives the chunks back to engine memory and puts the
// default hooks back. Only for tests, with no pooled block in use.
void PholmPool_ResetForTests();
