// The matrix product and the helper objects that are not offered.
#include "platform/gfx/x.h"

namespace plat::gfx::x {

void matrixMultiply(Matrix* out, const Matrix* a, const Matrix* b) {
    // Formed aside, then stored, so out may be a or b.
    Matrix product;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            product.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] +
                              a->m[r][2] * b->m[2][c] + a->m[r][3] * b->m[3][c];
        }
    }
    *out = product;
}

Result createFont(Device*, int32_t, uint32_t, uint32_t, uint32_t, bool, const char*, Font** out) {
    if (out)
        *out = nullptr;
    return kNotAvailable;
}

Result createEffect(Device*, const void*, size_t, Effect** out) {
    if (out)
        *out = nullptr;
    return kNotAvailable;
}

Result createEffectFromFile(Device*, const char*, Effect** out) {
    if (out)
        *out = nullptr;
    return kNotAvailable;
}

Result createRenderToSurface(Device*, uint32_t, uint32_t, Format, bool, Format,
                             RenderToSurface** out) {
    if (out)
        *out = nullptr;
    return kNotAvailable;
}

}  // namespace plat::gfx::x
