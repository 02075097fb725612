// Camera records, the pool they come from, and the current camera.
//
// A camera is a viewpoint: its placement (mtx) and lens (fov, ortho, aspect,
// near and far), and what is derived from them by QoCameraUpdateMatrices and
// QoCameraUpdatePlanes: the view and projection matrices and the plane sets
// every visibility test reads. Derived fields are valid from the last update
// only. Row vectors, left-handed: +z looks forward in view space.
//
// The main camera record is the one the game drives; the current camera is
// the one rendering reads (the main camera unless another is made current).
// Further cameras come from a pool of 32 records; a camera's bit in the pool
// bitmap marks its record as used.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct alignas(16) QoCamera {
    QoMtx mtx;       // camera to world: row 0 right, 1 up, 2 forward, 3 position
    float fov;       // vertical field of view, radians (full angle)
    float ortho;     // 0 perspective; otherwise the orthographic width
    float aspect;    // height over width; 0: QoRndrSetCamera takes the screen's
    float nearclip;  // near and far distances along the forward axis
    float farclip;
    // Structure-of-arrays plane sets, rows x, y, z, d; columns right, left,
    // top, bottom (depthPlanes: far, near, |far|, |near|).
    float sidePlanes[4][4];
    float guardPlanes[4][4];
    float depthPlanes[4][4];
    float sidePlanesAbs[4][4];  // |x|, |y|, |z| rows, then zeros
    float guardPlanesAbs[4][4];
    float viewPlanes[4][4];  // view-space side planes {x, y, z, d}: right, left, bottom, top
    QoMtx view;              // world to view, the rigid inverse of mtx
    QoMtx viewProj;
    QoMtx viewProjScreen;
    QoMtx proj;  // depth 0 to 1
    QoMtx projScreen;
    QoMtx screen;  // the viewport correction at the last update
    QoMtx viewClip;
    QoMtx viewClipPixel;
    float slopeX, slopeY;  // inside: |x| <= z slopeX and |y| <= z slopeY
    float guardSlopeX, guardSlopeY;
    float nearOverride, farOverride;  // nonzero: replace near and far in viewClip*
    int32_t poolIndex;                // record number in the pool, -1 for the main camera
};

extern QoCamera QoCameraMain;
extern QoCamera* QoCameraCurrent;  // never null

constexpr int32_t kQoCameraPoolSize = 32;

// Outcode bits of a view-space point.
enum : int32_t {
    kQoOutLeft = 0x01,
    kQoOutRight = 0x02,
    kQoOutTop = 0x04,
    kQoOutBottom = 0x08,
    kQoOutFar = 0x10,
    kQoOutNear = 0x20,
};

// The guard band, in pixels, centred on the view.
extern int32_t QoGuardBandWidth;
extern int32_t QoGuardBandHeight;

// Flags of QoCameraTestBox.
enum : int32_t {
    kQoTestBoxNoGuard = 1,  // a crossing box returns 2 without the guard-band check
    kQoTestBoxNoNear = 2,   // the near plane does not cull
};

// A cleared record from the pool (its bit set), or null when all are used.
QoCamera* QoCameraCreate();
// Clears the bit of the camera's record; the record may be handed out again.
void QoCameraPoolRelease(QoCamera* camera);
// Bit n set: pool record n is used.
uint32_t QoCameraPoolBitmap();
void QoCameraPoolResetForTests();

void QoCameraUpdateMatrices(QoCamera* camera);
// Needs the matrices first. A zero aspect or back-buffer size keeps the
// slopes it would divide by.
void QoCameraUpdatePlanes(QoCamera* camera);

// AND of the outcodes of the points (three or four floats each) taken
// through (object x) view; -1 when count is 0 or every point lies behind the
// current view's clip plane.
int32_t QoCameraTestPoints(const QoCamera* camera, const float* points, int32_t count,
                           const QoMtx* object);
int32_t QoCameraTestPoints4(const QoCamera* camera, const float* points, int32_t count,
                            const QoMtx* object);
// 0 outside, 1 wholly inside (or inside the guard band), 2 crossing an edge.
// *nearest gets the smallest view depth of the corners.
int32_t QoCameraTestBox(const QoCamera* camera, const QoVec* boxMin, const QoVec* boxMax,
                        float* nearest, float farDistance, const QoMtx* object, int32_t flags);
// Nonzero when the sphere cannot be seen.
int32_t QoCameraCullSphere(const QoCamera* camera, const QoVec* centre, float radius,
                           const QoMtx* object);
// Points of four floats through (object x) viewProj into x, y, z, w; out may
// be in.
void QoCameraToClip(const QoCamera* camera, QoVec4* out, const QoVec4* in, const QoMtx* object,
                    int32_t count);
// Points of three floats through (object x) viewProj, divided by w (0 at
// w = 0); out may be in.
void QoCameraProjectPoints(const QoCamera* camera, QoVec* out, const QoVec* in, const QoMtx* object,
                           int32_t count);
// World corners of the frustum slice between the distances a and b: four
// near corners (w 1), then four far ones (w 0 before the placement).
void QoCameraFrustumCorners(const QoCamera* camera, float a, float b, QoVec4* out);

// The main camera back at its start values and made current again.
void QoCameraResetForTests();
