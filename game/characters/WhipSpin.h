// The whip spin ("Whip_Spin"): the character runs about lashing the whip
// around itself and hits what comes near at random moments, recoiling from
// each lash; and the control function of "Whip", which moves the character
// during the strikes that carry it along (a running crack, the finishing
// step of an obstacle pull).
//
// Names as this file uses them: seconds in the spin ctx.ctxTimer, seconds
// since the button was let go ctx.ctxDuration, the spin anim ctx.ctxAnim,
// the lash recoil velocity ctx.ctxPoints[0] (x, z) with its timer
// actionPhase; the stick amount the spin started with actionStartSpeed.
// Main thread only.
#pragma once

#include <cstdint>

struct GameObject;
struct PadInput;

// Random lash rates (events per second) and the recoil's length.
constexpr float kWhipSpinCharacterLashes = 4.5f;
constexpr float kWhipSpinDestructibleLashes = 8.0f;
constexpr float kWhipSpinRecoilTime = 0.2f;
constexpr float kWhipSpinTail = 0.5f;        // the spin ends this long after the release
constexpr float kWhipSpinLeastBlock = 1.5f;  // a lashed AI blocks at least this long

// Starts "Whip_Spin" when the model has "whip_spin" (standing with
// "whip_spin_idle" when the stick is released and the model has it); 1 when
// started.
int32_t Whip_EnterSpin(GameObject* ch);
// The spin's frame: its end, the rumble and the lashes on characters and
// destructibles.
void WhipSpin_Update(GameObject* ch, int32_t buttonHeld);
// The control function of "Whip_Spin": the run speed eased in over the first
// half second from the start's stick amount, plus the recoil. 1.
int32_t WhipSpin_Control(GameObject* ch, uint16_t stickYaw, PadInput* pad, float stickAmount,
                         float* rates);
// The control function of "Whip": 0 while the strike does not drive the
// character, else 1 with the velocity set.
int32_t Whip_Control(GameObject* ch, uint16_t stickYaw, PadInput* pad, float stickAmount,
                     float* rates);
