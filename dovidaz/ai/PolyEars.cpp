#include "dovidaz/ai/PolyEars.h"

#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/PolyPlane.h"

bool Poly_InCorner(const QoVec&, const QoVec&, const QoVec&, const QoVec&) { return false; }
bool Poly_DiagonalClear(const void*, const void*, const void*) { return false; }
bool Poly_IsDiagonal(const void*, const void*, const void*) { return false; }
float Poly_TriangleQuality(const QoVec&, const QoVec&, const QoVec&) { return 0.0f; }
bool Poly_Triangulate(const void*, CMList<const VuVec*>*) { return false; }
bool Poly_IsSelfIntersecting(const void*) { return true; }
bool Poly_InsertPointOnSide(CMList<VuVec*>*, VuVec*) { return false; }
char Poly_SegmentIntersect2D(const QoVec&, const QoVec&, const QoVec&, const QoVec&, QoVec*,
                             QoVec*) {
    return 0;
}
uint8_t TerrainGrid_GetSides(const TerrainGrid*, int32_t, int32_t) { return 0; }
bool TerrainGrid_IsOpenBlock(const TerrainGrid*, int32_t) { return false; }
void ConvexGraph::AddTerrainBlock(TerrainGrid*, const TileMapGeom*, int32_t, int32_t, int32_t,
                                  int32_t) {}
