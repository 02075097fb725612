/*
 * Builds packed colours from hue angles, reverses the bytes of record fields as a table directs,
 * and sorts key/value pairs in place. The three hue functions all end in HueLightnessToColour,
 * which finds the sector of the turn, mixes three bytes for it, then applies the offset and last
 * the lightness. The groups share no data, and the swap and the sort work directly in the caller's
 * memory.
 */
#include "davade/qocore/qohelpers.h"

#include "davade/qo3d/qosceneload.h"
#include "davade/qocore/qoutil.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"

#include <algorithm>
#include <cmath>
#include <utility>

// ---------------------------------------------------------------------------
// Hue colours

uint32_t HueLightnessToColour(float angle, float lightness, int32_t offset) {
    if (!std::isfinite(angle))
        angle = 0.0f;
    // std::fmod keeps the sign of the angle, so the remainder is at most 0 and one added turn
    // makes it positive.
    if (angle < 0.0f)
        angle = std::fmod(angle, kQoHueTurn) + kQoHueTurn;
    float p = angle * 6.0f / kQoHueTurn;
    // A huge finite angle can still overflow to infinity when multiplied by 6.
    if (!std::isfinite(p))
        p = 0.0f;
    const float f = QoFMod(p, 1.0f);
    // The remainder is taken while still a float, because a large p would not fit the conversion
    // to int32_t.
    const int32_t sector = int32_t(std::fmod(std::trunc(p), 6.0f));
    // The ramp within the sector, 0..255. For p = 1.5, c is 128 and sector 1 gives the bytes 0,
    // 255, 127, so at lightness 0.5 and offset 0 the colour is 0xFF00FF7F.
    const int32_t c = int32_t(f * 256.0f);

    int32_t b[3];  // B2, B1, B0
    switch (sector) {
        case 0:
            b[0] = 0, b[1] = c, b[2] = 255;
            break;
        case 1:
            b[0] = 0, b[1] = 255, b[2] = 255 - c;
            break;
        case 2:
            b[0] = c, b[1] = 255, b[2] = 0;
            break;
        case 3:
            b[0] = 255, b[1] = 255 - c, b[2] = 0;
            break;
        case 4:
            b[0] = 255, b[1] = 0, b[2] = c;
            break;
        default:
            b[0] = 255 - c, b[1] = 0, b[2] = 255;
            break;
    }

    if (lightness < 0.0f)
        lightness = 0.0f;
    else if (lightness > 1.0f)
        lightness = 1.0f;
    uint32_t colour = 0xFF000000u;
    for (int32_t i = 0; i < 3; ++i) {
        // The sum is made in 64 bits so that an extreme offset is clamped instead of overflowing.
        int32_t v = int32_t(std::clamp<int64_t>(int64_t(b[i]) + offset, 0, 255));
        // A byte of 200 becomes 100 at lightness 0.25 and 228 at 0.75; the 0.5 added rounds to
        // nearest.
        if (lightness < 0.5f)
            v = int32_t(float(v) * (2.0f * lightness) + 0.5f);
        else if (lightness > 0.5f)
            v += int32_t(float(255 - v) * (2.0f * lightness - 1.0f) + 0.5f);
        colour |= uint32_t(v) << (16 - 8 * i);
    }
    return colour;
}

uint32_t HueToColour(float angle) { return HueLightnessToColour(angle, 0.5f, 0); }

uint32_t RandomHueColour() {
    return HueLightnessToColour(float(QoRand15()) / float(kQoRand15Max) * kQoHueTurn, 0.5f, 0);
}

// ---------------------------------------------------------------------------
// Scenes

void QoSceneFreeIfSet(QoScene* scene) {
    if (scene)
        QoSceneFree(scene);
}

// ---------------------------------------------------------------------------
// Byte order

void QoSwapFieldBytes(void* base, const QoFieldSwap* table, int32_t length) {
    if (!base || !table)
        return;
    uint8_t* const record = static_cast<uint8_t*>(base);
    for (int32_t i = 0; i < length; ++i) {
        const QoFieldSwap& field = table[i];
        if (field.count < 1 || field.size < 2)
            continue;
        for (int32_t j = 0; j < field.count; ++j) {
            uint8_t* const at = record + (int64_t(field.offset) + int64_t(j) * field.size);
            switch (field.size) {
                case 2:
                    QoSwap16(at);
                    break;
                case 4:
                    QoSwap32(at);
                    break;
                case 8:
                    QoSwap64(at);
                    break;
                default:
                    // Other sizes, such as 3 or 16, are reversed whole.
                    std::reverse(at, at + field.size);
                    break;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Sorting

void QoSortPairsDesc(QoKeyValuePair* pairs, int32_t first, int32_t last) {
    if (!pairs)
        return;
    while (first < last) {
        // The key is copied because the swaps below may move the pivot's pair. Keys 5, 9, 5 give
        // pivot 9 and become 9, 5, 5 with j = 0 and i = 1.
        const uint32_t pivot = pairs[first + (last - first) / 2].key;
        // Both scans stop at keys equal to the pivot, so a run of equal keys
        // is split in the middle instead of peeled one pair at a time.
        int32_t i = first, j = last;
        while (i <= j) {
            while (pairs[i].key > pivot)
                ++i;
            while (pairs[j].key < pivot)
                --j;
            // Equal indices also swap, harmlessly, since both must step past each other for the
            // loop to end.
            if (i <= j)
                std::swap(pairs[i++], pairs[j--]);
        }
        // pairs[first .. j] hold keys >= pivot, pairs[i .. last] keys <=
        // pivot. The smaller side recursively, the larger one by the loop.
        if (j - first < last - i) {
            QoSortPairsDesc(pairs, first, j);
            first = i;
        } else {
            QoSortPairsDesc(pairs, i, last);
            last = j;
        }
    }
}
