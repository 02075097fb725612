// Whip use: characters whose type has the whip choose what one press of the
// whip button is used on, and start the whip strike of that mode (the
// "Whip" state), the aim ("Whip_Target") or the spin ("Whip_Spin").
//
// Every candidate target is first offered as the character's interaction
// target of its kind (GlowTargets.h), so that the highlighted object is the
// one a press uses: the press takes the target shown (last frame's offer)
// only while it is still of that kind and still passes its search.
//
// The offer of a frame is shared with every other ability (the first offer
// wins), so the order of the searches is the whip's priority, and no search
// runs once an offer has been made in the frame.
//
// Game thread only, inside the character's update.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/characters/WhipStrike.h"

#include <cstdint>

struct GameObject;

// Ability bit of the whip (capabilityMask).
inline constexpr uint64_t kWhipAbility = 0x4000;

// The interaction-target kinds of the whip (rows of InteractTargetKinds).
enum : int32_t {
    kGlowWhipPickupItem = 18,
    kGlowWhipPickupSuperCarryItem = 19,
    kGlowWhipCharNear = 21,
    kGlowWhipCharMid = 22,
    kGlowWhipCharFar = 23,
    kGlowWhipBlowUpNear = 24,
    kGlowWhipBlowUpMid = 25,
    kGlowWhipBlowUpFar = 26,
    kGlowWhipAirCrack = 27,
    kGlowWhipSpecialMove = 28,
    kGlowWhipGrapple = 29,
    kGlowWhipObstacle = 30,
};

// The whip-grab hint (a row of the context-hint table).
constexpr int32_t kWhipGrabHint = 38;

// The whip's per-frame entry, called up to three times a frame by the
// default action handler with pass 0, 1 and 2 for characters whose type has
// the whip and whose whip is not switched off. Pass 0 also runs the spin and
// the strike of a character already whipping; every pass runs the start
// selection of its own set of targets.
void Whip_Update(GameObject* character, int32_t pass);

// Whether the character may start a whip use now: it stands on something
// and its state lets an action start, or it uses a whip item in "GizItem".
bool Whip_IsReady(const GameObject* character);

// 1 while the character's "Whip" strike is a running crack without a target
// character or object (its running speed is kept).
int32_t Whip_IsRunningCrackInAir(const GameObject* character);
// The pull point of the obstacle of a running obstacle pull; null otherwise.
const QoVec* Whip_GetPulledObjectPoint(const GameObject* character);
// The point the whip holds the character at: its position.
void Whip_GetHoldPoint(const GameObject* character, QoVec* out);

// The test of the whip-grab hint: a grab subject is recorded and the hint
// filter (when installed) accepts it.
int32_t WhipGrabHint_Test();
// After a successful grab: shows the whip-grab hint unless the hint filter
// refuses the subject.
void WhipGrab_ShowHint(void* subject, int32_t word);

// A big character's air crack: the nearest character within 1.8 in a 50°
// cone ahead (squared distance above 0.1) that may be tied is knocked out
// for 10 s and tied up. Returns it, or null.
GameObject* Whip_TieNearestInCone(GameObject* whipper);

// How many target searches the start selection has run (for measuring).
extern int32_t WhipUse_Searches;

void WhipUseResetForTests();
