// The material fixture for tests that draw scenes through the view loop and
// replay the frame: the scene draw, the special handles, the engine views,
// the passes, the cameras, the render thread's frame, the scene loads and
// the scene services are reset after each test.
#pragma once

#include "davade/pc/qorenderthread.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qosceneservices.h"
#include "davade/qo3d/tests/mtl_fixture.h"

namespace mtl_test {

class SceneFrameTest : public MtlShaderTest {
protected:
    void TearDown() override {
        QoSceneDrawResetForTests();
        QoSpecialHandlesResetForTests();
        QoEngineViewResetForTests();
        QoRndrPassResetForTests();
        QoCameraResetForTests();
        QoRenderThreadResetForTests();
        QoSceneLoadResetForTests();
        QoSceneServicesResetForTests();
        MtlShaderTest::TearDown();
    }
};

}  // namespace mtl_test
