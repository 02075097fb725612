// Level hazards that switch on and off on a timer, or stay on while a player
// stands in a cone in front of them, and hurt characters that touch them
// while on. A level declares them in the "pulses" section of its level text.
// Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Sound/SoundSample.h"

#include "davade/qo3d/qonamedinst.h"

#include <cstdint>

struct WorldInfo;
struct GIZMO;
struct GameObject;
struct SfxIdList;

// Pulse flags.
enum : uint16_t {
    kPulseOn = 0x1,
    kPulseDisabled = 0x2,   // held off by its gizmo
    kPulseAlwaysHit = 0x4,  // "always_hit_player": on exactly while a player is in the cone
    kPulseCapLength = 0x8,  // "cap_length_to_scale"
};

constexpr int32_t kPulseGizmoName = 32;
constexpr float kPulseMinTime = 0.1f;

struct Pulse {
    QoHSpecial special;
    float onTime, offTime;  // seconds, at least 0.1
    float timer;            // counts down to the next switch
    float startWait;        // the first off period, at least 0
    float radiusOverride;   // used instead of the collide radius when above 0
    uint16_t flags;
    int16_t damage;  // 0 means 1
    char gizmoName[kPulseGizmoName];
    GIZMO* gizmo;  // looked up at level set-up; null none
    SoundHandle onLoopHandle, offLoopHandle;
};

// Hit direction kinds.
enum : uint8_t {
    kPulseHitLine = 0,
    kPulseHitRadiusOrigin = 1,
    kPulseHitSpecial = 2,
};
constexpr uint8_t kPulsesNoBarrelDamage = 0x1;

struct PulseSet {
    Pulse* records;
    uint16_t count;
    int16_t sfxTurnOn, sfxTurnOff, sfxOnLoop, sfxOffLoop, sfxHitPlayer;  // -1 none
    float collideRadius;  // 1.0 by default, at least 0.1
    float hitDirX, hitDirZ;
    int16_t debrisType;  // -1 none
    uint8_t hitKind;     // kPulseHit*
    uint8_t flags;       // kPulsesNoBarrelDamage
    QoVec coneAxis;      // (0, 0, 1) by default
    float coneCos;
    float coneRange;
};

// Reads the "pulses" section of the level text into the level buffer: the
// records, then the set header; world->pulses points at the header, null
// when the level has no pulse.
void Pulses_Load(WorldInfo* world, const char* levelText);
void Pulses_Reset(PulseSet* set);
void Pulses_Update(PulseSet* set);
// True when a player character is inside the cone of the pulse (0 < |r| and
// within range and angle); the pulse's special is then turned towards it.
bool Pulses_PlayerInCone(const QoVec* axis, float coneCos, float range, int32_t excludeBarrel,
                         Pulse* pulse);
// Adds the set's samples that are not -1 to a list of needed sounds (the
// list carries its count and capacity).
void Pulses_CollectSfx(const PulseSet* set, SfxIdList* list);

void PulseHazardsResetForTests();
