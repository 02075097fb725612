// Channel-by-channel evaluation of older-format (keyed) animations into the
// per-frame pose scratch area, and bind poses with joint overrides.
//
// A channel is a small vector of float components, the same number for every
// channel of an animation. Arrays and pointer arrays are carved downwards
// from two cursors that the frame tick resets; callers use them within the
// frame and never free them. An exhausted area gives null entries. Main
// thread only.
#pragma once

#include <cstdint>

#include "davade/anim/qoskeleton.h"
#include "davade/qo3d/qoposemtx.h"

constexpr int32_t kQoAnimScratchBytes = 131072;
constexpr int32_t kQoAnimScratchPointers = 4096;
constexpr int32_t kQoAnimScratchFrameCursor = 32768;

// A channel array: word 0 (zero), the component count, then the values.
struct QoAnimChannelArray {
    int32_t zero;
    int32_t count;
    float values[1];  // `count` of them
};

// The two cursors: bytes left for arrays, pointers left.
extern int32_t g_qoAnimScratchCursor;
extern int32_t g_qoAnimScratchPointerCount;
// Frame tick: the array cursor back to 32768 and the pointer count to 4096.
void QoAnimScratchFrameReset();
// A cleared array of `count` components, or null when the area is exhausted.
QoAnimChannelArray* QoAnimScratchArray(int32_t count);
// `count` cleared pointers, or null when the area is exhausted.
QoAnimChannelArray** QoAnimScratchPointers(int32_t count);

// Evaluates channels (indices, or null for channel 0 alone) at `time` into
// fresh arrays; with earlier arrays and a blend other than 0 blends into them
// instead and returns them.
QoAnimChannelArray** QoAnimChannelsEval(int32_t count, const int16_t* channels, const void* anim,
                                        float time, QoAnimChannelArray** earlier, float blend);
void QoAnimChannelsBlend(int32_t count, const int16_t* channels, const void* anim, float time,
                         QoAnimChannelArray** earlier, float blend);
// Both animations (either may be null) blended per component: B x w + A x (1 - w).
QoAnimChannelArray** QoAnimChannelsEvalBlend2(int32_t count, const int16_t* channels,
                                              const void* animA, float timeA, const void* animB,
                                              float timeB, float weight);

// A joint override: rotation about x, y, z (radians), an offset, and the
// joint id that the skeleton's remap table turns into a joint.
struct QoSkelOverride {
    float rot[3];
    float offset[3];
    uint8_t joint;
};
// The bind-pose model matrices of every joint with the overrides applied;
// clears the pose options. Returns 0.
int32_t QoSkelBuildPose(const QoSkeleton* skel, int32_t count, const QoSkelOverride* overrides,
                        QoMtx* out);
