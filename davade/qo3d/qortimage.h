// Render-target images: a texture area of the shared render-target atlas
// that a second camera renders into, shown on a quad in the world or on the
// screen. Each refresh through the image's corners measures how many texels
// of its full resolution fall on one screen pixel and trades its atlas area
// for the free area nearest the full size halved that many times.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoCamera;
struct QoMaterial;
struct QoRtArea;

struct QoRtImage {
    int32_t fullWidth, fullHeight;  // resolution at level 0
    float level;                    // last measured level; 0 without corners, 1000 out of view
    float nearDistance, farDistance;
    uint8_t bandSwitch;    // nonzero: the distance band is computed at every refresh
    int32_t distanceBand;  // 1 to 4
    QoMtx world;           // placement; row 3 is the position
    QoRtArea* area;        // the atlas area held, null when none
    int32_t areaLevel;     // the level the held area stands for
    float ua, va, ub, vb;  // the held area's texture rectangle
    QoMaterial* material;
    uint8_t skipOnce;     // nonzero: the next visible refresh leaves the area alone
    float width, height;  // size of the centred world-space quad
};

// The image's area back at the tail of the free list; the area becomes null.
void QoRtAreaGive(QoRtImage* image);
// True when the image's area changed or was given back.
bool QoRtImageChooseArea(QoRtImage* image, int32_t width, int32_t height);
// The resolution level of the image seen through its four corners (four
// floats each; the fourth is set to 1); 1000 with *visible false when the
// camera cannot see them.
float QoRtImageScreenLevel(QoRtImage* image, const QoCamera* camera, const QoMtx* matrix,
                           float* corners, int32_t screenWidth, int32_t screenHeight,
                           bool* visible);
// The per-draw update: area from the corners (when both matrix and corners
// are given) and the distance band.
void QoRtImageRefresh(QoRtImage* image, const QoMtx* matrix, float* corners);

// Draws (slot 0, colour 128 grey with alpha 128, halved as the slot halves).
// Each adds one to QoRtImageQuadsDrawn.
void QoRtImageDraw2d(QoRtImage* image, float x, float y, float width, float height,
                     int32_t coordMode);
void QoRtImageDraw3d(QoRtImage* image, float fade);
// corners: four records of four floats (the fourth ignored).
void QoRtImageDrawCorners3d(QoRtImage* image, const QoMtx* matrix, float* corners, float fade);
extern int32_t QoRtImageQuadsDrawn;  // image quads drawn this frame
