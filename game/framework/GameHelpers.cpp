/*
 * Gathers small services for game code: thin forwards to the engine's maths, view and primitive
 * calls, and lookups over global tables such as route areas and characters. The globals defined
 * here start null or zero, and the pointers among them are tested before use, so early calls give
 * a neutral result. The mode word steers two of the functions, the route cost and the choice of
 * parameter table. GameClosePage ends the life of the held page and needs the page's pool stored
 * beside it.
 */
#include "game/framework/GameHelpers.h"

#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/characters/CharRecords.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"

#include <algorithm>
#include <cmath>

constinit GameRouteArea* Game_RouteAreas = nullptr;
constinit int32_t Game_RouteAreaCount = 0;
constinit MemoryManager* Game_Pool = nullptr;
constinit GUIPage* Game_HeldPage = nullptr;
// Belongs to Game_HeldPage: GameClosePage returns the page's memory to this pool, and with null
// here only the page's destructor runs.
constinit MemoryManager* Game_HeldPagePool = nullptr;
constinit int32_t Game_ParamTables[2][kGameParamWords] = {};
constinit int32_t Game_ParamTable[kGameParamWords] = {};
constinit int32_t Game_ParamWords[4] = {};
constinit float Game_LightProbeDefaults[16] = {};

namespace {

bool GameHelpers_validView(int32_t view) { return view >= 0 && view < kQoEngineViews; }

const GameRouteArea* GameHelpers_area(int32_t index) {
    if (!Game_RouteAreas || index < 0 || index >= Game_RouteAreaCount)
        return nullptr;
    return &Game_RouteAreas[index];
}

// The value of a three-way cost by the target's two state bits.
int32_t GameHelpers_byState(uint8_t state, int32_t none, int32_t first, int32_t second) {
    // The lower bit is tested first and wins when both are set: state 3 with costs 8, 3 and 6
    // gives 3.
    if (state & 0x1)
        return first;
    if (state & 0x2)
        return second;
    return none;
}

}  // namespace

// Has the form of an engine view callback but ignores both arguments, because the render data
// comes from the manager; that is why GameSetViewCallback can register it with a null argument.
void FrameworkRenderPhase8(int32_t, void*) {
    ThingMetaManager* meta = GetThingMetaManager();
    if (meta && meta->GetRenderData())
        meta->RenderPhase(8, meta->GetRenderData());
}

void GameSetViewCallback(int32_t view, int32_t phase) {
    if (!GameHelpers_validView(view) || phase < 0 || phase >= kQoViewPhases)
        return;
    QoEngineViews[view].callbacks[phase] = FrameworkRenderPhase8;
    QoEngineViews[view].callbackArguments[phase] = nullptr;
}

// The vertical axis is flipped here and in UnitToScreen, which is the inverse: (-1, 1) becomes (0,
// 0) and (1, -1) becomes (1, 1). SignedToUnit keeps the axis, so there (-1, 1) becomes (0, 1).
QoVec ScreenToUnit(float x, float y) { return {(x + 1.0f) / 2.0f, (1.0f - y) / 2.0f, 0.0f}; }
QoVec UnitToScreen(float u, float v) { return {(u - 0.5f) * 2.0f, -(v - 0.5f) * 2.0f, 0.0f}; }
QoVec SignedToUnit(float x, float y) { return {x / 2.0f + 0.5f, y / 2.0f + 0.5f, 0.0f}; }

float FloatSelect(float a, float b, float c) { return QoFSel(a, b, c); }
float FloatAbs(float x) { return QoFabs(x); }
float FloatSign(float x) { return QoFSign(x); }
float FloatMax(float a, float b) { return QoFMax(a, b); }
float FloatMin(float a, float b) { return QoFMin(a, b); }
float FloatSafeDiv(float a, float b) { return QoSafeDiv(a, b); }
float FloatSafeSqrt(float x) { return QoSqrt(x); }
float FloatAtan(float x) { return QoATan(x); }
float FloatAtan2(float y, float x) { return QoATan2(y, x); }
float GameSinAng(int a) { return QoSinAng(a); }
float GameCosAng(int a) { return QoCosAng(a); }
int FloatAcosAng(float x) { return QoACosAng(x); }
// The arcsine is a quarter turn less the arccosine, and 0x4000 is that quarter turn: for x = 0 the
// arccosine is 0x4000 and the result 0.
int FloatAsinAng(float x) { return 0x4000 - QoACosAng(x); }
int AngleDiff16s(int a, int b) { return QoAngleDiff(a, b); }

void GameVecCopy(QoVec4* dst, const QoVec4* src) { *dst = *src; }
void GameVecSet(QoVec4* dst, float x, float y, float z, float w) { *dst = {x, y, z, w}; }
void GameQuatIdentity(QoVec4* q) { *q = {0.0f, 0.0f, 0.0f, 1.0f}; }
void GameVecAdd(QoVec* dst, const QoVec* a, const QoVec* b) { QoVecAdd(dst, a, b); }
void GameVecSub(QoVec* dst, const QoVec* a, const QoVec* b) { QoVecSub(dst, a, b); }
void GameVecScale(QoVec* dst, const QoVec* v, float s) { QoVecScale(dst, v, s); }
float GameVecDot(const QoVec* a, const QoVec* b) { return QoVecDot(a, b); }
float GameVecLengthSq(const QoVec* v) { return QoVecMagSqr(v); }
float GameVecLength(const QoVec* v) { return QoSqrt(QoVecMagSqr(v)); }
void GameVecCross(QoVec* dst, const QoVec* a, const QoVec* b) { QoVecCross(dst, a, b); }
void GameVecLerp(QoVec* dst, const QoVec* a, const QoVec* b, float t) {
    QoVecLerpTo(dst, a, b, &t);
}
void GameVecNormalise(QoVec* dst, const QoVec* v) { QoVecNorm(dst, v); }
void GameVecDivScalar(QoVec* dst, const QoVec* v, float n) { QoVecDivScalar(dst, v, n); }
void GameVecMulScalar(QoVec* dst, const QoVec* v, float n) { QoVecScale(dst, v, n); }

void GameMtxCopy(QoMtx* dst, const QoMtx* src) { QoMtxAssign(dst, src); }

void GameMtxSetRotY(QoMtx* m, int a) {
    // The translation row is saved and put back, so the call replaces the rotation and keeps the
    // position. The matrix must therefore hold a valid translation beforehand.
    const float t[3] = {m->m[3][0], m->m[3][1], m->m[3][2]};
    QoMtxSetRotY(m, a);
    m->m[3][0] = t[0], m->m[3][1] = t[1], m->m[3][2] = t[2];
}

void GameMtxSetRotZ(QoMtx* m, int a) {
    const float t[3] = {m->m[3][0], m->m[3][1], m->m[3][2]};
    QoMtxSetRotZ(m, a);
    m->m[3][0] = t[0], m->m[3][1] = t[1], m->m[3][2] = t[2];
}

void GameMtxRotateX(QoMtx* m, int a) { QoMtxRotateX(m, a); }
void GameMtxRotateY(QoMtx* m, int a) { QoMtxRotateY(m, a); }
void GameMtxMul(QoMtx* dst, const QoMtx* a, const QoMtx* b) { QoMtxMul(dst, a, b); }

void GameSetViewClear(int32_t view, uint32_t flags, uint32_t colour, float depth) {
    if (GameHelpers_validView(view))
        QoEngineViewSetClear(view, flags, colour, depth);
}

int32_t GameCountEnabledViews() {
    int32_t count = 0;
    for (const QoEngineView& view : QoEngineViews)
        count += view.active ? 1 : 0;
    return count;
}

bool WorldInfo_IsHubLevel(const WorldInfo* world) {
    if (!world)
        world = WorldInfo_Current;
    // Levels are compared by address. Without the test of Game_HubLevel, a world with no level
    // would match while no hub is set.
    return world && Game_HubLevel && world->level == Game_HubLevel;
}

void GameClearCharacterMarks() {
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i)
        GameObjects[i].mark = 0;
}

int32_t GameRouteCost(const GameObject* character, const GameObject* target) {
    if (Game_ModeWord != 2 || !character || !target)
        return 1;
    if (!character->routeAllowed)
        return 1;
    const GameRouteArea* area = GameHelpers_area(target->routeArea);
    const GameRouteArea* own = GameHelpers_area(character->routeArea);
    // Blocked covers a target outside the areas, one in the character's own area, an unreachable
    // area and one of another group. A character that is itself in no area skips the group test.
    if (!area || target->routeArea == character->routeArea || !area->reachable ||
        (own && own->group != area->group))
        return kGameRouteBlocked;
    // This flag is tested before the open flag, so its costs apply whether or not the area is
    // open. Otherwise a closed area costs 10 for any state, while an open one costs 1 for state 1,
    // 5 for state 2 and 7 for state 0.
    if (area->flags & kGameRouteAreaKindA)
        return GameHelpers_byState(target->routeState, 8, 3, 6);
    if (!(area->flags & kGameRouteAreaOpen))
        return 10;
    return GameHelpers_byState(target->routeState, 7, 1, 5);
}

bool GameIsCharacterListed(const GameObject* character, const GameCharList* list) {
    if (!character || !list || !list->entries || !GameObjects)
        return false;
    for (int32_t i = 0; i < list->count; ++i) {
        // The index is checked before an address is formed from it. A disabled entry is passed
        // over, but a later enabled one for the same character still counts.
        const GameCharListEntry& entry = list->entries[i];
        if (entry.enabled && entry.character < NumGameObjects &&
            &GameObjects[entry.character] == character)
            return true;
    }
    return false;
}

GameNamedObject* GameFindNamedObject(const char* name) {
    if (!name || !Game_NamedObjects)
        return nullptr;
    for (int32_t i = 0; i < Game_NamedObjectCount; ++i) {
        GameNamedObject& object = Game_NamedObjects[i];
        if (object.name && QoStrICmp(object.name, name) == 0) {
            // The lookup has a side effect: the object found has its use cleared. With several
            // matches only the first is touched and returned.
            object.use = 0;
            return &object;
        }
    }
    return nullptr;
}

const char* GameFlushPoolAndGetLevelName() {
    // The flush takes place even when there is no current world and the result is null.
    if (Game_Pool)
        Game_Pool->FlushBuckets();
    const WorldInfo* world = WorldInfo_Current;
    return world && world->level ? world->level->file : nullptr;
}

void GameClosePage() {
    GUIPage* page = Game_HeldPage;
    if (!page)
        return;
    // The page stack is emptied first, so that it cannot still refer to the page when the
    // destructor runs.
    while (ApiMenu_GetStackDepth() > 0)
        ApiMenu_PopPage();
    // The destructor is called by hand because the memory goes back to a MemoryManager, which
    // delete would bypass. It has to run before FreeMem, while the object still exists.
    page->~GUIPage();
    if (Game_HeldPagePool)
        Game_HeldPagePool->FreeMem(page, int32_t(sizeof(GUIPage)), false);
    Game_HeldPage = nullptr;
    Game_HeldPagePool = nullptr;
}

void GameSelectVariantTable() {
    // Mode 2 takes the second table, any other mode the first. The result is a copy, so later
    // changes to Game_ParamTables show only after another call. The four words are taken from the
    // fresh copy, hence the order.
    const int32_t* table = Game_ParamTables[Game_ModeWord == 2 ? 1 : 0];
    std::copy(table, table + kGameParamWords, Game_ParamTable);
    std::copy(Game_ParamTable, Game_ParamTable + 4, Game_ParamWords);
}

void GameLightFactors(const QoVec* normal, float* first, float* second) {
    float* outs[2] = {first, second};
    for (int32_t i = 0; i < 2; ++i) {
        const float* d = QoRndrStateRec.lightDirections[i];
        // A surface turned away gives a negative product, which is clamped to 0. Normal (0, 1, 0)
        // with direction (0, 0.6, 0.8) gives 0.6. A null normal gives 0, and either output may be
        // null.
        const float dot = normal ? normal->x * d[0] + normal->y * d[1] + normal->z * d[2] : 0.0f;
        if (outs[i])
            *outs[i] = std::min(std::max(dot, 0.0f), 1.0f);
    }
}

void GameSetVectorList(GameVectorList* list, const QoVec4* vectors, int32_t n) {
    // A list that is too long is refused whole, leaving the old one in place. A count of 0 is
    // accepted even with null vectors and empties the list.
    if (!list || n < 0 || n > 5 || (n > 0 && !vectors))
        return;
    std::copy(vectors, vectors + n, list->vectors);
    list->count = n;
}

void GameInitLightProbe(GameLightProbeRecord* record) {
    if (!record)
        return;
    // Copied at the time of the call, so records set up earlier do not follow later changes to the
    // defaults.
    std::copy(Game_LightProbeDefaults, Game_LightProbeDefaults + 16, record->words);
    record->blend = 0.75f;
    record->offsets[0] = record->offsets[1] = 0.0f;
    record->floor = 0.15f;
    record->range = 10000.0f;
}

void GamePrimSetUV(int32_t slot, float u, float v) { QoPrimVtxUV(slot, u, v); }

void GamePrimSetColour(int32_t slot, uint32_t colour, float alpha) {
    // The conversion truncates: alpha 0.5 gives 127.5 and is stored as 127. The byte replaces the
    // colour's own top byte, so 0x80112233 with alpha 1 becomes 0xFF112233.
    const uint32_t byte = uint32_t(std::min(std::max(alpha, 0.0f), 1.0f) * 255.0f);
    QoPrimVtxColour(slot, (colour & 0x00FFFFFFu) | byte << 24);
}

void GamePrimAddVertex(int32_t slot, float x, float y, float z) { QoPrimVtxPos2D(slot, x, y, z); }

// Pointers are only dropped: a held page is neither destroyed nor given back to its pool, which is
// the work of GameClosePage.
void GameHelpersResetForTests() {
    Game_RouteAreas = nullptr;
    Game_RouteAreaCount = 0;
    Game_Pool = nullptr;
    Game_HeldPage = nullptr;
    Game_HeldPagePool = nullptr;
    for (auto& table : Game_ParamTables)
        std::fill(table, table + kGameParamWords, 0);
    std::fill(Game_ParamTable, Game_ParamTable + kGameParamWords, 0);
    std::fill(Game_ParamWords, Game_ParamWords + 4, 0);
    std::fill(Game_LightProbeDefaults, Game_LightProbeDefaults + 16, 0.0f);
}
