/*
 * Turns away a null instance before counting it, then calls through CharInst_Calls, which starts
 * out with the two functions here that drive the CharInst and can be put back from
 * kCharInstCallsEngine.
 */
#include "dovidaz/charsys/SkinCalls.h"

#include "dovidaz/charsys/CharInst.h"

namespace {

int32_t CharInstSubmit_render(CharInst* instance, const QoMtx* matrix, const QoMtx* mirror) {
    return instance->Render(matrix, mirror, nullptr);
}

int32_t CharInstSubmit_pose(CharInst* instance, const QoMtx* matrix, QoMtx* locators,
                            uint32_t layerMask, int32_t count) {
    // The mask and the matrix have to be in place before ComputePose, and the locator matrices are
    // read after it. With no matrix the instance stays at its previous world matrix.
    instance->layerMask = layerMask;
    if (matrix)
        instance->world = *matrix;
    instance->ComputePose();
    if (locators)
        for (int32_t i = 0; i < count; ++i)
            instance->LocatorWorldMatrix(i, &locators[i]);
    return 1;
}

}  // namespace

constinit const CharInstCalls kCharInstCallsEngine = {CharInstSubmit_render, CharInstSubmit_pose};
constinit CharInstCalls CharInst_Calls = {CharInstSubmit_render, CharInstSubmit_pose};
constinit CharInstSubmitCounts CharInstSubmit_Counts = {};

int32_t CharInst_Draw(CharInst* instance, const QoMtx* matrix, const QoMtx* mirror) {
    if (!instance)
        return 0;
    ++CharInstSubmit_Counts.draws;
    const int32_t drawn = CharInst_Calls.draw(instance, matrix, mirror);
    // Any non-zero result adds one here, whatever its value.
    if (drawn)
        ++CharInstSubmit_Counts.drawn;
    return drawn;
}

int32_t CharInst_DrawWithMask(CharInst* instance, const QoMtx* matrix, QoMtx* locators,
                              uint32_t layerMask, int32_t count) {
    if (!instance)
        return 0;
    ++CharInstSubmit_Counts.poses;
    return CharInst_Calls.pose(instance, matrix, locators, layerMask, count);
}

void CharInstSubmitResetForTests() {
    CharInstSubmit_Counts = {};
    CharInst_Calls = kCharInstCallsEngine;
}
