// The quad of a flat special (a picture or mirror surface): the face of its
// bounding box on its thinnest side, at the low end of that axis (the face
// looking down the axis), with its corners in the world through the
// special's current matrix.
#pragma once

#include "davade/qomath/qotypes.h"

struct QoHSpecial;

// The special's four corners in strip order as seen from the front (top
// left, top right, bottom left, bottom right; the face's outward normal
// points at the viewer, "up" is the special's own y unless y is its thin
// axis, then z) and its matrix. False, with the identity matrix and four
// copies of the default point, for a handle without an instance.
bool QoSpecialGetQuad(const QoHSpecial* handle, QoVec corners[4], QoMtx* matrix,
                      const QoVec* defaultPoint);
