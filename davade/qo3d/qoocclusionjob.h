// The occlusion job of the scene renderer, started through the engine job
// table by the hash of its name: it marks the objects of a 2-bit visibility
// array hidden whose boxes are off screen or lie wholly behind one of a set
// of occluder quads.
//
// It reads only the four buffers of its record and writes only the states
// buffer; the frame that submits it must leave that buffer alone until the
// job is complete.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// An object's box: centre and half-size (w unused).
struct QoOcclusionBox {
    QoVec4 centre;
    QoVec4 halfSize;
};
static_assert(sizeof(QoOcclusionBox) == 32);

// Visibility states: the job only ever turns kQoOcclusionTest into
// kQoOcclusionHidden; 2 and 3 belong to whoever fills the array.
enum : uint8_t {
    kQoOcclusionHidden = 0,
    kQoOcclusionTest = 1,
};

// The job's four buffers, each with its size in bytes.
struct QoOcclusionJobRecord {
    // Object i's state is in bits 2(i mod 4) and 2(i mod 4) + 1 of byte i/4.
    uint8_t* states;
    uint32_t statesBytes;
    uint32_t objectCount;
    // Bit i mod 8 of byte i/8: object i has a box. Objects without one keep
    // their state and take no box.
    const uint8_t* activeBits;
    uint32_t activeBytes;
    // One box for each active object, in object order; the walk ends after
    // the last box.
    const QoOcclusionBox* boxes;
    uint32_t boxesBytes;
    QoMtx viewProj;
    // Quads of four world corners (x, y, z, 1).
    const QoVec4* occluders;
    uint32_t occludersBytes;
    uint32_t quadCount;
};

// Runs the job on a QoOcclusionJobRecord. A record whose object or quad
// count does not fit its buffers is refused (reported) and changes nothing.
void job_occlusion(void* record);

// The hash of "job_occlusion", as the scene renderer and the post-processing
// code start the job by; 0 until the start-up step has run.
extern uint32_t QoOcclusionJobHash;

// Start-up step: registers the job under "job_occlusion", then stores its
// hash.
void QoOcclusionJobRegister();
