// Camera records and the current camera.
//
// The main camera record is the one the game drives; the current camera is
// the one rendering reads (the main camera unless another is made current).
#pragma once

#include "davade/qomath/qotypes.h"

struct QoCamera {
    QoMtx world;    // the camera's placement: rows 0-2 its axes, row 3 its eye
    float fovY;     // vertical field of view, radians
    float aspect;   // height over width; written by the game
    float farDist;  // far distance
    QoMtx view;     // the view matrix, the inverse of world
};

extern QoCamera QoCameraMain;
extern QoCamera* QoCameraCurrent;  // never null

// The main camera back at identity placement and made current again.
void QoCameraResetForTests();
