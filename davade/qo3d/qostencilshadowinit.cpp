/*
 * Creates and releases the shaders and the vertex declaration that the stencil shadow pass uses.
 * Start-up releases what an earlier run left, makes the new objects under the device lock, and
 * makes the volume buffer after unlocking. Both programs hold the same pixel shader pointer, so it
 * is created once and released once. Failures are reported as warnings and do not stop the step.
 */
#include "davade/qo3d/qostencilshadowinit.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qosceneinit.h"
#include "davade/qo3d/qoshadowvolume.h"
#include "platform/gfx/device.h"
#include "shaders/stencilshadow.h"

constinit QoStencilShadowProgram QoStencilShadowVolumeProgram = {};
constinit QoStencilShadowProgram QoStencilShadowFullScreenProgram = {};
constinit plat::gfx::VertexDeclaration* QoStencilShadowPositionDecl = nullptr;

namespace {

namespace gfx = plat::gfx;

template <class T>
void StencilShadowRelease(T*& object) {
    // The pointer comes by reference and is cleared in place, so a second release finds null and
    // does nothing.
    if (object)
        QoD3DReleaseResource(object);
    object = nullptr;
}

}  // namespace

void QoStencilShadowsRelease() {
    // The pixel shader is shared: released once, through the volume program.
    StencilShadowRelease(QoStencilShadowVolumeProgram.vertex);
    StencilShadowRelease(QoStencilShadowVolumeProgram.pixel);
    StencilShadowRelease(QoStencilShadowFullScreenProgram.vertex);
    QoStencilShadowFullScreenProgram.pixel = nullptr;
    StencilShadowRelease(QoStencilShadowPositionDecl);
}

void QoStencilShadowsInit(uintptr_t*, uintptr_t*) {
    // Has to run first: the create calls below store into the same pointers, which would lose the
    // old objects.
    QoStencilShadowsRelease();
    QoRndrDeviceLock();
    gfx::PixelShader* pixel = nullptr;
    QoD3DCreatePixelShader(qo_builtin::stencilShadowColourPixel,
                           sizeof qo_builtin::stencilShadowColourPixel, &pixel);
    QoD3DCreateVertexShader(qo_builtin::stencilShadowVolumeVertex,
                            sizeof qo_builtin::stencilShadowVolumeVertex,
                            &QoStencilShadowVolumeProgram.vertex);
    QoD3DCreateVertexShader(qo_builtin::stencilShadowFullScreenVertex,
                            sizeof qo_builtin::stencilShadowFullScreenVertex,
                            &QoStencilShadowFullScreenProgram.vertex);
    QoStencilShadowVolumeProgram.pixel = pixel;
    QoStencilShadowFullScreenProgram.pixel = pixel;
    // Three packed floats make 12 bytes a vertex, the size the shadow pass copies for each one.
    const gfx::VertexElement position[] = {
        {0, 0, gfx::kDeclFloat3, gfx::kDeclMethodDefault, gfx::kUsagePosition, 0},
        gfx::kDeclEnd,
    };
    QoD3DCreateVertexDeclaration(position, &QoStencilShadowPositionDecl);
    QoRndrDeviceUnlock();
    if (!pixel || !QoStencilShadowVolumeProgram.vertex || !QoStencilShadowFullScreenProgram.vertex ||
        !QoStencilShadowPositionDecl)
        QO_WARNING("QoStencilShadowsInit: the stencil shadow programs could not be made");
    if (!QoShadowVolumeBufferCreate())
        QO_WARNING("QoStencilShadowsInit: the shadow volume buffer could not be made");
}
