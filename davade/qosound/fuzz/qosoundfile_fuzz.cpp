// libFuzzer target for the sound-file loaders: the bytes loaded whole as a
// RIFF sound file and opened and decoded as an Ogg Vorbis stream. Either may
// fail but neither may read outside the bytes or leave anything held.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "davade/qosound/qosoundfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000)
        return 0;
    QoSoundSample sample{};
    std::strcpy(sample.name, "fuzz.wav");
    sample.kind = kQoSampleKindEffect;
    {
        XMALoader loader;
        loader.Load(&sample, size ? data : nullptr, int32_t(size));
        if (!loader.Close(&sample) || sample.data || sample.format)
            std::abort();
    }
    if (size == 0)
        return 0;
    std::strcpy(sample.name, "fuzz.ogg");
    sample.kind = 1;
    {
        OGGLoader loader;
        auto* image = static_cast<uint8_t*>(QoSoundLoaderAlloc(uint32_t(size), 16));
        std::memcpy(image, data, size);
        if (loader.OpenImage(&sample, image, int32_t(size))) {
            static uint8_t buffer[4096];
            for (int i = 0; i < 64 && loader.Fill(buffer, sizeof buffer, i < 32) > 0; ++i) {
            }
        }
        loader.Close(&sample);
        if (sample.format || loader.imageBegin)
            std::abort();
    }
    return 0;
}
