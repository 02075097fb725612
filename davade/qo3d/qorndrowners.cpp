/*
 * Puts a numbered trace entry in front of each owner's work, so the first owner's surface and mesh
 * rebuilding shows up after its own entry.
 */
#include "davade/qo3d/qorndrowners.h"

#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qorndrreset.h"

void QoDeviceOwnerRecord(QoDeviceOwner owner) { QoRenderTraceAdd(kQoRopDeviceOwner, -1, owner); }

void QoRndrFirstOwnerRecreate() {
    QoDeviceOwnerRecord(kQoOwnerEngineFirst);
    QoRndrSurfaceRefsReacquire();
    QoRndrFullScreenMeshesWrite();
}

void QoRndrSecondOwnerRecreate() { QoDeviceOwnerRecord(kQoOwnerEngineSecond); }

void QoRndrThirdOwnerRecreate() { QoDeviceOwnerRecord(kQoOwnerEngineThird); }
