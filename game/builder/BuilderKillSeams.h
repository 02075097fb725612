// The level builder's kill test and height as the movement step asks them.
// Until the builder takes part: no kill, and height 2000000.0.
#pragma once

struct GameObject;

constexpr float kBuilderNoHeight = 2000000.0f;

bool Builder_KillTest(const GameObject* ch);
float Builder_Height();

struct WorldInfo;
// Whether a character of a builder level fell below the floor: false until
// the builder takes part.
bool Builder_BelowKillFloor(void* builder, WorldInfo* world, const GameObject* ch);
