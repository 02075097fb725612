/*
 * Keeps one timed rumble state per pad slot: requests merge into the slot's envelope, and the
 * frame step turns it into motor values before counting the timers down. States pair with
 * QoPadRumbleSlots by index, so a request only reaches a pad that already holds a slot. Stopping
 * clears the timers and runs the same step with no elapsed time.
 */
#include "davade/qosound/qosoundrumble.h"

#include "platform/input.h"

#include <algorithm>

constinit QoPadRumbleState QoPadRumbleStates[2] = {};
constinit int32_t QoPadRumbleStops = 0;

namespace {

constexpr float kSoundRumbleLastFrame = 0.033333335f;  // 1/30 s
constexpr float kSoundRumblePulseLimit = 15.0f;
constexpr float kSoundRumbleRest = 1.0f;

// The envelope's level now, not truncated.
float SoundRumbleLevel(const QoPadRumbleState& s) {
    // With fadeLength 0 this test takes any positive remaining, so the division below never sees
    // zero. Strength 200 with 0.25 s of a 0.5 s fade left gives 100.
    if (s.remaining > s.fadeLength)
        return float(s.strength);
    if (s.remaining > 0.0f)
        return float(s.strength) * s.remaining / s.fadeLength;
    return 0.0f;
}

}  // namespace

void QoPadAddRumble(const QoPad* pad, float onTime, int32_t strength, float hold, float fade) {
    if (!pad)
        return;
    for (int32_t i = 0; i < 2; ++i) {
        if (QoPadRumbleSlots[i] != pad)
            continue;
        QoPadRumbleState& s = QoPadRumbleStates[i];
        s.onTime = std::max(s.onTime, onTime);
        const float level = SoundRumbleLevel(s);
        // Compares with the faded level, not the starting strength: a request of 150 replaces a
        // 200 envelope that has faded to 100.
        if (level < float(strength) || s.remaining < kSoundRumbleLastFrame) {
            s.strength = strength;
            s.remaining = hold + fade;
            s.fadeLength = fade;
        } else if (s.remaining < hold + fade && 10 * s.strength < 12 * strength) {
            // The stronger running strength stays: against a request of 100, a strength of 110 is
            // extended (1100 < 1200) but 120 is not.
            s.remaining = hold + fade;
            s.fadeLength = fade;
        }
        return;
    }
}

void QoPadRumble(const QoPad* pad, float onTime, int32_t strength, float hold, float fade) {
    if (pad)
        QoPadAddRumble(pad, onTime, strength, hold, fade);
}

void QoPadUpdateRumble(float dt) {
    for (int32_t i = 0; i < 2; ++i) {
        const QoPad* pad = QoPadRumbleSlots[i];
        if (!pad)
            continue;
        QoPadRumbleState& s = QoPadRumbleStates[i];
        if (s.pause > 0.0f) {
            s.pause -= dt;
            const int32_t device = QoPadDeviceForPad(pad);
            if (device >= 0 && device <= 3)
                plat::input::padSetMotors(uint32_t(device), 0, 0);
        } else {
            const int32_t on = s.onTime > 0.0f;
            if (s.remaining > s.fadeLength) {
                QoPadSetMotorsForPad(pad, on, s.strength);
                s.pulse += dt;
            } else if (s.remaining > 0.0f) {
                QoPadSetMotorsForPad(pad, on, int32_t(float(s.strength) * s.remaining / s.fadeLength));
                s.pulse += dt;
            } else {
                QoPadSetMotorsForPad(pad, on, 0);
                s.pulse = int32_t(s.onTime) != 0 ? s.pulse + dt : 0.0f;
            }
        }
        if (s.pulse > kSoundRumblePulseLimit) {
            s.pulse = 0.0f;
            s.pause = kSoundRumbleRest;
        }
        // Both timers also run down during a pause, so a request can expire while the motors rest.
        s.onTime = std::max(0.0f, s.onTime - dt);
        s.remaining = std::max(0.0f, s.remaining - dt);
    }
}

void QoPadTickRumble(float dt) { QoPadUpdateRumble(dt); }

void QoPadStopAllRumble() {
    for (QoPadRumbleState& s : QoPadRumbleStates) {
        s.onTime = 0.0f;
        s.remaining = 0.0f;
        s.fadeLength = 0.0f;
        s.strength = 0;
    }
    ++QoPadRumbleStops;
    // A dt of 0 sends the cleared values now without shortening a running pause.
    QoPadUpdateRumble(0.0f);
}

void QoPadRumbleStatesResetForTests() {
    for (QoPadRumbleState& s : QoPadRumbleStates)
        s = QoPadRumbleState{};
    QoPadRumbleStops = 0;
}
