#include "davade/qo3d/qovtxdecl.h"

namespace {

constexpr uint8_t kTypeSizes[10] = {0, 4, 8, 12, 16, 4, 8, 4, 4, 4};

}  // namespace

int QoVtxTypeSize(int type) {
    return type >= 0 && type < static_cast<int>(sizeof(kTypeSizes)) ? kTypeSizes[type] : 0;
}

int QoVtxDeclSize(const QoVtxDecl* decl) {
    int size = 0;
    for (const QoVtxElement& e : decl->elements) {
        size += QoVtxTypeSize(e.type);
    }
    return size;
}
