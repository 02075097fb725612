// The extra presentation of curios and the HUD pieces of the pickups:
// special curios (drawn riding on a scene special or on a gizmo, declared
// in the level text's "specialcurios" section), the soft glow record every
// active curio pickup owns, the characters some pickup types show instead
// of a model, the detector arrows, the bank counter and the level's coin
// totals.
//
// The section, one entry per "specialcurio" line and the words after it:
//   pickup <name>            the pickup gizmo that gives the type (required)
//   at_object <special>      rides on that special of the level scene
//   at_gizmo <name>          rides on that gizmo
//   draw_at_start, draw_while_animating, draw_at_end, orientate
// Names longer than 31 characters are cut. An entry is kept only with a
// pickup name and a gizmo or a found special; the records and their header
// go into the level arena (world->specialPickups), never past its end.
//
// Main thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class GizmoPickup;
class GizmoPickupManager;
struct WorldInfo;

enum : uint32_t {
    kSpecialCurioDrawAlways = 0x01,
    kSpecialCurioDrawAtStart = 0x02,
    kSpecialCurioDrawAnimating = 0x04,
    kSpecialCurioDrawAtEnd = 0x08,
    kSpecialCurioOrientate = 0x10,
    kSpecialCurioOnGizmo = 0x20,
};

struct SpecialCurioRecord {
    QoHSpecial special;  // empty when it rides on a gizmo
    const void* animation;
    const void* animationData;
    float frameCount;
    char gizmoName[kGizmoNameSize];
    char pickupName[kGizmoNameSize];
    GIZMO* anchor;
    GIZMO* pickup;
    uint32_t flags;  // kSpecialCurio*
};
struct SpecialCurioHeader {
    SpecialCurioRecord* records;
    int32_t count;
};

// The level's records; the count stored (0 without a scene or section).
int32_t SpecialCurios_Load(WorldInfo* world, const char* buffer);
void SpecialCurios_Resolve(WorldInfo* world);
void SpecialCurios_Draw(WorldInfo* world);

// ---- Glow records ----
struct PickupGlowRecord {
    int32_t on;
    void* light;  // the light object; null while the light class is not built
    GizmoPickup* pickup;
    float fade;
    PickupGlowRecord* next;
};
void PickupManager_AddLight(GizmoPickupManager* manager, WorldInfo* world, GizmoPickup* pickup);
void PickupManager_RemoveLight(GizmoPickupManager* manager, PickupGlowRecord* record);
// The pickup's record removed (nothing when it has none).
void PickupManager_RemoveLightOf(GizmoPickupManager* manager, GizmoPickup* pickup);
// The pickup's record fades out (its on flag cleared).
void PickupManager_LightOff(GizmoPickupManager* manager, GizmoPickup* pickup);
void PickupManager_RemoveAllLights(GizmoPickupManager* manager);
void PickupManager_UpdateLights(GizmoPickupManager* manager, float dt);
PickupGlowRecord* PickupManager_FindLight(GizmoPickupManager* manager, const GizmoPickup* pickup);

// ---- Curio characters ----
void Pickup_CreateCurioChar(WorldInfo* world, GizmoPickup* pickup);
void Pickup_FreeCurioChar(GizmoPickup* pickup);
void PickupManager_FreeCurioChars(GizmoPickupManager* manager);
void Pickups_AnimateCurioChars(GizmoPickupManager* manager, float dt);
// 1 when the character was drawn at the matrix.
int32_t Pickup_RenderCurioChar(GizmoPickup* pickup, const QoMtx* matrix);

// ---- HUD ----
void PickupPointer_Add(const QoVec* position);
void PickupPointer_AddForViews(const QoVec* position);
// The bank counter: the amount with a spinning coin at each side (the
// shop's price uses it too).
void Pickups_DrawIcon(uint64_t amount, float x, float y, float size, int32_t recordTargets,
                      float alpha, uint8_t r, uint8_t g, uint8_t b);
// The counter's draws: how many, and the last one's amount, place, size,
// alpha and colour.
struct PickupIconRecord {
    int32_t calls;
    uint64_t amount;
    float x, y;
    float size;
    float alpha;
    uint8_t colour[3];
};
extern PickupIconRecord Pickups_IconRecord;
void PickupIconRecordResetForTests();
bool Hud_UsesBankLayout();
// The coin shares of the level: pickups, build-its, blow-ups, obstacles,
// turrets, bonus special.
struct LevelCoinShares {
    int64_t pickups, buildIts, blowUps, obstacles, turrets, bonus;
};
int64_t Level_CountAvailableCoins(const WorldInfo* world, LevelCoinShares* out);
int64_t Level_SetCoinTarget(WorldInfo* world);

void SpecialCuriosResetForTests();
