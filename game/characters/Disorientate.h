// "Disorientate": a character spins about random axes and drifts away from a
// point (the tractor beam and other attacks put characters in it). Every
// disoriented character turns the same angles: one spin set, drawn anew at
// every even whole second of a character's time in the state. The action
// block: ctx.ctxTimer the seconds in the state, ctx.ctxPoints[0] the point
// it drifts from, actionPhaseMark the even second of the last draw.
// Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// The spin set's bits: the angles that turn.
enum : uint32_t {
    kDisorientSpinLookYaw = 0x1,
    kDisorientSpinFaceYaw = 0x2,  // heading2, the drawn facing
    kDisorientSpinLookPitch = 0x4,
};
// The spin set every disoriented character shares (0 until the first draw).
extern uint32_t Disorientate_SpinSet;
// The largest drift push along either ground axis.
constexpr float kDisorientMaxPush = 100.0f;

// With a point: enters "Disorientate" (its time kept when it is in it
// already, else 0) and drifts from the point from now on. Then, in
// "Disorientate" (also without a point): one Disorientate_Step, the time
// runs on, and once the squared distance from the centre to the point is
// above 1.5 x range after more than 3 s the state ends in a quick turn
// (Char_StartTurn). Nothing for a null character.
void Disorientate_Enter(GameObject* character, const QoVec* point, float range);

// One frame of the spin and the drift: at an even whole second of the time
// that differs from actionPhaseMark a new spin set is drawn (each bit with
// chance 1/2 on the engine's minimal-standard generator, again until it
// holds the look yaw or the look pitch); each angle of the set eases a
// quarter turn on (rate 3); the push away from the point becomes this
// frame's impulse (forcedMove.x, forcedMove.z): s = 75 / (|v|^2 / 6 + 1) for
// v = centre - point, e = (v.z + 0.01) / (v.x + 0.01), x = (1 - e) s,
// z = e s, each magnitude cut to 100 and signed as v's component. Where
// v.x + 0.01 is 0 (or the push overflows), e has no value: both magnitudes
// are 100. Nothing for a null character.
void Disorientate_Step(GameObject* character);

// The drift push for the offset v from the point (x and z of the result;
// y is 0). Finite for every finite v.
QoVec Disorientate_Push(const QoVec& v);

void DisorientateResetForTests();
