// The per-frame movement control of every character that walks, players and
// AI characters alike: the frame's pad (a player's pad or the AI's virtual
// pad) becomes a target facing chosen by the character's state, the facing
// turned toward it, and a wanted velocity that the velocity eases toward.
// The row's control function of the character-state table runs at one of
// two points of the velocity step (early, or late with kCtxFlag2LateHandler).
// Allocates nothing; everything it keeps lives in the GameObject.
//
// Names of the record as this file uses them: the target facing is
// targetHeading, the moving facing heading, the shown facing heading2, the
// stick's world yaw stickHeading; the wanted velocity is wantedVel; the
// one-frame external velocity is forcedMove.x and .z; the state is
// ctx.contextId with its action block in ctx (ctxTimer, ctxTarget the
// partner, ctxObject, ctxAnim, ctxKind the mode, ctxStage the step, ctxBits
// the flags) and actionKind.
#pragma once

#include <cstdint>

struct GameObject;

// GameObject::onFootFlags: the roles the owners of each bit set; the
// control only reads them, apart from kOnFootBackwardsLatch, which it sets
// every frame.
enum : uint32_t {
    kOnFootBackwardsLatch = 0x1,     // the character walks backwards this frame
    kOnFootWalkingBackwards = 0x2,   // asked to walk backwards (keeps the latch on)
    kOnFootNoSteer = 0x4,            // the stick does not choose its facing
    kOnFootNoTurn = 0x8,             // the facings take the target at once
    kOnFootStrafe = 0x10,            // strafing: eases its turn, moves along the stick
    kOnFootSneak = 0x20,             // sneaking
    kOnFootPinned = 0x40,            // pinned in place
    kOnFootAirControl = 0x80,        // may steer while falling
    kOnFootBackFlipReverse = 0x100,  // a back flip that turns about
};

// One frame of on-foot control of the character (nothing for null).
void CharControl_OnFoot(GameObject* ch);
