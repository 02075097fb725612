#include "physics/collision/convexdistance.h"

#include "physics/collision/convexgeom.h"

#include "davade/qomath/qoquat.h"

#include <cmath>

namespace {

constexpr float kPholmDistDuplicate = 0.0001f;  // squared: 0.01 apart
constexpr float kPholmDistProgress = 1e-8f;
constexpr float kPholmDistTouch = 1.1920929e-7f;
// Far above what any real pair needs; only degenerate input gets there.
constexpr int kPholmDistMaxSteps = 128;

constexpr int kPholmEpaMaxVertices = 128;
constexpr int kPholmEpaMaxFaces = 256;
constexpr int kPholmEpaMaxHorizon = 64;
constexpr float kPholmEpaConverged = 1.002f;
// A start tetrahedron is usable when its volume is not vanishing against its
// size and the origin is inside it, or outside a face by no more than
// rounding (both relative to the size).
constexpr float kPholmEpaFlat = 1e-6f;
constexpr float kPholmEpaOutside = 1e-5f;

inline QoSimdVec pholmdistSplat(float f) { return QoSimdVec(_mm_set1_ps(f)); }

// B's placement in A's frame: its matrix and the transposed rotation that
// turns A-frame directions into B's frame.
struct PholmDistFrame {
    QoSimdMtx m;
    QoSimdMtx t;
    explicit PholmDistFrame(const QoMtx& relative)
        : m(PholmLoadMtx(relative)), t(PholmTransposeRotation(m)) {}
};

// B's support point for an A-frame direction, in A's frame.
inline QoSimdVec pholmdistSupportB(const PholmDistFrame& f, const ConvexGeom* shape,
                                   const QoSimdVec& dir, int32_t* hint) {
    const PholmVec d = PholmStore(PholmRotate(f.t, dir));
    PholmVec p;
    shape->Support(d, &p, hint);
    return PholmTransform(f.m, PholmLoad(p));
}

inline QoSimdVec pholmdistSupportA(const ConvexGeom* shape, const QoSimdVec& dir, int32_t* hint) {
    PholmVec p;
    shape->Support(PholmStore(dir), &p, hint);
    return PholmLoad(p);
}

int pholmdistTriangle(const QoSimdVec& a, const QoSimdVec& b, const QoSimdVec& c, QoSimdVec* p,
                      float weights[3]) {
    const QoSimdVec ab = b - a;
    const QoSimdVec ac = c - a;
    const float d1 = -PholmDot3(ab, a);
    const float d2 = -PholmDot3(ac, a);
    const float d3 = -PholmDot3(ab, b);
    const float d4 = -PholmDot3(ac, b);
    const float d5 = -PholmDot3(ab, c);
    const float d6 = -PholmDot3(ac, c);
    const float va = d3 * d6 - d5 * d4;
    const float vb = d5 * d2 - d1 * d6;
    const float vc = d1 * d4 - d3 * d2;
    if (d6 >= 0.0f && d5 <= d6) {
        *p = c;
        return kPholmTriVertexC;
    }
    if (d3 >= 0.0f && d4 <= d3) {
        *p = b;
        return kPholmTriVertexB;
    }
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f) {
        const float t = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        *p = b + (c - b) * pholmdistSplat(t);
        weights[2] = t;
        return kPholmTriEdgeBC;
    }
    if (d1 <= 0.0f && d2 <= 0.0f) {
        *p = a;
        return kPholmTriVertexA;
    }
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        const float t = d2 / (d2 - d6);
        *p = a + ac * pholmdistSplat(t);
        weights[2] = t;
        return kPholmTriEdgeAC;
    }
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        const float t = d1 / (d1 - d3);
        *p = a + ab * pholmdistSplat(t);
        weights[1] = t;
        return kPholmTriEdgeAB;
    }
    const float f = 1.0f / (va + vb + vc);
    const float v = vb * f;
    const float w = vc * f;
    weights[0] = 1.0f - v - w;
    weights[1] = v;
    weights[2] = w;
    *p = a + ab * pholmdistSplat(v) + ac * pholmdistSplat(w);
    return kPholmTriFace;
}

// Reduces the simplex to the region of triangle (sp, sq, sr) that the code
// names, with its weights.
void pholmdistReduce(PholmSimplex* s, int code, int sp, int sq, int sr, const float wt[3]) {
    switch (code) {
        case kPholmTriVertexA:
            s->Keep(1, sp);
            break;
        case kPholmTriVertexB:
            s->Keep(1, sq);
            break;
        case kPholmTriVertexC:
            s->Keep(1, sr);
            break;
        case kPholmTriEdgeAB:
            s->SetWeight(sq, wt[1]);
            s->Keep(2, sp, sq);
            break;
        case kPholmTriEdgeBC:
            s->SetWeight(sr, wt[2]);
            s->Keep(2, sq, sr);
            break;
        case kPholmTriEdgeAC:
            s->SetWeight(sr, wt[2]);
            s->Keep(2, sp, sr);
            break;
        default:
            s->SetWeight(sp, wt[0]);
            s->SetWeight(sq, wt[1]);
            s->SetWeight(sr, wt[2]);
            s->Keep(3, sp, sq, sr);
            break;
    }
}

// det(x, y, z) = (x cross y) . z.
inline float pholmdistDet(const QoSimdVec& x, const QoSimdVec& y, const QoSimdVec& z) {
    return PholmDot3(PholmCross(x, y), z);
}

// The tetrahedron step: the face of (a, b, c, w) nearest the origin among
// those the origin does not lie strictly inside of.
QoSimdVec pholmdistTetrahedron(PholmSimplex* s, int sw, const QoSimdVec& vOld) {
    const int sa = s->order[0], sb = s->order[1], sc = s->order[2];
    const QoSimdVec a = PholmLoad(s->w[sa]), b = PholmLoad(s->w[sb]);
    const QoSimdVec c = PholmLoad(s->w[sc]), w = PholmLoad(s->w[sw]);
    const QoSimdVec zero = QoSimdVec::Zero();
    // Signed volumes with one corner replaced by the origin; their signs
    // against the total tell on which side of each face the origin lies.
    const float total = pholmdistDet(b - a, c - a, w - a);
    const struct {
        int p, q, r;
        float volume;
    } faces[4] = {
        {sb, sc, sw, pholmdistDet(b, c, w)},
        {sa, sc, sw, pholmdistDet(zero - a, c - a, w - a)},
        {sa, sb, sw, pholmdistDet(b - a, zero - a, w - a)},
        {sa, sb, sc, pholmdistDet(b - a, c - a, zero - a)},
    };
    bool examined = false;
    int best = -1, bestCode = 0;
    float bestLen = kPholmFloatMax, bestWeights[3] = {0.0f, 0.0f, 0.0f};
    QoSimdVec bestPoint = vOld;
    for (int i = 0; i < 4; ++i) {
        const float vol = faces[i].volume;
        if ((total > 0.0f && vol > 0.0f) || (total < 0.0f && vol < 0.0f))
            continue;
        examined = true;
        QoSimdVec p;
        float wt[3] = {0.0f, 0.0f, 0.0f};
        const int code = pholmdistTriangle(PholmLoad(s->w[faces[i].p]), PholmLoad(s->w[faces[i].q]),
                                           PholmLoad(s->w[faces[i].r]), &p, wt);
        const float len = PholmLengthSq3(p);
        if (len < bestLen) {
            best = i;
            bestCode = code;
            bestLen = len;
            bestPoint = p;
            bestWeights[0] = wt[0];
            bestWeights[1] = wt[1];
            bestWeights[2] = wt[2];
        }
    }
    if (!examined) {
        s->count = 4;
        return zero;
    }
    if (best < 0) {  // only unordered values: drop the new point
        s->count = 3;
        return vOld;
    }
    pholmdistReduce(s, bestCode, faces[best].p, faces[best].q, faces[best].r, bestWeights);
    return bestPoint;
}

// Adds the point just written to slot `sw` (the first free slot) and reduces
// the simplex to the part nearest the origin; returns the new v.
QoSimdVec pholmdistAdd(PholmSimplex* s, int sw, const QoSimdVec& vOld) {
    const QoSimdVec w = PholmLoad(s->w[sw]);
    switch (s->count) {
        case 0:
            s->count = 1;
            return w;
        case 1: {
            const int sa = s->order[0];
            const QoSimdVec a = PholmLoad(s->w[sa]);
            const QoSimdVec wa = w - a;
            if (PholmDot3(w, wa) <= 0.0f) {
                s->Keep(1, sw);
                return w;
            }
            const float aw = PholmDot3(a, wa);
            if (aw >= 0.0f)
                return a;
            const float t = -aw / PholmLengthSq3(wa);
            s->SetWeight(sw, t);
            s->count = 2;
            return a + wa * pholmdistSplat(t);
        }
        case 2: {
            const int sa = s->order[0], sb = s->order[1];
            QoSimdVec p;
            float wt[3] = {0.0f, 0.0f, 0.0f};
            const int code = pholmdistTriangle(PholmLoad(s->w[sa]), PholmLoad(s->w[sb]), w, &p, wt);
            pholmdistReduce(s, code, sa, sb, sw, wt);
            return p;
        }
        default:
            return pholmdistTetrahedron(s, sw, vOld);
    }
}

// The distance loop. `supportA` gives A's support point for an A-frame
// direction; B is placed by the frame.
template <class SupportA>
float pholmdistRun(const PholmDistFrame& frame, const SupportA& supportA, const ConvexGeom* shapeB,
                   PholmSimplex* s, float limit) {
    float result = kPholmFloatMax;
    QoSimdVec v = PholmLoad(s->v);
    for (int step = 0; step < kPholmDistMaxSteps; ++step) {
        const QoSimdVec b = pholmdistSupportB(frame, shapeB, v, &s->hintB);
        const QoSimdVec a = supportA(v.Negated(), &s->hintA);
        const QoSimdVec w = a - b;
        const float vw = PholmDot3(v, w);
        if (vw > 0.0f && vw * vw > PholmLengthSq3(v) * limit)
            break;
        const PholmVec wStored = PholmStore(w);
        if (s->HasVertex(wStored))
            break;
        const int slot = s->order[s->count];
        s->SetVertex(slot, wStored, PholmStore(a), PholmStore(b), s->hintA, s->hintB);
        v = pholmdistAdd(s, slot, v);
        const float now = PholmLengthSq3(v);
        const bool stalled = result - now <= result * kPholmDistProgress;
        result = now;
        if (stalled || !(now > kPholmDistTouch))
            break;
    }
    s->v = PholmStore(v);
    return result;
}

// ---- Penetration work area ------------------------------------------------

struct PholmEpaFace {
    PholmVec point;   // nearest point of the face's plane to the origin
    PholmVec normal;  // unit, pointing out of the polytope
    float offset;     // normal . (a vertex): the plane's signed distance
    float det;        // the edge Gram determinant D
    float s;          // barycentric numerators of the nearest point
    float t;
    float dist2;
    int32_t v[3];  // counter-clockwise from outside
    uint8_t obsolete;
    int32_t adjEdge[3];  // for edge k (v[k] to v[k+1]): the neighbour's edge
    PholmEpaFace* adj[3];
};

struct PholmEpaEdge {
    PholmEpaFace* face;
    int32_t edge;
};

struct PholmEpaWork {
    PholmVec w[kPholmEpaMaxVertices];  // Minkowski points, w = 1
    PholmVec a[kPholmEpaMaxVertices];
    PholmVec b[kPholmEpaMaxVertices];
    int32_t vertexCount;
    PholmEpaFace faces[kPholmEpaMaxFaces];
    int32_t faceCount;
    PholmEpaFace* candidates[kPholmEpaMaxFaces];
    int32_t candidateCount;
    float minDist2;
    int32_t minPos;
    PholmEpaEdge horizon[kPholmEpaMaxHorizon];
    int32_t horizonCount;
    bool busy;
};

constinit PholmEpaWork g_pholmEpa = {};

struct PholmEpaEntry {
    PholmEpaWork& work;
    explicit PholmEpaEntry(PholmEpaWork& w) : work(w) { work.busy = true; }
    ~PholmEpaEntry() { work.busy = false; }
};

void pholmepaSetVertex(PholmEpaWork& W, int i, const QoSimdVec& w, const QoSimdVec& a,
                       const QoSimdVec& b) {
    W.w[i] = PholmStorePoint(w);
    W.a[i] = PholmStore(a);
    W.b[i] = PholmStore(b);
}

void pholmepaCopyVertex(PholmEpaWork& W, int to, int from) {
    W.w[to] = W.w[from];
    W.a[to] = W.a[from];
    W.b[to] = W.b[from];
}

// The Minkowski support point for an A-frame direction as the next vertex;
// its index, or -1 when the arrays are full.
int pholmepaAddSupport(PholmEpaWork& W, const PholmDistFrame& frame, const ConvexGeom* shapeA,
                       const ConvexGeom* shapeB, const QoSimdVec& dir, int32_t* hintA,
                       int32_t* hintB) {
    if (W.vertexCount >= kPholmEpaMaxVertices)
        return -1;
    const QoSimdVec a = pholmdistSupportA(shapeA, dir, hintA);
    const QoSimdVec b = pholmdistSupportB(frame, shapeB, dir.Negated(), hintB);
    const int k = W.vertexCount++;
    pholmepaSetVertex(W, k, a - b, a, b);
    return k;
}

void pholmepaRescanMin(PholmEpaWork& W) {
    W.minDist2 = kPholmFloatMax;
    W.minPos = 0;
    for (int i = 0; i < W.candidateCount; ++i) {
        if (W.candidates[i]->dist2 < W.minDist2) {
            W.minDist2 = W.candidates[i]->dist2;
            W.minPos = i;
        }
    }
}

PholmEpaFace* pholmepaMakeFace(PholmEpaWork& W, int ia, int ib, int ic, float lower, float upper) {
    if (W.faceCount >= kPholmEpaMaxFaces)
        return nullptr;
    PholmEpaFace* f = &W.faces[W.faceCount++];
    f->v[0] = ia;
    f->v[1] = ib;
    f->v[2] = ic;
    f->obsolete = 0;
    f->adj[0] = f->adj[1] = f->adj[2] = nullptr;
    const QoSimdVec wa = PholmLoad(W.w[ia]);
    const QoSimdVec eb = PholmLoad(W.w[ib]) - wa;
    const QoSimdVec ec = PholmLoad(W.w[ic]) - wa;
    const float bb = PholmDot3(eb, eb), cc = PholmDot3(ec, ec), bc = PholmDot3(eb, ec);
    const float ba = PholmDot3(eb, wa), ca = PholmDot3(ec, wa);
    f->det = bb * cc - bc * bc;
    f->s = bc * ca - cc * ba;
    f->t = bc * ba - bb * ca;
    const QoSimdVec cross = PholmCross(eb, ec);
    if (!(f->det > 0.0f) || !(PholmLengthSq3(cross) > 0.0f)) {
        --W.faceCount;
        return nullptr;
    }
    // The plane is kept as its unit normal and offset: a face passing next
    // to the origin still has a sound direction, where its nearest point
    // would be mostly rounding. An origin outside the plane by rounding
    // counts as on it.
    const QoSimdVec n = PholmNormalize3(cross);
    f->normal = PholmStore(n);
    f->offset = PholmDot3(n, wa);
    const float distance = f->offset > 0.0f ? f->offset : 0.0f;
    f->point = PholmStore(n * pholmdistSplat(distance));
    f->dist2 = distance * distance;
    if (f->s >= 0.0f && f->t >= 0.0f && f->s + f->t <= f->det && lower <= f->dist2 &&
        f->dist2 <= upper && W.candidateCount < kPholmEpaMaxFaces) {
        if (f->dist2 < W.minDist2) {
            W.minDist2 = f->dist2;
            W.minPos = W.candidateCount;
        }
        W.candidates[W.candidateCount++] = f;
    }
    return f;
}

bool pholmepaLink(PholmEpaFace* f, int i, PholmEpaFace* g, int j) {
    f->adj[i] = g;
    f->adjEdge[i] = j;
    g->adj[j] = f;
    g->adjEdge[j] = i;
    return f->v[i] == g->v[(j + 1) % 3] && f->v[(i + 1) % 3] == g->v[j];
}

// The flood fill across the neighbour links: faces that see w become
// obsolete, and the edges where a seen face meets an unseen one are listed
// in order around the border. False when the list runs full.
bool pholmepaSilhouette(PholmEpaWork& W, PholmEpaFace* f, int edge, const QoSimdVec& w) {
    if (f->obsolete)
        return true;
    if (PholmDot3(w, PholmLoad(f->normal)) <= f->offset) {
        if (W.horizonCount >= kPholmEpaMaxHorizon)
            return false;
        W.horizon[W.horizonCount++] = {f, edge};
        return true;
    }
    f->obsolete = 1;
    const int e1 = (edge + 1) % 3, e2 = (edge + 2) % 3;
    return pholmepaSilhouette(W, f->adj[e1], f->adjEdge[e1], w) &&
           pholmepaSilhouette(W, f->adj[e2], f->adjEdge[e2], w);
}

// Whether vertices 0 to 3 make a tetrahedron that the expansion can start
// from: not flat, and holding the origin (rounding aside). Orders vertices 1
// and 2 so that the faces made from them turn their normals outwards.
bool pholmepaStartIsSound(PholmEpaWork& W) {
    const QoSimdVec w0 = PholmLoad(W.w[0]);
    const QoSimdVec e[3] = {PholmLoad(W.w[1]) - w0, PholmLoad(W.w[2]) - w0, PholmLoad(W.w[3]) - w0};
    float size2 = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float l2 = PholmLengthSq3(PholmLoad(W.w[i]));
        size2 = l2 > size2 ? l2 : size2;
    }
    for (const QoSimdVec& edge : e) {
        const float l2 = PholmLengthSq3(edge);
        size2 = l2 > size2 ? l2 : size2;
    }
    const float size = std::sqrt(size2);
    const float volume = pholmdistDet(e[0], e[1], e[2]);
    if (!(std::fabs(volume) > kPholmEpaFlat * size2 * size))
        return false;
    if (volume > 0.0f) {  // vertex 3 is in front of face (0, 1, 2)
        const PholmVec w = W.w[1], a = W.a[1], b = W.b[1];
        pholmepaCopyVertex(W, 1, 2);
        W.w[2] = w;
        W.a[2] = a;
        W.b[2] = b;
    }
    static const int kFaces[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    for (const auto& f : kFaces) {
        const QoSimdVec p = PholmLoad(W.w[f[0]]);
        const QoSimdVec n =
            PholmNormalize3(PholmCross(PholmLoad(W.w[f[1]]) - p, PholmLoad(W.w[f[2]]) - p));
        if (!(PholmDot3(n, p) >= -kPholmEpaOutside * size))
            return false;
    }
    return true;
}

// A tetrahedron of support points along fixed directions, for when the
// simplex gives none that is sound: the directions to alternate corners of a
// cube, and if those do not hold the origin, to the other four.
bool pholmepaStartFixed(PholmEpaWork& W, const PholmDistFrame& frame, const ConvexGeom* shapeA,
                        const ConvexGeom* shapeB, int32_t* hintA, int32_t* hintB) {
    static const PholmVec kCorners[2][4] = {
        {{1, 1, 1, 0}, {-1, -1, 1, 0}, {-1, 1, -1, 0}, {1, -1, -1, 0}},
        {{-1, -1, -1, 0}, {1, 1, -1, 0}, {1, -1, 1, 0}, {-1, 1, 1, 0}},
    };
    for (const auto& set : kCorners) {
        W.vertexCount = 0;
        for (const PholmVec& d : set)
            pholmepaAddSupport(W, frame, shapeA, shapeB, PholmLoad(d), hintA, hintB);
        if (pholmepaStartIsSound(W))
            return true;
    }
    return false;
}

// Sets up the tetrahedron around the origin from the simplex's vertices;
// false when none can be made.
bool pholmepaStart(PholmEpaWork& W, const PholmDistFrame& frame, const ConvexGeom* shapeA,
                   const ConvexGeom* shapeB, int32_t* hintA, int32_t* hintB) {
    auto vtx = [&W](int i) { return W.w[i]; };
    auto add = [&](const QoSimdVec& dir) {
        return pholmepaAddSupport(W, frame, shapeA, shapeB, dir, hintA, hintB);
    };
    switch (W.vertexCount) {
        case 2: {
            const QoSimdVec d = PholmNormalize3(PholmLoad(W.w[1]) - PholmLoad(W.w[0]));
            const PholmVec ad = PholmVecAbs(PholmStore(d));
            QoSimdVec e = QoSimdVec::UnitZ;
            if (ad.x <= ad.y && ad.x <= ad.z)
                e = QoSimdVec::UnitX;
            else if (ad.y <= ad.z)
                e = QoSimdVec::UnitY;
            const QoSimdVec p1 = PholmCross(d, e);
            const PholmVec dv = PholmStore(d);
            const QoQuat q = {1.2247449f * dv.x, 1.2247449f * dv.y, 1.2247449f * dv.z, 0.5f};
            QoMtx r;
            QoQuatToMtx(&q, &r);
            const QoSimdMtx rm = PholmLoadMtx(r);
            const QoSimdVec p2 = PholmRotate(rm, p1);
            const QoSimdVec p3 = PholmRotate(rm, p2);
            if (add(p1) < 0 || add(p2) < 0 || add(p3) < 0)
                return false;
            if (PholmOriginInTetrahedron(vtx(0), vtx(2), vtx(3), vtx(4)))
                pholmepaCopyVertex(W, 1, 4);
            else if (PholmOriginInTetrahedron(vtx(1), vtx(2), vtx(3), vtx(4)))
                pholmepaCopyVertex(W, 0, 4);
            else
                return false;
            W.vertexCount = 4;
            return true;
        }
        case 3: {
            const QoSimdVec w0 = PholmLoad(W.w[0]);
            const QoSimdVec n = PholmCross(PholmLoad(W.w[1]) - w0, PholmLoad(W.w[2]) - w0);
            if (add(n) < 0 || add(n.Negated()) < 0)
                return false;
            if (PholmOriginInTetrahedron(vtx(0), vtx(1), vtx(2), vtx(4)))
                pholmepaCopyVertex(W, 3, 4);
            else if (!PholmOriginInTetrahedron(vtx(0), vtx(1), vtx(2), vtx(3)))
                return false;
            W.vertexCount = 4;
            return true;
        }
        case 4:
            return PholmOriginInTetrahedron(vtx(0), vtx(1), vtx(2), vtx(3));
        default:
            return false;
    }
}

}  // namespace

// ---- PholmSimplex -----------------------------------------------------------

void PholmSimplex::Init() {
    Reset(-1, -1);
    v.w = 1.0f;
}

void PholmSimplex::Reset(int32_t hintOfA, int32_t hintOfB) {
    v = {0.0f, 1.0f, 0.0f, 0.0f};
    Clear();
    hintA = hintOfA;
    hintB = hintOfB;
}

void PholmSimplex::Clear() {
    count = 0;
    for (int i = 0; i < 4; ++i)
        order[i] = i;
}

void PholmSimplex::SetVertex(int slot, const PholmVec& point, const PholmVec& onA,
                             const PholmVec& onB, int32_t idA, int32_t idB) {
    w[slot] = point;
    a[slot] = onA;
    b[slot] = onB;
    featureA[slot] = idA;
    featureB[slot] = idB;
}

void PholmSimplex::Keep(int n, int slot0, int slot1, int slot2) {
    const int chosen[3] = {slot0, slot1, slot2};
    int out[4];
    int k = 0;
    for (int i = 0; i < n && i < 3; ++i)
        out[k++] = chosen[i];
    for (int i = 0; i < 4 && k < 4; ++i) {
        bool taken = false;
        for (int j = 0; j < n && j < 3; ++j)
            taken = taken || chosen[j] == order[i];
        if (!taken)
            out[k++] = order[i];
    }
    for (int i = 0; i < 4; ++i)
        order[i] = out[i];
    count = n;
}

bool PholmSimplex::HasVertex(const PholmVec& point) const {
    const QoSimdVec p = PholmLoad(point);
    for (int i = 0; i < count; ++i)
        if (PholmLengthSq3(PholmLoad(w[order[i]]) - p) <= kPholmDistDuplicate)
            return true;
    return false;
}

void PholmSimplex::ClosestPoints(PholmVec* onA, PholmVec* onB) const {
    if (count < 1 || count > 3)
        return;
    if (count == 1) {
        *onA = a[order[0]];
        *onB = b[order[0]];
        return;
    }
    QoSimdVec pa, pb;
    if (count == 2) {
        const float t = w[order[1]].w;
        const QoSimdVec s0 = pholmdistSplat(1.0f - t), s1 = pholmdistSplat(t);
        pa = PholmLoad(a[order[0]]) * s0 + PholmLoad(a[order[1]]) * s1;
        pb = PholmLoad(b[order[0]]) * s0 + PholmLoad(b[order[1]]) * s1;
    } else {
        pa = pb = QoSimdVec::Zero();
        for (int i = 0; i < 3; ++i) {
            const QoSimdVec s = pholmdistSplat(w[order[i]].w);
            pa += PholmLoad(a[order[i]]) * s;
            pb += PholmLoad(b[order[i]]) * s;
        }
    }
    *onA = PholmStore(pa);
    *onB = PholmStore(pb);
}

void PholmSimplex::GetFeatureIds(int32_t idsA[3], int32_t idsB[3]) const {
    for (int i = 0; i < 3; ++i) {
        idsA[i] = i < count ? featureA[order[i]] : -1;
        idsB[i] = i < count ? featureB[order[i]] : -1;
    }
}

// ---- The routines -----------------------------------------------------------

int PholmTriangleClosestPoint(const PholmVec& a, const PholmVec& b, const PholmVec& c,
                              PholmVec* nearest, PholmVec* weights) {
    QoSimdVec p;
    float wt[3] = {0.0f, 0.0f, 0.0f};
    const int code = pholmdistTriangle(PholmLoad(a), PholmLoad(b), PholmLoad(c), &p, wt);
    *nearest = PholmStore(p);
    if (code == kPholmTriEdgeAB) {
        weights->y = wt[1];
    } else if (code == kPholmTriEdgeBC || code == kPholmTriEdgeAC) {
        weights->z = wt[2];
    } else if (code == kPholmTriFace) {
        weights->x = wt[0];
        weights->y = wt[1];
        weights->z = wt[2];
    }
    return code;
}

float PholmConvexDistance(const QoMtx& relative, const ConvexGeom* shapeA, const ConvexGeom* shapeB,
                          PholmSimplex* simplex, float limit) {
    const PholmDistFrame frame(relative);
    const auto supportA = [shapeA](const QoSimdVec& dir, int32_t* hint) {
        return pholmdistSupportA(shapeA, dir, hint);
    };
    return pholmdistRun(frame, supportA, shapeB, simplex, limit);
}

float PholmPointConvexDistance(const PholmVec& point, const ConvexGeom* shape,
                               PholmSimplex* simplex, float limit) {
    // The point is the first shape, in world space; the shape is placed by its
    // own matrix.
    const PholmDistFrame frame(*shape->matrix);
    const QoSimdVec p = PholmLoad(point);
    const auto supportPoint = [p](const QoSimdVec&, int32_t*) { return p; };
    return pholmdistRun(frame, supportPoint, shape, simplex, limit);
}

bool PholmOriginInTetrahedron(const PholmVec& p0, const PholmVec& p1, const PholmVec& p2,
                              const PholmVec& p3) {
    const QoSimdVec v0 = PholmLoad(p0), v1 = PholmLoad(p1), v2 = PholmLoad(p2), v3 = PholmLoad(p3);
    const QoSimdVec* faces[4][4] = {
        {&v0, &v1, &v2, &v3}, {&v0, &v2, &v3, &v1}, {&v0, &v3, &v1, &v2}, {&v1, &v3, &v2, &v0}};
    for (const auto& f : faces) {
        const QoSimdVec n = PholmCross(*f[1] - *f[0], *f[2] - *f[0]);
        const bool face = PholmDot3(n, *f[0]) > 0.0f;
        const bool opposite = PholmDot3(n, *f[3]) > 0.0f;
        if (face == opposite)
            return false;
    }
    return true;
}

bool PholmPenetrationDepth(const QoMtx& relative, const ConvexGeom* shapeA,
                           const ConvexGeom* shapeB, PholmSimplex* simplex, PholmVec* penetration,
                           PholmVec* pointA, PholmVec* pointB) {
    PholmEpaWork& W = g_pholmEpa;
    if (W.busy)
        return false;
    const PholmEpaEntry entry(W);
    W.horizonCount = 0;

    const int n = simplex->count < 4 ? simplex->count : 4;
    for (int i = 0; i < n; ++i) {
        const int slot = simplex->order[i];
        W.w[i] = simplex->w[slot];
        W.w[i].w = 1.0f;
        W.a[i] = simplex->a[slot];
        W.b[i] = simplex->b[slot];
    }
    W.vertexCount = n;

    const PholmDistFrame frame(relative);
    int32_t hintA = simplex->hintA, hintB = simplex->hintB;
    // The simplex's own tetrahedron when it is sound, else one from fixed
    // directions: a simplex that ended on a face passing next to the origin
    // gives a start whose faces lead the expansion astray.
    PholmEpaFace* start[4] = {};
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool made =
            attempt == 0
                ? pholmepaStart(W, frame, shapeA, shapeB, &hintA, &hintB) && pholmepaStartIsSound(W)
                : pholmepaStartFixed(W, frame, shapeA, shapeB, &hintA, &hintB);
        if (!made)
            continue;
        W.faceCount = 0;
        W.candidateCount = 0;
        W.minDist2 = kPholmFloatMax;
        W.minPos = 0;
        start[0] = pholmepaMakeFace(W, 0, 1, 2, 0.0f, kPholmFloatMax);
        start[1] = pholmepaMakeFace(W, 0, 3, 1, 0.0f, kPholmFloatMax);
        start[2] = pholmepaMakeFace(W, 0, 2, 3, 0.0f, kPholmFloatMax);
        start[3] = pholmepaMakeFace(W, 1, 3, 2, 0.0f, kPholmFloatMax);
        if (W.candidateCount > 0 && start[0] && start[1] && start[2] && start[3])
            break;
        start[0] = nullptr;
    }
    if (!start[0])
        return false;
    PholmEpaFace* const f1 = start[0];
    PholmEpaFace* const f2 = start[1];
    PholmEpaFace* const f3 = start[2];
    PholmEpaFace* const f4 = start[3];
    pholmepaLink(f1, 0, f2, 2);
    pholmepaLink(f1, 1, f4, 2);
    pholmepaLink(f1, 2, f3, 0);
    pholmepaLink(f2, 0, f3, 2);
    pholmepaLink(f2, 1, f4, 0);
    pholmepaLink(f3, 1, f4, 1);

    float upper = kPholmFloatMax;
    PholmEpaFace* f = nullptr;  // the last face taken that was still on the polytope
    do {
        PholmEpaFace* taken = W.candidates[W.minPos];
        W.candidates[W.minPos] = W.candidates[--W.candidateCount];
        pholmepaRescanMin(W);
        if (taken->obsolete)
            continue;
        f = taken;
        // Outwards along the face's normal: the support point's distance
        // along it bounds the depth from above.
        const QoSimdVec dir = PholmLoad(f->normal);
        const int k = pholmepaAddSupport(W, frame, shapeA, shapeB, dir, &hintA, &hintB);
        if (k < 0)
            break;
        const QoSimdVec wk = PholmLoad(W.w[k]);
        const float along = PholmDot3(wk, dir);
        const float bound = along > 0.0f ? along * along : 0.0f;
        upper = bound < upper ? bound : upper;
        if (kPholmEpaConverged * f->dist2 >= upper)
            break;
        if (PholmVecEqual3(W.w[k], W.w[f->v[0]]) || PholmVecEqual3(W.w[k], W.w[f->v[1]]) ||
            PholmVecEqual3(W.w[k], W.w[f->v[2]]))
            break;
        W.horizonCount = 0;
        f->obsolete = 1;
        bool closed = true;
        for (int e = 0; e < 3 && closed; ++e)
            closed = pholmepaSilhouette(W, f->adj[e], f->adjEdge[e], wk);
        if (!closed)
            break;
        if (W.horizonCount == 0)
            return false;
        PholmEpaFace* first = nullptr;
        PholmEpaFace* last = nullptr;
        bool made = true;
        for (int i = 0; i < W.horizonCount && made; ++i) {
            PholmEpaFace* g = W.horizon[i].face;
            const int e = W.horizon[i].edge;
            PholmEpaFace* nf = pholmepaMakeFace(W, g->v[(e + 1) % 3], g->v[e], k, f->dist2, upper);
            made = nf && pholmepaLink(nf, 0, g, e) && (!last || pholmepaLink(nf, 2, last, 1));
            if (!first)
                first = nf;
            last = nf;
        }
        if (!made)
            break;
        pholmepaLink(first, 2, last, 1);
    } while (W.candidateCount > 0 && upper >= W.minDist2);

    // The origin on the boundary: no depth to push the shapes apart by.
    if (!(f->dist2 > 0.0f))
        return false;
    const int i0 = f->v[0], i1 = f->v[1], i2 = f->v[2];
    const QoSimdVec s = pholmdistSplat(f->s), t = pholmdistSplat(f->t);
    const QoSimdVec d = pholmdistSplat(f->det);
    const QoSimdVec a0 = PholmLoad(W.a[i0]), b0 = PholmLoad(W.b[i0]);
    const QoSimdVec pa = a0 + (s * (PholmLoad(W.a[i1]) - a0) + t * (PholmLoad(W.a[i2]) - a0)) / d;
    const QoSimdVec pb = b0 + (s * (PholmLoad(W.b[i1]) - b0) + t * (PholmLoad(W.b[i2]) - b0)) / d;
    *penetration = f->point;
    *pointA = PholmStore(QoSimdVec(_mm_and_ps(pa.v, QoSimdVec::MaskXYZ.v)));
    *pointB = PholmStore(QoSimdVec(_mm_and_ps(pb.v, QoSimdVec::MaskXYZ.v)));
    return true;
}
