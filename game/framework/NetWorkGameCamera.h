// The network co-op camera: a free third-person orbit camera around a player
// for the networked two-player game. The player turns and tilts it with the
// right stick; it follows the player with frame-rate-independent smoothing,
// and a sphere swept through the physics world pulls it in front of
// obstacles.
//
// Angles are 16-bit angle units held in floats: the yaw in [-32767, 32767],
// the pitch in [-1024, 6144] with its rest at 2048. The camera sits at
// (0, sin pitch, cos pitch) × distance turned about y by the yaw from the
// point it looks at, so a yaw equal to the player's facing puts it in front
// of the player and the facing + 32768 behind.
#pragma once

#include "davade/qo3d/qocamera.h"
#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/characters/CharSupport.h"

#include <cstdint>

class PholmWorld;
struct NetPlayer;

constexpr float kNetCamYawLimit = 32767.0f;
constexpr float kNetCamPitchMin = -1024.0f;
constexpr float kNetCamPitchMax = 6144.0f;
constexpr float kNetCamPitchRest = 2048.0f;
constexpr float kNetCamDeadZone = 0.1f;
constexpr float kNetCamOrbitRadius = 0.15f;  // the probe's sphere
// The special mode's line of sight: its probe radius, the height above both
// ends it runs at, and how long the target is kept after sight is lost.
constexpr float kNetCamSightRadius = 0.01f;
constexpr float kNetCamSightHeight = 0.15f;
constexpr float kNetCamSightGrace = 1.5f;
// How fast the special mode turns the yaw, in units per second at most.
constexpr float kNetCamTrackRate = 60000.0f;
// How far ahead of the player the look point goes in look-ahead.
constexpr float kNetCamLookAhead = 5.0f;

// The smoothing factors of one frame: k(T) = 1 - 1 / 2^(dt / T), the share of
// the gap to a goal covered in a frame when the gap halves every T seconds.
enum : int32_t {
    kNetCamK001,  // T = 0.01 s
    kNetCamK0075,
    kNetCamK025,
    kNetCamK05,
    kNetCamK075,
    kNetCamK15,
    kNetCamK3,
    kNetCamK4,
    kNetCamFactorCount,
};
extern const float kNetCamHalfLives[kNetCamFactorCount];
struct NetCamFactors {
    float k[kNetCamFactorCount];
};
// The factors for frame time dt (powers through QoPowCached).
void NetCam_Factors(float dt, NetCamFactors* out);

// Rig flag bits.
enum : int32_t {
    kNetCamLookMode = 1 << 1,  // toggled by the player
    kNetCamMoving = 1 << 2,    // the player's moving flag
};

// One orbit rig (a camera rule of the co-op camera record). The defaults are
// the rule's construction values: the orbited point and the look point at
// the origin (w 1), the camera's start position (-46, 2.5, -61.5), the look
// mode on, the rest pitch, the distances and speeds, and the rule words the
// orbit does not read (kept with their values).
struct NetCamRig {
    VuVec target = VuVec(QoVec{0.0f, 0.0f, 0.0f});         // the player with the height offset
    VuVec cameraPos = VuVec(QoVec{-46.0f, 2.5f, -61.5f});  // the result of the last update
    int32_t flags = kNetCamLookMode;                       // kNetCam... bits
    float pitch = kNetCamPitchRest;
    float eyeHeight = 0.3f;  // above the target, where the probe starts
    float maxDistance = 4.0f;
    float distance = 4.0f;  // the current distance
    float ruleA = 175.0f;
    float yawSpeed = 300.0f;  // yaw units per 60th of a second at full stick
    float rulePitch = 2048.0f;
    float turnLimit = 1500.0f;  // a snap turns 30 × dt × this at most
    float pitchSpeed = 160.0f;  // pitch units per frame at full stick
    float ruleSnap = 0.85f;
    float heightOffset = 1.0f;
    float ruleB = -0.1f;
    float ruleC = 3500.0f;
    VuVec lookPoint = VuVec(QoVec{0.0f, 0.0f, 0.0f});
    float ruleD[3] = {2.0f, 1.0f, 1.0f};
    // The state of the orbit, cleared.
    float clearDistance = 4.0f;  // free distance of this update
    float followSpeed = 0.0f;    // the player's horizontal speed, smoothed
    float yaw = 0.0f;
    float facing = 0.0f;  // the player's, 0 to 65535
    float stickX = 0.0f;  // the right stick after the dead zone
    float stickY = 0.0f;
    float pitchHold = 0.0f;     // seconds before the pitch returns to rest
    float turnTimer = 0.0f;     // 1 on stick turning, then down by dt
    float turnStrength = 0.0f;  // 8 on stick turning, then down by dt
    // Stick input is taken only while the lock is at most 0.5; the special
    // mode holds it while it tracks its target.
    float inputLock = 0.0f;
    float snapTimer = 0.0f;  // seconds left of a snap behind the player
    int32_t targetId = -1;   // the AI group of the special mode's target
    int32_t playerWords[2] = {};
    float snapYaw = 0.0f;  // where a snap turns the yaw to
    // The rule's last three words.
    float ruleE[3] = {200.0f, 1.0f, 500.0f};
};

// A co-op camera record: its camera, a matrix, four rigs and the active one.
// Construction gives the camera the identity matrix, a field of view of 0.75,
// no orthographic width or aspect and the distances 0.15 to 10,000, the rigs
// their rule values; the manager's set-up then copies the current camera
// into it, takes the identity matrix and makes the first rig active.
struct NetCamRecord {
    NetCamRecord();
    QoCamera camera;
    QoMtx matrix;
    NetCamRig rigs[4];
    NetCamRig* activeRig = nullptr;
};

class cNetWorkGameCameraMgr : public BaseThing {
public:
    FRAMEWORK_CLASS_ALLOCATION(cNetWorkGameCameraMgr, g_frameworkPool)

    // Each record copies the current camera and the identity matrix and has
    // its first rig active; the manager is not active.
    cNetWorkGameCameraMgr();
    const char* GetName() const override { return "NetWorkGameCamera"; }
    int OnEvent(int32_t, FrameworkEventData*) override { return 1; }
    // When active: the factors for the frame time; when the game has a first
    // player, the first record's active rig updated for that player; then the
    // co-op camera's blend (NetCameraMgr_Update).
    void Update(int32_t phase, ThingUpdateData* data) override;

    // Whether the game makes the manager active: the co-op camera setting is
    // above 0, or game variant 3 runs in network mode.
    static bool WantedActive(int32_t gameVariant);

    NetCamRecord records[4];
    uint8_t active = 0;
    NetCamFactors factors = {};
    CoopCamRecord coopCam = {};
};

// (v - d) / (1 - d) above d, (v + d) / (1 - d) below -d, else 0 (and for NaN).
float NetCam_DeadZone(float v, float d);

// Whether a sphere of the radius swept from `from` to `to` hits the world
// (false without a world); out, when given, gets where the sphere stops, or
// `to` when nothing is hit.
bool NetCam_Probe(PholmWorld* world, const VuVec* from, const VuVec* to, VuVec* out, float radius);

// The camera direction for the pitch and the rig's yaw, and the point at the
// rig's distance along it from start, probed with radius kNetCamOrbitRadius;
// the probe's result, with its point in outPoint.
bool NetCam_OrbitPoint(const NetCamRig* rig, PholmWorld* world, float pitch, const VuVec* start,
                       VuVec* outDirection, VuVec* outPoint);

// The yaw brought back into [-32767, 32767] by adding or subtracting 65536;
// 0 for a value that is not finite.
float NetCam_WrapYaw(float yaw);
// The shortest turn from one yaw to another, in [-32768, 32768].
float NetCam_YawGap(float from, float to);

// One update of the rig for the player (see the source for the order).
void NetCam_UpdateRig(NetCamRig* rig, const NetPlayer* player, const NetCamFactors* k, float dt);
