// Creatures together: formations marching along AI paths, and the pass
// that keeps creatures out of each other and out of AI obstacles (the
// level's obstacle records and a pool of temporary ones).
#pragma once

#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

struct AIBody;
struct AICreature;
struct AIPath;
struct AIPathConnection;
struct AISys;

// ---------------------------------------------------------------------------
// Formations

constexpr int32_t kAIFormationCount = 16;
constexpr int32_t kAIFormationMembers = 16;
constexpr int32_t kAIFormationRows = 4;

// AIFormation::flags bits.
enum : uint32_t {
    kAIFormationInUse = 0x01,
    kAIFormationBackwards = 0x04,  // the last row leads
    kAIFormationActive = 0x08,
    kAIFormationTurning = 0x10,     // some row is turning
    kAIFormationMirrored = 0x20,    // slot offsets are taken on the other side
    kAIFormationMiddleZero = 0x40,  // a middle member stands on its row's point
};

struct AIFormationRow {
    AIPath* path;
    AIPathConnection* connection;
    uint8_t direction;
    uint8_t byte1;
    float progress;
    VuVec position;
    int32_t heading;  // 16-bit angle
    AIPathConnection* next;
    uint8_t nextReversed;  // the chosen connection is entered from its node B
    uint8_t active;
    uint8_t flags;  // bit 0 turn to the left side, bit 1 turning
};

struct AIFormation {
    AICreature* leader;
    uint16_t turnRate;  // 16-bit angle per update
    uint8_t rowCount;
    uint8_t width;
    uint8_t memberCount;
    AICreature* members[kAIFormationMembers];
    uint32_t flags;  // kAIFormation... bits
    AIFormationRow rows[kAIFormationRows];
    float halfWidth;
    float spacing;
    float param2;
    float param3;
};

// A member counts as alive for leadership when its body has both of these
// flag bits; a member the runtime has taken out of the formation is marked
// by its AIFormationPlace no longer naming the formation.
constexpr uint32_t kAIFormationAliveFlags = 0x1 | 0x2000;

// A creature's place in its formation (in its AI record).
struct AIFormationPlace {
    AIFormation* formation;  // null none
    uint8_t index;
    uint8_t row;
    uint8_t column;
    uint8_t flags;    // kAIFormationPlace... bits
    VuVec facePoint;  // what it faces while it holds its slot
};

// AIFormationPlace::flags bits.
enum : uint8_t {
    kAIFormationPlaceMiddle = 0x01,  // the member in the middle of its row
    kAIFormationPlaceHeld = 0x02,    // its goal is its formation slot
};

// A row step: (formation, row, the row before it or null, the leader's body)
// answers non-zero to stop walking rows this update.
//
// A row stands on `connection`; `direction` 0 walks towards node B, 1
// towards node A, and with kAIFormationBackwards set the rows walk the other
// way along the same connections (the same holds for `nextReversed`). Its
// heading is the angle of the horizontal vector (x, z) as QoATan2Ang(x, z)
// (0 along +z, 0x4000 along +x); bit 0 of `flags` is set when the row turns
// towards growing angles. Its progress runs from 0 at node A to 1 at node B.
// How far a row moves per update is AIHost_FormationStep's answer for the
// leader's body (0 without the hook).
using AIFormationRowStep = int32_t (*)(AIFormation* formation, AIFormationRow* row,
                                       AIFormationRow* previous, AIBody* leaderBody);

AIFormation* AIFormation_Allocate(AISys* sys, int32_t width, float spacing, float param2,
                                  float param3);
void AIFormation_AddMember(AIFormation* formation, AICreature* member);
void AIFormation_Clear(AIFormation* formation);
void AIFormation_WalkRows(AIFormation* formation, AIFormationRowStep step);
int32_t AIFormation_WanderRow(AIFormation* formation, AIFormationRow* row, AIFormationRow* previous,
                              AIBody* leaderBody);
int32_t AIFormation_FollowRow(AIFormation* formation, AIFormationRow* row, AIFormationRow* previous,
                              AIBody* leaderBody);

// ---------------------------------------------------------------------------
// Obstacles and avoidance

constexpr int32_t kAIObstaclePool = 64;
constexpr int32_t kAIObstaclePassMax = 192;

// AIObstacle::flags bits.
enum : uint8_t {
    kAIObstaclePoint = 0x01,      // made by the point constructors
    kAIObstacleNoHold = 0x02,     // keeps the side-hold timer from being raised
    kAIObstacleTemporary = 0x04,  // removed after the pass
    kAIObstacleFlagOnly = 0x08,   // the creature is marked but not steered
};

// AIObstacle::shape values.
enum : uint8_t {
    kAIObstacleCylinder = 0,
    kAIObstacleEllipse = 1,
    kAIObstacleBox = 2,
};

// One obstacle: the same record in the level's obstacle array (the AI data
// load fills those) and in the temporary pool.
struct AIObstacle {
    VuVec position;
    float radius;
    float bottom;
    float mid;
    float top;
    float topOffset;     // top - position.y (level data)
    float bottomOffset;  // bottom - position.y (level data)
    uint32_t word;
    void* object;        // the level object (QoSpecial handle) it belongs to, null none
    VuVec objectOffset;  // offset from that object (level data)
    uint32_t value1;     // level data words
    uint32_t value2;
    float extra[2];  // level data; initialised to the radius
    int32_t yaw;     // 16-bit angle
    float halfX;     // ellipse and box half extents
    float halfZ;
    uint8_t inUse;  // the level data load sets it (its "active" byte)
    uint8_t flags;  // kAIObstacle... bits
    uint8_t shape;  // kAIObstacle{Cylinder,Ellipse,Box}
    // `object` holds a kept handle (the load sets both): the pass then counts
    // the obstacle only while that object is shown.
    uint8_t hasObject;
    uint8_t byte1;  // level data bytes
    uint8_t byte2;
    uint8_t found;     // the named scene object exists (level data), kept or not
    uint64_t exclude;  // creature id bits that ignore it
};

AIObstacle* AIObstacle_Add(const VuVec& point, float radius);
AIObstacle* AIObstacle_AddPermanent(const VuVec& point, float radius);
void AIObstacle_Set(AIObstacle* obstacle, const VuVec& point, float radius, float below,
                    float above);
void AIObstacle_Release(AIObstacle* obstacle);
void AIObstacle_ClearTemporary();
// The half height of added obstacles (0.2 at start) is set with
// AIObstacle_SetHalfHeight, which AIPlugs.h declares.
// The temporary pool's 64 records.
AIObstacle* AIObstacle_Pool();
// Empties the temporary pool.
void AIObstacleResetForTests();

// The avoidance pass over the creatures' avoidance targets (the caller
// copies each creature's steering target there first). pairAllowance, when
// given, holds one byte per creature: non-zero, the creature is not pushed.
void AICreature_AvoidAll(AISys* sys, int32_t count, AICreature** creatures,
                         const uint8_t* pairAllowance, float dt);
void AICreature_AvoidObstacles(AISys* sys, int32_t count, AICreature** creatures);
