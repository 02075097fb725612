// Replaying this frame's screen list into the back buffer of a small device
// (identity view and world), and reading the back buffer back.
#pragma once

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qomath/qomtx.h"
#include "platform/gfx/device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace screen_replay {

// Ends the screen list, turns the prim buffers over, clears to `clear` and
// replays the list.
inline void Replay(uint32_t clear) {
    namespace gfx = plat::gfx;
    QoDrawList screen = QoRndrScreenList()->list;
    QoDrawListPush(&screen, kQoCmdListEnd, kQoCmdKindEnd, nullptr);
    QoPrimFrameTurnOver();  // unlocks the vertex buffers
    static QoDrawViewRecord view;
    view = QoDrawViewRecord{};
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    QoRndrViewRecordFill(&view, &identity, &identity);
    view.viewport[2] = view.viewport[3] = 1.0f;
    QoDrawList frame{};
    QoDrawListPush(&frame, kQoCmdView, kQoCmdKindCall, &view);
    static QoWorldPrevRecord world;
    QoMtxSetIdentity(&world.current);
    world.previous = world.current;
    QoDrawListPush(&frame, kQoCmdWorldIdentity, kQoCmdKindCall, &world);
    QoDrawListPush(&frame, kQoCmdContinue, kQoCmdKindJump, screen.first);
    QoD3DClear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, clear, 1.0f, 0);
    QoDeviceRecord.device->beginScene();
    QoDrawListReplay(0, kQoViewSlotScene, &frame);
    QoDeviceRecord.device->endScene();
}

// The back buffer's w x h pixels, row by row.
inline std::vector<uint32_t> Pixels(uint32_t w, uint32_t h) {
    namespace gfx = plat::gfx;
    std::vector<uint32_t> out(size_t(w) * h);
    gfx::Surface* readback = nullptr;
    EXPECT_EQ(QoDeviceRecord.device->createOffscreenPlainSurface(w, h, gfx::kFormatA8R8G8B8,
                                                                 gfx::kPoolSystemMem, &readback),
              plat::kOk);
    EXPECT_EQ(QoDeviceRecord.device->getRenderTargetData(QoDeviceRecord.backBuffer, readback),
              plat::kOk);
    gfx::LockedRect locked{};
    EXPECT_EQ(readback->lockRect(&locked, nullptr, gfx::kLockReadOnly), plat::kOk);
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(&out[size_t(y) * w],
                    static_cast<const uint8_t*>(locked.bits) + y * locked.pitch, w * 4);
    readback->unlockRect();
    readback->release();
    return out;
}

}  // namespace screen_replay
