// The AI creature record embedded in every character record (`ai`): what the
// AI system sees of the character. It begins with the AI navigation's
// creature record (AICreature), whose body is `bodyRecord`; then come the
// values the character placement and geometry code keeps each frame.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/ai/AICritter.h"

struct GameObject;

struct CharAIRecord : AICreature {
    AIBody bodyRecord;      // the body the AI steers (AICreature::body points at it)
    GameObject* character;  // the record it is embedded in (set when the character is created)
    QoVec point;            // where the AI system sees the character (Char_UpdateCentre)
    float radius;           // the character's collision radius + 0.05
    float dropDistance;     // how far below the feet the AI point may sit
    // Activation and AI sets.
    uint32_t flags;           // the AI flag word (kCharAI... bits)
    uint8_t activation;       // kCharAIActivate... state
    float activationDelay;    // seconds before a delayed activation
    int32_t activationCount;  // how often the character has been activated
    // The spawn record that made it is AICreature::placementIndex (255 none).
    uint8_t routeSetEntry;  // the route's set entry, 255 none; a reset clears it
    int32_t routeIndex;     // -1 none
    uint8_t phase;
    uint8_t column;  // its place in its set's formation
    uint8_t row;
    float reachDistance;
    QoVec returnPoint;  // where it returns to when activated again
    uint16_t returnHeading;
    uint8_t hasReturnPoint;
    uint32_t bookkeeping[7];  // the AI bookkeeping block
    GameObject* target;       // the AI target, null none
    float timers[2];
    float setValues[3];  // copied from its set's locator
    int16_t setValue16;
    uint32_t setFlags;  // its set's flag word
    void* scriptInst;   // its AI script instance, null none
    float follow;       // the follow value AISet_Start clears
    // ---- Resets (fields the character resets add) ----
    void* vehicleLink;     // the AI's vehicle link
    GameObject* takeOver;  // the take-over link and its two bytes
    uint8_t takeOverBytes[2];
    uint8_t resetByte;     // a byte a type reset clears
    float resetTimers[2];  // two timers a type reset clears
    float distances[2];    // two AI distances, 1e9 none
    void* links[4];        // four AI links
    float value;           // an AI value a type reset clears
    // ---- Activation and AI sets (fields the activation code adds) ----
    uint8_t seedValues[2];  // seeded from a route-owned spawn record of kind 10
    // ---- Creation (fields the creation code adds) ----
    // ---- Movement input (the virtual stick the input reader turns into
    // the character's input record) ----
    // Where the AI steers the character is AICreature::steerTarget, which
    // every movement source writes and the virtual stick reads.
    float moveSpeed;    // the speed an AI action asks for toward steerTarget (the fly-off)
    QoVec refPoint;     // the stick's start for rows with ctxFlags2 0x8000
    uint8_t stickMode;  // 1: the AI fills the stick itself
    uint8_t speedCap;   // 1: walk speed at most, 2: tiptoe speed at most
    uint8_t slowSteps;  // speeds below half the tiptoe speed are kept
    uint8_t scripted;   // AI-scripted: the character may not run
    // ---- Spawning (the character's life steps) ----
    uint8_t spawnState;   // 0 waiting, 1 counting spawnWait, 2 spawned, 3 held, 4 finished
    uint32_t spawnCount;  // respawns used
    // ---- Movement commands: the move mode (0 run, 1 walk, 2 tiptoe) is
    // AICreature::moveMode ----
    // ---- Origin (AIGame_GetOrigin): its formation point at its spawn
    // locator, computed once for its life ----
    uint8_t originKnown;
    QoVec origin;
    // ---- The AI frame (game/characters/CharAIFrame.h) ----
    uint8_t hold;                   // non-zero: the AI holds the creature still
    uint8_t routeFlag;              // the creature is on its route
    uint8_t routeByte;              // the route entry it heads for, 255 none
    uint8_t sideByte;               // the side of a ledge it moves to
    uint32_t linkRequirement;       // what the current path link asks of the character, 0 nothing
    void* blockingLink;             // the path link blocking it now, null none
    uint32_t blockingKinds;         // that link's link kinds
    void* ledgeLink;                // the ledge it holds, null none
    const uint8_t* ledgeDirection;  // the direction byte of its ledge record, null none
    void* climbPath;                // its climb-path record and the link it belongs to
    void* climbLink;
    float lift;           // the balloon lift the AI asks for
    uint8_t steerOption;  // the steering option word
    // ---- Link traversal (game/interactions/LinkTrav.h) ----
    QoVec linkTarget;  // the point the current traversal step steers to
    // Graph paths: (void*)1 while a traversal runs; routes: the route node
    // the traversal heads for. Null: no traversal.
    void* linkActive;
    uint8_t linkPhase;  // the link handler's phase while no traversal runs
    // ---- Script switches (game/aiactions/SwitchActions.h) ----
    uint8_t controlSystem;       // 0 normal, 1 rotational
    uint32_t creatureFlags;      // kCharAICreature... bits
    uint32_t avoidFlags;         // kCharAIAvoid... bits
    float avoidPlayerRadius[2];  // the player-avoid radius and its working copy
    // ---- Special routes (game/ai/NamedRoutes.h) ----
    uint16_t specialRouteMask;  // bit n: it may use special route n
    uint8_t specialRoute;       // the special route it is on, kSpecialRouteNone none
    // ---- The animation override ("OverrideAnimation",
    // game/aiactions/DoorLevelActions.h): the animation chosen is played
    // as `to` when it is `from`, or whatever it is when `from` is
    // kCharAIAnimOverrideAll (-1 none; a pair of equal ids changes nothing) ----
    int16_t animOverrideFrom;
    int16_t animOverrideTo;
};

// CharAIRecord::animOverrideFrom: every animation but those of the
// anim-control state kCharAIAnimOverrideKeptState.
constexpr int16_t kCharAIAnimOverrideAll = 900;
constexpr int16_t kCharAIAnimOverrideKeptState = 27;

// The animation to play for the chosen one under the record's override.
inline int32_t AIAnimOverride(const CharAIRecord* ai, int32_t anim, int32_t animControlState) {
    if (!ai || ai->animOverrideFrom == -1 || ai->animOverrideTo == -1)
        return anim;
    if (anim == ai->animOverrideFrom || (ai->animOverrideFrom == kCharAIAnimOverrideAll &&
                                         animControlState != kCharAIAnimOverrideKeptState))
        return ai->animOverrideTo;
    return anim;
}

// CharAIRecord::creatureFlags bits.
enum : uint32_t {
    kCharAICreatureZeroAccel = 1u << 18,  // moves without acceleration
};
// CharAIRecord::avoidFlags bits.
enum : uint32_t {
    kCharAIAvoidNoCharacters = 1u << 4,  // does not avoid character obstacles
    kCharAIAvoidNoJumping = 1u << 7,     // does not jump to avoid
};

// CharAIRecord::activation values.
enum : uint8_t {
    kCharAIActivateNow = 0,
    kCharAIActivateDelayed = 1,
    kCharAIActive = 2,
    kCharAIWaiting = 4,
};

// CharAIRecord::flags bits.
enum : uint32_t {
    kCharAIFlagSetUp = 0x1,               // made by the level set-up or the AI spawner
    kCharAIFlagNoCarryDraw = 0x2,         // not drawn on its carrier while carried
    kCharAIFlagShootOffscreen = 0x4,      // its type "can_shoot_offscreen"
    kCharAIFlagReach = 0x4000000,         // the reach distance applies (above 0), from its origin
    kCharAIFlagReachLocator = 0x8000000,  // the reach distance is measured from its locator
};
