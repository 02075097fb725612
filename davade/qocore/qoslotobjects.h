// The per-slot device objects of the engine's 256-slot table, made again
// after a device reset. No slot holds a device object yet: the call only
// records itself (davade/qo3d/qorndrowners.h).
#pragma once

void QoRndrSlotObjectsRecreate();
