// A view's clip polygon and the per-view helpers of the render frame.
//
// In split-screen play a view may be a convex polygon of 3 to 5 points (a
// diagonal split). While its polygon is in force every full-screen pass
// (QoRndrDrawFullScreen, davade/qo3d/qopostdraw.h) draws the current polygon
// mesh in place of the covering triangle, and the exposure metering counts
// the polygon's pixels. The meshes come in a ring of three, so that a mesh
// a frame still in flight reads is not rewritten.
//
// Render thread, inside the render frame, with the device lock held.
#pragma once

#include <cstdint>

struct QoEngineView;
struct QoRenderMesh;
struct QoRndrPassMark;

// Fewer than 3 points (or null) switch the polygon off; more than 5 do not
// fit the meshes and switch it off too. Otherwise: the next meshes of the
// ring are written (the fan of the points in every level, half a pixel
// moved per level, and the fan of the points shrunk halfway towards their
// centroid), and the bounds in texture space and the pixel area on the
// back buffer (QoScreenWidth x QoScreenHeight) are recorded. The area's
// sign follows the points' orientation. The points go clockwise on the
// screen, as the covering triangle does, so that the passes' culling keeps
// them.
void QoViewPolygonBegin(const float (*points)[4], int32_t count);
// Set while a polygon is in force.
uint8_t QoViewPolygonActive();
// The ring's current polygon and centre meshes (null before any polygon,
// or when the render set-up made none).
QoRenderMesh* QoViewPolygonMesh();
QoRenderMesh* QoViewPolygonCentreMesh();
// Minimum u, minimum v, width and height.
void QoViewPolygonBounds(float out[4]);
int32_t QoViewPolygonArea();
// The ring cursor (0 to 2).
int32_t QoViewPolygonRingCursor();

// The view's viewport fractions clamped to the target (the right and
// bottom edges too) made the engine viewport and applied.
void QoViewApplyViewport(const QoEngineView* view);
// Draws one of the frame's draw passes: nothing for pass index 255; else the
// draw mode becomes the view-replay mode and, unless the pass start turns it
// into the velocity mode, the list of the record's view in the slot of its
// phase is replayed. On an adapter of vendor 0x1002 sampler 15's four-sample
// fetch is switched off again afterwards.
void QoViewDrawPass(const QoRndrPassMark* record);

void QoViewPolygonResetForTests();
