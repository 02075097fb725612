// The small functions by which the game plugs into the framework and its
// views: the render-phase hook of the engine view renderer, screen and
// normalised coordinates, the game-side copies of the engine's maths (one
// body each, forwarding), engine view set-ups, and helpers over the game's
// records (hub level, character marks and lists, named objects, route costs,
// particle layers, light factors, vector lists, 2-D vertex writers).
//
// The framework's player and pause questions are answered by
// ZuboGameFramework; the player-view table is in GameCamViews.h.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class GUIPage;
class MemoryManager;
struct GameObject;
struct WorldInfo;

// Render phase 8 with the render data ThingMetaManager::Render kept; the
// game installs it as an engine view callback. Nothing without render data.
void FrameworkRenderPhase8(int32_t view, void* argument);
// Installs FrameworkRenderPhase8 as the callback of an engine view's phase
// (views and phases outside the engine's tables are refused).
void GameSetViewCallback(int32_t view, int32_t phase);

// Screen (-1..1, y up) and unit (0..1, v down) coordinates; z is 0.
QoVec ScreenToUnit(float x, float y);
QoVec UnitToScreen(float u, float v);
// Signed (-1..1) to unit (0..1), without the flip.
QoVec SignedToUnit(float x, float y);

// ---------------------------------------------------------------------------
// Maths, with the engine's results.

float FloatSelect(float a, float b, float c);  // b when a >= 0, else c
float FloatAbs(float x);
float FloatSign(float x);  // 1, -1 or 0
float FloatMax(float a, float b);
float FloatMin(float a, float b);
float FloatSafeDiv(float a, float b);  // 0 when a * b is 0
float FloatSafeSqrt(float x);          // 0 for x <= 0
float FloatAtan(float x);
float FloatAtan2(float y, float x);
float GameSinAng(int a);  // 16-bit angles
float GameCosAng(int a);
int FloatAcosAng(float x);
int FloatAsinAng(float x);  // 0x4000 - FloatAcosAng(x)
int AngleDiff16s(int a, int b);

void GameVecCopy(QoVec4* dst, const QoVec4* src);
void GameVecSet(QoVec4* dst, float x, float y, float z, float w);
void GameQuatIdentity(QoVec4* q);  // (0, 0, 0, 1)
void GameVecAdd(QoVec* dst, const QoVec* a, const QoVec* b);
void GameVecSub(QoVec* dst, const QoVec* a, const QoVec* b);
void GameVecScale(QoVec* dst, const QoVec* v, float s);
float GameVecDot(const QoVec* a, const QoVec* b);
float GameVecLengthSq(const QoVec* v);
float GameVecLength(const QoVec* v);  // 0 for a squared length <= 0
void GameVecCross(QoVec* dst, const QoVec* a, const QoVec* b);
void GameVecLerp(QoVec* dst, const QoVec* a, const QoVec* b, float t);  // a at t = 0
void GameVecNormalise(QoVec* dst, const QoVec* v);                      // zero stays zero
void GameVecDivScalar(QoVec* dst, const QoVec* v, float n);             // 0 for n = 0
void GameVecMulScalar(QoVec* dst, const QoVec* v, float n);

void GameMtxCopy(QoMtx* dst, const QoMtx* src);
// The 3x3 part a rotation about Y (Z), the translation kept.
void GameMtxSetRotY(QoMtx* m, int a);
void GameMtxSetRotZ(QoMtx* m, int a);
void GameMtxRotateX(QoMtx* m, int a);  // m * Rx(a)
void GameMtxRotateY(QoMtx* m, int a);
void GameMtxMul(QoMtx* dst, const QoMtx* a, const QoMtx* b);  // affine a * b

// ---------------------------------------------------------------------------
// Engine views

// An engine view's clear values: flags, colour and depth (the view becomes
// active). Views outside the engine's are refused.
void GameSetViewClear(int32_t view, uint32_t flags, uint32_t colour, float depth);
// The number of active engine views.
int32_t GameCountEnabledViews();

// ---------------------------------------------------------------------------
// The game's records

// Whether the world (the current one when null) plays the hub level; false
// without a world or hub.
bool WorldInfo_IsHubLevel(const WorldInfo* world);
// The mark byte of every character record cleared.
void GameClearCharacterMarks();

// The areas route costs read: flags, group, reachable byte.
struct GameRouteArea {
    uint32_t flags;
    int32_t group;
    uint8_t reachable;
};
enum : uint32_t {
    kGameRouteAreaKindA = 0x1,  // costs 8, 3 or 6
    kGameRouteAreaOpen = 0x2,   // clear: cost 10; set: 7, 1 or 5
};
constexpr int32_t kGameRouteBlocked = 100000;
extern GameRouteArea* Game_RouteAreas;
extern int32_t Game_RouteAreaCount;
// 1 unless the mode word is 2 and both are given; for a character that may
// route: 100000 when the target's area is unknown, the character's own, not
// reachable or of another group; else the cost by the area's flags and the
// target's two state bits.
int32_t GameRouteCost(const GameObject* character, const GameObject* target);

// A list of characters: indices into GameObjects with an enable byte.
struct GameCharListEntry {
    uint16_t character;
    uint8_t enabled;
};
struct GameCharList {
    const GameCharListEntry* entries;
    int32_t count;
};
bool GameIsCharacterListed(const GameObject* character, const GameCharList* list);

// The named object of that name (case folded), its use word cleared; null
// when there is none.
struct GameNamedObject;
GameNamedObject* GameFindNamedObject(const char* name);

// The game's pool: its free buckets flushed; then the current world's level
// name (null without one).
extern MemoryManager* Game_Pool;
const char* GameFlushPoolAndGetLevelName();

// A GUI page the game holds, and the pool it came from.
extern GUIPage* Game_HeldPage;
extern MemoryManager* Game_HeldPagePool;
// When a page is held: the menu's pages closed and the page released.
void GameClosePage();

// The two parameter tables (eight words each; the second for mode word 2),
// the table in use and the four words set from it (its first four).
constexpr int32_t kGameParamWords = 8;
extern int32_t Game_ParamTables[2][kGameParamWords];
extern int32_t Game_ParamTable[kGameParamWords];
extern int32_t Game_ParamWords[4];
void GameSelectVariantTable();

// The dot products of the normal with the engine's first two light
// directions, each clamped to 0..1.
void GameLightFactors(const QoVec* normal, float* first, float* second);

// Up to five vectors and their count.
struct GameVectorList {
    QoVec4 vectors[5];
    int32_t count;
};
// Copies n vectors into the list; n outside 0..5 is ignored.
void GameSetVectorList(GameVectorList* list, const QoVec4* vectors, int32_t n);

// A light-probe record: sixteen words from the defaults, then its blend
// (0.75), two offsets (0), its floor (0.15) and its range (10000.0).
struct GameLightProbeRecord {
    float words[16];
    float blend;
    float offsets[2];
    float floor;
    float range;
};
extern float Game_LightProbeDefaults[16];
void GameInitLightProbe(GameLightProbeRecord* record);

// 2-D vertex writers of a prim slot: the UV pair, the colour (red low) with
// its alpha byte from a 0..1 float, and a screen vertex.
void GamePrimSetUV(int32_t slot, float u, float v);
void GamePrimSetColour(int32_t slot, uint32_t colour, float alpha);
void GamePrimAddVertex(int32_t slot, float x, float y, float z);

void GameHelpersResetForTests();
