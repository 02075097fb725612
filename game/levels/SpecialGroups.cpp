/*
 * Answers the animation-set calls with fixed results and changes no set, object or world. Calls
 * that find, create or copy give null, and calls that take a set ignore it, so null is accepted
 * throughout. No function here calls another, so their order has no effect on the results. The one
 * thing stored is the special list a GameAnimSys gets when constructed.
 */
#include "game/levels/SpecialGroups.h"

#include "game/flow/gameflow.h"
#include "game/gizmos/GizmoProgressItem.h"
#include "game/gizmos/ZuboSpecial.h"

GameAnimSet::~GameAnimSet() = default;
// The list is stored as passed, without a null check.
GameAnimSys::GameAnimSys(ZuboSpecialList* specialList) : specials(specialList) {}
GameAnimSys::~GameAnimSys() = default;

GameAnimSys* GameAnimSys_Of(const WorldInfo*) { return nullptr; }
GameAnimSet* GameAnimSys_CreateSet(GameAnimSys*, int32_t) { return nullptr; }
GameAnimSet* GameAnimSet_Create(WorldInfo*, int32_t) { return nullptr; }
int32_t GameAnimSet_Delete(GameAnimSet*) { return 0; }
GameAnimObj* GameAnimSet_AddObject(GameAnimSet*, ZuboSpecial*, const QoHSpecial*, float, float,
                                   int32_t, int32_t) {
    return nullptr;
}
GameAnimObj* GameAnimSet_CreateAndAddObject(GameAnimSet*, QoScene*, const char*, float, float,
                                            int32_t, void*, const void*, const void*, int32_t) {
    return nullptr;
}
void GameAnimSet_RemoveObject(GameAnimSet*, GameAnimObj*) {}
void GameAnimSet_RemoveAll(GameAnimSet*) {}
void GameAnimSet_RemoveBySpecial(GameAnimSet*, const QoHSpecial*) {}
// The result is null even when a destination set is passed in, so a caller that assigns it over
// its own pointer loses that set.
GameAnimSet* GameAnimSet_Copy(const GameAnimSet*, GameAnimSet*, GameAnimSys*) { return nullptr; }
ZuboSpecial* GameAnimSet_FindByName(const GameAnimSet*, const char*) { return nullptr; }
int32_t GameAnimSet_Play(GameAnimSet*, float, int32_t) { return 0; }
int32_t GameAnimSet_PlayTo(GameAnimSet*, float, float, float) { return 0; }
int32_t GameAnimSet_Stop(GameAnimSet*) { return 0; }
int32_t GameAnimSet_SnapToStart(GameAnimSet*) { return 0; }
int32_t GameAnimSet_SnapToEnd(GameAnimSet*) { return 0; }
// The time is not kept: after a snap to 2.5, GameAnimSet_GetTime still gives 0.
int32_t GameAnimSet_SnapToTime(GameAnimSet*, float) { return 0; }
void GameAnimSet_SnapToFraction(GameAnimSet*, float) {}
void GameAnimObj_SnapToFraction(GameAnimObj*, float) {}
int32_t GameAnimSet_Reset(GameAnimSet*) { return 0; }
void GameAnimSet_UpdateProgress(GameAnimSet*) {}
void GameAnimSet_RecomputeTimes(GameAnimSet*) {}
void GameAnimSet_SetSpeed(GameAnimSet*, float) {}
void GameAnimSet_ScaleSpeed(GameAnimSet*, float) {}
int32_t GameAnimSet_SetLooping(GameAnimSet*, int32_t) { return 0; }
void GameAnimSet_ReapplyTimes(GameAnimSet*) {}
// Both this and GameAnimSet_IsPlaying give 0, so a set is neither at rest nor playing. A loop that
// waits for rest would not end, while one that waits for playing to stop ends at once.
int32_t GameAnimSet_IsAtRest(const GameAnimSet*) { return 0; }
int32_t GameAnimSet_IsPlaying(const GameAnimSet*) { return 0; }
float GameAnimSet_GetTime(const GameAnimSet*) { return 0; }
float GameAnimSet_GetSpeed(const GameAnimSet*) { return 0; }
float GameAnimSet_GetProgress(const GameAnimSet*) { return 0; }
float GameAnimObj_GetProgress(const GameAnimObj*) { return 0; }
// Start and end are both 0, so the length is 0; a caller dividing time by it gets 0 / 0, which is
// not a number.
float GameAnimSet_GetStartTime(const GameAnimSet*) { return 0; }
float GameAnimSet_GetEndTime(const GameAnimSet*) { return 0; }
void GameAnimSet_Activate(GameAnimSet*) {}
void GameAnimSet_Deactivate(GameAnimSet*) {}
void GameAnimSet_Finish(GameAnimSet*) {}
void GameAnimSet_MoveInstances(GameAnimSet*, const QoVec*, const QoVec*, int32_t) {}
void GameAnimSet_MoveInstancesByMatrix(GameAnimSet*, const QoVec*, const QoMtx*) {}
void GameAnimSet_Offset(GameAnimSet*, const QoVec*) {}
void GameAnimSet_PlaceAt(GameAnimSet*, const QoMtx*) {}
// The 0 result comes with the output vector unwritten, so the caller must set it beforehand or
// test the result before reading it.
int32_t GameAnimSet_GetCentre(const GameAnimSet*, QoVec*, int32_t, int32_t, int32_t, uint32_t) {
    return 0;
}
// As with the centre, none of the three outputs is written when this gives 0.
int32_t GameAnimSet_GetBounds(const GameAnimSet*, QoVec*, float*, float*, int32_t, int32_t, int32_t,
                              uint32_t) {
    return 0;
}
float GameAnimSet_GetHeightAboveGround(const GameAnimSet*, const QoVec*, const QoMtx*) { return 0; }
void GameAnimSet_SetVisible(GameAnimSet*, int32_t) {}
// Stays 0 even after GameAnimSet_SetVisible with 1, as that call stores nothing.
int32_t GameAnimSet_GetVisibleState(const GameAnimSet*) { return 0; }
void GameAnimSet_SetShownFlag(GameAnimSet*, int32_t) {}
int32_t GameAnimSet_GetShownState(const GameAnimSet*) { return 0; }
void GameAnimSet_MarkObjects(GameAnimSet*) {}
void GameAnimSet_SetSceneFlag(GameAnimSet*, int32_t) {}
void GameAnimSet_SetObjectParam(GameAnimSet*, uint32_t) {}
void GameAnimSet_SetMinAnimLevel(GameAnimSet*, int32_t, int32_t) {}
void GameAnimSet_SetPhysics(GameAnimSet*, int32_t) {}
void GameAnimSet_RestorePhysics(GameAnimSet*) {}
int32_t GameAnimSet_DrawTransformed(GameAnimSet*, const QoVec*, const QoVec*, int32_t, int32_t,
                                    int32_t, float, int32_t, float) {
    return 0;
}
int32_t GameAnimSet_DrawMirrored(GameAnimSet*, int32_t, float) { return 0; }
void GameAnimSys_Update(GameAnimSys*) {}
// Null for every world, and the save and load below do nothing, so no progress is carried over.
GizmoProgressItem* GameAnimSys_CreateProgress(WorldInfo*) { return nullptr; }
void GameAnimSys_SaveProgress(WorldInfo*) {}
void GameAnimSys_LoadProgress(WorldInfo*) {}
void GameAnimSys_ResetProgress(WorldInfo*) {}
