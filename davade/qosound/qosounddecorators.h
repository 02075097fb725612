// The voice effects of the engine's voices: fade-out and stop, a timed volume
// change, 3-D panning with distance attenuation for one or two listeners and
// the surround bleed of a nearby sound. Constructing one does not link it;
// QoSoundAddDecorator puts it into its voice's chain (positional first).
#pragma once

#include "davade/qosound/qosoundengine.h"
#include "platform/audio_spatial.h"

#include <cstddef>
#include <cstdint>

// Fades the voice out over `duration` seconds and then stops it; a duration
// of 0 or less silences and stops it on its first update.
class StopSFX final : public Decorator {
public:
    StopSFX(int32_t voiceIndex, float duration);
    int32_t Update(PlayingSFX* voice, float frameTime) override;

    float duration;
    float level;
    float elapsed = 0.0f;
};

// Moves the voice's volume factor linearly from 1 to `target` over
// `duration` seconds and keeps it there.
class AdjustVolume final : public Decorator {
public:
    AdjustVolume(PlayingSFX* voice, float target, float duration);
    AdjustVolume(int32_t voiceIndex, float target, float duration);
    int32_t Update(PlayingSFX* voice, float frameTime) override;

    float target;
    float factor = 1.0f;
    float elapsed = 0.0f;
    float duration;
};

// Pans the voice for the nearest listener (or a blend of two in split
// screen) and scales its volume by the distance attenuation. The voice's
// source-voice settings point at `coefficients` while it exists.
class PositionalSFX final : public Decorator {
public:
    PositionalSFX(PlayingSFX* voice, const float* position, const QoAttenuation* attenuation,
                  int32_t interval);
    PositionalSFX(int32_t voiceIndex, const float* position, const QoAttenuation* attenuation,
                  int32_t interval);
    ~PositionalSFX() override;
    // From a pool of one per voice; the heap only when it is full.
    static void* operator new(size_t bytes);
    static void operator delete(void* p);
    int32_t Update(PlayingSFX* voice, float frameTime) override;

    plat::audio::Cone cone = {0, 0, 0, 1, 0, 1, 0, 1};
    plat::audio::Emitter emitter = {};
    plat::audio::DistanceCurve curve = {};
    plat::audio::CurvePoint points[2] = {{0, 1}, {1, 1}};
    int32_t countdown = 0;
    int32_t interval = 1;
    // Two source channels by six speakers: a stereo sample pans both alike.
    float coefficients[12] = {};
    float position[4] = {};
    QoAttenuation attenuation;
    float gain = 1.0f;  // the last calculation's attenuation

private:
    void Attach(PlayingSFX* voice, const float* at, const QoAttenuation* record, int32_t every);
    PlayingSFX* voice_ = nullptr;
};

// Feeds a nearby sound into the opposite speakers: up to `maximum` at
// `nearDist`, nothing from `farDist` on. Runs after the positional decorator.
class SurroundBleedFX final : public Decorator {
public:
    SurroundBleedFX(PlayingSFX* voice, int32_t ignored, float nearDist, float farDist, float maximum,
                    int32_t interval);
    SurroundBleedFX(int32_t voiceIndex, int32_t ignored, float nearDist, float farDist, float maximum,
                    int32_t interval);
    int32_t Update(PlayingSFX* voice, float frameTime) override;

    float nearDist;
    float farDist;
    float maximum;
    int32_t countdown = 0;
    int32_t interval;
};

// The distance from `position` to the listener (see the offset flag in
// qosounddecorators.cpp); `farDist` is the sound's far distance.
float QoSoundListenerDistance(const QoSoundListener* listener, const float* position, float farDist);
// The attenuation gain of the decorator's record at `distance`.
float QoSoundAttenuation(const PositionalSFX* decorator, float distance);
// The engine's nearest listener to `position`: 1 and *result, or 0 when no
// listener has a matrix (or no engine exists).
int32_t FindNearestListener(QoSoundListener** result, const float* position, float farDist);
