#include "davade/qo3d/qomtl.h"

#include "davade/shaderBuilder/qoshaderbuilder.h"

#include <cstring>

namespace {

constinit QoMtlHooks g_mtlHooks = {};

}  // namespace

QoMaterial* QoMtlCreateDefault(int32_t kind) {
    return g_mtlHooks.createDefault ? g_mtlHooks.createDefault(kind) : nullptr;
}

QoMaterial* QoMtlUpdate(QoMaterial* material) {
    return g_mtlHooks.update && material ? g_mtlHooks.update(material) : nullptr;
}

void QoMtlSetHooks(const QoMtlHooks* hooks) { g_mtlHooks = hooks ? *hooks : QoMtlHooks{}; }

void QoMtlReset(QoMaterial* material) {
    if (!material)
        return;
    const uint8_t kept = uint8_t(material->status & 1);
    std::memset(static_cast<void*>(material), 0, sizeof *material);
    material->status = kept;
    QoShaderAttrInit(&material->shaderAttr);
}

int32_t QoMtlShaderPassFlags(const QoMaterial* material) {
    int32_t flags = material && material->passFlags ? material->passFlags : SHADER_PASS_DEFERRED;
    if (!QoShaderSetup.passOptions)
        flags &= ~(SHADER_PASS_FORWARD_LIGHTS | SHADER_PASS_DEFERRED | SHADER_PASS_SHADOWMAP);
    return flags;
}
