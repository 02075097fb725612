// Cutscene evaluators: a node's, an item's or a light's animation turned
// into a matrix and values at a one-based frame time, and two small helpers
// of the cutscene player (kind directions, a joint's inverse matrix).
//
// Node animations are sampled or keyed engine animations (davade/anim) read
// as one node: channels 0 to 2 translation, 3 to 5 Euler angles in radians
// (used when the animation's node flag bit 0 is set), 6 to 8 scale (node
// flag bit 3), 9 alpha; item and light animations carry their own channels
// (below). A channel the animation lacks reads 0 (scale 1). Matrices come
// out mirrored in z: the terms that mix z with x or y are negated.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct CutsceneData;
struct CutsceneNodeRec;
struct CutsceneItemRec;
struct QoSkeleton;

// A placed animated light of a cutscene scene.
struct CutsceneLight {
    QoMtx base;
    const void* anim;  // null: the defaults below
    float range;
    uint8_t flags;  // bit 0 on
    uint8_t kind;
    uint8_t value;
    int8_t extra;
};

// The channels of an animation's first node at a time, at most
// kCutsceneChannels of them, and that node's flag byte.
constexpr int32_t kCutsceneChannels = 16;
struct CutsceneChannels {
    float v[kCutsceneChannels];
    int32_t count;
    uint8_t flags;
};
// False (count 0) without an animation.
bool Cutscene_ReadChannels(const void* anim, float time, CutsceneChannels* out);

// Node matrix and alpha: the rest matrix and 1 without animation; else the
// animated matrix plus the rest translation, and alpha clamp(channel 9 x
// 1.01, 0, 1) for a sampled animation of at least 10 channels (1 otherwise).
void CutsceneNode_Evaluate(const CutsceneData* d, const CutsceneNodeRec* node, float time,
                           QoMtx* out, float* alpha);
// Item matrix: as a node's without scale and alpha, plus the item's base
// translation; the base matrix without animation. The cursor (may be null)
// is the item's key cursor, advanced to the time.
void CutsceneItem_EvaluateMatrix(const CutsceneData* d, const CutsceneItemRec* item, float time,
                                 QoMtx* out, int32_t* cursor);
// Item on/off: without animation flag bit 3 (strength the default strength
// when set); four channels: channel 3; else channel 7, with strength channel
// 6 when on; scale channel 8 of a sampled animation of more than 8 channels,
// else 1. Strength and scale may be null.
int32_t CutsceneItem_EvaluateState(const CutsceneData* d, const CutsceneItemRec* item, float time,
                                   int32_t* cursor, float* strength, float* scale);
// Light state; returns on. Every output may be null.
int32_t CutsceneLight_Evaluate(const CutsceneLight* light, float time, QoMtx* out, int32_t* on,
                               int32_t* kind, float* range, float* value, float* extra,
                               int32_t* index);
// A channel rounded to an integer; the raw 32 bits of a sampled
// animation's type-10 channel. 0 for a channel outside the values.
int64_t CutsceneAnim_ChannelInt(const void* anim, const float* values, int32_t count,
                                int32_t channel);
// Kinds 0 and 1 up, 2 down (unrotated); 3 -x, 4 +x, 5 -y, 6 +y, 7 +z, 8 -z
// turned by the matrix; other kinds leave out unchanged.
void Cutscene_KindDirection(int32_t kind, const QoMtx* m, QoVec* out);
// The inverse of the joint's chained local matrices (those whose diagonal is
// not exactly 1, 1, 1), mirrored in z. The identity for a joint outside.
void Cutscene_JointInverseMatrix(const QoSkeleton* skeleton, int32_t joint, QoMtx* out);

// A float rounded to the nearest integer; 0 for NaN, clamped to the int
// range.
int32_t Cutscene_Round(float v);
