// Items leaving a character's hand in flight: thrown at a target, tossed at
// random, put down in front of the character or dropped beside it; and the
// aim search that decides what a thrown item is aimed at (a character, a
// destructible or a plug).
//
// Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class Entity;
class GizItem;
class GizmoBase;
struct CarriedItem;
struct GameObject;
struct WorldInfo;

// Launch mode bits (also kept in the item's flags B).
enum : int32_t {
    kItemLaunchPickable = 0x1,  // may be picked up while flying
    kItemLaunchStrong = 0x2,    // thrown by its carrier at full strength
};

// Aim target kinds.
enum : uint8_t {
    kItemAimNone = 0,
    kItemAimCharacter = 1,
    kItemAimDestructible = 2,
    kItemAimPlug = 3,
};

// Aim range bits.
enum : uint8_t {
    kItemAimFar = 0x1,      // squared distance 36 or more in screen aiming
    kItemAimBlocked = 0x2,  // the line to the target is blocked
};

// GameObject::aimFlags.
enum : uint32_t {
    kCharAimNoAim = 0x1,       // never aims, and is never aimed at
    kCharAimLock = 0x2,        // a throw keeps its character target in the flight's aim
    kCharAimNoLineTest = 0x4,  // its targets are never marked blocked
    kCharAimActive = 0x8,      // aiming started by holding the item button
};

// What the flying piece is aimed at: the target, its kind and the throw
// velocity (w 1.0).
struct ItemAimRecord {
    void* target;
    uint8_t kind;
    QoVec velocity;
};

GizItem* Char_LaunchItem(GameObject* character, CarriedItem* record, int32_t mode,
                         const QoMtx* start, const QoVec* velocity, const ItemAimRecord* aim,
                         GameObject* aimedAt, float value);
void Char_ThrowItem(GameObject* character, CarriedItem* record, int32_t noTarget,
                    const QoVec* direction);
void Char_ThrowItemRandom(GameObject* character, CarriedItem* record);
// The throw's sound and one frame of rumble.
void Char_ThrowFeedback(GameObject* character);
GizItem* Char_PutDownItem(GameObject* character, CarriedItem* record, int32_t mode,
                          const QoVec* velocity);
void Char_DropItemNear(GameObject* character, CarriedItem* record, int32_t reason,
                       const QoVec* velocity);
int32_t GizItem_Launch(GizItem* item, int32_t strong, const ItemAimRecord* aim, const QoMtx* start,
                       const QoVec* velocity, GameObject* character, float value);
int32_t Char_FindAimTarget(WorldInfo* world, GameObject* character, uint32_t mask);
void Char_UpdateAim(WorldInfo* world, GameObject* character);
int32_t GizItem_IsPickable(GizItem* item, float value, int32_t raise);
int32_t GizItem_ShouldHurryRespawn(GizItem* item);
int32_t GizItem_InSpecialBounds(GizItem* item, const QoVec* point, int32_t unused,
                                const QoVec* offset, const Entity* body, float margin);
// The object's box is its position and the half size (null: a point).
int32_t GizItem_TouchesBox(const GizmoBase* object, const GizItem* item,
                           const QoVec* halfSize = nullptr);
int32_t GizItem_InReachOf(const GizmoBase* object, const GizItem* item);
