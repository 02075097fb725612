// Stencil-shadow casters: the engine registers up to 400 a frame, each view's
// after those of the views before it, and the scene renderer builds each
// view's shadow volumes from them through the extruders (qoshadowextrude.h).
//
// The casters of a frame live with the frame's half of the render buffer
// (qorenderbuffer.h): the main thread registers into the half it builds while
// the render thread draws the half handed over, and the hand-over begins the
// main thread's next frame with an empty list.
#pragma once

#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoshadowextrude.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoMaterial;

constexpr int32_t kQoStencilCasterMax = 400;
// A light vector x at or above this marks an overhead light: the direction is
// straight down and y and z carry the ring limits.
constexpr float kQoStencilOverheadX = 65536.0f;

// A mesh of a caster: its convex face list and the faces' vertex loops.
struct QoShadowMesh {
    const QoShadowFace* faces;
    const QoVec* vertices;
};

struct QoStencilCaster {
    QoMtx matrix;
    const QoShadowShape* rings;
    const QoShadowShape* shapes;  // box or capsule shapes
    const QoShadowMesh* meshes;
    QoVec light;   // the shadow light vector when it was registered
    uint8_t alpha;  // top byte of the shadow colour word
    float values[2];
    uint8_t ringCount;
    uint8_t shapeCount;
    uint8_t meshCount;
    uint8_t lightId;
};

// One frame's casters: each view's after those of the views before it.
struct QoStencilCasterList {
    QoStencilCaster casters[kQoStencilCasterMax];
    int32_t casterCount;
    int32_t viewCounts[kQoViews];
};

struct QoShadowSlot {
    uint16_t id;  // 0: free
    uint16_t spare;
};
constexpr int32_t kQoShadowSlots = 32;

struct QoStencilShadowState {
    int32_t enabled[2];
    float casterValues[2];  // defaults of new casters
    QoMtx matrixTemplate;
    QoVec light;       // the current shadow light vector
    uint32_t colour;   // the current shadow colour word
    uint8_t nextId;    // running caster id
    QoShadowSlot slots[kQoShadowSlots];
    QoMaterial* materials[2];
    QoStencilCasterList lists[kQoRenderBufferHalves];  // by render-buffer half
    float ringLimits[2];  // of the last light direction worked out
    QoVec direction;      // the extrusion direction of the last caster built
};
extern QoStencilShadowState QoStencilShadows;

// The list the main thread registers into: that of the render-buffer half
// being built.
QoStencilCasterList* QoStencilCastersBuilding();
// The list the render thread draws: that of the half handed over (half 0
// before the first hand-over).
const QoStencilCasterList* QoStencilCastersDrawing();

// Registers a caster in the current view with the current light vector,
// colour alpha and caster values; nothing when 400 are registered this frame
// or there is no current view. Counts above 255 are cut to 255.
void QoStencilShadowAddCaster(const QoMtx* matrix, const QoShadowShape* rings, int32_t ringCount,
                              const QoShadowShape* shapes, int32_t shapeCount,
                              const QoShadowMesh* meshes, int32_t meshCount);
// The building list's casters and per-view counts emptied: the render
// buffer's hand-over runs it when it makes the other half current.
void QoStencilCastersFrameReset();
// Enables, default values 4 and 6, the identity template, the light vector
// (0, -0.75, -0.75), the colour 0x101010, every shadow slot free; makes the
// two shadow materials when they do not exist.
void QoStencilShadowsReset();

// Builds view v's shadow volumes from the drawing list into the extruders'
// array (emptied first) and returns the number of casters visited.
int32_t QoShadowVolumesBuild(int32_t view);

void QoStencilCastersResetForTests();
