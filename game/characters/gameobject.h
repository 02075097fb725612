// The game's character record and the character type record, as far as the
// game code reads them so far. Every character in a level is one GameObject:
// a plain record without virtual operations, kept in one array per level.
// Fields keep the record's order; the ones between them are added by the
// code that uses them.
#pragma once

#include <cstdint>

class Entity;  // a physics body (physics library)

// The character type record, one per listed type.
struct CharType {
    // A float of the type that the ground-probe mask rule tests: when it is 0
    // and the probe-mask switch is set, the switch's bits leave the mask.
    float probeMaskTest;
};

// modeFlags bits.
enum : uint32_t {
    kModeFlagHeadingLocked = 0x40000,  // nothing writes targetHeading
};

// charFlags bits.
enum : uint32_t {
    kCharFlagPlayerControlled = 0x100,  // ground probes keep the character list in the world
};

struct GameObject {
    uint32_t modeFlags;
    uint32_t charFlags;
    uint16_t heading;        // the angle the character faces
    uint16_t targetHeading;  // the angle it turns towards
    Entity* entity;          // the physics entity handle; EntityNone() when none
    int32_t probeOption;     // the option word the character's ground probes pass
    const CharType* type;
    uint16_t heading2;  // the drawn heading, the one the renderer uses
    // Standing on a level platform: the flag, the platform's index in the
    // level's platform records (-1 none) and the character's yaw relative to
    // the platform, which the stick turns with it.
    uint8_t onPlatform;
    int32_t platformIndex;
    uint16_t platformYawOffset;
};
