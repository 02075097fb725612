// The level's climb helpers: records that tie a climb connection of the
// level (or an object that registers itself) to an anchor on the ground
// plane and a direction. The system is carved from the level arena at load
// (CreateClimbHelperSys) and kept in WorldInfo::climbHelpers.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct WorldInfo;

enum : uint32_t {
    kClimbHelperInUse = 0x1,
    kClimbHelperFailed = 0x2,
};

struct ClimbHelperItem {
    QoVec direction;
    float words[2];      // the anchor's x and z (an object's two words)
    const void* object;  // the registered object or climb connection
    uint32_t ownerWord;
    uint32_t flags;  // kClimbHelper... bits
};
struct ClimbHelperSys {
    ClimbHelperItem* items;
    uint16_t used;
    uint16_t capacity;
};

// What a registering object and its owner give.
struct ClimbHelperObject {
    float words[2];
};
struct ClimbHelperOwner {
    uint32_t word;
    uint16_t angle;
};

// The flag words a climb connection needs (each word all the bits of its
// mask) to get a helper: the "Climb" link kind and anything.
extern uint32_t ClimbHelper_Masks[2];
// The resolving reach around a connection's mid point.
constexpr float kClimbHelperReach = 0.15f;

// A system of `capacity` items carved from the arena window; null for a
// capacity of 0 or less, or when it does not fit.
void* CreateClimbHelperSys(WorldInfo* world, uintptr_t* cursor, uintptr_t* end, int32_t capacity);
// Registers the object: the item already holding it, else the next free one
// (null when full or without a system); in use, not failed, the object's two
// words and the owner's word copied, direction (0, 0, 1) turned by the
// owner's angle + 0x8000.
ClimbHelperItem* ClimbHelper_Register(WorldInfo* level, const ClimbHelperObject* object,
                                      const ClimbHelperOwner* owner);
// Empties the level's helpers and adds one for each climb connection whose
// flag words match ClimbHelper_Masks, resolving each.
void ClimbHelpers_Build(WorldInfo* level);
// The resolved item of a climb connection: resolved on first use (the
// nearest helper gizmo within kClimbHelperReach of the connection's mid
// point gives the anchor and the direction), marked failed when that fails.
// Null when failed or when the connection has no item.
ClimbHelperItem* ClimbHelper_Find(void* system, const void* entry);
