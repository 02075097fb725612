// The device fixture with the material system, the draw lists, the render
// buffer (memory of its own) and the render thread's material state reset
// around each test.
#pragma once

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qomtlsetup.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qomath/qorand.h"

#include <vector>

namespace mtl_test {

class MtlTest : public devlayer_test::DevLayerTest {
protected:
    std::vector<uint8_t> bufferMemory;

    void SetUp() override {
        DevLayerTest::SetUp();
        MtlResetAll();
    }
    void TearDown() override {
        MtlResetAll();
        DevLayerTest::TearDown();
    }

    static void MtlResetAll() {
        QoMtlResetForTests();
        QoMtlSetupResetForTests();
        QoMtlStateResetForTests();
        QoRndrDrawStateReset();
        QoDrawListResetForTests();
        QoRenderBufferResetForTests();
        QoShaderManagerResetForTests();
        QoRandResetForTests();
        QoReportResetForTests();
    }

    // Two halves of `half` bytes for the render buffer.
    void GiveBuffer(uint32_t half) {
        bufferMemory.assign(size_t(half) * 2 + 16, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(bufferMemory.data());
        const uintptr_t end = cursor + bufferMemory.size();
        ASSERT_EQ(QoRenderBufferInit(&cursor, &end, half), 1);
    }

    // A device of the size at the level, with the constant registry built.
    static void MakeMtlDevice(uint32_t width, uint32_t height, int32_t level) {
        MakeDevice(width, height, level);
        QoShaderConstBuildRegistry(level);
    }
};

}  // namespace mtl_test
