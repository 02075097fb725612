// The control functions of the character-state rows whose state decides how
// the character moves on the ground plane: the jumps, the landings and the
// anim-driven moves, combos, blocks, swipes, hit reactions, rolls, stuns,
// the AI fly-off and the targeted death flight. The on-foot control calls
// the row's function once a frame (early, or late for rows with
// kCtxFlag2LateHandler); each writes the wanted velocity (wantedVel), the
// velocity (vel) or nothing, and none of them changes the state, except
// that the death flight ends itself (DieTargeted_Land).
//
// Beside them four seek helpers the control code shares. Frame time is
// GameFrameTime; a speed along a yaw a is (s sin a, s cos a) in (x, z).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct PadInput;

// The signature of every row function: (character, stick yaw, pad, speed
// input, easing rates). Only CharCtl_Block reads the stick yaw, the pad and
// the speed; none touches the rates. A null character gives 0.

// "Jump", by the jump kind (ctx.ctxKind): the lunge (3) keeps its lunge
// speed unless the approach to the partner moves it; the slam (4) moves by
// its anim when the row has flag 0x10, else stands; the combo jump (2) runs
// along the yaw (backward with ctxBits 0x2000); the forced jumps 6, 7 and 9
// keep their forward speed (ctx.ctxTimer2), kind 6 only until the type's jump
// time has passed, when it stops dead (velocity too). With ctxBits 0x8000 the
// forced jumps, and every other kind always, are left to the movement
// controller: 0.
int32_t CharCtl_Jump(GameObject* ch, uint16_t stickYaw, PadInput* pad, float speed, float* rates);
// The landings, magic, shots and the other rows that move by their anim: the
// anim move when the row has flag 0x10, else the wanted x and z are 0.
int32_t CharCtl_AnimMove(GameObject* ch, uint16_t stickYaw, PadInput* pad, float speed,
                         float* rates);
// "Combo": stands (velocity too) once the blow is over (ctxBits 0x4, 0x8 or
// 0x10); else the approach to the partner, else the anim's speeds, the
// forward speed raised to "fight_minspeed" for an anim without sideways
// speed.
int32_t CharCtl_Combo(GameObject* ch, uint16_t stickYaw, PadInput* pad, float speed, float* rates);
// "Block" and "Hold": stand while there is no blocking object, no speed, the
// pad's hold-still bit, or a settled block outside "Hold"; otherwise run
// along the stick yaw.
int32_t CharCtl_Block(GameObject* ch, uint16_t stickYaw, PadInput* pad, float speed, float* rates);
// "Swipe": the anim move while it plays "weaponback", else run along the yaw.
int32_t CharCtl_Swipe(GameObject* ch, uint16_t stickYaw, PadInput* pad, float speed, float* rates);
// "TakeHit": the anim move.
int32_t CharCtl_TakeHit(GameObject* ch, uint16_t stickYaw, PadInput* pad, float speed,
                        float* rates);
// "Recoil": 1.2 backward along the yaw.
int32_t CharCtl_Recoil(GameObject* ch, uint16_t stickYaw, PadInput* pad, float speed, float* rates);
// "Roll": a player-controlled character runs along the yaw; others are left
// to the movement controller (0).
int32_t CharCtl_Roll(GameObject* ch, uint16_t stickYaw, PadInput* pad, float speed, float* rates);
// "Stunned": slides backward at the stun's slide speed (the z of
// ctx.ctxPoints[0]); stands in a held stun (actionKind not 0) or while busy
// (charFlags 0x2).
int32_t CharCtl_Stunned(GameObject* ch, uint16_t stickYaw, PadInput* pad, float speed,
                        float* rates);
// "FlyToAIPos": the wanted velocity seeks (0.15 a second squared) the AI's
// target point at its move speed, the velocity copies it and the body
// pitches along it. Returns 3.
int32_t CharCtl_FlyToAIPos(GameObject* ch, uint16_t stickYaw, PadInput* pad, float speed,
                           float* rates);
// "DieTargeted": the flight in an arc from ctx.ctxPoints[0] to
// ctx.ctxPoints[1] at speed actionPhase, timed by ctx.ctxTimer; lands
// (DieTargeted_Land) in the frame the timer passes the flight time. A zero
// speed or distance is a flight of no time. ctxBits 0x40 freezes it (0).
int32_t CharCtl_DieTargeted(GameObject* ch, uint16_t stickYaw, PadInput* pad, float speed,
                            float* rates);
// Ends the death flight: with contact and an attacker (the player character
// of lastHitBySlot) the blow-up objects around the centre are hit; then the
// model breaks apart and the character dies, killed by the attacker.
void DieTargeted_Land(GameObject* ch);

// A fight move's forward speed: an anim without sideways speed moves forward
// at least the game's fight minimum speed (when that is positive).
float CharCtl_FightForward(float side, float forward);

// ---- Seek helpers ----
// out = current moved toward target by at most rate x frame time (a vector
// length). out may be either input.
void VecSeek(QoVec* out, const QoVec* target, const QoVec* current, float rate);
// VecSeek on the ground plane (both points at y = 0); out.y = target.y.
void VecSeekXZ(QoVec* out, const QoVec* target, const QoVec* current, float rate);
// The 16-bit angle current turned toward target the short way by at most
// rate x frame time degrees; 0..0xFFFF.
int AngleSeekDeg(int target, int current, float rate);
// The velocity that arrives at target from `from`: the offset with its y no
// higher than 0, travelled at speed, slowed within `slow` of the stop
// distance, never past the stop distance; zero once within it (or at the
// point itself). The step itself when the frame time is 0.
void VelArriveXZ(QoVec* out, const QoVec* target, const QoVec* from, float stop, float slow,
                 float speed);
