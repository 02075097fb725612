// The slots of a character's movement anims, shared by the character record
// and the item and game defaults that fill them.
#pragma once

#include <cstdint>

// The movement anim slots (GameObject::moveAnims): the first five take the
// type's overrides (its dance, idle, tiptoe, walk and run actions); the turn
// pair goes together; the extra slots come from a held item or the game's
// defaults.
enum : int32_t {
    kMoveAnimDance,
    kMoveAnimIdle,
    kMoveAnimTiptoe,
    kMoveAnimWalk,
    kMoveAnimRun,
    kMoveAnimTurnLeft,
    kMoveAnimTurnRight,
    kMoveAnimExtra1,
    kMoveAnimExtra2,
    kMoveAnimExtra3,
    kMoveAnimExtra4,
    kMoveAnimSlots
};
constexpr int32_t kMoveAnimTypeSlots = 5;
constexpr int32_t kMoveAnimFirstExtra = kMoveAnimExtra1;
// The derived groups: the ground moves by rising speed (idle, tiptoe, walk,
// run; a missing one takes the next slower) and the turn pair (idle without).
constexpr int32_t kMoveAnimSpeedSlots = 4;
