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
struct QoHSpecial;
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
// A script's throw: a part drawing the model (null none) from the
// character's position plus the offset (null none) at the target, at the
// speed under gravity -9.81; the part type id becomes the part's kind bits.
// Null without a character or target, or when the pool has no room.
FlyingPart* Char_ThrowPart(GameObject* character, GameObject* target, const QoHSpecial* model,
                           uint32_t partType, float speed, const QoVec* offset);
void MagicThrow_OnImpact(FlyingPart* part);
