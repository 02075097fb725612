// A bolt type: the record every flying bolt is started from (the types'
// file "BoltTypes.txt", read by game/gameplay/BoltTypes.h). The first fields
// are the aiming values the aim-target search reads and the flight values the
// torpedoes read; the rest is the file's record. A value-initialised record
// is all zero (the tests' form); the file's blocks start from kBoltTypeTemplate.
#pragma once

#include "davade/qo3d/qonamedinst.h"

#include <cstdint>

struct Bolt;
struct GameObject;

using BoltTypeFn = void (*)(Bolt* bolt);
using BoltTypeTerrainFn = void (*)(Bolt* bolt, const QoVec* hitPoint);
using BoltTypeDamageFn = void (*)(GameObject* target, Bolt* bolt);

struct BoltType {
    // Targeting: the near and mid distances (squared), the near, mid and far
    // cones (16-bit angles) and the flags (kBoltFlag... of BoltTypes.h).
    float nearRangeSqr;
    float midRangeSqr;
    uint16_t nearAngle;
    uint16_t midAngle;
    uint16_t farAngle;
    uint32_t flags;
    float speed = 0.0f;     // units a second
    float lifeTime = 0.0f;  // the duration, seconds
    float turnTime = 0.0f;  // a torpedo's turn time
    float scale = 1.0f;
    int32_t hint = -1;
    int32_t trailParticle = -1;  // the first trail particle type
    uint8_t drop = 0;
    QoHSpecial specials[2] = {};  // the bolt's object and its glow
    // What a hit by the bolt leaves on its victim: its kind (the victim's
    // boltType, 0 none) and the reaction anim it plays (-1 none).
    int32_t kind = 0;
    int16_t reactionAnim = -1;
    uint16_t spreadAngle = 0;  // the random spread (16-bit angle, low half)
    int32_t damage = 1;
    // The file's record.
    char name[16] = {};
    float gravity = 0.0f;  // added to the vertical velocity per second
    float radius = 0.0f;
    float scaleTime = 0.0f;  // a new bolt stretches to full length over it
    int16_t debrisShoot = -1;
    int16_t debrisHit[3] = {-1, -1, -1};
    int16_t debrisMoving[2] = {-1, -1};
    int16_t debrisRate[2] = {};
    int16_t partHit = -1;
    int8_t deflectType = -1;  // the type of bolts deflected off surfaces; -1 its own
    int32_t randAngle = 0;    // the random spread, 16-bit angle units
    BoltTypeFn onFire = nullptr;
    BoltTypeFn onFrame = nullptr;
    BoltTypeFn onEnd = nullptr;
    BoltTypeTerrainFn onTerrainHit = nullptr;
    BoltTypeFn fifth = nullptr;
    BoltTypeDamageFn onDamage = nullptr;  // the registration value
    uint32_t flags2 = 0;
    int16_t sfxShoot = -1;  // a sample; -1 none
    int16_t sfxHit = -1;    // a sample; -1 the game's "bolt_hit", -2 none
    QoHSpecial refObj = {};
    QoHSpecial refGlowObj = {};
    QoHSpecial shadowObj = {};
    int32_t vfxMuzzle = -1;
    float muzzleTime = 0.0f;
    int32_t vfxHit = -1;
    int32_t vfxBolt = -1;
    int32_t actionHit = -1;
};

// The values a "bolttype_start" block starts from.
extern const BoltType kBoltTypeTemplate;

// Aiming flags the aim-target search and the torpedoes read.
enum : uint32_t {
    kBoltTypeQuietEnd = 0x4,          // a torpedo that outlived its flight ends without a judder
    kBoltTypeNeedsTargetable = 0x10,  // only characters with their targetable bit
    kBoltTypeFlatAim = 0x20000,       // aims level: heights do not count
};
