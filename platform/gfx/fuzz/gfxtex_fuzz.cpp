// libFuzzer target: any bytes as an image file through textureFromMemory
// (or cubeTextureFromMemory). The first byte picks the call, the levels and
// the format asked for; the rest is the file. Every texture made is read
// back whole. Built by tools/fuzz.sh with clang; not part of the normal
// build.
#include <cstddef>
#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/x.h"
#include "platform/ui_window.h"

namespace {

namespace gfx = plat::gfx;

gfx::Device* fuzzDevice() {
    static gfx::Device* device = [] {
        plat::ui::resetWindowingForTests("headless");
        gfx::Object* object = gfx::createObject(gfx::kSdkVersion);
        gfx::PresentParameters params;
        params.backBufferWidth = 16;
        params.backBufferHeight = 16;
        params.backBufferFormat = gfx::kFormatX8R8G8B8;
        params.windowed = false;
        gfx::Device* made = nullptr;
        object->createDevice(0, gfx::kDeviceTypeHardware, nullptr,
                             gfx::kCreateHardwareVertexProcessing, &params, &made);
        return made;
    }();
    return device;
}

// Touches every byte of every level, so reads past the storage show.
uint32_t fuzzSum(gfx::Surface* s) {
    uint32_t sum = 0;
    const size_t rows = s->format() == gfx::kFormatDxt1 || s->format() == gfx::kFormatDxt3 ||
                                s->format() == gfx::kFormatDxt5
                            ? (s->height() + 3) / 4
                            : s->height();
    for (size_t i = 0; i < rows * s->pitch(); ++i)
        sum += s->bits()[i];
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const gfx::Format kFormats[] = {gfx::kFormatUnknown, gfx::kFormatA8R8G8B8,
                                           gfx::kFormatL8,      gfx::kFormatR5G6B5,
                                           gfx::kFormatDxt1,    gfx::kFormatA16B16G16R16F};
    static const uint32_t kLevels[] = {0, gfx::x::kLevelsFromFile, 1, 2};
    gfx::Device* device = fuzzDevice();
    if (!device || size == 0)
        return 0;
    const uint8_t pick = data[0];
    gfx::x::TextureOptions options;
    options.levels = kLevels[pick & 3];
    options.format = kFormats[(pick >> 2) % 6];
    options.pool = pick & 0x80 ? gfx::kPoolSystemMem : gfx::kPoolManaged;
    volatile uint32_t sink = 0;
    gfx::x::ImageInfo info;
    if (pick & 0x40) {
        gfx::CubeTexture* cube = nullptr;
        if (gfx::x::cubeTextureFromMemory(device, data + 1, size - 1, &options, &cube, &info) ==
            plat::kOk) {
            for (uint32_t f = 0; f < 6; ++f) {
                for (uint32_t l = 0; l < cube->getLevelCount(); ++l)
                    sink = sink + fuzzSum(cube->face(f, l));
            }
            cube->release();
        }
    } else {
        gfx::Texture* texture = nullptr;
        if (gfx::x::textureFromMemory(device, data + 1, size - 1, &options, &texture, &info) ==
            plat::kOk) {
            for (uint32_t l = 0; l < texture->getLevelCount(); ++l)
                sink = sink + fuzzSum(texture->level(l));
            texture->release();
        }
    }
    return 0;
}
