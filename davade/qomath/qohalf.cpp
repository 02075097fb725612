/*
 * Packs a unit normal and alpha into one colour word, scaling fields into byte positions; zero
 * components become 127.
 */
#include "davade/qomath/qohalf.h"

#include "davade/qomath/qoangle.h"

namespace {

uint32_t Component(float v) { return static_cast<uint32_t>(QoFtoI((v + 1.0f) * 127.5f)); }

}  // namespace

uint32_t QoNormalToColour(const QoVec* n, float alpha) {
    const uint32_t a = static_cast<uint32_t>(QoFtoI(alpha * 255.0f));
    return a * 0x1000000u + Component(n->x) * 0x10000u + Component(n->y) * 0x100u + Component(n->z);
}
