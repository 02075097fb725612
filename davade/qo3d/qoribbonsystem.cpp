/*
 * Keeps one shared record of the two screen-sized targets and the instanced vertex declaration.
 * Start fills only what is null in the record, so it can be called again at each registration, and
 * it releases everything if a target cannot be made. Release empties the record, after which the
 * next start builds it anew. Device calls on the declaration and shaders run under QoDeviceLock.
 */
#include "davade/qo3d/qoribbonsystem.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qocore/qocritsect.h"
#include "platform/gfx/device.h"

constinit QoRibbonSystem QoRibbonSystemRecord = {};

namespace {

namespace gfx = plat::gfx;

constexpr int32_t kRibbonSystemFormats[2] = {kQoTexFormatR32F, kQoTexFormatDepth};
constexpr uint32_t kRibbonSystemClamp = 2;  // the descriptor's address mode 2: clamp

bool RibbonSystemMakeDecl() {
    // A declaration that failed earlier is still null here, so a later start tries again.
    if (QoRibbonSystemRecord.instanceDecl)
        return true;
    // Stream 1 offsets step by 16, the size of a float4: the last begins at 64 and ends at 80, the
    // instance record size.
    const gfx::VertexElement elements[] = {
        {0, 0, gfx::kDeclFloat4, gfx::kDeclMethodDefault, gfx::kUsagePosition, 0},
        {1, 0, gfx::kDeclFloat4, gfx::kDeclMethodDefault, gfx::kUsageTexCoord, 1},
        {1, 16, gfx::kDeclFloat4, gfx::kDeclMethodDefault, gfx::kUsageTexCoord, 2},
        {1, 32, gfx::kDeclFloat4, gfx::kDeclMethodDefault, gfx::kUsageTexCoord, 3},
        {1, 48, gfx::kDeclFloat4, gfx::kDeclMethodDefault, gfx::kUsageTexCoord, 4},
        {1, 64, gfx::kDeclFloat4, gfx::kDeclMethodDefault, gfx::kUsageTexCoord, 5},
        gfx::kDeclEnd};
    QoCritSectEnter(QoDeviceLock);
    gfx::VertexDeclaration* decl = nullptr;
    if (plat::failed(QoD3DCreateVertexDeclaration(elements, &decl)))
        decl = nullptr;
    QoCritSectLeave(QoDeviceLock);
    QoRibbonSystemRecord.instanceDecl = decl;
    return decl != nullptr;
}

}  // namespace

int32_t QoRibbonSystemStart() {
    QoRibbonSystem& s = QoRibbonSystemRecord;
    for (int32_t i = 0; i < 2; ++i) {
        if (s.targets[i])
            continue;
        QoTexture* t =
            QoRndrTargetCreate(QoScreenWidth, QoScreenHeight, 1, kRibbonSystemFormats[i], 0);
        if (!t) {
            // If the second target fails, the first is given back too.
            QoRibbonSystemRelease();
            return 0;
        }
        t->samplerDesc[0] = kQoTexDefaultSamplerDesc;
        t->samplerDesc[1] = 0;
        QoTexSetAddressUV(t, kRibbonSystemClamp, kRibbonSystemClamp);
        s.targets[i] = t;
    }
    // The result is not used: a start without a declaration still returns 1.
    RibbonSystemMakeDecl();
    return 1;
}

void QoRibbonSystemRelease() {
    QoRibbonSystem& s = QoRibbonSystemRecord;
    for (QoTexture*& t : s.targets) {
        QoRndrTargetFree(t);
        t = nullptr;
    }
    QoCritSectEnter(QoDeviceLock);
    QoD3DReleaseResource(s.instanceDecl);
    QoD3DReleaseResource(s.vertexShader);
    for (gfx::PixelShader* p : s.pixelShaders)
        QoD3DReleaseResource(p);
    QoCritSectLeave(QoDeviceLock);
    s = QoRibbonSystem{};
}

void QoRibbonSystemResetForTests() { QoRibbonSystemRelease(); }
