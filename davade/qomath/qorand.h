// The engine's pseudo-random generators: repeatable variety for effects,
// animation and behaviour, never for anything that must be unpredictable.
//
// - A 32-bit linear congruential step, seed * 1664525 + 1013904223, on the
//   global engine seed (0 at start-up) or on a caller's own seed word.
// - A float in [0, 1) from the low 23 bits of the stepped seed.
// - A 16-bit step, (seed * 9421 + 1) & 0xFFFF, on its own global (4965).
// - The minimal-standard generator (16807 * a mod 2^31 - 1) on a seed word
//   held XORed with 0x75BD924, global (1) or the caller's.
// - A 15-bit generator, values 0 to 32767: the 32-bit step
//   seed * 214013 + 2531011 on its own global (1), giving bits 16 to 30.
#pragma once

#include <cstdint>

void QoRandSetSeed(uint32_t seed);
uint32_t QoRandGetSeed();
uint32_t QoRand();
float QoRandFloat();
uint32_t QoRandSeeded(uint32_t* seed);
float QoRandFloatSeed(uint32_t* seed);
int QoRand16();
// The 16-bit generator's state, read and set whole (set keeps the low 16
// bits).
uint32_t QoRand16GetState();
void QoRand16SetState(uint32_t state);
// The 16-bit generator back to its start-up state (4965).
void QoRand16Reset();
// 0 to 32767; kQoRand15Max is its largest value.
constexpr int32_t kQoRand15Max = 32767;
int32_t QoRand15();
uint32_t QoRand15GetSeed();
void QoRand15SetSeed(uint32_t seed);
int QoRandMinStd(int32_t* seed);         // null: the global seed
float QoRandMinStdFloat(int32_t* seed);  // [0, 1)

// Puts the four global seeds back to their start-up values.
void QoRandResetForTests();
