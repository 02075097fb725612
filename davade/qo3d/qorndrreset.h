// The renderer's device objects that a device reset takes away: the cached
// device objects, and the surface references (one level of a texture bound
// for rendering into it), whose surfaces are released before the reset and
// taken again after it.
//
// QoRndrReleaseDefaultPool (davade/qo3d/qodevicelayer.h) runs the two
// releases, QoRndrFirstOwnerRecreate (davade/qo3d/qorndrowners.h) the
// reacquire. Main thread only.
#pragma once

#include <cstdint>

namespace plat::gfx {
class Resource;
}
struct QoSurfaceRef;

// The cached device objects: kQoRndrCachedGroups groups of
// kQoRndrCachedGroupSize, then one more. Empty until something caches.
constexpr int32_t kQoRndrCachedGroups = 11;
constexpr int32_t kQoRndrCachedGroupSize = 16;
constexpr int32_t kQoRndrCachedObjects = kQoRndrCachedGroups * kQoRndrCachedGroupSize;
extern plat::gfx::Resource* QoRndrCachedObjects[kQoRndrCachedObjects];
extern plat::gfx::Resource* QoRndrCachedObjectLast;
// Releases every cached object (under the device lock) and clears its entry.
void QoRndrReleaseCachedObjects();

// The surface references.
constexpr int32_t kQoSurfaceRefs = 256;
extern QoSurfaceRef QoSurfaceRefs[kQoSurfaceRefs];
// Every reference that holds a surface releases it (never its texture's own
// depth surface) and forgets it; textures, levels and faces stay.
void QoRndrSurfaceRefsRelease();
// Every reference takes its surface again (QoSurfaceRef::Acquire).
void QoRndrSurfaceRefsReacquire();

// The tables emptied; what they hold is not released.
void QoRndrResetTablesResetForTests();
