// The ring of eight directions across a shadow direction, read by the ring
// extrusion of the stencil shadows.
#pragma once

#include "davade/qomath/qotypes.h"

// The ring QoDirFan last made: eight unit vectors 45 degrees apart in the
// plane across the direction.
extern QoVec QoDirFanRing[8];

// Takes the direction as a pitch below the horizon and a yaw about y, raises
// the pitch to at least 45 degrees and rewrites *dir with that pitch at its
// own length (a zero direction stays zero). QoDirFanRing becomes the vectors
// (cos a, -sin a, 0), a = 0, 45, ..., 315 degrees, turned from +z onto the
// rewritten direction by the same pitch and yaw.
void QoDirFan(QoVec* dir);
