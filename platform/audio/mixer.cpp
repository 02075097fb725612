// The mixer's work on one voice for one block: read the queued buffers at the
// voice's rate (source rate / 48,000 x frequency ratio) with linear
// interpolation, follow play regions, loops and the buffer queue, and add the
// result into the stereo block through the voice's six-channel matrix folded
// to two channels. Called under the engine's mixer lock; allocates nothing.
#include "platform/audio/audio_internal.h"

#include <cmath>
#include <cstring>

namespace plat::audio::detail {
namespace {

// Centre and low frequency reach both sides of a stereo sink at this level;
// the back channels join their side at full level.
constexpr float kMixerFoldLevel = 0.70710678f;
constexpr float kMixerFractionScale = 1.0f / 4294967296.0f;

template <SampleKind K>
inline float mixerSampleAt(const uint8_t* data, size_t index) {
    if constexpr (K == SampleKind::U8) {
        return (float(data[index]) - 128.0f) * (1.0f / 128.0f);
    } else if constexpr (K == SampleKind::S16) {
        const uint8_t* p = data + index * 2;
        return float(int16_t(uint16_t(p[0] | (p[1] << 8)))) * (1.0f / 32768.0f);
    } else {
        float v;
        std::memcpy(&v, data + index * 4, 4);
        return v;
    }
}

float mixerSample(SampleKind kind, const uint8_t* data, size_t index) {
    switch (kind) {
        case SampleKind::U8:
            return mixerSampleAt<SampleKind::U8>(data, index);
        case SampleKind::S16:
            return mixerSampleAt<SampleKind::S16>(data, index);
        case SampleKind::F32:
            break;
    }
    return mixerSampleAt<SampleKind::F32>(data, index);
}

// Frames whose next frame lies inside the same stretch of the buffer: no
// look beyond it is needed.
template <SampleKind K, uint32_t C>
void mixerRun(const uint8_t* data, uint64_t position, uint64_t step, float* out, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) {
        size_t i = size_t(position >> 32) * C;
        float f = float(uint32_t(position)) * kMixerFractionScale;
        for (uint32_t c = 0; c < C; ++c) {
            float a = mixerSampleAt<K>(data, i + c);
            float b = mixerSampleAt<K>(data, i + C + c);
            out[k * C + c] = a + (b - a) * f;
        }
        position += step;
    }
}

using MixerRunFn = void (*)(const uint8_t*, uint64_t, uint64_t, float*, uint32_t);

MixerRunFn mixerRunFor(SampleKind kind, uint32_t channels) {
    switch (kind) {
        case SampleKind::U8:
            return channels == 1 ? mixerRun<SampleKind::U8, 1> : mixerRun<SampleKind::U8, 2>;
        case SampleKind::S16:
            return channels == 1 ? mixerRun<SampleKind::S16, 1> : mixerRun<SampleKind::S16, 2>;
        case SampleKind::F32:
            break;
    }
    return channels == 1 ? mixerRun<SampleKind::F32, 1> : mixerRun<SampleKind::F32, 2>;
}

// Source frames per output frame in 32.32 fixed point, rounded up so that a
// buffer never lasts a frame longer than its length says (441 frames at
// 44.1 kHz end after exactly 480 output frames).
uint64_t mixerStep(const SourceVoiceImpl& v) {
    double s = double(v.sampleRate) / double(kMixRate) * double(v.ratio);
    return uint64_t(std::ceil(s * 4294967296.0));
}

const QueuedBuffer& mixerCurrent(const SourceVoiceImpl& v) { return v.queue[v.queueHead]; }

void mixerEvent(SourceVoiceImpl& v, std::vector<Event>& events, EventKind kind, void* context) {
    if (v.callback)
        events.push_back(Event{&v, kind, 0, context});
}

// One output frame whose next source frame lies past the current stretch:
// the first frame of the loop, of the next buffer, or (nothing queued after
// it) the same frame again.
void mixerEdgeFrame(const SourceVoiceImpl& v, float* out) {
    const QueuedBuffer& b = mixerCurrent(v);
    size_t i = size_t(v.position >> 32);
    float f = float(uint32_t(v.position)) * kMixerFractionScale;
    const uint8_t* nextData = b.data;
    size_t next = i;
    if (v.loopsLeft > 0) {
        next = b.loopBegin;
    } else if (v.queueCount > 1) {
        const QueuedBuffer& n = v.queue[(v.queueHead + 1) % kMaxQueuedBuffers];
        nextData = n.data;
        next = n.playBegin;
    }
    for (uint32_t c = 0; c < v.channels; ++c) {
        float a = mixerSample(v.sampleKind, b.data, i * v.channels + c);
        float z = mixerSample(v.sampleKind, nextData, next * v.channels + c);
        out[c] = a + (z - a) * f;
    }
}

// Brings the read position back inside the current stretch: loops go back to
// their beginning, finished buffers are handed back and the next one starts
// where the step left off.
void mixerSettle(SourceVoiceImpl& v, std::vector<Event>& events) {
    bool looped = false;
    while (v.queueCount > 0) {
        const QueuedBuffer& b = mixerCurrent(v);
        if (v.loopsLeft > 0) {
            uint64_t end = uint64_t(b.loopEnd) << 32;
            if (v.position < end)
                return;
            uint64_t length = uint64_t(b.loopEnd - b.loopBegin) << 32;
            if (v.loopsLeft == kLoopInfinite) {
                v.position = (uint64_t(b.loopBegin) << 32) + (v.position - end) % length;
            } else {
                v.position -= length;
                --v.loopsLeft;
            }
            // A step longer than the loop may go round several times: one event.
            if (!looped)
                mixerEvent(v, events, EventKind::LoopEnd, b.context);
            looped = true;
            continue;
        }
        uint64_t end = uint64_t(b.playEnd) << 32;
        if (v.position < end)
            return;
        uint64_t over = v.position - end;
        if (!v.bufferStarted)
            mixerEvent(v, events, EventKind::BufferStart, b.context);
        mixerEvent(v, events, EventKind::BufferEnd, b.context);
        bool streamEnd = (b.flags & kEndOfStream) != 0;
        v.queueHead = (v.queueHead + 1) % kMaxQueuedBuffers;
        --v.queueCount;
        v.bufferStarted = false;
        looped = false;
        if (streamEnd) {
            mixerEvent(v, events, EventKind::StreamEnd, nullptr);
            v.samplesPlayed = 0;
        }
        if (v.queueCount > 0) {
            const QueuedBuffer& n = mixerCurrent(v);
            v.position = (uint64_t(n.playBegin) << 32) + over;
            v.loopsLeft = n.loopCount;
        } else {
            v.position = 0;
            v.loopsLeft = 0;
        }
    }
}

}  // namespace

uint32_t mixBytesRequired(const SourceVoiceImpl& v, uint32_t frames) {
    uint64_t need = (((v.position & 0xFFFFFFFFu) + uint64_t(frames) * mixerStep(v)) >> 32) + 1;
    uint64_t have = 0;
    for (uint32_t q = 0; q < v.queueCount; ++q) {
        const QueuedBuffer& b = v.queue[(v.queueHead + q) % kMaxQueuedBuffers];
        uint32_t loops = q == 0 ? v.loopsLeft : b.loopCount;
        if (loops == kLoopInfinite)
            return 0;
        uint64_t from = q == 0 ? (v.position >> 32) : b.playBegin;
        have += b.playEnd - from + uint64_t(loops) * (b.loopEnd - b.loopBegin);
        if (have >= need)
            return 0;
    }
    uint64_t bytes = (need - have) * v.blockAlign;
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(bytes);
}

void mixVoice(SourceVoiceImpl& v, float* stereo, uint32_t frames, float* scratch,
              std::vector<Event>& events) {
    const uint64_t step = mixerStep(v);
    const uint32_t channels = v.channels;
    const MixerRunFn run = mixerRunFor(v.sampleKind, channels);
    uint32_t made = 0;
    while (made < frames && v.queueCount > 0) {
        const QueuedBuffer& b = mixerCurrent(v);
        if (!v.bufferStarted) {
            v.bufferStarted = true;
            mixerEvent(v, events, EventKind::BufferStart, b.context);
        }
        uint32_t stretchEnd = v.loopsLeft > 0 ? b.loopEnd : b.playEnd;
        uint64_t lastWhole = uint64_t(stretchEnd - 1) << 32;
        uint64_t before = v.position;
        if (v.position < lastWhole) {
            uint64_t n = (lastWhole - v.position - 1) / step + 1;
            if (n > frames - made)
                n = frames - made;
            run(b.data, v.position, step, scratch + size_t(made) * channels, uint32_t(n));
            v.position += n * step;
            made += uint32_t(n);
        } else {
            mixerEdgeFrame(v, scratch + size_t(made) * channels);
            v.position += step;
            ++made;
        }
        v.samplesPlayed += (v.position >> 32) - (before >> 32);
        mixerSettle(v, events);
    }

    // The matrix folded to the two sides, with the volume.
    float left[kMaxSourceChannels];
    float right[kMaxSourceChannels];
    for (uint32_t s = 0; s < channels; ++s) {
        const float* m = v.matrix;
        float centre = kMixerFoldLevel * m[kChannelCenter * channels + s];
        float low = kMixerFoldLevel * m[kChannelLowFrequency * channels + s];
        left[s] = (m[kChannelFrontLeft * channels + s] + centre + low +
                   m[kChannelBackLeft * channels + s]) *
                  v.volume;
        right[s] = (m[kChannelFrontRight * channels + s] + centre + low +
                    m[kChannelBackRight * channels + s]) *
                   v.volume;
    }
    if (channels == 1) {
        for (uint32_t i = 0; i < made; ++i) {
            float x = scratch[i];
            stereo[2 * i] += x * left[0];
            stereo[2 * i + 1] += x * right[0];
        }
    } else {
        for (uint32_t i = 0; i < made; ++i) {
            float a = scratch[2 * i];
            float b = scratch[2 * i + 1];
            stereo[2 * i] += a * left[0] + b * left[1];
            stereo[2 * i + 1] += a * right[0] + b * right[1];
        }
    }
    mixerEvent(v, events, EventKind::PassEnd, nullptr);
}

}  // namespace plat::audio::detail
