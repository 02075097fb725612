// Two electric abilities and what they share.
//
// The zapper: on a special press a character of a "can_zap" type plays a
// zap anim in "Zap"; at the anim's hit key frame it knocks the character it
// aimed at out for 8 s, and between key frames 1 and 2 a flickering beam
// (ZapBeam_Update) runs from its weapon to the target's head (or into the
// air in front of it).
//
// The electric hand: a player's "can_electrocute" character grabs a
// character in front of it ("ElectricZap"), holds it in "ZappedByFloor" for
// 1.5 s of shocks and then kills it (a player victim is hit instead).
//
// The action block as used here: ctx.ctxTimer the seconds left, ctx.ctxAnim
// the action anim, ctx.ctxTarget the partner (target or victim), ctx.ctxBits
// the kZapFlag... bits, actionPhase the flash countdown, ctx.ctxKind the
// action sub-kind, ctx.ctxPoints[0] the hold point (the translation of the
// hold matrix, whose rotation is the identity), zapCount the combo count.
//
// The state table has two rows named "ZappedByFloor": id 65 with the
// control function ZappedByFloor_Control and id 105
// (kCharZappedByFloorSecondRow) without one. A name look-up finds the first
// (CharContextId_ZappedByFloor is 65); the electric hand puts its victim
// into id 105 by number. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct PadInput;
struct WorldInfo;

// ctx.ctxBits of the zapper and the electric hand (and of the held victim).
enum : uint32_t {
    kZapFlagFlash = 0x1,    // the electric-hand flash is on (the victim is drawn lit)
    kZapFlagStruck = 0x40,  // the action has struck
};

// GameObject::lastAbility: the electric ability a character started last.
enum : uint8_t {
    kZapLastAbilityNone = 0,
    kZapLastAbilityZapper = 1,
    kZapLastAbilityHand = 2,
};

// The hold offset in the attacker's frame (x to the side, z forward).
constexpr QoVec kZapHoldOffset = {0.075f, 0.0f, 0.4f};
// How long a zap knocks its target out.
constexpr float kZapperKnockOutTime = 8.0f;
// The target search: squared distance below 0.36 (0.6 units) in front.
constexpr float kZapSearchRadiusSq = 0.36f;
// The electric hand's hold and its flash interval.
constexpr float kElectricHandHoldTime = 1.5f;
constexpr float kElectricHandFlashInterval = 0.1f;
// Beams at least this long show their lightning only sometimes (less often
// the longer they are), and from 2.5 times it never.
constexpr float kZapBeamLightningLength = 2.5f;
// The electric-hand model's entry in the level's model table.
constexpr int32_t kElectricHandModel = 279;
// Game sounds: the zap's strike and the electric hand's end.
constexpr int32_t kZapperStrikeSound = 226;
constexpr int32_t kElectricHandEndSound = 225;
// The electric hand's loop (an engine sound looked up by name).
constexpr const char* kElectricHandLoopSound = "Grell_Elec_Hand_Loop";
// The extras: the super-zapper (a player's zapper and electric hand take any
// character with a knock-out anim) and the jump-away of robot-like victims.
constexpr const char* kZapperSuperExtra = "CHEAT_SUPERZAPPER";
constexpr const char* kZapperJumpExtra = "CHEAT_ZAPJUMP";

// The particle types of the effects (-1 none), set with the level's effect
// handles: the zap's hit and miss, the electric hand's particles and end,
// the beam's sparks, and the two head-spark types.
struct ZapFxTypes {
    int32_t zapHit = -1;
    int32_t zapMiss = -1;
    int32_t hand = -1;
    int32_t handEnd = -1;
    int32_t spark = -1;
    int32_t headSparks[2] = {-1, -1};
};
extern ZapFxTypes ZapFx_Types;
// The electric hand's hint (a row id of the hint table; 0 none).
extern int32_t ElectricHand_Hint;
// Set to 1 before a super-zapper's hit on a robot-like target.
extern uint8_t Zapper_SuperZapFlag;

// One frame of the zapper. In "Zap" while the anim player shows the action
// anim: the strike (once), the beam between key frames 1 and 2, the look at
// the target and the countdown that ends the state. Otherwise a special
// press of a zapper type chooses an anim ("shoot2" riding with no state;
// "zap_em" or the shooting anim on the ground in a holding state), searches
// a target and enters "Zap". The middle word is not used. Nothing for null.
void Zapper_Update(GameObject* character, uint32_t unused, uint32_t specialPressed);

// One frame of the electric hand (see the file comment). The middle word is
// not used. Nothing for null.
void ElectricHand_Update(GameObject* character, uint32_t unused, uint32_t specialPressed);

// The beam between two points over a length: the character's beam light
// (green, or yellow for mind-control mode 1; 2.55 or 0.25 at random) at its
// centre plus half the beam, a lightning bolt (always below 2.5 units,
// with falling chance up to 5.0, never from 6.25 on) and sparks where rays
// along the beam hit the world. The world is not used. Nothing for null.
void ZapBeam_Update(WorldInfo* world, GameObject* character, const QoVec* start, const QoVec* end,
                    float length);

// Two bursts of sparks at the head point: 16 of the first type, 30 of the
// second, over the frame time.
void Char_HeadSparks(GameObject* character);

// 1 when a zap may knock the character out: present, alive, with the
// "deactivated" anim (and "deactivated2" to "deactivated4" for a type with
// kind flag 0x20), in no state whose row has flag 0x8000 and in none of
// "TakeHit", "Activate", "Slide", "BeenTakenOver", "Eaten". 0 for null.
int32_t Char_CanBeZapped(GameObject* character);

// Whether the super-zapper lets a player's zapper or electric hand take a
// character Char_CanBeZapped refuses: the extra is on for a player, and the
// character is in play, alive, not knocked out and has the "deactivated" anim.
bool Zapper_SuperMayTake(const GameObject* attacker, const GameObject* character);

// Whether d's horizontal part lies in front of the yaw.
bool Zapper_InFront(uint16_t yaw, const QoVec& d);

// The state "ZappedByFloor" (id 65): a victim with a partner is pulled
// (10 x the gap, on the ground plane) to the hold point in front of it and
// turned to face it (unless its yaw is held); without one it stands still.
// Returns 1.
int32_t ZappedByFloor_Control(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                              float* rates);

// Draws the electric-hand model in front of an attacker in "ElectricZap"
// while its flash is on, and again mirrored over a reflective floor.
void ElectricHand_DrawModel(GameObject* character);

// Points of a character (out must not be null; the origin for a null
// character). The zap source: "weapon_shoot_locator", then
// "weapon_locator", else the instance's origin. The hand: the two
// "hand_locators", then "weapon_locator", else the instance's origin. The
// head: "head_locator", else the top point of the bounds. The zap start:
// "weapon_shoot_locator" while the locators are posed (the model is not
// asked), else the top point of the bounds. The message-placement head
// point with a height offset is Char_GetHeadPoint (CharPlacement.h).
void Char_GetZapSourcePoint(const GameObject* character, QoVec* out);
void Char_GetHandPoint(const GameObject* character, QoVec* out);
void Char_GetHeadLocatorPoint(const GameObject* character, QoVec* out);
void Char_GetZapStartPoint(const GameObject* character, QoVec* out);

void ZapperResetForTests();
