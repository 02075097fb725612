// Critters that walk over a triangle mesh, critters thrown into the air as
// free nodes, the walk-triangle helpers, and the dome mesh: rings of
// vertices stitched into triangles.
//
// Walkers hold barycentric coordinates (u, v) on a triangle (crittersystem.h
// gives its frames); headings are 16-bit angles whose forward direction is
// the heading table's entry (-sin, 0, -cos). Random numbers come from the
// engine generator. Nothing here takes a lock.
#pragma once

#include "game/creatures/crittersystem.h"

#include <cstdint>

struct QoMtx;

// ---- Thrown critters --------------------------------------------------------

// n's matrix: l's orthonormalised (row 0 normalised, row 2 = unit(row 0 x
// row 1), row 1 = row 2 x row 0, column 3 (0, 0, 0, 1)); its velocity l's
// (w 0); life 4; value l's. The tumble pointer is kept.
void NodeInitFromLaunch(CritterNode* n, const CritterLaunch* l);
// Throws the first free node (to the head of the active list); false when
// none is free.
bool NodePoolLaunch(CritterNodePool* p, const CritterLaunch* l);
// Every walker of the eight active lists to the free list.
void NodeListsFreeAll(CritterWalkerLists* l);

// ---- Walkers ----------------------------------------------------------------

// A new target heading and a timer of 0.25 to 0.75 s: downhill on the
// triangle (while it has no lure, the turn count is below
// SwarmWalkerTurnLimit and a draw is below SwarmDownhillChance), else
// random.
void WalkerChooseHeading(CritterWalker* w);
// The timer runs down and, when it runs out, the walker turns, rests or
// keeps on by the behaviour mode and its turn count; then the heading turns
// toward the target by at most trunc(dt x 65536).
void WalkerTick(CritterWalker* w, float dt);
// Moves w across its triangle's edge into the neighbour there, at s along
// the edge; dir is w's direction in the old triangle's frame. The heading
// follows dir into the new frame; the target keeps its offset, or a lure
// may take it. False (nothing changed) without a neighbour there.
bool WalkerCrossEdge(CritterWalker* w, const QoVec* dir, int edge, float s);
void WalkerWorldPos(const CritterWalker* w, QoVec* out);
// The walker's matrix: forward the heading table's entry for its heading,
// up the triangle's, at its world position.
void WalkerMatrix(const CritterWalker* w, const VuVec* table, QoMtx* out);
// Throws the walker from its place (state walking again): velocity forward
// x SwarmLaunchForwardSpeed + up x SwarmLaunchUpSpeed (+ extraVel when
// given), value 0.25. 0 when s has no node pool or no node is free.
int WalkerLaunch(CritterWalker* w, const VuVec* table, CritterSystem* s, const QoVec* extraVel);

// ---- Walk triangles ---------------------------------------------------------

void TriangleEdgeMidpoint(const CritterTriangle* t, int edge, QoVec* out);
// The kind of a triangle through its mesh's kind table; -1 without one.
int TriangleKind(const CritterTriangle* t);
// Searches src's neighbours depth levels deep for a triangle of the kind;
// the nearest found sets dst's lure edge (1 + the edge of dst that leads
// there, or first + 1) and *best = its depth. Depths above 16 count as 16.
void TriangleFindKind(CritterTriangle* dst, const CritterTriangle* src, int first, int kind,
                      int depth, int* best);
bool TriangleIsBorder(const CritterTriangle* t);
// (u, v) at s along edge e: 0 (s, 0); 1 (1 - s, s); 2 (0, 1 - s); other
// edges change nothing.
void EdgeToBarycentric(int e, float s, float* u, float* v);
// The place along edge e of (a, b): a, b, or 1 - b.
float EdgeSelect(int e, float a, float b);

// ---- Dome meshes ------------------------------------------------------------

inline constexpr int kDomeMaxVerts = 1024;
inline constexpr int kDomeMaxTris = 1024;

struct CritterDomeTri {
    int16_t a, b, c;
    int16_t index;
};

// Vertices (x, y, z and the vertex's angle around its ring) and triangles.
struct CritterDome {
    VuVec verts[kDomeMaxVerts];
    CritterDomeTri tris[kDomeMaxTris];
    int32_t vertCount;
    int32_t triCount;
};

void DomeAddTriangle(CritterDome* d, int a, int b, int c);
void DomeClear(CritterDome* d);
// A ring of n = trunc(radius x 6.284 / spacing) vertices (1 to max) through
// m; vertex k at the angle k x (0x10000 / n as a signed 16-bit step), its w
// that angle (the first vertex's 65536). Returns n; 0 when max < 1.
int DomeRing(VuVec* v, int max, const QoMtx* m, float radius, float spacing);
// Triangles between two rings of the dome's vertices; nothing when the two
// hold 2 vertices or fewer, either is empty or off the dome's vertices.
// Stops after SwarmStitchStepLimit triangles.
void DomeStitch(CritterDome* d, int startA, int countA, int startB, int countB);
// The dome over base: rings every spacing up to height, their radii
// following a sine profile with bulge, stitched in turn. Clears d first.
void DomeBuild(CritterDome* d, const QoMtx* base, float height, float radius, float bulge,
               float spacing);

// ---- Debug drawing ----------------------------------------------------------

// The triangle's edges in the colour, with 0.02 of its up from the centre
// when normal is set.
void DrawTriangle(const CritterTriangle* t, uint32_t colour, bool normal);
// Every triangle of the mesh in SwarmDebugColour.
void DrawMeshTriangles(const CritterMesh* m);
// Every triangle with its normal, neighbour links (0xFFFF), lure edge
// (0xFF800080), lure heading (0xFFA09E5F) and uphill (0xFFDCF8FF).
void DrawTriangleDebug(const CritterMesh* m);
