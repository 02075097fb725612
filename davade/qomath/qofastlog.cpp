#include "davade/qomath/qofastlog.h"

#include "davade/qocore/qomem.h"
#include "platform/os.h"

#include <atomic>
#include <cmath>

namespace {

std::atomic<const float*> g_log10Table{nullptr};
std::atomic<const float*> g_pow10Table{nullptr};
constinit plat::os::RecursiveMutex g_buildLock;

// The table in `slot`, built by `fill` on first use; null when it cannot be
// allocated. One thread builds it while others wait; readers that find it
// built never take the lock.
template <class Fill>
const float* tableFor(std::atomic<const float*>& slot, int size, Fill fill) {
    const float* table = slot.load(std::memory_order_acquire);
    if (table)
        return table;
    g_buildLock.enter();
    table = slot.load(std::memory_order_relaxed);
    if (!table) {
        if (float* block = static_cast<float*>(QoMemAlloc(sizeof(float) * size))) {
            for (int i = 0; i < size; ++i)
                block[i] = fill(i);
            slot.store(block, std::memory_order_release);
            table = block;
        }
    }
    g_buildLock.leave();
    return table;
}

const float* log10Table() {
    return tableFor(g_log10Table, kQoLog10TableSize, [](int i) {
        const float a = float(i + 1000) / 1000.0f;
        return float(std::log10(double(a)));
    });
}

const float* pow10Table() {
    return tableFor(g_pow10Table, kQoPow10TableSize, [](int i) {
        const float a = float(i) / 10000.0f;
        return float(std::pow(10.0, double(a)));
    });
}

// Beyond this magnitude every float is a whole number and the power is far
// outside the float range.
constexpr float kWhole = 16777216.0f;

}  // namespace

float QoLog10Fast(float x) {
    const float* table = log10Table();
    if (!table)
        return 0.0f;
    // NaN and infinity have no place in the table (scaling infinity by tenths
    // would never end).
    if (!(x > 0.0f) || std::isinf(x))
        return kQoFastLogNone;
    int e = 3;
    if (x >= 10000.0f) {
        while (x >= 10000.0f) {
            x = x * 0.1f;
            ++e;
        }
    } else {
        while (x < 1000.0f) {
            x = x * 10.0f;
            --e;
        }
    }
    const float c = x - 1000.0f;
    int d = int(c);
    const float f = c - float(d);
    if (d < 0)
        d = 0;
    if (d >= kQoLog10TableSize - 1)
        return float(e) + table[kQoLog10TableSize - 1];
    const float blend = (1.0f - f) * table[d] + f * table[d + 1];
    return float(e) + blend;
}

float QoPow10Fast(float x) {
    const float* table = pow10Table();
    if (!table)
        return 0.0f;
    if (x == kQoFastLogNone)
        return kQoFastLogNone;
    if (std::isnan(x))
        return x;
    int n;
    float f;
    if (x >= kWhole) {
        n = int(kWhole);
        f = 0.0f;
    } else if (x <= -kWhole) {
        n = -int(kWhole);
        f = 0.0f;
    } else {
        n = int(x);
        f = x - float(n);
        if (f < 0.0f) {
            f = f + 1.0f;
            --n;
        }
    }
    const float a = f * 10000.0f;
    int d = int(a);
    const float g = a - float(d);
    float r;
    // Just below a whole number f + 1 may round to 1: the index is then one
    // past the table and takes its last entry.
    if (d >= kQoPow10TableSize - 1)
        r = table[kQoPow10TableSize - 1];
    else
        r = (1.0f - g) * table[d] + g * table[d + 1];
    // Once the product overflows to infinity or underflows to 0 further
    // factors change nothing: stop there.
    for (; n > 0 && r != 0.0f && !std::isinf(r); --n)
        r = r * 10.0f;
    for (; n < 0 && r != 0.0f; ++n)
        r = r * 0.1f;
    return r;
}

void QoFastLogResetForTests() {
    g_log10Table.store(nullptr);
    g_pow10Table.store(nullptr);
}
