// Camera records, the pool they come from, and the current camera.
//
// The main camera record is the one the game drives; the current camera is
// the one rendering reads (the main camera unless another is made current).
// Further cameras come from a pool of 32 records; a camera's bit in the pool
// bitmap marks its record as used.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoCamera {
    QoMtx world;        // the camera's placement: rows 0-2 its axes, row 3 its eye
    float fovY;         // vertical field of view, radians
    float aspect;       // height over width; written by the game
    float farDist;      // far distance
    QoMtx view;         // the view matrix, the inverse of world
    int32_t poolIndex;  // record number in the pool, -1 for the main camera
};

extern QoCamera QoCameraMain;
extern QoCamera* QoCameraCurrent;  // never null

constexpr int32_t kQoCameraPoolSize = 32;

// A cleared record from the pool (its bit set), or null when all are used.
QoCamera* QoCameraCreate();
// Clears the bit of the camera's record; the record may be handed out again.
void QoCameraPoolRelease(QoCamera* camera);
// Bit n set: pool record n is used.
uint32_t QoCameraPoolBitmap();
void QoCameraPoolResetForTests();

// The main camera back at identity placement and made current again.
void QoCameraResetForTests();
