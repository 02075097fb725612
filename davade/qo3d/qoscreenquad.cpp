#include "davade/qo3d/qoscreenquad.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"

constinit QoScreenQuadRecord QoScreenQuadLog = {};

void QoRndrDrawScreenQuad(float x, float y, float z, float width, float height, float u0, float v0,
                          float u1, float v1, uint32_t colour) {
    QoScreenQuadRecord& q = QoScreenQuadLog;
    ++q.calls;
    q.x = x;
    q.y = y;
    q.z = z;
    q.width = width;
    q.height = height;
    q.u0 = u0;
    q.v0 = v0;
    q.u1 = u1;
    q.v1 = v1;
    q.colour = colour;
    q.texture0 = QoD3DStateCache.texture[0];
    q.target0 = QoDeviceRecord.boundColour[0];
    q.scissorTest = 0;
    QoD3DGetRenderState(plat::gfx::rs::kScissorTestEnable, &q.scissorTest);
}

void QoScreenQuadResetForTests() { QoScreenQuadLog = QoScreenQuadRecord{}; }
