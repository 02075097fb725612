// Controller rumble: a timed state for each of the two rumble pad slots,
// turned into motor values once a frame. Sounds, the game's rumble helpers
// and the frame tick feed it; pauses, state changes and a lost window focus
// stop it all at once. After 15 s of unbroken rumble the motors rest for 1 s.
#pragma once

#include "davade/pc/qopadrumble.h"

#include <cstdint>

struct QoPadRumbleState {
    float pulse;       // seconds the motors have run without a break
    float pause;       // while above 0 the motors are held off
    float onTime;      // while above 0 the high-frequency motor runs
    float remaining;   // seconds left of the strength envelope (hold + fade)
    float fadeLength;  // the fade part of the envelope
    int32_t strength;  // 0-255, the low-frequency level while holding
};
// The states of rumble pad slots 0 and 1.
extern QoPadRumbleState QoPadRumbleStates[2];

// Adds a request to the slot that holds `pad`; a pad in neither slot is
// ignored. The on-time only grows; the envelope is replaced when the request
// is stronger than the current level or the envelope is nearly over, and
// lengthened when the running strength is below 1.2 times the request's.
void QoPadAddRumble(const QoPad* pad, float onTime, int32_t strength, float hold, float fade);
// The same; a null pad does nothing.
void QoPadRumble(const QoPad* pad, float onTime, int32_t strength, float hold, float fade);
// The per-frame step of both slots: motor values out, timers down by dt.
void QoPadUpdateRumble(float dt);
// The frame tick: QoPadUpdateRumble(dt).
void QoPadTickRumble(float dt);
// Clears both slots' on-time and envelope (a running pause stays) and sends
// the motor values at once.
void QoPadStopAllRumble();
// How many times QoPadStopAllRumble ran.
extern int32_t QoPadRumbleStops;

void QoPadRumbleStatesResetForTests();
