// Plank chains: sagging, swaying lines of planks between two points (rope
// bridges). Each chain is two rails of points joined by springs and dampers,
// stepped once a frame; the points give every plank its matrix, and posts
// stand along both sides. A point (a character's feet) pushes the planks
// under it down. Up to 8 chains exist at a time. Main thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kPlankChains = 8;
constexpr int32_t kPlankChainSections = 24;

struct PlankChain {
    uint8_t inUse;
    uint8_t spare[3];
    uintptr_t owner;
    void* physicsScene;  // the level physics scene at creation
    QoVec left[kPlankChainSections];
    QoVec right[kPlankChainSections];
    QoMtx matrices[kPlankChainSections];
    QoVec leftVelocity[kPlankChainSections];
    QoVec rightVelocity[kPlankChainSections];
    int32_t bodies[kPlankChainSections];  // -1 none
    QoHSpecial plank;
    QoHSpecial post;
    QoVec centre;
    float radiusSq;  // (half the span)^2 + 1
    uint32_t flags;
    uint8_t visible;
    uint8_t active;  // a plank was drawn
    uint8_t sectionCount;
    uint8_t postInterval;
    uint16_t pushCounter;
    uint16_t angle;  // about Y, 16-bit
    float width, stiffness, sag, damping, pushStrength, postOffset, postHeight;
};

extern PlankChain PlankChainTable[kPlankChains];
// Turns the chain update and drawing on; set by the first chain made.
extern int32_t PlankChainsEnabled;

// A chain from start to end: the chain index, or -1 when all 8 are in use,
// for fewer than 2 sections or for ends that meet across the ground plane.
// More than 24 sections print "to many sections" and make 24. A null or
// empty special leaves the planks (or posts) undrawn.
int32_t Chains_Create(uintptr_t owner, const QoHSpecial* plank, const QoHSpecial* post,
                      const QoVec* start, const QoVec* end, float width, uint16_t angle,
                      float stiffness, float damping, float sag, float pushStrength,
                      int32_t sectionCount, float postOffset, float postHeight,
                      int32_t postInterval, uint32_t flags);
int32_t Chains_FindFree();
void Chains_Remove(int32_t index);
void Chains_Clear();
// The frame's step; the push point may be null (nothing pushes).
void Chains_Update(const QoVec* push);
void Chains_Draw();
void Chains_SetEnabled(int32_t on);

void PlankChainsResetForTests();
