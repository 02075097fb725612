#include "davade/qo3d/qomtl.h"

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
