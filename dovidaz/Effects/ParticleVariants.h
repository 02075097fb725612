// Particle-type variants: a copy of a type in a free table entry with its
// sizes, speeds and offsets scaled, or its colours tinted. A variant's
// `variantBase` names its base and its name is the base's first 12
// characters and its own index in three digits ("smoke017"); a scaled
// variant's `variantScale` is its scale. Edits of a base reach its variants
// through Particles_RefreshType; unused variants are purged by the frame
// update.
#pragma once

#include <cstdint>

struct ParticleType;
struct VuVec;
struct VuMtx;

constexpr int32_t kParticleVariantCacheSize = 20;

// The type to use for a scale: the base itself for scales strictly between
// 0.9 and 1.1, else a variant of the base within 10 % of the scale, or a new
// one (scales below 0.01 taken as 0.01); when the table is full, the
// closest candidate (perhaps the base). -1 for an index of 0 or below or
// beyond the table, an empty entry or a variant whose base is gone.
int32_t Particles_GetScaledType(int32_t type, float scale);
// A new variant of the type (of its base, for a variant) with every colour
// multiplied by (r, g, b) / 255; the base when the table is full, -1 for an
// invalid index.
int32_t Particles_MakeTintedType(int32_t type, int32_t r, int32_t g, int32_t b);
// Multiplies the scaled fields of a type: the width and height envelopes,
// the sizes, the emitter velocity, gravity, the jitter amplitudes and, by
// shape, the random start and emitter variation.
void Particles_ApplyVariantScale(ParticleType* type, float scale);

// The scaled forms: the type replaced by Particles_GetScaledType; nothing
// when that gives -1. The emission forms return the type used (-1 none).
int32_t Particles_EmitScaled(int32_t type, const VuVec* position, const VuVec* velocity,
                             const VuVec* positionVelocity, int32_t count, float duration,
                             const VuMtx* frame, const VuMtx* orientation, uint16_t priority,
                             uint8_t priorityFlag, float scale);
int32_t Particles_EmitScaled(int32_t type, const VuVec* position, const VuVec* velocity,
                             int32_t count, float duration, const VuMtx* frame,
                             const VuMtx* orientation, uint16_t priority, uint8_t priorityFlag,
                             float scale);
int32_t Particles_EmitAtScaled(int32_t type, const VuVec* position, const VuVec* velocity,
                               int32_t count, float duration, const VuMtx* frame,
                               const VuMtx* orientation, float scale);
// With the zero vector as velocity.
int32_t Particles_EmitAtScaled(int32_t type, const VuVec* position, int32_t count, float duration,
                               const VuMtx* frame, const VuMtx* orientation, float scale);
int32_t Particles_EmitRotatedScaled(int32_t type, const VuVec* position, int32_t count,
                                    float duration, uint16_t angleZ, uint16_t angleY,
                                    const VuMtx* orientation, float scale);
int32_t Particles_EmitRotatedScaled(int32_t type, const VuVec* position, int32_t count,
                                    float duration, uint16_t angleZ, uint16_t angleY, float scale);
void Particles_StartEmitterScaled(int32_t* handle, int32_t type, float x, float y, float z,
                                  float scale);

void ParticleVariantsResetForTests();
