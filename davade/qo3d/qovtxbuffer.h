// Vertex buffer records and the conversion of vertices between layouts.
//
// Until the render device's buffer pools exist every buffer lives in system
// memory: the record is made as a system buffer whatever the flags ask, its
// lock gives the memory and its unlock does nothing. The memory comes from
// the engine heap when one is installed, else from the C heap.
#pragma once

#include "davade/qo3d/qovtxdecl.h"

#include <cstdint>

// Creation flags.
enum : uint32_t {
    kQoVtxBufferSystem = 1u << 0,
    kQoVtxBufferShared = 1u << 2,
    kQoVtxBufferDynamic = 1u << 6,
};

struct QoVtxBuffer {
    uint8_t shared;   // a slice of the shared vertex buffer
    uint8_t dynamic;  // a dynamic device buffer
    uint8_t system;   // plain memory, never bound to the device
    int32_t offset;   // the slice's offset in the shared buffer
    uint16_t stride;
    int32_t size;     // bytes
    void* device;     // the device buffer, null for shared and system buffers
    uint8_t* memory;  // the data of a system buffer
};

// Makes the record a buffer of count vertices of stride bytes (cleared).
// False, with the record empty, when the size does not fit 31 bits, a count
// or stride is negative, the stride exceeds 16 bits or the memory cannot be
// had.
bool QoVtxBufferInit(QoVtxBuffer* buffer, int32_t count, int32_t stride, uint32_t flags);
// The writable data (null for an empty buffer).
void* QoRndrBufferLock(QoVtxBuffer* buffer);
void QoRndrBufferUnlock(QoVtxBuffer* buffer);
// Gives the memory back and empties the record.
void QoVtxBufferFree(QoVtxBuffer* buffer);

// The engine's layout for vertices stored in a file's layout: the elements of
// the types the engine knows (1 to 9) in the file's element slots, laid out
// in element order (QoVtxLayoutOffsets); elements of other types are dropped.
void QoVtxLayoutToEngine(const QoVtxDecl* file, QoVtxDecl* engine);
// Converts count vertices from one layout to another (strides from
// QoVtxDeclSize): each element of the destination takes the element of the
// same slot in the source when both have the same type, and zeros otherwise.
// Elements that do not fit inside their layout's stride are left out.
void QoVtxConvert(const QoVtxDecl* to, void* destination, const QoVtxDecl* from, const void* source,
                  int32_t count);
