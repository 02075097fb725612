// Ground tilt and safe ground: the near-ground test, the body tilt that leans
// a character's model to the slope under it, the safe-ground record that
// remembers where a character last stood safely, and the respawn there after
// a fall or death. Everything works on the fields the ground probe and
// Char_UpdateCentre keep (groundY, groundNormal, surfaceType, layerKind,
// bottomPoint, ...). Main thread only.
#pragma once

#include <cstdint>

struct GameObject;
struct WorldInfo;

// frameFlags bits.
enum : uint32_t {
    kCharFrameBlocked = 1u << 8,        // the safe-ground test is blocked this frame
    kCharFrameOnSafeGround = 1u << 27,  // it stood on safe ground this frame
    kCharFrameKeepSafePos = 1u << 30,   // the secondary safe position is not copied back
};
// charFlags bits.
enum : uint32_t {
    kCharFlagSkipGroundSteps = 0x4,   // the tilt target and the safe-ground step pass it by
    kCharFlagSecondarySafe = 0x4000,  // secondarySafePos holds a position
};
// statusWord bits.
enum : uint32_t {
    kCharStatusUnsafe = 1u << 21,       // whatever it stands on counts as unsafe
    kCharStatusSafeHeading = 1u << 25,  // safeYaw holds the heading at the safe position
};
// safeModeByte bit: safe ground counts on builder-built levels too.
constexpr uint8_t kCharSafeOverride = 0x4;

// Ability-word bits (CharTypeData::abilities) read here.
enum : uint32_t {
    kCharAbilityHoverTilt = 0x100,     // leans while closer to the ground than half its height
    kCharAbilitySlideTilt = 0x200,     // "slide_orientation": leans while sliding
    kCharAbilityGrabberTilt = 0x2000,  // in floating-vehicle areas leans only on grabbers
    kCharAbilityDiveFlat = 1u << 14,   // a swimmer well under the surface stays upright
    kCharAbilityFourFoot = 1u << 21,   // "wheel_base": four-foot ground sampling
};

// Surface flags that make ground unsafe to return to.
constexpr uint32_t kSafeGroundUnsafeMask = 0x18E441;

// The last tilt target, copied for other code (about X, about Z).
extern uint16_t Char_TiltTarget[2];
// The level's two special ids the safe-ground test accepts (-1 none).
extern int32_t Char_SafeSpecialIds[2];

// The game's hooks (null unless installed): whether a character whose id
// words match neither -1 nor the level's special ids may still take a safe
// position; and the swimming level of a swimmer type.
extern int32_t (*CharHook_SafePoint)(GameObject* character);
extern float (*CharHook_SwimLevel)(GameObject* character);

// 1 when the character's bottom is within the gap (height x 0.025, at least
// 0, widened by the radius and, for a physics-driven character, by its
// bottom offset) above the ground: the override height when given, else
// groundY. outGap (nullable) receives bottom - ground, or 2000000.0 with no
// ground or with groundY above the character's top (the answer is then 0).
int32_t Char_IsNearGround(const GameObject* character, float height, float* outGap,
                          const float* groundOverride);

// The type's float level: the swim-level hook's value for swimmer types, else
// the type's hover height; 0 without a type.
float Char_FloatLevel(GameObject* character);

// Leans the character to the ground under it: samples four feet for
// four-foot types, sets the tilt target (and Char_TiltTarget) and, while the
// tilt mode byte is 2, either sets the ground and body tilt at once (mode 1)
// or eases them toward their targets at 8.0 (mode 2).
void Char_UpdateTilt(GameObject* character, int32_t mode);

// The safe-ground step of a frame: decides whether the character stands on
// safe ground and, if so, keeps the position as its safe position (and as
// its secondary and player safe positions when their conditions hold).
void Char_UpdateSafeGround(GameObject* character, WorldInfo* world);

// Puts the character back at its safe position with its saved heading (in
// normal play, play mode 1, on the ground found within 5.0 of it); a vehicle has
// its vehicle moved there too.
void Char_RespawnAtSafePoint(GameObject* character);

// The globals and hooks above back at their start values.
void CharSafeGroundResetForTests();
