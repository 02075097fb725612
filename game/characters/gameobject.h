// The game's character record. Every character in a level (players, their
// party, enemies, bystanders, creatures, ridden animals and vehicles that act
// as characters) is one GameObject: a plain record without virtual
// operations, kept in the level's one array (GameObjects, GameObjects.h).
//
// The record lives in memory only, so its layout is free; its groups and the
// fields within them keep the record's order: identity and placement, idle
// animation, the embedded AI record, the light sample, the camera-sock
// state, the transient block, control and sizes, animation and model, and
// the tail. After the tail each later part of the game has a block of its
// own, so that fields can be added there without moving these.
//
// The transient block (from footSamples to rideBody) is one region that
// GameObject_ClearTransient clears at once when a type is set; fields added
// to it go between those two.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Effects/RtlLights.h"
#include "dovidaz/Sound/SoundSample.h"
#include "game/ai/CharAIRecord.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharBeams.h"
#include "game/characters/CharMoveAnimSlots.h"
#include "game/gizmos/WareTote.h"
#include "game/levels/SockResult.h"
#include "game/maths/gamepath.h"

#include <cstdint>

class CharInst;  // a character instance (character system)

// A character's lighting: the light set of the RTL search at its position
// and the rig smoothed from it across frames (Lighting_UpdateCharacter).
struct CharLighting {
    RTL_LIGHTSET set;
    QoVec ambient;        // smoothed ambient colour
    QoVec colours[3];     // smoothed directional colours
    QoVec directions[3];  // smoothed directions (unit, or zero before the first update)
    uint32_t flags;       // kCharLightSnap: the next update copies instead of smoothing
    uint8_t raw;          // non-zero: the draw applies the light set unsmoothed
    // What tints the rig when the character is drawn (all idle at 0).
    float redFlashTime;     // seconds of red flash left; its strength is the time / 4.5
    float flashLevel;       // above 0 a flash; below -0.5 with the state bytes, the low glow
    float blinkTime;        // a player's team blink, seconds left
    float pulseAmplitude;   // a steady pulse of this depth
    float pulseTime;        // a pulse running down from 2.5 s
    uint8_t stateBytes[2];  // the low glow shows when these hold at least 2 and exactly 1
};
constexpr uint32_t kCharLightSnap = 0x2000;
class Character;  // a character body (physics library)
class Entity;     // a physics body (physics library)
struct CharModel;
struct GameObject;
struct CharTypeInfo;     // game/characters/CharTypes.h
struct CharTypeData;     // game/characters/CharTypeData.h
struct GIZMO;            // game/gizmos/gizmomanager.h
struct CharVariantList;  // game/flow/GameHooks.h
struct GameCamera;       // game/flow/GameCamera.h
struct PadInput;         // game/characters/padinput.h
struct PathFollower;     // game/maths/gamepath.h
struct QoView;
struct TypeSwapRecord;  // game/gameplay/SwapRecords.h
struct TrailRecord;     // game/interactions/MotionTrails.h

// modeFlags bits. modeFlags is the character's kind word: the AI-set spawn
// sets the side bits from the type's "baddie" and neutral kinds, and the
// hit, sight and rest rules test them.
enum : uint32_t {
    // The baddy bit, with one meaning wherever it is read: the character is
    // an enemy of the player characters. The spawn sets it for a type marked
    // "baddie" (in the villains' game, for a type that is not). Two characters
    // with the same value of it are on the same side; the hits of players
    // (hit kind 0x4) hurt an AI-driven character only when it carries this
    // bit, kModeFlagNeutral or kModeFlagHittable, and a player killing a
    // character with it raises the adaptive difficulty.
    kModeFlagBaddie = 0x1,
    kModeFlagNeutral = 0x4,       // set by the spawn for a neutral type
    kModeFlagHittable = 0x10000,  // players' hits hurt it although it is no baddy
    // Held in place: the frame does not move the character, its input and
    // steering leave its velocity alone, and nothing writes its targetHeading.
    kModeFlagHeadingLocked = 0x40000,
};
// The modeFlags bits that make a character a target of players' hits.
constexpr uint32_t kModeFlagTargetBits = kModeFlagBaddie | kModeFlagNeutral | kModeFlagHittable;

// charFlags bits.
enum : uint32_t {
    kCharFlagInUse = 0x1,               // the record holds a character
    kCharFlagPlayerControlled = 0x100,  // ground probes keep the character list in the world
    kCharFlagActive = 0x2000,           // placed in the world (its body is in the world)
    kCharFlagVisible = 0x2000,          // the same bit as the camera reads it: counted after the
                                        // level's first frame
    kCharFlagHidden = 1u << 18,         // hidden while the level's hide switch is on
};

// GameObject::selfKind of a character record (the body's user data is
// {self, selfKind}).
constexpr int32_t kGameObjectUserCharacter = 1;

// groundY when there is no ground below the character.
constexpr float kGameObjectNoGround = 2000000.0f;

// The most segments a character's segment record holds.
constexpr int32_t kCharSegmentsMax = 8;

// GameObject::protectHold bits.
enum : uint8_t {
    kCharProtectHoldOn = 0x1,     // the protection time is held: it protects nothing
    kCharProtectHoldFlash = 0x2,  // losing a heart while held starts a 2.5 s hit flash
};

// The number of model locators whose world matrices a character keeps.
constexpr int32_t kGameObjectLocators = 50;

// One foot sample of the ground tilt.
struct GameObjectFootSample {
    float height;
    float vspeed;  // its vertical speed
};

// The context record: what the character's current context (its row of the
// character-state table) works with. contextId -1 is no context.
struct GameObjectContext {
    QoVec ctxPoints[2];          // two points of the context (a big jump's start and end)
    float ctxTimer;              // seconds in the context (the jumps: in the air, left to land)
    float ctxTimer2;             // a second timer
    float ctxCountdown;          // seconds left frozen; the mixing value in "MixerTarget"
    GameObject* ctxTarget;       // the character the context acts on
    uint32_t ctxTargetWords[3];  // the three words after it (the lunge target record)
    void* ctxObject;             // the gizmo or object the context acts on
    void* ctxObject2;            // a second gizmo it acts on (a hatch crawl's exit)
    void* rememberedTarget;      // a remembered target
    uint8_t rememberedKind;      // and its kind
    int16_t ctxAnim;             // the anim the context plays
    int16_t contextId;           // the current context, -1 none
    int8_t ctxStage;             // the context's sub-state
    int8_t ctxKind;              // the context's kind (the jump kind; in "Doomed" how it dies)
    uint8_t ctxByte3;            // the context's third byte ("Puppet")
    int8_t ctxHit;               // the context's hit byte
    uint32_t ctxBits;            // the context's flag word
    uint32_t ctxBits2;           // a second flag word
    // The jumps' values.
    uint8_t jumpCount;        // jumps since the character last stood
    float jumpBase;           // the height of the feet when the jump started
    float ctxDuration;        // the length of the current jump part
    int8_t rollFollowUp;      // 0 none, 1 jump out of the combat roll, 2 fire out of it
    float jumpPressBuffer;    // 0.25 after a jump press, counting down
    float glideTime;          // seconds of the glide
    uint8_t cancelOnContact;  // a big jump ends on contact
    float doomedLayerHeight;  // the layer height remembered in "Doomed"
    // ---- Context values of later parts ----
    // The blows of "Punch" and "Combo" (CharMelee.h).
    uint8_t meleeQueued;  // the queued press: 0 none, 1 next blow, 2 strong next blow
    uint8_t meleeHits;    // blows made after the first (0..2)
    int16_t comboBase;    // the combo set's base anim
    // The "wheelie" (CharInteractHelpers.h): its lift and blend; its ramp and
    // launched bits are in ctxBits, its ride and air times ctxTimer and
    // ctxTimer2, its length ctxDuration.
    float wheelieLift;
    float wheelieBlend;
    // Hanging from a ledge (game/gizmokinds/climbing/Ledges.h): the body
    // point's and the contact point's offsets in the ledge's own frame;
    // ctxPoints hold the contact and body points, ctxCountdown the grab
    // anim's time, ctxBits the hang flags.
    QoVec ledgeBodyOffset;
    QoVec ledgeContactOffset;
    // The grapple states (game/gizmokinds/GizmoGrapple.h): ctxObject is the
    // grapple, ctxStage the mode, ctxPoints[0] the hold point; the rope
    // position below the hang point, the throw's time left (then the time on
    // the rope), the bottom timer, the turn delay, the grunt timer, the swing
    // count (degrees), its plane and phase (16-bit angles) and the flags.
    float grappleRopePos;
    float grappleTimer;
    float grappleBottom;
    float grappleTurnDelay;
    float grappleGrunt;
    uint8_t grappleSwing;
    uint16_t grappleSwingHeading;
    uint16_t grappleSwingPhase;
    uint32_t grappleFlags;
    // A request made to the character's state (kCharRequest...) and its
    // argument; 0 none.
    uint8_t ctxRequest;
    int32_t ctxRequestArg;
    // Zip lines (game/aiactions/CreatureActions.cpp sets them on a zip-up
    // arrival): the zip timer, the zip-start value, the two zip bytes and
    // the rope pitch (16-bit angle units).
    float zipTimer;
    float zipStart;
    uint8_t zipBytes[2];
    int32_t ropePitch;
};

// GameObjectContext::ctxRequest: the character asks to be taken by a tube
// (with a non-zero argument), as if inside one.
constexpr uint8_t kCharRequestTube = 5;
// charFlags3: tubes leave the character alone.
constexpr uint32_t kCharFlag3TubeExempt = 0x80000000u;

// A light a script sets on a character: its colour, the cosine of its arc,
// its flash times and its tilt (16-bit angle).
constexpr int32_t kCharScriptLights = 5;
struct CharScriptLight {
    float red, green, blue;
    float arcCosine;
    float flashOnTime;
    uint16_t xAngle;
    uint16_t flashOffTime;
};

// A stage of a vehicle's damage: its flags and the layers it shows and hides.
struct GameObjectDamageStage {
    uint8_t flags;
    uint32_t layersOn;
    uint32_t layersOff;
};

// One joint modifier slot: the angles a procedural bend adds to a joint on
// top of its animation, with per-axis limits in 16-bit angle units
// (radians x 10430.378).
constexpr int32_t kCharJointMods = 3;
enum : uint8_t {
    kJointModActive = 0x01,
    kJointModXMoving = 0x08,  // the x angle has not reached its goal yet
    kJointModYMoving = 0x10,  // the y angle has not reached its goal yet
    kJointModLimited = 0x20,  // the bend keeps to its limits
};
struct CharJointMod {
    float angles[3];      // x, y, z (radians)
    int16_t limitMax[3];  // per axis
    int16_t limitMin[3];
    uint8_t joint;
    uint8_t flags;  // kJointMod... bits
};

struct alignas(16) GameObject {
    // ---- 1. Identity and placement ----
    uint32_t word0;      // a leading word the character code does not use
    const char* name;    // its type's name (owned by the type record)
    uint32_t words1[2];  // two words the character code does not use
    float radius;        // the collision radius
    QoVec pos;           // the world position of its feet
    QoVec boxMin;        // the collision box
    QoVec boxMax;
    uint32_t modeFlags;
    uint32_t charFlags;
    float typeValues[4];     // copied from the type or from the AI set entry that placed it
    uint16_t heading;        // the angle the character faces
    int32_t safeGroundId;    // compared by the safe-ground test with the level's special ids
    int8_t playerIndex;      // its player number, -1 none
    uint8_t onGround;        // non-zero while it stands on ground
    uint8_t inactive;        // non-zero: deactivated or waiting for its AI set
    uint8_t spawnSlot;       // its start slot without a player; its bit in others' masks
    uint64_t exclusionMask;  // the contact-ignore mask: bit i never collides with slot i
    uint16_t targetHeading;  // the angle it turns towards
    int32_t index;           // its index in the character array (0 to 63; contact bit 1 << index)
    uint8_t active;          // 1 while the character takes part in the level (its player is in)

    // ---- 2. Idle animation ----
    float idleBlend;
    float idleTime;  // seconds into the current idle anim
    float idleEnd;   // when the idle anim ends
    int16_t idleAnim;
    int16_t idlePrevAnim;

    // ---- 3. The embedded AI record ----
    CharAIRecord ai;

    // ---- 4. The lighting of its position ----
    CharLighting light;

    // ---- 5. Camera-sock state ----
    int8_t sockIndex;      // -1 none
    int32_t sockHints[2];  // -1 none
    float sockPosition;
    uint16_t sockPitch;
    uint16_t sockYaw;
    uint8_t sockCounter;
    float pushFactor;

    // ---- 6. Transient block (GameObject_ClearTransient) ----
    GameObjectFootSample footSamples[4];  // the first field of the transient block
    GameObjectContext ctx;
    CharAnimPlayer anim2;  // the secondary anim player
    void* usableList;      // the usable records near the character
    void* setupBlock;      // the block CharBlock_Setup prepares
    void* animTriggers;    // its active anim-trigger instances
    QoVec triggerPoint;
    void* heldGizmo;     // the held gizmo link
    void* actionTarget;  // the action target, its kind and flags
    uint8_t actionTargetKind;
    uint8_t actionTargetFlags;
    uint64_t capabilityMask;  // the capability bits Char_GetCapabilityMask answers
    uint64_t capabilityMask2;
    float torpedoLockTimer;
    void* hitCombo;                       // the hit combo record
    void* respawnBlock;                   // the block Char_Respawn clears
    QoMtx locators[kGameObjectLocators];  // world matrices of the model locators
    QoMtx locatorExtra;
    float actionValues[2];  // 1.0 and 0 after a respawn
    void* aimTarget;
    uint8_t aimTargetKind;
    QoVec checkpointPos;
    QoVec groundNormalAvg;  // the averaged ground normal
    PadInput* input;        // its input record (its player's pad or its AI's)
    void* custom;           // its suit record, null none
    void* torpedoStock;     // null without torpedoes
    GameObject* currentTarget;
    GameObject* rider;    // the character this one controls or is controlled by
    GameObject* vehicle;  // the character whose input this one uses while riding
    GameObject* partner;  // its pair partner, null none
    int32_t pairMode;     // 1 or 2
    float idleTimer;
    // A target it is linked to (null none) and the link's value; cleared by
    // Char_ClearTargetLink.
    void* targetLink;
    float targetLinkValue;
    float mountWeight;  // 1.0 fully mounted
    float* effectSize;
    float torpedoReload;
    float specialRecovery;  // the special-move recovery and struggle values
    float specialStruggle;
    float startSpeed;
    float powerUpTime;     // seconds of power-up left
    float coinMagnetTime;  // seconds of the coin magnet left
    float hitRecovery;     // seconds of hit recovery
    // ---- Transient: abilities (subsystem 19) ----
    // ---- Transient: interactions and combat (subsystem 20) ----
    // ---- Transient: gizmo kinds (subsystems 21 to 24) ----
    uint32_t drawMode;     // 0 normal; 1 and 2 special draw passes
    void* effectSlots[5];  // editor-registry objects a reset deletes
    int16_t tilt[3];       // about x, z and y, on top of the world matrix
    uint32_t stateFlags1;
    uint32_t stateFlags2;
    // The tether word: 0x40 tethered (its whip rope is drawn), 0x80 holds the
    // whip end, 0x100/0x200 a character/object at the other end; 0x2 slowed
    // by water, 0x4 a tether request.
    uint32_t tetherFlags;
    uint8_t randomBytes[4];  // drawn by a reset
    uint8_t healthLevel;     // 4 after a reset
    uint8_t vehicleStart;
    int16_t powerUpKind;
    int8_t partyOrder;
    void* rideLinks[2];  // the ride block: its links, index (255 none) and body
    uint8_t rideIndex;
    Character* rideBody;  // the last field of the transient block

    // ---- 7. Control, movement and sizes ----
    uint32_t nameFlags;      // bit 0: its name comes from its own type
    QoView* view;            // the camera view that steers it
    float controlValues[2];  // three control values that a pause resets: two values
    float controlScale;      // and the control scale (1.0 after a pause)
    uint32_t moveFlags1;
    uint32_t moveFlags2;
    uint32_t moveFlags3;
    uint32_t moveFlags4;
    uint32_t moveFlags5;
    uint32_t controlFlags;       // bits 5 to 7: the control mode
    uint32_t abilityFlags[3];    // the special-move veto and throw bits, the block mask
    uint32_t hitImmunity;        // the hit-immunity override
    GameObject* aiActionTarget;  // the AI action request: target, kind, parameter, time
    uint8_t aiActionKind;
    uint8_t aiActionParam;
    float aiActionTime;
    QoVec wantedVel;  // the velocity asked for this frame
    QoVec groundNormal;
    QoVec waterNormal;
    QoVec dir;  // the facing as a unit vector
    float bottomOffset;
    float topOffset;
    float sizeFactor;
    float baseRadius;
    float heightRatio;
    float typeSizes[3];  // copied from the type
    float drawScale;
    float untargetableTime;
    float heightValue;  // kGameObjectNoGround none
    float flickerTime;
    float cameraDistance;
    float walkSpeedOverride;  // 1e9: the type's speed
    float runSpeedOverride;
    float cloakBlend;  // 0 to 1
    uint16_t groundTilt[2];
    uint16_t targetTilt[2];
    uint16_t vehicleTilt[2];
    int16_t typeIndex;  // the character's type id (0 to 499)
    int16_t zoneIndex;
    int32_t terrainObject;  // -1 none
    Entity* entity;         // the physics entity handle; EntityNone() when none
    uint16_t safeYaw;       // the yaw saved at the safe point
    uint8_t landingByte;
    uint8_t ridingByte;
    uint8_t maxHealth;
    uint8_t health;
    int32_t pathIndex;  // -1 none
    int16_t torpedoBoltOverride;
    QoVec recordedPos;     // the last placed position
    float measuredVSpeed;  // the measured vertical speed
    int16_t idleAnimId;    // the anim of standing still
    int32_t reflectPlaneId;
    uint8_t reflectVisible;
    // Movement, jumps, drawing and status.
    uint32_t contactFlags;  // kCharContact... bits (game/characters/CharContacts.h)
    int32_t standBody;      // the physics body stood on, -1 none
    int32_t groundBody;     // the body under the feet found by the ground probe, -1 none
    uint16_t bodyTouching;
    uint8_t contactValid;     // 1 when its collision touched a surface in the last step
    uint32_t lastContact[8];  // the contact record kept from the last step (with its normal)
    float impactSpeed;
    float steepTime;
    float layerHeight;  // the top of the layer, kGameObjectNoGround none
    uint8_t underWater;
    uint8_t atWaterSurface;
    uint8_t drawnLastFrame;
    float burnCooldown;
    float burnRecent;
    float flattenTime;
    float stompTime;       // after flattening someone: seconds before its flat victim may pop up
    int8_t flattenerSlot;  // while flat: the player slot of the one that flattened it
    // A body drawn in segments: how many, and each segment's heading and
    // second angle (a turn about turns them with the body).
    uint8_t segmentCount;
    uint16_t segmentAngles[kCharSegmentsMax][2];
    // kCharProtectHold... bits: while held, its protection time does not make
    // it invulnerable, and losing a heart flashes it.
    uint8_t protectHold;
    // The action pose a turn about resets: two bits, a blend, three angles.
    uint32_t turnPoseBits;
    float turnPoseBlend;
    int16_t turnPoseAngles[3];
    float koAmount;  // exactly 1.0 while knocked out
    float chainTime;
    float jumpGraceTime;
    float flipWindow;
    float fallTime;
    uint8_t hoverState;  // 1 start, 2 hovering, 3 ended
    float hoverTime;
    float hoverWait;
    float arcFactor;        // the height factor of the current big jump's arc
    uint8_t locatorsPosed;  // 1 once the pose pass has filled locators
    uint32_t layerMask;     // the model layers the instance is drawn with
    void* heldItem;         // the item record it holds
    int32_t freezeKind;     // the id of what froze it

    // ---- 8. Animation and model ----
    CharAnimPlayer anim;  // the main anim player
    CharModel* model;     // the character model; null for none
    const CharTypeInfo* type;
    uint16_t heading2;  // the drawn heading, the one the renderer uses
    QoVec vel;          // the velocity of this frame
    QoVec prevVel;
    QoVec centre;   // the centre of the body
    QoVec prevPos;  // the position before this frame's move
    QoVec prevCentre;
    float mass;  // shares the velocity exchange of a bump
    float scale;
    float halfHeight;  // half the body's height (contacts scale dy by it)
    float height;
    QoMtx world;
    QoMtx shadowMtx;
    QoMtx reflectMtx;
    QoVec topPoint;
    QoVec bottomPoint;
    QoVec feetPoint;
    QoVec lastSafePos;
    QoVec lastTestedPos;
    QoVec secondarySafePos;
    float collisionRadius;
    float collisionHalfHeight;
    uint64_t aiTeamMask;
    float groundY;  // the ground below it; kGameObjectNoGround for none
    float surfaceHeight;
    float waterHeight;  // the water surface over it; kGameObjectNoGround none
    float chargeMeter;
    uint16_t pitch;
    uint16_t roll;
    uint8_t layerKind;    // row of the layer table, 0xFF none
    uint8_t surfaceType;  // row of the surface table (picks its ripple effect)
    uint8_t firstFrame;   // set on the frame after placement
    uint8_t status;
    GameObjectDamageStage damageStages[8];
    float surfaceTimer;

    // ---- 9. Tail ----
    Character* body;   // its physics character body
    GameObject* self;  // the record itself, the body's user data
    int32_t selfKind;  // kGameObjectUserCharacter beside self: what the user data is
    SoundHandle loopSounds[2];
    void* spawnRecord;
    void* customiserEditor;
    CharAnimPlayer extraInsts[3];  // worn, held and second held

    // ---- Game flow and framework (subsystem 13) ----
    uint32_t charFlags3;   // the third flag word
    uint32_t renderFlags;  // the render flag word
    int32_t probeOption;   // the option word the character's ground probes pass
    // Party flags: bit 0 the record's attachments are released at a level
    // end; bits 5 and 6 the player slot bits.
    uint8_t partyFlags;
    int32_t carriedCoins;    // banked into the save data at some level ends
    void* control;           // the controller record; null for none
    CharInst* charInst;      // the character instance; null for none
    uint8_t reflectEnabled;  // a mirrored copy is drawn (water reflection)
    uint8_t reflectAxis;     // the axis the copy mirrors on
    float reflectHeight;     // the mirror's height; 2000000.0 when none
    GameObject* linked;      // a character it is linked to, or null
    uint8_t mark;            // a per-frame mark byte, cleared for all characters at once
    int32_t routeArea;       // the area it stands in for route costs, -1 unknown
    uint8_t routeAllowed;    // route costs apply to it
    uint8_t routeState;      // two state bits (0x1, 0x2) that pick a route cost
    // Standing on a level platform: the flag, the platform's index in the
    // level's platform records (-1 none) and the character's yaw relative to
    // the platform, which the stick turns with it.
    uint8_t onPlatform;
    int32_t platformIndex;
    uint16_t platformYawOffset;
    float collisionHeight;  // the height of its collision body
    // Its control script: the script lock (no control script starts while
    // set), the control-script bit and the two script state words; and its
    // variant list (null: none).
    uint8_t scriptLock;
    uint8_t controlScript;
    int32_t scriptStates[2];
    CharVariantList* variants;
    // How `linked` is linked: kGameObjectLinkMount when the character rides
    // `linked` as its mount.
    uint8_t linkKind;
    // Bit 0: the partner link is on.
    uint8_t linkFlags;
    // Seconds left of invulnerability, of the level-start grace and of
    // being hidden (blinking).
    float invulnerableTime;
    float graceTime;
    float hideTime;
    // Its state block; seconds spent in its current state, and the running
    // state's own countdown timer.
    CharAnimCtrl stateBlock;
    float stateTime;
    float stateTimer;
    // The action flag word (kCharAction... bits).
    uint32_t actionFlags;

    // ---- Abilities and actions (subsystem 19) ----
    // ---- Interactions and combat (subsystem 20) ----
    // ---- Gizmo kinds (subsystems 21 to 24) ----
    // ---- AI script actions (subsystem 25) ----
    // What the game's conditions read of the character (set by the actions,
    // abilities and interactions that own them).
    float offScreenTime;     // seconds it has been off screen
    float threatTime;        // positive while it counts as a threat to its foes
    float weaponPickupTime;  // positive just after it picked up a weapon
    float burnTime;          // non-zero while it burns
    uint32_t attackFlags;    // bit 4: its attack has a victim
    QoVec storedPos;         // the position the "StorePos" action kept
    GameObject* greeter;     // the character greeting it this frame, null none
    uint8_t greetable;       // set: players may greet it (game/gizmokinds/CharGreet.h)
    // Wardrobes (game/gizmokinds/hats/HatMachine.h): it may step into one;
    // the AI's use request (word 2 with a set argument uses the wardrobe
    // offered); the pull factor that draws it to the use point; the costume
    // whose hat special it wears (null none) and the seconds it has worn its hat.
    uint8_t usable;
    int32_t controlRequest;
    int32_t controlRequestArg;
    float pullFactor;
    const CharTypeData* hat;
    float hatTimer;
    void* deflectRecord;        // what it is deflecting now, null none
    GameObject* coupledObject;  // the object coupled to it, null none
    GIZMO* myGizmo;             // the gizmo of its own ("MyGizmo"), null none
    float animSpeedMul;         // its anims' speed factor (1 from its creation)
    // ---- Sounds (game/interactions/GameSfx.h) ----
    SoundHandle engineSound;  // the engine loop and siren
    SoundHandle punchSound;
    SoundHandle hurtSound;
    float engineLevel;  // the engine's level 0 to 1, seeking the throttle
    int16_t voiceSfx;   // a game sound that replaces its attack voice, -1 none
    uint8_t bossFlag;   // set by the level script: its voices are always heard
    // ---- Vehicles (subsystem 31) ----
    // The fourth flag word: 0x2000000 projectiles pass its vehicle by,
    // 0x4000000 it comes back after its death.
    uint32_t charFlags4;
    int32_t lives;           // lives left of a vehicle that comes back
    float stillTime;         // seconds its AI rider has throttled without moving
    uint8_t playsRecording;  // a bookend recording moves it (its vehicle is played back)
    // ---- Bosses, cutscenes and creatures (subsystems 32, 33) ----
    // ---- Gameplay objects and level builder (subsystems 34, 35) ----

    // ---- Level start and hazards ----
    uint8_t dying;              // its death has begun
    uint8_t shielded;           // a shield protects it while it is active
    uint8_t hazardKilled;       // a hazard region killed it this frame
    int32_t firstStateWord;     // the first state word; a restart may re-arm it to 4
    struct CharColour* colour;  // its colour record; null for none

    // ---- Camera focus and see-through ----
    float moveTimer;           // seconds of drift movement left (drift levels), 0 none
    QoVec heldPosition;        // where it is held while doomed
    float aim;                 // how far it aims (0 to 1)
    uint8_t hasWantedHeading;  // targetHeading is a heading it wants
    float modelHeight;         // its model's height before the type's scale
    int32_t shadowIndex;       // its shadow slot, 0 none
    float fadeValue;           // its fade-out (types with flag 0x40)
    float seeThroughTimer;     // seconds the hidden-now bit has kept its value (to 0.3)
    float seeThroughAmount;    // 0 drawn plainly to 1 drawn through walls
    int32_t blinkAlpha;        // the alpha hook's blink alpha (128); the renderer clears it
    float outlineAlpha;        // the alpha hook's outline alpha; the renderer clears it

    // ---- Trigger payloads and contacts ----
    uint8_t groundContact;  // non-zero while on the ground; bit 0x02 read by trigger conditions
    uint8_t stateBytes[2];  // the two state bytes trigger conditions test
    float moveVelocity[2];  // the horizontal velocity (x, z) handed to the movement code
    float speedXZ;          // horizontal speed
    float speed;            // total speed
    float reachRadius;      // how far it perceives others (awareness)
    uint64_t contactMask;   // the contact bits of the characters it touches

    // ---- Super-carry ----
    uint32_t carryFlags;          // kCarryFlag... bits of the carry actions
    Entity* groundEntity;         // the body it stands on; null or EntityNone() for none
    void* interaction;            // its shown interaction target; null none
    int32_t interactionKind;      // the target's kind, a row of InteractTargetKinds (GlowTargets.h)
    int32_t interactionCurrent;   // its current interaction; 0 none (Char_IsNotBusy)
    int32_t interactionWords[2];  // two more words of the target block (reset to 0)
    float interactionReach;       // the target block's reach (InteractTarget_Reset: 0.2)
    int32_t interactionLastWord;  // the block's last word (reset to 0)

    // ---- Pause and menus ----

    // ---- Remote-control links ----
    uint8_t controlsInverted;  // inverted controls: a remote control's analog drive is negated

    // ---- Character game helpers ----
    uint8_t cursorSteering;                  // its stick steered its cursor this frame
    struct CharCustomiserBlock* customiser;  // its customiser block; null none
    uint8_t customiserFlags;                 // kCharCustomiserBits: owned by its customiser block

    // ---- Game rules ----
    uint8_t busyAnimLayers;  // bit n: animation layer n plays an animation

    // ---- Rule helpers ----
    void* heldObject;       // the object it holds, null none
    float stateLength;      // the running state's length in seconds
    uint8_t stateMode;      // the running state's anim-control mode
    int8_t animUpgrades;    // upgrades of anim 508 it may make; none at 0 or less
    uint32_t effectFlags;   // kCharEffect... bits
    float flashTimer;       // seconds into the flash cycle while kCharEffectFlash is set
    uint8_t speedModes[2];  // its two speed modes

    // ---- Item hooks ----
    uint32_t interactionBits;  // its item interaction word, tested against a carried item's mask

    // ---- Thrown parts ----
    uint8_t collisionBits;            // its collision byte; 0x20: loose parts pass it by
    uint8_t team;                     // its team (parts may spare their own team)
    uint8_t carryCount;               // the collectables it carries
    uint8_t carryLimit;               // and how many it may carry
    struct CharPartStack* partStack;  // a carrier's stack (CharPartSeams.h); null none
    QoVec pushVelocity;               // the push it is given (hits add to x and z)
    float lean[2];                    // its lean vector (x, z)

    // ---- Extras shop ----

    // ---- Scream ----
    float screamTime;        // seconds since the scream began (held while forced)
    float screamLength;      // seconds the scream may last; 0: while the button is held
    float screamHold;        // seconds left before the scream ends unless the button keeps it
    int16_t screamAnim;      // the scream animation this frame
    int16_t screamBaseAnim;  // the scream animation chosen at its start
    uint8_t screamAnimMode;  // 2: the long scream animation, 1: the default one
    uint8_t removing;        // non-zero while it is being removed
    uint8_t shown;           // non-zero while it is shown
    uint8_t handOver;        // the hand-over byte; 255 for none
    uint32_t bodyFlags;      // its body flag word; bit 0 tested by the bats
    uint8_t hitExclusion;    // bit 1: hits pass it by
    GameObject* attachedTo;  // the character whose locator it is fixed to; null none
    int32_t attachMode;      // how: 1 a kart driver, whose matrix is not aligned

    // ---- Vehicle manager and displays ----

    // ---- Drink effects and lessons ----
    struct Mixture* effectSource;  // the mixture whose drink effect runs; null none
    float effectTime;              // seconds left of the drink effect (1e9: no end)
    uint8_t reactionKind;          // the short reaction running; 255 none
    float reactionTimer;           // seconds left of the reaction
    uint8_t changeFlags;           // bits 0x20 and 0x40: it carries a change
    float hitTime;                 // seconds left of the hit it is taking; 0 none
    uint8_t hitSwitch;             // set while it is being hit
    float floatCounter;            // seconds it has floated, up to the state's length
    GameObject* spawnedCreature;   // the creature its spell spawned; null none
    GameObject* creatureOwner;     // the character a spawned creature belongs to; null none

    // ---- Player slots ----
    uint8_t savedFlag;                   // the saved-flag byte a saved party keeps
    uint8_t doorBlock;                   // bit 0: it bounces off the doors it walks into
    float partyTimer;                    // the timer a saved party carries over
    struct CharCounterRecord* counters;  // its counter record; null none
    const CharTypeInfo* vehicleType;     // the vehicle type record; null none

    // ---- Placement and geometry ----
    QoVec moveStartPos;      // the position at the start of the current movement step
    uint32_t frameFlags;     // bit 10: the geometry keeps prevVel's own y
    CharAIRecord* aiRecord;  // points at ai once the character is created
    // Riding: the riding-mode byte (non-zero while carried or mounted through
    // locators) and the mounted-locator flag byte (the mount weight is
    // mountWeight).
    uint8_t ridingMode;
    uint8_t mountedLocator;
    // Ground and surface: the previous layer kind, a third surface byte, two
    // marker bytes and the tilt mode (2 follows the ground).
    uint8_t prevLayerKind;
    uint8_t layerKind3;
    uint8_t surfaceMarkers[2];
    uint8_t tiltMode;
    // A physics-driven character (bit 12 of controlFlags) is flagged by a
    // warp in bit 0 of pendingFlags instead of switching its collisions off
    // for collisionOffTime seconds.
    uint8_t pendingFlags;
    float collisionOffTime;
    // Created: the creation counter and byte (1), the animation block (none)
    // and the relation mask (bit spawnSlot).
    uint8_t createCount;
    uint8_t createByte;
    void* animBlock;
    uint64_t relationMask;
    // The status word (AI slot in bits 17 to 19, AI-held bit 26) with the
    // held byte.
    uint32_t statusWord;
    uint8_t aiHeld;
    // Vehicle damage: the current layer-on and layer-off words (the stages
    // are damageStages, the armour bit is bit 2 of status).
    uint32_t damageLayersOn;
    uint32_t damageLayersOff;
    // The charge meter's request byte and the byte a spend returns.
    uint8_t chargeRequest;
    uint8_t chargeSpend;

    // ---- Ground probe and sliding ----
    uint8_t groundKind;           // kGroundKindNone or kGroundKindGround below it (CharGround.h)
    uint8_t rawSurface;           // the surface byte of the last probe as found
    float volumeHeight2;          // the second volume's height, kGameObjectNoGround none
    float ceilingHeight;          // the ceiling over it, kGameObjectNoGround none
    uint16_t groundSlope[2];      // the ground's slope angles about X and Z
    uint16_t prevGroundSlope[2];  // and as they were set before
    uint16_t waterSlope[2];       // the water surface's slope angles about X and Z
    uint16_t prevWaterSlope[2];   // and as they were set before
    QoVec slideDir;               // the slide's direction (the slippy surface's normal)
    QoVec slideVel;               // the horizontal velocity the slide keeps on flat ground
    float slideTimer;             // seconds the slide lasts without a slippy surface
    uint32_t slideWord2;          // the slide's second word
    // ---- Ground tilt and safe ground ----
    float safeOffTime;          // seconds off safe ground in a kill layer, 0 on safe ground
    float safeLeaveHeight;      // its height when it last left safe ground
    QoVec playerSafePos;        // the safe position kept for player slots 0 and 1
    float playerSafeDelay;      // while above 0 the player safe position stays where it is
    int32_t safeGroundId2;      // the second id word the safe-ground test compares
    uint8_t safeModeByte;       // bit 2: safe ground counts on builder-built levels too
    uint8_t keepVehicleOnSafe;  // non-zero: a safe point does not release it from its vehicle
    // ---- Customiser editor ----
    // ---- Look-at, joint modifiers and move anims ----
    QoVec* lookTarget;      // the position looked at; null none
    QoVec lookPos;          // the target's position as last read
    float lookTime;         // seconds the look has left
    float lookDuration;     // the look's random part
    int8_t lookPriority;    // a lower priority does not replace the look
    uint8_t jointModCount;  // modifiers filled this frame (0 to 3); the update clears it
    CharJointMod jointMods[kCharJointMods];
    int16_t moveAnims[kMoveAnimSlots];            // kMoveAnim... slots, -1 none
    int16_t moveSpeedAnims[kMoveAnimSpeedSlots];  // derived: idle, tiptoe, walk, run
    int16_t moveTurnAnims[2];                     // derived: turn left and right
    int16_t savedIdleAnim;                        // the idle a one-shot puts back
    uint8_t idleOneShot;                          // move-anim choices left that use savedIdleAnim
    int16_t specialIdleAnim;  // the timed special idle (stateFlags1 0x10), -1 none
    float specialIdleTimer;   // seconds before it is switched in
    // ---- Resets, body and health ----
    uint32_t appearFlags;  // the appearance word of the movement block (kCharAppear... bits)
    uint32_t tailFlags;    // the flag word at the record's end; a type reset clears bit 0
    uint8_t bodyState;     // kCharBodyReady and kCharBodySlotUsed
    uint32_t stateWord;    // the word after the context record (0 after Char_ResetState)
    uint8_t stateMarker;   // the byte after it (255 after Char_ResetState)
    float effectTimer;     // the effect block: its timer, its limit and two values
    float effectLimit;
    float effectValues[2];
    uint8_t randomSide;         // 1 or 0, drawn by Char_ResetState
    int16_t carryAnim;          // the carry anim, 0 none
    int16_t animSlots[4];       // anim slots, -1 none
    float actionTimers[9];      // the action timers Char_ResetState clears
    float abilityTimers[2];     // the two ability timers
    void* abilityLinks[2];      // the ability links
    void* carrySlots[4][2];     // the carried-object slots: four pairs
    uint8_t carrySlotBytes[4];  // and their slot bytes, 255 none
    void* holdBlock;            // the hold block
    void* pathFollower2;        // the secondary path follower
    float fallHeight;           // the fall-height timer, kGameObjectNoGround none
    int16_t slotIndices[4];     // slot indices, -1 none
    uint16_t randomPick;        // 80 or 38, drawn by Char_ClearAbilityState
    float stepTimer;
    int32_t motionCounters[3];  // three counters a motion reset clears
    float spareFloat;
    float motionTimer;        // the last timer a motion reset clears
    uint8_t prevOnGround;     // onGround of the frame before
    float scaleFactor;        // 1.0 after a type reset
    float stepScale;          // 1.0 after a type reset
    uint32_t pendingHits[2];  // two pending-hit words
    void* carryLinks[2];
    uint32_t grabWords[2];
    uint32_t hitHistory[4];
    int32_t hitCount;
    QoVec knockBack;         // the knock-back vector
    float moveTimers[4];     // timers a type reset clears
    float moveDistances[2];  // two distances, 1e9 none
    uint8_t byteFlags[3];    // three byte flags a type reset clears
    float rideTimer;
    // ---- Respawn and activation ----
    uint8_t landingByte2;    // the second landing byte a respawn clears (with landingByte)
    float landingValues[2];  // the remaining landing values a respawn clears
    float speedFactor;       // 1.0 after a respawn
    float respawnTimers[2];  // two timers a respawn clears
    float prevGroundY;       // the previous ground height, kGameObjectNoGround none
    uint8_t stunByte;        // cleared by a respawn
    // ---- Type assignment and appearance ----
    uint8_t layerChoice;  // which of the suit's five layer masks is drawn (0 to 4)
    float stepValue;      // the step value, 0.5 after a type is set
    // The one-frame push on the ground plane (x and z: a blade's shove, a
    // disorientation's drift, a contact or push-out, the keep-on-screen
    // push): the on-foot and vehicle controls take it as the velocity of
    // the frame (Char_TakeImpulse); the movement step clears what is left.
    QoVec forcedMove;
    int16_t weapons[4];  // the weapon block: bolt, held bolt, torpedo and weapon model
    // ---- Creation and type swap ----
    int32_t heldItemType;                 // the type of item it starts with, -1 none
    int32_t labelValue;                   // the number label value (kept with the saved party)
    struct PlayerSlotRecord* slotRecord;  // its player slot's status record, null none
    struct PlayerRecord* playerRecord;    // its slot's record of the player list, null none
    void* perPlayerBlocks[3];             // the per-player blocks of slots 0 and 1
    void* twoPlayerHalf;                  // its half of the game's two-player block, null none
    uint32_t playerMoveWords[2];  // two movement words that belong to the player (kept by a swap)
    uint32_t swapMoveWords[2];    // two movement words a swap clears
    uint8_t shieldHits;           // shield hit points from the type
    float statusDisplayTime;      // seconds the player-status display shows (HUD)
    float rateValue;              // a rate value, the game's default 1.0
    float weaponOut;              // 1.0 with the weapon out, else 0
    int32_t lastContactId;        // -1 none
    QoVec homePoints[2];          // the two home points
    QoVec fallAnchor;             // where a fall is measured from
    CarriedItem* usableItem;      // the usable it remembers holding, null none
    // ---- Movement input and path movement ----
    PathFollower* pathFollower;  // the follower of a character on a path; null none
    QoVec sideSlide;             // the side-slide offset from the path
    float sideSlideSpeed;        // and its speed (units per second)
    float pushedTime;            // seconds the screen edges have pushed it this time
    float moveTime;              // seconds its stick has been held without a break
    uint16_t prevHeading;        // heading at the start of the frame
    uint8_t matrixMode;          // body orientation: 2 aligned (while controlled), 0 upright
    // ---- Co-op drop-in (DropInOut.h) ----
    // The controller its player joined with (null none; it stays with the
    // character when its player drops out quietly) and its join block,
    // zeroed at each join (null none).
    struct QoPad* joinPad;
    uint8_t* joinBlock;
    // ---- Anim update and idle anims ----
    int16_t animPrevious;    // the main anim player's anim before this frame's update
    int16_t anim2Previous;   // the secondary anim player's anim before this frame's update
    int16_t idleAnimLast;    // idleAnim as the idle update left it last frame
    int16_t aiAnimRequest;   // the anim the AI asks for, -1 none (900: its second request)
    int16_t aiAnimRequest2;  // the AI's second anim request
    // ---- Special moves ----
    int8_t specialMove;          // the move it plays (SpecialMoves_Table index), -1 none
    GameObject* specialPartner;  // the other character of the move, null none
    int16_t specialAction;       // the action it plays in the move
    uint8_t specialChain;        // the chain counter, 255 none
    int8_t specialPhase;         // the move's phase, -1 none
    uint32_t specialFlags;       // kSpecialState... bits (PairMoveChoice.h)
    QoVec specialHoldStart;      // the attacker's position at the start
    QoVec specialVictimPlace;    // on the victim: its place relative to the attacker
    QoVec specialAttackerStart;  // on the victim: the attacker's start position
    float specialDisarmTimer;    // on the victim: seconds to the disarm frame, 0 none
    float specialThrowTimer;     // on the victim: seconds to the throw frame, 0 none
    float specialBreakoutDelay;  // seconds before the breakout may happen
    float waggleMeter;           // the victim's struggle meter (0 to 1)
    uint8_t waggleCount;         // the victim's counted struggles
    void* specialObstacle;       // on the attacker: the obstacle its victim is pinned against
    // ---- Special move play ----
    uint16_t smTurnYaw;       // the attacker's yaw at the start of its turning window
    uint16_t smYawCopy;       // the victim's copy of its attacker's yaw
    QoVec smPosCopy;          // the attacker's current position copy
    QoVec smAttackerPos;      // the victim's copy of its attacker's position
    float smTargetHold;       // seconds the special button has been held while aiming
    float smCursor[2];        // the aiming cursor on screen (-0.85 to 0.85)
    float smCursorVel[2];     // and its velocity
    float smTargetLock;       // seconds a lost target stays remembered
    QoVec smTargetPos;        // the remembered target's position (ctx.rememberedTarget)
    uint32_t smTargetFlags;   // the remembered gizmo target's flags
    uint8_t smTargetFar;      // the remembered target is far (16 or more squared)
    uint8_t smTargeting;      // the cursor shows: the hold reached the targeting start
    uint8_t smThrown;         // a thrown victim, flying to smThrowPoint
    int8_t smThrowSlot;       // a thrown victim's attacker's player slot, -1 none
    QoVec smThrowStart;       // where a thrown victim's throw started
    QoVec smThrowPoint;       // where a thrown victim lands
    uint8_t smFollowUp;       // the attacker's follow-up request: 1 attack, 2 special, 0 none
    int16_t smBreakoutValue;  // the action's breakout value, copied at its breakout frame
    // ---- Movement step ----
    float mudSenseTime;      // seconds the hazard-nearby sense stays up (0.75 after mud is sensed)
    float teeterTime;        // seconds the teeter stays up (0.75 after a drop is found ahead)
    float safeGroundHeight;  // the height of solid ground under it, kGameObjectNoGround not set
    uint8_t safeGroundMode;  // how safeGroundHeight was found (2: the solid-ground probe)
    const QoVec* safePoint;  // the record holding the point it jumps back to; null none
    Entity* ownBodies[2];    // its two own physics bodies (null or EntityNone() none)
    uint16_t stickHeading;   // the heading the stick asks for
    uint8_t hitAirPhase;     // non-zero while it is in the air phase of a hit
    uint8_t groundHint;      // set while the level's terrain under it is of kind 13
    uint8_t ladderBytes[4];  // the ladder bytes a move clears
    // ---- Jumps, landings and glides ----
    uint16_t jumpRefHeading;  // the control routine's reference heading (the flip's turn test)
    uint8_t scriptHold;       // the script hold value: no jump starts while set
    float noJumpTimer;        // seconds before a jump may start again
    GameObject* jumpedOff;    // the character this one jumped off, null none
    uint8_t slamDebrisId;     // the debris id of the current slam landing
    void* trailRecord;        // the glide trail record, null none
    int32_t trailSlots[2];    // the glide trail's two locators, -1 none
    float jumpSpare;          // the jump's spare value (a forced jump clears it)
    float trampolineApex;     // the apex of a trampoline bounce with jump held
    float lungeSpeed;         // the lunge's forward speed
    uint8_t lungeMode;        // the lunge's target-search value (1, 0x11; | 2 with the whip out)
    float swimTimer;          // seconds of the swim stroke; a hover jump waits for it
    float shootTimer;         // seconds before the character may shoot again
    float debrisCarry;        // the fraction of a slam debris piece carried to the next frame
    float burstCarry;         // the same for the slam's debris burst
    // ---- Sock zones ----
    float sockRefHeight;  // the height a vertical-band sock pulls the character to
    uint8_t sockState;    // 4: the vertical band leaves the character alone
    // ---- Matrices and drawing ----
    QoVec pivotOffset;       // added to the rotation matrix's translation before it turns
    QoVec posOffset;         // added to the base point
    QoMtx overrideMtx;       // the matrix of matrix modes 4 and 5 and the stored rotation
    float reflectFade;       // mirrored copies while the level's limit is above it
    float revealTimer;       // an inactive character is placed only once it has run out
    float shadowFadeOut[2];  // its blob shadow's two fade factors are 1 - these (0: plain)
    uint8_t skipCounter;     // frames to skip before the character is placed again
    uint8_t alignedObject;   // CharAligned_Objects index its rotation follows, 0 none
    uint8_t effectByte;      // the effect blob shows at 1.0 while effectTimer runs
    uint16_t headAngle;      // the head model's turn about Y
    float headModelSize;     // the head model's scale (1: the locator's own scale undone)
    float partsValue;        // the base size of the random parts
    float flickerValues[2];  // the flicker that anim triggers drive (pulse, period)
    QoVec boundCentre;       // the instance's bounding sphere for the next frame's culling
    float boundRadius;
    // ---- Draw pass and aim targets ----
    // Searches: the targetable bit (range searches and some bolts choose only
    // characters with it) and the targetable byte (the aim search's
    // targetable-only test). The no-target marker is bit 5 of `status`.
    uint8_t targetableBit;
    uint8_t targetableByte;
    // Drawing: the four attached-effect slots (a timer and an effect handle,
    // -1 none), the aim-target record's point, radius and sub-kind (its
    // pointer and kind are aimTarget and aimTargetKind), the frozen-flag byte,
    // the ice's size while frozen and the hold flag that keeps the carried
    // character from being drawn.
    float effectSlotTimers[4];
    int32_t effectSlotHandles[4];
    QoVec aimPoint;
    float aimRadius;
    uint8_t aimSubKind;
    uint8_t frozenFlag;
    float iceSize;
    uint8_t holdsRider;
    uint8_t freezeImmune;  // 0x1: freezing shots do nothing to it
    // ---- Power-ups and queries ----
    float timedStateTimers[3];  // the three timed states of stateFlags2 (CharAsk.h)
    // ---- Idle pose, held items, barrels and cloaking ----
    uint32_t poseFlags;     // kPoseFlagIdle (CharStance.h): in the idle pose
    uint8_t poseState;      // the state the stand choice reads (0, 1, 6, 7, 9 may idle)
    uint8_t overrideCount;  // above 0: overrideAnim is the idle pose's anim
    int16_t overrideAnim;
    uint8_t idleGate[2];  // the idle timer runs while [0] is 0 and bit 0 of [1] is set
    float standLimit;     // with no idle delay: a base anim shorter than this idles at once
    void* pendingUsable;  // the usable record just taken (a barrel), null none
    uint8_t useOwnPoint;  // a barrel is got into at its own point
    int16_t requestId;    // the request id a finished cloak-off leaves
    // ---- Torpedoes ----
    uint8_t torpedoFiring;  // the second firing-request bit (bit 0), set by a launch request
    // ---- Carried items (game/gizmos/WareTote.h) ----
    // The carry pool, the records in use in pick-up order and the free ones
    // (carryReady: the pool has been put on the free list), the current held
    // record and the record to hold again after an interaction. Mask A is
    // capabilityMask, mask B capabilityMask2.
    CarriedItem carryPool[kCarriedItemPool];
    CarriedItem* carriedHead;
    CarriedItem* carriedTail;
    CarriedItem* carryFree;
    uint8_t carryReady;
    CarriedItem* carryCurrent;
    CarriedItem* carrySaved;
    uint16_t carriedPlugIds;    // OR of every carried item's plug ids
    uint16_t throwablePlugIds;  // the same for items whose type throws
    uint64_t thrownThisFrame;   // bit n: an owned item of type index n was thrown this frame
    uint16_t dropSeed;          // the angle sequence of Char_DropItemNear
    // The item interaction (game/gizmos/WareDeeds.h): its kind, its target
    // (a carry record or an item), the throw or strike targets, the second
    // target (a plug or a receiving gizmo), the starter's parameter, the
    // animation, the timer, the point to stand at, the interaction flag word,
    // the item timer, the item-button bits and the pending pick-up item.
    uint8_t itemKind;
    void* itemTarget;
    GameObject* itemTargetChar;
    void* itemTargetBlowUp;
    void* itemTargetGizmo;
    void* itemTargetPlug;
    void* itemSecondTarget;
    uint8_t itemParam;
    int16_t itemAnim;
    float itemTimer;
    QoVec itemPoint;
    uint32_t itemFlagWord;
    float itemPickupTimer;
    uint8_t itemButtons;
    void* pendingPickUp;
    uint8_t pendingItemCode;
    // The aim (game/gizmos/WareToss.h): the range bits of the aim result
    // (aimTarget and aimTargetKind hold the target and its kind), the aim
    // timer and the remembered target's time and range bits.
    uint8_t aimRangeBits;
    float aimTimer;
    float aimRememberTime;
    uint8_t aimRememberBits;
    // The target object a bolt search handed over (Char_SetAimTarget): its
    // point and second vector, and the object (null none).
    QoVec aimTargetPoint;
    QoVec aimTargetVector;
    void* aimTargetObject;
    // The interaction target set this frame and its kind (GlowTargets.h);
    // `interaction` and `interactionKind` are the pair shown.
    void* interactFrameTarget;
    int32_t interactFrameKind;
    // What the carrying code reads of the character beyond the above: the
    // item-use word (negative: it may carry no items), the fight word (style
    // bits 0-2, kCharFight* bits), the fight animation base, the two fight
    // speed bytes and the definition's default fight speed, the sword-fight
    // word, its own bolt override (0 none) and the kCharItem* bits.
    int32_t itemUseWord;
    uint32_t fightWord;
    int16_t fightAnimBase;
    uint8_t fightSpeed[2];
    uint8_t fightSpeedDefault;
    uint8_t swordFight;
    int8_t boltOverride;
    uint8_t itemCharBits;
    // The aim word (kCharAim* in game/gizmos/WareToss.h: no aiming, aim lock,
    // no blocked-line test, aiming started) and the side flags: characters
    // whose side bits (0x10001) differ are on opposite sides.
    uint32_t aimFlags;
    uint32_t sideFlags;
    // The item controls (game/gizmos/WareButtons.h): the character may use
    // items, its use input waits for the release (the second-input flag),
    // and it may use whips although its definition has the no-whip flag.
    uint8_t itemsFlag;
    uint8_t secondInput;
    uint8_t whipPermission;
    // Seconds the item button has been held (0 while it is up); the aim
    // update keeps it (game/gizmos/WareToss.h).
    float useButtonHold;
    // ---- Frame update: scheduling, timers and kill tests (CharTick.h) ----
    uint32_t scheduleFlags;  // kCharSchedule... bits
    float pendingTime;       // seconds since the character was last stepped
    QoVec simPosition;       // last simulated position of a reduced-rate creature
    QoVec screenPos;         // centre projected through the main camera
    QoVec startVelocity;     // velocity at the start of the party move step
    float climbSpeed;        // vertical speed a coasting creature keeps (units per second)
    float moveSpeed;         // speed after the party move step (vehicle areas and types)
    uint32_t statusFlags;    // kCharStatus... bits
    uint32_t controlFlags2;  // kCharControl2... bits
    uint32_t followFlags;    // kCharFollow... bits
    uint32_t areaFlags;      // kCharArea... bits (set by actions during a frame)
    uint32_t objectFlags;    // kCharObject... bits
    float protectTime;       // seconds of protection left
    float shieldTime;        // the shield flash timer
    float hitReactTime;      // two countdowns frozen while "Stunned"
    float recoverTime;
    float tagCooldown;   // 2.0 when tagged in, counting down
    float accelScale;    // factor on the horizontal easing rates
    float speedScale;    // factor on the camera sock's speed (1 after a reset)
    float fade;          // 0..1 visibility
    float fadeOverride;  // replaces fade; kCharNoFadeOverride none
    float deadTime;      // seconds since death
    float deadDuration;  // the death fade's length (0.5 or 0)
    float tailTimer;     // a countdown every character runs, present or not
    void (*controlOverride)(GameObject* character);  // replaces the control step, null none
    void* physicsObject;                             // the physics object attached to it, null none
    const uint8_t* spawnGroupFlags;   // its creature spawn group's flags (0x8 full rate), null none
    const uint32_t* triggerSetFlags;  // the AI trigger set a level action attached it to
                                      // (0x2 full rate), null none
    struct Purse* purse;              // its coin purse, null none
    void* frameContact;               // the contact of this frame, cleared after the move
    int16_t loopSfx;                  // engine sound played at the centre each frame, -1 none
    int16_t punchSfxOverride;         // game sound id its punches play instead, -1 none
    uint8_t deadKind;                 // 0 alive, 1 dying (fade), 2 killed outright
    uint8_t framesSinceEvent;         // counts frames to 255
    uint8_t framesAlive;              // counts frames alive to 255
    uint8_t typeKind;        // the type's kind byte (kCharTypeKindFlyingCraft plays the fly-by)
    uint8_t creatureFlags;   // kCharCreature... bits
    GameCamera* gameCamera;  // the camera of its view, chosen again every frame
    SockResult camBlock;     // the first sock picked for a party character
    uint8_t camBlockSet;     // camBlock holds a sock
    // ---- Marker icons and tags (CharTick.h) ----
    float markerLevel;     // 0..1 brightness of the marker icon
    uint8_t tagByte;       // kCharTagExcluded: never tagged (characters for sale)
    int8_t tagForcedSlot;  // the player slot + 1 the next cycle tag goes to, 0 none
    // A pending tag: kCharTagPending... bits, the seconds until it is taken
    // and the character it goes to.
    uint8_t tagPending;
    float tagPendingTimer;
    GameObject* tagPendingPartner;
    // Riding another character (its take-over partner is `rider`): the mount
    // it rode last, the mount it was thrown off, the mount the search found
    // this frame, its rider bits (kCharRider...), the prompt bit, a level
    // script's lock on taking it over, the role it has in coupledObject's
    // link (1 driving, 2 coupled) and the link's bits (kCharCoupling...), the
    // cooldowns and where it was last let go as a mount.
    GameObject* lastMount;
    GameObject* ejectedFrom;
    GameObject* foundMount;
    uint8_t riderFlags;
    uint8_t takeOverPrompt;
    uint8_t takeOverLock;
    uint8_t couplingFlags;
    int32_t coupledRole;
    float takeOverCooldown;     // 1 s after riding: no new take-over
    float mountSearchCooldown;  // no mount search while it runs
    float releaseCooldown;      // 0.25 s after a take-over starts: no getting off
    QoVec releasePos;
    uint16_t purchaseKey;    // the key of the purchase entry holding it, 0 none
    float distanceFade;      // 0..1 fade by the distance to the camera
    uint32_t pendingLayers;  // model layers to switch on at the next fade update
    uint32_t hiddenLayers;   // model layers kept off
    // ---- Character actions: the state the later character steps keep ----
    // AI senses, sight and spawning.
    int16_t aiOrder;    // AI order number and order flag bits (0x4000..0x200)
    uint8_t setNumber;  // its set number 1..32, 0 none
    // (Its nearest character and its opponent are its AI record's
    // nearestOpponent and opponent, with their distances.)
    GameObject* nearestCandidate;   // the nearest character found in the sight sweep running now
    float nearestCandidateDist;     // its distance
    GameObject* opponentCandidate;  // the opponent found in the sight sweep running now
    float opponentCandidateDist;    // its distance
    uint8_t groupIndex;             // its place in its spawn group
    struct CharSpawnGroup* spawnGroup;  // its creature spawn group (CharDeaths.h), null none
    float spawnWait;                    // seconds to its next spawn
    uint16_t sideViewYaw;               // yaw of the side-view axis
    uint64_t seenConfirmed;             // sightings the zone table confirmed
    uint64_t ignores;                   // characters not to target (rebuilt by every sweep)
    uint64_t sees;                      // characters it sees now
    GameObject* alertSource;            // the character an alert pointed it at
    float alertTime;                    // the alert's countdown
    int8_t teamFilter;                  // the team it answers to, -1 any
    float sightRange;                   // how far others can see it
    QoVec facingVector;                 // its view direction (x and z are read)
    GameObject* targetCharacter;        // a target a script set: overrides the sight sweep
    uint8_t touchKind;                  // its touch kind bits (others' kindFilter)
    // The AI frame's per-character state (CharAIFrame.h).
    uint8_t aiOrderHold;   // frames before the order timer runs
    float aiOrderTimer;    // seconds the attack order lasts, 1e9 for ever
    uint8_t attackOrder;   // the attack order it was given, 0 none
    uint8_t aiOrderHold2;  // a second hold counted down every frame
    uint8_t aiFrameOrder;  // an order for this frame only
    float attackWait;      // 2.0 while the AI sees the party, else 0
    uint8_t attackTurn;    // the party slot whose attack turn it holds, 255 none (AttackTurns.h)
    float switchTimer;     // the character switch's countdown
    int16_t switchType;    // the remembered switch state: type index, held item type (-1 none),
    int16_t switchItem;    // route byte and link kinds (switchKinds 0: nothing remembered)
    uint8_t switchRoute;
    uint32_t switchKinds;
    float hoverWingTimer;  // how long the stick kept to one side of the walk speed
    // The action block beyond ctx: what each state keeps of its action.
    float actionPhase;        // a phase 0..1 (Float; the super-carry turn rate)
    int32_t actionPhaseMark;  // the last even whole second of actionTimer a spin set was drawn at
    float struggleTime;       // the struggle hop timer while deactivated (0.5 s a press)
    float actionStartSpeed;   // the stick amount when a whip spin started
    GameObject* actionPartner2;    // a second partner slot the whip aim search clears
    void* actionGizmo;             // the gizmo target an attack chose
    int32_t actionGizmoPart;       // the part of that gizmo
    uint16_t actionStartYaw;       // yaw at the start of a combo turn
    int16_t actionTurnAngle;       // the body turn angle of a wall shuffle
    uint16_t whipSavedYaw;         // the facing a special-move strike saved
    int16_t actionBalloon;         // the level special that draws the balloon, -1 none
    uint8_t comboIndex;            // combo index 1..6
    uint8_t actionComboStep;       // the step of the combo running now
    uint8_t actionTurnDir;         // 1: the combo turn goes the negative way
    uint8_t actionKind;            // the action's kind (a strike's whip mode, 0 while it starts)
    uint8_t actionCount;           // presses counted while deactivated; the balloon's locator slot
    uint8_t zapCount;              // zaps the current action has dealt
    uint8_t lastAbility;           // the electric ability started last: 0 none, 1 zapper, 2 hand
    uint8_t whipAimMemoryBlocked;  // the blocked byte of the remembered whip target
    uint8_t whipMode;              // the whip mode 1..11 chosen at the start
    int8_t lastHitBySlot;          // player slot of the last attacker
    GameObject* lastAttacker;      // the character that hit it last
    // Interaction, threats and blocks.
    uint8_t interactBlocked;    // 1: the target is out of reach, 2: its line of sight is blocked
    void* threatObject;         // the nearest dangerous object within reach
    GameObject* threatCombo;    // a comboing character whose held item it can block
    GameObject* threatPunch;    // a punching character aiming at it
    GameObject* threatItem;     // a character aiming an item at it
    GameObject* threatWhip;     // a whipping character aiming at it
    GameObject* blockAttacker;  // the attacker a block waits on
    void* blockObject;          // the bolt a blocking or dodging character reacts to (per frame)
    int16_t lastDodgeAnim;      // the side of its last dodge ("left" 38 or "right" 80)
    uint8_t blockPartnerStep;   // the attacker's step a block remembers (0 ends the wait)
    uint8_t blockSettled;       // 1 once a block has settled (0.2 s)
    uint8_t blockWatchOff;      // non-zero: the block watch of a watched character is off
    uint8_t guardTimeCounted;   // set while the frame's guard timers have run (Char_GuardStepTime)
    uint16_t blockKinds;        // the attack kinds it can block (0x18 combo weapons, 0x100 punches)
    int16_t blockAnims[3];      // its three block anims (any on the model lets it block)
    float blockCooldown;        // seconds before an automatic block may start again
    float punchCooldown;        // the AI's punch cooldown
    uint8_t punchKind;          // its punch kind 0..7
    uint8_t punchAlternate;     // toggles between the two punch and combo sets
    uint8_t shooterMode;        // the AI shooter mode (5: punches every frame)
    float hitTakenAmount;       // the amount of the armed blow (Char_RegisterHitTaken)
    float bladeRadius;          // the lit blade's hit radius of this frame
    // On-foot control (CharOnFoot.h).
    uint32_t onFootFlags;  // kOnFoot... bits (CharOnFoot.h) the on-foot control reads and keeps
    // Records and links.
    QoMtx bodyMatrix;       // its body's world matrix (a trailer copies the hitch's)
    void* boomerangRecord;  // its boomerang record
    // The wand light (WandLight.h): the fade and time left (seconds), the
    // light object (null none), its slot word (-1 once made) and the look
    // state the fade's end resets (-1 none).
    float wandFadeTimer;
    float wandLightLeft;
    void* wandLight;
    int32_t wandLightSlot;
    int32_t wandLookState;
    void* carried;          // its collected-items record
    GameObject* mate;       // the ride mate that takes it on again at a respawn
    GameObject* padSource;  // the character whose pad drives it (trailers and riders)
    int32_t linkRole;       // 0 none, 1 a body that tows, 2 a trailer
    int32_t linkLocator;    // a trailer's hitch locator on the body's model
    int32_t linkLocator2;   // a trailer's own hitch locator, -1 none
    QoVec linkOffset;       // a trailer's centre offset from the hitch on the ground plane
    uint8_t riderByte;      // 0x1: a trailer that does not steer itself, 0x2: uses the body's pad
    uint8_t breakUp;        // the break-up byte (3: a trailer whose body is inactive)
    GameObject* tetherPartner;  // the character at the other end of its whip tether
    void* followLink;           // the follow link the contact pass reads
    void* tube;                 // the tube gizmo carrying it this frame (cleared after the move)
    float magnetPushDir[2];     // a magnet tube's pull: the direction (x, z) toward its axis
    QoVec magnetPushTarget;     // and the axis point it pulls toward
    void* driveZone;            // its drive zone record
    void* climbSpline;          // the climb spline it follows, null none
    QoVec climbHold;            // a free climber's hold offset from its position
    uint16_t climbWallYaw;      // the yaw of the wall or ceiling normal it climbs
    void* deathGizmo;           // the gizmo shown where it dies
    void* builderPiece;         // the level-builder piece that placed it
    void (*deathHook)(
        GameObject* character);  // one call on the first frame of its death, null none
    // Mind control.
    uint32_t takeOverKind;   // the mind-control mode (1: the controller's own body stays still)
    uint32_t takeOverFlags;  // 0x1 the controlled one, 0x4 may be mind-controlled
    float mindTimeLimit;     // a victim's time limit
    float mindTimeLeft;      // seconds left of a timed control (0 no limit)
    GameObject* mindOther;   // on the controller: its victim
    uint32_t mindModes;      // the modeFlags bits 0x1, 0x4, 0x10000 its pair's end puts back
    // State controls (CharStateControls.h).
    // Movement and timers.
    float sockSpeed;          // the speed taken from the camera sock
    QoVec jitter;             // this frame's random drawing offset (+-0.015 an axis)
    float shieldOn;           // 1.0 while an armour shield is up
    float beamLevel;          // 0..1 level of the hand beam and its hum
    float turnDelay;          // seconds left of a delayed turn after a sharp stick reversal
    float holdTime;           // how long the current hold has lasted
    float gaitHoldTime;       // the run-hold timer
    float idleHoldTime;       // the idle-hold timer (-1 expired)
    float speedUpFactor;      // the run speed-up 1..5
    float hoverLift;          // the hover height used this frame
    float hoverOverride;      // replaces the hover height, 1e9 none
    float heightAboveGround;  // gap between feet and ground (kGameObjectNoGround none)
    float peakHeight;         // highest point since the last landing (kGameObjectNoGround none)
    float shuffleValue;       // kept by the wall shuffle; the contact pass tests it
    int32_t pushOutId;        // group id of the moving object that pushed it out (-1 none)
    float speedFraction;      // a vehicle's speed as a share of its run speed
    float exhaustScale;       // exhaust flame size (0.75..2.625)
    // One random byte per exhaust flame, redrawn every frame.
    uint8_t exhaustFlicker[4];
    float areaTurnTime;       // set to 0.1 s when an area edge turns it
    float whipHoldTimeAlt;    // seconds the action button has been held
    float whipHoldTime;       // seconds the special button has been held
    float tagHoldTime;        // seconds the tag button has been held
    float slowTime;           // positive while water slows it
    float fallSpeed;          // vertical speed of the last physics step
    float hopOffset;          // the struggle hop's height offset
    float steer;              // a car's steering -1..1
    float fixedSpeed;         // a forced speed, 1e9 none
    float turnRateCap;        // caps the turn rate when positive
    float* speedScaleRef;     // replaces speedScale while its schedule bit is set
    float respawnTime;        // seconds until it respawns
    float heavyFallTime;      // 0.1 while the heavy-fall wall test holds (doubles gravity)
    float spinHoldTime;       // ground grace: 0.2 on the ground, counting down in the air
    float floatTargetHeight;  // the height Float rises to
    float exposureTime;       // its exposure charge
    float playerImmuneTime;   // the sleep timer (seconds)
    float leanYaw;            // its body lean while free-climbing
    uint16_t heldStickYaw;    // the stick yaw kept for the delayed turn
    uint16_t slopeYaw;        // downhill yaw of the last slope slide
    uint16_t collisionYaw;    // yaw of the last collision, 0xFFFF none
    uint16_t bankAngle;       // its lean from turning
    uint16_t bank2Angle;      // its second lean
    uint16_t tiltAngle;       // its lean while flattened or grabbed
    uint16_t lookYaw;         // the head's look yaw
    uint16_t lookPitch;       // the head's look pitch
    int16_t heldGaitAnim;     // the run-hold anim, -1 none
    int16_t heldIdleAnim;     // the idle-hold anim, -1 none
    int16_t shootAnim;        // its shooting anim
    int16_t jumpStartAnim;    // the anim its jumps start with
    int16_t sideTurnAnim;     // its side-view turn-about anim, -1 none
    int16_t groundContacts;   // ground contacts this frame (a jump clears it)
    uint8_t lookCount;        // head-look requests collected this frame (at most 3)
    uint8_t noGaitHold;       // non-zero: no gait holds
    uint8_t inSideView;       // 1 in a side-view section
    uint8_t lifeFlags;        // bits 0 and 2 set at a spawn
    uint8_t surfaceKind;      // the surface kind under it (6 slows vehicles)
    uint8_t depthSlow;        // the water-depth slow-down switch
    uint8_t areaFacingLatch;  // an area edge or slope turned it this frame
    uint8_t onScreen;         // on screen
    int8_t partySlot;         // its party slot 0..31, -1 none
    uint8_t attachIndex;      // special-attach record number + 1, 0 none
    uint8_t kindFilter;       // the touch kinds it does not see
    uint32_t touchFlags;      // 0x2 explodes, 0x8000 hurts on touch, 0x4000 hits cannot kill it
    uint32_t hitMask;         // hit flags that still land while it is immune by mask
    uint64_t contactIdMask;   // its own contact bit (1 << index) that others test
    int32_t linkedBody;       // the body of a level scene object tied to it, -1 none
    int32_t boltType;         // projectile kind of the last flagged hit
    QoVec previousPosition;   // where it was when it died
    // Effects of the hands, blades and rockets.
    int32_t beamLight;      // its beam's dynamic light, -1 none
    uint32_t trailSlot;     // the owner key of its motion trail
    float bladeOut;         // 0..1 how far the blade is out
    float glowLevel;        // 0..1 the hand glow
    float glowSize;         // the hand glow's size
    float radiusScale;      // factor on the glow's radius
    uint8_t glowOn;         // 0x1 every frame and when a hit is armed, 0x2 swinging, 0x4 hit armed
    int8_t glowIndex;       // glow request, -1 none
    int8_t bladeColour[4];  // lit blade colour per pair, -1 none (every frame)
    int8_t handColour[4];   // hand colour per pair, -1 none
    int8_t handSpark[4];    // hand sparks per pair, -1 none (every frame)
    void* handTrail[4];     // the four hand trail records
    uint8_t boomerangLaunch;     // a boomerang launch request, 0 none (every frame)
    int8_t handEffectLocator;    // a hand effect locator request, -1 none (every frame)
    int8_t attachedBolt;         // the attached-bolt request, -1 none
    int8_t attachedBoltLocator;  // its locator, -1 none
    uint8_t rocketFired;         // 0x1: the rocket sound has played in this use
    // Type action handlers (CharActionHandlers.h).
    float humLevel;          // 0..1 level of the magic hum, its volume
    uint16_t humSoundIndex;  // the hum's sound handle: its slot and serial (0 none)
    int16_t humSoundSerial;  //
    uint8_t hoverPhase;      // the kind-2 hover: 0 none, 1 hovering, 2 held, 3 ended
    float hoverElapsed;      // seconds of that hover used, grown by the ground-speed share
    uint32_t lookLock;       // the look-lock word, cleared after each action step
    uint8_t actionTagFlag;   // the tag flag, cleared after each action step
    float wheelTurn;         // a wheeled vehicle's wheel turn (radians per second)
    float wheelSpin;         // and spin
    float wheelDrawn[2];     // the renderer's copy of the two
    // Guards, melee impacts and creature grabs (CharMeleeImpact.h).
    int16_t guardAnims[6];  // its guard anims, -1 or 0 none
    int16_t lastGuardAnim;  // the guard anim played last, -1 none
    void* guardedObject;    // the bolt the running block guards against
    void* guardedPart;      // the dangerous object the running block guards against
    uint8_t comboHits;      // blows counted in the running combo (to 255)
    uint8_t bestComboHits;  // the best combo counted
    // The character effects (CharEffects.h): its effects switched off, the
    // seconds of footprints left, and its model drawn through another type's.
    uint8_t effectsOff;
    float footprintTime;
    uint8_t modelOverride;
    // Beam emitters and riding (CharSupport.h).
    CharBeamSlot beams[kCharBeamSlots];  // locator -1: empty
    QoMtx rideMatrix;                    // the matrix of the body it rides
    // Parachuting (Parachute.h): the anim the chute shows (0 none), the two
    // chute words (the seconds into that anim and the chute's loop sound
    // handle, 0 none) and the bounce bit, set until the chute lands.
    int16_t chuteAnim;
    float chuteTime;
    SoundHandle chuteSound;
    uint8_t chuteBounce;
    // Timed type swaps and sleep (TypeSwap.h, Sleep.h): the current swap
    // record (null when not swapped); while asleep, the AI script it had,
    // the target bits of modeFlags it had and whether those were saved.
    TypeSwapRecord* typeSwap;
    AIScript* sleepScript;
    uint32_t sleepTargetBits;
    uint8_t sleepSaved;
    // Building (game/gizmokinds/building/BuildIt.h): an AI-driven builder
    // goes on building without the button while buildAIFlag is set; bit 0
    // of buildProtection protects against a pile that hurts its builders.
    uint8_t buildAIFlag;
    uint8_t buildProtection;
    // Ledges and ladders (game/gizmokinds/climbing/): the ledge word
    // (kLedgeNoRegrab), the ledge an AI in its ledge mode is given and its
    // AI wait flag; the ladder climb bits (kLadderClimb...), the ladder
    // action bits (kLadderLetGoLock, kLadderJumpedOff) and the climb
    // direction a script or the AI forces (bit 0 up, bit 1 down).
    uint32_t ledgeFlags;
    void* aiLedge;
    uint8_t aiWaiting;
    uint32_t ladderClimbBits;
    uint32_t ladderActionBits;
    uint8_t ladderForced;
    // Pushing (game/interactions/PushStates.h): the push pressure and the
    // time against a wall (seconds) and the wanted push yaw (the wall
    // shuffle's yaw offset is actionTurnAngle); the level spline an
    // obstacle push runs along this frame (a LevelSplineEntry, null none).
    float pushPressure;
    float wallTime;
    uint16_t pushYaw;
    const void* guideSpline;
    float jumpBoost;  // set to 1.2 by a wall jump off "WallJumpWait"
    // The rope climb asked of it by the AI (1 up, 2 down; 0 none).
    uint8_t ropeClimb;
    // Timed transformations and alter egos (game/interactions/Transformation.h):
    // the mixture that caused the transformation (null none) and the
    // seconds it lasts; where the alter-ego change started (twice), the
    // alter ego's copy (null none), the wait a character that no player
    // steers has held a kind-16 object, the changing-in-place bit and, on a
    // copy, its hide byte and scale override (kCharNoScaleOverride none).
    struct Mixture* transformLink;
    float transformedTime;
    QoVec alterEgoPos;
    QoVec alterEgoPos2;
    GameObject* alterEgoCopy;
    float tagWaitTime;
    uint8_t changingInPlace;
    uint8_t copyHidden;
    float scaleOverride;
    // Water and floating (game/interactions/Water.h): seconds in deep water
    // while not floating, the water bits (kCharWater...), the swim control
    // word (kCharSwim...), and the Float state's dive time and depth, attack
    // time and target, blocked countdown and animation hold time.
    float inWaterTime;
    uint8_t waterBits;
    uint32_t swimControl;
    float floatDiveTime;
    float floatDiveDepth;
    float floatAttackTime;
    GameObject* floatAttackTarget;
    float floatBlockedTime;
    float floatAnimHold;
    // AI link traversal (game/interactions/LinkTrav.h): the step id and its
    // counter, the step timer (1.0 after an end, falling by the frame time),
    // the aux point, the link item (graph paths), the aux-valid word or the
    // second route node, a jump asked for while falling, the remembered
    // distance of a route jump onto a moving node, the last warp point and
    // the cached link action entry.
    uint8_t linkStep;
    uint8_t linkStepCounter;
    float linkStepTimer;
    QoVec linkAux;
    void* linkItem;
    void* linkSecond;
    uint8_t linkJumpPending;
    float linkJumpDistance;
    QoVec linkWarpPoint;
    void* linkEntry;
    // Fight groups (game/interactions/FightGroups.h): its group id + 1 (0
    // none) and its opposing-team partner (null none).
    uint8_t fightGroup;
    GameObject* fightOpponent;
    // Body repel (game/interactions/CharBodyRepel.h): it pushes others away
    // from its body only while both bytes are set.
    uint8_t repelBytes[2];
    // Magic on characters and the force-back zones (game/gizmokinds/magic/):
    // the pusher and its victim point at each other through magicLink; the
    // pusher's mode bits (kMagicMode...), seconds in its magic state, its
    // hold timer, the levitation sub-mode and lift clock; the victim's mode
    // (kMagicVictim...) and pushed mark, its spin axis (1 pitch, 3 yaw), spin
    // input, rate (degrees a second) and its pitch and yaw offset (16-bit
    // units); the aimed breakable (a BlowUp, null none) and its point; the
    // held projectile or throwable; this frame's magic candidates; the
    // ForcedBack time and cool-down, the push-from point, the zone + 1 it
    // hides in (0 none), its hiding bits (kMagicHiding...), the jump-to-point
    // mode and point, the zones' ignore mark and its AI's magic request bits
    // (kMagicRequest...) with last frame's copy.
    GameObject* magicLink;
    uint32_t magicMode;
    float magicTime;
    float magicHold;
    uint8_t magicSubMode;
    float liftClock;
    uint8_t magicVictimMode;
    uint8_t magicPushed;
    uint8_t spinAxis;
    float spinInput;
    float spinRate;
    int32_t spinPitch;
    int32_t spinYaw;
    void* magicAim;
    QoVec magicAimPoint;
    void* heldProjectile;
    void* heldThrowable;
    void* magicObjectCandidate;
    void* magicNodeCandidate;
    void* deflectCandidate;
    float forcedBackTime;
    float forcedBackCool;
    QoVec pushFromPoint;
    uint8_t hideZone;
    uint8_t hidingBits;
    uint8_t jumpToPoint;
    QoVec jumpToPointPos;
    uint8_t ignoredByZones;
    uint32_t magicRequest;
    uint32_t magicRequestLast;
    QoVec magicFlight;       // a hurled character's horizontal flight velocity
    int16_t aimMarkerStamp;  // the stamp InteractMarker_Update last stored
    void* magicThrownPart;   // the part a magic throw launched, null none
    // Script switches (game/aiactions/SwitchActions.h): behaviour words A,
    // C, D, E and G (word B is statusFlags, F touchFlags; the respawn bits
    // of word A are frameFlags' kCharFrameRespawn... bits); the
    // vehicle switch byte; the invisibility mode (0 visible, 1 invisible, 2
    // invisible and not drawn); bit n-1: trigger set n is ignored; the
    // phobia kinds it fears besides its type's; frames it is not drawn; the
    // brawler classes it ignores; the player-item kinds it does not target;
    // the no-script-change-on-tag word. The mind-control word is
    // takeOverFlags, its time mindTimeLimit, the block mask blockKinds, the
    // invulnerability exceptions hitMask and the character not to avoid
    // ai.partner.
    uint32_t behaviourA;
    uint32_t behaviourC;
    uint32_t behaviourD;
    uint32_t behaviourE;
    uint32_t behaviourG;
    uint8_t vehicleSwitches;
    float invisibleMode;
    uint32_t triggerSetIgnore;
    uint8_t phobiaMask;
    uint8_t dontDrawFrames;
    uint8_t ignoredBrawlerClasses;
    uint16_t ignoredItemKinds;
    uint32_t noScriptChangeOnTag;
    // Movement tuned by scripts (game/aiactions/MoveTuneActions.h): the
    // gravity height (1e9 none), the factor on its route's speed while
    // behaviour word C's kCharBehaveRouteSpeed is set, the run marker
    // "speed=RUN" sets, and the spline follower that "SetSpline" starts
    // (pathFollower points at it while it runs).
    float gravityHeight;
    float speedMultiplier;
    uint8_t runMarker;
    PathFollower splineFollower;
    // Its motion trails (game/interactions/MotionTrails.h), one variable per
    // driver: the streak pairs and blades 0 to 3 (a blade's water mirror
    // 4 to 7) and the glide's two trails (8, 9); null none.
    TrailRecord* trails[10];
    // Where a reset puts it back: the snaps of the script actions write it
    // with its last-safe positions.
    QoVec resetPos;
    // Racing, locator sets and flying off: the character it races against,
    // its race flag byte (kCharSetBackwards, kCharRaceBoost) and its fly time.
    GameObject* raceOpponent;
    uint8_t raceFlags;
    float flyTimer;   // seconds it has flown off ("FlyOffScreen")
    float raceSpeed;  // the speed "RaceOpponent" asks of it (1 at the start)
    // Set by the combat, take-over and vehicle script actions
    // (game/aiactions/HitActions.h, TakeOverActions.h, VehicleActions.h):
    // seconds it cannot be zapped; the detonator throw's bits (1 targettable,
    // 2 explodes on impact); its weapon mode (1 a thrown weapon); the vehicle
    // throw byte (bit 1 a throw kind given, bit 2 a throw asked for, bits 3
    // to 6 the kind); the layers its impacts set and those that filter them;
    // its physics boundary behaviour (0 kept in, 1 free); its five scripted
    // lights; the join locator and coupling point of its coupled link (-1
    // none, kept while coupled); and whether it is registered as an object
    // to take over.
    float zapImmuneTime;
    uint8_t throwFlags;
    uint8_t weaponMode;
    uint8_t vehicleThrow;
    uint8_t impactLayers;
    uint8_t impactFilter;
    uint8_t physicsBoundary;
    CharScriptLight scriptLights[kCharScriptLights];
    int16_t coupledJoin;
    int16_t coupledPoint;
    uint8_t takeOverRegistered;
    // The fighting actions (game/aiactions/CombatActions.h): the blow an
    // attack override forces (0 none) and the character it last fired at.
    uint8_t attackOverride;
    GameObject* lastTarget;
    // The opponent actions (game/aiactions/OpponentActions.h): the only set
    // it attacks (255, or 0 before a script sets it: any) and how far its
    // shots stray (0 exact to 255).
    uint8_t onlyAttackSet;
    uint8_t shotInaccuracy;
    // The collection (game/progress/Collection.h): bit 0 set while the
    // character's type can be bought.
    uint32_t buyableWord;
    // The body of the character platform it carries
    // (game/gameplay/CharPlatforms.h), null none.
    Entity* platformBody;
    // The wait, jump and formation actions (game/aiactions/WaitJumpActions.h):
    // the locator it escapes to when doomed (null none; whether it takes
    // damage there is statusFlags' kCharStatusEscapeDamage); the jump
    // animations a boss imposes (game/bosses/BossAntman.h: take-off, in
    // the air, landing), their mode (0: none set) and the current jump
    // animation they set.
    struct AILOCATOR* doomedEscape;
    int16_t jumpAnimOverrides[3];
    uint8_t jumpAnimOverrideMode;
    int16_t jumpAnim;
    // The torpedo words of the pickup and ride actions
    // (game/aiactions/PickupRideActions.h): kCharTorpedoTargetable.
    uint32_t torpedoFlags;
    // Shooting (game/gameplay/CharShoot.h): the shoot target point and its
    // velocity, the target shot at and the locked target, the refire and
    // charge timers (seconds), the muzzle flash timers of the five weapon
    // points, the hand toggle, the shot begun (the shooting flag, its bolt
    // count, type and item, -1 none), the height spread of shots aimed at it
    // and the shots started.
    QoVec shootTargetPoint;
    QoVec shootTargetVelocity;
    GameObject* shootTarget;
    GameObject* lockedTarget;
    float refireTimer;
    float chargeTimer;
    float muzzleFlash[5];
    uint8_t handToggle;
    uint8_t shooting;
    uint8_t shotCount;
    int16_t shotBoltType;
    int16_t shotItem;
    float shotSpread;
    int32_t shotsStarted;
    // How far below a player "SpawnUnder" puts the character
    // (game/aiactions/DoorLevelActions.h).
    float heightOffset;
    // The power actions (game/aiactions/MagicActions.h): the magic object
    // (a GizmoMagic) and the character a script asks it to use and push,
    // its power flags word (kCharPowerHighlightOnly) and the bolt type a
    // script chose (0 none, -1 a name that found none; Character_GetBoltType
    // reads it).
    void* magicTarget;
    GameObject* pushTarget;
    uint32_t powerFlags;
    int16_t scriptBoltType;
    // The light-beam operator (game/aiactions/LightBeamActions.h): the two
    // effect ids of its beam-operating state.
    int16_t beamEffectIds[2];
    // What the gizmo-use script actions ask of a helper on a grapple
    // (game/aiactions/GizmoUseActions.h): the grapple mode it is held in (5
    // helping) and the way it climbs (1 up, 2 down, 0 none).
    uint8_t aiGrappleMode;
    uint8_t aiGrappleDirection;
    // Bit 0: its last script-started throw was a special thrower's
    // (game/aiactions/ItemActions.h).
    uint8_t specialThrowFlags;
    // The bosses' area hits (game/bosses/BossAttack.h): seconds left in which
    // no area hit lands on it, counted down by the character's tick.
    float areaHitCooldown;
    // The aimed weapon (game/gameplay/CharShoot.h): the reticle on screen
    // (-0.85 to 0.85) and its velocity, and the seconds the locked target
    // stays locked with nothing under the reticle.
    float aimReticle[2];
    float aimReticleVel[2];
    float aimLockTimer;
    // Five anim override slots the bosses write (kind byte and anim id):
    // slots 2 to 4 (indices 1 to 3) the start, fall and land anims of its
    // jump, slot 5 its teleport anim.
    uint8_t animOverrideKind[5];
    int16_t animOverride[5];
    // The layers its hits land on (game/vehicles/VehicleKinds.h: a flying
    // vehicle's altitude step sets it).
    uint32_t hitLayers;
};

// GameObject::powerFlags: a force push only highlights its victim.
constexpr uint32_t kCharPowerHighlightOnly = 0x800;

// GameObject::torpedoFlags: a script made it a target of torpedoes.
constexpr uint32_t kCharTorpedoTargetable = 0x10;

// GameObject::raceFlags: it walks its locator set backwards; it is inside
// one of its race's boost areas; it races an opponent.
constexpr uint8_t kCharSetBackwards = 0x01;
constexpr uint8_t kCharRaceBoost = 0x40;
constexpr uint8_t kCharRacing = 0x02;  // "RaceOpponent" runs it

// GameObject::trails: the glide's first trail and a blade's mirror offset.
constexpr int32_t kCharTrailGlide = 8;
constexpr int32_t kCharTrailMirror = 4;

// The kCharBehave... bits of the behaviour words: A behaviourA, B
// statusFlags, C behaviourC.
enum : uint32_t {
    kCharBehaveRouteSpeedTaken = 1u << 20,  // A: the route speed was taken up once
    kCharBehaveNoGravity = 1u << 5,         // B: gravity does not pull it
    kCharBehaveRouteSpeed = 1u << 26,       // C: it moves at its route's current speed
};

// GameObject::scheduleFlags.
enum : uint32_t {
    kCharScheduleKill = 0x100,       // a kill is asked for this frame
    kCharScheduleStepped = 0x200,    // stepped this frame
    kCharScheduleFullRate = 0x400,   // at the full update rate
    kCharScheduleForceFull = 0x800,  // the full rate is forced
    kCharScheduleFlyByOff = 0x4000,  // plays the fly-by sound while off screen
    // Waits for its turn to attack (game/ai/AttackTurns.h).
    kCharScheduleAttackQueue = 0x80000,
};
// GameObject::statusFlags.
enum : uint32_t {
    kCharStatusCannotDie = 0x2,
    kCharStatusEscapeDamage = 0x20000,     // it takes damage at its doomed escape locator
    kCharStatusImmuneByMask = 0x10000000,  // only the hits of hitMask land
};
// GameObject::controlFlags2.
enum : uint32_t {
    kCharControl2Frame = 0x4,  // cleared every frame for party characters
    // It has an aim target (Char_SetAimTarget); the fear code also reads
    // this bit as "never afraid of the ground".
    kCharControl2Aim = 0x1000,
    kCharControl2Frozen = 0x10000,  // frozen by a freezing shot (Freeze.h)
    kCharControl2Held = 0x40000,    // held: the movement passes leave it alone
};
// GameObject::followFlags.
enum : uint32_t {
    kCharFollowSpeedUp = 0x8,  // the run speed-up applies
    // Follows the first player-controlled character: set on a slot character
    // the game drives in a builder area.
    kCharFollowPlayer = 0x20,
    kCharFollowPushLock = 0x200,        // "MagicPush": the facing is locked
    kCharFollowPushAim = 0x400,         // "MagicPush": aiming
    kCharFollowStickValid = 0x1000000,  // stickHeading holds this frame's stick
    kCharFollowImpulseTaken = 0x80000000u,
};
// GameObject::areaFlags.
enum : uint32_t {
    kCharAreaMarker = 0x8,  // show the marker icon this frame
};
// GameObject::creatureFlags.
enum : uint8_t {
    kCharCreatureCollects = 0x1,  // it collects pickups near it (party characters: in arcade mode)
};
// GameObject::objectFlags.
enum : uint32_t {
    kCharObjectScaring = 0x80,  // this character scares someone (a fear source)
    kCharObjectBreakable = 0x1000,
};
// GameObject::fadeOverride when nothing overrides the fade.
constexpr float kCharNoFadeOverride = 1e9f;
// GameObject::typeKind of a flying craft that plays the fly-by sound.
constexpr uint8_t kCharTypeKindFlyingCraft = 5;
// GameObject::tagByte.
constexpr uint8_t kCharTagExcluded = 0x1;
constexpr uint8_t kCharTagAlterEgoMask = 0x1c;  // the alter-ego stage (Transformation.h)
constexpr uint8_t kCharTagTransformMask =
    0x60;  // the transformation stage: 0x20 transforming, 0x40 done
// GameObject::scaleOverride when nothing overrides the scale.
constexpr float kCharNoScaleOverride = 1e9f;
// GameObject::tagPending.
constexpr uint8_t kCharTagPending = 0x1;          // a tag waits for its timer
constexpr uint8_t kCharTagPendingTakeOver = 0x2;  // and is taken as a take-over

// GameObject::itemCharBits.
enum : uint8_t {
    kCharItemDefaultBolt = 0x1,     // falls back on its definition's default bolt
    kCharItemSoundOn = 0x2,         // an immediate take-out plays its sound
    kCharItemFrozenControl = 0x4,   // a player's hold timer does not run
    kCharItemProtectedState = 0x8,  // its state shields it from an item's explosion
};
// GameObject::fightWord.
enum : uint32_t {
    kCharFightStyleMask = 0x7,
    kCharFightStyleZero = 0x18,  // set by style 0
    kCharFightFixed = 0x20,      // always set with a style
};

constexpr uint8_t kGameObjectLinkMount = 2;

// customiserFlags: the two bits a character's customiser block sets and clears.
constexpr uint8_t kCharCustomiserBits = 0x03;

// appearFlags bits.
enum : uint32_t {
    kCharAppearTypeFlag = 0x2,      // bit 16 of the type data's flag word 4
    kCharAppearDeactivated = 0x10,  // the type's kind flag 0x20000000: "Deactivated" on activation
};

// riderFlags bits.
enum : uint8_t {
    kCharRiderKeepAi = 0x2,         // keeps its own AI record and pad through a swap
    kCharRiderEjectedFlying = 0x4,  // thrown off a flying vehicle
    kCharRiderPassenger = 0x80,     // rides without taking control
};
// couplingFlags bits.
enum : uint8_t {
    kCharCouplingDistance = 0x4,  // distances to it are taken from coupledObject
};

// bodyState bits.
enum : uint8_t {
    kCharBodyReady = 0x1,     // the body is set up and placed
    kCharBodySlotUsed = 0x2,  // the body slot holds a body
};

// actionFlags bits.
enum : uint32_t {
    kCharActionPromptMark = 0x8,      // a take-over prompt is drawn over it
    kCharActionLandingMarked = 0x10,  // a landing waits for its reaction
    kCharActionForcedScream = 0x100,  // game code keeps a scream up without the button
};

// effectFlags bits.
enum : uint32_t {
    kCharEffectFlash = 0x400,  // the flash effect blinks on it
};

// carryFlags bits: the current carry action's key frame has passed (the grab,
// the release, the throw or the bash), the item is attached, a bash target
// is held, the carry jump's peak has passed, a throw is requested.
enum : uint32_t {
    kCarryFlagKeyFrame = 0x01,
    kCarryFlagItemAttached = 0x02,
    kCarryFlagHasTarget = 0x04,
    kCarryFlagJumpPeak = 0x08,
    kCarryFlagThrowRequested = 0x10,
};
