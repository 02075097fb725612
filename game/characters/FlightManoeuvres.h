// Flying characters' manoeuvres: loops ("Loop"), barrel rolls ("BarrelRoll")
// and quick turns chosen by the stick when the manoeuvre button is pressed,
// the height a flyer keeps above the ground with the lift of a loop or turn,
// the launch ("Launch") that takes a character up to that height, and the
// body poses of these states and a few others.
#pragma once

#include <cstdint>

struct GameObject;
struct PadInput;
struct QoMtx;

// Lengths in seconds.
constexpr float kLoopLength = 1.5f;
constexpr float kBarrelRollLength = 0.75f;
// No new manoeuvre for this long after a loop.
constexpr float kLoopTurnDelay = 0.3f;
// A loop may be joined from this long after its start until this long
// before its end.
constexpr float kLoopJoinAfter = 0.3f;
constexpr float kLoopJoinBefore = 0.2f;
// The stick's angle off the facing: from kRollAngle a barrel roll, from a
// quarter turn a quick turn; nearer ahead a loop.
constexpr int32_t kRollAngle = 1821;
// What Flight_TargetHeight answers without a height.
constexpr float kFlightNoHeight = 2000000.0f;
// Type data flag (flag word 5): gentle loops and sways instead of full turns.
constexpr uint32_t kFlightGentlePoses = 0x8000;
// ctxBits of a loop: it turns the other way.
constexpr uint32_t kLoopMirrored = 0x200;
// ctxBits of a float flip: its pose turns the other way.
constexpr uint32_t kFloatFlipMirrored = 0x200000;
// The surface kinds over which a flyer keeps to its float height.
constexpr uint8_t kFlightFloatSurfaceA = 7;
constexpr uint8_t kFlightFloatSurfaceB = 16;

// The hint shown when a loop starts (0: the game's table has none).
extern int32_t Flight_LoopHint;

// Per frame for a flyer: runs a loop or barrel roll, or in no state starts
// one (or a quick turn) on buttonPressed by the stick's direction. held has
// no effect. loopAllowed 0 drops loops and turns (barrel rolls stay).
void Flight_Manoeuvres(GameObject* character, uint32_t buttonPressed, uint32_t held, PadInput* pad,
                       int32_t loopAllowed);

// The share of the character's timed state that has run, 0 to 1: 1 -
// timer / duration (1 for a state without length).
float Char_ActionProgress(const GameObject* character);

// The lift a running "Turn" or "Loop" adds to the flying height; 0 in any
// other state.
float Flight_ManoeuvreHeight(const GameObject* character);
// The height a flyer steers to: the ground (or float height) below, plus the
// level's fly height (else the type's hover height), plus the manoeuvre
// lift; kFlightNoHeight for vehicle types, in no-flight levels and without
// ground below.
float Flight_TargetHeight(const GameObject* character);

// Starts "Launch" from the character's position (nothing while launching):
// released from gizmos, its action state cleared.
void Launch_Start(GameObject* character);
// Per frame in "Launch": climbs nose-up at half run speed to the target
// height, levels off (at most a full turn a second), then cruises in over a
// second to full run speed while the height eases onto the target.
void Launch_Update(GameObject* character);

// Turns the body matrix for the pose of the character's state: a turn, a
// loop, a barrel roll, a wall shuffle, a float flip and hanging turned
// round under an object. Other states leave it alone.
void Char_StatePose(const GameObject* character, QoMtx* matrix);

void FlightManoeuvresResetForTests();
