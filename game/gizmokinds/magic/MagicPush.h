// Magic on characters: a character with the magic power pushes another away
// ("MagicPush" on its side, "MagicPushed" on the victim's), knocks it out,
// zaps it with lightning, or levitates it through its magic mover, spins it
// and hurls it at a breakable object ("ForcedBackPhysicsGrab" while it
// flies); it also catches incoming projectiles and throwable objects and
// holds them ("MagicDeflect"). Char_EndMagic ends any of the magic states.
//
// The per-frame routines take the character, the magic button's press of
// this frame and whether it is held (the special button). Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class BlowUp;
struct GameObject;
struct MagicMover;
struct PadInput;
struct WorldInfo;

// GameObject::magicMode bits of a pusher.
enum : uint32_t {
    kMagicModeLift = 0x80,
    kMagicModeLightning = 0x100,
    kMagicModeKnockOut = 0x200,
    kMagicModeLevitate = 0x400,
    kMagicModeZapOnly = 0x800,
};
// GameObject::magicVictimMode.
enum : uint8_t {
    kMagicVictimKnockedOut = 1,
    kMagicVictimPulled = 4,
    kMagicVictimLevitated = 5,
};
// GameObject::magicRequest bits an AI sets.
enum : uint32_t {
    kMagicRequestUse = 0x4,
    kMagicRequestPush = 0x10,  // push, or throw with magic
};
// Type bits of flag word 4 that choose the pusher's mode, and the bit of
// flag word 1 that blocks magic.
enum : uint32_t {
    kMagicTypeLift = 1u << 27,        // "choke"
    kMagicTypeLightning = 1u << 28,   // "lightning"
    kMagicTypeLevitation = 1u << 29,  // "levitation"
    kMagicTypeBlocked = 1u << 27,     // flag word 1: "no_magic"
};

// The three push anim slots (-1 until the game's start-up sets them):
// plain push, lift with lightning, lift.
struct MagicPushAnims {
    int16_t push, lightning, lift;
};
extern MagicPushAnims MagicPush_Anims;
// The game's start-up: every slot "fall".
void MagicPush_SetDefaultAnims();

// The breakable a levitating pusher aims its victim at.
struct MagicBlowUpAim {
    BlowUp* gizmo;
    QoVec position;
    int32_t found;
    int32_t specialIndex;  // -1 without a special
};

// Whether the character has the magic ability and nothing blocks it.
bool Magic_IsUser(const GameObject* character);
// No state, a state row with flag 0x4 in its first word, or "WeaponIn" /
// "WeaponOut".
bool Magic_IsInterruptible(const GameObject* character);

void MagicPush_Update(GameObject* pusher, uint32_t pressed, uint32_t held);
// The victim a pusher would push (kind 0 any character, 1 and 2 AI
// characters); out receives the push test's second character.
GameObject* MagicPush_FindVictim(GameObject* pusher, int32_t kind, GameObject** out);
// The push test: whether the pusher may push the character; out (may be
// null) gets a second character (none: null).
bool MagicPush_Accepts(const GameObject* pusher, const GameObject* character, GameObject** out);
// The push-partner test: whether a pushed victim steers toward, or may
// collide with, the other character.
bool MagicPush_IsPartner(const GameObject* victim, const GameObject* other);
// The breakable in front of the character along the direction (within 100,
// at least cos 45 degrees off it); found 0 when none.
void MagicPush_FindBlowUpTarget(WorldInfo* world, GameObject* character, int32_t filter,
                                MagicBlowUpAim* out, const QoVec* direction);
void MagicPush_Lightning(GameObject* pusher, GameObject* victim);
// The character's two magic hand points (its type's hand locators; the
// second only when idle, else its position).
void Char_GetMagicHandPoints(const GameObject* character, QoVec out[2]);
// The mover of a levitating pusher.
MagicMover* MagicPush_Mover(const GameObject* pusher);

// The control handler of the "MagicPushed" row.
int32_t MagicPushed_Control(GameObject* victim, uint16_t stickYaw, PadInput* pad, float speed,
                            float* rates);
// The victim's facing while a plain push moves it; 1 when it was turned here.
int32_t MagicPushed_Face(GameObject* victim);
void MagicPushed_Update(GameObject* victim);
bool MagicPushed_CanCollide(const GameObject* a, const GameObject* b);

// One frame of a hurled victim ("ForcedBackPhysicsGrab").
void ForcedBackGrab_Update(GameObject* victim);

void MagicDeflect_Update(GameObject* character, uint32_t pressed, uint32_t held);

// Ends any magic state of the character (also when it is hit, killed or
// taken over).
void Char_EndMagic(GameObject* character);
// Drops the interaction target (unless the character keeps its facing), leaves
// the state and blends the camera back over 0.5 s.
void Char_ClearMagicInteraction(GameObject* character);

void MagicPushResetForTests();
