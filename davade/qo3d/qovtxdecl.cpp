/*
 * Describes a vertex as 16 typed slots and works out from the type codes how much room a layout
 * takes and how one element turns into another. Strides, offsets and same-type copies share one
 * size table, so a type outside it counts as zero bytes in all of them. Offsets, mask and size are
 * derived from the types and stay stale after an element changes until their functions run again.
 * No state is kept between calls.
 */
#include "davade/qo3d/qovtxdecl.h"

#include "davade/qomath/qohalf.h"

#include <cstring>

namespace {

constexpr uint8_t kVtxDeclTypeSizes[10] = {0, 4, 8, 12, 16, 4, 8, 4, 4, 4};

}  // namespace

int QoVtxTypeSize(int type) {
    return type >= 0 && type < static_cast<int>(sizeof(kVtxDeclTypeSizes)) ? kVtxDeclTypeSizes[type]
                                                                           : 0;
}

int QoVtxElement::Size() const { return QoVtxTypeSize(type); }

void QoVtxDecl::Clear() {
    for (QoVtxElement& e : elements)
        e.Clear();
}

QoVtxElement QoVtxDecl::Get(int index) const {
    return index >= 0 && index < 16 ? elements[index] : QoVtxElement{};
}

void QoVtxDecl::Set(int index, int type, int usage) {
    if (index >= 0 && index < 16)
        elements[index] = QoVtxElement::Make(type, usage);
}

bool operator==(const QoVtxDecl& a, const QoVtxDecl& b) {
    for (int i = 0; i < 16; ++i)
        if (a.elements[i].Differs(b.elements[i]))
            return false;
    return true;
}

uint32_t QoHashWords(int32_t count, const void* words) {
    uint32_t h = 5381;
    if (count <= 0 || !words)
        return h;
    const auto* bytes = static_cast<const uint8_t*>(words);
    // Widened to size_t before multiplying, since a large count times 4 would overflow 32 signed
    // bits.
    for (size_t i = 0; i < size_t(count) * 4; ++i)
        h = h * 33u + bytes[i];
    return h;
}

uint32_t QoVtxDeclHash(const QoVtxDecl* decl) {
    return decl ? QoHashWords(int32_t(sizeof(QoVtxDecl) / 4), decl) : QoHashWords(0, nullptr);
}

int QoVtxDeclSize(const QoVtxDecl* decl) {
    int size = 0;
    for (const QoVtxElement& e : decl->elements) {
        size += QoVtxTypeSize(e.type);
    }
    return size;
}

// With types 3, 0, 9 and 2 in the first slots, the typed ones get offsets 0, 12 and 16; the empty
// slot takes no room and keeps its old offset byte.
void QoVtxLayoutOffsets(QoVtxDecl* layout) {
    int offset = 0;
    for (QoVtxElement& e : layout->elements) {
        if (e.type == kQoVtxTypeNone)
            continue;
        e.offset = static_cast<uint8_t>(offset);  // at most 15 * 16: fits the byte
        offset += QoVtxTypeSize(e.type);
    }
}

uint32_t QoVtxLayoutMask(const QoVtxDecl* elements) {
    uint32_t mask = 0;
    for (int i = 0; i < 16; ++i)
        if (elements->elements[i].type != kQoVtxTypeNone)
            mask |= 1u << i;
    return mask;
}

void QoVtxLayoutUpdate(QoVtxLayout* layout) {
    layout->mask = QoVtxLayoutMask(&layout->elements);
    layout->size = uint32_t(QoVtxDeclSize(&layout->elements));
}

int QoVtxElementConvertSize(int sourceType, int destinationType) {
    if (destinationType == kQoVtxTypeNone)
        return 0;
    if (sourceType == destinationType)
        return QoVtxTypeSize(sourceType);
    // From here the destination type no longer matters, so the room needed follows the source:
    // type 6 converted to type 2 takes 16 bytes, not 8.
    if (sourceType == kQoVtxTypeHalf2)
        return 8;
    if (sourceType == kQoVtxTypeHalf4)
        return 16;
    return 0;
}

void QoVtxElementConvert(const QoVtxElementMove* move) {
    if (move->destinationType == kQoVtxTypeNone)
        return;
    if (move->sourceType == move->destinationType) {
        // The two places may overlap without being equal, hence memmove.
        if (move->source != move->destination)
            std::memmove(move->destination, move->source, size_t(QoVtxTypeSize(move->sourceType)));
        return;
    }
    int halves = 0;
    if (move->sourceType == kQoVtxTypeHalf2)
        halves = 2;
    else if (move->sourceType == kQoVtxTypeHalf4)
        halves = 4;
    // Read every half before writing: the destination may overlap the source.
    float values[4];
    const auto* in = static_cast<const uint8_t*>(move->source);
    for (int i = 0; i < halves; ++i) {
        uint16_t h;
        std::memcpy(&h, in + 2 * i, sizeof h);
        values[i] = QoHalfToFloat(h);
    }
    if (halves)
        std::memcpy(move->destination, values, sizeof(float) * size_t(halves));
}
