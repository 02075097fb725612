// Hits: every blow, shot, whip lash, contact injury and hazard reaches a
// character through Char_TakeHit, which decides whether the hit lands,
// whether it is blocked or taken by a shield, whether it stuns instead of
// hurting, how many hit points it takes and whether the victim dies, is
// knocked out or thrown through the air. Char_HitReaction plays the flinch of
// a hit that neither stuns nor kills; Char_ShieldHit handles a hit on a
// raised armour shield.
//
// Names of the record as this file uses them: hit points are health and
// maxHealth, the break-off pieces healthLevel, the shield's hit points
// shieldHits, the armour bit is bit 0x4 of status; the state is
// ctx.contextId with its mode ctx.ctxKind and partner ctx.ctxTarget; the
// player slot is playerIndex; the kind word is modeFlags (GameObject's
// kModeFlag... bits). Main thread only.
#pragma once

#include <cstdint>

struct BoltType;
using BoltTypeRecord = BoltType;
struct GameObject;

// The hit flags (the fourth argument of Char_TakeHit). The low six bits are
// also the attacker kinds of Attack_DefaultHitFlags, which stand in for an
// empty set.
enum : uint32_t {
    kHitUnstoppable = 0x1,  // skips the damage-zeroing rules and lands through protection
    kHitFromAI = 0x2,       // on victims not player-controlled: damage only where allowed
    kHitFromPlayer = 0x4,   // zeroed on AI-driven enemies that are not friendly
    kHitFromGoody = 0x8,    // zeroed on player-controlled victims outside hubs and arcade play
    kHitFromBaddy = 0x10,
    kHitFromNeutral = 0x20,
    kHitPunch = 0x40,           // punch sound and knock-back, die in the air
    kHitBolt = 0x80,            // marks the victim and records the projectile kind
    kHitFrontal = 0x100,        // a frontal blow: can be blocked
    kHitSlam = 0x200,           // slam knock-back
    kHitPlayerAttack = 0x800,   // from a player-controlled attacker
    kHitSpecialKinds = 0x1000,  // special kinds take the normal path
    kHitHeldItemSound = 0x2000,
    kHitNoScore = 0x4000,
    kHitWhip = 0x8000,
    kHitNoRandomStun = 0x10000,  // no random stun, and Char_Stun refuses the hit
    kHitReactionOnly = 0x40000,
    kHitStunsSlots = 0x80000,  // may stun characters of a player slot
    kHitSkipPlayerChecks = 0x800000,
    kHitExposure = 0x2000000,
};

// Bits of GameObject::frameFlags the hits read and write.
constexpr uint32_t kHitsFrameHurt = 0x1;  // a damaging hit landed this frame (see TypeSwap.h)
constexpr uint32_t kHitsFrameDealsDamage = 0x80;  // this attacker's hits deal damage

// The one-shot options a caller may set just before Char_TakeHit. The call
// takes them after its presence checks and clears them; a call refused by
// the presence checks or the trailer check leaves them for the next call.
struct CharHitOptions {
    uint8_t quietHurt;              // no hurt sound
    uint8_t quietHit;               // no hit sound
    uint8_t noRumble;               // no rumble for the attacker
    uint8_t fullKnock;              // knock-back scale 1.0
    uint8_t noStun;                 // the random stun is not chosen
    const uint16_t* knockDir;       // a knock-back direction used with speed 2.0; null none
    const BoltTypeRecord* hitBolt;  // the projectile that delivered the hit; null none
};
extern CharHitOptions CharHit_Pending;

// While set, the level flow keeps every hit off (the presence check refuses).
extern uint8_t CharHits_LevelHitsOff;

// Applies a hit: 0 the hit did nothing (refused, blocked, absorbed or a
// reaction only), 1 the victim was hurt or stunned, 2 it died, was knocked
// out or (with noDeath) was hit lethally. The attacker may be null. damage
// is a hit-point count (whole numbers; -1 kills or knocks out regardless, 0
// only reacts). spare has no effect. A hit that hurts or kills drops the
// victim's torpedo packet items unless the level keeps them.
int32_t Char_TakeHit(GameObject* attacker, GameObject* victim, float damage, uint32_t hitFlags,
                     int32_t noDeath, int32_t spare);

// The flinch of a hit that neither stuns nor kills.
void Char_HitReaction(GameObject* victim, GameObject* attacker);

// A hit on a raised armour shield (damage 0 only flashes it).
void Char_ShieldHit(GameObject* attacker, GameObject* victim, int32_t damage,
                    const BoltTypeRecord* hitBolt);

// The die-in-the-air roll of a lethal hit: a punch (kHitPunch) by a
// player-controlled character or a character without a player slot on a
// victim without a slot that can die, is not frozen, tied or in a special
// move and whose model has "die_air"; the attacker type's air-death chance
// (raised in the "auto" mode of the die_air setting) against a fresh roll.
bool Char_DieInAirChance(uint32_t hitFlags, const GameObject* victim, const GameObject* attacker);

// The hit-type bits of the character's attacks: its attacker kinds
// (Attack_DefaultHitFlags); 0 for null.
uint32_t Char_HitTypeBits(const GameObject* character);

// The pending options and the hit switch back to their start.
void CharHitsResetForTests();
