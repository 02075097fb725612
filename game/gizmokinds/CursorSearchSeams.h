// The grapple points and pullable obstacles under a screen cursor, as the
// whip's aiming asks for them before the grapple and obstacle kinds answer:
// the answers come from CursorSearch_Record, which tests fill (nothing is
// found at start). Each search notes its call in the seam log.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct PholmRayHit;
struct WorldInfo;

// The grapple point nearest the cursor (x, y in screen units): the grapple
// (null none), its screen score, hook point and reach.
void* Grapple_FindUnderCursor(WorldInfo* level, const float cursor[2], GameObject* character,
                              float* score, QoVec* hook, float* reach);
// The level's grapple switch bits (0x2: grapple reaches grow by 0.3).
uint32_t Grapple_LevelSwitch(const WorldInfo* level);
// The pullable obstacle nearest the cursor: the obstacle (null none), its
// screen score and pull point.
void* Obstacle_FindUnderCursor(WorldInfo* level, GameObject* character, const float cursor[2],
                               float* score, QoVec* pullPoint);
// Whether a line-of-sight hit on the segment is the obstacle itself.
bool Obstacle_OwnsHit(void* obstacle, const QoVec* start, const QoVec* end, const PholmRayHit* hit);

struct CursorSearchRecord {
    void* grapple = nullptr;
    float grappleScore = 0.0f;
    QoVec hook = {};
    float reach = 0.0f;
    uint32_t grappleSwitch = 0;
    void* obstacle = nullptr;
    float obstacleScore = 0.0f;
    QoVec pullPoint = {};
    bool ownsHit = false;
    int32_t searches = 0;
};
extern CursorSearchRecord CursorSearch_Record;

void CursorSearchSeamsResetForTests();
