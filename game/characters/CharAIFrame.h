// The characters' AI frame: once a frame it starts the AI module's frame,
// sorts the characters into the AI's lists (the subjects, the players' side,
// the other side, the neutrals), steps each creature's AI, turns the AI's
// requests into pad input and goals for ledge, wall and climbing creatures,
// brings stranded AI party members back to player 1 and runs the sight
// sweep (CharSight.h).
#pragma once

#include "game/characters/padinput.h"

#include <cstdint>

struct GameObject;
struct WorldInfo;

// Pad buttons the frame presses for creatures: the bits of the pad record
// every reader of a character's input tests (padinput.h), and the two swim
// bits of an AI party member.
enum : uint32_t {
    kAIPadSwim1 = 0x2,
    kAIPadSwim2 = 0x8,
    kAIPadSpecial = kPadInputCarry,
    kAIPadJump = kPadInputJump,
    kAIPadAction = kPadInputAction,
    kAIPadStart = kPadInputStart,
};

// Switches and counters of the level the frame reads, and what it keeps.
struct CharAIFrameState {
    // Switches.
    bool ignorePlayers;   // creatures ignore players 1 and 2
    bool quiet;           // players make noise only beyond their walk speed
    bool catchUp;         // AI party members catch up in any play
    bool singleCoop;      // single-player co-op play
    bool scriptedCamera;  // the game camera runs a scripted mode
    bool noScreenTest;    // the level lists every party character as on screen
    float catchUpTimer;   // the party's catch-up timer: positive lets stragglers jump
    uint8_t sightByte;    // the level's sight byte for the zone table
    // Kept by the frame.
    float attackDelays[32];      // per player slot
    GameObject* nearestHostile;  // cleared at the start of every frame
    int32_t subjectCount;        // the last frame's list sizes
    int32_t sideCount;
    int32_t otherCount;
    int32_t neutralCount;
};
extern CharAIFrameState CharAIFrame;

// Screen half-extent within which a party character counts as on screen.
constexpr float kAIFrameOnScreen = 0.85f;
// The character switch repeats this often on screen (at once off screen).
constexpr float kAIFrameSwitchDelay = 0.25f;

void Chars_AIFramePass(WorldInfo* world);

// Writes the character's AI body (ai.bodyRecord) from the character: its
// feet position, collision radius, ground speed, height range and facing,
// and the links between body, character and creature. The frame pass runs
// it for every live character before the AI reads the bodies; a creature
// without a move radius of its own gets the default, twice its radius.
void Char_WriteAIBody(GameObject* character);

// Steering goals for creatures on ledges, along walls and on climbing
// paths: each moves the AI's steering point and returns 1 when it handled
// the creature (Creature_LedgeSideGoal may return 0).
int32_t Creature_ShuffleAlongLedge(GameObject* character);
int32_t Creature_LedgeSideGoal(GameObject* character);
int32_t Creature_SteerAlongWall(GameObject* character);
int32_t Creature_FollowClimbPath(GameObject* character);

void CharAIFrameResetForTests();
