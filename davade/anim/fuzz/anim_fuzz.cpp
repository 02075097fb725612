// libFuzzer target: any bytes as an animation block. A sampled block is
// relocated (single, chained or table) and its sub-animations evaluated; one
// that passes the check is also sampled, blended, evaluated node by node and turned
// into matrices at several times; a keyed one that passes its fix-up is
// evaluated slot by slot, channel by channel and joint by joint. A block whose
// tag reads in the other byte order is swapped whole and relocated; other
// bytes are also a block holding a keyed animation of the other byte order at
// the offset of their first word. The block sits in a buffer of exactly its
// size, so any read past it is caught.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "davade/anim/qoanim.h"
#include "davade/anim/qoskeleton.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoanimchannels.h"
#include "davade/qo3d/qoanimsample.h"
#include "davade/qo3d/qoposemtx.h"
#include "davade/qocore/qoscratch.h"
#include "davade/qomath/qomtx.h"

namespace {

constexpr int32_t kAnimFuzzJoints = 64;
alignas(16) uint8_t g_animFuzzArena[16384];
QoSkelJoint g_animFuzzJoints[kAnimFuzzJoints];
QoMtx g_animFuzzOut[kAnimFuzzJoints];
const uint8_t g_animFuzzRemap[4] = {0, 1, 255, 2};

void AnimFuzzQuiet(const char*) {}

void AnimFuzzSetUp() {
    static bool done = false;
    if (done)
        return;
    done = true;
    QoSetWarningsOff(1);
    QoSetDebugMsgsOff(1);
    QoSetWarningHook(AnimFuzzQuiet);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(g_animFuzzArena);
    QoAnimDefaultPoseCreate(kAnimFuzzJoints, &cursor);
    for (int32_t j = 0; j < kAnimFuzzJoints; ++j) {
        QoMtxSetIdentity(&g_animFuzzJoints[j].bind);
        g_animFuzzJoints[j].parent = uint8_t(j == 0 ? 255 : (j - 1) / 2);
        g_animFuzzJoints[j].group = uint8_t(j % 3);
    }
}

void AnimFuzzSampled(uint8_t* anim, size_t size, const QoSkeleton& skel) {
    if (!QoAnimCheck(anim, size))
        return;
    const float times[] = {-3.0f, 0.0f, 1.0f, 2.75f, 17.5f, 1e6f};
    QoAnimJointModifier mod{};
    for (float t : times) {
        QoAnimJointMatricesNoRoot(&skel, anim, t, 1, &mod, g_animFuzzOut);
        QoAnimBlendToMatricesNoRoot(&skel, anim, t, anim, t * 0.5f, 0.5f, 0, nullptr,
                                    g_animFuzzOut);
        QoAnimPose pose;
        if (QoAnimPoseCreate(&pose)) {
            pose.jointCount = kAnimFuzzJoints;
            QoAnimSampleQuat(anim, t, &pose, kAnimFuzzJoints, 2, nullptr, &skel);
            QoAnimBlendQuat(anim, t, &pose, 0.3f, kAnimFuzzJoints, 0, nullptr);
            QoAnimRootRecord root;
            QoAnimSample(anim, t, &pose, kAnimFuzzJoints, 0, nullptr, &skel);
            QoAnimBlend(anim, t, &pose, 0.7f, 5, 1, &root);
            QoAnimSampleJoints(&pose, anim, t, 1, 0.0f, 3, &skel, &root);
            QoAnimPoseToMtxQuat(nullptr, &pose, &skel, g_animFuzzOut, nullptr, nullptr);
            QoAnimPoseRelease(&pose);
        }
        QoAnimPoseToMatricesPart(&skel, anim, t, g_animFuzzOut, 7);
        int32_t nodes = QoAnimHead(anim)->jointCount;
        float values[32];
        const int16_t list[] = {0, 3, 7, 20, -1};
        for (int32_t n = 0; n < nodes && n < 80; ++n) {
            QoAnimEvalPose(anim, t, values, 32, n, n & 1 ? list : nullptr);
            QoMtx m;
            float fade;
            QoAnimJointSampleSimple(anim, n, t, &m, &fade);
        }
    }
    std::vector<uint8_t> room(size + 8);
    const void* holder = anim;
    uintptr_t cursor = reinterpret_cast<uintptr_t>(room.data());
    QoAnimCopyToBuffer(&holder, &cursor, cursor + room.size());
}

// Relocation of single, chained and table blocks: an accepted block gives up
// its sub-animations and size, and every node of each evaluates at three
// times.
void AnimFuzzBlock(uint8_t* anim, size_t size, int32_t swap) {
    if (!QoAnimRelocate(anim, anim, swap, size))
        return;
    if (QoAnimGetDataSize(anim) > size)
        std::abort();
    for (int32_t n = 0; n < 16; ++n) {
        const void* sub = QoAnimGetSub(anim, n);
        if (!sub)
            break;
        const int32_t nodes = QoAnimHead(sub)->jointCount;
        float values[32];
        const int16_t list[] = {1, 2, 6, -1};
        for (float t : {0.0f, 3.5f, 1e5f})
            for (int32_t node = 0; node < nodes && node < 80; ++node) {
                QoAnimEvalPose(sub, t, values, 32, node, node & 1 ? list : nullptr);
                QoAnimEvalChannel(sub, t, node, node % 9);
            }
    }
}

void AnimFuzzKeyed(uint8_t* anim, size_t size, const QoSkeleton& skel) {
    if (QoAnimRelocateOld(anim, size) <= 0)
        return;
    const float times[] = {-1.0f, 1.0f, 4.5f, 33.0f, 300.0f, 1e9f};
    int32_t slots = QoAnimChannelCount(anim) * QoAnimChannelComponents(anim);
    QoAnimJointModifier mod{};
    mod.joint = 1;
    mod.flags = 0x09;
    for (float t : times) {
        QoAnimKeyPos pos;
        QoAnimTimeToKey(anim, t, &pos);
        for (int32_t s = 0; s < slots && s < 512; ++s)
            QoAnimChannelEval(anim, s, &pos);
        QoAnimJointMatrices(&skel, anim, t, 1, &mod, g_animFuzzOut, nullptr, nullptr);
        QoAnimScratchFrameReset();
        const int16_t list[] = {0, 2, -1, 40};
        QoAnimChannelArray** e = QoAnimChannelsEval(4, list, anim, t, nullptr, 0.0f);
        QoAnimChannelsEval(4, list, anim, t + 1.0f, e, 0.5f);
        QoAnimChannelsEvalBlend2(4, list, anim, t, anim, t * 2.0f, 0.25f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    AnimFuzzSetUp();
    QoScratchReset();
    QoAnimSampleResetForTests();
    QoSkeleton skel = {kAnimFuzzJoints, g_animFuzzJoints, 4, g_animFuzzRemap};
    // An exact-size block, so that a read past it is caught.
    uint8_t* anim = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!anim)
        return 0;
    std::memcpy(anim, data, size);
    if (size >= 4 && QoAnimIsVersioned(anim)) {
        AnimFuzzSampled(anim, size, skel);
        AnimFuzzBlock(anim, size, 0);
    } else if (size >= 4 &&
               (__builtin_bswap32(QoAnimLoad<uint32_t>(anim)) & 0xFFFFFF00u) == kQoAnimTag) {
        AnimFuzzBlock(anim, size, 1);
    } else if (size >= sizeof(QoAnimKeyedHeader)) {
        AnimFuzzKeyed(anim, size, skel);
        std::memcpy(anim, data, size);
        if (void* keyed = QoAnimKeyedFixUp(QoAnimLoad<uint32_t>(anim), anim, size))
            AnimFuzzKeyed(static_cast<uint8_t*>(keyed),
                          size - size_t(static_cast<uint8_t*>(keyed) - anim), skel);
    }
    std::free(anim);
    return 0;
}
