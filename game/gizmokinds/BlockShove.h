// Push blocks: blocks that characters push along a path of points,
// completing targets as they go, carrying up to two attached specials.
// Here: the block record, its nudge, target and pusher operations, the
// level's manager lookup and the readers of the block records of gizmo
// files older than section version 10. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class ZuboSpecial;
struct GameObject;
struct WorldInfo;

constexpr int32_t kPushblockAttachedSlots = 2;
constexpr int32_t kPushblockNameMax = 32;  // the terminator included

// Bits of GizmoPushblock::settings (the others are loaded from the record and
// read by the kind's update).
enum : uint32_t {
    kPushSettingPushed = 0x1,           // a pusher is recorded
    kPushSettingNudge = 0x80,           // a nudge is asked for
    kPushSettingStopped = 0x100,        // the block stands still
    kPushSettingTargetPending = 0x200,  // cleared when a target completes
    kPushSettingHeld = 0x100000,        // the block stands still; nudges pass it by
    kPushSettingRunsOn = 0x1000000,     // a completed target does not stop the block
};

class GizmoPushblock : public GizmoBase {
public:
    // Section versions below 9: the old reader, 0 (the common gizmo fields
    // do not follow); 9: the version-9 reader, 1; later versions: 1 (their
    // record is the kind's own).
    int LoadData(WorldInfo* world, int sectionVersion) override;

    ZuboSpecial* blockSpecial = nullptr;  // null when the level lacks it
    char blockName[kPushblockNameMax] = {};
    float setting1 = 0.1f;
    float setting2 = 1.0f;
    ZuboSpecial* attached[kPushblockAttachedSlots] = {};
    uint8_t attachedCount = 0;
    uint32_t settings = 0;    // kPushSetting... and the loaded bits
    uint32_t flags2 = 0;      // bits 0 and 1 loaded
    uint8_t targetsDone = 0;  // bit n: target n complete
    QoVec nudge = {};
    GameObject* pusher = nullptr;
};

// The manager of the push blocks ("PushBlocks").
class GizmoPushblockManager : public GizmoManager {
public:
    GizmoPushblockManager(WorldInfo* world, uint16_t kindIndex) : GizmoManager(world, kindIndex) {}
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
};

// The registry index of the push-block kind (-1 until the kind registers;
// the kind's describe function sets it).
extern int32_t PushBlocks_KindIndex;
// The kind's manager factory: a new manager of PushBlocks_KindIndex for the
// world, from the framework pool; null when the pool has no room.
GizmoManager* PushBlocks_CreateManager(WorldInfo* world);

// The level's push-block manager; null without a world, a gizmo set or a
// registered kind.
GizmoManager* PushBlocks_GetManager(WorldInfo* world);
// nudge = -direction x 0.005; asks for a nudge (settings bit 7).
void GizmoPushblock_SetNudge(GizmoPushblock* block, const QoVec* direction);
// Target n (0 to 7) is complete: clears settings bit 9, sets bit n of the
// completed targets and, unless bit 24 is set, stops the block (bits 8 and
// 20); a player-controlled pusher's camera judders and its pad rumbles.
// Nothing for a null block or n outside 0 to 7.
void GizmoPushblock_CompleteTarget(GizmoPushblock* block, int32_t n);
// -1 for no block; for target 0, 1 when any target is complete; otherwise
// whether target n is (0 for n outside 0 to 7).
int32_t GizmoPushblock_IsTargetComplete(const GizmoPushblock* block, int32_t n);
// An active block records the character as its pusher (settings bit 0) and
// raises an alert at the character's centre: 1. 0 for an inactive block,
// a null block or a null character.
int32_t GizmoPushblock_SetPusher(GizmoPushblock* block, GameObject* character);
// Removes and deletes the gizmo through its manager; nothing for null.
void PushBlocks_RemoveGizmo(GizmoManager* manager, GizmoPushblock* gizmo);
// Two entries of the kind that do nothing.
void GizmoPushblock_Ignore2(void* a, void* b);
void GizmoPushblock_Ignore3(void* a, void* b, void* c);

// The block record of section version 9 and of versions 1 to 8, from the
// binary stream (see the .cpp for the layouts). A name is a signed length
// byte and that many characters (a negative length: an empty name, nothing
// more read). At most two attached specials are kept; further names are
// read and dropped. Specials the level lacks leave their slots null. The
// gizmo is active afterwards.
void GizmoPushblock_LoadDataV9(GizmoPushblock* block, WorldInfo* world);
void GizmoPushblock_LoadDataOld(GizmoPushblock* block, WorldInfo* world, int32_t version);
