// Beams: textured camera-facing ribbons between two points (optionally along
// a Catmull-Rom curve through two more), made of jagged sections that drift
// and flicker. A caller keeps a beam alive by asking for it every frame with
// its handle and the current ends; a beam no longer asked for fades over its
// definition's fade-out time and is freed.
//
// The live beams, the spare beam and point records and the last beam made
// (for chaining) are held by a VfxBeamList, of which each VfxThing owns one.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Effects/BeamDefs.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

struct VfxBeamList;

// One point of a beam's sections: its position and its distance along the
// beam.
struct VfxBeamPoint : public CSListLink<VfxBeamPoint> {
    FRAMEWORK_CLASS_ALLOCATION(VfxBeamPoint, g_frameworkPool)

    QoVec pos = {0.0f, 0.0f, 0.0f};
    float distance = 0.0f;
};

// The four corners of one drawn section (0 and 1 the start edge, 2 and 3 the
// end edge; 0 and 2 on the side drawn with v = 1) and its U range.
struct VfxBeamQuad {
    QoVec corner[4];
    float u0, u1;
};

// Splits made in the current frame (all beams together) and their cap.
constexpr int32_t kVfxBeamSplitCap = 128;
extern int32_t VfxBeam_SplitsThisFrame;
// The most points a beam draws.
constexpr int32_t kVfxBeamDrawPoints = 127;

// The global switches of the beams.
struct VfxBeamSwitches {
    float alphaScale = 1.0f;     // multiplies every beam's final alpha
    uint8_t fullAlpha = 0;       // debug: every final alpha is 1
    uint8_t wire = 0;            // debug: sections drawn as lines
    uint8_t lines = 0;           // debug: nothing drawn
    float splitFactor = 0.001f;  // scales the split limit with the camera distance
};
extern VfxBeamSwitches g_vfxBeamSwitches;

// What the last DrawBeams drew: strips, their points, end quads and
// batches (material changes and the final close).
struct VfxBeamDrawCounts {
    int32_t strips, stripPoints, quads, batches;
};
extern VfxBeamDrawCounts VfxBeam_DrawCounts;

struct VfxBeam : public CSListLink<VfxBeam> {
    FRAMEWORK_CLASS_ALLOCATION(VfxBeam, g_frameworkPool)

    VfxBeam() = default;
    VfxBeam(const VfxBeam&) = delete;
    VfxBeam& operator=(const VfxBeam&) = delete;

    // Every field back at its start value (id -1, life 0.01, no points kept:
    // they go to the owner's spare list).
    void Reset();
    // Stores the four points and marks the beam curved: its sections follow
    // the curve through control 1, start, end and control 2.
    void SetCurvePoints(const QoVec* startPoint, const QoVec* control1, const QoVec* endPoint,
                        const QoVec* control2);
    // One step of dt: life, flicker and fade (unless chained), the drift
    // timer, the final alpha, direction, length and the across vectors, and
    // the sections (made anew, or drifted with the ends). 0 when the beam is
    // dead (its life ran out before this step), else 1.
    int32_t Update(float dt);
    // Splits the segment from a to its next point b at a displaced midpoint
    // and both halves in turn, by the definition's section rules and the cap
    // of splits a frame.
    void Split(VfxBeamPoint* a, VfxBeamPoint* b);
    // The point list becomes the start and the end, split.
    void RemakeSections();
    // The section quads of the drawn part; the strip between the end quads
    // is drawn, the end quads kept for joining (left out of the strip when a
    // chained beam comes before or after). *u carries the texture U on.
    void BuildStrip(float* u, bool hasPrevious, bool hasNext);
    // Draws one stored end quad (batching by material).
    void DrawQuad(const VfxBeamQuad& quad) const;
    // The beam's vertex colour (grey level, alpha = final alpha x alpha byte).
    uint32_t Colour() const;

    VfxBeamList* owner = nullptr;
    QoVec start = {0.0f, 0.0f, 0.0f};
    QoVec prevStart = {0.0f, 0.0f, 0.0f};
    QoVec end = {0.0f, 0.0f, 0.0f};
    QoVec prevEnd = {0.0f, 0.0f, 0.0f};
    QoVec control[2] = {};
    uint8_t curved = 0;
    uint8_t skipFlicker = 0;  // another beam chains to this one
    float length = 0.0f;
    int32_t id = -1;
    float driftTimer = 0.0f;
    float life = 0.01f;
    CSListHeader<VfxBeamPoint> points;
    QoVec side = {1.0f, 0.0f, 0.0f};  // across the beam, horizontal
    QoVec up = {0.0f, 1.0f, 0.0f};    // side x direction
    const VfxBeamDef* def = nullptr;
    float fade = 0.0f;
    uint8_t grey = 255;
    uint8_t alpha = 255;
    uint8_t reserved[2] = {0, 0};
    float bendAmount = 0.0f;
    QoVec bendPoint = {0.0f, 0.0f, 0.0f};
    QoVec bend = {0.0f, 0.0f, 0.0f};  // towards the bend point, across the beam
    float drawFrom = 0.0f;            // drawn part, fractions of the length
    float drawTo = 1.0f;
    VfxBeam* nextInChain = nullptr;
    float flickerAlpha = 1.0f;
    float flickerTarget = 1.0f;
    float finalAlpha = 0.0f;
    VfxBeamQuad firstQuad = {};
    VfxBeamQuad lastQuad = {};
    uint8_t drawFirstQuad = 0;
    uint8_t drawLastQuad = 0;
    uint8_t visited = 0;
    int32_t drawnPoints = 0;  // points of the drawn part at the last build
};

// The beams of one VfxThing.
struct VfxBeamList {
    VfxBeamList() = default;
    VfxBeamList(const VfxBeamList&) = delete;
    VfxBeamList& operator=(const VfxBeamList&) = delete;
    // Frees every beam and point, live or spare.
    ~VfxBeamList();

    // The beam of the handle, refreshed with the ends (see VfxThing::Beam).
    // Null without a definition or when no record can be had.
    VfxBeam* Beam(int32_t* handle, const QoVec* startPoint, const QoVec* endPoint,
                  const VfxBeamDef* def, bool chain);
    // The live beam of the id; null for a negative id or none.
    VfxBeam* Find(int32_t id) const;
    // Clears every chain link to the beam, unlinks it, resets it and keeps it
    // spare. Null is ignored.
    void Free(VfxBeam* beam);
    // A beam reset and kept spare; a point kept spare.
    void KeepSpare(VfxBeam* beam);
    void KeepSparePoint(VfxBeamPoint* point);
    // A point record: spare or new (null when the pool has none).
    VfxBeamPoint* TakePoint(const QoVec* pos, float distance);
    // Updates every live beam, freeing the dead; the last beam made becomes
    // the last one visited (none when there were none). Clears the frame's
    // split count first.
    void Update(float dt);
    // Draws every beam (pass 0 only): strips by chain, joins, end quads.
    void Draw(int32_t pass);
    // Every beam and point freed, live or spare.
    void FreeAll();
    // Gives the spare beams' points to the spare points and frees the spare
    // beams.
    void ClearFreeList();
    // Frees the spare points too.
    void ClearSparePoints();

    CSListHeader<VfxBeam> live;
    VfxBeam* lastMade = nullptr;
    CSListHeader<VfxBeam> spare;
    CSListHeader<VfxBeamPoint> sparePoints;
    int32_t nextId = 0;
};

// Places a and b symmetrically about their midpoint along the direction
// from a to b, half the width to each side.
void Vfx_WidenEdge(QoVec* a, QoVec* b, float width);
// The four corners of the section p0 to p1 facing the camera.
void Vfx_SectionQuad(const QoVec* p0, const QoVec* p1, const QoVec* camera, float startWidth,
                     float endWidth, VfxBeamQuad* out);
// The camera position the beams split and face by.
QoVec VfxBeam_CameraPosition();

void VfxBeamResetForTests();
