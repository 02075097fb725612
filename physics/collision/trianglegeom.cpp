/*
 * Answers ray, sweep, closest-point and contact queries for one triangle whose corners are already
 * in world space. SweepTest and the ellipsoid path of CastTest share trigeomSweep, which moves a
 * sphere to the triangle's plane, picks the face, edge or corner nearest to it there and solves
 * for the time of contact. Ray and sweep tests take hit->distance as the limit to beat and leave
 * the record alone on a miss. For contacts, FillShapeRecord describes the face and AcceptsNormal
 * corrects normals by the edge bits. The bounds are stored, so they have to be renewed when a
 * corner changes.
 */
#include "physics/collision/trianglegeom.h"

#include "physics/collision/ellipsoidgeom.h"
#include "physics/collision/geomlist.h"
#include "physics/collision/pholmsettings.h"

#include <cmath>

namespace {

constexpr float kTrigeomEpsilon = 1.1920929e-7f;
// A sweep must approach the face by more than this cosine.
constexpr float kTrigeomApproach = -0.0001f;
// A contact normal crosses an edge when its in-plane part points across it
// by more than this cosine.
constexpr float kTrigeomEdgeCross = -0.001f;

struct TrigeomV3 {
    float x, y, z;
};

inline TrigeomV3 trigeomLoad(const PholmVec& v) { return {v.x, v.y, v.z}; }
inline PholmVec trigeomPoint(const TrigeomV3& v) { return {v.x, v.y, v.z, 1.0f}; }
inline TrigeomV3 trigeomSub(const TrigeomV3& a, const TrigeomV3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline TrigeomV3 trigeomAdd(const TrigeomV3& a, const TrigeomV3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline TrigeomV3 trigeomScale(const TrigeomV3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float trigeomDot(const TrigeomV3& a, const TrigeomV3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline TrigeomV3 trigeomCross(const TrigeomV3& a, const TrigeomV3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// v / |v|; a zero vector stays zero.
inline TrigeomV3 trigeomUnit(const TrigeomV3& v) {
    const float len = std::sqrt(trigeomDot(v, v));
    return len > 0.0f ? trigeomScale(v, 1.0f / len) : TrigeomV3{0.0f, 0.0f, 0.0f};
}

// The earlier root of a t^2 + b t + c = 0, or -3.4028235e38 when there is no
// real root or a is 0.
float trigeomEarlierRoot(float a, float b, float c) {
    // Both callers pass a squared length as a, so it is not negative and the minus sign gives the
    // earlier root. A sphere of radius 3 heading straight for a point 5 away at unit speed has a =
    // 1, b = -10, c = 16, and so the root 2.
    const float disc = b * b - 4.0f * a * c;
    if (a == 0.0f || disc < 0.0f)
        return -kPholmFloatMax;
    return (-b - std::sqrt(disc)) / (2.0f * a);
}

// The sphere against the line through p0 and p1.
float trigeomEdgeTime(const TrigeomV3& s, const TrigeomV3& d, const TrigeomV3& p0,
                      const TrigeomV3& p1, float r) {
    const TrigeomV3 e = trigeomSub(p1, p0);
    // Crossing with e multiplies the distance from the line by |e|, which is why r * r is scaled
    // by e.e instead of dividing. A sweep parallel to the edge makes de zero, and the root
    // function reports no contact.
    const TrigeomV3 me = trigeomCross(trigeomSub(s, p0), e);
    const TrigeomV3 de = trigeomCross(d, e);
    return trigeomEarlierRoot(trigeomDot(de, de), 2.0f * trigeomDot(me, de),
                              trigeomDot(me, me) - r * r * trigeomDot(e, e));
}

// The sphere against a point.
float trigeomVertexTime(const TrigeomV3& s, const TrigeomV3& d, const TrigeomV3& v, float r) {
    const TrigeomV3 m = trigeomSub(s, v);
    return trigeomEarlierRoot(trigeomDot(d, d), 2.0f * trigeomDot(d, m), trigeomDot(m, m) - r * r);
}

// The point of segment p0-p1 nearest q.
TrigeomV3 trigeomNearestOnSegment(const TrigeomV3& q, const TrigeomV3& p0, const TrigeomV3& p1) {
    const TrigeomV3 e = trigeomSub(p1, p0);
    const float ee = trigeomDot(e, e);
    // An edge of zero length falls back to p0 instead of dividing by 0.
    float t = ee > 0.0f ? trigeomDot(trigeomSub(q, p0), e) / ee : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return trigeomAdd(p0, trigeomScale(e, t));
}

struct TrigeomSweepHit {
    float time;
    TrigeomV3 point;
    TrigeomV3 normal;  // unit
};

// A sphere of radius r from s along d against the triangle (a, b, c); true
// with the contact when it is nearer than `best`.
bool trigeomSweep(const TrigeomV3& a, const TrigeomV3& b, const TrigeomV3& c, const TrigeomV3& s,
                  const TrigeomV3& d, float r, int32_t flags, float best, TrigeomSweepHit* out) {
    const TrigeomV3 e1 = trigeomSub(b, a), e2 = trigeomSub(c, a);
    const TrigeomV3 n = trigeomUnit(trigeomCross(e1, e2));
    // After trigeomUnit the normal has length 1 or 0, so this turns away triangles without area.
    if (trigeomDot(n, n) < kTrigeomEpsilon)
        return false;
    const float length = std::sqrt(trigeomDot(d, d));
    const float dn = trigeomDot(d, n);
    // This also catches a zero direction, so the divisions by length and by dn below have non-zero
    // divisors.
    if (dn == 0.0f)
        return false;
    if (!(flags & kPholmQueryTwoSided) && dn / length >= kTrigeomApproach)
        return false;
    // Signed height of the start over the plane. A start behind it is refused even for a two-sided
    // query, which lifts only the direction test above.
    const float m = trigeomDot(n, trigeomSub(s, a));
    if (m < 0.0f)
        return false;
    // Times count in multiples of d, not in distance: from height 5 with radius 1 and d = (0, -2,
    // 0), tp is 4 / 2 = 2. The triangle lies in its plane, so an approaching sphere cannot touch
    // it before tp, and a limit at or below tp ends the test.
    const float tp = (m - r) / std::fabs(dn);
    if (best <= tp)
        return false;
    // A negative tp means the sphere already cuts the plane, so it is classified where it starts.
    const TrigeomV3 p = trigeomAdd(s, trigeomScale(d, tp > 0.0f ? tp : 0.0f));

    // The Voronoi region of p.
    enum { kFace, kVertex, kEdge } region = kFace;
    TrigeomV3 v0 = a, v1 = a;
    const TrigeomV3 pa = trigeomSub(p, a), pb = trigeomSub(p, b), pc = trigeomSub(p, c);
    // The centre needs no projection onto the plane, because its part along n drops out of dot
    // products with e1 and e2. For in-plane corners a = (0, 0), b = (1, 0), c = (0, 1) and p =
    // (0.5, -1), d1 = 0.5, d2 = -1, d3 = -0.5 and d4 = -1; the edge test gives -1 and selects a-b.
    const float d1 = trigeomDot(e1, pa), d2 = trigeomDot(e2, pa);
    const float d3 = trigeomDot(e1, pb), d4 = trigeomDot(e2, pb);
    const float d5 = trigeomDot(e1, pc), d6 = trigeomDot(e2, pc);
    if (d1 <= 0.0f && d2 <= 0.0f) {
        region = kVertex;
        v0 = a;
    } else if (d3 >= 0.0f && d3 >= d4) {
        region = kVertex;
        v0 = b;
    } else if (d1 * d4 - d3 * d2 <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        region = kEdge;
        v0 = a;
        v1 = b;
    } else if (d6 >= 0.0f && d6 >= d5) {
        region = kVertex;
        v0 = c;
    } else if (d5 * d2 - d1 * d6 <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        region = kEdge;
        v0 = a;
        v1 = c;
    } else if (d3 * d6 - d5 * d4 <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f) {
        region = kEdge;
        v0 = b;
        v1 = c;
    }

    // Outside the face the sphere reaches the plane beside the triangle, so the time is solved
    // again for the chosen corner or edge, and there may be no contact.
    float time = tp;
    if (region == kVertex)
        time = trigeomVertexTime(s, d, v0, r);
    else if (region == kEdge)
        time = trigeomEdgeTime(s, d, v0, v1, r);
    if (time == -kPholmFloatMax)
        return false;
    const TrigeomV3 q = trigeomAdd(s, trigeomScale(d, time > 0.0f ? time : 0.0f));
    TrigeomV3 point, normal;
    float separation;
    if (region == kFace) {
        point = trigeomSub(q, trigeomScale(n, r));
        normal = n;
        separation = m;
    } else {
        point = region == kVertex ? v0 : trigeomNearestOnSegment(q, v0, v1);
        normal = trigeomSub(q, point);
        separation = std::sqrt(trigeomDot(normal, normal));
    }
    // A negative time is either an overlap at the start or a contact already left behind; the
    // radius tells them apart. With radius 1 and separation 0.4 the sphere overlaps and hits at 0,
    // while separation 1.5 is a miss.
    if (time < 0.0f) {
        if (r < separation || (flags & kPholmQueryIgnoreInside))
            return false;
        time = 0.0f;
    }
    // A sphere moving away from the contact is refused, which lets an overlapping one leave.
    // Nothing is written to out before this last test.
    if (time >= best || trigeomDot(d, normal) > 0.0f)
        return false;
    out->time = time;
    out->point = point;
    out->normal = trigeomUnit(normal);
    return true;
}

void trigeomFillHit(TriangleGeom* t, const TrigeomSweepHit& s, PholmRayHit* hit) {
    hit->SetShape(t, s.time);
    hit->point = trigeomPoint(s.point);
    hit->normal = trigeomPoint(s.normal);
}

}  // namespace

TriangleGeom::TriangleGeom()
    : ConvexGeom(kPholmGeomTriangle),
      edgeBits(0),
      owner(nullptr),
      a{0.0f, 0.0f, 0.0f, 1.0f},
      b{0.0f, 0.0f, 0.0f, 1.0f},
      c{0.0f, 0.0f, 0.0f, 1.0f},
      boundsMin{0.0f, 0.0f, 0.0f, 1.0f},
      boundsMax{0.0f, 0.0f, 0.0f, 1.0f} {}

void TriangleGeom::SetVertices(const PholmVec& pa, const PholmVec& pb, const PholmVec& pc) {
    // The box from the registers, not from the corners just stored.
    const QoSimdVec va = PholmLoad(pa).WithW1(), vb = PholmLoad(pb).WithW1(),
                    vc = PholmLoad(pc).WithW1();
    a = PholmStore(va);
    b = PholmStore(vb);
    c = PholmStore(vc);
    boundsMin = PholmStore(QoSimdVec::Min(QoSimdVec::Min(va, vb), vc));
    boundsMax = PholmStore(QoSimdVec::Max(QoSimdVec::Max(va, vb), vc));
}

void TriangleGeom::SetVerticesThroughMatrix(const PholmVec& pa, const PholmVec& pb,
                                            const PholmVec& pc, const QoMtx& m) {
    const QoSimdMtx t = PholmLoadMtx(m);
    a = PholmStorePoint(PholmTransform(t, PholmLoad(pa)));
    b = PholmStorePoint(PholmTransform(t, PholmLoad(pb)));
    c = PholmStorePoint(PholmTransform(t, PholmLoad(pc)));
    UpdateBounds();
}

// Has to be called after writing a, b or c directly, since GetBounds returns the stored box.
void TriangleGeom::UpdateBounds() {
    const QoSimdVec va = PholmLoad(a), vb = PholmLoad(b), vc = PholmLoad(c);
    boundsMin = PholmStorePoint(QoSimdVec::Min(QoSimdVec::Min(va, vb), vc));
    boundsMax = PholmStorePoint(QoSimdVec::Max(QoSimdVec::Max(va, vb), vc));
}

// The length of the result is twice the triangle's area, so callers that need a direction of
// length 1 have to normalise it.
void TriangleGeom::GetFaceNormal(PholmVec* out) const {
    const TrigeomV3 ta = trigeomLoad(a);
    const TrigeomV3 n =
        trigeomCross(trigeomSub(trigeomLoad(b), ta), trigeomSub(trigeomLoad(c), ta));
    *out = {n.x, n.y, n.z, 0.0f};
}

Geom* TriangleGeom::Clone() const { return new TriangleGeom(*this); }

bool TriangleGeom::RayTest(const PholmRayQuery& query, PholmRayHit* hit) {
    const TrigeomV3 ta = trigeomLoad(a);
    const TrigeomV3 e1 = trigeomSub(trigeomLoad(b), ta), e2 = trigeomSub(trigeomLoad(c), ta);
    const TrigeomV3 n = trigeomCross(e1, e2);
    const TrigeomV3 dir = trigeomLoad(query.direction);
    // Everything below is divided by this signed value, so front and back hits use the same
    // formulas. It is 0 for a parallel ray and for a triangle without area.
    const float d = trigeomDot(dir, n);
    if (d == 0.0f || (d > 0.0f && !(query.flags & kPholmQueryTwoSided)))
        return false;
    const TrigeomV3 s = trigeomSub(trigeomLoad(query.start), ta);
    const float t = -trigeomDot(n, s) / d;
    // Written as a negated range test so that NaN counts as a miss, as in the two weight tests
    // below.
    if (!(t >= 0.0f && t < hit->distance))
        return false;
    // Solves start + t * dir = a + u * e1 + w * e2, where u is the weight of corner b and w that
    // of corner c. Both are at least 0 and add up to at most 1 inside the triangle.
    const TrigeomV3 q = trigeomCross(dir, s);
    const float u = trigeomDot(q, e2) / d;
    if (!(u >= 0.0f && u <= 1.0f))
        return false;
    const float w = -trigeomDot(e1, q) / d;
    if (!(w >= 0.0f && u + w <= 1.0f))
        return false;
    hit->SetShape(this, t);
    // The normal stays on the front side even when a two-sided ray hits from behind.
    hit->normal = trigeomPoint(trigeomUnit(n));
    hit->point = trigeomPoint(trigeomAdd(trigeomLoad(query.start), trigeomScale(dir, t)));
    return true;
}

bool TriangleGeom::SweepTest(const PholmRayQuery& query, PholmRayHit* hit) {
    TrigeomSweepHit s;
    if (!trigeomSweep(trigeomLoad(a), trigeomLoad(b), trigeomLoad(c), trigeomLoad(query.start),
                      trigeomLoad(query.direction), query.radius, query.flags, hit->distance, &s))
        return false;
    trigeomFillHit(this, s, hit);
    return true;
}

bool TriangleGeom::CastTest(const PholmRayQuery& query, PholmRayHit* hit) {
    const TrigeomV3 ta = trigeomLoad(a);
    const TrigeomV3 n =
        trigeomCross(trigeomSub(trigeomLoad(b), ta), trigeomSub(trigeomLoad(c), ta));
    const TrigeomV3 dir = trigeomLoad(query.direction);
    if (!(query.flags & kPholmQueryTwoSided) && trigeomDot(dir, n) >= kTrigeomEpsilon)
        return false;
    Geom* moving = query.shape;
    if (moving && moving->kind == kPholmGeomEllipsoid) {
        const auto* e = static_cast<const EllipsoidGeom*>(moving);
        // Only the x and y radii are read, and the squeeze runs along world y whatever the
        // ellipsoid's rotation. A y radius that is not positive cannot give k, so such a shape
        // takes the general path below.
        const float ra = e->radii.x, rb = e->radii.y;
        if (rb > 0.0f) {
            // Squeezed along y by k the ellipsoid is a sphere of radius a.
            const float k = ra / rb;
            const auto squeeze = [k](const PholmVec& v) { return TrigeomV3{v.x, v.y * k, v.z}; };
            // The sweep starts from the moving shape's own position, not from query.start. Scaling
            // is linear, so the time found in squeezed space holds unchanged in the world.
            const float* t = moving->matrix->m[3];
            TrigeomSweepHit s;
            if (!trigeomSweep(squeeze(a), squeeze(b), squeeze(c), TrigeomV3{t[0], t[1] * k, t[2]},
                              squeeze(query.direction), ra, 3, hit->distance, &s))
                return false;
            // Points go back by dividing y by k, but normals by multiplying, so that they stay
            // perpendicular to the surface. With k = 0.5, the squeezed normal (0.6, 0.8, 0)
            // becomes (0.6, 0.4, 0), about (0.832, 0.555, 0) after normalising.
            s.point.y /= k;
            s.normal = trigeomUnit(TrigeomV3{s.normal.x, s.normal.y * k, s.normal.z});
            trigeomFillHit(this, s, hit);
            return true;
        }
    }
    return Geom::CastTest(query, hit);
}

void TriangleGeom::GetBounds(PholmVec* min, PholmVec* max) const {
    *min = boundsMin;
    *max = boundsMax;
}

float TriangleGeom::ClosestPoint(const PholmVec& point, PholmVec* closest, float) const {
    const QoSimdVec x = PholmLoad(point);
    PholmVec nearest, weights;
    // The corners are shifted so that the query point is the origin. The nearest point found is
    // then the offset itself, and its squared length is the result: 3 above the face gives 9.
    PholmTriangleClosestPoint(PholmStore(PholmLoad(a) - x), PholmStore(PholmLoad(b) - x),
                              PholmStore(PholmLoad(c) - x), &nearest, &weights);
    const QoSimdVec q = PholmLoad(nearest);
    *closest = PholmStorePoint(x + q);
    return PholmLengthSq3(q);
}

float TriangleGeom::GetMargin() const { return g_pholmSettings.triangleMargin; }

void TriangleGeom::Support(const PholmVec& direction, PholmVec* point, int32_t* cache) const {
    const TrigeomV3 d = trigeomLoad(direction);
    const float da = trigeomDot(d, trigeomLoad(a)), db = trigeomDot(d, trigeomLoad(b)),
                dc = trigeomDot(d, trigeomLoad(c));
    int best = 0;
    float top = da;
    // The >= here and below lets the later corner win a tie: with da = db = 1 and dc = 0 the
    // result is corner 1.
    if (db >= top) {
        best = 1;
        top = db;
    }
    if (dc >= top)
        best = 2;
    const PholmVec& corner = best == 0 ? a : (best == 1 ? b : c);
    *point = {corner.x, corner.y, corner.z, 1.0f};
    if (cache)
        *cache = best;
}

void TriangleGeom::FillShapeRecord(const PholmVec&, int32_t*, PholmContactFeature* record) {
    record->shape = this;
    record->material = static_cast<uint8_t>(material);
    record->margin = GetMargin();
    record->featureId = static_cast<uint16_t>(userId);
    record->flip = 1;
    // The low three bits and the next three are stored apart: edge bits 43 (101011 in binary) give
    // innerEdges 3 and furtherEdges 5.
    record->innerEdges = edgeBits & 7;
    record->furtherEdges = (edgeBits >> 3) & 7;
    const TrigeomV3 ta = trigeomLoad(a);
    // The cross product is taken in the opposite order to GetFaceNormal, which makes it point away
    // from the front side.
    const TrigeomV3 inward =
        trigeomUnit(trigeomCross(trigeomSub(trigeomLoad(c), ta), trigeomSub(trigeomLoad(b), ta)));
    record->faceNormal = trigeomPoint(inward);
    // This mode copies the record's referencePoint, so the caller must have filled that in
    // beforehand.
    if (g_pholmSettings.clothSinglePoint) {
        record->vertexCount = 1;
        record->vertices[0] = record->referencePoint;
        return;
    }
    record->vertexCount = 3;
    record->vertices[0] = a;
    record->vertices[1] = b;
    record->vertices[2] = c;
}

bool TriangleGeom::AcceptsNormal(PholmVec* normal, int flip) {
    const TrigeomV3 corners[3] = {trigeomLoad(a), trigeomLoad(b), trigeomLoad(c)};
    const TrigeomV3 n = trigeomUnit(
        trigeomCross(trigeomSub(corners[1], corners[0]), trigeomSub(corners[2], corners[0])));
    const TrigeomV3 cn = trigeomLoad(*normal);
    // Without flip an accepted normal points against the face normal, with flip along it; the
    // replacement normal at the end keeps to the same signs.
    const float along = trigeomDot(cn, n);
    if ((flip ? -along : along) > 0.0f)
        return false;
    // What remains is the in-plane direction. For a contact normal straight along n it is zero, so
    // no edge passes the threshold and the normal is kept.
    const TrigeomV3 p = trigeomUnit(trigeomSub(cn, trigeomScale(n, along)));
    float best = -kPholmFloatMax;
    int edge = -1;
    for (int i = 0; i < 3; ++i) {
        const TrigeomV3 e = trigeomSub(corners[(i + 1) % 3], corners[i]);
        // The cross product e x n points out of the triangle, so a negative value means p runs
        // inwards over that edge. Among the edges below the threshold the value nearest 0 wins:
        // for corners (0, 0), (1, 0), (0, 1) and p = (0.2, 0.98) the values are about -0.98, 0.83
        // and -0.2, so edge 2 is chosen.
        const float cross = trigeomDot(trigeomUnit(trigeomCross(e, n)), p);
        if (cross < kTrigeomEdgeCross && cross > best) {
            best = cross;
            edge = i;
        }
    }
    // Only an edge marked as inner changes the normal; an outer edge keeps its slanted one.
    // Triangles fresh from AddTriangle have no bits set, so their normals pass unchanged until a
    // maker sets some.
    if (edge < 0 || !(edgeBits & (1u << edge)))
        return true;
    *normal = trigeomPoint(flip ? n : trigeomScale(n, -1.0f));
    return true;
}

// Null, other kinds and triangles without an owner come back as they are.
Geom* PholmContactShapeOf(Geom* g) {
    if (g && g->kind == kPholmGeomTriangle) {
        Geom* owner = static_cast<TriangleGeom*>(g)->owner;
        if (owner)
            return owner;
    }
    return g;
}

// ---- PholmGeomList ------------------------------------------------------------

TriangleGeom* PholmGeomList::AddTriangle(const PholmVec& pa, const PholmVec& pb, const PholmVec& pc,
                                         const QoMtx* m) {
    auto* t = new TriangleGeom;
    if (!t)
        return nullptr;
    // Without a matrix the points are taken as world-space, which is how the tile map passes them.
    if (m)
        t->SetVerticesThroughMatrix(pa, pb, pc, *m);
    else
        t->SetVertices(pa, pb, pc);
    // An unchanged count is the sign that the list did not take the triangle. It is then deleted
    // here, so callers must expect null and must not free a triangle they do get, as it stays in
    // the list.
    const int before = count;
    Add(t);
    if (count == before) {
        delete t;
        return nullptr;
    }
    return t;
}
