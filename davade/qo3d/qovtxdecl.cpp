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

void QoVtxLayoutOffsets(QoVtxDecl* layout) {
    int offset = 0;
    for (QoVtxElement& e : layout->elements) {
        if (e.type == kQoVtxTypeNone)
            continue;
        e.usage = static_cast<uint8_t>(offset);  // at most 15 * 16: fits the byte
        offset += QoVtxTypeSize(e.type);
    }
}
