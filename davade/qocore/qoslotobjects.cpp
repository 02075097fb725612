/*
 * Hands the slot-object owner id to the device-owner record, nothing more.
 */
#include "davade/qocore/qoslotobjects.h"

#include "davade/qo3d/qorndrowners.h"

void QoRndrSlotObjectsRecreate() { QoDeviceOwnerRecord(kQoOwnerSlotObjects); }
