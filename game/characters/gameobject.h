// The game's character record, as far as the game code reads it so far.
// Every character in a level is one GameObject: a plain record without
// virtual operations, kept in one array per level. Fields keep the record's
// order; the ones between them are added by the code that uses them.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/ai/CharAIRecord.h"
#include "game/characters/CharAnimPlayer.h"

#include <cstdint>

class CharInst;  // a character instance (character system)
class Character;  // a character's physics body (physics library)
class Entity;    // a physics body (physics library)
struct CharModel;
struct CharTypeInfo;  // game/characters/CharTypes.h
struct CharVariantList;  // game/flow/GameHooks.h

// modeFlags bits.
enum : uint32_t {
    kModeFlagHeadingLocked = 0x40000,  // nothing writes targetHeading
};

// charFlags bits.
enum : uint32_t {
    kCharFlagPlayerControlled = 0x100,  // ground probes keep the character list in the world
    kCharFlagVisible = 0x2000,          // the follow camera counts it after the level's first frame
    kCharFlagHidden = 1u << 18,         // hidden while the level's hide switch is on
};

// groundHeight when there is no ground below the character.
constexpr float kGameObjectNoGround = 2000000.0f;

struct alignas(16) GameObject {
    uint32_t modeFlags;
    uint32_t charFlags;
    uint16_t heading;        // the angle the character faces
    uint16_t targetHeading;  // the angle it turns towards
    Entity* entity;          // the physics entity handle; EntityNone() when none
    int32_t probeOption;     // the option word the character's ground probes pass
    const CharTypeInfo* type;
    uint16_t heading2;  // the drawn heading, the one the renderer uses
    // Party flags: bit 0 the record's attachments are released at a level
    // end; bits 5 and 6 the player slot bits.
    uint8_t partyFlags;
    int32_t carriedCoins;    // banked into the save data at some level ends
    void* control;           // the controller record; null for none
    CharInst* charInst;      // the character instance; null for none
    CharModel* model;        // the character model; null for none
    uint8_t reflectEnabled;  // a mirrored copy is drawn (water reflection)
    uint8_t reflectAxis;     // the axis the copy mirrors on
    float reflectHeight;     // the mirror's height; 2000000.0 when none
    GameObject* linked;      // a character it is linked to, or null
    int32_t typeId;          // the character type id
    int32_t player;          // its player number, -1 none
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
    // Where the character stands (its feet), the height of its collision
    // body, and the row of the character-state table it is in.
    QoVec position;
    float collisionHeight;
    int32_t state;
    float groundHeight;  // the ground below it; kGameObjectNoGround for none
    // Its control script: the script lock (no control script starts while
    // set), the control-script bit and the two script state words; and its
    // variant list (null: none).
    uint8_t scriptLock;
    uint8_t controlScript;
    int32_t scriptStates[2];
    CharVariantList* variants;

    // Movement: the velocity, the position before this frame's move, the
    // collision radius, and the character's index in the level's character
    // array (0 to 63; its contact bit is 1 << index).
    QoVec velocity;
    QoVec prevPosition;
    float radius;
    int32_t index;
    // 1 while the character takes part in the level (its player is in).
    uint8_t active;
    // How `linked` is linked: kGameObjectLinkMount when the character rides
    // `linked` as its mount.
    uint8_t linkKind;
    // Bit 0: the partner link is on.
    uint8_t linkFlags;
    GameObject* partner;  // its partner, null none
    GameObject* vehicle;  // the vehicle it sits in, null none
    // The third flag word and the render flag word.
    uint32_t charFlags3;
    uint32_t renderFlags;
    // Seconds left of invulnerability, of the level-start grace and of
    // being hidden (blinking).
    float invulnerableTime;
    float graceTime;
    float hideTime;
    // Its animation player and its state block.
    CharAnimPlayer animPlayer;
    CharAnimCtrl stateBlock;
    // Seconds spent in its current state, and the running state's own
    // countdown timer.
    float stateTime;
    float stateTimer;
    // The action flag word (kCharAction... bits).
    uint32_t actionFlags;

    // ---- Level start and hazards ----
    uint8_t dying;         // its death has begun
    uint8_t shielded;      // a shield protects it while it is active
    uint8_t hazardKilled;  // a hazard region killed it this frame
    int32_t firstStateWord;     // the first state word; a restart may re-arm it to 4
    struct CharColour* colour;  // its colour record; null for none

    // ---- Camera focus and see-through ----
    float moveTimer;           // seconds of drift movement left (drift levels), 0 none
    QoVec heldPosition;        // where it is held while doomed
    float doomTime;            // seconds it has been doomed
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
    uint8_t groundContact;   // non-zero while on the ground; bit 0x02 read by trigger conditions
    uint8_t stateBytes[2];   // the two state bytes trigger conditions test
    float moveVelocity[2];   // the horizontal velocity (x, z) handed to the movement code
    float speedXZ;           // horizontal speed
    float speed;             // total speed
    float halfHeight;        // half the body's height (contacts scale dy by it)
    float reachRadius;       // how far it perceives others (awareness)
    float mass;              // shares the velocity exchange of a bump
    uint64_t contactMask;    // the contact bits of the characters it touches
    uint64_t exclusionMask;  // bit i: never collides with character index i
    uint32_t contactFlags;   // kCharContact... bits (game/characters/CharContacts.h)

    // ---- Super-carry ----
    uint32_t carryFlags;      // kCarryFlag... bits of the carry actions
    Entity* groundEntity;     // the body it stands on; null or EntityNone() for none
    void* interaction;        // its current interaction target (an item or a plug); null none
    int32_t interactionKind;  // what `interaction` is: kInteractionItem or kInteractionPlug

    // ---- Pause and menus ----
    float controlValues[2];  // two control values a pause clears
    float controlScale;      // its control scale; a pause resets it to 1.0

    // ---- Remote-control links ----
    uint8_t controlsInverted;  // inverted controls: a remote control's analog drive is negated

    // ---- Character game helpers ----
    uint8_t cursorSteering;                  // its stick steered its cursor this frame
    struct CharCustomiserBlock* customiser;  // its customiser block; null none
    uint8_t customiserFlags;                 // kCharCustomiserBits: owned by its customiser block

    // ---- Game rules ----
    uint64_t capabilityMask;  // the capability bits Char_GetCapabilityMask answers
    uint8_t busyAnimLayers;   // bit n: animation layer n plays an animation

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
    float waterHeight;                // the water surface over it; kGameObjectNoGround none
    uint8_t surfaceType;              // the surface type under it (picks its ripple effect)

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
    void* attachedTo;        // the object it is attached to; null none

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
    QoVec centre;                        // the centre of the body
    uint8_t inactive;                    // 1 while deactivated or waiting for its AI set
    int8_t ctxStage;                     // the context's sub-state (context record)
    uint32_t stateFlags1;                // the first state flag word
    GameObject* rider;                   // the character it controls or is controlled by
    uint8_t ridingByte;                  // bit 0: it rides or has taken over `rider`
    int8_t partyOrder;                   // its bus-stop party number, 0 outside the party
    uint8_t health;                      // health points
    uint8_t maxHealth;                   // health points when full
    uint8_t healthLevel;                 // the health level byte (4 after a reset)
    uint8_t savedFlag;                   // the saved-flag byte a saved party keeps
    float partyTimer;                    // the timer a saved party carries over
    struct CharCounterRecord* counters;  // its counter record; null none
    void* custom;                        // its suit record; null none
    void* torpedoStock;                  // its torpedo stock (first byte: the count); null none
    const CharTypeInfo* vehicleType;     // the vehicle type record; null none

    // ---- Placement and geometry ----
    QoVec moveStartPos;  // the position at the start of the current movement step
    QoVec prevVel;       // last frame's velocity; the geometry is predicted one frame ahead with it
    QoMtx world;         // the world matrix, row-major, row 3 the translation
    QoMtx locators[50];  // one world matrix per model locator; valid while locatorsPosed
    uint8_t locatorsPosed;  // 1 once the pose pass has filled locators
    // Size values: the size factor (1.0 normally), the scale (type scale x
    // size factor), the type's radius, the type's lowest and highest points
    // above the position (unscaled), (top - bottom) / (2 x base radius), the
    // height ((top - bottom) x size factor) and the collision box's radius
    // and half height.
    float sizeFactor;
    float scale;
    float baseRadius;
    float bottomOffset;
    float topOffset;
    float heightRatio;
    float height;
    float collisionRadius;
    float collisionHalfHeight;
    // Kept each frame by Char_UpdateCentre: the middle point, the collision
    // box and the top, bottom and feet points.
    QoVec centre;
    QoVec boxMin;
    QoVec boxMax;
    QoVec topPoint;
    QoVec bottomPoint;
    QoVec feetPoint;
    float measuredVSpeed;  // the height change since prevPosition over the frame time
    uint32_t frameFlags;   // bit 10: the geometry keeps prevVel's own y
    CharAIRecord ai;       // the AI creature record
    CharAIRecord* aiRecord;  // points at ai once the character is created
    GameObject* self;        // the record itself once created (the body's user data)
    Character* body;         // its physics body, null none
    GameObject* rider;       // the character this one controls or is controlled by
    // The context record's values the AI point reads: its two stored points,
    // its stage and its flag word.
    QoVec ctxPoints[2];
    int8_t ctxStage;
    uint32_t ctxBits;
    // Riding: the riding-mode byte (non-zero while carried or mounted through
    // locators), the mount weight (1.0 fully mounted) and the mounted-locator
    // flag byte.
    uint8_t ridingMode;
    float mountWeight;
    uint8_t mountedLocator;
    // Ground and surface: the top of the layer it is in (kGameObjectNoGround
    // none), the layer kind (255 none), the previous one, a third surface
    // byte, two marker bytes, the tilt mode (2 follows the ground) and the
    // surface timer.
    float layerHeight;
    uint8_t layerKind;
    uint8_t prevLayerKind;
    uint8_t layerKind3;
    uint8_t surfaceMarkers[2];
    uint8_t tiltMode;
    float surfaceTimer;
    // Control: bit 12 of controlFlags marks a physics-driven character, which
    // a warp flags in bit 0 of pendingFlags instead of switching its
    // collisions off for collisionOffTime seconds.
    uint32_t controlFlags;
    uint8_t pendingFlags;
    float collisionOffTime;
    // Created: the creation counter and byte (1), the animation block (none),
    // its spawn slot and the relation mask (bit spawnSlot).
    uint8_t createCount;
    uint8_t createByte;
    void* animBlock;
    uint8_t spawnSlot;
    uint64_t relationMask;
    // Small accessors: the flicker time, the AI action request, the status
    // word (AI slot in bits 17 to 19, AI-held bit 26) with the held byte, the
    // camera distance.
    float flickerTime;
    GameObject* aiActionTarget;
    uint8_t aiActionKind;
    uint8_t aiActionParam;
    float aiActionTime;
    uint32_t statusWord;
    uint8_t aiHeld;
    float cameraDistance;
    // Vehicle damage: the status byte (bit 2 armour, bit 3 cleared when
    // created), the current layer-on and layer-off words and the eight stages.
    uint8_t statusByte;
    uint32_t damageLayersOn;
    uint32_t damageLayersOff;
    struct DamageStage {
        uint8_t flags;  // bit 0 reached, bit 1 armoured
        uint32_t layersOn;
        uint32_t layersOff;
    } damageStages[8];
    // The charge meter (0 to 4.5), its request byte and the byte a spend
    // returns; the hit-recovery time and the ability bits the spend reads.
    float chargeMeter;
    uint8_t chargeRequest;
    uint8_t chargeSpend;
    float hitRecovery;
    uint32_t abilityFlags;
};

constexpr uint8_t kGameObjectLinkMount = 2;

// customiserFlags: the two bits a character's customiser block sets and clears.
constexpr uint8_t kCharCustomiserBits = 0x03;

// actionFlags bits.
enum : uint32_t {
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

// interactionKind values.
enum : int32_t {
    kInteractionNone = 0,
    kInteractionItem = 1,  // a GizItem
    kInteractionPlug = 2,  // a GizmoPlug
};
