// The device owners that make their own default-pool objects again after a
// device reset (and the one that gives its objects up at shut-down). Each
// call is recorded in the render trace (kQoRopDeviceOwner with its
// QoDeviceOwner number): the owners of this file record themselves, and
// QoRndrResetDevice records the steps it takes itself, so the trace shows
// the reset order. The numbers follow that order.
//
// The first engine owner takes the surface references' surfaces again
// (davade/qo3d/qorndrreset.h) and writes the full-screen meshes for the new
// screen size (davade/qo3d/qopostdraw.h); the other two hold no device
// objects yet and only record.
#pragma once

#include <cstdint>

enum QoDeviceOwner : int32_t {
    kQoOwnerSceneTargets = 1,    // QoD3DDeviceManager::CreateTargets
    kQoOwnerPostFilterTargets,   // QoPostFilterResetAll (qopostchain.h)
    kQoOwnerEngineFirst,         // QoRndrFirstOwnerRecreate
    kQoOwnerSlotObjects,         // QoRndrSlotObjectsRecreate (davade/qocore/qoslotobjects.h)
    kQoOwnerEngineSecond,        // QoRndrSecondOwnerRecreate
    kQoOwnerShadowVolumeBuffer,  // QoShadowVolumeBufferCreate
    kQoOwnerSharedBuffers,       // QoRndrSharedBuffersCreate
    kQoOwnerDynamicBuffers,      // QoRndrDynamicBuffersRecreate
    kQoOwnerEngineThird,         // QoRndrThirdOwnerRecreate
    kQoOwnerDefaultStates,       // QoRndrSetDefaultStates
    kQoOwnerCaptureTools,        // QoCaptureToolsRecreate (davade/pc/qodeviceowners.h)
    kQoOwnerControllerRelease,   // QoControllerReleaseDevice (davade/pc/qodeviceowners.h)
};

// Records the owner's call in the render trace.
void QoDeviceOwnerRecord(QoDeviceOwner owner);

// The three engine owners of the reset sequence between the post-filter
// targets and the stencil-shadow buffer, and after the dynamic buffers; the
// first also reacquires the surface references and writes the full-screen
// meshes again.
void QoRndrFirstOwnerRecreate();
void QoRndrSecondOwnerRecreate();
void QoRndrThirdOwnerRecreate();
