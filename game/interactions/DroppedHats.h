// Dropped hats. A character's hat (GameObject::hat: a costume record whose
// hatSpecial is the hat's model) falls off when the character is stunned,
// hit or killed and flies as a flying part. Once it lies still, a player
// character on its feet close by and facing it picks it up with the special
// button in "PickingUpHat"; a prompt floats over the hat meanwhile. Main
// thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/characters/padinput.h"

#include <cstdint>

struct CharTypeData;
struct FlyingPart;
struct GameObject;

// Hats fall off at all (on at start; a level or the game may switch it off).
extern int32_t Hats_DropEnabled;

// The flying part: 0.1 large, under a gravity of -5, of kind 6, with these
// behaviour flags (it lives undrawn, spins at random and is never reclaimed).
constexpr float kHatPartSize = 0.1f;
constexpr float kHatPartGravity = -5.0f;
constexpr uint32_t kHatPartFlags = 0x42D2u;
constexpr uint16_t kHatPartKind = 6;
// FlyingPart::value[0] of a hat part: the prompt may be shown (cleared once
// the hat has fallen below the kill height).
constexpr int32_t kHatPartPromptable = 1;
// Reach beyond the two radii, the pick-up without an anim of its own, and
// the rest time the part is kept at while it is being picked up.
constexpr float kHatReachPad = 0.2f;
constexpr float kHatPickupFallbackTime = 0.5f;
constexpr float kHatHeldPartLife = 5.0f;
// The button that picks a hat up: the special button (the grab), which a
// player on its feet by a hat lying still uses for nothing else (the
// action button would start a blow first).
constexpr uint32_t kHatPickUpButton = kPadInputCarry;
// The prompt's size.
constexpr float kHatPromptSize = 2.0f;
// ctx.ctxBits in "PickingUpHat": the anim passed its end key frame.
constexpr uint32_t kHatPickupEndReached = 0x1u;
// The kill reason of a hat taken up.
constexpr int32_t kHatTakenKillReason = 2;

// The hat comes off: nothing (0) while hats do not fall off or for a
// character without a hat. Otherwise 1: the hat flies off from the "hat"
// locator, else the "helmet" locator; a model with neither simply loses it.
// The character is bareheaded afterwards either way.
int32_t Hat_Drop(GameObject* character);
// A flying hat part from start with the direction (null: straight up turned
// at random about z and then x), showing the character's hat; null without
// a start point, a character or a hat, or when the pool makes no part.
FlyingPart* Hat_Spawn(const QoVec* start, const QoVec* direction, GameObject* character);
// The hat part's per-frame callback: the kill-height test, and, while it
// lies still, the pick-up pass over the player character table and the
// prompt. Only the first character that accepts starts picking it up, and
// none while another is picking it up.
void Hat_Update(FlyingPart* part);
// A flying hat that hits a character: it tumbles, turns back about y
// (135 to 225 degrees), keeps a quarter of its x and z speed and rises.
void Hat_Bounce(FlyingPart* part);
// The hat part's draw callback: draws the hat model itself and answers 0
// (the pool draws nothing of it).
int32_t Hat_Draw(FlyingPart* part);
// Whether the part is a live hat part that still shows this hat record.
bool Hat_PartShows(const FlyingPart* part, const CharTypeData* hat);
// The control of "PickingUpHat": the state time runs down, the hat part is
// kept alive, and the character takes the hat at the anim's hit key frame
// (or when the time is up), provided the part still is that hat; the state
// ends when the time is up.
int32_t PickingUpHat_Update(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                            float* rates);

// The hats of the character types: each type whose customiser parts name a
// hat object ("super_hat_obj") gets that model (the super characters' hat
// slot, loaded into [*cursor, end)) as its hatSpecial, the hat its
// characters wear from their creation. A model that does not load leaves
// the type bareheaded with a warning. The number of types given a hat.
int32_t Hats_LoadTypeHats(uintptr_t* cursor, uintptr_t end);

void DroppedHatsResetForTests();
