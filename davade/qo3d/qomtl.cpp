#include "davade/qo3d/qomtl.h"

namespace {

constinit QoMtlHooks g_hooks = {};

}  // namespace

QoMaterial* QoMtlCreateDefault(int32_t kind) {
    return g_hooks.createDefault ? g_hooks.createDefault(kind) : nullptr;
}

QoMaterial* QoMtlUpdate(QoMaterial* material) {
    return g_hooks.update && material ? g_hooks.update(material) : nullptr;
}

void QoMtlSetHooks(const QoMtlHooks* hooks) { g_hooks = hooks ? *hooks : QoMtlHooks{}; }
