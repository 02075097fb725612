// Parachuting: a character in "Parachuting" drops under a chute and steers
// down to the nearest landing point of the level's parachute splines. The
// state's control function sets the wanted velocity each frame; the
// per-frame step runs the phases and ends the state.
//
// Names of the record as this file uses them: the phase is actionKind, the
// phase timer ctx.ctxTimer, the anim ctx.ctxAnim, the landing point
// ctx.ctxPoints[0], the flight vector ctx.ctxPoints[1] (its y the flight's
// vertical speed), the flight yaw actionStartYaw; the yaw is heading, the
// wanted velocity wantedVel. Busy is charFlags 0x2, carried modeFlags 0x80.
//
// Phases: 0 falling before the chute opens, 1 opened, 2 steering, 3 landing,
// 4 flying to the landing point, 5 landed from the flight, 6 and above
// finished.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct CharModel;
struct GameObject;
struct PadInput;

enum : int32_t {
    kChutePhaseFalling = 0,
    kChutePhaseOpened = 1,
    kChutePhaseSteering = 2,
    kChutePhaseLanding = 3,
    kChutePhaseFlying = 4,
    kChutePhaseLanded = 5,
    kChutePhaseFinished = 6,
    kChutePhaseDone = 7,
};

// The chute model's anims.
enum : int16_t {
    kChuteAnimOpen = 1,
    kChuteAnimActivate = 132,
    kChuteAnimDeactivate = 133,  // the landing anim
};

// Game sounds.
enum : int32_t {
    kSfxChuteOpen = 277,
    kSfxChuteLand = 278,  // the landing point is reached or the flight starts
    kSfxChuteFail = 279,  // a release that is not steep enough
    kSfxChuteLoop = 280,  // kept playing while the state lasts
};

// The chute's model (null: none; its anims then have no length).
extern CharModel* Parachute_ChuteModel;

// The state's control function (the row signature of CharContexts.h):
// returns 3 (it set the wanted velocity; the vertical channel is controlled
// with the x rate) in every case; outside "Parachuting" it does nothing else.
int32_t Parachute_Control(GameObject* ch, uint16_t stickYaw, PadInput* pad, float speed,
                          float* rates);
// The per-frame step with the frame time; nothing outside "Parachuting".
void Parachute_Update(GameObject* ch, float dt);
// The landing point nearest to the position (squared distance, ties keep
// the first found) raised by 1.2; false when the level has none.
bool Parachute_FindLandingPoint(const QoVec* position, QoVec* out);
// Enters "Parachuting" at phase 0 (the AI script's "StartParachuting").
void Parachute_Start(GameObject* ch);
void Parachute_SetPhase(GameObject* ch, int32_t phase);

// The control's steps. steer is the steering vector (x, z; zero: none).
void Parachute_Glide(GameObject* ch, const QoVec* steer);
void Parachute_Steer(GameObject* ch, const QoVec* steer);
void Parachute_Fly(GameObject* ch);
void Parachute_StartFlight(GameObject* ch);
void Parachute_Lean(GameObject* ch, const QoVec* steer);
