// The immediate-mode prim batches on a render buffer of their own, so that a
// test can read back what it drew: the vertices of slot 0's last batch
// (format 5, the 3-D lines) and their colours.
#pragma once

#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qomath/qotypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

struct PrimLinesBed {
    std::vector<uint8_t> bufferMemory;

    // Render buffer halves of `half` bytes, and the prim batches started.
    void Start(uint32_t half) {
        QoRenderBufferResetForTests();
        QoPrimSlotsResetForTests();
        bufferMemory.assign(size_t(half) * 2 + 16, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(bufferMemory.data());
        const uintptr_t end = cursor + bufferMemory.size();
        ASSERT_EQ(QoRenderBufferInit(&cursor, &end, half), 1);
        QoPrimInit();
    }
    static void Stop() {
        QoPrimSlotsResetForTests();
        QoRenderBufferResetForTests();
    }
    // Vertex i of the last batch, and its colour word.
    static QoVec Vertex(int i) {
        const float* p = reinterpret_cast<const float*>(QoPrimSlots[0].start +
                                                        size_t(i) * QoPrimVtxDescs[5].stride);
        return {p[0], p[1], p[2]};
    }
    static uint32_t Colour(int i) {
        uint32_t c;
        std::memcpy(
            &c,
            QoPrimSlots[0].start + size_t(i) * QoPrimVtxDescs[5].stride + QoPrimVtxDescs[5].colour,
            4);
        return c;
    }
};
