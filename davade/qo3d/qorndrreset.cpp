/*
 * Drops the device objects held in two global tables and a single extra pointer, and lets the
 * surface references take their surfaces again. Entries are nulled or emptied as they are
 * released, so a repeated release finds nothing left to do.
 */
#include "davade/qo3d/qorndrreset.h"

#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qocore/qocritsect.h"
#include "platform/gfx/device.h"

constinit plat::gfx::Resource* QoRndrCachedObjects[kQoRndrCachedObjects] = {};
constinit plat::gfx::Resource* QoRndrCachedObjectLast = nullptr;
constinit QoSurfaceRef QoSurfaceRefs[kQoSurfaceRefs] = {};

namespace {

void RndrResetRelease(plat::gfx::Resource*& object) {
    if (object)
        object->release();
    object = nullptr;
}

}  // namespace

// One hold of the device lock covers the table and the extra pointer, so another thread taking
// that lock never sees them half released.
void QoRndrReleaseCachedObjects() {
    QoCritSectEnter(QoDeviceLock);
    for (int32_t group = 0; group < kQoRndrCachedGroups; ++group)
        for (int32_t i = 0; i < kQoRndrCachedGroupSize; ++i)
            RndrResetRelease(QoRndrCachedObjects[group * kQoRndrCachedGroupSize + i]);
    RndrResetRelease(QoRndrCachedObjectLast);
    QoCritSectLeave(QoDeviceLock);
}

void QoRndrSurfaceRefsRelease() {
    for (QoSurfaceRef& ref : QoSurfaceRefs)
        if (ref.surface)
            ref.ReleaseSurface();
}

void QoRndrSurfaceRefsReacquire() {
    for (QoSurfaceRef& ref : QoSurfaceRefs)
        ref.Acquire();
}

void QoRndrResetTablesResetForTests() {
    for (plat::gfx::Resource*& object : QoRndrCachedObjects)
        object = nullptr;
    QoRndrCachedObjectLast = nullptr;
    for (QoSurfaceRef& ref : QoSurfaceRefs)
        ref = QoSurfaceRef{};
}
