// Meshes deformed on the processor: morph targets blended into the source
// positions, up to three bones a vertex, and normals and tangents rebuilt
// from the deformed triangles where the source has none.
//
// Three jobs work over ranges [first, end) of one shared deformation: the
// skin job over vertices, the normal job over triangles and the normalise job
// over vertices. Each reads the shared source and writes only the output
// vertices of its own range, except the normal job, which adds into the
// vertices of its triangles: QoMeshDeformRun therefore never splits the
// triangles between workers.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// Selects the identity in place of a bone matrix.
constexpr uint8_t kQoDeformNoBone = 255;

struct QoDeformSourceVertex {
    float position[3];
    uint32_t positionWord;  // copied to the output as it is
    float normal[3];
    uint32_t normalPresent;  // 0: the normal is rebuilt when the switch asks
    float tangent[3];
    uint32_t tangentWord;
    float u, v;
    float weights[3];
    uint8_t bones[3];  // kQoDeformNoBone: the identity
    uint8_t spare;
};
static_assert(sizeof(QoDeformSourceVertex) == 72);

struct QoDeformOutVertex {
    float position[3];
    uint32_t positionWord;
    float normal[3];
    uint32_t normalPresent;
    float tangent[3];
    uint32_t tangentPresent;
    float u, v;
    uint32_t zero[2];
};
static_assert(sizeof(QoDeformOutVertex) == 64);

// A camera-facing card attached to the surface: four corners in the card's
// own frame, the barycentric weights of its triangle's three vertices, a
// packed word per corner, and up to three joints (with byte weights) that
// bend corners 1 to 3.
struct QoDeformCard {
    float corners[4][3];
    float barycentric[3];
    uint32_t packed[4];
    uint8_t joints[3];
    uint8_t jointWeights[3];  // weight / 255
    uint8_t jointCount;       // 0 to 3
    uint8_t spare;
};

// The cards of one source triangle: cards [first, first + count).
struct QoDeformCardGroup {
    int32_t count;
    int32_t first;
    int32_t triangle;
};

// An output card: each corner followed by its packed word, then the normal
// and a zero word.
struct QoDeformOutCard {
    float corners[4][3 + 1];
    float normal[3];
    uint32_t zero;
};
static_assert(sizeof(QoDeformOutCard) == 80);

// The cards of a deformation (none when groupCount is 0): card i is written
// to outCards[i]; the joint matrices bend cards when there are at least two.
struct QoDeformCards {
    const QoDeformCard* cards;
    int32_t cardCount;
    const QoDeformCardGroup* groups;
    int32_t groupCount;
    QoDeformOutCard* outCards;  // cardCount cards
    const QoMtx* joints;
    int32_t jointCount;
};

struct QoMeshDeform {
    const QoDeformSourceVertex* source;
    int32_t vertexCount;
    QoDeformOutVertex* out;  // vertexCount vertices
    // Row-vector matrices (p' = p x M); an index at or above the count reads
    // as the identity, like kQoDeformNoBone.
    const QoMtx* bones;
    int32_t boneCount;
    // Morph targets: per source vertex `morphCount` deltas (x, y, z, unused).
    int32_t morphCount;
    const float* morphWeights;
    const QoVec4* morphDeltas;
    // Triangles as index triples; an index outside the vertices skips the
    // triangle.
    const uint16_t* indices;
    int32_t triangleCount;
    // Vertices without a source normal get theirs rebuilt from the triangles.
    uint8_t rebuildNormals;
    // Cards placed on the deformed surface (after the normals).
    QoDeformCards cards = {};
};

// A job's range and its result word.
struct QoDeformJob {
    int32_t first;
    int32_t end;
    int32_t result;
};

// Each returns 1; the normal and normalise jobs store 1 in the result word.
// Ranges are clamped to the mesh.
int32_t QoDeformSkinJob(const QoMeshDeform* d, QoDeformJob* job);
int32_t QoDeformNormalJob(const QoMeshDeform* d, QoDeformJob* job);
int32_t QoDeformNormaliseJob(const QoMeshDeform* d, QoDeformJob* job);
// Over card groups: each card of a group is placed at the blend of its
// triangle's output positions in the frame of the blended tangent t and
// normal n (x along -t, y along n x -t, z along n), its corners 1 to 3 first
// bent by its joints. Stores the cards written in the result word. A group
// whose triangle or cards lie outside the mesh, and joints the skeleton does
// not have, are skipped.
int32_t QoDeformCardJob(const QoMeshDeform* d, QoDeformJob* job);

// Deforms the mesh through the parallel loop: the skin job over the vertices,
// then (with the rebuild switch) the normal job over all triangles as one
// range and the normalise job over the vertices, then the card job over the
// card groups. Returns 1 when every job ran, 0 for a mesh without source or
// output or when the loop failed.
int32_t QoMeshDeformRun(const QoMeshDeform* d);
