// Small helpers the core offers to the rest of the engine, the framework and
// the game: hue colours for debug displays, a guarded scene release, a byte
// swap of a record's fields driven by a table, and a descending sort of
// key/value pairs.
#pragma once

#include <cstdint>

struct QoScene;

// ---------------------------------------------------------------------------
// Hue colours

// The float just below 2 pi that makes one turn of hue.
constexpr float kQoHueTurn = 6.283158f;

// The opaque colour 0xFF000000 | B2 << 16 | B1 << 8 | B0 of a hue angle (in
// radians: one turn of kQoHueTurn passes through six sectors, blue, cyan,
// green, yellow, red and magenta, and back to blue), with `offset` added to
// each byte (clamped to 0..255) and the bytes then taken toward black
// (lightness below 0.5) or toward white (above 0.5); 0.5 leaves them.
// A negative angle counts as its positive remainder of a turn, a lightness
// outside 0..1 as the nearer end, and an angle that is not finite as 0.
uint32_t HueLightnessToColour(float angle, float lightness, int32_t offset);
// HueLightnessToColour(angle, 0.5, 0).
uint32_t HueToColour(float angle);
// The colour of a hue drawn from the engine's 15-bit generator (QoRand15):
// value / 32767 of a turn.
uint32_t RandomHueColour();

// ---------------------------------------------------------------------------
// Scenes

// QoSceneFree for a set scene; nothing for null.
void QoSceneFreeIfSet(QoScene* scene);

// ---------------------------------------------------------------------------
// Byte order

// One multi-byte field of a record: `count` elements of `size` bytes each,
// the first at `offset` from the record's start.
struct QoFieldSwap {
    int32_t offset;
    uint32_t size;
    int32_t count;
};
static_assert(sizeof(QoFieldSwap) == 12);

// For each of the `length` table entries, reverses the bytes of each of its
// elements in the record at `base`. Nothing for a null base or table or a
// length below 1; an entry with a count below 1 or a size below 2 is passed
// over.
void QoSwapFieldBytes(void* base, const QoFieldSwap* table, int32_t length);

// ---------------------------------------------------------------------------
// Sorting

struct QoKeyValuePair {
    uint32_t key;
    uint32_t value;
};

// Sorts pairs[first .. last] (inclusive) by key, largest first, the keys
// taken unsigned. Pairs of equal keys end up together in no set order. A
// quicksort on the middle element; it recurses into the smaller side only,
// so the stack stays shallow whatever the keys. Nothing for null pairs or
// first >= last.
void QoSortPairsDesc(QoKeyValuePair* pairs, int32_t first, int32_t last);
