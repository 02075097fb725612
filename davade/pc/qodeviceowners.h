// The platform layer's device owners: the capture tools make their device
// objects again after a device reset (the last step of the reset), and the
// controller manager gives its up at the renderer's shut-down. Neither holds
// a device object yet: each call only records itself
// (davade/qo3d/qorndrowners.h).
#pragma once

void QoCaptureToolsRecreate();
void QoControllerReleaseDevice();
