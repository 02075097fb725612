// The level builder's kill test and height as the movement step asks them,
// and what a respawn asks of it: whether a position is a valid builder
// position and the builder's own respawn of a player. Until the builder
// takes part: no kill, height 2000000.0, every position valid, and the
// respawn notes itself in the seam log and is counted.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

constexpr float kBuilderNoHeight = 2000000.0f;

bool Builder_KillTest(const GameObject* ch);
float Builder_Height();

struct WorldInfo;
// Whether a character of a builder level fell below the floor: false until
// the builder takes part.
bool Builder_BelowKillFloor(void* builder, WorldInfo* world, const GameObject* ch);

bool Builder_IsValidPosition(const QoVec* position);
void Builder_RespawnPlayer(GameObject* ch);
extern int32_t Builder_RespawnCalls;
