// The magic mover: how an object lifted by a character's magic follows the
// control stick. A MagicMover keeps a floating target point inside a frame
// (a matrix with a box), moves it with a damped velocity from the stick,
// adds a strain wobble and jitter, and its follow step turns the distance
// between the point and the physics body into a velocity for the body; a
// second step turns the body toward a heading in quarter turns.
//
// Plain records, no allocation. Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class Entity;
class PholmWorld;
struct GameObject;

// MagicMover::flags.
enum : uint16_t {
    kMagicMoverNoWobble = 0x1,
    kMagicMoverStillIsInput = 0x2,  // a still stick never counts as no input
};
// MagicMover::runFlags.
enum : uint8_t {
    kMagicMoverNoInput = 0x1,
    kMagicMoverSteered = 0x2,
    kMagicMoverKeepJitter = 0x4,
};
// MagicMoverFrame::flags.
enum : uint16_t {
    kMagicFrameClamp = 0x1,
    kMagicFrameLocalInput = 0x2,
    kMagicFrameSoftWalls = 0x4,
    kMagicFrameClampGrown = 0x8,
};
// MagicMoverFrame::plane.
enum : int32_t {
    kMagicPlaneXZ = 0,
    kMagicPlaneXY = 1,
    kMagicPlanePush = 2,
    kMagicPlaneRadial = 3,
};

// The game sound of the mover's hum.
constexpr int32_t kMagicMoverHumSfx = 233;
// The pad's pressed-button bit that turns the target a quarter turn.
constexpr uint32_t kMagicMoverTurnButton = 0x4;

struct MagicMoverFrame {
    QoMtx matrix;                     // row-vector convention
    float extentX, extentZ, extentY;  // half sizes along x and z, full size along y
    float marginX, marginZ, marginY;  // fractions of the extents
    uint16_t flags;                   // kMagicFrame*
    int32_t plane;                    // kMagicPlane*
};

struct MagicMoverTarget {
    int32_t turn;         // 0..3
    uint16_t yaw;         // turn x 0x4000
    float gravityFactor;  // 1 for a body gravity pulls, else 0
    Entity* body;         // may be null
    uint16_t flags;       // bit 0: set every control step
    // Without a body, the point that stands for it (a lifted character's
    // centre); null: the origin.
    const QoVec* point = nullptr;
};

struct MagicMover {
    // The defaults (see the fields).
    void Reset();
    // Keeps the mover alive this frame; an idle mover takes the point into
    // the frame's space and starts again from it.
    void Begin(const QoVec* point, const MagicMoverFrame* frame);
    // One steering step from the character's controller.
    void Control(GameObject* character, MagicMoverTarget* target, const MagicMoverFrame* frame,
                 const QoVec* push, float scale);
    // The integration step, once per frame per mover.
    void Update(float dt, const MagicMoverFrame* frame);
    // The velocity that brings the target's body to the point (outVelocity);
    // outDir its direction.
    void Follow(MagicMoverTarget* target, const MagicMoverFrame* frame, QoVec* outDir,
                QoVec* outVelocity, float dt, PholmWorld* world);
    // The angular velocity that turns the body toward the target's yaw; 0
    // (never done) always.
    int32_t RotateTowardYaw(const MagicMoverTarget* target, QoVec* outAngular, float dt,
                            float rotation);
    // The world point the body follows.
    void GetPoint(QoVec* out) const;
    // position divided per axis by extentX, extentY / 2 and extentZ (0
    // where an extent is 0).
    void GetNormalisedPosition(QoVec* out, const MagicMoverFrame* frame) const;
    // With MagicMover_DebugDraw on: a cross at the point.
    void DrawDebug() const;
    // In use (holdTime above 0).
    bool IsHeld() const { return holdTime > 0.0f; }

    uint16_t flags = 0;  // kMagicMover*
    uint16_t soundHandle = 0;
    uint16_t turnHandle = 0;  // with soundHandle, the hum's handle
    QoVec4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    QoVec4 wobble = {0.0f, 0.0f, 0.0f, 1.0f};
    QoVec jitter = {};
    float phase = 0.0f;
    float phase2 = 0.0f;
    QoVec4 velocity = {};
    QoVec4 input = {};
    QoVec4 axisScale = {1.0f, 1.0f, 1.0f, 1.0f};
    QoMtx frameMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    float nearDist = 1.0f;
    float farDist = 0.35f;
    float leashDist = 0.55f;
    float holdTime = 0.0f;
    float strain = 0.0f;
    float farSpeed = 300.0f;
    float nearSpeed = 20.0f;
    float maxSpeed = 0.9f;
    float inputSpeed = 0.18f;
    float jitterAmount = 0.0f;
    int32_t rotateMode = 0;
    uint8_t runFlags = 0;  // kMagicMover*
};

// The mover's tuning values.
struct MagicMoverTuning {
    float holdTime = 0.1f;
    float wobblePeriod = 3.0f;
    float wobbleAmplitude = 0.1f;
    float damping = 0.1f;  // per frame
    float nearDist = 0.06f;
    float farDist = 0.35f;
    float leash = 0.55f;
    float strainDecay = 0.6f;
    float strainGrowth = 1.1f;
    float strainThreshold = 0.25f;
    float gravityCompensation = 1.0f;
    float angularDampNear = 0.82f;
    float angularDampFar = 0.93f;
    float correctionStep = 0.075f;
    float pushLift = 0.1f;
    float headingRate = 250.0f;
};
extern const MagicMoverTuning MagicMover_Tuning;

// The mover's debug drawing switch (off at start).
extern uint8_t MagicMover_DebugDraw;

void MagicMoverResetForTests();
