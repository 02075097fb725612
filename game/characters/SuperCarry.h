// Super-carry: strong characters lift heavy carryable items over their
// heads, walk and jump with them, put them down (into a plug when one is
// near), throw them, or bash another character with them. It is the
// character state kCharStateSuperCarry: its per-frame control, heading and
// movement routines, and the queries and commands the rest of the game uses.
//
// The state keeps its fields in the character's state block (the scratch of
// GameObject::stateBlock, reset with the state's index when it starts and
// with -1 when it ends). Phases:
//   0 picking up, 1 putting down, 2 carrying still, 3 carrying moving,
//   4 throwing, 5 bashing a character with the item, 6 jumping, 7 landing.
// Every operation does nothing (or answers false, 0 or null) for a null
// character or item; a missing anim falls back to an immediate action or a
// 0.5 s timer.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/characters/padinput.h"

#include <cstdint>

struct GameObject;
class GizItem;
struct GizmoPlug;
struct WorldInfo;

// The state's fields in the state block.
struct SuperCarryBlock {
    GizItem* item;           // the carried item
    GameObject* bashTarget;  // the character to be hit
    // The item's rotation relative to the character at pick-up (rows); with
    // side grabbing row 0 is the hold offset (the item's origin from the
    // gripped face point, in the carry frame) and row 1 the second hold
    // point (from the first, in the carry frame).
    float hold[3][3];
    // During pick-up: seconds to the hit frame, to the end frame, and in
    // all; during put-down: the target point.
    QoVec putDown;
    float turnSpeed;
    float timer;  // down while picking up, putting down and throwing; up while carrying and jumping
    float jumpTime;
    float jumpStartHeight;
    uint16_t carrySide;  // 0, 0x4000, 0x8000 or 0xC000
    int16_t phaseAnim;   // the anim the phase plays, -1 none
    uint8_t phase;
    uint8_t probe;          // the blocking probe tested next (0 to 2)
    uint8_t finishing;      // the pick-up is marked to finish
    uint8_t plugInReach;    // a free plug was in reach this frame
    uint8_t sideGrab;       // the hold rows are the side grab's
    float restRotation[4];  // the item's rotation (quaternion) and position when lifted
    QoVec restPosition;
};

// The anim ids the state plays (written at start-up; -1 none).
struct SuperCarryAnimIds {
    int32_t pickUp = -1;
    int32_t idle = -1;
    int32_t walk = -1;
    int32_t fall = -1;
    int32_t putDown = -1;
    int32_t throwItem = -1;
    int32_t bash = -1;
    int32_t jump = -1;
    int32_t jumpLand = -1;
    int32_t fallLand = -1;
};
extern SuperCarryAnimIds SuperCarry_Anims;

// The settings of the state beside the game configuration's "supercarry"
// switches (GameRules): side grabbing, put-down into plugs only, taking
// items out of plugs, the bash range, the hints shown (-1 none), and the
// surface types (bit per type 0 to 31) that a carried item may not enter.
struct SuperCarrySettings {
    uint8_t sideGrab = 1;
    uint8_t plugOnly = 0;
    uint8_t takeFromPlugs = 1;
    float bashRange = 1.0f;
    float bashDamage = 1.0f;
    int32_t pickUpHint = -1;
    int32_t throwHint = -1;
    int32_t plugHint = -1;
    uint32_t solidSurfaces = 0xFFFFFFFFu;
};
extern SuperCarrySettings SuperCarry_Settings;

// The controller buttons the state reads (PadInput held and pressed bits).
enum : uint32_t {
    kSuperCarryPadJump = kPadInputJump,
    kSuperCarryPadAction = kPadInputAction,
    kSuperCarryPadCarry = kPadInputCarry,
};

// The area test of SuperCarry_AnyPlayerCarrying: true when the character
// passes the test for the area record. Null: every character passes.
extern bool (*SuperCarry_AreaTestHook)(GameObject* character, const int32_t* area);

// Game sounds.
// The strength of the super carry's pushes of characters near it.
constexpr float kSuperCarryRepelStrength = 3.0f;
constexpr int32_t kSuperCarrySfxLift = 155;
constexpr int32_t kSuperCarrySfxThrow = 154;
constexpr int32_t kSuperCarrySfxPlug = 83;

// Release kinds.
enum : int32_t {
    kSuperCarryThrow = 0,
    kSuperCarryDrop = 1,
    kSuperCarryPlace = 2,
    kSuperCarryDropStraight = 3,
};

// The state block of a character as the state's fields.
SuperCarryBlock* SuperCarry_Block(GameObject* character);
const SuperCarryBlock* SuperCarry_Block(const GameObject* character);

// False while playMode is 1, when the game's super-carry hook is missing or
// refuses the character, or for a character that is not player-controlled;
// with requireHolding also unless it stands on the ground in a holding state.
bool SuperCarry_CanStart(GameObject* character, int32_t requireHolding);
// Non-zero while the character is in "SuperCarry" carrying that item (any
// item for null); 0 for a null character.
int32_t SuperCarry_IsCarryingItem(const GameObject* character, const GizItem* item);
// The best item for the character to lift (of the level's item manager, the
// current world's for a null level, or only `only` when given); null for
// none or a type that cannot super-carry.
GizItem* SuperCarry_FindItem(WorldInfo* level, GameObject* character, GizItem* only);
// Readies the item of the character's action (ctx.ctxObject, an item) for
// carrying: the character becomes its holder unless another holds it.
void SuperCarry_Prepare(GameObject* character);
// Starts the state with the item (placed by matrix when given, else where it
// is); skipAnim starts carrying at once. 1 when started; 0 when refused or
// handed to the ordinary carry.
int32_t SuperCarry_PickUp(GameObject* character, GizItem* item, const QoMtx* matrix,
                          int32_t skipAnim);
// The face of the item to grab from the character's heading and the item's:
// the side (0, 0x4000, 0x8000, 0xC000), the hold offset and second point
// (carry frame), and the reach. Outputs may be null.
void SuperCarry_ChooseSide(GameObject* character, GizItem* item, uint16_t itemHeading,
                           QoVec* holdOffset, QoVec* secondPoint, uint16_t* side, float* reach);
// Fixes the item to the character's hands (lift sound, grunt, short rumble).
void SuperCarry_Attach(GameObject* character);
// Per frame: looks for a start outside the state, runs the phase inside it.
void SuperCarry_Update(WorldInfo* level, GameObject* character);
// The heading control of the state; inputHeading is the stick's world heading.
void SuperCarry_Steer(GameObject* character, uint16_t inputHeading);
// The state's movement: the velocity of the frame (stick 0 to 1).
void SuperCarry_Move(GameObject* character, uint16_t inputHeading, float frameTime, float stick);
// Places the carried item for this frame.
void SuperCarry_UpdateItem(GameObject* character);
// Tests one probe point of the carried item a frame; a solid hit drops it.
void SuperCarry_CheckBlocked(GameObject* character);
// Lets the item go with the kind's velocity (kinds 0 to 3; others do nothing).
void SuperCarry_Release(GameObject* character, int32_t kind);
// Frees the item and puts it into the nearest free plug that accepts it
// when within that plug's radius of the point; the plug trail runs from
// trailStart. 1 when a plug was in reach, else 0.
int32_t SuperCarry_PlaceInPlug(GizItem* item, const QoVec* point, const QoVec* trailStart);
// Pushes other characters away from the point.
void SuperCarry_PushNearby(GameObject* character, const QoVec* point, float radius);
// Ends the state of everyone who carries the item, which is left where the
// hands hold it.
void SuperCarry_ReleaseItem(GizItem* item);
// Ends the character's state (nothing outside it). Its item is left where its
// hands hold it and freed, unless another character still carries it (a
// shared item), which then keeps it.
void SuperCarry_ReleaseCharacter(GameObject* character);
// Ends the state of every super-carrying character and frees their items.
void SuperCarry_DropAll();
// In the state and carrying (phases 2, 3 and 6).
bool SuperCarry_IsCarrying(const GameObject* character);
// True when area[0] is 0 and a player character in the state fails the area
// test.
bool SuperCarry_AnyPlayerCarrying(const int32_t* area);
// True once a player character found a super-carry item it may not lift.
bool SuperCarry_TriedWithoutAbility();
// The hands' point, moved `forward` along the heading.
void SuperCarry_GetHoldPoint(GameObject* character, QoVec* out, float forward);
// The two hold points (the second from the side grab's second point).
void SuperCarry_GetHoldPoints(GameObject* character, QoVec* first, QoVec* second);
// The item's matrix while held, and the hold point it is placed from.
void SuperCarry_GetHoldMatrix(GameObject* character, QoMtx* out, QoVec* point);
// The locator number of the item's grip from the type's locator table; 0
// when the type has none.
int32_t SuperCarry_GetHandLocator(const GameObject* character);

void SuperCarryResetForTests();
