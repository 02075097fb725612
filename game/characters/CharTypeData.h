// The per-type game-data block (CharTypeInfo::gameData, kCharTypeGameDataBytes
// bytes, zeroed at creation, then set to the default record with every
// "none" below in place, and never cleared by a reader) that the
// character definition files fill, and the customiser part block of a
// customisable type. Several readers know a field under another name; the
// comments give those names.
#pragma once

#include <cstdint>

#include "davade/qo3d/qonamedinst.h"
#include "game/characters/CharBeams.h"
#include "game/characters/CharTypes.h"

// The customiser parts of a customisable type, built while its definition is
// read and copied into the permanent arena when the file gave any.
constexpr int32_t kSuperCharObjectChars = 48;
constexpr int32_t kSuperCharTextureChars = 36;
enum : int32_t {
    kSuperCharTexHat,
    kSuperCharTexHair,
    kSuperCharTexHead,  // the head's front
    kSuperCharTexCape,
    kSuperCharTexArms,
    kSuperCharTexHands,
    kSuperCharTexBody,
    kSuperCharTexBack,
    kSuperCharTexPants,
    kSuperCharTexLegs,
    kSuperCharTexBeard,
    kSuperCharTexGlassesLeft,
    kSuperCharTexGlassesRight,
    kSuperCharTexHeadBack,
    kSuperCharTexSkirt,
    kSuperCharTextureCount
};
struct SuperCharParts {
    int16_t faceType;  // the type whose face is used, -1 none
    uint8_t hasData;   // bit 0: an object, a texture or a face was given
    char hatObject[kSuperCharObjectChars];
    char hairObject[kSuperCharObjectChars];
    char headObject[kSuperCharObjectChars];
    int32_t hatLayer;  // model layers, -1 none
    int32_t hairLayer;
    int32_t headLayer;
    char textures[kSuperCharTextureCount][kSuperCharTextureChars];
};

// One of a type's five lights.
struct CharHeadlight {
    float red, green, blue;
    float coneCosine;  // the cosine of the cone angle
    float flashOnTime, flashOffTime;
    float nearPlane, falloffStart, falloffEnd;
    uint32_t spare;
    int32_t rotationSpeed;  // about the vertical axis, 16-bit-angle units per second
    uint16_t pitch;         // a 16-bit angle
    int8_t locator;         // -1 none
};

// Flag bits of the type's flag words (flagWords[0] is flag word 1).
constexpr uint32_t kCharTypeHasWhip = 1u << 9;          // flag word 2: "has_whip"
constexpr uint32_t kCharTypeCanSuperCarry = 1u << 12;   // flag word 2: "can_super_carry"
constexpr uint32_t kCharTypeHasCloak = 1u << 26;        // flag word 4: "has_cloak"
constexpr uint32_t kCharTypeLiftHover = 1u << 17;       // flag word 1: "lift_hover"
constexpr uint32_t kCharTypeUseTurnMul = 1u << 0;       // flag word 3: "use_turnmul"
constexpr uint32_t kCharTypeCannotBeFrozen = 1u << 20;  // flag word 3: "cannot_be_frozen"
constexpr uint32_t kCharTypeUsePilotSkill = 1u << 31;   // flag word 4: "use_pilot_skill"
constexpr uint32_t kCharAbilityGhost = 1u << 15;        // ability word: "ghost"

constexpr int32_t kCharTypeSoundCount = 20;
enum : int32_t {
    kCharSoundDie,
    kCharSoundHurt,
    kCharSoundDoomed,
    kCharSoundGrunt,
    kCharSoundEngine,
    kCharSoundEngineStart,
    kCharSoundEngineIdle,
    kCharSoundShoot,
    kCharSoundFootstep,
    kCharSoundChatter,
    kCharSoundSword,
    kCharSoundPunch,
    kCharSoundPunchHit,
    kCharSoundBeepBeep,
    kCharSoundPhobia,
    kCharSoundLandNormal,
    kCharSoundLandLunge,
    kCharSoundLandSlam,
    kCharSoundLandCombatRoll,
    kCharSoundSiren,
};
constexpr int32_t kCharTypeActionCount = 16;
enum : int32_t {
    kCharActionDance,
    kCharActionIdle,
    kCharActionTiptoe,
    kCharActionWalk,
    kCharActionRun,
    kCharActionTurn,
    kCharActionUp,
    kCharActionDown,
    kCharActionSpecial1,
    kCharActionSpecial2,
    kCharActionPilotIdle,
    kCharActionPilotWalk,
    kCharActionPilotRun,
    kCharActionPilotTurn,
    kCharActionPilotUp,
    kCharActionPilotDown,
};
// The single locators (singleLocators[], -1 none).
constexpr int32_t kCharTypeSingleLocatorCount = 21;
enum : int32_t {
    kCharLocRocket,
    kCharLocShield,  // also the mount locator
    kCharLocHead,
    kCharLocCollision,  // also the centre locator
    kCharLocThingy,
    kCharLocHelmet,
    kCharLocHat,
    kCharLocThrow,
    kCharLocRide,
    kCharLocPoo,
    kCharLocBoost,
    kCharLocTargetSight,
    kCharLocHeadJoint,   // the head-turn joint
    kCharLocCloakJoint,  // the two fall-bend joints
    kCharLocCloakJoint2,
    kCharLocPlace,
    kCharLocExtraCharacter,
    kCharLocCharPlatform,
    kCharLocCable,
    kCharLocMixerCount,
    kCharLocMixerUse,
};
// The layer masks (layerMasks[]).
enum : int32_t {
    kCharLayersDefault,
    kCharLayersHigh,
    kCharLayersMedium,
    kCharLayersLow,
    kCharLayersDead,
    kCharLayersRideHidden,  // hidden while taken over
    kCharLayersRefractionFix,
    kCharLayerMaskCount
};

struct CharDefaultItem {
    int16_t itemType;  // -1 free
    uint16_t flags;    // bit 0: always owned
};
struct CharSpellSlot {
    uint8_t slot;  // 255 free
    uint8_t spell;
    uint8_t level;  // the spell's level - 1
};

struct BoomerangType;

struct CharTypeData {
    uint8_t group;  // the skin group ("skin_group"; the minifig group), 255 none
    uint8_t spare[3];
    uint32_t flagWords[5];    // flag words 1 to 5
    int16_t alterEgo;         // the secondary model's type, 0 or -1 none
    int16_t whipType;         // the held model's type ("has_whip"), -1 none
    int8_t polygonJoints[4];  // the hose locators: the joints of the joint polygon, -1 none
    SuperCharParts* parts;    // the customiser parts, null: not customisable
    uint32_t sceneData[3];    // per-level scene data, cleared with the level
    uint8_t sceneMarker;      // set while the level holds a scene of the type
    // Super-carry (whether the type may lift super-carry items is
    // kCharTypeCanSuperCarry of flag word 2): its turn speed while carrying
    // (used when the flag is set), jumping with items, and the grip: the
    // count (0 to 2) of hand locators it grips items at and their slots in
    // locatorTable.
    float superCarryTurnSpeed;
    uint8_t hasSuperCarryTurnSpeed;
    uint8_t jumpWithItems;
    uint8_t gripLocatorCount;
    uint8_t gripSlots[2];
    uint8_t locatorTable[16];  // the named locators ("define_locator"): locators by use
    float walkSpeed;
    float gravity;  // the air gravity (negative)
    // The costume variant (255 none; also the character group), the
    // security-door type it is (255 none) and the door types it may open
    // (bit n: type n; 0xFFFF every door), from the game's own keywords.
    uint8_t variant;
    uint8_t securityType;
    uint16_t securityAccess;
    // The ability bits doors and gizmos test (CharTypes_BuildAbilityMasks)
    // and the 16 character-group bits (CharGroups_Build).
    uint32_t abilityMask;
    uint16_t groupBits;
    uint8_t footprints;  // the footprint switch: the type leaves HUD footprints
    // What loose parts read: whether they pass its characters by, whether
    // its characters raise dust, how hard a hit pushes and leans them, its
    // running speed, and the reaction a block plays (only with
    // hasBlockReaction set: the zeroed block plays none).
    uint8_t ignoresParts;
    uint8_t makesDust;
    uint8_t hasBlockReaction;
    float pushStrength;
    float runSpeed;
    int32_t blockReaction;

    // ---- The definition file's fields ----
    // Wheels (the footprint of four-footed sampling): half tracks without
    // sign and axle positions.
    float wheelFrontX, wheelFrontZ, wheelBackX, wheelBackZ;
    uint8_t awkwardLocators[4];  // 255 free
    uint8_t awkwardModes[4];     // 0 plain .. 4 terrain x/z at locator
    float awkwardRadii[4];       // without sign
    CharHeadlight headlights[5];
    const BoomerangType* boomerang;           // null none
    float stopSpeed, idleSpeed, tiptoeSpeed;  // (walkSpeed and runSpeed above)
    float hoverDownSpeed;
    float backwardsFactor;
    float hoverHeight;
    float jumpSpeed, jumpAirTime, jumpHeight;
    float jump2Speed, jump2AirTime, jump2Height;
    float acceleration;
    float hoverTime;                                   // without sign
    float mountedCollisionSize;                        // no keyword writes it
    float headTurnLimit, headTiltLimit, headTurnRate;  // radians
    float cloakUpAngle, cloakDownAngle;  // radians: the fall-bend start and end angles
    float viewRange, hearDistance, viewHeightMax, viewHeightMin;
    float turnRate, turnRate2;
    float speedUpTime, slowDownTime;
    float jumpMoveSpeedScale, loopHeight;
    float blobShadowSize, weight, stunDeathChance;  // without sign
    float turbo, boostLength, boostWait;
    float banking, banking2;  // banking: the turn-lean factor
    float thrustDrawScale;
    uint32_t abilities;         // the ability word
    uint32_t builderAbilities;  // level-builder ability mask
    uint32_t layerMasks[kCharLayerMaskCount];
    int32_t wandSpark;  // particle type, -1 none
    float mediumSwapDistance, lowSwapDistance;
    uint64_t shadowLocators, thrustLocators, splatLocators;  // bit n: locator n
    float timeBaseTimes[4];
    uint8_t timeBaseSteps[4];
    int16_t extraSounds[6];               // ended by -1
    int16_t sounds[kCharTypeSoundCount];  // sample ids, -1 none
    int16_t boltType, defaultBoltType;    // bolt type indexes, -1 none
    int16_t holdBoltType, defaultHoldBoltType;
    int16_t torpedoType, defaultTorpedoType;
    int16_t weapon;  // extra model index, -1 none
    CharDefaultItem defaultItems[5];
    // The item type names of the default items (CharDefaultItem_Names,
    // CharDefKeywords.h; 0 none), looked up again whenever a level's item
    // types are in place (CharDefaultItems_Resolve).
    uint8_t defaultItemNames[5];
    int16_t riderAction;  // animation action id, -1 none
    uint16_t coinValue;   // 0 to 10000, a multiple of 10
    uint8_t blobShadowAlpha;
    uint8_t grappleGunLocator;  // 255 none
    uint8_t pilotSkill[4];      // speed, turn, lift, control
    // The locator bytes from here to debrisLocators: 255 none.
    uint8_t weaponLocators[4];
    uint8_t weaponShootLocators[4];
    uint8_t streakColours[4];  // 0 red, 1 green, 2 blue, 3 purple, 4 orange, 255 none
    uint8_t streakLocators[4][2];
    uint8_t streakTimes[4];  // 0 to 128
    uint8_t handLocators[2];
    uint8_t grappleLocators[2];
    uint8_t pivotLocators[2];
    uint8_t backpackLocators[2];
    uint8_t debrisLocators[2];
    int8_t singleLocators[kCharTypeSingleLocatorCount];
    uint8_t takeOverVariant;
    uint8_t hitPoints;          // the health byte
    uint8_t shieldHitPoints;    // the effect byte
    int8_t hairLayer;           // layer A
    int8_t hatLayer;            // layer C
    int8_t capeLayer;           // layer B
    uint8_t backpackLayers[4];  // the wall layers, 255 none
    uint8_t wheelPivot;         // 0 default .. 5 front to back
    // The costume's hat kind: 0 none, 11 its alternative hat, 12 ear muffs;
    // set by the wardrobes (game/gizmokinds/hats/HatMachine.h), never by a
    // keyword.
    uint8_t layerRule;
    uint8_t torpedoCapacity;  // 1 to 5
    uint8_t chatterDelay;
    uint8_t detonatorType;
    int16_t actions[kCharTypeActionCount];
    int16_t fear;  // the type this one fears, -1 none
    uint8_t phobias, phobiaAreas;
    uint8_t membershipMask;
    uint8_t dieAirPunchChance;
    uint8_t forceType;  // 0 none, 1 X and Y, 2 Y only
    uint8_t whipTexture;
    uint8_t customisable;
    int16_t customiserIdentity;     // 1 + type index, 0 none
    uint16_t coupledAiControlCone;  // a 16-bit angle
    CharSpellSlot spells[3];
    char vehicleSetup[23];  // the physics vehicle set-up's name
    // Melee and creature attacks (CharMeleeImpact.h, CharGrab.h): only one
    // attack anim follows the current one; the bone a grab bites with (-1
    // none); the stomp anim (-1 none); the type is ridden (its blows land
    // on punching victims); the speed a bite knocks its victim away at.
    uint8_t singleAttackAnim;
    int8_t grabBone;
    int16_t stompAnim;
    uint8_t rideable;
    float knockSpeed;
    // The beam emitters of its characters (Beams_CopySlots, CharGait.h):
    // five slot definitions, locator -1 empty.
    CharBeamSlot beamSlots[kCharBeamSlots];
    // The body joints that give off sparks on a free climber (bit n: joint
    // n; ClimbSparks_BodyJoints).
    uint64_t sparkJoints;
    // A drop-in moves the character to the first other player-controlled
    // character (DropIn_Start).
    uint8_t warpOnDropIn;
    // The two locators its wake rises at in water (255 none).
    uint8_t wakeLocators[2];
    // Its characters are never put to sleep (Sleep_Apply); no keyword sets
    // it yet.
    uint8_t noSleep;
    // The costume's wardrobe fields: it has an alternative hat (hat kind
    // 11), and the muffs special a wardrobe gave it. Flag word 1's
    // kCharFlag1SecondMuffs picks the second set of muffs.
    uint8_t altHat;
    // The HUD shows its still icon, never a live portrait; no keyword sets
    // it yet.
    uint8_t noPortrait;
    // The kind a whip tie of its characters takes ("WhipTie"); no keyword
    // sets it yet.
    uint8_t whipTieKind;
    QoHSpecial hatSpecial;
    // The hit layers of its characters while they fly (a flying vehicle's
    // altitude step, game/vehicles/VehicleKinds.h); 0 none. No keyword sets
    // it yet.
    uint32_t flyingLayerMask;
};
static_assert(sizeof(CharTypeData) <= kCharTypeGameDataBytes);

// The type's game-data block; null for a null type or one without a block.
inline CharTypeData* CharType_Data(const CharTypeInfo* type) {
    return type ? static_cast<CharTypeData*>(type->gameData) : nullptr;
}

// The type's flagWords[word] (word 0 is flag word 1); 0 for a null type or one
// without a game-data block.
inline uint32_t CharType_FlagWord(const CharTypeInfo* type, int32_t word) {
    const CharTypeData* data = CharType_Data(type);
    return data ? data->flagWords[word] : 0u;
}
