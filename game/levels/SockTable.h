// Camera socks: the camera zones of a level. Each sock is a tube or a flat
// strip built from parallel paths of the level's camera scene, with a camera
// path through it and a block of camera settings read from the level text's
// "socks" section. The set lives in the level buffer; main thread only.
//
// Paths are found by name: "sock_cam_NN", "sock_a_NN" .. "sock_d_NN", the
// optional "sock_mid_NN", "sock_left_NN", "sock_right_NN", "sock_look_NN",
// "sock_lateral_NN", "sock_trackin_NN" and "sock_limit_NN" (NN the
// two-digit index). Angles are 16-bit turns.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/levels/LevelOptions.h"
#include "game/levels/SockResult.h"

#include <cstdint>

struct QoScene;
struct QoSceneSpline;
struct QoHSpecial;
struct QoFPar;

constexpr int32_t kSockMax = 128;
constexpr int32_t kSockBlendMax = 16;
constexpr int32_t kSockCutResetMax = 2;
constexpr float kSockOutside = 1000000.0f;

// Sock flag bits.
enum : uint16_t {
    kSockFlat = 0x1,            // no c or d path (also: no floor/ceiling push)
    kSockMidForceY = 0x2,       // "mid_force" y (also: the vertical band)
    kSockMidForceXZ = 0x4,      // "mid_force" xz
    kSockMidForceDown = 0x8,    // "mid_force_down" (also: the stronger push)
    kSockYLimits = 0x20,        // "y_limits"
    kSockMoveAngle = 0x40,      // "move_angle"
    kSockBehindSetting = 0x80,  // "cam_behind_setting"
    kSockTurnedOff = 0x100,     // "turn_off", and switched at run time
    kSockScaleLateral = 0x200,  // "cam_scale_lateral"
    kSockPullbackRatioXZ = 0x400,
    kSockMisc1 = 0x800,   // "set_misc_1": restricted by the level camera table
    kSockMisc2 = 0x1000,  // "set_misc_2"
    kSockDistToTargetXZ = 0x2000,
    kSockPullbackYRef = 0x4000,
    kSockOffsetYRail = 0x8000,
};
// Sock side-view byte bits.
constexpr uint8_t kSockSideView = 0x4;

// A pitch and yaw pair per camera-path point.
struct SockAngles {
    int16_t pitch, yaw;
};

// A segment of a tube: its box and six planes (inside: dot(n, p) <= d).
struct SockPlane {
    QoVec normal;
    float d;
};
struct SockSegment {
    QoVec min, max;
    SockPlane planes[6];  // start, end, and the four sides
};

struct SockBlend {
    int8_t sock;  // the sock index
    int8_t kind;  // 0 side, 1 end, -1 other
};
struct SockCutReset {
    int32_t value;
    char name[32];
};

struct Sock {
    const QoSceneSpline* camPath;
    const QoSceneSpline* side[4];  // a, b, c, d (c and d only for tubes)
    const QoSceneSpline* mid;
    const QoSceneSpline* left;
    const QoSceneSpline* right;
    const QoSceneSpline* look;
    const QoSceneSpline* lateral;
    const QoSceneSpline* trackIn;
    const QoSceneSpline* limit;
    uint16_t segmentCount;
    uint8_t valid;
    uint8_t circuit;
    SockSegment* segments;  // null for flat socks (they test the side paths)
    SockAngles* camAngles;
    SockAngles* secondAngles;
    float boundsMin[3], boundsMax[3], centre[3], halfWidth;
    uint16_t flags;
    uint8_t segmentsAhead;
    uint16_t moveAngle;
    float currentSpeed, midRangeInner, midRangeOuter, midForceYScale;
    float lookRatio[4];  // x, y, second x, second y
    float camPosSeek, camAngSeek;
    float reserved;
    float lateralRatio, verticalRatio, secondLateralRatio;
    float camOffset[3];
    float railOffset;  // "cam_rail_offset" and "cam_arena_offset"
    float offsetBlendRatio[3];
    float distToTarget, distRatio, pullbackRatio, pullbackYRef, heightAboveTerrain, shake,
        onePlayerZoom, offsetYRail;
    uint32_t ignored[4];  // 128-bit mask of ignored socks
    char name[16];
    float blendTime;
    QoHSpecial* objects;
    uint16_t objectCount;
    SockBlend blends[kSockBlendMax];
    uint8_t blendCount;
    float closeLift, minDist, rangeOfEffect, tiltAngChange, tiltAngRate, tiltDist, tiltHeight;
    float manCamMax[2];
    int32_t terrainCamInactive;
    float maxPoiBackoff;
    uint8_t cutResetCount;
    SockCutReset cutResets[kSockCutResetMax];
    // Read by the sock-zone code (filled by Socks_BuildFromScene):
    // - the four edge points: the first points of side paths a, b, c and d
    //   (a flat sock has no c or d: those two are at y -20000, outside the
    //   heights the floor and ceiling push take);
    // - the inner and outer radii: the smallest and largest distance from
    //   the sock's centre to a point of its side paths (horizontal for flat
    //   socks); equal radii give no push;
    // - the ellipse factor: 1 (circular);
    // - the side-view byte: the "GAME" words of the sock's settings, 0x1
    //   "one_player_only", 0x2 "two_player_only", 0x4 "side_view"
    //   (kSockSideView: a side-view sock); 0 by default.
    QoVec edge[4];
    float innerRadius, outerRadius;
    float ellipse;
    uint8_t sideView;
};

// The set: the header the level's option sections fill (the records, the
// number of valid socks, the pull-back and split-screen values), the solo
// mask and the records. The world info's camSettings points at it.
struct SockSet {
    CamSockSetHeader header;
    uint32_t soloMask[4];  // the socks that were on when one was soloed
    Sock records[kSockMax];
};

// Reserves the set at the cursor aligned for the record and builds it from the
// camera scene; null (nothing reserved) when it does not fit before end.
SockSet* Socks_Create(uintptr_t* cursor, uintptr_t end, const QoScene* camScene);
void Socks_BuildFromScene(SockSet* set, const QoScene* camScene);
// Pitch and yaw per point of the path (null: the sock's camera path).
void Socks_ComputeAngles(const Sock* sock, const QoSceneSpline* path, SockAngles* out);
// Reads the "socks" section of the level text; "obj" handles are stored at
// *objCursor, never past objEnd. Returns the number of socks configured.
int32_t Socks_ReadSection(SockSet* set, const char* levelText, uintptr_t* objCursor,
                          uintptr_t objEnd, const QoScene* objScene);
// The squared distance from pos to the sock's mid point there, kSockOutside
// when pos is outside, 0 for an invalid sock.
// The same over `length` bytes of level text (the text need not end in a
// zero byte).
int32_t Socks_ReadSectionText(SockSet* set, const char* levelText, int32_t length,
                              uintptr_t* objCursor, uintptr_t objEnd, const QoScene* objScene);
// A scene loaded from a file carries its paths as named arrays of points
// (12-byte elements): when the scene has no path table yet, one is made in
// the buffer from those arrays (nothing when it does not fit).
void Socks_AttachScenePaths(QoScene* scene, uintptr_t* cursor, uintptr_t end);
// The level load's camera-settings step: the scene's paths attached, then
// the level's sock set built from them in the level buffer (null when it
// does not fit), kept in the world info.
struct WorldInfo;
void* CamSettings_Build(WorldInfo* world, QoScene* scene, uintptr_t* cursor, uintptr_t end);
float Socks_FindPosition(int32_t hint, const SockSet* set, const QoVec* pos, SockResult* out,
                         int32_t sockIndex);
void Socks_Snap(const SockSet* set, SockResult* out, int32_t sockIndex, int32_t segment,
                float fraction);
void Socks_Advance(const SockSet* set, const SockResult* start, float distance, SockResult* out);
int32_t Socks_FindByName(const SockSet* set, const char* name);
// The game-wide switch that turns the narrow socks off (0 at start).
extern uint8_t Socks_NarrowOff;
void Socks_TurnOn(SockSet* set, int32_t index);
void Socks_TurnOff(SockSet* set, int32_t index);
void Socks_SoloOn(SockSet* set, int32_t index);
void Socks_RestoreAfterSolo(SockSet* set);
bool Socks_IsIgnored(const Sock* sock, int32_t index);
void Socks_Ignore(Sock* sock, int32_t index);
void Socks_ShowObjects(SockSet* set, int32_t index, int32_t visible);
// The segment after moving forward by the sock's segments-ahead count
// (wrapping on circuits, one before the end of open paths); *nextPoint gets
// the point that follows it.
int32_t Socks_SegmentsAhead(const Sock* sock, int32_t segment, int32_t* nextPoint);
// distance clamped from below by low and, with a look path, from above by high.
float Socks_ClampDistance(const Sock* sock, float distance, float low, float high);
// Kind 0: the smaller horizontal distance to side path a and to side path b
// (d for tubes) at the result's place; kind 1: to the lines through the two
// paths' first points and through their last points.
float Socks_EdgeDistance(const Sock* sock, const SockResult* at, const QoVec* pos, int32_t kind);
// factor x the result's fraction + offset.
float Socks_SegmentValue(const SockResult* at, float factor, float offset);

// A point of a side path (0 a .. 3 d) at a segment and fraction; false when
// the sock has no such path.
bool Socks_SidePoint(const Sock* sock, int32_t side, int32_t segment, float fraction, QoVec* out);

// The game's hook for the "GAME" keyword (null: the words are skipped).
using SockGameHook = void (*)(Sock* sock, QoFPar* reader);
extern SockGameHook Socks_GameHook;
