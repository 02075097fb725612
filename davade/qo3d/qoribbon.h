// Rope and whip ribbons: smooth textured strips that always face the viewer.
//
// The caller gives the rope's points in world space (four floats each, the
// fourth ignored). The ribbon runs from the first point to the midpoint of
// the first two, follows a quadratic Bezier curve around each inner point
// (from the midpoint before it, through it, to the midpoint after it, in
// `subdivisions` steps) and ends with the straight piece to the last point.
// It is built in homogeneous clip space as one screen-space triangle batch
// of vertex format 0x26, widening or narrowing from the start width to the
// end width over the taper length, its texture running along it (u, one
// texture length per unit, wrapped by 4) and across it (v), cut off at a
// maximum length. Pieces with an end behind the eye break the ribbon.
#pragma once

#include <cstdint>

struct QoMaterial;
struct QoMtx;
struct QoVec4;

// Draws the ribbon through n points with the projection matrix. Widths are
// in virtual-screen units (half the width of the ribbon); a maximum length
// of 0 or less means no cut and a taper length of 0 or less the maximum
// length. Fewer than two points draw nothing; fewer than one subdivision
// count as one.
void QoPrimRibbon(const QoMtx* projection, const QoVec4* points, int32_t n, int32_t subdivisions,
                  float startWidth, float endWidth, float textureLength, QoMaterial* material,
                  uint32_t colour, float maxLength, float taperLength, float vSkew);
// QoPrimRibbon with the current camera's viewProj.
void QoPrimRibbonView(const QoVec4* points, int32_t n, int32_t subdivisions, float startWidth,
                      float endWidth, float textureLength, QoMaterial* material, uint32_t colour,
                      float maxLength, float taperLength, float vSkew);

// The working values of one ribbon: its settings (widths in clip units, the
// skew halved, the defaults applied) and the previous sample.
struct QoRibbonWriter {
    int32_t slot;
    uint32_t colour;  // device order
    float startWidth, endWidth;
    float textureLength;
    float maxLength;
    float taperLength;
    float skew;
    float aspect;    // the screen's width over height
    float distance;  // world length covered up to the next sample
    float u;         // texture u of the next sample
    // The previous sample: its two side points, u, the v of each side, the
    // world length covered up to it and of the piece from it to the sample
    // after it, and whether it is valid (a quad is drawn from it).
    float prevSide[2][4];
    float prevU;
    float prevV[2];
    float prevDistance;
    float prevLength;
    bool prevValid;
};

// One sample at the homogeneous point p towards the next point q (the last
// sample is placed at q itself), crediting `length` world units to the
// piece from it: draws the quad from the previous sample to it when `draw`
// is set and the previous sample is valid, and makes it the previous
// sample. Returns whether the sample is valid.
bool QoRibbonSegment(QoRibbonWriter* writer, const QoVec4* p, const QoVec4* q, float length,
                     bool draw, bool last);
