// Throwing magic objects ("MagicThrow"): a magic user lifts a throwable
// magic object and, a second into the state, hurls it as a flying part at
// the nearest enemy; the object is gone for good ("Destroyed/Thrown").
// Runs once a frame from the character's ability step, between the push
// and the Magic state. Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct FlyingPart;
struct GameObject;
class GizmoMagic;

// The launched flag of the state block (ctxBits).
constexpr uint32_t kMagicThrowLaunched = 0x40;
constexpr float kMagicThrowTime = 2.0f;
constexpr float kMagicThrowLaunchAt = 1.0f;
constexpr float kMagicThrowSpeed = 5.0f;
constexpr float kMagicThrowGravity = -2.5f;

void MagicThrow_Update(GameObject* character, uint32_t pressed, uint32_t launch);
// The object flies at the character's throw target (ctx.ctxTarget) as a
// part; null without a target (nothing happens then).
FlyingPart* MagicThrow_Launch(GameObject* character, GizmoMagic* object, float speed = 5.0f,
                              float gravity = -2.5f);
// A script's throw: a part of the special from the character's position
// plus the offset (null none) at the target, under gravity -9.81.
FlyingPart* MagicThrow_LaunchPart(GameObject* character, GameObject* target, int32_t special,
                                  uint32_t flags, float speed, const QoVec* offset);
void MagicThrow_OnImpact(FlyingPart* part);
