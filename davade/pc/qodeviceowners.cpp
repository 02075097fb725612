/*
 * Passes each device owner's notice to QoDeviceOwnerRecord under its own id.
 */
#include "davade/pc/qodeviceowners.h"

#include "davade/qo3d/qorndrowners.h"

void QoCaptureToolsRecreate() { QoDeviceOwnerRecord(kQoOwnerCaptureTools); }

void QoControllerReleaseDevice() { QoDeviceOwnerRecord(kQoOwnerControllerRelease); }
