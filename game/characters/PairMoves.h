// The special-move table: paired animations between an attacker and its
// victim, read once at boot from "chars\specialmoves.txt" into the permanent
// arena. A move's number is its index in the table. Choosing, starting and
// ending moves is PairMoveChoice.h; their play frame by frame is
// PairMovePlay.h.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct QoFPar;

// The table holds at most this many moves: a character keeps its move index
// in a signed byte and the random choice keeps its candidates in 64 bits.
constexpr int32_t kSpecialMoveMax = 64;
// A character set: one bit per character type (16 words of 32 bits).
constexpr int32_t kSpecialMoveCharWords = 16;
constexpr int32_t kSpecialMoveCharTypes = kSpecialMoveCharWords * 32;
// "all" sets the first 15 words: types 0 to 479.
constexpr int32_t kSpecialMoveAllWords = 15;
// A frame byte that means "none" (and an open window end).
constexpr uint8_t kSpecialMoveNoFrame = 255;

// Move flags (SpecialMoveDef::flags; the "not" flags use the same bits).
enum : uint32_t {
    kSpecialMoveCanAlwaysDo = 0x1,
    kSpecialMoveKillVictimAtEnd = 0x2,
    kSpecialMoveKillVictimAtRelease = 0x4,
    kSpecialMoveFlashVictimAtAttackEnd = 0x8,
    kSpecialMoveThrowKillPartsUp = 0x10,
    kSpecialMoveVictimIgnoresAttacks = 0x20,
    kSpecialMoveLastOpponentOnly = 0x40,
    kSpecialMoveStunVictimAtEnd = 0x80,
    kSpecialMoveButtonSpecial = 0x200,
    kSpecialMoveButtonAuto = 0x400,
    kSpecialMoveButtonMask = 0x600,
    kSpecialMoveAiOnly = 0x800,
    kSpecialMoveCanUseOnBoss = 0x1000,
    kSpecialMoveDeactivatedOnly = 0x2000,
    kSpecialMovePermanentHold = 0x4000,
    kSpecialMoveDeactivateVictimAtEnd = 0x8000,
    kSpecialMoveDeactivateVictimAtRelease = 0x10000,
    kSpecialMoveOnlyNearObstacle = 0x20000,
    kSpecialMoveVictimTiedUp = 0x40000,
    kSpecialMoveWhipOnly = 0x80000,
    kSpecialMoveTargettingOnly = 0x100000,
    kSpecialMoveOverrideBlocks = 0x200000,
    kSpecialMoveMash = 0x400000,
    kSpecialMoveDisarmVictimAtEnd = 0x800000,
    kSpecialMoveTargeting = 0x1000000,
    kSpecialMoveThrowVictimAtEnd = 0x2000000,
    kSpecialMoveWaggleFree = 0x4000000,
    kSpecialMoveExcludePlayers = 0x8000000,
    kSpecialMoveExcludeParty = 0x10000000,
};

// One move. Frame windows are animation frames; a window's end of 255 is
// open.
struct SpecialMoveDef {
    int16_t attackerAction;      // the action the attacker plays, -1 none
    int16_t victimAction;        // the action the victim plays, -1 none
    int16_t attackerMoveAction;  // the attacker's moving variant, -1 none
    int16_t victimMoveAction;    // the victim's action while the attacker moves, -1 none
    int16_t victimThrowAction;   // the victim's action when thrown, -1 none
    uint32_t attackerChars[kSpecialMoveCharWords];  // types that can attack
    uint32_t victimChars[kSpecialMoveCharWords];    // types that can be the victim
    uint64_t attackerItems;                // item types the attacker must hold; 0 no condition
    uint64_t victimItems;                  // item types the victim must hold; 0 no condition
    float attackerSpeedX, attackerSpeedZ;  // local speeds in the translation windows
    float victimSpeedX, victimSpeedZ;
    float distanceApart;        // the victim's distance in front of the attacker
    float victimOffsetY;        // the victim's height offset from the attacker
    uint32_t flags;             // kSpecialMove... bits
    uint32_t notFlags;          // conditions that must not hold
    uint8_t disarmVictimFrame;  // 255 none
    uint8_t percentChance;      // 0 to 100
    uint8_t extraLayers;        // bit n: animation layer n plays with the move
    uint8_t attackerTransXStart, attackerTransXEnd;
    uint8_t attackerTransZStart, attackerTransZEnd;
    uint8_t victimTransXStart, victimTransXEnd;
    uint8_t victimTransZStart, victimTransZEnd;
    uint8_t victimRotYStart, victimRotYEnd;
    uint8_t attackerRotYStart, attackerRotYEnd;
    int32_t attackerRotDistY;  // the attacker's turn over its window, 16-bit angle units
    int16_t sfx;               // -1 none: the attacker's shout plays at sfxDelay
    int16_t sfxDelay;          // hundredths as read
    float minDuration;         // seconds before a chained follow-up may be asked for
    float maxDuration;         // the longest hold in seconds
    int8_t phase;              // the phase in a chain, -1 none
    uint8_t fps;               // the playback rate; 0 the action's own
    uint8_t killVictimFrame;   // where the victim's part ends; 255 the whole action
    uint8_t doomedSfx;         // the frame after which the doomed sound plays; 255 none
    uint8_t throwVictimFrame;  // 255 none
    QoVec disarmMomentum;      // local velocity of the knocked-away item
};

// A move name and the slot its index is written to; a table of them ends with
// a null name.
struct SpecialMoveName {
    const char* name;
    int16_t* slot;
};

// The table (null when no move was read) and its length.
extern SpecialMoveDef* SpecialMoves_Table;
extern int32_t SpecialMoves_Count;

// Reads the file into the arena at *cursor rounded up to 8 bytes, never past
// *end; returns the new cursor and leaves *cursor there. A file that does not
// open leaves the table empty and the cursor as it was. Reading stops at
// kSpecialMoveMax moves or when the next record would pass the end, with one
// warning. names may be null.
uintptr_t SpecialMoves_Configure(const char* fileName, uintptr_t* cursor, uintptr_t* end,
                                 const SpecialMoveName* names = nullptr);
// The same over an open reader (text in memory in tests); closes nothing.
uintptr_t SpecialMoves_ConfigureReader(QoFPar* reader, uintptr_t* cursor, uintptr_t* end,
                                       const SpecialMoveName* names);
// Forgets the table (tests).
void SpecialMovesResetForTests();

// The move of an index, null for one outside the table.
const SpecialMoveDef* SpecialMove_Get(int32_t index);

// Accessors by move index; -1 (or any index outside the table) gives the
// neutral value.
int32_t SpecialMove_AttackerAction(int32_t index);
int32_t SpecialMove_VictimAction(int32_t index);
float SpecialMove_DistanceApart(int32_t index);
float SpecialMove_VictimOffsetY(int32_t index);
// Write x and z to the outputs given (either may be null).
void SpecialMove_AttackerSpeeds(int32_t index, float* x, float* z);
void SpecialMove_VictimSpeeds(int32_t index, float* x, float* z);
// flags AND mask, or all flags for mask 0.
uint32_t SpecialMove_Flags(int32_t index, uint32_t mask);

// The victim's offset from the attacker: the distance apart along the
// attacker's heading, at the move's victim height offset.
void SpecialMove_VictimPlace(int32_t index, const GameObject* attacker, QoVec* out);
