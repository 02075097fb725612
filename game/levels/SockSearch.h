// The camera sock search: the loaded sock set prepared (segment lengths and
// the table of socks that touch each other), the socks that hold a point
// found, and the camera position, look point and camera values evaluated
// over them, blended between two partner socks during a transition. The
// sock set's own point test is Socks_FindPosition (SockTable.h).
//
// Main thread only (the game camera's update): the search results are
// module globals.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/levels/SockResult.h"

#include <cstdint>

struct SockSet;

constexpr int32_t kSockSearchSlots = 4;

// What the last search kept: the results found (in order), the best, the
// point; the one-shot forced sock (-1 none); the look-blend overrides (one
// evaluation each); the current sock of the blended evaluation.
struct SockSearchState {
    SockResult results[kSockSearchSlots];
    float distances[kSockSearchSlots];
    int32_t found;
    int32_t best;
    QoVec point;
    int32_t forcedSock;
    float lookBlendOverride[2];  // horizontal, vertical
    uint8_t lookBlendOverrideSet[2];
    int32_t current;
};
extern SockSearchState g_sockSearch;

// The prepared data of a sock set: per sock its total length and its
// segments' lengths and running lengths (null for socks not in use), and the
// touching table (bit k of row j: socks j and k do not touch).
struct SockSetData {
    uint32_t apart[128][4];
    float totalLength[128];
    float* segmentLength[128];
    float* runningLength[128];
    uint8_t built;  // the touching table is complete
};
// The data the search uses (the level's; null: every sock touches every
// other).
extern SockSetData* g_sockSetData;

// Prepares every sock in use in the buffer from *cursor (aligned to 16
// after the per-sock data), advancing it, and makes the data current: 128.
// When the buffer runs out it stops at once (the cursor where it stopped)
// and builds no touching table: 0.
int32_t GameCam_BuildSockData(SockSet* set, uintptr_t* cursor, uintptr_t end);
// Whether the touching table holds socks j and k apart.
bool GameCam_SocksApart(int32_t j, int32_t k);

// The socks that hold the point: the nearest into the result (sock -1 and
// segment -1 when none) with the number found and the second-pass flag;
// every result kept for GameCam_EvalSocks. Returns the number found.
int32_t GameCam_FindSockAtPoint(const SockSet* set, const QoVec* point, int32_t previousSock,
                                int32_t previousSegment, SockResult* result);
// The one sock the next search tries (-1 none).
void GameCam_ForceSock(int32_t sock);

// The camera over the socks that hold the players' centre: 1 with the
// outputs filled; 0 (the camera at the fallback) when none does. `result`
// is the previous result on entry (the hint) and the new one on return.
// values: P, Q, R, S (each output may be null); zoom: the zoom factor.
struct SockEval {
    QoVec camera;
    QoVec look;
    float values[4];
    float zoom;
};
int32_t GameCam_EvalSocks(const SockSet* set, const QoVec* fallback, bool restrict,
                          const QoVec* positions, const QoVec* second, int32_t count,
                          SockResult* result, SockEval* out);
// GameCam_EvalSocks, or between two partner socks the eased blend of the
// two evaluations, starting from the sock that was current.
int32_t GameCam_EvalSocksBlended(const SockSet* set, const QoVec* fallback, bool restrict,
                                 const QoVec* positions, const QoVec* second, int32_t count,
                                 SockResult* result, SockEval* out);

// Geometry of the sock code.
// a - b of two 16-bit angles, in -32768 .. 32768.
int32_t Angle16_Diff(int32_t a, int32_t b);
void Aabb_Grow(const QoVec* point, QoVec* min, QoVec* max);
// The path's length (last to first as well when closed; 0 below two points).
float PointList_Length(const QoVec* points, int32_t count, bool closed);
bool HalfSpace_IsFront(const QoVec* normal, const QoVec* origin, const QoVec* point);
bool Side2D_IsLeft(float px, float pz, float ax, float az, float bx, float bz);
float Plane_Distance(const QoVec* normal, const QoVec* origin, const QoVec* point);
// dA / (dA + dB) of the point's two plane distances (0 when both are 0).
float PlanePair_Fraction(const QoVec* point, const QoVec* originA, const QoVec* normalA,
                         const QoVec* originB, const QoVec* normalB);
// The point's horizontal distance from the vertical plane through origin
// along the heading (a 16-bit angle) from origin to towards.
float HeadingLine_Distance(const QoVec* towards, const QoVec* origin, const QoVec* point);

void SockSearchResetForTests();
