/*
 * Each decorator's Update runs on a playing voice and changes its working state. The fade, volume
 * and positional effects multiply work.volume, so they combine instead of replacing each other.
 * PositionalSFX also owns the speaker matrix that the voice's DSP settings point at, and
 * SurroundBleedFX edits that matrix in place, so it has to run after it. Both do their costly work
 * only when a countdown has run out. Listener choice and distance come from the functions at the
 * end, which the positional effect calls on each calculation.
 */
#include "davade/qosound/qosounddecorators.h"

#include "davade/qomath/qoquat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr float kSoundDecoratorsFar = 3.4028235e38f;
constexpr int32_t kSoundDecoratorsSpeakers = 6;
// Both source channels of a stereo sample sit straight ahead.
constexpr float kSoundDecoratorsAzimuths[2] = {0.0f, 0.0f};

PlayingSFX* SoundDecoratorsVoice(int32_t index) {
    QoSoundEventManager* m = QoSoundEventManager::Get();
    return m ? m->Voice(index) : nullptr;
}

// Beyond farDist, or with farDist below nearDist, the gain is 0. Kinds other than 0 and 1 give
// full volume up to farDist.
float SoundDecoratorsGain(const QoAttenuation& a, float d) {
    if (d > a.farDist || a.farDist < a.nearDist)
        return 0.0f;
    if (a.kind == 0) {
        if (d <= a.nearDist)
            return 1.0f;
        // The added 1 makes the curve start at exactly 1 at nearDist. With nearDist 5 and a
        // distance of 7, x is 3 and the gain 1/9.
        const float x = (d - a.nearDist) + 1.0f;
        return std::clamp(1.0f / (x * x), 0.0f, 1.0f);
    }
    if (a.kind == 1) {
        // Equal distances would divide by zero below. With nearDist 10 and farDist 30, a distance
        // of 15 gives 15/20, or 0.75.
        if (a.farDist - a.nearDist == 0.0f)
            return 1.0f;
        return (a.farDist - d) / (a.farDist - a.nearDist);
    }
    return 1.0f;
}

float SoundDecoratorsDistance(const float* a, const float* b) {
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return std::sqrt(x * x + y * y + z * z);
}

// The listener's ear wins if it has a matrix. The result is null only when neither has one.
const float* SoundDecoratorsPanMatrix(const QoSoundListener* l) {
    return l->ear && l->ear->matrix ? l->ear->matrix : l->matrix;
}

// A pool of positional decorators, one per voice, so placing a voice never
// reaches the heap; the heap only backs a full pool.
alignas(PositionalSFX) unsigned char g_soundDecoratorsPool[QoSoundEventManager::kVoices][sizeof(PositionalSFX)];
// Nonzero marks the pool slot of the same index as taken; operator new sets it and operator delete
// clears it.
constinit uint8_t g_soundDecoratorsPoolUsed[QoSoundEventManager::kVoices] = {};

}  // namespace

// ---------------------------------------------------------------------------

StopSFX::StopSFX(int32_t voiceIndex, float seconds)
    : duration(seconds), level(seconds > 0.0f ? 1.0f : 0.0f) {
    (void)voiceIndex;
}

int32_t StopSFX::Update(PlayingSFX* voice, float frameTime) {
    // A duration of 0 or less starts at level 0 and skips this, which also avoids dividing by it.
    // With a duration of 2 and frames of 0.5 the level goes 0.75, 0.5, 0.25, 0.
    if (level != 0.0f) {
        elapsed += frameTime;
        level = 1.0f - elapsed / duration;
    }
    // A level past 0 silences; it never turns the volume negative.
    voice->work.volume *= std::max(level, 0.0f);
    if (level <= 0.0f)
        voice->stop.store(1);
    return 0;
}

// The sign of the target is dropped, so -0.5 fades to 0.5.
AdjustVolume::AdjustVolume(PlayingSFX*, float to, float seconds)
    : target(std::fabs(to)), duration(seconds) {}

AdjustVolume::AdjustVolume(int32_t, float to, float seconds) : target(std::fabs(to)), duration(seconds) {}

int32_t AdjustVolume::Update(PlayingSFX* voice, float frameTime) {
    if (duration != 0.0f)
        elapsed += frameTime;
    // Past the end the target is assigned outright, so no rounding error remains. Before that, a
    // target of 0.2 over 4 seconds gives 1 - 0.8 * 0.25 = 0.8 after one second.
    if (duration <= 0.0f || duration < elapsed)
        factor = target;
    else if (factor != target)
        factor = 1.0f + (target - 1.0f) * (elapsed / duration);
    voice->work.volume *= factor;
    return 0;
}

// ---------------------------------------------------------------------------

void* PositionalSFX::operator new(size_t bytes) {
    for (int32_t i = 0; i < QoSoundEventManager::kVoices; ++i)
        if (!g_soundDecoratorsPoolUsed[i] && bytes <= sizeof g_soundDecoratorsPool[i]) {
            g_soundDecoratorsPoolUsed[i] = 1;
            return g_soundDecoratorsPool[i];
        }
    return ::operator new(bytes);
}

void PositionalSFX::operator delete(void* p) {
    auto* at = static_cast<unsigned char*>(p);
    unsigned char* const first = &g_soundDecoratorsPool[0][0];
    // The address tells where the object came from: inside the pool only its flag is cleared, and
    // anything else, null included, goes to the global delete.
    if (at >= first && at < first + sizeof g_soundDecoratorsPool) {
        g_soundDecoratorsPoolUsed[(at - &g_soundDecoratorsPool[0][0]) / sizeof(PositionalSFX)] = 0;
        return;
    }
    ::operator delete(p);
}

PositionalSFX::PositionalSFX(PlayingSFX* voice, const float* at, const QoAttenuation* record,
                             int32_t every) {
    Attach(voice, at, record, every);
}

PositionalSFX::PositionalSFX(int32_t voiceIndex, const float* at, const QoAttenuation* record,
                             int32_t every) {
    Attach(SoundDecoratorsVoice(voiceIndex), at, record, every);
}

// Shared by both constructors. A null record falls back to the engine's default attenuation, and a
// null position leaves the zeros from the class.
void PositionalSFX::Attach(PlayingSFX* voice, const float* at, const QoAttenuation* record, int32_t every) {
    voice_ = voice;
    QoSoundEventManager* m = QoSoundEventManager::Get();
    attenuation = record ? *record : m ? m->defaultAttenuation : QoAttenuation{};
    interval = every;
    if (at)
        std::memcpy(position, at, 3 * sizeof(float));
    position[3] = 1.0f;
    // The emitter and curve point at members of this object, so it must not be copied or moved.
    // Both curve points hold the value 1, as the falloff with distance comes from
    // SoundDecoratorsGain.
    curve = {points, 2};
    emitter.cone = &cone;
    emitter.front = {0, 0, 1};
    emitter.top = {0, 1, 0};
    emitter.position = {position[0], position[1], position[2]};
    emitter.channelAzimuths = kSoundDecoratorsAzimuths;
    emitter.volumeCurve = &curve;
    emitter.curveDistanceScaler = attenuation.farDist;
    emitter.dopplerScaler = 1.0f;
    if (!voice)
        return;
    const int32_t channels = voice->sample && voice->sample->format ? voice->sample->format->GetChannels() : 1;
    emitter.channelCount = uint32_t(channels);
    voice->positional = this;
    if (plat::audio::DspSettings* dsp = QoSoundVoiceDsp(voice)) {
        // The panning matrix has one row per speaker of the spatial instance
        // (six on a 5.1 device).
        uint32_t speakers = m ? m->x3dInstance.channelCount : 0;
        // The coefficient array has six speaker rows, so an unset or larger speaker count is
        // replaced by six.
        if (speakers == 0 || speakers > kSoundDecoratorsSpeakers)
            speakers = kSoundDecoratorsSpeakers;
        dsp->sourceChannelCount = uint32_t(channels);
        dsp->destinationChannelCount = speakers;
        dsp->matrixCoefficients = coefficients;
        dsp->reverbLevel = 0.0f;
    }
}

PositionalSFX::~PositionalSFX() {
    if (!voice_)
        return;
    // The settings point at this object's coefficients, so they must be cleared before its memory
    // goes back to the pool.
    if (plat::audio::DspSettings* dsp = QoSoundVoiceDsp(voice_)) {
        dsp->matrixCoefficients = nullptr;
        dsp->sourceChannelCount = 0;
        dsp->destinationChannelCount = 0;
        dsp->reverbLevel = 0.0f;
    }
    // The voice may already refer to another positional decorator, and that link has to stay.
    if (static_cast<void*>(voice_->positional) == static_cast<void*>(this))
        voice_->positional = nullptr;
}

int32_t PositionalSFX::Update(PlayingSFX* voice, float) {
    // A calculation is followed by as many held updates as interval says: with 2, one update in
    // three calculates.
    if (countdown > 0) {
        // The last gain holds until the next calculation, whichever update
        // the voice's apply step falls on.
        --countdown;
        voice->work.volume *= gain;
        return 0;
    }
    QoSoundEventManager* m = QoSoundEventManager::Get();
    plat::audio::DspSettings* dsp = QoSoundVoiceDsp(voice);
    // The position is read anew from the translation row of the voice's transform; the position
    // given at construction only seeded the emitter.
    const float* at = &voice->transform[12];
    emitter.position = {at[0], at[1], at[2]};
    if (dsp)
        emitter.channelCount = dsp->sourceChannelCount;
    emitter.channelAzimuths = kSoundDecoratorsAzimuths;
    // Zeroed before the early return below, so without a listener the matrix is silent. That
    // return leaves countdown at 0, and the next update tries again.
    std::memset(coefficients, 0, sizeof coefficients);
    const float farDist = attenuation.farDist;
    QoSoundListener* nearest = nullptr;
    if (!m || !dsp || !m->FindNearestListener(&nearest, at, farDist))
        return 0;

    float local[12] = {};
    // The calculation writes to a local matrix through a copy of the settings, so the voice's
    // coefficients change only when it succeeds and otherwise stay zero.
    plat::audio::DspSettings settings = *dsp;
    settings.matrixCoefficients = local;

    int32_t offsets = 0;
    for (const QoSoundListener& l : m->listeners)
        offsets += l.offset != 0;
    float d = 0.0f;
    QoMtx blended;
    const float* pan = nullptr;
    // The blend is used only when at least two listeners have their offset flag set; otherwise the
    // nearest one decides both distance and panning.
    if (offsets <= 1) {
        d = QoSoundListenerDistance(nearest, at, farDist);
        pan = SoundDecoratorsPanMatrix(nearest);
    } else {
        // Split screen: listeners 0 and 1, each with its ear (itself without).
        QoSoundListener* l0 = &m->listeners[0];
        QoSoundListener* l1 = &m->listeners[1];
        QoSoundListener* e0 = l0->ear && l0->ear->matrix ? l0->ear : l0;
        QoSoundListener* e1 = l1->ear && l1->ear->matrix ? l1->ear : l1;
        auto dist = [&](const QoSoundListener* l) {
            return l->matrix ? QoSoundListenerDistance(l, at, farDist) : kSoundDecoratorsFar;
        };
        const float x = std::min(dist(l0), dist(e0));
        const float z = std::min(dist(l1), dist(e1));
        d = std::min(x, z);
        const float g0 = SoundDecoratorsGain(attenuation, x);
        const float g1 = SoundDecoratorsGain(attenuation, z);
        // The share of listener 0 in the blend: gains of 0.6 and 0.2 give 0.75. Two zero gains
        // give 0 instead of a division by zero.
        const float w = g0 + g1 > 0.0f ? g0 / (g0 + g1) : 0.0f;
        if (w > 0.0f && w < 1.0f && e0->matrix && e1->matrix) {
            QoQuat q0, q1, q;
            QoMtxToQuat(reinterpret_cast<const QoMtx*>(e0->matrix), &q0);
            QoMtxToQuat(reinterpret_cast<const QoMtx*>(e1->matrix), &q1);
            // Turns from listener 1 towards listener 0 by w, in the same direction as the position
            // blend below. At w 0.75, x positions of 0 for listener 1 and 10 for listener 0 give
            // 7.5.
            QoQuatSlerp(&q, &q1, &q0, w);
            QoQuatToMtx(&q, &blended);
            for (int32_t i = 0; i < 3; ++i)
                blended.m[3][i] = e1->matrix[12 + i] + w * (e0->matrix[12 + i] - e1->matrix[12 + i]);
            blended.m[3][3] = 1.0f;
            pan = &blended.m[0][0];
        } else {
            pan = SoundDecoratorsPanMatrix(nearest);
        }
    }

    // Raised for this one calculation only. Without the reset below it would grow by another
    // factor of 100 each time.
    emitter.curveDistanceScaler *= 100.0f;
    const plat::audio::Listener listener{{pan[8], pan[9], pan[10]},
                                         {pan[4], pan[5], pan[6]},
                                         {pan[12], pan[13], pan[14]},
                                         {0, 0, 0},
                                         nullptr};
    if (plat::audio::calculateMatrix(m->x3dInstance, listener, emitter, &settings) == plat::audio::kOk)
        std::memcpy(coefficients, local, sizeof coefficients);
    emitter.curveDistanceScaler = farDist;

    // The gain uses the nearer distance even when the panning was blended, and it is stored for
    // the updates that skip the calculation.
    gain = SoundDecoratorsGain(attenuation, d);
    voice->work.volume *= gain;
    countdown = interval;
    return 0;
}

// ---------------------------------------------------------------------------

SurroundBleedFX::SurroundBleedFX(PlayingSFX*, int32_t, float nearAt, float farAt, float most, int32_t every)
    : nearDist(nearAt), farDist(farAt), maximum(most), interval(every) {}

SurroundBleedFX::SurroundBleedFX(int32_t, int32_t, float nearAt, float farAt, float most, int32_t every)
    : nearDist(nearAt), farDist(farAt), maximum(most), interval(every) {}

int32_t SurroundBleedFX::Update(PlayingSFX* voice, float) {
    if (countdown > 0) {
        --countdown;
        return 0;
    }
    QoSoundEventManager* m = QoSoundEventManager::Get();
    const float* at = &voice->transform[12];
    float c = kSoundDecoratorsFar;
    // Takes the plain distance to the listener's matrix, without the offset of
    // QoSoundListenerDistance. With no engine or matrix, c keeps its huge start value and no bleed
    // is added.
    for (int32_t i = 0; m && i < 2; ++i)
        if (const float* x = m->listeners[i].matrix)
            c = std::min(c, SoundDecoratorsDistance(at, x + 12));
    plat::audio::DspSettings* dsp = QoSoundVoiceDsp(voice);
    // The code below indexes speakers up to 5, so only a six-speaker matrix qualifies.
    if (farDist > c && dsp && dsp->matrixCoefficients &&
        dsp->destinationChannelCount == uint32_t(kSoundDecoratorsSpeakers) && dsp->sourceChannelCount <= 2) {
        // With nearDist 10, farDist 30, a maximum of 0.5 and a sound at 20, this is 10/20 * 0.5 =
        // 0.25.
        const float bleed = (farDist - c) / (farDist - nearDist) * maximum;
        const uint32_t n = dsp->sourceChannelCount;
        for (uint32_t s = 0; s < n; ++s) {
            float* k = dsp->matrixCoefficients;
            // Rows are speakers and columns source channels: speaker 4, channel 1 of a stereo
            // sample is element 9.
            auto at6 = [&](int32_t speaker) -> float& { return k[speaker * n + s]; };
            // The old values are read first because each new one mixes in others; writing in
            // between would feed bleed into bleed. Speaker 3 is left as it is.
            const float fl = at6(0), fr = at6(1), centre = at6(2), bl = at6(4), br = at6(5);
            at6(0) = fl + bleed * (centre + bl);
            at6(1) = fr + bleed * (centre + br);
            at6(4) = bl + bleed * (fl + br);
            at6(5) = br + bleed * (fr + bl);
        }
    }
    countdown = interval;
    return 0;
}

// ---------------------------------------------------------------------------

float QoSoundListenerDistance(const QoSoundListener* listener, const float* p, float farDist) {
    // The caller must pass a listener that has a matrix, as it is read without a test.
    const float* x = listener->matrix;
    if (!listener->offset)
        return SoundDecoratorsDistance(p, x + 12);
    float f[3] = {x[8], x[9], x[10]};
    const float length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    // A zero forward vector stays zero, so the offset vanishes and the plain distance results.
    if (length > 0.0f)
        for (float& v : f)
            v /= length;
    float at[3];
    for (int32_t i = 0; i < 3; ++i)
        at[i] = x[12 + i] + 3.0f * f[i];
    // Signed distance of the sound along the forward axis, measured from a point 3 units ahead of
    // the listener; negative means behind that point.
    const float c = (p[0] - at[0]) * f[0] + (p[1] - at[1]) * f[1] + (p[2] - at[2]) * f[2];
    // Draws the point back as the sound falls further behind. With the listener at 0 facing +z,
    // farDist 27 and a sound at z -12, c is -15, the point moves from 3 to 1.5 and the distance is
    // 13.5. At z -27 the point is back at the listener.
    if (c < 0.0f)
        for (int32_t i = 0; i < 3; ++i)
            at[i] += 3.0f * c / (farDist + 3.0f) * f[i];
    return SoundDecoratorsDistance(p, at);
}

float QoSoundAttenuation(const PositionalSFX* decorator, float distance) {
    return SoundDecoratorsGain(decorator->attenuation, distance);
}

int32_t QoSoundEventManager::FindNearestListener(QoSoundListener** result, const float* position,
                                                 float farDist) {
    QoSoundListener* best = nullptr;
    // The first listener with a matrix is the fallback, enabled or not, so the call still succeeds
    // when all of them are disabled.
    for (QoSoundListener& l : listeners)
        if (l.matrix) {
            best = &l;
            break;
        }
    // *result is left untouched on this path, so callers must test the return value first.
    if (!best)
        return 0;
    float nearest = kSoundDecoratorsFar;
    for (QoSoundListener& l : listeners) {
        if (!l.matrix || !l.enabled)
            continue;
        const float d = QoSoundListenerDistance(&l, position, farDist);
        // The strict comparison lets the earlier listener win a tie: distances 8, 5 and 5 pick the
        // second.
        if (d < nearest) {
            nearest = d;
            best = &l;
        }
    }
    *result = best;
    return 1;
}

int32_t FindNearestListener(QoSoundListener** result, const float* position, float farDist) {
    QoSoundEventManager* m = QoSoundEventManager::Get();
    return m ? m->FindNearestListener(result, position, farDist) : 0;
}
