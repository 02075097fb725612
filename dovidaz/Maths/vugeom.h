// Small geometry of segments, planes and spheres for the editor objects,
// physics helpers, AI navigation and saved data, and the packing of
// normalised floats into 8 and 16 bits for compact saved values.
//
// A segment is a start point and a vector to its end. A plane is (a, b, c, e):
// a point p lies on it when (a, b, c)·p + e = 0. Points written by these
// functions carry w = 0 unless said otherwise. Optional outputs may be null.
#pragma once

#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

// Segments shorter than this squared length count as points.
constexpr float kGeoDegenerateLengthSq = 0.0001f;

// The distance from p to the segment from a to a + d; the closest point goes
// to out. With n = d / |d| and t = (p - a)·n: t <= 0 gives a (with a's w),
// t >= |d| gives a + d, otherwise a + n t (these two also take a's w). A d of
// zero length gives the distance to a.
float Geo_PointSegmentDistance(const VuVec* a, const VuVec* d, const VuVec* p, VuVec* out);

// With s0 and s1 the plane values of p and p + d: the larger of the two when
// both are negative, the smaller when both are positive, otherwise 0 (the
// segment touches or crosses the plane).
float Geo_SegmentPlaneDistance(const VuVec* p, const VuVec* d, const QoVec4* plane);

// 1 when the segment strictly crosses the plane (s0 × s1 < 0), with the
// crossing p + d (-s0 / (s1 - s0)) in out; else 0 and out untouched. An end
// on the plane is no crossing.
int32_t Geo_SegmentPlaneIntersect(const VuVec* p, const VuVec* d, const QoVec4* plane, VuVec* out);

// The ray p + d t against the sphere of centre c and radius r: 1 with the
// points of t1 = (√D - b) / 2a in out1 and t2 = (-b - √D) / 2a in out2, where
// a = d·d, b = 2 d·(p - c) and D = b² - 4a (c·c + p·p - 2 c·p - r²); 0 when
// a is below the float epsilon, when D is negative or when D is not a number.
int32_t Geo_RaySphere(const VuVec* p, const VuVec* d, const VuVec* c, float r, VuVec* out1,
                      VuVec* out2);

// x limited to [0, 1]; NaN gives 0.
float Geo_Clamp01(float x);

// The parameters s on the first segment (p1, d1) and t on the second
// (p2, d2) of their closest points, each in [0, 1]. A segment whose squared
// length is at most kGeoDegenerateLengthSq counts as a point (its parameter
// 0; both such gives 0 and 0); parallel segments take s = 0.
void Geo_ClosestSegmentParams(const VuVec* p1, const VuVec* d1, const VuVec* p2, const VuVec* d2,
                              float* s, float* t);
// The same routine under the name the navigation code uses.
inline void SegSegClosest(const VuVec* p1, const VuVec* d1, const VuVec* p2, const VuVec* d2,
                          float* s, float* t) {
    Geo_ClosestSegmentParams(p1, d1, p2, d2, s, t);
}

// Packing: the float is clamped to its range first (NaN packs as 0), then
// scaled and truncated toward zero.
//   signed   [-1, 1]: (x + 1) × 32767.5 (16 bits), (x + 1) × 127.5 (8 bits)
//   unsigned [0, 1]:  x × 65535 (16 bits), x × 255 (8 bits)
// The unpacks invert the scale: v / 32767.5 - 1, v / 127.5 - 1, v / 65535,
// v / 255.
uint16_t Pack_SNorm16(float x);
uint8_t Pack_SNorm8(float x);
uint16_t Pack_UNorm16(float x);
uint8_t Pack_UNorm8(float x);
float Unpack_SNorm16(uint16_t v);
float Unpack_SNorm8(uint8_t v);
float Unpack_UNorm16(uint16_t v);
float Unpack_UNorm8(uint8_t v);
