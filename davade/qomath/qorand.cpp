/*
 * Advances four global seeds, one per generator, or a seed word the caller owns, and turns each
 * new state into an integer or a float. QoRand and QoRandFloat share one seed, so a call to either
 * moves the sequence the other continues. The globals are plain words without locking, so a
 * repeatable sequence needs its calls made in the same order.
 */
#include "davade/qomath/qorand.h"

#include <bit>

namespace {

constexpr uint32_t kLcgMul = 1664525u;
constexpr uint32_t kLcgAdd = 1013904223u;
constexpr uint32_t kRand16Start = 4965u;
constexpr int32_t kMinStdStart = 1;
constexpr uint32_t kRand15Start = 1u;
constexpr uint32_t kRand15Mul = 214013u;
constexpr uint32_t kRand15Add = 2531011u;
constexpr int32_t kMinStdMask = 0x75BD924;
constexpr int32_t kMinStdModulus = 2147483647;  // 2^31 - 1
constexpr int32_t kMinStdQuot = 127773;         // modulus / 16807
constexpr float kMinStdScale = 4.656613e-10f;   // 2^-31
static_assert(std::bit_cast<uint32_t>(kMinStdScale) == 0x30000000u);
constexpr float kBelowOne = 0.99999994f;  // the largest float below 1
static_assert(std::bit_cast<uint32_t>(kBelowOne) == 0x3F7FFFFFu);

uint32_t g_seed = 0;
uint32_t g_seed16 = kRand16Start;
int32_t g_seedMinStd = kMinStdStart;
uint32_t g_seed15 = kRand15Start;

uint32_t RandStep(uint32_t* seed) {
    *seed = *seed * kLcgMul + kLcgAdd;
    return *seed;
}

// The low 23 bits as the mantissa of a float in [1, 2), less 1.
float ToUnit(uint32_t bits) {
    // The fixed exponent makes the subtraction exact: 0 gives 0, 0x400000 gives 0.5 and 0x7FFFFF
    // gives 1 - 2^-23. The top nine bits of the state play no part.
    return std::bit_cast<float>((bits & 0x7FFFFFu) | 0x3F800000u) - 1.0f;
}

}  // namespace

void QoRandSetSeed(uint32_t seed) { g_seed = seed; }

uint32_t QoRandGetSeed() { return g_seed; }

uint32_t QoRand() { return RandStep(&g_seed); }

float QoRandFloat() { return ToUnit(RandStep(&g_seed)); }

uint32_t QoRandSeeded(uint32_t* seed) { return RandStep(seed); }

float QoRandFloatSeed(uint32_t* seed) { return ToUnit(RandStep(seed)); }

int QoRand16() {
    g_seed16 = (g_seed16 * 9421u + 1u) & 0xFFFFu;
    return static_cast<int>(g_seed16);
}

uint32_t QoRand16GetState() { return g_seed16; }

void QoRand16SetState(uint32_t state) { g_seed16 = state & 0xFFFFu; }

void QoRand16Reset() { g_seed16 = kRand16Start; }

int32_t QoRand15() {
    // From the start value 1 the state becomes 2745024, whose bits 16 to 30 give 41.
    g_seed15 = g_seed15 * kRand15Mul + kRand15Add;
    return static_cast<int32_t>((g_seed15 >> 16) & 0x7FFFu);
}

uint32_t QoRand15GetSeed() { return g_seed15; }

void QoRand15SetSeed(uint32_t seed) { g_seed15 = seed; }

int QoRandMinStd(int32_t* seed) {
    int32_t* p = seed;
    if (p == nullptr) {
        p = &g_seedMinStd;
    } else if (*p == 0) {
        *p = 1;
    }
    // 16807 * a mod (2^31 - 1) by Schrage's method: the wrapped 32-bit value
    // of 16807 * a - h * (2^31 - 1) is the true one, within +-(2^31 - 1).
    const int32_t a = *p ^ kMinStdMask;
    const int32_t h = a / kMinStdQuot;
    // The products are unsigned because they may wrap, which signed arithmetic does not allow.
    int32_t r =
        static_cast<int32_t>(static_cast<uint32_t>(a) * 16807u -
                             static_cast<uint32_t>(h) * static_cast<uint32_t>(kMinStdModulus));
    // For a = 127773, h is 1 and r is 2147480811 - 2147483647 = -2836; adding the modulus gives
    // the true remainder, 2147480811.
    if (r < 0) {
        r += kMinStdModulus;
    }
    *p = r ^ kMinStdMask;
    return *p;
}

float QoRandMinStdFloat(int32_t* seed) {
    // The largest values round up to 2^31 when converted, which would give
    // exactly 1; they stay just below it instead.
    const float f = static_cast<float>(QoRandMinStd(seed)) * kMinStdScale;
    return f < 1.0f ? f : kBelowOne;
}

void QoRandResetForTests() {
    g_seed = 0;
    QoRand16Reset();
    g_seedMinStd = kMinStdStart;
    g_seed15 = kRand15Start;
}
