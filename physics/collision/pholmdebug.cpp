/*
 * Draws lit debug shapes through the engine's immediate primitive calls. A batch runs from
 * PholmDebugBegin through colour, scale and normal setters and vertices to PholmDebugEnd, and
 * shares its state through g_pholmDebugState. PholmDebugVertex scales each vertex, then either
 * emits it or gathers it until a triangle is complete. Lighting is computed here on the CPU, one
 * colour per vertex. The cylinder and hemisphere open and close a batch of their own, so they must
 * not be called inside another.
 */
#include "physics/collision/pholmdebug.h"

#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qoview.h"

#include <cmath>

namespace {

// The prim slot the layer's batches use.
constexpr int32_t kPholmDebugSlot = 0;

// The values are positional and must follow the member order of PholmDebugSettings.
constexpr PholmDebugSettings kPholmDebugSettingsStart = {
    1, 64, 0, 0.25f, {0.0f, 10.0f, 0.0f, 1.0f}, 0.7f, 0.1f,
};

// Being constexpr, this can initialise the constinit global below before any code runs, and it
// also supplies the identity matrix when a batch is given none.
constexpr PholmDebugState PholmDebugStateStart() {
    PholmDebugState s{};
    s.kind = kPholmDebugSegments;
    s.matrix = QoMtx{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    s.scale = PholmVec{1.0f, 1.0f, 1.0f, 1.0f};
    return s;
}

int32_t PholmDebugPrimType(int32_t engineKind) {
    switch (engineKind) {
        case 0:
            return kQoPrimTypeLineList;
        case 3:
            return kQoPrimTypeTriStrip;
        default:
            return kQoPrimTypeTriList;
    }
}

QoMaterial* PholmDebugMaterial() {
    QoMaterial* m = QoMtlCreate(0, kQoMtlCreateUnlit);
    if (!m)
        return nullptr;  // the engine's default 3-D material serves meanwhile
    QoMtlSetBlendMode(m, 1);
    QoMtlSetCullMode(m, 2);  // both sides
    QoMtlUpdate(m);
    return m;
}

// The direction follows the winding by (b - a) x (c - a): corners (0, 0, 0), (0, 0, 1), (1, 0, 0)
// give +Y. The negated test also catches NaN. A triangle without area gets a zero normal, which
// PholmDebugLitColour shades with ambient light alone.
PholmVec PholmDebugUnitNormal(const PholmVec& a, const PholmVec& b, const PholmVec& c) {
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float len2 = nx * nx + ny * ny + nz * nz;
    if (!(len2 > 0.0f))
        return PholmVec{0.0f, 0.0f, 0.0f, 1.0f};
    const float inv = 1.0f / std::sqrt(len2);
    return PholmVec{nx * inv, ny * inv, nz * inv, 1.0f};
}

// One vertex with its lit colour, straight to the engine.
void PholmDebugEmit(const PholmVec& p) {
    QoPrimVtxColourRaw(kPholmDebugSlot, PholmDebugLitColour(p));
    QoPrimVtxPos(kPholmDebugSlot, p.x, p.y, p.z);
}

// A triangle in the batch's engine kind: its three corners, or on a line
// batch its three edges.
void PholmDebugEmitTriangle(const PholmVec& a, const PholmVec& b, const PholmVec& c) {
    if (g_pholmDebugState.engineKind == 0) {
        PholmDebugEmit(a), PholmDebugEmit(b);
        PholmDebugEmit(b), PholmDebugEmit(c);
        PholmDebugEmit(c), PholmDebugEmit(a);
    } else {
        PholmDebugEmit(a), PholmDebugEmit(b), PholmDebugEmit(c);
    }
}

// Step 0 lies on +X and step 2 on +Z; step 8 comes back to step 0, so callers can use k + 1
// without wrapping.
PholmVec PholmDebugRingPoint(float radius, float y, int32_t step) {
    const float angle = float(step) * 0.78539816f;  // 45 degrees
    return PholmVec{radius * std::cos(angle), y, radius * std::sin(angle), 1.0f};
}

}  // namespace

constinit PholmDebugSettings g_pholmDebugSettings = kPholmDebugSettingsStart;
constinit PholmDebugState g_pholmDebugState = PholmDebugStateStart();

// The numbers returned are those PholmDebugPrimType maps: 0 a line list, 2 a triangle list, 3 a
// triangle strip. Only kPholmDebugStrip ignores the wireframe setting.
int32_t PholmDebugEngineKind(int32_t kind) {
    const bool wire = g_pholmDebugSettings.wireframe != 0;
    switch (kind) {
        case kPholmDebugStrip:
            return 3;
        case kPholmDebugTriangleStrip:
            return wire ? 0 : 3;
        default:  // segments and triangles
            return wire ? 0 : 2;
    }
}

// Resets the scale and drops vertices left from an incomplete triangle, so PholmDebugSetScale
// belongs after this call. Colour and normal carry over from the previous batch. The engine kind
// is fixed here while PholmDebugVertex reads the wireframe setting afresh, so that setting must
// stay unchanged until the batch ends.
void PholmDebugBegin(int32_t kind, const QoMtx* matrix) {
    PholmDebugState& s = g_pholmDebugState;
    s.scale = PholmVec{1.0f, 1.0f, 1.0f, 1.0f};
    s.pendingCount = 0;
    s.kind = kind;
    s.matrix = matrix ? *matrix : PholmDebugStateStart().matrix;
    s.engineKind = PholmDebugEngineKind(kind);
    // Created on first use and kept for later batches. If creation fails the pointer stays null,
    // and the next batch tries again.
    if (!s.material)
        s.material = PholmDebugMaterial();
    QoPrim3dBegin(PholmDebugPrimType(s.engineKind), kPholmDebugPrimFormat, s.material, matrix, 0, 0,
                  kPholmDebugSlot, nullptr);
}

void PholmDebugSetColour(uint32_t rgb) {
    // The top byte of rgb is replaced by the alpha setting as it is now: alpha 0x40 with 0x112233
    // gives 0x40112233.
    g_pholmDebugState.colour = (uint32_t(g_pholmDebugSettings.alpha) << 24) | (rgb & 0xFFFFFFu);
}

void PholmDebugSetColourBytes(uint8_t b0, uint8_t b1, uint8_t b2) {
    // b0 lands in the lowest byte: 1, 2, 3 give 0x00030201. The top byte is 0, as the alpha
    // setting is not used here.
    g_pholmDebugState.colour = uint32_t(b2) * 65536u + uint32_t(b1) * 256u + b0;
}

void PholmDebugSetScale(const PholmVec& scale) { g_pholmDebugState.scale = scale; }

void PholmDebugSetNormal(const PholmVec& normal) { g_pholmDebugState.normal = normal; }

// For the kinds where PholmDebugVertex derives no normal of its own; in a kPholmDebugTriangles
// batch each completed triangle replaces it.
void PholmDebugSetTriangleNormal(const PholmVec& a, const PholmVec& b, const PholmVec& c) {
    g_pholmDebugState.normal = PholmDebugUnitNormal(a, b, c);
}

uint32_t PholmDebugLitColour(const PholmVec& p) {
    const PholmDebugState& s = g_pholmDebugState;
    const PholmDebugSettings& k = g_pholmDebugSettings;
    const QoMtx& m = s.matrix;
    float q[3], n[3];
    for (int j = 0; j < 3; ++j) {
        // Vectors are rows here, with the translation in row 3. The normal leaves that row out
        // because it is a direction.
        q[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
        n[j] = s.normal.x * m.m[0][j] + s.normal.y * m.m[1][j] + s.normal.z * m.m[2][j];
    }
    // Points from the light to the vertex, so a surface facing the light has a negative dot
    // product; hence the minus sign in the shade.
    float l[3] = {q[0] - k.light.x, q[1] - k.light.y, q[2] - k.light.z};
    const float nn = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    const float ll = l[0] * l[0] + l[1] * l[1] + l[2] * l[2];
    float dot = 0.0f;
    // Without a usable normal, or with the vertex exactly at the light, dot stays 0 and only
    // ambient light remains. Dividing by both lengths means that distance does not dim the light.
    if (nn > 0.0f && ll > 0.0f)
        dot = (l[0] * n[0] + l[1] * n[1] + l[2] * n[2]) / (std::sqrt(nn) * std::sqrt(ll));
    float shade = -dot * k.diffuse;
    shade = (shade > 0.0f ? shade : 0.0f) + k.ambient;
    uint32_t out = s.colour & 0xFF000000u;
    for (int shift = 16; shift >= 0; shift -= 8) {
        // With diffuse 0.7, ambient 0.1 and the light straight on, the shade is 0.8, and a channel
        // of 200 becomes 160. Results above 255 are clamped so they cannot spill into the next
        // channel; alpha passes through unshaded.
        const float c = float((s.colour >> shift) & 0xFFu) * shade + 0.5f;  // to nearest
        const uint32_t v = c >= 255.0f ? 255u : (c > 0.0f ? uint32_t(c) : 0u);
        out |= v << shift;
    }
    return out;
}

void PholmDebugVertex(const PholmVec& v) {
    PholmDebugState& s = g_pholmDebugState;
    const PholmVec p{v.x * s.scale.x, v.y * s.scale.y, v.z * s.scale.z, v.w * s.scale.w};
    // Corners are held back until the third arrives, because the flat normal must be known before
    // the first one is lit. It is taken from the scaled corners.
    if (s.kind == kPholmDebugTriangles) {
        s.pending[s.pendingCount++] = p;
        if (s.pendingCount == 3) {
            s.normal = PholmDebugUnitNormal(s.pending[0], s.pending[1], s.pending[2]);
            PholmDebugEmitTriangle(s.pending[0], s.pending[1], s.pending[2]);
            s.pendingCount = 0;
        }
        return;
    }
    // A strip drawn as lines needs a sliding window: vertices A, B, C, D produce the edges of ABC
    // and then of BCD. The last two corners stay pending for the next vertex, and the normal is
    // the one the caller set.
    if (s.kind == kPholmDebugTriangleStrip && g_pholmDebugSettings.wireframe) {
        s.pending[s.pendingCount++] = p;
        if (s.pendingCount == 3) {
            PholmDebugEmitTriangle(s.pending[0], s.pending[1], s.pending[2]);
            s.pending[0] = s.pending[1];
            s.pending[1] = s.pending[2];
            s.pendingCount = 2;
        }
        return;
    }
    PholmDebugEmit(p);
}

void PholmDebugEnd() { QoPrim3dEnd(kPholmDebugSlot); }

void PholmDebugSegment(const PholmVec& a, const PholmVec& b) {
    PholmDebugVertex(a);
    PholmDebugVertex(b);
}

void PholmDebugTriangle(const PholmVec& a, const PholmVec& b, const PholmVec& c) {
    PholmDebugVertex(a);
    PholmDebugVertex(b);
    PholmDebugVertex(c);
    // The normal tick goes out as a line of its own, so only into a batch
    // drawn as lines.
    if (!g_pholmDebugSettings.normalTicks || g_pholmDebugState.engineKind != 0)
        return;
    const PholmVec n = PholmDebugUnitNormal(a, b, c);
    const PholmVec& k = g_pholmDebugState.scale;
    const float len = g_pholmDebugSettings.tickLength;
    // The scale is applied by hand because PholmDebugEmit bypasses PholmDebugVertex. Going through
    // PholmDebugVertex would put the tick's two ends among the pending corners of the next
    // triangle.
    const PholmVec centre{(a.x + b.x + c.x) / 3.0f * k.x, (a.y + b.y + c.y) / 3.0f * k.y,
                          (a.z + b.z + c.z) / 3.0f * k.z, 1.0f};
    PholmDebugEmit(centre);
    PholmDebugEmit(
        PholmVec{centre.x + len * n.x, centre.y + len * n.y, centre.z + len * n.z, 1.0f});
}

// In a triangle strip the corners form abc and bcd, so they must zigzag across the quad instead of
// running round its outline.
void PholmDebugQuad(const PholmVec& a, const PholmVec& b, const PholmVec& c, const PholmVec& d) {
    PholmDebugVertex(a);
    PholmDebugVertex(b);
    PholmDebugVertex(c);
    PholmDebugVertex(d);
}

// An open tube about the Y axis, from -halfLength to +halfLength, with eight flat sides of two
// triangles each and no end caps. Both triangles wind so that their normals point outward, which
// lights the outer side.
void PholmDebugCylinder(const QoMtx* matrix, float halfLength, float radius, uint32_t colour) {
    PholmDebugBegin(kPholmDebugTriangles, matrix);
    PholmDebugSetColour(colour);
    for (int32_t k = 0; k < 8; ++k) {
        const PholmVec a0 = PholmDebugRingPoint(radius, -halfLength, k);
        const PholmVec a1 = PholmDebugRingPoint(radius, -halfLength, k + 1);
        const PholmVec b0 = PholmDebugRingPoint(radius, halfLength, k);
        const PholmVec b1 = PholmDebugRingPoint(radius, halfLength, k + 1);
        PholmDebugTriangle(a0, b0, b1);
        PholmDebugTriangle(a0, b1, a1);
    }
    PholmDebugEnd();
}

void PholmDebugHemisphere(const QoMtx* matrix, float radius, uint32_t colour) {
    PholmDebugBegin(kPholmDebugTriangles, matrix);
    PholmDebugSetColour(colour);
    // Rings at 0 (the pole), 22.5, 45, 67.5 and 90 degrees from +Y.
    for (int32_t ring = 0; ring < 4; ++ring) {
        const float up = float(ring) * 0.39269908f, down = float(ring + 1) * 0.39269908f;
        for (int32_t k = 0; k < 8; ++k) {
            const PholmVec b0 =
                PholmDebugRingPoint(radius * std::sin(up), radius * std::cos(up), k);
            const PholmVec b1 =
                PholmDebugRingPoint(radius * std::sin(up), radius * std::cos(up), k + 1);
            const PholmVec a0 =
                PholmDebugRingPoint(radius * std::sin(down), radius * std::cos(down), k);
            const PholmVec a1 =
                PholmDebugRingPoint(radius * std::sin(down), radius * std::cos(down), k + 1);
            // In the first ring b0 and b1 are both the pole, so this triangle would have no area.
            // The dome therefore has 8 + 3 * 16 = 56 triangles.
            if (ring > 0)
                PholmDebugTriangle(a0, b0, b1);
            PholmDebugTriangle(a0, b1, a1);
        }
    }
    PholmDebugEnd();
}

void PholmDebugResetForTests() {
    // Restores the starting settings as well as the state, so nothing set by one test carries over
    // into the next.
    g_pholmDebugSettings = kPholmDebugSettingsStart;
    g_pholmDebugState = PholmDebugStateStart();
}

void PholmDebugLine(const QoVec&, const QoVec&, uint32_t) {}

void PholmDebugPoint(const QoVec&, float, uint32_t) {}

void PholmDebugMarker(const QoVec&, float, uint32_t) {}

void PholmDebugScreenText(float, float, const char*, float, uint32_t) {}

void PholmDebugWorldText(const QoVec&, const char*, ...) {}

void PholmDebugReportHook(void*) {}

bool PholmDebugBoxInView(const PholmVec& min, const PholmVec& max, float range) {
    // The engine call takes three-component corners, so the w of both is dropped.
    const QoVec lo{min.x, min.y, min.z}, hi{max.x, max.y, max.z};
    return QoViewIsBoxVisible(&lo, &hi, nullptr, range) != 0;
}
