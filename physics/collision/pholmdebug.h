// Physics debug drawing: a small immediate-mode layer over the engine's 3-D
// primitive batches. A shape begins a batch with a kind and its matrix, sets
// a colour and emits vertices; each vertex is scaled, shaded by one fixed
// light and handed to the engine with its packed colour.
//
// Beside it, the debug entry points that gameplay, character and effect code
// call: they draw nothing.
#pragma once

#include "physics/collision/pholmmaths.h"

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoMaterial;

// Batch kinds: 0 segments, 1 an engine strip, 2 triangles, 3 a triangle
// strip. With the wireframe switch on, kinds 2 and 3 are drawn as the edges
// of their triangles.
enum : int32_t {
    kPholmDebugSegments = 0,
    kPholmDebugStrip = 1,
    kPholmDebugTriangles = 2,
    kPholmDebugTriangleStrip = 3,
};

// The engine's vertex format the batches use.
constexpr int32_t kPholmDebugPrimFormat = 5;

// Library-wide switches and values of the layer.
struct PholmDebugSettings {
    int32_t wireframe;    // 1: triangle batches drawn as lines
    uint8_t alpha;        // the alpha byte the colour setter puts on top
    int32_t normalTicks;  // 1: each triangle also draws its normal
    float tickLength;
    PholmVec light;  // the light's position
    float diffuse;
    float ambient;
};
extern PholmDebugSettings g_pholmDebugSettings;

// The layer's state: one batch at a time.
struct PholmDebugState {
    int32_t kind;
    int32_t engineKind;  // the engine primitive kind the batch was begun with
    alignas(16) QoMtx matrix;
    PholmVec scale;
    PholmVec normal;
    uint32_t colour;  // alpha, red, green, blue from the top byte down
    PholmVec pending[3];
    int32_t pendingCount;
    QoMaterial* material;  // made on first use and kept
};
extern PholmDebugState g_pholmDebugState;

// The engine primitive kind a batch kind is begun with (0 lines, 2
// triangles, 3 a triangle strip), under the current wireframe switch.
int32_t PholmDebugEngineKind(int32_t kind);

void PholmDebugBegin(int32_t kind, const QoMtx* matrix);
// The debug alpha on top of the given red, green and blue.
void PholmDebugSetColour(uint32_t rgb);
// b2 * 65536 + b1 * 256 + b0, alpha 0.
void PholmDebugSetColourBytes(uint8_t b0, uint8_t b1, uint8_t b2);
void PholmDebugSetScale(const PholmVec& scale);
void PholmDebugSetNormal(const PholmVec& normal);
// The unit normal of (b - a) x (c - a), w 1 (zero for a degenerate one).
void PholmDebugSetTriangleNormal(const PholmVec& a, const PholmVec& b, const PholmVec& c);
void PholmDebugVertex(const PholmVec& p);
void PholmDebugEnd();
void PholmDebugSegment(const PholmVec& a, const PholmVec& b);
void PholmDebugTriangle(const PholmVec& a, const PholmVec& b, const PholmVec& c);
void PholmDebugQuad(const PholmVec& a, const PholmVec& b, const PholmVec& c, const PholmVec& d);
// An eight-sided cylinder about the matrix's Y axis, in a triangle batch of
// its own.
void PholmDebugCylinder(const QoMtx* matrix, float halfLength, float radius, uint32_t colour);
// A hemisphere about the matrix's +Y axis, in a triangle batch of its own.
void PholmDebugHemisphere(const QoMtx* matrix, float radius, uint32_t colour);

// The current colour shaded for a vertex (already scaled) with the current
// normal, both through the batch matrix: max(0, -(L . n) x diffuse) +
// ambient, L the unit direction from the light to the vertex.
uint32_t PholmDebugLitColour(const PholmVec& p);

// Settings and state back at their start values (the material forgotten).
void PholmDebugResetForTests();

// Colours are ARGB words (0xFFFF0000 opaque red).
void PholmDebugLine(const QoVec& from, const QoVec& to, uint32_t colour);
void PholmDebugPoint(const QoVec& position, float size, uint32_t colour);
void PholmDebugMarker(const QoVec& position, float size, uint32_t colour);
void PholmDebugScreenText(float x, float y, const char* text, float scale, uint32_t colour);
void PholmDebugWorldText(const QoVec& position, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void PholmDebugReportHook(void* report);

// Whether a world box lies in the current view within `range` metres (the
// engine's box test; no matrix).
bool PholmDebugBoxInView(const PholmVec& min, const PholmVec& max, float range);
