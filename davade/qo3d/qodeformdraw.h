// Skinned meshes deformed on the processor. A skinned scene mesh whose
// vertices the deformation jobs can read (a float position, float normal and
// tangent or none, two float blend weights and blend indices) is skinned by
// the jobs (QoMeshDeformRun, qomeshdeform.h) with its palette into a copy of
// its vertices in the frame's shared vertex buffer. The copy keeps the
// mesh's layout and blend data and is drawn with a palette of identities,
// so the device draws the deformed vertices as they are. Main thread, while
// the frame's draw lists are built.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoDeformSourceVertex;
struct QoDeformOutVertex;
struct QoRenderMesh;
struct QoSceneMesh;

// Where a vertex of a format word keeps what the skin job reads and writes:
// byte offsets, -1 for an element the format lacks.
struct QoDeformVertexLayout {
    uint32_t stride;
    int32_t normal;   // three floats
    int32_t tangent;  // three floats
    int32_t weights;  // two floats: the first and what it leaves for the second
    int32_t bones;    // four bytes, or three floats with bonesAsFloats
    uint8_t bonesAsFloats;
};
// The layout of the format word's vertices of `stride` bytes, or false when
// the jobs cannot deform them: no float position (morph positions, a second
// position), a packed normal or tangent, a second tangent, no float blend
// weights or no blend indices, packed indices read as a colour (shader level
// below 2), or a stride that is not the format's.
bool QoDeformLayoutOf(uint32_t format, uint32_t stride, QoDeformVertexLayout* out);
// Reads the vertices as the skin job's source: the position, the normal and
// tangent (present when the layout has them), weights {w, 1 - w, 0} and
// the first two blend indices (the third none). An index float outside 0 to
// 254 reads as none (the identity).
void QoDeformReadVertices(const QoDeformVertexLayout& layout, const uint8_t* vertices,
                          int32_t count, QoDeformSourceVertex* out);
// Writes the deformed position, normal and tangent (where the layout has
// them) over the vertices, leaving every other byte as it is.
void QoDeformWriteVertices(const QoDeformVertexLayout& layout, const QoDeformOutVertex* in,
                           int32_t count, uint8_t* vertices);

// The switch of the processor's skinning and what the frames built so far
// deformed with it.
struct QoRndrSkinOnProcessorRecord {
    uint8_t enabled;    // 0: every skinned mesh goes to the device's palette
    uint32_t meshes;    // deformed copies drawn
    uint32_t vertices;  // their vertices
    uint8_t reported;   // the first copy was logged
};
extern QoRndrSkinOnProcessorRecord QoRndrSkinOnProcessor;

// This frame's deformed copy of the part's device mesh, skinned by the jobs
// with `palette` (paletteCount matrices, entry k for blend index k, joint
// times world; an index beyond them reads as the identity). Null, nothing
// drawn from it, when the switch is off or the part cannot be deformed here:
// no scene vertices or more than 65535, a layout the jobs cannot read, a
// device mesh that is not one stream of the scene's vertices, morph targets
// or blend shapes, or no room in the frame. The caller then draws the part
// with the palette.
QoRenderMesh* QoRndrSkinnedCopy(const QoSceneMesh* part, const QoRenderMesh* mesh,
                                const QoMtx* palette, int32_t paletteCount);

// The palette a copy is drawn with, in place: `first` identities, and each
// of the `extra` matrices after them (the previous frame's of entries 0 to
// extra - 1) taken back from the current one, inverse(current) x previous,
// so that a vertex of one joint, now in world space, moves as it did. A
// current matrix without an inverse gives the identity (no movement).
void QoRndrPaletteAfterSkinning(QoMtx* matrices, uint32_t first, uint32_t extra);

void QoRndrSkinOnProcessorResetForTests();
