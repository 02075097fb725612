// The per-frame movement step of one character: moves it through the
// physics world, decides whether it stands on ground, reads the surface and
// layer under it, lets resting computer characters skip the physics move,
// carries it along with rotating bodies, bounces character platforms, dooms
// and kills characters that fall into kill layers, hurts characters on
// damaging and burning surfaces, notices splashes and mud, keeps computer
// characters from walking off ledges and runs the late per-frame pieces.
//
// Main thread only: the step reads the world query's shared last-probe
// results right after each probe (asserted in debug builds). The step
// allocates nothing; its contact list is a fixed array of
// kCharMotionContacts entries.
#pragma once

#include <cstdint>

struct GameObject;
class Entity;

// The size of the step's contact list.
constexpr int32_t kCharMotionContacts = 8;

// Constants of the step.
constexpr float kCharMotionProbeDrop = 0.2f;      // kinematic ground probe; largest ledge drop
constexpr float kCharMotionMudMargin = 0.1f;      // below the feet in the mud-edge guard
constexpr float kCharMotionStepUpShare = 0.1f;    // share of the height for the step-up
constexpr float kCharMotionSkin = 0.01f;          // skin distance; margin above the top
constexpr float kCharMotionSpeedNorm = 2.5f;      // speed normalisation numerator
constexpr float kCharMotionBallStartTime = 2.5f;  // level time before ball forms keep speed
constexpr float kCharMotionStunLong = 2.5f;
constexpr float kCharMotionStunShort = 1.5f;
constexpr float kCharMotionCoinTimer = 1.5f;
constexpr float kCharMotionStunStrength = 0.5f;
constexpr float kCharMotionPlatformShare = 0.5f;  // share of a landing speed given to a platform
constexpr float kCharMotionBallFriction = 0.4f;
constexpr float kCharMotionBurnCooldown = 0.4f;
constexpr float kCharMotionBurnThreshold = 0.2f;
constexpr float kCharMotionBigBallTopSpeed = 0.55f;
constexpr float kCharMotionBurnRecent = 2.0f;
constexpr float kCharMotionCoinSpread = 2.0f;
constexpr float kCharMotionSenseTime = 0.75f;  // mud-sense and teeter timers
constexpr float kCharMotionSteepNormalY = 0.707f;
constexpr float kCharMotionTumbleRecovery = 1.25f;
constexpr float kCharMotionHardLandingSpeed = -10.0f;
constexpr float kCharMotionSinkSpeed = -0.25f;
constexpr float kCharMotionDoomedTime = 5.0f;
constexpr float kCharMotionBallBodySetting = 1.0e-4f;
constexpr float kCharMotionFrozenLandingSpeed = -1.0f;
constexpr int32_t kCharMotionFrozenDeathKind = 2;  // death kind of a frozen landing
constexpr float kCharMotionHardLandingJudder = 0.2f;
constexpr int32_t kCharMotionHardLandingSound = 198;
constexpr int32_t kCharMotionSinkingSound = 221;

// Surface-effect bits of GameObject::contactFlags (the low bits belong to
// the contacts between characters, CharContacts.h).
enum : uint32_t {
    kCharContactNoSurfaceEffects = 0x100,   // surfaces and layers leave it alone
    kCharContactLateJumpHook = 0x1000,      // the late jump hook applies
    kCharContactUnsafe = 0x200000,          // touched an unsafe surface this step
    kCharContactSlippy = 0x400000,          // touched a "slippy" surface
    kCharContactSpinForwards = 0x800000,    // touched the "spinforwards" surface
    kCharContactSpinBackwards = 0x1000000,  // touched the "spinbackwards" surface
    kCharContactStepBits = 0x1E00000,       // cleared at the start of every step
};

// charFlags bits the step reads and writes.
enum : uint32_t {
    kCharFlagResting = 0x4,     // no physics move this step
    kCharFlagKinematic = 0x20,  // moves without collision
    kCharFlagKinematic2 = 0x40,
    kCharFlagNoLedgeGuard = 0x80,
    kCharFlagInputNeverHidden = 0x200,
    kCharFlagRouteException = 0x80000,
};

// modeFlags bits.
enum : uint32_t {
    kModeFlagAiSetMember = 0x400,
};

// Flag-word bits the step reads or writes.
enum : uint32_t {
    kMoveFlags1LayerImmune = 1u << 27,     // layers and the kill height leave it alone
    kMoveFlags1PlatformIgnore = 1u << 28,  // platforms stay in the world for its move
    kMoveFlags1PartnerKeeps = 1u << 26,    // a partner riding with it keeps it alive
    kMoveFlags2ContactDamage = 1u << 2,    // harmful contacts hurt it
    kMoveFlags2DrainInstead = 1u << 1,     // loses its health instead of being killed
    kMoveFlags2WakeBit = 0x800,            // never rests
    kMoveFlags2HitBeforeRescue = 1u << 17,
    kMoveFlags2NoFrozenDeath = 1u << 28,
    kMoveFlags2OnGround = 1u << 31,
    kMoveFlags3RouteBlocked = 0x1000,
    kMoveFlags3Harmed = 0x100,
    kMoveFlags3FullUpdate = 0x200,
    kMoveFlags3TakeDisplacement = 0x400,
    kMoveFlags3MayRest = 0x8000000,
    kMoveFlags4SpeedNormalised = 1u << 5,
    kMoveFlags5InMud = 0x1,
    kMoveFlags5InVehicle = 1u << 12,
    kMoveFlags5Airborne = 1u << 17,
    kStateFlags1Kinematic = 0x20,
    kStateFlags1GroundFound = 0x2,
    kStateFlags1NeverRest = 0x80000000,
};

// What the step reads of the game's state that has no owner yet, and what it
// counts (the menu page on screen is the menu stack's top page,
// ApiMenu_CurrentPageId; the camera mode is GameCam.mode): the singled-out
// player slot (-1 none), the door-transition flag, whether the level keeps
// characters on the map, the three extra probe masks, the level-record flag
// that makes mud safe, the mud hint's id; the frame's hazard-nearby flag
// (the per-character update clears it each frame), the coin record's timer,
// and the physics steps, splashes and mud steps made.
struct CharMotionState {
    int32_t singledOutPlayer;
    uint8_t doorTransition;
    uint8_t keepOnMap;
    uint32_t extraMasks[3];
    uint32_t mudSafeLevelFlag;
    int32_t mudHint;
    uint8_t hazardNearby;
    float coinTimer;
    int32_t physicsSteps;
    int32_t splashes;
    int32_t mudSteps;
    int32_t fullSteps;  // steps that went on past the early ends (to the vehicle step)
};
constexpr CharMotionState kCharMotionStateDefaults = {-1, 0,    0, {0, 0, 0}, 0, 0,
                                                      0,  0.0f, 0, 0,         0, 0};
extern CharMotionState CharMotion_State;

// The movement step of one character; null does nothing.
void Char_UpdateMovement(GameObject* ch);

// The id a character keeps for a physics body it stands on (standBody,
// groundBody): the body's address cut to 31 bits; -1 for null and
// EntityNone().
int32_t CharMotion_BodyId(const Entity* body);

void CharMotionResetForTests();
