/*
 * Makes source and target textures for pixel tests, clears target levels and reads single texels
 * back. A source is written on the CPU through one lock per level, while a target is cleared
 * through the render layer and read through a copy in system memory. Clears and readbacks go
 * through the shared device record, which must hold a live device by then. The sources also share
 * one array of records and a running index.
 */
#include "davade/qo3d/tests/postpixels.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "platform/gfx/device.h"

#include <cstring>

namespace post_pixels {

namespace gfx = plat::gfx;

// The records of the sources, taken in turn (the device's reset between
// tests frees their textures): enough for every source one test program
// makes, since a record taken again while its texture lives loses the
// texture, and with it the device, to the leak check.
QoTexture g_postPixelsRecords[128];
int32_t g_postPixelsNext = 0;

QoTexture* MakeSource(int32_t width, int32_t height, int32_t levels, TexelFn texel) {
    // The index runs on and the remainder picks the record: call 0 takes record 0, call 127 takes
    // record 127, and call 128 comes round to record 0.
    QoTexture* record = &g_postPixelsRecords[g_postPixelsNext++ % 128];
    *record = QoTexture{};
    QoTexture* t = QoTexCreate(kQoTexFormatArgb, width, height, 1, levels, 0, 0, 0, record);
    if (!t || !t->d3dTexture)
        return nullptr;
    auto* tex = static_cast<gfx::Texture*>(t->d3dTexture);
    for (int32_t l = 0; l < levels; ++l) {
        gfx::LockedRect r{};
        if (tex->lockRect(uint32_t(l), &r, nullptr, 0) != plat::kOk)
            return nullptr;
        // Halving stops at one texel, so a 4 x 1 source has levels of 4 x 1, 2 x 1 and 1 x 1.
        const int32_t w = width >> l > 0 ? width >> l : 1, h = height >> l > 0 ? height >> l : 1;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = texel(l, x, y);
                std::memcpy(static_cast<uint8_t*>(r.bits) + y * r.pitch + x * 4, &p, 4);
            }
        tex->unlockRect(uint32_t(l));
    }
    return t;
}

QoTexture* MakeTarget(int32_t width, int32_t height, int32_t levels) {
    return QoRndrCreateRenderTexture(width, height, levels, kQoTexUsageRenderTarget,
                                     kQoTexFormatArgbTarget, nullptr);
}

void ClearLevels(QoTexture* texture, int32_t levels, uint32_t colour) {
    for (int32_t l = 0; l < levels; ++l) {
        // Binding comes before the viewport and the clear so that both apply to level l.
        QoRndrSetTargets(texture, nullptr, l, 0);
        gfx::Viewport v{0, 0, uint32_t(texture->width >> l), uint32_t(texture->height >> l), 0, 1};
        QoDeviceRecord.SetViewport(&v);
        QoRndrClear(kQoClearColour, colour, 1.0f, nullptr, 0);
    }
}

uint32_t LevelPixel(QoTexture* texture, int32_t level, int32_t x, int32_t y) {
    if (!texture || !texture->d3dTexture)
        return 0;
    auto* tex = static_cast<gfx::Texture*>(texture->d3dTexture);
    gfx::Surface* s = nullptr;
    if (tex->getSurfaceLevel(uint32_t(level), &s) != plat::kOk || !s)
        return 0;
    gfx::Device* dev = QoDeviceRecord.device;
    gfx::Surface* readback = nullptr;
    uint32_t p = 0;
    // The copy needs a destination of the level's own size and format, in memory that the CPU can
    // lock.
    dev->createOffscreenPlainSurface(s->width(), s->height(), s->format(), gfx::kPoolSystemMem,
                                     &readback);
    if (readback && dev->getRenderTargetData(s, readback) == plat::kOk) {
        gfx::LockedRect r{};
        if (readback->lockRect(&r, nullptr, gfx::kLockReadOnly) == plat::kOk) {
            std::memcpy(&p, static_cast<const uint8_t*>(r.bits) + y * r.pitch + x * 4, 4);
            readback->unlockRect();
        }
    }
    if (readback)
        readback->release();
    // getSurfaceLevel handed out this reference, so it is given back whether or not the copy
    // worked.
    s->release();
    return p;
}

}  // namespace post_pixels
