/*
 * Passes draw and pose requests on to a character instance and counts them. A draw counts once as
 * requested and again if Render returns nonzero, while a pose request computes the pose and can
 * hand back locator matrices without rendering. A null instance gives 0 and leaves the counts
 * alone.
 */
#include "dovidaz/charsys/CharInstSubmit.h"

#include "dovidaz/charsys/CharInst.h"

constinit CharInstSubmitCounts CharInstSubmit_Counts = {};

int32_t CharInst_Draw(CharInst* instance, const QoMtx* matrix, const QoMtx* mirror) {
    if (!instance)
        return 0;
    ++CharInstSubmit_Counts.draws;
    const int32_t drawn = instance->Render(matrix, mirror, nullptr);
    if (drawn)
        ++CharInstSubmit_Counts.drawn;
    return drawn;
}

int32_t CharInst_DrawWithMask(CharInst* instance, const QoMtx* matrix, QoMtx* locators,
                              uint32_t layerMask, int32_t count) {
    if (!instance)
        return 0;
    ++CharInstSubmit_Counts.poses;
    instance->layerMask = layerMask;
    // Set before the locator loop, which multiplies by it; a null matrix keeps the instance's
    // present one.
    if (matrix)
        instance->world = *matrix;
    instance->ComputePose();
    if (locators)
        for (int32_t i = 0; i < count; ++i)
            instance->LocatorWorldMatrix(i, &locators[i]);
    return 1;
}

void CharInstSubmitResetForTests() { CharInstSubmit_Counts = {}; }
