// Push blocks: blocks that characters push along a path of points,
// completing targets as they go, carrying up to two attached specials.
// Here: the block record, its nudge, target and pusher operations, the
// level's manager lookup, its outputs and points, the block records of the
// gizmo file (written at section version 10; 10 and 9 read, older ones read
// but failed), the search for the block a character pushes and the push
// start. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Sound/SoundSample.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class Entity;
class ZuboSpecial;
struct GameObject;
struct WorldInfo;

constexpr int32_t kPushblockAttachedSlots = 2;
constexpr int32_t kPushblockNameMax = 32;  // the terminator included
constexpr int32_t kPushblockPointsMax = 8;
constexpr int32_t kPushblockSectionVersion = 10;

// Bits of GizmoPushblock::blockFlags (the others are loaded from the record and
// read by the kind's update).
enum : uint32_t {
    kPushSettingPushed = 0x1,           // a pusher is recorded
    kPushSettingNudge = 0x80,           // a nudge is asked for
    kPushSettingStopped = 0x100,        // the block stands still
    kPushSettingTargetPending = 0x200,  // cleared when a target completes
    kPushSettingHeld = 0x100000,        // the block stands still; nudges pass it by
    kPushSettingRunsOn = 0x1000000,     // a completed target does not stop the block
    kPushSettingNoZ = 0x10000,          // no pushing along z
    kPushSettingNoX = 0x20000,          // no pushing along x
    kPushSettingOneWayBack = 0x40000,   // one axis locked: no pushes at 0x8000 and 0xC000
    kPushSettingOneWayFore = 0x80000,   // one axis locked: no pushes at 0 and 0x4000
    kPushSettingNoSnapArea = 0x200000,  // out of the snap-area test and not carried
    kPushSettingWasPushed = 0x2,        // pushed last frame
    kPushSettingCarried = 0x4,          // moved by the block below this frame
    kPushSettingFalling = 0x8,
    kPushSettingFell = 0x10,               // falling last frame
    kPushSettingRefreshEdges = 0x20,       // the AI edges are refreshed this frame
    kPushSettingCoasting = 0x40,           // keeps its motion and slows down
    kPushSettingBlocked = 0x400,           // the move of this frame is undone
    kPushSettingLanded = 0x800,            // landed this frame
    kPushSettingGlidePoint = 0x7000,       // the point glided to (shifted by 12)
    kPushSettingGlideUnlocked = 0x800000,  // a glide started while points are not final
    kPushSettingKeepReached = 0x2000000,   // points reached stay reached off them
    kPushSettingAttachedReverse = 0x4000000,
    kPushSettingAttachedAlways = 0x8000000,
    kPushSettingAttachedNotByPush = 0x10000000,
};

// The eleven flag bytes of a section-10 record, in their order.
extern const uint32_t PushBlocks_RecordFlagBits[11];

class GizmoPushblock : public GizmoBase {
public:
    // Section versions below 9: the old reader, 0 (the common gizmo fields
    // do not follow); 9: the version-9 reader, 1; later versions: 1 (their
    // record is the kind's own).
    // Version 10 reads the kind's record (see PushBlocks_RecordFlagBits);
    // versions above 10 are reported and fail.
    int LoadData(WorldInfo* world, int sectionVersion) override;
    // The version-10 record: the special's name ("NO_SPECIAL" without one),
    // snap radius, anim speed, the attached objects that exist and their
    // names, the 11 flag bytes and the 2 anim flag bytes. 1.
    int SaveData(GizSaveContext* context) override;
    // outputCount; output 0 "Any Complete" (any point reached), output k
    // (1 to outputCount) point k reached, named "k Complete".
    // Visible and active; the per-frame, glide, lock and finished bits
    // cleared, no pusher, no point reached.
    void Init(WorldInfo* world) override;
    int GetOutputCount() override;
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    // Shows or hides the special and the attached objects with the block.
    void SetVisible(int on) override;
    // The active bit (switching on shows the block too); then, with the
    // level's AI manager, the edges the block owns get the permanent block
    // (on) or lose it (off), and the node its special carries is marked as
    // owned (on, when the block owns edges) or unmarked (off).
    int SetActive(int on) override;
    // The special stands unturned at the gizmo position, which becomes its
    // start position too.
    void UpdatePlacement() override;

    ZuboSpecial* special = nullptr;  // null when the level lacks it
    char loadName[kPushblockNameMax] = {};
    float snapRadius = 0.1f;
    float animSpeed = 1.0f;
    ZuboSpecial* attached[kPushblockAttachedSlots] = {};
    uint8_t attachedCount = 0;
    uint32_t blockFlags = 0;  // kPushSetting... and the loaded bits
    uint32_t animFlags = 2;   // bits 0 and 1 loaded
    uint8_t reached = 0;      // bit n: target n complete
    QoVec velocity = {};
    GameObject* pusher = nullptr;
    QoVec points[kPushblockPointsMax] = {};
    int32_t pointCount = 0;
    int32_t outputCount = 0;
    QoVec boundsMin = {};  // the special's box, relative to its position
    QoVec boundsMax = {};
    char outputName[24] = {};  // the last name GetOutputName formed
    // The moving block: its special's body (null none), its floor and fall,
    // the glide's time, the floor it lands on, what the corner probes found
    // (floor types of the masked hit, surfaces of the first hit) now and at
    // the last rest, the attached objects' offsets and glide starts, the
    // motion it eases to (per frame; y positive downwards), where it last
    // rested and its looping push sound.
    Entity* body = nullptr;
    float fallHeight = 0.0f;
    float floorHeight = 0.0f;
    float moveTimer = 0.0f;
    float landHeight = 0.0f;
    int8_t cornerFloorTypes[4] = {-1, -1, -1, -1};
    int8_t restFloorTypes[4] = {-1, -1, -1, -1};
    int8_t cornerSurfaces[4] = {-1, -1, -1, -1};
    QoVec attachedOffsets[kPushblockAttachedSlots] = {};
    QoVec attachedStarts[kPushblockAttachedSlots] = {};
    QoVec targetVelocity = {};
    QoVec restPosition = {};
    SoundHandle pushSound = {};
    // The first block other than this one, not finished and shown, whose
    // box overlaps this one's (x and z shrunk by 0.01 at both ends); null none.
    GizmoPushblock* FindBlocking(WorldInfo* world);
    // Moves the blocks resting on this one (higher, within its footprint) by
    // the move (y downwards); nothing for a blocked block.
    void CarryResting(WorldInfo* world, const QoVec& move);
    // The glide is over: point `point` is reached and, unless the points are
    // not final, the block locks as finished; a player pusher's camera
    // shakes and its pad rumbles.
    void EndGlide(int32_t point);
    // The special at the block position moved by `move` (y downwards) and
    // the attached objects at the new position plus their offsets.
    void Move(WorldInfo* world, const QoVec& move);
};

// The manager of the push blocks ("PushBlocks").
class GizmoPushblockManager : public GizmoManager {
public:
    GizmoPushblockManager(WorldInfo* world, uint16_t kindIndex) : GizmoManager(world, kindIndex) {}
    // A new block: snap radius 0.1, anim flag bit 1, active, no special and
    // no attached objects, initialised and placed; blockCount goes up.
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    // The node the block's special carries loses its owned mark; blockCount
    // goes down.
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    // Each block's special gets its carried node (made when missing), marked
    // as made at run time.
    void OnSceneReset(void* aiManager) override;
    // From the node under each block (looked for from the AI standard height
    // above it, 150 down), links towards the ground 1 and 3 block widths
    // along +x and -x and depths along +z and -z, both ways, with the push
    // block link kinds, owned by the block.
    void OnSceneLinked(void* aiManager) override;
    // Draws the block's special faded (alpha: the colour word's top byte /
    // 255) at the place and angles: 1; 0 without the special's instance.
    int PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int angleX, int yaw, int angleZ,
                   float scale, int colour, int word4, float value) override;
    // A new block at the place and yaw with every block setting of the
    // source; a source with a special gets a new special made from it at the
    // place and yaw for the placement record, its animation held. The
    // source's push sound is not shared.
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* placement) override;
    int GetSectionVersion() override { return kPushblockSectionVersion; }
    // The gizmo core's contact callback: hit is the body touched, extra the
    // character in the contact (null none); PushBlocks_OnContact's answer.
    int OnObjectHit(WorldInfo* world, void* hit, void* extra) override;
    // Four arrays over the blocks in list order: active, visible and
    // finished bits and the reached points (a byte each). Store sets the
    // defaults first; Restore runs Init on every block, then takes the four
    // values back.
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    // The block the character in the push state pushes: its heading within
    // 910 of an axis picks x or z; the block's axis locks allow that push;
    // the character's middle half overlaps the block's height, it stands
    // across the face and within 2 x (0.01 + its radius) of it, the block
    // within 8192 of its heading; the nearest of those whose horizontal
    // squared distance is below `limit`. Null otherwise.
    GizmoPushblock* FindPushable(WorldInfo* world, GameObject* character, float limit);
    // The nearest (squared distance) visible, active, unlocked block whose
    // position lies within the cube of `halfSize` round the point; null none.
    GizmoPushblock* FindNear(WorldInfo* world, const QoVec* point, float halfSize);

    // The blocks' frame: glide and snap, motion, moving, floors, attached
    // animation, results and bookkeeping, each pass over the list in order.
    // Nothing without blocks.
    void Update(WorldInfo* world, float dt) override;
    // Blocks whose special the level lacks are removed.
    void PostLoad(WorldInfo* world) override;
    // Each block's special keeps its matrix in the level's progress (the
    // block moves it).
    void AfterLevelLoad(WorldInfo* world) override;

    int32_t blockCount = 0;  // the blocks made by CreateGizmo and not yet deleted
};

// The link kinds of the AI links round a block: [0] from the node under the
// block out, [1] back onto it (both the jump bit until the game sets them).
extern uint32_t PushBlocks_LinkKinds[2];
// The owner word of the AI edges and links a block owns.
uint32_t PushBlocks_OwnerWord(const GizmoPushblock* block);
// Every AI link the block owns re-anchors its free end (dynamic links) with
// the level's AI manager; nothing without one.
void PushBlocks_RefreshEdges(GizmoPushblock* block);

// The level's set-up of its blocks: each is initialised, its attached
// offsets, rest position and floor taken from where it stands, and a block
// above its floor is settled onto it.
void PushBlocks_SetUpForLevel(WorldInfo* world);

// The registry index of the push-block kind (-1 until the kind registers;
// the kind's describe function sets it).
extern int32_t PushBlocks_KindIndex;
// The kind's manager factory: a new manager of PushBlocks_KindIndex for the
// world, from the framework pool; null when the pool has no room.
GizmoManager* PushBlocks_CreateManager(WorldInfo* world);

// A contact with a push block's body: the body and the character touching
// it (null none).
struct PushBlockContact {
    const void* body;
    GameObject* character;
};
// The first block of the manager's list that is visible, active and not
// finished and whose special's body is the contact's: 1, and with a
// character the block is nudged away from it along the larger of the x and
// z offsets (on equal ones, small random offsets of the sign of x decide).
// 0 when no block matches. `first` names the kind's first block; the
// manager's list is walked whatever it is.
int32_t PushBlocks_OnContact(WorldInfo* world, GizmoPushblock* first,
                             const PushBlockContact* contact);

// The hint condition "PUSHBLOCK": 0 in a level whose flags have 0x40 or
// when the game has no "push" anim; else 1 when a player character whose
// model has it stands within 1.2 (a cube) of a block of the current world.
int32_t PushBlocks_HintPushBlock(struct HintRecord* hint);

// The kind's progress defaults: arrays 0 and 1 set, 2 and 3 cleared.
void PushBlocks_ResetProgress(WorldInfo* world, void* progress);

// The level's push-block manager; null without a world, a gizmo set or a
// registered kind.
GizmoManager* PushBlocks_GetManager(WorldInfo* world);
// nudge = -direction x 0.005; asks for a nudge (blockFlags bit 7).
void GizmoPushblock_SetNudge(GizmoPushblock* block, const QoVec* direction);
// Target n (0 to 7) is complete: clears blockFlags bit 9, sets bit n of the
// completed targets and, unless bit 24 is set, stops the block (bits 8 and
// 20); a player-controlled pusher's camera judders and its pad rumbles.
// Nothing for a null block or n outside 0 to 7.
void GizmoPushblock_CompleteTarget(GizmoPushblock* block, int32_t n);
// -1 for no block; for target 0, 1 when any target is complete; otherwise
// whether target n is (0 for n outside 0 to 7).
int32_t GizmoPushblock_IsTargetComplete(const GizmoPushblock* block, int32_t n);
// An active block records the character as its pusher (blockFlags bit 0) and
// raises an alert at the character's centre: 1. 0 for an inactive block,
// a null block or a null character.
int32_t GizmoPushblock_SetPusher(GizmoPushblock* block, GameObject* character);
// The points of the block's special: none unless it is animated; then
// n = the whole frames of its animation AND 7 points, point k the special's
// position plus its animation's translation at frame k + 1. Sets pointCount
// and outputCount.
void GizmoPushblock_ComputePoints(GizmoPushblock* block);
// With the world's push-block manager: the block the character pushes
// (FindPushable, limit 2.0) records the character as its pusher: 1; else 0.
int32_t PushBlocks_StartPush(WorldInfo* world, GameObject* character);
// The per-character step of the action code: a character in the push state
// starts pushing the block it faces in the current world (PushBlocks_StartPush).
void PushBlocks_CharacterHook(GameObject* character);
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
void GizmoPushblock_LoadDataV10(GizmoPushblock* block, WorldInfo* world);
void GizmoPushblock_LoadDataOld(GizmoPushblock* block, WorldInfo* world, int32_t version);
