// Helpers that character code of many subsystems calls when characters meet
// each other or the level: pushing characters away from a point, the
// invulnerability tests, losing hearts, flattening a character and its
// recovery, the wheel points of a vehicle type, the reach of a character,
// turning a character about, its line of sight and the paths of its type.
// Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct LevelPath;
struct WorldInfo;

// The party ability that makes every character invulnerable, and the one
// the stronger test adds.
constexpr uint32_t kCharInvulnerableAbility = 0x100;
constexpr uint32_t kCharInvulnerableExAbility = 0x100000;

// Chars_RepelFromPoint filter bits.
enum : uint32_t {
    kRepelVertical = 0x1,    // the box must meet the character's bounds in y too
    kRepelOnGround = 0x2,    // only characters on the ground
    kRepelPlayers = 0x4,     // only player characters
    kRepelNonPlayers = 0x8,  // only characters no player controls
    kRepelSlotted = 0x10,    // only characters with a player slot
    kRepelSlotless = 0x20,   // only characters without one
    kRepelFlagged = 0x40,    // characters with flag 0x2 too
};

// Pushes characters away from the point: those whose bounds meet the box
// (point +- radius on every axis when a corner is null) and whose centre
// lies within their radius + radius of it horizontally. only: that
// character alone (null: every character); the count characters of exclude
// are left out. The push velocity eases (rate 10) toward the direction away
// from the point at run speed x strength, clamped to 1 .. 5. Each call is
// noted in Chars_RepelRecord.
void Chars_RepelFromPoint(const QoVec* point, float radius, const QoVec* boxMin,
                          const QoVec* boxMax, GameObject* only, GameObject* const* exclude,
                          int32_t count, float strength, uint32_t filter);
struct RepelRecord {
    int32_t calls;
    QoVec point;
    float radius;
    float strength;
    uint32_t filter;
};
extern RepelRecord Chars_RepelRecord;

// 1 when the party has the invulnerability ability, or the character's
// protection time is positive and not held (kCharProtectHoldOn); 0 otherwise
// and for null.
int32_t Char_IsInvulnerable(const GameObject* character);
// Char_IsInvulnerable, also with the stronger party ability.
int32_t Char_IsInvulnerableEx(const GameObject* character);

// charFlags bit: the character has no hearts to lose.
constexpr uint32_t kCharFlagNoHearts = 0x200000;
// Whether the HUD shows a player-controlled character's lost hearts leaving
// its panel (1 at start); others' always do.
extern int32_t Char_HeartPanelRule;
// The game message kind of a heart flying off its panel.
constexpr int8_t kCharFlyingHeartKind = 40;
// The seconds between the flying hearts of one loss.
constexpr float kCharFlyingHeartGap = 0.1f;
// The character loses up to count hearts, one at a time while it has hearts
// left; nothing for a count below 1, null or a character with
// kCharFlagNoHearts. The hearts of slot 0's and slot 1's player characters
// and of the level's boss leave their HUD panels: each heart the panel lets
// go (Hud_DropHeart answers 2) flies off as a game message, 0.1 s after the
// one before, at half size while the other player has the game paused. A
// held protection with its flash option flashes the character for 2.5 s.
void Char_LoseHearts(GameObject* character, int32_t count);
// The character's radius + 1.5.
float Char_ReachRadius(const GameObject* character);

// The flattener flattens the victim into "Flatten": 1 when it did, 0 when
// the victim is spared (or, with "flatten_die", killed instead).
int32_t Char_Flatten(GameObject* flattener, GameObject* victim);
// A flat character's frame (the character control): popping up, staying
// flat under a flattener, getting up at the end of its time.
void Char_UpdateFlatten(GameObject* character);
// A forced jump with an upward push of 3 and a pass-through of at least 1 s.
void Char_PopUp(GameObject* character);
// The flatten animation ("splat") and its fallback ("stunned").
int32_t Char_FlattenAnim();
int32_t Char_FlattenFallbackAnim();

// The wheelie bits of the context's ctxBits: it met a ramp; it left the ramp
// into the air. A ramp is a surface row with this flag.
enum : uint32_t {
    kCharWheelieLaunched = 0x40,
    kCharWheelieRamp = 0x200,
};
constexpr uint32_t kCharWheelieRampSurface = 0x200;
// The charFlags3 bit a player-controlled character's wheelie sets.
constexpr uint32_t kCharWheelieMarker = 0x4;
// The character control's wheelie step: starting a "wheelie" (from "Float"
// for types with flag 0x2000 of type flag word 3, from a holding state for
// 0x4000, with "wheelie" either way) on a ramp or at a press of jump; riding
// it: the ramp's lift, the launch off the ramp's end, landing, and the end
// of a button wheelie after its length (the anim's, else 0.75 s).
void Char_UpdateWheelie(GameObject* character);
// The wheelie anim ("wheelie") and its fallback (the jump).
int32_t Char_WheelieAnim();
int32_t Char_WheelieFallbackAnim();

// The four wheel points of the character's type (front left, front right,
// rear right, rear left) in type space and in the world (each may be null).
void Char_GetWheelPositions(const GameObject* character, QoVec typeSpace[4], QoVec world[4]);

// The action pose bits a turn about clears (GameObject::turnPoseBits).
enum : uint32_t {
    kCharTurnPoseBitA = 0x20,
    kCharTurnPoseBitB = 0x40,
};
// Turns the character about: the drawn heading becomes its heading + half a
// turn, and so does the heading it turns towards unless the heading is
// locked (kModeFlagHeadingLocked); its heading then takes the heading it
// turns towards. Each segment of its segment record turns half a turn, its
// second angle mirrored (0x8000 - angle). The action pose is reset: its two
// bits cleared, blend 1, angles 0. Nothing for null.
void Char_TurnAround(GameObject* character);

// The physics groups a line of sight is blocked by.
constexpr uint16_t kCharSightRayGroups = 0xFE73;
// 1 when the line from the character's eyes (its feet x and z, halfway up
// between its feet and the top of its box) to the point meets nothing of
// the physics world but the character's own body; 0 otherwise and for null.
int32_t Char_CanSeePoint(const GameObject* character, const QoVec* point);

// The entries of the world's named-spline table that the path users of each
// type kind take: the hover pair, the float pair, and the one of the rest.
struct CharPathSplineIndices {
    int32_t hoverFirst, hoverSecond;
    int32_t floatFirst, floatSecond;
    int32_t other;
};
constexpr CharPathSplineIndices kCharPathSplineIndicesDefault = {21, 22, 18, 19, 20};
// The game's indices (kCharPathSplineIndicesDefault at start).
extern CharPathSplineIndices Char_PathSplineIndices;
// The two paths of the world's named-spline table that the character's type
// keeps to: a type with flag 0x4000 of type flag word 3 and a positive
// hover height takes the hover pair, one with 0x2000 the float pair, any
// other the one path and none. An index outside the table, a dropped entry,
// a null world or character gives null; either out may be null.
void Char_GetPathSplines(const GameObject* character, const WorldInfo* world,
                         const LevelPath** first, const LevelPath** second);

// The ability bit of "already_got_hat".
constexpr uint32_t kCharTypeAlreadyGotHat = 0x10;
// 1 when the character type (an index of the character list) can be used:
// it is not one that "already_got_hat" and the collection has it unlocked;
// 0 for a type outside the list.
int32_t CharType_IsUsable(int32_t type);

// The party order's mode (0 at start).
extern uint8_t PartyOrder_Mode;
// Stores the mode, empties the party and numbers it again (BusStop_Reset,
// BusStop_Assign).
void PartyOrder_Reset(uint8_t mode);

// A record of what a display shows: three ids, a colour and a value.
struct DisplayRecord {
    int32_t ids[3];
    uint8_t colour[4];  // alpha, red, green, blue
    float value;
};
// Ids -1, colour (128, 255, 255, 255), value 0. Nothing for null.
void DisplayRecord_Init(DisplayRecord* record);

// The wheelie hint's test: 0 in a hub area or while the hint record is
// pending (its request already made); else 1 when a character of the 32
// slots carries kCharWheelieMarker. 0 for null.
struct HintRecord;
int32_t Players_AnyWheelieMarked(HintRecord* record);

// Clears the character's target link and its value. Nothing for null.
void Char_ClearTargetLink(GameObject* character);

// Gives each player of the list the type at its position of types (as
// PlayerList_SetTypes does for one player) when that type is set (not -1),
// is no vehicle, differs from the player's type, is unlocked in the
// collection, is available to the player and no player of the list has it
// yet. Only while no cutscene exit, vehicle area or list lock (Game_ListLock)
// holds, and when forced or the current level is a playable level
// (kLevelFlagPlay) without any of kPlayerListLevelsKept. Nothing for null.
constexpr uint32_t kPlayerListLevelsKept = 0x4E0;
struct PlayerListRecord;
void PlayerList_AddUnlockedTypes(PlayerListRecord* list, const int16_t* types, int32_t force);

void CharInteractHelpersResetForTests();
