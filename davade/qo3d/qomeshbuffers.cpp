/*
 * Lets go of everything a mesh's buffer record holds, from the shared part down to the item list,
 * taking the geometry lock only around the use count.
 */
#include "davade/qo3d/qomeshbuffers.h"

#include "davade/qocore/qocritsect.h"

constinit int32_t QoGeometryLock = 0;

void QoMeshBuffersRelease(QoMeshBuffers* mesh, const QoAllocator* allocator) {
    if (!mesh)
        return;
    const bool active = allocator && allocator->mode == kQoAllocatorCallbacks;
    if (QoMeshShared* shared = mesh->shared) {
        // The mesh forgets the part before the count drops, so a release operation cannot reach it
        // through this mesh.
        mesh->shared = nullptr;
        if (--shared->refCount <= 0 && shared->release)
            shared->release(shared);
    }
    for (QoArray<QoVtxBuffer>& array : mesh->buffers) {
        for (uint32_t i = 0; i < array.count; ++i)
            QoVtxBufferFree(array.GetAt(i));
        array.Free();
    }
    if (QoMeshGeometry* geometry = mesh->geometry) {
        mesh->geometry = nullptr;
        QoCritSectEnter(QoGeometryLock);
        if (geometry->useCount > 0 && --geometry->useCount == 0)
            geometry->state = kQoMeshGeometryUnused;
        QoCritSectLeave(QoGeometryLock);
    }
    if (mesh->block) {
        if (active)
            QoMemArenaFree(mesh->block, allocator);
        mesh->block = nullptr;
    }
    // Each head is unlinked before its memory goes, since the link lives inside the item.
    while (CSListLinkBase* link = mesh->items.head) {
        mesh->items.Remove(link);
        auto* item = static_cast<QoMeshItem*>(link);
        item->contents.Free();
        if (active)
            QoMemArenaFree(item, allocator);
    }
}
