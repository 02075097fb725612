/*
 * Copies a constant row to the caller and then fills in its material, which the table leaves null
 * because it is looked up at each call.
 */
#include "game/gizmokinds/RopeStyleSeams.h"

#include "game/gizmokinds/GizmoGrapple.h"

namespace {

constinit const RibbonStyleRow kRibbonStyles[kRibbonStyleRows] = {
    {nullptr, 0.5f, 0.0f, 12.5f, 12.5f, 0.0f},     {nullptr, 0.5f, 0.0f, 12.5f, 12.5f, 0.0f},
    {nullptr, 0.5f, 0.0f, 12.5f, 12.5f, 0.0f},     {nullptr, 0.5f, 0.0f, 37.5f, 37.5f, 0.0f},
    {nullptr, 0.2f, 0.0f, 15.625f, 15.625f, 0.0f}, {nullptr, 0.5f, 0.0f, 12.5f, 4.1625f, 0.7f},
    {nullptr, 0.175f, 0.0f, 18.75f, 8.325f, 0.0f},
};

}  // namespace

void RibbonStyle_Get(int32_t row, RibbonStyleRow* out) {
    if (!out)
        return;
    // The corrected row also picks the material: row 9 gets both widths and material of row 5.
    const int32_t r = row >= 0 && row < kRibbonStyleRows ? row : kRibbonStyleWhip;
    *out = kRibbonStyles[r];
    out->material = GizmoGrapple_RopeMaterial(r);
}
