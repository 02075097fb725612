// A thrown, dropped or sent item flying as a part of the flying-parts pool:
// the launch and the part's callbacks (a free arc with a tumbling spin or a
// homing arch to a target, the per-frame step, hitting characters, landing,
// arrival, drawing and the end of the flight). The item's side of the
// flight (its target, its flight flags, the thrower) lives here beside the
// part, one record per pool slot. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Effects/FlyingParts.h"

#include <cstdint>

struct GameObject;
class GizItem;
class GizmoBase;
struct GizmoPlug;
struct QoHSpecial;

// Target kinds.
enum : int32_t {
    kItemFlightNoTarget = 0,
    kItemFlightToCharacter = 1,
    kItemFlightToGizmo = 2,
    kItemFlightToGizmoUse = 3,  // the gizmo's use point
};

// Throw flags.
constexpr int32_t kItemThrowHard = 0x2;

// ItemFlightRecord::itemFlags.
enum : uint32_t {
    kItemFlightLanded = 0x40,
    kItemFlightHomingHold = 0x80,
    kItemFlightHasReceiver = 0x100,
    kItemFlightAtHand = 0x400,
};

// Item type flags the flight reads (the low word of the type's flags; the
// high word is the second word).
enum : uint32_t {
    kItemFlyBreaks = 0x10,
    kItemFlyConsumed = 0x80,
    kItemFlyExpires = 0x40,
    kItemFlySpinner = 0x1000,
    kItemFlySmallSpinner = 0x2000,  // a spinner drawn at 0.75
    kItemFlyRepels = 0x10000000,
    kItemFlyCapsLanding = 0x80000000u,
    // Second word.
    kItemFly2Harmless = 0x8,
    kItemFly2HeavyHits = 0x20000,
    kItemFly2LaunchHit = 0x80000,
    kItemFly2BreaksOnContact = 0x200000,
};

// Behaviour flags of an item's part.
constexpr uint32_t kItemPartFlags = 0x290;
constexpr uint32_t kItemPartHardFlags = 0x292;
constexpr uint32_t kItemPartHardBreakFlags = 0x393;
constexpr float kItemFlightGravityPull = -5.0f;
constexpr float kItemFlightHomingSpeed = 2.8f;   // units a second along a homing arch
constexpr int32_t kItemFlightSpinRate = 131072;  // 16-bit angle units a second

// What a throw aims at: a character (its middle) or a gizmo and the point
// the item homes in on (its target point, or its use point for kind 3). A
// plug is the gizmo the item is given to at a kind 2 arrival; a blow-up
// (with any kind) takes the item when the flight lands.
struct ItemFlightTarget {
    int32_t kind;
    GameObject* character;
    GizmoBase* gizmo;
    QoVec point;
    GizmoPlug* plug = nullptr;
    GizmoBase* blowUp = nullptr;
};

struct ItemFlightRecord {
    GizItem* item;  // null: the slot carries no item
    GameObject* thrower;
    GameObject* receiver;
    GameObject* lastHit;  // the character it last met, not met again at once
    ItemFlightTarget target;
    QoVec targetPoint;
    uint32_t itemFlags;
    uint32_t hitFlags;
    float holdTimer;
    float farAway;  // 2000000 at launch
    float life;     // the item's life while it flies: counts down, held at 0
    int32_t throwFlags;
    uint16_t spin;
    uint8_t homing;  // the motion is the homing arch
    uint8_t spinning;
};

// The record of a pool part; null for a part outside the pool.
ItemFlightRecord* ItemFlight_Of(const FlyingPart* part);
// The item's life while it flies; 0 for a part outside the pool.
float ItemFlight_LifeLeft(const FlyingPart* part);
// The live part carrying the item; null when it is not flying.
FlyingPart* ItemFlight_PartOf(const GizItem* item);

// Launches the item from the matrix with the velocity: null without an item
// or a place, or when the pool has no free part (the item then stays where
// it was). A null model flies undrawn.
FlyingPart* ItemFlight_Launch(GameObject* thrower, const QoHSpecial* model, GizItem* item,
                              const QoMtx* start, const QoVec* velocity, int32_t throwFlags,
                              const ItemFlightTarget* target, float life);
// Ends the flight without end effects: the callbacks and the links go and
// the part is killed quietly.
void ItemFlight_Detach(FlyingPart* part);

// The part's callbacks.
void ItemFlight_SpinStep(FlyingPart* part, float dt);
void ItemFlight_HomeStep(FlyingPart* part, float dt);
void ItemFlight_Update(FlyingPart* part);
void ItemFlight_Landed(FlyingPart* part);
void ItemFlight_Arrive(FlyingPart* part);
int32_t ItemFlight_Draw(FlyingPart* part);
void ItemFlight_Removed(FlyingPart* part, int32_t reason);
// Re-seats a flying item at the character's hand (the hand locator of the
// item type, else the character's place): false without a character, a
// flight or a place the part can be set at.
bool ItemFlight_AttachToHand(GameObject* character, GizItem* item);
// The item meets a character on its way: 1 when the flight is over for it
// (harmless, consumed or no item), 0 when it bounced on.
int32_t ItemFlight_HitCharacter(FlyingPart* part, GameObject* character);
// What a hit of the item costs the character: the type's damage, or 1 for a
// character in a player slot.
int32_t ItemFlight_HitDamage(const GizItem* item, const GameObject* character);

// What becomes of an item whose flight ends without it being caught,
// given to a gizmo or dropped: the hook answers 1 when it keeps the item.
// The default keeps an item that has landed: it rests where it lies
// (GizItem_OnRest). Others are dropped (GizItem::Drop).
using ItemFlightKeepHook = int32_t (*)(GizItem* item, FlyingPart* part);
extern ItemFlightKeepHook ItemFlight_RemovalHook;

void ItemFlightPartsResetForTests();
