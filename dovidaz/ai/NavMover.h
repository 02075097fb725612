// The creature mover: every update of a moving creature it sweeps the body
// along the move it is about to make, finds the first obstacle in the way,
// picks a side to pass it (kept for a while so the creature does not
// dither) and turns the steering target beside it; when passing is
// impossible the contact is blocked. The AI shapes describe the swept
// space: a cylinder round the body and the box of the whole sweep.
#pragma once

#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class AIManager;
class PholmWorld;
struct AIBody;
struct AICreature;
struct AISys;
struct GameObject;

// Shape kinds.
enum : int32_t {
    kAIShapeBox = 0,
    kAIShapeCylinder = 1,
};

class AI_GenericShape {
public:
    explicit AI_GenericShape(int32_t k) : kind(k) {}
    virtual ~AI_GenericShape() = default;

    int32_t kind;
};

class AI_AABB : public AI_GenericShape {
public:
    AI_AABB();
    ~AI_AABB() override;

    VuVec centre;
    VuVec halfExtents;
};

class AI_Cylinder : public AI_GenericShape {
public:
    AI_Cylinder();
    ~AI_Cylinder() override;

    VuVec centre;
    VuVec axis;
    float radius;
};

// Obstacle kinds of the mover's table.
enum : uint8_t {
    kAIMoverEntity = 1,
    kAIMoverLocator = 2,
    kAIMoverGrouper = 3,
    kAIMoverMovingBody = 4,
    kAIMoverPlayer1 = 5,
    kAIMoverPlayer2 = 6,
    kAIMoverLinked = 7,
};

constexpr int32_t kAIMoverObstacles = 64;
constexpr int32_t kAIMoverCandidates = 1024;

struct AIMoverEntry {
    void* object;
    uint8_t kind;
};

// A creature mover: listed by the manager until freed.
class AIMover {
public:
    FRAMEWORK_CLASS_ALLOCATION(AIMover, g_aiNavPool)

    explicit AIMover(AIManager* owningManager);
    ~AIMover();
    AIMover(const AIMover&) = delete;
    AIMover& operator=(const AIMover&) = delete;

    void Init(void* level, AIBody* body);
    void Update(AICreature* creature, AIBody* body, AISys* sys);
    void Resolve(AICreature* creature, VuVec* point, int32_t entry);
    void Slide(const VuVec& point, AICreature* creature);

    // Obstacle table helpers.
    void ClearObstacles();
    void RemoveObstacle(int32_t i);

    AIManager* manager = nullptr;
    PholmWorld* physicsWorld = nullptr;
    GameObject* linkedThing = nullptr;
    uint32_t debugColour = 0;
    AI_Cylinder cylinder;
    AI_AABB sweepBox;
    AIMoverEntry obstacles[kAIMoverObstacles] = {};
    int32_t obstacleCount = 0;
    uint32_t contact = 0;  // bits 0-3 current, 4-7 earlier, 8-11 step counter
    uint32_t ageing = 0;
    VuVec hitPoint = {};
    VuVec slide = {};
    float displacementSq = 0.0f;
    float lastChange = 0.0f;
    float lastSpeed = 0.0f;
    VuVec debugPoints[2] = {};
    uint8_t specialGround = 0;
    AIBody* body = nullptr;  // the body of the current update
};
