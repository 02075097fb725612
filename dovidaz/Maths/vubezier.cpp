/*
 * Measures cubic Bezier segments and finds points along them by halving a segment until its pieces
 * are nearly straight. Both public functions build one piece in curve order and start a recursion
 * at depth 0. The point search calls the length recursion on the left half to choose which half to
 * descend into. Both recursions share the flatness test and the global tolerance, so they cut the
 * curve into the same pieces.
 */
#include "dovidaz/Maths/vubezier.h"

float g_bezierTolerance = 0.001f;

namespace {

// Pieces are not split further than this (2^20 pieces at most per segment).
constexpr int32_t kVuBezierMaxDepth = 20;

struct VuBezierPiece {
    QoVec p[4];  // start, control after it, control before the end, end
};

QoVec VuBezier_mid(const QoVec& a, const QoVec& b) {
    return QoVec{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

// Halves the curve at its middle parameter by repeated midpoints. The point mid ends left and
// starts right, so the halves join exactly: x values 0, 0, 8, 8 give mid 4.
void VuBezier_split(const VuBezierPiece& whole, VuBezierPiece* left, VuBezierPiece* right) {
    const QoVec ab = VuBezier_mid(whole.p[0], whole.p[1]);
    const QoVec bc = VuBezier_mid(whole.p[1], whole.p[2]);
    const QoVec cd = VuBezier_mid(whole.p[2], whole.p[3]);
    const QoVec abc = VuBezier_mid(ab, bc);
    const QoVec bcd = VuBezier_mid(bc, cd);
    const QoVec mid = VuBezier_mid(abc, bcd);
    *left = VuBezierPiece{{whole.p[0], ab, abc, mid}};
    *right = VuBezierPiece{{mid, bcd, cd, whole.p[3]}};
}

float VuBezier_chord(const VuBezierPiece& piece) { return VuVecDistance(piece.p[0], piece.p[3]); }

float VuBezier_polygon(const VuBezierPiece& piece) {
    return VuVecDistance(piece.p[0], piece.p[1]) + VuVecDistance(piece.p[1], piece.p[2]) +
           VuVecDistance(piece.p[2], piece.p[3]);
}

bool VuBezier_flat(const VuBezierPiece& piece, int32_t depth) {
    return depth >= kVuBezierMaxDepth ||
           !(VuBezier_polygon(piece) - VuBezier_chord(piece) > g_bezierTolerance);  // NaN: flat
}

float VuBezier_length(const VuBezierPiece& piece, int32_t depth) {
    // The chord is a lower bound of the arc length and the polygon an upper one, so their mean is
    // taken.
    if (VuBezier_flat(piece, depth))
        return (VuBezier_polygon(piece) + VuBezier_chord(piece)) * 0.5f;
    VuBezierPiece left, right;
    VuBezier_split(piece, &left, &right);
    return VuBezier_length(left, depth + 1) + VuBezier_length(right, depth + 1);
}

void VuBezier_pointAt(const VuBezierPiece& piece, float distance, int32_t depth, QoVec* out) {
    if (VuBezier_flat(piece, depth)) {
        const float chord = VuBezier_chord(piece);
        const float t = chord > 0.0f ? distance / chord : 0.0f;
        // The measured length of a bent piece exceeds its chord, so t can pass 1 and is held at
        // the end. A zero chord gives the start without dividing.
        const float u = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        out->x = piece.p[0].x + (piece.p[3].x - piece.p[0].x) * u;
        out->y = piece.p[0].y + (piece.p[3].y - piece.p[0].y) * u;
        out->z = piece.p[0].z + (piece.p[3].z - piece.p[0].z) * u;
        return;
    }
    VuBezierPiece left, right;
    VuBezier_split(piece, &left, &right);
    const float leftLength = VuBezier_length(left, depth + 1);
    if (distance <= leftLength)
        VuBezier_pointAt(left, distance, depth + 1, out);
    else
        VuBezier_pointAt(right, distance - leftLength, depth + 1, out);
}

}  // namespace

// The end point is the third parameter but the last in a piece, so p2 and p3 change places here.
float BezierSegmentLength(const QoVec& p0, const QoVec& p1, const QoVec& p3, const QoVec& p2) {
    return VuBezier_length(VuBezierPiece{{p0, p1, p2, p3}}, 0);
}

void BezierPointAtDistance(const QoVec& p0, const QoVec& p1, const QoVec& p3, const QoVec& p2,
                           float distance, QoVec* out) {
    if (distance <= 0.0f) {
        *out = p0;
        return;
    }
    VuBezier_pointAt(VuBezierPiece{{p0, p1, p2, p3}}, distance, 0, out);
}
