// The whip tether: a character tied up by the whip hangs on a physical rope
// held by the whipper. Two rope slots exist (at most two tethers at a time);
// each holds a cloth rope of ten points and a small sphere body at the tied
// character's end. The rope stiffens over its first steps, drags the tied
// character behind the whipper, and snaps when it is stretched or the two
// get too far apart.
//
// Also here: the drawing of the whip as a lit ribbon (the lash toward a
// point, the tether rope) and the flight of an item a heavy-item grab pulls
// to the character.
//
// Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class Cloth;
class RigidBody;
struct GameObject;

// tetherFlags bits.
enum : uint32_t {
    kTetherFlagTethered = 0x40,
    kTetherFlagHoldsEnd = 0x80,    // this character holds the whip end
    kTetherFlagCharacter = 0x100,  // the other end is a character
    // The bits a release clears (0x200 too, which nothing sets yet).
    kTetherFlagsAll = 0x40 | 0x80 | 0x100 | 0x200,
};

// Character bodies are in this collision group; the whip's casts pass
// through them.
constexpr int32_t kWhipCharacterGroup = 5;
// touchFlags: the character is reached through walls.
constexpr uint32_t kWhipTouchThrough = 0x2000;
// The whip reaches the character through walls: a big character, or one
// with the touch-through flag.
bool Whip_ReachesThrough(const GameObject* character);

constexpr int32_t kTetherSlots = 2;
constexpr int32_t kTetherRopePoints = 10;
constexpr float kTetherEndRadius = 0.1f;
constexpr float kTetherEndLift = 0.1f;  // the tied end hangs this far above the position
constexpr float kTetherRamp = 0.01f;    // tension and stiffness gained per step
constexpr float kTetherTensionCap = 0.2f;
constexpr float kTetherStiffnessCap = 0.8f;
constexpr float kTetherEndDamping = 10.0f;
constexpr float kTetherStretchLimit = 1.3f;   // the rope's total length
constexpr float kTetherGapLimitSq = 0.3f;     // rope end to the tied end
constexpr float kTetherSeparationSq = 6.25f;  // between the two centres
constexpr float kTetherSightRadius = 0.05f;

struct TetherSlot {
    uint8_t snapped;     // 1 once the rope broke
    RigidBody* endBody;  // the sphere at the tied end
    Cloth* rope;
    float stiffness;    // 0 to 0.8, the share of the gap closed per step
    GameObject* owner;  // the tied character; null: the slot is free
};
extern TetherSlot Tether_Slots[kTetherSlots];

// The slot whose owner is the character, or -1.
int32_t Tether_FindSlot(const GameObject* character);
// The snapped byte of the character's slot; 0 without one.
int32_t Tether_IsSnapped(const GameObject* character);
// Makes a rope from the whipper's hand to the tied character: false when
// both slots are in use, there is no physics world, or something lies
// between the hand and the tied end (unless the tied one is a big character
// or touches through its 0x2000 touch flag). The caller sets the tether
// flags and partners.
bool Tether_Create(GameObject* whipper, GameObject* tied);
// Links both ends once a rope was made: the whipper holds the end, each has
// the other as its character partner.
void Tether_Link(GameObject* whipper, GameObject* tied);
// Per frame for the tied end (flag 0x100 set, 0x80 clear): one rope step
// toward its partner; 1. Otherwise 0.
int32_t Tether_Update(GameObject* character);
// One rope step for the tied character's slot: the ramps, the rope's hand
// end pulled toward the hand, the tied character dragged toward the rope's
// end, the end body damped, and the snap tests once both ramps are full.
void TetherRope_Step(GameObject* whipper, GameObject* tied, float dt);
// Per frame for characters with flag 0x100: releases the tether when it
// snapped, when either end must let go (Tether_MustEnd), or when the two
// centres are more than 2.5 apart; a tied end lying "Deactivated" keeps an
// unbroken tether, any other state lets it go.
void Tether_CheckRelease(GameObject* character);
// Nonzero when the character's tether must end: it is gone, not in use,
// not active, dying or dead.
int32_t Tether_MustEnd(const GameObject* character);
// Lets both ends go: clears their tether flags and partner links and frees
// the tied end's slot.
void Tether_Release(GameObject* character);
// Slot 0 or 1: takes the end body and the rope out of the physics world,
// destroys them and clears the slot. Other indices are ignored.
void Tether_FreeSlot(int32_t index);

// The whipper's hand point: its type's first hand locator (the world matrix
// without one). False without a character.
bool Whip_HandPoint(GameObject* character, QoVec* out);
// The whip's ribbon colour at a point: the light there, each channel x 255
// x 0.5 capped at 255, alpha 0xFF (ARGB).
uint32_t Whip_LightColour(const GameObject* character, const QoVec* at);
// The whipper's ribbon style row: the type's whip style byte, style 5 drawn
// as 6 while the snake-whip extra is on.
int32_t Whip_RibbonStyle(const GameObject* character);
// Draws a ribbon through the points, all in the colour (ARGB), with the
// style row's widths and material and the texture length. Nothing for fewer
// than two points.
void Whip_DrawRibbon(const QoVec* points, int32_t n, uint32_t colour, int32_t style,
                     float textureLength);
// The whip out toward a point: from the hand (and from the second whip
// locator too when the model has it) in five equal pieces.
void Whip_DrawLash(GameObject* character, const QoVec* target);
// The rope of a whip holder (flag 0x80) to its tied character or object.
void Tether_Draw(GameObject* character);
// The rope through the points of the character's tether rope: the hand
// point first, the tied point last, lit with the colour (ARGB).
void Whip_DrawRope(GameObject* character, const QoVec* handPoint, const QoVec* tiedPoint,
                   int32_t style, uint32_t light);
// During a heavy-item grab after its impact: the item flies from where it
// was to the character's carry point along a hop.
void Whip_FlyGrabbedItem(GameObject* character);

// Frees both slots: the level's release runs it before the physics world
// that holds the ropes goes.
void Tether_FreeAll();
