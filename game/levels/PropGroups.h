// Level animation sets: groups of level special objects that a gizmo moves
// together between a start and an end position, the level's system that owns
// them and advances the moving ones once per frame, and the saved progress
// state of every set.
//
// Sets, members and extra blocks come from the game pool (Game_Pool) and go
// back to it with their exact size; list nodes come from the list-node pool.
// Every operation takes a null set (and null pointer arguments) and then does
// nothing, answering 0, null or 1 as its comment says. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/framework/GameHelpers.h"

#include <cstdint>

class ZuboSpecial;
class ZuboSpecialList;
struct QoHSpecial;
struct QoScene;
struct WorldInfo;
class GizmoProgressItem;
class GameAnimSys;

// Bits of GameAnimObj::flags read here (the owning gizmo chooses them).
enum : uint16_t {
    kGameAnimObjNoMirror = 0x0002,     // left out of GameAnimSet_DrawMirrored
    kGameAnimObjNoOffset = 0x0004,     // left out of GameAnimSet_Offset
    kGameAnimObjWhileShown = 0x0008,   // counts for progress only while shown
    kGameAnimObjNoTransform = 0x0040,  // left out of GameAnimSet_DrawTransformed
};

// Bits of GameAnimSet::flags.
enum : uint16_t {
    kGameAnimSetMoving = 0x0001,
    kGameAnimSetJustFinished = 0x0002,
    kGameAnimSetActive = 0x0004,
    kGameAnimSetFinished = 0x0008,
};

// Most members a set holds (objectCount is 8 bits); adding more is refused.
constexpr int32_t kGameAnimSetMembersMax = 255;

// GameAnimSet::progressState.
enum : int32_t {
    kGameAnimAtStart = 0,
    kGameAnimToEnd = 1,
    kGameAnimAtEnd = 2,
    kGameAnimToStart = 3,
    kGameAnimBetween = 4,
};

// One member of a set.
class GameAnimObj {
public:
    FRAMEWORK_CLASS_ALLOCATION(GameAnimObj, Game_Pool)

    GameAnimObj() = default;
    virtual ~GameAnimObj() = default;
    GameAnimObj(const GameAnimObj&) = delete;
    GameAnimObj& operator=(const GameAnimObj&) = delete;

    GameAnimObj* next = nullptr;
    ZuboSpecial* special = nullptr;
    float start = 0.0f;      // animation time at the set's start position (frames, first 1)
    float end = 0.0f;        // at the end position; below start: runs backwards
    uint16_t flags = 0;      // kGameAnimObj* and the owner's bits
    uint16_t sceneFlag = 0;  // bit 0: the special's dynamic flag when added
    void* extra = nullptr;   // the owner's extraSize bytes, null when 0
};

class GameAnimSet {
public:
    FRAMEWORK_CLASS_ALLOCATION(GameAnimSet, Game_Pool)

    GameAnimSet() = default;
    // Leaves the system's lists and removes every member.
    virtual ~GameAnimSet();
    GameAnimSet(const GameAnimSet&) = delete;
    GameAnimSet& operator=(const GameAnimSet&) = delete;

    uint8_t objectCount = 0;
    uint8_t animatedCount = 0;
    uint16_t flags = 0;  // kGameAnimSet*
    float stopTime = 0.0f;
    float startTime = 0.0f;
    float endTime = 0.0f;
    int32_t progressState = kGameAnimAtStart;
    GameAnimSys* owner = nullptr;
    GameAnimObj* head = nullptr;
    int32_t extraSize = 0;
};

// The animation-set system of a loaded level.
class GameAnimSys {
public:
    explicit GameAnimSys(ZuboSpecialList* specialList);
    // Empties active and finished, deletes every set of all.
    virtual ~GameAnimSys();
    GameAnimSys(const GameAnimSys&) = delete;
    GameAnimSys& operator=(const GameAnimSys&) = delete;

    CMListPtr active;    // the sets being animated
    CMListPtr finished;  // the sets that stopped in the last update
    CMListPtr all;       // every set in creation order (the progress index)
    ZuboSpecialList* specials = nullptr;
};

// The system of the world (world->gameAnimSys); null for none.
GameAnimSys* GameAnimSys_Of(const WorldInfo* world);

// ---- Creation and membership ----
GameAnimSet* GameAnimSys_CreateSet(GameAnimSys* sys, int32_t extraSize);
GameAnimSet* GameAnimSet_Create(WorldInfo* world, int32_t extraSize);
int32_t GameAnimSet_Delete(GameAnimSet* set);
GameAnimObj* GameAnimSet_AddObject(GameAnimSet* set, ZuboSpecial* special, const QoHSpecial* handle,
                                   float start, float end, int32_t atTail, int32_t recompute);
GameAnimObj* GameAnimSet_CreateAndAddObject(GameAnimSet* set, QoScene* scene, const char* name,
                                            float start, float end, int32_t atTail,
                                            void* ownerRecord, const void* value1,
                                            const void* value2, int32_t recompute);
void GameAnimSet_RemoveObject(GameAnimSet* set, GameAnimObj* member);
void GameAnimSet_RemoveAll(GameAnimSet* set);
void GameAnimSet_RemoveBySpecial(GameAnimSet* set, const QoHSpecial* handle);
GameAnimSet* GameAnimSet_Copy(const GameAnimSet* source, GameAnimSet* target, GameAnimSys* sys);
ZuboSpecial* GameAnimSet_FindByName(const GameAnimSet* set, const char* name);

// ---- Playing and state ----
int32_t GameAnimSet_Play(GameAnimSet* set, float speed, int32_t recomputeFirst);
int32_t GameAnimSet_PlayTo(GameAnimSet* set, float target, float speedUp, float speedDown);
int32_t GameAnimSet_Stop(GameAnimSet* set);
int32_t GameAnimSet_SnapToStart(GameAnimSet* set);
int32_t GameAnimSet_SnapToEnd(GameAnimSet* set);
int32_t GameAnimSet_SnapToTime(GameAnimSet* set, float t);
void GameAnimSet_SnapToFraction(GameAnimSet* set, float f);
void GameAnimObj_SnapToFraction(GameAnimObj* member, float f);
int32_t GameAnimSet_Reset(GameAnimSet* set);
void GameAnimSet_UpdateProgress(GameAnimSet* set);
void GameAnimSet_RecomputeTimes(GameAnimSet* set);
void GameAnimSet_SetSpeed(GameAnimSet* set, float speed);
void GameAnimSet_ScaleSpeed(GameAnimSet* set, float factor);
int32_t GameAnimSet_SetLooping(GameAnimSet* set, int32_t on);
void GameAnimSet_ReapplyTimes(GameAnimSet* set);
// Every member let go of (its matrix follows its animation again) and every
// animated member back at its start time, not playing; then the progress
// state is recomputed.
int32_t GameAnimSet_ResetObjects(GameAnimSet* set);
// Every animated member posed at its animation's current time (forced).
int32_t GameAnimSet_ApplyAnimTimes(GameAnimSet* set);
int32_t GameAnimSet_IsAtRest(const GameAnimSet* set);
int32_t GameAnimSet_IsPlaying(const GameAnimSet* set);
float GameAnimSet_GetTime(const GameAnimSet* set);
float GameAnimSet_GetSpeed(const GameAnimSet* set);
float GameAnimSet_GetProgress(const GameAnimSet* set);
float GameAnimObj_GetProgress(const GameAnimObj* member);
float GameAnimSet_GetStartTime(const GameAnimSet* set);
float GameAnimSet_GetEndTime(const GameAnimSet* set);

// List membership.
void GameAnimSet_Activate(GameAnimSet* set);
void GameAnimSet_Deactivate(GameAnimSet* set);
void GameAnimSet_Finish(GameAnimSet* set);

// ---- Placement, flags and drawing ----
void GameAnimSet_MoveInstances(GameAnimSet* set, const QoVec* from, const QoVec* to, int32_t angle);
void GameAnimSet_MoveInstancesByMatrix(GameAnimSet* set, const QoVec* from, const QoMtx* matrix);
void GameAnimSet_Offset(GameAnimSet* set, const QoVec* offset);
void GameAnimSet_PlaceAt(GameAnimSet* set, const QoMtx* matrix);
// timeKind: 1 start, 2 end, otherwise the current time.
int32_t GameAnimSet_GetCentre(const GameAnimSet* set, QoVec* out, int32_t timeKind,
                              int32_t includeAnimated, int32_t includeStatic, uint32_t skipMask);
int32_t GameAnimSet_GetBounds(const GameAnimSet* set, QoVec* centre, float* radius,
                              float* flatRadius, int32_t timeKind, int32_t includeAnimated,
                              int32_t includeStatic, uint32_t skipMask);
float GameAnimSet_GetHeightAboveGround(const GameAnimSet* set, const QoVec* point,
                                       const QoMtx* matrix);
void GameAnimSet_SetVisible(GameAnimSet* set, int32_t on);
int32_t GameAnimSet_GetVisibleState(const GameAnimSet* set);
void GameAnimSet_SetShownFlag(GameAnimSet* set, int32_t on);
int32_t GameAnimSet_GetShownState(const GameAnimSet* set);
void GameAnimSet_MarkObjects(GameAnimSet* set);
void GameAnimSet_SetSceneFlag(GameAnimSet* set, int32_t on);
void GameAnimSet_SetObjectParam(GameAnimSet* set, uint32_t value);
void GameAnimSet_SetMinAnimLevel(GameAnimSet* set, int32_t level, int32_t keepHigher);
void GameAnimSet_SetPhysics(GameAnimSet* set, int32_t on);
void GameAnimSet_RestorePhysics(GameAnimSet* set);
// Every static (not animated) member from its place relative to `from` to
// `to`, turned about Y by the yaw.
void GameAnimSet_MoveStatic(GameAnimSet* set, const QoVec* from, const QoVec* to, int32_t yaw);
// The outline pass over the shown members: each drawn at its world matrix
// (the renderer has no outline of its own yet, so the kind and the value are
// kept for it); 1 when anything was drawn.
int32_t GameAnimSet_DrawOutline(GameAnimSet* set, int32_t kind, float value);
// poseKind 2: the animation at its last frame.
int32_t GameAnimSet_DrawTransformed(GameAnimSet* set, const QoVec* from, const QoVec* to,
                                    int32_t angleX, int32_t angleY, int32_t angleZ, float scale,
                                    int32_t poseKind, float alpha);
// axis 1 x, 2 y, 3 z.
int32_t GameAnimSet_DrawMirrored(GameAnimSet* set, int32_t axis, float offset);

// ---- The per-frame update ----
void GameAnimSys_Update(GameAnimSys* sys);

// ---- Progress of the level ----
GizmoProgressItem* GameAnimSys_CreateProgress(WorldInfo* world);
// The same into the item slot of a given record.
GizmoProgressItem* GameAnimSys_CreateProgressIn(WorldInfo* world, GizmoProgressItem** slot);
void GameAnimSys_SaveProgress(WorldInfo* world);
void GameAnimSys_LoadProgress(WorldInfo* world);
void GameAnimSys_ResetProgress(WorldInfo* world);
